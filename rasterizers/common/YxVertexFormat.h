#pragma once
// Vertices as separate strided arrays (YxPrimitiveData, with a word of vertex
// data flags) and as one interleaved layout named by a vertex format code;
// the mapping between the two, the sizes, and the writers that interleave.
//
// A format's components lie in this order: position (three floats, four
// with YXVF_POSITIONW, or the four of YXVF_TRANSFORMED), blend weights,
// normal, point size, diffuse, specular, texture coordinate sets. Every
// function here computes the layout the same way, so a buffer sized by one
// is described and written by the others within its bounds.

#include "foundation/YxTypes.h"
#include "foundation/containers/YxStrided.h"

// Vertex data flags (the flags word of YxPrimitiveData).
enum YXVERTEXDATA_FLAGS : DWORD {
    YXVD_POSITIONS = 0x1,
    YXVD_NORMALS = 0x2,
    YXVD_CLIP = 0x4, // not a component: clipping wanted when drawing
    YXVD_COLORS = 0x10,
    YXVD_SPECULARCOLORS = 0x20,
    YXVD_TANGENTSPACE = 0x40, // two extra three-float texture coordinate sets
    YXVD_TEXCOORDS1 = 0x200,  // n sets: YXVD_TEXCOORDS1 << (n - 1), n = 1..8
    YXVD_TEXCOORDSMASK = 0x1FE00,
    YXVD_WEIGHTS1 = 0x100000, // w weights: YXVD_WEIGHTS1 << (w - 1), w = 1..5
    YXVD_WEIGHTSMASK = 0x1F00000,
    YXVD_MATRIXINDICES = 0x2000000, // the last weight holds four 8-bit matrix indices
    YXVD_TRANSFORMED = 0x20000000,  // positions already transformed, four floats
};

// Vertex format codes.
enum YXVERTEXFORMAT_FLAGS : DWORD {
    YXVF_POSITIONMASK = 0x00E,
    YXVF_POSITION = 0x002,           // three floats
    YXVF_TRANSFORMED = 0x004,        // x, y, z, 1/w
    YXVF_POSITIONB1 = 0x006,         // three floats and 1 blend weight; 0x8, 0xA, 0xC, 0xE for 2 to 5
    YXVF_LASTWEIGHTINDICES = 0x1000, // the last weight is four 8-bit matrix indices
    YXVF_POSITIONW = 0x4000,         // a fourth position float (w)
    YXVF_NORMAL = 0x010,
    YXVF_POINTSIZE = 0x020,
    YXVF_DIFFUSE = 0x040,
    YXVF_SPECULAR = 0x080,
    YXVF_TEXCOUNTMASK = 0xF00,
    YXVF_TEXCOUNTSHIFT = 8,
    YXVF_TEXSIZESHIFT = 16, // set i's two size bits at 16 + 2i
};

// The size bits of texture coordinate set i.
enum YXTEXCOORD_SIZE : DWORD {
    YXTEXCOORD_2FLOATS = 0,
    YXTEXCOORD_3FLOATS = 1,
    YXTEXCOORD_4FLOATS = 2,
    YXTEXCOORD_1FLOAT = 3,
};
constexpr DWORD YxTexCoordSize(DWORD iSizeBits, int iSet) {
    return iSizeBits << (YXVF_TEXSIZESHIFT + 2 * iSet);
}

constexpr int YX_MAXTEXCOORDSETS = 8;

// Vertex data as strided arrays; a null pointer means the component is absent.
struct YxPrimitiveData {
    int VertexCount = 0;
    DWORD Flags = 0; // YXVERTEXDATA_FLAGS
    YxStridedData Positions;
    YxStridedData Normals;
    YxStridedData Colors;
    YxStridedData SpecularColors;
    YxStridedData TexCoords[YX_MAXTEXCOORDSETS];
    YxStridedData Weights;
    YxStridedData MatIndices;

    // Zeroes every pointer and stride, keeping the count and the flags.
    void Clear();
};
static_assert(sizeof(YxPrimitiveData) == 8 + 14 * 8);

struct ZMVertexBufferDesc;

// The format code and the vertex size (oSize may be null) of vertex data flags.
DWORD ZMGetVertexFormat(DWORD iDataFlags, int *oSize);
// The bytes of one vertex of the format; 0 for a format without a position.
int YxGetVertexSize(DWORD iFormat);
// Describes iMemory, laid out as the buffer's format with its vertex size as
// stride, in oData: pointers, strides and flags; the vertex count is kept.
void YxBuildPrimitiveData(void *iMemory, const ZMVertexBufferDesc &iBuffer, YxPrimitiveData &oData);
// The same for a format and stride rather than a buffer.
void YxBuildPrimitiveData(void *iMemory, DWORD iFormat, int iStride, YxPrimitiveData &oData);
// Interleaves iData.VertexCount vertices into iDestination, a vertex every
// iStride bytes, with the conversion settings below. A component the source
// lacks leaves its bytes untouched (diffuse becomes 0xFFFFFFFF, specular 0).
// Returns the address just past the last vertex written.
void *YxWriteVertices(void *iDestination, DWORD iFormat, int iStride, const YxPrimitiveData &iData);
// Copies the components both sides have, for as many vertices as both hold;
// positions with the conversion settings.
void YxCopyPrimitiveData(YxPrimitiveData &oDestination, const YxPrimitiveData &iSource);
// Copies count elements of iSize bytes between strided arrays; FALSE, writing
// nothing, for a null pointer, a zero count, size or stride, or a size above
// 3 that is not a multiple of 4.
BOOL YxCopyStridedBytes(int iCount, void *oDestination, int iDestinationStride, int iSize,
                        const void *iSource, int iSourceStride);

// Whether each of the iCount 16-bit indices names one of iVertexCount
// vertices: what a draw checks before the device reads its vertices.
BOOL YxIndicesBelow(const WORD *iIndices, int iCount, DWORD iVertexCount);

// Process-wide conversion settings used by the writers: position scale (1, 1, 1, 1) and offset
// (0, 0, 0, 0), and a (u, v) scale for each texture set, (1, 1). A set outside 0..7 is ignored.
void YxSetVertexPositionScale(float iX, float iY, float iZ, float iW);
void YxSetVertexPositionOffset(float iX, float iY, float iZ, float iW);
void YxSetTexCoordScale(int iSet, float iU, float iV);
