/*
 * Renders a syntax tree as one line of text, so that a test can compare a whole tree with a single
 * string. The walk goes from a node to its children in order, taking each kind's name from a
 * table. It only reads the tree.
 */
#include "ZSLCompilerFixture.h"

// The kind's number is the index into the table, so a new kind must be inserted at its own
// position. Entries such as "32" stand at the index they name and keep the later names in place.
const char *ZSLNodeKindName(int iKind) {
    static const char *const kNames[] = {
        "CODES",
        "FUNCTION",
        "FUNCTION_SIGN",
        "SIGN_PARAMS",
        "RETURN",
        "STRUCT",
        "STRUCT_MEMBERS",
        "STRUCT_MEMBER",
        "ENUM",
        "ENUM_MEMBERS",
        "ENUM_MEMBER",
        "EXPRS",
        "IDENT",
        "TYPE",
        "OBJECT",
        "VARIABLE",
        "MEMBER",
        "METHOD_CALL",
        "DECLARATION",
        "EXTERN_DECLARATION",
        "SHARED_DECLARATION",
        "STATIC_DECLARATION",
        "DECLARATORS",
        "AFFECTATION",
        "AFFECT_OP",
        "WHILE",
        "DO",
        "FOR",
        "IF",
        "SWITCH",
        "CASE_BLOCKS",
        "CASE_BLOCK",
        "32",
        "CASE_TESTS",
        "34",
        "35",
        "CONTINUE",
        "BREAK",
        "MATH_EXPR",
        "BOOL",
        "COMPARE",
        "ADD",
        "MUL",
        "POST_INCR",
        "PRE_INCR",
        "NOT",
        "46",
        "SIGN",
        "INDEX_OPERATOR",
        "ELEMENT",
        "ELEMENT_ADDRESS",
        "NUMBER",
        "CHAR",
        "INT",
        "FLOAT",
        "HEXA",
        "STRING",
        "ARRAY_DECLARED",
        "INDEX",
        "ARRAY_DIMS",
        "CALL",
        "PARAMS",
        "EMPTY",
    };
    // The bound comes from the table itself, so negative or too large kinds give "?" instead of a
    // read outside it.
    return iKind >= 0 && iKind < static_cast<int>(sizeof(kNames) / sizeof(kNames[0])) ? kNames[iKind] : "?";
}

std::string ZSLTreeText(const ZSLNode *iNode, bool iLines) {
    if (!iNode)
        return "null";
    std::string text = ZSLNodeKindName(iNode->kind);
    if (iLines)
        text += "@" + std::to_string(iNode->line);
    if (iNode->value)
        text += std::string("(") + iNode->value->CStr() + ")";
    if (iNode->GetChildCount() > 0) {
        text += "[";
        // The separator goes before each child except the first.
        for (int i = 0; i < iNode->GetChildCount(); ++i)
            text += (i ? ", " : "") + ZSLTreeText(iNode->GetChild(i), iLines);
        text += "]";
    }
    return text;
}
