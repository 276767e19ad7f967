// PNG through libpng: every colour type and depth loads as 32-bit pixels;
// saves grey (1 to 8 bits), grey with alpha, 256-colour palettes, and 8-bit
// RGB or RGBA, interlaced or not.
#include "engine/persistence/ZMBlockCodec.h"
#include "foundation/files/YxFile.h"
#include "foundation/images/YxBlitter.h"
#include "plugins/readers/ZMImageProperties.h"
#include "plugins/readers/ZMImageReaderBase.h"
#include "plugins/readers/ZMReaderPlugins.h"
#include "plugins/readers/ZMReaders_internal.h"

#include <png.h>

#include <algorithm>

namespace {

// Loading and saving share one pattern: the reader class picks a pair of callback and source or
// destination, and Load or SavePng creates the libpng structures, runs DecodePng or EncodePng, and
// destroys the structures whatever the result. A libpng error, including one raised by the
// callbacks, returns to the setjmp in those two functions, which then give false. Loading sets
// limits before the first chunk is read and asks for 32-bit rows; saving first brings the image to
// 32 bits and derives the file's rows from that.
constexpr size_t kFirstCapacity = 512;
// The most one chunk may take: no image the engine decodes needs more than
// a palette and a few small chunks.
constexpr long long kMostChunkBytes = 8 << 20;
// Chunks whose content the reader does not use (texts, profiles, suggested
// palettes, camera and scale data), which are the ones read into blocks of
// the size they state: skipped unread.
constexpr png_byte kSkippedChunks[] = {'t', 'E', 'X', 't', 0,   'z', 'T', 'X', 't', 0,   'i', 'T', 'X', 't',
                                       0,   'i', 'C', 'C', 'P', 0,   's', 'P', 'L', 'T', 0,   'e', 'X', 'I',
                                       'f', 0,   'p', 'C', 'A', 'L', 0,   's', 'C', 'A', 'L', 0};
// With the default file gamma the product is 2.2 × 0.45455, about 1, so a file that states no
// gamma keeps its sample values practically unchanged.
constexpr double kScreenGamma = 2.2;
constexpr double kDefaultFileGamma = 0.45455;
const char *const kOptions[] = {
    "Enum:Compression Level:0 (No Compression)=0,1=1,2=2,3=3,4=4,5=5,6=6,7=7,8=8,9 (Max Compression)=9",
    "Flags:Filter Method:None=0,Sub=1,Up=2,Average=4,Paeth=8", "Enum:Bit Depth:1=1,2=2,4=4,8=8,24=24",
    "Flags:Options:Grayscale=1,Alpha Channel=2", "Enum:Interlace Mode:None=0,Adam7=1"};

struct MemorySource {
    const BYTE *data;
    size_t size;
    size_t position;
};

void ReadFromMemory(png_structp iPng, png_bytep oData, png_size_t iLength) {
    MemorySource *source = static_cast<MemorySource *>(png_get_io_ptr(iPng));
    // The position never passes the size, so the subtraction cannot wrap. png_error does not
    // return, and the copy below is not reached after it.
    if (iLength > source->size - source->position)
        png_error(iPng, "read Error");
    memcpy(oData, source->data + source->position, iLength);
    source->position += iLength;
}

void ReadFromFile(png_structp iPng, png_bytep oData, png_size_t iLength) {
    if (static_cast<YxFile *>(png_get_io_ptr(iPng))->Read(oData, static_cast<int>(iLength)) !=
        static_cast<int>(iLength))
        png_error(iPng, "read Error");
}

// A block whose capacity starts at 512 bytes and doubles until the data fits.
struct MemoryDestination {
    // The block's size is the capacity, not the amount written; used counts the real bytes, and
    // the rest must be cut off before the block is handed out.
    std::vector<BYTE> block;
    size_t used = 0;
};

void WriteToMemory(png_structp iPng, png_bytep iData, png_size_t iLength) {
    MemoryDestination *d = static_cast<MemoryDestination *>(png_get_io_ptr(iPng));
    size_t capacity = std::max(d->block.size(), kFirstCapacity);
    // With 500 bytes used and 100 more to write, 512 is too small and the capacity becomes 1024.
    while (capacity < d->used + iLength)
        capacity *= 2;
    d->block.resize(capacity);
    memcpy(d->block.data() + d->used, iData, iLength);
    d->used += iLength;
}

void WriteToFile(png_structp iPng, png_bytep iData, png_size_t iLength) {
    if (static_cast<YxFile *>(png_get_io_ptr(iPng))->Write(iData, static_cast<int>(iLength)) !=
        static_cast<int>(iLength))
        png_error(iPng, "write Error");
}

void Flush(png_structp) {}

// Asks the library for blue-green-red-alpha rows of 8-bit samples. A file's
// palette is expanded to colours, so that no dithering to it is asked for.
void AskForBgra(png_structp iPng, png_infop iInfo) {
    const int type = png_get_color_type(iPng, iInfo);
    if (type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(iPng);
    // Transparency given by a tRNS chunk becomes a real alpha channel, for palette, grey and RGB
    // files alike.
    if (png_get_valid(iPng, iInfo, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(iPng);
    if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(iPng, iInfo) < 8)
        png_set_expand_gray_1_2_4_to_8(iPng);
    png_set_strip_16(iPng);
    png_set_bgr(iPng);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(iPng);
    // Images without alpha get a fourth byte of 0xFF, opaque, so that a pixel takes 4 bytes
    // whatever the file's type.
    png_set_filler(iPng, 0xFF, PNG_FILLER_AFTER);
    int intent = 0;
    double gamma = kDefaultFileGamma;
    if (png_get_sRGB(iPng, iInfo, &intent))
        png_set_gamma(iPng, PNG_DEFAULT_sRGB, PNG_DEFAULT_sRGB);
    else {
        // The call leaves gamma as it is when the file has no gAMA chunk, which is how the default
        // comes into use.
        png_get_gAMA(iPng, iInfo, &gamma);
        png_set_gamma(iPng, kScreenGamma, gamma);
    }
    png_set_interlace_handling(iPng);
    // This must follow the requests above: it makes the row size that DecodePng asks for describe
    // the converted rows and not the stored ones.
    png_read_update_info(iPng, iInfo);
}

// The library's errors jump back to the start of the decoding and the
// encoding, over frames whose objects would not be destroyed: their buffers
// belong to the callers.
struct PngBuffers {
    std::vector<BYTE> pixels, rows;
    std::vector<png_color> palette;
    std::vector<png_bytep> rowPointers;
};

bool DecodePng(png_structp iPng, png_infop iInfo, ZMDecodedImage &oImage, ZMPngProperties &ioOptions,
               PngBuffers &ioBuffers) {
    // The jump target has to be set before the first library call that can fail. Code after it
    // should not create local objects with destructors that a jump could skip; growing buffers
    // belong in PngBuffers.
    if (setjmp(png_jmpbuf(iPng)))
        return false;
    png_read_info(iPng, iInfo);
    const png_uint_32 width = png_get_image_width(iPng, iInfo), height = png_get_image_height(iPng, iInfo);
    // The size is checked straight after the header chunks, before memory is taken for the pixels.
    if (!ZMIsImageSizeAcceptable(width, height))
        return false;
    const int type = png_get_color_type(iPng, iInfo);
    const bool transparent = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(iPng, iInfo, PNG_INFO_tRNS);
    // From here the settings are changed to match the file read. They are not put back if the
    // decoding fails later on.
    ioOptions.m_Interlace = png_get_interlace_type(iPng, iInfo) == PNG_INTERLACE_ADAM7 ? 1 : 0;
    if (type == PNG_COLOR_TYPE_GRAY) {
        ioOptions.m_BitDepth = 8;
    } else if (type != PNG_COLOR_TYPE_GRAY_ALPHA) {
        // Palette files count as 24 bits too, since their pixels are expanded to colours. The
        // alpha flag follows the file, while the other flags keep their values.
        ioOptions.m_BitDepth = 24;
        ioOptions.m_Flags = transparent ? ioOptions.m_Flags | ZMPNG_ALPHA : ioOptions.m_Flags & ~ZMPNG_ALPHA;
    }
    AskForBgra(iPng, iInfo);
    oImage.m_Format = YxMakeImageDesc(_32_ARGB8888, static_cast<int>(width), static_cast<int>(height));
    const YxImageDesc &format = oImage.m_Format;
    // The library writes rows of its own computed size into memory laid out by the format. A width
    // of 100 must give 400 bytes on both sides, or rows would overlap or run past the block.
    if (png_get_rowbytes(iPng, iInfo) != static_cast<size_t>(format.BytesPerLine))
        return false;
    oImage.m_Pixels = static_cast<BYTE *>(malloc(static_cast<size_t>(format.BytesPerLine) * height));
    if (!oImage.m_Pixels)
        return false;
    for (png_uint_32 y = 0; y < height; ++y)
        ioBuffers.rowPointers.push_back(oImage.m_Pixels + static_cast<size_t>(y) * format.BytesPerLine);
    // For an interlaced file this call makes all the passes itself, which relies on the interlace
    // handling requested in AskForBgra and on having pointers to the complete image.
    png_read_image(iPng, ioBuffers.rowPointers.data());
    // The chunks after the pixels are read as well, so an error raised there still fails the load.
    png_read_end(iPng, nullptr);
    return true;
}

// Depth 24 decides first, and the grey flag has no effect on it. Below 24, an image without the
// grey flag becomes a palette image, even at depth 1, and the alpha flag counts only for grey.
int ColorTypeOf(int iDepth, ZMDWORD iFlags) {
    if (iDepth == 24)
        return (iFlags & ZMPNG_ALPHA) ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    if (!(iFlags & ZMPNG_GRAYSCALE))
        return PNG_COLOR_TYPE_PALETTE;
    return (iFlags & ZMPNG_ALPHA) ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY;
}

// The rows the file is written from, and the palette of a palette image.
void PrepareRows(const std::vector<BYTE> &iPixels, int iWidth, int iHeight, int iDepth, int iType,
                 std::vector<BYTE> &oRows, std::vector<png_color> &oPalette) {
    const size_t count = static_cast<size_t>(iWidth) * iHeight;
    if (iType == PNG_COLOR_TYPE_RGB_ALPHA || iType == PNG_COLOR_TYPE_RGB) {
        // RGB keeps its 4 bytes per pixel here as well; the library drops the fourth byte while
        // writing.
        oRows = iPixels;
        return;
    }
    if (iType == PNG_COLOR_TYPE_PALETTE) {
        const YxImageDesc source =
            YxMakeImageDesc(_32_ARGB8888, iWidth, iHeight, const_cast<BYTE *>(iPixels.data()));
        YxImageDesc indexed;
        indexed.Width = iWidth;
        indexed.Height = iHeight;
        // Four bytes for each of 256 entries. The map and the index rows are lent to the blit,
        // which must run before the palette is read from the map.
        std::vector<BYTE> map(1024);
        oRows.assign(count, 0);
        indexed.BitsPerPixel = 8;
        indexed.BytesPerLine = iWidth;
        indexed.RedMask = 0xFF;
        indexed.GreenMask = 0xFF00;
        indexed.BlueMask = 0xFF0000;
        indexed.BytesPerColorEntry = 4;
        indexed.ColorMapEntries = 256;
        indexed.ColorMap = map.data();
        indexed.Image = oRows.data();
        YxBlitImage(source, indexed);
        // The masks above place red in the lowest byte, so the first three bytes of an entry
        // already have the red, green, blue order of png_color. The palette gets 256 entries
        // however few colours the image has.
        for (int i = 0; i < 256; ++i)
            oPalette.push_back({map[4 * i], map[4 * i + 1], map[4 * i + 2]});
        return;
    }
    const bool alpha = iType == PNG_COLOR_TYPE_GRAY_ALPHA;
    // Grey values are scaled to the range of the depth: at 2 bits the most is 3, and a luma of 200
    // gives 3 × 200 / 255 = 2. With alpha the luma stays at 8 bits and the alpha byte follows it.
    const int most = (1 << iDepth) - 1;
    oRows.clear();
    for (size_t i = 0; i < count; ++i) {
        const BYTE *p = &iPixels[4 * i];
        oRows.push_back(alpha ? ZMLuma(p) : static_cast<BYTE>(most * ZMLuma(p) / 255));
        if (alpha)
            oRows.push_back(p[3]);
    }
}

// Several filters may be combined, which lets the library choose among them row by row. No known
// flag means no filtering, so the result is never an empty set.
int FiltersOf(ZMDWORD iFlags) {
    int filters = 0;
    if (iFlags & ZMPNG_FILTER_SUB)
        filters |= PNG_FILTER_SUB;
    if (iFlags & ZMPNG_FILTER_UP)
        filters |= PNG_FILTER_UP;
    if (iFlags & ZMPNG_FILTER_AVERAGE)
        filters |= PNG_FILTER_AVG;
    if (iFlags & ZMPNG_FILTER_PAETH)
        filters |= PNG_FILTER_PAETH;
    return filters ? filters : PNG_FILTER_NONE;
}

bool EncodePng(png_structp iPng, png_infop iInfo, const YxImageDesc &iImage, const ZMPngProperties &iSettings,
               PngBuffers &ioBuffers) {
    std::vector<BYTE> &pixels = ioBuffers.pixels, &rows = ioBuffers.rows;
    std::vector<png_color> &palette = ioBuffers.palette;
    std::vector<png_bytep> &rowPointers = ioBuffers.rowPointers;
    if (setjmp(png_jmpbuf(iPng)))
        return false;
    const int depth = iSettings.m_BitDepth;
    // The 32-bit copy made here is what PrepareRows reads; the image passed in serves only for its
    // dimensions afterwards.
    if (!ZMSource32(iImage, pixels) || (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 24))
        return false;
    const int type = ColorTypeOf(depth, iSettings.m_Flags);
    // The 256 colours of a palette need 8 bits.
    const int fileDepth = depth == 24 || type == PNG_COLOR_TYPE_PALETTE ? 8 : depth;
    png_set_IHDR(iPng, iInfo, iImage.Width, iImage.Height, fileDepth, type,
                 iSettings.m_Interlace == 1 ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Settings can hold a level outside the library's range: 12 is taken as 9 and -1 as 0.
    png_set_compression_level(iPng, std::clamp(iSettings.m_CompressionLevel, 0, 9));
    png_set_filter(iPng, PNG_FILTER_TYPE_BASE, FiltersOf(iSettings.m_Filters));
    PrepareRows(pixels, iImage.Width, iImage.Height, depth, type, rows, palette);
    // A palette must be set before png_write_info, which writes it ahead of the pixels. For the
    // other types the vector stays empty.
    if (!palette.empty())
        png_set_PLTE(iPng, iInfo, palette.data(), static_cast<int>(palette.size()));
    png_write_info(iPng, iInfo);
    // The row size must agree with what PrepareRows made: 4 bytes per pixel for RGB and RGBA, 2
    // for grey with alpha, 1 for grey and palette. For a width of 10 these are 40, 20 and 10
    // bytes.
    size_t rowBytes = static_cast<size_t>(iImage.Width) * 4;
    if (type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_RGB_ALPHA) {
        png_set_bgr(iPng);
        if (type == PNG_COLOR_TYPE_RGB)
            png_set_filler(iPng, 0, PNG_FILLER_AFTER);
    } else {
        rowBytes = static_cast<size_t>(iImage.Width) * (type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1);
        // The rows hold one sample per byte even at 1, 2 or 4 bits; the library packs them while
        // writing.
        if (fileDepth < 8)
            png_set_packing(iPng);
    }
    png_set_interlace_handling(iPng);
    for (int y = 0; y < iImage.Height; ++y)
        rowPointers.push_back(rows.data() + y * rowBytes);
    png_write_image(iPng, rowPointers.data());
    png_write_end(iPng, iInfo);
    return true;
}

// Writes through the function given; false on any failure.
bool SavePng(const YxImageDesc &iImage, const ZMPngProperties &iSettings, void *iIo, png_rw_ptr iWrite) {
    // No error functions are given, so the library's own handling applies, which jumps to the
    // setjmp of EncodePng.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        // Reached with either structure lacking: a null png is accepted here, and one created
        // without its info is released.
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_set_write_fn(png, iIo, iWrite, Flush);
    // Declared outside EncodePng, so the buffers are destroyed normally even when an error jumps
    // out of the encoding.
    PngBuffers buffers;
    const bool done = EncodePng(png, info, iImage, iSettings, buffers);
    png_destroy_write_struct(&png, &info);
    return done;
}

class ZMPngReader : public ZMImageReaderBase<ZMPngProperties> {
public:
    ZMPngReader()
        : ZMImageReaderBase(PngReader::ZMGetPluginInfo(0), kOptions, 5,
                            ZM_READER_LOADFILE | ZM_READER_SAVEFILE | ZM_READER_LOADMEMORY |
                                ZM_READER_SAVEMEMORY) {}

    BOOL SavesAlpha(const ZMBitmapProperties *iSettings) override {
        const ZMPngProperties settings = SaveSettings(iSettings);
        return ((settings.m_Flags & ZMPNG_ALPHA) && settings.m_BitDepth == 24) ||
               (settings.m_BitDepth == 8 && (settings.m_Flags & ZMPNG_GRAYSCALE));
    }

    ZMERROR LoadFile(const char *iFileName, YxImageDesc *oDesc) override {
        YxFile file;
        if (!iFileName || !file.Open(iFileName, YXFILE_READ))
            return -1;
        return Load(&file, ReadFromFile, file.Size(), oDesc);
    }
    ZMERROR LoadMemory(const void *iBuffer, int iSize, YxImageDesc *oDesc) override {
        if (!iBuffer || iSize <= 0)
            return -1;
        // The library keeps a pointer to this local source. That holds because Load destroys the
        // read structure before it returns.
        MemorySource source = {static_cast<const BYTE *>(iBuffer), static_cast<size_t>(iSize), 0};
        return Load(&source, ReadFromMemory, source.size, oDesc);
    }
    ZMERROR SaveFile(const char *iFileName, const YxImageDesc &iImage,
                     const ZMBitmapProperties *iSettings) override {
        ZMPngProperties settings = SaveSettings(iSettings);
        // Without a complete settings record the depth follows the image, at most 24: a 32-bit
        // image is saved with depth 24.
        if (!IsWholeRecord(iSettings))
            settings.m_BitDepth = std::min(iImage.BitsPerPixel, 24);
        YxFile file;
        if (!iFileName || !file.Open(iFileName, YXFILE_WRITE))
            return 0;
        const bool saved = SavePng(iImage, settings, &file, WriteToFile);
        // Close stands first so that it runs even when saving has failed, and a failing close
        // makes the result 0.
        return file.Close() && saved ? 1 : 0;
    }
    int SaveMemory(void **oBuffer, const YxImageDesc &iImage, const ZMBitmapProperties *iSettings) override {
        MemoryDestination destination;
        if (!oBuffer || !SavePng(iImage, SaveSettings(iSettings), &destination, WriteToMemory))
            return 0;
        // Cuts the unused capacity off, so that the block ends with the last byte of the file.
        destination.block.resize(destination.used);
        return ZMHandOutBlock(destination.block, oBuffer);
    }

private:
    // No side larger than the engine's largest image, no chunk larger than
    // the data whatever size it states. The library only warns of a chunk
    // beyond its limit and goes on to allocate what the chunk states: the
    // chunks of that kind are not read at all.
    static void LimitTo(png_structp iPng, long long iSize) {
        png_set_user_limits(iPng, ZM_IMAGE_MAXSIDE, ZM_IMAGE_MAXSIDE);
        // The lower bound of 1 matters because the library takes 0 to mean no limit. A file of
        // 2000 bytes allows chunks of up to 2000 bytes.
        png_set_chunk_malloc_max(
            iPng, static_cast<png_alloc_size_t>(std::clamp<long long>(iSize, 1, kMostChunkBytes)));
        // Each name takes five bytes, four letters and a zero, so the division gives the number of
        // names. A name added to the table must keep that form.
        png_set_keep_unknown_chunks(iPng, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks,
                                    static_cast<int>(sizeof(kSkippedChunks) / 5));
    }

    ZMERROR Load(void *iIo, png_rw_ptr iRead, long long iSize, YxImageDesc *oDesc) {
        FreeImage();
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        if (!info) {
            png_destroy_read_struct(&png, nullptr, nullptr);
            return -1;
        }
        png_set_read_fn(png, iIo, iRead);
        // The limits have to be in place before DecodePng, whose first step already reads chunks.
        LimitTo(png, iSize);
        ZMDecodedImage image;
        PngBuffers buffers;
        const bool decoded = DecodePng(png, info, image, m_Properties, buffers);
        png_destroy_read_struct(&png, &info, nullptr);
        if (!decoded) {
            // An error in the pixel data comes after the pixels were allocated. The jump returns
            // from DecodePng without releasing them, so it is done here.
            free(image.m_Pixels);
            return -1;
        }
        return TakeImage(image, oDesc);
    }
};

} // namespace

ZMReader *ZMNewPngReader() {
    return new ZMPngReader;
}
