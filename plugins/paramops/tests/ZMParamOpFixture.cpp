/*
 * Builds and runs parameter operations for the tests. The constructor sets up a rendering context
 * and registers the plugin's operations with it; Build and BuildValues then create an operation
 * for a signature and connect local parameters that hold the operands. Probes are operations that
 * log themselves when run, and ExpectReadOrder plugs two of them into an operation to see which
 * input it reads first. The log is shared between fixtures, so it is cleared before it is relied
 * on.
 */
#include "plugins/paramops/tests/ZMParamOpFixture.h"

#include "engine/behavior/parameters/ZMParameterIn.h"
#include "plugins/paramops/ZMParamOp.h"

#include <algorithm>

namespace {

constexpr ZMGUID kProbeOperation(0x7E57AB1E, 0x00000001);

void RunProbe(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iInput, ZMParameterIn *) {
    // Logged before the source is looked up, so a probe without one is recorded too.
    ParamOpTest::ProbeRuns().push_back(static_cast<ZMParameterOperation *>(iResult->GetOwner()));
    // Through the type's copy, so that held values (curves) are copied, not shared.
    if (ZMParameter *source = iInput->GetRealSource())
        iResult->CopyValue(source, TRUE);
}

} // namespace

ParamOpTest::ParamOpTest(bool iWithRenderContext) {
    if (iWithRenderContext)
        m_Recording = std::make_unique<ZMRecordingRenderContext>();
    else
        m_Engine = std::make_unique<ZMTestRenderEngine>();
    // Needs the engine made just above. The log outlives a fixture, so pointers left by an earlier
    // test are dropped right after.
    ZMParamOp::ParameterOperationsPluginInit(&Context());
    ProbeRuns().clear();
}

// RunProbe is a plain function with no fixture at hand, so the log is static.
std::vector<ZMParameterOperation *> &ParamOpTest::ProbeRuns() {
    static std::vector<ZMParameterOperation *> runs;
    return runs;
}

ZMParameterOperation *ParamOpTest::Probe(const ZMTestOperand &iValue) {
    Manager()->RegisterOperationType(kProbeOperation, "Probe");
    Manager()->RegisterOperationFunction(kProbeOperation, iValue.type, iValue.type, GUID_NONE, RunProbe);
    return Build(kProbeOperation, iValue.type, iValue, kNoOperand);
}

void ParamOpTest::PlugProbes(ZMParameterOperation *iOperation, ZMParameterOperation *iFirst,
                             ZMParameterOperation *iSecond) {
    ZMParameterIn *inputs[2] = {iOperation->GetInParameter1(), iOperation->GetInParameter2()};
    ZMParameterOperation *probes[2] = {iFirst, iSecond};
    for (int i = 0; i < 2; ++i) {
        if (probes[i]) {
            EXPECT_EQ(inputs[i]->SetDirectSource(probes[i]->GetOutParameter()), ZMERR_OK);
        }
    }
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

// A type the manager has no name for is shown as "?", since a std::string must not be built from
// null.
std::string ParamOpTest::Signature(ZMParameterManager *iManager, ZMGUID iFirst, ZMGUID iSecond,
                                   ZMGUID iResult) {
    auto name = [iManager](ZMGUID iType) {
        const char *text = iManager->GuidToName(iType);
        return std::string(text ? text : "?");
    };
    return "(" + name(iFirst) + ", " + name(iSecond) + ") -> " + name(iResult);
}

ZMParameterLocal *ParamOpTest::SourceOf(const ZMTestOperand &iOperand) {
    // A value the type creates itself (a curve, a string list) keeps it.
    ZMParameterTypeDesc *type = Manager()->GetParameterTypeDescriptionByGuid(iOperand.type);
    if (type && type->m_CreateDefaultFunction)
        return NewLocal(iOperand.type);
    // The value must be stored in the type's own form: 2.0 is written as a float for types derived
    // from float and as the integer 2 for others, which drops any fraction.
    if (Manager()->IsDerivedFromGuid(iOperand.type, GUID_FLOAT))
        return Source(iOperand.type, static_cast<float>(iOperand.value));
    return Source(iOperand.type, static_cast<int>(iOperand.value));
}

ZMParameterOperation *ParamOpTest::Build(ZMGUID iOperation, ZMGUID iResult, const ZMTestOperand &iFirst,
                                         const ZMTestOperand &iSecond) {
    ZMParameterOperation *operation = NewOperation(iOperation, iResult, iFirst.type, iSecond.type);
    ZMParameterIn *inputs[2] = {operation->GetInParameter1(), operation->GetInParameter2()};
    const ZMTestOperand *operands[2] = {&iFirst, &iSecond};
    for (int i = 0; i < 2; ++i) {
        if (operands[i]->connected) {
            EXPECT_EQ(inputs[i]->SetDirectSource(SourceOf(*operands[i])), ZMERR_OK);
        }
    }
    return operation;
}

ZMParameterOperation *ParamOpTest::BuildValues(ZMGUID iOperation, ZMGUID iResult, const ZMTestValue &iFirst,
                                               const ZMTestValue &iSecond) {
    ZMParameterOperation *operation = NewOperation(iOperation, iResult, iFirst.type, iSecond.type);
    ZMParameterIn *inputs[2] = {operation->GetInParameter1(), operation->GetInParameter2()};
    const ZMTestValue *values[2] = {&iFirst, &iSecond};
    for (int i = 0; i < 2; ++i) {
        // No floats means unconnected, though the type still took part in the signature above.
        if (values[i]->floats.empty())
            continue;
        ZMParameterLocal *source = NewLocal(values[i]->type);
        std::vector<float> value(values[i]->floats);
        // SetValue gets no size, so the buffer has to cover the whole type: two floats for a
        // 16-byte type are filled up with zeros to four. The maximum keeps a longer list from
        // being cut.
        value.resize(std::max<size_t>(value.size(), source->GetDataSize() / sizeof(float)));
        source->SetValue(value.data());
        EXPECT_EQ(inputs[i]->SetDirectSource(source), ZMERR_OK);
    }
    return operation;
}

std::vector<float> ParamOpTest::ResultFloats(ZMParameterOperation *iOperation, int iCount) {
    // GetValue writes the type's whole value, so the buffer is sized for it and cut to iCount
    // afterwards: 3 floats of a 16-byte result are read as 4 and returned as 3.
    std::vector<float> value(std::max<int>(iCount, iOperation->GetOutParameter()->GetDataSize() / 4));
    iOperation->GetOutParameter()->GetValue(value.data(), TRUE);
    value.resize(iCount);
    return value;
}

void ParamOpTest::ExpectReadOrder(ZMGUID iOperation, ZMGUID iFirst, ZMGUID iSecond, ZMGUID iResult,
                                  bool iSecondFirst) {
    ZMParameterOperation *operation = NewOperation(iOperation, iResult, iFirst, iSecond);
    ZMParameterOperation *probes[2] = {Probe(Of(iFirst, 1)), Probe(Of(iSecond, 1))};
    PlugProbes(operation, probes[0], probes[1]);
    SCOPED_TRACE(operation->GetName() + std::string(" ") + Signature(Manager(), iFirst, iSecond, iResult));
    // Drops whatever was logged while the operations were built and connected, so that just this
    // run counts.
    ProbeRuns().clear();
    operation->DoOperation();
    std::vector<ZMParameterOperation *> expected = {probes[0], probes[1]};
    if (iSecondFirst)
        std::swap(expected[0], expected[1]);
    // Comparing the whole list also fails when a probe ran twice or not at all.
    EXPECT_EQ(ProbeRuns(), expected);
}
