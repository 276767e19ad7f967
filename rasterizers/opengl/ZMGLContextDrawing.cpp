// Drawing: vertex arrays from memory or from GL buffer objects, the
// pre-transformed vertices in pixels from the top-left corner.

#include "rasterizers/common/ZMSharedBufferPool.h"
#include "rasterizers/opengl/ZMGLBuffers.h"
#include "rasterizers/opengl/ZMGLRasterizerContext.h"
#include "rasterizers/opengl/ZMGLRasterizerDriver.h"
#include "rasterizers/opengl/ZMGLStateHandlers.h"

#include <emmintrin.h>

#include <cfloat>
#include <cstdint>
#include <cstring>

namespace {

// Index counts from here on are drawn element by element.
constexpr int kImmediateIndexCount = 65536;
// The layouts of buffer formats are measured inside this block: no format
// reaches its end.
constexpr int kLayoutBytes = 1024;
// Used for its address, not its contents. Because the base is not null, a component at offset 0 of
// the layout can be told from one that the format lacks.
alignas(16) BYTE g_LayoutBase[kLayoutBytes];

// Any type without a case of its own here, points included, is drawn as points.
GLenum PrimitiveMode(YXPRIMITIVETYPE iType) {
    switch (iType) {
    case YXPRIMITIVE_LINELIST:
        return GL_LINES;
    case YXPRIMITIVE_LINESTRIP:
        return GL_LINE_STRIP;
    case YXPRIMITIVE_TRIANGLELIST:
        return GL_TRIANGLES;
    case YXPRIMITIVE_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case YXPRIMITIVE_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_POINTS;
    }
}

// A component of a buffer's vertices as GL takes it: the offset into the
// bound buffer, null when the format lacks it.
void ToBufferOffset(YxStridedData &ioArray, size_t iStart) {
    // The test has to come before the subtraction: a null pointer less the base would give a
    // meaningless offset. After the conversion, offset 0 is itself a null pointer, so later tests
    // of Ptr take it for an absent component. Positions are set up without such a test.
    if (!ioArray.Ptr)
        return;
    // For example, a component 12 bytes into a 32-byte vertex, drawn from vertex 10, has iStart
    // 320 and ends as offset 332.
    const size_t offset = size_t(static_cast<BYTE *>(ioArray.Ptr) - g_LayoutBase) + iStart;
    ioArray.Ptr = reinterpret_cast<void *>(uintptr_t(offset));
}

// Subtracting after the first test avoids the wrap that iFirst + iCount could have. With first 10,
// count 0xFFFFFFFF and total 100, the sum would wrap to 9 and pass, while here the count is
// compared with 90 and fails. An empty range at the very end fits.
BOOL RangeFits(DWORD iFirst, DWORD iCount, DWORD iTotal) {
    return iFirst <= iTotal && iCount <= iTotal - iFirst;
}

// ARGB words to R, G, B, A bytes, four a vertex.
void ToRgbaBytes(const YxStridedData &iColors, int iCount, BYTE *oBytes) {
    for (int v = 0; v < iCount; ++v, oBytes += 4) {
        // The word 0x80FF4020 becomes the bytes FF, 40, 20, 80. Shifts make the result independent
        // of the byte order in memory.
        const DWORD argb = YxStridedRead<DWORD>(iColors.Ptr, iColors.Stride, v);
        oBytes[0] = BYTE(argb >> 16);
        oBytes[1] = BYTE(argb >> 8);
        oBytes[2] = BYTE(argb);
        oBytes[3] = BYTE(argb >> 24);
    }
}

// Pre-transformed positions (x, y, z, rhw) as GL takes them: each scaled
// by w = 1 / rhw, so that GL's division gives back the screen position and
// its interpolation is perspective-correct. An rhw that is not a positive
// number is taken as 1.
float *ToClipPositions(const YxStridedData &iPositions, int iCount, YxScratch &ioScratch) {
    struct Screen {
        float x, y, z, rhw;
    };
    // The result lives in the caller's scratch, which has to last until the draw, since GL reads
    // client arrays at that time.
    Screen *clip = static_cast<Screen *>(ioScratch.Reserve(int(sizeof(Screen)) * iCount));
    for (int v = 0; v < iCount; ++v) {
        const Screen given = YxStridedRead<Screen>(iPositions.Ptr, iPositions.Stride, v);
        // Both comparisons are false for a NaN, and the second is false for infinity, so these
        // take w = 1 along with zero and negative values.
        const float w = given.rhw > 0.0f && given.rhw <= FLT_MAX ? 1.0f / given.rhw : 1.0f;
        // With x = 100 and rhw = 0.5, w is 2 and the stored x is 200; GL divides by 2 and gets 100
        // again.
        clip[v] = {given.x * w, given.y * w, given.z * w, w};
    }
    return &clip[0].x;
}

} // namespace

// Replaces both matrices so that positions in pixels land on the viewport. The old ones stay on
// GL's stacks until PopScreenSpace, so a draw that calls this must reach the matching pop.
void ZMGLRasterizerContext::PushScreenSpace() {
    const double left = m_Viewport.X, right = m_Viewport.X + m_Viewport.Width;
    double bottom = m_Viewport.Y + m_Viewport.Height, top = m_Viewport.Y;
    // For a texture the bottom and top edges change places, which turns the picture upside down
    // relative to the window case. For a viewport at Y 0 and 480 high, the window has bottom 480
    // and top 0, a texture bottom 0 and top 480.
    if (RendersToTexture()) {
        bottom = m_Viewport.Y;
        top = m_Viewport.Y + m_Viewport.Height;
    }
    m_State.MatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // A near of 1 and a far of -1 make the z scale 1 and its shift 0, so z reaches clip space
    // unchanged. The matrix also leaves w alone, which keeps the division set up by
    // ToClipPositions intact.
    glOrtho(left, right, bottom, top, 1.0, -1.0);
    m_State.MatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

// Undoes PushScreenSpace, one pop for each of its pushes. The projection matrix is left as the
// current one, so later matrix code has to choose its mode through m_State first.
void ZMGLRasterizerContext::PopScreenSpace() {
    m_State.MatrixMode(GL_MODELVIEW);
    glPopMatrix();
    m_State.MatrixMode(GL_PROJECTION);
    glPopMatrix();
}

// Gives each texture unit the coordinate set that m_TexCoordSet assigns to it. The pointers are
// memory addresses or buffer offsets depending on what is bound to GL_ARRAY_BUFFER_ARB, so the
// caller binds the buffer, or 0, beforehand.
void ZMGLRasterizerContext::SetTexCoordArrays(const YxStridedData *iSets, int iSetCount) {
    constexpr int kFirst = ZMGLStateShadow::kTexCoordArray0;
    // Without multitexturing there is a single unit, which takes set 0 whatever m_TexCoordSet
    // says.
    if (!m_GL.ActiveTexture) {
        const BOOL present = iSetCount > 0 && iSets[0].Ptr;
        if (present)
            m_State.ArrayPointer(kFirst, 2, GL_FLOAT, iSets[0].Stride, iSets[0].Ptr);
        m_State.EnableArray(kFirst, present);
        return;
    }
    const BOOL cubeMaps = m_GLDriver->m_Found.TextureCubeMap;
    const int units = TextureUnitCount();
    for (int unit = 0; unit < units; ++unit) {
        const int set = m_TexCoordSet[unit];
        // A unit needs a texture, a set number in range and data in that set. Two units may share
        // a set: if both are assigned set 0, they get the same pointer and stride.
        if (GetStageTexture(unit) && set >= 0 && set < iSetCount && iSets[set].Ptr) {
            // Completing is put off until a unit is known to be drawn with coordinates. It needs
            // that unit active, and it may alter m_CombinerSetup, which is part of the record of
            // bound arrays.
            if (m_CombinerSetup[unit] == 1) {
                m_State.ActiveUnit(unit);
                ZMGLStateHandlers::CompleteCombiner(*this, unit);
            }
            m_State.ArrayPointer(kFirst + unit, 2, GL_FLOAT, iSets[set].Stride, iSets[set].Ptr);
            m_State.EnableArray(kFirst + unit, TRUE);
            continue;
        }
        // A unit that fails the test is switched off entirely, targets as well as array; otherwise
        // it would go on texturing with a single leftover coordinate for the whole draw.
        m_State.EnableArray(kFirst + unit, FALSE);
        m_State.Target(unit, GL_TEXTURE_2D, FALSE);
        if (cubeMaps)
            m_State.Target(unit, GL_TEXTURE_CUBE_MAP_ARB, FALSE);
    }
    // The loop may have left another unit active, so unit 0 is selected again for the code that
    // follows.
    SelectUnit(0);
}

BOOL ZMGLRasterizerContext::LightingOn() const {
    // Until the state is set, GL's own state holds (off when the context is made).
    const ZMStateEntry &entry = m_RenderStates[YXRENDERSTATE_LIGHTING];
    return (entry.Flags & ZMSTATE_VALID) ? entry.Value != 0 : glIsEnabled(GL_LIGHTING);
}

// Colours go to GL in place, or converted into ioScratch, or not at all when lighting is on.
// iArrayElements must agree with the path DrawArrays will take, and ioScratch must outlive the
// draw.
void ZMGLRasterizerContext::SetMemoryColors(const YxPrimitiveData &iData, BOOL iArrayElements,
                                            YxScratch &ioScratch) {
    const BOOL lit = LightingOn();
    const BOOL colors = !lit && iData.Colors.Ptr;
    const BOOL specular = !lit && m_GL.SecondaryColorPointer && m_Specular && iData.SpecularColors.Ptr;
    // With no colour array and no lighting, vertices take GL's current colour, which could be left
    // over from anything drawn before.
    if (!colors && !lit)
        m_State.White();
    // ARGB words are B, G, R, A bytes in memory, which GL draws as they are
    // where it can, though not element by element nor with a stride of 0
    // (one colour for every vertex).
    const BOOL direct = m_BgraColors && !iArrayElements && (!colors || iData.Colors.Stride != 0) &&
                        (!specular || iData.SpecularColors.Stride != 0);
    if (direct) {
        if (colors)
            m_State.ArrayPointer(ZMGLStateShadow::kColorArray, GL_BGRA, GL_UNSIGNED_BYTE, iData.Colors.Stride,
                                 iData.Colors.Ptr);
        if (specular)
            m_State.ArrayPointer(ZMGLStateShadow::kSecondaryColorArray, GL_BGRA, GL_UNSIGNED_BYTE,
                                 iData.SpecularColors.Stride, iData.SpecularColors.Ptr);
    } else if (colors || specular) {
        const int count = iData.VertexCount;
        // One block holds both conversions, four bytes a vertex each: for 100 vertices it is 800
        // bytes, with the specular colours starting at byte 400.
        BYTE *bytes = static_cast<BYTE *>(ioScratch.Reserve(8 * count));
        if (colors) {
            ToRgbaBytes(iData.Colors, count, bytes);
            m_State.ArrayPointer(ZMGLStateShadow::kColorArray, 4, GL_UNSIGNED_BYTE, 0, bytes);
        }
        if (specular) {
            BYTE *specularBytes = bytes + 4 * count;
            ToRgbaBytes(iData.SpecularColors, count, specularBytes);
            // Three components at a stride of 4 skip the alpha byte. A stride of 0 would mean
            // tightly packed triples and read the wrong bytes from the second vertex on.
            m_State.ArrayPointer(ZMGLStateShadow::kSecondaryColorArray, 3, GL_UNSIGNED_BYTE, 4,
                                 specularBytes);
        }
    }
    m_State.EnableArray(ZMGLStateShadow::kColorArray, colors);
    if (m_GL.SecondaryColorPointer) {
        m_State.EnableArray(ZMGLStateShadow::kSecondaryColorArray, specular);
        // The colour sum follows the array, so a draw without specular colours does not add a
        // stale secondary colour.
        m_State.ColorSum(specular);
    }
}

// Draws from arrays that the caller has already set up. iBgraColors tells that the colour arrays
// may be in BGRA order, which keeps even long index lists off the element by element path.
void ZMGLRasterizerContext::DrawArrays(YXPRIMITIVETYPE iType, const WORD *iIndices, int iIndexCount,
                                       int iVertexCount, BOOL iBgraColors) {
    const GLenum mode = PrimitiveMode(iType);
    CountPrimitive(iType, iIndices ? iIndexCount : iVertexCount, iVertexCount);
    if (!iIndices) {
        glDrawArrays(mode, 0, iVertexCount);
    } else if (iIndexCount < kImmediateIndexCount || iBgraColors) {
        // Indices in memory are read with no index buffer bound.
        m_State.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
        glDrawElements(mode, iIndexCount, GL_UNSIGNED_SHORT, iIndices);
    } else {
        glBegin(mode);
        for (int i = 0; i < iIndexCount; ++i)
            glArrayElement(iIndices[i]);
        glEnd();
    }
    // GL leaves the current colour undefined after a draw with the colour array enabled, so the
    // shadow is told of the draw on each path.
    m_State.ArraysDrawn();
}

BOOL ZMGLRasterizerContext::DrawPrimitive(YXPRIMITIVETYPE iType, WORD *iIndices, int iIndexCount,
                                          YxPrimitiveData *iData) {
    // Refuses bad input before any state is touched. Indices must be below the vertex count, as GL
    // would otherwise read past the caller's arrays. An index count of 0 is let through.
    if (!iData || iData->VertexCount <= 0 || !iData->Positions.Ptr || iIndexCount < 0 ||
        (iIndices && !YxIndicesBelow(iIndices, iIndexCount, DWORD(iData->VertexCount))))
        return FALSE;
    // Blending may hand back other data than it was given, so the rest of the method reads data
    // and not iData.
    const YxPrimitiveData *data = ApplyVertexBlending(iData);
    if (!m_InScene)
        BeginScene();
    // Without the YXVD_POSITIONS flag the positions are pre-transformed: four floats in pixels
    // instead of three in model space.
    const BOOL screen = !(data->Flags & YXVD_POSITIONS);
    // Declared out here, not inside the branch that fills it, because GL reads the converted
    // positions during DrawArrays.
    YxScratch clip;
    if (screen)
        PushScreenSpace();
    // Arrays in memory are read with no buffer bound.
    m_State.BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
    m_State.EnableArray(ZMGLStateShadow::kVertexArray, TRUE);
    if (screen)
        m_State.ArrayPointer(ZMGLStateShadow::kVertexArray, 4, GL_FLOAT, 0,
                             ToClipPositions(data->Positions, data->VertexCount, clip));
    else
        m_State.ArrayPointer(ZMGLStateShadow::kVertexArray, 3, GL_FLOAT, data->Positions.Stride,
                             data->Positions.Ptr);
    SetTexCoordArrays(data->TexCoords, YX_MAXTEXCOORDSETS);
    // The size of 0 is a filler: a GL normal has three components and glNormalPointer takes no
    // size.
    if (data->Normals.Ptr)
        m_State.ArrayPointer(ZMGLStateShadow::kNormalArray, 0, GL_FLOAT, data->Normals.Stride,
                             data->Normals.Ptr);
    m_State.EnableArray(ZMGLStateShadow::kNormalArray, data->Normals.Ptr != nullptr);
    YxScratch scratch;
    // The same threshold as in DrawArrays, which gets FALSE for BGRA below: at 65536 indices or
    // more the colours are converted here and drawn element by element there. Changing one test
    // without the other would send BGRA arrays to glArrayElement.
    SetMemoryColors(*data, iIndices && iIndexCount >= kImmediateIndexCount, scratch);
    DrawArrays(iType, iIndices, iIndexCount, data->VertexCount, FALSE);
    if (screen)
        PopScreenSpace();
    return TRUE;
}

// ---------------------------------------------------------------------------
// Buffer objects

ZMGLVertexBuffer *ZMGLRasterizerContext::GLVertexBuffer(DWORD iVertexBuffer) const {
    return AsGLBuffer<ZMGLVertexBuffer>(VertexBufferObject(iVertexBuffer));
}

ZMGLIndexBuffer *ZMGLRasterizerContext::GLIndexBuffer(DWORD iIndexBuffer) const {
    return AsGLBuffer<ZMGLIndexBuffer>(IndexBufferObject(iIndexBuffer));
}

// Records what the set-up of a buffer's arrays depended on. BoundArraysMatch compares the same
// fields one by one, so a new dependence of the set-up must be added in both places.
void ZMGLRasterizerContext::GetBufferArrays(const ZMGLVertexBuffer &iBuffer, DWORD iStartVertex,
                                            BufferArrays &oArrays) const {
    // Every byte is compared, padding included.
    memset(&oArrays, 0, sizeof(oArrays));
    oArrays.Buffer = &iBuffer;
    oArrays.Name = iBuffer.Buffer.Name;
    oArrays.Format = iBuffer.VertexFormat;
    oArrays.VertexSize = iBuffer.VertexSize;
    oArrays.StartVertex = iStartVertex;
    oArrays.Specular = SpecularSum(iBuffer);
    memcpy(oArrays.Textures, m_StageTextures, sizeof(oArrays.Textures));
    memcpy(oArrays.Sets, m_TexCoordSet, sizeof(oArrays.Sets));
    memcpy(oArrays.CombinerSetups, m_CombinerSetup, sizeof(oArrays.CombinerSetups));
    // Any change the shadow counts after this point, such as a draw from memory moving the arrays,
    // makes the record stop matching.
    oArrays.Changes = m_State.Changes();
}

namespace {

// Two tables of one word a texture stage, compared in two 16-byte halves.
template <class A, class B>
bool SameStageWords(const A (&iA)[YXTEXTURESTAGE_COUNT], const B (&iB)[YXTEXTURESTAGE_COUNT]) {
    // Two loads of 16 bytes cover exactly eight 4-byte words. Another stage count or a wider
    // element type must stop the build here rather than go partly compared.
    static_assert(sizeof(iA) == 32 && sizeof(iB) == 32);
    const __m128i *a = reinterpret_cast<const __m128i *>(iA);
    const __m128i *b = reinterpret_cast<const __m128i *>(iB);
    // The loads are unaligned, so the tables need no 16-byte alignment. A lane stays all ones if
    // its word is equal in both halves.
    const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(_mm_loadu_si128(a), _mm_loadu_si128(b)),
                                       _mm_cmpeq_epi32(_mm_loadu_si128(a + 1), _mm_loadu_si128(b + 1)));
    // The mask has one bit a byte, four a lane. If just stage 5 differs, the second lane is zero,
    // the mask is 0xFF0F and the tables count as different.
    return _mm_movemask_epi8(same) == 0xFFFF;
}

} // namespace

// The buffer's colours and the m_Specular state both decide this, so it is kept in the record:
// switching m_Specular must bring a new set-up even for the same buffer.
BOOL ZMGLRasterizerContext::SpecularSum(const ZMGLVertexBuffer &iBuffer) const {
    return m_Specular && iBuffer.SpecularColored;
}

// Every draw of a buffer asks: the fields are compared in place, the
// scalars first, rather than built into a record and compared whole.
inline BOOL ZMGLRasterizerContext::BoundArraysMatch(const ZMGLVertexBuffer &iBuffer,
                                                    DWORD iStartVertex) const {
    // The address alone does not identify the contents. The GL name, format and vertex size are
    // compared too, so a description that was refilled in place no longer matches.
    const BufferArrays &bound = m_BoundArrays;
    return bound.Buffer == &iBuffer && bound.Changes == m_State.Changes() &&
           bound.StartVertex == iStartVertex && bound.Name == iBuffer.Buffer.Name &&
           bound.Format == iBuffer.VertexFormat && bound.VertexSize == iBuffer.VertexSize &&
           bound.Specular == SpecularSum(iBuffer) && SameStageWords(bound.Textures, m_StageTextures) &&
           SameStageWords(bound.Sets, m_TexCoordSet) && SameStageWords(bound.CombinerSetups, m_CombinerSetup);
}

// On a match no array call is made, and the answer stored by the last set-up is returned: whether
// the vertices are pre-transformed and need PushScreenSpace.
inline BOOL ZMGLRasterizerContext::BindVertexBufferArrays(const ZMGLVertexBuffer &iBuffer,
                                                          DWORD iStartVertex) {
    return BoundArraysMatch(iBuffer, iStartVertex) ? m_BoundArraysScreen
                                                   : SetUpVertexBufferArrays(iBuffer, iStartVertex);
}

BOOL ZMGLRasterizerContext::SetUpVertexBufferArrays(const ZMGLVertexBuffer &iBuffer, DWORD iStartVertex) {
    YxPrimitiveData arrays;
    // Lays the format out as if its vertices began at g_LayoutBase; the pointers serve just to
    // find offsets and strides.
    YxBuildPrimitiveData(g_LayoutBase, iBuffer, arrays);
    // Widened before the multiplication, so that where size_t has 64 bits a large start does not
    // wrap at 32.
    const size_t start = size_t(iStartVertex) * iBuffer.VertexSize;
    for (YxStridedData *array : {&arrays.Positions, &arrays.Normals, &arrays.Colors, &arrays.SpecularColors})
        ToBufferOffset(*array, start);
    for (YxStridedData &set : arrays.TexCoords)
        ToBufferOffset(set, start);
    // GL ties an array to the buffer bound when its pointer is set, so this must come before the
    // pointer calls below.
    m_State.BindBuffer(GL_ARRAY_BUFFER_ARB, iBuffer.Buffer.Name);
    const BOOL screen = !(arrays.Flags & YXVD_POSITIONS);
    m_State.EnableArray(ZMGLStateShadow::kVertexArray, TRUE);
    // Pre-transformed positions are handed over as stored. Nothing on this path scales them by w,
    // so the buffer must already hold them in the form ToClipPositions produces.
    m_State.ArrayPointer(ZMGLStateShadow::kVertexArray, screen ? 4 : 3, GL_FLOAT, arrays.Positions.Stride,
                         arrays.Positions.Ptr);
    if (arrays.Normals.Ptr)
        m_State.ArrayPointer(ZMGLStateShadow::kNormalArray, 0, GL_FLOAT, arrays.Normals.Stride,
                             arrays.Normals.Ptr);
    m_State.EnableArray(ZMGLStateShadow::kNormalArray, arrays.Normals.Ptr != nullptr);
    // Stored colours are ARGB words, B, G, R, A in memory.
    const GLint colorSize = m_BgraColors ? GL_BGRA : 4;
    // Unlike SetMemoryColors, this does not ask LightingOn, and lighting is not in the record of
    // bound arrays. A set-up that depended on it would need it there as well.
    if (arrays.Colors.Ptr)
        m_State.ArrayPointer(ZMGLStateShadow::kColorArray, colorSize, GL_UNSIGNED_BYTE, arrays.Colors.Stride,
                             arrays.Colors.Ptr);
    else
        m_State.White();
    m_State.EnableArray(ZMGLStateShadow::kColorArray, arrays.Colors.Ptr != nullptr);
    if (m_GL.SecondaryColorPointer) {
        const BOOL specular = SpecularSum(iBuffer) && arrays.SpecularColors.Ptr;
        if (specular)
            m_State.ArrayPointer(ZMGLStateShadow::kSecondaryColorArray, m_BgraColors ? GL_BGRA : 3,
                                 GL_UNSIGNED_BYTE, arrays.SpecularColors.Stride, arrays.SpecularColors.Ptr);
        m_State.EnableArray(ZMGLStateShadow::kSecondaryColorArray, specular);
        m_State.ColorSum(specular);
    }
    SetTexCoordArrays(arrays.TexCoords, YX_MAXTEXCOORDSETS);
    // The set-up may have completed combiners.
    GetBufferArrays(iBuffer, iStartVertex, m_BoundArrays);
    // Stored along with the record, since BindVertexBufferArrays returns it without building the
    // layout again.
    m_BoundArraysScreen = screen;
    return screen;
}

// The arrays start at iStartVertex, so indices count from there and must be below iVertexCount:
// with start 100 and count 4, indices 0 to 3 draw vertices 100 to 103.
BOOL ZMGLRasterizerContext::DrawPrimitiveVB(YXPRIMITIVETYPE iType, DWORD iVertexBuffer, DWORD iStartVertex,
                                            DWORD iVertexCount, WORD *iIndices, int iIndexCount) {
    const ZMGLVertexBuffer *buffer = GLVertexBuffer(iVertexBuffer);
    if (!buffer)
        return ZMRasterizerContext::DrawPrimitiveVB(iType, iVertexBuffer, iStartVertex, iVertexCount,
                                                    iIndices, iIndexCount);
    if (iVertexCount == 0 || iIndexCount < 0 ||
        !RangeFits(iStartVertex, iVertexCount, buffer->MaxVertexCount) ||
        (iIndices && !YxIndicesBelow(iIndices, iIndexCount, iVertexCount)))
        return FALSE;
    if (!m_InScene)
        BeginScene();
    const BOOL screen = BindVertexBufferArrays(*buffer, iStartVertex);
    if (screen)
        PushScreenSpace();
    // The buffer's colours may be bound as BGRA, which glArrayElement cannot be relied on to read,
    // so the flag is passed on.
    DrawArrays(iType, iIndices, iIndexCount, int(iVertexCount), m_BgraColors);
    if (screen)
        PopScreenSpace();
    return TRUE;
}

BOOL ZMGLRasterizerContext::DrawPrimitiveVBIB(YXPRIMITIVETYPE iType, DWORD iVertexBuffer, DWORD iIndexBuffer,
                                              DWORD iMinVertex, DWORD iVertexCount, DWORD iStartIndex,
                                              int iIndexCount) {
    // The numbers go along with the objects because the base class, used as a fallback, takes
    // numbers.
    return DrawBuffers(iType, iVertexBuffer, VertexBufferObject(iVertexBuffer), iIndexBuffer,
                       IndexBufferObject(iIndexBuffer), iMinVertex, iVertexCount, iStartIndex, iIndexCount);
}

inline BOOL ZMGLRasterizerContext::DrawBuffers(YXPRIMITIVETYPE iType, DWORD iVertexBuffer,
                                               ZMVertexBufferDesc *iVertices, DWORD iIndexBuffer,
                                               ZMIndexBufferDesc *iIndices, DWORD iMinVertex,
                                               DWORD iVertexCount, DWORD iStartIndex, int iIndexCount) {
    const ZMGLVertexBuffer *vertices = AsGLBuffer<ZMGLVertexBuffer>(iVertices);
    const ZMGLIndexBuffer *indices = AsGLBuffer<ZMGLIndexBuffer>(iIndices);
    if (!vertices || !indices)
        return ZMRasterizerContext::DrawPrimitiveVBIB(iType, iVertexBuffer, iIndexBuffer, iMinVertex,
                                                      iVertexCount, iStartIndex, iIndexCount);
    // The sign is tested before the cast: an index count of -1 would turn into 4294967295. The
    // index values themselves are not read here; they must lie below iVertexCount, counted from
    // iMinVertex.
    if (iVertexCount == 0 || iIndexCount < 0 ||
        !RangeFits(iMinVertex, iVertexCount, vertices->MaxVertexCount) ||
        !RangeFits(iStartIndex, DWORD(iIndexCount), indices->MaxIndexCount))
        return FALSE;
    if (!m_InScene)
        BeginScene();
    // With a base vertex the arrays start where the buffer does, whatever
    // range of it is drawn.
    const BOOL baseVertex = m_GL.DrawRangeElementsBaseVertex != nullptr;
    // With a start of 0, draws of different ranges of one buffer keep matching the bound arrays.
    // Otherwise a change of iMinVertex brings a new set-up.
    const BOOL screen = BindVertexBufferArrays(*vertices, baseVertex ? 0 : iMinVertex);
    if (screen)
        PushScreenSpace();
    m_State.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, indices->Buffer.Name);
    CountPrimitive(iType, iIndexCount, int(iVertexCount));
    // With an index buffer bound, GL takes this pointer as a byte offset: a start index of 300
    // gives 600.
    const void *firstIndex = reinterpret_cast<const void *>(uintptr_t(iStartIndex) * sizeof(WORD));
    // The indices of a draw reach only its vertices, 0 to the count less one
    // from the first: the range GL is given.
    if (baseVertex)
        m_GL.DrawRangeElementsBaseVertex(PrimitiveMode(iType), 0, GLuint(iVertexCount - 1), iIndexCount,
                                         GL_UNSIGNED_SHORT, firstIndex, GLint(iMinVertex));
    else
        glDrawElements(PrimitiveMode(iType), iIndexCount, GL_UNSIGNED_SHORT, firstIndex);
    m_State.ArraysDrawn();
    if (screen)
        PopScreenSpace();
    return TRUE;
}

// ---------------------------------------------------------------------------
// Sub buffers

template <class GLSub, class Sub, class Desc>
inline DWORD ZMGLRasterizerContext::SubBufferSource(const Sub *iSub,
                                                    Desc *(ZMRasterizerContext::*iObject)(DWORD) const,
                                                    Desc *&oBuffer) const {
    // Written before any return, so the caller's uninitialised pointer has a value even when there
    // is no sub buffer.
    oBuffer = nullptr;
    if (!iSub)
        return 0;
    const DWORD index = OwnsSubBuffers(iSub->Flags) ? static_cast<const GLSub *>(iSub)->Buffer
                        : iSub->Pool                ? iSub->Pool->GetBuffer()
                                                    : 0;
    oBuffer = (this->*iObject)(index);
    // A sub buffer that owns its buffer keeps its number even if no object was found, and
    // DrawBuffers then falls back to the base class. A shared one without an object gives 0, which
    // refuses the draw.
    return oBuffer || OwnsSubBuffers(iSub->Flags) ? index : 0;
}

// Each side is a whole buffer of its own or a range of a shared one; the
// buffers found here are drawn without being looked up again.
BOOL ZMGLRasterizerContext::DrawPrimitiveSubVBIB(YXPRIMITIVETYPE iType, DWORD iSubVertexBuffer,
                                                 DWORD iSubIndexBuffer, DWORD iMinVertex, DWORD iVertexCount,
                                                 DWORD iStartIndex, int iIndexCount) {
    auto *vertices =
        static_cast<ZMSubVertexBufferDesc *>(GetObject(iSubVertexBuffer, ZMRASTERIZER_SUBVERTEXBUFFER));
    auto *indices =
        static_cast<ZMSubIndexBufferDesc *>(GetObject(iSubIndexBuffer, ZMRASTERIZER_SUBINDEXBUFFER));
    ZMVertexBufferDesc *vertexDesc;
    ZMIndexBufferDesc *indexDesc;
    const DWORD vertexBuffer = SubBufferSource<ZMGLSubVertexBuffer>(
        vertices, &ZMGLRasterizerContext::VertexBufferObject, vertexDesc);
    const DWORD indexBuffer =
        SubBufferSource<ZMGLSubIndexBuffer>(indices, &ZMGLRasterizerContext::IndexBufferObject, indexDesc);
    // The tests of the numbers come first because a missing sub buffer gives 0, which keeps its
    // null pointer from being read. The ranges are held to the sub buffer's own counts, so a draw
    // cannot reach a neighbour in a shared buffer.
    if (!vertexBuffer || !indexBuffer || iIndexCount < 0 ||
        !RangeFits(iMinVertex, iVertexCount, vertices->VertexCount) ||
        !RangeFits(iStartIndex, DWORD(iIndexCount), indices->IndexCount))
        return FALSE;
    // Stamped before DrawBuffers, so the frame is noted even when that call refuses the draw, as
    // it does for a vertex count of 0.
    vertices->LastDrawFrame = indices->LastDrawFrame = DWORD(m_FrameCounter);
    // Offsets are in vertices and indices, not bytes: a sub buffer at vertex 1000 drawn from its
    // vertex 20 starts at 1020. The index values need no change, being relative to that first
    // vertex.
    return DrawBuffers(iType, vertexBuffer, vertexDesc, indexBuffer, indexDesc, vertices->Offset + iMinVertex,
                       iVertexCount, indices->Offset + iStartIndex, iIndexCount);
}
