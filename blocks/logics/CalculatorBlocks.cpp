// "Calculator", which evaluates an arithmetic expression over its input
// parameters, and "Mini Calculator", one of the four operators on two floats.

#include "blocks/logics/Calculator_internal.h"
#include "blocks/logics/Logics_internal.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMContext.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace Logics {

namespace {

// Never compiles, so that a failed or edited expression is compiled again.
constexpr const char *kUncompiled = "#####";

// The programs live here by behavior: a saved "Buffer" only keeps their
// count, and its bytes are never taken for a program.
std::unordered_map<const ZMBehavior *, std::vector<CalculatorItem>> g_Programs;

// The text a parameter holds, up to its zero byte or its size.
std::string TextOf(ZMParameter *iParameter) {
    // A null parameter or null data reads as empty text, so the callers need no test of their own.
    const char *data = iParameter ? static_cast<const char *>(iParameter->GetReadDataPtr(TRUE)) : nullptr;
    if (!data)
        return {};
    // The length is capped by the data size because the bytes need not end in a zero.
    return std::string(data, strnlen(data, size_t(iParameter->GetDataSize())));
}

// Reads the parameter that feeds the input; an input that is missing or has no source gives an
// empty text.
std::string InputText(ZMBehavior *iBlock, int iPosition) {
    ZMParameterIn *input = iBlock->GetInputParameter(iPosition);
    return TextOf(input ? input->GetRealSource() : nullptr);
}

void KeepText(ZMBehavior *iBlock, const std::string &iText) {
    // The size counts the closing zero, so it is stored along with the text.
    iBlock->SetLocalParameterValue(0, iText.c_str(), int(iText.size() + 1));
}

void StoreProgram(ZMBehavior *iBlock, std::vector<CalculatorItem> iItems) {
    // The count is taken before the items are moved into the map, since their size cannot be
    // relied on afterwards.
    const CalculatorProgram record = {ZMDWORD(iItems.size()), 0};
    WriteLocal(iBlock, 1, record);
    if (iItems.empty())
        g_Programs.erase(iBlock);
    else
        g_Programs[iBlock] = std::move(iItems);
}

void Say(const ZMBehaviorContext &iContext, const char *iText) {
    iContext.Context->OutputToConsole(iText, TRUE);
}

// False after a syntax error, reported and kept as such.
bool CompileIfChanged(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const std::string expression = InputText(block, 0);
    // A copy keeps the text but not the program, which is then made again.
    if (expression == TextOf(block->GetLocalParameter(0)) && g_Programs.count(block))
        return true;
    // Input letters become positions while compiling, so the program belongs to this block and is
    // kept under its address.
    std::vector<CalculatorItem> program;
    if (CalculatorCompile(expression.c_str(), block, program) != 0) {
        Say(iContext, "Syntax Error in CALCULATOR");
        // The marker differs from the expression, so the next run compiles and reports again. An
        // expression that is itself "#####" is also retried, because no program is stored for it.
        KeepText(block, kUncompiled);
        StoreProgram(block, {});
        return false;
    }
    // An empty expression compiles to no items; its text is kept, but StoreProgram erases the
    // entry, so it is compiled again at the next run.
    KeepText(block, expression);
    StoreProgram(block, std::move(program));
    return true;
}

void WriteResult(ZMBehavior *iBlock, const CalculatorValue &iValue) {
    ZMParameterOut *x = iBlock->GetOutputParameter(0);
    if (!x)
        return;
    const float xyz[3] = {iValue.x, iValue.y, iValue.z};
    // A vector output takes three floats, any other just x. A scalar 5 written to a vector gives
    // (5, 0, 0), since the scalar's y and z are 0.
    x->SetValue(xyz, x->GetGUID() == GUID_VECTOR ? int(sizeof(xyz)) : int(sizeof(float)));
}

int CalculatorBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // The flow is passed on first, so neither a syntax error nor a failed evaluation stops it.
    PassOn(block);
    if (!CompileIfChanged(iContext))
        return ZMBR_OK;
    // No entry here means an empty expression; the output then keeps its previous value, as it
    // does after a syntax error.
    const auto program = g_Programs.find(block);
    if (program == g_Programs.end())
        return ZMBR_OK;
    CalculatorValue value;
    // The version decides the sign of "^" between two vectors: left cross right from 0x00020000
    // on, right cross left before it.
    const bool crossLeftFirst = block->GetVersion() >= 0x00020000;
    if (CalculatorEvaluate(program->second, block, crossLeftFirst, value) != 0)
        Say(iContext, "Illegal Operation In CALCULATOR");
    // This also runs after an illegal operation, when the value has been reset, so the output
    // becomes 0.
    WriteResult(block, value);
    return ZMBR_OK;
}

bool IsFloatOrVector(ZMGUID iType) {
    return iType == GUID_FLOAT || iType == GUID_VECTOR;
}

void RetypeToFloats(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const int floatType = iContext.Context->GetParameterManager()->GuidToType(GUID_FLOAT);
    ZMParameterOut *x = block->GetOutputParameter(0);
    if (x && !IsFloatOrVector(x->GetGUID()))
        x->SetType(floatType);
    // The loop starts at 1 because input 0 is the expression, which has to stay a string.
    for (int i = 1; i < block->GetInputParameterCount(); ++i) {
        ZMParameterIn *input = block->GetInputParameter(i);
        if (!IsFloatOrVector(input->GetGUID()))
            input->SetType(floatType, TRUE);
    }
}

int CalculatorCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_DELETE:
        // The map is keyed by address, so the entry must go with the behavior; a later behavior at
        // the same address would otherwise find it.
        g_Programs.erase(block);
        break;
    case ZMBEHAVIOR_CALLBACK_CREATE:
    case ZMBEHAVIOR_CALLBACK_LOAD:
        KeepText(block, kUncompiled);
        StoreProgram(block, {});
        break;
    case ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED:
        // The items name inputs by position and kind, which an edit can change. The marker forces
        // a new compilation at the next run, and the old program stays in the map until then.
        KeepText(block, kUncompiled);
        RetypeToFloats(iContext);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

float Apply(char iOperator, float a, float b) {
    switch (iOperator) {
    case '-':
        return a - b;
    case '*':
        return a * b;
    case '/':
        // No test for zero here: with IEEE floats 1/0 gives infinity and 0/0 NaN, while the
        // Calculator refuses a scalar division by zero.
        return a / b;
    default:
        return a + b;
    }
}

// The operator's character: a "String" gives its first one, a number
// from 1 to 4 one of "+-*/"; anything else adds.
char OperatorOf(ZMBehavior *iBlock) {
    ZMParameterIn *chosen = iBlock->GetInputParameter(0);
    if (chosen && chosen->GetGUID() == GUID_STRING) {
        const std::string text = InputText(iBlock, 0);
        return text.empty() ? '+' : text[0];
    }
    const int number = ReadInput<int>(iBlock, 0, 1);
    // The number counts from 1 and the string from 0, so 3 picks index 2, the "*". The range test
    // keeps the index within the four characters.
    return number >= 1 && number <= 4 ? "+-*/"[number - 1] : '+';
}

int MiniCalculatorBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const float a = ReadInput<float>(block, 1, 0.0f);
    const float b = ReadInput<float>(block, 2, 0.0f);
    // The result is written before PassOn, so it is in place when the flow goes on.
    WriteOutput(block, 0, Apply(OperatorOf(block), a, b));
    PassOn(block);
    return ZMBR_OK;
}

} // namespace

ZMERROR CreateCalculatorPrototype(ZMBehaviorPrototype **oPrototype) {
    // The order matters: the expression is input 0 and "a" input 1, as the compiler counts
    // letters. The first local keeps the compiled text and the second the record of StoreProgram.
    return MakePrototype({"Calculator",
                          {"In"},
                          {"Out"},
                          {{kInput, "expression", GUID_STRING},
                           {kInput, "a", GUID_FLOAT},
                           {kLocal, nullptr, GUID_STRING},
                           {kLocal, nullptr, GUID_VOIDBUF},
                           {kOutput, "x", GUID_FLOAT}},
                          0x0C000600,
                          CalculatorBehavior,
                          CalculatorCallback},
                         oPrototype);
}

ZMERROR CreateMiniCalculatorPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Mini Calculator",
                          {"In"},
                          {"Out"},
                          {{kInput, "Operator", GUID_BINARYOPERATOR, "+"},
                           {kInput, "a", GUID_FLOAT},
                           {kInput, "b", GUID_FLOAT},
                           {kOutput, "x", GUID_FLOAT}},
                          0,
                          MiniCalculatorBehavior},
                         oPrototype);
}

} // namespace Logics
