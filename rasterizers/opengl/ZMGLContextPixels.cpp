// Pixel copies between the surface and images in memory. Image row 0 is the
// top of the surface; GL counts rows from the bottom.

#include "rasterizers/opengl/ZMGLRasterizerContext.h"

#include <cmath>

namespace {

// How one kind of buffer travels through GL: the format and type given to glReadPixels and
// glDrawPixels, and the bytes per pixel from which row sizes are worked out. Bytes has to agree
// with the other two, or GL would run past the caller's rows.
struct PixelTransfer {
    GLenum Format;
    GLenum Type;
    int Bytes;
};

// Colour as ARGB words (B, G, R, A in memory), depth and stencil as 16-bit values.
BOOL TransferOf(YXBUFFER_TYPE iBuffer, PixelTransfer &oTransfer) {
    switch (iBuffer) {
    case YXBUFFER_BACKBUFFER:
        oTransfer = {GL_BGRA, GL_UNSIGNED_BYTE, 4};
        return TRUE;
    case YXBUFFER_DEPTHBUFFER:
        oTransfer = {GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2};
        return TRUE;
    case YXBUFFER_STENCILBUFFER:
        oTransfer = {GL_STENCIL_INDEX, GL_UNSIGNED_SHORT, 2};
        return TRUE;
    // Any other buffer leaves oTransfer unset, so callers test the result before they use it.
    default:
        return FALSE;
    }
}

struct PixelRect {
    int X, Y, Width, Height;
};

// The rectangle (the whole surface when null) clipped to the surface.
PixelRect ClipToSurface(const YxRect *iRect, int iWidth, int iHeight) {
    if (!iRect)
        return {0, 0, iWidth, iHeight};
    // Edges are rounded first, then clipped, and an empty result gets size 0, never a negative
    // one. On a surface 640 wide, -10.4 to 700 gives X 0 and Width 640, while 650 to 700 gives
    // Width 0.
    const int left = std::lround(iRect->left) < 0 ? 0 : int(std::lround(iRect->left));
    const int top = std::lround(iRect->top) < 0 ? 0 : int(std::lround(iRect->top));
    const int right = std::lround(iRect->right) > iWidth ? iWidth : int(std::lround(iRect->right));
    const int bottom = std::lround(iRect->bottom) > iHeight ? iHeight : int(std::lround(iRect->bottom));
    return {left, top, right > left ? right - left : 0, bottom > top ? bottom - top : 0};
}

void DescribeImage(const PixelRect &iRect, YXBUFFER_TYPE iBuffer, const PixelTransfer &iTransfer,
                   YxImageDesc &oImage) {
    oImage.Size = 52;
    oImage.Flags = 0;
    oImage.Width = iRect.Width;
    oImage.Height = iRect.Height;
    oImage.BitsPerPixel = 8 * iTransfer.Bytes;
    oImage.BytesPerLine = iRect.Width * iTransfer.Bytes;
    // Depth and stencil have no channels, so their whole 16-bit value is described by the blue
    // mask alone.
    const BOOL color = iBuffer == YXBUFFER_BACKBUFFER;
    oImage.AlphaMask = color ? 0xFF000000 : 0;
    oImage.RedMask = color ? 0xFF0000 : 0;
    oImage.GreenMask = color ? 0xFF00 : 0;
    oImage.BlueMask = color ? 0xFF : 0xFFFF;
}

} // namespace

int ZMGLRasterizerContext::CopyToMemoryBuffer(const YxRect *iRect, YXBUFFER_TYPE iBuffer,
                                              YxImageDesc &oImage) {
    PixelTransfer transfer;
    if (!TransferOf(iBuffer, transfer) || (iBuffer == YXBUFFER_STENCILBUFFER && m_StencilBpp == 0))
        return 0;
    const PixelRect rect = ClipToSurface(iRect, m_Width, m_Height);
    if (rect.Width == 0 || rect.Height == 0)
        return 0;
    DescribeImage(rect, iBuffer, transfer, oImage);
    const int bytes = oImage.BytesPerLine * rect.Height;
    // A null Image asks for the size only: the description is filled in and the byte count
    // returned. A colour rectangle of 100 by 50 gives 400 * 50 = 20000.
    if (!oImage.Image)
        return bytes;
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // Reading single rows turns the picture over, as GL would deliver the bottom row first. It
    // also keeps the pack alignment from adding padding between rows.
    for (int row = 0; row < rect.Height; ++row)
        glReadPixels(rect.X, FlipY(rect.Y + row, 1), rect.Width, 1, transfer.Format, transfer.Type,
                     oImage.Image + row * oImage.BytesPerLine);
    return bytes;
}

int ZMGLRasterizerContext::CopyFromMemoryBuffer(const YxRect *iRect, YXBUFFER_TYPE iBuffer,
                                                const YxImageDesc &iImage) {
    PixelTransfer transfer;
    if (iBuffer == YXBUFFER_STENCILBUFFER || !TransferOf(iBuffer, transfer) || !iImage.Image)
        return 0;
    const PixelRect rect = ClipToSurface(iRect, m_Width, m_Height);
    // The image has to cover the rectangle exactly, so a rectangle that clipping has moved or
    // shrunk is refused, not cut.
    const BOOL inside = !iRect || (rect.X == std::lround(iRect->left) && rect.Y == std::lround(iRect->top) &&
                                   rect.Width == std::lround(iRect->GetWidth()) &&
                                   rect.Height == std::lround(iRect->GetHeight()));
    // GL_UNPACK_ROW_LENGTH counts pixels, so a row must hold a whole number of them: 204 bytes of
    // depth are 102 pixels, 205 are refused. Every refusal comes before the first push, which
    // keeps the GL stacks balanced.
    if (!inside || rect.Width == 0 || rect.Height == 0 || iImage.Width != rect.Width ||
        iImage.Height != rect.Height || iImage.BitsPerPixel != 8 * transfer.Bytes ||
        iImage.BytesPerLine < rect.Width * transfer.Bytes || iImage.BytesPerLine % transfer.Bytes != 0)
        return 0;
    const BOOL depth = iBuffer == YXBUFFER_DEPTHBUFFER;
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_DEPTH_BUFFER_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    m_State.MatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one pixel with the origin at the top left, so the rectangle's corner serves
    // directly as raster position.
    glOrtho(0.0, m_Width, m_Height, 0.0, -1.0, 1.0);
    m_State.MatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, m_Width, m_Height);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, iImage.BytesPerLine / transfer.Bytes);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDrawBuffer(GL_BACK);
    // The negative zoom makes rows run downwards from the raster position, which puts image row 0
    // at the top.
    glPixelZoom(1.0f, -1.0f);
    for (GLenum capability : {GL_DITHER, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_BLEND, GL_TEXTURE_2D})
        glDisable(capability);
    // Depth reaches the buffer only through the depth test; the colour stays.
    if (depth) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_ALWAYS);
        glDepthMask(GL_TRUE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    }
    glRasterPos2i(rect.X, rect.Y);
    glDrawPixels(rect.Width, rect.Height, transfer.Format, transfer.Type, iImage.Image);
    // Each matrix stack is selected before its pop, because glPopMatrix acts on the current mode
    // only.
    m_State.MatrixMode(GL_MODELVIEW);
    glPopMatrix();
    m_State.MatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
    glDrawBuffer(m_DrawBuffer);
    return iImage.BytesPerLine * rect.Height;
}
