// Videos: errors, flags, the source and output settings and the controls.

#include "plugins/managers/ZMVideo.h"

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMMessageManager.h"
#include "engine/core/ZMPathManager.h"
#include "foundation/files/YxPathSplitter.h"
#include "plugins/managers/ZMVideoManager.h"
#include "render/engine/ZMTexture.h"

#include <algorithm>

namespace {

// These low bits share m_AuthorFlags with the save option, the display mode and the input type
// (bits 20 to 31), so a new one has to stay clear of those fields and of the texture option bits
// 0x10 and 0x40.
constexpr ZMDWORD kLoop = 0x1;
constexpr ZMDWORD kAudioEnabled = 0x2;
constexpr ZMDWORD kAuthorBit4 = 0x4;
constexpr ZMDWORD kAuthorBit8 = 0x8;
// SetTextureOptions turns this on whatever its two arguments are, even when both options end up
// off.
constexpr ZMDWORD kTextureOptionsSet = 0x20;
// File input, screen display, the global save option, bits 0x2 to 0x40.
constexpr ZMDWORD kInitialAuthorFlags =
    ZMDWORD(ZM_VIDEO_FILE) | ZMDWORD(ZM_VIDEO_SCREEN) | ZMDWORD(ZM_VIDEOSAVE_GLOBAL) | 0x7E;
constexpr int kBitmapPaths = 0;

// Indexed by the code minus ZMVIDEOERR_GENERIC: the 20 texts stand for codes 500 to 519, in the
// order of ZM_VIDEO_ERROR. A code added to that range needs its text at the same place here, or
// every later text shifts.
const char *const kErrorTexts[] = {
    "Video Generic Error",
    "No video engine is available",
    "Current video engine does not support this feature",
    "Current video does not support this feature",
    "The maximum wait time has been reached",
    "This action or option change is not supported by the Current video input type (file, live, stream)",
    "This action or option change is not supported by the current video output type (screen, texture)",
    "The maximum number of playing videos has been reached",
    "Target texture is invalid",
    "A texture could not be locked",
    "Given time(s) are not valid",
    "Video info is not valid",
    "This action or option change is not supported in the current video state (playing, paused, etc.)",
    "This action or option change is not supported in the current preview state (playing, paused, etc.)",
    "This action or option change is not supported when the video is loaded",
    "This action or option change is not supported when the video is loading",
    "This action or option change is not supported when the video is not loaded",
    "This action or option change is when the video is unloading",
    "The target texture is already used by a video",
    "The stream protocol is unknown",
};

// Returns the new word and leaves storing it to the caller. Any nonzero iSet turns the bit on.
ZMDWORD WithBit(ZMDWORD iFlags, ZMDWORD iBit, BOOL iSet) {
    return iSet ? (iFlags | iBit) : (iFlags & ~iBit);
}

// An exact comparison without tolerance, used to skip telling the engine about a colour that did
// not change.
bool SameColor(const YxColor &a, const YxColor &b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool SameRect(const YxRect &a, const YxRect &b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

ZM_DEFINE_CLASS(ZMVideo, ZMCID_VIDEO, "Video");

// References to videos are parameters of the "Video" type.
void ZMVideo::Register() {
    ZMClassRegisterAssociatedParameter(ZMCID_VIDEO, GUID_VIDEO);
}

// The author flags start as 0x1210007E: a file shown on the screen, audio enabled, loop off. The
// manager may be null; Engine() then finds nothing and changes to a loaded video fail with
// ZMVIDEOERR_NOENGINE.
ZMVideo::ZMVideo(ZMContext *iContext, const char *iName)
    : ZMBeObject(iContext, iName), m_Manager(ZMGetVideoManager(iContext)), m_AuthorFlags(kInitialAuthorFlags),
      m_Color(0.0f, 0.0f, 0.0f, 1.0f / 255.0f) {
    if (m_Manager)
        m_Manager->AddVideo(this);
    // Without a context no types are registered here; SendVideoMessage asks for its type again
    // when it sends.
    if (ZMMessageManager *messages = iContext ? iContext->GetMessageManager() : nullptr)
        for (const char *type : {"OnVideoEnded", "OnVideoLoaded", "OnVideoUnloaded"})
            messages->AddMessageType(type);
}

// Both unloads come before RemoveVideo, while the manager that gives access to the engine still
// lists this video. Being called from a destructor, they run this class's versions and not
// overrides in a derived class.
ZMVideo::~ZMVideo() {
    UnloadPreview(TRUE);
    Unload(TRUE);
    if (m_Manager)
        m_Manager->RemoveVideo(this);
}

// Asked of the manager on each call and not cached, so callers have to test for null each time:
// there may be no manager or no current engine.
ZMVideoEngine *ZMVideo::Engine() const {
    return m_Manager ? m_Manager->GetCurrentEngine() : nullptr;
}

// Lets a setter record a code and return it in one statement. The setters do not reset the code
// when they succeed, so GetLastError can still give an older failure until ClearLastError is
// called.
ZMERROR ZMVideo::Fail(int iCode) {
    SetLastError(iCode);
    return iCode;
}

// The guard of the source and output setters. Their "if (ZMERROR result = ...)" form relies on
// ZMERR_OK being 0. On failure the code is already recorded, so the caller only passes it on.
ZMERROR ZMVideo::NeedUnloaded() {
    return IsLoaded() ? Fail(ZMVIDEOERR_LOADED) : ZMERR_OK;
}

// Callers store the new source first and then call this. With the record blank, m_IsValid is
// FALSE, so GetVideoInfo asks the engine again and SetLimitTimes no longer clamps to the old
// duration. The main playback needs no unloading here because the source setters have already
// passed NeedUnloaded.
void ZMVideo::ForgetSource() {
    m_Info = ZMVideoInfo();
    UnloadPreview(FALSE);
}

// ---------------------------------------------------------------------------
// Errors and flags

XString ZMVideo::GetErrorDescrition(int iCode) {
    YxMutexLock lock(m_Lock);
    // Codes below 500 belong to the general engine. The tests go upwards, so each one can rely on
    // the lower ranges being dealt with.
    if (iCode < ZMVIDEOERR_GENERIC)
        return XString(ZMGetErrorText(iCode));
    // For example 505 gives index 5, the text about the input type.
    if (iCode <= ZMVIDEOERR_UNKNOWNPROTOCOL)
        return XString(kErrorTexts[iCode - ZMVIDEOERR_GENERIC]);
    // 520 to 529 lie between the table and the engine's own range and have no text.
    if (iCode < ZMVIDEOERR_ENGINEFIRST)
        return XString("Unknown Error");
    // From 530 on the text comes from the engine that is current now, which need not be the one
    // that reported the code.
    ZMVideoEngine *engine = Engine();
    if (!engine)
        return XString("No video engine is available to describe the error");
    XString text;
    return engine->GetErrorDescription(text, iCode);
}

void ZMVideo::ClearLastError() {
    SetLastError(0);
}

int ZMVideo::GetLastError() {
    YxMutexLock lock(m_Lock);
    return m_LastError;
}

void ZMVideo::SetLastError(int iCode) {
    YxMutexLock lock(m_Lock);
    m_LastError = iCode;
}

ZMDWORD ZMVideo::GetAuthorFlags() {
    YxMutexLock lock(m_Lock);
    return m_AuthorFlags;
}

ZMDWORD ZMVideo::GetRuntimeFlags() {
    YxMutexLock lock(m_Lock);
    return m_RuntimeFlags;
}

// The initial runtime word is 0x01010000, which reads as ZM_VIDEO_INVALID both here and in
// GetPreviewState.
ZM_VIDEO_STATE ZMVideo::GetState() {
    YxMutexLock lock(m_Lock);
    return ZM_VIDEO_STATE(m_RuntimeFlags & 0xFF000000);
}

// Shifting back up by 8 lets the preview use the same enum: a playing preview is stored as
// 0x00100000 and returned as 0x10000000, ZM_VIDEO_PLAYING.
ZM_VIDEO_STATE ZMVideo::GetPreviewState() {
    YxMutexLock lock(m_Lock);
    return ZM_VIDEO_STATE((m_RuntimeFlags & 0x00FF0000) << 8);
}

// Replaces the top byte only. The preview's state and the low bits such as ZM_VIDEO_CANSEEK
// survive a change of state, so they have to be cleared separately through ModifyRuntimeFlags.
void ZMVideo::SetState(ZM_VIDEO_STATE iState) {
    YxMutexLock lock(m_Lock);
    m_RuntimeFlags = (m_RuntimeFlags & 0x00FFFFFF) | iState;
}

// The mask clears bits 16 to 23 before the shifted state goes in, so the old state bit does not
// stay set beside the new one.
void ZMVideo::SetPreviewState(ZM_VIDEO_STATE iState) {
    YxMutexLock lock(m_Lock);
    m_RuntimeFlags = (m_RuntimeFlags & 0xFF00FFFF) | (ZMDWORD(iState) >> 8);
}

// Removal comes last, so a bit in both arguments ends up clear. This is a raw change: it does not
// test whether the video is loaded, tells the engine nothing, and can reach the type, display and
// save fields too.
void ZMVideo::ModifyAuthorFlags(ZMDWORD iAdd, ZMDWORD iRemove) {
    YxMutexLock lock(m_Lock);
    m_AuthorFlags = (m_AuthorFlags | iAdd) & ~iRemove;
}

// Works like ModifyAuthorFlags. The masks can also reach both state bytes, which SetState and
// SetPreviewState otherwise look after.
void ZMVideo::ModifyRuntimeFlags(ZMDWORD iAdd, ZMDWORD iRemove) {
    YxMutexLock lock(m_Lock);
    m_RuntimeFlags = (m_RuntimeFlags | iAdd) & ~iRemove;
}

// Loading, unloading and invalid count as not loaded. This decides both when the setters are
// refused and when changes are handed to the engine.
BOOL ZMVideo::IsLoadedState(ZM_VIDEO_STATE iState) const {
    return iState == ZM_VIDEO_PAUSED || iState == ZM_VIDEO_PLAYING || iState == ZM_VIDEO_STOPPED;
}

BOOL ZMVideo::IsLoaded() {
    return IsLoadedState(GetState());
}

BOOL ZMVideo::IsPreviewLoaded() {
    return IsLoadedState(GetPreviewState());
}

// Only stores the number that ApplyToVideo later passes to the engine; the state is set
// separately.
void ZMVideo::SetEngineHandle(int iHandle) {
    YxMutexLock lock(m_Lock);
    m_EngineHandle = iHandle;
}

void ZMVideo::SetPreviewHandle(int iHandle) {
    YxMutexLock lock(m_Lock);
    m_PreviewHandle = iHandle;
}

int ZMVideo::GetEngineHandle() {
    YxMutexLock lock(m_Lock);
    return m_EngineHandle;
}

int ZMVideo::GetPreviewHandle() {
    YxMutexLock lock(m_Lock);
    return m_PreviewHandle;
}

// ---------------------------------------------------------------------------
// Source and output

ZM_VIDEO_TYPE ZMVideo::GetType() {
    YxMutexLock lock(m_Lock);
    return ZM_VIDEO_TYPE(m_AuthorFlags & 0xF0000000);
}

ZMERROR ZMVideo::SetType(ZM_VIDEO_TYPE iType) {
    YxMutexLock lock(m_Lock);
    if (ZMERROR result = NeedUnloaded())
        return result;
    // Setting the same type again keeps the information and the preview. On a real change the file
    // name, URL and device ids stay stored, so switching back finds them again.
    if (iType != GetType()) {
        // Only the top four bits change: 0x1210007E set to ZM_VIDEO_STREAM becomes 0x4210007E.
        m_AuthorFlags = iType | (m_AuthorFlags & 0x0FFFFFFF);
        ForgetSource();
    }
    return ZMERR_OK;
}

ZM_VIDEO_DISPLAY ZMVideo::GetDisplayMode() {
    YxMutexLock lock(m_Lock);
    return ZM_VIDEO_DISPLAY(m_AuthorFlags & 0x0F000000);
}

ZMERROR ZMVideo::SetDisplayMode(ZM_VIDEO_DISPLAY iMode) {
    YxMutexLock lock(m_Lock);
    if (ZMERROR result = NeedUnloaded())
        return result;
    // The stored texture id is kept when the mode changes to the screen; GetTexture just returns
    // null until the mode is a texture again.
    m_AuthorFlags = iMode | (m_AuthorFlags & 0xF0FFFFFF);
    return ZMERR_OK;
}

ZM_VIDEO_SAVEOPTION ZMVideo::GetSaveOptions() {
    YxMutexLock lock(m_Lock);
    return ZM_VIDEO_SAVEOPTION(m_AuthorFlags & 0x00F00000);
}

ZMERROR ZMVideo::SetSaveOptions(ZM_VIDEO_SAVEOPTION iOption) {
    YxMutexLock lock(m_Lock);
    // Unlike the type and the display mode, this may change while the video is loaded.
    m_AuthorFlags = iOption | (m_AuthorFlags & 0xFF0FFFFF);
    return ZMERR_OK;
}

ZMERROR ZMVideo::SetFileName(const XString &iName) {
    YxMutexLock lock(m_Lock);
    if (ZMERROR result = NeedUnloaded())
        return result;
    // The type has to be set first: a file name is refused for live and stream videos.
    if (GetType() != ZM_VIDEO_FILE)
        return Fail(ZMVIDEOERR_INPUTTYPE);
    if (iName == m_FileName)
        return ZMERR_OK;
    // The lookup works on a copy and only proves that the name can be found. The name is stored as
    // given, so GetFilePath resolves it anew each time. A failed lookup leaves the old name and
    // its information in place.
    XString path = iName;
    ZMPathManager *paths = m_Context ? m_Context->GetPathManager() : nullptr;
    if (!paths || paths->ResolveFileName(path, kBitmapPaths) != ZMERR_OK)
        return Fail(ZMERR_INVALIDFILE);
    m_FileName = iName;
    ForgetSource();
    return ZMERR_OK;
}

XString ZMVideo::GetFileName() {
    YxMutexLock lock(m_Lock);
    YxPathSplitter parts(m_FileName.CStr());
    return XString(parts.GetName()) + parts.GetExtension();
}

XString ZMVideo::GetFilePath() {
    YxMutexLock lock(m_Lock);
    XString path = m_FileName;
    // Without a context the stored name is returned unresolved.
    if (ZMPathManager *paths = m_Context ? m_Context->GetPathManager() : nullptr)
        paths->ResolveFileName(path, kBitmapPaths);
    return path;
}

ZMERROR ZMVideo::SetVideoInputID(int iID) {
    YxMutexLock lock(m_Lock);
    if (ZMERROR result = NeedUnloaded())
        return result;
    if (GetType() != ZM_VIDEO_LIVE)
        return Fail(ZMVIDEOERR_INPUTTYPE);
    // Choosing the current device again is no change and keeps the information and the preview.
    if (iID != m_VideoInputID) {
        m_VideoInputID = iID;
        ForgetSource();
    }
    return ZMERR_OK;
}

int ZMVideo::GetVideoInputID() {
    YxMutexLock lock(m_Lock);
    return m_VideoInputID;
}

ZMERROR ZMVideo::SetAudioInputID(int iID) {
    YxMutexLock lock(m_Lock);
    if (ZMERROR result = NeedUnloaded())
        return result;
    if (GetType() != ZM_VIDEO_LIVE)
        return Fail(ZMVIDEOERR_INPUTTYPE);
    if (iID != m_AudioInputID) {
        m_AudioInputID = iID;
        ForgetSource();
    }
    return ZMERR_OK;
}

int ZMVideo::GetAudioInputID() {
    YxMutexLock lock(m_Lock);
    return m_AudioInputID;
}

ZMERROR ZMVideo::SetUrl(const XString &iUrl) {
    YxMutexLock lock(m_Lock);
    if (ZMERROR result = NeedUnloaded())
        return result;
    if (GetType() != ZM_VIDEO_STREAM)
        return Fail(ZMVIDEOERR_INPUTTYPE);
    if (iUrl == m_Url)
        return ZMERR_OK;
    // 0xFFFF is taken as "not found". Only the presence of a colon is tested: "clip.avi" is
    // refused here, while the protocol itself is not examined.
    if (iUrl.Find(':') == 0xFFFF)
        return Fail(ZMVIDEOERR_UNKNOWNPROTOCOL);
    m_Url = iUrl;
    ForgetSource();
    return ZMERR_OK;
}

XString ZMVideo::GetUrl() {
    YxMutexLock lock(m_Lock);
    return m_Url;
}

ZMERROR ZMVideo::SetAuthorBit4(BOOL iSet) {
    YxMutexLock lock(m_Lock);
    // Only stores the bit, loaded or not; SetAuthorBit8 also hands its change to a loaded video.
    m_AuthorFlags = WithBit(m_AuthorFlags, kAuthorBit4, iSet);
    return ZMERR_OK;
}

BOOL ZMVideo::GetAuthorBit4() {
    YxMutexLock lock(m_Lock);
    return (m_AuthorFlags & kAuthorBit4) != 0;
}

ZMERROR ZMVideo::SetTexture(ZMTexture *iTexture) {
    YxMutexLock lock(m_Lock);
    if (ZMERROR result = NeedUnloaded())
        return result;
    // A new video displays on the screen, so SetDisplayMode(ZM_VIDEO_TEXTURE) has to come before
    // the first SetTexture.
    if (!TextureDisplay())
        return Fail(ZMVIDEOERR_OUTPUTTYPE);
    // Passing null clears the target, since id 0 stands for no texture.
    m_TextureID = iTexture ? iTexture->GetID() : 0;
    return ZMERR_OK;
}

ZMTexture *ZMVideo::GetTexture() {
    YxMutexLock lock(m_Lock);
    return TextureDisplay() ? Texture() : nullptr;
}

ZMERROR ZMVideo::SetTextureOptions(BOOL iAutoFormat, BOOL iNonPowerOfTwo) {
    YxMutexLock lock(m_Lock);
    if (ZMERROR result = NeedUnloaded())
        return result;
    if (!TextureDisplay())
        return Fail(ZMVIDEOERR_OUTPUTTYPE);
    m_AuthorFlags = WithBit(m_AuthorFlags, ZM_VIDEO_TEXAUTOFORMAT, iAutoFormat);
    m_AuthorFlags = WithBit(m_AuthorFlags, ZM_VIDEO_TEXNONPOW2, iNonPowerOfTwo) | kTextureOptionsSet;
    return ZMERR_OK;
}

void ZMVideo::GetTextureOptions(int &oAutoFormat, int &oNonPowerOfTwo) {
    YxMutexLock lock(m_Lock);
    // These are the masked bits, 0x40 and 0x10 when set, and not 1. Compare them with 0, not with
    // TRUE.
    oAutoFormat = int(m_AuthorFlags & ZM_VIDEO_TEXAUTOFORMAT);
    oNonPowerOfTwo = int(m_AuthorFlags & ZM_VIDEO_TEXNONPOW2);
}

// ---------------------------------------------------------------------------
// Controls

ZMERROR ZMVideo::ApplyToVideo(int iChange, ZMDWORD iNeeded) {
    ZMVideoEngine *engine = Engine();
    // The engine gets only its handle and the kind of change, not the value, so callers store the
    // new value in the video first and put the old one back on an error. The code is returned
    // without being recorded; callers do that through Fail.
    if (!engine)
        return ZMVIDEOERR_NOENGINE;
    // An iNeeded of 0 skips the test. With several bits, one of them being present is enough.
    if (iNeeded && !(m_RuntimeFlags & iNeeded))
        return ZMVIDEOERR_VIDEOUNSUPPORTED;
    return engine->ApplyChange(m_EngineHandle, iChange);
}

// The engine's answer is dropped: a preview that refuses a change neither undoes the value nor
// makes the setter fail.
void ZMVideo::ApplyToPreview(int iChange) {
    if (ZMVideoEngine *engine = IsPreviewLoaded() ? Engine() : nullptr)
        engine->ApplyChange(m_PreviewHandle, iChange);
}

ZMERROR ZMVideo::SetDestination(const YxRect &iRect) {
    YxMutexLock lock(m_Lock);
    if (GetDisplayMode() != ZM_VIDEO_SCREEN)
        return Fail(ZMVIDEOERR_OUTPUTTYPE);
    if (SameRect(iRect, m_Destination))
        return ZMERR_OK;
    // A right or bottom of 0 is accepted whatever the left or top: (100, 50, 0, 0) passes, while
    // (100, 50, 80, 200) fails because 80 is less than 100 and not 0. Equal edges pass as well.
    const bool valid = iRect.left >= 0 && iRect.top >= 0 && (iRect.right >= iRect.left || iRect.right == 0) &&
                       (iRect.bottom >= iRect.top || iRect.bottom == 0);
    if (!valid)
        return Fail(ZMERR_INVALIDPARAMETER);
    // Kept so that a refusal leaves GetDestination reporting the rectangle still in use. The
    // preview is not told of this change.
    const YxRect old = m_Destination;
    m_Destination = iRect;
    if (IsLoaded())
        if (ZMERROR result = ApplyToVideo(ZM_VIDEOCHANGE_DESTINATION)) {
            m_Destination = old;
            return Fail(result);
        }
    return ZMERR_OK;
}

YxRect ZMVideo::GetDestination() {
    YxMutexLock lock(m_Lock);
    return m_Destination;
}

ZMERROR ZMVideo::SetAuthorBit8(BOOL iSet) {
    YxMutexLock lock(m_Lock);
    // iSet is reduced to true or false first, as the getter returns 0 or 1; otherwise a caller
    // passing 5 would look like a change each time.
    if ((iSet != 0) == GetAuthorBit8())
        return ZMERR_OK;
    const ZMDWORD old = m_AuthorFlags;
    m_AuthorFlags = WithBit(m_AuthorFlags, kAuthorBit8, iSet);
    if (IsLoaded())
        if (ZMERROR result = ApplyToVideo(ZM_VIDEOCHANGE_AUTHORBIT8)) {
            m_AuthorFlags = old;
            return Fail(result);
        }
    return ZMERR_OK;
}

BOOL ZMVideo::GetAuthorBit8() {
    YxMutexLock lock(m_Lock);
    return (m_AuthorFlags & kAuthorBit8) != 0;
}

ZMERROR ZMVideo::EnableAudio(BOOL iEnable) {
    YxMutexLock lock(m_Lock);
    if (ZMERROR result = NeedUnloaded())
        return result;
    m_AuthorFlags = WithBit(m_AuthorFlags, kAudioEnabled, iEnable);
    // The preview is unloaded even when the setting stays the same. The video information is kept,
    // as the source has not changed.
    UnloadPreview(FALSE);
    return ZMERR_OK;
}

BOOL ZMVideo::IsAudioEnabled() {
    YxMutexLock lock(m_Lock);
    return (m_AuthorFlags & kAudioEnabled) != 0;
}

// ioValue has to be the member itself, because the engine is told only the kind of change. On a
// loaded video without ZM_VIDEO_HASSOUND, changing the volume from 1 to 0.5 stores 0.5, gets
// ZMVIDEOERR_VIDEOUNSUPPORTED, restores 1 and leaves the preview alone. On an unloaded video the
// value is stored without testing iNeeded.
ZMERROR ZMVideo::SetPlayingControl(float &ioValue, float iValue, int iChange, ZMDWORD iNeeded) {
    if (iValue == ioValue)
        return ZMERR_OK;
    const float old = ioValue;
    ioValue = iValue;
    if (IsLoaded())
        if (ZMERROR result = ApplyToVideo(iChange, iNeeded)) {
            ioValue = old;
            return Fail(result);
        }
    ApplyToPreview(iChange);
    return ZMERR_OK;
}

ZMERROR ZMVideo::SetVolume(float iVolume) {
    YxMutexLock lock(m_Lock);
    // Two separate conditions give the same code: audio switched off by EnableAudio is refused
    // here, loaded or not, and a loaded video without sound is refused in SetPlayingControl.
    if (!IsAudioEnabled())
        return Fail(ZMVIDEOERR_VIDEOUNSUPPORTED);
    return SetPlayingControl(m_Volume, iVolume, ZM_VIDEOCHANGE_VOLUME, ZM_VIDEO_HASSOUND);
}

float ZMVideo::GetVolume() {
    YxMutexLock lock(m_Lock);
    return m_Volume;
}

ZMERROR ZMVideo::SetBalance(float iBalance) {
    YxMutexLock lock(m_Lock);
    if (!IsAudioEnabled())
        return Fail(ZMVIDEOERR_VIDEOUNSUPPORTED);
    return SetPlayingControl(m_Balance, iBalance, ZM_VIDEOCHANGE_BALANCE, ZM_VIDEO_HASSOUND);
}

float ZMVideo::GetBalance() {
    YxMutexLock lock(m_Lock);
    return m_Balance;
}

ZMERROR ZMVideo::SetSpeed(float iSpeed) {
    YxMutexLock lock(m_Lock);
    return SetPlayingControl(m_Speed, iSpeed, ZM_VIDEOCHANGE_SPEED, ZM_VIDEO_CANSPEED);
}

float ZMVideo::GetSpeed() {
    YxMutexLock lock(m_Lock);
    return m_Speed;
}

ZMERROR ZMVideo::SetLoop(BOOL iLoop) {
    YxMutexLock lock(m_Lock);
    if ((iLoop != 0) == GetLoop())
        return ZMERR_OK;
    // Loop is a flag and not a float, so SetPlayingControl cannot serve it; the same store, apply
    // and restore steps are written out here.
    const ZMDWORD old = m_AuthorFlags;
    m_AuthorFlags = WithBit(m_AuthorFlags, kLoop, iLoop);
    if (IsLoaded())
        if (ZMERROR result = ApplyToVideo(ZM_VIDEOCHANGE_LOOP, ZM_VIDEO_CANSEEK)) {
            m_AuthorFlags = old;
            return Fail(result);
        }
    ApplyToPreview(ZM_VIDEOCHANGE_LOOP);
    return ZMERR_OK;
}

BOOL ZMVideo::GetLoop() {
    YxMutexLock lock(m_Lock);
    return (m_AuthorFlags & kLoop) != 0;
}

ZMERROR ZMVideo::SetLimitTimes(float iStart, float iStop) {
    YxMutexLock lock(m_Lock);
    // Compares the arguments as given, before clamping, with the stored pair, which is already
    // clamped. Repeating an out-of-range request therefore goes through the whole method again.
    if (iStart == m_LimitStart && iStop == m_LimitStop)
        return ZMERR_OK;
    const float duration = m_Info.m_Duration;
    // A duration of -1 means unknown and would be no usable upper bound, so then only negative
    // times are corrected.
    if (m_Info.m_IsValid && duration != -1.0f) {
        // With a duration of 10, limits of 4 and 25 become 4 and 10.
        iStart = std::clamp(iStart, 0.0f, duration);
        iStop = std::clamp(iStop, 0.0f, duration);
    } else {
        iStart = std::max(iStart, 0.0f);
        iStop = std::max(iStop, 0.0f);
    }
    // A stop of 0 means the end, so 5 and 0 pass. With a duration of 10, 12 and 15 both clamp to
    // 10 and are refused as an empty window. Nothing has been stored yet at this point.
    if (iStart >= iStop && iStop != 0)
        return Fail(ZMERR_INVALIDPARAMETER);
    // The engine takes both times as one change, so both are restored together.
    const float oldStart = m_LimitStart, oldStop = m_LimitStop;
    m_LimitStart = iStart;
    m_LimitStop = iStop;
    if (IsLoaded())
        if (ZMERROR result = ApplyToVideo(ZM_VIDEOCHANGE_LIMITTIMES, ZM_VIDEO_CANSEEK)) {
            m_LimitStart = oldStart;
            m_LimitStop = oldStop;
            return Fail(result);
        }
    ApplyToPreview(ZM_VIDEOCHANGE_LIMITTIMES);
    return ZMERR_OK;
}

void ZMVideo::GetLimitTimes(float *oStart, float *oStop) {
    YxMutexLock lock(m_Lock);
    if (oStart)
        *oStart = m_LimitStart;
    if (oStop)
        *oStop = m_LimitStop;
}

void ZMVideo::SetVideoPriority(int iPriority) {
    YxMutexLock lock(m_Lock);
    const int old = m_VideoPriority;
    m_VideoPriority = iPriority;
    // There is no result to return, and the refusal is not recorded as the last error either. The
    // early return keeps the preview from being given a priority that was taken back.
    if (IsLoaded() && ApplyToVideo(ZM_VIDEOCHANGE_PRIORITY) != ZMERR_OK) {
        m_VideoPriority = old;
        return;
    }
    ApplyToPreview(ZM_VIDEOCHANGE_PRIORITY);
}

int ZMVideo::GetVideoPriority() {
    YxMutexLock lock(m_Lock);
    return m_VideoPriority;
}

const ZMVideoInfo *ZMVideo::GetVideoInfo() {
    YxMutexLock lock(m_Lock);
    // The engine is looked up only while the record is not valid, so a valid one is returned
    // without another call.
    if (ZMVideoEngine *engine = m_Info.m_IsValid ? nullptr : Engine())
        engine->GetVideoInfo(this, &m_Info);
    // Never null, so callers test m_IsValid instead. The pointer leads into the video itself: it
    // lasts no longer than the video, and its contents are blanked when the source changes.
    return &m_Info;
}

ZMERROR ZMVideo::SetColor(const YxColor &iColor) {
    YxMutexLock lock(m_Lock);
    if (SameColor(iColor, m_Color))
        return ZMERR_OK;
    const YxColor old = m_Color;
    m_Color = iColor;
    // An unloaded video just keeps the colour. As with the destination, the preview is not told.
    if (IsLoaded())
        if (ZMERROR result = ApplyToVideo(ZM_VIDEOCHANGE_COLOR)) {
            m_Color = old;
            return Fail(result);
        }
    return ZMERR_OK;
}

YxColor ZMVideo::GetColor() {
    YxMutexLock lock(m_Lock);
    return m_Color;
}

// ---------------------------------------------------------------------------
// Callbacks and messages

BOOL ZMVideo::AddCallback(int iKind, ZMVIDEOCALLBACK iFunction, void *iUserData) {
    YxMutexLock lock(m_Lock);
    if (iKind < 0 || iKind >= kCallbackKinds || !iFunction)
        return FALSE;
    XArray<Callback> &list = m_Callbacks[iKind];
    // A function is listed once per kind. Adding it again succeeds but keeps the first user data;
    // to change that, remove the callback and add it again.
    for (int i = 0; i < list.Size(); ++i)
        if (list[i].function == iFunction)
            return TRUE;
    list.PushBack({iFunction, iUserData});
    return TRUE;
}

BOOL ZMVideo::RemoveCallback(int iKind, ZMVIDEOCALLBACK iFunction) {
    YxMutexLock lock(m_Lock);
    if (iKind < 0 || iKind >= kCallbackKinds || !iFunction)
        return FALSE;
    XArray<Callback> &list = m_Callbacks[iKind];
    for (int i = 0; i < list.Size(); ++i)
        if (list[i].function == iFunction) {
            list.RemoveAt(list.Begin() + i);
            // AddCallback lets no duplicates in, so there is nothing more to find, and the indices
            // have shifted after the removal.
            break;
        }
    // A valid request succeeds even when the function was not in the list.
    return TRUE;
}

BOOL ZMVideo::HasCallbacks(int iKind) {
    YxMutexLock lock(m_Lock);
    return iKind >= 0 && iKind < kCallbackKinds && m_Callbacks[iKind].Size() > 0;
}

void ZMVideo::CallCallbacks(int iKind, void *iArgument) {
    YxMutexLock lock(m_Lock);
    if (iKind < 0 || iKind >= kCallbackKinds)
        return;
    // A callback may remove itself meanwhile.
    XArray<Callback> list;
    // The loop runs over this copy, so a callback removed during the round is still called in it,
    // and one added waits for the next round. The lock is held throughout: a callback may use the
    // video on this thread, while other threads wait.
    list = m_Callbacks[iKind];
    for (int i = 0; i < list.Size(); ++i)
        list[i].function(this, iKind, iArgument, list[i].userData);
}

void ZMVideo::SendVideoMessage(const char *iMessageType) {
    YxMutexLock lock(m_Lock);
    ZMMessageManager *messages = m_Context ? m_Context->GetMessageManager() : nullptr;
    const int type = messages ? messages->AddMessageType(iMessageType) : -1;
    // The -1 above stands for a missing message manager, so this test also protects the call from
    // a null pointer.
    if (type >= 0)
        messages->SendMessageSingle(type, this, nullptr);
}
