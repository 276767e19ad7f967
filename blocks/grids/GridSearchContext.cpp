/*
 * Searches a path between two squares of one grid with A*, a slice of time per call.
 * StartSquareSearch readies the grid, offsets and open list, SquareSearchStep is then called until
 * it reports a path or none, and FillSegment follows the parent links back from the found square.
 * What is known of a square sits in nodes shared by all grids, under the caller's slot, so one
 * search must use the same slot index throughout. Reset drops results and work in progress but
 * keeps what Setup stored.
 */
#include "blocks/grids/GridSearchContext.h"

#include "blocks/grids/GridPathEngine.h"
#include "render/entities/ZMGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

void GridSearchIdle(GridSearchContext &, int) {}

namespace {

// The neighbours in turn around a square, from (x - 1, y + 1), the first
// four repeated so that every border case is one run of the table.
constexpr int kDiagonalDx[12] = {-1, 0, 1, 1, 1, 0, -1, -1, -1, 0, 1, 1};
constexpr int kDiagonalDy[12] = {1, 1, 1, 0, -1, -1, -1, 0, 1, 1, 1, 0};
// The same turn without the diagonals, the first two entries repeated. StartSquareSearch fills
// m_Offsets in the order of these tables, so they must change together.
constexpr int kStraightDx[6] = {0, 1, 0, -1, 0, 1};
constexpr int kStraightDy[6] = {1, 0, -1, 0, 1, 0};

struct NeighbourRun {
    int first;
    int last;
};

// Runs of the table, by border case (see NeighbourCase).
constexpr NeighbourRun kDiagonalRuns[9] = {{3, 7}, {5, 7},  {3, 5}, {1, 5}, {5, 9},
                                           {0, 7}, {7, 11}, {7, 9}, {1, 3}};
// For a square on the right border, case 4, the run {2, 4} gives (0, -1), (-1, 0) and (0, 1), both
// ends included.
constexpr NeighbourRun kStraightRuns[9] = {{1, 3}, {2, 3}, {1, 2}, {0, 2}, {2, 4},
                                           {0, 3}, {3, 5}, {3, 4}, {0, 1}};

// Cases 0 to 2 are the last row, 3 to 5 the rows between with 5 the inner square, and 6 to 8 row
// 0. On a grid one square long, row 0 counts as the first row, not the last.
int NeighbourCase(int iX, int iY, int iWidth, int iLength) {
    if (iY > 0 && iY == iLength - 1)
        return iX == iWidth - 1 ? 1 : iX == 0 ? 2 : 0;
    if (iY > 0)
        return iX == 0 ? 3 : iX == iWidth - 1 ? 4 : 5;
    return iX > 0 && iX < iWidth - 1 ? 6 : iX == iWidth - 1 ? 7 : 8;
}

} // namespace

// The end nodes get linker kinds so that the start leads out and the goal is reachable by the same
// tests as real linkers.
GridSearchContext::GridSearchContext(GridPathEngine *iEngine, int iSlots, int iLayerCount)
    : startNode(nullptr, 0, 0, GRIDLINKER_STARTNODE, GRIDLINKER_START),
      goalNode(nullptr, 0, 0, GRIDLINKER_GOALNODE, GRIDLINKER_END), m_Engine(iEngine) {
    linkerOpenList.Reserve(static_cast<int>(iEngine->GetLinkers().size()) / 2);
    squareOpenList.Reserve(iEngine->GetSquareNodeCount() / 2);
    ResizeNodes(iSlots, iLayerCount);
}

void GridSearchContext::ResizeNodes(int iSlots, int iLayerCount) {
    for (GridLinker *node : {&startNode, &goalNode}) {
        node->ResizeSlots(iSlots);
        node->layerPaths.resize(iLayerCount);
    }
}

void GridSearchContext::Setup(ZM3dEntity *iOwner, const YxVector &iStartInOwner, ZM3dEntity *iGoalReference,
                              const YxVector &iGoal, int iObstacleLayer, int iThreshold, float iSlowingFactor,
                              bool iUseLinkers, bool iLinkersAsObstacles, float iHeuristicFactor,
                              float iMsPerFrame, int iHeuristicMethod, bool iDiagonal, bool iOptimizePath,
                              GridSearchStep iFirstStep) {
    owner = iOwner;
    start = iStartInOwner;
    if (iOwner)
        iOwner->Transform(&start, &iStartInOwner);
    goal = iGoal;
    if (iGoalReference)
        iGoalReference->Transform(&goal, &iGoal);
    obstacleLayer = iObstacleLayer;
    // A threshold of at least 0 keeps the divisor below from being zero. A passable square's value
    // is at most the threshold, so the slowness it adds never exceeds slowingFactor: with
    // threshold 99 and factor 2, value 50 adds 0.02 * 50 = 1.
    threshold = std::clamp(iThreshold, 0, 255);
    slowingFactor = std::fabs(iSlowingFactor);
    slownessRatio = slowingFactor / static_cast<float>(threshold + 1);
    heuristicFactor = iHeuristicFactor < 0.0f ? 0.0f : iHeuristicFactor;
    useLinkers = iUseLinkers;
    linkersAsObstacles = iLinkersAsObstacles;
    msPerFrame = iMsPerFrame;
    heuristicMethod = iHeuristicMethod;
    diagonal = iDiagonal;
    optimizePath = iOptimizePath;
    step = iFirstStep;
}

void GridSearchContext::EmptyEndNodes() {
    for (GridLinker *node : {&startNode, &goalNode}) {
        node->connections.clear();
        for (GridLinkerPaths &paths : node->layerPaths)
            paths = GridLinkerPaths{paths.layerType, {}, {}, {}};
        std::fill(node->extraEdges.begin(), node->extraEdges.end(), GridExtraEdge());
    }
}

void GridSearchContext::Reset() {
    state = GRIDSEARCH_SEARCHING;
    startGrid = goalGrid = searchGrid = nullptr;
    searchValues = nullptr;
    linkerOpenList.Clear();
    squareOpenList.Clear();
    phase = 0;
    found = nullptr;
    EmptyEndNodes();
    path.Clear();
    path.length = 0.0f;
    startSideSegments.clear();
    goalSideSegments.clear();
    pendingDirectSegment.reset();
    chosenStartSideSegment.reset();
    chosenGoalSideSegment.reset();
    currentLinker = nullptr;
    linkerIterator = 0;
    bestDirectCost = std::numeric_limits<float>::max();
}

void GridSearchContext::StartSquareSearch(int iSlot, GridEntry *iEntry, int iStartX, int iStartY,
                                          int iTargetX, int iTargetY, GridLinker *iLinker,
                                          GridLinker *iSecondLinker) {
    squareOpenList.Clear();
    searchGrid = iEntry->grid;
    searchGridId = iEntry->id;
    searchWidth = searchGrid->GetWidth();
    searchLength = searchGrid->GetLength();
    ZMLayer *layer = searchGrid->GetLayer(obstacleLayer);
    // Without the layer the array is null and PassableNeighbours takes each square's value as 0,
    // which any threshold lets through.
    searchValues = layer ? layer->GetSquareArray() : nullptr;
    const int width = searchWidth;
    const int diagonalOffsets[12] = {width - 1,  width, width + 1, 1,     1 - width, -width,
                                     -width - 1, -1,    width - 1, width, width + 1, 1};
    const int straightOffsets[6] = {width, 1, -width, -1, width, 1};
    if (diagonal)
        std::copy(diagonalOffsets, diagonalOffsets + 12, m_Offsets);
    else
        std::copy(straightOffsets, straightOffsets + 6, m_Offsets);
    // Nodes are shared between grids by index, so what this slot's previous search left in them
    // must go before the first insertion.
    m_Engine->ClearSquareRecords(iSlot, searchWidth * searchLength);
    segmentLinker = iLinker;
    segmentSecondLinker = iSecondLinker;
    searchStartX = iStartX;
    searchStartY = iStartY;
    targetX = iTargetX;
    targetY = iTargetY;
    targetIndex = iTargetX + iTargetY * width;
    GridSquareNode *first = m_Engine->GetSquareNode(iStartX + iStartY * width);
    GridSearchRecord &record = first->Record(iSlot);
    record.g = 0.0f;
    record.parent = nullptr;
    const float dx = static_cast<float>(iTargetX - iStartX);
    const float dy = static_cast<float>(iTargetY - iStartY);
    record.f = std::sqrt(dx * dx + dy * dy);
    squareOpenList.Insert(first, iSlot);
    found = nullptr;
}

int GridSearchContext::SquareSearchStep(int iSlot) {
    // The stopwatch is not restarted here, so time already on it counts against the budget.
    do {
        if (squareOpenList.IsEmpty())
            return GRIDSQUARE_NOPATH;
        GridSquareNode *current = squareOpenList.PopSmallest(iSlot);
        // The target counts as found when it is taken from the open list, not when first seen, so
        // a cheaper way into it can still replace its parent.
        if (current->index == targetIndex) {
            found = current;
            return GRIDSQUARE_FOUND;
        }
        Expand(current, iSlot);
        current->Record(iSlot).closed = true;
    } while (stopwatch.Current() < msPerFrame);
    return GRIDSQUARE_TIMESPENT;
}

void GridSearchContext::Expand(GridSquareNode *iNode, int iSlot) {
    const GridSearchRecord &current = iNode->Record(iSlot);
    PassableNeighbours(iNode->index, m_Neighbours);
    for (const GridNeighbour &neighbour : m_Neighbours) {
        GridSquareNode *next = m_Engine->GetSquareNode(neighbour.index);
        GridSearchRecord &record = next->Record(iSlot);
        const float g = current.g + neighbour.cost;
        const float slowness = current.slowness + slownessRatio * static_cast<float>(neighbour.value);
        // A square already met is taken up again only when g plus slowness gets strictly smaller.
        // A closed one then returns to the open list, which matters because the heuristic can
        // overestimate.
        if ((record.open || record.closed) && !(record.slowness + record.g > slowness + g))
            continue;
        const bool wasOpen = record.open;
        // Resort looks the node up by the f it was sorted under, so the old value is saved before
        // it is overwritten.
        const float oldF = record.f;
        record.g = g;
        record.slowness = slowness;
        record.f = g + slowness + heuristicFactor * Heuristic(neighbour.index);
        record.parent = iNode;
        record.closed = false;
        if (wasOpen)
            squareOpenList.Resort(next, iSlot, oldF);
        else
            squareOpenList.Insert(next, iSlot);
    }
}

// For 3 by 4 squares the methods give 5, 7, 25 and 5.035. Any other method gives 0, which orders
// the search by cost alone.
float GridSearchContext::Heuristic(int iIndex) const {
    const float dx = static_cast<float>(std::abs(iIndex % searchWidth - targetX));
    const float dy = static_cast<float>(std::abs(iIndex / searchWidth - targetY));
    switch (heuristicMethod) {
    case 1:
        return std::sqrt(dx * dx + dy * dy);
    case 2:
        return dx + dy;
    case 3:
        return dx * dx + dy * dy;
    case 4:
        return 0.9604f * std::max(dx, dy) + 0.3978f * std::min(dx, dy);
    default:
        return 0.0f;
    }
}

bool GridSearchContext::IsDroppedLinker(int iIndex) const {
    if (!linkersAsObstacles)
        return false;
    const GridLinker *linker = m_Engine->GetSquareNode(iIndex)->linkers[searchGridId];
    if (!linker || linker->IsDoor())
        return false;
    // An owner with the linker's attribute may enter it as the target of this search, but not on
    // the way to another square.
    return !(OwnerCarries(linker) && iIndex == targetIndex);
}

bool GridSearchContext::OwnerCarries(const GridLinker *iLinker) const {
    return owner && iLinker->attribute >= 0 && owner->HasAttribute(iLinker->attribute);
}

void GridSearchContext::PassableNeighbours(int iIndex, std::vector<GridNeighbour> &oNeighbours) const {
    oNeighbours.clear();
    const int x = iIndex % searchWidth;
    const int y = iIndex / searchWidth;
    const int border = NeighbourCase(x, y, searchWidth, searchLength);
    const NeighbourRun run = diagonal ? kDiagonalRuns[border] : kStraightRuns[border];
    for (int position = run.first; position <= run.last; ++position) {
        // On a grid one square wide or long the border cases overlap and
        // the run reaches past the grid.
        const int nx = x + (diagonal ? kDiagonalDx[position] : kStraightDx[position]);
        const int ny = y + (diagonal ? kDiagonalDy[position] : kStraightDy[position]);
        if (nx < 0 || ny < 0 || nx >= searchWidth || ny >= searchLength)
            continue;
        const int index = iIndex + m_Offsets[position];
        if (linkersAsObstacles && IsDroppedLinker(index))
            continue;
        const ZMSquare value = searchValues ? searchValues[index] : 0;
        if (value > static_cast<ZMSquare>(threshold))
            continue;
        // Even positions of the diagonal table are the corner neighbours, about the square root of
        // 2 away.
        const float cost = diagonal && position % 2 == 0 ? 1.414f : 1.0f;
        oNeighbours.push_back({index, cost, static_cast<int>(value)});
    }
}

// Call this after a found result and before the slot's next search, which overwrites the records
// and width read here. The caller owns the segment. Its length is g alone, without the slowness.
GridPathSegment *GridSearchContext::FillSegment(int iSlot, bool iAtBack) const {
    auto *segment = new GridPathSegment(searchGrid, found->Record(iSlot).g);
    segment->gridId = searchGridId;
    segment->linker = segmentLinker;
    segment->secondLinker = segmentSecondLinker;
    std::vector<int> chain;
    for (const GridSearchNode *node = found; node; node = node->Record(iSlot).parent)
        chain.push_back(static_cast<const GridSquareNode *>(node)->index);
    // A search that started on its target gives that square twice, so a segment has at least two.
    if (chain.size() == 1)
        chain.push_back(chain.front());
    auto add = [&](int iSquare) {
        if (iAtBack)
            segment->squares.push_back(iSquare);
        else
            segment->squares.insert(segment->squares.begin(), iSquare);
    };
    // Directions as column and row steps: on a grid two squares wide a
    // diagonal and a straight step can differ by the same index.
    auto direction = [&](int iFrom, int iTo) {
        return std::make_pair(iTo % searchWidth - iFrom % searchWidth,
                              iTo / searchWidth - iFrom / searchWidth);
    };
    add(chain.front());
    // With optimizePath only the ends and the turns stay. On a grid 10 wide the chain 12, 2, 1, 0
    // becomes 12, 2, 0: square 1 lies between two equal steps (1, 0), while at square 2 the step
    // turns to (0, 1).
    for (std::size_t at = 1; at + 1 < chain.size(); ++at)
        if (!optimizePath || direction(chain[at + 1], chain[at]) != direction(chain[at], chain[at - 1]))
            add(chain[at]);
    add(chain.back());
    return segment;
}
