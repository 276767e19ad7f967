/*
 * Three behavior blocks drive the grid manager's path engine: one initialises it with a list of
 * layers, one poses a search and waits for the result, and one makes a character follow a path id.
 * Search and follow state lives in the engine, held by target entity for problems and by path id
 * for followers, so the last two blocks poll it by asking to be called again next frame.
 * Parameters are read and written by position, so the enums must keep the order of the prototypes.
 * The callbacks adapt parameters and outputs to a block's settings.
 */
#include "blocks/grids/GridsPathBlocks.h"

#include "blocks/common/BlockPrototypes.h"
#include "blocks/grids/GridManager.h"
#include "blocks/grids/GridPathEngine.h"
#include "blocks/grids/GridSearchContext.h"
#include "blocks/grids/GridsLibrary.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMDataArray.h"
#include "engine/core/ZMLevel.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMCharacter.h"
#include "render/entities/ZMCurve.h"

#include <cstdio>
#include <vector>

namespace Grids {

namespace {

using namespace Blocks;

constexpr const char *kCategory = "Grids/Path Finding";
// Stored with new solver blocks through kBlocks and compared for equality in PoseProblem. Raising
// it makes blocks saved with 0x20000 count as old, so their goal inputs would be read the other
// way round unless that test changes too.
constexpr ZMDWORD kSolverVersion = 0x20000;

// Compared directly with CallbackMessage, so these values must stay the ones the engine sends.
enum CallbackMessage { kCreate = 7, kLoad = 11, kRebuild = 12, kEdited = 13 };
enum SolverInput { kInOn, kInReset };
enum SolverOutput { kFound, kNotFound };
// Positions among the solver's inputs alone, outputs and settings not counted: kMsPerFrame is 11,
// the twelfth kInput entry of the prototype.
enum SolverParameter {
    kStartInOwner,
    kGoalPosition,
    kGoalReference,
    kHeuristicMethod,
    kHeuristicFactor,
    kDiagonal,
    kObstacleLayer,
    kObstacleThreshold,
    kSlowingFactor,
    kUseLinkers,
    kLinkersAsObstacles,
    kMsPerFrame,
};
// Settings are numbered from 0 on their own, apart from the inputs, and are read with ReadLocal.
enum SolverSetting { kPathType, kOptimizePath };
// Starts at 1, so the fallback 0 used when reading the setting matches no type.
enum PathType { kPathId = 1, kPointList = 2, kCurve = 3 };
enum FollowInput { kFollowOn, kFollowOff, kFollowReset };
enum FollowOutput { kOut, kCantFollow };
enum FollowParameter {
    kFollowPathId,
    kCharacterDirection,
    kChangeDirectionFactor,
    kLimitAngle,
    kFuzzyness,
    kToAndFro,
    kMaxBlockedTime,
    kBlockedDistance,
    kEnterTime,
    kTravelTime,
    kExitTime,
};
// Outputs the follow prototype declares. The teleporter outputs are added behind them, at
// positions 4, 5 and 6.
constexpr int kFollowBaseOutputs = 4;

// Null when the context has no grid manager; the behaviors test for that before they use the
// engine.
GridPathEngine *EngineOf(const ZMBehaviorContext &iContext) {
    GridManager *manager = GridsGetManager(iContext.Context);
    return manager ? manager->GetPathFindingEngine() : nullptr;
}

// Messages after which a block's settings may differ from its parameters. kRebuild is not among
// them; only GridPathInitCallback reacts to that one.
bool IsConfigurationMessage(ZMDWORD iMessage) {
    return iMessage == kCreate || iMessage == kLoad || iMessage == kEdited;
}

// Declares a single layer input, but GridPathInitBehavior reads as many inputs as the block has by
// then, and the callback gives the added ones their type and name.
ZMERROR CreateGridPathInitProto(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Grid Path Init",
                          {"In"},
                          {"Out", "Error"},
                          {{kInput, "Layer 1", GUID_LAYERTYPE}},
                          0x200,
                          GridPathInitBehavior,
                          GridPathInitCallback},
                         oPrototype);
}

// The input order is that of SolverParameter. The first output is declared as an integer to suit
// the default Path Type of 1; GridPathSolverCallback retypes it when the setting calls for a list
// or a curve.
ZMERROR CreateGridPathSolverProto(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Grid Path Solver",
                          {"On", "Reset"},
                          {"Found", "Not Found"},
                          {{kInput, "Position In Owner Ref", GUID_VECTOR},
                           {kInput, "Goal Position", GUID_VECTOR},
                           {kInput, "Goal Position Ref", GUID_3DENTITY},
                           {kInput, "Heuristic Method", ZM_GRID_HEURISTIC_GUID, "1"},
                           {kInput, "Heuristic Factor", GUID_FLOAT, "2"},
                           {kInput, "Diagonal", GUID_BOOL},
                           {kInput, "Obstacle Layer", GUID_LAYERTYPE},
                           {kInput, "Obstacle Threshold", GUID_INT},
                           {kInput, "Slowing Factor", GUID_FLOAT, "1"},
                           {kInput, "Use Linkers", GUID_BOOL, "TRUE"},
                           {kInput, "Linkers As Obstacles", GUID_BOOL, "FALSE"},
                           {kInput, "Ms/Frame", GUID_FLOAT, "1"},
                           {kOutput, "Path ID", GUID_INT},
                           {kOutput, "Path's Length", GUID_FLOAT},
                           {kSetting, "Path Type", ZM_GRID_PATHTYPE_GUID, "1"},
                           {kSetting, "Optimize Path", GUID_BOOL, "TRUE"}},
                          0x8040000,
                          GridPathSolverBehavior,
                          GridPathSolverCallback},
                         oPrototype);
}

// The teleporter inputs are declared here, but their three outputs are not:
// CharacterGridPathFollowCallback adds those when "Manage Teleporters" is on.
ZMERROR CreateCharacterGridPathFollowProto(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Character Grid Path Follow",
                          {"On", "Off", "Reset"},
                          {"Out", "Can't Follow Path", "Collion Happen", "Avoid Happen"},
                          {{kInput, "Path ID", GUID_INT},
                           {kInput, "Character Direction", GUID_DIRECTION, "1"},
                           {kInput, "Change Direction Factor", GUID_FLOAT, "0.2"},
                           {kInput, "Limit Angle", GUID_ANGLE, "0:70"},
                           {kInput, "Fuzzyness", GUID_FLOAT, "0"},
                           {kInput, "To and Fro", GUID_BOOL, "FALSE"},
                           {kInput, "Max Blocked Time", GUID_TIME, "0m 10s 0ms"},
                           {kInput, "Blocked Distance", GUID_FLOAT, "0"},
                           {kInput, "Enter Teleporter Time", GUID_TIME},
                           {kInput, "Travel Teleporter Time", GUID_TIME},
                           {kInput, "Exit Teleporter Time", GUID_TIME},
                           {kOutput, "Collision Object", GUID_3DENTITY},
                           {kOutput, "Avoid Object", GUID_3DENTITY},
                           {kSetting, "Manage Teleporters", GUID_BOOL, "FALSE"}},
                          0x50000,
                          CharacterGridPathFollowBehavior,
                          CharacterGridPathFollowCallback},
                         oPrototype);
}

// RegisterPathBlockDeclarations walks this table, so a new entry is all it takes to declare
// another block. Only the solver states a version, because only its inputs have changed order.
const BlockDescription kBlocks[] = {
    {"Grid Path Init", ZM_GRIDPATHINIT_GUID, "Initializes the grid graph for grid path finding.", kCategory,
     ZMCID_BEOBJECT, CreateGridPathInitProto},
    {"Grid Path Solver", ZM_GRIDPATHSOLVER_GUID, "Solves a new path-finding problem.", kCategory,
     ZMCID_3DENTITY, CreateGridPathSolverProto, kSolverVersion},
    {"Character Grid Path Follow", ZM_CHARACTERGRIDPATHFOLLOW_GUID,
     "Lets a character follow a path made by \"Grid Path Solver\".", kCategory, ZMCID_CHARACTER,
     CreateCharacterGridPathFollowProto},
};

// The solver's result object in its first output parameter, made in the
// behavior's level on first need.
template <class T>
T *ResultObject(const ZMBehaviorContext &iContext, ZM_CLASSID iClass, const char *iName, bool *oCreated) {
    // Looks at what the output holds now. An object of another class, such as a curve left from an
    // earlier Path Type, does not fit and leads to a new one.
    ZMBehavior *behavior = iContext.Behavior;
    ZMObject *held = behavior->GetOutputParameterObject(0);
    *oCreated = !ZMIsChildClassOf(held, iClass);
    if (!*oCreated)
        return static_cast<T *>(held);
    // oCreated is already true at this point and stays so if creation fails, so a caller has to
    // test the pointer as well. Putting the object into the output is also left to the caller;
    // without that the next search would make another.
    auto *made = static_cast<T *>(iContext.Context->CreateObject(iClass, iName, ZM_CREATION_DYNAMIC));
    if (made && iContext.CurrentLevel)
        iContext.CurrentLevel->AddObject(made);
    return made;
}

// Hands the found path over by the path type; false when the type makes no result.
bool HandOver(const ZMBehaviorContext &iContext, GridPathEngine &ioEngine, ZM3dEntity *iTarget,
              float *oLength) {
    ZMBehavior *behavior = iContext.Behavior;
    bool created = false;
    // A setting that cannot be read gives 0 and ends in the default branch.
    switch (ReadLocal<int>(behavior, kPathType, 0)) {
    case kPathId: {
        int id = 0;
        // The result is fetched before the release in each case, while the problem is still
        // registered. Only this case releases with true, since just an id leaves the block and a
        // follower must later find the path by it.
        ioEngine.GetPathId(iTarget, oLength, &id);
        ioEngine.ReleaseProblem(iTarget, true);
        WriteOutput(behavior, 0, id);
        return true;
    }
    case kPointList: {
        auto *array = ResultObject<ZMDataArray>(iContext, ZMCID_DATAARRAY, "PathArray", &created);
        // The column is added only to a new array; a reused one has it from the first time, and
        // adding it again would widen the array with each search.
        if (created && array)
            array->InsertColumn(-1, ZMARRAYTYPE_PARAMETER, "path node", GUID_VECTOR);
        ioEngine.GetPathPoints(iTarget, array, oLength);
        ioEngine.ReleaseProblem(iTarget, false);
        behavior->SetOutputParameterObject(0, array);
        return true;
    }
    case kCurve: {
        auto *curve = ResultObject<ZMCurve>(iContext, ZMCID_CURVE, "Result Path", &created);
        // The colour is set on reused curves too, so each result comes out white.
        if (curve)
            curve->SetColor(YxColor(1.0f, 1.0f, 1.0f, 1.0f));
        ioEngine.GetPathCurve(iTarget, curve, oLength);
        ioEngine.ReleaseProblem(iTarget, false);
        behavior->SetOutputParameterObject(0, curve);
        return true;
    }
    default:
        // Left registered, the problem would keep the target from posing another.
        ioEngine.ReleaseProblem(iTarget, false);
        return false;
    }
}

// Registers a search for the target and returns without waiting; later calls of
// GridPathSolverBehavior pick up the result.
int PoseProblem(ZMBehavior *iBehavior, GridPathEngine &ioEngine, ZM3dEntity *iTarget) {
    // Cleared first, so that the next frame's call goes on to poll the search instead of posing it
    // again.
    iBehavior->ActivateInput(kInOn, FALSE);
    // The engine still has a problem for this target, so no second one is registered and the block
    // waits for the one that exists. The inputs are not read in that case, so a changed goal has
    // no effect until the problem is released.
    if (ioEngine.GetProblemState(iTarget) != 0)
        return ZMBR_ACTIVATENEXTFRAME;
    // Blocks saved before the goal's inputs were swapped read them the other way round.
    const bool current = iBehavior->GetVersion() == kSolverVersion;
    const YxVector start = ReadInput(iBehavior, kStartInOwner, YxVector(0, 0, 0));
    // In a current block the reference entity is input 2 and the vector input 1; in an older one
    // the entity is input 1 and the vector input 2. Both reads must switch together.
    ZM3dEntity *reference = InputEntity(iBehavior, current ? kGoalReference : kGoalPosition);
    const YxVector goal = ReadInput(iBehavior, current ? kGoalPosition : kGoalReference, YxVector(0, 0, 0));
    const int layer = ReadInput(iBehavior, kObstacleLayer, 0);
    // Layer type 0 means that no layer is chosen, and the test keeps such a call from reaching the
    // engine. A refused registration, any result but 1, ends the same way, with "Not Found".
    if (layer != 0 &&
        ioEngine.RegisterProblem(
            iTarget, start, reference, goal, layer, ReadInput(iBehavior, kObstacleThreshold, 0),
            ReadInput(iBehavior, kSlowingFactor, 0.0f),
            ReadInput<BOOL>(iBehavior, kUseLinkers, FALSE) != FALSE,
            ReadInput<BOOL>(iBehavior, kLinkersAsObstacles, FALSE) != FALSE,
            ReadInput(iBehavior, kHeuristicFactor, 0.0f), ReadInput(iBehavior, kMsPerFrame, 0.0f),
            ReadInput(iBehavior, kHeuristicMethod, 0), ReadInput<BOOL>(iBehavior, kDiagonal, FALSE) != FALSE,
            ReadLocal<BOOL>(iBehavior, kOptimizePath, FALSE) != FALSE) == 1)
        return ZMBR_ACTIVATENEXTFRAME;
    iBehavior->ActivateOutput(kNotFound);
    return ZMBR_TARGETERROR;
}

// Gathers the inputs once, when the follower is added, so later changes to them do not reach a
// running follower through this block. Each read passes the field's own initial value as its
// fallback.
GridFollowerSetup ReadSetup(ZMBehavior *iBehavior, ZMCharacter *iCharacter, int iPathId) {
    GridFollowerSetup setup;
    setup.character = iCharacter;
    setup.behavior = iBehavior;
    setup.pathId = iPathId;
    setup.characterDirection = ReadInput(iBehavior, kCharacterDirection, setup.characterDirection);
    setup.changeDirectionFactor = ReadInput(iBehavior, kChangeDirectionFactor, setup.changeDirectionFactor);
    setup.limitAngle = ReadInput(iBehavior, kLimitAngle, setup.limitAngle);
    setup.fuzzyness = ReadInput(iBehavior, kFuzzyness, setup.fuzzyness);
    setup.toAndFro = ReadInput<BOOL>(iBehavior, kToAndFro, setup.toAndFro) != FALSE;
    setup.maxBlockedTime = ReadInput(iBehavior, kMaxBlockedTime, setup.maxBlockedTime);
    setup.blockedDistance = ReadInput(iBehavior, kBlockedDistance, setup.blockedDistance);
    // Local 0 is "Manage Teleporters", the block's only setting. With it off the times are forced
    // to 0, whatever the disabled inputs still hold.
    if (ReadLocal<BOOL>(iBehavior, 0, FALSE)) {
        setup.enterTime = ReadInput(iBehavior, kEnterTime, setup.enterTime);
        setup.travelTime = ReadInput(iBehavior, kTravelTime, setup.travelTime);
        setup.exitTime = ReadInput(iBehavior, kExitTime, setup.exitTime);
    } else {
        setup.enterTime = setup.travelTime = setup.exitTime = 0.0f;
    }
    return setup;
}

} // namespace

void RegisterPathBlockDeclarations(XObjectDeclarationArray *oDeclarations) {
    for (const BlockDescription &block : kBlocks)
        ZMRegisterBehavior(*oDeclarations, DeclareBlock(block));
}

int GridPathInitBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    std::vector<int> types;
    // An input that cannot be read adds 0 instead of being skipped, so the list has one entry per
    // input.
    for (int position = 0; position < behavior->GetInputParameterCount(); ++position)
        types.push_back(ReadInput(behavior, position, 0));
    behavior->ActivateInput(0, FALSE);
    GridPathEngine *engine = EngineOf(iContext);
    // Output 0 is "Out" and 1 is "Error". The engine test comes first, so a missing engine goes to
    // "Error" without a call to Init.
    behavior->ActivateOutput(engine && engine->Init(&types) == 1 ? 0 : 1);
    return ZMBR_OK;
}

int GridPathInitCallback(const ZMBehaviorContext &iContext) {
    if (iContext.CallbackMessage != kRebuild && iContext.CallbackMessage != kEdited)
        return ZMBR_OK;
    ZMBehavior *behavior = iContext.Behavior;
    // Starts at 1 because the prototype already types and names the first input. Position 1
    // becomes "Layer 2", position 2 "Layer 3", and so on.
    for (int position = 1; position < behavior->GetInputParameterCount(); ++position) {
        ZMParameterIn *layer = behavior->GetInputParameter(position);
        char name[32];
        std::snprintf(name, sizeof(name), "Layer %d", position + 1);
        layer->SetGUID(GUID_LAYERTYPE);
        layer->SetName(name);
    }
    return ZMBR_OK;
}

// The frame with "On" poses the problem; the following ones come here to poll it until it is
// found, fails or is reset. Every way out but waiting activates an output.
int GridPathSolverBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    ZM3dEntity *target = TargetEntity(behavior);
    GridPathEngine *engine = EngineOf(iContext);
    if (!target || !engine) {
        behavior->ActivateOutput(kNotFound);
        return ZMBR_TARGETERROR;
    }
    // "On" is served before "Reset", so a reset arriving in the same frame stays active and is
    // handled by the next call.
    if (behavior->IsInputActive(kInOn))
        return PoseProblem(behavior, *engine, target);
    if (engine->GetActiveProblemCount() == 0) {
        behavior->ActivateInput(kInReset, FALSE);
        behavior->ActivateOutput(kNotFound);
    }
    // Gives the search up: the release drops the target's problem, which lets a later "On" pose a
    // new one.
    if (TakeInput(behavior, kInReset)) {
        behavior->ActivateOutput(kNotFound);
        engine->ReleaseProblem(target, false);
        return ZMBR_OK;
    }
    switch (engine->GetProblemState(target)) {
    // No problem is registered for this target, so there is nothing to release.
    case 0:
        behavior->ActivateOutput(kNotFound);
        return ZMBR_OK;
    case GRIDSEARCH_NOPATH:
        engine->ReleaseProblem(target, false);
        behavior->ActivateOutput(kNotFound);
        return ZMBR_OK;
    case GRIDSEARCH_FOUND:
        break;
    // Any other state means that the search is still running; its work per frame is bounded by the
    // "Ms/Frame" given at registration.
    default:
        return ZMBR_ACTIVATENEXTFRAME;
    }
    float length = 0.0f;
    // HandOver releases the problem on each of its branches, the failing one included, so no
    // release is needed here.
    if (!HandOver(iContext, *engine, target, &length)) {
        behavior->ActivateOutput(kNotFound);
        return ZMBR_OK;
    }
    // One less than the engine reports: a length of 6 is written as 5.
    WriteOutput(behavior, 1, length - 1.0f);
    behavior->ActivateOutput(kFound);
    return ZMBR_OK;
}

int GridPathSolverCallback(const ZMBehaviorContext &iContext) {
    if (!IsConfigurationMessage(iContext.CallbackMessage))
        return ZMBR_OK;
    ZMBehavior *behavior = iContext.Behavior;
    ZMParameterOut *result = behavior->GetOutputParameter(0);
    if (!result)
        return ZMBR_OK;
    // Must agree with HandOver, which writes an integer, a data array or a curve into this output
    // for the same three values. Another value leaves the output as it was.
    switch (ReadLocal<int>(behavior, kPathType, 0)) {
    case kPathId:
        result->SetGUID(GUID_INT);
        result->SetName("Path ID");
        break;
    case kPointList:
        result->SetGUID(GUID_DATAARRAY);
        result->SetName("List of point");
        break;
    case kCurve:
        result->SetGUID(GUID_CURVE);
        result->SetName("Curve");
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

// Uses the path id as the key to the follower. The id is read anew on each call, so it has to stay
// the same while the character is under way.
int CharacterGridPathFollowBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    ZMObject *target = behavior->GetTarget();
    auto *character =
        ZMIsChildClassOf(target, ZMCID_CHARACTER) ? static_cast<ZMCharacter *>(target) : nullptr;
    // The fallback -1 makes an unreadable id fail the test below; 0 passes as a valid id.
    const int id = ReadInput(behavior, kFollowPathId, -1);
    GridPathEngine *engine = EngineOf(iContext);
    if (!character || id < 0 || !engine) {
        behavior->ActivateOutput(kCantFollow);
        return ZMBR_TARGETERROR;
    }
    if (TakeInput(behavior, kFollowOn)) {
        // "On" after "Off" resumes the paused follower with the setup it was added with; ReadSetup
        // is not called again.
        if (engine->GetFollowerState(id) == GRIDFOLLOWER_PAUSED) {
            engine->SetFollowerState(id, GRIDFOLLOWER_FOLLOWING);
            return ZMBR_ACTIVATENEXTFRAME;
        }
        if (engine->AddFollower(ReadSetup(behavior, character, id)) == 1)
            return ZMBR_ACTIVATENEXTFRAME;
        behavior->ActivateOutput(kCantFollow);
        return ZMBR_OK;
    }
    // With no follower left in the engine, pending "Off" and "Reset" inputs have nothing to act
    // on. They are cleared so that they do not fire on a follower added later.
    if (engine->GetActiveFollowerCount() == 0) {
        behavior->ActivateInput(kFollowOff, FALSE);
        behavior->ActivateInput(kFollowReset, FALSE);
        behavior->ActivateOutput(kCantFollow);
        return ZMBR_OK;
    }
    // No return here: if "Reset" came in the same frame it still removes the follower, and
    // otherwise the paused state leads to another call next frame.
    if (TakeInput(behavior, kFollowOff))
        engine->SetFollowerState(id, GRIDFOLLOWER_PAUSED);
    if (TakeInput(behavior, kFollowReset)) {
        engine->RemoveFollower(id);
        behavior->ActivateOutput(kCantFollow);
        return ZMBR_OK;
    }
    const int state = engine->GetFollowerState(id);
    // A follower the engine removed (its objects deleted) has no state left.
    if (state == 0) {
        behavior->ActivateOutput(kCantFollow);
        return ZMBR_OK;
    }
    // Following and paused both wait here, so a paused block keeps being called and can notice
    // "On" or "Reset".
    if (state != GRIDFOLLOWER_FINISHED && state != GRIDFOLLOWER_BLOCKED)
        return ZMBR_ACTIVATENEXTFRAME;
    // The state was read before this removal, and the output is chosen from that copy. Finishing
    // leads to "Out", being blocked to "Can't Follow Path".
    engine->RemoveFollower(id);
    behavior->ActivateOutput(state == GRIDFOLLOWER_FINISHED ? kOut : kCantFollow);
    return ZMBR_OK;
}

int CharacterGridPathFollowCallback(const ZMBehaviorContext &iContext) {
    if (!IsConfigurationMessage(iContext.CallbackMessage))
        return ZMBR_OK;
    ZMBehavior *behavior = iContext.Behavior;
    const bool manage = ReadLocal<BOOL>(behavior, 0, FALSE) != FALSE;
    // The inputs are only enabled or disabled, never removed, so the positions in FollowParameter
    // hold with either setting.
    for (int position : {kEnterTime, kTravelTime, kExitTime})
        if (ZMParameterIn *time = behavior->GetInputParameter(position))
            time->Enable(manage ? TRUE : FALSE);
    // The count shows whether the extra outputs are there already, so repeated load or edit
    // messages do not add them twice.
    if (manage && behavior->GetOutputCount() <= kFollowBaseOutputs) {
        for (const char *name : {"Enter Teleporter", "Travel Teleporter", "Exit Teleporter"})
            behavior->AddOutput(name);
    } else if (!manage && behavior->GetOutputCount() > kFollowBaseOutputs) {
        // Deletes from the back, as removing 4 first would move the outputs at 5 and 6 down to 4
        // and 5.
        for (int position : {6, 5, 4})
            behavior->DeleteOutput(position);
    }
    return ZMBR_OK;
}

} // namespace Grids
