/*
 * Keeps the registry of plug-ins and runs their initialisation and exit for each context.
 * Categories come first, then the plug-ins of a library, then the library itself, because an entry
 * stores the index its library is about to get. Entries are separate heap objects owned by their
 * category, so pointers to them survive the growth of the arrays but not a removal or Clean.
 * Adding and removing entries or categories takes the recursive lock; the look-ups take none of
 * their own. While an entry is initialised it is also the process-wide current plug-in.
 */
#include "engine/core/ZMPluginManager.h"

#include "engine/core/ZMBehaviorLibraryLink.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMEngine.h"
#include "engine/core/ZMEnginePaths.h"
#include "engine/core/ZMReader.h"
#include "foundation/files/YxPathSplitter.h"
#include "foundation/system/YxOperatingSystem.h"

#include <cstring>

namespace {

ZMPluginEntry *g_CurrentPlugin = nullptr;

BOOL IsReaderCategory(int iType) {
    return iType == ZM_PLUGIN_BITMAP_READER || iType == ZM_PLUGIN_SOUND_READER ||
           iType == ZM_PLUGIN_MODEL_READER || iType == ZM_PLUGIN_MOVIE_READER;
}

// Sets the current plug-in for the length of a scope.
class CurrentPluginScope {
public:
    // Scopes must not nest: the end of an inner one sets null, not the entry of the outer one.
    explicit CurrentPluginScope(ZMPluginEntry *iEntry) { g_CurrentPlugin = iEntry; }
    ~CurrentPluginScope() { g_CurrentPlugin = nullptr; }
    CurrentPluginScope(const CurrentPluginScope &) = delete;
    CurrentPluginScope &operator=(const CurrentPluginScope &) = delete;
};

} // namespace

// Assignment deletes the old reader data and GUID list first; that works on a new object because
// the member initialisers have already set both pointers to null.
ZMPluginEntry::ZMPluginEntry(const ZMPluginEntry &iOther) {
    *this = iOther;
}

ZMPluginEntry &ZMPluginEntry::operator=(const ZMPluginEntry &iOther) {
    // Without this test, a self-assignment would delete the data it is about to copy.
    if (this == &iOther)
        return *this;
    delete m_ReadersInfo;
    delete m_BehaviorsInfo;
    m_PluginDllIndex = iOther.m_PluginDllIndex;
    m_PositionInDll = iOther.m_PositionInDll;
    m_PluginInfo = iOther.m_PluginInfo;
    m_ReadersInfo = iOther.m_ReadersInfo ? new ZMPluginReaderData(*iOther.m_ReadersInfo) : nullptr;
    m_BehaviorsInfo = iOther.m_BehaviorsInfo ? new XArray<ZMGUID>(*iOther.m_BehaviorsInfo) : nullptr;
    m_Active = iOther.m_Active;
    m_IndexInCategory = iOther.m_IndexInCategory;
    m_NeededByFile = iOther.m_NeededByFile;
    return *this;
}

ZMPluginEntry::~ZMPluginEntry() {
    delete m_ReadersInfo;
    delete m_BehaviorsInfo;
}

ZMPluginManager::ZMPluginManager() {
    m_PluginCategories.Reserve(8);
}

ZMPluginManager::~ZMPluginManager() {
    Clean();
}

// The index follows from the order of the calls, so the fixed categories must be added in the
// order of their enumeration. Adding a name again changes nothing.
int ZMPluginManager::AddCategory(const char *iName) {
    YxMutexLock lock(m_Lock);
    if (!iName || !*iName)
        return -1;
    int existing = GetCategoryIndex(iName);
    if (existing >= 0)
        return existing;
    ZMPluginCategory category;
    category.m_Name = iName;
    m_PluginCategories.PushBack(category);
    return m_PluginCategories.Size() - 1;
}

int ZMPluginManager::GetCategoryIndex(const char *iName) const {
    if (!iName)
        return -1;
    for (int i = 0; i < m_PluginCategories.Size(); ++i)
        if (m_PluginCategories[i].m_Name == iName)
            return i;
    return -1;
}

// The pointer leads into the library array and may not outlive a change to that list. oIndex is
// written only on a hit.
ZMPluginLibrary *ZMPluginManager::FindLibrary(const char *iName, int *oIndex) {
    for (int i = 0; iName && i < m_PluginDlls.Size(); ++i)
        if (m_PluginDlls[i].m_DllFileName == iName) {
            if (oIndex)
                *oIndex = i;
            return &m_PluginDlls[i];
        }
    return nullptr;
}

// With eight categories, -1 searches 0 to 7, 4 searches only 4, and 9 finds nothing because the
// loop also stops at the category count.
ZMPluginEntry *ZMPluginManager::FindEntryByGuid(ZMGUID iGuid, int iCategory) const {
    int first = iCategory < 0 ? 0 : iCategory;
    int last = iCategory < 0 ? GetCategoryCount() - 1 : iCategory;
    for (int c = first; c <= last && c < GetCategoryCount(); ++c)
        for (int i = 0; i < GetPluginCount(c); ++i)
            if (GetPluginEntry(c, i)->m_PluginInfo.m_GUID == iGuid)
                return GetPluginEntry(c, i);
    return nullptr;
}

ZMPluginEntry *ZMPluginManager::FindPluginByGuid(ZMGUID iGuid, int iCategory) const {
    ZMPluginEntry *entry = FindEntryByGuid(iGuid, iCategory);
    // Only an explicit request for the behavior category goes on to the declarations; a search
    // through all categories (-1) ends here.
    if (entry || iCategory != ZM_PLUGIN_BEHAVIOR_DLL || iCategory >= GetCategoryCount())
        return entry;
    const ZMBehaviorLibraryLink *link = ZMGetBehaviorLibraryLink();
    int library = -1;
    if (!link || !link->GetObjectDeclarationPlugin ||
        !link->GetObjectDeclarationPlugin(iGuid, &library, nullptr))
        return nullptr;
    // Entries are never renumbered, so a removal can leave the index past the end.
    return library >= 0 && library < GetPluginCount(iCategory) ? GetPluginEntry(iCategory, library) : nullptr;
}

// Looks at the entries' own GUIDs only, so a building block's GUID does not flag its library;
// ComputeFileDependencies does that by index.
void ZMPluginManager::FlagPluginNeeded(ZMGUID iGuid, int iCategory) {
    if (ZMPluginEntry *entry = FindEntryByGuid(iGuid, iCategory))
        entry->m_NeededByFile = TRUE;
}

// The caller keeps its entry and must delete it itself. The category is not checked, and
// m_IndexInCategory is copied as it stands.
int ZMPluginManager::AddPluginEntry(int iCategory, const ZMPluginEntry &iEntry) {
    YxMutexLock lock(m_Lock);
    XArray<ZMPluginEntry *> &entries = m_PluginCategories[iCategory].m_Entries;
    entries.PushBack(new ZMPluginEntry(iEntry));
    return entries.Size() - 1;
}

// Later entries move down one position but keep m_IndexInCategory: after removing position 1 of
// three, the entry numbered 2 sits at position 1.
ZMERROR ZMPluginManager::RemovePluginEntry(int iCategory, int iPosition) {
    YxMutexLock lock(m_Lock);
    XArray<ZMPluginEntry *> &entries = m_PluginCategories[iCategory].m_Entries;
    ZMPluginEntry *entry = entries[iPosition];
    entries.EraseAt(iPosition);
    DeleteEntry(entry);
    return ZMERR_OK;
}

ZMERROR ZMPluginManager::RemoveCategory(int iCategory) {
    YxMutexLock lock(m_Lock);
    // Copies the pointers, since removing the category destroys its own list. Later categories
    // move down one index.
    XArray<ZMPluginEntry *> entries = m_PluginCategories[iCategory].m_Entries;
    m_PluginCategories.RemoveAt(m_PluginCategories.Begin() + iCategory);
    for (ZMPluginEntry **entry = entries.Begin(); entry != entries.End(); ++entry)
        DeleteEntry(*entry);
    return ZMERR_OK;
}

void ZMPluginManager::DeleteEntry(ZMPluginEntry *iEntry) {
    // Its blocks would otherwise resolve to whatever entry takes its index.
    if (iEntry->m_PluginInfo.m_Type == ZM_PLUGIN_BEHAVIOR_DLL)
        RemovePluginDeclarations(iEntry->m_IndexInCategory);
    delete iEntry;
}

ZMPluginEntry *ZMPluginManager::NewEntry(int iLibrary, int iPosition, const ZMPluginInfo &iInfo) const {
    ZMPluginEntry *entry = new ZMPluginEntry;
    entry->m_PluginDllIndex = iLibrary;
    entry->m_PositionInDll = iPosition;
    entry->m_PluginInfo = iInfo;
    // The count before filing is the position the entry will get, provided it is the next one
    // added to its category.
    entry->m_IndexInCategory = GetPluginCount(iInfo.m_Type);
    if (IsReaderCategory(iInfo.m_Type))
        entry->m_ReadersInfo = new ZMPluginReaderData;
    if (iInfo.m_Type == ZM_PLUGIN_BEHAVIOR_DLL)
        entry->m_BehaviorsInfo = new XArray<ZMGUID>;
    return entry;
}

void ZMPluginManager::RegisterStaticPlugin(int iPosition, ZMPluginInfo *iInfo, ZMDECLARATIONFCT iDeclarations,
                                           ZMREADERCREATEFCT iCreateReader) {
    if (!iInfo || iInfo->m_Type < 0 || iInfo->m_Type >= GetCategoryCount())
        return;
    // The library is listed only after its plug-ins: with two libraries present, these entries
    // store 2, the slot RegisterStaticLibrary fills next.
    ZMPluginEntry *entry = NewEntry(m_PluginDlls.Size(), iPosition, *iInfo);
    if (entry->m_ReadersInfo)
        entry->m_ReadersInfo->m_GetReaderFct = iCreateReader;
    // Must come before the entry is filed, because AddPluginEntry stores a copy and GUIDs added
    // later to this one would be lost with it.
    if (iInfo->m_Type == ZM_PLUGIN_BEHAVIOR_DLL)
        RegisterDeclarations(iDeclarations, entry);
    AddPluginEntry(iInfo->m_Type, *entry);
    delete entry;
}

void ZMPluginManager::RegisterStaticLibrary(const char *iName, int iPluginCount) {
    ZMPluginLibrary library;
    library.m_DllFileName = iName ? iName : "";
    library.m_PluginInfoCount = iPluginCount;
    m_PluginDlls.PushBack(library);
}

// Runs in category order, so managers (3) start before render engines (5).
void ZMPluginManager::InitializePlugins(ZMContext *iContext) {
    for (int c = 0; c < GetCategoryCount(); ++c)
        for (int i = 0; i < GetPluginCount(c); ++i)
            InitializePlugin(GetPluginEntry(c, i), iContext);
}

void ZMPluginManager::ExitPlugins(ZMContext *iContext) {
    for (int c = 0; c < GetCategoryCount(); ++c)
        for (int i = 0; i < GetPluginCount(c); ++i)
            ExitPlugin(GetPluginEntry(c, i), iContext);
}

void ZMPluginManager::InitializePlugin(ZMPluginEntry *iEntry, ZMContext *iContext) {
    if (!iEntry || !iContext)
        return;
    const ZMPluginInfo &info = iEntry->m_PluginInfo;
    // Leaves before anything is touched, so m_Active keeps its former value.
    if ((iContext->GetStartingFlags() & 2) && info.m_GUID == ZM_INPUTMANAGER_GUID)
        return;
    CurrentPluginScope current(iEntry);
    // Taken before the initialisation to see whether it added a manager: five before and five
    // after leaves the entry inactive.
    int managers = iContext->GetManagerCount();
    // Every render engine entry passes through here, but only the one whose index the context
    // chose is initialised and marked active.
    BOOL chosenRenderEngine = iEntry->m_IndexInCategory == iContext->GetRenderEngineIndex();
    if (info.m_InitInstanceFct && (info.m_Type != ZM_PLUGIN_RENDERENGINE_DLL || chosenRenderEngine))
        info.m_InitInstanceFct(iContext);
    if (info.m_Type == ZM_PLUGIN_MANAGER_DLL)
        iEntry->m_Active = iContext->GetManagerCount() != managers;
    else if (info.m_Type == ZM_PLUGIN_RENDERENGINE_DLL)
        iEntry->m_Active = chosenRenderEngine;
    else
        iEntry->m_Active = TRUE;
    ZMPluginReaderData *data = iEntry->m_ReadersInfo;
    // Makes a reader just to ask for its option count and capabilities, then releases it. The
    // position tells a function that serves several plug-ins which one is meant.
    ZMReader *reader = data && data->m_GetReaderFct ? data->m_GetReaderFct(iEntry->m_PositionInDll) : nullptr;
    if (reader) {
        data->m_OptionCount = reader->GetOptionCount();
        data->m_ReaderFlags = reader->GetCapabilities();
        // Runs while the entry is still the current plug-in, so the types it registers can be
        // traced to their creator.
        if (data->m_OptionCount != 0)
            RegisterReaderOptionsType(iEntry, reader, iContext);
        reader->Release();
    }
}

void ZMPluginManager::ExitPlugin(ZMPluginEntry *iEntry, ZMContext *iContext) {
    if (!iEntry || !iContext)
        return;
    // Called whatever m_Active says, so an exit function also runs for a render engine that was
    // not chosen.
    if (iEntry->m_PluginInfo.m_ExitInstanceFct)
        iEntry->m_PluginInfo.m_ExitInstanceFct(iContext);
    // A null options GUID means that no options type was registered, so there is none to remove.
    if (iEntry->m_ReadersInfo && !iEntry->m_ReadersInfo->m_OptionsGuid.IsNull())
        UnregisterReaderOptionsType(iEntry, iContext);
}

// Deletes the entries directly, not through DeleteEntry, so building-block declarations stay in
// the behavior library's registry.
void ZMPluginManager::Clean() {
    YxMutexLock lock(m_Lock);
    for (ZMPluginCategory *category = m_PluginCategories.Begin(); category != m_PluginCategories.End();
         ++category) {
        for (ZMPluginEntry **entry = category->m_Entries.Begin(); entry != category->m_Entries.End(); ++entry)
            delete *entry;
    }
    m_PluginCategories.Clear();
    m_PluginDlls.Clear();
}

ZMPluginManager *ZMGetPluginManager() {
    // Built on the first call and destroyed at program exit, where the destructor runs Clean.
    static ZMPluginManager manager;
    return &manager;
}

ZMPluginEntry *ZMGetCurrentPlugin() {
    return g_CurrentPlugin;
}

void ZMSetupPluginPaths() {
    char program[YX_MAX_PATH];
    YxGetModuleFileName(nullptr, program, YX_MAX_PATH);
    YxPathSplitter parts(program);
    // A reference to the shared text, so the assignments below change the start path itself. A
    // program "/opt/app/player" gives "/opt/app/" and the plug-in path "/opt/app/Plugins".
    XString &start = ZMStartPathText();
    start = parts.GetDrive();
    start += parts.GetDir();
    YxAddToPath(start.CStr());
    char plugins[YX_MAX_PATH];
    // The plug-in path is left empty when the join fails.
    ZMPluginPathText() = YxConcatPath(plugins, start.CStr(), "Plugins") ? plugins : "";
}
