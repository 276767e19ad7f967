/*
 * Checks the search for the nearest floor above and below a point. An oracle repeats the search in
 * double over all faces, and random floors are compared with it wherever rounding cannot decide
 * the answer. Small hand-made floors then fix the rules: ties, the limit angle, box geometry,
 * first contact, NaN positions and excluded floors. Distances are the floor's height less the
 * point's, so they are negative below, and the result tells which side is nearer: 0 for none, 1
 * for lower, 2 for upper.
 */
#include "FloorFixture.h"

#include "foundation/math/YxMatrix.h"

#include <array>
#include <cmath>
#include <limits>
#include <random>

namespace {

using Vec = std::array<double, 3>;
using Mat = std::array<Vec, 4>; // three axis rows, then the position row

Vec Sub(const Vec &a, const Vec &b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
double Dot(const Vec &a, const Vec &b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vec Cross(const Vec &a, const Vec &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// The vector must not be zero: its length would divide by 0 and turn the components into NaN.
Vec Unit(const Vec &v) {
    const double l = std::sqrt(Dot(v, v));
    return {v[0] / l, v[1] / l, v[2] / l};
}
Vec ToVec(const YxVector &v) {
    return {v.x, v.y, v.z};
}
// Row vectors: v M.
Vec Direction(const Mat &m, const Vec &v) {
    // The position row is left out, so a direction is turned and scaled but not moved; Point adds
    // that row.
    Vec r{};
    for (int j = 0; j < 3; ++j)
        r[j] = v[0] * m[0][j] + v[1] * m[1][j] + v[2] * m[2][j];
    return r;
}
Vec Point(const Mat &m, const Vec &v) {
    Vec r = Direction(m, v);
    for (int j = 0; j < 3; ++j)
        r[j] += m[3][j];
    return r;
}
// The inverse of the 3x3 part by its cofactors, and the matching position row.
Mat Inverse(const Mat &m) {
    // The cross products of the rows, over the determinant, are the columns of the inverse, so row
    // i takes component i of each. For axes scaled by 2, 1 and 1, det is 2, c0 is (1, 0, 0) and
    // the first entry becomes 0.5. The determinant must not be 0.
    const Vec c0 = Cross(m[1], m[2]), c1 = Cross(m[2], m[0]), c2 = Cross(m[0], m[1]);
    const double det = Dot(m[0], c0);
    Mat inv{};
    for (int i = 0; i < 3; ++i) {
        inv[i] = {c0[i] / det, c1[i] / det, c2[i] / det};
    }
    // Undoing a placement means subtracting the position before turning back, which equals turning
    // back and then adding the turned position negated.
    const Vec t = Direction(inv, m[3]);
    inv[3] = {-t[0], -t[1], -t[2]};
    return inv;
}

// Floor 0 with face -1 means no hit. The oracle fills this by position, so the order of the
// members matters.
struct Hit {
    ZM_ID floor = 0;
    int face = -1;
    Vec normal{0, 0, 0};
    double distance = 0;
};

// The brute force of the search: every face of every floor, in double. A
// sample whose answer hangs on a rounding (a hit on a face border, two
// distances or a slope at the limit within a hair) is called unsure.
struct Oracle {
    // The margin for distances and for hits near a face border; slopes need the wider one below.
    static constexpr double kHair = 1e-5;
    static constexpr double kSlopeHair = 1e-3;
    double limitCosine;
    // Stays set once a comparison was too close, since nothing clears it. A new oracle is
    // therefore needed for each sample.
    bool unsure = false;

    struct Floor {
        ZM_ID id;
        Mat world;
        std::vector<Vec> vertices;
        std::vector<FloorFace> faces;
        bool first;
    };

    // Goes through the floors in the order they were declared, keeps the best hit on each side and
    // returns the code of the nearer side.
    int Search(const std::vector<Floor> &iFloors, const Vec &iPosition, Hit &oUp, Hit &oDown) {
        // A side without a floor keeps these values, and 1e8 is also the distance the manager
        // reports for it, so both records can be compared whole.
        oUp = {0, -1, {0, 0, 0}, 1e8};
        oDown = {0, -1, {0, 0, 0}, -1e8};
        for (const Floor &floor : iFloors) {
            Hit hit;
            if (!SearchFloor(floor, iPosition, hit))
                continue;
            // A distance of exactly 0 goes to the lower side: a point standing on a floor has it
            // below.
            Keep(hit, hit.distance > 0 ? oUp : oDown);
        }
        if (!oUp.floor)
            return oDown.floor ? 1 : 0;
        if (!oDown.floor)
            return 2;
        // Two sides nearly as far apart make the answer depend on rounding. The strict comparison
        // after it gives an exact tie to the upper floor.
        Near(-oDown.distance, oUp.distance);
        return -oDown.distance < oUp.distance ? 1 : 2;
    }

    void Keep(const Hit &iHit, Hit &ioBest) {
        Near(std::fabs(iHit.distance), 0);
        Near(iHit.distance, ioBest.distance);
        // Nearer means smaller above and greater below, where -1 beats -3. Being strict, it lets
        // the earlier floor keep the hit at equal distances.
        if (iHit.distance > 0 ? iHit.distance < ioBest.distance : iHit.distance > ioBest.distance)
            ioBest = iHit;
    }
    void Near(double a, double b) { unsure |= std::fabs(a - b) < kHair; }

    // Works in the mesh's own space: the point and the world's up direction are brought there
    // once, and the faces need no transform. A floor yields a single hit, so one with faces on
    // both sides of the point reports just the nearer of them.
    bool SearchFloor(const Floor &iFloor, const Vec &iPosition, Hit &oHit) {
        const Mat inverse = Inverse(iFloor.world);
        const Vec origin = Point(inverse, iPosition), up = Unit(Direction(inverse, {0, 1, 0}));
        double best = 1e8;
        int kept = -1;
        Vec keptPoint{};
        for (int f = 0; f < int(iFloor.faces.size()); ++f) {
            const Vec &a = iFloor.vertices[iFloor.faces[f].a], &b = iFloor.vertices[iFloor.faces[f].b],
                      &c = iFloor.vertices[iFloor.faces[f].c];
            const Vec n = Unit(Cross(Sub(b, a), Sub(c, a)));
            // Up and the normal are both unit vectors, so this is the cosine of the slope, and a
            // smaller cosine means a steeper face. Faces looking down have a negative one and drop
            // out along with the walls.
            const double slope = Dot(up, n);
            // The mesh's face normals are about 12 bits long.
            unsure |= std::fabs(slope - limitCosine) < kSlopeHair;
            if (slope < limitCosine)
                continue;
            // Distance along up from the point to the face's plane, positive above. The divisor is
            // at least limitCosine, which stays above 0 for limit angles below a right angle.
            // Under a scaled placement t is a length of the mesh's space, not of the world.
            const double t = Dot(n, Sub(a, origin)) / Dot(n, up);
            const Vec p = {origin[0] + t * up[0], origin[1] + t * up[1], origin[2] + t * up[2]};
            // Signed areas of the point against each edge, over the face's.
            const double area = Dot(Cross(Sub(b, a), Sub(c, a)), n);
            // The three weights add up to 1, so the last follows from the others. At a triangle's
            // centre each is 1/3; outside, at least one is negative.
            const double wa = Dot(Cross(Sub(b, p), Sub(c, p)), n) / area,
                         wb = Dot(Cross(Sub(c, p), Sub(a, p)), n) / area, wc = 1 - wa - wb;
            const double margin = std::min({wa, wb, wc});
            // A weight near 0 puts the hit on a border, where float and double may disagree on
            // whether the face is hit.
            Near(margin, 0);
            if (margin < 0)
                continue;
            Near(std::fabs(t), best);
            // With first contact, the first face hit in index order ends the loop, even if a later
            // one is nearer. Otherwise the smallest distance on either side wins, and equal ones
            // leave the earlier face.
            if (iFloor.first || std::fabs(t) < best) {
                best = std::fabs(t);
                kept = f;
                keptPoint = p;
                if (iFloor.first)
                    break;
            }
        }
        if (kept < 0)
            return false;
        const FloorFace &face = iFloor.faces[kept];
        const Vec n = Cross(Sub(iFloor.vertices[face.b], iFloor.vertices[face.a]),
                            Sub(iFloor.vertices[face.c], iFloor.vertices[face.a]));
        // The normal is made unit again because the placement's scale changes its length. The line
        // searched is vertical in the world, so the difference in height is the whole distance.
        oHit = {iFloor.id, kept, Unit(Direction(iFloor.world, Unit(n))),
                Point(iFloor.world, keptPoint)[1] - iPosition[1]};
        return true;
    }
};

// Floor and face must match exactly; distance and normal may differ by what float loses against
// double.
void ExpectHit(const FloorHit &iActual, const Hit &iExpected, const char *iWhich) {
    SCOPED_TRACE(iWhich);
    EXPECT_EQ(iActual.m_Floor, iExpected.floor);
    EXPECT_EQ(iActual.m_FaceIndex, iExpected.face);
    EXPECT_NEAR(iActual.m_Distance, iExpected.distance, 1e-4);
    for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(iActual.m_Normal[j], iExpected.normal[j], 1e-4);
}

class FloorNearest : public FloorFixture {
protected:
    // A world matrix turned up to 0.6 rad off the vertical, scaled 0.5 to 2
    // on each axis, some axes mirrored.
    YxMatrix RandomPlacement(std::mt19937 &ioRandom) {
        std::uniform_real_distribution<float> unit(-1, 1), scale(0.5f, 2.0f);
        YxMatrix turn, scaled;
        // The axis has a small y part, so the turn mostly tilts the floor instead of spinning it
        // about the vertical.
        Yx3DMatrixFromRotation(turn,
                               Normalize(YxVector(unit(ioRandom), 0.2f * unit(ioRandom), unit(ioRandom))),
                               0.6f * unit(ioRandom));
        scaled.SetIdentity();
        // About one axis in five is mirrored, as unit falls below -0.6 in a fifth of its range.
        // The scale stays at 0.5 or more, so the matrix can be inverted.
        for (int i = 0; i < 3; ++i)
            scaled[i][i] = scale(ioRandom) * (unit(ioRandom) < -0.6f ? -1 : 1);
        YxMatrix world;
        Yx3DMultiplyMatrix(world, turn, scaled);
        world[3] = YxVector4(4 * unit(ioRandom), 2 * unit(ioRandom), 4 * unit(ioRandom), 1);
        return world;
    }
};

TEST_F(FloorNearest, RandomFloorsAgreeWithABruteForceSearchInDoubles) {
    // The fixed seed repeats the same floors and points from run to run with a given standard
    // library.
    std::mt19937 random(115);
    std::uniform_real_distribution<float> unit(-1, 1);
    std::vector<Oracle::Floor> floors;
    for (int i = 0; i < 8; ++i) {
        std::vector<YxVector> vertices;
        std::vector<FloorFace> faces;
        // Loose triangles of every slope, some facing down.
        for (int f = 0; f < 40; ++f) {
            const YxVector centre(2 * unit(random), 0.5f * unit(random), 2 * unit(random));
            for (int k = 0; k < 3; ++k)
                vertices.push_back(centre + YxVector(unit(random), 0.4f * unit(random), unit(random)));
            // Each face has three vertices of its own, so face f uses 3f to 3f + 2 and no edge is
            // shared.
            faces.push_back({3 * f, 3 * f + 1, 3 * f + 2});
        }
        // Floors 0, 3 and 6 use first contact, so both ways of choosing a face are compared.
        ZM3dEntity *floor = MakeFloor(MakeMesh(vertices, faces), YxVector(0, 0, 0), 0, i % 3 == 0);
        floor->SetWorldMatrix(RandomPlacement(random));
        // The matrix is read back from the entity, so the oracle works from exactly what the
        // manager sees. The floors must be copied in the order they are declared, as order settles
        // ties.
        Oracle::Floor copy = {floor->GetID(), {}, {}, faces, i % 3 == 0};
        for (int r = 0; r < 4; ++r)
            copy.world[r] = {floor->GetWorldMatrix()[r].x, floor->GetWorldMatrix()[r].y,
                             floor->GetWorldMatrix()[r].z};
        for (const YxVector &v : vertices)
            copy.vertices.push_back(ToVec(v));
        floors.push_back(copy);
    }

    int sure = 0, hits[3] = {};
    const int samples = 600;
    for (int s = 0; s < samples; ++s) {
        const YxVector position(5 * unit(random), 4 * unit(random), 5 * unit(random));
        // The limit is taken from the manager, and unsure starts as false for this sample.
        Oracle oracle = {std::cos(double(m_Floors->GetLimitAngle()))};
        Hit up, down;
        const int expected = oracle.Search(floors, ToVec(position), up, down);
        if (oracle.unsure)
            continue;
        ++sure;
        ++hits[expected];
        FloorNearestInfo info;
        SCOPED_TRACE(s);
        ASSERT_EQ(m_Floors->GetNearestFloors(position, &info), expected);
        ExpectHit(info.m_Up, up, "upper");
        ExpectHit(info.m_Down, down, "lower");
    }
    // Without these counts the comparison could pass while skipping nearly all samples or meeting
    // one kind of answer. At least 541 of the 600 must be sure, and each of the three results must
    // turn up often.
    EXPECT_GT(sure, samples * 9 / 10);
    EXPECT_GT(hits[0], 20);
    EXPECT_GT(hits[1], 50);
    EXPECT_GT(hits[2], 50);
}

TEST_F(FloorNearest, WithoutFloorsNothingIsFound) {
    // A marker that is not null and is not followed, so the reset to null can be seen. The other
    // three also start away from their empty values.
    ZM3dEntity *floor = reinterpret_cast<ZM3dEntity *>(1);
    int face = 7;
    YxVector normal(1, 1, 1);
    float distance = 3;
    EXPECT_EQ(m_Floors->GetNearestFloor(YxVector(0, 0, 0), &floor, &face, &normal, &distance),
              ZMFLOOR_NOFLOOR);
    EXPECT_EQ(floor, nullptr);
    EXPECT_EQ(face, -1);
    EXPECT_EQ(normal, YxVector(0, 0, 0));
    EXPECT_EQ(distance, 100000000.0f);
}

TEST_F(FloorNearest, APointOnAFaceIsOnTheLowerFloor) {
    ZM3dEntity *square = MakeSquare(0, 0, 10);
    ZM3dEntity *floor = nullptr;
    int face = -1;
    YxVector normal;
    float distance = 1;
    // The square is split along x = z, and (2, 7) lies on the side of face 0. A distance of 0
    // counts as below.
    EXPECT_EQ(m_Floors->GetNearestFloor(YxVector(2, 0, 7), &floor, &face, &normal, &distance), ZMFLOOR_DOWN);
    EXPECT_EQ(floor, square);
    EXPECT_EQ(face, 0);
    EXPECT_EQ(normal, YxVector(0, 1, 0));
    EXPECT_EQ(distance, 0.0f);
}

TEST_F(FloorNearest, BetweenTwoFloorsAtEqualDistancesTheUpperOneIsNearer) {
    MakeSquare(0, 0, 10, -1);
    ZM3dEntity *upper = MakeSquare(0, 0, 10, 1);
    FloorNearestInfo info;
    EXPECT_EQ(m_Floors->GetNearestFloors(YxVector(5, 0, 5), &info), ZMFLOOR_UP);
    EXPECT_EQ(info.m_Up.m_Floor, upper->GetID());
    EXPECT_EQ(info.m_Down.m_Distance, -1.0f);
    EXPECT_EQ(info.m_Up.m_Distance, 1.0f);
}

TEST_F(FloorNearest, OfTwoFloorsAtOneHeightTheFirstDeclaredKeepsTheHit) {
    ZM3dEntity *first = MakeSquare(0, 0, 10, -1);
    MakeSquare(0, 0, 10, -1);
    FloorNearestInfo info;
    // The two squares coincide, so order alone decides. The upper side stays empty with ID 0, face
    // -1 and the distance 1e8.
    EXPECT_EQ(m_Floors->GetNearestFloors(YxVector(5, 0, 5), &info), ZMFLOOR_DOWN);
    EXPECT_EQ(info.m_Down.m_Floor, first->GetID());
    EXPECT_EQ(info.m_Up.m_Floor, ZM_ID(0));
    EXPECT_EQ(info.m_Up.m_FaceIndex, -1);
    EXPECT_EQ(info.m_Up.m_Distance, 100000000.0f);
}

TEST_F(FloorNearest, FacesSteeperThanTheLimitAngleAreWalls) {
    // The square is turned about the x axis, so the tilt is its slope. 1.50 rad is about 86
    // degrees and fails a limit of 80, where 1.30, about 74, passes; a limit of 1.2 rejects that
    // too. The limit of 2.0 is cut to a right angle, which lets 1.50 through.
    struct Case {
        float tilt;
        float limit;
        int code;
    } cases[] = {{1.50f, 1.3962635f, ZMFLOOR_NOFLOOR},
                 {1.30f, 1.3962635f, ZMFLOOR_DOWN},
                 {1.30f, 1.2f, ZMFLOOR_NOFLOOR},
                 {1.50f, 2.0f, ZMFLOOR_DOWN}};
    ZM3dEntity *square =
        MakeFloor(MakeMesh({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}}, {{0, 1, 2}, {0, 2, 3}}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tilt);
        YxMatrix turn;
        Yx3DMatrixFromRotation(turn, YxVector(1, 0, 0), c.tilt);
        square->SetWorldMatrix(turn);
        m_Floors->SetLimitAngle(c.limit);
        FloorNearestInfo info;
        // At a tilt of 1.50 the square reaches just 5 * cos(1.50), about 0.35, to each side in z,
        // so the point must stay this close to the axis to be over it.
        EXPECT_EQ(m_Floors->GetNearestFloors(YxVector(0, 5, 0.01f), &info), c.code);
    }
}

TEST_F(FloorNearest, TheLimitAngleStaysWithinARightAngle) {
    const std::pair<float, float> cases[] = {{2.0f, 1.5707964f}, {-1.0f, 0.0f}, {0.5f, 0.5f}};
    for (auto [given, kept] : cases) {
        m_Floors->SetLimitAngle(given);
        EXPECT_EQ(m_Floors->GetLimitAngle(), kept);
    }
}

TEST_F(FloorNearest, ABoxFloorIsHitOnItsBoxAsFaceZero) {
    ZMMesh *box = ZMCreateTestBoxMesh(&Context(), "Box", YxBbox(YxVector(-1, -1, -1), YxVector(1, 1, 1)));
    ZM3dEntity *floor = MakeFloor(box, YxVector(0, 0, 0), ZMFLOOR_BOX);
    FloorNearestInfo info;
    // Over the box's sixth face: the faces would give face 11.
    EXPECT_EQ(m_Floors->GetNearestFloors(YxVector(0.5f, 3, 0.2f), &info), ZMFLOOR_DOWN);
    EXPECT_EQ(info.m_Down.m_Floor, floor->GetID());
    EXPECT_EQ(info.m_Down.m_FaceIndex, 0);
    // The box's entry normal lies on the line, whichever way it faces.
    EXPECT_EQ(std::fabs(info.m_Down.m_Normal.y), 1.0f);
    // The top is at 1 and the point at 3, hence -2.
    EXPECT_FLOAT_EQ(info.m_Down.m_Distance, -2);

    // Declaring the entity again switches its geometry in place. The same point now hits a face of
    // the mesh, whose index is above 0.
    m_Floors->AddFloorObject(floor, ZMFLOOR_FACES, TRUE, 0, FALSE, FALSE);
    EXPECT_EQ(m_Floors->GetNearestFloors(YxVector(0.5f, 3, 0.2f), &info), ZMFLOOR_DOWN);
    EXPECT_GT(info.m_Down.m_FaceIndex, 0);
}

TEST_F(FloorNearest, FirstContactTakesTheFirstFaceHitInFaceOrder) {
    // Face 0 lies lower than face 1, both under the point.
    const std::vector<YxVector> vertices = {{0, -2, 0}, {0, -2, 10}, {10, -2, 0},
                                            {0, -1, 0}, {0, -1, 10}, {10, -1, 0}};
    ZMMesh *mesh = MakeMesh(vertices, {{0, 1, 2}, {3, 4, 5}});
    ZM3dEntity *floor = MakeFloor(mesh, YxVector(0, 0, 0), ZMFLOOR_FACES, TRUE);
    FloorNearestInfo info;
    m_Floors->GetNearestFloors(YxVector(1, 0, 1), &info);
    // First contact gives face 0 at -2 although face 1 is nearer at -1. Declared again without it,
    // the same floor gives face 1.
    EXPECT_EQ(info.m_Down.m_FaceIndex, 0);
    EXPECT_FLOAT_EQ(info.m_Down.m_Distance, -2);
    m_Floors->AddFloorObject(floor, ZMFLOOR_FACES, TRUE, 0, FALSE, FALSE);
    m_Floors->GetNearestFloors(YxVector(1, 0, 1), &info);
    EXPECT_EQ(info.m_Down.m_FaceIndex, 1);
    EXPECT_FLOAT_EQ(info.m_Down.m_Distance, -1);
}

TEST_F(FloorNearest, ANaNPositionFindsNothingAndLeavesTheRecord) {
    MakeSquare(0, 0, 10);
    FloorNearestInfo info;
    // Filled beforehand because an empty record could not show whether the search had cleared it.
    info.m_Down = {77, 3, YxVector(1, 2, 3), -4};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One NaN in turn for each coordinate, as x and z decide which faces lie under the point and y
    // decides the distance.
    for (const YxVector &position : {YxVector(nan, 0, 5), YxVector(5, nan, 5), YxVector(5, 0, nan)}) {
        EXPECT_EQ(m_Floors->GetNearestFloors(position, &info), ZMFLOOR_NOFLOOR);
        EXPECT_EQ(info.m_Down.m_Floor, ZM_ID(77));
        EXPECT_EQ(info.m_Down.m_Normal, YxVector(1, 2, 3));
    }
}

TEST_F(FloorNearest, TheExcludedFloorAndFloorsWithoutFacesAreNotSearched) {
    ZM3dEntity *lower = MakeSquare(0, 0, 10, -3);
    ZM3dEntity *upper = MakeSquare(0, 0, 10, -1);
    // At -0.5 this floor would be the nearest if its placement counted without faces. The entity
    // after it carries the attribute but has no mesh at all.
    MakeFloor(MakeMesh({}, {}), YxVector(0, -0.5f, 0));
    ZMCreateTestEntity(&Context(), "No mesh", nullptr, YxVector(0, 0, 0))
        ->SetAttribute(m_Floors->GetFloorAttribute());
    FloorNearestInfo info;
    EXPECT_EQ(m_Floors->GetNearestFloors(YxVector(5, 0, 5), &info), ZMFLOOR_DOWN);
    EXPECT_EQ(info.m_Down.m_Floor, upper->GetID());
    // With the nearer floor excluded, the search goes on to the one behind it at -3 instead of
    // reporting none.
    EXPECT_EQ(m_Floors->GetNearestFloors(YxVector(5, 0, 5), &info, upper), ZMFLOOR_DOWN);
    EXPECT_EQ(info.m_Down.m_Floor, lower->GetID());
    EXPECT_FLOAT_EQ(info.m_Down.m_Distance, -3);
}

} // namespace
