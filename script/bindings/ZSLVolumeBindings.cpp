// The bounding and probing volumes "Bbox", "Sphere", "Ray" and "Cone".

#include "foundation/geometry/YxGeometry.h"
#include "script/bindings/ZSLGeometryBindings.h"
#include "script/bindings/ZSLMathBindings.h"
#include "script/manager/ZSLManager_internal.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace {

// Local to this source file through the unnamed namespace, so it can share its short name with the
// same helper elsewhere.
template <auto F> ZSLFunctionPointer G() {
    return ZSLGlobalThunk<F>();
}
template <auto M> ZSLFunctionPointer M_() {
    return ZSLMethodThunk<M>();
}

// Adds behavior to a YxBbox in script storage without adding data, which keeps it at the 24 bytes
// scripts reserve.
struct ScriptBbox : YxBbox {
    // Makes a cube around the origin whose half size is f: 2 gives corners at -2 and 2, an edge of
    // 4. A negative f would put Min above Max.
    explicit ScriptBbox(float f) : YxBbox(YxVector(-f), YxVector(f)) {}

    bool Equal(const YxBbox &b) const { return Max == b.Max && Min == b.Min; }
    YxVector GetSize() const { return Max - Min; }
    // Half the extent on each axis, the same measure SetCenter takes. With Min.x = 2 and Max.x = 6
    // the size is 4, the half size 2 and the center 4, and passing the last two to SetCenter
    // restores the box.
    YxVector GetHalfSize() const { return (Max - Min) * 0.5f; }
    YxVector GetCenter() const { return (Max + Min) * 0.5f; }
    // The position is the Min corner, not the center: position 1 and size 4 span 1 to 5 on that
    // axis. A negative size would leave Max below Min.
    void SetDimension(const YxVector &iPosition, const YxVector &iSize) {
        Min = iPosition;
        Max = iPosition + iSize;
    }
    // Expects half the size, so center 3 and half size 2 span 1 to 5. Passing the full size would
    // double the box.
    void SetCenter(const YxVector &iCenter, const YxVector &iHalfSize) {
        Min = iCenter - iHalfSize;
        Max = iCenter + iHalfSize;
    }
    // The target is a bare pointer from the script, so the room for all eight corners, 8 * 12 = 96
    // bytes, is checked before the engine writes. If the check fails, nothing is written.
    void TransformTo(YxVector *oPoints, const YxMatrix &iMat) const {
        if (ZSLCheckScriptArray(oPoints, 8, sizeof(YxVector), "Bbox::TransformTo"))
            YxBbox::TransformTo(oPoints, iMat);
    }
};

// Merge and Classify are overloaded, and these types let the casts in the binding table name the
// exact form that scripts get.
typedef void (YxBbox::*MergeBox)(const YxBbox &);
typedef void (YxBbox::*MergePoint)(const YxVector &);
typedef int (YxBbox::*ClassifyAround)(const YxBbox &, const YxVector &) const;

// Center and Radius return references, and they are how scripts read and change a sphere, because
// no members are registered for it.
struct ScriptSphere : YxSphere {
    bool Equal(const YxSphere &s) const { return m_Radius == s.m_Radius && m_Center == s.m_Center; }
    YxVector &Center() { return m_Center; }
    float &Radius() { return m_Radius; }
    // Reduces the engine's answer to exactly 1 or 0, as its signature text promises an int.
    int IsPointInside(const YxVector &p) const { return YxSphere::IsPointInside(p) ? 1 : 0; }
    int IsPointOnSurface(const YxVector &p) const { return YxSphere::IsPointOnSurface(p) ? 1 : 0; }
};

// A default sphere writes its center's z only, as a default vector does.
YxSphere *NewSphere(YxSphere *oStorage) {
    // The radius also keeps what the storage held, so a script has to set it before using the
    // sphere.
    if (oStorage)
        oStorage->m_Center.z = 0.0f;
    return oStorage;
}

// A default ray or cone writes the z of its origin and direction only.
template <typename T> T *NewProbe(T *oStorage) {
    // One template serves both types because they name these fields alike. For a cone, the cosine
    // and sine stay unset too.
    if (oStorage) {
        oStorage->m_Origin.z = 0.0f;
        oStorage->m_Direction.z = 0.0f;
    }
    return oStorage;
}

// The third parameter only selects this form: origin and direction as given.
YxRay *NewRayFromDirection(YxRay *oStorage, const YxVector &iOrigin, const YxVector &iDirection, int *) {
    if (oStorage) {
        // The object is constructed in place before its fields are assigned, since the storage may
        // not hold a ray yet. The int pointer is never read, so its value does not matter.
        new (oStorage) YxRay();
        oStorage->m_Origin = iOrigin;
        oStorage->m_Direction = iDirection;
    }
    return oStorage;
}

// From the apex, a point on the axis and a point on the surface.
YxCone *NewConeThroughPoints(YxCone *oStorage, const YxVector &p0, const YxVector &p1, const YxVector &p2) {
    // Null storage ends here, before the points are looked at.
    if (!oStorage)
        return nullptr;
    new (oStorage) YxCone();
    oStorage->m_Origin = p0;
    // The direction must have unit length, because the lines below divide only by the length of w.
    // p1 therefore has to differ from p0, though its distance does not affect the angle.
    oStorage->m_Direction = Normalize(p1 - p0);
    const YxVector w = p2 - p0;
    // p2 must not coincide with p0, as this length is the divisor for both cosine and sine.
    const float length = Magnitude(w);
    // With p0 at the origin, p1 = (0, 0, 2) and p2 = (3, 0, 4), the direction is (0, 0, 1) and w
    // has length 5. The cosine is 4 / 5 = 0.8 and the sine 3 / 5 = 0.6.
    oStorage->m_CosTheta = DotProduct(w, oStorage->m_Direction) / length;
    oStorage->m_SinTheta = Magnitude(CrossProduct(oStorage->m_Direction, w)) / length;
    return oStorage;
}

// Gives const and writable access different C++ names, so that each has a single address to bind.
// Both go under one script name.
struct ScriptRay : YxRay {
    bool Equal(const YxRay &r) const { return *this == r; }
    // Returns the point through its first parameter, because the script signature is "void" with a
    // "YxVector& p". It hides the engine method of the same name, hence the qualified call.
    void Interpolate(YxVector &oPoint, float t) const { oPoint = YxRay::Interpolate(t); }
    const YxVector &GetOrigin() const { return m_Origin; }
    const YxVector &GetDirection() const { return m_Direction; }
    YxVector &Origin() { return m_Origin; }
    YxVector &Direction() { return m_Direction; }
};

struct ScriptCone : YxCone {
    // The sine follows from the cosine and takes no part.
    bool Equal(const YxCone &c) const {
        return m_Origin == c.m_Origin && m_Direction == c.m_Direction && m_CosTheta == c.m_CosTheta;
    }
    // Yields exactly 1 or 0, like the test on the sphere.
    int IsPointInside(const YxVector &p) const { return YxCone::IsPointInside(p) ? 1 : 0; }
    const YxVector &GetOrigin() const { return m_Origin; }
    const YxVector &GetDirection() const { return m_Direction; }
    YxVector &Origin() { return m_Origin; }
    YxVector &Direction() { return m_Direction; }
};

// The members of a ray or a cone that scripts change it through.
void RegisterProbeMembers(ZSLManager &iManager, const char *iClass) {
    // The offsets come from YxRay even when iClass names the cone, which holds only as long as
    // both types keep these two fields in the same places.
    iManager.RegisterMember(iClass, "m_Origin", "YxVector", int(offsetof(YxRay, m_Origin)));
    iManager.RegisterMember(iClass, "m_Direction", "YxVector", int(offsetof(YxRay, m_Direction)));
}
// Stops the build if the ray and the cone ever disagree on the offsets that RegisterProbeMembers
// uses for both.
static_assert(offsetof(YxRay, m_Origin) == offsetof(YxCone, m_Origin) &&
              offsetof(YxRay, m_Direction) == offsetof(YxCone, m_Direction));

} // namespace

// Tests the whole range of iCount * iSize bytes, not just its first address. Callers must not
// touch the memory when this returns FALSE; iWhat only names the operation in the message.
BOOL ZSLCheckScriptArray(const void *iFirst, int iCount, int iSize, const char *iWhat) {
    if (ZSLIsScriptMemory(iFirst, iCount * iSize))
        return TRUE;
    // The address is cut to 32 bits to suit the format, so on a 64-bit build the message shows
    // only its lower half.
    ZSLScriptFailed("%s: %d values at 0x%08X do not lie in the script's memory", iWhat, iCount,
                    unsigned(reinterpret_cast<uintptr_t>(iFirst)));
    return FALSE;
}

void ZSLManager::RegisterBboxMethods() {
    using S = ScriptBbox;
    static const ZSLBinding kConstructors[] = {
        {"__newYxBbox", ZSLConstructorThunk<YxBbox>(), "void", {}},
        {"__newYxBbox", ZSLConstructorThunk<S, float>(), "void", {"float"}},
    };
    ZSLRegisterGlobals(*this, kConstructors);
    // The offsets are taken from the type itself and follow any change in its layout. The order of
    // registration is free, as each member carries its own offset.
    RegisterMember("YxBbox", "Max", "YxVector", int(offsetof(YxBbox, Max)));
    RegisterMember("YxBbox", "Min", "YxVector", int(offsetof(YxBbox, Min)));
    // Wrappers from ScriptBbox stand where the script form needs its own calculation or check; the
    // other rows bind the engine's methods directly. "TransformTo" must stay on the wrapper, or
    // the check of the script's array would be bypassed.
    static const ZSLBinding kMethods[] = {
        {"==", M_<&S::Equal>(), "bool", {"const YxBbox& iBox"}},
        {"IsValid", M_<&YxBbox::IsValid>(), "BOOL", {}},
        {"GetSize", M_<&S::GetSize>(), "YxVector", {}},
        {"GetHalfSize", M_<&S::GetHalfSize>(), "YxVector", {}},
        {"GetCenter", M_<&S::GetCenter>(), "YxVector", {}},
        {"SetCorners", M_<&YxBbox::SetCorners>(), "void", {"const YxVector& min", "const YxVector& max"}},
        {"SetDimension",
         M_<&S::SetDimension>(),
         "void",
         {"const YxVector& position", "const YxVector& size"}},
        {"SetCenter", M_<&S::SetCenter>(), "void", {"const YxVector& center", "const YxVector& halfsize"}},
        {"Reset", M_<&YxBbox::Reset>(), "void", {}},
        {"Merge", M_<static_cast<MergeBox>(&YxBbox::Merge)>(), "void", {"const YxBbox& v"}},
        {"Merge", M_<static_cast<MergePoint>(&YxBbox::Merge)>(), "void", {"const YxVector& v"}},
        {"Classify",
         M_<static_cast<ClassifyAround>(&YxBbox::Classify)>(),
         "int",
         {"const YxBbox& box2", "const YxVector& pt"}},
        {"Intersect", M_<&YxBbox::Intersect>(), "void", {"const YxBbox& v"}},
        {"VectorIn", M_<&YxBbox::VectorIn>(), "XBOOL", {"const YxVector& v"}},
        {"IsBoxInside", M_<&YxBbox::IsBoxInside>(), "XBOOL", {"const YxBbox& b"}},
        {"TransformTo", M_<&S::TransformTo>(), "void", {"YxVector *pts", "const YxMatrix& Mat"}},
        {"TransformFrom",
         M_<&YxBbox::TransformFrom>(),
         "void",
         {"const YxBbox& sbox", "const YxMatrix& Mat"}},
    };
    ZSLRegisterMethods(*this, "YxBbox", kMethods);
}

void ZSLManager::RegisterSphereMethods() {
    using S = ScriptSphere;
    // The default form goes through NewSphere rather than the engine's constructor, which keeps
    // its effect on script storage limited to one float.
    static const ZSLBinding kConstructors[] = {
        {"__newYxSphere", G<&NewSphere>(), "void", {}},
        {"__newYxSphere",
         ZSLConstructorThunk<YxSphere, const YxVector &, float>(),
         "void",
         {"const YxVector&", "const float"}},
    };
    ZSLRegisterGlobals(*this, kConstructors);
    static const ZSLBinding kMethods[] = {
        {"==", M_<&S::Equal>(), "bool", {"const YxSphere& iSphere"}},
        {"Center", M_<&S::Center>(), "YxVector&", {}},
        {"Radius", M_<&S::Radius>(), "float&", {}},
        {"IsPointInside", M_<&S::IsPointInside>(), "int", {"const YxVector& iPoint"}},
        {"IsPointOnSurface", M_<&S::IsPointOnSurface>(), "int", {"const YxVector& iPoint"}},
    };
    ZSLRegisterMethods(*this, "YxSphere", kMethods);
}

void ZSLManager::RegisterRayMethods() {
    using S = ScriptRay;
    // The last two forms take the same two vectors, and only the additional "int*" tells them
    // apart: the first runs the engine's own constructor, the other stores the second vector as
    // the direction.
    static const ZSLBinding kConstructors[] = {
        {"__newYxRay", G<&NewProbe<YxRay>>(), "void", {}},
        {"__newYxRay",
         ZSLConstructorThunk<YxRay, const YxVector &, const YxVector &>(),
         "void",
         {"const YxVector&", "const YxVector&"}},
        {"__newYxRay", G<&NewRayFromDirection>(), "void", {"const YxVector&", "const YxVector&", "int*"}},
    };
    ZSLRegisterGlobals(*this, kConstructors);
    RegisterProbeMembers(*this, "YxRay");
    // The writable accessors come second and are refused as duplicates:
    // scripts change a ray through its members.
    static const ZSLBinding kMethods[] = {
        {"==", M_<&S::Equal>(), "bool", {"const YxRay& iRay"}},
        {"Transform", M_<&YxRay::Transform>(), "void", {"YxRay& dest", "const YxMatrix& mat"}},
        {"Interpolate", M_<&S::Interpolate>(), "void", {"YxVector& p", "float t"}},
        {"SquareDistance", M_<&YxRay::SquareDistance>(), "float", {"const YxVector& p"}},
        {"Distance", M_<&YxRay::Distance>(), "float", {"const YxVector& p"}},
        {"GetOrigin", M_<&S::GetOrigin>(), "const YxVector&", {}},
        {"GetOrigin", M_<&S::Origin>(), "YxVector&", {}},
        {"GetDirection", M_<&S::GetDirection>(), "const YxVector&", {}},
        {"GetDirection", M_<&S::Direction>(), "YxVector&", {}},
    };
    ZSLRegisterMethods(*this, "YxRay", kMethods);
}

// Follows the same steps as the ray and shares its two probe members, then adds the two fields
// that hold the cone's angle.
void ZSLManager::RegisterConeMethods() {
    using S = ScriptCone;
    static const ZSLBinding kConstructors[] = {
        {"__newYxCone", G<&NewProbe<YxCone>>(), "void", {}},
        {"__newYxCone",
         ZSLConstructorThunk<YxCone, const YxVector &, const YxVector &, float>(),
         "void",
         {"const YxVector&", "const YxVector&", "float"}},
        {"__newYxCone",
         G<&NewConeThroughPoints>(),
         "void",
         {"const YxVector&", "const YxVector&", "const YxVector&"}},
    };
    ZSLRegisterGlobals(*this, kConstructors);
    RegisterProbeMembers(*this, "YxCone");
    // Cosine and sine are separate stored fields, and writing one does not update the other. A
    // script that changes the angle has to set both: 0.8 goes with 0.6.
    RegisterMember("YxCone", "m_CosTheta", "float", int(offsetof(YxCone, m_CosTheta)));
    RegisterMember("YxCone", "m_SinTheta", "float", int(offsetof(YxCone, m_SinTheta)));
    // The const accessors stand before the writable ones of the same name, in the same order as
    // for the ray; swapping them would change which one is registered first.
    static const ZSLBinding kMethods[] = {
        {"==", M_<&S::Equal>(), "bool", {"const YxCone& iCone"}},
        {"Transform", M_<&YxCone::Transform>(), "void", {"YxCone& dest", "const YxMatrix& mat"}},
        {"Distance", M_<&YxCone::Distance>(), "float", {"const YxVector& iPoint"}},
        {"IsPointInside", M_<&S::IsPointInside>(), "int", {"const YxVector& iPoint"}},
        {"GetOrigin", M_<&S::GetOrigin>(), "const YxVector&", {}},
        {"GetOrigin", M_<&S::Origin>(), "YxVector&", {}},
        {"GetDirection", M_<&S::GetDirection>(), "const YxVector&", {}},
        {"GetDirection", M_<&S::Direction>(), "YxVector&", {}},
    };
    ZSLRegisterMethods(*this, "YxCone", kMethods);
}
