// The plug-ins a composition being saved depends on.

#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMBitmapData.h"
#include "engine/core/ZMBitmapProperties.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMEntityLibraryLink.h"
#include "engine/core/ZMFileLink.h"
#include "engine/core/ZMMovieReader.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/core/ZMWaveSound.h"
#include "foundation/containers/XHashTable.h"
#include "foundation/containers/XRange.h"
#include "foundation/files/YxPathSplitter.h"

namespace {

constexpr const char *kBuildingBlocksCategory = "BuildingBlocks";
// The render engine's image holders, known here by their class ids only.
constexpr ZM_CLASSID kTextureClass = 31;
constexpr ZM_CLASSID kSpriteClass = 28;

// Null stands for a missing object as well as for an entity library that offers no access;
// FlagImageReaders skips both.
ZMBitmapData *BitmapDataOf(ZMObject *iObject) {
    const ZMEntityLibraryLink *link = ZMGetEntityLibraryLink();
    return iObject && link && link->GetBitmapData ? link->GetBitmapData(iObject) : nullptr;
}

} // namespace

// Asks the bitmap, sound and movie readers in that order and flags only the first match, so one
// extension never flags two readers here.
void ZMPluginManager::FlagIncludedFileReader(const char *iFileName) {
    YxPathSplitter parts(iFileName);
    ZMFileExtension extension(parts.GetExtension());
    const int readers[] = {ZM_PLUGIN_BITMAP_READER, ZM_PLUGIN_SOUND_READER, ZM_PLUGIN_MOVIE_READER};
    for (int category : readers) {
        if (category >= GetCategoryCount())
            continue;
        if (ZMPluginEntry *entry = FindReaderPlugin(&extension, category)) {
            entry->m_NeededByFile = TRUE;
            return;
        }
    }
}

void ZMPluginManager::FlagReaderPlugin(ZMReader *iReader) {
    if (const ZMPluginInfo *info = iReader ? iReader->GetInfo() : nullptr)
        FlagPluginNeeded(info->m_GUID, info->m_Type);
}

// Each image counts once: a movie reader outranks the save options, then comes the image's own
// format. Images that follow the global format are only reported, for ComputeFileDependencies to
// settle once for both classes.
BOOL ZMPluginManager::FlagImageReaders(ZMFile *iFile, ZM_CLASSID iClass) {
    BOOL global = FALSE;
    for (int i = 0; i < ZMFileCountObjectsOfClass(iFile, iClass); ++i) {
        const ZMBitmapData *bitmap = BitmapDataOf(ZMFileGetObjectOfClass(iFile, iClass, i));
        if (!bitmap)
            continue;
        if (ZMMovieReader *movie = bitmap->GetMovieReader())
            FlagReaderPlugin(movie);
        else if (bitmap->GetSaveOptions() == ZMBITMAP_IMAGEFORMAT && bitmap->GetSaveFormat())
            FlagPluginNeeded(bitmap->GetSaveFormat()->m_ReaderGuid, ZM_PLUGIN_BITMAP_READER);
        else if (bitmap->GetSaveOptions() == ZMBITMAP_USEGLOBAL)
            global = TRUE;
    }
    return global;
}

// The attribute types the attribute manager saved for this file.
void ZMPluginManager::FlagAttributePlugins(ZMContext *iContext) {
    const ZMAttributeManager *attributes = iContext ? iContext->GetAttributeManager() : nullptr;
    if (!attributes)
        return;
    const XBitArray &saved = attributes->GetSavedTypes();
    // The bit number is the attribute type. Types without a creator plug-in add nothing.
    for (int type = 0; type < attributes->GetAttributeCount(); ++type)
        if (saved.IsSet(type))
            if (ZMPluginEntry *entry = attributes->GetAttributeCreatorPlugin(type))
                entry->m_NeededByFile = TRUE;
}

// Works in three passes: clear the flags, set them from each source, then collect the flagged
// GUIDs by category. The early return comes before the first pass, so it leaves the flags and the
// table untouched.
void ZMPluginManager::ComputeFileDependencies(ZMFile *iFile) {
    const ZMFileLink *link = ZMGetFileLink();
    if (!iFile || !link || !link->DescribeSave || !link->GetDependencies)
        return;
    // The flags live in the shared entries, so those of the previous save would otherwise be
    // counted for this file.
    for (int c = 0; c < GetCategoryCount(); ++c)
        for (int i = 0; i < GetPluginCount(c); ++i)
            GetPluginEntry(c, i)->m_NeededByFile = FALSE;
    ZMFileDependencySources sources;
    link->DescribeSave(iFile, sources);
    for (const char *name : sources.m_IncludedFiles)
        FlagIncludedFileReader(name);
    BOOL globalFormat = FlagImageReaders(iFile, kTextureClass);
    // The call stands left of the "or" on purpose: the other way round, a texture using the global
    // format would skip the sprites and leave their readers unflagged.
    globalFormat = FlagImageReaders(iFile, kSpriteClass) || globalFormat;
    ZMContext *context = sources.m_Context;
    const ZMBitmapProperties *format = context ? context->GetGlobalImagesSaveFormat() : nullptr;
    // The global format matters only when some image follows it and the context itself saves in an
    // image format.
    if (globalFormat && format && context->GetGlobalImagesSaveOptions() == ZMBITMAP_IMAGEFORMAT)
        FlagPluginNeeded(format->m_ReaderGuid, ZM_PLUGIN_BITMAP_READER);
    for (int i = 0; i < ZMFileCountObjectsOfClass(iFile, ZMCID_WAVESOUND); ++i)
        if (ZMObject *sound = ZMFileGetObjectOfClass(iFile, ZMCID_WAVESOUND, i))
            FlagReaderPlugin(static_cast<ZMWaveSound *>(sound)->GetReader());
    for (ZMPluginEntry *entry : sources.m_ParameterPlugins)
        if (entry)
            entry->m_NeededByFile = TRUE;
    FlagAttributePlugins(context);
    XArray<ZMGUID> prototypes;
    // The table drops repeats while the array keeps the order of first use: blocks A, B, A give A,
    // B.
    XHashTable<ZMGUID, int> seen(16);
    for (const ZMFileBuildingBlock &block : sources.m_BuildingBlocks) {
        if (seen.Insert(block.m_Prototype, 0).added)
            prototypes.PushBack(block.m_Prototype);
        // The index is -1 for a block without a library. The category is tested first because
        // GetPluginCount does not check its argument.
        if (ZM_PLUGIN_BEHAVIOR_DLL < GetCategoryCount() && block.m_PluginIndex >= 0 &&
            block.m_PluginIndex < GetPluginCount(ZM_PLUGIN_BEHAVIOR_DLL))
            GetPluginEntry(ZM_PLUGIN_BEHAVIOR_DLL, block.m_PluginIndex)->m_NeededByFile = TRUE;
        for (ZMGUID manager : block.m_Managers)
            FlagPluginNeeded(manager, ZM_PLUGIN_MANAGER_DLL);
    }
    for (ZMGUID manager : sources.m_Managers)
        FlagPluginNeeded(manager, ZM_PLUGIN_MANAGER_DLL);

    XClassArray<ZMPluginDependencies> &table = *link->GetDependencies(iFile);
    table.Clear();
    // Categories that need nothing get no record, so a position in the table is not a category
    // index: with needs in 0 and 4 only, the table has two records. Readers must go by
    // m_PluginCategory.
    for (int c = 0; c < GetCategoryCount(); ++c) {
        ZMPluginDependencies record;
        record.m_PluginCategory = c;
        for (int i = 0; i < GetPluginCount(c); ++i)
            if (GetPluginEntry(c, i)->m_NeededByFile)
                record.m_Guids.PushBack(GetPluginEntry(c, i)->m_PluginInfo.m_GUID);
        // Prototypes are GUIDs of blocks, not flagged entries, so they are added straight to the
        // category, which is recognised by its name.
        if (m_PluginCategories[c].m_Name == kBuildingBlocksCategory)
            record.m_Guids += prototypes;
        if (record.m_Guids.Size() > 0)
            table.PushBack(record);
    }
}
