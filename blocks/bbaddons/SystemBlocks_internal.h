/*
 * Declares the functions through which the library's system, recording and configuration blocks
 * are registered and run. A declaration function describes a block and names the creator of its
 * prototype; the prototype in turn points to the block's run function and, where it has one, to
 * its callback.
 */
#pragma once
// The declarations of the library's configuration, system and recording
// blocks, and the record the recorders keep per behavior.

#include "blocks/common/BlockPrototypes.h"

namespace BBAddons {

using namespace Blocks;

ZMObjectDeclaration *WriteConfigDeclaration();
ZMObjectDeclaration *ReadConfigDeclaration();
int ZMWriteConfig(const ZMBehaviorContext &iContext);
int ZMReadConfig(const ZMBehaviorContext &iContext);

ZMObjectDeclaration *OutputToConsoleDeclaration();
ZMObjectDeclaration *SetListenerPropertiesDeclaration();
ZMObjectDeclaration *TimeSettingsDeclaration();
ZMObjectDeclaration *HardwareLevelDeclaration();
int ZMOutputToConsole(const ZMBehaviorContext &iContext);
int ZMSetListenerProperties(const ZMBehaviorContext &iContext);
int ZMTimeSettings(const ZMBehaviorContext &iContext);
int ZMHardwareLevel(const ZMBehaviorContext &iContext);

ZMObjectDeclaration *SynchroRecorderDeclaration();
ZMObjectDeclaration *SynchroPlayerDeclaration();
// The recorder and the player work as a pair through the data array: the first writes the rows,
// the second replays them and treats the last row as the end.
int ZMSynchroRecorder(const ZMBehaviorContext &iContext);
int ZMSynchroRecorderCallback(const ZMBehaviorContext &iContext);
int ZMSynchroPlayer(const ZMBehaviorContext &iContext);
int ZMSynchroPlayerCallback(const ZMBehaviorContext &iContext);

ZMObjectDeclaration *AnimationRecorderDeclaration();
int ZMAnimationRecorder(const ZMBehaviorContext &iContext);
int ZMAnimationRecorderCallback(const ZMBehaviorContext &iContext);

} // namespace BBAddons
