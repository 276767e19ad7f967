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
