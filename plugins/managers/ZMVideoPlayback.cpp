// Videos: loading, playing, seeking, capturing, the preview and the
// manager's calls on context events.

#include "plugins/managers/ZMVideo.h"

#include "engine/core/ZMContext.h"
#include "foundation/images/YxBlitter.h"
#include "plugins/managers/ZMVideoManager.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"

namespace {

constexpr ZMDWORD kLockForReading = 2;

} // namespace

ZM_VIDEO_STATE ZMVideo::StateOf(BOOL iPreview) const {
    // The top byte of the flags holds the video's state and the byte below it the preview's, which
    // is shifted up so that both compare with the same enum values. Flags of 0x12340000 give
    // 0x12000000 for the video and 0x34000000 for the preview.
    const ZMDWORD state = iPreview ? (m_RuntimeFlags & 0x00FF0000) << 8 : m_RuntimeFlags & 0xFF000000;
    return ZM_VIDEO_STATE(state);
}

void ZMVideo::SetStateOf(BOOL iPreview, ZM_VIDEO_STATE iState) {
    if (iPreview)
        SetPreviewState(iState);
    else
        SetState(iState);
}

ZMTexture *ZMVideo::Texture() const {
    // The texture is kept as an id and looked up at each use, so no pointer to it is held between
    // calls. An id that leads to another kind of object gives null.
    ZMObject *texture = ZMGetObject(m_TextureID);
    return ZMIsChildClassOf(texture, ZMCID_TEXTURE) ? static_cast<ZMTexture *>(texture) : nullptr;
}

void ZMVideo::TextureToSystemMemory() {
    // Does nothing for screen output or without a texture, so callers need not test for either.
    if (ZMTexture *texture = TextureDisplay() ? Texture() : nullptr)
        texture->VideoToSystemMemory();
}

ZMERROR ZMVideo::CheckLoadSupport() {
    // LoadFor gets here with the lock already held by Load or LoadPreview, so the mutex has to let
    // the same thread in again.
    YxMutexLock lock(m_Lock);
    ZMVideoEngine *engine = Engine();
    if (!engine)
        return Fail(ZMVIDEOERR_NOENGINE);
    const ZMDWORD capabilities = engine->GetCapabilities(m_Context);
    ZMDWORD needed = 0;
    switch (GetType()) {
    case ZM_VIDEO_FILE:
        needed = ZM_VIDEOENGINE_FILE;
        break;
    case ZM_VIDEO_STREAM:
        needed = ZM_VIDEOENGINE_STREAM;
        break;
    case ZM_VIDEO_LIVE:
        // Live input is checked in full here and leaves needed at 0, which makes the common test
        // after the switch pass. With two capture devices, the input ids 0 and 1 are accepted.
        if (!(capabilities & ZM_VIDEOENGINE_LIVE))
            return Fail(ZMVIDEOERR_ENGINEUNSUPPORTED);
        if (m_VideoInputID < 0 || m_VideoInputID >= engine->GetVideoDeviceCount())
            return Fail(ZMERR_INVALIDPARAMETER);
        break;
    default:
        return Fail(ZMERR_INVALIDPARAMETER);
    }
    if ((capabilities & needed) != needed)
        return Fail(ZMVIDEOERR_ENGINEUNSUPPORTED);
    // A preview ignores the video's display mode and asks for screen capability alone. Texture
    // output returns inside this block, so it never needs that capability.
    if (!m_PreviewTarget) {
        const ZM_VIDEO_DISPLAY display = GetDisplayMode();
        if (display == ZM_VIDEO_TEXTURE) {
            if (!(capabilities & ZM_VIDEOENGINE_TEXTURE))
                return Fail(ZMVIDEOERR_ENGINEUNSUPPORTED);
            return Texture() ? ZMERR_OK : Fail(ZMVIDEOERR_INVALIDTEXTURE);
        }
        if (display != ZM_VIDEO_SCREEN)
            return Fail(ZMERR_INVALIDPARAMETER);
    }
    return (capabilities & ZM_VIDEOENGINE_SCREEN) ? ZMERR_OK : Fail(ZMVIDEOERR_ENGINEUNSUPPORTED);
}

// ---------------------------------------------------------------------------
// The video's playback and the preview's

ZMERROR ZMVideo::LoadFor(void *iTarget, BOOL iPreview) {
    if (StateOf(iPreview) != ZM_VIDEO_INVALID)
        return Fail(ZMVIDEOERR_LOADED);
    // Stored before the check, because CheckLoadSupport tells a preview from a normal load by this
    // target; a normal load sets it to null.
    m_PreviewTarget = iTarget;
    if (ZMERROR result = CheckLoadSupport())
        return result;
    // Set before the engine is called: the engine moves the state on by itself once it accepts,
    // and setting it afterwards would overwrite that. Engine() is not null here, as
    // CheckLoadSupport has just tested it.
    SetStateOf(iPreview, ZM_VIDEO_LOADING);
    ZMERROR result = Engine()->LoadVideo(this, iTarget);
    if (result == ZMERR_OK)
        return ZMERR_OK;
    // A refused load goes back to unloaded, otherwise the test at the top would turn down the next
    // attempt.
    SetStateOf(iPreview, ZM_VIDEO_INVALID);
    return Fail(result);
}

ZMERROR ZMVideo::UnloadFor(BOOL iPreview, BOOL iFlag) {
    const ZM_VIDEO_STATE state = StateOf(iPreview);
    if (state == ZM_VIDEO_UNLOADING || state == ZM_VIDEO_INVALID)
        return ZMERR_OK;
    float &time = iPreview ? m_PreviewPlayingTime : m_PlayingTime;
    ZMVideoEngine *engine = Engine();
    if (!engine) {
        // Nobody is left to finish the unload.
        SetStateOf(iPreview, ZM_VIDEO_INVALID);
        time = 0;
        return ZMERR_OK;
    }
    const int handle = iPreview ? m_PreviewHandle : m_EngineHandle;
    engine->StopVideo(handle);
    // The texture's content is brought to system memory after the stop and before the engine gives
    // up the video.
    if (!iPreview)
        TextureToSystemMemory();
    // As with loading, the state is set ahead of the call. With an engine present, it is the
    // engine that ends the unload and moves the state on from here.
    SetStateOf(iPreview, ZM_VIDEO_UNLOADING);
    if (ZMERROR result = engine->UnloadVideo(handle, iFlag))
        return Fail(result);
    time = 0;
    return ZMERR_OK;
}

ZMERROR ZMVideo::PlayFor(BOOL iPreview) {
    const ZM_VIDEO_STATE state = StateOf(iPreview);
    ZMVideoEngine *engine = Engine();
    if (!IsLoadedState(state) || !engine)
        return Fail(iPreview ? ZMVIDEOERR_PREVIEWSTATE : ZMVIDEOERR_NOTLOADED);
    // A video that is already playing is left alone and counts as success. The state follows only
    // when the engine accepts; the return value tells just that the video was loaded, so read the
    // state to learn whether it plays.
    if ((state == ZM_VIDEO_PAUSED || state == ZM_VIDEO_STOPPED) &&
        engine->PlayVideo(iPreview ? m_PreviewHandle : m_EngineHandle) == ZMERR_OK)
        SetStateOf(iPreview, ZM_VIDEO_PLAYING);
    return ZMERR_OK;
}

ZMERROR ZMVideo::PauseFor(BOOL iPreview) {
    const ZM_VIDEO_STATE state = StateOf(iPreview);
    ZMVideoEngine *engine = Engine();
    if (!IsLoadedState(state) || !engine)
        return Fail(iPreview ? ZMVIDEOERR_PREVIEWSTATE : ZMVIDEOERR_NOTLOADED);
    if ((state == ZM_VIDEO_PLAYING || state == ZM_VIDEO_STOPPED) &&
        engine->PauseVideo(iPreview ? m_PreviewHandle : m_EngineHandle) == ZMERR_OK) {
        if (!iPreview)
            TextureToSystemMemory();
        SetStateOf(iPreview, ZM_VIDEO_PAUSED);
    }
    return ZMERR_OK;
}

ZMERROR ZMVideo::StopFor(BOOL iPreview) {
    const ZM_VIDEO_STATE state = StateOf(iPreview);
    ZMVideoEngine *engine = Engine();
    if (!IsLoadedState(state) || !engine)
        return Fail(iPreview ? ZMVIDEOERR_PREVIEWSTATE : ZMVIDEOERR_NOTLOADED);
    const int handle = iPreview ? m_PreviewHandle : m_EngineHandle;
    if ((state == ZM_VIDEO_PAUSED || state == ZM_VIDEO_PLAYING) && engine->StopVideo(handle) == ZMERR_OK) {
        if (iPreview) {
            SeekPreview(0, FALSE);
            m_PreviewPlayingTime = engine->GetVideoTime(handle);
        } else {
            // Time 0 gets past the seek test even for a video that cannot seek. A live video
            // refuses it, which does not hinder the stop; the time is therefore read from the
            // engine below and not assumed to be 0.
            Seek(0, FALSE);
            TextureToSystemMemory();
            m_PlayingTime = engine->GetVideoTime(handle);
        }
        SetStateOf(iPreview, ZM_VIDEO_STOPPED);
    }
    return ZMERR_OK;
}

// Turns a fraction of the playable range into seconds. With a duration of 10 and limits 2 and 6,
// 0.5 gives 2 + 0.5 * 4 = 4. A stop limit of 0 means none, so limits 2 and 0 give 6. Limits past
// the end are cut to the duration. Without valid information or a known duration, ioTime stays
// unchanged.
BOOL ZMVideo::RelativeToTime(float &ioTime) const {
    const float duration = m_Info.m_Duration;
    if (!m_Info.m_IsValid || duration == -1.0f)
        return FALSE;
    const float start = m_LimitStart < duration ? m_LimitStart : duration;
    float stop = m_LimitStop < duration ? m_LimitStop : duration;
    if (stop == 0)
        stop = duration;
    ioTime = start + ioTime * (stop - start);
    return TRUE;
}

float ZMVideo::PlayingTimeFor(float iTime, BOOL iRelative) const {
    if (iTime <= 0 || !iRelative)
        return iTime;
    const float duration = m_Info.m_Duration;
    if (!m_Info.m_IsValid || duration == -1.0f)
        return -1.0f;
    // The ends of the range come from RelativeToTime itself, so both directions agree: with limits
    // 2 and 6, 0 and 1 become 2 and 6, and a time of 4 gives (4 - 2) / (6 - 2) = 0.5.
    float start = 0, stop = 1;
    RelativeToTime(start);
    RelativeToTime(stop);
    return (iTime - start) / (stop - start);
}

ZMERROR ZMVideo::Load() {
    YxMutexLock lock(m_Lock);
    return LoadFor(nullptr, FALSE);
}

ZMERROR ZMVideo::Unload(BOOL iFlag) {
    YxMutexLock lock(m_Lock);
    return UnloadFor(FALSE, iFlag);
}

ZMERROR ZMVideo::Play() {
    YxMutexLock lock(m_Lock);
    return PlayFor(FALSE);
}

ZMERROR ZMVideo::Pause() {
    YxMutexLock lock(m_Lock);
    return PauseFor(FALSE);
}

ZMERROR ZMVideo::Stop() {
    YxMutexLock lock(m_Lock);
    return StopFor(FALSE);
}

ZMERROR ZMVideo::Seek(float iTime, BOOL iRelative) {
    YxMutexLock lock(m_Lock);
    ZMVideoEngine *engine = Engine();
    if (!IsLoaded() || !engine)
        return Fail(ZMVIDEOERR_NOTLOADED);
    // Going to 0 is allowed without ZM_VIDEO_CANSEEK, since StopFor rewinds this way. Live input
    // has no position to go to at all.
    if (GetType() == ZM_VIDEO_LIVE || (iTime != 0 && !(m_RuntimeFlags & ZM_VIDEO_CANSEEK)))
        return Fail(ZMVIDEOERR_VIDEOUNSUPPORTED);
    if (iRelative && !RelativeToTime(iTime))
        return Fail(ZMVIDEOERR_INVALIDINFO);
    if (ZMERROR result = engine->SeekVideo(m_EngineHandle, iTime))
        return Fail(result);
    // Read back from the engine, which may have landed on another time than the one asked for.
    m_PlayingTime = engine->GetVideoTime(m_EngineHandle);
    return ZMERR_OK;
}

ZMERROR ZMVideo::CaptureImage(ZMTexture *iTarget) {
    YxMutexLock lock(m_Lock);
    if (!IsLoaded())
        return Fail(ZMVIDEOERR_NOTLOADED);
    if (!iTarget)
        return Fail(ZMERR_INVALIDPARAMETER);
    if (!TextureDisplay())
        return Fail(ZMVIDEOERR_OUTPUTTYPE);
    ZMTexture *texture = Texture();
    if (!texture)
        return ZMERR_OK;
    YxImageDesc source;
    // From here on the video memory is locked, so later failures are kept in result and run down
    // to the unlock at the end instead of returning at once.
    if (!texture->LockVideoMemory(source, 0, kLockForReading))
        return Fail(ZMVIDEOERR_TEXTURELOCK);
    YxImageDesc target;
    BYTE *pixels =
        iTarget->GetSystemTextureDesc(target) ? iTarget->GetBitmapData().LockSurfacePtr(0) : nullptr;
    ZMERROR result = ZMERR_OK;
    if (!pixels) {
        result = Fail(ZMVIDEOERR_TEXTURELOCK);
    } else if (target.Width != source.Width || target.Height != source.Height) {
        // The blit trusts both sizes: a smaller slot would be overrun.
        result = Fail(ZMVIDEOERR_INVALIDTEXTURE);
    } else {
        target.Image = pixels;
        YxBlitImage(source, target);
        iTarget->GetBitmapData().ReleaseSurfacePtr();
    }
    texture->UnlockVideoMemory(0);
    return result;
}

float ZMVideo::GetPlayingTime(BOOL iRelative) {
    YxMutexLock lock(m_Lock);
    return PlayingTimeFor(m_PlayingTime, iRelative);
}

int ZMVideo::GetPlayingFrame() {
    YxMutexLock lock(m_Lock);
    // Times of 0 or below and invalid information count as frame 0. Otherwise the fraction is cut
    // off: 25 images per second at 1.5 seconds give 37.5, so frame 37.
    if (!m_Info.m_IsValid || m_PlayingTime <= 0)
        return 0;
    return int(m_Info.m_ImagePerSec * m_PlayingTime);
}

// ---------------------------------------------------------------------------
// The preview

ZMERROR ZMVideo::LoadPreview(void *iTarget) {
    YxMutexLock lock(m_Lock);
    if (GetPreviewState() != ZM_VIDEO_INVALID)
        return Fail(ZMVIDEOERR_LOADED);
    // Null has to be stopped here: LoadFor would pass it on, and CheckLoadSupport would then check
    // the video's own output instead of the preview's.
    if (!iTarget)
        return Fail(ZMERR_INVALIDPARAMETER);
    return LoadFor(iTarget, TRUE);
}

ZMERROR ZMVideo::UnloadPreview(BOOL iFlag) {
    YxMutexLock lock(m_Lock);
    return UnloadFor(TRUE, iFlag);
}

ZMERROR ZMVideo::PlayPreview() {
    YxMutexLock lock(m_Lock);
    return PlayFor(TRUE);
}

ZMERROR ZMVideo::PausePreview() {
    YxMutexLock lock(m_Lock);
    return PauseFor(TRUE);
}

ZMERROR ZMVideo::StopPreview() {
    YxMutexLock lock(m_Lock);
    return StopFor(TRUE);
}

ZMERROR ZMVideo::SeekPreview(float iTime, BOOL iRelative) {
    YxMutexLock lock(m_Lock);
    ZMVideoEngine *engine = Engine();
    // Unlike Seek, neither the input type nor ZM_VIDEO_CANSEEK is tested; the engine's answer
    // decides.
    if (!IsPreviewLoaded() || !engine)
        return Fail(ZMVIDEOERR_PREVIEWSTATE);
    if (iRelative && !RelativeToTime(iTime))
        return Fail(ZMVIDEOERR_INVALIDINFO);
    if (ZMERROR result = engine->SeekVideo(m_PreviewHandle, iTime))
        return Fail(result);
    m_PreviewPlayingTime = engine->GetVideoTime(m_PreviewHandle);
    return ZMERR_OK;
}

float ZMVideo::GetPreviewPlayingTime(BOOL iRelative) {
    YxMutexLock lock(m_Lock);
    return PlayingTimeFor(m_PreviewPlayingTime, iRelative);
}

// ---------------------------------------------------------------------------
// The manager's calls

int ZMVideo::UpdatePlayingTimes() {
    YxMutexLock lock(m_Lock);
    ZMVideoEngine *engine = Engine();
    if (!engine)
        return 0;
    // The video and its preview are loaded independently and each has its own handle, so either
    // can be updated without the other.
    if (IsLoaded())
        m_PlayingTime = engine->GetVideoTime(m_EngineHandle);
    if (IsPreviewLoaded())
        m_PreviewPlayingTime = engine->GetVideoTime(m_PreviewHandle);
    return 0;
}

void ZMVideo::FreeTextureVideoMemory() {
    YxMutexLock lock(m_Lock);
    if (ZMTexture *texture = Texture())
        texture->FreeVideoMemory();
}

void ZMVideo::OnTexturesDeleted(const XArray<ZMObject *> &iTextures) {
    YxMutexLock lock(m_Lock);
    ZMTexture *texture = Texture();
    if (!texture || !iTextures.IsHere(static_cast<ZMObject *>(texture)))
        return;
    // Unloading comes before the id is cleared, because UnloadFor still reaches the texture
    // through it. A video shown on the screen keeps running and merely loses the id.
    if (TextureDisplay())
        Unload(TRUE);
    // The id may be given to another object later.
    m_TextureID = 0;
}

void ZMVideo::ResumeEnginePlayback() {
    YxMutexLock lock(m_Lock);
    const ZM_VIDEO_STATE state = GetState();
    // Only the engine is set going; the video's state stays paused or stopped, in contrast to
    // PlayFor. PauseEnginePlayback likewise leaves the state alone.
    if (ZMVideoEngine *engine = Engine())
        if (state == ZM_VIDEO_PAUSED || state == ZM_VIDEO_STOPPED)
            engine->PlayVideo(m_EngineHandle);
}

void ZMVideo::SuspendPlayback() {
    YxMutexLock lock(m_Lock);
    const ZM_VIDEO_STATE state = GetState();
    ZMVideoEngine *engine = Engine();
    // A stopped video has nothing to suspend. For the others the state is kept on purpose, as
    // ResumePlayback reads it to know what to restore, and there is no rewind as in StopFor.
    if (!engine || (state != ZM_VIDEO_PAUSED && state != ZM_VIDEO_PLAYING))
        return;
    if (engine->StopVideo(m_EngineHandle) == ZMERR_OK) {
        TextureToSystemMemory();
        m_PlayingTime = engine->GetVideoTime(m_EngineHandle);
    }
}

void ZMVideo::PauseEnginePlayback() {
    YxMutexLock lock(m_Lock);
    const ZM_VIDEO_STATE state = GetState();
    ZMVideoEngine *engine = Engine();
    if (!engine || (state != ZM_VIDEO_PLAYING && state != ZM_VIDEO_STOPPED))
        return;
    engine->PauseVideo(m_EngineHandle);
    TextureToSystemMemory();
}

void ZMVideo::ResumePlayback() {
    YxMutexLock lock(m_Lock);
    ZMVideoEngine *engine = Engine();
    if (!engine || !IsLoaded() || !m_Context || !m_Context->IsPlaying())
        return;
    // Brings the engine back in line with the state the video kept: a video suspended while
    // playing plays again, a paused one is paused, and any other loaded state is stopped.
    switch (GetState()) {
    case ZM_VIDEO_PAUSED:
        engine->PauseVideo(m_EngineHandle);
        break;
    case ZM_VIDEO_PLAYING:
        engine->PlayVideo(m_EngineHandle);
        break;
    default:
        engine->StopVideo(m_EngineHandle);
        break;
    }
}
