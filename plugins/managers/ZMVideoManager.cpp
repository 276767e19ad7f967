// The video manager: its lists, its settings and the context's events.

#include "plugins/managers/ZMVideoManager.h"

#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMVariableManager.h"
#include "render/engine/ZMRenderClassIds.h"
#include "script/manager/ZSLManager.h"

namespace {

constexpr ZMDWORD kVideoMask = 0x43C5;
constexpr int kInitPriority = -30000;
constexpr ZMDWORD kSettingFlags = 12;

const char *const kSaveOptionsName = "File Options/Videos";
const char *const kExportGraphName = "Video/Export Decompression Graph";
const char *const kRateLimitName = "Video/Rate Limit For Screen";
const char *const kPriorityName = "Video/Priority";
const char *const kEngineName = "Video/Engine";

// Enum entries are "name=value" separated by ","; a device name may hold neither.
XString EnumName(const XString &iName) {
    // A device called "Cam=1,HD" becomes "Cam_1_HD", so that DeviceEnumText can write the entry
    // "Cam_1_HD=0" without the name being cut in two.
    XString name = iName;
    name.Replace('=', '_');
    name.Replace(',', '_');
    return name;
}

// Takes off the separator that the loops below leave after their last entry. The length test keeps
// an empty text as it is, since Length() - 1 would be no valid length there.
XString &DropLastCharacter(XString &ioText) {
    if (ioText.Length())
        ioText.Crop(0, XWORD(ioText.Length() - 1));
    return ioText;
}

} // namespace

ZMVideoManager *ZMGetVideoManager(ZMContext *iContext) {
    return iContext ? static_cast<ZMVideoManager *>(iContext->GetManagerByGuid(ZM_VIDEOMANAGER_GUID))
                    : nullptr;
}

ZMVideoManager::ZMVideoManager(ZMContext *iContext)
    : ZMBaseManager(iContext, ZM_VIDEOMANAGER_GUID, "Zormanel Video Manager"), m_Watcher(this) {
    m_SaveOptionsText = "enum:";
    m_SaveOptionsText += int(ZM_VIDEOSAVE_EXTERNAL);
    m_SaveOptionsText += "=References Original Files;";
    m_SaveOptionsText += int(ZM_VIDEOSAVE_INTERNAL);
    m_SaveOptionsText += "=Includes Original Files";
    m_PriorityEnumText = "enum:0=Normal;1=Above Normal;2=Below Normal;3=High Level;4=Low Level";
    iContext->RegisterNewManager(this);
}

// The list does not own the videos: they are neither deleted nor unloaded here, and the engines
// are left alone too.
ZMVideoManager::~ZMVideoManager() {
    // Videos that outlive their manager must not come back to it.
    for (int i = 0; i < m_Videos.Size(); ++i)
        m_Videos[i]->m_Manager = nullptr;
}

ZMDWORD ZMVideoManager::GetValidFunctionsMask() {
    return kVideoMask;
}

int ZMVideoManager::GetFunctionPriority(ZMDWORD iFunction) {
    // OnZMInit reads the list of engines to build its enum text and to choose one, so an engine
    // that registers during its own initialisation has to have done so before. The other events
    // keep the neutral priority 0.
    return iFunction == ZM_MANAGER_ONZMINIT ? kInitPriority : 0;
}

// ---------------------------------------------------------------------------
// Events

ZMERROR ZMVideoManager::OnZMInit() {
    // The group is opened before the video class declares itself, so that the declarations land in
    // it.
    PrepareScriptDeclarations(m_Context);
    DeclareToScripts();
    ZMVariableManager *variables = m_Context->GetVariableManager();
    variables->Bind(kSaveOptionsName, &m_GlobalSaveOption, ZM_VIDEOSAVE_EXTERNAL, kSettingFlags,
                    m_SaveOptionsText.CStr(), "Global video saving options.");
    variables->Bind(kExportGraphName, &m_ExportGraph, 0, 0, "enum:0=FALSE;1=TRUE",
                    "Should the video decompression graph be exported to DirectX GraphEdit tool ?");
    variables->Bind(kRateLimitName, &m_ScreenRateLimit, 100.0f, kSettingFlags,
                    "Frame rate limitation to use when a screen video plays. Negative values means that no "
                    "limitation is set.");
    variables->Bind(kPriorityName, &m_VideoPriority, 1, kSettingFlags, m_PriorityEnumText.CStr(),
                    "Thread priority for asynchronous videos.");
    variables->RegisterWatcher(kPriorityName, &m_Watcher);
    // The watcher is told of later writes only; this call applies the value in place after the
    // binding to the videos already in the list.
    SettingChanged(kPriorityName);

    // With -1, ChooseEngine takes the coming choice for a first one: it unloads nothing and
    // registers the capture types. A position left from an earlier initialisation could equal the
    // new choice, and ChooseEngine would then return before touching those types.
    m_CurrentEngine = -1;
    // An engine "A" whose id is 7 gives "enum:0=Automatic;7=A". Without engines the text still
    // ends in ";", so the last character can be dropped in both cases.
    m_EngineEnumText = "enum:0=Automatic;";
    for (int i = 0; i < m_Engines.Size(); ++i) {
        m_EngineEnumText += m_Engines[i]->GetEngineId();
        m_EngineEnumText += "=";
        m_EngineEnumText += m_Engines[i]->GetName();
        m_EngineEnumText += ";";
    }
    DropLastCharacter(m_EngineEnumText);
    variables->Bind(kEngineName, &m_EngineChoice, 0, kSettingFlags, m_EngineEnumText.CStr(),
                    "Video Engine to use in priority.");
    variables->RegisterWatcher(kEngineName, &m_Watcher);
    // This has an effect even with no engine registered: position 0 becomes current and both
    // capture types get "None Available=0". GetCurrentEngine stays null until an engine takes that
    // position.
    SettingChanged(kEngineName);

    ZMParameterManager *types = m_Context->GetParameterManager();
    // Parameter types are written "name=value" and separated by ",", the other way round from the
    // "value=name" and ";" of the variable descriptions above.
    XString input = XString("File=") + int(ZM_VIDEO_FILE) + ",Live=" + int(ZM_VIDEO_LIVE) +
                    ",Stream=" + int(ZM_VIDEO_STREAM);
    types->RegisterEnumType(ZM_VIDEOINPUTTYPE_GUID, "Video Input Type", input.CStr());
    XString output = XString("Texture=") + int(ZM_VIDEO_TEXTURE) + ",Screen=" + int(ZM_VIDEO_SCREEN);
    types->RegisterEnumType(ZM_VIDEOOUTPUTTYPE_GUID, "Video Output Type", output.CStr());
    XString state = XString("Unloaded=") + int(ZM_VIDEO_INVALID) + ",Loading=" + int(ZM_VIDEO_LOADING) +
                    ",Unloading=" + int(ZM_VIDEO_UNLOADING) + ",Paused=" + int(ZM_VIDEO_PAUSED) +
                    ",Playing=" + int(ZM_VIDEO_PLAYING) + ",Stopped=" + int(ZM_VIDEO_STOPPED);
    types->RegisterEnumType(ZM_VIDEOSTATE_GUID, "Video State", state.CStr());
    return ZMERR_OK;
}

ZMERROR ZMVideoManager::OnZMEnd() {
    ZMVariableManager *variables = m_Context->GetVariableManager();
    for (const char *name : {kSaveOptionsName, kExportGraphName, kRateLimitName, kPriorityName, kEngineName})
        variables->UnBind(name);
    variables->RemoveWatcher(kEngineName);
    variables->RemoveWatcher(kPriorityName);
    // The list also holds the two capture types, which ChooseEngine registered and not OnZMInit
    // itself.
    if (ZMParameterManager *types = m_Context->GetParameterManager())
        for (ZMGUID type : {ZM_VIDEOINPUTTYPE_GUID, ZM_VIDEOOUTPUTTYPE_GUID, ZM_VIDEOSTATE_GUID,
                            ZM_VIDEOCAPTUREID_GUID, ZM_AUDIOCAPTUREID_GUID})
            types->UnregisterParameterType(type);
    return ZMERR_OK;
}

ZMERROR ZMVideoManager::PreProcess() {
    // The times are fetched from the engine here and kept in the videos; GetPlayingTime and
    // GetPlayingFrame answer from the kept value without asking the engine.
    for (int i = 0; i < m_Videos.Size(); ++i)
        m_Videos[i]->UpdatePlayingTimes();
    return ZMERR_OK;
}

ZMERROR ZMVideoManager::OnReset() {
    for (int i = 0; i < m_Videos.Size(); ++i) {
        m_Videos[i]->UnloadPreview(TRUE);
        m_Videos[i]->Unload(TRUE);
    }
    return ZMERR_OK;
}

ZMERROR ZMVideoManager::OnPause() {
    // SuspendPlayback stops the engine but leaves each video's own state as it was, which is what
    // lets OnPlay bring back playing videos as playing and paused ones as paused.
    for (int i = 0; i < m_Videos.Size(); ++i)
        m_Videos[i]->SuspendPlayback();
    return ZMERR_OK;
}

ZMERROR ZMVideoManager::OnPlay() {
    for (int i = 0; i < m_Videos.Size(); ++i) {
        m_Videos[i]->UnloadPreview(TRUE);
        m_Videos[i]->ResumePlayback();
    }
    return ZMERR_OK;
}

ZMERROR ZMVideoManager::SequenceToBeDeleted(ZM_ID *iObjects, int iCount) {
    // The textures are gathered once and each video then looks for its own among them. This has to
    // happen before the deletion, while the ids still lead to their objects; an id that gives no
    // object is skipped.
    XArray<ZMObject *> textures;
    for (int i = 0; i < iCount; ++i) {
        ZMObject *object = m_Context->GetObject(iObjects[i]);
        if (object && object->GetClassID() == ZMCID_TEXTURE)
            textures.PushBack(object);
    }
    if (textures.Size() == 0)
        return ZMERR_OK;
    for (int i = 0; i < m_Videos.Size(); ++i)
        m_Videos[i]->OnTexturesDeleted(textures);
    return ZMERR_OK;
}

// ---------------------------------------------------------------------------
// Settings

void ZMVideoManager::SettingChanged(const char *iName) {
    // Two settings need work when they change. The others are simply read from their members when
    // they are wanted.
    const XString name(iName);
    if (name == kPriorityName) {
        for (int i = 0; i < m_Videos.Size(); ++i)
            m_Videos[i]->SetVideoPriority(m_VideoPriority);
    } else if (name == kEngineName) {
        ChooseEngine();
    }
}

// m_EngineChoice holds an engine's id, m_CurrentEngine a position in m_Engines. With engines of
// ids 7 and 9, choice 9 gives position 1; choice 5 matches none, so the choice falls back to 0,
// automatic, which is position 0, the engine registered first.
void ZMVideoManager::ChooseEngine() {
    int chosen = 0;
    if (m_EngineChoice != 0) {
        int found = -1;
        for (int i = 0; i < m_Engines.Size() && found < 0; ++i)
            if (m_Engines[i]->GetEngineId() == m_EngineChoice)
                found = i;
        if (found < 0)
            m_EngineChoice = 0;
        else
            chosen = found;
    }
    // The same position again changes nothing, so loaded videos go on undisturbed.
    if (chosen == m_CurrentEngine)
        return;
    const BOOL first = m_CurrentEngine == -1;
    // The handles belong to the old engine and the videos reach it through GetCurrentEngine, so
    // they have to unload while m_CurrentEngine still points to it.
    if (!first)
        UnloadAll(TRUE, FALSE, TRUE);
    // Set before the two device texts are built, because DeviceEnumText asks the current engine
    // for its devices.
    m_CurrentEngine = chosen;
    const XString video = DeviceEnumText(FALSE);
    const XString audio = DeviceEnumText(TRUE);
    ZMParameterManager *types = m_Context->GetParameterManager();
    // A second initialisation finds the types registered already.
    if (!first ||
        types->RegisterEnumType(ZM_VIDEOCAPTUREID_GUID, "Video Capture ID", video.CStr()) != ZMERR_OK)
        types->ChangeEnumDeclaration(ZM_VIDEOCAPTUREID_GUID, video.CStr());
    if (!first ||
        types->RegisterEnumType(ZM_AUDIOCAPTUREID_GUID, "Audio Capture ID", audio.CStr()) != ZMERR_OK)
        types->ChangeEnumDeclaration(ZM_AUDIOCAPTUREID_GUID, audio.CStr());
}

XString ZMVideoManager::DeviceEnumText(BOOL iAudio) {
    XString text;
    if (ZMVideoEngine *engine = GetCurrentEngine()) {
        const int count = iAudio ? engine->GetAudioDeviceCount() : engine->GetVideoDeviceCount();
        for (int i = 0; i < count; ++i) {
            XString name;
            const int result =
                iAudio ? engine->GetAudioDeviceName(i, name) : engine->GetVideoDeviceName(i, name);
            // A device without a readable name is left out, but the others keep their own index:
            // if device 1 of three fails, the text is "A=0,B=2". The value must stay the engine's
            // index, as videos are checked against the device count with it.
            if (result != 0)
                continue;
            text += EnumName(name);
            text += "=";
            text += i;
            text += ",";
        }
    }
    // Reached with no engine, no devices or no readable name; the parameter type then still has
    // one entry to show.
    if (text.Length() == 0)
        return XString("None Available=0");
    return DropLastCharacter(text);
}

// ---------------------------------------------------------------------------
// Lists

ZMVideo *ZMVideoManager::CreateVideo(const char *iName, ZMDWORD iOptions) {
    // The context creates the object by class id, so ZMCID_VIDEO must have been registered, which
    // the plug-in does when its record is requested.
    return static_cast<ZMVideo *>(m_Context->CreateObject(ZMCID_VIDEO, iName, iOptions));
}

int ZMVideoManager::AddVideo(ZMVideo *iVideo) {
    if (!iVideo)
        return -1;
    // The list is not searched first: a video is to be added once, or each event would reach it
    // twice.
    m_Videos.PushBack(iVideo);
    return 0;
}

int ZMVideoManager::RemoveVideo(ZMVideo *iVideo) {
    if (!iVideo)
        return -1;
    m_Videos.Remove(iVideo);
    return 0;
}

int ZMVideoManager::GetVideoCount() {
    return m_Videos.Size();
}

ZMVideo *ZMVideoManager::GetVideo(int iIndex) {
    return iIndex >= 0 && iIndex < m_Videos.Size() ? m_Videos[iIndex] : nullptr;
}

int ZMVideoManager::RegisterEngine(ZMVideoEngine *iEngine) {
    if (!iEngine)
        return -1;
    // The order of registration counts: the first engine in the list is the one the automatic
    // choice takes.
    m_Engines.PushBack(iEngine);
    return 0;
}

int ZMVideoManager::UnregisterEngine(ZMVideoEngine *iEngine) {
    if (!iEngine)
        return -1;
    m_Engines.Remove(iEngine);
    return 0;
}

ZMVideoEngine *ZMVideoManager::GetEngine(int iIndex) {
    return iIndex >= 0 && iIndex < m_Engines.Size() ? m_Engines[iIndex] : nullptr;
}

ZMVideoEngine *ZMVideoManager::GetEngineByName(const char *iName) {
    const XString name(iName ? iName : "");
    for (int i = 0; i < m_Engines.Size(); ++i)
        if (name == m_Engines[i]->GetName())
            return m_Engines[i];
    return nullptr;
}

ZMVideoEngine *ZMVideoManager::GetEngineByGuid(ZMGUID iGuid) {
    for (int i = 0; i < m_Engines.Size(); ++i)
        if (m_Engines[i]->GetGuid() == iGuid)
            return m_Engines[i];
    return nullptr;
}

ZMVideoEngine *ZMVideoManager::GetCurrentEngine() {
    // The range check in GetEngine turns -1, no choice made yet, into null, and likewise position
    // 0 of an empty list.
    return GetEngine(m_CurrentEngine);
}

int ZMVideoManager::GetGlobalSaveOptions() {
    return m_GlobalSaveOption;
}

void ZMVideoManager::SetGlobalSaveOptions(int iOptions) {
    m_GlobalSaveOption = iOptions;
}

float ZMVideoManager::GetScreenRateLimit() {
    return m_ScreenRateLimit;
}

void ZMVideoManager::SetScreenRateLimit(float iLimit) {
    m_ScreenRateLimit = iLimit;
}

void ZMVideoManager::UnloadAll(BOOL iVideos, BOOL iPreviews, BOOL iFlag) {
    // No state is tested here: a video or preview that is not loaded, or is already unloading,
    // answers ZMERR_OK and does nothing.
    for (int i = 0; i < m_Videos.Size(); ++i) {
        if (iVideos)
            m_Videos[i]->Unload(iFlag);
        if (iPreviews)
            m_Videos[i]->UnloadPreview(iFlag);
    }
}

void ZMVideoManager::PrepareScriptDeclarations(ZMContext *iContext) {
    if (auto *scripts = static_cast<ZSLManager *>(iContext->GetManagerByGuid(ZSL_MANAGER_GUID)))
        scripts->OpenDeclarationGroup();
}
