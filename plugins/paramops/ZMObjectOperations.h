#pragma once
// The operation functions of object, class and collection results that the
// engine core's objects answer: look-ups by name and position, a checked
// cast, membership and the set operations on collections, in the contract
// of ZMParamOpContract.h.

#include "engine/behavior/parameters/ZMParameterOperation.h"

namespace ZMParamOp {

#define ZM_PARAMOP_FUNCTION(name)                                                                            \
    void name(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,                        \
              ZMParameterIn *iOperand2)

ZM_PARAMOP_FUNCTION(GroupGetType);
ZM_PARAMOP_FUNCTION(BeObjectGetType);
ZM_PARAMOP_FUNCTION(CollectionAddObject);
ZM_PARAMOP_FUNCTION(CollectionRemoveObject);
ZM_PARAMOP_FUNCTION(CollectionIsIn);
ZM_PARAMOP_FUNCTION(CollectionEqual);
ZM_PARAMOP_FUNCTION(GetObjectByName);
ZM_PARAMOP_FUNCTION(CollectionGetElement);
ZM_PARAMOP_FUNCTION(GroupGetElement);
ZM_PARAMOP_FUNCTION(BeObjectGetScriptAt);
ZM_PARAMOP_FUNCTION(BeObjectGetScriptByName);
ZM_PARAMOP_FUNCTION(DynamicCast);
ZM_PARAMOP_FUNCTION(CollectionOr);
ZM_PARAMOP_FUNCTION(CollectionSubtraction);
ZM_PARAMOP_FUNCTION(CollectionAnd);

#undef ZM_PARAMOP_FUNCTION

} // namespace ZMParamOp
