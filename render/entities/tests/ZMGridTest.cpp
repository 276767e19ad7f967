/*
 * Exercises grids and their layers: sizes and cell values, conversion between cells and world
 * positions, the display mesh and texture, saving, copying and scene membership. The fixture sets
 * up an engine and a grid manager with three layer types; a layer is added to a grid by type or by
 * type name, and the manager turns names into types. Cell values flow from the layers into one
 * texture, two texels a side per cell, which ConstructMeshTexture or a later Render fills. The
 * save tests overwrite state before they load, so that a match has to come from the chunk.
 */
#include "render/entities/ZMGrid.h"

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMTestFileLink.h"
#include "engine/testing/render/ZMTestGridManager.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives each test a fresh engine, context and grid manager. Red and Blocked share one colour,
// which lets a test see how two layers add up in a cell. The fixture itself does not delete the
// manager, which leaves a test free to do so.
class Grid : public ::testing::Test {
protected:
    Grid() : m_Manager(new ZMTestGridManager(&m_Engine.Context())) {
        m_Red = m_Manager->AddType("Red", YxColor(1, 0, 0, 1));
        m_Blocked = m_Manager->AddType("Blocked", YxColor(1, 0, 0, 1));
        m_Linker = m_Manager->AddType("Linker", YxColor(0, 1, 0, 1), ZMGUID(0x16a90c1b, 0x740d0f12));
    }

    ZMTestContext &Context() { return m_Engine.Context(); }
    // The world size equals the number of cells, so a cell measures 1 by 1 and cell numbers can be
    // compared with world units directly.
    ZMGrid *NewGrid(int iWidth, int iLength, const char *iName = "Grid") {
        ZMGrid *grid = static_cast<ZMGrid *>(Context().CreateObject(ZMCID_GRID, iName));
        grid->SetDimensions(iWidth, iLength, static_cast<float>(iWidth), static_cast<float>(iLength));
        return grid;
    }
    static void Set(ZMLayer *iLayer, int iX, int iY, ZMSquare iValue) { iLayer->SetValue(iX, iY, &iValue); }
    static ZMSquare Get(ZMLayer *iLayer, int iX, int iY) {
        // Not zero, so that a read outside the grid must actually write 0 to pass.
        ZMSquare value = 0xDEAD;
        iLayer->GetValue(iX, iY, &value);
        return value;
    }
    // Face 0 carries the textured material; without a mesh or a material the result is null.
    static ZMTexture *DisplayTexture(ZMGrid *iGrid) {
        ZMMesh *mesh = iGrid->GetDisplayMesh();
        ZMMaterial *material = mesh ? mesh->GetFaceMaterial(0) : nullptr;
        return material ? material->GetTexture(0) : nullptr;
    }
    // Needs a display that has been built, as DisplayTexture's result is dereferenced directly.
    // The coordinates count texels, not cells.
    static ZMDWORD Texel(ZMGrid *iGrid, int iX, int iY) {
        return DisplayTexture(iGrid)->GetBitmapData().GetPixel(iX, iY, 0);
    }

    // Must stay declared before m_Manager, whose initializer takes the context from it: members
    // are initialized in the order of declaration.
    ZMTestRenderEngine m_Engine;
    ZMTestGridManager *m_Manager;
    int m_Red, m_Blocked, m_Linker;
};

} // namespace

TEST_F(Grid, SizesAreClampedAndSetTheCellScale) {
    ZMGrid *grid = static_cast<ZMGrid *>(Context().CreateObject(ZMCID_GRID, "Grid"));
    EXPECT_EQ(grid->GetWidth(), 0);
    EXPECT_FLOAT_EQ(grid->GetHeightValidity(), 10.0f);
    // Only the width is beyond 128, so one message appears. The X scale uses the clamped width, 10
    // / 128 = 0.078125, Z gives 5 / 50 = 0.1, and Y takes the height validity of 10.
    grid->SetDimensions(200, 50, 10, 5);
    EXPECT_EQ(grid->GetWidth(), 128);
    EXPECT_EQ(grid->GetLength(), 50);
    YxVector scale;
    grid->GetScale(&scale);
    EXPECT_FLOAT_EQ(scale.x, 10.0f / 128);
    EXPECT_FLOAT_EQ(scale.y, 10.0f);
    EXPECT_FLOAT_EQ(scale.z, 5.0f / 50);
    ASSERT_EQ(Context().GetConsoleLines().size(), 1u);
    EXPECT_EQ(Context().GetConsoleLines()[0].text,
              "Grid width can not be larger than 128, clamping the value to 128");
    EXPECT_TRUE(Context().GetConsoleLines()[0].beep);

    Context().ClearConsole();
    grid->SetDimensions(3, 300, 3, 3);
    EXPECT_EQ(grid->GetLength(), 128);
    EXPECT_EQ(Context().GetConsoleTexts(),
              std::vector<std::string>{"Grid height can not be larger than 128, clamping the value to 128"});
    grid->SetDimensions(0, -4, 2, 2);
    EXPECT_EQ(grid->GetWidth(), 1) << "at least one cell";
    EXPECT_EQ(grid->GetLength(), 1);
    grid->SetHeightValidity(3.5f);
    EXPECT_FLOAT_EQ(grid->GetHeightValidity(), 3.5f);
    EXPECT_TRUE(grid->HasAttribute(Context().GetAttributeManager()->GetAttributeTypeByName("Grid")));
}

TEST_F(Grid, CellsAndPositionsConvertThroughTheGridsFrame) {
    ZMGrid *grid = NewGrid(10, 10);
    int x = -1, y = -1;
    // X 2.7 falls in column 2 and Z 1.2 in row 1: the grid's second coordinate runs along Z. The
    // result is the height in the grid's frame, 4.0 / 10 = 0.4, where 10 is the default height
    // validity.
    const YxVector position(2.7f, 4.0f, 1.2f);
    EXPECT_FLOAT_EQ(grid->Get2dCoordsFrom3dPos(&position, &x, &y), 0.4f);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 1);
    YxVector centre;
    grid->Get3dPosFrom2dCoords(&centre, 0, 0);
    EXPECT_NEAR(centre.x, 0.5f, 1e-6f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-6f);
    EXPECT_NEAR(centre.z, 0.5f, 1e-6f);

    // Cell (3, 4) now has its centre at 10 + 3.5 = 13.5 on X and 20 + 4.5 = 24.5 on Z.
    grid->SetPosition(10, 0, 20);
    grid->Get3dPosFrom2dCoords(&centre, 3, 4);
    EXPECT_NEAR(centre.x, 13.5f, 1e-5f);
    EXPECT_NEAR(centre.z, 24.5f, 1e-5f);
    // In the local frame a cell is one unit wide and the box one unit high; the scale turns that
    // height into the height validity in the world box, 1 * 10 = 10.
    const YxBbox &box = grid->GetBoundingBox(TRUE);
    EXPECT_EQ(box.Max, YxVector(10, 1, 10));
    EXPECT_EQ(box.Min, YxVector(0, 0, 0));
    const YxBbox &world = grid->GetBoundingBox();
    EXPECT_NEAR(world.Max.y, 10.0f, 1e-5f) << "the height validity";
    EXPECT_NEAR(world.Min.x, 10.0f, 1e-5f);
}

TEST_F(Grid, LayersAreDistinctTypesOfTheGridManager) {
    ZMGrid *grid = NewGrid(4, 3);
    ZMLayer *red = grid->AddLayer("Red");
    ASSERT_NE(red, nullptr);
    EXPECT_STREQ(red->GetName(), "Red");
    EXPECT_EQ(red->GetType(), m_Red);
    EXPECT_EQ(red->GetOwner(), grid->GetID());
    EXPECT_EQ(grid->AddLayer("Red"), nullptr) << "a type already there";
    EXPECT_EQ(grid->AddLayer(m_Red), nullptr);
    EXPECT_EQ(grid->AddLayer("Unknown"), nullptr);
    EXPECT_EQ(grid->AddLayer(99), nullptr) << "an unnamed type";
    // Blocked is still free at this point, so the refusal comes from the format alone; the next
    // call adds the same type.
    EXPECT_EQ(grid->AddLayer(m_Blocked, 1), nullptr) << "a format other than the normal one";
    ZMLayer *blocked = grid->AddLayer(m_Blocked);
    ASSERT_NE(blocked, nullptr);
    EXPECT_EQ(grid->GetLayerCount(), 2);
    EXPECT_EQ(grid->GetLayer("Blocked"), blocked);
    EXPECT_EQ(grid->GetLayer(m_Red), red);
    EXPECT_EQ(grid->GetLayerByIndex(1), blocked);
    EXPECT_EQ(grid->GetLayerByIndex(2), nullptr);
    EXPECT_TRUE(grid->IsObjectUsed(red, ZMCID_LAYER));

    EXPECT_EQ(grid->RemoveLayer(m_Linker), ZMERR_NOTFOUND) << "a type the grid does not have";
    EXPECT_EQ(grid->RemoveLayer("Unknown"), ZMERR_NOTFOUND);
    EXPECT_EQ(grid->RemoveLayer("Red"), ZMERR_OK);
    EXPECT_EQ(grid->GetLayerCount(), 1);
    EXPECT_EQ(grid->GetLayer(m_Red), nullptr);
    EXPECT_EQ(grid->RemoveAllLayers(), ZMERR_OK);
    EXPECT_EQ(grid->GetLayerCount(), 0);
    EXPECT_EQ(Context().GetObjectByNameAndClass("Blocked", ZMCID_LAYER), nullptr) << "destroyed";

    ZMLayer *again = grid->AddLayer("Red");
    // Destroyed through the context and not through the grid, which has to drop the layer itself
    // or would keep a dangling reference.
    Context().DestroyObject(again);
    EXPECT_EQ(grid->GetLayerCount(), 0) << "a deleted layer leaves the grid";
}

TEST_F(Grid, WithoutTheGridManagerNoLayerIsMadeOrFound) {
    ZMGrid *grid = NewGrid(4, 3);
    ZMLayer *red = grid->AddLayer("Red");
    // From here on names cannot be turned into types, so a lookup by name fails while GetLayer by
    // type still finds the layer. Removing and saving need the manager too, and fail even though
    // the layer exists.
    delete m_Manager;
    EXPECT_EQ(grid->AddLayer(m_Blocked), nullptr);
    EXPECT_EQ(grid->GetLayer("Red"), nullptr);
    EXPECT_EQ(grid->GetLayer(m_Red), red) << "by type the grid needs no manager";
    EXPECT_EQ(grid->RemoveLayer(m_Red), ZMERR_NOTFOUND);
    EXPECT_EQ(red->Save(nullptr, 0x10), nullptr);
}

TEST_F(Grid, LayerCellsAreCheckedAndResetWithTheGridsSize) {
    ZMGrid *grid = NewGrid(4, 3);
    ZMLayer *layer = grid->AddLayer("Red");
    // The last cell of a 4 by 3 grid: index 3 + 2 * 4 = 11 of 12.
    Set(layer, 3, 2, 7);
    EXPECT_EQ(Get(layer, 3, 2), 7u);
    EXPECT_EQ(layer->GetSquareArray()[3 + 2 * 4], 7u) << "row by row";
    struct Cell {
        int x, y;
    };
    // X 4 in row 0 is the subtle one: its index, 4, is inside the array and belongs to cell (0,
    // 1), so a check of the index alone would let it through. (0, 3) gives 12, one past the end,
    // and the negative ones give -1 and -4.
    for (const Cell &c : {Cell{4, 0}, Cell{0, 3}, Cell{-1, 0}, Cell{0, -1}, Cell{100000, 100000}}) {
        Set(layer, c.x, c.y, 9);
        EXPECT_EQ(Get(layer, c.x, c.y), 0u) << c.x << ", " << c.y;
        // read starts at 5 because a failing GetValue2 must also set it to 0.
        ZMSquare value = 9, read = 5;
        EXPECT_FALSE(layer->SetValue2(c.x, c.y, &value));
        EXPECT_FALSE(layer->GetValue2(c.x, c.y, &read));
        EXPECT_EQ(read, 0u);
    }
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(layer->GetSquareArray()[i], i == 11 ? 7u : 0u) << "nothing written outside, " << i;
    ZMSquare value = 5;
    EXPECT_TRUE(layer->SetValue2(0, 0, &value));

    // The old values do not fit the new size, so the layer starts over with zeros; (3, 2) now lies
    // outside.
    grid->SetDimensions(2, 2, 2, 2);
    EXPECT_EQ(Get(layer, 0, 0), 0u) << "reset at the new size";
    EXPECT_EQ(Get(layer, 3, 2), 0u);

    // SetSquareArray takes over the pointer, so the array must come from new[], hold width times
    // length values and not be deleted here. Cell (1, 1) is index 1 + 1 * 2 = 3.
    ZMSquare *mine = new ZMSquare[4]{1, 2, 3, 4};
    layer->SetSquareArray(mine);
    EXPECT_EQ(Get(layer, 1, 1), 4u);
    layer->SetSquareArray(new ZMSquare[4]{5, 6, 7, 8});
    EXPECT_EQ(Get(layer, 0, 1), 7u) << "the layer frees the array it replaces";
}

TEST_F(Grid, TheDisplayTextureShowsEveryLayersValuesInItsTypesColour) {
    ZMGrid *grid = NewGrid(5, 6);
    ZMLayer *red = grid->AddLayer("Red");
    ZMLayer *blocked = grid->AddLayer("Blocked");
    ZMLayer *linker = grid->AddLayer("Linker");
    Set(red, 3, 4, 200);
    Set(red, 0, 0, 200);
    Set(blocked, 0, 0, 200);
    Set(linker, 1, 5, 3);
    Set(linker, 2, 5, 1);
    grid->ConstructMeshTexture(0.5f);
    ASSERT_NE(DisplayTexture(grid), nullptr);
    // Two texels a side per cell make 10 by 12, rounded up to the next power of two, 16; the mesh
    // therefore ends its texture coordinates at 10 / 16 and 12 / 16.
    EXPECT_EQ(DisplayTexture(grid)->GetBitmapData().GetWidth(), 16);
    EXPECT_EQ(DisplayTexture(grid)->GetBitmapData().GetHeight(), 16);
    struct Case {
        int x, y;
        ZMDWORD texel;
    };
    // Cell (3, 4) covers texels 6 to 7 by 8 to 9 and keeps 200 as 0xC8, with black around it. Cell
    // (0, 0) has 200 in both red layers, and 400 stops at 255. Linker values are stretched: 3
    // gives 255 and 1 gives 85, or 0x55.
    const Case cases[] = {
        {6, 8, 0xFFC80000},  {7, 8, 0xFFC80000},  {6, 9, 0xFFC80000},  {7, 9, 0xFFC80000},
        {5, 8, 0xFF000000},  {8, 8, 0xFF000000},  {6, 7, 0xFF000000},  {6, 10, 0xFF000000},
        {0, 0, 0xFFFF0000},  {1, 1, 0xFFFF0000},  {2, 10, 0xFF00FF00}, {3, 11, 0xFF00FF00},
        {4, 10, 0xFF005500}, {9, 11, 0xFF000000},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Texel(grid, c.x, c.y), c.texel) << c.x << ", " << c.y;
    for (ZMLayer *layer : {red, blocked, linker})
        EXPECT_TRUE(layer->IsDisplayUpToDate());

    ZMMesh *mesh = grid->GetDisplayMesh();
    EXPECT_EQ(grid->GetCurrentMesh(), mesh);
    EXPECT_EQ(mesh->GetVertexCount(), 12);
    EXPECT_EQ(mesh->GetFaceCount(), 10);
    EXPECT_STREQ(mesh->GetName(), "Grid mesh");
    float u, v;
    mesh->GetVertexTextureCoordinates(2, &u, &v);
    EXPECT_FLOAT_EQ(u, 10.0f / 16);
    EXPECT_FLOAT_EQ(v, 12.0f / 16);
    EXPECT_NEAR((mesh->GetVertexColor(0) >> 24) / 255.0f, 0.5f, 0.01f);
    EXPECT_EQ(mesh->GetFaceMaterial(2)->GetFillMode(), YXFILL_WIREFRAME);
    // All three bits of 0x23 have to be set, hence the comparison with the whole mask and not with
    // zero.
    for (ZMObject *object :
         {static_cast<ZMObject *>(mesh), static_cast<ZMObject *>(mesh->GetFaceMaterial(0)),
          static_cast<ZMObject *>(mesh->GetFaceMaterial(2)), static_cast<ZMObject *>(DisplayTexture(grid))})
        EXPECT_EQ(object->GetObjectFlags() & 0x23u, 0x23u) << object->GetName() << " is never saved";
}

TEST_F(Grid, AHiddenLayerShowsNothingAndAChangeRebuildsTheDisplayWhenDrawn) {
    ZMGrid *grid = NewGrid(4, 4);
    ZMLayer *red = grid->AddLayer("Red");
    Set(red, 1, 1, 100);
    red->SetVisible(FALSE);
    grid->ConstructMeshTexture(0.25f);
    EXPECT_EQ(Texel(grid, 2, 2), 0xFF000000u);
    red->SetVisible(TRUE);
    Set(red, 1, 1, 100);
    EXPECT_FALSE(red->IsDisplayUpToDate());
    // Render finds a layer out of date and rebuilds the texture; cell (1, 1) starts at texel (2,
    // 2), and 100 is 0x64.
    grid->Render(nullptr, 0);
    EXPECT_EQ(Texel(grid, 2, 2), 0xFF640000u);
    EXPECT_NEAR((grid->GetDisplayMesh()->GetVertexColor(0) >> 24) / 255.0f, 0.25f, 0.01f)
        << "rebuilt with the same opacity";
}

TEST_F(Grid, ShowingBuildsTheDisplayAndHidingDestroysIt) {
    ZMGrid *grid = NewGrid(4, 4);
    grid->AddLayer("Red");
    grid->Show(ZMHIDE);
    EXPECT_EQ(grid->GetDisplayMesh(), nullptr);
    grid->Show(ZMSHOW);
    ZMMesh *mesh = grid->GetDisplayMesh();
    ASSERT_NE(mesh, nullptr);
    // Kept because the mesh pointer must not be used once the mesh is destroyed; the id can still
    // be looked up.
    const ZM_ID meshID = mesh->GetID();
    grid->Show(ZMSHOW);
    EXPECT_EQ(grid->GetDisplayMesh(), mesh) << "already shown";
    grid->Show(ZMHIDE);
    EXPECT_EQ(grid->GetDisplayMesh(), nullptr);
    EXPECT_EQ(Context().GetObject(meshID), nullptr);
    EXPECT_EQ(Context().GetObjectByNameAndClass("Grid texture", ZMCID_TEXTURE), nullptr);
    EXPECT_EQ(Context().GetObjectByNameAndClass("Grid material2", ZMCID_MATERIAL), nullptr);
    EXPECT_EQ(grid->DestroyMeshTexture(), ZMERR_OK) << "nothing to destroy";
}

TEST_F(Grid, ReferencesToGridsAreReferencesTo3dEntities) {
    ZMParameterManager *parameters = Context().GetParameterManager();
    EXPECT_EQ(parameters->ClassIDToGuid(ZMCID_GRID), GUID_3DENTITY);
    // The mapping does not round-trip: a grid becomes the entity GUID, which leads back to the
    // entity class.
    EXPECT_EQ(parameters->GuidToClassID(GUID_3DENTITY), ZMCID_3DENTITY);
    EXPECT_EQ(ZMGrid::GetDependenciesCount(ZM_DEPENDENCIES_COPY), 1);
    EXPECT_EQ(ZMGrid::GetDependenciesCount(ZM_DEPENDENCIES_SAVE), 0);
    EXPECT_STREQ(ZMLayer::GetDependencies(0, ZM_DEPENDENCIES_COPY), "Layer Data");
}

TEST_F(Grid, SavesItsCellsAndLayersAndClampsWhatItLoads) {
    ZMGrid *grid = NewGrid(6, 5);
    grid->SetGridPriority(7);
    grid->SetOrientationMode(ZMGRID_XY);
    ZMLayer *red = grid->AddLayer("Red");
    Set(red, 5, 4, 42);
    grid->Show(ZMHIDE);
    std::unique_ptr<ZMStateChunk> chunk(grid->Save(nullptr, 0x400010));
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->GetChunkClassID(), ZMCID_GRID);
    Set(red, 5, 4, 0);
    // At 2 by 2 cell (5, 4) does not even exist, so the 42 found later needs both the size and the
    // values from the chunk.
    grid->SetDimensions(2, 2, 2, 2);

    ASSERT_EQ(grid->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(grid->GetWidth(), 6);
    EXPECT_EQ(grid->GetLength(), 5);
    EXPECT_EQ(grid->GetGridPriority(), 7);
    EXPECT_EQ(grid->GetOrientationMode(), ZMGRID_XY);
    ASSERT_EQ(grid->GetLayerCount(), 1);
    EXPECT_EQ(Get(red, 5, 4), 42u) << "each layer's own state comes back";

    // Sizes from a chunk are brought into 1 ... 128 like SetDimensions's.
    std::unique_ptr<ZMStateChunk> large(ZMCreateStateChunk(ZMCID_GRID, nullptr));
    large->StartWrite();
    large->WriteIdentifier(0x400000);
    // Width and length come first: 100000 is cut to 128 and -3 raised to 1. The empty id sequence
    // after them means a grid without layers.
    for (int value : {100000, -3, 0, 0, 0})
        large->WriteInt(value);
    large->StartObjectIDSequence(0);
    large->CloseChunk();
    ZMGrid *loaded = static_cast<ZMGrid *>(Context().CreateObject(ZMCID_GRID, "Loaded"));
    ASSERT_EQ(loaded->Load(large.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(loaded->GetWidth(), 128);
    EXPECT_EQ(loaded->GetLength(), 1);
    ASSERT_NE(DisplayTexture(loaded), nullptr) << "a visible grid shows itself after a load";
    EXPECT_EQ(DisplayTexture(loaded)->GetBitmapData().GetWidth(), 256);
    EXPECT_EQ(grid->Load(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
}

TEST_F(Grid, LayersGiveTheirTypesColourAndGuidToTheManagerWhenLoadedFromAFile) {
    ZMTestFileLink link;
    ZMTestFile file;
    ZMGrid *grid = NewGrid(3, 3);
    ZMLayer *red = grid->AddLayer("Red");
    m_Manager->SetLayerTypeGuid(m_Red, ZMGUID(11, 22));
    std::unique_ptr<ZMStateChunk> chunk(red->Save(file.AsFile(), 0));
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->GetChunkClassID(), ZMCID_LAYER);
    EXPECT_EQ(m_Manager->GetSavedTypes(), std::vector<int>{m_Red});
    const YxColor blue(0, 0, 1, 1);
    m_Manager->SetLayerTypeColor(m_Red, &blue);
    m_Manager->SetLayerTypeGuid(m_Red, ZMGUID(1, 2));

    // The type follows the layer's own name and not the number in the chunk: the same chunk loaded
    // into the layer called Water below registers a new type.
    ZMLayer *loaded = static_cast<ZMLayer *>(Context().CreateObject(ZMCID_LAYER, "Red"));
    ASSERT_EQ(loaded->Load(chunk.get(), file.AsFile()), ZMERR_OK);
    YxColor color;
    m_Manager->GetLayerTypeColor(m_Red, &color);
    EXPECT_EQ(color.GetRGBA(), 0xFFFF0000u);
    EXPECT_EQ(m_Manager->GetLayerTypeGuid(m_Red), ZMGUID(11, 22));
    EXPECT_EQ(loaded->GetType(), m_Red);
    EXPECT_TRUE(loaded->IsVisible());

    ZMLayer *newType = static_cast<ZMLayer *>(Context().CreateObject(ZMCID_LAYER, "Water"));
    ASSERT_EQ(newType->Load(chunk.get(), file.AsFile()), ZMERR_OK);
    EXPECT_NE(m_Manager->GetLayerTypeFromName("Water"), 0) << "an unknown type is registered";
    EXPECT_EQ(newType->GetType(), m_Manager->GetLayerTypeFromName("Water"));
}

TEST_F(Grid, ALayerRefusesValuesOfAnotherSize) {
    ZMGrid *grid = NewGrid(3, 2);
    ZMLayer *red = grid->AddLayer("Red");
    struct Case {
        int values;
        bool kept;
    };
    // A 3 by 2 grid takes 6 values and nothing else, yet a refused load still returns ZMERR_OK.
    // The accepted case runs first and leaves 9 in each cell, so the zeros afterwards show that
    // the cells were reset and not just left alone.
    for (const Case &c : {Case{6, true}, Case{5, false}, Case{64, false}, Case{0, false}}) {
        std::unique_ptr<ZMStateChunk> chunk(ZMCreateStateChunk(ZMCID_LAYER, nullptr));
        chunk->StartWrite();
        chunk->WriteIdentifier(0x10);
        chunk->WriteObject(grid);
        chunk->WriteInt(m_Red);
        chunk->WriteInt(0);
        chunk->WriteInt(1);
        std::vector<ZMSquare> values(c.values, 9);
        chunk->WriteBufferDwords(c.values * 4, values.data());
        chunk->CloseChunk();
        ASSERT_EQ(red->Load(chunk.get(), nullptr), ZMERR_OK) << c.values;
        EXPECT_EQ(red->GetOwner(), grid->GetID());
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(Get(red, x, y), c.kept ? 9u : 0u) << c.values << " values, cell " << x << ", " << y;
    }
}

TEST_F(Grid, ClassificationsAreAttributesOfTheirCategory) {
    ZMAttributeManager *attributes = Context().GetAttributeManager();
    const int road = attributes->RegisterAttributeType("Road", ZMGUID(), ZMCID_BEOBJECT);
    // The category is what makes an attribute a classification; Other, shared by car and grid but
    // left without it, does not count.
    attributes->SetAttributeCategory(road, "Grid Classification");
    const int other = attributes->RegisterAttributeType("Other", ZMGUID(), ZMCID_BEOBJECT);
    ZMGrid *grid = NewGrid(2, 2);
    ZM3dEntity *car = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, "Car"));
    EXPECT_FALSE(grid->HasCompatibleClass(car));
    EXPECT_FALSE(grid->HasCompatibleClass(nullptr));
    car->SetAttribute(road);
    car->SetAttribute(other);
    grid->SetAttribute(other);
    EXPECT_FALSE(grid->HasCompatibleClass(car)) << "a shared attribute of another category";
    EXPECT_EQ(grid->AddClassification("Road"), ZMERR_OK);
    EXPECT_TRUE(grid->HasCompatibleClass(car));
    EXPECT_EQ(grid->AddClassification("Road"), ZMERR_NOTFOUND) << "already there";
    EXPECT_EQ(grid->RemoveClassification(road), ZMERR_OK);
    EXPECT_EQ(grid->RemoveClassification("Road"), ZMERR_NOTFOUND);
    EXPECT_FALSE(grid->HasCompatibleClass(car));
}

TEST_F(Grid, ACopyTakesCopiesOfTheLayersButNotTheDisplay) {
    ZMGrid *grid = NewGrid(4, 3);
    grid->SetGridPriority(3);
    ZMLayer *red = grid->AddLayer("Red");
    grid->ConstructMeshTexture();
    ZMMesh *display = grid->GetDisplayMesh();
    ASSERT_NE(display, nullptr);
    ZMGrid *copy = static_cast<ZMGrid *>(Context().CopyObject(grid));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetWidth(), 4);
    EXPECT_EQ(copy->GetLength(), 3);
    EXPECT_EQ(copy->GetGridPriority(), 3);
    ASSERT_EQ(copy->GetLayerCount(), 1);
    ZMLayer *layer = copy->GetLayerByIndex(0);
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(layer, red) << "the option Layers is on by default in copies";
    EXPECT_EQ(layer->GetOwner(), copy->GetID());
    EXPECT_EQ(layer->GetType(), m_Red);
    // Hiding a grid destroys its display, so a mesh shared by two grids would vanish from the
    // other.
    EXPECT_NE(copy->GetDisplayMesh(), display);
    EXPECT_NE(copy->GetCurrentMesh(), display);
    EXPECT_EQ(grid->GetCurrentMesh(), display) << "the source shows its display again";
}

TEST_F(Grid, ALayerCopyTakesTheValuesWithTheOptionLayerData) {
    ZMGrid *grid = NewGrid(2, 2);
    ZMLayer *red = grid->AddLayer("Red");
    Set(red, 1, 1, 5);
    ZMLayer *copy = static_cast<ZMLayer *>(Context().CopyObject(red));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetType(), m_Red);
    EXPECT_EQ(copy->GetOwner(), grid->GetID());
    EXPECT_EQ(Get(copy, 1, 1), 5u);
    // A layer frees its own array, so two layers must never hold the same one.
    EXPECT_NE(copy->GetSquareArray(), red->GetSquareArray()) << "values of its own";
}

TEST_F(Grid, IsActiveInTheCurrentSceneAndShowsItselfInTheLevel) {
    ZMGrid *grid = NewGrid(2, 2);
    EXPECT_FALSE(grid->IsActive()) << "no level";
    ZMLevel *level = static_cast<ZMLevel *>(Context().CreateObject(ZMCID_LEVEL, "Level"));
    // IsActive depends on the current scene, so a level has to be made current first.
    Context().SetCurrentLevel(level);
    level->AddObject(grid);
    ZMScene *scene = Context().GetCurrentScene();
    ASSERT_NE(scene, nullptr);
    scene->DeActivate(grid);
    EXPECT_FALSE(grid->IsActive());
    scene->Activate(grid, FALSE);
    EXPECT_TRUE(grid->IsActive());

    grid->AddLayer("Red");
    grid->ConstructMeshTexture();
    ASSERT_NE(grid->GetDisplayMesh(), nullptr);
    EXPECT_TRUE(grid->GetDisplayMesh()->IsInScene(level->GetLevelScene()));
    EXPECT_TRUE(DisplayTexture(grid)->IsInScene(level->GetLevelScene()));
}
