// The blocks that keep a moving entity out of the obstacles: each frame
// between "On" and "Off" they ask the collision manager whether the target
// ran into one and put it back where it was last free; the character's
// block only while it moves into what it touched.

#include "blocks/collision/CollisionBlocks.h"
#include "blocks/collision/CollisionBlocks_internal.h"
#include "blocks/collision/CollisionManagerImpl.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/behavior/parameters/ZMStructHelper.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMCharacter.h"

#include <cmath>

namespace Collision {

namespace {

// Runs two blocks that, once switched on, query the collision manager every frame and restore the
// target's matrix from the returned impact. Each behavior function checks its target, handles
// "Off" before "On", prepares the target on "On", then goes through Detect and reports by its
// outputs, asking for another frame until it is stopped. The first block restores on every hit.
// The character block asks MovesInto first, which compares the character's velocity with the side
// of the touched box it stands beyond, so that it can walk away from what it touches.
enum { kOn, kOff };
enum { kCollision, kNoCollision };
// Runs after the blocks that move the target.
constexpr int kLastPriority = -32000;
// The matrix is the one result PreventCollisionBehavior reads from the impact.
constexpr int kPreventFlags = IMPACTWORLDMATRIX;
constexpr int kCharacterFlags =
    OBSTACLETOUCHED | SUBOBSTACLETOUCHED | IMPACTWORLDMATRIX | IMPACTNORMAL | OWNERENTITY;
// Older blocks carried the response mode as a fourth input parameter.
constexpr int kResponseModeInput = 3;
// The mode in which a hit puts the character back whatever its direction of movement; any other
// value leaves the choice to MovesInto.
constexpr int kPutBackAlways = 0;

// The order is fixed by Detect, which reads these by index 0, 1 and 2. Another input put before
// the end would shift them, and index 3 is taken by kResponseModeInput.
const std::vector<ParameterDescription> kQueryInputs = {
    {kInput, "Geometry Precision", ZM_GEOMETRYPRECISIONBEHAVIORAL_GUID, "0"},
    {kInput, "Detection Tests", GUID_INT, "0"},
    {kInput, "Safe Position Tests", GUID_INT, "0"}};

ZMERROR MakePrevention(const char *iName, std::vector<ParameterDescription> iParameters,
                       ZMBEHAVIORFCT iFunction, ZMDWORD iPrototypeFlags, ZMBehaviorPrototype **oPrototype) {
    // The names stand in the order of the enums above: "On" and "Off" are inputs 0 and 1, the
    // collision and no-collision outputs 0 and 1.
    return MakePrototype({iName,
                          {"On", "Off"},
                          {"Collision Occured", "No Collision"},
                          std::move(iParameters),
                          kTargetable,
                          iFunction,
                          nullptr,
                          0xFFFFFFFF,
                          iPrototypeFlags},
                         oPrototype);
}

// Without a target the block lets its input go; 0xA004.
int NoTarget(ZMBehavior *iBlock) {
    // "Off" is tried first, and "On" is taken only when "Off" was not there to take.
    if (!TakeInput(iBlock, kOff))
        TakeInput(iBlock, kOn);
    iBlock->ActivateOutput(kNoCollision);
    return ZMBR_TARGETERROR;
}

int MovingObstacleAttribute(ZMContext *iContext) {
    return iContext->GetAttributeManager()->GetAttributeTypeByName("Moving Obstacle");
}

BOOL Detect(const ZMBehaviorContext &iContext, ZM3dEntity *iTarget, int iFlags, ImpactDesc *oImpact) {
    ZMBehavior *block = iContext.Behavior;
    const int precision = ReadInput(block, 0, 0);
    const int detection = ReadInput(block, 1, 0);
    const int replacement = ReadInput(block, 2, 0);
    CollisionManagerImpl *collisions = CollisionsOf(iContext);
    oImpact->m_ImpactPoint.z = 0;
    oImpact->m_ImpactNormal.z = 0;
    // Without a collision manager the answer is no collision, so the target is left alone.
    // DetectCollision wants the safe position tests before the detection tests, the reverse of the
    // block's input order.
    return collisions &&
           collisions->DetectCollision(iTarget, precision, replacement, detection, iFlags, oImpact);
}

// Sets both outputs, so exactly one is on whatever state they were in.
void ShowCollision(ZMBehavior *iBlock, BOOL iCollision) {
    iBlock->ActivateOutput(kCollision, iCollision);
    iBlock->ActivateOutput(kNoCollision, !iCollision);
}

// The outward normal, in world axes, of the side of the touched part's box
// that the character stands beyond; zero when its reference point lies
// inside the box on every axis.
YxVector OutwardNormal(ZMCharacter *iCharacter, ZM3dEntity *iTouched) {
    YxVector position, center;
    iCharacter->GetPosition(&position);
    iTouched->GetBaryCenter(&center);
    // The character's x and z at the height of the part's centre: how far the character's origin
    // lies above or below an upright part then does not decide the side.
    const YxVector world(position.x, center.y, position.z);
    YxVector local;
    iTouched->InverseTransform(&local, &world);
    const YxBbox &box = iTouched->GetBoundingBox(TRUE);
    // In the part's own axes the box test becomes a comparison of the offset from the box centre
    // with the half size. With a half size of 1 on each axis, an offset of (3, 0, 0.5) gives the
    // side (1, 0, 0).
    const YxVector half = (box.Max - box.Min) * 0.5f;
    const YxVector d = local - (box.Max + box.Min) * 0.5f;
    auto sign = [](float iValue) { return iValue > 0 ? 1.0f : -1.0f; };
    YxVector n(0, 0, 0);
    if (std::abs(d.x) > half.x)
        n = YxVector(sign(d.x), 0, 0);
    if (std::abs(d.y) > half.y) {
        n.y = sign(d.y);
        n.z = 0;
    }
    // Adds to what x and y gave, so beyond an edge the normal is diagonal: with half sizes of 1,
    // an offset of (3, 0, -2) gives (1, 0, -1), which is brought to unit length below.
    if (std::abs(d.z) > half.z)
        n.z = sign(d.z);
    YxVector normal;
    iTouched->TransformVector(&normal, &n);
    // The part's transform can carry scale, so the length is set back to 1; a zero vector stays
    // zero, which MovesInto takes as no side.
    return UnitOr(normal, YxVector(0, 0, 0));
}

// Whether the character's move over the frame goes into the touched part
// or along it. A reference point inside the part gives no side to leave
// by, and the character is left where it is.
BOOL MovesInto(const ZMBehaviorContext &iContext, ZMCharacter *iCharacter, const ImpactDesc &iImpact) {
    ZMContext *context = iContext.Context;
    // The sub obstacle is preferred when there is one, since its box is closer to the place of
    // contact than that of the whole obstacle.
    const ZM_ID touchedId =
        iImpact.m_SubObstacleTouched ? iImpact.m_SubObstacleTouched : iImpact.m_ObstacleTouched;
    auto *touched = dynamic_cast<ZM3dEntity *>(context->GetObject(touchedId));
    // With no 3D entity behind the id there is no side to compare with, and the character is not
    // put back.
    if (!touched)
        return FALSE;
    const YxVector n = OutwardNormal(iCharacter, touched);
    if (SquareMagnitude(n) == 0)
        return FALSE;
    YxVector velocity, world;
    iCharacter->GetEstimatedVelocity(iContext.DeltaTime, &velocity);
    // The velocity is turned from the character's axes into world axes, where the normal is.
    iCharacter->TransformVector(&world, &velocity);
    // Zero counts as moving in, so a character sliding along the side or standing still is put
    // back too. With a normal of (1, 0, 0), a velocity of (-2, 0, 1) gives -2 and is stopped,
    // while (0.5, 0, 0) gives 0.5 and may leave.
    return DotProduct(world, n) <= 0;
}

// The character's "Moving Obstacle" value counts its body parts.
void UseHierarchy(ZMCharacter *iCharacter, int iAttribute) {
    auto *value = dynamic_cast<ZMParameter *>(iCharacter->GetAttributeParameter(iAttribute));
    // Member 1 is written as a BOOL, which is right only for the obstacle structure, so a
    // parameter of another type is left untouched.
    if (!value || value->GetGUID() != ZM_OBSTACLE_GUID)
        return;
    ZMStructHelper members(value, FALSE);
    if (ZMParameterOut *hierarchy = members.GetMember(1)) {
        const BOOL on = TRUE;
        hierarchy->SetValue(&on, sizeof(on));
    }
}

} // namespace

// ---------------------------------------------------------------------------
// "Prevent Collision"

ZMObjectDeclaration *PreventCollisionDeclaration() {
    return DeclareCollisionBlock(
        "Prevent Collision", ZMGUID(0x301971f0, 0x7919343f),
        "Puts the 3D entity back where it was free whenever it runs into an obstacle.",
        "Collisions/3D Entity", ZMCID_3DENTITY, CreatePreventCollisionPrototype, 0x10000, kCollisionManager);
}

ZMERROR CreatePreventCollisionPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrevention("Prevent Collision", kQueryInputs, PreventCollisionBehavior, 1, oPrototype);
}

// Restores the target on every hit, whichever way it was moving, and goes on each frame until
// "Off" arrives or the target is gone.
int PreventCollisionBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *target = TargetEntity(block);
    if (!target)
        return NoTarget(block);
    // Checked before "On", so when both arrive in one frame the block stops without a query.
    if (TakeInput(block, kOff))
        return ZMBR_OK;
    // Done on the frame of activation only; later frames come in without the input and go straight
    // to the query.
    if (block->IsInputActive(kOn)) {
        block->SetPriority(kLastPriority);
        target->SetAttribute(MovingObstacleAttribute(iContext.Context));
    }
    // The input was only looked at above, so it has to be switched off here, or the setup would
    // run again on the next frame.
    block->ActivateInput(kOn, FALSE);
    ImpactDesc impact{};
    const BOOL collision = Detect(iContext, target, kPreventFlags, &impact);
    if (collision)
        target->SetWorldMatrix(impact.m_ImpactWorldMatrix, FALSE);
    ShowCollision(block, collision);
    return ZMBR_ACTIVATENEXTFRAME;
}

// ---------------------------------------------------------------------------
// "Character Prevent From Collision"

ZMObjectDeclaration *CharacterPreventFromCollisionDeclaration() {
    return DeclareCollisionBlock("Character Prevent From Collision", ZMGUID(0x319971f0, 0x7919193f),
                                 "Keeps a character from walking into obstacles, and tells what it touched.",
                                 "Collisions/Character", ZMCID_CHARACTER,
                                 CreateCharacterPreventFromCollisionPrototype, 0x10000, kCollisionManager);
}

ZMERROR CreateCharacterPreventFromCollisionPrototype(ZMBehaviorPrototype **oPrototype) {
    std::vector<ParameterDescription> parameters = kQueryInputs;
    // Appended in the order of the output enum in CharacterPreventFromCollisionBehavior, which
    // writes them by index.
    parameters.push_back({kOutput, "BodyPart Touched", GUID_BODYPART});
    parameters.push_back({kOutput, "Touched Obstacle", GUID_3DENTITY});
    parameters.push_back({kOutput, "Touched Sub Obstacle", GUID_3DENTITY});
    return MakePrevention("Character Prevent From Collision", std::move(parameters),
                          CharacterPreventFromCollisionBehavior, 4, oPrototype);
}

int CharacterPreventFromCollisionBehavior(const ZMBehaviorContext &iContext) {
    enum { kBodyPart, kTouchedObstacle, kTouchedSubObstacle };
    ZMBehavior *block = iContext.Behavior;
    // A target that is a 3D entity but no character is treated like a missing one.
    auto *character = dynamic_cast<ZMCharacter *>(block->GetTarget());
    if (!character)
        return NoTarget(block);
    if (TakeInput(block, kOff))
        return ZMBR_OK;
    if (TakeInput(block, kOn)) {
        block->SetPriority(kLastPriority);
        const int attribute = MovingObstacleAttribute(iContext.Context);
        character->SetAttribute(attribute);
        // Without a parameter on the attribute the block ends here: no query, no output and no
        // further frame.
        if (!character->GetAttributeParameter(attribute))
            return ZMBR_OK;
        // Comes before the first Detect, so the body parts already count in the query of this
        // frame.
        UseHierarchy(character, attribute);
    }
    ImpactDesc impact{};
    if (!Detect(iContext, character, kCharacterFlags, &impact)) {
        // The three output parameters are not written here and go on naming what was touched last.
        block->ActivateOutput(kNoCollision);
        return ZMBR_ACTIVATENEXTFRAME;
    }
    int mode = 1;
    // Blocks made from the present prototype have three inputs, so 3 > 3 fails and the mode stays
    // 1; with a fourth input its value is read, with 1 as the fallback.
    if (block->GetInputParameterCount() > kResponseModeInput)
        mode = ReadInput(block, kResponseModeInput, mode);
    if (mode == kPutBackAlways || MovesInto(iContext, character, impact))
        character->SetWorldMatrix(impact.m_ImpactWorldMatrix, FALSE);
    // Written for every hit, even when the character was moving away and kept its place, so a
    // collision output does not mean that it was put back.
    WriteOutput(block, kBodyPart, impact.m_OwnerEntity);
    WriteOutput(block, kTouchedObstacle, impact.m_ObstacleTouched);
    WriteOutput(block, kTouchedSubObstacle, impact.m_SubObstacleTouched);
    ShowCollision(block, TRUE);
    return ZMBR_ACTIVATENEXTFRAME;
}

} // namespace Collision
