// The per-frame drawing of two visual effects on the recording render
// context: "Vertex Render" over a 16,000-vertex mesh, and "Render Curve" as
// an 8-sided tube over a 1,000-point curve, each against a plain loop
// filling the same vertex arrays and drawing them the same way (both sides
// pay the recording's copy of the draw).
#include "bench/ZMGoalRatios.h"
#include "blocks/visuals/VisualEffects.h"
#include "blocks/visuals/VisualsLibrary.h"
#include "engine/testing/blocks/ZMBlockDriver.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "foundation/containers/YxStrided.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMCurve.h"
#include "render/meshes/ZMMesh.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Calls two effect callbacks directly, frame after frame, and times them beside hand-written loops
// that build comparable geometry. Scene supplies the context and recording renderer, CloudMesh and
// LongCurve supply the same input to both halves of a pair, and the blocks are created and
// configured before timing begins. Each timed frame empties the log, fills the vertex and index
// arrays obtained from the render context, and draws. Both halves of a pair report the same item
// count, so their rates compare directly.
constexpr int kVertices = 16000;
constexpr int kCurvePoints = 1000;
constexpr int kSides = 8;

// A block test context on the recording render context, its log emptied each frame.
class Scene {
public:
    ZMBlockTestContext &Kit() { return m_Kit; }
    ZM2_3D::ZMRenderContext *Render() const { return m_Kit.RenderContext(); }
    // Called inside the timed loops of effects and plain fills alike, so the cost of clearing
    // falls on both sides.
    void NextFrame() { m_Kit.RasterizerLog()->Clear(); }

private:
    ZMBlockTestContext m_Kit{
        {.modules = {{"Visuals", 1, Visuals::ZMGetPluginInfo, Visuals::RegisterBehaviorDeclarations}},
         .render = ZMBlockTestRender::Recording}};
};

ZMMesh *CloudMesh(ZMContext &iContext) {
    auto *mesh = static_cast<ZMMesh *>(iContext.CreateObject(ZMCID_MESH, "Cloud"));
    mesh->SetVertexCount(kVertices);
    for (int i = 0; i < kVertices; ++i) {
        // Lays the points out 100 to a row in 160 rows, with a small ripple in depth. The integer
        // division is intended: vertex 1234 lands at (34, 12, 1), since 1234 % 7 is 2.
        const YxVector p(float(i % 100), float(i / 100), 0.5f * float(i % 7));
        mesh->SetVertexPosition(i, &p);
    }
    return mesh;
}

void BM_VertexRenderFrame(benchmark::State &state) {
    Scene scene;
    auto *owner = static_cast<ZM3dEntity *>(scene.Kit().Context().CreateObject(ZMCID_3DOBJECT, "Stars"));
    // The callback is handed the entity, not the mesh, so the mesh has to be attached before the
    // first frame.
    owner->SetCurrentMesh(CloudMesh(scene.Kit().Context()));
    ZMBehavior *block = ZMNewBlock(scene.Kit().Context(), ZMGUID(0xcc030377, 0x897aaaaa), "Vertex Render");
    void *argument = Visuals::IdArgument(block);
    for (auto _ : state) {
        scene.NextFrame();
        Visuals::ZMVertexRender(scene.Render(), owner, argument);
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_VertexRenderFrame);

// The same squares written into the same arrays by a plain loop.
void BM_PlainSquareFill(benchmark::State &state) {
    Scene scene;
    ZMMesh *mesh = CloudMesh(scene.Kit().Context());
    ZMDWORD stride = 0;
    // The stride is in bytes, which is why positions is a byte pointer and is cast to a vector
    // only after the offset is added.
    const auto *positions = static_cast<const BYTE *>(mesh->GetPositionsPtr(&stride));
    const YxVector up(0, 0.5f, 0), right(0.5f, 0, 0);
    // A batch has at most 4 * 16383 = 65532 corners, so its indices fit in a 16-bit WORD. The
    // 16000 vertices here fit in a single batch.
    constexpr int kBatch = 16383;
    for (auto _ : state) {
        scene.NextFrame();
        for (int first = 0; first < kVertices; first += kBatch) {
            const int count = std::min(kBatch, kVertices - first);
            YxPrimitiveData *data = scene.Render()->GetDrawPrimitiveStructure(0x205, 4 * count);
            WORD *indices = scene.Render()->GetDrawPrimitiveIndices(6 * count);
            for (int j = 0; j < count; ++j) {
                const YxVector &p =
                    *reinterpret_cast<const YxVector *>(positions + size_t(first + j) * stride);
                // Corners run around the square from upper left to lower left, one unit wide and
                // high, centred on the point.
                const YxVector corners[4] = {p + up - right, p + up + right, p - up + right, p - up - right};
                for (int c = 0; c < 4; ++c) {
                    YxStridedWrite(data->Positions.Ptr, data->Positions.Stride, 4 * j + c, corners[c]);
                    YxStridedWrite(data->TexCoords[0].Ptr, data->TexCoords[0].Stride, 4 * j + c,
                                   Yx2DVector(float(c & 1), float(c >> 1)));
                }
                // Indices restart at 0 in each batch because each batch has its own vertex array.
                // For j = 2, k is 8 and the two triangles are 8, 9, 10 and 8, 10, 11, sharing the
                // diagonal.
                const WORD k = WORD(4 * j);
                const WORD square[6] = {k, WORD(k + 1), WORD(k + 2), k, WORD(k + 2), WORD(k + 3)};
                std::copy(square, square + 6, indices + 6 * j);
            }
            benchmark::DoNotOptimize(indices);
            scene.Render()->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, indices, 6 * count, data);
        }
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_PlainSquareFill);
ZM_RATIO_PAIR("BM_VertexRenderFrame", "BM_PlainSquareFill");

ZMCurve *LongCurve(ZMBlockTestContext &iKit) {
    ZMCurve *curve = iKit.MakeCurve("Path", {YxVector(0, 0, 0), YxVector(5, 1, 3), YxVector(10, 0, 6)});
    // A curve of n steps has n + 1 points, so 999 steps give the 1000 that the item counts assume.
    curve->SetStepCount(kCurvePoints - 1);
    curve->Update();
    return curve;
}

void BM_RenderCurveTubeFrame(benchmark::State &state) {
    Scene scene;
    ZMCurve *curve = LongCurve(scene.Kit());
    ZMBehavior *block = ZMNewBlock(scene.Kit().Context(), ZMGUID(0x215c7794, 0x7ac40f5d), "Render Curve");
    ZMSetSetting(block, 0, 2);
    const int sides = kSides;
    // The side count goes in before the loop, so the timed callback works with 8 sides from the
    // first frame.
    ZMFeedInput(scene.Kit().Context(), block, 6, &sides, sizeof sides);
    void *argument = Visuals::IdArgument(block);
    for (auto _ : state) {
        scene.NextFrame();
        Visuals::ZMRenderCurveCallback(scene.Render(), curve, argument);
    }
    state.SetItemsProcessed(state.iterations() * kCurvePoints * kSides);
}
BENCHMARK(BM_RenderCurveTubeFrame);

// The same rings and snaking strip from the mesh's points by a plain loop.
void BM_PlainTubeFill(benchmark::State &state) {
    Scene scene;
    ZMMesh *mesh = LongCurve(scene.Kit())->GetCurrentMesh();
    ZMDWORD stride = 0;
    const auto *positions = static_cast<const BYTE *>(mesh->GetPositionsPtr(&stride));
    const int n = mesh->GetVertexCount();
    for (auto _ : state) {
        scene.NextFrame();
        // One vertex per side and curve point, 8000 in total, so the largest index, 7999, fits in
        // a WORD.
        YxPrimitiveData *data = scene.Render()->GetDrawPrimitiveStructure(0x10000215, kSides * n);
        WORD *indices = scene.Render()->GetDrawPrimitiveIndices(2 * kSides * n);
        for (int k = 0; k < kSides; ++k) {
            const float a = float(k) * 2 * std::numbers::pi_v<float> / kSides;
            YxVector previous(-1, 0, 0);
            for (int i = 0; i < n; ++i) {
                const YxVector &p = *reinterpret_cast<const YxVector *>(positions + size_t(i) * stride);
                const YxVector t = Normalize(p - previous);
                // s and u span the plane across the curve, and the ring is drawn in it. This needs
                // a t that isn't parallel to the y axis, where the cross product would be zero;
                // the path runs mostly sideways.
                const YxVector s = Normalize(CrossProduct(YxVector(0, 1, 0), t));
                const YxVector u = Normalize(CrossProduct(t, s));
                // Vertices are stored side by side along the curve, not ring by ring: with 1000
                // points, side 3 at point 10 is vertex 3010.
                YxStridedWrite(data->Positions.Ptr, data->Positions.Stride, k * n + i,
                               p + s * std::cos(a) + u * std::sin(a));
                YxStridedWrite(data->Colors.Ptr, data->Colors.Stride, k * n + i, DWORD(0xFFFFFFFF));
                // The first coordinate runs from 0 to 1 along the curve and the second is k / 8
                // around it, so side 2 gets 0.25.
                YxStridedWrite(data->TexCoords[0].Ptr, data->TexCoords[0].Stride, k * n + i,
                               Yx2DVector(float(i) / float(n - 1), a / (2 * std::numbers::pi_v<float>)));
                previous = p;
            }
        }
        for (int k = 0, w = 0; k < kSides; ++k)
            for (int step = 0; step < n; ++step) {
                // Even sides run forwards and odd ones backwards, which lets one strip cover the
                // tube. With 1000 points, side 0 ends on 999, 1999 and side 1 begins with 1999,
                // 2999; the triangles at the turn repeat a vertex and have no area.
                const int j = k % 2 == 0 ? step : n - 1 - step;
                indices[w++] = WORD(k * n + j);
                // The remainder joins the last side to the first: for k = 7 the neighbour is side
                // 0, which closes the tube.
                indices[w++] = WORD(((k + 1) % kSides) * n + j);
            }
        scene.Render()->DrawPrimitive(YXPRIMITIVE_TRIANGLESTRIP, indices, 2 * kSides * n, data);
    }
    state.SetItemsProcessed(state.iterations() * kCurvePoints * kSides);
}
BENCHMARK(BM_PlainTubeFill);
ZM_RATIO_PAIR("BM_RenderCurveTubeFrame", "BM_PlainTubeFill");

} // namespace
