// Physicalization and the surface cache.

#include "PhysicsFixture.h"

#include "render/engine/ZMMaterial.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>

namespace {

// A ledge's points in a fixed order.
std::vector<std::tuple<double, double, double>> SortedPoints(const kit::Surface &iSurface) {
    // Points of all the ledges go into one list, so two surfaces compare equal whatever order
    // their ledges or points come in. A point used by two ledges is listed twice.
    std::vector<std::tuple<double, double, double>> points;
    for (const kit::Ledge &ledge : iSurface.Ledges())
        for (const kit::Vector &p : ledge.Points())
            points.emplace_back(p.x, p.y, p.z);
    std::sort(points.begin(), points.end());
    return points;
}

// Bits 0, 1 and 2 of the index pick the sign of x, y and z. With iHalf 0.5, index 5 has bits 0 and
// 2 set and gives (0.5, -0.5, 0.5).
std::vector<YxVector> Corners(float iHalf) {
    std::vector<YxVector> corners;
    for (int i = 0; i < 8; ++i)
        corners.emplace_back(i & 1 ? iHalf : -iHalf, i & 2 ? iHalf : -iHalf, i & 4 ? iHalf : -iHalf);
    return corners;
}

TEST_F(PhysicsFixture, EntitiesUnderOneSurfaceNameShareItAndDropItTogether) {
    ZM3dEntity *small = Box("Small", YxVector(0, 5, 0));
    // The boxes differ in size, so sharing one surface can only come from the shared name, not
    // from equal geometry.
    ZM3dEntity *large = Box("Large", YxVector(5, 5, 0), YxVector(2, 2, 2));
    PhysicsBodyOptions options;
    options.surface = "Shared";
    PhysicsObject *first = Physicalize(small, options);
    PhysicsObject *second = Physicalize(large, options);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->m_Surface, second->m_Surface) << "the second entity's own mesh is never looked at";
    EXPECT_EQ(m_Manager->GetSurfaceCount(), 1);
    // Only the small entity is named here, yet the large one loses its record too, because both
    // stand on the surface being dropped.
    m_Manager->UnphysicalizeEntity(small, TRUE, TRUE);
    EXPECT_EQ(m_Manager->GetPhysicsObject(small), nullptr);
    EXPECT_EQ(m_Manager->GetPhysicsObject(large), nullptr);
    EXPECT_EQ(m_Manager->GetSurfaceCount(), 0);
}

TEST_F(PhysicsFixture, DuplicatedVerticesGiveTheHullOfTheDistinctOnes) {
    // The box mesh repeats each corner on three sides: 24 vertices.
    ZM3dEntity *seams = Box("Seams", YxVector(0, 5, 0));
    // The same eight corners as the box, each given once, under another name so that it gets a
    // surface of its own.
    ZM3dEntity *plain =
        m_Kit.MakeEntity("Plain", YxVector(5, 5, 0), nullptr, PointMesh("Plain", Corners(0.5f)));
    ASSERT_EQ(seams->GetCurrentMesh()->GetVertexCount(), 24);
    PhysicsObject *a = Physicalize(seams);
    PhysicsObject *b = Physicalize(plain);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Two separate surfaces are required first; if both records pointed at one surface, the
    // comparisons below would hold trivially.
    ASSERT_NE(a->m_Surface, b->m_Surface);
    EXPECT_EQ(SortedPoints(*a->m_Surface), SortedPoints(*b->m_Surface));
    EXPECT_EQ(a->m_Surface->TriangleCount(), b->m_Surface->TriangleCount());
    // Equality alone would also pass if both kept their repeats. Eight points in all show that
    // each corner is kept once.
    EXPECT_EQ(SortedPoints(*b->m_Surface).size(), 8u);
}

TEST_F(PhysicsFixture, CoincidentVerticesFailWithNothingCached) {
    std::vector<YxVector> points;
    // Near 1, neighbouring floats lie about 1e-7 apart, so adding 1e-8 or 2e-8 rounds back to 1
    // and all eight points become (1, 1, 1).
    for (int i = 0; i < 8; ++i)
        points.emplace_back(1 + (i & 1) * 1e-8f, 1, 1 + (i & 2) * 1e-8f);
    ZM3dEntity *dot = m_Kit.MakeEntity("Dot", YxVector(0, 5, 0), nullptr, PointMesh("Dot", points));
    // A refused entity must leave nothing behind: no cached surface, no record and no attribute on
    // the entity.
    EXPECT_EQ(Physicalize(dot), nullptr);
    EXPECT_EQ(m_Manager->GetSurfaceCount(), 0);
    EXPECT_EQ(m_Manager->GetPhysicsObject(dot), nullptr);
    EXPECT_FALSE(dot->HasAttribute(m_Manager->GetPhysicsObjectAttribute()));
}

TEST_F(PhysicsFixture, AnEntityWhosePoseIsNotFiniteGetsNoRecord) {
    ZM3dEntity *lost = Box("Lost", YxVector(0, 5, 0));
    // The position is spoiled only after the box is made, so the mesh itself is sound and the pose
    // is the one reason to refuse.
    lost->SetPosition(std::nanf(""), 0, 0);
    PhysicsBodyOptions ball;
    ball.ball = true;
    // Tried as a ball and then from the mesh, since a ball takes no surface and the refusal must
    // not depend on building one.
    EXPECT_EQ(Physicalize(lost, ball), nullptr);
    EXPECT_EQ(Physicalize(lost), nullptr);
    EXPECT_FALSE(lost->HasAttribute(m_Manager->GetPhysicsObjectAttribute()));
    // The loop runs on after the refusals, to show that no half-made body disturbs it.
    m_Loop.Run(2);
}

TEST_F(PhysicsFixture, MisuseIsReportedOnTheConsole) {
    ZM3dEntity *empty = m_Kit.MakeEntity("Empty");
    PhysicsBodyOptions named;
    named.surface = "Nothing";
    // The console lines are compared by index below, so the three misuses must stay in this order.
    // The cube's first, valid call adds no line.
    EXPECT_EQ(Physicalize(empty, named), nullptr);
    ZM3dEntity *cube = Box("Cube", YxVector(0, 5, 0));
    PhysicsObject *record = Physicalize(cube);
    EXPECT_EQ(Physicalize(cube), record) << "the existing record";
    // With TRUE as second argument, a lookup that finds no record also writes a console line.
    EXPECT_EQ(m_Manager->GetPhysicsObject(empty, TRUE), nullptr);
    // An assertion rather than an expectation, because the loop below indexes three lines.
    ASSERT_EQ(Context().GetConsoleLines().size(), 3u);
    const char *texts[] = {"Object \"Empty\" has no mesh", "Object \"Cube\" has already been Physicalized",
                           "You must Physicallize \"Empty\" in order to use in the physics world"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Context().GetConsoleLines()[i].text, texts[i]);
        EXPECT_TRUE(Context().GetConsoleLines()[i].beep);
    }
}

TEST_F(PhysicsFixture, ATenCharacterCollisionGroupIsCutToEightInTheCallersTextToo) {
    char group[] = "ABCDEFGHIJ";
    PhysicsBodyOptions options;
    options.group = group;
    PhysicsObject *record = Physicalize(Box("Cube", YxVector(0, 5, 0)), options);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(group, "ABCDEFGH");
    char kept[kit::kCollisionGroupSize];
    ASSERT_EQ(m_Manager->GetWorld()->GetCollisionGroup(record->m_Body, kept), kit::Result::Ok);
    // The world hands back a fixed-size group without a terminator, so the string is built from
    // the array's size.
    EXPECT_EQ(std::string(kept, sizeof(kept)), "ABCDEFGH");
}

TEST_F(PhysicsFixture, AConcaveFaceWhoseMaterialIsNotListedHasClientValueZero) {
    ZMMesh *quad = m_Kit.MakeQuadMesh("Quad", 1);
    // Face 1 loses its material while face 0 keeps the single one the mesh lists.
    quad->SetFaceMaterial(1, nullptr);
    ASSERT_EQ(quad->GetMaterialCount(), 1);
    PhysicsBodyOptions options;
    options.concave = true;
    options.fixed = true;
    PhysicsObject *record =
        Physicalize(m_Kit.MakeEntity("Ground", YxVector(0, 0, 0), nullptr, quad), options);
    ASSERT_NE(record, nullptr);
    const std::vector<kit::Ledge> &ledges = record->m_Surface->Ledges();
    ASSERT_EQ(ledges.size(), 2u);
    // The one listed material gives value 1, which leaves 0 to mean that the face's material is
    // not in the list.
    EXPECT_EQ(ledges[0].GetClientValue(), 1);
    EXPECT_EQ(ledges[1].GetClientValue(), 0);
    EXPECT_FALSE(record->m_Surface->OuterHull());
    // A negative concave count compiles with the outer hull kept.
    ZMMesh *meshes[1] = {quad};
    // The list holds one mesh although its count is passed as -1. The sign only asks for the outer
    // hull; the surface still has one ledge for each of the two faces.
    PhysicsObject *hulled = m_Manager->PhysicalizeEntity(
        m_Kit.MakeEntity("Hulled", YxVector(0, 0, 0), nullptr, quad), 0, nullptr, FALSE, -1, meshes, 1,
        "Hulled", nullptr, TRUE, nullptr, 1, nullptr, TRUE, TRUE, 0, 0, 0, 0, 1, 1, 1, FALSE);
    ASSERT_NE(hulled, nullptr);
    EXPECT_TRUE(hulled->m_Surface->OuterHull());
    EXPECT_EQ(hulled->m_Surface->Ledges().size(), 2u);
}

TEST_F(PhysicsFixture, BallsNeedNoSurfaceAndWithoutOneNeverCollide) {
    const struct {
        bool ball;
        const char *surface;
        bool collides;
    } cases[] = {{true, "Named", true}, {false, "", false}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(n);
        PhysicsBodyOptions options;
        options.ball = c.ball;
        options.surface = c.surface;
        // Collision is asked for in both cases, so a body that does not collide cannot be put down
        // to this option.
        options.collide = true;
        // The trace above shows the case's index before this increment; pass 0 makes "First" and
        // pass 1 "Second".
        PhysicsObject *record = Physicalize(Box(n++ ? "Second" : "First", YxVector(0, 5, 0)), options);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->m_Surface, nullptr);
        // Starts as the opposite of the expected answer, so a query that leaves the variable
        // untouched fails the test.
        bool collides = !c.collides;
        m_Manager->GetWorld()->HasCollisionDetection(record->m_Body, collides);
        EXPECT_EQ(collides, c.collides);
    }
    // The ball was given a surface name, yet nothing was cached under it.
    EXPECT_EQ(m_Manager->GetSurfaceCount(), 0);
}

TEST_F(PhysicsFixture, AMassCentreShiftIsScaledInPlace) {
    ZM3dEntity *bar = Box("Bar", YxVector(0, 5, 0));
    bar->SetScale(2, 1, 3);
    // Equal components under the uneven scale (2, 1, 3) show that each axis uses its own factor:
    // 0.1 becomes 0.2, 0.1 and 0.3.
    YxVector shift(0.1f, 0.1f, 0.1f);
    ZMMesh *meshes[1] = {bar->GetCurrentMesh()};
    ASSERT_NE(m_Manager->PhysicalizeEntity(bar, 1, meshes, FALSE, 0, nullptr, 1, "Bar", &shift, FALSE,
                                           nullptr, 1, nullptr, TRUE, TRUE, 0, 0, 0, 0, 1, 1, 1, FALSE),
              nullptr);
    // The caller's vector itself has changed, so passing it on to another call would hand over the
    // scaled value.
    EXPECT_FLOAT_EQ(shift.x, 0.2f);
    EXPECT_FLOAT_EQ(shift.y, 0.1f);
    EXPECT_FLOAT_EQ(shift.z, 0.3f);
}

TEST_F(PhysicsFixture, AResetDropsRebuildableSurfacesAndForceRebuildAll) {
    PhysicsBodyOptions rebuilt;
    // Only the first box is marked for rebuilding; the other two show what a reset leaves alone.
    rebuilt.rebuild = true;
    ASSERT_NE(Physicalize(Box("Rebuilt", YxVector(0, 5, 0)), rebuilt), nullptr);
    ASSERT_NE(Physicalize(Box("Kept", YxVector(3, 5, 0))), nullptr);
    ASSERT_NE(Physicalize(Box("Other", YxVector(6, 5, 0))), nullptr);
    Context().Reset();
    // Without a surface name in the options, the entry is found under the entity's name followed
    // by "_Surface".
    EXPECT_EQ(m_Manager->GetSurfaceEntry("Rebuilt_Surface"), nullptr);
    ASSERT_NE(m_Manager->GetSurfaceEntry("Kept_Surface"), nullptr);
    EXPECT_NE(m_Manager->GetSurfaceEntry("Other_Surface"), nullptr);
    // Looked up with the option, a kept surface becomes rebuildable too.
    EXPECT_NE(m_Manager->FindSurface("Kept_Surface", TRUE), nullptr);
    // The lookup marked the existing entry, so the next reset drops it while "Other_Surface",
    // never looked up that way, stays.
    EXPECT_EQ(m_Manager->GetSurfaceEntry("Kept_Surface")->m_Rebuildable, 1);
    Context().Reset();
    EXPECT_EQ(m_Manager->GetSurfaceEntry("Kept_Surface"), nullptr);
    EXPECT_NE(m_Manager->GetSurfaceEntry("Other_Surface"), nullptr);
    // The flag overrides the entries' own marks, so even the unmarked surface goes at the next
    // reset.
    m_Manager->m_ForceRebuildSurfaces = TRUE;
    Context().Reset();
    EXPECT_EQ(m_Manager->GetSurfaceCount(), 0);
}

TEST_F(PhysicsFixture, SurfaceAndShortNamesComeFromTheEntity) {
    // Starts with text in it, so that the zero length below shows a failed call clearing the
    // holder.
    XString holder("old");
    ZM3dEntity *cube = Box("A long entity name", YxVector(0, 0, 0));
    EXPECT_STREQ(MakeSurfaceName(cube, holder), "A long entity name_Surface");
    // This entity was made without a mesh; it gets no surface name.
    EXPECT_EQ(MakeSurfaceName(m_Kit.MakeEntity("Bare"), holder), nullptr);
    EXPECT_EQ(holder.Length(), 0);
    // Cut to eight characters, spaces included, whereas the surface name above keeps the full
    // length. "Short" has five and stays whole.
    EXPECT_STREQ(MakeShortName(cube).CStr(), "A long e");
    EXPECT_STREQ(MakeShortName(m_Kit.MakeEntity("Short")).CStr(), "Short");
}

} // namespace
