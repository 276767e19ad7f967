#include "engine/testing/ZMTestFileLink.h"

ZMTestFileLink::ZMTestFileLink() : m_Previous(ZMGetFileLink()) {
    m_Link.CountObjectsOfClass = ClassObjectCount;
    m_Link.RemapParameterValues = Remap;
    m_Link.SavesSceneRecords = SavesSceneRecords;
    m_Link.SaveObject = SaveObject;
    m_Link.IncludeFile = IncludeFile;
    ZMSetFileLink(&m_Link);
}

ZMTestFileLink::~ZMTestFileLink() {
    ZMSetFileLink(m_Previous);
}

int ZMTestFileLink::ClassObjectCount(ZMFile *iFile, ZM_CLASSID iClass) {
    auto it = Of(iFile)->classCounts.find(iClass);
    return it == Of(iFile)->classCounts.end() ? 0 : it->second;
}

void ZMTestFileLink::Remap(ZMFile *iFile, ZMGUID iManager, const int *iTable, int iCount) {
    Of(iFile)->remaps.push_back({iManager, std::vector<int>(iTable, iTable + iCount)});
}

BOOL ZMTestFileLink::SavesSceneRecords(ZMFile *iFile) {
    return Of(iFile)->savesSceneRecords;
}

ZMERROR ZMTestFileLink::SaveObject(ZMFile *iFile, ZMObject *iObject, ZMDWORD) {
    if (iObject)
        Of(iFile)->savedObjects.push_back(iObject);
    return ZMERR_OK;
}

int ZMTestFileLink::IncludeFile(ZMFile *iFile, const char *iName, int) {
    if (!iName || !*iName)
        return 0;
    Of(iFile)->includedFiles.push_back(iName);
    return 1;
}
