// The portals manager's callbacks, its place pass and the automatic portals.

#include "blocks/3dtransfo/PortalsManager.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMObjectArrays.h"
#include "engine/core/ZMRenderContext.h"
#include "engine/core/ZMScene.h"
#include "foundation/geometry/YxBoxProjection.h"
#include "foundation/geometry/YxIntersect.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMPlace.h"
#include "render/meshes/ZMMesh.h"

#include <string>

namespace {

// While active and playing, hides each place that has portals before a frame, then shows again
// what a camera can see through them. BeginPlacePass gathers and hides the places, ProcessCamera
// finds those the camera stands in, and Traverse and TraversePortals call each other along the
// portals, narrowing the screen rectangle at each portal entity. Settings, hulls and hidden
// objects last between frames; the output collections and the TransPlace group are held for one
// pass. The pause, reset and save callbacks undo hiding, and AutoCreatePortals links places whose
// boxes touch.
const YxRect kWholeView(0, 0, 1, 1);
// Boxes this close on every axis count as touching for the automatic portals.
constexpr float kTouchDistance = 0.1f;

template <class T> T *ObjectOf(ZMContext *iContext, ZM_ID iID, ZM_CLASSID iClass) {
    ZMObject *object = iContext->GetObject(iID);
    return ZMIsChildClassOf(object, iClass) ? static_cast<T *>(object) : nullptr;
}

const char *NameOf(ZMObject *iObject) {
    return iObject->GetName() ? iObject->GetName() : "";
}

ZM_ID IdOf(ZMObject *iObject) {
    return iObject ? iObject->GetID() : 0;
}

BOOL BoxesTouch(const YxBbox &iA, const YxBbox &iB) {
    for (int axis = 0; axis < 3; ++axis)
        if (!(iA.Max[axis] + kTouchDistance >= iB.Min[axis] && iB.Max[axis] + kTouchDistance >= iA.Min[axis]))
            return FALSE;
    return TRUE;
}

BOOL ListsPlace(ZMPlace *iPlace, ZMPlace *iNeighbour) {
    for (int i = 0; i < iPlace->GetPortalCount(); ++i)
        if (iPlace->GetPortal(i) == iNeighbour)
            return TRUE;
    return FALSE;
}

void PushOutput(ZMBehavior *iBehavior, int iPosition) {
    if (ZMParameterOut *output = iBehavior->GetOutputParameter(iPosition))
        output->DataChanged();
}

// The output's collection, emptied; null when the behavior has none there.
XObjectArray *EmptiedCollection(ZMBehavior *iBehavior, int iPosition) {
    ZMParameterOut *output = iBehavior->GetOutputParameter(iPosition);
    XObjectArray *array = nullptr;
    if (!output || output->GetGUID() != GUID_OBJECTARRAY ||
        iBehavior->GetOutputParameterValue(iPosition, &array) != ZMERR_OK || !array)
        return nullptr;
    array->Resize(0);
    return array;
}

} // namespace

PortalsManager::PortalsManager(ZMContext *iContext)
    : ZMBaseManager(iContext, ZM_PORTALSMANAGER_GUID, "Portals Manager") {
    iContext->RegisterNewManager(this);
}

PortalsManager::~PortalsManager() {
    ClearHulls();
}

void PortalsManager::ClearHulls() {
    for (HullCache::Iterator it = m_Hulls.Begin(); it != m_Hulls.End(); ++it)
        delete it->value;
    m_Hulls.Clear();
}

void PortalsManager::Initialise() {
    if (ZMAttributeManager *attributes = m_Context->GetAttributeManager()) {
        m_OccluderAttribute = attributes->RegisterAttributeType("Occluder", GUID_MESH, ZMCID_3DENTITY, 0x20);
        attributes->SetAttributeCategory(m_OccluderAttribute, "Optimizations");
    }
    ClearHulls();
    // Emptied without a Show, unlike RestoreHiddenObjects: after a clear these pointers may refer
    // to objects that are gone.
    m_HiddenObjects.Resize(0);
}

ZMERROR PortalsManager::OnZMInit() {
    Initialise();
    return ZMERR_OK;
}

ZMERROR PortalsManager::PostClearAll() {
    Initialise();
    return ZMERR_OK;
}

ZMERROR PortalsManager::OnReset() {
    // OnPause must come first: it returns at once when m_Active is 0 and finds the group to show
    // through m_TransPlace, both cleared below.
    if (m_Active)
        OnPause();
    m_Active = 0;
    m_TraversalDepth = 0;
    m_DebugCameras = 0;
    m_Behavior = 0;
    m_TransPlace = 0;
    // OnPause does this only while active, but the occluder pass also hides objects when the place
    // pass is off.
    RestoreHiddenObjects();
    return ZMERR_OK;
}

ZMERROR PortalsManager::OnPause() {
    if (!m_Active)
        return ZMERR_OK;
    CollectPortalPlaces();
    for (int i = 0; i < m_PortalPlaces.Size(); ++i) {
        m_PortalPlaces[i]->Show(ZMSHOW);
        m_PortalPlaces[i]->ViewportClip() = YxRect();
    }
    if (auto *group = ObjectOf<ZMGroup>(m_Context, m_TransPlace, ZMCID_GROUP))
        for (int i = 0; i < group->GetObjectCount(); ++i)
            if (ZMBeObject *member = group->GetObject(i))
                member->Show(ZMSHOW);
    RestoreHiddenObjects();
    return ZMERR_OK;
}

ZMERROR PortalsManager::PreSave() {
    // Hiding meant for one frame would otherwise be saved as the objects' own state.
    RestoreHiddenObjects();
    return ZMERR_OK;
}

ZMERROR PortalsManager::SequenceToBeDeleted(ZM_ID *iIDs, int iCount) {
    ZMCheckObjects(m_HiddenObjects);
    // A hull is known by its mesh's address, which a later mesh may take.
    for (int i = 0; i < iCount; ++i) {
        auto *mesh = ObjectOf<ZMMesh>(m_Context, iIDs[i], ZMCID_MESH);
        HullCache::Iterator it = mesh ? m_Hulls.Find(mesh) : m_Hulls.End();
        if (it != m_Hulls.End()) {
            delete it->value;
            m_Hulls.Remove(it);
        }
    }
    return ZMERR_OK;
}

void PortalsManager::SetActive(int iActive) {
    m_Active = iActive;
    if (iActive)
        return;
    // With m_Active at 0 the place pass no longer runs, so places it left hidden would stay hidden
    // if not shown here.
    CollectPortalPlaces();
    for (int i = 0; i < m_PortalPlaces.Size(); ++i)
        m_PortalPlaces[i]->Show(ZMSHOW);
}

void PortalsManager::RestoreHiddenObjects() {
    for (int i = 0; i < m_HiddenObjects.Size(); ++i)
        m_HiddenObjects[i]->Show(ZMSHOW);
    m_HiddenObjects.Resize(0);
}

void PortalsManager::SetDebugCameras(ZMGroup *iGroup) {
    m_DebugCameras = IdOf(iGroup);
}

void PortalsManager::SetBehavior(ZMBehavior *iBehavior) {
    m_Behavior = IdOf(iBehavior);
}

ZMBehavior *PortalsManager::GetBehavior() const {
    return ObjectOf<ZMBehavior>(m_Context, m_Behavior, ZMCID_BEHAVIOR);
}

void PortalsManager::CollectPortalPlaces() {
    m_PortalPlaces.Resize(0);
    const XArray<ZM_ID> *places = m_Context->GetObjectsListByClassID(ZMCID_PLACE);
    for (int i = 0; places && i < places->Size(); ++i) {
        auto *place = ObjectOf<ZMPlace>(m_Context, (*places)[i], ZMCID_PLACE);
        if (place && place->GetPortalCount() > 0)
            m_PortalPlaces.PushBack(place);
    }
}

// Used when the camera stands in no managed place: a traversal has nowhere to start, so everything
// is shown. The clip rectangles stay null, as BeginPlacePass left them.
void PortalsManager::ShowManagedPlaces() {
    for (int i = 0; i < m_PortalPlaces.Size(); ++i) {
        m_PortalPlaces[i]->Show(ZMSHOW);
        AppendOnce(m_RenderedPlaces, m_PortalPlaces[i]->GetID());
    }
    for (int i = 0; m_TransPlaceGroup && i < m_TransPlaceGroup->GetObjectCount(); ++i) {
        ZMBeObject *member = m_TransPlaceGroup->GetObject(i);
        member->Show(ZMSHOW);
        if (m_RenderedTransPlace)
            m_RenderedTransPlace->PushBack(member->GetID());
    }
}

ZMERROR PortalsManager::OnPreRender(ZMRenderContext *iRenderContext) {
    // Last frame's hiding is undone before anything is tested, since VisitForOccluder hides only
    // visible objects and an occluder that is still hidden would be skipped.
    RestoreHiddenObjects();
    OccluderPass(iRenderContext);
    if (!m_Active || !m_Context->IsPlaying())
        return ZMERR_OK;
    BeginPlacePass();
    if (m_UseDebugCameras) {
        auto *group = ObjectOf<ZMGroup>(m_Context, m_DebugCameras, ZMCID_GROUP);
        for (int i = 0; i < group->GetObjectCount(); ++i)
            if (ZMIsChildClassOf(group->GetObject(i), ZMCID_CAMERA))
                ProcessCamera(static_cast<ZMCamera *>(group->GetObject(i)));
    } else if (ZMRenderContext *player = m_Context->GetPlayerRenderContext()) {
        // The player's camera drives this pass, whatever context is being rendered; OccluderPass
        // uses the camera of iRenderContext instead.
        ZMObject *camera = player->GetAttachedCamera();
        if (ZMIsChildClassOf(camera, ZMCID_CAMERA))
            ProcessCamera(static_cast<ZMCamera *>(camera));
    }
    m_CurrentPlaces = m_RenderedPlaces = m_RenderedTransPlace = nullptr;
    m_TransPlaceGroup = nullptr;
    return ZMERR_OK;
}

ZMGroup *PortalsManager::ValidTransPlaceGroup() {
    ZMBehavior *behavior = GetBehavior();
    ZMObject *object = behavior ? behavior->GetInputParameterObject(2) : nullptr;
    if (!ZMIsChildClassOf(object, ZMCID_GROUP))
        return nullptr;
    auto *group = static_cast<ZMGroup *>(object);
    // One bad member refuses the whole group, because ShowTransPlaceMembers casts its members to
    // ZM3dEntity without a check.
    for (int i = 0; i < group->GetObjectCount(); ++i)
        if (!ZMIsChildClassOf(group->GetObject(i), ZMCID_3DENTITY)) {
            m_Context->OutputToConsoleEx("The TransPlace Group passed to the building block \"Portal "
                                         "Management\" contain invalid objects");
            return nullptr;
        }
    return group;
}

void PortalsManager::BeginPlacePass() {
    m_CurrentPlaces = m_RenderedPlaces = m_RenderedTransPlace = nullptr;
    m_TransPlaceGroup = nullptr;
    if (ZMBehavior *behavior = GetBehavior()) {
        m_CurrentPlaces = EmptiedCollection(behavior, 0);
        m_RenderedPlaces = EmptiedCollection(behavior, 1);
        m_RenderedTransPlace = EmptiedCollection(behavior, 2);
        m_TransPlaceGroup = ValidTransPlaceGroup();
    }
    m_TransPlace = IdOf(m_TransPlaceGroup);
    m_UseDebugCameras = ObjectOf<ZMGroup>(m_Context, m_DebugCameras, ZMCID_GROUP) != nullptr;
    CollectPortalPlaces();
    for (int i = 0; i < m_PortalPlaces.Size(); ++i) {
        m_PortalPlaces[i]->Show(ZMHIERARCHICALHIDE);
        // A null rectangle makes Traverse take the first one it gets; last frame's would otherwise
        // be merged in and the clip could only grow.
        m_PortalPlaces[i]->ViewportClip() = YxRect();
    }
    for (int i = 0; m_TransPlaceGroup && i < m_TransPlaceGroup->GetObjectCount(); ++i)
        m_TransPlaceGroup->GetObject(i)->Show(ZMHIERARCHICALHIDE);
    m_Path.Resize(0);
}

void PortalsManager::ProcessCamera(ZMCamera *iCamera) {
    // The place is judged by the centre of the near plane, not by the eye. With a front plane of 1
    // that point lies one unit ahead, so a camera just short of a doorway can already count as
    // being in the next place.
    const YxVector front(0, 0, iCamera->GetFrontPlane());
    YxVector nearPoint;
    iCamera->Transform(&nearPoint, &front);
    YxMatrix projection;
    iCamera->ComputeProjectionMatrix(projection);
    Yx3DMultiplyMatrix4(m_ViewProjection, projection, iCamera->GetInverseWorldMatrix());
    BOOL inside = FALSE;
    for (int i = 0; i < m_PortalPlaces.Size(); ++i) {
        ZMPlace *place = m_PortalPlaces[i];
        if (!place->GetHierarchicalBox(FALSE).VectorIn(nearPoint))
            continue;
        // The loop goes on after a match: place boxes may overlap, and a traversal starts from
        // each one that holds the point.
        inside = TRUE;
        if (m_CurrentPlaces)
            m_CurrentPlaces->PushBack(place->GetID());
        Traverse(place, 0, kWholeView);
    }
    if (!inside)
        ShowManagedPlaces();
    if (ZMBehavior *behavior = GetBehavior())
        for (int output = 0; output < 3; ++output)
            PushOutput(behavior, output);
}

void PortalsManager::Traverse(ZMPlace *iPlace, int iDepth, const YxRect &iRect) {
    // m_Path holds the chain from the camera's place to this one. Refusing a place already on it
    // ends cycles such as A-B-C-A, while a place off the chain may be entered again through
    // another portal.
    if (m_Path.IsHere(iPlace))
        return;
    ZMPlace *previous = m_Path.Size() ? m_Path[m_Path.Size() - 1] : nullptr;
    m_Path.PushBack(iPlace);
    // Debug cameras leave the clip alone: their rectangles belong to their own projection, not to
    // the player's view.
    if (!m_UseDebugCameras) {
        YxRect &clip = iPlace->ViewportClip();
        // A place seen through several portals gets the box around all its rectangles:
        // (0.1,0.2)-(0.3,0.5) merged with (0.6,0.1)-(0.8,0.4) gives (0.1,0.1)-(0.8,0.5).
        if (clip.IsNull())
            clip = iRect;
        else
            clip.Merge(iRect);
    }
    iPlace->Show(ZMSHOW);
    AppendOnce(m_RenderedPlaces, iPlace->GetID());
    ShowTransPlaceMembers(iPlace, iRect);
    // Depth 0 sets no limit. With 2, the camera's place has iDepth 0 and goes on, its neighbours
    // have iDepth 1 and stop, so one portal is crossed.
    if (m_TraversalDepth == 0 || iDepth != m_TraversalDepth - 1)
        TraversePortals(iPlace, previous, iDepth, iRect);
    m_Path.Resize(m_Path.Size() - 1);
}

void PortalsManager::ShowTransPlaceMembers(ZMPlace *iPlace, const YxRect &iRect) {
    for (int i = 0; m_TransPlaceGroup && i < m_TransPlaceGroup->GetObjectCount(); ++i) {
        auto *member = static_cast<ZM3dEntity *>(m_TransPlaceGroup->GetObject(i));
        // BeginPlacePass hid the members, so a visible one was already shown through another place
        // and need not be listed again.
        if (member->IsVisible())
            continue;
        const YxBbox &box = member->GetHierarchicalBox(FALSE);
        YxRect rect;
        // The member must reach into this place's box and also fall inside the rectangle the place
        // is seen through. Its box is in world space, so m_ViewProjection is enough.
        if (!YxIntersect::AABBAABB(box, iPlace->GetHierarchicalBox(FALSE)) ||
            !ProjectClipped(m_ViewProjection, box, iRect, rect))
            continue;
        member->Show(ZMSHOW);
        if (m_RenderedTransPlace)
            m_RenderedTransPlace->PushBack(member->GetID());
    }
}

void PortalsManager::TraversePortals(ZMPlace *iPlace, ZMPlace *iPrevious, int iDepth, const YxRect &iRect) {
    // The unit cube stands for a portal without mesh.
    static const YxBbox kUnitBox(YxVector(-1, -1, -1), YxVector(1, 1, 1));
    for (int i = 0; i < iPlace->GetPortalCount(); ++i) {
        ZM3dEntity *portal = nullptr;
        ZMPlace *neighbour = iPlace->GetPortal(i, &portal);
        if (!neighbour || neighbour == iPrevious)
            continue;
        if (!portal) {
            Traverse(neighbour, iDepth + 1, iRect);
            continue;
        }
        if (!portal->IsActiveInCurrentScene())
            continue;
        const YxBbox &box = portal->GetCurrentMesh() ? portal->GetBoundingBox(TRUE) : kUnitBox;
        YxMatrix matrix;
        Yx3DMultiplyMatrix4(matrix, m_ViewProjection, portal->GetWorldMatrix());
        YxRect rect;
        // The rectangle shrinks along the chain. Through (0.2,0.2)-(0.6,0.6), a portal projecting
        // to (0.5,0.1)-(0.9,0.4) leaves (0.5,0.2)-(0.6,0.4); one wholly outside leaves nothing and
        // ends the branch.
        if (ProjectClipped(matrix, box, iRect, rect))
            Traverse(neighbour, iDepth + 1, rect);
    }
}

BOOL PortalsManager::ProjectClipped(const YxMatrix &iMatrix, const YxBbox &iBox, const YxRect &iClip,
                                    YxRect &oRect) {
    DWORD anyOutside = 0, allOutside = 0;
    // There are two ways to fail: the box does not project into the whole view, or what it covers
    // lies outside iClip.
    if (!YxProjectBoxToScreen(iMatrix, iBox, &kWholeView, &oRect, anyOutside, allOutside))
        return FALSE;
    return oRect.Clip(iClip);
}

void PortalsManager::AppendOnce(XObjectArray *ioArray, ZM_ID iID) {
    if (ioArray && !ioArray->IsHere(iID))
        ioArray->PushBack(iID);
}

void PortalsManager::AutoCreatePortals() {
    const XArray<ZM_ID> *ids = m_Context->GetObjectsListByClassID(ZMCID_PLACE);
    XArray<ZMPlace *> places;
    for (int i = 0; ids && i < ids->Size(); ++i)
        if (auto *place = ObjectOf<ZMPlace>(m_Context, (*ids)[i], ZMCID_PLACE))
            places.PushBack(place);
    ZMLevel *level = m_Context->GetCurrentLevel();
    ZMScene *scene = m_Context->GetCurrentScene();
    for (int a = 0; a < places.Size(); ++a)
        for (int b = 0; b < places.Size(); ++b) {
            // Both orders of each pair come up. For touching A and B, (A,B) gives A a portal to B;
            // (B,A) then finds B listed by A and stops, so one entity is made.
            ZMPlace *first = places[a], *second = places[b];
            YxMatrix fit;
            if (a == b || !BoxesTouch(first->GetHierarchicalBox(FALSE), second->GetHierarchicalBox(FALSE)) ||
                ListsPlace(second, first) || !first->ComputeBestFitBBox(second, fit))
                continue;
            const std::string name = std::string("Portal ") + NameOf(first) + "-" + NameOf(second);
            ZMObject *created = m_Context->CreateObject(ZMCID_3DENTITY, name.c_str(), 0);
            if (!ZMIsChildClassOf(created, ZMCID_3DENTITY))
                continue;
            auto *portal = static_cast<ZM3dEntity *>(created);
            portal->SetFlags(portal->GetFlags() | ZM_3DENTITY_PORTAL);
            // The new entity is given no mesh, so TraversePortals projects the unit cube through
            // this matrix, and the fitted box becomes the opening.
            portal->SetWorldMatrix(fit, FALSE);
            first->AddPortal(second, portal);
            if (level)
                level->AddObject(portal);
            if (scene) {
                scene->AddObjectToScene(portal, TRUE);
                scene->Activate(portal, TRUE);
            }
        }
}
