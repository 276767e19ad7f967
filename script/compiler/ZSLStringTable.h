#pragma once
// Every name and text of the script system, stored once: equal texts are one
// stored string, so the rest of the system compares them by address and keeps
// pointers to them without owning them. Stored strings live as long as the
// table.

#include "foundation/containers/XHashTable.h"
#include "foundation/containers/XString.h"
#include "foundation/memory/YxFixedSizePool.h"

class ZSLStringTable {
public:
    ZSLStringTable();
    ~ZSLStringTable();
    ZSLStringTable(const ZSLStringTable &) = delete;
    ZSLStringTable &operator=(const ZSLStringTable &) = delete;

    // A null text counts as "".
    XString *Intern(const char *iText);
    XString *Intern(const XString &iString) { return Intern(iString.CStr()); }
    // The stored characters, valid for the table's lifetime; one shared
    // text for the empty string.
    const char *InternText(const char *iText);
    const char *InternText(const XString &iString) { return InternText(iString.CStr()); }

    int Size() const { return m_Index.Size(); }

private:
    YxFixedSizePool m_Pool;
    // Keys are the stored strings' own characters.
    XHashTable<const char *, XString *> m_Index;
};
