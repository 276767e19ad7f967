#pragma once
// A context with the video manager, a fake engine and the video library
// started, its declarations filed, and blocks made from them acting on a
// video target.

#include "blocks/video/VideoBlocks.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/testing/blocks/ZMBlockDriver.h"
#include "engine/testing/plugins/ZMTestVideoContext.h"
#include "engine/testing/plugins/ZMTestVideoTexture.h"

#include <gtest/gtest.h>

#include <string>

class VideoBlocksFixture : public ::testing::Test {
protected:
    VideoBlocksFixture() {
        m_Engine = m_Videos.AddEngine(1, "Fake");
        m_Videos.Start();
        Video::InitInstance(&Context());
        XObjectDeclarationArray declarations;
        Video::RegisterBehaviorDeclarations(&declarations);
        for (int i = 0; i < declarations.Size(); ++i)
            ZMInsertObjectDeclaration(declarations[i]);
        m_Video = m_Videos.NewVideo("Clip");
    }
    ~VideoBlocksFixture() override {
        m_Videos.Close();
        ZMClearObjectDeclarations();
    }

    ZMTestContext &Context() { return m_Videos.Context(); }
    ZMParameterManager *Types() { return Context().GetParameterManager(); }

    // A block of the declaration, with a target parameter fed with the
    // object (none when null).
    ZMBehavior *NewBlock(ZMGUID iDeclaration, ZMObject *iTarget) {
        ZMBehavior *block = ZMNewBlock(Context(), iDeclaration);
        ZMSetBlockTarget(Context(), block, iTarget);
        return block;
    }
    ZMBehavior *NewBlock(ZMGUID iDeclaration) { return NewBlock(iDeclaration, m_Video); }
    // A source of the value for the block's input parameter.
    template <class T> void SetInput(ZMBehavior *iBlock, int iInput, const T &iValue) {
        ZMFeedInput(Context(), iBlock, iInput, &iValue, sizeof(T));
    }
    void SetText(ZMBehavior *iBlock, int iInput, const char *iText) {
        ZMFeedInput(Context(), iBlock, iInput, iText, int(std::strlen(iText) + 1), GUID_STRING);
    }
    // The setting, then the block told that it was edited.
    void SetSetting(ZMBehavior *iBlock, int iSetting, ZMDWORD iValue) {
        ZMSetSetting(iBlock, iSetting, iValue);
    }
    // Activates the input and runs one frame; the block's result.
    int Run(ZMBehavior *iBlock, int iInput = 0) { return ZMRunBlock(iBlock, iInput); }
    std::string ErrorText(ZMBehavior *iBlock, int iParameter = 0) {
        const char *text = static_cast<const char *>(iBlock->GetOutputParameterWriteDataPtr(iParameter));
        return text ? text : "";
    }
    // The active outputs' positions, each deactivated.
    std::vector<int> TakeOutputs(ZMBehavior *iBlock) { return ZMTakeOutputs(iBlock); }

    ZMTestVideoContext m_Videos;
    ZMTestVideoEngine *m_Engine = nullptr;
    ZMVideo *m_Video = nullptr;
};
