// The streaming blocks that choose an output from their input parameters:
// by comparing them with a test value, by drawing one at random after
// their coefficients, and by routing the parameter of the input that came.

#include "blocks/logics/Logics_internal.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMContext.h"
#include "foundation/math/YxRandom.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Logics {

namespace {

// A parameter's value as its source holds it.
struct SourceValue {
    // Borrowed from the source parameter and never freed here; null when there is no source, so
    // callers test it before comparing.
    const char *data = nullptr;
    int size = 0;
};

// Gives the empty value both for a missing parameter and for one without a source, so callers have
// one case to check.
SourceValue ValueOf(ZMParameterIn *iParameter) {
    ZMParameter *source = iParameter ? iParameter->GetRealSource() : nullptr;
    if (!source)
        return {};
    return {static_cast<const char *>(source->GetReadDataPtr(TRUE)), source->GetDataSize()};
}

template <class T> T As(const SourceValue &iValue) {
    T value{};
    // Copies no more bytes than the value has; the rest of T stays zero, so a one-byte value read
    // as an int has its other bytes clear. The data must not be null.
    std::memcpy(&value, iValue.data, std::min<int>(sizeof(T), iValue.size));
    return value;
}

// How a pin's value is compared with "Test", chosen from the type of "Test".
enum Comparison { kWithinEpsilon, kText, kTruth, kBytes };

Comparison ComparisonFor(ZMParameterManager *iTypes, int iType, float iEpsilon) {
    // Types derived from float count as floats here, while text and truth need the exact type. An
    // epsilon of 0 falls through to the byte comparison, because the half-open range in Matches
    // would then be empty and nothing would match.
    if (iTypes->IsDerivedFrom(iType, iTypes->GuidToType(GUID_FLOAT)) && iEpsilon != 0.0f)
        return kWithinEpsilon;
    if (iType == iTypes->GuidToType(GUID_STRING))
        return kText;
    if (iType == iTypes->GuidToType(GUID_BOOL))
        return kTruth;
    return kBytes;
}

// Values of different sizes are compared only over the smaller one.
bool Matches(Comparison iHow, const SourceValue &iTest, const SourceValue &iPin, float iEpsilon) {
    const int size = std::min(iTest.size, iPin.size);
    switch (iHow) {
    case kWithinEpsilon: {
        const float test = As<float>(iTest);
        const float pin = As<float>(iPin);
        // The range includes its lower end and not its upper one: with a test of 1.0 and an
        // epsilon of 0.25, 0.75 matches and 1.25 does not.
        return test - iEpsilon <= pin && pin < test + iEpsilon;
    }
    case kText:
        // Stops at a zero byte or at the smaller size, so neither text is read past its data.
        return std::strncmp(iTest.data, iPin.data, size) == 0;
    case kTruth:
        // Only zero against non-zero counts, so 1 and 2 are the same truth.
        return (As<int>(iTest) == 0) == (As<int>(iPin) == 0);
    case kBytes:
        break;
    }
    // Comparing zero bytes reports equality, so an empty value has to be ruled out first.
    return iTest.size > 0 && iPin.size > 0 && std::memcmp(iTest.data, iPin.data, size) == 0;
}

// Compares "Test" with the pins in order and fires the output of the first match. Pin i belongs to
// output i, which is why the callback keeps their numbers equal.
int SwitchOnParameterBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMParameterManager *types = iContext.Context->GetParameterManager();
    ZMParameterIn *test = block->GetInputParameter(0);
    const SourceValue tested = ValueOf(test);
    const float epsilon = ReadLocal<float>(block, 0, 0.001f);
    // Does double duty: 0 is the "None" output and also means that the search goes on, which works
    // because pins start at 1.
    int chosen = 0;
    if (test && tested.data) {
        const Comparison how = ComparisonFor(types, test->GetType(), epsilon);
        for (int i = 1; i < block->GetInputParameterCount() && !chosen; ++i) {
            ZMParameterIn *pin = block->GetInputParameter(i);
            const SourceValue value = ValueOf(pin);
            // A pin of another type is passed over, so the comparison chosen from "Test" suits
            // both values.
            if (pin->GetType() == test->GetType() && value.data && Matches(how, tested, value, epsilon))
                chosen = i;
        }
    }
    block->ActivateInput(0, FALSE);
    block->ActivateOutput(chosen);
    return ZMBR_OK;
}

int TypeOfInput(ZMBehavior *iBlock, int iPosition) {
    ZMParameterIn *parameter = iBlock->GetInputParameter(iPosition);
    // -1 stands for a type that cannot be told.
    return parameter ? parameter->GetType() : -1;
}

// The pins follow the outputs and take the type of "Test".
int SwitchOnParameterCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED)
        KeepInputParametersInStep(block, block->GetOutputCount(), "Pin %d", 0, TypeOfInput(block, 0));
    return ZMBR_OK;
}

// The single-precision float nearest to 1 / 32767.
constexpr float kInverseRandMax = 1.0f / YX_RAND_MAX;

// Draws an output with a chance in proportion to its coefficient. The first loop adds up the
// allowed coefficients, and the second walks through them until the running sum reaches the draw.
int RandomSwitchBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    const BOOL forbidRepeat = ReadLocal<BOOL>(block, 0, FALSE);
    // Local 1 is the output fired last; -1 equals no index, so nothing is left out when the
    // setting is off.
    const int forbidden = forbidRepeat ? ReadLocal<int>(block, 1, 0) : -1;
    std::vector<float> coefficients(block->GetInputParameterCount());
    float sum = 0.0f;
    for (int i = 0; i < int(coefficients.size()); ++i)
        if (i != forbidden) {
            coefficients[i] = ReadInput<float>(block, i, 1.0f);
            sum += coefficients[i];
        }
    // Scales the random number to the sum of the allowed coefficients. With 1 and 3 the sum is 4:
    // a draw of 0.5 fires output 0, a draw of 2 fires output 1.
    const float draw = float(YxRand()) * sum * kInverseRandMax;
    float running = 0.0f;
    for (int i = 0; i < int(coefficients.size()); ++i) {
        // Must skip the same entry as the first loop, so that running ends at sum. With
        // coefficients 1, 2, 1 and output 1 forbidden, the sum is 2 and a draw of 1.5 passes over
        // output 1 to fire output 2.
        if (i == forbidden)
            continue;
        running += coefficients[i];
        if (draw <= running) {
            block->ActivateOutput(i);
            // Recorded only while the setting is on, so draws made with it off leave the local as
            // it was.
            if (forbidRepeat)
                WriteLocal<int>(block, 1, i);
            break;
        }
    }
    return ZMBR_OK;
}

int RandomSwitchCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED)
        KeepInputParametersInStep(block, block->GetOutputCount(), "Coef %d", 1,
                                  iContext.Context->GetParameterManager()->GuidToType(GUID_FLOAT));
    return ZMBR_OK;
}

// Copies the parameter with the same index as the input that came into "Selected", then fires the
// single output.
int ParameterSelectorBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    for (int i = 0; i < block->GetInputCount(); ++i) {
        if (!TakeInput(block, i))
            continue;
        ZMParameterIn *parameter = block->GetInputParameter(i);
        ZMParameterOut *selected = block->GetOutputParameter(0);
        if (parameter && selected)
            selected->CopyValue(parameter->GetRealSource());
        // The lowest active input wins. Later ones have not been taken yet and stay active.
        break;
    }
    // Reached whether or not a value was copied.
    block->ActivateOutput(0);
    return ZMBR_OK;
}

int ParameterSelectorCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED)
        return ZMBR_OK;
    ZMParameterOut *selected = block->GetOutputParameter(0);
    // The inputs set the number of parameters, and "Selected" sets their type.
    KeepInputParametersInStep(block, block->GetInputCount(), "pIn %d", 0,
                              selected ? selected->GetType() : -1);
    return ZMBR_OK;
}

} // namespace

// "Test" and "None" share index 0, "Pin 1" and "Out 1" index 1. The epsilon setting is read as
// local 0.
ZMERROR CreateSwitchOnParameterPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Switch On Parameter",
                          {"In"},
                          {"None", "Out 1"},
                          {{kInput, "Test", GUID_FLOAT},
                           {kInput, "Pin 1", GUID_FLOAT},
                           {kSetting, "Float epsilon", GUID_FLOAT, "0.001f"}},
                          0x04000300,
                          SwitchOnParameterBehavior,
                          SwitchOnParameterCallback},
                         oPrototype);
}

// The setting comes first and is local 0; the unnamed int after it is local 1, the last output
// fired.
ZMERROR CreateRandomSwitchPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Random Switch",
                          {"In"},
                          {"Out 1", "Out 2"},
                          {{kInput, "Coef 1", GUID_FLOAT, "1"},
                           {kInput, "Coef 2", GUID_FLOAT, "1"},
                           {kSetting, "Forbid twice the same", GUID_BOOL, "FALSE"},
                           {kLocal, nullptr, GUID_INT}},
                          0x04000100,
                          RandomSwitchBehavior,
                          RandomSwitchCallback},
                         oPrototype);
}

// Pins and parameters both count from 0 here, so "In 0" selects "pIn 0".
ZMERROR CreateParameterSelectorPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Parameter Selector",
         {"In 0", "In 1"},
         {"Out"},
         {{kInput, "pIn 0", GUID_FLOAT}, {kInput, "pIn 1", GUID_FLOAT}, {kOutput, "Selected", GUID_FLOAT}},
         0x04000480,
         ParameterSelectorBehavior,
         ParameterSelectorCallback},
        oPrototype);
}

} // namespace Logics
