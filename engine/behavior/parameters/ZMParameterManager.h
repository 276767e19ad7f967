#pragma once
// The registry of parameter types. Every parameter points to one of its
// descriptors; code names types by GUID and the manager turns GUIDs into
// small type indices, valid for one run, and back. Indices of unregistered
// types are reused by the next registration.

#include "engine/behavior/parameters/ZMOperationRegistry.h"
#include "engine/behavior/parameters/ZMParameterTypes.h"
#include "engine/core/ZMBaseManager.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XClassArray.h"
#include "foundation/containers/XHashTable.h"

constexpr ZMGUID PARAMETER_MANAGER_GUID(0x9CE57AB6, 0);

// The named values of an enum or flags type, in declaration order: value i
// is named m_Names[i].
struct ZMEnumDesc {
    XArray<int> m_Values;
    XClassArray<XString> m_Names;

    int GetCount() const { return m_Values.Size(); }
    // The declaration text that gives back these entries ("A=0,B=5").
    XString GetDeclaration() const;
};
typedef ZMEnumDesc ZMFlagsDesc;

// The members of a structure type: their types and names, in order.
struct ZMStructDesc {
    XArray<ZMGUID> m_Guids;
    XClassArray<XString> m_Names;

    int GetCount() const { return m_Guids.Size(); }
};

// What loading a composition does with a user enum or flags type whose GUID
// or name is taken already.
enum ZM_DUPLICATE_POLICY {
    ZM_DUPLICATE_IGNORE = 0,
    ZM_DUPLICATE_REPLACE = 1,
};

class ZMParameterManager : public ZMBaseManager {
public:
    // Registers the engine's own types and binds the duplicate policy to the
    // variable "File Options/On Load Duplicate User Flags & Enums". Like
    // every manager it is not registered with the context: its creator
    // (the behavior library's link) does that.
    explicit ZMParameterManager(ZMContext *iContext);
    ~ZMParameterManager() override;

    // ZMERR_INVALIDARGUMENT for a GUID already registered; writes the new
    // index into ioDesc.
    ZMERROR RegisterParameterType(ZMParameterTypeDesc &ioDesc);
    // Also unregisters every type derived from it; ZMERR_INVALIDPARAMETER
    // when not registered.
    ZMERROR UnregisterParameterType(ZMGUID iGuid);

    ZMParameterTypeDesc *GetParameterTypeDescription(int iType) const;
    ZMParameterTypeDesc *GetParameterTypeDescriptionByGuid(ZMGUID iGuid) const;
    // The size of the type table, free indices included.
    int GetParameterTypesCount() const { return m_Types.Size(); }
    BOOL IsParameterTypeValid(int iType) const { return GetParameterTypeDescription(iType) != nullptr; }
    BOOL IsTypeVisible(int iType) const;
    BOOL IsTypeVisibleByGuid(ZMGUID iGuid) const { return IsTypeVisible(GuidToType(iGuid)); }

    int GuidToType(ZMGUID iGuid) const;
    ZMGUID TypeToGuid(int iType) const;
    // "" for a type without a name, null for an invalid index.
    const char *TypeToName(int iType) const;
    const char *GuidToName(ZMGUID iGuid) const { return TypeToName(GuidToType(iGuid)); }
    // The lowest index whose name equals iName exactly; -1 when none.
    int ParameterNameToType(const char *iName) const;
    ZMGUID ParameterNameToGuid(const char *iName) const { return TypeToGuid(ParameterNameToType(iName)); }
    ZM_CLASSID TypeToClassID(int iType) const;
    ZM_CLASSID GuidToClassID(ZMGUID iGuid) const { return TypeToClassID(GuidToType(iGuid)); }
    int GetDefaultSize(int iType) const;
    // The parameter type the class registry holds for the class.
    ZMGUID ClassIDToGuid(ZM_CLASSID iClass) const;
    int ClassIDToType(ZM_CLASSID iClass) const { return GuidToType(ClassIDToGuid(iClass)); }
    // TRUE when the type is registered with a parent, written to oParent.
    BOOL GetParentGuid(ZMGUID iGuid, ZMGUID *oParent) const;

    // TRUE when iType is iAncestor or derives from it.
    BOOL IsDerivedFrom(int iType, int iAncestor);
    BOOL IsDerivedFromGuid(ZMGUID iType, ZMGUID iAncestor) {
        return IsDerivedFrom(GuidToType(iType), GuidToType(iAncestor));
    }
    // TRUE when equal or when either derives from the other.
    BOOL IsTypeCompatible(int iType1, int iType2);
    BOOL IsTypeCompatibleByGuid(ZMGUID iType1, ZMGUID iType2);
    // Recomputes every type's ancestors when a registration changed them.
    void UpdateDerivationTable();

    // Enum and flags types from a declaration: entries separated by ',',
    // each a name optionally followed by '=' and a decimal value. An entry
    // without value takes the previous value plus one (enums, from 0) or
    // times two (flags, from 1). ZMERR_INVALIDPARAMETER for a null name or
    // text or a value that is not a number, ZMERR_INVALIDGUID for a GUID
    // registered already.
    ZMERROR RegisterEnumType(ZMGUID iGuid, const char *iName, const char *iDeclaration);
    ZMERROR RegisterFlagsType(ZMGUID iGuid, const char *iName, const char *iDeclaration);
    // A structure of one member per name of the comma-separated list, each
    // of the type given by one further ZMGUID argument, in order.
    ZMERROR RegisterStructureType(ZMGUID iGuid, const char *iName, const char *iMemberNames, ...);
    // The same with the member types in an array: ZMERR_INVALIDPARAMETER
    // unless it holds one per name.
    ZMERROR RegisterStructureType(ZMGUID iGuid, const char *iName, const char *iMemberNames,
                                  const XArray<ZMGUID> &iMembers);
    // New entries for a registered type of that kind, which keeps its index
    // and GUID: ZMERR_INVALIDPARAMETER for a null text, a malformed one or an
    // empty table of the kind, ZMERR_INVALIDGUID for a GUID that is not a
    // type of the kind (or is type 0).
    ZMERROR ChangeEnumDeclaration(ZMGUID iGuid, const char *iDeclaration);
    ZMERROR ChangeFlagsDeclaration(ZMGUID iGuid, const char *iDeclaration);
    // Null unless the type is of that kind.
    ZMEnumDesc *GetEnumDescByType(int iType) const;
    ZMFlagsDesc *GetFlagsDescByType(int iType) const;
    ZMStructDesc *GetStructDescByType(int iType) const;

    // Gives every parameter of the old type (inputs, outputs and locals) the new one.
    void ReplaceParameterType(ZMGUID iOldType, ZMGUID iNewType);

    // Rebuilds the "Registered Parameter" enum when types changed since.
    void UpdateRegisteredParameterEnum();

    // Parameter operations (see ZMOperationRegistry). A name or GUID
    // registered already gives its index; ZMERR_OUTOFMEMORY when the table
    // cannot grow.
    int RegisterOperationType(ZMGUID iGuid, const char *iName);
    // ZMERR_INVALIDOPERATION when not registered.
    ZMERROR UnregisterOperationType(ZMGUID iGuid);
    // An existing function is replaced; ZMERR_INVALIDOPERATION for an
    // operation that is not registered.
    ZMERROR RegisterOperationFunction(ZMGUID iOperation, ZMGUID iResult, ZMGUID iFirst, ZMGUID iSecond,
                                      ZMParameterOperationFunction iFunction);
    // ZMERR_OPERATIONNOTIMPLEMENTED when no function was registered there.
    ZMERROR UnregisterOperationFunction(ZMGUID iOperation, ZMGUID iResult, ZMGUID iFirst, ZMGUID iSecond);
    // The function for the types, or for their nearest parent types; null when none.
    ZMParameterOperationFunction GetOperationFunction(ZMGUID iOperation, ZMGUID iResult, ZMGUID iFirst,
                                                      ZMGUID iSecond) const;
    ZMGUID OperationNameToGuid(const char *iName) const { return m_Operations.OperationNameToGuid(iName); }
    int OperationNameToIndex(const char *iName) const { return m_Operations.OperationNameToIndex(iName); }
    int OperationGuidToIndex(ZMGUID iGuid) const { return m_Operations.OperationGuidToIndex(iGuid); }
    ZMGUID OperationIndexToGuid(int iIndex) const { return m_Operations.OperationIndexToGuid(iIndex); }
    const char *OperationGuidToName(ZMGUID iGuid) const { return m_Operations.OperationGuidToName(iGuid); }
    // Every function whose types the given parameters' types are or derive
    // from (a missing parameter accepts any type), written into oList when
    // given; their number.
    int GetAvailableOperationsDesc(ZMGUID *iOperation, ZMParameter *iResult, ZMParameter *iFirst,
                                   ZMParameter *iSecond, ZMOperationDesc *oList);

    // The user enums and flags a composition being saved uses (flagged
    // ZM_PARAMETERTYPE_TOSAVE); null when there is none.
    ZMStateChunk *SaveData(ZMFile *iFile) override;
    // Registers the user enums and flags of a loaded composition.
    ZMERROR LoadData(ZMStateChunk *iChunk, ZMFile *iFile) override;
    int GetDuplicatePolicy() const { return m_DuplicatePolicy; }
    void SetDuplicatePolicy(int iPolicy) { m_DuplicatePolicy = iPolicy; }

private:
    void RegisterBuiltinTypes();
    void RegisterClassTypes();
    ZMERROR RegisterNamedValues(ZMGUID iGuid, const char *iName, const char *iDeclaration, ZMDWORD iKind);
    ZMERROR ChangeNamedValues(ZMGUID iGuid, const char *iDeclaration, ZMDWORD iKind);
    ZMEnumDesc *GetNamedValuesByType(int iType, ZMDWORD iKind) const;
    // Handles a loaded user type whose GUID or name is registered: FALSE when it is to be skipped.
    BOOL ResolveDuplicate(int iExisting, const XString &iName, const char *iWhat);

    BOOL DerivesFrom(const ZMParameterTypeDesc &iType, const ZMParameterTypeDesc &iAncestor) const;
    // TRUE when a parameter had the type.
    BOOL RemoveTypeFromParameters(const ZMParameterTypeDesc *iType);

    ZMOperationRegistry m_Operations;
    XArray<ZMParameterTypeDesc *> m_Types;
    XHashTable<ZMGUID, int> m_GuidTable;
    XArray<ZMEnumDesc *> m_Enums;
    XArray<ZMFlagsDesc *> m_Flags;
    XArray<ZMStructDesc *> m_Structs;
    int m_DuplicatePolicy = ZM_DUPLICATE_REPLACE;
    BOOL m_DerivationCurrent = FALSE;
    // Whether the "Registered Parameter" enum lists the types registered now.
    BOOL m_RegisteredParameterCurrent = FALSE;
};

// The parameter manager of a context, or null.
ZMParameterManager *ZMGetParameterManager(ZMContext *iContext);
