#pragma once
// The library's blocks and what they share.

#include "blocks/common/BlockPrototypes.h"
#include "engine/behavior/parameters/ZMParameterIn.h"

class LODManager;

namespace Meshes {

using namespace Blocks;

// The context's level-of-detail manager; null when there is none.
LODManager *BlockManager(const ZMBehaviorContext &iContext);
// The input's value when it is enabled (the fallback when it cannot be
// read); false, with the value untouched, when it is disabled.
template <class T> bool ReadEnabled(ZMBehavior *iBlock, int iPosition, T iFallback, T &oValue) {
    const ZMParameterIn *input = iBlock->GetInputParameter(iPosition);
    if (!input || !input->IsEnabled())
        return false;
    oValue = ReadInput(iBlock, iPosition, iFallback);
    return true;
}

ZMObjectDeclaration *LevelOfDetailDeclaration();
ZMObjectDeclaration *LODManagerOptionsDeclaration();
ZMObjectDeclaration *SetLODAttributeDeclaration();
ZMObjectDeclaration *GetLODAttributeDeclaration();
ZMObjectDeclaration *SetProgressiveMeshOptionsDeclaration();

int ZMLevelOfDetail(const ZMBehaviorContext &iContext);
int ZMLODManagerOptions(const ZMBehaviorContext &iContext);
int ZMSetLODAttribute(const ZMBehaviorContext &iContext);
int ZMGetLODAttribute(const ZMBehaviorContext &iContext);
int ZMSetProgressiveMeshOptions(const ZMBehaviorContext &iContext);
// Messages 7 and 13: each input parameter is enabled when its bit of
// setting 0 is set.
int LODBlockSettingsCallback(const ZMBehaviorContext &iContext);

} // namespace Meshes
