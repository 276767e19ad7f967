#pragma once
// The behavior library (parameters, parameter types, behaviors) builds on
// the core. It hands the core, once at start-up, the few services the core
// needs of it. Until it does, contexts have no parameter manager, the core
// makes no parameter types, and behaviors get no callback messages from a
// clearing of all objects.

#include "engine/core/ZMErrors.h"
#include "engine/core/ZMTypes.h"
#include "foundation/containers/XArray.h"

class ZMBehaviorManager;
class ZMParameter;
class ZMParameterIn;
class ZMParameterLocal;
class ZMParameterManager;
class ZMParameterOperation;
class ZMParameterOut;
class ZMParameterVariable;

// Any member may be null.
struct ZMBehaviorLibraryLink {
    // Creates the context's parameter manager and registers it with the
    // context.
    ZMParameterManager *(*CreateParameterManager)(ZMContext *iContext);
    // Creates the context's behavior manager and registers it with the
    // context.
    ZMBehaviorManager *(*CreateBehaviorManager)(ZMContext *iContext);
    // Register an enumeration or flags type under the GUID from a value list
    // of "name=value" items separated by ",".
    ZMERROR (*RegisterEnumType)(ZMContext *iContext, ZMGUID iGuid, const char *iName, const char *iValues);
    ZMERROR (*RegisterFlagsType)(ZMContext *iContext, ZMGUID iGuid, const char *iName, const char *iValues);
    // Keeps the type registered under the GUID out of the lists offered for
    // choosing a type (type flag 4).
    void (*HideParameterType)(ZMContext *iContext, ZMGUID iGuid);
    // Whether a parameter type, a parameter operation or a building-block
    // declaration is registered under the GUID.
    BOOL (*UsesGuid)(ZMContext *iContext, ZMGUID iGuid);
    // Whether the behavior (an object of ZMCID_BEHAVIOR or derived) is a
    // script, the top behavior of an object.
    BOOL (*IsScript)(ZMObject *iBehavior);
    // A clearing of all objects is about to release the behavior: it gets
    // callback message 4 when it has an owner, then message 2.
    void (*ReleasingBehavior)(ZMObject *iBehavior);

    // The context's parameter services. Type lookups answer -1 for an
    // unknown type.
    int (*GuidToType)(ZMContext *iContext, ZMGUID iGuid);
    int (*NameToType)(ZMContext *iContext, const char *iName);
    // A parameter made through the context and given the type: null for an
    // input or local of an unknown type, an output without type.
    ZMParameterIn *(*CreateParameterIn)(ZMContext *iContext, const char *iName, int iType, BOOL iDynamic);
    ZMParameterOut *(*CreateParameterOut)(ZMContext *iContext, const char *iName, int iType, BOOL iDynamic);
    ZMParameterLocal *(*CreateParameterLocal)(ZMContext *iContext, const char *iName, int iType, BOOL iDynamic);
    // An operation set up with the operation and the types of its result and
    // operands.
    ZMParameterOperation *(*CreateParameterOperation)(ZMContext *iContext, const char *iName, ZMGUID iOperation,
                                                      ZMGUID iResultType, ZMGUID iInput1Type, ZMGUID iInput2Type);
    // A variable parameter bound to the engine variable of the name.
    ZMParameterVariable *(*CreateParameterVariable)(ZMContext *iContext, const char *iVariable, BOOL iDynamic);

    // Unregisters the parameter type of the GUID (and the types derived from it).
    ZMERROR (*UnregisterParameterType)(ZMContext *iContext, ZMGUID iGuid);
    // The GUID of the parameter type of that exact name, zero when none.
    ZMGUID (*ParameterNameToGuid)(ZMContext *iContext, const char *iName);
    // A structure type of one member per comma-separated name, of the
    // member types in order.
    ZMERROR (*RegisterStructureType)(ZMContext *iContext, ZMGUID iGuid, const char *iName,
                                     const char *iMemberNames, const XArray<ZMGUID> &iMembers);
    // FALSE unless the GUID names a structure type; its member types.
    BOOL (*GetStructureMembers)(ZMContext *iContext, ZMGUID iGuid, XArray<ZMGUID> &oMembers);
    // Whether the type has named values: an enumeration or a flags type.
    BOOL (*HasNamedValues)(ZMContext *iContext, ZMGUID iGuid);
    // A new output parameter of the structure type whose members take, in
    // order, consecutive slices of the packed values of their sizes; null
    // (nothing left behind) when the type is not a structure.
    ZMParameter *(*CreateStructureParameter)(ZMContext *iContext, const char *iName, ZMGUID iType,
                                             const void *iPackedValues);
    // Appends the values of the structure's members to the buffer, packed:
    // FALSE when the parameter is not a structure.
    BOOL (*ReadStructureParameter)(ZMParameter *iParameter, void *oPackedValues);
};

// Null forgets the link. The record must outlive its use.
void ZMSetBehaviorLibraryLink(const ZMBehaviorLibraryLink *iLink);
// Null when none was given.
const ZMBehaviorLibraryLink *ZMGetBehaviorLibraryLink();
