/*
 * Checks what a video keeps when it is saved to a state chunk, loaded back or copied by the
 * context. Most tests set up a video, save it and load the chunk into a second video, then compare
 * the two. Sections of a chunk are found by identifier, and the type and display mode decide which
 * input and output come back. Live devices are stored by name and looked up again in the current
 * engine, so the engine's device lists at save and at load time both matter.
 */
#include "VideoFixture.h"

#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMTestFileLink.h"

#include <cstdio>
#include <unistd.h>

namespace {

// Gives each test a real, empty temporary file to use as a video's file and deletes it afterwards.
class VideoSaveTest : public VideoFixture {
protected:
    // mkstemp creates the file and writes its final name over the X's in m_Path. Only the name is
    // needed, so the descriptor is closed at once. A constructor cannot use the ASSERT macros,
    // which return a value-less result, hence EXPECT.
    VideoSaveTest() {
        const int file = mkstemp(m_Path);
        EXPECT_GE(file, 0);
        close(file);
    }
    ~VideoSaveTest() override { std::remove(m_Path); }

    // A copy of the video through its state chunk, in a new video.
    ZMVideo *RoundTrip(ZMVideo *iVideo, ZMFile *iFile = nullptr) {
        // This Load reads settings from the chunk, unlike the one without arguments, which opens
        // the video in the engine. The chunk is freed before returning, so the caller has only the
        // copy to deal with.
        ZMStateChunk *chunk = iVideo->Save(iFile, 0);
        EXPECT_NE(chunk, nullptr);
        ZMVideo *copy = NewVideo();
        EXPECT_EQ(copy->Load(chunk, nullptr), ZMERR_OK);
        ZMDeleteStateChunk(chunk);
        return copy;
    }
    // A video with every common setting away from its default.
    ZMVideo *ConfiguredVideo() {
        // The fractions 1.5, 0.25 and -0.5 are exact in binary, which lets the tests compare
        // floats for equality after a round trip.
        ZMVideo *video = NewVideo();
        video->SetSpeed(1.5f);
        video->SetVolume(0.25f);
        video->SetBalance(-0.5f);
        video->SetLimitTimes(1, 4);
        video->SetVideoPriority(3);
        video->SetColor(YxColor(1, 0, 0, 1));
        video->SetLoop(TRUE);
        return video;
    }

    // Must be a writable array ending in six X's, as mkstemp edits it in place. "/tmp/" is five
    // characters long, so m_Path + 5 is the bare file name.
    char m_Path[32] = "/tmp/tundrel-clipXXXXXX";
};

TEST_F(VideoSaveTest, EachInputAndOutputComesBack) {
    ZMTestVideoEngine *engine = StartWithEngine();
    engine->videoDevices = {"Cam A", "Cam B"};
    engine->audioDevices = {"Mic"};
    ZMTestVideoTexture *texture = NewTexture();
    const struct {
        ZM_VIDEO_TYPE type;
        ZM_VIDEO_DISPLAY display;
    } cases[] = {
        {ZM_VIDEO_FILE, ZM_VIDEO_SCREEN},
        {ZM_VIDEO_LIVE, ZM_VIDEO_TEXTURE},
        {ZM_VIDEO_STREAM, ZM_VIDEO_SCREEN},
        {ZM_VIDEO_FILE, ZM_VIDEO_TEXTURE},
    };
    // Each video gets a file, a device, a URL, a texture and a destination, whatever its type.
    // Only the input and output in use may come back; the others must be at their defaults in the
    // copy.
    for (const auto &c : cases) {
        ZMVideo *video = ConfiguredVideo();
        video->SetType(c.type);
        video->SetDisplayMode(c.display);
        video->SetFileName(XString(m_Path));
        video->SetVideoInputID(1);
        video->SetUrl(XString("http://host/clip"));
        video->SetTexture(texture);
        video->SetDestination(YxRect(1, 2, 3, 4));
        ZMVideo *copy = RoundTrip(video);
        // Labels a failure with the combination under test: file on screen is 268435456 + 33554432
        // = 301989888.
        const ZMDWORD what = ZMDWORD(c.type) | ZMDWORD(c.display);
        EXPECT_EQ(copy->GetAuthorFlags(), video->GetAuthorFlags()) << what;
        EXPECT_EQ(copy->GetSpeed(), 1.5f) << what;
        EXPECT_EQ(copy->GetVolume(), 0.25f) << what;
        EXPECT_EQ(copy->GetBalance(), -0.5f) << what;
        EXPECT_EQ(copy->GetVideoPriority(), 3) << what;
        EXPECT_EQ(copy->GetColor().GetRGBA(), YxColor(1, 0, 0, 1).GetRGBA()) << what;
        float start = 0, stop = 0;
        copy->GetLimitTimes(&start, &stop);
        EXPECT_EQ(start, 1.0f) << what;
        EXPECT_EQ(stop, 4.0f) << what;
        // The file comes back without its directory.
        EXPECT_STREQ(copy->GetFileName().CStr(), c.type == ZM_VIDEO_FILE ? m_Path + 5 : "") << what;
        EXPECT_EQ(copy->GetVideoInputID(), c.type == ZM_VIDEO_LIVE ? 1 : 0) << what;
        EXPECT_STREQ(copy->GetUrl().CStr(), c.type == ZM_VIDEO_STREAM ? "http://host/clip" : "") << what;
        EXPECT_EQ(copy->GetTexture(), c.display == ZM_VIDEO_TEXTURE ? texture : nullptr) << what;
        EXPECT_EQ(copy->GetDestination().bottom, c.display == ZM_VIDEO_SCREEN ? 4.0f : 0.0f) << what;
    }
}

TEST_F(VideoSaveTest, ALiveVideoKeepsItsDevicesByName) {
    ZMTestVideoEngine *engine = StartWithEngine();
    engine->videoDevices = {"Cam A", "Cam B"};
    engine->audioDevices = {"Mic", "Line"};
    ZMVideo *video = NewVideo();
    video->SetType(ZM_VIDEO_LIVE);
    video->SetVideoInputID(1);
    video->SetAudioInputID(1);
    ZMStateChunk *chunk = video->Save(nullptr, 0);
    // This section holds the video device's name followed by the audio device's, so they have to
    // be read in that order.
    ASSERT_TRUE(chunk->SeekIdentifier(0x4000));
    EXPECT_STREQ(chunk->ReadString().CStr(), "Cam B");
    EXPECT_STREQ(chunk->ReadString().CStr(), "Line");

    // "Cam B" and "Line" both move from index 1 to index 0. Had the chunk kept plain indexes, the
    // copy would come back with 1 for both.
    engine->videoDevices = {"Cam B", "Cam A"};
    engine->audioDevices = {"Line"};
    ZMVideo *copy = NewVideo();
    ASSERT_EQ(copy->Load(chunk, nullptr), ZMERR_OK);
    EXPECT_EQ(copy->GetVideoInputID(), 0) << "the device's index on this machine";
    EXPECT_EQ(copy->GetAudioInputID(), 0);

    // With no audio devices left, index 0 has no name, and the index itself is written as text.
    engine->audioDevices = {};
    video->SetAudioInputID(0);
    ZMDeleteStateChunk(chunk);
    chunk = video->Save(nullptr, 0);
    chunk->SeekIdentifier(0x4000);
    // Skips the video device's name to get to the audio one.
    chunk->ReadString();
    EXPECT_STREQ(chunk->ReadString().CStr(), "0") << "a device the engine does not name";
    ZMDeleteStateChunk(chunk);
}

TEST_F(VideoSaveTest, WithoutAnEngineLiveDevicesLoadAsZero) {
    ZMTestVideoEngine *engine = StartWithEngine();
    engine->videoDevices = {"Cam A", "Cam B"};
    ZMVideo *video = NewVideo();
    video->SetType(ZM_VIDEO_LIVE);
    video->SetVideoInputID(1);
    ZMStateChunk *chunk = video->Save(nullptr, 0);
    Manager()->UnregisterEngine(engine);
    ZMVideo *copy = NewVideo();
    // Starts the copy as a live video with input 1, so that the 0 found after loading must come
    // from Load and not from a fresh video's default.
    copy->SetType(ZM_VIDEO_LIVE);
    copy->SetVideoInputID(1);
    ASSERT_EQ(copy->Load(chunk, nullptr), ZMERR_OK);
    EXPECT_EQ(copy->GetVideoInputID(), 0);
    ZMDeleteStateChunk(chunk);
    ZMStateChunk *unnamed = copy->Save(nullptr, 0);
    unnamed->SeekIdentifier(0x4000);
    EXPECT_STREQ(unnamed->ReadString().CStr(), "0");
    ZMDeleteStateChunk(unnamed);
}

TEST_F(VideoSaveTest, TheInternalSaveOptionIncludesTheFile) {
    m_Videos.Start();
    ZMTestFileLink link;
    // A video's own option wins over the global one; the first two rows set the global option to
    // the opposite to show it. The global value decides only for ZM_VIDEOSAVE_GLOBAL.
    const struct {
        ZM_VIDEO_SAVEOPTION option;
        int global;
        bool included;
    } cases[] = {
        {ZM_VIDEOSAVE_INTERNAL, ZM_VIDEOSAVE_EXTERNAL, true},
        {ZM_VIDEOSAVE_EXTERNAL, ZM_VIDEOSAVE_INTERNAL, false},
        {ZM_VIDEOSAVE_GLOBAL, ZM_VIDEOSAVE_INTERNAL, true},
        {ZM_VIDEOSAVE_GLOBAL, ZM_VIDEOSAVE_EXTERNAL, false},
    };
    for (const auto &c : cases) {
        // A new file for each case, so that includedFiles holds nothing from the case before.
        ZMTestFile file;
        Manager()->SetGlobalSaveOptions(c.global);
        ZMVideo *video = NewVideo();
        video->SetFileName(XString(m_Path));
        video->SetSaveOptions(c.option);
        ZMDeleteStateChunk(video->Save(file.AsFile(), 0));
        EXPECT_EQ(file.includedFiles,
                  c.included ? std::vector<std::string>{m_Path} : std::vector<std::string>{})
            << c.option << " " << c.global;
    }
}

TEST_F(VideoSaveTest, TextsAndReferencesFromAChunkAreChecked) {
    m_Videos.Start();
    ZMObject *notATexture = Context().CreateObject(ZMCID_BEOBJECT, "Other");
    // Writes a chunk by hand to give Load values that Save would not produce. The fields of each
    // section must be in the order in which Load reads them.
    ZMStateChunk *chunk = ZMCreateStateChunk(ZMCID_VIDEO);
    chunk->StartWrite();
    chunk->WriteIdentifier(0x1000);
    chunk->WriteInt(1);
    chunk->WriteInt(0);
    // These flags make the video a stream drawing into a texture, so the URL and texture sections
    // below are the ones that apply.
    chunk->WriteDword(ZMDWORD(ZM_VIDEO_STREAM) | ZMDWORD(ZM_VIDEO_TEXTURE));
    for (int i = 0; i < 5; ++i)
        chunk->WriteFloat(0);
    chunk->WriteDword(0);
    chunk->WriteIdentifier(0x8000);
    // 7 + 3000 = 3007 characters, well over the 1024 that Load keeps.
    const std::string longUrl = "http://" + std::string(3000, 'x');
    chunk->WriteString(longUrl.c_str());
    chunk->WriteIdentifier(0x10000);
    chunk->WriteObject(notATexture);
    chunk->CloseChunk();
    ZMVideo *video = NewVideo();
    ASSERT_EQ(video->Load(chunk, nullptr), ZMERR_OK);
    EXPECT_EQ(video->GetType(), ZM_VIDEO_STREAM);
    EXPECT_EQ(video->GetUrl().Length(), 1024) << "a text from a file is bounded";
    EXPECT_EQ(video->GetTexture(), nullptr) << "only a texture is taken as the target";
    EXPECT_EQ(video->Load(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
    ZMDeleteStateChunk(chunk);
}

TEST_F(VideoSaveTest, CopiesTakeTheSettingsAndTheFileNameOnly) {
    ZMTestVideoEngine *engine = StartWithEngine();
    engine->info.m_IsValid = TRUE;
    engine->info.m_Duration = 12;
    ZMVideo *video = ConfiguredVideo();
    video->SetFileName(XString(m_Path));
    video->SetDestination(YxRect(1, 2, 3, 4));
    // Fetches the engine's information into the source video before the copy is made, so that
    // there is something valid to pass on.
    video->GetVideoInfo();
    ZMVideo *copy = static_cast<ZMVideo *>(Context().CopyObject(video));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, video);
    EXPECT_EQ(Manager()->GetVideoCount(), 2);
    EXPECT_EQ(copy->GetAuthorFlags(), video->GetAuthorFlags());
    EXPECT_EQ(copy->GetVolume(), 0.25f);
    EXPECT_EQ(copy->GetVideoPriority(), 3);
    EXPECT_EQ(copy->GetDestination().right, 3.0f);
    EXPECT_STREQ(copy->GetFileName().CStr(), m_Path + 5);
    EXPECT_STREQ(copy->GetFilePath().CStr(), m_Path + 5) << "the directory is not copied";
    // Empties the log, so that the check below shows the copy answering from its own information
    // without asking the engine.
    engine->TakeCalls();
    EXPECT_EQ(copy->GetVideoInfo()->m_Duration, 12.0f);
    EXPECT_TRUE(engine->TakeCalls().empty()) << "the valid information is copied";
    EXPECT_GT(copy->GetMemoryOccupation(), int(sizeof(ZMVideo)));
}

} // namespace
