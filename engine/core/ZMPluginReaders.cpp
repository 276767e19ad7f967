// Readers by extension and by GUID, and loading and saving through model readers.
#include "engine/core/ZMContext.h"
#include "engine/core/ZMPathManager.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/core/ZMReader.h"
#include "foundation/files/YxPathSplitter.h"
#include "foundation/files/YxSubFile.h"
#include "foundation/memory/YxMemoryManager.h"
#include "foundation/system/YxSharedLibrary.h"

namespace {

const ZMFileExtension kAnyExtension("*");

// Takes the plug-in's position within its module, not its index in the category.
typedef ZMReader *(*ModuleReaderFct)(int iPosition);

// Releases the reader when the scope ends.
class ReaderHolder {
public:
    explicit ReaderHolder(ZMReader *iReader) : m_Reader(iReader) {}
    ~ReaderHolder() {
        if (m_Reader)
            m_Reader->Release();
    }
    ReaderHolder(const ReaderHolder &) = delete;
    ReaderHolder &operator=(const ReaderHolder &) = delete;
    // The cast is unchecked, so the holder may be asked for a model reader only when it was given
    // one; Load and Save fill it from GetModelReader.
    ZMModelReader *Model() const { return static_cast<ZMModelReader *>(m_Reader); }

private:
    ZMReader *m_Reader;
};

} // namespace

// With a category, an exact match wins wherever it is filed, and the "*" entry is used only when
// there is none: in a category holding "*" then "png", "png" finds the second and "tga" the first.
// A negative category searches them all in order, without falling back to "*". Among equal
// extensions, the one filed first is returned.
ZMPluginEntry *ZMPluginManager::FindReaderPlugin(const ZMFileExtension *iExtension, int iCategory) const {
    if (!iExtension)
        return nullptr;
    auto find = [this](int iWithin, const ZMFileExtension &iWanted) -> ZMPluginEntry * {
        for (int i = 0; i < GetPluginCount(iWithin); ++i)
            if (GetPluginEntry(iWithin, i)->m_PluginInfo.m_Extension == iWanted)
                return GetPluginEntry(iWithin, i);
        return nullptr;
    };
    if (iCategory < 0) {
        for (int c = 0; c < GetCategoryCount(); ++c)
            if (ZMPluginEntry *entry = find(c, *iExtension))
                return entry;
        return nullptr;
    }
    if (iCategory >= GetCategoryCount())
        return nullptr;
    ZMPluginEntry *entry = find(iCategory, *iExtension);
    return entry ? entry : find(iCategory, kAnyExtension);
}

// The lock covers both the lookup and the creation call, so the entry is used under the same lock
// that found it. The creation function is looked up again in the library's module on each call,
// rather than taken from the entry.
ZMReader *ZMPluginManager::CreateReader(const ZMGUID *iGuid, int iCategory) {
    YxMutexLock lock(m_Lock);
    ZMPluginEntry *entry = iGuid ? FindPluginByGuid(*iGuid, iCategory) : nullptr;
    // The index must name an existing library slot before the slot is read.
    if (!entry || entry->m_PluginDllIndex < 0 || entry->m_PluginDllIndex >= m_PluginDlls.Size())
        return nullptr;
    YxSharedLibrary module;
    module.Attach(m_PluginDlls[entry->m_PluginDllIndex].m_DllInstance);
    ModuleReaderFct create = reinterpret_cast<ModuleReaderFct>(module.GetFunctionPtr("ZMGetReader"));
    return create ? create(entry->m_PositionInDll) : nullptr;
}

ZMReader *ZMPluginManager::CreateReaderByExtension(const ZMFileExtension *iExtension, int iCategory) {
    YxMutexLock lock(m_Lock);
    ZMPluginEntry *entry = FindReaderPlugin(iExtension, iCategory);
    // The function pointer is null after UnloadPluginLibrary, so an entry whose module is gone
    // gives no reader.
    if (!entry || !entry->m_ReadersInfo || !entry->m_ReadersInfo->m_GetReaderFct)
        return nullptr;
    return entry->m_ReadersInfo->m_GetReaderFct(entry->m_PositionInDll);
}

namespace {

ZMReader *PreferredReader(ZMPluginManager &iManager, const ZMFileExtension &iExtension,
                          const ZMGUID *iPreferred, int iCategory) {
    // A preferred GUID is a wish, not a demand: when it yields no reader, the extension decides.
    // Each of the two calls takes the manager's lock by itself.
    ZMReader *reader = iPreferred ? iManager.CreateReader(iPreferred, iCategory) : nullptr;
    return reader ? reader : iManager.CreateReaderByExtension(&iExtension, iCategory);
}

} // namespace

ZMReader *ZMPluginManager::GetBitmapReader(const ZMFileExtension &iExtension, const ZMGUID *iPreferred) {
    return PreferredReader(*this, iExtension, iPreferred, ZM_PLUGIN_BITMAP_READER);
}

ZMReader *ZMPluginManager::GetSoundReader(const ZMFileExtension &iExtension, const ZMGUID *iPreferred) {
    return PreferredReader(*this, iExtension, iPreferred, ZM_PLUGIN_SOUND_READER);
}

ZMReader *ZMPluginManager::GetModelReader(const ZMFileExtension &iExtension, const ZMGUID *iPreferred) {
    return PreferredReader(*this, iExtension, iPreferred, ZM_PLUGIN_MODEL_READER);
}

ZMReader *ZMPluginManager::GetMovieReader(const ZMFileExtension &iExtension, const ZMGUID *iPreferred) {
    return PreferredReader(*this, iExtension, iPreferred, ZM_PLUGIN_MOVIE_READER);
}

namespace {

// Loads a model stored inside an archive. A stream is preferred because the reader can take the
// opened entry directly; otherwise the whole entry is copied to memory. A reader that supports
// neither gives ZMERR_INVALIDPLUGIN.
ZMERROR LoadArchiveEntry(ZMContext *iContext, ZMModelReader *iReader, const char *iFileName,
                         ZMObjectArray *oObjects, ZMDWORD iFlags, ZMObject *iExtra) {
    ZMPathManager *paths = iContext->GetPathManager();
    YxSubFile entry;
    if (!paths || !paths->OpenArchiveFile(iFileName, &entry))
        return ZMERR_INVALIDFILE;
    ZMDWORD flags = iReader->GetCapabilities();
    if (flags & ZM_READER_CANLOADSTREAM)
        return iReader->LoadStream(iContext, &entry, oObjects, iFlags, iExtra);
    if (!(flags & ZM_READER_CANLOADMEMORY))
        return ZMERR_INVALIDPLUGIN;
    int size = entry.Size();
    YxScratch buffer(size);
    // A short read is an error, so the reader is not given a partly filled buffer. The buffer
    // lasts only for this call, so the data must be used before LoadMemory returns.
    if (entry.Read(buffer.GetData(), size) != size)
        return ZMERR_INVALIDFILE;
    return iReader->LoadMemory(iContext, buffer.GetData(), size, oObjects, iFlags, iExtra);
}

} // namespace

// Picks the reader from the GUID or the file's extension, then chooses between archive and plain
// file. The holder releases the reader on every return, after the result has been obtained.
ZMERROR ZMPluginManager::Load(ZMContext *iContext, const char *iFileName, ZMObjectArray *oObjects,
                              ZMDWORD iFlags, ZMObject *iExtra, const ZMGUID *iReader) {
    if (!iContext || !iFileName)
        return ZMERR_INVALIDPARAMETER;
    YxPathSplitter parts(iFileName);
    ReaderHolder reader(GetModelReader(ZMFileExtension(parts.GetExtension()), iReader));
    if (!reader.Model())
        return ZMERR_NOLOADPLUGINS;
    ZMPathManager *paths = iContext->GetPathManager();
    // Without a path manager the name is treated as a plain file.
    ZMERROR result = paths && paths->IsArchivePath(iFileName)
                         ? LoadArchiveEntry(iContext, reader.Model(), iFileName, oObjects, iFlags, iExtra)
                         : reader.Model()->LoadFile(iContext, iFileName, oObjects, iFlags, iExtra);
    // Runs after failed loads as well as successful ones, so the mode set for this load does not
    // carry over to the next.
    iContext->SetAutomaticLoadMode(-1, -1, -1, -1);
    return result;
}

ZMERROR ZMPluginManager::Save(ZMContext *iContext, const char *iFileName, ZMObjectArray *iObjects,
                              ZMDWORD iFlags, const ZMGUID *iReader) {
    if (!iContext || !iFileName)
        return ZMERR_INVALIDPARAMETER;
    YxPathSplitter parts(iFileName);
    ReaderHolder reader(GetModelReader(ZMFileExtension(parts.GetExtension()), iReader));
    // The capability is tested before Save is called: flags 0x3 contain the save bit 0x2 and pass,
    // while 0x1 alone gives ZMERR_NOSAVEPLUGINS, as does having no reader.
    if (!reader.Model() || !(reader.Model()->GetCapabilities() & ZM_READER_CANSAVE))
        return ZMERR_NOSAVEPLUGINS;
    return reader.Model()->Save(iContext, iFileName, iObjects, iFlags);
}
