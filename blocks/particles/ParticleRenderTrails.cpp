// The draw functions of the trailed modes: each live particle's recorded
// states as line segments, as sprites, or as one ribbon through them.

#include "blocks/particles/ParticleRender.h"
#include "blocks/particles/ParticleRender_internal.h"

#include <algorithm>

using namespace ParticleDrawing;

namespace {

// The particle's recorded states as far as its trail holds them.
int FilledOf(const ParticleTrail *iTrail, int iTrailCount) {
    if (!iTrail || !iTrail->copies)
        return 0;
    return std::clamp(iTrail->filledCount, 0, iTrailCount);
}

// The ring position of the k-th state in time order: a ring not yet full
// starts at 0, a full one at its oldest state, at the write position.
int InTime(const ParticleTrail &iTrail, int iFilled, int iK) {
    const int start = iFilled > 0 ? std::clamp(iTrail.writePosition, 0, iFilled - 1) : 0;
    return (start + iK) % iFilled;
}

long long LiveTimes(const ParticleEmitter &iEmitter, long long iPerState) {
    return iPerState * std::max(iEmitter.GetTrailCount(), 0) * iEmitter.GetLiveCount();
}

} // namespace

int ParticleDrawTrailedLines(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iOwner,
                             ParticleEmitter *iEmitter) {
    if (!ShouldDraw(*iEmitter))
        return 0;
    WorldSpace world(iContext, iOwner);
    SetPlainStates(iContext, *iEmitter);
    const long long vertices = std::min<long long>(LiveTimes(*iEmitter, 2), kIndexRange * 64LL);
    BatchWriter writer(iContext, kColouredVertices, YXPRIMITIVE_LINELIST, false, vertices,
                       static_cast<int>(vertices));
    const int t = iEmitter->GetTrailCount();
    for (Particle *p = iEmitter->GetLiveParticles(); p; p = iEmitter->Next(*p)) {
        const ParticleTrail *trail = iEmitter->TrailOf(*p);
        const int filled = FilledOf(trail, t);
        if (filled < 2)
            continue;
        const DWORD colour = Pack(p->colour, false);
        const auto segment = [&](int iFrom, int iTo) {
            writer.Reserve(2);
            writer.Put(Position(trail->copies[iFrom]), colour);
            writer.Put(Position(trail->copies[iTo]), colour);
        };
        // Every pair of neighbours in time; the newest and the oldest, on
        // both sides of the write position of a full ring, are no pair.
        const int write = filled == t ? std::clamp(trail->writePosition, 0, t - 1) : 0;
        if (write > 0)
            segment(filled - 1, 0);
        for (int i = 0; i + 1 < filled; ++i)
            if (write == 0 || i != write - 1)
                segment(i, i + 1);
    }
    writer.Finish();
    RestoreZWrite(iContext);
    return 0;
}

int ParticleDrawTrailedSprites(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iOwner,
                               ParticleEmitter *iEmitter) {
    if (!ShouldDraw(*iEmitter))
        return 0;
    WorldSpace world(iContext, iOwner);
    iEmitter->SetRenderStates(iContext, FALSE);
    const CameraAxes camera = AxesOf(iContext, world.Matrix());
    const bool redLow = RedLow(iContext);
    const int t = iEmitter->GetTrailCount();
    if (!QuadIndices(LiveTimes(*iEmitter, 1)))
        return 1;
    BatchWriter writer(iContext, kBufferedTexturedVertices, YXPRIMITIVE_TRIANGLELIST, true,
                       LiveTimes(*iEmitter, 4), kBatchVertices);
    for (Particle *p = iEmitter->GetLiveParticles(); p; p = iEmitter->Next(*p)) {
        const ParticleTrail *trail = iEmitter->TrailOf(*p);
        const int filled = FilledOf(trail, t);
        if (filled == 0)
            continue;
        writer.Reserve(4 * t);
        for (int state = 0; state < filled; ++state) {
            const Particle &copy = trail->copies[state];
            PutSprite(writer, copy, camera, CellOf(iEmitter->GetFrameCount(), copy.frame),
                      Pack(copy.colour, redLow));
        }
    }
    writer.Finish();
    iContext->UnlockDynamicVertices();
    RestoreZWrite(iContext);
    return 1;
}

int ParticleDrawTrailedOrientables(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iOwner,
                                   ParticleEmitter *iEmitter) {
    if (!ShouldDraw(*iEmitter))
        return 0;
    WorldSpace world(iContext, iOwner);
    iEmitter->SetRenderStates(iContext, FALSE);
    const CameraAxes camera = AxesOf(iContext, world.Matrix());
    const int t = iEmitter->GetTrailCount();
    // Six indices join two states; no batch holds more than its vertices allow.
    const long long joins = LiveTimes(*iEmitter, 6) - 6LL * iEmitter->GetLiveCount();
    WORD *indices =
        iContext->GetDrawPrimitiveIndices(static_cast<int>(std::clamp(joins, 6LL, 3LL * kBatchVertices)));
    if (!indices)
        return 1;
    BatchWriter writer(iContext, kBufferedTexturedVertices, YXPRIMITIVE_TRIANGLELIST, false,
                       LiveTimes(*iEmitter, 2), kBatchVertices);
    writer.UseIndices(indices);
    for (Particle *p = iEmitter->GetLiveParticles(); p; p = iEmitter->Next(*p)) {
        const ParticleTrail *trail = iEmitter->TrailOf(*p);
        const int filled = FilledOf(trail, t);
        if (filled == 0)
            continue;
        // A ribbon is drawn whole within one batch.
        writer.Reserve(2 * filled);
        const YxVector side = Normal(CrossProduct(camera.view, Velocity(*p))) * (p->size * 0.5f);
        const TextureCell cell = CellOf(iEmitter->GetFrameCount(), p->frame);
        for (int k = 0; k < filled; ++k) {
            const Particle &state = trail->copies[InTime(*trail, filled, k)];
            const float u = cell.u + static_cast<float>(k) * cell.size / static_cast<float>(filled + 1);
            const DWORD colour = Pack(state.colour, false);
            writer.Reserve(2);
            const int base = writer.Written();
            writer.Put(Position(state) + side, colour, u, cell.v);
            writer.Put(Position(state) - side, colour, u, cell.v + cell.size);
            if (k == 0 || base < 2)
                continue;
            writer.AddTriangle(base - 2, base, base + 1);
            writer.AddTriangle(base - 2, base + 1, base - 1);
        }
    }
    writer.Finish();
    iContext->UnlockDynamicVertices();
    RestoreZWrite(iContext);
    return 1;
}
