/*
 * Runs parameter operations on 3D entities, cameras, lights, curves and 2D entities, and compares
 * the results with values worked out by hand from small scenes or read from the object itself. The
 * fixture's helpers build the scene, then run one operation with its output preset to a marker, so
 * an operation that writes nothing is told apart from one that writes zero. A separate helper
 * plugs probes into both operands and reports which was evaluated first. Within a test the scene
 * changes as it goes on, by hiding, scaling, rotating or destroying objects, so later checks
 * depend on the steps before them.
 */
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "foundation/geometry/YxGeometry.h"
#include "foundation/geometry/YxRect.h"
#include "foundation/math/YxMatrix.h"
#include "plugins/paramops/ZMOperationGuids.h"
#include "plugins/paramops/tests/ZMParamOpFixture.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMCurve.h"
#include "render/entities/ZMLight.h"
#include "render/meshes/ZMMesh.h"

#include <cmath>

namespace {

// The marker must differ from each result a test expects to be written; a new scene that can yield
// -77 would make the "unchanged" checks meaningless.
constexpr float kKept = -77.0f;

// Components are compared one by one without stopping at the first mismatch, so a failure shows
// all that differ. Callers widen the tolerance where the expected value is a small difference of
// larger numbers.
void ExpectVector(const YxVector &iActual, const YxVector &iExpected, const char *iWhat,
                  float iTolerance = 1e-5f) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(iActual[i], iExpected[i], iTolerance) << iWhat << " component " << i;
}

class EntityOperationsTest : public ParamOpTest {
protected:
    // The position is in world space even when a parent is given: a child placed at x 12 under a
    // parent at x 10 with scale 2 ends up at local x 1. The entity has no mesh, which the "no
    // mesh" checks rely on.
    ZM3dEntity *Entity(const YxVector &iPosition, ZM3dEntity *iParent = nullptr) {
        ZM3dEntity *entity = Make<ZM3dEntity>(ZMCID_3DENTITY, "Entity");
        if (iParent)
            entity->SetParent(iParent);
        entity->SetPosition(&iPosition);
        return entity;
    }
    // A cube of the half size about the mesh's origin, current on a new entity there.
    ZM3dEntity *Cube(const YxVector &iPosition, float iHalf, ZM3dEntity *iParent = nullptr) {
        ZMMesh *mesh = Make<ZMMesh>(ZMCID_MESH, "Cube");
        mesh->SetVertexCount(8);
        for (int i = 0; i < 8; ++i) {
            // The three low bits of i pick the signs of x, y and z, so the eight values give each
            // corner once. For i = 5, binary 101, the corner is (+half, -half, +half).
            YxVector corner(i & 4 ? iHalf : -iHalf, i & 2 ? iHalf : -iHalf, i & 1 ? iHalf : -iHalf);
            mesh->SetVertexPosition(i, &corner);
        }
        ZM3dEntity *entity = Entity(iPosition, iParent);
        entity->SetCurrentMesh(mesh);
        return entity;
    }
    ZMParameterLocal *Vec(const YxVector &iVector) { return Source(GUID_VECTOR, iVector); }
    // A type passed with a null source still selects the row for that type, which is how the
    // checks for a missing operand are written. The preset fills all three components, so a result
    // written only in part is noticed.
    YxVector VectorOf(ZMGUID iOperation, ZMGUID iType1, ZMParameter *iSource1, ZMGUID iType2 = GUID_NONE,
                      ZMParameter *iSource2 = nullptr) {
        return Run<YxVector>(iOperation, GUID_VECTOR, iType1, iSource1, iType2, iSource2,
                             YxVector(kKept, kKept, kKept));
    }
    float FloatOf(ZMGUID iOperation, ZMGUID iType1, ZMParameter *iSource1, ZMGUID iType2 = GUID_NONE,
                  ZMParameter *iSource2 = nullptr) {
        return Run<float>(iOperation, GUID_FLOAT, iType1, iSource1, iType2, iSource2, kKept);
    }
    // The preset 5 is neither 0 nor 1, so an expected 5 means that the operation gave no answer,
    // as opposed to answering false.
    int BooleanOf(ZMGUID iOperation, ZMGUID iType1, ZMParameter *iSource1, ZMGUID iType2 = GUID_NONE,
                  ZMParameter *iSource2 = nullptr) {
        return Run<int>(iOperation, GUID_BOOL, iType1, iSource1, iType2, iSource2, 5);
    }
    // The upstream operations of the two operands, in the order they ran.
    std::vector<int> ReadOrder(ZMGUID iOperation, ZMGUID iResult, const ZMTestOperand &iFirst,
                               const ZMTestOperand &iSecond) {
        ZMParameterOperation *operation = NewOperation(iOperation, iResult, iFirst.type, iSecond.type);
        ZMParameterOperation *probes[2] = {Probe(iFirst), Probe(iSecond)};
        PlugProbes(operation, probes[0], probes[1]);
        // The list of runs is shared, so it is emptied just before DoOperation; anything recorded
        // earlier would otherwise appear in the order. A result of {2, 1} means that the second
        // operand was evaluated before the first, each of them once.
        ProbeRuns().clear();
        operation->DoOperation();
        std::vector<int> order;
        for (ZMParameterOperation *run : ProbeRuns())
            order.push_back(run == probes[0] ? 1 : 2);
        return order;
    }
};

TEST_F(EntityOperationsTest, PositionsDistancesAndAxes) {
    ZM3dEntity *a = Entity(YxVector(1, 2, 3));
    // b lies (3, 4, 0) away from a, a 3-4-5 triangle, so the distance is exactly 5.
    ZM3dEntity *b = Entity(YxVector(4, 6, 3));
    const struct {
        ZMGUID operation;
        float expected;
    } components[] = {{ZM_OP_GETX, 1}, {ZM_OP_GETY, 2}, {ZM_OP_GETZ, 3}};
    for (const auto &c : components)
        EXPECT_FLOAT_EQ(FloatOf(c.operation, GUID_3DENTITY, IdOf(a)), c.expected);
    EXPECT_FLOAT_EQ(FloatOf(ZM_OP_GETDISTANCE, GUID_3DENTITY, IdOf(a), GUID_3DENTITY, IdOf(b)), 5.0f);
    // With a vector as result the same operation gives the offset from the first entity to the
    // second. The position of a relative to b, checked further down, has the opposite sign: (1, 2,
    // 3) - (4, 6, 3) = (-3, -4, 0), as b is neither turned nor scaled.
    ExpectVector(VectorOf(ZM_OP_GETDISTANCE, GUID_3DENTITY, IdOf(a), GUID_3DENTITY, IdOf(b)),
                 YxVector(3, 4, 0), "b minus a");
    ExpectVector(VectorOf(ZM_OP_GETPOSITION, GUID_3DENTITY, IdOf(a)), YxVector(1, 2, 3), "world");
    ExpectVector(VectorOf(ZM_OP_GETPOSITION, GUID_3DENTITY, IdOf(a), GUID_3DENTITY, IdOf(b)),
                 YxVector(-3, -4, 0), "relative to b");
    ExpectVector(VectorOf(ZM_OP_GETPOSITION, GUID_3DENTITY, IdOf(a), GUID_3DENTITY, IdOf(nullptr)),
                 YxVector(1, 2, 3), "a reference that resolves to nothing is the world");

    // The three axes must form a proper orthogonal basis. Here right is up cross dir: (0, 1, 0) x
    // (1, 0, 0) = (0, 0, -1).
    YxVector dir(1, 0, 0), up(0, 1, 0), right(0, 0, -1);
    a->SetOrientation(&dir, &up, &right);
    ExpectVector(VectorOf(ZM_OP_GETDIR, GUID_3DENTITY, IdOf(a)), dir, "dir");
    ExpectVector(VectorOf(ZM_OP_GETUP, GUID_3DENTITY, IdOf(a)), up, "up");
    ExpectVector(VectorOf(ZM_OP_GETRIGHT, GUID_3DENTITY, IdOf(a)), right, "right");

    // The source is made while b still exists, because it needs b's id. The checks after the
    // destruction then try the dead id as second operand, as first operand and as the only one.
    ZMParameterLocal *deleted = IdOf(b);
    Context().DestroyObject(b);
    EXPECT_EQ(FloatOf(ZM_OP_GETDISTANCE, GUID_3DENTITY, IdOf(a), GUID_3DENTITY, deleted), kKept);
    EXPECT_EQ(FloatOf(ZM_OP_GETDISTANCE, GUID_3DENTITY, deleted, GUID_3DENTITY, IdOf(a)), kKept);
    ExpectVector(VectorOf(ZM_OP_GETDIR, GUID_3DENTITY, deleted), YxVector(kKept, kKept, kKept), "deleted");
    EXPECT_EQ(FloatOf(ZM_OP_GETX, GUID_3DENTITY, nullptr), kKept);
}

TEST_F(EntityOperationsTest, MatricesTransformsAndAngles) {
    ZM3dEntity *parent = Entity(YxVector(10, 0, 0));
    parent->SetScale(2, 2, 2);
    // World x 12 seen from the parent at 10 with scale 2 is (12 - 10) / 2 = 1, the translation
    // expected in the local matrix.
    ZM3dEntity *child = Entity(YxVector(12, 0, 0), parent);
    YxMatrix world = Run<YxMatrix>(ZM_OP_GETWORLDMATRIX, GUID_MATRIX, GUID_3DENTITY, IdOf(child));
    YxMatrix local = Run<YxMatrix>(ZM_OP_GETLOCALMATRIX, GUID_MATRIX, GUID_3DENTITY, IdOf(child));
    EXPECT_FLOAT_EQ(world[3].x, 12.0f);
    EXPECT_FLOAT_EQ(local[3].x, 1.0f) << "in the parent's scaled space";

    // Points take the parent's position and scale, vectors only the scale: the point 1 goes to 10
    // + 1 * 2 = 12, the vector 1 to 2. The last two rows undo the first two, so an inverse that
    // forgets the scale or the offset fails.
    const struct {
        ZMGUID operation;
        YxVector source, expected;
    } moves[] = {
        {ZM_OP_TRANSFORM, YxVector(1, 0, 0), YxVector(12, 0, 0)},
        {ZM_OP_TRANSFORMVECTOR, YxVector(1, 0, 0), YxVector(2, 0, 0)},
        {ZM_OP_INVERSETRANSFORM, YxVector(12, 0, 0), YxVector(1, 0, 0)},
        {ZM_OP_INVERSETRANSFORMVECTOR, YxVector(2, 0, 0), YxVector(1, 0, 0)},
    };
    for (const auto &m : moves) {
        ExpectVector(VectorOf(m.operation, GUID_VECTOR, Vec(m.source), GUID_3DENTITY, IdOf(parent)),
                     m.expected, "move");
        ExpectVector(VectorOf(m.operation, GUID_VECTOR, Vec(m.source), GUID_3DENTITY, nullptr),
                     YxVector(kKept, kKept, kKept), "no entity");
        // The entity is evaluated before the vector although it is the second operand. The order
        // is observable when the upstream operations have effects of their own, so it is fixed
        // here.
        EXPECT_EQ(ReadOrder(m.operation, GUID_VECTOR, Of(GUID_VECTOR, 1), Of(GUID_3DENTITY, parent->GetID())),
                  (std::vector<int>{2, 1}));
    }

    // Turning the parent turns the child with it, so the child's world angle becomes 0.5 as well.
    // This has to follow the matrix and transform checks, which expect an unrotated parent.
    parent->Rotate(0, 1, 0, 0.5f);
    YxVector absolute = Run<YxVector>(ZM_OP_GETEULERANGLES, GUID_EULERANGLES, GUID_3DENTITY, IdOf(child),
                                      GUID_3DENTITY, nullptr);
    // Only the size of the angle is compared, which leaves the sign convention open.
    EXPECT_NEAR(std::fabs(absolute.y), 0.5f, 1e-5f);
    EXPECT_NEAR(absolute.x, 0.0f, 1e-5f);
    EXPECT_NEAR(absolute.z, 0.0f, 1e-5f);
    ExpectVector(Run<YxVector>(ZM_OP_GETEULERANGLES, GUID_EULERANGLES, GUID_3DENTITY, IdOf(child),
                               GUID_3DENTITY, IdOf(child)),
                 YxVector(0, 0, 0), "relative to itself");
    ExpectVector(Run<YxVector>(ZM_OP_GETEULERANGLES, GUID_EULERANGLES, GUID_3DENTITY, IdOf(child),
                               GUID_3DENTITY, IdOf(parent)),
                 YxVector(0, 0, 0), "relative to a parent turned alike");
}

TEST_F(EntityOperationsTest, BoxesCentresAndRadius) {
    ZM3dEntity *parent = Cube(YxVector(0, 0, 0), 1);
    ZM3dEntity *child = Cube(YxVector(5, 0, 0), 1, parent);
    // The child's cube reaches 1 to each side of x 5, hence 4 to 6. The hierarchical box of the
    // parent joins this with its own -1 to 1, giving -1 to 6 in x and -1 to 1 in y and z.
    YxBbox box = Run<YxBbox>(ZM_OP_GETBOUNDINGBOX, GUID_BOX, GUID_3DENTITY, IdOf(child));
    ExpectVector(box.Max, YxVector(6, 1, 1), "world max");
    ExpectVector(box.Min, YxVector(4, -1, -1), "world min");
    YxBbox hierarchy = Run<YxBbox>(ZM_OP_GETHIERARCHICALBOUNDINGBOX, GUID_BOX, GUID_3DENTITY, IdOf(parent));
    ExpectVector(hierarchy.Max, YxVector(6, 1, 1), "hierarchy max");
    ExpectVector(hierarchy.Min, YxVector(-1, -1, -1), "hierarchy min");
    ExpectVector(VectorOf(ZM_OP_GETGEOMETRICCENTER, GUID_3DENTITY, IdOf(child)), YxVector(5, 0, 0), "centre");
    EXPECT_NEAR(FloatOf(ZM_OP_GETRADIUS, GUID_3DENTITY, IdOf(child)), child->GetRadius(), 1e-6f);
    // The check before compares the operation with the entity's own radius and would also hold if
    // both were 0. A corner of this cube lies about 1.73 from its centre, so the radius has to
    // exceed 1.
    EXPECT_GT(child->GetRadius(), 1.0f);

    YxRect extents;
    child->GetRenderExtents(extents);
    // The expected extents come from the entity, not from known numbers. The marker in all four
    // sides makes sure that a row writing nothing is not mistaken for a match.
    YxRect kept(kKept, kKept, kKept, kKept);
    YxRect read =
        Run<YxRect>(ZM_OP_GETBOUNDINGBOX, GUID_RECT, GUID_3DENTITY, IdOf(child), GUID_NONE, nullptr, kept);
    EXPECT_EQ(std::vector<float>({read.left, read.top, read.right, read.bottom}),
              std::vector<float>({extents.left, extents.top, extents.right, extents.bottom}));
}

TEST_F(EntityOperationsTest, VisibilityHierarchyCollisionsAndContainment) {
    ZM3dEntity *grandparent = Cube(YxVector(0, 0, 0), 10);
    // The middle entity has no mesh on purpose: it takes part in the ancestry checks and serves as
    // the case without geometry.
    ZM3dEntity *parent = Entity(YxVector(0, 0, 0), grandparent);
    ZM3dEntity *child = Cube(YxVector(0, 0, 0), 1, parent);
    ZM3dEntity *far = Cube(YxVector(50, 0, 0), 1);
    EXPECT_EQ(BooleanOf(ZM_OP_ISVISIBLE, GUID_3DENTITY, IdOf(child)), 1);
    far->Show(ZMHIDE);
    EXPECT_EQ(BooleanOf(ZM_OP_ISVISIBLE, GUID_3DENTITY, IdOf(far)), 0);

    // Ancestry reaches over several levels, is one-way, and an entity is not its own child.
    // Collision works in both directions and holds for an entity with itself. The collision value
    // for child and parent is never compared, as the parent has no mesh.
    const struct {
        ZM3dEntity *first, *second;
        int childOf, collision;
    } pairs[] = {
        {child, grandparent, 1, 1}, {child, parent, 1, 0}, {grandparent, child, 0, 1},
        {child, child, 0, 1},       {child, far, 0, 0},
    };
    for (const auto &p : pairs) {
        EXPECT_EQ(BooleanOf(ZM_OP_ISCHILDOF, GUID_3DENTITY, IdOf(p.first), GUID_3DENTITY, IdOf(p.second)),
                  p.childOf);
        if (p.first->GetCurrentMesh() && p.second->GetCurrentMesh()) {
            EXPECT_EQ(
                BooleanOf(ZM_OP_ISCOLLISION, GUID_3DENTITY, IdOf(p.first), GUID_3DENTITY, IdOf(p.second)),
                p.collision)
                << "a box that spans the other collides with it";
        }
    }
    EXPECT_EQ(BooleanOf(ZM_OP_ISCHILDOF, GUID_3DENTITY, IdOf(child), GUID_3DENTITY, nullptr), 5);
    EXPECT_EQ(BooleanOf(ZM_OP_ISCOLLISION, GUID_3DENTITY, IdOf(child), GUID_3DENTITY, nullptr), 5);

    // The vertices of the current mesh, untransformed, against the box.
    auto box = [this](YxVector iMin, YxVector iMax) { return Source(GUID_BOX, YxBbox(iMin, iMax)); };
    // The entity stands at x 50, yet this box near the origin hits it, because the mesh corner (1,
    // 1, 1) lies within 0.5 to 2. The next box surrounds the entity's place in the world and still
    // misses, as the mesh has no vertex near x 49 to 51.
    EXPECT_EQ(BooleanOf(ZM_OP_ISCOLLISION, GUID_BOX, box(YxVector(0.5f, 0.5f, 0.5f), YxVector(2, 2, 2)),
                        GUID_3DENTITY, IdOf(far)),
              1);
    EXPECT_EQ(BooleanOf(ZM_OP_ISCOLLISION, GUID_BOX, box(YxVector(49, -2, -2), YxVector(51, 2, 2)),
                        GUID_3DENTITY, IdOf(far)),
              0)
        << "the mesh's own coordinates";
    // A missing box is still answered, with 0, whereas an entity without a mesh leaves the output
    // alone. The two cases must not be merged.
    EXPECT_EQ(BooleanOf(ZM_OP_ISCOLLISION, GUID_BOX, nullptr, GUID_3DENTITY, IdOf(far)), 0);
    EXPECT_EQ(BooleanOf(ZM_OP_ISCOLLISION, GUID_BOX, nullptr, GUID_3DENTITY, IdOf(parent)), 5) << "no mesh";

    // Doubling the scale makes the cube span 48 to 52 in x and -2 to 2 in y and z. Unlike the box
    // collision above, this test honours the entity's transform: (1, 0, 0) lies within the mesh's
    // own coordinates but counts as outside. A point exactly on the corner, (52, 2, -2), is
    // inside.
    far->SetScale(2, 2, 2);
    const struct {
        YxVector point;
        int inside;
    } points[] = {{YxVector(51.5f, 0, 0), 1},
                  {YxVector(52, 2, -2), 1},
                  {YxVector(52.5f, 0, 0), 0},
                  {YxVector(1, 0, 0), 0}};
    for (const auto &p : points)
        EXPECT_EQ(BooleanOf(ZM_OP_ISIN, GUID_VECTOR, Vec(p.point), GUID_3DENTITY, IdOf(far)), p.inside);
    // A missing point is read as (0, 0, 0), which lies in the child's cube. The same point gives
    // no answer for the parent, since it has no mesh.
    EXPECT_EQ(BooleanOf(ZM_OP_ISIN, GUID_VECTOR, nullptr, GUID_3DENTITY, IdOf(child)), 1) << "the origin";
    EXPECT_EQ(BooleanOf(ZM_OP_ISIN, GUID_VECTOR, Vec(YxVector()), GUID_3DENTITY, IdOf(parent)), 5)
        << "no mesh";
    EXPECT_EQ(ReadOrder(ZM_OP_ISIN, GUID_BOOL, Of(GUID_VECTOR, 1), Of(GUID_3DENTITY, far->GetID())),
              (std::vector<int>{2, 1}));
}

TEST_F(EntityOperationsTest, CamerasAndLights) {
    // The camera and the light are created as target variants but read through the general camera
    // and light types, so derived classes have to be accepted.
    auto *camera = Make<ZMCamera>(ZMCID_TARGETCAMERA, "Camera");
    camera->SetFrontPlane(2);
    camera->SetBackPlane(300);
    camera->SetFov(0.8f);
    camera->SetOrthographicZoom(3);
    camera->SetAspectRatio(16, 9);
    auto *light = Make<ZMLight>(ZMCID_TARGETLIGHT, "Light");
    light->SetRange(50);
    light->SetColor(YxColor(0.25f, 0.5f, 0.75f, 1));
    // The last two rows pass an existing object of the wrong class. It is treated like a missing
    // one, and the output keeps its marker.
    const struct {
        ZMGUID operation, type;
        ZMObject *object;
        float expected;
    } floats[] = {
        {ZM_OP_GETNEARCLIP, GUID_CAMERA, camera, 2},
        {ZM_OP_GETFARCLIP, GUID_CAMERA, camera, 300},
        {ZM_OP_GETFIELDOFVIEW, GUID_CAMERA, camera, 0.8f},
        {ZM_OP_GETORTHOGRAPHICZOOM, GUID_CAMERA, camera, 3},
        {ZM_OP_GETRANGE, GUID_LIGHT, light, 50},
        {ZM_OP_GETRANGE, GUID_LIGHT, camera, kKept},
        {ZM_OP_GETNEARCLIP, GUID_CAMERA, light, kKept},
    };
    for (const auto &f : floats)
        EXPECT_FLOAT_EQ(FloatOf(f.operation, f.type, IdOf(f.object)), f.expected);
    Yx2DVector ratio = Run<Yx2DVector>(ZM_OP_GETASPECTRATIO, GUID_2DVECTOR, GUID_CAMERA, IdOf(camera));
    // The ratio is delivered as its two numbers, not as a quotient.
    EXPECT_EQ(ratio, Yx2DVector(16, 9));
    YxColor color = Run<YxColor>(ZM_OP_GETCOLOR, GUID_COLOR, GUID_LIGHT, IdOf(light));
    EXPECT_EQ(std::vector<float>({color.r, color.g, color.b, color.a}),
              std::vector<float>({0.25f, 0.5f, 0.75f, 1}));
}

TEST_F(EntityOperationsTest, CurvesAndTheirPoints) {
    auto *curve = Make<ZMCurve>(ZMCID_CURVE, "Curve");
    ZMCurvePoint *points[2];
    for (int i = 0; i < 2; ++i) {
        points[i] = Make<ZMCurvePoint>(ZMCID_CURVEPOINT, "Point");
        YxVector position(10.0f * i, 0, 0);
        points[i]->SetPosition(&position);
        // Linear points make the segment between x 0 and x 10 straight, so its length is exactly
        // 10 and the position at step 0.5 is x 5.
        points[i]->SetLinear(TRUE);
        ASSERT_EQ(curve->AddControlPoint(points[i]), ZMERR_OK);
    }
    EXPECT_FLOAT_EQ(FloatOf(ZM_OP_GETLENGTH, GUID_CURVE, IdOf(curve)), 10.0f);
    EXPECT_EQ(Run<int>(ZM_OP_GETCOUNT, GUID_INT, GUID_CURVE, IdOf(curve)), 2);
    // The length at a control point is measured along the curve; at the last point it equals the
    // length of the whole curve.
    EXPECT_FLOAT_EQ(FloatOf(ZM_OP_GETLENGTH, GUID_CURVE, IdOf(curve), GUID_CURVEPOINT, IdOf(points[1])),
                    10.0f);
    EXPECT_EQ(FloatOf(ZM_OP_GETLENGTH, GUID_CURVE, nullptr, GUID_CURVEPOINT, IdOf(points[1])), kKept)
        << "the curve must exist";
    auto step = [this](float iStep) { return Source(GUID_FLOAT, iStep); };
    ExpectVector(VectorOf(ZM_OP_GETCURVEPOSITION, GUID_FLOAT, step(0.5f), GUID_CURVE, IdOf(curve)),
                 YxVector(5, 0, 0), "middle");
    // The tangent is the difference of two positions 0.001 of a step apart and is not normalised:
    // 10 * 0.001 = 0.01. Subtracting nearly equal positions costs precision, hence the wider
    // tolerance.
    ExpectVector(VectorOf(ZM_OP_GETCURVETANGENT, GUID_FLOAT, step(0.5f), GUID_CURVE, IdOf(curve)),
                 YxVector(0.01f, 0, 0), "tangent", 1e-4f);
    // At the end of the curve there is no room to look ahead, so the pair of positions is taken
    // backwards and the result stays 0.01 instead of dropping to 0.
    ExpectVector(VectorOf(ZM_OP_GETCURVETANGENT, GUID_FLOAT, step(1.0f), GUID_CURVE, IdOf(curve)),
                 YxVector(0.01f, 0, 0), "from 0.999 to the end", 1e-4f);
    ExpectVector(VectorOf(ZM_OP_GETCURVETANGENT, GUID_FLOAT, step(0.5f), GUID_CURVE, nullptr),
                 YxVector(kKept, kKept, kKept), "no curve");
    EXPECT_EQ(
        ReadOrder(ZM_OP_GETCURVEPOSITION, GUID_VECTOR, Of(GUID_FLOAT, 0.5), Of(GUID_CURVE, curve->GetID())),
        (std::vector<int>{2, 1}));

    // The two tangents differ in direction and length, so the checks show which one each operation
    // delivers. TCB is switched off first so that the tangents set by hand are the ones in use.
    YxVector in(1, 0, 0), out(0, 2, 0);
    points[0]->UseTCB(FALSE);
    points[0]->SetTangents(&in, &out);
    ExpectVector(VectorOf(ZM_OP_GETINTANGENT, GUID_CURVEPOINT, IdOf(points[0])), out, "in delivers out");
    ExpectVector(VectorOf(ZM_OP_GETOUTTANGENT, GUID_CURVEPOINT, IdOf(points[0])), in, "out delivers in");
}

TEST_F(EntityOperationsTest, TwoDimensionalEntities) {
    auto *entity = Make<ZM2dEntity>(ZMCID_2DENTITY, "Panel");
    // The fractions are chosen to tell the roundings apart. The bounding box cuts each side to a
    // whole number, 10 to 111, which would be 101 wide, while the integer width cuts the true
    // 100.9 to 100. The size keeps the fraction.
    entity->SetRect(YxRect(10.5f, 20.7f, 111.4f, 40.9f));
    auto *other = Make<ZM2dEntity>(ZMCID_2DENTITY, "Other");
    // The top left corner is offset by (3, 4) from the other panel's, so the distance is 5. The
    // panels differ in size, so measuring between centres would give another value.
    other->SetRect(YxRect(13.5f, 24.7f, 20, 30));
    YxRect rect = Run<YxRect>(ZM_OP_GETBOUNDINGBOX, GUID_RECT, GUID_2DENTITY, IdOf(entity));
    EXPECT_EQ(std::vector<float>({rect.left, rect.top, rect.right, rect.bottom}),
              std::vector<float>({10, 20, 111, 40}));
    EXPECT_EQ(Run<int>(ZM_OP_GETWIDTH, GUID_INT, GUID_2DENTITY, IdOf(entity)), 100) << "100.9 wide";
    EXPECT_EQ(Run<int>(ZM_OP_GETHEIGHT, GUID_INT, GUID_2DENTITY, IdOf(entity)), 20);
    Yx2DVector size = Run<Yx2DVector>(ZM_OP_GETSIZE, GUID_2DVECTOR, GUID_2DENTITY, IdOf(entity));
    EXPECT_NEAR(size.x, 100.9f, 1e-4f);
    Yx2DVector position = Run<Yx2DVector>(ZM_OP_GETPOSITION, GUID_2DVECTOR, GUID_2DENTITY, IdOf(entity));
    EXPECT_EQ(position, Yx2DVector(10.5f, 20.7f));
    EXPECT_NEAR(FloatOf(ZM_OP_GETDISTANCE, GUID_2DENTITY, IdOf(entity), GUID_2DENTITY, IdOf(other)), 5.0f,
                1e-5f);
    EXPECT_EQ(FloatOf(ZM_OP_GETDISTANCE, GUID_2DENTITY, IdOf(entity), GUID_2DENTITY, nullptr), kKept);
    EXPECT_EQ(BooleanOf(ZM_OP_ISVISIBLE, GUID_2DENTITY, IdOf(entity)), 1);
    entity->Show(ZMHIDE);
    EXPECT_EQ(BooleanOf(ZM_OP_ISVISIBLE, GUID_2DENTITY, IdOf(entity)), 0);
    // Without an entity nothing is written, so the preset 9 comes back.
    EXPECT_EQ(Run<int>(ZM_OP_GETWIDTH, GUID_INT, GUID_2DENTITY, nullptr, GUID_NONE, nullptr, 9), 9);
}

} // namespace
