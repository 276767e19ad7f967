#pragma once
// The physics manager: the one rigid-body world of a context, created on
// first use and stepped before the behaviors with the smoothed frame time,
// the pose of every body written back into its entity, the collisions and
// contacts of each step, the physicalization of entities into balls and
// polygon bodies, and the cache of compiled surfaces saved with the
// composition. The physics building blocks find it by PHYSICS_MANAGER_GUID
// and read and write its settings directly. Main thread only.

#include "engine/core/ZMBaseManager.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XHashTable.h"
#include "foundation/containers/XString.h"
#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxVector.h"
#include "platform/physics/phantom.h"
#include "platform/physics/physics.h"

#include <cstdint>
#include <memory>
#include <vector>

class PhysicsManager;
class ZM3dEntity;
class ZMBeObject;
class ZMMaterial;
class ZMMesh;
class ZMParameter;
namespace ZM2_3D {
class ZMRenderContext;
}

constexpr ZMGUID PHYSICS_MANAGER_GUID(0x02B90B3D, 0x518D34DF);
// The manager's chunk in compositions starts with this identifier.
constexpr ZMDWORD PHYSICS_CHUNK_IDENTIFIER = 0x02B90B3D;
constexpr int PHYSICS_CHUNK_VERSION = 1;

constexpr ZMGUID PHYSICS_SURFACE_GUID(0x23475F59, 0x1CF5559B);
constexpr ZMGUID PHYSICS_SPRING_GUID(0x51DE00D5, 0x2FD06A67);
constexpr ZMGUID PHYSICS_CONSTRAINT_GUID(0x7C3440F1, 0x6BCC2467);
constexpr ZMGUID PHYSICS_MOTOR_GUID(0x177C7CEF, 0x21E81173);

// What the buoyancy block keeps for a body: the fluid surface and current
// the kit's buoyancy was made with, and that buoyancy, which the record
// destroys before the body's phantom goes.
class PhysicsBuoyancyMedium {
public:
    virtual ~PhysicsBuoyancyMedium() = default;

    kit::BuoyancyMedium m_Medium;
    kit::Id m_Buoyancy = kit::kNoId;
};

// An object called once after each simulation step (the raycast cars).
class PhysicsStepController {
public:
    virtual ~PhysicsStepController() = default;
    virtual void PostStep() = 0;
};

// One physicalized 3D entity, the value of its "Physics Object" attribute.
class PhysicsObject {
public:
    PhysicsObject() = default;
    PhysicsObject(const PhysicsObject &) = delete;
    PhysicsObject &operator=(const PhysicsObject &) = delete;

    // Adds each side's body to the other's contacts; with iOnlyIfAbsent a
    // side already listed is not added again.
    void LinkContact(PhysicsObject *iOther, BOOL iOnlyIfAbsent);
    // The same with the record of the body's entity; nothing without one.
    void LinkContactByBody(kit::Id iBody, PhysicsManager *iManager, BOOL iOnlyIfAbsent);
    // Removes one occurrence of each side from the other; whether this
    // record's body was listed by the other.
    BOOL UnlinkContact(PhysicsObject *iOther);
    // oEntity gets the body's entity; whether the body was listed here.
    BOOL UnlinkContactByBody(kit::Id iBody, PhysicsManager *iManager, ZM3dEntity **oEntity);
    void ClearContacts(PhysicsManager *iManager);
    // Contacts cleared, then the body deleted (at once with iImmediate,
    // else once the bodies resting on it are woken) with what it owns.
    void ReleaseBody(PhysicsManager *iManager, BOOL iImmediate);
    // The force field and the buoyancy destroyed, their slots emptied.
    void ReleaseFields(kit::World *iWorld);

    // The entity's local scale at physicalization, put back after every write-back.
    YxVector m_Scale = YxVector(1, 1, 1);
    // Owned by the surface cache; null for a ball.
    const kit::Surface *m_Surface = nullptr;
    kit::Id m_Body = kit::kNoId;
    std::unique_ptr<kit::Material> m_Material;
    std::unique_ptr<PhysicsBuoyancyMedium> m_BuoyancyMedium;
    // Owned (a PhysicsForceField): destroyed before the body.
    kit::Id m_ForceField = kit::kNoId;
    // Not owned.
    kit::Id m_MotionController = kit::kNoId;
    // The frame counter for which m_CollisionIndexes holds; -1 after physicalization.
    int m_CollisionStamp = -1;
    // The frame for which "Phantom Event" last rebuilt the contact list; its
    // own, so that the collision indexes are never taken for another frame's.
    int m_PhantomStamp = -1;
    // Indexes into the collision records of the current step.
    XArrayInt m_CollisionIndexes;
    // One entry per contact begun and not ended; a pair may be listed twice.
    XArray<kit::Id> m_BodiesInContact;
};

// A copy of the kit's description of one collision.
struct PhysicsCollisionRecord {
    float m_Normal[3];
    float m_Speed[3];
    double m_Point[3];
    kit::Id m_BodyA;
    kit::Id m_BodyB;
};

// Hears the world's events and keeps the collision records of the step.
class PhysicsCollisionListener : public kit::CollisionListener {
public:
    explicit PhysicsCollisionListener(PhysicsManager *iManager) : m_Manager(iManager) {}

    void RecordCollision(const kit::CollisionDescription &iDescription);
    void ContactCreated(kit::Id iA, kit::Id iB) override;
    void ContactDeleted(kit::Id iA, kit::Id iB) override;
    void Collision(const kit::CollisionDescription &iDescription) override { RecordCollision(iDescription); }

    // Emptied at the start of every step.
    std::vector<PhysicsCollisionRecord> m_Records;

private:
    PhysicsManager *m_Manager;
};

// A compiled surface shared by the entities physicalized under its name.
struct PhysicsSurfaceEntry {
    XString m_Name;
    // Null when the saved bytes are of a format this kit does not read.
    std::unique_ptr<kit::Surface> m_Surface;
    // The compiled surface as saved, byte for byte.
    std::vector<uint8_t> m_CompactSurface;
    // 1 when the entry came from a loaded composition: only these are saved.
    int m_Savable = 0;
    // 1 when built or looked up with the rebuild option: a reset drops it.
    int m_Rebuildable = 0;
};

// A spring's two ends as the debug drawing keeps them: each in its
// entity's frame, or in world coordinates without an entity.
struct PhysicsDebugSpring {
    YxVector m_AnchorA;
    YxVector m_AnchorB;
    ZM3dEntity *m_EntityA = nullptr;
    ZM3dEntity *m_EntityB = nullptr;
};

class PhysicsManager : public ZMBaseManager {
public:
    // Registers itself with the context and the four parameter types.
    explicit PhysicsManager(ZMContext *iContext);
    ~PhysicsManager() override;

    // Manager callbacks.
    ZMStateChunk *SaveData(ZMFile *iFile) override;
    // -1 without a chunk.
    ZMERROR LoadData(ZMStateChunk *iChunk, ZMFile *iFile) override;
    ZMERROR PostClearAll() override;
    ZMERROR PreProcess() override;
    ZMERROR OnZMInit() override;
    ZMERROR OnZMEnd() override;
    ZMERROR OnPostReset() override;
    ZMERROR OnPlay() override;
    ZMERROR SequenceToBeDeleted(ZM_ID *iObjects, int iCount) override;
    // Draws what the debug flags ask for; 0.
    ZMERROR OnPostRender(ZMRenderContext *iContext) override;
    ZMDWORD GetValidFunctionsMask() override;

    // The world, created first when there is none.
    kit::World *GetWorld();
    // The world when there is one; creates nothing.
    kit::World *GetExistingWorld() const { return m_World.get(); }
    // A null entity gives the world record when iAllowNull is set, else
    // null; an unphysicalized entity gives null, with a console warning when
    // iWarn is set.
    PhysicsObject *GetPhysicsObject(ZM3dEntity *iEntity, BOOL iWarn = FALSE, BOOL iAllowNull = FALSE);
    PhysicsObject *GetWorldRecord() { return &m_WorldRecord; }
    // The entity whose body this is (its client object), null when none.
    ZM3dEntity *GetBodyEntity(kit::Id iBody) const;

    // Physicalization. Null mesh entries are skipped; a negative concave
    // count compiles with the outer hull kept; the material's ownership
    // passes to the record (or it is destroyed); a shift given is scaled by
    // the entity's scale in place; a collision group longer than 8
    // characters is cut in the caller's text. Null on failure.
    PhysicsObject *PhysicalizeEntity(ZM3dEntity *iEntity, int iConvexCount, ZMMesh **iConvexMeshes,
                                     BOOL iUseBall, int iConcaveCount, ZMMesh **iConcaveMeshes,
                                     float iBallRadius, const char *iSurfaceName, YxVector *ioMassCentreShift,
                                     BOOL iFixed, std::unique_ptr<kit::Material> iMaterial, float iMass,
                                     char *ioCollisionGroup, BOOL iStartFrozen, BOOL iEnableCollision,
                                     float iLinearDamping, float iRotationalDampingX,
                                     float iRotationalDampingY, float iRotationalDampingZ, float iFactorX,
                                     float iFactorY, float iFactorZ, BOOL iRebuildSurface);
    // With iDropSurface the entity's surface leaves the cache, and every
    // other entity made from it is unphysicalized too.
    void UnphysicalizeEntity(ZM3dEntity *iEntity, BOOL iImmediate, BOOL iDropSurface);

    kit::Id CreateBallBody(const char *iName, float iMass, float iRadius, const kit::Material *iMaterial,
                           float iLinearDamping, float iRotationalDampingX, float iRotationalDampingY,
                           float iRotationalDampingZ, float iFactorX, float iFactorY, float iFactorZ,
                           ZM3dEntity *iEntity, BOOL iStartFrozen, BOOL iFixed, char *ioCollisionGroup,
                           BOOL iEnableCollision, const YxVector *iMassCentreShift);
    kit::Id CreatePolygonBody(const char *iName, float iMass, const kit::Surface *iSurface,
                              const kit::Material *iMaterial, float iLinearDamping, float iRotationalDampingX,
                              float iRotationalDampingY, float iRotationalDampingZ, float iFactorX,
                              float iFactorY, float iFactorZ, ZM3dEntity *iEntity, BOOL iStartFrozen,
                              BOOL iFixed, char *ioCollisionGroup, BOOL iEnableCollision,
                              const YxVector *iMassCentreShift);
    // The hull of the mesh's distinct vertices, scaled; 0 when none can be built.
    int AddConvexMesh(kit::SurfaceBuilder *iBuilder, ZMMesh *iMesh, const YxVector &iScale);
    // One flat ledge per face, its client value the face material's 1-based
    // place in the mesh's list (0 when not listed); 0 for a degenerate face.
    int AddConcaveMesh(kit::SurfaceBuilder *iBuilder, ZMMesh *iMesh, const YxVector &iScale);

    // The surface cache.
    const kit::Surface *FindSurface(const char *iName, BOOL iFlagRebuildable);
    // Inserts, or replaces the fields of the entry of that name.
    void AddSurface(const char *iName, std::unique_ptr<kit::Surface> iSurface,
                    std::vector<uint8_t> iCompactSurface, int iSavable, int iRebuildable);
    // Unphysicalizes every entity made from the surface, then drops its entry.
    void RemoveSurface(const kit::Surface *iSurface, BOOL iImmediate);
    void ClearSurfaceCache(BOOL iOnlyRebuildable);
    int GetSurfaceCount() const { return m_Surfaces.Size(); }
    // Null when no entry has that name.
    const PhysicsSurfaceEntry *GetSurfaceEntry(const char *iName) const;

    // Debug drawing: the springs as green lines (flag 1), the compiled
    // surfaces of the polygon bodies as triangles of the debug material (flag 2).
    void DrawDebug(ZMRenderContext *iContext);
    // With store-debug-info set, the template's anchors under the spring,
    // replacing what was there; nothing otherwise.
    void RecordDebugSpring(const kit::Spring *iSpring, const kit::SpringTemplate &iTemplate);
    // Nothing when the spring has no entry.
    void RemoveDebugSpring(const kit::Spring *iSpring);
    void ClearDebugSprings() { m_DebugSprings.Clear(); }
    // The springs of the system's own kinds alive, so that a handle read
    // from a parameter is checked before it is followed.
    void RegisterSpring(kit::Spring *iSpring) {
        m_Springs.Insert(reinterpret_cast<uintptr_t>(iSpring), iSpring);
    }
    void ForgetSpring(kit::Spring *iSpring) {
        auto entry = m_Springs.Find(reinterpret_cast<uintptr_t>(iSpring));
        if (entry != m_Springs.End())
            m_Springs.Remove(entry);
    }
    // Null when no spring alive has that address.
    kit::Spring *FindSpring(uintptr_t iHandle) const {
        kit::Spring *const *spring = m_Springs.FindPtr(iHandle);
        return spring ? *spring : nullptr;
    }
    int GetDebugSpringCount() const { return m_DebugSprings.Size(); }
    // Null when the spring has no entry.
    const PhysicsDebugSpring *GetDebugSpring(const kit::Spring *iSpring) const {
        return m_DebugSprings.FindPtr(iSpring);
    }

    // The array grows by doubling, from 2.
    void AddStepController(PhysicsStepController *iController);
    void RemoveStepController(PhysicsStepController *iController);

    static void MatrixToKitPosition(kit::Vector &oPoint, const YxMatrix &iMatrix);
    // The 3×3 part is transposed into the kit's column order first.
    static void MatrixToKitRotation(kit::Quaternion &oQuaternion, const YxMatrix &iMatrix);

    // Loaded around the kit calls, restored after them.
    uint16_t GetSimulationControlWord() const {
        return uint16_t(m_SavedControlWord | kit::kExtendedPrecision);
    }
    uint16_t GetSavedControlWord() const { return m_SavedControlWord; }
    void SaveControlWord() { m_SavedControlWord = kit::ReadControlWord(); }

    // The seed the next world's generator starts from.
    uint32_t GetKitSeed() const { return m_KitSeed; }

    PhysicsCollisionListener *GetCollisionListener() const { return m_Listener.get(); }
    const XArray<ZMParameter *> &GetPhysicsParameters() const { return m_PhysicsParameters; }
    void AddPhysicsParameter(ZMParameter *iParameter) { m_PhysicsParameters.PushBack(iParameter); }
    void RemovePhysicsParameter(ZMParameter *iParameter) { m_PhysicsParameters.Erase(iParameter); }
    int GetPhysicsObjectAttribute() const { return m_PhysicsObjectAttribute; }
    int GetRaycastCarMaterialAttribute() const { return m_RaycastCarMaterialAttribute; }

    // Settings the physics blocks read and write directly.
    float m_SmoothedFrameTime = kDefaultFrameTime;
    float m_StepTime = kDefaultStepTime;
    float m_TimeFactor = kDefaultTimeFactor;
    BOOL m_StoreDebugInfo = TRUE;
    ZMDWORD m_DebugFlags = 0;
    ZM_ID m_DebugMaterialId = -1;
    BOOL m_ForceRebuildSurfaces = FALSE;

    static constexpr float kDefaultFrameTime = 15.0f;
    static constexpr float kDefaultStepTime = 0.015f;
    static constexpr float kDefaultTimeFactor = 0.001f;

private:
    typedef XHashTable<XString, PhysicsSurfaceEntry *> SurfaceCache;

    void RegisterAttributeTypes();
    void RegisterParameterTypes();
    static void OnPhysicsObjectAttribute(int iType, BOOL iSet, ZMBeObject *iObject, void *iArgument);
    void CreateWorld();
    void DestroyWorld();
    void UpdateEntityFromBody(ZM3dEntity *iEntity);
    void DrawDebugSprings(ZM2_3D::ZMRenderContext *iContext);
    void DrawDebugSurfaces(ZM2_3D::ZMRenderContext *iContext);
    void DrawDebugSurface(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iEntity,
                          const PhysicsObject &iRecord);
    // The material of the debug material id, else the manager's own.
    ZMMaterial *DebugMaterial();
    const XObjectPointerArray &PhysicalizedObjects() const;
    void FillBodyTemplate(kit::BodyTemplate &oTemplate, kit::Quaternion &oOrientation, kit::Vector &oPosition,
                          const char *iName, float iMass, const kit::Material *iMaterial, BOOL iFixed,
                          float iLinearDamping, const float (&iRotationalDamping)[3],
                          const float (&iFactors)[3], char *ioCollisionGroup,
                          const YxVector *iMassCentreShift, ZM3dEntity *iEntity);
    // Puts the new body into simulation and collision detection as asked.
    kit::Id StartBody(kit::Id iBody, BOOL iStartFrozen, BOOL iEnableCollision);
    const kit::Surface *BuildSurface(ZM3dEntity *iEntity, int iConvexCount, ZMMesh **iConvexMeshes,
                                     int iConcaveCount, ZMMesh **iConcaveMeshes, const char *iName,
                                     const YxVector &iScale, BOOL iRebuildable);
    // The entry after it.
    SurfaceCache::Iterator FreeSurfaceEntry(SurfaceCache::Iterator iEntry);
    // Records live from physicalization until their attribute goes; the
    // manager deletes those still alive when it goes.
    PhysicsObject *NewRecord();
    void ForgetRecord(PhysicsObject *iRecord);

    std::unique_ptr<PhysicsCollisionListener> m_Listener;
    SurfaceCache m_Surfaces;
    std::unique_ptr<kit::World> m_World;
    int m_PhysicsObjectAttribute = -1;
    int m_RaycastCarMaterialAttribute = -1;
    PhysicsObject m_WorldRecord;
    XArray<ZMParameter *> m_PhysicsParameters;
    XArray<PhysicsStepController *> m_StepControllers;
    uint16_t m_SavedControlWord = 0;
    // Made by the manager for the debug drawing of surfaces.
    // By id: a clear or the composition may delete it behind the manager.
    ZM_ID m_OwnDebugMaterial = 0;
    XHashTable<const kit::Spring *, PhysicsDebugSpring> m_DebugSprings;
    XHashTable<uintptr_t, kit::Spring *> m_Springs;
    uint32_t m_KitSeed = 0;
    XArray<PhysicsObject *> m_Records;
};

// "%s_Surface" with the name of the entity's current mesh into the holder
// (the previous text freed); null, the holder empty, without a current mesh.
const char *MakeSurfaceName(ZM3dEntity *iEntity, XString &ioHolder);
// The object's name, cut to its first 8 characters.
XString MakeShortName(ZMObject *iObject);
