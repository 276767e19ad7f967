#pragma once
// What a video engine offers the video manager and the videos. An engine
// is a manager of its own (its manager name is its display name, its
// manager GUID identifies it) that registers with the video manager; the
// videos reach it only through ZMVideoManager::GetCurrentEngine and call it
// under their own lock. Handles are the engine's numbers of a loaded video
// or preview, handed back through ZMVideo::SetEngineHandle and
// SetPreviewHandle. The system itself holds no engine.

#include "engine/core/ZMBaseManager.h"
#include "foundation/containers/XString.h"

class ZMVideo;
struct ZMVideoInfo;

// Capabilities (GetCapabilities).
enum ZM_VIDEOENGINE_CAPS : ZMDWORD {
    ZM_VIDEOENGINE_FILE = 0x1,
    ZM_VIDEOENGINE_LIVE = 0x2,
    ZM_VIDEOENGINE_STREAM = 0x4,
    ZM_VIDEOENGINE_TEXTURE = 0x8,
    // Screen output, and previews.
    ZM_VIDEOENGINE_SCREEN = 0x10,
};

// What ApplyChange hands to a loaded video.
enum ZM_VIDEO_CHANGE : int {
    ZM_VIDEOCHANGE_DESTINATION = 1,
    ZM_VIDEOCHANGE_COLOR = 2,
    ZM_VIDEOCHANGE_AUTHORBIT8 = 3,
    ZM_VIDEOCHANGE_LIMITTIMES = 4,
    ZM_VIDEOCHANGE_BALANCE = 5,
    ZM_VIDEOCHANGE_VOLUME = 6,
    ZM_VIDEOCHANGE_SPEED = 7,
    ZM_VIDEOCHANGE_LOOP = 8,
    ZM_VIDEOCHANGE_PRIORITY = 9,
};

class ZMVideoEngine : public ZMBaseManager {
public:
    using ZMBaseManager::ZMBaseManager;

    // Not 0: the value that names the engine in "Video/Engine".
    virtual int GetEngineId() = 0;
    // The text of one of the engine's codes (530 and above), in oText.
    virtual XString &GetErrorDescription(XString &oText, int iCode) = 0;
    virtual ZMDWORD GetCapabilities(ZMContext *iContext) = 0;
    virtual void GetVideoInfo(ZMVideo *iVideo, ZMVideoInfo *oInfo) = 0;
    // Capture devices, by index from 0; an unknown name gives a negative
    // index, a name is given with 0.
    virtual int GetVideoDeviceCount() = 0;
    virtual int GetVideoDeviceIndex(const char *iName) = 0;
    virtual int GetVideoDeviceName(int iIndex, XString &oName) = 0;
    virtual int GetAudioDeviceCount() = 0;
    virtual int GetAudioDeviceIndex(const char *iName) = 0;
    virtual int GetAudioDeviceName(int iIndex, XString &oName) = 0;
    // 0 when the load was accepted (the engine then sets the state and the
    // handle); a preview gives its target, a normal load null.
    virtual ZMERROR LoadVideo(ZMVideo *iVideo, void *iPreviewTarget) = 0;
    virtual ZMERROR UnloadVideo(int iHandle, BOOL iFlag) = 0;
    virtual ZMERROR ApplyChange(int iHandle, int iChange) = 0;
    virtual ZMERROR PlayVideo(int iHandle) = 0;
    virtual ZMERROR PauseVideo(int iHandle) = 0;
    virtual ZMERROR StopVideo(int iHandle) = 0;
    virtual ZMERROR SeekVideo(int iHandle, float iSeconds) = 0;
    virtual float GetVideoTime(int iHandle) = 0;
};
