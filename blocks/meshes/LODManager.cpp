// The manager's life, its callbacks and the entities it watches.

#include "blocks/meshes/LODManager.h"

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMRenderContext.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMCamera.h"
#include "render/meshes/ZMMesh.h"

#include <cmath>

namespace {

// Names the manager and also the attribute's category, which RegisterAttribute creates and then
// assigns.
constexpr const char *kManagerName = "LOD (Level Of Detail)";
constexpr const char *kAttributeName = "LOD Object";
constexpr ZMDWORD kAttributeFlags = 0x20;

constexpr ZMDWORD kCallbacks = ZM_MANAGER_SEQUENCETOBEDELETED | ZM_MANAGER_POSTPROCESS |
                               ZM_MANAGER_POSTCLEARALL | ZM_MANAGER_ONZMINIT | ZM_MANAGER_ONZMEND |
                               ZM_MANAGER_ONPLAY | ZM_MANAGER_ONPAUSE | ZM_MANAGER_ONPOSTRESET |
                               ZM_MANAGER_ONPRERENDER;
// Pins the mask to its numeric value: adding or dropping a callback above, or a changed engine
// constant, stops the build until this number is updated on purpose.
static_assert(kCallbacks == 0x004203E9);

} // namespace

// The cast is checked at run time, so a manager of another class registered under the same GUID
// gives null, as does a null context.
LODManager *MeshesGetLODManager(ZMContext *iContext) {
    return iContext ? dynamic_cast<LODManager *>(iContext->GetManagerByGuid(LOD_MANAGER_GUID)) : nullptr;
}

// The options' parameter type is registered here, ahead of OnZMInit, because RegisterAttribute
// names that type by its GUID.
LODManager::LODManager(ZMContext *iContext) : ZMBaseManager(iContext, LOD_MANAGER_GUID, kManagerName) {
    iContext->RegisterNewManager(this);
    if (ZMParameterManager *types = iContext->GetParameterManager())
        RegisterLODOptionsType(types);
}

LODManager::~LODManager() {
    // The attribute type outlives the manager: its events must not reach it.
    if (ZMAttributeManager *attributes = m_Context->GetAttributeManager(); attributes && m_AttributeType >= 0)
        attributes->SetAttributeCallbackFunction(m_AttributeType, nullptr, nullptr);
}

ZMDWORD LODManager::GetValidFunctionsMask() {
    return kCallbacks;
}

ZMERROR LODManager::OnZMInit() {
    RegisterAttribute();
    return ZMERR_OK;
}

// The map and its counter must be reset together: a counter left above zero would make Restore
// search the map on every call. The attribute is then registered again, which also renews its
// category and callback.
ZMERROR LODManager::PostClearAll() {
    // The entities whose fades were kept are gone.
    m_Fades.clear();
    m_PendingFades = 0;
    RegisterAttribute();
    return ZMERR_OK;
}

// Tells a resume from a fresh start. On a resume the settings are kept and the callbacks follow
// m_Active; after a reset the settings return to their defaults and the manager starts active,
// whatever it was before.
ZMERROR LODManager::OnPlay() {
    if (ZMRenderContext *render = m_Context->GetPlayerRenderContext())
        ComputeFovFactor(render);
    if (!m_Context->IsReseted()) {
        SetCallbacks(m_Active);
        return ZMERR_OK;
    }
    m_GlobalLODFactor = 1.0f;
    m_BuildNormals = FALSE;
    SetCallbacks(TRUE);
    m_Active = TRUE;
    return ZMERR_OK;
}

// m_Active is left alone on purpose: it is what OnPlay reads to decide whether the callbacks come
// back.
ZMERROR LODManager::OnPause() {
    SetCallbacks(FALSE);
    return ZMERR_OK;
}

ZMERROR LODManager::OnPostReset() {
    if (m_Active) {
        SetCallbacks(FALSE);
        m_Active = FALSE;
    }
    return ZMERR_OK;
}

// Follows the camera of the frame, whose field of view may change while playing. With no carrying
// entity the factor has no use, so it is not computed.
ZMERROR LODManager::OnPreRender(ZMRenderContext *iRenderContext) {
    ZMAttributeManager *attributes = m_Context->GetAttributeManager();
    if (m_Active && attributes && attributes->GetGlobalAttributeListPtr(m_AttributeType).Size() > 0)
        ComputeFovFactor(iRenderContext);
    return ZMERR_OK;
}

// The factor lets Measure turn size over depth into a share of the view. For a field of view of 90
// degrees, tan(45°) is 1, the width at depth 1 is 2 and the factor is 1 / 4 = 0.25; a narrower
// view gives a larger factor, hence more detail.
void LODManager::ComputeFovFactor(ZMRenderContext *iRenderContext) {
    ZMCamera *camera = iRenderContext ? ZMCamera::Cast(iRenderContext->GetAttachedCamera()) : nullptr;
    if (!camera) {
        m_FovFactor = 1.0f;
        return;
    }
    const float width = 2.0f * std::tan(camera->GetFov() * 0.5f);
    m_FovFactor = 1.0f / (width * width);
}

void LODManager::RegisterAttribute() {
    ZMAttributeManager *attributes = m_Context->GetAttributeManager();
    if (!attributes)
        return;
    attributes->AddCategory(kManagerName, 0);
    m_AttributeType =
        attributes->RegisterAttributeType(kAttributeName, LOD_OPTIONS_GUID, ZMCID_3DENTITY, kAttributeFlags);
    attributes->SetAttributeCategory(m_AttributeType, kManagerName);
    // Hands the engine a raw pointer to this manager, which the destructor has to take back.
    attributes->SetAttributeCallbackFunction(m_AttributeType, AttributeCallback, this);
}

// The pointer leads into the attribute's value, so writing through it changes the entity's options
// directly. It should not be kept once the attribute may have been removed.
LODOptions *LODManager::GetOptions(ZMBeObject *iEntity) const {
    if (!iEntity || m_AttributeType < 0)
        return nullptr;
    ZMObject *parameter = iEntity->GetAttributeParameter(m_AttributeType);
    ZMParameter *value =
        ZMIsChildClassOf(parameter, ZMCID_PARAMETER) ? static_cast<ZMParameter *>(parameter) : nullptr;
    // A value a file brought may be shorter than the record.
    if (!value || value->GetDataSize() < int(sizeof(LODOptions)))
        return nullptr;
    return static_cast<LODOptions *>(value->GetWriteDataPtr());
}

// The early return keeps a repeated TRUE from attaching the measuring callback to each entity a
// second time.
void LODManager::SetActive(BOOL iActive) {
    if (iActive == m_Active)
        return;
    SetCallbacks(iActive);
    m_Active = iActive;
}

void LODManager::AddMeasuring(ZM3dEntity *iEntity) {
    // Unbatched: the entity is drawn between its callbacks, so that what a
    // fade sets is what the drawing sees, and restored right after.
    iEntity->AttachPreRenderCallBack(PreRenderObjectCallback, this, FALSE, TRUE);
}

// Does not touch m_Active, so that OnPause can remove the callbacks without forgetting the user's
// choice. Carriers that are not 3D entities are skipped.
void LODManager::SetCallbacks(BOOL iSet) {
    ZMAttributeManager *attributes = m_Context->GetAttributeManager();
    if (!attributes || m_AttributeType < 0)
        return;
    const XObjectPointerArray &carriers = attributes->GetGlobalAttributeListPtr(m_AttributeType);
    for (int i = 0; i < carriers.Size(); ++i) {
        ZM3dEntity *entity = ZM3dEntity::Cast(carriers[i]);
        if (!entity)
            continue;
        if (iSet)
            AddMeasuring(entity);
        else
            RestoreObject(entity);
    }
}

// Detaches first, so no later frame lowers the detail again. ApplyLOD then undoes a pending fade
// and applies the highest face factor; an alpha of 1 keeps it from starting a new fade.
void LODManager::RestoreObject(ZM3dEntity *iEntity) {
    if (!iEntity)
        return;
    iEntity->DetachPreRenderCallBack(PreRenderObjectCallback, this);
    if (const LODOptions *options = GetOptions(iEntity)) {
        // A copy, so the values stay put while ApplyLOD changes the entity.
        const LODOptions kept = *options;
        ApplyLOD(iEntity, kept.facesMag, 1.0f, kept);
    }
}

// While playing, an entity that gains the attribute joins the measuring at once if the manager is
// active. Otherwise it waits for the next SetCallbacks(TRUE), and the options are prepared from
// what the entity is.
void LODManager::AttributeCallback(int, BOOL iSet, ZMBeObject *iObject, void *iManager) {
    auto *manager = static_cast<LODManager *>(iManager);
    ZM3dEntity *entity = ZM3dEntity::Cast(iObject);
    if (!entity || !manager)
        return;
    if (!iSet) {
        manager->RestoreObject(entity);
        return;
    }
    if (manager->m_Context->IsPlaying()) {
        if (manager->m_Active)
            manager->AddMeasuring(entity);
        return;
    }
    LODOptions *options = manager->GetOptions(entity);
    if (!options)
        return;
    // These tests only add flags: a character with three meshes gets LOD_CHARACTERANIMATION and
    // LOD_MULTIPLEMESHES, and flags already set stay. LOD_ALPHA is left to the user.
    if (entity->GetClassID() == ZMCID_CHARACTER)
        options->flags |= LOD_CHARACTERANIMATION;
    if (entity->GetMeshCount() > 1)
        options->flags |= LOD_MULTIPLEMESHES;
    if (ZMMesh *mesh = entity->GetCurrentMesh(); mesh && mesh->GetClassID() == ZMCID_PATCHMESH)
        options->flags |= LOD_PATCHMESH;
}
