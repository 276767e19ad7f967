#pragma once
// The cached drawing of a "Compiled" text: the glyph quads of every line,
// kept from the first draw of its entity and drawn again as they are.

#include "engine/core/ZMTypes.h"
#include "foundation/geometry/YxGeometry.h"
#include "foundation/geometry/YxRect.h"
#include "rasterizers/common/YxVertexFormat.h"

#include <vector>

namespace ZM2_3D {
class ZMRenderContext;
}

// Indices are 16-bit: no draw addresses more glyphs than their quads can
// number.
constexpr int kMaxGlyphsPerDraw = 16383;

class ZMCompiledText {
public:
    ZMCompiledText() { Reset(); }

    // Empty, with the strides of the arrays.
    void Reset();
    // Room for iVertexCount more vertices, the stored ones kept.
    void Grow(int iVertexCount);
    // iCount new vertices of the format; the view addresses them.
    YxPrimitiveData *AllocateVertices(DWORD iFormat, int iCount);
    // iCount new index slots; the first of them.
    WORD *AllocateIndices(int iCount);
    // The first iUsed of the last iReserved slots moved from the view's
    // numbering to the store's, the others dropped with the vertices of
    // the view that no index reaches.
    void RebaseIndices(int iReserved, int iUsed);
    // Every stored glyph, as triangle lists.
    void Draw(ZM2_3D::ZMRenderContext *iContext);

    int GetVertexCount() const { return m_VertexCount; }
    int GetIndexCount() const { return int(m_Indices.size()); }

    // Where the background is drawn.
    YxRect m_Rect;

private:
    // The store's arrays from vertex iFirst, iCount vertices.
    YxPrimitiveData ViewOf(int iFirst, int iCount) const;

    int m_VertexCount = 0;
    DWORD m_Format = 0;
    std::vector<YxVector4> m_Positions;
    std::vector<YxVector> m_Normals;
    std::vector<ZMDWORD> m_Colors;
    std::vector<ZMDWORD> m_Specular;
    std::vector<Yx2DVector> m_TexCoords[YX_MAXTEXCOORDSETS];
    YxPrimitiveData m_View;
    std::vector<WORD> m_Indices;
};
