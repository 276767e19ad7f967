// JPEG through libjpeg (version 62 interface): grey and colour images load
// as 24-bit red-green-blue pixels; saves grey or colour, optimised, baseline.
#include "foundation/files/YxFile.h"
#include "plugins/readers/ZMImageProperties.h"
#include "plugins/readers/ZMImageReaderBase.h"
#include "plugins/readers/ZMReaderPlugins.h"
#include "plugins/readers/ZMReaders_internal.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace {

constexpr size_t kWorkingSize = 4096;
const char *const kOptions[] = {"Percentage:Compression Level", "Percentage:Smoothing",
                                "Flags:Options:Optimize=1,Grayscale=2,BaseLine=4"};
const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

// The library's fatal errors come back here instead of ending the program;
// its messages are dropped.
struct ErrorManager {
    // Must stay the first member: the library holds a pointer to base, and ErrorExit casts it back
    // to the whole ErrorManager.
    jpeg_error_mgr base;
    jmp_buf back;
};

void ErrorExit(j_common_ptr iInfo) {
    // The value 1 makes the setjmp in Decompress or Compress return a second time, now as a
    // failure.
    longjmp(reinterpret_cast<ErrorManager *>(iInfo->err)->back, 1);
}

void NoMessage(j_common_ptr) {}

// Data that ends before the image's end marker would have the library make
// up the rest, for as long as the header claims: such a file fails, as
// truncated files of the other formats do. Other warnings stay silent.
void EndsEarlyFails(j_common_ptr iInfo, int iLevel) {
    // The library passes warnings with a negative level and trace messages with zero or more, so
    // traces never end a load.
    const int code = iInfo->err->msg_code;
    if (iLevel < 0 && (code == JWRN_HIT_MARKER || code == JWRN_JPEG_EOF))
        ErrorExit(iInfo);
}

void SetSilentErrors(jpeg_common_struct &ioInfo, ErrorManager &oErrors) {
    // jpeg_std_error fills in every handler, so the replacements have to follow it. Compress and
    // decompress structures begin with the same common fields, which lets one function serve both.
    ioInfo.err = jpeg_std_error(&oErrors.base);
    oErrors.base.error_exit = ErrorExit;
    oErrors.base.output_message = NoMessage;
    oErrors.base.emit_message = EndsEarlyFails;
}

// Memory source: the whole buffer at once; past its end an end-of-image
// marker, so that damaged data ends the decoding instead of waiting.
void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr iInfo) {
    // With the handlers from SetSilentErrors this warning leaves through EndsEarlyFails, so a
    // buffer that runs dry fails the load.
    WARNMS(iInfo, JWRN_JPEG_EOF);
    iInfo->src->next_input_byte = kEndOfImage;
    iInfo->src->bytes_in_buffer = sizeof(kEndOfImage);
    return TRUE;
}

void SkipInput(j_decompress_ptr iInfo, long iCount) {
    jpeg_source_mgr *source = iInfo->src;
    if (iCount <= 0)
        return;
    // With 10 bytes left, a skip of 50 counts as running out of data, while a skip of 10 just
    // empties the buffer and the next read asks FillInput.
    if (static_cast<size_t>(iCount) > source->bytes_in_buffer) {
        FillInput(iInfo);
        return;
    }
    source->next_input_byte += iCount;
    source->bytes_in_buffer -= iCount;
}

void TermSource(j_decompress_ptr) {}

// Memory destination: a working buffer of 4096 bytes appended to the result
// each time it fills, its used part at the end.
struct Destination {
    // Must stay the first member, since the callbacks cast the library's dest pointer back to
    // Destination.
    jpeg_destination_mgr base;
    JOCTET working[kWorkingSize];
    // Belongs to the caller of Encode; the callbacks only append to it.
    std::vector<BYTE> *result;
};

void InitDestination(j_compress_ptr iInfo) {
    Destination *d = reinterpret_cast<Destination *>(iInfo->dest);
    d->base.next_output_byte = d->working;
    d->base.free_in_buffer = kWorkingSize;
}

boolean EmptyOutput(j_compress_ptr iInfo) {
    Destination *d = reinterpret_cast<Destination *>(iInfo->dest);
    // The library calls this with the buffer full and expects all of it to be taken, whatever
    // free_in_buffer says, so the whole 4096 bytes are appended.
    d->result->insert(d->result->end(), d->working, d->working + kWorkingSize);
    InitDestination(iInfo);
    return TRUE;
}

void TermDestination(j_compress_ptr iInfo) {
    Destination *d = reinterpret_cast<Destination *>(iInfo->dest);
    // With 1000 bytes still free, the first 3096 are appended.
    d->result->insert(d->result->end(), d->working, d->working + (kWorkingSize - d->base.free_in_buffer));
}

// Decodes from the source already set; false on any failure. The library's
// errors jump back to the start, over frames whose objects would not be
// destroyed: the line buffer is the caller's.
bool Decompress(jpeg_decompress_struct &ioInfo, ErrorManager &ioErrors, ZMDecodedImage &oImage, bool &oGrey,
                std::vector<JSAMPLE> &ioLine) {
    // Has to be set before the calls below, any of which may jump back here. The pixels hang on
    // oImage, the caller's object, so Load can still free them after a jump.
    if (setjmp(ioErrors.back))
        return false;
    // The size is checked on the header alone, before the decoder or the pixel block takes memory
    // for it.
    if (jpeg_read_header(&ioInfo, TRUE) != JPEG_HEADER_OK ||
        !ZMIsImageSizeAcceptable(ioInfo.image_width, ioInfo.image_height))
        return false;
    oGrey = ioInfo.num_components == 1;
    // The output colour space counts only if chosen between reading the header and starting the
    // decompression.
    ioInfo.out_color_space = oGrey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&ioInfo);
    const int components = ioInfo.output_components;
    if (components != 1 && components != 3)
        return false;
    YxImageDesc &format = oImage.m_Format;
    format.Width = static_cast<int>(ioInfo.output_width);
    format.Height = static_cast<int>(ioInfo.output_height);
    format.BitsPerPixel = 24;
    format.BytesPerLine = format.Width * 3;
    // Red is the lowest byte, which matches the library's red, green, blue sample order, so colour
    // rows need no swapping.
    format.RedMask = 0xFF;
    format.GreenMask = 0xFF00;
    format.BlueMask = 0xFF0000;
    format.AlphaMask = 0;
    // Rows are packed without padding: a width of 5 takes 15 bytes. The caller frees the block on
    // failure.
    oImage.m_Pixels = static_cast<BYTE *>(malloc(static_cast<size_t>(format.BytesPerLine) * format.Height));
    if (!oImage.m_Pixels)
        return false;
    ioLine.resize(static_cast<size_t>(format.Width) * components);
    while (ioInfo.output_scanline < ioInfo.output_height) {
        // jpeg_read_scanlines advances output_scanline, so the row's address is worked out before
        // the call.
        BYTE *row = oImage.m_Pixels + static_cast<size_t>(ioInfo.output_scanline) * format.BytesPerLine;
        JSAMPROW lines[1] = {ioLine.data()};
        jpeg_read_scanlines(&ioInfo, lines, 1);
        // A grey sample of 200 becomes 200, 200, 200; in colour, x = 2 and c = 1 copy sample 7.
        for (int x = 0; x < format.Width; ++x)
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = ioLine[components == 1 ? x : 3 * x + c];
    }
    jpeg_finish_decompress(&ioInfo);
    return true;
}

bool Compress(jpeg_compress_struct &ioInfo, ErrorManager &ioErrors, const YxImageDesc &iImage,
              const ZMJpegProperties &iSettings, const std::vector<BYTE> &iPixels) {
    // Built before setjmp, so an error's jump does not pass over its construction and the early
    // return still destroys it. Grey saves fill just the first third.
    std::vector<JSAMPLE> line(static_cast<size_t>(iImage.Width) * 3);
    if (setjmp(ioErrors.back))
        return false;
    const bool grey = iSettings.m_Flags & ZMJPEG_GRAYSCALE;
    ioInfo.image_width = iImage.Width;
    ioInfo.image_height = iImage.Height;
    ioInfo.input_components = grey ? 1 : 3;
    ioInfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so that comes first; they also reset quality,
    // smoothing and optimisation, so those settings must come after.
    jpeg_set_defaults(&ioInfo);
    // A level of 0.75 gives quality 75, and the library itself brings values outside 1 to 100 into
    // range. The baseline flag keeps quantisation entries within 8 bits.
    jpeg_set_quality(&ioInfo, static_cast<int>(iSettings.m_CompressionLevel * 100),
                     (iSettings.m_Flags & ZMJPEG_BASELINE) ? TRUE : FALSE);
    // 0.25 gives 25 and 1.5 is cut to 100; 0 means no smoothing.
    ioInfo.smoothing_factor = std::clamp(static_cast<int>(iSettings.m_Smoothing * 100), 0, 100);
    ioInfo.optimize_coding = (iSettings.m_Flags & ZMJPEG_OPTIMIZE) ? TRUE : FALSE;
    jpeg_start_compress(&ioInfo, TRUE);
    while (ioInfo.next_scanline < ioInfo.image_height) {
        // ZMSource32 packs rows at width × 4 bytes, and jpeg_write_scanlines moves next_scanline
        // on, which ends the loop.
        const BYTE *row = iPixels.data() + static_cast<size_t>(ioInfo.next_scanline) * iImage.Width * 4;
        for (int x = 0; x < iImage.Width; ++x) {
            const BYTE *p = row + 4 * x;
            if (grey) {
                line[x] = ZMLuma(p);
            } else {
                // The source holds blue, green, red, alpha, while the library wants red first;
                // alpha is dropped.
                line[3 * x] = p[2];
                line[3 * x + 1] = p[1];
                line[3 * x + 2] = p[0];
            }
        }
        JSAMPROW lines[1] = {line.data()};
        jpeg_write_scanlines(&ioInfo, lines, 1);
    }
    jpeg_finish_compress(&ioInfo);
    return true;
}

// Writes to iFile when it is given, otherwise appends to oMemory, which must then be set. The
// source is converted before the compressor exists, so a refused image returns with nothing to
// destroy.
bool Encode(const YxImageDesc &iImage, const ZMJpegProperties &iSettings, FILE *iFile,
            std::vector<BYTE> *oMemory) {
    std::vector<BYTE> pixels;
    if (!ZMSource32(iImage, pixels))
        return false;
    jpeg_compress_struct info;
    ErrorManager errors;
    SetSilentErrors(*reinterpret_cast<jpeg_common_struct *>(&info), errors);
    jpeg_create_compress(&info);
    // Declared outside the branch because the library uses it until Compress is done.
    Destination destination;
    if (iFile) {
        jpeg_stdio_dest(&info, iFile);
    } else {
        destination.base.init_destination = InitDestination;
        destination.base.empty_output_buffer = EmptyOutput;
        destination.base.term_destination = TermDestination;
        destination.result = oMemory;
        info.dest = &destination.base;
    }
    const bool done = Compress(info, errors, iImage, iSettings, pixels);
    // Runs after success and failure alike, as Compress returns normally even when an error
    // jumped.
    jpeg_destroy_compress(&info);
    return done;
}

// Both loads meet in Load and both saves in Encode, so file and memory differ just in the
// library's source or destination. Loads return 0 for success, whereas SaveFile returns 1 for
// success and 0 for failure.
class ZMJpegReader : public ZMImageReaderBase<ZMJpegProperties> {
public:
    ZMJpegReader()
        : ZMImageReaderBase(JpgReader::ZMGetPluginInfo(0), kOptions, 3,
                            ZM_READER_LOADFILE | ZM_READER_SAVEFILE | ZM_READER_LOADMEMORY |
                                ZM_READER_SAVEMEMORY) {}

    ZMERROR LoadFile(const char *iFileName, YxImageDesc *oDesc) override {
        YxFile file;
        if (!iFileName || !file.Open(iFileName, YXFILE_READ)) {
            fprintf(stderr, "can't open %s\n", iFileName ? iFileName : "");
            return -1;
        }
        // The library reads from the open handle itself, so the file is not first copied into
        // memory.
        return Load(file.GetHandle(), nullptr, 0, oDesc) ? ZMIMAGE_OK : -1;
    }
    ZMERROR LoadMemory(const void *iBuffer, int iSize, YxImageDesc *oDesc) override {
        if (!iBuffer || iSize <= 0)
            return 1;
        return Load(nullptr, static_cast<const BYTE *>(iBuffer), iSize, oDesc) ? ZMIMAGE_OK : 1;
    }
    ZMERROR SaveFile(const char *iFileName, const YxImageDesc &iImage,
                     const ZMBitmapProperties *iSettings) override {
        YxFile file;
        if (!iFileName || !file.Open(iFileName, YXFILE_WRITE)) {
            fprintf(stderr, "can't open %s\n", iFileName ? iFileName : "");
            return 0;
        }
        // Kept in a variable so that the file is closed whether or not encoding worked; success
        // needs both.
        const bool encoded = Encode(iImage, SaveSettings(iSettings), file.GetHandle(), nullptr);
        return file.Close() && encoded ? 1 : 0;
    }
    int SaveMemory(void **oBuffer, const YxImageDesc &iImage, const ZMBitmapProperties *iSettings) override {
        std::vector<BYTE> memory;
        if (!oBuffer || !Encode(iImage, SaveSettings(iSettings), nullptr, &memory))
            return 0;
        return ZMHandOutBlock(memory, oBuffer);
    }

private:
    bool Load(FILE *iFile, const BYTE *iData, size_t iSize, YxImageDesc *oDesc) {
        // The previous image goes first, so even a failed load leaves the reader without pixels,
        // and descriptions handed out earlier point to freed memory.
        FreeImage();
        jpeg_decompress_struct info;
        ErrorManager errors;
        SetSilentErrors(*reinterpret_cast<jpeg_common_struct *>(&info), errors);
        jpeg_create_decompress(&info);
        // Must outlive the decoding, since info.src points to it for memory loads.
        jpeg_source_mgr source;
        if (iFile) {
            jpeg_stdio_src(&info, iFile);
        } else {
            source.init_source = InitSource;
            source.fill_input_buffer = FillInput;
            source.skip_input_data = SkipInput;
            source.resync_to_restart = jpeg_resync_to_restart;
            source.term_source = TermSource;
            source.next_input_byte = iData;
            source.bytes_in_buffer = iSize;
            info.src = &source;
        }
        ZMDecodedImage image;
        bool grey = false;
        std::vector<JSAMPLE> line;
        const bool decoded = Decompress(info, errors, image, grey, line);
        jpeg_destroy_decompress(&info);
        if (!decoded) {
            free(image.m_Pixels);
            return false;
        }
        // The record remembers whether the last image was grey, so saving with the reader's own
        // properties keeps it so: the default flags 5 become 7 after a grey load and 5 again after
        // a colour one.
        m_Properties.m_Flags =
            grey ? m_Properties.m_Flags | ZMJPEG_GRAYSCALE : m_Properties.m_Flags & ~ZMJPEG_GRAYSCALE;
        // The pixels now belong to the record and are not freed here; oDesc merely points to them.
        TakeImage(image, oDesc);
        return true;
    }
};

} // namespace

ZMReader *ZMNewJpegReader() {
    return new ZMJpegReader;
}
