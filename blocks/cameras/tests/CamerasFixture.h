#pragma once
// The "Cameras" library registered in a block test context, and blocks of
// it driven one by one: made by name, fed their target and inputs, run one
// frame of 20 ms at a time.

#include "blocks/cameras/CamerasLibrary.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/testing/blocks/ZMBlockDriver.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMFakeInputManager.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMCamera.h"

#include <gtest/gtest.h>

class CamerasFixture : public ::testing::Test {
protected:
    explicit CamerasFixture(ZMBlockTestRender iRender = ZMBlockTestRender::None,
                            ZMBlockTestInput iInput = ZMBlockTestInput::Fake)
        : m_Kit({.modules = {{"Cameras", 1, Cameras::ZMGetPluginInfo, Cameras::RegisterBehaviorDeclarations}},
                 .input = iInput,
                 .render = iRender}) {}

    ZMContext &Context() { return m_Kit.Context(); }
    // The block acts on the target when it can take one (none for null).
    ZMBehavior *NewBlock(const char *iName, ZMObject *iTarget = nullptr) {
        ZMObjectDeclaration *declaration = FindDeclaration(iName);
        EXPECT_NE(declaration, nullptr) << iName;
        ZMBehavior *block = ZMNewBlock(Context(), declaration->GetGuid(), iName);
        if (block->IsTargetable())
            ZMSetBlockTarget(Context(), block, iTarget);
        return block;
    }
    template <class T> void Feed(ZMBehavior *iBlock, int iPosition, const T &iValue) {
        ZMFeedInput(Context(), iBlock, iPosition, &iValue, sizeof(T));
    }
    void FeedObject(ZMBehavior *iBlock, int iPosition, ZMObject *iObject) {
        const ZM_ID id = iObject ? iObject->GetID() : 0;
        ZMFeedInput(Context(), iBlock, iPosition, &id, sizeof(id));
    }
    ZMCamera *MakeTargetCamera(const char *iName, const YxVector &iPosition) {
        auto *camera = static_cast<ZMCamera *>(Context().CreateObject(ZMCID_TARGETCAMERA, iName));
        camera->SetPosition(&iPosition);
        return camera;
    }
    // The fake input manager moves to its next frame, then the block runs.
    int Step(ZMBehavior *iBlock, int iInput = -1) {
        if (ZMFakeInputManager *input = m_Kit.Input())
            input->PreProcess();
        return ZMRunBlock(iBlock, iInput);
    }
    // What the input manager will show at the next Step.
    ZMFakeInputFrame &NextInput() { return m_Kit.Input()->Script(m_Kit.Input()->GetFrame() + 1); }

    static YxVector Position(ZM3dEntity *iEntity, ZM3dEntity *iReferential = nullptr) {
        YxVector position;
        iEntity->GetPosition(&position, iReferential);
        return position;
    }
    template <class T> static T Local(ZMBehavior *iBlock, int iPosition) {
        T value{};
        iBlock->GetLocalParameterValue(iPosition, &value);
        return value;
    }

    ZMBlockTestContext m_Kit;
};

inline void ExpectNear(const YxVector &iActual, const YxVector &iExpected, float iTolerance = 1e-4f) {
    EXPECT_NEAR(iActual.x, iExpected.x, iTolerance);
    EXPECT_NEAR(iActual.y, iExpected.y, iTolerance);
    EXPECT_NEAR(iActual.z, iExpected.z, iTolerance);
}
