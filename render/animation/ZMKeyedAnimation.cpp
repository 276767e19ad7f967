/*
 * Plays a set of object animations as one: a step is clamped, the root entity is looked up if
 * unknown, the list is sorted if stale, and the step goes to as many entries from the front as the
 * level of detail allows. The order of the list therefore decides which parts keep moving. The
 * root entity and its object animation are cached and found again on demand, and changes to the
 * list clear the sorted flag so that the next step with a character sorts it again.
 */
#include "render/animation/ZMKeyedAnimation.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "render/animation/ZMObjectAnimation.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"

#include <algorithm>

namespace {

// Also the rank of null list entries when sorting.
constexpr float kNoEntityImportance = -1e10f;
constexpr float kRootImportance = 1e30f;

BOOL Dying(ZMObject *iObject) {
    return iObject && (iObject->GetObjectFlags() & ZM_OBJECT_TOBEDELETED);
}

} // namespace

ZM_DEFINE_CLASS(ZMKeyedAnimation, ZMCID_KEYEDANIMATION, "Keyed Animation");

void ZMKeyedAnimation::Register() {
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_OBJECTANIMATION);
}

ZMKeyedAnimation::ZMKeyedAnimation(ZMContext *iContext, const char *iName) : ZMAnimation(iContext, iName) {}

// The list.

void ZMKeyedAnimation::ListChanged() {
    m_Flags &= ~ZMANIMATION_SUBANIMSSORTED;
    ModifyObjectFlags(0, ZM_OBJECT_UPTODATE);
}

ZMERROR ZMKeyedAnimation::AddAnimation(ZMObjectAnimation *iAnimation) {
    if (!iAnimation)
        return ZMERR_INVALIDPARAMETER;
    m_Animations.PushBack(iAnimation);
    iAnimation->SetParentKeyedAnimation(this);
    ListChanged();
    return ZMERR_OK;
}

ZMERROR ZMKeyedAnimation::RemoveAnimation(ZMObjectAnimation *iAnimation) {
    if (!iAnimation)
        return ZMERR_INVALIDPARAMETER;
    m_Animations.Remove(iAnimation);
    ListChanged();
    return ZMERR_OK;
}

ZMObjectAnimation *ZMKeyedAnimation::GetAnimation(int iPosition) {
    return At(iPosition);
}

ZMObjectAnimation *ZMKeyedAnimation::GetAnimation(ZM3dEntity *iEntity) {
    const BOOL root = iEntity == m_RootEntity;
    if (root && m_RootAnimation)
        return m_RootAnimation;
    for (int i = 0; i < m_Animations.Size(); ++i)
        if (At(i) && At(i)->Get3dEntity() == iEntity) {
            // Looking up the root fills the cache, and later lookups return it without searching
            // the list.
            if (root)
                m_RootAnimation = At(i);
            return At(i);
        }
    return nullptr;
}

// The object animations stay in the list. With the root forgotten, the next SetStep searches for
// it again.
void ZMKeyedAnimation::Clear() {
    for (int i = 0; i < m_Animations.Size(); ++i)
        if (At(i))
            At(i)->ClearAll();
    m_RootAnimation = nullptr;
    m_RootEntity = nullptr;
    m_RootOffset = YxVector();
}

// The root is the first entity, walking up from the first object
// animation's, that hangs directly under a character (or under nothing for
// an animation without one).
void ZMKeyedAnimation::FindRootEntity() {
    m_RootAnimation = nullptr;
    m_RootEntity = nullptr;
    // Set even when no root is found; SetStep goes by m_RootEntity instead and repeats the search
    // on its next call.
    ModifyObjectFlags(ZM_OBJECT_UPTODATE, 0);
    if (m_Animations.Size() == 0 || !At(0))
        return;
    for (ZM3dEntity *entity = At(0)->Get3dEntity(); entity; entity = entity->GetParent()) {
        ZM3dEntity *parent = entity->GetParent();
        // For a hand under an arm under a pelvis under the character, the walk from the hand stops
        // at the pelvis.
        if ((parent && parent->GetClassID() == ZMCID_CHARACTER) || parent == m_Character) {
            m_RootEntity = entity;
            return;
        }
    }
}

ZMObjectAnimation *ZMKeyedAnimation::RootAnimation() {
    if (!m_RootAnimation && m_RootEntity)
        m_RootAnimation = GetAnimation(m_RootEntity);
    return m_RootAnimation;
}

void ZMKeyedAnimation::SetBodyPartsExclusiveAnimation(void *iOwner) {
    for (int i = 0; i < m_Animations.Size(); ++i) {
        ZM3dEntity *entity = At(i) ? At(i)->Get3dEntity() : nullptr;
        // iOwner must have been a ZMAnimation pointer before it became void, as the cast back
        // checks nothing.
        if (ZMIsChildClassOf(entity, ZMCID_BODYPART))
            static_cast<ZMBodyPart *>(entity)->ClaimByAnimation(static_cast<ZMAnimation *>(iOwner));
    }
}

// Evaluation order.

void ZMKeyedAnimation::MoveToFront(ZMObjectAnimation *iAnimation) {
    // The removal doubles as a membership test, so an animation from outside the list is not
    // inserted.
    if (!iAnimation || !m_Animations.Remove(iAnimation))
        return;
    m_Animations.Insert(m_Animations.Begin(), iAnimation);
}

// The root's and the floor reference's object animations come first, the
// others by how much they move, so that a level-of-detail cut drops those
// that move least.
void ZMKeyedAnimation::Sort() {
    // Needs a character, which SetStep checks before calling.
    m_Flags |= ZMANIMATION_SUBANIMSSORTED;
    ZM3dEntity *floor = m_Character->GetFloorReferenceObject();
    ZMRenderManager *manager = m_Context ? ZMGetRenderManager(m_Context) : nullptr;
    if (manager && manager->GetSettings().DisableAnimationSorting) {
        // The floor reference is moved before the root so that the root ends up in front of it.
        // SteppedCount relies on these two holding the first places.
        MoveToFront(floor ? GetAnimation(floor) : nullptr);
        ZMObjectAnimation *root = m_RootEntity ? GetAnimation(m_RootEntity) : nullptr;
        if (m_Animations.Size() > 0 && At(0) != root)
            MoveToFront(root);
        return;
    }
    for (int i = 0; i < m_Animations.Size(); ++i) {
        ZMObjectAnimation *animation = At(i);
        if (!animation)
            continue;
        ZM3dEntity *entity = animation->Get3dEntity();
        if (!entity)
            animation->SetImportance(kNoEntityImportance);
        else if (entity == m_RootEntity || entity == floor)
            animation->SetImportance(kRootImportance);
        else
            animation->ComputeImportance();
    }
    // Descending order. The comparison must stay strict, because std::sort requires equal elements
    // to compare false; root and floor share one rank, so either may come first.
    std::sort(m_Animations.Begin(), m_Animations.End(), [](ZMObject *a, ZMObject *b) {
        auto importance = [](ZMObject *o) {
            return o ? reinterpret_cast<ZMObjectAnimation *>(o)->GetImportance() : kNoEntityImportance;
        };
        return importance(a) > importance(b);
    });
}

int ZMKeyedAnimation::SteppedCount() {
    const int count = m_Animations.Size();
    if (!m_Character || !(m_Flags & ZMANIMATION_USELOD))
        return count;
    // The places for the root and the floor reference are exempt from the cut. With 42 entries, a
    // floor reference and level 0.5, 2 + int(40 * 0.5) = 22 are stepped; a character that is not
    // rendered has level 0 and steps just those 2.
    const int kept = m_Character->GetFloorReferenceObject() ? 2 : 1;
    const BOOL rendered = m_Character->GetMoveableFlags() & YX_MOVEABLE_CHARACTERRENDERED;
    const float level = rendered ? m_Character->GetAnimationLevelOfDetail() : 0.0f;
    if (count > kept && level < 1.0f)
        return kept + int(float(count - kept) * level);
    return count;
}

void ZMKeyedAnimation::SetStep(float iStep) {
    // The step is a fraction of the length, not a frame number.
    const float step = std::clamp(ZMFiniteStep(iStep), 0.0f, 1.0f);
    // The order matters: Sort ranks by the root entity, and SteppedCount's cut is meaningful only
    // on a sorted list.
    if (!m_RootEntity)
        FindRootEntity();
    // Runs while no root animation is cached, for instance after CopyFrom, and links the one it
    // finds to this animation.
    if (!m_RootAnimation && m_RootEntity && (m_RootAnimation = GetAnimation(m_RootEntity)))
        m_RootAnimation->SetParentKeyedAnimation(this);
    if (m_Character && !(m_Flags & ZMANIMATION_SUBANIMSSORTED))
        Sort();
    const int count = SteppedCount();
    if (count > 0) {
        for (int i = 0; i < count; ++i)
            if (At(i))
                At(i)->SetStep(step, this);
        // Called once after the loop, when the stepped parts have their new values, rather than
        // once per part.
        if (m_Character)
            m_Character->LocalMatrixChanged(FALSE, TRUE);
    }
    // Recorded even when there was nothing to step.
    m_Step = step;
}

void ZMKeyedAnimation::SetLength(float iLength) {
    // Includes entries that a level-of-detail cut currently skips, so they share the same length
    // when they are stepped again.
    for (int i = 0; i < m_Animations.Size(); ++i)
        if (At(i))
            At(i)->SetLength(iLength);
    m_Length = iLength;
}

void ZMKeyedAnimation::SetMergeFactor(float iFactor) {
    m_MergeFactor = iFactor;
    for (int i = 0; i < m_Animations.Size(); ++i)
        if (At(i))
            At(i)->SetMergeFactor(iFactor);
}

// Makes the root's position at iFrame the origin by storing its negative: a root at (3, 0, 5)
// gives the offset (-3, 0, -5).
void ZMKeyedAnimation::CenterAnimation(float iFrame) {
    ZMObjectAnimation *root = RootAnimation();
    if (!root)
        return;
    YxVector position;
    root->EvaluatePosition(iFrame, &position);
    m_RootOffset = YxVector() - position;
    const float length = root->GetLength();
    // Frame 25 of 100 becomes step 0.25; a length of 0 gives step 0 instead of a division by zero.
    root->SetCurrentStep(length != 0.0f ? iFrame / length : 0.0f);
    root->SetParentKeyedAnimation(this);
}

// Object operations.

void ZMKeyedAnimation::CheckPreDeletion() {
    ZMAnimation::CheckPreDeletion();
    if (m_Animations.Check()) {
        // FindRootEntity sets the flag again once it has searched the changed list, and drops the
        // cached root animation.
        ModifyObjectFlags(0, ZM_OBJECT_UPTODATE);
        FindRootEntity();
    }
    // Still needed when the list check reported no change, because the cached pointer is held
    // separately from the list.
    if (Dying(m_RootAnimation))
        m_RootAnimation = nullptr;
}

int ZMKeyedAnimation::GetMemoryOccupation() {
    // The base class has counted its own part, so only the difference in size is added.
    int size = ZMAnimation::GetMemoryOccupation() + int(sizeof(ZMKeyedAnimation) - sizeof(ZMAnimation));
    if (m_Animations.Size() > 0)
        size += 4;
    return size;
}

BOOL ZMKeyedAnimation::IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) {
    if (iClass == ZMCID_OBJECTANIMATION && iObject && m_Animations.IsHere(iObject))
        return TRUE;
    return ZMAnimation::IsObjectUsed(iObject, iClass);
}

ZMERROR ZMKeyedAnimation::PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller) {
    ZMERROR result = ZMAnimation::PrepareCopyDependencies(iContext, iCaller);
    if (result != ZMERR_OK)
        return result;
    m_Animations.PrepareCopyDependencies(iContext);
    return ZMERR_OK;
}

ZMERROR ZMKeyedAnimation::RemapDependencies(ZMDependencyContext &iContext) {
    ZMERROR result = ZMAnimation::RemapDependencies(iContext);
    if (result != ZMERR_OK)
        return result;
    m_Animations.RemapDependencies(iContext);
    return ZMERR_OK;
}

ZMERROR ZMKeyedAnimation::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZMAnimation::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK)
        return result;
    // A source of another class leaves the base part copied and still counts as success.
    if (!ZMIsChildClassOf(iSource, ZMCID_KEYEDANIMATION))
        return ZMERR_OK;
    const ZMKeyedAnimation *source = static_cast<ZMKeyedAnimation *>(iSource);
    // The copied list refers to the source's object animations until RemapDependencies runs it
    // through the dependency context.
    m_Animations = source->m_Animations;
    m_Merged = source->m_Merged;
    m_MergeFactor = source->m_MergeFactor;
    m_RootOffset = source->m_RootOffset;
    // The next SetStep with a character sorts the copied list afresh.
    m_Flags &= ~ZMANIMATION_SUBANIMSSORTED;
    // The cached root has to come from the new list, so it is looked up again on demand.
    m_RootAnimation = nullptr;
    return ZMERR_OK;
}
