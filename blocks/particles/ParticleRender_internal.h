#pragma once
// What the particle draw functions share: the world space they draw in, the
// texture cell of a frame, colour packing, the camera's axes, the shared
// quad indices, and a writer that fills vertex structures batch by batch.

#include "blocks/particles/ParticleEmitter.h"
#include "rasterizers/common/YxVertexFormat.h"
#include "rasterizers/common/ZMRasterizerTypes.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMVertexBuffer.h"

namespace ParticleDrawing {

constexpr DWORD kColouredVertices = YXVD_POSITIONS | YXVD_CLIP | YXVD_COLORS;
constexpr DWORD kTexturedVertices = kColouredVertices | YXVD_TEXCOORDS1;
constexpr DWORD kBufferedColouredVertices = kColouredVertices | ZM_VERTEXDATA_DYNAMIC;
constexpr DWORD kBufferedTexturedVertices = kTexturedVertices | ZM_VERTEXDATA_DYNAMIC;
// What a vertex-buffer batch holds at most.
constexpr int kBatchVertices = 4000;
// What 16-bit indices can reach: the batch limit of the other indexed modes.
constexpr int kIndexRange = 65536;

// The render context's world transformation cancels the owner's while the
// object lives, so that vertices are given in world coordinates; the saved
// matrix comes back at its end.
class WorldSpace {
public:
    WorldSpace(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iOwner);
    ~WorldSpace();
    WorldSpace(const WorldSpace &) = delete;
    WorldSpace &operator=(const WorldSpace &) = delete;
    // The transformation the draw uses.
    const YxMatrix &Matrix() const { return m_World; }

private:
    ZM2_3D::ZMRenderContext *m_Context;
    YxMatrix m_Saved;
    YxMatrix m_World;
};

// The cell of a frame in the texture's grid of frames.
struct TextureCell {
    float u = 0, v = 0, size = 1;
};
TextureCell CellOf(int iFrameCount, int iFrame);

// Whether the driver takes packed colours with red in the low byte.
bool RedLow(ZM2_3D::ZMRenderContext *iContext);
DWORD Pack(const YxColor &iColour, bool iRedLow);
// The colour one step earlier than the particle's.
YxColor EarlierColour(const Particle &iParticle);

// The viewpoint's right, up and view axes, turned by the world transformation in use.
struct CameraAxes {
    YxVector right, up, view;
};
CameraAxes AxesOf(ZM2_3D::ZMRenderContext *iContext, const YxMatrix &iWorld);

// The vector at length 1; zero for a zero or non-finite length, so that a
// particle at rest gives a flat shape rather than non-finite vertices.
YxVector Normal(const YxVector &iVector);
inline YxVector Position(const Particle &iParticle) {
    return YxVector(iParticle.position.x, iParticle.position.y, iParticle.position.z);
}
inline YxVector Velocity(const Particle &iParticle) {
    return YxVector(iParticle.velocity.x, iParticle.velocity.y, iParticle.velocity.z);
}

// The shared quad indices, rebuilt when they hold fewer than the quads'
// six each; null when the memory cannot be had.
WORD *QuadIndices(long long iQuads);

// Writes vertices into vertex structures of one format, drawing each one as
// it fills (at most the batch size) and taking another for the rest.
class BatchWriter {
public:
    // With quads, each batch is drawn as indexed triangles from the shared
    // quad indices; otherwise as the primitive, vertex after vertex.
    BatchWriter(ZM2_3D::ZMRenderContext *iContext, DWORD iFormat, YXPRIMITIVETYPE iPrimitive, bool iQuads,
                long long iTotal, int iBatch);
    // Room for this many more in the batch, the batch drawn first when it
    // has some and they do not fit; false when no structure can be had.
    bool Reserve(int iVertices);
    void Put(const YxVector &iPosition, DWORD iColour);
    void Put(const YxVector &iPosition, DWORD iColour, float iU, float iV);
    // Each batch drawn from indices the caller adds, counted from the
    // batch's first vertex, instead.
    void UseIndices(WORD *iIndices) { m_Indices = iIndices; }
    void AddTriangle(int iA, int iB, int iC);
    // Draws what is written.
    void Finish();
    int Written() const { return m_Written; }

private:
    bool Take();
    void Draw();

    ZM2_3D::ZMRenderContext *m_Context;
    DWORD m_Format;
    YXPRIMITIVETYPE m_Primitive;
    bool m_Quads;
    long long m_Remaining;
    int m_Batch;
    YxPrimitiveData *m_Data = nullptr;
    int m_Capacity = 0;
    int m_Written = 0;
    WORD *m_Indices = nullptr;
    int m_IndexCount = 0;
};

// The two half axes of a sprite quad: across and up the screen, turned by
// the particle's angle.
struct SpriteAxes {
    YxVector across, up;
};
SpriteAxes SpriteAxesOf(const Particle &iParticle, const CameraAxes &iCamera);
// The four corners of a sprite, in one colour, in the frame's cell.
void PutSprite(BatchWriter &ioWriter, const Particle &iParticle, const CameraAxes &iCamera,
               const TextureCell &iCell, DWORD iColour);

// The states of the untextured modes.
void SetPlainStates(ZM2_3D::ZMRenderContext *iContext, const ParticleEmitter &iEmitter);
// Z writes back on after every mode.
void RestoreZWrite(ZM2_3D::ZMRenderContext *iContext);

// The draw gate: false when nothing is to be drawn; a system that is off
// and has no particle left loses its draw functions and fires "Exit Off".
bool ShouldDraw(ParticleEmitter &ioEmitter);

} // namespace ParticleDrawing
