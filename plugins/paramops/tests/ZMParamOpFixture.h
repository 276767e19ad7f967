#pragma once
// A context with the render classes (so that every object type of the
// catalogue exists) whose parameter manager holds the extension's
// operations, with helpers that build operation objects and their sources.

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOperation.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/testing/render/ZMRecordingRenderContext.h"
#include "engine/testing/render/ZMTestRenderEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One input of an operation under test: its type, and the value of the
// source plugged into it unless it is left unconnected. Float types get a
// float source, the others an integer one.
struct ZMTestOperand {
    ZMGUID type;
    double value = 0.0;
    bool connected = true;
};

inline ZMTestOperand Flt(double iValue) {
    return {GUID_FLOAT, iValue};
}
inline ZMTestOperand Int(int iValue) {
    return {GUID_INT, double(iValue)};
}
inline ZMTestOperand Of(ZMGUID iType, double iValue) {
    return {iType, iValue};
}
inline ZMTestOperand Unplugged(ZMGUID iType) {
    return {iType, 0.0, false};
}
inline const ZMTestOperand kNoOperand{GUID_NONE, 0.0, false};

// An operand of several floats (vectors, rectangles, colours, boxes) or
// an integer pair's bits; no floats leaves the input unconnected.
struct ZMTestValue {
    ZMGUID type = GUID_NONE;
    std::vector<float> floats;
};
inline ZMTestValue Floats(ZMGUID iType, std::vector<float> iFloats) {
    return {iType, std::move(iFloats)};
}
inline ZMTestValue Unconnected(ZMGUID iType) {
    return {iType, {}};
}
inline const ZMTestValue kNoValue{GUID_NONE, {}};

// The draws the foundation's generator must give: the Windows runtime's
// linear congruential step, then the high word's low 15 bits.
class WindowsRand {
public:
    explicit WindowsRand(uint32_t iSeed) : m_State(iSeed) {}
    int Next() {
        m_State = m_State * 214013u + 2531011u;
        return static_cast<int>((m_State >> 16) & 0x7FFF);
    }

private:
    uint32_t m_State;
};

class ParamOpTest : public ::testing::Test {
public:
    // "(first, second) -> result" in type names, for traces.
    static std::string Signature(ZMParameterManager *iManager, ZMGUID iFirst, ZMGUID iSecond, ZMGUID iResult);
    // The probes' runs, in order (see Probe).
    static std::vector<ZMParameterOperation *> &ProbeRuns();

protected:
    // With a render context, the context's main render context is a render
    // engine's one over a recording rasterizer, 64 pixels square.
    explicit ParamOpTest(bool iWithRenderContext = false);

    ZMTestContext &Context() { return m_Recording ? m_Recording->Context() : m_Engine->Context(); }
    ZM2_3D::ZMRenderContext *RenderContext() const {
        return m_Recording ? m_Recording->RenderContext() : nullptr;
    }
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
    // An upstream operation of the operand's type that hands its value on
    // and records each of its runs in ProbeRuns.
    ZMParameterOperation *Probe(const ZMTestOperand &iValue);
    // Plugs the probes into the operation's inputs (null leaves one alone).
    static void PlugProbes(ZMParameterOperation *iOperation, ZMParameterOperation *iFirst,
                           ZMParameterOperation *iSecond);
    // An operation object whose inputs have the operands' types and sources.
    ZMParameterOperation *Build(ZMGUID iOperation, ZMGUID iResult, const ZMTestOperand &iFirst,
                                const ZMTestOperand &iSecond);
    // Checks that both operands' upstream operations run once, operand 2's
    // first when iSecondFirst.
    void ExpectReadOrder(ZMGUID iOperation, ZMGUID iFirst, ZMGUID iSecond, ZMGUID iResult, bool iSecondFirst);
    // An operation object whose inputs have the values' types and sources.
    ZMParameterOperation *BuildValues(ZMGUID iOperation, ZMGUID iResult, const ZMTestValue &iFirst,
                                      const ZMTestValue &iSecond);
    // The first iCount floats of the output's value, run with update.
    static std::vector<float> ResultFloats(ZMParameterOperation *iOperation, int iCount);
    // A source holding the operand's value in its type's layout.
    ZMParameterLocal *SourceOf(const ZMTestOperand &iOperand);
    // The output's value, run with update.
    template <class T> static T Result(ZMParameterOperation *iOperation) {
        T value{};
        iOperation->GetOutParameter()->GetValue(&value, TRUE);
        return value;
    }

    // Objects of the context, and sources holding their ids (0 for null).
    template <class T> T *Make(ZM_CLASSID iClass, const char *iName = nullptr) {
        return static_cast<T *>(Context().CreateObject(iClass, iName));
    }
    ZMParameterLocal *IdOf(ZMObject *iObject) {
        return Source(GUID_OBJECT, iObject ? iObject->GetID() : ZM_ID(0));
    }
    // The operation on the sources (null leaves an input unconnected), its
    // output first holding iKept: the output's value after a run.
    template <class T = int>
    T Run(ZMGUID iOperation, ZMGUID iResult, ZMGUID iType1, ZMParameter *iSource1, ZMGUID iType2 = GUID_NONE,
          ZMParameter *iSource2 = nullptr, T iKept = T{}) {
        ZMParameterOperation *operation = NewOperation(iOperation, iResult, iType1, iType2);
        EXPECT_NE(operation->GetOperationFunction(), nullptr);
        operation->GetOutParameter()->SetValue(&iKept, sizeof(T));
        if (iSource1)
            operation->GetInParameter1()->SetDirectSource(iSource1);
        if (iSource2)
            operation->GetInParameter2()->SetDirectSource(iSource2);
        return Result<T>(operation);
    }

private:
    std::unique_ptr<ZMTestRenderEngine> m_Engine;
    std::unique_ptr<ZMRecordingRenderContext> m_Recording;
};
