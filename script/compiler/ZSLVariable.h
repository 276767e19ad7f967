#pragma once
// The variables of a script while it is generated: each name of a scope
// stands for a record that gives the variable's word in the machine's data
// area (a running counter for globals and locals, the shared store for
// shared and static variables), and the variables the host supplies before a
// script is compiled.

#include "script/compiler/ZSLType.h"

// Variable flags.
// The declaration emitted a constructor call: leaving the scope destroys it.
constexpr ZMDWORD ZSL_VARIABLE_CONSTRUCTED = 0x1;
// Declared while only the outermost scope existed.
constexpr ZMDWORD ZSL_VARIABLE_GLOBAL = 0x2;

struct ZSLVariable {
    // Word index in the data area; frame-relative for locals.
    int dataOffset = -1;
    ZSLQualifiedType type;
    // In data words.
    int size = -1;
    ZMDWORD flags = 0;
};
static_assert(sizeof(ZSLVariable) == 36, "variables are 36-byte records of the compiler's pool");

// Scope flags, set by the statements that open the scopes.
// A return statement ends the scope on every path.
constexpr ZMDWORD ZSL_SCOPE_RETURNS = 0x1;
constexpr ZMDWORD ZSL_SCOPE_FUNCTION = 0x2;
// A loop or switch: where break and continue lead.
constexpr ZMDWORD ZSL_SCOPE_LOOP = 0x4;

// Names map to the variables of the compiler's pool. The table keeps its
// entries in declaration order, which is the order destructors run in.
struct ZSLScope {
    explicit ZSLScope(ZMDWORD iFlags = 0) : flags(iFlags) {}

    XHashTable<const char *, ZSLVariable *> variables{16};
    ZMDWORD flags;
};

// A variable registered by the host for the next compilation; its value goes
// back unchanged in the program's entry.
struct ZSLHostVariable {
    XString *name;
    ZSLType *type;
    ZMDWORD value;
};
static_assert(sizeof(ZSLHostVariable) == 12, "host variables are 12-byte records");
