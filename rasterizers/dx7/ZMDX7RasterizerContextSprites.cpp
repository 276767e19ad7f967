// The DirectX 7 context draws sprites as screen quads, tile by tile.

#include "rasterizers/common/ZMRasterizer.h"
#include "rasterizers/dx7/ZMDX7RasterizerContext.h"
#include "rasterizers/dx7/ZMDX7Texture.h"

namespace {

// A sprite is drawn as one textured, already transformed quad per tile. DrawSprite checks the
// rectangles, sets the render states and a viewport over the whole surface, hands the tiles to
// DrawSpriteTile and then puts the stored viewport back. DrawSpriteTile cuts the tile to the
// source, binds its texture on stage 0 and passes four vertices to DrawPrimitive. Both need the
// device, and the states must be set before the first tile is drawn.
constexpr DWORD kSpecularBlack = 0xFF000000;
constexpr int kQuadVertices = 4;

bool Inside(const YxRect &iRect, const YxRect &iWithin) {
    return iRect.left >= iWithin.left && iRect.top >= iWithin.top && iRect.right <= iWithin.right &&
           iRect.bottom <= iWithin.bottom;
}

} // namespace

// A null source means the whole sprite and a null destination the whole surface. Rectangles that
// reach outside these are refused rather than cut.
BOOL ZMDX7RasterizerContext::DrawSprite(DWORD iSprite, const YxRect *iSource, const YxRect *iDestination) {
    ZMEngineLockGuard lock(m_Rasterizer);
    const ZMSpriteDesc *sprite = SpriteObject(iSprite);
    if (!sprite || !m_Device)
        return FALSE;
    const YxRect wholeSprite(0.0f, 0.0f, float(sprite->Format.Width), float(sprite->Format.Height));
    const YxRect wholeSurface(0.0f, 0.0f, float(m_Width), float(m_Height));
    const YxRect source = iSource ? *iSource : wholeSprite;
    const YxRect destination = iDestination ? *iDestination : wholeSurface;
    if (source.right - source.left <= 0.0f || source.bottom - source.top < 0.0f ||
        !Inside(source, wholeSprite) || destination.right - destination.left <= 0.0f ||
        destination.bottom - destination.top <= 0.0f || !Inside(destination, wholeSurface))
        return FALSE;
    // Clipping can be off because the destination was found to lie inside the surface.
    const DWORD states[][2] = {{YXRENDERSTATE_SPECULARENABLE, FALSE},
                               {YXRENDERSTATE_ZWRITEENABLE, FALSE},
                               {YXRENDERSTATE_TEXTUREPERSPECTIVE, FALSE},
                               {YXRENDERSTATE_FILLMODE, YXFILL_SOLID},
                               {YXRENDERSTATE_ZENABLE, FALSE},
                               {YXRENDERSTATE_LIGHTING, FALSE},
                               {YXRENDERSTATE_CULLMODE, YXCULL_NONE},
                               {YXRENDERSTATE_WRAP0, FALSE},
                               {YXRENDERSTATE_CLIPPING, FALSE}};
    for (const DWORD(&state)[2] : states)
        SetRenderState(state[0], state[1]);
    // This goes to the device directly, so GetViewport still returns the caller's viewport when it
    // is restored below.
    m_Device->SetViewport(ddraw7::Viewport{0, 0, m_Width, m_Height, 0.0f, 1.0f});
    BOOL drawn = TRUE;
    // A tile that fails does not stop the ones after it, but the result becomes FALSE.
    for (int i = 0; i < sprite->Tiles.Size(); ++i)
        if (!DrawSpriteTile(*sprite, sprite->Tiles[i], source, destination))
            drawn = FALSE;
    const YxViewportParams &stored = GetViewport();
    m_Device->SetViewport(
        ddraw7::Viewport{stored.X, stored.Y, stored.Width, stored.Height, stored.MinZ, stored.MaxZ});
    SetRenderState(YXRENDERSTATE_ZENABLE, TRUE);
    return drawn;
}

// The tile's texture goes straight to the device, so stage 0's blend mode
// and filters are sent again for it.
BOOL ZMDX7RasterizerContext::DrawSpriteTile(const ZMSpriteDesc &iSprite, const ZMSpriteTile &iTile,
                                            const YxRect &iSource, const YxRect &iDestination) {
    ZMDX7SpriteQuad quad;
    // A tile that yields no quad for this source has nothing to draw and counts as drawn.
    if (!ZMDX7SpriteTileQuad(iTile, iSource, iDestination, quad))
        return TRUE;
    ZMDX7Texture *texture = DeviceTexture(iTile.Texture);
    if (!texture || !texture->Surface || !ddraw7::Succeeded(m_Device->SetTexture(0, texture->Surface)))
        return FALSE;
    for (DWORD state : {DWORD(YXTSS_BLENDMODE), DWORD(YXTSS_MINFILTER), DWORD(YXTSS_MAGFILTER)}) {
        // The cached value is read and its valid flag cleared, since SetTextureStageState would
        // otherwise find it unchanged and send nothing.
        const DWORD value = m_StageStates[0][state].Value;
        ForgetStageState(0, state);
        SetTextureStageState(0, state, value);
    }
    // The corners run round the quad from the top left, so the fan gives triangles 0-1-2 and
    // 0-2-3. The texture coordinates below must keep the same order.
    const float positions[kQuadVertices][4] = {{quad.Left, quad.Top, 0.0f, 1.0f},
                                               {quad.Right, quad.Top, 0.0f, 1.0f},
                                               {quad.Right, quad.Bottom, 0.0f, 1.0f},
                                               {quad.Left, quad.Bottom, 0.0f, 1.0f}};
    const float coords[kQuadVertices][2] = {
        {quad.U0, quad.V0}, {quad.U1, quad.V0}, {quad.U1, quad.V1}, {quad.U0, quad.V1}};
    const DWORD diffuse[kQuadVertices] = {iSprite.ModulateColor, iSprite.ModulateColor, iSprite.ModulateColor,
                                          iSprite.ModulateColor};
    const DWORD specular[kQuadVertices] = {kSpecularBlack, kSpecularBlack, kSpecularBlack, kSpecularBlack};
    YxPrimitiveData data;
    data.VertexCount = kQuadVertices;
    data.Flags = YXVD_POSITIONS | YXVD_TRANSFORMED | YXVD_COLORS | YXVD_SPECULARCOLORS | YXVD_TEXCOORDS1;
    // The strided data points into arrays on this stack frame and holds good only until
    // DrawPrimitive returns. A position takes 16 bytes, four floats.
    data.Positions = YxStridedData(const_cast<float *>(&positions[0][0]), sizeof(positions[0]));
    data.Colors = YxStridedData(const_cast<DWORD *>(diffuse), sizeof(DWORD));
    data.SpecularColors = YxStridedData(const_cast<DWORD *>(specular), sizeof(DWORD));
    data.TexCoords[0] = YxStridedData(const_cast<float *>(&coords[0][0]), sizeof(coords[0]));
    return DrawPrimitive(YXPRIMITIVE_TRIANGLEFAN, nullptr, 0, &data);
}
