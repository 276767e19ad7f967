#pragma once
// Registration of the tests' fake readers with the process's plug-in
// manager, as static plug-ins of the reader's category.

#include "engine/core/ZMPluginManager.h"

#include <initializer_list>

// One reader plug-in per extension, GUIDs {iGuidBase, position}; the
// standard categories are added first when the manager has none.
void ZMRegisterTestReaders(int iCategory, DWORD iGuidBase, std::initializer_list<const char *> iExtensions,
                           ZMREADERCREATEFCT iCreate);
// Removes every plug-in of the category whose GUID starts with iGuidBase.
void ZMUnregisterTestReaders(int iCategory, DWORD iGuidBase);
