/*
 * Covers what the floor manager remembers rather than its geometry: the five values each floor
 * carries, the set of declared floors, the cache settings, and the moments when cached edges must
 * go. Values are read back through Read. CachedSquare fills the edge cache with one
 * ConstrainToFloor call, since declaring a floor does not build its edges.
 */
#include "FloorFixture.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"

namespace {

// -1 is used by none of the declarations below, so it marks a value that ReadFloorAttribute did
// not write.
struct FloorValues {
    int geometry = -1, moving = -1, type = -1, hierarchy = -1, first = -1;
};

class FloorManagerState : public FloorFixture {
protected:
    FloorValues Read(ZM3dEntity *iEntity, int *oResult = nullptr) {
        FloorValues v;
        const int result =
            m_Floors->ReadFloorAttribute(iEntity, &v.geometry, &v.moving, &v.type, &v.hierarchy, &v.first);
        if (oResult)
            *oResult = result;
        return v;
    }
    // A floor whose edges are cached.
    ZMMesh *CachedSquare(float iX) {
        // The point is 0.5 inside the left edge with a radius of 1, so the search needs the edges.
        // Each call makes its own mesh and adds one cache entry; callers keep the squares more
        // than 10 apart.
        ZM3dEntity *square = MakeSquare(iX, 0, 10);
        YxVector out;
        m_Floors->ConstrainToFloor(YxVector(iX + 0.5f, 0, 5), 1, &out);
        return square->GetCurrentMesh();
    }
};

TEST_F(FloorManagerState, AFloorCarriesTheValuesItWasDeclaredWith) {
    ZM3dEntity *entity = ZMCreateTestEntity(&Context(), "Ground", nullptr, YxVector(0, 0, 0));
    int result = -1;
    Read(entity, &result);
    EXPECT_EQ(result, 0) << "no attribute";
    EXPECT_EQ(m_Floors->ReadFloorAttribute(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);

    // The attribute alone makes the entity a floor; until AddFloorObject sets values, the
    // attribute's default is read.
    entity->SetAttribute(m_Floors->GetFloorAttribute());
    FloorValues v = Read(entity, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(std::vector<int>({v.geometry, v.moving, v.type, v.hierarchy, v.first}),
              std::vector<int>({0, TRUE, 0, FALSE, TRUE}))
        << "the attribute's default";

    // Declaring again overwrites all five values, each different from its default, and the entity
    // still counts once.
    m_Floors->AddFloorObject(entity, 1, FALSE, 7, TRUE, FALSE);
    v = Read(entity);
    EXPECT_EQ(std::vector<int>({v.geometry, v.moving, v.type, v.hierarchy, v.first}),
              std::vector<int>({1, FALSE, 7, TRUE, FALSE}));
    EXPECT_EQ(m_Floors->GetFloorObjectCount(), 1);
    EXPECT_EQ(m_Floors->GetFloorObject(0), entity);
    // An index outside the range, negative or equal to the count, gives null.
    EXPECT_EQ(m_Floors->GetFloorObject(1), nullptr);
    EXPECT_EQ(m_Floors->GetFloorObject(-1), nullptr);

    m_Floors->RemoveFloorObject(entity);
    // Null entities are ignored both ways; the count below would show an entry added for one.
    m_Floors->RemoveFloorObject(nullptr);
    m_Floors->AddFloorObject(nullptr, 0, FALSE, 0, FALSE, FALSE);
    EXPECT_EQ(m_Floors->GetFloorObjectCount(), 0);
}

// Two of the four match: the key may stand inside a name, and case counts. The nameless entity
// must be passed over without its null name being read.
TEST_F(FloorManagerState, FloorsAreDeclaredByASubstringOfTheirNames) {
    auto *level = static_cast<ZMLevel *>(Context().CreateObject(ZMCID_LEVEL, "Level"));
    ZM3dEntity *named[] = {ZMCreateTestEntity(&Context(), "Floor01", nullptr, YxVector(0, 0, 0)),
                           ZMCreateTestEntity(&Context(), "MyFloor", nullptr, YxVector(0, 0, 0)),
                           ZMCreateTestEntity(&Context(), "floor2", nullptr, YxVector(0, 0, 0)),
                           ZMCreateTestEntity(&Context(), nullptr, nullptr, YxVector(0, 0, 0))};
    // Its name matches, but it is not in the level, so the count of 2 would become 3 if the search
    // went beyond the level.
    ZMCreateTestEntity(&Context(), "Floor outside the level", nullptr, YxVector(0, 0, 0));
    for (ZM3dEntity *entity : named)
        level->AddObject(entity);
    EXPECT_EQ(m_Floors->AddFloorObjectsByName(level, "Floor", 1, FALSE, 3, FALSE, TRUE), 2);
    const BOOL declared[] = {TRUE, TRUE, FALSE, FALSE};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(named[i]->HasAttribute(m_Floors->GetFloorAttribute()), declared[i]) << i;
    EXPECT_EQ(Read(named[1]).type, 3);
    EXPECT_EQ(m_Floors->AddFloorObjectsByName(nullptr, "Floor", 1, FALSE, 3, FALSE, TRUE), 0);
    EXPECT_EQ(m_Floors->AddFloorObjectsByName(level, nullptr, 1, FALSE, 3, FALSE, TRUE), 0);
}

TEST_F(FloorManagerState, TheCacheSettingsAreKept) {
    EXPECT_EQ(m_Floors->GetCacheSize(), 8);
    EXPECT_FLOAT_EQ(m_Floors->GetCacheThreshold(), 0.1f);
    m_Floors->SetCacheSize(3);
    m_Floors->SetCacheThreshold(0.5f);
    EXPECT_EQ(m_Floors->GetCacheSize(), 3);
    EXPECT_EQ(m_Floors->GetCacheThreshold(), 0.5f);
}

TEST_F(FloorManagerState, ClearingResetsTheLimitAngleAndEmptiesTheCache) {
    CachedSquare(0);
    ASSERT_EQ(m_Floors->GetCachedMeshCount(), 1);
    // Moved off its default of 80 degrees, so that the reset shows.
    m_Floors->SetLimitAngle(0.5f);
    Context().ClearAll();
    EXPECT_EQ(m_Floors->GetCachedMeshCount(), 0);
    EXPECT_EQ(m_Floors->GetLimitAngle(), 1.3962635f);
}

// A stored geometry of 2 is read back as it is until PostLoad turns it into ZMFLOOR_BOX; a
// geometry of 0 is left alone. PostLoad is called directly, with no load around it.
TEST_F(FloorManagerState, AfterALoadAnOldBoxGeometryReadsAsTheBoxAndTheCacheIsEmpty) {
    ZM3dEntity *old = MakeFloor(MakeCells({{0, 0}}), YxVector(0, 0, 0), 2);
    ZM3dEntity *faces = MakeFloor(MakeCells({{0, 0}}), YxVector(0, 0, 0), 0);
    CachedSquare(20);
    ASSERT_EQ(Read(old).geometry, 2);
    m_Floors->PostLoad();
    EXPECT_EQ(Read(old).geometry, ZMFLOOR_BOX);
    EXPECT_EQ(Read(faces).geometry, ZMFLOOR_FACES);
    EXPECT_EQ(m_Floors->GetCachedMeshCount(), 0);
}

// The cache finds edges by mesh pointer, so an entry must go before its mesh does, or a later mesh
// at the same address could be given the wrong edges. The other mesh's entry must survive.
TEST_F(FloorManagerState, AMeshAboutToBeDeletedLeavesTheCache) {
    ZMMesh *kept = CachedSquare(0);
    ZMMesh *deleted = CachedSquare(20);
    ASSERT_EQ(m_Floors->GetCachedMeshCount(), 2);
    Context().DestroyObject(deleted);
    EXPECT_EQ(m_Floors->GetCachedMeshCount(), 1);
    EXPECT_NE(m_Floors->GetCachedEdges(kept), nullptr);
}

} // namespace
