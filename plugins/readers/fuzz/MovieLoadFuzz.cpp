// Fuzzes the movie reader: a damaged AVI file is opened as textures and
// sprites open their movies (from a file), then frames are read in and out
// of order and every byte of each frame is read once. Seeds: small AVI files
// of uncompressed 24- and 16-bit frames and of JPEG frames (the JPEG
// reader's own saves), and those files cut short.
//
// Input: the file's bytes.

#include "foundation/testing/YxFuzzSeeds.h"

#include "engine/core/ZMBitmapReader.h"
#include "engine/core/ZMMovieReader.h"
#include "plugins/readers/ZMImageProperties.h"
#include "plugins/readers/ZMReaderPlugins.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 6;
constexpr int kFrames = 3;
// Keeps the reads of the pixels.
volatile unsigned g_Sink;

// Copies exactly four characters and no terminator, so iCode must point to at least four.
void PutFourCC(FuzzInput &ioFile, const char *iCode) {
    ioFile.insert(ioFile.end(), iCode, iCode + 4);
}

// A chunk: its code, its size, its data, padded to an even size.
void PutChunk(FuzzInput &ioFile, const char *iCode, const FuzzInput &iData) {
    PutFourCC(ioFile, iCode);
    // The size leaves out the eight header bytes and the pad byte: 3 bytes of data give a size of
    // 3 and a chunk of 12 bytes.
    FuzzPutLittle(ioFile, static_cast<unsigned>(iData.size()), 4);
    ioFile.insert(ioFile.end(), iData.begin(), iData.end());
    if (iData.size() & 1)
        ioFile.push_back(0);
}

// The type code counts as data of the chunk, so the size of a LIST is 4 more than that of iData.
void PutList(FuzzInput &ioFile, const char *iType, const FuzzInput &iData) {
    FuzzInput list;
    PutFourCC(list, iType);
    list.insert(list.end(), iData.begin(), iData.end());
    PutChunk(ioFile, "LIST", list);
}

struct MovieFormat {
    const char *compression; // four characters, or null for uncompressed
    int bits;
};

// Returns a strh chunk with 56 bytes of data and a strf chunk with 40, which MakeMovie wraps in
// the strl list. The fields have no names in the file, only places, so their order and widths must
// stay as they are.
FuzzInput StreamHeaders(const MovieFormat &iFormat, unsigned iFrameBytes) {
    FuzzInput header;
    PutFourCC(header, "vids");
    PutFourCC(header, iFormat.compression ? iFormat.compression : "DIB ");
    // Scale 1 and rate 10 make ten frames a second, in step with the 100000 microseconds per frame
    // in MakeMovie.
    for (unsigned value : {0u, 0u, 0u, 1u, 10u, 0u, unsigned(kFrames), iFrameBytes, 0xFFFFFFFFu, 0u})
        FuzzPutLittle(header, value, 4);
    for (int value : {0, 0, kWidth, kHeight})
        FuzzPutLittle(header, static_cast<unsigned>(value), 2);
    FuzzInput format;
    // The 40 is the size of this header itself. A positive height tells the reader that the rows
    // run bottom-up, as RawFrame lays them out.
    for (unsigned value : {40u, unsigned(kWidth), unsigned(kHeight)})
        FuzzPutLittle(format, value, 4);
    FuzzPutLittle(format, 1, 2);
    FuzzPutLittle(format, static_cast<unsigned>(iFormat.bits), 2);
    if (iFormat.compression)
        PutFourCC(format, iFormat.compression);
    else
        FuzzPutLittle(format, 0, 4);
    for (unsigned value : {iFrameBytes, 0u, 0u, 0u, 0u})
        FuzzPutLittle(format, value, 4);
    FuzzInput stream;
    PutChunk(stream, "strh", header);
    PutChunk(stream, "strf", format);
    return stream;
}

// An AVI file of the frames, with its index.
FuzzInput MakeMovie(const MovieFormat &iFormat, const std::vector<FuzzInput> &iFrames) {
    // The largest unpadded frame goes into both headers as the buffer size a reader should expect;
    // it stays 0 without frames.
    unsigned largest = 0;
    for (const FuzzInput &frame : iFrames)
        largest = std::max(largest, static_cast<unsigned>(frame.size()));
    FuzzInput main;
    for (unsigned value : {100000u, largest * 10, 0u, 0x10u, unsigned(iFrames.size()), 0u, 1u, largest,
                           unsigned(kWidth), unsigned(kHeight), 0u, 0u, 0u, 0u})
        FuzzPutLittle(main, value, 4);
    FuzzInput headers;
    PutChunk(headers, "avih", main);
    PutList(headers, "strl", StreamHeaders(iFormat, largest));
    FuzzInput movie, index;
    // Index offsets count from the "movi" type code, so the first chunk is at 4. Each frame then
    // adds its 8 header bytes and its padded size: raw 24-bit frames of 144 bytes lie at 4, 156
    // and 308.
    unsigned offset = 4;
    for (const FuzzInput &frame : iFrames) {
        PutFourCC(index, iFormat.compression ? "00dc" : "00db");
        FuzzPutLittle(index, 0x10, 4);
        FuzzPutLittle(index, offset, 4);
        FuzzPutLittle(index, static_cast<unsigned>(frame.size()), 4);
        PutChunk(movie, iFormat.compression ? "00dc" : "00db", frame);
        offset += 8 + static_cast<unsigned>((frame.size() + 1) & ~size_t(1));
    }
    // Built from the inside out, because the size of a chunk stands before its data and must be
    // known first.
    FuzzInput body;
    PutFourCC(body, "AVI ");
    PutList(body, "hdrl", headers);
    PutList(body, "movi", movie);
    PutChunk(body, "idx1", index);
    FuzzInput file;
    PutChunk(file, "RIFF", body);
    return file;
}

// Bottom-up rows padded to four bytes, as bitmaps store them.
FuzzInput RawFrame(int iBits, int iFrame) {
    // Rounds up to a multiple of four. At a width of 8 the rows are 24 bytes for 24 bits and 16
    // for 16 bits, so these seeds get no padding.
    const int row = (kWidth * iBits / 8 + 3) & ~3;
    FuzzInput frame(static_cast<size_t>(row) * kHeight);
    // The values wrap at 256, and the step of 50 per frame makes the three frames differ.
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<unsigned char>(i * 13 + iFrame * 50);
    return frame;
}

// Saves a generated picture through the JPEG reader. If the save fails the frame is empty, and
// MakeMovie still writes a chunk and an index entry of size 0 for it.
FuzzInput JpegFrame(int iFrame) {
    std::unique_ptr<ZMBitmapReader, ZMReaderRelease> reader(
        static_cast<ZMBitmapReader *>(JpgReader::ZMGetReader(0)));
    unsigned pixels[kWidth * kHeight];
    // The product can grow past 24 bits, at most 49 * 0x0A0B0C, but the overflow falls on alpha
    // bits that are already set, so each pixel stays opaque.
    for (int i = 0; i < kWidth * kHeight; ++i)
        pixels[i] = 0xFF000000u | static_cast<unsigned>((i + iFrame) * 0x0A0B0C);
    const YxImageDesc desc = YxMakeImageDesc(_32_ARGB8888, kWidth, kHeight, reinterpret_cast<BYTE *>(pixels));
    ZMJpegProperties settings;
    void *block = nullptr;
    const int size = reader->SaveMemory(&block, desc, &settings);
    FuzzInput frame;
    if (size > 0)
        frame.assign(static_cast<unsigned char *>(block), static_cast<unsigned char *>(block) + size);
    // The block came from the reader and goes back to it, so the bytes are copied out before this
    // call.
    reader->FreeBuffer(block);
    return frame;
}

std::vector<FuzzInput> MakeSeeds() {
    std::vector<FuzzInput> seeds;
    for (const MovieFormat &format :
         {MovieFormat{nullptr, 24}, MovieFormat{nullptr, 16}, MovieFormat{"MJPG", 24}}) {
        std::vector<FuzzInput> frames;
        for (int f = 0; f < kFrames; ++f)
            frames.push_back(format.compression ? JpegFrame(f) : RawFrame(format.bits, f));
        const FuzzInput movie = MakeMovie(format, frames);
        seeds.push_back(movie);
        // The cut takes away the index and ends inside the last frame. The raw 24-bit movie of 736
        // bytes keeps 552, which is 16 bytes into the third frame, while its size fields still
        // promise the whole.
        seeds.emplace_back(movie.begin(), movie.begin() + movie.size() * 3 / 4);
    }
    return seeds;
}

// The file the inputs are written to, in a folder of the run's own that
// goes with the run.
class MovieFile {
public:
    MovieFile() {
        std::string folder = (std::filesystem::temp_directory_path() / "tundrel-movie-XXXXXX").string();
        // mkdtemp replaces the X's in place. The name is kept only if the folder was made, so
        // otherwise the destructor has nothing to remove.
        if (mkdtemp(folder.data()))
            m_Folder = folder;
    }
    ~MovieFile() {
        // With an error code remove_all reports a failure there instead of throwing out of the
        // destructor.
        std::error_code ignored;
        if (!m_Folder.empty())
            std::filesystem::remove_all(m_Folder, ignored);
    }
    std::string Path() const { return m_Folder + "/movie.avi"; }

private:
    std::string m_Folder;
};

std::string MoviePath() {
    // Made at the first call and kept until the process exits, so the inputs of a run share one
    // folder and one file name.
    static const MovieFile file;
    return file.Path();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    FuzzWriteSeedsWhenAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *iData, size_t iSize) {
    const std::string path = MoviePath();
    // Opening with "wb" empties the file, so a short input is not followed by the tail of a longer
    // one before it.
    if (FILE *file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(iData, 1, iSize, file);
        // Closing flushes the bytes, which the reader needs because it opens the file again by its
        // path.
        std::fclose(file);
    }
    std::unique_ptr<ZMMovieReader, ZMReaderRelease> reader(
        static_cast<ZMMovieReader *>(AviReader::ZMGetReader(0)));
    if (reader->OpenFile(path.c_str()) != ZMERR_OK)
        return 0;
    reader->GetDuration();
    const int frames = reader->GetMovieFrameCount();
    unsigned sum = 0;
    // First, last, middle, back to the second, then one past the end: 0, 2, 1, 1, 3 for three
    // frames. A movie of no frames gives 0, -1, 0, 1, 0, so indexes out of range are asked for
    // too.
    for (int frame : {0, frames - 1, frames / 2, 1, frames}) {
        YxImageDesc desc;
        // After a refusal desc may describe no pixels, so it is not read.
        if (reader->ReadFrame(frame, &desc) != ZMERR_OK)
            continue;
        // Reads whole lines with their padding, so a buffer smaller than Height * BytesPerLine
        // shows up under a memory checker.
        for (int y = 0; y < desc.Height; ++y)
            for (int i = 0; i < desc.BytesPerLine; ++i)
                sum += desc.Image[static_cast<size_t>(y) * desc.BytesPerLine + i];
    }
    g_Sink = sum;
    return 0;
}
