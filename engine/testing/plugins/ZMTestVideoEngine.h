#pragma once
// A video engine for tests: its id, name, capabilities, capture devices,
// error texts and video information are scripted, every call it receives is
// logged as a line ("LoadVideo 1", "ApplyChange 1 6", …), and each operation
// answers the result scripted for it (0 by default). A load hands the video
// the next handle (1, 2, …) and, when asked, changes its state at once;
// otherwise the test changes the states as an engine would, later. Seeks
// move the handle's time, which GetVideoTime reports.
//
// The engine registers with its context as managers do (the context deletes
// it), not with the video manager.

#include "plugins/managers/ZMVideo.h"
#include "plugins/managers/ZMVideoEngine.h"

#include <map>
#include <string>
#include <vector>

class ZMTestVideoEngine : public ZMVideoEngine {
public:
    ZMTestVideoEngine(ZMContext *iContext, int iId, const char *iName);

    // The calls received, in order.
    std::vector<std::string> calls;
    ZMDWORD capabilities = 0x1F;
    std::vector<std::string> videoDevices;
    std::vector<std::string> audioDevices;
    // Device indices whose name is refused (a non-zero result).
    std::vector<int> unnamedDevices;
    std::map<int, std::string> errorTexts;
    // What GetVideoInfo fills in.
    ZMVideoInfo info;
    // Results by operation name ("LoadVideo", "ApplyChange", …).
    std::map<std::string, ZMERROR> results;
    // When not 0: the state a load moves the video (or preview) to at once.
    ZM_VIDEO_STATE loadedState = ZM_VIDEO_STATE(0);
    // Whether an unload ends at once (the state becomes unloaded).
    BOOL unloadsAtOnce = FALSE;
    // Playing time by handle.
    std::map<int, float> times;

    // The calls received since the last time, then forgets them.
    std::vector<std::string> TakeCalls();

    int GetEngineId() override { return m_Id; }
    XString &GetErrorDescription(XString &oText, int iCode) override;
    ZMDWORD GetCapabilities(ZMContext *iContext) override;
    void GetVideoInfo(ZMVideo *iVideo, ZMVideoInfo *oInfo) override;
    int GetVideoDeviceCount() override { return int(videoDevices.size()); }
    int GetVideoDeviceIndex(const char *iName) override { return IndexOf(videoDevices, iName); }
    int GetVideoDeviceName(int iIndex, XString &oName) override {
        return NameOf(videoDevices, iIndex, oName);
    }
    int GetAudioDeviceCount() override { return int(audioDevices.size()); }
    int GetAudioDeviceIndex(const char *iName) override { return IndexOf(audioDevices, iName); }
    int GetAudioDeviceName(int iIndex, XString &oName) override {
        return NameOf(audioDevices, iIndex, oName);
    }
    ZMERROR LoadVideo(ZMVideo *iVideo, void *iPreviewTarget) override;
    ZMERROR UnloadVideo(int iHandle, BOOL iFlag) override;
    ZMERROR ApplyChange(int iHandle, int iChange) override;
    ZMERROR PlayVideo(int iHandle) override { return Answer("PlayVideo", iHandle); }
    ZMERROR PauseVideo(int iHandle) override { return Answer("PauseVideo", iHandle); }
    ZMERROR StopVideo(int iHandle) override { return Answer("StopVideo", iHandle); }
    ZMERROR SeekVideo(int iHandle, float iSeconds) override;
    float GetVideoTime(int iHandle) override;

private:
    ZMERROR Result(const std::string &iOperation) const;
    // Logs "<call> <handle>" and answers the call's result.
    ZMERROR Answer(const std::string &iCall, int iHandle);
    int IndexOf(const std::vector<std::string> &iNames, const char *iName) const;
    int NameOf(const std::vector<std::string> &iNames, int iIndex, XString &oName) const;

    int m_Id;
    int m_NextHandle = 1;
    // The video and whether it is a preview, by handle.
    std::map<int, std::pair<ZMVideo *, BOOL>> m_Loaded;
};
