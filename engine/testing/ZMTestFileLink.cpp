/*
 * Answers the core's questions about a file from fields the test fills in, and records what the
 * core saves, includes or remaps. The link's functions are static and get the test's data for a
 * file through Of. The constructor keeps the link that was in place and the destructor puts it
 * back, so nested links must go in reverse order.
 */
#include "engine/testing/ZMTestFileLink.h"

ZMTestFileLink::ZMTestFileLink() : m_Previous(ZMGetFileLink()) {
    m_Link.CountObjectsOfClass = ClassObjectCount;
    m_Link.GetObjectOfClass = ClassObject;
    m_Link.GetLoadedVersion = LoadedVersion;
    m_Link.RemapParameterValues = Remap;
    m_Link.SavesSceneRecords = SavesSceneRecords;
    m_Link.SaveObject = SaveObject;
    m_Link.IncludeFile = IncludeFile;
    m_Link.DescribeSave = DescribeSave;
    m_Link.GetDependencies = Dependencies;
    ZMSetFileLink(&m_Link);
}

ZMTestFileLink::~ZMTestFileLink() {
    ZMSetFileLink(m_Previous);
}

// A class whose objects are listed counts them; others count as told.
int ZMTestFileLink::ClassObjectCount(ZMFile *iFile, ZM_CLASSID iClass) {
    auto listed = Of(iFile)->classObjects.find(iClass);
    // A listed class wins even when its list is empty: it counts 0 whatever classCounts says.
    if (listed != Of(iFile)->classObjects.end())
        return static_cast<int>(listed->second.size());
    auto it = Of(iFile)->classCounts.find(iClass);
    return it == Of(iFile)->classCounts.end() ? 0 : it->second;
}

ZMObject *ZMTestFileLink::ClassObject(ZMFile *iFile, ZM_CLASSID iClass, int iPosition) {
    auto listed = Of(iFile)->classObjects.find(iClass);
    // A class known only by its count has no objects to give, so each position answers null.
    if (listed == Of(iFile)->classObjects.end() || iPosition < 0 ||
        iPosition >= static_cast<int>(listed->second.size()))
        return nullptr;
    return listed->second[iPosition];
}

DWORD ZMTestFileLink::LoadedVersion(ZMFile *iFile, int iIndex) {
    // The mask keeps the index at 0 or 1, so 2 reads the first version and 3 the second.
    return Of(iFile)->versions[iIndex & 1];
}

void ZMTestFileLink::Remap(ZMFile *iFile, ZMGUID iManager, const int *iTable, int iCount) {
    // The table is copied, so the record stays valid after the caller's array is gone.
    Of(iFile)->remaps.push_back({iManager, std::vector<int>(iTable, iTable + iCount)});
}

BOOL ZMTestFileLink::SavesSceneRecords(ZMFile *iFile) {
    return Of(iFile)->savesSceneRecords;
}

ZMERROR ZMTestFileLink::SaveObject(ZMFile *iFile, ZMObject *iObject, ZMDWORD) {
    // A null object is skipped, yet the answer is still ZMERR_OK.
    if (iObject)
        Of(iFile)->savedObjects.push_back(iObject);
    return ZMERR_OK;
}

int ZMTestFileLink::IncludeFile(ZMFile *iFile, const char *iName, int) {
    // A null or empty name is refused with 0 and not recorded.
    if (!iName || !*iName)
        return 0;
    Of(iFile)->includedFiles.push_back(iName);
    return 1;
}

void ZMTestFileLink::DescribeSave(ZMFile *iFile, ZMFileDependencySources &oSources) {
    oSources.m_Context = Of(iFile)->context;
    // Passes on the names gathered by IncludeFile, in order and with repeats.
    for (const std::string &name : Of(iFile)->includedFiles)
        oSources.m_IncludedFiles.PushBack(name.c_str());
}

XClassArray<ZMPluginDependencies> *ZMTestFileLink::Dependencies(ZMFile *iFile) {
    // This is the stored array itself, not a copy, so changes the caller makes remain in the
    // test's data.
    return &Of(iFile)->dependencies;
}
