// The deformers that work along one axis of the mesh: "Twist", "Taper",
// "Stretch" and "Bend".

#include "blocks/meshes/Deformation_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMClassRegistry.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Meshes {
namespace {

constexpr const char *kCategory = "Mesh Modifications/Deformation";
// Ninety degrees in radians: the fallback for the "0:90" angles and the turn from which the
// working frames are built.
constexpr float kQuarterTurn = std::numbers::pi_v<float> * 0.5f;
constexpr ZMDWORD kDeformerFlags = 0x00040000;

const YxVector kXAxis(1, 0, 0);
const YxVector kYAxis(0, 1, 0);
const YxVector kZAxis(0, 0, 1);

// These enums index the inputs in ReadInput, so each must keep the order of the input list in its
// Create...Prototype function. An input inserted in one place alone shifts every later read.
enum TwistInput { kTwistAngle, kBias, kTwistAxis, kTwistReset, kTwistNormals };
enum TaperInput {
    kAmount,
    kCurve,
    kTaperAxis,
    kSymmetry,
    kFirstAxis,
    kSecondAxis,
    kTaperReset,
    kTaperNormals
};
enum StretchInput { kStretch, kAmplify, kStretchAxis, kStretchReset };
enum BendInput { kBendAngle, kDirection, kBendAxis, kBendReset, kBendNormals };

// The order matters: ResetWhenAsked writes the box to local 1, so the box has to stay second,
// behind the copy.
const std::vector<ParameterDescription> kCopyAndBox = {{kLocal, "data", GUID_VOIDBUF},
                                                       {kLocal, "initialBox", GUID_BOX}};

// The inputs come by value, so the locals are appended to a private list and kCopyAndBox stays as
// it is for the next prototype.
std::vector<ParameterDescription> WithLocals(std::vector<ParameterDescription> iInputs,
                                             const std::vector<ParameterDescription> &iLocals) {
    iInputs.insert(iInputs.end(), iLocals.begin(), iLocals.end());
    return iInputs;
}

// The default texts match the fallbacks that ZMTwist passes to ReadInput ("0:90" and kQuarterTurn,
// "0,1,0" and kYAxis). Change them in pairs, or a missing input would behave differently from an
// untouched one. The same goes for the other three blocks.
ZMERROR CreateTwistPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Twist",
                          {"In"},
                          {"Out"},
                          WithLocals({{kInput, "Angle", GUID_ANGLE, "0:90"},
                                      {kInput, "Bias", GUID_FLOAT, "0.0"},
                                      {kInput, "Axis", GUID_VECTOR, "0,1,0"},
                                      {kInput, "Reset Mesh", GUID_BOOL, "TRUE"},
                                      {kInput, "Normal Recalculation", GUID_BOOL, "TRUE"}},
                                     kCopyAndBox),
                          kDeformerFlags,
                          ZMTwist,
                          DeformerCallback},
                         oPrototype);
}

ZMERROR CreateTaperPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Taper",
                          {"In"},
                          {"Out"},
                          WithLocals({{kInput, "Amount", GUID_FLOAT, "0.1"},
                                      {kInput, "Curve", GUID_FLOAT, "0.0"},
                                      {kInput, "Axis", GUID_VECTOR, "0,0,1"},
                                      {kInput, "Symmetry", GUID_BOOL, "FALSE"},
                                      {kInput, "Modify First Axis", GUID_BOOL, "TRUE"},
                                      {kInput, "Modify Second Axis", GUID_BOOL, "TRUE"},
                                      {kInput, "Reset Mesh", GUID_BOOL, "TRUE"},
                                      {kInput, "Normal Recalculation", GUID_BOOL, "TRUE"}},
                                     kCopyAndBox),
                          kDeformerFlags,
                          ZMTaper,
                          DeformerCallback},
                         oPrototype);
}

ZMERROR CreateStretchPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Stretch",
                          {"In"},
                          {"Out"},
                          WithLocals({{kInput, "Stretch", GUID_FLOAT, "0.1"},
                                      {kInput, "Amplify", GUID_FLOAT, "0.0"},
                                      {kInput, "Axis", GUID_VECTOR, "0,0,1"},
                                      {kInput, "Reset Mesh", GUID_BOOL, "TRUE"}},
                                     kCopyAndBox),
                          kDeformerFlags,
                          ZMStretch,
                          DeformerCallback},
                         oPrototype);
}

// The locals have no names here, but the same types in the same order as kCopyAndBox, so the
// shared helpers work for this block too.
ZMERROR CreateBendPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Bend",
                          {"In"},
                          {"Exit"},
                          WithLocals({{kInput, "Angle", GUID_ANGLE, "0:90"},
                                      {kInput, "Direction", GUID_FLOAT, "0.0"},
                                      {kInput, "Axis", GUID_VECTOR, "0,0,1"},
                                      {kInput, "Reset Mesh", GUID_BOOL, "TRUE"},
                                      {kInput, "Normal Recalculation", GUID_BOOL, "TRUE"}},
                                     {{kLocal, nullptr, GUID_VOIDBUF}, {kLocal, nullptr, GUID_BOX}}),
                          kDeformerFlags,
                          ZMBend,
                          DeformerCallback},
                         oPrototype);
}

// Resets when asked; recent versions of the blocks that measure the mesh
// afresh keep its new box.
void ResetWhenAsked(const ZMBehaviorContext &iContext, ZMBehavior *iBlock, ZMMesh *iMesh, int iResetInput,
                    bool iRefreshBox) {
    // Without a reset the block deforms the mesh as it stands, so repeated runs add up.
    if (!ReadInput<BOOL>(iBlock, iResetInput, TRUE))
        return;
    ResetMesh(iContext, iBlock, iMesh, 0);
    // The box is measured after the reset, so it describes the restored shape and not the last
    // deformed one. Blocks saved with an older version keep the box they stored. Twist and Bend
    // ask for this refresh; Taper and Stretch don't.
    if (iRefreshBox && iBlock->GetVersion() >= kSceneResetVersion)
        WriteLocal(iBlock, 1, iMesh->GetLocalBox());
}

// The bias exponent, or 0 when no bias is used.
float BiasExponent(float iBias) {
    // The formula below would give exponent 1 for a bias of 0, which is the plain linear twist, so
    // 0 serves as the signal to skip the power.
    if (iBias == 0)
        return 0;
    // Bias 50 gives b = 0.25 and exponent 2; bias -100 gives b = 1, limited to 0.99999. The limits
    // avoid the logarithm of zero at bias 100 and an exponent of exactly 0 at bias -100, which
    // Twist would take for "no bias".
    const float b = std::clamp(1 - (iBias + 100) * 0.005f, 0.00001f, 0.99999f);
    return std::log(b) / std::log(0.5f);
}

void Twist(const ModifierPositions &iPositions, const WorkingFrame &iFrame, float iAngle, float iBias,
           float iExtent) {
    const float exponent = BiasExponent(iBias);
    DeformInFrame(iPositions, iFrame, [&](YxVector &p) {
        // In the working frame z runs along the chosen axis. The turn grows evenly with z: none at
        // z = 0, the whole angle at z = iExtent and the opposite one at -iExtent. The caller makes
        // sure that the extent isn't zero.
        float theta = p.z * iAngle / iExtent;
        if (exponent != 0) {
            const float t = p.z / iExtent;
            // std::pow of a negative base with a fractional exponent is NaN, so the power takes
            // the absolute value and the sign is put back afterwards. With exponent 2, t = -0.5
            // gives minus a quarter of the angle.
            theta = iAngle * std::pow(std::fabs(t), exponent);
            if (t < 0)
                theta = -theta;
        }
        const float c = std::cos(theta);
        const float s = std::sin(theta);
        // The old x is kept because p.x is overwritten before p.y needs it.
        const float x = p.x;
        p.x = x * c + p.y * s;
        p.y = p.y * c - x * s;
    });
}

// The inputs of one taper run. The flags first and second refer to x and y of the working frame,
// the two directions across the axis, not to fixed axes of the mesh.
struct TaperShape {
    float amount;
    float curve;
    bool symmetry;
    bool first;
    bool second;
};

void Taper(const ModifierPositions &iPositions, const WorkingFrame &iFrame, const TaperShape &iShape,
           float iExtent) {
    DeformInFrame(iPositions, iFrame, [&](YxVector &p) {
        float l = -p.z / iExtent;
        // With symmetry both sides of z = 0 are scaled alike; without it one side grows while the
        // other shrinks.
        if (iShape.symmetry)
            l = std::fabs(l);
        // With amount 0.1 and curve 0, l = 0.5 gives a factor of 1.05 and l = -0.5 gives 0.95. The
        // curve term is zero at l = 0 and l = 1 and bulges in between: curve 1 and amount 0 give
        // 1.25 at l = 0.5.
        const float f = 1 + l * ((1 - l) * iShape.curve + iShape.amount);
        if (iShape.first)
            p.x *= f;
        if (iShape.second)
            p.y *= f;
    });
}

void Stretch(const ModifierPositions &iPositions, const WorkingFrame &iFrame, float iStretch, float iAmplify,
             float iBottom, float iExtent) {
    // Negative values give the reciprocal of the positive ones: 1 gives 2, -1 gives 1/2. The
    // factor stays positive and the divisor is never below 1. The axial factor in the next line
    // works the same way.
    const float amplification = iAmplify >= 0 ? 1 + iAmplify : 1 / (1 - iAmplify);
    const float axial = iStretch >= 0 ? 1 + iStretch : 1 / (1 - iStretch);
    // The cross-section changes against the length: with no amplification, stretch 1 halves the
    // middle and stretch -1 doubles it.
    const float middle = iStretch >= 0 ? 1 / (1 + amplification * iStretch) : 1 - amplification * iStretch;
    DeformInFrame(iPositions, iFrame, [&](YxVector &p) {
        const float t = (p.z - iBottom) / iExtent;
        // A parabola along the axis: factor 1 at t = 0 and t = 1, so both ends keep their width,
        // and exactly middle at t = 0.5, where 4 * t * (t - 1) is -1.
        const float f = 1 + 4 * (1 - middle) * t * (t - 1);
        p.x *= f;
        p.y *= f;
        // Scales from the origin of the frame, not from the bottom of the box. It comes last
        // because t needs the z from before the stretch.
        p.z *= axial;
    });
}

// A point of the working frame bent around the circle of that radius.
void BendPoint(YxVector &ioPoint, float iRadius) {
    // The old x is needed for both results, and the angle has to be taken before y is overwritten.
    const float u = ioPoint.x;
    const float phi = std::numbers::pi_v<float> - ioPoint.y / iRadius;
    // Lengths along y become arcs of a circle centred at (iRadius, 0). At y = 0 the point stays
    // where it is. With radius 2, the point (0, pi) turns by a quarter and lands on (2, 2).
    ioPoint.x = (std::cos(phi) + 1) * iRadius - std::cos(phi) * u;
    ioPoint.y = std::sin(phi) * (iRadius - u);
}

// A view of the mesh's normals, which it doesn't own. The stride is in bytes, and a null data
// pointer means that no normals are to be turned, so check it before indexing.
struct BendNormals {
    unsigned char *data = nullptr;
    ZMDWORD stride = 0;
    YxVector &operator[](int iIndex) const {
        return *reinterpret_cast<YxVector *>(data + std::size_t(iIndex) * stride);
    }
};

void Bend(const ModifierPositions &iPositions, const BendNormals &iNormals, const WorkingFrame &iFrame,
          float iRadius) {
    for (int i = 0; i < iPositions.Count(); ++i) {
        YxVector p;
        Yx3DMultiplyMatrixVector(&p, iFrame.to, &iPositions[i]);
        // The normal has to be bent from the same starting point as its vertex, and p is about to
        // be overwritten.
        const YxVector unbent = p;
        BendPoint(p, iRadius);
        Yx3DMultiplyMatrixVector(&iPositions[i], iFrame.back, &p);
        if (!iNormals.data)
            continue;
        YxVector q;
        Yx3DRotateVector(&q, iFrame.to, &iNormals[i]);
        // BendPoint works on x and y alone, so the depth is set aside and put back unchanged.
        const float depth = q.z;
        // The tip of the normal, vertex plus normal, is bent like a point; subtracting the bent
        // vertex then gives the new direction. Bending the normal by itself would treat it as a
        // point near the origin and miss the turn at the vertex.
        q.x += unbent.x;
        q.y += unbent.y;
        BendPoint(q, iRadius);
        const YxVector turned(q.x - p.x, q.y - p.y, depth);
        Yx3DRotateVector(&iNormals[i], iFrame.back, &turned);
    }
}

BendNormals NormalsToBend(ZMBehavior *iBlock, ZMMesh *iMesh) {
    BendNormals normals;
    // Patch meshes, and blocks with the input switched off, get a null pointer, and Bend then
    // moves the positions alone.
    if (ReadInput<BOOL>(iBlock, kBendNormals, TRUE) && !ZMIsChildClassOf(iMesh, ZMCID_PATCHMESH))
        normals.data = static_cast<unsigned char *>(iMesh->GetNormalsPtr(&normals.stride));
    return normals;
}

// The bend's frame: the axis's, then turned about its z axis by the direction.
WorkingFrame BendFrame(int iAxis, float iDirection) {
    WorkingFrame frame = MakeWorkingFrame({kYAxis, -kQuarterTurn, kZAxis, -kQuarterTurn}, iAxis);
    if (iDirection != 0) {
        YxMatrix turn;
        Yx3DMatrixFromRotation(turn, kZAxis, iDirection);
        // A copy, because frame.to is both an operand and the destination of the product.
        const YxMatrix axis = frame.to;
        Yx3DMultiplyMatrix(frame.to, turn, axis);
        // The way back has to be the inverse of the new matrix; the old one would put the bent
        // points back without undoing the turn.
        Yx3DInverseMatrix(frame.back, frame.to);
        frame.turned = true;
    }
    return frame;
}

} // namespace

// The version given here is the one ResetWhenAsked compares with, so lowering it would switch off
// the refresh of the box for new Twist and Bend blocks.
ZMObjectDeclaration *TwistDeclaration() {
    return DeclareDeformer(
        {"Twist", ZMGUID(0x75b066af, 0x70371b90),
         "Twists an object around an axis. You can choose the angle of twisting and the bias, "
         "ranging from -100 to 100.",
         kCategory, ZMCID_3DOBJECT, CreateTwistPrototype, kSceneResetVersion},
        false);
}

ZMObjectDeclaration *TaperDeclaration() {
    return DeclareDeformer(
        {"Taper", ZMGUID(0x0e971a6b, 0x210f703a),
         "Modifies the mesh by scaling one end of it and changes the amount of tapering and "
         "the curvature of the effect.",
         kCategory, ZMCID_3DOBJECT, CreateTaperPrototype, kSceneResetVersion},
        false);
}

ZMObjectDeclaration *StretchDeclaration() {
    return DeclareDeformer({"Stretch", ZMGUID(0x22d774f6, 0x4ac542c3),
                            "Stretches an object, equivalent to scaling it with a stretch factor along the "
                            "selected axis and with the opposite factor along the two other axes.",
                            kCategory, ZMCID_3DOBJECT, CreateStretchPrototype, kSceneResetVersion},
                           false);
}

ZMObjectDeclaration *BendDeclaration() {
    return DeclareDeformer({"Bend", ZMGUID(0x7c9a7008, 0x6b0f1d1f),
                            "Bends a mesh uniformly along an axis with an angle and a direction of bending.",
                            kCategory, ZMCID_3DOBJECT, CreateBendPrototype, kSceneResetVersion},
                           false);
}

int ZMTwist(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMMesh *mesh = TargetMesh(block);
    if (!mesh)
        return ZMBR_OK;
    const float angle = ReadInput(block, kTwistAngle, kQuarterTurn);
    const float bias = ReadInput(block, kBias, 0.0f);
    const int axis = AxisIndex(ReadInput(block, kTwistAxis, kYAxis));
    // This must come before StoredBox and ModifierPositions: the reset restores the vertices and
    // may replace the stored box that the extent is taken from.
    ResetWhenAsked(iContext, block, mesh, kTwistReset, true);
    // A flat box or no axis: no vertex turns.
    const float extent = axis < 0 ? 0 : Extent(StoredBox(block), axis);
    // A negative axis index has already been turned into an extent of 0, so MakeWorkingFrame
    // receives valid axes and Twist never divides by zero.
    if (extent != 0)
        Twist(ModifierPositions(mesh), MakeWorkingFrame({kYAxis, -kQuarterTurn, kXAxis, kQuarterTurn}, axis),
              angle, bias, extent);
    // Told to the mesh even when nothing was twisted, since the reset may have moved vertices.
    mesh->ModifierVertexMove(ReadInput<BOOL>(block, kTwistNormals, TRUE), TRUE);
    PassOn(block);
    return ZMBR_OK;
}

int ZMTaper(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMMesh *mesh = TargetMesh(block);
    if (!mesh)
        return ZMBR_OK;
    const TaperShape shape{ReadInput(block, kAmount, 0.1f), ReadInput(block, kCurve, 0.0f),
                           ReadInput<BOOL>(block, kSymmetry, FALSE) != FALSE,
                           ReadInput<BOOL>(block, kFirstAxis, TRUE) != FALSE,
                           ReadInput<BOOL>(block, kSecondAxis, TRUE) != FALSE};
    const int axis = AxisIndex(ReadInput(block, kTaperAxis, kZAxis));
    ResetWhenAsked(iContext, block, mesh, kTaperReset, false);
    // Taper divides by the extent, so a flat box or a missing axis ends the run before the
    // deformation.
    const float extent = axis < 0 ? 0 : Extent(StoredBox(block), axis);
    if (extent == 0)
        return ZMBR_OK;
    Taper(ModifierPositions(mesh), MakeWorkingFrame({kYAxis, -kQuarterTurn, kXAxis, -kQuarterTurn}, axis),
          shape, extent);
    mesh->ModifierVertexMove(ReadInput<BOOL>(block, kTaperNormals, TRUE), TRUE);
    PassOn(block);
    return ZMBR_OK;
}

int ZMStretch(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMMesh *mesh = TargetMesh(block);
    if (!mesh)
        return ZMBR_OK;
    const float stretch = ReadInput(block, kStretch, 0.1f);
    const float amplify = ReadInput(block, kAmplify, 0.0f);
    const int axis = AxisIndex(ReadInput(block, kStretchAxis, kZAxis));
    ResetWhenAsked(iContext, block, mesh, kStretchReset, false);
    const YxBbox box = StoredBox(block);
    // A flat box would divide by zero: the mesh stays as it is.
    const float extent = axis < 0 ? 0 : Extent(box, axis);
    if (extent != 0)
        Stretch(ModifierPositions(mesh),
                MakeWorkingFrame({kYAxis, -kQuarterTurn, kXAxis, -kQuarterTurn}, axis), stretch, amplify,
                box.Min[axis], extent);
    // Stretch has no input for normals, so their recalculation is always asked for.
    mesh->ModifierVertexMove(TRUE, TRUE);
    PassOn(block);
    return ZMBR_OK;
}

int ZMBend(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMMesh *mesh = TargetMesh(block);
    if (!mesh)
        return ZMBR_OK;
    // The radius below is extent / half, so a vertex at y = extent turns by half the angle and one
    // at -extent by the other half. For 90 degrees and an extent of 2 the radius is about 2.55.
    const float half = ReadInput(block, kBendAngle, kQuarterTurn) * 0.5f;
    const float direction = ReadInput(block, kDirection, 0.0f);
    const int axis = AxisIndex(ReadInput(block, kBendAxis, kZAxis));
    ResetWhenAsked(iContext, block, mesh, kBendReset, true);
    const float extent = axis < 0 ? 0 : Extent(StoredBox(block), axis);
    // No angle, a flat box or no axis: nothing is bent.
    if (std::fabs(half) >= 0.0001f && extent != 0) {
        // The limit on the angle keeps the radius finite; a negative angle gives a negative radius
        // and bends the other way.
        Bend(ModifierPositions(mesh), NormalsToBend(block, mesh), BendFrame(axis, direction), extent / half);
        // FALSE for the recalculation, because Bend has already turned the normals along with the
        // vertices when that was asked for.
        mesh->ModifierVertexMove(FALSE, TRUE);
    }
    PassOn(block);
    return ZMBR_OK;
}

} // namespace Meshes
