#pragma once
// ZMFile: the composition file object a context creates for one load or one
// save. A composition (ZMO, ZCO, TMO, TMS) is a 64-byte header in two parts,
// a header block (object table, plug-in dependency table, extra values), a
// data block (the managers' and the objects' state chunks), both optionally
// zlib-compressed, and a tail of files stored inside it. Files of versions 0
// to 9 are read; version 8 is written.
//
// Files are outside input: every count and size read from one is checked
// against what the file holds, and a file that does not hold what it
// declares fails with ZMERR_INVALIDFILE.
//
// Loading: an open (OpenFile, OpenMemory, OpenStream) reads the headers,
// the object table and the dependency table, then EndLoad reads the data
// block, creates the objects, renumbers their references, gives the
// managers their data and loads the objects. Saving: StartSave, SaveObject
// for each object (objects add what they need from their PreSave), EndSave.
// Main thread only.

#include "engine/core/ZMFileHeaderInfo.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/core/ZMTypes.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XBitArray.h"
#include "foundation/containers/XClassArray.h"
#include "foundation/containers/XHashTable.h"
#include "foundation/containers/XString.h"

#include <new>

class YxMemoryMappedFile;
class YxStream;
class ZMDataStream;
class ZMFileWriter;
class ZMLoadClassTests;
class ZMObjectArray;

// Load flags.
enum ZM_FILE_LOADFLAGS : ZMDWORD {
    // Loaded object animations go to the character given to LinkObjectAnimations.
    ZM_FILE_LINKANIMATIONS = 0x01,
    // The application is asked about the name clashes left unresolved.
    ZM_FILE_ASKNAMECLASHES = 0x08,
    // The objects are created dynamic.
    ZM_FILE_DYNAMIC = 0x10,
    ZM_FILE_RESOLVECLASHES = 0x20,
    ZM_FILE_RESOLVECLASHES2 = 0x40,
    // The plug-ins the file needs are looked up (ZMERR_MISSINGPLUGINS).
    ZM_FILE_CHECKPLUGINS = 0x80,
    // Only behaviors are read and loaded; no manager receives data.
    ZM_FILE_ONLYBEHAVIORS = 0x100,
};

// Write mode bits: either compression bit compresses the blocks.
constexpr ZMDWORD ZM_FILE_COMPRESSED = 0x01 | 0x08;
constexpr ZMDWORD ZM_FILE_NOTHUMBNAIL = 0x04;

// What a load does with an entry.
enum ZM_FILE_ACTION {
    ZM_FILEACTION_NEW = 0,
    // A new object under a name made unique.
    ZM_FILEACTION_RENAMED = 1,
    // An existing object of the same name and class, loaded again.
    ZM_FILEACTION_RELOADED = 2,
    // An existing object kept as it is (also a resolved shortcut).
    ZM_FILEACTION_KEPT = 3,
};

// The format's fixed values.
constexpr DWORD ZM_FILE_ENGINEVERSION = 0x26052005;
constexpr DWORD ZM_FILE_VERSION = 8;
constexpr DWORD ZM_FILE_HIGHESTVERSION = 9;
// Bit 31 of a saved id: the object was saved as a reference only.
constexpr DWORD ZM_FILE_SHORTCUT = 0x80000000;
// The highest object index a file may declare: the load's remap table has
// one entry per index.
constexpr DWORD ZM_FILE_MAXOBJECTINDEX = 0x3FFFFF;
// The GUID that counts as present whether or not a plug-in has it.
constexpr ZMGUID ZM_FILE_ALWAYSPRESENTGUID(0x511928D5, 0x536A4D32);
// The grid path-finding manager hears of every load, with data or without.
constexpr ZMGUID ZM_FILE_GRIDMANAGERGUID(0x7F004791, 0);
// The attribute-type parameter type.
constexpr ZMGUID ZM_FILE_ATTRIBUTETYPEGUID(0x3EA34EE9, 0x09FA5366);
// The thumbnail a save appends after the counted included files.
constexpr const char *ZM_FILE_THUMBNAILNAME = "qzthumbnail.jpg";

// The two headers, as plain values (read and written field by field).
struct ZMFileHeader {
    DWORD Crc = 0;
    DWORD EngineVersion = 0;
    DWORD FileVersion = 0;
    DWORD WriteMode = 0;
    int HeaderPackedSize = 0;
    int DataPackedSize = 0;
    int DataUnpackedSize = 0;
    int ManagerCount = 0;
    int ObjectCount = 0;
    DWORD MaxIDSaved = 0;
    DWORD ProductVersion = 0;
    DWORD ProductBuild = 0;
    int HeaderUnpackedSize = 0;
};

// One object of the file.
struct ZMFileObject {
    // Bit 31 marks a shortcut.
    DWORD m_SavedID = 0;
    ZM_ID m_NewID = 0;
    ZM_CLASSID m_ClassID = 0;
    ZMObject *m_Object = nullptr;
    // An engine string (YxMemoryManager), or null.
    char *m_Name = nullptr;
    ZMStateChunk *m_Chunk = nullptr;
    int m_DataSize = 0;
    int m_FilePosition = 0;
    ZMDWORD m_SaveFlags = 0;
    // Bytes, like the class tests below, so that an entry stays small:
    // every pass of a load walks the whole table.
    BYTE m_Action = ZM_FILEACTION_NEW;
    // Set once the object read its chunk.
    BYTE m_Loaded = FALSE;
    // What the load's later passes need of the object's class, noted when
    // the object is created so that those passes touch only the objects
    // they act on (ZM_FILE_CLASSTESTS).
    BYTE m_ClassTests = 0;
};

// The class tests of ZMFileObject::m_ClassTests.
enum ZM_FILE_CLASSTESTS : BYTE {
    ZM_FILE_BEOBJECT = 1,
    ZM_FILE_BEHAVIOR = 2,
    // Handed to the caller's array after its load.
    ZM_FILE_LISTED = 4,
};

// The entries of a file in table order. A large composition's table is made
// and dropped with each of its loads: its storage is one of the memory
// manager's large blocks, which keeps a block given back for the next table
// of its size instead of the system clearing fresh pages for it each time.
class ZMFileEntryTable {
public:
    ZMFileEntryTable() = default;
    ~ZMFileEntryTable() { Clear(); }
    ZMFileEntryTable(const ZMFileEntryTable &) = delete;
    ZMFileEntryTable &operator=(const ZMFileEntryTable &) = delete;

    ZMFileObject *Begin() const { return m_Begin; }
    ZMFileObject *End() const { return m_Begin + m_Size; }
    ZMFileObject *begin() const { return Begin(); }
    ZMFileObject *end() const { return End(); }
    int Size() const { return m_Size; }
    int Capacity() const { return m_Capacity; }
    ZMFileObject &operator[](int i) { return m_Begin[i]; }
    const ZMFileObject &operator[](int i) const { return m_Begin[i]; }

    // Room for at least iCount entries, the entries held kept; throws
    // std::bad_alloc when the room cannot be had.
    void Reserve(int iCount);
    void PushBack(const ZMFileObject &iEntry) {
        const ZMFileObject entry = iEntry; // iEntry may be one of the entries
        if (m_Size == m_Capacity)
            Reserve(m_Size == 0 ? 2 : 2 * m_Size);
        new (m_Begin + m_Size++) ZMFileObject(entry);
    }
    // Drops every entry and the storage.
    void Clear();

private:
    ZMFileObject *m_Begin = nullptr;
    int m_Size = 0;
    int m_Capacity = 0;
};

// An object handed to a save while another one's PreSave runs, kept until
// that PreSave is done so that a long chain of objects naming one another
// is walked without nesting.
struct ZMFileSaveRequest {
    ZMObject *m_Object = nullptr;
    ZMDWORD m_Flags = 0;
};

// An object of a save in progress: the requests its PreSave made are
// m_Begin .. m_End of the file's request list; m_Next is the next to save.
struct ZMFileSaveStep {
    ZMObject *m_Object = nullptr;
    ZMDWORD m_Flags = 0;
    BOOL m_Level = FALSE;
    int m_Begin = 0;
    int m_End = 0;
    int m_Next = 0;
};

struct ZMFileManagerData {
    ZMStateChunk *m_Chunk = nullptr;
    ZMGUID m_Manager;
};

class ZMFile {
public:
    explicit ZMFile(ZMContext *iContext);
    // Clears the file object and the context's automatic load answers.
    ~ZMFile();
    ZMFile(const ZMFile &) = delete;
    ZMFile &operator=(const ZMFile &) = delete;

    ZMContext *GetContext() const { return m_Context; }

    // Loading. Each open returns 0, or ZMERR_MISSINGPLUGINS with the file
    // still open (the dependency table tells which GUIDs are missing).
    ZMERROR OpenFile(const char *iName, ZMDWORD iFlags);
    // The buffer stays the caller's and must outlive the load.
    ZMERROR OpenMemory(void *iBuffer, int iSize, ZMDWORD iFlags);
    ZMERROR OpenStream(YxStream *iStream, ZMDWORD iFlags);
    // The array, when given, receives the behavioral objects, animations and
    // scripts loaded.
    ZMERROR EndLoad(ZMObjectArray *oObjects);
    // The open, then EndLoad when it gave 0 or ZMERR_MISSINGPLUGINS.
    ZMERROR LoadFile(const char *iName, ZMObjectArray *oObjects, ZMDWORD iFlags);
    ZMERROR LoadMemory(void *iBuffer, int iSize, ZMObjectArray *oObjects, ZMDWORD iFlags);
    ZMERROR LoadStream(YxStream *iStream, ZMObjectArray *oObjects, ZMDWORD iFlags);

    // Saving.
    ZMERROR StartSave(const char *iName, ZMDWORD iFlags);
    // Non-zero for an object added already; ZM_OBJECT_DYNAMIC's value for a
    // dynamic object or one not to be saved.
    ZMERROR SaveObject(ZMObject *iObject, ZMDWORD iFlags);
    void SaveObjectAsReference(ZMObject *iObject);
    ZMERROR SaveObjects(ZMObject **iObjects, int iCount, ZMDWORD iFlags);
    ZMERROR SaveObjectArray(ZMObjectArray *iObjects, ZMDWORD iFlags);
    // 1 when added to the files stored at the end of the composition.
    int IncludeFile(const char *iName, int iCategory);
    ZMERROR EndSave();
    // What the plug-in manager needs to know of the save's dependencies.
    void DescribeSave(ZMFileDependencySources &oSources);

    // Helpers of loaders and savers.
    // The number of object animations examined.
    int LinkObjectAnimations(ZMObject *iCharacter);
    void RemapManagerInt(ZMGUID iManager, const int *iTable, int iCount);
    BOOL IsObjectInFile(ZM_ID iID) const;
    // The name given to the save being made.
    const XString &GetFileName() const { return m_FileName; }
    // -1 when the id was not added for saving.
    int GetObjectFileIndex(ZM_ID iID) const;
    // 0 outside the entries.
    ZM_ID GetObjectIDFromIndex(int iIndex) const;

    // What the file holds.
    int GetObjectCount() const { return m_FileObjects.Size(); }
    ZMFileObject *GetFileObject(int iIndex) { return &m_FileObjects[iIndex]; }
    // The file indices of the entries of exactly that class; null for none.
    const XArray<int> *GetClassIndices(ZM_CLASSID iClass) const;
    int GetManagerDataCount() const { return m_ManagerData.Size(); }
    const ZMFileManagerData &GetManagerData(int iIndex) const { return m_ManagerData[iIndex]; }
    XClassArray<ZMPluginDependencies> &GetDependencies() { return m_Dependencies; }
    const XClassArray<XString> &GetIncludedFiles() const { return m_IncludedFiles; }
    const ZMFileHeader &GetHeader() const { return m_Header; }
    // The entries whose names clash with existing objects, for the application.
    XArray<int> &GetNameClashes() { return m_NameClashes; }
    ZMDWORD GetLoadFlags() const { return m_Flags; }
    // Whether a scene or a level was added to the save.
    BOOL HoldsScenes() const { return m_SceneSaved; }

    // Destroys the entries, chunks, lists, the stream and the mapping; the
    // included-file names stay.
    void ClearData();

private:
    // Opening.
    ZMERROR Open(ZMDWORD iFlags);
    ZMERROR ReadHeaders();
    ZMERROR ReadHeaderBlock();
    // iBytesPresent: the stream holds the bytes its size claims.
    ZMERROR ReadObjectTable(ZMDataStream *iStream, int iCount, BOOL iBytesPresent);
    ZMERROR ReadDependencies(ZMDataStream *iStream);
    ZMERROR ReadExtraValues(ZMDataStream *iStream);
    ZMERROR ReadOldDependencies();
    void ResolveNameClashes();
    int ClashMode(ZM_CLASSID iClass) const;
    // EndLoad's parts.
    ZMERROR ReadDataBlock();
    ZMERROR ReadDataBlockContent(ZMDataStream *iData, int iDataEnd);
    ZMERROR ReadManagerEntries(ZMDataStream *iData);
    ZMERROR ReadObjectEntries(ZMDataStream *iData);
    ZMERROR ReadOldObjectEntry(ZMDataStream *iData, ZMFileObject &ioEntry);
    ZMERROR ReadIncludedFiles();
    void FinishLoad();
    ZMERROR CreateObjects();
    void CreateObject(ZMFileObject &ioEntry, const ZMLoadClassTests &iClasses);
    ZMObject *ResolveShortcut(ZMFileObject &ioEntry);
    void LoadManagers();
    void LoadObjects(ZMObjectArray *oObjects);
    // Loads the entry's object; TRUE when it was loaded.
    BOOL LoadEntry(ZMFileObject &ioEntry, BOOL iKeepChunk);
    void FinishObjects(ZMObjectArray *oObjects);
    void RepairLoadedGraphs();
    // The entry's object while it still exists, passing the tests.
    ZMObject *LiveObject(const ZMFileObject &iEntry, BYTE iTests) const;
    void BuildClassIndices();
    // Calls iCall on each entry of exactly that class, in file order, so
    // that a pass over one class does not walk every entry.
    template <class Call> void ForEachEntryOfClass(ZM_CLASSID iClass, Call iCall) {
        if (const XArray<int> *indices = GetClassIndices(iClass))
            for (const int *index = indices->Begin(); index != indices->End(); ++index)
                iCall(m_FileObjects[*index]);
    }
    // Saving.
    // Marks the object saved and runs its PreSave; ZMERR_ALREADYPRESENT or
    // the refusal of a dynamic object otherwise.
    ZMERROR StartSavingObject(ZMObject *iObject, ZMDWORD iFlags);
    // The object's entry, once what it names was saved (levels come first).
    void EnterSavedObject(ZMObject *iObject, ZMDWORD iFlags);
    void AddEntry(ZMObject *iObject, ZMDWORD iFlags);
    void SaveChunks();
    void FlagSavedTypes(XArray<int> &oTypes, XArray<int> &oAttributes);
    void UnflagSavedTypes(const XArray<int> &iTypes, const XArray<int> &iAttributes);
    void SaveManagers();
    ZMERROR WriteFile();
    ZMDataStream *WriteHeaderBlock(int iSize);
    ZMDataStream *WriteDataBlock(int iSize);
    // The block compressed when that made it smaller; the stored size.
    ZMDataStream *Compress(ZMDataStream *iBlock, int &oStoredSize);
    BOOL WriteIncludedFiles(ZMFileWriter *iWriter);
    // A small JPEG picture of the player render context's view,
    // "qzthumbnail.jpg" in the temporary folder, joins the included files.
    void WriteThumbnail();

    ZMContext *m_Context;
    // Kept for the objects' loads of one EndLoad.
    ZMLoadProgress m_Progress;
    ZMDWORD m_Flags = 0;
    ZMDWORD m_SaveFlags = 0;
    XString m_FileName;
    ZMFileHeader m_Header;
    int m_FileSize = 0;
    int m_IncludedFileCount = 0;
    ZMFileEntryTable m_FileObjects;
    XClassArray<ZMFileManagerData> m_ManagerData;
    XClassArray<ZMPluginDependencies> m_Dependencies;
    XClassArray<XString> m_IncludedFiles;
    XClassArray<XArray<int>> m_IndexByClassID;
    XArray<int> m_NameClashes;
    ZMDataStream *m_Stream = nullptr;
    YxMemoryMappedFile *m_MappedFile = nullptr;
    BOOL m_DataBlockRead = FALSE;
    BOOL m_ObjectTableRead = FALSE;
    // Saving.
    XHashTable<ZM_ID, int> m_IndexBySaveID;
    XBitArray m_AlreadySavedMask;
    XBitArray m_ReferencedMask;
    XArray<ZMObject *> m_ReferencedObjects;
    XArray<ZMFileSaveStep> m_SaveSteps;
    XArray<ZMFileSaveRequest> m_SaveRequests;
    ZM_ID m_MaxIDSaved = 0;
    BOOL m_SceneSaved = FALSE;
};

// The file library's start-up: the core reaches composition files through
// the link it installs (ZMFileLink). Idempotent; the shutdown takes it back.
void ZMFileLibraryStartUp();
void ZMFileLibraryShutdown();
