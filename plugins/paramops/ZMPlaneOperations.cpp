// Rectangles, 2D vectors, colours, names and boxes computed from values.
#include "plugins/paramops/ZMPlaneOperations.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMRenderContext.h"
#include "foundation/geometry/YxGeometry.h"
#include "foundation/geometry/YxRect.h"
#include "foundation/math/YxColor.h"
#include "foundation/math/YxVector.h"
#include "plugins/paramops/ZMParamOpContract.h"

#include <cstring>

#include <functional>

namespace ZMParamOp {

namespace {

// Slopes and bounds of the rainbow ramp, in single precision.
constexpr float kSteepSlope = 6.6666665f;
// Each slope is one over the width of its hue segment, 1 / 0.15 for the steep ones and 1 / 0.2 for
// the gentle ones, so a channel travels the full distance between 0 and 1 within its segment.
// Changing a bound in RainbowBase means changing the slope with it.
constexpr float kGentleSlope = 5.0f;

// The readers below fix the type copied out of the operand's source. Each call updates that source
// again, so the functions read an operand once and keep it in a local.
float Float(ZMParameterIn *iOperand) {
    return ReadOperand<float>(iOperand);
}

YxRect Rect(ZMParameterIn *iOperand) {
    return ReadOperand<YxRect>(iOperand);
}

Yx2DVector Vector2D(ZMParameterIn *iOperand) {
    return ReadOperand<Yx2DVector>(iOperand);
}

YxColor Color(ZMParameterIn *iOperand) {
    return ReadOperand<YxColor>(iOperand);
}

// An unconnected box is the empty one.
YxBbox Box(ZMParameterIn *iOperand) {
    return ReadOperand<YxBbox>(iOperand);
}

// Only the upper side is limited: 1.2 becomes 1, while -0.5 passes unchanged. Not-a-number passes
// too, since the comparison is false.
float ClampAbove(float iValue) {
    return iValue > 1.0f ? 1.0f : iValue;
}

// The counterpart for differences: -0.2 becomes 0, while values above 1 stay as they are.
float ClampBelow(float iValue) {
    return iValue < 0.0f ? 0.0f : iValue;
}

// The player render context's size, (0, 0) without one.
Yx2DVector ScreenSize(ZMContext *iContext) {
    ZMRenderContext *renderContext = iContext ? iContext->GetPlayerRenderContext() : nullptr;
    if (!renderContext)
        return Yx2DVector(0.0f, 0.0f);
    return Yx2DVector(float(renderContext->GetWidth()), float(renderContext->GetHeight()));
}

// Operand 1 first: the rectangle, then the edge.
void SetEdge(ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2,
             float YxRect::*iEdge) {
    // Works on a copy, so the source of operand 1 keeps its rectangle. The three other edges stay
    // where they are, which means the width or height changes with the edge; the edges are not
    // reordered if they cross.
    YxRect rect = Rect(iOperand1);
    rect.*iEdge = Float(iOperand2);
    WriteResult(iResult, rect);
}

template <class Combine>
void Combine2D(ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    // Operand 2 is read first, which decides the order in which the operations feeding the two
    // operands run. The arithmetic still has operand 1 on the left: (5, 3) and (2, 1) under
    // std::minus give (3, 2).
    Yx2DVector b = Vector2D(iOperand2);
    Yx2DVector a = Vector2D(iOperand1);
    WriteResult(iResult, Yx2DVector(Combine()(a.x, b.x), Combine()(a.y, b.y)));
}

// The float first, then the colour into a cleared local.
void SetChannel(ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2,
                float YxColor::*iChannel) {
    // Capped at 1 but not raised to 0, so 1.5 is stored as 1 and a negative value is stored as
    // given.
    float value = ClampAbove(Float(iOperand2));
    YxColor color = Color(iOperand1);
    color.*iChannel = value;
    WriteResult(iResult, color);
}

// Walks the hue from red (0) through yellow (0.15), green (0.3), cyan (0.5), blue (0.65) and
// magenta (0.85) back to red (1), moving one channel per segment. Each test relies on the earlier
// ones having failed, so their order matters. Hue 0.4 falls in the fourth branch: blue is (0.4 -
// 0.3) * 5 = 0.5, which gives (0, 1, 0.5).
YxColor RainbowBase(float h) {
    // A negative hue is opaque black instead of wrapping round or being held at red.
    if (h < 0.0f)
        return YxColor(0.0f, 0.0f, 0.0f, 1.0f);
    if (h < 0.15f)
        return YxColor(1.0f, h * kSteepSlope, 0.0f, 1.0f);
    if (h < 0.3f)
        return YxColor(1.0f - (h - 0.15f) * kSteepSlope, 1.0f, 0.0f, 1.0f);
    if (h < 0.5f)
        return YxColor(0.0f, 1.0f, (h - 0.3f) * kGentleSlope, 1.0f);
    if (h < 0.65f)
        return YxColor(0.0f, 1.0f - (h - 0.5f) * kSteepSlope, 1.0f, 1.0f);
    if (h < 0.85f)
        return YxColor((h - 0.65f) * kGentleSlope, 0.0f, 1.0f, 1.0f);
    // Larger hues are held at the end of the ramp, where blue has fallen back to about 0; without
    // this, blue would go negative.
    if (h > 1.0f)
        h = 1.0f;
    return YxColor(1.0f, 0.0f, 1.0f - (h - 0.85f) * kSteepSlope, 1.0f);
}

} // namespace

void RectTransformBySize(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                         ZMParameterIn *iOperand2) {
    // Transform changes the local copy, taking the screen size first and operand 2's size second.
    // Without a player render context the screen size passed is (0, 0).
    YxRect rect = Rect(iOperand1);
    rect.Transform(ScreenSize(iContext), Vector2D(iOperand2));
    WriteResult(iResult, rect);
}

void RectTransformByScreen(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                           ZMParameterIn *iOperand2) {
    YxRect rect = Rect(iOperand1);
    Yx2DVector size = ScreenSize(iContext);
    // The screen becomes a rectangle with its corner at the origin, for example (0, 0, 800, 600),
    // so that both arguments are rectangles; operand 2 is the second.
    rect.Transform(YxRect(0.0f, 0.0f, size.x, size.y), Rect(iOperand2));
    WriteResult(iResult, rect);
}

void RectSetLeft(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    SetEdge(iResult, iOperand1, iOperand2, &YxRect::left);
}

void RectSetTop(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    SetEdge(iResult, iOperand1, iOperand2, &YxRect::top);
}

void RectSetRight(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    SetEdge(iResult, iOperand1, iOperand2, &YxRect::right);
}

void RectSetBottom(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    SetEdge(iResult, iOperand1, iOperand2, &YxRect::bottom);
}

void RectSetWidth(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    YxRect rect = Rect(iOperand1);
    // The left edge is the anchor: left 10 and width 30 put right at 40. A negative width puts
    // right before left.
    rect.right = rect.left + Float(iOperand2);
    WriteResult(iResult, rect);
}

void RectSetHeight(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    YxRect rect = Rect(iOperand1);
    // The top edge is the anchor: top 5 and height 20 put bottom at 25.
    rect.bottom = rect.top + Float(iOperand2);
    WriteResult(iResult, rect);
}

void RectSetGeometricCenter(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                            ZMParameterIn *iOperand2) {
    YxRect rect = Rect(iOperand1);
    Yx2DVector center = Vector2D(iOperand2);
    // The size comes from operand 1 and only the position from operand 2: (0, 0, 10, 20) centred
    // on (50, 50) becomes (45, 40, 55, 60).
    float halfWidth = (rect.right - rect.left) * 0.5f;
    float halfHeight = (rect.bottom - rect.top) * 0.5f;
    WriteResult(iResult, YxRect(center.x - halfWidth, center.y - halfHeight, center.x + halfWidth,
                                center.y + halfHeight));
}

// The second operand is not read, so a source connected to it is not updated from here; the same
// holds for the other functions that leave that parameter unnamed.
void Vector2DOpposite(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    Yx2DVector a = Vector2D(iOperand1);
    WriteResult(iResult, Yx2DVector(-a.x, -a.y));
}

void Vector2DAddition(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                      ZMParameterIn *iOperand2) {
    Combine2D<std::plus<float>>(iResult, iOperand1, iOperand2);
}

void Vector2DSubtraction(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                         ZMParameterIn *iOperand2) {
    Combine2D<std::minus<float>>(iResult, iOperand1, iOperand2);
}

// Component by component, not a dot product: (2, 3) and (4, 5) give (8, 15).
void Vector2DMultiplication(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                            ZMParameterIn *iOperand2) {
    Combine2D<std::multiplies<float>>(iResult, iOperand1, iOperand2);
}

// No divisor guard: a zero component gives an infinity or not-a-number.
void Vector2DDivision(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                      ZMParameterIn *iOperand2) {
    Combine2D<std::divides<float>>(iResult, iOperand1, iOperand2);
}

// Operand 1 first; an equal component takes operand 2.
void Vector2DMax(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    Yx2DVector a = Vector2D(iOperand1);
    Yx2DVector b = Vector2D(iOperand2);
    // Each axis is chosen on its own, so the result may equal neither operand: (1, 5) and (3, 2)
    // give (3, 5). A comparison with not-a-number is false and also takes operand 2.
    WriteResult(iResult, Yx2DVector(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y));
}

void Vector2DMin(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    Yx2DVector a = Vector2D(iOperand1);
    Yx2DVector b = Vector2D(iOperand2);
    // The same rule with the smaller component: (1, 5) and (3, 2) give (1, 2), and a tie or
    // not-a-number takes operand 2.
    WriteResult(iResult, Yx2DVector(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y));
}

void Vector2DInverse(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    Yx2DVector a = Vector2D(iOperand1);
    // There is no divisor guard here: (2, 4) gives (0.5, 0.25), and a zero component gives an
    // infinity with the sign of that zero.
    WriteResult(iResult, Yx2DVector(1.0f / a.x, 1.0f / a.y));
}

void Vector2DSymmetry(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                      ZMParameterIn *iOperand2) {
    Yx2DVector a = Vector2D(iOperand1);
    Yx2DVector b = Vector2D(iOperand2);
    // Reflects operand 1 through the point in operand 2, which ends up halfway between input and
    // result: (1, 2) through (3, 3) gives (5, 4).
    WriteResult(iResult, Yx2DVector(2.0f * b.x - a.x, 2.0f * b.y - a.y));
}

void Vector2DMultiplicationByFloat(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                                   ZMParameterIn *iOperand2) {
    float b = Float(iOperand2);
    Yx2DVector a = Vector2D(iOperand1);
    WriteResult(iResult, Yx2DVector(b * a.x, b * a.y));
}

void Vector2DDivisionByFloat(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                             ZMParameterIn *iOperand2) {
    // A zero divisor is replaced by 1, so the vector comes out unchanged and the console gets a
    // message. Multiplying by the reciprocal can differ from a direct division in the last bit.
    float inverse = 1.0f / CheckFloatDivisor(iContext, iResult, Float(iOperand2));
    Yx2DVector a = Vector2D(iOperand1);
    WriteResult(iResult, Yx2DVector(inverse * a.x, inverse * a.y));
}

void RectGetGeometricCenter(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    YxRect r = Rect(iOperand1);
    // Half the extent is added to the near edge: (10, 0, 30, 40) gives (20, 20).
    WriteResult(iResult, Yx2DVector(r.left + (r.right - r.left) * 0.5f, r.top + (r.bottom - r.top) * 0.5f));
}

void RectGetSize(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    YxRect r = Rect(iOperand1);
    // The differences are signed, so a rectangle whose right lies before its left reports a
    // negative width.
    WriteResult(iResult, Yx2DVector(r.right - r.left, r.bottom - r.top));
}

void RectGetPosition(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    YxRect r = Rect(iOperand1);
    WriteResult(iResult, Yx2DVector(r.left, r.top));
}

void RectGetBottomRightCorner(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                              ZMParameterIn *) {
    YxRect r = Rect(iOperand1);
    WriteResult(iResult, Yx2DVector(r.right, r.bottom));
}

void Vector2DConvertFloats(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                           ZMParameterIn *iOperand2) {
    // Kept in a local so that operand 1 is read before operand 2; C++ leaves the order of
    // constructor arguments in parentheses open, and each read may run an operation.
    float x = Float(iOperand1);
    WriteResult(iResult, Yx2DVector(x, Float(iOperand2)));
}

void Vector2DConvertIntegers(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                             ZMParameterIn *iOperand2) {
    // The local fixes the reading order, as in the float version. Integers beyond 2^24 may be
    // rounded: 16777217 becomes 16777216.
    float x = float(ReadOperand<int>(iOperand1));
    WriteResult(iResult, Yx2DVector(x, float(ReadOperand<int>(iOperand2))));
}

void Vector2DConvertVector(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    YxVector a = ReadOperand<YxVector>(iOperand1);
    // The z component is dropped, with no projection or scaling.
    WriteResult(iResult, Yx2DVector(a.x, a.y));
}

void Vector2DSetX(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    Yx2DVector a = Vector2D(iOperand1);
    WriteResult(iResult, Yx2DVector(Float(iOperand2), a.y));
}

void Vector2DSetY(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    Yx2DVector a = Vector2D(iOperand1);
    WriteResult(iResult, Yx2DVector(a.x, Float(iOperand2)));
}

void ColorAddition(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    YxColor a = Color(iOperand1);
    YxColor b = Color(iOperand2);
    // Alpha is added like the other channels, so two opaque colours stay at 1. Sums are capped
    // (0.7 + 0.6 gives 1), but negative ones are kept.
    WriteResult(iResult, YxColor(ClampAbove(a.r + b.r), ClampAbove(a.g + b.g), ClampAbove(a.b + b.b),
                                 ClampAbove(a.a + b.a)));
}

void ColorSubtraction(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                      ZMParameterIn *iOperand2) {
    YxColor a = Color(iOperand1);
    YxColor b = Color(iOperand2);
    // Alpha is subtracted as well: the difference of two opaque colours has alpha 0.
    WriteResult(iResult, YxColor(ClampBelow(a.r - b.r), ClampBelow(a.g - b.g), ClampBelow(a.b - b.b),
                                 ClampBelow(a.a - b.a)));
}

void ColorInverse(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    YxColor a = Color(iOperand1);
    // Alpha is inverted too, so an opaque colour becomes fully transparent. Nothing is clamped: a
    // channel of 1.5 gives -0.5.
    WriteResult(iResult, YxColor(1.0f - a.r, 1.0f - a.g, 1.0f - a.b, 1.0f - a.a));
}

// Clamped above only: a negative factor gives negative components.
void ColorMultiplicationByFloat(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                                ZMParameterIn *iOperand2) {
    // The float is operand 1 and the colour operand 2, the reverse of
    // Vector2DMultiplicationByFloat; the signature registered for this function has to list its
    // operand types in that order.
    float a = Float(iOperand1);
    YxColor b = Color(iOperand2);
    WriteResult(iResult,
                YxColor(ClampAbove(a * b.r), ClampAbove(a * b.g), ClampAbove(a * b.b), ClampAbove(a * b.a)));
}

void ColorSetRed(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    SetChannel(iResult, iOperand1, iOperand2, &YxColor::r);
}

void ColorSetGreen(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    SetChannel(iResult, iOperand1, iOperand2, &YxColor::g);
}

void ColorSetBlue(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    SetChannel(iResult, iOperand1, iOperand2, &YxColor::b);
}

// Replaces alpha alone; red, green and blue are not premultiplied by it.
void ColorSetAlpha(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    SetChannel(iResult, iOperand1, iOperand2, &YxColor::a);
}

// Operand 1 is the hue, operand 2 the intensity.
void RainbowColor(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    YxColor color = RainbowBase(Float(iOperand1));
    float intensity = Float(iOperand2);
    // Intensity scales the three colour channels and leaves alpha at 1, so 0 gives opaque black.
    // Hue 0.4 at intensity 1.5 gives (0, 1, 0.75), with green capped from 1.5. A negative
    // intensity gives negative channels.
    WriteResult(iResult, YxColor(ClampAbove(color.r * intensity), ClampAbove(color.g * intensity),
                                 ClampAbove(color.b * intensity), 1.0f));
}

// The empty text when the object resolves to nothing or has no name.
void ObjectGetName(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    ZMObject *object = ReadObject(iContext, iOperand1);
    const char *name = object && object->GetName() ? object->GetName() : "";
    // Uses SetValue instead of WriteResult because a text has no fixed size. The extra byte stores
    // the terminator, without which ReadText would reject the value: "Box" is stored as 4 bytes
    // and the empty text as 1.
    iResult->SetValue(name, static_cast<int>(strlen(name)) + 1);
}

void BoxAddition(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    YxBbox box = Box(iOperand1);
    // Merges into the local copy, so neither operand's source is changed.
    box.Merge(Box(iOperand2));
    WriteResult(iResult, box);
}

void BoxSubtraction(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                    ZMParameterIn *iOperand2) {
    YxBbox box = Box(iOperand1);
    // The result is the intersection of the two boxes, not a difference of their corners. No
    // overlap test is made here, so for separate boxes the output is whatever Intersect leaves in
    // the copy.
    box.Intersect(Box(iOperand2));
    WriteResult(iResult, box);
}

} // namespace ZMParamOp
