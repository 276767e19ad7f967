#pragma once
// The pixel layouts of the OpenGL internal formats the rasterizer uses, as
// the drivers list them and textures describe themselves.

#include "foundation/images/YxPixelFormat.h"
#include "platform/gl/gl.h"

// Fills the bit count and masks of an uncompressed internal format, or the
// format word of a compressed one (no bits, no masks); FALSE, the
// description untouched, for another internal format.
BOOL ZMGLDescribeInternalFormat(GLenum iInternalFormat, YxImageDesc &oDesc);
