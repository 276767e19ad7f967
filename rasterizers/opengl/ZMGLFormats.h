#pragma once
// The pixel layouts of the OpenGL internal formats the rasterizer uses, as
// the drivers list them and textures describe themselves.

#include "foundation/images/YxPixelFormat.h"
#include "platform/gl/gl.h"

// Fills the bit count and masks of an uncompressed internal format, or the
// format word of a compressed one (no bits, no masks); FALSE, the
// description untouched, for another internal format.
BOOL ZMGLDescribeInternalFormat(GLenum iInternalFormat, YxImageDesc &oDesc);

// The internal format a texture of the description is uploaded as; the
// compressed formats need texture compression, else they take an
// uncompressed one with as much alpha.
GLenum ZMGLInternalFormat(const YxImageDesc &iDesc, BOOL iCompression);

// The description of an uploaded texture: that of its internal format, but
// GL_RGB5 stored with six green bits is _16_RGB565.
void ZMGLDescribeUploaded(GLenum iInternalFormat, int iGreenBits, YxImageDesc &oDesc);
