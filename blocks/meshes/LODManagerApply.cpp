// The per-frame work on one entity: its measure, the detail chosen from it,
// and the fade that is undone once the entity was drawn.

#include "blocks/meshes/LODManager.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMRenderContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMCharacter.h"
#include "render/meshes/ZMMesh.h"
#include "render/meshes/ZMPatchMesh.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// At or below this alpha the entity is not drawn at all, which spares the work of blending
// something invisible.
constexpr float kHiddenAlpha = 0.001f;
constexpr float kMoreFaces = 1.1f;
constexpr float kFewerFaces = 0.9f;

// Toward zero; NaN gives 0 and values beyond the integers their bound.
int Truncate(double iValue) {
    // NaN is the one value unequal to itself. These tests come before the cast because converting
    // NaN or an out-of-range value to int is undefined.
    if (!(iValue == iValue))
        return 0;
    if (iValue >= double(INT_MAX))
        return INT_MAX;
    if (iValue <= double(INT_MIN))
        return INT_MIN;
    return int(iValue);
}

// Works on squared lengths, which spares a square root and suits Measure, whose result is squared
// as well.
float SquaredAxis(const YxMatrix &iWorld, int iRow) {
    const YxVector4 &row = iWorld[iRow];
    const float x = 2 * row.x, y = 2 * row.y, z = 2 * row.z;
    return x * x + y * y + z * z;
}

YxVector Position(const YxMatrix &iWorld) {
    return YxVector(iWorld[3].x, iWorld[3].y, iWorld[3].z);
}

// A mesh the entity's list or the context still holds; null otherwise.
ZMMesh *MeshOf(ZMContext *iContext, ZM_ID iMesh) {
    // Fades keep ids instead of pointers, so a mesh deleted between the fade and its restore is
    // looked up as missing rather than followed.
    return ZMMesh::Cast(iContext->GetObject(iMesh));
}

} // namespace

float LODManager::Measure(ZM3dEntity *iEntity, ZM3dEntity *iCamera) const {
    const YxMatrix &world = iEntity->GetWorldMatrix();
    float size = 0;
    // Takes the first mesh of the list, not the current one: the measure then does not shift when
    // ChooseMesh swaps meshes, nor vanish when a fade has removed the current mesh.
    if (ZMMesh *mesh = iEntity->GetMesh(0)) {
        const float diameter = 2 * mesh->GetRadius();
        // The largest axis counts, so an entity stretched in one direction is measured by that
        // direction.
        const float scale = std::max({SquaredAxis(world, 0), SquaredAxis(world, 1), SquaredAxis(world, 2)});
        size = diameter * diameter * scale;
    } else if (ZMIsChildClassOf(iEntity, ZMCID_CHARACTER)) {
        const YxBbox &box = iEntity->GetBoundingBox(FALSE);
        size = SquareMagnitude(box.Max - box.Min);
    } else {
        return -1;
    }
    const YxMatrix &view = iCamera->GetWorldMatrix();
    // Depth along the camera's viewing axis, not the straight distance, so an entity keeps its
    // measure when it moves sideways. Squaring drops the sign. A size of 16 at depth 10 with a
    // factor of 0.25 gives 16 / 100 * 0.25 = 0.04.
    const float depth =
        DotProduct(Position(world) - Position(view), YxVector(view[2].x, view[2].y, view[2].z));
    return size / (depth * depth) * m_FovFactor;
}

// Runs just before the entity is drawn. Without options or a camera, or with a negative measure,
// the entity keeps the detail it has.
void LODManager::PreRenderObjectCallback(ZMRenderContext *iRenderContext, ZMRenderObject *iEntity,
                                         void *iManager) {
    auto *manager = static_cast<LODManager *>(iManager);
    ZM3dEntity *entity = ZM3dEntity::Cast(iEntity);
    const LODOptions *found = manager ? manager->GetOptions(entity) : nullptr;
    ZM3dEntity *camera = iRenderContext ? ZM3dEntity::Cast(iRenderContext->GetAttachedCamera()) : nullptr;
    if (!found || !camera)
        return;
    const LODOptions options = *found;
    const float measure = manager->Measure(entity, camera);
    if (measure < 0)
        return;
    const float global = manager->m_GlobalLODFactor;
    // The global factor scales both results: 0.5 turns a faces factor of 0.8 into 0.4. A factor
    // above 1 can push them past 1, where ChooseMesh caps the target and ApplyLOD does not fade.
    manager->ApplyLOD(entity, LODFacesFactor(options, measure) * global,
                      LODAlphaFactor(options, measure) * global, options);
}

// Picks the mesh with the fewest faces that still reaches the wanted count. Of meshes with equal
// counts the first in the list wins.
void LODManager::ChooseMesh(ZM3dEntity *iEntity, float iFaces) {
    int most = 0;
    for (int i = 0; i < iEntity->GetMeshCount(); ++i)
        if (ZMMesh *mesh = iEntity->GetMesh(i))
            most = std::max(most, mesh->GetFaceCount());
    const ZMMesh *current = iEntity->GetCurrentMesh();
    const int faces = current ? current->GetFaceCount() : 0;
    const int target = std::min(Truncate(iFaces * float(most)), most);
    // A mesh stays while the target is within a tenth of its faces.
    const int wanted = Truncate(float(target) * (faces > target ? kMoreFaces : kFewerFaces));
    ZMMesh *chosen = nullptr;
    long long best = most;
    for (int i = 0; i < iEntity->GetMeshCount(); ++i) {
        ZMMesh *mesh = iEntity->GetMesh(i);
        // Computed in 64 bits because a negative factor can make the wanted count very low, and
        // subtracting it could overflow an int. A null entry gets -1 and is passed over.
        const long long excess = mesh ? (long long)mesh->GetFaceCount() - wanted : -1;
        if (excess >= 0 && excess < best) {
            best = excess;
            chosen = mesh;
        }
    }
    // With no mesh chosen the current one stays, as when the wanted count lies above them all:
    // 1000 faces and a target of 950 want 1045.
    if (chosen)
        iEntity->SetCurrentMesh(chosen, FALSE);
}

// The order matters: the mesh is chosen before the fade, which works on the current mesh, and the
// vertex or patch detail goes to that same mesh.
void LODManager::ApplyLOD(ZM3dEntity *iEntity, float iFaces, float iAlpha, const LODOptions &iOptions) {
    // A fade whose restore callback never came is undone first, or its
    // faded values would be saved as the entity's own.
    Restore(iEntity);
    if ((iOptions.flags & LOD_MULTIPLEMESHES) && iEntity->GetMeshCount() >= 2)
        ChooseMesh(iEntity, iFaces);
    if ((iOptions.flags & LOD_CHARACTERANIMATION) && iEntity->GetClassID() == ZMCID_CHARACTER)
        static_cast<ZMCharacter *>(iEntity)->SetAnimationLevelOfDetail(iFaces);
    ZMMesh *mesh = iEntity->GetCurrentMesh();
    if (!mesh)
        return;
    if ((iOptions.flags & LOD_ALPHA) && iAlpha < 1.0f) {
        FadeOut(iEntity, mesh, iAlpha);
        // The entity has no current mesh any more, so setting the detail of the old one would be
        // wasted.
        if (iAlpha <= kHiddenAlpha)
            return;
    }
    if (mesh->IsPM()) {
        // A progressive mesh takes any vertex count, so the factor applies directly: 1000 vertices
        // at 0.25 give 250.
        mesh->SetVerticesRendered(Truncate(float(mesh->GetVertexCount()) * iFaces));
        if (m_BuildNormals)
            mesh->SetFlags(mesh->GetFlags() | YXMESH_PM_BUILDNORM);
        return;
    }
    // Patch faces grow with the square of the steps, hence the root: a factor of 1 gives 5.5 and
    // so 5 steps, 0.25 gives 2.5 and so 2, and 0 gives 0.
    if ((iOptions.flags & LOD_PATCHMESH) && mesh->GetClassID() == ZMCID_PATCHMESH)
        static_cast<ZMPatchMesh *>(mesh)->SetIterationCount(Truncate(std::sqrt(iFaces) * 6.0 - 0.5));
}

void LODManager::FadeOut(ZM3dEntity *iEntity, ZMMesh *iMesh, float iAlpha) {
    Fade &fade = m_Fades[iEntity->GetID()];
    fade.mesh = iMesh->GetID();
    // Counts records, not calls, so that the single decrement in Restore brings the counter back
    // to zero.
    if (!fade.pending)
        ++m_PendingFades;
    fade.pending = true;
    // The record is reused, so old entries must go, or Restore would write values saved by an
    // earlier fade.
    fade.materials.clear();
    fade.alphas.clear();
    iEntity->AttachPostRenderCallBack(PostRenderRestoreCallback, this, TRUE);
    if (iAlpha <= kHiddenAlpha) {
        // Not drawn this frame; the restore callback gives the mesh back.
        iEntity->SetCurrentMesh(nullptr, FALSE);
        return;
    }
    FadeMaterials(iMesh, iAlpha, fade);
    // Prelit meshes carry their own vertex colours, so the alpha of the materials is not enough
    // and the vertices are faded too.
    if (iMesh->GetLitMode() == YX_PRELITMESH)
        FadeVertices(iMesh, iAlpha, fade);
}

void LODManager::FadeMaterials(ZMMesh *iMesh, float iAlpha, Fade &ioFade) {
    for (int i = 0; i < iMesh->GetMaterialCount(); ++i) {
        ZMMaterial *material = iMesh->GetMaterial(i);
        if (!material)
            continue;
        // The values are saved before any is changed. The fade multiplies the material's own
        // alpha, so 0.8 faded by 0.5 becomes 0.4 and a translucent material stays in proportion.
        YxColor diffuse = material->GetDiffuse();
        ioFade.materials.push_back({material->GetID(), diffuse.a, material->GetSourceBlend(),
                                    material->GetDestBlend(), material->AlphaBlendEnabled()});
        material->SetSourceBlend(YXBLEND_SRCALPHA);
        material->SetDestBlend(YXBLEND_INVSRCALPHA);
        material->EnableAlphaBlend(TRUE);
        diffuse.a *= iAlpha;
        material->SetDiffuse(diffuse);
    }
}

void LODManager::FadeVertices(ZMMesh *iMesh, float iAlpha, Fade &ioFade) {
    ZMDWORD stride = 0;
    auto *colors = static_cast<BYTE *>(iMesh->GetColorsPtr(&stride));
    if (!colors)
        return;
    const int count = iMesh->GetVertexCount();
    ioFade.alphas.resize(count);
    for (int i = 0; i < count; ++i, colors += stride) {
        ZMDWORD color;
        // Copied through memcpy because the colours sit at a free stride in a byte buffer, where a
        // direct 32-bit access could be misaligned.
        std::memcpy(&color, colors, sizeof(color));
        const BYTE alpha = BYTE(color >> 24);
        ioFade.alphas[i] = alpha;
        // Alpha is the top byte: 200 faded by 0.5 becomes 100. The clamp keeps the value within
        // one byte, so the shift below cannot lose bits.
        const ZMDWORD faded = ZMDWORD(std::clamp(Truncate(alpha * iAlpha), 0, 255));
        color = (color & 0x00FFFFFF) | (faded << 24);
        std::memcpy(colors, &color, sizeof(color));
    }
    iMesh->ColorChanged();
}

void LODManager::PostRenderRestoreCallback(ZMRenderContext *, ZMRenderObject *iEntity, void *iManager) {
    if (auto *manager = static_cast<LODManager *>(iManager))
        if (ZM3dEntity *entity = ZM3dEntity::Cast(iEntity))
            manager->Restore(entity);
}

// Called both after drawing and at the start of ApplyLOD; the pending flag makes the second call
// for the same fade do nothing.
void LODManager::Restore(ZM3dEntity *iEntity) {
    if (m_PendingFades == 0)
        return;
    auto found = m_Fades.find(iEntity->GetID());
    if (found == m_Fades.end() || !found->second.pending)
        return;
    Fade &fade = found->second;
    fade.pending = false;
    --m_PendingFades;
    ZMMesh *mesh = MeshOf(m_Context, fade.mesh);
    // No current mesh means the entity was hidden. Such a fade saved neither materials nor vertex
    // alphas, so giving the mesh back is all there is to undo.
    if (!iEntity->GetCurrentMesh()) {
        if (mesh)
            iEntity->SetCurrentMesh(mesh, FALSE);
        return;
    }
    for (const SavedMaterial &saved : fade.materials) {
        ZMMaterial *material = ZMMaterial::Cast(m_Context->GetObject(saved.material));
        if (!material)
            continue;
        material->SetSourceBlend(saved.source);
        material->SetDestBlend(saved.destination);
        material->EnableAlphaBlend(saved.blending);
        YxColor diffuse = material->GetDiffuse();
        // Only the alpha is put back, into the colour as it is now, so a change to its red, green
        // or blue since the fade is kept.
        diffuse.a = saved.alpha;
        material->SetDiffuse(diffuse);
    }
    ZMDWORD stride = 0;
    auto *colors = mesh && mesh->GetLitMode() == YX_PRELITMESH
                       ? static_cast<BYTE *>(mesh->GetColorsPtr(&stride))
                       : nullptr;
    if (!colors)
        return;
    // The smaller count guards both buffers if the mesh changed size since the fade. A fade that
    // saved no vertex alphas gives 0, and the loop does not run.
    const int count = std::min(mesh->GetVertexCount(), int(fade.alphas.size()));
    // The alpha byte of each colour, without a colour-change notice.
    for (int i = 0; i < count; ++i, colors += stride)
        colors[3] = fade.alphas[i];
}
