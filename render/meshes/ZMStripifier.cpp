/*
 * Turns a triangle list into strips in three stages: it links faces through shared edges, grows
 * trial strips and commits the best trial of each pass, then cuts the strips into cache-sized
 * pieces and orders them by simulated cache hits. The stages communicate through tags on m_Faces:
 * stripId marks a committed face, while testStripId and experimentId mark trial use. Strip and
 * experiment numbers rise through a run and are not reused, so tags of lost trials need no
 * cleaning up. Strips hold face numbers, not vertices, so StitchStrips must run on the same object
 * before the next Stripify replaces the faces.
 */
#include "render/meshes/ZMStripifier.h"

#include "render/meshes/ZMTriangleAdjacency.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

const int kStartFacesPerPass = 10;
// Three edges times two directions, so a pass runs at most 10 * 6 = 60 experiments.
const int kExperimentsPerFace = 6;

// The face's edge number for (a, b) in the adjacency order v0-v1, v0-v2, v1-v2, or -1.
int EdgeNumber(const int v[3], int a, int b) {
    // This order must match the slots of adj, because FaceAcross uses the result as an index into
    // it.
    static const int ends[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (int e = 0; e < 3; ++e) {
        int p = v[ends[e][0]], q = v[ends[e][1]];
        if ((p == a && q == b) || (p == b && q == a))
            return e;
    }
    return -1;
}

bool HasVertex(const ZMStripFace &face, int vertex) {
    return face.v[0] == vertex || face.v[1] == vertex || face.v[2] == vertex;
}

// TRUE when b follows a in the face's cyclic order v0 -> v1 -> v2 -> v0.
bool Follows(const ZMStripFace &face, int a, int b) {
    for (int i = 0; i < 3; ++i)
        if (face.v[i] == a && face.v[(i + 1) % 3] == b)
            return true;
    return false;
}

// A strip draws each face after the first with the opposite turn of the
// one before, across their shared edge: that suits a neighbour only when the
// edge runs the other way in it, as between faces wound alike.
bool WoundAlike(const ZMStripFace &iFace, const ZMStripFace &iNeighbour, int a, int b) {
    // Faces (0, 1, 2) and (2, 1, 3) share edge 1-2: the first runs 1 to 2, the second 2 to 1, so
    // the two answers differ and the faces are wound alike.
    return Follows(iFace, a, b) != Follows(iNeighbour, a, b);
}

} // namespace

ZMVertexCache::ZMVertexCache(int size, int vertexCount) {
    // At least one slot, since AddEntry reads and writes the last and first entries without a
    // test.
    m_Entries.Resize(size > 0 ? size : 1);
    m_Entries.Fill(-1);
    m_Counts.Resize(vertexCount > 0 ? vertexCount : 0);
    m_Counts.Fill(0);
}

BOOL ZMVertexCache::InCache(int vertex) const {
    // Vertices outside the counted range fall back to a scan of the entries, so both kinds give
    // the same answer.
    if (vertex >= 0 && vertex < m_Counts.Size())
        return m_Counts[vertex] > 0;
    return m_Entries.IsHere(vertex);
}

void ZMVertexCache::AddEntry(int vertex) {
    // The oldest entry must be uncounted before the shift overwrites it. With three slots, adding
    // 9 to 7, 4, -1 gives 9, 7, 4; the -1 that leaves fails the range test and touches no count.
    // Counts rather than flags keep the lookup right if a vertex is added twice.
    int leaving = m_Entries[m_Entries.Size() - 1];
    if (leaving >= 0 && leaving < m_Counts.Size())
        --m_Counts[leaving];
    XMoveRange(m_Entries.Begin(), m_Entries.End() - 1, m_Entries.Begin() + 1);
    m_Entries[0] = vertex;
    if (vertex >= 0 && vertex < m_Counts.Size())
        ++m_Counts[vertex];
}

int ZMStripifier::GetNextIndex(const XArray<int> &indices, const ZMStripFace &face) {
    int n = indices.Size();
    int a = n >= 2 ? indices[n - 2] : -1, b = n >= 1 ? indices[n - 1] : -1;
    auto among = [a, b](int v) { return v == a || v == b; };
    // A mismatch is only reported; the search below still returns a vertex, so the caller's strip
    // goes on.
    if (!HasVertex(face, a) || !HasVertex(face, b)) {
        fputs("GetNextIndex: Triangle doesn't have all of its vertices\n", stdout);
        fputs("GetNextIndex: Duplicate triangle probably got us derailed\n", stdout);
    }
    const int *v = face.v;
    if (!among(v[0]))
        return v[0];
    if (!among(v[1]))
        return v[1];
    if (!among(v[2]))
        return v[2];
    // All three vertices are among two values, so one must repeat. The repeated one is returned:
    // face (5, 5, 8) after indices 5, 8 gives 5.
    if (v[0] == v[1] || v[0] == v[2])
        return v[0];
    return v[1] != v[2] ? -1 : v[1];
}

void ZMStripifier::Stripify(const XArray<WORD> &indices, int cacheSize, int minStripLength, int maxIndex,
                            ZMStripList &strips) {
    m_Indices = indices;
    // This working size is both the longest piece in faces and the size of the simulated cache. A
    // cacheSize of 16 gives 10, and 4 gives 1, since the cutting loop needs a step of at least
    // one.
    m_CacheSize = std::max(cacheSize - 6, 1);
    m_MinStripLength = minStripLength;
    // Resetting the sweep and the numbering makes a run independent of earlier ones on the same
    // object.
    m_FirstReset = TRUE;
    m_MeshJump = 0.0f;
    m_NextStripId = 0;
    m_NextExperimentId = 0;
    strips.Clear();
    BuildFacesAndEdges(maxIndex);
    ZMStripList committed;
    FindAllStrips(committed);
    SplitAndOrder(committed, strips);
}

void ZMStripifier::BuildFacesAndEdges(int maxIndex) {
    // One or two indices left over at the end of the list form no face and are dropped.
    int faceCount = m_Indices.Size() / 3;
    ZMTriangleAdjacency adjacency;
    adjacency.Init(m_Indices.Begin(), faceCount);
    // A non-manifold edge stops the build; the links made so far still serve.
    adjacency.Build(TRUE, TRUE);

    // The vertex range covers the indices even when maxIndex understates them.
    int vertexCount = std::max(maxIndex, 0) + 1;
    for (int i = 0; i < m_Indices.Size(); ++i)
        vertexCount = std::max(vertexCount, m_Indices[i] + 1);
    m_Faces.Resize(faceCount);
    for (int f = 0; f < faceCount; ++f) {
        const ZMAdjTriangle &t = adjacency.GetTriangle(f);
        ZMStripFace &face = m_Faces[f];
        for (int i = 0; i < 3; ++i) {
            face.v[i] = static_cast<int>(t.VRef[i]);
            // ATri also carries the neighbour's edge number in its top bits, so the mask strips
            // it. The test for ZM_ADJ_NONE has to come first, because masking would turn that
            // value into an ordinary number.
            face.adj[i] = t.ATri[i] == ZM_ADJ_NONE ? -1 : static_cast<int>(t.ATri[i] & ZM_ADJ_TRIANGLEMASK);
        }
        face.stripId = face.testStripId = face.experimentId = -1;
    }
    m_EdgeHeads.Resize(vertexCount);
    m_EdgeHeads.Fill(-1);
    m_VertexMark.Resize(vertexCount);
    // Zero marks together with m_Mark at 0 are no conflict: BuildStrip raises m_Mark before its
    // first use, so no vertex starts out marked.
    m_VertexMark.Fill(0);
    m_Mark = 0;
    m_Edges.Resize(0);
    for (int i = 0; i < adjacency.GetEdgeCount(); ++i) {
        const ZMAdjEdge &e = adjacency.GetEdge(i);
        // Records folded into their partner are still present when Build stopped early, since it
        // compacts the edges only on success.
        if (e.FaceNb == ZM_ADJ_NONE)
            continue;
        int a = static_cast<int>(e.Ref0), b = static_cast<int>(e.Ref1);
        int other = e.OtherFace == ZM_ADJ_NONE ? -1 : static_cast<int>(e.OtherFace);
        int index = m_Edges.Size();
        // The edge goes to the front of the lists of both its vertices. Its next links take the
        // old heads, so they must be read before the heads are overwritten below.
        m_Edges.PushBack({2, {static_cast<int>(e.FaceNb), other}, {a, b}, {m_EdgeHeads[a], m_EdgeHeads[b]}});
        m_EdgeHeads[a] = m_EdgeHeads[b] = index;
    }
}

int ZMStripifier::FindEdge(int a, int b) const {
    if (a < 0 || a >= m_EdgeHeads.Size())
        return -1;
    for (int e = m_EdgeHeads[a]; e >= 0;) {
        const ZMStripEdge &edge = m_Edges[e];
        if ((edge.v[0] == a && edge.v[1] == b) || (edge.v[0] == b && edge.v[1] == a))
            return e;
        // An edge lies in two lists at once; the link to follow is the one stored beside a, as the
        // other leads into the list of the far vertex.
        e = edge.v[0] == a ? edge.next[0] : edge.next[1];
    }
    return -1;
}

// Gives -1 both when the face has no such edge and when the edge is a border, so callers need a
// single test.
int ZMStripifier::FaceAcross(int face, int a, int b) const {
    int e = EdgeNumber(m_Faces[face].v, a, b);
    return e < 0 ? -1 : m_Faces[face].adj[e];
}

BOOL ZMStripifier::BelongsTo(int face, const ZMStrip &strip) const {
    const ZMStripFace &f = m_Faces[face];
    // For a trial strip testStripId counts too. A tag left by an earlier trial cannot match, since
    // strip numbers are not reused within a run.
    return f.stripId == strip.stripId || (strip.experimentId >= 0 && f.testStripId == strip.stripId);
}

BOOL ZMStripifier::IsTaken(int face, const ZMStrip &strip) const {
    const ZMStripFace &f = m_Faces[face];
    // Faces used by other experiments count as free. That lets trials overlap on the same faces
    // without undoing each other's tags.
    return f.stripId >= 0 || (strip.experimentId >= 0 && f.experimentId == strip.experimentId);
}

// The first call prefers a face on a border or corner; later ones sweep the
// mesh in growing jumps so that strips start all over it.
int ZMStripifier::FindResetPoint() {
    int count = m_Faces.Size();
    if (count == 0)
        return -1;
    int result = -1;
    if (m_FirstReset) {
        m_FirstReset = FALSE;
        for (int f = 0; f < count && result < 0; ++f) {
            const int *adj = m_Faces[f].adj;
            // Two or more open sides. Committed faces need no test here, because the first call
            // comes before any commit.
            if ((adj[0] < 0) + (adj[1] < 0) + (adj[2] < 0) >= 2)
                result = f;
        }
    }
    if (result < 0) {
        // The jump is a fraction of the mesh: with 101 faces and a jump of 0.5 the search starts
        // at face 50. It then wraps round, so -1 means that no uncommitted face is left.
        int start = static_cast<int>((count - 1) * m_MeshJump);
        int f = start;
        do {
            if (m_Faces[f].stripId < 0)
                result = f;
            f = (f + 1) % count;
        } while (result < 0 && f != start);
        if (result < 0)
            return -1;
    }
    m_MeshJump += 0.1f;
    // The start index stays in range only while the jump does not exceed 1. Restarting at 0.05
    // instead of 0 shifts the next sweep between the points of the first.
    if (m_MeshJump > 1.0f)
        m_MeshJump = 0.05f;
    return result;
}

void ZMStripifier::FindAllStrips(ZMStripList &strips) {
    // Each pass commits at least one strip holding a free start face, so the free faces run out
    // and the loop ends.
    for (;;) {
        XArray<int> starts;
        for (int k = 0; k < kStartFacesPerPass; ++k) {
            int face = FindResetPoint();
            if (face < 0)
                break;
            // When few faces are free, several jumps land on the same one; repeating its six
            // experiments would gain nothing.
            starts.AddIfNotHere(face);
        }
        if (starts.Size() == 0)
            return;
        Experiment experiments[kStartFacesPerPass * kExperimentsPerFace];
        int best = -1;
        float bestScore = 0.0f;
        for (int s = 0; s < starts.Size(); ++s) {
            const ZMStripFace &face = m_Faces[starts[s]];
            for (int x = 0; x < kExperimentsPerFace; ++x) {
                static const int corners[3][2] = {{0, 1}, {1, 2}, {2, 0}};
                // x / 2 picks the edge and x % 2 the direction: x = 3 means edge v1-v2 with
                // direction FALSE.
                int a = face.v[corners[x / 2][0]], b = face.v[corners[x / 2][1]];
                ZMStripStart start;
                start.face = starts[s];
                int edge = FindEdge(a, b);
                // The ends are taken in the order of the edge record, as FindTraversal does, so
                // direction means the same for both kinds of start.
                start.edge[0] = edge >= 0 ? m_Edges[edge].v[0] : a;
                start.edge[1] = edge >= 0 ? m_Edges[edge].v[1] : b;
                start.direction = x % 2 == 0;
                Experiment &experiment = experiments[s * kExperimentsPerFace + x];
                RunExperiment(start, experiment);
                // The score comes to faces per strip plus total faces. For 12 faces, 3 strips
                // score 4 + 12 = 16 and 2 strips 6 + 12 = 18, so coverage counts first and longer
                // strips add to it. On a tie the earlier experiment stays.
                float perStrip = float(experiment.faceCount) / experiment.strips.Size();
                float score = perStrip + experiment.strips.Size() * perStrip;
                if (score > bestScore) {
                    bestScore = score;
                    best = s * kExperimentsPerFace + x;
                }
            }
        }
        if (best >= 0)
            Commit(experiments[best], strips);
    }
}

// Chains strips, each starting from a face found near the last one, until FindTraversal finds
// none. The shared experiment number keeps a later strip off the faces of the earlier ones, and
// must be set before BuildStrip tags anything.
void ZMStripifier::RunExperiment(const ZMStripStart &start, Experiment &experiment) {
    int experimentId = m_NextExperimentId++;
    ZMStripStart next = start;
    do {
        ZMStrip strip;
        strip.start = next;
        strip.stripId = m_NextStripId++;
        strip.experimentId = experimentId;
        BuildStrip(strip);
        experiment.faceCount += strip.faces.Size();
        experiment.strips.PushBack(strip);
    } while (FindTraversal(experiment.strips[experiment.strips.Size() - 1], next));
}

void ZMStripifier::Tag(int face, const ZMStrip &strip) {
    ZMStripFace &f = m_Faces[face];
    if (strip.experimentId >= 0) {
        f.testStripId = strip.stripId;
        f.experimentId = strip.experimentId;
    } else {
        f.stripId = strip.stripId;
        f.experimentId = -1;
    }
}

void ZMStripifier::MarkVertices(int face) {
    for (int v : m_Faces[face].v)
        if (v >= 0 && v < m_VertexMark.Size())
            m_VertexMark[v] = m_Mark;
}

BOOL ZMStripifier::AllVerticesMarked(int face) const {
    for (int v : m_Faces[face].v)
        if (v < 0 || v >= m_VertexMark.Size() || m_VertexMark[v] != m_Mark)
            return FALSE;
    return TRUE;
}

// Takes faces across the edge of the last two indices, one after the other,
// from the face `from`; returns how many it took. A face wound against the
// one before ends the walk: it starts a strip of its own instead.
int ZMStripifier::Walk(ZMStrip &strip, int from, XArray<int> &walked) {
    int taken = 0;
    for (int current = from;;) {
        int n = m_Scratch.Size();
        const int a = m_Scratch[n - 2], b = m_Scratch[n - 1];
        // The last two indices are the edge to cross. From 0, 1, 2 on face (0, 1, 2) the walk
        // crosses 1-2 to face (2, 1, 3), appends 3 and next crosses 2-3. A face whose vertices are
        // all in the strip already ends the walk, so the strip does not close on itself.
        int next = FaceAcross(current, a, b);
        if (next < 0 || IsTaken(next, strip) || AllVerticesMarked(next) ||
            !WoundAlike(m_Faces[current], m_Faces[next], a, b))
            return taken;
        Tag(next, strip);
        walked.PushBack(next);
        MarkVertices(next);
        m_Scratch.PushBack(GetNextIndex(m_Scratch, m_Faces[next]));
        current = next;
        ++taken;
    }
}

// Grows the strip both ways from its start face: forward across the edge of the second and third
// indices, then backward across that of the second and first.
void ZMStripifier::BuildStrip(ZMStrip &strip) {
    int start = strip.start.face;
    int p = strip.start.edge[0], q = strip.start.edge[1];
    m_Scratch.Resize(0);
    m_Scratch.PushBack(strip.start.direction ? p : q);
    m_Scratch.PushBack(strip.start.direction ? q : p);
    m_Scratch.PushBack(GetNextIndex(m_Scratch, m_Faces[start]));
    // A new mark value clears the marks of the previous strip without touching the array.
    ++m_Mark;
    Tag(start, strip);
    MarkVertices(start);
    m_Forward.Resize(0);
    m_Forward.PushBack(start);
    int first = m_Scratch[0], second = m_Scratch[1], third = m_Scratch[2];
    Walk(strip, start, m_Forward);

    // The start face is entered in reverse, so that Walk now leaves through its first edge. Tags
    // and marks of the forward walk stay, which keeps the backward one from taking the same faces.
    m_Scratch.Resize(0);
    m_Scratch.PushBack(third);
    m_Scratch.PushBack(second);
    m_Scratch.PushBack(first);
    m_Backward.Resize(0);
    Walk(strip, start, m_Backward);

    strip.faces.Resize(0);
    // The backward faces were collected outward from the start. Backward b1, b2 and forward s, f1
    // join as b2, b1, s, f1, so neighbours stay adjacent.
    for (int i = m_Backward.Size() - 1; i >= 0; --i)
        strip.faces.PushBack(m_Backward[i]);
    strip.faces += m_Forward;
}

BOOL ZMStripifier::FindTraversal(const ZMStrip &strip, ZMStripStart &start) const {
    // This is the second index of the start face as BuildStrip laid it out; the edges round it are
    // searched for the next start.
    int v = strip.start.direction ? strip.start.edge[1] : strip.start.edge[0];
    if (v < 0 || v >= m_EdgeHeads.Size())
        return FALSE;
    for (int e = m_EdgeHeads[v]; e >= 0;) {
        const ZMStripEdge &edge = m_Edges[e];
        // Advance before the tests, since the continue below would otherwise return to the same
        // edge forever.
        e = edge.v[0] == v ? edge.next[0] : edge.next[1];
        int f0 = edge.face[0], f1 = edge.face[1], face = -1;
        // Both faces must exist and lie outside this strip, and the chosen one must be free as
        // well. Border edges are therefore passed over.
        if (f0 >= 0 && !BelongsTo(f0, strip) && f1 >= 0 && !IsTaken(f1, strip))
            face = f1;
        else if (f1 >= 0 && !BelongsTo(f1, strip) && f0 >= 0 && !IsTaken(f0, strip))
            face = f0;
        if (face < 0)
            continue;
        bool shares = false;
        for (int n : m_Faces[face].adj)
            shares = shares || (n >= 0 && BelongsTo(n, strip));
        start.face = face;
        start.edge[0] = edge.v[0];
        start.edge[1] = edge.v[1];
        // When the new face touches the strip, the new strip begins with v; otherwise v comes
        // second. The flag depends on which end of the edge record v is.
        start.direction = (v == edge.v[0] && shares) || (v == edge.v[1] && !shares);
        return TRUE;
    }
    return FALSE;
}

// Makes the winning trial permanent. From here IsTaken holds for these faces in all later
// experiments, whatever their number.
void ZMStripifier::Commit(const Experiment &experiment, ZMStripList &strips) {
    for (int s = 0; s < experiment.strips.Size(); ++s) {
        ZMStrip strip = experiment.strips[s];
        strip.experimentId = -1;
        for (int i = 0; i < strip.faces.Size(); ++i) {
            m_Faces[strip.faces[i]].stripId = strip.stripId;
            m_Faces[strip.faces[i]].experimentId = -1;
        }
        strips.PushBack(strip);
    }
}

// Counts sides with a neighbour, inside the strip or out, so borders lower the result. Two linked
// faces with no others around them give 2.
int ZMStripifier::CountNeighbourLinks(const ZMStrip &strip) const {
    int links = 0;
    for (int i = 0; i < strip.faces.Size(); ++i)
        for (int n : m_Faces[strip.faces[i]].adj)
            links += n >= 0;
    return links;
}

// Counts face corners, not distinct vertices, so a vertex shared by two faces scores twice and the
// ratio per face runs from 0 to 3.
int ZMStripifier::CountCacheHits(const ZMStrip &strip, const ZMVertexCache &cache) const {
    int hits = 0;
    for (int i = 0; i < strip.faces.Size(); ++i)
        for (int v : m_Faces[strip.faces[i]].v)
            hits += cache.InCache(v) ? 1 : 0;
    return hits;
}

void ZMStripifier::PushIntoCache(const ZMStrip &strip, ZMVertexCache &cache) const {
    // A vertex already present is not moved to the front, so it still leaves in the order in which
    // it first came in.
    for (int i = 0; i < strip.faces.Size(); ++i)
        for (int v : m_Faces[strip.faces[i]].v)
            if (!cache.InCache(v))
                cache.AddEntry(v);
}

// Long strips are cut to the working cache size so that each piece fits the
// cache; every piece stays, since no caller asks for a minimum length.
void ZMStripifier::SplitAndOrder(const ZMStripList &strips, ZMStripList &output) const {
    ZMStripList pieces;
    for (int s = 0; s < strips.Size(); ++s) {
        const ZMStrip &strip = strips[s];
        // With a working size of 10, a strip of 25 faces yields pieces of 10, 10 and 5. An empty
        // strip yields none, which keeps the divisions by face count in OrderPieces valid.
        for (int first = 0; first < strip.faces.Size(); first += m_CacheSize) {
            ZMStrip piece = strip;
            int last = std::min(first + m_CacheSize, strip.faces.Size());
            piece.faces.Resize(0);
            for (int i = first; i < last; ++i)
                piece.faces.PushBack(strip.faces[i]);
            pieces.PushBack(piece);
        }
    }
    OrderPieces(pieces, output);
}

// The piece with the fewest neighbours goes first; then, greedily, the piece
// with most cache hits per face. Only pieces sharing a vertex with the cache
// can score hits, so those are the only ones measured; without any, the
// first piece left (a ratio of 0) follows.
void ZMStripifier::OrderPieces(const ZMStripList &pieces, ZMStripList &output) const {
    int count = pieces.Size();
    if (count == 0)
        return;
    int vertexCount = m_VertexMark.Size();
    XArray<int> firstUse(vertexCount + 1), users;
    firstUse.Resize(vertexCount + 1);
    firstUse.Fill(0);
    // Builds a table of the pieces using each vertex. Counts go one slot up, so that the running
    // sum turns them into start offsets: counts 2, 1, 3 become 0, 2, 3, 6, and the users of v lie
    // from firstUse[v] up to firstUse[v + 1].
    for (int p = 0; p < count; ++p)
        for (int i = 0; i < pieces[p].faces.Size(); ++i)
            for (int v : m_Faces[pieces[p].faces[i]].v)
                ++firstUse[v + 1];
    for (int v = 0; v < vertexCount; ++v)
        firstUse[v + 1] += firstUse[v];
    users.Resize(firstUse[vertexCount]);
    // A copy serves as the write cursors, because the offsets themselves are needed again for the
    // lookups below.
    XArray<int> fill = firstUse;
    for (int p = 0; p < count; ++p)
        for (int i = 0; i < pieces[p].faces.Size(); ++i)
            for (int v : m_Faces[pieces[p].faces[i]].v)
                users[fill[v]++] = p;

    int best = 0;
    // Above any possible ratio, which is at most 3, so the first piece measured replaces it.
    float bestRatio = 10000.0f;
    for (int p = 0; p < count; ++p) {
        float ratio = float(CountNeighbourLinks(pieces[p])) / pieces[p].faces.Size();
        if (ratio < bestRatio) {
            bestRatio = ratio;
            best = p;
        }
    }
    XArray<BYTE> done(count);
    done.Resize(count);
    done.Fill(0);
    // Holds the round in which a piece was last measured. A piece is listed once per face corner,
    // and this skips the repeats without clearing the array between rounds.
    XArray<int> seen(count);
    seen.Resize(count);
    seen.Fill(-1);
    ZMVertexCache cache(m_CacheSize, vertexCount);
    for (int left = count, firstLeft = 0, round = 0;; ++round) {
        done[best] = 1;
        output.PushBack(pieces[best]);
        PushIntoCache(pieces[best], cache);
        if (--left == 0)
            return;
        // Done pieces stay done, so the search can resume where it stopped. The return above
        // guarantees that an unfinished piece exists.
        while (done[firstLeft])
            ++firstLeft;
        best = firstLeft;
        bestRatio = 0.0f;
        for (int e = 0; e < cache.GetSize(); ++e) {
            int v = cache.GetEntry(e);
            if (v < 0 || v >= vertexCount)
                continue;
            for (int u = firstUse[v]; u < firstUse[v + 1]; ++u) {
                int p = users[u];
                if (done[p] || seen[p] == round)
                    continue;
                seen[p] = round;
                float ratio = float(CountCacheHits(pieces[p], cache)) / pieces[p].faces.Size();
                // Ties go to the lower piece number, so the result does not depend on the order of
                // vertices in the cache.
                if (ratio > bestRatio || (ratio == bestRatio && p < best)) {
                    bestRatio = ratio;
                    best = p;
                }
            }
        }
    }
}

void ZMStripifier::StitchStrips(const ZMStripList &strips, XArray<WORD> &output, BOOL stitch,
                                int &stripCount) const {
    output.Resize(0);
    for (int s = 0; s < strips.Size(); ++s) {
        const XArray<int> &faces = strips[s].faces;
        if (faces.Size() == 0)
            continue;
        const ZMStripFace &first = m_Faces[faces[0]];
        int x = first.v[0], y = first.v[1], z = first.v[2];
        if (faces.Size() > 1) {
            // The vertex the second face lacks leads, so that the second face
            // continues across the last two.
            const ZMStripFace &second = m_Faces[faces[1]];
            // Three cases: v1 is missing from the second face, v2 is missing, or the order already
            // fits. For (0, 1, 2) followed by (0, 2, 3), the lead becomes 1, 0, 2.
            bool keepsV0 = HasVertex(second, first.v[0]), keepsV1 = HasVertex(second, first.v[1]);
            if (keepsV0 && !keepsV1) {
                x = first.v[1];
                y = first.v[0];
            } else if (keepsV0 && keepsV1 && !HasVertex(second, first.v[2])) {
                x = first.v[2];
                z = first.v[0];
            }
            if (faces.Size() > 2) {
                const ZMStripFace &third = m_Faces[faces[2]];
                // The second index drops out before the third face, so a vertex that face needs
                // must be in third place. For (0, 1, 2), (2, 1, 3), (1, 3, 4) the swap gives 0, 2,
                // 1, 3, 4.
                if (!HasVertex(third, x) && HasVertex(third, y))
                    std::swap(y, z);
            }
        }
        // Turns alternate along a strip, so the real first index must fall on an even position
        // when x, y, z keeps the face's winding and on an odd one otherwise. An extra x shifts it
        // by one.
        bool clockwise = Follows(first, x, y);
        if (stitch && s > 0) {
            // The first x joins the strips and a second only corrects the parity. After 0, 1, 2, 3
            // a strip 7, 8, 9 in its own winding gives 0, 1, 2, 3, 3, 7, 7, 8, 9, with the real 7
            // at position 6.
            output.PushBack(WORD(x));
            if ((output.Size() % 2 == 0) != clockwise)
                output.PushBack(WORD(x));
        } else if (!clockwise) {
            output.PushBack(WORD(x));
        }
        output.PushBack(WORD(x));
        output.PushBack(WORD(y));
        output.PushBack(WORD(z));
        for (int i = 1; i < faces.Size(); ++i) {
            for (int v : m_Faces[faces[i]].v) {
                // Only a vertex outside the last three indices is new; a face without one adds
                // nothing to the output.
                if (v == x || v == y || v == z)
                    continue;
                output.PushBack(WORD(v));
                x = y;
                y = z;
                z = v;
                break;
            }
        }
        if (!stitch) {
            output.PushBack(0xFFFF);
            // Adds to the caller's value, which therefore has to be set before the call.
            ++stripCount;
        } else if (s + 1 < strips.Size()) {
            // Repeating the last index starts the degenerate join that the next strip completes
            // with its own first vertex.
            output.PushBack(output[output.Size() - 1]);
        }
    }
    if (stitch)
        stripCount = 1;
}
