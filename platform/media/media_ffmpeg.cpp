// The FFmpeg back end of the media module.
#include "platform/media/media.h"

#include "platform/system/system.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>

namespace media {

namespace {

constexpr int kIoBufferSize = 32768;
// The largest width or height taken. A row of 16384 pixels at 32 bits is 524288 bits, so the row
// arithmetic stays well inside an int.
constexpr int kMostSide = 16384;
constexpr size_t kScalerSlack = 64;

// A damaged file's chunk sizes must not ask the libraries for gigabytes: no
// single block beyond 256 MB, a 32-bit frame of 8192 x 8192 pixels.
constexpr size_t kMostBlock = size_t(256) << 20;

// Once, before the first file: the libraries quiet and bounded.
void SetUpLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Both settings hold for the whole process, not for one decoder, which is why they are
        // made once.
        av_log_set_level(AV_LOG_QUIET);
        av_max_alloc(kMostBlock);
    });
}

// The caller's bytes with a read position, which the two callbacks below keep between 0 and size.
struct MemoryFile {
    const uint8_t *data = nullptr;
    int64_t size = 0;
    int64_t position = 0;
};

int ReadMemory(void *opaque, uint8_t *buffer, int size) {
    MemoryFile *file = static_cast<MemoryFile *>(opaque);
    const int64_t left = file->size - file->position;
    // The end is told by AVERROR_EOF; a return of 0 is not how FFmpeg's read callbacks report it.
    if (left <= 0)
        return AVERROR_EOF;
    const int n = static_cast<int>(std::min<int64_t>(size, left));
    memcpy(buffer, file->data + file->position, n);
    file->position += n;
    return n;
}

int64_t SeekMemory(void *opaque, int64_t offset, int whence) {
    MemoryFile *file = static_cast<MemoryFile *>(opaque);
    // With AVSEEK_SIZE the library asks for the length and nothing is moved.
    if (whence & AVSEEK_SIZE)
        return file->size;
    // The mask drops the AVSEEK_FORCE flag and leaves the plain origin. Standing exactly at the
    // end is allowed; the next read then reports the end.
    const int64_t base = (whence & 3) == SEEK_CUR   ? file->position
                         : (whence & 3) == SEEK_END ? file->size
                                                    : 0;
    const int64_t position = base + offset;
    if (position < 0 || position > file->size)
        return AVERROR(EINVAL);
    file->position = position;
    return position;
}

// An open container, from a file or from memory.
class Input {
public:
    ~Input() {
        // The container is closed first because it still refers to m_Io, and it leaves a
        // caller-supplied one open. The buffer is freed through m_Io, since the library may have
        // replaced the one it was given.
        avformat_close_input(&m_Format);
        if (m_Io) {
            av_freep(&m_Io->buffer);
            avio_context_free(&m_Io);
        }
    }

    bool OpenFile(const char *path) {
        SetUpLibraries();
        // On a failed open the library frees the context and sets m_Format to null, so the
        // destructor has nothing to free twice.
        return path && avformat_open_input(&m_Format, sys::HostPath(path).c_str(), nullptr, nullptr) == 0 &&
               avformat_find_stream_info(m_Format, nullptr) >= 0;
    }

    bool OpenMemory(const void *data, size_t size) {
        SetUpLibraries();
        if (!data || size == 0)
            return false;
        // The reading callbacks get the address of m_Memory, so this object must not move while
        // the container is open.
        m_Memory = {static_cast<const uint8_t *>(data), static_cast<int64_t>(size), 0};
        uint8_t *buffer = static_cast<uint8_t *>(av_malloc(kIoBufferSize));
        m_Io = buffer
                   ? avio_alloc_context(buffer, kIoBufferSize, 0, &m_Memory, ReadMemory, nullptr, SeekMemory)
                   : nullptr;
        m_Format = m_Io ? avformat_alloc_context() : nullptr;
        if (!m_Format) {
            // Without an I/O context nobody else owns the buffer; once there is one, the
            // destructor frees both.
            if (!m_Io)
                av_free(buffer);
            return false;
        }
        // The I/O context has to be in place before the open, which gets no path and reads through
        // it. A failed open frees the format context but not m_Io.
        m_Format->pb = m_Io;
        return avformat_open_input(&m_Format, nullptr, nullptr, nullptr) == 0 &&
               avformat_find_stream_info(m_Format, nullptr) >= 0;
    }

    AVFormatContext *Format() const { return m_Format; }

private:
    AVFormatContext *m_Format = nullptr;
    AVIOContext *m_Io = nullptr;
    MemoryFile m_Memory;
};

// The decoder of one stream of an input, frame by frame.
class StreamDecoder {
public:
    // These calls accept null, so an Open that stopped halfway is cleaned up here as well.
    ~StreamDecoder() {
        avcodec_free_context(&m_Codec);
        av_packet_free(&m_Packet);
        av_frame_free(&m_Frame);
    }

    bool Open(AVFormatContext *format, AVMediaType type) {
        const AVCodec *codec = nullptr;
        // The two -1 leave the choice of stream to the library, which also finds the decoder for
        // it.
        m_Stream = av_find_best_stream(format, type, -1, -1, &codec, 0);
        if (m_Stream < 0 || !codec)
            return false;
        m_Codec = avcodec_alloc_context3(codec);
        m_Packet = av_packet_alloc();
        m_Frame = av_frame_alloc();
        return m_Codec && m_Packet && m_Frame &&
               avcodec_parameters_to_context(m_Codec, format->streams[m_Stream]->codecpar) >= 0 &&
               avcodec_open2(m_Codec, codec, nullptr) == 0;
    }

    // 1 with the next frame in Frame(), 0 at the end, -1 on a failure.
    // Damaged packets are skipped.
    int Next(AVFormatContext *format) {
        for (;;) {
            // Frames already decoded are fetched before more input is given, since one packet can
            // hold several frames or none. EAGAIN means that the decoder wants another packet.
            int result = avcodec_receive_frame(m_Codec, m_Frame);
            if (result == 0)
                return 1;
            if (result == AVERROR_EOF || (result == AVERROR(EAGAIN) && m_InputEnded))
                return 0;
            if (result != AVERROR(EAGAIN))
                return -1;
            if (av_read_frame(format, m_Packet) < 0) {
                m_InputEnded = true;
                // A null packet tells the decoder that the input is over; it then hands out the
                // frames it still holds and finally reports the end. A failed read of whatever
                // kind is treated as the end of the input.
                avcodec_send_packet(m_Codec, nullptr);
                continue;
            }
            // For a packet of another stream nothing is sent and result still holds EAGAIN from
            // above, so the check below has to let that value pass.
            if (m_Packet->stream_index == m_Stream)
                result = avcodec_send_packet(m_Codec, m_Packet);
            // Each packet read holds a reference to its data, which is given back whether or not
            // the packet was used.
            av_packet_unref(m_Packet);
            if (result < 0 && result != AVERROR(EAGAIN) && result != AVERROR_INVALIDDATA)
                return -1;
        }
    }

    bool Seek(AVFormatContext *format, int64_t timestamp) {
        // The backward flag looks for a key frame at or before the time, so decoding may resume
        // earlier than asked.
        if (av_seek_frame(format, m_Stream, timestamp, AVSEEK_FLAG_BACKWARD) < 0)
            return false;
        // The decoder drops frames and references from the old position. The flush also ends the
        // draining state, so that reading works again after the end was reached.
        avcodec_flush_buffers(m_Codec);
        m_InputEnded = false;
        return true;
    }

    AVStream *Stream(AVFormatContext *format) const { return format->streams[m_Stream]; }
    AVCodecContext *Codec() const { return m_Codec; }
    AVFrame *Frame() const { return m_Frame; }

private:
    int m_Stream = -1;
    AVCodecContext *m_Codec = nullptr;
    AVPacket *m_Packet = nullptr;
    AVFrame *m_Frame = nullptr;
    bool m_InputEnded = false;
};

// A channel layout, the default one for the count when the stream tells
// only that; false for a layout without channels.
bool LayoutOf(const AVChannelLayout &iLayout, AVChannelLayout &oLayout) {
    if (iLayout.nb_channels <= 0)
        return false;
    // A layout that tells only a count of 2 becomes stereo. The default is written over oLayout
    // without freeing it, so the caller hands in an empty one.
    if (iLayout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_default(&oLayout, iLayout.nb_channels);
        return true;
    }
    return av_channel_layout_copy(&oLayout, &iLayout) >= 0;
}

// The samples of one layout, format and rate as 16-bit interleaved samples
// of the output's channel count and rate.
class Resampler {
public:
    Resampler() = default;
    // The class frees its context and layout itself, so a copy would free them twice.
    Resampler(const Resampler &) = delete;
    Resampler &operator=(const Resampler &) = delete;
    ~Resampler() {
        swr_free(&m_Context);
        av_channel_layout_uninit(&m_Layout);
    }

    // Tells whether a frame can go through the present set-up. An unspecified layout is matched by
    // its channel count alone, because SetUp stored the default layout in its place and a full
    // comparison would differ.
    bool Matches(const AVChannelLayout &iLayout, int iFormat, int iRate) const {
        return m_Context && iFormat == m_Format && iRate == m_Rate &&
               iLayout.nb_channels == m_Layout.nb_channels &&
               (iLayout.order == AV_CHANNEL_ORDER_UNSPEC ||
                av_channel_layout_compare(&iLayout, &m_Layout) == 0);
    }

    bool SetUp(const AVChannelLayout &iLayout, int iFormat, int iRate, int iChannels, int iOutRate) {
        // The old context goes first, with any samples it still holds; who needs them calls
        // Convert with null input before this.
        swr_free(&m_Context);
        av_channel_layout_uninit(&m_Layout);
        m_Format = AV_SAMPLE_FMT_NONE;
        if (iRate <= 0 || iFormat < 0 || iFormat >= AV_SAMPLE_FMT_NB || !LayoutOf(iLayout, m_Layout))
            return false;
        AVChannelLayout out = {};
        av_channel_layout_default(&out, iChannels);
        const bool made = swr_alloc_set_opts2(&m_Context, &out, AV_SAMPLE_FMT_S16, iOutRate, &m_Layout,
                                              static_cast<AVSampleFormat>(iFormat), iRate, 0, nullptr) == 0 &&
                          swr_init(m_Context) == 0;
        av_channel_layout_uninit(&out);
        // After a failure the context is null, which makes Matches and Convert return false.
        if (!made) {
            swr_free(&m_Context);
            return false;
        }
        m_Format = iFormat;
        m_Rate = iRate;
        return true;
    }

    // Appends the converted samples; null input drains what is held.
    bool Convert(const uint8_t *const *iSamples, int iCount, size_t iFrameBytes,
                 std::vector<uint8_t> &ioOut) {
        if (!m_Context)
            return false;
        // An upper bound on the samples per channel that this call can give, counting those held
        // from earlier calls.
        const int room = swr_get_out_samples(m_Context, iCount);
        if (room < 0)
            return false;
        const size_t start = ioOut.size();
        // The output grows to the bound and is then cut to what was made. With 4-byte frames, room
        // for 1056 and 1024 made, it grows by 4224 bytes and keeps 4096; after a failure it is
        // back at its old length.
        ioOut.resize(start + static_cast<size_t>(room) * iFrameBytes);
        uint8_t *target = ioOut.data() + start;
        const int made =
            room > 0 ? swr_convert(m_Context, &target, room, const_cast<const uint8_t **>(iSamples), iCount)
                     : 0;
        ioOut.resize(start + static_cast<size_t>(std::max(made, 0)) * iFrameBytes);
        return made >= 0;
    }

    bool Restart() {
        if (!m_Context)
            return false;
        // Closing drops the held samples but keeps the options, so the same context can be started
        // again.
        swr_close(m_Context);
        return swr_init(m_Context) == 0;
    }

private:
    SwrContext *m_Context = nullptr;
    AVChannelLayout m_Layout = {};
    int m_Format = AV_SAMPLE_FMT_NONE;
    int m_Rate = 0;
};

// The output keeps the channel count (two at most) and the rate of the
// stream's set-up; frames of another layout, format or rate, which a damaged
// or joined stream may bring, are converted to it.
class FFmpegAudio : public AudioDecoder {
public:
    // Expects the input to be open already. The channel count and rate chosen here stay fixed for
    // the decoder's life.
    bool Open() {
        AVFormatContext *format = m_Input.Format();
        if (!m_Decoder.Open(format, AVMEDIA_TYPE_AUDIO))
            return false;
        AVCodecContext *codec = m_Decoder.Codec();
        // A plain copy of the struct: anything it points to still belongs to the codec context, so
        // it is not released here.
        AVChannelLayout in = codec->ch_layout;
        // A stream that tells no channel count is set up as mono. Six channels, by contrast, are
        // mixed down to two.
        if (in.nb_channels <= 0) {
            in = {};
            in.order = AV_CHANNEL_ORDER_UNSPEC;
            in.nb_channels = 1;
        }
        m_Channels = std::min(in.nb_channels, 2);
        m_Rate = codec->sample_rate;
        // Input and output rate are the same at first; an unknown rate of 0 is refused by SetUp
        // and so fails the open.
        return m_Resampler.SetUp(in, codec->sample_fmt, m_Rate, m_Channels, m_Rate);
    }

    Input &GetInput() { return m_Input; }
    int Channels() const override { return m_Channels; }
    int SampleRate() const override { return m_Rate; }

    int64_t DurationMs() const override {
        AVFormatContext *format = m_Input.Format();
        // The container's duration is in microseconds, so 2500000 gives 2500 ms. The stream's own,
        // in its time base, is used when the container has none.
        if (format->duration != AV_NOPTS_VALUE)
            return av_rescale(format->duration, 1000, AV_TIME_BASE);
        AVStream *stream = m_Decoder.Stream(format);
        return stream->duration != AV_NOPTS_VALUE
                   ? av_rescale_q(stream->duration, stream->time_base, {1, 1000})
                   : -1;
    }

    long Read(std::vector<uint8_t> &out, size_t bytes) override {
        // Decoded samples collect in m_Pending until the request is covered or the stream ends. On
        // a failure out is left untouched and what was collected stays pending.
        while (m_Pending.size() < bytes && !m_Ended) {
            const int result = m_Decoder.Next(m_Input.Format());
            // A frame is converted; at the end of the stream the resampler is drained instead, so
            // its last samples are not lost.
            if (result < 0 || !(result ? Convert(m_Decoder.Frame()) : Drain()))
                return -1;
            m_Ended = result == 0;
        }
        const size_t n = std::min(bytes, m_Pending.size());
        out.insert(out.end(), m_Pending.begin(), m_Pending.begin() + n);
        // A frame seldom fits the request exactly: the rest waits for the next call. Once the end
        // is reached and nothing waits, the result is 0.
        m_Pending.erase(m_Pending.begin(), m_Pending.begin() + n);
        return static_cast<long>(n);
    }

    bool Seek(int64_t ms) override {
        AVStream *stream = m_Decoder.Stream(m_Input.Format());
        // Milliseconds are turned into the stream's units: 1500 ms in a time base of 1/44100 is
        // 66150.
        if (ms < 0 || !m_Decoder.Seek(m_Input.Format(), av_rescale_q(ms, {1, 1000}, stream->time_base)))
            return false;
        // Samples from before the jump must not be heard after it, neither those pending nor those
        // in the resampler. Clearing m_Ended lets Read decode again after the end.
        m_Pending.clear();
        m_Ended = false;
        return m_Resampler.Restart();
    }

private:
    // The bytes of one sample across the channels, 4 for stereo.
    size_t FrameBytes() const { return static_cast<size_t>(m_Channels) * 2; }

    bool Drain() { return m_Resampler.Convert(nullptr, 0, FrameBytes(), m_Pending); }

    // A frame unlike the set-up first drains what the resampler holds of
    // the frames before it.
    bool Convert(const AVFrame *iFrame) {
        if (iFrame->nb_samples <= 0)
            return true;
        // The order matters: SetUp frees the old context, so it has to be drained first for the
        // samples to stay in sequence. The output count and rate are passed on unchanged.
        if (!m_Resampler.Matches(iFrame->ch_layout, iFrame->format, iFrame->sample_rate) &&
            !(Drain() &&
              m_Resampler.SetUp(iFrame->ch_layout, iFrame->format, iFrame->sample_rate, m_Channels, m_Rate)))
            return false;
        // extended_data lists the plane of each channel, also beyond the eight that fit into data.
        return m_Resampler.Convert(iFrame->extended_data, iFrame->nb_samples, FrameBytes(), m_Pending);
    }

    // Members are destroyed in reverse order, so the decoder goes before the container it reads
    // from.
    Input m_Input;
    StreamDecoder m_Decoder;
    Resampler m_Resampler;
    std::vector<uint8_t> m_Pending;
    int m_Channels = 0;
    int m_Rate = 0;
    bool m_Ended = false;
};

class FFmpegVideo : public VideoDecoder {
public:
    ~FFmpegVideo() override { sws_freeContext(m_Scaler); }

    bool Open(const char *path) {
        if (!m_Input.OpenFile(path) || !m_Decoder.Open(m_Input.Format(), AVMEDIA_TYPE_VIDEO))
            return false;
        AVStream *stream = m_Decoder.Stream(m_Input.Format());
        const AVCodecParameters *parameters = stream->codecpar;
        m_Width = parameters->width;
        m_Height = parameters->height;
        // The limits come before the pixel buffer is sized from these numbers.
        if (m_Width <= 0 || m_Height <= 0 || m_Width > kMostSide || m_Height > kMostSide)
            return false;
        switch (parameters->bits_per_coded_sample) {
        case 15:
        case 16:
            m_Bits = 16;
            m_Target = AV_PIX_FMT_RGB555LE;
            break;
        case 32:
            m_Bits = 32;
            m_Target = AV_PIX_FMT_BGR0;
            break;
        default:
            m_Bits = 24;
            m_Target = AV_PIX_FMT_BGR24;
        }
        // Rows are rounded up to 4 bytes: 5 pixels at 24 bits are 15 bytes, (15 + 3) & ~3 = 16.
        m_BytesPerLine = (m_Width * m_Bits / 8 + 3) & ~3;
        // The scaler's vector loops may store a block past a row's end: the
        // last row gets room for one.
        m_Pixels.resize(static_cast<size_t>(m_BytesPerLine) * m_Height + kScalerSlack);
        // The average rate is preferred, then the library's guess; without a usable one, a frame
        // is taken to last one unit of the time base.
        m_FrameRate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        if (m_FrameRate.num <= 0 || m_FrameRate.den <= 0)
            m_FrameRate = av_inv_q(stream->time_base);
        m_Count = stream->nb_frames;
        // A container that gives no frame count has it worked out from the length: 2000 ms at 25
        // frames a second are 50 frames. If that fails too, the open fails.
        if (m_Count <= 0 && DurationMs() > 0)
            m_Count = av_rescale_q(DurationMs(), {1, 1000}, av_inv_q(m_FrameRate));
        return m_Count > 0;
    }

    int Width() const override { return m_Width; }
    int Height() const override { return m_Height; }
    int BitsPerPixel() const override { return m_Bits; }
    int BytesPerLine() const override { return m_BytesPerLine; }
    int64_t FrameCount() const override { return m_Count; }

    int64_t DurationMs() const override {
        AVStream *stream = m_Decoder.Stream(m_Input.Format());
        if (stream->duration != AV_NOPTS_VALUE)
            return av_rescale_q(stream->duration, stream->time_base, {1, 1000});
        const int64_t duration = m_Input.Format()->duration;
        // An unknown length gives 0, which Open takes as nothing to count frames from.
        return duration != AV_NOPTS_VALUE ? av_rescale(duration, 1000, AV_TIME_BASE) : 0;
    }

    const uint8_t *ReadFrame(int64_t index) override {
        if (index < 0 || index >= m_Count)
            return nullptr;
        AVStream *stream = m_Decoder.Stream(m_Input.Format());
        // Reading in order needs no seek; any other index, also the one just read, jumps first.
        if (index != m_Next) {
            if (!m_Decoder.Seek(m_Input.Format(),
                                av_rescale_q(index, av_inv_q(m_FrameRate), stream->time_base)))
                return nullptr;
            // The position is unknown until a frame has been decoded, so a failure below makes the
            // next call seek again.
            m_Next = -1;
        }
        for (;;) {
            if (m_Decoder.Next(m_Input.Format()) <= 0)
                return nullptr;
            AVFrame *frame = m_Decoder.Frame();
            const int64_t at = IndexOf(frame, stream);
            // After a jump to a key frame the frames before the wanted one are decoded and
            // dropped. If 10 is asked for and missing, 11 is delivered and 12 is expected next.
            if (at < index)
                continue;
            m_Next = at + 1;
            return Convert(frame) ? m_Pixels.data() : nullptr;
        }
    }

private:
    int64_t IndexOf(const AVFrame *frame, const AVStream *stream) const {
        int64_t pts = frame->best_effort_timestamp;
        // A frame without a timestamp counts as the one expected next.
        if (pts == AV_NOPTS_VALUE)
            return m_Next >= 0 ? m_Next : 0;
        // Timestamps may start above zero; without this the first frame would not be number 0.
        if (stream->start_time != AV_NOPTS_VALUE)
            pts -= stream->start_time;
        // Rounding to the nearest absorbs coarse timestamps: at 25 frames a second, 79 ms and 81
        // ms both give frame 2.
        return av_rescale_q_rnd(pts, stream->time_base, av_inv_q(m_FrameRate),
                                static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
    }

    bool Convert(const AVFrame *frame) {
        // The pixel buffer and the announced size were fixed at opening, so a frame of another
        // size is refused.
        if (frame->width != m_Width || frame->height != m_Height)
            return false;
        // The context is reused while the parameters stay the same and replaced when the pixel
        // format changes, so the result has to be stored back each time.
        m_Scaler =
            sws_getCachedContext(m_Scaler, m_Width, m_Height, static_cast<AVPixelFormat>(frame->format),
                                 m_Width, m_Height, m_Target, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!m_Scaler)
            return false;
        // The target formats are packed, so one plane is enough.
        uint8_t *planes[4] = {m_Pixels.data(), nullptr, nullptr, nullptr};
        int strides[4] = {m_BytesPerLine, 0, 0, 0};
        // sws_scale returns the number of rows written; fewer than the full height count as a
        // failure.
        return sws_scale(m_Scaler, frame->data, frame->linesize, 0, m_Height, planes, strides) == m_Height;
    }

    Input m_Input;
    StreamDecoder m_Decoder;
    SwsContext *m_Scaler = nullptr;
    AVPixelFormat m_Target = AV_PIX_FMT_BGR24;
    AVRational m_FrameRate = {0, 1};
    std::vector<uint8_t> m_Pixels;
    int m_Width = 0;
    int m_Height = 0;
    int m_Bits = 24;
    int m_BytesPerLine = 0;
    int64_t m_Count = 0;
    // The index the decoder will give next: 0 after opening, -1 after a jump until a frame
    // arrives.
    int64_t m_Next = 0;
};

} // namespace

std::unique_ptr<AudioDecoder> AudioDecoder::OpenFile(const char *path) {
    std::unique_ptr<FFmpegAudio> decoder(new FFmpegAudio);
    // The input has to be opened first, as Open reads its container. On a failure the unique_ptr
    // frees whatever was set up so far.
    if (!decoder->GetInput().OpenFile(path) || !decoder->Open())
        return nullptr;
    return decoder;
}

std::unique_ptr<AudioDecoder> AudioDecoder::OpenMemory(const void *data, size_t size) {
    std::unique_ptr<FFmpegAudio> decoder(new FFmpegAudio);
    if (!decoder->GetInput().OpenMemory(data, size) || !decoder->Open())
        return nullptr;
    return decoder;
}

std::unique_ptr<VideoDecoder> VideoDecoder::OpenFile(const char *path) {
    std::unique_ptr<FFmpegVideo> decoder(new FFmpegVideo);
    if (!decoder->Open(path))
        return nullptr;
    return decoder;
}

} // namespace media
