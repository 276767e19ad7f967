// The skin on real entities and meshes: the processor blends (plain and SSE)
// against a double-precision and a numpy linear-blend oracle, influence preparation,
// the driver path on a recording context that blends indexed, the entity's
// copies, deletions and chunks, and damaged skin blocks.
#include "render/meshes/ZMSkin.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMObjectManager.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/render/ZMRecordingRenderContext.h"
#include "foundation/system/YxProcessor.h"
#include "platform/testing/PythonOracle.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

namespace {

// The capability bit that makes the skin blend on the driver. BlendingDriver adds it to the
// recorded device, and the tests that leave it out get the processor path.
constexpr DWORD kIndexedBlending = 0x20000;
constexpr double kPi = 3.14159265358979323846;

// Affine matrices in double, rows as images of the axes (row-vector convention).
using Affine = std::array<std::array<double, 4>, 4>;

// Widens the entries before any multiplication, so the oracle's own rounding stays far below the
// 1e-4 tolerance of the comparison.
Affine ToDouble(const YxMatrix &iM) {
    Affine a{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            a[r][c] = iM[r][c];
    return a;
}

// Inverts the 3 x 3 part by cofactors and then the translation. The last column is taken to be 0,
// 0, 0, 1, and the determinant must not be zero.
Affine Inverse(const Affine &iM) {
    const auto &m = iM;
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Affine inv{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Cyclic indices give the cofactor signs without a separate plus or minus. For r = 0,
            // c = 1 they are r1 = 2, r2 = 0, c1 = 1, c2 = 2, which yields m21 * m02 - m22 * m01.
            const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
            inv[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
        }
    // Needs the finished 3 x 3 part: the inverse translation is the negated old one carried
    // through it.
    for (int c = 0; c < 3; ++c)
        inv[3][c] = -(m[3][0] * inv[0][c] + m[3][1] * inv[1][c] + m[3][2] * inv[2][c]);
    inv[3][3] = 1.0;
    return inv;
}

// Points take the translation in row 3 and directions leave it out, which is how normals go
// through the same matrices as positions.
std::array<double, 3> Apply(const Affine &iM, const std::array<double, 3> &iP, bool iPoint) {
    std::array<double, 3> out{};
    for (int c = 0; c < 3; ++c)
        out[c] = iP[0] * iM[0][c] + iP[1] * iM[1][c] + iP[2] * iM[2][c] + (iPoint ? iM[3][c] : 0.0);
    return out;
}

// Linear-blend skinning in numpy, rows as images of the axes: the skinned
// entity's frame S, per bone its rest inverse B and world W, per vertex
// sum of w * [p, 1] S B W S^-1 and the same for [n, 0].
const char *const kNumpySkinning = R"(
import sys
import numpy as np
values = iter(sys.stdin.read().split())
take = lambda n: np.array([float(next(values)) for _ in range(n)])
count, bones = int(next(values)), int(next(values))
s = take(16).reshape(4, 4)
inverse = np.linalg.inv(s)
chains = []
for b in range(bones):
    rest, world = take(16).reshape(4, 4), take(16).reshape(4, 4)
    chains.append(s @ rest @ world @ inverse)
for v in range(count):
    p, n = take(3), take(3)
    position, normal = np.zeros(4), np.zeros(4)
    for _ in range(int(next(values))):
        bone, weight = int(next(values)), float(next(values))
        position += weight * (np.append(p, 1.0) @ chains[bone])
        normal += weight * (np.append(n, 0.0) @ chains[bone])
    print(" ".join("%.9g" % x for x in list(position[:3]) + list(normal[:3])))
)";

// The number of digits is the caller's choice through the stream's precision. The line break is
// for reading only, as the script splits on whitespace.
void WriteMatrix(std::ostream &ioStream, const YxMatrix &iM) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            ioStream << double(iM[r][c]) << ' ';
    ioStream << '\n';
}

// Row 3 is replaced as a whole after the rotation is built, so iPosition is the exact origin of
// the placed entity.
YxMatrix Placement(double iAngle, const YxVector &iAxis, const YxVector &iPosition) {
    YxMatrix m;
    Yx3DMatrixFromRotation(m, iAxis, float(iAngle));
    m[3] = YxVector4(iPosition.x, iPosition.y, iPosition.z, 1.0f);
    return m;
}

class SkinTest : public ::testing::Test {
protected:
    // The driver script is handed to the recording context at construction, so a fixture that
    // needs other capabilities must pass its script here.
    explicit SkinTest(const ZMRecordingDriverScript &iDriver = ZMRecordingDriverScript())
        : m_Recording(iDriver) {}

    ZMContext &Context() { return m_Recording.Context(); }
    ZM3dEntity *NewEntity(const char *iName = "E") {
        return static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, iName));
    }
    ZMMesh *NewMesh(const char *iName = "M") {
        return static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, iName));
    }

    // An open cylinder of radius 1 along y, iRings rings of iSegments vertices.
    ZMMesh *Cylinder(int iRings, int iSegments, float iHeight) {
        // Needs at least two rings, since the height is divided by iRings - 1. Cylinder(2, 3, 1)
        // gives six vertices, with rings at y = 0 and y = 1.
        ZMMesh *mesh = NewMesh("Cylinder");
        mesh->SetVertexCount(iRings * iSegments);
        for (int r = 0; r < iRings; ++r)
            for (int s = 0; s < iSegments; ++s) {
                const double a = 2.0 * kPi * s / iSegments;
                YxVector p(float(std::cos(a)), iHeight * r / (iRings - 1), float(std::sin(a)));
                mesh->SetVertexPosition(r * iSegments + s, &p);
            }
        mesh->SetFaceCount(2 * (iRings - 1) * iSegments);
        for (int r = 0, f = 0; r + 1 < iRings; ++r)
            for (int s = 0; s < iSegments; ++s) {
                // b wraps around the ring: with 12 segments, s = 11 in ring 0 gives a = 11 and b =
                // 0, so the seam shares its vertices.
                const int a = r * iSegments + s, b = r * iSegments + (s + 1) % iSegments;
                mesh->SetFaceVertexIndex(f++, a, a + iSegments, b);
                mesh->SetFaceVertexIndex(f++, b, a + iSegments, b + iSegments);
            }
        // Runs after the positions and faces are set, because the normals are derived from both.
        mesh->BuildNormals();
        return mesh;
    }

    // iBones bones along the skinned entity's axis, bound at their places.
    ZMSkin *Bind(ZM3dEntity *iOwner, int iBones, float iHeight) {
        // Creates the skin, its rest matrix and its bones, but no vertices: the caller still has
        // to size them and give influences. CreateSkin also replaces a skin the owner already had.
        ZMSkin *skin = iOwner->CreateSkin();
        skin->SetRestMatrix(iOwner->GetWorldMatrix());
        skin->ResizeBones(iBones);
        for (int b = 0; b < iBones; ++b) {
            ZM3dEntity *bone = NewEntity("Bone");
            // Three bones over a height of 1 sit at y = 0, 0.5 and 1. A single bone goes to 0,
            // which avoids dividing by zero.
            YxVector local(0.0f, iBones > 1 ? iHeight * b / (iBones - 1) : 0.0f, 0.0f);
            YxVector world;
            Yx3DMultiplyMatrixVector(&world, iOwner->GetWorldMatrix(), &local);
            // The bones stand upright in the world even when the owner is turned. The inverse of
            // this matrix is what binds them, so their own orientation does not deform the mesh.
            bone->SetWorldMatrix(Placement(0.0, YxVector(0, 1, 0), world), TRUE);
            YxMatrix inverse;
            Yx3DInverseMatrix(inverse, bone->GetWorldMatrix());
            skin->Bone(b)->SetEntity(bone);
            skin->Bone(b)->SetRestInverse(inverse);
        }
        return skin;
    }

    ZMRecordingRenderContext m_Recording;
    // Refers into m_Recording and is therefore declared after it, because members are initialised
    // in declaration order.
    ZMRasterizerCallLog &m_Log = m_Recording.Log();
};

// Processor blends against the oracle: (bone count, SSE).
class SkinOracle : public SkinTest, public ::testing::WithParamInterface<std::tuple<int, bool>> {
protected:
    // The current features are saved in the initialiser list, before the body forces SSE on or
    // off. The first argument of YxModifyProcessorFeatures holds the bits to set, the second the
    // bits to clear.
    SkinOracle() : m_Features(YxGetProcessorFeatures()) {
        const bool sse = std::get<1>(GetParam());
        YxModifyProcessorFeatures(sse ? YX_PROCESSOR_FEATURE_SSE : 0, sse ? 0 : YX_PROCESSOR_FEATURE_SSE);
    }
    ~SkinOracle() override {
        // Puts the SSE bit back as it was: if it was set, the call is (SSE, 0), otherwise (0,
        // SSE). Later tests would otherwise run on the path this one chose.
        YxModifyProcessorFeatures(m_Features & YX_PROCESSOR_FEATURE_SSE,
                                  ~m_Features & YX_PROCESSOR_FEATURE_SSE);
    }
    DWORD m_Features;
};

// Runs one update and checks it twice, against the chain of double matrices here and against
// numpy. Both work from the skin's rest pose and its prepared influences, read after the update.
TEST_P(SkinOracle, BlendedPositionsAndNormalsMatchLinearBlendSkinning) {
    const int bones = std::get<0>(GetParam());
    const float height = 4.0f;
    ZM3dEntity *owner = NewEntity("Owner");
    owner->SetWorldMatrix(Placement(0.4, YxVector(1, 1, 0), YxVector(1.0f, -2.0f, 3.0f)), TRUE);
    ZMMesh *mesh = Cylinder(9, 12, height);
    owner->SetCurrentMesh(mesh);
    ZMSkin *skin = Bind(owner, bones, height);
    const int count = mesh->GetVertexCount();
    skin->ResizeVertices(count);
    // Seeded by the bone count alone, so the plain and the SSE run of the same count blend
    // identical data.
    std::mt19937 random(7 + bones);
    std::vector<std::vector<std::pair<int, double>>> influences(count);
    for (int v = 0; v < count; ++v) {
        // One to four influences, never more than there are bones: two bones give 1 or 2. Without
        // that limit the search for distinct bones below could not end.
        const int k = 1 + int(random() % std::min(4, bones));
        std::vector<int> chosen;
        while (int(chosen.size()) < k) {
            // A bone that was already drawn is drawn again, since preparation would merge a
            // repeated one.
            const int b = int(random() % bones);
            if (std::find(chosen.begin(), chosen.end(), b) == chosen.end())
                chosen.push_back(b);
        }
        std::vector<double> weights(k);
        double sum = 0.0;
        // Raw weights run from 0.1 to 1.099, so the smallest share among four is about 0.1 / 3.397
        // = 0.029. That is well above the 0.005 pairs that preparation ignores in the tests below.
        for (double &w : weights)
            sum += (w = 0.1 + (random() % 1000) / 1000.0);
        ZMSkinVertex *vertex = skin->Vertex(v);
        vertex->ResizeInfluences(k);
        for (int j = 0; j < k; ++j) {
            vertex->SetInfluenceBone(j, chosen[j]);
            vertex->SetInfluenceWeight(j, float(weights[j] / sum));
        }
    }
    // The bones move: each turns about z by its own angle and shifts.
    for (int b = 0; b < bones; ++b) {
        // The new placement is built from the old position before SetWorldMatrix replaces it. Bone
        // 0 turns by 0.15 and stays in place, while bone 19 turns by 3.0 and shifts by 1.9 in x
        // and -0.95 in z.
        ZM3dEntity *bone = skin->Bone(b)->GetEntity();
        const YxVector4 &at = bone->GetWorldMatrix()[3];
        bone->SetWorldMatrix(Placement(0.15 * (b + 1), YxVector(0.2f, 0.3f, 1.0f),
                                       YxVector(at.x + 0.1f * b, at.y, at.z - 0.05f * b)),
                             TRUE);
    }
    // Copied before the update, which writes the blended positions over the mesh's own.
    std::vector<YxVector> rest(count);
    for (int v = 0; v < count; ++v)
        mesh->GetVertexPosition(v, &rest[v]);

    ASSERT_TRUE(owner->UpdateSkin());

    // The owner has not moved since Bind, so its world matrix equals the rest matrix and serves as
    // S for both oracles.
    const Affine s = ToDouble(owner->GetWorldMatrix());
    const Affine r = Inverse(s);
    // The skin was given no rest positions, so the update must have taken them from the mesh, bit
    // for bit.
    for (int v = 0; v < count; ++v)
        EXPECT_EQ(std::memcmp(skin->Vertex(v)->RestPosition(), &rest[v], sizeof(YxVector)), 0);
    double moved = 0.0;
    for (int v = 0; v < count; ++v) {
        ZMSkinVertex *vertex = skin->Vertex(v);
        const YxVector &p = *vertex->RestPosition();
        const YxVector &n = skin->RestNormal(v);
        std::array<double, 3> position{}, normal{};
        for (int j = 0; j < vertex->InfluenceCount(); ++j) {
            const double w = vertex->InfluenceWeight(j);
            // Preparation fills a vertex up to the common slot count with pairs of weight zero,
            // which add nothing to the sum.
            if (w <= 0.0)
                continue;
            const int b = vertex->InfluenceBone(j);
            const Affine bind = ToDouble(*skin->Bone(b)->GetRestInverse());
            const Affine now = ToDouble(skin->Bone(b)->GetEntity()->GetWorldMatrix());
            // Read from the inside out: entity frame to world at bind time, into the bone's frame,
            // out through the bone's current placement, and back into the entity frame.
            auto point = Apply(r, Apply(now, Apply(bind, Apply(s, {p.x, p.y, p.z}, true), true), true), true);
            auto dir =
                Apply(r, Apply(now, Apply(bind, Apply(s, {n.x, n.y, n.z}, false), false), false), false);
            for (int c = 0; c < 3; ++c) {
                position[c] += w * point[c];
                normal[c] += w * dir[c];
            }
        }
        YxVector got, gotNormal;
        mesh->GetVertexPosition(v, &got);
        mesh->GetVertexNormal(v, &gotNormal);
        const float *g = &got.x, *gn = &gotNormal.x;
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(g[c], position[c], 1e-4) << "vertex " << v << " axis " << c;
            EXPECT_NEAR(gn[c], normal[c], 1e-4) << "normal " << v << " axis " << c;
        }
        // Tracks the largest shift in x and y, so that the check after the loop fails if the
        // update left the mesh as it was.
        moved = std::max(moved, std::fabs(position[0] - p.x) + std::fabs(position[1] - p.y));
    }
    EXPECT_GT(moved, 0.1) << "the bones moved the skin";

    std::ostringstream input;
    input.precision(9);
    input << count << ' ' << bones << '\n';
    WriteMatrix(input, owner->GetWorldMatrix());
    // The script reads the rest inverse first and the world matrix second for each bone, so the
    // two writes must keep this order.
    for (int b = 0; b < bones; ++b) {
        WriteMatrix(input, *skin->Bone(b)->GetRestInverse());
        WriteMatrix(input, skin->Bone(b)->GetEntity()->GetWorldMatrix());
    }
    // Each vertex line is position, normal, pair count and then that many bone and weight pairs.
    // The count lets the script read vertices of different length.
    for (int v = 0; v < count; ++v) {
        ZMSkinVertex *vertex = skin->Vertex(v);
        const YxVector &p = *vertex->RestPosition();
        const YxVector &n = skin->RestNormal(v);
        input << p.x << ' ' << p.y << ' ' << p.z << ' ' << n.x << ' ' << n.y << ' ' << n.z << ' '
              << vertex->InfluenceCount();
        for (int j = 0; j < vertex->InfluenceCount(); ++j)
            input << ' ' << vertex->InfluenceBone(j) << ' ' << vertex->InfluenceWeight(j);
        input << '\n';
    }
    const PythonOracleResult oracle = RunPythonOracle(kNumpySkinning, input.str());
    ASSERT_TRUE(oracle.ok) << oracle.output;
    const std::vector<double> expected = ParseOracleNumbers(oracle.output);
    // The script prints six numbers a vertex: the position starts at 6 * v and the normal at 6 * v
    // + 3.
    ASSERT_EQ(expected.size(), size_t(6 * count));
    for (int v = 0; v < count; ++v) {
        YxVector got, gotNormal;
        mesh->GetVertexPosition(v, &got);
        mesh->GetVertexNormal(v, &gotNormal);
        const float *g = &got.x, *gn = &gotNormal.x;
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(g[c], expected[6 * v + c], 1e-4) << "numpy vertex " << v << " axis " << c;
            EXPECT_NEAR(gn[c], expected[6 * v + 3 + c], 1e-4) << "numpy normal " << v << " axis " << c;
        }
    }
}

// Four runs: 2 and 20 bones, each on the plain and on the SSE path.
INSTANTIATE_TEST_SUITE_P(BonesAndPaths, SkinOracle,
                         ::testing::Combine(::testing::Values(2, 20), ::testing::Bool()));

// Preparation.

struct Pair {
    // An index into the skin's bones. The value equal to the bone count is the unbound entry, so
    // with five bones it is 5.
    int bone;
    float weight;
};

// The slots are sized before they are written. An empty list leaves the vertex with no pairs at
// all, which is the unbound case.
void SetInfluences(ZMSkinVertex *iVertex, const std::vector<Pair> &iPairs) {
    iVertex->ResizeInfluences(int(iPairs.size()));
    for (size_t j = 0; j < iPairs.size(); ++j) {
        iVertex->SetInfluenceBone(int(j), iPairs[j].bone);
        iVertex->SetInfluenceWeight(int(j), iPairs[j].weight);
    }
}

// Returns the pairs in stored order, since the tests check the sorting as well as the values.
std::vector<Pair> InfluencesOf(ZMSkinVertex *iVertex) {
    std::vector<Pair> pairs;
    for (int j = 0; j < iVertex->InfluenceCount(); ++j)
        pairs.push_back({iVertex->InfluenceBone(j), iVertex->InfluenceWeight(j)});
    return pairs;
}

// Each case prepares a fresh skin and compares the first vertex pair by pair.
TEST_F(SkinTest, PreparationSortsMergesCutsAndBindsTheUnbound) {
    struct Case {
        const char *what;
        std::vector<Pair> given;
        int max;
        std::vector<Pair> expected;
    };
    // The first case keeps the four heaviest of five and divides by their sum, 1.1, so 0.5 becomes
    // about 0.4545. The unbound vertex gets index 5, one past the five bones, and a zero pair to
    // fill its second slot. In the last case 0.005 is left out, not added to the 0.6 of the same
    // bone.
    const std::vector<Case> cases = {
        {"five weights to four",
         {{0, 0.5f}, {1, 0.3f}, {2, 0.2f}, {3, 0.1f}, {4, 0.05f}},
         4,
         {{0, 0.5f / 1.1f}, {1, 0.3f / 1.1f}, {2, 0.2f / 1.1f}, {3, 0.1f / 1.1f}}},
        {"same bone twice merges", {{2, 0.4f}, {1, 0.2f}, {2, 0.4f}}, 4, {{2, 0.8f}, {1, 0.2f}}},
        {"sorted by weight", {{1, 0.2f}, {3, 0.8f}}, 4, {{3, 0.8f}, {1, 0.2f}}},
        {"an unbound vertex", {}, 4, {{5, 1.0f}, {0, 0.0f}}},
        {"a light pair of a seen bone stays apart",
         {{2, 0.005f}, {2, 0.6f}, {1, 0.4f}},
         4,
         {{2, 0.6f}, {1, 0.4f}}},
    };
    for (const Case &c : cases) {
        ZM3dEntity *owner = NewEntity();
        ZMSkin *skin = owner->CreateSkin();
        skin->ResizeBones(5);
        skin->ResizeVertices(2);
        SetInfluences(skin->Vertex(0), c.given);
        // A second vertex with two influences fixes the slot count at two or more.
        SetInfluences(skin->Vertex(1), {{0, 0.5f}, {1, 0.5f}});
        skin->PrepareInfluences(c.max);
        std::vector<Pair> got = InfluencesOf(skin->Vertex(0));
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (size_t j = 0; j < got.size(); ++j) {
            EXPECT_EQ(got[j].bone, c.expected[j].bone) << c.what << " pair " << j;
            EXPECT_NEAR(got[j].weight, c.expected[j].weight, 1e-6) << c.what << " pair " << j;
        }
        // The slot count belongs to the whole skin, not to one vertex: 4 in the first case and 2
        // in the others.
        EXPECT_EQ(skin->InfluencesPerVertex(), int(c.expected.size())) << c.what;
    }
}

TEST_F(SkinTest, PreparedInfluencesAreNotRebuiltWhileTheyFit) {
    ZM3dEntity *owner = NewEntity();
    ZMSkin *skin = owner->CreateSkin();
    skin->ResizeBones(3);
    skin->ResizeVertices(3);
    // Each vertex has two pairs on different bones, so the first preparation settles on two slots.
    for (int v = 0; v < 3; ++v)
        SetInfluences(skin->Vertex(v), {{v, 0.7f}, {(v + 1) % 3, 0.3f}});
    skin->PrepareInfluences(4);
    ASSERT_EQ(skin->InfluencesPerVertex(), 2);
    // A light third pair adds no significant influence: nothing is rebuilt.
    SetInfluences(skin->Vertex(0), {{0, 0.7f}, {1, 0.3f}, {2, 0.005f}});
    skin->PrepareInfluences(4);
    EXPECT_EQ(skin->InfluencesPerVertex(), 2);
    // Three pairs left on the vertex show that the second call did not touch it. A rebuild would
    // have cut them to the two slots.
    EXPECT_EQ(skin->Vertex(0)->InfluenceCount(), 3) << "the prepared data was rebuilt";
    // Not prepared, the same data is cut to the slot count.
    ZMSkin *fresh = skin->Copy();
    // A copy starts with a slot count of zero and so is prepared from scratch, which drops the
    // light third pair.
    fresh->PrepareInfluences(4);
    EXPECT_EQ(fresh->Vertex(0)->InfluenceCount(), 2);
    // Copy hands over a skin that no entity holds, so the test frees it.
    delete fresh;
}

TEST_F(SkinTest, UnboundAndWeightlessVerticesOnTheProcessor) {
    // Both processor paths run on fresh objects. The feature bits are saved at the start of each
    // pass and put back at its end.
    for (bool sse : {false, true}) {
        const DWORD features = YxGetProcessorFeatures();
        YxModifyProcessorFeatures(sse ? YX_PROCESSOR_FEATURE_SSE : 0, sse ? 0 : YX_PROCESSOR_FEATURE_SSE);
        ZM3dEntity *owner = NewEntity();
        ZMMesh *mesh = Cylinder(2, 3, 1.0f);
        owner->SetCurrentMesh(mesh);
        ZMSkin *skin = Bind(owner, 1, 1.0f);
        skin->ResizeVertices(6);
        // Vertices 2 to 5 are fully bound. Vertex 0 keeps no pair and vertex 1 gets one of weight
        // zero, which are two different cases: the first is given a weight on the unbound entry,
        // the second is not.
        for (int v = 2; v < 6; ++v)
            SetInfluences(skin->Vertex(v), {{0, 1.0f}});
        SetInfluences(skin->Vertex(1), {{0, 0.0f}});
        ZM3dEntity *bone = skin->Bone(0)->GetEntity();
        // Moves the bone from its bind place at the origin by 2 along z, so a bound vertex must
        // gain exactly 2 in z.
        bone->SetWorldMatrix(Placement(0.0, YxVector(0, 1, 0), YxVector(0.0f, 0.0f, 2.0f)), TRUE);
        YxVector rest0;
        // Read before the update, since the mesh then holds the blended positions.
        mesh->GetVertexPosition(0, &rest0);
        ASSERT_TRUE(owner->UpdateSkin());
        YxVector p0, p1, p2, rest2 = *skin->Vertex(2)->RestPosition();
        mesh->GetVertexPosition(0, &p0);
        mesh->GetVertexPosition(1, &p1);
        mesh->GetVertexPosition(2, &p2);
        EXPECT_FLOAT_EQ(p0.z, rest0.z) << "an unbound vertex keeps its rest position, sse " << sse;
        // The skin has one bone, at index 0, so index 1 is the unbound entry. Its weight is 1,
        // which keeps the vertex at rest.
        EXPECT_EQ(skin->Vertex(0)->InfluenceBone(0), 1) << "bound to the unbound entry";
        EXPECT_FLOAT_EQ(skin->Vertex(0)->InfluenceWeight(0), 1.0f);
        EXPECT_NEAR(p2.z, rest2.z + 2.0f, 1e-5) << "a bound vertex follows its bone, sse " << sse;
        // The exact zero vector is asked of the plain path alone. The test makes no claim about
        // what the SSE path writes for this vertex.
        if (!sse) {
            EXPECT_EQ(p1.x * p1.x + p1.y * p1.y + p1.z * p1.z, 0.0f)
                << "a weightless influence blends nothing";
        }
        YxModifyProcessorFeatures(features & YX_PROCESSOR_FEATURE_SSE, ~features & YX_PROCESSOR_FEATURE_SSE);
    }
}

TEST_F(SkinTest, MemorySizeCountsBonesVerticesAndPairs) {
    ZM3dEntity *owner = NewEntity();
    ZMSkin *skin = owner->CreateSkin();
    skin->ResizeBones(2);
    skin->ResizeVertices(3);
    SetInfluences(skin->Vertex(0), {{0, 1.0f}});
    SetInfluences(skin->Vertex(1), {{0, 0.5f}, {1, 0.5f}});
    // 4 + 176 + 96 + 24 = 300 bytes. Three pairs are counted, one on the first vertex and two on
    // the second. The third vertex has none and adds just its own 32.
    EXPECT_EQ(skin->MemorySize(), 4 + 2 * 88 + 3 * 32 + 3 * 8);
    // An index on either side of the range gives null, so callers can probe without checking the
    // count first.
    EXPECT_EQ(skin->Bone(2), nullptr);
    EXPECT_EQ(skin->Bone(-1), nullptr);
    EXPECT_EQ(skin->Vertex(3), nullptr);
    EXPECT_EQ(skin->Vertex(-1), nullptr);
}

TEST_F(SkinTest, ResizingInfluencesKeepsTheFirstPairs) {
    ZM3dEntity *owner = NewEntity();
    ZMSkin *skin = owner->CreateSkin();
    skin->ResizeVertices(1);
    ZMSkinVertex *vertex = skin->Vertex(0);
    SetInfluences(vertex, {{3, 0.25f}});
    // Growing keeps the pair already there and sets the new slots to bone 0 with weight 0.
    vertex->ResizeInfluences(3);
    EXPECT_EQ(vertex->InfluenceBone(0), 3);
    EXPECT_FLOAT_EQ(vertex->InfluenceWeight(0), 0.25f);
    EXPECT_EQ(vertex->InfluenceBone(2), 0);
    EXPECT_FLOAT_EQ(vertex->InfluenceWeight(2), 0.0f);
    // Slot 1 is written and then cut off by the shrink to one, which must leave slot 0 as it was.
    // Shrinking to zero is allowed too.
    vertex->SetInfluenceBone(1, 7);
    vertex->ResizeInfluences(1);
    EXPECT_EQ(vertex->InfluenceBone(0), 3);
    vertex->ResizeInfluences(0);
    EXPECT_EQ(vertex->InfluenceCount(), 0);
}

// The driver path.

ZMRecordingDriverScript BlendingDriver() {
    ZMRecordingDriverScript driver;
    // The bit is added to the default capabilities, so the rest of the device stays as in the
    // other tests.
    driver.caps3D.RasterizerCaps |= kIndexedBlending;
    return driver;
}

class DriverSkin : public SkinTest {
protected:
    DriverSkin() : SkinTest(BlendingDriver()) {}
    // A quad 5 units in front of the camera.
    ZM3dEntity *Quad() {
        ZM3dEntity *entity = NewEntity("Quad");
        entity->SetPosition(0.0f, 0.0f, 5.0f);
        ZMMesh *mesh = NewMesh("Quad");
        mesh->SetVertexCount(4);
        for (int k = 0; k < 4; ++k) {
            // The bits of k choose the corner: bit 0 picks x and bit 1 picks y, so k = 1 is (1,
            // -1) and k = 2 is (-1, 1).
            YxVector corner(k & 1 ? 1.0f : -1.0f, k & 2 ? 1.0f : -1.0f, 0.0f);
            mesh->SetVertexPosition(k, &corner);
        }
        mesh->SetFaceCount(2);
        mesh->SetFaceVertexIndex(0, 0, 2, 1);
        mesh->SetFaceVertexIndex(1, 1, 2, 3);
        entity->SetCurrentMesh(mesh);
        return entity;
    }
    std::vector<DWORD> TransformsSet() const {
        // Transform types from 256 up are the world matrices: 256 is the entity's and 257 + i
        // belongs to bone i. The view and projection lie below and are left out.
        std::vector<DWORD> types;
        for (const ZMRasterizerCall &call : m_Log.GetCalls())
            if (call.name == "SetTransformMatrix" && call.args[0] >= 256)
                types.push_back(call.args[0]);
        return types;
    }
    std::vector<DWORD> BlendStates() const {
        // Packs state and value into one number, state * 1000 + value, in call order: 151001 is
        // state 151 set to 1. This works while the values stay below 1000.
        std::vector<DWORD> values;
        for (const ZMRasterizerCall &call : m_Log.GetCalls())
            if (call.name == "SetRenderState" && (call.args[0] == YXRENDERSTATE_VERTEXBLEND ||
                                                  call.args[0] == YXRENDERSTATE_INDEXEDVERTEXBLENDENABLE))
                values.push_back(call.args[0] * 1000 + call.args[1]);
        return values;
    }
};

TEST_F(DriverSkin, BlendRecordsStatesAndPaletteGoToTheDriver) {
    ZM3dEntity *entity = Quad();
    ZMSkin *skin = Bind(entity, 6, 1.0f);
    skin->ResizeVertices(4);
    // The pairs sum to 0.8, so they are stored as 0.75 and 0.25. Bones 3 and 5 differ from the
    // other vertices' bones, which makes the index bytes recognisable.
    SetInfluences(skin->Vertex(0), {{3, 0.6f}, {5, 0.2f}});
    for (int v = 1; v < 4; ++v)
        SetInfluences(skin->Vertex(v), {{0, 0.5f}, {1, 0.5f}});
    // Drops the calls made while the scene was set up, so the log holds this draw alone.
    m_Log.Clear();
    ASSERT_TRUE(entity->Render(m_Recording.RenderContext()));
    ZMMesh *mesh = entity->GetCurrentMesh();
    ASSERT_EQ(mesh->GetBlendData().Size(), 4);
    // Two influences need one stored weight, since the device takes the last one as what is left
    // to one. Hence the 0.75 below has no 0.25 beside it.
    EXPECT_EQ(mesh->GetBlendWeightCount(), 2);
    // A record is 16 bytes that mix a float with packed bone bytes, so it is copied out and read
    // as words.
    DWORD words[4];
    std::memcpy(words, &mesh->GetBlendData()[0], sizeof(words));
    float first;
    std::memcpy(&first, &words[0], sizeof(first));
    EXPECT_FLOAT_EQ(first, 0.75f);
    EXPECT_EQ(words[1], 0x0503u) << "bone bytes 3, 5, 0, 0";
    EXPECT_EQ(words[2], 0u);
    EXPECT_EQ(words[3], 0u);
    // The driver moves the vertices, so the mesh's positions are not rewritten each frame and it
    // is not marked dynamic. The processor path does mark it.
    EXPECT_FALSE(mesh->GetFlags() & YXMESH_HINTDYNAMIC);
    const YxPrimitiveData &drawn = mesh->GetDrawData();
    // The draw data points into the mesh's blend records instead of copying them. The records must
    // therefore stay in place until the draw is done.
    EXPECT_EQ(drawn.Weights.Ptr, &mesh->GetBlendData()[0]);
    EXPECT_EQ(drawn.MatIndices.Ptr, reinterpret_cast<DWORD *>(&mesh->GetBlendData()[0]) + 1)
        << "the indices take the last weight's place";
    EXPECT_EQ(drawn.MatIndices.Stride, 16);
    std::vector<DWORD> expected = {256};
    for (DWORD i = 0; i < 6; ++i)
        expected.push_back(257 + i);
    EXPECT_EQ(TransformsSet(), expected);
    // Both states are switched on and off again within the one draw, so the next mesh is not
    // blended by accident.
    EXPECT_EQ(BlendStates(), (std::vector<DWORD>{151001, 167001, 151000, 167000}));
}

// A device that takes world matrices premultiplied by the view gets the
// skin's owner placed in the frame of the player's viewpoint.
TEST_F(DriverSkin, APremultiplyingDeviceGetsTheOwnerInTheFrameOfTheViewpoint) {
    ZM3dEntity *entity = Quad();
    ZMSkin *skin = Bind(entity, 2, 1.0f);
    skin->ResizeVertices(4);
    for (int v = 0; v < 4; ++v)
        SetInfluences(skin->Vertex(v), {{0, 0.5f}, {1, 0.5f}});
    ASSERT_EQ(Context().GetPlayerRenderContext(), m_Recording.RenderContext());
    ZM3dEntity *viewpoint = m_Recording.RenderContext()->GetViewpoint();
    ASSERT_NE(viewpoint, nullptr);
    // The entity stands at (0, 0, 5), so seen from (2, 0, -3) without a turn it is at (-2, 0, 8).
    // These are the numbers of the second case.
    viewpoint->SetPosition(2.0f, 0.0f, -3.0f);
    auto *raster =
        static_cast<ZMRecordingRasterizerContext *>(m_Recording.RenderContext()->GetRasterizerContext());
    const struct {
        DWORD mode;
        float x, z;
    } cases[] = {{0, 0.0f, 5.0f}, {ZM_TRANSFORMMODE_VIEWPREMULTIPLIED, -2.0f, 8.0f}, {4, 0.0f, 5.0f}};
    for (const auto &c : cases) {
        raster->m_TransformMode = c.mode;
        m_Log.Clear();
        ASSERT_TRUE(entity->Render(m_Recording.RenderContext()));
        const ZMRasterizerCall *world = nullptr;
        for (const ZMRasterizerCall &call : m_Log.GetCalls())
            if (call.name == "SetTransformMatrix" && call.args[0] == 256)
                world = &call;
        ASSERT_NE(world, nullptr) << c.mode;
        EXPECT_FLOAT_EQ(world->matrix[3].x, c.x) << c.mode;
        EXPECT_FLOAT_EQ(world->matrix[3].z, c.z) << c.mode;
    }
    // The mode was written straight into the shared rasterizer, so it is put back before the
    // fixture tears down.
    raster->m_TransformMode = 0;
}

TEST_F(DriverSkin, AHundredBonesKeepEightyThreeAndMoveTheRestToAKeptAncestor) {
    ZM3dEntity *entity = Quad();
    ZMSkin *skin = Bind(entity, 100, 1.0f);
    // Bone i weighs more the higher i is: bones 17 to 99 are kept, in reverse.
    skin->ResizeVertices(100);
    // Weights run from 0.5 to 0.599. After the cut, old bone i sits at index 99 - i: bone 99 at 0,
    // bone 60 at 39, bone 50 at 49 and bone 17 at 82.
    for (int v = 0; v < 100; ++v)
        SetInfluences(skin->Vertex(v), {{v, 0.5f + 0.001f * v}});
    // The 17 bones that will go become children of bone 50, which stays. This gives their vertices
    // a kept ancestor to move to.
    for (int b = 0; b < 17; ++b)
        skin->Bone(b)->GetEntity()->SetParent(skin->Bone(50)->GetEntity(), TRUE);
    // Fetched before the draw, because afterwards index 60 means another bone.
    ZM3dEntity *kept = skin->Bone(60)->GetEntity();
    m_Log.Clear();
    ASSERT_TRUE(entity->Render(m_Recording.RenderContext()));
    ASSERT_EQ(skin->BoneCount(), 83);
    EXPECT_EQ(skin->Bone(39)->GetEntity(), kept);
    // The matrix array has one entry more than there are bones. The extra one, at the bone count,
    // is the identity that unbound vertices use.
    const YxMatrix &unbound = skin->BoneMatrices()[83];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(unbound[r][c], r == c ? 1.0f : 0.0f);
    EXPECT_EQ(skin->Vertex(60)->InfluenceBone(0), 39);
    // The single weight of 0.56 is scaled up to one by the time the draw is done.
    EXPECT_FLOAT_EQ(skin->Vertex(60)->InfluenceWeight(0), 1.0f);
    EXPECT_EQ(skin->Vertex(3)->InfluenceBone(0), 49) << "a removed bone's vertex goes to its kept parent";
    EXPECT_EQ(TransformsSet().size(), 84u) << "the world and 83 bones";
    // The last kept bone has index 82 and so goes to transform 257 + 82 = 339.
    EXPECT_EQ(TransformsSet().back(), 257u + 82u);
}

TEST_F(SkinTest, WithoutTheCapabilityTheProcessorBlendsAndNoStateIsSet) {
    ZM3dEntity *entity = NewEntity();
    entity->SetPosition(0.0f, 0.0f, 5.0f);
    entity->SetCurrentMesh(Cylinder(2, 4, 1.0f));
    ZMSkin *skin = Bind(entity, 2, 1.0f);
    skin->ResizeVertices(8);
    for (int v = 0; v < 8; ++v)
        SetInfluences(skin->Vertex(v), {{v % 2, 1.0f}});
    m_Log.Clear();
    ASSERT_TRUE(entity->Render(m_Recording.RenderContext()));
    // No blend records are built here. The update writes blended positions into the mesh instead,
    // hence the dynamic hint checked next.
    EXPECT_EQ(entity->GetCurrentMesh()->GetBlendData().Size(), 0);
    EXPECT_TRUE(entity->GetCurrentMesh()->GetFlags() & YXMESH_HINTDYNAMIC);
    // Switching indexed blending off is allowed, switching it on is not.
    for (const ZMRasterizerCall &call : m_Log.GetCalls())
        if (call.name == "SetRenderState" && call.args[0] == YXRENDERSTATE_INDEXEDVERTEXBLENDENABLE) {
            EXPECT_EQ(call.args[1], 0u);
        }
}

// The entity's copies, deletions and chunks.

TEST_F(SkinTest, TheEntityChunkCarriesTheSkin) {
    ZM3dEntity *entity = NewEntity();
    entity->SetCurrentMesh(Cylinder(2, 3, 1.0f));
    ZMSkin *skin = Bind(entity, 3, 1.0f);
    skin->ResizeVertices(6);
    for (int v = 0; v < 6; ++v)
        SetInfluences(skin->Vertex(v), {{v % 3, 0.75f}, {(v + 1) % 3, 0.25f}});
    // The normals, the matrix space and the moved rest position are set to values that a new skin
    // would not have, so a field lost on the way shows up below.
    skin->ResizeRestNormals(6);
    skin->SetRestNormal(4, YxVector(0.0f, 1.0f, 0.0f));
    skin->SetMatrixSpace(2);
    skin->Vertex(5)->SetRestPosition(YxVector(1.5f, 2.5f, 3.5f));
    // Save hands over a chunk that the test owns, and Load reads from it without taking it over.
    std::unique_ptr<ZMStateChunk> chunk(entity->Save(nullptr, 0xFFFFFFFF));
    ZM3dEntity *loaded = NewEntity("Loaded");
    ASSERT_EQ(loaded->Load(chunk.get(), nullptr), ZMERR_OK);
    ZMSkin *copy = loaded->GetSkin();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->BoneCount(), 3);
    for (int b = 0; b < 3; ++b) {
        // The loaded skin refers to the very same bone entities: they are stored as references,
        // not as copies.
        EXPECT_EQ(copy->Bone(b)->GetEntity(), skin->Bone(b)->GetEntity());
        EXPECT_EQ(std::memcmp(copy->Bone(b)->GetRestInverse(), skin->Bone(b)->GetRestInverse(), 64), 0);
    }
    ASSERT_EQ(copy->VertexCount(), 6);
    // The slot count is not part of the saved data. Zero marks the skin as unprepared, while the
    // pairs themselves come back unchanged.
    EXPECT_EQ(copy->InfluencesPerVertex(), 0) << "prepared again on the first update";
    for (int v = 0; v < 6; ++v) {
        std::vector<Pair> a = InfluencesOf(skin->Vertex(v)), b = InfluencesOf(copy->Vertex(v));
        ASSERT_EQ(a.size(), b.size());
        for (size_t j = 0; j < a.size(); ++j) {
            EXPECT_EQ(a[j].bone, b[j].bone);
            EXPECT_EQ(a[j].weight, b[j].weight);
        }
    }
    EXPECT_FLOAT_EQ(copy->Vertex(5)->RestPosition()->z, 3.5f);
    ASSERT_EQ(copy->RestNormalCount(), 6);
    EXPECT_FLOAT_EQ(copy->RestNormal(4).y, 1.0f);
    EXPECT_EQ(copy->GetMatrixSpace(), 2);
    YxMatrix rest, original;
    copy->GetRestMatrix(rest);
    skin->GetRestMatrix(original);
    EXPECT_EQ(std::memcmp(&rest, &original, sizeof(rest)), 0);
}

// The mesh of a skinned entity is saved without positions: a skin saved
// before its first update still carries the mesh's rest pose.
TEST_F(SkinTest, ASkinSavedBeforeItsFirstUpdateKeepsTheMeshRestPose) {
    ZM3dEntity *entity = NewEntity();
    ZMMesh *mesh = Cylinder(2, 3, 1.0f);
    entity->SetCurrentMesh(mesh);
    ZMSkin *skin = Bind(entity, 1, 1.0f);
    // Neither rest positions nor rest normals are given, and no update runs before Save. Whatever
    // the loaded skin holds must have been taken from the mesh during the save.
    skin->ResizeVertices(6);
    for (int v = 0; v < 6; ++v)
        SetInfluences(skin->Vertex(v), {{0, 1.0f}});
    std::unique_ptr<ZMStateChunk> chunk(entity->Save(nullptr, 0xFFFFFFFF));
    ZM3dEntity *loaded = NewEntity("Loaded");
    ASSERT_EQ(loaded->Load(chunk.get(), nullptr), ZMERR_OK);
    ZMSkin *copy = loaded->GetSkin();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->RestNormalCount(), 6)
        << "the loaded skin must not take its pose from a mesh without positions";
    for (int v = 0; v < 6; ++v) {
        YxVector position, normal;
        mesh->GetVertexPosition(v, &position);
        mesh->GetVertexNormal(v, &normal);
        const YxVector *rest = copy->Vertex(v)->RestPosition();
        // Compared bit for bit, since the pose is copied and not computed.
        EXPECT_EQ(std::memcmp(rest, &position, sizeof(YxVector)), 0) << v;
        EXPECT_EQ(std::memcmp(&copy->RestNormal(v), &normal, sizeof(YxVector)), 0) << v;
    }
}

// A skin block written by hand: data version, bone count, vertex records.
struct StoredVertex {
    // Written as it stands, without regard to the lengths of the two lists. The damaged blocks
    // rely on count and data being able to disagree.
    int count;
    std::vector<float> weights;
    std::vector<int> bones;
};

// The stored vertex count is a separate argument for the same reason: the block can claim more
// vertices than it carries, or a negative number.
std::unique_ptr<ZMStateChunk> SkinBlock(int iVersion, const std::vector<ZM3dEntity *> &iBones,
                                        const std::vector<StoredVertex> &iVertices, int iStoredVertexCount) {
    auto chunk = std::make_unique<ZMStateChunk>(ZMCID_3DENTITY, nullptr);
    // Before data version 6 an extra word precedes the items. It is filled with a value that would
    // be a nonsense count or float, so a reader that fails to skip it is noticed.
    const bool padded = iVersion < 6;
    auto pad = [&] {
        if (padded)
            chunk->WriteDword(0xDEADBEEF);
    };
    YxMatrix identity;
    identity.SetIdentity();
    chunk->WriteIdentifier(0x200000);
    pad();
    chunk->WriteMatrix(identity);
    // The sequence announces its length first and then takes one call for each bone.
    chunk->StartObjectIDSequence(int(iBones.size()));
    for (ZM3dEntity *bone : iBones)
        chunk->WriteObjectSequence(bone);
    for (size_t b = 0; b < iBones.size(); ++b) {
        chunk->WriteDword(DWORD(b + 10));
        pad();
        chunk->WriteMatrix(identity);
    }
    chunk->WriteInt(iStoredVertexCount);
    for (const StoredVertex &v : iVertices) {
        chunk->WriteInt(v.count);
        pad();
        chunk->WriteVector(YxVector(1.0f, 2.0f, 3.0f));
        pad();
        // The size is in bytes, four for each entry, and is not stored. The reader can know the
        // length from the count written above and from nothing else.
        chunk->WriteBufferNoSizeDwords(int(4 * v.weights.size()), v.weights.data());
        pad();
        chunk->WriteBufferNoSizeDwords(int(4 * v.bones.size()), v.bones.data());
    }
    // A second section with a single word, read back as the matrix space of 1 in the test below.
    chunk->WriteIdentifier(0x220000);
    chunk->WriteDword(1);
    // The chunk is closed, then stamped with the version that the reader branches on, and then
    // rewound for reading.
    chunk->CloseChunk();
    chunk->SetDataVersion(BYTE(iVersion));
    chunk->StartRead();
    return chunk;
}

TEST_F(SkinTest, OlderBlocksSkipAWordBeforeEachItemAndBadIndicesAreClamped) {
    std::vector<ZM3dEntity *> bones = {NewEntity("B0"), NewEntity("B1")};
    // Versions 5 and 6 differ in the extra words alone, so both blocks must load to the same skin.
    for (int version : {5, 6}) {
        auto chunk = SkinBlock(version, bones, {{2, {0.5f, 0.5f}, {-3, 9}}, {1, {1.0f}, {1}}}, 2);
        std::unique_ptr<ZMSkin> skin(ZMSkin::Create());
        skin->Load(chunk.get(), &Context());
        ASSERT_EQ(skin->BoneCount(), 2) << "version " << version;
        EXPECT_EQ(skin->Bone(1)->GetEntity(), bones[1]);
        ASSERT_EQ(skin->VertexCount(), 2);
        EXPECT_FLOAT_EQ(skin->Vertex(0)->RestPosition()->y, 2.0f) << "version " << version;
        // With two bones the valid indices are 0 and 1, so -3 is raised to 0 and 9 is lowered to
        // 2, the unbound entry. The pair is kept in both cases.
        EXPECT_EQ(skin->Vertex(0)->InfluenceBone(0), 0) << "a negative bone index is clamped";
        EXPECT_EQ(skin->Vertex(0)->InfluenceBone(1), 2) << "an index past the bones is the unbound entry";
        EXPECT_FLOAT_EQ(skin->Vertex(1)->InfluenceWeight(0), 1.0f);
        EXPECT_EQ(skin->GetMatrixSpace(), 1);
    }
}

TEST_F(SkinTest, DamagedBlocksLeaveAnEmptySkin) {
    std::vector<ZM3dEntity *> bones = {NewEntity("B0")};
    struct Case {
        const char *what;
        std::vector<StoredVertex> vertices;
        int storedCount;
    };
    // The block with 65 influences carries all of its data, so it is the cap that refuses it and
    // not the length. The one with 3 has data for a single pair, and there the remaining length
    // decides.
    const std::vector<Case> cases = {
        {"vertex count past the data", {{1, {1.0f}, {0}}}, 1000000},
        // Four words a vertex: 0x40000001 of them wrap to four in 32 bits.
        {"vertex count whose record words wrap", {{1, {1.0f}, {0}}}, 0x40000001},
        {"negative vertex count", {}, -4},
        {"influence count past the cap", {{65, std::vector<float>(65, 0.1f), std::vector<int>(65, 0)}}, 1},
        {"influence count past the data", {{3, {1.0f}, {0}}}, 1},
        {"negative influence count", {{-2, {}, {}}}, 1},
    };
    for (const Case &c : cases) {
        auto chunk = SkinBlock(6, bones, c.vertices, c.storedCount);
        std::unique_ptr<ZMSkin> skin(ZMSkin::Create());
        skin->Load(chunk.get(), &Context());
        // One bad count empties the whole skin. The bones go as well, although their part of the
        // block was sound.
        EXPECT_EQ(skin->VertexCount(), 0) << c.what;
        EXPECT_EQ(skin->BoneCount(), 0) << c.what;
    }
}

TEST_F(SkinTest, CopiesDeletionsAndTheDriverFlagFollowTheSkin) {
    ZM3dEntity *entity = NewEntity();
    entity->SetCurrentMesh(Cylinder(2, 3, 1.0f));
    ZMSkin *skin = Bind(entity, 2, 1.0f);
    skin->ResizeVertices(6);
    for (int v = 0; v < 6; ++v)
        SetInfluences(skin->Vertex(v), {{v % 2, 1.0f}});
    // Prepared first, so that the zero slot count of the copy shows that this state is not carried
    // over.
    skin->PrepareInfluences(4);
    std::unique_ptr<ZMSkin> copy(skin->Copy());
    EXPECT_EQ(copy->BoneCount(), 2);
    // Copying the skin by itself shares the bone entities. Copying the entity that holds it
    // duplicates them.
    EXPECT_EQ(copy->Bone(0)->GetEntity(), skin->Bone(0)->GetEntity());
    EXPECT_EQ(copy->VertexCount(), 6);
    EXPECT_EQ(copy->InfluencesPerVertex(), 0);
    EXPECT_EQ(copy->GetMatrixSpace(), 0);
    ASSERT_NE(copy->BoneMatrices(), nullptr);

    const int withSkin = entity->GetMemoryOccupation();
    // The entity's size without the skin's must equal that of a second entity with the same mesh
    // and no skin, which shows that the skin is counted exactly once.
    EXPECT_EQ(withSkin - skin->MemorySize(), [&] {
        ZM3dEntity *bare = NewEntity();
        bare->SetCurrentMesh(entity->GetCurrentMesh());
        return bare->GetMemoryOccupation();
    }());

    // The records are faked by hand, as no draw has happened. Setting the flag alone must throw
    // them away.
    entity->GetCurrentMesh()->GetBlendData().Resize(6);
    entity->SetFlags(entity->GetFlags() | ZM_3DENTITY_DRIVERSKIN);
    EXPECT_EQ(entity->GetCurrentMesh()->GetBlendData().Size(), 0) << "the driver flag discards the records";

    ZM3dEntity *bone = skin->Bone(1)->GetEntity();
    Context().DestroyObject(bone);
    // The bone's slot stays and its entity becomes null, so the indices held by the vertices
    // remain valid. Code that walks the bones has to expect the null.
    EXPECT_EQ(skin->Bone(1)->GetEntity(), nullptr) << "a deleted bone leaves the skin";
    EXPECT_NE(skin->Bone(0)->GetEntity(), nullptr);
}

// Entity deletions reach plain entities only while some of them holds a
// skin: the object manager counts them, once each, through creation,
// copying, replacement and destruction, and a copy's bones still leave its
// skin when they are deleted.
TEST_F(SkinTest, TheEntitiesHoldingASkinAreCountedOnceEach) {
    ZMObjectManager &objects = *Context().GetObjectManager();
    // Counts the plain entities that want to hear about deleted plain entities, which here are the
    // ones holding a skin.
    const auto skinned = [&] { return objects.GetReferrerCount(ZMCID_3DENTITY, ZMCID_3DENTITY); };
    ZM3dEntity *entity = NewEntity();
    EXPECT_EQ(skinned(), 0);
    Bind(entity, 2, 1.0f);
    // This second skin is empty, so Bind makes a third one below to give the copy some bones. None
    // of the replacements may raise the count above one.
    entity->CreateSkin();
    EXPECT_EQ(skinned(), 1) << "a new skin replaces the old one";
    Bind(entity, 2, 1.0f);
    auto *copy = static_cast<ZM3dEntity *>(Context().CopyObject(entity));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetSkin(), nullptr);
    EXPECT_EQ(skinned(), 2);
    ZM3dEntity *bone = copy->GetSkin()->Bone(0)->GetEntity();
    ASSERT_NE(bone, nullptr);
    // The deletion must reach the copy as well, which holds only if copying registered it with the
    // manager.
    Context().DestroyObject(bone);
    EXPECT_EQ(copy->GetSkin()->Bone(0)->GetEntity(), nullptr) << "a deleted bone leaves the copy's skin";
    EXPECT_TRUE(entity->DestroySkin());
    // The second call finds no skin and reports false. It must not lower the count again.
    EXPECT_FALSE(entity->DestroySkin());
    EXPECT_EQ(skinned(), 1);
    // Destroying an entity that still has its skin must remove it from the count, just as
    // DestroySkin does.
    Context().DestroyObject(copy);
    EXPECT_EQ(skinned(), 0);
    // A camera has its own class id and already hears of deletions, so neither its skin nor its
    // destruction may change the count for plain entities.
    auto *camera = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_CAMERA, "C"));
    camera->CreateSkin();
    EXPECT_EQ(skinned(), 0) << "derived classes hear every entity deletion";
    Context().DestroyObject(camera);
    EXPECT_EQ(skinned(), 0);
}

TEST_F(SkinTest, ConsolidatingTheMeshDropsTheSkinVerticesOfRemovedVertices) {
    ZM3dEntity *entity = NewEntity();
    ZMMesh *mesh = NewMesh();
    mesh->SetVertexCount(5);
    for (int v = 0; v < 5; ++v) {
        // The points (v, v * v) are all different, so each surviving vertex can be told from the
        // others by its position.
        YxVector p(float(v), float(v * v), 0.0f);
        mesh->SetVertexPosition(v, &p);
    }
    mesh->SetFaceCount(1);
    // The one face uses vertices 0, 4 and 2, so 1 and 3 are unused and go.
    mesh->SetFaceVertexIndex(0, 0, 4, 2);
    entity->SetCurrentMesh(mesh);
    ZMSkin *skin = Bind(entity, 1, 1.0f);
    skin->ResizeVertices(5);
    for (int v = 0; v < 5; ++v) {
        YxVector p;
        mesh->GetVertexPosition(v, &p);
        skin->Vertex(v)->SetRestPosition(p);
        SetInfluences(skin->Vertex(v), {{0, 1.0f}});
    }
    mesh->GetBlendData().Resize(5);
    mesh->Consolidate();
    ASSERT_EQ(mesh->GetVertexCount(), 3);
    ASSERT_EQ(skin->VertexCount(), 3);
    // Compares skin and mesh index by index. This holds for whatever order the mesh gives the
    // survivors, provided the skin follows the same renumbering.
    for (int v = 0; v < 3; ++v) {
        YxVector p;
        mesh->GetVertexPosition(v, &p);
        EXPECT_EQ(std::memcmp(skin->Vertex(v)->RestPosition(), &p, sizeof(p)), 0) << "vertex " << v;
    }
    // Records made for five vertices no longer match the three that are left, so they are
    // discarded.
    EXPECT_EQ(mesh->GetBlendData().Size(), 0);
}

TEST_F(SkinTest, ACopiedEntityHasItsOwnSkin) {
    ZM3dEntity *entity = NewEntity();
    entity->SetCurrentMesh(Cylinder(2, 3, 1.0f));
    ZMSkin *skin = Bind(entity, 2, 1.0f);
    skin->ResizeVertices(6);
    for (int v = 0; v < 6; ++v)
        SetInfluences(skin->Vertex(v), {{v % 2, 1.0f}});
    auto *copy = static_cast<ZM3dEntity *>(Context().CopyObject(entity));
    ASSERT_NE(copy, nullptr);
    ZMSkin *copied = copy->GetSkin();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, skin);
    EXPECT_EQ(copied->VertexCount(), 6);
    ASSERT_EQ(copied->BoneCount(), 2);
    ASSERT_NE(copied->Bone(0)->GetEntity(), nullptr);
    // The copy must be able to move without moving the original, so its skin refers to bones of
    // its own.
    EXPECT_NE(copied->Bone(0)->GetEntity(), skin->Bone(0)->GetEntity())
        << "the bones are copied with the skin";
    EXPECT_NE(copy->GetCurrentMesh(), entity->GetCurrentMesh()) << "and so is the mesh";
    EXPECT_EQ(copy->GetCurrentMesh()->GetVertexCount(), 6);
}

TEST_F(SkinTest, ABoneLimitedSkinBlendsTheSameOnBothProcessorPaths) {
    ZM3dEntity *owner = NewEntity();
    ZMMesh *mesh = NewMesh();
    mesh->SetVertexCount(100);
    for (int v = 0; v < 100; ++v) {
        YxVector p(float(v % 10), float(v / 10), 1.0f);
        mesh->SetVertexPosition(v, &p);
    }
    owner->SetCurrentMesh(mesh);
    ZMSkin *skin = Bind(owner, 100, 10.0f);
    skin->ResizeVertices(100);
    for (int v = 0; v < 100; ++v) {
        YxVector p;
        mesh->GetVertexPosition(v, &p);
        skin->Vertex(v)->SetRestPosition(p);
        // Each vertex has a heavier pair on its own bone and 0.4 on the next one, with vertex 99
        // wrapping to bone 0.
        SetInfluences(skin->Vertex(v), {{v, 0.6f + 0.001f * v}, {(v + 1) % 100, 0.4f}});
    }
    // Bones 0 to 16 go; 0 to 7 hand their vertices to bone 50, 8 to 16 to the unbound matrix.
    for (int b = 0; b < 8; ++b)
        skin->Bone(b)->GetEntity()->SetParent(skin->Bone(50)->GetEntity(), TRUE);
    // Prepared before the bones are limited, as LimitBones then works on sorted pairs. Its limit
    // of 84 includes the unbound matrix, which leaves 83 bones.
    skin->PrepareInfluences(4);
    skin->LimitBones(84);
    ASSERT_EQ(skin->BoneCount(), 83);
    ASSERT_EQ(skin->InfluencesPerVertex(), 2);
    // Bones 10 and 11 both go without a kept ancestor, so vertex 10 ends on entry 83, the unbound
    // matrix.
    EXPECT_EQ(skin->Vertex(10)->InfluenceBone(0), 83);
    // Moves the bones that are left, by their new indices. The position is copied out before the
    // matrix is replaced.
    for (int b = 0; b < 83; ++b) {
        ZM3dEntity *bone = skin->Bone(b)->GetEntity();
        const YxVector4 at = bone->GetWorldMatrix()[3];
        bone->SetWorldMatrix(
            Placement(0.01 * b, YxVector(0, 0, 1), YxVector(at.x + 0.5f, at.y, at.z + 0.02f * b)), TRUE);
    }
    std::vector<std::vector<YxVector>> results;
    const DWORD features = YxGetProcessorFeatures();
    for (bool sse : {false, true}) {
        YxModifyProcessorFeatures(sse ? YX_PROCESSOR_FEATURE_SSE : 0, sse ? 0 : YX_PROCESSOR_FEATURE_SSE);
        // Each update blends from the skin's rest positions and not from the mesh, so the second
        // pass does not build on the first and the two results can be compared.
        ASSERT_TRUE(owner->UpdateSkin());
        results.emplace_back(100);
        for (int v = 0; v < 100; ++v)
            mesh->GetVertexPosition(v, &results.back()[v]);
    }
    YxModifyProcessorFeatures(features & YX_PROCESSOR_FEATURE_SSE, ~features & YX_PROCESSOR_FEATURE_SSE);
    for (int v = 0; v < 100; ++v) {
        EXPECT_NEAR(results[1][v].x, results[0][v].x, 1e-4) << "vertex " << v;
        EXPECT_NEAR(results[1][v].z, results[0][v].z, 1e-4) << "vertex " << v;
    }
    EXPECT_FLOAT_EQ(results[1][10].z, 1.0f) << "a vertex on the unbound matrix stays at rest";
    // Vertex 3 used bones 3 and 4, which both hand over to bone 50. It started at x = 3, so any
    // other x shows that it follows that bone.
    EXPECT_NE(results[1][3].x, float(3 % 10)) << "a vertex handed to a kept bone moves with it";
}

// Skins and progressive meshes.

TEST_F(SkinTest, AProgressiveMeshRenumbersTheSkinAndAMorphingOneBlendsEverySkinVertex) {
    ZM3dEntity *owner = NewEntity();
    owner->SetPosition(0.0f, 0.0f, 8.0f);
    ZMMesh *mesh = Cylinder(6, 8, 3.0f);
    owner->SetCurrentMesh(mesh);
    ZMSkin *skin = Bind(owner, 2, 3.0f);
    const int count = mesh->GetVertexCount();
    skin->ResizeVertices(count);
    for (int v = 0; v < count; ++v) {
        YxVector p;
        mesh->GetVertexPosition(v, &p);
        // The rest pose is set by hand before the progressive mesh is built, so that the
        // renumbering has something to carry along.
        skin->Vertex(v)->SetRestPosition(p);
        SetInfluences(skin->Vertex(v), {{0, 1.0f}});
    }
    skin->ResizeRestNormals(count);
    // Zero means success. Building renumbers the mesh's vertices, and the loop below checks that
    // the skin's were moved in the same way.
    ASSERT_EQ(mesh->CreatePM(), 0);
    ASSERT_EQ(skin->VertexCount(), count);
    for (int v = 0; v < count; ++v) {
        YxVector p;
        mesh->GetVertexPosition(v, &p);
        EXPECT_EQ(std::memcmp(skin->Vertex(v)->RestPosition(), &p, sizeof(p)), 0) << "vertex " << v;
    }
    // Ten of the 48 vertices are to be drawn. With morphing on, the update must still blend every
    // one, since a drawn vertex may morph towards one outside the ten.
    mesh->SetVerticesRendered(10);
    mesh->EnablePMGeoMorph(TRUE);
    ZM3dEntity *bone = skin->Bone(0)->GetEntity();
    // The bone was bound at the owner's place, z = 8, and moves to 10, so every vertex shifts by 2
    // in the owner's frame.
    bone->SetWorldMatrix(Placement(0.0, YxVector(0, 1, 0), YxVector(0.0f, 0.0f, 10.0f)), TRUE);
    ASSERT_TRUE(owner->UpdateSkin());
    for (int v = 0; v < count; ++v) {
        YxVector p;
        mesh->GetVertexPosition(v, &p);
        EXPECT_NEAR(p.z, skin->Vertex(v)->RestPosition()->z + 2.0f, 1e-5) << "vertex " << v;
    }
    // New blended positions make the morph stale. The update just marks this, and the next draw
    // rebuilds the morph.
    EXPECT_FALSE(mesh->IsUpToDate()) << "the geomorph is redone";
    m_Log.Clear();
    ASSERT_TRUE(owner->Render(m_Recording.RenderContext()));
    EXPECT_TRUE(mesh->IsUpToDate()) << "the draw applied the level";
    const ZMProgressiveMeshData &pm = *mesh->GetProgressiveData();
    // The draw reads the separate morph array, limited to the vertices in use, and leaves the
    // blended positions in the mesh untouched.
    EXPECT_EQ(mesh->GetDrawData().Positions.Ptr, pm.MorphVertices.Begin())
        << "a morphing mesh draws its morph";
    EXPECT_EQ(mesh->GetDrawData().VertexCount, pm.VerticesUsed);
}

} // namespace
