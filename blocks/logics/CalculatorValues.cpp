// Calculator blocks that turn values into others: a curve-shaped
// remapping, the change of a value between activations, a clamp with three
// exits, random values, values scaled by the frame time, a plain copy and
// the frame's delta time.

#include "blocks/logics/Calculator_internal.h"
#include "blocks/logics/Logics_internal.h"
#include "engine/behavior/ZM2dCurve.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMUtilities.h"
#include "foundation/math/YxRandom.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Logics {

namespace {

// SetType takes the manager's type number, while the code names types by GUID.
int TypeOf(const ZMBehaviorContext &iContext, ZMGUID iGuid) {
    return iContext.Context->GetParameterManager()->GuidToType(iGuid);
}

// "Bezier Transform"

constexpr int kBoundaries = 2;

struct Bounds {
    float minX, maxX, minY, maxY;
};

// Reads the layout UseFourFloats has given the pins: four floats at positions 2 to 5, or one
// rectangle at 2. The rectangle holds left, top, right, bottom with the top as the larger Y, so
// (0, 1, 1, 0) means 0 to 1 on both axes.
Bounds BoundsOf(ZMBehavior *iBlock) {
    if (ReadLocal<BOOL>(iBlock, 0, FALSE))
        return {ReadInput(iBlock, 2, 0.0f), ReadInput(iBlock, 3, 1.0f), ReadInput(iBlock, 4, 0.0f),
                ReadInput(iBlock, 5, 1.0f)};
    float rect[4] = {0, 1, 1, 0};
    ReadInputBytes(iBlock, kBoundaries, rect, sizeof(rect));
    return {rect[0], rect[2], rect[3], rect[1]};
}

// Maps X into 0 to 1 within its bounds, runs that through the curve and stretches the answer over
// the Y bounds. With X 5 in 0 to 10 and Y from 100 to 200, the curve is asked at 0.5; an answer of
// 0.25 writes 125. X is not clamped, so 15 asks at 1.5.
int BezierTransformBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    const float x = ReadInput(block, 0, 0.0f);
    ZM2dCurve *curve = nullptr;
    // The parameter holds a pointer to the curve, which is borrowed here and not freed. Without a
    // curve, Y keeps its last value although the block has passed on.
    block->GetInputParameterValue(1, &curve);
    if (!curve)
        return ZMBR_OK;
    const Bounds b = BoundsOf(block);
    // Equal bounds leave a step at Min X instead of a division by zero.
    const float along = b.maxX != b.minX ? (x - b.minX) / (b.maxX - b.minX) : (x < b.minX ? 0.0f : 1.0f);
    WriteOutput(block, 0, b.minY + curve->GetY(along) * (b.maxY - b.minY));
    return ZMBR_OK;
}

// Switches between the two layouts BoundsOf reads. Testing the pin's present type makes a repeated
// call with the same setting do nothing. The first pin is retyped in place; as "Boundaries" is the
// last input, the three created after it land at 3, 4 and 5.
void UseFourFloats(const ZMBehaviorContext &iContext, BOOL iFloats) {
    ZMBehavior *block = iContext.Behavior;
    ZMParameterIn *bounds = block->GetInputParameter(kBoundaries);
    if (!bounds)
        return;
    if (iFloats && bounds->GetGUID() == GUID_RECT) {
        bounds->SetType(TypeOf(iContext, GUID_FLOAT));
        bounds->SetName("Min X");
        for (const char *name : {"Max X", "Min Y", "Max Y"})
            block->CreateInputParameter(name, GUID_FLOAT);
    } else if (!iFloats && bounds->GetGUID() == GUID_FLOAT) {
        bounds->SetType(TypeOf(iContext, GUID_RECT));
        bounds->SetName("Boundaries");
        for (int i = 5; i > kBoundaries; --i)
            ZMDestroyObject(block->RemoveInputParameter(i));
    }
}

int BezierTransformCallback(const ZMBehaviorContext &iContext) {
    if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_SETTINGSEDITED)
        UseFourFloats(iContext, ReadLocal<BOOL>(iContext.Behavior, 0, FALSE));
    return ZMBR_OK;
}

// "Variation"

constexpr int kReset = 1;
// These two number the behavior outputs and the next two the output parameters: the same numbers,
// but different lists. Both follow the order in CreateVariationPrototype.
constexpr int kChange = 0;
constexpr int kNoChange = 1;
constexpr int kDelta = 0;
constexpr int kOldX = 1;

// The bytes of a value, at most 64 of them.
struct Bytes {
    // Zeroed, so that code copying a fixed number of bytes finds zeros beyond size instead of
    // stray memory.
    char data[64] = {};
    int size = 0;
};

Bytes InputValue(ZMBehavior *iBlock, int iPosition) {
    Bytes value;
    value.size = std::max(0, ReadInputBytes(iBlock, iPosition, value.data, sizeof(value.data)));
    return value;
}

// Returns a copy because VaryScalar overwrites the local with Store before it writes "OldX" from
// the old value. A missing local, or one without data, gives an empty value.
Bytes LocalValue(ZMBehavior *iBlock) {
    Bytes value;
    ZMParameterLocal *local = iBlock->GetLocalParameter(0);
    const void *data = local ? local->GetReadDataPtr(TRUE) : nullptr;
    if (data) {
        value.size = std::min<int>(local->GetDataSize(), sizeof(value.data));
        std::memcpy(value.data, data, value.size);
    }
    return value;
}

void Store(ZMBehavior *iBlock, const Bytes &iValue) {
    iBlock->SetLocalParameterValue(0, iValue.data, iValue.size);
}

// How many floats a value of the type holds when compared by component;
// 0 for a scalar and -1 for any other type.
int FloatComponents(ZMParameterManager *iTypes, ZMGUID iType) {
    if (iType == GUID_VECTOR)
        return 3;
    if (iType == GUID_2DVECTOR)
        return 2;
    if (iType == GUID_COLOR)
        return 4;
    if (iType == GUID_INT || iType == GUID_FLOAT || iType == GUID_PERCENTAGE || iType == GUID_ANGLE)
        return 0;
    return iTypes->IsDerivedFromGuid(iType, GUID_FLOAT) ? 0 : -1;
}

// Writes the difference, stores X for the next activation and fires one of the two exits. "OldX"
// is written on a change alone: after X goes from 3 to 5 and stays there, it remains 3.
void VaryScalar(ZMBehavior *iBlock, bool iInteger, const Bytes &iX, const Bytes &iOld) {
    bool changed;
    if (iInteger) {
        int x, old;
        std::memcpy(&x, iX.data, sizeof(x));
        std::memcpy(&old, iOld.data, sizeof(old));
        // Subtracted as unsigned, where overflow wraps instead of being undefined: 2147483647
        // minus -1 gives -2147483648. The result is zero exactly when the two are equal, so it
        // also serves as the test for a change.
        const int delta = int(uint32_t(x) - uint32_t(old));
        WriteOutput(iBlock, kDelta, delta);
        changed = delta != 0;
    } else {
        float x, old;
        std::memcpy(&x, iX.data, sizeof(x));
        std::memcpy(&old, iOld.data, sizeof(old));
        WriteOutput(iBlock, kDelta, x - old);
        // A NaN on either side makes the difference a NaN, which differs from zero and so counts
        // as a change.
        changed = x - old != 0;
    }
    Store(iBlock, iX);
    if (changed)
        iBlock->SetOutputParameterValue(kOldX, iOld.data, sizeof(float));
    iBlock->ActivateOutput(changed ? kChange : kNoChange);
}

// iCount must not exceed 4, the size of the arrays. One differing component makes the whole value
// changed, and "Delta" is written component by component: (1, 2, 3) after (1, 0, 3) gives (0, 2,
// 0).
void VaryComponents(ZMBehavior *iBlock, int iCount, const Bytes &iX, const Bytes &iOld) {
    float x[4] = {}, old[4] = {}, delta[4] = {};
    std::memcpy(x, iX.data, sizeof(x));
    std::memcpy(old, iOld.data, sizeof(old));
    bool changed = false;
    for (int i = 0; i < iCount; ++i) {
        delta[i] = x[i] - old[i];
        changed = changed || delta[i] != 0;
    }
    iBlock->SetOutputParameterValue(kDelta, delta, iCount * int(sizeof(float)));
    Store(iBlock, iX);
    if (!changed)
        iBlock->SetOutputParameterValue(kOldX, old, iCount * int(sizeof(float)));
    iBlock->ActivateOutput(changed ? kChange : kNoChange);
}

// For types with no subtraction here: "Delta" is left alone and raw bytes are compared. The
// comparison covers the length both share, so an empty value on either side counts as no change.
void VaryBytes(ZMBehavior *iBlock, const Bytes &iX, const Bytes &iOld) {
    const bool equal = std::memcmp(iX.data, iOld.data, std::min(iX.size, iOld.size)) == 0;
    if (!equal)
        iBlock->SetOutputParameterValue(kOldX, iOld.data, iOld.size);
    iBlock->ActivateOutput(equal ? kNoChange : kChange);
    Store(iBlock, iX);
}

int VariationBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (!block->IsInputActive(0)) {
        // Reached when "In" is inactive, so with both inputs active the reset is not taken in this
        // call. It fires no exit. The stored value is loaded first for its size, which limits the
        // read of the new one.
        if (TakeInput(block, kReset)) {
            // Zeros without a "Reset Value" to read, or when it has no source.
            Bytes reset = LocalValue(block);
            std::fill(reset.data, reset.data + reset.size, 0);
            if (block->GetInputParameter(1))
                ReadInputBytes(block, 1, reset.data, reset.size);
            Store(block, reset);
        }
        return ZMBR_OK;
    }
    block->ActivateInput(0, FALSE);
    ZMParameterOut *delta = block->GetOutputParameter(kDelta);
    // The first activation is no special case: X is compared with whatever the local holds, so a
    // reset beforehand chooses the starting value.
    const Bytes x = InputValue(block, 0);
    const Bytes old = LocalValue(block);
    const ZMGUID type = delta ? delta->GetGUID() : ZMGUID();
    const int components = FloatComponents(iContext.Context->GetParameterManager(), type);
    if (components == 0)
        VaryScalar(block, type == GUID_INT, x, old);
    else if (components > 0)
        VaryComponents(block, components, x, old);
    else
        VaryBytes(block, x, old);
    return ZMBR_OK;
}

// X leads, and both outputs, the reset value and the stored local take its type, since the
// behavior compares and copies their bytes in one layout. "Delta" stands for the rest in the test:
// when it already matches, nothing is touched.
int VariationCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED)
        return ZMBR_OK;
    ZMParameterIn *x = block->GetInputParameter(0);
    ZMParameterOut *delta = block->GetOutputParameter(kDelta);
    if (!x || !delta || delta->GetType() == x->GetType())
        return ZMBR_OK;
    const int type = x->GetType();
    delta->SetType(type);
    if (ZMParameterLocal *stored = block->GetLocalParameter(0))
        stored->SetType(type);
    if (ZMParameterIn *reset = block->GetInputParameter(1))
        reset->SetType(type);
    if (ZMParameterOut *oldX = block->GetOutputParameter(kOldX))
        oldX->SetType(type);
    return ZMBR_OK;
}

// "Threshold"

int ThresholdBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    const float x = ReadInput(block, 0, 0.0f);
    const float low = ReadInput(block, 1, 0.0f);
    const float high = ReadInput(block, 2, 0.0f);
    // The lower limit is tested first, so with MIN 10 and MAX 0 an X of 5 leaves by the first
    // exit. A value equal to a limit counts as inside, and so does a NaN, as both comparisons are
    // false.
    const int exit = x < low ? 0 : (x > high ? 1 : 2);
    // Indexed by the exit, which clamps X: 12 in 0 to 10 leaves by exit 1 and writes 10.
    const float written[] = {low, high, x};
    WriteOutput(block, 0, written[exit]);
    block->ActivateOutput(exit);
    return ZMBR_OK;
}

// "Random"

// r x (Max - Min) / 32768 added to Min, in float.
float RandomBetween(float iMin, float iMax) {
    // A draw of 16384 between 10 and 20 gives 15, and so do the limits swapped.
    return iMin + float(YxRand()) * (iMax - iMin) / 32768.0f;
}

// Zero means the type cannot be drawn, and RandomBehavior leaves the output as it is. Counts must
// not exceed 4, the size of its buffers.
int RandomFloats(ZMParameterManager *iTypes, ZMGUID iType) {
    if (iType == GUID_VECTOR)
        return 3;
    if (iType == GUID_2DVECTOR)
        return 2;
    if (iType == GUID_COLOR || iType == GUID_RECT)
        return 4;
    return iTypes->IsDerivedFromGuid(iType, GUID_FLOAT) ? 1 : 0;
}

// The draw written for a type whose limits are read as iMin and iMax.
void WriteRandomFloats(ZMBehavior *iBlock, int iCount, bool iRectangle, const float *iMin,
                       const float *iMax) {
    float value[4];
    for (int i = 0; i < iCount; ++i)
        value[i] = RandomBetween(iMin[i], iMax[i]);
    // The corners are drawn independently and can come out crossed, such as left 0.8 and right
    // 0.3; the swaps put the smaller one first.
    if (iRectangle) {
        if (value[0] > value[2])
            std::swap(value[0], value[2]);
        if (value[1] > value[3])
            std::swap(value[1], value[3]);
    }
    iBlock->SetOutputParameterValue(0, value, iCount * int(sizeof(float)));
}

// Succeeds when the pin exists, has exactly the wanted type and delivers iSize bytes. On false,
// oValue must not be used, as the callers pass uninitialised buffers.
bool ReadLimit(ZMBehavior *iBlock, int iPosition, ZMGUID iType, void *oValue, int iSize) {
    ZMParameterIn *input = iBlock->GetInputParameter(iPosition);
    return input && input->GetGUID() == iType && ReadInputBytes(iBlock, iPosition, oValue, iSize) == iSize;
}

int RandomBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZMParameterOut *rand = block->GetOutputParameter(0);
    if (!rand)
        return ZMBR_OK;
    const ZMGUID type = rand->GetGUID();
    if (type == GUID_BOOL) {
        WriteOutput<BOOL>(block, 0, YxRand() % 2);
        return ZMBR_OK;
    }
    if (type == GUID_INT) {
        int low, high;
        // The product is formed in 64 bits, since the distance between two ints can exceed an int.
        // With 0 and 10, a draw of 32767 gives 327670 / 32768, cut to 9, so draws below 32768 stop
        // short of 10.
        if (ReadLimit(block, 0, type, &low, sizeof(low)) && ReadLimit(block, 1, type, &high, sizeof(high)))
            WriteOutput(block, 0, int(low + int64_t(YxRand()) * (int64_t(high) - low) / 32768));
        return ZMBR_OK;
    }
    const int count = RandomFloats(iContext.Context->GetParameterManager(), type);
    float low[4], high[4];
    const int size = count * int(sizeof(float));
    if (count > 0 && ReadLimit(block, 0, type, low, size) && ReadLimit(block, 1, type, high, size))
        WriteRandomFloats(block, count, type == GUID_RECT, low, high);
    return ZMBR_OK;
}

// The output leads: Min and Max take its type, without which ReadLimit would refuse them.
int RandomCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMParameterOut *rand = block->GetOutputParameter(0);
    if (iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED || !rand)
        return ZMBR_OK;
    for (int i = 0; i < 2; ++i)
        if (ZMParameterIn *limit = block->GetInputParameter(i); limit && limit->GetType() != rand->GetType())
            limit->SetType(rand->GetType());
    return ZMBR_OK;
}

// "Per Second"

int PerSecondBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    // The frame time is in milliseconds, so 10 per second becomes 0.2 in a frame of 20 ms.
    const float factor = iContext.DeltaTime * 0.001f;
    const int count = std::min(block->GetOutputParameterCount(), block->GetInputParameterCount());
    for (int i = 0; i < count; ++i) {
        ZMParameterOut *output = block->GetOutputParameter(i);
        // The value is treated as a row of floats whatever its type, as many as fit in the
        // output's size. A type smaller than a float is skipped, and a failed read leaves the
        // output unchanged.
        std::vector<float> value(size_t(output->GetDataSize()) / sizeof(float));
        if (value.empty() || ReadInputBytes(block, i, value.data(), int(value.size() * sizeof(float))) < 0)
            continue;
        for (float &component : value)
            component *= factor;
        output->SetValue(value.data(), int(value.size() * sizeof(float)));
    }
    return ZMBR_OK;
}

int PerSecondCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED)
        return ZMBR_OK;
    for (int i = 0; i < block->GetOutputParameterCount(); ++i) {
        ZMParameterOut *output = block->GetOutputParameter(i);
        // The behavior multiplies floats, and an int's bits read as a float would give nonsense.
        // The output is converted first because the input then copies its type.
        if (output->GetGUID() == GUID_INT)
            output->SetType(TypeOf(iContext, GUID_FLOAT));
        ZMParameterIn *input = block->GetInputParameter(i);
        if (!input)
            block->CreateInputParameterByType(NumberedName("pIn %d", i).c_str(), output->GetType());
        else if (input->GetType() != output->GetType())
            input->SetType(output->GetType());
    }
    while (block->GetInputParameterCount() > block->GetOutputParameterCount())
        ZMDestroyObject(block->RemoveInputParameter(block->GetInputParameterCount() - 1));
    return ZMBR_OK;
}

// "Identity"

int IdentityBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Checked before the loop, which uses the input at each position without testing for null.
    if (block->GetInputParameterCount() != block->GetOutputParameterCount())
        return FailBlock(block, "Wrong number of Input/Output parameters");
    for (int i = 0; i < block->GetOutputParameterCount(); ++i)
        block->GetOutputParameter(i)->CopyValue(block->GetInputParameter(i)->GetRealSource());
    PassOn(block);
    return ZMBR_OK;
}

// Here the inputs lead, unlike in "Per Second", and the outputs are brought to the equal number
// the behavior demands.
int IdentityCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED)
        return ZMBR_OK;
    for (int i = 0; i < block->GetInputParameterCount(); ++i) {
        const int type = block->GetInputParameter(i)->GetType();
        const std::string name = NumberedName("pOut %d", i);
        ZMParameterOut *output = block->GetOutputParameter(i);
        if (!output) {
            block->CreateOutputParameterByType(name.c_str(), type);
            continue;
        }
        if (output->GetType() != type)
            output->SetType(type);
        // Named by position even when the type fits, so an output that has moved from 2 to 1
        // becomes "pOut 1".
        output->SetName(name.c_str());
    }
    while (block->GetOutputParameterCount() > block->GetInputParameterCount())
        ZMDestroyObject(block->RemoveOutputParameter(block->GetOutputParameterCount() - 1));
    return ZMBR_OK;
}

// "Get Delta Time"

int GetDeltaTimeBehavior(const ZMBehaviorContext &iContext) {
    PassOn(iContext.Behavior);
    WriteOutput(iContext.Behavior, 0, iContext.DeltaTime);
    return ZMBR_OK;
}

// Behaviors saved before the float form write whole milliseconds.
int GetDeltaTimeTruncatedBehavior(const ZMBehaviorContext &iContext) {
    PassOn(iContext.Behavior);
    // The fraction is dropped: 16.7 ms is written as the int 16.
    WriteOutput(iContext.Behavior, 0, int(iContext.DeltaTime));
    return ZMBR_OK;
}

int GetDeltaTimeCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // The saved version picks the function at load. The test is for equality, so any other
    // version, a higher one included, gets the truncated form.
    if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_LOAD)
        block->SetFunction(block->GetVersion() == 0x00020000 ? GetDeltaTimeBehavior
                                                             : GetDeltaTimeTruncatedBehavior);
    return ZMBR_OK;
}

} // namespace

// "Boundaries" must stay the third and last input, as kBoundaries and UseFourFloats count on it.
// Its default, 0 to 1 on both axes, agrees with the starting values in BoundsOf.
ZMERROR CreateBezierTransformPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Bezier Transform",
                          {"In"},
                          {"Out"},
                          {{kInput, "X", GUID_FLOAT, "0"},
                           {kInput, "Progression Curve", GUID_2DCURVE},
                           {kInput, "Boundaries", GUID_RECT, "(0,1),(1,0)"},
                           {kOutput, "Y", GUID_FLOAT},
                           {kSetting, "Use 4 Floats As Boundaries", GUID_BOOL, "FALSE"}},
                          0x04000000,
                          BezierTransformBehavior,
                          BezierTransformCallback},
                         oPrototype);
}

// The order of the entries fixes the positions the constants name. The unnamed local holds the
// value the next X is compared with. The types start out equal, which the early return in
// VariationCallback relies on.
ZMERROR CreateVariationPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Variation",
                          {"In", "Reset"},
                          {"Change", "No Change"},
                          {{kInput, "X", GUID_FLOAT},
                           {kInput, "Reset Value", GUID_FLOAT},
                           {kOutput, "Delta", GUID_FLOAT},
                           {kOutput, "OldX", GUID_FLOAT},
                           {kLocal, nullptr, GUID_FLOAT}},
                          0x08000200,
                          VariationBehavior,
                          VariationCallback},
                         oPrototype);
}

ZMERROR CreateThresholdPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Threshold",
                          {"In"},
                          {"X < MIN", "X > MAX", "MIN < X < MAX"},
                          {{kInput, "X", GUID_FLOAT},
                           {kInput, "MIN", GUID_FLOAT},
                           {kInput, "MAX", GUID_FLOAT},
                           {kOutput, "X", GUID_FLOAT}},
                          0,
                          ThresholdBehavior},
                         oPrototype);
}

ZMERROR CreateRandomPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Random",
         {"In"},
         {"Out"},
         {{kInput, "Min", GUID_FLOAT}, {kInput, "Max", GUID_FLOAT}, {kOutput, "Rand", GUID_FLOAT}},
         0x0C000400,
         RandomBehavior,
         RandomCallback},
        oPrototype);
}

// A new block has one pair; when outputs are added, PerSecondCallback supplies the inputs to
// match.
ZMERROR CreatePerSecondPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Per Second",
                          {"In"},
                          {"Out"},
                          {{kInput, "pIn 0", GUID_FLOAT}, {kOutput, "pOut 0", GUID_FLOAT}},
                          0x0C000400,
                          PerSecondBehavior,
                          PerSecondCallback},
                         oPrototype);
}

ZMERROR CreateIdentityPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Identity",
                          {"In"},
                          {"Out"},
                          {{kInput, "pIn 0", GUID_FLOAT}, {kOutput, "pOut 0", GUID_FLOAT}},
                          0x08000200,
                          IdentityBehavior,
                          IdentityCallback},
                         oPrototype);
}

// New blocks start with the float form; GetDeltaTimeCallback chooses again at load.
ZMERROR CreateGetDeltaTimePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Get Delta Time",
                          {"In"},
                          {"Out"},
                          {{kOutput, "Delta Time", GUID_TIME}},
                          0,
                          GetDeltaTimeBehavior,
                          GetDeltaTimeCallback},
                         oPrototype);
}

} // namespace Logics
