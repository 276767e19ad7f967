// The plug-ins a composition being saved depends on.

#include "engine/core/ZMFileLink.h"
#include "engine/core/ZMPluginManager.h"
#include "foundation/containers/XHashTable.h"
#include "foundation/containers/XRange.h"
#include "foundation/files/YxPathSplitter.h"

namespace {

constexpr const char *kBuildingBlocksCategory = "BuildingBlocks";

} // namespace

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

void ZMPluginManager::ComputeFileDependencies(ZMFile *iFile) {
    const ZMFileLink *link = ZMGetFileLink();
    if (!iFile || !link || !link->DescribeSave || !link->GetDependencies)
        return;
    for (int c = 0; c < GetCategoryCount(); ++c)
        for (int i = 0; i < GetPluginCount(c); ++i)
            GetPluginEntry(c, i)->m_NeededByFile = FALSE;
    ZMFileDependencySources sources;
    link->DescribeSave(iFile, sources);
    for (const char *name : sources.m_IncludedFiles)
        FlagIncludedFileReader(name);
    for (ZMPluginEntry *entry : sources.m_ParameterPlugins)
        if (entry)
            entry->m_NeededByFile = TRUE;
    XArray<ZMGUID> prototypes;
    XHashTable<ZMGUID, int> seen(16);
    for (const ZMFileBuildingBlock &block : sources.m_BuildingBlocks) {
        if (seen.Insert(block.m_Prototype, 0).added)
            prototypes.PushBack(block.m_Prototype);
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
    for (int c = 0; c < GetCategoryCount(); ++c) {
        ZMPluginDependencies record;
        record.m_PluginCategory = c;
        for (int i = 0; i < GetPluginCount(c); ++i)
            if (GetPluginEntry(c, i)->m_NeededByFile)
                record.m_Guids.PushBack(GetPluginEntry(c, i)->m_PluginInfo.m_GUID);
        if (m_PluginCategories[c].m_Name == kBuildingBlocksCategory)
            record.m_Guids += prototypes;
        if (record.m_Guids.Size() > 0)
            table.PushBack(record);
    }
}
