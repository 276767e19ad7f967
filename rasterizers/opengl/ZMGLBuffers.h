#pragma once
// The OpenGL context's vertex and index buffers held as GL buffer objects,
// and its sub buffers that own a whole GL buffer of their own rather than a
// range of a shared one.

#include "platform/gl/gl.h"
#include "rasterizers/common/ZMRasterizerObjects.h"

class ZMGLRasterizerContext;

// A GL buffer name of a context, deleted with that context current, so that
// another context's object of the same name is never touched.
struct ZMGLBufferName {
    ZMGLBufferName(ZMGLRasterizerContext *iContext, GLuint iName) : Context(iContext), Name(iName) {}
    ~ZMGLBufferName();
    ZMGLBufferName(const ZMGLBufferName &) = delete;
    ZMGLBufferName &operator=(const ZMGLBufferName &) = delete;

    ZMGLRasterizerContext *Context;
    GLuint Name;
};

struct ZMGLVertexBuffer : ZMVertexBufferDesc {
    ZMGLVertexBuffer(const ZMVertexBufferDesc &iDesc, ZMGLRasterizerContext *iContext, GLuint iName)
        : ZMVertexBufferDesc(iDesc), Buffer(iContext, iName) {}
    ZMGLBufferName Buffer;
    // Whether a lock may have written a specular colour other than black:
    // until then adding the specular colours changes no pixel, and draws
    // leave colour sum off. The open lock's first vertex and count, mapped
    // readable for the unlock to look at them.
    BOOL SpecularColored = FALSE;
    BYTE *Locked = nullptr;
    DWORD LockedCount = 0;
};

struct ZMGLIndexBuffer : ZMIndexBufferDesc {
    ZMGLIndexBuffer(const ZMIndexBufferDesc &iDesc, ZMGLRasterizerContext *iContext, GLuint iName)
        : ZMIndexBufferDesc(iDesc), Buffer(iContext, iName) {}
    ZMGLBufferName Buffer;
};

// A buffer refilled whole from the start each time: its lock first orphans
// the old contents, which draws still pending keep reading. Shared pool
// buffers are never orphaned: the other sub buffers live in them.
inline BOOL ZMGLIsDynamicBuffer(DWORD iFlags) {
    return (iFlags & ZMBUFFER_WRITEONLY) && !(iFlags & ZMBUFFER_SHAREDPOOL);
}

// A sub buffer whose vertices (indices) are a whole buffer of the kind,
// whose index it hands back to the rasterizer when it goes; the sub buffer's
// offset is then 0 and its pool null.
struct ZMGLSubVertexBuffer : ZMSubVertexBufferDesc {
    ZMGLSubVertexBuffer(const ZMSubVertexBufferDesc &iDesc, ZMRasterizer *iOwner, DWORD iBuffer);
    ~ZMGLSubVertexBuffer() override;
    ZMGLSubVertexBuffer(const ZMGLSubVertexBuffer &) = delete;
    ZMGLSubVertexBuffer &operator=(const ZMGLSubVertexBuffer &) = delete;

    ZMRasterizer *Owner;
    DWORD Buffer;
};

struct ZMGLSubIndexBuffer : ZMSubIndexBufferDesc {
    ZMGLSubIndexBuffer(const ZMSubIndexBufferDesc &iDesc, ZMRasterizer *iOwner, DWORD iBuffer);
    ~ZMGLSubIndexBuffer() override;
    ZMGLSubIndexBuffer(const ZMGLSubIndexBuffer &) = delete;
    ZMGLSubIndexBuffer &operator=(const ZMGLSubIndexBuffer &) = delete;

    ZMRasterizer *Owner;
    DWORD Buffer;
};
