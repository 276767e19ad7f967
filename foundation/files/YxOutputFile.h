#pragma once
// Files the program writes beside its executable: logs and reports. When that
// folder does not take a file (an installed, read-only program folder), the
// file goes to the user's state folder instead: $XDG_STATE_HOME/tundrel/, or
// ~/.local/state/tundrel/ without the variable.

#include "foundation/YxTypes.h"
#include "foundation/containers/XString.h"

#include <cstdio>

// The folder of the running program, ending in '/'; empty when unknown.
XString YxGetProgramFolder();

// Opens iFolder followed by iName with the C runtime's iMode, making the
// missing folders first; only a regular file opens, a FIFO or a device is
// refused without waiting. When that fails and iFallBack is TRUE, opens iName
// in the state folder. oPath, when given, receives the path opened. Null when
// no file could be opened.
FILE *YxOpenOutputFile(const char *iFolder, const char *iName, const char *iMode, BOOL iFallBack,
                       XString *oPath = nullptr);
