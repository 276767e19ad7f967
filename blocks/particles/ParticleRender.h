#pragma once
// Drawing particle systems: one draw function per rendering mode, three of
// them in a second form for trails, each run as a post-draw callback of the
// emitter's owner (the emitter as argument) right after the owner's meshes.
// They draw in world coordinates and answer 0 when the draw gate finds
// nothing to draw.

#include "render/entities/ZMCallbackRecord.h"

class ParticleEmitter;
class ZM3dEntity;
namespace ZM2_3D {
class ZMRenderContext;
}

using ParticleDrawFunction = int (*)(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iOwner,
                                     ParticleEmitter *iEmitter);

int ParticleDrawPoints(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iOwner, ParticleEmitter *iEmitter);
int ParticleDrawLines(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iOwner, ParticleEmitter *iEmitter);
int ParticleDrawTrailedLines(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iOwner,
                             ParticleEmitter *iEmitter);
int ParticleDrawSprites(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iOwner, ParticleEmitter *iEmitter);
int ParticleDrawTrailedSprites(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iOwner,
                               ParticleEmitter *iEmitter);
int ParticleDrawObjects(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iOwner, ParticleEmitter *iEmitter);
int ParticleDrawOrientables(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iOwner, ParticleEmitter *iEmitter);
int ParticleDrawTrailedOrientables(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iOwner,
                                   ParticleEmitter *iEmitter);
int ParticleDrawRadials(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iOwner, ParticleEmitter *iEmitter);
int ParticleDrawFastSprites(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iOwner, ParticleEmitter *iEmitter);
int ParticleDrawComets(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iOwner, ParticleEmitter *iEmitter);
int ParticleDrawPointSprites(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iOwner,
                             ParticleEmitter *iEmitter);
int ParticleDrawFixedPointSprites(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iOwner,
                                  ParticleEmitter *iEmitter);

// The thirteen as owner callbacks: every one a system may have registered.
constexpr int kParticleDrawCallbackCount = 13;
extern const ZMRenderCallBackFunction kParticleDrawCallbacks[kParticleDrawCallbackCount];
