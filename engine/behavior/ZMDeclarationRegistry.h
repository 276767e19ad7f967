#pragma once
// The process-wide registry of building-block declarations, keyed by their
// GUID, and the lazy construction of their prototypes. Main thread only:
// prototypes are built one at a time in shared scratch storage.

#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/core/ZMPluginManager.h"

class ZMContext;

ZMObjectDeclaration *ZMCreateObjectDeclaration(const char *iName);

// Who writes a library's building blocks, and at which version.
struct ZMBlockAuthor {
    ZMGUID guid;
    const char *name;
    ZMDWORD version;
};
// A building block's declaration with everything a block library sets.
ZMObjectDeclaration *ZMCreateBlockDeclaration(const ZMBlockAuthor &iAuthor, const char *iName,
                                              const char *iDescription, const char *iCategory, ZMGUID iGuid,
                                              ZM_CLASSID iCompatibleClass, ZMPROTOTYPECREATIONFCT iCreate);
// Appends the declaration to the library's list.
void ZMRegisterBehavior(XObjectDeclarationArray &ioDeclarations, ZMObjectDeclaration *iDeclaration);
// A prototype whose declarations go to the registry's scratch storage until
// ZMGetPrototypeFromGuid gives it its own.
ZMBehaviorPrototype *ZMCreateBehaviorPrototype(const char *iName);
ZMBehaviorPrototype *ZMCreateRuntimeBehaviorPrototype(const char *iName);

// Files the declaration under its GUID; ZMERR_ALREADYPRESENT (nothing filed)
// when the GUID is taken, ZMERR_INVALIDPARAMETER for none. The registry owns
// what it filed.
ZMERROR ZMInsertObjectDeclaration(ZMObjectDeclaration *iDeclaration);
// Built on the first request and kept; null for an unknown GUID, a
// declaration without creation function, or a creation that failed (asked
// again next time).
ZMBehaviorPrototype *ZMGetPrototypeFromGuid(ZMGUID iGuid);
ZMObjectDeclaration *ZMGetObjectDeclarationFromGuid(ZMGUID iGuid);
int ZMGetObjectDeclarationCount();
// In registration order; null past the end.
ZMObjectDeclaration *ZMGetObjectDeclaration(int iIndex);
// -1 for none. Behaviors built from its prototype in the contexts given
// (every live context when none are) lose their functions, each with a
// warning on its context's console.
ZMERROR ZMRemoveObjectDeclaration(ZMObjectDeclaration *iDeclaration, ZMContext *const *iContexts = nullptr,
                                  int iContextCount = 0);
// Deletes every declaration and prototype (engine shutdown).
void ZMClearObjectDeclarations();
