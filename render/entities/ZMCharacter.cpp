/*
 * Maintains a character's links to its body parts, root and animations, and places the character
 * from the animation being played. Parts and animations point back to their character, so adding
 * one takes it away from its previous character before the new link is set. The root ties the two
 * lists together: keyed animations are made to use the character's root, or supply it when there
 * is none yet. The placement and velocity queries then look up that root's track in the active
 * keyed animation.
 */
#include "render/entities/ZMCharacter.h"

#include "engine/core/ZMContext.h"
#include "render/animation/ZMKeyedAnimation.h"
#include "render/animation/ZMObjectAnimation.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMBodyPart.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr ZMDWORD kShareAnimations = 1;
// The names a floor reference may carry, searched in this order.
const char *const kFloorReferenceNames[] = {"FloorRef", "Footsteps", "Foot", "Pas"};

// Callers use a null result as the test for an animation that has no root track to work with.
ZMKeyedAnimation *AsKeyed(ZMAnimation *iAnimation) {
    return ZMIsChildClassOf(iAnimation, ZMCID_KEYEDANIMATION) ? static_cast<ZMKeyedAnimation *>(iAnimation)
                                                              : nullptr;
}

} // namespace

ZM_DEFINE_CLASS(ZMCharacter, ZMCID_CHARACTER, "Character");

void ZMCharacter::Register() {
    // The character holds plain pointers to animations and body parts, so its class asks for
    // notifications about both.
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_ANIMATION);
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_BODYPART);
    ZMClassRegisterDefaultDependencies(m_ClassID, kShareAnimations, ZM_DEPENDENCIES_COPY);
}

const char *ZMCharacter::GetDependencies(int iOption, int iMode) {
    return iMode == ZM_DEPENDENCIES_COPY && iOption == 0 ? "Share Animations" : nullptr;
}

int ZMCharacter::GetDependenciesCount(int iMode) {
    return iMode == ZM_DEPENDENCIES_COPY ? 1 : 0;
}

ZMCharacter::ZMCharacter(ZMContext *iContext, const char *iName) : ZM3dEntity(iContext, iName) {
    // Without a context no warper can be created, and GetWarper returns null.
    if (!m_Context)
        return;
    // The warper follows the creation mode in force, so a character created as dynamic gets a
    // dynamic warper.
    const ZMDWORD options = m_Context->IsCreatingDynamic() ? ZM_CREATION_DYNAMIC : 0;
    m_Warper = static_cast<ZMAnimation *>(m_Context->CreateObject(ZMCID_KEYEDANIMATION, "Warper", options));
    if (!m_Warper)
        return;
    // The warper is linked to the character but not put in m_Animations, so GetAnimationCount does
    // not include it.
    m_Warper->SetCharacter(this);
    m_Warper->SetFlags(m_Warper->GetFlags() | ZMANIMATION_ALLOWTURN);
    m_Warper->ModifyObjectFlags(ZM_OBJECT_NOTTOBELISTEDANDSAVED, 0);
}

ZMCharacter::~ZMCharacter() {
    delete[] m_Slots;
}

void ZMCharacter::Show(ZM_OBJECT_SHOWOPTION iShow) {
    ZM3dEntity::Show(iShow);
    for (int i = 0; i < m_BodyParts.Size(); ++i)
        m_BodyParts[i]->Show(iShow);
}

// Skeleton.

ZMERROR ZMCharacter::AddBodyPart(ZMBodyPart *iPart) {
    if (!iPart)
        return ZMERR_INVALIDPARAMETER;
    if (m_BodyParts.IsHere(iPart))
        return ZMERR_ALREADYPRESENT;
    m_BodyParts.PushBack(iPart);
    // The previous owner's RemoveBodyPart sets the part's owner to null, so the new owner has to
    // be set after it.
    if (ZMCharacter *previous = iPart->GetOwnerCharacter(); previous && previous != this)
        previous->RemoveBodyPart(iPart);
    iPart->SetOwnerCharacter(this);
    // A part without a parent is attached to the character and becomes the root, even if another
    // root was set before.
    if (!iPart->GetParent()) {
        AddChild(iPart, TRUE);
        m_Root = iPart;
    }
    // Names are looked up among the root's children, so the search is repeated with each added
    // part until one matches.
    if (!m_FloorReference)
        FindFloorReference();
    return ZMERR_OK;
}

ZMERROR ZMCharacter::RemoveBodyPart(ZMBodyPart *iPart) {
    if (!iPart || !m_BodyParts.Remove(iPart))
        return ZMERR_INVALIDPARAMETER;
    iPart->SetOwnerCharacter(nullptr);
    if (m_FloorReference == iPart) {
        // Cleared first because the search leaves the member as it is when no name matches.
        m_FloorReference = nullptr;
        FindFloorReference();
    }
    return ZMERR_OK;
}

// Changes the root pointer and the owner links only; m_BodyParts is not touched, so a new root
// does not join the list here.
ZMERROR ZMCharacter::SetRootBodyPart(ZMBodyPart *iPart) {
    if (iPart == m_Root)
        return ZMERR_OK;
    if (m_Root)
        m_Root->SetOwnerCharacter(nullptr);
    m_Root = iPart;
    if (m_Root)
        m_Root->SetOwnerCharacter(this);
    return ZMERR_OK;
}

ZMBodyPart *ZMCharacter::GetBodyPart(int iPosition) {
    // As unsigned, -1 becomes a huge number, so one comparison rejects both negative and too large
    // positions.
    if (unsigned(iPosition) >= unsigned(m_BodyParts.Size()))
        return nullptr;
    return static_cast<ZMBodyPart *>(m_BodyParts[iPosition]);
}

void ZMCharacter::FindFloorReference() {
    if (!m_Root)
        return;
    // The names form the outer loop, so their order outranks that of the children: with children
    // "LeftFoot" and "FloorRef", the second is chosen. A name matches anywhere inside the child's
    // name, case included, and only direct children are examined.
    for (const char *name : kFloorReferenceNames)
        for (int i = 0; i < m_Root->GetChildrenCount(); ++i) {
            ZM3dEntity *child = m_Root->GetChild(i);
            if (child->GetName() && strstr(child->GetName(), name)) {
                m_FloorReference = child;
                return;
            }
        }
}

// Animations.

ZMERROR ZMCharacter::AddAnimation(ZMAnimation *iAnimation) {
    if (!ZMIsChildClassOf(iAnimation, ZMCID_ANIMATION))
        return ZMERR_INVALIDPARAMETER;
    ZMKeyedAnimation *keyed = AsKeyed(iAnimation);
    // Has to run before the root entity is read further down.
    if (keyed)
        keyed->FindRootEntity();
    // An animation already in the list is not added twice, but its root and centring are still
    // brought up to date.
    if (!m_Animations.IsHere(iAnimation)) {
        m_Animations.PushBack(iAnimation);
        if (ZMCharacter *previous = iAnimation->GetCharacter(); previous && previous != this)
            previous->RemoveAnimation(iAnimation);
        iAnimation->SetCharacter(this);
    }
    if (keyed) {
        ZM3dEntity *root = keyed->GetRootEntity();
        // A character without a root adopts the animation's root if that is a body part; otherwise
        // the character's own root wins and is imposed on the animation.
        if (!m_Root && ZMIsChildClassOf(root, ZMCID_BODYPART))
            m_Root = static_cast<ZMBodyPart *>(root);
        else if (m_Root && m_Root != root)
            keyed->SetRootEntity(m_Root);
    }
    // Done last, so that centring uses the root settled above.
    iAnimation->CenterAnimation(iAnimation->GetFrame());
    return ZMERR_OK;
}

ZMERROR ZMCharacter::RemoveAnimation(ZMAnimation *iAnimation) {
    if (!iAnimation)
        return ZMERR_INVALIDPARAMETER;
    m_Animations.Remove(iAnimation);
    iAnimation->SetCharacter(nullptr);
    return ZMERR_OK;
}

ZMAnimation *ZMCharacter::GetAnimation(int iPosition) {
    if (unsigned(iPosition) >= unsigned(m_Animations.Size()))
        return nullptr;
    return static_cast<ZMAnimation *>(m_Animations[iPosition]);
}

ZMERROR ZMCharacter::SetActiveAnimation(ZMAnimation *iAnimation) {
    m_Active = iAnimation;
    return ZMERR_OK;
}

void ZMCharacter::SetAutomaticProcess(BOOL iProcess) {
    const ZMDWORD flags = GetFlags();
    SetFlags(iProcess ? (flags | ZM_3DENTITY_CHARACTERDOPROCESS) : (flags & ~ZM_3DENTITY_CHARACTERDOPROCESS));
}

ZMAnimation *ZMCharacter::GetSecondaryAnimation(int iPosition) {
    // The slot stores an object ID, not a pointer, so a context is needed to resolve it.
    if (iPosition < 0 || iPosition >= m_SlotCount || !m_Context)
        return nullptr;
    return static_cast<ZMAnimation *>(m_Context->GetObject(m_Slots[iPosition].m_Animation));
}

void ZMCharacter::GetWarperParameters(ZMDWORD *oTransitionMode, ZMAnimation **oSource, float *oSourceFrame,
                                      ZMAnimation **oDestination, float *oDestinationFrame) {
    if (oTransitionMode)
        *oTransitionMode = m_TransitionMode;
    if (oSource)
        *oSource = m_SourceAnimation;
    if (oSourceFrame)
        *oSourceFrame = m_FrameSource;
    if (oDestination)
        *oDestination = m_Next;
    if (oDestinationFrame)
        *oDestinationFrame = m_FrameDestination;
}

// Placement.

void ZMCharacter::AlignCharacterWithRootPosition() {
    // Read before the character moves, since the root may hang below it in the hierarchy and move
    // along.
    YxVector rootPosition;
    if (m_Root)
        m_Root->GetPosition(&rootPosition);
    ZMKeyedAnimation *keyed = AsKeyed(m_Active);
    // An active animation that is not keyed leaves the character where it is; with no active
    // animation the character still moves to its root.
    if (m_Active && !keyed)
        return;
    if (keyed && m_Root) {
        ZMObjectAnimation *root = keyed->GetAnimation(m_Root);
        if (keyed->DoesCharacterTakeOrientation() && root) {
            YxQuaternion first, now;
            root->EvaluateRotation(0.0f, &first);
            root->EvaluateRotation(keyed->GetFrame(), &now);
            // Negating w alone gives the inverse rotation, as a quaternion and its negative
            // describe the same turn. With 30 degrees at frame 0 and 75 now about one axis, a turn
            // of 45 remains.
            first.w = -first.w;
            now.Multiply(first);
            now.Normalize();
            YxMatrix turn, world;
            now.ToMatrix(turn);
            Yx3DMultiplyMatrix(world, GetWorldMatrix(), turn);
            // The product may have altered the translation row, so the root's position replaces
            // it.
            world[3].x = rootPosition.x;
            world[3].y = rootPosition.y;
            world[3].z = rootPosition.z;
            SetWorldMatrix(world, TRUE);
        } else {
            SetPosition(&rootPosition, nullptr, TRUE);
        }
    } else if (!keyed && m_Root) {
        SetPosition(&rootPosition, nullptr, TRUE);
    }
    // The character has moved under its animation, so the animation is centred again at the
    // current frame.
    if (keyed)
        keyed->CenterAnimation(keyed->GetFrame());
}

void ZMCharacter::GetEstimatedVelocity(float iDeltaTime, YxVector *oVelocity) {
    if (!oVelocity)
        return;
    *oVelocity = YxVector();
    // The result is already zero here, so a missing root, or an active animation that is not
    // keyed, reports no movement.
    ZMKeyedAnimation *keyed = AsKeyed(m_Active);
    ZMObjectAnimation *root = keyed && m_Root ? keyed->GetAnimation(m_Root) : nullptr;
    if (!root)
        return;
    YxVector next, now;
    // The result is a distance for the whole step, not divided by iDeltaTime: a root going from x
    // = 10 to x = 12 gives 2.
    root->EvaluatePosition(keyed->GetNextFrame(iDeltaTime), &next);
    root->EvaluatePosition(keyed->GetFrame(), &now);
    *oVelocity = next - now;
}

BOOL ZMCharacter::GetBaryCenter(YxVector *oCenter) {
    // The centre is the middle of the box, not a weighted average of the parts. TRUE is returned
    // even without an output pointer.
    if (oCenter) {
        const YxBbox &box = GetHierarchicalBox(FALSE);
        *oCenter = (box.Max + box.Min) * 0.5f;
    }
    return TRUE;
}

float ZMCharacter::GetRadius() {
    const YxBbox &box = GetHierarchicalBox(FALSE);
    const YxVector extent = box.Max - box.Min;
    // Half the longest side, so box corners can lie outside this radius: sides 2, 6 and 4 give 3,
    // while the corners are about 3.74 from the centre.
    return std::max({extent.x, extent.y, extent.z}) * 0.5f;
}
