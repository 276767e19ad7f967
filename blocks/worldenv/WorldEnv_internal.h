#pragma once
// The library's blocks: the global setters and the sky and cloud cubes.

#include "blocks/common/BlockPrototypes.h"

namespace WorldEnv {

using namespace Blocks;

ZMObjectDeclaration *SetAmbientLightColorDeclaration();
ZMObjectDeclaration *SetBackgroundColorDeclaration();
ZMObjectDeclaration *SetFogDeclaration();
ZMObjectDeclaration *SetBackgroundMaterialDeclaration();
ZMObjectDeclaration *SetBackgroundImageDeclaration();
ZMObjectDeclaration *SkyAroundDeclaration();
ZMObjectDeclaration *CloudsAroundDeclaration();
ZMObjectDeclaration *SkyAroundCubeMapDeclaration();

int ZMSetAmbientLightColor(const ZMBehaviorContext &iContext);
int ZMSetBackgroundColor(const ZMBehaviorContext &iContext);
int ZMSetBackgroundMaterial(const ZMBehaviorContext &iContext);
int ZMSetBackgroundImage(const ZMBehaviorContext &iContext);
// The block of version 0x20000.
int ZMSetFog(const ZMBehaviorContext &iContext);
// Older blocks: an integer fog switch, and without locals distances in other units.
int ZMSetFogV1(const ZMBehaviorContext &iContext);
// On load, the function of the block's version.
int ZMSetFogCallback(const ZMBehaviorContext &iContext);

int ZMSkyAround(const ZMBehaviorContext &iContext);
int ZMSkyAroundCallback(const ZMBehaviorContext &iContext);
int ZMCloudsAround(const ZMBehaviorContext &iContext);
int ZMCloudsAroundCallback(const ZMBehaviorContext &iContext);
int ZMSkyAroundCubeMap(const ZMBehaviorContext &iContext);
int ZMSkyAroundCubeMapCallback(const ZMBehaviorContext &iContext);

} // namespace WorldEnv
