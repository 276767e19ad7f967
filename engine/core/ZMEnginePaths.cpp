/*
 * Holds the two shared path strings, handed out by reference for writing and as C strings for
 * reading, and finds the file name within a path.
 */
#include "engine/core/ZMEnginePaths.h"

XString &ZMStartPathText() {
    static XString path;
    return path;
}

XString &ZMPluginPathText() {
    static XString path;
    return path;
}

const char *ZMGetStartPath() {
    return ZMStartPathText().CStr();
}

const char *ZMGetPluginPath() {
    return ZMPluginPathText().CStr();
}

// Returns a pointer into the given text, not a copy: "C:\data/a.txt" gives "a.txt", a path without
// separator gives itself, one ending in a separator gives an empty name, and null gives null.
const char *ZMGetFileName(const char *iPath) {
    const char *name = iPath;
    for (const char *c = iPath; c && *c; ++c)
        if (*c == '\\' || *c == '/' || *c == ':')
            name = c + 1;
    return name;
}
