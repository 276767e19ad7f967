// The intersection tests "Intersect" and the distance functions "Distance",
// static methods that scripts call through the type name.

#include "foundation/geometry/YxDistance.h"
#include "foundation/geometry/YxFrustum.h"
#include "foundation/geometry/YxIntersect.h"
#include "script/bindings/ZSLMathBindings.h"

#include <cmath>

namespace {

// Shortens the table rows below. F is a compile-time constant, so each function gets a thunk of
// its own.
template <auto F> ZSLFunctionPointer G() {
    return ZSLGlobalThunk<F>();
}

typedef YxIntersect I;
// These function types select one overload each. A bare &I::RayBox names two functions, which
// cannot be deduced for the auto parameter of G, so the rows cast to one of these types first. A
// signature that no longer matches an overload fails to compile at the cast.
typedef int (*ProbeBox)(const YxRay &, const YxBbox &);
// The form that reports crossing points. The first is a reference and must be supplied; the other
// three are pointers, and the script texts in ZSL_BOX_POINTS let callers leave them out as NULL.
typedef int (*ProbeBoxPoints)(const YxRay &, const YxBbox &, YxVector &, YxVector *, YxVector *, YxVector *);
typedef int (*BoxAgainstPlane)(const YxBbox &, const YxPlane &);
// Compared with the form above, this one takes a matrix between the box and the plane; the script
// text of the second BoxPlane row keeps the same order.
typedef int (*PlacedBoxAgainstPlane)(const YxBbox &, const YxMatrix &, const YxPlane &);
typedef int (*ProbeFace)(const YxRay &, const YxVector &, const YxVector &, const YxVector &,
                         const YxVector &, YxVector &, float &);
// ProbeFace with two more int outputs. GetPointCoefficients takes values of the same names, i1 and
// i2, as inputs, and PointInFace also gives them as outputs.
typedef int (*ProbeFaceAxes)(const YxRay &, const YxVector &, const YxVector &, const YxVector &,
                             const YxVector &, YxVector &, float &, int &, int &);

// The shape shared by the six squared distances between two probes. It is also the type of Root's
// template parameter, so only a function with exactly this signature can be given to that Root.
typedef float (*TwoProbes)(const YxRay &, const YxRay &, float *, float *);
typedef float (*PointProbe)(const YxVector &, const YxRay &, float *);

// A plain distance: the root of the squared one, with its outputs.
template <TwoProbes Squared> float Root(const YxRay &a, const YxRay &b, float *t0, float *t1) {
    // Only the return value is changed: t0 and t1 go straight to the squared version, which fills
    // them as it would when called directly. A squared result of 25 comes back as 5, with the same
    // t0 and t1.
    return std::sqrt(Squared(a, b, t0, t1));
}
// The same name serves both shapes because the template argument decides. A PointProbe function
// does not fit the TwoProbes parameter of the other Root, so &Root<&D::PointRaySquareDistance>
// names just this one.
template <PointProbe Squared> float Root(const YxVector &p, const YxRay &r, float *t0) {
    return std::sqrt(Squared(p, r, t0));
}

// The six texts of the box tests that give the crossing points.
#define ZSL_BOX_POINTS                                                                                       \
    {                                                                                                        \
        "const YxRay& ray = NODEFAULT", "const YxBbox& Box = NODEFAULT", "YxVector& inpoint = NODEFAULT",    \
            "YxVector* outpoint = NULL", "YxVector* innormal = NULL", "YxVector* outnormal = NULL"           \
    }
// Shared by the five plane rows, the culled ones included. The point and the distance are
// references, so a script has to pass variables for both.
#define ZSL_PROBE_PLANE                                                                                      \
    { "const YxRay& ray", "const YxPlane& plane", "YxVector& point", "float& dist" }
// Parameter texts for the ProbeFace overloads of RayFace, SegmentFace and LineFace. The texts are
// plain strings that the compiler does not compare with the C++ signature, so an edit to one has
// to be matched by hand in the other.
#define ZSL_PROBE_FACE                                                                                       \
    {                                                                                                        \
        "const YxRay &ray", "const YxVector& pt0", "const YxVector& pt1", "const YxVector& pt2",             \
            "const YxVector& norm", "YxVector& res", "float& dist"                                           \
    }
// Goes with the ProbeFaceAxes overloads and also with the two culled face tests, which have a
// single form here and so need no cast in their rows.
#define ZSL_PROBE_FACE_AXES                                                                                  \
    {                                                                                                        \
        "const YxRay &ray", "const YxVector& pt0", "const YxVector& pt1", "const YxVector& pt2",             \
            "const YxVector& norm", "YxVector& res", "float& dist", "int& i1", "int& i2"                     \
    }
// FrustumOBB and FrustumBox both take the box first and its matrix second; FrustumAABB has no
// matrix and spells out its own texts.
#define ZSL_FRUSTUM_PLACED_BOX                                                                               \
    { "const YxFrustum& frustum", "const YxBbox& box", "const YxMatrix& mat" }

} // namespace

// Each row gives a script name, a thunk, the return type as text and the parameter texts. Some
// names occur twice, such as RayBox with two and with six parameters, and then the parameter lists
// are what tells the rows apart. Most results are declared "BOOL", but RaySphere and SphereAABB
// return "int".
void ZSLManager::RegisterIntersectMethods() {
    // Built once, on the first call, and kept for the life of the program, so that pointers to its
    // rows or texts stay valid after this method returns.
    static const ZSLBinding kStatics[] = {
        {"RayBox", G<static_cast<ProbeBox>(&I::RayBox)>(), "BOOL", {"const YxRay& ray", "const YxBbox& box"}},
        {"RayBox", G<static_cast<ProbeBoxPoints>(&I::RayBox)>(), "BOOL", ZSL_BOX_POINTS},
        {"SegmentBox",
         G<static_cast<ProbeBox>(&I::SegmentBox)>(),
         "BOOL",
         {"const YxRay& ray", "const YxBbox& box"}},
        {"SegmentBox", G<static_cast<ProbeBoxPoints>(&I::SegmentBox)>(), "BOOL", ZSL_BOX_POINTS},
        {"LineBox",
         G<static_cast<ProbeBox>(&I::LineBox)>(),
         "BOOL",
         {"const YxRay& ray", "const YxBbox& box"}},
        {"LineBox", G<static_cast<ProbeBoxPoints>(&I::LineBox)>(), "BOOL", ZSL_BOX_POINTS},
        {"AABBAABB", G<&I::AABBAABB>(), "BOOL", {"const YxBbox& box1", "const YxBbox& box2"}},
        {"AABBOBB", G<&I::AABBOBB>(), "BOOL", {"const YxBbox& box1", "const YxOBB& box2"}},
        {"OBBOBB", G<&I::OBBOBB>(), "BOOL", {"const YxOBB& box1", "const YxOBB& box2"}},
        {"AABBFace",
         G<&I::AABBFace>(),
         "BOOL",
         {"const YxBbox& box1", "const YxVector& A0", "const YxVector& A1", "const YxVector& A2",
          "const YxVector& N"}},
        {"RayPlane", G<&I::RayPlane>(), "BOOL", ZSL_PROBE_PLANE},
        {"RayPlaneCulled", G<&I::RayPlaneCulled>(), "BOOL", ZSL_PROBE_PLANE},
        {"SegmentPlane", G<&I::SegmentPlane>(), "BOOL", ZSL_PROBE_PLANE},
        {"SegmentPlaneCulled", G<&I::SegmentPlaneCulled>(), "BOOL", ZSL_PROBE_PLANE},
        {"LinePlane", G<&I::LinePlane>(), "BOOL", ZSL_PROBE_PLANE},
        {"BoxPlane",
         G<static_cast<BoxAgainstPlane>(&I::BoxPlane)>(),
         "BOOL",
         {"const YxBbox& box", "const YxPlane& plane"}},
        {"BoxPlane",
         G<static_cast<PlacedBoxAgainstPlane>(&I::BoxPlane)>(),
         "BOOL",
         {"const YxBbox& box", "const YxMatrix& mat", "const YxPlane& plane"}},
        {"Planes",
         G<&I::Planes>(),
         "BOOL",
         {"const YxPlane& plane1", "const YxPlane& plane2", "const YxPlane& plane3", "YxVector& p"}},
        {"PointInFace",
         G<&I::PointInFace>(),
         "BOOL",
         {"const YxVector& point", "const YxVector& pt0", "const YxVector& pt1", "const YxVector& pt2",
          "const YxVector& norm", "int& i1", "int& i2"}},
        {"RayFace", G<static_cast<ProbeFace>(&I::RayFace)>(), "BOOL", ZSL_PROBE_FACE},
        {"RayFace", G<static_cast<ProbeFaceAxes>(&I::RayFace)>(), "BOOL", ZSL_PROBE_FACE_AXES},
        {"RayFaceCulled", G<&I::RayFaceCulled>(), "BOOL", ZSL_PROBE_FACE_AXES},
        {"SegmentFace", G<static_cast<ProbeFace>(&I::SegmentFace)>(), "BOOL", ZSL_PROBE_FACE},
        {"SegmentFace", G<static_cast<ProbeFaceAxes>(&I::SegmentFace)>(), "BOOL", ZSL_PROBE_FACE_AXES},
        {"SegmentFaceCulled", G<&I::SegmentFaceCulled>(), "BOOL", ZSL_PROBE_FACE_AXES},
        {"LineFace", G<static_cast<ProbeFace>(&I::LineFace)>(), "BOOL", ZSL_PROBE_FACE},
        {"LineFace", G<static_cast<ProbeFaceAxes>(&I::LineFace)>(), "BOOL", ZSL_PROBE_FACE_AXES},
        {"GetPointCoefficients",
         G<&I::GetPointCoefficients>(),
         "void",
         {"const YxVector& pt", "const YxVector& pt0", "const YxVector& pt1", "const YxVector& pt2",
          "const int& i1", "const int& i2", "float& V0Coef", "float& V1Coef", "float& V2Coef"}},
        {"FaceFace",
         G<&I::FaceFace>(),
         "BOOL",
         {"const YxVector& A0", "const YxVector& A1", "const YxVector& A2", "const YxVector& N0",
          "const YxVector& B0", "const YxVector& B1", "const YxVector& B2", "const YxVector& N1"}},
        {"FrustumFace",
         G<&I::FrustumFace>(),
         "BOOL",
         {"const YxFrustum& frustum", "const YxVector& pt0", "const YxVector& pt1", "const YxVector& pt2"}},
        {"FrustumAABB", G<&I::FrustumAABB>(), "BOOL", {"const YxFrustum& frustum", "const YxBbox& box"}},
        {"FrustumOBB", G<&I::FrustumOBB>(), "BOOL", ZSL_FRUSTUM_PLACED_BOX},
        {"FrustumBox", G<&I::FrustumBox>(), "BOOL", ZSL_FRUSTUM_PLACED_BOX},
        {"SphereSphere",
         G<&I::SphereSphere>(),
         "BOOL",
         {"const YxSphere& iS1", "const YxVector& iP1", "const YxSphere& iS2", "const YxVector& iP2",
          "float* oCollisionTime1", "float* oCollisionTime2"}},
        {"RaySphere",
         G<&I::RaySphere>(),
         "int",
         {"const YxRay &iRay", "const YxSphere& iSphere", "YxVector* oInter1", "YxVector* oInter2"}},
        {"SphereAABB", G<&I::SphereAABB>(), "int", {"const YxSphere& iSphere", "const YxBbox& iBox"}},
    };
    // The TRUE marks the rows as static methods, which have no object to be called on. The light,
    // camera, place, texture and material tables leave this argument out.
    ZSLRegisterMethods(*this, "YxIntersect", kStatics, TRUE);
}

namespace {

// The names must be string literals, because the preprocessor only sets them next to the other
// pieces and the compiler joins the neighbours: "line" gives "const YxRay& line = NODEFAULT". A
// variable here would not compile.
#define ZSL_TWO_PROBES(first, second)                                                                        \
    {                                                                                                        \
        "const YxRay& " first " = NODEFAULT", "const YxRay& " second " = NODEFAULT", "float* t0 = NULL",     \
            "float* t1 = NULL"                                                                               \
    }
// The one-probe counterpart: a bare point has no parameter along a line to report, so there is a
// single output, t0.
#define ZSL_POINT_PROBE(probe)                                                                               \
    { "const YxVector& point = NODEFAULT", "const YxRay& " probe " = NODEFAULT", "float* t0 = NULL" }

typedef YxDistance D;

} // namespace

// Every squared distance has a plain twin that runs the same function through Root. A script that
// only compares with a limit can use the squared one and save the root, testing against 9 for a
// limit of 3. In mixed pairs the line comes before the ray and the ray before the segment, and no
// row takes them the other way round.
void ZSLManager::RegisterDistanceMethods() {
    // Lines, rays and segments all arrive as YxRay, so the types cannot catch a mix-up; only the
    // function name says how far the probe reaches. The squared rows pass the YxDistance function
    // to G directly, while the plain rows pass an instance of Root, whose return type and outputs
    // are the same, so both share their texts.
    static const ZSLBinding kStatics[] = {
        {"LineLineSquareDistance", G<&D::LineLineSquareDistance>(), "float",
         ZSL_TWO_PROBES("line0", "line1")},
        {"LineRaySquareDistance", G<&D::LineRaySquareDistance>(), "float", ZSL_TWO_PROBES("line", "ray")},
        {"LineSegmentSquareDistance", G<&D::LineSegmentSquareDistance>(), "float",
         ZSL_TWO_PROBES("line", "segment")},
        {"RayRaySquareDistance", G<&D::RayRaySquareDistance>(), "float", ZSL_TWO_PROBES("ray0", "ray1")},
        {"RaySegmentSquareDistance", G<&D::RaySegmentSquareDistance>(), "float",
         ZSL_TWO_PROBES("ray", "segment")},
        {"SegmentSegmentSquareDistance", G<&D::SegmentSegmentSquareDistance>(), "float",
         ZSL_TWO_PROBES("segment0", "segment1")},
        {"LineLineDistance", G<&Root<&D::LineLineSquareDistance>>(), "float",
         ZSL_TWO_PROBES("line0", "line1")},
        {"LineRayDistance", G<&Root<&D::LineRaySquareDistance>>(), "float", ZSL_TWO_PROBES("line", "ray")},
        {"LineSegmentDistance", G<&Root<&D::LineSegmentSquareDistance>>(), "float",
         ZSL_TWO_PROBES("line", "segment")},
        {"RayRayDistance", G<&Root<&D::RayRaySquareDistance>>(), "float", ZSL_TWO_PROBES("ray0", "ray1")},
        {"RaySegmentDistance", G<&Root<&D::RaySegmentSquareDistance>>(), "float",
         ZSL_TWO_PROBES("ray", "segment")},
        {"SegmentSegmentDistance", G<&Root<&D::SegmentSegmentSquareDistance>>(), "float",
         ZSL_TWO_PROBES("segment0", "segment1")},
        {"PointLineSquareDistance", G<&D::PointLineSquareDistance>(), "float", ZSL_POINT_PROBE("line1")},
        {"PointRaySquareDistance", G<&D::PointRaySquareDistance>(), "float", ZSL_POINT_PROBE("ray")},
        {"PointSegmentSquareDistance", G<&D::PointSegmentSquareDistance>(), "float",
         ZSL_POINT_PROBE("segment")},
        {"PointLineDistance", G<&Root<&D::PointLineSquareDistance>>(), "float", ZSL_POINT_PROBE("line")},
        {"PointRayDistance", G<&Root<&D::PointRaySquareDistance>>(), "float", ZSL_POINT_PROBE("ray")},
        {"PointSegmentDistance", G<&Root<&D::PointSegmentSquareDistance>>(), "float",
         ZSL_POINT_PROBE("segment")},
    };
    ZSLRegisterMethods(*this, "YxDistance", kStatics, TRUE);
}
