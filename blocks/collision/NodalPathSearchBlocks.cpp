// "Find Path", "Entity Find Nodal Path" and "Find Curved Nodal Path": the
// shortest way through a nodal path by the links' current activity, handed
// out as a group of nodes or as a curve through them. The groups and the
// curve are helpers of the block, made at creation and load.

#include "blocks/collision/CollisionBlocks_internal.h"
#include "blocks/collision/NodalPathBlocks.h"
#include "blocks/collision/NodalPathGraph.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMUtilities.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMCurve.h"

#include <limits>

namespace Collision {

namespace {

// Runs one path search per trigger and reports it through one of two outputs. A behavior switches
// its input off, gets the graph from ReachGraph, checks that start and goal are nodes, and has
// SearchInto refill a group that the block owns. The start is an input or the group member nearest
// to the target, and the result is that group or a curve rebuilt from it. The callbacks have to
// run first, since the behaviors only look up the helper objects. A new search overwrites the last
// result.
constexpr const char *kCategory = "3D Transformations/Nodal Path";
constexpr const char *kPathGroupName = "FindPathGroup";
// Returned when an end is not a node in "Find Path", and when the curve output holds no curve. No
// output is activated in either case.
constexpr int kNotNodes = 0xA008;
enum { kIn };
enum { kPathFound, kNoPathFound };
// Shared by "Find Path" and "Find Curved Nodal Path"; only the latter has an input at position 3.
enum { kNodalPath, kStart, kGoal, kFittingCoef };
// There is no start input here, so the goal sits at 1 and not at 2 as in kGoal.
enum { kEntityNodalPath, kEntityGoal };
enum { kPathOutput };
// Also 0, but counted among the locals and not the outputs, so the curved block can keep its
// search group here and its curve at kPathOutput.
enum { kPathLocal };

ZMBeObject *InputObject(ZMBehavior *iBlock, int iPosition) {
    return ZMBeObject::Cast(iBlock->GetInputParameterObject(iPosition));
}

// A null object is looked up as id 0, so an empty input takes the same way as an object outside
// the graph.
bool IsNode(NodalPathGraph *iGraph, ZMBeObject *iObject) {
    return iGraph->GetNodeIndex(iObject ? iObject->GetID() : 0) >= 0;
}

// Throws where FindPathBehavior returns a code, and the text tells which end is wrong. The start
// is tested first, so when both are wrong only the start is named.
void RequireNodes(NodalPathGraph *iGraph, ZMBeObject *iStart, ZMBeObject *iGoal) {
    if (!IsNode(iGraph, iStart))
        throw "Start point isn't in the Network";
    if (!IsNode(iGraph, iGoal))
        throw "End point isn't in the Network";
}

// Fills the group with the path; whether one was found.
bool SearchInto(NodalPathGraph *iGraph, ZMBeObject *iStart, ZMBeObject *iGoal, ZMGroup *ioPath) {
    if (!ioPath)
        return false;
    // Success is judged by the group's count, so the nodes of an earlier search must be gone;
    // otherwise an old path would pass for a new one.
    ioPath->Clear();
    iGraph->FindPath(iStart, iGoal, ioPath, 0, 0);
    return ioPath->GetObjectCount() > 0;
}

int Report(ZMBehavior *iBlock, bool iFound) {
    iBlock->ActivateOutput(iFound ? kPathFound : kNoPathFound);
    return ZMBR_OK;
}

// An object that is no 3D entity yields the origin and no error, so callers filter beforehand
// where that matters, as NearestMember does.
YxVector WorldPosition(ZMObject *iObject) {
    YxVector position(0, 0, 0);
    if (auto *entity = ZM3dEntity::Cast(iObject))
        entity->GetPosition(&position);
    return position;
}

int PathGroupOutputCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_CREATE:
    case ZMBEHAVIOR_CALLBACK_LOAD:
        block->SetOutputParameterObject(kPathOutput, CreateHelperObject(block, ZMCID_GROUP, kPathGroupName));
        break;
    // The group was made for this block and nothing here else destroys it, so it goes when the
    // block does.
    case ZMBEHAVIOR_CALLBACK_DELETE:
        if (ZMObject *group = block->GetOutputParameterObject(kPathOutput))
            ZMDestroyObject(group);
        break;
    default:
        break;
    }
    return 0;
}

int CurvedPathCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_CREATE:
    case ZMBEHAVIOR_CALLBACK_LOAD:
        // The group is only a stage on the way to the curve, so it stays in a local while the
        // curve goes to the output.
        block->SetLocalParameterObject(kPathLocal, CreateHelperObject(block, ZMCID_GROUP, kPathGroupName));
        block->SetOutputParameterObject(kPathOutput,
                                        CreateHelperObject(block, ZMCID_CURVE, "FindCurvedPath"));
        break;
    case ZMBEHAVIOR_CALLBACK_DELETE:
        if (ZMObject *group = block->GetLocalParameterObject(kPathLocal))
            ZMDestroyObject(group);
        if (ZMObject *curve = block->GetOutputParameterObject(kPathOutput))
            ZMDestroyObject(curve);
        break;
    default:
        break;
    }
    return 0;
}

int FindPathBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Done before anything can throw or return early, so a failed search does not leave the input
    // switched on.
    block->ActivateInput(kIn, FALSE);
    NodalPathGraph *graph = ReachGraph(block, kNodalPath);
    ZMBeObject *start = InputObject(block, kStart), *goal = InputObject(block, kGoal);
    if (!IsNode(graph, start) || !IsNode(graph, goal))
        return kNotNodes;
    return Report(
        block, SearchInto(graph, start, goal, ZMGroup::Cast(block->GetOutputParameterObject(kPathOutput))));
}

// The member of the group nearest to the point; the first met of equals.
ZMBeObject *NearestMember(ZMGroup *iGroup, const YxVector &iPoint) {
    ZMBeObject *best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (int i = 0; i < iGroup->GetObjectCount(); ++i) {
        ZMBeObject *member = iGroup->GetObject(i);
        // Without this test a member that has no position would count as standing at the origin
        // and could win.
        if (!ZMIsChildClassOf(member, ZMCID_3DENTITY))
            continue;
        // Squares keep the order of the distances and spare the root: members 3 and 2 units away
        // score 9 and 4, and the second wins.
        const float distance = SquareMagnitude(WorldPosition(member) - iPoint);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = member;
        }
    }
    // Null when the group has no 3D entity; the caller's RequireNodes deals with that.
    return best;
}

int EntityFindNodalPathBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(kIn, FALSE);
    NodalPathGraph *graph = ReachGraph(block, kEntityNodalPath);
    ZMObject *target = block->GetTarget();
    // A missing target is reported as "No Path Found", while a start or goal that is no node
    // throws below.
    if (!target)
        return Report(block, false);
    // ReachGraph has already thrown if this input is not a group, so the cast gives one here.
    auto *group = ZMGroup::Cast(block->GetInputParameterObject(kEntityNodalPath));
    ZMBeObject *start = NearestMember(group, WorldPosition(target));
    ZMBeObject *goal = InputObject(block, kEntityGoal);
    // The start was picked from the group's members and not from the graph's nodes, so it can be a
    // 3D entity that is no node, or null.
    RequireNodes(graph, start, goal);
    return Report(
        block, SearchInto(graph, start, goal, ZMGroup::Cast(block->GetOutputParameterObject(kPathOutput))));
}

// Makes the curve anew with one control point per node, in the order of the path. The points are
// objects of their own, so the old ones are destroyed as well as taken off the curve.
void RebuildCurve(ZMBehavior *iBlock, ZMCurve *ioCurve, ZMGroup *iPath) {
    for (int i = 0; i < ioCurve->GetControlPointCount(); ++i)
        ZMDestroyObject(ioCurve->GetControlPoint(i));
    ioCurve->RemoveAllControlPoints();
    // The points take after the block: one that is dynamic makes dynamic points.
    const ZMDWORD options = iBlock->IsDynamic() ? ZM_CREATION_DYNAMIC : 0;
    for (int i = 0; i < iPath->GetObjectCount(); ++i) {
        auto *point =
            ZMCurvePoint::Cast(iBlock->GetContext()->CreateObject(ZMCID_CURVEPOINT, "CurvePoint", options));
        // A point that could not be created is left out, so the curve then has fewer points than
        // the path has nodes.
        if (!point)
            continue;
        const YxVector position = WorldPosition(iPath->GetObject(i));
        point->SetPosition(&position, nullptr, FALSE);
        ioCurve->AddControlPoint(point);
    }
    ioCurve->SetFittingCoeff(ReadInput(iBlock, kFittingCoef, 0.0f));
}

int FindCurvedNodalPathBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(kIn, FALSE);
    NodalPathGraph *graph = ReachGraph(block, kNodalPath);
    ZMBeObject *start = InputObject(block, kStart), *goal = InputObject(block, kGoal);
    RequireNodes(graph, start, goal);
    auto *path = ZMGroup::Cast(block->GetLocalParameterObject(kPathLocal));
    // The curve is not touched on this way out and keeps the points of the last successful search,
    // so it is current only after "Path Found".
    if (!SearchInto(graph, start, goal, path))
        return Report(block, false);
    ZMCurve *curve = ZMCurve::Cast(block->GetOutputParameterObject(kPathOutput));
    if (!curve)
        return kNotNodes;
    RebuildCurve(block, curve, path);
    return Report(block, true);
}

ZMObjectDeclaration *DeclareSearchBlock(const char *iName, ZMGUID iGuid, const char *iDescription,
                                        ZM_CLASSID iClass, ZMPROTOTYPECREATIONFCT iCreate) {
    return DeclareCollisionBlock(iName, iGuid, iDescription, kCategory, iClass, iCreate, 0x10000,
                                 kAnyContext);
}

// The order has to match kPathFound and kNoPathFound, as Report activates outputs by position.
const std::vector<const char *> kOutcomes = {"Path Found", "No Path Found"};

} // namespace

ZMObjectDeclaration *FindPathDeclaration() {
    return DeclareSearchBlock("Find Path", ZMGUID(0x078c60de, 0x6c744614),
                              "Returns a group of nodes to go by to reach a goal from a starting point.",
                              ZMCID_BEOBJECT, CreateFindPathPrototype);
}

ZMERROR CreateFindPathPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Find Path",
                          {"In"},
                          kOutcomes,
                          {{kInput, "Nodal Path", GUID_GROUP},
                           {kInput, "Start Object", GUID_3DENTITY},
                           {kInput, "Goal Object", GUID_3DENTITY},
                           {kOutput, "Object List", GUID_GROUP}},
                          0,
                          FindPathBehavior,
                          PathGroupOutputCallback},
                         oPrototype);
}

ZMObjectDeclaration *FindCurvedNodalPathDeclaration() {
    return DeclareSearchBlock("Find Curved Nodal Path", ZMGUID(0x72542b8a, 0x6fe901c7),
                              "Retrieves a curve to follow between a starting point and a destination point.",
                              ZMCID_BEOBJECT, CreateFindCurvedNodalPathPrototype);
}

ZMERROR CreateFindCurvedNodalPathPrototype(ZMBehaviorPrototype **oPrototype) {
    // Inputs, outputs and locals are counted apart: the curve is output 0 and the unnamed group is
    // local 0.
    return MakePrototype({"Find Curved Nodal Path",
                          {"In"},
                          kOutcomes,
                          {{kInput, "Nodal Path", GUID_GROUP},
                           {kInput, "Start Node", GUID_3DENTITY},
                           {kInput, "Goal Node", GUID_3DENTITY},
                           {kInput, "Fitting Coef", GUID_PERCENTAGE},
                           {kOutput, "Curve", GUID_CURVE},
                           {kLocal, nullptr, GUID_GROUP}},
                          0,
                          FindCurvedNodalPathBehavior,
                          CurvedPathCallback},
                         oPrototype);
}

ZMObjectDeclaration *EntityFindNodalPathDeclaration() {
    return DeclareSearchBlock("Entity Find Nodal Path", ZMGUID(0x170a5187, 0x42f10a3a),
                              "Finds the shortest path to a destination for a 3D entity.", ZMCID_3DENTITY,
                              CreateEntityFindNodalPathPrototype);
}

ZMERROR CreateEntityFindNodalPathPrototype(ZMBehaviorPrototype **oPrototype) {
    // The start is no input, since the behavior takes it from the target's position; this is the
    // only one of the three blocks to pass kTargetable.
    return MakePrototype({"Entity Find Nodal Path",
                          {"In"},
                          kOutcomes,
                          {{kInput, "Nodal Path", GUID_GROUP},
                           {kInput, "Goal Object", GUID_3DENTITY},
                           {kOutput, "Object List", GUID_GROUP}},
                          kTargetable,
                          EntityFindNodalPathBehavior,
                          PathGroupOutputCallback},
                         oPrototype);
}

} // namespace Collision
