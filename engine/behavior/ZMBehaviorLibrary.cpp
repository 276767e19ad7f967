/*
 * Puts behaviors, parameters and their managers behind a table of function pointers, so that the
 * core can work on them through plain object and context pointers. Calls on an object narrow it to
 * a behavior or a parameter first, and calls on a context look up the manager they need; when that
 * fails they answer with a neutral value or an error code. A second table goes the other way and
 * lets the behavior manager run the core's behavioral objects. Start-up registers the classes
 * before it installs the tables, and shutdown withdraws a table only if it is still the one from
 * here.
 */
#include "engine/behavior/ZMBehaviorLibrary.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/ZMBehaviorManager.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterClasses.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOperation.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/behavior/parameters/ZMParameterVariable.h"
#include "engine/behavior/parameters/ZMStructHelper.h"
#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMBehaviorLibraryLink.h"
#include "engine/core/ZMContext.h"

#include <cstring>

namespace {

ZMParameterManager *CreateParameterManager(ZMContext *iContext) {
    ZMParameterManager *manager = new ZMParameterManager(iContext);
    iContext->RegisterNewManager(manager);
    return manager;
}

ZMBehaviorManager *CreateBehaviorManager(ZMContext *iContext) {
    ZMBehaviorManager *manager = new ZMBehaviorManager(iContext);
    iContext->RegisterNewManager(manager);
    return manager;
}

// Types belong to the context's parameter manager, so without one there is nowhere to file them
// and the answer is ZMERR_NOTINITIALIZED. Registering flags or structures, unregistering a type
// and changing an enum follow the same rule.
ZMERROR RegisterEnumType(ZMContext *iContext, ZMGUID iGuid, const char *iName, const char *iValues) {
    ZMParameterManager *manager = ZMGetParameterManager(iContext);
    return manager ? manager->RegisterEnumType(iGuid, iName, iValues) : ZMERR_NOTINITIALIZED;
}

ZMERROR RegisterFlagsType(ZMContext *iContext, ZMGUID iGuid, const char *iName, const char *iValues) {
    ZMParameterManager *manager = ZMGetParameterManager(iContext);
    return manager ? manager->RegisterFlagsType(iGuid, iName, iValues) : ZMERR_NOTINITIALIZED;
}

void HideParameterType(ZMContext *iContext, ZMGUID iGuid) {
    ZMParameterManager *manager = ZMGetParameterManager(iContext);
    // The hidden bit is added to the type's other flags. An unknown guid or a missing manager ends
    // in a null type and changes nothing.
    if (ZMParameterTypeDesc *type = manager ? manager->GetParameterTypeDescriptionByGuid(iGuid) : nullptr)
        type->m_TypeFlags |= ZM_PARAMETERTYPE_HIDDEN;
}

BOOL UsesGuid(ZMContext *iContext, ZMGUID iGuid) {
    ZMParameterManager *manager = ZMGetParameterManager(iContext);
    // Object declarations are looked up without the context, so a match there counts even when the
    // context has no parameter manager.
    if (ZMGetObjectDeclarationFromGuid(iGuid))
        return TRUE;
    // Index 0 is a valid type or operation; only a negative result means that the guid is not in
    // use.
    return manager && (manager->GuidToType(iGuid) >= 0 || manager->OperationGuidToIndex(iGuid) >= 0);
}

BOOL IsScript(ZMObject *iBehavior) {
    ZMBehavior *behavior = ZMAsBehavior(iBehavior);
    // Both tests must hold, and the && reduces the masked bit to 0 or 1, so the result can be
    // compared with TRUE.
    return behavior && (behavior->GetFlags() & ZMBEHAVIOR_SCRIPT);
}

void ReleasingBehavior(ZMObject *iBehavior) {
    ZMBehavior *behavior = ZMAsBehavior(iBehavior);
    if (!behavior)
        return;
    // Detaching is announced only to a behavior that has an owner, and before the delete callback,
    // so that the behavior can let go of its owner before it is told of its own end.
    if (behavior->GetOwner())
        behavior->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_DETACH);
    behavior->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_DELETE);
}

// What behavioral objects ask of their scripts; an object that is no
// behavior answers as a behavior without anything would.
ZMDWORD GetBehaviorFlags(ZMObject *iBehavior) {
    ZMBehavior *behavior = ZMAsBehavior(iBehavior);
    return behavior ? behavior->GetFlags() : 0;
}

ZM_CLASSID GetBehaviorCompatibleClassID(ZMObject *iBehavior) {
    ZMBehavior *behavior = ZMAsBehavior(iBehavior);
    return behavior ? behavior->GetCompatibleClassID() : ZMCID_BEOBJECT;
}

BOOL IsBehaviorUsingTarget(ZMObject *iBehavior) {
    ZMBehavior *behavior = ZMAsBehavior(iBehavior);
    return behavior && behavior->HasTargetParameter();
}

ZMObject *GetBehaviorOwner(ZMObject *iBehavior) {
    ZMBehavior *behavior = ZMAsBehavior(iBehavior);
    return behavior ? behavior->GetOwner() : nullptr;
}

ZMERROR SetBehaviorOwner(ZMObject *iBehavior, ZMObject *iOwner, BOOL iCallbacks) {
    ZMBehavior *behavior = ZMAsBehavior(iBehavior);
    return behavior ? behavior->SetOwner(iOwner, iCallbacks) : ZMERR_INVALIDPARAMETER;
}

int GetBehaviorPriority(ZMObject *iBehavior) {
    ZMBehavior *behavior = ZMAsBehavior(iBehavior);
    return behavior ? behavior->GetPriority() : 0;
}

void ActivateBehavior(ZMObject *iBehavior, BOOL iActivate, BOOL iReset) {
    if (ZMBehavior *behavior = ZMAsBehavior(iBehavior))
        behavior->Activate(iActivate, iReset);
}

float GetBehaviorLastExecutionTime(ZMObject *iBehavior) {
    ZMBehavior *behavior = ZMAsBehavior(iBehavior);
    return behavior ? behavior->GetLastExecutionTime() : 0;
}

void ResetBehaviorExecutionTime(ZMObject *iBehavior) {
    if (ZMBehavior *behavior = ZMAsBehavior(iBehavior))
        behavior->ResetExecutionTime();
}

ZMERROR ExecuteBehavior(ZMObject *iBehavior, float iDeltaTime) {
    ZMBehavior *behavior = ZMAsBehavior(iBehavior);
    return behavior ? behavior->Execute(iDeltaTime) : ZMERR_INVALIDPARAMETER;
}

void ReportBehaviorError(ZMObject *iBehavior, const char *iText, const char *iDetail, BOOL iWithOwner,
                         BOOL iWithScript) {
    if (ZMBehavior *behavior = ZMAsBehavior(iBehavior))
        behavior->ReportError(iText, iDetail, iWithOwner, iWithScript);
}

int CallSubBehaviorsCallback(ZMObject *iBehavior, ZMDWORD iMessage, const ZMGUID *iPrototype) {
    ZMBehavior *behavior = ZMAsBehavior(iBehavior);
    // -1 marks an object that is no behavior, while CallBehaviorCallback answers 0 for it, so the
    // two results can't be tested alike.
    return behavior ? behavior->CallSubBehaviorsCallbackFunction(iMessage, iPrototype) : -1;
}

int CallBehaviorCallback(ZMObject *iBehavior, ZMDWORD iMessage) {
    ZMBehavior *behavior = ZMAsBehavior(iBehavior);
    return behavior ? behavior->CallCallbackFunction(iMessage) : 0;
}

// The context's behavior manager; each does nothing without one.
template <class Call> void WithManager(ZMContext *iContext, Call iCall) {
    // The call runs before this returns, so the lambdas below may capture their arguments by
    // reference. They get a reference to the manager and need no null test of their own.
    if (ZMBehaviorManager *manager = ZMGetBehaviorManager(iContext))
        iCall(*manager);
}

void RemoveObjectNextFrame(ZMContext *iContext, ZMObject *iObject) {
    WithManager(iContext, [&](ZMBehaviorManager &iManager) { iManager.RemoveObjectNextFrame(iObject); });
}

void AddExecutedObject(ZMContext *iContext, ZMObject *iObject) {
    WithManager(iContext, [&](ZMBehaviorManager &iManager) { iManager.AddObject(iObject); });
}

void ClearExecutedObjects(ZMContext *iContext) {
    WithManager(iContext, [](ZMBehaviorManager &iManager) { iManager.ClearObjects(); });
}

void SortExecutedObjects(ZMContext *iContext) {
    WithManager(iContext, [](ZMBehaviorManager &iManager) { iManager.SortObjects(); });
}

void ExecuteBehaviorFrame(ZMContext *iContext, float iDeltaTime) {
    WithManager(iContext, [&](ZMBehaviorManager &iManager) { iManager.Execute(iDeltaTime); });
}

void StartBehaviorStepping(ZMContext *iContext, float iDeltaTime) {
    WithManager(iContext, [&](ZMBehaviorManager &iManager) { iManager.BeginStep(iDeltaTime); });
}

int StepBehaviors(ZMContext *iContext) {
    ZMBehaviorManager *manager = ZMGetBehaviorManager(iContext);
    return manager ? manager->Step() : 0;
}

ZMObject *GetCurrentBehavior(ZMContext *iContext) {
    ZMBehaviorManager *manager = ZMGetBehaviorManager(iContext);
    return manager ? manager->GetCurrentBehavior() : nullptr;
}

int GuidToType(ZMContext *iContext, ZMGUID iGuid) {
    ZMParameterManager *manager = ZMGetParameterManager(iContext);
    // Types are indexes from 0 up, so a negative result says that there is no type, and a missing
    // manager gives the same answer.
    return manager ? manager->GuidToType(iGuid) : -1;
}

int NameToType(ZMContext *iContext, const char *iName) {
    ZMParameterManager *manager = ZMGetParameterManager(iContext);
    return manager ? manager->ParameterNameToType(iName) : -1;
}

BOOL IsKnownType(ZMContext *iContext, int iType) {
    ZMParameterManager *manager = ZMGetParameterManager(iContext);
    return manager && manager->IsParameterTypeValid(iType);
}

ZMDWORD CreationOptions(BOOL iDynamic) {
    return iDynamic ? ZM_CREATION_DYNAMIC : 0;
}

// T::m_ClassID chooses the class to create, which is what makes the cast to T hold. The type is
// set only after creation, and a failed creation is passed on as null.
template <class T> T *CreateTyped(ZMContext *iContext, const char *iName, int iType, BOOL iDynamic) {
    T *parameter = static_cast<T *>(iContext->CreateObject(T::m_ClassID, iName, CreationOptions(iDynamic)));
    if (parameter)
        parameter->SetType(iType);
    return parameter;
}

ZMParameterIn *CreateParameterIn(ZMContext *iContext, const char *iName, int iType, BOOL iDynamic) {
    // The type is checked before anything is created, so an unknown one leaves no half-made
    // parameter in the context.
    return IsKnownType(iContext, iType) ? CreateTyped<ZMParameterIn>(iContext, iName, iType, iDynamic)
                                        : nullptr;
}

ZMParameterOut *CreateParameterOut(ZMContext *iContext, const char *iName, int iType, BOOL iDynamic) {
    // The type is not checked first, unlike for inputs and locals: the object is created whatever
    // iType is, and SetType then receives that value, even the -1 that GuidToType gives
    // CreateValueParameter when there is no parameter manager.
    return CreateTyped<ZMParameterOut>(iContext, iName, iType, iDynamic);
}

ZMParameterLocal *CreateParameterLocal(ZMContext *iContext, const char *iName, int iType, BOOL iDynamic) {
    return IsKnownType(iContext, iType) ? CreateTyped<ZMParameterLocal>(iContext, iName, iType, iDynamic)
                                        : nullptr;
}

ZMParameterOperation *CreateParameterOperation(ZMContext *iContext, const char *iName, ZMGUID iOperation,
                                               ZMGUID iResultType, ZMGUID iInput1Type, ZMGUID iInput2Type) {
    ZMParameterOperation *operation =
        static_cast<ZMParameterOperation *>(iContext->CreateObject(ZMParameterOperation::m_ClassID, iName));
    if (operation)
        operation->Setup(iOperation, iResultType, iInput1Type, iInput2Type);
    return operation;
}

ZMParameterVariable *CreateParameterVariable(ZMContext *iContext, const char *iVariable, BOOL iDynamic) {
    // One string serves twice: as the name of the new object and as the variable it is bound to.
    ZMParameterVariable *parameter = static_cast<ZMParameterVariable *>(
        iContext->CreateObject(ZMParameterVariable::m_ClassID, iVariable, CreationOptions(iDynamic)));
    if (parameter)
        parameter->SetVariable(iVariable);
    return parameter;
}

ZMERROR UnregisterParameterType(ZMContext *iContext, ZMGUID iGuid) {
    ZMParameterManager *manager = ZMGetParameterManager(iContext);
    return manager ? manager->UnregisterParameterType(iGuid) : ZMERR_NOTINITIALIZED;
}

ZMGUID ParameterNameToGuid(ZMContext *iContext, const char *iName) {
    ZMParameterManager *manager = ZMGetParameterManager(iContext);
    // A null name is stopped here and doesn't reach the manager; it gives a default ZMGUID, as a
    // missing manager does.
    return manager && iName ? manager->ParameterNameToGuid(iName) : ZMGUID();
}

ZMERROR RegisterStructureType(ZMContext *iContext, ZMGUID iGuid, const char *iName, const char *iMemberNames,
                              const XArray<ZMGUID> &iMembers) {
    ZMParameterManager *manager = ZMGetParameterManager(iContext);
    return manager ? manager->RegisterStructureType(iGuid, iName, iMemberNames, iMembers)
                   : ZMERR_NOTINITIALIZED;
}

BOOL GetStructureMembers(ZMContext *iContext, ZMGUID iGuid, XArray<ZMGUID> &oMembers) {
    ZMParameterManager *manager = ZMGetParameterManager(iContext);
    // The guid is turned into a type index first, because structure descriptions are looked up by
    // index. If no description is found, oMembers keeps its old contents.
    ZMStructDesc *members = manager ? manager->GetStructDescByType(manager->GuidToType(iGuid)) : nullptr;
    if (!members)
        return FALSE;
    oMembers = members->m_Guids;
    return TRUE;
}

BOOL HasNamedValues(ZMContext *iContext, ZMGUID iGuid) {
    ZMParameterManager *manager = ZMGetParameterManager(iContext);
    ZMParameterTypeDesc *type = manager ? manager->GetParameterTypeDescriptionByGuid(iGuid) : nullptr;
    return type && (type->m_TypeFlags & (ZM_PARAMETERTYPE_ENUMS | ZM_PARAMETERTYPE_FLAGS));
}

ZMParameter *CreateStructureParameter(ZMContext *iContext, const char *iName, ZMGUID iType,
                                      const void *iPackedValues) {
    ZMParameterOut *parameter = iContext->CreateParameterOut(iName, iType);
    ZMStructHelper members(parameter);
    // A missing description covers both a failed creation and a type that is no structure. In the
    // second case the parameter exists already and must be destroyed, or it would stay behind in
    // the context.
    if (!members.GetDesc()) {
        if (parameter)
            iContext->DestroyObject(parameter);
        return nullptr;
    }
    // The values lie back to back in member order, without padding. Members of 4, 4 and 12 bytes
    // are read at offsets 0, 4 and 8, which uses 20 bytes in all. A null member takes no bytes.
    const BYTE *value = static_cast<const BYTE *>(iPackedValues);
    for (int i = 0; i < members.GetMemberCount(); ++i)
        if (ZMParameterOut *member = members.GetMember(i)) {
            member->SetValue(value);
            value += member->GetDataSize();
        }
    return parameter;
}

BOOL ReadStructureParameter(ZMParameter *iParameter, void *oPackedValues) {
    ZMStructHelper members(iParameter);
    if (!members.GetDesc())
        return FALSE;
    // The layout is the one CreateStructureParameter reads. No buffer size is passed, so the
    // caller must provide room for the sum of the member sizes.
    BYTE *value = static_cast<BYTE *>(oPackedValues);
    // A null or empty member is skipped and leaves no gap: with sizes 4, 0 and 8 the third member
    // lands at offset 4.
    for (int i = 0; i < members.GetMemberCount(); ++i)
        if (ZMParameterOut *member = members.GetMember(i); member && member->GetDataSize() > 0) {
            memcpy(value, member->GetReadDataPtr(FALSE), member->GetDataSize());
            value += member->GetDataSize();
        }
    return TRUE;
}

ZMObject *CreateValueParameter(ZMContext *iContext, ZMGUID iType, BOOL iDynamic) {
    return CreateParameterOut(iContext, nullptr, GuidToType(iContext, iType), iDynamic);
}

ZMParameter *AsParameter(ZMObject *iObject) {
    // The class test comes before the cast, so another kind of object turns into null, and the
    // parameter calls below need only test for that.
    return ZMIsChildClassOf(iObject, ZMCID_PARAMETER) ? static_cast<ZMParameter *>(iObject) : nullptr;
}

ZMERROR SetParameterStringValue(ZMObject *iParameter, const char *iText) {
    ZMParameter *parameter = AsParameter(iParameter);
    return parameter ? parameter->SetStringValue(iText) : ZMERR_INVALIDPARAMETER;
}

void SetParameterOwner(ZMObject *iParameter, ZMObject *iOwner) {
    if (ZMParameter *parameter = AsParameter(iParameter))
        parameter->SetOwner(iOwner);
}

ZMERROR CopyParameterValue(ZMObject *iTarget, ZMObject *iSource) {
    ZMParameter *target = AsParameter(iTarget), *source = AsParameter(iSource);
    // Both objects must be parameters; if only one is, nothing is copied.
    return target && source ? target->CopyValue(source) : ZMERR_INVALIDPARAMETER;
}

ZMGUID GetParameterGuid(ZMObject *iParameter) {
    ZMParameter *parameter = AsParameter(iParameter);
    return parameter ? parameter->GetGUID() : ZMGUID();
}

void SetParameterGuid(ZMObject *iParameter, ZMGUID iType) {
    if (ZMParameter *parameter = AsParameter(iParameter))
        parameter->SetGUID(iType);
}

int GetBehaviorType(ZMObject *iBehavior) {
    ZMBehavior *behavior = ZMAsBehavior(iBehavior);
    // An object that is no behavior passes for a building block, so this answer alone doesn't
    // prove that the object is a behavior.
    return behavior ? behavior->GetType() : ZMBEHAVIORTYPE_BUILDINGBLOCK;
}

ZMDWORD ModifyBehaviorFlags(ZMObject *iBehavior, ZMDWORD iAdd, ZMDWORD iRemove) {
    ZMBehavior *behavior = ZMAsBehavior(iBehavior);
    return behavior ? behavior->ModifyFlags(iAdd, iRemove) : 0;
}

ZMObject *GetBehaviorOutput(ZMObject *iBehavior, int iPosition) {
    ZMBehavior *behavior = ZMAsBehavior(iBehavior);
    return behavior ? behavior->GetOutput(iPosition) : nullptr;
}

ZMObject *GetBehaviorParent(ZMObject *iBehavior) {
    ZMBehavior *behavior = ZMAsBehavior(iBehavior);
    return behavior ? behavior->GetParent() : nullptr;
}

ZMObject *GetBehaviorOwnerScript(ZMObject *iBehavior) {
    ZMBehavior *behavior = ZMAsBehavior(iBehavior);
    return behavior ? behavior->GetOwnerScript() : nullptr;
}

void AddObjectNextFrame(ZMContext *iContext, ZMObject *iObject) {
    WithManager(iContext, [&](ZMBehaviorManager &iManager) { iManager.AddObjectNextFrame(iObject); });
}

int GetParameterType(ZMObject *iParameter) {
    ZMParameter *parameter = AsParameter(iParameter);
    return parameter ? parameter->GetType() : -1;
}

ZMERROR GetParameterValue(ZMObject *iParameter, void *oBuffer) {
    ZMParameter *parameter = AsParameter(iParameter);
    return parameter ? parameter->GetValue(oBuffer) : ZMERR_INVALIDPARAMETER;
}

void ReplaceObjectReferences(ZMContext *iContext, ZM_ID iOld, ZM_ID iNew, ZM_CLASSID iClass, BOOL iDerived) {
    XObjectPointerArray parameters = iContext->GetObjectListByType(ZMCID_PARAMETER, TRUE);
    for (int i = 0; i < parameters.Size(); ++i) {
        ZMParameter *parameter = static_cast<ZMParameter *>(parameters[i]);
        const ZM_CLASSID held = parameter->GetParameterClassID();
        // A parameter whose type holds no object has class 0 and is skipped, because its bytes
        // could match iOld by chance: an integer 57 must survive when object 57 is replaced. With
        // iDerived the held class has to pass as a child of iClass; without it, the held class
        // must be iClass itself.
        if (!held || (iDerived ? !ZMClassIsChildOf(held, iClass) : held != iClass))
            continue;
        ZM_ID value = 0;
        // Only an exact match is rewritten. With iOld 57 and iNew 80, a parameter holding 57
        // becomes 80 and one holding 58 stays; one whose value can't be read stays too.
        if (parameter->GetValue(&value, FALSE) == ZMERR_OK && value == iOld)
            parameter->SetValue(&iNew, sizeof(iNew));
    }
}

ZMObject *GetParameterOwner(ZMObject *iParameter) {
    ZMParameter *parameter = AsParameter(iParameter);
    return parameter ? parameter->GetOwner() : nullptr;
}

const void *GetParameterData(ZMObject *iParameter, int *oSize) {
    ZMParameter *parameter = AsParameter(iParameter);
    // The pointer is handed on without a copy being made here. The size is 0 whenever the pointer
    // is null, so oSize is written in either case and must not be null itself.
    const void *data = parameter ? parameter->GetReadDataPtr() : nullptr;
    *oSize = data ? parameter->GetDataSize() : 0;
    return data;
}

ZMERROR SetParameterValue(ZMObject *iParameter, const void *iValue, int iSize) {
    ZMParameter *parameter = AsParameter(iParameter);
    return parameter ? parameter->SetValue(iValue, iSize) : ZMERR_INVALIDPARAMETER;
}

int GetParameterStringValue(ZMObject *iParameter, char *oBuffer) {
    ZMParameter *parameter = AsParameter(iParameter);
    return parameter ? parameter->GetStringValue(oBuffer) : 0;
}

int GetParameterValueKind(ZMObject *iParameter) {
    ZMParameter *parameter = AsParameter(iParameter);
    if (!parameter)
        return ZMPARAMETERVALUE_OTHER;
    // The object test comes first, so a type that holds an object is reported as one whatever its
    // guid.
    if (parameter->GetParameterClassID())
        return ZMPARAMETERVALUE_OBJECT;
    const ZMGUID type = parameter->GetGUID();
    // The guids are compared for equality, not for descent: a type derived from GUID_INT comes out
    // as ZMPARAMETERVALUE_OTHER. IsParameterTypeDerivedFrom is the call that asks about ancestry.
    return type == GUID_INT      ? ZMPARAMETERVALUE_INT
           : type == GUID_FLOAT  ? ZMPARAMETERVALUE_FLOAT
           : type == GUID_STRING ? ZMPARAMETERVALUE_STRING
                                 : ZMPARAMETERVALUE_OTHER;
}

BOOL IsParameterTypeDerivedFrom(ZMContext *iContext, ZMGUID iType, ZMGUID iAncestor) {
    ZMParameterManager *manager = ZMGetParameterManager(iContext);
    return manager && manager->IsDerivedFromGuid(iType, iAncestor);
}

// One declaration of the array a library's declaration function filled,
// which was its only holder.
BOOL FileObjectDeclaration(ZMObjectDeclaration *iDeclaration, int iPluginIndex, ZMGUID *oGuid) {
    // TRUE is returned only when a new entry was made; a declaration that merely updates a filed
    // one, or is dropped, gives FALSE.
    if (!iDeclaration)
        return FALSE;
    ZMObjectDeclaration *filed = ZMGetObjectDeclarationFromGuid(iDeclaration->GetGuid());
    // The registry already holds this very object, so it must not be deleted as a duplicate
    // further down.
    if (filed == iDeclaration)
        return FALSE;
    // The index ties the declaration to its library; RemoveObjectDeclarations later finds it by
    // this number.
    iDeclaration->SetPluginIndex(iPluginIndex);
    // Other kinds are not filed, and since nothing else holds the declaration it is deleted here.
    if (iDeclaration->GetType() != ZM_PLUGIN_BEHAVIOR_DLL) {
        delete iDeclaration;
        return FALSE;
    }
    // oGuid is written only on this path, for a guid that had no entry yet.
    if (!filed) {
        if (oGuid)
            *oGuid = iDeclaration->GetGuid();
        return ZMInsertObjectDeclaration(iDeclaration) == ZMERR_OK;
    }
    // A second declaration of a guid updates the filed one only if the names match and its version
    // is higher: version 3 over 2 updates, while 2 over 2 or another name does not. The filed
    // object itself stays in place, so pointers to it remain valid.
    if (strcmp(filed->GetName(), iDeclaration->GetName()) == 0 &&
        iDeclaration->GetVersion() > filed->GetVersion())
        filed->UpdateFrom(*iDeclaration);
    delete iDeclaration;
    return FALSE;
}

void RemoveObjectDeclarations(int iPluginIndex) {
    // Counting down keeps a removal from shifting entries not yet visited. Going up, with entries
    // 1 and 2 both of this plugin, removing 1 could move 2 into its place and the loop would pass
    // over it.
    for (int i = ZMGetObjectDeclarationCount() - 1; i >= 0; --i) {
        ZMObjectDeclaration *declaration = ZMGetObjectDeclaration(i);
        if (declaration->GetPluginIndex() == iPluginIndex)
            ZMRemoveObjectDeclaration(declaration);
    }
}

BOOL GetObjectDeclarationPlugin(ZMGUID iGuid, int *oPluginIndex, XArray<ZMGUID> *oNeededManagers) {
    ZMObjectDeclaration *declaration = ZMGetObjectDeclarationFromGuid(iGuid);
    // An unknown guid leaves both outputs as they were.
    if (!declaration)
        return FALSE;
    if (oPluginIndex)
        *oPluginIndex = declaration->GetPluginIndex();
    if (oNeededManagers) {
        // The array is emptied first so that managers from an earlier query don't mix with these.
        oNeededManagers->Resize(0);
        for (int i = 0; i < declaration->GetManagerNeededCount(); ++i)
            oNeededManagers->PushBack(declaration->GetManagerNeeded(i));
    }
    return TRUE;
}

ZMBeObject *AsBeObject(ZMObject *iObject) {
    // No class is tested here, so the calls in kObjectCalls must be given only objects that are a
    // ZMBeObject.
    return static_cast<ZMBeObject *>(iObject);
}

// The behavior manager runs the core's behavioral objects.
const ZMBehavioralObjectCalls kObjectCalls = {
    .GetPriority = [](ZMObject *iObject) { return AsBeObject(iObject)->GetPriority(); },
    .GetScriptCount = [](ZMObject *iObject) { return AsBeObject(iObject)->GetScriptCount(); },
    .GetScript = [](ZMObject *iObject, int iPos) { return AsBeObject(iObject)->GetScript(iPos); },
    .ExecuteBehaviors = [](ZMObject *iObject,
                           float iDelta) { AsBeObject(iObject)->ExecuteBehaviors(iDelta); },
    .GetExecutionTime = [](ZMObject *iObject) { return AsBeObject(iObject)->GetLastExecutionTime(); },
    .SetExecutionTime = [](ZMObject *iObject,
                           float iTime) { AsBeObject(iObject)->SetLastExecutionTime(iTime); },
};

// C++ wants designated initializers in the order of the struct's fields, so a new entry must stand
// where ZMBehaviorLibraryLink declares it. The table's address also serves as its identity, which
// shutdown compares.
const ZMBehaviorLibraryLink kLink = {
    .CreateParameterManager = CreateParameterManager,
    .CreateBehaviorManager = CreateBehaviorManager,
    .RegisterEnumType = RegisterEnumType,
    .RegisterFlagsType = RegisterFlagsType,
    .HideParameterType = HideParameterType,
    .UsesGuid = UsesGuid,
    .IsScript = IsScript,
    .ReleasingBehavior = ReleasingBehavior,
    .GuidToType = GuidToType,
    .NameToType = NameToType,
    .CreateParameterIn = CreateParameterIn,
    .CreateParameterOut = CreateParameterOut,
    .CreateParameterLocal = CreateParameterLocal,
    .CreateParameterOperation = CreateParameterOperation,
    .CreateParameterVariable = CreateParameterVariable,
    .UnregisterParameterType = UnregisterParameterType,
    .ParameterNameToGuid = ParameterNameToGuid,
    .RegisterStructureType = RegisterStructureType,
    .GetStructureMembers = GetStructureMembers,
    .HasNamedValues = HasNamedValues,
    .CreateStructureParameter = CreateStructureParameter,
    .ReadStructureParameter = ReadStructureParameter,
    .GetBehaviorFlags = GetBehaviorFlags,
    .GetBehaviorCompatibleClassID = GetBehaviorCompatibleClassID,
    .IsBehaviorUsingTarget = IsBehaviorUsingTarget,
    .GetBehaviorOwner = GetBehaviorOwner,
    .SetBehaviorOwner = SetBehaviorOwner,
    .GetBehaviorPriority = GetBehaviorPriority,
    .ExecuteBehavior = ExecuteBehavior,
    .ActivateBehavior = ActivateBehavior,
    .GetBehaviorLastExecutionTime = GetBehaviorLastExecutionTime,
    .ResetBehaviorExecutionTime = ResetBehaviorExecutionTime,
    .ReportBehaviorError = ReportBehaviorError,
    .CallSubBehaviorsCallback = CallSubBehaviorsCallback,
    .GetBehaviorType = GetBehaviorType,
    .ModifyBehaviorFlags = ModifyBehaviorFlags,
    .GetBehaviorOutput = GetBehaviorOutput,
    .GetBehaviorParent = GetBehaviorParent,
    .GetBehaviorOwnerScript = GetBehaviorOwnerScript,
    .CallBehaviorCallback = CallBehaviorCallback,
    .AddObjectNextFrame = AddObjectNextFrame,
    .RemoveObjectNextFrame = RemoveObjectNextFrame,
    .AddExecutedObject = AddExecutedObject,
    .ClearExecutedObjects = ClearExecutedObjects,
    .ExecuteBehaviorFrame = ExecuteBehaviorFrame,
    .StartBehaviorStepping = StartBehaviorStepping,
    .StepBehaviors = StepBehaviors,
    .SortExecutedObjects = SortExecutedObjects,
    .GetCurrentBehavior = GetCurrentBehavior,
    .CreateValueParameter = CreateValueParameter,
    .SetParameterStringValue = SetParameterStringValue,
    .SetParameterOwner = SetParameterOwner,
    .CopyParameterValue = CopyParameterValue,
    .GetParameterGuid = GetParameterGuid,
    .SetParameterGuid = SetParameterGuid,
    .GetParameterType = GetParameterType,
    .GetParameterValue = GetParameterValue,
    .ReplaceObjectReferences = ReplaceObjectReferences,
    .GetParameterOwner = GetParameterOwner,
    .GetParameterData = GetParameterData,
    .SetParameterValue = SetParameterValue,
    .GetParameterStringValue = GetParameterStringValue,
    .GetParameterValueKind = GetParameterValueKind,
    .IsParameterTypeDerivedFrom = IsParameterTypeDerivedFrom,
    .FileObjectDeclaration = FileObjectDeclaration,
    .RemoveObjectDeclarations = RemoveObjectDeclarations,
    .GetObjectDeclarationPlugin = GetObjectDeclarationPlugin,
    .ChangeEnumDeclaration = [](ZMContext *iContext, ZMGUID iGuid, const char *iValues) -> ZMERROR {
        ZMParameterManager *manager = ZMGetParameterManager(iContext);
        return manager ? manager->ChangeEnumDeclaration(iGuid, iValues) : ZMERR_NOTINITIALIZED;
    },
};

} // namespace

void ZMBehaviorLibraryStartUp() {
    // The classes are registered before the link is set, so that a call through the table comes
    // after they are known.
    ZMRegisterParameterClasses();
    ZMRegisterBehaviorClasses();
    ZMSetBehaviorLibraryLink(&kLink);
    // Calls installed before the start-up (a host's own behavioral objects) stay.
    if (!ZMGetBehavioralObjectCalls())
        ZMSetBehavioralObjectCalls(&kObjectCalls);
}

void ZMBehaviorLibraryShutdown() {
    // Comparing addresses leaves alone a table that someone else has installed in the meantime,
    // and also one whose presence at start-up kept kObjectCalls out.
    if (ZMGetBehaviorLibraryLink() == &kLink)
        ZMSetBehaviorLibraryLink(nullptr);
    if (ZMGetBehavioralObjectCalls() == &kObjectCalls)
        ZMSetBehavioralObjectCalls(nullptr);
}
