/*
 * Checks the grid manager's registry of layer types, its lookups of grids by position, its box
 * fills and the way layer types pass through a saved file. A fresh manager knows two built-in
 * types, so the first name registered gets index 2, and 0 is the answer for a name it does not
 * know. Registering, renaming and clearing types also change the attribute types and the enum that
 * carry the same names, so the tests look at all of them together. The last test saves in one
 * context and loads in another whose types have different indices, which shows that files tie
 * layers to names and not to numbers.
 */
#include "GridsFixture.h"

#include "blocks/grids/GridsLibrary.h"
#include "blocks/grids/GridsSquareBlocks.h"
#include "engine/core/ZMObjectArray.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/blocks/ZMBlockDriver.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "foundation/math/YxRandom.h"
#include "platform/testing/ScratchFolder.h"
#include "plugins/readers/ZMReaderPlugins.h"

#include <string>
#include <vector>

namespace {

using GridManagerTest = GridsFixture;

// The enum string starts at index 1, so index 0 never appears in it as a choice. The count
// includes index 0, which is why two registered names bring it to 4; the repeated "A" and the null
// name add nothing.
TEST_F(GridManagerTest, LayerTypesExtendTheEnumAndGetAnAttributeEach) {
    EXPECT_EQ(LayerTypeEnum(), "- default -=1");
    EXPECT_EQ(m_Manager->GetLayerTypeCount(), 2);
    EXPECT_EQ(m_Manager->RegisterLayerType("A"), 2);
    EXPECT_EQ(m_Manager->RegisterLayerType("B"), 3);
    EXPECT_EQ(LayerTypeEnum(), "- default -=1,A=2,B=3");
    EXPECT_EQ(m_Manager->RegisterLayerType("A"), 2) << "a known name keeps its index";
    EXPECT_EQ(m_Manager->RegisterLayerType(nullptr), 0);
    EXPECT_EQ(m_Manager->GetLayerTypeCount(), 4);
    EXPECT_EQ(m_Manager->GetLayerTypeFromName("invalid layer type"), 0);
    EXPECT_EQ(m_Manager->GetLayerTypeFromName("C"), 0);
    EXPECT_EQ(m_Manager->GetLayerTypeGuid(2), ZMGUID(0x5a5716fd, 0x44e276d7));
    // Index 9 is past the registered types and still gets a GUID, one that differs from A's.
    EXPECT_EQ(m_Manager->GetLayerTypeGuid(9), ZMGUID(0x1cb10760, 0x419f50c5));

    // Each registered type has an attribute of the same name, which is how an entity states its
    // cost for that layer. The default value is the text "1".
    const int attribute = Attributes()->GetAttributeTypeByName("A");
    ASSERT_GE(attribute, 0);
    EXPECT_EQ(Attributes()->GetAttributeParameterGUID(attribute), ZMGUID(0x47884c3f, 0x432c2c20));
    EXPECT_STREQ(Attributes()->GetAttributeDefaultValue(attribute), "1");
    EXPECT_STREQ(Attributes()->GetAttributeCategoryName(attribute), "Grid Path Finding");
}

TEST_F(GridManagerTest, RenamingKeepsNamesUniqueAndRenamesTheAttribute) {
    m_Manager->RegisterLayerType("A");
    m_Manager->RegisterLayerType("B");
    // A name that is already taken is refused and both types keep their names. Index 4 is one past
    // the last type, 3, and gives a different error.
    EXPECT_EQ(m_Manager->SetLayerTypeName(3, "A"), ZMERR_ALREADYPRESENT);
    EXPECT_STREQ(m_Manager->GetLayerTypeName(2), "A");
    EXPECT_STREQ(m_Manager->GetLayerTypeName(3), "B");
    EXPECT_EQ(m_Manager->SetLayerTypeName(4, "C"), ZMERR_NOTFOUND);

    // The attribute is looked up before the rename and then asked for its name by index, which
    // proves that the same attribute was renamed and not replaced by a new one.
    const int attribute = Attributes()->GetAttributeTypeByName("B");
    EXPECT_EQ(m_Manager->SetLayerTypeName(3, "C"), ZMERR_OK);
    EXPECT_STREQ(Attributes()->GetAttributeNameByType(attribute), "C");
    EXPECT_EQ(LayerTypeEnum(), "- default -=1,A=2,C=3");
}

// Clearing returns the registry to its two built-in types and takes the attribute and the enum
// entry of "A" away with it.
TEST_F(GridManagerTest, ClearingTheContextDropsTheRegisteredTypes) {
    m_Manager->RegisterLayerType("A");
    m_Manager->PostClearAll();
    EXPECT_EQ(m_Manager->GetLayerTypeCount(), 2);
    EXPECT_STREQ(m_Manager->GetLayerTypeName(1), "- default -");
    EXPECT_LT(Attributes()->GetAttributeTypeByName("A"), 0);
    EXPECT_EQ(LayerTypeEnum(), "- default -=1");
}

// The test repeats the manager's draws from the same seed, so both the number and the order of the
// draws matter: two for the darker channel, then one each for red, green and blue.
TEST_F(GridManagerTest, NewTypesTakeTheirColourFromTheFoundationGenerator) {
    YxSrand(77);
    // The sum of two random bits is 0, 1 or 2, with 1 twice as likely as either other value. The
    // table turns it into a channel, 0 to green, 1 to red and 2 to blue, so red is the darker one
    // half of the time.
    const int dark = (YxRand() & 1) + (YxRand() & 1);
    const int darkChannel[3] = {1, 0, 2};
    float expected[3];
    for (int channel = 0; channel < 3; ++channel)
        expected[channel] = (YxRand() & (channel == darkChannel[dark] ? 0x7F : 0xFF)) * 0.003921569f;
    // Seeding again rewinds the generator, so the registration draws the same numbers as the lines
    // above. No other draw may come between the two.
    YxSrand(77);
    const int type = m_Manager->RegisterLayerType("A");
    YxColor color;
    ASSERT_EQ(m_Manager->GetLayerTypeColor(type, &color), 0);
    EXPECT_FLOAT_EQ(color.r, expected[0]);
    EXPECT_FLOAT_EQ(color.g, expected[1]);
    EXPECT_FLOAT_EQ(color.b, expected[2]);
    EXPECT_FLOAT_EQ(color.a, 1.0f);
    EXPECT_EQ(m_Manager->SetLayerTypeColor(type, nullptr), -1);
    EXPECT_EQ(m_Manager->GetLayerTypeColor(7, &color), -1);
}

// The first grid spans x 0 to 4 and the second 2 to 6, so x = 3 lies in both, x = 1 only in the
// first and x = 10 in neither.
TEST_F(GridManagerTest, ThePreferredGridHasTheHighestPriorityTheFirstOnTies) {
    ZMGrid *first = NewGrid(4, 4);
    ZMGrid *second = NewGrid(4, 4, YxVector(2, 0, 0));
    YxVector shared(3, 0.5f, 1), onlyFirst(1, 0.5f, 1), outside(10, 0.5f, 1);
    EXPECT_EQ(m_Manager->GetPreferredGrid(&shared), first);
    second->SetGridPriority(1);
    EXPECT_EQ(m_Manager->GetPreferredGrid(&shared), second);
    EXPECT_EQ(m_Manager->GetPreferredGrid(&onlyFirst), first);
    EXPECT_EQ(m_Manager->GetPreferredGrid(&outside), nullptr);
    // At this priority a grid is passed over even where it is the only one that holds the point,
    // so the lookup returns null.
    first->SetGridPriority(-100000000);
    EXPECT_EQ(m_Manager->GetPreferredGrid(&onlyFirst), nullptr);
}

// Each axis includes its lower edge and excludes its upper one, so grids laid side by side never
// both claim a point on their common edge. The height follows the same rule with a size of 1: y =
// 0.99 is inside and y = 1.0 is outside.
TEST_F(GridManagerTest, TheEdgesOfAGridAreInsideAtZeroAndOutsideAtTheSize) {
    ZMGrid *grid = NewGrid(4, 3);
    const struct {
        YxVector position;
        BOOL inside;
    } cases[] = {{{0, 0, 0}, TRUE},     {{3.99f, 0.99f, 2.99f}, TRUE}, {{4, 0.5f, 1}, FALSE},
                 {{1, 1.0f, 1}, FALSE}, {{1, 0.5f, 3}, FALSE},         {{-0.01f, 0.5f, 1}, FALSE}};
    for (const auto &c : cases) {
        YxVector position = c.position;
        EXPECT_EQ(m_Manager->IsInGrid(grid, &position), c.inside) << position.x << "," << position.y;
    }
    YxVector position(1, 0.5f, 1);
    EXPECT_EQ(m_Manager->IsInGrid(nullptr, &position), FALSE);
}

// Both known flags reach the same single grid. Other values give an empty list, a count of 0 and
// null instead of an error.
TEST_F(GridManagerTest, GridListsAnswerOnlyTheSceneAndLevelFlags) {
    ZMGrid *grid = NewGrid(2, 2);
    EXPECT_EQ(m_Manager->GetGridObjectCount(GRID_FLAG_SCENE), 1);
    EXPECT_EQ(m_Manager->GetGridObject(0, GRID_FLAG_LEVEL), grid);
    for (int flag : {2, -1}) {
        EXPECT_EQ(m_Manager->GetGridArray(flag).Size(), 0);
        EXPECT_EQ(m_Manager->GetGridObjectCount(flag), 0);
        EXPECT_EQ(m_Manager->GetGridObject(0, flag), nullptr);
    }
}

// The grids are 2 by 2, so their centres lie at x = -3 and x = 3 with the same z. The origin is
// equally far from both and the one created first wins; at x = 3 the right one is nearer. Measured
// from the grids' corners, at -4 and 2, the first answer would have been the other grid.
TEST_F(GridManagerTest, TheNearestGridIsMeasuredFromItsCentre) {
    YxVector position(0, 0, 0);
    EXPECT_EQ(m_Manager->GetNearestGrid(&position), nullptr);
    ZMGrid *left = NewGrid(2, 2, YxVector(-4, 0, 0));
    NewGrid(2, 2, YxVector(2, 0, 0));
    EXPECT_EQ(m_Manager->GetNearestGrid(&position), left) << "equal distances keep the first";
    position = YxVector(3, 0, 0);
    EXPECT_NE(m_Manager->GetNearestGrid(&position), left);
}

TEST_F(GridManagerTest, ABoxFillsItsRectangleAndBorderInsideTheGrid) {
    ZMGrid *grid = NewGrid(6, 6);
    const int solidType = m_Manager->RegisterLayerType("Solid"),
              shapeType = m_Manager->RegisterLayerType("Shape");
    ZMLayer *solid = grid->AddLayer(solidType), *shape = grid->AddLayer(shapeType);
    // The fill takes the value by address. 300 is more than a byte can hold, so the checks also
    // show that squares keep wider values.
    int value = 300;
    // From square (4, 3) past the grid's last column and row.
    m_Manager->FillBoundingBox(YxBbox(YxVector(4.5f, 0, 3.5f), YxVector(9, 1, 8)), solidType, shapeType,
                               &value);
    for (int z = 0; z < 6; ++z)
        for (int x = 0; x < 6; ++x) {
            // From x = 4.5 and z = 3.5 the box begins in square (4, 3), and the grid cuts it off
            // after column 5 and row 5. The border is that of the cut rectangle, so column 5 and
            // row 5 count as border although the box itself goes on to 9 and 8.
            const bool inside = x >= 4 && z >= 3;
            const bool border = inside && (x == 4 || x == 5 || z == 3 || z == 5);
            EXPECT_EQ(Get(solid, x, z), inside ? 300u : 0u) << x << "," << z;
            EXPECT_EQ(Get(shape, x, z), border ? 300u : 0u) << x << "," << z;
        }
    // The box's maximum lies below its minimum, which makes it empty. Were the corners swapped
    // into order, it would cover square (0, 0), the one checked here.
    m_Manager->FillBoundingBox(YxBbox(YxVector(1, 1, 1), YxVector(0, 0, 0)), solidType, -1, &value);
    EXPECT_EQ(Get(solid, 0, 0), 0u) << "an empty box fills nothing";
}

// PreSave starts a table that gives each used type a number in the file, UseTypeInSavedFile fills
// it, and SaveData writes it out and ends it. Without a table, or with only built-in types in it,
// there is nothing to write and SaveData returns null.
TEST_F(GridManagerTest, ASaveUsingOnlyBuiltInTypesWritesNoChunk) {
    const int type = m_Manager->RegisterLayerType("A");
    EXPECT_EQ(m_Manager->SaveData(nullptr), nullptr) << "no save started";
    m_Manager->PreSave();
    EXPECT_EQ(m_Manager->UseTypeInSavedFile(1), 1);
    EXPECT_EQ(m_Manager->SaveData(nullptr), nullptr);
    m_Manager->PreSave();
    EXPECT_EQ(m_Manager->UseTypeInSavedFile(type), 2);
    // Using a type a second time returns the number it already has.
    EXPECT_EQ(m_Manager->UseTypeInSavedFile(type), 2);
    ZMStateChunk *chunk = m_Manager->SaveData(nullptr);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(m_Manager->UseTypeInSavedFile(type), 0) << "the table is gone after the save";
    // The chunk returned by SaveData belongs to the caller, so the test deletes it.
    ZMDeleteStateChunk(chunk);
    // A file without a chunk from the manager is normal, as the built-in-only save above shows, so
    // loading from null must succeed.
    EXPECT_EQ(m_Manager->LoadData(nullptr, nullptr), ZMERR_OK);
}

// No engine exists until one is created, and the frame step and the deletion notice must both cope
// with that.
TEST_F(GridManagerTest, TheManagerAsksForObjectDeletionsAndHasNoEngineYet) {
    EXPECT_EQ(m_Manager->GetValidFunctionsMask(), 0xC865u);
    EXPECT_EQ(m_Manager->PreProcess(), ZMERR_OK);
    EXPECT_EQ(m_Manager->SequenceToBeDeleted(nullptr, 0), 0);
    EXPECT_EQ(GridsGetManager(&Context()), m_Manager);
    EXPECT_EQ(m_Manager->GetClassificationCategory(), Attributes()->GetCategoryByName("Grid Classification"));
    const int classification = m_Manager->GetClassificationFromName("- Default Grid Class -");
    ASSERT_GE(classification, 0);
    EXPECT_EQ(Attributes()->GetAttributeCategory(classification), m_Manager->GetClassificationCategory());
}

// The value starts at -1, which is no valid layer type, so a read that writes nothing cannot pass
// for one.
int ReadInput(ZMBehavior *iBlock, int iPosition) {
    int value = -1;
    iBlock->GetInputParameterValue(iPosition, &value);
    return value;
}

// The Grids module and the composition files in a context whose grid
// manager registered the layer types in order.
class LayerTypeWorld {
public:
    // The order of the list decides the indices: {"A", "B"} makes A 2 and B 3, while {"B", "C",
    // "A"} makes them 2, 3 and 4. Two worlds can therefore know the same names under different
    // numbers.
    explicit LayerTypeWorld(std::initializer_list<const char *> iTypes)
        : m_Kit({.modules = {{"Grids", 2, Grids::ZMGetPluginInfo, Grids::RegisterBehaviorDeclarations},
                             {"Zormanel Reader", ZormanelReader::ZM_PLUGIN_COUNT,
                              ZormanelReader::ZMGetPluginInfo, nullptr, ZormanelReader::ZMGetReader}}}) {
        for (const char *type : iTypes)
            Manager()->RegisterLayerType(type);
    }
    ZMContext &Context() { return m_Kit.Context(); }
    GridManager *Manager() { return GridsGetManager(&Context()); }
    const char *TypeName(int iType) { return Manager()->GetLayerTypeName(iType); }

private:
    ZMBlockTestContext m_Kit;
};

TEST(GridLayerTypesInFiles, LoadedLayersAndParametersNameTheTypesTheyWereSavedWith) {
    ScratchFolder folder;
    const std::string path = folder / "layers.zmo";
    {
        // The saving world lives only in this block, so its context is gone before the loading
        // world is built and nothing but the file connects the two.
        LayerTypeWorld saving({"A", "B"});
        ZMContext &context = saving.Context();
        ZMGrid *grid = static_cast<ZMGrid *>(context.CreateObject(ZMCID_GRID, "Grid"));
        grid->SetDimensions(2, 2, 2, 2);
        // The file numbers the types in the order the save meets them: B, then A.
        const int typeA = saving.Manager()->GetLayerTypeFromName("A");
        grid->AddLayer(saving.Manager()->GetLayerTypeFromName("B"));
        grid->AddLayer(typeA);
        ZMBehavior *fill = ZMNewBlock(context, ZM_FILLLAYER_GUID, "Fill");
        // The block's input holds A's live index, 2, so the test also covers a layer type stored
        // as a parameter and not only as a grid's layer.
        ZMFeedInput(context, fill, 0, &typeA, sizeof typeA);
        ZMObjectArray objects;
        objects.AppendObject(grid);
        objects.AppendObject(fill);
        ASSERT_EQ(context.Save(path.c_str(), &objects, 0), ZMERR_OK);
        // Saving has to write the file's number for the type, yet the block in memory must still
        // hold the live index afterwards.
        EXPECT_EQ(ReadInput(fill, 0), typeA) << "saving leaves the live value alone";
    }
    // Here A is 4. Taken over unchanged, the live index 2 would name B, and the file's number for
    // A, 3, would name C, so only a mapping by name passes the checks below.
    LayerTypeWorld loading({"B", "C", "A"});
    ZMObjectArray loaded;
    ASSERT_EQ(loading.Context().Load(path.c_str(), &loaded, 0), ZMERR_OK);
    ZMGrid *grid = nullptr;
    ZMBehavior *fill = nullptr;
    // The loaded objects are told apart by class, so the test does not rely on the order in which
    // the file returns them.
    for (int i = 0; i < loaded.Size(); ++i) {
        ZMObject *object = loading.Context().GetObject(loaded.GetIdAtPosition(i));
        if (ZMIsChildClassOf(object, ZMCID_GRID))
            grid = static_cast<ZMGrid *>(object);
        else if (ZMIsChildClassOf(object, ZMCID_BEHAVIOR))
            fill = static_cast<ZMBehavior *>(object);
    }
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(fill, nullptr);
    ASSERT_EQ(grid->GetLayerCount(), 2);
    EXPECT_STREQ(loading.TypeName(grid->GetLayerByIndex(0)->GetType()), "B");
    EXPECT_STREQ(loading.TypeName(grid->GetLayerByIndex(1)->GetType()), "A");
    EXPECT_STREQ(loading.TypeName(ReadInput(fill, 0)), "A");
    // Two built-in types and the three registered here make 5. A sixth would mean that loading had
    // added "A" or "B" again.
    EXPECT_EQ(loading.Manager()->GetLayerTypeCount(), 5) << "no type registered twice";
}

} // namespace
