// How the effect blocks' render callbacks find their behavior and render
// context, and how the blocks make their helper objects.

#include "blocks/visuals/Effects_internal.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/core/ZMContext.h"
#include "render/engine/ZMRenderContext.h"

namespace Visuals {

ZMBehavior *BlockOfArgument(ZMContext *iContext, void *iArgument) {
    if (!iContext)
        return nullptr;
    const auto id = static_cast<ZM_ID>(reinterpret_cast<uintptr_t>(iArgument));
    return dynamic_cast<ZMBehavior *>(iContext->GetObject(id));
}

ZM2_3D::ZMRenderContext *EngineContext(ZMRenderContext *iContext) {
    return dynamic_cast<ZM2_3D::ZMRenderContext *>(iContext);
}

ZMObject *CreateHelperObject(ZMBehavior *iBlock, ZM_CLASSID iClass, const char *iName) {
    const ZMDWORD options = iBlock->IsDynamic() ? ZM_CREATION_DYNAMIC : 0;
    ZMObject *object = iBlock->GetContext()->CreateObject(iClass, iName, options);
    if (object)
        object->ModifyObjectFlags(ZM_OBJECT_NOTTOBELISTEDANDSAVED, 0);
    return object;
}

} // namespace Visuals
