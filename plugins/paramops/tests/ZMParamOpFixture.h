#pragma once
// A context with the render classes (so that every object type of the
// catalogue exists) whose parameter manager holds the extension's
// operations, with helpers that build operation objects and their sources.

#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOperation.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/testing/render/ZMTestRenderEngine.h"

#include <gtest/gtest.h>

#include <string>

class ParamOpTest : public ::testing::Test {
public:
    // "(first, second) -> result" in type names, for traces.
    static std::string Signature(ZMParameterManager *iManager, ZMGUID iFirst, ZMGUID iSecond, ZMGUID iResult);

protected:
    ParamOpTest();

    ZMTestContext &Context() { return m_Engine.Context(); }
    ZMParameterManager *Manager() { return Context().GetParameterManager(); }

    // An operation object of the operation, set up for the types, with its
    // inputs unconnected ("None" for an input it does not have).
    ZMParameterOperation *NewOperation(ZMGUID iOperation, ZMGUID iResult, ZMGUID iInput1, ZMGUID iInput2);
    // A local parameter of the type holding the value's bytes.
    template <class T> ZMParameterLocal *Source(ZMGUID iType, T iValue) {
        ZMParameterLocal *local = NewLocal(iType);
        local->SetValue(&iValue, sizeof(iValue));
        return local;
    }
    ZMParameterLocal *NewLocal(ZMGUID iType);
    // The output's value, run with update.
    template <class T> static T Result(ZMParameterOperation *iOperation) {
        T value{};
        iOperation->GetOutParameter()->GetValue(&value, TRUE);
        return value;
    }

    ZMTestRenderEngine m_Engine;
};
