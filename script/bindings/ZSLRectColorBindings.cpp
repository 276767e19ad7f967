// The screen rectangle "Rect" and the float colour "Color" with its packed
// 32-bit form.

#include "foundation/geometry/YxRect.h"
#include "foundation/math/YxColor.h"
#include "script/bindings/ZSLMathBindings.h"

#include <cmath>
#include <utility>

namespace {

using namespace zslmath;

// The outside test of a rectangle against a clipping rectangle: a left
// edge on the clip's right edge is outside, a right edge on its left edge
// is not.
bool Outside(const YxRect &r, const YxRect &c) {
    // With a clip from 0 to 10, a rectangle from 10 to 20 is outside because 10 >= 10, while one
    // from -5 to 0 is not because 0 < 0 fails. The vertical axis follows the same pattern with top
    // and bottom. The test expects ordered edges; Normalize can establish that. IsInsideRect,
    // IsOutside and ClipRect share it, so they agree on rectangles that merely touch.
    return r.left >= c.right || r.right < c.left || r.top >= c.bottom || r.bottom < c.top;
}

// One axis of the point clip: below the low edge it takes the low edge; at
// or past the high edge it takes the high edge, one less when that edge is
// excluded, as for pixel coordinates.
float ClipCoordinate(float v, float low, float high, BOOL iExcludeHigh) {
    // Tested before the high edge, so a value below the range gets the low edge whatever the flag
    // says.
    if (v < low)
        return low;
    // With edges 0 and 640, a value of 640 or 700 becomes 639 when the high edge is excluded and
    // 640 when it is not. A value of 639.5 lies below the edge and passes unchanged in both cases,
    // so the result need not be a whole number.
    if (v >= high)
        return iExcludeHigh ? high - 1.0f : high;
    return v;
}

// Adds script-facing methods to YxRect. Scripts hold plain YxRect objects and these methods run on
// them, so this type must gain no data member and no virtual function. Many members only give one
// overload of YxRect a name of its own, so that a table row can take its address without a cast;
// scripts still see the common name.
struct ScriptRect : YxRect {
    // Passes the present centre back in, so the rectangle is resized around its middle and not
    // from its top left corner.
    void SetHalfSize(const Yx2DVector &v) { SetCenter(GetCenter(), v); }
    // The counterpart of SetHalfSize: the extent is kept and the rectangle is moved. Scripts know
    // it as the one-argument SetCenter.
    void SetCenterOnly(const Yx2DVector &v) { SetCenter(v, GetHalfSize()); }
    // Returns a non-const reference, as does BottomRight, so the script receives what YxRect hands
    // out and not a copy made here.
    Yx2DVector &TopLeft() { return GetTopLeft(); }
    Yx2DVector &BottomRight() { return GetBottomRight(); }
    void Clear() { SetCorners(0.0f, 0.0f, 0.0f, 0.0f); }
    void SetCornerPoints(const Yx2DVector &iTopLeft, const Yx2DVector &iBottomRight) {
        SetCorners(iTopLeft, iBottomRight);
    }
    void SetCornerValues(float l, float t, float r, float b) { SetCorners(l, t, r, b); }
    void SetDimensionPoints(const Yx2DVector &iPosition, const Yx2DVector &iSize) {
        SetDimension(iPosition, iSize);
    }
    void SetDimensionValues(float x, float y, float w, float h) { SetDimension(x, y, w, h); }
    void SetCenterPoints(const Yx2DVector &iCenter, const Yx2DVector &iHalfSize) {
        SetCenter(iCenter, iHalfSize);
    }
    void SetCenterValues(float cx, float cy, float hw, float hh) { SetCenter(cx, cy, hw, hh); }
    // Accepts the two points in either order and sorts each axis by itself. For (8, 2) and (3, 6)
    // x is out of order and y is not, which gives left 3, top 2, right 8, bottom 6. Equal
    // coordinates count as unordered, which does no harm since both choices are the same number;
    // the rectangle is then flat on that axis.
    void BoundingOf(const Yx2DVector &p1, const Yx2DVector &p2) {
        const bool xOrdered = p1.x < p2.x;
        const bool yOrdered = p1.y < p2.y;
        SetCorners(xOrdered ? p1.x : p2.x, yOrdered ? p1.y : p2.y, xOrdered ? p2.x : p1.x,
                   yOrdered ? p2.y : p1.y);
    }
    // Puts the edges in the order that Outside and ClipRect rely on. The axes are independent:
    // left 9 and right 4 are exchanged even if top and bottom are already in order.
    void Normalize() {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    // Maps 0 to the left or top edge and 1 to the right or bottom edge. With left 100 and right
    // 300, an x of 0.25 gives 150. Nothing is clamped, so 1.5 gives 400, beyond the edge. Source
    // and destination may be the same vector, because each coordinate is computed from its own
    // input alone.
    void PointFromHomogeneous(Yx2DVector &oDest, const Yx2DVector &iHomogeneous) const {
        oDest.x = left + (right - left) * iHomogeneous.x;
        oDest.y = top + (bottom - top) * iHomogeneous.y;
    }
    // Gives 0 for outside, 1 for wholly inside and 2 for partly inside, so a script that tests the
    // result as a condition accepts both 1 and 2.
    int IsInsideRect(const YxRect &iClip) const {
        if (Outside(*this, iClip))
            return 0;
        // The comparisons are strict, so a rectangle equal to the clip counts as wholly inside.
        // Against a clip from 0 to 100 on both axes, one spanning 90 to 110 gives 2, and so does
        // one that covers the clip completely.
        const bool partly =
            left < iClip.left || right > iClip.right || top < iClip.top || bottom > iClip.bottom;
        return partly ? 2 : 1;
    }
    BOOL IsOutside(const YxRect &iClip) const { return Outside(*this, iClip); }
    BOOL IsInsidePoint(const Yx2DVector &iPoint) const { return IsInside(iPoint); }
    BOOL IsNullRect() const { return IsNull(); }
    // Cuts the rectangle down to the part it shares with the clip. When it is outside it returns
    // FALSE before touching an edge, so the caller still has the old rectangle.
    BOOL ClipRect(const YxRect &iClip) {
        if (Outside(*this, iClip))
            return FALSE;
        // Edges move inwards or stay: 5 to 15 against a clip of 0 to 10 becomes 5 to 10. A
        // rectangle from -5 to 0 passes the outside test and ends as 0 to 0, so TRUE can come with
        // a width of zero.
        left = left < iClip.left ? iClip.left : left;
        right = right > iClip.right ? iClip.right : right;
        top = top < iClip.top ? iClip.top : top;
        bottom = bottom > iClip.bottom ? iClip.bottom : bottom;
        return TRUE;
    }
    // Moves the point into this rectangle, changing it in place; the rectangle itself stays as it
    // is. The script row sets the flag to TRUE by default, so a call with just a point uses the
    // pixel rule.
    void ClipPoint(Yx2DVector &ioPoint, BOOL iExcludeRightBottom) const {
        ioPoint.x = ClipCoordinate(ioPoint.x, left, right, iExcludeRightBottom);
        ioPoint.y = ClipCoordinate(ioPoint.y, top, bottom, iExcludeRightBottom);
    }
    void TransformRects(const YxRect &iDest, const YxRect &iSource) { Transform(iDest, iSource); }
    void TransformSizes(const Yx2DVector &iDest, const Yx2DVector &iSource) { Transform(iDest, iSource); }
    // This and the next three operators change the edges and return the rectangle for chaining.
    // Adding moves it, while multiplying scales the edge coordinates themselves, about the origin
    // and not about the centre: 10 to 20 times 2 is 20 to 40.
    YxRect &AddAssign(const Yx2DVector &t) { return Apply<Add>(t.x, t.y); }
    YxRect &SubtractAssign(const Yx2DVector &t) { return Apply<Subtract>(t.x, t.y); }
    YxRect &MultiplyAssign(const Yx2DVector &t) { return Apply<Multiply>(t.x, t.y); }
    // Divides by multiplying with the reciprocals, so Apply needs no further operation: a divisor
    // of 4 becomes the factor 0.25.
    YxRect &DivideAssign(const Yx2DVector &t) { return Apply<Multiply>(1.0f / t.x, 1.0f / t.y); }
    // Left and right with h, top and bottom with v.
    template <typename Op> YxRect &Apply(float h, float v) {
        // Op is a type whose default-built object takes the edge and the amount. The edges are not
        // sorted afterwards: 10 to 20 times -1 leaves left at -10 and right at -20, and Normalize
        // is what puts them back in order.
        left = Op()(left, h);
        right = Op()(right, h);
        top = Op()(top, v);
        bottom = Op()(bottom, v);
        return *this;
    }
};

// Turns a channel of 0 to 255 into 0 to 1 by multiplication; 255 times this constant rounds to
// exactly 1.0 in float.
constexpr float kByte = 1.0f / 255.0f;

// Adds to YxColor what scripts need; the compound operators come from the base Compound.
// Constructor thunks build this type where the script holds a YxColor, so it must not grow by a
// data member.
struct ScriptColor : Compound<YxColor> {
    ScriptColor() = default;
    // One number makes a grey with alpha 1. Being explicit, it keeps a float from turning into a
    // colour unasked in C++.
    explicit ScriptColor(float iGrey) { Set(iGrey); }
    ScriptColor(float iR, float iG, float iB) { Set(iR, iG, iB); }
    // Integer channels count to 255 and float channels to 1, so the argument type decides the
    // meaning: (1, 1, 1) as ints is nearly black, while (1.0f, 1.0f, 1.0f) is white.
    ScriptColor(int iR, int iG, int iB) { Set(iR, iG, iB); }
    ScriptColor(int iR, int iG, int iB, int iA) { Set(iR, iG, iB, iA); }

    // Alpha goes to 0 as well, whereas the forms of Set without an alpha argument make the colour
    // opaque.
    void Clear() { Set(0.0f, 0.0f, 0.0f, 0.0f); }
    // Limits the four channels to 0 to 1 in place, so 1.5 becomes 1 and -0.2 becomes 0. A channel
    // that is not a number fails both comparisons and stays as it is. The setters don't call this,
    // so values out of range remain until a script asks for it.
    void Check() {
        for (int i = 0; i < 4; ++i) {
            float &c = Floats(*this)[i];
            c = c > 1.0f ? 1.0f : c < 0.0f ? 0.0f : c;
        }
    }
    void Set(float iR, float iG, float iB, float iA) {
        r = iR;
        g = iG;
        b = iB;
        a = iA;
    }
    void Set(float iR, float iG, float iB) { Set(iR, iG, iB, 1.0f); }
    void Set(float iGrey) { Set(iGrey, iGrey, iGrey, 1.0f); }
    // The assignment goes through the base because the unpacked colour is a YxColor, which the
    // assignment of ScriptColor itself would not take.
    void Set(ZMDWORD iPacked) { static_cast<YxColor &>(*this) = YxColor(iPacked); }
    // The products are floats, which selects the four-float Set. There is no clamping: 510 gives
    // about 2.0.
    void Set(int iR, int iG, int iB, int iA) { Set(iR * kByte, iG * kByte, iB * kByte, iA * kByte); }
    void Set(int iR, int iG, int iB) { Set(iR * kByte, iG * kByte, iB * kByte, 1.0f); }
    // Sets the top byte, where Pack below also puts alpha, so 0x80123456 becomes 0xFF123456.
    ZMDWORD GetRGB() const { return GetRGBA() | 0xFF000000u; }
    // Alpha takes no part, and no root is taken: pure red against pure green gives 2. The result
    // is good for comparing distances, but a threshold has to be squared first.
    float GetSquareDistance(const YxColor &c) const {
        return (r - c.r) * (r - c.r) + (g - c.g) * (g - c.g) + (b - c.b) * (b - c.b);
    }
};

// The four inputs must lie within 0 to 255, since a larger one would spill into its neighbour; the
// two callers bound them first. Red 255, green 128, blue 0 and alpha 255 give 0xFFFF8000.
ZMDWORD Pack(ZMDWORD iR, ZMDWORD iG, ZMDWORD iB, ZMDWORD iA) {
    return iA << 24 | iR << 16 | iG << 8 | iB;
}
// A channel between 0 and 1 as a byte; a channel that is not a number
// counts as 0, so that it packs to a byte as every other value does.
ZMDWORD ChannelByte(float c) {
    // The first test is written as a negation so that a value that is not a number takes the 0
    // branch; c <= 0 would be false for it and let it through to the rounding.
    const float clamped = !(c > 0.0f) ? 0.0f : c > 1.0f ? 1.0f : c;
    // Rounds to the nearest byte instead of cutting off: 0.5 gives 127.5 and so 128.
    return ZMDWORD(std::lround(clamped * 255.0f));
}
ZMDWORD ConvertFloats(float iR, float iG, float iB, float iA) {
    return Pack(ChannelByte(iR), ChannelByte(iG), ChannelByte(iB), ChannelByte(iA));
}
// Limits before the cast, because a negative int cast to unsigned would become a huge number and
// overwrite the other channels: -5 gives 0, 300 gives 255.
ZMDWORD ChannelInt(int c) {
    return ZMDWORD(c < 0 ? 0 : c > 255 ? 255 : c);
}
// Uses the same byte order as ConvertFloats, so ints 255, 128, 0, 255 and floats 1, 0.5, 0, 1 pack
// to the same value.
ZMDWORD ConvertInts(int iR, int iG, int iB, int iA) {
    return Pack(ChannelInt(iR), ChannelInt(iG), ChannelInt(iB), ChannelInt(iA));
}

// Shorthands for the tables: this one wraps a free function, M_ a member function. The function is
// a template argument, so every one gets a thunk of its own.
template <auto F> ZSLFunctionPointer G() {
    return ZSLGlobalThunk<F>();
}
template <auto M> ZSLFunctionPointer M_() {
    return ZSLMethodThunk<M>();
}

// Set has six overloads, and a template argument deduced with auto can't choose among them.
// Casting to one of these pointer types picks the signature; a new overload needs a new typedef
// and a new row.
typedef void (ScriptColor::*SetFloats4)(float, float, float, float);
typedef void (ScriptColor::*SetFloats3)(float, float, float);
typedef void (ScriptColor::*SetFloat)(float);
typedef void (ScriptColor::*SetPacked)(ZMDWORD);
typedef void (ScriptColor::*SetInts4)(int, int, int, int);
typedef void (ScriptColor::*SetInts3)(int, int, int);

} // namespace

// Registers the rectangle in the order constructors, fields, methods, comparisons.
void ZSLManager::RegisterRectMethods() {
    using S = ScriptRect;
    // Two rows share one name and are told apart by their parameter types. There is no destructor
    // row, unlike for the attribute description, which owns a string.
    static const ZSLBinding kConstructors[] = {
        {"__newYxRect", ZSLConstructorThunk<YxRect>(), "void", {}},
        {"__newYxRect",
         ZSLConstructorThunk<YxRect, float, float, float, float>(),
         "void",
         {"float", "float", "float", "float"}},
    };
    ZSLRegisterGlobals(*this, kConstructors);
    // Just names are passed and no offsets, so the order here has to follow that of the floats in
    // YxRect.
    static const char *const kMembers[] = {"left", "top", "right", "bottom"};
    ZSLRegisterFloatMembers(*this, "YxRect", kMembers);
    // These shared parameter texts point to literals, so the static table below stays valid after
    // the local pointers are gone.
    const char *const v = "const Yx2DVector& v";
    const char *const t = "const Yx2DVector& t";
    const char *const clip = "const YxRect& cliprect";
    // Rows with the same script name are overloads, and their results may differ: IsInside gives
    // an int of 0 to 2 for a rectangle but a BOOL for a point, and Clip returns a BOOL for a
    // rectangle but nothing for a point, which it changes. Rows taken from S and from YxRect mix
    // freely, since both work on the same object.
    static const ZSLBinding kMethods[] = {
        {"SetWidth", M_<&YxRect::SetWidth>(), "void", {"float w"}},
        {"GetWidth", M_<&YxRect::GetWidth>(), "float", {}},
        {"SetHeight", M_<&YxRect::SetHeight>(), "void", {"float h"}},
        {"GetHeight", M_<&YxRect::GetHeight>(), "float", {}},
        {"GetHCenter", M_<&YxRect::GetHCenter>(), "float", {}},
        {"GetVCenter", M_<&YxRect::GetVCenter>(), "float", {}},
        {"SetSize", M_<&YxRect::SetSize>(), "void", {v}},
        {"GetSize", M_<&YxRect::GetSize>(), "Yx2DVector", {}},
        {"SetHalfSize", M_<&S::SetHalfSize>(), "void", {v}},
        {"GetHalfSize", M_<&YxRect::GetHalfSize>(), "Yx2DVector", {}},
        {"SetCenter", M_<&S::SetCenterOnly>(), "void", {v}},
        {"GetCenter", M_<&YxRect::GetCenter>(), "Yx2DVector", {}},
        {"SetTopLeft", M_<&YxRect::SetTopLeft>(), "void", {v}},
        {"GetTopLeft", M_<&S::TopLeft>(), "Yx2DVector&", {}},
        {"SetBottomRight", M_<&YxRect::SetBottomRight>(), "void", {v}},
        {"GetBottomRight", M_<&S::BottomRight>(), "Yx2DVector&", {}},
        {"Clear", M_<&S::Clear>(), "void", {}},
        {"SetCorners",
         M_<&S::SetCornerPoints>(),
         "void",
         {"const Yx2DVector& topleft", "const Yx2DVector& bottomright"}},
        {"SetCorners", M_<&S::SetCornerValues>(), "void", {"float l", "float t", "float r", "float b"}},
        {"SetDimension",
         M_<&S::SetDimensionPoints>(),
         "void",
         {"const Yx2DVector& position", "const Yx2DVector& size"}},
        {"SetDimension", M_<&S::SetDimensionValues>(), "void", {"float x", "float y", "float w", "float h"}},
        {"SetCenter",
         M_<&S::SetCenterPoints>(),
         "void",
         {"const Yx2DVector& center", "const Yx2DVector& halfsize"}},
        {"SetCenter", M_<&S::SetCenterValues>(), "void", {"float cx", "float cy", "float hw", "float hh"}},
        {"Bounding", M_<&S::BoundingOf>(), "void", {"const Yx2DVector& p1", "const Yx2DVector& p2"}},
        {"Normalize", M_<&S::Normalize>(), "void", {}},
        {"Move", M_<&YxRect::Move>(), "void", {"const Yx2DVector& pos"}},
        {"Translate", M_<&YxRect::Translate>(), "void", {t}},
        {"HMove", M_<&YxRect::HMove>(), "void", {"float h"}},
        {"VMove", M_<&YxRect::VMove>(), "void", {"float v"}},
        {"HTranslate", M_<&YxRect::HTranslate>(), "void", {"float h"}},
        {"VTranslate", M_<&YxRect::VTranslate>(), "void", {"float v"}},
        {"TransformFromHomogeneous",
         M_<&S::PointFromHomogeneous>(),
         "void",
         {"Yx2DVector& dest", "const Yx2DVector& srchom"}},
        {"Scale", M_<&YxRect::Scale>(), "void", {"const Yx2DVector& s"}},
        {"Inflate", M_<&YxRect::Inflate>(), "void", {"const Yx2DVector& pt"}},
        {"Interpolate", M_<&YxRect::Interpolate>(), "void", {"float value", "const YxRect& a"}},
        {"Merge", M_<&YxRect::Merge>(), "void", {"const YxRect& a"}},
        {"IsInside", M_<&S::IsInsideRect>(), "int", {clip}},
        {"IsOutside", M_<&S::IsOutside>(), "BOOL", {clip}},
        {"IsInside", M_<&S::IsInsidePoint>(), "BOOL", {"const Yx2DVector& pt"}},
        {"IsNull", M_<&S::IsNullRect>(), "BOOL", {}},
        {"Clip", M_<&S::ClipRect>(), "BOOL", {clip}},
        {"Clip",
         M_<&S::ClipPoint>(),
         "void",
         {"Yx2DVector& pt = NODEFAULT", "BOOL excluderightbottom = TRUE"}},
        {"Transform",
         M_<&S::TransformRects>(),
         "void",
         {"const YxRect& destScreen", "const YxRect& srcScreen"}},
        {"Transform",
         M_<&S::TransformSizes>(),
         "void",
         {"const Yx2DVector& destScreenSize", "const Yx2DVector& srcScreenSize"}},
        {"TransformToHomogeneous", M_<&YxRect::TransformToHomogeneous>(), "void", {"const YxRect& screen"}},
        {"TransformFromHomogeneous",
         M_<&YxRect::TransformFromHomogeneous>(),
         "void",
         {"const YxRect& screen"}},
        {"+=", M_<&S::AddAssign>(), "YxRect&", {t}},
        {"-=", M_<&S::SubtractAssign>(), "YxRect&", {t}},
        {"*=", M_<&S::MultiplyAssign>(), "YxRect&", {t}},
        {"/=", M_<&S::DivideAssign>(), "YxRect&", {t}},
    };
    ZSLRegisterMethods(*this, "YxRect", kMethods);
    // Comparisons are global functions of two operands, while the assigning operators above are
    // methods of the left one.
    static const ZSLBinding kGlobals[] = {
        {"==", G<&Equal<YxRect>>(), "int", {"const YxRect& r1", "const YxRect& r2"}},
        {"!=", G<&NotEqual<YxRect>>(), "int", {"const YxRect& r1", "const YxRect& r2"}},
    };
    ZSLRegisterGlobals(*this, kGlobals);
}

void ZSLManager::RegisterColorMethods() {
    using S = ScriptColor;
    // The same layout rule as for the rectangle: the order must be that of the floats in the
    // colour, which Check also walks by index.
    static const char *const kMembers[] = {"r", "g", "b", "a"};
    ZSLRegisterFloatMembers(*this, "YxColor", kMembers);
    // Constructors that YxColor offers are used directly; S supplies the grey, the three-float and
    // the integer forms. A single ZMDWORD is read as a packed colour and a single float as a grey,
    // so the script type of a lone argument changes the result.
    static const ZSLBinding kConstructors[] = {
        {"__newYxColor", ZSLConstructorThunk<YxColor>(), "void", {}},
        {"__newYxColor", ZSLConstructorThunk<YxColor, ZMDWORD>(), "void", {"ZMDWORD"}},
        {"__newYxColor", ZSLConstructorThunk<S, float>(), "void", {"float"}},
        {"__newYxColor", ZSLConstructorThunk<S, float, float, float>(), "void", {"float", "float", "float"}},
        {"__newYxColor",
         ZSLConstructorThunk<YxColor, float, float, float, float>(),
         "void",
         {"float", "float", "float", "float"}},
        {"__newYxColor", ZSLConstructorThunk<S, int, int, int>(), "void", {"int", "int", "int"}},
        {"__newYxColor", ZSLConstructorThunk<S, int, int, int, int>(), "void", {"int", "int", "int", "int"}},
    };
    ZSLRegisterGlobals(*this, kConstructors);
    const char *const c = "const YxColor& v";
    // The operators *= and /= appear twice, once with a colour and once with a number.
    static const ZSLBinding kMethods[] = {
        {"Clear", M_<&S::Clear>(), "void", {}},
        {"Check", M_<&S::Check>(), "void", {}},
        {"Set",
         M_<static_cast<SetFloats4>(&S::Set)>(),
         "void",
         {"const float _r", "const float _g", "const float _b", "const float _a"}},
        {"Set",
         M_<static_cast<SetFloats3>(&S::Set)>(),
         "void",
         {"const float _r", "const float _g", "const float _b"}},
        {"Set", M_<static_cast<SetFloat>(&S::Set)>(), "void", {"const float _r"}},
        {"Set", M_<static_cast<SetPacked>(&S::Set)>(), "void", {"const ZMDWORD col"}},
        {"Set",
         M_<static_cast<SetInts4>(&S::Set)>(),
         "void",
         {"const int _r", "const int _g", "const int _b", "const int _a"}},
        {"Set",
         M_<static_cast<SetInts3>(&S::Set)>(),
         "void",
         {"const int _r", "const int _g", "const int _b"}},
        {"GetRGBA", M_<&YxColor::GetRGBA>(), "ZMDWORD", {}},
        {"GetRGB", M_<&S::GetRGB>(), "ZMDWORD", {}},
        {"GetSquareDistance", M_<&S::GetSquareDistance>(), "float", {"const YxColor& color"}},
        {"+=", M_<&S::AddAssign<YxColor>>(), "YxColor&", {c}},
        {"-=", M_<&S::SubtractAssign<YxColor>>(), "YxColor&", {c}},
        {"*=", M_<&S::MultiplyAssign<YxColor>>(), "YxColor&", {c}},
        {"/=", M_<&S::DivideAssign<YxColor>>(), "YxColor&", {c}},
        {"*=", M_<&S::ScaleAssign>(), "YxColor&", {"float s"}},
        {"/=", M_<&S::DivideScalarAssign>(), "YxColor&", {"float s"}},
    };
    ZSLRegisterMethods(*this, "YxColor", kMethods);
    const char *const c1 = "const YxColor& col1";
    const char *const c2 = "const YxColor& col2";
    // The product with a number is declared with the colour first, so a script writes col * 0.5f.
    static const ZSLBinding kGlobals[] = {
        {"-", G<&Binary<Subtract, YxColor>>(), "YxColor", {c1, c2}},
        {"*", G<&Binary<Multiply, YxColor>>(), "YxColor", {c1, c2}},
        {"+", G<&Binary<Add, YxColor>>(), "YxColor", {c1, c2}},
        {"/", G<&Binary<Divide, YxColor>>(), "YxColor", {c1, c2}},
        {"*", G<&Scale<YxColor>>(), "YxColor", {"const YxColor& col", "float s"}},
        {"==", G<&Equal<YxColor>>(), "int", {c1, c2}},
        {"!=", G<&NotEqual<YxColor>>(), "int", {c1, c2}},
    };
    ZSLRegisterGlobals(*this, kGlobals);
    // Convert needs no colour to work on, so its rows wrap free functions and have a table apart
    // from the methods. A missing alpha means opaque in both forms, 1.0f for floats and 255 for
    // ints.
    static const ZSLBinding kStatics[] = {
        {"Convert",
         G<&ConvertFloats>(),
         "ZMDWORD",
         {"float _r = NODEFAULT", "float _g = NODEFAULT", "float _b = NODEFAULT", "float _a = 1.0f"}},
        {"Convert",
         G<&ConvertInts>(),
         "ZMDWORD",
         {"int _r = NODEFAULT", "int _g = NODEFAULT", "int _b = NODEFAULT", "int _a = 255"}},
    };
    // The final TRUE sets this call apart from the one for kMethods: these rows belong to the
    // class name but take no object.
    ZSLRegisterMethods(*this, "YxColor", kStatics, TRUE);
}
