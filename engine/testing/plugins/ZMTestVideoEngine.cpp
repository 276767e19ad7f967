/*
 * Plays a video engine from data the test sets. Operations that act on a video add a line to the
 * log first and then answer the scripted result, so a refused call is logged too. Device, error
 * text and time queries leave no line. Loads hand out handles that later unloads use to find the
 * video again.
 */
#include "engine/testing/plugins/ZMTestVideoEngine.h"

#include "engine/core/ZMContext.h"

#include <algorithm>
#include <cstdio>

ZMTestVideoEngine::ZMTestVideoEngine(ZMContext *iContext, int iId, const char *iName)
    : ZMVideoEngine(iContext, ZMGUID(0x7E57E000 + ZMDWORD(iId), 0x71DE0), iName), m_Id(iId) {
    iContext->RegisterNewManager(this);
}

std::vector<std::string> ZMTestVideoEngine::TakeCalls() {
    std::vector<std::string> taken;
    // The swap empties the public log, so the next take holds later calls only.
    taken.swap(calls);
    return taken;
}

ZMERROR ZMTestVideoEngine::Result(const std::string &iOperation) const {
    auto result = results.find(iOperation);
    return result == results.end() ? ZMERR_OK : result->second;
}

ZMERROR ZMTestVideoEngine::Answer(const std::string &iCall, int iHandle) {
    calls.push_back(iCall + " " + std::to_string(iHandle));
    return Result(iCall);
}

XString &ZMTestVideoEngine::GetErrorDescription(XString &oText, int iCode) {
    auto text = errorTexts.find(iCode);
    oText = text == errorTexts.end() ? "" : text->second.c_str();
    return oText;
}

ZMDWORD ZMTestVideoEngine::GetCapabilities(ZMContext *) {
    calls.push_back("GetCapabilities");
    return capabilities;
}

void ZMTestVideoEngine::GetVideoInfo(ZMVideo *, ZMVideoInfo *oInfo) {
    calls.push_back("GetVideoInfo");
    *oInfo = info;
}

int ZMTestVideoEngine::IndexOf(const std::vector<std::string> &iNames, const char *iName) const {
    auto found = std::find(iNames.begin(), iNames.end(), std::string(iName ? iName : ""));
    // The first match wins when names repeat.
    return found == iNames.end() ? -1 : int(found - iNames.begin());
}

int ZMTestVideoEngine::NameOf(const std::vector<std::string> &iNames, int iIndex, XString &oName) const {
    const bool refused =
        std::find(unnamedDevices.begin(), unnamedDevices.end(), iIndex) != unnamedDevices.end();
    // A refused index leaves oName as it was.
    if (iIndex < 0 || iIndex >= int(iNames.size()) || refused)
        return -1;
    oName = iNames[iIndex].c_str();
    return 0;
}

ZMERROR ZMTestVideoEngine::LoadVideo(ZMVideo *iVideo, void *iPreviewTarget) {
    const BOOL preview = iPreviewTarget != nullptr;
    calls.push_back(preview ? "LoadVideo preview" : "LoadVideo");
    // A scripted failure uses up no handle and leaves the video untouched.
    if (ZMERROR result = Result("LoadVideo"))
        return result;
    const int handle = m_NextHandle++;
    m_Loaded[handle] = {iVideo, preview};
    if (preview)
        iVideo->SetPreviewHandle(handle);
    else
        iVideo->SetEngineHandle(handle);
    // The handle was set first, so the video already has it when its state changes.
    if (loadedState) {
        if (preview)
            iVideo->SetPreviewState(loadedState);
        else
            iVideo->SetState(loadedState);
    }
    return ZMERR_OK;
}

ZMERROR ZMTestVideoEngine::UnloadVideo(int iHandle, BOOL iFlag) {
    calls.push_back("UnloadVideo " + std::to_string(iHandle) + (iFlag ? " TRUE" : " FALSE"));
    const ZMERROR result = Result("UnloadVideo");
    auto loaded = m_Loaded.find(iHandle);
    // An unknown handle changes no video but still gets the scripted result.
    if (result == ZMERR_OK && unloadsAtOnce && loaded != m_Loaded.end()) {
        if (loaded->second.second)
            loaded->second.first->SetPreviewState(ZM_VIDEO_INVALID);
        else
            loaded->second.first->SetState(ZM_VIDEO_INVALID);
        // Forgetting the handle keeps a repeated unload from changing the video's state again.
        m_Loaded.erase(loaded);
    }
    return result;
}

ZMERROR ZMTestVideoEngine::ApplyChange(int iHandle, int iChange) {
    calls.push_back("ApplyChange " + std::to_string(iHandle) + " " + std::to_string(iChange));
    return Result("ApplyChange");
}

ZMERROR ZMTestVideoEngine::SeekVideo(int iHandle, float iSeconds) {
    char seconds[32];
    // The shortest form is logged: 2.0 becomes "2" and 1.50 becomes "1.5".
    std::snprintf(seconds, sizeof(seconds), "%g", double(iSeconds));
    calls.push_back("SeekVideo " + std::to_string(iHandle) + " " + seconds);
    if (ZMERROR result = Result("SeekVideo"))
        return result;
    // The time moves only when the seek succeeds.
    times[iHandle] = iSeconds;
    return ZMERR_OK;
}

float ZMTestVideoEngine::GetVideoTime(int iHandle) {
    // A handle that was never sought reads as 0, and the lookup adds it to the map.
    return times[iHandle];
}
