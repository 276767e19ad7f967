#pragma once
// The game's module "QuorpDateTimeBB": two building blocks that read the
// machine's local date and time, as seven integers and as four texts.

#include "engine/core/ZMPluginManager.h"

namespace QuorpDateTimeBB {

constexpr int kPluginCount = 2;

// Null past the last record.
ZMPluginInfo *ZMGetPluginInfo(int iIndex);
// Appends Get Date/Time, then Get Date/Time String.
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations);

} // namespace QuorpDateTimeBB
