/*
 * Keeps the keys of an entity's motion in a reference-counted key set that several object
 * animations can share, with flags, entity, step and merge sources held per object beside it.
 * Controller, key and length calls go to m_KeySet, so a change made through one sharer shows in
 * the others. The set names one owner, which alone counts its memory; when that owner leaves,
 * another user takes over. A merged animation answers content and importance queries from its two
 * sources instead, recursively, since a source may itself be merged. Methods use m_KeySet without
 * a null check, so whoever releases it must install another at once.
 */
#include "render/animation/ZMObjectAnimation.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "render/animation/ZMMorphController.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"

#include <algorithm>
#include <cmath>
#include <cstring>

ZM_DEFINE_CLASS(ZMObjectAnimation, ZMCID_OBJECTANIMATION, "Object Animation");

void ZMObjectAnimation::Register() {
    // Both classes are named because the object keeps raw pointers to both: its entity, and two
    // sources that are object animations themselves.
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_3DENTITY);
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_OBJECTANIMATION);
    ZMClassRegisterDefaultOptions(m_ClassID, 1);
}

ZMObjectAnimation::ZMObjectAnimation(ZMContext *iContext, const char *iName)
    : ZMSceneObject(iContext, iName), m_KeySet(new ZMAnimationKeySet) {
    m_KeySet->SetOwner(this);
}

ZMObjectAnimation::~ZMObjectAnimation() {
    ReleaseKeySet();
}

// Key set ownership.

void ZMObjectAnimation::ReleaseKeySet() {
    // Leaves m_KeySet null. The destructor ends there, and ShareDataFrom assigns a new set
    // straight after; a new caller must do the same. The last user deletes the set, while an owner
    // that leaves other users behind has to pass the ownership on.
    ZMAnimationKeySet *keySet = m_KeySet;
    m_KeySet = nullptr;
    if (keySet->RemoveUser() <= 0)
        delete keySet;
    else if (keySet->GetOwner() == this)
        HandOverOwnership(keySet);
}

// The first other object animation of the context that uses the key set
// becomes its owner; none leaves the set without owner until its next save.
void ZMObjectAnimation::HandOverOwnership(ZMAnimationKeySet *iKeySet) {
    // Cleared first, so the set never keeps pointing at the leaving object when the search below
    // finds no other user or there is no context to search.
    iKeySet->SetOwner(nullptr);
    const XArray<ZM_ID> *ids = m_Context ? m_Context->GetObjectsListByClassID(m_ClassID) : nullptr;
    for (int i = 0; ids && i < ids->Size(); ++i) {
        ZMObjectAnimation *other = static_cast<ZMObjectAnimation *>(m_Context->GetObject((*ids)[i]));
        if (other && other != this && other->m_KeySet == iKeySet) {
            iKeySet->SetOwner(other);
            return;
        }
    }
}

BOOL ZMObjectAnimation::ShareDataFrom(ZMObjectAnimation *iOther) {
    if (iOther == this)
        return FALSE;
    // Already sharing counts as success. Going on would release the set and join it again, and an
    // owner would lose its ownership on the way.
    if (iOther && iOther->m_KeySet == m_KeySet)
        return TRUE;
    ReleaseKeySet();
    if (iOther) {
        m_KeySet = iOther->m_KeySet;
        // Joining an existing set adds a user; the set made in the other branch gets none, just as
        // in the constructor.
        m_KeySet->AddUser();
    } else {
        m_KeySet = new ZMAnimationKeySet;
        m_KeySet->SetOwner(this);
    }
    return TRUE;
}

ZMObjectAnimation *ZMObjectAnimation::Shared() {
    return m_KeySet->GetOwner();
}

// Object operations.

void ZMObjectAnimation::CheckPreDeletion() {
    ZMSceneObject::CheckPreDeletion();
    // The sources and the entity are not owned, so each pointer is dropped while the flag on its
    // target can still be read.
    auto dying = [](ZMObject *iObject) {
        return iObject && (iObject->GetObjectFlags() & ZM_OBJECT_TOBEDELETED);
    };
    if (dying(m_SourceA))
        m_SourceA = nullptr;
    if (dying(m_SourceB))
        m_SourceB = nullptr;
    if (dying(m_Entity))
        m_Entity = nullptr;
}

int ZMObjectAnimation::GetMemoryOccupation() {
    int size = ZMSceneObject::GetMemoryOccupation() + int(sizeof(ZMObjectAnimation) - sizeof(ZMSceneObject));
    // Counted by the owner alone, so a set with three users enters a total over all object
    // animations once, not three times.
    if (m_KeySet->GetOwner() == this)
        size += m_KeySet->GetMemoryOccupation();
    return size;
}

BOOL ZMObjectAnimation::IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) {
    if (iObject && (iObject == m_SourceA || iObject == m_SourceB || iObject == m_Entity))
        return TRUE;
    return ZMSceneObject::IsObjectUsed(iObject, iClass);
}

ZMERROR ZMObjectAnimation::RemapDependencies(ZMDependencyContext &iContext) {
    ZMERROR result = ZMSceneObject::RemapDependencies(iContext);
    m_Entity = static_cast<ZM3dEntity *>(iContext.Remap(m_Entity));
    m_SourceA = static_cast<ZMObjectAnimation *>(iContext.Remap(m_SourceA));
    m_SourceB = static_cast<ZMObjectAnimation *>(iContext.Remap(m_SourceB));
    return result;
}

ZMERROR ZMObjectAnimation::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    // The class check has to precede the static_cast below, which verifies nothing itself.
    if (!ZMIsChildClassOf(iSource, ZMCID_OBJECTANIMATION))
        return ZMERR_INVALIDPARAMETER;
    ZMERROR result = ZMObject::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK)
        return result;
    ZMObjectAnimation *source = static_cast<ZMObjectAnimation *>(iSource);
    // Bit 0 of the character class's dependencies chooses between sharing the source's keys and
    // duplicating them.
    if (iContext.GetClassDependencies(ZMCID_CHARACTER) & 1) {
        ShareDataFrom(source);
    } else {
        // Moves to a fresh set before copying. Writing into the current one would overwrite the
        // keys of every other object animation that shares it.
        ShareDataFrom(nullptr);
        m_KeySet->CopyFrom(source->m_KeySet);
    }
    m_Flags = source->m_Flags;
    // Entity and sources still point at the source's own objects here; RemapDependencies is what
    // translates them through the context.
    m_Entity = source->m_Entity;
    m_CurrentStep = source->m_CurrentStep;
    m_MergeFactor = source->m_MergeFactor;
    m_SourceA = source->m_SourceA;
    m_SourceB = source->m_SourceB;
    return ZMERR_OK;
}

// Controllers.

ZMKeyController *ZMObjectAnimation::CreateController(ZMDWORD iType) {
    return m_KeySet->CreateController(iType);
}

BOOL ZMObjectAnimation::DeleteController(ZMDWORD iType) {
    // The key set destroys by kind, which is the low byte, so a full controller type and its bare
    // kind remove the same channel.
    m_KeySet->DestroyController(iType & 0xFF);
    return TRUE;
}

ZMKeyController *ZMObjectAnimation::GetPositionController() {
    return m_KeySet->GetPositionController();
}

ZMKeyController *ZMObjectAnimation::GetScaleController() {
    return m_KeySet->GetScaleController();
}

ZMKeyController *ZMObjectAnimation::GetRotationController() {
    return m_KeySet->GetRotationController();
}

ZMKeyController *ZMObjectAnimation::GetScaleAxisController() {
    return m_KeySet->GetScaleAxisController();
}

ZMMorphController *ZMObjectAnimation::GetMorphController() {
    return m_KeySet->GetMorphController();
}

// What the animation holds: a merged one answers for either source.

BOOL ZMObjectAnimation::SourcesHave(BOOL (ZMObjectAnimation::*iQuery)()) {
    // A missing source counts as having nothing. The query is a pointer to a virtual method, so
    // the call dispatches on the source's class and recurses if that source is merged.
    return (m_SourceA && (m_SourceA->*iQuery)()) || (m_SourceB && (m_SourceB->*iQuery)());
}

BOOL ZMObjectAnimation::HasMorphNormalInfo() {
    if (IsMerged())
        return SourcesHave(&ZMObjectAnimation::HasMorphNormalInfo);
    const ZMMorphController *morph = m_KeySet->GetMorphController();
    // The first key stands for the whole channel: a controller with no keys, or one whose first
    // key lacks normals, gives FALSE.
    return morph && morph->GetKeyCount() > 0 && morph->Keys()[0].normals;
}

BOOL ZMObjectAnimation::HasMorphInfo() {
    return IsMerged() ? SourcesHave(&ZMObjectAnimation::HasMorphInfo)
                      : m_KeySet->GetMorphController() != nullptr;
}

BOOL ZMObjectAnimation::HasScaleInfo() {
    return IsMerged() ? SourcesHave(&ZMObjectAnimation::HasScaleInfo)
                      : m_KeySet->GetScaleController() != nullptr;
}

BOOL ZMObjectAnimation::HasPositionInfo() {
    return IsMerged() ? SourcesHave(&ZMObjectAnimation::HasPositionInfo)
                      : m_KeySet->GetPositionController() != nullptr;
}

BOOL ZMObjectAnimation::HasRotationInfo() {
    return IsMerged() ? SourcesHave(&ZMObjectAnimation::HasRotationInfo)
                      : m_KeySet->GetRotationController() != nullptr;
}

BOOL ZMObjectAnimation::HasScaleAxisInfo() {
    return IsMerged() ? SourcesHave(&ZMObjectAnimation::HasScaleAxisInfo)
                      : m_KeySet->GetScaleAxisController() != nullptr;
}

int ZMObjectAnimation::GetMorphVertexCount() {
    if (IsMerged()) {
        if (!m_SourceA || !m_SourceB)
            return 0;
        // A blend can cover no more vertices than both sources have: with 500 and 300 the answer
        // is 300.
        return std::min(m_SourceA->GetMorphVertexCount(), m_SourceB->GetMorphVertexCount());
    }
    const ZMMorphController *morph = m_KeySet->GetMorphController();
    return morph ? morph->GetMorphVertexCount() : 0;
}

// Keys.

// Every key record begins with its time and value; the fields after them
// (TCB parameters, Bezier modes and tangents) of a new key are 0.
void ZMObjectAnimation::AddKeyTo(ZMDWORD iType, const void *iKey) {
    ZMKeyController *controller = m_KeySet->GetController(iType);
    // The channel's existing controller is used whatever its interpolation. Only an absent one is
    // created, and the scale axis then needs its linear type named in full where the other kinds
    // are passed as they are.
    if (!controller)
        controller = m_KeySet->CreateController(
            iType == ZM_KEYCONTROLLER_SCALEAXIS ? ZMCONTROLLER_LINEARSCALEAXIS : iType);
    controller->AddKey(iKey);
}

namespace {

// A record large enough to be read as a longer key type: AddKey gets an untyped pointer, and the
// controller decides how much of the record it reads. The 28 bytes of rest keep such a read inside
// the object.
template <class Value> struct NewKey {
    float time;
    Value value;
    DWORD rest[7];
};

template <class Value> NewKey<Value> MakeKey(float iTime, const Value &iValue) {
    NewKey<Value> key;
    // Zeroing must come before the time and value are stored. It also clears rest, so a controller
    // with extra fields finds zeros there and not stack contents.
    memset(static_cast<void *>(&key), 0, sizeof(key));
    key.time = iTime;
    key.value = iValue;
    return key;
}

} // namespace

void ZMObjectAnimation::AddPositionKey(float iTime, const YxVector *iPosition) {
    if (!iPosition)
        return;
    const NewKey<YxVector> key = MakeKey(iTime, *iPosition);
    AddKeyTo(ZM_KEYCONTROLLER_POSITION, &key);
}

void ZMObjectAnimation::AddRotationKey(float iTime, const YxQuaternion *iRotation) {
    if (!iRotation)
        return;
    const NewKey<YxQuaternion> key = MakeKey(iTime, *iRotation);
    AddKeyTo(ZM_KEYCONTROLLER_ROTATION, &key);
}

void ZMObjectAnimation::AddScaleKey(float iTime, const YxVector *iScale) {
    if (!iScale)
        return;
    const NewKey<YxVector> key = MakeKey(iTime, *iScale);
    AddKeyTo(ZM_KEYCONTROLLER_SCALE, &key);
}

void ZMObjectAnimation::AddScaleAxisKey(float iTime, const YxQuaternion *iScaleAxis) {
    if (!iScaleAxis)
        return;
    const NewKey<YxQuaternion> key = MakeKey(iTime, *iScaleAxis);
    AddKeyTo(ZM_KEYCONTROLLER_SCALEAXIS, &key);
}

// Acts only when a scale is missing. With rotation keys and no scale controller it creates one,
// then puts a single key at time 0 into a scale controller that is empty. Existing scale keys stay
// as they are, and a null scale adds no key.
void ZMObjectAnimation::EnsureScaleKey(const YxVector *iScale) {
    if (m_KeySet->GetRotationController() && !m_KeySet->GetScaleController())
        m_KeySet->CreateController(ZM_KEYCONTROLLER_SCALE);
    ZMKeyController *scale = m_KeySet->GetScaleController();
    if (scale && scale->GetKeyCount() == 0 && iScale)
        AddScaleKey(0.0f, iScale);
}

BOOL ZMObjectAnimation::Compare(ZMObjectAnimation *iOther, float iThreshold) {
    if (!iOther)
        return FALSE;
    return iOther == this || m_KeySet->Compare(iOther->m_KeySet, iThreshold);
}

// State.

void ZMObjectAnimation::Clear() {
    m_Flags = 0;
    // Assigned directly, so unlike Set3dEntity this does not touch the entity's list of object
    // animations.
    m_Entity = nullptr;
    m_SourceA = m_SourceB = nullptr;
    m_MergeFactor = 0.5f;
    m_CurrentStep = 0.0f;
}

void ZMObjectAnimation::ClearAll() {
    Clear();
    m_KeySet->ClearControllers();
}

void ZMObjectAnimation::Clone(ZMObjectAnimation *iOther) {
    ClearAll();
    if (!iOther)
        return;
    ShareDataFrom(iOther);
    m_Entity = iOther->m_Entity;
    m_SourceA = iOther->m_SourceA;
    m_SourceB = iOther->m_SourceB;
    m_MergeFactor = iOther->m_MergeFactor;
    m_CurrentStep = iOther->m_CurrentStep;
}

ZMObjectAnimation *ZMObjectAnimation::CreateMergedAnimation(ZMObjectAnimation *iOther, BOOL iDynamic) {
    if (!iOther || !m_Context)
        return nullptr;
    ZMObjectAnimation *merged = static_cast<ZMObjectAnimation *>(
        m_Context->CreateObject(m_ClassID, GetName(), iDynamic ? ZM_CREATION_DYNAMIC : 0));
    if (!merged)
        return nullptr;
    // The merged animation lasts as long as the longer source: 30 and 50 frames give 50. It has a
    // key set of its own, so setting this length leaves both sources alone.
    merged->SetLength(std::max(GetLength(), iOther->GetLength()));
    merged->m_Flags |= ZM_OBJECTANIMATION_MERGED;
    merged->m_SourceA = this;
    merged->m_SourceB = iOther;
    // Goes through Set3dEntity so that the entity lists the merged animation too.
    merged->Set3dEntity(m_Entity);
    return merged;
}

void ZMObjectAnimation::SetLength(float iLength) {
    m_KeySet->SetLength(iLength);
}

float ZMObjectAnimation::GetLength() {
    return m_KeySet->GetLength();
}

void ZMObjectAnimation::Set3dEntity(ZM3dEntity *iEntity) {
    // Without this exit, setting the same entity again would remove the animation from its list
    // and add it back.
    if (iEntity == m_Entity)
        return;
    if (m_Entity)
        m_Entity->RemoveObjectAnimation(this);
    m_Entity = iEntity;
    if (m_Entity)
        m_Entity->AddObjectAnimation(this);
}

ZMERROR ZMObjectAnimation::SetFrame(float iFrame, ZMAnimation *iRequester) {
    const float length = GetLength();
    // A length of 0 would divide by zero below. Otherwise frame 25 of 100 becomes step 0.25.
    if (length == 0.0f)
        return ZMERR_INVALIDANIMATION;
    return SetStep(iFrame / length, iRequester);
}

void ZMObjectAnimation::GetVelocity(float iStep, YxVector *oVelocity) {
    if (!oVelocity)
        return;
    // The second sample lies 0.02 ahead, or behind where that would pass the end: 0.5 pairs with
    // 0.52, but 0.99 pairs with 0.97. The subtraction below swaps its operands to match, so the
    // result always points forward in time.
    const float other = iStep + 0.02f > 1.0f ? iStep - 0.02f : iStep + 0.02f;
    YxVector here, there;
    EvaluateKeys(iStep, nullptr, &here, nullptr, nullptr);
    EvaluateKeys(other, nullptr, &there, nullptr, nullptr);
    if (!m_Entity)
        *oVelocity = YxVector();
    else
        *oVelocity = other > iStep ? there - here : here - there;
}

// Importance: how far the keys travel from the first one.

namespace {

// Every controller of a kind starts its records with the time and the value.
template <class Value> const Value &ValueOf(ZMKeyController *iController, int i) {
    // Skips the 4-byte time. The caller must name the value type that the controller's records
    // really hold, as nothing checks it.
    return *reinterpret_cast<const Value *>(static_cast<const BYTE *>(iController->GetKey(i)) + 4);
}

float VectorSpreadOf(ZMKeyController *iController) {
    float spread = 0.0f;
    for (int i = 1; i < iController->GetKeyCount(); ++i) {
        // The components are added with their signs before the absolute value is taken, so a
        // difference of (3, 0, -1) counts as 2. With one key or none the loop does not run and the
        // spread is 0.
        const YxVector d = ValueOf<YxVector>(iController, 0) - ValueOf<YxVector>(iController, i);
        spread = std::max(spread, std::fabs(d.x + d.y + d.z));
    }
    return spread;
}

float RotationSpreadOf(ZMKeyController *iController) {
    float spread = 0.0f;
    const int n = iController->GetKeyCount();
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            // Compares every pair of keys, so the cost grows with the square of their number. The
            // absolute value treats q and -q as the same rotation: a dot of 0.9 or -0.9 gives 1000
            // * 0.1 = 100, and equal unit rotations give 0.
            const float dot =
                DotProduct(ValueOf<YxQuaternion>(iController, i), ValueOf<YxQuaternion>(iController, j));
            spread = std::max(spread, 1000.0f * (1.0f - std::fabs(dot)));
        }
    return spread;
}

} // namespace

float ZMObjectAnimation::ComputeImportance() {
    if (IsMerged()) {
        const float a = m_SourceA ? m_SourceA->ComputeImportance() : 0.0f;
        const float b = m_SourceB ? m_SourceB->ComputeImportance() : 0.0f;
        // The mean of both sources, a missing one counting 0: 40 and 0 give 20. The sources' own
        // m_Importance is refreshed on the way.
        return m_Importance = (a + b) * 0.5f;
    }
    float importance = 0.0f;
    if (ZMKeyController *position = m_KeySet->GetPositionController())
        importance += VectorSpreadOf(position);
    if (ZMKeyController *rotation = m_KeySet->GetRotationController())
        importance += RotationSpreadOf(rotation);
    if (ZMKeyController *scale = m_KeySet->GetScaleController())
        importance += VectorSpreadOf(scale);
    // Morph keys are not measured; having a morph controller adds a flat 1000, as much as two
    // rotations with a dot of 0.
    if (m_KeySet->GetMorphController())
        importance += 1000.0f;
    return m_Importance = importance;
}
