// A sprite particle system drawn into a render context of the NULL
// rasterizer, against a plain loop writing the same camera-facing quads
// into an array.
#include "ZMGoalRatios.h"
#include "blocks/particles/ParticleEmitter.h"
#include "blocks/particles/ParticleRender.h"
#include "blocks/particles/ParticleSystemsLibrary.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/testing/blocks/ZMBlockDriver.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/render/ZMRecordingRenderContext.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZM3dEntity.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

const ZMBlockTestModule kParticleModule{"ParticleSystems", 2, ParticleSystems::ZMGetPluginInfo,
                                        ParticleSystems::RegisterBehaviorDeclarations};

// A sprite system of the count's particles, all alive, on a frame seen by a
// render context of the NULL rasterizer.
class SpriteScene {
public:
    // The behavior only supplies parameters: its inputs and locals must be in place before
    // ReadSettings and ReadInputs, and both reads come before Emit.
    explicit SpriteScene(int iCount) : m_Kit({.modules = {kParticleModule}}) {
        ZMContext &context = m_Kit.Context();
        m_Window = wnd::CreateNode("Particles", "Particles", nullptr, nullptr, sys::Rect{0, 0, 64, 64}, 0);
        const ZMIntRect rect{0, 0, 64, 64};
        m_Render = static_cast<ZM2_3D::ZMRenderContext *>(
            m_Kit.RenderManager()->CreateRenderContext(m_Window, 0, &rect, FALSE, 32, 24, 8));
        m_Owner = m_Kit.MakeEntity("Owner");
        auto *behavior = static_cast<ZMBehavior *>(context.CreateObject(ZMCID_BEHAVIOR, "System"));
        // The order matters, because ZMFeedInput addresses an input by its position here: 8 is a
        // GUID_TIME and takes the lifespan, 10 and 11 are the two GUID_INT and take the particle
        // count.
        const ZMGUID inputs[] = {GUID_TIME,  GUID_TIME,  GUID_ANGLE, GUID_ANGLE, GUID_FLOAT, GUID_FLOAT,
                                 GUID_FLOAT, GUID_FLOAT, GUID_TIME,  GUID_TIME,  GUID_INT,   GUID_INT};
        for (ZMGUID type : inputs)
            behavior->CreateInputParameter("Input", type);
        const float lifespan = 1e12f;
        ZMFeedInput(context, behavior, 8, &lifespan, sizeof(lifespan));
        for (int position : {10, 11})
            ZMFeedInput(context, behavior, position, &iCount, sizeof(iCount));
        // Indexed by local position: entry 3 carries the particle count and entry 4 the sprite
        // render mode. The loop below needs exactly 16 entries.
        const int locals[] = {0, 1, 0, iCount, PR_SPRITE, 5, 2, 0, 0, 0, 0, -1, 0, 0, 0, 0};
        // Each local is created just before its value is set, so index i already exists when it is
        // written. Positions 0 and 11 get their own types but are still filled from an int.
        for (int i = 0; i < 16; ++i) {
            behavior->CreateLocalParameter("Local", i == 0    ? GUID_VOIDBUF
                                                    : i == 11 ? GUID_MESSAGE
                                                              : GUID_INT);
            behavior->SetLocalParameterValue(i, &locals[i], sizeof(int));
        }
        m_Emitter = ParticleSystemsGetManager(&context)->CreateEmitter(POINT_SYSTEM_GUID, m_Owner->GetID());
        m_Emitter->ReadSettings(behavior);
        m_Emitter->ReadInputs(behavior);
        m_Emitter->Emit();
        int i = 0;
        // Overwrites what the emitter chose with the layout PlainSpriteLoop uses, so both sides
        // draw the same quads. The fourth position component takes the value that the plain loop
        // keeps as its angle: particle 250 lands at (50, 2, 10) with 2.5.
        for (Particle *p = m_Emitter->GetLiveParticles(); p; p = m_Emitter->Next(*p), ++i) {
            p->position = YxVector4(static_cast<float>(i % 100), static_cast<float>(i / 100), 10, 0.01f * i);
            p->size = 0.5f;
            p->colour = YxColor(1, 0.5f, 0.25f, 1);
        }
    }
    // The render context was created on the window, so it goes first. The kit is a member and
    // outlives this body, which keeps its render manager usable here.
    ~SpriteScene() {
        m_Kit.RenderManager()->DestroyRenderContext(m_Render);
        wnd::DestroyNode(m_Window);
    }
    int Draw() { return ParticleDrawSprites(m_Render, m_Owner, m_Emitter); }
    ParticleEmitter &Emitter() { return *m_Emitter; }

private:
    ZMBlockTestContext m_Kit;
    wnd::Node *m_Window = nullptr;
    ZM2_3D::ZMRenderContext *m_Render = nullptr;
    ZM3dEntity *m_Owner = nullptr;
    ParticleEmitter *m_Emitter = nullptr;
};

// The scene is built before the timed loop and nothing updates it between draws, so each iteration
// draws the same particles. The item count comes from the emitter's live count, which makes the
// rate one per particle actually alive.
void ParticleSpritesDraw(benchmark::State &state) {
    SpriteScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.Draw());
    state.SetItemsProcessed(state.iterations() * scene.Emitter().GetLiveCount());
}
BENCHMARK(ParticleSpritesDraw)->Arg(10000);

struct PlainVertex {
    float x, y, z;
    DWORD colour;
    float u, v;
};

struct PlainSprite {
    float x, y, z, angle, size;
    YxColor colour;
};

void PlainSpriteLoop(benchmark::State &state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<PlainSprite> sprites;
    for (int i = 0; i < count; ++i)
        sprites.push_back({static_cast<float>(i % 100), static_cast<float>(i / 100), 10, 0.01f * i, 0.5f,
                           YxColor(1, 0.5f, 0.25f, 1)});
    // Sized before timing, so the loop never allocates: 10000 sprites need 40000 vertices, and out
    // advances by four for each sprite.
    std::vector<PlainVertex> vertices(static_cast<size_t>(count) * 4);
    const YxVector right(1, 0, 0), up(0, 1, 0);
    for (auto _ : state) {
        PlainVertex *out = vertices.data();
        for (const PlainSprite &s : sprites) {
            // Half the size, since the corners are offset both ways from the centre: a size of 0.5
            // gives 0.25 and a quad 0.5 wide.
            const float h = s.size * 0.5f;
            YxVector a = right * h, b = up * h;
            // Turns both half axes by the angle. The old a is kept because b needs it unrotated; a
            // quarter turn takes a from (h, 0) to (0, -h) and b from (0, h) to (h, 0). Only sprite
            // 0 has a zero angle here and skips this.
            if (s.angle != 0) {
                const float c = std::cos(s.angle), n = std::sin(s.angle);
                const YxVector a0 = a;
                a = c * a0 - n * b;
                b = n * a0 + c * b;
            }
            const YxVector p(s.x, s.y, s.z);
            // Top left, top right, bottom right, bottom left before rotation; the u and v arrays
            // follow the same order.
            const YxVector corners[] = {p - a + b, p + a + b, p + a - b, p - a - b};
            const float u[] = {0, 1, 1, 0}, v[] = {0, 0, 1, 1};
            const DWORD colour = s.colour.GetRGBA();
            for (int k = 0; k < 4; ++k)
                *out++ = {corners[k].x, corners[k].y, corners[k].z, colour, u[k], v[k]};
        }
        // Nothing reads the vertices, so the compiler could drop the writes without these two
        // barriers.
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(PlainSpriteLoop)->Arg(10000);

// The names must match the registered ones, argument included: changing an Arg above means
// changing it here too.
ZM_RATIO_PAIR("ParticleSpritesDraw/10000", "PlainSpriteLoop/10000");

} // namespace
