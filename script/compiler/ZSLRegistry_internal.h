#pragma once
// Shared by the registry's source files.

#include "foundation/containers/XHashTable.h"

// Positions of the built-in types in the registry's list.
enum ZSLBuiltIn { kPtr, kVoid, kBool, kChar, kShort, kInt, kFloat, kStr };

template <class K, class T> void ZSLDeleteValues(XHashTable<K, T *> &ioTable) {
    for (auto *e = ioTable.Begin(); e != ioTable.End(); ++e)
        delete e->value;
}
