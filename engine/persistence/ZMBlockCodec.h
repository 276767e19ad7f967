#pragma once
// ZMBlockCodec: the engine's own 8x8 block transform codec for one 8-bit
// image plane, as stored in state chunks. The stream starts with the quality
// (8 bits), width and height (32 bits each, least significant bit first),
// then the quantised coefficients of every block in zig-zag order, coded with
// runs of zeros that may cross block boundaries.

#include "foundation/YxTypes.h"

// The largest width or height a stored plane may declare.
constexpr int ZM_IMAGE_MAXSIDE = 16384;

class ZMBlockCodec {
public:
    // The quantiser for a quality of 0 to 100, row-major; FALSE outside that.
    static BOOL MakeQuantizer(int iQuality, int oTable[64]);
    // Decodes iLength bytes into a new plane (delete[]) of width x height
    // bytes, rows from the start of the plane. Returns width x height, or 0
    // (and no plane) for a damaged stream: a quality above 100, a size of 0
    // or beyond ZM_IMAGE_MAXSIDE or too few bits for the blocks.
    static int Decode(const BYTE *iStream, int iLength, BYTE **oPlane, int *oWidth = nullptr,
                      int *oHeight = nullptr);
};

// The JPEG zig-zag order: entry k is the row-major index of coefficient k.
extern const BYTE ZM_ZIGZAG[64];
// The JPEG luminance quantisation table, row-major.
extern const BYTE ZM_LUMINANCE_QUANTIZER[64];
