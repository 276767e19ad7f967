/*
 * Drives the video manager through a test context and checks what it publishes and how it reacts
 * to events. Starting it registers settings variables, enum types and script declarations; later
 * variable writes, object deletions, play, pause and reset reach the videos through it. The test
 * engine logs the requests it gets as text such as "StopVideo 1", where the number is the engine's
 * own for a loaded video, counted from 1 in load order. TakeCalls hands over that log and empties
 * it, so a test drains it before the action it wants to observe.
 */
#include "VideoFixture.h"

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMVariableManager.h"
#include "engine/testing/script/ZMRecordingScriptManager.h"

namespace {

using VideoManagerTest = VideoFixture;

// Maps both a missing variable and a null representation to "(none)", because building a
// std::string from a null pointer is undefined behaviour.
std::string Representation(ZMContext &iContext, const char *iName) {
    ZMVariable *variable = iContext.GetVariableManager()->GetVariable(iName);
    const char *text = variable ? variable->GetRepresentation() : nullptr;
    return text ? text : "(none)";
}

TEST_F(VideoManagerTest, ThePlugInRecordAndTheVideoClass) {
    EXPECT_EQ(VideoManager::ZMGetPluginInfoCount(), 1);
    EXPECT_EQ(VideoManager::ZMGetManagerGuid(), ZMGUID(0x708e5583, 0x5fb76e88));
    // The option check below is an equality, so a bit gained or lost through this repeated request
    // would fail it.
    ZMClassRegisterDefaultOptions(ZMCID_VIDEO, ZM_CLASS_ALWAYSREUSE);
    ZMPluginInfo *info = VideoManager::ZMGetPluginInfo(0);
    EXPECT_EQ(info->m_GUID, ZM_VIDEOMANAGER_GUID);
    EXPECT_STREQ(info->m_Description.CStr(), "Zormanel Video Manager");
    EXPECT_STREQ(info->m_Author.CStr(), "Zormanel");
    EXPECT_STREQ(info->m_Summary.CStr(), "For ZMVideos support");
    EXPECT_EQ(info->m_Version, 0x10000u);
    EXPECT_EQ(info->m_Type, int(ZM_PLUGIN_MANAGER_DLL));
    EXPECT_EQ(ZMGetClassDesc(ZMCID_VIDEO)->m_DefaultOptions, ZMDWORD(ZM_CLASS_ALWAYSREUSE))
        << "a second request leaves the registration as it was";
    EXPECT_EQ(ZMGetParentClassID(ZMCID_VIDEO), ZMCID_BEOBJECT);
    EXPECT_STREQ(ZMClassIDToString(ZMCID_VIDEO), "Video");
    EXPECT_EQ(ZMGetClassDesc(ZMCID_VIDEO)->m_Parameter, GUID_VIDEO);
    EXPECT_STREQ(Types()->GuidToName(GUID_VIDEO), "Video");
    EXPECT_EQ(ZMGetClassDesc(ZMCID_VIDEO)->m_DependenciesCountFct(ZM_DEPENDENCIES_COPY), 0);
}

TEST_F(VideoManagerTest, VideosComeFromTheContextAndJoinTheManager) {
    m_Videos.Start();
    EXPECT_STREQ(Manager()->GetName(), "Zormanel Video Manager");
    // The mask is compared whole, with seven bits set in 0x43C5, so giving the manager another
    // callback or taking one away means changing this number too.
    EXPECT_EQ(Manager()->GetValidFunctionsMask(), 0x43C5u);
    EXPECT_EQ(Manager()->GetFunctionPriority(ZM_MANAGER_ONZMINIT), -30000);
    EXPECT_EQ(Manager()->GetFunctionPriority(ZM_MANAGER_PREPROCESS), 0);
    ZMVideo *first = Manager()->CreateVideo("First");
    ZMVideo *second = Manager()->CreateVideo("Second");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetClassID(), ZMCID_VIDEO);
    EXPECT_EQ(Context().GetObject(first->GetID()), first);
    EXPECT_EQ(Manager()->GetVideoCount(), 2);
    EXPECT_EQ(Manager()->GetVideo(1), second);
    // With two videos the valid indexes are 0 and 1. Both neighbours of that range give null, and
    // adding or removing null gives -1 instead of an index.
    EXPECT_EQ(Manager()->GetVideo(2), nullptr);
    EXPECT_EQ(Manager()->GetVideo(-1), nullptr);
    EXPECT_EQ(Manager()->AddVideo(nullptr), -1);
    EXPECT_EQ(Manager()->RemoveVideo(nullptr), -1);
    // Destroying the object through the context is enough to take it off the manager's list. The
    // list closes up, so "Second" moves from index 1 to 0; an index must not be kept across a
    // deletion.
    Context().DestroyObject(first);
    EXPECT_EQ(Manager()->GetVideoCount(), 1);
    EXPECT_EQ(Manager()->GetVideo(0), second);
}

TEST_F(VideoManagerTest, WithoutAnEngine) {
    m_Videos.Start();
    // Even with no engine the setting offers the entry 0, and both capture types hold one
    // placeholder entry, so neither enum is ever empty here.
    EXPECT_EQ(Representation(Context(), "Video/Engine"), "enum:0=Automatic");
    EXPECT_EQ(EnumText(ZM_VIDEOCAPTUREID_GUID), "None Available=0");
    EXPECT_EQ(EnumText(ZM_AUDIOCAPTUREID_GUID), "None Available=0");
    EXPECT_EQ(Manager()->GetCurrentEngine(), nullptr);
    EXPECT_EQ(Manager()->GetEngine(0), nullptr);
    EXPECT_EQ(Manager()->RegisterEngine(nullptr), -1);
    EXPECT_EQ(Manager()->UnregisterEngine(nullptr), -1);
    EXPECT_EQ(Manager()->GetEngineByName(nullptr), nullptr);
}

TEST_F(VideoManagerTest, TheSettingsAndTypesComeAndGoWithInitialisation) {
    m_Videos.Start();
    ZMVariableManager *variables = Context().GetVariableManager();
    // Each row gives a variable, its value right after Start and its choices as value=label pairs.
    // The representation prints values in decimal: 0x400000 is 4194304, the first choice of "File
    // Options/Videos".
    const struct {
        const char *name;
        int value;
        const char *representation;
    } settings[] = {
        {"File Options/Videos", 0x400000,
         "enum:4194304=References Original Files;2097152=Includes Original Files"},
        {"Video/Export Decompression Graph", 0, "enum:0=FALSE;1=TRUE"},
        {"Video/Priority", 1, "enum:0=Normal;1=Above Normal;2=Below Normal;3=High Level;4=Low Level"},
        {"Video/Engine", 0, "enum:0=Automatic"},
    };
    for (const auto &s : settings) {
        // No row expects -1, so a read that leaves the variable untouched shows up in the
        // comparison.
        int value = -1;
        EXPECT_EQ(variables->GetValue(s.name, value), 1) << s.name;
        EXPECT_EQ(value, s.value) << s.name;
        EXPECT_EQ(Representation(Context(), s.name), s.representation) << s.name;
    }
    // The rate limit is a float and so is checked outside the table of ints.
    float limit = 0;
    variables->GetValue("Video/Rate Limit For Screen", limit);
    EXPECT_EQ(limit, 100.0f);
    // Writes the other listed choice, 2097152 in decimal. The manager's getters must follow a
    // variable write at once, with no frame or reset in between; the negative rate limit below is
    // likewise passed on unchanged.
    variables->SetValue("File Options/Videos", 0x200000);
    EXPECT_EQ(Manager()->GetGlobalSaveOptions(), 0x200000);
    variables->SetValue("Video/Rate Limit For Screen", -1.0f);
    EXPECT_EQ(Manager()->GetScreenRateLimit(), -1.0f);

    EXPECT_EQ(EnumText(ZM_VIDEOINPUTTYPE_GUID), "File=268435456,Live=536870912,Stream=1073741824");
    EXPECT_EQ(EnumText(ZM_VIDEOOUTPUTTYPE_GUID), "Texture=16777216,Screen=33554432");
    EXPECT_EQ(EnumText(ZM_VIDEOSTATE_GUID), "Unloaded=16777216,Loading=33554432,Unloading=67108864,"
                                            "Paused=134217728,Playing=268435456,Stopped=536870912");
    EXPECT_STREQ(Types()->GuidToName(ZM_VIDEOSTATE_GUID), "Video State");
    EXPECT_STREQ(Types()->GuidToName(ZM_VIDEOCAPTUREID_GUID), "Video Capture ID");

    // Calls the shutdown callback directly while the context lives on. It has to undo the
    // registrations made at start: variables can no longer be found, and looking up a type by its
    // GUID gives -1.
    Manager()->OnZMEnd();
    EXPECT_EQ(variables->GetVariable("Video/Engine"), nullptr);
    EXPECT_EQ(variables->GetVariable("File Options/Videos"), nullptr);
    for (ZMGUID type : {ZM_VIDEOINPUTTYPE_GUID, ZM_VIDEOOUTPUTTYPE_GUID, ZM_VIDEOSTATE_GUID,
                        ZM_VIDEOCAPTUREID_GUID, ZM_AUDIOCAPTUREID_GUID})
        EXPECT_EQ(Types()->GuidToType(type), -1);
    // Writing to the name after shutdown would call a watcher still attached to it.
    variables->SetValue("Video/Priority", 3);
    EXPECT_EQ(Manager()->GetVideoCount(), 0) << "the watcher is gone";
}

TEST_F(VideoManagerTest, TheEngineListAndTheChoiceById) {
    ZMTestVideoEngine *a = m_Videos.AddEngine(1, "A");
    ZMTestVideoEngine *b = m_Videos.AddEngine(2, "B");
    // In the enum text '=' separates name from value and ',' separates entries, so both become
    // '_': "Cam=1" turns into "Cam_1" and "USB,2" into "USB_2". Index 2 is marked as unnamed and
    // gets no entry.
    a->videoDevices = {"Cam=1", "USB,2", "Hidden"};
    a->unnamedDevices = {2};
    a->audioDevices = {"Mic"};
    b->videoDevices = {"Other"};
    m_Videos.Start();
    EXPECT_EQ(Representation(Context(), "Video/Engine"), "enum:0=Automatic;1=A;2=B");
    EXPECT_EQ(Manager()->GetCurrentEngine(), a) << "automatic is the first engine";
    EXPECT_EQ(EnumText(ZM_VIDEOCAPTUREID_GUID), "Cam_1=0,USB_2=1")
        << "a device without name is left out, '=' and ',' cannot end a name";
    EXPECT_EQ(EnumText(ZM_AUDIOCAPTUREID_GUID), "Mic=0");
    EXPECT_EQ(Manager()->GetEngineByName("B"), b);
    // The name lookup is case-sensitive, and the GUID lookup compares both halves: the right d1
    // with a d2 of 0 finds nothing.
    EXPECT_EQ(Manager()->GetEngineByName("b"), nullptr);
    EXPECT_EQ(Manager()->GetEngineByGuid(b->GetGuid()), b);
    EXPECT_EQ(Manager()->GetEngineByGuid(ZMGUID(b->GetGuid().d1, 0)), nullptr);

    // The video has to be playing in engine A when the engine changes, or the switch below would
    // have nothing to stop and unload.
    a->loadedState = ZM_VIDEO_PLAYING;
    ZMVideo *video = NewVideo();
    ASSERT_EQ(video->Load(), ZMERR_OK);
    // Drops the calls made by Load, which would otherwise appear in the comparisons below.
    a->TakeCalls();
    ZMVariableManager *variables = Context().GetVariableManager();
    // Only 0, 1 and 2 are on offer, so 7 falls back to 0. Automatic resolves to A, which is
    // already current, and therefore the playing video is left alone.
    variables->SetValue("Video/Engine", 7);
    int choice = -1;
    variables->GetValue("Video/Engine", choice);
    EXPECT_EQ(choice, 0) << "an unknown id is reset";
    EXPECT_EQ(Manager()->GetCurrentEngine(), a);
    EXPECT_TRUE(a->TakeCalls().empty()) << "the same engine: nothing is unloaded";

    // Changing to B stops and unloads the video in A and rebuilds both capture types from B's
    // devices. B has no audio device, so that list returns to its placeholder.
    variables->SetValue("Video/Engine", 2);
    EXPECT_EQ(Manager()->GetCurrentEngine(), b);
    EXPECT_EQ(a->TakeCalls(), (std::vector<std::string>{"StopVideo 1", "UnloadVideo 1 TRUE"}))
        << "the videos leave the old engine first";
    EXPECT_EQ(video->GetState(), ZM_VIDEO_UNLOADING);
    EXPECT_EQ(EnumText(ZM_VIDEOCAPTUREID_GUID), "Other=0");
    EXPECT_EQ(EnumText(ZM_AUDIOCAPTUREID_GUID), "None Available=0");
    // B's log has not been taken before, so the empty result covers the first switch as well as
    // this repeated choice: the video is not loaded into the new engine by itself.
    variables->SetValue("Video/Engine", 2);
    EXPECT_TRUE(b->TakeCalls().empty());
}

TEST_F(VideoManagerTest, ThePriorityReachesEveryVideo) {
    ZMTestVideoEngine *engine = StartWithEngine();
    ZMVideo *loaded = LoadedVideo(engine);
    ZMVideo *idle = NewVideo();
    // The new priority is stored in both videos, but only the loaded one exists in the engine, so
    // a single ApplyChange is logged. The idle video just keeps the value.
    Context().GetVariableManager()->SetValue("Video/Priority", 3);
    EXPECT_EQ(loaded->GetVideoPriority(), 3);
    EXPECT_EQ(idle->GetVideoPriority(), 3);
    EXPECT_EQ(engine->TakeCalls(), (std::vector<std::string>{"ApplyChange 1 9"}));
}

TEST_F(VideoManagerTest, DeletedTexturesUnloadExactlyTheVideosDrawingIntoThem) {
    ZMTestVideoEngine *engine = StartWithEngine();
    ZMTestVideoTexture *first = NewTexture();
    ZMTestVideoTexture *second = NewTexture();
    ZMVideo *videos[2];
    // Two videos draw into different textures and a third draws to the screen, so unloading too
    // many videos would be noticed.
    ZMTestVideoTexture *textures[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        videos[i] = NewVideo();
        videos[i]->SetDisplayMode(ZM_VIDEO_TEXTURE);
        videos[i]->SetTexture(textures[i]);
        ASSERT_EQ(videos[i]->Load(), ZMERR_OK);
    }
    ZMVideo *screen = LoadedVideo(engine);
    ZMObject *other = Context().CreateObject(ZMCID_BEOBJECT, "Other");
    engine->TakeCalls();

    ZM_ID plain[] = {other->GetID()};
    Context().DestroyObjects(plain, 1);
    EXPECT_TRUE(engine->TakeCalls().empty()) << "a batch without textures touches no video";

    // The texture comes second in the batch, after a plain object, so the manager has to look
    // through the whole list of ids and not just at the first.
    ZMObject *more = Context().CreateObject(ZMCID_BEOBJECT, "More");
    ZM_ID batch[] = {more->GetID(), first->GetID()};
    Context().DestroyObjects(batch, 2);
    EXPECT_EQ(engine->TakeCalls(), (std::vector<std::string>{"StopVideo 1", "UnloadVideo 1 TRUE"}));
    EXPECT_EQ(videos[0]->GetState(), ZM_VIDEO_UNLOADING);
    EXPECT_EQ(videos[0]->GetTexture(), nullptr) << "the deleted texture is forgotten";
    // The other two keep the state they had after loading, and the second also keeps its texture.
    EXPECT_EQ(videos[1]->GetState(), ZM_VIDEO_PAUSED);
    EXPECT_EQ(videos[1]->GetTexture(), second);
    EXPECT_EQ(screen->GetState(), ZM_VIDEO_PAUSED);
}

TEST_F(VideoManagerTest, PauseThenPlayKeepsEachState) {
    ZMTestVideoEngine *engine = StartWithEngine();
    ZMLevel *level = static_cast<ZMLevel *>(Context().CreateObject(ZMCID_LEVEL, "Level"));
    Context().SetCurrentLevel(level);
    ASSERT_EQ(Context().Play(), ZMERR_OK) << "the first play resets";
    // The videos are loaded only after the first play, because a reset unloads loaded videos and
    // would spoil the states set up here. They get the engine numbers 1, 2 and 3; the fourth is
    // never loaded and has none.
    ZMVideo *videos[] = {LoadedVideo(engine, ZM_VIDEO_PLAYING), LoadedVideo(engine, ZM_VIDEO_PAUSED),
                         LoadedVideo(engine, ZM_VIDEO_STOPPED), NewVideo()};
    Context().Pause();
    EXPECT_EQ(engine->TakeCalls(), (std::vector<std::string>{"StopVideo 1", "StopVideo 2"}))
        << "playing and paused videos stop in the engine";
    // Playing again sends each loaded video the request for its remembered state. Video 3 gets a
    // StopVideo although the pause did not touch it, and the unloaded one gets nothing.
    Context().Play();
    EXPECT_EQ(engine->TakeCalls(), (std::vector<std::string>{"PlayVideo 1", "PauseVideo 2", "StopVideo 3"}));
    // Same order as the videos array; a video that was never loaded stays ZM_VIDEO_INVALID
    // throughout.
    const ZM_VIDEO_STATE states[] = {ZM_VIDEO_PLAYING, ZM_VIDEO_PAUSED, ZM_VIDEO_STOPPED, ZM_VIDEO_INVALID};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(videos[i]->GetState(), states[i]) << i;
}

TEST_F(VideoManagerTest, ResetUnloadsPreviewsThenVideos) {
    ZMTestVideoEngine *engine = StartWithEngine();
    ZMVideo *video = LoadedVideo(engine, ZM_VIDEO_PLAYING);
    int target = 0;
    // The preview is a second load in the engine and gets number 2, while the video itself has 1.
    // The expected calls after the reset therefore start with 2.
    ASSERT_EQ(video->LoadPreview(&target), ZMERR_OK);
    engine->TakeCalls();
    Manager()->OnReset();
    EXPECT_EQ(engine->TakeCalls(), (std::vector<std::string>{"StopVideo 2", "UnloadVideo 2 TRUE",
                                                             "StopVideo 1", "UnloadVideo 1 TRUE"}));
}

TEST_F(VideoManagerTest, EachFrameReadsThePlayingTimes) {
    ZMTestVideoEngine *engine = StartWithEngine();
    ZMVideo *video = LoadedVideo(engine, ZM_VIDEO_PLAYING);
    ZMVideo *idle = NewVideo();
    // The times are keyed by the engine's number, so 2.5 belongs to the first loaded video.
    // PreProcess fetches it into the video; the idle one has no number and stays at 0.
    engine->times[1] = 2.5f;
    Manager()->PreProcess();
    EXPECT_EQ(video->GetPlayingTime(FALSE), 2.5f);
    EXPECT_EQ(idle->GetPlayingTime(FALSE), 0.0f);
}

TEST_F(VideoManagerTest, VideosOutlivingTheManagerForgetIt) {
    m_Videos.Start();
    ZMVideo *video = NewVideo();
    // The context and the video live on after the manager. Loading then has to report an error,
    // and destroying the video afterwards must not reach back into the manager.
    VideoManager::ExitInstance(&Context());
    EXPECT_EQ(ZMGetVideoManager(&Context()), nullptr);
    EXPECT_EQ(video->Load(), ZMVIDEOERR_NOENGINE);
    Context().DestroyObject(video);
}

TEST_F(VideoManagerTest, ScriptDeclarationsGoToTheScriptManagerInOrder) {
    // The recorder must exist before Start, because the manager makes its declarations during
    // Start.
    ZMRecordingScriptManager scripts(&Context());
    m_Videos.Start();
    const std::vector<std::string> lines = scripts.GetLines();
    const std::vector<ZMRecordedDeclaration> &declarations = scripts.GetDeclarations();
    // Fatal on failure, since the checks below index up to entry 85.
    ASSERT_EQ(lines.size(), 86u);
    // Class sizes come from sizeof, so that a change in layout does not need a change here. The
    // order matters: a class is declared before its members.
    const std::vector<std::string> head = {
        "group -1",
        "class ZMVideo " + std::to_string(sizeof(ZMVideo)) + " ZMBeObject 16777218",
        "binding {0x1A2146F4,0x28D2155D} Video",
        "class ZMVideoInfo " + std::to_string(sizeof(ZMVideoInfo)) + " (null) 2",
        "member ZMVideoInfo [float m_Duration] 0",
        "member ZMVideoInfo [int m_Width] 4",
    };
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6), head);
    // The offset is measured on a real object, as the distance in bytes between the member and the
    // start of the structure.
    const ZMVideoInfo info;
    EXPECT_EQ(lines[12], "member ZMVideoInfo [ZMBOOL m_IsValid] " +
                             std::to_string(reinterpret_cast<const char *>(&info.m_IsValid) -
                                            reinterpret_cast<const char *>(&info)));
    EXPECT_EQ(lines[13], "value PGUID GUID_VIDEO 95");
    EXPECT_EQ(lines[14], "value ZM_CLASSID ZMCID_VIDEO 57");
    EXPECT_EQ(lines[15], "enum ZM_VIDEO_TYPE");
    EXPECT_EQ(lines[16], "value ZM_VIDEO_TYPE ZM_VIDEO_FILE 268435456");
    EXPECT_EQ(lines[42], "method ZMVideo XString GetErrorDescrition [int iErrorCode]");
    EXPECT_EQ(lines[65], "method ZMVideo ZMERROR Unload [ZMBOOL = FALSE]");
    EXPECT_EQ(lines[84], "method ZMVideo float GetPlayingTime [ZMBOOL iRelative]");
    EXPECT_EQ(lines[85], "method ZMVideo ZMVideo* Cast [ZMObject*]");
    // Entries 42 to 84 are the virtual methods. The last one, Cast, is static and is checked
    // separately.
    for (size_t i = 42; i < 85; ++i) {
        EXPECT_TRUE(declarations[i].isVirtual) << lines[i];
        EXPECT_NE(declarations[i].function, nullptr) << lines[i];
    }
    EXPECT_TRUE(declarations[85].isStatic);

    ZMVideo *video = NewVideo();
    // Cast needs no object and can be called as a plain function. It gives null both for an object
    // of another class and for null itself.
    auto cast = reinterpret_cast<ZMVideo *(*)(ZMObject *)>(declarations[85].function);
    EXPECT_EQ(cast(video), video);
    EXPECT_EQ(cast(Context().CreateObject(ZMCID_BEOBJECT)), nullptr);
    EXPECT_EQ(cast(nullptr), nullptr);
    // A method pointer is called with the video as its hidden first argument, so the cast must
    // name the calling convention of the recorded function. The text check below ties index 45 to
    // GetState.
    auto getState =
        reinterpret_cast<ZM_VIDEO_STATE(__attribute__((thiscall)) *)(ZMVideo *)>(declarations[45].function);
    EXPECT_EQ(lines[45], "method ZMVideo ZM_VIDEO_STATE GetState");
    EXPECT_EQ(getState(video), ZM_VIDEO_INVALID) << "the thunk calls the video";
}

} // namespace
