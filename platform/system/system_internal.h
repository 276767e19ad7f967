#pragma once
// Shared by the back-end files of the system module; not part of its interface.

#include <string>

namespace sys::internal {

// Empties the registry held in memory (called when the back end changes).
void ResetRegistry();

char Lower(char c);

// ASCII case-insensitive comparison, as the engine's paths and key names need.
bool EqualNoCase(const std::string &a, const std::string &b);
int CompareNoCase(const std::string &a, const std::string &b);

// Makes the folder and every missing parent, new ones with the given mode.
bool MakeFolders(const std::string &path, unsigned mode);

// Where the user's lock files live: $XDG_RUNTIME_DIR when it names a folder,
// else the temporary folder; ends with '/'.
std::string LockFolder();
// "tundrel-" and the name's plain characters (others become '_'), ".lock".
std::string LockFileName(const char *name);
// The lock file of the name in the lock folder; in the shared temporary
// folder its name carries the user's id.
std::string LockPath(const char *name);
// The lock file opened for reading and writing, made when missing; -1 when
// it cannot be, or when it is not a regular file of this user's.
int OpenLockFile(const std::string &path);

// Ends the message box that is up, when one is; safe in a signal handler.
void EndMessageBox();

} // namespace sys::internal
