#pragma once
// Images for the image reader tests: a small source picture, files made by
// ImageMagick from it or by hand, and the pixels of a decoded image as
// red, green, blue, alpha bytes, read through its masks and colour map.

#include "plugins/readers/tests/ReaderTestSupport.h"

#include "foundation/images/YxPixelFormat.h"
#include "platform/testing/ScratchFolder.h"

#include <cmath>

constexpr int kSourceWidth = 7;
constexpr int kSourceHeight = 5;

// Red, green, blue, alpha of the source picture, top row first.
inline Bytes SourceRgba() {
    Bytes rgba;
    for (int y = 0; y < kSourceHeight; ++y)
        for (int x = 0; x < kSourceWidth; ++x)
            rgba.insert(rgba.end(), {static_cast<unsigned char>(x * 40), static_cast<unsigned char>(y * 60),
                                     static_cast<unsigned char>((x + y) * 25),
                                     static_cast<unsigned char>((x + y) % 3 ? 255 : 128)});
    return rgba;
}

// The source as a 32-bit image of blue, green, red, alpha bytes.
struct SourceImage {
    SourceImage() {
        const Bytes rgba = SourceRgba();
        for (size_t i = 0; i < rgba.size(); i += 4)
            pixels.insert(pixels.end(), {rgba[i + 2], rgba[i + 1], rgba[i], rgba[i + 3]});
        desc = YxMakeImageDesc(_32_ARGB8888, kSourceWidth, kSourceHeight, pixels.data());
    }
    Bytes pixels;
    YxImageDesc desc;
};

// Writes the source as a PAM file ImageMagick reads.
inline std::string WriteSourcePam(const ScratchFolder &iFolder) {
    const std::string header = "P7\nWIDTH " + std::to_string(kSourceWidth) + "\nHEIGHT " +
                               std::to_string(kSourceHeight) +
                               "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    Bytes file(header.begin(), header.end());
    const Bytes rgba = SourceRgba();
    file.insert(file.end(), rgba.begin(), rgba.end());
    WriteBytes(iFolder / "source.pam", file);
    return iFolder / "source.pam";
}

// ImageMagick's decoding of a file, turned to its origin unless asked not to.
inline Bytes MagickRgba(const std::string &iPath, bool iOriented = true) {
    return RunTool("convert '" + iPath + "'" + (iOriented ? " -auto-orient" : "") + " -depth 8 rgba:-");
}

// What identify says of a file, in the format given.
inline std::string Identify(const std::string &iFormat, const std::string &iPath) {
    return ToolText("identify -format '" + iFormat + "' '" + iPath + "'");
}

template <class T> ReaderPtr<T> MakeReader(ZMReader *(*iCreate)(int), int iIndex = 0) {
    return ReaderPtr<T>(static_cast<T *>(iCreate(iIndex)));
}

inline unsigned Channel(unsigned iValue, unsigned iMask) {
    if (!iMask)
        return 0;
    int shift = 0;
    while (!((iMask >> shift) & 1))
        ++shift;
    const unsigned top = iMask >> shift;
    return static_cast<unsigned>(std::lround(((iValue & iMask) >> shift) * 255.0 / top));
}

// Red, green, blue, alpha (255 without an alpha mask) of every pixel.
inline Bytes DecodedRgba(const YxImageDesc &iDesc) {
    Bytes rgba;
    for (int y = 0; y < iDesc.Height; ++y) {
        const unsigned char *row = iDesc.Image + static_cast<size_t>(y) * iDesc.BytesPerLine;
        for (int x = 0; x < iDesc.Width; ++x) {
            unsigned value = 0;
            const int bits = iDesc.BitsPerPixel;
            if (bits < 8) {
                const int perByte = 8 / bits;
                value = row[x / perByte] >> (8 - bits * (x % perByte + 1)) & ((1 << bits) - 1);
            } else {
                for (int b = 0; b < bits / 8; ++b)
                    value |= static_cast<unsigned>(row[x * (bits / 8) + b]) << (8 * b);
            }
            if (iDesc.ColorMap) {
                const unsigned char *entry = iDesc.ColorMap + value * iDesc.BytesPerColorEntry;
                value = 0;
                for (int b = 0; b < iDesc.BytesPerColorEntry; ++b)
                    value |= static_cast<unsigned>(entry[b]) << (8 * b);
            }
            rgba.insert(rgba.end(), {static_cast<unsigned char>(Channel(value, iDesc.RedMask)),
                                     static_cast<unsigned char>(Channel(value, iDesc.GreenMask)),
                                     static_cast<unsigned char>(Channel(value, iDesc.BlueMask)),
                                     static_cast<unsigned char>(
                                         iDesc.AlphaMask ? Channel(value, iDesc.AlphaMask) : 255)});
        }
    }
    return rgba;
}

// Every channel within the tolerance; alpha only when asked.
inline void ExpectSamePixels(const Bytes &iOurs, const Bytes &iTheirs, int iTolerance, bool iAlpha) {
    ASSERT_EQ(iOurs.size(), iTheirs.size());
    int worst = 0;
    for (size_t i = 0; i < iOurs.size(); ++i)
        if (iAlpha || i % 4 != 3)
            worst = std::max(worst, std::abs(iOurs[i] - iTheirs[i]));
    EXPECT_LE(worst, iTolerance);
}
