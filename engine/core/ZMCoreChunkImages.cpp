/*
 * Decodes and encodes images held in memory through bitmap readers. Loading picks a reader by
 * extension and GUID, lets it decode the bytes and hands back a copy of the pixels. Saving runs a
 * reader supplied by the caller and reports the encoded bytes, the reader's file type and whether
 * the format has alpha. Buffers handed out come from new[] and belong to the caller.
 */
#include "engine/core/ZMBitmapProperties.h"
#include "engine/core/ZMBitmapReader.h"
#include "engine/core/ZMCoreChunkServices.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/persistence/ZMBlockCodec.h"
#include "engine/persistence/ZMChunkImageServices.h"

#include <cstring>
#include <memory>

namespace {

class CoreChunkImages final : public ZMChunkImageServices {
public:
    BYTE *LoadImage(const char *iExtension, const ZMGUID *iReader, const void *iData, int iSize,
                    YxImageDesc *oDesc) override {
        ZMBitmapReaderPtr reader(static_cast<ZMBitmapReader *>(
            ZMGetPluginManager()->GetBitmapReader(ZMFileExtension(iExtension), iReader)));
        YxImageDesc desc;
        if (!reader || !oDesc || !iData || iSize <= 0 || reader->LoadMemory(iData, iSize, &desc) != ZMERR_OK)
            return nullptr;
        // A decoded image without pixels, with a side outside 1 to ZM_IMAGE_MAXSIDE or without a
        // positive row size counts as a failure. oDesc is not written in that case.
        if (!desc.Image || desc.Width <= 0 || desc.Height <= 0 || desc.Width > ZM_IMAGE_MAXSIDE ||
            desc.Height > ZM_IMAGE_MAXSIDE || desc.BytesPerLine <= 0)
            return nullptr;
        // The reader owns what it read: the caller gets a copy.
        BYTE *pixels = new BYTE[desc.BytesPerLine * desc.Height];
        memcpy(pixels, desc.Image, desc.BytesPerLine * desc.Height);
        *oDesc = desc;
        // The copied description still points at the reader's pixels, so it is redirected to the
        // copy. The return value is the same pointer, to be freed once with delete[].
        oDesc->Image = pixels;
        return pixels;
    }

    int SaveImage(ZMBitmapReader *iReader, const ZMBitmapProperties *iSettings, const YxImageDesc &iImage,
                  BYTE **oData, char oExtension[4], ZMGUID *oGuid, BOOL *oKeepsAlpha) override {
        if (!iReader || !oData)
            return 0;
        void *saved = nullptr;
        const int size = iReader->SaveMemory(&saved, iImage, iSettings);
        if (size <= 0 || !saved)
            return 0;
        *oData = new BYTE[size];
        memcpy(*oData, saved, size);
        // The encoded bytes were allocated by the reader, so they go back through it and not
        // through delete[].
        iReader->FreeBuffer(saved);
        ZMPluginInfo *info = iReader->GetInfo();
        if (info) {
            // The extension is cut to three characters to leave room for the terminator: jpeg
            // becomes jpe. Without plug-in info, oExtension and oGuid stay as the caller set them.
            strncpy(oExtension, info->m_Extension.CStr(), 3);
            oExtension[3] = 0;
            *oGuid = info->m_GUID;
        }
        // Without settings the reader's default format decides about alpha; an alpha mask of 0, or
        // no format at all, means that none is kept.
        const ZMBitmapProperties *format = iSettings ? iSettings : iReader->GetDefaultProperties();
        *oKeepsAlpha = format && format->m_Format.AlphaMask != 0;
        return size;
    }
};

} // namespace

void ZMInstallCoreChunkImageServices() {
    // Static, so the address handed over stays valid until the program ends.
    static CoreChunkImages services;
    ZMSetChunkImageServices(&services);
}
