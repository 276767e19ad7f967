#pragma once
// The one place where images change pixel layout: conversions between any
// two layouts, resizing blits of 32-bit images, alpha channels and the
// reduction of true-colour images to 256-colour indexed ones.
//
// Every entry point holds the image-conversion lock for its whole duration
// and returns nothing: a call it cannot carry out leaves the destination as
// it was.

#include "foundation/containers/XArray.h"
#include "foundation/images/YxPixelFormat.h"
#include "foundation/system/YxMutex.h"

// Channel order of the shift and rotation arrays.
enum { YX_BLIT_RED = 0, YX_BLIT_GREEN = 1, YX_BLIT_BLUE = 2, YX_BLIT_ALPHA = 3 };

// Everything a row routine needs; filled by the entry point before each call.
struct YxBlitContext {
    const BYTE *Source = nullptr; // current source row (the alpha values for alpha copies)
    BYTE *Destination = nullptr;  // current destination row
    YxImageDesc SourceDesc;
    YxImageDesc DestinationDesc;
    DWORD AlphaValue = 0; // already in the destination's alpha position
    DWORD InverseAlphaMask = 0;
    DWORD RightShift[4] = {};
    DWORD LeftShift[4] = {};
    DWORD Rotation[4] = {};
    int SourceBytesPerPixel = 0;
    int DestinationBytesPerPixel = 0;
    YX_PIXELFORMAT SourceFormat = UNKNOWN_PF;
    YX_PIXELFORMAT DestinationFormat = UNKNOWN_PF;
};

// Converts DestinationDesc.Width pixels of the current source row into the
// current destination row.
typedef void (*YxBlitRow)(YxBlitContext &context);

#define YX_BLIT_CODES 16
#define YX_BLIT_FORMATS (YX_LAST_STANDARD_PIXELFORMAT + 1)

struct YxBlitTables {
    // By layout code: bytes per pixel - 1 (0 to 3) without a colour map; with
    // one 4 (1 bit), 6 (4 bits), 8 (8 bits) or 10 (other depths), plus 1 for
    // 4-byte map entries.
    YxBlitRow General[YX_BLIT_CODES][YX_BLIT_CODES] = {};
    // By bytes per pixel - 1.
    YxBlitRow SetAlpha[4] = {};
    YxBlitRow CopyAlpha[4] = {};
    // By standard format, source then destination.
    YxBlitRow Special[YX_BLIT_FORMATS][YX_BLIT_FORMATS] = {};
    YxBlitRow Copy = nullptr;
};

class YxBlitter {
public:
    static YxBlitter &Instance();

    // The library start-up's table filling: the base and second sets, then
    // the packed-integer set when the processor reports MMX. The tables hold
    // the base and second sets from static construction on.
    void BuildTables();
    // Applies the second and packed-integer sets again, after the processor
    // features changed.
    void RebuildOptimizedTables();
    const YxBlitTables &Tables() const { return m_Tables; }

    void Blit(const YxImageDesc &src, const YxImageDesc &dst, BOOL flipped);
    void BlitField(const YxImageDesc &src, const YxImageDesc &dst, int parity, BOOL flipped);
    void SetAlpha(const YxImageDesc &desc, BYTE alpha);
    void SetAlphaArray(const YxImageDesc &desc, const BYTE *alphas);

    // The image-conversion lock and the intermediate rows of resizing, which
    // only holders of the lock may touch.
    YxMutex &Lock() { return m_Lock; }
    DWORD *IntermediateRow(int words);

private:
    YxBlitter();
    YxBlitRow ChooseRoutine(const YxImageDesc &src, const YxImageDesc &dst);
    BOOL PrepareColorMap(const YxImageDesc &src, const YxImageDesc &dst);
    void ResizeRows(const YxImageDesc &src, const YxImageDesc &dst, YxBlitRow routine, BOOL flipped);
    void ApplyAlpha(const YxImageDesc &desc, BYTE alpha, const BYTE *alphas);

    YxMutex m_Lock;
    YxBlitTables m_Tables;
    YxBlitContext m_Context;
    XArrayInt m_Intermediate; // kept between calls
};

void YxBlitImage(const YxImageDesc &src, const YxImageDesc &dst);
// The source's last row lands in the destination's first row.
void YxBlitImageFlipped(const YxImageDesc &src, const YxImageDesc &dst);
// Sets the alpha bits of every pixel; a narrow alpha channel takes the value's low bits.
void YxSetImageAlpha(const YxImageDesc &desc, BYTE alpha);
// The same with one value a pixel, in rows of Width bytes.
void YxSetImageAlphaArray(const YxImageDesc &desc, const BYTE *alphas);
// Converts one field (every other row) of an interlaced source into a
// destination of the same width and the source's height (each field row
// doubled) or half of it. Parity 0 takes the odd rows, any other the even ones.
void YxBlitImageField(const YxImageDesc &src, const YxImageDesc &dst, int parity);
void YxBlitImageFieldFlipped(const YxImageDesc &src, const YxImageDesc &dst, int parity);
