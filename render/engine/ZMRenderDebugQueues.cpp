// The render manager's queued debug drawing: shapes registered with a
// colour and a remaining time are drawn into every render context at the
// end of its scene (3D shapes) and after its sprites (screen shapes and
// texts), and each drawing ages them by the frame's duration.

#include "engine/core/ZMContext.h"
#include "engine/core/ZMEnginePaths.h"
#include "engine/core/ZMTimeManager.h"
#include "render/engine/ZMFontManagerBase.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderDebugDraw.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMTexture.h"

namespace {

constexpr float kTextMargin = 2.0f;
constexpr float kTextLineHeight = 8.0f;
const char kDebugFontName[] = "QDebugFont";
const char kDebugFontTextureName[] = "DebugFontTexture";
const char kDebugFontFile[] = "font.tga";
// The font image holds 16 columns of 8 rows of fixed-width characters.
constexpr float kFontColumns = 16.0f;
constexpr float kFontRows = 8.0f;
constexpr int kFontFirstCharacter = 0;
constexpr float kFontSpaceWidth = 0.3f;
constexpr ZMDWORD kDebugObjectFlags = ZM_OBJECT_NOTTOBEDELETED | ZM_OBJECT_NOTTOBELISTEDANDSAVED;

// Shared by the whole program: set through ZMSetPatchEdgeReader and read by DrawPatchEdges at each
// draw, so a later reader replaces the earlier one at once.
ZMPatchEdgeReader g_PatchEdgeReader;

// Turns a null transform into the identity at registration, so the drawing lambdas can pass the
// entry's transform without a test. The result refers to the caller's matrix when one is given.
const YxMatrix &TransformOf(const YxMatrix *iTransform) {
    return iTransform ? *iTransform : YxMatrix::Identity();
}

// Draws every entry, then takes the duration off its time; an entry whose
// time is no longer above 0 goes at once.
template <class T, class Draw> void DrawAndAge(ZMDebugQueue<T> &ioQueue, float iDuration, Draw iDraw) {
    // The index advances only when the entry stays, since a removal moves the next entry into slot
    // i. The reference must not be used after RemoveAt. A time of 50 with frames of 20 goes 30,
    // 10, -10, so the entry is drawn three times; a time of 0 is drawn once.
    for (int i = 0; i < ioQueue.Size();) {
        ZMDebugEntry<T> &entry = ioQueue[i];
        iDraw(entry);
        entry.Time -= iDuration;
        if (entry.Time > 0.0f)
            ++i;
        else
            ioQueue.RemoveAt(ioQueue.Begin() + i);
    }
}

} // namespace

void ZMSetPatchEdgeReader(const ZMPatchEdgeReader &iReader) {
    g_PatchEdgeReader = iReader;
}

const ZMPatchEdgeReader &ZMGetPatchEdgeReader() {
    return g_PatchEdgeReader;
}

// Empties the queues and restarts the profiling figures, including the smallest and largest rates.
// The debug font's handle and texture are left alone, so the font does not have to be made again.
// A queue added to the state needs its line here too.
void ZMDebugDrawState::Reset() {
    Boxes.Clear();
    Rays.Clear();
    Points.Clear();
    Planes.Clear();
    Frustums.Clear();
    Spheres.Clear();
    Trajectories.Clear();
    ScreenPoints.Clear();
    Rectangles.Clear();
    FilledRectangles.Clear();
    Texts.Clear();
    Profiling = ZMProfilingState();
}

// Like the other Register methods, this queues the shape and draws nothing. iTime is in the unit
// of FrameDuration, and 0 still gives one drawing because entries are aged after they are drawn.
void ZMRenderManager::RegisterAABB(const YxBbox &iBox, DWORD iColor, float iTime,
                                   const YxMatrix *iTransform) {
    m_Debug.Boxes.PushBack({{iBox, TransformOf(iTransform)}, iColor, iTime});
}

void ZMRenderManager::RegisterNormal(const YxRay &iRay, DWORD iColor, float iTime,
                                     const YxMatrix *iTransform) {
    m_Debug.Rays.PushBack({{iRay, TransformOf(iTransform)}, iColor, iTime});
}

void ZMRenderManager::RegisterPoint(const YxVector &iPoint, DWORD iColor, float iTime,
                                    const YxMatrix *iTransform) {
    m_Debug.Points.PushBack({{iPoint, TransformOf(iTransform)}, iColor, iTime});
}

void ZMRenderManager::RegisterPlane(const YxPlane &iPlane, const YxVector &iPoint, DWORD iColor, float iTime,
                                    const YxMatrix *iTransform) {
    m_Debug.Planes.PushBack({{iPlane, iPoint, TransformOf(iTransform)}, iColor, iTime});
}

void ZMRenderManager::RegisterFrustum(const YxFrustum &iFrustum, DWORD iColor, float iTime,
                                      const YxMatrix *iTransform) {
    m_Debug.Frustums.PushBack({{iFrustum, TransformOf(iTransform)}, iColor, iTime});
}

void ZMRenderManager::RegisterSphere(const YxSphere &iSphere, DWORD iColor, float iTime,
                                     const YxMatrix *iTransform, int iSubdivisions) {
    m_Debug.Spheres.PushBack({{iSphere, iSubdivisions, TransformOf(iTransform)}, iColor, iTime});
}

// Two times are involved: iDrawingTime is part of the trajectory and is handed to DrawParabolic,
// while iTime is how long the entry stays in the queue.
void ZMRenderManager::RegisterParabolic(const YxVector &iStart, const YxVector &iSpeed,
                                        const YxVector &iAcceleration, float iDrawingTime, int iSubdivisions,
                                        DWORD iColor, float iTime, const YxMatrix *iTransform) {
    m_Debug.Trajectories.PushBack(
        {{iStart, iSpeed, iAcceleration, iDrawingTime, iSubdivisions, TransformOf(iTransform)},
         iColor,
         iTime});
}

void ZMRenderManager::RegisterPoint2D(const Yx2DVector &iPoint, DWORD iColor, float iTime) {
    m_Debug.ScreenPoints.PushBack({iPoint, iColor, iTime});
}

void ZMRenderManager::RegisterRectangle(const YxRect &iRect, DWORD iColor, float iTime) {
    m_Debug.Rectangles.PushBack({iRect, iColor, iTime});
}

void ZMRenderManager::RegisterFillRectangle(const YxRect &iRect, DWORD iColor, float iTime) {
    m_Debug.FilledRectangles.PushBack({iRect, iColor, iTime});
}

// A null text is dropped here, so each queued entry has a string to pass to DrawText.
void ZMRenderManager::RegisterText(const char *iText, DWORD iColor, float iTime) {
    if (iText)
        m_Debug.Texts.PushBack({XString(iText), iColor, iTime});
}

ZMERROR ZMRenderManager::OnReset() {
    m_Debug.Reset();
    return ZMERR_OK;
}

// Ages the queued shapes by m_LastDeltaTime, whereas the histogram's sample time adds up
// m_LastRawDelta. Without a time manager the result is 0, so entries with a time above 0 stay
// queued and the others still go after one drawing.
float ZMRenderManager::FrameDuration() const {
    const ZMTimeManager *time = m_Context->GetTimeManager();
    return time ? time->m_LastDeltaTime : 0.0f;
}

// The queued shapes are drawn and aged whether or not profiling is enabled; only the displays
// after them depend on it. The overlay states are set first because the primitives rely on the
// states already on the context.
ZMERROR ZMRenderManager::OnPostRender(ZMRenderContext *iRenderContext) {
    auto *context = static_cast<ZM2_3D::ZMRenderContext *>(iRenderContext);
    if (!context)
        return ZMERR_OK;
    ZMDebugDraw::SetOverlayStates(context);
    DrawQueuedShapes(context, FrameDuration());
    if (!m_Context->IsProfilingEnabled())
        return ZMERR_OK;
    // Each display is updated before it is drawn, so it includes the latest statistics. While the
    // context is not playing, the histogram is neither updated nor drawn and keeps its samples.
    if (m_Settings.ProfilingBar) {
        UpdateProfilingBar(context);
        DrawProfilingBar(context);
    }
    if (m_Settings.ProfilingHistogram && m_Context->IsPlaying()) {
        UpdateProfilingHistogram(context);
        DrawProfilingHistogram(context);
    }
    return ZMERR_OK;
}

void ZMRenderManager::DrawQueuedShapes(ZM2_3D::ZMRenderContext *iContext, float iDuration) {
    DrawAndAge(m_Debug.Boxes, iDuration,
               [&](auto &e) { DrawAABB(iContext, e.Shape.Box, e.Color, &e.Shape.Transform); });
    DrawAndAge(m_Debug.Points, iDuration,
               [&](auto &e) { DrawPoint(iContext, e.Shape.Point, e.Color, &e.Shape.Transform); });
    DrawAndAge(m_Debug.Rays, iDuration,
               [&](auto &e) { DrawNormal(iContext, e.Shape.Ray, e.Color, &e.Shape.Transform); });
    DrawAndAge(m_Debug.Planes, iDuration, [&](auto &e) {
        DrawPlane(iContext, e.Shape.Plane, e.Shape.Point, e.Color, &e.Shape.Transform);
    });
    DrawAndAge(m_Debug.Frustums, iDuration,
               [&](auto &e) { DrawFrustum(iContext, e.Shape.Frustum, e.Color, &e.Shape.Transform); });
    DrawAndAge(m_Debug.Spheres, iDuration, [&](auto &e) {
        DrawSphere(iContext, e.Shape.Sphere, e.Color, &e.Shape.Transform, e.Shape.Subdivisions);
    });
    DrawAndAge(m_Debug.Trajectories, iDuration, [&](auto &e) {
        const ZMDebugTrajectory &t = e.Shape;
        DrawParabolic(iContext, t.Start, t.Speed, t.Acceleration, t.DrawingTime, t.Subdivisions, e.Color,
                      &t.Transform);
    });
}

ZMERROR ZMRenderManager::OnPostSpriteRender(ZMRenderContext *iRenderContext) {
    auto *context = static_cast<ZM2_3D::ZMRenderContext *>(iRenderContext);
    // With nothing queued for the screen, the render states are left untouched. A new screen queue
    // has to join this test, or its entries would wait until one of the others is filled.
    if (!context || (m_Debug.ScreenPoints.Size() == 0 && m_Debug.Rectangles.Size() == 0 &&
                     m_Debug.FilledRectangles.Size() == 0 && m_Debug.Texts.Size() == 0))
        return ZMERR_OK;
    ZMDebugDraw::SetOverlayStates(context);
    DrawQueuedScreenShapes(context, FrameDuration());
    return ZMERR_OK;
}

void ZMRenderManager::DrawQueuedScreenShapes(ZM2_3D::ZMRenderContext *iContext, float iDuration) {
    // Filled rectangles go first so that outlines, points and texts drawn after them are not
    // covered.
    DrawAndAge(m_Debug.FilledRectangles, iDuration,
               [&](auto &e) { DrawFillRectangle(iContext, e.Shape, e.Color); });
    DrawAndAge(m_Debug.Rectangles, iDuration, [&](auto &e) { DrawRectangle(iContext, e.Shape, e.Color); });
    DrawAndAge(m_Debug.ScreenPoints, iDuration, [&](auto &e) { DrawPoint2D(iContext, e.Shape, e.Color); });
    YxRect view;
    iContext->GetViewRect(view);
    Yx2DVector position(view.left + kTextMargin, view.top + kTextMargin);
    // Each text moves the position down one line of 8, so the third one starts 18 below the top of
    // the view. When a text expires, the ones after it move up at the next drawing. The step is
    // the same for a text that holds line breaks.
    DrawAndAge(m_Debug.Texts, iDuration, [&](auto &e) {
        DrawText(iContext, position, e.Shape.CStr(), e.Color);
        position.y += kTextLineHeight;
    });
}

void ZMRenderManager::DrawText(ZM2_3D::ZMRenderContext *iContext, const Yx2DVector &iPosition,
                               const char *iText, DWORD iColor) {
    auto *fonts = static_cast<ZMFontManagerBase *>(m_Context->GetManagerByGuid(ZM_FONTMANAGER_GUID));
    if (!fonts || !iContext || !iText)
        return;
    // The font is made at the first text that needs it; -1 marks that there is none yet.
    if (m_Debug.FontHandle == -1 && !MakeDebugFont(fonts))
        return;
    // The position is in screen coordinates, and earlier draws may have left their own world
    // matrix on the context.
    iContext->SetWorldTransformationMatrix(YxMatrix::Identity());
    fonts->DrawText(iContext, m_Debug.FontHandle, iText, iPosition, Yx2DVector(1.0f, 1.0f), iColor, iColor);
}

// The texture is made once; without its image the font is not made, and
// both are tried again at the next text.
BOOL ZMRenderManager::MakeDebugFont(ZMFontManagerBase *iFonts) {
    ZMTexture *texture = DebugFontTexture();
    if (!texture)
        return FALSE;
    ZMBitmapData &bitmap = texture->GetBitmapData();
    // A width above 0 means the image is already loaded, so a retry after a failed font creation
    // does not read the file again.
    if (bitmap.GetWidth() <= 0) {
        XString file(ZMGetStartPath());
        file += kDebugFontFile;
        if (!bitmap.LoadSlotImage(file.CStr(), 0))
            return FALSE;
    }
    // The area covers the whole image and the grid divides it into cells, so an image of 128 by 64
    // would have characters of 8 by 8.
    const YxRect area(0.0f, 0.0f, float(bitmap.GetWidth()), float(bitmap.GetHeight()));
    const Yx2DVector grid(kFontColumns, kFontRows);
    const int handle = iFonts->CreateTextureFont(kDebugFontName, texture, &area, &grid, TRUE,
                                                 kFontFirstCharacter, kFontSpaceWidth);
    // DrawText tests for -1 alone, so any negative handle is folded into that value and the font
    // is tried again later.
    m_Debug.FontHandle = handle < 0 ? -1 : handle;
    return m_Debug.FontHandle != -1;
}

// The texture is remembered by its ID and looked up on each call, so one that has since been
// deleted is noticed and made anew. The class test covers an ID that no longer leads to a texture.
ZMTexture *ZMRenderManager::DebugFontTexture() {
    ZMObject *existing = m_Context->GetObject(m_Debug.FontTexture);
    if (ZMIsChildClassOf(existing, ZMCID_TEXTURE))
        return static_cast<ZMTexture *>(existing);
    ZMObject *texture = m_Context->CreateObject(ZMCID_TEXTURE, kDebugFontTextureName);
    // On failure the ID is set to 0, so no stale ID is kept for the next try.
    m_Debug.FontTexture = texture ? texture->GetID() : 0;
    if (!texture)
        return nullptr;
    // The flags keep the texture from being deleted, listed or saved with the user's objects,
    // since it belongs to the debug display.
    texture->ModifyObjectFlags(kDebugObjectFlags, 0);
    return static_cast<ZMTexture *>(texture);
}
