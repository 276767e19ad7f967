#pragma once
// The steps of a path-finding problem: a direct search when start and goal
// share a grid, square searches from the start and the goal to the linkers
// of their grids, a Dijkstra search over the linker graph, then the square
// walks between the chosen linkers, assembled into one path stored from the
// goal end to the start end. Each step works until the slot's budget is
// spent and keeps in the context where it stopped.

class GridLinker;
class GridSearchContext;

void StepStart(GridSearchContext &ioContext, int iSlot);
void StepDirectAttempt(GridSearchContext &ioContext, int iSlot);
void StepConnectStart(GridSearchContext &ioContext, int iSlot);
void StepConnectGoal(GridSearchContext &ioContext, int iSlot);
void StepLinkerSearch(GridSearchContext &ioContext, int iSlot);
void StepBuildWalks(GridSearchContext &ioContext, int iSlot);
void StepSingleGrid(GridSearchContext &ioContext, int iSlot);
void StepFinish(GridSearchContext &ioContext, int iSlot);
void StepFail(GridSearchContext &ioContext, int iSlot);

// Lowers the cost of reaching iTo through iFrom when the owner may use iTo
// and its square is passable; doors of one linker layer type cost their
// distance instead.
void Relax(GridSearchContext &ioContext, int iSlot, GridLinker *iFrom, GridLinker *iTo, float iCost);
// Once the goal node is reached: the chain of linkers from the goal back to
// the start, with the start-side and goal-side segments that fit it.
void AssemblePath(GridSearchContext &ioContext, int iSlot);
