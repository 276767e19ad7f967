// Secondary buffers: the ring, its cursor and the feeding of an OpenAL
// source from it.

#include "platform/sound/sound_internal.h"

#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace snd::internal {

namespace {

// How far ahead of the play cursor the feeder keeps a ring queued, and the
// length of one queued chunk, in milliseconds of the buffer's frequency.
constexpr uint32_t kAheadMs = 40;
constexpr uint32_t kChunkMs = 10;
// Floor for low frequencies: at 100 frames per second 10 ms would be one frame, so a chunk is 64
// frames and the queue target twice that.
constexpr uint32_t kMinChunkFrames = 64;

// One bit for each 3D setting, as m_Pending collects them. Loops walk the bits by shifting from 1
// up to kMode, so the bits must stay contiguous with kMode the highest.
enum Field3D : uint32_t {
    kPosition = 0x1,
    kVelocity = 0x2,
    kCone = 0x4,
    kAngles = 0x8,
    kOutsideVolume = 0x10,
    kMinDistance = 0x20,
    kMaxDistance = 0x40,
    kMode = 0x80,
};

// Scales to -1 up to just below 1: 8-bit samples are centred on 128, so 0 gives -1 and 255 gives
// about 0.992.
float Sample(const uint8_t *bytes, uint16_t bits) {
    if (bits == 8)
        return (float(bytes[0]) - 128.0f) / 128.0f;
    int16_t value;
    // Copied rather than cast, since the byte pointer need not be aligned for a 16-bit read.
    std::memcpy(&value, bytes, sizeof(value));
    return float(value) / 32768.0f;
}

void Set3f(ALuint source, ALenum what, const Vector &v) {
    // The mixer's frame is right-handed.
    alSource3f(source, what, v.x, v.y, -v.z);
}

float Length(const Vector &v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

} // namespace

// 2000 is 20 for decibels of amplitude times 100 for hundredths: -2000 gives 0.1 and -600 about
// 0.5. The minimum gives exactly 0 instead of 0.00001, so it is truly silent.
float VolumeToGain(int32_t volume) {
    return volume <= kVolumeMin ? 0.0f : std::pow(10.0f, float(volume) / 2000.0f);
}

// A format that passes has a nonzero rate and block size, both used as divisors in this class.
// Stereo 16-bit needs a blockAlign of 2 * 16 / 8 = 4; bytesPerSecond is not looked at.
bool ValidFormat(const WaveFormat &format) {
    return format.tag == kFormatPcm && (format.channels == 1 || format.channels == 2) &&
           (format.bitsPerSample == 8 || format.bitsPerSample == 16) && format.samplesPerSecond > 0 &&
           format.blockAlign == format.channels * format.bitsPerSample / 8;
}

BufferImpl::BufferImpl(std::shared_ptr<Engine> engine, const BufferDesc &desc, std::shared_ptr<Ring> ring)
    : m_Engine(std::move(engine)), m_Ring(std::move(ring)), m_Flags(desc.flags), m_Size(desc.bytes),
      m_Format(*desc.format) {
    // Whole frames only: 1003 bytes of 4-byte frames play as 1000. A ring shorter than one frame
    // gives 0, which the feeding and cursor code tests before it divides or loops.
    m_Playable = m_Size / m_Format.blockAlign * m_Format.blockAlign;
}

Result BufferImpl::Create(std::shared_ptr<Engine> engine, const BufferDesc &desc, std::shared_ptr<Ring> ring,
                          std::unique_ptr<BufferImpl> &buffer) {
    std::unique_ptr<BufferImpl> made(new BufferImpl(engine, desc, std::move(ring)));
    // Clears an error left by an earlier call, so that the test below speaks of alGenSources
    // alone.
    alGetError();
    alGenSources(1, &made->m_Source);
    if (alGetError() != AL_NO_ERROR) {
        // With no source the destructor returns early, and so does not remove a buffer the engine
        // was never given.
        made->m_Source = 0;
        return Result::OutOfMemory;
    }
    if (made->Has3D()) {
        made->ApplyRolloff(engine->GetRolloff());
        for (uint32_t field = 1; field <= kMode; field <<= 1)
            made->Apply3D(field);
    } else {
        // Background sound goes straight to the output channels, and a listener-relative source
        // without rolloff is untouched by the listener's movement.
        alSourcei(made->m_Source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        alSourcei(made->m_Source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(made->m_Source, AL_ROLLOFF_FACTOR, 0.0f);
    }
    // Last, because the feeder may serve the buffer as soon as the engine knows it. The engine
    // gets a plain pointer, which the destructor takes back.
    engine->Add(made.get());
    buffer = std::move(made);
    return Result::Ok;
}

BufferImpl::~BufferImpl() {
    if (!m_Source)
        return;
    // Leaves the engine before the source is torn down, and before m_Mutex is taken.
    m_Engine->Remove(this);
    std::lock_guard<std::mutex> lock(m_Mutex);
    alSourceStop(m_Source);
    // Moves every queued id to m_Spare, so the one deletion below frees them all; OpenAL refuses
    // to delete a buffer still attached to a source.
    ClearQueue();
    alDeleteSources(1, &m_Source);
    if (!m_Spare.empty())
        alDeleteBuffers(ALsizei(m_Spare.size()), m_Spare.data());
}

// Builds a second source over the same ring through Create, then copies the settings. Playing
// state, cursor and looping are not copied, so the duplicate starts stopped at 0.
Result BufferImpl::Duplicate(std::unique_ptr<BufferImpl> &duplicate) {
    BufferDesc desc;
    desc.flags = m_Flags;
    desc.bytes = m_Size;
    desc.format = &m_Format;
    Result made = Create(m_Engine, desc, m_Ring, duplicate);
    if (made != Result::Ok)
        return made;
    // The feeder may already serve the duplicate.
    std::scoped_lock lock(m_Mutex, duplicate->m_Mutex);
    duplicate->m_Volume = m_Volume;
    duplicate->m_Pan = m_Pan;
    duplicate->m_Frequency = m_Frequency;
    duplicate->m_3D = m_3D;
    duplicate->ApplyGain();
    duplicate->ApplyPitch();
    if (Has3D())
        for (uint32_t field = 1; field <= kMode; field <<= 1)
            duplicate->Apply3D(field);
    return Result::Ok;
}

Result BufferImpl::GetFormat(WaveFormat &format) {
    format = m_Format;
    return Result::Ok;
}

uint32_t BufferImpl::FramesPerSecond() const {
    return m_Frequency == kFrequencyOriginal ? m_Format.samplesPerSecond : m_Frequency;
}

// Feeding.

void BufferImpl::Service() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    ServiceLocked();
    // The listener may have moved without a call to this buffer, so the mute by distance is worked
    // out again on each round.
    if (Has3D() && (m_Flags & kBufferMuteAtMaxDistance))
        ApplyGain();
}

// One round of upkeep, with m_Mutex held: retire the chunks already played, queue new ones, then
// start or finish the source. Control calls run it too, so their answers do not wait for the
// feeder.
void BufferImpl::ServiceLocked() {
    if (!m_Playing)
        return;
    ALint processed = 0;
    alGetSourcei(m_Source, AL_BUFFERS_PROCESSED, &processed);
    // OpenAL hands buffers back in the order they were queued, so each one matches the front of
    // m_Queue.
    for (; processed > 0 && !m_Queue.empty(); --processed) {
        ALuint id = 0;
        alSourceUnqueueBuffers(m_Source, 1, &id);
        // m_Base is the ring offset of the oldest chunk still queued. A chunk never crosses the
        // end of the playable part, so m_Base reaches at most m_Playable and one subtraction wraps
        // it to 0.
        m_Base += m_Queue.front().frames * m_Format.blockAlign;
        if (m_Base >= m_Playable)
            m_Base -= m_Playable;
        m_QueuedFrames -= m_Queue.front().frames;
        m_Queue.pop_front();
        m_Spare.push_back(id);
    }
    FeedLocked();
    ALint state = AL_STOPPED;
    // A source that is not playing was either just restarted or ran dry before this round. With
    // chunks queued it is started; with none it is finished only if the ring's end was reached,
    // otherwise it waits for data.
    alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING)
        return;
    if (!m_Queue.empty())
        alSourcePlay(m_Source);
    else if (m_Ended)
        Finish();
}

// Tops up the queue from m_Feed with m_Mutex held. The ring's mutex is taken second, an order
// other methods must keep.
void BufferImpl::FeedLocked() {
    if (m_Ended || m_Playable == 0)
        return;
    std::lock_guard<std::mutex> ring(m_Ring->mutex);
    // A caller is writing into the ring. The lock count is shared, so a lock through one duplicate
    // holds back the feeding of all; a source that runs dry meanwhile is started again by a later
    // round.
    if (m_Ring->locks > 0)
        return;
    const uint32_t rate = FramesPerSecond();
    // At 22050 the target is 882 frames and a chunk 220, so an empty queue gets five chunks, 1100
    // frames.
    const uint32_t target = std::max(rate * kAheadMs / 1000, 2 * kMinChunkFrames);
    const uint32_t chunk = std::max(rate * kChunkMs / 1000, kMinChunkFrames);
    while (m_QueuedFrames < target) {
        // Cut at the ring's end, so that each chunk is one unbroken run of bytes.
        const uint32_t frames = std::min(chunk, (m_Playable - m_Feed) / m_Format.blockAlign);
        QueueChunk(m_Ring->bytes.data() + m_Feed, frames);
        m_Feed += frames * m_Format.blockAlign;
        if (m_Feed < m_Playable)
            continue;
        // A looping ring goes on from its start and may be queued several times over if it is
        // shorter than the target. Otherwise m_Ended stops the feeding, and ServiceLocked finishes
        // once the queue has drained.
        m_Feed = 0;
        if (!m_Looping) {
            m_Ended = true;
            return;
        }
    }
}

// Background buffers become stereo with the pan law applied, 3D buffers mono.
void BufferImpl::QueueChunk(const uint8_t *bytes, uint32_t frames) {
    const bool stereo = !Has3D();
    const uint16_t channels = m_Format.channels;
    const uint16_t bits = m_Format.bitsPerSample;
    const uint32_t step = bits / 8;
    // Only the opposite channel is lowered: pan 1000 gives left about 0.316 and right 1.
    const float left = m_Pan > 0 ? VolumeToGain(-m_Pan) : 1.0f;
    const float right = m_Pan < 0 ? VolumeToGain(m_Pan) : 1.0f;
    m_Scratch.resize(size_t(frames) * (stereo ? 2 : 1));
    float *out = m_Scratch.data();
    for (uint32_t i = 0; i < frames; ++i, bytes += m_Format.blockAlign) {
        const float first = Sample(bytes, bits);
        // A mono sample stands for both channels, so the average taken for 3D buffers leaves it
        // unchanged.
        const float second = channels == 2 ? Sample(bytes + step, bits) : first;
        if (stereo) {
            *out++ = first * left;
            *out++ = second * right;
        } else {
            *out++ = (first + second) * 0.5f;
        }
    }
    ALuint id = 0;
    if (m_Spare.empty()) {
        alGenBuffers(1, &id);
    } else {
        // Ids of played chunks are used again, so steady playback generates no new ones.
        id = m_Spare.back();
        m_Spare.pop_back();
    }
    // OpenAL copies the samples, so m_Scratch is free for the next chunk. The rate given is the
    // format's own; a changed frequency is applied as pitch.
    alBufferData(id, stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32, m_Scratch.data(),
                 ALsizei(m_Scratch.size() * sizeof(float)), ALsizei(m_Format.samplesPerSecond));
    alSourceQueueBuffers(m_Source, 1, &id);
    m_Queue.push_back({id, frames});
    m_QueuedFrames += frames;
}

// The source must be stopped first, as OpenAL refuses to change the buffer of a playing one.
// Detaching drops unplayed chunks as well, and their ids become spare.
void BufferImpl::ClearQueue() {
    alSourcei(m_Source, AL_BUFFER, 0);
    for (const Chunk &chunk : m_Queue)
        m_Spare.push_back(chunk.id);
    m_Queue.clear();
    m_QueuedFrames = 0;
}

// The end of a non-looping run: the cursor returns to 0, so the next Play starts from the
// beginning.
void BufferImpl::Finish() {
    alSourceStop(m_Source);
    ClearQueue();
    m_Playing = m_Ended = false;
    m_Base = m_Feed = 0;
}

uint32_t BufferImpl::Cursor() {
    if (!m_Playing || m_Playable == 0)
        return m_Base;
    ALint offset = 0;
    alGetSourcei(m_Source, AL_SAMPLE_OFFSET, &offset);
    // The offset counts frames from the start of the oldest queued chunk, which lies at m_Base.
    // The queue may wrap: base 900 plus 50 frames of 4 bytes in a ring of 1000 gives 100.
    return uint32_t((uint64_t(m_Base) + uint64_t(offset) * m_Format.blockAlign) % m_Playable);
}

// Drops what is queued and plays from the position, which must be frame-aligned and inside the
// playable part. m_Playing must already be set, or ServiceLocked returns without feeding.
void BufferImpl::Restart(uint32_t position) {
    alSourceStop(m_Source);
    ClearQueue();
    m_Base = m_Feed = position;
    m_Ended = false;
    ServiceLocked();
}

// Playing.

uint32_t BufferImpl::GetStatus() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Brings the state up to date first, so a buffer that has just played out is reported as
    // stopped.
    ServiceLocked();
    return m_Playing ? kStatusPlaying | (m_Looping ? kStatusLooping : 0) : 0;
}

Result BufferImpl::Play(uint32_t flags) {
    Note("Play " + std::to_string(flags));
    Result scripted;
    if (ScriptedFailure("Play", scripted))
        return scripted;
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Set before the early return, so that Play on a playing buffer changes the looping and
    // nothing else.
    m_Looping = (flags & kPlayLooping) != 0;
    if (m_Playing || m_Playable == 0)
        return Result::Ok;
    m_Playing = true;
    // m_Base still holds the place where Stop or SetCurrentPosition left it.
    Restart(m_Base);
    return Result::Ok;
}

Result BufferImpl::Stop() {
    Note("Stop");
    std::lock_guard<std::mutex> lock(m_Mutex);
    ServiceLocked();
    if (!m_Playing)
        return Result::Ok;
    // Read before the source stops, since a stopped source no longer tells its offset.
    const uint32_t position = Cursor();
    alSourceStop(m_Source);
    ClearQueue();
    // Feeding also goes back to the cursor, so chunks queued but not heard are queued again by the
    // next Play.
    m_Base = m_Feed = position;
    m_Playing = m_Ended = false;
    return Result::Ok;
}

// While playing, the write cursor is the feeding offset. It can be the smaller number once feeding
// has wrapped, for example play 900 and write 200.
Result BufferImpl::GetCurrentPosition(uint32_t *play, uint32_t *write) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    ServiceLocked();
    const uint32_t cursor = Cursor();
    if (play)
        *play = cursor;
    // What is queued can no longer change.
    if (write)
        *write = m_Playing ? m_Feed : cursor;
    return Result::Ok;
}

Result BufferImpl::SetCurrentPosition(uint32_t position) {
    if (position > m_Size)
        return Result::InvalidParam;
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Rounded down to a whole frame. With 4-byte frames and 1000 playable bytes, 503 becomes 500,
    // while 1000 and above become 0.
    position -= position % m_Format.blockAlign;
    if (position >= m_Playable)
        position = 0;
    if (m_Playing)
        Restart(position);
    else
        m_Base = m_Feed = position;
    return Result::Ok;
}

// In a ring of 1000 bytes, offset 900 with 300 bytes gives a first part of 100 at 900 and a second
// of 200 at 0. Without a wrap the second part is null with size 0.
Result BufferImpl::Lock(uint32_t offset, uint32_t bytes, void **part1, uint32_t *size1, void **part2,
                        uint32_t *size2, uint32_t flags) {
    if (!part1 || !size1)
        return Result::InvalidParam;
    // Must come before the ring's mutex is taken: this call services the buffer, which may lock
    // that same mutex.
    if (flags & kLockFromWriteCursor)
        GetCurrentPosition(nullptr, &offset);
    if (flags & kLockEntireBuffer)
        bytes = m_Size;
    // Testing the offset first keeps m_Size - offset from underflowing. A region that wraps is
    // refused if the caller gave no place for the second part.
    if (offset >= m_Size || bytes == 0 || bytes > m_Size || (bytes > m_Size - offset && (!part2 || !size2)))
        return Result::InvalidParam;
    std::lock_guard<std::mutex> ring(m_Ring->mutex);
    uint8_t *data = m_Ring->bytes.data();
    *part1 = data + offset;
    *size1 = std::min(bytes, m_Size - offset);
    if (part2 && size2) {
        *part2 = *size1 < bytes ? data : nullptr;
        *size2 = bytes - *size1;
    }
    // The mutex is released on return but the caller goes on writing, so this count is what keeps
    // the feeder away until Unlock.
    ++m_Ring->locks;
    return Result::Ok;
}

// Ends one lock. The feeder reads the ring directly, so nothing is copied here; the sizes need
// only fit the ring, not match those Lock gave.
Result BufferImpl::Unlock(void *part1, uint32_t size1, void *part2, uint32_t size2) {
    std::lock_guard<std::mutex> ring(m_Ring->mutex);
    uint8_t *data = m_Ring->bytes.data();
    const uint8_t *first = static_cast<const uint8_t *>(part1);
    const bool inside = first >= data && first < data + m_Size && size1 <= size_t(data + m_Size - first);
    if (!inside || (part2 && (part2 != data || size2 > m_Size)) || m_Ring->locks == 0)
        return Result::InvalidParam;
    --m_Ring->locks;
    return Result::Ok;
}

// Controls.

void BufferImpl::ApplyGain() {
    // The clamped distance model stops fading at the maximum distance, so silence beyond it has to
    // come from the gain. Exactly at the maximum the buffer is still heard.
    float gain = VolumeToGain(m_Volume);
    if (Has3D() && (m_Flags & kBufferMuteAtMaxDistance) && Distance() > m_3D.maxDistance)
        gain = 0.0f;
    alSourcef(m_Source, AL_GAIN, gain);
}

void BufferImpl::ApplyPitch() {
    // A 22050 format played at 44100 gets pitch 2.
    alSourcef(m_Source, AL_PITCH, float(FramesPerSecond()) / float(m_Format.samplesPerSecond));
}

// A disabled buffer counts as at the listener and so is never muted; a head-relative position is
// already an offset from the listener.
float BufferImpl::Distance() {
    if (m_3D.mode == kMode3DDisable)
        return 0.0f;
    if (m_3D.mode == kMode3DHeadRelative)
        return Length(m_3D.position);
    const Vector listener = m_Engine->GetListenerPosition();
    return Length({m_3D.position.x - listener.x, m_3D.position.y - listener.y, m_3D.position.z - listener.z});
}

Result BufferImpl::SetVolume(int32_t volume) {
    // Noted before the checks, so refused calls appear in the log too.
    Note("SetVolume " + std::to_string(volume));
    if (!(m_Flags & kBufferControlVolume))
        return Result::ControlUnavailable;
    if (volume < kVolumeMin || volume > 0)
        return Result::InvalidParam;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Volume = volume;
    ApplyGain();
    return Result::Ok;
}

Result BufferImpl::GetVolume(int32_t &volume) {
    if (!(m_Flags & kBufferControlVolume))
        return Result::ControlUnavailable;
    volume = m_Volume;
    return Result::Ok;
}

Result BufferImpl::SetPan(int32_t pan) {
    Note("SetPan " + std::to_string(pan));
    if (!(m_Flags & kBufferControlPan))
        return Result::ControlUnavailable;
    if (pan < kPanLeft || pan > kPanRight)
        return Result::InvalidParam;
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Only stored: QueueChunk mixes the pan into the samples, so the change is heard once the
    // chunks already queued have played.
    m_Pan = pan;
    return Result::Ok;
}

Result BufferImpl::GetPan(int32_t &pan) {
    if (!(m_Flags & kBufferControlPan))
        return Result::ControlUnavailable;
    pan = m_Pan;
    return Result::Ok;
}

Result BufferImpl::SetFrequency(uint32_t frequency) {
    Note("SetFrequency " + std::to_string(frequency));
    if (!(m_Flags & kBufferControlFrequency))
        return Result::ControlUnavailable;
    if (frequency != kFrequencyOriginal && (frequency < kFrequencyMin || frequency > kFrequencyMax))
        return Result::InvalidParam;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Frequency = frequency;
    // Acts on the source, so chunks already queued change speed as well.
    ApplyPitch();
    return Result::Ok;
}

Result BufferImpl::GetFrequency(uint32_t &frequency) {
    if (!(m_Flags & kBufferControlFrequency))
        return Result::ControlUnavailable;
    // Gives the rate in use, so a buffer set to kFrequencyOriginal reports its format's rate, not
    // 0.
    frequency = FramesPerSecond();
    return Result::Ok;
}

// 3D.

void BufferImpl::Apply3D(uint32_t field) {
    // The source gets the newest value now, so an earlier deferred change of this field has
    // nothing left to commit.
    m_Pending &= ~field;
    const Settings3D &s = m_3D;
    switch (field) {
    case kPosition:
    case kMode:
        // Position and mode are written together because each depends on the other: a disabled
        // buffer is placed at the origin relative to the listener, whatever its stored position.
        alSourcei(m_Source, AL_SOURCE_RELATIVE, s.mode == kMode3DNormal ? AL_FALSE : AL_TRUE);
        Set3f(m_Source, AL_POSITION, s.mode == kMode3DDisable ? Vector{} : s.position);
        break;
    case kVelocity:
        Set3f(m_Source, AL_VELOCITY, s.velocity);
        break;
    case kCone:
        Set3f(m_Source, AL_DIRECTION, s.cone);
        break;
    case kAngles:
        alSourcef(m_Source, AL_CONE_INNER_ANGLE, float(s.inside));
        alSourcef(m_Source, AL_CONE_OUTER_ANGLE, float(s.outside));
        break;
    case kOutsideVolume:
        alSourcef(m_Source, AL_CONE_OUTER_GAIN, VolumeToGain(s.outsideVolume));
        break;
    case kMinDistance:
        alSourcef(m_Source, AL_REFERENCE_DISTANCE, s.minDistance);
        break;
    case kMaxDistance:
        alSourcef(m_Source, AL_MAX_DISTANCE, s.maxDistance);
        break;
    default:
        break;
    }
}

void BufferImpl::CommitDeferred() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (uint32_t field = 1; field <= kMode; field <<= 1)
        if (m_Pending & field)
            Apply3D(field);
}

// Background buffers keep the zero rolloff that Create gave them.
void BufferImpl::ApplyRolloff(float rolloff) {
    if (Has3D())
        alSourcef(m_Source, AL_ROLLOFF_FACTOR, rolloff);
}

// Shared path of the 3D setters. The change checks its values and writes them, or returns false
// and leaves the settings alone. A deferred value is stored at once, so the getters show it; only
// the source waits for the commit.
template <class Change> Result BufferImpl::Set3D(uint32_t field, uint32_t apply, Change change) {
    if (!Has3D())
        return Result::ControlUnavailable;
    if (apply != kApplyImmediate && apply != kApplyDeferred)
        return Result::InvalidParam;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!change(m_3D))
        return Result::InvalidParam;
    if (apply == kApplyDeferred)
        m_Pending |= field;
    else
        Apply3D(field);
    // These three fields decide whether the buffer is beyond its maximum distance.
    if (field & (kPosition | kMode | kMaxDistance))
        ApplyGain();
    return Result::Ok;
}

template <class Read> Result BufferImpl::Get3D(Read read) {
    if (!Has3D())
        return Result::ControlUnavailable;
    std::lock_guard<std::mutex> lock(m_Mutex);
    read(m_3D);
    return Result::Ok;
}

Result BufferImpl::SetPosition(const Vector &position, uint32_t apply) {
    return Set3D(kPosition, apply, [&](Settings3D &s) { return s.position = position, true; });
}

Result BufferImpl::GetPosition(Vector &position) {
    return Get3D([&](const Settings3D &s) { position = s.position; });
}

Result BufferImpl::SetVelocity(const Vector &velocity, uint32_t apply) {
    return Set3D(kVelocity, apply, [&](Settings3D &s) { return s.velocity = velocity, true; });
}

Result BufferImpl::GetVelocity(Vector &velocity) {
    return Get3D([&](const Settings3D &s) { velocity = s.velocity; });
}

Result BufferImpl::SetConeOrientation(const Vector &direction, uint32_t apply) {
    return Set3D(kCone, apply, [&](Settings3D &s) { return s.cone = direction, true; });
}

Result BufferImpl::GetConeOrientation(Vector &direction) {
    return Get3D([&](const Settings3D &s) { direction = s.cone; });
}

Result BufferImpl::SetConeAngles(uint32_t inside, uint32_t outside, uint32_t apply) {
    return Set3D(kAngles, apply, [&](Settings3D &s) {
        // Together the two tests also keep the inside angle within 360.
        if (outside > 360 || inside > outside)
            return false;
        s.inside = inside;
        s.outside = outside;
        return true;
    });
}

Result BufferImpl::GetConeAngles(uint32_t &inside, uint32_t &outside) {
    return Get3D([&](const Settings3D &s) {
        inside = s.inside;
        outside = s.outside;
    });
}

Result BufferImpl::SetConeOutsideVolume(int32_t volume, uint32_t apply) {
    return Set3D(kOutsideVolume, apply, [&](Settings3D &s) {
        if (volume < kVolumeMin || volume > 0)
            return false;
        s.outsideVolume = volume;
        return true;
    });
}

Result BufferImpl::GetConeOutsideVolume(int32_t &volume) {
    return Get3D([&](const Settings3D &s) { volume = s.outsideVolume; });
}

Result BufferImpl::SetMinDistance(float distance, uint32_t apply) {
    // A positive distance converts to true after the assignment; zero, negative and NaN fail the
    // comparison and change nothing.
    return Set3D(kMinDistance, apply,
                 [&](Settings3D &s) { return distance > 0 && (s.minDistance = distance); });
}

Result BufferImpl::GetMinDistance(float &distance) {
    return Get3D([&](const Settings3D &s) { distance = s.minDistance; });
}

Result BufferImpl::SetMaxDistance(float distance, uint32_t apply) {
    return Set3D(kMaxDistance, apply,
                 [&](Settings3D &s) { return distance > 0 && (s.maxDistance = distance); });
}

Result BufferImpl::GetMaxDistance(float &distance) {
    return Get3D([&](const Settings3D &s) { distance = s.maxDistance; });
}

Result BufferImpl::SetMode(uint32_t mode, uint32_t apply) {
    // The trailing true is needed because kMode3DNormal is 0, and the assignment alone would read
    // as a refusal.
    return Set3D(kMode, apply,
                 [&](Settings3D &s) { return mode <= kMode3DDisable && ((s.mode = mode), true); });
}

Result BufferImpl::GetMode(uint32_t &mode) {
    return Get3D([&](const Settings3D &s) { mode = s.mode; });
}

} // namespace snd::internal
