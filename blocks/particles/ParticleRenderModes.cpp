// The draw functions of the rendering modes without trails: points, lines,
// sprites and their oriented, radial, fast and comet forms, point sprites,
// and the objects of a group drawn once per particle.

#include "blocks/particles/ParticleRender.h"
#include "blocks/particles/ParticleRender_internal.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMGroup.h"
#include "render/engine/ZMMaterial.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <cmath>
#include <cstring>

using namespace ParticleDrawing;

namespace {

// How far behind the owner, seen from the eye, radial streaks start.
constexpr float kRadialDepth = 40;
// Upper limit handed to the rasterizer for the size of a point sprite, whatever the emitter's size
// and the scaling ask for.
constexpr float kMaximumPointSize = 4096.0f;

DWORD FloatBits(float iValue) {
    DWORD bits;
    std::memcpy(&bits, &iValue, sizeof bits);
    return bits;
}

TextureCell CellOf(const ParticleEmitter &iEmitter, const Particle &iParticle) {
    // The namespace must be spelled out: inside this unnamed namespace, the overload here hides
    // the one in ParticleDrawing.
    return ParticleDrawing::CellOf(iEmitter.GetFrameCount(), iParticle.frame);
}

// The four corners of a textured quad in the cell's order: top left, top
// right, bottom right, bottom left.
void PutQuad(BatchWriter &ioWriter, const YxVector (&iCorners)[4], const DWORD (&iColours)[4],
             const TextureCell &iCell) {
    // For a cell at u = 0.5, v = 0 with size 0.5, u runs 0.5, 1, 1, 0.5 and v runs 0, 0, 0.5, 0.5.
    const float u[] = {iCell.u, iCell.u + iCell.size, iCell.u + iCell.size, iCell.u};
    const float v[] = {iCell.v, iCell.v, iCell.v + iCell.size, iCell.v + iCell.size};
    // The order round the quad is what QuadIndices relies on for its two triangles; swapping
    // corners would fold the quad over itself.
    for (int corner = 0; corner < 4; ++corner)
        ioWriter.Put(iCorners[corner], iColours[corner], u[corner], v[corner]);
}

// Every live particle drawn as quads of the camera-facing kind, indexed from
// the shared quad indices, in batches of at most iBatch vertices.
template <class Quad>
int DrawQuads(ZM2_3D::ZMRenderContext *iContext, ParticleEmitter &ioEmitter, DWORD iFormat, int iBatch,
              Quad iQuad) {
    const int live = ioEmitter.GetLiveCount();
    // The shared indices must cover all live particles before the writer starts, since its batches
    // draw from that buffer.
    if (!QuadIndices(live))
        return 1;
    // iQuad has to put exactly four vertices per particle, both for this total and because the
    // indices count corners in fours. The total is computed as long long so that a large particle
    // count does not overflow.
    BatchWriter writer(iContext, iFormat, YXPRIMITIVE_TRIANGLELIST, true, 4LL * live, iBatch);
    for (Particle *p = ioEmitter.GetLiveParticles(); p; p = ioEmitter.Next(*p))
        iQuad(writer, *p);
    writer.Finish();
    RestoreZWrite(iContext);
    return 1;
}

// One point per particle, expanded to a textured square by the rasterizer. Only position and
// colour are written, so a particle's own size, rotation and texture frame have no effect in these
// modes.
int DrawPointList(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iOwner, ParticleEmitter *iEmitter,
                  BOOL iScaled) {
    if (!ShouldDraw(*iEmitter))
        return 0;
    WorldSpace world(iContext, iOwner);
    iEmitter->SetRenderStates(iContext, FALSE);
    iContext->SetState(YXRENDERSTATE_POINTSPRITEENABLE, 1);
    // One size serves the whole list: twice the emitter's initial size.
    iContext->SetState(YXRENDERSTATE_POINTSIZE, FloatBits(2 * iEmitter->GetInitialSize()));
    iContext->SetState(YXRENDERSTATE_POINTSIZE_MIN, FloatBits(0));
    iContext->SetState(YXRENDERSTATE_POINTSIZE_MAX, FloatBits(kMaximumPointSize));
    iContext->SetState(YXRENDERSTATE_POINTSCALEENABLE, iScaled ? 1 : 0);
    if (iScaled) {
        // With the factors 1, 0 and 1 the size is divided by the square root of 1 + d * d, d being
        // the distance from the eye: at a distance of 3 that is about 3.16.
        iContext->SetState(YXRENDERSTATE_POINTSCALE_A, FloatBits(1));
        iContext->SetState(YXRENDERSTATE_POINTSCALE_B, FloatBits(0));
        iContext->SetState(YXRENDERSTATE_POINTSCALE_C, FloatBits(1));
    }
    const bool redLow = RedLow(iContext);
    BatchWriter writer(iContext, kBufferedColouredVertices, YXPRIMITIVE_POINTLIST, false,
                       iEmitter->GetLiveCount(), kBatchVertices);
    for (Particle *p = iEmitter->GetLiveParticles(); p; p = iEmitter->Next(*p))
        writer.Put(Position(*p), Pack(p->colour, redLow));
    writer.Finish();
    // Left on, later point lists such as those of ParticleDrawPoints would also be drawn as
    // sprites.
    iContext->SetState(YXRENDERSTATE_POINTSPRITEENABLE, 0);
    RestoreZWrite(iContext);
    return 1;
}

} // namespace

namespace ParticleDrawing {

// Half-length axes of the sprite, turned in the camera plane by position.w, an angle in radians in
// this use. A quarter turn maps right to minus up and up to right, which is clockwise on screen.
// Other modes read the same w as a length of time or a factor.
SpriteAxes SpriteAxesOf(const Particle &iParticle, const CameraAxes &iCamera) {
    const float half = iParticle.size * 0.5f;
    const YxVector a = iCamera.right * half, b = iCamera.up * half;
    const float angle = iParticle.position.w;
    if (angle == 0)
        return {a, b};
    const float c = std::cos(angle), s = std::sin(angle);
    return {c * a - s * b, s * a + c * b};
}

void PutSprite(BatchWriter &ioWriter, const Particle &iParticle, const CameraAxes &iCamera,
               const TextureCell &iCell, DWORD iColour) {
    const auto [a, b] = SpriteAxesOf(iParticle, iCamera);
    const YxVector p = Position(iParticle);
    // Corners start at the top left and go clockwise, matching PutQuad's texture coordinates.
    PutQuad(ioWriter, {p - a + b, p + a + b, p + a - b, p - a - b}, {iColour, iColour, iColour, iColour},
            iCell);
}

} // namespace ParticleDrawing

int ParticleDrawPoints(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iOwner, ParticleEmitter *iEmitter) {
    if (!ShouldDraw(*iEmitter))
        return 0;
    WorldSpace world(iContext, iOwner);
    SetPlainStates(iContext, *iEmitter);
    // The batch size equals the live count, so all the points go out in a single draw. ShouldDraw
    // has already ruled out a count of zero.
    BatchWriter writer(iContext, kColouredVertices, YXPRIMITIVE_POINTLIST, false, iEmitter->GetLiveCount(),
                       iEmitter->GetLiveCount());
    for (Particle *p = iEmitter->GetLiveParticles(); p; p = iEmitter->Next(*p))
        writer.Put(Position(*p), Pack(p->colour, false));
    writer.Finish();
    RestoreZWrite(iContext);
    return 0;
}

int ParticleDrawLines(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iOwner, ParticleEmitter *iEmitter) {
    if (!ShouldDraw(*iEmitter))
        return 0;
    WorldSpace world(iContext, iOwner);
    SetPlainStates(iContext, *iEmitter);
    const int vertices = 2 * iEmitter->GetLiveCount();
    BatchWriter writer(iContext, kColouredVertices, YXPRIMITIVE_LINELIST, false, vertices, vertices);
    for (Particle *p = iEmitter->GetLiveParticles(); p; p = iEmitter->Next(*p)) {
        const YxVector position = Position(*p), velocity = Velocity(*p);
        // The line runs from where the particle was one step ago, in its earlier colour, to where
        // it would be after a further time w. With a speed of 0.01, a last step of 20 and w = 50,
        // it reaches from 0.2 behind the particle to 0.5 ahead.
        writer.Put(position - velocity * p->lastStep, Pack(EarlierColour(*p), false));
        writer.Put(position + velocity * p->position.w, Pack(p->colour, false));
    }
    writer.Finish();
    RestoreZWrite(iContext);
    return 0;
}

int ParticleDrawSprites(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iOwner, ParticleEmitter *iEmitter) {
    if (!ShouldDraw(*iEmitter))
        return 0;
    WorldSpace world(iContext, iOwner);
    iEmitter->SetRenderStates(iContext, FALSE);
    // Camera axes and colour order hold for the whole draw, so both are worked out once, outside
    // the loop over the particles.
    const CameraAxes camera = AxesOf(iContext, world.Matrix());
    const bool redLow = RedLow(iContext);
    return DrawQuads(iContext, *iEmitter, kBufferedTexturedVertices, kBatchVertices,
                     [&](BatchWriter &ioWriter, const Particle &iParticle) {
                         PutSprite(ioWriter, iParticle, camera, CellOf(*iEmitter, iParticle),
                                   Pack(iParticle.colour, redLow));
                     });
}

int ParticleDrawFastSprites(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iOwner,
                            ParticleEmitter *iEmitter) {
    if (!ShouldDraw(*iEmitter))
        return 0;
    WorldSpace world(iContext, iOwner);
    iEmitter->SetRenderStates(iContext, FALSE);
    const CameraAxes camera = AxesOf(iContext, world.Matrix());
    const int vertices = 3 * iEmitter->GetLiveCount();
    BatchWriter writer(iContext, kTexturedVertices, YXPRIMITIVE_TRIANGLELIST, false, vertices, vertices);
    for (Particle *p = iEmitter->GetLiveParticles(); p; p = iEmitter->Next(*p)) {
        const auto [a, b] = SpriteAxesOf(*p, camera);
        const YxVector position = Position(*p);
        const TextureCell cell = CellOf(*iEmitter, *p);
        const DWORD colour = Pack(p->colour, false);
        // One triangle in place of a quad saves a vertex and the indices. It spans the cell from
        // its top centre to its two bottom corners, so the parts of the image at the top left and
        // top right are not shown.
        writer.Put(position + b, colour, cell.u + cell.size * 0.5f, cell.v);
        writer.Put(position + a - b, colour, cell.u + cell.size, cell.v + cell.size);
        writer.Put(position - a - b, colour, cell.u, cell.v + cell.size);
    }
    writer.Finish();
    RestoreZWrite(iContext);
    return 1;
}

int ParticleDrawOrientables(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iOwner,
                            ParticleEmitter *iEmitter) {
    if (!ShouldDraw(*iEmitter))
        return 0;
    WorldSpace world(iContext, iOwner);
    iEmitter->SetRenderStates(iContext, TRUE);
    const CameraAxes camera = AxesOf(iContext, world.Matrix());
    return DrawQuads(iContext, *iEmitter, kTexturedVertices, kIndexRange,
                     [&](BatchWriter &ioWriter, const Particle &iParticle) {
                         const YxVector p = Position(iParticle), v = Velocity(iParticle);
                         const YxVector tail = p - v * iParticle.lastStep;
                         const YxVector head = p + v * iParticle.position.w;
                         // a points along the motion and w across it, at right angles to the view
                         // direction, so the strip turns its broad side to the camera. A particle
                         // at rest has equal head and tail, both axes become zero and the quad has
                         // no area.
                         const YxVector a = Normal(head - tail);
                         const YxVector w = Normal(CrossProduct(camera.view, a));
                         const float s = iParticle.size;
                         // The tail uses the size of one step ago: size 2 with a delta of 0.1 and
                         // a last step of 5 gives 1.5, so a growing particle narrows toward its
                         // tail.
                         const float st = iParticle.size - iParticle.sizeDelta * iParticle.lastStep;
                         const DWORD now = Pack(iParticle.colour, false);
                         const DWORD before = Pack(EarlierColour(iParticle), false);
                         // The strip extends past head and tail by the size at each end, and the
                         // two colours blend along it under the Gouraud shading set above.
                         PutQuad(ioWriter,
                                 {head + s * a + s * w, head + s * a - s * w, tail - st * a - st * w,
                                  tail - st * a + st * w},
                                 {now, now, before, before}, CellOf(*iEmitter, iParticle));
                     });
}

int ParticleDrawRadials(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iOwner, ParticleEmitter *iEmitter) {
    if (!ShouldDraw(*iEmitter))
        return 0;
    ZM3dEntity *viewpoint = iContext->GetViewpoint();
    // Checked before any matrix or state is touched, so there is nothing to restore on this path.
    if (!viewpoint)
        return 1;
    WorldSpace world(iContext, iOwner);
    iEmitter->SetRenderStates(iContext, FALSE);
    // Drawn in the viewpoint's frame.
    iContext->SetWorldTransformationMatrix(viewpoint->GetWorldMatrix());
    const YxVector zero(0, 0, 0);
    YxVector origin;
    // Gives the owner's position in the viewpoint's frame by converting the owner's local zero.
    viewpoint->InverseTransform(&origin, &zero, iOwner);
    // Moving the centre along the line from the eye through the owner keeps it at the same spot on
    // screen, only farther away. An owner at (0, 0, 10) gives a centre at (0, 0, 50).
    const YxVector centre = origin + kRadialDepth * Normal(origin);
    const YxMatrix &toView = viewpoint->GetInverseWorldMatrix();
    return DrawQuads(
        iContext, *iEmitter, kTexturedVertices, kIndexRange,
        [&](BatchWriter &ioWriter, const Particle &iParticle) {
            const YxVector p = Position(iParticle);
            YxVector v;
            // Particles are stored in world coordinates, but the world matrix is now the
            // viewpoint's, so each has to be brought into that frame first.
            Yx3DMultiplyMatrixVector(&v, toView, &p);
            // d points from the centre to the particle within the view plane and e is d turned by
            // a quarter: (0.6, 0.8) gives (-0.8, 0.6). A particle straight in front of or behind
            // the centre gives zero for both, and its quad has no area.
            const YxVector d = Normal(YxVector(v.x - centre.x, v.y - centre.y, 0));
            const YxVector e(-d.y, d.x, 0);
            const float s = iParticle.size;
            const DWORD colour = Pack(iParticle.colour, false);
            PutQuad(ioWriter,
                    {v + s * d + s * e, v + s * d - s * e, centre - s * d - s * e, centre - s * d + s * e},
                    {colour, colour, colour, colour}, CellOf(*iEmitter, iParticle));
        });
}

int ParticleDrawComets(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iOwner, ParticleEmitter *iEmitter) {
    if (!ShouldDraw(*iEmitter))
        return 0;
    WorldSpace world(iContext, iOwner);
    iEmitter->SetRenderStates(iContext, TRUE);
    const CameraAxes camera = AxesOf(iContext, world.Matrix());
    return DrawQuads(
        iContext, *iEmitter, kTexturedVertices, kIndexRange,
        [&](BatchWriter &ioWriter, const Particle &iParticle) {
            const YxVector p = Position(iParticle), v = Velocity(iParticle);
            const YxVector n = Normal(v);
            const float size = iParticle.size;
            // The comet's length is the distance travelled in a step times w, plus twice the size,
            // so a slow particle with w of 0 or more still keeps a tip behind its neck. Speed 0.1,
            // w = 5, a last step of 20 and size 3 give 10 + 6 = 16, with the neck 3 behind the
            // particle and the tip 13 farther back.
            const float length = v.Magnitude() * iParticle.position.w * iParticle.lastStep + 2 * size;
            const YxVector tip = p - length * n, neck = p - size * n;
            // The width axis lies in the camera plane, at right angles to the motion as seen
            // there. Motion along camera up gives the right axis times size; motion straight along
            // the view gives zero, so the comet then has no width.
            const YxVector x =
                size * (DotProduct(n, camera.up) * camera.right - DotProduct(n, camera.right) * camera.up);
            const DWORD now = Pack(iParticle.colour, false);
            // A kite with the particle at its front corner. Only the tip takes the earlier colour,
            // so the shading fades toward it.
            PutQuad(ioWriter, {neck + x, p, neck - x, tip},
                    {now, now, now, Pack(EarlierColour(iParticle), false)}, CellOf(*iEmitter, iParticle));
        });
}

int ParticleDrawPointSprites(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iOwner,
                             ParticleEmitter *iEmitter) {
    return DrawPointList(iContext, iOwner, iEmitter, TRUE);
}

int ParticleDrawFixedPointSprites(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iOwner,
                                  ParticleEmitter *iEmitter) {
    return DrawPointList(iContext, iOwner, iEmitter, FALSE);
}

namespace {

// The member's placement and look for one particle; a particle at rest
// keeps the member's orientation.
void PlaceMember(ZM3dEntity &ioMember, ZMMesh &iMesh, const Particle &iParticle) {
    // Only the first face's material is coloured, and the change stays on that material after the
    // draw, so anything else using it shows the last particle's colour.
    if (ZMMaterial *material = iMesh.GetFaceCount() > 0 ? iMesh.GetFaceMaterial(0) : nullptr)
        material->SetDiffuse(iParticle.colour);
    const YxVector position = Position(iParticle);
    ioMember.SetPosition(&position, nullptr);
    const YxVector direction = Normal(Velocity(iParticle));
    // Normal gives a zero vector for a particle without velocity, and the orientation is then left
    // alone.
    if (direction.SquareMagnitude() > 0) {
        const YxVector y(0, 1, 0);
        // The member's frame is built from the direction and the world's Y axis: a direction of
        // (0, 0, 1) gives right (1, 0, 0) and up (0, 1, 0).
        const YxVector right = CrossProduct(y, direction);
        const YxVector up = CrossProduct(direction, right);
        ioMember.SetOrientation(&direction, &up, &right, nullptr);
        // The roll about the direction of flight has to follow SetOrientation, which would
        // otherwise overwrite it.
        if (iParticle.position.w != 0)
            ioMember.Rotate(&direction, iParticle.position.w, nullptr);
    }
    ioMember.SetScale(iParticle.size, iParticle.size, iParticle.size, FALSE, TRUE);
}

} // namespace

// Moves and draws the group's own objects rather than copies, so after the draw each used member
// stays placed, turned, scaled and coloured as its last particle left it. SetRenderStates is not
// called here; the emitter's texture and blend modes are not applied.
int ParticleDrawObjects(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iOwner, ParticleEmitter *iEmitter) {
    if (!ShouldDraw(*iEmitter))
        return 0;
    ZMObject *found = iOwner->GetContext()->GetObject(iEmitter->GetObjectsGroup());
    // A missing or wrong group ends the draw but leaves the callback registered, so a group
    // assigned later is picked up at the next draw.
    if (!ZMIsChildClassOf(found, ZMCID_GROUP))
        return 1;
    const ZMGroup &group = *static_cast<ZMGroup *>(found);
    WorldSpace world(iContext, iOwner);
    for (Particle *p = iEmitter->GetLiveParticles(); p; p = iEmitter->Next(*p)) {
        // The particle's frame chooses the member; a frame outside the group falls back to the
        // first one. In a group of 3, frame 2 takes the last member and frame 3 takes member 0.
        const int index = p->frame >= 0 && p->frame < group.GetObjectCount() ? p->frame : 0;
        ZMObject *member = group.GetObjectCount() > 0 ? group.GetObject(index) : nullptr;
        if (!ZMIsChildClassOf(member, ZMCID_3DENTITY))
            continue;
        ZM3dEntity &entity = *static_cast<ZM3dEntity *>(member);
        ZMMesh *mesh = entity.GetCurrentMesh();
        if (!mesh)
            continue;
        PlaceMember(entity, *mesh, *p);
        // Has to happen before the next particle is handled, because several particles may share
        // this member and each places it anew.
        entity.Render(iContext);
    }
    return 1;
}
