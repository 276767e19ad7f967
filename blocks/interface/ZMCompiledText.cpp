/*
 * Keeps glyph quads, four vertices and six indices each, in growing arrays and draws them again in
 * batches. A writer takes vertices, fills them through the returned view, takes index slots, then
 * rebases the indices, which also trims what was not used. The view and index pointers lead
 * straight into the vectors, so further growth or a reset can leave them dangling.
 */
#include "blocks/interface/ZMCompiledText.h"

#include "render/engine/ZMRenderContext.h"

#include <algorithm>

void ZMCompiledText::Reset() {
    m_VertexCount = 0;
    m_Format = 0;
    m_Positions.clear();
    m_Normals.clear();
    m_Colors.clear();
    m_Specular.clear();
    for (auto &set : m_TexCoords)
        set.clear();
    m_Indices.clear();
    m_View = ViewOf(0, 0);
}

void ZMCompiledText::Grow(int iVertexCount) {
    // Counted from m_VertexCount, not from the arrays' length: a tail trimmed by RebaseIndices is
    // handed out again.
    const size_t size = size_t(m_VertexCount + std::max(iVertexCount, 0));
    m_Positions.resize(size);
    m_Normals.resize(size);
    m_Colors.resize(size);
    m_Specular.resize(size);
    for (auto &set : m_TexCoords)
        set.resize(size);
}

YxPrimitiveData ZMCompiledText::ViewOf(int iFirst, int iCount) const {
    YxPrimitiveData view;
    view.VertexCount = iCount;
    view.Flags = m_Format;
    auto at = [iFirst](const auto &iArray) {
        using T = typename std::decay_t<decltype(iArray)>::value_type;
        return YxStridedData(const_cast<T *>(iArray.data()) + iFirst, int(sizeof(T)));
    };
    if (m_Positions.empty())
        return view;
    view.Positions = at(m_Positions);
    view.Normals = at(m_Normals);
    view.Colors = at(m_Colors);
    if (m_Format & YXVD_SPECULARCOLORS)
        view.SpecularColors = at(m_Specular);
    for (int set = 0; set < YX_MAXTEXCOORDSETS; ++set)
        view.TexCoords[set] = at(m_TexCoords[set]);
    return view;
}

YxPrimitiveData *ZMCompiledText::AllocateVertices(DWORD iFormat, int iCount) {
    const int first = m_VertexCount;
    Grow(iCount);
    m_Format = iFormat;
    m_VertexCount += std::max(iCount, 0);
    m_View = ViewOf(first, std::max(iCount, 0));
    return &m_View;
}

WORD *ZMCompiledText::AllocateIndices(int iCount) {
    const size_t first = m_Indices.size();
    m_Indices.resize(first + size_t(std::max(iCount, 0)));
    return m_Indices.data() + first;
}

// The store's numbering wraps at 16 bits; Draw takes each batch's first
// vertex back off in the same arithmetic, so the batches' own indices stay
// exact.
void ZMCompiledText::RebaseIndices(int iReserved, int iUsed) {
    iReserved = std::clamp(iReserved, 0, GetIndexCount());
    iUsed = std::clamp(iUsed, 0, iReserved);
    const int viewFirst = m_VertexCount - m_View.VertexCount;
    const size_t first = m_Indices.size() - size_t(iReserved);
    // With the view starting at vertex 8, an index of 3 becomes 11.
    for (size_t i = first; i < first + size_t(iUsed); ++i)
        m_Indices[i] = WORD(m_Indices[i] + viewFirst);
    m_Indices.resize(first + size_t(iUsed));
    // With 24 slots reserved and 12 used, 12 / 6 * 4 keeps 8 vertices.
    const int kept = std::min(m_View.VertexCount, iUsed / 6 * 4);
    m_VertexCount = viewFirst + kept;
    m_View.VertexCount = kept;
}

void ZMCompiledText::Draw(ZM2_3D::ZMRenderContext *iContext) {
    const int glyphs = std::min(GetIndexCount() / 6, m_VertexCount / 4);
    for (int first = 0; first < glyphs; first += kMaxGlyphsPerDraw) {
        const int count = std::min(kMaxGlyphsPerDraw, glyphs - first);
        WORD *indices = iContext->GetDrawPrimitiveIndices(6 * count);
        if (!indices)
            return;
        // The second batch has base 65532; stored vertex 65536 wrapped to 0, and 0 - 65532 wraps
        // to 4, its place in the batch.
        const WORD base = WORD(4 * first);
        for (int i = 0; i < 6 * count; ++i)
            indices[i] = WORD(m_Indices[size_t(6 * first + i)] - base);
        YxPrimitiveData view = ViewOf(4 * first, 4 * count);
        iContext->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, indices, 6 * count, &view);
    }
}
