/*
 * Keeps one pooled string per distinct text: a lookup by characters returns the string already
 * stored, and a miss builds one in raw pool memory, which the destructor must later destroy by
 * hand.
 */
#include "script/compiler/ZSLStringTable.h"

#include <new>

namespace {

// An empty XString has no buffer: its key and text is this one, whichever
// translation unit asks.
const char kEmptyText[] = "";

const char *TextOf(const XString &iString) {
    return iString.Length() ? iString.CStr() : kEmptyText;
}

} // namespace

ZSLStringTable::ZSLStringTable() : m_Pool(sizeof(XString), 4096), m_Index(16) {}

ZSLStringTable::~ZSLStringTable() {
    for (auto *e = m_Index.Begin(); e != m_Index.End(); ++e) {
        e->value->~XString();
        m_Pool.Free(e->value);
    }
}

XString *ZSLStringTable::Intern(const char *iText) {
    const char *text = iText ? iText : "";
    if (XString **found = m_Index.FindPtr(text))
        return *found;
    void *memory = m_Pool.Allocate();
    if (!memory)
        throw std::bad_alloc();
    XString *stored = new (memory) XString();
    *stored = text;
    // The key has to point into the stored string, since iText belongs to the caller and may not
    // outlive this call.
    m_Index.Insert(TextOf(*stored), stored);
    return stored;
}

const char *ZSLStringTable::InternText(const char *iText) {
    return TextOf(*Intern(iText));
}
