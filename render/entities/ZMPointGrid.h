#pragma once
// A uniform grid of cells, each holding the points that fall in it, that
// answers quickly whether a point already lies near a position. Positions
// are in grid units: cell (i, j, k) covers [i, i + 1) x [j, j + 1) x [k, k + 1).

#include "foundation/containers/XArray.h"
#include "foundation/math/YxVector.h"

class ZMPointGrid {
public:
    ZMPointGrid() = default;
    // Frees every cell's list.
    ~ZMPointGrid();
    ZMPointGrid(const ZMPointGrid &) = delete;
    ZMPointGrid &operator=(const ZMPointGrid &) = delete;

    // Sizes the grid and empties every cell. Lists of an earlier content
    // are freed (the cells are emptied, not leaked).
    void Init(int iSizeX, int iSizeY, int iSizeZ);
    // The point must lie inside the grid; one outside is not kept.
    void AddPoint(const YxVector &iPoint);
    // The first stored point (cells by z, then y, then x, points in order
    // of insertion) within the tolerance of iPoint on every axis; null when
    // none.
    const YxVector *FindNear(const YxVector &iPoint) const;

    int GetSizeX() const { return m_SizeX; }
    int GetSizeY() const { return m_SizeY; }
    int GetSizeZ() const { return m_SizeZ; }

    // Half-width of the search box, in grid units; set by the owner.
    float m_Tolerance = 0.1f;

private:
    typedef XArray<YxVector> PointList;
    void FreeLists();

    XArray<PointList *> m_Cells;
    int m_SizeX = 0;
    int m_SizeY = 0;
    int m_SizeZ = 0;
    int m_SliceSize = 0;
    int m_CellCount = 0;
};
