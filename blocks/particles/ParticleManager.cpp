// The manager's life, its callbacks, the attribute types and the emitter factory.

#include "blocks/particles/ParticleManager.h"

#include "blocks/particles/ParticleEmitters.h"
#include "blocks/particles/ParticleTypes.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMUtilities.h"
#include "engine/core/ZMVariableManager.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <iterator>
#include <memory>

// Connects the particle blocks to the engine: registers the attribute types, creates and counts
// the emitters, and keeps icon meshes on the carriers. Start-up and clear-all both lead to
// RegisterAttributeTypes, which stores the engine's type ids in m_AttributeTypes; the icon code
// and the attribute callback find types through that array. A set or removed attribute reaches
// OnAttributeEvent, which turns the type into an icon index and passes it to AttributeSet or
// AttributeRemoved. kAttributes and m_AttributeTypes are indexed by ParticleAttribute but m_Meshes
// by ParticleMesh, with the row's icon field as the link between them.
ParticleManager::IndexBuffer ParticleManager::QuadIndexBuffer;

namespace {

constexpr const char *kCountVariable = "Statistics/Particles Count";
constexpr ZMDWORD kAttributeFlags = 0x20;
constexpr const char *kInteractors = "Particle System Interactors";
constexpr const char *kDeflectors = "Particle System Deflectors";

// One attribute type as it is registered. defaultValue is text in the parameter's own format, with
// members split by semicolons and vector parts by commas: "1.0;0.01;255,255,255,255;0.01" has four
// members, the third with four parts. icon is a ParticleMesh index or kNoIcon.
struct AttributeRow {
    const char *name;
    ZMGUID parameterType;
    ZM_CLASSID compatibleClass;
    const char *defaultValue;
    int icon;
};

constexpr int kNoIcon = -1;

// In the order of ParticleAttribute; the first ten are interactors.
const AttributeRow kAttributes[PA_COUNT] = {
    {"Particle Gravity", GUID_FLOAT, ZMCID_BEOBJECT, "-0.0001", kNoIcon},
    {"Particle Global Wind : Force", GUID_FLOAT, ZMCID_3DENTITY, "0.001", PM_GLOBALWIND},
    {"Particle Local Wind : Force/Decay", GUID_2DVECTOR, ZMCID_3DENTITY, "0.001,0", PM_LOCALWIND},
    {"Particle Magnet", GUID_FLOAT, ZMCID_3DENTITY, "1.0", PM_MAGNET},
    {"Particle Vortex", GUID_VECTOR, ZMCID_3DENTITY, "1.0,1.0,1.0", PM_VORTEX},
    {"Particle Disruption Box", GUID_VECTOR, ZMCID_3DENTITY, "0.1,0.1,0.1", PM_DISRUPTIONBOX},
    {"Particle Mutation Box", MUTATION_ELEMENTS_GUID, ZMCID_3DENTITY, "1.0;0.01;255,255,255,255;0.01",
     PM_MUTATIONBOX},
    {"Particle Atmosphere", GUID_FLOAT, ZMCID_BEOBJECT, "0.003", kNoIcon},
    {"Particle Tunnel", TUNNEL_VALUES_GUID, ZMCID_3DENTITY, "0.05;200;0.1;0.5;10", PM_TUNNEL},
    {"Particle Projector", GUID_VECTOR, ZMCID_SPRITE3D, "1,1,10", kNoIcon},
    {"Particle Plane Deflector", DEFLECTORS_GUID, ZMCID_3DENTITY, "1.0;1.0;100", PM_PLANEDEFLECTOR},
    {"Particle Infinite Plane Deflector", DEFLECTORS_GUID, ZMCID_3DENTITY, "1.0;1.0;100",
     PM_INFINITEPLANEDEFLECTOR},
    {"Particle Sphere Deflector", DEFLECTORS_GUID, ZMCID_3DENTITY, "1.0;1.0;100", PM_SPHEREDEFLECTOR},
    {"Particle Cylinder Deflector", DEFLECTORS_GUID, ZMCID_3DENTITY, "1.0;1.0;100", PM_CYLINDERDEFLECTOR},
    {"Particle Box Deflector", DEFLECTORS_GUID, ZMCID_3DENTITY, "1.0;1.0;100", PM_BOXDEFLECTOR},
    {"Particle Object Deflector", OBJECT_DEFLECTORS_GUID, ZMCID_3DENTITY, "1.0;1.0;100;FALSE", kNoIcon},
};
// Splits kAttributes by index into the two categories: row 9, the projector, is the last
// interactor and row 10, the plane deflector, the first deflector. A row added before the split
// must raise this number.
constexpr int kInteractorCount = 10;

// The carriers' icons, attached and detached in this order.
constexpr ParticleAttribute kIconOrder[kIconMeshCount] = {
    PA_GLOBALWIND,
    PA_LOCALWIND,
    PA_MAGNET,
    PA_VORTEX,
    PA_DISRUPTIONBOX,
    PA_MUTATIONBOX,
    PA_TUNNEL,
    PA_PLANEDEFLECTOR,
    PA_INFINITEPLANEDEFLECTOR,
    PA_CYLINDERDEFLECTOR,
    PA_SPHEREDEFLECTOR,
    PA_BOXDEFLECTOR,
};

// Links a building block's GUID to the function that makes its emitter. shape is the ParticleMesh
// that displays the emitter, or -1 for the object and curve emitters, which get none.
struct EmitterClass {
    ZMGUID block;
    std::unique_ptr<ParticleEmitter> (*make)(ZMContext *, ZM_ID);
    int shape;
};

// Gives the emitter constructors one common signature, so that the table can hold them as plain
// function pointers.
template <class T> std::unique_ptr<ParticleEmitter> Make(ZMContext *iContext, ZM_ID iOwner) {
    return std::make_unique<T>(iContext, iOwner);
}

const EmitterClass kEmitterClasses[] = {
    {POINT_SYSTEM_GUID, Make<PointEmitter>, PM_POINTEMITTER},
    {LINEAR_SYSTEM_GUID, Make<LinearEmitter>, PM_LINEAREMITTER},
    {PLANAR_SYSTEM_GUID, Make<PlanarEmitter>, PM_PLANAREMITTER},
    {CUBIC_SYSTEM_GUID, Make<CubicEmitter>, PM_CUBICEMITTER},
    {DISC_SYSTEM_GUID, Make<DiscEmitter>, PM_DISCEMITTER},
    {OBJECT_SYSTEM_GUID, Make<ObjectEmitter>, -1},
    {CURVE_SYSTEM_GUID, Make<CurveEmitter>, -1},
    {CYLINDRICAL_SYSTEM_GUID, Make<CylindricalEmitter>, PM_CYLINDRICALEMITTER},
    {SPHERICAL_SYSTEM_GUID, Make<SphericalEmitter>, PM_SPHERICALEMITTER},
};

// Doubles as the test for whether a block is an emitter at all: SetInteractorsDisplay skips the
// blocks for which this returns null.
const EmitterClass *FindEmitterClass(ZMGUID iBlock) {
    for (const EmitterClass &entry : kEmitterClasses)
        if (entry.block == iBlock)
            return &entry;
    return nullptr;
}

// Emitter-block settings: the shared "Interactors/Deflectors Display".
constexpr int kDisplaySetting = 13;

ZM3dEntity *AsEntity(ZMObject *iObject) {
    return ZMIsChildClassOf(iObject, ZMCID_3DENTITY) ? static_cast<ZM3dEntity *>(iObject) : nullptr;
}

} // namespace

// Null when there is no context, when no manager is registered under the GUID, or when the one
// found is of another class.
ParticleManager *ParticleSystemsGetManager(ZMContext *iContext) {
    return iContext ? dynamic_cast<ParticleManager *>(iContext->GetManagerByGuid(PARTICLE_MANAGER_GUID))
                    : nullptr;
}

ParticleManager::ParticleManager(ZMContext *iContext)
    : ZMBaseManager(iContext, PARTICLE_MANAGER_GUID, "Particle Manager") {
    // The buffer is static and so belongs to the class; as the constructor resets it and the
    // destructor deletes it, only one manager should exist at a time.
    QuadIndexBuffer = IndexBuffer();
    // -1 marks a type not registered yet; the destructor and IconOf both rely on it to pass over
    // such entries.
    std::fill(std::begin(m_AttributeTypes), std::end(m_AttributeTypes), -1);
    // The variable manager is handed the address of m_ParticleCount, so the destructor has to
    // unbind the name before the member goes away.
    iContext->GetVariableManager()->Bind(kCountVariable, &m_ParticleCount, 0, 0, "Total Particles Emitted.");
    std::fill(std::begin(m_Meshes), std::end(m_Meshes), 0);
    iContext->RegisterNewManager(this);
}

ParticleManager::~ParticleManager() {
    if (ZMVariableManager *variables = m_Context->GetVariableManager())
        variables->UnBind(kCountVariable);
    // The attribute types outlive the manager: their events must not reach it.
    if (ZMAttributeManager *attributes = m_Context->GetAttributeManager())
        for (int type : m_AttributeTypes)
            if (type >= 0)
                attributes->SetAttributeCallbackFunction(type, nullptr, nullptr);
    delete[] QuadIndexBuffer.indices;
    // The static pointer outlives this object and must not go on pointing at the freed indices.
    QuadIndexBuffer = IndexBuffer();
}

// The engine calls only the callbacks whose bit is set here, so a newly overridden one needs its
// bit added too.
ZMDWORD ParticleManager::GetValidFunctionsMask() {
    return ZM_MANAGER_POSTCLEARALL | ZM_MANAGER_POSTPROCESS | ZM_MANAGER_POSTLAUNCHSCENE |
           ZM_MANAGER_ONZMINIT | ZM_MANAGER_ONPAUSE | ZM_MANAGER_PRESAVE | ZM_MANAGER_POSTSAVE;
}

// A clear-all is handled like a fresh start: the types are registered again and the mesh ids go
// back to 0.
ZMERROR ParticleManager::PostClearAll() {
    return OnZMInit();
}

ZMERROR ParticleManager::PostProcess() {
    // Recounted from zero on each pass, so the variable shows the particles alive now: two
    // emitters with 120 and 30 give 150, and the figure falls as particles die. The sum is built
    // in a local so the bound variable is written only once.
    int count = 0;
    for (ParticleEmitter **emitter = m_Emitters.Begin(); emitter != m_Emitters.End(); ++emitter)
        count += (*emitter)->GetLiveCount();
    m_ParticleCount = count;
    return ZMERR_OK;
}

ZMERROR ParticleManager::PostLaunchScene(ZMScene *, ZMScene *) {
    AttachIconMeshes(TRUE);
    return ZMERR_OK;
}

ZMERROR ParticleManager::OnZMInit() {
    RegisterAttributeTypes();
    DestroyIconMeshes();
    return ZMERR_OK;
}

ZMERROR ParticleManager::OnPause() {
    AttachIconMeshes(TRUE);
    return ZMERR_OK;
}

// The icon meshes and render callbacks come off the carriers before the save and go back on in
// PostSave, so the two must stay a pair.
ZMERROR ParticleManager::PreSave() {
    AttachIconMeshes(FALSE);
    return ZMERR_OK;
}

ZMERROR ParticleManager::PostSave() {
    AttachIconMeshes(TRUE);
    return ZMERR_OK;
}

void ParticleManager::RegisterAttributeTypes() {
    ZMAttributeManager *attributes = m_Context->GetAttributeManager();
    attributes->AddCategory(kInteractors, 0);
    attributes->AddCategory(kDeflectors, 0);
    // i is both the row and the ParticleAttribute value, which is why the table has to keep the
    // order of the enum.
    for (int i = 0; i < PA_COUNT; ++i) {
        const AttributeRow &row = kAttributes[i];
        const int type = attributes->RegisterAttributeType(row.name, row.parameterType, row.compatibleClass,
                                                           kAttributeFlags);
        m_AttributeTypes[i] = type;
        attributes->SetAttributeCategory(type, i < kInteractorCount ? kInteractors : kDeflectors);
        attributes->SetAttributeDefaultValue(type, row.defaultValue);
        // The manager passes itself as the callback's argument; OnAttributeEvent casts it back,
        // and the destructor clears the callback.
        attributes->SetAttributeCallbackFunction(type, OnAttributeEvent, this);
    }
}

void ParticleManager::DestroyIconMeshes() {
    // The emitters' shape meshes, from kIconMeshCount up, go first and the carriers' icons after
    // them; together the two loops cover all of m_Meshes.
    for (int i = kIconMeshCount; i < PM_COUNT; ++i)
        m_Context->DestroyObjectByID(m_Meshes[i]);
    for (int i = 0; i < kIconMeshCount; ++i)
        m_Context->DestroyObjectByID(m_Meshes[i]);
    // With the ids at 0, later lookups cannot reach an object that has been destroyed. The display
    // flag is switched off along with them.
    std::fill(std::begin(m_Meshes), std::end(m_Meshes), 0);
    m_Display = FALSE;
}

// An unknown GUID gives null and leaves the list unchanged. Otherwise the emitter is released from
// its unique_ptr and kept as a raw pointer in m_Emitters, so it has to be given back through
// DestroyEmitter.
ParticleEmitter *ParticleManager::CreateEmitter(ZMGUID iBlock, ZM_ID iOwner) {
    const EmitterClass *kind = FindEmitterClass(iBlock);
    if (!kind)
        return nullptr;
    ParticleEmitter *emitter = kind->make(m_Context, iOwner).release();
    if (kind->shape >= 0)
        emitter->SetShapeMesh(BuildMesh(static_cast<ParticleMesh>(kind->shape)));
    emitter->SetManager(this);
    m_Emitters.PushBack(emitter);
    return emitter;
}

void ParticleManager::DestroyEmitter(ParticleEmitter *iEmitter) {
    // Taken off the list before the delete, so PostProcess never walks over a freed emitter.
    m_Emitters.Remove(iEmitter);
    delete iEmitter;
}

ParticleEmitter *ParticleManager::GetEmitter(int iPosition) const {
    return iPosition >= 0 && iPosition < m_Emitters.Size() ? m_Emitters[iPosition] : nullptr;
}

// Stores the flag for DrawCarrierEntity and copies it into the emitter blocks, so that their own
// display settings agree with the manager's.
void ParticleManager::SetInteractorsDisplay(BOOL iFlag) {
    m_Display = iFlag;
    const XObjectPointerArray &behaviors = m_Context->GetObjectListByType(ZMCID_BEHAVIOR, FALSE);
    for (int i = 0; i < behaviors.Size(); ++i) {
        ZMBehavior *behavior = static_cast<ZMBehavior *>(behaviors[i]);
        // Only emitter blocks are known to hold the display flag at setting 13; in any other
        // behavior the write would land on an unrelated parameter.
        if (behavior->GetType() != ZMBEHAVIORTYPE_BUILDINGBLOCK ||
            !FindEmitterClass(behavior->GetPrototypeGuid()))
            continue;
        behavior->SetLocalParameterValue(kDisplaySetting, &m_Display, sizeof(m_Display));
    }
}

// The icon indexes m_Meshes directly, so kIconOrder may list only attributes that have one; a
// kNoIcon row would read at -1.
void ParticleManager::AttachIconMeshes(BOOL iAttach) {
    for (ParticleAttribute attribute : kIconOrder)
        AttachIconMeshForType(m_AttributeTypes[attribute], m_Meshes[kAttributes[attribute].icon], iAttach);
}

void ParticleManager::AttachIconMeshForType(int iType, ZM_ID iMesh, BOOL iAttach) {
    ZMObject *found = m_Context->GetObject(iMesh);
    // When the id gives no mesh, for example because the icon has not been built, the loop still
    // attaches or detaches the render callback and leaves the entity's meshes alone.
    ZMMesh *mesh = ZMIsChildClassOf(found, ZMCID_MESH) ? static_cast<ZMMesh *>(found) : nullptr;
    const XObjectPointerArray &carriers = m_Context->GetAttributeManager()->GetAttributeListPtr(iType);
    for (int i = 0; i < carriers.Size(); ++i) {
        ZM3dEntity *entity = AsEntity(carriers[i]);
        if (!entity)
            continue;
        if (iAttach) {
            entity->AttachRenderCallBack(DrawCarrierEntity, this);
            if (mesh)
                entity->SetCurrentMesh(mesh, TRUE);
        } else {
            entity->DetachRenderCallBack();
            if (mesh)
                entity->RemoveMesh(mesh);
        }
    }
}

int ParticleManager::IconOf(int iType) const {
    // Turns a type id from the engine back into its table row. The iType >= 0 test stops an id of
    // -1 from matching entries that are still unregistered.
    for (int i = 0; i < PA_COUNT; ++i)
        if (m_AttributeTypes[i] == iType && iType >= 0)
            return kAttributes[i].icon;
    return kNoIcon;
}

void ParticleManager::OnAttributeEvent(int iType, BOOL iSet, ZMBeObject *iObject, void *iManager) {
    ParticleManager *manager = static_cast<ParticleManager *>(iManager);
    const int icon = manager->IconOf(iType);
    // Gravity, Atmosphere, Projector and Object Deflector have no icon, so their events end here
    // and the frame rule in AttributeSet does not apply to them.
    if (icon == kNoIcon)
        return;
    if (iSet)
        manager->AttributeSet(iType, static_cast<ParticleMesh>(icon), iObject);
    else
        manager->AttributeRemoved(iType, static_cast<ParticleMesh>(icon), iObject);
}

void ParticleManager::AttributeSet(int iType, ParticleMesh iIcon, ZMBeObject *iObject) {
    ZM3dEntity *entity = AsEntity(iObject);
    const bool frame = entity && (entity->GetFlags() & ZM_3DENTITY_FRAME);
    // Outside a load, an object that is not a frame loses the attribute again at once. Should that
    // removal come back through OnAttributeEvent, AttributeRemoved returns early for the same
    // reason. During a load the attribute stays, and any 3D entity still gets its icon.
    if (!frame && !m_Context->IsInLoad()) {
        // These attributes belong on frames only.
        iObject->RemoveAttribute(iType);
        return;
    }
    // Only reached without an entity during a load, since otherwise the test above has already
    // returned.
    if (!entity)
        return;
    ZMObject *mesh = m_Context->GetObject(BuildMesh(iIcon));
    entity->AttachRenderCallBack(DrawCarrierEntity, this);
    if (ZMIsChildClassOf(mesh, ZMCID_MESH))
        entity->SetCurrentMesh(static_cast<ZMMesh *>(mesh), TRUE);
}

void ParticleManager::AttributeRemoved(int iType, ParticleMesh iIcon, ZMBeObject *iObject) {
    ZM3dEntity *entity = AsEntity(iObject);
    if (!entity || !(entity->GetFlags() & ZM_3DENTITY_FRAME))
        return;
    ZMObject *mesh = m_Context->GetObject(m_Meshes[iIcon]);
    // Counted before the icon is removed: 1 means that this icon is the last mesh and nothing is
    // left to draw. A frame that carries both Magnet and Vortex still has 2, so the callback stays
    // for the other icon.
    if (entity->GetMeshCount() == 1)
        entity->DetachRenderCallBack();
    if (ZMIsChildClassOf(mesh, ZMCID_MESH))
        entity->RemoveMesh(static_cast<ZMMesh *>(mesh));
    // The carriers of a type share one icon mesh, so it is destroyed only when the global list is
    // empty. The id is then zeroed so that it no longer names the dead object.
    if (m_Context->GetAttributeManager()->GetGlobalAttributeListPtr(iType).Size() == 0) {
        ZMDestroyObject(mesh, 0);
        m_Meshes[iIcon] = 0;
    }
}

void ParticleManager::DrawCarrierEntity(ZMRenderContext *iRenderContext, ZMRenderObject *iEntity,
                                        void *iManager) {
    ParticleManager *manager = static_cast<ParticleManager *>(iManager);
    // The display flag matters only while playing; when the context is paused the icons are drawn
    // regardless.
    if (manager->m_Context->IsPlaying() && !manager->m_Display)
        return;
    ZM3dEntity *entity = AsEntity(iEntity);
    if (!entity)
        return;
    // Draws all of the entity's meshes and not just the current one, because a frame with several
    // attributes holds one icon for each.
    for (int i = 0; i < entity->GetMeshCount(); ++i)
        if (ZMMesh *mesh = entity->GetMesh(i))
            mesh->Render(static_cast<ZM2_3D::ZMRenderContext *>(iRenderContext), entity);
}
