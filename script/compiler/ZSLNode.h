#pragma once
// The syntax tree of a script. The parser builds it from the compiler's node
// pool; the declaration passes and the code generation walk it. A node hangs
// in one parent only and is never freed on its own: the pool goes at once.

#include "foundation/containers/XArray.h"
#include "foundation/containers/XString.h"

struct ZSLValue;

// The numbers are kept stable: kinds 32, 34, 35 and 46 are never built.
enum ZSLNodeKind {
    ZSL_NODE_CODES = 0,
    ZSL_NODE_FUNCTION = 1,
    ZSL_NODE_FUNCTION_SIGN = 2,
    ZSL_NODE_SIGN_PARAMS = 3,
    ZSL_NODE_RETURN = 4,
    ZSL_NODE_STRUCT = 5,
    ZSL_NODE_STRUCT_MEMBERS = 6,
    ZSL_NODE_STRUCT_MEMBER = 7,
    ZSL_NODE_ENUM = 8,
    ZSL_NODE_ENUM_MEMBERS = 9,
    ZSL_NODE_ENUM_MEMBER = 10,
    ZSL_NODE_EXPRS = 11,
    ZSL_NODE_IDENT = 12,
    ZSL_NODE_TYPE = 13,
    ZSL_NODE_OBJECT = 14,
    ZSL_NODE_VARIABLE = 15,
    ZSL_NODE_MEMBER = 16,
    ZSL_NODE_METHOD_CALL = 17,
    ZSL_NODE_DECLARATION = 18,
    ZSL_NODE_EXTERN_DECLARATION = 19,
    ZSL_NODE_SHARED_DECLARATION = 20,
    ZSL_NODE_STATIC_DECLARATION = 21,
    ZSL_NODE_DECLARATORS = 22,
    ZSL_NODE_AFFECTATION = 23,
    ZSL_NODE_AFFECT_OP = 24,
    ZSL_NODE_WHILE = 25,
    ZSL_NODE_DO = 26,
    ZSL_NODE_FOR = 27,
    ZSL_NODE_IF = 28,
    ZSL_NODE_SWITCH = 29,
    ZSL_NODE_CASE_BLOCKS = 30,
    ZSL_NODE_CASE_BLOCK = 31,
    ZSL_NODE_CASE_TESTS = 33,
    ZSL_NODE_CONTINUE = 36,
    ZSL_NODE_BREAK = 37,
    ZSL_NODE_MATH_EXPR = 38,
    ZSL_NODE_BOOL = 39,
    ZSL_NODE_COMPARE = 40,
    ZSL_NODE_ADD = 41,
    ZSL_NODE_MUL = 42,
    ZSL_NODE_POST_INCR = 43,
    ZSL_NODE_PRE_INCR = 44,
    ZSL_NODE_NOT = 45,
    ZSL_NODE_SIGN = 47,
    ZSL_NODE_INDEX_OPERATOR = 48,
    ZSL_NODE_ELEMENT = 49,
    ZSL_NODE_ELEMENT_ADDRESS = 50,
    ZSL_NODE_NUMBER = 51,
    ZSL_NODE_CHAR = 52,
    ZSL_NODE_INT = 53,
    ZSL_NODE_FLOAT = 54,
    ZSL_NODE_HEXA = 55,
    ZSL_NODE_STRING = 56,
    ZSL_NODE_ARRAY_DECLARED = 57,
    ZSL_NODE_INDEX = 58,
    ZSL_NODE_ARRAY_DIMS = 59,
    ZSL_NODE_CALL = 60,
    ZSL_NODE_PARAMS = 61,
    ZSL_NODE_EMPTY = 62,
};

struct ZSLNode {
    ZSLNodeKind kind = ZSL_NODE_EMPTY;
    // The token text the node carries (a name, a literal, an operator), interned.
    XString *value = nullptr;
    int line = 0;
    XArray<ZSLNode *> children;
    // The cached result of a silent analysis of the expression; never copied.
    ZSLValue *annotation = nullptr;

    // A null child is not appended. The room starts at two and doubles.
    void AppendChild(ZSLNode *iChild) {
        if (iChild)
            children.PushBack(iChild);
    }
    int GetChildCount() const { return children.Size(); }
    ZSLNode *GetChild(int iIndex) const { return children[iIndex]; }
};
