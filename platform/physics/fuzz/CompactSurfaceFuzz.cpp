// Fuzzes the compact surface reader: the header, the ledge table and every
// ledge's points and triangles are checked against the block's own size;
// what parses becomes a surface whose mass properties and triangles are
// walked, and a body in a world.
//
// Input: the bytes of a compact surface.

#include "platform/physics/physics.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Compiled(const std::vector<std::vector<kit::Vector>> &hulls, bool outerHull) {
    kit::SurfaceBuilder builder;
    for (const std::vector<kit::Vector> &points : hulls) {
        std::optional<kit::Ledge> ledge = kit::MakeConvexLedge(points.data(), points.size());
        ledge->SetClientValue(int32_t(points.size()));
        builder.AddLedge(*ledge);
    }
    kit::CompactSurface compact;
    builder.Compile(outerHull, compact);
    return compact.Bytes();
}

// The platform layer has no shared fuzz helper: the seeds are written here.
void WriteSeedsWhenAsked() {
    const char *folder = std::getenv("TUNDREL_FUZZ_SEEDS");
    if (!folder)
        return;
    const std::vector<kit::Vector> cube = {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1},
                                           {-1, -1, 1},  {1, -1, 1},  {-1, 1, 1},  {1, 1, 1}};
    const std::vector<kit::Vector> face = {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}};
    const std::vector<kit::Vector> tetra = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const std::vector<std::vector<uint8_t>> seeds = {Compiled({cube}, false), Compiled({face, tetra}, true),
                                                     Compiled({face}, false)};
    for (size_t i = 0; i < seeds.size(); ++i) {
        const std::string path = std::string(folder) + "/seed" + std::to_string(i);
        FILE *file = std::fopen(path.c_str(), "wb");
        if (!file || std::fwrite(seeds[i].data(), 1, seeds[i].size(), file) != seeds[i].size()) {
            std::perror(path.c_str());
            std::exit(1);
        }
        std::fclose(file);
    }
    std::exit(0);
}

volatile double g_Sink = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    WriteSeedsWhenAsked();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    kit::CompactSurface compact;
    if (kit::CompactSurface::Parse(data, size, compact) != kit::Result::Ok)
        return 0;
    std::unique_ptr<kit::Surface> surface;
    if (kit::Surface::Create(compact, surface) != kit::Result::Ok)
        std::abort();
    double sum = surface->GetVolume() + surface->GetMassCentre().x + double(surface->TriangleCount());
    for (const kit::Ledge &ledge : surface->Ledges())
        for (const kit::Ledge::Triangle &t : ledge.Triangles())
            sum += ledge.Points()[t.corners[2]].y;
    // Small surfaces also become bodies, which build their shapes and core.
    if (surface->Ledges().size() <= 4) {
        std::unique_ptr<kit::World> world;
        kit::World::Create(world);
        kit::Id id;
        if (world->CreatePolygonBody(*surface, kit::BodyTemplate(), {}, {}, id) == kit::Result::Ok) {
            world->Simulate(id);
            world->Advance(0.05);
            kit::Transform t;
            world->GetTransform(id, t);
            sum += t.position[1];
        }
    }
    g_Sink = sum;
    return 0;
}
