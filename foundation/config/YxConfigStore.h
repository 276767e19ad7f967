#pragma once
// The configuration store: a tree of named sections holding named text
// values, read and written in the configuration text format
//
//     name = value
//     <section>
//         name = value
//         <sub-section>
//         </sub-section>
//     </section>
//
// with "#" comment lines. Variable files and the video-card database use it.
// Names compare exactly (case-sensitive); a section's entries and
// sub-sections iterate in the order of their tables' storage: insertion
// order, except that a removal moves the last item into the freed place.

#include "foundation/YxTypes.h"
#include "foundation/containers/XHashTable.h"
#include "foundation/containers/XString.h"

class YxFile;
class YxConfigSection;

// One named value, owned by its section. Numbers are kept as text: "%d" for
// signed, "%u" for unsigned integers and "%f" for floats.
class YxConfigEntry {
public:
    YxConfigEntry(YxConfigSection *iParent, const char *iName, const char *iValue);
    YxConfigEntry(YxConfigSection *iParent, const char *iName, int iValue);
    YxConfigEntry(YxConfigSection *iParent, const char *iName, DWORD iValue);
    YxConfigEntry(YxConfigSection *iParent, const char *iName, float iValue);
    YxConfigEntry(const YxConfigEntry &) = delete;
    YxConfigEntry &operator=(const YxConfigEntry &) = delete;

    // Never null; "" when empty.
    const char *GetName() const { return m_Name.CStr(); }
    const char *GetValue() const { return m_Value.CStr(); }
    YxConfigSection *GetParent() const { return m_Parent; }

    // TRUE when the value starts (after blanks) with one number of the kind;
    // text after the number is accepted.
    BOOL ReadInt(int *oValue) const;
    BOOL ReadUnsigned(DWORD *oValue) const;
    BOOL ReadFloat(float *oValue) const;

    void SetValue(const char *iValue);
    void SetValue(int iValue);
    void SetValue(DWORD iValue);
    void SetValue(float iValue);

private:
    friend class YxConfigSection;

    YxConfigSection *m_Parent;
    XString m_Name;
    XString m_Value;
};

// Tables keyed by the owned item's own name.
typedef XHashTable<const char *, YxConfigEntry *> YxConfigEntryTable;
typedef XHashTable<const char *, YxConfigSection *> YxConfigSectionTable;
typedef YxConfigEntryTable::Iterator YxConfigEntryIterator;
typedef YxConfigSectionTable::Iterator YxConfigSectionIterator;

// A named node of the tree; it owns its entries and sub-sections. An entry
// and a sub-section may share a name.
class YxConfigSection {
public:
    YxConfigSection(const char *iName, YxConfigSection *iParent);
    ~YxConfigSection();
    YxConfigSection(const YxConfigSection &) = delete;
    YxConfigSection &operator=(const YxConfigSection &) = delete;

    const char *GetName() const { return m_Name.CStr(); }
    YxConfigSection *GetParent() const { return m_Parent; }

    // Adds an entry only when none of that name exists: an existing entry keeps
    // its value. oExisting receives the entry that was there already, or null
    // when a new one was made. Returns the entry of that name.
    YxConfigEntry *AddEntry(const char *iName, const char *iValue, YxConfigEntry **oExisting = nullptr);
    YxConfigEntry *AddEntry(const char *iName, int iValue, YxConfigEntry **oExisting = nullptr);
    YxConfigEntry *AddEntry(const char *iName, DWORD iValue, YxConfigEntry **oExisting = nullptr);
    YxConfigEntry *AddEntry(const char *iName, float iValue, YxConfigEntry **oExisting = nullptr);

    YxConfigEntry *FindEntry(const char *iName) const;
    BOOL DeleteEntry(const char *iName);
    // The caller owns the returned entry; its parent is cleared.
    YxConfigEntry *DetachEntry(const char *iName);

    YxConfigSection *FindSubSection(const char *iName) const;
    YxConfigSection *GetOrCreateSubSection(const char *iName);
    // Destroys the sub-section with everything under it.
    BOOL DeleteSubSection(const char *iName);
    // The caller owns the returned section; its parent is cleared.
    YxConfigSection *DetachSubSection(const char *iName);

    // Next* return the item at the iterator and advance it; null at the end.
    YxConfigEntryIterator BeginEntries() const { return m_Entries.Begin(); }
    YxConfigEntry *NextEntry(YxConfigEntryIterator &ioIt) const;
    YxConfigSectionIterator BeginSubSections() const { return m_SubSections.Begin(); }
    YxConfigSection *NextSubSection(YxConfigSectionIterator &ioIt) const;

    int GetNumberOfEntries() const { return m_Entries.Size(); }
    int GetNumberOfSubSections() const { return m_SubSections.Size(); }
    // Counted at every depth below this section (itself not counted).
    int CountAllEntries() const;
    int CountAllSubSections() const;

    void Clear();

    // Writes the section as a tag pair at iIndent spaces, its entries and
    // sub-sections iStep spaces deeper.
    BOOL Write(YxFile *iFile, int iIndent, int iStep) const;

private:
    template <class V> YxConfigEntry *AddNewEntry(const char *iName, V iValue, YxConfigEntry **oExisting);

    YxConfigSection *m_Parent;
    XString m_Name;
    YxConfigEntryTable m_Entries;
    YxConfigSectionTable m_SubSections;
};

class YxConfigStore {
public:
    // iStep: spaces added per nesting level when writing.
    explicit YxConfigStore(WORD iStep = 4);
    ~YxConfigStore();
    YxConfigStore(const YxConfigStore &) = delete;
    YxConfigStore &operator=(const YxConfigStore &) = delete;

    // The main tree's root ("root"), and the defaults' root ("default"), null
    // until the first operation on the defaults.
    YxConfigSection *GetRoot() const { return m_Root; }
    YxConfigSection *GetDefaults() const { return m_Defaults; }

    YxConfigEntryIterator BeginEntries() const { return m_Root->BeginEntries(); }
    YxConfigEntry *NextEntry(YxConfigEntryIterator &ioIt) const { return m_Root->NextEntry(ioIt); }
    YxConfigSectionIterator BeginSections() const { return m_Root->BeginSubSections(); }
    YxConfigSection *NextSection(YxConfigSectionIterator &ioIt) const { return m_Root->NextSubSection(ioIt); }
    int GetNumberOfEntries() const { return m_Root->GetNumberOfEntries(); }
    int GetNumberOfSections() const { return m_Root->GetNumberOfSubSections(); }
    int CountAllEntries() const { return m_Root->CountAllEntries(); }
    int CountAllSections() const { return m_Root->CountAllSubSections(); }

    // With iUseDots the path "a.b.c" names section c in b in a; without, the
    // whole path is one section name. The main tree first, then the defaults.
    YxConfigSection *FindSection(const char *iPath, BOOL iUseDots) const;
    // With iUseDots the text after the last '.' is the entry name and the text
    // before it a section path.
    YxConfigEntry *FindEntry(const char *iPath, BOOL iUseDots) const;

    // Adds to the section at the path (dots split it; null names the root):
    // the main tree's section when it exists, else the defaults' one when that
    // exists, else a new one in the main tree. An existing entry keeps its value
    // and is given back through oExisting. FALSE only when a section cannot be made.
    BOOL AddEntry(const char *iSection, const char *iName, const char *iValue,
                  YxConfigEntry **oExisting = nullptr);
    BOOL AddEntry(const char *iSection, const char *iName, int iValue, YxConfigEntry **oExisting = nullptr);
    BOOL AddEntry(const char *iSection, const char *iName, DWORD iValue, YxConfigEntry **oExisting = nullptr);
    BOOL AddEntry(const char *iSection, const char *iName, float iValue, YxConfigEntry **oExisting = nullptr);
    // The same in the defaults, made when absent (null: the defaults' root).
    BOOL AddDefaultEntry(const char *iSection, const char *iName, const char *iValue);
    BOOL AddDefaultEntry(const char *iSection, const char *iName, int iValue);
    BOOL AddDefaultEntry(const char *iSection, const char *iName, DWORD iValue);
    BOOL AddDefaultEntry(const char *iSection, const char *iName, float iValue);

    // The parent is the root (null) or a direct sub-section of it; null when
    // the parent is absent.
    YxConfigSection *CreateSection(const char *iParent, const char *iName);
    YxConfigSection *CreateDefaultSection(const char *iParent, const char *iName);
    BOOL DeleteSection(const char *iParent, const char *iName);
    YxConfigSection *DetachSection(const char *iParent, const char *iName);
    BOOL DeleteEntry(const char *iSection, const char *iName);
    YxConfigEntry *DetachEntry(const char *iSection, const char *iName);

    void Clear();
    void ClearDefaults();

    // Replace the main tree by what the text holds. On failure, oMessage says
    // why, oLine counts the lines before the failing one, and the tree keeps
    // what was read before it. Both outputs may be null.
    BOOL BuildFromFile(const char *iFileName, int *oLine, XString *oMessage);
    BOOL BuildFromText(const char *iText, int *oLine, XString *oMessage);
    // FALSE when the name is null or the file cannot be created.
    BOOL SaveToFile(const char *iFileName) const;

private:
    template <class V>
    BOOL AddTo(const char *iSection, const char *iName, V iValue, YxConfigEntry **oExisting);
    template <class V> BOOL AddDefault(const char *iSection, const char *iName, V iValue);
    YxConfigSection *Defaults();
    // The root or its direct sub-section of that name.
    static YxConfigSection *TopSection(YxConfigSection *iRoot, const char *iName);

    YxConfigSection *m_Root;
    YxConfigSection *m_Defaults = nullptr;
    WORD m_Step;
};
