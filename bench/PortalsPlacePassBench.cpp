// The portals manager's place pass over a square grid of N rooms, each
// joined to its neighbours by an opening (a portal entity), the camera in a
// corner room looking across the grid, against a plain breadth-first visit
// of the same portal graph that shows every room it reaches, without
// rectangles. The pass projects every opening it looks through and follows
// every chain of places the openings leave in view: with the traversal
// depth 0 (no limit) that is every simple path through visible openings,
// which grows much faster than the rooms do; a depth bounds it.

#include "bench/ZMGoalRatios.h"
#include "blocks/3dtransfo/PortalsManager.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/render/ZMRecordingRenderContext.h"
#include "engine/testing/render/ZMTestEntities.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMPlace.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>
#include <unordered_map>
#include <vector>

namespace {

constexpr float kRoom = 10.0f;
// Openings nearly as wide as the walls: the camera sees far across the grid.
constexpr float kOpening = 4.5f;

class Grid {
public:
    explicit Grid(int iCount) {
        ZMContext &context = m_Recording.Context();
        m_Level = static_cast<ZMLevel *>(context.CreateObject(ZMCID_LEVEL, "Level"));
        context.SetCurrentLevel(m_Level);
        context.Play();
        m_Manager = new PortalsManager(&context);
        const int side = int(std::ceil(std::sqrt(float(iCount))));
        for (int i = 0; i < iCount; ++i) {
            const float x = kRoom * float(i % side), z = kRoom * float(i / side);
            ZMMesh *box =
                ZMCreateTestBoxMesh(&context, "Room", YxBbox(YxVector(0, 0, 0), YxVector(kRoom, 5, kRoom)));
            ZM3dEntity *room = ZMCreateTestEntity(&context, "Room", box, YxVector(x, 0, z));
            auto *place = static_cast<ZMPlace *>(context.CreateObject(ZMCID_PLACE, "Place"));
            room->SetParent(place, TRUE);
            m_Index[place] = int(m_Places.size());
            m_Places.push_back(place);
            if (i % side)
                Join(m_Places[size_t(i - 1)], place, YxVector(x, 2.5f, z + kRoom / 2),
                     YxVector(0.05f, 2, kOpening));
            if (i >= side)
                Join(m_Places[size_t(i - side)], place, YxVector(x + kRoom / 2, 2.5f, z),
                     YxVector(kOpening, 2, 0.05f));
        }
        auto *camera = static_cast<ZMCamera *>(context.CreateObject(ZMCID_CAMERA, "Camera"));
        const YxVector eye(1, 2.5f, 1), across(kRoom * float(side), 2.5f, kRoom * float(side));
        camera->SetPosition(&eye);
        camera->LookAt(&across);
        camera->SetFov(1.2f);
        m_Recording.RenderContext()->AttachViewpointToCamera(camera);
    }
    ~Grid() { delete m_Manager; }

    void PlacePass(int iDepth) {
        m_Manager->SetTraversalDepth(iDepth);
        m_Manager->SetActive(1);
        m_Manager->OnPreRender(m_Recording.RenderContext());
    }
    int Shown() const {
        int shown = 0;
        for (ZMPlace *place : m_Places)
            shown += place->IsVisible() ? 1 : 0;
        return shown;
    }
    // Every place reached from the first one, each once.
    int BreadthFirst() {
        std::vector<char> seen(m_Places.size(), 0);
        std::deque<ZMPlace *> queue{m_Places.front()};
        seen[0] = 1;
        int reached = 0;
        while (!queue.empty()) {
            ZMPlace *place = queue.front();
            queue.pop_front();
            place->Show(ZMSHOW);
            ++reached;
            for (int i = 0; i < place->GetPortalCount(); ++i) {
                ZMPlace *next = place->GetPortal(i);
                char &mark = seen[size_t(Index(next))];
                if (!mark) {
                    mark = 1;
                    queue.push_back(next);
                }
            }
        }
        return reached;
    }

private:
    void Join(ZMPlace *iFirst, ZMPlace *iSecond, const YxVector &iAt, const YxVector &iHalf) {
        ZMContext &context = m_Recording.Context();
        ZM3dEntity *portal = ZMCreateTestEntity(
            &context, "Opening", ZMCreateTestBoxMesh(&context, "Opening", YxBbox(-iHalf, iHalf)), iAt);
        portal->SetFlags(portal->GetFlags() | ZM_3DENTITY_PORTAL);
        m_Level->AddObject(portal);
        m_Level->GetLevelScene()->Activate(portal, FALSE);
        iFirst->AddPortal(iSecond, portal);
    }
    int Index(ZMPlace *iPlace) const { return m_Index.at(iPlace); }

    ZMRecordingRenderContext m_Recording;
    ZMLevel *m_Level = nullptr;
    PortalsManager *m_Manager = nullptr;
    std::vector<ZMPlace *> m_Places;
    std::unordered_map<ZMPlace *, int> m_Index;
};

void BM_PortalsPlacePass(benchmark::State &state) {
    Grid grid(int(state.range(0)));
    for (auto _ : state)
        grid.PlacePass(int(state.range(1)));
    state.counters["places_shown"] = grid.Shown();
}
BENCHMARK(BM_PortalsPlacePass)
    ->Args({10, 0})
    ->Args({10, 4})
    ->Args({100, 0})
    ->Args({100, 4})
    ->Args({100, 8})
    ->Args({1000, 4})
    ->Args({1000, 12})
    ->Args({1000, 0})
    ->Args({1000, 8})
    ->Unit(benchmark::kMicrosecond);

void BM_PortalGraphBreadthFirst(benchmark::State &state) {
    Grid grid(int(state.range(0)));
    int reached = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(reached = grid.BreadthFirst());
    state.counters["places_reached"] = reached;
}
BENCHMARK(BM_PortalGraphBreadthFirst)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

ZM_RATIO_PAIR("BM_PortalsPlacePass/100/0", "BM_PortalGraphBreadthFirst/100");
ZM_RATIO_PAIR("BM_PortalsPlacePass/1000/0", "BM_PortalGraphBreadthFirst/1000");
ZM_RATIO_PAIR("BM_PortalsPlacePass/1000/8", "BM_PortalGraphBreadthFirst/1000");

} // namespace
