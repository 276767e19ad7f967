// The context's composition loads and saves: file objects come from the
// composition file's library, loads by name and saves go through the model
// reader of the plug-in manager.

#include "engine/core/ZMContext.h"
#include "engine/core/ZMFileLink.h"
#include "engine/core/ZMObjectArray.h"
#include "engine/core/ZMPluginManager.h"

namespace {

// Loads compositions into a context from a named file or a memory buffer, and saves object arrays.
// Named loads and saves are forwarded to the plug-in manager, while a memory load works on the
// file link directly: one temporary file object is created, filled, linked and deleted within a
// single call. The two character variants differ from the plain loads in the flags they build and
// the character they hand on.
constexpr ZMDWORD kCharacterLoad = 0x01;
constexpr ZMDWORD kDynamicLoad = 0x10;

// With iDynamic set the result is 0x01 | 0x10 = 0x11, otherwise plain 0x01.
ZMDWORD CharacterLoadFlags(BOOL iDynamic) {
    return iDynamic ? (kCharacterLoad | kDynamicLoad) : kCharacterLoad;
}

} // namespace

ZMFile *ZMContext::CreateZMFile() {
    const ZMFileLink *link = ZMGetFileLink();
    // CreateFile is an optional entry, so null means either no link or no such entry.
    // LoadMemoryImage reports both as ZMERR_INVALIDFILE.
    return link && link->CreateFile ? link->CreateFile(this) : nullptr;
}

ZMERROR ZMContext::DeleteZMFile(ZMFile *iFile) {
    const ZMFileLink *link = ZMGetFileLink();
    if (!iFile || !link || !link->DeleteFile)
        return ZMERR_INVALIDPARAMETER;
    link->DeleteFile(iFile);
    return ZMERR_OK;
}

ZMERROR ZMContext::Load(const char *iFileName, ZMObjectArray *oObjects, ZMDWORD iFlags,
                        const ZMGUID *iReader) {
    if (!iFileName)
        return ZMERR_INVALIDPARAMETER;
    // Both names are recorded before the load runs, so they also change when it fails.
    // LoadForCharacter leaves them alone.
    m_LastFileLoaded = iFileName;
    SetLastZcoLoaded(iFileName);
    return ZMGetPluginManager()->Load(this, iFileName, oObjects, iFlags, nullptr, iReader);
}

ZMERROR ZMContext::LoadForCharacter(const char *iFileName, ZMObjectArray *oObjects, ZMObject *iCharacter,
                                    const ZMGUID *iReader, BOOL iDynamic) {
    return ZMGetPluginManager()->Load(this, iFileName, oObjects, CharacterLoadFlags(iDynamic), iCharacter,
                                      iReader);
}

ZMERROR ZMContext::LoadFromMemory(int iSize, void *iBuffer, ZMObjectArray *oObjects, ZMDWORD iFlags) {
    return LoadMemoryImage(iSize, iBuffer, oObjects, iFlags, nullptr);
}

ZMERROR ZMContext::LoadFromMemoryForCharacter(int iSize, void *iBuffer, ZMObjectArray *oObjects,
                                              ZMObject *iCharacter, BOOL iDynamic) {
    return LoadMemoryImage(iSize, iBuffer, oObjects, CharacterLoadFlags(iDynamic), iCharacter);
}

ZMERROR ZMContext::LoadMemoryImage(int iSize, void *iBuffer, ZMObjectArray *oObjects, ZMDWORD iFlags,
                                   ZMObject *iCharacter) {
    if (!iBuffer || !oObjects)
        return ZMERR_INVALIDPARAMETER;
    ZMFile *file = CreateZMFile();
    if (!file)
        return ZMERR_INVALIDFILE;
    // Needs no null check: CreateZMFile returned a file, which it can do only when the link
    // exists.
    const ZMFileLink *link = ZMGetFileLink();
    ZMERROR result =
        link->LoadMemory ? link->LoadMemory(file, iBuffer, iSize, oObjects, iFlags) : ZMERR_INVALIDFILE;
    // iCharacter is null here when the call came through LoadFromMemory.
    if (link->LinkObjectAnimations)
        link->LinkObjectAnimations(file, iCharacter);
    DeleteZMFile(file);
    return result;
}

ZMERROR ZMContext::Save(const char *iFileName, ZMObjectArray *iObjects, ZMDWORD iFlags, ZMDependencies *) {
    if (!iObjects || iObjects->Size() == 0)
        return ZMERR_INVALIDPARAMETER;
    return ZMGetPluginManager()->Save(this, iFileName, iObjects, iFlags);
}
