#pragma once
// An operation of a behavior graph: computes its output parameter from its
// two input parameters through the function the parameter manager's
// registry holds for the operation and their types. Its result is lazy:
// the output runs the operation when it is read with update.

#include "engine/core/ZMObject.h"

class ZMBehavior;
class ZMParameterIn;
class ZMParameterOut;

typedef void (*ZMParameterOperationFunction)(ZMContext *iContext, ZMParameterOut *iResult,
                                             ZMParameterIn *iInput1, ZMParameterIn *iInput2);

class ZMParameterOperation : public ZMObject {
public:
    explicit ZMParameterOperation(ZMContext *iContext, const char *iName = nullptr);

    ZM_DECLARE_CLASS(ZMParameterOperation)

    // For a file: the operation GUID and the three parameters as references;
    // in memory, as the flags ask: the GUID (0x100), the owner (0x200), the
    // inputs (0x40) and the output (0x80) with their own states.
    // Adds its output and both inputs.
    void PreSave(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    // GUIDs of older operation types are translated. A file load leaves the
    // reconstruction to the owning graph's post-load.
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    // Leaves its graph's operations (unless the graph goes too).
    void PreDelete() override;
    int GetMemoryOccupation() override;
    BOOL IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) override;
    // The three parameters go with the operation.
    ZMERROR PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller = TRUE) override;
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;

    // Gives the inputs and the output the types asked for, creating the
    // missing ones (dynamic when the operation is), then reconstructs.
    void Setup(ZMGUID iOperation, ZMGUID iResultType, ZMGUID iInput1Type, ZMGUID iInput2Type);
    // Makes the operation the owner of its parameters, names them "Pin 0",
    // "Pin 1" and "Pout 0", flags the output as an operation's result and
    // finds the function for the parameters' types, or for them exchanged
    // (the operands are then exchanged when it runs).
    void Reconstruct();
    // Brings the output up to date: through the function, or without one by
    // copying the first input's source (ZMERR_NOTINITIALIZED then).
    ZMERROR DoOperation();

    ZMParameterIn *GetInParameter1() const { return m_In1; }
    ZMParameterIn *GetInParameter2() const { return m_In2; }
    ZMParameterOut *GetOutParameter() const { return m_Out; }
    ZMBehavior *GetOwner() const { return m_Owner; }
    void SetOwner(ZMBehavior *iOwner) { m_Owner = iOwner; }
    ZMGUID GetOperationGuid() const { return m_OperationGuid; }
    ZMParameterOperationFunction GetOperationFunction() const { return m_Function; }
    BOOL IsSwapped() const { return m_Swapped; }
    // A parameter of the operation that is going away.
    void ForgetParameter(ZMObject *iParameter);

private:
    void ResolveFunction();

    ZMParameterIn *m_In1 = nullptr;
    ZMParameterIn *m_In2 = nullptr;
    ZMParameterOut *m_Out = nullptr;
    ZMBehavior *m_Owner = nullptr;
    ZMGUID m_OperationGuid;
    ZMParameterOperationFunction m_Function = nullptr;
    BOOL m_Swapped = FALSE;
    // Operations whose inputs read one another's results would recurse
    // without end: an operation already running does not run again.
    BOOL m_Running = FALSE;
};
