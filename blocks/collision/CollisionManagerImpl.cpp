// The collision manager's life, its obstacle declarations and the states of
// the moving obstacles.

#include "blocks/collision/CollisionManagerImpl.h"

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/behavior/parameters/ZMStructHelper.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "foundation/containers/XRange.h"
#include "render/entities/ZM3dEntity.h"

#include <cstring>

namespace {

// Keeps the declared obstacles in step with two attributes, one for fixed and one for moving
// obstacles. Setting or removing either attribute runs a callback that puts the entity into the
// broad phase or takes it out, so AddObstacle and RemoveObstacle work on attributes and leave the
// broad phase to the callbacks. PostProcess records where the moving obstacles stand, and
// StartMatrix hands such a record back as the start of a sweep. OnZMInit has to run before
// obstacles are declared, because it registers the two attribute types that the lookups rely on.
constexpr int kInitialStates = 8;
constexpr int kObstacleMembers = 2;
// "Geometry Precision" once had a value 4; compositions that stored it mean faces.
constexpr int kStoredOldFaces = 4;

// The id 0 marks a record without an obstacle. FindMovingObstacleState never searches for id 0, so
// an empty record cannot match an entity.
MovingObstacleState EmptyState() {
    MovingObstacleState state;
    state.m_Obstacle = 0;
    state.m_WorldMatrix.SetIdentity();
    return state;
}

} // namespace

CollisionManagerImpl::CollisionManagerImpl(ZMContext *iContext)
    : CollisionManager(iContext, ZM_COLLISIONMANAGER_GUID, "Collision Manager") {
    iContext->RegisterNewManager(this);
}

CollisionManagerImpl::~CollisionManagerImpl() {
    // While the context itself is being destroyed, the attribute manager is left alone; the
    // callbacks are detached only when this manager goes first.
    if (m_Context->IsDestroying())
        return;
    // Removing an attribute after the manager is gone must not call into it.
    ZMAttributeManager *attributes = m_Context->GetAttributeManager();
    // Both callbacks carry this object as their argument, so function and argument are cleared
    // together.
    attributes->SetAttributeCallbackFunction(m_FixedAttribute, nullptr, nullptr);
    attributes->SetAttributeCallbackFunction(m_MovingAttribute, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// Callbacks of the context

ZMERROR CollisionManagerImpl::OnZMInit() {
    ZMAttributeManager *attributes = m_Context->GetAttributeManager();
    attributes->AddCategory("Collision Manager", 0);
    // Both types use the same value guid, so one pair of members, precision and hierarchy,
    // describes fixed and moving obstacles alike.
    m_FixedAttribute = attributes->RegisterAttributeType("Fixed Obstacle", ZM_OBSTACLE_GUID, ZMCID_3DENTITY,
                                                         ZM_ATTRIBUTE_PERMANENT);
    m_MovingAttribute = attributes->RegisterAttributeType("Moving Obstacle", ZM_OBSTACLE_GUID, ZMCID_3DENTITY,
                                                          ZM_ATTRIBUTE_PERMANENT);
    for (int type : {m_FixedAttribute, m_MovingAttribute}) {
        attributes->SetAttributeCategory(type, "Collision Manager");
        // The text follows the member order of the value: precision first, then hierarchy. An
        // attribute set directly starts with these values, while AddObstacle overwrites both with
        // its own arguments.
        attributes->SetAttributeDefaultValue(type, "2;TRUE");
    }
    // The callbacks are static, so the manager travels as the user argument and is cast back
    // inside them.
    attributes->SetAttributeCallbackFunction(m_FixedAttribute, FixedObstacleAttributeCallback, this);
    attributes->SetAttributeCallbackFunction(m_MovingAttribute, MovingObstacleAttributeCallback, this);
    ResetMovingObstacleStates();
    DeclareToScripts();
    return ZMERR_OK;
}

ZMERROR CollisionManagerImpl::OnZMEnd() {
    m_BroadPhase.Clear();
    // A count of 0 is enough to retire the records: lookups stop at m_StateCount, whatever the
    // array still holds.
    m_StateCount = 0;
    return ZMERR_OK;
}

ZMERROR CollisionManagerImpl::PreClearAll() {
    // ObstacleRemoved does nothing during a clear-all, so the broad phase must be emptied here in
    // one go. Otherwise it would keep entries for the entities being cleared.
    m_BroadPhase.Clear();
    m_StateCount = 0;
    ResetMovingObstacleStates();
    return ZMERR_OK;
}

ZMERROR CollisionManagerImpl::OnPlay() {
    // PostProcess refreshes all boxes only when m_FixedBoxesDirty is set; the start of play does
    // it regardless of the flag.
    m_BroadPhase.RefreshAllBoxes();
    return ZMERR_OK;
}

ZMERROR CollisionManagerImpl::PostLaunchScene(ZMScene *, ZMScene *) {
    // The broad phase is rebuilt from the attribute lists of the current scene, not of the whole
    // level. Clearing first drops the obstacles that belong only to the scene just left.
    m_BroadPhase.Clear();
    for (BOOL moving : {FALSE, TRUE}) {
        const XObjectPointerArray &obstacles =
            ObstacleList(moving ? m_MovingAttribute : m_FixedAttribute, FALSE);
        for (ZMObject *object : obstacles) {
            auto *entity = static_cast<ZM3dEntity *>(object);
            m_BroadPhase.AddObstacle(entity, moving);
            int precision = ZMCOLLISION_BOX;
            BOOL hierarchy = FALSE;
            GetObstacleDescription(entity, &precision, &hierarchy);
            // The flag is taken out before it is decided anew, so an entity whose hierarchy member
            // is now off does not keep an old flag. The entity's other flags pass through
            // unchanged.
            const ZMDWORD flags = entity->GetFlags() & ~ZMDWORD(ZM_3DENTITY_HIERARCHICALOBSTACLE);
            entity->SetFlags(hierarchy ? flags | ZM_3DENTITY_HIERARCHICALOBSTACLE : flags);
        }
    }
    return ZMERR_OK;
}

ZMERROR CollisionManagerImpl::OnReset() {
    for (ZMObject *object : ObstacleList(m_MovingAttribute, FALSE)) {
        auto *entity = static_cast<ZM3dEntity *>(object);
        entity->SetFlags(entity->GetFlags() | ZM_3DENTITY_UPDATELASTFRAME);
    }
    return ZMERR_OK;
}

ZMERROR CollisionManagerImpl::PostProcess() {
    const XObjectPointerArray &moving = ObstacleList(m_MovingAttribute, FALSE);
    // The array grows by doubling and does not shrink here. With 8 records and 20 moving obstacles
    // the capacity goes 8, 16, 32. An array of size 0 starts from kInitialStates, since doubling 0
    // would never end.
    if (m_States.Size() < moving.Size()) {
        int capacity = m_States.Size() > 0 ? m_States.Size() : kInitialStates;
        while (capacity < moving.Size())
            capacity *= 2;
        XArray<MovingObstacleState> grown(capacity);
        grown.Resize(capacity);
        // The old records are not copied over, because the loop below rewrites all m_StateCount of
        // them.
        grown.Fill(EmptyState());
        m_States.Swap(grown);
    }
    // Records at or beyond this count are spare room and must not be read as obstacles.
    m_StateCount = moving.Size();
    for (int i = 0; i < m_StateCount; ++i) {
        auto *entity = static_cast<ZM3dEntity *>(moving[i]);
        // A null entry still takes up its slot, so record i keeps matching position i of the
        // moving list.
        if (!entity) {
            m_States[i] = EmptyState();
            continue;
        }
        // The record holds the id rather than a pointer, so looking it up later never touches an
        // entity that has since been deleted.
        m_States[i].m_Obstacle = entity->GetID();
        m_States[i].m_WorldMatrix = entity->GetWorldMatrix();
        m_States[i].m_HierarchicalBox = entity->GetHierarchicalBox(FALSE);
    }
    // The flag is raised by the fixed attribute's callback, so declaring many fixed obstacles in
    // one frame costs a single refresh at its end.
    if (m_FixedBoxesDirty) {
        m_FixedBoxesDirty = FALSE;
        m_BroadPhase.RefreshAllBoxes();
    }
    m_BroadPhase.SetMovingBoxes();
    return ZMERR_OK;
}

ZMERROR CollisionManagerImpl::PostLoad() {
    ZMParameterManager *types = m_Context->GetParameterManager();
    const int precision = types->GuidToType(ZM_GEOMETRYPRECISION_GUID);
    const int behavioral = types->GuidToType(ZM_GEOMETRYPRECISIONBEHAVIORAL_GUID);
    for (ZM_CLASSID cid : {ZMCID_PARAMETERLOCAL, ZMCID_PARAMETEROUT}) {
        // The list for a class may be null, which the loop condition tests on each pass.
        const XArray<ZM_ID> *parameters = m_Context->GetObjectsListByClassID(cid);
        for (int i = 0; parameters && i < parameters->Size(); ++i) {
            auto *parameter = static_cast<ZMParameter *>(m_Context->GetObject((*parameters)[i]));
            if (!parameter || (parameter->GetType() != precision && parameter->GetType() != behavioral))
                continue;
            int value = 0;
            // Only a value that reads successfully and equals 4 is rewritten; all other precisions
            // stay as they were stored.
            if (parameter->GetValue(&value, FALSE) == ZMERR_OK && value == kStoredOldFaces) {
                const int faces = ZMCOLLISION_FACE;
                parameter->SetValue(&faces, sizeof(faces));
            }
        }
    }
    return ZMERR_OK;
}

// Swapping in a fresh array also gives up any room gained by growth. Until the next PostProcess
// every lookup returns -1, so StartMatrix falls back to current matrices.
void CollisionManagerImpl::ResetMovingObstacleStates() {
    XArray<MovingObstacleState> fresh(kInitialStates);
    fresh.Resize(kInitialStates);
    fresh.Fill(EmptyState());
    m_States.Swap(fresh);
    m_StateCount = 0;
    m_BroadPhase.Reset();
    m_FixedBoxesDirty = FALSE;
}

// A linear search over the live records. A null entity gets id 0, which keeps the loop from
// starting. An obstacle declared during this frame has no record until PostProcess has run, and an
// index found here holds only until then.
int CollisionManagerImpl::FindMovingObstacleState(ZM3dEntity *iEntity) const {
    const ZM_ID id = iEntity ? iEntity->GetID() : 0;
    for (int i = 0; id && i < m_StateCount; ++i)
        if (m_States[i].m_Obstacle == id)
            return i;
    return -1;
}

// The entity must not be null, as the fallback dereferences it. An obstacle without a record
// starts at its current matrix and so counts as not having moved. The reference may point into
// m_States, which PostProcess and a reset overwrite or replace.
const YxMatrix &CollisionManagerImpl::StartMatrix(ZM3dEntity *iEntity) const {
    const int state = FindMovingObstacleState(iEntity);
    return state >= 0 ? m_States[state].m_WorldMatrix : iEntity->GetWorldMatrix();
}

// ---------------------------------------------------------------------------
// Attribute callbacks

void CollisionManagerImpl::FixedObstacleAttributeCallback(int, BOOL iSet, ZMBeObject *iObject,
                                                          void *iManager) {
    auto *manager = static_cast<CollisionManagerImpl *>(iManager);
    if (!iSet) {
        manager->ObstacleRemoved(iObject);
        return;
    }
    manager->m_FixedBoxesDirty = TRUE;
    // An entity is to carry one kind of obstacle attribute at a time. Removing the other one runs
    // its callback, which takes the entity out of the broad phase, so this has to come before
    // AddObstacle or the new entry would be lost.
    if (iObject->HasAttribute(manager->m_MovingAttribute))
        iObject->RemoveAttribute(manager->m_MovingAttribute);
    manager->m_BroadPhase.AddObstacle(static_cast<ZM3dEntity *>(iObject), FALSE);
}

void CollisionManagerImpl::MovingObstacleAttributeCallback(int, BOOL iSet, ZMBeObject *iObject,
                                                           void *iManager) {
    auto *manager = static_cast<CollisionManagerImpl *>(iManager);
    if (!iSet) {
        manager->ObstacleRemoved(iObject);
        return;
    }
    // The same exchange in the other direction. No dirty flag is needed here, since PostProcess
    // passes on the moving boxes every frame.
    if (iObject->HasAttribute(manager->m_FixedAttribute))
        iObject->RemoveAttribute(manager->m_FixedAttribute);
    manager->m_BroadPhase.AddObstacle(static_cast<ZM3dEntity *>(iObject), TRUE);
}

void CollisionManagerImpl::ObstacleRemoved(ZMBeObject *iObject) {
    // During a clear-all PreClearAll has already emptied the broad phase.
    if (!m_Context->IsInClearAll())
        m_BroadPhase.RemoveObstacle(static_cast<ZM3dEntity *>(iObject));
}

// ---------------------------------------------------------------------------
// Declaring obstacles

void CollisionManagerImpl::AddObstacle(ZM3dEntity *iEntity, BOOL iMoving, int iPrecision, BOOL iHierarchy) {
    if (!iEntity)
        return;
    // The attribute comes first: its value exists only once it is set, and SetObstacleDescription
    // returns without writing when it finds none.
    iEntity->SetAttribute(iMoving ? m_MovingAttribute : m_FixedAttribute);
    SetObstacleDescription(iEntity, iMoving, iPrecision, iHierarchy);
}

void CollisionManagerImpl::SetObstacleDescription(ZM3dEntity *iEntity, BOOL iMoving, int iPrecision,
                                                  BOOL iHierarchy) {
    auto *value = static_cast<ZMParameter *>(
        iEntity ? iEntity->GetAttributeParameter(iMoving ? m_MovingAttribute : m_FixedAttribute) : nullptr);
    if (!value || value->GetGUID() != ZM_OBSTACLE_GUID)
        return;
    ZMStructHelper members(value);
    // Index 0 is the precision and index 1 the hierarchy; GetObstacleDescription reads them by the
    // same positions.
    const int values[kObstacleMembers] = {iPrecision, iHierarchy};
    for (int m = 0; m < kObstacleMembers; ++m)
        if (ZMParameterOut *member = members.GetMember(m))
            member->SetValue(&values[m], sizeof(int));
}

int CollisionManagerImpl::GetObstacleDescription(ZM3dEntity *iEntity, int *oPrecision, BOOL *oHierarchy) {
    // The moving attribute wins if an entity should carry both.
    const BOOL moving = iEntity && iEntity->HasAttribute(m_MovingAttribute);
    // For an entity that is no obstacle the outputs stay untouched, so callers set their own
    // defaults first, as PostLaunchScene does.
    if (!moving && !(iEntity && iEntity->HasAttribute(m_FixedAttribute)))
        return 0;
    auto *value = static_cast<ZMParameter *>(
        iEntity->GetAttributeParameter(moving ? m_MovingAttribute : m_FixedAttribute));
    int precision = ZMCOLLISION_BOX;
    BOOL hierarchy = FALSE;
    if (value && value->GetGUID() == ZM_OBSTACLE_GUID) {
        ZMStructHelper members(value);
        if (ZMParameterOut *member = members.GetMember(0))
            member->GetValue(&precision, FALSE);
        if (ZMParameterOut *member = members.GetMember(1))
            member->GetValue(&hierarchy, FALSE);
    }
    if (oPrecision)
        *oPrecision = precision;
    if (oHierarchy)
        *oHierarchy = hierarchy;
    return 1;
}

int CollisionManagerImpl::AddObstaclesByName(ZMLevel *iLevel, const char *iSubstring, BOOL iMoving,
                                             int iPrecision, BOOL iHierarchy) {
    ZMScene *scene = iLevel ? iLevel->GetLevelScene() : nullptr;
    if (!scene || !iSubstring)
        return 0;
    // Declaring changes no scene list, so the computed list stays valid.
    const XObjectPointerArray &entities = scene->ComputeObjectList(ZMCID_3DENTITY, TRUE);
    int count = 0;
    for (ZMObject *object : entities) {
        // The match is case-sensitive and may sit anywhere in the name: "Wall" finds "Wall01" and
        // "OldWall" but not "wall". Unnamed entities are passed over.
        const char *name = object->GetName();
        if (!name || !std::strstr(name, iSubstring))
            continue;
        AddObstacle(static_cast<ZM3dEntity *>(object), iMoving, iPrecision, iHierarchy);
        // Entities that were obstacles already are counted too, and their description is
        // overwritten.
        ++count;
    }
    return count;
}

void CollisionManagerImpl::RemoveObstacle(ZM3dEntity *iEntity) {
    if (!iEntity)
        return;
    // The attribute's callback does the broad phase part. Testing one attribute is enough because
    // the callbacks keep the two exclusive.
    iEntity->RemoveAttribute(iEntity->HasAttribute(m_FixedAttribute) ? m_FixedAttribute : m_MovingAttribute);
}

void CollisionManagerImpl::RemoveAllObstacles(BOOL iLevel) {
    ZMAttributeManager *attributes = m_Context->GetAttributeManager();
    const int types[] = {m_FixedAttribute, m_MovingAttribute};
    // A copy: each removal changes the lists.
    const XObjectPointerArray carriers = iLevel ? attributes->GetGlobalAttributeListOfTypes(types, 2)
                                                : attributes->GetAttributeListOfTypes(types, 2);
    for (ZMObject *object : carriers)
        RemoveObstacle(static_cast<ZM3dEntity *>(object));
}

BOOL CollisionManagerImpl::IsObstacle(ZM3dEntity *iEntity, BOOL iMoving) {
    // Asks for one kind only; a caller who wants either kind has to ask twice.
    return iEntity && iEntity->HasAttribute(iMoving ? m_MovingAttribute : m_FixedAttribute);
}

// Returns the attribute manager's own list, not a copy, so a loop over it must not set or remove
// obstacle attributes.
const XObjectPointerArray &CollisionManagerImpl::ObstacleList(int iAttribute, BOOL iLevel) const {
    ZMAttributeManager *attributes = m_Context->GetAttributeManager();
    return iLevel ? attributes->GetGlobalAttributeListPtr(iAttribute)
                  : attributes->GetAttributeListPtr(iAttribute);
}

int CollisionManagerImpl::GetFixedObstacleCount(BOOL iLevel) {
    return ObstacleList(m_FixedAttribute, iLevel).Size();
}

int CollisionManagerImpl::GetMovingObstacleCount(BOOL iLevel) {
    return ObstacleList(m_MovingAttribute, iLevel).Size();
}

int CollisionManagerImpl::GetObstacleCount(BOOL iLevel) {
    return GetFixedObstacleCount(iLevel) + GetMovingObstacleCount(iLevel);
}

ZM3dEntity *CollisionManagerImpl::GetFixedObstacle(int iPosition, BOOL iLevel) {
    const XObjectPointerArray &list = ObstacleList(m_FixedAttribute, iLevel);
    return iPosition >= 0 && iPosition < list.Size() ? static_cast<ZM3dEntity *>(list[iPosition]) : nullptr;
}

ZM3dEntity *CollisionManagerImpl::GetMovingObstacle(int iPosition, BOOL iLevel) {
    const XObjectPointerArray &list = ObstacleList(m_MovingAttribute, iLevel);
    return iPosition >= 0 && iPosition < list.Size() ? static_cast<ZM3dEntity *>(list[iPosition]) : nullptr;
}

// Fixed obstacles are numbered first, moving ones after them. With 3 fixed and 2 moving, position
// 4 is moving obstacle 1, and position 5 becomes moving position 2, which is out of range and
// gives null. A negative position goes to the fixed list and gives null as well.
ZM3dEntity *CollisionManagerImpl::GetObstacle(int iPosition, BOOL iLevel) {
    const int fixed = GetFixedObstacleCount(iLevel);
    return iPosition < fixed ? GetFixedObstacle(iPosition, iLevel)
                             : GetMovingObstacle(iPosition - fixed, iLevel);
}
