/*
 * Links 3D entities into parent-child trees, mirrors each tree in the scene graph, and carries an
 * entity's flags, meshes, animations and skin through copying, scene membership and deletion.
 * SetParent is the centre: adding, removing, copying and deleting go through it, and it updates
 * the child list, the graph node, the matrices and the reference place together. A copy runs in
 * three steps: PrepareCopyDependencies gathers what to duplicate, CopyFrom first shares the
 * source's references, and RemapDependencies then turns them towards the copies. Visibility lives
 * in both the object flags and the moveable flags, so a change to one has to reach the other.
 */
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMPlace.h"
#include "render/meshes/ZMSkin.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/core/ZMObjectArrays.h"
#include "engine/core/ZMScene.h"
#include "render/animation/ZMObjectAnimation.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMSceneGraphNode.h"
#include "render/meshes/ZMMesh.h"

#include <typeinfo>

namespace {

// Dependency options.
constexpr ZMDWORD kMeshes = 1;
constexpr ZMDWORD kChildren = 2;
constexpr ZMDWORD kAnimation = 4;
// The position in this table gives the option's bit: position 0 is bit 1, position 1 is bit 2 and
// position 2 is bit 4. The order must therefore match the constants above.
const char *const kOptionNames[] = {"Meshes", "Children", "Animation"};
constexpr int kOptionCount = 3;

// What a copy takes of the source's moveable flags: not the cache and box
// bits, nor the independence from the parent.
constexpr ZMDWORD kCopiedMoveableFlags = 0xff3fbfeb;
constexpr ZMDWORD kVisibilityFlags = YX_MOVEABLE_VISIBLE | YX_MOVEABLE_HIERARCHICALHIDE;
constexpr ZMDWORD kPriorityFlags = YX_MOVEABLE_RENDERLAST | YX_MOVEABLE_RENDERFIRST;
constexpr int kFirstPriority = 10000;

// The object flags that mirror the moveable visibility flags.
ZMDWORD ObjectVisibilityFlags(ZMDWORD iMoveableFlags) {
    ZMDWORD flags = 0;
    if (iMoveableFlags & YX_MOVEABLE_VISIBLE)
        flags |= ZM_OBJECT_VISIBLE;
    if (iMoveableFlags & YX_MOVEABLE_HIERARCHICALHIDE)
        flags |= ZM_OBJECT_HIERACHICALHIDE;
    return flags;
}

// Bytes of the fields the entity adds, as stored by the 32-bit engine:
// parent, mesh list (3 words), current mesh, place, animation list, flags,
// last-frame matrix, skin, three matrices, moveable flags, children (2
// words), three boxes, render extents and the node.
constexpr int kEntitySize = 336;
// GetMemoryOccupation counts with these fixed sizes instead of sizeof, so a pointer weighs 4 bytes
// even where the host's pointers are wider.
constexpr int kPointerSize = 4;
constexpr int kListSize = 12;
constexpr int kMatrixSize = 64;
constexpr int kCallbackRecordSize = 32;
constexpr int kCallbackEntrySize = 12;

} // namespace

ZM_DEFINE_CLASS(ZM3dEntity, ZMCID_3DENTITY, "3D Entity");

void ZM3dEntity::Register() {
    // The entity holds plain pointers to animations and meshes, so it must hear of their deletion
    // to drop them in CheckPreDeletion.
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_OBJECTANIMATION);
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_MESH);
    // Only a skin refers to other entities (its bones): plain entities hear
    // about entity deletions while some of them has one.
    ZMClassNeedNotificationFromReferrers(m_ClassID, ZMCID_3DENTITY);
    // By default a copy duplicates children and animations but goes on sharing the meshes, a
    // deletion takes only the animations along, and a save includes all three.
    ZMClassRegisterDefaultDependencies(m_ClassID, kChildren | kAnimation, ZM_DEPENDENCIES_COPY);
    ZMClassRegisterDefaultDependencies(m_ClassID, kAnimation, ZM_DEPENDENCIES_DELETE);
    ZMClassRegisterDefaultDependencies(m_ClassID, kMeshes | kChildren | kAnimation, ZM_DEPENDENCIES_SAVE);
    ZMClassRegisterSelfCollectingType(m_ClassID, typeid(ZM3dEntity), HoldsNothingToCollect);
}

// Whatever the options, an entity without these collects itself alone. The
// object is of exactly this class: its own count is asked without a virtual call.
BOOL ZM3dEntity::HoldsNothingToCollect(const ZMObject *iObject) {
    const auto *entity = static_cast<const ZM3dEntity *>(iObject);
    return entity->m_Meshes.Size() == 0 && entity->m_Children.Size() == 0 &&
           entity->ZM3dEntity::GetObjectAnimationCount() == 0 && !entity->m_Skin &&
           entity->GetScriptCount() == 0 && entity->GetAttributeCount() == 0;
}

const char *ZM3dEntity::GetDependencies(int iOption, int iMode) {
    // The count is 0 for modes other than copy, delete and save, so those get null before the
    // table is read.
    if (GetDependenciesCount(iMode) == 0 || iOption < 0 || iOption >= kOptionCount)
        return nullptr;
    return kOptionNames[iOption];
}

int ZM3dEntity::GetDependenciesCount(int iMode) {
    return iMode == ZM_DEPENDENCIES_COPY || iMode == ZM_DEPENDENCIES_DELETE || iMode == ZM_DEPENDENCIES_SAVE
               ? kOptionCount
               : 0;
}

// The matrices start as copies of the identity rather than cleared first,
// the boxes as copies of the empty one rather than built.
ZM3dEntity::ZM3dEntity(ZMContext *iContext, const char *iName)
    : ZMRenderObject(iContext, iName), m_Local(YxMatrix::Identity()), m_World(YxMatrix::Identity()),
      m_MoveContext(iContext), m_Node(this), m_InverseWorld(YxMatrix::Identity()),
      m_LocalBox(ZMSceneGraphNode::kEmptyBox), m_WorldBox(ZMSceneGraphNode::kEmptyBox),
      m_HierarchicalBox(ZMSceneGraphNode::kEmptyBox) {
    // A new entity has no parent, so its node starts under the scene graph's root. Without a
    // render manager it stays outside the graph.
    if (ZMRenderManager *manager = RenderManager())
        manager->GetSceneGraphRoot().AddChild(&m_Node);
}

// Most entities die alone, without hierarchy or skin: nothing is called for those.
ZM3dEntity::~ZM3dEntity() {
    // The manager forgets the entity first, while all its fields are still intact.
    if (ZMRenderManager *manager = RenderManager())
        manager->ForgetEntity(this);
    if (m_Parent || m_Children.Size() > 0)
        DetachFromHierarchy();
    delete m_Animations;
    delete m_LastFrameMatrix;
    // The qualified name makes this a direct call. Inside the destructor an override in a derived
    // class could not run anyway, as that part of the object is already gone.
    if (m_Skin)
        ZM3dEntity::DestroySkin();
}

ZMRenderManager *ZM3dEntity::RenderManager() const {
    return ZMGetRenderManager(m_Context);
}

// An entity destroyed without its deletion steps leaves no one pointing at it.
void ZM3dEntity::DetachFromHierarchy() {
    // The links are cut directly rather than through SetParent, so no matrix is recomputed and no
    // entity moves.
    LeaveParentsChildren();
    m_Parent = nullptr;
    // Each child must lose its pointer here: when it later leaves its parent, it would otherwise
    // search the child list of a destroyed object.
    for (int i = 0; i < m_Children.Size(); ++i)
        m_Children[i]->m_Parent = nullptr;
    m_Children.Clear();
}

void ZM3dEntity::LeaveParentsChildren() {
    if (!m_Parent)
        return;
    XSArray<ZM3dEntity *> &siblings = m_Parent->m_Children;
    for (ZM3dEntity **it = siblings.Begin(); it != siblings.End(); ++it)
        if (*it == this) {
            // Removal shifts the array under the iterator, so the walk ends here instead of
            // advancing.
            siblings.RemoveAt(it);
            return;
        }
}

// Object operations.

void ZM3dEntity::Show(ZM_OBJECT_SHOWOPTION iShow) {
    ZMRenderObject::Show(iShow);
    // Both bits are cleared first, so at most one ends up set. ZMSHOW wins over
    // ZMHIERARCHICALHIDE, and with neither the entity alone is hidden while its children stay
    // visible.
    m_MoveableFlags &= ~kVisibilityFlags;
    if (iShow & ZMSHOW)
        m_MoveableFlags |= YX_MOVEABLE_VISIBLE;
    else if (iShow & ZMHIERARCHICALHIDE)
        m_MoveableFlags |= YX_MOVEABLE_HIERARCHICALHIDE;
    m_Node.UpdateDrawablePlace(TRUE);
}

BOOL ZM3dEntity::IsHiddenByParent() {
    // The walk starts at the parent, so the entity's own hierarchical hide does not count. An
    // ancestor that is merely not visible does not count either.
    for (ZM3dEntity *parent = m_Parent; parent; parent = parent->m_Parent)
        if (parent->m_MoveableFlags & YX_MOVEABLE_HIERARCHICALHIDE)
            return TRUE;
    return FALSE;
}

BOOL ZM3dEntity::IsVisible() const {
    // The cast is needed only because IsHiddenByParent is not const; the version in this class
    // just reads the parent chain.
    return (m_ObjectFlags & ZM_OBJECT_VISIBLE) && !const_cast<ZM3dEntity *>(this)->IsHiddenByParent();
}

void ZM3dEntity::PreDelete() {
    ZMRenderObject::PreDelete();
    // SetParent removes the child from m_Children, so the loop runs backwards: going forwards,
    // every removal would make it skip the next child. Children that are being deleted too stay
    // linked.
    for (int i = m_Children.Size() - 1; i >= 0; --i)
        if (!(m_Children[i]->GetObjectFlags() & ZM_OBJECT_TOBEDELETED))
            m_Children[i]->SetParent(nullptr, TRUE);
    // A root only takes its node out of the graph. Under a surviving parent the entity leaves
    // through SetParent, which does not hang an entity marked for deletion back under the graph's
    // root. When the parent is being deleted as well, the link is left as it is.
    if (!m_Parent)
        m_Node.Detach();
    else if (!(m_Parent->GetObjectFlags() & ZM_OBJECT_TOBEDELETED))
        SetParent(nullptr, TRUE);
}

void ZM3dEntity::CheckPreDeletion() {
    ZMRenderObject::CheckPreDeletion();
    ZMCheckObjects(m_Meshes);
    if (m_Animations)
        ZMCheckObjects(*m_Animations);
    // The current mesh is a pointer separate from the list, so cleaning the list does not clear
    // it.
    if (m_CurrentMesh && (m_CurrentMesh->GetObjectFlags() & ZM_OBJECT_TOBEDELETED))
        m_CurrentMesh = nullptr;
    if (m_Skin)
        for (int i = 0; i < m_Skin->BoneCount(); ++i) {
            // Only the bone's entity pointer is cleared. The bone itself stays, so the skin's bone
            // count and indices do not change.
            ZM3dEntity *bone = m_Skin->Bone(i)->GetEntity();
            if (bone && (bone->GetObjectFlags() & ZM_OBJECT_TOBEDELETED))
                m_Skin->Bone(i)->SetEntity(nullptr);
        }
}

int ZM3dEntity::GetMemoryOccupation() {
    // The list is charged by capacity, not by size: room for 4 meshes adds 336 + 4 * 4 = 352 bytes
    // to the base class's figure, even if only one is in use.
    int bytes = ZMRenderObject::GetMemoryOccupation() + kEntitySize + kPointerSize * m_Meshes.Capacity();
    if (m_Animations)
        bytes += kListSize + kPointerSize * m_Animations->Capacity();
    if (m_LastFrameMatrix)
        bytes += kMatrixSize;
    if (m_Skin)
        bytes += m_Skin->MemorySize();
    if (m_Children.Size() > 0)
        bytes += kPointerSize;
    if (ZMCallbackRecord *callbacks = GetCallBacks())
        bytes += kCallbackRecordSize + kCallbackEntrySize * (callbacks->GetPreCallBackCapacity() +
                                                             callbacks->GetPostCallBackCapacity());
    return bytes;
}

BOOL ZM3dEntity::IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) {
    // The class id selects the list to search, so an animation asked about under a mesh class id
    // is not looked up among the animations.
    if (iClass == ZMCID_OBJECTANIMATION && m_Animations && m_Animations->IsHere(iObject))
        return TRUE;
    if ((iClass == ZMCID_MESH || iClass == ZMCID_PATCHMESH) && m_Meshes.IsHere(iObject))
        return TRUE;
    return ZMRenderObject::IsObjectUsed(iObject, iClass);
}

ZMERROR ZM3dEntity::PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller) {
    ZMERROR result = ZMRenderObject::PrepareCopyDependencies(iContext, iCaller);
    if (result != ZMERR_OK)
        return result;
    // The options of the 3D entity class are used even when the object is of a derived class.
    const ZMDWORD options = iContext.GetClassDependencies(ZMCID_3DENTITY);
    if (options & kMeshes)
        for (int i = 0; i < m_Meshes.Size(); ++i)
            if (m_Meshes[i])
                m_Meshes[i]->PrepareCopyDependencies(iContext, TRUE);
    if (options & kChildren)
        for (int i = 0; i < m_Children.Size(); ++i)
            m_Children[i]->PrepareCopyDependencies(iContext, TRUE);
    if ((options & kAnimation) && m_Animations)
        for (int i = 0; i < m_Animations->Size(); ++i)
            if ((*m_Animations)[i])
                (*m_Animations)[i]->PrepareCopyDependencies(iContext, TRUE);
    // A skin overrides the options: its current mesh and its bone entities are gathered even when
    // meshes and children are not, so that the copied skin can refer to copies of them.
    if (m_Skin) {
        if (m_CurrentMesh)
            m_CurrentMesh->PrepareCopyDependencies(iContext, TRUE);
        for (int i = 0; i < m_Skin->BoneCount(); ++i)
            if (ZM3dEntity *bone = m_Skin->Bone(i)->GetEntity())
                bone->PrepareCopyDependencies(iContext, TRUE);
    }
    return ZMERR_OK;
}

ZMERROR ZM3dEntity::RemapDependencies(ZMDependencyContext &iContext) {
    ZMERROR result = ZMRenderObject::RemapDependencies(iContext);
    if (result != ZMERR_OK)
        return result;
    ZMDWORD options = iContext.GetClassDependencies(ZMCID_3DENTITY);
    // A body part follows its parent's copy whatever the options say.
    if (ZMIsChildClassOf(this, ZMCID_BODYPART))
        options |= kChildren;
    iContext.RemapID(m_ReferencePlace);
    // The same condition as in PrepareCopyDependencies: a skin can have caused its mesh to be
    // copied without the mesh option. The current mesh is set without being added, so the remapped
    // list stays as it is.
    if ((options & kMeshes) || m_Skin) {
        ZMRemapDependencies(m_Meshes, iContext);
        SetCurrentMesh(static_cast<ZMMesh *>(iContext.Remap(m_CurrentMesh)), FALSE);
    }
    // CopyFrom left the copy under the source's parent. Here it moves under that parent's copy and
    // keeps its world matrix; if the remapping yields the same parent, SetParent returns at once.
    if (options & kChildren)
        SetParent(static_cast<ZM3dEntity *>(iContext.Remap(m_Parent)), TRUE);
    if ((options & kAnimation) && m_Animations)
        ZMRemapDependencies(*m_Animations, iContext);
    if (m_Skin)
        RemapSkinBones(iContext);
    return ZMERR_OK;
}

// Bones follow their copies, and a copied bone hangs under the copy of its parent.
void ZM3dEntity::RemapSkinBones(ZMDependencyContext &iContext) {
    for (int i = 0; i < m_Skin->BoneCount(); ++i) {
        ZMSkinBone *bone = m_Skin->Bone(i);
        auto *entity = static_cast<ZM3dEntity *>(iContext.Remap(bone->GetEntity()));
        bone->SetEntity(entity);
        // From here on entity is the remapped bone. One without a parent has nothing further to
        // follow.
        if (!entity || !entity->GetParent())
            continue;
        ZMObject *parent = iContext.Remap(entity->GetParent());
        // A different result means that the parent was copied too. An unchanged parent needs no
        // move, and the class test keeps a null or foreign object out of the cast.
        if (parent != entity->GetParent() && ZMIsChildClassOf(parent, ZMCID_3DENTITY))
            entity->SetParent(static_cast<ZM3dEntity *>(parent), TRUE);
    }
}

ZMERROR ZM3dEntity::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    if (!ZMIsChildClassOf(iSource, ZMCID_3DENTITY))
        return ZMERR_INVALIDPARAMETER;
    ZM3dEntity *source = static_cast<ZM3dEntity *>(iSource);
    // Repeating this call after the base copy is cheap: SetFlags acts on changed bits, so an
    // entity already registered for last-frame tracking is not registered twice.
    SetFlags(source->GetFlags());
    ZMERROR result = ZMRenderObject::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK)
        return result;
    const ZMDWORD options = iContext.GetClassDependencies(ZMCID_3DENTITY);
    SetFlags(source->GetFlags());
    // The mask clears 0x00c04014, which is the independence from the parent, the inverse-matrix
    // and box validity, the user box and the up-to-date bit. The copy thus rebuilds its caches
    // instead of trusting the source's.
    SetMoveableFlags(source->GetMoveableFlags() & kCopiedMoveableFlags);
    // The parent comes before the world matrix, because the local matrix depends on both.
    SetParent(source->GetParent(), TRUE);
    // This must follow SetMoveableFlags, which can itself set the priority to 0 or 10000. The
    // source's actual priority has the last word.
    SetZOrder(source->GetZOrder());
    SetWorldMatrix(source->GetWorldMatrix(), TRUE);
    // Only the pointers are copied; both entities share the meshes until RemapDependencies
    // replaces those that were duplicated.
    m_Meshes = source->m_Meshes;
    SetCurrentMesh(source->GetCurrentMesh(), TRUE);
    if (options & kAnimation)
        for (int i = 0; i < source->GetObjectAnimationCount(); ++i)
            AddObjectAnimation(source->GetObjectAnimation(i));
    // The copy gets a skin of its own, since each entity destroys the skin it holds. The bones
    // still point at the source's entities until RemapSkinBones runs.
    if (source->m_Skin)
        TakeSkin(source->m_Skin->Copy());
    return ZMERR_OK;
}

void ZM3dEntity::AddToScene(ZMScene *iScene, BOOL iDependencies) {
    if (!iScene)
        return;
    ZMRenderObject::AddToScene(iScene, iDependencies);
    if (!iDependencies)
        return;
    for (int i = 0; i < m_Meshes.Size(); ++i)
        if (ZMSceneObject *mesh = static_cast<ZMSceneObject *>(m_Meshes[i]))
            mesh->AddToScene(iScene, TRUE);
    for (int i = 0; i < GetObjectAnimationCount(); ++i)
        if (ZMSceneObject *animation = GetObjectAnimation(i))
            animation->AddToScene(iScene, TRUE);
    // Children already in the scene are skipped along with their whole subtree, which avoids
    // walking it again.
    for (int i = 0; i < m_Children.Size(); ++i)
        if (!m_Children[i]->IsInScene(iScene))
            m_Children[i]->AddToScene(iScene, TRUE);
}

ZMERROR ZM3dEntity::RemoveFromScene(ZMScene *iScene, BOOL iDependencies) {
    ZMERROR result = ZMRenderObject::RemoveFromScene(iScene, iDependencies);
    if (!iDependencies || !iScene)
        return result;
    // Only meshes and animations follow the entity out. Unlike in AddToScene, the children stay in
    // the scene.
    for (int i = 0; i < m_Meshes.Size(); ++i)
        if (ZMSceneObject *mesh = static_cast<ZMSceneObject *>(m_Meshes[i]))
            mesh->RemoveFromScene(iScene, TRUE);
    for (int i = 0; i < GetObjectAnimationCount(); ++i)
        if (ZMSceneObject *animation = GetObjectAnimation(i))
            animation->RemoveFromScene(iScene, TRUE);
    return result;
}

void ZM3dEntity::SetZOrder(int iZOrder) {
    m_Node.SetPriority(iZOrder, 0);
}

int ZM3dEntity::GetZOrder() {
    return m_Node.GetPriority();
}

// Hierarchy.

ZM3dEntity *ZM3dEntity::GetChild(int iPosition) const {
    return iPosition >= 0 && iPosition < m_Children.Size() ? m_Children[iPosition] : nullptr;
}

BOOL ZM3dEntity::IsAncestorOf(const ZM3dEntity *iEntity) const {
    // An entity is not its own ancestor, and null gives FALSE, so SetParent can pass a null parent
    // here.
    for (const ZM3dEntity *it = iEntity ? iEntity->m_Parent : nullptr; it; it = it->m_Parent)
        if (it == this)
            return TRUE;
    return FALSE;
}

BOOL ZM3dEntity::SetParent(ZM3dEntity *iParent, BOOL iKeepWorldPos) {
    if (iParent == this)
        return FALSE;
    if (iParent == m_Parent)
        return TRUE;
    // Hanging an entity under its own descendant would close a loop, and walks up the parent chain
    // such as IsHiddenByParent would never end.
    if (IsAncestorOf(iParent))
        return FALSE;
    // This finds the old siblings through m_Parent, so it has to run before m_Parent is
    // overwritten.
    LeaveParentsChildren();
    m_Node.Detach();
    m_Parent = iParent;
    if (iParent) {
        iParent->m_Children.PushBack(this);
        iParent->m_Node.AddChild(&m_Node);
    } else if (!(m_ObjectFlags & ZM_OBJECT_TOBEDELETED)) {
        // An entity without a parent hangs under the graph's root, as after construction, unless
        // it is being deleted.
        if (ZMRenderManager *manager = RenderManager())
            manager->GetSceneGraphRoot().AddChild(&m_Node);
    }
    // One of the two matrices must give way to the new parent: either the local one is recomputed
    // from the unchanged world matrix, or the world matrix follows from the unchanged local one.
    if (iKeepWorldPos)
        LocalFromWorld();
    else
        LocalMatrixChanged(FALSE, TRUE);
    // A parent that is a place gives its own id, and other parents pass on the one they have.
    // Under an entity whose reference place has id 7 the result is 7; a root gets 0.
    ZM_ID place = 0;
    if (iParent)
        place = ZMIsChildClassOf(iParent, ZMCID_PLACE) ? iParent->GetID() : iParent->m_ReferencePlace;
    if (place != m_ReferencePlace)
        SetReferencePlaceHierarchic(place);
    return TRUE;
}

void ZM3dEntity::SetReferencePlaceHierarchic(ZM_ID iPlace) {
    m_ReferencePlace = iPlace;
    // If no object has this id, the id is still stored and passed down, but no scene is touched.
    // Scenes of the previous place are not left.
    if (ZMSceneObject *place = static_cast<ZMSceneObject *>(ZMGetObject(iPlace)))
        for (int i = 0; i < place->GetSceneCount(); ++i)
            if (ZMScene *scene = place->GetScene(i))
                scene->AddObject(this);
    for (int i = 0; i < m_Children.Size(); ++i)
        m_Children[i]->SetReferencePlaceHierarchic(iPlace);
}

ZMPlace *ZM3dEntity::GetReferencePlace() const {
    // The place is kept as an id and looked up at each call, so a deleted place yields null
    // instead of a dangling pointer.
    ZMObject *place = ZMGetObject(m_ReferencePlace);
    return ZMIsChildClassOf(place, ZMCID_PLACE) ? static_cast<ZMPlace *>(place) : nullptr;
}

BOOL ZM3dEntity::AddChild(ZM3dEntity *iChild, BOOL iKeepWorldPos) {
    return iChild ? iChild->SetParent(this, iKeepWorldPos) : FALSE;
}

BOOL ZM3dEntity::RemoveChild(ZM3dEntity *iChild) {
    return iChild ? iChild->SetParent(nullptr, TRUE) : FALSE;
}

BOOL ZM3dEntity::AddChildren(const XObjectPointerArray &iChildren, BOOL iKeepWorldPos) {
    // All elements are marked before the first one moves, so the result does not depend on their
    // order in the array.
    for (int i = 0; i < iChildren.Size(); ++i)
        if (iChildren[i])
            iChildren[i]->ModifyObjectFlags(ZM_OBJECT_TEMPMARKER, 0);
    BOOL result = FALSE;
    for (int i = 0; i < iChildren.Size(); ++i) {
        if (!ZMIsChildClassOf(iChildren[i], ZMCID_3DENTITY))
            continue;
        ZM3dEntity *child = static_cast<ZM3dEntity *>(iChildren[i]);
        // Only the direct parent is tested. With A, its child B and B's child C, the array {A, B}
        // moves A and leaves B under it, whereas {A, C} moves both A and C, because B is not
        // marked.
        if (!child->m_Parent || !(child->m_Parent->GetObjectFlags() & ZM_OBJECT_TEMPMARKER))
            result |= child->SetParent(this, iKeepWorldPos);
    }
    // The marker is a shared object flag, so it is taken off every element again, including those
    // that did not move.
    for (int i = 0; i < iChildren.Size(); ++i)
        if (iChildren[i])
            iChildren[i]->ModifyObjectFlags(0, ZM_OBJECT_TEMPMARKER);
    return result;
}

BOOL ZM3dEntity::CheckIfSameKindOfHierarchy(ZM3dEntity *iOther, BOOL iSameOrder) {
    if (!iOther || m_Children.Size() != iOther->m_Children.Size())
        return FALSE;
    for (int i = 0; i < m_Children.Size(); ++i) {
        BOOL matched = FALSE;
        // The equal counts checked above make index i valid in both lists.
        if (iSameOrder)
            matched = m_Children[i]->CheckIfSameKindOfHierarchy(iOther->m_Children[i], TRUE);
        for (int j = 0; !iSameOrder && !matched && j < iOther->m_Children.Size(); ++j)
            matched = m_Children[i]->CheckIfSameKindOfHierarchy(iOther->m_Children[j], FALSE);
        if (!matched)
            return FALSE;
    }
    return TRUE;
}

ZM3dEntity *ZM3dEntity::HierarchyParser(ZM3dEntity *iCurrent) {
    // If the entity has children A and B, and A has a child A1, successive calls give A, A1, B and
    // then null. The position is found again from iCurrent alone, so the hierarchy should not
    // change between calls.
    if (!iCurrent)
        return GetChild(0);
    if (iCurrent->m_Children.Size() > 0)
        return iCurrent->m_Children[0];
    for (ZM3dEntity *node = iCurrent;;) {
        ZM3dEntity *parent = node->m_Parent;
        if (!parent)
            return nullptr;
        const XSArray<ZM3dEntity *> &siblings = parent->m_Children;
        // The loop stops before the last sibling, because that one has no successor and the search
        // must climb a level.
        for (int i = 0; i + 1 < siblings.Size(); ++i)
            if (siblings[i] == node)
                return siblings[i + 1];
        // Without this stop the walk would leave the subtree and continue with the siblings of the
        // entity it started from.
        if (parent == this)
            return nullptr;
        node = parent;
    }
}

// Flags.

void ZM3dEntity::SetFlags(ZMDWORD iFlags) {
    // The exclusive or leaves just the bits that differ, so setting the same flags again triggers
    // no work.
    const ZMDWORD changed = m_Flags ^ iFlags;
    // Either direction of the switch tells the current mesh that its format changed, but only
    // switching on discards the skin's blend data.
    if ((changed & ZM_3DENTITY_DRIVERSKIN) && m_Skin) {
        if (iFlags & ZM_3DENTITY_DRIVERSKIN)
            m_Skin->DiscardMeshBlendData(this);
        if (m_CurrentMesh)
            m_CurrentMesh->FormatChanged();
    }
    m_Flags = iFlags;
    if (!(changed & ZM_3DENTITY_UPDATELASTFRAME))
        return;
    ZMRenderManager *manager = RenderManager();
    // No matrix is allocated yet: until UpdateLastFrameMatrix runs for the first time,
    // GetLastFrameMatrix answers with the current world matrix.
    if (iFlags & ZM_3DENTITY_UPDATELASTFRAME) {
        if (manager)
            manager->AddLastFrameEntity(this);
        return;
    }
    if (manager)
        manager->RemoveLastFrameEntity(this);
    // With the pointer null, GetLastFrameMatrix falls back to the world matrix.
    delete m_LastFrameMatrix;
    m_LastFrameMatrix = nullptr;
}

void ZM3dEntity::UpdateLastFrameMatrix() {
    if (!m_LastFrameMatrix)
        m_LastFrameMatrix = new YxMatrix;
    *m_LastFrameMatrix = m_World;
}

// The bit added when iOn is set, removed otherwise.
void ZM3dEntity::SwitchMoveableFlag(ZMDWORD iFlag, BOOL iOn) {
    ModifyMoveableFlags(iOn ? iFlag : 0, iOn ? 0 : iFlag);
}

void ZM3dEntity::SetPickable(BOOL iPickable) {
    SwitchMoveableFlag(YX_MOVEABLE_PICKABLE, iPickable);
}

void ZM3dEntity::IgnoreAnimations(BOOL iIgnore) {
    SetFlags(iIgnore ? m_Flags | ZM_3DENTITY_IGNOREANIMATION : m_Flags & ~ZM_3DENTITY_IGNOREANIMATION);
}

void ZM3dEntity::SetRenderAsTransparent(BOOL iTransparent) {
    SwitchMoveableFlag(YX_MOVEABLE_RENDERLAST, iTransparent);
}

void ZM3dEntity::SetMoveableFlags(ZMDWORD iFlags) {
    // The differences below are taken from m_MoveableFlags, so its moved bits must be current
    // first. From 0x3 to 0x6, for example, the call adds 0x4 and removes 0x1.
    CatchUpMoved();
    ModifyMoveableFlags(iFlags & ~m_MoveableFlags, m_MoveableFlags & ~iFlags);
}

ZMDWORD ZM3dEntity::ModifyMoveableFlags(ZMDWORD iAdd, ZMDWORD iRemove) {
    const ZMDWORD touched = iAdd | iRemove;
    // The cached inverse may have an outdated position row. It is patched before its validity bit
    // changes, while the bit still describes the old state.
    if (touched & YX_MOVEABLE_INVERSEWORLDMATVALID)
        CatchUpInverse();
    // The other flags are never behind.
    if (touched & kMovedFlags)
        CatchUpMoved();
    // Removal is applied before addition, so a bit present in both arguments ends up set: 0x3 with
    // 0x4 added and removed gives 0x7.
    m_MoveableFlags = iAdd | (m_MoveableFlags & ~iRemove);
    if (touched & kMovedFlags)
        NoteMovedFlagsWritten(touched);
    if (touched & kVisibilityFlags) {
        // The object flags change in the same order, removal then addition, so they agree with the
        // moveable flags when a bit is in both.
        ModifyObjectFlags(0, ObjectVisibilityFlags(iRemove));
        ModifyObjectFlags(ObjectVisibilityFlags(iAdd), 0);
        m_Node.UpdateDrawablePlace(TRUE);
    }
    // RENDERFIRST alone drives the priority: removing it sets 0 and adding it sets 10000,
    // replacing any value set earlier through SetZOrder. A change of RENDERLAST leaves the
    // priority alone.
    if (touched & kPriorityFlags) {
        if (iRemove & YX_MOVEABLE_RENDERFIRST)
            SetZOrder(0);
        if (iAdd & YX_MOVEABLE_RENDERFIRST)
            SetZOrder(kFirstPriority);
    }
    // Only an entity in the moved list, whose phase is not 0, can have outdated moved bits; the
    // others return the field directly.
    return m_MovedPhase ? MoveableFlagsNow() : m_MoveableFlags;
}

// Object animations.

void ZM3dEntity::HandScaleTo(ZMObject *iAnimation) {
    if (!ZMIsChildClassOf(iAnimation, ZMCID_OBJECTANIMATION))
        return;
    YxVector scale;
    // TRUE asks for the local scale, so the scale of the ancestors does not enter the animation's
    // key.
    GetScale(&scale, TRUE);
    static_cast<ZMObjectAnimation *>(iAnimation)->EnsureScaleKey(&scale);
}

void ZM3dEntity::PostLoad() {
    // The count is 0 without a list, so m_Animations is dereferenced only when it exists.
    for (int i = 0; i < GetObjectAnimationCount(); ++i)
        HandScaleTo((*m_Animations)[i]);
    ZMRenderObject::PostLoad();
}

void ZM3dEntity::AddObjectAnimation(ZMSceneObject *iAnimation) {
    if (!iAnimation)
        return;
    // The list is allocated with the first animation, so entities without any pay for just a
    // pointer.
    if (!m_Animations)
        m_Animations = new XObjectPointerArray;
    HandScaleTo(iAnimation);
    // Adding an animation twice leaves a single entry, though the scale and the scenes are handed
    // over again.
    m_Animations->AddIfNotHere(iAnimation);
    AddObjectToSameScenes(iAnimation);
}

void ZM3dEntity::RemoveObjectAnimation(ZMSceneObject *iAnimation) {
    if (!m_Animations || !iAnimation)
        return;
    m_Animations->Erase(iAnimation);
    // The emptied list is freed, which brings the entity back to the state it had before its first
    // animation.
    if (m_Animations->Size() == 0) {
        delete m_Animations;
        m_Animations = nullptr;
    }
    RemoveObjectFromSameScenes(iAnimation);
}

ZMSceneObject *ZM3dEntity::GetObjectAnimation(int iPosition) const {
    // A missing list and a position outside the range both give null, so callers can test the
    // result alone.
    if (!m_Animations || iPosition < 0 || iPosition >= m_Animations->Size())
        return nullptr;
    return static_cast<ZMSceneObject *>((*m_Animations)[iPosition]);
}
