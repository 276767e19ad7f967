#pragma once
// What the sound readers share: the information record, no options, the
// output wave format, and nothing to do to play, stop, pause or resume.

#include "engine/core/ZMPluginManager.h"
#include "engine/core/ZMSoundReader.h"

class ZMSoundReaderBase : public ZMSoundReader {
public:
    ZMSoundReaderBase(ZMPluginInfo *iInfo, ZMDWORD iFlags) : m_Info(iInfo), m_Flags(iFlags) {}
    ZMSoundReaderBase(const ZMSoundReaderBase &) = delete;
    ZMSoundReaderBase &operator=(const ZMSoundReaderBase &) = delete;

    void Release() override { delete this; }
    ZMPluginInfo *GetInfo() override { return m_Info; }
    ZMDWORD GetCapabilities() override { return m_Flags; }
    ZMERROR GetWaveFormat(ZMWaveFormat *oFormat) override {
        if (!oFormat)
            return ZMSOUNDREADER_FAILED;
        *oFormat = m_Format;
        return ZMERR_OK;
    }
    ZMERROR Play() override { return ZMERR_OK; }
    ZMERROR Stop() override { return ZMERR_OK; }
    ZMERROR Pause() override { return ZMERR_OK; }
    ZMERROR Resume() override { return ZMERR_OK; }

protected:
    // The channel counts and rates the sound buffers play.
    static constexpr int kMostChannels = 2;
    static constexpr int kLeastRate = 100;
    static constexpr int kMostRate = 200000;

    static bool IsPlayable(long long iChannels, long long iRate) {
        return iChannels >= 1 && iChannels <= kMostChannels && iRate >= kLeastRate && iRate <= kMostRate;
    }

    // The format of 16-bit samples decoded by the platform; false, leaving
    // the format as it was, for a sound the buffers cannot play.
    bool SetDecodedFormat(int iChannels, int iRate) {
        if (!IsPlayable(iChannels, iRate))
            return false;
        m_Format = {ZM_WAVE_FORMAT_PCM,
                    WORD(iChannels),
                    DWORD(iRate),
                    DWORD(iRate * iChannels * 2),
                    WORD(iChannels * 2),
                    16,
                    0};
        return true;
    }

    ZMWaveFormat m_Format = {};

private:
    ZMPluginInfo *m_Info;
    ZMDWORD m_Flags;
};
