// Conversions between the fonts module's bitmaps and image descriptions.

#include "foundation/system/YxOperatingSystem.h"

#include "foundation/images/YxBlitter.h"
#include "platform/fonts/fonts.h"

#include <new>

namespace {

bool HasPixels(const fonts::Bitmap *iBitmap) {
    return iBitmap && iBitmap->width > 0 && iBitmap->height > 0 && !iBitmap->bits.empty();
}

// The bitmap's memory as an image: its lines are stored from the bottom up,
// so the image's first row is the bitmap's last line.
YxImageDesc DescribeLines(fonts::Bitmap &iBitmap) {
    YxImageDesc desc;
    YxPixelFormatToImageDesc(_24_RGB888, desc);
    desc.Width = iBitmap.width;
    desc.Height = iBitmap.height;
    desc.BytesPerLine = iBitmap.pitch;
    desc.Image = iBitmap.bits.data();
    return desc;
}

} // namespace

fonts::Bitmap *YxConvertToDIBSection(fonts::Bitmap *iBitmap) {
    return iBitmap;
}

fonts::Bitmap *YxCreateBitmap(const YxImageDesc &iImage) {
    fonts::Bitmap *bitmap = new (std::nothrow) fonts::Bitmap;
    if (!bitmap || !bitmap->Create(iImage.Width, iImage.Height)) {
        delete bitmap;
        return nullptr;
    }
    YxBlitImageFlipped(iImage, DescribeLines(*bitmap));
    return bitmap;
}

BYTE *YxCopyBitmap(fonts::Bitmap *iBitmap, YxImageDesc &oImage) {
    if (!HasPixels(iBitmap))
        return nullptr;
    BYTE *pixels = new (std::nothrow) BYTE[size_t(iBitmap->width) * size_t(iBitmap->height) * 4];
    if (!pixels)
        return nullptr;
    const YxImageDesc image = YxMakeImageDesc(_32_ARGB8888, iBitmap->width, iBitmap->height, pixels);
    YxBlitImageFlipped(DescribeLines(*iBitmap), image);
    oImage = image;
    return pixels;
}

BOOL YxBitmapToImage(fonts::Bitmap *iBitmap, const YxImageDesc &iImage) {
    if (!HasPixels(iBitmap))
        return FALSE;
    YxBlitImageFlipped(DescribeLines(*iBitmap), iImage);
    return TRUE;
}
