#pragma once
// Resizing of 32-bit images with integer arithmetic: a box filter where the
// image shrinks, linear interpolation where it grows, rows and columns apart.
// Also the conversion of a height map into a normal map.

#include "foundation/images/YxImageHelpers.h"

// Produces the rows of a resized image, one destination row at a time. All
// four bytes of a pixel are filtered alike; results truncate.
class YxResampler {
public:
    YxResampler(const YxImageDesc &src, const YxImageDesc &dst);

    // Writes destination row j (destination width pixels) into out, using
    // intermediate (source width words) for the vertically filtered row.
    void Row(int j, DWORD *out, DWORD *intermediate) const;

private:
    const DWORD *SourceRow(int y) const;
    void Horizontal(const DWORD *in, DWORD *out) const;
    void BoxRows(int j, DWORD *out) const;
    void BlendRows(int y0, const YxFixed16 &y, DWORD *out) const;

    YxFixed16 m_XStep;
    YxFixed16 m_XScale;
    YxFixed16 m_YStep;
    YxFixed16 m_YScale;
    int m_SourceWidth;
    int m_DestinationWidth;
    int m_SourceHeight;
    int m_DestinationHeight;
    int m_SourcePitch; // bytes, may be negative
    const BYTE *m_Source;
};

// Largest width or height the 16.16 steps can express.
#define YX_RESAMPLE_MAX_SIZE 32767

// Resizes a 32-bit image into the destination's Width and Height, under the
// image-conversion lock. Does nothing unless both images have 32 bits per
// pixel, pixel data and sizes from 1 to YX_RESAMPLE_MAX_SIZE.
void YxResizeImage(const YxImageDesc &src, const YxImageDesc &dst);

// Rewrites a 32-bit height map in place as a normal map: bytes 2, 1, 0 the
// normal's x, y, z mapped to 1..255, byte 3 the height. The height is the
// channel under mask, or the mean of the three colour bytes for 0xFFFFFFFF.
// Returns 1, or 0 (image untouched) when it is not a 32-bit image.
int YxConvertToNormalMap(YxImageDesc &desc, DWORD mask);
