#include "engine/persistence/ZMBlockCodec.h"
#include "engine/persistence/ZMImagePicture32.h"
#include "engine/persistence/ZMStateChunk.h"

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

BOOL ZMStateChunk::ReadRawImagePlanes(YxImageDesc &ioDesc) {
    const DWORD encoding = ReadDword();
    if (HasReadError() || (encoding != kRawEncoding && encoding != kBlockEncoding) || !ioDesc.Image ||
        !IsSideValid(ioDesc.Width) || !IsSideValid(ioDesc.Height) || ioDesc.BytesPerLine < 4 * ioDesc.Width)
        return FALSE;
    const int size = ioDesc.Width * ioDesc.Height;
    for (int byte = 0; byte < kPlaneCount; ++byte) {
        void *stored = nullptr;
        int storedSize = ReadBuffer(&stored);
        std::unique_ptr<BYTE[]> buffer(static_cast<BYTE *>(stored));
        if (HasReadError())
            return FALSE;
        if (byte == kAlphaByte && storedSize == 0) {
            MergePlane(nullptr, byte, ioDesc);
            continue;
        }
        if (encoding == kBlockEncoding && byte != kAlphaByte) {
            BYTE *decoded = nullptr;
            int width = 0, height = 0;
            ZMBlockCodec::Decode(buffer.get(), storedSize, &decoded, &width, &height);
            buffer.reset(decoded);
            if (width != ioDesc.Width || height != ioDesc.Height)
                return FALSE;
            storedSize = size;
        }
        if (!buffer || storedSize != size)
            return FALSE;
        MergePlane(buffer.get(), byte, ioDesc);
    }
    return TRUE;
}
