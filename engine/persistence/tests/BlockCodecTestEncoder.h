/*
 * Turns a plane of samples into a block-codec stream and works out the plane a decoder should give
 * back. Quantise makes blocks of coefficients from samples, EncodeCoefficients writes such blocks
 * as bits through BitWriter, and Reference turns the same blocks back into samples. Because the
 * stream and the reference start from the same blocks, the loss from quantising does not count as
 * a decoder error. Blocks run row by row and hold their values in zig-zag order in all three, and
 * the quality passed to them must match.
 */
#pragma once
// An encoder for block-codec streams written for the tests from the codec's
// description alone, with a reference decoder, so that the engine's decoder
// is checked against code that shares nothing with it.

#include "foundation/YxTypes.h"

#include <cmath>
#include <vector>

namespace codectest {

// ITU-T T.81 Annex K, Table K.1, row-major.
const int kLuminance[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                            14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                            18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                            49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

// Row-major index of each zig-zag position, walked along the anti-diagonals.
inline std::vector<int> ZigZag() {
    std::vector<int> order;
    // s is row plus column. Odd diagonals run downwards and even ones upwards, which gives 0, 1,
    // 8, 16, 9, 2 for the first three.
    for (int s = 0; s < 15; ++s)
        for (int i = 0; i <= s; ++i) {
            int r = s % 2 ? i : s - i;
            int c = s - r;
            // From s = 8 on, the diagonals reach outside the 8 x 8 block; dropping those cells
            // leaves 64 entries.
            if (r < 8 && c < 8)
                order.push_back(r * 8 + c);
        }
    return order;
}

inline std::vector<int> Quantizer(int iQuality) {
    std::vector<int> q(64);
    for (int i = 0; i < 64; ++i) {
        // 0.02f lies slightly below 0.02, and the truncation makes that show: at quality 0 an
        // entry of 16 becomes 16 + 15 = 31, not 32. At quality 75 it becomes 16 - 8 + 1 = 9 for
        // the same reason, since the product falls just short of 8.
        long double v = kLuminance[i] + std::trunc((50 - iQuality) * (long double)0.02f * kLuminance[i]);
        q[i] = v == 0 ? 1 : (int)v;
    }
    return q;
}

inline double Basis(int i, int j) {
    // The basis is orthonormal, so the same function serves the forward and the inverse transform
    // without further scaling.
    return i == 0 ? 1.0 / std::sqrt(8.0) : 0.5 * std::cos((2 * j + 1) * i * M_PI / 16.0);
}

// Keeps one element per bit, so fields of either bit order can follow each other at any offset.
// The value 6 in 3 bits goes in as 0, 1, 1 through Lsb and as 1, 1, 0 through Msb.
class BitWriter {
public:
    void Lsb(unsigned iValue, int iCount) {
        for (int i = 0; i < iCount; ++i)
            m_Bits.push_back((iValue >> i) & 1);
    }
    void Msb(unsigned iValue, int iCount) {
        for (int i = iCount - 1; i >= 0; --i)
            m_Bits.push_back((iValue >> i) & 1);
    }
    std::vector<BYTE> Bytes() const {
        // The first bit written becomes bit 0 of the first byte; the last byte is filled up with
        // zeros, so 9 bits take 2 bytes.
        std::vector<BYTE> bytes((m_Bits.size() + 7) / 8);
        for (size_t i = 0; i < m_Bits.size(); ++i)
            bytes[i / 8] |= m_Bits[i] << (i % 8);
        return bytes;
    }

private:
    std::vector<int> m_Bits;
};

// Codes quantised blocks (each 64 values in zig-zag order).
inline std::vector<BYTE> EncodeCoefficients(int iQuality, int iWidth, int iHeight,
                                            const std::vector<std::vector<int>> &iBlocks) {
    BitWriter w;
    w.Lsb(iQuality, 8);
    w.Lsb(iWidth, 32);
    w.Lsb(iHeight, 32);
    int zeros = 0;
    auto flush = [&] {
        // A run of 1 to 16 is stored less one in six bits, so the top two are 00, which no value
        // code starts with: 16 zeros give 001111.
        if (zeros)
            w.Msb(zeros - 1, 4 + 2);
        zeros = 0;
    };
    auto value = [&](int v) {
        int bits = 1;
        // Finds the fewest bits that hold the magnitude: 1 for 1, 2 for 2 and 3, 3 for 4 to 7.
        while ((1 << bits) <= std::abs(v))
            ++bits;
        // Negative values take the lower half of the range: in 2 bits, -3, -2, 2 and 3 become 0,
        // 1, 2 and 3.
        unsigned d = v > 0 ? v : v + (1 << bits) - 1;
        // Sizes 1 and 2 have the codes 010 and 011, sizes 3 to 10 the codes 1000 to 1111, so
        // magnitudes must stay below 1024.
        if (bits == 1)
            w.Msb(0x2, 3);
        else if (bits == 2)
            w.Msb(0x3, 3);
        else
            w.Msb(bits + 5, 4);
        w.Msb(d, bits);
    };
    for (const std::vector<int> &block : iBlocks)
        for (int v : block) {
            if (v == 0) {
                if (++zeros == 16)
                    flush();
                continue;
            }
            flush();
            value(v);
        }
    // Zeros that end the last block are still pending here. The value after them belongs to no
    // block.
    flush();
    value(1);
    return w.Bytes();
}

// Forward transform and quantisation of a plane, block rows from the start;
// samples beyond the plane repeat its last row and column.
inline std::vector<std::vector<int>> Quantise(const std::vector<BYTE> &iPlane, int iWidth, int iHeight,
                                              int iQuality) {
    std::vector<int> q = Quantizer(iQuality), zz = ZigZag();
    std::vector<std::vector<int>> blocks;
    for (int by = 0; by < iHeight; by += 8)
        for (int bx = 0; bx < iWidth; bx += 8) {
            std::vector<int> block(64);
            for (int k = 0; k < 64; ++k) {
                int u = zz[k] / 8, v = zz[k] % 8;
                double sum = 0;
                for (int x = 0; x < 8; ++x)
                    for (int y = 0; y < 8; ++y) {
                        // x counts rows and y columns. In a plane 13 wide, columns 13 to 15 of the
                        // second block repeat column 12.
                        int px = std::min(bx + y, iWidth - 1), py = std::min(by + x, iHeight - 1);
                        sum += Basis(u, x) * Basis(v, y) * (iPlane[py * iWidth + px] - 128.0);
                    }
                block[k] = (int)std::lround(sum / q[zz[k]]);
            }
            blocks.push_back(block);
        }
    return blocks;
}

// What a decoder must produce from quantised blocks.
inline std::vector<BYTE> Reference(const std::vector<std::vector<int>> &iBlocks, int iWidth, int iHeight,
                                   int iQuality) {
    std::vector<int> q = Quantizer(iQuality), zz = ZigZag();
    std::vector<BYTE> plane(iWidth * iHeight);
    // Rounded up to match the block order of Quantise: a plane 13 wide has 2 columns, which puts
    // block 3 at column 8, row 8.
    int columns = (iWidth + 7) / 8;
    for (size_t b = 0; b < iBlocks.size(); ++b) {
        int bx = (int)(b % columns) * 8, by = (int)(b / columns) * 8;
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 8; ++y) {
                double sum = 128;
                for (int k = 0; k < 64; ++k)
                    sum += Basis(zz[k] / 8, x) * Basis(zz[k] % 8, y) * iBlocks[b][k] * q[zz[k]];
                // Samples of edge blocks outside the plane are dropped. The sum is clamped before
                // the cast, which would otherwise wrap.
                if (by + x < iHeight && bx + y < iWidth)
                    plane[(by + x) * iWidth + bx + y] = sum < 0     ? 0
                                                        : sum > 255 ? 255
                                                                    : (BYTE)std::lround(sum);
            }
    }
    return plane;
}

} // namespace codectest
