// The device, the primary buffer, the listener and the mixing engine on
// OpenAL Soft.

#include "platform/sound/sound_internal.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>
#include <alsa/error.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace snd {

namespace {

// Read when an engine is opened, not at every call: a choice made while an engine lives takes
// effect once that engine has gone and CreateDevice makes the next one.
Backend g_Backend = Backend::Headless;

} // namespace

void SelectBackend(Backend backend) {
    g_Backend = backend;
}

Backend CurrentBackend() {
    return g_Backend;
}

namespace internal {

namespace {

// Both kinds of device ask for this rate, so 100 ms on the loopback device are 4410 frames.
constexpr ALCint kMixRate = 44100;
constexpr float kSpeedOfSound = 343.3f;
// The loopback device is mixed in steps this long, fed between them.
constexpr uint32_t kRenderStep = 256;
// The feeder sleeps this long between two passes, so what a playing buffer has queued must outlast
// the sleep and the pass.
constexpr auto kFeederPeriod = std::chrono::milliseconds(5);

// Held for the whole of Engine::Open, so two threads that open at once end up sharing one engine.
std::mutex g_CurrentMutex;
// Weak: the devices and buffers holding the shared pointer decide how long the engine lives. Once
// the last of them has gone, the next Open makes a new one.
std::weak_ptr<Engine> g_Current;

// One bit for each field, gathered in the listener's m_Pending. ApplyPending walks from the first
// to the last by doubling, so a field added after kListenerRolloff needs the end of that loop
// moved.
enum ListenerField : uint32_t {
    kListenerPosition = 0x1,
    kListenerVelocity = 0x2,
    kListenerOrientation = 0x4,
    kListenerDistance = 0x8,
    kListenerDoppler = 0x10,
    kListenerRolloff = 0x20,
};

void QuietAlsa(const char *, int, const char *, int, const char *, ...) {}

// OpenAL and the ALSA library under it report a missing device on standard
// error at every start; the caller learns it from the result. OpenAL reads
// its level once, at its first call: a level the user set is kept.
void QuietLibraries() {
    // The initialiser of a local static runs once, even when threads arrive together, and
    // OpenDevice comes through here before its own OpenAL call.
    static const bool quiet = [] {
        setenv("ALSOFT_LOGLEVEL", "0", 0);
        snd_lib_error_set_handler(QuietAlsa);
        return true;
    }();
    (void)quiet;
}

ALCdevice *OpenDevice(bool loopback) {
    QuietLibraries();
    return loopback ? alcLoopbackOpenDeviceSOFT(nullptr) : alcOpenDevice(nullptr);
}

ALCcontext *CreateContext(ALCdevice *device, bool loopback) {
    if (loopback) {
        // An unsupported format gives a null context, which Open reports as Result::NoDriver; the
        // device is then closed by the engine's destructor.
        if (!alcIsRenderFormatSupportedSOFT(device, kMixRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT))
            return nullptr;
        // Stereo floats are what Render makes room for, two to a frame. HRTF would filter the
        // samples and the limiter could change their level, so both are off and the capture can be
        // compared with the bytes written.
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                     ALC_STEREO_SOFT,
                                     ALC_FORMAT_TYPE_SOFT,
                                     ALC_FLOAT_SOFT,
                                     ALC_FREQUENCY,
                                     kMixRate,
                                     ALC_HRTF_SOFT,
                                     ALC_FALSE,
                                     ALC_OUTPUT_LIMITER_SOFT,
                                     ALC_FALSE,
                                     0};
        return alcCreateContext(device, attributes);
    }
    const ALCint attributes[] = {ALC_FREQUENCY, kMixRate, ALC_HRTF_SOFT, ALC_FALSE, 0};
    return alcCreateContext(device, attributes);
}

} // namespace

// The caller gets a shared pointer and so keeps the engine alive while using it. An engine on the
// system's device gives null, as does none at all.
std::shared_ptr<Engine> HeadlessEngine() {
    std::lock_guard<std::mutex> lock(g_CurrentMutex);
    std::shared_ptr<Engine> engine = g_Current.lock();
    return engine && engine->IsLoopback() ? engine : nullptr;
}

// A living engine is handed out whichever back end is selected by now. Otherwise one is built, and
// g_Current is set only after the last step succeeds: on a failure the half-built engine is
// destroyed on return, its destructor releases what it had got, and the caller's pointer is null.
Result Engine::Open(std::shared_ptr<Engine> &engine) {
    std::lock_guard<std::mutex> lock(g_CurrentMutex);
    if ((engine = g_Current.lock()))
        return Result::Ok;
    std::shared_ptr<Engine> made(new Engine);
    made->m_Loopback = CurrentBackend() == Backend::Headless;
    made->m_Device = OpenDevice(made->m_Loopback);
    if (!made->m_Device)
        return Result::NoDriver;
    made->m_Context = CreateContext(made->m_Device, made->m_Loopback);
    if (!made->m_Context || !alcMakeContextCurrent(made->m_Context))
        return Result::NoDriver;
    // Extensions are asked of the current context, so this must follow alcMakeContextCurrent.
    made->m_Deferrable = alIsExtensionPresent("AL_SOFT_deferred_updates");
    // Gain falls as reference / (reference + rolloff * (distance - reference)), with the distance
    // held between the reference and the maximum. With a reference and roll-off of 1, a source 4
    // units away gets 1 / (1 + 3) = 0.25.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // Started once the context is current and set up, as the thread calls OpenAL at once. It holds
    // a bare pointer: a shared one would keep the engine alive, and the destructor that ends the
    // thread would not run.
    if (!made->m_Loopback)
        made->m_Feeder = std::thread([raw = made.get()] { raw->Feed(); });
    g_Current = made;
    engine = std::move(made);
    return Result::Ok;
}

// The order matters: the feeder is joined while the context it works on still exists, and the
// context is destroyed before its device is closed. An engine that failed to open comes here too,
// hence the checks for what it never got.
Engine::~Engine() {
    m_Quit = true;
    if (m_Feeder.joinable())
        m_Feeder.join();
    if (m_Context) {
        // The weak pointer expires before this destructor runs, so a new engine may already have
        // made its own context current; that one is left alone.
        if (alcGetCurrentContext() == m_Context)
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_Context);
    }
    if (m_Device)
        alcCloseDevice(m_Device);
}

void Engine::Feed() {
    while (!m_Quit) {
        ServiceAll();
        std::this_thread::sleep_for(kFeederPeriod);
    }
}

void Engine::Add(BufferImpl *buffer) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Buffers.push_back(buffer);
}

void Engine::Remove(BufferImpl *buffer) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::erase(m_Buffers, buffer);
}

void Engine::ServiceAll() {
    // Held for the whole pass: the list owns none of its buffers, and Remove has to wait until no
    // buffer is being serviced from here.
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (BufferImpl *buffer : m_Buffers)
        buffer->Service();
}

void Engine::Render(uint32_t frames, std::vector<float> &capture) {
    while (frames > 0) {
        // 1000 frames are mixed as 256, 256, 256 and 232, with the queues refilled before each
        // step so that a long request does not run them dry.
        const uint32_t step = std::min(frames, kRenderStep);
        ServiceAll();
        const size_t start = capture.size();
        // Grown before the address is taken, since resizing may move the samples already captured.
        capture.resize(start + size_t(step) * 2);
        alcRenderSamplesSOFT(m_Device, capture.data() + start, ALCsizei(step));
        frames -= step;
    }
    // Accounts for the last step, so that a status or cursor read after Render reflects everything
    // mixed. It runs even for zero frames.
    ServiceAll();
}

// Call with the engine's lock held, as ListenerImpl::Apply does: the loop walks the buffer list
// without taking the lock, and taking it here would deadlock because the mutex is not recursive.
// The state lock is let go before any buffer is called.
void Engine::SetRolloff(float rolloff) {
    {
        std::lock_guard<std::mutex> state(m_StateMutex);
        m_Rolloff = rolloff;
    }
    for (BufferImpl *buffer : m_Buffers)
        buffer->ApplyRolloff(rolloff);
}

float Engine::GetRolloff() {
    std::lock_guard<std::mutex> state(m_StateMutex);
    return m_Rolloff;
}

void Engine::SetListenerPosition(const Vector &position) {
    std::lock_guard<std::mutex> state(m_StateMutex);
    m_ListenerPosition = position;
}

Vector Engine::GetListenerPosition() {
    std::lock_guard<std::mutex> state(m_StateMutex);
    return m_ListenerPosition;
}

void Engine::CommitDeferred(ListenerImpl &listener) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Between these two calls OpenAL holds the changes back, so the mixer takes up the listener's
    // and the buffers' together. Without the extension they take effect one after another.
    if (m_Deferrable)
        alDeferUpdatesSOFT();
    // The listener goes first, so its new position and roll-off are in the engine by the time the
    // buffers commit theirs.
    listener.ApplyPending();
    for (BufferImpl *buffer : m_Buffers)
        buffer->CommitDeferred();
    if (m_Deferrable)
        alProcessUpdatesSOFT();
}

// The listener.

void ListenerImpl::Apply(uint32_t field) {
    // Runs with the engine's lock held. The stored values have z pointing away from the viewer,
    // while OpenAL's points towards him, so z changes sign on the way out: a listener at (0, 0,
    // 20) is at (0, 0, -20) for OpenAL. The getters and the engine's copy keep the caller's sign.
    const ListenerValues &v = m_Values;
    switch (field) {
    case kListenerPosition:
        alListener3f(AL_POSITION, v.position.x, v.position.y, -v.position.z);
        m_Engine.SetListenerPosition(v.position);
        break;
    case kListenerVelocity:
        alListener3f(AL_VELOCITY, v.velocity.x, v.velocity.y, -v.velocity.z);
        break;
    case kListenerOrientation: {
        const ALfloat orientation[] = {v.front.x, v.front.y, -v.front.z, v.top.x, v.top.y, -v.top.z};
        alListenerfv(AL_ORIENTATION, orientation);
        break;
    }
    case kListenerDistance:
        // The factor is the metres in one unit, so at 0.5 sound covers 343.3 / 0.5 = 686.6 units a
        // second. SetDistanceFactor refuses zero, which would divide by zero here.
        alSpeedOfSound(kSpeedOfSound / v.distanceFactor);
        break;
    case kListenerDoppler:
        alDopplerFactor(v.dopplerFactor);
        break;
    case kListenerRolloff:
        m_Engine.SetRolloff(v.rolloffFactor);
        break;
    default:
        break;
    }
}

void ListenerImpl::ApplyPending() {
    for (uint32_t field = kListenerPosition; field <= kListenerRolloff; field <<= 1)
        if (m_Pending & field)
            Apply(field);
    m_Pending = 0;
}

// The common path of the setters. The change checks and stores the value, returning false to
// refuse it; an immediate one then reaches OpenAL under the engine's lock, a deferred one just
// marks its bit for ApplyPending. The getters return a deferred value before it is committed.
template <class Change> Result ListenerImpl::Set(uint32_t field, uint32_t apply, Change change) {
    if (apply != kApplyImmediate && apply != kApplyDeferred)
        return Result::InvalidParam;
    if (!change(m_Values))
        return Result::InvalidParam;
    if (apply == kApplyDeferred) {
        m_Pending |= field;
        return Result::Ok;
    }
    m_Engine.Locked([&] { Apply(field); });
    return Result::Ok;
}

Result ListenerImpl::SetPosition(const Vector &position, uint32_t apply) {
    return Set(kListenerPosition, apply, [&](ListenerValues &v) { return v.position = position, true; });
}

Result ListenerImpl::GetPosition(Vector &position) {
    position = m_Values.position;
    return Result::Ok;
}

Result ListenerImpl::SetVelocity(const Vector &velocity, uint32_t apply) {
    return Set(kListenerVelocity, apply, [&](ListenerValues &v) { return v.velocity = velocity, true; });
}

Result ListenerImpl::GetVelocity(Vector &velocity) {
    velocity = m_Values.velocity;
    return Result::Ok;
}

Result ListenerImpl::SetOrientation(const Vector &front, const Vector &top, uint32_t apply) {
    return Set(kListenerOrientation, apply, [&](ListenerValues &v) {
        v.front = front;
        v.top = top;
        return true;
    });
}

Result ListenerImpl::GetOrientation(Vector &front, Vector &top) {
    front = m_Values.front;
    top = m_Values.top;
    return Result::Ok;
}

Result ListenerImpl::SetDistanceFactor(float factor, uint32_t apply) {
    // The comparison comes first, so a refused factor leaves the old value stored. NaN fails it
    // too.
    return Set(kListenerDistance, apply,
               [&](ListenerValues &v) { return factor > 0 && ((v.distanceFactor = factor), true); });
}

Result ListenerImpl::GetDistanceFactor(float &factor) {
    factor = m_Values.distanceFactor;
    return Result::Ok;
}

Result ListenerImpl::SetDopplerFactor(float factor, uint32_t apply) {
    // Zero is allowed here, unlike for the distance factor: it turns the Doppler effect off.
    return Set(kListenerDoppler, apply,
               [&](ListenerValues &v) { return factor >= 0 && ((v.dopplerFactor = factor), true); });
}

Result ListenerImpl::GetDopplerFactor(float &factor) {
    factor = m_Values.dopplerFactor;
    return Result::Ok;
}

Result ListenerImpl::SetRolloffFactor(float factor, uint32_t apply) {
    return Set(kListenerRolloff, apply,
               [&](ListenerValues &v) { return factor >= 0 && ((v.rolloffFactor = factor), true); });
}

Result ListenerImpl::GetRolloffFactor(float &factor) {
    factor = m_Values.rolloffFactor;
    return Result::Ok;
}

Result ListenerImpl::CommitDeferredSettings() {
    // Goes through the engine because a commit also covers the deferred settings of its buffers,
    // under one lock.
    m_Engine.CommitDeferred(*this);
    return Result::Ok;
}

namespace {

// The primary buffer: the mix itself. Its volume is the master gain.
class PrimaryImpl : public Buffer {
public:
    PrimaryImpl(std::shared_ptr<Engine> engine, uint32_t flags)
        : m_Engine(std::move(engine)), m_Flags(flags) {
        // The format reported until SetFormat changes it: 2 channels of one byte make a 2-byte
        // frame, and 22050 of those a second make 44100 bytes. It is stored and read back but does
        // not change the mix, which runs at kMixRate.
        m_Format.channels = 2;
        m_Format.samplesPerSecond = 22050;
        m_Format.bitsPerSample = 8;
        m_Format.blockAlign = 2;
        m_Format.bytesPerSecond = 44100;
    }

    uint32_t GetFlags() override { return m_Flags; }
    uint32_t GetSize() override { return 0; }
    Result GetFormat(WaveFormat &format) override {
        format = m_Format;
        return Result::Ok;
    }
    Result SetFormat(const WaveFormat &format) override {
        Note("SetFormat " + std::to_string(format.channels) + " " + std::to_string(format.samplesPerSecond) +
             " " + std::to_string(format.bitsPerSample));
        Result scripted;
        if (ScriptedFailure("SetFormat", scripted))
            return scripted;
        // The level is checked before the format, so a bad format at too low a level still gives
        // PriorityNeeded.
        if (m_Engine->m_CooperativeLevel < kCooperativePriority)
            return Result::PriorityNeeded;
        if (!ValidFormat(format))
            return Result::BadFormat;
        m_Format = format;
        return Result::Ok;
    }
    uint32_t GetStatus() override { return m_Playing ? kStatusPlaying | kStatusLooping : 0; }
    Result Play(uint32_t flags) override {
        Note("Play " + std::to_string(flags));
        // The mix has no end to stop at, so playing it once is refused. Playing sets a flag for
        // GetStatus; secondary buffers are heard without it.
        if (!(flags & kPlayLooping))
            return Result::InvalidParam;
        m_Playing = true;
        return Result::Ok;
    }
    Result Stop() override {
        Note("Stop");
        m_Playing = false;
        return Result::Ok;
    }
    Result GetCurrentPosition(uint32_t *play, uint32_t *write) override {
        if (play)
            *play = 0;
        if (write)
            *write = 0;
        return Result::Ok;
    }
    Result SetCurrentPosition(uint32_t) override { return Result::InvalidParam; }
    Result Lock(uint32_t, uint32_t, void **, uint32_t *, void **, uint32_t *, uint32_t) override {
        return Result::PriorityNeeded;
    }
    Result Unlock(void *, uint32_t, void *, uint32_t) override { return Result::InvalidParam; }
    Result SetVolume(int32_t volume) override {
        Note("SetVolume " + std::to_string(volume));
        if (!(m_Flags & kBufferControlVolume))
            return Result::ControlUnavailable;
        if (volume < kVolumeMin || volume > 0)
            return Result::InvalidParam;
        m_Volume = volume;
        // The listener's gain scales every source of the context, which makes it the master
        // volume.
        alListenerf(AL_GAIN, VolumeToGain(volume));
        return Result::Ok;
    }
    Result GetVolume(int32_t &volume) override {
        volume = m_Volume;
        return m_Flags & kBufferControlVolume ? Result::Ok : Result::ControlUnavailable;
    }
    Result SetPan(int32_t) override { return Result::ControlUnavailable; }
    Result GetPan(int32_t &) override { return Result::ControlUnavailable; }
    Result SetFrequency(uint32_t) override { return Result::ControlUnavailable; }
    Result GetFrequency(uint32_t &) override { return Result::ControlUnavailable; }
    bool Has3D() override { return false; }
    Result SetPosition(const Vector &, uint32_t) override { return Result::ControlUnavailable; }
    Result GetPosition(Vector &) override { return Result::ControlUnavailable; }
    Result SetVelocity(const Vector &, uint32_t) override { return Result::ControlUnavailable; }
    Result GetVelocity(Vector &) override { return Result::ControlUnavailable; }
    Result SetConeOrientation(const Vector &, uint32_t) override { return Result::ControlUnavailable; }
    Result GetConeOrientation(Vector &) override { return Result::ControlUnavailable; }
    Result SetConeAngles(uint32_t, uint32_t, uint32_t) override { return Result::ControlUnavailable; }
    Result GetConeAngles(uint32_t &, uint32_t &) override { return Result::ControlUnavailable; }
    Result SetConeOutsideVolume(int32_t, uint32_t) override { return Result::ControlUnavailable; }
    Result GetConeOutsideVolume(int32_t &) override { return Result::ControlUnavailable; }
    Result SetMinDistance(float, uint32_t) override { return Result::ControlUnavailable; }
    Result GetMinDistance(float &) override { return Result::ControlUnavailable; }
    Result SetMaxDistance(float, uint32_t) override { return Result::ControlUnavailable; }
    Result GetMaxDistance(float &) override { return Result::ControlUnavailable; }
    Result SetMode(uint32_t, uint32_t) override { return Result::ControlUnavailable; }
    Result GetMode(uint32_t &) override { return Result::ControlUnavailable; }
    Listener *GetListener() override {
        Note("GetListener");
        Result scripted;
        if (ScriptedFailure("GetListener", scripted) || !(m_Flags & kBufferControl3D))
            return nullptr;
        // Owned by the engine, not by the caller: the pointer is good while a device or buffer
        // still holds the engine.
        return &m_Engine->GetListener();
    }

private:
    std::shared_ptr<Engine> m_Engine;
    uint32_t m_Flags;
    WaveFormat m_Format;
    int32_t m_Volume = 0;
    bool m_Playing = false;
};

class DeviceImpl : public Device {
public:
    explicit DeviceImpl(std::shared_ptr<Engine> engine) : m_Engine(std::move(engine)) {}

    Result SetCooperativeLevel(void *, uint32_t level) override {
        Note("SetCooperativeLevel " + std::to_string(level));
        Result scripted;
        if (ScriptedFailure("SetCooperativeLevel", scripted))
            return scripted;
        if (level < kCooperativeNormal || level > 3)
            return Result::InvalidParam;
        // Kept in the engine, so devices opened on the same engine share the level.
        m_Engine->m_CooperativeLevel = level;
        return Result::Ok;
    }

    Result CreateBuffer(const BufferDesc &desc, std::unique_ptr<Buffer> &buffer) override {
        // The longest call takes 62 characters, with eight hex digits and two ten-digit numbers,
        // and fits with its terminator.
        char call[96];
        std::snprintf(call, sizeof(call), "CreateBuffer flags=0x%x bytes=%u desc=%u", desc.flags, desc.bytes,
                      desc.descSize);
        Note(call);
        Result scripted;
        if (ScriptedFailure("CreateBuffer", scripted))
            return scripted;
        if (desc.descSize != 20 && desc.descSize != 36)
            return Result::InvalidParam;
        // The primary has no bytes or format of its own to ask for, so a request naming either is
        // refused.
        if (desc.flags & kBufferPrimary) {
            if (desc.bytes || desc.format)
                return Result::InvalidParam;
            buffer = std::make_unique<PrimaryImpl>(m_Engine, desc.flags);
            return Result::Ok;
        }
        if (desc.flags & kBufferHardware)
            return Result::Unsupported;
        if (!desc.format || desc.bytes < kMinBufferBytes || desc.bytes > kMaxBufferBytes)
            return Result::InvalidParam;
        if (!ValidFormat(*desc.format))
            return Result::BadFormat;
        auto ring = std::make_shared<Ring>();
        // Silence until the caller writes: 8-bit samples are unsigned with their middle at 0x80,
        // 16-bit ones are signed around 0.
        ring->bytes.assign(desc.bytes, desc.format->bitsPerSample == 8 ? 0x80 : 0);
        std::unique_ptr<BufferImpl> made;
        Result created = BufferImpl::Create(m_Engine, desc, std::move(ring), made);
        // Assigned whatever Create returned, so a failure here replaces the caller's old buffer,
        // while the refusals above leave it untouched.
        buffer = std::move(made);
        return created;
    }

    Result DuplicateBuffer(Buffer *original, std::unique_ptr<Buffer> &duplicate) override {
        Note("DuplicateBuffer");
        Result scripted;
        if (ScriptedFailure("DuplicateBuffer", scripted))
            return scripted;
        // A null pointer or a primary buffer comes out null and is refused; just a BufferImpl has
        // a ring to share.
        auto *secondary = dynamic_cast<BufferImpl *>(original);
        if (!secondary)
            return Result::InvalidParam;
        std::unique_ptr<BufferImpl> made;
        Result result = secondary->Duplicate(made);
        duplicate = std::move(made);
        return result;
    }

private:
    std::shared_ptr<Engine> m_Engine;
};

} // namespace

} // namespace internal

Result CreateDevice(std::unique_ptr<Device> &device) {
    internal::Note("CreateDevice");
    Result scripted;
    if (internal::ScriptedFailure("CreateDevice", scripted))
        return scripted;
    std::shared_ptr<internal::Engine> engine;
    // Every device opened while an engine lives shares it. The caller's pointer is left as it was
    // on failure.
    Result opened = internal::Engine::Open(engine);
    if (opened != Result::Ok)
        return opened;
    device = std::make_unique<internal::DeviceImpl>(std::move(engine));
    return Result::Ok;
}

} // namespace snd
