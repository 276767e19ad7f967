/*
 * Builds convex ledges from points, compiles them into a compact block of bytes and makes surfaces
 * from that block, checking geometry, mass and format on the way. Most of the surfaces come
 * through Compile, which runs builder, block and surface in that order, so the mass tests exercise
 * the byte format too. Expected values are closed forms worked out by hand for boxes, a
 * tetrahedron and flat triangles. The format tests save a block, parse it back and compare it bit
 * by bit, then spoil one field at a time and expect a refusal.
 */
#include "platform/physics/physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Takes half extents. The low three bits of i choose the signs of x, y and z: i = 5 gives (x, -y,
// z). The box is centred on the origin and its volume is 8xyz.
std::vector<kit::Vector> BoxPoints(double x, double y, double z) {
    std::vector<kit::Vector> points;
    for (int i = 0; i < 8; ++i)
        points.push_back({i & 1 ? x : -x, i & 2 ? y : -y, i & 4 ? z : -z});
    return points;
}

// A failure is recorded but does not stop the test, so the surface returned may then be null. The
// block is copied out only for callers that want its bytes.
std::unique_ptr<kit::Surface> Compile(const std::vector<kit::Ledge> &ledges, bool outerHull,
                                      kit::CompactSurface *compactOut = nullptr) {
    kit::SurfaceBuilder builder;
    for (const kit::Ledge &ledge : ledges)
        builder.AddLedge(ledge);
    kit::CompactSurface compact;
    EXPECT_EQ(builder.Compile(outerHull, compact), kit::Result::Ok);
    std::unique_ptr<kit::Surface> surface;
    EXPECT_EQ(kit::Surface::Create(compact, surface), kit::Result::Ok);
    if (compactOut)
        *compactOut = compact;
    return surface;
}

// Signed volume of a ledge from its triangles: positive when wound outwards.
double LedgeVolume(const kit::Ledge &ledge) {
    // Adds up a · (b × c) / 6, the signed tetrahedron from the origin to each triangle. On a
    // closed ledge the parts outside cancel, so the origin may lie anywhere. For the cube of side
    // 2, twelve triangles give 2/3 each, 8 in all.
    double volume = 0;
    for (const kit::Ledge::Triangle &t : ledge.Triangles()) {
        const kit::Vector &a = ledge.Points()[t.corners[0]], &b = ledge.Points()[t.corners[1]],
                          &c = ledge.Points()[t.corners[2]];
        volume +=
            (a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) + a.z * (b.x * c.y - b.y * c.x)) /
            6;
    }
    return volume;
}

TEST(ConvexLedge, CubeWithDuplicatesHasTwelveOutwardTriangles) {
    std::vector<kit::Vector> points = BoxPoints(1, 1, 1);
    // Split normals and seams repeat vertices; an inner point is no corner.
    points.push_back(points[3]);
    points.push_back(points[0]);
    points.push_back(points[7]);
    points.push_back({0.1, 0.2, -0.3});
    std::optional<kit::Ledge> ledge = kit::MakeConvexLedge(points.data(), points.size());
    ASSERT_TRUE(ledge);
    // Six square faces of two triangles each. Twelve points went in; the three repeats and the
    // inner one are gone from the eight that remain.
    EXPECT_EQ(ledge->Triangles().size(), 12u);
    EXPECT_EQ(ledge->Points().size(), 8u);
    EXPECT_FALSE(ledge->IsFlat());
    // A triangle wound inwards would subtract its share, so the full 8 also proves the winding.
    EXPECT_NEAR(LedgeVolume(*ledge), 8.0, 1e-12);
}

TEST(ConvexLedge, DegeneratePointsGiveNoLedge) {
    const kit::Vector same[] = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
    // Four different points, but on one line, so they span no area.
    const kit::Vector line[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {-3, -3, -3}};
    const kit::Vector two[] = {{0, 0, 0}, {1, 0, 0}};
    const kit::Vector notFinite[] = {{0, 0, 0}, {1, 0, 0}, {0, NAN, 0}, {0, 0, 1}};
    // Beyond what Bullet's floats hold as a place.
    const kit::Vector far[] = {{0, 0, 0}, {1, 0, 0}, {0, 2e9, 0}, {0, 0, 1}};
    EXPECT_FALSE(kit::MakeConvexLedge(same, 4));
    EXPECT_FALSE(kit::MakeConvexLedge(line, 4));
    EXPECT_FALSE(kit::MakeConvexLedge(two, 2));
    EXPECT_FALSE(kit::MakeConvexLedge(notFinite, 4));
    EXPECT_FALSE(kit::MakeConvexLedge(far, 4));
    EXPECT_FALSE(kit::MakeConvexLedge(nullptr, 3));
}

TEST(ConvexLedge, FlatTriangleIsTwoSidedAndKeepsItsClientValue) {
    const kit::Vector face[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    std::optional<kit::Ledge> ledge = kit::MakeConvexLedge(face, 3);
    ASSERT_TRUE(ledge);
    EXPECT_TRUE(ledge->IsFlat());
    // One triangle for each side, over the same three points.
    EXPECT_EQ(ledge->Triangles().size(), 2u);
    EXPECT_TRUE(ledge->AcceptsClientValue());
    // Set before compiling, since the surface is made from the block and knows only what was
    // written there.
    EXPECT_TRUE(ledge->SetClientValue(7));
    std::unique_ptr<kit::Surface> surface = Compile({*ledge}, false);
    ASSERT_EQ(surface->Ledges().size(), 1u);
    EXPECT_EQ(surface->Ledges()[0].GetClientValue(), 7);
    EXPECT_TRUE(surface->Ledges()[0].IsFlat());
    // The two sides cancel exactly, so a centre weighted by volume would divide by zero.
    EXPECT_EQ(surface->GetVolume(), 0);
    // Without volume the centre is that of the points.
    EXPECT_NEAR(surface->GetMassCentre().x, 1.0 / 3, 1e-12);
    EXPECT_NEAR(surface->GetMassCentre().z, 1.0 / 3, 1e-12);
}

TEST(SurfaceMass, BoxAndTetrahedronMatchTheirClosedForms) {
    // A box 2 × 4 × 6 centred on (1, -2, 3).
    std::vector<kit::Vector> box = BoxPoints(1, 2, 3);
    // Moved off the origin, so that moments taken about the wrong point would show.
    for (kit::Vector &p : box)
        p = {p.x + 1, p.y - 2, p.z + 3};
    std::unique_ptr<kit::Surface> surface = Compile({*kit::MakeConvexLedge(box.data(), box.size())}, false);
    EXPECT_NEAR(surface->GetVolume(), 48, 1e-12);
    EXPECT_NEAR(surface->GetMassCentre().x, 1, 1e-12);
    EXPECT_NEAR(surface->GetMassCentre().y, -2, 1e-12);
    EXPECT_NEAR(surface->GetMassCentre().z, 3, 1e-12);
    // ∫x² over the box about the origin: V (a²/3 + c²) for half extent a, centre c.
    const double(&m)[3][3] = surface->GetSecondMoments();
    // The moments are about the origin, not the mass centre: 48 * (1/3 + 1) = 64, of which 48
    // belongs to the shift alone. The mixed moment below is all shift, since a centred box has
    // none: 48 * 1 * -2 = -96.
    EXPECT_NEAR(m[0][0], 48 * (1.0 / 3 + 1), 1e-9);
    EXPECT_NEAR(m[1][1], 48 * (4.0 / 3 + 4), 1e-9);
    EXPECT_NEAR(m[2][2], 48 * (9.0 / 3 + 9), 1e-9);
    EXPECT_NEAR(m[0][1], 48 * 1 * -2, 1e-9);

    // The tetrahedron (0,0,0), (1,0,0), (0,1,0), (0,0,1): volume 1/6,
    // centre (1/4, 1/4, 1/4), ∫x² = 1/60, ∫xy = 1/120.
    const kit::Vector tetra[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    surface = Compile({*kit::MakeConvexLedge(tetra, 4)}, false);
    EXPECT_NEAR(surface->GetVolume(), 1.0 / 6, 1e-15);
    EXPECT_NEAR(surface->GetMassCentre().y, 0.25, 1e-15);
    EXPECT_NEAR(surface->GetSecondMoments()[0][0], 1.0 / 60, 1e-15);
    EXPECT_NEAR(surface->GetSecondMoments()[1][2], 1.0 / 120, 1e-15);
}

TEST(CompactSurface, RoundTripKeepsLedgesTrianglesAndMassCentre) {
    std::vector<kit::Vector> box = BoxPoints(0.5, 1, 2);
    // Lies beside the box, whose x ends at 0.5, so the outer hull has to span both ledges.
    const kit::Vector face[] = {{3, 0, 0}, {4, 0, 0}, {3, 1, 0}};
    std::optional<kit::Ledge> flat = kit::MakeConvexLedge(face, 3);
    // A negative value, so that its sign has to survive the bytes as well.
    flat->SetClientValue(-5);
    kit::CompactSurface compact;
    std::unique_ptr<kit::Surface> built =
        Compile({*kit::MakeConvexLedge(box.data(), box.size()), *flat}, true, &compact);
    ASSERT_TRUE(built->OuterHull());
    EXPECT_FALSE(built->OuterHull()->AcceptsClientValue());

    // Saved bytes come back padded; the block's own size tells where it ends.
    std::vector<uint8_t> saved = compact.Bytes();
    EXPECT_EQ(kit::CompactSurface::RecordedSize(saved.data(), saved.size()), saved.size());
    // Three bytes of padding. Parse has to accept them and still drop them, as the comparison of
    // the bytes below shows.
    saved.resize(saved.size() + 3, 0xEE);
    kit::CompactSurface parsed;
    ASSERT_EQ(kit::CompactSurface::Parse(saved.data(), saved.size(), parsed), kit::Result::Ok);
    EXPECT_EQ(parsed.Bytes(), compact.Bytes());
    std::unique_ptr<kit::Surface> loaded;
    ASSERT_EQ(kit::Surface::Create(parsed, loaded), kit::Result::Ok);

    // The sizes are asserted because the loops below index both surfaces by the count of the built
    // one.
    ASSERT_EQ(loaded->Ledges().size(), built->Ledges().size());
    EXPECT_EQ(loaded->TriangleCount(), built->TriangleCount());
    EXPECT_EQ(loaded->GetKind(), kit::Surface::kPolygonKind);
    for (size_t l = 0; l < built->Ledges().size(); ++l) {
        const kit::Ledge &a = built->Ledges()[l], &b = loaded->Ledges()[l];
        EXPECT_EQ(a.GetClientValue(), b.GetClientValue());
        EXPECT_EQ(a.IsFlat(), b.IsFlat());
        ASSERT_EQ(a.Points().size(), b.Points().size());
        // Compares bits rather than values, so even 0 and -0 would count as different.
        for (size_t p = 0; p < a.Points().size(); ++p)
            EXPECT_EQ(std::memcmp(&a.Points()[p], &b.Points()[p], sizeof(kit::Vector)), 0);
        ASSERT_EQ(a.Triangles().size(), b.Triangles().size());
        for (size_t t = 0; t < a.Triangles().size(); ++t)
            EXPECT_EQ(std::memcmp(&a.Triangles()[t], &b.Triangles()[t], sizeof(kit::Ledge::Triangle)), 0);
    }
    EXPECT_EQ(loaded->GetMassCentre().x, built->GetMassCentre().x);
    EXPECT_EQ(loaded->GetMassCentre().z, built->GetMassCentre().z);
    EXPECT_EQ(loaded->OuterHull()->Triangles().size(), built->OuterHull()->Triangles().size());
}

// Little-endian word of a compact surface, for damaging it.
void Poke32(std::vector<uint8_t> &bytes, size_t at, uint32_t value) {
    // Lowest byte first, whatever the order of the host: 0x80 is stored as 80 00 00 00. The four
    // bytes from the given place must exist.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

uint32_t Peek32(const std::vector<uint8_t> &bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= uint32_t(bytes[at + i]) << (8 * i);
    return value;
}

TEST(CompactSurface, DamagedBytesAreRefused) {
    const kit::Vector face[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    kit::CompactSurface compact;
    Compile({*kit::MakeConvexLedge(face, 3)}, true, &compact);
    const std::vector<uint8_t> good = compact.Bytes();
    // The word at 20 is the offset of the ledge table, whose first entry is the offset of the only
    // ledge. Later offsets are counted from there.
    const uint32_t ledge = Peek32(good, Peek32(good, 20));
    struct Damage {
        const char *what;
        size_t at;
        uint32_t value;
    };
    // Each entry overwrites one word of the block. In the ledge, flags are at 4, the point count
    // at 8, the triangle count at 12 and the points from 16, at 24 bytes each. The first corner
    // therefore follows at 16 + 3 * 24 = 88, and its 3 is one past the last of three points. The
    // huge counts and the hull offset also catch sums that wrap in 32 bits: 0xFFFFFFF0 + 16 is 0.
    const Damage damages[] = {
        {"magic", 0, 0x46534B55},
        {"version", 4, 2},
        {"size beyond the bytes", 8, uint32_t(good.size() + 1)},
        {"size below the header", 8, 16},
        {"kind", 12, 1},
        {"no ledge", 16, 0},
        {"ledge count beyond the table", 16, 0x40000000},
        {"table beyond the block", 20, uint32_t(good.size())},
        {"ledge offset inside the header", Peek32(good, 20), 4},
        {"ledge offset beyond the block", Peek32(good, 20), uint32_t(good.size() - 8)},
        {"unknown ledge flag", ledge + 4, 0x80},
        {"point count beyond the block", ledge + 8, 0x10000000},
        {"two points", ledge + 8, 2},
        {"no triangle", ledge + 12, 0},
        {"corner out of range", ledge + 16 + 3 * 24, 3},
        {"hull offset beyond the block", 24, 0xFFFFFFF0},
    };
    kit::CompactSurface parsed;
    for (const Damage &d : damages) {
        // A fresh copy each time, so that damages do not add up and hide one another.
        std::vector<uint8_t> bytes = good;
        Poke32(bytes, d.at, d.value);
        EXPECT_EQ(kit::CompactSurface::Parse(bytes.data(), bytes.size(), parsed), kit::Result::BadData)
            << d.what;
    }
    // Written over the y of the first point. 1e30 is finite, but too far out to be accepted as a
    // place.
    for (double bad : {double(NAN), double(INFINITY), 1e30}) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(&bytes[ledge + 16 + 8], &bad, 8);
        EXPECT_EQ(kit::CompactSurface::Parse(bytes.data(), bytes.size(), parsed), kit::Result::BadData)
            << bad;
    }
    // Every shorter length, from no bytes to one missing. The assertion stops at the first that
    // passes.
    for (size_t cut = 0; cut < good.size(); ++cut)
        ASSERT_EQ(kit::CompactSurface::Parse(good.data(), cut, parsed), kit::Result::BadData) << cut;
    // The undamaged block parses, so the refusals above came from the damage.
    EXPECT_EQ(kit::CompactSurface::Parse(good.data(), good.size(), parsed), kit::Result::Ok);
}

TEST(SurfaceBuilder, EmptyBuilderDoesNotCompile) {
    kit::SurfaceBuilder builder;
    kit::CompactSurface compact;
    // Without a ledge there is nothing to compile; this is a wrong call, not bad data.
    EXPECT_EQ(builder.Compile(false, compact), kit::Result::InvalidParam);
}

} // namespace
