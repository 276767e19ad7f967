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
class ZMObjectDeclaration;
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
    ZMParameterManager *(*CreateParameterManager)(ZMContext *iContext) = nullptr;
    // Creates the context's behavior manager and registers it with the
    // context.
    ZMBehaviorManager *(*CreateBehaviorManager)(ZMContext *iContext) = nullptr;
    // Register an enumeration or flags type under the GUID from a value list
    // of "name=value" items separated by ",".
    ZMERROR(*RegisterEnumType)
    (ZMContext *iContext, ZMGUID iGuid, const char *iName, const char *iValues) = nullptr;
    ZMERROR(*RegisterFlagsType)
    (ZMContext *iContext, ZMGUID iGuid, const char *iName, const char *iValues) = nullptr;
    // Keeps the type registered under the GUID out of the lists offered for
    // choosing a type (type flag 4).
    void (*HideParameterType)(ZMContext *iContext, ZMGUID iGuid) = nullptr;
    // Whether a parameter type, a parameter operation or a building-block
    // declaration is registered under the GUID.
    BOOL (*UsesGuid)(ZMContext *iContext, ZMGUID iGuid) = nullptr;
    // Whether the behavior (an object of ZMCID_BEHAVIOR or derived) is a
    // script, the top behavior of an object.
    BOOL (*IsScript)(ZMObject *iBehavior) = nullptr;
    // A clearing of all objects is about to release the behavior: it gets
    // callback message 4 when it has an owner, then message 2.
    void (*ReleasingBehavior)(ZMObject *iBehavior) = nullptr;

    // The context's parameter services. Type lookups answer -1 for an
    // unknown type.
    int (*GuidToType)(ZMContext *iContext, ZMGUID iGuid) = nullptr;
    int (*NameToType)(ZMContext *iContext, const char *iName) = nullptr;
    // A parameter made through the context and given the type: null for an
    // input or local of an unknown type, an output without type.
    ZMParameterIn *(*CreateParameterIn)(ZMContext *iContext, const char *iName, int iType,
                                        BOOL iDynamic) = nullptr;
    ZMParameterOut *(*CreateParameterOut)(ZMContext *iContext, const char *iName, int iType,
                                          BOOL iDynamic) = nullptr;
    ZMParameterLocal *(*CreateParameterLocal)(ZMContext *iContext, const char *iName, int iType,
                                              BOOL iDynamic) = nullptr;
    // An operation set up with the operation and the types of its result and
    // operands.
    ZMParameterOperation *(*CreateParameterOperation)(ZMContext *iContext, const char *iName,
                                                      ZMGUID iOperation, ZMGUID iResultType,
                                                      ZMGUID iInput1Type, ZMGUID iInput2Type) = nullptr;
    // A variable parameter bound to the engine variable of the name.
    ZMParameterVariable *(*CreateParameterVariable)(ZMContext *iContext, const char *iVariable,
                                                    BOOL iDynamic) = nullptr;

    // Unregisters the parameter type of the GUID (and the types derived from it).
    ZMERROR (*UnregisterParameterType)(ZMContext *iContext, ZMGUID iGuid) = nullptr;
    // The GUID of the parameter type of that exact name, zero when none.
    ZMGUID (*ParameterNameToGuid)(ZMContext *iContext, const char *iName) = nullptr;
    // A structure type of one member per comma-separated name, of the
    // member types in order.
    ZMERROR(*RegisterStructureType)
    (ZMContext *iContext, ZMGUID iGuid, const char *iName, const char *iMemberNames,
     const XArray<ZMGUID> &iMembers) = nullptr;
    // FALSE unless the GUID names a structure type; its member types.
    BOOL (*GetStructureMembers)(ZMContext *iContext, ZMGUID iGuid, XArray<ZMGUID> &oMembers) = nullptr;
    // Whether the type has named values: an enumeration or a flags type.
    BOOL (*HasNamedValues)(ZMContext *iContext, ZMGUID iGuid) = nullptr;
    // A new output parameter of the structure type whose members take, in
    // order, consecutive slices of the packed values of their sizes; null
    // (nothing left behind) when the type is not a structure.
    ZMParameter *(*CreateStructureParameter)(ZMContext *iContext, const char *iName, ZMGUID iType,
                                             const void *iPackedValues) = nullptr;
    // Appends the values of the structure's members to the buffer, packed:
    // FALSE when the parameter is not a structure.
    BOOL (*ReadStructureParameter)(ZMParameter *iParameter, void *oPackedValues) = nullptr;

    // What behavioral objects ask of their scripts (behaviors, objects of
    // ZMCID_BEHAVIOR or derived).
    ZMDWORD (*GetBehaviorFlags)(ZMObject *iBehavior) = nullptr;
    ZM_CLASSID (*GetBehaviorCompatibleClassID)(ZMObject *iBehavior) = nullptr;
    // Whether the behavior acts on a target parameter rather than its owner.
    BOOL (*IsBehaviorUsingTarget)(ZMObject *iBehavior) = nullptr;
    // Null without an owner or when it no longer exists.
    ZMObject *(*GetBehaviorOwner)(ZMObject *iBehavior) = nullptr;
    // With callbacks the behavior is told it is detached and attached, and
    // may refuse (an error comes back).
    ZMERROR (*SetBehaviorOwner)(ZMObject *iBehavior, ZMObject *iOwner, BOOL iCallbacks) = nullptr;
    // Higher runs first.
    int (*GetBehaviorPriority)(ZMObject *iBehavior) = nullptr;
    // One step of the behavior, in milliseconds of the frame.
    ZMERROR (*ExecuteBehavior)(ZMObject *iBehavior, float iDeltaTime) = nullptr;
    void (*ActivateBehavior)(ZMObject *iBehavior, BOOL iActivate, BOOL iReset) = nullptr;
    float (*GetBehaviorLastExecutionTime)(ZMObject *iBehavior) = nullptr;
    void (*ResetBehaviorExecutionTime)(ZMObject *iBehavior) = nullptr;
    // A line on the console naming the behavior, with its owner and script when asked.
    void (*ReportBehaviorError)(ZMObject *iBehavior, const char *iText, const char *iDetail, BOOL iWithOwner,
                                BOOL iWithScript) = nullptr;
    // The callback of the behavior's building blocks (those of the prototype
    // GUID when one is given); the last non-negative result, -1 for none.
    int (*CallSubBehaviorsCallback)(ZMObject *iBehavior, ZMDWORD iMessage,
                                    const ZMGUID *iPrototype) = nullptr;

    // A ZMBEHAVIOR_TYPE: 0 for a building block, 1 for a script.
    int (*GetBehaviorType)(ZMObject *iBehavior) = nullptr;
    // The new flags.
    ZMDWORD (*ModifyBehaviorFlags)(ZMObject *iBehavior, ZMDWORD iAdd, ZMDWORD iRemove) = nullptr;
    // The output at the position (a behavior IO), null outside the outputs.
    ZMObject *(*GetBehaviorOutput)(ZMObject *iBehavior, int iPosition) = nullptr;
    // The graph holding the behavior, null for a script.
    ZMObject *(*GetBehaviorParent)(ZMObject *iBehavior) = nullptr;
    // The script the behavior belongs to (itself for a script).
    ZMObject *(*GetBehaviorOwnerScript)(ZMObject *iBehavior) = nullptr;

    // The block's callback with the message, when its mask lets it through.
    int (*CallBehaviorCallback)(ZMObject *iBehavior, ZMDWORD iMessage) = nullptr;

    // The context's behavior manager: the objects whose scripts run each frame.
    void (*AddObjectNextFrame)(ZMContext *iContext, ZMObject *iObject) = nullptr;
    void (*RemoveObjectNextFrame)(ZMContext *iContext, ZMObject *iObject) = nullptr;
    // Added at once.
    void (*AddExecutedObject)(ZMContext *iContext, ZMObject *iObject) = nullptr;
    // Empties the list and the changes asked for the next frame.
    void (*ClearExecutedObjects)(ZMContext *iContext) = nullptr;
    // The frame's behavior step, in milliseconds of the frame.
    void (*ExecuteBehaviorFrame)(ZMContext *iContext, float iDeltaTime) = nullptr;
    // A stepped frame in the context's step state: prepared, then advanced
    // by one unit per call (1 when it advanced, 0 when nothing is left).
    void (*StartBehaviorStepping)(ZMContext *iContext, float iDeltaTime) = nullptr;
    int (*StepBehaviors)(ZMContext *iContext) = nullptr;
    void (*SortExecutedObjects)(ZMContext *iContext) = nullptr;
    // The behavior being executed, null outside the execution.
    ZMObject *(*GetCurrentBehavior)(ZMContext *iContext) = nullptr;

    // Parameters, as attribute values (objects of ZMCID_PARAMETER or derived).
    // A new output parameter without name, of the type (none for an unknown one).
    ZMObject *(*CreateValueParameter)(ZMContext *iContext, ZMGUID iType, BOOL iDynamic) = nullptr;
    // The parameter's value read from the text; an error when the type reads none.
    ZMERROR (*SetParameterStringValue)(ZMObject *iParameter, const char *iText) = nullptr;
    void (*SetParameterOwner)(ZMObject *iParameter, ZMObject *iOwner) = nullptr;
    ZMERROR (*CopyParameterValue)(ZMObject *iTarget, ZMObject *iSource) = nullptr;
    ZMGUID (*GetParameterGuid)(ZMObject *iParameter) = nullptr;
    void (*SetParameterGuid)(ZMObject *iParameter, ZMGUID iType) = nullptr;
    // The index of the parameter's type, -1 without type.
    int (*GetParameterType)(ZMObject *iParameter) = nullptr;
    // Copies the value into the buffer (ZMERR_NOTINITIALIZED without value).
    ZMERROR (*GetParameterValue)(ZMObject *iParameter, void *oBuffer) = nullptr;
    // Every parameter holding iOld as an object of the class (or of a class
    // derived from it, with iDerived) holds iNew instead.
    void (*ReplaceObjectReferences)(ZMContext *iContext, ZM_ID iOld, ZM_ID iNew, ZM_CLASSID iClass,
                                    BOOL iDerived) = nullptr;

    // Parameters held by other objects, such as data-array cells.
    ZMObject *(*GetParameterOwner)(ZMObject *iParameter) = nullptr;
    // The value's bytes and their count; null without a value.
    const void *(*GetParameterData)(ZMObject *iParameter, int *oSize) = nullptr;
    // iSize bytes from iValue (a size of 0: the value's own size).
    ZMERROR (*SetParameterValue)(ZMObject *iParameter, const void *iValue, int iSize) = nullptr;
    // The value as text and its size with the zero, 0 without text; a null
    // buffer asks only the size.
    int (*GetParameterStringValue)(ZMObject *iParameter, char *oBuffer) = nullptr;
    // What plain value the parameter's type holds (ZM_PARAMETER_VALUEKIND).
    int (*GetParameterValueKind)(ZMObject *iParameter) = nullptr;
    BOOL (*IsParameterTypeDerivedFrom)(ZMContext *iContext, ZMGUID iType, ZMGUID iAncestor) = nullptr;

    // The declaration registry, which the plug-in manager fills with the
    // building blocks of libraries. Files a declaration a library handed over
    // under its GUID, as declared by the library entry of that index in
    // category: TRUE, with the GUID, when the GUID was new and the registry
    // keeps the declaration. Otherwise the declaration is destroyed (after
    // updating a registered one of the same name and a lower version),
    // unless it is the registered one itself.
    BOOL (*FileObjectDeclaration)(ZMObjectDeclaration *iDeclaration, int iPlugin, ZMGUID *oGuid) = nullptr;
    // Removes every declaration of the library entry of that index in category.
    void (*RemoveObjectDeclarations)(int iPlugin) = nullptr;
    // FALSE when no declaration has the GUID; else the index in category of
    // the library entry that declared it (-1 for none) and, when asked, the
    // GUIDs of the managers it needs.
    BOOL (*GetObjectDeclarationPlugin)(ZMGUID iGuid, int *oPlugin, XArray<ZMGUID> *oManagers) = nullptr;
    // A new value list for the enumeration registered under the GUID.
    ZMERROR (*ChangeEnumDeclaration)(ZMContext *iContext, ZMGUID iGuid, const char *iValues) = nullptr;
};

// The plain values parameter types hold: the built-in integer, float and
// text types, and the types holding an object's id.
enum ZM_PARAMETER_VALUEKIND {
    ZMPARAMETERVALUE_OTHER = 0,
    ZMPARAMETERVALUE_INT = 1,
    ZMPARAMETERVALUE_FLOAT = 2,
    ZMPARAMETERVALUE_STRING = 3,
    ZMPARAMETERVALUE_OBJECT = 4,
};

// Null forgets the link. The record must outlive its use.
void ZMSetBehaviorLibraryLink(const ZMBehaviorLibraryLink *iLink);
// Null when none was given.
const ZMBehaviorLibraryLink *ZMGetBehaviorLibraryLink();

// The behavior services scenes and the message manager use, through the
// link: without the link or the service (or for no behavior) the flags are
// 0, the type is a building block's, objects are null and nothing happens.
ZMDWORD ZMLinkGetBehaviorFlags(ZMObject *iBehavior);
ZMDWORD ZMLinkModifyBehaviorFlags(ZMObject *iBehavior, ZMDWORD iAdd, ZMDWORD iRemove);
int ZMLinkGetBehaviorType(ZMObject *iBehavior);
ZMObject *ZMLinkGetBehaviorOwner(ZMObject *iBehavior);
ZMObject *ZMLinkGetBehaviorOutput(ZMObject *iBehavior, int iPosition);
ZMObject *ZMLinkGetBehaviorParent(ZMObject *iBehavior);
ZMObject *ZMLinkGetBehaviorOwnerScript(ZMObject *iBehavior);
void ZMLinkActivateBehavior(ZMObject *iBehavior, BOOL iActivate, BOOL iReset);
void ZMLinkCallSubBehaviorsCallback(ZMObject *iBehavior, ZMDWORD iMessage);
void ZMLinkAddExecutedObject(ZMContext *iContext, ZMObject *iObject);
void ZMLinkAddObjectNextFrame(ZMContext *iContext, ZMObject *iObject);
void ZMLinkRemoveObjectNextFrame(ZMContext *iContext, ZMObject *iObject);
