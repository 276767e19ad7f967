#pragma once
// The declarations and functions of the library's blocks.

#include "blocks/common/BlockPrototypes.h"

class ZMRenderContext;

namespace BBAddons2 {

using namespace Blocks;

ZMObjectDeclaration *EditFileDeclaration();
ZMObjectDeclaration *GetHostPlatformDeclaration();
int ZMEditFile(const ZMBehaviorContext &iContext);
int ZMGetHostPlatform(const ZMBehaviorContext &iContext);

ZMObjectDeclaration *MergeMeshDeclaration();
ZMObjectDeclaration *GetNearestVertexDeclaration();
int ZMMergeMesh(const ZMBehaviorContext &iContext);
int ZMGetNearestVertex(const ZMBehaviorContext &iContext);

ZMObjectDeclaration *PauseAntiAliasDeclaration();
int ZMPauseAntiAlias(const ZMBehaviorContext &iContext);
int ZMPauseAntiAliasCallback(const ZMBehaviorContext &iContext);
// Renders the scene off screen at 2^level times the window and puts the
// reduced picture in both of the window's buffers; 0 when the off-screen
// context cannot be made (the window's context is then current again).
int ZMAntiAliasSnapshot(const ZMBehaviorContext &iContext, int iLevel);
// The render options stored at the pause come back.
void ZMAntiAliasRestore(ZMBehavior *iBehavior, ZMRenderContext *iRender);

ZMObjectDeclaration *SphereSliderDeclaration();
int ZMSphereSlider(const ZMBehaviorContext &iContext);

} // namespace BBAddons2
