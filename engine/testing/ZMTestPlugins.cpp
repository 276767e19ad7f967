/*
 * Adds fake readers to the plug-in manager as static plug-ins and later removes them by the first
 * word of their GUIDs.
 */
#include "engine/testing/ZMTestPlugins.h"

namespace {

// The order matters: callers pass a category as an index into the manager's list.
const char *const kCategories[] = {"Bitmap Readers", "Sound Readers",  "Model Readers", "Managers",
                                   "BuildingBlocks", "Render Engines", "Movie Readers", "Extensions"};

} // namespace

void ZMRegisterTestReaders(int iCategory, DWORD iGuidBase, std::initializer_list<const char *> iExtensions,
                           ZMREADERCREATEFCT iCreate) {
    ZMPluginManager *plugins = ZMGetPluginManager();
    // Adds the names only to an empty manager, so a second registration doesn't duplicate them.
    if (plugins->GetCategoryCount() == 0)
        for (const char *category : kCategories)
            plugins->AddCategory(category);
    int position = 0;
    for (const char *extension : iExtensions) {
        ZMPluginInfo info;
        info.m_GUID = ZMGUID(iGuidBase, position);
        info.m_Extension = ZMFileExtension(extension);
        info.m_Type = iCategory;
        info.m_Description = "Test Reader";
        plugins->RegisterStaticPlugin(position++, &info, nullptr, iCreate);
    }
}

void ZMUnregisterTestReaders(int iCategory, DWORD iGuidBase) {
    ZMPluginManager *plugins = ZMGetPluginManager();
    if (iCategory >= plugins->GetCategoryCount())
        return;
    // Runs from the end because a removal shifts later entries down: after removing entry 2,
    // entries 1 and 0 keep their places.
    for (int i = plugins->GetPluginCount(iCategory) - 1; i >= 0; --i)
        if (plugins->GetPluginEntry(iCategory, i)->m_PluginInfo.m_GUID.d1 == iGuidBase)
            plugins->RemovePluginEntry(iCategory, i);
}
