/*
 * Implements the 2D entity: a rectangle with a material, a z-order and a place in a tree under a
 * background or a foreground root. An entity listed directly under a root has a null m_Parent, so
 * code that looks for its siblings goes through the layer root instead. SetParent is the central
 * step for moving in the tree, and deletion, copying and layer changes go through it. Positions
 * are kept in pixels in m_Rect and, for homogeneous entities, also as fractions of a reference
 * rectangle in m_HomogeneousRect, which the entity owns. Position and size setters end in SetRect,
 * which keeps the two forms in step and can carry the children along.
 */
#include "render/entities/ZM2dEntity.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/core/ZMRenderContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderManager.h"

namespace {

// Dependency options.
constexpr ZMDWORD kMaterial = 1;
constexpr ZMDWORD kChildren = 2;
// The order follows the option bits: index 0 names bit 1 (kMaterial) and index 1 names bit 2
// (kChildren). A new option needs its bit, its name and a higher kOptionCount.
const char *const kOptionNames[] = {"Material", "Children"};
constexpr int kOptionCount = 2;

// Sticking to the left and top means that a child keeps its size and its distance to those two
// sides when its parent's rectangle changes.
constexpr ZMDWORD kDefaultFlags = ZM_2DENTITY_RESERVED3 | ZM_2DENTITY_RATIOOFFSET |
                                  ZM_2DENTITY_CLIPTOCAMERAVIEW | ZM_2DENTITY_STICKLEFT | ZM_2DENTITY_STICKTOP;

// Bytes of the fields the entity adds, as stored by the 32-bit engine: four
// rectangles, the homogeneous rectangle's pointer, flags, parent, material,
// the children list (3 words) and the z-order.
constexpr int kEntitySize = 96;

// The cast is unchecked, so the list must hold 2D entities only. InsertInto keeps to this by
// adding nothing but entities.
ZM2dEntity *EntityAt(const XObjectPointerArray &iList, int iIndex) {
    return static_cast<ZM2dEntity *>(iList[iIndex]);
}

// The child's side keeping its distance to one of the parent's sides, or
// its centre keeping its relative place when it sticks to neither.
void StickAxis(float iOldMin, float iOldMax, float iNewMin, float iNewMax, float iChildMin, float iChildMax,
               BOOL iStickMin, BOOL iStickMax, float &oMin, float &oMax) {
    // Example with a parent going from 0..100 to 0..200 and a child at 10..30: sticking to the min
    // side gives 10..30, to the max side 110..130, and to both 10..130, which stretches it. With
    // neither, the centre goes from 20 to 40 and the child to 30..50.
    const float size = iChildMax - iChildMin;
    if (iStickMin) {
        oMin = iNewMin + (iChildMin - iOldMin);
        oMax = iStickMax ? iNewMax - (iOldMax - iChildMax) : oMin + size;
    } else if (iStickMax) {
        oMax = iNewMax - (iOldMax - iChildMax);
        oMin = oMax - size;
    } else {
        const float half = size * 0.5f;
        oMin = iNewMin + (iChildMin + half - iOldMin) / (iOldMax - iOldMin) * (iNewMax - iNewMin) - half;
        oMax = oMin + size;
    }
}

BOOL IsBeingDeleted(const ZMObject *iObject) {
    return (iObject->GetObjectFlags() & ZM_OBJECT_TOBEDELETED) != 0;
}

} // namespace

ZM_DEFINE_CLASS(ZM2dEntity, ZMCID_2DENTITY, "2D Entity");

// Material and children follow an entity by default when it is copied or saved. Deletion offers
// the same options through GetDependenciesCount but gets no default here.
void ZM2dEntity::Register() {
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_MATERIAL);
    ZMClassRegisterDefaultDependencies(m_ClassID, kMaterial | kChildren, ZM_DEPENDENCIES_COPY);
    ZMClassRegisterDefaultDependencies(m_ClassID, kMaterial | kChildren, ZM_DEPENDENCIES_SAVE);
}

const char *ZM2dEntity::GetDependencies(int iOption, int iMode) {
    // Modes without options have a count of zero, so they return null whatever the index.
    if (GetDependenciesCount(iMode) == 0 || iOption < 0 || iOption >= kOptionCount)
        return nullptr;
    return kOptionNames[iOption];
}

int ZM2dEntity::GetDependenciesCount(int iMode) {
    return iMode == ZM_DEPENDENCIES_COPY || iMode == ZM_DEPENDENCIES_DELETE || iMode == ZM_DEPENDENCIES_SAVE
               ? kOptionCount
               : 0;
}

ZM2dEntity::ZM2dEntity(ZMContext *iContext, const char *iName)
    : ZMRenderObject(iContext, iName), m_Flags(kDefaultFlags), m_SourceRect(0.0f, 0.0f, 1.0f, 1.0f) {}

// An entity released without its deletion steps (a context cleared at once)
// leaves no list pointing at it.
ZM2dEntity::~ZM2dEntity() {
    // Must run while m_Parent is still set, as it tells which list to leave.
    LeaveLists();
    // Children outlive this object here, and their own LeaveLists would otherwise follow a pointer
    // to freed memory.
    for (int i = 0; i < m_Children.Size(); ++i)
        EntityAt(m_Children, i)->m_Parent = nullptr;
    delete m_HomogeneousRect;
}

// Roots and lists.

ZM2dEntity *ZM2dEntity::BackRoot() const {
    ZMRenderManager *manager = ZMGetRenderManager(m_Context);
    return manager ? manager->Get2dRootBack() : nullptr;
}

ZM2dEntity *ZM2dEntity::ForeRoot() const {
    ZMRenderManager *manager = ZMGetRenderManager(m_Context);
    return manager ? manager->Get2dRootFore() : nullptr;
}

// Without a context there is no manager to ask. A missing root is null and so never equals this.
BOOL ZM2dEntity::IsRoot() const {
    return m_Context && (this == BackRoot() || this == ForeRoot());
}

// Both roots come back null when the context has no player render context, even if the manager has
// them. Callers take that as having no layer to join.
BOOL ZM2dEntity::GetLayerRoots(ZM2dEntity *&oBack, ZM2dEntity *&oFore) const {
    const BOOL rendered = m_Context && m_Context->GetPlayerRenderContext();
    oBack = rendered ? BackRoot() : nullptr;
    oFore = rendered ? ForeRoot() : nullptr;
    return rendered;
}

ZM2dEntity *ZM2dEntity::LayerRoot() const {
    ZM2dEntity *back, *fore;
    GetLayerRoots(back, fore);
    return HasFlag(ZM_2DENTITY_BACKGROUND) ? back : fore;
}

// The list this entity is sorted in: its parent's, or that of its layer root. Null means there is
// no list to sort.
XObjectPointerArray *ZM2dEntity::HoldingList() {
    if (m_Parent)
        return &m_Parent->m_Children;
    ZM2dEntity *root = LayerRoot();
    return root ? &root->m_Children : nullptr;
}

// Both roots are searched whatever the render contexts: an entity listed
// while there was a main render context still leaves its list.
void ZM2dEntity::LeaveLists() {
    if (m_Parent) {
        m_Parent->m_Children.Erase(this);
        return;
    }
    for (ZM2dEntity *root : {BackRoot(), ForeRoot()})
        if (root && root != this)
            root->m_Children.Erase(this);
}

// A bubble sort that swaps only strictly smaller z-orders forward.
void ZM2dEntity::SortByZOrder(XObjectPointerArray &ioList) {
    for (BOOL swapped = TRUE; swapped;) {
        swapped = FALSE;
        for (int i = 1; i < ioList.Size(); ++i)
            if (EntityAt(ioList, i)->m_ZOrder < EntityAt(ioList, i - 1)->m_ZOrder) {
                ZMObject *entity = ioList[i];
                ioList[i] = ioList[i - 1];
                ioList[i - 1] = entity;
                swapped = TRUE;
            }
    }
}

// Changes only the holder's list. Setting m_Parent is left to the caller, because it must stay
// null when the holder is a root.
void ZM2dEntity::InsertInto(ZM2dEntity *iHolder) {
    iHolder->m_Children.PushFront(this);
    SortByZOrder(iHolder->m_Children);
}

// Walks up from iEntity and answers whether this is met on the way. SetParent uses it to keep the
// tree free of cycles.
BOOL ZM2dEntity::IsAncestorOrSelf(const ZM2dEntity *iEntity) const {
    for (const ZM2dEntity *it = iEntity; it; it = it->m_Parent)
        if (it == this)
            return TRUE;
    return FALSE;
}

// Object operations.

BOOL ZM2dEntity::IsHiddenByParent() {
    for (ZM2dEntity *parent = m_Parent; parent; parent = parent->m_Parent)
        if (parent->IsHierarchicallyHide())
            return TRUE;
    return FALSE;
}

// Skips parents that are being deleted in the same batch, so that children are not handed to an
// entity about to go. Null means that the whole chain is going or that there was no parent.
ZM2dEntity *ZM2dEntity::NearestSurvivingAncestor() const {
    ZM2dEntity *ancestor = m_Parent;
    while (ancestor && IsBeingDeleted(ancestor))
        ancestor = ancestor->m_Parent;
    return ancestor;
}

void ZM2dEntity::PreDelete() {
    ZMRenderObject::PreDelete();
    // A root keeps its children and stays in place; there is no list above it to leave.
    if (IsRoot())
        return;
    ZM2dEntity *heir = NearestSurvivingAncestor();
    // From the last child: each goes to the front of its new list.
    const XObjectPointerArray children = m_Children;
    // The loop runs over a copy because SetParent erases each child from m_Children. Children that
    // are being deleted too are left linked, and the destructors undo those links. A null heir
    // sends the others to their layer root.
    for (int i = children.Size() - 1; i >= 0; --i)
        if (!IsBeingDeleted(children[i]))
            EntityAt(children, i)->SetParent(heir);
    // A parent that is going as well is left alone, since its list disappears with it.
    if (m_Parent && !IsBeingDeleted(m_Parent)) {
        m_Parent->m_Children.Erase(this);
        return;
    }
    for (ZM2dEntity *root : {BackRoot(), ForeRoot()})
        if (root)
            root->m_Children.Erase(this);
}

// Drops the material before it is freed, so that the entity does not keep a dangling pointer.
void ZM2dEntity::CheckPreDeletion() {
    ZMRenderObject::CheckPreDeletion();
    if (m_Material && IsBeingDeleted(m_Material))
        m_Material = nullptr;
}

int ZM2dEntity::GetMemoryOccupation() {
    return ZMRenderObject::GetMemoryOccupation() + kEntitySize;
}

// Asks the material and the children to prepare their own copies, as far as the options allow.
// Children do the same in turn, so the whole subtree is covered.
ZMERROR ZM2dEntity::PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller) {
    const ZMERROR result = ZMRenderObject::PrepareCopyDependencies(iContext, iCaller);
    if (result != ZMERR_OK)
        return result;
    const ZMDWORD options = iContext.GetClassDependencies(ZMCID_2DENTITY);
    if ((options & kMaterial) && m_Material)
        m_Material->PrepareCopyDependencies(iContext, TRUE);
    if (options & kChildren)
        for (int i = 0; i < m_Children.Size(); ++i)
            EntityAt(m_Children, i)->PrepareCopyDependencies(iContext, TRUE);
    return ZMERR_OK;
}

// Runs on a copy whose material and parent still point at the source's objects, and swaps them for
// their copies.
ZMERROR ZM2dEntity::RemapDependencies(ZMDependencyContext &iContext) {
    const ZMERROR result = ZMRenderObject::RemapDependencies(iContext);
    if (result != ZMERR_OK)
        return result;
    const ZMDWORD options = iContext.GetClassDependencies(ZMCID_2DENTITY);
    if (options & kMaterial)
        m_Material = static_cast<ZMMaterial *>(iContext.Remap(m_Material));
    if ((options & kChildren) && m_Parent) {
        ZMObject *parent = iContext.Remap(m_Parent);
        // A parent that maps to itself, or to something that is not a 2D entity, leaves the link
        // made by CopyFrom. Otherwise the copy moves from the original parent to the copied one,
        // which is how a copied subtree is joined up again.
        if (parent != m_Parent && ZMIsChildClassOf(parent, ZMCID_2DENTITY))
            SetParent(static_cast<ZM2dEntity *>(parent));
    }
    return ZMERR_OK;
}

ZMERROR ZM2dEntity::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    if (!ZMIsChildClassOf(iSource, ZMCID_2DENTITY))
        return ZMERR_INVALIDPARAMETER;
    const ZMERROR result = ZMRenderObject::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK)
        return result;
    const ZM2dEntity *source = static_cast<ZM2dEntity *>(iSource);
    // Flags and z-order have to be copied before SetParent below: the background flag picks the
    // root when there is no parent, and the z-order decides the place in the list.
    m_Flags = source->m_Flags;
    m_Rect = source->m_Rect;
    m_SourceRect = source->m_SourceRect;
    m_ZOrder = source->m_ZOrder;
    m_Material = source->m_Material;
    SetParent(source->m_Parent);
    // The copy gets a rectangle of its own, because each entity deletes its own in the destructor.
    if (source->m_HomogeneousRect) {
        if (!m_HomogeneousRect)
            m_HomogeneousRect = new YxRect;
        *m_HomogeneousRect = *source->m_HomogeneousRect;
    }
    return ZMERR_OK;
}

// An entity in no list just stores the value, and InsertInto sorts by it later.
void ZM2dEntity::SetZOrder(int iZOrder) {
    m_ZOrder = iZOrder;
    if (XObjectPointerArray *list = HoldingList())
        SortByZOrder(*list);
}

// Rectangles.

void ZM2dEntity::GetReferenceRect(YxRect &oRect) {
    YxRect reference;
    if (m_Parent) {
        m_Parent->UpdateFromHomogeneous();
        reference = m_Parent->m_Rect;
    } else if (ZMRenderContext *context = m_Context ? m_Context->GetPlayerRenderContext() : nullptr) {
        // With no parent, the flag chooses between the view and the whole window as the reference.
        if (HasFlag(ZM_2DENTITY_RATIOOFFSET))
            context->GetViewRect(reference);
        else
            context->GetWindowRect(reference, FALSE);
    }
    oRect = YxRect(0.0f, 0.0f, reference.GetWidth(), reference.GetHeight());
}

YxRect ZM2dEntity::PixelsFromHomogeneous(const YxRect &iHomogeneous) {
    YxRect reference;
    GetReferenceRect(reference);
    YxRect pixels = iHomogeneous;
    pixels.TransformFromHomogeneous(reference);
    return pixels;
}

// Refreshes the pixel rectangle from the stored fractions. It does not move children, unlike
// SetRect.
void ZM2dEntity::UpdateFromHomogeneous() {
    if (IsHomogeneousCoordinates() && m_HomogeneousRect)
        m_Rect = PixelsFromHomogeneous(*m_HomogeneousRect);
}

void ZM2dEntity::SetRect(const YxRect &iRect, BOOL iKeepChildren) {
    if (IsHomogeneousCoordinates()) {
        YxRect reference;
        GetReferenceRect(reference);
        // Fractions of an empty reference cannot be computed, so the call leaves both rectangles
        // as they were.
        if (reference.GetWidth() == 0.0f || reference.GetHeight() == 0.0f)
            return;
        if (!m_HomogeneousRect)
            m_HomogeneousRect = new YxRect;
        *m_HomogeneousRect = iRect;
        m_HomogeneousRect->TransformToHomogeneous(reference);
    }
    // A null old rectangle gives no earlier placement to measure from, so children stay put the
    // first time a rectangle is set.
    if (!iKeepChildren && !m_Rect.IsNull())
        RepositionChildren(m_Rect, iRect);
    m_Rect = iRect;
}

void ZM2dEntity::RepositionChildren(const YxRect &iOld, const YxRect &iNew) {
    for (int i = 0; i < m_Children.Size(); ++i) {
        ZM2dEntity *child = EntityAt(m_Children, i);
        YxRect rect;
        if (child->IsHomogeneousCoordinates() && child->m_HomogeneousRect) {
            rect = child->PixelsFromHomogeneous(*child->m_HomogeneousRect);
        } else {
            const YxRect &c = child->m_Rect;
            // Each axis is worked out by itself, so a child can stretch in width while keeping its
            // height.
            StickAxis(iOld.left, iOld.right, iNew.left, iNew.right, c.left, c.right,
                      child->HasFlag(ZM_2DENTITY_STICKLEFT), child->HasFlag(ZM_2DENTITY_STICKRIGHT),
                      rect.left, rect.right);
            StickAxis(iOld.top, iOld.bottom, iNew.top, iNew.bottom, c.top, c.bottom,
                      child->HasFlag(ZM_2DENTITY_STICKTOP), child->HasFlag(ZM_2DENTITY_STICKBOTTOM), rect.top,
                      rect.bottom);
        }
        // Passing FALSE makes the child move its own children too, so the change runs down the
        // subtree.
        child->SetRect(rect, FALSE);
    }
}

ZMERROR ZM2dEntity::GetPosition(Yx2DVector &oPosition, BOOL iHomogeneous, ZM2dEntity *iReference) {
    if (iHomogeneous) {
        if (!IsHomogeneousCoordinates() || !m_HomogeneousRect)
            return ZMERR_INVALIDPARAMETER;
        oPosition = m_HomogeneousRect->GetTopLeft();
        return ZMERR_OK;
    }
    oPosition = m_Rect.GetTopLeft();
    // With a reference the result is relative to its corner: 120,80 against a reference at 100,50
    // gives 20,30. SetPosition adds the same corner back.
    if (iReference)
        oPosition = oPosition - iReference->m_Rect.GetTopLeft();
    return ZMERR_OK;
}

void ZM2dEntity::SetPosition(const Yx2DVector &iPosition, BOOL iHomogeneous, BOOL iKeepChildren,
                             ZM2dEntity *iReference) {
    if (iHomogeneous) {
        // Homogeneous values are accepted only while the entity uses them and has the rectangle;
        // otherwise nothing changes.
        if (!IsHomogeneousCoordinates() || !m_HomogeneousRect)
            return;
        YxRect rect = *m_HomogeneousRect;
        rect.Move(iPosition);
        SetHomogeneousRect(rect, iKeepChildren);
        return;
    }
    if (IsHomogeneousCoordinates())
        ModifyFlags(ZM_2DENTITY_UPDATEHOMOGENEOUSCOORD);
    YxRect rect = m_Rect;
    rect.Move(iReference ? iPosition + iReference->m_Rect.GetTopLeft() : iPosition);
    SetRect(rect, iKeepChildren);
}

ZMERROR ZM2dEntity::GetSize(Yx2DVector &oSize, BOOL iHomogeneous) {
    if (iHomogeneous) {
        if (!IsHomogeneousCoordinates() || !m_HomogeneousRect)
            return ZMERR_INVALIDPARAMETER;
        oSize = m_HomogeneousRect->GetSize();
        return ZMERR_OK;
    }
    oSize = m_Rect.GetSize();
    return ZMERR_OK;
}

void ZM2dEntity::SetSize(const Yx2DVector &iSize, BOOL iHomogeneous, BOOL iKeepChildren) {
    if (iHomogeneous) {
        if (!IsHomogeneousCoordinates() || !m_HomogeneousRect)
            return;
        YxRect rect = *m_HomogeneousRect;
        rect.SetSize(iSize);
        SetHomogeneousRect(rect, iKeepChildren);
        return;
    }
    if (IsHomogeneousCoordinates())
        ModifyFlags(ZM_2DENTITY_UPDATEHOMOGENEOUSCOORD);
    // Works on a copy because SetRect needs the old m_Rect to reposition the children.
    YxRect rect = m_Rect;
    rect.SetSize(iSize);
    SetRect(rect, iKeepChildren);
}

ZMERROR ZM2dEntity::SetHomogeneousRect(const YxRect &iRect, BOOL iKeepChildren) {
    if (!IsHomogeneousCoordinates() || !m_HomogeneousRect)
        return ZMERR_INVALIDPARAMETER;
    *m_HomogeneousRect = iRect;
    // SetRect works the fractions out again from these pixels. If the reference is empty it
    // returns early, and the fractions assigned above stand until there is a size to apply them
    // to.
    SetRect(PixelsFromHomogeneous(iRect), iKeepChildren);
    return ZMERR_OK;
}

ZMERROR ZM2dEntity::GetHomogeneousRect(YxRect &oRect) {
    if (IsHomogeneousCoordinates() && m_HomogeneousRect)
        oRect = *m_HomogeneousRect;
    return ZMERR_OK;
}

// Switching converts the present rectangle, so that the entity keeps its place. Turning the mode
// on when it is already on changes nothing, which protects the stored fractions from being rebuilt
// from pixels.
void ZM2dEntity::SetHomogeneousCoordinates(BOOL iCoord) {
    YxRect reference;
    GetReferenceRect(reference);
    if (iCoord) {
        if (IsHomogeneousCoordinates())
            return;
        ModifyFlags(ZM_2DENTITY_USEHOMOGENEOUSCOORD | ZM_2DENTITY_UPDATEHOMOGENEOUSCOORD);
        if (!m_HomogeneousRect)
            m_HomogeneousRect = new YxRect;
        *m_HomogeneousRect = m_Rect;
        m_HomogeneousRect->TransformToHomogeneous(reference);
        return;
    }
    ModifyFlags(0, ZM_2DENTITY_USEHOMOGENEOUSCOORD);
    if (!m_HomogeneousRect)
        return;
    // The fractions are the source here, so m_Rect is computed afresh from them before they are
    // freed.
    m_Rect = *m_HomogeneousRect;
    m_Rect.TransformFromHomogeneous(reference);
    delete m_HomogeneousRect;
    m_HomogeneousRect = nullptr;
}

void ZM2dEntity::GetExtents(YxRect &oSourceRect, YxRect &oRect) {
    oSourceRect = m_ClippedSourceRect;
    oRect = m_ClippedRect;
}

void ZM2dEntity::SetExtents(const YxRect &iSourceRect, const YxRect &iRect) {
    m_ClippedSourceRect = iSourceRect;
    m_ClippedRect = iRect;
}

// Hierarchy.

BOOL ZM2dEntity::SetParent(ZM2dEntity *iParent) {
    if (iParent && IsAncestorOrSelf(iParent))
        return FALSE;
    ZM2dEntity *back, *fore;
    GetLayerRoots(back, fore);
    // Has to come before m_Parent changes, since the old parent is what leads to the old list.
    LeaveLists();
    const BOOL toRoot = iParent && iParent->IsRoot();
    if (iParent && !toRoot) {
        InsertInto(iParent);
        // A child takes the layer of its parent.
        SwitchFlag(ZM_2DENTITY_BACKGROUND, iParent->IsBackground());
        m_Parent = iParent;
        return TRUE;
    }
    // Direct children of a root are stored in its list but keep a null m_Parent.
    m_Parent = nullptr;
    ZM2dEntity *target = toRoot ? iParent : IsBackground() ? back : fore;
    if (target)
        InsertInto(target);
    return TRUE;
}

ZM2dEntity *ZM2dEntity::GetChild(int iIndex) const {
    return iIndex >= 0 && iIndex < m_Children.Size() ? EntityAt(m_Children, iIndex) : nullptr;
}

// Steps through the tree below this entity, parents before children. Start with null and pass in
// the previous result until null comes back. For children A and B, with A1 under A, the calls give
// A, A1, B and null.
ZM2dEntity *ZM2dEntity::HierarchyParser(ZM2dEntity *iCurrent) {
    if (!iCurrent)
        return GetChild(0);
    if (iCurrent->GetChildrenCount() > 0)
        return iCurrent->GetChild(0);
    for (ZM2dEntity *node = iCurrent; node != this;) {
        // The layer root stands in for the null m_Parent of a top-level entity, so the walk also
        // works when this is a root.
        ZM2dEntity *holder = node->m_Parent ? node->m_Parent : node->LayerRoot();
        if (!holder)
            return nullptr;
        ZMObject **it = holder->m_Children.Find(node);
        if (it == holder->m_Children.End())
            return nullptr;
        if (it + 1 != holder->m_Children.End())
            return static_cast<ZM2dEntity *>(*(it + 1));
        // The node was the last in its list, so the search goes on with the next sibling of its
        // holder. Reaching this ends the walk.
        node = holder;
    }
    return nullptr;
}

void ZM2dEntity::SetBackground(BOOL iBack) {
    // An entity with a parent follows the parent's layer and cannot change it alone.
    if (m_Parent || IsBackground() == (iBack != FALSE))
        return;
    SetParent(iBack ? BackRoot() : ForeRoot());
    // SetParent leaves the background flag alone when the target is a root, so the entity and its
    // descendants are switched here.
    SetBackgroundRecursive(iBack);
}

void ZM2dEntity::SetBackgroundRecursive(BOOL iBack) {
    SwitchFlag(ZM_2DENTITY_BACKGROUND, iBack);
    for (int i = 0; i < m_Children.Size(); ++i)
        EntityAt(m_Children, i)->SetBackgroundRecursive(iBack);
}
