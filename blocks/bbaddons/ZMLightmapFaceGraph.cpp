// The face graph: an edge map built from the faces, then a flood from each
// pending group (taken from the back) over the edges whose neighbour's normal
// lies close enough to the seed's. The flood keeps its own stack, so a large
// flat mesh costs heap, not call depth.

#include "blocks/bbaddons/ZMLightmapFaceGraph.h"

#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <cmath>

namespace {

// Partitions a mesh's faces into connected groups, with the edges as the state the groups share.
// The constructor gives each accepted face its own group and enters it in the slots of its edges;
// Group then empties m_Groups, grows seeds through Merge and refills m_Groups with the survivors,
// so before Group runs the list holds single faces. Groups find one another through the edge
// slots, so clearing or repointing a slot closes or redirects a path. Raw pointers to edges and
// groups stay valid because map nodes and the objects behind m_Owned do not move.
constexpr float kSmoothDot = 0.99f;
// The box starts inverted, minimum at +1000000 and maximum at -1000000, so the first corner merged
// sets both ends as long as coordinates stay inside that span.
constexpr float kEmptyBox = 1000000.0f;

float Dot(const YxVector &a, const YxVector &b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The absolute value lets faces with opposite normals join too: a dot product of -1 passes any
// threshold up to 1.
bool Joins(const ZMLightmapFaceGroup *a, const ZMLightmapFaceGroup *b, float iThreshold) {
    return std::fabs(Dot(a->normal, b->normal)) >= iThreshold;
}

// The slot of the group (the first when it holds it, else the second) and the other one.
std::pair<ZMLightmapFaceGroup **, ZMLightmapFaceGroup **> Slots(ZMLightmapEdge *e,
                                                                const ZMLightmapFaceGroup *iGroup) {
    if (e->first == iGroup)
        return {&e->first, &e->second};
    return {&e->second, &e->first};
}

} // namespace

ZMLightmapFaceGroup::ZMLightmapFaceGroup()
    : box(YxVector(kEmptyBox, kEmptyBox, kEmptyBox), YxVector(-kEmptyBox, -kEmptyBox, -kEmptyBox)) {}

void ZMLightmapFaceGroup::AddVertex(int iVertex) {
    if (vertexSet.insert(iVertex).second)
        vertices.push_back(iVertex);
}

ZMLightmapFaceGraph::ZMLightmapFaceGraph(ZMMesh *iMesh) : m_Mesh(iMesh) {
    const int vertexCount = iMesh->GetVertexCount();
    const WORD *indices = iMesh->GetFacesIndices();
    // A mesh without an index array is treated as having no faces, which leaves the graph empty.
    const int faceCount = indices ? iMesh->GetFaceCount() : 0;
    for (int f = 0; f < faceCount; ++f) {
        int v[3] = {indices[3 * f], indices[3 * f + 1], indices[3 * f + 2]};
        if (v[0] >= vertexCount || v[1] >= vertexCount || v[2] >= vertexCount)
            continue;
        m_Owned.push_back(std::make_unique<ZMLightmapFaceGroup>());
        ZMLightmapFaceGroup *group = m_Owned.back().get();
        m_Groups.push_back(group);
        group->normal = iMesh->GetFaceNormal(f);
        for (int k = 0; k < 3; ++k) {
            const YxVector &corner = iMesh->GetFaceVertex(f, k);
            group->box.Merge(corner);
        }
        group->faces.push_back(f);
        for (int vertex : v) {
            YxVector normal;
            iMesh->GetVertexNormal(vertex, &normal);
            // For unit normals 0.99 is about 8 degrees; a single vertex normal further off than
            // that is enough to mark the face smooth.
            if (Dot(normal, group->normal) < kSmoothDot) {
                group->smooth = 1;
                break;
            }
        }
        // Sorting gives both faces on an edge the same key whatever their winding: corners 7, 2, 5
        // yield the pairs (2,5), (2,7) and (5,7).
        std::sort(v, v + 3);
        for (int vertex : v)
            group->AddVertex(vertex);
        const int pairs[3][2] = {{v[0], v[1]}, {v[0], v[2]}, {v[1], v[2]}};
        for (const auto &pair : pairs) {
            ZMLightmapEdge *edge = EdgeOf(pair[0], pair[1]);
            (edge->first ? edge->second : edge->first) = group;
            group->edges.push_back(edge);
        }
    }
}

ZMLightmapFaceGraph::~ZMLightmapFaceGraph() = default;

ZMLightmapEdge *ZMLightmapFaceGraph::EdgeOf(int iA, int iB) {
    ZMLightmapEdge &edge = m_Edges[{iA, iB}];
    edge.a = iA;
    edge.b = iB;
    return &edge;
}

void ZMLightmapFaceGraph::Group(float iThresholdCosine) {
    std::vector<ZMLightmapFaceGroup *> pending;
    pending.swap(m_Groups);
    std::vector<ZMLightmapFaceGroup *> result;
    while (!pending.empty()) {
        ZMLightmapFaceGroup *group = pending.back();
        pending.pop_back();
        // Absorbed groups leave the pending list: they are only marked there.
        if (group->merged)
            continue;
        result.push_back(group);
        // The list is moved out first because the loop and Merge both append to group->edges while
        // the old edges are being walked.
        std::vector<ZMLightmapEdge *> old;
        old.swap(group->edges);
        for (ZMLightmapEdge *e : old) {
            auto [own, other] = Slots(e, group);
            *own = nullptr;
            ZMLightmapFaceGroup *neighbour = *other;
            if (!neighbour)
                group->edges.push_back(e);
            else if (neighbour == group)
                *other = nullptr;
            else if (Joins(neighbour, group, iThresholdCosine)) {
                // Smoothness spreads by OR, so one smooth face makes the whole merged group
                // smooth.
                group->smooth |= neighbour->smooth;
                Merge(iThresholdCosine, group, e, neighbour);
            }
        }
    }
    // A group already in the result can still be absorbed by a later seed that reaches it over an
    // edge it had rejected, so survivors are filtered at the end.
    for (ZMLightmapFaceGroup *group : result)
        if (!m_Absorbed.count(group))
            m_Groups.push_back(group);
}

ZMLightmapFaceGraph::MergeFrame ZMLightmapFaceGraph::StartAbsorbing(ZMLightmapFaceGroup *ioGroup,
                                                                    ZMLightmapEdge *iEdge,
                                                                    ZMLightmapFaceGroup *iAbsorbed) {
    ioGroup->faces.insert(ioGroup->faces.end(), iAbsorbed->faces.begin(), iAbsorbed->faces.end());
    ioGroup->box.Merge(iAbsorbed->box);
    // Repointing the edges before the walk lets Slots find the seed on them; a slot that was
    // already cleared stays empty.
    for (ZMLightmapEdge *e : iAbsorbed->edges) {
        if (e->first == iAbsorbed)
            e->first = ioGroup;
        else if (e->second)
            e->second = ioGroup;
    }
    return {iAbsorbed, iEdge, 0};
}

void ZMLightmapFaceGraph::FinishAbsorbing(ZMLightmapFaceGroup *iAbsorbed) {
    iAbsorbed->merged = 1;
    m_Absorbed.insert(iAbsorbed);
}

// Depth first, as a recursion through each newly joined neighbour would go.
void ZMLightmapFaceGraph::Merge(float iThreshold, ZMLightmapFaceGroup *ioGroup, ZMLightmapEdge *iEdge,
                                ZMLightmapFaceGroup *iAbsorbed) {
    std::vector<MergeFrame> stack{StartAbsorbing(ioGroup, iEdge, iAbsorbed)};
    while (!stack.empty()) {
        MergeFrame &frame = stack.back();
        if (frame.next == frame.absorbed->edges.size()) {
            ZMLightmapFaceGroup *done = frame.absorbed;
            stack.pop_back();
            FinishAbsorbing(done);
            continue;
        }
        ZMLightmapEdge *e = frame.absorbed->edges[frame.next++];
        // Both ends of the connecting edge already belong to the seed. For a triangle 1, 2, 5
        // joined over edge 1-2, the other two edges bring in vertex 5.
        if (e == frame.connecting)
            continue;
        ioGroup->AddVertex(e->a);
        ioGroup->AddVertex(e->b);
        auto [own, other] = Slots(e, ioGroup);
        ZMLightmapFaceGroup *neighbour = *other;
        if (!neighbour)
            ioGroup->edges.push_back(e);
        else if (neighbour != ioGroup && Joins(neighbour, ioGroup, iThreshold)) {
            ioGroup->smooth |= neighbour->smooth;
            *own = nullptr;
            *other = nullptr;
            // This push may move the stack's storage and leave frame dangling, so it has to stay
            // the last step of the iteration.
            stack.push_back(StartAbsorbing(ioGroup, e, neighbour));
        }
    }
}
