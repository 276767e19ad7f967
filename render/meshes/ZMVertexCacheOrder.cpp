/*
 * Reorders the triangles of an indexed list so that triangles close together in the list share
 * vertices a FIFO cache would still hold. ZMOrderForVertexCache checks its input, then
 * CacheOrderer builds a vertex-to-triangle table once and works in rounds over a simulated cache.
 * A round takes candidates from the lists of cached vertices and emits those fully cached, failing
 * that the cheapest one, or the lowest triangle left when there is no candidate. Emitted corners
 * go back into the cache and steer the next round.
 */
#include "render/meshes/ZMMesh.h"

namespace {

const int kMaxVertices = 8000;
const int kMaxIndices = 48000;

// The FIFO the device keeps of transformed vertices, with one membership flag per vertex.
class FifoCache {
public:
    // At least one slot is kept: with a size of 0 the empty cache would count as full, and Add
    // would read m_Entries[0] of an empty array.
    FifoCache(int size, int vertexCount) : m_Size(size > 0 ? size : 1) {
        m_In.Resize(vertexCount);
        m_In.Fill(0);
    }
    bool Has(int v) const { return m_In[v] != 0; }
    int Count() const { return m_Entries.Size(); }
    int Size() const { return m_Size; }
    int Entry(int i) const { return m_Entries[i]; } // 0 is the oldest
    void Add(int v) {
        // A vertex already held keeps its place, since a hit does not renew an entry in a FIFO.
        if (Has(v))
            return;
        if (m_Entries.Size() == m_Size) {
            m_In[m_Entries[0]] = 0;
            m_Entries.EraseAt(0);
        }
        m_Entries.PushBack(v);
        m_In[v] = 1;
    }

private:
    int m_Size;
    XArray<int> m_Entries;
    XArray<BYTE> m_In;
};

struct Candidate {
    int triangle;
    int shared;
};

class CacheOrderer {
public:
    CacheOrderer(const XArray<WORD> &indices, int vertexCount, int cacheSize)
        : m_Indices(indices), m_Cache(cacheSize, vertexCount) {
        int triangles = indices.Size() / 3;
        m_First.Resize(vertexCount + 1);
        m_First.Fill(0);
        // Counts land one slot up so that the running sum turns m_First[v] into the start of v's
        // list. Triangles 0 1 2 and 2 1 3 give 0 1 3 5 6, and m_Triangles becomes 0, 0 1, 0 1, 1.
        for (int i = 0; i < 3 * triangles; ++i)
            ++m_First[indices[i] + 1];
        for (int v = 0; v < vertexCount; ++v)
            m_First[v + 1] += m_First[v];
        m_Triangles.Resize(3 * triangles);
        XArray<int> fill = m_First;
        for (int i = 0; i < 3 * triangles; ++i)
            m_Triangles[fill[indices[i]]++] = i / 3;
        m_ListEmptied.Resize(vertexCount);
        m_ListEmptied.Fill(0);
        m_Emitted.Resize(triangles);
        m_Emitted.Fill(0);
        m_CandidateRound.Resize(triangles);
        m_CandidateRound.Fill(-1);
        m_CandidateOf.Resize(triangles);
    }

    void Run(XArray<WORD> &output) {
        int triangles = m_Emitted.Size();
        if (m_First.Size() > 1)
            m_Cache.Add(0);
        for (int round = 0; m_EmittedCount < triangles; ++round) {
            GatherCandidates(round);
            if (m_Candidates.Size() == 0) {
                while (m_Emitted[m_Lowest])
                    ++m_Lowest;
                Emit(m_Lowest, output);
            } else if (!EmitFullyCached(output)) {
                Emit(CheapestCandidate(round), output);
            }
        }
    }

private:
    const WORD *Corners(int t) const { return &m_Indices[3 * t]; }

    void GatherCandidates(int round) {
        m_Candidates.Resize(0);
        for (int e = 0; e < m_Cache.Count(); ++e) {
            int v = m_Cache.Entry(e);
            if (m_ListEmptied[v])
                continue;
            bool created = false;
            for (int i = m_First[v]; i < m_First[v + 1]; ++i) {
                int t = m_Triangles[i];
                if (m_Emitted[t])
                    continue;
                if (m_CandidateRound[t] != round) {
                    m_CandidateRound[t] = round;
                    m_CandidateOf[t] = m_Candidates.Size();
                    m_Candidates.PushBack({t, 1});
                    created = true;
                } else {
                    ++m_Candidates[m_CandidateOf[t]].shared;
                }
            }
            if (!created)
                m_ListEmptied[v] = 1;
        }
    }

    bool EmitFullyCached(XArray<WORD> &output) {
        bool any = false;
        for (int c = 0; c < m_Candidates.Size(); ++c)
            if (m_Candidates[c].shared == 3 && !m_Emitted[m_Candidates[c].triangle]) {
                // All three corners are held, so Emit leaves the cache as it is and the counts of
                // the other candidates stay right.
                Emit(m_Candidates[c].triangle, output);
                any = true;
            }
        return any;
    }

    // Vertices cached after adding `missing` new ones: the oldest leave first.
    bool CachedAfter(int v, int leaving) const {
        // This test also bounds the loop: a held vertex is met at its own slot before e could pass
        // the last entry, even when leaving exceeds the count, as 2 does for a full one-slot
        // cache.
        if (!m_Cache.Has(v))
            return false;
        for (int e = 0; e < leaving; ++e)
            if (m_Cache.Entry(e) == v)
                return false;
        return true;
    }

    // New vertices a triangle costs, less the other candidates it would complete.
    int CheapestCandidate(int round) const {
        int best = m_Candidates[0].triangle, bestCost = 1000000;
        for (int c = 0; c < m_Candidates.Size(); ++c) {
            int t = m_Candidates[c].triangle, missing = 3 - m_Candidates[c].shared;
            // With 4 of 4 slots used and one vertex missing, 1 entry leaves; with 2 of 4 used the
            // result is -1 and none does.
            int leaving = m_Cache.Count() + missing - m_Cache.Size();
            leaving = leaving > 0 ? leaving : 0;
            int completed = 0;
            for (int k = 0; k < 3; ++k) {
                int v = Corners(t)[k];
                if (CachedAfter(v, leaving))
                    continue;
                for (int i = m_First[v]; i < m_First[v + 1]; ++i) {
                    int other = m_Triangles[i];
                    if (other == t || m_Emitted[other] || m_CandidateRound[other] != round)
                        continue;
                    bool cached = true;
                    for (int j = 0; j < 3 && cached; ++j)
                        cached = Corners(other)[j] == v || CachedAfter(Corners(other)[j], leaving);
                    completed += cached ? 1 : 0;
                }
            }
            // A triangle missing 1 vertex that completes 1 other costs 0 and beats one that misses
            // 1 and completes none; on a tie the earlier candidate stays.
            if (missing - completed < bestCost) {
                bestCost = missing - completed;
                best = t;
            }
        }
        return best;
    }

    void Emit(int t, XArray<WORD> &output) {
        m_Emitted[t] = 1;
        ++m_EmittedCount;
        for (int k = 0; k < 3; ++k) {
            output.PushBack(Corners(t)[k]);
            m_Cache.Add(Corners(t)[k]);
        }
    }

    const XArray<WORD> &m_Indices;
    FifoCache m_Cache;
    XArray<int> m_First, m_Triangles;
    XArray<BYTE> m_ListEmptied, m_Emitted;
    XArray<int> m_CandidateRound, m_CandidateOf;
    XArray<Candidate> m_Candidates;
    int m_EmittedCount = 0;
    int m_Lowest = 0;
};

} // namespace

void ZMOrderForVertexCache(XArray<WORD> &ioIndices, int iVertexCount, int iCacheSize) {
    if (iVertexCount <= 0 || iVertexCount > kMaxVertices || ioIndices.Size() > kMaxIndices || iCacheSize <= 0)
        return;
    // m_First is indexed by these values without a check, so one index out of range leaves the
    // whole list as it was.
    for (int i = 0; i < ioIndices.Size(); ++i)
        if (ioIndices[i] >= iVertexCount)
            return;
    XArray<WORD> output;
    output.Reserve(ioIndices.Size() - ioIndices.Size() % 3);
    // The orderer reads ioIndices by reference, so the result is built apart and assigned only at
    // the end. Of 7 indices 6 come back, the incomplete triangle being dropped.
    CacheOrderer(ioIndices, iVertexCount, iCacheSize).Run(output);
    ioIndices = output;
}
