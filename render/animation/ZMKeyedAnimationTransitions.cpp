// Keyed animations made from two others: the merge, which blends their
// object animations, and the transition (the warper), which rebuilds its
// object animations as short moves from one pose to the other.

#include "render/animation/ZMKeyedAnimation.h"

#include "engine/core/ZMContext.h"
#include "foundation/memory/YxMemoryManager.h"
#include "render/animation/ZMObjectAnimation.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMCharacter.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

namespace {

constexpr size_t kMaxNameLength = 255;
// Errors of the best-frame search start below this.
constexpr float kNoError = 1e9f;

ZMKeyedAnimation *AsKeyed(ZMAnimation *iAnimation) {
    return ZMIsChildClassOf(iAnimation, ZMCID_KEYEDANIMATION) ? static_cast<ZMKeyedAnimation *>(iAnimation)
                                                              : nullptr;
}

ZMDWORD CreationOptions(BOOL iDynamic) {
    return iDynamic ? ZM_CREATION_DYNAMIC : 0;
}

} // namespace

// Merge.

// The copy takes keys of its own: the character class's option bit 0
// would make it share them.
ZMObjectAnimation *ZMKeyedAnimation::StretchedCopy(ZMObjectAnimation *iSource, float iLength) {
    ZMDependencies dependencies;
    ZMCopyDefaultClassDependencies(&dependencies, ZM_DEPENDENCIES_COPY);
    // The options are indexed by class ID, so the size is checked before the character's entry is
    // touched.
    if (dependencies.m_Options.Size() > ZMCID_CHARACTER)
        dependencies.m_Options[ZMCID_CHARACTER] &= ~ZMDWORD(1);
    ZMObjectAnimation *copy = static_cast<ZMObjectAnimation *>(m_Context->CopyObject(iSource, &dependencies));
    // A copy of length 0 is left unscaled, as the ratio would divide by zero. Otherwise a 50-frame
    // copy stretched to 100 has its key times doubled. The keys must not be shared here, or the
    // source would be stretched too.
    if (copy && copy->GetLength() != 0.0f)
        copy->GetKeySet()->ScaleKeyTimes(iLength / copy->GetLength());
    return copy;
}

// Entities animated on both sides get a merge of their two object animations, and those animated
// on one side only get a stretched copy. The result is a new object that takes its character and
// root entity from this animation.
ZMAnimation *ZMKeyedAnimation::CreateMergedAnimation(ZMAnimation *iOther, BOOL iDynamic) {
    ZMKeyedAnimation *other = AsKeyed(iOther);
    if (!other || !m_Character || !m_Context)
        return nullptr;
    std::string name = std::string(GetName() ? GetName() : "") + (other->GetName() ? other->GetName() : "");
    name.resize(std::min(name.size(), kMaxNameLength));
    ZMKeyedAnimation *merged = AsKeyed(static_cast<ZMAnimation *>(
        m_Context->CreateObject(ZMCID_KEYEDANIMATION, name.c_str(), CreationOptions(iDynamic))));
    if (!merged)
        return nullptr;
    merged->m_Character = m_Character;
    m_Character->AddObjectToSameScenes(merged);
    // The longer length rules: merging 40 frames with 100 gives 100, and a 40-frame object
    // animation found on one side only has its key times multiplied by 2.5.
    const float length = std::max(m_Length, other->m_Length);
    merged->m_Merged = TRUE;
    merged->m_RootEntity = m_RootEntity;
    for (int i = 0; i < m_Animations.Size(); ++i) {
        ZMObjectAnimation *a = At(i);
        if (!a || !a->Get3dEntity())
            continue;
        ZMObjectAnimation *b = other->GetAnimation(a->Get3dEntity());
        // A failed copy gives null, which AddAnimation refuses; that entity is then left out and
        // the merge goes on.
        merged->AddAnimation(b ? a->CreateMergedAnimation(b, iDynamic) : StretchedCopy(a, length));
    }
    // The second pass takes only entities this animation does not have, so none handled by the
    // first pass is added again.
    for (int i = 0; i < other->m_Animations.Size(); ++i) {
        ZMObjectAnimation *b = other->At(i);
        if (b && b->Get3dEntity() && !GetAnimation(b->Get3dEntity()))
            merged->AddAnimation(StretchedCopy(b, length));
    }
    merged->SetLength(length);
    merged->ModifyObjectFlags(ZM_OBJECT_UPTODATE, 0);
    merged->FindRootEntity();
    return merged;
}

// Transition.

// The destination frame whose rotations lie closest to the source's pose:
// for each pair the source's start values, for every frame of out the
// rotation error of every non-root destination.
float ZMKeyedAnimation::ChooseBestFrame(ZMKeyedAnimation *iIn, ZMKeyedAnimation *iOut,
                                        ZMObjectAnimation **iSources, ZMTransitionStart *oStarts) {
    // The length is cut to whole frames, but at least one is kept so that frame 0 can be tested
    // even when the length is below 1.
    const int frames = std::max(1, int(iOut->m_Length));
    YxScratch errorScratch(frames * int(sizeof(float)));
    float *errors = static_cast<float *>(errorScratch.GetData());
    std::fill(errors, errors + frames, 0.0f);
    for (int j = 0; j < iOut->m_Animations.Size(); ++j) {
        ZMObjectAnimation *d = iOut->At(j), *s = iSources[j];
        if (!d || !s)
            continue;
        ZMTransitionStart &start = oStarts[j];
        // The start values are evaluated before the root and the entries without rotation are
        // skipped, because CreateTransition later passes them on for those entries too. Only the
        // channels the destination has are requested.
        s->EvaluateKeys(iIn->m_Step, d->HasRotationInfo() ? &start.rotation : nullptr,
                        d->HasPositionInfo() ? &start.position : nullptr,
                        d->HasScaleInfo() ? &start.scale : nullptr,
                        d->HasScaleAxisInfo() ? &start.scaleAxis : nullptr);
        if (d->Get3dEntity() == m_RootEntity || !d->HasRotationInfo())
            continue;
        for (int k = 0; k < frames; ++k) {
            YxQuaternion rotation;
            d->EvaluateRotation(float(k), &rotation);
            // A quaternion and its negative are the same rotation, hence the absolute value: dot
            // products of 0.9 and -0.9 both add about 1, and equal rotations add 0.
            errors[k] += 10.0f * (1.0f - std::fabs(DotProduct(rotation, start.rotation)));
        }
    }
    int best = 0;
    float smallest = kNoError;
    // The strict comparison keeps the earliest of equal frames; if no pair contributed, all errors
    // are 0 and frame 0 is chosen.
    for (int k = 0; k < frames; ++k)
        if (errors[k] < smallest) {
            smallest = errors[k];
            best = k;
        }
    // The result is a fraction of the length, not a frame: frame 30 of 120 gives 0.25.
    return float(best) / iOut->m_Length;
}

// Entries are added up to the count but surplus ones are not removed, and a failed creation leaves
// the list short. The reserved flag marks every entry as not yet handled; CreateTransition takes
// it off as it goes through them.
void ZMKeyedAnimation::PrepareWarperEntries(int iCount) {
    m_Animations.Check();
    const ZMDWORD options =
        (GetObjectFlags() & ZM_OBJECT_DYNAMIC) == ZM_OBJECT_DYNAMIC ? ZM_CREATION_DYNAMIC : 0;
    while (m_Animations.Size() < iCount && m_Context) {
        auto *entry = static_cast<ZMObjectAnimation *>(
            m_Context->CreateObject(ZMCID_OBJECTANIMATION, nullptr, options));
        if (!entry)
            break;
        entry->SetParentKeyedAnimation(this);
        m_Animations.PushBack(entry);
    }
    for (int i = 0; i < m_Animations.Size(); ++i)
        At(i)->SetFlags(At(i)->GetFlags() | ZM_OBJECTANIMATION_WARPER | ZM_OBJECTANIMATION_RESERVED);
}

// Pairs the entries of both animations by entity, picks the destination frame, then rebuilds this
// animation's entries as moves of the given length. The return value is the frame of the
// destination animation at which the transition arrives.
float ZMKeyedAnimation::CreateTransition(ZMAnimation *iIn, ZMAnimation *iOut, ZMDWORD iMode, float iLength,
                                         float iFrameTo) {
    ZMKeyedAnimation *in = AsKeyed(iIn), *out = AsKeyed(iOut);
    if (!in || !out)
        return 0.0f;
    // Set before the loop so that this animation, when it is also one of the two inputs, is not
    // sorted by it.
    m_Flags |= ZMANIMATION_SUBANIMSSORTED;
    for (ZMKeyedAnimation *animation : {in, out})
        if (animation->m_Character && !(animation->m_Flags & ZMANIMATION_SUBANIMSSORTED))
            animation->Sort();
    // Carries the relative position over: a source at step 0.25 and a destination of 80 frames
    // give frame 20.
    if (iMode & ZM_TRANSITION_WARPTOSAMEPOS)
        iFrameTo = in->m_Step * out->m_Length;
    if (in == out)
        return 0.0f;
    const float startStep = in->m_Step;
    float target = iFrameTo / out->m_Length;
    m_RootEntity = out->GetRootEntity();
    m_RootAnimation = nullptr;
    m_Character = out->m_Character;
    if (in->m_Character != out->m_Character)
        return -1.0f;
    LinkToFrameRate(out->IsLinkedToFrameRate(), std::fabs(out->GetLinkedFrameRate()));
    SwitchFlag(ZMANIMATION_ALLOWTURN, out->m_Flags & ZMANIMATION_ALLOWTURN);

    const int n = out->m_Animations.Size();
    // One block holds n source pointers followed by n start records. The records are constructed
    // in place, and only when the best frame is searched; otherwise starts stays null.
    YxScratch pairScratch(n * int(sizeof(ZMObjectAnimation *) + sizeof(ZMTransitionStart)));
    auto **sources = static_cast<ZMObjectAnimation **>(pairScratch.GetData());
    ZMTransitionStart *starts = nullptr;
    // Slot j holds the source entry for the entity of destination entry j, or null when the source
    // does not animate it.
    for (int j = 0; j < n; ++j) {
        sources[j] = nullptr;
        ZM3dEntity *entity = out->At(j) ? out->At(j)->Get3dEntity() : nullptr;
        for (int i = 0; entity && i < in->m_Animations.Size(); ++i)
            if (in->At(i) && in->At(i)->Get3dEntity() == entity)
                sources[j] = in->At(i);
    }
    if (iMode & ZM_TRANSITION_WARPTOBEST) {
        starts = reinterpret_cast<ZMTransitionStart *>(sources + n);
        for (int j = 0; j < n; ++j)
            new (&starts[j]) ZMTransitionStart();
        target = ChooseBestFrame(in, out, sources, starts);
    }
    // With no length there is nothing to build, but the frame, including one found by the search,
    // is still reported.
    if (iLength == 0.0f)
        return target * out->m_Length;

    PrepareWarperEntries(n);
    const BOOL velocity = (iMode & ZM_TRANSITION_USEVELOCITY) != 0;
    // Callers must have checked that destination entry j and its source exist. Velocity and the
    // character's orientation concern the root entry alone.
    auto build = [&](ZMObjectAnimation *iEntry, int j) {
        ZMObjectAnimation *d = out->At(j);
        const BOOL root = d->Get3dEntity() == m_RootEntity;
        iEntry->CreateTransition(iLength, sources[j], startStep, d, target, root && velocity,
                                 root && in->DoesCharacterTakeOrientation(), starts ? &starts[j] : nullptr);
    };
    auto clearReserved = [](ZMObjectAnimation *iEntry) {
        iEntry->SetFlags(iEntry->GetFlags() & ~ZM_OBJECTANIMATION_RESERVED);
    };
    // When the source is this animation, its entries are rebuilt in place, each from itself.
    // Filling them by position could overwrite an entry that a later pair still has to read.
    if (in == this) {
        for (int j = 0; j < n; ++j)
            if (sources[j] && out->At(j)) {
                clearReserved(sources[j]);
                build(sources[j], j);
            }
    } else {
        // Here entry k takes destination entry k; entries beyond the destination's count or
        // without a source are emptied.
        for (int k = 0; k < m_Animations.Size(); ++k) {
            clearReserved(At(k));
            if (k < n && sources[k] && out->At(k))
                build(At(k), k);
            else
                At(k)->ClearAll();
        }
    }
    // The in-place branch leaves the flag on entries without a counterpart in the destination.
    // They are emptied here so that their old motion does not play on in the transition.
    for (int k = 0; k < m_Animations.Size(); ++k)
        if (At(k)->GetFlags() & ZM_OBJECTANIMATION_RESERVED) {
            At(k)->ClearAll();
            clearReserved(At(k));
        }
    SetLength(iLength);
    return target * out->m_Length;
}
