/*
 * Carries a body part's character link, exclusive animation and joint through deletion, remapping,
 * copying, saving and loading, and clamps its local rotation to the joint's limits. The object
 * operations run the 3D object's version first and then treat the fields kept here. Copying takes
 * the source's pointers as they are, and remapping translates them through the dependency context.
 * Save puts the joint right behind the character link, and Load takes it from there or, for data
 * versions below 5, from a section of its own.
 */
#include "render/entities/ZMBodyPart.h"

#include "engine/core/ZMDependencyContext.h"
#include "engine/persistence/ZMStateChunk.h"
#include "render/animation/ZMAnimation.h"
#include "render/engine/ZMRenderChunks.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMCharacter.h"

#include <cstring>

namespace {

constexpr ZMDWORD kOwnSaveFlags = 0x7F000000;
constexpr DWORD kChunkCharacter = 0x04000000;
constexpr DWORD kChunkOlderJoint = 0x01000000;
constexpr int kCurrentLayoutVersion = 5;
// The older joint: eighteen values, booleans first, then three vectors.
constexpr int kOlderJointValues = 18;

BOOL Dying(ZMObject *iObject) {
    return iObject && (iObject->GetObjectFlags() & ZM_OBJECT_TOBEDELETED);
}

float Limited(float iAngle, float iMin, float iMax) {
    if (iAngle < iMin)
        return iMin;
    return iAngle > iMax ? iMax : iAngle;
}

// Copies the bits of three words as floats; memcpy avoids reading DWORDs through a float pointer.
// The last start used, 15, reads words 15 to 17 of the eighteen.
YxVector VectorAt(const DWORD *iValues, int iFirst) {
    float f[3];
    memcpy(f, iValues + iFirst, sizeof(f));
    return YxVector(f[0], f[1], f[2]);
}

} // namespace

ZM_DEFINE_CLASS(ZMBodyPart, ZMCID_BODYPART, "Body Part");

void ZMBodyPart::Register() {
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_CHARACTER);
}

ZMBodyPart::ZMBodyPart(ZMContext *iContext, const char *iName) : ZM3dObject(iContext, iName) {}

// Splits the local matrix into Euler angles, limits Y and Z where their flags are set, and builds
// the rotation again. With Y limited to -0.5 and 0.5, an angle of 0.8 comes back as 0.5.
ZMERROR ZMBodyPart::ClampToJointLimits() {
    YxMatrix local = GetLocalMatrix();
    float x = 0, y = 0, z = 0;
    Yx3DMatrixToEulerAngles(local, &x, &y, &z);
    if (m_Joint.m_Flags & ZMJOINT_LIMITY)
        y = Limited(y, m_Joint.m_Min.y, m_Joint.m_Max.y);
    if (m_Joint.m_Flags & ZMJOINT_LIMITZ)
        z = Limited(z, m_Joint.m_Min.z, m_Joint.m_Max.z);
    YxMatrix rotation;
    Yx3DMatrixFromEulerAngles(rotation, x, y, z);
    for (int row = 0; row < 3; ++row) {
        // The length is taken before the row is overwritten, because the rebuilt rows have length
        // 1: an axis of length 2 would otherwise shrink to 1. The loop leaves out row 3, the
        // position.
        const float length = YxVector(local[row].x, local[row].y, local[row].z).Magnitude();
        local[row].x = rotation[row].x * length;
        local[row].y = rotation[row].y * length;
        local[row].z = rotation[row].z * length;
    }
    SetLocalMatrix(local, FALSE);
    return ZMERR_OK;
}

// Object operations.

void ZMBodyPart::CheckPreDeletion() {
    ZM3dObject::CheckPreDeletion();
    // The flag is read through the link itself, so this has to run while the dying object still
    // exists.
    if (Dying(m_Character))
        m_Character = nullptr;
    if (Dying(m_ExclusiveAnimation))
        m_ExclusiveAnimation = nullptr;
}

int ZMBodyPart::GetMemoryOccupation() {
    return ZM3dObject::GetMemoryOccupation() + int(sizeof(ZMBodyPart) - sizeof(ZM3dObject));
}

ZMERROR ZMBodyPart::RemapDependencies(ZMDependencyContext &iContext) {
    ZMERROR result = ZM3dObject::RemapDependencies(iContext);
    if (result != ZMERR_OK)
        return result;
    // The casts are unchecked: Remap has to return a character for a character and an animation
    // for an animation.
    m_Character = static_cast<ZMCharacter *>(iContext.Remap(m_Character));
    m_ExclusiveAnimation = static_cast<ZMAnimation *>(iContext.Remap(m_ExclusiveAnimation));
    return ZMERR_OK;
}

ZMERROR ZMBodyPart::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZM3dObject::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK)
        return result;
    // A source of another class has no joint or links to give. The parent's copy still counts as
    // success, and this part keeps its own values.
    if (!ZMIsChildClassOf(iSource, ZMCID_BODYPART))
        return ZMERR_OK;
    const ZMBodyPart *source = static_cast<ZMBodyPart *>(iSource);
    m_Character = source->m_Character;
    m_ExclusiveAnimation = source->m_ExclusiveAnimation;
    m_Joint = source->m_Joint;
    return ZMERR_OK;
}

// Persistence.

ZMStateChunk *ZMBodyPart::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *base = ZM3dObject::Save(iFile, iFlags);
    if (!iFile && !(iFlags & kOwnSaveFlags))
        return base;
    ZMStateChunk *chunk = ZMWrapStateChunk(base, m_ClassID, iFile, FALSE);
    if (!chunk)
        return nullptr;
    // The joint has no identifier of its own, so Load must read in this order and test the same
    // entity flag.
    chunk->WriteIdentifier(kChunkCharacter);
    chunk->WriteObject(m_Character);
    if (GetFlags() & ZM_3DENTITY_IKJOINTVALID)
        chunk->WriteBufferNoSizeDwords(sizeof(m_Joint), &m_Joint);
    return ZMFinishStateChunk(chunk, GetClassID() == m_ClassID);
}

ZMERROR ZMBodyPart::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    ZM3dObject::Load(iChunk, iFile);
    // The link is about to be replaced, so the old character has to let go of the part first. A
    // load without a file leaves that character's list alone.
    if (iFile && m_Character)
        m_Character->RemoveBodyPart(this);
    if (iChunk->GetDataVersion() < kCurrentLayoutVersion)
        LoadOlderJoint(iChunk);
    if (iChunk->SeekIdentifier(kChunkCharacter)) {
        m_Character = ZMReadObjectOfClass<ZMCharacter>(iChunk, m_Context, ZMCID_CHARACTER);
        if (iChunk->GetDataVersion() >= kCurrentLayoutVersion && (GetFlags() & ZM_3DENTITY_IKJOINTVALID))
            iChunk->ReadAndFillBufferNoSizeDwords(sizeof(m_Joint), &m_Joint);
    }
    return ZMERR_OK;
}

// Booleans 1, 2, 4, 5, 7 and 8 of the older form are the free axes, the
// limits and the two kept bits; 0, 3 and 6 mean nothing.
void ZMBodyPart::LoadOlderJoint(ZMStateChunk *iChunk) {
    if (!iChunk->SeekIdentifier(kChunkOlderJoint))
        return;
    // Zeroed first, so that words the read leaves unfilled count as false or 0.0.
    DWORD values[kOlderJointValues] = {};
    iChunk->ReadAndFillBufferDwords(values, sizeof(values));
    static const struct {
        int value;
        ZMDWORD flag;
    } kBooleans[] = {{1, ZMJOINT_ROTATEX}, {4, ZMJOINT_LIMITY}, {7, ZMJOINT_RESERVED1},
                     {2, ZMJOINT_ROTATEY}, {5, ZMJOINT_LIMITZ}, {8, ZMJOINT_RESERVED2}};
    // The loop only adds bits, so earlier flags must go first. With values 1 and 4 set, the result
    // is 0x01 | 0x10 = 0x11.
    m_Joint.m_Flags = 0;
    for (const auto &boolean : kBooleans)
        if (values[boolean.value])
            m_Joint.m_Flags |= boolean.flag;
    m_Joint.m_Min = VectorAt(values, 9);
    m_Joint.m_Max = VectorAt(values, 12);
    m_Joint.m_Extra = VectorAt(values, 15);
}
