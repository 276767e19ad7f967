#pragma once
// The OpenGL context's texture device object: the GL name, the mipmap
// levels below the top one, the sampler values last sent for it (the stage
// cache takes them when it is bound) and the record of a locked level.

#include "platform/gl/gl.h"
#include "rasterizers/common/ZMRasterizerObjects.h"

class ZMGLRasterizerContext;

struct ZMGLTextureDesc : ZMTextureDesc {
    ZMGLTextureDesc(const ZMTextureDesc &iDesc, ZMGLRasterizerContext *iContext, GLuint iName);
    ~ZMGLTextureDesc() override;
    ZMGLTextureDesc(const ZMGLTextureDesc &) = delete;
    ZMGLTextureDesc &operator=(const ZMGLTextureDesc &) = delete;

    BOOL IsCubeMap() const { return (Flags & ZMTEXTURE_CUBEMAP) != 0; }
    GLenum Target() const { return IsCubeMap() ? GL_TEXTURE_CUBE_MAP_ARB : GL_TEXTURE_2D; }

    ZMGLRasterizerContext *Context;
    GLuint Name;
    // Engine values of texture-stage states 15, 17, 16, 13 and 14.
    DWORD BorderColor = 0;
    DWORD MinFilter = DWORD(-1);
    DWORD MagFilter = DWORD(-1);
    DWORD AddressU = 1;
    DWORD AddressV = 1;
    // The locked level: its 32-bit ARGB image (owning its pixels) and the lock flags.
    struct Lock {
        YxImageDesc Image;
        int Level = 0;
        DWORD Flags = 0;
    };
    Lock *Locked = nullptr;
};
