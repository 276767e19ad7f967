#pragma once
// Sound buffers as the sound manager drives them: a device, one primary
// buffer with the 3D listener, and secondary buffers, each a ring of bytes of
// the asked size with a play cursor, a lock of two wrapped parts, a volume in
// hundredths of a decibel (-10000 silent, 0 full), a pan (-10000 left to
// +10000 right: the other channel is attenuated by that many hundredths of a
// decibel), a frequency and looping; 3D buffers have a position, velocity,
// cone, distances and mode. Duplicates share their original's bytes.
// Positions are left-handed (z into the screen).
//
// Both back ends mix with OpenAL Soft (sound_openal.cpp). A feeder queues
// each playing ring a few tens of milliseconds ahead of its play cursor, so
// that bytes written farther ahead are heard. Background buffers are mixed
// to stereo with the pan law above and play on direct channels; 3D buffers
// play as mono sources under the inverse clamped distance model. The system
// back end opens the default output device, without the libraries' own
// reports on standard error (a missing device is told by the result), and
// feeds from its own thread;
// the headless one (sound_headless.h) renders a loopback device when a test
// asks, into a capture buffer, and records the calls it is given.
//
// The device has no hardware voices: a buffer asked for in hardware is
// refused (Result::Unsupported). Buffers may outlive their device.

#include <cstdint>
#include <memory>

namespace snd {

enum class Result : int32_t {
    Ok = 0,
    Failed = -1,
    InvalidParam = -2,
    OutOfMemory = -3,
    BadFormat = -4,
    ControlUnavailable = -5,
    Unsupported = -6,
    NoDriver = -7,
    PriorityNeeded = -8,
    Uninitialized = -9,
    NotImplemented = -10,
};

enum class Backend { Headless, System };
void SelectBackend(Backend backend);
Backend CurrentBackend();

// Uncompressed samples: tag 1, 8-bit unsigned or 16-bit signed, one or two channels.
struct WaveFormat {
    uint16_t tag = 1;
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t bytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};
constexpr uint16_t kFormatPcm = 1;

// Buffer flags.
constexpr uint32_t kBufferPrimary = 0x1;
constexpr uint32_t kBufferHardware = 0x4;
constexpr uint32_t kBufferSoftware = 0x8;
constexpr uint32_t kBufferControl3D = 0x10;
constexpr uint32_t kBufferControlFrequency = 0x20;
constexpr uint32_t kBufferControlPan = 0x40;
constexpr uint32_t kBufferControlVolume = 0x80;
constexpr uint32_t kBufferGlobalFocus = 0x8000;
constexpr uint32_t kBufferAccurateCursor = 0x10000;
// Silent beyond the maximum distance (3D buffers).
constexpr uint32_t kBufferMuteAtMaxDistance = 0x20000;
// Placed when played; here always in software.
constexpr uint32_t kBufferDeferred = 0x40000;

constexpr uint32_t kMinBufferBytes = 4;
constexpr uint32_t kMaxBufferBytes = 0x0FFFFFFF;
constexpr int32_t kVolumeMin = -10000;
constexpr int32_t kPanLeft = -10000;
constexpr int32_t kPanRight = 10000;
// The buffer's own rate.
constexpr uint32_t kFrequencyOriginal = 0;
constexpr uint32_t kFrequencyMin = 100;
constexpr uint32_t kFrequencyMax = 200000;

struct BufferDesc {
    // The size of the caller's description record (20, or 36 with a 3D
    // algorithm); kept for the call log.
    uint32_t descSize = 20;
    uint32_t flags = 0;
    // Ring size; 0 for the primary buffer.
    uint32_t bytes = 0;
    // Null for the primary buffer.
    const WaveFormat *format = nullptr;
};

constexpr uint32_t kCooperativeNormal = 1;
constexpr uint32_t kCooperativePriority = 2;
constexpr uint32_t kStatusPlaying = 0x1;
constexpr uint32_t kStatusLooping = 0x4;
constexpr uint32_t kPlayLooping = 0x1;
constexpr uint32_t kLockFromWriteCursor = 0x1;
constexpr uint32_t kLockEntireBuffer = 0x2;
// 3D settings apply at once, or at the listener's next commit.
constexpr uint32_t kApplyImmediate = 0;
constexpr uint32_t kApplyDeferred = 1;
constexpr uint32_t kMode3DNormal = 0;
constexpr uint32_t kMode3DHeadRelative = 1;
constexpr uint32_t kMode3DDisable = 2;

struct Vector {
    float x = 0, y = 0, z = 0;
};

class Listener {
public:
    virtual ~Listener() = default;
    virtual Result SetPosition(const Vector &position, uint32_t apply) = 0;
    virtual Result GetPosition(Vector &position) = 0;
    virtual Result SetVelocity(const Vector &velocity, uint32_t apply) = 0;
    virtual Result GetVelocity(Vector &velocity) = 0;
    virtual Result SetOrientation(const Vector &front, const Vector &top, uint32_t apply) = 0;
    virtual Result GetOrientation(Vector &front, Vector &top) = 0;
    // Metres per unit: the speed of sound in units follows it.
    virtual Result SetDistanceFactor(float factor, uint32_t apply) = 0;
    virtual Result GetDistanceFactor(float &factor) = 0;
    virtual Result SetDopplerFactor(float factor, uint32_t apply) = 0;
    virtual Result GetDopplerFactor(float &factor) = 0;
    // Of every 3D buffer.
    virtual Result SetRolloffFactor(float factor, uint32_t apply) = 0;
    virtual Result GetRolloffFactor(float &factor) = 0;
    // The deferred settings of the listener and every buffer, at once.
    virtual Result CommitDeferredSettings() = 0;
};

class Buffer {
public:
    // A playing buffer stops.
    virtual ~Buffer() = default;

    virtual uint32_t GetFlags() = 0;
    virtual uint32_t GetSize() = 0;
    virtual Result GetFormat(WaveFormat &format) = 0;
    // The primary buffer's output format (priority level needed).
    virtual Result SetFormat(const WaveFormat &format) = 0;
    virtual uint32_t GetStatus() = 0;
    // From the current position; a buffer that plays only changes its looping.
    virtual Result Play(uint32_t flags) = 0;
    // The position stays.
    virtual Result Stop() = 0;
    // A non-looping buffer that played to its end stands at 0 again.
    virtual Result GetCurrentPosition(uint32_t *play, uint32_t *write) = 0;
    virtual Result SetCurrentPosition(uint32_t position) = 0;
    // The region from the offset wraps into a second part at the ring's start.
    virtual Result Lock(uint32_t offset, uint32_t bytes, void **part1, uint32_t *size1, void **part2,
                        uint32_t *size2, uint32_t flags) = 0;
    virtual Result Unlock(void *part1, uint32_t size1, void *part2, uint32_t size2) = 0;
    virtual Result SetVolume(int32_t volume) = 0;
    virtual Result GetVolume(int32_t &volume) = 0;
    virtual Result SetPan(int32_t pan) = 0;
    virtual Result GetPan(int32_t &pan) = 0;
    virtual Result SetFrequency(uint32_t frequency) = 0;
    virtual Result GetFrequency(uint32_t &frequency) = 0;

    // Of a 3D buffer; ControlUnavailable for the others.
    virtual bool Has3D() = 0;
    virtual Result SetPosition(const Vector &position, uint32_t apply) = 0;
    virtual Result GetPosition(Vector &position) = 0;
    virtual Result SetVelocity(const Vector &velocity, uint32_t apply) = 0;
    virtual Result GetVelocity(Vector &velocity) = 0;
    virtual Result SetConeOrientation(const Vector &direction, uint32_t apply) = 0;
    virtual Result GetConeOrientation(Vector &direction) = 0;
    // Degrees, 0 to 360, inside not above outside.
    virtual Result SetConeAngles(uint32_t inside, uint32_t outside, uint32_t apply) = 0;
    virtual Result GetConeAngles(uint32_t &inside, uint32_t &outside) = 0;
    virtual Result SetConeOutsideVolume(int32_t volume, uint32_t apply) = 0;
    virtual Result GetConeOutsideVolume(int32_t &volume) = 0;
    virtual Result SetMinDistance(float distance, uint32_t apply) = 0;
    virtual Result GetMinDistance(float &distance) = 0;
    virtual Result SetMaxDistance(float distance, uint32_t apply) = 0;
    virtual Result GetMaxDistance(float &distance) = 0;
    virtual Result SetMode(uint32_t mode, uint32_t apply) = 0;
    virtual Result GetMode(uint32_t &mode) = 0;

    // The primary buffer's listener, null for the others.
    virtual Listener *GetListener() = 0;
};

class Device {
public:
    virtual ~Device() = default;
    virtual Result SetCooperativeLevel(void *window, uint32_t level) = 0;
    // The caller deletes the buffer; the primary buffer exists once.
    virtual Result CreateBuffer(const BufferDesc &desc, std::unique_ptr<Buffer> &buffer) = 0;
    // A buffer over the same bytes, stopped at 0, with the original's settings.
    virtual Result DuplicateBuffer(Buffer *original, std::unique_ptr<Buffer> &duplicate) = 0;
};

// The default device of the chosen back end; one device at a time.
Result CreateDevice(std::unique_ptr<Device> &device);

} // namespace snd
