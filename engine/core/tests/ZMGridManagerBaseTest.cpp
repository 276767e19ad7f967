/*
 * Checks that a grid manager can be reached through its base class, using a fake that stands in
 * for the real one. The first test registers the fake with a context, finds it again by its GUID
 * and runs the manager passes to see which callbacks arrive and in what order. The second leaves
 * the context's manager list out and looks only at the default flag of the grid lookups.
 */
#include "engine/core/ZMGridManagerBase.h"
#include "engine/core/ZMContext.h"
#include "engine/testing/ZMTestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const ZMGUID kGridManagerGuid(0x7F004791, 0);

// Records the callbacks it receives and the flags the grid lookups get.
class FakeGridManager : public ZMGridManagerBase {
public:
    explicit FakeGridManager(ZMContext *iContext)
        : ZMGridManagerBase(iContext, kGridManagerGuid, "Grid Manager") {}

    // The comma operator drops the recorder's result, as a chunk pointer has to be returned here.
    ZMStateChunk *SaveData(ZMFile *) override { return Called("SaveData"), nullptr; }
    ZMERROR LoadData(ZMStateChunk *, ZMFile *) override { return Called("LoadData"); }
    ZMERROR PostClearAll() override { return Called("PostClearAll"); }
    ZMERROR PreProcess() override { return Called("PreProcess"); }
    ZMERROR OnZMInit() override { return Called("OnZMInit"); }
    ZMERROR OnReset() override { return Called("OnReset"); }
    ZMERROR PostLoad() override { return Called("PostLoad"); }
    ZMERROR PreSave() override { return Called("PreSave"); }

    int GetLayerTypeFromName(const char *) override { return 0; }
    const char *GetLayerTypeName(int) override { return nullptr; }
    ZMERROR SetLayerTypeName(int, const char *) override { return ZMERR_OK; }
    int RegisterLayerType(const char *) override { return 0; }
    ZMERROR UnregisterLayerType(const char *) override { return ZMERR_OK; }
    int SetLayerTypeGuid(int, ZMGUID) override { return 0; }
    ZMGUID GetLayerTypeGuid(int) override { return ZMGUID(); }
    int SetLayerTypeColor(int, const YxColor *) override { return 0; }
    int GetLayerTypeColor(int, YxColor *) override { return 0; }
    int GetLayerTypeCount() override { return 0; }
    int GetClassificationFromName(const char *) override { return -1; }
    const char *GetClassificationName(int) override { return nullptr; }
    int RegisterClassification(const char *) override { return -1; }
    int GetClassificationCategory() override { return -1; }
    // Masking with 1 keeps the index inside the two lists whatever flags come in.
    const XObjectPointerArray &GetGridArray(int iFlag) override { return m_Lists[iFlag & 1]; }
    ZMGrid *GetNearestGrid(YxVector *, ZM3dEntity *) override { return nullptr; }
    ZMGrid *GetPreferredGrid(YxVector *, ZM3dEntity *) override { return nullptr; }
    BOOL IsInGrid(ZMGrid *, YxVector *, ZM3dEntity *) override { return FALSE; }
    int GetGridObjectCount(int iFlag) override { return GetGridArray(iFlag).Size(); }
    // The flag comes back disguised as a pointer, with 1 added so that flag 0 does not look like
    // null. It must never be read through.
    ZMGrid *GetGridObject(int, int iFlag) override { return reinterpret_cast<ZMGrid *>(iFlag + 1); }
    void FillGridWithObjectShape(ZM3dEntity *, int, int, void *) override {}
    void FillGridWithObjectShape(ZM3dEntity *, int, void *) override {}
    void Reserved() override {}
    void ClearLayerTypes() override {}
    void InitLayerTypes() override {}

    std::vector<std::string> calls;
    // The scene's grids, then the level's.
    XObjectPointerArray m_Lists[2];

private:
    // Returns ZMERR_OK so that a callback can note its name and answer in one statement.
    ZMERROR Called(const char *iCallback) {
        calls.push_back(iCallback);
        return ZMERR_OK;
    }
};

// The grid library's manager is found among the context's managers and asks
// for the callbacks of its base class's mask.
TEST(GridManagerBase, IsReachedThroughTheContextAndGetsItsCallbacks) {
    ZMTestContext context;
    FakeGridManager *grids = new FakeGridManager(&context);
    ASSERT_EQ(context.RegisterNewManager(grids), ZMERR_OK);
    ZMGridManagerBase *found = dynamic_cast<ZMGridManagerBase *>(context.GetManagerByGuid(kGridManagerGuid));
    ASSERT_EQ(found, grids);
    EXPECT_EQ(found->GetValidFunctionsMask(), 0xC864u);

    // Drops whatever registration may have recorded, so that only the passes below count.
    grids->calls.clear();
    // Nine passes run but six names are expected: the fake records nothing for the to-be-deleted,
    // post-process and post-save passes. The comparison covers the order too.
    context.ExecuteManagersSequenceToBeDeleted(nullptr, 0);
    context.ExecuteManagersPreProcess();
    context.ExecuteManagersPostProcess();
    context.ExecuteManagersPostClearAll();
    context.ExecuteManagersOnZMInit();
    context.ExecuteManagersPreSave();
    context.ExecuteManagersOnReset();
    context.ExecuteManagersPostLoad();
    context.ExecuteManagersPostSave();
    EXPECT_EQ(grids->calls, (std::vector<std::string>{"PreProcess", "PostClearAll", "OnZMInit", "PreSave",
                                                      "OnReset", "PostLoad"}));
}

TEST(GridManagerBase, GridListsDefaultToTheScene) {
    ZMTestContext context;
    // Not registered, and declared after the context so that it is destroyed first.
    FakeGridManager grids(&context);
    // A mere marker value: the list stores it and only its count is looked at.
    ZMObject *const grid = reinterpret_cast<ZMObject *>(0x10);
    grids.m_Lists[GRID_FLAG_LEVEL].PushBack(grid);
    // Default arguments belong to the static type. The fake's overrides declare none, so the calls
    // without a flag work only through the base.
    ZMGridManagerBase &base = grids;
    EXPECT_EQ(&base.GetGridArray(), &grids.m_Lists[GRID_FLAG_SCENE]);
    EXPECT_EQ(base.GetGridObjectCount(), 0);
    EXPECT_EQ(base.GetGridObjectCount(GRID_FLAG_LEVEL), 1);
    EXPECT_EQ(base.GetGridObject(0), reinterpret_cast<ZMGrid *>(GRID_FLAG_SCENE + 1));
}

} // namespace
