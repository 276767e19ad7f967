/*
 * Runs the loader and player blocks from scripts of frames and checks what a frame gives: the
 * result, the outputs, the state shown and the error text. Play carries out the rows in order; a
 * row can activate an input and move the video to a state, in place of the engine. Where a test
 * reads the engine's calls, it also checks which requests the block made and in what order. State
 * carries over from row to row and between calls of Play on the same block.
 */
#include "VideoBlocksFixture.h"

namespace {

// One frame of a loader or player: the input activated before it (-1 for
// none), the state the engine gives the video before it (0 to leave it),
// then what the frame gives.
struct Frame {
    // For the loader, 0 loads and 1 unloads; for the player, 0 plays, 1 stops and 2 switches
    // between pause and play.
    int input;
    ZM_VIDEO_STATE engineState;
    int result;
    std::vector<int> outputs;
    ZM_VIDEO_STATE shown;
    // Null leaves the text unchecked. The pointer is not owned, so the strings the tests pass
    // through c_str() must live until Play returns.
    const char *error;
};

class VideoPlaybackBlocksTest : public VideoBlocksFixture {
protected:
    // With no state given after a load, the video stays in loading until a row moves it on.
    VideoPlaybackBlocksTest() { m_Engine->loadedState = ZM_VIDEO_STATE(0); }

    void Play(ZMBehavior *iBlock, const std::vector<Frame> &iFrames) {
        int number = 0;
        for (const Frame &frame : iFrames) {
            ++number;
            if (frame.engineState)
                m_Video->SetState(frame.engineState);
            EXPECT_EQ(Run(iBlock, frame.input), frame.result) << "frame " << number;
            EXPECT_EQ(TakeOutputs(iBlock), frame.outputs) << "frame " << number;
            ZMDWORD shown = 0;
            iBlock->GetOutputParameterValue(0, &shown);
            EXPECT_EQ(shown, ZMDWORD(frame.shown)) << "frame " << number;
            if (frame.error) {
                EXPECT_EQ(ErrorText(iBlock, 1), frame.error) << "frame " << number;
            }
        }
    }
};

constexpr ZM_VIDEO_STATE kNone = ZM_VIDEO_STATE(0);

TEST_F(VideoPlaybackBlocksTest, TheStateShowsUnloadedOnceAttached) {
    for (ZMGUID guid : {ZM_VIDEOLOADER_GUID, ZM_VIDEOPLAYER_GUID}) {
        ZMBehavior *block = NewBlock(guid);
        ZMDWORD shown = 0;
        // Zero is written first, so the unloaded state read below must come from the callback.
        block->SetOutputParameterValue(0, &shown, sizeof(shown));
        block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_LOAD);
        block->GetOutputParameterValue(0, &shown);
        EXPECT_EQ(shown, ZMDWORD(ZM_VIDEO_INVALID));
    }
}

TEST_F(VideoPlaybackBlocksTest, TheLoaderFollowsTheEngineFrameByFrame) {
    ZMBehavior *block = NewBlock(ZM_VIDEOLOADER_GUID);
    // The state shown is a frame behind a request: loading appears in the second frame, unloading
    // in the fifth. The invalid state activates nothing in the first frame but ends the unload in
    // the sixth, where output 1 is activated.
    Play(block, {
                    {0, kNone, 1, {}, ZM_VIDEO_INVALID, nullptr},
                    {-1, kNone, 1, {}, ZM_VIDEO_LOADING, nullptr},
                    {-1, ZM_VIDEO_PAUSED, 0, {0}, ZM_VIDEO_PAUSED, "Success"},
                    {1, kNone, 1, {}, ZM_VIDEO_PAUSED, nullptr},
                    {-1, kNone, 1, {}, ZM_VIDEO_UNLOADING, nullptr},
                    {-1, ZM_VIDEO_INVALID, 0, {1}, ZM_VIDEO_INVALID, "Success"},
                    {-1, kNone, 1, {}, ZM_VIDEO_INVALID, nullptr},
                });
    EXPECT_EQ(m_Engine->TakeCalls(), (std::vector<std::string>{"GetCapabilities", "LoadVideo", "StopVideo 1",
                                                               "UnloadVideo 1 FALSE"}));
}

TEST_F(VideoPlaybackBlocksTest, TheLoaderReportsTheDescriptionAlone) {
    ZMBehavior *block = NewBlock(ZM_VIDEOLOADER_GUID);
    m_Videos.Manager()->UnregisterEngine(m_Engine);
    Play(block, {{0, kNone, 0, {2}, ZM_VIDEO_INVALID, "No video engine is available"}});
    // With nothing loaded, an unload succeeds within its first frame.
    Play(block, {{1, kNone, 0, {1}, ZM_VIDEO_INVALID, "Success"}});
}

TEST_F(VideoPlaybackBlocksTest, TheLoaderReportsALoadTheEngineGaveUp) {
    ZMBehavior *block = NewBlock(ZM_VIDEOLOADER_GUID);
    m_Engine->errorTexts[600] = "Decoder failed";
    Play(block,
         {{0, kNone, 1, {}, ZM_VIDEO_INVALID, nullptr}, {-1, kNone, 1, {}, ZM_VIDEO_LOADING, nullptr}});
    // The error is stored before the state falls back to invalid; the waiting loader then takes
    // the failure output 2 with this text, not the unloaded output 1.
    m_Video->SetLastError(600);
    Play(block, {{-1, ZM_VIDEO_INVALID, 0, {2}, ZM_VIDEO_INVALID, "Decoder failed"}});
}

TEST_F(VideoPlaybackBlocksTest, TheLoaderRefusesWhatTheStateForbids) {
    ZMBehavior *block = NewBlock(ZM_VIDEOLOADER_GUID);
    const std::string unloading = m_Video->GetErrorDescrition(ZMVIDEOERR_UNLOADING).CStr();
    const std::string loading = m_Video->GetErrorDescrition(ZMVIDEOERR_LOADING).CStr();
    m_Video->SetState(ZM_VIDEO_UNLOADING);
    // The state shown before comes back.
    Play(block, {{0, kNone, 0, {2}, ZM_VIDEO_INVALID, unloading.c_str()}});
    m_Video->SetState(ZM_VIDEO_LOADING);
    // The video is loading, yet the state shown stays invalid, as a refused request does not
    // change it.
    Play(block, {{1, kNone, 0, {2}, ZM_VIDEO_INVALID, loading.c_str()}});
}

TEST_F(VideoPlaybackBlocksTest, ThePlayerLoadsPlaysPausesAndUnloads) {
    ZMBehavior *block = NewBlock(ZM_VIDEOPLAYER_GUID);
    Play(block, {
                    {0, kNone, 1, {}, ZM_VIDEO_INVALID, nullptr},
                    {-1, kNone, 1, {}, ZM_VIDEO_LOADING, nullptr},
                    {-1, ZM_VIDEO_STOPPED, 1, {0}, ZM_VIDEO_STOPPED, "Success"},
                    {-1, kNone, 1, {}, ZM_VIDEO_PLAYING, nullptr},
                    {2, kNone, 1, {2}, ZM_VIDEO_PLAYING, "Success"},
                    {2, kNone, 1, {3}, ZM_VIDEO_PAUSED, "Success"},
                    {1, kNone, 1, {}, ZM_VIDEO_PLAYING, nullptr},
                    {-1, kNone, 1, {}, ZM_VIDEO_STOPPED, nullptr},
                    {-1, kNone, 1, {}, ZM_VIDEO_UNLOADING, nullptr},
                    {-1, ZM_VIDEO_INVALID, 0, {1}, ZM_VIDEO_INVALID, "Success"},
                });
    // The first StopVideo and the seek to 0 come from stopping; the second StopVideo comes with
    // the unload, a pair that the loader's unload shows too.
    EXPECT_EQ(m_Engine->TakeCalls(),
              (std::vector<std::string>{"GetCapabilities", "LoadVideo", "PlayVideo 1", "PauseVideo 1",
                                        "PlayVideo 1", "StopVideo 1", "SeekVideo 1 0", "StopVideo 1",
                                        "UnloadVideo 1 FALSE"}));
}

TEST_F(VideoPlaybackBlocksTest, AVideoThatEndsByItselfGoesThroughStop) {
    ZMBehavior *block = NewBlock(ZM_VIDEOPLAYER_GUID);
    // Local parameter 0 is the player's switch for managing the video: when it is FALSE, the
    // player neither loads nor unloads it.
    ZMDWORD manage = FALSE;
    block->SetLocalParameterValue(0, &manage, sizeof(manage));
    m_Video->SetState(ZM_VIDEO_PLAYING);
    // No input is activated here: the block picks up the playing video by itself. The end of the
    // video shows first as a stopped frame without an output, then output 1 follows in the next
    // frame.
    Play(block, {
                    {-1, kNone, 1, {}, ZM_VIDEO_PLAYING, nullptr},
                    {-1, ZM_VIDEO_STOPPED, 1, {}, ZM_VIDEO_STOPPED, nullptr},
                    {-1, kNone, 0, {1}, ZM_VIDEO_STOPPED, "Success"},
                });
    EXPECT_TRUE(m_Engine->TakeCalls().empty()) << "not managed: the video stays loaded";
}

TEST_F(VideoPlaybackBlocksTest, AnUnmanagedPlayerDoesNotLoad) {
    ZMBehavior *block = NewBlock(ZM_VIDEOPLAYER_GUID);
    ZMDWORD manage = FALSE;
    block->SetLocalParameterValue(0, &manage, sizeof(manage));
    const std::string notLoaded = m_Video->GetErrorDescrition(ZMVIDEOERR_NOTLOADED).CStr();
    Play(block, {{0, kNone, 0, {4}, ZM_VIDEO_INVALID, notLoaded.c_str()}});
    Play(block, {{2, kNone, 0, {4}, ZM_VIDEO_INVALID, notLoaded.c_str()}});
    m_Video->SetState(ZM_VIDEO_UNLOADING);
    const std::string unloading = m_Video->GetErrorDescrition(ZMVIDEOERR_UNLOADING).CStr();
    // Unlike the refusals above, this one gives 1 and shows the unloading state the video is in.
    Play(block, {{0, kNone, 1, {4}, ZM_VIDEO_UNLOADING, unloading.c_str()}});
    EXPECT_TRUE(m_Engine->TakeCalls().empty());
}

} // namespace
