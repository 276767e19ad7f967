// The matrix "Matrix" with the library's Yx3D matrix functions, and the
// rotation quaternion "Quaternion".

#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxMatrixDecompose.h"
#include "foundation/math/YxQuaternion.h"
#include "script/bindings/ZSLMathBindings.h"

#include <cmath>

namespace {

using namespace zslmath;

// A new matrix is not initialised: scripts see what its storage held.
YxMatrix *NewMatrix(YxMatrix *oStorage) {
    // The storage goes back untouched, so a script has to call Clear, SetIdentity or a projection
    // builder, or write all sixteen elements, before it reads the matrix.
    return oStorage;
}

// The script form of an argument given by address.
template <typename T> T &Pointee(T *iPointer) {
    // The check has to come before the dereference, since a reference cannot stand for null. The
    // exception leaves the binding before the library function is entered.
    if (!iPointer)
        throw std::invalid_argument("null address");
    return *iPointer;
}

// Adds methods but no data, so that a plain YxMatrix in script storage can be used through it. A
// field or a virtual function added here would break that match of layouts.
struct ScriptMatrix : YxMatrix {
    // The qualified name reaches the base method; an unqualified call would find this one again
    // and recurse without end.
    void Clear() { YxMatrix::Clear(); }
    void SetIdentity() { YxMatrix::SetIdentity(); }
    void Orthographic(float iZoom, float iAspect, float iNear, float iFar) {
        // Clear has to come first: only five elements are written below, and the others keep what
        // it leaves in them.
        Clear();
        rows[0].x = iZoom;
        rows[1].y = iZoom * iAspect;
        // With the offset in row 3, depth runs from 0 at iNear to 1 at iFar. For near 1 and far
        // 101 the factors are 0.01 and -0.01, so z = 1 gives 0 and z = 101 gives 1. Equal planes
        // would divide by zero.
        rows[2].z = 1.0f / (iFar - iNear);
        rows[3].z = -iNear / (iFar - iNear);
        rows[3].w = 1.0f;
    }
    void Perspective(float iFov, float iAspect, float iNear, float iFar) {
        Clear();
        // The cotangent of half the angle, which is in radians: a right angle gives 1. It scales x
        // directly, so iFov is the horizontal angle, and y gets the aspect on top. An angle of 0
        // divides by zero.
        const float c = std::cos(iFov * 0.5f) / std::sin(iFov * 0.5f);
        rows[0].x = c;
        rows[1].y = c * iAspect;
        // Depth is 0 at iNear and 1 at iFar after the division by w. For near 1 and far 101 the
        // terms are 1.01 and -1.01: z = 1 gives 0 / 1, and z = 101 gives 101 / 101.
        rows[2].z = iFar / (iFar - iNear);
        rows[3].z = -iNear * iFar / (iFar - iNear);
        // Puts the point's z into the result's w, which makes the later division shrink distant
        // points. The orthographic builders set the w of row 3 instead, so their w stays 1.
        rows[2].w = 1.0f;
    }
    void OrthographicRect(float iLeft, float iRight, float iTop, float iBottom, float iNear, float iFar) {
        Clear();
        rows[0].x = 2.0f / (iRight - iLeft);
        rows[1].y = 2.0f / (iTop - iBottom);
        rows[2].z = 1.0f / (iFar - iNear);
        // The offset centres the rectangle, so that iLeft lands on -1 and iRight on 1. For left 0
        // and right 800 the scale is 0.0025 and the offset -1. In the same way iBottom lands on -1
        // and iTop on 1, even when iTop is the smaller number.
        rows[3].x = -(iRight + iLeft) / (iRight - iLeft);
        rows[3].y = -(iTop + iBottom) / (iTop - iBottom);
        rows[3].z = -iNear / (iFar - iNear);
        rows[3].w = 1.0f;
    }
    void PerspectiveRect(float iLeft, float iRight, float iTop, float iBottom, float iNear, float iFar) {
        Clear();
        rows[0].x = 2.0f * iNear / (iRight - iLeft);
        rows[1].y = 2.0f * iNear / (iTop - iBottom);
        // The rectangle lies on the near plane. Its centring terms sit in row 2, not row 3, so
        // they grow with z and survive the division by w. For left 0, right 2 and near 1 the scale
        // is 1 and the term -1: at z = 1, x = 0 gives -1 and x = 2 gives 1.
        rows[2].x = -(iRight + iLeft) / (iRight - iLeft);
        rows[2].y = -(iTop + iBottom) / (iTop - iBottom);
        rows[2].z = iFar / (iFar - iNear);
        rows[3].z = -iNear * iFar / (iFar - iNear);
        rows[2].w = 1.0f;
    }
    void Recompose(const YxVector *iPos, const YxVector *iScale, const YxQuaternion *iQuat) {
        // All three addresses are checked before the call is entered, so a null one leaves the
        // matrix as it was.
        RecomposeMatrix(Pointee(iPos), Pointee(iScale), Pointee(iQuat));
    }
    void RecomposeEx(const YxVector *iPos, const YxVector *iScale, const YxQuaternion *iQuat,
                     const YxQuaternion *iShear, float iSign) {
        RecomposeMatrixEx(Pointee(iPos), Pointee(iScale), Pointee(iQuat), Pointee(iShear), iSign);
    }
    // Valid rows are 0 to 3. The reference points into the matrix itself, so a script that assigns
    // to a component of m[3] changes the matrix.
    YxVector4 &Row(int i) { return ZSLElement<YxVector4>(*this, i, 4); }
    // Uses the foundation's own comparison, while the quaternion's == further down is the
    // component-wise Equal.
    BOOL Same(const YxMatrix &iMat) const { return *this == iMat; }
    BOOL Other(const YxMatrix &iMat) const { return *this != iMat; }
    YxMatrix &MultiplyAssign(const YxMatrix &iMat) {
        // The left operand is also the destination, so the multiplication reads it from a copy.
        const YxMatrix copy = *this;
        Yx3DMultiplyMatrix(*this, copy, iMat);
        return *this;
    }
    YxMatrix Product(const YxMatrix &iMat) const {
        // A separate destination, so neither operand changes and the left one needs no copy as in
        // MultiplyAssign.
        YxMatrix result;
        Yx3DMultiplyMatrix(result, *this, iMat);
        return result;
    }
};

// Component c of the point (x, y, z, 1) times the matrix.
float Transformed(const YxMatrix &m, const float *p, int c) {
    // Row 3 is added unscaled because the fourth coordinate is 1. With an identity matrix whose
    // row 3 starts with 10, the point (1, 2, 3) gives 11 for c = 0. The three coordinates must lie
    // one after another in memory, as callers pass the address of x.
    return p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c] + m[3][c];
}
// Column 3 is neither computed nor divided by, so a perspective matrix gives the undivided x, y
// and z here. TransformPoint4 also delivers the w needed for that division.
YxVector TransformPoint(const YxMatrix &m, const YxVector &v) {
    return {Transformed(m, &v.x, 0), Transformed(m, &v.x, 1), Transformed(m, &v.x, 2)};
}
// w is taken as 1 and not read.
YxVector4 TransformPoint4(const YxMatrix &m, const YxVector4 &v) {
    return {Transformed(m, &v.x, 0), Transformed(m, &v.x, 1), Transformed(m, &v.x, 2),
            Transformed(m, &v.x, 3)};
}
// Only the order of the operands differs: v * m and m * v give a script the same point, and
// neither stands for a transposed multiplication.
YxVector PointTransformed(const YxVector &v, const YxMatrix &m) {
    return TransformPoint(m, v);
}
YxVector4 Point4Transformed(const YxVector4 &v, const YxMatrix &m) {
    return TransformPoint4(m, v);
}

// The inverses read their input after writing their output: a script that
// passes one matrix as both gets the inverse of the matrix it passed.
void InverseMatrix(YxMatrix &oMat, const YxMatrix &iMat) {
    const YxMatrix copy = iMat;
    Yx3DInverseMatrix(oMat, copy);
}
void InverseMatrix44(YxMatrix &oMat, const YxMatrix &iMat) {
    const YxMatrix copy = iMat;
    Yx3DInverseMatrix44(oMat, copy);
}
// The vector comes by address and is checked before the library call, so a null one leaves oMat
// unchanged.
void MatrixFromRotation(YxMatrix &oMat, const YxVector *iV, float iValue) {
    Yx3DMatrixFromRotation(oMat, Pointee(iV), iValue);
}
void MatrixFromRotationAndOrigin(YxMatrix &oMat, const YxVector *iVector, const YxVector *iOrigin,
                                 float iValue) {
    Yx3DMatrixFromRotationAndOrigin(oMat, Pointee(iVector), Pointee(iOrigin), iValue);
}

// Like ScriptMatrix it adds no data. ScaleAssign, the *= of scripts, comes from Compound.
struct ScriptQuaternion : Compound<YxQuaternion> {
    // The flags pass on unchanged: with both FALSE the matrix keeps its
    // normalised rows, as the foundation does.
    void FromMatrixOf(const YxMatrix &Mat, BOOL MatIsUnit, BOOL RestoreMat) {
        // Scripts see the matrix as const, but FromMatrix takes one it can write to, hence the
        // cast. The caller's own matrix is passed, not a copy, so rows left normalised are visible
        // to the script afterwards.
        FromMatrix(const_cast<YxMatrix &>(Mat), MatIsUnit, RestoreMat);
    }
    // Indices 0 to 3 reach x, y, z and w; 4 or -1 throws. The reference lets scripts assign
    // through it.
    float &At(int i) { return ZSLElement<float>(*this, i, 4); }
    YxQuaternion Sum(const YxQuaternion &q) const { return *this + q; }
    YxQuaternion Difference(const YxQuaternion &q) const { return *this - q; }
    YxQuaternion Product(const YxQuaternion &q) const { return *this * q; }
    YxQuaternion Quotient(const YxQuaternion &q) const { return *this / q; }
    YxQuaternion Negated() const { return -*this; }
    YxQuaternion Copy() const { return *this; }
};

// The squared length, not its square root: scripts rely on it.
float SquaredMagnitude(const YxQuaternion &q) {
    // For (0, 3, 0, 4) this gives 25, not 5. Dot4 of a quaternion with itself gives the same
    // number.
    return q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
}
float Dot4(const YxQuaternion &p, const YxQuaternion &q) {
    return p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w;
}

// The function is a template argument, so its type and address are fixed at compile time and each
// function gets its own thunk.
template <auto F> ZSLFunctionPointer G() {
    return ZSLGlobalThunk<F>();
}
template <auto M> ZSLFunctionPointer M_() {
    return ZSLMethodThunk<M>();
}

// The library function has two overloads, one reading a YxVector4 and one a YxVector. Casting to
// one of these types picks the overload, as its bare address would be ambiguous as a template
// argument.
typedef void (*MatrixVector4)(YxVector4 *, const YxMatrix &, const YxVector4 *);
typedef void (*MatrixPoint4)(YxVector4 *, const YxMatrix &, const YxVector *);

} // namespace

void ZSLManager::RegisterMatrixMethods() {
    using S = ScriptMatrix;
    static const ZSLBinding kConstructor[] = {{"__newYxMatrix", G<&NewMatrix>(), "void", {}}};
    ZSLRegisterGlobals(*this, kConstructor);
    // Shared by the two rectangle builders, which take the same six parameters in the same order.
    // The static table may keep these pointers after the array is gone, since they point to string
    // literals.
    const char *const six[] = {"float iLeft",   "float iRight",     "float iTop",
                               "float iBottom", "float iNearPlane", "float iFarPlane"};
    // A row holds the script name, the thunk, the return type and the parameter declarations. The
    // types are plain strings, so a changed C++ signature has to be carried over here by hand.
    static const ZSLBinding kMethods[] = {
        {"Clear", M_<&S::Clear>(), "void", {}},
        {"SetIdentity", M_<&S::SetIdentity>(), "void", {}},
        {"Orthographic",
         M_<&S::Orthographic>(),
         "void",
         {"float iZoom", "float iAspect", "float iNearPlane", "float iFarPlane"}},
        {"Perspective",
         M_<&S::Perspective>(),
         "void",
         {"float iFov", "float iAspect", "float iNearPlane", "float iFarPlane"}},
        {"OrthographicRect",
         M_<&S::OrthographicRect>(),
         "void",
         {six[0], six[1], six[2], six[3], six[4], six[5]}},
        {"PerspectiveRect",
         M_<&S::PerspectiveRect>(),
         "void",
         {six[0], six[1], six[2], six[3], six[4], six[5]}},
        {"RecomposeMatrix",
         M_<&S::Recompose>(),
         "void",
         {"const YxVector* Pos", "const YxVector* Scale", "const YxQuaternion* Quat"}},
        {"RecomposeMatrixEx",
         M_<&S::RecomposeEx>(),
         "void",
         {"const YxVector* Pos", "const YxVector* Scale", "const YxQuaternion* Quat",
          "const YxQuaternion *Shear", "float Sign"}},
        {"[]", M_<&S::Row>(), "YxVector4&", {"int i"}},
        {"==", M_<&S::Same>(), "BOOL", {"const YxMatrix& mat"}},
        {"!=", M_<&S::Other>(), "BOOL", {"const YxMatrix& mat"}},
        {"*=", M_<&S::MultiplyAssign>(), "YxMatrix&", {"const YxMatrix& mat"}},
        {"*", M_<&S::Product>(), "YxMatrix", {"const YxMatrix& iMat"}},
    };
    // The thunks come from ScriptMatrix, but the class scripts see is YxMatrix.
    ZSLRegisterMethods(*this, "YxMatrix", kMethods);
    static const ZSLBinding kOperators[] = {
        {"*", G<&TransformPoint>(), "YxVector", {"const YxMatrix& m", "const YxVector& v"}},
        {"*", G<&TransformPoint4>(), "YxVector4", {"const YxMatrix& m", "const YxVector4& v"}},
        {"*", G<&PointTransformed>(), "YxVector", {"const YxVector& m", "const YxMatrix& v"}},
        {"*", G<&Point4Transformed>(), "YxVector4", {"const YxVector4& m", "const YxMatrix& v"}},
    };
    ZSLRegisterGlobals(*this, kOperators);
    const char *const out = "YxVector* oV";
    const char *const mat = "const YxMatrix& iMat";
    const char *const in = "const YxVector* iV";
    const char *const interpolate[] = {"float iStep", "YxMatrix& oMat", "const YxMatrix& iMat1",
                                       "const YxMatrix& iMat2"};
    // The plain decomposition uses the first four entries; the total one also takes URot and
    // returns a float.
    const char *const decompose[] = {"const YxMatrix& A", "YxQuaternion& Quat", "YxVector& Pos",
                                     "YxVector& Scale", "YxQuaternion& URot"};
    // Most rows bind the library function directly. The inverses and the two rotation builders go
    // through the wrappers above, which add the copy or the null check, and have to stay bound
    // that way.
    static const ZSLBinding kFunctions[] = {
        {"Yx3DMatrixIdentity", G<&Yx3DMatrixIdentity>(), "void", {"YxMatrix& mat"}},
        {"Yx3DMultiplyMatrixVector", G<&Yx3DMultiplyMatrixVector>(), "void", {out, mat, in}},
        {"Yx3DMultiplyMatrixVectorMany",
         G<&Yx3DMultiplyMatrixVectorMany>(),
         "void",
         {out, mat, in, "int iCount", "int iStride"}},
        {"Yx3DMultiplyMatrixVector4",
         G<static_cast<MatrixVector4>(&Yx3DMultiplyMatrixVector4)>(),
         "void",
         {"YxVector4* oV", mat, "const YxVector4* iV"}},
        {"Yx3DMultiplyMatrixVector4",
         G<static_cast<MatrixPoint4>(&Yx3DMultiplyMatrixVector4)>(),
         "void",
         {"YxVector4* oV", mat, in}},
        {"Yx3DRotateVector", G<&Yx3DRotateVector>(), "void", {out, mat, in}},
        {"Yx3DRotateVectorMany",
         G<&Yx3DRotateVectorMany>(),
         "void",
         {out, mat, in, "int iCount", "int iStride"}},
        {"Yx3DMultiplyMatrix",
         G<&Yx3DMultiplyMatrix>(),
         "void",
         {"YxMatrix& oMat", "const YxMatrix& iMat1", "const YxMatrix& iMat2"}},
        {"Yx3DMultiplyMatrix4",
         G<&Yx3DMultiplyMatrix4>(),
         "void",
         {"YxMatrix& oMat", "const YxMatrix& iMat1", "const YxMatrix& iMat2"}},
        {"Yx3DInverseMatrix", G<&InverseMatrix>(), "void", {"YxMatrix& oMat", mat}},
        {"Yx3DInverseMatrix44", G<&InverseMatrix44>(), "void", {"YxMatrix& oMat", mat}},
        {"Yx3DMatrixDeterminant", G<&Yx3DMatrixDeterminant>(), "float", {mat}},
        {"Yx3DMatrixFromRotation", G<&MatrixFromRotation>(), "void", {"YxMatrix& oMat", in, "float iValue"}},
        {"Yx3DMatrixFromRotationAndOrigin",
         G<&MatrixFromRotationAndOrigin>(),
         "void",
         {"YxMatrix& oMat", "const YxVector* iVector", "const YxVector* iOrigin", "float iValue"}},
        {"Yx3DMatrixFromEulerAngles",
         G<&Yx3DMatrixFromEulerAngles>(),
         "void",
         {"YxMatrix& oMat", "float eax", "float eay", "float eaz"}},
        {"Yx3DMatrixToEulerAngles",
         G<&Yx3DMatrixToEulerAngles>(),
         "void",
         {mat, "float* eax", "float* eay", "float* eaz"}},
        {"Yx3DInterpolateMatrix",
         G<&Yx3DInterpolateMatrix>(),
         "void",
         {interpolate[0], interpolate[1], interpolate[2], interpolate[3]}},
        {"Yx3DInterpolateMatrixNoScale",
         G<&Yx3DInterpolateMatrixNoScale>(),
         "void",
         {interpolate[0], interpolate[1], interpolate[2], interpolate[3]}},
        {"Yx3DDecomposeMatrix",
         G<&Yx3DDecomposeMatrix>(),
         "void",
         {decompose[0], decompose[1], decompose[2], decompose[3]}},
        {"Yx3DDecomposeMatrixTotal",
         G<&Yx3DDecomposeMatrixTotal>(),
         "float",
         {decompose[0], decompose[1], decompose[2], decompose[3], decompose[4]}},
    };
    ZSLRegisterGlobals(*this, kFunctions);
}

void ZSLManager::RegisterQuaternionMethods() {
    using S = ScriptQuaternion;
    // The three rows share one name and differ in their parameters: none, a vector with a float,
    // or four floats.
    static const ZSLBinding kConstructors[] = {
        {"__newYxQuaternion", ZSLConstructorThunk<YxQuaternion>(), "void", {}},
        {"__newYxQuaternion",
         ZSLConstructorThunk<YxQuaternion, const YxVector &, float>(),
         "void",
         {"const YxVector&", "float"}},
        {"__newYxQuaternion",
         ZSLConstructorThunk<YxQuaternion, float, float, float, float>(),
         "void",
         {"float", "float", "float", "float"}},
    };
    ZSLRegisterGlobals(*this, kConstructors);
    static const char *const kMembers[] = {"x", "y", "z"};
    // Puts x, y and z at offsets 0, 4 and 8.
    ZSLRegisterFloatMembers(*this, "YxQuaternion", kMembers);
    // A second view of the same storage: axis covers x, y and z, and angle is the fourth float,
    // the one that index 3 of [] reaches. Writing axis therefore changes x, y and z.
    RegisterMember("YxQuaternion", "axis", "YxVector", 0);
    RegisterMember("YxQuaternion", "angle", "float", 12);
    const char *const q = "const YxQuaternion& q";
    // The names + and - each appear twice: with a parameter they are the binary operators, without
    // one the unary. NODEFAULT marks the parameter of FromMatrix that a script has to give, while
    // both flags may be left out and are then TRUE.
    static const ZSLBinding kMethods[] = {
        {"FromMatrix",
         M_<&S::FromMatrixOf>(),
         "void",
         {"const YxMatrix& Mat = NODEFAULT", "BOOL MatIsUnit = TRUE", "BOOL RestoreMat = TRUE"}},
        {"ToMatrix", M_<&YxQuaternion::ToMatrix>(), "void", {"YxMatrix& Mat"}},
        {"Multiply", M_<&YxQuaternion::Multiply>(), "void", {"const YxQuaternion& Quat"}},
        {"FromRotation",
         M_<&YxQuaternion::FromRotation>(),
         "void",
         {"const YxVector& Vector", "float Angle"}},
        {"ToRotation", M_<&YxQuaternion::ToRotation>(), "void", {"YxVector& Vector", "float& Angle"}},
        {"FromEulerAngles",
         M_<&YxQuaternion::FromEulerAngles>(),
         "void",
         {"float eax", "float eay", "float eaz"}},
        {"ToEulerAngles",
         M_<&YxQuaternion::ToEulerAngles>(),
         "void",
         {"float *eax", "float *eay", "float *eaz"}},
        {"Normalize", M_<&YxQuaternion::Normalize>(), "void", {}},
        {"[]", M_<&S::At>(), "float&", {"int i"}},
        {"+", M_<&S::Sum>(), "YxQuaternion", {q}},
        {"-", M_<&S::Difference>(), "YxQuaternion", {q}},
        {"*", M_<&S::Product>(), "YxQuaternion", {q}},
        {"/", M_<&S::Quotient>(), "YxQuaternion", {q}},
        {"*=", M_<&S::ScaleAssign>(), "YxQuaternion&", {"float s"}},
        {"-", M_<&S::Negated>(), "YxQuaternion", {}},
        {"+", M_<&S::Copy>(), "YxQuaternion", {}},
    };
    ZSLRegisterMethods(*this, "YxQuaternion", kMethods);
    const char *const q1 = "const YxQuaternion& q1";
    const char *const q2 = "const YxQuaternion& q2";
    // Scaling is registered for both operand orders. Equality is exact for each component, so q
    // and -q differ although they describe the same rotation, and a NaN component makes a
    // quaternion unequal to itself.
    static const ZSLBinding kGlobals[] = {
        {"*", G<&ScaleFirst<YxQuaternion>>(), "YxQuaternion", {"float f", q}},
        {"*", G<&Scale<YxQuaternion>>(), "YxQuaternion", {q, "float f"}},
        {"==", G<&Equal<YxQuaternion>>(), "int", {q1, q2}},
        {"!=", G<&NotEqual<YxQuaternion>>(), "int", {q1, q2}},
        {"Magnitude", G<&SquaredMagnitude>(), "float", {q}},
        {"DotProduct", G<&Dot4>(), "float", {"const YxQuaternion& p", q}},
    };
    ZSLRegisterGlobals(*this, kGlobals);
}
