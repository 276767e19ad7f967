#pragma once
// Checks that block library tests share: a plug-in record against what it
// should say, the parameter types a library registers, and the blocks it
// declares against its declaration table.

#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMPluginManager.h"

#include <span>
#include <string>
#include <vector>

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

// A parameter of a prototype as a declaration table gives it. A null or an
// empty name both stand for an unnamed parameter.
struct ZMExpectedParameter {
    const char *name;
    ZMGUID type;
    const char *defaultText = nullptr;
    // Of a local: declared as a setting.
    bool setting = false;
};

// One parameter list of the prototype, read with the getter of that list.
void ZMExpectPrototypeParameters(const std::vector<ZMExpectedParameter> &iExpected, int iCount,
                                 const ZMParameterDeclaration *(ZMBehaviorPrototype::*iGet)(int) const,
                                 const ZMBehaviorPrototype *iPrototype, const char *iBlock);
// The names of the prototype's inputs or outputs, read with the getter.
std::vector<std::string> ZMPrototypePins(int iCount, const char *(ZMBehaviorPrototype::*iName)(int) const,
                                         const ZMBehaviorPrototype *iPrototype);
// The prototype's inputs, outputs, input and output parameters and locals.
void ZMExpectPrototypeLists(const ZMBehaviorPrototype *iPrototype, const std::vector<std::string> &iInputs,
                            const std::vector<std::string> &iOutputs,
                            const std::vector<ZMExpectedParameter> &iInParameters,
                            const std::vector<ZMExpectedParameter> &iOutParameters,
                            const std::vector<ZMExpectedParameter> &iLocals, const char *iBlock);
// The names of the declarations the library registers, in its order.
std::vector<std::string> ZMRegisteredBlockNames(ZMDECLARATIONFCT iRegister);

// A block's declaration and its prototype's record as a declaration table
// gives them (type 4, author name "Zormanel", a function, callback argument 0).
struct ZMExpectedBlock {
    const char *name;
    ZMGUID guid;
    // Null: not checked.
    const char *description;
    const char *category;
    ZMDWORD version;
    ZM_CLASSID compatibleClass;
    ZMGUID author;
    // The null GUID for none.
    ZMGUID neededManager;
    ZMDWORD prototypeFlags;
    ZMDWORD behaviorFlags;
    // 0 for no callback.
    ZMDWORD callbackMask;
    // A block that only reacts to messages has no function.
    bool function = true;
};
// The block's prototype, or null (reported) when it is not declared.
const ZMBehaviorPrototype *ZMExpectDeclaredBlock(const ZMExpectedBlock &iExpected);
