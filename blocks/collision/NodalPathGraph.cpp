// The nodal path graph: nodes found by their object, links by index, the
// A* search whose open list is a list sorted by f, edits that renumber the
// links, the stored form and the debug display.

#include "blocks/collision/NodalPathGraph.h"

#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMGroup.h"
#include "engine/persistence/ZMStateChunk.h"
#include "foundation/math/YxColor.h"
#include "foundation/math/YxMatrix.h"
#include "rasterizers/common/YxVertexFormat.h"
#include "rasterizers/common/ZMRasterizerTypes.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM3dEntity.h"

#include <algorithm>
#include <cstdint>
#include <set>

namespace {

// Stores way points in a vector and links them by index, so removing a node renumbers link targets
// throughout the graph, and node pointers hold only until nodes are added or removed. Node
// positions and link lengths are copies made by RefreshDistances; FindPath reads them as they are,
// so a refresh must follow moved objects or new links. The search keeps its working state inside
// the nodes, which allows one search per graph at a time. Load rebuilds nodes first, then links,
// then distances. Each graph enters itself in this set while it lives, and FromAddress looks
// addresses up there.
std::set<NodalPathGraph *> &LiveGraphs() {
    static std::set<NodalPathGraph *> graphs;
    return graphs;
}

constexpr int kVersion = 2;

// Checks the class before the cast, so an object that is not a 3D entity gives null.
ZM3dEntity *EntityOf(ZMObject *iObject) {
    return ZMIsChildClassOf(iObject, ZMCID_3DENTITY) ? static_cast<ZM3dEntity *>(iObject) : nullptr;
}

// ID 0 stands for no object; an occupant of 0 therefore means a free node.
ZM_ID IdOf(const ZMObject *iObject) {
    return iObject ? iObject->GetID() : 0;
}

} // namespace

NodalPathGraph::NodalPathGraph(ZMContext *iContext) : m_Context(iContext) {
    m_Nodes.reserve(m_Capacity);
    LiveGraphs().insert(this);
}

// Leaving the set makes an address still held by a group stop resolving to this graph.
NodalPathGraph::~NodalPathGraph() {
    LiveGraphs().erase(this);
}

NodalPathGraph *NodalPathGraph::FromAddress(ZMContext *iContext, ZMDWORD iAddress) {
    if (!iAddress)
        return nullptr;
    // The value is only compared with the addresses of live graphs and never turned into a
    // pointer. The context must match too, so a graph of another context is not handed out.
    for (NodalPathGraph *graph : LiveGraphs())
        if (graph->m_Context == iContext && graph->GetAddress() == iAddress)
            return graph;
    return nullptr;
}

ZMDWORD NodalPathGraph::GetAddress() const {
    // The attribute holds four bytes of the address, as compositions store it.
    return ZMDWORD(reinterpret_cast<std::uintptr_t>(this));
}

// m_Capacity keeps its value here; Load sets a new one right after the call.
void NodalPathGraph::Clear() {
    m_Nodes.clear();
    m_Nodes.shrink_to_fit();
    m_LinkCount = 0;
}

// An index of -1 gives null, so the result of GetNodeIndex can be passed straight in.
NodalPathNode *NodalPathGraph::GetNode(int iIndex) {
    return iIndex >= 0 && iIndex < GetNodeCount() ? &m_Nodes[iIndex] : nullptr;
}

// Scans in order and returns the first match. If an object was added twice, lookups reach only the
// first node.
int NodalPathGraph::GetNodeIndex(ZM_ID iObject) const {
    for (int i = 0; i < GetNodeCount(); ++i)
        if (m_Nodes[i].object == iObject)
            return i;
    return -1;
}

ZMBeObject *NodalPathGraph::GetNodeObject(NodalPathNode *iNode) {
    if (!iNode)
        return nullptr;
    ZMObject *object = m_Context->GetObject(iNode->object);
    if (!object) {
        // Removing the node shifts the ones behind it, so iNode and other node pointers held by
        // the caller must not be used after a null result.
        RemoveNode(iNode->object);
        return nullptr;
    }
    return ZMBeObject::Cast(object);
}

// Does not look for duplicates. The position stays at the origin until RefreshDistances runs, and
// growing the vector invalidates node pointers.
int NodalPathGraph::AddNode(ZM_ID iObject, ZM_ID iOccupant) {
    if (GetNodeCount() == m_Capacity) {
        // Doubling, as from 10 to 20, only works from a capacity of at least 1, which Load
        // ensures.
        m_Capacity *= 2;
        m_Nodes.reserve(m_Capacity);
    }
    NodalPathNode &node = m_Nodes.emplace_back();
    node.object = iObject;
    node.occupant = iOccupant;
    return GetNodeCount() - 1;
}

NodalPathLink *NodalPathGraph::AddLink(int iFrom, int iTarget, int iFlags, float iCostFactor) {
    NodalPathNode *from = GetNode(iFrom);
    if (!from || !GetNode(iTarget))
        return nullptr;
    // The new link has length 0, and so costs nothing in a search, until RefreshDistances measures
    // it. The returned pointer holds until this node's link list changes.
    NodalPathLink &link = from->links.emplace_back();
    link.target = iTarget;
    link.flags = iFlags;
    link.costFactor = iCostFactor;
    ++m_LinkCount;
    return &link;
}

void NodalPathGraph::RemoveNode(ZM_ID iObject) {
    const int index = GetNodeIndex(iObject);
    if (index >= 0)
        RemoveNodeAt(index);
}

// Removes a node with its outgoing and incoming links. After removing node 2, links to 2 are gone,
// links to 3 point to 2, and links to 1 are unchanged. The index must be valid.
void NodalPathGraph::RemoveNodeAt(int iIndex) {
    // The outgoing links vanish with the node, so they are counted off before the erase.
    m_LinkCount -= int(m_Nodes[iIndex].links.size());
    m_Nodes.erase(m_Nodes.begin() + iIndex);
    for (NodalPathNode &node : m_Nodes) {
        const auto removed = std::remove_if(node.links.begin(), node.links.end(),
                                            [iIndex](const NodalPathLink &l) { return l.target == iIndex; });
        m_LinkCount -= int(node.links.end() - removed);
        node.links.erase(removed, node.links.end());
        // Shifting must come after the removal above. Done first, it would turn links to the next
        // node into links to iIndex, and they would be dropped as well.
        for (NodalPathLink &link : node.links)
            if (link.target > iIndex)
                --link.target;
    }
}

// FindPath relies on links to self being absent. A node being expanded is neither open nor closed,
// so such a link would pass the cost test and make the node its own parent, and the parent chain
// would no longer end at the start.
void NodalPathGraph::RemoveSelfLinks() {
    for (int i = 0; i < GetNodeCount(); ++i) {
        std::vector<NodalPathLink> &links = m_Nodes[i].links;
        const auto removed =
            std::remove_if(links.begin(), links.end(), [i](const NodalPathLink &l) { return l.target == i; });
        m_LinkCount -= int(links.end() - removed);
        links.erase(removed, links.end());
    }
}

void NodalPathGraph::RefreshDistances() {
    for (int i = 0; i < GetNodeCount();) {
        ZM3dEntity *entity = EntityOf(m_Context->GetObject(m_Nodes[i].object));
        if (!m_Context->GetObject(m_Nodes[i].object)) {
            // The next node slides into index i, so i is not advanced after a removal.
            RemoveNodeAt(i);
            continue;
        }
        // A node whose object is not a 3D entity keeps the position it had.
        if (entity)
            entity->GetPosition(&m_Nodes[i].position);
        ++i;
    }
    // Runs as a second pass because a link may point to a later node, whose position must be read
    // first. From (0, 0, 0) to (3, 0, 4) the length is 5.
    for (NodalPathNode &node : m_Nodes)
        for (NodalPathLink &link : node.links)
            link.length = Magnitude(m_Nodes[link.target].position - node.position);
}

// Links are directed: this finds only the one stored at iFrom, and the first if there are several.
NodalPathLink *NodalPathGraph::FindLink(ZMBeObject *iFrom, ZMBeObject *iTo) {
    const int from = GetNodeIndex(IdOf(iFrom)), to = GetNodeIndex(IdOf(iTo));
    if (from < 0 || to < 0)
        return nullptr;
    for (NodalPathLink &link : m_Nodes[from].links)
        if (link.target == to)
            return &link;
    return nullptr;
}

NodalPathLink *NodalPathGraph::SetLinkActivity(ZMBeObject *iFrom, ZMBeObject *iTo, int iActive,
                                               int iCurrentOnly) {
    NodalPathLink *link = FindLink(iFrom, iTo);
    if (!link)
        return nullptr;
    // Switching off only the current bit turns flags 3 into 1, which ResetActivity later brings
    // back to 3. Switching off both gives 0, which a reset leaves off.
    const int bits = iCurrentOnly ? kCurrentActive : kCurrentActive | kStoredActive;
    link->flags = iActive ? link->flags | bits : link->flags & ~bits;
    return link;
}

int NodalPathGraph::IsLinkActive(ZMBeObject *iFrom, ZMBeObject *iTo) {
    const NodalPathLink *link = FindLink(iFrom, iTo);
    return link && (link->flags & kCurrentActive) ? 1 : 0;
}

void NodalPathGraph::ActivateNode(ZMBeObject *iNode, int iActive) {
    const int index = GetNodeIndex(IdOf(iNode));
    if (index < 0)
        return;
    // Covers links leaving the node and links arriving at it. The stored bit is left alone, so
    // ResetActivity undoes the change.
    for (int i = 0; i < GetNodeCount(); ++i)
        for (NodalPathLink &link : m_Nodes[i].links)
            if (i == index || link.target == index)
                link.flags = iActive ? link.flags | kCurrentActive : link.flags & ~kCurrentActive;
}

// A null character frees the node, whoever holds it. A node held by another character is refused
// with 0, while the present occupant may claim it again.
int NodalPathGraph::SetOccupant(ZMBeObject *iNode, ZMBeObject *iCharacter) {
    NodalPathNode *node = GetNode(GetNodeIndex(IdOf(iNode)));
    if (!node)
        return 0;
    if (iCharacter && node->occupant && node->occupant != iCharacter->GetID())
        return 0;
    node->occupant = IdOf(iCharacter);
    return 1;
}

ZMBeObject *NodalPathGraph::GetOccupant(ZMBeObject *iNode) {
    const NodalPathNode *node = GetNode(GetNodeIndex(IdOf(iNode)));
    return node && node->occupant ? ZMBeObject::Cast(m_Context->GetObject(node->occupant)) : nullptr;
}

// Frees every node and copies the stored bit over the current one: flags 1 become 3, flags 2
// become 0.
void NodalPathGraph::ResetActivity() {
    for (NodalPathNode &node : m_Nodes) {
        node.occupant = 0;
        for (NodalPathLink &link : node.links)
            link.flags =
                (link.flags & kStoredActive) ? link.flags | kCurrentActive : link.flags & ~kCurrentActive;
    }
}

// The costs and parents stay behind, but FindPath reads a node's cost only when its search flags
// are set, so clearing the flags is enough to retire them.
void NodalPathGraph::ClearSearch() {
    for (NodalPathNode &node : m_Nodes) {
        node.searchFlags = 0;
        node.nextOpen = nullptr;
    }
}

void NodalPathGraph::InsertOpen(NodalPathNode *&ioOpen, NodalPathNode *iNode) {
    NodalPathNode **place = &ioOpen;
    // Walks past entries with an equal f, so ties leave in the order they came. Inserting 5 into
    // 3, 5, 7 puts it just before 7. Working on the link itself needs no special case for an empty
    // list or a new head.
    while (*place && !((*place)->f > iNode->f))
        place = &(*place)->nextOpen;
    iNode->nextOpen = *place;
    *place = iNode;
}

// Returns the object of the first step after the start, not the goal, and fills the path group if
// one is given. Null comes back when either end is not a node or no usable route exists.
ZMBeObject *NodalPathGraph::FindPath(ZMBeObject *iStart, ZMBeObject *iGoal, ZMGroup *iPathGroup,
                                     int iUseStoredActivity, int iAvoidOccupied) {
    NodalPathNode *start = GetNode(GetNodeIndex(IdOf(iStart)));
    NodalPathNode *goal = GetNode(GetNodeIndex(IdOf(iGoal)));
    if (!start || !goal)
        return nullptr;
    const int usable = iUseStoredActivity ? kStoredActive : kCurrentActive;
    m_LoweredOpen = 0;
    start->g = 0;
    start->parent = nullptr;
    start->h = start->f = Magnitude(goal->position - start->position);
    start->searchFlags = kOpen;
    NodalPathNode *open = nullptr;
    InsertOpen(open, start);
    while (open) {
        NodalPathNode *current = open;
        open = current->nextOpen;
        current->nextOpen = nullptr;
        current->searchFlags &= ~kOpen;
        // The goal is tested when taken from the list, not when first reached, so a cheaper route
        // found in the meantime can still replace its parent.
        if (current == goal) {
            ZMBeObject *result = BuildPath(start, goal, iPathGroup);
            ClearSearch();
            return result;
        }
        for (const NodalPathLink &link : current->links) {
            if (!(link.flags & usable))
                continue;
            NodalPathNode &t = m_Nodes[link.target];
            // Only link targets are checked, so an occupied start does not matter, but an occupied
            // goal cannot be reached from another node.
            if (iAvoidOccupied && t.occupant)
                continue;
            // With a cost factor of 2, a length of 5 and 3 already spent, the target costs 13.
            const float cost = link.costFactor * link.length + current->g;
            // The flags tell whether t.g belongs to this search; without them it may be left from
            // an earlier one. An equal cost does not replace the known route.
            if ((t.searchFlags & (kOpen | kClosed)) && cost >= t.g)
                continue;
            t.g = cost;
            t.parent = current;
            // A closed node reached more cheaply is opened again, so its own links are worked
            // through with the lower cost.
            t.searchFlags &= ~kClosed;
            t.h = Magnitude(goal->position - t.position);
            t.f = cost + t.h;
            if (t.searchFlags & kOpen) {
                ++m_LoweredOpen;
            } else {
                t.searchFlags |= kOpen;
                InsertOpen(open, &t);
            }
        }
        current->searchFlags |= kClosed;
    }
    ClearSearch();
    return nullptr;
}

ZMBeObject *NodalPathGraph::BuildPath(NodalPathNode *iStart, NodalPathNode *iGoal, ZMGroup *iPathGroup) {
    auto object = [this](const NodalPathNode *iNode) {
        return ZMBeObject::Cast(m_Context->GetObject(iNode->object));
    };
    if (!iPathGroup) {
        // Follows parents back from the goal and stops at the node whose parent is the start. If
        // start and goal are the same there is no parent, and the result is null.
        for (NodalPathNode *node = iGoal; node->parent; node = node->parent)
            if (node->parent == iStart)
                return object(node);
        return nullptr;
    }
    // Parents run from goal to start, so adding at the front restores travel order. For S, A, B, G
    // the group becomes A, B, G. Objects already in the group are not cleared out here.
    for (NodalPathNode *node = iGoal; node->parent; node = node->parent)
        iPathGroup->AddObjectFront(object(node));
    // Read before the start goes in front; afterwards index 0 would be the start instead of the
    // first step.
    ZMBeObject *result = iPathGroup->GetObject(0);
    iPathGroup->AddObjectFront(object(iStart));
    return result;
}

void NodalPathGraph::Save(ZMStateChunk *iChunk) {
    if (!iChunk)
        return;
    // Must come before the link counts are written, since it changes the lists.
    RemoveSelfLinks();
    iChunk->StartWrite();
    iChunk->WriteIdentifier(kChunkIdentifier);
    iChunk->WriteInt(kVersion);
    iChunk->WriteInt(GetNodeCount());
    for (const NodalPathNode &node : m_Nodes) {
        // A node is written even if its object can no longer be found, because link targets are
        // positions in this sequence. Load drops such nodes once the links are in.
        iChunk->WriteObject(m_Context->GetObject(node.object));
        iChunk->WriteObject(node.occupant ? m_Context->GetObject(node.occupant) : nullptr);
        iChunk->WriteInt(int(node.links.size()));
        for (const NodalPathLink &link : node.links) {
            iChunk->WriteInt(link.flags);
            iChunk->WriteFloat(link.costFactor);
            iChunk->WriteInt(link.target);
        }
    }
    iChunk->CloseChunk();
}

void NodalPathGraph::Load(ZMStateChunk *iChunk) {
    if (!iChunk)
        return;
    iChunk->StartRead();
    // A chunk without the identifier, or with another version, leaves the present graph untouched;
    // Clear comes only after these checks.
    if (!iChunk->SeekIdentifier(kChunkIdentifier))
        return;
    const int version = iChunk->ReadInt();
    if (version != 1 && version != 2)
        return;
    // Every node takes at least its object, its occupant (version 2) and its
    // link count: a count beyond what the chunk can hold comes from damaged data.
    const int count = iChunk->ReadInt();
    // The data size is in bytes and the position in 4-byte words. With 40 words left, version 2
    // allows 40 / 3 = 13 nodes; a count of 14 gives an empty graph. Dividing avoids the overflow
    // that multiplying the count could cause.
    const int words = iChunk->GetDataSize() / 4 - iChunk->GetCurrentPos();
    const int nodeWords = version == 2 ? 3 : 2;
    const int nodes = count > 0 && count <= words / nodeWords ? count : 0;
    Clear();
    m_Capacity = std::max(nodes, 1);
    m_Nodes.reserve(m_Capacity);
    // Links wait here because AddLink refuses a target whose node has not been added yet.
    std::vector<std::vector<NodalPathLink>> links(nodes);
    for (int i = 0; i < nodes && !iChunk->HasReadError(); ++i) {
        const ZM_ID object = IdOf(iChunk->ReadObject(m_Context));
        const ZM_ID occupant = version == 2 ? IdOf(iChunk->ReadObject(m_Context)) : 0;
        AddNode(object, occupant);
        const int linkCount = iChunk->ReadInt();
        for (int l = 0; l < linkCount && !iChunk->HasReadError(); ++l) {
            NodalPathLink link;
            link.flags = iChunk->ReadInt();
            link.costFactor = iChunk->ReadFloat();
            link.target = iChunk->ReadInt();
            links[i].push_back(link);
        }
    }
    // Targets are checked against the node count only once every node is in.
    for (int i = 0; i < GetNodeCount(); ++i)
        for (const NodalPathLink &link : links[i])
            AddLink(i, link.target, link.flags, link.costFactor);
    RemoveSelfLinks();
    // Comes last because it removes nodes whose object is gone, and that renumbering must reach
    // all the links.
    RefreshDistances();
}

namespace {

constexpr DWORD kDebugVertexFlags = YXVD_POSITIONS | YXVD_CLIP | YXVD_COLORS;
constexpr float kTriangleSize = 3.0f;

// The view matrix is set to identity because Draw transforms the vertices into view space itself.
// The depth test stays on without depth writes, so nearer geometry hides the drawing but the
// drawing leaves the depth buffer alone.
void SetDebugStates(ZM2_3D::ZMRenderContext *iRender) {
    YxMatrix identity;
    identity.SetIdentity();
    iRender->SetWorldTransformationMatrix(identity);
    iRender->SetViewTransformationMatrix(identity);
    iRender->SetTexture(nullptr);
    const DWORD states[][2] = {{YXRENDERSTATE_ALPHATESTENABLE, 0},
                               {YXRENDERSTATE_ZENABLE, 1},
                               {YXRENDERSTATE_CULLMODE, YXCULL_NONE},
                               {YXRENDERSTATE_ZWRITEENABLE, 0},
                               {YXRENDERSTATE_ALPHABLENDENABLE, 1},
                               {YXRENDERSTATE_SRCBLEND, YXBLEND_SRCALPHA},
                               {YXRENDERSTATE_DESTBLEND, YXBLEND_INVSRCALPHA}};
    for (const auto &state : states)
        iRender->SetState(state[0], state[1]);
}

// Tests in clip space before any division by w. For w = 2, x and y may run from -2 to 2 and z from
// 0 to 2; a negative w always fails.
bool Visible(const YxVector4 &iClip) {
    return -iClip.w <= iClip.x && iClip.x <= iClip.w && -iClip.w <= iClip.y && iClip.y <= iClip.w &&
           0 <= iClip.z && iClip.z <= iClip.w;
}

// The back link's current bit when the target links back; -1 when not.
int BackLinkActivity(const NodalPathNode &iTarget, int iNode) {
    for (const NodalPathLink &link : iTarget.links)
        if (link.target == iNode)
            return link.flags & NodalPathGraph::kCurrentActive;
    return -1;
}

} // namespace

void NodalPathGraph::DebugDraw(ZMRenderContext *iContext, ZMRenderObject *, void *iGraph) {
    auto *render = dynamic_cast<ZM2_3D::ZMRenderContext *>(iContext);
    // Other kinds of render context are ignored here, which is what allows the static cast in
    // Draw.
    if (render && iGraph)
        static_cast<NodalPathGraph *>(iGraph)->Draw(render);
}

void NodalPathGraph::Draw(ZMRenderContext *iContext) {
    auto *render = static_cast<ZM2_3D::ZMRenderContext *>(iContext);
    // One buffer of three vertices serves every triangle and line; a line uses the first two.
    YxPrimitiveData *data = render->GetDrawPrimitiveStructure(kDebugVertexFlags, 3);
    WORD *indices = render->GetDrawPrimitiveIndices(3);
    if (!data || !indices)
        return;
    const DWORD white = YxColorFromFloats(1, 1, 1, 1);
    for (int i = 0; i < 3; ++i) {
        indices[i] = WORD(i);
        YxStridedWrite(data->Colors.Ptr, data->Colors.Stride, i, white);
    }
    // Both matrices are copied before SetDebugStates replaces the view. The copy of the view is
    // used for the transforms and to restore it at the end.
    const YxMatrix view = render->GetViewTransformationMatrix();
    const YxMatrix projection = render->GetProjectionTransformationMatrix();
    SetDebugStates(render);
    YxRect rect;
    render->GetViewRect(rect);
    const float kx = 0.5f / (0.5f * float(rect.right - rect.left));
    const float ky = 0.5f / (0.5f * float(rect.bottom - rect.top));
    const DWORD occupied = YxColorFromFloats(1, 0, 0, 0.6f), free = YxColorFromFloats(0.3f, 0.3f, 1, 0.6f);
    const DWORD on = YxColorFromFloats(0, 1, 0, 0.6f), off = YxColorFromFloats(1, 0, 0, 0.6f);
    const DWORD far = YxColorFromFloats(0, 0, 1, 0.6f);
    auto vertex = [data](int iVertex, const YxVector &iPosition, DWORD iColor) {
        YxStridedWrite(data->Positions.Ptr, data->Positions.Stride, iVertex, iPosition);
        YxStridedWrite(data->Colors.Ptr, data->Colors.Stride, iVertex, iColor);
    };
    for (int i = 0; i < GetNodeCount();) {
        ZM3dEntity *entity = EntityOf(m_Context->GetObject(m_Nodes[i].object));
        if (!m_Context->GetObject(m_Nodes[i].object)) {
            RemoveNodeAt(i);
            continue;
        }
        YxVector position(0, 0, 0), v;
        if (entity)
            entity->GetPosition(&position);
        Yx3DMultiplyMatrixVector(&v, view, &position);
        YxVector4 clip;
        Yx3DMultiplyMatrixVector4(&clip, projection, &v);
        // Only the marker is skipped for a node outside the view; its links are still drawn, since
        // a line may cross the picture.
        if (Visible(clip)) {
            const DWORD color = m_Nodes[i].occupant ? occupied : free;
            // Growing with depth keeps the marker about the same size on screen. In a view 800
            // wide, kx is 1/800, so at depth 100 dx is 3 * 100 / 800 = 0.375.
            const float dx = kTriangleSize * kx * v.z, dy = kTriangleSize * ky * v.z;
            vertex(0, YxVector(v.x, v.y + dy, v.z), color);
            vertex(1, YxVector(v.x + dx, v.y - dy, v.z), color);
            vertex(2, YxVector(v.x - dx, v.y - dy, v.z), color);
            render->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, indices, 3, data);
        }
        for (const NodalPathLink &link : m_Nodes[i].links) {
            const NodalPathNode &target = m_Nodes[link.target];
            const int back = BackLinkActivity(target, i);
            // A pair linked both ways is drawn once, from the lower index: nodes 2 and 5 get their
            // line while 2 is handled. A one-way link is drawn whichever index is lower.
            if (back >= 0 && link.target < i)
                continue;
            ZMObject *targetObject = m_Context->GetObject(target.object);
            if (!targetObject) {
                // The removal changes the lists being walked and ends the use of link and target,
                // so drawing stops for this call once the view is restored.
                RemoveNodeAt(link.target);
                render->SetViewTransformationMatrix(view);
                return;
            }
            YxVector targetPosition(0, 0, 0), t;
            if (ZM3dEntity *targetEntity = EntityOf(targetObject))
                targetEntity->GetPosition(&targetPosition);
            Yx3DMultiplyMatrixVector(&t, view, &targetPosition);
            // Each end shows the activity of the direction leaving it, and the line blends between
            // them. The far end is blue when there is no link back.
            vertex(0, v, (link.flags & kCurrentActive) ? on : off);
            vertex(1, t, back < 0 ? far : (back ? on : off));
            render->DrawPrimitive(YXPRIMITIVE_LINELIST, indices, 2, data);
        }
        ++i;
    }
    render->SetViewTransformationMatrix(view);
}
