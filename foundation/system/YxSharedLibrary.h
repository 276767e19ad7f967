#pragma once
// A module loaded at run time, through which optional functions are looked up
// by name (with a fallback when a module or function is absent).

#include "foundation/YxTypes.h"

class YxSharedLibrary {
public:
    YxSharedLibrary() = default;
    // The module stays loaded: ReleaseLibrary unloads it.
    ~YxSharedLibrary() = default;
    YxSharedLibrary(const YxSharedLibrary &) = delete;
    YxSharedLibrary &operator=(const YxSharedLibrary &) = delete;

    // Takes a module that is already loaded.
    void Attach(void *iHandle) { m_Handle = iHandle; }
    // Unloads the module held, then loads the named one; a module that changes
    // the x87 control word while it loads does not change the engine's.
    // Returns the handle, null on failure.
    void *Load(const char *iName);
    // Null when no module is held or the name is null.
    void *GetFunctionPtr(const char *iName);
    void ReleaseLibrary();

    void *GetHandle() const { return m_Handle; }

private:
    void *m_Handle = nullptr;
};
