#pragma once
// What the building-block libraries share: the way they fill their plug-in
// records, and the parameter types they register when a context starts and
// remove when it ends, each library from a table of its own.

#include "engine/core/ZMErrors.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/core/ZMTypes.h"

#include <span>

enum LibraryTypeKind { kEnumType, kFlagsType, kHiddenEnumType, kHiddenFlagsType };

struct LibraryType {
    const char *name;
    LibraryTypeKind kind;
    ZMGUID guid;
    // Names and values as the parameter manager reads them.
    const char *values;
};

// In table order; the hidden types get type flag 4 once all are
// registered. 0.
ZMERROR RegisterLibraryTypes(ZMContext *iContext, std::span<const LibraryType> iTypes);
// By GUID, in table order. 0.
ZMERROR UnregisterLibraryTypes(ZMContext *iContext, std::span<const LibraryType> iTypes);

// The record with the common values (no extension, author "Zormanel",
// version 1); the record itself comes back.
ZMPluginInfo *FillLibraryRecord(ZMPluginInfo &oRecord, ZMGUID iGuid, const char *iDescription,
                                const char *iSummary, int iType, ZMPLUGINFCT iInit, ZMPLUGINFCT iExit);
