// The floor manager's life, settings and floor declarations.

#include "blocks/collision/FloorManagerImpl.h"

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/behavior/parameters/ZMStructHelper.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <cmath>
#include <cstring>

namespace {

// 1.3962635 radians is 80 degrees, with a cosine of about 0.174.
constexpr float kDefaultLimitAngle = 1.3962635f;
constexpr float kRightAngle = 1.5707964f;
constexpr int kCacheBuckets = 16;
// Sizes the arrays in AddFloorObject and ReadFloorAttribute, whose entries must keep the order of
// the member names registered in OnZMInit.
constexpr int kFloorMembers = 5;
// "Geometry" once had a third value; compositions that stored it mean the box.
constexpr int kStoredOldBox = 2;

} // namespace

// Registration comes last, once the angle, its cosine and the deletion flag hold their starting
// values.
FloorManagerImpl::FloorManagerImpl(ZMContext *iContext)
    : FloorManager(iContext, ZM_FLOORMANAGER_GUID, "Floor Manager"), m_BorderEdges(kCacheBuckets) {
    SetLimitAngle(kDefaultLimitAngle);
    m_HearsDeletions = FALSE;
    iContext->RegisterNewManager(this);
}

FloorManagerImpl::~FloorManagerImpl() {
    ClearCache();
}

// The order matters: the structure refers to the enum's GUID and the attribute to the structure's,
// so each type is registered before the one that uses it.
ZMERROR FloorManagerImpl::OnZMInit() {
    ZMParameterManager *types = m_Context->GetParameterManager();
    types->RegisterEnumType(ZM_FLOORGEOMETRY_GUID, "Geometry", "Faces=0,Bounding Box=1");
    types->RegisterStructureType(ZM_FLOOR_GUID, "Floor",
                                 "Floor Geometry,Moving Floor,Floor Type,Use Hierarchy?,First Contact?",
                                 ZM_FLOORGEOMETRY_GUID, GUID_BOOL, GUID_INT, GUID_BOOL, GUID_BOOL);
    ZMAttributeManager *attributes = m_Context->GetAttributeManager();
    attributes->AddCategory("Floor Manager", 0);
    m_FloorAttribute =
        attributes->RegisterAttributeType("Floor", ZM_FLOOR_GUID, ZMCID_3DENTITY, ZM_ATTRIBUTE_PERMANENT);
    attributes->SetAttributeCategory(m_FloorAttribute, "Floor Manager");
    // The values follow the member order: geometry 0 (Faces), moving TRUE, type 0, hierarchy
    // FALSE, first contact TRUE.
    attributes->SetAttributeDefaultValue(m_FloorAttribute, "0;TRUE;0;FALSE;TRUE");
    DeclareToScripts();
    return ZMERR_OK;
}

// Only the limit angle returns to its default; the cache threshold and size keep what was set. The
// edges are dropped because their keys are raw mesh pointers.
ZMERROR FloorManagerImpl::PreClearAll() {
    SetLimitAngle(kDefaultLimitAngle);
    ClearCache();
    return ZMERR_OK;
}

// The id list is ignored: each cached mesh is asked for its own deletion flag, so this has to run
// while the meshes can still be read. An entry left behind would hold a dangling key.
ZMERROR FloorManagerImpl::SequenceToBeDeleted(ZM_ID *, int) {
    for (BorderEdgeCache::Iterator it = m_BorderEdges.Begin(); it != m_BorderEdges.End();) {
        // Remove gives the iterator to go on from, so only the other branch advances.
        if (it->key->GetObjectFlags() & ZM_OBJECT_TOBEDELETED)
            it = m_BorderEdges.Remove(it);
        else
            ++it;
    }
    // With no mesh left there is nothing to watch; EdgesOf sets the flag again when it caches the
    // next one.
    m_HearsDeletions = m_BorderEdges.Size() > 0;
    return ZMERR_OK;
}

// Rewrites each output parameter of the "Geometry" type that holds 2 to 1, ZMFLOOR_BOX; other
// values stay. A negative type index skips the loop.
ZMERROR FloorManagerImpl::PostLoad() {
    const int geometry = m_Context->GetParameterManager()->GuidToType(ZM_FLOORGEOMETRY_GUID);
    const XArray<ZM_ID> *outputs = m_Context->GetObjectsListByClassID(ZMCID_PARAMETEROUT);
    for (int i = 0; outputs && geometry >= 0 && i < outputs->Size(); ++i) {
        auto *parameter = static_cast<ZMParameter *>(m_Context->GetObject((*outputs)[i]));
        int value = 0;
        if (parameter && parameter->GetType() == geometry && parameter->GetValue(&value, FALSE) == ZMERR_OK &&
            value == kStoredOldBox) {
            const int box = ZMFLOOR_BOX;
            parameter->SetValue(&box, sizeof(box));
        }
    }
    ClearCache();
    return ZMERR_OK;
}

// Clamps first, then stores the angle with its cosine so that the two always agree: 2.0 becomes
// 1.5707964 with a cosine near 0, and -1 becomes 0 with a cosine of 1.
void FloorManagerImpl::SetLimitAngle(float iAngle) {
    if (iAngle > kRightAngle)
        iAngle = kRightAngle;
    if (iAngle < 0)
        iAngle = 0;
    m_LimitAngle = iAngle;
    m_LimitCosine = std::cos(iAngle);
}

void FloorManagerImpl::ClearCache() {
    m_BorderEdges.Clear();
    m_HearsDeletions = FALSE;
}

// ---------------------------------------------------------------------------
// Floors

int FloorManagerImpl::AddFloorObjectsByName(ZMLevel *iLevel, const char *iSubstring, int iGeometry,
                                            BOOL iMoving, int iType, BOOL iHierarchy, BOOL iFirst) {
    ZMScene *scene = iLevel ? iLevel->GetLevelScene() : nullptr;
    if (!scene || !iSubstring)
        return 0;
    // Declaring changes no scene list, so the computed list stays valid.
    const XObjectPointerArray &entities = scene->ComputeObjectList(ZMCID_3DENTITY, TRUE);
    int count = 0;
    for (int i = 0; i < entities.Size(); ++i) {
        auto *entity = static_cast<ZM3dEntity *>(entities[i]);
        const char *name = entity->GetName();
        // The match is case-sensitive and may lie anywhere in the name; unnamed entities are
        // passed over.
        if (!name || !std::strstr(name, iSubstring))
            continue;
        AddFloorObject(entity, iGeometry, iMoving, iType, iHierarchy, iFirst);
        ++count;
    }
    return count;
}

void FloorManagerImpl::AddFloorObject(ZM3dEntity *iEntity, int iGeometry, BOOL iMoving, int iType,
                                      BOOL iHierarchy, BOOL iFirst) {
    if (!iEntity)
        return;
    // The attribute must be on the entity before its parameter can be fetched. On an entity that
    // is already a floor, the values are overwritten.
    iEntity->SetAttribute(m_FloorAttribute);
    auto *value = static_cast<ZMParameter *>(iEntity->GetAttributeParameter(m_FloorAttribute));
    if (!value)
        return;
    ZMStructHelper members(value);
    // The flags are held as int too, so one write size serves all five members.
    const int values[kFloorMembers] = {iGeometry, iMoving, iType, iHierarchy, iFirst};
    for (int m = 0; m < kFloorMembers; ++m)
        if (ZMParameterOut *member = members.GetMember(m))
            member->SetValue(&values[m], sizeof(int));
}

void FloorManagerImpl::RemoveFloorObject(ZM3dEntity *iEntity) {
    if (iEntity)
        iEntity->RemoveAttribute(m_FloorAttribute);
}

// GetFloorObject indexes this same list, so valid indices run from 0 to this count minus 1.
int FloorManagerImpl::GetFloorObjectCount() {
    return m_Context->GetAttributeManager()->GetAttributeListPtr(m_FloorAttribute).Size();
}

ZM3dEntity *FloorManagerImpl::GetFloorObject(int iIndex) {
    const XObjectPointerArray &floors =
        m_Context->GetAttributeManager()->GetAttributeListPtr(m_FloorAttribute);
    return iIndex >= 0 && iIndex < floors.Size() ? static_cast<ZM3dEntity *>(floors[iIndex]) : nullptr;
}

// A result of 1 means the attribute has a value, not that the outputs were written: a value of
// another type, a missing member or a null output leaves them as they were, so callers should
// preset them.
int FloorManagerImpl::ReadFloorAttribute(ZM3dEntity *iEntity, int *oGeometry, BOOL *oMoving, int *oType,
                                         BOOL *oHierarchy, BOOL *oFirst) {
    auto *value =
        iEntity ? static_cast<ZMParameter *>(iEntity->GetAttributeParameter(m_FloorAttribute)) : nullptr;
    if (!value)
        return 0;
    if (value->GetGUID() != ZM_FLOOR_GUID)
        return 1;
    ZMStructHelper members(value);
    int *outputs[kFloorMembers] = {oGeometry, oMoving, oType, oHierarchy, oFirst};
    for (int m = 0; m < kFloorMembers; ++m)
        if (ZMParameterOut *member = members.GetMember(m); member && outputs[m])
            member->GetValue(outputs[m], FALSE);
    return 1;
}
