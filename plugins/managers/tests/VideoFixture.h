#pragma once
// A context with the video manager and, as a test asks, fake engines, for
// the tests of the video manager and the videos.

#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/testing/plugins/ZMTestVideoContext.h"
#include "engine/testing/plugins/ZMTestVideoTexture.h"
#include "plugins/managers/ZMVideoManager.h"
#include "plugins/managers/ZMVideoManagerPlugin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class VideoFixture : public ::testing::Test {
protected:
    ZMTestContext &Context() { return m_Videos.Context(); }
    ZMVideoManager *Manager() { return m_Videos.Manager(); }
    ZMParameterManager *Types() { return Context().GetParameterManager(); }

    // An engine (id 1, "Fake") that loads videos paused at once, the context started.
    ZMTestVideoEngine *StartWithEngine() {
        ZMTestVideoEngine *engine = m_Videos.AddEngine(1, "Fake");
        engine->loadedState = ZM_VIDEO_PAUSED;
        m_Videos.Start();
        return engine;
    }
    ZMVideo *NewVideo(const char *iName = nullptr) { return m_Videos.NewVideo(iName); }
    // A screen video loaded into the state, its engine calls forgotten.
    ZMVideo *LoadedVideo(ZMTestVideoEngine *iEngine, ZM_VIDEO_STATE iState = ZM_VIDEO_PAUSED) {
        ZMVideo *video = NewVideo();
        EXPECT_EQ(video->Load(), ZMERR_OK);
        video->SetState(iState);
        iEngine->TakeCalls();
        return video;
    }
    ZMTestVideoTexture *NewTexture(int iWidth = 4, int iHeight = 2) {
        return ZMTestVideoTexture::Create(&Context(), iWidth, iHeight);
    }
    // The value texts of an enum type, as its declaration ("A=0,B=5").
    std::string EnumText(ZMGUID iType) {
        ZMEnumDesc *desc = Types()->GetEnumDescByType(Types()->GuidToType(iType));
        return desc ? desc->GetDeclaration().CStr() : "(none)";
    }

    ZMTestVideoContext m_Videos;
};
