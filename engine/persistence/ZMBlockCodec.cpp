/*
 * Decodes a stored image plane from a bit stream. Decode checks the header and the stream's length
 * before it allocates, then takes the blocks row by row. For each block, DecodeBlock pulls 64
 * coefficients from one shared CoefficientReader, scales them with the table from MakeQuantizer
 * and applies the inverse cosine transform, and StoreBlock writes the samples that fall inside the
 * image. Reads past the end give zeros and set the stream's error flag, which Decode tests between
 * blocks and once more at the end.
 */
#include "engine/persistence/ZMBlockCodec.h"

#include "engine/persistence/ZMBitStream.h"

#include <cmath>
#include <cstring>

const BYTE ZM_ZIGZAG[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                            12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                            35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                            58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

const BYTE ZM_LUMINANCE_QUANTIZER[64] = {
    16, 11,  10,  16, 24, 40, 51, 61, 12,  12,  14,  19,  26, 58, 60, 55,  14,  13,  16,  24, 40, 57,
    69, 56,  14,  17, 22, 29, 51, 87, 80,  62,  18,  22,  37, 56, 68, 109, 103, 77,  24,  35, 55, 64,
    81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98,  112, 100, 103, 99};

namespace {

// Quality sits at bit 0, width at bit 8 and height at bit 40, so coefficients start at bit 72.
constexpr int kHeaderBits = 8 + 32 + 32;
// The shortest code, a run of sixteen zeros, takes six bits.
constexpr int kMinBitsPerBlock = 64 / 16 * 6;

// The orthonormal 8-point cosine basis, one frequency per row. Because it is orthonormal, its
// transpose is its inverse, which DecodeBlock relies on.
struct Cosines {
    double c[8][8];
    Cosines() {
        for (int j = 0; j < 8; ++j)
            c[0][j] = 1.0 / std::sqrt(8.0);
        for (int i = 1; i < 8; ++i)
            for (int j = 0; j < 8; ++j)
                c[i][j] = 0.5 * std::cos((2 * j + 1) * i * M_PI / 16.0);
    }
};

// Built on the first call and shared afterwards; the language makes that initialisation
// thread-safe.
const Cosines &Transform() {
    static const Cosines cosines;
    return cosines;
}

// Reads the coefficient codes of one plane; a pending run of zeros carries
// over from block to block.
class CoefficientReader {
public:
    explicit CoefficientReader(const ZMBitStream &iStream) : m_Stream(iStream) {}

    // Codes starting 00 carry four more bits n and stand for this zero and n after it, up to 16 in
    // all. Codes starting 01 use one more bit to choose a 1- or 2-bit value. Codes starting 1 are
    // a 4-bit prefix from 8 to 15, for values of 3 to 10 bits.
    int Next() {
        if (m_PendingZeros > 0) {
            --m_PendingZeros;
            return 0;
        }
        if (!m_Stream.GetBit(m_Pos++)) {
            if (!m_Stream.GetBit(m_Pos++)) {
                m_PendingZeros = static_cast<int>(m_Stream.ReadBitsMSBFirst(&m_Pos, 4));
                return 0;
            }
            return Value(m_Stream.GetBit(m_Pos++) ? 2 : 1);
        }
        // Steps back because the leading 1 just read is part of the prefix.
        --m_Pos;
        int prefix = static_cast<int>(m_Stream.ReadBitsMSBFirst(&m_Pos, 4));
        return Value(prefix - 5);
    }

    void Start(int iPos) { m_Pos = iPos; }

private:
    // A set top bit means a positive value, taken as it is; otherwise the value is negative. In
    // three bits, 101 gives 5 and 010 gives 2 - 8 + 1 = -5.
    int Value(int iBits) {
        int d = static_cast<int>(m_Stream.ReadBitsMSBFirst(&m_Pos, iBits));
        return (d >> (iBits - 1)) & 1 ? d : d - (1 << iBits) + 1;
    }

    const ZMBitStream &m_Stream;
    int m_Pos = 0;
    int m_PendingZeros = 0;
};

// Clamps before converting, since the transform can overshoot the byte range.
BYTE ToSample(double iValue) {
    if (iValue < 0.0)
        return 0;
    if (iValue > 255.0)
        return 255;
    return static_cast<BYTE>(std::lround(iValue));
}

// Takes exactly 64 coefficients, so the reader is left at the next block. If only the first is
// nonzero, the block is flat: 5 with a quantiser of 16 gives 80, and each sample is 80 / 8 + 128 =
// 138.
void DecodeBlock(CoefficientReader &ioReader, const int iQuantizer[64], double oSamples[64]) {
    double y[64] = {};
    for (int k = 0; k < 64; ++k) {
        int index = ZM_ZIGZAG[k];
        y[index] = static_cast<double>(ioReader.Next()) * iQuantizer[index];
    }
    const Cosines &t = Transform();
    double tmp[64];
    // X = C^T Y C: first Y C, then C^T of that.
    for (int r = 0; r < 8; ++r)
        for (int j = 0; j < 8; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 8; ++k)
                sum += y[r * 8 + k] * t.c[k][j];
            tmp[r * 8 + j] = sum;
        }
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 8; ++k)
                sum += t.c[k][i] * tmp[k * 8 + j];
            oSamples[i * 8 + j] = sum + 128.0;
        }
}

// Clips blocks that overhang the right or bottom edge: at width 10, the second block supplies only
// columns 8 and 9.
void StoreBlock(const double iSamples[64], int iX, int iY, int iWidth, int iHeight, BYTE *oPlane) {
    for (int r = 0; r < 8 && iY + r < iHeight; ++r)
        for (int c = 0; c < 8 && iX + c < iWidth; ++c)
            oPlane[(iY + r) * iWidth + iX + c] = ToSample(iSamples[r * 8 + c]);
}

} // namespace

BOOL ZMBlockCodec::MakeQuantizer(int iQuality, int oTable[64]) {
    if (iQuality < 0 || iQuality > 100)
        return FALSE;
    // The factor is the float nearest 0.02, slightly below it, and the
    // products are truncated: quality 0 gives 2b - 1, not 2b.
    const long double factor = 0.02f;
    for (int i = 0; i < 64; ++i) {
        const long double base = ZM_LUMINANCE_QUANTIZER[i];
        // Quality 50 leaves the table unchanged. At quality 25 a base of 16 gains 7.99...,
        // truncated to 7, giving 23; at quality 100 it loses 15, giving 1.
        int q = static_cast<int>(base + std::trunc((50 - iQuality) * factor * base));
        oTable[i] = q == 0 ? 1 : q;
    }
    return TRUE;
}

int ZMBlockCodec::Decode(const BYTE *iStream, int iLength, BYTE **oPlane, int *oWidth, int *oHeight) {
    if (!oPlane)
        return 0;
    *oPlane = nullptr;
    // The upper limit keeps the bit count, 8 * iLength, within an int.
    if (!iStream || iLength <= 0 || iLength > (0x7FFFFFFF / 8))
        return 0;
    ZMBitStream stream(iStream, iLength);
    int quantizer[64];
    if (stream.GetBitCount() < kHeaderBits || !MakeQuantizer(stream.ReadByte(0), quantizer))
        return 0;
    DWORD width = stream.ReadDword(8);
    DWORD height = stream.ReadDword(40);
    // Tested while still unsigned, so huge values cannot turn negative. With both sides at most
    // 16384, the product is at most 2^28 and fits an int.
    if (width == 0 || height == 0 || width > ZM_IMAGE_MAXSIDE || height > ZM_IMAGE_MAXSIDE)
        return 0;
    // Partial blocks count as whole ones: 16 x 9 takes 2 columns and 2 rows, so at least 4 * 24 =
    // 96 bits must follow the header.
    const int columns = static_cast<int>((width + 7) / 8);
    const int rows = static_cast<int>((height + 7) / 8);
    // Refuse before allocating when the stream cannot hold that many blocks.
    if (static_cast<long long>(rows) * columns * kMinBitsPerBlock > stream.GetBitCount() - kHeaderBits)
        return 0;
    BYTE *plane = new BYTE[width * height];
    CoefficientReader reader(stream);
    reader.Start(kHeaderBits);
    double samples[64];
    for (int by = 0; by < rows && !stream.HasReadError(); ++by)
        for (int bx = 0; bx < columns && !stream.HasReadError(); ++bx) {
            DecodeBlock(reader, quantizer, samples);
            StoreBlock(samples, bx * 8, by * 8, static_cast<int>(width), static_cast<int>(height), plane);
        }
    // The plane may hold samples made from missing bits, so it is dropped whole. oWidth and
    // oHeight are written only on success.
    if (stream.HasReadError()) {
        delete[] plane;
        return 0;
    }
    *oPlane = plane;
    if (oWidth)
        *oWidth = static_cast<int>(width);
    if (oHeight)
        *oHeight = static_cast<int>(height);
    return static_cast<int>(width * height);
}
