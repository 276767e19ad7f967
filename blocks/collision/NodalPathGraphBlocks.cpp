// "Create Nodal Path", "Update Nodal Path", "Activate Node" and "Activate
// Link", and how every nodal-path block reaches a group's graph.

#include "blocks/collision/CollisionBlocks_internal.h"
#include "blocks/collision/NodalPathBlocks.h"
#include "blocks/collision/NodalPathGraph.h"
#include "blocks/common/BlockRecords.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMGroup.h"
#include "engine/persistence/ZMStateChunk.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"

#include <memory>

namespace Collision {

namespace {

// Gives one block ownership of a node graph and lets other blocks reach it through the group that
// block sits on. The owner builds the graph on attach or load and writes its address into an
// attribute of the group. ReachGraph reads the attribute back and turns the address into a graph
// pointer, or throws. The editing blocks then call straight into that graph, so a change by one is
// seen by the others. As the attribute holds a bare address, it is rewritten after a load and
// removed before the graph is freed.
constexpr const char *kCategory = "3D Transformations/Nodal Path";
constexpr const char *kAttribute = "Nodal Path";
constexpr ZMDWORD kOwnsGraph = 0x80000;
constexpr ZMDWORD kAttributeFlags = 36;
// What a load registers when the module has not.
constexpr ZMDWORD kLoadedAttributeFlags = 32;
// Attach returns this when the owner already carries the attribute, which tells the refusal from
// the 0 of a normal attach.
constexpr int kAlreadyNetwork = 2;
// Positions in the list of CreateCreateNodalPathPrototype, where locals and settings share one
// numbering: the graph is 0, the chunk 2 and Debug Display 3. Reordering that list without this
// enum makes the reads below hit the wrong entry.
enum { kGraphLocal, kUnusedLocal, kChunkLocal, kDebugDisplay };
enum { kNodalPath, kNode, kNodeActivate };
// Starts at 1 because position 0 is the nodal path input, which kNodalPath names for this block
// too.
enum { kLinkStart = 1, kLinkEnd, kLinkActivate, kTwoWay };

// The only owner of a graph. The addresses in the block's local and in the group's attribute own
// nothing.
struct GraphRecord {
    std::unique_ptr<NodalPathGraph> graph;
};
BlockRecords<GraphRecord> g_Graphs;

// A negative type stands for an attribute that is not registered and gives null, as does a null
// group or a value that is no ZMParameter.
ZMParameter *AttributeValue(ZMBeObject *iGroup, int iType) {
    return iGroup && iType >= 0 ? dynamic_cast<ZMParameter *>(iGroup->GetAttributeParameter(iType)) : nullptr;
}

// The local stores a pointer to the chunk, so its data is read as a pointer to that pointer.
ZMStateChunk *Chunk(ZMBehavior *iBlock) {
    auto **held = static_cast<ZMStateChunk **>(iBlock->GetLocalParameterReadDataPtr(kChunkLocal));
    return held ? *held : nullptr;
}

NodalPathGraph *OwnGraph(ZMBehavior *iBlock) {
    GraphRecord *record = g_Graphs.Of(iBlock);
    return record ? record->graph.get() : nullptr;
}

template <class Each> void ForEachRenderContext(ZMContext *iContext, Each iEach) {
    auto *renders = dynamic_cast<ZMRenderManager *>(iContext->GetRenderManager());
    if (!renders)
        return;
    for (int i = 0; i < renders->GetRenderContextCount(); ++i)
        if (ZMRenderContext *render = renders->GetRenderContext(i))
            iEach(render);
}

// Removes the callback by the same function and graph pointer that ShowDebugDisplayWhenAsked
// added. It has to run while the graph exists, or a render context would go on drawing from a
// freed one.
void HideDebugDisplay(ZMBehavior *iBlock) {
    NodalPathGraph *graph = OwnGraph(iBlock);
    if (!graph)
        return;
    ForEachRenderContext(iBlock->GetContext(), [graph](ZMRenderContext *iRender) {
        iRender->RemovePostRenderCallBack(NodalPathGraph::DebugDraw, graph);
    });
}

// Adds without looking for an earlier registration, so a caller that may already have one calls
// HideDebugDisplay first.
void ShowDebugDisplayWhenAsked(ZMBehavior *iBlock) {
    NodalPathGraph *graph = OwnGraph(iBlock);
    if (!graph || !ReadLocal<BOOL>(iBlock, kDebugDisplay, FALSE))
        return;
    ForEachRenderContext(iBlock->GetContext(), [graph](ZMRenderContext *iRender) {
        iRender->AddPostRenderCallBack(NodalPathGraph::DebugDraw, graph, FALSE, FALSE);
    });
}

// Makes the record first, as it is what owns the graph, then copies the address into the block's
// local. A block that may have a graph already goes through FreeGraph before this, as Load does.
NodalPathGraph *NewGraph(ZMBehavior *iBlock) {
    GraphRecord *record = g_Graphs.New(iBlock, kGraphLocal);
    record->graph = std::make_unique<NodalPathGraph>(iBlock->GetContext());
    WriteLocal(iBlock, kGraphLocal, record->graph->GetAddress());
    return record->graph.get();
}

// The order counts: the draw callbacks hold the raw graph pointer and go first, then the graph is
// emptied, then the record is freed, and the local is zeroed so that no stale address stays.
// Without a graph the first two steps do nothing, so Load can call this on a block that has none
// yet.
void FreeGraph(ZMBehavior *iBlock) {
    HideDebugDisplay(iBlock);
    if (NodalPathGraph *graph = OwnGraph(iBlock))
        graph->Clear();
    g_Graphs.Free(iBlock, kGraphLocal);
    WriteLocal(iBlock, kGraphLocal, ZMDWORD(0));
}

void PublishGraph(ZMBeObject *iGroup, int iType, NodalPathGraph *iGraph) {
    if (!iGroup || iType < 0)
        return;
    // The attribute has to be on the group before it has a parameter to write, so it is set first
    // when missing.
    if (!iGroup->HasAttribute(iType))
        iGroup->SetAttribute(iType);
    if (ZMParameter *value = AttributeValue(iGroup, iType)) {
        // What is stored is the address, not the graph; ReachGraph reads the same ZMDWORD back.
        const ZMDWORD address = iGraph->GetAddress();
        value->SetValue(&address, sizeof(address));
    }
}

int Attach(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMBeObject *owner = ZMBeObject::Cast(block->GetOwner());
    ZMAttributeManager *attributes = iContext.Context->GetAttributeManager();
    // Tested before anything is built, so a second block on the same group leaves the first one's
    // graph and attribute as they are.
    if (owner && owner->HasAttribute(attributes->GetAttributeTypeByName(kAttribute)))
        return kAlreadyNetwork;
    const int type =
        attributes->RegisterAttributeType(kAttribute, GUID_VOIDBUF, ZMCID_GROUP, kAttributeFlags);
    PublishGraph(owner, type, NewGraph(block));
    ShowDebugDisplayWhenAsked(block);
    return 0;
}

void Detach(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // The attribute goes before the graph, so the group is never left with the address of a graph
    // that is gone.
    if (ZMBeObject *owner = ZMBeObject::Cast(block->GetOwner()))
        owner->RemoveAttribute(iContext.Context->GetAttributeManager()->GetAttributeTypeByName(kAttribute));
    FreeGraph(block);
}

void Load(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    FreeGraph(block);
    NodalPathGraph *graph = NewGraph(block);
    // The chunk is emptied once read, since the graph now holds its content. Without a chunk the
    // graph stays as NewGraph made it.
    if (ZMStateChunk *chunk = Chunk(block)) {
        graph->Load(chunk);
        chunk->Clear();
    }
    ZMAttributeManager *attributes = iContext.Context->GetAttributeManager();
    int type = attributes->GetAttributeTypeByName(kAttribute);
    if (type < 0)
        type = attributes->RegisterAttributeType(kAttribute, GUID_VOIDBUF, ZMCID_BEOBJECT,
                                                 kLoadedAttributeFlags);
    // The new graph has its own address, so whatever the attribute held before the load is
    // overwritten here.
    PublishGraph(ZMBeObject::Cast(block->GetOwner()), type, graph);
    ShowDebugDisplayWhenAsked(block);
}

int CreateNodalPathCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_ATTACH:
        return Attach(iContext);
    case ZMBEHAVIOR_CALLBACK_DETACH:
        Detach(iContext);
        break;
    // Saving spans two messages: this one writes the graph into the chunk and the postsave one
    // empties it, so the chunk is full only while the save runs.
    case ZMBEHAVIOR_CALLBACK_PRESAVE:
        if (NodalPathGraph *graph = OwnGraph(block))
            graph->Save(Chunk(block));
        break;
    case ZMBEHAVIOR_CALLBACK_POSTSAVE:
        if (ZMStateChunk *chunk = Chunk(block))
            chunk->Clear();
        break;
    case ZMBEHAVIOR_CALLBACK_LOAD:
        Load(iContext);
        break;
    // Works on the graph in place instead of building a new one, so the address published in the
    // group stays valid.
    case ZMBEHAVIOR_CALLBACK_RESET:
        if (NodalPathGraph *graph = OwnGraph(block))
            graph->ResetActivity();
        break;
    case ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED:
    case ZMBEHAVIOR_CALLBACK_SETTINGSEDITED:
        // Removing first serves both edits: switched off, the callback is gone; switched on, it is
        // there once and not twice.
        HideDebugDisplay(block);
        ShowDebugDisplayWhenAsked(block);
        break;
    default:
        break;
    }
    return 0;
}

int UpdateNodalPathBehavior(const ZMBehaviorContext &iContext) {
    // Runs before ReachGraph, so it has already taken place when ReachGraph throws.
    PassOn(iContext.Behavior);
    ReachGraph(iContext.Behavior, kNodalPath)->RefreshDistances();
    return ZMBR_OK;
}

int ActivateNodeBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    NodalPathGraph *graph = ReachGraph(block, kNodalPath);
    graph->ActivateNode(ZMBeObject::Cast(block->GetInputParameterObject(kNode)),
                        ReadInput<BOOL>(block, kNodeActivate, FALSE));
    return ZMBR_OK;
}

int ActivateLinkBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    NodalPathGraph *graph = ReachGraph(block, kNodalPath);
    ZMBeObject *start = ZMBeObject::Cast(block->GetInputParameterObject(kLinkStart));
    ZMBeObject *end = ZMBeObject::Cast(block->GetInputParameterObject(kLinkEnd));
    const BOOL active = ReadInput<BOOL>(block, kLinkActivate, FALSE);
    // Activity belongs to one direction. With Start Node A, End Node B and Two Way FALSE only the
    // link from A to B is set; with Two Way TRUE the second call sets B to A to the same state.
    graph->SetLinkActivity(start, end, active, 1);
    if (ReadInput<BOOL>(block, kTwoWay, FALSE))
        graph->SetLinkActivity(end, start, active, 1);
    return ZMBR_OK;
}

ZMObjectDeclaration *DeclareNodalPathBlock(const char *iName, ZMGUID iGuid, const char *iDescription,
                                           ZM_CLASSID iClass, ZMPROTOTYPECREATIONFCT iCreate) {
    return DeclareCollisionBlock(iName, iGuid, iDescription, kCategory, iClass, iCreate, 0x10000,
                                 kAnyContext);
}

} // namespace

// Throws a different string for each failure: no group, no attribute value on the group, no graph
// behind the address. The result is never null, so the behaviors use it unchecked. The graph
// belongs to the block that made it and can go with that block, so fetch it anew for each run and
// do not keep the pointer.
NodalPathGraph *ReachGraph(ZMBehavior *iBlock, int iNodalPathInput) {
    auto *group = ZMGroup::Cast(iBlock->GetInputParameterObject(iNodalPathInput));
    if (!group)
        throw "No group given";
    const int type = iBlock->GetContext()->GetAttributeManager()->GetAttributeTypeByName(kAttribute);
    ZMParameter *value = AttributeValue(group, type);
    if (!value)
        throw "Given Group isn't a Network";
    ZMDWORD address = 0;
    // A failed read may not pass on a partly written address, so the value goes back to 0 before
    // the lookup.
    if (value->GetValue(&address) != ZMERR_OK)
        address = 0;
    NodalPathGraph *graph = NodalPathGraph::FromAddress(iBlock->GetContext(), address);
    if (!graph)
        throw "There is no Graph attached";
    return graph;
}

ZMObjectDeclaration *CreateNodalPathDeclaration() {
    // Declared for ZMCID_GROUP, unlike the other three, because Attach puts the attribute on the
    // block's owner and ReachGraph accepts only a group.
    return DeclareNodalPathBlock("Create Nodal Path", ZMGUID(0x435b3d9c, 0x3a8e41f6),
                                 "Makes the owning group a nodal path.", ZMCID_GROUP,
                                 CreateCreateNodalPathPrototype);
}

ZMERROR CreateCreateNodalPathPrototype(ZMBehaviorPrototype **oPrototype) {
    // There are no inputs or outputs and the function is null, as all the work is done by
    // CreateNodalPathCallback.
    return MakePrototype({"Create Nodal Path",
                          {},
                          {},
                          {{kLocal, nullptr, GUID_VOIDBUF},
                           {kLocal, nullptr, GUID_NONE},
                           {kLocal, nullptr, GUID_STATECHUNK},
                           {kSetting, "Debug Display", GUID_BOOL, "FALSE"}},
                          kOwnsGraph,
                          nullptr,
                          CreateNodalPathCallback},
                         oPrototype);
}

ZMObjectDeclaration *UpdateNodalPathDeclaration() {
    return DeclareNodalPathBlock("Update Nodal Path", ZMGUID(0x21647449, 0x51126c00),
                                 "Reevaluates the node positions and link lengths of a nodal path.",
                                 ZMCID_BEOBJECT, CreateUpdateNodalPathPrototype);
}

ZMERROR CreateUpdateNodalPathPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Update Nodal Path",
                          {"In"},
                          {"Out"},
                          {{kInput, "Nodal Path", GUID_GROUP}},
                          0,
                          UpdateNodalPathBehavior},
                         oPrototype);
}

ZMObjectDeclaration *ActivateNodeDeclaration() {
    return DeclareNodalPathBlock("Activate Node", ZMGUID(0x092a4e59, 0x4009769c),
                                 "Activates or deactivates a node.", ZMCID_BEOBJECT,
                                 CreateActivateNodePrototype);
}

ZMERROR CreateActivateNodePrototype(ZMBehaviorPrototype **oPrototype) {
    // The inputs stand in the order of kNodalPath, kNode and kNodeActivate; change both together.
    return MakePrototype({"Activate Node",
                          {"In"},
                          {"Out"},
                          {{kInput, "Nodal Path", GUID_GROUP},
                           {kInput, "Node", GUID_3DENTITY},
                           {kInput, "Activate", GUID_BOOL, "FALSE"}},
                          0,
                          ActivateNodeBehavior},
                         oPrototype);
}

ZMObjectDeclaration *ActivateLinkDeclaration() {
    return DeclareNodalPathBlock("Activate Link", ZMGUID(0x51df79d8, 0x294163a3),
                                 "Activates or deactivates a link between two nodes.", ZMCID_BEOBJECT,
                                 CreateActivateLinkPrototype);
}

ZMERROR CreateActivateLinkPrototype(ZMBehaviorPrototype **oPrototype) {
    // The inputs follow kNodalPath and then kLinkStart to kTwoWay. With both switches at their
    // default the block deactivates the link in one direction.
    return MakePrototype({"Activate Link",
                          {"In"},
                          {"Out"},
                          {{kInput, "Nodal Path", GUID_GROUP},
                           {kInput, "Start Node", GUID_3DENTITY},
                           {kInput, "End Node", GUID_3DENTITY},
                           {kInput, "Activate", GUID_BOOL, "FALSE"},
                           {kInput, "Two Way", GUID_BOOL, "FALSE"}},
                          0,
                          ActivateLinkBehavior},
                         oPrototype);
}

} // namespace Collision
