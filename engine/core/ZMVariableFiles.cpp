// Variable files, and the variables and representation types saved with compositions.
#include "engine/core/ZMBehaviorLibraryLink.h"
#include "engine/core/ZMEngine.h"
#include "engine/core/ZMFileLink.h"
#include "engine/core/ZMVariableManager.h"
#include "engine/persistence/ZMStateChunk.h"
#include "foundation/config/YxConfigStore.h"

#include <cstring>

namespace {

// SaveData writes this mark and LoadData seeks it. With another number, values in compositions
// already saved would no longer be found, and LoadData would still return ZMERR_OK.
constexpr DWORD kChunkIdentifier = 0x98CC3CC9;
// The section that AddEntry uses for names without a slash.
const char kNoCategory[] = "No Category";

// Compares the characters, not the pointers, and passes over null entries. The list itself must
// not be null; Import tests that first.
BOOL IsListed(const XArray<const char *> *iNames, const XString &iName) {
    for (const char *const *name = iNames->Begin(); name != iNames->End(); ++name)
        if (*name && iName == *name)
            return TRUE;
    return FALSE;
}

// Read-only overrides saved, and ZM_VARIABLE_SAVEDIFMODIFIED only narrows it: flags 4 are saved,
// 12 only while the value differs from its default, and 8 alone or 5 not at all.
BOOL IsSavedWithComposition(ZMVariable *iVariable) {
    ZMDWORD flags = iVariable->GetFlags();
    if (!(flags & ZM_VARIABLE_SAVED) || (flags & ZM_VARIABLE_READONLY))
        return FALSE;
    return !(flags & ZM_VARIABLE_SAVEDIFMODIFIED) || iVariable->IsModified();
}

void AddEntry(YxConfigStore &ioStore, const char *iName, ZMVariable *iVariable) {
    // Splits at the last slash: "Video/Screen/Width" becomes the entry "Width" in the section
    // "Video/Screen". Import joins the two parts with a slash again.
    const char *slash = strrchr(iName, '/');
    XString section = slash ? XString(iName, static_cast<int>(slash - iName)) : XString(kNoCategory);
    XString value;
    iVariable->GetAsString(value);
    ioStore.AddEntry(section.CStr(), slash ? slash + 1 : iName, value.CStr());
}

// A count, then each name followed by what iWrite writes of its value.
template <class Write>
void WriteSavedValues(ZMStateChunk *iChunk, const XArray<const char *> &iNames, Write iWrite) {
    // ReadSavedValues reads this same layout, so the two templates must change together.
    iChunk->WriteInt(iNames.Size());
    for (const char *const *name = iNames.Begin(); name != iNames.End(); ++name) {
        iChunk->WriteString(*name);
        iWrite(*name);
    }
}

// The count comes from the file: a read past the data ends the list.
template <class Apply>
void ReadSavedValues(ZMStateChunk *iChunk, ZMVariableManager &ioManager, Apply iApply) {
    int count = iChunk->ReadInt();
    for (int i = 0; i < count && !iChunk->HasReadError(); ++i) {
        XString name = iChunk->ReadString();
        // iApply has to consume exactly the value that follows the name, or the next name would be
        // read from the wrong place.
        iApply(name.CStr());
        ioManager.SetVariableSaved(name.CStr(), TRUE);
    }
}

} // namespace

// With a list, names that belong to no variable are skipped; with null, the whole table is written
// except read-only variables.
BOOL ZMVariableManager::Export(const char *iFileName, const XArray<const char *> *iNames) {
    YxConfigStore store(4);
    if (iNames) {
        for (const char *const *name = iNames->Begin(); name != iNames->End(); ++name)
            if (ZMVariable *variable = GetVariable(*name))
                AddEntry(store, *name, variable);
    } else {
        for (VariableTable::Iterator it = m_Variables.Begin(); it != m_Variables.End(); ++it)
            if (!(it->value->GetFlags() & ZM_VARIABLE_READONLY))
                AddEntry(store, it->key, it->value);
    }
    return store.SaveToFile(iFileName);
}

BOOL ZMVariableManager::Import(const char *iFileName, const XArray<const char *> *iNames) {
    // An empty list selects nothing and succeeds without opening the file, whereas a null list
    // selects every entry.
    if (iNames && iNames->Size() == 0)
        return TRUE;
    YxConfigStore store(4);
    if (!store.BuildFromFile(iFileName, nullptr, nullptr) || store.GetNumberOfSections() == 0)
        return FALSE;
    YxConfigSectionIterator sections = store.BeginSections();
    while (YxConfigSection *section = store.NextSection(sections)) {
        YxConfigEntryIterator entries = section->BeginEntries();
        while (YxConfigEntry *entry = section->NextEntry(entries)) {
            XString name(section->GetName());
            name += "/";
            name += entry->GetName();
            // The result for a single value is not looked at: an entry that is refused does not
            // stop the import or change its return value.
            if (!iNames || IsListed(iNames, name))
                SetValueFromString(name.CStr(), entry->GetValue());
        }
    }
    return TRUE;
}

int ZMVariableManager::ImportExport(BOOL iExport, const XArray<const char *> *iNames) {
    if (iExport)
        Export(m_VariableFileName.CStr(), iNames);
    else
        Import(m_VariableFileName.CStr(), iNames);
    return 0;
}

int ZMVariableManager::SetVariableFileName(const char *iFileName) {
    if (!iFileName || !*iFileName) {
        m_VariableFileName = "";
        return 0;
    }
    // Stored before the import, because ImportExport takes the file name from this member. Setting
    // a name thus applies the file's values at once, while an empty name only forgets the file.
    m_VariableFileName = iFileName;
    ImportExport(FALSE, nullptr);
    return 0;
}

ZMStateChunk *ZMVariableManager::SaveData(ZMFile *iFile) {
    // One list per type, indexed by type minus ZM_VARIABLE_INT: integers 0, floats 1, strings 2. A
    // further type would need a longer array here and its own list in both SaveData and LoadData.
    XArray<const char *> saved[3];
    if (ZMFileHoldsLevel(iFile))
        for (VariableTable::Iterator it = m_Variables.Begin(); it != m_Variables.End(); ++it)
            if (IsSavedWithComposition(it->value))
                saved[it->value->GetType() - ZM_VARIABLE_INT].PushBack(it->key);
    // Counted whether or not the file holds a level, so registered types alone are enough to
    // produce a chunk.
    int representations = m_RepresentationTypes.Size();
    if (saved[0].Size() + saved[1].Size() + saved[2].Size() + representations == 0)
        return nullptr;
    ZMStateChunk *chunk = ZMCreateStateChunk(0, iFile);
    chunk->StartWrite();
    chunk->WriteIdentifier(kChunkIdentifier);
    // The lists follow in the fixed order integers, floats, strings, then representation types. An
    // empty list still writes its count of 0, which keeps the reader in step.
    WriteSavedValues(chunk, saved[0], [&](const char *iName) {
        int value = 0;
        GetValue(iName, value);
        chunk->WriteInt(value);
    });
    WriteSavedValues(chunk, saved[1], [&](const char *iName) {
        float value = 0;
        GetValue(iName, value);
        chunk->WriteFloat(value);
    });
    WriteSavedValues(chunk, saved[2], [&](const char *iName) {
        XString value;
        GetValue(iName, value);
        chunk->WriteString(value.CStr());
    });
    chunk->WriteInt(representations);
    for (auto it = m_RepresentationTypes.Begin(); it != m_RepresentationTypes.End(); ++it) {
        chunk->WriteString(it->key.CStr());
        chunk->WriteGuid(it->value);
    }
    chunk->CloseChunk();
    return chunk;
}

ZMERROR ZMVariableManager::LoadData(ZMStateChunk *iChunk, ZMFile *iFile) {
    // Done before the chunk is tested, so a level saved without a chunk also resets the variables,
    // and before the reads, so that the loaded values are not overwritten.
    if (ZMFileHoldsLevel(iFile))
        ResetVariables(3);
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    iChunk->StartRead();
    if (!iChunk->SeekIdentifier(kChunkIdentifier))
        return ZMERR_OK;
    // The value is read as an argument of SetValue, so it is consumed whatever SetValue does with
    // the name.
    ReadSavedValues(iChunk, *this, [&](const char *iName) { SetValue(iName, iChunk->ReadInt()); });
    ReadSavedValues(iChunk, *this, [&](const char *iName) { SetValue(iName, iChunk->ReadFloat()); });
    ReadSavedValues(iChunk, *this, [&](const char *iName) { SetValue(iName, iChunk->ReadString().CStr()); });
    int count = iChunk->ReadInt();
    for (int i = 0; i < count && !iChunk->HasReadError(); ++i) {
        XString representation = iChunk->ReadString();
        ZMGUID guid = iChunk->ReadGuid();
        // The error is tested again because the loop's test came before these two reads; a pair
        // cut short is not registered. A type that is already known keeps its present GUID.
        if (!iChunk->HasReadError() && !m_RepresentationTypes.FindPtr(representation))
            RegisterRepresentationType(representation.CStr(), guid);
    }
    return ZMERR_OK;
}

ZMERROR ZMVariableManager::PostClearAll() {
    // Nothing is touched, not even the variables' flags, once the context is no longer live.
    if (!ZMIsContextLive(m_Context))
        return ZMERR_OK;
    for (VariableTable::Iterator it = m_Variables.Begin(); it != m_Variables.End(); ++it) {
        ZMDWORD flags = it->value->GetFlags();
        // Takes back the saved mark unless ZM_VARIABLE_SAVEDIFMODIFIED goes with it: flags 4
        // become 0, 12 stay 12.
        if ((flags & ZM_VARIABLE_SAVED) && !(flags & ZM_VARIABLE_SAVEDIFMODIFIED))
            it->value->ModifyFlags(0, ZM_VARIABLE_SAVED);
    }
    // Applies the variable file again, if one is set, with no list and therefore for all its
    // entries.
    if (m_VariableFileName.Length() > 0)
        ImportExport(FALSE, nullptr);
    const ZMBehaviorLibraryLink *link = ZMGetBehaviorLibraryLink();
    for (auto it = m_RepresentationTypes.Begin(); it != m_RepresentationTypes.End(); ++it)
        if (link && link->UnregisterParameterType)
            link->UnregisterParameterType(m_Context, it->value);
    // Cleared after the loop, which still needs the GUIDs for unregistering.
    m_RepresentationTypes.Clear();
    return ZMERR_OK;
}
