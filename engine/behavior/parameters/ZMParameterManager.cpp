/*
 * Keeps the registered parameter types and answers how they relate. A type's number is its index
 * in m_Types, and m_GuidTable maps its GUID to that number; unregistering leaves a null slot that
 * a later type may take, so code that walks m_Types must skip nulls. Derivation is stored as a
 * parent GUID and turned into ancestor bits at the first query after a change, which is why
 * registering and unregistering reset m_DerivationCurrent. Operation types and functions are
 * passed on to m_Operations.
 */
#include "engine/behavior/parameters/ZMParameterManager.h"

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterCopy.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMObjectManager.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/core/ZMVariableManager.h"

namespace {

const char *const kDuplicatePolicyVariable = "File Options/On Load Duplicate User Flags & Enums";

} // namespace

ZMParameterManager::ZMParameterManager(ZMContext *iContext)
    : ZMBaseManager(iContext, PARAMETER_MANAGER_GUID, "Parameter Manager"), m_GuidTable(16) {
    RegisterBuiltinTypes();
    // The variable is bound to the address of m_DuplicatePolicy, which ResolveDuplicate consults
    // during a load, so the destructor has to unbind it before the member goes away.
    if (ZMVariableManager *variables = iContext ? iContext->GetVariableManager() : nullptr)
        variables->Bind(
            kDuplicatePolicyVariable, &m_DuplicatePolicy, ZM_DUPLICATE_REPLACE, 0, "enum:0=Ignore;1=Replace",
            "When a file with User Flags or Enums is loading, duplicates can be ignored or replaced.");
}

ZMParameterManager::~ZMParameterManager() {
    if (ZMVariableManager *variables = m_Context ? m_Context->GetVariableManager() : nullptr)
        variables->UnBind(kDuplicatePolicyVariable);
    // Unregistered types have left null slots here, which delete accepts. Their enum or flags
    // entries are still in the tables below, so those are freed by loops of their own and not
    // through the types.
    for (int i = 0; i < m_Types.Size(); ++i)
        delete m_Types[i];
    for (int i = 0; i < m_Enums.Size(); ++i)
        delete m_Enums[i];
    for (int i = 0; i < m_Flags.Size(); ++i)
        delete m_Flags[i];
    for (int i = 0; i < m_Structs.Size(); ++i)
        delete m_Structs[i];
}

ZMERROR ZMParameterManager::RegisterParameterType(ZMParameterTypeDesc &ioDesc) {
    if (m_GuidTable.FindPtr(ioDesc.m_Guid))
        return ZMERR_INVALIDARGUMENT;
    m_DerivationCurrent = FALSE;
    // Reuses the first free slot: with types 0, 1 and 2 and 1 unregistered, the next type becomes
    // 1 and not 3. A number kept from before may thus mean another type, while the GUID still
    // tells them apart.
    ZMParameterTypeDesc **slot = m_Types.Find(nullptr);
    if (slot == m_Types.End())
        slot = m_Types.PushBack(nullptr);
    ioDesc.m_Index = static_cast<int>(slot - m_Types.Begin());
    ZMParameterTypeDesc *type = new ZMParameterTypeDesc(ioDesc);
    type->m_Valid = 1;
    type->m_CreatorPlugin = ZMGetCurrentPlugin();
    // The save/load function is looked at first, so a type that has one does not fall back to the
    // in-place or buffer copy.
    if (!type->m_CopyFunction) {
        if (type->m_SaveLoadFunction)
            type->m_CopyFunction = ZMSaveLoadCopy;
        else if (ZMIsInPlaceType(type))
            type->m_CopyFunction = ZMInPlaceCopy;
        else
            type->m_CopyFunction = ZMBufferCopy;
    }
    *slot = type;
    m_GuidTable.Insert(type->m_Guid, type->m_Index);
    m_RegisteredParameterCurrent = FALSE;
    return ZMERR_OK;
}

// Removes a type together with the types derived from it: unregistering GUID_INT would take along
// the enum and flags types made by RegisterNamedValues.
ZMERROR ZMParameterManager::UnregisterParameterType(ZMGUID iGuid) {
    m_DerivationCurrent = FALSE;
    int index = GuidToType(iGuid);
    if (index < 0)
        return ZMERR_INVALIDPARAMETER;
    ZMParameterTypeDesc *type = m_Types[index];
    // Slot and GUID are cleared before the recursion below, which therefore ends even when
    // derivations form a loop: a GUID already removed is no longer found.
    m_Types[index] = nullptr;
    m_GuidTable.Remove(iGuid);
    m_Operations.RemoveTypeNodes(iGuid);
    // Parameters hold a bare pointer to the description, so they must lose it before the delete.
    if (RemoveTypeFromParameters(type))
        m_Context->OutputToConsole("Warning : Some parameters are not valid any more.", TRUE);
    delete type;
    // Children are found by comparing with iGuid, a copy that outlives the deleted description.
    // Nested calls empty slots without shrinking the array, so this walk's index holds.
    for (int i = 0; i < m_Types.Size(); ++i)
        if (m_Types[i] && m_Types[i]->m_DerivedFrom == iGuid)
            UnregisterParameterType(m_Types[i]->m_Guid);
    m_RegisteredParameterCurrent = FALSE;
    return ZMERR_OK;
}

// Null stands for a number out of range as well as for a freed slot. The description belongs to
// the manager and is deleted when its type is unregistered.
ZMParameterTypeDesc *ZMParameterManager::GetParameterTypeDescription(int iType) const {
    if (iType < 0 || iType >= m_Types.Size())
        return nullptr;
    return m_Types[iType];
}

ZMParameterTypeDesc *ZMParameterManager::GetParameterTypeDescriptionByGuid(ZMGUID iGuid) const {
    return GetParameterTypeDescription(GuidToType(iGuid));
}

BOOL ZMParameterManager::IsTypeVisible(int iType) const {
    ZMParameterTypeDesc *type = GetParameterTypeDescription(iType);
    return type && !(type->m_TypeFlags & ZM_PARAMETERTYPE_HIDDEN);
}

int ZMParameterManager::GuidToType(ZMGUID iGuid) const {
    int *index = m_GuidTable.FindPtr(iGuid);
    return index ? *index : -1;
}

ZMGUID ZMParameterManager::TypeToGuid(int iType) const {
    ZMParameterTypeDesc *type = GetParameterTypeDescription(iType);
    return type ? type->m_Guid : ZMGUID();
}

const char *ZMParameterManager::TypeToName(int iType) const {
    ZMParameterTypeDesc *type = GetParameterTypeDescription(iType);
    return type ? type->m_TypeName.CStr() : nullptr;
}

// Registration does not check names, so two types may share one; the lower number is then
// returned.
int ZMParameterManager::ParameterNameToType(const char *iName) const {
    if (!iName)
        return -1;
    for (int i = 0; i < m_Types.Size(); ++i)
        if (m_Types[i] && m_Types[i]->m_TypeName == iName)
            return i;
    return -1;
}

ZM_CLASSID ZMParameterManager::TypeToClassID(int iType) const {
    ZMParameterTypeDesc *type = GetParameterTypeDescription(iType);
    return type ? type->m_Cid : 0;
}

int ZMParameterManager::GetDefaultSize(int iType) const {
    ZMParameterTypeDesc *type = GetParameterTypeDescription(iType);
    return type ? type->m_DefaultSize : 0;
}

ZMGUID ZMParameterManager::ClassIDToGuid(ZM_CLASSID iClass) const {
    if (iClass < 0 || iClass >= ZMGetClassCount())
        return ZMGUID();
    return ZMGetClassDesc(iClass)->m_Parameter;
}

// oParent may be null when just the answer matters, and it is left untouched on FALSE.
BOOL ZMParameterManager::GetParentGuid(ZMGUID iGuid, ZMGUID *oParent) const {
    ZMParameterTypeDesc *type = GetParameterTypeDescriptionByGuid(iGuid);
    if (!type || type->m_DerivedFrom.IsNull())
        return FALSE;
    if (oParent)
        *oParent = type->m_DerivedFrom;
    return TRUE;
}

// Equal numbers count as derived, even when no type has that number. Other queries may rebuild the
// ancestor bits first, hence the method is not const.
BOOL ZMParameterManager::IsDerivedFrom(int iType, int iAncestor) {
    if (iType == iAncestor)
        return TRUE;
    ZMParameterTypeDesc *type = GetParameterTypeDescription(iType);
    if (!type)
        return FALSE;
    UpdateDerivationTable();
    return type->m_Ancestors.IsSet(iAncestor) != 0;
}

// One type must be an ancestor of the other; a common ancestor is not enough. An enum type is
// compatible with GUID_INT, but not with a second enum type that derives from it as well.
BOOL ZMParameterManager::IsTypeCompatible(int iType1, int iType2) {
    if (iType1 == iType2)
        return TRUE;
    if (!IsParameterTypeValid(iType1) || !IsParameterTypeValid(iType2))
        return FALSE;
    return IsDerivedFrom(iType1, iType2) || IsDerivedFrom(iType2, iType1);
}

BOOL ZMParameterManager::IsTypeCompatibleByGuid(ZMGUID iType1, ZMGUID iType2) {
    return iType1 == iType2 || IsTypeCompatible(GuidToType(iType1), GuidToType(iType2));
}

// Walks iType's parents by GUID. A chain that loops back on itself, which
// registration cannot prevent, ends after as many steps as there are types.
BOOL ZMParameterManager::DerivesFrom(const ZMParameterTypeDesc &iType,
                                     const ZMParameterTypeDesc &iAncestor) const {
    if (&iType == &iAncestor)
        return TRUE;
    const ZMParameterTypeDesc *current = &iType;
    for (int steps = 0; steps < m_Types.Size(); ++steps) {
        ZMGUID parent = current->m_DerivedFrom;
        // The parent is compared before the GUID_NONE stop, so a type whose parent is GUID_NONE
        // still counts as derived from the type registered under that GUID.
        if (parent == iAncestor.m_Guid)
            return TRUE;
        if (parent.IsNull() || parent == GUID_NONE)
            return FALSE;
        current = GetParameterTypeDescriptionByGuid(parent);
        if (!current)
            return FALSE;
    }
    return FALSE;
}

void ZMParameterManager::UpdateDerivationTable() {
    if (m_DerivationCurrent)
        return;
    // Bit j stands for type number j, and a type sets its own bit too. The old bits must be
    // cleared, since a freed number may now belong to an unrelated type.
    for (int i = 0; i < m_Types.Size(); ++i) {
        ZMParameterTypeDesc *type = m_Types[i];
        if (!type)
            continue;
        type->m_Ancestors.Clear();
        for (int j = 0; j < m_Types.Size(); ++j)
            if (m_Types[j] && DerivesFrom(*type, *m_Types[j]))
                type->m_Ancestors.Set(j);
    }
    m_DerivationCurrent = TRUE;
}

// Parameters keep their value and size until their next type change.
BOOL ZMParameterManager::RemoveTypeFromParameters(const ZMParameterTypeDesc *iType) {
    // Without a context or an object manager the loop does not run and the answer is FALSE.
    ZMObjectManager *objects = m_Context ? m_Context->GetObjectManager() : nullptr;
    BOOL found = FALSE;
    for (int id = 1; objects && id <= objects->GetObjectsCount(); ++id) {
        ZMObject *object = objects->GetObject(id);
        ZM_CLASSID cid = object ? object->GetClassID() : 0;
        // Class ids are compared exactly, because an input is no ZMParameter and needs its own
        // cast. A further parameter class would need its id added here, or its objects would keep
        // a pointer to the deleted description.
        if (cid == ZMCID_PARAMETERIN) {
            ZMParameterIn *input = static_cast<ZMParameterIn *>(object);
            if (input->GetTypeDesc() == iType) {
                input->LoseType();
                found = TRUE;
            }
        } else if (cid == ZMCID_PARAMETER || cid == ZMCID_PARAMETEROUT || cid == ZMCID_PARAMETERLOCAL) {
            ZMParameter *parameter = static_cast<ZMParameter *>(object);
            if (parameter->GetTypeDesc() == iType) {
                parameter->LoseType();
                found = TRUE;
            }
        }
    }
    return found;
}

int ZMParameterManager::RegisterOperationType(ZMGUID iGuid, const char *iName) {
    return m_Operations.RegisterOperationType(iGuid, iName);
}

ZMERROR ZMParameterManager::UnregisterOperationType(ZMGUID iGuid) {
    return m_Operations.UnregisterOperationType(iGuid);
}

ZMERROR ZMParameterManager::RegisterOperationFunction(ZMGUID iOperation, ZMGUID iResult, ZMGUID iFirst,
                                                      ZMGUID iSecond,
                                                      ZMParameterOperationFunction iFunction) {
    return m_Operations.RegisterOperationFunction(iOperation, iResult, iFirst, iSecond, iFunction);
}

ZMERROR ZMParameterManager::UnregisterOperationFunction(ZMGUID iOperation, ZMGUID iResult, ZMGUID iFirst,
                                                        ZMGUID iSecond) {
    return m_Operations.UnregisterOperationFunction(iOperation, iResult, iFirst, iSecond);
}

ZMParameterOperationFunction ZMParameterManager::GetOperationFunction(ZMGUID iOperation, ZMGUID iResult,
                                                                      ZMGUID iFirst, ZMGUID iSecond) const {
    return m_Operations.GetOperationFunction(*this, iOperation, iResult, iFirst, iSecond);
}

int ZMParameterManager::GetAvailableOperationsDesc(ZMGUID *iOperation, ZMParameter *iResult,
                                                   ZMParameter *iFirst, ZMParameter *iSecond,
                                                   ZMOperationDesc *oList) {
    return m_Operations.GetAvailableOperationsDesc(*this, iOperation, iResult, iFirst, iSecond, oList);
}

// A null context gives null, so callers such as ZMParameterIn::SetType test the result before
// using it.
ZMParameterManager *ZMGetParameterManager(ZMContext *iContext) {
    return iContext ? iContext->GetParameterManager() : nullptr;
}
