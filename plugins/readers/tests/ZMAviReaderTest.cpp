// The AVI reader against ffmpeg's decoding.
#include "plugins/readers/tests/ReaderTestSupport.h"

#include "platform/testing/ScratchFolder.h"

namespace {

// These three must agree with the size, rate and duration in the ffmpeg command below. The odd
// width makes the row padding matter: 99 bytes become 100 at 24 bits, and 66 become 68 at 16.
constexpr int kWidth = 33;
constexpr int kHeight = 17;
constexpr int kFrames = 10;

struct MovieCase {
    const char *label;
    const char *codec;  // ffmpeg's options for the file
    const char *pixels; // the pixel format of the reader's frames
    int bits;
    // The largest difference allowed for a byte: 0 for raw frames, and 4 for JPEG, where two
    // decoders may round differently.
    int tolerance;
};

class AviFrames : public ::testing::TestWithParam<MovieCase> {};

TEST_P(AviFrames, AreThoseFfmpegDecodes) {
    const MovieCase &c = GetParam();
    ScratchFolder folder;
    const std::string path = folder / "movie.avi";
    RunTool("ffmpeg -v error -f lavfi -i testsrc=size=33x17:rate=10:duration=1 " + std::string(c.codec) +
            " '" + path + "'");
    // ffmpeg decodes the same file that the reader opens, so losses in encoding affect both sides
    // alike. Its raw frames follow each other from the top row down, without row padding.
    const Bytes frames = RunTool("ffmpeg -v error -i '" + path + "' -f rawvideo -pix_fmt " + c.pixels + " -");
    const int rowBytes = kWidth * c.bits / 8;
    // Stops before the loops below would index past a short output, such as the empty one of a
    // failed tool. Raw 24-bit frames come to 99 * 17 * 10 = 16830 bytes.
    ASSERT_EQ(frames.size(), static_cast<size_t>(rowBytes * kHeight * kFrames));
    // Declared before the reader, so the manager outlives it.
    ReaderPlugins plugins;
    ReaderPtr<ZMMovieReader> reader = plugins.Create<ZMMovieReader>("avi", ZM_PLUGIN_MOVIE_READER);
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->OpenFile(path.c_str()), 0);
    EXPECT_EQ(reader->GetMovieFrameCount(), kFrames);
    EXPECT_EQ(reader->GetDuration(), 1000);
    // Reads in sequence, jumps ahead, goes back, steps on and ends at the last frame, so a result
    // that depends on the frame read before shows.
    for (int frame : {0, 1, 7, 3, 4, 9}) {
        SCOPED_TRACE(frame);
        YxImageDesc desc;
        ASSERT_EQ(reader->ReadFrame(frame, &desc), 0);
        EXPECT_EQ(desc.Width, kWidth);
        EXPECT_EQ(desc.Height, kHeight);
        EXPECT_EQ(desc.BitsPerPixel, c.bits);
        EXPECT_EQ(desc.BytesPerLine, (rowBytes + 3) & ~3);
        EXPECT_EQ(desc.RedMask, c.bits == 16 ? 0x7C00u : 0xFF0000u);
        int worst = 0;
        // The reader's rows are BytesPerLine apart and ffmpeg's rowBytes, so the padding is left
        // out of the comparison. Row 2 of frame 7 starts at (7 * 17 + 2) * 99 = 11979 in the
        // 24-bit output.
        for (int y = 0; y < kHeight; ++y)
            for (int i = 0; i < rowBytes; ++i)
                worst = std::max(worst, std::abs(desc.Image[y * desc.BytesPerLine + i] -
                                                 frames[(frame * kHeight + y) * rowBytes + i]));
        EXPECT_LE(worst, c.tolerance);
    }
    YxImageDesc desc;
    // Frames count from 0, so kFrames is the first index past the end.
    EXPECT_EQ(reader->ReadFrame(kFrames, &desc), 1);
    EXPECT_EQ(reader->ReadFrame(-1, &desc), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, AviFrames,
    ::testing::Values(MovieCase{"raw24", "-c:v rawvideo -pix_fmt bgr24", "bgr24", 24, 0},
                      MovieCase{"raw16", "-c:v rawvideo -pix_fmt rgb555le", "rgb555le", 16, 0},
                      MovieCase{"mjpeg", "-c:v mjpeg -pix_fmt yuvj420p -q:v 3", "bgr24", 24, 4}),
    [](const ::testing::TestParamInfo<MovieCase> &iInfo) { return std::string(iInfo.param.label); });

TEST(AviReader, FailsToOpenWhatItCannotDecode) {
    ScratchFolder folder;
    // 300 bytes of the value 7, which hold no RIFF header.
    WriteBytes(folder / "bad.avi", Bytes(300, 7));
    ReaderPtr<ZMMovieReader> reader(static_cast<ZMMovieReader *>(AviReader::ZMGetReader(0)));
    EXPECT_EQ(reader->OpenFile((folder / "bad.avi").c_str()), 3);
    EXPECT_EQ(reader->OpenFile((folder / "none.avi").c_str()), 3);
    // The failed opens leave a reader that can still be asked: it has no frames, and reading one
    // is an error.
    EXPECT_EQ(reader->GetMovieFrameCount(), 0);
    YxImageDesc desc;
    EXPECT_EQ(reader->ReadFrame(0, &desc), 1);
    EXPECT_EQ(reader->OpenMemory(nullptr, 0), ZMERR_NOTIMPLEMENTED);
    EXPECT_EQ(reader->OpenStream(nullptr), ZMERR_NOTIMPLEMENTED);
}

} // namespace
