#include "plugins/paramops/tests/ZMParamOpFixture.h"

#include "engine/behavior/parameters/ZMParameterIn.h"
#include "plugins/paramops/ZMParamOp.h"

ParamOpTest::ParamOpTest() {
    ZMParamOp::ParameterOperationsPluginInit(&Context());
}

ZMParameterOperation *ParamOpTest::NewOperation(ZMGUID iOperation, ZMGUID iResult, ZMGUID iInput1,
                                                ZMGUID iInput2) {
    ZMParameterOperation *operation =
        static_cast<ZMParameterOperation *>(Context().CreateObject(ZMCID_PARAMETEROPERATION));
    operation->Setup(iOperation, iResult, iInput1, iInput2);
    return operation;
}

ZMParameterLocal *ParamOpTest::NewLocal(ZMGUID iType) {
    ZMParameterLocal *local = static_cast<ZMParameterLocal *>(Context().CreateObject(ZMCID_PARAMETERLOCAL));
    local->SetGUID(iType);
    return local;
}

std::string ParamOpTest::Signature(ZMParameterManager *iManager, ZMGUID iFirst, ZMGUID iSecond,
                                   ZMGUID iResult) {
    auto name = [iManager](ZMGUID iType) {
        const char *text = iManager->GuidToName(iType);
        return std::string(text ? text : "?");
    };
    return "(" + name(iFirst) + ", " + name(iSecond) + ") -> " + name(iResult);
}
