/*
 * Converts, copies and re-alphas pixels one row at a time, and installs these row routines as
 * function pointers in a YxBlitTables. A routine takes all its input from the YxBlitContext: row
 * pointers, the two image descriptions, channel moves and alpha masks, which the caller sets
 * before the call. Pixel sizes and conversions are template arguments, so the inner loops do not
 * decide on formats. The three fill functions write some of the same slots, so the base set goes
 * in first, the second over it and the packed one last.
 */
#include "foundation/images/YxBlitRows.h"

#include "foundation/images/YxQuantizer.h"

#include <cstring>
#include <emmintrin.h>

namespace {

// Copying into a zeroed DWORD leaves zeros above a 1- to 3-byte pixel on little-endian x86. memcpy
// also accepts addresses that are not DWORD aligned, which 3-byte pixels often have.
template <int N> DWORD ReadPixel(const BYTE *p) {
    DWORD v = 0;
    memcpy(&v, p, N);
    return v;
}

// Stores exactly the low N bytes, so a 3-byte pixel leaves the first byte of its neighbour, or the
// byte past the row's end, alone.
template <int N> void WritePixel(BYTE *p, DWORD v) {
    memcpy(p, &v, N);
}

// Zero is split off because shifting a 32-bit value left by 32 is undefined.
DWORD RotateRight(DWORD v, DWORD n) {
    n &= 31;
    return n ? (v >> n) | (v << (32 - n)) : v;
}

// Masks and shift amounts of the four channels, taken once a row.
struct ChannelMoves {
    DWORD source[4];
    DWORD destination[4];
    DWORD right[4];
    DWORD left[4];
    DWORD rotation[4];

    // Cutting the amounts to 0..31 keeps the shifts in Shift and RotateRight defined whatever the
    // context holds.
    explicit ChannelMoves(const YxBlitContext &c) {
        const YxImageDesc &s = c.SourceDesc;
        const YxImageDesc &d = c.DestinationDesc;
        const DWORD sm[4] = {s.RedMask, s.GreenMask, s.BlueMask, s.AlphaMask};
        const DWORD dm[4] = {d.RedMask, d.GreenMask, d.BlueMask, d.AlphaMask};
        for (int k = 0; k < 4; ++k) {
            source[k] = sm[k];
            destination[k] = dm[k];
            right[k] = c.RightShift[k] & 31;
            left[k] = c.LeftShift[k] & 31;
            rotation[k] = c.Rotation[k] & 31;
        }
    }

    // Lines every channel up at its highest bit by shifts; the source masks
    // apply only when masked is set.
    DWORD Shift(DWORD v, bool masked) const {
        DWORD out = 0;
        for (int k = 0; k < 4; ++k)
            out |= (((masked ? v & source[k] : v) >> right[k]) << left[k]) & destination[k];
        return out;
    }
    // One rotation stands in for a shift either way: rotating right by 16 also moves a low field
    // up by 16, taking 0x000000FF to 0x00FF0000. The destination mask drops whatever lands outside
    // the channel. The source is not masked, so a destination field wider than the source's takes
    // in neighbouring bits.
    DWORD Rotate(DWORD v) const {
        DWORD out = 0;
        for (int k = 0; k < 4; ++k)
            out |= RotateRight(v, rotation[k]) & destination[k];
        return out;
    }
};

// The destination's width sets the pixel count, so the source row must hold at least that many
// pixels.
int RowWidth(const YxBlitContext &c) {
    return c.DestinationDesc.Width;
}

// Narrow sources mask each channel before moving it; 3- and 4-byte sources
// move the whole value, so neighbouring bits come along when widening.
template <int SB, int DB> void ShiftRow(YxBlitContext &c) {
    const ChannelMoves moves(c);
    const BYTE *s = c.Source;
    BYTE *d = c.Destination;
    for (int x = RowWidth(c); x > 0; --x, s += SB, d += DB)
        WritePixel<DB>(d, moves.Shift(ReadPixel<SB>(s), SB <= 2));
}

template <int DB> void RotateRow(YxBlitContext &c) {
    const ChannelMoves moves(c);
    const BYTE *s = c.Source;
    BYTE *d = c.Destination;
    for (int x = RowWidth(c); x > 0; --x, s += 4, d += DB)
        WritePixel<DB>(d, moves.Rotate(ReadPixel<4>(s)));
}

// Indices are read most significant bits first.
template <int BITS> DWORD IndexAt(const BYTE *row, int x) {
    if constexpr (BITS == 8) {
        return row[x];
    } else {
        constexpr int perByte = 8 / BITS;
        // With 4 bits, x = 3 lies in byte 1 with shift 8 - 4 * 2 = 0, the low half. With 1 bit, x
        // = 10 lies in byte 1 with shift 8 - 3 = 5.
        const int shift = 8 - BITS * (x % perByte + 1);
        return (row[x / perByte] >> shift) & ((1u << BITS) - 1);
    }
}

// Indexed source into a 4-byte destination. Indices past the colour map's
// entries give a zero entry instead of reading beyond it.
template <int BITS, int ENTRY> void IndexedRow(YxBlitContext &c) {
    const ChannelMoves moves(c);
    const BYTE *map = c.SourceDesc.ColorMap;
    // A count that is not positive becomes 0, so the unsigned comparison below turns down every
    // index rather than seeing a huge limit.
    const DWORD entries = c.SourceDesc.ColorMapEntries > 0 ? c.SourceDesc.ColorMapEntries : 0;
    const int width = RowWidth(c);
    for (int x = 0; x < width; ++x) {
        const DWORD index = IndexAt<BITS>(c.Source, x);
        const DWORD entry = index < entries ? ReadPixel<ENTRY>(map + index * ENTRY) : 0;
        WritePixel<4>(c.Destination + 4 * x, moves.Shift(entry, false));
    }
}

// 4-byte source into an 8-bit destination with 4-byte entries: the nearest
// colour of the palette just built.
void QuantizeRow(YxBlitContext &c) {
    // The searches use the quantizer state left by PrepareColorMap, which must have run for this
    // blit before its first row.
    const ChannelMoves moves(c);
    const BYTE *s = c.Source;
    const int width = RowWidth(c);
    for (int x = 0; x < width; ++x, s += 4) {
        const DWORD v = ReadPixel<4>(s);
        const int red =
            static_cast<int>(RotateRight(v, moves.rotation[YX_BLIT_RED]) & moves.destination[YX_BLIT_RED]);
        const int green = static_cast<int>(RotateRight(v, moves.rotation[YX_BLIT_GREEN]) &
                                           moves.destination[YX_BLIT_GREEN]);
        const int blue =
            static_cast<int>(RotateRight(v, moves.rotation[YX_BLIT_BLUE]) & moves.destination[YX_BLIT_BLUE]);
        c.Destination[x] = static_cast<BYTE>(YxQuantizerSearch(red, green, blue));
    }
}

// Indexed destinations the engine writes no pixels into.
void NoPixelsRow(YxBlitContext &) {}

// memmove allows the two rows to overlap or to be the same memory.
void CopyRow(YxBlitContext &c) {
    memmove(c.Destination, c.Source, static_cast<size_t>(c.DestinationDesc.BitsPerPixel) * RowWidth(c) / 8);
}

// Reads each pixel back and replaces its alpha bits only. With an inverse mask of 0xFFFF7FFF and
// an alpha value of 0x8000, the 2-byte pixel 0x1234 becomes 0x9234.
template <int B> void SetAlphaRow(YxBlitContext &c) {
    BYTE *d = c.Destination;
    for (int x = RowWidth(c); x > 0; --x, d += B)
        WritePixel<B>(d, (ReadPixel<B>(d) & c.InverseAlphaMask) | c.AlphaValue);
}

// Repeats the low B bytes of a value across a 64-bit word.
template <int B> uint64_t Repeated(DWORD value) {
    // The cut matters for inverted masks: ~0x8000 is 0xFFFF7FFF, whose upper half would otherwise
    // be ORed into the next pixel's copy. For B = 2 the result is 0x7FFF7FFF7FFF7FFF. The 1 is 64
    // bits wide because B = 4 shifts it by 32.
    const uint64_t pixel = value & ((uint64_t{1} << (8 * B)) - 1);
    uint64_t word = 0;
    for (int k = 0; k < 8 / B; ++k)
        word |= pixel << (8 * B * k);
    return word;
}

// Two 32-bit words a step: 8, 4 or 2 pixels of 1, 2 or 4 bytes.
template <int B> void SetAlphaWideRow(YxBlitContext &c) {
    const uint64_t keep = Repeated<B>(c.InverseAlphaMask);
    const uint64_t alpha = Repeated<B>(c.AlphaValue);
    // B has to divide 8, or a step would end inside a pixel; this is why no 3-byte version is
    // installed.
    constexpr int perStep = 8 / B;
    BYTE *d = c.Destination;
    int x = RowWidth(c);
    for (; x >= perStep; x -= perStep, d += 8) {
        uint64_t word;
        memcpy(&word, d, 8);
        word = (word & keep) | alpha;
        memcpy(d, &word, 8);
    }
    // Handles what is left of the row. Eleven 2-byte pixels take two steps of four and then three
    // single ones, so nothing past the row is read or written.
    for (; x > 0; --x, d += B)
        WritePixel<B>(d, (ReadPixel<B>(d) & c.InverseAlphaMask) | c.AlphaValue);
}

// Source here is a row of alpha bytes, one for each pixel, not a row of pixels. Masking the
// shifted byte keeps it from spilling into the colour bits.
template <int B> void CopyAlphaRow(YxBlitContext &c) {
    const DWORD mask = c.DestinationDesc.AlphaMask;
    const int shift = YxGetBitShift(mask);
    BYTE *d = c.Destination;
    const int width = RowWidth(c);
    for (int x = 0; x < width; ++x, d += B)
        WritePixel<B>(d, (ReadPixel<B>(d) & c.InverseAlphaMask) |
                             ((static_cast<DWORD>(c.Source[x]) << shift) & mask));
}

// ApplyAlpha calls its routine without a null check, so the 3-byte slots need a routine that does
// nothing.
void NoAlphaRow(YxBlitContext &) {}

// CONVERT is a template argument rather than a run-time pointer, so the compiler can inline it
// into the loop.
template <int BYTES_OUT, DWORD (*CONVERT)(DWORD)> void Argb8888Row(YxBlitContext &c) {
    const BYTE *s = c.Source;
    BYTE *d = c.Destination;
    for (int x = RowWidth(c); x > 0; --x, s += 4, d += BYTES_OUT)
        WritePixel<BYTES_OUT>(d, CONVERT(ReadPixel<4>(s)));
}

// The OR overrides whatever the unused top byte of the source held.
DWORD WithOpaqueAlpha(DWORD v) {
    return v | 0xFF000000u;
}
DWORD Unchanged(DWORD v) {
    return v;
}
// Keeps the top 5, 6 and 5 bits of red, green and blue, without rounding. 0xFF8040C0 gives 0x8000
// | 0x0200 | 0x0018 = 0x8218.
DWORD ToRgb565(DWORD v) {
    return ((v >> 8) & 0xF800) | ((v >> 5) & 0x7E0) | ((v >> 3) & 0x1F);
}
DWORD ToRgb555(DWORD v) {
    return ((v >> 9) & 0x7C00) | ((v >> 6) & 0x3E0) | ((v >> 3) & 0x1F);
}
// Only the top alpha bit survives: alpha 0x80 and above sets bit 15, anything lower clears it.
DWORD ToArgb1555(DWORD v) {
    return ToRgb555(v) | ((v >> 16) & 0x8000);
}
// Keeps the upper four bits of each channel, so 0xFF8040C0 becomes 0xF84C.
DWORD ToArgb4444(DWORD v) {
    return ((v >> 16) & 0xF000) | ((v >> 12) & 0xF00) | ((v >> 8) & 0xF0) | ((v >> 4) & 0xF);
}

void Rgb888ToArgb8888Row(YxBlitContext &c) {
    Argb8888Row<4, WithOpaqueAlpha>(c);
}

void Rgb24ToArgb8888Row(YxBlitContext &c) {
    const BYTE *s = c.Source;
    BYTE *d = c.Destination;
    for (int x = RowWidth(c); x > 0; --x, s += 3, d += 4) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = 0xFF;
    }
}

// Both layouts use 4 bytes a pixel, so the row is copied whole and the alpha byte travels along in
// the unused one.
void Argb8888ToRgb888Row(YxBlitContext &c) {
    memmove(c.Destination, c.Source, static_cast<size_t>(RowWidth(c)) * 4);
}
// Needs no conversion, since writing just the low three bytes already drops alpha.
void Argb8888ToRgb24Row(YxBlitContext &c) {
    Argb8888Row<3, Unchanged>(c);
}
void Argb8888ToRgb565Row(YxBlitContext &c) {
    Argb8888Row<2, ToRgb565>(c);
}
void Argb8888ToRgb555Row(YxBlitContext &c) {
    Argb8888Row<2, ToRgb555>(c);
}
void Argb8888ToArgb1555Row(YxBlitContext &c) {
    Argb8888Row<2, ToArgb1555>(c);
}
void Argb8888ToArgb4444Row(YxBlitContext &c) {
    Argb8888Row<2, ToArgb4444>(c);
}

// Packed-integer forms: eight pixels a step, the rest one by one with the
// plain conversion, same results.
__m128i Field(__m128i v, int shift, int mask) {
    // The shift is logical and works on each 32-bit lane by itself, so a set alpha bit is not
    // smeared downwards.
    return _mm_and_si128(_mm_srli_epi32(v, shift), _mm_set1_epi32(mask));
}

// Uses the same shifts and masks as ToRgb565. The two must change together, or the last pixels of
// a row would differ from the rest. The masks also keep each lane below 65536, as NarrowTo16
// requires.
__m128i Packed565(__m128i v) {
    return _mm_or_si128(_mm_or_si128(Field(v, 8, 0xF800), Field(v, 5, 0x7E0)), Field(v, 3, 0x1F));
}
__m128i Packed555(__m128i v) {
    return _mm_or_si128(_mm_or_si128(Field(v, 9, 0x7C00), Field(v, 6, 0x3E0)), Field(v, 3, 0x1F));
}
__m128i Packed1555(__m128i v) {
    return _mm_or_si128(Packed555(v), Field(v, 16, 0x8000));
}
__m128i Packed4444(__m128i v) {
    return _mm_or_si128(_mm_or_si128(Field(v, 16, 0xF000), Field(v, 12, 0xF00)),
                        _mm_or_si128(Field(v, 8, 0xF0), Field(v, 4, 0xF)));
}

// Narrows eight 32-bit values below 65536 to 16 bits each.
__m128i NarrowTo16(__m128i low, __m128i high) {
    // _mm_packs_epi32 saturates as signed, so 0xF800 would be clamped to 0x7FFF. Subtracting
    // 0x8000 first gives 0x7800, which fits, and flipping the top bit afterwards restores 0xF800.
    const __m128i bias = _mm_set1_epi32(0x8000);
    const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(low, bias), _mm_sub_epi32(high, bias));
    return _mm_xor_si128(packed, _mm_set1_epi16(static_cast<short>(0x8000)));
}

// PACKED and PLAIN must be the same conversion. Each step reads 32 source bytes and writes 16,
// with unaligned loads and stores because row addresses need not be multiples of 16.
template <__m128i (*PACKED)(__m128i), DWORD (*PLAIN)(DWORD)> void PackedTo16Row(YxBlitContext &c) {
    const BYTE *s = c.Source;
    BYTE *d = c.Destination;
    int x = RowWidth(c);
    for (; x >= 8; x -= 8, s += 32, d += 16) {
        const __m128i low = PACKED(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s)));
        const __m128i high = PACKED(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 16)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d), NarrowTo16(low, high));
    }
    // A width of 19 takes two steps of eight and leaves three pixels to this loop; rows under
    // eight pixels are done here entirely.
    for (; x > 0; --x, s += 4, d += 2)
        WritePixel<2>(d, PLAIN(ReadPixel<4>(s)));
}

// General is indexed by source layout, then destination layout; for direct colour the code is
// bytes per pixel minus one.
template <int SB> void FillShiftRows(YxBlitTables &t) {
    t.General[SB - 1][0] = ShiftRow<SB, 1>;
    t.General[SB - 1][1] = ShiftRow<SB, 2>;
    t.General[SB - 1][2] = ShiftRow<SB, 3>;
    t.General[SB - 1][3] = ShiftRow<SB, 4>;
}

// These codes must agree with LayoutCode in the blitter. Each depth has two neighbouring codes,
// the odd one for 4-byte colour map entries.
constexpr int kIndexed1 = 4;
constexpr int kIndexed4 = 6;
constexpr int kIndexed8 = 8;
constexpr int kIndexedOther = 10;
constexpr int kFourByteEntries = 1;

} // namespace

void YxFillBaseBlitRows(YxBlitTables &t) {
    FillShiftRows<1>(t);
    FillShiftRows<2>(t);
    FillShiftRows<3>(t);
    FillShiftRows<4>(t);
    t.General[kIndexed1][3] = IndexedRow<1, 3>;
    t.General[kIndexed1 + kFourByteEntries][3] = IndexedRow<1, 4>;
    t.General[kIndexed4][3] = IndexedRow<4, 3>;
    t.General[kIndexed4 + kFourByteEntries][3] = IndexedRow<4, 4>;
    t.General[kIndexed8][3] = IndexedRow<8, 3>;
    t.General[kIndexed8 + kFourByteEntries][3] = IndexedRow<8, 4>;
    t.General[kIndexedOther][3] = IndexedRow<2, 3>;
    t.General[kIndexedOther + kFourByteEntries][3] = IndexedRow<2, 4>;
    // A routine that does nothing, unlike a null slot, lets Blit go on to PrepareColorMap, so the
    // destination's palette can still be filled.
    for (int code = kIndexed1; code <= kIndexedOther + kFourByteEntries; ++code)
        t.General[3][code] = NoPixelsRow;
    // Has to follow the loop, which would otherwise overwrite this slot.
    t.General[3][kIndexed8 + kFourByteEntries] = QuantizeRow;

    t.SetAlpha[0] = SetAlphaRow<1>;
    t.SetAlpha[1] = SetAlphaRow<2>;
    t.SetAlpha[2] = NoAlphaRow;
    t.SetAlpha[3] = SetAlphaRow<4>;
    t.CopyAlpha[0] = CopyAlphaRow<1>;
    t.CopyAlpha[1] = CopyAlphaRow<2>;
    t.CopyAlpha[2] = NoAlphaRow;
    t.CopyAlpha[3] = CopyAlphaRow<4>;

    t.Copy = CopyRow;
    t.Special[_32_RGB888][_32_ARGB8888] = Rgb888ToArgb8888Row;
    t.Special[_24_RGB888][_32_ARGB8888] = Rgb24ToArgb8888Row;
}

// Replaces the shifting routines for 4-byte sources and the pixel-by-pixel set-alpha ones.
// SetAlpha[2] and CopyAlpha are not written here and keep their base entries, so the base set must
// already be in place.
void YxFillSecondBlitRows(YxBlitTables &t) {
    t.General[3][0] = RotateRow<1>;
    t.General[3][1] = RotateRow<2>;
    t.General[3][2] = RotateRow<3>;
    t.General[3][3] = RotateRow<4>;
    t.SetAlpha[0] = SetAlphaWideRow<1>;
    t.SetAlpha[1] = SetAlphaWideRow<2>;
    t.SetAlpha[3] = SetAlphaWideRow<4>;

    t.Special[_32_ARGB8888][_32_RGB888] = Argb8888ToRgb888Row;
    t.Special[_32_ARGB8888][_24_RGB888] = Argb8888ToRgb24Row;
    t.Special[_32_ARGB8888][_16_RGB565] = Argb8888ToRgb565Row;
    t.Special[_32_ARGB8888][_16_RGB555] = Argb8888ToRgb555Row;
    t.Special[_32_ARGB8888][_16_ARGB1555] = Argb8888ToArgb1555Row;
    t.Special[_32_ARGB8888][_16_ARGB4444] = Argb8888ToArgb4444Row;
}

// Takes over four slots that YxFillSecondBlitRows also writes, and so must run after it.
void YxFillPackedBlitRows(YxBlitTables &t) {
    t.Special[_32_ARGB8888][_16_RGB565] = PackedTo16Row<Packed565, ToRgb565>;
    t.Special[_32_ARGB8888][_16_RGB555] = PackedTo16Row<Packed555, ToRgb555>;
    t.Special[_32_ARGB8888][_16_ARGB1555] = PackedTo16Row<Packed1555, ToArgb1555>;
    t.Special[_32_ARGB8888][_16_ARGB4444] = PackedTo16Row<Packed4444, ToArgb4444>;
}
