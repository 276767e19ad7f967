#pragma once
// The OpenGL entry points beyond 1.1 the context calls, fetched from the
// current context only when the driver listed their extension: an address
// for a name it does not list may be handed out yet lead nowhere.

#include "foundation/YxTypes.h"
#include "platform/gl/gl.h"

#include <GL/glext.h>

struct ZMGLExtensions;

struct ZMGLEntryPoints {
    // Multitexture.
    PFNGLACTIVETEXTUREARBPROC ActiveTexture = nullptr;
    PFNGLCLIENTACTIVETEXTUREARBPROC ClientActiveTexture = nullptr;
    // Secondary colour.
    PFNGLSECONDARYCOLORPOINTEREXTPROC SecondaryColorPointer = nullptr;
    PFNGLSECONDARYCOLOR3UBVEXTPROC SecondaryColor3ubv = nullptr;
    // Buffer objects.
    PFNGLBINDBUFFERARBPROC BindBuffer = nullptr;
    PFNGLDELETEBUFFERSARBPROC DeleteBuffers = nullptr;
    PFNGLGENBUFFERSARBPROC GenBuffers = nullptr;
    PFNGLISBUFFERARBPROC IsBuffer = nullptr;
    PFNGLBUFFERDATAARBPROC BufferData = nullptr;
    PFNGLBUFFERSUBDATAARBPROC BufferSubData = nullptr;
    PFNGLGETBUFFERSUBDATAARBPROC GetBufferSubData = nullptr;
    PFNGLMAPBUFFERARBPROC MapBuffer = nullptr;
    PFNGLUNMAPBUFFERARBPROC UnmapBuffer = nullptr;
    PFNGLGETBUFFERPARAMETERIVARBPROC GetBufferParameteriv = nullptr;
    PFNGLGETBUFFERPOINTERVARBPROC GetBufferPointerv = nullptr;
    // Point parameters.
    PFNGLPOINTPARAMETERFARBPROC PointParameterf = nullptr;
    PFNGLPOINTPARAMETERFVARBPROC PointParameterfv = nullptr;
    // Compiled vertex arrays.
    PFNGLLOCKARRAYSEXTPROC LockArrays = nullptr;
    PFNGLUNLOCKARRAYSEXTPROC UnlockArrays = nullptr;
    // Vertex-array range.
    PFNGLFLUSHVERTEXARRAYRANGENVPROC FlushVertexArrayRange = nullptr;
    PFNGLVERTEXARRAYRANGENVPROC VertexArrayRange = nullptr;
    // Swap control.
    gl::SwapIntervalProc SwapInterval = nullptr;
    // Base-vertex draws: draws from ranges of one shared buffer keep the
    // array pointers at its start, which GL then need not set up again.
    // The range form tells GL which vertices the indices reach, so that it
    // fetches them once in a row rather than looking each index up.
    PFNGLDRAWRANGEELEMENTSBASEVERTEXPROC DrawRangeElementsBaseVertex = nullptr;

    // Every entry point of the extensions found; the others null. The
    // base-vertex draw comes with an extension of the driver's list that
    // ZMGLExtensions does not name.
    void Load(const ZMGLExtensions &iFound, const char *iExtensions);
    BOOL HasBufferObjects() const { return BindBuffer != nullptr; }
};
