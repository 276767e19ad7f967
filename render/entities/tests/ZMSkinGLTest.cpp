// A two-bone cylinder bent by 90 degrees, skinned on the processor and drawn
// by the OpenGL rasterizer (EGL, llvmpipe), read back and compared with the
// coverage of the same cylinder skinned by linear blending in numpy from the
// bind and current matrices, projected and rasterized there.
#include "engine/core/ZMContext.h"
#include "engine/testing/render/ZMCoverageCheck.h"
#include "engine/testing/render/ZMGLTestFixture.h"
#include "platform/testing/PythonOracle.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"
#include "render/meshes/ZMSkin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// The clear colour and the vertex colour, both opaque. The coverage check at the end gets the same
// two values, so the target must hold nothing but these two.
constexpr DWORD kBlack = 0xFF000000;
constexpr DWORD kRed = 0xFFFF0000;
// Seventeen rings over a height of 4 lie 0.25 apart, so five of them (y = 1.5, 1.75, 2, 2.25, 2.5)
// span the blended zone. The mesh has 17 * 24 = 408 vertices and 2 * 16 * 24 = 768 triangles.
constexpr int kRings = 17;
constexpr int kSegments = 24;
constexpr float kHeight = 4.0f;
constexpr float kRadius = 0.6f;

// Input: projection (16), width, height, owner world O (16), rest matrix S
// (16), two bones' bind inverses B and current worlds W (4 x 16), the vertex
// count, per vertex x y z b0 w0 b1 w1, the triangle count and its corners.
// Each pixel prints 1 when every sample within a pixel (and a sample
// spacing) of its centre is covered, 0 when none is, 2 otherwise.
const char *kSkinCoverageScript = R"(
import sys
import numpy as np
d = np.array(sys.stdin.read().split(), dtype=float)
P = d[:16].reshape(4, 4); W, H = int(d[16]), int(d[17]); at = 18
def take(n):
    global at
    v = d[at:at + n]; at += n
    return v
O = take(16).reshape(4, 4); S = take(16).reshape(4, 4)
B = [take(16).reshape(4, 4) for _ in range(2)]; Wb = [take(16).reshape(4, 4) for _ in range(2)]
n = int(take(1)[0]); V = take(7 * n).reshape(n, 7)
t = int(take(1)[0]); T = take(3 * t).reshape(t, 3).astype(int)
R = np.linalg.inv(S)
M = [S @ B[i] @ Wb[i] @ R for i in range(2)]
p = np.concatenate([V[:, :3], np.ones((n, 1))], axis=1)
skinned = np.zeros((n, 4))
for slot in (3, 5):
    for i in range(2):
        w = np.where(V[:, slot] == i, V[:, slot + 1], 0.0)
        skinned += w[:, None] * (p @ M[i])
skinned[:, 3] = 1.0
C = skinned @ O @ P
assert (C[:, 3] > 0).all()
K = 8
X = np.stack([(C[:, 0] / C[:, 3] + 1) * 0.5 * W, (1 - C[:, 1] / C[:, 3]) * 0.5 * H], axis=-1) * K
mask = np.zeros((H * K, W * K), dtype=bool)
for tri in X[T]:
    lo = np.clip(np.floor(tri.min(axis=0) - 1).astype(int), 0, [W * K, H * K])
    hi = np.clip(np.ceil(tri.max(axis=0) + 1).astype(int), 0, [W * K, H * K])
    if (hi <= lo).any():
        continue
    px, py = np.meshgrid(np.arange(lo[0], hi[0]) + 0.5, np.arange(lo[1], hi[1]) + 0.5)
    e = [(tri[(k + 1) % 3, 0] - tri[k, 0]) * (py - tri[k, 1]) - (tri[(k + 1) % 3, 1] - tri[k, 1]) * (px - tri[k, 0])
         for k in range(3)]
    e = np.stack(e)
    inside = ((e >= 0).all(axis=0) | (e <= 0).all(axis=0)) & (np.abs(e).sum(axis=0) > 0)
    mask[lo[1]:hi[1], lo[0]:hi[0]] |= inside
)";

// Writes row by row with a leading space before each number, so calls can be chained without
// separators. The script splits on whitespace and reshapes to 4 x 4 in the same row order.
void Put(std::ostringstream &ioOut, const YxMatrix &iM) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            ioOut << ' ' << iM[i][j];
}

// Vectors are rows here, so the translation belongs in row 3. It is written after the rotation has
// filled the matrix.
YxMatrix Placement(float iAngle, const YxVector &iPosition) {
    YxMatrix m;
    Yx3DMatrixFromRotation(m, YxVector(0.0f, 0.0f, 1.0f), iAngle);
    m[3] = YxVector4(iPosition.x, iPosition.y, iPosition.z, 1.0f);
    return m;
}

class SkinGL : public ZMGLTestFixture<120, 90> {};

TEST_F(SkinGL, ABentTwoBoneCylinderCoversThePixelsOfItsNumpySkinnedVertices) {
    YxMatrix projection;
    // With row vectors, depth is (z - 1) * 100/99 and w is z, so z = 1 gives 0 and z = 100 gives
    // 100/99 * 99 / 100 = 1. The script uses the same matrix, then divides by w.
    projection.Clear();
    projection[0][0] = 1.4f;
    projection[1][1] = 1.9f;
    projection[2][2] = 100.0f / 99.0f;
    projection[2][3] = 1.0f;
    projection[3][2] = -100.0f / 99.0f;

    auto *mesh = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, "Cylinder"));
    mesh->SetVertexCount(kRings * kSegments);
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            const float a = 6.2831853f * s / kSegments;
            YxVector p(kRadius * std::cos(a), kHeight * r / (kRings - 1), kRadius * std::sin(a));
            mesh->SetVertexPosition(r * kSegments + s, &p);
        }
    mesh->SetFaceCount(2 * (kRings - 1) * kSegments);
    std::vector<int> triangles;
    for (int r = 0, f = 0; r + 1 < kRings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            // The last segment wraps to the first instead of repeating a column of vertices: in
            // ring 0, s = 23 gives a = 23 and b = 0.
            const int a = r * kSegments + s, b = r * kSegments + (s + 1) % kSegments;
            // The same six corners go to the oracle's list and to the two faces below, in the same
            // order. A change to one must be made to the other, or the script rasterizes a
            // different surface.
            for (int corner : {a, a + kSegments, b, b, a + kSegments, b + kSegments})
                triangles.push_back(corner);
            mesh->SetFaceVertexIndex(f++, a, a + kSegments, b);
            mesh->SetFaceVertexIndex(f++, b, a + kSegments, b + kSegments);
        }
    // Prelit vertices take their colour as given, so no light shades the red that the check looks
    // for.
    mesh->SetLitMode(YX_PRELITMESH);
    for (int v = 0; v < mesh->GetVertexCount(); ++v)
        mesh->SetVertexColor(v, kRed);

    auto *owner = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, "Owner"));
    // The owner is turned and shifted on purpose. With an identity matrix, the rest matrix and its
    // inverse would drop out of the product and go untested.
    owner->SetWorldMatrix(Placement(0.2f, YxVector(1.2f, -1.8f, 9.0f)), TRUE);
    owner->SetCurrentMesh(mesh);
    ZMSkin *skin = owner->CreateSkin();
    skin->SetRestMatrix(owner->GetWorldMatrix());
    skin->ResizeBones(2);
    std::vector<YxMatrix> binds(2);
    for (int b = 0; b < 2; ++b) {
        auto *bone = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, "Bone"));
        // The bones sit at y = 0 and y = 2 in the owner's frame. The second is thus at the middle
        // of the blended zone, where the bend happens.
        YxVector local(0.0f, 2.0f * b, 0.0f), world;
        Yx3DMultiplyMatrixVector(&world, owner->GetWorldMatrix(), &local);
        bone->SetWorldMatrix(Placement(0.2f, world), TRUE);
        // The inverse is taken while the bone is still in its bind place. There, S B W and the
        // inverse of S multiply to the identity, so the cylinder is undeformed until a bone moves.
        Yx3DInverseMatrix(binds[b], bone->GetWorldMatrix());
        skin->Bone(b)->SetEntity(bone);
        skin->Bone(b)->SetRestInverse(binds[b]);
    }
    // Below 1.5 the first bone, above 2.5 the second, blended between.
    skin->ResizeVertices(mesh->GetVertexCount());
    // The weights are kept apart from the skin because preparation may reorder, merge or drop its
    // pairs. The script receives them from here.
    std::vector<float> upper(mesh->GetVertexCount());
    for (int v = 0; v < mesh->GetVertexCount(); ++v) {
        YxVector p;
        mesh->GetVertexPosition(v, &p);
        // Clamps y - 1.5 to 0..1: y = 1 gives 0, y = 1.75 gives 0.25 and y = 3 gives 1. The first
        // bone takes the rest, so the two weights sum to one.
        upper[v] = std::fmin(1.0f, std::fmax(0.0f, p.y - 1.5f));
        ZMSkinVertex *vertex = skin->Vertex(v);
        vertex->ResizeInfluences(2);
        vertex->SetInfluenceBone(0, 0);
        vertex->SetInfluenceWeight(0, 1.0f - upper[v]);
        vertex->SetInfluenceBone(1, 1);
        vertex->SetInfluenceWeight(1, upper[v]);
    }
    // The elbow keeps its position and gains a quarter turn about z on top of the 0.2 it shares
    // with the owner.
    ZM3dEntity *elbow = skin->Bone(1)->GetEntity();
    const YxVector4 at = elbow->GetWorldMatrix()[3];
    elbow->SetWorldMatrix(Placement(0.2f + 1.5707963f, YxVector(at.x, at.y, at.z)), TRUE);

    ASSERT_TRUE(Raster()->MakeCurrent(TRUE));
    Raster()->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, kBlack, 1.0f, 0, 0, nullptr);
    Raster()->BeginScene();
    // An identity view puts the eye at the origin looking along +z, which is why the script
    // multiplies by the owner's matrix and the projection alone.
    Raster()->SetTransformMatrix(YXTRANSFORM_VIEW, YxMatrix::Identity());
    m_RenderContext->SetProjectionTransformationMatrix(projection);
    Raster()->SetRenderState(YXRENDERSTATE_ZENABLE, 1);
    // The cylinder has no caps, so its inner wall can show through the ends. The script counts
    // triangles of either winding as covering, and culling would make the two pictures differ.
    Raster()->SetRenderState(YXRENDERSTATE_CULLMODE, YXCULL_NONE);
    EXPECT_TRUE(owner->Render(m_RenderContext));
    Raster()->EndScene();
    const std::vector<DWORD> pixels = m_GL->ReadBack();
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));

    std::ostringstream input;
    // Nine significant digits are enough to give back a float exactly.
    input.precision(9);
    Put(input, projection);
    input << ' ' << kWidth << ' ' << kHeight;
    YxMatrix rest;
    skin->GetRestMatrix(rest);
    // The order of these writes is the script's input format: owner world, rest matrix, both bind
    // inverses, then both current worlds, read after the elbow has turned.
    Put(input, owner->GetWorldMatrix());
    Put(input, rest);
    for (const YxMatrix &bind : binds)
        Put(input, bind);
    for (int b = 0; b < 2; ++b)
        Put(input, skin->Bone(b)->GetEntity()->GetWorldMatrix());
    input << ' ' << mesh->GetVertexCount();
    for (int v = 0; v < mesh->GetVertexCount(); ++v) {
        // The rest positions come from the skin, since the mesh may hold blended ones after the
        // draw. The test never sets them itself, so they must be read after Render.
        const YxVector &p = *skin->Vertex(v)->RestPosition();
        input << ' ' << p.x << ' ' << p.y << ' ' << p.z << " 0 " << 1.0f - upper[v] << " 1 " << upper[v];
    }
    input << ' ' << triangles.size() / 3;
    for (int corner : triangles)
        input << ' ' << corner;
    // The first script leaves a mask of 8 x 8 samples a pixel, and the appended one turns it into
    // one code a pixel, hence the size check below.
    const PythonOracleResult oracle =
        RunPythonOracle(kSkinCoverageScript + std::string(kZMCoverageCodesScript), input.str());
    ASSERT_TRUE(oracle.ok) << oracle.output;
    const std::vector<double> codes = ParseOracleNumbers(oracle.output);
    ASSERT_EQ(codes.size(), pixels.size());

    const ZMCoverageCounts counts = ZMCheckCoverage(pixels, codes, kWidth, kRed, kBlack);
    // These floors, out of 120 * 90 = 10800 pixels, keep the comparison from passing on an empty
    // or a filled picture.
    EXPECT_GT(counts.covered, 300);
    EXPECT_GT(counts.background, 4000);
}

} // namespace
