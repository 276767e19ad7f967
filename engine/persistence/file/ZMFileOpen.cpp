// Opening a composition: the two header parts, the header block (object
// table, plug-in dependency table, extra values), the dependencies of
// files too old to list them, and the name clashes with existing objects.

#include "engine/persistence/file/ZMFile.h"
#include "engine/persistence/file/ZMFileReader_internal.h"

#include "engine/core/ZMContext.h"
#include "engine/persistence/ZMObsoleteFileFormat.h"
#include "engine/persistence/ZMStateChunk.h"
#include "foundation/containers/XRange.h"
#include "foundation/files/YxMemoryMappedFile.h"

#include <cstring>

namespace {

constexpr int kHeaderPartSize = 32;
// The first part is 8 magic bytes and six words, 8 + 24 = 32. From version 5 on eight more words
// follow, which makes 64.
constexpr int kHeaderSize = 64;
constexpr DWORD kLatestProductVersion = 12;
constexpr DWORD kOldProductBuild = 0x01010000;
// An object table entry holds at least its id, class, position and name length.
constexpr int kTableEntrySize = 16;
// The most entries a table makes room for before it is read.
constexpr int kReservedTableEntries = 1 << 16;
constexpr int kGuidSize = 8;
constexpr int kUICallbackNameClashes = 16;
// Identifiers of a behavior chunk that name its prototype.
constexpr DWORD kOldPrototypeIdentifier = 0x40000;
constexpr DWORD kBehaviorIdentifier = 0x20;
constexpr BYTE kCurrentBehaviorLayout = 5;
constexpr DWORD kBuildingBlockFlag = 0x8000;
// Classes of the render engine with load modes of their own.
constexpr ZM_CLASSID kMaterialClass = 30;
constexpr ZM_CLASSID kTextureClass = 31;
constexpr ZM_CLASSID kMeshClass = 32;

BOOL IsPluginPresent(ZMGUID iGuid, int iCategory) {
    ZMPluginManager *plugins = ZMGetPluginManager();
    return iGuid == ZM_FILE_ALWAYSPRESENTGUID || plugins->FindPluginByGuid(iGuid, iCategory) ||
           plugins->FindPluginByGuid(iGuid, -1);
}

// Zero and anything beyond the registered classes are refused, so that a class id from a file can
// be handed to ZMGetClassDesc later.
BOOL IsValidClass(ZM_CLASSID iClass) {
    return iClass > 0 && iClass < ZMGetClassCount();
}

// The building block a behavior chunk names, zero for a graph.
ZMGUID BuildingBlockGuid(ZMStateChunk *iChunk) {
    iChunk->StartRead();
    // The old identifier is tried first. It is followed by the GUID alone, with no flags to test.
    if (iChunk->SeekIdentifier(kOldPrototypeIdentifier))
        return iChunk->ReadGuid();
    if (!iChunk->SeekIdentifier(kBehaviorIdentifier))
        return ZMGUID();
    ZMGUID guid;
    DWORD flags;
    // The order of the two fields depends on the chunk's layout: up to version 4 the GUID comes
    // first, from 5 on the flags do. Read the wrong way round, part of the GUID would be taken for
    // flags.
    if (iChunk->GetDataVersion() < kCurrentBehaviorLayout) {
        guid = iChunk->ReadGuid();
        flags = iChunk->ReadDword();
    } else {
        flags = iChunk->ReadDword();
        guid = iChunk->ReadGuid();
    }
    // Without the flag the behavior is a graph, and the null GUID makes ReadOldDependencies pass
    // it by.
    return (flags & kBuildingBlockFlag) ? guid : ZMGUID();
}

} // namespace

ZMERROR ZMFile::OpenFile(const char *iName, ZMDWORD iFlags) {
    ClearData();
    if (!iName)
        return ZMERR_INVALIDPARAMETER;
    XString name = iName;
    // The mapping belongs to the file object until FinishLoad, because the stream made in
    // OpenMemory reads from it during the whole load.
    m_MappedFile = new YxMemoryMappedFile(iName);
    if (m_MappedFile->GetErrorType() != YXMAPPING_OK) {
        ClearData();
        return ZMERR_INVALIDFILE;
    }
    m_Context->SetLastZcoLoaded(name.CStr());
    ZMERROR result = OpenMemory(const_cast<void *>(m_MappedFile->GetBase()),
                                static_cast<int>(m_MappedFile->GetFileSize()), iFlags);
    // The name is stored last because OpenMemory clears the file object's data on its way.
    m_FileName = name;
    return result;
}

ZMERROR ZMFile::OpenMemory(void *iBuffer, int iSize, ZMDWORD iFlags) {
    if (!iBuffer)
        return ZMERR_INVALIDPARAMETER;
    // The size is tested first, so the comparison stays within the buffer.
    if (iSize < kHeaderPartSize || memcmp(iBuffer, "Tarq", 4) != 0)
        return ZMERR_INVALIDFILE;
    // A mapped file opened by OpenFile stays with the file object.
    YxMemoryMappedFile *mapping = m_MappedFile;
    // The member is emptied while ClearData runs, which would otherwise release the mapping that
    // iBuffer points into.
    m_MappedFile = nullptr;
    ClearData();
    m_MappedFile = mapping;
    m_Stream = new ZMMemoryDataStream(iSize, iBuffer);
    return Open(iFlags);
}

ZMERROR ZMFile::OpenStream(YxStream *iStream, ZMDWORD iFlags) {
    ClearData();
    if (!iStream)
        return ZMERR_INVALIDPARAMETER;
    m_Stream = new ZMFileDataStream(iStream);
    if (!m_Stream->IsValid()) {
        ClearData();
        return ZMERR_INVALIDPARAMETER;
    }
    return Open(iFlags);
}

ZMERROR ZMFile::Open(ZMDWORD iFlags) {
    // The flag is global and starts afresh with each opening. ReadHeaders or ReadDataBlockContent
    // may raise it, and EndLoad reports it.
    ZMObsoleteFileFormat = FALSE;
    m_Flags = iFlags;
    ZMERROR result;
    // What follows the headers depends on the version: from 8 on a header block with table and
    // dependencies, in 7 the bare object table, and before that nothing, as the entries are then
    // described in the data block alone.
    try {
        result = ReadHeaders();
        if (result == ZMERR_OK && m_Header.FileVersion >= 8)
            result = ReadHeaderBlock();
        else if (result == ZMERR_OK && m_Header.FileVersion == 7)
            result = ReadObjectTable(m_Stream, m_Header.ObjectCount, TRUE);
    } catch (...) {
        result = ZMERR_INVALIDFILE;
    }
    // Missing plug-ins are a finding and not a failure. The file stays open, and the caller may go
    // on to EndLoad.
    if (result != ZMERR_OK && result != ZMERR_MISSINGPLUGINS) {
        ClearData();
        return result;
    }
    ZMLastFileVersion = m_Header.FileVersion;
    ZMLastFileWriteMode = m_Header.WriteMode;
    // A file below version 8 lists no dependencies, so they are gathered from its behavior chunks,
    // which takes reading the data block now. EndLoad sees that m_DataBlockRead is set and does
    // not read it again.
    if ((m_Flags & ZM_FILE_CHECKPLUGINS) && m_Header.FileVersion < 8) {
        ZMERROR early = ReadOldDependencies();
        if (early != ZMERR_OK && early != ZMERR_MISSINGPLUGINS) {
            m_Context->SetAutomaticLoadMode(-1, -1, -1, -1);
            m_Context->SetInLoad(FALSE);
            ClearData();
            return early;
        }
        result = early;
    }
    // This has to come before the objects are created, as the action it leaves in each entry
    // decides the options CreateObject passes on.
    if (m_Flags & (ZM_FILE_ASKNAMECLASHES | ZM_FILE_RESOLVECLASHES | ZM_FILE_RESOLVECLASHES2)) {
        ResolveNameClashes();
        // The callback is made only if some clash has no mode set for it. A cancelled result makes
        // the Load methods return before EndLoad.
        if ((m_Flags & ZM_FILE_ASKNAMECLASHES) && m_NameClashes.Size() > 0 &&
            m_Context->CallUICallback(kUICallbackNameClashes, reinterpret_cast<ZMDWORD>(this), 0, 0) ==
                ZMERR_CANCELLED)
            return ZMERR_CANCELLED;
    }
    return result;
}

ZMERROR ZMFile::ReadHeaders() {
    m_FileSize = m_Stream->Size();
    if (m_FileSize < kHeaderPartSize)
        return ZMERR_INVALIDFILE;
    ZMFileReader in(m_Stream);
    char magic[8];
    // Eight bytes are read to reach the first field, but just the first four are compared.
    m_Stream->Read(magic, sizeof(magic));
    if (memcmp(magic, "Tarq", 4) != 0)
        return ZMERR_INVALIDFILE;
    m_Header.Crc = in.Dword();
    m_Header.EngineVersion = in.Dword();
    m_Header.FileVersion = in.Dword();
    DWORD reserved = in.Dword();
    m_Header.WriteMode = in.Dword();
    m_Header.HeaderPackedSize = in.Int();
    if (reserved != 0) {
        // A header of an unknown kind: read as the oldest layout.
        m_Header = ZMFileHeader();
        ZMObsoleteFileFormat = TRUE;
    }
    if (m_Header.FileVersion > ZM_FILE_HIGHESTVERSION) {
        m_Context->OutputToConsole("This version is too old to load this file", TRUE);
        return ZMERR_ENGINETOOOLD;
    }
    // Below version 5 the file has only the first part, and the fields below keep their defaults.
    if (m_Header.FileVersion >= 5) {
        if (m_FileSize < kHeaderSize)
            return ZMERR_INVALIDFILE;
        m_Header.DataPackedSize = in.Int();
        m_Header.DataUnpackedSize = in.Int();
        m_Header.ManagerCount = in.Int();
        m_Header.ObjectCount = in.Int();
        m_Header.MaxIDSaved = in.Dword();
        m_Header.ProductVersion = in.Dword();
        m_Header.ProductBuild = in.Dword();
        m_Header.HeaderUnpackedSize = in.Int();
    }
    // A product version of 12 or more is replaced by values below both limits in CreateObjects, so
    // a file with a level then gets composition version 0.
    if (m_Header.ProductVersion >= kLatestProductVersion) {
        m_Header.ProductVersion = 0;
        m_Header.ProductBuild = kOldProductBuild;
    }
    return in.Failed() ? ZMERR_INVALIDFILE : ZMERR_OK;
}

ZMERROR ZMFile::ReadHeaderBlock() {
    const int packed = m_Header.HeaderPackedSize;
    // The block must fit behind the 64 bytes of the headers: a file of 1000 bytes allows a packed
    // size of up to 936.
    if (packed < 0 || packed > m_FileSize - kHeaderSize || m_Header.HeaderUnpackedSize < 0)
        return ZMERR_INVALIDFILE;
    ZMDataStream *inflated = nullptr;
    // Equal sizes mean a plain block, read in place. The seek back matters when UnPack gives
    // nothing, as the block is then read from the stream itself.
    if (packed != m_Header.HeaderUnpackedSize) {
        inflated = m_Stream->UnPack(m_Header.HeaderUnpackedSize, packed);
        m_Stream->Seek(kHeaderSize);
    }
    ZMDataStream *block = inflated ? inflated : m_Stream;
    ZMERROR result = ReadObjectTable(block, m_Header.ObjectCount, !inflated);
    if (result == ZMERR_OK)
        result = ReadDependencies(block);
    // The extra values are read even with plug-ins missing, since the load may go on and needs the
    // count of included files. An error here outweighs the missing plug-ins.
    if (result == ZMERR_OK || result == ZMERR_MISSINGPLUGINS) {
        ZMERROR extra = ReadExtraValues(block);
        if (extra != ZMERR_OK)
            result = extra;
    }
    // A plain block may not reach into the data block.
    if (!inflated && m_Stream->Position() > kHeaderSize + packed)
        result = ZMERR_INVALIDFILE;
    delete inflated;
    // The data block starts right behind the packed header block, whatever the readers consumed:
    // with a packed size of 500 that is position 564. ReadDataBlock takes this position as its
    // start.
    m_Stream->Seek(kHeaderSize + packed);
    return result;
}

ZMERROR ZMFile::ReadObjectTable(ZMDataStream *iStream, int iCount, BOOL iBytesPresent) {
    ZMFileReader in(iStream);
    // With 1600 bytes left, a count above 100 cannot be true and is refused before any room is
    // made.
    if (iCount < 0 || iCount > in.Remaining() / kTableEntrySize)
        return ZMERR_INVALIDFILE;
    // A block read in place holds the bytes the count was checked against,
    // so its whole table is made at once (a large table regrown is copied
    // into fresh pages). A compressed block's declared size says nothing of
    // what it holds: past the room made up front, its table at most doubles
    // with the entries actually read, never past the count.
    const int end = m_FileObjects.Size() + iCount;
    const int reserved = iBytesPresent || iCount < kReservedTableEntries ? iCount : kReservedTableEntries;
    m_FileObjects.Reserve(m_FileObjects.Size() + reserved);
    for (int i = 0; i < iCount && !in.Failed(); ++i) {
        if (m_FileObjects.Size() == m_FileObjects.Capacity()) {
            // For a compressed block that declares 200000 entries, the room asked for is 65536 at
            // first, then 131072, then 200000, where doubling again would pass the count.
            const int doubled = 2 * m_FileObjects.Size();
            m_FileObjects.Reserve(doubled < end ? doubled : end);
        }
        // The id, the class, the position and the name's length.
        DWORD fixed[4] = {};
        // The four words start as zero, so if nothing arrives the class is 0, which IsValidClass
        // refuses.
        in.Bytes(fixed, sizeof(fixed));
        ZMFileObject entry;
        entry.m_SavedID = fixed[0];
        entry.m_ClassID = static_cast<ZM_CLASSID>(fixed[1]);
        entry.m_FilePosition = static_cast<int>(fixed[2]);
        entry.m_Name = in.String(static_cast<int>(fixed[3]));
        // The entry joins the table before its class is checked, so that the name just read has an
        // owner even when the class fails.
        m_FileObjects.PushBack(entry);
        if (!IsValidClass(entry.m_ClassID))
            in.Fail();
    }
    // Tells ReadObjectEntries to fill these entries instead of appending new ones.
    m_ObjectTableRead = TRUE;
    return in.Failed() ? ZMERR_INVALIDFILE : ZMERR_OK;
}

ZMERROR ZMFile::ReadDependencies(ZMDataStream *iStream) {
    ZMFileReader in(iStream);
    int categories = in.Count(2 * sizeof(DWORD));
    ZMERROR result = ZMERR_OK;
    for (int c = 0; c < categories && !in.Failed(); ++c) {
        ZMPluginDependencies dependencies;
        dependencies.m_PluginCategory = in.Int();
        int count = in.Count(kGuidSize);
        // The count is only a claim in an inflated block: stop at its end.
        for (int g = 0; g < count && !in.Failed(); ++g)
            dependencies.m_Guids.PushBack(in.Guid());
        if (in.Failed())
            break;
        // The bits need their room before Set or Unset touches them.
        dependencies.m_ValidGuids.CheckSize(count);
        // Without ZM_FILE_CHECKPLUGINS no plug-in is looked up and none is reported missing. With
        // it, the loop goes on after the first one missing, so each GUID gets its own bit.
        for (int g = 0; g < count && (m_Flags & ZM_FILE_CHECKPLUGINS); ++g) {
            if (IsPluginPresent(dependencies.m_Guids[g], dependencies.m_PluginCategory)) {
                dependencies.m_ValidGuids.Set(g);
            } else {
                dependencies.m_ValidGuids.Unset(g);
                result = ZMERR_MISSINGPLUGINS;
            }
        }
        m_Dependencies.PushBack(dependencies);
    }
    return in.Failed() ? ZMERR_INVALIDFILE : result;
}

ZMERROR ZMFile::ReadExtraValues(ZMDataStream *iStream) {
    ZMFileReader in(iStream);
    // The size leads the extra values. With 12 bytes, the first 4 give the count of included files
    // and the other 8 are skipped unread. A size of 0 leaves the count as it was.
    int bytes = in.Size();
    if (bytes > 0) {
        if (bytes < static_cast<int>(sizeof(DWORD)))
            return ZMERR_INVALIDFILE;
        m_IncludedFileCount = in.Int();
        bytes -= sizeof(DWORD);
        if (m_IncludedFileCount < 0)
            in.Fail();
    }
    in.Skip(bytes);
    return in.Failed() ? ZMERR_INVALIDFILE : ZMERR_OK;
}

ZMERROR ZMFile::ReadOldDependencies() {
    ZMERROR result = ReadDataBlock();
    if (result != ZMERR_OK)
        return result;
    ZMPluginDependencies blocks;
    blocks.m_PluginCategory = ZM_PLUGIN_BEHAVIOR_DLL;
    ZMPluginDependencies managers;
    managers.m_PluginCategory = ZM_PLUGIN_MANAGER_DLL;
    for (ZMFileObject &entry : m_FileObjects) {
        if (entry.m_ClassID != ZMCID_BEHAVIOR || !entry.m_Chunk)
            continue;
        // Only building blocks that are not present get listed, so each bit of this table is
        // unset. A block used by two behaviors is listed twice.
        ZMGUID guid = BuildingBlockGuid(entry.m_Chunk);
        if (guid.IsNull() || IsPluginPresent(guid, ZM_PLUGIN_BEHAVIOR_DLL))
            continue;
        blocks.m_Guids.PushBack(guid);
        blocks.m_ValidGuids.CheckSize(blocks.m_Guids.Size());
        blocks.m_ValidGuids.Unset(blocks.m_Guids.Size() - 1);
        result = ZMERR_MISSINGPLUGINS;
    }
    // Both categories are added even when empty. Nothing fills the manager one, since just the
    // behaviors are examined here.
    m_Dependencies.PushBack(blocks);
    m_Dependencies.PushBack(managers);
    return result;
}

int ZMFile::ClashMode(ZM_CLASSID iClass) const {
    // Kind 0 is the general mode. It serves the classes without a mode of their own and stands in
    // for a kind whose mode is -1. If it is -1 too, that is returned and the clash remains
    // undecided.
    int kind = 0;
    if (iClass == kMeshClass)
        kind = 2;
    else if (iClass == kMaterialClass || iClass == kTextureClass)
        kind = 3;
    else if (iClass == ZMCID_3DENTITY)
        kind = 1;
    int mode = m_Context->GetAutomaticLoadMode(kind);
    return mode != -1 ? mode : m_Context->GetAutomaticLoadMode(0);
}

void ZMFile::ResolveNameClashes() {
    for (int i = 0; i < m_FileObjects.Size(); ++i) {
        ZMFileObject &entry = m_FileObjects[i];
        // The class is checked before ZMGetClassDesc, whose result is used at once. Table entries
        // have passed this test already, but those of older files may have no class.
        if (!entry.m_Name || !IsValidClass(entry.m_ClassID))
            continue;
        ZMDWORD options = ZMGetClassDesc(entry.m_ClassID)->m_DefaultOptions;
        if ((options & ZM_CLASS_NONAMECHECK) ||
            !m_Context->GetObjectByNameAndClass(entry.m_Name, entry.m_ClassID))
            continue;
        // Such classes take the existing object without asking, and the load modes are not
        // consulted.
        if (options & ZM_CLASS_ALWAYSREUSE) {
            entry.m_Action = ZM_FILEACTION_KEPT;
            continue;
        }
        int mode = ClashMode(entry.m_ClassID);
        entry.m_Action = static_cast<BYTE>(ZMConvertLoadMode(mode));
        // Undecided clashes are noted by their index in m_FileObjects, and Open makes the callback
        // if there are any. The comparison is with objects already in the context, not between the
        // file's own entries.
        if (mode == -1)
            m_NameClashes.PushBack(i);
    }
}
