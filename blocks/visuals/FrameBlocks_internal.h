#pragma once
// The declarations of the library's frame-wide blocks (render options,
// statistics, frame rate, score) and of its show and hide blocks.

#include "blocks/common/BlockPrototypes.h"
#include "engine/core/ZMObject.h"

namespace Visuals {

using namespace Blocks;

ZMObjectDeclaration *SetRenderOptionsDeclaration();
ZMObjectDeclaration *StatisticsDeclaration();
ZMObjectDeclaration *FPSDeclaration();
ZMObjectDeclaration *DisplayScoreDeclaration();
int ZMSetRenderOptions(const ZMBehaviorContext &iContext);
int ZMStatistics(const ZMBehaviorContext &iContext);
int ZMStatisticsCallback(const ZMBehaviorContext &iContext);
int ZMFPS(const ZMBehaviorContext &iContext);
int ZMDisplayScore(const ZMBehaviorContext &iContext);
int ZMDisplayScoreCallback(const ZMBehaviorContext &iContext);

// Texture and sprite figures of the player's render context, its driver's
// video memory and the bytes of its rendering buffers.
struct ZMVideoMemoryStats {
    int textureCount = 0;
    float textureBytes = 0;
    int spriteCount = 0;
    float spriteBytes = 0;
    int totalVideoMemory = 0;
    float renderingBuffers = 0;
};
void ZMGetVideoMemoryStats(ZMContext *iContext, ZMVideoMemoryStats &oStats);

ZMObjectDeclaration *ShowMouseCursorDeclaration();
ZMObjectDeclaration *Show2DEntityDeclaration();
ZMObjectDeclaration *ShowDeclaration();
ZMObjectDeclaration *Hide2DEntityDeclaration();
ZMObjectDeclaration *HideHierarchyDeclaration();
ZMObjectDeclaration *HideDeclaration();
// The option applied to the object and, through 3D or 2D children, to its whole hierarchy.
void ZMShowHierarchy(ZMObject *iObject, ZM_OBJECT_SHOWOPTION iShow);

} // namespace Visuals
