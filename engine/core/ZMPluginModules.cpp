// Plug-ins loaded from shared libraries through their exported entry points.
#include "engine/core/ZMContext.h"
#include "engine/core/ZMEngine.h"
#include "engine/core/ZMPluginManager.h"
#include "foundation/files/YxDirectoryWalker.h"
#include "foundation/system/YxOperatingSystem.h"
#include "foundation/system/YxSharedLibrary.h"

namespace {

typedef int (*InfoCountFct)();
typedef ZMPluginInfo *(*InfoFct)(int iPosition);

// These names are looked up in the loaded module, so they must match its exported symbols letter
// for letter.
const char kInfoCount[] = "ZMGetPluginInfoCount";
const char kInfo[] = "ZMGetPluginInfo";
// CreateReader in the reader code spells this name again as a literal, so the two must change
// together.
const char kReader[] = "ZMGetReader";
const char kDeclarations[] = "RegisterBehaviorDeclarations";
// The older name of the same entry point.
const char kOldDeclarations[] = "RegisterTARQExtensions";

// Borrows the handle through a temporary wrapper. The cast checks nothing, so T must be the real
// signature of the exported function, and the pointer is dead once the module is unloaded. A
// missing export gives null, which callers have to test.
template <class T> T Function(void *iModule, const char *iName) {
    YxSharedLibrary module;
    module.Attach(iModule);
    return reinterpret_cast<T>(module.GetFunctionPtr(iName));
}

// A module without the count function is taken to hold one plug-in, at position 0.
int PluginCount(void *iModule) {
    InfoCountFct count = Function<InfoCountFct>(iModule, kInfoCount);
    return count ? count() : 1;
}

// The handle is dead after this call, so a caller that stored it in m_PluginDlls must clear it
// there too.
void Unload(void *iModule) {
    YxSharedLibrary module;
    module.Attach(iModule);
    module.ReleaseLibrary();
}

// The reader creation function of the module, for the entry's category.
void AttachModuleReader(ZMPluginEntry *ioEntry, void *iModule) {
    // Entries without reader information are left alone. A module that does not export the
    // function leaves null here, which CreateReaderByExtension tests before calling.
    if (ioEntry->m_ReadersInfo)
        ioEntry->m_ReadersInfo->m_GetReaderFct = Function<ZMREADERCREATEFCT>(iModule, kReader);
}

} // namespace

// The older name is tried only when the first lookup fails, so a module that exports both has only
// the newer function used. When neither exists, RegisterDeclarations receives null.
void ZMPluginManager::RegisterLibraryDeclarations(void *iModule, ZMPluginEntry *ioEntry) {
    ZMDECLARATIONFCT declarations = Function<ZMDECLARATIONFCT>(iModule, kDeclarations);
    if (!declarations)
        declarations = Function<ZMDECLARATIONFCT>(iModule, kOldDeclarations);
    RegisterDeclarations(declarations, ioEntry);
}

// Acts on behavior entries only. Both callers run it before the module is released.
void ZMPluginManager::RemoveModuleDeclarations(ZMPluginEntry *ioEntry) {
    if (ioEntry->m_PluginInfo.m_Type != ZM_PLUGIN_BEHAVIOR_DLL)
        return;
    RemovePluginDeclarations(ioEntry->m_IndexInCategory);
    // Filed again, and listed again, when the module comes back.
    if (ioEntry->m_BehaviorsInfo)
        ioEntry->m_BehaviorsInfo->Clear();
}

// Stops at the first index that yields no context, and runs the plug-in's start or exit step once
// for each context before that.
void ZMPluginManager::ForEachContext(ZMPluginEntry *iEntry, BOOL iInitialize) {
    for (int i = 0; ZMContext *context = ZMGetContextByIndex(i); ++i) {
        if (iInitialize)
            InitializePlugin(iEntry, context);
        else
            ExitPlugin(iEntry, context);
    }
}

// Returns how many records were filed, which can be less than iCount. The position kept in an
// entry is the record's place in the module, not its rank among the filed ones: of three records
// with the middle one null, the entries get positions 0 and 2 and the result is 2. The info
// function must exist, which LoadPluginLibrary checks beforehand.
int ZMPluginManager::RegisterModulePlugins(void *iModule, int iLibrary, int iCount) {
    InfoFct info = Function<InfoFct>(iModule, kInfo);
    int filed = 0;
    for (int position = 0; position < iCount; ++position) {
        ZMPluginInfo *record = info(position);
        // A record naming no category is not a plug-in this engine can file.
        if (!record || record->m_Type < 0 || record->m_Type >= GetCategoryCount())
            continue;
        ZMPluginEntry *entry = NewEntry(iLibrary, position, *record);
        // The reader function and the declarations are set on the temporary entry before it is
        // added, because that object is deleted right after AddPluginEntry.
        AttachModuleReader(entry, iModule);
        if (record->m_Type == ZM_PLUGIN_BEHAVIOR_DLL)
            RegisterLibraryDeclarations(iModule, entry);
        AddPluginEntry(record->m_Type, *entry);
        delete entry;
        ++filed;
    }
    return filed;
}

ZMERROR ZMPluginManager::LoadPluginLibrary(const char *iPath) {
    if (!iPath)
        return ZMERR_INVALIDPARAMETER;
    int existing = -1;
    // A known path keeps its slot in m_PluginDlls, so the library index held by its entries stays
    // valid. If its handle is still set the call is refused; if it was unloaded, the slot is
    // loaded again.
    if (ZMPluginLibrary *library = FindLibrary(iPath, &existing))
        return library->m_DllInstance ? ZMERR_ALREADYPRESENT : ReloadPluginLibrary(existing);
    YxSharedLibrary module;
    if (!module.Load(iPath))
        return ZMERR_INVALIDPLUGIN;
    // Without the info function no record can be read, so the module is released before anything
    // is filed.
    if (!module.GetFunctionPtr(kInfo)) {
        module.ReleaseLibrary();
        return ZMERR_INVALIDPLUGIN;
    }
    try {
        return AddModule(iPath, module.GetHandle());
    } catch (...) {
        return ZMERR_INVALIDPLUGIN;
    }
}

ZMERROR ZMPluginManager::AddModule(const char *iPath, void *iModule) {
    int count = PluginCount(iModule);
    // The entries are filed with the index the library will have, before its slot exists, so
    // nothing else may add a library until RegisterStaticLibrary below.
    int library = m_PluginDlls.Size();
    // Notes each category's size before filing, so that only the new entries are initialised
    // later. If a category grows from 3 to 5, entries 3 and 4 are initialised.
    XArrayInt firstNew;
    for (int c = 0; c < GetCategoryCount(); ++c)
        firstNew.PushBack(GetPluginCount(c));
    // No usable record means no slot is made, and the module is unloaded at once.
    if (RegisterModulePlugins(iModule, library, count) == 0) {
        Unload(iModule);
        return ZMERR_INVALIDPLUGIN;
    }
    RegisterStaticLibrary(iPath, count);
    // The handle is stored before the contexts are visited, so plug-in start code already finds
    // its library marked as loaded.
    m_PluginDlls[library].m_DllInstance = iModule;
    for (int c = 0; c < GetCategoryCount(); ++c)
        for (int i = firstNew[c]; i < GetPluginCount(c); ++i)
            ForEachContext(GetPluginEntry(c, i), TRUE);
    return ZMERR_OK;
}

// Refreshes the entries already filed for this library and adds none: records beyond those entries
// are not picked up. Requires a slot whose handle is null.
ZMERROR ZMPluginManager::ReloadPluginLibrary(int iIndex) {
    if (iIndex < 0 || iIndex >= m_PluginDlls.Size())
        return ZMERR_INVALIDPARAMETER;
    ZMPluginLibrary &library = m_PluginDlls[iIndex];
    if (library.m_DllInstance)
        return ZMERR_INVALIDPARAMETER;
    YxSharedLibrary module;
    if (!module.Load(library.m_DllFileName.CStr()))
        return ZMERR_INVALIDPARAMETER;
    library.m_DllInstance = module.GetHandle();
    InfoFct info = Function<InfoFct>(library.m_DllInstance, kInfo);
    int count = info ? PluginCount(library.m_DllInstance) : 0;
    for (int c = 0; c < GetCategoryCount(); ++c)
        for (int i = 0; i < GetPluginCount(c); ++i) {
            ZMPluginEntry *entry = GetPluginEntry(c, i);
            // A module that comes back with fewer plug-ins leaves the surplus entries as the
            // unload left them. With a count of 2, an entry at position 2 is skipped, while those
            // at 0 and 1 are refreshed.
            if (entry->m_PluginDllIndex != iIndex || entry->m_PositionInDll >= count)
                continue;
            ZMPluginInfo *record = info(entry->m_PositionInDll);
            // The entry stays in its category: a record naming another keeps the old one.
            if (!record || record->m_Type != c)
                continue;
            // Copying the record brings back the start and exit functions that UnloadPluginLibrary
            // cleared, so it must come before the contexts are visited.
            entry->m_PluginInfo = *record;
            AttachModuleReader(entry, library.m_DllInstance);
            if (c == ZM_PLUGIN_BEHAVIOR_DLL)
                RegisterLibraryDeclarations(library.m_DllInstance, entry);
            ForEachContext(entry, TRUE);
        }
    return ZMERR_OK;
}

// The entries stay filed, with the same library index and position, which is what lets
// ReloadPluginLibrary find and refill them.
ZMERROR ZMPluginManager::UnloadPluginLibrary(int iIndex) {
    if (iIndex < 0 || iIndex >= m_PluginDlls.Size() || !m_PluginDlls[iIndex].m_DllInstance)
        return ZMERR_INVALIDPARAMETER;
    for (int c = 0; c < GetCategoryCount(); ++c)
        for (int i = 0; i < GetPluginCount(c); ++i) {
            ZMPluginEntry *entry = GetPluginEntry(c, i);
            if (entry->m_PluginDllIndex != iIndex)
                continue;
            RemoveModuleDeclarations(entry);
            // The exit step runs while the module is loaded and before the pointers below are
            // cleared.
            ForEachContext(entry, FALSE);
            // Nothing of the module may be called once it is gone.
            entry->m_PluginInfo.m_InitInstanceFct = nullptr;
            entry->m_PluginInfo.m_ExitInstanceFct = nullptr;
            if (entry->m_ReadersInfo)
                entry->m_ReadersInfo->m_GetReaderFct = nullptr;
        }
    Unload(m_PluginDlls[iIndex].m_DllInstance);
    m_PluginDlls[iIndex].m_DllInstance = nullptr;
    return ZMERR_OK;
}

int ZMPluginManager::ParsePluginDirectory(const char *iDirectory) {
    if (!iDirectory)
        return 0;
    YxDirectoryWalker walker(iDirectory, "*.so", TRUE, FALSE);
    // The paths are gathered first, so the walk is over before any plug-in code runs.
    XArrayString files;
    while (const char *file = walker.Next())
        files.PushBack(XString(file));
    YxAddToPath(iDirectory);
    int loaded = 0;
    // Counts successes only: a library that is already loaded gives ZMERR_ALREADYPRESENT and is
    // not counted, while one that is reloaded is.
    for (int i = 0; i < files.Size(); ++i)
        if (LoadPluginLibrary(files[i].CStr()) == ZMERR_OK)
            ++loaded;
    return loaded;
}

void ZMPluginManager::ReleaseAllPlugins() {
    // The category test keeps the loop from asking for behavior plug-ins when the manager has too
    // few categories.
    for (int i = 0; ZM_PLUGIN_BEHAVIOR_DLL < GetCategoryCount() && i < GetPluginCount(ZM_PLUGIN_BEHAVIOR_DLL);
         ++i) {
        ZMPluginEntry *entry = GetPluginEntry(ZM_PLUGIN_BEHAVIOR_DLL, i);
        int library = entry->m_PluginDllIndex;
        if (library < m_PluginDlls.Size() && m_PluginDlls[library].m_DllInstance)
            RemoveModuleDeclarations(entry);
    }
    // Declarations have been removed above, while the modules were loaded. Clean comes last
    // because the loops still need the entries and library slots.
    for (ZMPluginLibrary *library = m_PluginDlls.Begin(); library != m_PluginDlls.End(); ++library)
        if (library->m_DllInstance) {
            Unload(library->m_DllInstance);
            library->m_DllInstance = nullptr;
        }
    Clean();
}
