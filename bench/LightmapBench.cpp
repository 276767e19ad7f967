// The lightmap generator's Compute on a flat receiver of 32 x 32 quads under
// 4 point lights with 8 occluders, at supersampling 2, against the same
// samples lit with every light and every occluder tested for each sample:
// what the light and occluder culling per face group saves when half the
// occluders stand beside the receiver.
#include "bench/ZMGoalRatios.h"
#include "blocks/bbaddons/ZMLightmapGenerator.h"
#include "engine/core/ZMGroup.h"
#include "engine/testing/render/ZMTestEntities.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "foundation/geometry/YxIntersect.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMLight.h"
#include "render/meshes/YxIntersectionDesc.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Builds one small lighting scene twice, once for the generator and once for a brute-force loop,
// and times both. LightmapScene holds the lights and occluders in groups, which the generator
// takes, and again in plain vectors, which the loop walks. The receiver is an 8 x 8 square at
// height 0, with the lights at height 4 and the occluders between. The brute-force side repeats
// the scene's size, range and light colour in its own arithmetic, so a change to the scene has to
// be carried over there.
constexpr int kQuads = 32;
constexpr float kSide = 8;
constexpr float kResolution = 4; // 64 x 64 texels
constexpr int kSupersampling = 2;
constexpr float kRange = 12;

// Vertices are numbered row by row, 33 to a row, and centred on the origin: row 1, column 2 is
// vertex 35 at (-3.5, -3.75, 0). That makes 1089 vertices and 2048 faces.
ZMMesh *Grid(ZMContext *iContext) {
    auto *mesh = static_cast<ZMMesh *>(iContext->CreateObject(ZMCID_MESH, "Grid"));
    mesh->SetVertexCount((kQuads + 1) * (kQuads + 1));
    mesh->SetFaceCount(2 * kQuads * kQuads);
    const float step = kSide / kQuads;
    const YxVector up(0, 0, 1);
    for (int r = 0; r <= kQuads; ++r)
        for (int c = 0; c <= kQuads; ++c) {
            const YxVector v(c * step - kSide / 2, r * step - kSide / 2, 0);
            mesh->SetVertexPosition(r * (kQuads + 1) + c, &v);
            mesh->SetVertexNormal(r * (kQuads + 1) + c, &up);
        }
    for (int r = 0, f = 0; r < kQuads; ++r)
        for (int c = 0; c < kQuads; ++c) {
            // b is the vertex one row further along y. The first quad gives faces (0, 1, 34) and
            // (0, 34, 33), both wound counter-clockwise seen from +z, the side the vertex normals
            // point to.
            const int a = r * (kQuads + 1) + c, b = a + kQuads + 1;
            mesh->SetFaceVertexIndex(f++, a, a + 1, b + 1);
            mesh->SetFaceVertexIndex(f++, a, b + 1, b);
        }
    // Comes last because face normals depend on both the positions and the face indices.
    mesh->BuildFaceNormals();
    return mesh;
}

class LightmapScene {
public:
    LightmapScene() {
        ZMContext *context = &m_Engine.Context();
        m_Receiver = ZMCreateTestEntity(context, "Receiver", Grid(context), YxVector(0, 0, 0));
        m_Receivers = static_cast<ZMGroup *>(context->CreateObject(ZMCID_GROUP, "Receivers"));
        m_Receivers->AddObject(m_Receiver);
        m_Lights = static_cast<ZMGroup *>(context->CreateObject(ZMCID_GROUP, "Lights"));
        const float corners[4][2] = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
        for (const auto &corner : corners) {
            auto *light = static_cast<ZMLight *>(context->CreateObject(ZMCID_LIGHT, "Light"));
            const YxVector at(corner[0], corner[1], 4);
            light->SetPosition(&at);
            light->SetType(YX_LIGHTPOINT);
            // The longest way from a light to the receiver is from (-2, -2, 4) to the corner (4,
            // 4, 0), about 9.4, so every light reaches every sample.
            light->SetRange(kRange);
            // The brute-force loop has the same 0.3 written into its sums.
            light->SetColor(YxColor(0.3f, 0.3f, 0.3f, 1));
            m_Lights->AddObject(light);
            m_LightList.push_back(light);
        }
        m_Occluders = static_cast<ZMGroup *>(context->CreateObject(ZMCID_GROUP, "Occluders"));
        // The first four boxes hang straight below the four lights, at x and y of -2 or 2. The
        // others get x = -7 or 7 and y = -2 or 2: i = 5 gives (7, -2, 1.5). Light rays to the
        // receiver stay within 4 of the centre on both axes, so these boxes can never cast a
        // shadow on it.
        for (int i = 0; i < 8; ++i) {
            // Four above the receiver, four beside it, outside every light's pyramid through it.
            const YxVector at = i < 4 ? YxVector(float(i % 2) * 4 - 2, float(i / 2) * 4 - 2, 1.5f)
                                      : YxVector(i % 2 ? 7.0f : -7.0f, float(i / 2) * 4 - 10, 1.5f);
            const YxBbox box(YxVector(-0.4f, -0.4f, -0.4f), YxVector(0.4f, 0.4f, 0.4f));
            ZM3dEntity *occluder =
                ZMCreateTestEntity(context, "Occluder", ZMCreateTestBoxMesh(context, "Occluder", box), at);
            m_Occluders->AddObject(occluder);
            m_OccluderList.push_back(occluder);
        }
    }
    ZMContext *Context() { return &m_Engine.Context(); }

    ZMTestRenderEngine m_Engine;
    ZM3dEntity *m_Receiver = nullptr;
    ZMGroup *m_Receivers = nullptr;
    ZMGroup *m_Lights = nullptr;
    ZMGroup *m_Occluders = nullptr;
    // The same objects as in m_Lights and m_Occluders, in the order they were added. The scene
    // deletes none of them itself; they were created in the engine's context.
    std::vector<ZMLight *> m_LightList;
    std::vector<ZM3dEntity *> m_OccluderList;
};

// The generator and its three groups are set up once; each iteration calls Compute again on the
// same generator, so only that call is timed.
void LightmapCompute(benchmark::State &state) {
    LightmapScene scene;
    ZMLightmapGenerator generator(scene.Context());
    generator.SetReceivers(scene.m_Receivers, 0, -1);
    generator.SetOccluders(scene.m_Occluders);
    generator.SetLights(scene.m_Lights);
    for (auto _ : state) {
        generator.Compute(kResolution, 0.9f, kSupersampling, 0);
        benchmark::DoNotOptimize(generator.GetResults().size());
    }
}
BENCHMARK(LightmapCompute)->Unit(benchmark::kMillisecond);

// The same texel samples, each lit by every light through every occluder.
void LightmapEverySampleEveryOccluder(benchmark::State &state) {
    LightmapScene scene;
    const int side = int(kResolution * 2 * kSide);
    // The outermost ring of texels is left out, so 62 of the 64 span the receiver's width and each
    // is about 0.129 wide. The loops below run from 1 to 62 to match.
    const float texel = kSide / float(side - 2);
    const float sub = texel / kSupersampling;
    const YxVector up(0, 0, 1);
    for (auto _ : state) {
        std::vector<YxColor> texels;
        texels.reserve(size_t(side * side));
        for (int y = 1; y < side - 1; ++y)
            for (int x = 1; x < side - 1; ++x) {
                YxColor sum(0, 0, 0, 0);
                for (int t = 0; t < kSupersampling; ++t)
                    for (int s = 0; s < kSupersampling; ++s) {
                        // Samples sit at the centres of the sub-cells, here at a quarter and three
                        // quarters of the texel, and 0.01 above the receiver's plane.
                        const YxVector p(-kSide / 2 + (x - 1) * texel + (s + 0.5f) * sub,
                                         -kSide / 2 + (y - 1) * texel + (t + 0.5f) * sub, 0.01f);
                        for (ZMLight *light : scene.m_LightList) {
                            YxVector at;
                            light->GetPosition(&at);
                            const YxVector v = at - p;
                            const float dist = Magnitude(v);
                            if (dist >= kRange)
                                continue;
                            // The cosine of the angle between the receiver's normal and the
                            // direction to the light: 1 straight below the light, falling towards
                            // 0 at grazing angles.
                            const float intensity = DotProduct(up, v * (1 / dist));
                            bool lit = true;
                            for (ZM3dEntity *occluder : scene.m_OccluderList) {
                                // The box test is the cheap first check; only segments that touch
                                // the box go on to the mesh's faces.
                                if (!YxIntersect::SegmentBox(YxRay(at, p), occluder->GetBoundingBox(FALSE)))
                                    continue;
                                YxIntersectionDesc hit;
                                // The ray starts at the light, so a hit counts as a blocker only
                                // if it is no farther away than the sample.
                                if (occluder->RayIntersection(&at, &p, &hit, nullptr,
                                                              ZM_RAYINTERSECTION(0)) &&
                                    hit.Distance <= dist) {
                                    lit = false;
                                    // One blocker is enough. This leaves only the occluder loop,
                                    // and the next light is still tried for the same sample.
                                    break;
                                }
                            }
                            if (lit && intensity > 0) {
                                sum.r += 0.3f * intensity;
                                sum.g += 0.3f * intensity;
                                sum.b += 0.3f * intensity;
                            }
                        }
                    }
                texels.push_back(sum);
            }
        benchmark::DoNotOptimize(texels.data());
    }
}
BENCHMARK(LightmapEverySampleEveryOccluder)->Unit(benchmark::kMillisecond);

ZM_GOAL_PAIR("LightmapCompute", "LightmapEverySampleEveryOccluder", 1.0);

} // namespace
