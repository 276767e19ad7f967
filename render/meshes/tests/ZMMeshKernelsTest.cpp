/*
 * Runs the plain and the SSE table of mesh kernels on the same input and checks both against
 * references worked out in double precision. The first tests call the normal kernels on bare
 * arrays, and one checks which table becomes the global one. The ray tests build real meshes from
 * the same arrays and compare hit count, face and distance with an oracle that also reports when a
 * result is too close to call. The last tests add a small texture whose alpha decides whether a
 * hit counts.
 */
#include "render/meshes/ZMMeshKernels.h"
#include "engine/core/ZMBitmapData.h"
#include "foundation/testing/YxMathTestSupport.h"
#include "render/engine/ZMTexture.h"
#include "render/meshes/tests/ZMMeshTestSupport.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>

namespace {

const char *FormName(bool sse) {
    return sse ? "sse" : "plain";
}

// One entry for each table under test. The tests loop over kForms and put the form's name in the
// trace or message, so a failure tells which table was wrong.
struct Form {
    bool sse;
    const ZMMeshKernelTable &Table() const { return sse ? ZMSSEMeshKernels() : ZMPlainMeshKernels(); }
};
const Form kForms[] = {{false}, {true}};

// Plain arrays in the layout the kernels take: three indices per face, and one face record for
// each triple.
struct RawMesh {
    std::vector<ZMMeshVertex> vertices;
    std::vector<WORD> indices;
    std::vector<ZMMeshFace> faces;
};

// Needs at least three vertices: with fewer, the loops that draw again until the corners differ
// would never end. Distinct corners keep out faces that repeat a vertex.
RawMesh RandomRawMesh(std::mt19937 &rng, int vertexCount, int faceCount) {
    std::uniform_real_distribution<float> coord(-10.0f, 10.0f);
    std::uniform_int_distribution<int> pick(0, vertexCount - 1);
    RawMesh mesh;
    mesh.vertices.resize(vertexCount);
    // The normals start at 7, not 0, so a kernel that adds to what it finds without clearing it
    // first gives a wrong sum.
    for (ZMMeshVertex &v : mesh.vertices)
        v = {{coord(rng), coord(rng), coord(rng)}, {7.0f, 7.0f, 7.0f}, 0.0f, 0.0f};
    for (int f = 0; f < faceCount; ++f) {
        int a = pick(rng), b = pick(rng), c = pick(rng);
        while (b == a)
            b = pick(rng);
        while (c == a || c == b)
            c = pick(rng);
        mesh.indices.insert(mesh.indices.end(), {WORD(a), WORD(b), WORD(c)});
    }
    mesh.faces.resize(faceCount);
    return mesh;
}

// Widens to double before anything is subtracted, so the references don't carry float rounding
// from their own steps.
std::array<double, 3> Vec(const float *p) {
    return {p[0], p[1], p[2]};
}

// The cross product of the two edges from the first corner, not scaled to unit length. Its length
// is twice the face's area: (0,0,0), (100,0,0), (0,100,0) gives (0, 0, 10000).
std::array<double, 3> FaceCrossDouble(const RawMesh &mesh, int f) {
    auto a = Vec(mesh.vertices[mesh.indices[3 * f]].Pos), b = Vec(mesh.vertices[mesh.indices[3 * f + 1]].Pos),
         c = Vec(mesh.vertices[mesh.indices[3 * f + 2]].Pos);
    double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    return {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
}

// Takes an expected vector of any length and scales it here. A null vector stays null instead of
// being divided by zero, so the same check serves degenerate input.
void ExpectUnitNear(const float *actual, std::array<double, 3> expected, double tolerance, const char *what) {
    double length =
        std::sqrt(expected[0] * expected[0] + expected[1] * expected[1] + expected[2] * expected[2]);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(actual[k], length ? expected[k] / length : 0.0, tolerance) << what << " axis " << k;
}

TEST(ZMMeshKernels, FaceAndVertexNormalsOfBothFormsMatchTheExactUnitSums) {
    // About 0.0005 per component, which leaves both forms room for rounding but not for a wrong
    // direction.
    const double kRelative = 1.0 / 2048.0;
    for (const Form &form : kForms) {
        SCOPED_TRACE(FormName(form.sse));
        // Seeded inside the loop, so both forms get exactly the same mesh.
        std::mt19937 rng(11);
        // 103 vertices: the SSE normalizer's last group is a partial one.
        RawMesh mesh = RandomRawMesh(rng, 103, 150);
        // Added after the faces were drawn, so none can name it. Its normal of 5 must be cleared
        // although no face adds to it.
        mesh.vertices.push_back({{1, 2, 3}, {5, 5, 5}, 0, 0}); // used by no face
        form.Table().ZMBuildFaceAndVertexNormals(mesh.faces.data(), mesh.indices.data(),
                                                 int(mesh.faces.size()), mesh.vertices.data(),
                                                 int(mesh.vertices.size()));
        std::vector<std::array<double, 3>> sums(mesh.vertices.size(), {0, 0, 0});
        for (int f = 0; f < int(mesh.faces.size()); ++f) {
            auto n = FaceCrossDouble(mesh, f);
            ExpectUnitNear(mesh.faces[f].Normal, n, kRelative, "face");
            // Each face adds its unit normal to its three corners, whatever its area. This is the
            // sum the kernel's vertex normals must point along.
            double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k)
                    sums[mesh.indices[3 * f + c]][k] += n[k] / length;
        }
        // Four times the tolerance of a face: a vertex adds up the errors of several faces, and
        // where their normals partly cancel the same error weighs more against the shorter sum.
        for (size_t i = 0; i < mesh.vertices.size(); ++i)
            ExpectUnitNear(mesh.vertices[i].Normal, sums[i], 4 * kRelative, "vertex");
        // Compared exactly, because a null sum must come out as zero and not as a tiny number or a
        // NaN.
        for (float component : mesh.vertices.back().Normal)
            EXPECT_EQ(component, 0.0f);
    }
}

TEST(ZMMeshKernels, DegenerateFacesGetNullNormalsAndAreasDoNotWeigh) {
    for (const Form &form : kForms) {
        SCOPED_TRACE(FormName(form.sse));
        // Face 0 is large and in the xy plane, face 1 tiny and in the xz
        // plane, face 2 three collinear points.
        RawMesh mesh;
        mesh.vertices = {{{0, 0, 0}, {}, 0, 0},     {{100, 0, 0}, {}, 0, 0}, {{0, 100, 0}, {}, 0, 0},
                         {{0, 0, 0.01f}, {}, 0, 0}, {{1, 1, 1}, {}, 0, 0},   {{2, 2, 2}, {}, 0, 0}};
        // Face 1 has edges (0, 0, 0.01) and (100, 0, 0), whose cross product is (0, 1, 0), against
        // (0, 0, 10000) for face 0. Face 2 runs along one line, so its cross product is exactly
        // null.
        mesh.indices = {0, 1, 2, 0, 3, 1, 0, 4, 5};
        mesh.faces.resize(3);
        form.Table().ZMBuildFaceNormals(mesh.faces.data(), mesh.indices.data(), 3, mesh.vertices.data());
        ExpectUnitNear(mesh.faces[0].Normal, {0, 0, 1}, 1e-3, "large");
        ExpectUnitNear(mesh.faces[1].Normal, {0, 1, 0}, 1e-3, "small");
        for (float component : mesh.faces[2].Normal)
            EXPECT_EQ(component, 0.0f);
        // A count of 2 leaves the degenerate face out. Vertex 1 belongs to faces 0 and 1; weighed
        // by area its normal would be almost (0, 0, 1), but equal weights give (0, 0.707, 0.707).
        form.Table().ZMBuildFaceAndVertexNormals(mesh.faces.data(), mesh.indices.data(), 2,
                                                 mesh.vertices.data(), 6);
        ExpectUnitNear(mesh.vertices[1].Normal, {0, 1, 1}, 1e-3, "shared vertex");
    }
}

TEST(ZMMeshKernels, NormalizeScalesEveryVertexAndKeepsNullNormals) {
    for (const Form &form : kForms) {
        SCOPED_TRACE(FormName(form.sse));
        // Six vertices are not a multiple of four, so a kernel that works on four at a time has
        // two left over, and one of those is null. The first normal, (3, 0, 4), must become (0.6,
        // 0, 0.8).
        std::vector<ZMMeshVertex> vertices(6);
        const float normals[6][3] = {{3, 0, 4}, {0, 0, 0}, {0, -2, 0}, {1, 1, 1}, {0, 0, 9}, {0, 0, 0}};
        for (int i = 0; i < 6; ++i)
            memcpy(vertices[i].Normal, normals[i], sizeof(normals[i]));
        form.Table().ZMNormalizeVertexNormals(vertices.data(), 6);
        for (int i = 0; i < 6; ++i)
            ExpectUnitNear(vertices[i].Normal, Vec(normals[i]), 1e-3, "normal");
        // The loop above lets a null normal be off by the tolerance; this asks for an exact zero
        // in the last vertex.
        EXPECT_EQ(vertices[5].Normal[2], 0.0f);
    }
}

// The global table is compared by function address with the table expected for each path; two of
// its entries stand for the whole.
TEST(ZMMeshKernels, InitChoosesTheFormByTheSSEBit) {
    for (bool sse : {false, true}) {
        mathtest::ScopedPath path(sse);
        ZMInitMeshKernels();
        EXPECT_EQ(g_ZMMeshKernels.ZMRayIntersectMesh,
                  (sse ? ZMSSEMeshKernels() : ZMPlainMeshKernels()).ZMRayIntersectMesh);
        EXPECT_EQ(g_ZMMeshKernels.ZMBuildFaceNormals,
                  (sse ? ZMSSEMeshKernels() : ZMPlainMeshKernels()).ZMBuildFaceNormals);
    }
    // Run again after the last ScopedPath has ended, or the global table would keep the choice
    // made inside the loop for the tests that follow.
    ZMInitMeshKernels();
}

// The ray kernel against a double-precision ray-triangle test.
class ZMRayMeshTest : public MeshTest {
protected:
    // What the oracle found. Without a hit, face stays -1 and distance means nothing. When
    // ambiguous is set the case is skipped, because rounding could decide it either way.
    struct Expected {
        int hits = 0, face = -1;
        double distance = 0;
        bool ambiguous = false;
    };

    // Copies the arrays into a mesh made by the engine. The counts are set before the entries they
    // make room for. Faces get no material, so tests that need one add it afterwards.
    ZMMesh *MeshOf(const RawMesh &raw) {
        ZMMesh *mesh = static_cast<ZMMesh *>(m_Engine.Context().CreateObject(ZMCID_MESH, "Ray mesh"));
        mesh->SetVertexCount(int(raw.vertices.size()));
        for (int i = 0; i < int(raw.vertices.size()); ++i) {
            mesh->SetVertexPosition(i, reinterpret_cast<const YxVector *>(raw.vertices[i].Pos));
            mesh->SetVertexTextureCoordinates(i, raw.vertices[i].u, raw.vertices[i].v);
        }
        mesh->SetFaceCount(int(raw.indices.size() / 3));
        for (int f = 0; f < int(raw.indices.size() / 3); ++f)
            mesh->SetFaceVertexIndex(f, raw.indices[3 * f], raw.indices[3 * f + 1], raw.indices[3 * f + 2]);
        return mesh;
    }

    // Solves for the point where the ray meets each face's plane: u and v are the weights of the
    // second and third corner, and t is the distance in lengths of d. With d running from origin
    // to target, t = 1 is the target, so a segment ends there.
    static Expected Oracle(const RawMesh &mesh, const double *o, const double *d, bool segment,
                           bool twoSided) {
        Expected e;
        const double kMargin = 1e-4;
        for (int f = 0; f < int(mesh.indices.size() / 3); ++f) {
            auto a = Vec(mesh.vertices[mesh.indices[3 * f]].Pos),
                 b = Vec(mesh.vertices[mesh.indices[3 * f + 1]].Pos),
                 c = Vec(mesh.vertices[mesh.indices[3 * f + 2]].Pos);
            double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]},
                   e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            double p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2],
                           d[0] * e2[1] - d[1] * e2[0]};
            double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
            // det > 0: the face's normal (e1 x e2) points against the ray.
            if (std::fabs(det) < 1e-3 || (!twoSided && det < 0))
                continue;
            double s[3] = {o[0] - a[0], o[1] - a[1], o[2] - a[2]};
            double u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) / det;
            double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2],
                           s[0] * e1[1] - s[1] * e1[0]};
            double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / det;
            double t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
            // The smallest distance to any limit: the three edges, the start of the ray and, for a
            // segment, its end. Below zero the face is missed; for a plain ray the constant 1.0
            // takes the place of the end.
            double margin = std::min({u, v, 1 - u - v, t, segment ? 1 - t : 1.0});
            // Tested before misses are dropped, so a near miss counts as well: u = -0.00005 is a
            // miss here, but float rounding could turn it into a hit.
            if (std::fabs(margin) < kMargin)
                e.ambiguous = true;
            if (margin < 0)
                continue;
            ++e.hits;
            // A face replaces the nearest one only when it is closer by more than 1e-6. Within
            // that span either face could come out as the first, so the case is marked ambiguous.
            if (e.face < 0 || t < e.distance - 1e-6) {
                e.face = f;
                e.distance = t;
            } else if (std::fabs(t - e.distance) <= 1e-6)
                e.ambiguous = true;
        }
        return e;
    }
};

// Random rays through random meshes of four sizes, each under four option values. The oracle reads
// bit 1 as a segment and bit 8 as two-sided, so 0, 1, 8 and 9 cover all combinations.
TEST_F(ZMRayMeshTest, RaysAndSegmentsAgreeWithTheOracle) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> coord(-12.0f, 12.0f);
    int compared = 0, hitsSeen = 0;
    for (int faces : {3, 15, 16, 60}) {
        RawMesh raw = RandomRawMesh(rng, faces + 5, faces);
        ZMMesh *mesh = MeshOf(raw);
        for (int r = 0; r < 200; ++r) {
            YxVector origin(coord(rng), coord(rng), coord(rng)), target(coord(rng), coord(rng), coord(rng));
            // Not scaled to unit length, so a distance of 1 falls on target and the segment
            // options have an end to respect.
            YxVector direction = target - origin;
            const double o[3] = {origin.x, origin.y, origin.z},
                         d[3] = {direction.x, direction.y, direction.z};
            for (DWORD options : {0u, 1u, 8u, 9u}) {
                Expected e = Oracle(raw, o, d, options & 1, options & 8);
                if (e.ambiguous)
                    continue;
                ++compared;
                // Adds 1 for a case with at least one hit, however many faces were hit and before
                // either form runs.
                hitsSeen += e.hits > 0;
                for (const Form &form : kForms) {
                    YxIntersectionDesc desc;
                    int hits = form.Table().ZMRayIntersectMesh(mesh, origin, direction, &desc, options,
                                                               YxMatrix::Identity());
                    ASSERT_EQ(hits, e.hits)
                        << FormName(form.sse) << " faces " << faces << " ray " << r << " options " << options;
                    // Without a hit there is no face or distance to compare, so desc is not read.
                    if (!hits)
                        continue;
                    EXPECT_EQ(desc.FaceIndex, e.face) << FormName(form.sse);
                    // The tolerance is 0.001 up to a distance of 1 and grows with the distance
                    // beyond it, as float error does.
                    EXPECT_NEAR(desc.Distance, e.distance, 1e-3 * std::max(1.0, e.distance));
                }
            }
        }
    }
    // Four meshes, 200 rays and four options give 3200 cases. These bounds make the test fail if
    // too many were skipped as ambiguous or too few hit anything.
    EXPECT_GT(compared, 2000);
    EXPECT_GT(hitsSeen, 200);
}

// Two quads at z = 0 (faces 0, 1) and the same quad again (faces 2, 3),
// facing +z; a ray down the z axis meets faces 0 and 2 at distance 4.
RawMesh DoubledQuad() {
    RawMesh raw;
    // Texture coordinates follow position, u = (x + 1) / 2 and v = (y + 1) / 2, so a test can work
    // out the expected values from the point that is hit.
    raw.vertices = {
        {{-1, -1, 0}, {}, 0, 0}, {{1, -1, 0}, {}, 1, 0}, {{1, 1, 0}, {}, 1, 1}, {{-1, 1, 0}, {}, 0, 1}};
    raw.indices = {0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3};
    return raw;
}

TEST_F(ZMRayMeshTest, EqualDistancesKeepTheFirstFaceAndFirstContactWritesNothing) {
    ZMMesh *mesh = MeshOf(DoubledQuad());
    // The ray meets (0.5, -0.25, 0), below the diagonal from vertex 0 to vertex 2 and so inside
    // faces 0 and 2 only. There u = 1.5 / 2 = 0.75 and v = 0.75 / 2 = 0.375.
    const YxVector origin(0.5f, -0.25f, 4.0f), down(0, 0, -1);
    for (const Form &form : kForms) {
        SCOPED_TRACE(FormName(form.sse));
        YxIntersectionDesc desc;
        EXPECT_EQ(form.Table().ZMRayIntersectMesh(mesh, origin, down, &desc, 0, YxMatrix::Identity()), 2);
        // Faces 0 and 2 are equally far, so the later one must not replace the earlier one.
        EXPECT_EQ(desc.FaceIndex, 0);
        EXPECT_FLOAT_EQ(desc.Distance, 4.0f);
        EXPECT_NEAR(desc.TexU, 0.75f, 1e-5);
        EXPECT_NEAR(desc.TexV, 0.375f, 1e-5);
        EXPECT_NEAR(desc.IntersectionPoint.x, 0.5f, 1e-5);

        YxIntersectionDesc untouched;
        // Values no hit could produce here: if they are still there after the call, the
        // description was not written.
        untouched.Distance = -7.0f;
        untouched.FaceIndex = 99;
        EXPECT_EQ(form.Table().ZMRayIntersectMesh(mesh, origin, down, &untouched,
                                                  ZMRAYINTERSECTION_FIRSTCONTACT, YxMatrix::Identity()),
                  1);
        EXPECT_EQ(untouched.Distance, -7.0f);
        EXPECT_EQ(untouched.FaceIndex, 99);

        // From below the faces turn their backs to the ray.
        const YxVector below(0.5f, -0.25f, -4.0f), up(0, 0, 1);
        // The description may be null when only the count is wanted.
        EXPECT_EQ(form.Table().ZMRayIntersectMesh(mesh, below, up, nullptr, 0, YxMatrix::Identity()), 0);
        EXPECT_EQ(form.Table().ZMRayIntersectMesh(mesh, below, up, nullptr, ZMRAYINTERSECTION_ALLTWOSIDED,
                                                  YxMatrix::Identity()),
                  2);
        ZMMaterial *twoSided = NewMaterial();
        twoSided->SetTwoSided(TRUE);
        // Only face 0 becomes two-sided. Face 2 is the same triangle without a material and still
        // turns its back, so the count is 1 and not 2.
        mesh->SetFaceMaterial(0, twoSided);
        EXPECT_EQ(form.Table().ZMRayIntersectMesh(mesh, below, up, nullptr, 0, YxMatrix::Identity()), 1);
        EXPECT_EQ(form.Table().ZMRayIntersectMesh(mesh, below, up, nullptr, ZMRAYINTERSECTION_IGNORETWOSIDED,
                                                  YxMatrix::Identity()),
                  0);
        // Both forms share the mesh. With the material left on, the second form would find a hit
        // from below where 0 is expected.
        mesh->SetFaceMaterial(0, nullptr);
    }
}

// A ray from 2e35 away meets the faces beyond any distance the search
// starts from: the nearest face hit is still the one described.
TEST_F(ZMRayMeshTest, AFarHitIsDescribedAsTheFaceItMet) {
    ZMMesh *mesh = MeshOf(DoubledQuad());
    const YxVector origin(0.5f, -0.25f, 2.0e35f), down(0, 0, -1);
    for (const Form &form : kForms) {
        SCOPED_TRACE(FormName(form.sse));
        YxIntersectionDesc desc;
        // 2.0e35 fits in a float, whose limit is about 3.4e38, but its square does not. Both faces
        // must still be counted, and the nearest must be described with the right texture
        // coordinates.
        EXPECT_EQ(form.Table().ZMRayIntersectMesh(mesh, origin, down, &desc, 0, YxMatrix::Identity()), 2);
        EXPECT_EQ(desc.FaceIndex, 0);
        EXPECT_FLOAT_EQ(desc.Distance, 2.0e35f);
        EXPECT_NEAR(desc.TexU, 0.75f, 1e-5);
    }
}

// The calls pass option 8, which the oracle test treats as two-sided, so a count of 0 can't come
// from faces that turn their backs to the ray.
TEST_F(ZMRayMeshTest, EmptyMeshesAndMeshesBesideTheRayGiveNoHit) {
    ZMMesh *empty = static_cast<ZMMesh *>(m_Engine.Context().CreateObject(ZMCID_MESH, "Empty"));
    std::mt19937 rng(3);
    for (int faces : {15, 16, 40}) {
        // Every vertex at x > 1: all on one side of a ray along +z.
        RawMesh raw = RandomRawMesh(rng, faces + 3, faces);
        // Moves x to 1.5 or more while the ray stays at x = 0, so no face can reach it whatever
        // its other coordinates.
        for (ZMMeshVertex &v : raw.vertices)
            v.Pos[0] = 1.5f + std::fabs(v.Pos[0]);
        ZMMesh *mesh = MeshOf(raw);
        for (const Form &form : kForms) {
            EXPECT_EQ(form.Table().ZMRayIntersectMesh(mesh, YxVector(0, 0, -20), YxVector(0, 0, 1), nullptr,
                                                      8, YxMatrix::Identity()),
                      0);
            EXPECT_EQ(form.Table().ZMRayIntersectMesh(empty, YxVector(0, 0, -20), YxVector(0, 0, 1), nullptr,
                                                      8, YxMatrix::Identity()),
                      0);
        }
    }
}

// A 5 x 1 texture, pick threshold 128: texel 3 (u = 0.75) just below it,
// the others opaque; outside the image reads give alpha 0.
class ZMPickTest : public ZMRayMeshTest {
protected:
    // Makes a material with its own copy of the texture and the given address mode. The texture
    // stays where it is when m_Textures grows, so the pointers held by earlier materials remain
    // good.
    ZMMaterial *PickMaterial(YXTEXTURE_ADDRESSMODE iMode) {
        m_Textures.push_back(std::make_unique<ZMTexture>(nullptr, "Pick"));
        ZMTexture *texture = m_Textures.back().get();
        ZMBitmapData &image = texture->GetBitmapData();
        EXPECT_TRUE(image.CreateImage(5, 1, 32, 0));
        // The top byte is the alpha: 0x7F is 127, one below the threshold, and 0x80 is 128, equal
        // to it. A texel at the threshold therefore passes.
        for (int x = 0; x < 5; ++x)
            image.SetPixel(x, 0, x == 3 ? 0x7F102030 : 0x80102030);
        image.SetPickThreshold(128);
        ZMMaterial *material = NewMaterial();
        material->SetTexture(texture);
        material->SetTextureAddressMode(iMode);
        return material;
    }
    // Textures have no creation function yet; the materials only point at them.
    std::vector<std::unique_ptr<ZMTexture>> m_Textures;
};

TEST_F(ZMPickTest, AddressModesBringCoordinatesIntoTheImage) {
    // Wrap takes -0.25 to 0.75, the texel that fails, and -0.75 to 0.25. Mirror takes 1.25 to 0.75
    // and 1.75 to 0.25. Clamp ends on the first or last texel, both opaque. A read outside the
    // image would give alpha 0 and fail, so TRUE for border and for mode 0 at 1e9 rules that out.
    struct Case {
        YXTEXTURE_ADDRESSMODE mode;
        float u;
        BOOL passes;
    } cases[] = {
        {YXTEXTURE_ADDRESSWRAP, -0.25f, FALSE},  {YXTEXTURE_ADDRESSWRAP, -0.75f, TRUE},
        {YXTEXTURE_ADDRESSWRAP, 2.25f, TRUE},    {YXTEXTURE_ADDRESSMIRROR, 1.25f, FALSE},
        {YXTEXTURE_ADDRESSMIRROR, 1.75f, TRUE},  {YXTEXTURE_ADDRESSMIRROR, 0.75f, FALSE},
        {YXTEXTURE_ADDRESSCLAMP, 1.5f, TRUE},    {YXTEXTURE_ADDRESSCLAMP, -3.0f, TRUE},
        {YXTEXTURE_ADDRESSBORDER, 7.0f, TRUE},   {YXTEXTURE_ADDRESSMODE(0), 1e9f, TRUE},
        {YXTEXTURE_ADDRESSMODE(0), -1e9f, TRUE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZMMaterialPickTest(PickMaterial(c.mode), c.u, 0.0f), c.passes) << c.mode << " u " << c.u;
    // Without a texture, or without a material at all, there is no alpha to look up and the hit
    // counts.
    EXPECT_TRUE(ZMMaterialPickTest(NewMaterial(), 0.9f, 0.0f));
    EXPECT_TRUE(ZMMaterialPickTest(nullptr, 0.9f, 0.0f));
}

TEST_F(ZMPickTest, TransparentTexelsMissUnlessAlphaIsIgnored) {
    ZMMesh *mesh = MeshOf(DoubledQuad());
    // Drops the second copy of the quad, so a ray meets one face at most and the counts are 0 or
    // 1.
    mesh->SetFaceCount(2);
    ZMMaterial *material = PickMaterial(YXTEXTURE_ADDRESSCLAMP);
    // The two rays hit different faces: (0.5, -0.5) lies in face 0 and (-0.5, 0.5) in face 1, so
    // both need the material.
    mesh->SetFaceMaterial(0, material);
    mesh->SetFaceMaterial(1, material);
    for (const Form &form : kForms) {
        SCOPED_TRACE(FormName(form.sse));
        const YxVector down(0, 0, -1);
        // u = 0.75 reads texel 3, u = 0.25 texel 1.
        EXPECT_EQ(form.Table().ZMRayIntersectMesh(mesh, YxVector(0.5f, -0.5f, 3), down, nullptr, 0,
                                                  YxMatrix::Identity()),
                  0);
        EXPECT_EQ(form.Table().ZMRayIntersectMesh(mesh, YxVector(0.5f, -0.5f, 3), down, nullptr,
                                                  ZMRAYINTERSECTION_IGNOREALPHA, YxMatrix::Identity()),
                  1);
        EXPECT_EQ(form.Table().ZMRayIntersectMesh(mesh, YxVector(-0.5f, 0.5f, 3), down, nullptr, 0,
                                                  YxMatrix::Identity()),
                  1);
    }
}

} // namespace
