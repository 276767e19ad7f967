#pragma once
// The place (class ZMCID_PLACE): a 3D entity standing for a region of the
// world. The entities under it have it as their reference place, and places
// are linked to their neighbours by portals: each link names the
// neighbouring place and, optionally, the portal entity (one carrying
// ZM_3DENTITY_PORTAL) it is seen through. Links are kept symmetric: when A
// holds (B, P), B holds (A, P). A place is always a root, and its saved
// state holds only its behavioral-object part and its place data.

#include "foundation/geometry/YxRect.h"
#include "render/entities/ZM3dEntity.h"

class ZMPlace;

struct ZMPortalLink {
    ZMPlace *place;
    // Null for a link without portal entity.
    ZM3dEntity *portal;
};

class ZMPlace : public ZM3dEntity {
public:
    // The object typed as this class when it is one or derives from it, else null.
    static ZMPlace *Cast(ZMObject *iO) {
        return ZMIsChildClassOf(iO, ZMCID_PLACE) ? static_cast<ZMPlace *>(iO) : nullptr;
    }
    ZM_DECLARE_CLASS(ZMPlace)
    // Option 1 "Portals" in the copy, delete and save modes.
    static const char *GetDependencies(int iOption, int iMode);
    static int GetDependenciesCount(int iMode);

    explicit ZMPlace(ZMContext *iContext = nullptr, const char *iName = nullptr);

    void PreSave(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    // Drops the links whose place or portal is being deleted.
    void CheckPreDeletion() override;
    // Forgets the stored ids of objects that no longer exist.
    void CheckPostDeletion() override;
    int GetMemoryOccupation() override;
    BOOL IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) override;
    ZMERROR PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller = TRUE) override;
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;
    // The children leave the scene too.
    ZMERROR RemoveFromScene(ZMScene *iScene, BOOL iDependencies = TRUE) override;

    // Refused: 0, nothing changes.
    BOOL SetParent(ZM3dEntity *iParent, BOOL iKeepWorldPos = TRUE) override;
    // The box of the place with everything under it. Computed from the
    // entities themselves: the scene graph asks entities for this box when
    // it builds the hierarchical one.
    const YxBbox &GetBoundingBox(BOOL iLocal = FALSE) override;

    virtual ZMObject *GetLinkedObject();
    virtual void SetLinkedObject(ZMObject *iObject);
    // Links this place and iPlace through iPortal (which must carry
    // ZM_3DENTITY_PORTAL when given), on both sides. Nothing for a null
    // place, a link already there, or when a link to iPlace without portal
    // exists.
    virtual void AddPortal(ZMPlace *iPlace, ZM3dEntity *iPortal);
    // Removes the link on both sides; links that do not exist are skipped.
    virtual void RemovePortal(ZMPlace *iPlace, ZM3dEntity *iPortal);
    virtual int GetPortalCount() const { return m_Portals.Size(); }
    // The neighbouring place of link i, its portal into oPortal when given;
    // null (oPortal untouched) outside the links.
    virtual ZMPlace *GetPortal(int iIndex, ZM3dEntity **oPortal = nullptr) const;
    // For the portal culling to fill and read; not saved.
    virtual YxRect &ViewportClip() { return m_ViewportClip; }
    // The best-fit box (matrix mapping the cube -1..1 onto it) of the mesh
    // vertices this place and iOther share within 0.1; FALSE when they share
    // none.
    virtual BOOL ComputeBestFitBBox(ZMPlace *iOther, YxMatrix &oBoxMatrix);

private:
    ZMPortalLink *FindLink(ZMPlace *iPlace, ZM3dEntity *iPortal);
    BOOL HasLinkTo(const ZMObject *iObject) const;
    void EraseLink(ZMPlace *iPlace, ZM3dEntity *iPortal);

    XSArray<ZMPortalLink> m_Portals;
    ZM_ID m_SecondLinkedObject = 0;
    ZM_ID m_LinkedObject = 0;
    YxRect m_ViewportClip;
    YxBbox m_PlaceBox;
};
