#pragma once
// The library's blocks and what they share.

#include "blocks/common/BlockPrototypes.h"

class ZMLight;

namespace Lights {

using namespace Blocks;

// The block's target as a light; null for none or another kind of object.
ZMLight *TargetLight(ZMBehavior *iBlock);

ZMObjectDeclaration *SetLightAttenuationDeclaration();
ZMObjectDeclaration *SpotLightPropertiesDeclaration();
ZMObjectDeclaration *SetLightColorDeclaration();
ZMObjectDeclaration *SetLightRangeDeclaration();
ZMObjectDeclaration *SetLightTargetDeclaration();
ZMObjectDeclaration *SetLightTypeDeclaration();
ZMObjectDeclaration *SetLinearAttenuationDeclaration();
ZMObjectDeclaration *SetQuadraticAttenuationDeclaration();
ZMObjectDeclaration *SetSpecularFlagDeclaration();
ZMObjectDeclaration *LightSpriteDeclaration();
ZMObjectDeclaration *LightColorProgressionDeclaration();

int ZMSetLightAttenuation(const ZMBehaviorContext &iContext);
int ZMSpotLightProperties(const ZMBehaviorContext &iContext);
int ZMSetLightColor(const ZMBehaviorContext &iContext);
int ZMSetLightRange(const ZMBehaviorContext &iContext);
int ZMSetLightTarget(const ZMBehaviorContext &iContext);
int ZMSetLightType(const ZMBehaviorContext &iContext);
int ZMSetLinearAttenuation(const ZMBehaviorContext &iContext);
int ZMSetQuadraticAttenuation(const ZMBehaviorContext &iContext);
int ZMSetSpecularFlag(const ZMBehaviorContext &iContext);

int ZMLightSprite(const ZMBehaviorContext &iContext);
int ZMLightSpriteCallback(const ZMBehaviorContext &iContext);

// The three ways "Light Color Progression" runs, which its callback chooses.
int ZMLightColorProgressionTime(const ZMBehaviorContext &iContext);
int ZMLightColorProgressionMilliseconds(const ZMBehaviorContext &iContext);
int ZMLightColorProgressionStep(const ZMBehaviorContext &iContext);
int ZMLightColorProgressionCallback(const ZMBehaviorContext &iContext);

} // namespace Lights
