#pragma once
// Small helpers the semantic passes share.

#include "script/compiler/ZSLNode.h"
#include "script/compiler/ZSLWordCode.h"

// Where the semantic passes emit: at the end of the word code.
inline ZSLCodePosition ZSLAppendAt(int iLine) {
    return ZSLCodePosition{ZSLCodePosition::APPEND, iLine};
}

// A node's text, "" for none.
inline const char *ZSLNodeText(const ZSLNode *iNode) {
    return iNode && iNode->value ? iNode->value->CStr() : "";
}
