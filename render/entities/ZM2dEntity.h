#pragma once
// The 2D entity (class ZMCID_2DENTITY): a rectangle on the screen in a
// hierarchy of 2D entities, drawn in the background or the foreground
// layer. This is the part the render engine needs so far: flags, size and
// the parent and children links; drawing, picking and homogeneous
// coordinates come with the entity's own rendering.

#include "foundation/geometry/YxRect.h"
#include "foundation/math/YxVector.h"
#include "render/entities/ZMRenderObject.h"

enum ZM_2DENTITY_FLAGS : ZMDWORD {
    ZM_2DENTITY_STICKLEFT = 0x1,
    ZM_2DENTITY_BACKGROUND = 0x40,
    ZM_2DENTITY_RATIOOFFSET = 0x100,
    ZM_2DENTITY_CLIPTOCAMERAVIEW = 0x400,
    ZM_2DENTITY_STICKTOP = 0x80000,
    ZM_2DENTITY_RESERVED3 = 0x200000,
};

class ZM2dEntity : public ZMRenderObject {
public:
    ZM_DECLARE_CLASS(ZM2dEntity)

    explicit ZM2dEntity(ZMContext *iContext = nullptr, const char *iName = nullptr);

    // The behavioral object's chunk inside one of this class.
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    // Leaves the parent and sets the children free.
    ~ZM2dEntity() override;

    void SetFlags(ZMDWORD iFlags) { m_Flags = iFlags; }
    // (flags OR add) AND NOT remove.
    void ModifyFlags(ZMDWORD iAdd, ZMDWORD iRemove = 0) { m_Flags = (m_Flags | iAdd) & ~iRemove; }
    ZMDWORD GetFlags() const { return m_Flags; }
    BOOL IsBackground() const { return (m_Flags & ZM_2DENTITY_BACKGROUND) != 0; }

    // Width and height of the rectangle. Homogeneous coordinates are not
    // kept yet: asking for them gives ZMERR_INVALIDPARAMETER.
    ZMERROR GetSize(Yx2DVector &oSize, BOOL iHomogeneous = FALSE) const;
    // Keeps the left and top; a homogeneous size changes nothing.
    void SetSize(const Yx2DVector &iSize, BOOL iHomogeneous = FALSE, BOOL iKeepChildren = FALSE);
    void GetRect(YxRect &oRect) const { oRect = m_Rect; }

    // Refuses the entity itself and its descendants (FALSE); null makes it
    // a top-level entity.
    BOOL SetParent(ZM2dEntity *iParent);
    ZM2dEntity *GetParent() const { return m_Parent; }
    int GetChildrenCount() const { return m_Children.Size(); }
    // The index must be below the count.
    ZM2dEntity *GetChild(int iIndex) const { return static_cast<ZM2dEntity *>(m_Children[iIndex]); }

    // Draws the entity's hierarchy; an entity draws nothing of its own yet,
    // only its children, in order.
    virtual void Render(ZMRenderContext *iRenderContext);

private:
    BOOL IsAncestorOrSelf(const ZM2dEntity *iEntity) const;

    ZMDWORD m_Flags;
    YxRect m_Rect;
    ZM2dEntity *m_Parent = nullptr;
    XObjectPointerArray m_Children;
};
