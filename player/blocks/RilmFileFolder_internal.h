#pragma once
// Where the file blocks work. Compositions name the files, so the blocks
// keep to one folder of the player's own, $XDG_DATA_HOME/tundrel/files/
// ($HOME/.local/share when the variable is unset); the reading blocks also
// find files beside the composition. A name that would lead elsewhere (an
// absolute name, a drive letter, a ".." part) is treated as a file that
// does not open.

#include "foundation/containers/XString.h"

class ZMContext;

// FALSE when the name is empty or could leave the folder it is put in.
BOOL RilmIsContainedName(const char *iName);
// The files folder, ending with '/'; empty when neither variable gives one.
XString RilmGetFilesFolder();
// The name in the files folder: FALSE for a refused name or no folder.
BOOL RilmGetWritablePath(const char *iName, XString &oPath);
// The name in the files folder when it exists there, else beside the last
// composition loaded when it exists there; FALSE when neither.
BOOL RilmFindReadablePath(ZMContext *iContext, const char *iName, XString &oPath);
