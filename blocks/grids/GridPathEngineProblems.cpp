// The engine's problems, kept paths and followers, and its frame step.

#include "blocks/grids/GridPathEngine.h"

#include "blocks/grids/GridLinkerSearch.h"
#include "blocks/grids/GridSearchContext.h"
#include "engine/behavior/ZMBehavior.h"
#include "render/entities/ZMCharacter.h"
#include "render/entities/ZMGrid.h"
#include "render/entities/ZMGridManager.h"

namespace {

bool IsBeingDeleted(const ZMObject *iObject) {
    return iObject && (iObject->GetObjectFlags() & ZM_OBJECT_TOBEDELETED);
}

} // namespace

// Starts over from an empty engine. m_GraphReady stays false until Build has succeeded, so after a
// failure Process does nothing and the next RegisterProblem calls Init again.
int GridPathEngine::Init(const std::vector<int> *iLayerTypes) {
    Clear();
    m_GraphReady = false;
    std::vector<int> types;
    if (iLayerTypes)
        types = *iLayerTypes;
    else
        for (int type = 0; type < m_Grids->GetLayerTypeCount(); ++type)
            if (m_Grids->GetLayerTypeGuid(type) != GRIDMANAGER_LINKER_GUID)
                types.push_back(type);
    m_Slots.clear();
    m_SlotCount = 1;
    if (!Build(types))
        return 0;
    GrowSlots(1);
    // The queue is replaced, not extended, because numbers queued earlier belong to discarded
    // contexts; slot 0 is the only one that exists now.
    m_FreeSlots.assign(1, 0);
    m_GraphReady = true;
    return 1;
}

GridSearchContext *GridPathEngine::FindProblem(ZMObject *iOwner, int *oSlot) const {
    const int *slot = m_Problems.FindPtr(iOwner);
    if (!slot)
        return nullptr;
    if (oSlot)
        *oSlot = *slot;
    return m_Slots[*slot].get();
}

int GridPathEngine::RegisterProblem(ZM3dEntity *iOwner, const YxVector &iStartInOwner,
                                    ZM3dEntity *iGoalReference, const YxVector &iGoal, int iObstacleLayer,
                                    int iThreshold, float iSlowingFactor, bool iUseLinkers,
                                    bool iLinkersAsObstacles, float iHeuristicFactor, float iMsPerFrame,
                                    int iHeuristicMethod, bool iDiagonal, bool iOptimizePath) {
    // Without a graph, the first problem builds one with the default layer types. This must happen
    // before a slot is chosen, since Init resets the slot count and the free queue.
    if (!m_GraphReady && !Init())
        return 0;
    // A new slot's index is the count before growing: with slots 0 and 1 both taken, slot is 2 and
    // GrowSlots(3) makes room for it.
    int slot = m_SlotCount;
    if (m_FreeSlots.empty()) {
        GrowSlots(m_SlotCount + 1);
    } else {
        slot = m_FreeSlots.front();
        m_FreeSlots.pop_front();
    }
    ++m_ActiveProblems;
    m_Slots[slot]->Setup(iOwner, iStartInOwner, iGoalReference, iGoal, iObstacleLayer, iThreshold,
                         iSlowingFactor, iUseLinkers, iLinkersAsObstacles, iHeuristicFactor, iMsPerFrame,
                         iHeuristicMethod, iDiagonal, iOptimizePath, StepStart);
    m_Problems.Insert(iOwner, slot);
    return 1;
}

int GridPathEngine::GetProblemState(ZMObject *iOwner) const {
    const GridSearchContext *context = FindProblem(iOwner);
    return context ? context->state : 0;
}

// Looks the slot up, moves the path out if wanted, then returns the slot to the free queue. The
// path must leave the context before Reset, and the table entry has to go so that the owner no
// longer leads to a slot another problem may take.
int GridPathEngine::ReleaseProblem(ZMObject *iOwner, bool iKeepPath) {
    int slot = 0;
    GridSearchContext *context = FindProblem(iOwner, &slot);
    if (!context)
        return 0;
    m_Problems.Remove(iOwner);
    if (iKeepPath) {
        auto *kept = new GridPath;
        kept->TakeFrom(context->path);
        kept->obstacleLayer = context->obstacleLayer;
        kept->threshold = context->threshold;
        for (int segment = 0; segment < kept->GetSegmentCount(); ++segment)
            kept->GetSegment(segment)->pathId = context->pathId;
        // An id kept already keeps its path; the new one would be lost.
        if (!m_KeptPaths.Insert(context->pathId, kept).added)
            delete kept;
    }
    context->Reset();
    // The idle step is what marks a slot as free for Process and CheckDeletedObjects.
    context->step = GridSearchIdle;
    // Linkers hold one extra edge per slot. Only this slot's are emptied, so other searches keep
    // theirs and the next problem in this slot does not meet old ones.
    for (GridLinker *linker : m_Linkers)
        linker->extraEdges[slot] = GridExtraEdge();
    m_FreeSlots.push_back(slot);
    --m_ActiveProblems;
    return 1;
}

// Each call spends a new id and overwrites the last one: after calls that gave 4 and 5,
// ReleaseProblem keeps the path under 5. The state is not checked here, so callers should see
// first that a path was found.
int GridPathEngine::GetPathId(ZMObject *iOwner, float *oLength, int *oPathId) {
    GridSearchContext *context = FindProblem(iOwner);
    if (!context)
        return 0;
    context->pathId = m_NextPathId++;
    *oPathId = context->pathId;
    *oLength = context->path.length;
    return 1;
}

int GridPathEngine::GetPathPoints(ZMObject *iOwner, ZMDataArray *ioArray, float *oLength) {
    GridSearchContext *context = FindProblem(iOwner);
    if (!context || !ioArray)
        return 0;
    WriteGridPathPoints(context->path, ioArray);
    *oLength = context->path.length;
    return 1;
}

int GridPathEngine::GetPathCurve(ZMObject *iOwner, ZMCurve *ioCurve, float *oLength) {
    GridSearchContext *context = FindProblem(iOwner);
    if (!context || !ioCurve)
        return 0;
    WriteGridPathCurve(m_Grids->GetContext(), context->path, ioCurve);
    *oLength = context->path.length;
    return 1;
}

const GridPath *GridPathEngine::GetKeptPath(int iPathId) const {
    GridPath *const *kept = m_KeptPaths.FindPtr(iPathId);
    return kept ? *kept : nullptr;
}

GridPathFollower *GridPathEngine::FindFollower(int iPathId, int *oIndex) const {
    const int *index = m_FollowerTable.FindPtr(iPathId);
    if (!index)
        return nullptr;
    if (oIndex)
        *oIndex = *index;
    return m_Followers[*index].get();
}

int GridPathEngine::AddFollower(const GridFollowerSetup &iSetup) {
    GridPath *const *found = m_KeptPaths.FindPtr(iSetup.pathId);
    if (!found)
        return 0;
    // Ownership passes to this function before the table entry goes, so the GridPath is deleted on
    // return, even when it proves empty, and a second call with the id finds nothing.
    std::unique_ptr<GridPath> path(*found);
    m_KeptPaths.Remove(iSetup.pathId);
    // StartSegment(0) would ask an empty path for segment -1.
    if (path->GetSegmentCount() == 0)
        return 0;
    int index = static_cast<int>(m_Followers.size());
    if (m_FreeFollowers.empty()) {
        m_Followers.push_back(
            std::make_unique<GridPathFollower>(m_Messages, m_Attributes, &m_SquareNodes, &m_Followers));
    } else {
        index = m_FreeFollowers.front();
        m_FreeFollowers.pop_front();
    }
    ++m_ActiveFollowers;
    GridPathFollower &follower = *m_Followers[index];
    follower.Setup(iSetup, *path, m_ObstacleAttribute);
    follower.StartSegment(0);
    m_FollowerTable.Insert(iSetup.pathId, index);
    return 1;
}

// The object stays in m_Followers for reuse, so the indices in m_FollowerTable remain right. A
// follower that reached its goal also stays registered, reporting finished, until it is removed.
int GridPathEngine::RemoveFollower(int iPathId) {
    int index = 0;
    GridPathFollower *follower = FindFollower(iPathId, &index);
    if (!follower)
        return 0;
    m_FollowerTable.Remove(iPathId);
    follower->Stop();
    m_FreeFollowers.push_back(index);
    --m_ActiveFollowers;
    return 1;
}

int GridPathEngine::SetFollowerState(int iPathId, int iState) {
    GridPathFollower *follower = FindFollower(iPathId);
    if (!follower)
        return 0;
    follower->SetState(iState);
    return 1;
}

int GridPathEngine::GetFollowerState(int iPathId) const {
    const GridPathFollower *follower = FindFollower(iPathId);
    return follower ? follower->GetState() : 0;
}

void GridPathEngine::Process() {
    if (!m_GraphReady)
        return;
    int visited = 0;
    for (int slot = 0; slot < m_SlotCount && visited < m_ActiveProblems; ++slot) {
        GridSearchContext &context = *m_Slots[slot];
        if (context.step == GridSearchIdle)
            continue;
        ++visited;
        context.stopwatch.Reset();
        // One step runs whatever the budget, so a budget of 0 still makes progress. Time is read
        // between steps, so one long step can exceed msPerFrame.
        context.step(context, slot);
        while (context.state == GRIDSEARCH_SEARCHING && context.stopwatch.Current() < context.msPerFrame)
            context.step(context, slot);
    }
    auto pass = [this](auto iWork) {
        int seen = 0;
        for (std::size_t at = 0; at < m_Followers.size() && seen < m_ActiveFollowers; ++at) {
            GridPathFollower &follower = *m_Followers[at];
            // A follower that finishes in the first pass is left out of the next two.
            if (follower.GetState() == GRIDFOLLOWER_FINISHED)
                continue;
            ++seen;
            iWork(follower);
        }
    };
    // Separate passes let every active follower complete its phase before the first check, and
    // every check before the first message. A paused one skips only its phase.
    pass([](GridPathFollower &ioFollower) {
        if (ioFollower.GetState() != GRIDFOLLOWER_PAUSED)
            ioFollower.RunPhase();
    });
    pass([](GridPathFollower &ioFollower) { ioFollower.Detect(); });
    pass([](GridPathFollower &ioFollower) { ioFollower.RunMessage(); });
}

int GridPathEngine::CheckDeletedObjects() {
    if (!m_GraphReady)
        return 0;
    for (int slot = 0; m_ActiveProblems > 0 && slot < static_cast<int>(m_Slots.size()); ++slot) {
        GridSearchContext &context = *m_Slots[slot];
        if (context.step == GridSearchIdle)
            continue;
        if (IsBeingDeleted(context.owner) || IsBeingDeleted(context.startGrid) ||
            IsBeingDeleted(context.goalGrid) || IsBeingDeleted(context.searchGrid)) {
            ReleaseProblem(context.owner, false);
            // ReleaseProblem returns early when the table has no entry for the owner. The slot is
            // idled here as well, so Process does not step it with objects that are going away.
            context.step = GridSearchIdle;
        }
    }
    // RemoveFollower does not erase from m_Followers, so it can be called inside this loop.
    for (auto &follower : m_Followers) {
        if (follower->GetState() == GRIDFOLLOWER_FINISHED)
            continue;
        if (IsBeingDeleted(follower->GetCharacter()) || IsBeingDeleted(follower->GetBehavior()) ||
            IsBeingDeleted(follower->GetReference()) || IsBeingDeleted(follower->GetGrid()))
            RemoveFollower(follower->GetPathId());
    }
    return 0;
}

void GridPathEngine::DropProblems() {
    for (auto it = m_Problems.Begin(); it != m_Problems.End(); ++it) {
        m_Slots[it->value]->Reset();
        m_Slots[it->value]->step = GridSearchIdle;
        m_FreeSlots.push_back(it->value);
    }
    m_Problems.Clear();
    m_ActiveProblems = 0;
    // The table holds plain pointers, so the paths are deleted before their entries go.
    for (auto it = m_KeptPaths.Begin(); it != m_KeptPaths.End(); ++it)
        delete it->value;
    m_KeptPaths.Clear();
}

void GridPathEngine::DropFollowers() {
    for (auto it = m_FollowerTable.Begin(); it != m_FollowerTable.End(); ++it) {
        m_Followers[it->value]->Stop();
        m_FreeFollowers.push_back(it->value);
    }
    m_FollowerTable.Clear();
    m_ActiveFollowers = 0;
}
