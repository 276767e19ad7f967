#pragma once
// Blocks driven one by one, outside any graph, as the tests of a block's
// own function drive them: made from a declaration, fed their target and
// input parameters from locals, run one frame at a time, their active
// outputs taken.

#include "engine/behavior/ZMBehavior.h"
#include "engine/core/ZMContext.h"

#include <string>
#include <vector>

ZMBehavior *ZMNewBlock(ZMContext &ioContext, ZMGUID iDeclaration, const char *iName = "Block");
// The block takes a target parameter, fed with the object (none for null).
void ZMSetBlockTarget(ZMContext &ioContext, ZMBehavior *iBlock, ZMObject *iTarget);
// The input parameter reads a new local holding the bytes, of the type
// given (the input's own for the zero GUID).
void ZMFeedInput(ZMContext &ioContext, ZMBehavior *iBlock, int iPosition, const void *iValue, int iSize,
                 ZMGUID iType = ZMGUID());
// The local or setting, then the block told that its settings were edited.
void ZMSetSetting(ZMBehavior *iBlock, int iPosition, const void *iValue, int iSize);
template <class T> void ZMSetSetting(ZMBehavior *iBlock, int iPosition, const T &iValue) {
    ZMSetSetting(iBlock, iPosition, &iValue, sizeof(T));
}
// Activates the input (none for a negative position) and runs one frame
// of 20 ms; the block's result.
int ZMRunBlock(ZMBehavior *iBlock, int iInput = 0);
// The positions of the active outputs, each deactivated.
std::vector<int> ZMTakeOutputs(ZMBehavior *iBlock);

// The objects saved into a composition at that path and loaded back into
// the context: the objects the load lists, in file order.
std::vector<ZMObject *> ZMSaveAndLoad(ZMContext &ioContext, const std::string &iPath,
                                      const std::vector<ZMObject *> &iObjects);
// The loaded copy of the block: a sub-behavior of one of the loaded scripts
// made from the same prototype; null when none.
ZMBehavior *ZMLoadedCopy(const std::vector<ZMObject *> &iLoaded, const ZMBehavior *iBlock);
