/*
 * Loads composition files from disk, memory or a stream, and saves them, by way of a ZMFile that
 * the context creates and deletes within the same call. File and memory loads first compare the
 * four leading bytes with the magic, while stream loads go straight to the file object. The three
 * loads differ in the call they hand to LoadThroughFile, which owns the file object's lifetime.
 * Save drives a file object of its own through start, write and end.
 */
#include "plugins/readers/ZMCompositionReader.h"

#include "engine/core/ZMContext.h"
#include "engine/persistence/file/ZMFile.h"
#include "foundation/files/YxFile.h"
#include "plugins/readers/ZMReaderPlugins.h"
#include "plugins/readers/ZMReaders_internal.h"

#include <cstring>

namespace {

constexpr char kMagic[4] = {'T', 'a', 'r', 'q'};
constexpr ZMDWORD kAllSaveFlags = 0xFFFFFFFF;

// Runs one load on a new file object of the context, then links the loaded
// object animations to the character.
template <class Load> ZMERROR LoadThroughFile(ZMContext *iContext, ZMObject *iCharacter, Load iLoad) {
    // A null context ends like a failed creation, with ZMERR_OUTOFMEMORY.
    ZMFile *file = iContext ? iContext->CreateZMFile() : nullptr;
    if (!file)
        return ZMERR_OUTOFMEMORY;
    const ZMERROR result = iLoad(*file);
    // Linking is a call on the file object, so it has to come before the deletion; a failed load
    // skips it.
    if (result == ZMERR_OK)
        file->LinkObjectAnimations(iCharacter);
    iContext->DeleteZMFile(file);
    return result;
}

} // namespace

ZMPluginInfo *ZMCompositionReader::GetInfo() {
    return ZormanelReader::ZMGetPluginInfo(0);
}

ZMERROR ZMCompositionReader::CheckFileHeader(const char *iFileName) {
    YxFile file;
    char magic[sizeof(kMagic)] = {};
    // A file of fewer than four bytes fails on the read count, so a partial magic is never
    // compared.
    if (!iFileName || !file.Open(iFileName, YXFILE_READ) || file.Read(magic, sizeof(magic)) != sizeof(magic))
        return ZMERR_INVALIDFILE;
    return memcmp(magic, kMagic, sizeof(magic)) == 0 ? ZMERR_OK : ZMERR_INVALIDFILE;
}

ZMERROR ZMCompositionReader::LoadFile(ZMContext *iContext, const char *iFileName, ZMObjectArray *oObjects,
                                      ZMDWORD iFlags, ZMObject *iCharacter) {
    if (!oObjects)
        return ZMERR_INVALIDPARAMETER;
    const ZMERROR header = CheckFileHeader(iFileName);
    if (header != ZMERR_OK)
        return header;
    // Capturing by reference holds because LoadThroughFile runs the lambda before it returns.
    return LoadThroughFile(iContext, iCharacter,
                           [&](ZMFile &iFile) { return iFile.LoadFile(iFileName, oObjects, iFlags); });
}

ZMERROR ZMCompositionReader::LoadMemory(ZMContext *iContext, void *iBuffer, int iSize,
                                        ZMObjectArray *oObjects, ZMDWORD iFlags, ZMObject *iCharacter) {
    if (!oObjects)
        return ZMERR_INVALIDPARAMETER;
    // The size test keeps memcmp inside the buffer: 3 bytes give ZMERR_INVALIDPARAMETERSIZE, 4
    // wrong ones ZMERR_INVALIDFILE.
    if (!iBuffer || iSize < static_cast<int>(sizeof(kMagic)))
        return ZMERR_INVALIDPARAMETERSIZE;
    if (memcmp(iBuffer, kMagic, sizeof(kMagic)) != 0)
        return ZMERR_INVALIDFILE;
    return LoadThroughFile(iContext, iCharacter,
                           [&](ZMFile &iFile) { return iFile.LoadMemory(iBuffer, iSize, oObjects, iFlags); });
}

ZMERROR ZMCompositionReader::LoadStream(ZMContext *iContext, YxStream *iStream, ZMObjectArray *oObjects,
                                        ZMDWORD iFlags, ZMObject *iCharacter) {
    if (!oObjects)
        return ZMERR_INVALIDPARAMETER;
    return LoadThroughFile(iContext, iCharacter,
                           [&](ZMFile &iFile) { return iFile.LoadStream(iStream, oObjects, iFlags); });
}

ZMERROR ZMCompositionReader::Save(ZMContext *iContext, const char *iFileName, ZMObjectArray *iObjects,
                                  ZMDWORD) {
    if (!iObjects)
        return ZMERR_INVALIDPARAMETER;
    ZMFile *file = iContext ? iContext->CreateZMFile() : nullptr;
    if (!file)
        return ZMERR_OUTOFMEMORY;
    file->StartSave(iFileName, kAllSaveFlags);
    file->SaveObjectArray(iObjects, kAllSaveFlags);
    // The result is taken before the file object goes back to the context.
    const ZMERROR result = file->EndSave();
    iContext->DeleteZMFile(file);
    return result;
}

ZMReader *ZMNewCompositionReader() {
    return new ZMCompositionReader;
}
