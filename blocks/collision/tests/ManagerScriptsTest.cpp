// What scripts see of the floor and collision managers: the declarations
// each makes, in order, and scripts that reach the same answers as the C++
// calls the blocks make.

#include "CollisionBlocksFixture.h"
#include "blocks/collision/FloorManagerImpl.h"
#include "engine/testing/script/ZMRecordingScriptManager.h"
#include "engine/testing/script/ZMScriptRunner.h"
#include "script/compiler/ZSLMachine.h"

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Both managers, and the script manager made after them, which they then
// declare themselves to.
class ManagerScripts : public CollisionBlocksFixture {
protected:
    // The fixture holds the manager as its public type, so this cast reaches the implementation
    // class, through which DeclareToScripts is called here. The cast gives null if the object is
    // of another class, and the callers here use the result unchecked.
    FloorManagerImpl *Floors() { return dynamic_cast<FloorManagerImpl *>(m_Floors); }
    // A failed ASSERT in a helper returns only from the helper, so a test carries on after a
    // failed compile. Its own check that the run halted is then what stops it.
    void Compile(const std::string &iBody, const std::vector<std::pair<std::string, std::string>> &iHosts,
                 BOOL iRelease) {
        std::string messages;
        // The compiler's messages and the script's text both go into the failure output, since the
        // body is built from string pieces and has no file to look up.
        ASSERT_TRUE(m_Scripts.Compile(iBody, iHosts, iRelease, &messages)) << messages << iBody;
    }

    // The lambda uses Floors() and m_Collisions, which belong to the base fixture and so are built
    // before this member. It captures this, so the fixture must not be copied or moved.
    ZMTestScripts m_Scripts{m_Kit.Context(), [this] {
                                Floors()->DeclareToScripts();
                                m_Collisions->DeclareToScripts();
                            }};
};

TEST_F(ManagerScripts, TheFloorManagerDeclaresItsEnumsClassAndMethodsInOrder) {
    // DeclareToScripts takes no argument and finds the script manager through the context, so the
    // recorder has to be created on that context before the call.
    ZMRecordingScriptManager recorder(&m_Kit.Context());
    Floors()->DeclareToScripts();
    // The order is part of the contract, and the checks below count on it: entries 0 to 7 are the
    // enums and the binding, 8 the class, 9 the function, 10 the cast and 11 to 20 the methods.
    // ConstrainToFloor appears twice, at 12 and 20; the later overload adds iOldPosition.
    // Neighbouring string pieces join into one entry, so a dropped comma would merge two
    // declarations.
    const Lines expected = {
        "enum ZM_FLOORNEAREST",
        "value ZM_FLOORNEAREST ZMFLOOR_NOFLOOR 0",
        "value ZM_FLOORNEAREST ZMFLOOR_DOWN 1",
        "value ZM_FLOORNEAREST ZMFLOOR_UP 2",
        "enum ZM_FLOORGEOMETRY",
        "value ZM_FLOORGEOMETRY ZMFLOOR_FACES 0",
        "value ZM_FLOORGEOMETRY ZMFLOOR_BOX 1",
        "binding {0x7C1930A1,0x42361A45} ZM_FLOORGEOMETRY",
        "class FloorManager " + std::to_string(sizeof(FloorManager)) + " ZMBaseManager 2",
        "function ZMGUID GetFloorManagerGuid",
        "method FloorManager FloorManager* Cast [ZMBaseManager* iM]",
        "method FloorManager ZM_FLOORNEAREST GetNearestFloor [const YxVector &iPosition = NODEFAULT] "
        "[ZM3dEntity** oFloor = NODEFAULT] [int* oFaceIndex = NULL] [YxVector* oNormal = NULL] "
        "[float* oDistance = NULL] [ZM3dEntity* iExcludeFloor = NULL]",
        "method FloorManager ZMBOOL ConstrainToFloor [const YxVector &iPosition = NODEFAULT] "
        "[float iRadius = NODEFAULT] [YxVector* oPosition = NODEFAULT] [ZMAttributeType iExcludeAttribute = "
        "-1]",
        "method FloorManager void SetLimitAngle [float angle]",
        "method FloorManager float GetLimitAngle",
        "method FloorManager int AddFloorObjectsByName [ZMLevel* level] [char* floorname] "
        "[ZM_FLOORGEOMETRY geo] [ZMBOOL moving] [int type] [ZMBOOL hiera] [ZMBOOL first]",
        "method FloorManager void AddFloorObject [ZM3dEntity* ent] [ZM_FLOORGEOMETRY geo] [ZMBOOL moving] "
        "[int type] [ZMBOOL hiera] [ZMBOOL first]",
        "method FloorManager void RemoveFloorObject [ZM3dEntity* ent]",
        "method FloorManager int GetFloorObjectCount",
        "method FloorManager ZM3dEntity* GetFloorObject [int pos]",
        "method FloorManager ZMBOOL ConstrainToFloor [const YxVector &iOldPosition = NODEFAULT] "
        "[const YxVector &iPosition = NODEFAULT] [float iRadius = NODEFAULT] [YxVector* oPosition = "
        "NODEFAULT] "
        "[ZMAttributeType iExcludeAttribute = -1]",
    };
    EXPECT_EQ(recorder.GetLines(), expected);
    const std::vector<ZMRecordedDeclaration> &declared = recorder.GetDeclarations();
    // This has to be fatal: the checks below index declared and expected with the same numbers.
    ASSERT_EQ(declared.size(), expected.size());
    // Entry 10 is Cast, which scripts call on the class name and not on an object, hence static.
    // The methods after it must be virtual and carry a function.
    EXPECT_TRUE(declared[10].isStatic);
    for (size_t i = 11; i < declared.size(); ++i)
        EXPECT_TRUE(declared[i].isVirtual && declared[i].function) << expected[i];
}

TEST_F(ManagerScripts, TheCollisionManagerDeclaresTheImpactRecordEnumsClassAndMethodsInOrder) {
    ZMRecordingScriptManager recorder(&m_Kit.Context());
    m_Collisions->DeclareToScripts();
    const Lines lines = recorder.GetLines();
    // The sum follows the groups: 12 lines for ImpactDesc and its members (0 to 11), 4 for the
    // precision enum (12 to 15), 11 for the impact flags (16 to 26), class and GUID function (27,
    // 28), Cast (29) and 20 methods (30 to 49). That makes 50, and the fixed indices below are
    // only valid once it holds.
    ASSERT_EQ(lines.size(), 1u + 11 + 4 + 11 + 2 + 1 + 20);
    // The offsets pin the record's memory layout. Seven 4-byte fields fill 0 to 27, the matrix
    // takes 64 bytes from 28 to 91, the two vectors take 12 each at 92 and 104, and the last id at
    // 116 ends the record at 120. Inserting or reordering a member changes what scripts read.
    const Lines impact = {
        "class ImpactDesc 120 (null) 4",
        "member ImpactDesc [ZM_ID m_OwnerEntity] 0",
        "member ImpactDesc [ZM_ID m_ObstacleTouched] 4",
        "member ImpactDesc [ZM_ID m_SubObstacleTouched] 8",
        "member ImpactDesc [int m_TouchedVertex] 12",
        "member ImpactDesc [int m_TouchingVertex] 16",
        "member ImpactDesc [int m_TouchedFace] 20",
        "member ImpactDesc [int m_TouchingFace] 24",
        "member ImpactDesc [YxMatrix m_ImpactWorldMatrix] 28",
        "member ImpactDesc [YxVector m_ImpactPoint] 92",
        "member ImpactDesc [YxVector m_ImpactNormal] 104",
        "member ImpactDesc [ZM_ID m_Entity] 116",
        "enum ZM_GEOMETRICPRECISION",
        "value ZM_GEOMETRICPRECISION ZMCOLLISION_NONE 0",
        "value ZM_GEOMETRICPRECISION ZMCOLLISION_BOX 1",
        "value ZM_GEOMETRICPRECISION ZMCOLLISION_FACE 2",
        "enum ZM_IMPACTINFO",
        "value ZM_IMPACTINFO OBSTACLETOUCHED 1",
    };
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + long(impact.size())), impact);
    EXPECT_EQ(lines[26], "value ZM_IMPACTINFO OWNERENTITY 512");
    const Lines manager = {
        "class CollisionManager " + std::to_string(sizeof(CollisionManager)) + " ZMBaseManager 2",
        "function ZMGUID GetCollisionManagerGuid",
        "method CollisionManager CollisionManager* Cast [ZMBaseManager* iM]",
        "method CollisionManager void AddObstacle [ZM3dEntity *ent = NODEFAULT] [ZMBOOL moving = FALSE] "
        "[ZM_GEOMETRICPRECISION precision = ZMCOLLISION_BOX] [ZMBOOL hiera = FALSE]",
    };
    EXPECT_EQ(Lines(lines.begin() + 27, lines.begin() + 31), manager);
    EXPECT_EQ(lines[40], "method CollisionManager ZM3dEntity* GetObstacle [int pos = NODEFAULT] "
                         "[ZMBOOL level = FALSE]");
    EXPECT_EQ(lines[41], "method CollisionManager ZMBOOL DetectCollision [ZM3dEntity* ent] "
                         "[ZM_GEOMETRICPRECISION precis_level] [int replacementPrecision] "
                         "[int detectionPrecision] [ZM_IMPACTINFO inmpactFlags] [ImpactDesc* imp]");
    EXPECT_EQ(lines[42], "method CollisionManager ZMBOOL ObstacleBetween [const YxVector& pos] "
                         "[const YxVector& endpos] [float width] [float height]");
    EXPECT_EQ(lines[48],
              "method CollisionManager ZMBOOL IsHierarchyInCollisionWithHierarchy [ZM3dEntity* ent] "
              "[ZM_GEOMETRICPRECISION precis_level1] [ZM3dEntity* ent2] "
              "[ZM_GEOMETRICPRECISION precis_level2] [ZM3dEntity** sub] [ZM3dEntity** subob]");
    EXPECT_EQ(lines[49],
              "method CollisionManager ZM3dEntity* ObstacleBetween [const YxVector& pos = NODEFAULT] "
              "[const YxVector& endpos = NODEFAULT] [ZMBOOL iFace = TRUE] "
              "[ZMBOOL iFirstContact = FALSE] [ZMBOOL iIgnoreAlpha = FALSE] "
              "[YxIntersectionDesc* oDesc = NULL]");
    const std::vector<ZMRecordedDeclaration> &declared = recorder.GetDeclarations();
    EXPECT_TRUE(declared[29].isStatic);
    for (size_t i = 30; i < declared.size(); ++i)
        EXPECT_TRUE(declared[i].isVirtual && declared[i].function) << lines[i];
}

TEST_F(ManagerScripts, TheScriptManagerAcceptsEveryDeclaration) {
    // Comparing with an empty list, rather than testing a count, makes a failure print the
    // declarations that were refused. The fixture declares both managers, so this covers both.
    EXPECT_EQ(m_Scripts.Refusals(), Lines{});
}

TEST_F(ManagerScripts, ACastOfAnotherManagerGivesNull) {
    // Compiled once and run twice with a different o. On the second run f has to come back as 0
    // although the first run set it to the floor manager.
    Compile(" f = FloorManager.Cast(o);\n c = CollisionManager.Cast(o);\n",
            {{"o", "BaseManager"}, {"f", "FloorManager"}, {"c", "CollisionManager"}}, FALSE);
    // The casts give the two pointers one common type, which the braced list needs.
    for (ZMBaseManager *manager :
         {static_cast<ZMBaseManager *>(m_Floors), static_cast<ZMBaseManager *>(m_Collisions)}) {
        EXPECT_EQ(m_Scripts.Run({{"o", ZMScriptWord(manager)}}), ZSL_STATE_HALTED);
        EXPECT_EQ(m_Scripts.Host("f"), manager == m_Floors ? ZMScriptWord(m_Floors) : 0u);
        EXPECT_EQ(m_Scripts.Host("c"), manager == m_Collisions ? ZMScriptWord(m_Collisions) : 0u);
    }
}

// The block's sweep, made by a script: a unit box recorded at x = 0 moved
// to x = 6 through a wall filling x 4 to 5.
TEST_F(ManagerScripts, AScriptsDetectCollisionFillsItsImpactRecordAsTheCppCallDoes) {
    ZM3dEntity *wall = MakeBox("Wall", YxBbox(YxVector(4, -2, -2), YxVector(5, 2, 2)));
    m_Collisions->AddObstacle(wall, FALSE, ZMCOLLISION_BOX);
    ZM3dEntity *mover = MakeBox("Mover", YxBbox(YxVector(-0.5f), YxVector(0.5f)));
    m_Collisions->AddObstacle(mover, TRUE, ZMCOLLISION_BOX);
    // The frame has to run between adding the mover and moving it, because it records x = 0 as the
    // start of the sweep. After the move the box spans 5.5 to 6.5 and no longer overlaps the wall,
    // so a test of the end position alone would find nothing.
    m_Loop.Frame();
    Place(mover, YxBbox(YxVector(5.5f, -0.5f, -0.5f), YxVector(6.5f, 0.5f, 0.5f)));
    ImpactDesc expected;
    ASSERT_TRUE(
        m_Collisions->DetectCollision(mover, 0, 4, 4, IMPACTWORLDMATRIX | OBSTACLETOUCHED, &expected));

    // The record is local to the script, so the fields to be checked are copied into host
    // variables. Adding the two flags equals the C++ call's bitwise or because they share no bit.
    // Row 3 of the matrix holds the translation, so its x is the mover's position at impact.
    const char *body =
        " ImpactDesc imp;\n"
        " hit = cm.DetectCollision(e, ZMCOLLISION_NONE, 4, 4, IMPACTWORLDMATRIX + OBSTACLETOUCHED, imp);\n"
        " touched = imp.m_ObstacleTouched;\n entity = imp.m_Entity;\n"
        " Vector4 row;\n row = imp.m_ImpactWorldMatrix[3];\n x = row.x;\n";
    // The same script is compiled and run in both modes. No frame runs in between, so the recorded
    // start and the mover's place are the same for both script runs as for the C++ call.
    for (BOOL release : {FALSE, TRUE}) {
        Compile(body,
                {{"cm", "CollisionManager"},
                 {"e", "Entity3D"},
                 {"hit", "int"},
                 {"touched", "int"},
                 {"entity", "int"},
                 {"x", "float"}},
                release);
        ASSERT_EQ(m_Scripts.Run({{"cm", ZMScriptWord(m_Collisions)}, {"e", ZMScriptWord(mover)}}),
                  ZSL_STATE_HALTED);
        EXPECT_EQ(m_Scripts.Host("hit"), 1u) << release;
        EXPECT_EQ(m_Scripts.Host("touched"), ZMDWORD(wall->GetID()));
        // m_Entity is compared although the flags passed name only the matrix and the touched
        // obstacle.
        EXPECT_EQ(m_Scripts.Host("entity"), ZMDWORD(mover->GetID()));
        EXPECT_FLOAT_EQ(ZMScriptFloat(m_Scripts.Host("x")), expected.m_ImpactWorldMatrix[3].x);
    }
    // The mover's half width is 0.5, so its centre would touch the wall at x = 3.5. At 3.375 its
    // right side is at 3.875, still 0.125 clear. That is nine sixteenths of the way to 6; the
    // tenth, 3.75, would already overlap.
    EXPECT_NEAR(expected.m_ImpactWorldMatrix[3].x, 3.375f, 1e-4) << "between the start and the wall";
}

TEST_F(ManagerScripts, AScriptsNearestFloorIsTheBlocksAnswer) {
    // The tops lie at y = 0 and y = 4. From y = 2.5 the lower top is 2.5 below and the higher one
    // 1.5 above, so the middle height has a candidate on both sides.
    ZM3dEntity *low = MakeBox("Low", YxBbox(YxVector(-5, -1, -5), YxVector(5, 0, 5)));
    ZM3dEntity *high = MakeBox("High", YxBbox(YxVector(-5, 3, -5), YxVector(5, 4, 5)));
    m_Floors->AddFloorObject(low, ZMFLOOR_BOX, FALSE, 0, FALSE, FALSE);
    m_Floors->AddFloorObject(high, ZMFLOOR_BOX, FALSE, 0, FALSE, FALSE);
    // The outputs go to script locals first and are then copied to hosts. The script asks for the
    // face index too, while the C++ call passes null for it, so face is not compared.
    const char *body =
        " Vector p(1.0, py, 2.0);\n Entity3D f;\n int face;\n Vector n;\n float d;\n"
        " kind = fm.GetNearestFloor(p, f, face, n, d);\n floor = f;\n distance = d;\n ny = n.y;\n";
    Compile(body,
            {{"fm", "FloorManager"},
             {"py", "float"},
             {"kind", "int"},
             {"floor", "Entity3D"},
             {"distance", "float"},
             {"ny", "float"}},
            TRUE);
    // Below both, between them, above both.
    for (float y : {-3.0f, 2.5f, 5.0f}) {
        // Declared inside the loop so that a floor or distance from the previous height cannot
        // carry over.
        ZM3dEntity *floor = nullptr;
        YxVector normal;
        float distance = 0;
        const ZM_FLOORNEAREST kind =
            m_Floors->GetNearestFloor(YxVector(1, y, 2), &floor, nullptr, &normal, &distance);
        // Only py changes between runs. The answers are compared with the C++ call and not with
        // fixed numbers, so this test shows agreement and not that the answer itself is right.
        ASSERT_EQ(m_Scripts.Run({{"fm", ZMScriptWord(m_Floors)}, {"py", ZMScriptWord(y)}}), ZSL_STATE_HALTED);
        EXPECT_EQ(m_Scripts.Host("kind"), ZMDWORD(kind)) << y;
        EXPECT_EQ(m_Scripts.Host("floor"), ZMScriptWord(floor)) << y;
        EXPECT_FLOAT_EQ(ZMScriptFloat(m_Scripts.Host("distance")), distance) << y;
        EXPECT_FLOAT_EQ(ZMScriptFloat(m_Scripts.Host("ny")), normal.y) << y;
    }
}

} // namespace
