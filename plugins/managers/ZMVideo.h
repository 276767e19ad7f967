#pragma once
// A video (class ZMCID_VIDEO): one source (a file, a pair of live capture
// devices or a stream URL), one output (a texture or a rectangle of the
// screen), its playing controls and its state. The video keeps and saves
// all of this itself; whatever needs decoding goes to the video engine that
// the video manager chose (ZMVideoEngine.h), which reports progress back
// through SetState, ModifyRuntimeFlags, the handles and the callbacks.
// Without an engine every such operation fails with ZMVIDEOERR_NOENGINE.
//
// A second, independent playback, the preview, has its own state, handle
// and time. Every operation holds the video's re-entrant lock, also across
// the engine calls (which may call back into the video on any thread).

#include "engine/core/ZMBeObject.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XString.h"
#include "foundation/geometry/YxRect.h"
#include "foundation/math/YxColor.h"
#include "foundation/system/YxMutex.h"

class ZMTexture;
class ZMVideo;
class ZMVideoEngine;
class ZMVideoManager;

constexpr ZM_CLASSID ZMCID_VIDEO = 57;

// The input type: bits 28-31 of the author flags.
enum ZM_VIDEO_TYPE : ZMDWORD {
    ZM_VIDEO_FILE = 0x10000000,
    ZM_VIDEO_LIVE = 0x20000000,
    ZM_VIDEO_STREAM = 0x40000000,
};

// The output: bits 24-27 of the author flags.
enum ZM_VIDEO_DISPLAY : ZMDWORD {
    ZM_VIDEO_TEXTURE = 0x1000000,
    ZM_VIDEO_SCREEN = 0x2000000,
};

// How a saved composition keeps the file: bits 20-23 of the author flags.
enum ZM_VIDEO_SAVEOPTION : ZMDWORD {
    ZM_VIDEOSAVE_GLOBAL = 0x100000,
    ZM_VIDEOSAVE_INTERNAL = 0x200000,
    ZM_VIDEOSAVE_EXTERNAL = 0x400000,
};

// The low author bits that have a name.
enum ZM_VIDEO_AUTHOR_FLAGS : ZMDWORD {
    ZM_VIDEO_TEXNONPOW2 = 0x10,
    ZM_VIDEO_TEXAUTOFORMAT = 0x40,
};

// The state: bits 24-31 of the runtime word (the preview's sits in bits
// 16-23, shifted right by 8).
enum ZM_VIDEO_STATE : ZMDWORD {
    ZM_VIDEO_INVALID = 0x1000000,
    ZM_VIDEO_LOADING = 0x2000000,
    ZM_VIDEO_UNLOADING = 0x4000000,
    ZM_VIDEO_PAUSED = 0x8000000,
    ZM_VIDEO_PLAYING = 0x10000000,
    ZM_VIDEO_STOPPED = 0x20000000,
};

// What the engine reports of a loaded video: the low bits of the runtime word.
enum ZM_VIDEO_RUNTIME_FLAGS : ZMDWORD {
    ZM_VIDEO_FINISHED = 1,
    ZM_VIDEO_CANSEEK = 2,
    ZM_VIDEO_CANSPEED = 4,
    ZM_VIDEO_CANSPEEDBACK = 8,
    ZM_VIDEO_CANLOOP = 16,
};
// The runtime bit of a video that has sound.
constexpr ZMDWORD ZM_VIDEO_HASSOUND = 0x20;

// The videos' own error codes (GetErrorDescrition gives their texts).
enum ZM_VIDEO_ERROR : int {
    ZMVIDEOERR_GENERIC = 500,
    ZMVIDEOERR_NOENGINE = 501,
    ZMVIDEOERR_ENGINEUNSUPPORTED = 502,
    ZMVIDEOERR_VIDEOUNSUPPORTED = 503,
    ZMVIDEOERR_MAXWAITTIME = 504,
    ZMVIDEOERR_INPUTTYPE = 505,
    ZMVIDEOERR_OUTPUTTYPE = 506,
    ZMVIDEOERR_MAXPLAYING = 507,
    ZMVIDEOERR_INVALIDTEXTURE = 508,
    ZMVIDEOERR_TEXTURELOCK = 509,
    ZMVIDEOERR_INVALIDTIMES = 510,
    ZMVIDEOERR_INVALIDINFO = 511,
    ZMVIDEOERR_VIDEOSTATE = 512,
    ZMVIDEOERR_PREVIEWSTATE = 513,
    ZMVIDEOERR_LOADED = 514,
    ZMVIDEOERR_LOADING = 515,
    ZMVIDEOERR_NOTLOADED = 516,
    ZMVIDEOERR_UNLOADING = 517,
    ZMVIDEOERR_TEXTUREUSED = 518,
    ZMVIDEOERR_UNKNOWNPROTOCOL = 519,
    // From here on the engine describes its own codes.
    ZMVIDEOERR_ENGINEFIRST = 530,
};

// What the engine tells of a video; all zero until it fills it.
struct ZMVideoInfo {
    float m_Duration = 0; // seconds, -1 when unknown
    int m_Width = 0;
    int m_Height = 0;
    BOOL m_IsInterlaced = FALSE;
    float m_ImagePerSec = 0;
    XString m_VideoFormat;
    int m_AudioChannel = 0;
    int m_SamplingRate = 0;
    int m_SamplingSize = 0;
    XString m_AudioFormat;
    BOOL m_IsValid = FALSE;
};

// The engine's progress reports of one kind (0 to 3); their meaning is the engine's.
typedef void (*ZMVIDEOCALLBACK)(ZMVideo *iVideo, int iKind, void *iArgument, void *iUserData);

class ZMVideo : public ZMBeObject {
public:
    ZM_DECLARE_CLASS(ZMVideo)

    static constexpr int kCallbackKinds = 4;

    // Joins the context's video manager (found by its GUID) and registers the
    // video messages.
    explicit ZMVideo(ZMContext *iContext = nullptr, const char *iName = nullptr);
    // Unloads the preview and the video, then leaves the manager.
    ~ZMVideo() override;

    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    int GetMemoryOccupation() override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;

    // Errors: the codes of ZM_VIDEO_ERROR, the engine's general codes below
    // 500 and the current engine's from 530 on.
    virtual XString GetErrorDescrition(int iCode);
    virtual void ClearLastError();
    virtual int GetLastError();
    virtual void SetLastError(int iCode);

    virtual ZMDWORD GetAuthorFlags();
    virtual ZMDWORD GetRuntimeFlags();
    virtual ZM_VIDEO_STATE GetState();

    // The source. The setters need the video unloaded (ZMVIDEOERR_LOADED);
    // a new source forgets the information and unloads the preview.
    virtual ZM_VIDEO_TYPE GetType();
    virtual ZMERROR SetType(ZM_VIDEO_TYPE iType);
    virtual ZM_VIDEO_DISPLAY GetDisplayMode();
    virtual ZMERROR SetDisplayMode(ZM_VIDEO_DISPLAY iMode);
    virtual ZM_VIDEO_SAVEOPTION GetSaveOptions();
    virtual ZMERROR SetSaveOptions(ZM_VIDEO_SAVEOPTION iOption);
    // The name must resolve through the path manager (bitmap category).
    virtual ZMERROR SetFileName(const XString &iName);
    // Name and extension only.
    virtual XString GetFileName();
    // The stored name resolved through the path manager.
    virtual XString GetFilePath();
    virtual ZMERROR SetVideoInputID(int iID);
    virtual int GetVideoInputID();
    virtual ZMERROR SetAudioInputID(int iID);
    virtual int GetAudioInputID();
    // The text must name a protocol (hold a ':').
    virtual ZMERROR SetUrl(const XString &iUrl);
    virtual XString GetUrl();
    virtual ZMERROR SetAuthorBit4(BOOL iSet);
    virtual BOOL GetAuthorBit4();

    // The output.
    virtual ZMERROR SetTexture(ZMTexture *iTexture);
    // Null unless the display is a texture.
    virtual ZMTexture *GetTexture();
    virtual ZMERROR SetTextureOptions(BOOL iAutoFormat, BOOL iNonPowerOfTwo);
    virtual void GetTextureOptions(int &oAutoFormat, int &oNonPowerOfTwo);

    // Playing.
    virtual ZMERROR Load();
    virtual ZMERROR Unload(BOOL iFlag = FALSE);
    virtual ZMERROR Play();
    virtual ZMERROR Pause();
    virtual ZMERROR Stop();
    // A relative time is a fraction of the playing window.
    virtual ZMERROR Seek(float iTime, BOOL iRelative);
    // Copies the current image into the target texture's first slot, which
    // must have the size of the video's texture.
    virtual ZMERROR CaptureImage(ZMTexture *iTarget);
    // Seconds, or with iRelative the fraction of the playing window (-1
    // without valid information).
    virtual float GetPlayingTime(BOOL iRelative);
    virtual int GetPlayingFrame();

    // Controls; a loaded video hands changes to the engine and takes the old
    // value back when the engine refuses.
    virtual ZMERROR SetDestination(const YxRect &iRect);
    virtual YxRect GetDestination();
    virtual ZMERROR SetAuthorBit8(BOOL iSet);
    virtual BOOL GetAuthorBit8();
    virtual ZMERROR EnableAudio(BOOL iEnable);
    virtual BOOL IsAudioEnabled();
    virtual ZMERROR SetVolume(float iVolume);
    virtual float GetVolume();
    virtual ZMERROR SetBalance(float iBalance);
    virtual float GetBalance();
    virtual ZMERROR SetLoop(BOOL iLoop);
    virtual BOOL GetLoop();
    virtual ZMERROR SetSpeed(float iSpeed);
    virtual float GetSpeed();
    // Seconds; a stop of 0 plays to the end.
    virtual ZMERROR SetLimitTimes(float iStart, float iStop);
    virtual void GetLimitTimes(float *oStart, float *oStop);
    virtual void SetVideoPriority(int iPriority);
    virtual int GetVideoPriority();
    // Asks the engine when the record is not valid yet.
    virtual const ZMVideoInfo *GetVideoInfo();

    virtual BOOL AddCallback(int iKind, ZMVIDEOCALLBACK iFunction, void *iUserData);
    virtual BOOL RemoveCallback(int iKind, ZMVIDEOCALLBACK iFunction);
    // 0 when the current engine can load the video as it is configured.
    virtual ZMERROR CheckLoadSupport();
    virtual ZMERROR SetColor(const YxColor &iColor);
    virtual YxColor GetColor();

    // For the engine.
    virtual void SetEngineHandle(int iHandle);
    virtual void SetPreviewHandle(int iHandle);
    virtual BOOL IsLoaded();
    virtual BOOL IsPreviewLoaded();
    virtual void ModifyAuthorFlags(ZMDWORD iAdd, ZMDWORD iRemove);
    virtual void ModifyRuntimeFlags(ZMDWORD iAdd, ZMDWORD iRemove);
    virtual ZM_VIDEO_STATE GetPreviewState();
    virtual void SetState(ZM_VIDEO_STATE iState);
    virtual void SetPreviewState(ZM_VIDEO_STATE iState);

    // The preview.
    virtual ZMERROR LoadPreview(void *iTarget);
    virtual ZMERROR UnloadPreview(BOOL iFlag);
    virtual ZMERROR PlayPreview();
    virtual ZMERROR PausePreview();
    virtual ZMERROR StopPreview();
    virtual ZMERROR SeekPreview(float iTime, BOOL iRelative);
    virtual float GetPreviewPlayingTime(BOOL iRelative);

    // Registers the type when new; sends it to this video alone.
    virtual void SendVideoMessage(const char *iMessageType);
    virtual BOOL HasCallbacks(int iKind);
    virtual void CallCallbacks(int iKind, void *iArgument);

    // For the manager.
    virtual int UpdatePlayingTimes();
    virtual void FreeTextureVideoMemory();
    // Unloads when the video draws into one of the textures.
    virtual void OnTexturesDeleted(const XArray<ZMObject *> &iTextures);
    virtual void ResumeEnginePlayback();
    // The three leave the state as it is.
    virtual void SuspendPlayback();
    virtual void PauseEnginePlayback();
    virtual void ResumePlayback();

    // The engine handle of the video and of its preview.
    int GetEngineHandle();
    int GetPreviewHandle();

private:
    friend class ZMVideoManager;

    struct Callback {
        ZMVIDEOCALLBACK function;
        void *userData;
    };
    ZMVideoEngine *Engine() const;
    // Stores and returns the code.
    ZMERROR Fail(int iCode);
    ZMERROR NeedUnloaded();
    void ForgetSource();
    BOOL TextureDisplay() const { return (m_AuthorFlags & ZM_VIDEO_TEXTURE) != 0; }
    void TextureToSystemMemory();
    // The texture set, while it exists.
    ZMTexture *Texture() const;
    // The time of a fraction of the playing window; FALSE without valid information.
    BOOL RelativeToTime(float &ioTime) const;
    // The parts shared by the video's playback and the preview's.
    ZM_VIDEO_STATE StateOf(BOOL iPreview) const;
    void SetStateOf(BOOL iPreview, ZM_VIDEO_STATE iState);
    BOOL IsLoadedState(ZM_VIDEO_STATE iState) const;
    ZMERROR LoadFor(void *iTarget, BOOL iPreview);
    ZMERROR UnloadFor(BOOL iPreview, BOOL iFlag);
    ZMERROR PlayFor(BOOL iPreview);
    ZMERROR PauseFor(BOOL iPreview);
    ZMERROR StopFor(BOOL iPreview);
    float PlayingTimeFor(float iTime, BOOL iRelative) const;
    ZMERROR SetPlayingControl(float &ioValue, float iValue, int iChange, ZMDWORD iNeeded);
    // The change handed to the loaded video; ZMVIDEOERR_VIDEOUNSUPPORTED
    // when the needed runtime bit is missing, else the engine's answer.
    ZMERROR ApplyToVideo(int iChange, ZMDWORD iNeeded = 0);
    void ApplyToPreview(int iChange);
    XString DeviceName(BOOL iAudio, int iID);
    int DeviceIndex(BOOL iAudio, const XString &iName);
    void LoadSource(ZMStateChunk *iChunk);
    XString ReadText(ZMStateChunk *iChunk);

    ZMVideoManager *m_Manager = nullptr;
    ZMDWORD m_AuthorFlags;
    YxRect m_Destination;
    YxColor m_Color;
    // Kept by id: a texture deleted meanwhile is simply not found.
    ZM_ID m_TextureID = 0;
    float m_Volume = 1.0f;
    float m_Balance = 0.0f;
    float m_Speed = 1.0f;
    float m_LimitStart = 0.0f;
    float m_LimitStop = 0.0f;
    XString m_FileName;
    XString m_Url;
    int m_VideoInputID = 0;
    int m_AudioInputID = 0;
    ZMVideoInfo m_Info;
    ZMDWORD m_RuntimeFlags = ZM_VIDEO_INVALID | (ZM_VIDEO_INVALID >> 8);
    float m_PlayingTime = 0;
    float m_PreviewPlayingTime = 0;
    int m_LastError = 0;
    mutable YxMutex m_Lock;
    int m_EngineHandle = 0;
    int m_PreviewHandle = 0;
    void *m_PreviewTarget = nullptr;
    int m_VideoPriority = 0;
    XArray<Callback> m_Callbacks[kCallbackKinds];
};
