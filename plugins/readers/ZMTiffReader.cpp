// TIFF through libtiff: any image libtiff turns into RGBA; saves 8-bit RGBA
// strips, uncompressed or PackBits.
#include "plugins/readers/ZMImageProperties.h"
#include "plugins/readers/ZMImageReaderBase.h"
#include "plugins/readers/ZMReaderPlugins.h"
#include "plugins/readers/ZMReaders_internal.h"

#include <tiffio.h>

#include <algorithm>

namespace {

// The shift is done in int and gives 134,217,728; a limit of 2048 << 20 or more would overflow
// before it widens to tmsize_t.
constexpr tmsize_t kMostBlock = 128 << 20;
// The numbers are libtiff's own compression codes, since EncodeTiff passes the chosen setting to
// TIFFTAG_COMPRESSION unchanged.
const char *const kOptions[] = {"Enum:Compression Method:None=1,Macintosh RLE=32773"};

// A memory file for libtiff's client open: reads within the bytes, writes
// that grow them to exactly the size needed.
struct MemoryHandle {
    const BYTE *data = nullptr;
    size_t size = 0;
    // When set, this vector replaces data and size altogether and the handle becomes writable;
    // when null, Write refuses everything.
    std::vector<BYTE> *written = nullptr;
    toff_t position = 0;

    size_t Size() const { return written ? written->size() : size; }
    // Asked for afresh on each use, because a Write that grows the vector may move its bytes.
    const BYTE *Data() const { return written ? written->data() : data; }
};

MemoryHandle &Handle(thandle_t iHandle) {
    return *static_cast<MemoryHandle *>(iHandle);
}

tmsize_t Read(thandle_t iHandle, void *oBuffer, tmsize_t iSize) {
    MemoryHandle &h = Handle(iHandle);
    // All or nothing: with 100 bytes and the position at 96, a request for 8 returns 0 and moves
    // nothing. The position is tested first so that the subtraction cannot wrap.
    if (iSize < 0 || h.position > h.Size() || static_cast<toff_t>(iSize) > h.Size() - h.position)
        return 0;
    memcpy(oBuffer, h.Data() + h.position, iSize);
    h.position += iSize;
    return iSize;
}

tmsize_t Write(thandle_t iHandle, void *iBuffer, tmsize_t iSize) {
    MemoryHandle &h = Handle(iHandle);
    if (!h.written || iSize < 0)
        return 0;
    // Writes inside the present size overwrite in place, which libtiff needs when it goes back to
    // patch the header. A position past the end grows the vector, and the gap is filled with
    // zeros.
    if (h.position + iSize > h.written->size())
        h.written->resize(h.position + iSize);
    memcpy(h.written->data() + h.position, iBuffer, iSize);
    h.position += iSize;
    return iSize;
}

toff_t Seek(thandle_t iHandle, toff_t iOffset, int iWhence) {
    MemoryHandle &h = Handle(iHandle);
    const toff_t base = iWhence == SEEK_CUR ? h.position : iWhence == SEEK_END ? h.Size() : 0;
    // toff_t is unsigned, so a negative offset arrives wrapped and the sum wraps back: SEEK_END
    // with -4 on 100 bytes gives 96. A position past the end is accepted here and dealt with in
    // Read and Write.
    h.position = base + iOffset;
    return h.position;
}

// Nothing to release: the bytes belong to whoever filled in the MemoryHandle.
int Close(thandle_t) {
    return 0;
}

toff_t Size(thandle_t iHandle) {
    return Handle(iHandle).Size();
}

// Zero tells libtiff that the file cannot be mapped, so it goes through Read instead and Unmap has
// nothing to undo.
int Map(thandle_t, void **, toff_t *) {
    return 0;
}

void Unmap(thandle_t, void *, toff_t) {}

// A damaged directory may ask the library for any amount of memory: no
// block may be larger than the largest image the readers decode.
TIFF *Open(MemoryHandle &ioHandle, const char *iMode) {
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMostBlock);
    // libtiff keeps the address of ioHandle and passes it to the callbacks, so the handle must
    // outlive the TIFF, up to and including TIFFClose.
    TIFF *tiff =
        TIFFClientOpenExt("dummy", iMode, &ioHandle, Read, Write, Seek, Close, Size, Map, Unmap, options);
    // The options are needed only during the open call, and are freed whether or not it succeeded.
    TIFFOpenOptionsFree(options);
    return tiff;
}

// Whether every strip (or tile) lies within the data: one that does not
// cannot be read, which is found before the image is made.
bool StripsWithin(TIFF *iTiff, uint64_t iSize) {
    const uint32_t count = TIFFIsTiled(iTiff) ? TIFFNumberOfTiles(iTiff) : TIFFNumberOfStrips(iTiff);
    for (uint32_t i = 0; i < count; ++i) {
        int missing = 0;
        const uint64_t offset = TIFFGetStrileOffsetWithErr(iTiff, i, &missing);
        // The second lookup is skipped after a failed first one, so that it cannot overwrite the
        // error held in missing.
        const uint64_t bytes = missing ? 0 : TIFFGetStrileByteCountWithErr(iTiff, i, &missing);
        // Compared by subtraction because offset + bytes could wrap in 64 bits. With 1000 bytes of
        // data, offset 900 and 200 bytes, 200 > 100 rejects the strip. An empty strip counts as
        // missing.
        if (missing || bytes == 0 || offset > iSize || bytes > iSize - offset)
            return false;
    }
    return count > 0;
}

// The library premultiplies unassociated alpha through a table of its
// image record; the engine's pixels hold straight alpha, so the table is
// made to hand the samples on as they are.
void KeepStraightAlpha(TIFFRGBAImage &ioImage) {
    // Must run after TIFFRGBAImageBegin, which builds the table, and before TIFFRGBAImageGet,
    // which uses it. For alpha 128 and value 200, entry 32968 becomes 200 instead of about 100.
    if (ioImage.alpha != EXTRASAMPLE_UNASSALPHA || !ioImage.UaToAa)
        return;
    for (int alpha = 0; alpha < 256; ++alpha)
        for (int value = 0; value < 256; ++value)
            ioImage.UaToAa[alpha << 8 | value] = static_cast<uint8_t>(value);
}

// A strip that fails to read fails the image: a damaged file is not handed
// out as a picture with holes.
bool DecodeTiff(TIFF *iTiff, uint64_t iSize, ZMDecodedImage &oImage) {
    // A missing tag leaves its zero in place for the size check to judge.
    uint32_t width = 0, height = 0;
    TIFFGetField(iTiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(iTiff, TIFFTAG_IMAGELENGTH, &height);
    char message[1024];
    TIFFRGBAImage image;
    // The order matters: size and strips are checked before any pixel memory is asked for, and
    // Begin comes last because its success obliges us to call TIFFRGBAImageEnd. The argument 1
    // makes libtiff stop at the first read error.
    if (!ZMIsImageSizeAcceptable(width, height) || !StripsWithin(iTiff, iSize) ||
        !TIFFRGBAImageOK(iTiff, message) || !TIFFRGBAImageBegin(&image, iTiff, 1, message))
        return false;
    KeepStraightAlpha(image);
    // Widened to size_t before multiplying. From here on oImage holds the block even when decoding
    // fails, and Load frees it.
    oImage.m_Pixels = static_cast<BYTE *>(malloc(static_cast<size_t>(width) * height * 4));
    const bool got = oImage.m_Pixels &&
                     TIFFRGBAImageGet(&image, reinterpret_cast<uint32_t *>(oImage.m_Pixels), width, height);
    TIFFRGBAImageEnd(&image);
    if (!got)
        return false;
    // libtiff packs each pixel with red in the lowest byte and alpha in the highest, which is this
    // format.
    oImage.m_Format = YxMakeImageDesc(_32_ABGR8888, static_cast<int>(width), static_cast<int>(height));
    const YxImageDesc &format = oImage.m_Format;
    // A file without the tag gets libtiff's default, top-left, and so is turned over as well.
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(iTiff, TIFFTAG_ORIENTATION, &orientation);
    // The library delivers the rows of a top-left image bottom first.
    if (orientation == ORIENTATION_TOPLEFT) {
        std::vector<BYTE> row(format.BytesPerLine);
        // With 5 rows, 0 and 4 then 1 and 3 change places and row 2 stays. BytesPerLine must equal
        // the width times 4, the spacing at which libtiff wrote the rows.
        for (int top = 0, bottom = format.Height - 1; top < bottom; ++top, --bottom) {
            BYTE *a = oImage.m_Pixels + static_cast<size_t>(top) * format.BytesPerLine;
            BYTE *b = oImage.m_Pixels + static_cast<size_t>(bottom) * format.BytesPerLine;
            std::swap_ranges(a, a + format.BytesPerLine, b);
        }
    }
    return true;
}

bool EncodeTiff(const YxImageDesc &iImage, int iCompression, std::vector<BYTE> &oFile) {
    std::vector<BYTE> pixels;
    if (!ZMSource32(iImage, pixels))
        return false;
    const int rowBytes = iImage.Width * 4;
    MemoryHandle handle;
    handle.written = &oFile;
    TIFF *tiff = Open(handle, "w");
    if (!tiff)
        return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(iImage.Width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(iImage.Height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    // The one field whose value comes from the settings, so its result is checked; a refused code
    // skips the row loop but still reaches TIFFClose.
    bool ok = TIFFSetField(tiff, TIFFTAG_COMPRESSION, iCompression) == 1;
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // With one row to a strip, each TIFFWriteScanline call fills a whole strip.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
    TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, "Zormanel Image");
    std::vector<BYTE> line(rowBytes);
    for (int y = 0; ok && y < iImage.Height; ++y) {
        const BYTE *row = pixels.data() + static_cast<size_t>(y) * rowBytes;
        for (int x = 0; x < iImage.Width; ++x) {
            const BYTE *p = row + 4 * x;
            BYTE *q = line.data() + 4 * x;
            // Swaps blue and red into TIFF's RGBA order: bytes 10 20 30 FF are written as 30 20 10
            // FF.
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
            q[3] = p[3];
        }
        ok = TIFFWriteScanline(tiff, line.data(), y, 0) == 1;
    }
    // Also writes out the directory, so oFile is not a complete TIFF before this call.
    TIFFClose(tiff);
    return ok;
}

class ZMTiffReader : public ZMImageReaderBase<ZMTiffProperties> {
public:
    ZMTiffReader()
        : ZMImageReaderBase(TiffReader::ZMGetPluginInfo(0), kOptions, 1,
                            ZM_READER_LOADFILE | ZM_READER_SAVEFILE | ZM_READER_LOADMEMORY |
                                ZM_READER_SAVEMEMORY) {}

    ZMERROR LoadFile(const char *iFileName, YxImageDesc *oDesc) override {
        std::vector<BYTE> bytes;
        if (!ZMReadWholeFile(iFileName, bytes))
            return -1;
        // The file's bytes may go when this returns, as the decoded pixels have a block of their
        // own.
        return Load(bytes.data(), bytes.size(), oDesc) ? ZMIMAGE_OK : -1;
    }
    ZMERROR LoadMemory(const void *iBuffer, int iSize, YxImageDesc *oDesc) override {
        // A negative size must stop here, since Load takes a size_t and would see a huge length.
        if (!iBuffer || iSize <= 0)
            return 1;
        return Load(static_cast<const BYTE *>(iBuffer), iSize, oDesc) ? ZMIMAGE_OK : 1;
    }
    ZMERROR SaveFile(const char *iFileName, const YxImageDesc &iImage,
                     const ZMBitmapProperties *iSettings) override {
        std::vector<BYTE> file;
        // The whole file is encoded in memory first, so a failed encode never reaches the named
        // file.
        if (!EncodeTiff(iImage, SaveSettings(iSettings).m_Compression, file))
            return 0;
        return ZMSaveEncoded(iFileName, file, static_cast<int>(file.size()));
    }
    int SaveMemory(void **oBuffer, const YxImageDesc &iImage, const ZMBitmapProperties *iSettings) override {
        std::vector<BYTE> file;
        if (!oBuffer || !EncodeTiff(iImage, SaveSettings(iSettings).m_Compression, file))
            return 0;
        return ZMHandOutBlock(file, oBuffer);
    }

private:
    bool Load(const BYTE *iData, size_t iSize, YxImageDesc *oDesc) {
        // The previous image is dropped first, and so is lost even when the new data turns out not
        // to load.
        FreeImage();
        MemoryHandle handle;
        handle.data = iData;
        handle.size = iSize;
        TIFF *tiff = Open(handle, "r");
        if (!tiff)
            return false;
        ZMDecodedImage image;
        const bool decoded = DecodeTiff(tiff, iSize, image);
        // Closed before the result is looked at, so both outcomes release the TIFF while handle is
        // still alive.
        TIFFClose(tiff);
        if (!decoded) {
            free(image.m_Pixels);
            return false;
        }
        TakeImage(image, oDesc);
        return true;
    }
};

} // namespace

ZMReader *ZMNewTiffReader() {
    return new ZMTiffReader;
}
