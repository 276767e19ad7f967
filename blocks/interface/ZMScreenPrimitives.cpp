/*
 * Draws a filled rectangle and a hollow frame directly in screen coordinates. Both entry points
 * first set the render states, through the caller's material or through plain settings for an
 * untextured colour, then ask the context for vertices, fill in corners and colours and issue a
 * single draw. The corners follow one fixed clockwise order, on which the texture coordinates and
 * the frame's index table rely. When the context gives no vertex structure, nothing is drawn.
 */
#include "blocks/interface/ZMScreenPrimitives.h"

#include "foundation/containers/YxStrided.h"
#include "rasterizers/common/YxVertexFormat.h"
#include "rasterizers/common/ZMRasterizerTypes.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderContext.h"

namespace {

void SetScreenStates(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iColor, ZMMaterial *iMaterial) {
    // A material takes over completely: none of the states below is set, and iColor has no say in
    // the blending.
    if (iMaterial) {
        iMaterial->SetAsCurrent(iContext);
        return;
    }
    iContext->SetTexture(nullptr, FALSE, 0);
    iContext->SetState(YXRENDERSTATE_CULLMODE, YXCULL_NONE);
    iContext->SetState(YXRENDERSTATE_ZWRITEENABLE, FALSE);
    // The top byte is alpha: 0x80FF0000 gives 128 and blends, while 0xFFFF0000 gives 255 and
    // overwrites what is behind it.
    const BOOL translucent = (iColor >> 24) < 255;
    iContext->SetState(YXRENDERSTATE_ALPHABLENDENABLE, translucent);
    iContext->SetState(YXRENDERSTATE_SRCBLEND, translucent ? YXBLEND_SRCALPHA : YXBLEND_ONE);
    iContext->SetState(YXRENDERSTATE_DESTBLEND, translucent ? YXBLEND_INVSRCALPHA : YXBLEND_ZERO);
}

// The rectangle's corners from the top-left, clockwise on screen.
void WriteCorners(YxPrimitiveData *ioData, int iFirst, const YxRect &iRect, float iInset) {
    // The inset moves each corner inwards on both axes, so a side from 0 to 100 with an inset of 2
    // runs from 2 to 98.
    const float x[4] = {iRect.left + iInset, iRect.right - iInset, iRect.right - iInset, iRect.left + iInset};
    const float y[4] = {iRect.top + iInset, iRect.top + iInset, iRect.bottom - iInset, iRect.bottom - iInset};
    for (int i = 0; i < 4; ++i)
        YxStridedWrite(ioData->Positions.Ptr, ioData->Positions.Stride, iFirst + i,
                       YxVector4(x[i], y[i], 0.0f, 1.0f));
}

void WriteColors(YxPrimitiveData *ioData, int iCount, ZMDWORD iColor) {
    for (int i = 0; i < iCount; ++i)
        YxStridedWrite(ioData->Colors.Ptr, ioData->Colors.Stride, i, iColor);
}

} // namespace

void ZMDrawScreenRectangle(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iColor, ZMMaterial *iMaterial,
                           const YxRect &iScreen, const YxRect &iUV, ZMDWORD iFlags) {
    // Fog is off only for this draw. It is put back outside the vertex test, so it returns even
    // when nothing could be drawn.
    const DWORD fog = iContext->GetState(YXRENDERSTATE_FOGENABLE);
    iContext->SetState(YXRENDERSTATE_FOGENABLE, FALSE);
    SetScreenStates(iContext, iColor, iMaterial);
    const DWORD format = (iFlags & 3) ? 0x203 : 0x214;
    if (YxPrimitiveData *data = iContext->GetDrawPrimitiveStructure(format, 4)) {
        WriteCorners(data, 0, iScreen, 0);
        if (iFlags & 2)
            for (int i = 0; i < 4; ++i)
                YxStridedWrite(data->Normals.Ptr, data->Normals.Stride, i, YxVector(0, 0, 1));
        else
            WriteColors(data, 4, iColor);
        // Same corner order as WriteCorners; the fan then covers the quad with triangles 0-1-2 and
        // 0-2-3.
        const float u[4] = {iUV.left, iUV.right, iUV.right, iUV.left};
        const float v[4] = {iUV.top, iUV.top, iUV.bottom, iUV.bottom};
        for (int i = 0; i < 4; ++i)
            YxStridedWrite(data->TexCoords[0].Ptr, data->TexCoords[0].Stride, i, Yx2DVector(u[i], v[i]));
        iContext->DrawPrimitive(YXPRIMITIVE_TRIANGLEFAN, nullptr, 4, data);
    }
    if (fog)
        iContext->SetState(YXRENDERSTATE_FOGENABLE, TRUE);
}

void ZMDrawScreenFrame(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iColor, ZMMaterial *iMaterial,
                       const YxRect &iScreen, float iBorder) {
    SetScreenStates(iContext, iColor, iMaterial);
    YxPrimitiveData *data = iContext->GetDrawPrimitiveStructure(0x14, 8);
    if (!data)
        return;
    WriteCorners(data, 0, iScreen, 0);
    WriteCorners(data, 4, iScreen, iBorder);
    WriteColors(data, 8, iColor);
    // Vertices 0 to 3 are the outer corners, 4 to 7 the inner ones. Six indices fill each side in
    // the order top, right, bottom, left: 0-5-4 and 5-0-1 make the top band. The middle gets no
    // triangle and stays open.
    static const WORD kIndices[24] = {0, 5, 4, 5, 0, 1, 5, 1, 2, 5, 2, 6, 6, 2, 3, 6, 3, 7, 7, 3, 4, 4, 3, 0};
    WORD *indices = iContext->GetDrawPrimitiveIndices(24);
    for (int i = 0; i < 24; ++i)
        indices[i] = kIndices[i];
    iContext->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, indices, 24, data);
}
