#pragma once
// Turns a triangle list into triangle strips that suit a post-transform
// vertex cache, and stitches strips into one list of 16-bit indices.

#include "foundation/YxTypes.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XClassArray.h"

// Neighbours are the faces across v0-v1, v0-v2 and v1-v2, -1 for none.
struct ZMStripFace {
    int v[3];
    int adj[3];
    int stripId;
    int testStripId;
    int experimentId;
};

// Each vertex has a singly linked list of its edges: next[i] continues the list of v[i].
struct ZMStripEdge {
    int refCount;
    int face[2];
    int v[2];
    int next[2];
};

// direction TRUE: the strip begins with the edge's first vertex.
struct ZMStripStart {
    int face = -1;
    int edge[2] = {0, 0};
    BOOL direction = TRUE;
};

struct ZMStrip {
    ZMStripStart start;
    XArray<int> faces; // indices into the generator's faces
    int stripId = -1;
    int experimentId = -1;
    BOOL visited = FALSE;
};

typedef XClassArray<ZMStrip> ZMStripList;

// A FIFO of vertex indices, newest first, empty slots -1. Vertices below
// vertexCount are looked up through a count per vertex instead of a scan.
class ZMVertexCache {
public:
    explicit ZMVertexCache(int size, int vertexCount = 0);
    BOOL InCache(int vertex) const;
    void AddEntry(int vertex);
    int GetSize() const { return m_Entries.Size(); }
    int GetEntry(int i) const { return m_Entries[i]; }

private:
    XArray<int> m_Entries;
    XArray<int> m_Counts;
};

class ZMStripifier {
public:
    // The strips' faces belong to this generator and hold until the next Stripify.
    void Stripify(const XArray<WORD> &indices, int cacheSize, int minStripLength, int maxIndex,
                  ZMStripList &strips);
    // Stitched: one strip joined by degenerate triangles, stripCount 1. Otherwise
    // strips are ended by 0xFFFF and each adds one to stripCount.
    void StitchStrips(const ZMStripList &strips, XArray<WORD> &output, BOOL stitch, int &stripCount) const;
    // The vertex of face that is not among the last two indices.
    static int GetNextIndex(const XArray<int> &indices, const ZMStripFace &face);

    const ZMStripFace &GetFace(int i) const { return m_Faces[i]; }

private:
    struct Experiment {
        ZMStripList strips;
        int faceCount = 0;
    };

    void BuildFacesAndEdges(int maxIndex);
    int FindEdge(int a, int b) const;
    int FaceAcross(int face, int a, int b) const;
    BOOL BelongsTo(int face, const ZMStrip &strip) const;
    BOOL IsTaken(int face, const ZMStrip &strip) const;
    int FindResetPoint();
    void FindAllStrips(ZMStripList &strips);
    void RunExperiment(const ZMStripStart &start, Experiment &experiment);
    void BuildStrip(ZMStrip &strip);
    int Walk(ZMStrip &strip, int from, XArray<int> &walked);
    void Tag(int face, const ZMStrip &strip);
    void MarkVertices(int face);
    BOOL AllVerticesMarked(int face) const;
    BOOL FindTraversal(const ZMStrip &strip, ZMStripStart &start) const;
    void Commit(const Experiment &experiment, ZMStripList &strips);
    void SplitAndOrder(const ZMStripList &strips, ZMStripList &output) const;
    void OrderPieces(const ZMStripList &pieces, ZMStripList &output) const;
    int CountNeighbourLinks(const ZMStrip &strip) const;
    int CountCacheHits(const ZMStrip &strip, const ZMVertexCache &cache) const;
    void PushIntoCache(const ZMStrip &strip, ZMVertexCache &cache) const;

    XArray<WORD> m_Indices;
    XArray<ZMStripFace> m_Faces;
    XArray<ZMStripEdge> m_Edges;
    XArray<int> m_EdgeHeads;
    int m_CacheSize = 1;
    int m_MinStripLength = 0;
    BOOL m_FirstReset = TRUE;
    float m_MeshJump = 0.0f;
    int m_NextStripId = 0;
    int m_NextExperimentId = 0;
    // Scratch reused from strip to strip.
    XArray<int> m_Scratch;
    XArray<int> m_Forward;
    XArray<int> m_Backward;
    XArray<int> m_VertexMark;
    int m_Mark = 0;
};
