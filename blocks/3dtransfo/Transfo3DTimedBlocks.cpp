// What the blocks that run over a duration share: the progression curve
// and the choice of their function by their "Time Based" setting.

#include "blocks/3dtransfo/Transfo3D_internal.h"
#include "engine/behavior/ZM2dCurve.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"

#include <algorithm>

namespace Transfo3D {

namespace {

constexpr ZMDWORD kTimedVersion = 0x10005;

} // namespace

float Shape(const ZM2dCurve *iCurve, float iProgress) {
    return iCurve ? iCurve->GetY(iProgress) : std::clamp(iProgress, 0.0f, 1.0f);
}

ZM2dCurve *InputShape(ZMBehavior *iBlock, int iPosition) {
    return ReadInput<ZM2dCurve *>(iBlock, iPosition, nullptr);
}

void ChooseTimedFunction(const ZMBehaviorContext &iContext, int iDuration, int iTimeBased,
                         const TimedFunctions &iFunctions) {
    ZMBehavior *block = iContext.Behavior;
    if (!block || (iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_LOAD &&
                   iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_SETTINGSEDITED))
        return;
    ZMParameterIn *duration = block->GetInputParameter(iDuration);
    if (!duration)
        return;
    // Retyping to the type it has already leaves the name alone.
    auto become = [duration](ZMGUID iType, const char *iName) {
        duration->SetGUID(iType, TRUE, iName);
        duration->SetName(iName);
    };
    if (!ReadLocal<BOOL>(block, iTimeBased, FALSE)) {
        block->SetFunction(iFunctions.frames);
        become(iFunctions.framesType, iFunctions.framesName);
    } else if (block->GetVersion() < kTimedVersion && duration->GetGUID() != GUID_TIME) {
        block->SetFunction(iFunctions.integer);
        become(GUID_INT, "Duration (ms)");
    } else {
        block->SetFunction(iFunctions.time);
        become(GUID_TIME, "Duration");
        block->SetVersion(std::max(block->GetVersion(), kTimedVersion));
    }
}

} // namespace Transfo3D
