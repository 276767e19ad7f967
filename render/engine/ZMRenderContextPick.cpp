// Picking from what the last renders drew: the extents the entities left
// as they were drawn, and the render records of the renders that kept the
// extents of the renders before them.

#include "foundation/geometry/YxIntersect.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZMCamera.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

namespace ZM2_3D {

namespace {

constexpr float kNoHit = 1e30f;

BOOL IsBeingDeleted(const ZMObject *iObject) {
    return iObject && (iObject->GetObjectFlags() & ZM_OBJECT_TOBEDELETED);
}

// Only pickable 3D entities are candidates, unless unpickable ones are asked for.
ZM3dEntity *Candidate(ZMRenderObject *iObject, BOOL iIgnoreUnpickable) {
    if (!ZMIsChildClassOf(iObject, ZMCID_3DENTITY))
        return nullptr;
    auto *entity = static_cast<ZM3dEntity *>(iObject);
    return iIgnoreUnpickable || entity->IsPickable() ? entity : nullptr;
}

YxVector Axis(const YxMatrix &iMatrix, int iRow) {
    YxVector axis(iMatrix[iRow][0], iMatrix[iRow][1], iMatrix[iRow][2]);
    axis.Normalize();
    return axis;
}

// The camera's view through the record's rectangle: the segment from the
// camera through the point, as long as the camera sees.
YxRay CameraSegment(const ZMRenderRecord &iRecord, const Yx2DVector &iPoint) {
    const YxMatrix &world = iRecord.Camera->GetWorldMatrix();
    const float scale = std::tan(iRecord.Camera->GetFov() * 0.5f) / (0.5f * iRecord.ViewRect.GetWidth());
    YxVector direction = Axis(world, 2) +
                         Axis(world, 0) * ((iPoint.x - iRecord.ViewRect.GetHCenter()) * scale) -
                         Axis(world, 1) * ((iPoint.y - iRecord.ViewRect.GetVCenter()) * scale);
    direction.Normalize();
    const YxVector start(world[3][0], world[3][1], world[3][2]);
    return YxRay(start, start + direction * iRecord.Camera->GetBackPlane());
}

BOOL Covers(const YxRect &iOuter, const YxRect &iInner) {
    return iOuter.left <= iInner.left && iOuter.top <= iInner.top && iOuter.right >= iInner.right &&
           iOuter.bottom >= iInner.bottom;
}

// Keeps the last occurrence of each object, in order: of an object drawn
// twice only the later one can be a record's answer. ioSeen ends holding
// the objects.
void KeepLastOccurrences(XArray<ZMRenderObject *> &ioObjects, std::unordered_set<ZMRenderObject *> &ioSeen) {
    ioSeen.clear();
    std::vector<BOOL> keep(size_t(ioObjects.Size()));
    for (int i = ioObjects.Size() - 1; i >= 0; --i)
        keep[size_t(i)] = ioSeen.insert(ioObjects[i]).second;
    int kept = 0;
    for (int i = 0; i < ioObjects.Size(); ++i)
        if (keep[size_t(i)])
            ioObjects[kept++] = ioObjects[i];
    ioObjects.Resize(kept);
}

void DropObjectsIn(XArray<ZMRenderObject *> &ioObjects, const std::unordered_set<ZMRenderObject *> &iDrawn) {
    int kept = 0;
    for (int i = 0; i < ioObjects.Size(); ++i)
        if (!iDrawn.count(ioObjects[i]))
            ioObjects[kept++] = ioObjects[i];
    ioObjects.Resize(kept);
}

// Classifies the candidate's rectangle against the pick rectangle.
void TakeIfInside(ZMObject *iObject, const YxRect &iRect, const YxRect &iPick, BOOL iWhollyInside,
                  XObjectPointerArray &ioObjects) {
    const int where = iRect.IsInside(iPick);
    if (where == 1 || (where == 2 && !iWhollyInside))
        ioObjects.PushBack(iObject);
}

} // namespace

void ZMRenderContext::AddObjectExtents(const YxRect &iRect, ZMRenderObject *iObject) {
    if (XArray<ZMRenderObject *> *drawn = GetDrawnObjects()) {
        drawn->PushBack(iObject);
        return;
    }
    ZMObjectExtents entry;
    entry.Rect = iRect;
    entry.Object = iObject;
    m_ObjectExtents.PushBack(entry);
}

XArray<ZMRenderObject *> *ZMRenderContext::GetDrawnObjects() const {
    return m_CurrentRecord >= 0 ? &m_RenderRecords[m_CurrentRecord]->Objects : nullptr;
}

// A pick walks the records from the last one and stops at the first that
// answers or clears; the finished last record, seen by the same camera
// over the same view or a larger one, is asked first for every point of an
// older one. So an older record needs no object the last one drew (that
// object would answer there first), nothing at all when the last one
// cleared, and a record without camera is never asked. What is left is
// what a pick can still reach: renders that keep the extents of the ones
// before them do not pile up.
void ZMRenderContext::CompactRenderRecords() {
    if (m_RenderRecords.empty())
        return;
    ZMRenderRecord &last = *m_RenderRecords.back();
    if (!last.Camera) {
        m_RenderRecords.pop_back();
        return;
    }
    KeepLastOccurrences(last.Objects, m_LastRecordObjects);
    const BOOL cleared = (last.Options & ZM_RENDER_CLEARBACK) != 0;
    for (int r = int(m_RenderRecords.size()) - 2; r >= 0; --r) {
        ZMRenderRecord &older = *m_RenderRecords[size_t(r)];
        if (older.Camera && (older.Camera != last.Camera || !Covers(last.ViewRect, older.ViewRect)))
            continue;
        if (older.Camera && !cleared)
            DropObjectsIn(older.Objects, m_LastRecordObjects);
        if (!older.Camera || cleared || (older.Objects.Size() == 0 && !(older.Options & ZM_RENDER_CLEARBACK)))
            m_RenderRecords.erase(m_RenderRecords.begin() + r);
    }
}

void ZMRenderContext::BeginRenderRecord(DWORD iOptions) {
    m_CurrentRecord = -1;
    CompactRenderRecords();
    if (!(iOptions & ZM_RENDER_DONOTUPDATEEXTENTS))
        return;
    auto record = std::make_unique<ZMRenderRecord>();
    GetViewRect(record->ViewRect);
    record->Options = iOptions;
    record->Camera = m_Scene->GetAttachedCamera();
    m_RenderRecords.push_back(std::move(record));
    m_CurrentRecord = int(m_RenderRecords.size()) - 1;
}

int ZMRenderContext::GetPickInputsMemory() const {
    int bytes = m_ObjectExtents.Capacity() * int(sizeof(ZMObjectExtents));
    for (const std::unique_ptr<ZMRenderRecord> &record : m_RenderRecords)
        bytes += int(sizeof(ZMRenderRecord)) + record->Objects.Capacity() * int(sizeof(ZMRenderObject *));
    return bytes;
}

void ZMRenderContext::ForgetPickInputs() {
    m_ObjectExtents.Resize(0);
    m_RenderRecords.clear();
    m_CurrentRecord = -1;
}

void ZMRenderContext::ForgetObjectExtents(ZMRenderObject *iObject) {
    for (int i = m_ObjectExtents.Size() - 1; i >= 0; --i)
        if (m_ObjectExtents[i].Object == iObject)
            m_ObjectExtents.EraseAt(i);
}

// A pick must never reach an object that is gone: the extents lose them
// as the render records do.
void ZMRenderContext::ForgetDeletedPickObjects() {
    for (int i = m_ObjectExtents.Size() - 1; i >= 0; --i)
        if (IsBeingDeleted(m_ObjectExtents[i].Object))
            m_ObjectExtents.EraseAt(i);
    for (const std::unique_ptr<ZMRenderRecord> &record : m_RenderRecords) {
        if (IsBeingDeleted(record->Camera))
            record->Camera = nullptr;
        for (int i = record->Objects.Size() - 1; i >= 0; --i)
            if (IsBeingDeleted(record->Objects[i]))
                record->Objects.EraseAt(i);
    }
}

ZMRenderObject *ZMRenderContext::PickInRecords(const Yx2DVector &iPoint, BOOL iIgnoreUnpickable,
                                               YxIntersectionDesc &oHit, BOOL &oHidden) {
    oHidden = FALSE;
    for (int r = int(m_RenderRecords.size()) - 1; r >= 0; --r) {
        const ZMRenderRecord &record = *m_RenderRecords[r];
        if (!record.Camera || !record.ViewRect.IsInside(iPoint))
            continue;
        const YxRay segment = CameraSegment(record, iPoint);
        const YxVector end = segment.m_Origin + segment.m_Direction;
        ZMRenderObject *result = nullptr;
        for (int i = 0; i < record.Objects.Size(); ++i) {
            ZM3dEntity *entity = Candidate(record.Objects[i], iIgnoreUnpickable);
            YxIntersectionDesc hit;
            if (entity && YxIntersect::SegmentBox(segment, entity->GetBoundingBox()) &&
                entity->RayIntersection(&segment.m_Origin, &end, &hit, nullptr)) {
                result = entity;
                oHit = hit;
            }
        }
        if (result)
            return result;
        if (record.Options & ZM_RENDER_CLEARBACK) {
            oHidden = TRUE;
            return nullptr;
        }
    }
    return nullptr;
}

// The nearest of the entities drawn under the point, along the ray from the
// eye through the point, in the viewpoint's space.
ZMRenderObject *ZMRenderContext::PickInExtents(int iX, int iY, BOOL iIgnoreUnpickable,
                                               YxIntersectionDesc &oHit) {
    ZM3dEntity *viewpoint = GetViewpoint();
    if (m_ObjectExtents.Size() == 0 || !m_RasterizerContext || !viewpoint)
        return nullptr;
    // ScreenToViewpoint makes the window point relative to the context itself.
    YxVector nearPoint;
    ScreenToViewpoint(Yx2DVector(float(iX), float(iY)), &nearPoint);
    const YxVector start =
        m_Perspective ? YxVector(0.0f, 0.0f, 0.0f) : YxVector(nearPoint.x, nearPoint.y, 0.0f);
    const YxVector end = start + (nearPoint - start) * 2.0f;
    const Yx2DVector point(float(iX - m_CurrentSettings.X), float(iY - m_CurrentSettings.Y));
    float best = kNoHit;
    ZMRenderObject *result = nullptr;
    auto consider = [&](ZM3dEntity *iEntity, YxIntersectionDesc &iHit) {
        if (iHit.Distance >= best)
            return;
        best = iHit.Distance;
        oHit = iHit;
        result = iEntity;
    };
    for (int i = 0; i < m_ObjectExtents.Size(); ++i) {
        ZM3dEntity *entity = Candidate(m_ObjectExtents[i].Object, iIgnoreUnpickable);
        if (!entity || !m_ObjectExtents[i].Rect.IsInside(point))
            continue;
        YxIntersectionDesc hit;
        if (ZMMesh *mesh = entity->GetCurrentMesh()) {
            m_RasterizerContext->SetTransformMatrix(YXTRANSFORM_WORLD, entity->GetWorldMatrix());
            if (mesh->PickLine(m_RasterizerContext, point, &hit)) {
                YxVector world, seen;
                entity->Transform(&world, &hit.IntersectionPoint);
                viewpoint->InverseTransform(&seen, &world);
                hit.Distance = (seen - start).Magnitude();
                consider(entity, hit);
            }
        }
        hit = YxIntersectionDesc();
        if (entity->RayIntersection(&start, &end, &hit, viewpoint))
            consider(entity, hit);
    }
    return result;
}

ZMRenderObject *ZMRenderContext::Pick(int iX, int iY, YxIntersectionDesc *oResult, BOOL iIgnoreUnpickable) {
    const Yx2DVector point(float(iX - m_CurrentSettings.X), float(iY - m_CurrentSettings.Y));
    YxIntersectionDesc hit;
    BOOL hidden = FALSE;
    ZMRenderObject *picked = PickInRecords(point, iIgnoreUnpickable, hit, hidden);
    if (!picked && !hidden)
        picked = PickInExtents(iX, iY, iIgnoreUnpickable, hit);
    if (oResult) {
        *oResult = hit;
        oResult->Object = picked;
        oResult->Entity2d = Pick2D(Yx2DVector(float(iX), float(iY)));
    }
    return picked;
}

ZM2dEntity *ZMRenderContext::Pick2D(const Yx2DVector &iPoint) {
    if (!m_RenderManager)
        return nullptr;
    const Yx2DVector point(iPoint.x - float(m_CurrentSettings.X), iPoint.y - float(m_CurrentSettings.Y));
    for (ZM2dEntity *root : {m_RenderManager->Get2dRootFore(), m_RenderManager->Get2dRootBack()})
        if (ZM2dEntity *picked = root ? root->Pick(point) : nullptr)
            return picked;
    return nullptr;
}

ZMERROR ZMRenderContext::RectPick(const YxRect &iRect, XObjectPointerArray &oObjects, BOOL iIntersect) {
    const YxRect pick(std::min(iRect.left, iRect.right), std::min(iRect.top, iRect.bottom),
                      std::max(iRect.left, iRect.right), std::max(iRect.top, iRect.bottom));
    oObjects.Clear();
    const XObjectPointerArray &entities = m_Scene->GetEntities();
    for (int i = 0; i < entities.Size(); ++i) {
        auto *entity = static_cast<ZM3dEntity *>(entities[i]);
        if (!entity || entity->IsPrivate() || !entity->IsPickable())
            continue;
        YxRect extents;
        entity->GetRenderExtents(extents);
        TakeIfInside(entity, extents, pick, iIntersect, oObjects);
    }
    if (!m_RenderManager)
        return ZMERR_OK;
    for (ZM2dEntity *root : {m_RenderManager->Get2dRootBack(), m_RenderManager->Get2dRootFore()}) {
        for (ZM2dEntity *entity = root ? root->HierarchyParser(nullptr) : nullptr; entity;
             entity = root->HierarchyParser(entity)) {
            if ((entity->GetObjectFlags() & ZM_OBJECT_INTERFACEOBJ) ||
                (entity->GetFlags() & ZM_2DENTITY_NOTPICKABLE))
                continue;
            YxRect rect;
            entity->GetRect(rect);
            TakeIfInside(entity, rect, pick, iIntersect, oObjects);
        }
    }
    return ZMERR_OK;
}

} // namespace ZM2_3D
