/*
 * Sorts points into a flat array of cells and finds a stored point near a given one by searching
 * just the cells its tolerance box touches. Init must come first, since it sets the dimensions
 * from which the other methods compute a cell's place. A list is made with its cell's first point,
 * so null means an empty cell, and the grid owns the lists until Init or the destructor frees
 * them.
 */
#include "render/entities/ZMPointGrid.h"

#include <algorithm>
#include <cmath>

ZMPointGrid::~ZMPointGrid() {
    FreeLists();
}

void ZMPointGrid::FreeLists() {
    for (int i = 0; i < m_Cells.Size(); ++i) {
        delete m_Cells[i];
        m_Cells[i] = nullptr;
    }
}

void ZMPointGrid::Init(int iSizeX, int iSizeY, int iSizeZ) {
    m_SizeX = std::max(iSizeX, 0);
    m_SizeY = std::max(iSizeY, 0);
    m_SizeZ = std::max(iSizeZ, 0);
    m_SliceSize = m_SizeX * m_SizeY;
    m_CellCount = m_SliceSize * m_SizeZ;
    FreeLists();
    // The array never shrinks: a smaller grid uses its first entries, which FreeLists has just set
    // to null.
    if (m_Cells.Size() < m_CellCount) {
        m_Cells.Resize(m_CellCount);
        for (int i = 0; i < m_CellCount; ++i)
            m_Cells[i] = nullptr;
    }
}

void ZMPointGrid::AddPoint(const YxVector &iPoint) {
    const int x = static_cast<int>(iPoint.x), y = static_cast<int>(iPoint.y), z = static_cast<int>(iPoint.z);
    // Truncation brings (-1, 0) to cell 0: the test is on the point itself.
    if (!(iPoint.x >= 0 && iPoint.y >= 0 && iPoint.z >= 0) || x >= m_SizeX || y >= m_SizeY || z >= m_SizeZ)
        return;
    PointList *&cell = m_Cells[z * m_SliceSize + y * m_SizeX + x];
    if (!cell)
        cell = new PointList;
    cell->PushBack(iPoint);
}

// The box may span several cells: x = 2.95 with tolerance 0.1 searches cells 2 and 3. The result
// points into a cell's list, so Init invalidates it.
const YxVector *ZMPointGrid::FindNear(const YxVector &iPoint) const {
    const float t = m_Tolerance;
    int low[3], high[3];
    const int sizes[3] = {m_SizeX, m_SizeY, m_SizeZ};
    for (int axis = 0; axis < 3; ++axis) {
        low[axis] = std::max(0, static_cast<int>(iPoint[axis] - t));
        high[axis] = std::min(sizes[axis] - 1, static_cast<int>(iPoint[axis] + t));
    }
    for (int z = low[2]; z <= high[2]; ++z)
        for (int y = low[1]; y <= high[1]; ++y)
            for (int x = low[0]; x <= high[0]; ++x) {
                const PointList *cell = m_Cells[z * m_SliceSize + y * m_SizeX + x];
                for (int i = 0; cell && i < cell->Size(); ++i) {
                    const YxVector &q = (*cell)[i];
                    if (std::fabs(q.x - iPoint.x) <= t && std::fabs(q.y - iPoint.y) <= t &&
                        std::fabs(q.z - iPoint.z) <= t)
                        return &q;
                }
            }
    return nullptr;
}
