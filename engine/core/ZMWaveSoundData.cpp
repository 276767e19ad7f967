// Wave sounds: the source made from the file, writes into it and streaming.

#include "engine/core/ZMContext.h"
#include "engine/core/ZMPathManager.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/core/ZMWaveSound.h"
#include "foundation/files/YxPathSplitter.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Kept apart from kFailed because WriteGrowing reacts to this code alone by making a larger
// source; other failures end the load.
constexpr ZMERROR kBufferFull = ZMERR_INVALIDPARAMETERSIZE;
constexpr ZMERROR kNoSource = ZMERR_CANTWRITETOFILE;
constexpr ZMERROR kFailed = ZMERR_INVALIDPARAMETER;
// The silent sound that stands for a file that cannot be read.
constexpr DWORD kSilentRate = 22100;
// The most a source of a whole sound is made with at first: a file's own
// statement of its size is not trusted beyond it, and the source grows with
// the data actually decoded.
constexpr int kMaxFirstBuffer = 64 << 20;

// The product is taken in 64 bits and the result clamped to the int range, so a long duration at a
// high rate cannot wrap negative. 500 ms at 176400 bytes per second gives 88200.
int BytesFor(int iMilliseconds, DWORD iBytesPerSecond) {
    const long long bytes = static_cast<long long>(iMilliseconds) * iBytesPerSecond / 1000;
    return static_cast<int>(std::min<long long>(bytes, std::numeric_limits<int>::max()));
}

} // namespace

// Without the report flag a failure is returned as it is, and the stopped bit is cleared either
// way. With it, the result is that of the silent sound, so a caller can get ZMERR_OK for a file
// that did not load.
ZMERROR ZMWaveSound::Recreate(BOOL iReportFailure) {
    if (!m_SoundManager)
        return kFailed;
    ZMERROR result = CreateFromFile();
    if (result == ZMERR_OK || !iReportFailure) {
        m_State &= ~ZMWAVESOUND_STOPPED;
        return result;
    }
    if (m_Context)
        m_Context->OutputToConsoleEx(
            "ZMError : Failed to load sound file (%s), creating a default blank sound.",
            GetSoundFileName() ? GetSoundFileName() : "");
    ReleaseReader();
    return CreateSilentSound();
}

ZMERROR ZMWaveSound::CreateFromFile() {
    m_DataLength = m_DataPlayed = m_OldPlayPosition = m_Duration = 0;
    m_BufferSize = 0;
    // The settings are read from the live source, so this has to come before ReleaseSource.
    // ApplyStoredSettings writes them to the new source at the end.
    StoreSourceSettings();
    ReleaseSource();
    ReleaseReader();
    // By now the old source and reader are released, so a sound without a name fails and also
    // loses what it was playing.
    if (!GetSoundFileName())
        return kFailed;
    m_WritePosition = -1;
    if (OpenReader() != ZMERR_OK)
        return kFailed;
    int duration = 0;
    int dataSize = 0;
    // Nothing is released on this failure path: CallReader returns FALSE after an exception has
    // already ended the source and the reader.
    if (!CallReader([&](ZMSoundReader &iReader) {
            iReader.GetWaveFormat(&m_WaveFormat);
            dataSize = iReader.GetDataSize();
            duration = iReader.GetDuration();
        }))
        return kFailed;
    m_State &= ~(ZMWAVESOUND_STREAMBLOCKPENDING | ZMWAVESOUND_FULLYBUFFERED);
    // A reader that cannot tell its size gives the length its duration implies.
    m_DataLength = dataSize > 0 ? dataSize : BytesFor(duration, m_WaveFormat.nAvgBytesPerSec);
    const int streamBuffer =
        BytesFor(m_SoundManager->GetStreamBufferDuration(), m_WaveFormat.nAvgBytesPerSec);
    // The streaming bit is a request. Data that fits in the stream buffer is loaded whole: at
    // 88200 bytes per second a 2000 ms buffer takes 176400 bytes, so a sound of 100000 bytes is
    // not streamed even with the bit set.
    const BOOL streamed = (m_State & ZMWAVESOUND_FILESTREAMED) && streamBuffer < m_DataLength;
    m_BufferSize = streamed ? streamBuffer : std::min(m_DataLength, kMaxFirstBuffer);
    if (!streamed)
        m_State |= ZMWAVESOUND_FULLYBUFFERED;
    // Reached when the reader gives neither a size nor a duration, or when the stream buffer
    // duration comes to no bytes.
    if (m_BufferSize < 1) {
        ReleaseReader();
        return kFailed;
    }
    m_Source = m_SoundManager->CreateSource(TypeBits(), &m_WaveFormat, m_BufferSize, streamed);
    if (!m_Source) {
        ReleaseReader();
        return kFailed;
    }
    if (streamed) {
        m_DataPlayed = m_OldPlayPosition = 0;
        // Fills the new source with the first blocks, so that there is data in it before playing
        // starts.
        UpdateStream();
    } else if (LoadWhole() != ZMERR_OK) {
        return kFailed;
    }
    // UpdateStream can return ZMERR_OK although the reader threw and the source went with it, so
    // the handle is what tells whether the stream was set up.
    if (!m_Source)
        return kFailed;
    ApplyStoredSettings();
    if (duration > 0)
        m_Duration = duration;
    return ZMERR_OK;
}

// The reader is left alone here; ApplyLoadedSound replaces it. The write position of -1 makes the
// next write start at offset 0 without an overlap check.
void ZMWaveSound::PrepareThreadedLoad(BOOL iStreamed) {
    if (iStreamed)
        m_State |= ZMWAVESOUND_FILESTREAMED;
    ReleaseSource();
    m_WritePosition = -1;
}

// The reader belongs to the sound from the first lines on, so the caller must not release it after
// a failure. Passing the reader already held is allowed and keeps it open.
ZMERROR ZMWaveSound::ApplyLoadedSound(ZMSoundReader *iReader, const BYTE *iData, int iSize) {
    if (iReader != m_SoundReader) {
        ReleaseReader();
        m_SoundReader = iReader;
    }
    if (!m_SoundManager || !m_SoundReader)
        return kFailed;
    int dataSize = 0;
    int duration = 0;
    if (!CallReader([&](ZMSoundReader &iReader) {
            iReader.GetWaveFormat(&m_WaveFormat);
            dataSize = iReader.GetDataSize();
            duration = iReader.GetDuration();
        }))
        return kFailed;
    m_State &= ~(ZMWAVESOUND_STREAMBLOCKPENDING | ZMWAVESOUND_FULLYBUFFERED | ZMWAVESOUND_STOPPED);
    m_DataPlayed = m_OldPlayPosition = m_DataWritten = 0;
    m_WritePosition = -1;
    if (dataSize < 1) {
        if (m_Duration <= 0) {
            ReleaseReader();
            return kFailed;
        }
        dataSize = BytesFor(m_Duration, m_WaveFormat.nAvgBytesPerSec);
    }
    if (duration > 0)
        m_Duration = duration;
    m_DataLength = dataSize;
    // A null pointer counts as no data whatever size comes with it.
    const int loaded = iData ? std::max(iSize, 0) : 0;
    int buffer = dataSize;
    if (m_State & ZMWAVESOUND_FILESTREAMED)
        buffer = std::min(buffer,
                          BytesFor(m_SoundManager->GetStreamBufferDuration(), m_WaveFormat.nAvgBytesPerSec));
    // The source is made large enough for everything the other thread decoded, so those bytes go
    // in with one write. With a stream buffer of 176400 bytes and 200000 bytes decoded, the source
    // takes 200000.
    buffer = std::max(buffer, loaded);
    // Decided after the buffer has grown: once the source can hold all the data, it is treated as
    // a whole sound in spite of the streaming bit.
    const BOOL streamed = (m_State & ZMWAVESOUND_FILESTREAMED) && buffer < dataSize;
    ReleaseSource();
    m_BufferSize = buffer;
    if (buffer > 0)
        m_Source = m_SoundManager->CreateSource(TypeBits(), &m_WaveFormat, buffer, streamed);
    if (!m_Source) {
        ReleaseReader();
        return kFailed;
    }
    ZMWaveSoundSettings settings;
    m_SoundManager->UpdateSettings(m_Source, ZMSOUND_BACKGROUND_SETTINGS, &settings, TRUE);
    ZMWaveSound3DSettings settings3D;
    m_SoundManager->Update3DSettings(m_Source, ZMSOUND_3DSETTINGS, &settings3D, TRUE);
    if (streamed) {
        // The bytes decoded elsewhere are counted as written, because StreamStep subtracts
        // m_DataWritten from the played count when a loop restarts.
        if (loaded > 0 && WriteDataToBuffer(iData, loaded) == ZMERR_OK)
            m_DataWritten = loaded;
        else if (loaded == 0)
            UpdateStream();
        return ZMERR_OK;
    }
    m_State |= ZMWAVESOUND_FULLYBUFFERED;
    // Nothing was decoded in advance, so the reader is run to its end here, on the calling thread.
    if (loaded == 0)
        return LoadWhole();
    const ZMERROR written = WriteDataToBuffer(iData, loaded);
    ReleaseReader();
    return written == ZMERR_OK ? ZMERR_OK : kFailed;
}

// Picks the reader by the file's extension and leaves it opened in m_SoundReader. On failure no
// reader is left in the sound.
ZMERROR ZMWaveSound::OpenReader() {
    const char *name = GetSoundFileName();
    YxPathSplitter parts(name);
    ZMReader *reader = ZMGetPluginManager()->GetSoundReader(ZMFileExtension(parts.GetExtension()));
    // The plugin manager returns a general reader. One that is not a sound reader is released
    // here, since m_SoundReader does not hold it.
    m_SoundReader = dynamic_cast<ZMSoundReader *>(reader);
    if (!m_SoundReader) {
        if (reader)
            reader->Release();
        return kFailed;
    }
    ZMPathManager *paths = m_Context ? m_Context->GetPathManager() : nullptr;
    const BOOL fromMemory =
        paths && paths->IsArchivePath(name) && (m_SoundReader->GetCapabilities() & ZM_READER_CANLOADMEMORY);
    // The entry is read into a member, not a local buffer, because the reader goes on reading from
    // that memory after this method returns.
    if (fromMemory && !paths->ReadArchiveFile(name, m_ReaderMemory)) {
        ReleaseReader();
        return kFailed;
    }
    ZMERROR opened = kFailed;
    if (!CallReader([&](ZMSoundReader &iReader) {
            opened = fromMemory
                         ? iReader.OpenMemory(m_ReaderMemory.data(), static_cast<int>(m_ReaderMemory.size()))
                         : iReader.OpenFile(name);
        }))
        return kFailed;
    if (opened != ZMERR_OK) {
        ReleaseReader();
        return kFailed;
    }
    return ZMERR_OK;
}

// Decodes to the end of the data and writes block after block, then fits the source to what was
// really decoded. The reader is released on success as well, as the source then holds everything.
ZMERROR ZMWaveSound::LoadWhole() {
    CallReader([](ZMSoundReader &iReader) { iReader.Play(); });
    int written = 0;
    // States without data in a row; a reader that keeps giving none ends the loading.
    int idle = 0;
    // Eight states in a row without data end the loop, and the blocks written until then are kept
    // as the sound. A ready block sets the count back to zero.
    while (m_SoundReader && idle < ZMWAVESOUND_MAXREADERFAILURES) {
        int state = ZMSOUNDREADER_FAILED;
        BYTE *data = nullptr;
        int size = 0;
        ZMERROR taken = kFailed;
        if (!CallReader([&](ZMSoundReader &iReader) {
                state = iReader.Decode();
                // After any other state the reader still holds the block it
                // gave before, which is written already.
                if (state == ZMSOUNDREADER_DATAREADY)
                    taken = iReader.GetDataBuffer(&data, &size);
            }))
            return kFailed;
        if (state == ZMSOUNDREADER_ENDOFDATA)
            break;
        idle = state == ZMSOUNDREADER_DATAREADY ? 0 : idle + 1;
        if (taken != ZMERR_OK || !data || size <= 0)
            continue;
        if (WriteGrowing(data, size, written) != ZMERR_OK) {
            // The source that held the written blocks is gone with it.
            ReleaseReader();
            ReleaseSource();
            return kFailed;
        }
    }
    ReleaseReader();
    if (written == 0) {
        ReleaseSource();
        return kFailed;
    }
    // The size stated by the file was larger than its data. With 100000 bytes announced and 90000
    // decoded, the source is cut to 90000, so that no unwritten tail is played or counted by
    // GetSoundLength.
    if (written < m_BufferSize) {
        if (!Resize(written, written))
            return kFailed;
        // The same position a write that exactly fills the source leaves behind, since
        // WriteDataToBuffer wraps at the end.
        m_WritePosition = 0;
    }
    return ZMERR_OK;
}

// Relies on the source standing at play position 0 during loading. With 1000 bytes, a block from
// 900 to 1000 is accepted and wraps the write position to 0; the next block then meets the play
// position and is refused as full, which triggers the growth.
ZMERROR ZMWaveSound::WriteGrowing(const BYTE *iData, int iSize, int &ioWritten) {
    ZMERROR result = WriteDataToBuffer(iData, iSize);
    if (result == kBufferFull) {
        // Room for more than the block, so that a long sound is not copied at
        // every block; the loading ends by fitting the source to the data.
        const int room = std::max(iSize, std::min(ioWritten, kMaxFirstBuffer));
        // The room doubles the source up to steps of kMaxFirstBuffer: with 1 MB written and a 4 KB
        // block, another 1 MB is added. The limit is tested by subtraction, as the sum itself
        // could overflow.
        if (room > std::numeric_limits<int>::max() - ioWritten || !Resize(ioWritten + room, ioWritten))
            return kFailed;
        // The write position may have wrapped to 0, and writing there would overwrite the start of
        // the sound. It is set behind the kept bytes.
        m_WritePosition = ioWritten;
        result = WriteDataToBuffer(iData, iSize);
    }
    if (result == ZMERR_OK)
        ioWritten += iSize;
    return result;
}

// The new source is made before the old one goes, because the bytes are copied between them. On
// failure the old source is released too, so callers must treat the sound as having none. The
// write position is left to the caller.
BOOL ZMWaveSound::Resize(int iSize, int iKeep) {
    ZMSOUNDHANDLE resized = m_SoundManager->CreateSource(TypeBits(), &m_WaveFormat, iSize, FALSE);
    if (!resized) {
        ReleaseSource();
        return FALSE;
    }
    void *from = nullptr, *to = nullptr, *fromWrap = nullptr, *toWrap = nullptr;
    ZMDWORD fromSize = 0, toSize = 0, fromWrapSize = 0, toWrapSize = 0;
    const int keep = std::min(iKeep, iSize);
    if (keep > 0 &&
        m_SoundManager->Lock(m_Source, 0, keep, &from, &fromSize, &fromWrap, &fromWrapSize, 0) == ZMERR_OK) {
        if (m_SoundManager->Lock(resized, 0, keep, &to, &toSize, &toWrap, &toWrapSize, 0) == ZMERR_OK) {
            std::memcpy(to, from, std::min(fromSize, toSize));
            m_SoundManager->Unlock(resized, to, toSize, toWrap, toWrapSize);
        }
        m_SoundManager->Unlock(m_Source, from, fromSize, fromWrap, fromWrapSize);
    }
    // ReleaseSource works on m_Source, so the new handle is stored after it.
    ReleaseSource();
    m_Source = resized;
    m_BufferSize = iSize;
    return TRUE;
}

// The format is 8-bit mono, one byte per sample, which is why the sample rate also serves as the
// byte rate. The length is that of a stream buffer: 2000 ms would give 44200 bytes.
ZMERROR ZMWaveSound::CreateSilentSound() {
    m_WaveFormat = {ZM_WAVE_FORMAT_PCM, 1, kSilentRate, kSilentRate, 1, 8, 0};
    m_State &= ~ZMWAVESOUND_STREAMBLOCKPENDING;
    m_State |= ZMWAVESOUND_FULLYBUFFERED;
    m_DataLength = m_BufferSize = BytesFor(m_SoundManager->GetStreamBufferDuration(), kSilentRate);
    m_WritePosition = -1;
    ReleaseSource();
    if (m_BufferSize > 0)
        m_Source = m_SoundManager->CreateSource(TypeBits(), &m_WaveFormat, m_BufferSize, FALSE);
    if (!m_Source)
        return kFailed;
    FillSilence(FALSE);
    ApplyStoredSettings();
    return ZMERR_OK;
}

// Silences the part of the ring that holds no unplayed data, from the write position round to the
// play position, or the whole buffer when nothing has been written.
void ZMWaveSound::FillSilence(BOOL iMoveWritePosition) {
    if (!m_Source || m_BufferSize < 1)
        return;
    const int start = m_WritePosition < 0 ? 0 : m_WritePosition;
    int size = m_BufferSize;
    if (m_WritePosition >= 0) {
        // With a buffer of 1000, writing at 800 and playing at 300, the difference of -500 becomes
        // 500: bytes 800 to 999 and 0 to 299. Equal positions give 0 and nothing is filled.
        size = m_SoundManager->GetPlayPosition(m_Source) - m_WritePosition;
        if (size < 0)
            size += m_BufferSize;
    }
    void *part = nullptr, *wrap = nullptr;
    ZMDWORD partSize = 0, wrapSize = 0;
    if (size <= 0 ||
        m_SoundManager->Lock(m_Source, start, size, &part, &partSize, &wrap, &wrapSize, 0) != ZMERR_OK)
        return;
    // 8-bit PCM is unsigned and rests at 128, while 16-bit PCM is signed and rests at 0.
    const int silence = m_WaveFormat.wBitsPerSample == 16 ? 0 : 128;
    if (part)
        std::memset(part, silence, partSize);
    if (wrap)
        std::memset(wrap, silence, wrapSize);
    m_SoundManager->Unlock(m_Source, part, partSize, wrap, wrapSize);
    // The write position lands on the play position, as if the silence were data. Callers passing
    // FALSE keep it, so that late data overwrites the silence.
    if (iMoveWritePosition)
        m_WritePosition = (start + size) % m_BufferSize;
}

// Treats the source as a ring and writes the block whole or not at all. A refused block leaves the
// write position unchanged, so the same call can be repeated later.
ZMERROR ZMWaveSound::WriteDataToBuffer(const void *iData, int iSize) {
    if (!m_SoundManager || !m_Source)
        return kNoSource;
    const int buffer = m_BufferSize;
    const int play = m_SoundManager->GetPlayPosition(m_Source);
    // A block larger than the buffer cannot be held.
    if (!iData || iSize < 0 || iSize > buffer)
        return kBufferFull;
    // The first write has no earlier data to protect, so it skips the overlap checks and may fill
    // the whole buffer.
    if (m_WritePosition < 0) {
        m_WritePosition = 0;
    } else {
        const int end = m_WritePosition + iSize;
        // The block reaches the end of the ring. With a buffer of 1000, writing 300 bytes at 900
        // covers 900 to 999 and 0 to 199: a play position of 950 or 100 refuses it, 500 lets it
        // through.
        if (end >= buffer && (play >= m_WritePosition || play < end % buffer))
            return kBufferFull;
        // The block stays inside the ring. Writing 300 bytes at 200 is refused while playing at
        // 350 and accepted at 100 or 600. Equal positions count as a full ring, not an empty one.
        if (end < buffer && play >= m_WritePosition && end >= play)
            return kBufferFull;
    }
    void *part = nullptr, *wrap = nullptr;
    ZMDWORD partSize = 0, wrapSize = 0;
    if (m_SoundManager->Lock(m_Source, m_WritePosition, iSize, &part, &partSize, &wrap, &wrapSize, 0) !=
        ZMERR_OK)
        return kFailed;
    const BYTE *data = static_cast<const BYTE *>(iData);
    // The locked range comes in two parts when it crosses the end of the buffer; the second takes
    // the data that follows the first.
    if (part)
        std::memcpy(part, data, partSize);
    if (wrap)
        std::memcpy(wrap, data + partSize, wrapSize);
    m_SoundManager->Unlock(m_Source, part, partSize, wrap, wrapSize);
    m_WritePosition = (m_WritePosition + iSize) % buffer;
    return ZMERR_OK;
}

// Streaming.

BOOL ZMWaveSound::StreamCurrentBlock() {
    BYTE *data = nullptr;
    int size = 0;
    ZMERROR taken = kFailed;
    if (!CallReader([&](ZMSoundReader &iReader) { taken = iReader.GetDataBuffer(&data, &size); }))
        return FALSE;
    // After a refusal the reader still holds the block, so the next frame can fetch and write it
    // again. It is not added to m_DataWritten until it is really in the source.
    if (taken != ZMERR_OK || !data || size <= 0 || WriteDataToBuffer(data, size) != ZMERR_OK)
        return FALSE;
    m_DataWritten += size;
    return TRUE;
}

// Counts what was played since the last call, ends the sound once that passes its length, and
// otherwise decodes until the ring takes no more.
ZMERROR ZMWaveSound::UpdateStream() {
    if (!m_Source || !m_SoundReader || !m_SoundManager)
        return kNoSource;
    const int play = m_SoundManager->GetPlayPosition(m_Source);
    const int buffer = m_BufferSize;
    const int last = m_OldPlayPosition;
    // A smaller position than last time means the ring wrapped: with a buffer of 1000, going from
    // 900 to 100 counts 200 bytes. This holds as long as less than one whole buffer is played
    // between two calls.
    m_DataPlayed +=
        static_cast<unsigned>(play) >= static_cast<unsigned>(last) ? play - last : buffer - last + play;
    if (m_DataPlayed > m_DataLength) {
        if (IsPlaying())
            StopNow();
        return ZMERR_OK;
    }
    // Negative after a wrap; StreamStep takes the larger of this and a quarter of the buffer.
    const int advance = play - last;
    m_OldPlayPosition = play;
    // A waiting block is retried without decoding, because decoding further would lose it. New
    // blocks follow from the next call on.
    if (m_State & ZMWAVESOUND_STREAMBLOCKPENDING) {
        if (StreamCurrentBlock())
            m_State &= ~ZMWAVESOUND_STREAMBLOCKPENDING;
        return ZMERR_OK;
    }
    int failures = 0;
    // The usual end is a refused block, which sets the pending bit when the ring is full. The
    // source is tested each time because a reader exception or a stop inside the step can end it.
    while (m_Source && !(m_State & ZMWAVESOUND_STREAMBLOCKPENDING) && StreamStep(advance, failures)) {
    }
    return ZMERR_OK;
}

BOOL ZMWaveSound::StreamStep(int iAdvance, int &ioFailures) {
    int state = ZMSOUNDREADER_FAILED;
    if (!CallReader([&](ZMSoundReader &iReader) { state = iReader.Decode(); }))
        return FALSE;
    const int buffer = m_BufferSize;
    switch (state) {
    case ZMSOUNDREADER_DATAREADY:
        ioFailures = 0;
        // The source is tested because a reader that threw has taken it along, and then there is
        // no block to wait for.
        if (!StreamCurrentBlock() && m_Source)
            m_State |= ZMWAVESOUND_STREAMBLOCKPENDING;
        return TRUE;
    case ZMSOUNDREADER_NOTREADY: {
        FillSilence(FALSE);
        // No data has come yet, so writing will start a quarter into the buffer, behind silence.
        // That silence is counted as played, so the length grows by the same amount.
        if (m_WritePosition < 0) {
            m_DataLength += buffer / 4;
            m_WritePosition = buffer / 4;
            return FALSE;
        }
        int ahead = m_WritePosition - m_SoundManager->GetPlayPosition(m_Source);
        if (ahead <= 0)
            ahead += buffer;
        // Less than a tenth of the ring is left to play. With a buffer of 1000, playing at 300 and
        // writing at 350, the write position moves to 600 and 250 bytes are taken off the played
        // count, as they are silence and not sound.
        if (ahead < buffer / 10) {
            // Silence is played for the data that is late.
            const int skip = std::max(buffer / 4, iAdvance);
            m_WritePosition = (m_WritePosition + skip) % buffer;
            m_DataPlayed -= skip;
        }
        return FALSE;
    }
    case ZMSOUNDREADER_ENDOFDATA:
        if (!GetLoopMode()) {
            // The sound plays out what is buffered and then silence, refilled at each step, until
            // UpdateStream sees the played count pass the length and stops it.
            FillSilence(TRUE);
        } else {
            // The tail of the last pass is still in the ring, so the count goes below zero for a
            // while: with 100000 bytes written and 98000 played it becomes -2000 and reaches 0
            // when the new pass is heard. GetPlayedMs allows for this.
            m_DataPlayed -= m_DataWritten;
            m_DataWritten = 0;
            CallReader([](ZMSoundReader &iReader) {
                iReader.Seek(0);
                iReader.Play();
            });
        }
        return FALSE;
    default:
        // A reader that keeps failing ends the sound rather than the frame.
        if (++ioFailures < ZMWAVESOUND_MAXREADERFAILURES)
            return TRUE;
        StopNow();
        return FALSE;
    }
}

// Data.

ZMERROR ZMWaveSound::GetSoundFormat(ZMWaveFormat &oFormat) const {
    oFormat = m_WaveFormat;
    return ZMERR_OK;
}

int ZMWaveSound::GetPlayPosition() {
    return m_SoundManager && m_Source ? m_SoundManager->GetPlayPosition(m_Source) : 0;
}

// A sound whose format is not set has a byte rate of 0 and gives 0 rather than a division by zero.
int ZMWaveSound::BytesToMs(int iBytes) const {
    return m_WaveFormat.nAvgBytesPerSec
               ? static_cast<int>(static_cast<long long>(iBytes) * 1000 / m_WaveFormat.nAvgBytesPerSec)
               : 0;
}

// A whole sound is measured by the size of its source. A stream asks its reader, and falls back on
// the stored duration when the reader gives none or throws.
int ZMWaveSound::GetSoundLength() {
    if (!IsStreaming())
        return BytesToMs(m_BufferSize);
    int duration = 0;
    CallReader([&](ZMSoundReader &iReader) { duration = iReader.GetDuration(); });
    return duration < 1 ? m_Duration : duration;
}

int ZMWaveSound::GetPlayedMs() {
    if (!IsPlaying())
        return 0;
    if (!IsStreaming())
        return BytesToMs(GetPlayPosition());
    const int played = BytesToMs(m_DataPlayed);
    // Just after a loop restarts, the played count is negative while the old tail is heard; adding
    // the duration gives the time near the end of the pass.
    return played < 0 ? played + m_Duration : played;
}

// Bad arguments leave the current source in place, but once they are accepted the old source is
// gone even if the new one cannot be made. The type, format and size are stored on success.
ZMERROR ZMWaveSound::Create(ZM_WAVESOUND_TYPE iType, ZMWaveFormat *iFormat, int iSize) {
    if (!m_SoundManager || !iFormat || iSize < 1)
        return kFailed;
    ReleaseSource();
    m_Source = m_SoundManager->CreateSource(iType, iFormat, iSize, FALSE);
    if (!m_Source)
        return kFailed;
    m_WaveFormat = *iFormat;
    m_BufferSize = iSize;
    m_WritePosition = -1;
    m_State = (m_State & ~ZMWAVESOUND_TYPEMASK) | iType;
    return ZMERR_OK;
}

// The sound takes the reader over. It must not be the one already held, which is released before
// the new one is stored. No source is made and no format is read here.
ZMERROR ZMWaveSound::SetReader(ZMSoundReader *iReader) {
    if (m_Source && m_SoundManager)
        StopNow();
    Rewind();
    ReleaseReader();
    m_State |= ZMWAVESOUND_FILESTREAMED;
    m_SoundReader = iReader;
    return ZMERR_OK;
}

// Offset and size are in bytes of the source's buffer. Writing through the returned parts does not
// move the write position, and they must be given back through Unlock.
ZMERROR ZMWaveSound::Lock(ZMDWORD iOffset, ZMDWORD iSize, void **oPart1, ZMDWORD *oSize1, void **oPart2,
                          ZMDWORD *oSize2, ZMDWORD iFlags) {
    if (!m_SoundManager || !m_Source)
        return kFailed;
    return m_SoundManager->Lock(m_Source, iOffset, iSize, oPart1, oSize1, oPart2, oSize2, iFlags);
}

ZMERROR ZMWaveSound::Unlock(void *iPart1, ZMDWORD iSize1, void *iPart2, ZMDWORD iSize2) {
    if (!m_SoundManager || !m_Source)
        return kFailed;
    return m_SoundManager->Unlock(m_Source, iPart1, iSize1, iPart2, iSize2);
}
