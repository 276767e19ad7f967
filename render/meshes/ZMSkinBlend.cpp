// The skin's per-draw work: bone matrices, the blend on the processor (plain
// and SSE) and the records and matrices of a driver that blends.
#include "engine/core/ZMContext.h"
#include "engine/core/ZMRenderContext.h"
#include "foundation/system/YxProcessor.h"
#include "foundation/system/YxProfiler.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerDriver.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMSceneGraphNode.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"
#include "render/meshes/ZMSkinData.h"

#include <xmmintrin.h>

#include <cstring>

namespace {

constexpr DWORD kCapsIndexedBlending = 0x20000;
constexpr int kPreparedInfluences = 4;
constexpr int kDriverPalette = 84;
constexpr DWORD kBlendWorldTransform = 256;
constexpr DWORD kSingleMatrixBlend = 256;

BOOL IsPatchMesh(ZMMesh *iMesh) {
    return ZMIsChildClassOf(iMesh, ZMCID_PATCHMESH);
}

// Update uses this to pick its path and SetupDriver uses it to decide whether to act, so the two
// agree. A null context, or one without a driver, counts as no and leaves the blend to the
// processor.
BOOL BlendsOnDriver(ZMRasterizerContext *iContext) {
    ZMRasterizerDriver *driver = iContext ? iContext->GetDriver() : nullptr;
    return driver && (driver->m_3DCaps.RasterizerCaps & kCapsIndexedBlending);
}

// A · B · C · D, D applied first.
YxMatrix Chain(const YxMatrix &iA, const YxMatrix &iB, const YxMatrix &iC, const YxMatrix &iD) {
    YxMatrix m;
    Yx3DMultiplyMatrix(m, iC, iD);
    Yx3DMultiplyMatrix(m, iB, m);
    Yx3DMultiplyMatrix(m, iA, m);
    return m;
}

// The stride is in bytes, hence the step on a byte pointer: it can be larger than a YxVector when
// positions sit inside wider vertices.
YxVector *At(YxVector *iBase, int i, int iStride) {
    return reinterpret_cast<YxVector *>(reinterpret_cast<BYTE *>(iBase) + i * iStride);
}

// SSE helpers: a point or a direction through the matrix rows.
struct Rows {
    __m128 r0, r1, r2, r3;
    // _mm_load_ps requires 16-byte alignment, so the matrix passed in must start on such a
    // boundary or the load faults.
    explicit Rows(const YxMatrix &iM)
        : r0(_mm_load_ps(&iM[0].x)), r1(_mm_load_ps(&iM[1].x)), r2(_mm_load_ps(&iM[2].x)),
          r3(_mm_load_ps(&iM[3].x)) {}
    // Computes x·r0 + y·r1 + z·r2; the shuffles spread lane x (0x00), y (0x55) or z (0xAA) over
    // all four lanes. The w lane and r3 take no part, so a direction is not translated.
    __m128 Rotate(__m128 iV) const {
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_shuffle_ps(iV, iV, 0x00), r0),
                                     _mm_mul_ps(_mm_shuffle_ps(iV, iV, 0x55), r1)),
                          _mm_mul_ps(_mm_shuffle_ps(iV, iV, 0xAA), r2));
    }
    // Row r3 is the translation. Adding it unscaled treats the point as having w = 1, whatever its
    // fourth lane holds.
    __m128 Transform(__m128 iV) const { return _mm_add_ps(Rotate(iV), r3); }
};

// Reads three floats at any alignment; a four-float load would run into whatever follows the
// position or normal.
__m128 Load3(const float *iV) {
    return _mm_setr_ps(iV[0], iV[1], iV[2], 0.0f);
}

// Going through lanes keeps the write to 12 bytes, so the field after the position or normal in
// the vertex survives.
void Store3(float *oV, __m128 iV) {
    float lanes[4];
    _mm_storeu_ps(lanes, iV);
    memcpy(oV, lanes, 3 * sizeof(float));
}

} // namespace

// Matrices.

void ZMSkinData::ComputeBoneMatrices(ZMContext *iContext) {
    // Without a player context the matrices keep their previous values.
    if (!iContext || !iContext->GetPlayerRenderContext())
        return;
    for (int i = 0; i < BoneCount(); ++i) {
        ZMSkinBoneData &bone = m_Bones[i];
        // Read from the right, the chain takes a vertex out of mesh space, into the bone's rest
        // frame, out again through the bone's current world matrix and back by m_ReferenceInverse.
        // If the bone has not moved since the rest pose and m_ReferenceInverse is the inverse of
        // m_RestMatrix, the factors cancel to the identity and the vertex stays put. A bone
        // without an entity gets that identity directly.
        if (bone.m_Entity)
            m_BoneMatrices[i] =
                Chain(m_ReferenceInverse, bone.m_Entity->GetWorldMatrix(), bone.m_RestInverse, m_RestMatrix);
        else
            m_BoneMatrices[i].SetIdentity();
    }
}

// Fills the matrices for space 1 (world), 2 (view) or any other value (object). The first factor
// of the chain is what changes: m_ReferenceInverse brings the result back to object space, the
// identity leaves it in world space, and the view matrix carries it on to view space.
void ZMSkinData::ComputeSpaceMatrices(ZMContext *iContext) {
    ZMRenderContext *player = iContext ? iContext->GetPlayerRenderContext() : nullptr;
    if (!player)
        return;
    YxMatrix reference;
    reference.SetIdentity();
    Yx3DInverseMatrix(reference, m_ReferenceInverse);
    YxMatrix view;
    view.SetIdentity();
    // With no viewpoint the view stays the identity, and space 2 then gives the same matrices as
    // space 1.
    if (ZM3dEntity *viewpoint = player->GetViewpoint())
        view = viewpoint->GetInverseWorldMatrix();
    YxMatrix viewReference;
    Yx3DMultiplyMatrix(viewReference, view, reference);
    const YxMatrix &identity = YxMatrix::Identity();
    // A vertex no bone moves still has to land in the same space as its neighbours. In object
    // space that takes the identity; in world space it takes the reference matrix, and in view
    // space the view times the reference.
    const YxMatrix &unbound = m_MatrixSpace == 1 ? reference : m_MatrixSpace == 2 ? viewReference : identity;
    for (int i = 0; i < BoneCount(); ++i) {
        ZMSkinBoneData &bone = m_Bones[i];
        if (!bone.m_Entity) {
            m_BoneMatrices[i] = unbound;
            continue;
        }
        const YxMatrix &first = m_MatrixSpace == 1   ? identity
                                : m_MatrixSpace == 2 ? view
                                                     : m_ReferenceInverse;
        m_BoneMatrices[i] = Chain(first, bone.m_Entity->GetWorldMatrix(), bone.m_RestInverse, m_RestMatrix);
    }
    // The slot one past the last bone serves influences that name no real bone, so the array must
    // hold BoneCount() + 1 matrices.
    m_BoneMatrices[BoneCount()] = unbound;
}

// The blend on the processor.

BOOL ZMSkinData::BlendVertices(int iCount, YxVector *oPositions, int iPositionStride, YxVector *oNormals,
                               int iNormalStride) {
    // These cases write nothing. A count above m_VertexCount is no failure: it is cut down, so
    // asking for 100 of 80 vertices writes 80 and returns TRUE.
    if (!oPositions || m_VertexCount == 0 || iCount <= 0)
        return FALSE;
    const int count = iCount < m_VertexCount ? iCount : m_VertexCount;
    const int bones = BoneCount();
    YxVector *normals = m_RestNormals ? oNormals : nullptr;
    for (int v = 0; v < count; ++v) {
        ZMSkinVertexData &vertex = m_Vertices[v];
        // Without rest normals the reference is bound to the position merely to have a valid
        // target; normals is null then, so the value is not stored.
        const YxVector &restNormal = m_RestNormals ? RestNormal(v) : vertex.m_RestPosition;
        YxVector position = vertex.m_RestPosition;
        YxVector normal = restNormal;
        if (vertex.m_Count > 0) {
            position = normal = YxVector();
            // The loop ends at the first weight that is not positive, so used pairs must come
            // before the padding. Weights 0.7, 0.3, 0, 0 cost two matrix products instead of four.
            for (int j = 0; j < vertex.m_Count && vertex.m_Influences[j].Weight > 0.0f; ++j) {
                const int b = vertex.m_Influences[j].Bone;
                // Any index outside the bones falls back to the extra slot: with 3 bones, both -1
                // and 3 select matrix 3.
                const YxMatrix &m = m_BoneMatrices[b >= 0 && b < bones ? b : bones];
                const float w = vertex.m_Influences[j].Weight;
                YxVector moved;
                Yx3DMultiplyMatrixVector(&moved, m, &vertex.m_RestPosition);
                position += moved * w;
                if (normals) {
                    Yx3DRotateVector(&moved, m, &restNormal);
                    normal += moved * w;
                }
            }
        }
        *At(oPositions, v, iPositionStride) = position;
        if (normals)
            *At(normals, v, iNormalStride) = normal;
    }
    return TRUE;
}

// Does the work of BlendVertices bone by bone, so each matrix is loaded once for its whole vertex
// list. It relies on the lists Prepare builds and does not check iCount against m_VertexCount;
// UpdateOnProcessor ensures both before the call.
void ZMSkinData::BlendSSE(int iCount, BYTE *ioVertices, int iStride) {
    const int normalOffset = int(offsetof(ZMMeshVertex, Normal));
    const BOOL withNormals = m_RestNormals != nullptr;
    const int bones = BoneCount();
    // With one influence per vertex there is nothing to accumulate, so each result is stored
    // outright and the bone lists are not needed.
    if (m_InfluencesPerVertex == 1) {
        for (int v = 0; v < iCount; ++v) {
            // A vertex without a pair is given the extra matrix at full weight.
            const ZMSkinInfluence pair =
                m_Vertices[v].m_Count > 0 ? *m_Vertices[v].m_Influences : ZMSkinInfluence{bones, 1.0f};
            const Rows m(m_BoneMatrices[pair.Bone >= 0 && pair.Bone < bones ? pair.Bone : bones]);
            const __m128 w = _mm_set1_ps(pair.Weight > 0.0f ? pair.Weight : 0.0f);
            float *vertex = reinterpret_cast<float *>(ioVertices + v * iStride);
            Store3(vertex, _mm_mul_ps(w, m.Transform(Load3(&m_Vertices[v].m_RestPosition.x))));
            if (withNormals)
                Store3(vertex + normalOffset / 4, _mm_mul_ps(w, m.Rotate(_mm_load_ps(&m_RestNormals[v].x))));
        }
        return;
    }
    // The passes below add into the vertex, so last draw's result must be cleared first. Just the
    // position and normal are zeroed; the other vertex fields stay as they are.
    for (int v = 0; v < iCount; ++v) {
        float *vertex = reinterpret_cast<float *>(ioVertices + v * iStride);
        memset(vertex, 0, 3 * sizeof(float));
        if (withNormals)
            memset(vertex + normalOffset / 4, 0, 3 * sizeof(float));
    }
    // Vertices that had no influences at all are copied in at rest. Prepare keeps them out of
    // m_UnboundPairs, otherwise the last pass would add them a second time.
    for (int i = 0; i < m_UnboundVertices.Size(); ++i) {
        const int v = m_UnboundVertices[i];
        // The lists cover the whole skin, while a call may blend just its first iCount vertices.
        if (v >= iCount)
            continue;
        float *vertex = reinterpret_cast<float *>(ioVertices + v * iStride);
        memcpy(vertex, &m_Vertices[v].m_RestPosition.x, 3 * sizeof(float));
        if (withNormals)
            memcpy(vertex + normalOffset / 4, &m_RestNormals[v].x, 3 * sizeof(float));
    }
    // Adds one matrix's weighted share to each vertex in its list. A vertex with 0.75 on bone 2
    // and 0.25 on bone 5 is incomplete after pass 2 and gets its remaining quarter in pass 5.
    auto addPairs = [&](const XArray<ZMSkinBoneVertex> &iPairs, const YxMatrix &iMatrix) {
        const Rows m(iMatrix);
        for (int i = 0; i < iPairs.Size(); ++i) {
            const int v = iPairs[i].Vertex;
            if (v >= iCount)
                continue;
            const __m128 w = _mm_set1_ps(iPairs[i].Weight);
            float *vertex = reinterpret_cast<float *>(ioVertices + v * iStride);
            Store3(vertex, _mm_add_ps(Load3(vertex),
                                      _mm_mul_ps(w, m.Transform(Load3(&m_Vertices[v].m_RestPosition.x)))));
            if (withNormals) {
                float *normal = vertex + normalOffset / 4;
                Store3(normal,
                       _mm_add_ps(Load3(normal), _mm_mul_ps(w, m.Rotate(_mm_load_ps(&m_RestNormals[v].x)))));
            }
        }
    };
    for (int b = 0; b < bones; ++b)
        addPairs(m_Bones[b].m_Vertices, m_BoneMatrices[b]);
    addPairs(m_UnboundPairs, m_BoneMatrices[bones]);
}

// The update of each draw.

void ZMSkinData::CaptureRestPose(ZMMesh *iMesh) {
    const int count = m_VertexCount < iMesh->GetVertexCount() ? m_VertexCount : iMesh->GetVertexCount();
    ZMDWORD stride = 0;
    if (BYTE *positions = static_cast<BYTE *>(iMesh->GetModifierVertices(&stride)))
        for (int i = 0; i < count; ++i)
            memcpy(&m_Vertices[i].m_RestPosition, positions + i * stride, sizeof(YxVector));
    // This comes before GetNormalsPtr, so the normals captured below are the ones the mesh holds
    // after the call.
    iMesh->ModifierVertexMove(TRUE, TRUE);
    // Sized for the whole skin even when the mesh has fewer vertices. The array's existence is
    // also the mark TakeRestPose checks.
    ResizeRestNormals(m_VertexCount);
    ZMDWORD normalStride = 0;
    if (BYTE *normals = static_cast<BYTE *>(iMesh->GetNormalsPtr(&normalStride)))
        for (int i = 0; i < count; ++i) {
            YxVector n;
            memcpy(&n, normals + i * normalStride, sizeof(YxVector));
            SetRestNormal(i, n);
        }
}

void ZMSkinData::TakeRestPose(ZMMesh *iMesh) {
    // Existing rest normals mean the pose was already taken. A second capture after a processor
    // blend would read deformed positions as the rest pose, and the deformation would build up
    // from draw to draw.
    if (!m_RestNormals && iMesh && !IsPatchMesh(iMesh))
        CaptureRestPose(iMesh);
}

// Needs m_InfluencesPerVertex between 1 and 4, because it indexes the four words of a record;
// Update returns before this call when it is 0.
void ZMSkinData::BuildDriverRecords(ZMMesh *iMesh) {
    XArray<ZMMeshBlendData> &records = iMesh->GetBlendData();
    records.Resize(m_VertexCount);
    const int slots = m_InfluencesPerVertex;
    for (int v = 0; v < m_VertexCount; ++v) {
        ZMSkinVertexData &vertex = m_Vertices[v];
        // The heaviest pairs must come first, since those beyond the slot count are left out of
        // the record.
        vertex.SortInfluences();
        const int k = slots < vertex.m_Count ? slots : vertex.m_Count;
        float sum = 0.0f;
        for (int j = 0; j < k; ++j)
            sum += vertex.m_Influences[j].Weight;
        // Rescales the kept weights to sum 1; a zero sum keeps the factor at 1 instead of dividing
        // by zero. With two slots holding 0.6 and 0.2 the factor is 1.25 and the one stored weight
        // is 0.75. The last weight is implied as the remainder, here 0.25, which is right only if
        // the sum is 1.
        const float f = sum > 0.0f ? 1.0f / sum : 1.0f;
        DWORD words[4] = {0, 0, 0, 0};
        for (int j = 0; j < slots - 1 && j < vertex.m_Count; ++j) {
            const float w = vertex.m_Influences[j].Weight * f;
            memcpy(&words[j], &w, sizeof(w));
        }
        DWORD packed = 0;
        for (int j = 0; j < slots && j < 4; ++j) {
            // Each index gets one byte, slot 0 lowest: bones 3 and 7 pack to 0x0703. Slots without
            // a pair name BoneCount().
            const DWORD bone = DWORD(j < k ? vertex.m_Influences[j].Bone : BoneCount()) & 0xFF;
            packed |= bone << (8 * j);
        }
        words[slots - 1] = packed;
        memcpy(&records[v], words, sizeof(words));
    }
}

// Chooses between the two blends for a draw. Preparation and rest-pose capture come first because
// both paths depend on them; then the processor path rewrites the mesh, while the driver path
// refreshes the matrices and builds the records when they are absent.
BOOL ZMSkinData::Update(ZM3dEntity *iOwner, ZM2_3D::ZMRenderContext *iContext) {
    if (iContext)
        iContext->GetSkinningProfiler().Reset();
    // Closes the timing started by Reset, so a return that should be counted must go through here.
    auto done = [&](BOOL iResult) {
        if (iContext)
            iContext->AddSkinningTime(iContext->GetSkinningProfiler().Current());
        return iResult;
    };
    // With the flag, the owner's own world matrix cancels out when the mesh is drawn and the bones
    // alone place it. Without it, moving the owner moves the skinned mesh too. Both matrix
    // functions read this value, so it is set ahead of them.
    if (iOwner->GetFlags() & ZM_3DENTITY_ENABLESKINOFFSET)
        m_ReferenceInverse = iOwner->GetInverseWorldMatrix();
    else
        Yx3DInverseMatrix(m_ReferenceInverse, m_RestMatrix);
    ZMMesh *mesh = iOwner->GetCurrentMesh();
    // Each modifier vertex needs a skin record: a skin of 100 cannot drive a mesh of 120.
    if (!mesh || m_VertexCount < mesh->GetModifierVertexCount())
        return done(FALSE);
    const BOOL patch = IsPatchMesh(mesh);
    const BOOL driver = !patch && iContext && BlendsOnDriver(iContext->GetRasterizerContext());
    // Zero means not prepared. Limit must follow Prepare, as it ranks bones by the vertex lists
    // Prepare fills.
    if (m_InfluencesPerVertex == 0) {
        Prepare(kPreparedInfluences);
        if (driver)
            Limit(kDriverPalette);
    }
    TakeRestPose(mesh);
    if (!driver)
        return done(UpdateOnProcessor(iOwner, mesh));
    mesh->SetFlags(mesh->GetFlags() & ~YXMESH_HINTDYNAMIC);
    ComputeSpaceMatrices(iOwner->GetContext());
    // The record count doubles as the sign that the mesh is set up. UpdateOnProcessor clears the
    // records, so a return to the driver path comes through here and replaces the deformed
    // positions with the rest pose before the driver blends from them.
    if (mesh->GetBlendData().Size() != m_VertexCount) {
        RestoreRestPose(mesh);
        // Nothing to hand the driver yet, and nothing worth timing.
        if (m_InfluencesPerVertex == 0)
            return FALSE;
        BuildDriverRecords(mesh);
        mesh->SetFlags(mesh->GetFlags() | YXMESH_BWEIGHTS_CHANGED);
        mesh->SetBlendWeightCount(m_InfluencesPerVertex);
        mesh->ModifierVertexMove(m_RestNormals == nullptr, TRUE);
    }
    return done(TRUE);
}

void ZMSkinData::RestoreRestPose(ZMMesh *iMesh) {
    const int count = m_VertexCount < iMesh->GetVertexCount() ? m_VertexCount : iMesh->GetVertexCount();
    ZMDWORD stride = 0;
    if (BYTE *positions = static_cast<BYTE *>(iMesh->GetModifierVertices(&stride)))
        for (int i = 0; i < count; ++i)
            memcpy(positions + i * stride, &m_Vertices[i].m_RestPosition, sizeof(YxVector));
    ZMDWORD normalStride = 0;
    BYTE *normals = m_RestNormals ? static_cast<BYTE *>(iMesh->GetNormalsPtr(&normalStride)) : nullptr;
    if (normals)
        for (int i = 0; i < count; ++i)
            memcpy(normals + i * normalStride, &m_RestNormals[i], sizeof(YxVector));
}

BOOL ZMSkinData::UpdateOnProcessor(ZM3dEntity *iOwner, ZMMesh *iMesh) {
    // Dropping the records makes a later driver update rebuild them and restore the rest pose.
    iMesh->ClearBlendData();
    ComputeBoneMatrices(iOwner->GetContext());
    iMesh->SetFlags(iMesh->GetFlags() | YXMESH_HINTDYNAMIC);
    int count = iMesh->GetModifierVertexCount();
    if (iMesh->IsPM() && iMesh->IsPMGeoMorphEnabled()) {
        count = m_VertexCount;
        iMesh->ModifyObjectFlags(0, ZM_OBJECT_UPTODATE);
    } else if (iMesh->IsPM()) {
        // UpdatePM may change how many vertices are in use, so the count is read again afterwards.
        iMesh->UpdatePM();
        count = iMesh->GetModifierVertexCount();
    }
    if (count > iMesh->GetVertexCount())
        count = iMesh->GetVertexCount();
    // The SSE blend indexes m_Vertices up to count without a test of its own, so this bound has to
    // hold here.
    if (count <= 0 || count > m_VertexCount)
        return FALSE;
    iOwner->GetSceneGraphNode()->InvalidateBox(TRUE);
    ZMDWORD stride = 0;
    BYTE *positions = static_cast<BYTE *>(iMesh->GetModifierVertices(&stride));
    if (!positions)
        return FALSE;
    // The class must match exactly, not by inheritance, because BlendSSE writes the ZMMeshVertex
    // layout directly. It also needs a prepared skin; anything else takes the plain blend, which
    // reads the influences of each vertex.
    if ((YxGetProcessorFeatures() & YX_PROCESSOR_FEATURE_SSE) && iMesh->GetClassID() == ZMCID_MESH &&
        m_InfluencesPerVertex > 0) {
        BlendSSE(count, positions, int(stride));
        iMesh->ModifierVertexMove(m_RestNormals == nullptr, m_RestNormals != nullptr);
        return TRUE;
    }
    ZMDWORD normalStride = 0;
    YxVector *normals =
        m_RestNormals ? static_cast<YxVector *>(iMesh->GetNormalsPtr(&normalStride)) : nullptr;
    if (!BlendVertices(count, reinterpret_cast<YxVector *>(positions), int(stride), normals,
                       int(normalStride)))
        return FALSE;
    iMesh->ModifierVertexMove(normals == nullptr, normals != nullptr);
    return TRUE;
}

namespace {

// A device that takes world matrices premultiplied by the view gets the
// owner's placed in the frame of the player's viewpoint.
YxMatrix BlendWorldMatrix(ZMRasterizerContext *iContext, ZM3dEntity *iOwner) {
    const YxMatrix &world = iOwner->GetWorldMatrix();
    // Falls back to the plain world matrix when there is no context to find a viewpoint through.
    if (iContext->GetTransformMode() != ZM_TRANSFORMMODE_VIEWPREMULTIPLIED || !iOwner->GetContext())
        return world;
    ZMRenderContext *player = iOwner->GetContext()->GetPlayerRenderContext();
    ZM3dEntity *viewpoint = player ? player->GetViewpoint() : nullptr;
    return viewpoint ? viewpoint->GetInverseWorldMatrix() * world : world;
}

} // namespace

// Returns in the same cases that send Update to the processor, where the vertices are already
// blended and a second blend would deform them twice.
void ZMSkinData::SetupDriver(ZMRasterizerContext *iContext, ZM3dEntity *iOwner) {
    ZMMesh *mesh = iOwner ? iOwner->GetCurrentMesh() : nullptr;
    if (!mesh || IsPatchMesh(mesh) || !BlendsOnDriver(iContext))
        return;
    // The state counts stored weights, one fewer than the influences: 4 influences give 3. A
    // single influence stores none and has its own value instead of 0.
    iContext->SetRenderState(YXRENDERSTATE_VERTEXBLEND, m_InfluencesPerVertex > 1
                                                            ? DWORD(m_InfluencesPerVertex - 1)
                                                            : kSingleMatrixBlend);
    iContext->SetRenderState(YXRENDERSTATE_INDEXEDVERTEXBLENDENABLE, 1);
    iContext->SetTransformMatrix(kBlendWorldTransform, BlendWorldMatrix(iContext, iOwner));
    for (int i = 0; i < BoneCount(); ++i)
        iContext->SetTransformMatrix(kBlendWorldTransform + 1 + i, m_BoneMatrices[i]);
}
