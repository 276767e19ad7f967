// Matrices and the software paths over them: vertex transformation to the
// viewport, box visibility and vertex blending.

#include "foundation/geometry/YxBoxProjection.h"
#include "rasterizers/common/ZMRasterizerContext.h"

#include <cstring>

namespace {

constexpr int kPaletteSize = 256;

// Tests the position before the division by w: x and y against -w and w, z against 0 and w. A
// point on a plane counts as inside; (3, 0, 1, 2) gets YXCLIP_RIGHT alone.
DWORD ClipFlags(const YxVector4 &iPosition) {
    DWORD flags = 0;
    if (iPosition.x < -iPosition.w)
        flags |= YXCLIP_LEFT;
    if (iPosition.x > iPosition.w)
        flags |= YXCLIP_RIGHT;
    if (iPosition.y < -iPosition.w)
        flags |= YXCLIP_BOTTOM;
    if (iPosition.y > iPosition.w)
        flags |= YXCLIP_TOP;
    if (iPosition.z < 0.0f)
        flags |= YXCLIP_FRONT;
    if (iPosition.z > iPosition.w)
        flags |= YXCLIP_BACK;
    return flags;
}

} // namespace

BOOL ZMRasterizerContext::SetTransformMatrix(DWORD iType, const YxMatrix &iMatrix) {
    switch (iType) {
    case YXTRANSFORM_WORLD:
        SetWorldMatrix(iMatrix);
        return TRUE;
    case YXTRANSFORM_VIEW:
        m_ViewMatrix = iMatrix;
        // The world-view product is rebuilt at once, while the products with the projection are
        // only marked stale. UpdateMatrices computes them when a caller asks, so several changes
        // in a row cost one rebuild.
        Yx3DMultiplyMatrix(m_WorldViewMatrix, m_ViewMatrix, m_WorldMatrix);
        m_MatrixValidity = 0;
        return TRUE;
    case YXTRANSFORM_PROJECTION:
        m_ProjectionMatrix = iMatrix;
        m_MatrixValidity = 0;
        return TRUE;
    default:
        break;
    }
    // A vertex names its palette entries with bytes: no entry lies beyond 255.
    if (iType < YXTRANSFORM_WORLDMATRIX0 || iType >= YXTRANSFORM_WORLDMATRIX0 + kPaletteSize)
        return FALSE;
    const int entry = int(iType - YXTRANSFORM_WORLDMATRIX0);
    // Gaps are filled with identity matrices: setting entry 3 of an empty palette creates entries
    // 0 to 3, and 0 to 2 leave vertices unmoved until they are set.
    while (m_BlendMatrices.Size() <= entry)
        m_BlendMatrices.PushBack(YxMatrix::Identity());
    m_BlendMatrices[entry] = iMatrix;
    return TRUE;
}

void ZMRasterizerContext::UpdateMatrices(DWORD iBits) {
    const DWORD missing = iBits & ~m_MatrixValidity;
    // The projection is no affine matrix: its products need all four columns.
    if (missing & ZMMATRIX_WORLDVIEWPROJECTION)
        Yx3DMultiplyMatrix4(m_WorldViewProjectionMatrix, m_ProjectionMatrix, m_WorldViewMatrix);
    if (missing & ZMMATRIX_VIEWPROJECTION)
        Yx3DMultiplyMatrix4(m_ViewProjectionMatrix, m_ProjectionMatrix, m_ViewMatrix);
    // Bits other than the two products computed here are masked out, so they are not recorded as
    // valid.
    m_MatrixValidity |= iBits & (ZMMATRIX_WORLDVIEWPROJECTION | ZMMATRIX_VIEWPROJECTION);
}

const YxMatrix &ZMRasterizerContext::GetBlendMatrix(int iIndex) const {
    return iIndex >= 0 && iIndex < m_BlendMatrices.Size() ? m_BlendMatrices[iIndex] : YxMatrix::Identity();
}

BOOL ZMRasterizerContext::TransformVertices(int iVertexCount, YxTransformData *ioData) {
    if (!ioData || !ioData->InVertices || iVertexCount < 0)
        return FALSE;
    ioData->OffScreen = 0;
    if (iVertexCount == 0)
        return TRUE;
    UpdateMatrices(ZMMATRIX_WORLDVIEWPROJECTION);
    YxScratch scratch;
    YxStridedData homogeneous(ioData->OutVertices, int(ioData->OutStride));
    // Without an output array the homogeneous positions go to the scratch block, which has to live
    // until the loop below has read them.
    if (!homogeneous.Ptr)
        homogeneous =
            YxStridedData(scratch.Reserve(iVertexCount * int(sizeof(YxVector4))), sizeof(YxVector4));
    Yx3DMultiplyMatrixVector4Strided(homogeneous, YxStridedData(ioData->InVertices, int(ioData->InStride)),
                                     m_WorldViewProjectionMatrix, iVertexCount);
    const float halfWidth = float(m_Viewport.Width) * 0.5f, halfHeight = float(m_Viewport.Height) * 0.5f;
    const float centerX = float(m_Viewport.X) + halfWidth, centerY = float(m_Viewport.Y) + halfHeight;
    // Starts with all planes and keeps those that every vertex lies beyond. Flags of LEFT and TOP
    // for one vertex and LEFT for another leave LEFT, so the whole set is off screen.
    DWORD common = YXCLIP_ALL;
    for (int i = 0; i < iVertexCount; ++i) {
        const YxVector4 position = YxStridedRead<YxVector4>(homogeneous.Ptr, homogeneous.Stride, i);
        const DWORD flags = ClipFlags(position);
        common &= flags;
        if (ioData->ClipFlags)
            ioData->ClipFlags[i] = flags;
        if (!ioData->ScreenVertices)
            continue;
        const float rhw = 1.0f / position.w;
        // In a 640 by 480 viewport at the origin, x = 1, y = 1 and w = 2 land at 480, 120. The y
        // term is subtracted because screen rows count downward.
        const YxVector4 screen(centerX + halfWidth * position.x * rhw,
                               centerY - halfHeight * position.y * rhw, position.z * rhw, rhw);
        YxStridedWrite(ioData->ScreenVertices, int(ioData->ScreenStride), i, screen);
    }
    ioData->OffScreen = common & YXCLIP_ALL;
    return TRUE;
}

int ZMRasterizerContext::ComputeBoxVisibility(const YxBbox &iBox, BOOL iWorld, YxRect *oExtents) {
    // A box given in world coordinates must not go through the world matrix again, so it uses the
    // product without it.
    const DWORD matrix = iWorld ? ZMMATRIX_VIEWPROJECTION : ZMMATRIX_WORLDVIEWPROJECTION;
    UpdateMatrices(matrix);
    const YxRect viewport(float(m_Viewport.X), float(m_Viewport.Y), float(m_Viewport.X + m_Viewport.Width),
                          float(m_Viewport.Y + m_Viewport.Height));
    DWORD any = 0, every = 0;
    YxProjectBoxToScreen(iWorld ? m_ViewProjectionMatrix : m_WorldViewProjectionMatrix, iBox, &viewport,
                         oExtents, any, every);
    // Beyond one common plane the box is out of view and gives 0. Otherwise 1 means that it
    // crosses a plane and may be partly visible, and 2 that it lies wholly inside.
    if (every & YXCLIP_ALL)
        return 0;
    return (any & YXCLIP_ALL) ? 1 : 2;
}

// ---------------------------------------------------------------------------
// Vertex blending

namespace {

constexpr DWORD kBlendBits = YXVD_WEIGHTSMASK | YXVD_MATRIXINDICES;

// The weight slots of the flags (the first count found), less the one that
// holds the matrix indices.
int WeightFloats(DWORD iFlags) {
    int slots = 0;
    for (int w = 1; w <= 5 && !slots; ++w)
        if (iFlags & (DWORD(YXVD_WEIGHTS1) << (w - 1)))
            slots = w;
    // Three slots with matrix indices leave two weights, as the indices occupy one of the slots.
    return (iFlags & YXVD_MATRIXINDICES) ? slots - 1 : slots;
}

// The weights a blending mode reads: 1 to 3, or 0 for one matrix alone; -1 for no blending.
int ModeWeights(DWORD iMode) {
    if (iMode >= 1 && iMode <= 3)
        return int(iMode);
    return iMode == 256 ? 0 : -1;
}

} // namespace

YxPrimitiveData *ZMRasterizerContext::ApplyVertexBlending(YxPrimitiveData *iData) {
    // Data that needs no blending comes back as the same pointer, so callers can draw the result
    // either way. Transformed vertices, an empty palette and a disabled render state are among
    // these cases.
    if (!iData || !(iData->Flags & YXVD_WEIGHTSMASK) || (iData->Flags & YXVD_TRANSFORMED) ||
        !iData->Positions.Ptr || iData->VertexCount <= 0 || m_BlendMatrices.Size() == 0 ||
        !RenderStateValue(YXRENDERSTATE_INDEXEDVERTEXBLENDENABLE))
        return iData;
    const int weights = ModeWeights(RenderStateValue(YXRENDERSTATE_VERTEXBLEND));
    if (weights < 0)
        return iData;
    // Weights the data lacks count as 0, so that their matrices get what the others leave.
    const int stored = iData->Weights.Ptr ? WeightFloats(iData->Flags) : 0;
    const int count = iData->VertexCount;
    const BOOL normals = (iData->Flags & YXVD_NORMALS) && iData->Normals.Ptr;
    // Each vertex takes 32 bytes: a block of 16-byte positions comes first, then one of 16-byte
    // normals. The block belongs to the context, so a later blending call may overwrite the
    // result.
    BYTE *scratch = static_cast<BYTE *>(m_BlendScratch.Reserve(count * 32));
    const YxStridedData positions(scratch, 16), blendedNormals(scratch + 16 * count, 16);
    for (int v = 0; v < count; ++v) {
        // Vertices without indices of their own use the first palette entries in order.
        BYTE indices[4] = {0, 1, 2, 3};
        if (iData->MatIndices.Ptr)
            memcpy(indices, static_cast<const BYTE *>(iData->MatIndices.Ptr) + v * iData->MatIndices.Stride,
                   4);
        float factors[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        float rest = 1.0f;
        for (int k = 0; k < weights; ++k) {
            const BYTE *weight = static_cast<const BYTE *>(iData->Weights.Ptr) + k * sizeof(float);
            const float w = k < stored ? YxStridedRead<float>(weight, iData->Weights.Stride, v) : 0.0f;
            factors[k] = w;
            rest -= w;
        }
        // The last matrix gets what the weights leave: 0.5 and 0.3 give it 0.2. With no weights
        // the first factor stays 1, so one matrix moves the vertex alone.
        if (weights > 0)
            factors[weights] = rest;
        const YxVector p = YxStridedRead<YxVector>(iData->Positions.Ptr, iData->Positions.Stride, v);
        const YxVector n =
            normals ? YxStridedRead<YxVector>(iData->Normals.Ptr, iData->Normals.Stride, v) : YxVector();
        YxVector blendedP(0.0f), blendedN(0.0f);
        for (int k = 0; k <= weights; ++k) {
            const YxMatrix &m = GetBlendMatrix(indices[k]);
            YxVector moved, turned;
            Yx3DMultiplyMatrixVector(&moved, m, &p);
            blendedP += moved * factors[k];
            if (normals) {
                Yx3DRotateVector(&turned, m, &n);
                blendedN += turned * factors[k];
            }
        }
        YxStridedWrite(positions.Ptr, positions.Stride, v, blendedP);
        if (normals)
            YxStridedWrite(blendedNormals.Ptr, blendedNormals.Stride, v, blendedN);
    }
    // The other streams still point into the caller's data, which must stay alive as long as the
    // result is used. With the blend bits cleared, passing the result in again returns it
    // unchanged.
    m_BlendData = *iData;
    m_BlendData.Flags &= ~kBlendBits;
    m_BlendData.Positions = positions;
    if (normals)
        m_BlendData.Normals = blendedNormals;
    m_BlendData.Weights = YxStridedData();
    m_BlendData.MatIndices = YxStridedData();
    return &m_BlendData;
}
