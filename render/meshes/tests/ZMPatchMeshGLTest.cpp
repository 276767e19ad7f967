// A tessellated patch drawn by the OpenGL rasterizer (EGL, llvmpipe) under a
// projection of the test's own, read back and compared with the coverage of
// the same surface evaluated and rasterized independently in numpy.
#include "engine/core/ZMContext.h"
#include "engine/testing/render/ZMCoverageCheck.h"
#include "engine/testing/render/ZMGLTestFixture.h"
#include "platform/testing/PythonOracle.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMPatchMesh.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

namespace {

constexpr DWORD kBlack = 0xFF000000;
constexpr DWORD kRed = 0xFFFF0000;

// The surface's net from its corners and edge vectors (interiors as the
// parallelogram points of their corners), sampled on a fine grid, projected
// as row vectors (x, y, z, 1) x M to pixels with row 0 at the top, and its
// fine triangles rasterized at K x K samples a pixel. Each pixel prints 1
// when every sample within a pixel (and a sample spacing) of its centre is
// covered, 0 when none is, 2 otherwise.
const char *kCoverageScript = R"(
import sys
import numpy as np
d = np.array(sys.stdin.read().split(), dtype=float)
M = d[:16].reshape(4, 4); W, H = int(d[16]), int(d[17])
c = d[18:30].reshape(4, 3); v = d[30:54].reshape(8, 3)
I = [v[0] + v[7] - c[0], v[2] + v[1] - c[1], v[4] + v[3] - c[2], v[6] + v[5] - c[3]]
N = np.array([[c[0], v[7], v[6], c[3]], [v[0], I[0], I[3], v[5]],
              [v[1], I[1], I[2], v[4]], [c[1], v[2], v[3], c[2]]])
G, K, R = 160, 8, 8
t = np.linspace(0.0, 1.0, G + 1)
B = np.stack([(1 - t)**3, 3 * t * (1 - t)**2, 3 * t**2 * (1 - t), t**3], axis=-1)
S = np.einsum('ir,jc,rcx->ijx', B, B, N)
P = np.concatenate([S, np.ones(S.shape[:2] + (1,))], axis=-1) @ M
assert (P[..., 3] > 0).all()
X = np.stack([(P[..., 0] / P[..., 3] + 1) * 0.5 * W, (1 - P[..., 1] / P[..., 3]) * 0.5 * H], axis=-1) * K
p00, p01, p10, p11 = X[:-1, :-1], X[:-1, 1:], X[1:, :-1], X[1:, 1:]
tri = np.concatenate([np.stack([p00, p01, p11], axis=2), np.stack([p00, p11, p10], axis=2)]).reshape(-1, 3, 2)
lo = np.floor(tri.min(axis=1) - 0.5).astype(int)
assert (np.ceil(tri.max(axis=1) - 0.5) - lo < R).all(), 'fine triangles larger than the window'
offsets = np.arange(R)
sx = lo[:, 0, None, None] + offsets[None, None, :]
sy = lo[:, 1, None, None] + offsets[None, :, None]
px, py = sx + 0.5, sy + 0.5
def side(a, b):
    return ((b[:, 0] - a[:, 0])[:, None, None] * (py - a[:, 1, None, None]) -
            (b[:, 1] - a[:, 1])[:, None, None] * (px - a[:, 0, None, None]))
e = np.stack([side(tri[:, 0], tri[:, 1]), side(tri[:, 1], tri[:, 2]), side(tri[:, 2], tri[:, 0])])
inside = ((e >= 0).all(axis=0) | (e <= 0).all(axis=0)) & (np.abs(e).sum(axis=0) > 0)
inside &= (sx >= 0) & (sx < W * K) & (sy >= 0) & (sy < H * K)
mask = np.zeros((H * K, W * K), dtype=bool)
mask[np.broadcast_to(sy, inside.shape)[inside], np.broadcast_to(sx, inside.shape)[inside]] = True
)";

class PatchMeshGL : public ZMGLTestFixture<120, 90> {
protected:
    // One quadrilateral patch: edge k runs from corner k to corner k + 1
    // through vectors 2k and 2k + 1, the interiors after the edge vectors.
    ZMPatchMesh *NewQuadPatch(const std::array<YxVector, 4> &iCorners,
                              const std::array<YxVector, 8> &iVectors) {
        auto *mesh = static_cast<ZMPatchMesh *>(Context().CreateObject(ZMCID_PATCHMESH, "Patch"));
        mesh->SetVertVecCount(4, 12);
        for (int k = 0; k < 4; ++k)
            mesh->SetVert(k, &iCorners[size_t(k)]);
        for (int k = 0; k < 12; ++k) {
            const YxVector vector = k < 8 ? iVectors[size_t(k)] : YxVector();
            mesh->SetVec(k, &vector);
        }
        mesh->SetPatchCount(1);
        mesh->SetEdgeCount(4);
        ZMPatch patch;
        for (int k = 0; k < 4; ++k) {
            patch.Vertices[k] = short(k);
            patch.Edges[k] = short(k);
            patch.Vectors[2 * k] = short(2 * k);
            patch.Vectors[2 * k + 1] = short(2 * k + 1);
            patch.Interiors[k] = short(8 + k);
        }
        mesh->SetPatch(0, &patch);
        for (int k = 0; k < 4; ++k) {
            const ZMPatchEdge edge = {short(k), short(2 * k), short(2 * k + 1), short((k + 1) % 4), 0, -1};
            mesh->SetEdge(k, &edge);
        }
        return mesh;
    }
};

TEST_F(PatchMeshGL, ATessellatedPatchCoversThePixelsOfItsProjectedSurface) {
    // An off-centre perspective with depths 1 to 100.
    YxMatrix projection;
    projection.Clear();
    projection[0][0] = 1.4f;
    projection[1][1] = 1.9f;
    projection[2][0] = 0.12f;
    projection[2][1] = -0.07f;
    projection[2][2] = 100.0f / 99.0f;
    projection[2][3] = 1.0f;
    projection[3][2] = -100.0f / 99.0f;

    // Tilted in depth, its edges bent in and out so that the outline is curved
    // everywhere, one of them into an S.
    const std::array<YxVector, 4> corners = {YxVector(-2.2f, -1.6f, 6.0f), YxVector(2.0f, -1.8f, 6.5f),
                                             YxVector(2.2f, 1.7f, 8.0f), YxVector(-1.9f, 1.5f, 7.0f)};
    const std::array<YxVector, 8> vectors = {YxVector(-0.8f, -2.4f, 6.5f), YxVector(0.7f, -1.0f, 5.5f),
                                             YxVector(3.0f, -0.6f, 7.5f),  YxVector(2.8f, 0.6f, 7.2f),
                                             YxVector(0.8f, 1.0f, 7.8f),   YxVector(-0.6f, 1.1f, 7.5f),
                                             YxVector(-2.6f, 0.6f, 6.2f),  YxVector(-1.4f, -0.5f, 5.0f)};
    ZMPatchMesh *mesh = NewQuadPatch(corners, vectors);
    mesh->SetIterationCount(7);
    mesh->BuildRenderMesh();
    ASSERT_EQ(mesh->GetVertexCount(), 81);
    mesh->SetLitMode(YX_PRELITMESH);
    for (int v = 0; v < mesh->GetVertexCount(); ++v)
        mesh->SetVertexColor(v, kRed);
    auto *entity = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, "Entity"));
    entity->SetCurrentMesh(mesh);

    ASSERT_TRUE(Raster()->MakeCurrent(TRUE));
    Raster()->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, kBlack, 1.0f, 0, 0, nullptr);
    Raster()->BeginScene();
    Raster()->SetTransformMatrix(YXTRANSFORM_VIEW, YxMatrix::Identity());
    m_RenderContext->SetProjectionTransformationMatrix(projection);
    Raster()->SetRenderState(YXRENDERSTATE_ZENABLE, 1);
    // Coverage, not winding: both sides are drawn.
    Raster()->SetRenderState(YXRENDERSTATE_CULLMODE, YXCULL_NONE);
    EXPECT_TRUE(entity->Render(m_RenderContext));
    Raster()->EndScene();
    const std::vector<DWORD> pixels = Pixels();

    std::ostringstream input;
    input.precision(9);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            input << projection[i][j] << ' ';
    input << kWidth << ' ' << kHeight;
    for (const YxVector &c : corners)
        input << ' ' << c.x << ' ' << c.y << ' ' << c.z;
    for (const YxVector &v : vectors)
        input << ' ' << v.x << ' ' << v.y << ' ' << v.z;
    const PythonOracleResult oracle =
        RunPythonOracle(kCoverageScript + std::string(kZMCoverageCodesScript), input.str());
    ASSERT_TRUE(oracle.ok) << oracle.output;
    const std::vector<double> codes = ParseOracleNumbers(oracle.output);
    ASSERT_EQ(codes.size(), pixels.size());

    const ZMCoverageCounts counts = ZMCheckCoverage(pixels, codes, kWidth, kRed, kBlack);
    // Most of the picture is compared, a good part of it covered.
    EXPECT_GT(counts.covered, 1500);
    EXPECT_GT(counts.background, 3000);
    EXPECT_GT(counts.covered + counts.background, kWidth * kHeight - 1500);
}

} // namespace
