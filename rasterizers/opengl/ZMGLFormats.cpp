/*
 * Translates between image descriptions and OpenGL internal formats. One way is a search of a
 * fixed table, the other a choice by format word, bit count and alpha mask. The choice yields
 * formats the table holds, so ZMGLDescribeInternalFormat can describe each result.
 */
#include "rasterizers/opengl/ZMGLFormats.h"

#include "rasterizers/common/ZMRasterizerObjects.h"

namespace {

// A compressed row has no bits or masks and names its format in Compressed; the others hold
// UNKNOWN_PF there.
struct InternalFormat {
    GLenum Format;
    int Bits;
    DWORD Alpha;
    DWORD Red;
    DWORD Green;
    DWORD Blue;
    YX_PIXELFORMAT Compressed;
};

// clang-format off
constexpr InternalFormat kFormats[] = {
    {GL_R3_G3_B2, 8, 0, 0xE0, 0x1C, 0x03, UNKNOWN_PF},
    {GL_RGBA2, 8, 0xC0, 0x30, 0x0C, 0x03, UNKNOWN_PF},
    {GL_RGBA4, 16, 0xF000, 0xF00, 0xF0, 0xF, UNKNOWN_PF},
    {GL_RGB5, 16, 0, 0x7C00, 0x3E0, 0x1F, UNKNOWN_PF},
    {GL_RGB5_A1, 16, 0x8000, 0x7C00, 0x3E0, 0x1F, UNKNOWN_PF},
    {GL_RGB8, 24, 0, 0xFF0000, 0xFF00, 0xFF, UNKNOWN_PF},
    {GL_RGBA8, 32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF, UNKNOWN_PF},
    {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 0, 0, 0, _DXT1},
    {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 0, 0, 0, _DXT3},
    {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 0, 0, 0, _DXT5},
};
// clang-format on

} // namespace

BOOL ZMGLDescribeInternalFormat(GLenum iInternalFormat, YxImageDesc &oDesc) {
    for (const InternalFormat &format : kFormats) {
        if (format.Format != iInternalFormat)
            continue;
        oDesc.Size = YX_IMAGEDESC_SIZE;
        oDesc.Flags = format.Compressed;
        oDesc.BitsPerPixel = format.Bits;
        oDesc.AlphaMask = format.Alpha;
        oDesc.RedMask = format.Red;
        oDesc.GreenMask = format.Green;
        oDesc.BlueMask = format.Blue;
        return TRUE;
    }
    return FALSE;
}

GLenum ZMGLInternalFormat(const YxImageDesc &iDesc, BOOL iCompression) {
    switch (iDesc.Flags) {
    case _DXT1:
        return iCompression ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT : GL_RGB5_A1;
    case _DXT3:
        return iCompression ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT : GL_RGBA4;
    case _DXT5:
        return iCompression ? GL_COMPRESSED_RGBA_S3TC_DXT5_EXT : GL_RGBA8;
    default:
        break;
    }
    switch (iDesc.BitsPerPixel) {
    case 8:
        return iDesc.AlphaMask ? GL_RGBA2 : GL_R3_G3_B2;
    case 16:
        // Alpha mask 0xF000 gives GL_RGBA4, another such as 0x8000 gives GL_RGB5_A1 and none gives
        // GL_RGB5, which a 565 image gets too.
        return !iDesc.AlphaMask ? GL_RGB5 : iDesc.AlphaMask == 0xF000 ? GL_RGBA4 : GL_RGB5_A1;
    case 24:
        return GL_RGB8;
    // Also reached by bit counts the cases do not list, 0 among them.
    default:
        return GL_RGBA8;
    }
}

void ZMGLDescribeUploaded(GLenum iInternalFormat, int iGreenBits, YxImageDesc &oDesc) {
    // GL_RGB5 asks for five green bits, but a driver may store six; iGreenBits tells which it was.
    if (iInternalFormat == GL_RGB5 && iGreenBits == 6) {
        YxPixelFormatToImageDesc(_16_RGB565, oDesc);
        return;
    }
    ZMGLDescribeInternalFormat(iInternalFormat, oDesc);
}
