#pragma once
// An operation of a behavior graph: computes its output parameter from its
// two input parameters through the function found for their types.

#include "engine/core/ZMObject.h"

class ZMBehavior;
class ZMParameterIn;
class ZMParameterOut;

typedef void (*ZMParameterOperationFunction)(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iInput1,
                                             ZMParameterIn *iInput2);

class ZMParameterOperation : public ZMObject {
public:
    explicit ZMParameterOperation(ZMContext *iContext, const char *iName = nullptr);

    ZM_DECLARE_CLASS(ZMParameterOperation)

    // Gives the inputs and the output the types asked for, creating the
    // missing ones (dynamic when the operation is), then reconstructs.
    void Setup(ZMGUID iOperation, ZMGUID iResultType, ZMGUID iInput1Type, ZMGUID iInput2Type);
    // Makes the operation the owner of its parameters, names them "Pin 0",
    // "Pin 1" and "Pout 0", and flags the output as an operation's result.
    void Reconstruct();
    // Brings the output up to date: through the function, or without one by
    // copying the first input's source (-24 then).
    ZMERROR DoOperation();

    ZMParameterIn *GetInParameter1() const { return m_In1; }
    ZMParameterIn *GetInParameter2() const { return m_In2; }
    ZMParameterOut *GetOutParameter() const { return m_Out; }
    ZMBehavior *GetOwner() const { return m_Owner; }
    void SetOwner(ZMBehavior *iOwner) { m_Owner = iOwner; }
    ZMGUID GetOperationGuid() const { return m_OperationGuid; }
    ZMParameterOperationFunction GetOperationFunction() const { return m_Function; }
    // A parameter of the operation that is going away.
    void ForgetParameter(ZMObject *iParameter);

private:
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
