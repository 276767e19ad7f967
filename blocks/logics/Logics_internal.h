#pragma once
// What the library's blocks share: prototypes built from lists of pins and
// parameters, the inputs they take, the pins they keep in step with others
// when a user adds some, and the bounded reads of a parameter's bytes.

#include "blocks/common/BlockPrototypes.h"
#include "engine/core/ZMBehaviorContext.h"

#include <string>

namespace Logics {

using namespace Blocks;

// The pattern's text with the index ("pIn %d").
std::string NumberedName(const char *iPattern, int iIndex);
// Deactivates the input; whether it was active.
BOOL TakeInput(ZMBehavior *iBlock, int iPosition);
// Outputs appended, named by the pattern with their position, or removed
// from the end until there are as many outputs as inputs.
void KeepOutputsInStep(ZMBehavior *iBlock, const char *iPattern);
// Input parameters of the type appended, named by the pattern with their
// position plus the offset, or destroyed from the end, until there are
// iCount; then every one of another type is retyped, its source with it.
void KeepInputParametersInStep(ZMBehavior *iBlock, int iCount, const char *iPattern, int iNameOffset,
                               int iType);
// The block reported in error with the text, as the engine reports a
// text a block throws; the error result that ends its run.
int FailBlock(ZMBehavior *iBlock, const char *iText);
// The bytes of the input parameter's value, read through its real source,
// at most iSize of them; how many were copied, -1 without a source.
int ReadInputBytes(ZMBehavior *iBlock, int iPosition, void *oBuffer, int iSize);
// The input's value as the type, at most its size read from the source
// (a shorter source leaves the fallback's remaining bytes).
template <class T> T ReadInputAs(ZMBehavior *iBlock, int iPosition, T iFallback) {
    ReadInputBytes(iBlock, iPosition, &iFallback, sizeof(T));
    return iFallback;
}
// Toward zero; values beyond the integers stop at their ends, and one that
// is no number gives 0.
int TruncateToInt(double iValue);

// The blocks built so far, each with its prototype.
#define LOGICS_BLOCK(Name) ZMERROR Create##Name##Prototype(ZMBehaviorPrototype **oPrototype);
LOGICS_BLOCK(AllButOne)
LOGICS_BLOCK(BinaryMemory)
LOGICS_BLOCK(BinarySwitch)
LOGICS_BLOCK(BoolEvent)
LOGICS_BLOCK(Fifo)
LOGICS_BLOCK(Lifo)
LOGICS_BLOCK(OneAtATime)
LOGICS_BLOCK(ParameterSelector)
LOGICS_BLOCK(Priority)
LOGICS_BLOCK(RandomSwitch)
LOGICS_BLOCK(Sequencer)
LOGICS_BLOCK(SpecificBoolEvent)
LOGICS_BLOCK(StopAndGo)
LOGICS_BLOCK(StreamingEvent)
LOGICS_BLOCK(SwitchOnParameter)
LOGICS_BLOCK(KeepActive)
LOGICS_BLOCK(Nop)
LOGICS_BLOCK(TriggerEvent)
LOGICS_BLOCK(BezierProgression)
LOGICS_BLOCK(Counter)
LOGICS_BLOCK(Ibcq)
LOGICS_BLOCK(LinearProgression)
LOGICS_BLOCK(NoiseProgression)
LOGICS_BLOCK(Timer)
LOGICS_BLOCK(Delayer)
LOGICS_BLOCK(While)
LOGICS_BLOCK(HierarchyParser)
LOGICS_BLOCK(Chrono)
LOGICS_BLOCK(CollectionIterator)
LOGICS_BLOCK(BroadcastMessage)
LOGICS_BLOCK(CheckForMessage)
LOGICS_BLOCK(GetMessageData)
LOGICS_BLOCK(SendMessage)
LOGICS_BLOCK(SendMessageToGroup)
LOGICS_BLOCK(SwitchOnMessage)
LOGICS_BLOCK(WaitMessage)
LOGICS_BLOCK(AddObjectToGroup)
LOGICS_BLOCK(AddToGroup)
LOGICS_BLOCK(FillGroupByClass)
LOGICS_BLOCK(GroupOperator)
LOGICS_BLOCK(GroupClear)
LOGICS_BLOCK(GetNearestInGroup)
LOGICS_BLOCK(GroupIterator)
LOGICS_BLOCK(IsInGroup)
LOGICS_BLOCK(RemoveFromGroup)
LOGICS_BLOCK(RemoveObjectFromGroup)
LOGICS_BLOCK(BezierInterpolator)
LOGICS_BLOCK(InterpolatorHsvColor)
LOGICS_BLOCK(InterpolatorColor)
LOGICS_BLOCK(InterpolatorFloat)
LOGICS_BLOCK(InterpolatorInt)
LOGICS_BLOCK(InterpolatorMatrix)
LOGICS_BLOCK(InterpolatorObjectOrientation)
LOGICS_BLOCK(InterpolatorVector)
LOGICS_BLOCK(Interpolator)
LOGICS_BLOCK(TimeBezierInterpolator)
#undef LOGICS_BLOCK

} // namespace Logics
