/*
 * Keeps a behavior's pins, parameters and target together with the objects behind them. Pins,
 * input parameters, output parameters and locals sit in separate arrays indexed by position, and
 * the short accessors pass positions on to the shared ZMArray helpers. Creation by name goes
 * through m_Context, which makes the object; the method then places it in its array and sets this
 * behavior as its owner. Removing hands the object back to the caller, while deleting a pin also
 * destroys it through the context. The target parameter lives outside the arrays, as an ID that is
 * resolved when needed.
 */
#include "engine/behavior/ZMBehavior.h"

#include "engine/behavior/ZMBehaviorArrays.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMContext.h"

namespace {

constexpr const char *kTargetName = "Target";

// DeleteInput and DeleteOutput pass the result of their removal straight in, so a null pin comes
// back as ZMERR_INVALIDPARAMETER. Without a context the object is left undestroyed and the result
// is still ZMERR_OK.
ZMERROR DestroyThrough(ZMContext *iContext, ZMObject *iObject) {
    if (!iObject)
        return ZMERR_INVALIDPARAMETER;
    return iContext ? iContext->DestroyObject(iObject) : ZMERR_OK;
}

// Null counts as the wrong type, so the insert methods need no null check of their own.
BOOL IsIOOfType(ZMBehaviorIO *iIO, ZMDWORD iType) {
    return iIO && iIO->GetType() == iType;
}

} // namespace

ZMBehaviorIO *ZMBehavior::GetInput(int iPos) const {
    return ZMArrayAt(m_Inputs, iPos);
}

ZMBehaviorIO *ZMBehavior::GetOutput(int iPos) const {
    return ZMArrayAt(m_Outputs, iPos);
}

int ZMBehavior::GetInputPosition(ZMBehaviorIO *iIO) const {
    return ZMArrayPosition(m_Inputs, iIO);
}

int ZMBehavior::GetOutputPosition(ZMBehaviorIO *iIO) const {
    return ZMArrayPosition(m_Outputs, iIO);
}

// Unlike InsertInput, this neither tests the pin's type nor sets its owner; the caller hands in an
// input pin that is already set up.
ZMBehaviorIO *ZMBehavior::ReplaceInput(int iPos, ZMBehaviorIO *iIO) {
    return ZMArrayReplace(m_Inputs, iPos, iIO);
}

ZMBehaviorIO *ZMBehavior::ReplaceOutput(int iPos, ZMBehaviorIO *iIO) {
    return ZMArrayReplace(m_Outputs, iPos, iIO);
}

ZMERROR ZMBehavior::InsertInput(int iPos, ZMBehaviorIO *iIO) {
    // The type is tested first and the || stops there, so a null pin or an output pin leaves
    // m_Inputs untouched.
    if (!IsIOOfType(iIO, ZM_BEHAVIORIO_IN) || !ZMArrayInsert(m_Inputs, iPos, iIO))
        return ZMERR_INVALIDPARAMETER;
    // The owner is set only after the insertion has succeeded, so a refused pin keeps the owner it
    // had.
    iIO->SetOwner(this);
    return ZMERR_OK;
}

ZMERROR ZMBehavior::InsertOutput(int iPos, ZMBehaviorIO *iIO) {
    if (!IsIOOfType(iIO, ZM_BEHAVIORIO_OUT) || !ZMArrayInsert(m_Outputs, iPos, iIO))
        return ZMERR_INVALIDPARAMETER;
    iIO->SetOwner(this);
    return ZMERR_OK;
}

ZMBehaviorIO *ZMBehavior::RemoveInput(int iPos) {
    return ZMArrayRemove(m_Inputs, iPos);
}

ZMBehaviorIO *ZMBehavior::RemoveOutput(int iPos) {
    return ZMArrayRemove(m_Outputs, iPos);
}

// The pin leaves the array before it is destroyed, so m_Inputs holds no pointer to a dead object.
ZMERROR ZMBehavior::DeleteInput(int iPos) {
    return DestroyThrough(m_Context, RemoveInput(iPos));
}

ZMERROR ZMBehavior::DeleteOutput(int iPos) {
    return DestroyThrough(m_Context, RemoveOutput(iPos));
}

// Shared by CreateInput and CreateOutput. The pin is created as dynamic when the behavior itself
// is, and a type other than ZM_BEHAVIORIO_IN lands in m_Outputs.
ZMBehaviorIO *ZMBehavior::CreateIO(const char *iName, ZMDWORD iType) {
    if (!m_Context)
        return nullptr;
    ZMObject *object =
        m_Context->CreateObject(ZMCID_BEHAVIORIO, iName, IsDynamic() ? ZM_CREATION_DYNAMIC : 0);
    // Guards the static_cast below, and covers a failed creation as well as an object of another
    // class.
    if (!ZMIsChildClassOf(object, ZMCID_BEHAVIORIO))
        return nullptr;
    ZMBehaviorIO *io = static_cast<ZMBehaviorIO *>(object);
    io->SetType(iType);
    io->SetOwner(this);
    (iType == ZM_BEHAVIORIO_IN ? m_Inputs : m_Outputs).PushBack(io);
    return io;
}

ZMBehaviorIO *ZMBehavior::CreateInput(const char *iName) {
    return CreateIO(iName, ZM_BEHAVIORIO_IN);
}

ZMBehaviorIO *ZMBehavior::CreateOutput(const char *iName) {
    return CreateIO(iName, ZM_BEHAVIORIO_OUT);
}

// CreateIO appends, so the new pin is the last one: with two inputs before the call the size
// becomes 3 and the result is 2. A failed creation gives -1.
int ZMBehavior::AddInput(const char *iName) {
    return CreateInput(iName) ? m_Inputs.Size() - 1 : -1;
}

int ZMBehavior::AddOutput(const char *iName) {
    return CreateOutput(iName) ? m_Outputs.Size() - 1 : -1;
}

ZMBehaviorIO *ZMBehavior::ActivateInput(int iPos, BOOL iActive) {
    // Raised whenever there is graph data, before iPos is looked at and for deactivation too.
    if (m_GraphData)
        m_Flags |= ZMBEHAVIOR_INPUTSACTIVATED;
    ZMBehaviorIO *input = GetInput(iPos);
    // ModifyObjectFlags takes the flags to add first and the flags to remove second.
    if (input && iActive)
        input->ModifyObjectFlags(ZM_BEHAVIORIO_ACTIVE, 0);
    else if (input)
        input->ModifyObjectFlags(0, ZM_BEHAVIORIO_ACTIVE);
    return input;
}

ZMParameterIn *ZMBehavior::GetInputParameter(int iPos) const {
    return ZMArrayAt(m_InputParameters, iPos);
}

ZMParameterOut *ZMBehavior::GetOutputParameter(int iPos) const {
    return ZMArrayAt(m_OutputParameters, iPos);
}

ZMParameterLocal *ZMBehavior::GetLocalParameter(int iPos) const {
    return ZMArrayAt(m_LocalParameters, iPos);
}

int ZMBehavior::GetInputParameterPosition(ZMParameterIn *iParameter) const {
    return ZMArrayPosition(m_InputParameters, iParameter);
}

int ZMBehavior::GetOutputParameterPosition(ZMParameterOut *iParameter) const {
    return ZMArrayPosition(m_OutputParameters, iParameter);
}

int ZMBehavior::GetLocalParameterPosition(ZMParameterLocal *iParameter) const {
    return ZMArrayPosition(m_LocalParameters, iParameter);
}

ZMParameterIn *ZMBehavior::ReplaceInputParameter(int iPos, ZMParameterIn *iParameter) {
    return iParameter ? ZMArrayReplace(m_InputParameters, iPos, iParameter) : nullptr;
}

ZMParameterOut *ZMBehavior::ReplaceOutputParameter(int iPos, ZMParameterOut *iParameter) {
    return iParameter ? ZMArrayReplace(m_OutputParameters, iPos, iParameter) : nullptr;
}

// Same as the two-argument form with ownership taken, but the error code is dropped: a null
// parameter is silently ignored.
void ZMBehavior::AddInputParameter(ZMParameterIn *iParameter) {
    AddInputParameter(iParameter, TRUE);
}

void ZMBehavior::AddOutputParameter(ZMParameterOut *iParameter) {
    AddOutputParameter(iParameter, TRUE);
}

void ZMBehavior::AddLocalParameter(ZMParameterLocal *iParameter) {
    if (!iParameter)
        return;
    m_LocalParameters.PushBack(iParameter);
    iParameter->SetOwner(this);
}

// With iSetOwner FALSE the parameter is listed here but keeps the owner it already has.
ZMERROR ZMBehavior::AddInputParameter(ZMParameterIn *iParameter, BOOL iSetOwner) {
    if (!iParameter)
        return ZMERR_INVALIDPARAMETER;
    m_InputParameters.PushBack(iParameter);
    if (iSetOwner)
        iParameter->SetOwner(this);
    return ZMERR_OK;
}

ZMERROR ZMBehavior::AddOutputParameter(ZMParameterOut *iParameter, BOOL iSetOwner) {
    if (!iParameter)
        return ZMERR_INVALIDPARAMETER;
    m_OutputParameters.PushBack(iParameter);
    if (iSetOwner)
        iParameter->SetOwner(this);
    return ZMERR_OK;
}

// Takes a parameter that already exists; the overload with a name and a type creates one and then
// comes through here.
ZMERROR ZMBehavior::InsertInputParameter(int iPos, ZMParameterIn *iParameter) {
    if (!iParameter || !ZMArrayInsert(m_InputParameters, iPos, iParameter))
        return ZMERR_INVALIDPARAMETER;
    iParameter->SetOwner(this);
    return ZMERR_OK;
}

ZMERROR ZMBehavior::InsertOutputParameter(int iPos, ZMParameterOut *iParameter) {
    if (!iParameter || !ZMArrayInsert(m_OutputParameters, iPos, iParameter))
        return ZMERR_INVALIDPARAMETER;
    iParameter->SetOwner(this);
    return ZMERR_OK;
}

ZMERROR ZMBehavior::InsertLocalParameter(int iPos, ZMParameterLocal *iParameter) {
    if (!iParameter || !ZMArrayInsert(m_LocalParameters, iPos, iParameter))
        return ZMERR_INVALIDPARAMETER;
    iParameter->SetOwner(this);
    return ZMERR_OK;
}

ZMParameterIn *ZMBehavior::RemoveInputParameter(int iPos) {
    return ZMArrayRemove(m_InputParameters, iPos);
}

ZMParameterOut *ZMBehavior::RemoveOutputParameter(int iPos) {
    return ZMArrayRemove(m_OutputParameters, iPos);
}

ZMParameterLocal *ZMBehavior::RemoveLocalParameter(int iPos) {
    return ZMArrayRemove(m_LocalParameters, iPos);
}

namespace {

// Turns a type GUID into the manager's type index. Without a manager the result is -1, which the
// Create methods below pass on unchanged.
int TypeOf(ZMContext *iContext, ZMGUID iType) {
    ZMParameterManager *manager = ZMGetParameterManager(iContext);
    return manager ? manager->GuidToType(iType) : -1;
}

} // namespace

ZMParameterIn *ZMBehavior::CreateInputParameter(const char *iName, ZMGUID iType) {
    return CreateInputParameterByType(iName, TypeOf(m_Context, iType));
}

ZMParameterOut *ZMBehavior::CreateOutputParameter(const char *iName, ZMGUID iType) {
    return CreateOutputParameterByType(iName, TypeOf(m_Context, iType));
}

ZMParameterLocal *ZMBehavior::CreateLocalParameter(const char *iName, ZMGUID iType) {
    return CreateLocalParameterByType(iName, TypeOf(m_Context, iType));
}

// The current size is the position just past the end, so the new parameter is appended.
ZMParameterIn *ZMBehavior::CreateInputParameterByType(const char *iName, int iType) {
    return InsertInputParameter(m_InputParameters.Size(), iName, iType);
}

ZMParameterOut *ZMBehavior::CreateOutputParameterByType(const char *iName, int iType) {
    return InsertOutputParameter(m_OutputParameters.Size(), iName, iType);
}

ZMParameterLocal *ZMBehavior::CreateLocalParameterByType(const char *iName, int iType) {
    return InsertLocalParameter(m_LocalParameters.Size(), iName, iType);
}

ZMParameterIn *ZMBehavior::InsertInputParameter(int iPos, const char *iName, int iType) {
    // The position is checked before anything is created, so no parameter is made that could not
    // be placed. The size itself is allowed: with 3 parameters, 0 to 3 are accepted and 3 appends.
    if (!m_Context || iPos < 0 || iPos > m_InputParameters.Size())
        return nullptr;
    // The position was checked above, so the result of the inner insertion is not looked at.
    ZMParameterIn *parameter = m_Context->CreateParameterInByType(iName, iType, IsDynamic());
    if (parameter)
        InsertInputParameter(iPos, parameter);
    return parameter;
}

// Outputs of unknown types would be made without type: they are refused.
ZMParameterOut *ZMBehavior::InsertOutputParameter(int iPos, const char *iName, int iType) {
    ZMParameterManager *manager = ZMGetParameterManager(m_Context);
    if (!manager || !manager->IsParameterTypeValid(iType) || iPos < 0 || iPos > m_OutputParameters.Size())
        return nullptr;
    ZMParameterOut *parameter = m_Context->CreateParameterOutByType(iName, iType, IsDynamic());
    if (parameter)
        InsertOutputParameter(iPos, parameter);
    return parameter;
}

// Unlike for outputs, the type index is not tested here but goes to the context as it is.
ZMParameterLocal *ZMBehavior::InsertLocalParameter(int iPos, const char *iName, int iType) {
    if (!m_Context || iPos < 0 || iPos > m_LocalParameters.Size())
        return nullptr;
    ZMParameterLocal *parameter = m_Context->CreateParameterLocalByType(iName, iType, IsDynamic());
    if (parameter)
        InsertLocalParameter(iPos, parameter);
    return parameter;
}

ZMParameterIn *ZMBehavior::EnableInputParameter(int iPos, BOOL iEnable) {
    ZMParameterIn *parameter = GetInputParameter(iPos);
    if (parameter)
        parameter->Enable(iEnable);
    return parameter;
}

// Outputs are switched through the object flag directly. The flag means disabled, so enabling
// removes it and disabling adds it.
ZMParameterOut *ZMBehavior::EnableOutputParameter(int iPos, BOOL iEnable) {
    ZMParameterOut *parameter = GetOutputParameter(iPos);
    if (parameter && iEnable)
        parameter->ModifyObjectFlags(0, ZM_PARAMETERIN_DISABLED);
    else if (parameter)
        parameter->ModifyObjectFlags(ZM_PARAMETERIN_DISABLED, 0);
    return parameter;
}

// A position without a parameter counts as not enabled.
BOOL ZMBehavior::IsInputParameterEnabled(int iPos) const {
    ZMParameterIn *parameter = GetInputParameter(iPos);
    return parameter && parameter->IsEnabled();
}

BOOL ZMBehavior::IsOutputParameterEnabled(int iPos) const {
    ZMParameterOut *parameter = GetOutputParameter(iPos);
    return parameter && !(parameter->GetObjectFlags() & ZM_PARAMETERIN_DISABLED);
}

// Switching on only allows a target; UseTarget(TRUE) is still needed to create the parameter.
// Switching off also removes and destroys an existing target parameter.
ZMERROR ZMBehavior::SetAsTargetable(BOOL iOn) {
    if (iOn) {
        m_Flags |= ZMBEHAVIOR_TARGETABLE;
        return ZMERR_OK;
    }
    UseTarget(FALSE);
    m_Flags &= ~ZMBEHAVIOR_TARGETABLE;
    return ZMERR_OK;
}

ZMERROR ZMBehavior::UseTarget(BOOL iOn) {
    ZMBehavior *parent = GetParent();
    if (!iOn) {
        ZMParameterIn *target = RemoveTargetParameter();
        if (target && m_Context)
            m_Context->DestroyObject(target);
        // Without a target parameter GetTarget returns the owner, so this behavior's class now
        // matters to the parent. If the parent accepts class A and this one needs B derived from
        // A, the parent is narrowed to B; an unrelated class leaves it alone.
        if (parent && ZMClassIsChildOf(m_CompatibleClassID, parent->m_CompatibleClassID))
            parent->m_CompatibleClassID = m_CompatibleClassID;
        return ZMERR_OK;
    }
    if (!IsTargetable())
        return ZMERR_INVALIDPARAMETER;
    // Asking again is harmless: the existing parameter stays and no second one is made.
    if (HasTargetParameter())
        return ZMERR_OK;
    ZMParameterManager *manager = ZMGetParameterManager(m_Context);
    // The parameter's type follows the compatible class, since GetTarget later tests the object
    // against the class of that type.
    int type = manager ? manager->ClassIDToType(m_CompatibleClassID) : -1;
    ZMParameterIn *target =
        m_Context ? m_Context->CreateParameterInByType(kTargetName, type, IsDynamic()) : nullptr;
    if (!target)
        return ZMERR_INVALIDPARAMETER;
    target->SetOwner(this);
    m_TargetParameter = target->GetID();
    // The target frees this behavior from depending on the owner, so the parent works out its
    // class afresh.
    if (parent)
        parent->RecomputeCompatibleClass();
    return ZMERR_OK;
}

// The ID is looked up on each call and the class checked, so an ID that no longer leads to an
// input parameter gives null.
ZMParameterIn *ZMBehavior::GetTargetParameter() const {
    ZMObject *target = m_TargetParameter ? ZMGetObject(m_TargetParameter) : nullptr;
    return ZMIsChildClassOf(target, ZMCID_PARAMETERIN) ? static_cast<ZMParameterIn *>(target) : nullptr;
}

// The parameter is fetched before the ID is cleared, as the ID is the only link to it. It is
// returned undestroyed; UseTarget(FALSE) destroys it itself.
ZMParameterIn *ZMBehavior::RemoveTargetParameter() {
    ZMParameterIn *target = GetTargetParameter();
    m_TargetParameter = 0;
    return target;
}

// Works only when a target parameter is already in use. The previous one is returned undestroyed,
// for the caller to deal with.
ZMParameterIn *ZMBehavior::ReplaceTargetParameter(ZMParameterIn *iParameter) {
    if (!HasTargetParameter() || !ZMIsChildClassOf(iParameter, ZMCID_PARAMETERIN))
        return nullptr;
    ZMParameterIn *previous = GetTargetParameter();
    m_TargetParameter = iParameter->GetID();
    iParameter->SetOwner(this);
    return previous;
}

// With a target parameter in use there is no falling back to the owner: a value that can't be
// read, or an object of the wrong class, gives null.
ZMObject *ZMBehavior::GetTarget() const {
    if (!HasTargetParameter())
        return GetOwner();
    ZMParameterIn *target = GetTargetParameter();
    // The parameter's value is an object ID, not a pointer, so it is resolved separately below.
    ZM_ID id = 0;
    if (!target || target->GetValue(&id) != ZMERR_OK)
        return nullptr;
    ZMObject *object = ZMGetObject(id);
    ZMParameterTypeDesc *type = target->GetTypeDesc();
    return type && ZMIsChildClassOf(object, type->m_Cid) ? object : nullptr;
}
