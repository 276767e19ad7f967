/*
 * Drives fixed-function OpenGL for one window surface. Create makes the surface, loads the entry
 * points and puts GL into a known state; later settings pass through a cache first. Render and
 * stage states that miss the cache go to the ZMGLStateHandlers tables, and a value the handler
 * refuses is marked invalid. Code that changes GL directly must likewise clear the valid flag of
 * the cached state it overrides. Lights and clip planes are kept in world space so that FollowView
 * can send them again under a new view. The GL calls act on whichever context is current, so this
 * one must be.
 */
#include "rasterizers/opengl/ZMGLRasterizerContext.h"

#include "rasterizers/common/ZMRasterizer.h"
#include "rasterizers/opengl/ZMGLRasterizerDriver.h"
#include "rasterizers/opengl/ZMGLStateHandlers.h"
#include "rasterizers/opengl/ZMGLSurface.h"

#include <cmath>
#include <cstring>

namespace {

constexpr DWORD kClearViewportOnly = 0x100;
constexpr float kByteToFloat = 1.0f / 255.0f;
// The spot exponent and cutoff GL accepts; it refuses others, keeping the old.
constexpr float kMaxSpotExponent = 128.0f;
constexpr float kMaxSpotCutoff = 90.0f;
constexpr float kSmallestFalloff = 0.2f;
// Degrees of half a cone angle given in radians.
constexpr float kHalfAngleDegrees = 28.647888f;

// Takes 0xAARRGGBB and gives red, green, blue, alpha: 0x80FF0000 becomes 1, 0, 0 and about 0.502.
void ArgbToFloats(DWORD iColor, float oColor[4]) {
    oColor[0] = float((iColor >> 16) & 0xFF) * kByteToFloat;
    oColor[1] = float((iColor >> 8) & 0xFF) * kByteToFloat;
    oColor[2] = float(iColor & 0xFF) * kByteToFloat;
    oColor[3] = float(iColor >> 24) * kByteToFloat;
}

float Clamp(float iValue, float iLow, float iHigh) {
    return iValue < iLow ? iLow : iValue > iHigh ? iHigh : iValue;
}

// The exponent whose cosine power falls to about half between the cones.
float SpotExponent(const YxLightParams &iLight) {
    const float falloff = iLight.Falloff > kSmallestFalloff ? iLight.Falloff : kSmallestFalloff;
    const float theta = iLight.InnerSpotAngle, phi = iLight.OuterSpotAngle;
    // Angles are full cones in radians, hence the 0.5. Inner 0.5, outer 1.0 and falloff 1 give
    // half of 0.75, whose cosine is 0.9305, and so an exponent of about 4.17.
    float c = std::cos(0.5f * (theta + (phi - theta) / (2.0f * falloff)));
    // The logarithm needs a positive argument; 0.001 gives an exponent of about 0.04.
    if (c <= 0.0f)
        c = 0.001f;
    // A cone without width (c = 1) is as narrow as GL allows.
    if (c >= 1.0f)
        return kMaxSpotExponent;
    return Clamp(-0.3f / std::log(c), 0.0f, kMaxSpotExponent);
}

// For range-relative factors the constant becomes the reciprocal of their sum and the other two
// are scaled by the range, where 0 counts as 1. Factors 1, 0, 1 with range 10 are sent as 0.5,
// 0.05 and 0.0075.
void SetAttenuation(GLenum iLight, const YxLightParams &iData) {
    float a0 = iData.Attenuation0, a1 = iData.Attenuation1, a2 = iData.Attenuation2;
    const float sum = a0 + a1 + a2;
    // A sum of 0 would make every factor infinite: the given ones stay.
    if (iData.RangeRelativeAttenuation && sum != 0.0f) {
        const float range = iData.Range != 0.0f ? iData.Range : 1.0f;
        const float g = 1.0f / sum;
        const float linear = g * g * (2.0f * a2 + a1) / range;
        a2 = g * g * a2 / (range * range) + linear * linear / g;
        a1 = linear;
        a0 = g;
    }
    glLightf(iLight, GL_CONSTANT_ATTENUATION, a0);
    glLightf(iLight, GL_LINEAR_ATTENUATION, a1);
    glLightf(iLight, GL_QUADRATIC_ATTENUATION, a2);
}

} // namespace

ZMGLRasterizerContext::ZMGLRasterizerContext(ZMGLRasterizerDriver *iDriver)
    : ZMRasterizerContext(iDriver), m_GLDriver(iDriver) {
    for (int stage = 0; stage < YXTEXTURESTAGE_COUNT; ++stage)
        m_TexCoordSet[stage] = stage;
    ZMGLStateHandlers::Fill();
}

ZMGLRasterizerContext::~ZMGLRasterizerContext() {
    // The objects are flushed while the surface is current, since GL deletes names in the current
    // context; the surface must therefore outlive the flush.
    if (m_Surface)
        m_Surface->MakeCurrent(TRUE);
    FlushObjects(ZMRASTERIZER_ALLOBJECTS);
    m_Rasterizer->SetFullScreenContext(nullptr);
    if (m_Surface)
        m_Surface->MakeCurrent(FALSE);
    delete m_Surface;
    m_Surface = nullptr;
}

BOOL ZMGLRasterizerContext::Create(YxWindowHandle iWindow, int iX, int iY, int iWidth, int iHeight, int iBpp,
                                   BOOL iFullscreen, int iRefreshRate, int iZBpp, int iStencilBpp) {
    m_Window = iWindow;
    m_PosX = iX;
    m_PosY = iY;
    m_Width = iWidth > 0 ? iWidth : 0;
    m_Height = iHeight > 0 ? iHeight : 0;
    m_Bpp = iBpp > 0 ? iBpp : 0;
    m_ZBpp = iZBpp > 0 ? iZBpp : 0;
    m_StencilBpp = iStencilBpp > 0 ? iStencilBpp : 0;
    m_Fullscreen = iFullscreen;
    m_RefreshRate = iRefreshRate;
    // Matches neither 0 nor 1, so with swap control the first BackToFront sends the interval for
    // the new surface.
    m_SwapIntervalApplied = -1;

    delete m_Surface;
    m_Surface = new ZMGLSurface(m_GLDriver, this);
    if (!m_Surface->Create()) {
        delete m_Surface;
        m_Surface = nullptr;
        return FALSE;
    }
    m_Surface->MakeCurrent(TRUE);
    if (!m_GLDriver->m_CapsUpToDate)
        m_GLDriver->DetectCaps(m_GLDriver->GetWindow(), m_GLDriver->m_Hardware, m_GLDriver->m_Stereo);
    m_Surface->Reposition(0);
    // Made current again after detection and placing, because the entry-point lookups and GL calls
    // below act on whichever context is current.
    m_Surface->MakeCurrent(TRUE);

    const YxViewportParams whole = {0, 0, m_Width, m_Height, 0.0f, 1.0f};
    SetViewport(&whole);
    const char *extensions = m_GLDriver->m_Extensions.CStr();
    m_GL.Load(m_GLDriver->m_Found, extensions);
    if (m_GLDriver->m_Found.SeparateSpecularColor)
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    m_BgraColors = ZMGLReadsBgraVertexColors(extensions);
    // Comes after Load, since it tests ActiveTexture and SecondaryColor3ubv for null.
    SetInitialState();
    UpdateObjectArrays(m_Rasterizer, ZMRASTERIZER_ALLOBJECTS);
    if (m_Fullscreen)
        m_Rasterizer->SetFullScreenContext(this);
    ZMGLStateHandlers::SetStencilWrap(m_GLDriver->m_Found.StencilWrap);
    Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH | YXCLEAR_STENCIL, 0, 1.0f, 0, 0, nullptr);
    return TRUE;
}

void ZMGLRasterizerContext::SetInitialState() {
    // Both caches are dropped first: the direct GL calls below bypass the render-state cache, and
    // values remembered from an earlier context would suppress calls the new one needs.
    InvalidateStateCache();
    m_State.Forget();
    m_InverseWinding = m_Specular = FALSE;
    glDepthRange(0.0, 1.0);
    glDrawBuffer(GL_BACK);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearDepth(1.0);
    glClearStencil(0);
    glDisable(GL_STENCIL_TEST);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    for (GLenum hint : {GL_FOG_HINT, GL_POLYGON_SMOOTH_HINT, GL_POINT_SMOOTH_HINT, GL_LINE_SMOOTH_HINT})
        glHint(hint, GL_FASTEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    for (GLenum smooth : {GL_LINE_SMOOTH, GL_POLYGON_SMOOTH, GL_POINT_SMOOTH})
        glDisable(smooth);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glLightModelf(GL_LIGHT_MODEL_LOCAL_VIEWER, 1.0f);
    m_State.EnableArray(ZMGLStateShadow::kVertexArray, TRUE);
    m_State.White();
    glTexCoord2f(0.0f, 0.0f);
    glNormal3f(0.0f, 0.0f, -1.0f);
    if (m_GL.SecondaryColor3ubv) {
        const GLubyte black[3] = {0, 0, 0};
        m_GL.SecondaryColor3ubv(black);
    }
    // Brings normals stretched by a scaling model matrix back to unit length, which lighting
    // depends on.
    glEnable(GL_NORMALIZE);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_DITHER);
    m_State.MatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Eye planes are taken through the model-view matrix: the identity now.
    static const GLfloat kPlanes[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const GLenum coordinates[4] = {GL_S, GL_T, GL_R, GL_Q};
    // Texture generation planes belong to a unit, so each is visited and unit 0 selected again at
    // the end.
    for (int unit = 0; unit < TextureUnitCount(); ++unit) {
        SelectUnit(unit);
        for (int i = 0; i < 4; ++i)
            glTexGenfv(coordinates[i], GL_EYE_PLANE, kPlanes[i]);
    }
    SelectUnit(0);
}

// The result lies between 1 and YXTEXTURESTAGE_COUNT; without ActiveTexture no other unit can be
// selected, so it is 1.
int ZMGLRasterizerContext::TextureUnitCount() const {
    if (!m_GL.ActiveTexture)
        return 1;
    const int units = int(m_GLDriver->m_3DCaps.MaxNumberTextureStage);
    return units < 1 ? 1 : units > YXTEXTURESTAGE_COUNT ? YXTEXTURESTAGE_COUNT : units;
}

// Texture state follows the server unit and coordinate arrays the client unit; moving both
// together keeps them on the same stage.
void ZMGLRasterizerContext::SelectUnit(int iUnit) {
    m_State.ActiveUnit(iUnit);
    m_State.ClientUnit(iUnit);
}

// GL counts rows from the bottom: in a height of 600, a rectangle at y 100 with height 200 starts
// at 300. Texture targets are not flipped.
GLint ZMGLRasterizerContext::FlipY(int iY, int iHeight) const {
    return RendersToTexture() ? iY : m_Height - iY - iHeight;
}

// The value 1 in iFlags keeps the position and 2 the size. Negative sizes are refused before an
// event is raised; a zero width or height takes the rest of the client area, so a client of 800 by
// 600 with origin 10, 20 gives 790 by 580.
BOOL ZMGLRasterizerContext::Resize(int iX, int iY, int iWidth, int iHeight, DWORD iFlags) {
    if (!(iFlags & 2) && (iWidth < 0 || iHeight < 0))
        return FALSE;
    m_Rasterizer->RaiseEvent(this, ZMRASTERIZER_EVENT_PRERESIZE);
    if (!(iFlags & 1)) {
        m_PosX = iX;
        m_PosY = iY;
    }
    if (!(iFlags & 2)) {
        sys::Rect client = {};
        if ((iWidth == 0 || iHeight == 0) && m_Window && wnd::GetClientRect(m_Window, client)) {
            iWidth = client.right - iX;
            iHeight = client.bottom - iY;
        }
        m_Width = iWidth > 0 ? iWidth : 0;
        m_Height = iHeight > 0 ? iHeight : 0;
        // Point scaling divides by the viewport height.
        if (RenderStateValue(YXRENDERSTATE_POINTSCALEENABLE))
            for (DWORD state = YXRENDERSTATE_POINTSCALE_A; state <= YXRENDERSTATE_POINTSCALE_C; ++state)
                m_RenderStates[state].Flags &= ~DWORD(ZMSTATE_VALID);
    }
    // The closing event is raised even if the surface could not be placed, so listeners see both
    // events as a pair.
    const BOOL placed = m_Surface && m_Surface->Reposition(iFlags);
    m_Rasterizer->RaiseEvent(this, ZMRASTERIZER_EVENT_POSTRESIZE);
    return placed;
}

// The depth and stencil write masks limit glClear, so they are opened for the buffers being
// cleared and the matching cached states marked invalid. The two unnamed parameters have no
// effect.
BOOL ZMGLRasterizerContext::Clear(DWORD iFlags, DWORD iColor, float iZ, DWORD iStencil, int, const YxRect *) {
    GLbitfield mask = 0;
    if (iFlags & YXCLEAR_BACKBUFFER) {
        float color[4];
        ArgbToFloats(iColor, color);
        glClearColor(color[0], color[1], color[2], color[3]);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (iFlags & YXCLEAR_DEPTH) {
        glClearDepth(iZ);
        glDepthMask(GL_TRUE);
        // The mask is now on whatever the cache says; without this a repeated ZWRITEENABLE of
        // FALSE would be taken as already set.
        m_RenderStates[YXRENDERSTATE_ZWRITEENABLE].Flags &= ~DWORD(ZMSTATE_VALID);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (iFlags & YXCLEAR_STENCIL) {
        glClearStencil(GLint(iStencil));
        glStencilMask(~GLuint(0));
        m_RenderStates[YXRENDERSTATE_STENCILWRITEMASK].Flags &= ~DWORD(ZMSTATE_VALID);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    // glClear ignores the viewport but obeys the scissor box, so the box sets the area.
    if (iFlags & kClearViewportOnly)
        glScissor(m_Viewport.X, FlipY(m_Viewport.Y, m_Viewport.Height), m_Viewport.Width, m_Viewport.Height);
    else
        glScissor(0, 0, m_Width, m_Height);
    glEnable(GL_SCISSOR_TEST);
    glDisable(GL_DITHER);
    glClear(mask);
    glEnable(GL_DITHER);
    m_RenderStates[YXRENDERSTATE_DITHERENABLE].Flags &= ~DWORD(ZMSTATE_VALID);
    glDisable(GL_SCISSOR_TEST);
    return TRUE;
}

BOOL ZMGLRasterizerContext::BackToFront() {
    if (m_InScene)
        EndScene();
    if (!m_Surface)
        return FALSE;
    const int interval = m_WaitVbl ? 1 : 0;
    if (m_GL.SwapInterval && interval != m_SwapIntervalApplied) {
        m_GL.SwapInterval(interval);
        m_SwapIntervalApplied = interval;
    }
    return m_Surface->Present();
}

BOOL ZMGLRasterizerContext::BeginScene() {
    *m_Stats = ZMRasterizerStats();
    return ZMRasterizerContext::BeginScene();
}

BOOL ZMGLRasterizerContext::MakeCurrent(BOOL iOn) {
    // GL may have been changed elsewhere in the meantime, so what the shadow remembers can no
    // longer be used to skip calls.
    if (iOn)
        m_State.Forget();
    return m_Surface && m_Surface->MakeCurrent(iOn);
}

// ---------------------------------------------------------------------------
// States

BOOL ZMGLRasterizerContext::SetRenderState(DWORD iState, DWORD iValue) {
    // Fast path for a value already held. A number out of range falls through to SendRenderState,
    // which refuses it.
    if (iState < DWORD(YXRENDERSTATE_COUNT) && CountedHit(m_RenderStates[iState], iValue))
        return TRUE;
    return SendRenderState(iState, iValue);
}

BOOL ZMGLRasterizerContext::SendRenderState(DWORD iState, DWORD iValue) {
    if (iState >= DWORD(YXRENDERSTATE_COUNT))
        return FALSE;
    if (CacheState(m_RenderStates[iState], iValue))
        return TRUE;
    const ZMGLStateHandlers::SetHandler handler = ZMGLStateHandlers::Set[iState];
    if (!handler)
        return FALSE;
    if (handler(*this, iValue))
        return TRUE;
    // The handler did not take the value, so it must not count as held: the same value is tried
    // again next time.
    m_RenderStates[iState].Flags &= ~DWORD(ZMSTATE_VALID);
    return FALSE;
}

BOOL ZMGLRasterizerContext::GetRenderState(DWORD iState, DWORD *oValue) {
    if (iState >= DWORD(YXRENDERSTATE_COUNT))
        return FALSE;
    // The cache answers first; the handler serves states the cache cannot answer. On that path
    // oValue may be null.
    if (ZMRasterizerContext::GetRenderState(iState, oValue))
        return TRUE;
    const ZMGLStateHandlers::GetHandler handler = ZMGLStateHandlers::Get[iState];
    if (!handler)
        return FALSE;
    const DWORD value = handler(*this);
    if (oValue)
        *oValue = value;
    return TRUE;
}

BOOL ZMGLRasterizerContext::SetTextureStageState(int iStage, DWORD iState, DWORD iValue) {
    // The cast turns a negative stage into a huge number, so one comparison covers both ends.
    if (DWORD(iStage) < DWORD(YXTEXTURESTAGE_COUNT) && iState < DWORD(YXTEXTURESTAGESTATE_COUNT) &&
        CountedHit(m_StageStates[iStage][iState], iValue))
        return TRUE;
    return SetStageStateMissed(iStage, iState, iValue);
}

BOOL ZMGLRasterizerContext::SetStageStateMissed(int iStage, DWORD iState, DWORD iValue) {
    // A stage out of range is ignored as a success, whereas an unknown state is a failure.
    if (iStage < 0 || iStage >= YXTEXTURESTAGE_COUNT)
        return TRUE;
    if (iState >= DWORD(YXTEXTURESTAGESTATE_COUNT))
        return FALSE;
    if (CacheStageState(iStage, iState, iValue))
        return TRUE;
    return SendStageState(iStage, iState, iValue);
}

// Both indices must be in range already: SetStageStateMissed checks them before calling.
BOOL ZMGLRasterizerContext::SendStageState(int iStage, DWORD iState, DWORD iValue) {
    // A stage beyond the texture units has no unit for the handlers to select.
    const ZMGLStateHandlers::StageHandler handler = ZMGLStateHandlers::Stage[iState];
    if (handler && iStage < TextureUnitCount() && handler(*this, iStage, iValue))
        return TRUE;
    m_StageStates[iStage][iState].Flags &= ~DWORD(ZMSTATE_VALID);
    return FALSE;
}

// ---------------------------------------------------------------------------
// Lights, material, viewport

BOOL ZMGLRasterizerContext::SetLight(DWORD iLight, const YxLightParams *iData) {
    ZMRasterizerContext::SetLight(iLight, iData);
    if (!iData || iLight >= m_GLDriver->m_3DCaps.MaxActiveLights)
        return FALSE;
    const GLenum light = GLenum(GL_LIGHT0 + iLight);
    glLightfv(light, GL_AMBIENT, iData->Ambient);
    glLightfv(light, GL_SPECULAR, iData->Specular);
    glLightfv(light, GL_DIFFUSE, iData->Diffuse);
    switch (iData->Type) {
    case YX_LIGHTPOINT:
    case YX_LIGHTPARA:
    case YX_LIGHTDIREC:
        // 180 is GL's value for a light without a cone.
        glLightf(light, GL_SPOT_CUTOFF, 180.0f);
        break;
    case YX_LIGHTSPOT:
        glLightf(light, GL_SPOT_EXPONENT, SpotExponent(*iData));
        // GL wants half the cone in degrees: an outer angle of 1.0 radian becomes about 28.6, and
        // angles above pi stop at 90.
        glLightf(light, GL_SPOT_CUTOFF,
                 Clamp(iData->OuterSpotAngle * kHalfAngleDegrees, 0.0f, kMaxSpotCutoff));
        break;
    default:
        break;
    }
    // GL transforms light positions by the model-view matrix current at the call, so the
    // world-space matrix must be in place first; glPopMatrix undoes the push.
    PushWorldSpace();
    PlaceLight(light, *iData);
    glPopMatrix();
    SetAttenuation(light, *iData);
    // Slots beyond the kept ones stay where this view puts them.
    if (iLight < DWORD(YX_LIGHTSLOTS))
        m_PlacedLights[iLight] = iData->Type >= YX_LIGHTPOINT && iData->Type <= YX_LIGHTPARA;
    return TRUE;
}

// Inside PushWorldSpace.
void ZMGLRasterizerContext::PlaceLight(GLenum iLight, const YxLightParams &iData) {
    const GLfloat position[4] = {iData.Position.x, iData.Position.y, iData.Position.z, 1.0f};
    switch (iData.Type) {
    case YX_LIGHTPOINT:
    case YX_LIGHTPARA:
        glLightfv(iLight, GL_POSITION, position);
        break;
    case YX_LIGHTSPOT: {
        const GLfloat direction[3] = {iData.Direction.x, iData.Direction.y, iData.Direction.z};
        glLightfv(iLight, GL_SPOT_DIRECTION, direction);
        glLightfv(iLight, GL_POSITION, position);
        break;
    }
    case YX_LIGHTDIREC: {
        // A w of 0 makes this a direction, and GL expects it to point towards the light, hence the
        // negation. The other types use a w of 1 for a position.
        const GLfloat toLight[4] = {-iData.Direction.x, -iData.Direction.y, -iData.Direction.z, 0.0f};
        glLightfv(iLight, GL_POSITION, toLight);
        break;
    }
    default:
        break;
    }
}

// GL holds lights and clip planes in eye space, fixed when they were sent. After a view change
// their world-space originals have to go through the new matrix, or they would move with the
// camera.
void ZMGLRasterizerContext::FollowView() {
    if (m_PlacedLights.none() && m_PlanesSet.empty())
        return;
    PushWorldSpace();
    for (size_t light = 0; light < m_PlacedLights.size(); ++light)
        if (m_PlacedLights[light])
            PlaceLight(GLenum(GL_LIGHT0 + light), m_Lights[light]);
    for (size_t plane = 0; plane < m_PlanesSet.size(); ++plane)
        if (m_PlanesSet[plane]) {
            const YxVector4 &e = m_Planes[plane];
            const GLdouble equation[4] = {e.x, e.y, e.z, e.w};
            glClipPlane(GLenum(GL_CLIP_PLANE0 + plane), equation);
        }
    glPopMatrix();
}

BOOL ZMGLRasterizerContext::EnableLight(DWORD iLight, BOOL iEnable) {
    if (iLight >= m_GLDriver->m_3DCaps.MaxActiveLights)
        return FALSE;
    if (iEnable)
        glEnable(GLenum(GL_LIGHT0 + iLight));
    else
        glDisable(GLenum(GL_LIGHT0 + iLight));
    return TRUE;
}

BOOL ZMGLRasterizerContext::SetMaterial(const YxMaterialParams *iMaterial) {
    if (!ZMRasterizerContext::SetMaterial(iMaterial))
        return FALSE;
    if (m_State.SameMaterial(*iMaterial))
        return TRUE;
    static const GLfloat kBlack[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float power = iMaterial->SpecularPower;
    glMaterialfv(GL_FRONT, GL_AMBIENT, iMaterial->Ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, iMaterial->Diffuse);
    // Without a positive power there is no highlight: black removes it, and at 0 the shininess
    // below may keep its old value.
    glMaterialfv(GL_FRONT, GL_SPECULAR, power > 0.0f ? iMaterial->Specular : kBlack);
    glMaterialfv(GL_FRONT, GL_EMISSION, iMaterial->Emissive);
    if (power != 0.0f)
        glMaterialf(GL_FRONT, GL_SHININESS, power);
    return TRUE;
}

BOOL ZMGLRasterizerContext::SetViewport(const YxViewportParams *iViewport) {
    if (!ZMRasterizerContext::SetViewport(iViewport))
        return FALSE;
    // The flip uses the height at this moment, so a viewport set before a resize has to be set
    // again.
    glViewport(iViewport->X, FlipY(iViewport->Y, iViewport->Height), iViewport->Width, iViewport->Height);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Clip planes, draw buffer, what else the interface asks

BOOL ZMGLRasterizerContext::SetUserClipPlane(DWORD iPlane, const YxVector4 &iEquation) {
    if (iPlane >= m_GLDriver->m_3DCaps.MaxClipPlanes)
        return FALSE;
    PushWorldSpace();
    const GLdouble equation[4] = {iEquation.x, iEquation.y, iEquation.z, iEquation.w};
    glClipPlane(GLenum(GL_CLIP_PLANE0 + iPlane), equation);
    glPopMatrix();
    // Both arrays grow together and the gap is marked unset: setting plane 2 first gives size 3
    // with 0 and 1 unset.
    if (m_PlanesSet.size() <= iPlane) {
        m_PlanesSet.resize(iPlane + 1, 0);
        m_Planes.resize(iPlane + 1);
    }
    m_PlanesSet[iPlane] = 1;
    m_Planes[iPlane] = iEquation;
    return TRUE;
}

BOOL ZMGLRasterizerContext::GetUserClipPlane(DWORD iPlane, YxVector4 &oEquation) {
    if (iPlane >= m_GLDriver->m_3DCaps.MaxClipPlanes)
        return FALSE;
    GLdouble equation[4] = {};
    // GL returns its eye-space form of the plane, which matches the equation kept in m_Planes when
    // the view is the identity.
    glGetClipPlane(GLenum(GL_CLIP_PLANE0 + iPlane), equation);
    oEquation = YxVector4(float(equation[0]), float(equation[1]), float(equation[2]), float(equation[3]));
    return TRUE;
}

BOOL ZMGLRasterizerContext::SetDrawBuffer(int iBuffer) {
    static const GLenum kBuffers[3] = {GL_BACK, GL_BACK_LEFT, GL_BACK_RIGHT};
    // Another index leaves the choice as it is and applies it again.
    if (iBuffer >= 0 && iBuffer < 3)
        m_DrawBuffer = kBuffers[iBuffer];
    glDrawBuffer(m_DrawBuffer);
    return TRUE;
}

BOOL ZMGLRasterizerContext::OptimizeVertexBuffer(DWORD) {
    return FALSE;
}

void *ZMGLRasterizerContext::GetImplementationData() {
    return nullptr;
}

BOOL ZMGLRasterizerContext::Flush() {
    // Waits until GL has completed the commands, unlike glFlush, which returns after submitting
    // them.
    glFinish();
    return TRUE;
}
