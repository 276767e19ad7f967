#include "engine/persistence/ZMBlockCodec.h"
#include "engine/persistence/ZMImagePicture32.h"
#include "engine/persistence/ZMStateChunk.h"

#include <emmintrin.h>

#include <algorithm>
#include <memory>

namespace {

enum RawEncoding : DWORD { kRawEncoding = 0, kBlockEncoding = 1 };

// Planes are stored in the byte order of a 32-bit pixel: blue, green, red, alpha.
constexpr int kPlaneCount = 4;
constexpr int kAlphaByte = 3;

// The bytes of one channel of a 32-bit picture, bottom row first.
std::unique_ptr<BYTE[]> SplitPlane(const YxImageDesc &iDesc, int iByte) {
    std::unique_ptr<BYTE[]> plane(new BYTE[iDesc.Width * iDesc.Height]);
    BYTE *out = plane.get();
    for (int y = iDesc.Height - 1; y >= 0; --y) {
        const BYTE *row = iDesc.Image + y * iDesc.BytesPerLine;
        for (int x = 0; x < iDesc.Width; ++x)
            *out++ = row[4 * x + iByte];
    }
    return plane;
}

void MergePlane(const BYTE *iPlane, int iByte, YxImageDesc &ioDesc) {
    for (int y = ioDesc.Height - 1; y >= 0; --y) {
        BYTE *row = ioDesc.Image + y * ioDesc.BytesPerLine;
        for (int x = 0; x < ioDesc.Width; ++x)
            row[4 * x + iByte] = iPlane ? *iPlane++ : 0;
    }
}

// Pixels of one row from the same bytes of each plane: interleaving bytes
// then words turns planes into pixels without a store a byte. Eight pixels
// take the low halves only, as the rows of small pictures are that short.
template <int kCount> __m128i LoadPlaneBytes(const BYTE *iPlane) {
    return kCount == 16 ? _mm_loadu_si128(reinterpret_cast<const __m128i *>(iPlane))
                        : _mm_loadl_epi64(reinterpret_cast<const __m128i *>(iPlane));
}

template <bool kAlpha, int kCount>
void MergeBlock(const BYTE *const iPlanes[kPlaneCount], int iAt, BYTE *oPixels) {
    const __m128i blue = LoadPlaneBytes<kCount>(iPlanes[0] + iAt);
    const __m128i green = LoadPlaneBytes<kCount>(iPlanes[1] + iAt);
    const __m128i red = LoadPlaneBytes<kCount>(iPlanes[2] + iAt);
    const __m128i alpha = kAlpha ? LoadPlaneBytes<kCount>(iPlanes[kAlphaByte] + iAt) : _mm_setzero_si128();
    __m128i *out = reinterpret_cast<__m128i *>(oPixels);
    const __m128i blueGreenLow = _mm_unpacklo_epi8(blue, green);
    const __m128i redAlphaLow = _mm_unpacklo_epi8(red, alpha);
    _mm_storeu_si128(out, _mm_unpacklo_epi16(blueGreenLow, redAlphaLow));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(blueGreenLow, redAlphaLow));
    if (kCount < 16)
        return;
    const __m128i blueGreenHigh = _mm_unpackhi_epi8(blue, green);
    const __m128i redAlphaHigh = _mm_unpackhi_epi8(red, alpha);
    _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(blueGreenHigh, redAlphaHigh));
    _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(blueGreenHigh, redAlphaHigh));
}

// One row of pixels, its planes' bytes starting at iOffset; without an
// alpha plane the alpha is 0.
template <bool kAlpha>
void MergeRow(const BYTE *const iPlanes[kPlaneCount], int iOffset, int iWidth, BYTE *oRow) {
    const BYTE *at[kPlaneCount] = {iPlanes[0] + iOffset, iPlanes[1] + iOffset, iPlanes[2] + iOffset,
                                   kAlpha ? iPlanes[kAlphaByte] + iOffset : nullptr};
    int x = 0;
    for (; x + 16 <= iWidth; x += 16)
        MergeBlock<kAlpha, 16>(at, x, oRow + 4 * x);
    if (x + 8 <= iWidth) {
        MergeBlock<kAlpha, 8>(at, x, oRow + 4 * x);
        x += 8;
    }
    for (; x < iWidth; ++x) {
        BYTE *pixel = oRow + 4 * x;
        pixel[0] = at[0][x];
        pixel[1] = at[1][x];
        pixel[2] = at[2][x];
        pixel[3] = kAlpha ? at[kAlphaByte][x] : 0;
    }
}

template <bool kAlpha> void MergeRows(const BYTE *const iPlanes[kPlaneCount], YxImageDesc &ioDesc) {
    for (int y = ioDesc.Height - 1, offset = 0; y >= 0; --y, offset += ioDesc.Width)
        MergeRow<kAlpha>(iPlanes, offset, ioDesc.Width, ioDesc.Image + y * ioDesc.BytesPerLine);
}

// All four planes at once: one pass over the pixels instead of one a plane.
void MergePlanes(const BYTE *const iPlanes[kPlaneCount], YxImageDesc &ioDesc) {
    if (iPlanes[kAlphaByte])
        MergeRows<true>(iPlanes, ioDesc);
    else
        MergeRows<false>(iPlanes, ioDesc);
}

// The planes read before one that failed, as a plane-by-plane merge leaves them.
void MergeFirstPlanes(const BYTE *const iPlanes[kPlaneCount], int iCount, YxImageDesc &ioDesc) {
    for (int byte = 0; byte < iCount; ++byte)
        MergePlane(iPlanes[byte], byte, ioDesc);
}

BOOL IsSideValid(DWORD iSide) {
    return iSide >= 1 && iSide <= static_cast<DWORD>(ZM_IMAGE_MAXSIDE);
}

// The fewest bytes the encoding word and the planes of a picture can take:
// three colour planes, raw or block-coded (a header and three bytes a block
// at the least), each with its size, and an empty alpha plane.
long long MinimumPlaneBytes(DWORD iWidth, DWORD iHeight) {
    const long long raw = static_cast<long long>(iWidth) * iHeight;
    const long long coded = 9 + 3 * static_cast<long long>((iWidth + 7) / 8) * ((iHeight + 7) / 8);
    return 4 + 3 * (4 + std::min(raw, coded)) + 4;
}

} // namespace

void ZMStateChunk::WriteRawImage(const YxImageDesc &iDesc) {
    if (!iDesc.Image || !IsSideValid(iDesc.Width) || !IsSideValid(iDesc.Height)) {
        WriteDword(0);
        return;
    }
    ZMPicture32 picture(iDesc);
    const YxImageDesc &desc = picture.Desc();
    const DWORD header[] = {32,
                            static_cast<DWORD>(desc.Width),
                            static_cast<DWORD>(desc.Height),
                            desc.AlphaMask,
                            desc.RedMask,
                            desc.GreenMask,
                            desc.BlueMask,
                            kRawEncoding};
    for (DWORD word : header)
        WriteDword(word);
    const int size = desc.Width * desc.Height;
    for (int byte = 0; byte < kPlaneCount; ++byte) {
        if (byte == kAlphaByte && !desc.AlphaMask) {
            WriteBuffer(0, nullptr);
            continue;
        }
        WriteBuffer(size, SplitPlane(desc, byte).get());
    }
}

BOOL ZMStateChunk::ReadRawImageHeader(YxImageDesc &oDesc) {
    DWORD depth = ReadDword();
    if (!depth)
        return FALSE;
    DWORD width = ReadDword();
    DWORD height = ReadDword();
    oDesc.AlphaMask = ReadDword();
    oDesc.RedMask = ReadDword();
    oDesc.GreenMask = ReadDword();
    oDesc.BlueMask = ReadDword();
    // The caller allocates the pixels from these sizes: refuse a picture whose
    // planes cannot fit in what is left of the chunk.
    const long long left = static_cast<long long>(GetDataSize()) - 4LL * GetCurrentPos();
    if (HasReadError() || !IsSideValid(width) || !IsSideValid(height) ||
        MinimumPlaneBytes(width, height) > left) {
        Fail();
        return FALSE;
    }
    oDesc.Width = static_cast<int>(width);
    oDesc.Height = static_cast<int>(height);
    oDesc.BitsPerPixel = 32;
    oDesc.BytesPerLine = 4 * oDesc.Width;
    return TRUE;
}

// The planes are used where they lie in the chunk (only block-coded ones
// are decoded into buffers of their own) and merged once all are known good;
// when one fails, those before it are merged, as a plane-by-plane read would.
BOOL ZMStateChunk::ReadRawImagePlanes(YxImageDesc &ioDesc) {
    const DWORD encoding = ReadDword();
    if (HasReadError() || (encoding != kRawEncoding && encoding != kBlockEncoding) || !ioDesc.Image ||
        !IsSideValid(ioDesc.Width) || !IsSideValid(ioDesc.Height) || ioDesc.BytesPerLine < 4 * ioDesc.Width)
        return FALSE;
    const int size = ioDesc.Width * ioDesc.Height;
    const BYTE *planes[kPlaneCount] = {};
    std::unique_ptr<BYTE[]> decoded[kPlaneCount];
    int read = 0;
    for (; read < kPlaneCount; ++read) {
        int storedSize = 0;
        const BYTE *stored = reinterpret_cast<const BYTE *>(TakeString(&storedSize));
        if (HasReadError())
            break;
        // An empty alpha plane leaves the null that merges as alpha 0.
        if (read == kAlphaByte && storedSize == 0)
            continue;
        if (encoding == kBlockEncoding && read != kAlphaByte) {
            BYTE *plane = nullptr;
            int width = 0, height = 0;
            ZMBlockCodec::Decode(stored, storedSize, &plane, &width, &height);
            decoded[read].reset(plane);
            if (width != ioDesc.Width || height != ioDesc.Height)
                break;
            stored = plane;
            storedSize = size;
        }
        if (!stored || storedSize != size)
            break;
        planes[read] = stored;
    }
    if (read < kPlaneCount) {
        MergeFirstPlanes(planes, read, ioDesc);
        return FALSE;
    }
    MergePlanes(planes, ioDesc);
    return TRUE;
}
