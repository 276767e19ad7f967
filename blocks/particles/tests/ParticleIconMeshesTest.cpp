/*
 * Checks the line meshes that the manager builds as icons for interactors and as shapes for
 * emitters. The table in Rows states what each mesh must look like, and the first test builds
 * every row and compares names, flags, counts, colours, line ends and circles. The other tests
 * cover the reuse and destruction of built meshes and the exact vertices of the point and vortex
 * shapes. BuildMesh hands out an object ID, so each test looks the mesh up in the context before
 * it reads any geometry.
 */
#include "blocks/particles/tests/ParticleFixture.h"
#include "foundation/math/YxColor.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A circle of the mesh: its first vertex, count, radius, the axis its
// vertices leave out and the offset on that axis.
struct Circle {
    int first, count;
    float radius;
    // An axis index as Component takes it: 0 is x, 1 is y and 2 is z. A circle with 2 here lies in
    // a plane of constant z.
    int across;
    float offset;
};

struct IconRow {
    ParticleMesh mesh;
    const char *name;
    int vertices, lines;
    float r, g, b;
    // Checked only when true. A row with false makes no claim about the mesh's lit mode.
    bool prelit;
    std::vector<Circle> circles;
};

// Needs one row for each mesh, and the row order does not matter because the rows carry their own
// identifier. The name is no key: two rows are called "Cylinder Mesh" and differ in colour.
const std::vector<IconRow> &Rows() {
    static const std::vector<IconRow> rows = {
        {PM_GLOBALWIND, "Global Wind Mesh", 8, 7, 0, 0.6f, 0, false, {}},
        {PM_LOCALWIND, "Local Wind Mesh", 40, 37, 0, 0.9f, 0, false, {{0, 32, 1, 2, 0}}},
        {PM_MAGNET,
         "Magnet Mesh",
         136,
         136,
         0.7f,
         0,
         0,
         false,
         {{0, 12, 0.3f, 0, 0},
          {12, 24, 0.6f, 0, 0},
          {36, 32, 1, 0, 0},
          {68, 12, 0.3f, 1, 0},
          {80, 24, 0.6f, 1, 0},
          {104, 32, 1, 1, 0}}},
        {PM_VORTEX, "Vortex Mesh", 64, 63, 0.9f, 0, 0.7f, false, {}},
        {PM_DISRUPTIONBOX, "Disruption Box Mesh", 8, 12, 0, 0, 0.7f, false, {}},
        {PM_MUTATIONBOX, "Mutation Box Mesh", 8, 16, 0, 0.5f, 0.7f, false, {}},
        {PM_TUNNEL, "Tunnel Mesh", 64, 68, 0, 1, 0, false, {{0, 32, 1, 2, 0}, {32, 32, 1, 2, 1}}},
        {PM_PLANEDEFLECTOR, "DPlane Mesh", 4, 4, 1, 1, 0, true, {}},
        {PM_INFINITEPLANEDEFLECTOR, "DInfinite Plane Mesh", 4, 6, 1, 1, 0, true, {}},
        {PM_CYLINDERDEFLECTOR,
         "Cylinder Mesh",
         64,
         68,
         1,
         1,
         0,
         false,
         {{0, 32, 1, 2, -1}, {32, 32, 1, 2, 1}}},
        {PM_SPHEREDEFLECTOR,
         "DSphere Mesh",
         96,
         96,
         1,
         1,
         0,
         false,
         {{0, 32, 1, 2, 0}, {32, 32, 1, 0, 0}, {64, 32, 1, 1, 0}}},
        {PM_BOXDEFLECTOR, "DBox Mesh", 8, 12, 1, 1, 0, false, {}},
        {PM_POINTEMITTER, "Point Mesh", 5, 4, 1, 0.7f, 0, false, {}},
        {PM_LINEAREMITTER, "Linear Mesh", 7, 5, 1, 0.7f, 0, true, {}},
        {PM_PLANAREMITTER, "Planar Mesh", 9, 8, 1, 0.7f, 0, true, {}},
        {PM_CUBICEMITTER, "Cubic Mesh", 8, 12, 1, 0.7f, 0, false, {}},
        {PM_DISCEMITTER, "Disc Mesh", 37, 36, 1, 0.7f, 0, true, {{0, 32, 1, 2, 0}}},
        {PM_CYLINDRICALEMITTER,
         "Cylinder Mesh",
         64,
         68,
         1,
         0.7f,
         0,
         false,
         {{0, 32, 1, 2, -1}, {32, 32, 1, 2, 1}}},
        {PM_SPHERICALEMITTER,
         "Spherical Mesh",
         96,
         96,
         1,
         0.7f,
         0,
         false,
         {{0, 16, 0.42f, 1, 0.72f},
          {16, 16, 0.77f, 1, 0.44f},
          {32, 16, 0.96f, 1, 0.16f},
          {48, 16, 0.98f, 1, -0.12f},
          {64, 16, 0.8f, 1, -0.4f},
          {80, 16, 0.48f, 1, -0.68f}}},
    };
    return rows;
}

float Component(const YxVector &iV, int iAxis) {
    return iAxis == 0 ? iV.x : iAxis == 1 ? iV.y : iV.z;
}

class ParticleIconMeshes : public ParticleFixture {
protected:
    ZMMesh *Built(ParticleMesh iMesh) {
        // The class is checked before the cast, so an ID that leads to another kind of object
        // gives null and not a wrongly typed pointer.
        ZMObject *object = Context().GetObject(Manager()->BuildMesh(iMesh));
        return ZMIsChildClassOf(object, ZMCID_MESH) ? static_cast<ZMMesh *>(object) : nullptr;
    }
};

TEST_F(ParticleIconMeshes, EveryMeshHasItsVerticesLinesColourAndFlags) {
    // Raising PM_COUNT without adding a row fails here, before any mesh is built.
    ASSERT_EQ(static_cast<int>(Rows().size()), PM_COUNT);
    for (const IconRow &row : Rows()) {
        SCOPED_TRACE(row.name);
        ZMMesh *mesh = Built(row.mesh);
        ASSERT_NE(mesh, nullptr);
        EXPECT_STREQ(mesh->GetName(), row.name);
        // All bits of the mask have to be set; the other object flags are free.
        EXPECT_EQ(mesh->GetObjectFlags() & 0x23, 0x23u);
        EXPECT_EQ(mesh->GetVertexCount(), row.vertices);
        EXPECT_EQ(mesh->GetLineCount(), row.lines);
        EXPECT_EQ(mesh->GetFaceCount(), 0);
        if (row.prelit) {
            EXPECT_EQ(mesh->GetLitMode(), YX_PRELITMESH);
        }
        // The packed colours are compared exactly, with an alpha of 1, so a single vertex of
        // another shade stops the test.
        const ZMDWORD colour = YxColorFromFloats(row.r, row.g, row.b, 1);
        for (int v = 0; v < mesh->GetVertexCount(); ++v)
            ASSERT_EQ(mesh->GetVertexColor(v), colour) << v;
        for (int l = 0; l < mesh->GetLineCount(); ++l) {
            int a = -1, b = -1;
            mesh->GetLine(l, &a, &b);
            // Both ends must be vertices of this mesh and must differ. Starting a and b at -1
            // makes a line that GetLine leaves unwritten fail too.
            ASSERT_TRUE(a >= 0 && a < row.vertices && b >= 0 && b < row.vertices && a != b) << l;
        }
        for (const Circle &circle : row.circles) {
            for (int v = circle.first; v < circle.first + circle.count; ++v) {
                YxVector p;
                mesh->GetVertexPosition(v, &p);
                // The radius is taken over the two axes that remain after the left-out one. For
                // the first circle of the spherical emitter, vertices 0 to 15 must give sqrt(x*x +
                // z*z) = 0.42 and y = 0.72.
                float squared = 0;
                for (int axis = 0; axis < 3; ++axis)
                    if (axis != circle.across)
                        squared += Component(p, axis) * Component(p, axis);
                EXPECT_NEAR(std::sqrt(squared), circle.radius, 1e-6f) << v;
                EXPECT_NEAR(Component(p, circle.across), circle.offset, 1e-6f) << v;
            }
        }
    }
}

TEST_F(ParticleIconMeshes, AMeshIsBuiltOnceUntilTheIconsAreDestroyed) {
    const ZM_ID first = Manager()->BuildMesh(PM_MAGNET);
    EXPECT_EQ(Manager()->BuildMesh(PM_MAGNET), first);
    const ZM_ID shape = Manager()->BuildMesh(PM_CYLINDRICALEMITTER);
    // Built after the other mesh of the same name, so a lookup by name would return the first
    // one's ID here.
    const ZM_ID icon = Manager()->BuildMesh(PM_CYLINDERDEFLECTOR);
    EXPECT_NE(shape, icon) << "two meshes share the name \"Cylinder Mesh\"";
    Manager()->DestroyIconMeshes();
    for (ZM_ID id : {first, shape, icon})
        EXPECT_EQ(Context().GetObject(id), nullptr);
    // The stored ID must fall back to 0 along with the object; otherwise the next BuildMesh could
    // hand out the ID of a destroyed mesh.
    EXPECT_EQ(Manager()->GetMeshId(PM_MAGNET), 0u);
    ZMMesh *again = Built(PM_MAGNET);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetVertexCount(), 136);
}

TEST_F(ParticleIconMeshes, TheEmitterArrowAndTheVortexSpiralLieWhereTheyShould) {
    ZMMesh *point = Built(PM_POINTEMITTER);
    // The values 0, 0.5 and 1 are exact in binary, so the vertices can be compared without a
    // tolerance.
    const YxVector arrow[] = {{0, 0, 0}, {0, 0, 0.5f}, {0, 0, 1}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}};
    for (int v = 0; v < 5; ++v) {
        YxVector p;
        point->GetVertexPosition(v, &p);
        EXPECT_EQ(p, arrow[v]) << v;
    }
    ZMMesh *vortex = Built(PM_VORTEX);
    for (int v = 0; v < 64; ++v) {
        YxVector p;
        vortex->GetVertexPosition(v, &p);
        // The radius shrinks by 1/64 per vertex while z grows by the same amount: vertex 0 has
        // radius 1 and z 0, vertex 32 has 0.5 and 0.5, and vertex 63 has 1/64 and 63/64.
        const float radius = 1 - static_cast<float>(v) / 64;
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y), radius, 1e-6f) << v;
        EXPECT_NEAR(p.z, 1 - radius, 1e-6f) << v;
    }
    // 64 vertices in a chain need 63 lines. A closing line from the last vertex back to the first
    // would break the b = a + 1 rule.
    for (int l = 0; l < 63; ++l) {
        int a = -1, b = -1;
        vortex->GetLine(l, &a, &b);
        EXPECT_EQ(b, a + 1) << "an open spiral";
    }
}

} // namespace
