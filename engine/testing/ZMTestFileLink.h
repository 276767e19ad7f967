#pragma once
// Stands in for the composition file while a test runs: it installs a file
// library link whose files are ZMTestFile records, which tell how many
// objects of each class they hold (and which), their version words, whether
// they save scene records, and keep every renumbering, every object added to
// them and every file included. The previous link
// comes back when the object goes.

#include "engine/core/ZMFileLink.h"

#include <map>
#include <string>
#include <vector>

struct ZMTestRemap {
    ZMGUID manager;
    std::vector<int> table;
};

// Handed to the core as a ZMFile pointer.
struct ZMTestFile {
    std::map<ZM_CLASSID, int> classCounts;
    BOOL savesSceneRecords = FALSE;
    std::vector<ZMTestRemap> remaps;
    std::vector<ZMObject *> savedObjects;
    // What the file lists of each class, and its header's version words.
    std::map<ZM_CLASSID, std::vector<ZMObject *>> classObjects;
    DWORD versions[2] = {0, 0x03000000};
    std::vector<std::string> includedFiles;
    // What a save tells the plug-in manager: the context it saves and the
    // files it embeds; and the dependency list it receives.
    ZMContext *context = nullptr;
    XClassArray<ZMPluginDependencies> dependencies;

    ZMFile *AsFile() { return reinterpret_cast<ZMFile *>(this); }
};

class ZMTestFileLink {
public:
    ZMTestFileLink();
    ~ZMTestFileLink();
    ZMTestFileLink(const ZMTestFileLink &) = delete;
    ZMTestFileLink &operator=(const ZMTestFileLink &) = delete;

private:
    static ZMTestFile *Of(ZMFile *iFile) { return reinterpret_cast<ZMTestFile *>(iFile); }
    static int ClassObjectCount(ZMFile *iFile, ZM_CLASSID iClass);
    static ZMObject *ClassObject(ZMFile *iFile, ZM_CLASSID iClass, int iPosition);
    static DWORD LoadedVersion(ZMFile *iFile, int iIndex);
    static void Remap(ZMFile *iFile, ZMGUID iManager, const int *iTable, int iCount);
    static BOOL SavesSceneRecords(ZMFile *iFile);
    static ZMERROR SaveObject(ZMFile *iFile, ZMObject *iObject, ZMDWORD iFlags);
    static int IncludeFile(ZMFile *iFile, const char *iName, int iCategory);
    static void DescribeSave(ZMFile *iFile, ZMFileDependencySources &oSources);
    static XClassArray<ZMPluginDependencies> *Dependencies(ZMFile *iFile);

    ZMFileLink m_Link{};
    const ZMFileLink *m_Previous;
};
