#pragma once
// The functions of the "QuorpInputBB" blocks, in the order of the module's
// table.

#include "engine/behavior/ZMBehavior.h"

int RilmControllerBtnEvent(const ZMBehaviorContext &iContext);
int RilmStickMovementEvent(const ZMBehaviorContext &iContext);
int RilmGetControllerState(const ZMBehaviorContext &iContext);
int RilmBtnMaskOp(const ZMBehaviorContext &iContext);
int RilmMultiBtnEvent(const ZMBehaviorContext &iContext);
// Gives every added input parameter the button type and a numbered name.
int RilmMultiBtnEventCallback(const ZMBehaviorContext &iContext);
int RilmQuitEvent(const ZMBehaviorContext &iContext);
int RilmSaveTextFile(const ZMBehaviorContext &iContext);
int RilmLoadTextFile(const ZMBehaviorContext &iContext);
int RilmDeleteTextFile(const ZMBehaviorContext &iContext);
int RilmCopyTextFile(const ZMBehaviorContext &iContext);
int RilmFileExistTest(const ZMBehaviorContext &iContext);
// The callback of the blocks that answer no message.
int RilmNoCallback(const ZMBehaviorContext &iContext);
