#pragma once
// Shared by the back-end files of the system module; not part of its interface.

#include <string>

namespace sys::internal {

// Empties the registry held in memory (called when the back end changes).
void ResetRegistry();

// ASCII case-insensitive comparison, as the engine's paths and key names need.
bool EqualNoCase(const std::string &a, const std::string &b);
int CompareNoCase(const std::string &a, const std::string &b);

// The user's folder for programs' files of one kind ("XDG_CONFIG_HOME" with
// ".config", "XDG_CACHE_HOME" with ".cache"), without the trailing '/'; empty
// when neither the variable (absolute) nor HOME is set.
std::string UserFolder(const char *variable, const char *homeSubfolder);

// Makes the folder and every missing parent, new ones with the given mode.
bool MakeFolders(const std::string &path, unsigned mode);

} // namespace sys::internal
