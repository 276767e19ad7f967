#pragma once
// The composition reader: composition, object, script and player files go
// to a file object of the context, one per call; the reader keeps no state.

#include "engine/core/ZMReader.h"

class ZMCompositionReader : public ZMModelReader {
public:
    void Release() override { delete this; }
    // Record 0 ("Zco") whatever index made the reader.
    ZMPluginInfo *GetInfo() override;
    ZMDWORD GetCapabilities() override {
        return ZM_READER_LOADFILE | ZM_READER_SAVEFILE | ZM_READER_LOADMEMORY | ZM_READER_LOADSTREAM;
    }

    ZMERROR LoadStream(ZMContext *iContext, YxStream *iStream, ZMObjectArray *oObjects, ZMDWORD iFlags,
                       ZMObject *iCharacter) override;
    ZMERROR LoadMemory(ZMContext *iContext, void *iBuffer, int iSize, ZMObjectArray *oObjects, ZMDWORD iFlags,
                       ZMObject *iCharacter) override;
    ZMERROR LoadFile(ZMContext *iContext, const char *iFileName, ZMObjectArray *oObjects, ZMDWORD iFlags,
                     ZMObject *iCharacter) override;
    // Every object is saved with all save flags, whatever the flags given.
    ZMERROR Save(ZMContext *iContext, const char *iFileName, ZMObjectArray *iObjects,
                 ZMDWORD iFlags) override;

    // 0 when the file begins with "Tarq", else ZMERR_INVALIDFILE.
    static ZMERROR CheckFileHeader(const char *iFileName);
};
