// Get Sound Spectrum: the bands of the samples at the play cursor, and the
// mean level of the bands between two frequencies.

#include "blocks/sounds/SoundsBlocks.h"
#include "blocks/sounds/SoundsLibrary.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMTimeManager.h"
#include "engine/core/ZMWaveSound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The transform works on 2 to the power of this many samples, 1024 per channel.
constexpr int kOrder = 10;
constexpr int kSamples = 1 << kOrder;
// For real samples the upper half of the transform mirrors the lower one, so 512 bands reach from
// 0 up to half the sample rate.
constexpr int kBands = 512;
// Positions among the block's settings and locals, fixed by the order in which
// CreateGetSoundSpectrum declares them. The two must change together.
enum Local { kBandCount = 0, kTick = 1, kBand = 2 };

// The low byte of the level as a 32-bit integer.
BYTE LowByte(float iLevel) {
    // The clamp comes before the cast because converting a value outside the range of int32_t is
    // undefined. A level of 300.7 becomes 300 and then the byte 44.
    const double level = std::clamp(double(iLevel), -2147483648.0, 2147483647.0);
    return BYTE(uint32_t(int32_t(level)) & 0xFF);
}

float Sample(const BYTE *iBytes, int iBits) {
    if (iBits == 8)
        return float(iBytes[0]) + 127.0f;
    int16_t value;
    // Copied out, since reading the bytes through an int16_t pointer would break the aliasing
    // rules.
    std::memcpy(&value, iBytes, sizeof(value));
    return float(value) / 255.0f;
}

// The bytes locked at the play cursor, both parts in order; FALSE when the
// lock failed.
BOOL ReadAtCursor(ZMWaveSound *iSound, ZMDWORD iBytes, std::vector<BYTE> &oBytes) {
    // A range that runs past the end of the sound's buffer comes back in two parts; otherwise the
    // second part is absent.
    void *first = nullptr, *second = nullptr;
    ZMDWORD firstSize = 0, secondSize = 0;
    if (iSound->Lock(ZMDWORD(iSound->GetPlayPosition()), iBytes, &first, &firstSize, &second, &secondSize) !=
        ZMERR_OK)
        return FALSE;
    // Keeps the two parts together within the bytes asked for. For 4096 bytes, a first part of
    // 3000 leaves room for 1096 from the second.
    firstSize = std::min(firstSize, iBytes);
    secondSize = second ? std::min(secondSize, iBytes - firstSize) : 0;
    oBytes.assign(static_cast<BYTE *>(first), static_cast<BYTE *>(first) + firstSize);
    if (secondSize)
        oBytes.insert(oBytes.end(), static_cast<BYTE *>(second), static_cast<BYTE *>(second) + secondSize);
    iSound->Unlock(first, firstSize, second, secondSize);
    // A lock that yields fewer bytes than asked for counts as a failure too, so Analyse can index
    // the whole block without further checks.
    return oBytes.size() == iBytes;
}

// Splits the interleaved samples by channel, transforms each channel in place and folds the result
// into bytes. oBands is written at the very end, so on FALSE it holds nothing usable.
BOOL Analyse(ZMWaveSound *iSound, const ZMWaveFormat &iFormat, BYTE oBands[kSamples]) {
    const int channels = iFormat.nChannels == 2 ? 2 : 1;
    const int bytesPerSample = iFormat.wBitsPerSample / 8;
    // A 24-bit format gives 3 here and is refused before the sound is locked.
    if (bytesPerSample != 1 && bytesPerSample != 2)
        return FALSE;
    std::vector<BYTE> bytes;
    if (!ReadAtCursor(iSound, ZMDWORD(channels * bytesPerSample * kSamples), bytes))
        return FALSE;
    // The channels lie one after the other: in stereo the left samples fill 0 to 1023 and the
    // right ones 1024 to 2047. Sample 3 of the right channel, at 16 bits, is read from byte 14 and
    // stored at 1027.
    std::vector<float> real(size_t(kSamples) * channels), imaginary(real.size(), 0.0f);
    for (int i = 0; i < kSamples; ++i)
        for (int c = 0; c < channels; ++c)
            real[size_t(c) * kSamples + i] =
                Sample(&bytes[size_t(i * channels + c) * bytesPerSample], iFormat.wBitsPerSample);
    for (int c = 0; c < channels; ++c)
        ZMFFT(1, kOrder, &real[size_t(c) * kSamples], &imaginary[size_t(c) * kSamples]);
    // Stereo scales the sum of two channels by 128 where mono scales one by 255, so both land on
    // nearly the same level: 0.5 gives 127 in mono, and 0.5 in both channels gives 128.
    for (int i = 0; i < kSamples; ++i)
        oBands[i] = channels == 1 ? LowByte(std::fabs(real[i]) * 255.0f)
                                  : LowByte((std::fabs(real[i]) + std::fabs(real[kSamples + i])) * 128.0f);
    return TRUE;
}

// Refreshes the stored bands at most once per frame, then averages those between the two
// frequencies. The early returns leave the output as it was, though "Out" has already been
// switched on.
int GetSoundSpectrum(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMPassThrough(block);
    ZMWaveSound *sound = ZMBlockTarget(block);
    if (!sound)
        return ZMBR_OK;
    const int start = ZMReadInput(block, 0, 0);
    const int end = ZMReadInput(block, 1, 44100);
    ZMWaveFormat format;
    sound->GetSoundFormat(format);
    // A sound without a rate has no bands.
    if (start >= end || format.nSamplesPerSec == 0)
        return ZMBR_OK;
    ZMTimeManager *time = iContext.Context ? iContext.Context->GetTimeManager() : nullptr;
    const int frame = time ? time->m_FrameNumber : 0;
    int tick = 0;
    block->GetLocalParameterValue(kTick, &tick);
    if (tick != frame) {
        // Stored before the analysis, so a failed one is not tried again in the same frame and the
        // bands of the last success stay in use.
        block->SetLocalParameterValue(kTick, &frame);
        BYTE bands[kSamples];
        if (Analyse(sound, format, bands))
            block->SetLocalParameterValue(kBand, bands, kSamples);
    }
    const BYTE *bands = static_cast<const BYTE *>(block->GetLocalParameterReadDataPtr(kBand));
    const ZMParameterLocal *local = block->GetLocalParameter(kBand);
    // Bounds the walk by what the local really holds; with no data it is 0 and the sum stays 0.
    const int held = bands && local ? std::min(local->GetDataSize(), kSamples) : 0;
    const double half = format.nSamplesPerSec * 0.5;
    // At 44100 samples a second, 1000 to 2000 Hz gives lo 23 and hi 46, which the next lines turn
    // into the bands 24 to 46.
    int lo = int(kBands * double(start) / half);
    int hi = int(kBands * double(end) / half);
    // Equal ends still cover one band: 23 and 23 become the range from 24 up to, but not
    // including, 25.
    hi = hi == lo ? lo + 2 : hi + 1;
    // With a start of 0 this skips band 0, the constant part of the signal. A negative start is
    // raised to 0 so the index stays inside the buffer.
    lo = std::max(lo + 1, 0);
    float sum = 0;
    for (int i = lo; i < std::min({hi, kBands, held}); ++i)
        sum += bands[i] / 255.0f;
    // With both frequencies negative, say -2000 and -1000, hi ends below lo; the test then gives 0
    // in place of a division by a negative width.
    float value = hi > lo ? sum / float(hi - lo) : 0.0f;
    block->SetOutputParameterValue(0, &value);
    return ZMBR_OK;
}

ZMERROR CreateGetSoundSpectrum(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = ZMCreateBehaviorPrototype("Get Sound Spectrum");
    prototype->DeclareInput("In");
    prototype->DeclareOutput("Out");
    prototype->DeclareInParameter("Start Frequency", GUID_INT, "0");
    prototype->DeclareInParameter("End Frequency", GUID_INT, "44100");
    prototype->DeclareOutParameter("Value", GUID_PERCENTAGE, "0%");
    prototype->DeclareSetting("Band Count", GUID_INT, "128");
    prototype->DeclareLocalParameter("Tick", GUID_INT, "0");
    prototype->DeclareLocalParameter("Band", GUID_VOIDBUF);
    prototype->SetBehaviorFlags(kTargetable);
    prototype->SetFlags(1);
    prototype->SetFunction(GetSoundSpectrum);
    *oPrototype = prototype;
    return ZMERR_OK;
}

} // namespace

// Transforms 2 to the power of iOrder values in place; both arrays must hold that many. Direction
// 1 is the forward transform and divides by the length, other values run it backwards without
// scaling.
int ZMFFT(int iDirection, int iOrder, float *ioReal, float *ioImaginary) {
    const int n = 1 << iOrder;
    // Puts the values in bit-reversed order, with j as the reversed i. Swapping when i < j handles
    // a pair once: for 8 values, 1 and 4 change places at i = 1 and are left alone at i = 4. The
    // loop must stop before n - 1, where j has all its bits set and the inner loop would never
    // end.
    for (int i = 0, j = 0; i < n - 1; ++i) {
        if (i < j) {
            std::swap(ioReal[i], ioReal[j]);
            std::swap(ioImaginary[i], ioImaginary[j]);
        }
        int k = n >> 1;
        // Adds one to j from the top bit down: set bits are cleared until a clear one is found,
        // which is then set.
        while (k <= j) {
            j -= k;
            k >>= 1;
        }
        j += k;
    }
    double c1 = -1.0, c2 = 0.0;
    for (int stage = 0, l2 = 1; stage < iOrder; ++stage) {
        const int l1 = l2;
        l2 <<= 1;
        double u1 = 1.0, u2 = 0.0;
        for (int j = 0; j < l1; ++j) {
            // Visits the pairs that share the current factor u; each stage doubles the distance
            // between the members of a pair.
            for (int i = j; i < n; i += l2) {
                const int i1 = i + l1;
                const double t1 = u1 * ioReal[i1] - u2 * ioImaginary[i1];
                const double t2 = u1 * ioImaginary[i1] + u2 * ioReal[i1];
                // The partner is written first because it needs the old value at i.
                ioReal[i1] = float(ioReal[i] - t1);
                ioImaginary[i1] = float(ioImaginary[i] - t2);
                ioReal[i] = float(ioReal[i] + t1);
                ioImaginary[i] = float(ioImaginary[i] + t2);
            }
            // Held in z because the new u2 still needs the old u1.
            const double z = u1 * c1 - u2 * c2;
            u2 = u1 * c2 + u2 * c1;
            u1 = z;
        }
        // Half-angle formulas give the next stage's rotation. The sine is taken first, as it needs
        // the cosine that is about to be replaced.
        c2 = std::sqrt((1.0 - c1) / 2.0);
        if (iDirection == 1)
            c2 = -c2;
        c1 = std::sqrt((1.0 + c1) / 2.0);
    }
    if (iDirection == 1)
        for (int i = 0; i < n; ++i) {
            ioReal[i] /= float(n);
            ioImaginary[i] /= float(n);
        }
    return 1;
}

ZMObjectDeclaration *ZMDeclareGetSoundSpectrum() {
    return ZMDeclareSoundBlock("Get Sound Spectrum", ZMGUID(0x47082a75, 0x112b7c1b), "Sounds/Processing",
                               kSoundClass, "Performs sound spectrum analysis.", CreateGetSoundSpectrum);
}
