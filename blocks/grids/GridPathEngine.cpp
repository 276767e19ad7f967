/*
 * Builds a graph of the linkers found on the scene's grids and searches for shortest ways across
 * the squares of one grid. Build drops the old graph, takes the grids in, makes the square nodes,
 * connects the linkers and then stores the path costs between linkers that share a grid. The
 * square nodes are shared by all grids and hold one search record per slot, so a slot has to be
 * cleared before a new search uses it. OptimizePath works on finished paths and removes squares
 * that a straight line can skip.
 */
#include "blocks/grids/GridPathEngine.h"

#include "blocks/grids/GridSearchContext.h"
#include "engine/core/ZMAttributeManager.h"
#include "render/entities/ZMGrid.h"
#include "render/entities/ZMGridManager.h"

#include <algorithm>
#include <cmath>

namespace {

// Straight-line distance in squares, used as the estimate of the remaining cost: 3 columns and 4
// rows apart give 5.
float SquareDistance(int iX0, int iY0, int iX1, int iY1) {
    const float dx = static_cast<float>(iX1 - iX0);
    const float dy = static_cast<float>(iY1 - iY0);
    return std::sqrt(dx * dx + dy * dy);
}

// Null when the grid lacks the layer; the search then reads each square as 0, and the line test
// finds no obstacle value.
const ZMSquare *LayerValues(ZMGrid *iGrid, int iLayerType) {
    ZMLayer *layer = iGrid->GetLayer(iLayerType);
    return layer ? layer->GetSquareArray() : nullptr;
}

} // namespace

GridPathEngine::GridPathEngine(ZMGridManagerBase *iGrids, ZMMessageManager *iMessages,
                               ZMAttributeManager *iAttributes)
    : m_Grids(iGrids), m_Messages(iMessages), m_Attributes(iAttributes),
      m_ObstacleAttribute(iAttributes ? iAttributes->GetAttributeTypeByName("Path Finding Obstacle") : -1) {}

// Followers are deleted without being stopped: the objects they would
// show again may already be gone.
GridPathEngine::~GridPathEngine() {
    // m_Linkers is the owning list; the grid entries and square nodes hold plain pointers to the
    // same linkers and must not delete them.
    for (GridLinker *linker : m_Linkers)
        delete linker;
    for (auto it = m_KeptPaths.Begin(); it != m_KeptPaths.End(); ++it)
        delete it->value;
}

// FindPtr gives the address of the stored pointer, hence the second dereference; a grid that was
// not taken in gives null.
GridEntry *GridPathEngine::GetGridEntry(ZMGrid *iGrid) const {
    GridEntry *const *entry = m_GridTable.FindPtr(iGrid);
    return entry ? *entry : nullptr;
}

// Position of a layer type in the list last built with, or -1 when the type is out of range or was
// not in that list.
int GridPathEngine::GetLayerSlot(int iLayerType) const {
    return iLayerType >= 0 && iLayerType < static_cast<int>(m_LayerSlots.size()) ? m_LayerSlots[iLayerType]
                                                                                 : -1;
}

// Returns 0 and leaves the existing graph untouched when the scene has no grid, otherwise 1 after
// a full rebuild.
int GridPathEngine::Build(const std::vector<int> &iLayerTypes) {
    const int gridCount = m_Grids->GetGridObjectCount(GRID_FLAG_SCENE);
    if (gridCount == 0)
        return 0;
    Clear();
    // Set before any grid is taken, because TakeGrid sizes each linker's layerPaths from this
    // list.
    m_LayerTypes = iLayerTypes;
    for (int position = 0; position < gridCount; ++position) {
        ZMGrid *grid = m_Grids->GetGridObject(position, GRID_FLAG_SCENE);
        // A grid listed twice is taken once; a second entry would duplicate its linkers.
        if (!grid || GetGridEntry(grid))
            continue;
        for (int type : m_LayerTypes)
            if (grid->GetLayer(type)) {
                TakeGrid(grid);
                break;
            }
    }
    // Runs after all grids are taken, since the largest grid sets the node count and each node
    // needs a linker place per grid. With grids of 8 x 8 and 20 x 5 there are 100 nodes, and node
    // 23 is square (7, 2) of the first and (3, 1) of the second.
    for (int index = 0; index < m_LargestSquareCount; ++index)
        m_SquareNodes.push_back(std::make_unique<GridSquareNode>(index, m_SlotCount, GetGridCount()));
    // As a node stands for a square in several grids, its linker is filed under the grid's id.
    for (const auto &entry : m_Entries)
        for (GridLinker *linker : entry->linkers)
            m_SquareNodes[linker->x + linker->y * entry->grid->GetWidth()]->linkers[entry->id] = linker;
    Connect();
    PrecomputePaths();
    const int largestType =
        m_LayerTypes.empty() ? -1 : *std::max_element(m_LayerTypes.begin(), m_LayerTypes.end());
    // Inverts the type list: types {5, 2} give the table -1, -1, 1, -1, -1, 0. An empty list gives
    // an empty table, and negative types are left out because they cannot be an index.
    m_LayerSlots.assign(largestType + 1, -1);
    for (int position = 0; position < GetLayerCount(); ++position)
        if (m_LayerTypes[position] >= 0)
            m_LayerSlots[m_LayerTypes[position]] = position;
    m_GraphCleared = false;
    return 1;
}

// Makes the entry for one grid and a linker for each non-zero square of its linker layers. The
// table keeps a plain pointer to the entry, which stays valid when the unique_ptr is moved into
// m_Entries at the end.
void GridPathEngine::TakeGrid(ZMGrid *iGrid) {
    auto entry = std::make_unique<GridEntry>();
    entry->grid = iGrid;
    entry->id = GetGridCount();
    m_GridTable.Insert(iGrid, entry.get());
    const int width = iGrid->GetWidth();
    const int length = iGrid->GetLength();
    m_LargestSquareCount = std::max(m_LargestSquareCount, width * length);
    // Goes through all registered types and not just the ones being built for, because linker
    // layers are recognised by their guid.
    for (int type = 0; type < m_Grids->GetLayerTypeCount(); ++type) {
        ZMLayer *layer =
            m_Grids->GetLayerTypeGuid(type) == GRIDMANAGER_LINKER_GUID ? iGrid->GetLayer(type) : nullptr;
        if (!layer)
            continue;
        const int attribute = m_Attributes ? m_Attributes->GetAttributeTypeByName(layer->GetName()) : -1;
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < length; ++y) {
                ZMSquare value = 0;
                layer->GetValue(x, y, &value);
                if (value == 0)
                    continue;
                // Values up to GRIDLINKER_STARTEND are the kind itself; any larger value makes a
                // door.
                const int kind = value <= GRIDLINKER_STARTEND ? static_cast<int>(value) : GRIDLINKER_DOOR;
                auto *linker = new GridLinker(iGrid, x, y, type, kind);
                if (linker->IsDoor())
                    iGrid->Get3dPosFrom2dCoords(&linker->position, x, y);
                linker->attribute = attribute;
                // New linkers get the current slot count here; GrowSlots only reaches linkers that
                // already exist.
                linker->ResizeSlots(m_SlotCount);
                linker->layerPaths.resize(m_LayerTypes.size());
                for (std::size_t position = 0; position < m_LayerTypes.size(); ++position)
                    linker->layerPaths[position].layerType = m_LayerTypes[position];
                entry->linkers.push_back(linker);
                // This list owns the linker, the entry's list above only refers to it.
                m_Linkers.push_back(linker);
            }
    }
    m_Entries.push_back(std::move(entry));
}

// Links linkers with an equal layerIndex, on the same grid or across grids. Each ordered pair is
// visited, so two doors end up connected both ways, while other kinds get a one-way connection
// from a linker that leads out to one that is reachable.
void GridPathEngine::Connect() {
    for (GridLinker *from : m_Linkers)
        for (GridLinker *to : m_Linkers) {
            if (to == from || to->layerIndex != from->layerIndex)
                continue;
            if ((from->IsDoor() && to->IsDoor()) || (from->LeadsOut() && to->IsReachable()))
                from->connections.push_back(to);
        }
}

// For each built layer type, stores cost and largest square value between two linkers of one grid.
// Pairs with an equal layerIndex are left out, which also skips a linker paired with itself. The
// inner loop starts at the outer position, so each pair is searched once and the result is filed
// on both linkers.
void GridPathEngine::PrecomputePaths() {
    for (std::size_t first = 0; first < m_Linkers.size(); ++first) {
        GridLinker *from = m_Linkers[first];
        const int squares = from->grid->GetWidth() * from->grid->GetLength();
        for (int position = 0; position < GetLayerCount(); ++position)
            for (std::size_t second = first; second < m_Linkers.size(); ++second) {
                GridLinker *to = m_Linkers[second];
                if (to->grid != from->grid || to->layerIndex == from->layerIndex)
                    continue;
                // The search does not clear old records itself; leftover open or closed marks with
                // a low cost would make it reject good steps.
                ClearSquareRecords(0, squares);
                int largest = 0;
                const GridSearchRecord *reached = ShortestGridPath(from->grid, m_LayerTypes[position],
                                                                   from->x, from->y, to->x, to->y, &largest);
                if (!reached)
                    continue;
                from->layerPaths[position].Add(to, reached->g, largest);
                to->layerPaths[position].Add(from, reached->g, largest);
            }
    }
}

void GridPathEngine::ClearSquareRecords(int iSlot, int iCount) {
    const int count = std::min(iCount, GetSquareNodeCount());
    for (int index = 0; index < count; ++index)
        m_SquareNodes[index]->ClearRecord(iSlot);
}

// A* search over the eight neighbours, using slot 0, which the caller must have cleared. Returns
// the goal's record, whose parent chain leads back to the start, or null when an end lies outside,
// the grid has more squares than there are nodes, or no way exists. The record belongs to the node
// and is overwritten by later searches, so copy what is needed from it.
GridSearchRecord *GridPathEngine::ShortestGridPath(ZMGrid *iGrid, int iLayerType, int iStartX, int iStartY,
                                                   int iGoalX, int iGoalY, int *oLargest) {
    const int width = iGrid->GetWidth();
    const int length = iGrid->GetLength();
    auto inside = [&](int iX, int iY) { return iX >= 0 && iY >= 0 && iX < width && iY < length; };
    if (!inside(iStartX, iStartY) || !inside(iGoalX, iGoalY) || width * length > GetSquareNodeCount())
        return nullptr;
    const ZMSquare *values = LayerValues(iGrid, iLayerType);
    auto value = [&](int iIndex) { return values ? values[iIndex] : 0; };

    m_OpenList.Clear();
    m_OpenList.Reserve(width * length / 2);
    GridSquareNode *start = m_SquareNodes[iStartX + iStartY * width].get();
    GridSearchRecord &first = start->Record(0);
    first.g = 0.0f;
    first.parent = nullptr;
    first.f = SquareDistance(iStartX, iStartY, iGoalX, iGoalY);
    // Nodes are shared by every grid: the start's own value, not an earlier
    // search's, counts for the largest value.
    start->valueScratch = static_cast<int>(value(start->index));
    m_OpenList.Insert(start, 0);

    const int goal = iGoalX + iGoalY * width;
    GridSquareNode *current = nullptr;
    while (!m_OpenList.IsEmpty()) {
        current = m_OpenList.PopSmallest(0);
        // The search ends when the goal is taken from the list and not when it is first touched,
        // as a cheaper way to it may still turn up while it waits there.
        if (current->index == goal)
            break;
        const int x = current->index % width;
        const int y = current->index / width;
        const float g = current->Record(0).g;
        for (int i = x - 1; i <= x + 1; ++i)
            for (int j = y - 1; j <= y + 1; ++j) {
                if ((i == x && j == y) || !inside(i, j))
                    continue;
                const int index = i + j * width;
                const ZMSquare squareValue = value(index);
                // Squares of 255 and above are impassable, the goal included; the start is not
                // tested. Lower values do not change the step cost, they only show up in the
                // largest value.
                if (squareValue >= 255)
                    continue;
                const float reachedG = g + (i != x && j != y ? 1.414f : 1.0f);
                GridSquareNode *next = m_SquareNodes[index].get();
                GridSearchRecord &record = next->Record(0);
                // A square already reached at the same or a lower cost is left alone. A cheaper
                // way updates it and, if it was closed, puts it back in the open list.
                if ((record.open || record.closed) && record.g <= reachedG)
                    continue;
                const bool wasOpen = record.open;
                // Kept before f is overwritten, because Resort is given the old value as well.
                const float oldF = record.f;
                record.g = reachedG;
                record.parent = current;
                record.f = reachedG + SquareDistance(i, j, iGoalX, iGoalY);
                next->valueScratch = static_cast<int>(squareValue);
                record.closed = false;
                if (wasOpen)
                    m_OpenList.Resort(next, 0, oldF);
                else
                    m_OpenList.Insert(next, 0);
            }
        current->Record(0).closed = true;
        // Makes a non-null current after the loop mean that the goal was reached, and null that
        // the list ran empty.
        current = nullptr;
    }
    if (!current)
        return nullptr;
    // Takes the maximum over the whole way, both ends included: squares of 0, 40, 120 and 10 give
    // 120.
    int largest = current->valueScratch;
    for (auto *node = static_cast<GridSquareNode *>(current->Record(0).parent); node;
         node = static_cast<GridSquareNode *>(node->Record(0).parent))
        largest = std::max(largest, node->valueScratch);
    if (oLargest)
        *oLargest = largest;
    return &current->Record(0);
}

// Raises the slot count and never lowers it. Existing contexts are resized first and missing ones
// then created at full size: going from 2 to 5 resizes two and makes three. Linkers and square
// nodes must follow, since they are indexed by the same slots.
void GridPathEngine::GrowSlots(int iCount) {
    m_SlotCount = std::max(m_SlotCount, iCount);
    for (auto &context : m_Slots)
        context->ResizeNodes(m_SlotCount, GetLayerCount());
    while (static_cast<int>(m_Slots.size()) < m_SlotCount)
        m_Slots.push_back(std::make_unique<GridSearchContext>(this, m_SlotCount, GetLayerCount()));
    for (GridLinker *linker : m_Linkers)
        linker->ResizeSlots(m_SlotCount);
    for (auto &node : m_SquareNodes)
        node->ResizeSlots(m_SlotCount);
}

void GridPathEngine::Clear() {
    if (m_GraphCleared && m_Linkers.empty() && m_Entries.empty())
        return;
    for (GridLinker *linker : m_Linkers)
        delete linker;
    m_Linkers.clear();
    // The table below holds plain pointers to these entries and is emptied along with them; with
    // no layer slots left, GetLayerSlot answers -1 until the next build.
    m_Entries.clear();
    m_GridTable.Clear();
    m_LayerSlots.clear();
    m_SquareNodes.clear();
    // TakeGrid only ever raises this, so it must restart from 0 for the next build.
    m_LargestSquareCount = 0;
    DropProblems();
    DropFollowers();
    m_GraphCleared = true;
}

// Shortens each segment in place: from an anchor square it looks for the last square in reach of
// an unblocked straight line, drops those between, and goes on from there. Squares on different
// segments are never joined.
void GridPathEngine::OptimizePath(GridPath &ioPath, int iObstacleLayer, int iThreshold,
                                  bool iLinkersAsObstacles) {
    for (int position = 0; position < ioPath.GetSegmentCount(); ++position) {
        GridPathSegment &segment = *ioPath.GetSegment(position);
        const ZMSquare *values = LayerValues(segment.grid, iObstacleLayer);
        std::vector<int> &squares = segment.squares;
        // Written as an addition because the size is unsigned: subtracting 2 from an empty or
        // one-square segment would wrap round.
        for (std::size_t anchor = 0; anchor + 2 < squares.size(); ++anchor) {
            std::size_t farthest = anchor + 1;
            for (std::size_t later = anchor + 2; later < squares.size(); ++later) {
                if (IsLineBlocked(segment, squares[anchor], squares[later], values, iThreshold,
                                  iLinkersAsObstacles))
                    break;
                farthest = later;
            }
            // The farthest square stays and becomes the next anchor. If the line from square 0 is
            // first blocked at position 4, farthest is 3 and positions 1 and 2 go. With farthest
            // at anchor + 1 the range is empty.
            squares.erase(squares.begin() + anchor + 1, squares.begin() + farthest);
        }
    }
}

bool GridPathEngine::IsSquareBlocked(int iGridId, int iSquare, const ZMSquare *iValues, int iThreshold,
                                     bool iLinkersAsObstacles) const {
    // A value equal to the threshold still passes: with 100, a square of 100 is free and one of
    // 101 blocks.
    if (iValues && iValues[iSquare] > static_cast<ZMSquare>(iThreshold))
        return true;
    if (!iLinkersAsObstacles || iSquare >= GetSquareNodeCount())
        return false;
    const std::vector<GridLinker *> &linkers = m_SquareNodes[iSquare]->linkers;
    return iGridId >= 0 && iGridId < static_cast<int>(linkers.size()) && linkers[iGridId];
}

// Sweeps the line column by column and tests the rows it crosses in each, over half a column to
// either side of the column's centre.
bool GridPathEngine::IsLineBlocked(const GridPathSegment &iSegment, int iFrom, int iTo,
                                   const ZMSquare *iValues, int iThreshold, bool iLinkersAsObstacles) const {
    if (!iValues && !iLinkersAsObstacles)
        return false;
    const int width = iSegment.grid->GetWidth();
    const int count = width * iSegment.grid->GetLength();
    int xA = iFrom % width, yA = iFrom / width;
    int xB = iTo % width, yB = iTo / width;
    auto blocked = [&](int iColumn, int iRow0, int iRow1, bool iSkipEnds) {
        for (int row = std::min(iRow0, iRow1); row <= std::max(iRow0, iRow1); ++row) {
            const int square = iColumn + row * width;
            // Rounding can lead a row past the grid, so such squares are skipped, as are both ends
            // of the line on request.
            if (square < 0 || square >= count || (iSkipEnds && (square == iFrom || square == iTo)))
                continue;
            if (IsSquareBlocked(iSegment.gridId, square, iValues, iThreshold, iLinkersAsObstacles))
                return true;
        }
        return false;
    };
    // Handled apart because the slope below would divide by zero; here the end squares are tested
    // too.
    if (xA == xB)
        return blocked(xA, yA, yB, false);
    // Makes the sweep run left to right; iFrom and iTo stay as they were, which is enough to
    // recognise the ends.
    if (xA > xB) {
        std::swap(xA, xB);
        std::swap(yA, yB);
    }
    const float slope = static_cast<float>(yB - yA) / static_cast<float>(xB - xA);
    auto rowAt = [&](float iColumn) { return yA + slope * (iColumn - xA); };
    // The first and last columns cover only half a step, so they stand outside the loop. From (0,
    // 0) to (4, 2) the slope is 0.5, and columns 0 to 4 test rows 0-1, 0-1, 0-2, 1-2 and 2,
    // leaving out the two ends.
    if (blocked(xA, yA, yA + static_cast<int>(std::ceil(slope / 2.0f)), true))
        return true;
    for (int column = xA + 1; column < xB; ++column)
        if (blocked(column, static_cast<int>(std::trunc(rowAt(column - 0.5f))),
                    static_cast<int>(std::ceil(rowAt(column + 0.5f))), true))
            return true;
    return blocked(xB, static_cast<int>(std::ceil(rowAt(xB - 0.5f))), yB, true);
}
