// The end of a load: the data block with the managers' and the objects'
// chunks in every layout from version 0 on, and the files stored in the
// composition, which go into the engine's private temporary folder.

#include "engine/persistence/file/ZMFile.h"
#include "engine/persistence/file/ZMFileReader_internal.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMObjectManager.h"
#include "engine/core/ZMPathManager.h"
#include "engine/persistence/ZMObsoleteFileFormat.h"
#include "engine/persistence/ZMStateChunk.h"
#include "foundation/containers/XRange.h"
#include "foundation/files/YxFile.h"
#include "foundation/files/YxMemoryMappedFile.h"

#include <cstring>

namespace {

// Checksums are computed in steps, so that a declared size costs nothing by itself.
constexpr int kCrcStep = 65536;
// The chunk identifier under which files before version 7 keep an object's name.
constexpr DWORD kNameIdentifier = 1;
// A manager entry holds at least its GUID and its chunk size.
constexpr int kManagerEntrySize = 12;
// Each stored file takes at least a name length and a content size, so ReadIncludedFiles can
// refuse a declared count that the remaining bytes cannot hold.
constexpr int kIncludedFileSize = 8;

// The Adler-32, seeded with 0, of the rest of the stream; the position stays.
DWORD RestChecksum(ZMDataStream *iData) {
    // The position is put back because ReadDataBlockContent parses the same bytes right after
    // summing them.
    int start = iData->Position();
    DWORD crc = 0;
    for (int left = iData->Size() - start; left > 0;) {
        int step = left < kCrcStep ? left : kCrcStep;
        int before = iData->Position();
        crc = iData->ComputeCRC(step, crc);
        // A step that leaves the position where it was means the stream has no more to give. Going
        // on would only repeat empty steps for the rest of the declared size.
        if (iData->Position() == before)
            break;
        left -= step;
    }
    iData->Seek(start);
    return crc;
}

// The last path component of a stored name; empty for none, "." and "..".
XString SafeFileName(const char *iName) {
    const char *name = iName ? iName : "";
    // Both separators count on every platform: "a\b/c.txt" gives "c.txt", and "a/" gives an empty
    // name, which ReadIncludedFiles skips.
    for (const char *c = name; *c; ++c)
        if (*c == '/' || *c == '\\')
            name = c + 1;
    if (!strcmp(name, ".") || !strcmp(name, ".."))
        return XString();
    return XString(name);
}

// The behaviors-only test needs version 7 or later, where the object table has given the class
// already. In older files the class is learned from the chunk itself, so the chunk has to be read
// first.
BOOL IsSkippedEntry(ZMContext *iContext, ZMDWORD iFlags, DWORD iVersion, ZM_CLASSID iClass) {
    if ((iFlags & ZM_FILE_ONLYBEHAVIORS) && iVersion > 6 && iClass != ZMCID_BEHAVIOR)
        return TRUE;
    return iVersion >= 7 && iClass == ZMCID_INTERFACEOBJECTMANAGER && !iContext->IsInInterfaceMode();
}

} // namespace

// Missing plug-ins do not stop the load. EndLoad's result then replaces ZMERR_MISSINGPLUGINS as
// the value returned.
ZMERROR ZMFile::LoadFile(const char *iName, ZMObjectArray *oObjects, ZMDWORD iFlags) {
    ZMERROR result = OpenFile(iName, iFlags);
    if (result != ZMERR_OK && result != ZMERR_MISSINGPLUGINS)
        return result;
    result = EndLoad(oObjects);
    m_Context->SetLastZcoLoaded(iName);
    return result;
}

ZMERROR ZMFile::LoadMemory(void *iBuffer, int iSize, ZMObjectArray *oObjects, ZMDWORD iFlags) {
    ZMERROR result = OpenMemory(iBuffer, iSize, iFlags);
    if (result != ZMERR_OK && result != ZMERR_MISSINGPLUGINS)
        return result;
    return EndLoad(oObjects);
}

ZMERROR ZMFile::LoadStream(YxStream *iStream, ZMObjectArray *oObjects, ZMDWORD iFlags) {
    ZMERROR result = OpenStream(iStream, iFlags);
    if (result != ZMERR_OK && result != ZMERR_MISSINGPLUGINS)
        return result;
    return EndLoad(oObjects);
}

ZMERROR ZMFile::EndLoad(ZMObjectArray *oObjects) {
    if (!m_Stream && !m_DataBlockRead)
        return ZMERR_INVALIDFILE;
    // This call and SetInLoad are balanced by FinishLoad, which is why every path from here on
    // goes through it, failures included.
    m_Context->ExecuteManagersPreLoad();
    m_Context->SetInLoad(TRUE);
    // Opening with ZM_FILE_CHECKPLUGINS has already read the block of a file below version 8, and
    // the stream is then past it, so it must not be read twice.
    ZMERROR result = m_DataBlockRead ? ZMERR_OK : ReadDataBlock();
    if (result == ZMERR_OK) {
        result = CreateObjects();
        if (result == ZMERR_OK)
            LoadObjects(oObjects);
        // Closes what StartLoadRemap began in CreateObjects. The renumbering in LoadObjects has to
        // happen between the two.
        m_Context->GetObjectManager()->EndLoadRemap();
    }
    if (ZMObsoleteFileFormat)
        m_Context->OutputToConsole("Obsolete File Format,Please Re-Save...", TRUE);
    FinishLoad();
    return result;
}

void ZMFile::FinishLoad() {
    m_Context->SetAutomaticLoadMode(-1, -1, -1, -1);
    // The stream goes before the mapping, since for a file opened by name it reads straight from
    // the mapped memory.
    delete m_Stream;
    m_Stream = nullptr;
    delete m_MappedFile;
    m_MappedFile = nullptr;
    // The managers' post-load calls still run with the context marked as loading; the mark is
    // lifted last.
    m_Context->ExecuteManagersPostLoad();
    m_Context->SetInLoad(FALSE);
}

ZMERROR ZMFile::ReadDataBlock() {
    if (!m_Stream)
        return ZMERR_INVALIDFILE;
    const int start = m_Stream->Position();
    // Headers below version 5 carry no data sizes, so for those files neither the bounds check
    // here nor the seek to the block's end applies.
    const BOOL sized = m_Header.FileVersion >= 5;
    if (sized && (m_Header.DataPackedSize < 0 || m_Header.DataPackedSize > m_Stream->Size() - start))
        return ZMERR_INVALIDFILE;
    ZMDataStream *inflated = nullptr;
    // Equal sizes mean the block was stored plain even if the compressed flag is set. If UnPack
    // gives nothing, the stream is rewound and the block is read as it stands.
    if ((m_Header.WriteMode & ZM_FILE_COMPRESSED) && m_Header.DataPackedSize != m_Header.DataUnpackedSize) {
        inflated = m_Stream->UnPack(m_Header.DataUnpackedSize, m_Header.DataPackedSize);
        if (!inflated)
            m_Stream->Seek(start);
    }
    ZMERROR result;
    // An exception from the readers becomes an invalid-file result here, so that the inflated
    // stream below is still deleted.
    try {
        result = ReadDataBlockContent(inflated ? inflated : m_Stream, start);
    } catch (...) {
        result = ZMERR_INVALIDFILE;
    }
    delete inflated;
    // With a start of 200 and a packed size of 1000, a reader that stopped at 1150 is moved on to
    // 1200, while one that reached 1201 has read beyond its block and fails the file.
    if (result == ZMERR_OK && !inflated && sized) {
        // The included files follow the block as its header sizes it.
        if (m_Stream->Position() > start + m_Header.DataPackedSize)
            result = ZMERR_INVALIDFILE;
        m_Stream->Seek(start + m_Header.DataPackedSize);
    }
    if (result == ZMERR_OK)
        result = ReadIncludedFiles();
    m_DataBlockRead = result == ZMERR_OK;
    return result;
}

ZMERROR ZMFile::ReadDataBlockContent(ZMDataStream *iData, int) {
    const DWORD version = m_Header.FileVersion;
    if (version < 8)
        ZMObsoleteFileFormat = TRUE;
    // The sum covers the given stream from here to its end, so it is taken before any field is
    // read. For a compressed block that means the inflated bytes.
    if (version >= 2 && version <= 7 && RestChecksum(iData) != m_Header.Crc) {
        m_Context->OutputToConsole("Crc Error in m_File", TRUE);
        return ZMERR_FILECRCERROR;
    }
    // Before version 8 the highest id and the object count lead the data block. A version 7 file
    // has its object table by now, and since ReadObjectEntries matches table and chunks by index,
    // the two counts must agree.
    if (version < 8) {
        ZMFileReader in(iData);
        m_Header.MaxIDSaved = in.Dword();
        int count = in.Count(sizeof(DWORD));
        if (in.Failed() || (m_ObjectTableRead && count != m_FileObjects.Size()))
            return ZMERR_INVALIDFILE;
        m_Header.ObjectCount = count;
    }
    // CreateObjects sizes the remap table from this number, so it is bounded before anything is
    // made from it.
    if (m_Header.MaxIDSaved > ZM_FILE_MAXOBJECTINDEX)
        return ZMERR_INVALIDFILE;
    ZMERROR result = version >= 6 ? ReadManagerEntries(iData) : ZMERR_OK;
    if (result == ZMERR_OK)
        result = ReadObjectEntries(iData);
    // Saved ids are later used as places in a remap table of MaxIDSaved + 1 slots. The shortcut
    // bit is masked off first, as it is a mark on the id and not part of its value.
    for (const ZMFileObject &entry : m_FileObjects)
        if ((entry.m_SavedID & ~ZM_FILE_SHORTCUT) > m_Header.MaxIDSaved)
            return ZMERR_INVALIDFILE;
    return result;
}

ZMERROR ZMFile::ReadManagerEntries(ZMDataStream *iData) {
    ZMFileReader in(iData);
    int count = m_Header.ManagerCount;
    // Dividing the remaining bytes avoids a product that could overflow: 120 bytes left allow at
    // most 10 managers.
    if (count < 0 || count > in.Remaining() / kManagerEntrySize)
        return ZMERR_INVALIDFILE;
    for (int i = 0; i < count && !in.Failed(); ++i) {
        ZMFileManagerData data;
        data.m_Manager = in.Guid();
        int size = in.Size();
        if (size > 0 && !in.Failed()) {
            data.m_Chunk = iData->ReadStateChunk(size, this);
            if (!data.m_Chunk)
                in.Fail();
        }
        // A manager whose size is 0 is kept without a chunk, and LoadManagers still calls its
        // LoadData.
        m_ManagerData.PushBack(data);
    }
    return in.Failed() ? ZMERR_INVALIDFILE : ZMERR_OK;
}

ZMERROR ZMFile::ReadObjectEntries(ZMDataStream *iData) {
    ZMFileReader in(iData);
    const DWORD version = m_Header.FileVersion;
    for (int i = 0; i < m_Header.ObjectCount && !in.Failed(); ++i) {
        // Without an object table the entries are made here as they are read; with one, the entry
        // of the same index is filled in.
        if (!m_ObjectTableRead)
            m_FileObjects.PushBack(ZMFileObject());
        ZMFileObject &entry = m_FileObjects[i];
        if (version < 4) {
            if (ReadOldObjectEntry(iData, entry) != ZMERR_OK)
                return ZMERR_INVALIDFILE;
        } else {
            if (version < 7)
                entry.m_SavedID = in.Dword();
            int size = in.Size();
            entry.m_DataSize = size;
            // The bytes are stepped over so that the next entry lines up. The entry keeps no
            // chunk, and CreateObjects makes no object for such an entry.
            if (IsSkippedEntry(m_Context, m_Flags, version, entry.m_ClassID)) {
                in.Skip(size);
                continue;
            }
            if (size > 0 && !in.Failed() && !(entry.m_Chunk = iData->ReadStateChunk(size, this)))
                in.Fail();
        }
        // Files below version 7 have no table, so class and name come out of the chunk. The class
        // is checked against the registered ones because later steps use it to create objects.
        if (version < 7 && entry.m_Chunk) {
            entry.m_ClassID = entry.m_Chunk->GetChunkClassID();
            if (entry.m_ClassID <= 0 || entry.m_ClassID >= ZMGetClassCount())
                in.Fail();
            entry.m_Chunk->StartRead();
            if (entry.m_Chunk->SeekIdentifier(kNameIdentifier))
                entry.m_Chunk->ReadString(&entry.m_Name);
        }
    }
    return in.Failed() ? ZMERR_INVALIDFILE : ZMERR_OK;
}

ZMERROR ZMFile::ReadOldObjectEntry(ZMDataStream *iData, ZMFileObject &ioEntry) {
    ZMFileReader in(iData);
    ioEntry.m_SavedID = in.Dword();
    // Zero or less here ends the entry after its id: no class, flags or chunk follow, and that is
    // no error unless the read itself failed.
    if (in.Int() <= 0)
        return in.Failed() ? ZMERR_INVALIDFILE : ZMERR_OK;
    ioEntry.m_ClassID = in.Int();
    if (ioEntry.m_ClassID == 0 && !in.Failed()) {
        m_Context->OutputToConsole("Invalid File (too old ?)", TRUE);
        return ZMERR_INVALIDFILE;
    }
    ioEntry.m_SaveFlags = in.Dword();
    int size = in.Int() / 4;
    if (in.Failed() || size < 0 || size > in.Remaining())
        return ZMERR_INVALIDFILE;
    ioEntry.m_DataSize = size;
    if (size > 0 && !(ioEntry.m_Chunk = iData->ReadStateChunk(size, this)))
        return ZMERR_INVALIDFILE;
    return ZMERR_OK;
}

ZMERROR ZMFile::ReadIncludedFiles() {
    ZMFileReader in(m_Stream);
    if (m_IncludedFileCount > in.Remaining() / kIncludedFileSize)
        return ZMERR_INVALIDFILE;
    XString folder;
    // Without a path manager the folder stays empty, and each stored file is then read past and
    // not written.
    if (m_IncludedFileCount > 0 && m_Context->GetPathManager())
        m_Context->GetPathManager()->GetTemporaryFolder(folder);
    for (int i = 0; i < m_IncludedFileCount && !in.Failed(); ++i) {
        int length = in.Size();
        char *stored = in.String(length);
        XString name = SafeFileName(stored);
        YxMemoryManager::Instance()->Free(stored);
        int size = in.Size();
        if (in.Failed())
            break;
        if (size == 0 || name.Length() == 0 || folder.Length() == 0) {
            in.Skip(size);
            continue;
        }
        XString path = folder;
        if (path[path.Length() - 1] != '/')
            path += "/";
        path += name;
        // A file of that name left by an earlier load stays: nothing in the
        // folder is followed or overwritten.
        XArray<BYTE> bytes;
        bytes.Resize(size);
        if (!m_Stream->Read(bytes.Begin(), size))
            in.Fail();
        YxFile out;
        // A file that cannot be created does not fail the load. Its bytes are already consumed, so
        // the next stored name still lines up.
        if (!in.Failed() && out.Open(path.CStr(), YXFILE_CREATENEW))
            out.Write(bytes.Begin(), size);
    }
    return in.Failed() ? ZMERR_INVALIDFILE : ZMERR_OK;
}
