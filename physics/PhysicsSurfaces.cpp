// Physicalization: entities into balls and polygon bodies, the polygon
// surfaces compiled from their meshes once per name and shared through the
// surface cache.

#include "physics/PhysicsManager_internal.h"

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/core/ZMContext.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <unordered_map>

namespace {

// Counted in bytes, without the terminator.
constexpr size_t kShortNameLength = 8;

// The object itself must not be null; only a missing name is replaced by an empty string.
const char *NameOf(ZMObject *iObject) {
    return iObject->GetName() ? iObject->GetName() : "";
}

// Left squared to save the root, so callers compare it with a squared tolerance.
float SquaredDistance(const YxVector &iA, const YxVector &iB) {
    const float x = iA.x - iB.x, y = iA.y - iB.y, z = iA.z - iB.z;
    return x * x + y * y + z * z;
}

// The rows of the 3×3 part made unit, so that no scale reaches the kit.
YxMatrix Normalized(const YxMatrix &iMatrix) {
    // Only the three axis rows change: a row (0, 2, 0) becomes (0, 1, 0), while the position row
    // is copied as it is.
    YxMatrix matrix = iMatrix;
    for (int i = 0; i < 3; ++i) {
        YxVector row(matrix[i][0], matrix[i][1], matrix[i][2]);
        row.Normalize();
        matrix[i][0] = row.x;
        matrix[i][1] = row.y;
        matrix[i][2] = row.z;
    }
    return matrix;
}

} // namespace

// Picks a ball or polygon shape, creates the body and only then makes the record and ties it to
// the entity. A failure on the way returns null and leaves the entity without a record. The
// material belongs to this call and passes to the record on success.
PhysicsObject *PhysicsManager::PhysicalizeEntity(
    ZM3dEntity *iEntity, int iConvexCount, ZMMesh **iConvexMeshes, BOOL iUseBall, int iConcaveCount,
    ZMMesh **iConcaveMeshes, float iBallRadius, const char *iSurfaceName, YxVector *ioMassCentreShift,
    BOOL iFixed, std::unique_ptr<kit::Material> iMaterial, float iMass, char *ioCollisionGroup,
    BOOL iStartFrozen, BOOL iEnableCollision, float iLinearDamping, float iRotationalDampingX,
    float iRotationalDampingY, float iRotationalDampingZ, float iFactorX, float iFactorY, float iFactorZ,
    BOOL iRebuildSurface) {
    // An entity has at most one record: a second call changes nothing and hands back the first,
    // and the material passed in is dropped.
    if (PhysicsObject *existing = PhysicsRecordOf(iEntity, m_PhysicsObjectAttribute)) {
        m_Context->OutputToConsoleExBeep("Object \"%s\" has already been Physicalized", NameOf(iEntity));
        return existing;
    }
    YxVector scale;
    iEntity->GetScale(&scale, TRUE);
    // The caller's vector is scaled in place: a shift of (1, 0, 0) on an entity scaled by 2 comes
    // back as (2, 0, 0). The ball radius, by contrast, is used unscaled.
    if (ioMassCentreShift) {
        ioMassCentreShift->x *= scale.x;
        ioMassCentreShift->y *= scale.y;
        ioMassCentreShift->z *= scale.z;
    }
    const kit::Surface *surface = nullptr;
    kit::Id body = kit::kNoId;
    if (iUseBall || !iSurfaceName || !*iSurfaceName) {
        // A ball only stands in for a missing surface: it never collides then.
        body = CreateBallBody(NameOf(iEntity), iMass, iBallRadius, iMaterial.get(), iLinearDamping,
                              iRotationalDampingX, iRotationalDampingY, iRotationalDampingZ, iFactorX,
                              iFactorY, iFactorZ, iEntity, iStartFrozen, iFixed, ioCollisionGroup,
                              iUseBall ? iEnableCollision : FALSE, ioMassCentreShift);
    } else {
        // A surface cached under this name is used as it was compiled, with the scale of the
        // entity that first built it; the meshes and scale of this call are then not looked at.
        surface = FindSurface(iSurfaceName, iRebuildSurface);
        if (!surface)
            surface = BuildSurface(iEntity, iConvexCount, iConvexMeshes, iConcaveCount, iConcaveMeshes,
                                   iSurfaceName, scale, iRebuildSurface);
        if (!surface)
            return nullptr;
        body = CreatePolygonBody(NameOf(iEntity), iMass, surface, iMaterial.get(), iLinearDamping,
                                 iRotationalDampingX, iRotationalDampingY, iRotationalDampingZ, iFactorX,
                                 iFactorY, iFactorZ, iEntity, iStartFrozen, iFixed, ioCollisionGroup,
                                 iEnableCollision, ioMassCentreShift);
    }
    // The kit refuses bodies it cannot hold (a pose or size that is not finite).
    if (body == kit::kNoId)
        return nullptr;
    // Made only now that the body exists, so the failures above have no record to undo.
    PhysicsObject *record = NewRecord();
    record->m_Scale = scale;
    record->m_Surface = surface;
    record->m_Body = body;
    record->m_Material = std::move(iMaterial);
    iEntity->SetAttribute(m_PhysicsObjectAttribute);
    m_World->SetClientValue(body, iEntity);
    // Frame numbers from 0 up differ from -1, so the first collision starts a fresh list.
    record->m_CollisionStamp = -1;
    record->m_PhantomStamp = -1;
    // What is stored is the pointer, not the record: sizeof(record) is the size of a pointer, and
    // PhysicsRecordOf reads it back the same way.
    if (auto *value = static_cast<ZMParameter *>(iEntity->GetAttributeParameter(m_PhysicsObjectAttribute)))
        value->SetValue(&record, sizeof(record));
    return record;
}

const kit::Surface *PhysicsManager::BuildSurface(ZM3dEntity *iEntity, int iConvexCount,
                                                 ZMMesh **iConvexMeshes, int iConcaveCount,
                                                 ZMMesh **iConcaveMeshes, const char *iName,
                                                 const YxVector &iScale, BOOL iRebuildable) {
    // The surface is all or nothing: if one mesh cannot be added, the builder is dropped with its
    // ledges and nothing reaches the cache.
    kit::SurfaceBuilder builder;
    int added = 0;
    for (int i = 0; iConvexMeshes && i < iConvexCount; ++i) {
        // Null entries are skipped without counting, so a list of nothing but nulls ends in the
        // "no mesh" message.
        if (!iConvexMeshes[i])
            continue;
        if (!AddConvexMesh(&builder, iConvexMeshes[i], iScale))
            return nullptr;
        ++added;
    }
    // A negative count asks for the outer hull to be kept.
    const bool outerHull = iConcaveCount < 0;
    // A count of -2 means two concave meshes with the outer hull kept.
    const int concaveCount = outerHull ? -iConcaveCount : iConcaveCount;
    for (int i = 0; iConcaveMeshes && i < concaveCount; ++i) {
        if (!iConcaveMeshes[i])
            continue;
        if (!AddConcaveMesh(&builder, iConcaveMeshes[i], iScale))
            return nullptr;
        ++added;
    }
    if (!added) {
        m_Context->OutputToConsoleExBeep("Object \"%s\" has no mesh", NameOf(iEntity));
        return nullptr;
    }
    kit::CompactSurface compact;
    std::unique_ptr<kit::Surface> surface;
    if (builder.Compile(outerHull, compact) != kit::Result::Ok ||
        kit::Surface::Create(compact, surface) != kit::Result::Ok)
        return nullptr;
    // The plain pointer is taken before ownership moves to the cache; it stays valid as long as
    // the cache entry holds this surface.
    const kit::Surface *made = surface.get();
    // The compact bytes are kept beside the surface. The entry starts as not savable.
    AddSurface(iName, std::move(surface), compact.Bytes(), 0, iRebuildable ? 1 : 0);
    return made;
}

int PhysicsManager::AddConvexMesh(kit::SurfaceBuilder *iBuilder, ZMMesh *iMesh, const YxVector &iScale) {
    if (!iBuilder || !iMesh)
        return 0;
    // Ledges are built under the simulation control word; the scope puts the saved word back on
    // each return.
    PhysicsSimulationScope simulation(*this);
    ZMDWORD stride = 0;
    const auto *positions = static_cast<const uint8_t *>(iMesh->GetPositionsPtr(&stride));
    const int count = positions ? iMesh->GetVertexCount() : 0;
    // Split normals and texture seams repeat positions; the hull needs each once.
    std::vector<YxVector> kept;
    for (int v = 0; v < count; ++v) {
        // Positions may be interleaved with other vertex data, so the step is the mesh's stride in
        // bytes rather than the size of a vector.
        const YxVector &p = *reinterpret_cast<const YxVector *>(positions + size_t(v) * stride);
        bool seen = false;
        // Each vertex is compared with the points kept so far, so the cost grows with the square
        // of the distinct positions. The tolerance is FLT_EPSILON in unscaled mesh units, squared
        // on both sides.
        for (size_t k = 0; k < kept.size() && !seen; ++k)
            seen = SquaredDistance(kept[k], p) <= FLT_EPSILON * FLT_EPSILON;
        if (!seen)
            kept.push_back(p);
    }
    std::vector<kit::Vector> points;
    points.reserve(kept.size());
    // The scale is applied here, after duplicates are gone, because the pose given to the kit
    // carries none.
    for (const YxVector &p : kept)
        points.push_back({double(p.x) * iScale.x, double(p.y) * iScale.y, double(p.z) * iScale.z});
    std::optional<kit::Ledge> ledge = kit::MakeConvexLedge(points.data(), points.size());
    if (!ledge)
        return 0;
    iBuilder->AddLedge(*ledge);
    return 1;
}

// Each face becomes a ledge of its own with three corners, which keeps hollows that a single hull
// would fill. One face that yields no ledge fails the whole mesh; ledges added before it stay in
// the builder, which BuildSurface then abandons.
int PhysicsManager::AddConcaveMesh(kit::SurfaceBuilder *iBuilder, ZMMesh *iMesh, const YxVector &iScale) {
    if (!iBuilder || !iMesh)
        return 0;
    PhysicsSimulationScope simulation(*this);
    // A material listed twice keeps its last place.
    std::unordered_map<ZMMaterial *, int> places;
    // Places count from 1, and the raycast car subtracts 1 again to find the material. A material
    // listed at 0 and at 2 ends with place 3.
    for (int m = 0; m < iMesh->GetMaterialCount(); ++m)
        if (ZMMaterial *material = iMesh->GetMaterial(m))
            places[material] = m + 1;
    for (int f = 0; f < iMesh->GetFaceCount(); ++f) {
        kit::Vector corners[3];
        for (int c = 0; c < 3; ++c) {
            const YxVector &v = iMesh->GetFaceVertex(f, c);
            corners[c] = {v.x * iScale.x, v.y * iScale.y, v.z * iScale.z};
        }
        std::optional<kit::Ledge> ledge = kit::MakeConvexLedge(corners, 3);
        if (!ledge)
            return 0;
        const auto place = places.find(iMesh->GetFaceMaterial(f));
        // A face whose material is not in the mesh's list gets no client value.
        if (place != places.end() && ledge->AcceptsClientValue())
            ledge->SetClientValue(place->second);
        iBuilder->AddLedge(*ledge);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Bodies

void PhysicsManager::FillBodyTemplate(kit::BodyTemplate &oTemplate, kit::Quaternion &oOrientation,
                                      kit::Vector &oPosition, const char *iName, float iMass,
                                      const kit::Material *iMaterial, BOOL iFixed, float iLinearDamping,
                                      const float (&iRotationalDamping)[3], const float (&iFactors)[3],
                                      char *ioCollisionGroup, const YxVector *iMassCentreShift,
                                      ZM3dEntity *iEntity) {
    oTemplate.name = iName;
    oTemplate.mass = iMass;
    // Without a material the template keeps its default one.
    if (iMaterial)
        oTemplate.material = *iMaterial;
    oTemplate.fixed = iFixed;
    for (int i = 0; i < 3; ++i) {
        oTemplate.factors[i] = iFactors[i];
        oTemplate.rotationalDamping[i] = iRotationalDamping[i];
    }
    oTemplate.linearDamping = iLinearDamping;
    if (ioCollisionGroup) {
        // A group name that is too long is cut in the caller's own buffer, so that buffer must be
        // writable. The copy below takes the characters without a terminator, so a name may fill
        // the whole field.
        if (std::strlen(ioCollisionGroup) > kit::kCollisionGroupSize)
            ioCollisionGroup[kit::kCollisionGroupSize] = '\0';
        std::memcpy(oTemplate.collisionGroup, ioCollisionGroup, std::strlen(ioCollisionGroup));
    }
    // Without a shift the template's mass centre is left untouched.
    if (iMassCentreShift)
        oTemplate.massCentre = kit::Vector{iMassCentreShift->x, iMassCentreShift->y, iMassCentreShift->z};
    // Without an entity the body gets the identity pose. Scale is removed because it is already in
    // the surface's points.
    const YxMatrix pose = Normalized(iEntity ? iEntity->GetWorldMatrix() : YxMatrix::Identity());
    MatrixToKitPosition(oPosition, pose);
    MatrixToKitRotation(oOrientation, pose);
}

// Both flags only switch something on: a frozen or non-colliding body is left in the state the kit
// created it in. Must be called with a valid body, after the world exists.
kit::Id PhysicsManager::StartBody(kit::Id iBody, BOOL iStartFrozen, BOOL iEnableCollision) {
    if (!iStartFrozen)
        m_World->Simulate(iBody);
    if (iEnableCollision)
        m_World->SetCollisionDetection(iBody, true);
    return iBody;
}

kit::Id PhysicsManager::CreateBallBody(const char *iName, float iMass, float iRadius,
                                       const kit::Material *iMaterial, float iLinearDamping,
                                       float iRotationalDampingX, float iRotationalDampingY,
                                       float iRotationalDampingZ, float iFactorX, float iFactorY,
                                       float iFactorZ, ZM3dEntity *iEntity, BOOL iStartFrozen, BOOL iFixed,
                                       char *ioCollisionGroup, BOOL iEnableCollision,
                                       const YxVector *iMassCentreShift) {
    // Declared first, so the control word covers the template, the creation and the start of the
    // body, and is put back last.
    PhysicsSimulationScope simulation(*this);
    kit::World *world = GetWorld();
    kit::BodyTemplate bodyTemplate;
    kit::Quaternion orientation;
    kit::Vector position;
    FillBodyTemplate(bodyTemplate, orientation, position, iName, iMass, iMaterial, iFixed, iLinearDamping,
                     {iRotationalDampingX, iRotationalDampingY, iRotationalDampingZ},
                     {iFactorX, iFactorY, iFactorZ}, ioCollisionGroup, iMassCentreShift, iEntity);
    kit::Id body = kit::kNoId;
    // No world and a refusal by the kit look the same to the caller: kNoId. The body is started
    // only after it was created.
    if (!world || world->CreateBall(iRadius, bodyTemplate, orientation, position, body) != kit::Result::Ok)
        return kit::kNoId;
    return StartBody(body, iStartFrozen, iEnableCollision);
}

kit::Id PhysicsManager::CreatePolygonBody(const char *iName, float iMass, const kit::Surface *iSurface,
                                          const kit::Material *iMaterial, float iLinearDamping,
                                          float iRotationalDampingX, float iRotationalDampingY,
                                          float iRotationalDampingZ, float iFactorX, float iFactorY,
                                          float iFactorZ, ZM3dEntity *iEntity, BOOL iStartFrozen, BOOL iFixed,
                                          char *ioCollisionGroup, BOOL iEnableCollision,
                                          const YxVector *iMassCentreShift) {
    PhysicsSimulationScope simulation(*this);
    kit::World *world = GetWorld();
    kit::BodyTemplate bodyTemplate;
    kit::Quaternion orientation;
    kit::Vector position;
    FillBodyTemplate(bodyTemplate, orientation, position, iName, iMass, iMaterial, iFixed, iLinearDamping,
                     {iRotationalDampingX, iRotationalDampingY, iRotationalDampingZ},
                     {iFactorX, iFactorY, iFactorZ}, ioCollisionGroup, iMassCentreShift, iEntity);
    kit::Id body = kit::kNoId;
    // The surface is tested before it is dereferenced; a null one gives kNoId like a refused body.
    if (!world || !iSurface ||
        world->CreatePolygonBody(*iSurface, bodyTemplate, orientation, position, body) != kit::Result::Ok)
        return kit::kNoId;
    return StartBody(body, iStartFrozen, iEnableCollision);
}

void PhysicsManager::UnphysicalizeEntity(ZM3dEntity *iEntity, BOOL iImmediate, BOOL iDropSurface) {
    PhysicsObject *record = PhysicsRecordOf(iEntity, m_PhysicsObjectAttribute);
    if (!record)
        return;
    // The surface is read first, since the record is not used again once the attribute has been
    // removed.
    const kit::Surface *surface = record->m_Surface;
    record->ReleaseBody(this, iImmediate);
    iEntity->RemoveAttribute(m_PhysicsObjectAttribute);
    // Dropping the surface also unphysicalizes the other entities that share it, because
    // RemoveSurface looks for them.
    if (iDropSurface)
        RemoveSurface(surface, iImmediate);
}

// ---------------------------------------------------------------------------
// The surface cache

const kit::Surface *PhysicsManager::FindSurface(const char *iName, BOOL iFlagRebuildable) {
    PhysicsSurfaceEntry **entry = m_Surfaces.FindPtr(XString(iName));
    if (!entry)
        return nullptr;
    // The flag is only ever raised here: a request without it leaves an entry that is already
    // rebuildable as it is.
    if (iFlagRebuildable)
        (*entry)->m_Rebuildable = 1;
    return (*entry)->m_Surface.get();
}

// Looks up without marking the entry, unlike FindSurface. The entry stays the cache's property,
// and an unknown name gives null.
const PhysicsSurfaceEntry *PhysicsManager::GetSurfaceEntry(const char *iName) const {
    PhysicsSurfaceEntry *const *entry = m_Surfaces.FindPtr(XString(iName));
    return entry ? *entry : nullptr;
}

void PhysicsManager::AddSurface(const char *iName, std::unique_ptr<kit::Surface> iSurface,
                                std::vector<uint8_t> iCompactSurface, int iSavable, int iRebuildable) {
    const XString name(iName);
    PhysicsSurfaceEntry **found = m_Surfaces.FindPtr(name);
    // An entry already under this name is reused and only its contents change, so pointers to the
    // entry stay valid.
    PhysicsSurfaceEntry *entry = found ? *found : new PhysicsSurfaceEntry;
    if (!found) {
        entry->m_Name = name;
        m_Surfaces.Insert(name, entry);
    }
    // Records made from the surface replaced must not keep its address.
    if (entry->m_Surface && entry->m_Surface != iSurface) {
        // This must come before the move below, while the old and new addresses are both known.
        // Only the pointer in each record changes; the bodies are not remade.
        const XObjectPointerArray &objects = PhysicalizedObjects();
        for (int i = 0; i < objects.Size(); ++i)
            if (PhysicsObject *record =
                    PhysicsRecordOf(static_cast<ZMBeObject *>(objects[i]), m_PhysicsObjectAttribute);
                record && record->m_Surface == entry->m_Surface.get())
                record->m_Surface = iSurface.get();
    }
    // The assignment destroys the surface held before, if there was one.
    entry->m_Surface = std::move(iSurface);
    entry->m_CompactSurface = std::move(iCompactSurface);
    entry->m_Savable = iSavable;
    entry->m_Rebuildable = iRebuildable;
}

void PhysicsManager::RemoveSurface(const kit::Surface *iSurface, BOOL iImmediate) {
    if (!iSurface)
        return;
    // Searches by address, since callers hold the surface and not its name. It is run again after
    // the loop, so no iterator is kept while entities are being unphysicalized.
    auto owner = [&] {
        SurfaceCache::Iterator it = m_Surfaces.Begin();
        while (it != m_Surfaces.End() && it->value->m_Surface.get() != iSurface)
            ++it;
        return it;
    };
    // A surface the cache does not hold is ignored before any entity is touched.
    if (owner() == m_Surfaces.End())
        return;
    const XObjectPointerArray &objects = PhysicalizedObjects();
    // Unphysicalizing may take the entity out of this list, so the index advances only when the
    // size is unchanged. With A, B, C in the list, removing A moves B to place 0, and B is looked
    // at next.
    for (int i = 0; i < objects.Size();) {
        auto *entity = static_cast<ZM3dEntity *>(objects[i]);
        PhysicsObject *record = PhysicsRecordOf(entity, m_PhysicsObjectAttribute);
        const int before = objects.Size();
        // FALSE keeps the inner call from coming back here for the same surface.
        if (record && record->m_Surface == iSurface)
            UnphysicalizeEntity(entity, iImmediate, FALSE);
        if (objects.Size() == before)
            ++i;
    }
    // The entry goes last, when the bodies made from its surface have been released.
    FreeSurfaceEntry(owner());
}

void PhysicsManager::ClearSurfaceCache(BOOL iOnlyRebuildable) {
    // The loop goes on from the iterator that FreeSurfaceEntry returns, as the one passed in no
    // longer names an entry. When iOnlyRebuildable is set, entries with a zero flag stay.
    for (SurfaceCache::Iterator it = m_Surfaces.Begin(); it != m_Surfaces.End();) {
        if (!iOnlyRebuildable || it->value->m_Rebuildable)
            it = FreeSurfaceEntry(it);
        else
            ++it;
    }
}

// The entry owns its surface, so deleting it frees both. The slot is removed right after, before
// anything can read the dangling pointer.
PhysicsManager::SurfaceCache::Iterator PhysicsManager::FreeSurfaceEntry(SurfaceCache::Iterator iEntry) {
    delete iEntry->value;
    return m_Surfaces.Remove(iEntry);
}

// ---------------------------------------------------------------------------
// Names

const char *MakeSurfaceName(ZM3dEntity *iEntity, XString &ioHolder) {
    // Emptied first, so the holder does not keep an old name when null is returned.
    ioHolder = XString();
    ZMMesh *mesh = iEntity ? iEntity->GetCurrentMesh() : nullptr;
    if (!mesh)
        return nullptr;
    // A mesh called "Wheel" gives "Wheel_Surface", and one without a name gives "_Surface". Scale
    // and entity play no part, so entities whose meshes share a name get the same cache key.
    ioHolder.Format("%s_Surface", mesh->GetName() ? mesh->GetName() : "");
    // The text belongs to ioHolder and is valid only until that string changes or goes.
    return ioHolder.CStr();
}

XString MakeShortName(ZMObject *iObject) {
    const char *name = iObject ? NameOf(iObject) : "";
    // Cuts after 8 bytes: "Suspension" becomes "Suspensi". Shorter names are copied whole, and a
    // null object gives an empty string.
    return XString(name, int(std::min(std::strlen(name), kShortNameLength)));
}
