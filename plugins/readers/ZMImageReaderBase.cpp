/*
 * Gives the image readers their file, memory and pixel helpers. Loads bring in the file's bytes
 * and test the claimed sizes before decoding; saves turn the source into 32-bit pixels, encode
 * them, then write a file or hand out a heap block.
 */
#include "plugins/readers/ZMImageReaderBase.h"

#include "engine/persistence/ZMBlockCodec.h"
#include "foundation/files/YxFile.h"
#include "foundation/images/YxBlitter.h"

namespace {

// Decoded images stay below 128 MB of 32-bit pixels.
constexpr long long kMostPixels = 1LL << 25;

} // namespace

bool ZMReadWholeFile(const char *iFileName, std::vector<BYTE> &oBytes) {
    YxFile file;
    if (!iFileName || !file.Open(iFileName, YXFILE_READ))
        return false;
    const int size = file.Size();
    if (size <= 0)
        return false;
    oBytes.resize(size);
    return file.Read(oBytes.data(), size) == size;
}

bool ZMWriteWholeFile(const char *iFileName, const void *iData, int iSize) {
    YxFile file;
    if (!iFileName || !file.Open(iFileName, YXFILE_WRITE))
        return false;
    const bool written = file.Write(iData, iSize) == iSize;
    // Close stands first so that it runs even after a failed write.
    return file.Close() && written;
}

int ZMSaveEncoded(const char *iFileName, const std::vector<BYTE> &iFile, int iSize) {
    return iSize > 0 && ZMWriteWholeFile(iFileName, iFile.data(), iSize) ? iSize : 0;
}

int ZMHandOutBlock(const std::vector<BYTE> &iBytes, void **oBuffer) {
    void *block = iBytes.empty() ? nullptr : malloc(iBytes.size());
    if (!block)
        return 0;
    // The block comes from malloc and passes to the caller, who returns it through the reader's
    // FreeBuffer; on failure oBuffer is left untouched.
    memcpy(block, iBytes.data(), iBytes.size());
    *oBuffer = block;
    return static_cast<int>(iBytes.size());
}

void ZMSetArgbMasks(YxImageDesc &ioFormat, BOOL iAlpha) {
    ioFormat.RedMask = 0xFF0000;
    ioFormat.GreenMask = 0xFF00;
    ioFormat.BlueMask = 0xFF;
    ioFormat.AlphaMask = iAlpha ? 0xFF000000 : 0;
}

void ZMSet555Masks(YxImageDesc &ioFormat) {
    ioFormat.RedMask = 0x7C00;
    ioFormat.GreenMask = 0x3E0;
    ioFormat.BlueMask = 0x1F;
    ioFormat.AlphaMask = 0;
}

bool ZMIsBufferSizeAcceptable(unsigned long long iBytes) {
    // The limit is 33554432 pixels of 4 bytes, 134217728 bytes, itself still accepted.
    return iBytes <= static_cast<unsigned long long>(kMostPixels) * 4;
}

bool ZMIsImageSizeAcceptable(long long iWidth, long long iHeight) {
    // The sides are tested before the product, so absurd values from a header are refused without
    // being multiplied.
    return iWidth > 0 && iHeight > 0 && iWidth <= ZM_IMAGE_MAXSIDE && iHeight <= ZM_IMAGE_MAXSIDE &&
           iWidth * iHeight <= kMostPixels;
}

bool ZMSource32(const YxImageDesc &iImage, std::vector<BYTE> &oPixels) {
    if (iImage.Width <= 0 || iImage.Height <= 0 || !iImage.Image ||
        !ZMIsImageSizeAcceptable(iImage.Width, iImage.Height))
        return false;
    YxImageDesc format = YxMakeImageDesc(_32_ARGB8888, iImage.Width, iImage.Height);
    oPixels.assign(static_cast<size_t>(format.BytesPerLine) * format.Height, 0);
    format.Image = oPixels.data();
    YxBlitImage(iImage, format);
    // Without an alpha mask the source says nothing about opacity, so every pixel is made opaque.
    if (!iImage.AlphaMask)
        YxSetImageAlpha(format, 255);
    return true;
}
