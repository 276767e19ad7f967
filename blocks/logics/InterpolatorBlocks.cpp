// The blending interpolators: A and B of one type mixed by a factor t that
// is never clamped, so that t outside [0, 1] extrapolates. The general
// "Interpolator" takes the blend of its output's type, each blend being the
// behavior function of a fixed-type block as well. Inputs are read at most
// as many bytes as the blend's type holds, whatever type their source was
// given.

#include "blocks/logics/HsvColor.h"
#include "blocks/logics/Logics_internal.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMUtilities.h"
#include "foundation/math/YxMatrixDecompose.h"
#include "foundation/math/YxQuaternion.h"
#include "render/entities/ZM3dEntity.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Logics {

namespace {

// Each blend reads A, B and a factor, computes C, writes it and passes control on. The fixed-type
// blocks are bound to one blend for good, while the general block starts with the float blend and
// has its function replaced by its callback whenever the output type or the HSV setting calls for
// another. The same callback retypes A and B to match C, so the output's type leads. The
// orientation block stands apart: it blends two entities' rotations into a matrix, and its
// callback adds or removes the "Scale" pin.
enum BlendInputs { kA = 0, kB = 1, kFactor = 2, kScale = 3 };
// An output position; the two zeros below are positions among the settings of two different
// blocks, read with ReadLocal, so the equal values do not clash.
constexpr int kC = 0;
constexpr int kUseHsv = 0;
constexpr int kUnitScaled = 0;

// π/180 and 180/π as the colour blend has always rounded them.
constexpr float kRadiansPerDegree = 0.01745329238f;
// This is one float step below the value nearest to 180/π, which is about 57.29578018. Recomputing
// the constant would therefore change the last bits of blended hues.
constexpr float kDegreesPerRadian = 57.2957763671875f;

// A plain run of N floats, which lets floats, vectors, colours and rectangles share one blend.
template <int N> using Components = std::array<float, N>;
constexpr Components<4> kOpaqueBlack = {0.0f, 0.0f, 0.0f, 1.0f};

// The factor is a fraction, with 0.5 halfway from A to B.
float Factor(ZMBehavior *iBlock) {
    return ReadInputAs(iBlock, kFactor, 0.5f);
}

// C is written before control is passed on, so that whatever runs next finds the new value.
template <class T> int Finish(ZMBehavior *iBlock, const T &iC) {
    WriteOutput(iBlock, kC, iC);
    PassOn(iBlock);
    return ZMBR_OK;
}

// The arguments are the fallbacks for A and B, not the values to blend. The formula holds for
// factors outside the unit range too: 10 and 20 at 1.5 give 25.
template <int N> int BlendComponents(ZMBehavior *iBlock, Components<N> iA, Components<N> iB) {
    const Components<N> a = ReadInputAs(iBlock, kA, iA);
    const Components<N> b = ReadInputAs(iBlock, kB, iB);
    const float t = Factor(iBlock);
    Components<N> c;
    for (int i = 0; i < N; ++i)
        c[i] = a[i] + (b[i] - a[i]) * t;
    return Finish(iBlock, c);
}

int InterpolatorFloatBehavior(const ZMBehaviorContext &iContext) {
    return BlendComponents<1>(iContext.Behavior, {0.0f}, {1.0f});
}

// Also serves Euler angles, whose components are mixed as plain numbers without looking for the
// shorter way round.
int InterpolatorVectorBehavior(const ZMBehaviorContext &iContext) {
    return BlendComponents<3>(iContext.Behavior, {}, {});
}

int Interpolator2dVectorBehavior(const ZMBehaviorContext &iContext) {
    return BlendComponents<2>(iContext.Behavior, {}, {});
}

int InterpolatorColorBehavior(const ZMBehaviorContext &iContext) {
    return BlendComponents<4>(iContext.Behavior, kOpaqueBlack, kOpaqueBlack);
}

// The four stored numbers are mixed one by one: (0, 0, 10, 10) and (20, 20, 40, 40) at 0.5 give
// (10, 10, 25, 25).
int InterpolatorRectangleBehavior(const ZMBehaviorContext &iContext) {
    return BlendComponents<4>(iContext.Behavior, {}, {});
}

int InterpolatorIntBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const int a = ReadInputAs(block, kA, 0);
    const int b = ReadInputAs(block, kB, 100);
    // The difference is taken in double, since two ints may lie further apart than an int can
    // hold, as -2000000000 and 2000000000 do. The fraction is cut off, not rounded: 0 and 10 at
    // 0.25 give 2.
    return Finish(block, TruncateToInt((double(b) - double(a)) * Factor(block) + a));
}

int InterpolatorQuaternionBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const YxQuaternion a = ReadInputAs(block, kA, YxQuaternion());
    const YxQuaternion b = ReadInputAs(block, kB, YxQuaternion());
    YxQuaternion c;
    YxQuaternionSlerp(c, Factor(block), a, b);
    return Finish(block, c);
}

// Matrices do not go through BlendComponents: mixing rotations element by element does not give a
// rotation. Halfway between no turn and a half turn about z, the x and y axes would shrink to
// zero.
int InterpolatorMatrixBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const YxMatrix a = ReadInputAs(block, kA, YxMatrix::Identity());
    const YxMatrix b = ReadInputAs(block, kB, YxMatrix::Identity());
    YxMatrix c;
    Yx3DInterpolateMatrix(Factor(block), c, a, b);
    return Finish(block, c);
}

// Alpha is not looked at, and the comparison is exact, so a very dark colour still counts as
// coloured.
bool IsBlack(const Components<4> &iColor) {
    return iColor[0] == 0.0f && iColor[1] == 0.0f && iColor[2] == 0.0f;
}

// Saturation and hue as polar coordinates, the hue lowered into
// (-180, 180] so that the blend takes the shorter way round.
void HsvPoint(const Components<4> &iColor, float &oX, float &oY, float &oV) {
    float h, s;
    RgbToHsv(iColor[0], iColor[1], iColor[2], h, s, oV);
    if (h > 180.0f)
        h -= 360.0f;
    // A grey comes with hue -1 and saturation 0, so it lands on the origin and the placeholder hue
    // has no effect.
    oX = s * std::cos(h * kRadiansPerDegree);
    oY = s * std::sin(h * kRadiansPerDegree);
}

// The blended point at the origin has no hue: it is the grey of the
// blended value. Rounding may carry y / s a hair past 1.
void BlendHsv(const Components<4> &iStart, const Components<4> &iEnd, float t, Components<4> &ioC) {
    float xS, yS, vS, xE, yE, vE;
    HsvPoint(iStart, xS, yS, vS);
    HsvPoint(iEnd, xE, yE, vE);
    const float x = xS + (xE - xS) * t;
    const float y = yS + (yE - yS) * t;
    const float s = std::sqrt(x * x + y * y);
    float h = -1.0f;
    if (s > 0.0f) {
        // The arcsine covers only -90 to 90 degrees, the right half of the disc, so points with a
        // negative x are mirrored below. At (-0.5, 0.866) it gives 60, corrected to 120; at (-0.5,
        // -0.866) it gives -60, corrected to -120 and then raised to 240.
        h = std::asin(std::clamp(y / s, -1.0f, 1.0f)) * kDegreesPerRadian;
        if (x < 0.0f)
            h = y > 0.0f ? 180.0f - h : -180.0f - h;
        // A tiny negative hue can round to exactly 360 here, which HsvToRgb accepts as 0.
        if (h < 0.0f)
            h += 360.0f;
    }
    HsvToRgb(h, s, vS * (1.0f - t) + vE * t, ioC[0], ioC[1], ioC[2]);
}

int InterpolatorHsvColorBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const Components<4> start = ReadInputAs(block, kA, kOpaqueBlack);
    const Components<4> end = ReadInputAs(block, kB, kOpaqueBlack);
    const float t = Factor(block);
    // The zeros matter because HsvToRgb leaves its outputs untouched for a hue it cannot place.
    Components<4> c = {};
    // Black has no hue or saturation and would sit at the disc's centre, draining the other
    // colour's saturation along the way. Blending the components directly keeps the hue: black to
    // red at 0.5 gives (0.5, 0, 0).
    if (IsBlack(start) || IsBlack(end)) {
        for (int i = 0; i < 3; ++i)
            c[i] = start[i] + (end[i] - start[i]) * t;
    } else {
        BlendHsv(start, end, t, c);
    }
    // Alpha is mixed linearly on both paths, as the hue model does not carry it.
    c[3] = start[3] * (1.0f - t) + end[3] * t;
    return Finish(block, c);
}

// Null for a type no blend knows.
ZMBEHAVIORFCT BlendOf(ZMParameterManager *iTypes, ZMGUID iType, BOOL iHsv) {
    // Types derived from float share its blend, while the others must match exactly. The HSV
    // choice matters for colours alone.
    if (iTypes->IsDerivedFromGuid(iType, GUID_FLOAT))
        return InterpolatorFloatBehavior;
    if (iType == GUID_VECTOR || iType == GUID_EULERANGLES)
        return InterpolatorVectorBehavior;
    if (iType == GUID_2DVECTOR)
        return Interpolator2dVectorBehavior;
    if (iType == GUID_INT)
        return InterpolatorIntBehavior;
    if (iType == GUID_COLOR)
        return iHsv ? InterpolatorHsvColorBehavior : InterpolatorColorBehavior;
    if (iType == GUID_MATRIX)
        return InterpolatorMatrixBehavior;
    if (iType == GUID_QUATERNION)
        return InterpolatorQuaternionBehavior;
    if (iType == GUID_RECT)
        return InterpolatorRectangleBehavior;
    return nullptr;
}

// Chooses the function again after a load and after edits to the pins or the setting; other
// messages leave the block as it is.
int InterpolatorCallback(const ZMBehaviorContext &iContext) {
    const ZMDWORD message = iContext.CallbackMessage;
    if (message != ZMBEHAVIOR_CALLBACK_LOAD && message != ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED &&
        message != ZMBEHAVIOR_CALLBACK_SETTINGSEDITED)
        return ZMBR_OK;
    ZMBehavior *block = iContext.Behavior;
    ZMParameterOut *c = block->GetOutputParameter(kC);
    if (!c)
        return ZMBR_OK;
    const ZMGUID type = c->GetGUID();
    const ZMBEHAVIORFCT blend =
        BlendOf(iContext.Context->GetParameterManager(), type, ReadLocal<BOOL>(block, kUseHsv, FALSE));
    // With an output type that has no blend, the block keeps its former function and its input
    // types.
    if (!blend)
        return ZMBR_OK;
    block->SetFunction(blend);
    // The factor pin keeps its own type. Inputs that already match are left alone.
    for (int position : {kA, kB})
        if (ZMParameterIn *input = block->GetInputParameter(position); input && input->GetGUID() != type)
            input->SetGUID(type, TRUE);
    return ZMBR_OK;
}

// A missing entity stands for the world's axes.
YxQuaternion OrientationOf(ZM3dEntity *iEntity, BOOL iUnitScaled) {
    // The matrix is a local copy, so nothing done to it during the conversion reaches the entity.
    YxMatrix world = iEntity ? iEntity->GetWorldMatrix() : YxMatrix::Identity();
    YxQuaternion orientation;
    orientation.FromMatrix(world, iUnitScaled, TRUE);
    return orientation;
}

// Blends rotations alone; the entities' positions play no part in C. The setting states that the
// entities carry no scale, and it is handed on to the matrix conversion.
int InterpolatorObjectOrientationBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const BOOL unitScaled = ReadLocal<BOOL>(block, kUnitScaled, FALSE);
    const YxQuaternion a = OrientationOf(InputEntity(block, kA), unitScaled);
    const YxQuaternion b = OrientationOf(InputEntity(block, kB), unitScaled);
    YxQuaternion blended;
    YxQuaternionSlerp(blended, Factor(block), a, b);
    YxMatrix c;
    blended.ToMatrix(c);
    // The "Scale" pin exists only while the setting is off, so it is read only then. Each of the
    // first three rows is multiplied by its own component: a scale of (2, 1, 1) doubles row 0 and
    // leaves the rest.
    if (!unitScaled) {
        const YxVector scale = ReadInputAs(block, kScale, YxVector(1.0f, 1.0f, 1.0f));
        if (scale.x != 1.0f || scale.y != 1.0f || scale.z != 1.0f)
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column)
                    c[row][column] *= scale[row];
    }
    return Finish(block, c);
}

// Keeps the pin in step with the setting. Testing for the pin first means a repeated message
// neither removes another pin nor adds a second one. The removed parameter is handed back by the
// block and must be destroyed here.
int InterpolatorObjectOrientationCallback(const ZMBehaviorContext &iContext) {
    if (iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_SETTINGSEDITED)
        return ZMBR_OK;
    ZMBehavior *block = iContext.Behavior;
    const bool hasScale = block->GetInputParameterCount() > kScale;
    if (ReadLocal<BOOL>(block, kUnitScaled, FALSE)) {
        if (hasScale)
            ZMDestroyObject(block->RemoveInputParameter(kScale));
    } else if (!hasScale) {
        block->CreateInputParameter("Scale", GUID_VECTOR);
    }
    return ZMBR_OK;
}

const std::vector<const char *> kIn = {"In"};
const std::vector<const char *> kOut = {"Out"};
constexpr ZMDWORD kFixedTypePrototype = 4;

ParameterDescription Input(const char *iName, ZMGUID iType, const char *iDefault = nullptr) {
    return {kInput, iName, iType, iDefault};
}

// A, B and the factor of the type, then C.
std::vector<ParameterDescription> BlendParameters(ZMGUID iType, const char *iA, const char *iB,
                                                  const char *iFactor, const char *iC = nullptr) {
    // The order must follow BlendInputs, because the blends read their pins by position.
    return {Input("A", iType, iA),
            Input("B", iType, iB),
            Input("Value", GUID_PERCENTAGE, iFactor),
            {kOutput, "C", iType, iC}};
}

ZMERROR MakeBlend(const char *iName, std::vector<ParameterDescription> iParameters, ZMBEHAVIORFCT iFunction,
                  ZMBehaviorPrototype **oPrototype) {
    PrototypeDescription prototype = {iName, kIn, kOut, std::move(iParameters), 0, iFunction};
    prototype.prototypeFlags = kFixedTypePrototype;
    return MakePrototype(prototype, oPrototype);
}

} // namespace

// The initial pins are floats and so is the initial function, so a new block agrees with itself
// before the callback has run.
ZMERROR CreateInterpolatorPrototype(ZMBehaviorPrototype **oPrototype) {
    std::vector<ParameterDescription> parameters = BlendParameters(GUID_FLOAT, nullptr, "1", "50");
    parameters.push_back({kSetting, "Use HSV Interpolation for Color", GUID_BOOL, "FALSE"});
    return MakePrototype(
        {"Interpolator", kIn, kOut, parameters, 0x04000400, InterpolatorFloatBehavior, InterpolatorCallback},
        oPrototype);
}

ZMERROR CreateInterpolatorVectorPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeBlend("Interpolator Vector", BlendParameters(GUID_VECTOR, nullptr, nullptr, nullptr),
                     InterpolatorVectorBehavior, oPrototype);
}

// "Scale" is listed from the start because the setting begins as FALSE; it must stay the fourth
// input, where kScale looks for it.
ZMERROR CreateInterpolatorObjectOrientationPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Interpolator Object Orientation",
                          kIn,
                          kOut,
                          {Input("A", GUID_3DENTITY),
                           Input("B", GUID_3DENTITY),
                           Input("Value", GUID_PERCENTAGE),
                           Input("Scale", GUID_VECTOR, "1,1,1"),
                           {kOutput, "C", GUID_MATRIX},
                           {kSetting, "Objects are all 1x1x1 scaled", GUID_BOOL, "FALSE"}},
                          0,
                          InterpolatorObjectOrientationBehavior,
                          InterpolatorObjectOrientationCallback},
                         oPrototype);
}

ZMERROR CreateInterpolatorMatrixPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeBlend("Interpolator Matrix", BlendParameters(GUID_MATRIX, nullptr, nullptr, nullptr),
                     InterpolatorMatrixBehavior, oPrototype);
}

ZMERROR CreateInterpolatorIntPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeBlend("Interpolator Int", BlendParameters(GUID_INT, "0", "100", "50"), InterpolatorIntBehavior,
                     oPrototype);
}

ZMERROR CreateInterpolatorFloatPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeBlend("Interpolator Float", BlendParameters(GUID_FLOAT, nullptr, "1", "50"),
                     InterpolatorFloatBehavior, oPrototype);
}

ZMERROR CreateInterpolatorColorPrototype(ZMBehaviorPrototype **oPrototype) {
    // The text repeats kOpaqueBlack, the fallback InterpolatorColorBehavior uses, and also gives C
    // its initial value.
    const char *black = "0,0,0,1.0";
    return MakeBlend("Interpolator Color", BlendParameters(GUID_COLOR, black, black, "50", black),
                     InterpolatorColorBehavior, oPrototype);
}

ZMERROR CreateInterpolatorHsvColorPrototype(ZMBehaviorPrototype **oPrototype) {
    // The pins are written out because their names differ from those in BlendParameters; their
    // order is still that of BlendInputs.
    return MakeBlend("Interpolator HSV Color",
                     {Input("Start Color", GUID_COLOR),
                      Input("End Color", GUID_COLOR),
                      Input("Mix Amount", GUID_PERCENTAGE, "50"),
                      {kOutput, "Interpolated Color", GUID_COLOR}},
                     InterpolatorHsvColorBehavior, oPrototype);
}

} // namespace Logics
