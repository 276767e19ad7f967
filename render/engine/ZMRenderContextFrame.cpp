// One frame of a render context: viewpoint, clear, scene draw (once, or
// once an eye in stereo), present, and the frame statistics; the screen
// dump of the present step and DumpToFile.

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMEnginePaths.h"
#include "engine/core/ZMTimeManager.h"
#include "engine/core/ZMUtilities.h"
#include "foundation/containers/YxStrided.h"
#include "foundation/system/YxOperatingSystem.h"
#include "platform/input/input.h"
#include "platform/system/system.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerDriver.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZMCamera.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace ZM2_3D {

namespace {

// What Clear can wipe. ZM_RENDER_CLEARVIEWPORT is left out because it says where to clear, not
// what: given alone it clears nothing.
constexpr DWORD kClearFlags = ZM_RENDER_CLEARZ | ZM_RENDER_CLEARBACK | ZM_RENDER_CLEARSTENCIL;
constexpr DWORD kResetAfterLoad = 0x20000;
constexpr int kRenderProfileCategory = 3;
// In milliseconds, since UpdateFrameRate multiplies by 1000 to get frames per second.
constexpr float kFrameRateWindow = 500.0f;
constexpr int kEyeLeft = 0;
constexpr int kEyeRight = 1;
// The values for SetDrawBuffer. They do not follow the eye numbers: the left eye is 0 but its
// buffer is 2, so DrawEye has to translate.
constexpr int kDrawBufferBoth = 0;
constexpr int kDrawBufferRight = 1;
constexpr int kDrawBufferLeft = 2;
constexpr uint32_t kKeyPollPause = 10;
const char kCameraPlaneAttribute[] = "6UjqYm2yz9RwhzNkwu6Ynhp";
const char kScreenShotName[] = "ZMScreenShot000_Color.bmp";
// The part renumbered when a dump of that number exists: "000_Color.bmp".
constexpr size_t kNumberedTail = 13;

void ReplaceAll(std::string &ioText, const std::string &iFrom, const std::string &iTo) {
    // The search resumes behind the text just put in, so a replacement that itself contains iFrom
    // is not replaced again.
    for (size_t at = ioText.find(iFrom); at != std::string::npos; at = ioText.find(iFrom, at + iTo.size()))
        ioText.replace(at, iFrom.size(), iTo);
}

BOOL IsWritableFolder(const std::string &iFolder) {
    return !iFolder.empty() && access(sys::HostPath(iFolder.c_str()).c_str(), W_OK) == 0;
}

// The program's folder, or the state folder when the program may not write there.
std::string ScreenShotFolder() {
    const std::string start = ZMGetStartPath();
    // An empty start path leaves the dump's name relative to the current folder. IsWritableFolder
    // refuses an empty path, so "." is tested in its place while the empty string is still what is
    // returned.
    if (IsWritableFolder(start.empty() ? "." : start))
        return start;
    std::string state;
    // Without a state folder the start path is returned after all, although it did not pass the
    // test above.
    if (!sys::MakeUserFolder(sys::UserFolder::State, state))
        return start;
    // The caller joins the file name straight to the result, hence the closing slash. Reading the
    // last character counts on a successful MakeUserFolder giving a path that is not empty.
    return state.back() == '/' ? state : state + "/";
}

} // namespace

void ZMRenderContext::ResetFrameRate() {
    // The count and the watch must restart together, since the rate is one divided by the other.
    m_FramesSinceUpdate = 0;
    m_SmoothedFrameRate = 0.0f;
    m_FrameRateWatch.Reset();
}

// Measures over windows of more than 500 ms, as single frames would make the figure jump about.
// Until a window is full, m_Stats.FrameRate keeps its last value, and the settings receive that.
void ZMRenderContext::UpdateFrameRate() {
    const float elapsed = m_FrameRateWatch.Current();
    if (elapsed > kFrameRateWindow) {
        // 30 frames in 600 ms give 30 / 600 * 1000 = 50 frames a second.
        const float rate = float(m_FramesSinceUpdate) / elapsed * 1000.0f;
        // The new window weighs nine tenths. After a reset to 0, a steady 60 reads 54 after the
        // first window and 59.4 after the second.
        m_SmoothedFrameRate = 0.9f * rate + 0.1f * m_SmoothedFrameRate;
        m_FramesSinceUpdate = 0;
        m_FrameRateWatch.Reset();
        m_Stats.FrameRate = m_SmoothedFrameRate;
    }
    m_RenderManager->GetSettings().AverageFps = m_Stats.FrameRate;
}

// Zeroes the statistics except three figures. The frame rate changes only once a window, and the
// present time is not measured until the frame's end, so clearing them would show 0 in between.
void ZMRenderContext::StartFrameStatistics() {
    const ZMRenderStats kept = m_Stats;
    m_Stats = ZMRenderStats();
    m_Stats.FrameRate = kept.FrameRate;
    m_Stats.PresentTime = kept.PresentTime;
    m_Stats.ClearTime = kept.ClearTime;
    // The rasterizer counts what it draws straight into this context's statistics. Needs a
    // rasterizer context, which Render checks beforehand.
    m_RasterizerContext->m_Stats = &m_Stats.Drawn;
}

// Follows an attribute of the attached camera to the entity its parameter refers to, and gives
// null when a link on the way is missing. Render keeps the result in m_CameraPlane, where DrawEye
// looks at it.
ZM3dEntity *ZMRenderContext::FindCameraPlane() {
    ZMCamera *camera = m_Scene->GetAttachedCamera();
    ZMAttributeManager *attributes = m_Context->GetAttributeManager();
    if (!camera || !camera->GetAttributeCount() || !attributes)
        return nullptr;
    const int type = attributes->GetAttributeTypeByName(kCameraPlaneAttribute);
    ZMObject *parameter = type >= 0 ? camera->GetAttributeParameter(type) : nullptr;
    // The first cast relies on this attribute holding a ZMParameter; the object it refers to has
    // its class tested before it is taken as an entity.
    ZMObject *plane = parameter ? static_cast<ZMParameter *>(parameter)->GetValueObject() : nullptr;
    return ZMIsChildClassOf(plane, ZMCID_3DENTITY) ? static_cast<ZM3dEntity *>(plane) : nullptr;
}

// Runs a frame in fixed order: statistics, viewpoint, clear and scene, present, frame rate. An
// error returns at once, so a frame that failed to draw is neither presented nor counted in the
// profile.
ZMERROR ZMRenderContext::Render(DWORD iOptions) {
    YxTimeProfiler watch;
    if (!m_Active)
        return ZMERR_RENDERCONTEXTINACTIVE;
    if (!m_RasterizerContext)
        return ZMERR_INVALIDRENDERCONTEXT;
    StartFrameStatistics();
    const DWORD options = EffectiveOptions(iOptions);
    PrepareViewpoint(options);
    m_CameraPlane = FindCameraPlane();
    BeginRenderRecord(options);
    ZMERROR result = ZMERR_OK;
    // DrawStereo takes over when either a stereo mode is set or the driver itself is in stereo. It
    // clears for each eye, so there is no Clear on that path here.
    if (m_StereoMode == 0 && !m_RasterizerDriver->m_Stereo) {
        if ((result = Clear(options, 0)) != ZMERR_OK || (result = DrawScene(options)) != ZMERR_OK)
            return result;
    } else if ((result = DrawStereo(options)) != ZMERR_OK) {
        return result;
    }
    if ((result = BackToFront(options)) != ZMERR_OK)
        return result;
    UpdateFrameRate();
    m_Context->AddProfileTime(kRenderProfileCategory, watch.Current());
    return ZMERR_OK;
}

// Prepares everything for one eye, after which DrawStereo draws the scene. The draw buffer has to
// be chosen before Clear, or the clearing would go to the other eye's buffer.
void ZMRenderContext::DrawEye(DWORD iOptions, int iEye, const YxMatrix &iEyeMatrix, float iShift) {
    m_CurrentEye = iEye;
    if (m_RasterizerDriver->m_Stereo)
        m_RasterizerContext->SetDrawBuffer(iEye == kEyeLeft ? kDrawBufferLeft : kDrawBufferRight);
    Clear(iOptions, 0);
    m_Scene->GetViewpoint()->SetLocalMatrix(iEyeMatrix);
    // With a camera plane the projection is not touched here; only the viewpoint differs between
    // the eyes.
    if (m_CameraPlane)
        return;
    UpdateProjection(FALSE);
    // The shear must follow UpdateProjection, which sets up the projection without it. Scaling by
    // the matrix's own X factor expresses the shift in the projection's terms.
    m_Projection[2][0] = iShift * m_Projection[0][0];
    m_RasterizerContext->SetTransformMatrix(YXTRANSFORM_PROJECTION, m_Projection);
}

// Each eye sees from the viewpoint moved half the eye separation along its
// X axis, through a projection sheared towards the focal distance.
ZMERROR ZMRenderContext::DrawStereo(DWORD iOptions) {
    ZM3dEntity *viewpoint = m_Scene->GetViewpoint();
    const YxMatrix original = viewpoint->GetLocalMatrix();
    // The first row of the matrix is the X axis. Normalizing it keeps a scaled viewpoint from
    // widening the eye separation.
    YxVector right(original[0][0], original[0][1], original[0][2]);
    right.Normalize();
    const YxVector offset = right * (0.5f * m_EyeSeparation);
    YxMatrix left = original, rightEye = original;
    for (int i = 0; i < 3; ++i) {
        left[3][i] -= offset[i];
        rightEye[3][i] += offset[i];
    }
    // With a near plane of 1, a separation of 0.2 and a focal distance of 10, the shift is 2 * 1 *
    // 0.2 / 10 = 0.04: the left eye gets -0.02 and the right 0.02. A longer focal distance makes
    // the shear smaller.
    const float shift = 2.0f * m_NearPlane * m_EyeSeparation / m_FocalDistance;
    const BOOL stereo = m_RasterizerDriver->m_Stereo;
    ZMERROR result = ZMERR_OK;
    // A stereo driver gets both eyes in one call. Otherwise the mode picks a single eye for this
    // frame, 2 for the left and 1 for the right.
    if (stereo || m_StereoMode == 2) {
        DrawEye(iOptions, kEyeLeft, left, -0.5f * shift);
        result = DrawScene(iOptions);
    }
    if (result == ZMERR_OK && (stereo || m_StereoMode == 1)) {
        DrawEye(iOptions, kEyeRight, rightEye, 0.5f * shift);
        result = DrawScene(iOptions);
    }
    // Reached after a failed draw too, so the viewpoint, the projection and the draw buffer do not
    // stay set for one eye.
    viewpoint->SetLocalMatrix(original);
    m_Projection[2][0] = 0.0f;
    m_RasterizerContext->SetTransformMatrix(YXTRANSFORM_PROJECTION, m_Projection);
    if (stereo)
        m_RasterizerContext->SetDrawBuffer(kDrawBufferBoth);
    return result;
}

ZMERROR ZMRenderContext::Clear(DWORD iOptions, DWORD iStencil) {
    YxTimeProfiler watch;
    // Reset ahead of the early returns, so a call that clears nothing reports no time from an
    // earlier one.
    m_Stats.ClearTime = 0.0f;
    if (!m_RasterizerContext)
        return ZMERR_INVALIDRENDERCONTEXT;
    const DWORD options = EffectiveOptions(iOptions);
    if (!(options & kClearFlags))
        return ZMERR_OK;
    const BOOL wholeSurface = !(options & ZM_RENDER_CLEARVIEWPORT);
    // To clear the whole surface the viewport is widened for the time being, and m_Viewport is put
    // back at the end. With ZM_RENDER_CLEARVIEWPORT it stays as it is.
    if (wholeSurface) {
        YxViewportParams surface;
        surface.Width = GetWidth();
        surface.Height = GetHeight();
        m_RasterizerContext->SetViewport(&surface);
    }
    ZMMaterial *background = m_Scene->GetBackgroundMaterial();
    DWORD flags = options & kClearFlags;
    // A background texture takes the place of the colour clear, so that flag is dropped. Depth and
    // stencil, if asked for, are still cleared below, because the quad does not write depth.
    if ((flags & ZM_RENDER_CLEARBACK) && background && background->GetTexture(0)) {
        ClearWithBackgroundTexture(background->GetTexture(0));
        flags &= ~DWORD(ZM_RENDER_CLEARBACK);
    }
    if (flags) {
        // The remembered value follows iStencil only when the stencil is really cleared.
        if (flags & ZM_RENDER_CLEARSTENCIL)
            m_UsedStencilBits = iStencil;
        // Without a background material the surface is cleared to colour 0.
        const DWORD color = background ? background->GetDiffuse().GetRGBA() : 0;
        m_RasterizerContext->Clear(flags | (options & ZM_RENDER_CLEARVIEWPORT), color, 1.0f, iStencil, 0,
                                   nullptr);
    }
    if (wholeSurface)
        m_RasterizerContext->SetViewport(&m_Viewport);
    m_Stats.ClearTime = watch.Current();
    return ZMERR_OK;
}

// The background texture covers the surface: a white quad of four vertices
// in screen space, drawn without depth, lighting or blending.
void ZMRenderContext::ClearWithBackgroundTexture(ZMTexture *iTexture) {
    ZMRasterizerContext *raster = m_RasterizerContext;
    SetTexture(iTexture, FALSE, 0);
    // Switches off the preset combination of the next stage, so that stage 0 alone textures the
    // quad.
    raster->SetTextureStageState(1, YXTSS_COMBINEPRESET, 0);
    const DWORD states[][2] = {
        {YXRENDERSTATE_LIGHTING, 0},
        {YXRENDERSTATE_TEXTUREPERSPECTIVE, 0},
        {YXRENDERSTATE_SPECULARENABLE, 0},
        {YXRENDERSTATE_ZENABLE, 0},
        {YXRENDERSTATE_CLIPPING, 0},
        {YXRENDERSTATE_ZWRITEENABLE, 0},
        {YXRENDERSTATE_FILLMODE, YXFILL_SOLID},
        {YXRENDERSTATE_SHADEMODE, YXSHADE_FLAT},
        {YXRENDERSTATE_ALPHABLENDENABLE, 0},
        {YXRENDERSTATE_ALPHATESTENABLE, 0},
        {YXRENDERSTATE_CULLMODE, YXCULL_NONE},
    };
    for (const auto &state : states)
        raster->SetRenderState(state[0], state[1]);
    raster->SetTextureStageState(0, YXTSS_BLENDMODE, YXTEXTUREBLEND_DECAL);
    raster->SetTextureStageState(0, YXTSS_MAGFILTER, YXTEXTUREFILTER_LINEAR);
    raster->SetTextureStageState(0, YXTSS_ADDRESS, YXTEXTURE_ADDRESSWRAP);
    // An identity matrix and no transform flags keep an earlier material's texture transform from
    // moving the background.
    raster->SetTransformMatrix(YXTRANSFORM_TEXTURE0, YxMatrix::Identity());
    raster->SetTextureStageState(0, YXTSS_TEXTURETRANSFORMFLAGS, 0);
    raster->SetTextureStageState(0, YXTSS_TEXCOORDINDEX, 0);
    // When no vertex structure is available the quad is skipped, but the states below are still
    // set.
    if (YxPrimitiveData *data = GetDrawPrimitiveStructure(YXVD_CLIP | YXVD_COLORS | YXVD_TEXCOORDS1, 4)) {
        const float width = float(GetWidth()), height = float(GetHeight());
        // Each row holds x, y, u and v. The corners run round the edge, as the fan builds its
        // triangles from corners 0, 1, 2 and 0, 2, 3; on an 800 by 600 surface corner 2 is (800,
        // 600) with texture coordinates (1, 1), so the texture is stretched to fit.
        const float corners[4][4] = {
            {0, 0, 0, 0}, {width, 0, 1, 0}, {width, height, 1, 1}, {0, height, 0, 1}};
        for (int i = 0; i < 4; ++i) {
            YxStridedWrite(data->Positions.Ptr, data->Positions.Stride, i,
                           YxVector4(corners[i][0], corners[i][1], 0.0f, 1.0f));
            YxStridedWrite(data->Colors.Ptr, data->Colors.Stride, i, DWORD(0xFFFFFFFF));
            YxStridedWrite(data->TexCoords[0].Ptr, data->TexCoords[0].Stride, i,
                           Yx2DVector(corners[i][2], corners[i][3]));
        }
        DrawPrimitive(YXPRIMITIVE_TRIANGLEFAN, nullptr, 0, data);
    }
    // Only depth test, depth writing and clipping are turned on again. The other states keep the
    // quad's values until something sets them.
    for (DWORD state : {YXRENDERSTATE_ZENABLE, YXRENDERSTATE_ZWRITEENABLE, YXRENDERSTATE_CLIPPING})
        raster->SetRenderState(state, 1);
}

ZMERROR ZMRenderContext::DrawScene(DWORD iOptions) {
    if (!m_RasterizerContext)
        return ZMERR_INVALIDRENDERCONTEXT;
    const DWORD options = EffectiveOptions(iOptions);
    // Leaves this one draw out and changes the stored options: the reset and skip bits go and the
    // clear flags come in, so that later frames clear and draw in full.
    if (options & kResetAfterLoad) {
        m_RenderOptions = (m_RenderOptions & ~(kResetAfterLoad | ZM_RENDER_SKIPDRAWSCENE)) | kClearFlags;
        return ZMERR_OK;
    }
    m_EffectManager = m_Context->GetManagerByGuid(ZM_EFFECTMANAGER_GUID);
    // The debug text lists one scene at a time, so the lines start afresh here; in stereo that
    // happens for each eye.
    m_DebugLines.Clear();
    // The stop asked for with Home. The flag must go before BackToFront is called, since the debug
    // loop does not run while it is set.
    if ((m_DebugState & ZM_DEBUGRENDER_ON) && (m_DebugState & ZM_DEBUGRENDER_TONEXTFRAME)) {
        m_DebugState &= ~DWORD(ZM_DEBUGRENDER_TONEXTFRAME);
        BackToFront(ZM_RENDER_USECURRENTSETTINGS);
    }
    if (options & ZM_RENDER_SKIPDRAWSCENE)
        return ZMERR_OK;
    ++m_SceneDraws;
    // Paired with the decrement further down; a return added between the two would leave the depth
    // too high.
    ++m_DrawDepth;
    m_Stats.FrameRate = m_SmoothedFrameRate;
    // Makes the hits and misses read after the draw belong to this draw alone. When both eyes are
    // drawn, the figures of the second replace those of the first.
    m_RasterizerContext->ResetCacheCounters();
    // What the renders before drew stays pickable only when this one keeps it.
    if (!(options & ZM_RENDER_DONOTUPDATEEXTENTS) && !m_CopyTarget &&
        !m_RasterizerContext->GetTargetTexture())
        ForgetPickInputs();
    ZMERROR result = ZMERR_OK;
    // A scene that is already open belongs to an outer draw. It is neither begun again nor ended
    // here, so the outer draw can go on in it.
    if (!m_RasterizerContext->IsInScene()) {
        m_RasterizerContext->BeginScene();
        result = m_Scene->Draw(options);
        m_RasterizerContext->EndScene();
    } else {
        result = m_Scene->Draw(options);
    }
    m_Stats.CacheHits = m_RasterizerContext->GetCacheHits();
    m_Stats.CacheMisses = m_RasterizerContext->GetCacheMisses();
    ZMRenderSettings &settings = m_RenderManager->GetSettings();
    settings.RenderStateCacheHit = int(m_Stats.CacheHits);
    settings.RenderStateCacheMiss = int(m_Stats.CacheMisses);
    --m_DrawDepth;
    m_Context->IncrementRenderCounter();
    return result;
}

ZMERROR ZMRenderContext::BackToFront(DWORD iOptions) {
    YxTimeProfiler watch;
    m_Stats.PresentTime = 0.0f;
    if (m_Creating)
        return ZMERR_OK;
    if (!m_RasterizerContext)
        return ZMERR_INVALIDRENDERCONTEXT;
    DWORD options = EffectiveOptions(iOptions);
    // A copy target that was destroyed cannot take the frame any more.
    if (!GetCopyTarget())
        m_CopyTarget = 0;
    if (!(options & ZM_RENDER_DOBACKTOFRONT) && !m_CopyTarget)
        return ZMERR_OK;
    // A time manager that limits the frame rate to the screen's refresh adds the wait even if the
    // caller did not ask for it.
    ZMTimeManager *time = m_Context->GetTimeManager();
    if (time && (time->GetLimitModes() & ZM_FRAMERATE_SYNC))
        options |= ZM_RENDER_WAITVBL;
    // Counted here and not in Present, so the repeated pictures of the debug loop do not raise the
    // frame rate.
    ++m_FramesSinceUpdate;
    if (options & ZM_RENDER_DOBACKTOFRONT) {
        m_ForcedWait = -1;
        const int forced = m_RenderManager->GetSettings().ForceVBLRate;
        // A nonzero forced rate wins over the option: 2 gives 2 either way, while 0 leaves 1 with
        // the wait option and 0 without it.
        m_RasterizerContext->m_WaitVbl = forced ? forced : (options & ZM_RENDER_WAITVBL) ? 1 : 0;
    }
    // Managers are told about a present only when the frame goes to the screen, not when it is
    // copied into a texture. The answer is kept so that the calls before and after match.
    const BOOL copying = m_CopyTarget != 0;
    if (!copying)
        m_Context->ExecuteManagersOnPreBackToFront(this);
    // The dump and the debug capture both read the back buffer, so they have to come before
    // Present, after which its contents cannot be counted on.
    DumpScreenOnRequest();
    if (WillRunDebugLoop())
        CaptureDebugFrame();
    Present();
    if (m_RenderManager->GetSettings().EnableDebugMode)
        RunDebugMode();
    if (!copying)
        m_Context->ExecuteManagersOnPostBackToFront(this);
    // Includes the time spent waiting for keys in the debug loop, as the watch started on entry.
    m_Stats.PresentTime = watch.Current();
    return ZMERR_OK;
}

// With a copy target the frame goes into the texture and is not shown.
BOOL ZMRenderContext::Present() {
    if (ZMTexture *target = GetCopyTarget()) {
        CopyToTarget(target);
        return TRUE;
    }
    return m_RasterizerContext->BackToFront();
}

void ZMRenderContext::DumpScreenOnRequest() {
    if (!m_RenderManager->GetSettings().EnableScreenDump ||
        !inp::AreKeysDown({inp::kVirtualKeyControl, inp::kVirtualKeyAlt, inp::kVirtualKeyF10}))
        return;
    // The buffer's word is in the file's name only: the folder's path may hold it too.
    const std::string folder = ScreenShotFolder();
    std::string file = kScreenShotName;
    // Starts at 000 and goes up until a name is free; if 000 and 001 exist, the dump gets 002.
    // Only the colour file is looked for, and the other two share its number. With every name up
    // to 999 taken, the dump goes to 999 again.
    for (int number = 1; YxFileExists((folder + file).c_str()) && number < 1000; ++number) {
        char tail[32]; // room for any int: the compiler cannot see that number stays below 1000
        std::snprintf(tail, sizeof(tail), "%03d_Color.bmp", number);
        // Below 1000 the new tail is always 13 characters long, like the one it replaces, so the
        // name keeps its length and the next turn cuts at the same place.
        file.replace(file.size() - kNumberedTail, kNumberedTail, tail);
    }
    DumpToFile((folder + file).c_str(), nullptr, YXBUFFER_BACKBUFFER);
    ReplaceAll(file, "Color", "Depth");
    DumpToFile((folder + file).c_str(), nullptr, YXBUFFER_DEPTHBUFFER);
    ReplaceAll(file, "Depth", "Stencil");
    DumpToFile((folder + file).c_str(), nullptr, YXBUFFER_STENCILBUFFER);
    // Waiting for the release makes one press give one set of files instead of one for each frame
    // presented.
    inp::WaitForKeysReleased({inp::kVirtualKeyF10, inp::kVirtualKeyControl, inp::kVirtualKeyAlt},
                             kKeyPollPause);
}

ZMERROR ZMRenderContext::DumpToFile(const char *iName, const YxRect *iRect, YXBUFFER_TYPE iBuffer) {
    if (!iName)
        return ZMERR_INVALIDPARAMETER;
    if (!m_RasterizerContext)
        return ZMERR_INVALIDRENDERCONTEXT;
    YxRect rect;
    // Rounds to whole pixels, with halves going away from zero: 10.4 becomes 10 and 10.5 becomes
    // 11.
    if (iRect)
        rect = YxRect(std::round(iRect->left), std::round(iRect->top), std::round(iRect->right),
                      std::round(iRect->bottom));
    YxImageDesc image;
    image.Size = sizeof(YxImageDesc);
    // Asked twice, as in CaptureDebugFrame: first for the byte count and layout, then for the
    // pixels. A buffer that cannot be read, at either call, is reported as an invalid parameter.
    const int bytes = m_RasterizerContext->CopyToMemoryBuffer(iRect ? &rect : nullptr, iBuffer, image);
    if (bytes <= 0)
        return ZMERR_INVALIDPARAMETER;
    std::vector<BYTE> pixels(static_cast<size_t>(bytes));
    image.Image = pixels.data();
    if (m_RasterizerContext->CopyToMemoryBuffer(iRect ? &rect : nullptr, iBuffer, image) <= 0)
        return ZMERR_INVALIDPARAMETER;
    // Any failure to save comes back as the missing plugin error, whatever its cause.
    return ZMSaveBitmap(iName, image) ? ZMERR_OK : ZMERR_NOSAVEPLUGINS;
}

} // namespace ZM2_3D
