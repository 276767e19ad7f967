/*
 * Checks paths put together from hand-made segments: their length, their order when reversed or
 * taken over, their points written to an array or a curve, and the shortening of their squares by
 * straight lines. Segments are walked from the highest index down to 0. One that is appended is
 * therefore walked first and one that is prepended is walked last, which is why the tests append
 * from the goal back towards the start. The shortening needs Build to have run, and its random
 * test also runs a square search in a slot of the engine.
 */
#include "GridPathFixture.h"

#include "blocks/grids/GridPath.h"
#include "engine/core/ZMDataArray.h"
#include "render/entities/ZMCurve.h"

#include <algorithm>
#include <cmath>

namespace {

using GridPathTest = GridPathFixture;

// The segment is handed to a GridPath through Append or Prepend, and the tests never delete it
// themselves.
GridPathSegment *Segment(ZMGrid *iGrid, float iCost, std::vector<int> iSquares) {
    auto *segment = new GridPathSegment(iGrid, iCost);
    segment->squares = std::move(iSquares);
    return segment;
}

// Squares come in walking order. One that ends a segment and starts the next appears twice.
std::vector<int> TravelOrder(const GridPath &iPath) {
    std::vector<int> squares;
    iPath.ForEachSquare([&](ZMGrid *, int iSquare) { squares.push_back(iSquare); });
    return squares;
}

TEST_F(GridPathTest, LengthCountsOneMorePerSegment) {
    ZMGrid *grid = NewGrid(4, 4);
    GridPath path;
    path.Append(Segment(grid, 2.414f, {0, 1, 6}));
    // 2.414 + 1, and after the second segment 3.414 + 1.0 + 1 = 5.414.
    EXPECT_FLOAT_EQ(path.length, 3.414f);
    path.Prepend(Segment(grid, 1.0f, {6, 7}));
    EXPECT_FLOAT_EQ(path.length, 5.414f);
    EXPECT_EQ(TravelOrder(path), (std::vector<int>{0, 1, 6, 6, 7}));
}

TEST_F(GridPathTest, ReversingTwiceGivesTheFirstOrder) {
    ZMGrid *grid = NewGrid(4, 4);
    GridPath path;
    path.Append(Segment(grid, 1.0f, {2, 3}));
    path.Append(Segment(grid, 2.0f, {0, 1, 2}));
    const std::vector<int> first = TravelOrder(path);
    EXPECT_EQ(first, (std::vector<int>{0, 1, 2, 2, 3}));
    path.Reverse();
    EXPECT_EQ(TravelOrder(path), (std::vector<int>{3, 2, 2, 1, 0}));
    EXPECT_EQ(path.GetSegment(0)->GetSquare(0), 2) << "segment 0 is the back of the vector, read backwards";
    path.Reverse();
    EXPECT_EQ(TravelOrder(path), first);
    // Reversal is a flag on the segment, so a second one has to clear it again.
    EXPECT_FALSE(path.GetSegment(0)->reversed);
}

TEST_F(GridPathTest, TakingAnotherPathMovesItsSegmentsInItsOrder) {
    ZMGrid *grid = NewGrid(4, 4);
    GridPath other;
    other.Append(Segment(grid, 1.0f, {2, 3}));
    other.Append(Segment(grid, 2.0f, {0, 1, 2}));
    // Reversed before it is taken, because two segments in plain order would not show whether
    // TakeFrom respects the reversal.
    other.Reverse();
    other.goal = YxVector(1, 2, 3);
    other.linkersAsObstacles = true;
    other.obstacleLayer = 5;
    other.threshold = 40;
    GridPath path;
    path.TakeFrom(other);
    EXPECT_EQ(other.GetSegmentCount(), 0);
    ASSERT_EQ(path.GetSegmentCount(), 2);
    EXPECT_EQ(path.GetSegment(0)->cost, 2.0f) << "the other's index 0, honouring its reversal";
    // Costs 1.0 and 2.0 plus one for each of the two segments.
    EXPECT_FLOAT_EQ(path.length, 5.0f);
    EXPECT_EQ(path.goal, YxVector(1, 2, 3));
    EXPECT_TRUE(path.linkersAsObstacles);
    EXPECT_EQ(path.obstacleLayer, 5);
    EXPECT_EQ(path.threshold, 40);
    path.Clear();
    EXPECT_EQ(path.GetSegmentCount(), 0);
}

TEST_F(GridPathTest, PointsFillRowsAndLeaveTheRest) {
    ZMGrid *grid = NewGrid(4, 4, YxVector(10, 0, 0));
    auto *array = static_cast<ZMDataArray *>(Context().CreateObject(ZMCID_DATAARRAY, "Points"));
    array->InsertColumn(-1, ZMARRAYTYPE_PARAMETER, "Position", GUID_VECTOR);
    // Fills all eight rows first, so that a row the path does not write can be told from one that
    // it does.
    const YxVector marker(-7, -7, -7);
    for (int row = 0; row < 8; ++row) {
        array->InsertRow(-1);
        array->SetElementValue(row, 0, const_cast<YxVector *>(&marker), sizeof marker);
    }
    GridPath path;
    // Appended first and so walked last: the points come out as 0, 1, 5 and then 5, 9.
    path.Append(Segment(grid, 2.0f, {5, 9}));
    path.Append(Segment(grid, 3.0f, {0, 1, 5}));
    WriteGridPathPoints(path, array);
    ASSERT_EQ(array->GetRowCount(), 8);
    const int expected[] = {0, 1, 5, 5, 9};
    for (int row = 0; row < 8; ++row) {
        YxVector value;
        array->GetElementValue(row, 0, &value);
        // Starts as the marker, so rows 5 to 7 are expected to be untouched. Rows below 5 get the
        // centre of their square, such as 9 at x = 9 % 4 = 1, y = 9 / 4 = 2.
        YxVector centre = marker;
        if (row < 5)
            grid->Get3dPosFrom2dCoords(&centre, expected[row] % 4, expected[row] / 4);
        EXPECT_EQ(value, centre) << row;
    }

    auto *shortArray = static_cast<ZMDataArray *>(Context().CreateObject(ZMCID_DATAARRAY, "Short"));
    shortArray->InsertColumn(-1, ZMARRAYTYPE_PARAMETER, "Position", GUID_VECTOR);
    WriteGridPathPoints(path, shortArray);
    EXPECT_EQ(shortArray->GetRowCount(), 5) << "rows are added as needed";
}

TEST_F(GridPathTest, CurveReusesPointsAndDestroysTheLeftOvers) {
    ZMGrid *grid = NewGrid(4, 4);
    auto *curve = static_cast<ZMCurve *>(Context().CreateObject(ZMCID_CURVE, "Curve"));
    // The ids are kept because the last three points are destroyed below: an id can still be
    // looked up then, while a pointer would dangle.
    std::vector<ZM_ID> ids;
    for (int index = 0; index < 8; ++index) {
        auto *point = static_cast<ZMCurvePoint *>(Context().CreateObject(ZMCID_CURVEPOINT, "Point"));
        curve->AddControlPoint(point);
        ids.push_back(point->GetID());
    }
    GridPath path;
    path.Append(Segment(grid, 4.0f, {0, 1, 2, 3, 7}));
    WriteGridPathCurve(&Context(), path, curve);
    ASSERT_EQ(curve->GetControlPointCount(), 5);
    for (int index = 0; index < 5; ++index) {
        // The same ids in the same places show that the points were moved, not replaced.
        EXPECT_EQ(curve->GetControlPoint(index)->GetID(), ids[index]);
        EXPECT_TRUE(curve->GetControlPoint(index)->IsLinear());
    }
    for (int index = 5; index < 8; ++index)
        EXPECT_EQ(Context().GetObject(ids[index]), nullptr) << index;
    YxVector position, centre;
    curve->GetControlPoint(4)->GetPosition(&position);
    // The fifth square is 7, which is x = 3, y = 1 on a grid 4 wide.
    grid->Get3dPosFrom2dCoords(&centre, 3, 1);
    EXPECT_EQ(position, centre);

    path.Append(Segment(grid, 1.0f, {11, 15}));
    WriteGridPathCurve(&Context(), path, curve);
    // Two squares of the new segment and five of the old one, so two points have to be created on
    // top of the five left.
    ASSERT_EQ(curve->GetControlPointCount(), 7);
    curve->GetControlPoint(0)->GetPosition(&position);
    grid->Get3dPosFrom2dCoords(&centre, 3, 2);
    EXPECT_EQ(position, centre) << "the last segment is walked first";
    ZMCurvePoint *created = curve->GetControlPoint(6);
    EXPECT_EQ(std::find(ids.begin(), ids.end(), created->GetID()), ids.end());
    EXPECT_TRUE(created->IsDynamic());
    EXPECT_EQ(created->GetName(), nullptr);
    EXPECT_TRUE(created->IsLinear());
    created->GetPosition(&position);
    grid->Get3dPosFrom2dCoords(&centre, 3, 1);
    EXPECT_EQ(position, centre);
}

// The Part's column walk, rewritten here: the squares a line between two
// squares is checked on.
std::vector<int> CheckedSquares(int iWidth, int iCount, int iFrom, int iTo) {
    std::vector<int> squares;
    int xA = iFrom % iWidth, yA = iFrom / iWidth, xB = iTo % iWidth, yB = iTo / iWidth;
    auto rows = [&](int iColumn, int iLow, int iHigh, bool iEnds) {
        // On a falling line the rows come in the wrong order.
        if (iLow > iHigh)
            std::swap(iLow, iHigh);
        for (int row = iLow; row <= iHigh; ++row) {
            const int square = iColumn + row * iWidth;
            if (square >= 0 && square < iCount && (iEnds || (square != iFrom && square != iTo)))
                squares.push_back(square);
        }
    };
    // Handled apart, as the slope would divide by zero. Here both end squares are included.
    if (xA == xB) {
        rows(xA, yA, yB, true);
        return squares;
    }
    // The end points change places but iFrom and iTo do not, so both ends are still recognised and
    // left out.
    if (xA > xB) {
        std::swap(xA, xB);
        std::swap(yA, yB);
    }
    const double s = double(yB - yA) / (xB - xA);
    rows(xA, yA, yA + int(std::ceil(s / 2)), false);
    for (int c = xA + 1; c < xB; ++c)
        rows(c, int(std::trunc(yA + s * (c - 0.5 - xA))), int(std::ceil(yA + s * (c + 0.5 - xA))), false);
    rows(xB, int(std::ceil(yA + s * (xB - 0.5 - xA))), yB, false);
    return squares;
}

TEST_F(GridPathTest, OptimizedStepsAreClearLines) {
    ZMGrid *grid = NewGrid(30, 30);
    ZMLayer *walk = RandomWalk(grid, 17, 0.2f, 0.1f);
    ASSERT_EQ(Build(), 1);
    m_Paths.GrowSlots(1);
    GridSearchContext &context = *m_Paths.GetSlot(0);
    int skipping = 0;
    YxSrand(4);
    for (int trial = 0; trial < 30; ++trial) {
        const int from = YxRand() % 900, to = YxRand() % 900;
        // A slot is used again for each trial, in this order: Reset, Setup, StartSquareSearch,
        // then steps for as long as the result is that the time is spent.
        context.Reset();
        context.Setup(nullptr, YxVector(0, 0, 0), nullptr, YxVector(0, 0, 0), m_Walk, 100, 0, false, false, 1,
                      1000, 1, true, true, GridSearchIdle);
        context.StartSquareSearch(0, m_Paths.GetGridEntry(grid), from % 30, from / 30, to % 30, to / 30);
        int result;
        while ((result = context.SquareSearchStep(0)) == GRIDSQUARE_TIMESPENT)
            ;
        // Start and goal are drawn at random and may have no path between them; such trials are
        // skipped.
        if (result != GRIDSQUARE_FOUND)
            continue;
        GridPath path;
        path.Append(context.FillSegment(0, false));
        // A copy, since OptimizePath changes the squares of this same segment.
        const std::vector<int> found = path.GetSegment(0)->squares;
        m_Paths.OptimizePath(path, m_Walk, 100, false);
        const std::vector<int> &optimized = path.GetSegment(0)->squares;
        EXPECT_EQ(optimized.front(), found.front());
        EXPECT_EQ(optimized.back(), found.back());
        for (std::size_t at = 0; at + 1 < optimized.size(); ++at) {
            auto a = std::find(found.begin(), found.end(), optimized[at]);
            auto b = std::find(found.begin(), found.end(), optimized[at + 1]);
            ASSERT_NE(a, found.end());
            ASSERT_GT(b, a) << "kept in order";
            // Neighbours in the found path are steps of the search itself. Only a jump over
            // squares rests on the line check.
            if (b == std::next(a))
                continue;
            ++skipping;
            for (int square : CheckedSquares(30, 900, optimized[at], optimized[at + 1]))
                EXPECT_LE(Get(walk, square % 30, square / 30), 100u)
                    << optimized[at] << " -> " << optimized[at + 1];
        }
    }
    // Without enough jumps the loop would have checked next to nothing.
    EXPECT_GT(skipping, 10);
}

TEST_F(GridPathTest, OptimizingChecksTheRightSquares) {
    ZMGrid *grid = NewGrid(5, 5);
    ZMLayer *walk = Layer(grid, m_Walk);
    ASSERT_EQ(Build(), 1);
    auto optimize = [&](std::vector<int> iSquares) {
        GridPath path;
        // A new path for each call, so no result carries over. Only the layer values stay from one
        // call to the next.
        path.Append(Segment(grid, 0.0f, iSquares));
        m_Paths.OptimizePath(path, m_Walk, 10, false);
        return path.GetSegment(0)->squares;
    };
    EXPECT_EQ(optimize({0, 1, 2, 3, 4}), (std::vector<int>{0, 4})) << "straight and clear";
    EXPECT_EQ(optimize({0, 6, 12, 18, 24}), (std::vector<int>{0, 24}));
    // Same column: both end squares are checked.
    Set(walk, 2, 2, 11);
    // 2 and 12 lie in column 2, at rows 0 and 2. The wall on 12 is an end of the line and still
    // blocks it.
    EXPECT_EQ(optimize({2, 8, 12}), (std::vector<int>{2, 8, 12}));
    Set(walk, 2, 2, 0);
    Set(walk, 2, 0, 11);
    EXPECT_EQ(optimize({2, 8, 12}), (std::vector<int>{2, 8, 12}));
    Set(walk, 2, 0, 10);
    EXPECT_EQ(optimize({2, 8, 12}), (std::vector<int>{2, 12})) << "a value equal to the threshold is clear";
    // Across columns the ends are not checked, the squares between are.
    Set(walk, 2, 1, 11);
    // Square 7 is over the threshold but is an end of the line from (0, 0) to (2, 1), so the line
    // is taken.
    EXPECT_EQ(optimize({0, 1, 7}), (std::vector<int>{0, 7}));
    Set(walk, 1, 1, 11);
    // Square 6 is now over the threshold as well. It lies between the ends in column 1, so 1 has
    // to stay.
    EXPECT_EQ(optimize({0, 1, 7}), (std::vector<int>{0, 1, 7}));
}

TEST_F(GridPathTest, LinkersBlockOptimizedLinesWhenTheyAreObstacles) {
    ZMGrid *grid = NewGrid(5, 1);
    Set(Layer(grid, m_LinkA), 2, 0, GRIDLINKER_DOOR);
    Layer(grid, m_Walk);
    ASSERT_EQ(Build(), 1);
    GridPath path;
    GridPathSegment *segment = Segment(grid, 4.0f, {0, 1, 2, 3, 4});
    // Set by hand because square nodes keep their linkers by grid id, and the door has to be found
    // under the right one.
    segment->gridId = m_Paths.GetGridEntry(grid)->id;
    path.Append(segment);
    m_Paths.OptimizePath(path, m_Walk, 254, true);
    // From 0 a line may end on the door at 2 but not go on to 3 or 4, since the ends are not
    // checked and the squares between are.
    EXPECT_EQ(segment->squares, (std::vector<int>{0, 2, 4})) << "no line passes over the door square";
    // Works on the three squares left by the first call and drops the door square as well.
    m_Paths.OptimizePath(path, m_Walk, 254, false);
    EXPECT_EQ(segment->squares, (std::vector<int>{0, 4}));
}

} // namespace
