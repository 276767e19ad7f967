// The vectors "Vector", "Vector4" and "Vector2D": constructors, members,
// methods and operators, and the global functions that take them.

#include "foundation/geometry/YxGeometry.h"
#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxVector.h"
#include "script/bindings/ZSLMathBindings.h"

#include <cmath>

namespace {

using namespace zslmath;

// A default vector sets z only: scripts may rely on x and y keeping what
// their storage held.
YxVector *NewVector(YxVector *oStorage) {
    // Null storage is passed back untouched, so the caller sees the same null it gave.
    if (oStorage)
        oStorage->z = 0.0f;
    return oStorage;
}

// The methods run directly on a YxVector in script storage, which reserves 12 bytes for it. The
// wrapper must therefore add no data member and no virtual method, or the layout would no longer
// match.
struct ScriptVector : Compound<YxVector> {
    void Absolute() {
        x = std::fabs(x);
        y = std::fabs(y);
        z = std::fabs(z);
    }
    void Set(float X, float Y, float Z) {
        x = X;
        y = Y;
        z = Z;
    }
    // Magnitude takes the root of this value, so comparing lengths through it saves a square root:
    // (1, 2, 2) gives 9 here and 3 there.
    float SquareMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SquareMagnitude()); }
    float Dot(const YxVector &v) const { return x * v.x + y * v.y + z * v.z; }
    // Returns a reference so that scripts can assign through the index as well as read. The 3 is
    // the number of components and has to match the vector type.
    float &At(int i) { return ZSLElement<float>(*this, i, 3); }
};

// Shared by InvSquareMagnitudeOf and ReflectOf, and registered for scripts as "DotProduct".
float Dot3(const YxVector &a, const YxVector &b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The smallest component by signed value, not by size: (-5, 2, 3) gives -5. As std::fmin prefers a
// number to a NaN, a NaN component is passed over unless all three are NaN.
float MinComponent(const YxVector &v) {
    return std::fmin(std::fmin(v.x, v.y), v.z);
}
float MaxComponent(const YxVector &v) {
    return std::fmax(std::fmax(v.x, v.y), v.z);
}
// Works on each component by itself, so the result may equal neither input: (1, 5, 3) and (4, 2,
// 3) give (1, 2, 3). Together with MaximizeOf this yields the corners of the box around two
// points.
YxVector MinimizeOf(const YxVector &a, const YxVector &b) {
    return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
}
YxVector MaximizeOf(const YxVector &a, const YxVector &b) {
    return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
}
YxVector InterpolateOf(float step, const YxVector &a, const YxVector &b) {
    return {a.x + step * (b.x - a.x), a.y + step * (b.y - a.y), a.z + step * (b.z - a.z)};
}
// For (0, 3, 4) the result is 1 / 25 = 0.04. There is no test for a zero vector; in IEEE
// arithmetic that division gives infinity, so callers that may hold one have to check first.
float InvSquareMagnitudeOf(const YxVector &v) {
    return 1.0f / Dot3(v, v);
}
// The order of the arguments matters: (1, 0, 0) and (0, 1, 0) give (0, 0, 1), and swapping them
// flips the sign. Parallel vectors give zero.
YxVector Cross3(const YxVector &a, const YxVector &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Mirrors a about the axis b, which must have unit length. For a = (1, 1, 0) and b = (0, 1, 0),
// twice is 2 and the result is (-1, 1, 0): the part along b stays and the rest turns round. This
// is the opposite sign of a bounce off a plane with normal b. With b = (0, 2, 0) the y would come
// out as 7.
YxVector ReflectOf(const YxVector &a, const YxVector &b) {
    const float twice = 2.0f * Dot3(a, b);
    return {twice * b.x - a.x, twice * b.y - a.y, twice * b.z - a.z};
}
// Returns a new vector and leaves its argument alone, whereas the method "Absolute" changes the
// vector it is called on.
YxVector AbsoluteOf(const YxVector &v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// Like ScriptVector, a view onto script storage, here 16 bytes, so it must not add data of its
// own.
struct ScriptVector4 : Compound<YxVector4> {
    // The qualified name is essential: a plain Set would find this method again and recurse
    // without end.
    void Set(float X, float Y, float Z, float W) { YxVector4::Set(X, Y, Z, W); }
    // The fourth component takes no part: (1, 2, 3, 4) with (1, 1, 1, 1) gives 6, not 10.
    float Dot(const YxVector4 &v) const { return x * v.x + y * v.y + z * v.z; }
    // Copies three components and keeps w as it was, so assigning (1, 2, 3) to (9, 9, 9, 5) leaves
    // (1, 2, 3, 5).
    YxVector4 &Assign(const YxVector &v) {
        x = v.x;
        y = v.y;
        z = v.z;
        return *this;
    }
    float &At(int i) { return ZSLElement<float>(*this, i, 4); }
};

// Holds the two-component operators as methods, where the other vectors have most of theirs as
// global functions. The arithmetic and comparisons pass Base() to the shared templates and return
// fresh values, leaving both operands unchanged.
struct ScriptVector2D : Compound<Yx2DVector> {
    float &At(int i) { return ZSLElement<float>(*this, i, 2); }
    Yx2DVector Sum(const Yx2DVector &v) const { return Binary<Add>(Base(), v); }
    Yx2DVector Difference(const Yx2DVector &v) const { return Binary<Subtract>(Base(), v); }
    Yx2DVector Product(const Yx2DVector &v) const { return Binary<Multiply>(Base(), v); }
    Yx2DVector Quotient(const Yx2DVector &v) const { return Binary<Divide>(Base(), v); }
    Yx2DVector Scaled(float f) const { return Scale(Base(), f); }
    Yx2DVector Divided(float f) const { return DivideScalar(Base(), f); }
    bool IsLess(const Yx2DVector &v) const { return Less(Base(), v); }
    bool IsLessOrEqual(const Yx2DVector &v) const { return LessOrEqual(Base(), v); }
    bool IsEqual(const Yx2DVector &v) const { return Equal(Base(), v); }
    bool IsNotEqual(const Yx2DVector &v) const { return NotEqual(Base(), v); }
    // Qualified for the same reason as Set in ScriptVector4: the unqualified name would call this
    // wrapper itself.
    float Magnitude() const { return Yx2DVector::Magnitude(); }
    float SquareMagnitude() const { return Yx2DVector::SquareMagnitude(); }
    // A zero vector has no direction and stays as it is.
    Yx2DVector &Normalize() {
        // For (3, 4) the length is 5 and both components are scaled by 0.2, giving (0.6, 0.8). The
        // test is for exactly zero, so a very short vector is still scaled.
        const float length = Magnitude();
        if (length != 0.0f)
            ScaleAssign(1.0f / length);
        // Hands back the vector itself, matching the "Yx2DVector&" in its signature text, so a
        // script can go on using the result in the same expression.
        return *this;
    }
    // The two setters have different names here so that each has one unambiguous address for the
    // binding table. Both are registered as "Set" and told apart by their parameter types.
    void SetFloats(float X, float Y) { Set(X, Y); }
    void SetInts(int X, int Y) { Set(X, Y); }
    float Dot(const Yx2DVector &v) const { return Yx2DVector::Dot(v); }
    // Takes no second vector: it returns this one turned by 90 degrees, counterclockwise when y
    // points up. (3, 4) becomes (-4, 3), with the length kept.
    Yx2DVector Cross() const { return {-y, x}; }
    float Min() const { return std::fmin(x, y); }
    float Max() const { return std::fmax(x, y); }
    // Gives the shared templates the engine type to work on, so that they do not deduce the
    // wrapper type from the object.
    const Yx2DVector &Base() const { return *this; }
};

// Both components the one value.
struct Square2DVector : Yx2DVector {
    // A separate type lets the constructor thunk offer a form with one float. It adds no data and
    // so fits the 8 bytes that scripts reserve for a Yx2DVector.
    explicit Square2DVector(float f) : Yx2DVector(f, f) {}
};

// Divides the scalar by each component: 12 over (3, 4) gives (4, 3). Components must be nonzero
// for a finite result.
Yx2DVector ScalarOver(float f, const Yx2DVector &v) {
    return {f / v.x, f / v.y};
}

// Shortens the binding tables. The function is a template argument, so each one gets its own thunk
// and must be known at compile time; an overloaded name needs a cast to select one.
template <auto F> ZSLFunctionPointer G() {
    return ZSLGlobalThunk<F>();
}
template <auto M> ZSLFunctionPointer M_() {
    return ZSLMethodThunk<M>();
}

// Parameter texts shared by the tables. Each row still has to list them in the order in which its
// C++ function takes its arguments.
const char *const kV = "const YxVector& v";
const char *const kV1 = "const YxVector& v1";
const char *const kV2 = "const YxVector& v2";

} // namespace

// Registers constructors, members, methods and globals in turn, all tied to the engine name
// "YxVector" from the value type table.
void ZSLManager::RegisterVectorMethods() {
    using S = ScriptVector;
    // The texts are plain strings, so the compiler cannot compare them with the functions beside
    // them: a changed signature needs its text changed by hand. The storage pointer that NewVector
    // takes does not appear in its empty parameter list.
    static const ZSLBinding kConstructors[] = {
        {"__newYxVector", G<&NewVector>(), "void", {}},
        {"__newYxVector", ZSLConstructorThunk<YxVector, float>(), "void", {"float iF"}},
        {"__newYxVector",
         ZSLConstructorThunk<YxVector, float, float, float>(),
         "void",
         {"float iX", "float iY", "float iZ"}},
    };
    ZSLRegisterGlobals(*this, kConstructors);
    // The list carries names without offsets, so keep it in the order in which the floats lie in
    // the vector.
    static const char *const kMembers[] = {"x", "y", "z"};
    ZSLRegisterFloatMembers(*this, "YxVector", kMembers);
    // Some operators occur twice, such as "*=" with a vector and with a float, and differ only in
    // their parameter text. "Normalize" here returns nothing and works on the object, while the
    // global of that name returns a vector.
    static const ZSLBinding kMethods[] = {
        {"Absolute", M_<&S::Absolute>(), "void", {}},
        {"Set", M_<&S::Set>(), "void", {"float X", "float Y", "float Z"}},
        {"Magnitude", M_<&S::Magnitude>(), "float", {}},
        {"SquareMagnitude", M_<&S::SquareMagnitude>(), "float", {}},
        {"Dot", M_<&S::Dot>(), "float", {"const YxVector& iV"}},
        {"Normalize", M_<&YxVector::Normalize>(), "void", {}},
        {"Rotate", M_<&YxVector::Rotate>(), "void", {"const YxMatrix& M"}},
        {"[]", M_<&S::At>(), "float&", {"int i"}},
        {"+=", M_<&S::AddAssign<YxVector>>(), "YxVector&", {kV}},
        {"-=", M_<&S::SubtractAssign<YxVector>>(), "YxVector&", {kV}},
        {"*=", M_<&S::MultiplyAssign<YxVector>>(), "YxVector&", {kV}},
        {"/=", M_<&S::DivideAssign<YxVector>>(), "YxVector&", {kV}},
        {"*=", M_<&S::ScaleAssign>(), "YxVector&", {"float s"}},
        {"/=", M_<&S::DivideScalarAssign>(), "YxVector&", {"float s"}},
        {"+", M_<&S::PlusScalar>(), "YxVector", {"float s"}},
        {"-", M_<&S::MinusScalar>(), "YxVector", {"float s"}},
    };
    ZSLRegisterMethods(*this, "YxVector", kMethods);
    // Unary and binary "+" and "-" share a name and differ by parameter count. The casts on
    // SquareMagnitude, Magnitude, Normalize and Rotate pick one overload, since an overloaded name
    // alone cannot serve as a template argument. The comparisons declare "int" here, whereas those
    // of Yx2DVector declare "bool".
    static const ZSLBinding kGlobals[] = {
        {"+", G<&Plus<YxVector>>(), "const YxVector", {kV}},
        {"-", G<&Negate<YxVector>>(), "const YxVector", {kV}},
        {"+", G<&Binary<Add, YxVector>>(), "const YxVector", {kV1, kV2}},
        {"-", G<&Binary<Subtract, YxVector>>(), "const YxVector", {kV1, kV2}},
        {"*", G<&Scale<YxVector>>(), "const YxVector", {kV, "float s"}},
        {"*", G<&ScaleFirst<YxVector>>(), "const YxVector", {"float s", kV}},
        {"/", G<&DivideScalar<YxVector>>(), "const YxVector", {kV, "float s"}},
        {"*", G<&Binary<Multiply, YxVector>>(), "const YxVector", {kV1, kV2}},
        {"/", G<&Binary<Divide, YxVector>>(), "const YxVector", {kV1, kV2}},
        {"<", G<&Less<YxVector>>(), "int", {kV1, kV2}},
        {"<=", G<&LessOrEqual<YxVector>>(), "int", {kV1, kV2}},
        {"==", G<&Equal<YxVector>>(), "int", {kV1, kV2}},
        {"!=", G<&NotEqual<YxVector>>(), "int", {kV1, kV2}},
        {"Min", G<&MinComponent>(), "float", {kV}},
        {"Max", G<&MaxComponent>(), "float", {kV}},
        {"Minimize", G<&MinimizeOf>(), "const YxVector", {kV1, kV2}},
        {"Maximize", G<&MaximizeOf>(), "const YxVector", {kV1, kV2}},
        {"Interpolate", G<&InterpolateOf>(), "const YxVector", {"float step", kV1, kV2}},
        {"SquareMagnitude",
         G<static_cast<float (*)(const YxVector &)>(&::SquareMagnitude)>(),
         "float",
         {"const YxVector& iV"}},
        {"Magnitude",
         G<static_cast<float (*)(const YxVector &)>(&::Magnitude)>(),
         "float",
         {"const YxVector& iV"}},
        {"InvSquareMagnitude", G<&InvSquareMagnitudeOf>(), "float", {"const YxVector& iV"}},
        {"InvMagnitude", G<&::InvMagnitude>(), "float", {"const YxVector& iV"}},
        {"Normalize",
         G<static_cast<YxVector (*)(const YxVector &)>(&::Normalize)>(),
         "YxVector",
         {"const YxVector& iV"}},
        {"DotProduct", G<&Dot3>(), "float", {"const YxVector& iiV1", "const YxVector& iiV2"}},
        {"CrossProduct", G<&Cross3>(), "YxVector", {"const YxVector& iiV1", "const YxVector& iiV2"}},
        {"Reflect", G<&ReflectOf>(), "YxVector", {"const YxVector& iiV1", "const YxVector& iiV2"}},
        {"Absolute", G<&AbsoluteOf>(), "YxVector", {"const YxVector& iiV1"}},
        {"Rotate",
         G<static_cast<YxVector (*)(const YxMatrix &, const YxVector &)>(&::Rotate)>(),
         "YxVector",
         {"const YxMatrix& iM", "const YxVector& iPt"}},
        {"Rotate",
         G<static_cast<YxVector (*)(const YxVector &, const YxVector &, float)>(&::Rotate)>(),
         "YxVector",
         {"const YxVector& iV", "const YxVector&", "float"}},
    };
    ZSLRegisterGlobals(*this, kGlobals);
}

// The value type table names YxVector as the base of this type, so what follows supplies w and the
// versions that need four components or return a YxVector4.
void ZSLManager::RegisterVector4Methods() {
    using S = ScriptVector4;
    const char *const v4 = "const YxVector4& v";
    static const ZSLBinding kConstructors[] = {
        {"__newYxVector4", ZSLConstructorThunk<YxVector4>(), "void", {}},
        {"__newYxVector4", ZSLConstructorThunk<YxVector4, float>(), "void", {"float iF"}},
        {"__newYxVector4",
         ZSLConstructorThunk<YxVector4, float, float, float, float>(),
         "void",
         {"float iX", "float iY", "float iZ", "float iW"}},
    };
    ZSLRegisterGlobals(*this, kConstructors);
    // Only w is added, because x, y and z are registered on the base. Its offset is 12 bytes,
    // behind three floats of 4 bytes each.
    RegisterMember("YxVector4", "w", "float", 12);
    // The compound operators come in two sets, one taking a YxVector4 and one a YxVector. Each
    // thunk's template argument must agree with the parameter text in its row.
    static const ZSLBinding kMethods[] = {
        {"Set", M_<&S::Set>(), "void", {"float X", "float Y", "float Z", "float W"}},
        {"Dot", M_<&S::Dot>(), "float", {"const YxVector4& iV"}},
        {"=", M_<&S::Assign>(), "YxVector4&", {kV}},
        {"[]", M_<&S::At>(), "float&", {"int i"}},
        {"+=", M_<&S::AddAssign<YxVector4>>(), "YxVector4&", {v4}},
        {"-=", M_<&S::SubtractAssign<YxVector4>>(), "YxVector4&", {v4}},
        {"*=", M_<&S::MultiplyAssign<YxVector4>>(), "YxVector4&", {v4}},
        {"/=", M_<&S::DivideAssign<YxVector4>>(), "YxVector4&", {v4}},
        {"+=", M_<&S::AddAssign<YxVector>>(), "YxVector4&", {kV}},
        {"-=", M_<&S::SubtractAssign<YxVector>>(), "YxVector4&", {kV}},
        {"*=", M_<&S::MultiplyAssign<YxVector>>(), "YxVector4&", {kV}},
        {"/=", M_<&S::DivideAssign<YxVector>>(), "YxVector4&", {kV}},
        {"*=", M_<&S::ScaleAssign>(), "YxVector4&", {"float s"}},
        {"/=", M_<&S::DivideScalarAssign>(), "YxVector4&", {"float s"}},
        {"+", M_<&S::PlusScalar>(), "YxVector4", {"float s"}},
        {"-", M_<&S::MinusScalar>(), "YxVector4", {"float s"}},
    };
    ZSLRegisterMethods(*this, "YxVector4", kMethods);
    const char *const a = "const YxVector4& v1";
    const char *const b = "const YxVector4& v2";
    // Has "==" and "!=" but no ordering operators, unlike the table for YxVector.
    static const ZSLBinding kGlobals[] = {
        {"+", G<&Plus<YxVector4>>(), "const YxVector4", {v4}},
        {"-", G<&Negate<YxVector4>>(), "const YxVector4", {v4}},
        {"+", G<&Binary<Add, YxVector4>>(), "const YxVector4", {a, b}},
        {"-", G<&Binary<Subtract, YxVector4>>(), "const YxVector4", {a, b}},
        {"*", G<&Scale<YxVector4>>(), "const YxVector4", {v4, "float s"}},
        {"*", G<&ScaleFirst<YxVector4>>(), "const YxVector4", {"float s", v4}},
        {"/", G<&DivideScalar<YxVector4>>(), "const YxVector4", {v4, "float s"}},
        {"*", G<&Binary<Multiply, YxVector4>>(), "const YxVector4", {a, b}},
        {"/", G<&Binary<Divide, YxVector4>>(), "const YxVector4", {a, b}},
        {"==", G<&Equal<YxVector4>>(), "int", {a, b}},
        {"!=", G<&NotEqual<YxVector4>>(), "int", {a, b}},
    };
    ZSLRegisterGlobals(*this, kGlobals);
}

// Binary operators with the vector on the left are methods here; only those with a float on the
// left have to be global functions.
void ZSLManager::RegisterVector2DMethods() {
    using S = ScriptVector2D;
    const char *const v = "const Yx2DVector& v";
    // The form with one float goes through Square2DVector, so 3 makes (3, 3). The integer pair has
    // its own row beside the float pair and calls the constructor that takes ints.
    static const ZSLBinding kConstructors[] = {
        {"__newYx2DVector", ZSLConstructorThunk<Yx2DVector>(), "void", {}},
        {"__newYx2DVector", ZSLConstructorThunk<Square2DVector, float>(), "void", {"float"}},
        {"__newYx2DVector", ZSLConstructorThunk<Yx2DVector, float, float>(), "void", {"float", "float"}},
        {"__newYx2DVector", ZSLConstructorThunk<Yx2DVector, int, int>(), "void", {"int", "int"}},
    };
    ZSLRegisterGlobals(*this, kConstructors);
    static const char *const kMembers[] = {"x", "y"};
    ZSLRegisterFloatMembers(*this, "Yx2DVector", kMembers);
    // "*" and "/" each appear with a vector and with a float. Sum, Product and the like return new
    // values, while the compound forms and "Normalize" return a reference to the vector they
    // changed.
    static const ZSLBinding kMethods[] = {
        {"[]", M_<&S::At>(), "float&", {"int i"}},
        {"+=", M_<&S::AddAssign<Yx2DVector>>(), "Yx2DVector&", {v}},
        {"-=", M_<&S::SubtractAssign<Yx2DVector>>(), "Yx2DVector&", {v}},
        {"*=", M_<&S::MultiplyAssign<Yx2DVector>>(), "Yx2DVector&", {v}},
        {"/=", M_<&S::DivideAssign<Yx2DVector>>(), "Yx2DVector&", {v}},
        {"*=", M_<&S::ScaleAssign>(), "Yx2DVector&", {"float s"}},
        {"/=", M_<&S::DivideScalarAssign>(), "Yx2DVector&", {"float s"}},
        {"+", M_<&S::Sum>(), "Yx2DVector", {v}},
        {"-", M_<&S::Difference>(), "Yx2DVector", {v}},
        {"*", M_<&S::Product>(), "Yx2DVector", {v}},
        {"/", M_<&S::Quotient>(), "Yx2DVector", {v}},
        {"*", M_<&S::Scaled>(), "Yx2DVector", {"float f"}},
        {"/", M_<&S::Divided>(), "Yx2DVector", {"float f"}},
        {"<", M_<&S::IsLess>(), "bool", {v}},
        {"<=", M_<&S::IsLessOrEqual>(), "bool", {v}},
        {"==", M_<&S::IsEqual>(), "bool", {v}},
        {"!=", M_<&S::IsNotEqual>(), "bool", {v}},
        {"Magnitude", M_<&S::Magnitude>(), "float", {}},
        {"SquareMagnitude", M_<&S::SquareMagnitude>(), "float", {}},
        {"Normalize", M_<&S::Normalize>(), "Yx2DVector&", {}},
        {"Set", M_<&S::SetFloats>(), "void", {"float x", "float y"}},
        {"Set", M_<&S::SetInts>(), "void", {"int x", "int y"}},
        {"Dot", M_<&S::Dot>(), "float", {"const Yx2DVector& iV"}},
        {"Cross", M_<&S::Cross>(), "Yx2DVector", {}},
        {"Min", M_<&S::Min>(), "float", {}},
        {"Max", M_<&S::Max>(), "float", {}},
    };
    ZSLRegisterMethods(*this, "Yx2DVector", kMethods);
    // A method's left operand is the vector itself, so "2 * v" and "2 / v" can only be offered as
    // globals. The order matters for the division, which is not the method "/" with its operands
    // swapped.
    static const ZSLBinding kGlobals[] = {
        {"*", G<&ScaleFirst<Yx2DVector>>(), "Yx2DVector", {"float f", v}},
        {"/", G<&ScalarOver>(), "Yx2DVector", {"float f", v}},
    };
    ZSLRegisterGlobals(*this, kGlobals);
}
