#pragma once
// The level-of-detail manager: every frame, before each entity carrying
// "LOD Object" is drawn, it measures how large the entity appears and
// lowers its detail to match (a coarser mesh, fewer progressive-mesh
// vertices, fewer patch steps, a slower character animation) or fades it
// out. What a fade changed is kept per entity and put back after the
// entity was drawn.

#include "blocks/meshes/LODOptions.h"
#include "engine/core/ZMBaseManager.h"
#include "rasterizers/common/ZMRasterizerTypes.h"

#include <unordered_map>
#include <vector>

class ZMBeObject;
class ZMMesh;
class ZMRenderObject;
class ZM3dEntity;

constexpr ZMGUID LOD_MANAGER_GUID(0x314f3f83, 0x006f0e30);

class LODManager : public ZMBaseManager {
public:
    // Registers itself with the context and registers "LOD Options".
    explicit LODManager(ZMContext *iContext);
    ~LODManager() override;

    ZMERROR PostClearAll() override;
    ZMERROR OnZMInit() override;
    ZMERROR OnZMEnd() override { return ZMERR_OK; }
    ZMERROR OnPlay() override;
    ZMERROR OnPause() override;
    ZMERROR OnPostReset() override;
    ZMERROR OnPreRender(ZMRenderContext *iRenderContext) override;
    ZMDWORD GetValidFunctionsMask() override;

    // "LOD Object"; the existing type when the name is known.
    void RegisterAttribute();
    int GetAttributeType() const { return m_AttributeType; }

    // A change adds or removes the entities' callbacks.
    void SetActive(BOOL iActive);
    BOOL IsActive() const { return m_Active; }
    float GetGlobalLODFactor() const { return m_GlobalLODFactor; }
    void SetGlobalLODFactor(float iFactor) { m_GlobalLODFactor = iFactor; }
    BOOL GetBuildNormals() const { return m_BuildNormals; }
    void SetBuildNormals(BOOL iBuild) { m_BuildNormals = iBuild; }
    float GetFovFactor() const { return m_FovFactor; }

    // The entity's record, to read and write; null for a null entity,
    // without the attribute, or when its value is shorter than a record.
    LODOptions *GetOptions(ZMBeObject *iEntity) const;

    // With TRUE every entity carrying the attribute gets the measuring
    // callback; with FALSE each loses it and gets its full detail back.
    void SetCallbacks(BOOL iSet);
    void RestoreObject(ZM3dEntity *iEntity);
    // Chooses the entity's detail from the faces and alpha factors.
    void ApplyLOD(ZM3dEntity *iEntity, float iFaces, float iAlpha, const LODOptions &iOptions);
    // The squared screen size of the entity seen from the camera, times the
    // field-of-view factor; negative for an entity that has neither a mesh
    // nor a character's box.
    float Measure(ZM3dEntity *iEntity, ZM3dEntity *iCamera) const;

    static void PreRenderObjectCallback(ZMRenderContext *iRenderContext, ZMRenderObject *iEntity,
                                        void *iManager);
    static void PostRenderRestoreCallback(ZMRenderContext *iRenderContext, ZMRenderObject *iEntity,
                                          void *iManager);
    static void AttributeCallback(int iType, BOOL iSet, ZMBeObject *iObject, void *iManager);

private:
    // What fading changed on one material.
    struct SavedMaterial {
        ZM_ID material;
        float alpha;
        YXBLEND_MODE source;
        YXBLEND_MODE destination;
        BOOL blending;
    };
    // What one entity's fade changed, until its restore callback.
    struct Fade {
        ZM_ID mesh = 0;
        bool pending = false;
        std::vector<SavedMaterial> materials;
        std::vector<BYTE> alphas;
    };

    // 1 / (2 tan(fov / 2))² of the context's camera, 1 without one.
    void ComputeFovFactor(ZMRenderContext *iRenderContext);
    void AddMeasuring(ZM3dEntity *iEntity);
    void ChooseMesh(ZM3dEntity *iEntity, float iFaces);
    void FadeOut(ZM3dEntity *iEntity, ZMMesh *iMesh, float iAlpha);
    void FadeMaterials(ZMMesh *iMesh, float iAlpha, Fade &ioFade);
    void FadeVertices(ZMMesh *iMesh, float iAlpha, Fade &ioFade);
    // Puts back what the entity's last fade changed, when it still has to.
    void Restore(ZM3dEntity *iEntity);

    int m_AttributeType = -1;
    float m_FovFactor = 1.0f;
    // By entity id; a record stays once made, so that fading the same
    // entity again allocates nothing.
    std::unordered_map<ZM_ID, Fade> m_Fades;
    // The records still to restore: most frames have none, and then no
    // entity's record is looked up.
    int m_PendingFades = 0;
    BOOL m_Active = FALSE;
    float m_GlobalLODFactor = 1.0f;
    BOOL m_BuildNormals = FALSE;
};

// The manager of the context; null when there is none.
LODManager *MeshesGetLODManager(ZMContext *iContext);
