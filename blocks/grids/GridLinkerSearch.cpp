/*
 * Works one path request through a chain of steps that stop when the time budget is spent and pick
 * up again from phase, linkerIterator and currentLinker in the context. StepStart places both ends
 * on grids and chooses either one square search or the route over linkers. That route tries the
 * direct walk, connects the start and then the goal to linkers of their grids, searches the linker
 * graph, and hands the parent chain to AssemblePath and StepBuildWalks. The slot picks which
 * search record of a node is used, so the start node, goal node and linkers must be cleared for it
 * before the graph search. Success ends in StepFinish and failure in StepFail, and both leave the
 * step idle.
 */
#include "blocks/grids/GridLinkerSearch.h"

#include "blocks/grids/GridPathEngine.h"
#include "blocks/grids/GridSearchContext.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "render/entities/ZMGrid.h"
#include "render/entities/ZMGridManager.h"

#include <cmath>

namespace {

// Resets phase and iterator with the step, because each step takes phase 0 as "nothing begun" and
// the goal side must start again at the first linker of its grid.
void GoTo(GridSearchContext &ioContext, GridSearchStep iStep) {
    ioContext.step = iStep;
    ioContext.phase = 0;
    ioContext.linkerIterator = 0;
}

bool TimeLeft(GridSearchContext &ioContext) {
    return ioContext.stopwatch.Current() < ioContext.msPerFrame;
}

GridLinker *ParentOf(GridLinker *iNode, int iSlot) {
    return static_cast<GridLinker *>(iNode->Record(iSlot).parent);
}

// Row by row index: on a grid 10 wide, x 3 and y 2 give 23. Two indices can only be compared when
// they come from grids of the same width.
int SquareOf(const GridLinker &iNode) {
    return iNode.x + iNode.y * iNode.grid->GetWidth();
}

float SquareDistance(const GridLinker &iFrom, const GridLinker &iTo) {
    const float dx = static_cast<float>(iTo.x - iFrom.x);
    const float dy = static_cast<float>(iTo.y - iFrom.y);
    return std::sqrt(dx * dx + dy * dy);
}

bool IsInside(ZMGrid *iGrid, int iX, int iY) {
    return iX >= 0 && iY >= 0 && iX < iGrid->GetWidth() && iY < iGrid->GetLength();
}

// The square's value in the problem's obstacle layer exceeds its threshold.
bool IsBlockedSquare(const GridSearchContext &iContext, ZMGrid *iGrid, int iX, int iY) {
    ZMLayer *layer = iGrid->GetLayer(iContext.obstacleLayer);
    // A grid without the obstacle layer blocks nothing.
    if (!layer)
        return false;
    ZMSquare value = 0;
    layer->GetValue(iX, iY, &value);
    // A value equal to the threshold is still passable; only a greater one blocks.
    return value > static_cast<ZMSquare>(iContext.threshold);
}

// A square search from one node's square towards another's, on the first's grid.
void SearchBetween(GridSearchContext &ioContext, int iSlot, const GridLinker &iFrom, const GridLinker &iTo,
                   GridLinker *iLinker = nullptr, GridLinker *iSecondLinker = nullptr) {
    // The target's coordinates are read as squares of iFrom's grid, so callers must pass nodes
    // whose squares make sense there.
    GridEntry *entry = ioContext.GetEngine()->GetGridEntry(iFrom.grid);
    ioContext.StartSquareSearch(iSlot, entry, iFrom.x, iFrom.y, iTo.x, iTo.y, iLinker, iSecondLinker);
}

void AddLayerPath(GridSearchContext &ioContext, GridLinker &ioNode, GridLinker *iTarget, float iLength) {
    const int layer = ioContext.GetEngine()->GetLayerSlot(ioContext.obstacleLayer);
    if (layer >= 0 && layer < static_cast<int>(ioNode.layerPaths.size()))
        ioNode.layerPaths[layer].Add(iTarget, iLength, 0);
}

// The node's grid and square of the world position; false outside the grid.
bool Place(GridLinker &ioNode, ZMGrid *iGrid, const YxVector &iPosition) {
    // The node keeps the grid and the converted square even when the result is false.
    ioNode.grid = iGrid;
    iGrid->Get2dCoordsFrom3dPos(&iPosition, &ioNode.x, &ioNode.y);
    return IsInside(iGrid, ioNode.x, ioNode.y);
}

// Passes over a linker that is further off in a straight line than the whole direct walk costs.
// With a direct cost of 12, a linker 9 squares across and 12 down is 15 away and is skipped
// without a square search.
bool SkipsLinker(const GridSearchContext &iContext, const GridLinker &iNode, const GridLinker *iLinker) {
    return SquareDistance(iNode, *iLinker) > iContext.bestDirectCost || !iContext.OwnerCarries(iLinker);
}

// Turns a finished square search into a graph edge and keeps its segment for AssemblePath. The
// start side adds an edge from the start node to the linker; the goal side stores an edge from the
// linker to the goal under this slot, so searches in other slots don't follow it. extraEdges must
// already reach iSlot.
void Connected(GridSearchContext &ioContext, int iSlot, bool iStartSide, GridLinker *iLinker) {
    const float cost = ioContext.found->Record(iSlot).g;
    if (iStartSide) {
        ioContext.startSideSegments.emplace_back(ioContext.FillSegment(iSlot, false));
        AddLayerPath(ioContext, ioContext.startNode, iLinker, cost);
        return;
    }
    // The goal side was searched from the goal outwards, so it is filled the other way round: like
    // the start side, its squares then run in walking direction, with the linker at square 0.
    ioContext.goalSideSegments.emplace_back(ioContext.FillSegment(iSlot, true));
    iLinker->extraEdges[iSlot] = GridExtraEdge{&ioContext.goalNode, cost};
}

// Old open and closed flags or costs would make Relax refuse good routes, so the records of this
// slot are cleared before the start node enters the list.
void StartLinkerSearch(GridSearchContext &ioContext, int iSlot) {
    for (GridLinker *linker : ioContext.GetEngine()->GetLinkers())
        linker->ClearRecord(iSlot);
    ioContext.startNode.ClearRecord(iSlot);
    ioContext.goalNode.ClearRecord(iSlot);
    ioContext.linkerOpenList.Clear();
    ioContext.linkerOpenList.Insert(&ioContext.startNode, iSlot);
    GoTo(ioContext, StepLinkerSearch);
}

// After the last linker of the side's grid.
void EndConnect(GridSearchContext &ioContext, int iSlot, bool iStartSide) {
    if (iStartSide && !ioContext.startSideSegments.empty())
        GoTo(ioContext, StepConnectGoal);
    else if (!iStartSide && !ioContext.goalSideSegments.empty())
        StartLinkerSearch(ioContext, iSlot);
    else if (ioContext.startGrid == ioContext.goalGrid)
        GoTo(ioContext, StepSingleGrid);
    else
        StepFail(ioContext, iSlot);
}

// Square searches from the side's node to each linker of its grid in turn.
void ConnectSide(GridSearchContext &ioContext, int iSlot, bool iStartSide) {
    // The goal side also searches outwards from its own node, towards the linker.
    GridLinker &node = iStartSide ? ioContext.startNode : ioContext.goalNode;
    const std::vector<GridLinker *> &linkers = ioContext.GetEngine()->GetGridEntry(node.grid)->linkers;
    const int count = static_cast<int>(linkers.size());
    // The budget is tested at the end, so each call moves on by at least one search slice even
    // when no time is left.
    do {
        // Phase 0 picks the next usable linker and starts its search; phase 1 means a search for
        // linkers[linkerIterator] is under way.
        if (ioContext.phase == 0) {
            while (ioContext.linkerIterator < count &&
                   SkipsLinker(ioContext, node, linkers[ioContext.linkerIterator]))
                ++ioContext.linkerIterator;
            if (ioContext.linkerIterator == count) {
                EndConnect(ioContext, iSlot, iStartSide);
                return;
            }
            GridLinker *linker = linkers[ioContext.linkerIterator];
            SearchBetween(ioContext, iSlot, node, *linker, linker);
            ioContext.phase = 1;
        }
        // When time runs out, phase and iterator stay as they are and the next call continues the
        // same search. A linker that can't be reached is simply left without an edge.
        const int result = ioContext.SquareSearchStep(iSlot);
        if (result == GRIDSQUARE_TIMESPENT)
            return;
        if (result == GRIDSQUARE_FOUND)
            Connected(ioContext, iSlot, iStartSide, linkers[ioContext.linkerIterator]);
        ++ioContext.linkerIterator;
        ioContext.phase = 0;
    } while (TimeLeft(ioContext));
}

// The owner's float attribute of the linker's layer, when it has one, is
// the price of leaving through the linker; never free.
float TeleportCost(const GridSearchContext &iContext, const GridLinker *iNode) {
    // The start node, a linker without an attribute and a request without an owner all pay the
    // flat price of 1.
    if (iNode == &iContext.startNode || iNode->attribute < 0 || !iContext.owner)
        return 1.0f;
    auto *value = static_cast<ZMParameter *>(iContext.owner->GetAttributeParameter(iNode->attribute));
    if (!value || value->GetGUID() != GUID_FLOAT)
        return 1.0f;
    float cost = 0.0f;
    value->GetValue(&cost);
    // Zero or negative prices become 0.001, since the graph search relies on each step adding
    // cost. A value of 2.5 is used as it is.
    return cost > 0.0f ? cost : 0.001f;
}

// Offers three kinds of edges to Relax: teleports to connected linkers, walks stored for the
// obstacle layer, and this slot's own edge to the goal. A stored walk counts only if the largest
// value on it stays within the request's threshold.
void RelaxFrom(GridSearchContext &ioContext, int iSlot, GridLinker *iNode) {
    const float teleport = TeleportCost(ioContext, iNode);
    for (GridLinker *to : iNode->connections)
        Relax(ioContext, iSlot, iNode, to, teleport);
    const int layer = ioContext.GetEngine()->GetLayerSlot(ioContext.obstacleLayer);
    if (layer >= 0 && layer < static_cast<int>(iNode->layerPaths.size())) {
        const GridLinkerPaths &paths = iNode->layerPaths[layer];
        for (std::size_t at = 0; at < paths.targets.size(); ++at)
            if (paths.largestValues[at] <= ioContext.threshold)
                Relax(ioContext, iSlot, iNode, paths.targets[at], paths.lengths[at]);
    }
    if (iSlot < static_cast<int>(iNode->extraEdges.size()) && iNode->extraEdges[iSlot].target)
        Relax(ioContext, iSlot, iNode, iNode->extraEdges[iSlot].target, iNode->extraEdges[iSlot].cost);
}

// The node whose parent is iParent on the chain from the goal.
GridLinker *ChildOf(GridSearchContext &ioContext, int iSlot, const GridLinker *iParent) {
    // Walks the chain from the goal, so it sees the parents as CountChain and AssemblePath have
    // changed them, and must run before the chain is cut above the node sought.
    for (GridLinker *node = &ioContext.goalNode; node; node = ParentOf(node, iSlot))
        if (ParentOf(node, iSlot) == iParent)
            return node;
    return nullptr;
}

// The chain's node count, goal and start included, once the linker kept
// by a change of linker layer type at an odd count has replaced its child.
int CountChain(GridSearchContext &ioContext, int iSlot) {
    // Seen from the goal, linkers should come in teleport pairs: goal 1, a pair at 2 and 3, the
    // next at 4 and 5, then the start. A node at an odd place with another layerIndex than its
    // child shows that the child was only walked over, so it is cut out. For goal, linker, start,
    // the start arrives at count 3 with a different layerIndex, the goal's parent becomes the
    // start, and the result is 2.
    GridLinker *grandchild = nullptr;
    GridLinker *child = &ioContext.goalNode;
    int count = 1;
    for (GridLinker *node = ParentOf(child, iSlot); node; node = ParentOf(node, iSlot)) {
        ++count;
        if (count > 2 && count % 2 == 1 && node->layerIndex != child->layerIndex) {
            // grandchild is set by now, because the node at count 2 always takes the other branch.
            // It stays unchanged here, so several needless linkers in a row can be cut out.
            grandchild->Record(iSlot).parent = node;
            --count;
        } else {
            grandchild = child;
        }
        child = node;
    }
    return count;
}

// Moves out the first segment that fits and destroys the others with clear(). The result is null
// when none fits, which the caller has to check.
template <class Fits>
std::unique_ptr<GridPathSegment> TakeSegment(std::vector<std::unique_ptr<GridPathSegment>> &ioSegments,
                                             Fits iFits) {
    std::unique_ptr<GridPathSegment> taken;
    for (auto &segment : ioSegments)
        if (!taken && iFits(*segment))
            taken = std::move(segment);
    ioSegments.clear();
    return taken;
}

} // namespace

void Relax(GridSearchContext &ioContext, int iSlot, GridLinker *iFrom, GridLinker *iTo, float iCost) {
    // Nodes with a negative layerIndex skip the test of what the owner carries.
    if (iTo->layerIndex >= 0 && !ioContext.OwnerCarries(iTo))
        return;
    if (IsBlockedSquare(ioContext, iTo->grid, iTo->x, iTo->y))
        return;
    // This replaces whatever cost was passed in, the teleport price included: doors apart by (3,
    // 0, 4) cost 5.
    if (iFrom->IsDoor() && iTo->IsDoor() && iFrom->layerIndex == iTo->layerIndex)
        iCost = (iTo->position - iFrom->position).Magnitude();
    GridSearchRecord &record = iTo->Record(iSlot);
    const float g = iFrom->Record(iSlot).g + iCost;
    // A node already reached needs a strictly lower cost, so on a tie the first parent stays.
    if ((record.open || record.closed) && !(g < record.g))
        return;
    const bool wasOpen = record.open;
    // Kept before the record is overwritten, because Resort is given the value under which the
    // node was filed.
    const float oldF = record.f;
    // f equals g, with no estimate of the distance left, so the list hands out nodes purely by
    // cost so far.
    record.g = record.f = g;
    record.parent = iFrom;
    record.closed = false;
    if (wasOpen)
        ioContext.linkerOpenList.Resort(iTo, iSlot, oldF);
    else
        ioContext.linkerOpenList.Insert(iTo, iSlot);
}

void StepStart(GridSearchContext &ioContext, int iSlot) {
    GridPathEngine *engine = ioContext.GetEngine();
    ZMGridManagerBase *grids = engine->GetGridManager();
    // Local copies, as GetPreferredGrid takes a pointer to a vector that isn't const.
    YxVector start = ioContext.start, goal = ioContext.goal;
    ioContext.startGrid = grids->GetPreferredGrid(&start);
    ioContext.goalGrid = grids->GetPreferredGrid(&goal);
    GridEntry *startEntry = ioContext.startGrid ? engine->GetGridEntry(ioContext.startGrid) : nullptr;
    GridEntry *goalEntry = ioContext.goalGrid ? engine->GetGridEntry(ioContext.goalGrid) : nullptr;
    ioContext.EmptyEndNodes();
    // A position on a grid's far border converts to the square beyond it.
    if (!startEntry || !goalEntry || !Place(ioContext.startNode, ioContext.startGrid, ioContext.start) ||
        !Place(ioContext.goalNode, ioContext.goalGrid, ioContext.goal)) {
        StepFail(ioContext, iSlot);
        return;
    }
    const GridLinker &from = ioContext.startNode, &to = ioContext.goalNode;
    const bool sameGrid = ioContext.startGrid == ioContext.goalGrid;
    const GridLinker *goalLinker = engine->GetSquareNode(SquareOf(to))->linkers[goalEntry->id];
    // A linker on the goal square rules the goal out only if linkers count as obstacles, it is no
    // door, and the owner doesn't carry what it asks for.
    const bool goalIsLinker = ioContext.linkersAsObstacles && goalLinker && !goalLinker->IsDoor() &&
                              !ioContext.OwnerCarries(goalLinker);
    // Standing on the goal's square already also ends as "no path"; no empty path is made.
    if ((sameGrid && from.x == to.x && from.y == to.y) || goalIsLinker ||
        IsBlockedSquare(ioContext, to.grid, to.x, to.y)) {
        StepFail(ioContext, iSlot);
        return;
    }
    ZM3dEntity *owner = ioContext.owner;
    // Without linkers, or without an owner that has attributes, only a walk within one grid is
    // possible, so ends on two grids fail at once.
    if (ioContext.useLinkers && !engine->GetLinkers().empty() && owner && owner->GetAttributeCount() > 0)
        GoTo(ioContext, StepDirectAttempt);
    else if (sameGrid)
        GoTo(ioContext, StepSingleGrid);
    else
        StepFail(ioContext, iSlot);
}

void StepDirectAttempt(GridSearchContext &ioContext, int iSlot) {
    if (ioContext.startGrid != ioContext.goalGrid) {
        GoTo(ioContext, StepConnectStart);
        return;
    }
    if (ioContext.phase == 0) {
        // Searched from the goal back to the start and then filled reversed, which gives squares
        // in walking direction.
        SearchBetween(ioContext, iSlot, ioContext.goalNode, ioContext.startNode);
        ioContext.phase = 1;
    }
    const int result = ioContext.SquareSearchStep(iSlot);
    if (result == GRIDSQUARE_TIMESPENT)
        return;
    if (result == GRIDSQUARE_FOUND) {
        // The direct walk enters the graph as an edge from start to goal, so it competes with the
        // linker routes. Its cost also becomes the limit that SkipsLinker applies.
        AddLayerPath(ioContext, ioContext.startNode, &ioContext.goalNode, ioContext.found->Record(iSlot).g);
        ioContext.pendingDirectSegment.reset(ioContext.FillSegment(iSlot, true));
        ioContext.bestDirectCost = ioContext.pendingDirectSegment->cost;
    }
    GoTo(ioContext, StepConnectStart);
}

void StepConnectStart(GridSearchContext &ioContext, int iSlot) {
    ConnectSide(ioContext, iSlot, true);
}

void StepConnectGoal(GridSearchContext &ioContext, int iSlot) {
    ConnectSide(ioContext, iSlot, false);
}

void StepLinkerSearch(GridSearchContext &ioContext, int iSlot) {
    do {
        if (ioContext.linkerOpenList.IsEmpty()) {
            StepFail(ioContext, iSlot);
            return;
        }
        GridLinker *node = ioContext.linkerOpenList.PopSmallest(iSlot);
        // The goal counts only once it is popped, not when it is first reached, because a cheaper
        // route may still turn up while it waits in the list.
        if (node == &ioContext.goalNode) {
            AssemblePath(ioContext, iSlot);
            return;
        }
        RelaxFrom(ioContext, iSlot, node);
        node->Record(iSlot).closed = true;
    } while (TimeLeft(ioContext));
}

void AssemblePath(GridSearchContext &ioContext, int iSlot) {
    const int count = CountChain(ioContext, iSlot);
    // Only goal and start are left in the chain, so the direct walk won, or the one linker between
    // them was cut out. Either way the stored direct segment is needed.
    if (count == 2) {
        ioContext.startSideSegments.clear();
        ioContext.goalSideSegments.clear();
        if (!ioContext.pendingDirectSegment) {
            StepFail(ioContext, iSlot);
            return;
        }
        ioContext.path.Append(ioContext.pendingDirectSegment.release());
        StepFinish(ioContext, iSlot);
        return;
    }
    GridLinker *first = ChildOf(ioContext, iSlot, &ioContext.startNode);
    const int firstSquare = SquareOf(*first);
    const int lastSquare = SquareOf(*ParentOf(&ioContext.goalNode, iSlot));
    // Segments are matched by square: a start-side one ends on the first linker's square, a
    // goal-side one begins on the last linker's.
    ioContext.chosenStartSideSegment =
        TakeSegment(ioContext.startSideSegments, [&](const GridPathSegment &iSegment) {
            return iSegment.GetSquare(iSegment.GetSquareCount() - 1) == firstSquare;
        });
    ioContext.chosenGoalSideSegment =
        TakeSegment(ioContext.goalSideSegments,
                    [&](const GridPathSegment &iSegment) { return iSegment.GetSquare(0) == lastSquare; });
    const GridPathSegment *startSide = ioContext.chosenStartSideSegment.get();
    if (!startSide || !ioContext.chosenGoalSideSegment ||
        startSide->GetSquare(0) != SquareOf(ioContext.startNode)) {
        StepFail(ioContext, iSlot);
        return;
    }
    // Goal, two linkers and start: one teleport joins the two side segments, and no walk between
    // linkers has to be built.
    if (count == 4) {
        ioContext.path.Append(ioContext.chosenGoalSideSegment.release());
        ioContext.path.Append(ioContext.chosenStartSideSegment.release());
        StepFinish(ioContext, iSlot);
        return;
    }
    // Cuts the chain behind the first teleport so that StepBuildWalks ends there. For goal, D, C,
    // B, A, start, the parent of B becomes null and currentLinker is C, which leaves the single
    // walk between C and B.
    ChildOf(ioContext, iSlot, first)->Record(iSlot).parent = nullptr;
    ioContext.currentLinker = ParentOf(ParentOf(&ioContext.goalNode, iSlot), iSlot);
    GoTo(ioContext, StepBuildWalks);
}

void StepBuildWalks(GridSearchContext &ioContext, int iSlot) {
    // Phase 0 puts the goal side at the front once, phase 1 picks the next pair of linkers, and
    // phase 2 continues their search.
    if (ioContext.phase == 0) {
        ioContext.path.Prepend(ioContext.chosenGoalSideSegment.release());
        ioContext.phase = 1;
    }
    do {
        if (ioContext.phase == 1) {
            GridLinker *from = ioContext.currentLinker;
            // The cut made in AssemblePath has been reached; the start side goes in last because
            // the path is stored from the goal end.
            if (!from) {
                ioContext.path.Append(ioContext.chosenStartSideSegment.release());
                StepFinish(ioContext, iSlot);
                return;
            }
            GridLinker *to = ParentOf(from, iSlot);
            // Two linkers in a row joined by a teleport have no walk on one grid.
            if (!to || !IsInside(from->grid, to->x, to->y)) {
                StepFail(ioContext, iSlot);
                return;
            }
            SearchBetween(ioContext, iSlot, *from, *to, from, to);
            // Moves two nodes on, past the far end of this walk, to the linker from which the next
            // walk is searched.
            ioContext.currentLinker = ParentOf(to, iSlot);
            ioContext.phase = 2;
        }
        const int result = ioContext.SquareSearchStep(iSlot);
        if (result == GRIDSQUARE_TIMESPENT)
            return;
        if (result == GRIDSQUARE_NOPATH) {
            StepFail(ioContext, iSlot);
            return;
        }
        ioContext.path.Append(ioContext.FillSegment(iSlot, true));
        ioContext.phase = 1;
    } while (TimeLeft(ioContext));
}

void StepSingleGrid(GridSearchContext &ioContext, int iSlot) {
    if (ioContext.phase == 0) {
        SearchBetween(ioContext, iSlot, ioContext.goalNode, ioContext.startNode);
        ioContext.phase = 1;
    }
    const int result = ioContext.SquareSearchStep(iSlot);
    if (result == GRIDSQUARE_TIMESPENT)
        return;
    if (result == GRIDSQUARE_NOPATH) {
        StepFail(ioContext, iSlot);
        return;
    }
    ioContext.path.Append(ioContext.FillSegment(iSlot, true));
    StepFinish(ioContext, iSlot);
}

void StepFinish(GridSearchContext &ioContext, int) {
    GridPath &path = ioContext.path;
    for (int index = 0; index < path.GetSegmentCount(); ++index) {
        GridPathSegment *segment = path.GetSegment(index);
        // The id is stored beside the grid pointer, with 0 for a grid that has no entry.
        const GridEntry *entry = ioContext.GetEngine()->GetGridEntry(segment->grid);
        segment->gridId = entry ? entry->id : 0;
    }
    path.goal = ioContext.goal;
    path.linkersAsObstacles = ioContext.linkersAsObstacles;
    if (ioContext.optimizePath)
        ioContext.GetEngine()->OptimizePath(path, ioContext.obstacleLayer, ioContext.threshold,
                                            ioContext.linkersAsObstacles);
    ioContext.state = GRIDSEARCH_FOUND;
    ioContext.step = GridSearchIdle;
}

void StepFail(GridSearchContext &ioContext, int) {
    // Only state and step change. Segments already added to the path stay in it, so the state
    // decides whether the path may be used.
    ioContext.state = GRIDSEARCH_NOPATH;
    ioContext.step = GridSearchIdle;
}
