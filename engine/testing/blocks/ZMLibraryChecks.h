#pragma once
// Checks that block library tests share: a plug-in record against what it
// should say, and the parameter types a library registers.

#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMPluginManager.h"

#include <span>

struct ZMExpectedRecord {
    ZMGUID guid;
    const char *description;
    const char *summary;
    int type;
    // Both the initialisation and the exit function, or neither.
    bool callbacks;
};

// The record with an empty extension, author "Zormanel" and version 1.
void ZMExpectPluginRecord(const ZMPluginInfo &iInfo, const ZMExpectedRecord &iExpected);

struct ZMExpectedType {
    const char *name;
    ZMGUID guid;
    // Of ZM_PARAMETERTYPE_ENUMS, ZM_PARAMETERTYPE_FLAGS and ZM_PARAMETERTYPE_HIDDEN, exactly those.
    ZMDWORD typeFlags;
    // The declaration text its values give back.
    const char *values;
};

void ZMExpectParameterTypes(ZMParameterManager *iTypes, std::span<const ZMExpectedType> iExpected);
// None of them is registered.
void ZMExpectNoParameterTypes(ZMParameterManager *iTypes, std::span<const ZMExpectedType> iExpected);
