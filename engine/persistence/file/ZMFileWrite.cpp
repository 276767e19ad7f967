// Writing a saved composition: the sizes and positions, the two header
// parts, the header and data blocks (compressed when that makes them
// smaller), the checksum and the included files.

#include "engine/persistence/file/ZMFile.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMFileWriter.h"
#include "engine/core/ZMObject.h"
#include "engine/persistence/ZMDataPacking.h"
#include "engine/persistence/ZMDataStream.h"
#include "engine/persistence/ZMStateChunk.h"
#include "foundation/containers/XRange.h"
#include "foundation/files/YxMemoryMappedFile.h"
#include "foundation/files/YxPathSplitter.h"
#include "foundation/memory/YxMemoryManager.h"

#include <cstring>
#include <memory>

namespace {

// The fixed header is two such parts: an 8-byte signature with six DWORDs, then eight DWORDs.
constexpr int kHeaderPartSize = 32;
constexpr int kHeaderSize = 64;
// Byte size of the values that follow it at the end of the header block, at present the one DWORD
// with the included file count.
constexpr int kExtraValuesSize = 4;

// A null name counts as empty. Measuring and writing both go through here, so that the sizes
// agree.
int NameLength(const char *iName) {
    return iName ? static_cast<int>(strlen(iName)) : 0;
}

void PutDword(ZMDataStream *iStream, DWORD iValue) {
    iStream->Write(&iValue, sizeof(iValue));
}

void PutDwords(BYTE *oBuffer, const DWORD *iValues, int iCount) {
    memcpy(oBuffer, iValues, iCount * sizeof(DWORD));
}

// Nothing to write counts as success, so an empty block or included file does not fail the save.
BOOL WriteAll(ZMFileWriter *iWriter, const void *iData, int iSize) {
    return iSize <= 0 || iWriter->Write(iData, iSize) == iSize;
}

} // namespace

// Collects what the saved content depends on: included files, plugins that created parameter
// types, building blocks with the managers they need, and the managers that gave a chunk.
void ZMFile::DescribeSave(ZMFileDependencySources &oSources) {
    oSources.m_Context = m_Context;
    for (const XString &name : m_IncludedFiles)
        oSources.m_IncludedFiles.PushBack(name.CStr());
    for (const ZMFileObject &entry : m_FileObjects) {
        ZMObject *object = m_Context->GetObject(entry.m_SavedID);
        if (ZMIsChildClassOf(object, ZMCID_PARAMETER) || ZMIsChildClassOf(object, ZMCID_PARAMETEROUT)) {
            ZMParameterTypeDesc *type = static_cast<ZMParameter *>(object)->GetTypeDesc();
            if (type && type->m_CreatorPlugin)
                oSources.m_ParameterPlugins.PushBack(type->m_CreatorPlugin);
        }
        ZMBehavior *behavior = ZMAsBehavior(object);
        if (!behavior || !(behavior->GetFlags() & ZMBEHAVIOR_BUILDINGBLOCK))
            continue;
        // A building block whose prototype has no registered declaration is left out. Two
        // behaviors of one prototype give two entries; nothing is merged here.
        ZMObjectDeclaration *declaration = ZMGetObjectDeclarationFromGuid(behavior->GetPrototypeGuid());
        if (!declaration)
            continue;
        ZMFileBuildingBlock block;
        block.m_Prototype = behavior->GetPrototypeGuid();
        block.m_PluginIndex = declaration->GetPluginIndex();
        for (int i = 0; i < declaration->GetManagerNeededCount(); ++i)
            block.m_Managers.PushBack(declaration->GetManagerNeeded(i));
        oSources.m_BuildingBlocks.PushBack(block);
    }
    for (const ZMFileManagerData &data : m_ManagerData)
        oSources.m_Managers.PushBack(data.m_Manager);
}

// Writes the object table, the plugin dependencies and the extra values; the caller owns the
// block. Its length has to match the header size worked out in WriteFile, so a change of layout
// must be made in both.
ZMDataStream *ZMFile::WriteHeaderBlock(int iSize) {
    ZMMemoryDataStream *block = new ZMMemoryDataStream(iSize);
    int tableSize = 0;
    for (const ZMFileObject &entry : m_FileObjects)
        tableSize += 16 + NameLength(entry.m_Name);
    // Brings the table to a multiple of 4: 37 bytes need (4 - 1) % 4 = 3 more, while 40 need (4 -
    // 0) % 4 = 0, which is what the outer remainder is for.
    const int padding = (4 - tableSize % 4) % 4;
    for (int i = 0; i < m_FileObjects.Size(); ++i) {
        ZMFileObject &entry = m_FileObjects[i];
        DWORD id = entry.m_SavedID;
        ZMObject *object = m_Context->GetObject(entry.m_SavedID);
        if (object && (object->GetObjectFlags() & ZM_OBJECT_ONLYFORFILEREFERENCE)) {
            id |= ZM_FILE_SHORTCUT;
            // The flag served only to carry the mark to this point, so the object gets rid of it
            // as soon as the id holds it.
            object->ModifyObjectFlags(0, ZM_OBJECT_ONLYFORFILEREFERENCE);
        }
        const int length = NameLength(entry.m_Name);
        // Only the last entry carries the padding, and its stored length includes it: a 3-letter
        // name with 3 zeros is stored with length 6, and its text still ends at the first zero.
        const int pad = i == m_FileObjects.Size() - 1 ? padding : 0;
        PutDword(block, id);
        PutDword(block, static_cast<DWORD>(entry.m_ClassID));
        PutDword(block, static_cast<DWORD>(entry.m_FilePosition));
        PutDword(block, static_cast<DWORD>(length + pad));
        block->Write(entry.m_Name, length);
        const BYTE zeros[4] = {};
        block->Write(zeros, pad);
    }
    PutDword(block, static_cast<DWORD>(m_Dependencies.Size()));
    for (const ZMPluginDependencies &dependencies : m_Dependencies) {
        PutDword(block, static_cast<DWORD>(dependencies.m_PluginCategory));
        PutDword(block, static_cast<DWORD>(dependencies.m_Guids.Size()));
        for (ZMGUID guid : dependencies.m_Guids) {
            PutDword(block, guid.d1);
            PutDword(block, guid.d2);
        }
    }
    PutDword(block, kExtraValuesSize);
    PutDword(block, static_cast<DWORD>(m_IncludedFiles.Size()));
    return block;
}

// Writes the managers' chunks, then the objects', in list order, which the positions in the object
// table depend on. Chunks and names are freed on the way, so the header block must have been built
// before.
ZMDataStream *ZMFile::WriteDataBlock(int iSize) {
    ZMMemoryDataStream *block = new ZMMemoryDataStream(iSize);
    for (ZMFileManagerData &data : m_ManagerData) {
        PutDword(block, data.m_Manager.d1);
        PutDword(block, data.m_Manager.d2);
        block->WriteStateChunk(data.m_Chunk);
        ZMDeleteStateChunk(data.m_Chunk);
        // Cleared like the pointers below, so that no entry is left pointing to freed memory when
        // WriteFile calls ClearData.
        data.m_Chunk = nullptr;
    }
    for (ZMFileObject &entry : m_FileObjects) {
        block->WriteStateChunk(entry.m_Chunk);
        ZMDeleteStateChunk(entry.m_Chunk);
        entry.m_Chunk = nullptr;
        YxMemoryManager::Instance()->Free(entry.m_Name);
        entry.m_Name = nullptr;
    }
    return block;
}

// Takes over iBlock and returns either it or its packed form, deleting the other; oStoredSize is
// the size of the one returned.
ZMDataStream *ZMFile::Compress(ZMDataStream *iBlock, int &oStoredSize) {
    oStoredSize = iBlock->Size();
    if (!(m_Header.WriteMode & ZM_FILE_COMPRESSED))
        return iBlock;
    // Writing has left the position at the end of the block.
    iBlock->Seek(0);
    ZMDataStream *packed = iBlock->Pack(iBlock->Size(), m_Context->GetCompressionLevel());
    // A packed form that is no smaller is dropped, so equal stored and unpacked sizes mean plain
    // data: 1000 bytes that pack to 1000 stay as they are, 999 would be kept packed.
    if (!packed || packed->Size() >= iBlock->Size()) {
        delete packed;
        return iBlock;
    }
    delete iBlock;
    oStoredSize = packed->Size();
    return packed;
}

ZMERROR ZMFile::WriteFile() {
    int dataSize = 0;
    // With a null buffer WriteStoredForm only gives the size. The 12 bytes are the manager's GUID
    // (8) and the chunk's size (4).
    for (ZMFileManagerData &data : m_ManagerData)
        dataSize += 12 + data.m_Chunk->WriteStoredForm(nullptr);
    const int managersSize = dataSize;
    XArray<int> storedSizes;
    int tableSize = 0;
    for (ZMFileObject &entry : m_FileObjects) {
        const int stored = entry.m_Chunk ? entry.m_Chunk->WriteStoredForm(nullptr) : 0;
        storedSizes.PushBack(stored);
        // An object without a chunk still takes the 4 bytes of its size.
        dataSize += 4 + stored;
        tableSize += 16 + NameLength(entry.m_Name);
    }
    // The padded table, the plugin count (4) and the two extra DWORDs (8): a table of 37 bytes
    // gives 40 + 4 + 8 = 52.
    int headerSize = (tableSize + 3) / 4 * 4 + 4 + 8;
    for (const ZMPluginDependencies &dependencies : m_Dependencies)
        headerSize += 8 + 8 * dependencies.m_Guids.Size();
    // Positions count both blocks as unpacked, whatever Compress does later. With a header block
    // of 52 and manager data of 100 bytes the first object is at 64 + 52 + 100 = 216; if its chunk
    // takes 20 bytes, the next is at 240.
    int position = kHeaderSize + headerSize + managersSize;
    for (int i = 0; i < m_FileObjects.Size(); ++i) {
        m_FileObjects[i].m_FilePosition = position;
        position += 4 + storedSizes[i];
    }

    m_Header = ZMFileHeader();
    m_Header.EngineVersion = ZM_FILE_ENGINEVERSION;
    m_Header.FileVersion = ZM_FILE_VERSION;
    m_Header.WriteMode = static_cast<DWORD>(m_Context->GetFileWriteMode());
    m_Header.DataUnpackedSize = dataSize;
    m_Header.ManagerCount = m_ManagerData.Size();
    m_Header.ObjectCount = m_FileObjects.Size();
    m_Header.MaxIDSaved = m_MaxIDSaved;
    m_Header.ProductVersion = m_Context->GetFileVersion(0);
    m_Header.ProductBuild = m_Context->GetFileVersion(1);
    m_Header.HeaderUnpackedSize = headerSize;

    // The header block has to come first, as WriteDataBlock frees the names it writes. Each call
    // also fills in a packed size that the header parts below need.
    std::unique_ptr<ZMDataStream> header(Compress(WriteHeaderBlock(headerSize), m_Header.HeaderPackedSize));
    std::unique_ptr<ZMDataStream> data(Compress(WriteDataBlock(dataSize), m_Header.DataPackedSize));
    BYTE parts[kHeaderSize] = {'T', 'a', 'r', 'q', ' ', 'F', 'i', 0};
    // The leading 0 holds the place of the checksum, which covers these parts as well and is not
    // known yet.
    const DWORD part0[] = {0, m_Header.EngineVersion, m_Header.FileVersion,
                           0, m_Header.WriteMode,     static_cast<DWORD>(m_Header.HeaderPackedSize)};
    const DWORD part1[] = {static_cast<DWORD>(m_Header.DataPackedSize),
                           static_cast<DWORD>(m_Header.DataUnpackedSize),
                           static_cast<DWORD>(m_Header.ManagerCount),
                           static_cast<DWORD>(m_Header.ObjectCount),
                           m_Header.MaxIDSaved,
                           m_Header.ProductVersion,
                           m_Header.ProductBuild,
                           static_cast<DWORD>(m_Header.HeaderUnpackedSize)};
    PutDwords(parts + 8, part0, 6);
    PutDwords(parts + kHeaderPartSize, part1, 8);
    header->Seek(0);
    data->Seek(0);
    // One checksum runs through the header parts, the header block and the data block as stored,
    // each result being the start value of the next.
    DWORD crc = ZMComputeDataCRC(parts, kHeaderSize, 1);
    crc = header->ComputeCRC(header->Size(), crc);
    crc = data->ComputeCRC(data->Size(), crc);
    m_Header.Crc = crc;
    // Goes into bytes 8 to 11, which were 0 during the computation; whoever checks the sum has to
    // zero them first.
    memcpy(parts + 8, &crc, sizeof(crc));

    // The name and the header are copied because ClearData resets the file's state, while both are
    // still needed for writing.
    const XString name = m_FileName;
    const ZMFileHeader kept = m_Header;
    m_Context->SetLastFileSaved(name.CStr());
    ClearData();
    m_Header = kept;
    m_Context->SetAutomaticLoadMode(-1, -1, -1, -1);

    ZMFileWriter *writer = m_Context->GetFileWriter();
    if (!writer->Open(name.CStr())) {
        m_IncludedFiles.Clear();
        return ZMERR_CANTWRITETOFILE;
    }
    BOOL written = WriteAll(writer, parts, kHeaderSize);
    // Both blocks are memory streams, packed or not.
    for (ZMDataStream *block : {header.get(), data.get()})
        written =
            written && WriteAll(writer, static_cast<ZMMemoryDataStream *>(block)->GetBuffer(), block->Size());
    // Has to come before the included files are written, since the picture is added to that list.
    // The count in the header block was taken earlier and does not include it.
    if (written && m_Context->GetPlayerRenderContext() && !(m_Header.WriteMode & ZM_FILE_NOTHUMBNAIL))
        WriteThumbnail();
    written = written && WriteIncludedFiles(writer);
    m_IncludedFiles.Clear();
    // Close stands first so that the file is closed even after a failed write, and a failing Close
    // also fails the save.
    written = writer->Close() && written;
    return written ? ZMERR_OK : ZMERR_DISKFULL;
}

// Each file is stored as name length, name without its folder, byte size and content. After a
// failed write the loop goes on but writes nothing more.
BOOL ZMFile::WriteIncludedFiles(ZMFileWriter *iWriter) {
    BOOL written = TRUE;
    for (const XString &path : m_IncludedFiles) {
        YxPathSplitter parts(path.CStr());
        XString name = parts.GetName();
        name += parts.GetExtension();
        DWORD length = name.Length();
        written =
            written && WriteAll(iWriter, &length, sizeof(length)) && WriteAll(iWriter, name.CStr(), length);
        YxMemoryMappedFile file(path.CStr());
        const BOOL readable = file.GetErrorType() == YXMAPPING_OK;
        // A file that cannot be mapped keeps its record with size 0 and no content, and does not
        // fail the save.
        DWORD size = readable ? file.GetFileSize() : 0;
        written = written && WriteAll(iWriter, &size, sizeof(size)) &&
                  (!readable || WriteAll(iWriter, file.GetBase(), static_cast<int>(size)));
    }
    return written;
}
