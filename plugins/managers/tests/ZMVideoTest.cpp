/*
 * These tests drive a ZMVideo against a test engine that records each request as text, such as
 * "PlayVideo 1", and answers with whatever a test put in its results map. Each test first calls
 * m_Videos.Start() or StartWithEngine() and then makes its videos. The usual path is to load a
 * video, empty the record with TakeCalls(), act, and then compare the return code, the state, the
 * last error and the recorded requests. Engine fields such as info, times, capabilities and
 * results keep their values between the steps of a test, so the order of the lines matters.
 */
#include "VideoFixture.h"

#include "engine/core/ZMErrors.h"
#include "engine/core/ZMMessageManager.h"
#include "render/engine/ZMTexture.h"

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

using VideoTest = VideoFixture;

// Pins the values a video has before anything is set. Other tests lean on them: a new video is a
// file video with screen output, so they change the type or display mode before using stream, live
// or texture setters.
TEST_F(VideoTest, ANewVideo) {
    m_Videos.Start();
    ZMVideo *video = NewVideo();
    EXPECT_EQ(video->GetState(), ZM_VIDEO_INVALID);
    EXPECT_EQ(video->GetPreviewState(), ZM_VIDEO_INVALID);
    // Both flag words are compared whole, so a change to any default bit fails here, even a bit
    // that no getter in this test reads.
    EXPECT_EQ(video->GetRuntimeFlags(), 0x1010000u);
    EXPECT_EQ(video->GetAuthorFlags(), 0x1210007Eu);
    EXPECT_EQ(video->GetType(), ZM_VIDEO_FILE);
    EXPECT_EQ(video->GetDisplayMode(), ZM_VIDEO_SCREEN);
    EXPECT_EQ(video->GetSaveOptions(), ZM_VIDEOSAVE_GLOBAL);
    EXPECT_EQ(video->GetVolume(), 1.0f);
    EXPECT_EQ(video->GetSpeed(), 1.0f);
    EXPECT_EQ(video->GetBalance(), 0.0f);
    EXPECT_FALSE(video->GetLoop());
    EXPECT_TRUE(video->IsAudioEnabled());
    const float alpha = video->GetColor().a;
    ZMDWORD bits;
    // The alpha is compared by its bits, so a neighbouring float would fail. memcpy reads them
    // without breaking the aliasing rules. As a 32-bit float the expected pattern is about
    // 0.0039216, the float nearest to 1/255.
    std::memcpy(&bits, &alpha, sizeof(bits));
    EXPECT_EQ(bits, 0x3B808081u);
    EXPECT_EQ(video->GetLastError(), 0);
}

// Descriptions come from three places: 499 and ZMERR_INVALIDFILE give the same text as
// ZMGetErrorText, codes from 500 have the video texts, and 530 is left to the engine. The codes
// 519, 520, 529 and 530 sit on both sides of the borders.
TEST_F(VideoTest, ErrorDescriptionsAtTheEdgesOfTheRanges) {
    m_Videos.Start();
    ZMVideo *video = NewVideo();
    const struct {
        int code;
        const char *text;
    } cases[] = {
        {0, "Operation successful"},
        {499, ZMGetErrorText(499)},
        {ZMERR_INVALIDFILE, ZMGetErrorText(ZMERR_INVALIDFILE)},
        {500, "Video Generic Error"},
        {501, "No video engine is available"},
        {517, "This action or option change is when the video is unloading"},
        {519, "The stream protocol is unknown"},
        {520, "Unknown Error"},
        {529, "Unknown Error"},
        {530, "No video engine is available to describe the error"},
    };
    // Streaming the code into the assertion names the failing row, which the loop would otherwise
    // hide.
    for (const auto &c : cases)
        EXPECT_STREQ(video->GetErrorDescrition(c.code).CStr(), c.text) << c.code;
    // The engine must come after the loop, because the last row expects the text given when there
    // is no engine to ask. From here the same code 530 is answered from the engine's errorTexts.
    ZMTestVideoEngine *engine = m_Videos.AddEngine(1, "Fake");
    engine->errorTexts[530] = "Decoder lost";
    EXPECT_STREQ(video->GetErrorDescrition(530).CStr(), "Decoder lost");
}

// Load and LoadPreview report the lack of an engine and leave the states at INVALID. Later calls
// then fail because nothing is loaded, with a different code from the load itself.
TEST_F(VideoTest, WithoutAnEngineNothingLoads) {
    m_Videos.Start();
    ZMVideo *video = NewVideo();
    EXPECT_EQ(video->Load(), ZMVIDEOERR_NOENGINE);
    EXPECT_EQ(video->GetState(), ZM_VIDEO_INVALID);
    EXPECT_EQ(video->GetLastError(), ZMVIDEOERR_NOENGINE);
    // LoadPreview refuses a null target, so the address of a local int is passed to get past that
    // check.
    int target = 0;
    EXPECT_EQ(video->LoadPreview(&target), ZMVIDEOERR_NOENGINE);
    EXPECT_EQ(video->GetPreviewState(), ZM_VIDEO_INVALID);
    EXPECT_EQ(video->Play(), ZMVIDEOERR_NOTLOADED);
    EXPECT_EQ(video->Seek(1, FALSE), ZMVIDEOERR_NOTLOADED);
    EXPECT_EQ(video->PlayPreview(), ZMVIDEOERR_PREVIEWSTATE);
    EXPECT_EQ(video->SetLoop(TRUE), ZMERR_OK) << "setters work on the stored values";
    EXPECT_TRUE(video->GetLoop());
    // Unloading a video that was never loaded counts as success, so callers need not test the
    // state first.
    EXPECT_EQ(video->Unload(), ZMERR_OK);
}

// A source setter works only for its own input type: the file name for files, the URL for streams,
// the device ids for live input. With another type it returns ZMVIDEOERR_INPUTTYPE.
TEST_F(VideoTest, SourceSettersFollowTheInputType) {
    ZMTestVideoEngine *engine = StartWithEngine();
    ZMVideo *video = NewVideo();
    // mkstemp replaces the X characters in place, so this must be a writable array. After the call
    // it holds the name of a file that exists, which SetFileName needs: a missing file gives
    // ZMERR_INVALIDFILE.
    char path[] = "/tmp/tundrel-videoXXXXXX";
    const int file = mkstemp(path);
    ASSERT_GE(file, 0);
    close(file);
    EXPECT_EQ(video->SetFileName(XString("missing-video.avi")), ZMERR_INVALIDFILE);
    EXPECT_EQ(video->SetFileName(XString(path)), ZMERR_OK);
    // path + 5 skips the five characters of "/tmp/", leaving the name without its directory.
    EXPECT_STREQ(video->GetFileName().CStr(), path + 5) << "name and extension only";
    EXPECT_EQ(video->SetUrl(XString("http://host/v")), ZMVIDEOERR_INPUTTYPE);
    EXPECT_EQ(video->SetVideoInputID(1), ZMVIDEOERR_INPUTTYPE);

    EXPECT_EQ(video->SetType(ZM_VIDEO_STREAM), ZMERR_OK);
    EXPECT_EQ(video->SetFileName(XString(path)), ZMVIDEOERR_INPUTTYPE);
    EXPECT_EQ(video->SetUrl(XString("no protocol")), ZMVIDEOERR_UNKNOWNPROTOCOL);
    EXPECT_EQ(video->SetUrl(XString("mms://host/v")), ZMERR_OK);
    EXPECT_STREQ(video->GetUrl().CStr(), "mms://host/v");
    EXPECT_EQ(video->SetType(ZM_VIDEO_LIVE), ZMERR_OK);
    EXPECT_EQ(video->SetAudioInputID(2), ZMERR_OK);
    EXPECT_EQ(video->GetAudioInputID(), 2);

    // The engine's information is made valid and read once, then the source changes, and only then
    // is it made invalid. A copy kept from the first read would still show as valid in the last
    // check.
    engine->info.m_IsValid = TRUE;
    EXPECT_TRUE(video->GetVideoInfo()->m_IsValid);
    EXPECT_EQ(video->SetVideoInputID(3), ZMERR_OK);
    engine->info.m_IsValid = FALSE;
    EXPECT_FALSE(video->GetVideoInfo()->m_IsValid) << "a new source forgets the information";

    engine->videoDevices = {"Cam"};
    // The device list has one entry, so 0 is its only valid index. The 3 set above would make the
    // load fail.
    video->SetVideoInputID(0);
    ASSERT_EQ(video->Load(), ZMERR_OK);
    // While a video is loaded its type, display mode and audio choice are locked, since all three
    // answer ZMVIDEOERR_LOADED. The save options are not tied to the load.
    EXPECT_EQ(video->SetType(ZM_VIDEO_FILE), ZMVIDEOERR_LOADED);
    EXPECT_EQ(video->SetDisplayMode(ZM_VIDEO_TEXTURE), ZMVIDEOERR_LOADED);
    EXPECT_EQ(video->EnableAudio(FALSE), ZMVIDEOERR_LOADED);
    EXPECT_EQ(video->SetSaveOptions(ZM_VIDEOSAVE_INTERNAL), ZMERR_OK) << "in any state";
    std::remove(path);
}

// Each row pairs an engine's capabilities with a video's settings and gives the code the check
// must return. The same code must also be stored as the last error, even when it is success.
TEST_F(VideoTest, CheckLoadSupport) {
    ZMTestVideoEngine *engine = StartWithEngine();
    ZMTestVideoTexture *texture = NewTexture();
    engine->videoDevices = {"Cam"};
    const struct {
        const char *what;
        // The rows show one bit per ability: 0x01 file input, 0x02 live input, 0x04 stream input,
        // 0x08 texture output, 0x10 screen output. For example 0x1B is 0x1F without 0x04, so a
        // stream is refused, while 0x09 is just enough for a file shown on a texture.
        ZMDWORD capabilities;
        ZM_VIDEO_TYPE type;
        ZM_VIDEO_DISPLAY display;
        // Used by the live rows only, as an index into the one-entry device list: 0 exists and 1
        // does not.
        int videoID;
        BOOL withTexture;
        ZMERROR result;
    } cases[] = {
        {"file to screen", 0x11, ZM_VIDEO_FILE, ZM_VIDEO_SCREEN, 0, FALSE, ZMERR_OK},
        {"no file input", 0x1E, ZM_VIDEO_FILE, ZM_VIDEO_SCREEN, 0, FALSE, ZMVIDEOERR_ENGINEUNSUPPORTED},
        {"no stream input", 0x1B, ZM_VIDEO_STREAM, ZM_VIDEO_SCREEN, 0, FALSE, ZMVIDEOERR_ENGINEUNSUPPORTED},
        {"no live input", 0x1D, ZM_VIDEO_LIVE, ZM_VIDEO_SCREEN, 0, FALSE, ZMVIDEOERR_ENGINEUNSUPPORTED},
        {"no such device", 0x1F, ZM_VIDEO_LIVE, ZM_VIDEO_SCREEN, 1, FALSE, ZMERR_INVALIDPARAMETER},
        {"live to screen", 0x12, ZM_VIDEO_LIVE, ZM_VIDEO_SCREEN, 0, FALSE, ZMERR_OK},
        {"no screen output", 0x0F, ZM_VIDEO_FILE, ZM_VIDEO_SCREEN, 0, FALSE, ZMVIDEOERR_ENGINEUNSUPPORTED},
        {"no texture output", 0x17, ZM_VIDEO_FILE, ZM_VIDEO_TEXTURE, 0, TRUE, ZMVIDEOERR_ENGINEUNSUPPORTED},
        {"no texture", 0x1F, ZM_VIDEO_FILE, ZM_VIDEO_TEXTURE, 0, FALSE, ZMVIDEOERR_INVALIDTEXTURE},
        {"file to texture", 0x09, ZM_VIDEO_FILE, ZM_VIDEO_TEXTURE, 0, TRUE, ZMERR_OK},
    };
    // A new video for each row keeps the settings and last error of one row out of the next. The
    // engine is shared, so its capabilities are replaced each time.
    for (const auto &c : cases) {
        ZMVideo *video = NewVideo();
        engine->capabilities = c.capabilities;
        // Type and display mode come before the texture and the device id, because those setters
        // refuse a video with the wrong output or input type.
        video->SetType(c.type);
        video->SetDisplayMode(c.display);
        if (c.withTexture)
            video->SetTexture(texture);
        if (c.type == ZM_VIDEO_LIVE)
            video->SetVideoInputID(c.videoID);
        EXPECT_EQ(video->CheckLoadSupport(), c.result) << c.what;
        EXPECT_EQ(video->GetLastError(), c.result) << c.what;
    }
    ZMVideo *video = NewVideo();
    video->SetType(ZM_VIDEO_TYPE(0));
    EXPECT_EQ(video->CheckLoadSupport(), ZMERR_INVALIDPARAMETER) << "no input type";
    // 0x0F lacks only the screen bit. File input is still supported, so the refusal of the preview
    // comes from its output.
    engine->capabilities = 0x0F;
    video->SetType(ZM_VIDEO_FILE);
    int target = 0;
    EXPECT_EQ(video->LoadPreview(&target), ZMVIDEOERR_ENGINEUNSUPPORTED) << "previews need screen output";
    EXPECT_EQ(video->LoadPreview(nullptr), ZMERR_INVALIDPARAMETER);
}

// Walks one video through a whole life. The steps depend on each other: each starts in the state
// the one before it left, so a row cannot be moved or removed alone.
TEST_F(VideoTest, LoadPlayPauseStopAndUnloadThroughTheStates) {
    ZMTestVideoEngine *engine = StartWithEngine();
    // With 0 here Load ends in the LOADING state. The test then plays the engine's part itself,
    // with the SetState steps "loaded" and "unloaded".
    engine->loadedState = ZM_VIDEO_STATE(0);
    ZMVideo *video = NewVideo();
    const struct {
        const char *what;
        // SetState steps use the comma operator to call it and then yield ZMERR_OK, so they fit
        // the same signature as the real calls.
        std::function<ZMERROR()> call;
        ZMERROR result;
        ZM_VIDEO_STATE state;
        // The exact engine requests of this step; an empty list means the engine must not be
        // asked. Stop shows up as two requests, StopVideo and a seek to 0, so a stopped video is
        // also rewound. Unload sends StopVideo even when the video is already stopped.
        std::vector<std::string> calls;
    } steps[] = {
        {"load", [&] { return video->Load(); }, ZMERR_OK, ZM_VIDEO_LOADING, {"GetCapabilities", "LoadVideo"}},
        {"load while loading", [&] { return video->Load(); }, ZMVIDEOERR_LOADED, ZM_VIDEO_LOADING, {}},
        {"play while loading", [&] { return video->Play(); }, ZMVIDEOERR_NOTLOADED, ZM_VIDEO_LOADING, {}},
        {"loaded",
         [&] { return video->SetState(ZM_VIDEO_STOPPED), ZMERR_OK; },
         ZMERR_OK,
         ZM_VIDEO_STOPPED,
         {}},
        {"play", [&] { return video->Play(); }, ZMERR_OK, ZM_VIDEO_PLAYING, {"PlayVideo 1"}},
        {"play again", [&] { return video->Play(); }, ZMERR_OK, ZM_VIDEO_PLAYING, {}},
        {"pause", [&] { return video->Pause(); }, ZMERR_OK, ZM_VIDEO_PAUSED, {"PauseVideo 1"}},
        {"stop", [&] { return video->Stop(); }, ZMERR_OK, ZM_VIDEO_STOPPED, {"StopVideo 1", "SeekVideo 1 0"}},
        {"stop again", [&] { return video->Stop(); }, ZMERR_OK, ZM_VIDEO_STOPPED, {}},
        {"unload",
         [&] { return video->Unload(); },
         ZMERR_OK,
         ZM_VIDEO_UNLOADING,
         {"StopVideo 1", "UnloadVideo 1 FALSE"}},
        {"unload while unloading", [&] { return video->Unload(); }, ZMERR_OK, ZM_VIDEO_UNLOADING, {}},
        {"unloaded",
         [&] { return video->SetState(ZM_VIDEO_INVALID), ZMERR_OK; },
         ZMERR_OK,
         ZM_VIDEO_INVALID,
         {}},
    };
    for (const auto &s : steps) {
        EXPECT_EQ(s.call(), s.result) << s.what;
        EXPECT_EQ(video->GetState(), s.state) << s.what;
        // TakeCalls also empties the record, so it must run in every step or requests would spill
        // into the next comparison.
        EXPECT_EQ(engine->TakeCalls(), s.calls) << s.what;
    }

    // Results are looked up by request name. The last step left the video INVALID, which is needed
    // here, since Load on a loading video returns ZMVIDEOERR_LOADED without reaching the engine.
    engine->results["LoadVideo"] = 600;
    EXPECT_EQ(video->Load(), 600);
    EXPECT_EQ(video->GetState(), ZM_VIDEO_INVALID) << "a refused load goes back to unloaded";
    EXPECT_EQ(video->GetLastError(), 600);
}

// Play and Stop return ZMERR_OK even when the engine refuses, and the state stays as it was. A
// caller who needs to know whether playing began must look at the state, not the return code.
TEST_F(VideoTest, EngineFailuresOfPlayingAreNotReported) {
    ZMTestVideoEngine *engine = StartWithEngine();
    ZMVideo *video = LoadedVideo(engine, ZM_VIDEO_PAUSED);
    engine->results["PlayVideo"] = 600;
    engine->results["StopVideo"] = 600;
    EXPECT_EQ(video->Play(), ZMERR_OK);
    EXPECT_EQ(video->GetState(), ZM_VIDEO_PAUSED);
    EXPECT_EQ(video->Stop(), ZMERR_OK);
    EXPECT_EQ(video->GetState(), ZM_VIDEO_PAUSED);
    // StopVideo still answers 600, so the different number 601 proves that the reported code comes
    // from UnloadVideo.
    engine->results["UnloadVideo"] = 601;
    EXPECT_EQ(video->Unload(TRUE), 601) << "an unload failure is";
    EXPECT_EQ(video->GetLastError(), 601);
}

// Follows the texture's own counters through one loaded life. Texture settings are accepted only
// in texture display mode, so the first two calls fail until the mode is changed.
TEST_F(VideoTest, TexturesLeaveVideoMemoryWhenTheVideoPausesStopsOrUnloads) {
    StartWithEngine();
    ZMTestVideoTexture *texture = NewTexture();
    ZMVideo *video = NewVideo();
    EXPECT_EQ(video->SetTexture(texture), ZMVIDEOERR_OUTPUTTYPE);
    EXPECT_EQ(video->SetTextureOptions(TRUE, TRUE), ZMVIDEOERR_OUTPUTTYPE);
    video->SetDisplayMode(ZM_VIDEO_TEXTURE);
    EXPECT_EQ(video->SetTexture(texture), ZMERR_OK);
    EXPECT_EQ(video->GetTexture(), texture);
    EXPECT_EQ(video->SetTextureOptions(FALSE, TRUE), ZMERR_OK);
    // Starting at -1 shows that both values were really written. The second comes back as
    // ZM_VIDEO_TEXNONPOW2, not as the TRUE that was passed in.
    int autoFormat = -1, nonPow2 = -1;
    video->GetTextureOptions(autoFormat, nonPow2);
    EXPECT_EQ(autoFormat, 0);
    EXPECT_EQ(nonPow2, int(ZM_VIDEO_TEXNONPOW2));
    EXPECT_TRUE(video->GetAuthorFlags() & 0x20);
    ASSERT_EQ(video->Load(), ZMERR_OK);
    video->SetState(ZM_VIDEO_PLAYING);
    video->Pause();
    video->Stop();
    video->Unload();
    // One read back for each of Pause, Stop and Unload makes 3.
    EXPECT_EQ(texture->readBackCalls, 3);
    video->FreeTextureVideoMemory();
    // The count of 1 belongs to the explicit call just above, so the three read backs did not go
    // through the texture's free call as well.
    EXPECT_EQ(texture->freeCalls, 1);
    video->SetDisplayMode(ZM_VIDEO_SCREEN);
    EXPECT_EQ(video->GetTexture(), nullptr);
}

TEST_F(VideoTest, ClearingTheContextWithATextureVideoLoaded) {
    ZMTestVideoEngine *engine = StartWithEngine();
    ZMTestVideoTexture *texture = NewTexture();
    ZMVideo *video = NewVideo();
    video->SetDisplayMode(ZM_VIDEO_TEXTURE);
    video->SetTexture(texture);
    ASSERT_EQ(video->Load(), ZMERR_OK);
    // Drops the requests made by Load, so the comparison below sees only what clearing the context
    // causes.
    engine->TakeCalls();
    // The texture goes first (ids are released from the top), the video
    // unloads afterwards without reaching it.
    Context().ClearAll();
    // The TRUE marks a different kind of unload from a plain Unload(), which reaches the engine
    // with FALSE.
    EXPECT_EQ(engine->TakeCalls(), (std::vector<std::string>{"StopVideo 1", "UnloadVideo 1 TRUE"}));
}

// First checks which rectangles are accepted without a load, then how a loaded video rolls back a
// change the engine refuses, and last that texture output takes no destination.
TEST_F(VideoTest, DestinationRules) {
    ZMTestVideoEngine *engine = StartWithEngine();
    ZMVideo *video = NewVideo();
    const struct {
        // The order is left, top, right, bottom. A right of 5 with left 10 is refused, but the row
        // {10, 0, 0, 0} passes although its right and bottom are not beyond left and top: zeros
        // there are exempt from the order test.
        YxRect rect;
        ZMERROR result;
    } cases[] = {
        {{-1, 0, 10, 10}, ZMERR_INVALIDPARAMETER},
        {{0, -1, 10, 10}, ZMERR_INVALIDPARAMETER},
        {{10, 0, 5, 10}, ZMERR_INVALIDPARAMETER},
        {{0, 10, 10, 5}, ZMERR_INVALIDPARAMETER},
        {{10, 0, 0, 0}, ZMERR_OK},
        {{1, 2, 30, 40}, ZMERR_OK},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(video->SetDestination(c.rect), c.result) << c.rect.left << "," << c.rect.top;
        if (c.result == ZMERR_OK) {
            EXPECT_EQ(video->GetDestination().right, c.rect.right);
        }
    }
    EXPECT_EQ(video->GetDestination().bottom, 40.0f) << "a refused rectangle leaves the last one";

    ASSERT_EQ(video->Load(), ZMERR_OK);
    engine->TakeCalls();
    // The refusal stays programmed for the next two calls. The second still succeeds because it
    // repeats the current rectangle and never reaches the engine, hence a single ApplyChange in
    // the record.
    engine->results["ApplyChange"] = 600;
    EXPECT_EQ(video->SetDestination(YxRect(5, 5, 6, 6)), 600);
    EXPECT_EQ(video->GetDestination().left, 1.0f) << "the old rectangle comes back";
    EXPECT_EQ(video->SetDestination(YxRect(1, 2, 30, 40)), ZMERR_OK) << "the same rectangle asks nothing";
    EXPECT_EQ(engine->TakeCalls(), (std::vector<std::string>{"ApplyChange 1 1"}));

    // The display mode is locked while a video is loaded, so the video is first brought back to
    // INVALID.
    video->Unload();
    video->SetState(ZM_VIDEO_INVALID);
    video->SetDisplayMode(ZM_VIDEO_TEXTURE);
    EXPECT_EQ(video->SetDestination(YxRect(1, 1, 2, 2)), ZMVIDEOERR_OUTPUTTYPE);
}

// One control of a loaded video: how to set it to a new value, whether it
// holds that value, the change code and the runtime bit it needs.
struct Control {
    const char *name;
    std::function<ZMERROR(ZMVideo *)> set;
    // Must be false for a freshly loaded video and true after a successful set, or the rollback
    // checks prove nothing.
    std::function<bool(ZMVideo *)> changed;
    // Appears as the second number of the recorded "ApplyChange handle change" request.
    int change;
    // 0 means the control needs no runtime bit, and the test then skips the refusal check.
    ZMDWORD needed;
};

// Each new value differs from the default, such as speed 2 against 1, because setting an equal
// value asks the engine nothing. Values like 0.5 are exact in binary, so comparing with == is
// sound. A new control needs only a row here.
std::vector<Control> Controls() {
    return {
        {"colour", [](ZMVideo *v) { return v->SetColor(YxColor(1, 0, 0, 1)); },
         [](ZMVideo *v) { return v->GetColor().r == 1; }, 2, 0},
        {"author bit 8", [](ZMVideo *v) { return v->SetAuthorBit8(FALSE); },
         [](ZMVideo *v) { return !v->GetAuthorBit8(); }, 3, 0},
        {"balance", [](ZMVideo *v) { return v->SetBalance(-0.5f); },
         [](ZMVideo *v) { return v->GetBalance() == -0.5f; }, 5, ZM_VIDEO_HASSOUND},
        {"volume", [](ZMVideo *v) { return v->SetVolume(0.5f); },
         [](ZMVideo *v) { return v->GetVolume() == 0.5f; }, 6, ZM_VIDEO_HASSOUND},
        {"speed", [](ZMVideo *v) { return v->SetSpeed(2); }, [](ZMVideo *v) { return v->GetSpeed() == 2; }, 7,
         ZM_VIDEO_CANSPEED},
        {"loop", [](ZMVideo *v) { return v->SetLoop(TRUE); }, [](ZMVideo *v) { return v->GetLoop() != 0; }, 8,
         ZM_VIDEO_CANSEEK},
        {"limit times", [](ZMVideo *v) { return v->SetLimitTimes(1, 2); },
         [](ZMVideo *v) {
             float start = 0;
             // Either output of GetLimitTimes may be null when the caller wants just the other
             // one.
             v->GetLimitTimes(&start, nullptr);
             return start == 1;
         },
         4, ZM_VIDEO_CANSEEK},
    };
}

// Puts each control through the same rounds: refused by the engine, refused for a missing runtime
// bit, accepted, and repeated with the same value.
TEST_F(VideoTest, ControlsOfALoadedVideoGoToTheEngine) {
    ZMTestVideoEngine *engine = StartWithEngine();
    for (const Control &c : Controls()) {
        ZMVideo *video = LoadedVideo(engine);
        // Read from the video, not assumed to be 1, because every round loads another video on the
        // same engine.
        const int handle = video->GetEngineHandle();
        // The first argument holds bits to add and the second bits to remove, so this grants
        // abilities and the call with (0, c.needed) takes one away.
        video->ModifyRuntimeFlags(0x3F, 0);
        engine->results["ApplyChange"] = 600;
        EXPECT_EQ(c.set(video), 600) << c.name;
        EXPECT_FALSE(c.changed(video)) << c.name << ": the old value comes back";
        EXPECT_EQ(video->GetLastError(), 600) << c.name;
        // Without this the refusal would stay programmed, and the accepted round below would fail.
        engine->results.clear();
        if (c.needed) {
            video->ModifyRuntimeFlags(0, c.needed);
            EXPECT_EQ(c.set(video), ZMVIDEOERR_VIDEOUNSUPPORTED) << c.name;
            EXPECT_FALSE(c.changed(video)) << c.name;
            video->ModifyRuntimeFlags(c.needed, 0);
        }
        engine->TakeCalls();
        EXPECT_EQ(c.set(video), ZMERR_OK) << c.name;
        EXPECT_TRUE(c.changed(video)) << c.name;
        // For the speed control of a video with handle 3 this builds "ApplyChange 3 7".
        const std::string change = "ApplyChange " + std::to_string(handle) + " " + std::to_string(c.change);
        EXPECT_EQ(engine->TakeCalls(), (std::vector<std::string>{change})) << c.name;
        EXPECT_EQ(c.set(video), ZMERR_OK) << c.name;
        EXPECT_TRUE(engine->TakeCalls().empty()) << c.name << ": the same value asks nothing";
    }
}

// When only the preview is loaded, the setters still store their values and pass the change on to
// the preview's handle, here 1.
TEST_F(VideoTest, ControlsOfAnUnloadedVideoReachALoadedPreview) {
    ZMTestVideoEngine *engine = StartWithEngine();
    ZMVideo *video = NewVideo();
    int target = 0;
    ASSERT_EQ(video->LoadPreview(&target), ZMERR_OK);
    EXPECT_TRUE(video->IsPreviewLoaded());
    EXPECT_FALSE(video->IsLoaded());
    engine->TakeCalls();
    EXPECT_EQ(video->SetSpeed(3), ZMERR_OK);
    EXPECT_EQ(video->SetLimitTimes(1, 0), ZMERR_OK);
    video->SetVideoPriority(2);
    EXPECT_EQ(engine->TakeCalls(),
              (std::vector<std::string>{"ApplyChange 1 7", "ApplyChange 1 4", "ApplyChange 1 9"}));
    // Allowed because the lock applies to the loaded video, not to the preview. The preview is
    // unloaded instead, as it was loaded with the old audio choice.
    EXPECT_EQ(video->EnableAudio(FALSE), ZMERR_OK);
    EXPECT_EQ(video->GetPreviewState(), ZM_VIDEO_UNLOADING) << "a new audio choice unloads the preview";
    EXPECT_EQ(video->SetVolume(0.2f), ZMVIDEOERR_VIDEOUNSUPPORTED) << "without audio";
    EXPECT_EQ(video->SetBalance(0.2f), ZMVIDEOERR_VIDEOUNSUPPORTED);
}

// A start after the stop is refused, except when the stop is 0, which stands for the end of the
// video.
TEST_F(VideoTest, LimitTimes) {
    ZMTestVideoEngine *engine = StartWithEngine();
    ZMVideo *video = NewVideo();
    float start = -1, stop = -1;
    EXPECT_EQ(video->SetLimitTimes(5, 2), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(video->GetLastError(), ZMERR_INVALIDPARAMETER);
    video->GetLimitTimes(&start, &stop);
    EXPECT_EQ(start, 0.0f);
    EXPECT_EQ(stop, 0.0f) << "the old window stays";
    EXPECT_EQ(video->SetLimitTimes(5, 0), ZMERR_OK) << "stop 0 plays to the end";
    EXPECT_EQ(video->SetLimitTimes(-3, 0), ZMERR_OK);
    video->GetLimitTimes(&start, nullptr);
    EXPECT_EQ(start, 0.0f) << "negative times become 0";

    engine->info.m_IsValid = TRUE;
    engine->info.m_Duration = 10;
    // The return value is dropped; the call is there so that the video reads the duration. The
    // window (-2, 50) then becomes (0, 10).
    video->GetVideoInfo();
    EXPECT_EQ(video->SetLimitTimes(-2, 50), ZMERR_OK);
    video->GetLimitTimes(&start, &stop);
    EXPECT_EQ(start, 0.0f);
    EXPECT_EQ(stop, 10.0f) << "clamped to the duration";
}

// Relative times are fractions of the window set by SetLimitTimes, not of the whole video. The
// checks also fix the order of refusals: the seek ability is tested before the information.
TEST_F(VideoTest, PlayingTimesAndSeeksInThePlayingWindow) {
    ZMTestVideoEngine *engine = StartWithEngine();
    ZMVideo *video = LoadedVideo(engine);
    // The engine keeps a playing time for each handle. UpdatePlayingTimes brings it into the
    // video, which the getters then read.
    engine->times[1] = 3;
    video->UpdatePlayingTimes();
    EXPECT_EQ(video->GetPlayingTime(FALSE), 3.0f);
    EXPECT_EQ(video->GetPlayingTime(TRUE), -1.0f) << "without valid information";
    EXPECT_EQ(video->Seek(0.5f, TRUE), ZMVIDEOERR_VIDEOUNSUPPORTED) << "the video cannot seek";
    video->ModifyRuntimeFlags(ZM_VIDEO_CANSEEK, 0);
    EXPECT_EQ(video->Seek(0.5f, TRUE), ZMVIDEOERR_INVALIDINFO);

    engine->info = ZMVideoInfo();
    engine->info.m_IsValid = TRUE;
    engine->info.m_Duration = 10;
    engine->info.m_ImagePerSec = 25;
    video->GetVideoInfo();
    video->SetLimitTimes(2, 6);
    // Time 3 in the window from 2 to 6 gives (3 - 2) / (6 - 2) = 0.25. The frame counts from the
    // start of the video instead: 3 * 25 = 75.
    EXPECT_FLOAT_EQ(video->GetPlayingTime(TRUE), 0.25f);
    EXPECT_EQ(video->GetPlayingFrame(), 75);
    engine->TakeCalls();
    // Half of the window is 2 + 0.5 * (6 - 2) = 4, the absolute time sent to the engine. With stop
    // 0 the duration takes its place below: 2 + 1 * (10 - 2) = 10.
    EXPECT_EQ(video->Seek(0.5f, TRUE), ZMERR_OK);
    EXPECT_EQ(engine->TakeCalls(), (std::vector<std::string>{"SeekVideo 1 4"}));
    EXPECT_EQ(video->GetPlayingTime(FALSE), 4.0f) << "read back from the engine";
    video->SetLimitTimes(2, 0);
    EXPECT_EQ(video->Seek(1, TRUE), ZMERR_OK);
    EXPECT_EQ(engine->TakeCalls(), (std::vector<std::string>{"ApplyChange 1 4", "SeekVideo 1 10"}))
        << "stop 0 is the end";
    engine->results["SeekVideo"] = 600;
    // Unlike Play and Stop, Seek passes the engine's failure on to the caller.
    EXPECT_EQ(video->Seek(1, FALSE), 600);

    video->ModifyRuntimeFlags(0, ZM_VIDEO_CANSEEK);
    engine->results.clear();
    EXPECT_EQ(video->Seek(0, FALSE), ZMERR_OK) << "time 0 needs no seeking";
}

// Callbacks are kept by kind and identified by their function alone. Adding the same one again
// returns TRUE but keeps the first user argument, which is why the later call prints "one" and not
// "two".
TEST_F(VideoTest, TheFirstCallbackOfAKindStays) {
    m_Videos.Start();
    ZMVideo *video = NewVideo();
    // Static, so the lambdas can use it without a capture and still fit the callback type. It
    // outlives the test body, so it is cleared before use.
    static std::vector<std::string> calls;
    calls.clear();
    ZMVIDEOCALLBACK first = [](ZMVideo *, int k, void *a, void *u) {
        calls.push_back("first " + std::to_string(k) + " " + static_cast<const char *>(a) + " " +
                        static_cast<const char *>(u));
    };
    ZMVIDEOCALLBACK second = [](ZMVideo *, int, void *, void *) { calls.push_back("second"); };
    char one[] = "one", two[] = "two", arg[] = "arg";
    EXPECT_TRUE(video->AddCallback(1, first, one));
    EXPECT_TRUE(video->AddCallback(1, first, two)) << "already there";
    EXPECT_TRUE(video->AddCallback(1, second, nullptr));
    // Kinds 4 and -1 are out of range and a null function is refused. Calling or removing with an
    // unknown kind, such as 9 or 7 below, does nothing harmful.
    EXPECT_FALSE(video->AddCallback(4, first, one));
    EXPECT_FALSE(video->AddCallback(-1, first, one));
    EXPECT_FALSE(video->AddCallback(0, nullptr, one));
    EXPECT_TRUE(video->HasCallbacks(1));
    EXPECT_FALSE(video->HasCallbacks(0));
    video->CallCallbacks(1, arg);
    // Callbacks run in the order they were added. The text shows the kind, then the argument of
    // this call, then the argument given when adding.
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1 arg one", "second"}));
    EXPECT_TRUE(video->RemoveCallback(1, first));
    EXPECT_FALSE(video->RemoveCallback(7, first));
    calls.clear();
    video->CallCallbacks(1, arg);
    video->CallCallbacks(9, arg);
    EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
}

TEST_F(VideoTest, VideoMessagesGoToTheVideoAlone) {
    m_Videos.Start();
    ZMMessageManager *messages = Context().GetMessageManager();
    const int before = messages->GetMessageTypeCount();
    ZMVideo *video = NewVideo();
    const int count = messages->GetMessageTypeCount();
    // Only "not fewer" is certain here, because the types may have been registered before this
    // video was made.
    EXPECT_GE(count, before);
    for (const char *type : {"OnVideoEnded", "OnVideoLoaded", "OnVideoUnloaded"}) {
        // Adding a name that is already known returns its existing index, so the count checked
        // after the loop does not grow.
        const int index = messages->AddMessageType(type);
        EXPECT_STREQ(messages->GetMessageTypeName(index), type);
    }
    EXPECT_EQ(messages->GetMessageTypeCount(), count) << "registered with the first video";
    const int queued = messages->GetQueuedMessageCount();
    // A name not seen before is registered on the way, which explains the one extra type besides
    // the one queued message.
    video->SendVideoMessage("OnVideoTick");
    EXPECT_EQ(messages->GetMessageTypeCount(), count + 1);
    EXPECT_EQ(messages->GetQueuedMessageCount(), queued + 1);
}

// A capture copies the pixels of the video's texture into another texture. The target must have
// the same size and pixels of its own, and each lock on the source must be released on the refused
// paths too.
TEST_F(VideoTest, CaptureCopiesIntoATargetOfTheSameSize) {
    StartWithEngine();
    ZMTestVideoTexture *source = NewTexture(4, 2);
    ZMTestVideoTexture *target = NewTexture(4, 2);
    ZMTestVideoTexture *small = NewTexture(2, 2);
    ASSERT_TRUE(target->GetBitmapData().CreateImage(4, 2, 32, 0));
    ASSERT_TRUE(small->GetBitmapData().CreateImage(2, 2, 32, 0));
    // Pixel i becomes an opaque grey of value i. In a texture 4 wide, pixel (3, 1) is number 1 * 4
    // + 3 = 7, hence the expected 0xFF070707, so a wrong row step would show.
    for (size_t i = 0; i < source->videoMemory.size(); ++i)
        source->videoMemory[i] = 0xFF000000u | ZMDWORD(i * 0x10101);
    ZMVideo *video = NewVideo();
    EXPECT_EQ(video->CaptureImage(target), ZMVIDEOERR_NOTLOADED);
    video->SetDisplayMode(ZM_VIDEO_TEXTURE);
    video->SetTexture(source);
    ASSERT_EQ(video->Load(), ZMERR_OK);
    EXPECT_EQ(video->CaptureImage(nullptr), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(video->CaptureImage(small), ZMVIDEOERR_INVALIDTEXTURE) << "a smaller slot is not overrun";
    EXPECT_EQ(source->locks, source->unlocks);
    EXPECT_EQ(video->CaptureImage(target), ZMERR_OK);
    EXPECT_EQ(target->GetBitmapData().GetPixel(3, 1, 0), 0xFF070707u);
    EXPECT_EQ(target->GetBitmapData().GetPixel(1, 0, 0), 0xFF010101u);
    source->lockable = FALSE;
    EXPECT_EQ(video->CaptureImage(target), ZMVIDEOERR_TEXTURELOCK);
    EXPECT_EQ(source->locks, source->unlocks);
    ZMTestVideoTexture *empty = NewTexture(4, 2);
    // The source can be locked again, so the same error code now has to come from the target,
    // which never got an image.
    source->lockable = TRUE;
    EXPECT_EQ(video->CaptureImage(empty), ZMVIDEOERR_TEXTURELOCK) << "a target without pixels";
}

// The main video has handle 1 and the preview gets handle 2. Every request in the expected list
// ends up at 2, and the main state stays PLAYING throughout.
TEST_F(VideoTest, ThePreviewPlaysOnItsOwn) {
    ZMTestVideoEngine *engine = StartWithEngine();
    ZMVideo *video = LoadedVideo(engine, ZM_VIDEO_PLAYING);
    int target = 0;
    ASSERT_EQ(video->LoadPreview(&target), ZMERR_OK);
    EXPECT_EQ(video->LoadPreview(&target), ZMVIDEOERR_LOADED);
    EXPECT_EQ(video->GetPreviewHandle(), 2);
    engine->TakeCalls();
    EXPECT_EQ(video->PlayPreview(), ZMERR_OK);
    EXPECT_EQ(video->GetPreviewState(), ZM_VIDEO_PLAYING);
    EXPECT_EQ(video->GetState(), ZM_VIDEO_PLAYING);
    // The seek to 2 below must replace this time, since the preview then reports 2 and not 1.5.
    engine->times[2] = 1.5f;
    EXPECT_EQ(video->StopPreview(), ZMERR_OK);
    EXPECT_EQ(video->GetPreviewState(), ZM_VIDEO_STOPPED);
    EXPECT_EQ(video->PausePreview(), ZMERR_OK);
    EXPECT_EQ(video->SeekPreview(2, FALSE), ZMERR_OK) << "no capability test for previews";
    EXPECT_EQ(video->GetPreviewPlayingTime(FALSE), 2.0f);
    EXPECT_EQ(video->GetPreviewPlayingTime(TRUE), -1.0f);
    EXPECT_EQ(engine->TakeCalls(), (std::vector<std::string>{"PlayVideo 2", "StopVideo 2", "SeekVideo 2 0",
                                                             "PauseVideo 2", "SeekVideo 2 2"}));
    EXPECT_EQ(video->UnloadPreview(FALSE), ZMERR_OK);
    // Ends the unloading by hand. SeekPreview then fails on the preview state, though the main
    // video is still playing.
    video->SetPreviewState(ZM_VIDEO_INVALID);
    EXPECT_EQ(video->SeekPreview(2, FALSE), ZMVIDEOERR_PREVIEWSTATE);
    EXPECT_EQ(video->GetState(), ZM_VIDEO_PLAYING);
}

// The test sets the states itself between the calls, so the last PAUSED shows that neither
// suspending nor resuming changed it. The record is compared once at the end, which also fixes the
// order of the three requests.
TEST_F(VideoTest, TheManagerKeepsPlayingStatesAcrossEnginePauses) {
    ZMTestVideoEngine *engine = StartWithEngine();
    ZMVideo *video = LoadedVideo(engine, ZM_VIDEO_STOPPED);
    video->ResumeEnginePlayback();
    video->SetState(ZM_VIDEO_PLAYING);
    video->PauseEnginePlayback();
    video->SetState(ZM_VIDEO_PAUSED);
    video->SuspendPlayback();
    video->ResumePlayback();
    EXPECT_EQ(engine->TakeCalls(), (std::vector<std::string>{"PlayVideo 1", "PauseVideo 1", "StopVideo 1"}))
        << "without a playing context nothing resumes";
    EXPECT_EQ(video->GetState(), ZM_VIDEO_PAUSED);
}

} // namespace
