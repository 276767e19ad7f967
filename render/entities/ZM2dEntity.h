#pragma once
// The 2D entity (class ZMCID_2DENTITY): a rectangle on the screen, drawn
// under or over the 3D scene with a material's texture, in a hierarchy of 2D
// entities ordered by z-order among siblings. Children lie in the pixel space
// of their parent's rectangle and follow it by their stick flags when it is
// resized. A rectangle may be kept in homogeneous coordinates relative to a
// reference rectangle (the parent's, or the main render context's window or
// view). Every entity without a parent sits in the list of one of the render
// manager's two roots, "2DRootBack" and "2DRootFore", by its background flag;
// a root is never recorded as a parent. Each frame the roots render their
// lists: every entity clips its rectangle (and the matching part of its
// source rectangle) to the screen, draws itself and its children, and
// answers mouse picks from the extents of the last frame.

#include "foundation/geometry/YxRect.h"
#include "foundation/math/YxVector.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMRenderObject.h"

class ZMMaterial;
namespace ZM2_3D {
class ZMRenderContext;
}

enum ZM_2DENTITY_FLAGS : ZMDWORD {
    // Carried the visibility in data older than version 5.
    ZM_2DENTITY_RESERVED3 = 0x1,
    ZM_2DENTITY_POSITIONCHANGED = 0x2,
    ZM_2DENTITY_SIZECHANGED = 0x4,
    ZM_2DENTITY_USESIZE = 0x8,
    ZM_2DENTITY_ZORMANEL = 0x10,
    // Only the source rectangle of the texture or image is drawn.
    ZM_2DENTITY_USESRCRECT = 0x20,
    // The entity and its subtree belong to the background layer.
    ZM_2DENTITY_BACKGROUND = 0x40,
    ZM_2DENTITY_NOTPICKABLE = 0x80,
    // The rectangle is relative to the camera view rather than the whole context.
    ZM_2DENTITY_RATIOOFFSET = 0x100,
    // The homogeneous rectangle is authoritative.
    ZM_2DENTITY_USEHOMOGENEOUSCOORD = 0x200,
    // Clipped to the camera view (else to the whole context), drawn with the viewport unchanged.
    ZM_2DENTITY_CLIPTOCAMERAVIEW = 0x400,
    // The pixel rectangle changed: the next extents update recomputes the homogeneous one.
    ZM_2DENTITY_UPDATEHOMOGENEOUSCOORD = 0x800,
    // Clipped to the parent's extents; not rendered when the parent is off screen.
    ZM_2DENTITY_CLIPTOPARENT = 0x1000,
    // Saved data only: source rectangle, z-order and parent present.
    ZM_2DENTITY_RESERVED0 = 0x10000,
    ZM_2DENTITY_RESERVED1 = 0x20000,
    ZM_2DENTITY_RESERVED2 = 0x40000,
    // Distances to the parent's edges kept when the parent is resized.
    ZM_2DENTITY_STICKLEFT = 0x80000,
    ZM_2DENTITY_STICKRIGHT = 0x100000,
    ZM_2DENTITY_STICKTOP = 0x200000,
    ZM_2DENTITY_STICKBOTTOM = 0x400000,
};

class ZM2dEntity : public ZMRenderObject {
public:
    // The object typed as this class when it is one or derives from it, else null.
    static ZM2dEntity *Cast(ZMObject *iO) {
        return ZMIsChildClassOf(iO, ZMCID_2DENTITY) ? static_cast<ZM2dEntity *>(iO) : nullptr;
    }
    ZM_DECLARE_CLASS(ZM2dEntity)
    // Options 1 "Material" and 2 "Children" in the copy, delete and save modes.
    static const char *GetDependencies(int iOption, int iMode);
    static int GetDependenciesCount(int iMode);

    explicit ZM2dEntity(ZMContext *iContext = nullptr, const char *iName = nullptr);
    // Leaves every list it is in and sets its children free.
    ~ZM2dEntity() override;

    // Object operations.
    // TRUE when an ancestor is hierarchically hidden.
    BOOL IsHiddenByParent() override;
    // Adds the material (save flag 0x200000) and the children (0x400000) to the file.
    void PreSave(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    // A loaded child joins its parent's children and leaves the render contexts' roots.
    void PostLoad() override;
    // Surviving children go to the nearest surviving ancestor; the roots stay whole.
    void PreDelete() override;
    // Forgets a material being deleted.
    void CheckPreDeletion() override;
    int GetMemoryOccupation() override;
    ZMERROR PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller = TRUE) override;
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;
    BOOL IsRenderRoot() override { return m_Parent == nullptr; }
    // Stores the z-order and sorts the list that holds the entity again.
    void SetZOrder(int iZOrder) override;
    int GetZOrder() override { return m_ZOrder; }

    // Position and size; hom selects the homogeneous rectangle
    // (ZMERR_INVALIDPARAMETER when there is none), ref makes the position
    // relative to another entity's rectangle.
    virtual ZMERROR GetPosition(Yx2DVector &oPosition, BOOL iHomogeneous = FALSE,
                                ZM2dEntity *iReference = nullptr);
    virtual void SetPosition(const Yx2DVector &iPosition, BOOL iHomogeneous = FALSE,
                             BOOL iKeepChildren = FALSE, ZM2dEntity *iReference = nullptr);
    virtual ZMERROR GetSize(Yx2DVector &oSize, BOOL iHomogeneous = FALSE);
    virtual void SetSize(const Yx2DVector &iSize, BOOL iHomogeneous = FALSE, BOOL iKeepChildren = FALSE);
    // Repositions the children by their stick flags unless told to keep them.
    virtual void SetRect(const YxRect &iRect, BOOL iKeepChildren = FALSE);
    virtual void GetRect(YxRect &oRect) const { oRect = m_Rect; }
    virtual ZMERROR SetHomogeneousRect(const YxRect &iRect, BOOL iKeepChildren = FALSE);
    // Always 0; the output is untouched without a homogeneous rectangle.
    virtual ZMERROR GetHomogeneousRect(YxRect &oRect);
    virtual void SetSourceRect(YxRect &iRect) { m_SourceRect = iRect; }
    virtual void GetSourceRect(YxRect &oRect) { oRect = m_SourceRect; }
    virtual void UseSourceRect(BOOL iUse = TRUE) { SwitchFlag(ZM_2DENTITY_USESRCRECT, iUse); }
    virtual BOOL IsUsingSourceRect() { return HasFlag(ZM_2DENTITY_USESRCRECT); }
    virtual void SetPickable(BOOL iPick = TRUE) { SwitchFlag(ZM_2DENTITY_NOTPICKABLE, !iPick); }
    virtual BOOL IsPickable() { return !HasFlag(ZM_2DENTITY_NOTPICKABLE); }
    // Only a top-level entity changes layer, with its whole subtree.
    virtual void SetBackground(BOOL iBack = TRUE);
    virtual BOOL IsBackground() const { return HasFlag(ZM_2DENTITY_BACKGROUND); }
    virtual void SetClipToParent(BOOL iClip = TRUE) { SwitchFlag(ZM_2DENTITY_CLIPTOPARENT, iClip); }
    virtual BOOL IsClipToParent() { return HasFlag(ZM_2DENTITY_CLIPTOPARENT); }
    virtual void SetFlags(ZMDWORD iFlags) { m_Flags = iFlags; }
    // (flags OR add) AND NOT remove.
    virtual void ModifyFlags(ZMDWORD iAdd, ZMDWORD iRemove = 0) { m_Flags = (m_Flags | iAdd) & ~iRemove; }
    virtual ZMDWORD GetFlags() const { return m_Flags; }
    virtual void EnableRatioOffset(BOOL iRatio = TRUE) { SwitchFlag(ZM_2DENTITY_RATIOOFFSET, iRatio); }
    virtual BOOL IsRatioOffset() { return HasFlag(ZM_2DENTITY_RATIOOFFSET); }

    // Hierarchy. FALSE for the entity itself or one of its ancestors; null
    // or a root makes it a top-level entity of a layer.
    virtual BOOL SetParent(ZM2dEntity *iParent);
    virtual ZM2dEntity *GetParent() const { return m_Parent; }
    virtual int GetChildrenCount() const { return m_Children.Size(); }
    // A top-level entity leaves the root's list that holds it (a render
    // context dropping it); nothing for an entity with a parent.
    void LeaveRoot() {
        if (!m_Parent)
            LeaveLists();
    }
    // The i-th child in z-order; null outside [0, count).
    virtual ZM2dEntity *GetChild(int iIndex) const;
    // Depth-first pre-order walk of the subtree: null starts it, null ends it.
    virtual ZM2dEntity *HierarchyParser(ZM2dEntity *iCurrent);

    virtual void SetMaterial(ZMMaterial *iMaterial) { m_Material = iMaterial; }
    virtual ZMMaterial *GetMaterial() { return m_Material; }
    virtual void SetHomogeneousCoordinates(BOOL iCoord = TRUE);
    virtual BOOL IsHomogeneousCoordinates() { return HasFlag(ZM_2DENTITY_USEHOMOGENEOUSCOORD); }
    virtual void EnableClipToCamera(BOOL iClip = TRUE) { SwitchFlag(ZM_2DENTITY_CLIPTOCAMERAVIEW, iClip); }
    virtual BOOL IsClippedToCamera() { return HasFlag(ZM_2DENTITY_CLIPTOCAMERAVIEW); }

    // This entity and its subtree, in z-order.
    virtual ZMERROR Render(ZM2_3D::ZMRenderContext *iRenderContext);
    // This entity only: its material as a screen-aligned quad.
    virtual ZMERROR Draw(ZM2_3D::ZMRenderContext *iRenderContext);
    // As the last extents update computed them.
    virtual void GetExtents(YxRect &oSourceRect, YxRect &oRect);
    virtual void SetExtents(const YxRect &iSourceRect, const YxRect &iRect);
    virtual void RestoreInitialSize() {}

    // The rectangle the homogeneous rectangle is relative to, moved to the origin.
    void GetReferenceRect(YxRect &oRect);
    // The pixel rectangle from the homogeneous one, when it is authoritative.
    void UpdateFromHomogeneous();
    void SetBackgroundRecursive(BOOL iBack);
    // The clipped rectangle and source rectangle of this frame; FALSE off screen.
    BOOL UpdateExtents(ZM2_3D::ZMRenderContext *iRenderContext);
    // The topmost entity of the subtree under the point (client pixels).
    ZM2dEntity *Pick(const Yx2DVector &iPoint, BOOL iIgnoreUnpickable = FALSE);

protected:
    BOOL HasFlag(ZMDWORD iFlag) const { return (m_Flags & iFlag) != 0; }
    void SwitchFlag(ZMDWORD iFlag, BOOL iOn) { ModifyFlags(iOn ? iFlag : 0, iOn ? 0 : iFlag); }
    // The clipped rectangles of this frame.
    const YxRect &GetClippedRect() const { return m_ClippedRect; }
    const YxRect &GetClippedSourceRect() const { return m_ClippedSourceRect; }
    // The source rectangle a frame uses when ZM_2DENTITY_USESRCRECT is off.
    virtual YxRect DefaultSourceRect() { return YxRect(0.0f, 0.0f, 1.0f, 1.0f); }

private:
    // The render manager's roots whatever the render contexts; null without them.
    ZM2dEntity *BackRoot() const;
    ZM2dEntity *ForeRoot() const;
    BOOL IsRoot() const;
    // The roots a top-level entity may be listed in: none without a main render context.
    BOOL GetLayerRoots(ZM2dEntity *&oBack, ZM2dEntity *&oFore) const;
    // The list holding the entity: its parent's children or its layer's root's; null for none.
    XObjectPointerArray *HoldingList();
    ZM2dEntity *LayerRoot() const;
    void LeaveLists();
    void InsertInto(ZM2dEntity *iHolder);
    // Ascending z-order; equal z-orders keep their order.
    static void SortByZOrder(XObjectPointerArray &ioList);
    BOOL IsAncestorOrSelf(const ZM2dEntity *iEntity) const;
    ZM2dEntity *NearestSurvivingAncestor() const;
    void RepositionChildren(const YxRect &iOld, const YxRect &iNew);
    YxRect PixelsFromHomogeneous(const YxRect &iHomogeneous);
    void LoadCurrent(ZMStateChunk *iChunk, ZMFile *iFile);
    void LoadOld(ZMStateChunk *iChunk);
    BOOL IsOffScreen(ZM2_3D::ZMRenderContext *iRenderContext, BOOL iOnScreen);
    BOOL IsPickHit(const Yx2DVector &iPoint, BOOL iIgnoreUnpickable);
    BOOL IsInCurrentScene();
    void DrawOutline(ZM2_3D::ZMRenderContext *iRenderContext);

    YxRect m_Rect;
    YxRect *m_HomogeneousRect = nullptr;
    YxRect m_ClippedRect;
    YxRect m_ClippedSourceRect;
    ZMDWORD m_Flags;
    ZM2dEntity *m_Parent = nullptr;
    ZMMaterial *m_Material = nullptr;
    XObjectPointerArray m_Children;
    YxRect m_SourceRect;
    int m_ZOrder = 0;
};
