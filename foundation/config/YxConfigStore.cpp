/*
 * Keeps two trees of named sections and text values: a main tree made with the store, and a
 * defaults tree made when something is first added to it. Lookups walk a path through the main
 * tree and turn to the defaults when that fails; deleting and detaching by name touch the main
 * tree alone. Dotted paths are cut into pieces by one helper, which the finding and creating walks
 * share. A section owns its items through tables keyed by each item's own name text, so an item
 * has to leave its table before it is destroyed or handed out.
 */
#include "foundation/config/YxConfigStore.h"

#include <cstdio>
#include <cstring>

namespace {

XString NumberText(int iValue) {
    XString text;
    text.Format("%d", iValue);
    return text;
}
XString NumberText(DWORD iValue) {
    XString text;
    text.Format("%u", iValue);
    return text;
}
XString NumberText(float iValue) {
    XString text;
    // "%f" keeps six decimals: 0.5 is stored as "0.500000", and 0.0000001 becomes "0.000000" and
    // reads back as 0.
    text.Format("%f", iValue);
    return text;
}

// The characters from iBegin up to iEnd.
XString TextOf(const char *iBegin, const char *iEnd) {
    XString text;
    if (iEnd > iBegin)
        text.Create(iBegin, static_cast<int>(iEnd - iBegin));
    return text;
}

// Calls iVisit with each piece of a section path: the whole path, or with
// iUseDots each text between dots. Stops when iVisit returns FALSE.
template <class F> BOOL ForEachPiece(const char *iPath, BOOL iUseDots, F iVisit) {
    if (!iUseDots)
        return iVisit(XString(iPath));
    // "a.b.c" gives "a", "b" and "c". Empty pieces are visited too: "a..b" gives "a", "" and "b",
    // and an empty path gives one empty piece.
    for (const char *piece = iPath;;) {
        const char *dot = strchr(piece, '.');
        if (!iVisit(TextOf(piece, dot ? dot : piece + strlen(piece))))
            return FALSE;
        if (!dot)
            return TRUE;
        piece = dot + 1;
    }
}

YxConfigSection *FindPath(YxConfigSection *iStart, const char *iPath, BOOL iUseDots) {
    if (!iStart || !iPath)
        return nullptr;
    YxConfigSection *section = iStart;
    // The walk stops as soon as a piece is not found, so the null section is never searched and
    // becomes the result.
    ForEachPiece(iPath, iUseDots, [&](const XString &iName) {
        section = section->FindSubSection(iName.CStr());
        return section != nullptr;
    });
    return section;
}

// Sections that exist are reused and the others are made on the way down. A null path means the
// start itself, whereas FindPath answers null for it.
YxConfigSection *CreatePath(YxConfigSection *iStart, const char *iPath) {
    if (!iPath)
        return iStart;
    YxConfigSection *section = iStart;
    ForEachPiece(iPath, TRUE, [&](const XString &iName) {
        section = section->GetOrCreateSubSection(iName.CStr());
        return section != nullptr;
    });
    return section;
}

// iPath must not be null when dots are used. "a.b.speed" looks for entry "speed" in section "a.b";
// a path without a dot names an entry of iStart itself.
YxConfigEntry *FindEntryIn(YxConfigSection *iStart, const char *iPath, BOOL iUseDots) {
    if (!iStart)
        return nullptr;
    const char *dot = iUseDots ? strrchr(iPath, '.') : nullptr;
    if (!dot)
        return iStart->FindEntry(iPath);
    YxConfigSection *section = FindPath(iStart, TextOf(iPath, dot).CStr(), TRUE);
    return section ? section->FindEntry(dot + 1) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Entries

YxConfigEntry::YxConfigEntry(YxConfigSection *iParent, const char *iName, const char *iValue)
    : m_Parent(iParent), m_Name(iName), m_Value(iValue) {}
YxConfigEntry::YxConfigEntry(YxConfigSection *iParent, const char *iName, int iValue)
    : m_Parent(iParent), m_Name(iName), m_Value(NumberText(iValue)) {}
YxConfigEntry::YxConfigEntry(YxConfigSection *iParent, const char *iName, DWORD iValue)
    : m_Parent(iParent), m_Name(iName), m_Value(NumberText(iValue)) {}
YxConfigEntry::YxConfigEntry(YxConfigSection *iParent, const char *iName, float iValue)
    : m_Parent(iParent), m_Name(iName), m_Value(NumberText(iValue)) {}

// "12px" reads as 12 and "1.5" as 1. Text that does not start with a number gives FALSE and leaves
// *oValue as it was.
BOOL YxConfigEntry::ReadInt(int *oValue) const {
    return oValue && sscanf(GetValue(), "%d", oValue) == 1;
}
// Parses into a local of the exact type "%u" expects and copies it out only on success. "%u"
// accepts a sign, so "-1" reads as 4294967295.
BOOL YxConfigEntry::ReadUnsigned(DWORD *oValue) const {
    unsigned value = 0;
    if (!oValue || sscanf(GetValue(), "%u", &value) != 1)
        return FALSE;
    *oValue = value;
    return TRUE;
}
BOOL YxConfigEntry::ReadFloat(float *oValue) const {
    return oValue && sscanf(GetValue(), "%f", oValue) == 1;
}

void YxConfigEntry::SetValue(const char *iValue) {
    m_Value = iValue ? iValue : "";
}
void YxConfigEntry::SetValue(int iValue) {
    m_Value = NumberText(iValue);
}
void YxConfigEntry::SetValue(DWORD iValue) {
    m_Value = NumberText(iValue);
}
void YxConfigEntry::SetValue(float iValue) {
    m_Value = NumberText(iValue);
}

// ---------------------------------------------------------------------------
// Sections

YxConfigSection::YxConfigSection(const char *iName, YxConfigSection *iParent)
    : m_Parent(iParent), m_Name(iName), m_Entries(16), m_SubSections(16) {}

// Deleting a section runs this for each sub-section in turn, which frees the whole subtree. The
// parent's table is not updated here, so a section with a parent must be detached first.
YxConfigSection::~YxConfigSection() {
    Clear();
}

// The first value wins: adding "speed" as 10 and then as 20 returns the same entry, still holding
// "10". oExisting is written on both paths, so a caller can tell a new entry (null) from an old
// one.
template <class V>
YxConfigEntry *YxConfigSection::AddNewEntry(const char *iName, V iValue, YxConfigEntry **oExisting) {
    if (!iName)
        iName = "";
    YxConfigEntry *existing = FindEntry(iName);
    if (oExisting)
        *oExisting = existing;
    if (existing)
        return existing;
    YxConfigEntry *entry = new YxConfigEntry(this, iName, iValue);
    // The key is the entry's own copy of the name, because the caller's iName need not outlive
    // this call.
    m_Entries.Insert(entry->GetName(), entry);
    return entry;
}

// The template body is visible only in this source file, so callers elsewhere go through these
// four overloads.
YxConfigEntry *YxConfigSection::AddEntry(const char *iName, const char *iValue, YxConfigEntry **oExisting) {
    return AddNewEntry(iName, iValue, oExisting);
}
YxConfigEntry *YxConfigSection::AddEntry(const char *iName, int iValue, YxConfigEntry **oExisting) {
    return AddNewEntry(iName, iValue, oExisting);
}
YxConfigEntry *YxConfigSection::AddEntry(const char *iName, DWORD iValue, YxConfigEntry **oExisting) {
    return AddNewEntry(iName, iValue, oExisting);
}
YxConfigEntry *YxConfigSection::AddEntry(const char *iName, float iValue, YxConfigEntry **oExisting) {
    return AddNewEntry(iName, iValue, oExisting);
}

// A null name finds nothing, although adding under null stores the entry as ""; look that one up
// with "".
YxConfigEntry *YxConfigSection::FindEntry(const char *iName) const {
    YxConfigEntry *const *entry = iName ? m_Entries.FindPtr(iName) : nullptr;
    return entry ? *entry : nullptr;
}

BOOL YxConfigSection::DeleteEntry(const char *iName) {
    // Detaching first removes the table's key while the name it points to still exists. A missing
    // entry comes back null, which delete ignores.
    YxConfigEntry *entry = DetachEntry(iName);
    delete entry;
    return entry != nullptr;
}

// Do not detach or delete entries during a NextEntry walk: the last item moves into the freed
// place, behind the iterator, and is skipped.
YxConfigEntry *YxConfigSection::DetachEntry(const char *iName) {
    YxConfigEntry *entry = FindEntry(iName);
    if (!entry)
        return nullptr;
    m_Entries.Remove(entry->GetName());
    entry->m_Parent = nullptr;
    return entry;
}

YxConfigSection *YxConfigSection::FindSubSection(const char *iName) const {
    YxConfigSection *const *section = iName ? m_SubSections.FindPtr(iName) : nullptr;
    return section ? *section : nullptr;
}

// A name is used once per section, so a section tag that appears twice in a configuration text
// adds to the same section.
YxConfigSection *YxConfigSection::GetOrCreateSubSection(const char *iName) {
    if (!iName)
        iName = "";
    if (YxConfigSection *existing = FindSubSection(iName))
        return existing;
    YxConfigSection *section = new YxConfigSection(iName, this);
    m_SubSections.Insert(section->GetName(), section);
    return section;
}

BOOL YxConfigSection::DeleteSubSection(const char *iName) {
    YxConfigSection *section = DetachSubSection(iName);
    delete section;
    return section != nullptr;
}

YxConfigSection *YxConfigSection::DetachSubSection(const char *iName) {
    YxConfigSection *section = FindSubSection(iName);
    if (!section)
        return nullptr;
    m_SubSections.Remove(section->GetName());
    section->m_Parent = nullptr;
    return section;
}

// Returns the current item and leaves the iterator on the next one. An iterator at the end gives
// null and is not moved, which is what ends a while loop over the entries.
YxConfigEntry *YxConfigSection::NextEntry(YxConfigEntryIterator &ioIt) const {
    if (ioIt < m_Entries.Begin() || ioIt >= m_Entries.End())
        return nullptr;
    return (ioIt++)->value;
}

YxConfigSection *YxConfigSection::NextSubSection(YxConfigSectionIterator &ioIt) const {
    if (ioIt < m_SubSections.Begin() || ioIt >= m_SubSections.End())
        return nullptr;
    return (ioIt++)->value;
}

int YxConfigSection::CountAllEntries() const {
    int count = GetNumberOfEntries();
    for (YxConfigSectionIterator it = m_SubSections.Begin(); it != m_SubSections.End(); ++it)
        count += it->value->CountAllEntries();
    return count;
}

// Each level adds its direct sub-sections: a root holding "a", which holds "b", counts 1 + 1 + 0 =
// 2.
int YxConfigSection::CountAllSubSections() const {
    int count = GetNumberOfSubSections();
    for (YxConfigSectionIterator it = m_SubSections.Begin(); it != m_SubSections.End(); ++it)
        count += it->value->CountAllSubSections();
    return count;
}

// Leaves the section itself usable, with its name and parent. Between the deletes and each table's
// Clear the keys point to destroyed names, so no lookup may come in between.
void YxConfigSection::Clear() {
    for (YxConfigEntryIterator it = m_Entries.Begin(); it != m_Entries.End(); ++it)
        delete it->value;
    m_Entries.Clear();
    for (YxConfigSectionIterator it = m_SubSections.Begin(); it != m_SubSections.End(); ++it)
        delete it->value;
    m_SubSections.Clear();
}

// ---------------------------------------------------------------------------
// Store

YxConfigStore::YxConfigStore(WORD iStep) : m_Root(new YxConfigSection("root", nullptr)), m_Step(iStep) {}

YxConfigStore::~YxConfigStore() {
    delete m_Root;
    delete m_Defaults;
}

// The one place that makes the defaults tree; code that uses m_Defaults directly must allow for
// null.
YxConfigSection *YxConfigStore::Defaults() {
    if (!m_Defaults)
        m_Defaults = new YxConfigSection("default", nullptr);
    return m_Defaults;
}

// The name is not split at dots: "a.b" means a direct sub-section with that very name.
YxConfigSection *YxConfigStore::TopSection(YxConfigSection *iRoot, const char *iName) {
    if (!iRoot)
        return nullptr;
    return iName ? iRoot->FindSubSection(iName) : iRoot;
}

YxConfigSection *YxConfigStore::FindSection(const char *iPath, BOOL iUseDots) const {
    if (YxConfigSection *section = FindPath(m_Root, iPath, iUseDots))
        return section;
    // The fallback restarts the whole path at the defaults' root, so a section "a" in the main
    // tree does not hide "a.b" in the defaults.
    return FindPath(m_Defaults, iPath, iUseDots);
}

YxConfigEntry *YxConfigStore::FindEntry(const char *iPath, BOOL iUseDots) const {
    // FindEntryIn hands the path to strrchr, which needs a real string.
    if (!iPath)
        return nullptr;
    if (YxConfigEntry *entry = FindEntryIn(m_Root, iPath, iUseDots))
        return entry;
    return FindEntryIn(m_Defaults, iPath, iUseDots);
}

template <class V>
BOOL YxConfigStore::AddTo(const char *iSection, const char *iName, V iValue, YxConfigEntry **oExisting) {
    YxConfigSection *section = iSection ? FindPath(m_Root, iSection, TRUE) : m_Root;
    // A null iSection cannot get here, since the root was taken above. A section found only in the
    // defaults receives the entry there, and the main tree stays unchanged.
    if (!section)
        section = FindPath(m_Defaults, iSection, TRUE);
    if (!section)
        section = CreatePath(m_Root, iSection);
    if (!section)
        return FALSE;
    // An entry that was already there still counts as success; only oExisting shows that iValue
    // was not stored.
    section->AddEntry(iName, iValue, oExisting);
    return TRUE;
}

BOOL YxConfigStore::AddEntry(const char *iSection, const char *iName, const char *iValue,
                             YxConfigEntry **oExisting) {
    return AddTo(iSection, iName, iValue, oExisting);
}
BOOL YxConfigStore::AddEntry(const char *iSection, const char *iName, int iValue, YxConfigEntry **oExisting) {
    return AddTo(iSection, iName, iValue, oExisting);
}
BOOL YxConfigStore::AddEntry(const char *iSection, const char *iName, DWORD iValue,
                             YxConfigEntry **oExisting) {
    return AddTo(iSection, iName, iValue, oExisting);
}
BOOL YxConfigStore::AddEntry(const char *iSection, const char *iName, float iValue,
                             YxConfigEntry **oExisting) {
    return AddTo(iSection, iName, iValue, oExisting);
}

// The first default given for a name stays: a later call with another value returns TRUE but
// changes nothing.
template <class V> BOOL YxConfigStore::AddDefault(const char *iSection, const char *iName, V iValue) {
    YxConfigSection *section = CreatePath(Defaults(), iSection);
    if (!section)
        return FALSE;
    section->AddEntry(iName, iValue);
    return TRUE;
}

BOOL YxConfigStore::AddDefaultEntry(const char *iSection, const char *iName, const char *iValue) {
    return AddDefault(iSection, iName, iValue);
}
BOOL YxConfigStore::AddDefaultEntry(const char *iSection, const char *iName, int iValue) {
    return AddDefault(iSection, iName, iValue);
}
BOOL YxConfigStore::AddDefaultEntry(const char *iSection, const char *iName, DWORD iValue) {
    return AddDefault(iSection, iName, iValue);
}
BOOL YxConfigStore::AddDefaultEntry(const char *iSection, const char *iName, float iValue) {
    return AddDefault(iSection, iName, iValue);
}

// A named parent must exist already; unlike AddEntry, this does not make missing levels.
YxConfigSection *YxConfigStore::CreateSection(const char *iParent, const char *iName) {
    YxConfigSection *parent = TopSection(m_Root, iParent);
    return parent ? parent->GetOrCreateSubSection(iName) : nullptr;
}

YxConfigSection *YxConfigStore::CreateDefaultSection(const char *iParent, const char *iName) {
    // Only a null parent makes the defaults tree. With a named parent and no tree yet there is
    // nothing to find, so the result is null and no tree is made.
    YxConfigSection *parent = TopSection(iParent ? m_Defaults : Defaults(), iParent);
    return parent ? parent->GetOrCreateSubSection(iName) : nullptr;
}

BOOL YxConfigStore::DeleteSection(const char *iParent, const char *iName) {
    YxConfigSection *parent = TopSection(m_Root, iParent);
    return parent && parent->DeleteSubSection(iName);
}

YxConfigSection *YxConfigStore::DetachSection(const char *iParent, const char *iName) {
    YxConfigSection *parent = TopSection(m_Root, iParent);
    return parent ? parent->DetachSubSection(iName) : nullptr;
}

// The defaults are left alone, so FindEntry may afterwards return a default of the same name.
BOOL YxConfigStore::DeleteEntry(const char *iSection, const char *iName) {
    YxConfigSection *section = TopSection(m_Root, iSection);
    return section && section->DeleteEntry(iName);
}

YxConfigEntry *YxConfigStore::DetachEntry(const char *iSection, const char *iName) {
    YxConfigSection *section = TopSection(m_Root, iSection);
    return section ? section->DetachEntry(iName) : nullptr;
}

// Empties the root but keeps the object, so a pointer from GetRoot stays valid while pointers to
// sections and entries below it do not. The defaults are untouched.
void YxConfigStore::Clear() {
    m_Root->Clear();
}

void YxConfigStore::ClearDefaults() {
    if (m_Defaults)
        m_Defaults->Clear();
}
