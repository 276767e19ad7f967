// What scripts see of the grid manager: its declarations in order, and
// scripts that reach the manager's lookups and fills.

#include "GridsFixture.h"

#include "engine/testing/script/ZMRecordingScriptManager.h"
#include "engine/testing/script/ZMScriptRunner.h"
#include "script/compiler/ZSLMachine.h"

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The manager is reached in two ways: through a recorder that writes down its declarations, and
// through real scripts compiled and run against them.
class GridManagerScriptTest : public GridsFixture {
protected:
    // The callback makes the manager's declarations for the script runner. It captures this and
    // looks up m_Manager when it is called; the base fixture is constructed before this member, so
    // Context() can already be used here.
    ZMTestScripts m_Scripts{Context(), [this] { m_Manager->DeclareToScripts(); }};
};

// The declarations are compared as text, line by line, so a changed order, default value or
// parameter name shows up as a difference. The class line takes its size from sizeof, so it
// follows the class when members are added.
TEST_F(GridManagerScriptTest, TheManagerDeclaresItsEnumClassAndMethodsInOrder) {
    // DeclareToScripts takes no argument and finds its script manager through the context, so the
    // recorder has to exist before the call.
    ZMRecordingScriptManager recorder(&Context());
    m_Manager->DeclareToScripts();
    const Lines expected = {
        "enum GridFlag",
        "value GridFlag GRID_FLAG_SCENE 0",
        "value GridFlag GRID_FLAG_LEVEL 1",
        "class GridManager " + std::to_string(sizeof(GridManager)) + " ZMBaseManager 2",
        "function ZMGUID GetGridManagerGuid",
        "method GridManager GridManager* Cast [ZMBaseManager* iM]",
        "method GridManager const XObjectPointerArray& GetGridArray [int flag = GRID_FLAG_SCENE]",
        "method GridManager ZMGrid* GetNearestGrid [YxVector *pos = NODEFAULT] [ZM3dEntity *ref = NULL]",
        "method GridManager ZMGrid* GetPreferredGrid [YxVector *pos = NODEFAULT] [ZM3dEntity *ref = NULL]",
        "method GridManager ZMBOOL IsInGrid [ZMGrid *grid = NODEFAULT] [YxVector *pos = NODEFAULT] "
        "[ZM3dEntity *ref = NULL]",
        "method GridManager int GetGridObjectCount [int flag = GRID_FLAG_SCENE]",
        "method GridManager ZMGrid* GetGridObject [int pos = NODEFAULT] [int flag = GRID_FLAG_SCENE]",
        "method GridManager void FillGridWithObjectShape [ZM3dEntity *ent] [int type] [void *fillVal]",
        "method GridManager void FillGridWithObjectShape [ZM3dEntity *ent] [int solidLayerType] "
        "[int shapeLayerType] [void *fillVal]",
        "method GridManager void FillBoundingBox [const YxBbox& box] [int solidLayerType] [int "
        "shapeLayerType] "
        "[void *fillVal]",
    };
    EXPECT_EQ(recorder.GetLines(), expected);
    const std::vector<ZMRecordedDeclaration> &declared = recorder.GetDeclarations();
    // The declarations run parallel to the lines, so an index into one fits the other. The
    // assertion protects the fixed index below: two enum values, the enum, the class and one
    // function come first, which puts Cast at 5.
    ASSERT_EQ(declared.size(), expected.size());
    EXPECT_TRUE(declared[5].isStatic);
    // The recorded pointer is called just as a script would call it. Cast is static and takes the
    // manager as its only argument, so a plain function type fits.
    auto cast = reinterpret_cast<GridManager *(*)(ZMBaseManager *)>(declared[5].function);
    EXPECT_EQ(cast(m_Manager), m_Manager);
    EXPECT_EQ(cast(&recorder), nullptr) << "another manager is not a grid manager";
    EXPECT_EQ(cast(nullptr), nullptr);

    // A fill value the script does not hold is never read.
    const int type = m_Manager->RegisterLayerType("A");
    ZMLayer *layer = NewGrid(4, 4)->AddLayer(type);
    // FillBoundingBox is declared last, hence back(). It is a method, so the object goes in as an
    // explicit first argument under the thiscall convention.
    auto fillBox =
        reinterpret_cast<void(__attribute__((thiscall)) *)(GridManager *, const YxBbox *, int, int, void *)>(
            declared.back().function);
    // This value lives on the test's own stack, not in the script's memory. The box covers the
    // whole 4 by 4 grid, so square (1, 1) would hold 5 if the value had been used; it stays 0.
    ZMSquare foreign = 5;
    const YxBbox box(YxVector(0, 0, 0), YxVector(4, 1, 4));
    fillBox(m_Manager, &box, type, -1, &foreign);
    EXPECT_EQ(Get(layer, 1, 1), 0u);
}

TEST_F(GridManagerScriptTest, TheScriptManagerAcceptsEveryDeclaration) {
    EXPECT_EQ(m_Scripts.Refusals(), Lines{});
}

// The script finds the second grid by position, counts the grids and fills a box in the first. The
// point x = 21.5 lies in the grid that starts at x = 20, while the box from x = 4.5 to 9 touches
// only the grid at the origin.
TEST_F(GridManagerScriptTest, AScriptFindsTheGridAndFillsItsLayerFromItsOwnValue) {
    const int solidType = m_Manager->RegisterLayerType("Solid");
    const int shapeType = m_Manager->RegisterLayerType("Shape");
    ZMGrid *first = NewGrid(6, 6);
    ZMGrid *second = NewGrid(6, 6, YxVector(20, 0, 0));
    ZMLayer *solid = first->AddLayer(solidType), *shape = first->AddLayer(shapeType);
    // The fill value is a variable of the script itself, which is what lets the fill read it. 300
    // does not fit in a byte, so a value cut down to one would show up as 44.
    const char *body =
        " Vector p(21.5, 0.5, 1.5);\n g = gm.GetPreferredGrid(p);\n"
        " n = gm.GetGridObjectCount(GRID_FLAG_LEVEL);\n"
        " Vector low(4.5, 0.0, 3.5);\n Vector high(9.0, 1.0, 8.0);\n Bbox b;\n b.Min = low;\n b.Max = high;\n"
        " int v = 300;\n gm.FillBoundingBox(b, solid, shape, v);\n";
    // The script is compiled and run in both modes. The layers are cleared before each run, or the
    // second would pass on the squares that the first had filled.
    for (BOOL release : {FALSE, TRUE}) {
        ZMSquare zero = 0;
        for (int z = 0; z < 6; ++z)
            for (int x = 0; x < 6; ++x) {
                solid->SetValue(x, z, &zero);
                shape->SetValue(x, z, &zero);
            }
        std::string messages;
        ASSERT_TRUE(m_Scripts.Compile(
            body, {{"gm", "GridManager"}, {"g", "Grid"}, {"n", "int"}, {"solid", "int"}, {"shape", "int"}},
            release, &messages))
            << messages;
        // The run has to reach the halted state before the host variables are read, since g and n
        // are set by the script.
        ASSERT_EQ(m_Scripts.Run({{"gm", ZMScriptWord(m_Manager)},
                                 {"solid", ZMDWORD(solidType)},
                                 {"shape", ZMDWORD(shapeType)}}),
                  ZSL_STATE_HALTED);
        EXPECT_EQ(m_Scripts.Host("g"), ZMScriptWord(second));
        EXPECT_EQ(m_Scripts.Host("n"), 2u);
        for (int z = 0; z < 6; ++z)
            for (int x = 0; x < 6; ++x) {
                // The box starts in square (4, 3) and is cut off at the last column and row,
                // leaving columns 4 to 5 and rows 3 to 5. That is only two columns, so all six
                // filled squares also belong to the border.
                const bool inside = x >= 4 && z >= 3;
                const bool border = inside && (x == 4 || x == 5 || z == 3 || z == 5);
                EXPECT_EQ(Get(solid, x, z), inside ? 300u : 0u) << x << "," << z;
                EXPECT_EQ(Get(shape, x, z), border ? 300u : 0u) << x << "," << z;
            }
    }
}

} // namespace
