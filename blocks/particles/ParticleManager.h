#pragma once
// The particle manager: the attribute types of the interactors and
// deflectors, the wireframe icons on the frames that carry them and the
// shape meshes of the emitters, the emitters of the particle-system blocks,
// the display switch they share and the count of live particles.

#include "engine/core/ZMBaseManager.h"
#include "foundation/containers/XArray.h"
#include "render/entities/ZMCallbackRecord.h"

class ParticleEmitter;
class ZMBeObject;

constexpr ZMGUID PARTICLE_MANAGER_GUID(0x1DD91197, 0x01F703F3);

// The nine particle-system blocks, each choosing its emitter class.
constexpr ZMGUID POINT_SYSTEM_GUID(0x506B40F7, 0x30852E46);
constexpr ZMGUID LINEAR_SYSTEM_GUID(0x1F1E7188, 0x0EC26D1F);
constexpr ZMGUID PLANAR_SYSTEM_GUID(0x49957BFE, 0x0FF27FFC);
constexpr ZMGUID CUBIC_SYSTEM_GUID(0x3D7453F9, 0x1DBA691F);
constexpr ZMGUID DISC_SYSTEM_GUID(0x3FB65480, 0x6CA450E2);
constexpr ZMGUID OBJECT_SYSTEM_GUID(0x13172F30, 0x3A7876ED);
constexpr ZMGUID CURVE_SYSTEM_GUID(0x4A6524C4, 0x13B55824);
constexpr ZMGUID CYLINDRICAL_SYSTEM_GUID(0x67C90F47, 0x1480721E);
constexpr ZMGUID SPHERICAL_SYSTEM_GUID(0x67C88F47, 0x8880721E);

// The attribute types, in their order of registration.
enum ParticleAttribute {
    PA_GRAVITY,
    PA_GLOBALWIND,
    PA_LOCALWIND,
    PA_MAGNET,
    PA_VORTEX,
    PA_DISRUPTIONBOX,
    PA_MUTATIONBOX,
    PA_ATMOSPHERE,
    PA_TUNNEL,
    PA_PROJECTOR,
    PA_PLANEDEFLECTOR,
    PA_INFINITEPLANEDEFLECTOR,
    PA_SPHEREDEFLECTOR,
    PA_CYLINDERDEFLECTOR,
    PA_BOXDEFLECTOR,
    PA_OBJECTDEFLECTOR,
    PA_COUNT,
};

// The generated meshes: the twelve icons, then the seven emitter shapes.
enum ParticleMesh {
    PM_GLOBALWIND,
    PM_LOCALWIND,
    PM_MAGNET,
    PM_VORTEX,
    PM_DISRUPTIONBOX,
    PM_MUTATIONBOX,
    PM_TUNNEL,
    PM_PLANEDEFLECTOR,
    PM_INFINITEPLANEDEFLECTOR,
    PM_CYLINDERDEFLECTOR,
    PM_SPHEREDEFLECTOR,
    PM_BOXDEFLECTOR,
    PM_POINTEMITTER,
    PM_LINEAREMITTER,
    PM_PLANAREMITTER,
    PM_CUBICEMITTER,
    PM_DISCEMITTER,
    PM_CYLINDRICALEMITTER,
    PM_SPHERICALEMITTER,
    PM_COUNT,
};
constexpr int kIconMeshCount = PM_POINTEMITTER;

class ParticleManager : public ZMBaseManager {
public:
    // Registers itself with the context.
    explicit ParticleManager(ZMContext *iContext);
    // The emitters belong to their blocks, which destroy them on detach.
    ~ParticleManager() override;

    ZMERROR PostClearAll() override;
    ZMERROR PostProcess() override;
    ZMERROR PostLaunchScene(ZMScene *iOld, ZMScene *iNew) override;
    ZMERROR OnZMInit() override;
    ZMERROR OnPause() override;
    ZMERROR PreSave() override;
    ZMERROR PostSave() override;
    ZMDWORD GetValidFunctionsMask() override;

    // The emitter of the block's class on the owner, appended to the list;
    // null, and nothing appended, for a GUID that is none of the nine.
    ParticleEmitter *CreateEmitter(ZMGUID iBlock, ZM_ID iOwner);
    // Takes the emitter out of the list (the others keep their order) and deletes it.
    void DestroyEmitter(ParticleEmitter *iEmitter);
    int GetEmitterCount() const { return m_Emitters.Size(); }
    ParticleEmitter *GetEmitter(int iPosition) const;

    // Stores the flag and writes it into the display setting of every
    // particle-system block of the context.
    void SetInteractorsDisplay(BOOL iFlag);
    BOOL GetInteractorsDisplay() const { return m_Display; }

    void RegisterAttributeTypes();
    int GetAttributeType(ParticleAttribute iAttribute) const { return m_AttributeTypes[iAttribute]; }
    // Forgets every generated mesh after destroying it, and the display flag.
    void DestroyIconMeshes();
    void AttachIconMeshes(BOOL iAttach);
    void AttachIconMeshForType(int iType, ZM_ID iMesh, BOOL iAttach);
    // Builds the mesh once; its id (0 when it could not be made).
    ZM_ID BuildMesh(ParticleMesh iMesh);
    ZM_ID GetMeshId(ParticleMesh iMesh) const { return m_Meshes[iMesh]; }
    int GetParticleCount() const { return m_ParticleCount; }

    static void OnAttributeEvent(int iType, BOOL iSet, ZMBeObject *iObject, void *iManager);
    // Draws the carrier's meshes unless the context plays with the display off.
    static void DrawCarrierEntity(ZMRenderContext *iRenderContext, ZMRenderObject *iEntity, void *iManager);

    // The index buffer shared by the quad-drawing modes.
    struct IndexBuffer {
        unsigned short *indices = nullptr;
        int count = 0;
    };
    static IndexBuffer QuadIndexBuffer;

private:
    // The icon of the attribute type; -1 for a type without one.
    int IconOf(int iType) const;
    void AttributeSet(int iType, ParticleMesh iIcon, ZMBeObject *iObject);
    void AttributeRemoved(int iType, ParticleMesh iIcon, ZMBeObject *iObject);

    int m_AttributeTypes[PA_COUNT];
    ZM_ID m_Meshes[PM_COUNT];
    BOOL m_Display = FALSE;
    XArray<ParticleEmitter *> m_Emitters;
    int m_ParticleCount = 0;
};

// The manager of the context; null when there is none.
ParticleManager *ParticleSystemsGetManager(ZMContext *iContext);
