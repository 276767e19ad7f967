// Influence preparation, the bone limit of driver blending and vertex
// reordering.
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMSkinData.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr float kSignificantWeight = 0.01f;
constexpr float kWeightEpsilon = 1.1920929e-07f;
constexpr float kLimitedWeight = 0.05f;
constexpr float kLimitedSum = 0.02f;
constexpr int kPreparedInfluences = 4;

// The first iCount weights scaled to sum 1 when they sum to something else.
void Normalize(ZMSkinVertexData &ioVertex, int iCount) {
    // Weights 0.5 and 0.25 sum to 0.75 and become about 0.667 and 0.333. A sum of zero or less is
    // left alone, and so is one within rounding distance of 1.
    float sum = 0.0f;
    for (int j = 0; j < iCount; ++j)
        sum += ioVertex.m_Influences[j].Weight;
    if (sum > 0.0f && std::fabs(1.0f - sum) > kWeightEpsilon)
        for (int j = 0; j < iCount; ++j)
            ioVertex.m_Influences[j].Weight *= 1.0f / sum;
}

} // namespace

// Brings all vertices to one influence count, at most iMax, and rebuilds the per-bone lists the
// SSE blend walks. The first pass merges duplicate bones and counts significant weights; the
// second trims or pads each vertex and files its pairs.
void ZMSkinData::Prepare(int iMax) {
    // Index bones is legal too, as the unbound slot, so the table below has one entry more than
    // there are bones.
    const int bones = BoneCount();
    // Where a bone's significant pair sits in the vertex being scanned, -1 when unseen.
    std::vector<int> seenAt(bones + 1, -1);
    int maxSig = 0;
    int minSig = 10000;
    for (int v = 0; v < m_VertexCount; ++v) {
        ZMSkinVertexData &vertex = m_Vertices[v];
        int significant = 0;
        for (int i = 0; i < vertex.m_Count;) {
            const ZMSkinInfluence pair = vertex.m_Influences[i];
            const BOOL known = pair.Bone >= 0 && pair.Bone <= bones;
            // A repeated bone is folded into its earlier pair: 0.5 and 0.3 on bone 2 become 0.8.
            // The index i must not advance, since the removal moves the next pair into its place.
            // Remembered positions all lie before i and stay valid.
            if (known && seenAt[pair.Bone] >= 0) {
                vertex.m_Influences[seenAt[pair.Bone]].Weight += pair.Weight;
                vertex.RemoveInfluence(i);
                continue;
            }
            if (pair.Weight > kSignificantWeight) {
                ++significant;
                if (known)
                    seenAt[pair.Bone] = i;
            }
            ++i;
        }
        // Clears just the entries this vertex could have set, which avoids wiping the whole table
        // per vertex.
        for (int i = 0; i < vertex.m_Count; ++i)
            if (vertex.m_Influences[i].Bone >= 0 && vertex.m_Influences[i].Bone <= bones)
                seenAt[vertex.m_Influences[i].Bone] = -1;
        maxSig = std::max(maxSig, significant);
        minSig = std::min(minSig, significant);
    }
    // A skin prepared earlier whose vertices all have the same significant count needs no rebuild.
    // With 0 this exit is closed, which is how other methods force one.
    if (m_InfluencesPerVertex != 0 && maxSig <= iMax && minSig == maxSig) {
        m_InfluencesPerVertex = maxSig;
        return;
    }
    const int n = std::min(maxSig, iMax);
    m_UnboundVertices.Resize(0);
    m_UnboundPairs.Resize(0);
    for (ZMSkinBoneData &bone : m_Bones)
        bone.m_Vertices.Resize(0);
    for (int v = 0; v < m_VertexCount; ++v) {
        ZMSkinVertexData &vertex = m_Vertices[v];
        vertex.SortInfluences();
        const int count = vertex.m_Count;
        // After the sort the first n pairs are the heaviest. With n = 4, weights 0.4, 0.2, 0.2,
        // 0.1, 0.1 lose the last and are divided by 0.9, so the vertex keeps its full weight.
        if (count > n) {
            for (int j = 0; j < n; ++j)
                if (vertex.m_Influences[j].Weight < kSignificantWeight)
                    vertex.m_Influences[j].Weight = 0.0f;
            Normalize(vertex, n);
            vertex.ResizeInfluences(n);
        } else if (count < n) {
            vertex.ResizeInfluences(n);
            if (count == 0) {
                // The vertex gets a full-weight pair on the unbound slot, and the count test below
                // keeps it out of m_UnboundPairs. In a later rebuild it already has that pair and
                // is listed there instead.
                m_UnboundVertices.PushBack(v);
                vertex.m_Influences[0] = ZMSkinInfluence{bones, 1.0f};
            } else {
                Normalize(vertex, count);
            }
            // Starts at 1 for a formerly empty vertex, whose slot 0 has just been filled.
            for (int j = std::max(count, 1); j < n; ++j)
                vertex.m_Influences[j] = ZMSkinInfluence{0, 0.0f};
        }
        for (int j = 0; j < vertex.m_Count; ++j) {
            const ZMSkinInfluence &pair = vertex.m_Influences[j];
            if (pair.Weight <= 0.0f)
                continue;
            if (pair.Bone >= 0 && pair.Bone < bones)
                m_Bones[pair.Bone].m_Vertices.PushBack(ZMSkinBoneVertex{v, pair.Weight});
            else if (count > 0)
                m_UnboundPairs.PushBack(ZMSkinBoneVertex{v, pair.Weight});
        }
    }
    m_InfluencesPerVertex = n;
}

// Keeps the bones carrying the most weight and renumbers them by rank. Needs the vertex lists from
// Prepare.
void ZMSkinData::Limit(int iMaxMatrices) {
    const int oldCount = BoneCount();
    if (oldCount < iMaxMatrices || iMaxMatrices < 1)
        return;
    // One matrix is reserved for the unbound slot: a limit of 84 leaves 83 bones, so a skin with
    // exactly 84 is cut as well.
    const int kept = iMaxMatrices - 1;
    std::vector<float> importance(oldCount, 0.0f);
    for (int b = 0; b < oldCount; ++b)
        for (int i = 0; i < m_Bones[b].m_Vertices.Size(); ++i)
            importance[b] += m_Bones[b].m_Vertices[i].Weight;
    std::vector<int> order(oldCount);
    std::iota(order.begin(), order.end(), 0);
    // Stable, so bones of equal importance keep their order. Importances 1, 5, 3 give order 1, 2,
    // 0 and newIndex 2, 0, 1.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return importance[a] > importance[b]; });
    std::vector<int> newIndex(oldCount);
    for (int i = 0; i < oldCount; ++i)
        newIndex[order[i]] = i;

    // For a dropped bone, the new index of its nearest kept ancestor; the value kept means there
    // is none and leads to the unbound slot.
    std::vector<int> fallback(oldCount, kept);
    for (int b = 0; b < oldCount; ++b) {
        if (newIndex[b] < kept || !m_Bones[b].m_Entity)
            continue;
        for (ZM3dEntity *up = m_Bones[b].m_Entity->GetParent(); up && fallback[b] == kept;
             up = up->GetParent())
            for (int k = 0; k < kept; ++k)
                if (m_Bones[order[k]].m_Entity == up) {
                    fallback[b] = k;
                    break;
                }
    }

    for (int v = 0; v < m_VertexCount; ++v) {
        ZMSkinVertexData &vertex = m_Vertices[v];
        const int pairs = std::min(vertex.m_Count, m_InfluencesPerVertex);
        if (pairs <= 0)
            continue;
        int heaviest = 0;
        for (int j = 1; j < pairs; ++j)
            if (vertex.m_Influences[j].Weight > vertex.m_Influences[heaviest].Weight)
                heaviest = j;
        // Saved now because the loop below overwrites the pairs with new numbers.
        const int heaviestBone = vertex.m_Influences[heaviest].Bone;
        int counted = 0;
        float sum = 0.0f;
        for (int j = 0; j < pairs; ++j) {
            ZMSkinInfluence &pair = vertex.m_Influences[j];
            const int renamed = pair.Bone >= 0 && pair.Bone < oldCount ? newIndex[pair.Bone] : kept;
            // Dropped bones and weights under 0.05 lose their share, which the rescale below gives
            // to the survivors: 0.6 kept and 0.4 dropped ends as 1.0 on the kept bone.
            if (renamed >= kept || pair.Weight < kLimitedWeight) {
                pair = ZMSkinInfluence{kept, 0.0f};
                continue;
            }
            pair.Bone = renamed;
            ++counted;
            sum += pair.Weight;
        }
        if (counted > 0 && sum > kLimitedSum) {
            for (int j = 0; j < pairs; ++j)
                vertex.m_Influences[j].Weight *= 1.0f / sum;
            continue;
        }
        // With no pair left, the vertex follows one matrix at full weight: the ancestor of its
        // heaviest bone, or the unbound slot.
        const BOOL realBone = heaviestBone >= 0 && heaviestBone < oldCount;
        for (int j = 0; j < pairs; ++j)
            vertex.m_Influences[j] = ZMSkinInfluence{kept, 0.0f};
        vertex.m_Influences[0] =
            ZMSkinInfluence{counted == 0 && realBone ? fallback[heaviestBone] : kept, 1.0f};
    }

    std::vector<ZMSkinBoneData> reordered;
    reordered.reserve(kept);
    // Must use the same order as newIndex, since the vertices already carry the new numbers.
    for (int i = 0; i < kept; ++i)
        reordered.push_back(m_Bones[order[i]]);
    m_Bones.swap(reordered);
    AllocateBoneMatrices();
    // The bones' vertex lists name the old numbering: they are rebuilt.
    m_InfluencesPerVertex = 0;
    // May settle on fewer influences than before, because the pairs zeroed above no longer count
    // as significant.
    Prepare(kPreparedInfluences);
}

// iMap[i] is the new place of old vertex i, and a negative entry drops it: 2, -1, 0, 1 leaves
// three vertices and moves old vertex 0 to place 2. A map of the wrong size changes nothing.
void ZMSkinData::ReorderVertices(const XArray<int> &iMap) {
    if (iMap.Size() != m_VertexCount || m_VertexCount == 0)
        return;
    if (m_InfluencesPerVertex == 0)
        Prepare(kPreparedInfluences);
    int count = 0;
    for (int i = 0; i < iMap.Size(); ++i)
        count += iMap[i] >= 0;
    // Vertices are read from copies, as a target may be the place of an old vertex not yet moved.
    std::vector<ZMSkinVertexData> old(m_Vertices, m_Vertices + m_VertexCount);
    std::vector<YxVector4> oldNormals;
    if (m_RestNormals)
        oldNormals.assign(m_RestNormals, m_RestNormals + m_VertexCount);
    ResizeVertices(count);
    if (!oldNormals.empty())
        ResizeRestNormals(count);
    for (int i = 0; i < iMap.Size(); ++i) {
        const int to = iMap[i];
        if (to < 0 || to >= count)
            continue;
        m_Vertices[to] = old[i];
        if (!oldNormals.empty())
            m_RestNormals[to] = oldNormals[i];
    }
    // The bones' lists still hold old vertex numbers, so the skin is marked unprepared.
    m_InfluencesPerVertex = 0;
}
