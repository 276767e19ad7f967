#pragma once
// The engine's one registry of plug-ins: readers, managers, building-block
// libraries, render engines and extensions, filed by category. The player
// registers every plug-in of the program statically; module-based hosts may
// load plug-ins from shared libraries that export the plug-in entry points.
// The manager runs each plug-in's initialisation and exit for every context
// and makes readers by file extension or by GUID.
//
// Process wide, made before the program's start-up code runs; use it on the
// main thread. Loader threads make readers too: finding and making a reader,
// and adding or removing entries and categories, hold the manager's lock.

#include "engine/core/ZMErrors.h"
#include "engine/core/ZMFileExtension.h"
#include "engine/core/ZMTypes.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XBitArray.h"
#include "foundation/containers/XClassArray.h"
#include "foundation/containers/XString.h"
#include "foundation/system/YxMutex.h"

class ZMObjectArray;
class ZMParameter;
class ZMObjectDeclaration;
class ZMReader;
class YxSubFile;

typedef XArray<ZMObjectDeclaration *> XObjectDeclarationArray;

typedef ZMERROR (*ZMPLUGINFCT)(ZMContext *iContext);
// Appends the library's building-block declarations.
typedef void (*ZMDECLARATIONFCT)(XObjectDeclarationArray *oDeclarations);
// A new reader of the plug-in at that position of its module, or null.
typedef ZMReader *(*ZMREADERCREATEFCT)(int iPosition);
// A rasterizer-information function: fills the description it is given.
typedef void (*ZMRASTERIZERINFOFCT)(void *oDescription);

// The fixed category indices, in the order the start-up adds them.
enum ZM_PLUGIN_CATEGORY {
    ZM_PLUGIN_BITMAP_READER = 0,
    ZM_PLUGIN_SOUND_READER = 1,
    ZM_PLUGIN_MODEL_READER = 2,
    ZM_PLUGIN_MANAGER_DLL = 3,
    ZM_PLUGIN_BEHAVIOR_DLL = 4,
    ZM_PLUGIN_RENDERENGINE_DLL = 5,
    ZM_PLUGIN_MOVIE_READER = 6,
    ZM_PLUGIN_EXTENSION_DLL = 7,
};

// The input manager, left out of contexts started with "Disable Input".
constexpr ZMGUID ZM_INPUTMANAGER_GUID(0xF787C904, 0);

// What a plug-in says of itself.
struct ZMPluginInfo {
    ZMGUID m_GUID;
    ZMFileExtension m_Extension;
    XString m_Description;
    XString m_Author;
    XString m_Summary;
    DWORD m_Version = 0;
    ZMPLUGINFCT m_InitInstanceFct = nullptr;
    // The category index.
    int m_Type = 0;
    ZMPLUGINFCT m_ExitInstanceFct = nullptr;
};

struct ZMPluginReaderData {
    ZMGUID m_OptionsGuid;
    int m_OptionCount = 0;
    ZMDWORD m_ReaderFlags = 0;
    ZMREADERCREATEFCT m_GetReaderFct = nullptr;
};

// One registered plug-in. Copies own their reader data and prototype list.
struct ZMPluginEntry {
    int m_PluginDllIndex = 0;
    int m_PositionInDll = 0;
    ZMPluginInfo m_PluginInfo;
    // Readers (categories 0, 1, 2 and 6) only.
    ZMPluginReaderData *m_ReadersInfo = nullptr;
    // Building-block libraries only: the GUIDs of their declarations.
    XArray<ZMGUID> *m_BehaviorsInfo = nullptr;
    BOOL m_Active = FALSE;
    int m_IndexInCategory = 0;
    BOOL m_NeededByFile = FALSE;

    ZMPluginEntry() = default;
    ZMPluginEntry(const ZMPluginEntry &iOther);
    ZMPluginEntry &operator=(const ZMPluginEntry &iOther);
    ~ZMPluginEntry();
};

struct ZMPluginCategory {
    XString m_Name;
    // Owned by the manager, in registration order.
    XArray<ZMPluginEntry *> m_Entries;
};

struct ZMPluginLibrary {
    XString m_DllFileName;
    // Null for a module linked into the program, and after unloading.
    void *m_DllInstance = nullptr;
    int m_PluginInfoCount = 0;
};

// One category's part of a file's plug-in dependencies.
struct ZMPluginDependencies {
    int m_PluginCategory = 0;
    XArray<ZMGUID> m_Guids;
    // Bit i: GUID i was found when the file was read.
    XBitArray m_ValidGuids;
};

// A building block of a file being saved: its prototype, the position of
// its library in the building-block category, the managers it needs.
struct ZMFileBuildingBlock {
    ZMGUID m_Prototype;
    int m_PluginIndex = -1;
    XArray<ZMGUID> m_Managers;
};

// What a file being saved tells the plug-in manager of what it holds.
struct ZMFileDependencySources {
    XArray<const char *> m_IncludedFiles;
    // The plug-ins that registered the types of its parameters.
    XArray<ZMPluginEntry *> m_ParameterPlugins;
    XClassArray<ZMFileBuildingBlock> m_BuildingBlocks;
    // The managers whose data it saves.
    XArray<ZMGUID> m_Managers;
    // The context whose objects and attribute types it saves.
    ZMContext *m_Context = nullptr;
};

class ZMPluginManager {
public:
    ZMPluginManager();
    virtual ~ZMPluginManager();
    ZMPluginManager(const ZMPluginManager &) = delete;
    ZMPluginManager &operator=(const ZMPluginManager &) = delete;

    // Appended by the host before the render engine starts; read by it.
    XArray<ZMRASTERIZERINFOFCT> &GetRasterizerInfoFunctions() { return m_RasterizerInfoFunctions; }

    // Categories and entries. A category of -1 means all, in index order.
    // -1 for a null or empty name; an existing name gives its index.
    int AddCategory(const char *iName);
    // Exact comparison; -1 when none.
    int GetCategoryIndex(const char *iName) const;
    int GetCategoryCount() const { return m_PluginCategories.Size(); }
    // The arguments are not checked.
    int GetPluginCount(int iCategory) const { return m_PluginCategories[iCategory].m_Entries.Size(); }
    ZMPluginEntry *GetPluginEntry(int iCategory, int iPosition) const {
        return m_PluginCategories[iCategory].m_Entries[iPosition];
    }
    int GetLibraryCount() const { return m_PluginDlls.Size(); }
    ZMPluginLibrary *GetLibrary(int iIndex) { return &m_PluginDlls[iIndex]; }
    // Exact comparison; null when none.
    ZMPluginLibrary *FindLibrary(const char *iName, int *oIndex = nullptr);
    // In category 4 a building block's own GUID also resolves to the library
    // that declared it.
    ZMPluginEntry *FindPluginByGuid(ZMGUID iGuid, int iCategory = -1) const;
    // Sets the needed-by-file flag of the first entry with the GUID.
    void FlagPluginNeeded(ZMGUID iGuid, int iCategory);
    // Fills the dependency table of a file being saved (through the file's
    // link) with the plug-ins its readers, parameters, building blocks and
    // managers need; the needed-by-file flags keep the answer.
    void ComputeFileDependencies(ZMFile *iFile);
    // Files a copy of the entry in the category; its new position.
    int AddPluginEntry(int iCategory, const ZMPluginEntry &iEntry);
    // A building-block library's declarations go with its entry.
    ZMERROR RemovePluginEntry(int iCategory, int iPosition);
    ZMERROR RemoveCategory(int iCategory);

    // Static registration: each plug-in of a module, then the module itself.
    // The info's type must be a valid category index; nothing for a null info.
    void RegisterStaticPlugin(int iPosition, ZMPluginInfo *iInfo, ZMDECLARATIONFCT iDeclarations,
                              ZMREADERCREATEFCT iCreateReader);
    void RegisterStaticLibrary(const char *iName, int iPluginCount);

    // Building-block declarations, kept in the behavior library's registry
    // (nothing is filed before it starts). Files what the function declares,
    // as declared by the entry, and lists in the entry the GUIDs it added; a
    // GUID filed already is updated only by a declaration of the same name
    // and a greater version. Nothing for no function.
    void RegisterDeclarations(ZMDECLARATIONFCT iDeclarations, ZMPluginEntry *ioEntry);
    // The same with the module's "RegisterBehaviorDeclarations", or else its
    // "RegisterTARQExtensions"; nothing when it has neither.
    void RegisterLibraryDeclarations(void *iModule, ZMPluginEntry *ioEntry);
    // Removes every declaration of the library entry of that index in
    // category; behaviors built from them in every context lose their functions.
    void RemovePluginDeclarations(int iIndexInCategory);

    // Readers. A given category falls back to its "*" reader; -1 has no fall-back.
    ZMPluginEntry *FindReaderPlugin(const ZMFileExtension *iExtension, int iCategory) const;
    // Through the entry's module: a statically registered reader gives none.
    ZMReader *CreateReader(const ZMGUID *iGuid, int iCategory);
    ZMReader *CreateReaderByExtension(const ZMFileExtension *iExtension, int iCategory);
    // The preferred reader when it can be made, else one for the extension.
    // The caller releases the reader.
    ZMReader *GetBitmapReader(const ZMFileExtension &iExtension, const ZMGUID *iPreferred = nullptr);
    ZMReader *GetSoundReader(const ZMFileExtension &iExtension, const ZMGUID *iPreferred = nullptr);
    ZMReader *GetModelReader(const ZMFileExtension &iExtension, const ZMGUID *iPreferred = nullptr);
    ZMReader *GetMovieReader(const ZMFileExtension &iExtension, const ZMGUID *iPreferred = nullptr);
    // Loads through the model reader of the name's extension, from an archive
    // entry when the path manager names one.
    ZMERROR Load(ZMContext *iContext, const char *iFileName, ZMObjectArray *oObjects, ZMDWORD iFlags,
                 ZMObject *iExtra = nullptr, const ZMGUID *iReader = nullptr);
    ZMERROR Save(ZMContext *iContext, const char *iFileName, ZMObjectArray *iObjects, ZMDWORD iFlags,
                 const ZMGUID *iReader = nullptr);

    // Reader option values, packed member after member in the order of the
    // reader's options structure type (registered for the context that was
    // initialised last). A new parameter "Temp" holding the values, for the
    // reader of that GUID when given, else for the extension; null when
    // there is no such reader or its options have no structure type.
    ZMParameter *CreateReaderOptionsParameter(ZMContext *iContext, const void *iPackedValues,
                                              const ZMFileExtension *iExtension,
                                              const ZMGUID *iReader = nullptr);
    // Writes the parameter's member values packed into the buffer, which
    // holds them all: 1, or 0 when it is not a structure.
    int ReadReaderOptions(ZMContext *iContext, void *oPackedValues, ZMParameter *iParameter);

    // Contexts.
    void InitializePlugins(ZMContext *iContext);
    void ExitPlugins(ZMContext *iContext);
    void InitializePlugin(ZMPluginEntry *iEntry, ZMContext *iContext);
    void ExitPlugin(ZMPluginEntry *iEntry, ZMContext *iContext);

    // Modules: shared libraries exporting "ZMGetPluginInfo" (required),
    // "ZMGetPluginInfoCount", "ZMGetReader" and "RegisterBehaviorDeclarations"
    // (or "RegisterTARQExtensions"). -1 for a null path,
    // ZMERR_ALREADYPRESENT for a module loaded already, ZMERR_INVALIDPLUGIN
    // for one that cannot be loaded or describes no plug-in.
    ZMERROR LoadPluginLibrary(const char *iPath);
    // -1 when the module is loaded already or cannot be loaded.
    ZMERROR ReloadPluginLibrary(int iIndex);
    // Ends its plug-ins in every context; the entries stay. -1 when not loaded.
    ZMERROR UnloadPluginLibrary(int iIndex);
    // Loads every "*.so" below the folder. This runs any module put there: a
    // host calls it only for a folder it trusts; the player never does.
    int ParsePluginDirectory(const char *iDirectory);

    // Deletes every entry and empties the categories and the library list.
    void Clean();
    // Removes the declarations of the loaded modules, unloads them, then
    // cleans; calls no exit function.
    void ReleaseAllPlugins();

private:
    void FlagIncludedFileReader(const char *iFileName);
    // The plug-in that made the reader; nothing for none.
    void FlagReaderPlugin(ZMReader *iReader);
    // The readers the images of the file's objects of exactly the class
    // need: their movies' or their save formats'. TRUE when one of them
    // follows the context's global save format.
    BOOL FlagImageReaders(ZMFile *iFile, ZM_CLASSID iClass);
    void FlagAttributePlugins(ZMContext *iContext);
    // No fall-back to the declarations.
    ZMPluginEntry *FindEntryByGuid(ZMGUID iGuid, int iCategory) const;
    // Deletes the entry, with its declarations for a building-block library.
    void DeleteEntry(ZMPluginEntry *iEntry);
    ZMPluginEntry *NewEntry(int iLibrary, int iPosition, const ZMPluginInfo &iInfo) const;
    // Calls the module's entry point for every position; the entries filed.
    int RegisterModulePlugins(void *iModule, int iLibrary, int iCount);
    // Files the loaded module's plug-ins and starts them in every context.
    ZMERROR AddModule(const char *iPath, void *iModule);
    void ForEachContext(ZMPluginEntry *iEntry, BOOL iInitialize);
    // A building-block library's declarations, before its module goes.
    void RemoveModuleDeclarations(ZMPluginEntry *ioEntry);
    // The structure type of a reader's options, one member per option
    // description ("kind:name" or "kind:name:values"; "Flags" and "Enum"
    // kinds get a hidden type of their own), through the behavior library.
    void RegisterReaderOptionsType(ZMPluginEntry *ioEntry, ZMReader *iReader, ZMContext *iContext);
    // Unregisters it with the enumeration and flags types of its members.
    void UnregisterReaderOptionsType(ZMPluginEntry *ioEntry, ZMContext *iContext);

    // Recursive: a removal deletes entries through the locked calls.
    mutable YxMutex m_Lock;
    XArray<ZMRASTERIZERINFOFCT> m_RasterizerInfoFunctions;
    XClassArray<ZMPluginCategory> m_PluginCategories;
    XClassArray<ZMPluginLibrary> m_PluginDlls;
};

// The process's plug-in manager.
ZMPluginManager *ZMGetPluginManager();
// The entry whose initialisation is running, null otherwise. Types and
// attributes registered meanwhile remember it as their creator.
ZMPluginEntry *ZMGetCurrentPlugin();

// The start-up's path set-up: the start path becomes the program's folder,
// the plug-in path that folder and "Plugins".
void ZMSetupPluginPaths();
