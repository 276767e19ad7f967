// The file object's life, its lookups for the state chunks, and the link
// through which the core reaches it.

#include "engine/persistence/file/ZMFile.h"
#include "engine/persistence/file/ZMFileChunks_internal.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMFileLink.h"
#include "engine/persistence/ZMDataStream.h"
#include "engine/persistence/ZMStateChunk.h"
#include "foundation/containers/XRange.h"
#include "foundation/files/YxMemoryMappedFile.h"
#include "foundation/memory/YxMemoryManager.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

namespace {

// How many entries ahead the deletion of a loaded file's chunks asks for the
// chunk it will reach.
constexpr int kDeleteAhead = 4;

} // namespace

// Gives the composition file object its construction and teardown, the storage of its entry table
// and the lookups that map between ids, classes and file indices. ClearData is the single place
// where the file's chunks, names, stream and mapping are released, and the destructor goes through
// it. The class index is built once from the entry table and then read by GetClassIndices. The
// free functions at the end only forward to a ZMFile; MakeLink gathers their addresses in one
// record, which the library's start-up installs so that the core can call them without knowing the
// class.
ZMFile::ZMFile(ZMContext *iContext) : m_Context(iContext) {}

ZMFile::~ZMFile() {
    ClearData();
    if (m_Context)
        m_Context->SetAutomaticLoadMode(-1, -1, -1, -1);
}

static_assert(std::is_trivially_copyable_v<ZMFileObject> && std::is_trivially_destructible_v<ZMFileObject>,
              "the entry table moves its entries as bytes and drops them with their storage");

// Never shrinks and leaves m_Size alone. PushBack doubles through here, so a table filled one
// entry at a time gets capacities 2, 4, 8 and so on.
void ZMFileEntryTable::Reserve(int iCount) {
    if (iCount <= m_Capacity)
        return;
    // Without this test the byte count below could wrap, and a small block would pass for a large
    // table.
    if (static_cast<size_t>(iCount) > SIZE_MAX / sizeof(ZMFileObject))
        throw std::bad_alloc();
    void *storage = YxMemoryManager::Instance()->MallocLarge(iCount * sizeof(ZMFileObject));
    if (!storage)
        throw std::bad_alloc();
    // The new block is had before the old one is given up, so a throw above leaves the table as it
    // was.
    if (m_Size > 0)
        memcpy(storage, m_Begin, m_Size * sizeof(ZMFileObject));
    // The block goes back with the byte size it was asked for, which follows from m_Capacity and
    // not m_Size; m_Capacity may change only after this call.
    YxMemoryManager::Instance()->FreeLarge(m_Begin, m_Capacity * sizeof(ZMFileObject));
    m_Begin = static_cast<ZMFileObject *>(storage);
    m_Capacity = iCount;
}

void ZMFileEntryTable::Clear() {
    YxMemoryManager::Instance()->FreeLarge(m_Begin, m_Capacity * sizeof(ZMFileObject));
    m_Begin = nullptr;
    m_Size = m_Capacity = 0;
}

// Leaves the objects the entries point to alone and drops only what the file itself holds. The
// pointers it deletes are set to null, so the destructor can call it again after an earlier call.
void ZMFile::ClearData() {
    {
        // A loaded file holds a chunk for most of its objects: they go back
        // to their pool together.
        ZMPoolBatchDelete<ZMStateChunk> chunks;
        ZMForEachEntryPrefetching(m_FileObjects.Begin(), m_FileObjects.End(), kDeleteAhead,
                                  [&chunks](ZMFileObject &entry) {
                                      chunks.Delete(entry.m_Chunk);
                                      // Most names went to their objects.
                                      if (entry.m_Name)
                                          YxMemoryManager::Instance()->Free(entry.m_Name);
                                  });
        for (ZMFileManagerData &data : m_ManagerData)
            chunks.Delete(data.m_Chunk);
    }
    // Entries have no destructor, so this drops bare pointers: the chunks and names must have been
    // released by the pass above.
    m_FileObjects.Clear();
    m_ManagerData.Clear();
    m_Dependencies.Clear();
    m_IndexByClassID.Clear();
    m_NameClashes.Clear();
    m_IndexBySaveID.Clear();
    m_AlreadySavedMask.Clear();
    m_ReferencedMask.Clear();
    m_ReferencedObjects.Clear();
    m_FileName = "";
    delete m_Stream;
    m_Stream = nullptr;
    delete m_MappedFile;
    m_MappedFile = nullptr;
    m_DataBlockRead = FALSE;
    m_ObjectTableRead = FALSE;
    m_IncludedFileCount = 0;
    m_MaxIDSaved = 0;
    m_SceneSaved = FALSE;
    m_Header = ZMFileHeader();
    m_FileSize = 0;
}

// The list belongs to the file: the pointer holds until the indices are rebuilt or ClearData runs.
// An empty list also gives null, so callers need one test only.
const XArray<int> *ZMFile::GetClassIndices(ZM_CLASSID iClass) const {
    if (iClass < 0 || iClass >= m_IndexByClassID.Size() || m_IndexByClassID[iClass].Size() == 0)
        return nullptr;
    return &m_IndexByClassID[iClass];
}

// Indices are pushed in ascending order, so each class's list follows the file's order. Entries
// added later are not seen until this runs again.
void ZMFile::BuildClassIndices() {
    m_IndexByClassID.Clear();
    m_IndexByClassID.Resize(ZMGetClassCount());
    for (int i = 0; i < m_FileObjects.Size(); ++i) {
        ZM_CLASSID cid = m_FileObjects[i].m_ClassID;
        // Class ids come from the table's entries and serve as an index here, hence both bounds.
        // Class 0 is left out, so GetClassIndices(0) gives null.
        if (cid > 0 && cid < m_IndexByClassID.Size())
            m_IndexByClassID[cid].PushBack(i);
    }
}

// Touches the objects' chunks only; the chunks in m_ManagerData keep their values.
void ZMFile::RemapManagerInt(ZMGUID iManager, const int *iTable, int iCount) {
    for (ZMFileObject &entry : m_FileObjects)
        if (entry.m_Chunk)
            entry.m_Chunk->RemapManagerInt(iManager, iTable, iCount);
}

BOOL ZMFile::IsObjectInFile(ZM_ID iID) const {
    // The shortcut bit is masked off, so an entry saved as 0x80000005 answers for id 5. This walks
    // the table, whereas GetObjectFileIndex asks the hash table by saved id.
    for (const ZMFileObject &entry : m_FileObjects)
        if ((entry.m_SavedID & ~ZM_FILE_SHORTCUT) == iID)
            return TRUE;
    return FALSE;
}

int ZMFile::GetObjectFileIndex(ZM_ID iID) const {
    const int *index = m_IndexBySaveID.FindPtr(iID);
    return index ? *index : -1;
}

// Gives the entry's m_NewID, not the id stored in the file.
ZM_ID ZMFile::GetObjectIDFromIndex(int iIndex) const {
    return iIndex >= 0 && iIndex < m_FileObjects.Size() ? m_FileObjects[iIndex].m_NewID : 0;
}

namespace {

int CountObjectsOfClass(ZMFile *iFile, ZM_CLASSID iClass) {
    const XArray<int> *indices = iFile->GetClassIndices(iClass);
    return indices ? indices->Size() : 0;
}

void RemapParameterValues(ZMFile *iFile, ZMGUID iManager, const int *iTable, int iCount) {
    iFile->RemapManagerInt(iManager, iTable, iCount);
}

BOOL SavesSceneRecords(ZMFile *iFile) {
    return iFile->HoldsScenes();
}

ZMERROR SaveObject(ZMFile *iFile, ZMObject *iObject, ZMDWORD iFlags) {
    return iFile->SaveObject(iObject, iFlags);
}

int GetObjectFileIndex(ZMFile *iFile, ZM_ID iID) {
    return iFile->GetObjectFileIndex(iID);
}

ZM_ID GetObjectIDFromIndex(ZMFile *iFile, int iIndex) {
    return iFile->GetObjectIDFromIndex(iIndex);
}

ZMFile *CreateFile(ZMContext *iContext) {
    return new ZMFile(iContext);
}

void DeleteFile(ZMFile *iFile) {
    delete iFile;
}

ZMERROR LoadMemory(ZMFile *iFile, void *iBuffer, int iSize, ZMObjectArray *oObjects, ZMDWORD iFlags) {
    return iFile->LoadMemory(iBuffer, iSize, oObjects, iFlags);
}

int LinkObjectAnimations(ZMFile *iFile, ZMObject *iCharacter) {
    return iFile->LinkObjectAnimations(iCharacter);
}

int IncludeFile(ZMFile *iFile, const char *iName, int iCategory) {
    return iFile->IncludeFile(iName, iCategory);
}

void DescribeSave(ZMFile *iFile, ZMFileDependencySources &oSources) {
    iFile->DescribeSave(oSources);
}

XClassArray<ZMPluginDependencies> *GetDependencies(ZMFile *iFile) {
    // The address of the file's own list: it must not be used after the file is deleted.
    return &iFile->GetDependencies();
}

ZMFileLink MakeLink() {
    ZMFileLink link;
    link.CountObjectsOfClass = CountObjectsOfClass;
    link.RemapParameterValues = RemapParameterValues;
    link.SavesSceneRecords = SavesSceneRecords;
    link.SaveObject = SaveObject;
    link.GetObjectFileIndex = GetObjectFileIndex;
    link.GetObjectIDFromIndex = GetObjectIDFromIndex;
    link.CreateFile = CreateFile;
    link.DeleteFile = DeleteFile;
    link.LoadMemory = LoadMemory;
    link.LinkObjectAnimations = LinkObjectAnimations;
    link.IncludeFile = IncludeFile;
    link.DescribeSave = DescribeSave;
    link.GetDependencies = GetDependencies;
    return link;
}

// Kept for the program's whole run, since ZMSetFileLink is given its address and not a copy made
// here.
const ZMFileLink g_Link = MakeLink();

} // namespace

void ZMFileLibraryStartUp() {
    ZMSetFileLink(&g_Link);
}

void ZMFileLibraryShutdown() {
    // A link installed by someone else in the meantime stays in place.
    if (ZMGetFileLink() == &g_Link)
        ZMSetFileLink(nullptr);
}
