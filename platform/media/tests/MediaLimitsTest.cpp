// What a damaged file may ask of the decoding libraries.
#include "platform/media/media.h"

#include "platform/testing/ScratchFolder.h"

extern "C" {
#include <libavutil/mem.h>
}

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// An AVI file whose stream name ("strn") claims 0x616D726F bytes.
const std::string kClaimsGigabytes("\x52\x49\x46\x46\xd8\x02\x00\x00\x41\x56\x49\x20\x4c\x49\x53\x54"
                                   "\xc0\x00\x00\x00\x68\x64\x72\x6c\x61\x76\x69\x68\x38\x00\x00\x00"
                                   "\xa0\x86\x01\x00\xa0\x05\x00\x00\x00\x00\x00\x00\x10\x00\x00\x00"
                                   "\x03\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x90\x00\x00\x00"
                                   "\x08\x00\x00\x00\x06\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                                   "\x00\x00\x00\x00\x00\x00\x00\x00\x4c\x49\x53\x54\x74\x00\x00\x00"
                                   "\x73\x74\x72\x6c\x73\x74\x72\x68\x38\x00\x00\x00\x76\x69\x64\x73"
                                   "\x44\x49\x42\x20\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                                   "\x01\x00\x00\x00\x0a\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00"
                                   "\x90\x00\x00\x00\xff\xff\xff\xff\x00\x00\x00\x00\x00\x00\x00\x00"
                                   "\x08\x00\x06\x00\x73\x74\x72\x6e\x6f\x72\x6d\x61\x6c\x66\x28\x00"
                                   "\x00\x00\x28\x00\x00\x00\x08\x00\x06\x00\xfa\xff\xff\xff\xfe\xff"
                                   "\x18\x00\x00\x00\x00\x00\x90\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                                   "\x00\x08\x00\x00\x00\x00\x00\x00\x00\x00\x4c\x49\x53\x54\xcc\x01"
                                   "\x00\x00\x6d\x6f\x76\x69\x30\x30\x64\x62\x90\x77\x84\x91\x9e\xab"
                                   "\xb8\xc5\xd2\xdf\xec\xf9\x06\x13\x20\x2d\x00",
                                   251);

// Passes when opening the file yields null and the library's own allocator draws its line at 256
// MiB. The two direct requests sit on either side of that line: 268435457 bytes must be refused
// and 268435456 must be granted. The length claimed in the file, 1634562671 bytes, is about six
// times the limit.
TEST(MediaLimits, NoBlockOfADamagedFilesSizeIsAskedFor) {
    ScratchFolder folder;
    const std::string path = folder / "claims.avi";
    // The unnamed stream is destroyed at the end of this statement, so the bytes are flushed and
    // the file closed before the decoder opens it. The string was built with an explicit length,
    // so its zero bytes are written too.
    std::ofstream(path, std::ios::binary) << kClaimsGigabytes;
    EXPECT_EQ(media::VideoDecoder::OpenFile(path.c_str()), nullptr);
    // The libraries refuse such a block rather than reserve it.
    void *huge = av_malloc(size_t(256) << 20 | 1);
    // A failed expectation does not end the test, so a block granted by mistake still reaches
    // av_free, which accepts null as well.
    EXPECT_EQ(huge, nullptr);
    av_free(huge);
    void *frame = av_malloc(size_t(8192) * 8192 * 4);
    EXPECT_NE(frame, nullptr);
    av_free(frame);
}

} // namespace
