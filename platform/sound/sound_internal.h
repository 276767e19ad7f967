#pragma once
// What the sound module's files share: the mixing engine (one OpenAL Soft
// device and context, the live buffers, the listener and the feeder), the
// call log and the scripted failures of the headless back end.
//
// Locks, always taken in this order: the engine's (buffer list, listener),
// a buffer's (its cursor, queue and settings), a ring's (its bytes and
// locks); the engine's state lock (listener position, roll-off) is taken
// alone.

#include "platform/sound/sound.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace snd::internal {

// Headless only: the call log and the failure the next call of the
// operation is to give (false when none is scripted).
void Note(const std::string &call);
bool ScriptedFailure(const std::string &operation, Result &result);

float VolumeToGain(int32_t volume);
bool ValidFormat(const WaveFormat &format);

// The bytes a buffer and its duplicates share.
struct Ring {
    std::mutex mutex;
    std::vector<uint8_t> bytes;
    // Regions given out by Lock and not yet unlocked: the feeder reads none
    // of the ring meanwhile.
    int locks = 0;
};

struct Settings3D {
    Vector position;
    Vector velocity;
    Vector cone{0, 0, 1};
    uint32_t inside = 360;
    uint32_t outside = 360;
    int32_t outsideVolume = 0;
    float minDistance = 1.0f;
    float maxDistance = 1.0e9f;
    uint32_t mode = kMode3DNormal;
};

struct ListenerValues {
    Vector position;
    Vector velocity;
    Vector front{0, 0, 1};
    Vector top{0, 1, 0};
    float distanceFactor = 1.0f;
    float dopplerFactor = 1.0f;
    float rolloffFactor = 1.0f;
};

class BufferImpl;
class Engine;

class ListenerImpl : public Listener {
public:
    explicit ListenerImpl(Engine &engine) : m_Engine(engine) {}

    Result SetPosition(const Vector &position, uint32_t apply) override;
    Result GetPosition(Vector &position) override;
    Result SetVelocity(const Vector &velocity, uint32_t apply) override;
    Result GetVelocity(Vector &velocity) override;
    Result SetOrientation(const Vector &front, const Vector &top, uint32_t apply) override;
    Result GetOrientation(Vector &front, Vector &top) override;
    Result SetDistanceFactor(float factor, uint32_t apply) override;
    Result GetDistanceFactor(float &factor) override;
    Result SetDopplerFactor(float factor, uint32_t apply) override;
    Result GetDopplerFactor(float &factor) override;
    Result SetRolloffFactor(float factor, uint32_t apply) override;
    Result GetRolloffFactor(float &factor) override;
    Result CommitDeferredSettings() override;

    // With the engine's lock held.
    void ApplyPending();

private:
    template <class Change> Result Set(uint32_t field, uint32_t apply, Change change);
    void Apply(uint32_t field);

    Engine &m_Engine;
    ListenerValues m_Values;
    uint32_t m_Pending = 0;
};

class Engine {
public:
    // The loopback device for the headless back end, else the default device.
    static Result Open(std::shared_ptr<Engine> &engine);
    ~Engine();
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    void Add(BufferImpl *buffer);
    void Remove(BufferImpl *buffer);
    // Every playing buffer's queue refilled and its state brought up to date.
    void ServiceAll();
    // Loopback only: the frames mixed, fed as they go, appended to the capture.
    void Render(uint32_t frames, std::vector<float> &capture);
    void SetRolloff(float rolloff);
    float GetRolloff();
    void SetListenerPosition(const Vector &position);
    Vector GetListenerPosition();
    void CommitDeferred(ListenerImpl &listener);

    ListenerImpl &GetListener() { return m_Listener; }
    bool IsLoopback() const { return m_Loopback; }
    // Runs the call with the engine's lock held.
    template <class Call> void Locked(Call call) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        call();
    }
    uint32_t m_CooperativeLevel = 0;

private:
    Engine() = default;
    void Feed();

    ALCdevice *m_Device = nullptr;
    ALCcontext *m_Context = nullptr;
    bool m_Loopback = false;
    bool m_Deferrable = false;
    std::mutex m_Mutex;
    std::vector<BufferImpl *> m_Buffers;
    ListenerImpl m_Listener{*this};
    std::mutex m_StateMutex;
    Vector m_ListenerPosition;
    float m_Rolloff = 1.0f;
    std::thread m_Feeder;
    std::atomic<bool> m_Quit{false};
};

// The open loopback engine, null when none.
std::shared_ptr<Engine> HeadlessEngine();

class BufferImpl : public Buffer {
public:
    // Result::OutOfMemory when OpenAL has no source left.
    static Result Create(std::shared_ptr<Engine> engine, const BufferDesc &desc, std::shared_ptr<Ring> ring,
                         std::unique_ptr<BufferImpl> &buffer);
    ~BufferImpl() override;

    uint32_t GetFlags() override { return m_Flags; }
    uint32_t GetSize() override { return m_Size; }
    Result GetFormat(WaveFormat &format) override;
    Result SetFormat(const WaveFormat &) override { return Result::InvalidParam; }
    uint32_t GetStatus() override;
    Result Play(uint32_t flags) override;
    Result Stop() override;
    Result GetCurrentPosition(uint32_t *play, uint32_t *write) override;
    Result SetCurrentPosition(uint32_t position) override;
    Result Lock(uint32_t offset, uint32_t bytes, void **part1, uint32_t *size1, void **part2, uint32_t *size2,
                uint32_t flags) override;
    Result Unlock(void *part1, uint32_t size1, void *part2, uint32_t size2) override;
    Result SetVolume(int32_t volume) override;
    Result GetVolume(int32_t &volume) override;
    Result SetPan(int32_t pan) override;
    Result GetPan(int32_t &pan) override;
    Result SetFrequency(uint32_t frequency) override;
    Result GetFrequency(uint32_t &frequency) override;

    bool Has3D() override { return (m_Flags & kBufferControl3D) != 0; }
    Result SetPosition(const Vector &position, uint32_t apply) override;
    Result GetPosition(Vector &position) override;
    Result SetVelocity(const Vector &velocity, uint32_t apply) override;
    Result GetVelocity(Vector &velocity) override;
    Result SetConeOrientation(const Vector &direction, uint32_t apply) override;
    Result GetConeOrientation(Vector &direction) override;
    Result SetConeAngles(uint32_t inside, uint32_t outside, uint32_t apply) override;
    Result GetConeAngles(uint32_t &inside, uint32_t &outside) override;
    Result SetConeOutsideVolume(int32_t volume, uint32_t apply) override;
    Result GetConeOutsideVolume(int32_t &volume) override;
    Result SetMinDistance(float distance, uint32_t apply) override;
    Result GetMinDistance(float &distance) override;
    Result SetMaxDistance(float distance, uint32_t apply) override;
    Result GetMaxDistance(float &distance) override;
    Result SetMode(uint32_t mode, uint32_t apply) override;
    Result GetMode(uint32_t &mode) override;
    Listener *GetListener() override { return nullptr; }

    // A duplicate over the same ring with this buffer's settings.
    Result Duplicate(std::unique_ptr<BufferImpl> &duplicate);
    // Called by the engine with its lock held.
    void Service();
    void CommitDeferred();
    void ApplyRolloff(float rolloff);

private:
    struct Chunk {
        ALuint id;
        uint32_t frames;
    };

    BufferImpl(std::shared_ptr<Engine> engine, const BufferDesc &desc, std::shared_ptr<Ring> ring);
    // The parts below run with the buffer's lock held.
    void ServiceLocked();
    void FeedLocked();
    void QueueChunk(const uint8_t *bytes, uint32_t frames);
    void ClearQueue();
    void Finish();
    uint32_t Cursor();
    void Restart(uint32_t position);
    void ApplyGain();
    void ApplyPitch();
    void Apply3D(uint32_t field);
    float Distance();
    uint32_t FramesPerSecond() const;
    template <class Change> Result Set3D(uint32_t field, uint32_t apply, Change change);
    template <class Read> Result Get3D(Read read);

    std::shared_ptr<Engine> m_Engine;
    std::shared_ptr<Ring> m_Ring;
    std::mutex m_Mutex;
    uint32_t m_Flags;
    uint32_t m_Size;
    // The whole frames of the ring.
    uint32_t m_Playable;
    WaveFormat m_Format;
    ALuint m_Source = 0;
    int32_t m_Volume = 0;
    int32_t m_Pan = 0;
    uint32_t m_Frequency = kFrequencyOriginal;
    bool m_Playing = false;
    bool m_Looping = false;
    // The last chunk of a buffer that does not loop is queued.
    bool m_Ended = false;
    // Ring offsets: where the first queued chunk starts, and the next to queue.
    uint32_t m_Base = 0;
    uint32_t m_Feed = 0;
    std::deque<Chunk> m_Queue;
    uint32_t m_QueuedFrames = 0;
    std::vector<ALuint> m_Spare;
    std::vector<float> m_Scratch;
    Settings3D m_3D;
    uint32_t m_Pending = 0;
};

} // namespace snd::internal
