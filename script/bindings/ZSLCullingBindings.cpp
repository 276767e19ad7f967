// The culling volumes "OBB", "Plane" and "Frustum": accessors, and the
// classification of points, faces and boxes against planes and frustums.

#include "foundation/geometry/YxFrustum.h"
#include "foundation/geometry/YxGeometry.h"
#include "script/bindings/ZSLGeometryBindings.h"
#include "script/bindings/ZSLMathBindings.h"

#include <cstddef>
#include <vector>

namespace {

// Publishes oriented boxes, planes and frustums to scripts as tables of rows, each pairing a name
// with a thunk, a result type and argument declarations. The Register methods at the end hand
// these tables to the manager, constructors as globals first, then the methods of the class. Rows
// bind engine methods directly where these fit; the Script structs supply the others, such as
// comparisons, field access and calls that must check a script's array first. The tables are
// static because the registry keeps the addresses of the thunks inside them.
template <auto F> ZSLFunctionPointer G() {
    return ZSLGlobalThunk<F>();
}
// The argument must name a single member function: auto cannot deduce a type from an overload set,
// so the plane's Classify and Create arrive here through a static_cast.
template <auto M> ZSLFunctionPointer M_() {
    return ZSLMethodThunk<M>();
}

// The methods run on plain YxOBB objects, which NewOBB sets up, so this struct must stay free of
// fields and virtual functions; either would change the layout they expect.
struct ScriptOBB : YxOBB {
    bool Equal(const YxOBB &o) const { return *this == o; }
    YxVector &Center() { return m_Center; }
    const YxVector &ConstCenter() const { return m_Center; }
    YxVector &Axis(int i) { return ZSLElement<YxVector>(m_Axis, i, 3); }
    const YxVector &ConstAxis(int i) const { return ZSLElement<const YxVector>(m_Axis, i, 3); }
    YxVector *Axes() { return m_Axis; }
    const YxVector *ConstAxes() const { return m_Axis; }
    float &Extent(int i) { return ZSLElement<float>(m_Extents, i, 3); }
    const float &ConstExtent(int i) const { return ZSLElement<const float>(m_Extents, i, 3); }
    float *Extents() { return m_Extents; }
    const float *ConstExtents() const { return m_Extents; }
};

// A default oriented box writes the z of its five vector parts only.
YxOBB *NewOBB(YxOBB *oStorage) {
    if (!oStorage)
        return nullptr;
    // Five writes in all: one for the centre, three for the axes and one for the extents, whose z
    // is element 2 of a float array.
    oStorage->m_Center.z = 0.0f;
    for (YxVector &axis : oStorage->m_Axis)
        axis.z = 0.0f;
    oStorage->m_Extents[2] = 0.0f;
    return oStorage;
}

// NewOBB hands null storage back as null, and that result decides whether Create runs. The storage
// pointer is returned either way.
YxOBB *NewPlacedOBB(YxOBB *oStorage, const YxBbox &iBox, const YxMatrix &iMat) {
    if (NewOBB(oStorage))
        oStorage->Create(iBox, iMat);
    return oStorage;
}

// Adds constructors that take loose numbers, a normal with a point, or three points. They build in
// storage meant for a YxPlane, so no field may be added here.
struct ScriptPlane : YxPlane {
    // The first three numbers become the normal and the fourth goes on as given: 0, 1, 0, -5 calls
    // the base with the vector (0, 1, 0) and -5.
    ScriptPlane(float a, float b, float c, float d) : YxPlane(YxVector(a, b, c), d) {}
    ScriptPlane(const YxVector &n, const YxVector &p) { Create(n, p); }
    ScriptPlane(const YxVector &a, const YxVector &b, const YxVector &c) { Create(a, b, c); }

    bool Equal(const YxPlane &p) const { return *this == p; }
    const YxVector &GetNormal() const { return m_Normal; }
    float XClassify(const YxVector *iBoxAxis) const {
        // All four vectors are checked before the first is read. When the check fails the run is
        // ending, and 0 merely fills the return value.
        if (!ZSLCheckScriptArray(iBoxAxis, 4, sizeof(YxVector), "Plane::XClassify"))
            return 0.0f;
        // Spreads the array over the engine's four parameters. The qualified name is needed
        // because this method hides the base's XClassify.
        return YxPlane::XClassify(iBoxAxis[0], iBoxAxis[1], iBoxAxis[2], iBoxAxis[3]);
    }
};

// Classify is overloaded for a point, a box and a box with a matrix, Create for two and for three
// vectors. A cast to one of these five types selects the matching overload.
typedef float (YxPlane::*ClassifyPoint)(const YxVector &) const;
typedef float (YxPlane::*ClassifyBox)(const YxBbox &) const;
typedef float (YxPlane::*ClassifyPlaced)(const YxBbox &, const YxMatrix &) const;
typedef void (YxPlane::*CreateThrough)(const YxVector &, const YxVector &);
typedef void (YxPlane::*CreateOfPoints)(const YxVector &, const YxVector &, const YxVector &);

struct ScriptFrustum : YxFrustum {
    bool Equal(const YxFrustum &f) const { return *this == f; }
    void ComputeVertices(YxVector *oVertices) const {
        // The engine writes eight vectors from this address on, so the whole range is checked
        // first; on failure nothing is written.
        if (ZSLCheckScriptArray(oVertices, 8, sizeof(YxVector), "Frustum::ComputeVertices"))
            YxFrustum::ComputeVertices(oVertices);
    }
};

typedef float (YxFrustum::*FrustumBox)(const YxBbox &) const;
typedef float (YxFrustum::*FrustumPlaced)(const YxBbox &, const YxMatrix &) const;
// These four serve as template parameter types below. Each accessor name has a writable and a
// read-only overload, and the parameter's type decides which one an expression such as
// &F::GetOrigin stands for.
typedef YxVector &(YxFrustum::*VectorAccess)();
typedef const YxVector &(YxFrustum::*ConstVectorAccess)() const;
typedef float &(YxFrustum::*FloatAccess)();
typedef const float &(YxFrustum::*ConstFloatAccess)() const;

// A defining value's writable and read-only accessors, in that order.
template <VectorAccess W, ConstVectorAccess R>
void AddVectorPair(std::vector<ZSLBinding> &ioRows, const char *iName) {
    // Both rows share a name and an empty argument list, so the second is refused as a duplicate.
    // Swapping them would leave scripts with the read-only form.
    ioRows.push_back({iName, ZSLMethodThunk<W>(), "YxVector&", {}});
    ioRows.push_back({iName, ZSLMethodThunk<R>(), "const YxVector&", {}});
}
template <FloatAccess W, ConstFloatAccess R>
void AddFloatPair(std::vector<ZSLBinding> &ioRows, const char *iName) {
    ioRows.push_back({iName, ZSLMethodThunk<W>(), "float&", {}});
    ioRows.push_back({iName, ZSLMethodThunk<R>(), "const float&", {}});
}

// A vector is used because each helper call appends two rows. The result has 32: one comparison,
// four vector pairs, four float pairs and the 15 of the closing table.
std::vector<ZSLBinding> FrustumMethods() {
    using F = YxFrustum;
    using S = ScriptFrustum;
    std::vector<ZSLBinding> rows = {{"==", M_<&S::Equal>(), "bool", {"const YxFrustum& iFrustum"}}};
    AddVectorPair<&F::GetOrigin, &F::GetOrigin>(rows, "GetOrigin");
    AddVectorPair<&F::GetRight, &F::GetRight>(rows, "GetRight");
    AddVectorPair<&F::GetUp, &F::GetUp>(rows, "GetUp");
    AddVectorPair<&F::GetDir, &F::GetDir>(rows, "GetDir");
    AddFloatPair<&F::GetRBound, &F::GetRBound>(rows, "GetRBound");
    AddFloatPair<&F::GetUBound, &F::GetUBound>(rows, "GetUBound");
    AddFloatPair<&F::GetDMin, &F::GetDMin>(rows, "GetDMin");
    AddFloatPair<&F::GetDMax, &F::GetDMax>(rows, "GetDMax");
    // The writable accessors above hand out bare references, so an assignment through them runs no
    // frustum code; Update is bound as a call that scripts make themselves.
    const ZSLBinding rest[] = {
        {"GetDRatio", M_<&F::GetDRatio>(), "float", {}},
        {"GetRF", M_<&F::GetRF>(), "float", {}},
        {"GetUF", M_<&F::GetUF>(), "float", {}},
        {"GetNearPlane", M_<&F::GetNearPlane>(), "const YxPlane&", {}},
        {"GetFarPlane", M_<&F::GetFarPlane>(), "const YxPlane&", {}},
        {"GetLeftPlane", M_<&F::GetLeftPlane>(), "const YxPlane&", {}},
        {"GetRightPlane", M_<&F::GetRightPlane>(), "const YxPlane&", {}},
        {"GetUpPlane", M_<&F::GetUpPlane>(), "const YxPlane&", {}},
        {"GetBottomPlane", M_<&F::GetBottomPlane>(), "const YxPlane&", {}},
        {"Classify", M_<static_cast<FrustumBox>(&F::Classify)>(), "float", {"const YxBbox& v"}},
        {"Classify",
         M_<static_cast<FrustumPlaced>(&F::Classify)>(),
         "float",
         {"const YxBbox& b", "const YxMatrix& mat"}},
        {"IsInside", M_<&F::IsInside>(), "BOOL", {"const YxVector& v"}},
        {"Transform", M_<&F::Transform>(), "void", {"const YxMatrix& invworldmat"}},
        {"ComputeVertices", M_<&S::ComputeVertices>(), "void", {"YxVector vertices[8]"}},
        {"Update", M_<&F::Update>(), "void", {}},
    };
    rows.insert(rows.end(), std::begin(rest), std::end(rest));
    return rows;
}

} // namespace

void ZSLManager::RegisterOBBMethods() {
    using S = ScriptOBB;
    // Both functions take the storage as first parameter, which the declarations leave out:
    // NewPlacedOBB has three parameters and its row lists two. The arguments tell the two rows of
    // one name apart.
    static const ZSLBinding kConstructors[] = {
        {"__newYxOBB", G<&NewOBB>(), "void", {}},
        {"__newYxOBB", G<&NewPlacedOBB>(), "void", {"const YxBbox& iBox", "const YxMatrix& iMat"}},
    };
    ZSLRegisterGlobals(*this, kConstructors);
    // Each read-only accessor comes second and is refused as a duplicate.
    static const ZSLBinding kMethods[] = {
        {"==", M_<&S::Equal>(), "bool", {"const YxOBB& iOBB"}},
        {"GetCenter", M_<&S::Center>(), "YxVector&", {}},
        {"GetCenter", M_<&S::ConstCenter>(), "const YxVector&", {}},
        {"GetAxis", M_<&S::Axis>(), "YxVector&", {"int i"}},
        {"GetAxis", M_<&S::ConstAxis>(), "const YxVector&", {"int i"}},
        {"GetAxes", M_<&S::Axes>(), "YxVector*", {}},
        {"GetAxes", M_<&S::ConstAxes>(), "const YxVector*", {}},
        {"GetExtent", M_<&S::Extent>(), "float&", {"int i"}},
        {"GetExtent", M_<&S::ConstExtent>(), "const float&", {"int i"}},
        {"GetExtents", M_<&S::Extents>(), "float*", {}},
        {"GetExtents", M_<&S::ConstExtents>(), "const float*", {}},
        {"Create", M_<&YxOBB::Create>(), "void", {"const YxBbox& box", "const YxMatrix& mat"}},
        {"VectorIn", M_<&YxOBB::VectorIn>(), "XBOOL", {"const YxVector& v"}},
        {"IsBoxInside", M_<&YxOBB::IsBoxInside>(), "XBOOL", {"const YxBbox& b"}},
    };
    ZSLRegisterMethods(*this, "YxOBB", kMethods);
}

void ZSLManager::RegisterPlaneMethods() {
    using S = ScriptPlane;
    // Scripts reach both fields by byte offset, so they can change the normal or m_D without going
    // through Create.
    RegisterMember("YxPlane", "m_Normal", "YxVector", int(offsetof(YxPlane, m_Normal)));
    RegisterMember("YxPlane", "m_D", "float", int(offsetof(YxPlane, m_D)));
    // The first two rows use YxPlane's own constructors, the last three those of ScriptPlane.
    // Template types and declaration strings are matched by hand, so a change to one needs the
    // same change in the other.
    static const ZSLBinding kConstructors[] = {
        {"__newYxPlane", ZSLConstructorThunk<YxPlane>(), "void", {}},
        {"__newYxPlane",
         ZSLConstructorThunk<YxPlane, const YxVector &, float>(),
         "void",
         {"const YxVector& n", "float d"}},
        {"__newYxPlane",
         ZSLConstructorThunk<S, float, float, float, float>(),
         "void",
         {"float a", "float b", "float c", "float d"}},
        {"__newYxPlane",
         ZSLConstructorThunk<S, const YxVector &, const YxVector &>(),
         "void",
         {"const YxVector& n", "const YxVector& p"}},
        {"__newYxPlane",
         ZSLConstructorThunk<S, const YxVector &, const YxVector &, const YxVector &>(),
         "void",
         {"const YxVector& a", "const YxVector& b", "const YxVector& c"}},
    };
    ZSLRegisterGlobals(*this, kConstructors);
    static const ZSLBinding kMethods[] = {
        {"==", M_<&S::Equal>(), "bool", {"const YxPlane& iPlane"}},
        {"GetNormal", M_<&S::GetNormal>(), "const YxVector&", {}},
        {"Classify", M_<static_cast<ClassifyPoint>(&YxPlane::Classify)>(), "float", {"const YxVector& p"}},
        {"Classify", M_<static_cast<ClassifyBox>(&YxPlane::Classify)>(), "float", {"const YxBbox& box"}},
        {"Classify",
         M_<static_cast<ClassifyPlaced>(&YxPlane::Classify)>(),
         "float",
         {"const YxBbox& box", "const YxMatrix& mat"}},
        {"ClassifyFace",
         M_<&YxPlane::ClassifyFace>(),
         "float",
         {"const YxVector& pt0", "const YxVector& pt1", "const YxVector& pt2"}},
        {"Distance", M_<&YxPlane::Distance>(), "float", {"const YxVector& p"}},
        {"NearestPoint", M_<&YxPlane::NearestPoint>(), "const YxVector", {"const YxVector& p"}},
        {"XClassify", M_<&S::XClassify>(), "float", {"const YxVector boxaxis[4]"}},
        {"Create",
         M_<static_cast<CreateThrough>(&YxPlane::Create)>(),
         "void",
         {"const YxVector& n", "const YxVector& p"}},
        {"Create",
         M_<static_cast<CreateOfPoints>(&YxPlane::Create)>(),
         "void",
         {"const YxVector& a", "const YxVector& b", "const YxVector& c"}},
    };
    ZSLRegisterMethods(*this, "YxPlane", kMethods);
    // Negation is a free function, hence a global and not a method. The cast to a one-parameter
    // signature picks the unary minus.
    static const ZSLBinding kGlobals[] = {
        {"-",
         G<static_cast<YxPlane (*)(const YxPlane &)>(&operator-)>(),
         "const YxPlane",
         {"const YxPlane& p"}},
    };
    ZSLRegisterGlobals(*this, kGlobals);
}

void ZSLManager::RegisterFrustumMethods() {
    // The long constructor takes four vectors, then four floats. Swapping two of the float strings
    // would still compile, so their order has to be kept in step with the engine's by hand.
    static const ZSLBinding kConstructors[] = {
        {"__newYxFrustum", ZSLConstructorThunk<YxFrustum>(), "void", {}},
        {"__newYxFrustum",
         ZSLConstructorThunk<YxFrustum, const YxVector &, const YxVector &, const YxVector &,
                             const YxVector &, float, float, float, float>(),
         "void",
         {"const YxVector& origin", "const YxVector& right", "const YxVector& up", "const YxVector& dir",
          "float nearplane", "float farplane", "float fov", "float aspectratio"}},
    };
    ZSLRegisterGlobals(*this, kConstructors);
    // The rows' thunks are made once; the registry keeps their addresses.
    static const std::vector<ZSLBinding> kMethods = FrustumMethods();
    ZSLRegisterMethods(*this, "YxFrustum", kMethods);
}
