#pragma once
// The parameter types that the subsystem's building-block libraries
// register when a context starts and remove when it ends, each library
// from a table of its own.

#include "engine/core/ZMErrors.h"
#include "engine/core/ZMTypes.h"

#include <span>

enum LibraryTypeKind { kEnumType, kFlagsType, kHiddenFlagsType };

struct LibraryType {
    const char *name;
    LibraryTypeKind kind;
    ZMGUID guid;
    // Names and values as the parameter manager reads them.
    const char *values;
};

// In table order; the hidden flags types get type flag 4 once all are
// registered. 0.
ZMERROR RegisterLibraryTypes(ZMContext *iContext, std::span<const LibraryType> iTypes);
// By GUID, in table order. 0.
ZMERROR UnregisterLibraryTypes(ZMContext *iContext, std::span<const LibraryType> iTypes);
