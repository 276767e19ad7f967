#pragma once
// A found grid path: segments of squares, each on one grid, kept from the
// goal end to the start end. It is walked from the last segment down to the
// first and, inside a segment, from its first square on; reversing it walks
// it from the goal back.

#include "foundation/math/YxVector.h"

#include <memory>
#include <vector>

class ZMContext;
class ZMCurve;
class ZMDataArray;
class ZMGrid;
class GridLinker;

class GridPathSegment {
public:
    GridPathSegment(ZMGrid *iGrid, float iCost) : grid(iGrid), cost(iCost) {}

    int GetSquareCount() const { return static_cast<int>(squares.size()); }
    // The index-th square in the segment's current direction.
    int GetSquare(int iIndex) const {
        return reversed ? squares[squares.size() - 1 - iIndex] : squares[iIndex];
    }

    ZMGrid *grid;
    int gridId = 0;
    // From the start to a linker, or from a linker to the goal: that linker.
    // Between two linkers: the one reached, then the one left.
    GridLinker *linker = nullptr;
    GridLinker *secondLinker = nullptr;
    // Square indices x + y x width, in the direction of travel.
    std::vector<int> squares;
    // Step costs summed: 1.0 straight, 1.414 diagonal.
    float cost;
    bool reversed = false;
    int pathId = 0;
};

class GridPath {
public:
    int GetSegmentCount() const { return static_cast<int>(m_Segments.size()); }
    GridPathSegment *GetSegment(int iIndex) const {
        return m_Segments[reversed ? m_Segments.size() - 1 - iIndex : iIndex].get();
    }
    // Both take the segment over and add its cost and 1.0 to the length.
    void Append(GridPathSegment *iSegment);
    void Prepend(GridPathSegment *iSegment);
    // Takes every segment of the other path in its order, and its goal and
    // obstacle settings; the other keeps no segment.
    void TakeFrom(GridPath &ioOther);
    void Reverse();
    void Clear();
    // Every square in travel order, with its grid.
    template <class Visit> void ForEachSquare(Visit iVisit) const {
        for (int segment = GetSegmentCount() - 1; segment >= 0; --segment) {
            const GridPathSegment *walked = GetSegment(segment);
            for (int square = 0; square < walked->GetSquareCount(); ++square)
                iVisit(walked->grid, walked->GetSquare(square));
        }
    }

    YxVector goal;
    float length = 0.0f;
    bool reversed = false;
    bool linkersAsObstacles = false;
    int obstacleLayer = 0;
    int threshold = 0;

private:
    std::vector<std::unique_ptr<GridPathSegment>> m_Segments;
};

// The centre of every square of the path, in travel order, into column 0 of
// rows 0, 1, ...; rows are appended when missing and later ones left alone.
void WriteGridPathPoints(const GridPath &iPath, ZMDataArray *ioArray);
// Control point i of the curve at square i's centre, made linear; points are
// created dynamic without name when missing, and those left over are
// removed and destroyed.
void WriteGridPathCurve(ZMContext *iContext, const GridPath &iPath, ZMCurve *ioCurve);
