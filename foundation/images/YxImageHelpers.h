#pragma once
// Small routines around the blit engine: halving a 32-bit image for the next
// texture level, 16.16 fixed point for resampling, default masks, bump maps
// and the quantizer's sampling factor. They keep no state but that factor
// and take no lock.

#include "foundation/images/YxPixelFormat.h"
#include "foundation/math/YxVector.h"

// A 16.16 fixed-point number: integer part in the high 16 bits, fraction in
// units of 1/65536 in the low 16 bits.
class YxFixed16 {
public:
    YxFixed16() = default;

    void Clear() { m_Value = 0; }
    void SetValue(int value) { m_Value = value; }
    void SetInteger(int n) { m_Value = static_cast<int>(static_cast<DWORD>(n) << 16); }
    // (n << 16) / d, truncating toward zero; n << 16 must fit in 32 bits.
    void SetRatio(int n, int d) { m_Value = static_cast<int>((static_cast<int64_t>(n) << 16) / d); }
    int Fraction() const { return m_Value & 0xFFFF; }
    int ScaleFraction(int n) const { return n * Fraction(); }
    int ScaleComplement(int n) const { return n * (65536 - Fraction()); }
    // Each byte: (c1 * (65536 - f) + c2 * f) >> 16, f the fraction.
    DWORD Blend(DWORD c1, DWORD c2) const {
        const DWORD f = static_cast<DWORD>(Fraction());
        DWORD result = 0;
        for (int shift = 0; shift < 32; shift += 8)
            result |= ((((c1 >> shift) & 0xFF) * (65536 - f) + ((c2 >> shift) & 0xFF) * f) >> 16) << shift;
        return result;
    }
    void Add(const YxFixed16 &other) { m_Value += other.m_Value; }
    void SumInto(YxFixed16 &out, const YxFixed16 &other) const { out.m_Value = other.m_Value + m_Value; }
    short IntegerPart() const { return static_cast<short>(m_Value >> 16); }
    int Value() const { return m_Value; }

private:
    int m_Value = 0;
};

// Two caller-defined words followed by two descriptions (both cleared, Size 52).
struct YxImageDescPair {
    DWORD Data0;
    DWORD Data1;
    YxImageDesc First;
    YxImageDesc Second;

    YxImageDescPair() {}
};

// Writes the next smaller level of a 32-bit image into dst, packed: each
// pixel is the truncated average of a 2x2 block (of a pair when a side is 1);
// an odd last row or column is dropped. A 1x1 image writes nothing.
void YxHalveImage32(const YxImageDesc &src, BYTE *dst);

// Masks for a depth: 15 and 16 bits give 5-5-5, 24 and 32 bits 8-8-8, with
// alpha 0xFF000000 at 32. Other depths keep their masks.
void YxSetDefaultMasks(YxImageDesc &desc);

// Turns a 32-bit height image (height in the lowest byte) into a bump map in
// place: byte 0 the luminance (127 where dark, else 63), byte 1 the vertical
// and byte 2 the horizontal height difference, neighbours wrapping around.
// Returns 1, or 0 when the image is not a 32-bit image it can walk.
int YxConvertToBumpMap(YxImageDesc &desc);

// Packs a unit normal and a height (0 to 1) into a 32-bit pixel: each
// coordinate maps to 127 * c + 128, the height to 255 * height in the top
// byte. The parts are added, not masked: a value outside 0..255 carries.
DWORD YxNormalToColor(const YxVector &normal, float height);

// Pixels sampled by the colour quantizer: one in this many (15 after start-up).
int YxGetQuantizerSamplingFactor();
void YxSetQuantizerSamplingFactor(int factor);

// Ordering predicate for sorts: *a < *b.
BOOL YxCompareInts(const int *a, const int *b);
