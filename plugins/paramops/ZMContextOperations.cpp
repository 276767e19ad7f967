// Operations that read the context instead of their operands, random values
// without operands, and the operations on texts.
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMRenderContext.h"
#include "engine/core/ZMScene.h"
#include "foundation/containers/XArray.h"
#include "foundation/math/YxColor.h"
#include "foundation/math/YxRandom.h"
#include "foundation/math/YxVector.h"
#include "plugins/paramops/ZMLogicOperations.h"
#include "plugins/paramops/ZMParamOpContract.h"

#include <cstring>

namespace ZMParamOp {

namespace {

// The float nearest to 1/32767, so that draws reach both 0 and 1.
constexpr float kRandomScale = 3.0518509e-05f;
// Counts the terminator: 255 characters still fit the stack buffer of StringAddition, and 256 go
// to the heap.
constexpr int kShortText = 256;

float Draw() {
    return YxRand() * kRandomScale;
}

// Null covers both a missing context and a context without a player render context. The callers
// below then write zeros, so their outputs do not keep old values.
ZMRenderContext *RenderContext(ZMContext *iContext) {
    return iContext ? iContext->GetPlayerRenderContext() : nullptr;
}

// The operand's text, bounded by its value's size; null without a value.
const char *Text(ZMParameterIn *iOperand, int *oLength) {
    // Starts at 0 so that the bound is defined even if the read does not set it. A value of 8
    // bytes with its terminator at index 5 gives length 5, and one without a terminator gives 8.
    int size = 0;
    const char *text = static_cast<const char *>(ReadOperandPointer(iOperand, &size));
    *oLength = text ? static_cast<int>(strnlen(text, size)) : 0;
    return text;
}

} // namespace

void BooleanRandom(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *, ZMParameterIn *) {
    WriteResult(iResult, YxRand() & 1);
}

void VectorRandom(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *, ZMParameterIn *) {
    // Named locals fix the order of the draws. C++ leaves the evaluation order of arguments open,
    // so three calls inside the constructor could swap components for the same random sequence.
    // One call may remain there, as nothing competes with it.
    float x = Draw();
    float y = Draw();
    WriteResult(iResult, YxVector(x, y, Draw()));
}

void Vector2DRandom(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *, ZMParameterIn *) {
    float x = Draw();
    WriteResult(iResult, Yx2DVector(x, Draw()));
}

void ColorRandom(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *, ZMParameterIn *) {
    float r = Draw();
    float g = Draw();
    // Alpha takes no draw and is fixed at 1, so a colour uses up three random numbers.
    WriteResult(iResult, YxColor(r, g, Draw(), 1.0f));
}

void GetViewRect(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *, ZMParameterIn *) {
    YxRect rect(0.0f, 0.0f, 0.0f, 0.0f);
    if (ZMRenderContext *renderContext = RenderContext(iContext))
        renderContext->GetViewRect(rect);
    WriteResult(iResult, rect);
}

void GetScreenOrigin(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *, ZMParameterIn *) {
    Yx2DVector origin(0.0f, 0.0f);
    if (ZMRenderContext *renderContext = RenderContext(iContext)) {
        YxRect rect;
        renderContext->GetWindowRect(rect, TRUE);
        origin = Yx2DVector(rect.left, rect.top);
    }
    WriteResult(iResult, origin);
}

void GetRenderWidth(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *, ZMParameterIn *) {
    ZMRenderContext *renderContext = RenderContext(iContext);
    WriteResult(iResult, renderContext ? renderContext->GetWidth() : 0);
}

void GetRenderHeight(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *, ZMParameterIn *) {
    ZMRenderContext *renderContext = RenderContext(iContext);
    WriteResult(iResult, renderContext ? renderContext->GetHeight() : 0);
}

// The level's own scene reads as no scene (0).
void GetCurrentScene(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *, ZMParameterIn *) {
    ZMScene *scene = iContext ? iContext->GetCurrentScene() : nullptr;
    // No scene leaves the output as it was, unlike the level's own scene, which writes 0. Past
    // this test iContext is known to be non-null, because scene could not have been set otherwise.
    if (!scene)
        return;
    ZMLevel *level = iContext->GetCurrentLevel();
    // The conditional applies to the whole && expression: without a level, the scene's own ID is
    // written.
    ZM_ID id = level && level->GetLevelScene() == scene ? 0 : scene->GetID();
    WriteResult(iResult, id);
}

void GetCurrentLevel(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *, ZMParameterIn *) {
    if (ZMLevel *level = iContext ? iContext->GetCurrentLevel() : nullptr)
        WriteResult(iResult, level->GetID());
}

void StringAddition(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                    ZMParameterIn *iOperand2) {
    // The second operand is read before the first. Reading can run the operations behind an
    // operand, so swapping the two reads can change results.
    int secondLength = 0;
    const char *second = Text(iOperand2, &secondLength);
    int firstLength = 0;
    const char *first = Text(iOperand1, &firstLength);
    // Joined apart, so that the output's destinations never see half a text;
    // short texts need no heap.
    int size = firstLength + secondLength + 1;
    char shortText[kShortText];
    XArray<char> longText;
    char *joined = shortText;
    // For "abc" and "de" the size is 3 + 2 + 1 = 6, and the stack buffer is used.
    if (size > kShortText) {
        longText.Resize(size);
        joined = longText.Begin();
    }
    // A missing operand has length 0 and a null pointer, which memcpy must not be given even for
    // zero bytes.
    if (firstLength)
        memcpy(joined, first, firstLength);
    if (secondLength)
        memcpy(joined + firstLength, second, secondLength);
    // Written in all cases, so two missing or empty operands still deliver a one-byte empty text.
    joined[size - 1] = 0;
    iResult->SetValue(joined, size);
}

// The source's own string conversion writes straight into the output.
void ConvertToString(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    ZMParameter *source = iOperand1 ? iOperand1->GetRealSource() : nullptr;
    // The call with a null buffer only asks for the size; the one further down fills the buffer.
    int size = source ? source->GetStringValue(nullptr, TRUE) : 0;
    if (size <= 0) {
        iResult->SetStringValue(nullptr);
        return;
    }
    // Passing null with a size asks the output for room without supplying content. The size is
    // checked afterwards because the output may hold less than was asked for, and the conversion
    // would then write past its end.
    iResult->SetValue(nullptr, size);
    if (iResult->GetDataSize() < size)
        return;
    source->GetStringValue(static_cast<char *>(iResult->GetWriteDataPtr()), FALSE);
    // The text went in through the raw pointer and not through SetValue, so the change has to be
    // announced separately, after the write.
    iResult->DataChanged();
}

void ConvertFromString(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    int size = 0;
    const char *text = static_cast<const char *>(ReadOperandPointer(iOperand1, &size));
    // strnlen returns the full size when no terminator lies inside the value. Four bytes "abcd"
    // give 4 == 4 and are refused, while "abc" with its terminator gives 3 and passes.
    // SetStringValue receives no length, so the terminator is required.
    if (!text || strnlen(text, size) == static_cast<size_t>(size)) {
        iResult->SetStringValue(nullptr);
        return;
    }
    iResult->SetStringValue(text);
}

void StringLength(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    int length = 0;
    Text(iOperand1, &length);
    WriteResult(iResult, length);
}

void StringEqual(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    int firstLength = 0;
    const char *first = Text(iOperand1, &firstLength);
    int secondLength = 0;
    const char *second = Text(iOperand2, &secondLength);
    // Lengths are compared before memcmp, which keeps it inside both texts. A missing value equals
    // nothing, not even another missing value, while two empty texts that have values are equal.
    bool equal = first && second && firstLength == secondLength && memcmp(first, second, firstLength) == 0;
    WriteResult(iResult, equal ? 1 : 0);
}

// Both operands are read twice, their sources' operations running each time.
void StringContain(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    int length = 0;
    // This first pass only asks whether the values exist; the lengths it stores are not used. The
    // texts searched come from the second pass, which reads the pattern before the text.
    bool firstHasValue = Text(iOperand1, &length) != nullptr;
    bool secondHasValue = Text(iOperand2, &length) != nullptr;
    if (!firstHasValue || !secondHasValue) {
        WriteResult(iResult, 0);
        return;
    }
    int patternLength = 0;
    const char *pattern = Text(iOperand2, &patternLength);
    int textLength = 0;
    const char *text = Text(iOperand1, &textLength);
    // The pointers are tested again because the second reads may answer differently. An empty
    // pattern is found in any text that has a value, including an empty one.
    bool found = pattern && text &&
                 (patternLength == 0 || memmem(text, textLength, pattern, patternLength) != nullptr);
    WriteResult(iResult, found ? 1 : 0);
}

} // namespace ZMParamOp
