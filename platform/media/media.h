#pragma once
// Sound and video files decoded by the platform: any sound file the back
// end knows, as signed 16-bit interleaved samples in at most two channels,
// and the video frames of movie files as 16-, 24- or 32-bit images. Back
// end: FFmpeg (media_ffmpeg.cpp).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace media {

class AudioDecoder {
public:
    // Null when the file cannot be opened or holds no sound the back end
    // decodes. The path may be a Windows path.
    static std::unique_ptr<AudioDecoder> OpenFile(const char *path);
    // The same for a file image in memory, which stays the caller's and must
    // outlive the decoder.
    static std::unique_ptr<AudioDecoder> OpenMemory(const void *data, size_t size);
    virtual ~AudioDecoder() = default;

    virtual int Channels() const = 0;
    virtual int SampleRate() const = 0;
    // The length the file announces, -1 when it announces none.
    virtual int64_t DurationMs() const = 0;
    // Appends up to `bytes` bytes of samples: the count appended, fewer only
    // at the end of the sound (0 there), -1 on a decoding failure.
    virtual long Read(std::vector<uint8_t> &out, size_t bytes) = 0;
    // Decoding goes on from the time given; false when the file cannot seek.
    virtual bool Seek(int64_t ms) = 0;
};

// Frames come top row first, rows padded to 4 bytes. 16 bits are 5-5-5,
// 24 bits blue-green-red, 32 bits blue-green-red and a byte left over.
class VideoDecoder {
public:
    // Null when the file has no video stream the back end decodes.
    static std::unique_ptr<VideoDecoder> OpenFile(const char *path);
    virtual ~VideoDecoder() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // 16, 24 or 32: the stream's own depth where it tells one, else 24.
    virtual int BitsPerPixel() const = 0;
    virtual int BytesPerLine() const = 0;
    virtual int64_t FrameCount() const = 0;
    virtual int64_t DurationMs() const = 0;
    // Decodes the frame: its pixels, valid until the next call; null on a
    // failure or past the last frame.
    virtual const uint8_t *ReadFrame(int64_t index) = 0;
};

} // namespace media
