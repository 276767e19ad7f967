#pragma once
// The result of analysing one expression: its type, whether it is known at
// compile time (with its text) or computed on the operand stack, and the
// request and result bits that travel between the analyses of an
// expression and its operands.

#include "script/compiler/ZSLType.h"

// Kinds of values.
constexpr int ZSL_VALUE_COMPUTED = 1;
constexpr int ZSL_VALUE_CONSTANT = 2;

// Request and result flags.
// The value stays on the operand stack; otherwise it is dropped.
constexpr ZMDWORD ZSL_VALUE_WANTED = 0x1;
constexpr ZMDWORD ZSL_VALUE_TARGET = 0x2;
constexpr ZMDWORD ZSL_VALUE_ADDRESS = 0x4;
// Set on a call whose argument list holds values.
constexpr ZMDWORD ZSL_VALUE_ARGUMENTS = 0x8;
// A value of a value type is copied into a temporary.
constexpr ZMDWORD ZSL_VALUE_COPY = 0x10;
// A read of a variable, without side effects.
constexpr ZMDWORD ZSL_VALUE_PLAIN_READ = 0x20;
constexpr ZMDWORD ZSL_VALUE_ARRAY = 0x40;

struct ZSLValue {
    ZSLQualifiedType type;
    int kind = ZSL_VALUE_COMPUTED;
    // A constant's text (decimal for integers, "%f" or the literal's own for
    // floats, the literal with its quotes for strings); a name's name.
    XString *text = nullptr;
    ZMDWORD flags = 0;

    BOOL IsConstant() const { return kind == ZSL_VALUE_CONSTANT; }
};
static_assert(sizeof(ZSLValue) == 36, "values are 36-byte records of the compiler's pool");
