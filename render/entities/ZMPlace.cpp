/*
 * Links places to each other, optionally through a portal entity, and finds the box around the
 * vertices two places have in common. AddPortal and RemovePortal change the lists of both places,
 * so that each names the other. Links hold plain pointers and are dropped before the objects go,
 * while the two linked objects are held by ID and cleared once the ID finds nothing. For the box,
 * the vertices of one place are put into a point grid, those of the other are looked up in it, and
 * the matches go to the box fitting.
 */
#include "render/entities/ZMPlace.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/core/ZMFileLink.h"
#include "engine/core/ZMObjectArrays.h"
#include "engine/persistence/ZMStateChunk.h"
#include "foundation/geometry/YxBoundingVolumes.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMPointGrid.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The bit tested when copying: it brings along the links and prepares their portals for copying
// too.
constexpr ZMDWORD kPortals = 1;
const char *const kOptionName = "Portals";
constexpr int kBehaviorPriority = 20000;

// Identifiers, which are also the save flags that ask for them.
constexpr DWORD kChunkLinks = 0x1000;
constexpr DWORD kChunkLinkedObject = 0x2000;
// Load reads a section of this kind; Save writes none.
constexpr DWORD kChunkChildren = 0x4000;
constexpr DWORD kChunkSecondLinkedObject = 0x8000;

// The link array (two words), the two ids and the viewport clip.
constexpr int kPlaceSize = 8 + 8 + 16;

// The region shared by two places is cut into about this many cells a side.
constexpr float kCellsPerSide = 20.0f;
// Comes to 2 world units, which keeps a cell from being smaller than 2 / 20 = 0.1 even for a tiny
// region.
constexpr float kSmallestExtent = 0.1f * kCellsPerSide;
constexpr float kRegionMargin = 0.01f;
constexpr float kSharedDistance = 0.1f;

ZMPlace *AsPlace(ZMObject *iObject) {
    return ZMIsChildClassOf(iObject, ZMCID_PLACE) ? static_cast<ZMPlace *>(iObject) : nullptr;
}

ZM3dEntity *AsEntity(ZMObject *iObject) {
    return ZMIsChildClassOf(iObject, ZMCID_3DENTITY) ? static_cast<ZM3dEntity *>(iObject) : nullptr;
}

BOOL IsBeingDeleted(const ZMObject *iObject) {
    return iObject && (iObject->GetObjectFlags() & ZM_OBJECT_TOBEDELETED);
}

// Calls iVisit with every vertex of every mesh of the entity's hierarchy,
// brought by iToGrid from world space.
template <class Visit> void ForEachVertex(ZM3dEntity *iRoot, const YxMatrix &iToGrid, Visit iVisit) {
    // The root comes first, then its descendants: the parser starts with null and continues from
    // the entity it returned last. An entity without a current mesh is passed over, but its
    // descendants are still visited.
    for (ZM3dEntity *entity = iRoot; entity;
         entity = entity == iRoot ? iRoot->HierarchyParser(nullptr) : iRoot->HierarchyParser(entity)) {
        ZMMesh *mesh = entity->GetCurrentMesh();
        if (!mesh)
            continue;
        YxMatrix transform;
        // One matrix takes a vertex from the entity's own space through world space to the grid,
        // so each vertex is multiplied once.
        Yx3DMultiplyMatrix(transform, iToGrid, entity->GetWorldMatrix());
        for (int i = 0; i < mesh->GetVertexCount(); ++i) {
            YxVector position, inGrid;
            mesh->GetVertexPosition(i, &position);
            Yx3DMultiplyMatrixVector(&inGrid, transform, &position);
            iVisit(inGrid);
        }
    }
}

// Compares axis by axis, not by true distance: with (0, 0, 0) listed, (0.05, 0.05, 0.05) counts as
// the same point and (0.2, 0, 0) does not.
BOOL IsListed(const std::vector<YxVector> &iPoints, const YxVector &iPoint) {
    for (const YxVector &p : iPoints)
        if (std::fabs(p.x - iPoint.x) <= kSharedDistance && std::fabs(p.y - iPoint.y) <= kSharedDistance &&
            std::fabs(p.z - iPoint.z) <= kSharedDistance)
            return TRUE;
    return FALSE;
}

} // namespace

ZM_DEFINE_CLASS(ZMPlace, ZMCID_PLACE, "Place");

void ZMPlace::Register() {
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_3DENTITY);
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_LEVEL);
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_CAMERA);
}

const char *ZMPlace::GetDependencies(int iOption, int iMode) {
    return iOption == 0 && GetDependenciesCount(iMode) > 0 ? kOptionName : nullptr;
}

int ZMPlace::GetDependenciesCount(int iMode) {
    return iMode == ZM_DEPENDENCIES_COPY || iMode == ZM_DEPENDENCIES_DELETE || iMode == ZM_DEPENDENCIES_SAVE
               ? 1
               : 0;
}

ZMPlace::ZMPlace(ZMContext *iContext, const char *iName) : ZM3dEntity(iContext, iName) {
    SetPriority(kBehaviorPriority);
}

// Links.

ZMPortalLink *ZMPlace::FindLink(ZMPlace *iPlace, ZM3dEntity *iPortal) {
    // Both parts must match, so a null portal finds only a link made without one. The result
    // points into the array and holds only until the array changes.
    for (ZMPortalLink *link = m_Portals.Begin(); link != m_Portals.End(); ++link)
        if (link->place == iPlace && link->portal == iPortal)
            return link;
    return nullptr;
}

void ZMPlace::EraseLink(ZMPlace *iPlace, ZM3dEntity *iPortal) {
    if (ZMPortalLink *link = FindLink(iPlace, iPortal))
        m_Portals.RemoveAt(link);
}

// A null object would match a link that has no portal, so IsObjectUsed rules out null before
// calling this.
BOOL ZMPlace::HasLinkTo(const ZMObject *iObject) const {
    for (int i = 0; i < m_Portals.Size(); ++i)
        if (m_Portals[i].place == iObject || m_Portals[i].portal == iObject)
            return TRUE;
    return FALSE;
}

void ZMPlace::AddPortal(ZMPlace *iPlace, ZM3dEntity *iPortal) {
    // A link may do without a portal, but an entity given as one must carry the portal flag.
    if (!iPlace || (iPortal && !(iPortal->GetFlags() & ZM_3DENTITY_PORTAL)))
        return;
    // A link without portal already covers the whole connection, so no portal is added beside it.
    // The reverse is allowed: after a link through a portal, one without can still be added.
    if (FindLink(iPlace, nullptr) || FindLink(iPlace, iPortal))
        return;
    m_Portals.PushBack({iPlace, iPortal});
    // The other place gets the mirrored link, which RemovePortal relies on to undo both sides.
    iPlace->m_Portals.PushBack({this, iPortal});
}

void ZMPlace::RemovePortal(ZMPlace *iPlace, ZM3dEntity *iPortal) {
    // Removes just the link with this exact portal; null does not stand for all links to the
    // place.
    EraseLink(iPlace, iPortal);
    if (iPlace)
        iPlace->EraseLink(this, iPortal);
}

ZMPlace *ZMPlace::GetPortal(int iIndex, ZM3dEntity **oPortal) const {
    if (iIndex < 0 || iIndex >= m_Portals.Size())
        return nullptr;
    // The portal may come back null for a link without one. For an index out of range oPortal is
    // left unwritten.
    if (oPortal)
        *oPortal = m_Portals[iIndex].portal;
    return m_Portals[iIndex].place;
}

ZMObject *ZMPlace::GetLinkedObject() {
    return ZMGetObject(m_LinkedObject);
}

void ZMPlace::SetLinkedObject(ZMObject *iObject) {
    m_LinkedObject = iObject ? iObject->GetID() : 0;
}

// 3D entity operations.

BOOL ZMPlace::SetParent(ZM3dEntity *, BOOL) {
    // A place takes no parent through this call; both arguments are ignored.
    return FALSE;
}

const YxBbox &ZMPlace::GetBoundingBox(BOOL iLocal) {
    // Boxes are merged in world space, the one space the place and its descendants share, and
    // converted only at the end.
    YxBbox world = ZM3dEntity::GetBoundingBox(FALSE);
    for (ZM3dEntity *entity = HierarchyParser(nullptr); entity; entity = HierarchyParser(entity))
        world.Merge(entity->GetBoundingBox(FALSE));
    // Both modes write the same member and return a reference to it, so a caller who needs the
    // local and the world box together must copy the first before asking for the second.
    if (iLocal)
        m_PlaceBox.TransformFrom(world, GetInverseWorldMatrix());
    else
        m_PlaceBox = world;
    return m_PlaceBox;
}

ZMERROR ZMPlace::RemoveFromScene(ZMScene *iScene, BOOL iDependencies) {
    if (!iScene)
        return ZMERR_OK;
    ZMERROR result = ZM3dEntity::RemoveFromScene(iScene, iDependencies);
    // The children leave the scene along with the place, but the returned result is the place's
    // own.
    for (int i = 0; i < GetChildrenCount(); ++i)
        GetChild(i)->RemoveFromScene(iScene, iDependencies);
    return result;
}

// Deletion and dependencies.

void ZMPlace::CheckPreDeletion() {
    ZM3dEntity::CheckPreDeletion();
    // Goes backwards, because removing an entry moves the later ones down; going forwards would
    // skip the one after it.
    for (int i = m_Portals.Size() - 1; i >= 0; --i)
        if (IsBeingDeleted(m_Portals[i].place) || IsBeingDeleted(m_Portals[i].portal))
            m_Portals.RemoveAt(m_Portals.Begin() + i);
}

void ZMPlace::CheckPostDeletion() {
    ZM3dEntity::CheckPostDeletion();
    // An ID cannot dangle like a pointer, so it is enough to look it up after the deletion and set
    // it to 0 when nothing is found.
    if (!ZMGetObject(m_LinkedObject))
        m_LinkedObject = 0;
    if (!ZMGetObject(m_SecondLinkedObject))
        m_SecondLinkedObject = 0;
}

int ZMPlace::GetMemoryOccupation() {
    return ZM3dEntity::GetMemoryOccupation() + kPlaceSize + (m_Portals.Size() > 0 ? 4 : 0);
}

BOOL ZMPlace::IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) {
    if (ZMClassIsChildOf(iClass, ZMCID_3DENTITY) && iObject && HasLinkTo(iObject))
        return TRUE;
    return ZM3dEntity::IsObjectUsed(iObject, iClass);
}

ZMERROR ZMPlace::PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller) {
    ZMERROR result = ZM3dEntity::PrepareCopyDependencies(iContext, iCaller);
    if (result != ZMERR_OK)
        return result;
    // Only the portals are prepared for copying; the places at the other end are not.
    if (iContext.GetClassDependencies(ZMCID_PLACE) & kPortals)
        for (int i = 0; i < m_Portals.Size(); ++i)
            if (m_Portals[i].portal)
                m_Portals[i].portal->PrepareCopyDependencies(iContext, TRUE);
    return ZMERR_OK;
}

ZMERROR ZMPlace::RemapDependencies(ZMDependencyContext &iContext) {
    ZMERROR result = ZM3dEntity::RemapDependencies(iContext);
    if (result != ZMERR_OK)
        return result;
    iContext.RemapID(m_LinkedObject);
    iContext.RemapID(m_SecondLinkedObject);
    for (int i = 0; i < m_Portals.Size(); ++i) {
        // CopyFrom took the source's pointers unchanged; here they are exchanged for what the
        // context gives for them.
        m_Portals[i].place = static_cast<ZMPlace *>(iContext.Remap(m_Portals[i].place));
        m_Portals[i].portal = static_cast<ZM3dEntity *>(iContext.Remap(m_Portals[i].portal));
    }
    return ZMERR_OK;
}

ZMERROR ZMPlace::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZM3dEntity::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK)
        return result;
    ZMPlace *source = AsPlace(iSource);
    if (!source)
        return ZMERR_INVALIDPARAMETER;
    m_LinkedObject = source->m_LinkedObject;
    m_SecondLinkedObject = source->m_SecondLinkedObject;
    // The linked objects' IDs are copied regardless, the links only with the option on.
    if (iContext.GetClassDependencies(ZMCID_PLACE) & kPortals)
        m_Portals = source->m_Portals;
    return ZMERR_OK;
}

// Persistence.

void ZMPlace::PreSave(ZMFile *iFile, ZMDWORD iFlags) {
    ZM3dEntity::PreSave(iFile, iFlags);
    // Only the first linked object is saved along with the place; Save writes the second merely as
    // a reference.
    if (ZMObject *linked = GetLinkedObject())
        ZMFileSaveObject(iFile, linked, iFlags);
}

ZMStateChunk *ZMPlace::Save(ZMFile *iFile, ZMDWORD iFlags) {
    // Calls the state of ZMBeObject and passes over that of ZM3dEntity, as Load does too; the two
    // must stay alike. Without a file the place adds nothing to it.
    ZMStateChunk *base = ZMBeObject::Save(iFile, iFlags);
    if (!iFile || !base)
        return base;
    ZMStateChunk *chunk = ZMCreateStateChunk(m_ClassID, iFile);
    if (!chunk) {
        ZMDeleteStateChunk(base);
        return nullptr;
    }
    chunk->StartWrite();
    chunk->AddChunkAndDelete(base);
    // The section identifiers double as request bits, so a section is written only when the
    // caller's flags hold its number.
    if (iFlags & kChunkLinkedObject) {
        chunk->WriteIdentifier(kChunkLinkedObject);
        chunk->WriteObject(ZMGetObject(m_LinkedObject));
    }
    if (iFlags & kChunkSecondLinkedObject) {
        chunk->WriteIdentifier(kChunkSecondLinkedObject);
        chunk->WriteObject(ZMGetObject(m_SecondLinkedObject));
    }
    if ((iFlags & kChunkLinks) && m_Portals.Size() > 0) {
        chunk->WriteIdentifier(kChunkLinks);
        chunk->WriteInt(m_Portals.Size());
        for (int i = 0; i < m_Portals.Size(); ++i) {
            chunk->WriteObject(m_Portals[i].place);
            chunk->WriteObject(m_Portals[i].portal);
        }
    }
    chunk->CloseChunk();
    return chunk;
}

ZMERROR ZMPlace::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    ZMBeObject::Load(iChunk, iFile);
    // As the 3D entity's own Load is not called, the two visibility bits are rebuilt here from the
    // object flags; the other moveable bits keep their values.
    ZMDWORD moveable = GetMoveableFlags() & ~(YX_MOVEABLE_VISIBLE | YX_MOVEABLE_HIERARCHICALHIDE);
    if (m_ObjectFlags & ZM_OBJECT_VISIBLE)
        moveable |= YX_MOVEABLE_VISIBLE;
    if (m_ObjectFlags & ZM_OBJECT_HIERACHICALHIDE)
        moveable |= YX_MOVEABLE_HIERARCHICALHIDE;
    SetMoveableFlags(moveable);
    if (!iFile)
        return ZMERR_OK;
    if (iChunk->SeekIdentifier(kChunkChildren)) {
        XObjectArray children;
        children.Load(iChunk);
        XObjectPointerArray entities;
        for (int i = 0; i < children.Size(); ++i)
            if (ZM3dEntity *child = AsEntity(children.GetObject(m_Context, i)))
                if (child->GetReferencePlace() != this)
                    entities.PushBack(child);
        AddChildren(entities, TRUE);
    }
    if (iChunk->SeekIdentifier(kChunkLinkedObject))
        m_LinkedObject = iChunk->ReadObjectID();
    if (iChunk->SeekIdentifier(kChunkSecondLinkedObject))
        m_SecondLinkedObject = iChunk->ReadObjectID();
    if (iChunk->SeekIdentifier(kChunkLinks)) {
        // The stored links replace the present ones. Without the section the list is left alone.
        m_Portals.Clear();
        const int count = iChunk->ReadInt();
        // The error test ends the loop early when the data runs out before the stored count is
        // reached.
        for (int i = 0; i < count && !iChunk->HasReadError(); ++i) {
            ZMPlace *place = AsPlace(iChunk->ReadObject(m_Context));
            ZM3dEntity *portal = AsEntity(iChunk->ReadObject(m_Context));
            // Both objects are read before this test, so a dropped entry does not shift the
            // following pairs. A missing portal leaves a valid link without one.
            if (place)
                m_Portals.PushBack({place, portal});
        }
    }
    return ZMERR_OK;
}

// The shared vertices.

BOOL ZMPlace::ComputeBestFitBBox(ZMPlace *iOther, YxMatrix &oBoxMatrix) {
    if (!iOther)
        return FALSE;
    YxBbox region = GetHierarchicalBox(FALSE);
    region.Merge(iOther->GetHierarchicalBox(FALSE));
    // The margin keeps vertices on the edge of the merged box inside the grid despite rounding.
    region.Max = region.Max + YxVector(kRegionMargin);
    region.Min = region.Min - YxVector(kRegionMargin);
    const YxVector extent = region.Max - region.Min;
    // The cells are cubes sized by the longest side: 40 units give cells of 2, while 0.5 units
    // fall back to 2 / 20 = 0.1.
    const float cell = std::max({extent.x, extent.y, extent.z, kSmallestExtent}) / kCellsPerSide;

    YxMatrix toGrid, toWorld;
    toGrid.SetIdentity();
    toWorld.SetIdentity();
    for (int axis = 0; axis < 3; ++axis) {
        // The matrices are inverses: toGrid computes (p - Min) / cell, toWorld p * cell + Min.
        // With Min.x = -10 and a cell of 2, x = 4 becomes 7 in the grid and returns as 14 - 10 =
        // 4.
        toGrid[axis][axis] = 1.0f / cell;
        toGrid[3][axis] = -region.Min[axis] / cell;
        toWorld[axis][axis] = cell;
        toWorld[3][axis] = region.Min[axis];
    }
    ZMPointGrid grid;
    YxVector top;
    Yx3DMultiplyMatrixVector(&top, toGrid, &region.Max);
    // The cast cuts off the fraction, so one is added: a top of 7.3 needs cells 0 to 7, which
    // makes 8.
    grid.Init(static_cast<int>(top.x) + 1, static_cast<int>(top.y) + 1, static_cast<int>(top.z) + 1);
    grid.m_Tolerance = kSharedDistance;
    // The grid must be filled with this place's vertices before those of the other place are
    // looked up below.
    ForEachVertex(this, toGrid, [&grid](const YxVector &iPoint) { grid.AddPoint(iPoint); });

    std::vector<YxVector> shared;
    ForEachVertex(iOther, toGrid, [&](const YxVector &iPoint) {
        if (!grid.FindNear(iPoint))
            return;
        YxVector world;
        // Matches are collected in world space, so the resulting box is in world space as well.
        Yx3DMultiplyMatrixVector(&world, toWorld, &iPoint);
        // Meshes often repeat a position, and neighbouring entities may share one; listing it once
        // keeps repeats out of the fitting.
        if (!IsListed(shared, world))
            shared.push_back(world);
    });
    // With no vertex in common there is nothing to fit, and oBoxMatrix stays untouched.
    if (shared.empty())
        return FALSE;
    return YxComputeBestFitBox(shared.data(), sizeof(YxVector), static_cast<int>(shared.size()), oBoxMatrix,
                               kSharedDistance);
}
