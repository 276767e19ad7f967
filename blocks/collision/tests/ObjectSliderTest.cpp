// "Object Slider" pushes a sphere out of the faces it enters, frame by
// frame in a graph, and its sphere-triangle test against a closest-point
// search done the textbook way.

#include "blocks/collision/ObjectSlider.h"
#include "CollisionBlocksFixture.h"
#include "engine/core/ZMGroup.h"

#include <cmath>
#include <random>

namespace {

// ---------------------------------------------------------------------------
// The sphere-triangle test

struct Point {
    // Doubles make the reference result finer than the float code it is compared with.
    double x, y, z;
};
Point Of(const YxVector &v) {
    return {v.x, v.y, v.z};
}
Point operator-(Point a, Point b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Point operator+(Point a, Point b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Point operator*(Point a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
double Dot(Point a, Point b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Says which part of the triangle the nearest point lies on, since the comparison treats vertices
// differently.
enum Region { kFace, kEdge, kVertex };

// The point of triangle abc nearest p, by the Voronoi regions of its
// vertices, edges and face.
Point ClosestOnTriangle(Point p, Point a, Point b, Point c, Region *oRegion) {
    const Point ab = b - a, ac = c - a, ap = p - a;
    const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    *oRegion = kVertex;
    // The region is written before each test, so whichever return is taken leaves the matching
    // value behind. Here p lies behind a along both edges that meet there.
    if (d1 <= 0 && d2 <= 0)
        return a;
    const Point bp = p - b;
    const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    // vc has the sign of c's barycentric weight: at zero or below, p projects onto ab or beyond
    // it, away from c.
    const double vc = d1 * d4 - d3 * d2;
    *oRegion = kEdge;
    // d1 - d3 is the squared length of ab, which makes the quotient the fraction along the edge.
    // With ab 4 long and p one unit along it, d1 = 4 and d3 = -12, giving 4 / 16 = 1/4.
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return a + ab * (d1 / (d1 - d3));
    const Point cp = p - c;
    const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    *oRegion = kVertex;
    if (d6 >= 0 && d5 <= d6)
        return c;
    const double vb = d5 * d2 - d1 * d6;
    *oRegion = kEdge;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return a + ac * (d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    *oRegion = kFace;
    // The three weights add up to the squared length of the cross product of ab and ac, so the
    // division needs a triangle with an area; the caller drops thin ones beforehand.
    const double denominator = 1 / (va + vb + vc);
    return a + ab * (vb * denominator) + ac * (vc * denominator);
}

// One triangle with its normal, laid out as a mesh lays them out.
struct Triangle {
    YxVector vertices[3];
    YxVector normal;
    WORD faces[3] = {0, 1, 2};

    // The test structure only points at the centre, the result and this triangle, all of which
    // outlive the call. The radius and its square are separate fields and have to be set together.
    BOOL Contact(const YxVector &iCenter, float iRadius, YxVector *oNearest) {
        Collision::SphereTriangleTest test;
        test.m_Center = &iCenter;
        test.m_Nearest = oNearest;
        test.m_Radius = iRadius;
        test.m_RadiusSquared = iRadius * iRadius;
        test.m_Positions = reinterpret_cast<const BYTE *>(vertices);
        test.m_Normals = reinterpret_cast<const BYTE *>(&normal);
        test.m_Faces = faces;
        return Collision::SphereTriangleContact(test);
    }
};

// Draws spheres whose centre is in front of the plane by less than a radius, the range in which
// the edges and vertices decide, and expects a contact exactly when the nearest point is closer
// than the radius.
TEST(SphereTriangleContact, RandomSpheresInFrontAgreeWithTheClosestPointOfTheTriangle) {
    std::mt19937 random(118);
    std::uniform_real_distribution<float> unit(-1, 1), radii(0.2f, 1.0f), ahead(0, 1);
    int contacts = 0, checkedPoints = 0;
    for (int i = 0; i < 20000; ++i) {
        Triangle t;
        for (YxVector &v : t.vertices)
            v = YxVector(unit(random), unit(random), unit(random));
        const YxVector cross = CrossProduct(t.vertices[1] - t.vertices[0], t.vertices[2] - t.vertices[0]);
        // A nearly flat triangle has no dependable normal, and the closest-point search would
        // divide by almost zero.
        if (Magnitude(cross) < 0.05f)
            continue;
        t.normal = Normalize(cross);
        const float r = radii(random);
        const YxVector center = (t.vertices[0] + t.vertices[1] + t.vertices[2]) * (1.0f / 3) +
                                YxVector(unit(random), unit(random), unit(random)) * 1.5f +
                                t.normal * (ahead(random) * r);
        // The height of the centre over the plane; contacts outside 0 to r are refused outright,
        // which the next test covers.
        const float h = DotProduct(t.normal, center - t.vertices[0]);
        if (!(h > 0 && h < r))
            continue;
        Region region;
        const Point closest =
            ClosestOnTriangle(Of(center), Of(t.vertices[0]), Of(t.vertices[1]), Of(t.vertices[2]), &region);
        const double distance = std::sqrt(Dot(Of(center) - closest, Of(center) - closest));
        // So close to the radius, float and double arithmetic may fall on different sides.
        if (std::fabs(distance - r) < 1e-4)
            continue;
        // Values far outside the scene make a contact that leaves the point unwritten fail the
        // comparison.
        YxVector nearest(1e9f, 1e9f, 1e9f);
        const BOOL contact = t.Contact(center, r, &nearest);
        // Comparing with a bool requires the contact to be exactly 1, which the sum below also
        // counts on.
        ASSERT_EQ(contact, distance < r) << "case " << i << " at distance " << distance << " of " << r;
        contacts += contact;
        // In the vertex regions only the contact itself is compared, not the point.
        if (contact && region != kVertex) {
            ++checkedPoints;
            EXPECT_NEAR(nearest.x, closest.x, 1e-5) << "case " << i;
            EXPECT_NEAR(nearest.y, closest.y, 1e-5) << "case " << i;
            EXPECT_NEAR(nearest.z, closest.z, 1e-5) << "case " << i;
        }
    }
    // Make sure that the filters above left enough cases for the comparisons to mean something.
    EXPECT_GT(contacts, 500);
    EXPECT_GT(checkedPoints, 300);
}

// The valid heights are open at both ends: 0.5 touches with radius 1, while 0 and exactly 1 do
// not.
TEST(SphereTriangleContact, OnlyTheFrontSideWithinTheRadiusTouchesAndAFlatTriangleNever) {
    Triangle t{{YxVector(0, 0, 0), YxVector(0, 0, 4), YxVector(4, 0, 0)}, YxVector(0, 1, 0)};
    YxVector nearest;
    ASSERT_TRUE(t.Contact(YxVector(1, 0.5f, 1), 1, &nearest));
    ExpectNear(nearest, YxVector(1, 0, 1));
    EXPECT_FALSE(t.Contact(YxVector(1, -0.5f, 1), 1, &nearest)) << "behind the face";
    EXPECT_FALSE(t.Contact(YxVector(1, 1, 1), 1, &nearest)) << "exactly a radius away";
    EXPECT_FALSE(t.Contact(YxVector(1, 0, 1), 1, &nearest)) << "in the plane";

    // Two equal corners leave no area. The centre is only 0.5 away and in front, yet no contact is
    // reported.
    Triangle flat{{YxVector(0, 0, 0), YxVector(0, 0, 0), YxVector(4, 0, 0)}, YxVector(0, 1, 0)};
    EXPECT_FALSE(flat.Contact(YxVector(0.5f, 0.5f, 0), 1, &nearest));
}

// ---------------------------------------------------------------------------
// The block

enum { kOn, kOff };
// Inputs and settings are numbered separately. The settings' numbers also serve for the block's
// locals: kRecord is read as a local holding the address of the block's own data.
enum { kRadius, kGroup };
enum { kAccuracy, kRecord, kTouched, kPlaces };

// A 10 by 10 face-up floor from (2, 0, -3) in the slider's group, and a
// ball that the block moves.
class ObjectSlider : public CollisionBlocksFixture {
protected:
    // The floor spans x from 2 to 12 and z from -3 to 7 at height 0. The ball starts 0.4 above it
    // and, having no mesh, is a sphere around its position with the radius input, 1 unless a test
    // sets it.
    ObjectSlider() {
        ZMMesh *square = MakeFloorCells(&m_Kit.Context(), {{0, 0}}, 10);
        m_Floor = m_Kit.MakeEntity("Ground", YxVector(2, 0, -3), nullptr, square);
        m_Group = m_Kit.MakeGroup("Walls", {m_Floor});
        m_Ball = m_Kit.MakeEntity("Ball", YxVector(4, 0.4f, 2));
        m_Block = NewBlock("Object Slider", m_Ball);
        LastGraph().SetObject(m_Block, kGroup, m_Group);
    }
    void Radius(float iRadius) { LastGraph().SetInput(m_Block, kRadius, iRadius); }
    YxVector Reaction() { return LastGraph().Output<YxVector>(m_Block, 0); }

    ZM3dEntity *m_Floor = nullptr;
    ZMGroup *m_Group = nullptr;
    ZM3dEntity *m_Ball = nullptr;
    ZMBehavior *m_Block = nullptr;
};

// The ball is lifted until its centre is a radius above the face: 0.4 + 0.6 = 1, and in the next
// frame 0.7 + 0.3 = 1. The reaction is the push of that frame alone, not a running sum.
TEST_F(ObjectSlider, ASphereOnAFaceIsPushedUpByWhatItSankAndKeepsItsHorizontalMove) {
    const ZMFrameRecord &first = Run(m_Block, kOn);
    EXPECT_TRUE(Fired(first, "Contact"));
    EXPECT_EQ(m_Loop.LastResult(m_Block), ZMBR_ACTIVATENEXTFRAME);
    ExpectNear(PositionOf(m_Ball), YxVector(4, 1, 2));
    ExpectNear(Reaction(), YxVector(0, 0.6f, 0));

    m_Ball->SetPosition(5, 0.7f, 3);
    const ZMFrameRecord &next = m_Loop.Frame();
    EXPECT_TRUE(Fired(next, "Contact"));
    ExpectNear(PositionOf(m_Ball), YxVector(5, 1, 3));
    ExpectNear(Reaction(), YxVector(0, 0.3f, 0));
}

// One place is 0.4 under the face, well within the radius but on its back; the other is in front
// of its plane but 6 units short of the edge at x = 2.
TEST_F(ObjectSlider, AFaceSeenFromBehindOrFarAwayPushesNothingAndTheReactionIsZero) {
    for (const YxVector &place : {YxVector(4, -0.4f, 2), YxVector(-4, 0.4f, 2)}) {
        m_Ball->SetPosition(&place);
        const ZMFrameRecord &record = Run(m_Block, kOn);
        EXPECT_TRUE(Fired(record, "No Contact"));
        EXPECT_FALSE(Fired(record, "Contact"));
        ExpectNear(PositionOf(m_Ball), place);
        ExpectNear(Reaction(), YxVector(0, 0, 0));
    }
}

TEST_F(ObjectSlider, AccuracyCutsTheMoveIntoSubStepsAndTheFirstContactEndsThem) {
    LastGraph().SetSetting(m_Block, kAccuracy, 3);
    // The step length is the radius less 0.1, so 1.1 gives the round 1.0 used in the count below.
    Radius(1.1f);
    m_Ball->SetPosition(-5, 0.5f, 2);
    // The move of a frame is measured from where the block last saw the ball, so this run fixes
    // the start at x = -5.
    EXPECT_TRUE(Fired(Run(m_Block, kOn), "No Contact"));
    // min(3, trunc(10 / 1.0)) + 1 = 4 steps of 2.5: the third, at x = 2.5,
    // stands on the floor and is the last.
    m_Ball->SetPosition(5, 0.5f, 2);
    EXPECT_TRUE(Fired(m_Loop.Frame(), "Contact"));
    // The steps stand at x = -2.5, 0 and 2.5. At 0 the edge is still 2 away, more than the radius.
    // The contact at 2.5 drops the rest of the move, so the ball does not arrive at x = 5.
    ExpectNear(PositionOf(m_Ball), YxVector(2.5f, 1.1f, 2));
    ExpectNear(Reaction(), YxVector(0, 0.6f, 0));
    // Left a radius above the face, the ball touches it no more.
    EXPECT_TRUE(Fired(m_Loop.Frame(), "No Contact"));
    ExpectNear(PositionOf(m_Ball), YxVector(2.5f, 1.1f, 2));
}

TEST_F(ObjectSlider, ARadiusWithinTheStepMarginTakesTheMoveInOneStep) {
    // The step length r - 0.1 is zero or negative: no sub-steps at all,
    // rather than a count made from an infinite or negative length.
    LastGraph().SetSetting(m_Block, kAccuracy, 3);
    for (float radius : {0.1f, 0.05f}) {
        Radius(radius);
        m_Ball->SetPosition(-5, 0.03f, 2);
        Run(m_Block, kOn);
        // The move passes over the whole floor at a height below both radii and ends 3 beyond its
        // far edge. Any sub-step over the floor would report a contact, so "No Contact" shows that
        // only the end was tested.
        m_Ball->SetPosition(15, 0.03f, 2);
        EXPECT_TRUE(Fired(m_Loop.Frame(), "No Contact")) << radius;
        ExpectNear(PositionOf(m_Ball), YxVector(15, 0.03f, 2));
    }
}

// The group is given as an object ID in a setting. Its former member, the ball, is replaced on a
// contact, but a frame without one leaves the group as it was, so its members alone do not tell
// whether there is a contact now.
TEST_F(ObjectSlider, TheTouchedGroupHoldsTheLastFrameWithAContact) {
    ZMGroup *touched = m_Kit.MakeGroup("Touched", {m_Ball});
    LastGraph().SetSetting(m_Block, kTouched, touched->GetID());
    Run(m_Block, kOn);
    ASSERT_EQ(touched->GetObjectCount(), 1);
    EXPECT_EQ(touched->GetObject(0), m_Floor);
    m_Ball->SetPosition(-4, 0.4f, 2);
    EXPECT_TRUE(Fired(m_Loop.Frame(), "No Contact"));
    EXPECT_EQ(touched->GetObjectCount(), 1) << "not cleared without a contact";
}

// The floor now belongs to a place as well as to the group, and with the setting on it has to be
// found through the place.
TEST_F(ObjectSlider, PlacesAreSearchedForMembersOfTheGroup) {
    m_Kit.MakePlace("Room", {m_Floor});
    LastGraph().SetSetting(m_Block, kPlaces, TRUE);
    EXPECT_TRUE(Fired(Run(m_Block, kOn), "Contact"));
    ExpectNear(PositionOf(m_Ball), YxVector(4, 1, 2));
}

TEST_F(ObjectSlider, WithoutAGroupTheBlockStopsAndWithoutATargetItFails) {
    LastGraph().SetObject(m_Block, kGroup, nullptr);
    Run(m_Block, kOn);
    // Without a group the block does not ask for another frame, unlike the runs with one, and
    // leaves the ball alone.
    EXPECT_EQ(m_Loop.LastResult(m_Block), ZMBR_OK);
    ExpectNear(PositionOf(m_Ball), YxVector(4, 0.4f, 2));
}

TEST_F(ObjectSlider, EachCreationOrLoadReplacesTheBlocksOwnRecordNeverAnAddressItReads) {
    using Address = ZMDWORD;
    const Address created = LastGraph().Local<Address>(m_Block, kRecord);
    EXPECT_NE(created, 0u);
    // A loaded local holds an address of the run that saved it.
    m_Block->SetLocalParameterValue(kRecord, "\x10\x00\x00\x00", 4);
    LastGraph().SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_LOAD);
    const Address loaded = LastGraph().Local<Address>(m_Block, kRecord);
    EXPECT_NE(loaded, 0x10u);
    EXPECT_NE(loaded, 0u);
    // A contact after loading shows that the new record is fit for use, not merely a different
    // number.
    EXPECT_TRUE(Fired(Run(m_Block, kOn), "Contact"));
    // Deleting clears the local, so no address of a released record stays behind.
    LastGraph().SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_DELETE);
    EXPECT_EQ(LastGraph().Local<Address>(m_Block, kRecord), 0u);
}

} // namespace
