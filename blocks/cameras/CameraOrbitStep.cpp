// The orbit that the four orbit blocks share: its prototype part, its
// callbacks and the step that places the entity every frame on a sphere
// around the target point, V measured from +Y and H from +X towards +Z.

#include "blocks/cameras/CameraOrbit_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMPluginManager.h"
#include "foundation/math/YxMatrix.h"
#include "plugins/managers/InputManager.h"
#include "render/entities/ZM3dEntity.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Cameras {

namespace {

// Runs an orbit as two (H, V, R) triples kept in the block's locals: the initial one, and an
// offset from it. On makes OrbitStep measure the initial triple from where the entity stands and
// zero the offset. On later frames the caller's reader changes the offset, the step wraps and
// stores it, and Place turns the sum into a position and orientation. Off ends the orbit at once,
// or after the angle offsets have run back to 0 when Returns is set. The callbacks write a
// sentinel into the initial triple, so a step before the first On places nothing.
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kHalfPi = kPi / 2;
constexpr float kTwoPi = 2 * kPi;
// Keeps the view off the poles, where the up vector degenerates.
constexpr float kPoleNudge = 0.0001f;
constexpr float kLimitSpan = 0.0002f;
const YxVector kSentinels(kOrbitSentinel, kOrbitSentinel, kOrbitSentinel);
const YxVector kZero(0, 0, 0);

// The callback's messages: created, loaded, settings edited.
constexpr ZMDWORD kOrbitMessages = 0x40 | 0x200 | 0x800;

// These are positions in the two pin lists at the head of MakeOrbitPrototype. A member's own pins
// are appended after them, so the numbers hold for every member.
constexpr int kOn = 0;
constexpr int kOff = 1;
constexpr int kExitOn = 0;
constexpr int kExitOff = 1;

// Rounding in Normalize can leave a component slightly outside [-1, 1], for example 1.0000001, and
// acos would then return NaN.
float Clamped(float iCosine) {
    return std::clamp(iCosine, -1.0f, 1.0f);
}

// (H0, V0, R0) of the entity around T in the referential's frame.
YxVector InitialAngles(ZM3dEntity *iEntity, const YxVector &iTarget, ZM3dEntity *iReferential) {
    // The entity is read in the referential's frame because iTarget is given in that frame too;
    // otherwise the difference would mix two spaces.
    YxVector d;
    iEntity->GetPosition(&d, iReferential);
    d = d - iTarget;
    const float r = Magnitude(d);
    // An entity exactly on the target has no direction to measure, so all three values become 0
    // and Normalize is not reached.
    if (r == 0)
        return kZero;
    // Normalized in 3D, d.y is the cosine of V; flattened and normalized again, d.x is the cosine
    // of H. For d = (0, 3, 4), r is 5, V is acos(0.6) = 0.927 and H is pi/2; Place turns these
    // back into (0, 3, 4).
    d.Normalize();
    float v = std::acos(Clamped(d.y));
    d.y = 0;
    // Straight above or below the target the flattened vector is zero and H is undefined, so this
    // value stands in. It doesn't affect the position, since sin(V) is 0 there.
    float h = kHalfPi;
    if (d.x != 0 || d.z != 0) {
        d.Normalize();
        h = std::acos(Clamped(d.x));
        // acos yields only 0 to pi, so the sign of z selects the half circle.
        if (d.z < 0)
            h = -h;
    }
    YxVector up;
    iEntity->GetOrientation(nullptr, &up, nullptr, nullptr);
    // An upside-down entity is described by a negative V with H turned by half a circle. Both
    // sines and cosines change sign together, so Place finds the same position, while the negative
    // V makes it build a downward up vector.
    if (up.y < 0) {
        h = std::fmod(h + kPi, kTwoPi);
        v = -v;
    }
    return YxVector(h, v, r);
}

void NudgeOffPole(ZMBehavior *iBlock, float &ioV) {
    if (ioV != kHalfPi && ioV != -kHalfPi)
        return;
    const float minH = ReadInput(iBlock, kMinHorizontal, -kHalfPi);
    const float maxH = ReadInput(iBlock, kMaxHorizontal, kHalfPi);
    if (maxH - minH <= kLimitSpan)
        return;
    const float s = ioV > 0 ? 1.0f : -1.0f;
    ioV += maxH < s * kHalfPi + kPoleNudge ? -kPoleNudge : kPoleNudge;
}

void Place(ZM3dEntity *iEntity, const YxVector &iTarget, ZM3dEntity *iReferential, const YxVector &iAngles) {
    const float h = iAngles.x;
    const float v = iAngles.y;
    const YxVector p =
        iTarget + YxVector(std::sin(v) * std::cos(h), std::cos(v), std::sin(v) * std::sin(h)) * iAngles.z;
    iEntity->SetPosition(&p, iReferential, FALSE);
    if (ZM3dEntity *target = CameraTargetOf(iEntity)) {
        // A target camera turns itself towards its target.
        target->SetPosition(&iTarget, iReferential, TRUE);
        return;
    }
    // The up vector is the cross product of a horizontal side vector, turned with H, and the view
    // direction. With H = 0 and V = pi/2 the entity is at +X, w is (-R, 0, 0) and up is (0, R, 0).
    // With V = -pi/2 both w and up are reversed, which keeps an upside-down entity upside down.
    YxMatrix turn;
    Yx3DMatrixFromRotationAndOrigin(turn, YxVector(0, 1, 0), kZero, h);
    YxVector u(0, 0, -1);
    u.Rotate(turn);
    const YxVector w = iTarget - p;
    const YxVector up = CrossProduct(u, w);
    iEntity->SetOrientation(&w, &up, nullptr, iReferential, FALSE);
}

void SetVector(ZMBehavior *iBlock, int iLocal, const YxVector &iValue) {
    iBlock->SetLocalParameterValue(iLocal, &iValue, sizeof(iValue));
}

// Takes BOOL, not bool, so that the size written matches what ReadLocal<BOOL> reads back.
void SetBool(ZMBehavior *iBlock, int iLocal, BOOL iValue) {
    iBlock->SetLocalParameterValue(iLocal, &iValue, sizeof(iValue));
}

// On settings edited: the inputs that Returns and Limits govern.
void EnableGovernedInputs(ZMBehavior *iBlock) {
    iBlock->EnableInputParameter(kReturnSpeed, ReadLocal<BOOL>(iBlock, kReturns, TRUE));
    const BOOL limits = ReadLocal<BOOL>(iBlock, kLimits, TRUE);
    for (int input : {kMinHorizontal, kMaxHorizontal, kMinVertical, kMaxVertical, kZoomMin, kZoomMax})
        iBlock->EnableInputParameter(input, limits);
}

// Loading counts as creation: a stored initial triple is not resumed, and the block has to be
// switched on again.
bool Created(ZMDWORD iMessage) {
    return iMessage == ZMBEHAVIOR_CALLBACK_CREATE || iMessage == ZMBEHAVIOR_CALLBACK_LOAD;
}

} // namespace

// The parameter rows must stay in the order of OrbitInput and OrbitLocal, which index them by
// position. Settings are numbered among the locals, so Limits is local 3 and Returns is local 4.
ZMERROR MakeOrbitPrototype(const PrototypeDescription &iMember, ZMBehaviorPrototype **oPrototype) {
    PrototypeDescription description{iMember.name,
                                     {"On", "Off"},
                                     {"Exit On", "Exit Off"},
                                     {{kInput, "Target Position", GUID_VECTOR},
                                      {kInput, "Target Referential", GUID_3DENTITY},
                                      {kInput, "Move Speed", GUID_ANGLE, "0:100"},
                                      {kInput, "Return Speed", GUID_ANGLE, "0:200"},
                                      {kInput, "Min Horizontal", GUID_ANGLE, "0:-180"},
                                      {kInput, "Max Horizontal", GUID_ANGLE, "0:180"},
                                      {kInput, "Min Vertical", GUID_ANGLE, "0:-180"},
                                      {kInput, "Max Vertical", GUID_ANGLE, "0:180"},
                                      {kInput, "Zoom Speed", GUID_FLOAT, "40"},
                                      {kInput, "Zoom Min", GUID_FLOAT, "-40"},
                                      {kInput, "Zoom Max", GUID_FLOAT, "10"},
                                      {kLocal, "Initial Angles & Radius", GUID_VECTOR},
                                      {kLocal, "Rotation Angles & Radius", GUID_VECTOR},
                                      {kLocal, "Stopping", GUID_BOOL, "TRUE"},
                                      {kSetting, "Limits", GUID_BOOL, "TRUE"},
                                      {kSetting, "Returns", GUID_BOOL, "TRUE"}},
                                     iMember.behaviorFlags,
                                     iMember.function,
                                     iMember.callback,
                                     kOrbitMessages};
    // Appending leaves the shared indices unchanged and puts the member's first own local at
    // kFirstMemberLocal, which is 5.
    description.inputs.insert(description.inputs.end(), iMember.inputs.begin(), iMember.inputs.end());
    description.outputs.insert(description.outputs.end(), iMember.outputs.begin(), iMember.outputs.end());
    description.parameters.insert(description.parameters.end(), iMember.parameters.begin(),
                                  iMember.parameters.end());
    return MakePrototype(description, oPrototype);
}

ZMObjectDeclaration *DeclareOrbit(const char *iName, ZMGUID iGuid, const char *iDescription,
                                  ZMPROTOTYPECREATIONFCT iCreate) {
    return DeclareBlock({iName, iGuid, iDescription, "Cameras/Movement", ZMCID_3DENTITY, iCreate, 0x10000,
                         ZM_INPUTMANAGER_GUID});
}

// Returns ZMBR_ACTIVATENEXTFRAME while the orbit has to go on. Each other result ends it:
// finished, never switched on, no entity, or no input manager for a reader that needs one.
int OrbitStep(const ZMBehaviorContext &iContext, OrbitReader iReader, bool iNeedsInput) {
    ZMBehavior *block = iContext.Behavior;
    const BOOL returns = ReadLocal<BOOL>(block, kReturns, TRUE);
    // Off is handled before the entity is looked up, so the block can still be switched off when
    // its target is gone. If an angle offset must first return, control falls through and the
    // orbit runs on with Stopping set.
    if (block->IsInputActive(kOff)) {
        block->ActivateInput(kOff, FALSE);
        SetBool(block, kStopping, TRUE);
        const YxVector rotation = ReadLocal(block, kRotation, kZero);
        if (!returns || (rotation.x == 0 && rotation.y == 0)) {
            block->ActivateOutput(kExitOff);
            return ZMBR_OK;
        }
    }
    ZM3dEntity *entity = TargetEntity(block);
    if (!entity)
        return ZMBR_TARGETERROR;
    const YxVector target = ReadInput(block, kTargetPosition, kZero);
    ZM3dEntity *referential = InputEntity(block, kTargetReferential);
    // The angles are measured anew at each On, so switching on during an orbit makes the current
    // placement the new centre for the offsets and their limits. The entity itself first moves in
    // the next frame.
    if (block->IsInputActive(kOn)) {
        block->ActivateInput(kOn, FALSE);
        block->ActivateOutput(kExitOn);
        SetVector(block, kInitial, InitialAngles(entity, target, referential));
        SetVector(block, kRotation, kZero);
        SetBool(block, kStopping, FALSE);
        return ZMBR_ACTIVATENEXTFRAME;
    }
    const YxVector initial = ReadLocal(block, kInitial, kSentinels);
    YxVector rotation = ReadLocal(block, kRotation, kZero);
    BOOL stopping = ReadLocal<BOOL>(block, kStopping, TRUE);
    auto *input = static_cast<InputManager *>(iContext.Context->GetManagerByGuid(ZM_INPUTMANAGER_GUID));
    // With iNeedsInput false the reader is called even when input is null, so such a reader must
    // not rely on it.
    if (!input && iNeedsInput) {
        iContext.Context->OutputToConsole("Can't get the Input Manager", FALSE);
        return ZMBR_GENERICERROR;
    }
    iReader(rotation, block, input, iContext.DeltaTime, returns, stopping);
    // This test has to come before the wrapping, because fmod would destroy a sentinel that the
    // reader put into rotation.x. Returning here also leaves the stored offset as it was after the
    // last complete step.
    if (initial.x == kOrbitSentinel || rotation.x == kOrbitSentinel)
        return ZMBR_OK;
    NudgeOffPole(block, rotation.y);
    // fmod keeps the sign and drops whole turns, so 7.0 becomes about 0.717 and a later return
    // never unwinds more than one turn. The radius offset is a distance and isn't wrapped.
    rotation.x = std::fmod(rotation.x, kTwoPi);
    rotation.y = std::fmod(rotation.y, kTwoPi);
    SetVector(block, kRotation, rotation);
    Place(entity, target, referential, initial + rotation);
    // The exact comparison with 0 works because ReturnOffsets takes its last step onto 0 itself.
    // The zoom offset isn't tested, so an orbit can finish while still zoomed.
    if (stopping && rotation.x == 0 && rotation.y == 0) {
        block->ActivateOutput(kExitOff);
        return ZMBR_OK;
    }
    return ZMBR_ACTIVATENEXTFRAME;
}

int OrbitCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (Created(iContext.CallbackMessage)) {
        SetVector(block, kInitial, kSentinels);
        SetVector(block, kRotation, kZero);
    } else if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_SETTINGSEDITED) {
        EnableGovernedInputs(block);
    }
    return ZMBR_OK;
}

int MouseOrbitCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (Created(iContext.CallbackMessage)) {
        SetVector(block, kInitial, kSentinels);
        return ZMBR_OK;
    }
    if (iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_SETTINGSEDITED)
        return ZMBR_OK;
    EnableGovernedInputs(block);
    const BOOL returns = ReadLocal<BOOL>(block, kReturns, TRUE);
    // The pin counts tell whether the third pair is present, so repeated edits with the same
    // setting neither add nor delete twice. Index 2 is the pair after On and Off.
    if (!returns && block->GetOutputCount() == 3) {
        block->DeleteInput(2);
        block->DeleteOutput(2);
    } else if (returns && block->GetInputCount() == 2) {
        block->AddInput("Resume");
        block->AddOutput("Exit Resume");
    }
    return ZMBR_OK;
}

// The values fill the struct by position. Nearly all are floats, so a swapped pair would compile
// without complaint.
OrbitSettings ReadOrbitSettings(ZMBehavior *iBlock) {
    return {ReadInput(iBlock, kMoveSpeed, 0.87f),        ReadInput(iBlock, kReturnSpeed, 1.75f),
            ReadInput(iBlock, kMinHorizontal, -kHalfPi), ReadInput(iBlock, kMaxHorizontal, kHalfPi),
            ReadInput(iBlock, kMinVertical, -kHalfPi),   ReadInput(iBlock, kMaxVertical, kHalfPi),
            ReadInput(iBlock, kZoomSpeed, 40.0f),        ReadInput(iBlock, kZoomMin, -40.0f),
            ReadInput(iBlock, kZoomMax, 10.0f),          ReadLocal<BOOL>(iBlock, kLimits, TRUE)};
}

// The step is cut to the room left: at 0.5 with a maximum of 0.6, a step of 0.2 adds 0.1. An
// offset already beyond the limit it moves towards is brought back to it, since the room is then
// negative. A step of 0 changes nothing, even outside the limits.
void DigitalMove(float &ioOffset, float iStep, float iMin, float iMax, BOOL iLimits) {
    if (!iLimits)
        ioOffset += iStep;
    else if (iStep > 0)
        ioOffset += std::min(iStep, iMax - ioOffset);
    else if (iStep < 0)
        ioOffset -= std::min(-iStep, ioOffset - iMin);
}

// Unlike DigitalMove, this clamps even when the step is 0. If the limits are crossed, iMin wins,
// whereas std::clamp would be undefined.
void AnalogMove(float &ioOffset, float iStep, float iMin, float iMax, BOOL iLimits) {
    ioOffset += iStep;
    if (iLimits)
        ioOffset = std::max(std::min(ioOffset, iMax), iMin);
}

BOOL ReturningDue(const YxVector &iRotation, BOOL iReturns) {
    return iReturns && (iRotation.x != 0 || iRotation.y != 0);
}

void ReturnOffsets(YxVector &ioRotation, const OrbitSettings &iSettings, float iDeltaTime, BOOL iReturns) {
    if (!ReturningDue(ioRotation, iReturns))
        return;
    // The factor 0.001 turns milliseconds into seconds: 1.75 per second over 20 ms gives 0.035. An
    // offset of -0.1 becomes -0.065, and one of 0.02 becomes exactly 0 because the step is capped
    // at its size. The two angles run separately, so the smaller offset arrives first; the radius
    // offset stays.
    const float step = iSettings.returnSpeed * iDeltaTime * 0.001f;
    for (float *d : {&ioRotation.x, &ioRotation.y})
        *d -= std::copysign(std::min(step, std::fabs(*d)), *d);
}

// Zooming in shortens the radius, so the limits are negated and swapped. A Zoom Min of -40 and a
// Zoom Max of 10 let the offset run from -10, nearer, to 40, farther. With both flags set the two
// moves are applied in turn.
void Zoom(YxVector &ioRotation, const OrbitSettings &iSettings, float iDeltaTime, bool iIn, bool iOut) {
    const float step = iSettings.zoomSpeed * iDeltaTime * 0.001f;
    if (iIn)
        DigitalMove(ioRotation.z, -step, -iSettings.zoomMax, -iSettings.zoomMin, iSettings.limits);
    if (iOut)
        DigitalMove(ioRotation.z, step, -iSettings.zoomMax, -iSettings.zoomMin, iSettings.limits);
}

} // namespace Cameras
