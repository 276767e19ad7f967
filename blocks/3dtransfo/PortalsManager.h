#pragma once
// The portals manager of the "3DTransfo" library, one per context. Before
// every rendered frame it hides what the camera cannot see: the places
// (those with portals) not reached through a chain of portals from the
// place the camera stands in, the "TransPlace" objects outside the screen
// area their place is seen through, and the objects wholly behind an
// entity carrying the "Occluder" attribute. The place pass runs while the
// "Portal Management" block keeps it active; the occluder pass whenever
// occluders exist. What the pass hides one frame it shows again the next.
//
// Screen rectangles are in unit viewport coordinates, (0,0)-(1,1) being
// the whole view; a place's clip rectangle all zero means none.

#include "blocks/3dtransfo/OccluderHull.h"
#include "engine/core/ZMBaseManager.h"
#include "engine/core/ZMObject.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XHashTable.h"
#include "foundation/geometry/YxGeometry.h"
#include "foundation/geometry/YxRect.h"
#include "foundation/math/YxMatrix.h"

class XObjectArray;
class ZM3dEntity;
class ZMBehavior;
class ZMCamera;
class ZMGroup;
class ZMMesh;
class ZMPlace;
class YxFrustum;

constexpr ZMGUID ZM_PORTALSMANAGER_GUID(0x2AF20FE2, 0x3C0570A7);

class PortalsManager : public ZMBaseManager {
public:
    // Registers itself with the context.
    explicit PortalsManager(ZMContext *iContext);
    ~PortalsManager() override;

    // Registers "Occluder" and forgets the hulls and the hidden objects.
    ZMERROR OnZMInit() override;
    ZMERROR PostClearAll() override;
    // Switched off, settings forgotten, everything the pass hid shown.
    ZMERROR OnReset() override;
    // While active: every place with portals and every TransPlace object
    // shown, the clip rectangles cleared.
    ZMERROR OnPause() override;
    ZMERROR PreSave() override;
    // The hulls of every occluder.
    ZMERROR PostLoad() override;
    ZMERROR SequenceToBeDeleted(ZM_ID *iIDs, int iCount) override;
    // The occluder pass, then the place pass while active and playing.
    ZMERROR OnPreRender(ZMRenderContext *iRenderContext) override;
    ZMDWORD GetValidFunctionsMask() override { return 0x40CA61; }

    // Creates one portal entity "Portal A-B" between each two places whose
    // boxes meet or come within 0.1 on every axis and that are not linked
    // yet, A coming first in the context's order.
    virtual void AutoCreatePortals();

    // With 0 every place with portals is shown.
    void SetActive(int iActive);
    int IsActive() const { return m_Active; }
    // Shows every object the occluder pass hid and empties the list.
    void RestoreHiddenObjects();
    const XObjectPointerArray &GetHiddenObjects() const { return m_HiddenObjects; }

    // The settings "Portal Management" gives every frame it runs; null for none.
    void SetTraversalDepth(int iDepth) { m_TraversalDepth = iDepth; }
    int GetTraversalDepth() const { return m_TraversalDepth; }
    void SetDebugCameras(ZMGroup *iGroup);
    void SetBehavior(ZMBehavior *iBehavior);
    ZMBehavior *GetBehavior() const;

    // The hull of the entity's occluder mesh (its "Occluder" value, else
    // its current mesh), built on first use; null without a mesh.
    OccluderHull *GetOccluderHull(ZM3dEntity *iEntity);
    int GetOccluderAttribute() const { return m_OccluderAttribute; }
    int GetHullCount() const { return m_Hulls.Size(); }

private:
    struct MeshHash {
        DWORD operator()(ZMMesh *iMesh) const { return DWORD(reinterpret_cast<uintptr_t>(iMesh) >> 4); }
    };
    using HullCache = XHashTable<ZMMesh *, OccluderHull *, MeshHash>;

    void ClearHulls();
    void Initialise();
    // The places with portals, in the context's order.
    void CollectPortalPlaces();
    void ShowManagedPlaces();
    // The group when every member is a 3D entity; null otherwise, the
    // console told once for the frame.
    ZMGroup *ValidTransPlaceGroup();
    void BeginPlacePass();
    void ProcessCamera(ZMCamera *iCamera);
    void Traverse(ZMPlace *iPlace, int iDepth, const YxRect &iRect);
    void ShowTransPlaceMembers(ZMPlace *iPlace, const YxRect &iRect);
    void TraversePortals(ZMPlace *iPlace, ZMPlace *iPrevious, int iDepth, const YxRect &iRect);
    // The projection of the box through the matrix into the unit viewport,
    // clipped to the rectangle; FALSE when nothing is left.
    static BOOL ProjectClipped(const YxMatrix &iMatrix, const YxBbox &iBox, const YxRect &iClip,
                               YxRect &oRect);
    static void AppendOnce(XObjectArray *ioArray, ZM_ID iID);

    void OccluderPass(ZMRenderContext *iRenderContext);
    void VisitForOccluder(ZM3dEntity *iObject, ZM3dEntity *iOccluder);
    BOOL IsOccluded(ZM3dEntity *iObject) const;
    BOOL IsBehindEveryPlane(const YxBbox &iBox) const;
    void HideForFrame(ZM3dEntity *iObject, ZM_OBJECT_SHOWOPTION iHow);

    int m_Active = 0;
    int m_TraversalDepth = 0;
    // Ids, resolved when used: the objects may go at any time.
    ZM_ID m_DebugCameras = 0;
    ZM_ID m_Behavior = 0;
    // The last TransPlace group the pass accepted.
    ZM_ID m_TransPlace = 0;
    HullCache m_Hulls{16};
    int m_OccluderAttribute = -1;
    XObjectPointerArray m_HiddenObjects;
    XArrayVector m_SilhouettePoints;
    XArray<YxPlane> m_OcclusionPlanes;
    XArray<ZMPlace *> m_Path;
    YxMatrix m_ViewProjection;

    // Valid during one place pass only.
    XArray<ZMPlace *> m_PortalPlaces;
    XObjectArray *m_CurrentPlaces = nullptr;
    XObjectArray *m_RenderedPlaces = nullptr;
    XObjectArray *m_RenderedTransPlace = nullptr;
    ZMGroup *m_TransPlaceGroup = nullptr;
    BOOL m_UseDebugCameras = FALSE;
};
