#pragma once
// The reader objects that reader plug-ins make: image, sound, model and movie
// readers begin with these operations; model readers then load and save
// compositions for the plug-in manager. The other kinds add operations of
// their own in their plug-ins.

#include "engine/core/ZMErrors.h"
#include "engine/core/ZMTypes.h"

class YxStream;
class ZMObjectArray;
struct ZMPluginInfo;

// Reader flags.
enum ZM_READER_FLAGS : ZMDWORD {
    ZM_READER_LOADFILE = 0x1,
    ZM_READER_SAVEFILE = 0x2,
    ZM_READER_LOADMEMORY = 0x4,
    ZM_READER_SAVEMEMORY = 0x8,
    ZM_READER_LOADSTREAM = 0x40,
    ZM_READER_CANSAVE = ZM_READER_SAVEFILE,
    ZM_READER_CANLOADMEMORY = ZM_READER_LOADMEMORY,
    ZM_READER_CANLOADSTREAM = ZM_READER_LOADSTREAM,
};

class ZMReader {
public:
    virtual ~ZMReader() = default;
    // Destroys the reader.
    virtual void Release() = 0;
    // The information of the plug-in that made the reader.
    virtual ZMPluginInfo *GetInfo() = 0;
    virtual int GetOptionCount() { return 0; }
    // "kind:member name" or "kind:member name:values".
    virtual const char *GetOptionText(int) { return nullptr; }
    virtual ZMDWORD GetCapabilities() { return 0; }
};

// Deleter of the owning pointers to readers handed out by the plug-in manager.
struct ZMReaderRelease {
    void operator()(ZMReader *iReader) const { iReader->Release(); }
};

class ZMModelReader : public ZMReader {
public:
    virtual ZMERROR LoadStream(ZMContext *iContext, YxStream *iStream, ZMObjectArray *oObjects,
                               ZMDWORD iFlags, ZMObject *iExtra) = 0;
    virtual ZMERROR LoadMemory(ZMContext *iContext, void *iBuffer, int iSize, ZMObjectArray *oObjects,
                               ZMDWORD iFlags, ZMObject *iExtra) = 0;
    virtual ZMERROR LoadFile(ZMContext *iContext, const char *iFileName, ZMObjectArray *oObjects,
                             ZMDWORD iFlags, ZMObject *iExtra) = 0;
    virtual ZMERROR Save(ZMContext *iContext, const char *iFileName, ZMObjectArray *iObjects,
                         ZMDWORD iFlags) = 0;
};
