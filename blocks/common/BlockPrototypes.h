#pragma once
// How a building block is described: its declaration with the common author,
// its prototype built from lists of pins and parameters, and the typed reads
// and writes of its parameters that fall back to a value when they fail.

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/core/ZMErrors.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

class ZM3dEntity;
class ZMMessageManager;
struct ZMBehaviorContext;

namespace Blocks {

enum ParameterKind { kInput, kOutput, kLocal, kSetting };

// One parameter of a prototype, in declaration order.
struct ParameterDescription {
    ParameterKind kind;
    // None for an unnamed parameter.
    const char *name;
    ZMGUID type;
    // None for null.
    const char *defaultText = nullptr;
};

struct PrototypeDescription {
    const char *name;
    std::vector<const char *> inputs;
    std::vector<const char *> outputs;
    std::vector<ParameterDescription> parameters;
    ZMDWORD behaviorFlags;
    ZMBEHAVIORFCT function;
    // Set with the mask and argument 0 when given.
    ZMBEHAVIORFCT callback = nullptr;
    ZMDWORD callbackMask = 0xFFFFFFFF;
    // 0 keeps the prototype's initial flags.
    ZMDWORD prototypeFlags = 1;
};

using PrototypeFactory = ZMBehaviorPrototype *(*)(const char *iName);

// Hands the prototype back and returns 0; ZMERR_OUTOFMEMORY, with nothing
// handed back, when the factory made none.
ZMERROR MakePrototype(const PrototypeDescription &iBlock, ZMBehaviorPrototype **oPrototype,
                      PrototypeFactory iCreate = ZMCreateBehaviorPrototype);

// A declaration of the libraries' common author.
struct BlockDescription {
    const char *name;
    ZMGUID guid;
    const char *description;
    const char *category;
    ZM_CLASSID compatibleClass;
    ZMPROTOTYPECREATIONFCT create;
    ZMDWORD version = 0x10000;
    // A manager the block cannot run without; none when null.
    ZMGUID neededManager = ZMGUID();
};
ZMObjectDeclaration *DeclareBlock(const BlockDescription &iBlock);

// A helper object the block makes for itself: never listed nor saved,
// dynamic when the block is; null when it cannot be made.
ZMObject *CreateHelperObject(ZMBehavior *iBlock, ZM_CLASSID iClass, const char *iName);

// The block's target as a 3D entity; null for none or another kind of object.
ZM3dEntity *TargetEntity(ZMBehavior *iBlock);
ZM3dEntity *InputEntity(ZMBehavior *iBlock, int iPosition);

// The parameter's value, the fallback when it cannot be read.
template <class T> T ReadInput(ZMBehavior *iBlock, int iPosition, T iFallback) {
    T value = iFallback;
    if (iBlock->GetInputParameterValue(iPosition, &value) != ZMERR_OK)
        value = iFallback;
    return value;
}
// A local holds what its block or a file wrote, of any size: a shorter value
// leaves the fallback's remaining bytes, a longer one is cut to the type.
template <class T> T ReadLocal(ZMBehavior *iBlock, int iPosition, T iFallback) {
    static_assert(std::is_trivially_copyable_v<T>, "a local is read as its bytes");
    T value = iFallback;
    const ZMParameterLocal *local = iPosition >= 0 && iPosition < iBlock->GetLocalParameterCount()
                                        ? iBlock->GetLocalParameter(iPosition)
                                        : nullptr;
    const void *bytes = local ? iBlock->GetLocalParameterReadDataPtr(iPosition) : nullptr;
    if (bytes)
        std::memcpy(&value, bytes, std::min<std::size_t>(sizeof(T), std::size_t(local->GetDataSize())));
    return value;
}
template <class T> T ReadOutput(ZMBehavior *iBlock, int iPosition, T iFallback) {
    T value = iFallback;
    if (iBlock->GetOutputParameterValue(iPosition, &value) != ZMERR_OK)
        value = iFallback;
    return value;
}
template <class T> void WriteLocal(ZMBehavior *iBlock, int iPosition, const T &iValue) {
    iBlock->SetLocalParameterValue(iPosition, &iValue, sizeof(T));
}
template <class T> void WriteOutput(ZMBehavior *iBlock, int iPosition, const T &iValue) {
    iBlock->SetOutputParameterValue(iPosition, &iValue, sizeof(T));
}

// "In" goes off and "Out" on.
void PassOn(ZMBehavior *iBlock);
// Deactivates the input; whether it was active.
BOOL TakeInput(ZMBehavior *iBlock, int iPosition);
// The message manager of the run, the context's when the run names none.
ZMMessageManager *Messages(const ZMBehaviorContext &iContext);

} // namespace Blocks
