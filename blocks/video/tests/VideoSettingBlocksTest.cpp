/*
 * Runs the video setting blocks through the fixture and compares three things: the error text a
 * block leaves, the outputs it activates and the state the video ends up in. Each test makes a
 * block from its GUID, fills its inputs and settings, runs it and then reads the block, the video,
 * the console or the engine's call list. The steps within a test build on each other, because the
 * video and the block keep what earlier runs set. Output 0 is expected after a success and output
 * 1 after a failure.
 */
#include "VideoBlocksFixture.h"

#include "engine/core/ZMErrors.h"

namespace {

// The tests count on a video that starts unloaded and shown on screen; several check the refusals
// of that first state before they change it.
class VideoSettingBlocksTest : public VideoBlocksFixture {
protected:
    // A loaded video that reports every capability.
    void LoadVideo() {
        // The state is given to the engine before Load, so that it is in place when the load
        // happens.
        m_Engine->loadedState = ZM_VIDEO_PAUSED;
        // A failing ASSERT leaves only this helper, not the test that called it, so the calling
        // test would go on with a video that did not load.
        ASSERT_EQ(m_Video->Load(), ZMERR_OK);
        m_Video->ModifyRuntimeFlags(0x3F, 0);
    }
    // Takes the description from the video itself, so the expected text follows the engine's
    // wording and only the "Pin 'name': " frame is fixed here.
    std::string PinText(const char *iPin, ZMERROR iCode) {
        return std::string("Pin '") + iPin + "': " + m_Video->GetErrorDescrition(iCode).CStr();
    }
    // Collects the enabled state of all inputs in order, so one comparison checks both the pattern
    // and the number of inputs.
    std::vector<bool> Enabled(ZMBehavior *iBlock) {
        std::vector<bool> enabled;
        for (int i = 0; i < iBlock->GetInputParameterCount(); ++i)
            enabled.push_back(iBlock->IsInputParameterEnabled(i));
        return enabled;
    }
};

TEST_F(VideoSettingBlocksTest, OutputProperties) {
    ZMBehavior *block = NewBlock(ZM_VIDEOOUTPUTPROPERTIES_GUID);
    ZMTestVideoTexture *texture = ZMTestVideoTexture::Create(&Context(), 4, 4);
    SetInput(block, 0, texture->GetID());
    // Input 2 is left alone on purpose: its default is what the last check on the texture options
    // looks at.
    SetInput(block, 1, BOOL(FALSE));
    EXPECT_EQ(Run(block), ZMBR_OK);
    EXPECT_EQ(ErrorText(block), PinText("Texture", ZMVIDEOERR_OUTPUTTYPE)) << "a screen video";
    EXPECT_EQ(TakeOutputs(block), std::vector<int>{1});

    m_Video->SetDisplayMode(ZM_VIDEO_TEXTURE);
    Run(block);
    EXPECT_EQ(ErrorText(block), "Success");
    EXPECT_EQ(TakeOutputs(block), std::vector<int>{0});
    EXPECT_EQ(m_Video->GetTexture(), texture);
    int bestFormat = -1, nonPow2 = -1;
    m_Video->GetTextureOptions(bestFormat, nonPow2);
    EXPECT_EQ(bestFormat, 0);
    EXPECT_NE(nonPow2, 0) << "the input's default";

    // The setting is a bit mask here: 2 is bit 1, which keeps only the second input, "Best Video
    // Format". The texture input is therefore not the one that fails below.
    SetSetting(block, 0, 2);
    EXPECT_EQ(Enabled(block), (std::vector<bool>{false, true, false}));
    LoadVideo();
    Run(block);
    EXPECT_EQ(ErrorText(block), PinText("Best Video Format", ZMVIDEOERR_LOADED));
}

TEST_F(VideoSettingBlocksTest, InputPropertiesFollowTheInputType) {
    ZMBehavior *block = NewBlock(ZM_VIDEOINPUTPROPERTIES_GUID);
    SetText(block, 0, "no/such/clip.avi");
    Run(block);
    EXPECT_EQ(ErrorText(block), PinText("File", ZMERR_INVALIDFILE));

    // This setting holds one input type, not a mask. Changing it renames input 0 from "File" to
    // "Url" and leaves only that input enabled.
    SetSetting(block, 0, ZM_VIDEO_STREAM);
    EXPECT_STREQ(block->GetInputParameter(0)->GetName(), "Url");
    EXPECT_EQ(Enabled(block), (std::vector<bool>{true, false, false}));
    // The video's own type has to agree with the block's setting; the live case further down shows
    // the refusal when they differ.
    m_Video->SetType(ZM_VIDEO_STREAM);
    SetText(block, 0, "http://host/clip");
    Run(block);
    EXPECT_EQ(ErrorText(block), "Success");
    EXPECT_STREQ(m_Video->GetUrl().CStr(), "http://host/clip");

    ZMDWORD live = ZM_VIDEO_LIVE, videoOnly = 1;
    // Local parameter 1 narrows the live case to the video id. It is written before the type is
    // changed, so both values are in place when the enabled inputs are checked.
    block->SetLocalParameterValue(1, &videoOnly, sizeof(videoOnly));
    SetSetting(block, 0, live);
    EXPECT_EQ(Enabled(block), (std::vector<bool>{false, true, false}));
    SetInput(block, 1, 3);
    // The audio id is filled in although its input is disabled. The 4 must not reach the video,
    // whose audio id is still 0 at the end.
    SetInput(block, 2, 4);
    Run(block);
    EXPECT_EQ(ErrorText(block), PinText("Video ID", ZMVIDEOERR_INPUTTYPE)) << "the video is a stream";
    m_Video->SetType(ZM_VIDEO_LIVE);
    // Drops what the failed run activated, so the next check sees the successful run alone.
    TakeOutputs(block);
    Run(block);
    EXPECT_EQ(ErrorText(block), "Success") << "the audio id is not selected";
    EXPECT_EQ(TakeOutputs(block), std::vector<int>{0});
    EXPECT_EQ(m_Video->GetVideoInputID(), 3);
    EXPECT_EQ(m_Video->GetAudioInputID(), 0);
}

TEST_F(VideoSettingBlocksTest, BasicPropertiesTellSecondaryFailuresOnTheConsole) {
    ZMBehavior *block = NewBlock(ZM_VIDEOBASICPROPERTIES_GUID);
    SetInput(block, 0, ZMDWORD(ZM_VIDEO_STREAM));
    SetInput(block, 1, ZMDWORD(ZM_VIDEO_TEXTURE));
    SetInput(block, 2, BOOL(FALSE));
    Run(block);
    EXPECT_EQ(ErrorText(block), "Success");
    EXPECT_EQ(m_Video->GetType(), ZM_VIDEO_STREAM);
    EXPECT_EQ(m_Video->GetDisplayMode(), ZM_VIDEO_TEXTURE);
    EXPECT_FALSE(m_Video->IsAudioEnabled());

    // Input 1 still asks for the texture mode, so going back to the screen makes the next run
    // attempt a real change. This comes before LoadVideo because a loaded video refuses it.
    m_Video->SetDisplayMode(ZM_VIDEO_SCREEN);
    LoadVideo();
    // 4 | 2 is 6, bits 1 and 2: output type and audio are selected and the input type is left out.
    SetSetting(block, 0, 4 | 2);
    EXPECT_EQ(Enabled(block), (std::vector<bool>{false, true, true}));
    Context().ClearConsole();
    TakeOutputs(block);
    Run(block);
    // Both selected changes are refused, yet the block succeeds; the refusals appear only as
    // console lines, in input order.
    EXPECT_EQ(ErrorText(block), "Success");
    EXPECT_EQ(TakeOutputs(block), std::vector<int>{0});
    const std::string loaded = m_Video->GetErrorDescrition(ZMVIDEOERR_LOADED).CStr();
    // An ASSERT rather than an EXPECT, since the lines below index the first two entries.
    ASSERT_EQ(Context().GetConsoleLines().size(), 2u);
    EXPECT_EQ(Context().GetConsoleLines()[0].text, "Pin 'Output Type' - " + loaded);
    EXPECT_TRUE(Context().GetConsoleLines()[0].beep);
    EXPECT_EQ(Context().GetConsoleLines()[1].text, "Pin 'Enable Audio' - " + loaded);

    SetSetting(block, 0, 1 | 4);
    Run(block);
    EXPECT_EQ(ErrorText(block), PinText("Input Type", ZMVIDEOERR_LOADED)) << "the input type stops the block";
    // The two lines are those of the previous run. Audio was selected as well, but the block
    // stopped before it could add a line.
    EXPECT_EQ(Context().GetConsoleLines().size(), 2u);
}

TEST_F(VideoSettingBlocksTest, OutputControlSetsTheDestination) {
    ZMBehavior *block = NewBlock(ZM_VIDEOOUTPUTCONTROL_GUID);
    SetInput(block, 0, YxRect(10, 20, 30, 40));
    Run(block);
    EXPECT_EQ(ErrorText(block), "Success");
    // The fourth value is the bottom edge itself: with a height of 40 the bottom would be 20 + 40
    // = 60.
    EXPECT_EQ(m_Video->GetDestination().bottom, 40.0f);
    SetInput(block, 0, YxRect(-1, 0, 0, 0));
    Run(block);
    EXPECT_EQ(ErrorText(block), PinText("Destination", ZMERR_INVALIDPARAMETER));
}

TEST_F(VideoSettingBlocksTest, BasicControlWithOnlyTheStartTime) {
    ZMBehavior *block = NewBlock(ZM_VIDEOBASICCONTROL_GUID);
    m_Video->SetLimitTimes(1, 9);
    // The bit number is not the input number in this block: 4 is bit 2, but it enables input 1,
    // the start time.
    SetSetting(block, 0, 4);
    EXPECT_EQ(Enabled(block), (std::vector<bool>{false, true, false, false, false, false}));
    SetInput(block, 1, 2.0f);
    // The stop input is disabled, so neither this 5 nor the earlier limit of 9 may remain as the
    // stop time.
    SetInput(block, 2, 5.0f);
    Run(block);
    EXPECT_EQ(ErrorText(block), "Success");
    float start = -1, stop = -1;
    m_Video->GetLimitTimes(&start, &stop);
    EXPECT_EQ(start, 2.0f);
    EXPECT_EQ(stop, 0.0f) << "the stop time not selected is passed as -1, to the end";
}

TEST_F(VideoSettingBlocksTest, BasicControlReportsTheFirstFailureInItsOrder) {
    ZMBehavior *block = NewBlock(ZM_VIDEOBASICCONTROL_GUID);
    SetInput(block, 1, 1.0f);
    SetInput(block, 2, 4.0f);
    SetInput(block, 3, 2.0f);
    SetInput(block, 4, 0.5f);
    SetInput(block, 5, -0.25f);
    Run(block);
    EXPECT_EQ(ErrorText(block), "Success");
    EXPECT_TRUE(m_Video->GetLoop()) << "the input's default";
    EXPECT_EQ(m_Video->GetSpeed(), 2.0f);
    EXPECT_EQ(m_Video->GetVolume(), 0.5f);
    EXPECT_EQ(m_Video->GetBalance(), -0.25f);

    LoadVideo();
    SetInput(block, 0, BOOL(FALSE));
    // Differs from the speed of 2 already set, so an unchanged 2 proves that the call was refused.
    SetInput(block, 3, 3.0f);
    m_Video->ModifyRuntimeFlags(0, ZM_VIDEO_CANSEEK | ZM_VIDEO_CANSPEED);
    Run(block);
    EXPECT_EQ(ErrorText(block), PinText("Loop", ZMVIDEOERR_VIDEOUNSUPPORTED));
    EXPECT_EQ(m_Video->GetSpeed(), 2.0f) << "the later calls were made and refused too";
    // With seeking back, the loop change is accepted and the speed becomes the first failure.
    m_Video->ModifyRuntimeFlags(ZM_VIDEO_CANSEEK, 0);
    Run(block);
    EXPECT_EQ(ErrorText(block), PinText("Speed", ZMVIDEOERR_VIDEOUNSUPPORTED));
    // A start of 5 after a stop of 2 is invalid. Speed is still unsupported, so this also shows
    // that the limit times are reported ahead of the speed.
    SetInput(block, 1, 5.0f);
    SetInput(block, 2, 2.0f);
    Run(block);
    EXPECT_EQ(ErrorText(block), PinText("Start Time", ZMERR_INVALIDPARAMETER));
}

TEST_F(VideoSettingBlocksTest, CaptureNeedsALoadedVideoAndATexture) {
    ZMBehavior *block = NewBlock(ZM_VIDEOCAPTURE_GUID);
    Run(block);
    EXPECT_EQ(ErrorText(block), PinText("Target", ZMVIDEOERR_NOTLOADED));
    // The states are set directly, without a load, to reach each refusal in turn.
    m_Video->SetState(ZM_VIDEO_LOADING);
    Run(block);
    EXPECT_EQ(ErrorText(block), PinText("Target", ZMVIDEOERR_LOADING));
    m_Video->SetState(ZM_VIDEO_UNLOADING);
    Run(block);
    EXPECT_EQ(ErrorText(block), PinText("Target", ZMVIDEOERR_UNLOADING));
    m_Video->SetState(ZM_VIDEO_PLAYING);
    Run(block);
    // A playing video passes the state checks, so the missing texture is what fails now. This
    // message carries no pin name.
    EXPECT_EQ(ErrorText(block), "Invalid Texture");
    // The outputs were not taken before this, so output 0 stayed inactive through all four failed
    // runs.
    EXPECT_EQ(TakeOutputs(block), std::vector<int>{1});
    ZMTestVideoTexture *target = ZMTestVideoTexture::Create(&Context(), 4, 4);
    SetInput(block, 0, target->GetID());
    Run(block);
    // The texture is valid, but the video still shows on the screen and has no texture output to
    // capture from.
    EXPECT_EQ(ErrorText(block), PinText("Target", ZMVIDEOERR_OUTPUTTYPE));
}

TEST_F(VideoSettingBlocksTest, SeekInTimeOrInPercentage) {
    ZMBehavior *block = NewBlock(ZM_VIDEOSEEK_GUID);
    Run(block);
    EXPECT_EQ(ErrorText(block), PinText("Position", ZMVIDEOERR_NOTLOADED));
    LoadVideo();
    SetInput(block, 0, 1.5f);
    // Empties the call list of what loading added, so that only the seek is left to compare.
    m_Engine->TakeCalls();
    Run(block);
    EXPECT_EQ(ErrorText(block), "Success");
    EXPECT_EQ(m_Engine->TakeCalls(), (std::vector<std::string>{"SeekVideo 1 1.5"}));

    // The setting changes the type of input 0 between time and percentage, and setting it back
    // restores the time type.
    SetSetting(block, 0, TRUE);
    EXPECT_EQ(block->GetInputParameter(0)->GetType(), Types()->GuidToType(GUID_PERCENTAGE));
    Run(block);
    EXPECT_EQ(ErrorText(block), PinText("Position", ZMVIDEOERR_INVALIDINFO))
        << "relative without information";
    SetSetting(block, 0, FALSE);
    EXPECT_EQ(block->GetInputParameter(0)->GetType(), Types()->GuidToType(GUID_TIME));
}

} // namespace
