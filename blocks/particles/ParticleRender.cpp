// The pieces every particle draw function uses: the draw gate, world space,
// texture cells, packed colours, camera axes, the shared quad indices, the
// batch writer and the render states.

#include "blocks/particles/ParticleRender.h"
#include "blocks/common/BlockPrototypes.h"
#include "blocks/particles/ParticleManager.h"
#include "blocks/particles/ParticleRender_internal.h"
#include "blocks/particles/ParticleSystemBlocks.h"
#include "engine/core/ZMContext.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerDriver.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM3dEntity.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace ParticleDrawing {

namespace {

// Bit of the driver's RasterizerCaps that RedLow tests to choose the byte order of packed vertex
// colours.
constexpr DWORD kCapsColorsRedLow = 0x4000;
constexpr int kActivityLocal = 1;
constexpr int kExitOff = 1;
// Keeps the index count within an int, since IndexBuffer::count is one: 2^28 indices are room for
// 44,739,242 quads of six.
constexpr long long kMaximumQuadIndices = 1LL << 28;

} // namespace

// Particles hold world coordinates, yet the callback runs with the owner's transform current.
// Multiplying the saved matrix by the owner's inverse cancels the owner's part and keeps whatever
// else was in it: if the saved matrix is just the owner's world matrix, the result is the
// identity.
WorldSpace::WorldSpace(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iOwner)
    : m_Context(iContext), m_Saved(iContext->GetWorldTransformationMatrix()) {
    Yx3DMultiplyMatrix(m_World, m_Saved, iOwner->GetInverseWorldMatrix());
    m_Context->SetWorldTransformationMatrix(m_World);
}

// Runs on every return path of a draw function, so an early return after construction still gives
// the context its matrix back. This also undoes a world matrix that the draw function set itself,
// as ParticleDrawRadials does.
WorldSpace::~WorldSpace() {
    m_Context->SetWorldTransformationMatrix(m_Saved);
}

// Frames lie row by row in a square grid of n by n cells, n being the smallest number whose square
// holds iFrameCount. With 9 frames and frame 5, n is 3, so the cell starts at u = 2/3 and v = 1/3.
TextureCell CellOf(int iFrameCount, int iFrame) {
    if (iFrameCount <= 1)
        return TextureCell();
    // Taking one off before the root keeps exact squares tight: 9 frames give 2 + 1 = 3 per side,
    // while 10 give 3 + 1 = 4.
    const int n = static_cast<int>(std::sqrt(static_cast<float>(iFrameCount - 1))) + 1;
    const float size = 1.0f / static_cast<float>(n);
    // A negative frame would give a cell outside the texture's grid.
    const int frame = std::max(iFrame, 0);
    return {static_cast<float>(frame % n) * size, static_cast<float>(frame / n) * size, size};
}

// Answers false when the context has no rasterizer or the rasterizer has no driver, so Pack then
// falls back to RGBA.
bool RedLow(ZM2_3D::ZMRenderContext *iContext) {
    ZMRasterizerContext *rasterizer = iContext->GetRasterizerContext();
    ZMRasterizerDriver *driver = rasterizer ? rasterizer->GetDriver() : nullptr;
    return driver && (driver->m_3DCaps.RasterizerCaps & kCapsColorsRedLow);
}

// The flag has to suit the vertex format being filled: the sprite and point sprite functions,
// which write the buffered formats, pass RedLow's answer, while the points, lines, fast sprites
// and streaks pass false.
DWORD Pack(const YxColor &iColour, bool iRedLow) {
    return iRedLow ? iColour.GetABGR() : iColour.GetRGBA();
}

// Steps the colour back by one update to get the look of a streak's older end. With red 0.5, a
// delta of 0.001 and a last step of 20, it gives 0.48. The result is not clamped here.
YxColor EarlierColour(const Particle &iParticle) {
    const float step = iParticle.lastStep;
    const YxColor &c = iParticle.colour;
    const YxColor &d = iParticle.colourDelta;
    return YxColor(c.r - d.r * step, c.g - d.g * step, c.b - d.b * step, c.a - d.a * step);
}

// iWorld is the matrix WorldSpace has set, so that object has to exist first. With an identity
// there, the result is simply the camera's own axes.
CameraAxes AxesOf(ZM2_3D::ZMRenderContext *iContext, const YxMatrix &iWorld) {
    CameraAxes axes{YxVector(1, 0, 0), YxVector(0, 1, 0), YxVector(0, 0, 1)};
    ZM3dEntity *viewpoint = iContext->GetViewpoint();
    // Without a viewpoint the unit axes stand in, and sprites lie in the XY plane.
    if (!viewpoint)
        return axes;
    // The first three rows of the viewpoint's world matrix are its right, up and view directions.
    // They are rotated only, because a direction must not pick up the translation.
    const YxMatrix &view = viewpoint->GetWorldMatrix();
    YxVector *out[] = {&axes.right, &axes.up, &axes.view};
    for (int row = 0; row < 3; ++row) {
        const YxVector axis(view[row].x, view[row].y, view[row].z);
        Yx3DRotateVector(out[row], iWorld, &axis);
    }
    return axes;
}

YxVector Normal(const YxVector &iVector) {
    const float length = iVector.Magnitude();
    // Written as a negated test so that a NaN length is caught as well as zero. The zero vector it
    // gives makes streak quads collapse to no area, and PlaceMember reads it as a particle at
    // rest.
    if (!(length > 0) || !std::isfinite(length))
        return YxVector(0, 0, 0);
    return iVector * (1.0f / length);
}

// The buffer is shared by all emitters and only grows. A later call that enlarges it deletes the
// old array, so the returned pointer must not be kept; BatchWriter::Draw reads the shared buffer
// again for each batch. Null means no indices could be provided.
WORD *QuadIndices(long long iQuads) {
    ParticleManager::IndexBuffer &buffer = ParticleManager::QuadIndexBuffer;
    const long long needed = iQuads * 6;
    if (needed <= buffer.count)
        return buffer.indices;
    if (needed > kMaximumQuadIndices)
        return nullptr;
    auto *indices = new (std::nothrow) unsigned short[static_cast<size_t>(needed)];
    if (!indices)
        return nullptr;
    for (long long quad = 0; quad < iQuads; ++quad) {
        // Corner numbers are 16 bits wide and start again at 0 after 16384 quads, as 16384 * 4 =
        // 65536. One batch of quads must therefore hold no more than 65536 vertices.
        const auto k = static_cast<unsigned short>(quad * 4);
        unsigned short *six = indices + quad * 6;
        // Two triangles per quad, 0-1-2 and 0-2-3, sharing the diagonal from the first corner to
        // the third. For the second quad this gives 4, 5, 6 and 4, 6, 7.
        six[0] = k;
        six[1] = static_cast<unsigned short>(k + 1);
        six[2] = static_cast<unsigned short>(k + 2);
        six[3] = k;
        six[4] = static_cast<unsigned short>(k + 2);
        six[5] = static_cast<unsigned short>(k + 3);
    }
    // The old array goes only after the new one is filled, so a failed allocation above leaves the
    // previous buffer usable.
    delete[] buffer.indices;
    buffer.indices = indices;
    buffer.count = static_cast<int>(needed);
    return indices;
}

// iTotal is the expected number of vertices over all batches and iBatch the most asked for at a
// time. Nothing is requested from the context until the first vertex or Reserve needs room.
BatchWriter::BatchWriter(ZM2_3D::ZMRenderContext *iContext, DWORD iFormat, YXPRIMITIVETYPE iPrimitive,
                         bool iQuads, long long iTotal, int iBatch)
    : m_Context(iContext), m_Format(iFormat), m_Primitive(iPrimitive), m_Quads(iQuads), m_Remaining(iTotal),
      m_Batch(iBatch) {}

bool BatchWriter::Take() {
    // The last batch asks only for what is left: 250 vertices in batches of 100 take 100, 100 and
    // 50. Once the announced total is used up, a full batch is requested instead.
    const long long wanted = m_Remaining > 0 ? std::min<long long>(m_Remaining, m_Batch) : m_Batch;
    m_Data = m_Context->GetDrawPrimitiveStructure(m_Format, static_cast<int>(wanted));
    m_Capacity = m_Data ? static_cast<int>(wanted) : 0;
    m_Written = 0;
    return m_Data != nullptr;
}

// Sends the pending vertices and forgets the structure, so the next Put or Reserve takes a new
// one. It does nothing when no vertex has been written.
void BatchWriter::Draw() {
    if (!m_Data || m_Written == 0)
        return;
    m_Data->VertexCount = m_Written;
    // A batch with its own indices comes first, then quads through the shared buffer, then plain
    // primitives without indices. For quads, 400 vertices use 400 / 4 * 6 = 600 indices.
    if (m_Indices)
        m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, m_Indices, m_IndexCount, m_Data);
    else if (m_Quads)
        m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, ParticleManager::QuadIndexBuffer.indices,
                                 m_Written / 4 * 6, m_Data);
    else
        m_Context->DrawPrimitive(m_Primitive, nullptr, 0, m_Data);
    m_Remaining -= m_Written;
    m_Data = nullptr;
    m_Capacity = m_Written = m_IndexCount = 0;
}

// The three numbers count from the start of the current batch. Draw resets the index count
// together with the vertices, so a triangle cannot reach back into a batch already drawn.
void BatchWriter::AddTriangle(int iA, int iB, int iC) {
    m_Indices[m_IndexCount++] = static_cast<WORD>(iA);
    m_Indices[m_IndexCount++] = static_cast<WORD>(iB);
    m_Indices[m_IndexCount++] = static_cast<WORD>(iC);
}

// Called before a group of vertices that refer to each other by index: if the group does not fit
// behind what is already written, that is drawn first and the group starts a new batch. False
// means that no vertex memory was given.
bool BatchWriter::Reserve(int iVertices) {
    if (m_Data && m_Written > 0 && m_Written + iVertices > m_Capacity)
        Draw();
    return m_Data || Take();
}

void BatchWriter::Put(const YxVector &iPosition, DWORD iColour) {
    // A full batch is drawn and replaced here, after whichever vertex filled it. Batch sizes must
    // therefore be a multiple of the primitive's vertex count, four for quads, or a primitive
    // would be split. When no new batch can be had, the vertex is dropped.
    if (!m_Data || m_Written == m_Capacity) {
        Draw();
        if (!Take())
            return;
    }
    YxStridedWrite(m_Data->Positions.Ptr, m_Data->Positions.Stride, m_Written, iPosition);
    YxStridedWrite(m_Data->Colors.Ptr, m_Data->Colors.Stride, m_Written, iColour);
    ++m_Written;
}

void BatchWriter::Put(const YxVector &iPosition, DWORD iColour, float iU, float iV) {
    Put(iPosition, iColour);
    // The position was written first because that call may have switched batches. The texture
    // coordinates belong to the vertex just written, hence m_Written - 1, and are skipped if that
    // vertex was dropped.
    if (m_Data && m_Written > 0)
        YxStridedWrite(m_Data->TexCoords[0].Ptr, m_Data->TexCoords[0].Stride, m_Written - 1,
                       Yx2DVector(iU, iV));
}

// Has to be called after the last vertex, as Put draws only when it finds a batch full.
void BatchWriter::Finish() {
    Draw();
}

// For points and lines, which carry colour but no texture. Depth writing goes off here, so each
// user calls RestoreZWrite after drawing.
void SetPlainStates(ZM2_3D::ZMRenderContext *iContext, const ParticleEmitter &iEmitter) {
    iContext->SetTexture(nullptr, FALSE, 0);
    iContext->SetState(YXRENDERSTATE_ZWRITEENABLE, 0);
    iContext->SetState(YXRENDERSTATE_SRCBLEND, DWORD(iEmitter.GetSourceBlend()));
    iContext->SetState(YXRENDERSTATE_DESTBLEND, DWORD(iEmitter.GetDestinationBlend()));
    iContext->SetState(YXRENDERSTATE_ALPHABLENDENABLE,
                       iEmitter.GetDestinationBlend() == YXBLEND_ZERO ? 0 : 1);
    iContext->SetTextureStageState(YXTSS_COMBINEPRESET, 0, 1);
}

void RestoreZWrite(ZM2_3D::ZMRenderContext *iContext) {
    iContext->SetState(YXRENDERSTATE_ZWRITEENABLE, 1);
}

bool ShouldDraw(ParticleEmitter &ioEmitter) {
    ZMBehavior *behavior = ioEmitter.GetBehavior();
    // An empty emitter whose activity value is 0 has finished: its callback is taken off the owner
    // and the exit output fires. With the callback gone this is not reached again until it is
    // registered anew. An empty emitter that is still active just skips the draw and keeps its
    // callback.
    if (behavior && ioEmitter.GetLiveCount() == 0 && Blocks::ReadLocal(behavior, kActivityLocal, 0) == 0) {
        SetParticleDrawCallback(behavior, FALSE);
        behavior->ActivateOutput(kExitOff);
        return false;
    }
    return ioEmitter.GetLiveCount() != 0;
}

} // namespace ParticleDrawing

// iGouraud is TRUE for quads whose corners differ in colour, such as orientables and comets, which
// fade toward their older end. Flat shading is enough where all corners share one colour.
void ParticleEmitter::SetRenderStates(ZM2_3D::ZMRenderContext *iContext, BOOL iGouraud) const {
    // The texture is looked up by id on each draw, and an object that is not a texture is replaced
    // by null.
    ZMObject *texture = m_Context->GetObject(m_Texture);
    iContext->SetTexture(
        ZMIsChildClassOf(texture, ZMCID_TEXTURE) ? static_cast<ZMTexture *>(texture) : nullptr, FALSE, 0);
    iContext->SetState(YXRENDERSTATE_SPECULARENABLE, 0);
    iContext->SetState(YXRENDERSTATE_FILLMODE, YXFILL_SOLID);
    iContext->SetState(YXRENDERSTATE_SHADEMODE, iGouraud ? YXSHADE_GOURAUD : YXSHADE_FLAT);
    iContext->SetTextureStageState(YXTSS_BLENDMODE, YXTEXTUREBLEND_MODULATEALPHA, 0);
    iContext->SetTextureStageState(YXTSS_MAGFILTER, YXTEXTUREFILTER_LINEAR, 0);
    iContext->SetTextureStageState(YXTSS_MINFILTER, YXTEXTUREFILTER_LINEARMIPLINEAR, 0);
    iContext->SetState(YXRENDERSTATE_WRAP0, 0);
    // The modes do not share a winding: sprite corners run clockwise on screen, comet corners the
    // other way, so culling either side would lose one of them.
    iContext->SetState(YXRENDERSTATE_CULLMODE, YXCULL_NONE);
    iContext->SetState(YXRENDERSTATE_SRCBLEND, DWORD(m_SourceBlend));
    iContext->SetState(YXRENDERSTATE_DESTBLEND, DWORD(m_DestinationBlend));
    // Sources that cover what lies behind draw opaque, written into the depth buffer.
    const bool opaque = m_DestinationBlend == YXBLEND_ZERO &&
                        (m_SourceBlend == YXBLEND_ONE || m_SourceBlend == YXBLEND_SRCCOLOR ||
                         m_SourceBlend == YXBLEND_SRCALPHA);
    iContext->SetState(YXRENDERSTATE_ALPHABLENDENABLE, opaque ? 0 : 1);
    iContext->SetState(YXRENDERSTATE_ZWRITEENABLE, opaque ? 1 : 0);
    iContext->SetTextureStageState(YXTSS_COMBINEPRESET, 0, 1);
    iContext->SetTextureStageState(YXTSS_TEXTURETRANSFORMFLAGS, 0, 0);
    iContext->SetTextureStageState(YXTSS_TEXCOORDINDEX, 0, 0);
}

namespace {

// A draw function as the owner's callback; nothing for an owner that is no
// 3D entity.
template <ParticleDrawFunction Draw>
void DrawCallback(ZMRenderContext *iContext, ZMRenderObject *iOwner, void *iEmitter) {
    // The emitter arrives as the untyped argument given at registration. The draw function's int
    // result is dropped here.
    if (!iEmitter || !ZMIsChildClassOf(iOwner, ZMCID_3DENTITY))
        return;
    Draw(static_cast<ZM2_3D::ZMRenderContext *>(iContext), static_cast<ZM3dEntity *>(iOwner),
         static_cast<ParticleEmitter *>(iEmitter));
}

// Positions in kParticleDrawCallbacks; both lists must keep the same order, or a mode would draw
// with another mode's function.
enum DrawCallbackIndex {
    kPoints,
    kLines,
    kTrailedLines,
    kSprites,
    kTrailedSprites,
    kObjects,
    kOrientables,
    kTrailedOrientables,
    kRadials,
    kFastSprites,
    kComets,
    kPointSprites,
    kFixedPointSprites,
};

} // namespace

const ZMRenderCallBackFunction kParticleDrawCallbacks[kParticleDrawCallbackCount] = {
    DrawCallback<ParticleDrawPoints>,
    DrawCallback<ParticleDrawLines>,
    DrawCallback<ParticleDrawTrailedLines>,
    DrawCallback<ParticleDrawSprites>,
    DrawCallback<ParticleDrawTrailedSprites>,
    DrawCallback<ParticleDrawObjects>,
    DrawCallback<ParticleDrawOrientables>,
    DrawCallback<ParticleDrawTrailedOrientables>,
    DrawCallback<ParticleDrawRadials>,
    DrawCallback<ParticleDrawFastSprites>,
    DrawCallback<ParticleDrawComets>,
    DrawCallback<ParticleDrawPointSprites>,
    DrawCallback<ParticleDrawFixedPointSprites>,
};

// A trail needs at least two entries: PR_SPRITE with a trail count of 1 draws plain sprites, with
// 2 trailed ones. Only lines, sprites and orientable sprites have a trailed form; the other modes
// ignore the count. An unlisted mode gives null, which the caller has to expect.
ZMRenderCallBackFunction ParticleEmitter::GetDrawFunction() const {
    const bool trailed = m_TrailCount >= 2;
    switch (m_RenderingMode) {
    case PR_POINT:
        return kParticleDrawCallbacks[kPoints];
    case PR_LINE:
        return kParticleDrawCallbacks[trailed ? kTrailedLines : kLines];
    case PR_SPRITE:
        return kParticleDrawCallbacks[trailed ? kTrailedSprites : kSprites];
    case PR_OBJECT:
        return kParticleDrawCallbacks[kObjects];
    case PR_ORIENTABLESPRITE:
        return kParticleDrawCallbacks[trailed ? kTrailedOrientables : kOrientables];
    case PR_RADIALSPRITE:
        return kParticleDrawCallbacks[kRadials];
    case PR_FASTSPRITE:
        return kParticleDrawCallbacks[kFastSprites];
    case PR_COMET:
        return kParticleDrawCallbacks[kComets];
    case PR_POINTSPRITE:
        return kParticleDrawCallbacks[kPointSprites];
    case PR_FIXEDPOINTSPRITE:
        return kParticleDrawCallbacks[kFixedPointSprites];
    default:
        return nullptr;
    }
}
