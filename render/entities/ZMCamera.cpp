/*
 * Holds a camera's lens settings, turns them into a projection matrix, and rolls, copies, saves
 * and loads the camera. The setters for float values and the aspect ignore unusable input, and
 * every change of settings ends in SettingsChanged, once for a whole copy or load. A perspective
 * camera uses its field of view and aspect, unless an attribute names a 3D entity as its window;
 * the frustum then goes through that entity's box. Data versions below 5 keep the settings in
 * separate sections, later ones in a single section. The target camera adds its class definition,
 * registration and constructor to the targeted entity.
 */
#include "render/entities/ZMCamera.h"

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMContext.h"
#include "engine/persistence/ZMStateChunk.h"
#include "render/engine/ZMRenderChunks.h"
#include "render/engine/ZMRenderClassIds.h"

#include <cmath>

namespace {

// Section identifiers.
constexpr DWORD kChunkSettings = 0xfc00000;
// The sections of data versions below 5, each optional when loading.
constexpr DWORD kChunkOldFov = 0x400000;
constexpr DWORD kChunkOldProjection = 0x800000;
constexpr DWORD kChunkOldZoom = 0x1000000;
constexpr DWORD kChunkOldAspect = 0x2000000;
constexpr DWORD kChunkOldPlanes = 0x4000000;
// The class's save flags; without a file and without any of them the
// parent's chunk is all there is.
constexpr ZMDWORD kCameraSaveFlags = 0xfc00000;
// Data versions from this one store the settings in one section.
constexpr int kSettingsVersion = 5;

constexpr float kSmallestFrontPlane = 0.01f;
// Bytes of the seven camera fields.
constexpr int kCameraFieldsSize = 28;

// A stored setting that is not a number leaves the one the camera has.
float FiniteOr(float iValue, float iKept) {
    // The test is false for infinities as well as for NaN, so both keep the old value.
    return std::isfinite(iValue) ? iValue : iKept;
}

} // namespace

ZM_DEFINE_CLASS(ZMCamera, ZMCID_CAMERA, "Camera");

void ZMCamera::Register() {}

ZMCamera::ZMCamera(ZMContext *iContext, const char *iName) : ZM3dEntity(iContext, iName) {
    SettingsChanged();
}

ZMCamera::~ZMCamera() = default;

// Settings that are not numbers, or an aspect without a positive width and
// height, would make the projection so: the last good value stays.
void ZMCamera::SetFrontPlane(float iFront) {
    if (!std::isfinite(iFront))
        return;
    // Only zero and negative values are replaced: -3 becomes 0.01, while 0.001 is stored as given.
    m_FrontPlane = iFront <= 0.0f ? kSmallestFrontPlane : iFront;
    SettingsChanged();
}

void ZMCamera::SetBackPlane(float iBack) {
    if (!std::isfinite(iBack))
        return;
    m_BackPlane = iBack;
    SettingsChanged();
}

void ZMCamera::SetFov(float iFov) {
    if (!std::isfinite(iFov))
        return;
    m_Fov = iFov;
    SettingsChanged();
}

void ZMCamera::SetProjectionType(int iType) {
    m_ProjectionType = iType;
    SettingsChanged();
}

void ZMCamera::SetOrthographicZoom(float iZoom) {
    if (!std::isfinite(iZoom))
        return;
    m_Zoom = iZoom;
    SettingsChanged();
}

void ZMCamera::SetAspectRatio(int iWidth, int iHeight) {
    if (iWidth <= 0 || iHeight <= 0)
        return;
    m_AspectWidth = iWidth;
    m_AspectHeight = iHeight;
    SettingsChanged();
}

void ZMCamera::GetAspectRatio(int &oWidth, int &oHeight) const {
    oWidth = m_AspectWidth;
    oHeight = m_AspectHeight;
}

int ZMCamera::GetMemoryOccupation() {
    return ZM3dEntity::GetMemoryOccupation() + kCameraFieldsSize;
}

ZMERROR ZMCamera::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZM3dEntity::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK)
        return result;
    // The parent's data has already been copied when this error is returned; only the camera
    // settings are left as they were.
    if (!ZMIsChildClassOf(iSource, ZMCID_CAMERA))
        return ZMERR_INVALIDPARAMETER;
    const ZMCamera *source = static_cast<const ZMCamera *>(iSource);
    m_Fov = source->m_Fov;
    m_FrontPlane = source->m_FrontPlane;
    m_BackPlane = source->m_BackPlane;
    m_ProjectionType = source->m_ProjectionType;
    m_Zoom = source->m_Zoom;
    m_AspectWidth = source->m_AspectWidth;
    m_AspectHeight = source->m_AspectHeight;
    SettingsChanged();
    return ZMERR_OK;
}

// Projection.

void ZMCamera::ComputeProjectionMatrix(YxMatrix &oMatrix) {
    // Both sides become floats before the division; as integers, 4 by 3 would give 1 and not
    // 1.333.
    const float aspect = float(m_AspectWidth) / float(m_AspectHeight);
    if (!(m_ProjectionType & ZM_PROJECTIONPERSPECTIVE)) {
        oMatrix.Clear();
        oMatrix[0][0] = m_Zoom;
        // Y is scaled by the aspect so that shapes keep their proportions. With zoom 1 and a 4 by
        // 3 aspect the view is 2 units wide and 2 / 1.333 = 1.5 units high.
        oMatrix[1][1] = m_Zoom * aspect;
        // Depth runs linearly from 0 at the front plane to 1 at the back plane, which must differ.
        // With planes at 1 and 101 the scale is 0.01 and the offset -0.01, so a depth of 1 gives 0
        // and 101 gives 1.
        oMatrix[2][2] = 1.0f / (m_BackPlane - m_FrontPlane);
        oMatrix[3][2] = -m_FrontPlane * oMatrix[2][2];
        oMatrix[3][3] = 1.0f;
        return;
    }
    if (ZM3dEntity *window = WindowEntity())
        ComputeWindowProjection(oMatrix, window);
    else
        oMatrix.Perspective(m_Fov, aspect, m_FrontPlane, m_BackPlane);
}

// Goes from the attribute's name to its type, from there to the parameter, to the object id it
// stores, and to the object. A break at any step gives null, and the caller falls back to the
// ordinary perspective.
ZM3dEntity *ZMCamera::WindowEntity() {
    if (GetAttributeCount() == 0 || !m_Context || !m_Context->GetAttributeManager())
        return nullptr;
    const int type = m_Context->GetAttributeManager()->GetAttributeTypeByName(ZM_CAMERA_WINDOWATTRIBUTE);
    ZMObject *parameter = type >= 0 ? GetAttributeParameter(type) : nullptr;
    if (!ZMIsChildClassOf(parameter, ZMCID_PARAMETER))
        return nullptr;
    const ZM_ID *id =
        static_cast<const ZM_ID *>(static_cast<ZMParameter *>(parameter)->GetReadDataPtr(FALSE));
    // The id is resolved anew at each call, so the camera keeps no pointer that could outlive the
    // window.
    ZMObject *window = id ? m_Context->GetObject(*id) : nullptr;
    return ZMIsChildClassOf(window, ZMCID_3DENTITY) ? static_cast<ZM3dEntity *>(window) : nullptr;
}

// The frustum from the camera through the window's local box, in the
// window's frame.
void ZMCamera::ComputeWindowProjection(YxMatrix &oMatrix, ZM3dEntity *iWindow) {
    YxVector position;
    GetPosition(&position);
    YxVector c;
    iWindow->InverseTransform(&c, &position, nullptr);
    const YxBbox &box = iWindow->GetBoundingBox(TRUE);
    // Similar triangles bring the box edges from the window's distance to the front plane. With
    // the front plane at 1 and the camera 4 units from the window's plane, the factor is 0.25, and
    // an edge 2 units to the side lands 0.5 from the axis. The camera must not lie in the window's
    // plane, where c.z is zero.
    const float a = m_FrontPlane / std::fabs(c.z);
    oMatrix.PerspectiveRect(a * (box.Min.x - c.x), a * (box.Max.x - c.x), a * (box.Max.y - c.y),
                            a * (box.Min.y - c.y), m_FrontPlane, m_BackPlane);
}

void ZMCamera::Roll(float iAngle) {
    YxMatrix rotation;
    Yx3DMatrixFromRotation(rotation, YxVector(0.0f, 0.0f, 1.0f), iAngle);
    // The factors do not commute: swapped, they would turn the camera about the Z axis of a
    // different frame.
    SetLocalMatrix(GetLocalMatrix() * rotation, FALSE);
}

void ZMCamera::ResetRoll() {
    YxVector dir;
    YxVector up;
    YxVector right;
    GetOrientation(&dir, &up, &right, nullptr);
    // Keeps the view direction and rebuilds the other two axes from world up, which takes out the
    // roll. Looking along (0, 0, 1) gives right (1, 0, 0) and up (0, 1, 0). The length of this
    // product is the sine of the angle to the vertical, so the fallback below 0.1 begins about 5.7
    // degrees from it.
    right = CrossProduct(YxVector(0.0f, 1.0f, 0.0f), dir);
    // Looking almost straight up or down.
    if (right.Magnitude() < 0.1f)
        right = CrossProduct(YxVector(0.0f, 0.0f, 1.0f), dir);
    // Built after the fallback, because it depends on the final right axis. Looking along (0, 1,
    // 0), right becomes (-1, 0, 0) and up (0, 0, 1).
    up = CrossProduct(dir, right);
    up.Normalize();
    right.Normalize();
    SetOrientation(&dir, &up, &right, nullptr, FALSE);
}

// Persistence.

ZMStateChunk *ZMCamera::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *base = ZM3dEntity::Save(iFile, iFlags);
    if (!iFile && !(iFlags & kCameraSaveFlags))
        return base;
    ZMStateChunk *chunk = ZMWrapStateChunk(base, m_ClassID, iFile, FALSE);
    if (!chunk)
        return nullptr;
    // The values carry no tags of their own, so Load has to read them in exactly this order.
    chunk->WriteIdentifier(kChunkSettings);
    chunk->WriteInt(m_ProjectionType);
    chunk->WriteFloat(m_Fov);
    chunk->WriteFloat(m_Zoom);
    // Each side keeps its low 16 bits.
    chunk->WriteDword((DWORD(m_AspectWidth) & 0xFFFF) | (DWORD(m_AspectHeight) << 16));
    chunk->WriteFloat(m_FrontPlane);
    chunk->WriteFloat(m_BackPlane);
    return ZMFinishStateChunk(chunk, GetClassID() == m_ClassID);
}

ZMERROR ZMCamera::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    ZM3dEntity::Load(iChunk, iFile);
    if (iChunk->GetDataVersion() < kSettingsVersion)
        LoadOlderSettings(iChunk);
    else if (iChunk->SeekIdentifier(kChunkSettings)) {
        m_ProjectionType = iChunk->ReadInt();
        // The value is read even when it is then rejected, so the reads after it stay in step.
        m_Fov = FiniteOr(iChunk->ReadFloat(), m_Fov);
        m_Zoom = FiniteOr(iChunk->ReadFloat(), m_Zoom);
        const DWORD aspect = iChunk->ReadDword();
        // Width sits in the low half and height in the high half: 4 by 3 is stored as 0x00030004.
        // A stored side of 0 is refused, and the current aspect stays.
        ZMCamera::SetAspectRatio(int(aspect & 0xFFFF), int(aspect >> 16));
        m_FrontPlane = FiniteOr(iChunk->ReadFloat(), m_FrontPlane);
        m_BackPlane = FiniteOr(iChunk->ReadFloat(), m_BackPlane);
    }
    SettingsChanged();
    return ZMERR_OK;
}

void ZMCamera::LoadOlderSettings(ZMStateChunk *iChunk) {
    if (iChunk->SeekIdentifier(kChunkOldFov))
        m_Fov = FiniteOr(iChunk->ReadFloat(), m_Fov);
    if (iChunk->SeekIdentifier(kChunkOldProjection))
        m_ProjectionType = iChunk->ReadInt();
    if (iChunk->SeekIdentifier(kChunkOldZoom))
        m_Zoom = FiniteOr(iChunk->ReadFloat(), m_Zoom);
    if (iChunk->SeekIdentifier(kChunkOldAspect)) {
        // Width is read in a statement of its own because C++ does not fix the order in which
        // arguments are evaluated; with both reads inside the call, the sides could be swapped.
        const int width = iChunk->ReadInt();
        ZMCamera::SetAspectRatio(width, iChunk->ReadInt());
    }
    if (iChunk->SeekIdentifier(kChunkOldPlanes)) {
        m_FrontPlane = FiniteOr(iChunk->ReadFloat(), m_FrontPlane);
        m_BackPlane = FiniteOr(iChunk->ReadFloat(), m_BackPlane);
    }
}

// Target camera.

ZM_DEFINE_CLASS(ZMTargetCamera, ZMCID_TARGETCAMERA, "Target Camera");

void ZMTargetCamera::Register() {
    RegisterTargetedClass();
}

ZMTargetCamera::ZMTargetCamera(ZMContext *iContext, const char *iName) : ZMTargetedEntity(iContext, iName) {}
