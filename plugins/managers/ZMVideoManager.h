#pragma once
// The video manager: every video of the context, the registered video
// engines and the one all videos use, the video settings ("Video/…" and
// "File Options/Videos"), the video parameter types and the video class's
// declarations to scripts. It decodes nothing itself; this program holds no
// video engine, so until one registers every decoding operation of a video
// fails with ZMVIDEOERR_NOENGINE. Main thread only; the videos guard
// themselves.

#include "engine/core/ZMBaseManager.h"
#include "engine/core/ZMVariable.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XString.h"
#include "plugins/managers/ZMVideo.h"
#include "plugins/managers/ZMVideoEngine.h"

constexpr ZMGUID ZM_VIDEOMANAGER_GUID(0x708e5583, 0x5fb76e88);

// The video parameter types.
constexpr ZMGUID ZM_VIDEOINPUTTYPE_GUID(0x58e654b5, 0x6a0b5336);
constexpr ZMGUID ZM_VIDEOOUTPUTTYPE_GUID(0x040904f0, 0x39d50d96);
constexpr ZMGUID ZM_VIDEOSTATE_GUID(0x0b510214, 0x16c12ee3);
constexpr ZMGUID ZM_VIDEOCAPTUREID_GUID(0x2b6b0813, 0x01a8060a);
constexpr ZMGUID ZM_AUDIOCAPTUREID_GUID(0x476d205c, 0x01c7375e);

class ZMVideoManager : public ZMBaseManager {
public:
    // Registers itself with the context.
    explicit ZMVideoManager(ZMContext *iContext);
    // The videos left forget their manager.
    ~ZMVideoManager() override;

    ZMERROR SequenceToBeDeleted(ZM_ID *iObjects, int iCount) override;
    ZMERROR PreProcess() override;
    ZMERROR OnZMInit() override;
    ZMERROR OnZMEnd() override;
    ZMERROR OnPlay() override;
    ZMERROR OnPause() override;
    ZMERROR OnReset() override;
    // Initialisation comes after every other manager's.
    int GetFunctionPriority(ZMDWORD iFunction) override;
    ZMDWORD GetValidFunctionsMask() override;

    virtual ZMVideo *CreateVideo(const char *iName, ZMDWORD iOptions = 0);
    // -1 for null.
    virtual int AddVideo(ZMVideo *iVideo);
    virtual int RemoveVideo(ZMVideo *iVideo);
    virtual int GetVideoCount();
    // Null out of range.
    virtual ZMVideo *GetVideo(int iIndex);
    // -1 for null.
    virtual int RegisterEngine(ZMVideoEngine *iEngine);
    virtual int UnregisterEngine(ZMVideoEngine *iEngine);
    // Null out of range.
    virtual ZMVideoEngine *GetEngine(int iIndex);
    // Exact names; null when none.
    virtual ZMVideoEngine *GetEngineByName(const char *iName);
    virtual ZMVideoEngine *GetEngineByGuid(ZMGUID iGuid);
    // Null until an engine is chosen.
    virtual ZMVideoEngine *GetCurrentEngine();
    virtual int GetGlobalSaveOptions();
    virtual void SetGlobalSaveOptions(int iOptions);
    virtual float GetScreenRateLimit();
    virtual void SetScreenRateLimit(float iLimit);
    virtual void UnloadAll(BOOL iVideos, BOOL iPreviews, BOOL iFlag);
    // Opens the default declaration group of the script manager, if any.
    virtual void PrepareScriptDeclarations(ZMContext *iContext);

    int GetCurrentEngineIndex() const { return m_CurrentEngine; }

private:
    class SettingsWatcher : public ZMVariableWatcher {
    public:
        explicit SettingsWatcher(ZMVideoManager *iManager) : m_Manager(iManager) {}
        void PostWrite(const char *iName) override { m_Manager->SettingChanged(iName); }

    private:
        ZMVideoManager *m_Manager;
    };

    void SettingChanged(const char *iName);
    void ChooseEngine();
    // "name=index" of each device the current engine names, or "None Available=0".
    XString DeviceEnumText(BOOL iAudio);
    void DeclareToScripts();

    SettingsWatcher m_Watcher;
    XArray<ZMVideo *> m_Videos;
    XArray<ZMVideoEngine *> m_Engines;
    XString m_EngineEnumText;
    int m_CurrentEngine = -1;
    int m_EngineChoice = 0;
    XString m_SaveOptionsText;
    int m_GlobalSaveOption = ZM_VIDEOSAVE_EXTERNAL;
    XString m_PriorityEnumText;
    int m_VideoPriority = 1;
    float m_ScreenRateLimit = 100.0f;
    int m_ExportGraph = 0;
};

// The context's video manager, or null.
ZMVideoManager *ZMGetVideoManager(ZMContext *iContext);
