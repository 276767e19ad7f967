#pragma once
// What the four orbit blocks share: their prototype part, their callback,
// the orbit step every frame, and the input readers through which each
// member turns its device into a change of the orbit's offset.

#include "blocks/cameras/Cameras_internal.h"
#include "foundation/math/YxVector.h"

class InputManager;

namespace Cameras {

// In Initial, the orbit was never switched on; in dH, the step ends
// without output. Stored with the block, compared exactly.
constexpr float kOrbitSentinel = 12345789.0f;

enum OrbitInput {
    kTargetPosition,
    kTargetReferential,
    kMoveSpeed,
    kReturnSpeed,
    kMinHorizontal,
    kMaxHorizontal,
    kMinVertical,
    kMaxVertical,
    kZoomSpeed,
    kZoomMin,
    kZoomMax,
};
enum OrbitLocal { kInitial, kRotation, kStopping, kLimits, kReturns, kFirstMemberLocal };

// Rotation = (dH, dV, dR); only the mouse member changes Stopping.
using OrbitReader = void (*)(YxVector &ioRotation, ZMBehavior *iBlock, InputManager *iInput, float iDeltaTime,
                             BOOL iReturns, BOOL &ioStopping);

// The shared part, then the member's own pins and parameters; the
// callback's mask is the orbit's.
ZMERROR MakeOrbitPrototype(const PrototypeDescription &iMember, ZMBehaviorPrototype **oPrototype);
ZMObjectDeclaration *DeclareOrbit(const char *iName, ZMGUID iGuid, const char *iDescription,
                                  ZMPROTOTYPECREATIONFCT iCreate);

// Without an input manager a reader that needs one is not called: the
// block reports it and returns 0xA000.
int OrbitStep(const ZMBehaviorContext &iContext, OrbitReader iReader, bool iNeedsInput);
int OrbitCallback(const ZMBehaviorContext &iContext);
// Its own on creation and load (the offset stays), and adds or removes
// "Resume" with "Returns".
int MouseOrbitCallback(const ZMBehaviorContext &iContext);

// What the readers share: the speeds, limits and zoom of the inputs.
struct OrbitSettings {
    float moveSpeed;
    float returnSpeed;
    float minH;
    float maxH;
    float minV;
    float maxV;
    float zoomSpeed;
    float zoomMin;
    float zoomMax;
    BOOL limits;
};
OrbitSettings ReadOrbitSettings(ZMBehavior *iBlock);
// Adds iStep (either sign), pulled within [iMin, iMax] with limits.
void DigitalMove(float &ioOffset, float iStep, float iMin, float iMax, BOOL iLimits);
// Adds iStep, then clamped to [iMin, iMax] with limits.
void AnalogMove(float &ioOffset, float iStep, float iMin, float iMax, BOOL iLimits);
// Both angle offsets toward 0 at the return speed, when returning is due.
void ReturnOffsets(YxVector &ioRotation, const OrbitSettings &iSettings, float iDeltaTime, BOOL iReturns);
// TRUE when Returns holds and an angle offset is not 0.
BOOL ReturningDue(const YxVector &iRotation, BOOL iReturns);
// dR in (positive zstep) or out, within the zoom limits.
void Zoom(YxVector &ioRotation, const OrbitSettings &iSettings, float iDeltaTime, bool iIn, bool iOut);

} // namespace Cameras
