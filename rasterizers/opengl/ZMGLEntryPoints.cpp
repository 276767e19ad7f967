/*
 * Fills the table of extension functions the context calls, one group of names per extension
 * found. Load starts from an all-null table, so a pointer left null marks a function that was not
 * fetched, and users such as HasBufferObjects test the pointer itself. The lookups need a current
 * OpenGL context.
 */
#include "rasterizers/opengl/ZMGLEntryPoints.h"

#include "rasterizers/opengl/ZMGLRasterizerDriver.h"

#include <cstring>

namespace {

// The pointer type comes from the member passed in, so each name must match its member: the cast
// hides a mix-up from the compiler.
template <class Proc> void Fetch(Proc &oProc, const char *iName) {
    oProc = reinterpret_cast<Proc>(gl::GetProcAddress(iName));
}

} // namespace

void ZMGLEntryPoints::Load(const ZMGLExtensions &iFound, const char *iExtensions) {
    *this = ZMGLEntryPoints();
    if (iFound.Multitexture) {
        Fetch(ActiveTexture, "glActiveTextureARB");
        Fetch(ClientActiveTexture, "glClientActiveTextureARB");
    }
    if (iFound.SecondaryColor) {
        Fetch(SecondaryColorPointer, "glSecondaryColorPointerEXT");
        Fetch(SecondaryColor3ubv, "glSecondaryColor3ubvEXT");
    }
    if (iFound.VertexBufferObject) {
        Fetch(BindBuffer, "glBindBufferARB");
        Fetch(DeleteBuffers, "glDeleteBuffersARB");
        Fetch(GenBuffers, "glGenBuffersARB");
        Fetch(IsBuffer, "glIsBufferARB");
        Fetch(BufferData, "glBufferDataARB");
        Fetch(BufferSubData, "glBufferSubDataARB");
        Fetch(GetBufferSubData, "glGetBufferSubDataARB");
        Fetch(MapBuffer, "glMapBufferARB");
        Fetch(UnmapBuffer, "glUnmapBufferARB");
        Fetch(GetBufferParameteriv, "glGetBufferParameterivARB");
        Fetch(GetBufferPointerv, "glGetBufferPointervARB");
    }
    if (iFound.PointParameters) {
        Fetch(PointParameterf, "glPointParameterfARB");
        Fetch(PointParameterfv, "glPointParameterfvARB");
    }
    if (iFound.CompiledVertexArray) {
        Fetch(LockArrays, "glLockArraysEXT");
        Fetch(UnlockArrays, "glUnlockArraysEXT");
    }
    if (iFound.VertexArrayRange) {
        Fetch(FlushVertexArrayRange, "glFlushVertexArrayRangeNV");
        Fetch(VertexArrayRange, "glVertexArrayRangeNV");
    }
    if (iFound.SwapControl)
        Fetch(SwapInterval, "wglSwapIntervalEXT");
    // A null list skips this lookup; the search ignores letter case and accepts the name anywhere
    // in the list.
    if (iExtensions && strcasestr(iExtensions, "GL_ARB_draw_elements_base_vertex"))
        Fetch(DrawRangeElementsBaseVertex, "glDrawRangeElementsBaseVertex");
}
