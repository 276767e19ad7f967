#pragma once
// The composition file builds on the core and the behavior library. The few
// questions the core asks of a file being saved or loaded go through the
// link the file's library installs at start-up. Until it does, a file holds
// no object, renumbers nothing and takes no object to save.

#include "engine/core/ZMErrors.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/core/ZMTypes.h"

class ZMObjectArray;

// Any member may be null.
struct ZMFileLink {
    // The number of objects of exactly the class that the file saves, or
    // that it loaded.
    int (*CountObjectsOfClass)(ZMFile *iFile, ZM_CLASSID iClass) = nullptr;
    // The n-th of those objects, null past the count.
    ZMObject *(*GetObjectOfClass)(ZMFile *iFile, ZM_CLASSID iClass, int iPosition) = nullptr;
    // Word 0 or 1 of the version words of the file's header, as loaded.
    DWORD (*GetLoadedVersion)(ZMFile *iFile, int iIndex) = nullptr;
    // In every object chunk read from the file, the values recorded for the
    // manager become iTable[value] when 0 <= value < iCount.
    void (*RemapParameterValues)(ZMFile *iFile, ZMGUID iManager, const int *iTable, int iCount) = nullptr;
    // Whether the file saves the scenes' records of their objects.
    BOOL (*SavesSceneRecords)(ZMFile *iFile) = nullptr;
    // Adds an object to the composition being saved.
    ZMERROR (*SaveObject)(ZMFile *iFile, ZMObject *iObject, ZMDWORD iFlags) = nullptr;
    // Puts the original media file (found in the path manager's category
    // when it is 0 or more) into the composition being saved: 1 when added,
    // 0 when it was listed already or cannot be found.
    int (*IncludeFile)(ZMFile *iFile, const char *iFileName, int iCategory) = nullptr;
    // The file index of an object being saved, -1 when the file does not hold it.
    int (*GetObjectFileIndex)(ZMFile *iFile, ZM_ID iID) = nullptr;
    // The id of the object loaded for a file index, 0 outside the file.
    ZM_ID (*GetObjectIDFromIndex)(ZMFile *iFile, int iIndex) = nullptr;
    // A new file object bound to the context, and its destruction.
    ZMFile *(*CreateFile)(ZMContext *iContext) = nullptr;
    void (*DeleteFile)(ZMFile *iFile) = nullptr;
    // Loads a composition image held in memory into the file's context.
    ZMERROR(*LoadMemory)
    (ZMFile *iFile, void *iBuffer, int iSize, ZMObjectArray *oObjects, ZMDWORD iFlags) = nullptr;
    // Attaches the loaded object animations to the character (or none) and
    // to the entities of their names.
    int (*LinkObjectAnimations)(ZMFile *iFile, ZMObject *iCharacter) = nullptr;
    // What a file being saved holds, for its plug-in dependencies, and the
    // table that receives them.
    void (*DescribeSave)(ZMFile *iFile, ZMFileDependencySources &oSources) = nullptr;
    XClassArray<ZMPluginDependencies> *(*GetDependencies)(ZMFile *iFile) = nullptr;
};

// Null forgets the link. The record must outlive its use.
void ZMSetFileLink(const ZMFileLink *iLink);
// Null when none was given.
const ZMFileLink *ZMGetFileLink();
// Whether the file holds a level, through the link.
BOOL ZMFileHoldsLevel(ZMFile *iFile);
// The link's other answers, with the defaults above without a link or a file.
void ZMFileRemapParameterValues(ZMFile *iFile, ZMGUID iManager, const int *iTable, int iCount);
BOOL ZMFileSavesSceneRecords(ZMFile *iFile);
// Through the link: 0 and null without one.
int ZMFileCountObjectsOfClass(ZMFile *iFile, ZM_CLASSID iClass);
ZMObject *ZMFileGetObjectOfClass(ZMFile *iFile, ZM_CLASSID iClass, int iPosition);
DWORD ZMFileGetLoadedVersion(ZMFile *iFile, int iIndex);
// ZMERR_NOTINITIALIZED without a link.
ZMERROR ZMFileSaveObject(ZMFile *iFile, ZMObject *iObject, ZMDWORD iFlags);
// -1 and 0 without a link or a file.
int ZMFileGetObjectFileIndex(ZMFile *iFile, ZM_ID iID);
ZM_ID ZMFileGetObjectIDFromIndex(ZMFile *iFile, int iIndex);
// 0 without a link or a file.
int ZMFileIncludeFile(ZMFile *iFile, const char *iFileName, int iCategory);
