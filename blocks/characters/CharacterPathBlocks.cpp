// The blocks that move a character along a path by letting its animations
// walk it: "Character Curve Follow" and "Enhanced Character Curve Follow"
// pin it onto a curve at the distance it walked, "Character Go To" steers
// it towards an object with joystick messages. Each runs once per
// activation and hands back "Loop Out".

#include "blocks/characters/Character_internal.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMMessageManager.h"
#include "render/animation/ZMAnimation.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"
#include "render/entities/ZMCurve.h"

#include <algorithm>
#include <cmath>

namespace Character {

namespace {

// Moves characters by measuring what their animations did and correcting it, one step per
// activation. The two curve blocks keep the last curve point and the distance covered in local
// parameters; a step adds the ground distance from that point, turns the sum into a step on the
// curve, and puts the character there facing along it. In must therefore run before Loop In, as it
// sets these values. Character Go To keeps no progress: it compares the character's axes with the
// way to the goal and sends the character Up, Down, Left or Right messages, which something else
// must turn into movement.
constexpr ZMDWORD kWalkTransition = 226;
constexpr float kWarpLength = 5.0f;
// The lookahead along the curve, as a step.
constexpr float kLookahead = 0.01f;
const YxVector kUp(0, 1, 0);

// Values start at 1. For a number outside the list, OrientByDirection leaves the character as it
// is, while AxesOf falls back to X.
enum Direction { kX = 1, kMinusX, kY, kMinusY, kZ, kMinusZ };

void Send(const ZMBehaviorContext &iContext, int iType, ZMCharacter *iCharacter) {
    // The character is both sender and receiver, so the message reaches whatever listens on the
    // character itself.
    Messages(iContext)->SendMessageSingle(iType, iCharacter, iCharacter);
}

ZMCurve *InputCurve(ZMBehavior *iBlock) {
    return dynamic_cast<ZMCurve *>(iBlock->GetInputParameterObject(0));
}

YxVector WorldPosition(ZM3dEntity *iEntity) {
    YxVector position;
    iEntity->GetPosition(&position);
    return position;
}

YxVector CurvePoint(ZMCurve *iCurve, float iStep) {
    // Set to zero first, so the result is defined even if GetPos writes nothing.
    YxVector point(0, 0, 0);
    iCurve->GetPos(iStep, &point);
    return point;
}

// The curve's way at the step, flattened; none when it runs straight up
// or down there.
bool Heading(ZMCurve *iCurve, float iStep, const YxVector &iPoint, YxVector &oHeading) {
    // Takes the difference between two curve points: at step 0.5 the second lies at 0.51, and at
    // step 1 it is asked for at 1.01. iPoint must be the curve point at iStep, though its height
    // doesn't matter, as y is dropped next.
    oHeading = CurvePoint(iCurve, iStep + kLookahead) - iPoint;
    oHeading.y = 0;
    // Keeps a zero vector away from Normalize. The negated test also turns away a value that is
    // not a number. On false the callers keep the character's present orientation.
    if (!(SquareMagnitude(oHeading) > 0))
        return false;
    oHeading = Normalize(oHeading);
    return true;
}

// Height is left out, so bobbing in the animation or a gap between the curve and the ground adds
// nothing to the distance walked.
float HorizontalDistance(const YxVector &iA, const YxVector &iB) {
    return std::hypot(iA.x - iB.x, iA.z - iB.z);
}

void Orient(ZMCharacter *iCharacter, const YxVector &iDirection) {
    iCharacter->SetOrientation(&iDirection, &kUp, nullptr, nullptr, FALSE);
}

// "Character Curve Follow" turns by a vector, each component tested exactly.
void OrientByVector(ZMCharacter *iCharacter, const YxVector &iHeading, const YxVector &iAxis) {
    // z is tested before x, so (1,0,1) counts as z. A vector with neither component at exactly 1
    // or -1, such as (0.7,0,0.7) or (0,1,0), changes nothing.
    if (iAxis.z == 1)
        Orient(iCharacter, iHeading);
    else if (iAxis.z == -1)
        Orient(iCharacter, -iHeading);
    else if (iAxis.x == 1)
        Orient(iCharacter, CrossProduct(iHeading, kUp));
    else if (iAxis.x == -1)
        Orient(iCharacter, CrossProduct(kUp, iHeading));
}

void OrientByDirection(ZMCharacter *iCharacter, const YxVector &iHeading, int iDirection) {
    switch (iDirection) {
    case kX:
        // Turns the character so that its X axis points along the heading. For heading (0,0,1) the
        // product with up is (-1,0,0); with the Z axis there and Y up, X comes to lie on (0,0,1).
        return Orient(iCharacter, CrossProduct(iHeading, kUp));
    case kMinusX:
        return Orient(iCharacter, CrossProduct(kUp, iHeading));
    case kY:
        // The vectors swap roles here: the heading is passed as the up vector, so the Y axis
        // points along the curve and the Z axis points upwards.
        return iCharacter->SetOrientation(&kUp, &iHeading, nullptr, nullptr, FALSE);
    case kMinusY: {
        const YxVector down = -kUp;
        return iCharacter->SetOrientation(&down, &iHeading, nullptr, nullptr, FALSE);
    }
    case kZ:
        return Orient(iCharacter, iHeading);
    case kMinusZ:
        return Orient(iCharacter, -iHeading);
    default:
        return;
    }
}

// Takes x and z from the curve point and the height from the caller, so the curve does not lift or
// lower the character.
void Place(ZMCharacter *iCharacter, YxVector iPoint, float iHeight) {
    iPoint.y = iHeight;
    iCharacter->SetPosition(&iPoint, nullptr, FALSE);
}

// "Character Curve Follow"

enum CurveFollowLocal { kJoyUpType, kLastPoint, kWalked };
// One slot and no terminator, so the buffer is a single word and SendUp finds its number at index
// 0.
const JoystickTypes kUpType = {{kJoyUp}};

// Unlike the other callbacks here, this one stores the message number on a reset too.
int CurveFollowCallback(const ZMBehaviorContext &iContext) {
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_DELETE:
        ClearFirstType(iContext.Behavior, kJoyUpType);
        break;
    case ZMBEHAVIOR_CALLBACK_CREATE:
    case ZMBEHAVIOR_CALLBACK_RESET:
    case ZMBEHAVIOR_CALLBACK_LOAD:
    case ZMBEHAVIOR_CALLBACK_READSTATE:
        StoreJoystickTypes(iContext, kJoyUpType, kUpType);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

void SendUp(const ZMBehaviorContext &iContext, ZMCharacter *iCharacter) {
    Send(iContext, ReadJoystickTypes(iContext, kJoyUpType, kUpType)[0], iCharacter);
}

// Puts the character at the start point and sets the values that ContinueCurveFollow builds on.
// The message sent at the end is what should make the character walk before the next Loop In.
int StartCurveFollow(const ZMBehaviorContext &iContext, ZMCharacter *iCharacter, ZMCurve *iCurve) {
    ZMBehavior *block = iContext.Behavior;
    const float start = ReadInput(block, 1, 0.0f);
    // The distance is kept in curve units and not as a fraction: a start of 0.25 on a curve of
    // length 400 gives 100.
    WriteLocal(block, kWalked, start * iCurve->GetLength());
    WriteOutput(block, 0, start);
    iCharacter->AlignCharacterWithRootPosition();
    const YxVector at = WorldPosition(iCharacter);
    YxVector point = CurvePoint(iCurve, start);
    // The character keeps its own height; from the curve come x and z alone.
    point.y = at.y;
    WriteLocal(block, kLastPoint, point);
    iCharacter->SetPosition(&point, nullptr, FALSE);
    YxVector heading;
    if (Heading(iCurve, start, point, heading))
        OrientByVector(iCharacter, heading, ReadInput(block, 2, YxVector(1, 0, 0)));
    SendUp(iContext, iCharacter);
    block->ActivateOutput(1);
    return ZMBR_OK;
}

int ContinueCurveFollow(const ZMBehaviorContext &iContext, ZMCharacter *iCharacter, ZMCurve *iCurve) {
    ZMBehavior *block = iContext.Behavior;
    // Must come before the position is read, so that the way the animation moved the root is part
    // of it.
    iCharacter->AlignCharacterWithRootPosition();
    const YxVector at = WorldPosition(iCharacter);
    const float length = iCurve->GetLength();
    // With 100 stored, a last point at the origin and the character now at x 3 and z 4, this gives
    // 105. If no last point can be read, the current position stands in and nothing is added.
    const float walked =
        ReadLocal(block, kWalked, 0.0f) + HorizontalDistance(at, ReadLocal(block, kLastPoint, at));
    WriteLocal(block, kWalked, walked);
    // A curve without length is walked as soon as it is started.
    const bool finished = !(walked < length);
    // The step can exceed 1 on the last stretch: 410 walked on a length of 400 gives 1.025. The
    // output is set to exactly 1 further down in that case.
    const float step = length > 0 ? walked / length : 1.0f;
    WriteOutput(block, 0, step);
    const YxVector point = CurvePoint(iCurve, step);
    YxVector heading;
    const bool heads = Heading(iCurve, step, point, heading);
    // This point has the curve's height, unlike the one stored at the start, which makes no
    // difference to HorizontalDistance.
    WriteLocal(block, kLastPoint, point);
    iCharacter->AlignCharacterWithRootPosition();
    // On the finishing step the character stays where its animation took it and is not pulled back
    // onto the curve.
    if (!finished) {
        Place(iCharacter, point, at.y);
        if (heads)
            OrientByVector(iCharacter, heading, ReadInput(block, 2, YxVector(1, 0, 0)));
    }
    // Sent on the finishing step too, so the character gets one more Up as Out fires.
    SendUp(iContext, iCharacter);
    if (finished)
        WriteOutput(block, 0, 1.0f);
    block->ActivateOutput(finished ? 0 : 1);
    return ZMBR_OK;
}

// "Enhanced Character Curve Follow"

enum EnhancedLocal { kUnread, kEnhancedLastPoint, kDistance, kEnd, kForwards };

// What one activation of the enhanced block needs, gathered before either step runs. The pointers
// are borrowed; character and curve are never null here, but animation may be. The height is taken
// before the character is moved, so Place can keep it.
struct EnhancedRun {
    ZMCharacter *character;
    ZMCurve *curve;
    float length;
    float height;
    int direction;
    ZMAnimation *animation;
    BOOL loop;
};

// Ends a single step and not the whole run: it faces the character along the curve, asks for the
// animation again and fires Loop Out. Both StartEnhanced and an unfinished ContinueEnhanced end
// with it.
int Finish(ZMBehavior *iBlock, const EnhancedRun &iRun, const YxVector &iPoint, float iStep) {
    YxVector heading;
    if (Heading(iRun.curve, iStep, iPoint, heading))
        OrientByDirection(iRun.character, heading, iRun.direction);
    iRun.character->SetNextActiveAnimation(iRun.animation, kWalkTransition, kWarpLength);
    iBlock->ActivateOutput(1);
    return ZMBR_OK;
}

int StartEnhanced(ZMBehavior *iBlock, const EnhancedRun &iRun) {
    const float start = ReadInput(iBlock, 1, 0.0f);
    const float end = ReadInput(iBlock, 2, 1.0f);
    // Start and end are fractions turned into distances. With start 0.8, end 0.2 and length 50,
    // the run begins at 40, ends at 10 and goes backwards.
    WriteLocal(iBlock, kDistance, start * iRun.length);
    WriteLocal(iBlock, kEnd, end * iRun.length);
    // Equal start and end count as forwards, and the next Loop In then ends the run, since the
    // distance is no longer below the end. The explicit BOOL keeps the stored size equal to what
    // ContinueEnhanced reads.
    WriteLocal<BOOL>(iBlock, kForwards, start <= end);
    const YxVector point = CurvePoint(iRun.curve, start);
    WriteLocal(iBlock, kEnhancedLastPoint, point);
    iRun.character->AlignCharacterWithRootPosition();
    Place(iRun.character, point, iRun.height);
    return Finish(iBlock, iRun, point, start);
}

// Adds the ground covered since the last step and either ends the run or places the character at
// the new distance. The end was fixed by StartEnhanced, so changing the percentage inputs during a
// run has no effect on it.
int ContinueEnhanced(ZMBehavior *iBlock, const EnhancedRun &iRun) {
    iRun.character->SetAutomaticProcess(TRUE);
    const YxVector at = WorldPosition(iRun.character);
    const float walked = HorizontalDistance(at, ReadLocal(iBlock, kEnhancedLastPoint, at));
    const bool forwards = ReadLocal<BOOL>(iBlock, kForwards, TRUE);
    // The measured way has no sign, so the stored direction supplies it: running backwards from
    // 40, a way of 3 gives 37.
    const float distance = ReadLocal(iBlock, kDistance, 0.0f) + (forwards ? walked : -walked);
    const float end = ReadLocal(iBlock, kEnd, iRun.length);
    WriteLocal(iBlock, kDistance, distance);
    // A curve without length ends at once, whichever way it is run.
    const bool over = !(iRun.length > 0) || (forwards ? !(distance < end) : distance < end);
    // Forwards, reaching the end is enough. Backwards, the distance must fall below it, so with an
    // end of 10 a distance of exactly 10 takes one more step.
    if (over) {
        // Reports 1 or 0 according to the direction, whatever end percentage was asked for.
        WriteOutput(iBlock, 0, forwards ? 1.0f : 0.0f);
        iBlock->ActivateOutput(0);
        // Without Loop the walk is ended by asking for no animation; with Loop the last request
        // stays in force.
        if (!iRun.loop)
            iRun.character->SetNextActiveAnimation(nullptr, kWalkTransition, kWarpLength);
        return ZMBR_OK;
    }
    // The length is above zero here, because a curve without length has already returned as over.
    const float step = distance / iRun.length;
    WriteOutput(iBlock, 0, step);
    const YxVector point = CurvePoint(iRun.curve, step);
    // Stored as the base for the next measurement. It matches where Place puts the character,
    // apart from height, so the next distance holds just the new movement.
    WriteLocal(iBlock, kEnhancedLastPoint, point);
    Place(iRun.character, point, iRun.height);
    return Finish(iBlock, iRun, point, step);
}

// "Character Go To"

enum GoToMessage { kGoUp, kGoDown, kGoLeft, kGoRight };
// The order must match GoToMessage, whose values index the numbers read back. The controllers
// index by joystick slot instead, which would not fit this order.
const JoystickTypes kGoToTypes = {{kJoyUp, kJoyDown, kJoyLeft, kJoyRight}};
constexpr float kFacing = 0.98f;

int GoToCallback(const ZMBehaviorContext &iContext) {
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_DELETE:
        ClearFirstType(iContext.Behavior, 0);
        break;
    case ZMBEHAVIOR_CALLBACK_CREATE:
    case ZMBEHAVIOR_CALLBACK_LOAD:
    case ZMBEHAVIOR_CALLBACK_READSTATE:
        StoreJoystickTypes(iContext, 0, kGoToTypes);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

// The axis that should point at the goal, and the one to its right, which tells left from right
// when turning.
struct Axes {
    YxVector forward;
    YxVector side;
};

// Picks the pair for the body axis that counts as the front. For X the front is the right vector,
// so what lies to its right is the character's back, hence the negated direction.
Axes AxesOf(ZM3dEntity *iEntity, int iDirection) {
    YxVector direction, up, right;
    iEntity->GetOrientation(&direction, &up, &right);
    switch (iDirection) {
    case kMinusX:
        return {-right, direction};
    case kY:
        return {up, right};
    case kMinusY:
        return {-up, -right};
    case kZ:
        return {direction, right};
    case kMinusZ:
        return {-direction, -right};
    default:
        return {right, -direction};
    }
}

} // namespace

// "Character Curve Follow"

ZMObjectDeclaration *CharacterCurveFollowDeclaration() {
    return DeclareMovementBlock("Character Curve Follow", ZMGUID(0x4212CABD, 0xEAFBCDA6),
                                "Makes a character follow a 3D Curved.", CreateCharacterCurveFollowPrototype);
}

ZMERROR CreateCharacterCurveFollowPrototype(ZMBehaviorPrototype **oPrototype) {
    // The order of the locals must match CurveFollowLocal: message number, last point, distance.
    // The steps also read the inputs by position, with the curve at 0, the start at 1 and the
    // direction at 2.
    return MakePrototype({"Character Curve Follow",
                          {"In", "Loop In"},
                          {"Out", "Loop Out"},
                          {{kInput, "Curve To Follow", GUID_CURVE},
                           {kInput, "Start Percentage", GUID_PERCENTAGE},
                           {kInput, "Character Direction", GUID_VECTOR, "1,0,0"},
                           {kOutput, "Current Percentage", GUID_PERCENTAGE, "0"},
                           {kLocal, nullptr, GUID_VOIDBUF},
                           {kLocal, nullptr, GUID_VECTOR},
                           {kLocal, nullptr, GUID_FLOAT}},
                          0x50000,
                          CharacterCurveFollowBehavior,
                          CurveFollowCallback},
                         oPrototype);
}

int CharacterCurveFollowBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMCharacter *character = TargetCharacter(block);
    if (!character)
        return ZMBR_TARGETERROR;
    ZMCurve *curve = InputCurve(block);
    if (TakeInput(block, 0)) {
        // Without a curve, In goes straight to Out, so a script waiting for the end goes on.
        if (!curve) {
            block->ActivateOutput(0);
            return ZMBR_OK;
        }
        return StartCurveFollow(iContext, character, curve);
    }
    // The input is taken before the curve is tested, so it is used up even without a curve. In
    // that case no output fires, and a loop wired through this block stops.
    if (TakeInput(block, 1) && curve)
        return ContinueCurveFollow(iContext, character, curve);
    return ZMBR_OK;
}

// "Enhanced Character Curve Follow"

ZMObjectDeclaration *EnhancedCharacterCurveFollowDeclaration() {
    return DeclareMovementBlock(
        "Enhanced Character Curve Follow", ZMGUID(0x785E7760, 0x46EA50B5),
        "Makes a charcter follow all or a specified part of a curve performing a specified animation.",
        CreateEnhancedCharacterCurveFollowPrototype);
}

ZMERROR CreateEnhancedCharacterCurveFollowPrototype(ZMBehaviorPrototype **oPrototype) {
    // The locals must keep the order of EnhancedLocal and the inputs the positions read into
    // EnhancedRun. No callback is needed, since this block sends no messages and has no numbers to
    // store.
    return MakePrototype({"Enhanced Character Curve Follow",
                          {"In", "Loop In"},
                          {"Out", "Loop Out"},
                          {{kInput, "Curve To Follow", GUID_CURVE},
                           {kInput, "Start Percentage", GUID_PERCENTAGE, "0"},
                           {kInput, "End Percentage", GUID_PERCENTAGE, "100"},
                           {kInput, "Character Direction", GUID_DIRECTION, "X"},
                           {kInput, "Animation", GUID_ANIMATION, "NULL"},
                           {kInput, "Loop", GUID_BOOL, "FALSE"},
                           {kOutput, "Current Percentage", GUID_PERCENTAGE, "0"},
                           {kLocal, nullptr, GUID_FLOAT},
                           {kLocal, nullptr, GUID_VECTOR},
                           {kLocal, nullptr, GUID_FLOAT},
                           {kLocal, nullptr, GUID_FLOAT},
                           {kLocal, nullptr, GUID_BOOL}},
                          0x40000,
                          EnhancedCharacterCurveFollowBehavior},
                         oPrototype);
}

int EnhancedCharacterCurveFollowBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMCharacter *character = TargetCharacter(block);
    if (!character)
        return ZMBR_TARGETERROR;
    ZMCurve *curve = InputCurve(block);
    if (!curve) {
        // Both inputs are cleared by hand because this path returns before TakeInput is reached.
        // Out fires along with the error, so the script is not left hanging.
        block->ActivateInput(0, FALSE);
        block->ActivateInput(1, FALSE);
        block->ActivateOutput(0);
        return ZMBR_PARAMETERERROR;
    }
    EnhancedRun run = {character,
                       curve,
                       curve->GetLength(),
                       WorldPosition(character).y,
                       ReadInput(block, 3, int(kX)),
                       InputAnimation(block, 4),
                       ReadInput<BOOL>(block, 5, FALSE)};
    // Set at each activation, before the step asks the character for this animation, so that a
    // later request may cut it short.
    if (run.animation)
        run.animation->SetCanBeInterrupt(TRUE);
    if (TakeInput(block, 0))
        return StartEnhanced(block, run);
    if (TakeInput(block, 1))
        return ContinueEnhanced(block, run);
    return ZMBR_OK;
}

// "Character Go To"

ZMObjectDeclaration *CharacterGoToDeclaration() {
    return DeclareMovementBlock("Character Go To", ZMGUID(0x11223344, 0xAABBCCDD),
                                "Make the character walk to a given object.", CreateCharacterGoToPrototype);
}

ZMERROR CreateCharacterGoToPrototype(ZMBehaviorPrototype **oPrototype) {
    // Settings are numbered together with the locals, so the message buffer is local 0 and the
    // root orientation setting is local 1, as the behavior reads them.
    return MakePrototype({"Character Go To",
                          {"In", "Loop In"},
                          {"Arrived", "No Object", "Loop Out"},
                          {{kInput, "Target Object", GUID_3DENTITY},
                           {kInput, "Distance", GUID_FLOAT, "12"},
                           {kInput, "Character Direction", GUID_DIRECTION, "X"},
                           {kInput, "Limit Angle", GUID_ANGLE, "0:70"},
                           {kInput, "Reverse", GUID_BOOL, "FALSE"},
                           {kLocal, "Messages", GUID_VOIDBUF},
                           {kSetting, "Use Root bodypart orientation", GUID_BOOL, "FALSE"}},
                          0x50000,
                          CharacterGoToBehavior,
                          GoToCallback},
                         oPrototype);
}

int CharacterGoToBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMCharacter *character = TargetCharacter(block);
    if (!character)
        return ZMBR_TARGETERROR;
    // In and Loop In do the same work, as every activation starts afresh from the current
    // positions.
    block->ActivateInput(0, FALSE);
    block->ActivateInput(1, FALSE);
    ZMBodyPart *root = character->GetRootBodyPart();
    ZM3dEntity *goal = InputEntity(block, 0);
    if (!goal || !root) {
        block->ActivateOutput(1);
        return ZMBR_OK;
    }
    // Measured from the root body part and not from the character entity, whose position can lag
    // behind while an animation moves the root.
    const YxVector from = WorldPosition(root);
    const YxVector to = WorldPosition(goal);
    const float dx = to.x - from.x;
    const float dz = to.z - from.z;
    const float distance = std::sqrt(dx * dx + dz * dz);
    const float near = ReadInput(block, 1, 12.0f);
    // Standing on the goal gives no way to it: the character is there.
    if (!(distance > 0)) {
        // Returning here also keeps the division by the distance below from dividing by zero.
        block->ActivateOutput(0);
        return ZMBR_OK;
    }
    const YxVector toGoal(dx / distance, 0, dz / distance);
    // The cast gives both branches the same pointer type.
    ZM3dEntity *oriented = ReadLocal<BOOL>(block, 1, FALSE) ? static_cast<ZM3dEntity *>(root) : character;
    Axes axes = AxesOf(oriented, ReadInput(block, 2, int(kX)));
    // Flattened but not scaled back to length 1, so a tilted axis gives a smaller dot product and
    // counts as facing the goal less well.
    axes.forward.y = 0;
    axes.side.y = 0;
    const BOOL reverse = ReadInput<BOOL>(block, 4, FALSE);
    if (reverse)
        axes.forward = -axes.forward;
    // The cap closes a gap. With a limit angle of 0 the cosine is 1, and at a facing of 0.99
    // neither the walk nor the turn test would hold, so the character would stand still for good.
    // The default of 1.22 gives about 0.34, well under the cap.
    const float limit = std::min(std::cos(ReadInput(block, 3, 1.22f)), kFacing);
    const std::vector<int> types = ReadJoystickTypes(iContext, 0, kGoToTypes);
    const float facing = DotProduct(axes.forward, toGoal);
    // Walking and turning can be sent in the same step. With forward (0,0,1), side (1,0,0) and the
    // goal at (0.6,0,0.8), facing is 0.8: above 0.34, so Up goes out, and not above 0.98, so Right
    // follows.
    if (distance > near && facing > limit)
        Send(iContext, types[reverse ? kGoDown : kGoUp], character);
    // Within about 11 degrees of the goal no turn is sent, which keeps the character from swinging
    // to and fro. With the goal exactly opposite, the side product is 0 and Right is chosen.
    if (facing <= kFacing)
        Send(iContext, types[DotProduct(axes.side, toGoal) < 0 ? kGoLeft : kGoRight], character);
    // Uses the distance measured before this step's messages have any effect. Being exactly at the
    // limit counts as arrived, and a turn may still have been sent in that step.
    block->ActivateOutput(distance <= near ? 0 : 2);
    return ZMBR_OK;
}

} // namespace Character
