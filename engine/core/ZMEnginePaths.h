#pragma once
// The engine's process-wide paths: the folder of the executable and the
// plug-in folder. The plug-in manager's path set-up fills them; the context
// shows them as the variables "Globals/StartingPath" and "Globals/PluginPath".

#include "foundation/containers/XString.h"

XString &ZMStartPathText();
XString &ZMPluginPathText();
// "" when unset.
const char *ZMGetStartPath();
const char *ZMGetPluginPath();

// The part of a path after its last folder separator ('\\', '/' or ':').
const char *ZMGetFileName(const char *iPath);
