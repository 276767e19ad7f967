#pragma once
// What the narrative blocks share: the prototype every declaration starts
// from, the common steps of their functions and the prototype creation
// functions of the declarations.

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/ZMBehaviorPrototype.h"

#include <initializer_list>

class ZMScene;

namespace Narratives {

// A prototype of flags 1 with the inputs and outputs given.
ZMBehaviorPrototype *NewPrototype(const char *iName, std::initializer_list<const char *> iInputs = {"In"},
                                  std::initializer_list<const char *> iOutputs = {"Out"});
// "In" deactivated, "Out" activated.
void PassThrough(ZMBehavior *iBehavior);
// The input's value, or the fallback when it cannot be read.
template <class T> T InputValue(ZMBehavior *iBehavior, int iInput, T iFallback) {
    T value = iFallback;
    if (iBehavior->GetInputParameterValue(iInput, &value) != ZMERR_OK)
        value = iFallback;
    return value;
}
// The setting's value, or the fallback when it cannot be read.
template <class T> T LocalValue(ZMBehavior *iBehavior, int iLocal, T iFallback) {
    T value = iFallback;
    if (iBehavior->GetLocalParameterValue(iLocal, &value) != ZMERR_OK)
        value = iFallback;
    return value;
}
// The input's text, "" when it has none.
const char *InputText(ZMBehavior *iBehavior, int iInput);
// Whether the input parameter exists and is of the type.
BOOL IsInputOfType(ZMBehavior *iBehavior, int iInput, ZMGUID iType);
// The scene the behavior context plays.
ZMScene *CurrentScene(const ZMBehaviorContext &iContext);
// Activates the object in the current scene (no reset) when it is not
// active there.
void AwakeOwner(const ZMBehaviorContext &iContext, ZMObject *iObject);

// Scripts.
ZMERROR CreateAttachScriptProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateCallScriptProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateExecuteScriptProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateDeactivateScriptProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateDeactivateObjectProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateActivateScriptProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateActivateObjectProto(ZMBehaviorPrototype **oPrototype);
// Objects.
ZMERROR CreateDeleteDynamicObjectsProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateObjectRenameProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateTargetRenameProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateObjectDeleteProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateObjectCopyProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateObjectLoadProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateObjectCreateProto(ZMBehaviorPrototype **oPrototype);
// Loaders.
ZMERROR CreateSoundLoadProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateSpriteLoadProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateTextureLoadProto(ZMBehaviorPrototype **oPrototype);
// States and scenes.
ZMERROR CreateDeactivateGlobalStateProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateIsGlobalStateActiveProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateActivateGlobalStateProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateReadStateProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateSaveStateProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateRestoreICProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateSetICProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateRemoveObjectFromSceneProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateAddObjectToSceneProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateLaunchSceneProto(ZMBehaviorPrototype **oPrototype);
ZMERROR CreateGetCurrentSceneProto(ZMBehaviorPrototype **oPrototype);

} // namespace Narratives
