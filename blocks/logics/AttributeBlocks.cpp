// The attribute blocks: give, remove and test an attribute with its value,
// on the block's target or, in the older forms, on the object of an input,
// and iterate over the objects that carry one.

#include "blocks/logics/Logics_internal.h"
#include "blocks/logics/ValueBlocks_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMContext.h"

namespace Logics {

namespace {

// Passed to ReadInput as the fallback for the attribute inputs. The number read goes on to the
// object and manager calls as it is, so those calls can be given -1.
constexpr int kNoAttribute = -1;
// Passed as the last field of the three obsolete descriptions, after 0xFFFFFFFF; the current
// blocks leave both fields out.
constexpr ZMDWORD kObsoleteFlags = 4;

// The manager in the behavior context wins over the one of the engine context. The result may be
// null, and the callers test it before use.
ZMAttributeManager *Attributes(const ZMBehaviorContext &iContext) {
    return iContext.AttributeManager ? iContext.AttributeManager : iContext.Context->GetAttributeManager();
}

ZMBeObject *Target(ZMBehavior *iBlock) {
    return ZMBeObject::Cast(iBlock->GetTarget());
}

// Input 0 holds the object in the obsolete forms, which is why their attribute is read from
// position 1 and not 0.
ZMBeObject *InputObject(ZMBehavior *iBlock) {
    return ZMBeObject::Cast(iBlock->GetInputParameterObject(0));
}

// Null when the attribute yields no parameter or an object of another class, since dynamic_cast
// gives null for both. The object itself must not be null.
ZMParameter *ValueParameter(ZMBeObject *iObject, int iAttribute) {
    return dynamic_cast<ZMParameter *>(iObject->GetAttributeParameter(iAttribute));
}

// The attribute given to the object; its value then copied from the source
// of the "Attribute Value" input, when both exist.
void GiveAttribute(ZMBehavior *iBlock, ZMBeObject *iObject, int iAttributePosition) {
    // The value input sits right after the attribute: position 1 in the current block, position 2
    // in the obsolete one, where the object comes first.
    const int attribute = ReadInput<int>(iBlock, iAttributePosition, kNoAttribute);
    // The attribute goes on before its value parameter is looked up, so that the lookup concerns
    // an attribute the object has just been given.
    iObject->SetAttribute(attribute);
    ZMParameter *value = ValueParameter(iObject, attribute);
    ZMParameterIn *input = iBlock->GetInputParameter(iAttributePosition + 1);
    // The copy starts from the parameter that feeds the input, not from the input itself. Without
    // a source the attribute is still given and its value is not written here.
    ZMParameter *source = input ? input->GetRealSource() : nullptr;
    if (value && source)
        value->CopyValue(source);
}

int SetAttributeObsoleteBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    // With no object in the input nothing is set; this form does not fall back on the owner as the
    // obsolete remove and test do. PassOn has already run, so the result is the same for the flow
    // either way.
    if (ZMBeObject *object = InputObject(block))
        GiveAttribute(block, object, 1);
    return ZMBR_OK;
}

int SetAttributeBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    if (ZMBeObject *target = Target(block))
        GiveAttribute(block, target, 0);
    return ZMBR_OK;
}

int RemoveAttributeObsoleteBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZMBeObject *object = InputObject(block);
    // An empty object input means the block's owner, so the attribute is then removed from the
    // object that runs the behavior.
    if (!object)
        object = ZMBeObject::Cast(block->GetOwner());
    if (object)
        object->RemoveAttribute(ReadInput<int>(block, 1, kNoAttribute));
    return ZMBR_OK;
}

int RemoveAttributeBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    // The current form works on the target alone and has no second choice: a null target removes
    // nothing, and the block still returns ZMBR_OK.
    if (ZMBeObject *target = Target(block))
        target->RemoveAttribute(ReadInput<int>(block, 0, kNoAttribute));
    return ZMBR_OK;
}

// "True" with the value copied into "Attribute Value", else "False".
void TestAttribute(ZMBehavior *iBlock, ZMBeObject *iObject, int iAttribute) {
    // A null object counts as one without the attribute, and the order of the two tests keeps
    // HasAttribute from being called on it.
    if (!iObject || !iObject->HasAttribute(iAttribute)) {
        iBlock->ActivateOutput(1);
        return;
    }
    iBlock->ActivateOutput(0);
    // "True" stays active even if nothing is copied: an attribute without a value, or a block
    // without the output, leaves the output's content as it was.
    ZMParameterOut *output = iBlock->GetOutputParameter(0);
    if (ZMParameter *value = ValueParameter(iObject, iAttribute); value && output)
        output->CopyValue(value);
}

int HasAttributeObsoleteBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // The input is switched off here instead of through PassOn, because TestAttribute has to
    // choose between two outputs.
    block->ActivateInput(0, FALSE);
    ZMBeObject *object = InputObject(block);
    if (!object)
        object = ZMBeObject::Cast(block->GetOwner());
    // If neither the input nor the owner gives an object, null reaches TestAttribute and "False"
    // is activated.
    TestAttribute(block, object, ReadInput<int>(block, 1, kNoAttribute));
    return ZMBR_OK;
}

int HasAttributeBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    TestAttribute(block, Target(block), ReadInput<int>(block, 0, kNoAttribute));
    return ZMBR_OK;
}

// These numbers are pin positions and must keep the order of the names in the iterator's
// prototype: "In", "Loop In", then "Out", "Loop Out".
enum IteratorPins { kIn, kLoopIn };
enum IteratorOutputs { kOut, kLoopOut };

int ObjectsWithAttributeIteratorBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const int attribute = ReadInput<int>(block, 0, kNoAttribute);
    ZMAttributeManager *attributes = Attributes(iContext);
    int position = 0;
    // "In" has priority: when it is taken, the position stays 0 and "Loop In" is not touched. A
    // run without "In" counts as a step of the loop.
    if (!TakeInput(block, kIn)) {
        block->ActivateInput(kLoopIn, FALSE);
        // The local holds the position last delivered, so a stored 2 makes this run deliver
        // position 3.
        position = ReadLocal<int>(block, 0, 0) + 1;
    }
    // The list is fetched anew in each run, and the stored position is an index into the list as
    // it stands at that moment.
    const XObjectPointerArray *list = attributes ? &attributes->GetAttributeListPtr(attribute) : nullptr;
    // With three objects, positions 0, 1 and 2 leave through "Loop Out", and the next step finds 3
    // >= 3 and leaves through "Out". A missing manager or an empty list goes to "Out" at once.
    if (!list || position < 0 || position >= list->Size()) {
        block->ActivateOutput(kOut);
        return ZMBR_OK;
    }
    ZMBeObject *object = ZMBeObject::Cast((*list)[position]);
    block->SetOutputParameterObject(0, object);
    // The position is kept before "Loop Out" is activated, because the next "Loop In" continues
    // from it.
    WriteLocal<int>(block, 0, position);
    ZMParameterOut *output = block->GetOutputParameter(1);
    // An entry that is not a ZMBeObject gives a null object; the value is then skipped, but the
    // loop goes on past it.
    if (ZMParameter *value = object ? ValueParameter(object, attribute) : nullptr; value && output)
        output->CopyValue(value);
    block->ActivateOutput(kLoopOut);
    return ZMBR_OK;
}

// The parameter type of the attribute the block names; -1 for none.
int AttributeValueType(const ZMBehaviorContext &iContext, int iAttributePosition) {
    // A missing manager also gives -1, so the callers handle it like an attribute without a value.
    ZMAttributeManager *attributes = Attributes(iContext);
    const int attribute = ReadInput<int>(iContext.Behavior, iAttributePosition, kNoAttribute);
    return attributes ? attributes->GetAttributeParameterType(attribute) : -1;
}

bool ParametersEdited(const ZMBehaviorContext &iContext) {
    return iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED;
}

// The "Attribute Value" input follows the attribute's value type.
void KeepValueInput(const ZMBehaviorContext &iContext, int iAttributePosition) {
    ZMBehavior *block = iContext.Behavior;
    const int type = AttributeValueType(iContext, iAttributePosition);
    const int position = iAttributePosition + 1;
    ZMParameterIn *value = block->GetInputParameter(position);
    // The input is disabled and not destroyed, so that it can be enabled again when an attribute
    // with a value is chosen later.
    if (type == -1) {
        if (value)
            block->EnableInputParameter(position, FALSE);
        return;
    }
    // The prototypes declare no value input, so the first attribute with a value creates it here.
    if (!value) {
        block->CreateInputParameterByType("Attribute Value", type);
        return;
    }
    // The input may have been disabled by an earlier attribute without a value, so it is enabled
    // even when its type already fits. SetType is called only on a real change of type.
    block->EnableInputParameter(position, TRUE);
    if (value->GetType() != type)
        value->SetType(type, TRUE);
}

int SetAttributeObsoleteCallback(const ZMBehaviorContext &iContext) {
    if (ParametersEdited(iContext))
        KeepValueInput(iContext, 1);
    return ZMBR_OK;
}

int SetAttributeCallback(const ZMBehaviorContext &iContext) {
    if (ParametersEdited(iContext))
        KeepValueInput(iContext, 0);
    return ZMBR_OK;
}

// The "Attribute Value" output follows the attribute's value type.
void KeepValueOutput(const ZMBehaviorContext &iContext, int iAttributePosition, int iOutput) {
    ZMBehavior *block = iContext.Behavior;
    const int type = AttributeValueType(iContext, iAttributePosition);
    ZMParameterOut *value = block->GetOutputParameter(iOutput);
    // Unlike the input, this output is declared by the prototypes, so a missing one is left
    // missing instead of being created.
    if (!value)
        return;
    block->EnableOutputParameter(iOutput, type != -1);
    if (type != -1 && value->GetType() != type)
        value->SetType(type);
}

int HasAttributeObsoleteCallback(const ZMBehaviorContext &iContext) {
    if (ParametersEdited(iContext))
        KeepValueOutput(iContext, 1, 0);
    return ZMBR_OK;
}

// The value is output 1 here, because output 0 carries the object.
int ObjectsWithAttributeIteratorCallback(const ZMBehaviorContext &iContext) {
    if (ParametersEdited(iContext))
        KeepValueOutput(iContext, 0, 1);
    return ZMBR_OK;
}

// Its output also takes the attribute's name; a type of index 0 counts as
// none.
int HasAttributeCallback(const ZMBehaviorContext &iContext) {
    if (!ParametersEdited(iContext))
        return ZMBR_OK;
    ZMBehavior *block = iContext.Behavior;
    ZMParameterOut *value = block->GetOutputParameter(0);
    if (!value)
        return ZMBR_OK;
    const int type = AttributeValueType(iContext, 0);
    // KeepValueOutput would enable the output for type 0, since it only excludes -1; this test is
    // stricter, which is why the block has a callback of its own.
    block->EnableOutputParameter(0, type > 0);
    if (type <= 0)
        return ZMBR_OK;
    if (value->GetType() != type)
        value->SetType(type);
    // The name is looked up with the attribute number from input 0, not with the value type found
    // above.
    if (ZMAttributeManager *attributes = Attributes(iContext))
        value->SetName(attributes->GetAttributeNameByType(ReadInput<int>(block, 0, kNoAttribute)));
    return ZMBR_OK;
}

const ParameterDescription kObject = {kInput, "Object", GUID_BEOBJECT};
const ParameterDescription kAttribute = {kInput, "Attribute", GUID_ATTRIBUTE};
// The integer type is only the starting one; the callbacks change it to the type of the chosen
// attribute's value.
const ParameterDescription kValueOut = {kOutput, "Attribute Value", GUID_INT};

} // namespace

ZMERROR CreateSetAttributeObsoletePrototype(ZMBehaviorPrototype **oPrototype) {
    // The value input is not listed: the callback adds it behind the object and the attribute, at
    // position 2.
    return MakePrototype({"Set Attribute Obsolete",
                          {"In"},
                          {"Out"},
                          {kObject, kAttribute},
                          0x04000000,
                          SetAttributeObsoleteBehavior,
                          SetAttributeObsoleteCallback,
                          0xFFFFFFFF,
                          kObsoleteFlags},
                         oPrototype);
}

ZMERROR CreateRemoveAttributeObsoletePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Remove Attribute Obsolete",
                          {"In"},
                          {"Out"},
                          {kObject, kAttribute},
                          0,
                          RemoveAttributeObsoleteBehavior,
                          nullptr,
                          0xFFFFFFFF,
                          kObsoleteFlags},
                         oPrototype);
}

ZMERROR CreateHasAttributeObsoletePrototype(ZMBehaviorPrototype **oPrototype) {
    // "True" must stay output 0 and "False" output 1, the numbers TestAttribute activates.
    return MakePrototype({"Has Attribute Obsolete",
                          {"In"},
                          {"True", "False"},
                          {kObject, kAttribute, kValueOut},
                          0x08000000,
                          HasAttributeObsoleteBehavior,
                          HasAttributeObsoleteCallback,
                          0xFFFFFFFF,
                          kObsoleteFlags},
                         oPrototype);
}

ZMERROR CreateSetAttributePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Set Attribute",
                          {"In"},
                          {"Out"},
                          {kAttribute},
                          0x04040000,
                          SetAttributeBehavior,
                          SetAttributeCallback},
                         oPrototype);
}

ZMERROR CreateRemoveAttributePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Remove Attribute", {"In"}, {"Out"}, {kAttribute}, 0x00040000, RemoveAttributeBehavior}, oPrototype);
}

ZMERROR CreateObjectsWithAttributeIteratorPrototype(ZMBehaviorPrototype **oPrototype) {
    // Positions count per kind of parameter: the attribute is input 0, the object output 0, the
    // value output 1, and the iteration position local 0, starting at "0".
    return MakePrototype(
        {"Objects With Attribute Iterator",
         {"In", "Loop In"},
         {"Out", "Loop Out"},
         {kAttribute, {kOutput, "Object", GUID_BEOBJECT}, kValueOut, {kLocal, nullptr, GUID_INT, "0"}},
         0x08000000,
         ObjectsWithAttributeIteratorBehavior,
         ObjectsWithAttributeIteratorCallback},
        oPrototype);
}

ZMERROR CreateHasAttributePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Has Attribute",
                          {"In"},
                          {"True", "False"},
                          {kAttribute, kValueOut},
                          0x08040000,
                          HasAttributeBehavior,
                          HasAttributeCallback},
                         oPrototype);
}

} // namespace Logics
