/*
 * Turns plain descriptions of a building block into engine objects: a declaration that carries the
 * block's creation function, and the prototype which that function builds here with its pins,
 * parameters and behavior functions. The remaining functions serve running blocks, which use them
 * to make helper objects, fetch entities, consume inputs and find the message manager. Nothing is
 * stored here; the state stays in the block and the context passed in.
 */
#include "blocks/common/BlockPrototypes.h"

#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "render/entities/ZM3dEntity.h"

namespace Blocks {
namespace {

const ZMGUID kAuthorGuid(0x5A4F524D, 0x414E454C);

// The order of these calls matters, because blocks address their parameters by position. Settings
// and locals share one numbering: Input String declares five settings and then three locals, and
// reaches those locals as 5 to 7.
void DeclareParameter(ZMBehaviorPrototype *ioPrototype, const ParameterDescription &iParameter) {
    switch (iParameter.kind) {
    case kInput:
        ioPrototype->DeclareInParameter(iParameter.name, iParameter.type, iParameter.defaultText);
        break;
    case kOutput:
        ioPrototype->DeclareOutParameter(iParameter.name, iParameter.type, iParameter.defaultText);
        break;
    case kLocal:
        ioPrototype->DeclareLocalParameter(iParameter.name, iParameter.type, iParameter.defaultText);
        break;
    case kSetting:
        ioPrototype->DeclareSetting(iParameter.name, iParameter.type, iParameter.defaultText);
        break;
    }
}

} // namespace

ZMERROR MakePrototype(const PrototypeDescription &iBlock, ZMBehaviorPrototype **oPrototype,
                      PrototypeFactory iCreate) {
    ZMBehaviorPrototype *prototype = iCreate(iBlock.name);
    if (!prototype)
        return ZMERR_OUTOFMEMORY;
    for (const char *input : iBlock.inputs)
        prototype->DeclareInput(input);
    for (const char *output : iBlock.outputs)
        prototype->DeclareOutput(output);
    for (const ParameterDescription &parameter : iBlock.parameters)
        DeclareParameter(prototype, parameter);
    if (iBlock.prototypeFlags)
        prototype->SetFlags(iBlock.prototypeFlags);
    prototype->SetBehaviorFlags(iBlock.behaviorFlags);
    prototype->SetFunction(iBlock.function);
    if (iBlock.callback)
        prototype->SetCallbackFunction(iBlock.callback, iBlock.callbackMask, 0);
    *oPrototype = prototype;
    return ZMERR_OK;
}

ZMObjectDeclaration *DeclareBlock(const BlockDescription &iBlock) {
    ZMObjectDeclaration *declaration =
        ZMCreateBlockDeclaration({kAuthorGuid, "Zormanel", iBlock.version}, iBlock.name, iBlock.description,
                                 iBlock.category, iBlock.guid, iBlock.compatibleClass, iBlock.create);
    if (!iBlock.neededManager.IsNull())
        declaration->NeedManager(iBlock.neededManager);
    return declaration;
}

ZMObject *CreateHelperObject(ZMBehavior *iBlock, ZM_CLASSID iClass, const char *iName) {
    const ZMDWORD options = iBlock->IsDynamic() ? ZM_CREATION_DYNAMIC : ZM_CREATION_NONAMECHECK;
    ZMObject *object = iBlock->GetContext()->CreateObject(iClass, iName, options);
    if (object)
        object->ModifyObjectFlags(ZM_OBJECT_NOTTOBELISTEDANDSAVED, 0);
    return object;
}

ZM3dEntity *TargetEntity(ZMBehavior *iBlock) {
    return dynamic_cast<ZM3dEntity *>(iBlock->GetTarget());
}

// Null as well when the parameter holds no object, since casting a null pointer gives null.
ZM3dEntity *InputEntity(ZMBehavior *iBlock, int iPosition) {
    return dynamic_cast<ZM3dEntity *>(iBlock->GetInputParameterObject(iPosition));
}

void PassOn(ZMBehavior *iBlock) {
    iBlock->ActivateInput(0, FALSE);
    iBlock->ActivateOutput(0);
}

// Taking an input uses it up: a second call for the same position returns FALSE until the input is
// activated again.
BOOL TakeInput(ZMBehavior *iBlock, int iPosition) {
    if (!iBlock->IsInputActive(iPosition))
        return FALSE;
    iBlock->ActivateInput(iPosition, FALSE);
    return TRUE;
}

ZMMessageManager *Messages(const ZMBehaviorContext &iContext) {
    return iContext.MessageManager ? iContext.MessageManager : iContext.Context->GetMessageManager();
}

} // namespace Blocks
