// The frame side of the 2D entity: extents, rendering in z-order, the
// material quad and mouse picking.
#include "engine/core/ZMContext.h"
#include "engine/core/ZMScene.h"
#include "foundation/math/YxColor.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM2dEntity.h"
#include "render/meshes/ZMMeshKernels.h"

namespace {

constexpr int kQuadVertices = 4;
// Screen-space vertices: x, y, z, w, a diffuse colour and one texture set.
constexpr DWORD kQuadFormat = YXVD_TRANSFORMED | YXVD_COLORS | YXVD_TEXCOORDS1;
// Black at 40% under the outline of an entity without material.
constexpr DWORD kOutlineFill = 0x66000000;
constexpr DWORD kOutlineLine = 0xFFFFFFFF;

// A triangle fan's four corners, in the order top-left, top-right,
// bottom-right, bottom-left.
struct Quad {
    // Zero-initialized so that a caller may leave out a setter: DrawOutline never calls SetSource,
    // and its texture coordinates stay 0.
    float positions[kQuadVertices][4] = {};
    DWORD colors[kQuadVertices] = {};
    float uvs[kQuadVertices][2] = {};

    void SetCorners(const YxRect &iRect, BOOL iRound) {
        const float xs[kQuadVertices] = {iRect.left, iRect.right, iRect.right, iRect.left};
        const float ys[kQuadVertices] = {iRect.top, iRect.top, iRect.bottom, iRect.bottom};
        for (int i = 0; i < kQuadVertices; ++i) {
            // Rounds non-negative coordinates to the nearest whole pixel by adding one half and
            // truncating: 10.4 becomes 10 and 10.5 becomes 11. Without rounding the edge stays
            // fractional.
            positions[i][0] = iRound ? float(int(xs[i] + 0.5f)) : xs[i];
            positions[i][1] = iRound ? float(int(ys[i] + 0.5f)) : ys[i];
            positions[i][2] = 0.0f;
            positions[i][3] = 1.0f;
        }
    }
    void SetSource(const YxRect &iSource) {
        // Uses the same corner order as SetCorners, so that each texture corner lands on its own
        // screen corner.
        const float us[kQuadVertices] = {iSource.left, iSource.right, iSource.right, iSource.left};
        const float vs[kQuadVertices] = {iSource.top, iSource.top, iSource.bottom, iSource.bottom};
        for (int i = 0; i < kQuadVertices; ++i) {
            uvs[i][0] = us[i];
            uvs[i][1] = vs[i];
        }
    }
    void SetColor(DWORD iColor) {
        for (DWORD &color : colors)
            color = iColor;
    }
    // The result describes this quad's own arrays rather than a copy, so the quad must outlive the
    // draw call, and later changes to its corners or colours show in the next draw with the same
    // data.
    YxPrimitiveData Data() {
        YxPrimitiveData data;
        data.VertexCount = kQuadVertices;
        data.Flags = kQuadFormat;
        data.Positions = YxStridedData(positions, sizeof(positions[0]));
        data.Colors = YxStridedData(colors, sizeof(colors[0]));
        data.TexCoords[0] = YxStridedData(uvs, sizeof(uvs[0]));
        return data;
    }
};

YxViewportParams Viewport(const YxRect &iRect) {
    YxViewportParams viewport;
    // Origin and size are each truncated to whole pixels separately.
    viewport.X = int(iRect.left);
    viewport.Y = int(iRect.top);
    viewport.Width = int(iRect.GetWidth());
    viewport.Height = int(iRect.GetHeight());
    return viewport;
}

void SetStates(ZMRasterizerContext *iRaster, std::initializer_list<std::pair<DWORD, DWORD>> iStates) {
    for (const auto &state : iStates)
        iRaster->SetRenderState(state.first, state.second);
}

// The quads draw without fog; the scene's fog comes back after them.
void RestoreSceneFog(ZM2_3D::ZMRenderContext *iRenderContext) {
    iRenderContext->GetRasterizerContext()->SetRenderState(YXRENDERSTATE_FOGENABLE,
                                                           iRenderContext->GetFogMode() != 0 ? 1 : 0);
}

} // namespace

BOOL ZM2dEntity::UpdateExtents(ZM2_3D::ZMRenderContext *iRenderContext) {
    // Chosen before any clipping, since the cuts below are taken as proportions of this full
    // source rectangle.
    const YxRect source = HasFlag(ZM_2DENTITY_USESRCRECT) ? m_SourceRect : DefaultSourceRect();
    // Cleared first so that an early FALSE leaves no rectangles from an earlier frame behind for
    // picking, or for children clipped to this entity.
    m_ClippedRect = m_ClippedSourceRect = YxRect();
    YxRect clip, view;
    iRenderContext->GetViewRect(view);
    if (HasFlag(ZM_2DENTITY_CLIPTOCAMERAVIEW))
        clip = view;
    else
        clip = YxRect(0.0f, 0.0f, float(iRenderContext->GetWidth()), float(iRenderContext->GetHeight()));
    // Relies on the parent's extents being up to date already; Render ensures this by updating an
    // entity before it renders its children.
    if (HasFlag(ZM_2DENTITY_CLIPTOPARENT) && m_Parent)
        clip.Clip(m_Parent->m_ClippedRect);
    const BOOL homogeneous = IsHomogeneousCoordinates() && m_HomogeneousRect;
    // The two rectangles are synchronized in one direction per frame. Normally the homogeneous one
    // wins and the pixels are derived again, which follows a change of the reference rectangle.
    // After a pixel change was flagged, the pixel rectangle wins once and the flag is cleared, so
    // the next frame goes back to the normal direction.
    if (homogeneous && !HasFlag(ZM_2DENTITY_UPDATEHOMOGENEOUSCOORD)) {
        m_Rect = PixelsFromHomogeneous(*m_HomogeneousRect);
    } else if (homogeneous) {
        ModifyFlags(0, ZM_2DENTITY_UPDATEHOMOGENEOUSCOORD);
        YxRect reference;
        GetReferenceRect(reference);
        *m_HomogeneousRect = m_Rect;
        m_HomogeneousRect->TransformToHomogeneous(reference);
    }
    YxRect rect = m_Rect;
    // Taken before the inverted edges are collapsed. The divisions below are still never reached
    // with a zero or negative extent: such a rectangle has equal edges on that axis, so it either
    // fails the overlap test or needs no cut there.
    const float width = rect.GetWidth(), height = rect.GetHeight();
    if (rect.right < rect.left)
        rect.right = rect.left;
    if (rect.bottom < rect.top)
        rect.bottom = rect.top;
    // Only the local copy moves by the view's corner; m_Rect stays relative to the view, which is
    // why IsPickHit has to take the offset off the point again.
    if (HasFlag(ZM_2DENTITY_RATIOOFFSET))
        rect.Translate(view.GetTopLeft());
    // The comparisons are strict, so a rectangle that merely touches the clip area still counts as
    // on screen.
    if (rect.right < clip.left || rect.left > clip.right || rect.bottom < clip.top || rect.top > clip.bottom)
        return FALSE;
    YxRect clipped = source;
    const float sourceWidth = source.GetWidth(), sourceHeight = source.GetHeight();
    // Each cut removes the same fraction from the source as from the screen rectangle, so the
    // texture is cropped, not squeezed. With a rectangle from -50 to 150, a clip edge at 0 and a
    // source from 0 to 1, the left source edge becomes 50 * 1 / 200 = 0.25.
    if (clip.left - rect.left > 0.0f) {
        clipped.left += (clip.left - rect.left) * sourceWidth / width;
        rect.left = clip.left;
    }
    if (clip.top - rect.top > 0.0f) {
        clipped.top += (clip.top - rect.top) * sourceHeight / height;
        rect.top = clip.top;
    }
    // Measured from the uncut source and width, so an earlier cut on the left does not disturb it.
    // A rectangle from 700 to 900 against a clip edge at 800 gives d = 100, and a source from 0 to
    // 1 then ends at (200 - 100) / 200 = 0.5.
    if (const float d = rect.right - clip.right; d > 0.0f) {
        rect.right = clip.right;
        clipped.right = source.left + sourceWidth * (width - d) / width;
    }
    if (const float d = rect.bottom - clip.bottom; d > 0.0f) {
        rect.bottom = clip.bottom;
        clipped.bottom = source.top + sourceHeight * (height - d) / height;
    }
    m_ClippedRect = rect;
    m_ClippedSourceRect = clipped;
    return TRUE;
}

BOOL ZM2dEntity::IsInCurrentScene() {
    ZMScene *scene = m_Context ? m_Context->GetCurrentScene() : nullptr;
    return scene && IsInScene(scene);
}

// With callbacks the view rectangle decides, since a callback may have moved
// the extents; otherwise what the extents update found.
BOOL ZM2dEntity::IsOffScreen(ZM2_3D::ZMRenderContext *iRenderContext, BOOL iOnScreen) {
    if (!GetCallBacks())
        return !iOnScreen;
    YxRect view;
    iRenderContext->GetViewRect(view);
    const YxRect &r = m_ClippedRect;
    return view.left > r.right || view.right < r.left || view.top > r.bottom || view.bottom < r.top;
}

ZMERROR ZM2dEntity::Render(ZM2_3D::ZMRenderContext *iRenderContext) {
    // Hierarchical hiding stops the whole subtree here, before extents or callbacks; Pick makes
    // the same test, so the extents left from an earlier frame are not hit.
    if (!iRenderContext || IsHierarchicallyHide())
        return ZMERR_OK;
    // Interface objects are drawn even when they are not in the current scene.
    const BOOL drawn = IsVisible() && (IsInCurrentScene() || IsInterfaceObj());
    // An entity that is not drawn itself goes on when it has children, because they may be visible
    // and may clip to its extents.
    if (!drawn && m_Children.Size() == 0)
        return ZMERR_OK;
    const BOOL onScreen = UpdateExtents(iRenderContext);
    // Runs after the extents update and before the visibility decision, so that a callback can
    // still influence whether the entity is drawn.
    if (drawn)
        CallTimedCallBacks(iRenderContext, FALSE);
    const BOOL offScreen = drawn ? IsOffScreen(iRenderContext, onScreen) : !onScreen;
    if (drawn && !offScreen) {
        ZMCallbackRecord *record = GetCallBacks();
        // A render callback that returns nonzero replaces the default drawing; otherwise Draw
        // still runs.
        if (!record || !record->CallRenderCallBack(iRenderContext, this))
            Draw(iRenderContext);
    }
    // Indexed: a child's callbacks may change the list.
    for (int i = 0; i < m_Children.Size(); ++i) {
        ZM2dEntity *child = static_cast<ZM2dEntity *>(m_Children[i]);
        // An off-screen parent suppresses just the children clipped to it; the others may lie
        // outside its rectangle and still be seen.
        if (!offScreen || !child->HasFlag(ZM_2DENTITY_CLIPTOPARENT))
            child->Render(iRenderContext);
    }
    // Paired with the earlier call: these callbacks run even if the entity turned out to be off
    // screen.
    if (drawn)
        CallTimedCallBacks(iRenderContext, TRUE);
    return ZMERR_OK;
}

ZMERROR ZM2dEntity::Draw(ZM2_3D::ZMRenderContext *iRenderContext) {
    ZMRasterizerContext *raster = iRenderContext ? iRenderContext->GetRasterizerContext() : nullptr;
    if (!raster)
        return ZMERR_OK;
    if (!m_Material) {
        if (m_Context && !m_Context->IsPlaying() && m_Context->IsInInterfaceMode())
            DrawOutline(iRenderContext);
        return ZMERR_OK;
    }
    const BOOL wholeWindow = !HasFlag(ZM_2DENTITY_CLIPTOCAMERAVIEW);
    // The clipped rectangle is in coordinates of the whole context here, so the viewport is
    // widened from the camera view to the window for this draw and put back at the end.
    if (wholeWindow) {
        YxRect window;
        iRenderContext->GetWindowRect(window, FALSE);
        const YxViewportParams viewport = Viewport(YxRect(0.0f, 0.0f, window.GetWidth(), window.GetHeight()));
        raster->SetViewport(&viewport);
    }
    m_Material->SetAsCurrent(iRenderContext, TRUE, 0);
    if (m_Material->GetEffect() == YXEFFECT_NONE)
        raster->SetTextureStageState(1, YXTSS_COMBINEPRESET, 0);
    // Set after the material is made current, so that these values override whatever it chose for
    // culling and fog.
    SetStates(raster, {{YXRENDERSTATE_CULLMODE, YXCULL_NONE}, {YXRENDERSTATE_FOGENABLE, 0}});
    // A background quad ignores the depth buffer and leaves it untouched, so its z of 0 cannot
    // hide 3D geometry drawn later.
    if (IsBackground())
        SetStates(raster, {{YXRENDERSTATE_ZFUNC, YXCMP_ALWAYS}, {YXRENDERSTATE_ZWRITEENABLE, 0}});
    Quad quad;
    quad.SetColor(m_Material->GetDiffuse().GetRGBA());
    quad.SetSource(m_ClippedSourceRect);
    quad.SetCorners(m_ClippedRect, TRUE);
    YxPrimitiveData data = quad.Data();
    raster->DrawPrimitive(YXPRIMITIVE_TRIANGLEFAN, nullptr, kQuadVertices, &data);
    RestoreSceneFog(iRenderContext);
    if (wholeWindow) {
        YxRect view;
        iRenderContext->GetViewRect(view);
        const YxViewportParams viewport = Viewport(view);
        raster->SetViewport(&viewport);
    }
    return ZMERR_OK;
}

void ZM2dEntity::DrawOutline(ZM2_3D::ZMRenderContext *iRenderContext) {
    ZMRasterizerContext *raster = iRenderContext->GetRasterizerContext();
    SetStates(raster, {{YXRENDERSTATE_ALPHABLENDENABLE, 1},
                       {YXRENDERSTATE_ALPHATESTENABLE, 0},
                       {YXRENDERSTATE_SRCBLEND, YXBLEND_SRCALPHA},
                       {YXRENDERSTATE_DESTBLEND, YXBLEND_INVSRCALPHA},
                       {YXRENDERSTATE_CULLMODE, YXCULL_NONE},
                       {YXRENDERSTATE_ZWRITEENABLE, 0},
                       {YXRENDERSTATE_ZFUNC, YXCMP_ALWAYS},
                       {YXRENDERSTATE_FOGENABLE, 0}});
    // No texture, so the fill and the line show the plain vertex colour.
    raster->SetTexture(0, 0);
    Quad quad;
    quad.SetColor(kOutlineFill);
    quad.SetCorners(m_ClippedRect, FALSE);
    YxPrimitiveData data = quad.Data();
    raster->DrawPrimitive(YXPRIMITIVE_TRIANGLEFAN, nullptr, kQuadVertices, &data);
    // Pulls the right and bottom edges in by one pixel so that the line stays inside the filled
    // area: a rectangle from 10 to 20 is outlined from 10 to 19. The existing primitive data sees
    // the moved corners.
    for (int corner : {1, 2})
        quad.positions[corner][0] -= 1.0f;
    for (int corner : {2, 3})
        quad.positions[corner][1] -= 1.0f;
    quad.SetColor(kOutlineLine);
    // Five indices close the strip: the first corner is repeated to draw the fourth side.
    WORD loop[] = {0, 1, 2, 3, 0};
    raster->DrawPrimitive(YXPRIMITIVE_LINESTRIP, loop, 5, &data);
    RestoreSceneFog(iRenderContext);
}

BOOL ZM2dEntity::IsPickHit(const Yx2DVector &iPoint, BOOL iIgnoreUnpickable) {
    if ((HasFlag(ZM_2DENTITY_NOTPICKABLE) && !iIgnoreUnpickable) || !IsVisible() || IsPrivate() ||
        !IsInCurrentScene() || !m_ClippedRect.IsInside(iPoint))
        return FALSE;
    // Without a material there is no texture to test, so being inside the clipped rectangle is
    // enough.
    if (!m_Material)
        return TRUE;
    Yx2DVector point = iPoint;
    ZMRenderContext *player = m_Context ? m_Context->GetPlayerRenderContext() : nullptr;
    // The clipped rectangle includes the view offset but m_Rect does not, so the point is brought
    // into the space of m_Rect before the division.
    if (HasFlag(ZM_2DENTITY_RATIOOFFSET) && player) {
        YxRect view;
        player->GetViewRect(view);
        point = point - view.GetTopLeft();
    }
    // Fractions of the full, unclipped rectangle: x = 150 on a rectangle starting at 100 and 200
    // wide gives 0.25, which is then mapped into the source rectangle for the material's own test.
    const float fu = (point.x - m_Rect.left) / m_Rect.GetWidth();
    const float fv = (point.y - m_Rect.top) / m_Rect.GetHeight();
    const YxRect &s = m_SourceRect;
    return ZMMaterialPickTest(m_Material, s.left + fu * s.GetWidth(), s.top + fv * s.GetHeight());
}

ZM2dEntity *ZM2dEntity::Pick(const Yx2DVector &iPoint, BOOL iIgnoreUnpickable) {
    if (IsHierarchicallyHide())
        return nullptr;
    // Children are tried last to first, the reverse of the rendering order, so the one drawn on
    // top wins. They come before this entity, and are asked even when the point lies outside it or
    // it is not pickable.
    for (int i = m_Children.Size() - 1; i >= 0; --i)
        if (ZM2dEntity *hit = static_cast<ZM2dEntity *>(m_Children[i])->Pick(iPoint, iIgnoreUnpickable))
            return hit;
    return IsPickHit(iPoint, iIgnoreUnpickable) ? this : nullptr;
}
