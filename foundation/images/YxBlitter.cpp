/*
 * Picks a row routine for a pair of image descriptions and runs it over the rows of a blit, a
 * field blit or an alpha change. ChooseRoutine copies both descriptions into the shared m_Context
 * and looks for a plain copy, then a special conversion, then a general one by layout. The callers
 * then build a palette if the destination needs one, point the context at each row and call the
 * routine. Context, tables and intermediate buffer belong to the single instance, so the work runs
 * under m_Lock. Requests that cannot be served return without drawing and without an error.
 */
#include "foundation/images/YxBlitter.h"

#include "foundation/images/YxBlitRows.h"
#include "foundation/images/YxImageHelpers.h"
#include "foundation/images/YxQuantizer.h"
#include "foundation/images/YxResample.h"
#include "foundation/system/YxProcessor.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

bool IsCompressed(YX_PIXELFORMAT format) {
    return format >= _DXT1 && format <= _DXT5;
}

// Guards the indexing of the Special table, so values below 1 must fail as well.
bool IsStandard(YX_PIXELFORMAT format) {
    return format >= 1 && format <= YX_LAST_STANDARD_PIXELFORMAT;
}

// The layout code of the routine tables, or -1 for a layout without routines.
int LayoutCode(const YxImageDesc &desc) {
    // A non-zero entry size marks an indexed image. An 8-bit image with 4-byte entries gets 8 + 1
    // = 9, while a 24-bit image without a map gets 24 / 8 - 1 = 2.
    if (desc.BytesPerColorEntry != 0) {
        if ((desc.BytesPerColorEntry != 3 && desc.BytesPerColorEntry != 4) || desc.BitsPerPixel == 0 ||
            !desc.ColorMap)
            return -1;
        const int entries = desc.BytesPerColorEntry == 4 ? 1 : 0;
        switch (desc.BitsPerPixel) {
        case 1:
            return 4 + entries;
        case 4:
            return 6 + entries;
        case 8:
            return 8 + entries;
        default:
            return 10 + entries;
        }
    }
    switch (desc.BitsPerPixel) {
    case 8:
    case 16:
    case 24:
    case 32:
        return desc.BitsPerPixel / 8 - 1;
    default:
        return -1;
    }
}

// Shifts that line each channel up at its highest bit.
void ComputeChannelMoves(YxBlitContext &c) {
    const YxImageDesc &s = c.SourceDesc;
    const YxImageDesc &d = c.DestinationDesc;
    const DWORD sourceMasks[4] = {s.RedMask, s.GreenMask, s.BlueMask, s.AlphaMask};
    const DWORD destinationMasks[4] = {d.RedMask, d.GreenMask, d.BlueMask, d.AlphaMask};
    for (int k = 0; k < 4; ++k) {
        const int top = YxGetMaskTop(sourceMasks[k]);
        const int wanted = YxGetMaskTop(destinationMasks[k]);
        // Only the distance between the two top bits counts. Red going from 0x00FF0000 to 0xF800
        // moves right by 8, and its rotation is 8 too.
        if (top >= wanted) {
            c.RightShift[k] = top - wanted;
            c.LeftShift[k] = 0;
            c.Rotation[k] = top - wanted;
        } else {
            // A move to the left becomes a rotation right by the rest of 32. From 0x000000FF to
            // 0x00FF0000 the left shift is 16 and the rotation is -16 + 32 = 16.
            c.RightShift[k] = 0;
            c.LeftShift[k] = wanted - top;
            c.Rotation[k] = top - wanted + 32;
        }
    }
}

// A record with a Size this version does not know gets nothing of it: the
// copy stays cleared, so no pointer of an earlier call survives in it.
void CopyDescription(YxImageDesc &copy, const YxImageDesc &desc) {
    copy = YxImageDesc();
    copy = desc;
}

// The row number is widened before the multiplication, so on 64-bit builds a large image does not
// overflow an int offset.
BYTE *RowOf(const YxImageDesc &desc, int y) {
    return desc.Image + static_cast<ptrdiff_t>(y) * desc.BytesPerLine;
}

bool HasPixels(const YxImageDesc &desc) {
    return desc.Image && desc.Width > 0 && desc.Height > 0;
}

} // namespace

// The instance is built on first use, and C++ runs that initialisation once even when several
// threads arrive together.
YxBlitter &YxBlitter::Instance() {
    static YxBlitter blitter;
    return blitter;
}

// Blits work before the library start-up ran; the start-up then adds the
// packed-integer routines the detected processor supports.
YxBlitter::YxBlitter() {
    YxFillBaseBlitRows(m_Tables);
    YxFillSecondBlitRows(m_Tables);
}

// Holding the lock across both steps keeps a blit from seeing the base set alone.
// RebuildOptimizedTables takes the same lock again, so m_Lock has to allow re-entry by its owner.
void YxBlitter::BuildTables() {
    YxMutexLock lock(m_Lock);
    YxFillBaseBlitRows(m_Tables);
    RebuildOptimizedTables();
}

void YxBlitter::RebuildOptimizedTables() {
    YxMutexLock lock(m_Lock);
    // This puts the plain conversions into the four 16-bit slots, so the packed ones must come
    // afterwards or they would be lost.
    YxFillSecondBlitRows(m_Tables);
    if (YxGetProcessorFeatures() & YX_PROCESSOR_FEATURE_MMX)
        YxFillPackedBlitRows(m_Tables);
}

// The buffer only grows and is reused by later blits. The pointer holds until the next call that
// enlarges it, and its use relies on the caller's lock.
DWORD *YxBlitter::IntermediateRow(int words) {
    if (m_Intermediate.Size() < words)
        m_Intermediate.Resize(words);
    return reinterpret_cast<DWORD *>(m_Intermediate.Begin());
}

// Fills m_Context as it goes, so the caller must hold m_Lock and go on with the context it leaves.
// Null means that there is no routine for the pair.
YxBlitRow YxBlitter::ChooseRoutine(const YxImageDesc &src, const YxImageDesc &dst) {
    YxBlitContext &c = m_Context;
    CopyDescription(c.SourceDesc, src);
    CopyDescription(c.DestinationDesc, dst);
    c.SourceFormat = YxImageDescToPixelFormat(c.SourceDesc);
    c.DestinationFormat = YxImageDescToPixelFormat(c.DestinationDesc);
    c.SourceBytesPerPixel = c.SourceDesc.BitsPerPixel / 8;
    c.DestinationBytesPerPixel = c.DestinationDesc.BitsPerPixel / 8;
    if (IsCompressed(c.SourceFormat) || IsCompressed(c.DestinationFormat))
        return nullptr;
    if (IsStandard(c.SourceFormat) && IsStandard(c.DestinationFormat)) {
        if (c.SourceFormat == c.DestinationFormat)
            return m_Tables.Copy;
        if (YxBlitRow special = m_Tables.Special[c.SourceFormat][c.DestinationFormat])
            return special;
    }
    // Reached only when a general routine is needed. The copy and special routines do not read the
    // channel moves, so after the returns above the context may still hold those of an earlier
    // blit.
    ComputeChannelMoves(c);
    const int sourceCode = LayoutCode(c.SourceDesc);
    const int destinationCode = LayoutCode(c.DestinationDesc);
    if (sourceCode < 0 || destinationCode < 0)
        return nullptr;
    return m_Tables.General[sourceCode][destinationCode];
}

// Builds the palette of an indexed destination from the source's colours
// and prepares the nearest-colour lookup. FALSE when the map cannot be built.
BOOL YxBlitter::PrepareColorMap(const YxImageDesc &src, const YxImageDesc &dst) {
    // Nothing to build counts as success: direct-colour destinations and maps with no entries go
    // straight on to the rows.
    if (dst.BytesPerColorEntry == 0 || dst.ColorMapEntries == 0)
        return TRUE;
    // A palette is learned only for a full map of 256 entries and from pixels whose colours are
    // whole bytes.
    if (dst.ColorMapEntries != 256 || (src.BitsPerPixel != 24 && src.BitsPerPixel != 32))
        return FALSE;
    const int bytesPerPixel = src.BitsPerPixel / 8;
    std::vector<BYTE> sample;
    // The product is formed in size_t, three sample bytes a pixel, so that it does not overflow an
    // int on 64-bit builds.
    sample.reserve(static_cast<size_t>(src.Width) * src.Height * 3);
    for (int y = 0; y < src.Height; ++y) {
        const BYTE *p = RowOf(src, y);
        for (int x = 0; x < src.Width; ++x, p += bytesPerPixel) {
            sample.push_back(p[2]);
            sample.push_back(p[1]);
            sample.push_back(p[0]);
        }
    }
    // Learning works on the samples given here, so this order of calls matters. The quantizer
    // keeps its result between calls, and QuantizeRow searches it later in the same blit.
    YxQuantizerInit(sample.data(), static_cast<int>(sample.size()), YxGetQuantizerSamplingFactor());
    YxQuantizerLearn();
    YxQuantizerUnbias();
    const YxQuantizerNeuron *network = YxQuantizerGetNetwork();
    for (int i = 0; i < YX_QUANTIZER_NETSIZE; ++i) {
        BYTE *entry = dst.ColorMap + i * dst.BytesPerColorEntry;
        // Only three bytes are written, so a 4-byte entry keeps its fourth byte.
        for (int k = 0; k < 3; ++k)
            entry[k] = static_cast<BYTE>(network[i][k]);
    }
    YxQuantizerBuildIndex();
    return TRUE;
}

// Expects 32-bit source pixels, which Blit has checked, since the routine is fed rows of DWORDs.
// Images beyond the resampler's size limit are left undrawn.
void YxBlitter::ResizeRows(const YxImageDesc &src, const YxImageDesc &dst, YxBlitRow routine, BOOL flipped) {
    if (src.Width > YX_RESAMPLE_MAX_SIZE || src.Height > YX_RESAMPLE_MAX_SIZE ||
        dst.Width > YX_RESAMPLE_MAX_SIZE || dst.Height > YX_RESAMPLE_MAX_SIZE)
        return;
    const YxResampler resampler(src, dst);
    // The routine now reads resized rows of the destination's width.
    m_Context.SourceDesc.Width = dst.Width;
    m_Context.SourceDesc.BytesPerLine = dst.Width * 4;
    // One buffer serves both purposes: the first src.Width words are the resampler's working space
    // and the rest is its result. Going from 640 to 320 pixels takes 960 words, with the resized
    // row starting at word 640.
    DWORD *intermediate = IntermediateRow(src.Width + dst.Width);
    DWORD *resized = intermediate + src.Width;
    for (int j = 0; j < dst.Height; ++j) {
        resampler.Row(j, resized, intermediate);
        m_Context.Source = reinterpret_cast<const BYTE *>(resized);
        // Resized rows come in order from j = 0, so flipping is done on the destination side,
        // starting at its last row.
        m_Context.Destination = RowOf(dst, flipped ? dst.Height - 1 - j : j);
        routine(m_Context);
    }
}

void YxBlitter::Blit(const YxImageDesc &srcDesc, const YxImageDesc &dstDesc, BOOL flipped) {
    YxMutexLock lock(m_Lock);
    YxBlitRow routine = ChooseRoutine(srcDesc, dstDesc);
    // These have to be copies and not references, because ResizeRows changes the width in
    // m_Context.SourceDesc while it still needs the real source width.
    const YxImageDesc src = m_Context.SourceDesc;
    const YxImageDesc dst = m_Context.DestinationDesc;
    if (!routine || !HasPixels(src) || !HasPixels(dst))
        return;
    const bool sameSize = src.Width == dst.Width && src.Height == dst.Height;
    if (!sameSize && src.BitsPerPixel != 32)
        return;
    // Comes after all other checks, so a blit that is turned down leaves the destination's palette
    // unchanged, and before the first row, which may search that palette.
    if (!PrepareColorMap(src, dst))
        return;
    if (!sameSize) {
        ResizeRows(src, dst, routine, flipped);
        return;
    }
    for (int y = 0; y < src.Height; ++y) {
        m_Context.Source = RowOf(src, flipped ? src.Height - 1 - y : y);
        m_Context.Destination = RowOf(dst, y);
        routine(m_Context);
    }
}

// Takes every second source row. The destination either has half the source's height and gets each
// row once, or has the same height and gets each row twice. Widths must match, as fields are not
// resized.
void YxBlitter::BlitField(const YxImageDesc &srcDesc, const YxImageDesc &dstDesc, int parity, BOOL flipped) {
    YxMutexLock lock(m_Lock);
    YxBlitRow routine = ChooseRoutine(srcDesc, dstDesc);
    const YxImageDesc src = m_Context.SourceDesc;
    const YxImageDesc dst = m_Context.DestinationDesc;
    if (!routine || !HasPixels(src) || !HasPixels(dst) || src.Width != dst.Width)
        return;
    const bool doubled = dst.Height == src.Height;
    if (!doubled && dst.Height != src.Height / 2)
        return;
    if (!PrepareColorMap(src, dst))
        return;
    // Every row of the field is converted, as far as the destination holds them.
    const int first = flipped ? (parity == 0 ? src.Height - 1 : src.Height - 2) : (parity == 0 ? 1 : 0);
    // For height 5 and parity 0, first is 1 and (5 - 1 + 1) / 2 = 2 rows are read, 1 and 3.
    // Flipped, first is 4 and 4 / 2 + 1 = 3 rows are read, 4, 2 and 0. A flipped image one row
    // high has first = -1 for other parities and gives no rows.
    const int fieldRows = flipped ? (first >= 0 ? first / 2 + 1 : 0) : (src.Height - first + 1) / 2;
    // In the doubled case each row fills 2 * k and 2 * k + 1, so the limit is half the
    // destination's height.
    const int rows = std::min(fieldRows, doubled ? dst.Height / 2 : dst.Height);
    for (int k = 0; k < rows; ++k) {
        m_Context.Source = RowOf(src, flipped ? first - 2 * k : first + 2 * k);
        for (int copy = 0; copy < (doubled ? 2 : 1); ++copy) {
            m_Context.Destination = RowOf(dst, doubled ? 2 * k + copy : k);
            routine(m_Context);
        }
    }
}

// With alphas null every pixel gets the same alpha; otherwise the array supplies one byte a pixel
// and alpha has no effect.
void YxBlitter::ApplyAlpha(const YxImageDesc &descIn, BYTE alpha, const BYTE *alphas) {
    YxMutexLock lock(m_Lock);
    YxBlitContext &c = m_Context;
    CopyDescription(c.DestinationDesc, descIn);
    const YxImageDesc &desc = c.DestinationDesc;
    const int bytesPerPixel = desc.BitsPerPixel / 8;
    // An image without an alpha mask has nothing to set. The size check also keeps the index
    // bytesPerPixel - 1 within 0..3.
    if (!desc.AlphaMask || !desc.Image || desc.Width < 0 || bytesPerPixel < 1 || bytesPerPixel > 4)
        return;
    const DWORD mask = desc.AlphaMask;
    c.InverseAlphaMask = ~mask;
    // With a mask of 0xFF000000 and a shift of 24, alpha 0x80 gives 0x80000000. The final mask
    // keeps a narrower alpha field from touching colour bits.
    c.AlphaValue = (static_cast<DWORD>(alpha) << YxGetBitShift(mask)) & mask;
    YxBlitRow routine = alphas ? m_Tables.CopyAlpha[bytesPerPixel - 1] : m_Tables.SetAlpha[bytesPerPixel - 1];
    for (int y = 0; y < desc.Height; ++y) {
        c.Destination = RowOf(desc, y);
        // The array is packed, Width bytes a row with no padding, whatever the image's own
        // BytesPerLine is.
        if (alphas)
            c.Source = alphas + static_cast<ptrdiff_t>(y) * desc.Width;
        routine(c);
    }
}

void YxBlitter::SetAlpha(const YxImageDesc &desc, BYTE alpha) {
    ApplyAlpha(desc, alpha, nullptr);
}

// A null array must stop here, because ApplyAlpha would read it as a request for a uniform alpha
// of 0 and clear the image's alpha.
void YxBlitter::SetAlphaArray(const YxImageDesc &desc, const BYTE *alphas) {
    if (alphas)
        ApplyAlpha(desc, 0, alphas);
}

void YxBlitImage(const YxImageDesc &src, const YxImageDesc &dst) {
    YxBlitter::Instance().Blit(src, dst, FALSE);
}

void YxBlitImageFlipped(const YxImageDesc &src, const YxImageDesc &dst) {
    YxBlitter::Instance().Blit(src, dst, TRUE);
}

void YxSetImageAlpha(const YxImageDesc &desc, BYTE alpha) {
    YxBlitter::Instance().SetAlpha(desc, alpha);
}

void YxSetImageAlphaArray(const YxImageDesc &desc, const BYTE *alphas) {
    YxBlitter::Instance().SetAlphaArray(desc, alphas);
}

// Parity 0 starts at source row 1, any other value at row 0.
void YxBlitImageField(const YxImageDesc &src, const YxImageDesc &dst, int parity) {
    YxBlitter::Instance().BlitField(src, dst, parity, FALSE);
}

// Reads the field from the bottom up: parity 0 starts at the last source row, any other value at
// the one above it.
void YxBlitImageFieldFlipped(const YxImageDesc &src, const YxImageDesc &dst, int parity) {
    YxBlitter::Instance().BlitField(src, dst, parity, TRUE);
}
