#pragma once
// The split of a receiver's mesh into groups of edge-connected faces whose
// normals lie within an angle of the group's first face; each group gets one
// lightmap texture. A group is "smooth" when one of its faces has a vertex
// normal off its face normal, so that its lighting interpolates the vertex
// normals.

#include "foundation/geometry/YxGeometry.h"

#include <map>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

class ZMMesh;
struct ZMLightmapFaceGroup;

// The edge between vertices a <= b and the groups on its two sides.
struct ZMLightmapEdge {
    int a = -1;
    int b = -1;
    ZMLightmapFaceGroup *first = nullptr;
    ZMLightmapFaceGroup *second = nullptr;
};

struct ZMLightmapFaceGroup {
    ZMLightmapFaceGroup();

    int merged = 0;
    int smooth = 0;
    YxBbox box;
    // Of the face that created the group; merging keeps it.
    YxVector normal;
    std::vector<int> faces;
    // Distinct mesh vertices, in the order they joined.
    std::vector<int> vertices;
    std::unordered_set<int> vertexSet;
    // The boundary still to be examined.
    std::vector<ZMLightmapEdge *> edges;

    void AddVertex(int iVertex);
};

class ZMLightmapFaceGraph {
public:
    // One group per face; faces naming a vertex beyond the mesh get none.
    explicit ZMLightmapFaceGraph(ZMMesh *iMesh);
    ZMLightmapFaceGraph(const ZMLightmapFaceGraph &) = delete;
    ZMLightmapFaceGraph &operator=(const ZMLightmapFaceGraph &) = delete;
    ~ZMLightmapFaceGraph();

    // Faces join when they share an edge and |normal . seed normal| >= the
    // threshold cosine; afterwards GetGroups holds the result.
    void Group(float iThresholdCosine);

    int GetGroupCount() const { return int(m_Groups.size()); }
    const ZMLightmapFaceGroup &GetGroup(int iIndex) const { return *m_Groups[size_t(iIndex)]; }

private:
    struct MergeFrame {
        ZMLightmapFaceGroup *absorbed;
        ZMLightmapEdge *connecting;
        size_t next;
    };
    ZMLightmapEdge *EdgeOf(int iA, int iB);
    void Merge(float iThreshold, ZMLightmapFaceGroup *ioGroup, ZMLightmapEdge *iEdge,
               ZMLightmapFaceGroup *iAbsorbed);
    // Steps 1 and 2 of absorbing a group: its faces and box, its edges pointed at the seed.
    static MergeFrame StartAbsorbing(ZMLightmapFaceGroup *ioGroup, ZMLightmapEdge *iEdge,
                                     ZMLightmapFaceGroup *iAbsorbed);
    void FinishAbsorbing(ZMLightmapFaceGroup *iAbsorbed);

    ZMMesh *m_Mesh;
    // Keyed by (a, b): only the edges the faces use, with the slot rules of a direct table.
    std::map<std::pair<int, int>, ZMLightmapEdge> m_Edges;
    // Absorbed groups stay allocated until the graph goes: the pending list still names them.
    std::vector<std::unique_ptr<ZMLightmapFaceGroup>> m_Owned;
    std::vector<ZMLightmapFaceGroup *> m_Groups;
    std::unordered_set<const ZMLightmapFaceGroup *> m_Absorbed;
};
