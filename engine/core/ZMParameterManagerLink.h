#pragma once
// The parameter manager belongs to the behavior library, which builds on the
// core. That library hands the core, once at start-up, the few services the
// core needs of it; until it does, contexts have no parameter manager and
// the core makes no parameter types.

#include "engine/core/ZMErrors.h"
#include "engine/core/ZMTypes.h"

class ZMParameterManager;

// Any member may be null.
struct ZMParameterManagerLink {
    // Creates the context's parameter manager, which registers itself with
    // the context.
    ZMParameterManager *(*Create)(ZMContext *iContext);
    // Register an enumeration or flags type under the GUID from a value list
    // of "name=value" items separated by ",".
    ZMERROR (*RegisterEnumType)(ZMContext *iContext, ZMGUID iGuid, const char *iName, const char *iValues);
    ZMERROR (*RegisterFlagsType)(ZMContext *iContext, ZMGUID iGuid, const char *iName, const char *iValues);
    // Keeps the type registered under the GUID out of the lists offered for
    // choosing a type (type flag 4).
    void (*HideType)(ZMContext *iContext, ZMGUID iGuid);
    // Whether a parameter type or a parameter operation is registered under
    // the GUID.
    BOOL (*UsesGuid)(ZMContext *iContext, ZMGUID iGuid);
};

// Null forgets the link. The record must outlive its use.
void ZMSetParameterManagerLink(const ZMParameterManagerLink *iLink);
// Null when none was given.
const ZMParameterManagerLink *ZMGetParameterManagerLink();
