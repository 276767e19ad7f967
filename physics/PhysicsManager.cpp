// The physics manager's life: its world, the per-frame step and pose
// write-back, resets, clears and deletions.

#include "physics/PhysicsManager_internal.h"

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMTimeManager.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"

#include <cmath>

namespace {

constexpr int kCacheBuckets = 16;
// In milliseconds. A stall of 1000 counts as 200, so one slow frame cannot drag the smoothed time,
// and with it the step, far up.
constexpr float kLongestFrame = 200.0f;
constexpr double kGravity = -9.81;
// The seed a reset gives the kit's generator.
constexpr uint32_t kResetSeed = 13;
// Pre-process, initialisation, end, play, post-clear, post-reset, post-render
// and the deletions.
constexpr ZMDWORD kManagerFunctions = 0x8201E5;

} // namespace

PhysicsManager::PhysicsManager(ZMContext *iContext)
    : ZMBaseManager(iContext, PHYSICS_MANAGER_GUID, "Physics Manager"), m_Surfaces(kCacheBuckets),
      m_DebugSprings(kCacheBuckets) {
    iContext->RegisterNewManager(this);
    RegisterParameterTypes();
}

PhysicsManager::~PhysicsManager() {
    ClearSurfaceCache(FALSE);
    for (int i = 0; i < m_Records.Size(); ++i)
        delete m_Records[i];
}

PhysicsObject *PhysicsManager::NewRecord() {
    PhysicsObject *record = new PhysicsObject;
    m_Records.PushBack(record);
    return record;
}

void PhysicsManager::ForgetRecord(PhysicsObject *iRecord) {
    // The list decides ownership: a record that is not in it is left alone, so forgetting the same
    // pointer twice deletes it once.
    if (m_Records.Erase(iRecord))
        delete iRecord;
}

ZMDWORD PhysicsManager::GetValidFunctionsMask() {
    return kManagerFunctions;
}

ZMERROR PhysicsManager::OnZMInit() {
    // GetSimulationControlWord is derived from this saved word, so it is read before any world is
    // made.
    SaveControlWord();
    RegisterAttributeTypes();
    m_World.reset();
    m_OwnDebugMaterial = 0;
    m_StoreDebugInfo = TRUE;
    m_DebugFlags = 0;
    m_DebugMaterialId = -1;
    m_ForceRebuildSurfaces = FALSE;
    return ZMERR_OK;
}

ZMERROR PhysicsManager::OnPlay() {
    // A resume after a pause keeps the settings a composition changed.
    if (!m_Context->IsReseted())
        return ZMERR_OK;
    m_SmoothedFrameTime = kDefaultFrameTime;
    m_StepTime = kDefaultStepTime;
    m_TimeFactor = kDefaultTimeFactor;
    return ZMERR_OK;
}

kit::World *PhysicsManager::GetWorld() {
    if (!m_World)
        CreateWorld();
    return m_World.get();
}

void PhysicsManager::CreateWorld() {
    // The scope covers the whole creation, including the fixed body made at the end.
    PhysicsSimulationScope simulation(*this);
    if (kit::World::Create(m_World) != kit::Result::Ok)
        return;
    m_World->SetGravity({0, kGravity, 0});
    // The seed is 0 until the first reset and kResetSeed after it, so worlds made after a reset
    // start from the same generator state.
    m_World->Reseed(m_KitSeed);
    m_Listener = std::make_unique<PhysicsCollisionListener>(this);
    m_World->SetListener(m_Listener.get());
    // The world record's body stands for "no entity": massless, fixed, without collisions, and
    // handed out by GetPhysicsObject for a null entity when the caller allows it. It needs m_World
    // in place, so it comes last.
    m_WorldRecord.m_Body = CreateBallBody("NULL fixed object", 0, 0, nullptr, 0, 0, 0, 0, 1, 1, 1, nullptr,
                                          TRUE, TRUE, nullptr, FALSE, nullptr);
}

void PhysicsManager::DestroyWorld() {
    // The controllers are only dropped from the list, not deleted; the manager does not own them.
    m_StepControllers.Clear();
    ClearDebugSprings();
    if (m_World) {
        PhysicsSimulationScope simulation(*this);
        // The world lets go of the listener before the listener is destroyed, and both steps come
        // before the world goes, so no event of its teardown reaches a dead listener.
        m_World->SetListener(nullptr);
        m_Listener.reset();
        m_World.reset();
    }
    m_WorldRecord.m_Body = kit::kNoId;
    m_WorldRecord.m_BodiesInContact.Clear();
    // A clear has deleted it already; the id then names nothing, or an
    // object made since, which is left alone.
    ZMObject *own = m_Context->GetObject(m_OwnDebugMaterial);
    if (own && ZMIsChildClassOf(own, ZMCID_MATERIAL) &&
        (own->GetObjectFlags() & ZM_OBJECT_NOTTOBELISTEDANDSAVED))
        m_Context->DestroyObjectByID(m_OwnDebugMaterial);
    m_OwnDebugMaterial = 0;
    m_DebugFlags = 0;
    m_StoreDebugInfo = TRUE;
    m_DebugMaterialId = -1;
}

const XObjectPointerArray &PhysicsManager::PhysicalizedObjects() const {
    return m_Context->GetAttributeManager()->GetGlobalAttributeListPtr(m_PhysicsObjectAttribute);
}

ZMERROR PhysicsManager::PreProcess() {
    // Without a world or a physicalized entity the frame is skipped whole: the smoothed time keeps
    // its value and no step controller runs. Stepping does not create a world; that is left to
    // GetWorld.
    if (!m_World || PhysicalizedObjects().Size() == 0)
        return ZMERR_OK;
    // The scope lasts until the function returns, so the controllers and the pose reads run inside
    // it as well as Advance.
    PhysicsSimulationScope simulation(*this);
    // Emptied before Advance, which fills it again through the listener; the records then stay
    // readable until the next step.
    m_Listener->m_Records.clear();
    ZMTimeManager *time = m_Context->GetTimeManager();
    const float frame = std::min(time ? time->GetLastDeltaTime() : 0.0f, kLongestFrame);
    // A new frame weighs one quarter. With 15 smoothed so far, a frame of 35 gives (35 + 45) / 4 =
    // 20, and the default time factor turns that into a step of 0.02 seconds.
    m_SmoothedFrameTime = (frame + 3 * m_SmoothedFrameTime) * 0.25f;
    m_StepTime = m_SmoothedFrameTime * m_TimeFactor;
    m_World->Advance(m_StepTime);
    // A controller may add or remove controllers while it runs: a removed
    // one leaves an empty place until the walk is over.
    for (int i = 0; i < m_StepControllers.Size(); ++i)
        if (PhysicsStepController *controller = m_StepControllers[i])
            controller->PostStep();
    // Each call takes out one empty place, so it is repeated until none is left. Places emptied
    // between two steps are swept here too.
    while (m_StepControllers.Erase(nullptr)) {
    }
    const XObjectPointerArray &objects = PhysicalizedObjects();
    for (int i = 0; i < objects.Size(); ++i)
        UpdateEntityFromBody(static_cast<ZM3dEntity *>(objects[i]));
    return ZMERR_OK;
}

void PhysicsManager::UpdateEntityFromBody(ZM3dEntity *iEntity) {
    PhysicsObject *record = PhysicsRecordOf(iEntity, m_PhysicsObjectAttribute);
    kit::Transform pose;
    // An entity whose body the world does not know keeps its present pose.
    if (!record || !m_World || m_World->GetTransform(record->m_Body, pose) != kit::Result::Ok)
        return;
    // The kit's rows are the engine's columns.
    YxMatrix matrix;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            matrix[i][j] = float(pose.rotation[j][i]);
        matrix[i][3] = 0;
    }
    // Row 3 of the engine's matrix holds the translation, the same row MatrixToKitPosition reads.
    matrix[3] = YxVector4(float(pose.position[0]), float(pose.position[1]), float(pose.position[2]), 1);
    iEntity->SetWorldMatrix(matrix, FALSE);
    // The kit's transform carries no scale.
    iEntity->SetScale(&record->m_Scale, FALSE, TRUE);
}

ZMERROR PhysicsManager::OnPostReset() {
    // The world goes before the surfaces, since its polygon bodies were made from them.
    DestroyWorld();
    // With the force flag set the whole cache is dropped; otherwise only the entries marked
    // rebuildable are, and the rest serve the next run.
    ClearSurfaceCache(!m_ForceRebuildSurfaces);
    const XObjectPointerArray &objects = PhysicalizedObjects();
    // Each removal shrinks the list, so the first object is taken again and again. A removal that
    // fails ends the loop, which would otherwise never finish.
    while (objects.Size() > 0)
        if (!static_cast<ZMBeObject *>(objects[0])->RemoveAttribute(m_PhysicsObjectAttribute))
            break;
    const ZMDWORD none = 0;
    for (int i = 0; i < m_PhysicsParameters.Size(); ++i)
        m_PhysicsParameters[i]->SetValue(&none, sizeof(none));
    m_KitSeed = kResetSeed;
    return ZMERR_OK;
}

ZMERROR PhysicsManager::PostClearAll() {
    RegisterAttributeTypes();
    DestroyWorld();
    // Unlike a reset, a clear keeps no surface, whatever its flags.
    ClearSurfaceCache(FALSE);
    m_ForceRebuildSurfaces = FALSE;
    return ZMERR_OK;
}

ZMERROR PhysicsManager::OnZMEnd() {
    DestroyWorld();
    ClearSurfaceCache(FALSE);
    return ZMERR_OK;
}

// The ids passed in are not used: the physicalized objects are searched for those the engine has
// flagged for deletion.
ZMERROR PhysicsManager::SequenceToBeDeleted(ZM_ID *, int) {
    const XObjectPointerArray &objects = PhysicalizedObjects();
    for (int i = 0; i < objects.Size();) {
        ZMObject *object = objects[i];
        if (!(object->GetObjectFlags() & ZM_OBJECT_TOBEDELETED) ||
            !ZMIsChildClassOf(object, ZMCID_3DENTITY)) {
            ++i;
            continue;
        }
        // The body is released while the record can still be reached, because the record lives
        // only as long as the attribute removed below. Without iImmediate, the bodies resting on
        // it are woken first.
        auto *entity = static_cast<ZM3dEntity *>(object);
        if (PhysicsObject *record = PhysicsRecordOf(entity, m_PhysicsObjectAttribute))
            record->ReleaseBody(this, FALSE);
        // The removal shrinks the list: the next object is now at i.
        if (!entity->RemoveAttribute(m_PhysicsObjectAttribute))
            ++i;
    }
    return ZMERR_OK;
}

PhysicsObject *PhysicsManager::GetPhysicsObject(ZM3dEntity *iEntity, BOOL iWarn, BOOL iAllowNull) {
    if (!iEntity)
        return iAllowNull ? &m_WorldRecord : nullptr;
    PhysicsObject *record = PhysicsRecordOf(iEntity, m_PhysicsObjectAttribute);
    if (!record && iWarn)
        m_Context->OutputToConsoleExBeep("You must Physicallize \"%s\" in order to use in the physics world",
                                         iEntity->GetName() ? iEntity->GetName() : "");
    return record;
}

ZM3dEntity *PhysicsManager::GetBodyEntity(kit::Id iBody) const {
    void *client = nullptr;
    if (!m_World || m_World->GetClientValue(iBody, client) != kit::Result::Ok)
        return nullptr;
    // The client value is cast unchecked, so a body made in this world must carry a ZM3dEntity or
    // null there.
    return static_cast<ZM3dEntity *>(client);
}

void PhysicsManager::AddStepController(PhysicsStepController *iController) {
    m_StepControllers.PushBack(iController);
}

void PhysicsManager::RemoveStepController(PhysicsStepController *iController) {
    // One occurrence, as it was added.
    for (int i = 0; i < m_StepControllers.Size(); ++i)
        if (m_StepControllers[i] == iController) {
            // The place is emptied, not erased: erasing during PreProcess would move the next
            // controller into the current index and the walk would skip it.
            m_StepControllers[i] = nullptr;
            return;
        }
}

void PhysicsManager::MatrixToKitPosition(kit::Vector &oPoint, const YxMatrix &iMatrix) {
    oPoint = {iMatrix[3][0], iMatrix[3][1], iMatrix[3][2]};
}

// The matrix must be a pure rotation. Scale left in it gives a quaternion that is not of unit
// length: a uniform scale of 2 has trace 6 and yields w of about 1.32 instead of 1.
void PhysicsManager::MatrixToKitRotation(kit::Quaternion &oQuaternion, const YxMatrix &iMatrix) {
    // Kit row i holds engine column i.
    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = iMatrix[j][i];
    const double trace = r[0][0] + r[1][1] + r[2][2];
    kit::Quaternion &q = oQuaternion;
    // Here s is four times w. The identity has trace 3, so s is 4 and the result is (0, 0, 0, 1).
    if (trace > 0) {
        const double s = 2 * std::sqrt(trace + 1);
        q = {(r[2][1] - r[1][2]) / s, (r[0][2] - r[2][0]) / s, (r[1][0] - r[0][1]) / s, s / 4};
    } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        // With a trace of zero or less, w may be zero and cannot be divided by, so the largest
        // diagonal entry picks the component to start from. A half turn about x has diagonal 1,
        // -1, -1: s is 4 and the result is (1, 0, 0, 0).
        const double s = 2 * std::sqrt(1 + r[0][0] - r[1][1] - r[2][2]);
        q = {s / 4, (r[0][1] + r[1][0]) / s, (r[0][2] + r[2][0]) / s, (r[2][1] - r[1][2]) / s};
    } else if (r[1][1] > r[2][2]) {
        const double s = 2 * std::sqrt(1 + r[1][1] - r[0][0] - r[2][2]);
        q = {(r[0][1] + r[1][0]) / s, s / 4, (r[1][2] + r[2][1]) / s, (r[0][2] - r[2][0]) / s};
    } else {
        // This branch also takes ties between y and z, where either component is large enough to
        // divide by.
        const double s = 2 * std::sqrt(1 + r[2][2] - r[0][0] - r[1][1]);
        q = {(r[0][2] + r[2][0]) / s, (r[1][2] + r[2][1]) / s, s / 4, (r[1][0] - r[0][1]) / s};
    }
}
