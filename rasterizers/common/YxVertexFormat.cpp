/*
 * Turns vertex data flags into a format code, resolves a code into byte offsets, and moves
 * components between strided arrays and interleaved vertices. ComputeLayout serves both the
 * description of a buffer and the writing into one, while LayoutSize and ZMGetVertexFormat add up
 * the sizes on their own, so a change to a component's size must reach all three. YxWriteVertices
 * collects one operation per component in a WritePlan and then runs the plan over the vertices.
 * The scale and offset settings sit in one static object that the setters change and the writers
 * read during each call, so they have to be set before writing.
 */
#include "rasterizers/common/YxVertexFormat.h"

#include "rasterizers/common/ZMRasterizerObjects.h"

#include <emmintrin.h>

#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

// Tolerance for treating the position settings as neutral: each scale is compared by its distance
// from 1, the offset by the sum of its squares.
constexpr float kEpsilon = 1.1920929e-07f;

struct ConversionSettings {
    float positionScale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float positionOffset[4] = {};
    float texScale[YX_MAXTEXCOORDSETS][2] = {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}};
};

// A function-local static is built on first use, so a setter called during another file's static
// initialisation still finds the defaults in place.
ConversionSettings &Settings() {
    static ConversionSettings settings;
    return settings;
}

// Lets the writers take the plain copy when the settings change nothing. The offset test works on
// the squared length: an offset of (0.001, 0, 0, 0) gives 1e-6 and counts, one of (0.0001, 0, 0,
// 0) gives 1e-8 and does not.
BOOL PositionsNeedTransform() {
    const ConversionSettings &s = Settings();
    float offset = 0.0f;
    BOOL scaled = FALSE;
    for (int i = 0; i < 4; ++i) {
        offset += s.positionOffset[i] * s.positionOffset[i];
        scaled |= std::fabs(s.positionScale[i] - 1.0f) > kEpsilon;
    }
    return scaled || offset > kEpsilon;
}

// Compares exactly, without the tolerance used for positions. iSet indexes the settings unchecked,
// so it must be within 0..7.
BOOL TexCoordsNeedScale(int iSet) {
    const float *scale = Settings().texScale[iSet];
    return scale[0] != 1.0f || scale[1] != 1.0f;
}

// Where the components of a format lie in its vertex.
struct VertexLayout {
    int positionBytes = 0;
    int weightSlots = 0; // 4-byte slots after the position, the index slot included
    BOOL lastSlotIndices = FALSE;
    // Offsets use -1 for an absent component, because 0 is a valid offset in a format that has no
    // position.
    int normal = -1;
    int pointSize = -1;
    int diffuse = -1;
    int specular = -1;
    int texCount = 0;
    // Only the first texCount entries of tex and texBytes are filled in.
    int tex[YX_MAXTEXCOORDSETS] = {};
    int texBytes[YX_MAXTEXCOORDSETS] = {};
    int size = 0;
};

int TexCoordBytes(DWORD iFormat, int iSet) {
    // Indexed by the two size bits, whose order is not ascending: 0 means two floats, 1 three, 2
    // four and 3 a single float.
    static const int kBytes[4] = {8, 12, 16, 4};
    return kBytes[(iFormat >> (YXVF_TEXSIZESHIFT + 2 * iSet)) & 3];
}

// The position's bytes and the 4-byte slots of weights after it, the index
// slot included. Three-float positions (with or without weights) take a
// fourth float with YXVF_POSITIONW, in the size as in the layout: every user
// of the code then agrees on where each component lies.
int PositionBytes(DWORD iFormat, int &oWeightSlots) {
    oWeightSlots = 0;
    const DWORD position = iFormat & 0xF;
    if (position == YXVF_TRANSFORMED)
        return 16;
    if (position != YXVF_POSITION && (position < YXVF_POSITIONB1 || position > 0xE))
        return 0;
    // The weighted codes step by two, so 0x6 gives (6 - 4) / 2 = 1 slot and 0xE gives 5.
    if (position >= YXVF_POSITIONB1)
        oWeightSlots = int(position - 4) / 2;
    return (iFormat & YXVF_POSITIONW) ? 16 : 12;
}

int TexCoordCount(DWORD iFormat) {
    const int count = int((iFormat & YXVF_TEXCOUNTMASK) >> YXVF_TEXCOUNTSHIFT);
    return count > YX_MAXTEXCOORDSETS ? YX_MAXTEXCOORDSETS : count;
}

// Walks the components in their fixed order with a running offset. Code 0x112 puts the position at
// 0, the normal at 12 and texture set 0 at 24, for a size of 32. The order of the place calls is
// the order in memory, so swapping two of them moves the components for describing and writing
// alike.
VertexLayout ComputeLayout(DWORD iFormat) {
    VertexLayout layout;
    layout.positionBytes = PositionBytes(iFormat, layout.weightSlots);
    layout.lastSlotIndices = layout.weightSlots > 0 && (iFormat & YXVF_LASTWEIGHTINDICES) != 0;
    int offset = layout.positionBytes + 4 * layout.weightSlots;
    // Reserves iBytes at the running offset when the format has the bit and returns where they
    // start; an absent component takes no room and yields -1.
    auto place = [&offset, iFormat](DWORD iBit, int iBytes) {
        if (!(iFormat & iBit))
            return -1;
        offset += iBytes;
        return offset - iBytes;
    };
    layout.normal = place(YXVF_NORMAL, 12);
    layout.pointSize = place(YXVF_POINTSIZE, 4);
    layout.diffuse = place(YXVF_DIFFUSE, 4);
    layout.specular = place(YXVF_SPECULAR, 4);
    layout.texCount = TexCoordCount(iFormat);
    for (int i = 0; i < layout.texCount; ++i) {
        layout.tex[i] = offset;
        layout.texBytes[i] = TexCoordBytes(iFormat, i);
        offset += layout.texBytes[i];
    }
    layout.size = offset;
    return layout;
}

// The size of ComputeLayout without the places: meshes ask it at every draw.
int LayoutSize(DWORD iFormat) {
    int slots;
    // PositionBytes sets slots as a side effect while its result is the left operand of the sum;
    // slots has no value of its own before that call.
    int size = PositionBytes(iFormat, slots) + 4 * slots;
    size += (iFormat & YXVF_NORMAL) ? 12 : 0;
    size += (iFormat & YXVF_POINTSIZE) ? 4 : 0;
    size += (iFormat & YXVF_DIFFUSE) ? 4 : 0;
    size += (iFormat & YXVF_SPECULAR) ? 4 : 0;
    const int sets = TexCoordCount(iFormat);
    // Without size bits every set is two floats.
    if (iFormat >> YXVF_TEXSIZESHIFT == 0)
        return size + 8 * sets;
    for (int i = 0; i < sets; ++i)
        size += TexCoordBytes(iFormat, i);
    return size;
}

// The lowest set bit of a count's bits counts: 1 for the first bit, 0 for none.
int CountOfLowestBit(DWORD iDataFlags, DWORD iMask, DWORD iFirst) {
    const DWORD bits = iDataFlags & iMask;
    // The division moves the mask's first bit down to bit 0: three texture sets are 0x800, 0x800 /
    // 0x200 = 4, whose lowest set bit is 2, giving 3. Zero is tested first because __builtin_ctz
    // is undefined for it.
    return bits ? int(__builtin_ctz(bits / iFirst)) + 1 : 0;
}

int TexCoordSetCount(DWORD iDataFlags) {
    return CountOfLowestBit(iDataFlags, YXVD_TEXCOORDSMASK, YXVD_TEXCOORDS1);
}

int WeightCount(DWORD iDataFlags) {
    return CountOfLowestBit(iDataFlags, YXVD_WEIGHTSMASK, YXVD_WEIGHTS1);
}

// One component of the writer: how the bytes of a vertex are made.
enum class Op { Copy, Scale3, Scale4, ScaleUV, Fill };

// The source pointer and stride are used only by the copying and scaling operations, fill only by
// Op::Fill. The scale and bias pointers refer to arrays owned elsewhere, which must stay alive
// until the plan has been written.
struct WriteOp {
    Op op;
    int offset;
    int bytes;
    const BYTE *source;
    int stride;
    DWORD fill;
    const float *scale;
    const float *bias;
};

// A plan is built for one call and then written. Add checks no bound: the writer needs at most
// three operations for position, weights and indices, three for normal, diffuse and specular, and
// one per texture set, 14 in all, which fits the 16 entries. A new component has to keep within
// that.
class WritePlan {
public:
    // A component whose source pointer is null gets no operation, which is how its bytes in the
    // destination stay untouched.
    void Add(Op iOp, int iOffset, int iBytes, const YxStridedData &iSource) {
        if (iSource.Ptr)
            m_Ops[m_Count++] = {iOp, iOffset, iBytes, static_cast<const BYTE *>(iSource.Ptr), iSource.Stride,
                                0,   nullptr, nullptr};
    }
    void AddScaled(Op iOp, int iOffset, int iBytes, const YxStridedData &iSource, const float *iScale,
                   const float *iBias) {
        Add(iOp, iOffset, iBytes, iSource);
        // Add may have appended nothing. Without this test the scale would land on the previous
        // operation, or on index -1 in an empty plan.
        if (iSource.Ptr) {
            m_Ops[m_Count - 1].scale = iScale;
            m_Ops[m_Count - 1].bias = iBias;
        }
    }
    void AddFill(int iOffset, DWORD iValue) {
        m_Ops[m_Count++] = {Op::Fill, iOffset, 4, nullptr, 0, iValue, nullptr, nullptr};
    }
    // Column by column: each component of every vertex, then the next component.
    void Write(BYTE *iDestination, int iStride, int iCount) const {
        for (int i = 0; i < m_Count; ++i)
            Apply(m_Ops[i], iDestination + m_Ops[i].offset, iStride, iCount);
    }

private:
    // A size known at compile time lets the compiler expand memcpy into a few moves instead of a
    // call per vertex. memcpy also puts no alignment demand on either side. A source stride of 0
    // repeats the same element for each vertex.
    template <int N>
    static void CopyColumn(BYTE *oTarget, int iStride, const BYTE *iSource, int iSourceStride, int iCount) {
        for (int v = 0; v < iCount; ++v)
            memcpy(oTarget + v * iStride, iSource + v * iSourceStride, N);
    }

    static void Copy(const WriteOp &iOp, BYTE *oTarget, int iStride, int iCount) {
        switch (iOp.bytes) {
        case 4:
            return CopyColumn<4>(oTarget, iStride, iOp.source, iOp.stride, iCount);
        case 8:
            return CopyColumn<8>(oTarget, iStride, iOp.source, iOp.stride, iCount);
        case 12:
            return CopyColumn<12>(oTarget, iStride, iOp.source, iOp.stride, iCount);
        case 16:
            return CopyColumn<16>(oTarget, iStride, iOp.source, iOp.stride, iCount);
        // Reached for example by five blend weights, which are 20 bytes.
        default:
            for (int v = 0; v < iCount; ++v)
                memcpy(oTarget + v * iStride, iOp.source + v * iOp.stride, iOp.bytes);
        }
    }

    static void Scale(const WriteOp &iOp, BYTE *oTarget, int iStride, int iCount) {
        // ScaleUV touches u and v at most: a one-float set has only u to scale, and the third and
        // fourth floats of larger sets pass through unchanged.
        const int scaled = iOp.op == Op::Scale3 ? 3 : iOp.op == Op::Scale4 ? 4 : (iOp.bytes >= 8 ? 2 : 1);
        for (int v = 0; v < iCount; ++v) {
            float values[4];
            // The four-float buffer bounds iOp.bytes at 16. Only iOp.bytes are loaded, so values
            // beyond them are uninitialised and must not be counted in scaled.
            memcpy(values, iOp.source + v * iOp.stride, iOp.bytes);
            for (int c = 0; c < scaled; ++c)
                values[c] = values[c] * iOp.scale[c] + (iOp.bias ? iOp.bias[c] : 0.0f);
            memcpy(oTarget + v * iStride, values, iOp.bytes);
        }
    }

    static void Apply(const WriteOp &iOp, BYTE *oTarget, int iStride, int iCount) {
        switch (iOp.op) {
        case Op::Copy:
            return Copy(iOp, oTarget, iStride, iCount);
        case Op::Fill:
            for (int v = 0; v < iCount; ++v)
                memcpy(oTarget + v * iStride, &iOp.fill, 4);
            return;
        default:
            return Scale(iOp, oTarget, iStride, iCount);
        }
    }

    WriteOp m_Ops[8 + YX_MAXTEXCOORDSETS];
    int m_Count = 0;
};

// Plans the position, the weights and the index slot, which lie back to back. Positions with
// weight slots are copied as they are, whatever the scale and offset settings say; other positions
// are scaled when the settings are not neutral.
void AddPositions(WritePlan &ioPlan, const VertexLayout &iLayout, const YxPrimitiveData &iData) {
    if (iLayout.positionBytes == 0)
        return;
    const ConversionSettings &s = Settings();
    if (iLayout.weightSlots > 0 || !PositionsNeedTransform())
        ioPlan.Add(Op::Copy, 0, iLayout.positionBytes, iData.Positions);
    else
        ioPlan.AddScaled(iLayout.positionBytes == 16 ? Op::Scale4 : Op::Scale3, 0, iLayout.positionBytes,
                         iData.Positions, s.positionScale, s.positionOffset);
    // The index slot is counted among the weight slots but comes from another source array. Code
    // 0x1008 has two slots: one weight at byte 12 and the indices at byte 16.
    const int weights = iLayout.weightSlots - (iLayout.lastSlotIndices ? 1 : 0);
    if (weights > 0)
        ioPlan.Add(Op::Copy, iLayout.positionBytes, 4 * weights, iData.Weights);
    if (iLayout.lastSlotIndices)
        ioPlan.Add(Op::Copy, iLayout.positionBytes + 4 * weights, 4, iData.MatIndices);
}

void AddTexCoords(WritePlan &ioPlan, const VertexLayout &iLayout, const YxPrimitiveData &iData) {
    for (int i = 0; i < iLayout.texCount; ++i) {
        // Texture sets have a scale but no offset, hence the null bias, which Scale reads as 0.
        if (TexCoordsNeedScale(i))
            ioPlan.AddScaled(Op::ScaleUV, iLayout.tex[i], iLayout.texBytes[i], iData.TexCoords[i],
                             Settings().texScale[i], nullptr);
        else
            ioPlan.Add(Op::Copy, iLayout.tex[i], iLayout.texBytes[i], iData.TexCoords[i]);
    }
}

// Positions, normals and one texture set already interleaved as the format
// 0x112 lays them out.
BOOL IsInterleaved112(const YxPrimitiveData &iData) {
    const BYTE *positions = static_cast<const BYTE *>(iData.Positions.Ptr);
    // Equal strides alone would not do: the pointers must also lie 12 and 24 bytes past the
    // position, so that all three arrays are views of one block of 32-byte vertices.
    return positions && iData.Positions.Stride == 32 && iData.Normals.Stride == 32 &&
           iData.TexCoords[0].Stride == 32 && iData.Normals.Ptr == positions + 12 &&
           iData.TexCoords[0].Ptr == positions + 24;
}

// Skips a component that either side lacks; YxCopyPrimitiveData relies on this and calls it
// without testing pointers first.
BOOL CopyColumn(int iCount, const YxStridedData &oDestination, int iSize, const YxStridedData &iSource) {
    if (!oDestination.Ptr || !iSource.Ptr)
        return FALSE;
    return YxCopyStridedBytes(iCount, oDestination.Ptr, oDestination.Stride, iSize, iSource.Ptr,
                              iSource.Stride);
}

void CopyPositions(int iCount, YxPrimitiveData &oDestination, const YxPrimitiveData &iSource) {
    if (!oDestination.Positions.Ptr || !iSource.Positions.Ptr)
        return;
    // Four floats for transformed positions and for the screen-space ones, which carry no position flag.
    const BOOL four = (oDestination.Flags & YXVD_TRANSFORMED) || !(oDestination.Flags & YXVD_POSITIONS);
    if (!PositionsNeedTransform()) {
        CopyColumn(iCount, oDestination.Positions, four ? 16 : 12, iSource.Positions);
        return;
    }
    // A plan with a single operation at offset 0 reuses the scaling loop. The width follows the
    // destination's flags, so each source position must hold as many floats.
    WritePlan plan;
    const ConversionSettings &s = Settings();
    plan.AddScaled(four ? Op::Scale4 : Op::Scale3, 0, four ? 16 : 12, iSource.Positions, s.positionScale,
                   s.positionOffset);
    plan.Write(static_cast<BYTE *>(oDestination.Positions.Ptr), oDestination.Positions.Stride, iCount);
}

} // namespace

void YxPrimitiveData::Clear() {
    // The arrays follow the count and the flags.
    static_assert(offsetof(YxPrimitiveData, Positions) == 8);
    // The static assertion guards the start of this range: a field added before Positions would
    // otherwise be wiped or shift what is kept. The cast to void pointer tells the compiler that
    // writing raw bytes over the object is intended.
    memset(static_cast<void *>(&Positions), 0,
           sizeof(YxPrimitiveData) - offsetof(YxPrimitiveData, Positions));
}

// A tangent space takes two three-float sets after set 0, so it needs a set
// 0 and leaves room for at most six others: the code then names as many sets
// as the size counts.
DWORD ZMGetVertexFormat(DWORD iDataFlags, int *oSize) {
    // With positions, normals and one texture set (flags 0x203) the result is code 0x112 and size
    // 12 + 12 + 8 = 32. Size and code are built side by side, so each step that sets a bit must
    // add the matching bytes.
    int t = TexCoordSetCount(iDataFlags);
    int size;
    DWORD code;
    // Either flag selects the ordinary position codes; with neither, the vertex is a screen-space
    // one.
    if (iDataFlags & (YXVD_POSITIONS | YXVD_TRANSFORMED)) {
        const BOOL transformed = (iDataFlags & YXVD_TRANSFORMED) != 0;
        size = transformed ? 16 : 12;
        const int weights = WeightCount(iDataFlags);
        if (weights > 0) {
            size += 4 * weights;
            // The inverse of the slot count in PositionBytes: one weight gives 0x6, five give 0xE.
            // Matrix indices add no bytes, since they occupy the last of the counted weights, and
            // without a weight bit they are ignored.
            code = DWORD(2 * weights + 4);
            if (iDataFlags & YXVD_MATRIXINDICES)
                code |= YXVF_LASTWEIGHTINDICES;
            if (transformed)
                code |= YXVF_POSITIONW;
        } else {
            code = transformed ? (YXVF_POSITIONW | YXVF_POSITION) : YXVF_POSITION;
        }
        if (iDataFlags & YXVD_NORMALS) {
            size += 12;
            code |= YXVF_NORMAL;
        }
        if (iDataFlags & YXVD_COLORS) {
            size += 4;
            code |= YXVF_DIFFUSE;
        }
        if (iDataFlags & YXVD_SPECULARCOLORS) {
            size += 4;
            code |= YXVF_SPECULAR;
        }
        if (iDataFlags & YXVD_TANGENTSPACE) {
            // A tangent space brings the normal with it, even when the flags did not ask for one.
            if (!(code & YXVF_NORMAL)) {
                size += 12;
                code |= YXVF_NORMAL;
            }
            t = t < 1 ? 1 : (t > YX_MAXTEXCOORDSETS - 2 ? YX_MAXTEXCOORDSETS - 2 : t);
            size += 8 * t + 24;
            // The count becomes t + 2, and the size bits widen sets 1 and 2 to three floats. With
            // t = 1 that is three sets of 8 + 12 + 12 = 32 bytes, matching 8 * t + 24.
            code |= DWORD(t) * 0x100 + 0x200 + YxTexCoordSize(YXTEXCOORD_3FLOATS, 1) +
                    YxTexCoordSize(YXTEXCOORD_3FLOATS, 2);
            if (oSize)
                *oSize = size;
            return code;
        }
        code |= DWORD(t) << YXVF_TEXCOUNTSHIFT;
    } else {
        // Only colours and texture sets are added to the four position floats here; flags for
        // normals, weights or a tangent space have no effect on this code.
        size = 16;
        code = YXVF_TRANSFORMED;
        if (iDataFlags & YXVD_COLORS) {
            size = 20;
            code |= YXVF_DIFFUSE;
        }
        if (iDataFlags & YXVD_SPECULARCOLORS) {
            size += 4;
            code |= YXVF_SPECULAR;
        }
        code |= DWORD(t) << YXVF_TEXCOUNTSHIFT;
    }
    size += 8 * t;
    if (oSize)
        *oSize = size;
    return code;
}

int YxGetVertexSize(DWORD iFormat) {
    return LayoutSize(iFormat);
}

void YxBuildPrimitiveData(void *iMemory, const ZMVertexBufferDesc &iBuffer, YxPrimitiveData &oData) {
    YxBuildPrimitiveData(iMemory, iBuffer.VertexFormat, int(iBuffer.VertexSize), oData);
}

// The flags say what the code holds; a four-float (x, y, z, w) position is
// a transformed one, the screen-space code 0x4 carries no position flag.
void YxBuildPrimitiveData(void *iMemory, DWORD iFormat, int iStride, YxPrimitiveData &oData) {
    // Clearing comes before the null test, so a null iMemory leaves an empty description rather
    // than the pointers of an earlier one.
    oData.Clear();
    oData.Flags = 0;
    if (!iMemory)
        return;
    const VertexLayout layout = ComputeLayout(iFormat);
    BYTE *base = static_cast<BYTE *>(iMemory);
    DWORD flags = 0;
    auto at = [&](int iOffset) { return YxStridedData(base + iOffset, iStride); };
    if (layout.positionBytes > 0) {
        oData.Positions = at(0);
        if ((iFormat & 0xF) != YXVF_TRANSFORMED)
            flags |= (iFormat & YXVF_POSITIONW) ? YXVD_TRANSFORMED : YXVD_POSITIONS;
    }
    if (layout.weightSlots > 0) {
        // The slot count includes the index slot, just as ZMGetVertexFormat reads it, so weights
        // and indices survive a round trip between flags and code.
        flags |= YXVD_WEIGHTS1 << (layout.weightSlots - 1);
        // A lone slot that holds indices leaves Weights null, although the flags still count one
        // weight.
        if (layout.weightSlots > (layout.lastSlotIndices ? 1 : 0))
            oData.Weights = at(layout.positionBytes);
        if (layout.lastSlotIndices) {
            flags |= YXVD_MATRIXINDICES;
            oData.MatIndices = at(layout.positionBytes + 4 * (layout.weightSlots - 1));
        }
    }
    if (layout.normal >= 0) {
        oData.Normals = at(layout.normal);
        flags |= YXVD_NORMALS;
    }
    if (layout.diffuse >= 0) {
        oData.Colors = at(layout.diffuse);
        flags |= YXVD_COLORS;
    }
    if (layout.specular >= 0) {
        oData.SpecularColors = at(layout.specular);
        flags |= YXVD_SPECULARCOLORS;
    }
    for (int i = 0; i < layout.texCount; ++i)
        oData.TexCoords[i] = at(layout.tex[i]);
    if (layout.texCount > 0)
        flags |= YXVD_TEXCOORDS1 << (layout.texCount - 1);
    oData.Flags = flags;
}

// The stride is the caller's and must be at least the size of the format. A point size in the
// format gets no operation, as the source has no array for it, so its bytes are left as they were.
void *YxWriteVertices(void *iDestination, DWORD iFormat, int iStride, const YxPrimitiveData &iData) {
    BYTE *destination = static_cast<BYTE *>(iDestination);
    const int count = iData.VertexCount;
    if (count <= 0 || !destination)
        return destination;
    // The source already has the bytes wanted, so one memcpy replaces the plan. The format is
    // compared whole, which also rules out other texture sizes, and neutral settings are required
    // because nothing is scaled on this path.
    if (iFormat == (YXVF_POSITION | YXVF_NORMAL | 0x100) && iStride == 32 && IsInterleaved112(iData) &&
        !PositionsNeedTransform() && !TexCoordsNeedScale(0)) {
        memcpy(destination, iData.Positions.Ptr, size_t(count) * 32);
        return destination + count * 32;
    }
    const VertexLayout layout = ComputeLayout(iFormat);
    WritePlan plan;
    AddPositions(plan, layout, iData);
    if (layout.normal >= 0)
        plan.Add(Op::Copy, layout.normal, 12, iData.Normals);
    if (layout.diffuse >= 0) {
        if (iData.Colors.Ptr)
            plan.Add(Op::Copy, layout.diffuse, 4, iData.Colors);
        else
            plan.AddFill(layout.diffuse, 0xFFFFFFFF);
    }
    if (layout.specular >= 0) {
        if (iData.SpecularColors.Ptr)
            plan.Add(Op::Copy, layout.specular, 4, iData.SpecularColors);
        else
            plan.AddFill(layout.specular, 0);
    }
    AddTexCoords(plan, layout, iData);
    plan.Write(destination, iStride, count);
    return destination + count * iStride;
}

// The destination's flags decide widths and the number of texture sets, while normals, colours and
// set 0 depend on the pointers alone.
void YxCopyPrimitiveData(YxPrimitiveData &oDestination, const YxPrimitiveData &iSource) {
    const int count =
        iSource.VertexCount < oDestination.VertexCount ? iSource.VertexCount : oDestination.VertexCount;
    if (count <= 0)
        return;
    CopyPositions(count, oDestination, iSource);
    CopyColumn(count, oDestination.Normals, 12, iSource.Normals);
    CopyColumn(count, oDestination.Colors, 4, iSource.Colors);
    CopyColumn(count, oDestination.SpecularColors, 4, iSource.SpecularColors);
    CopyColumn(count, oDestination.TexCoords[0], 8, iSource.TexCoords[0]);
    const DWORD flags = oDestination.Flags;
    int set = 1;
    // Sets 1 and 2 carry the tangent space as three floats; the loop after this one continues from
    // wherever set stands.
    if (flags & YXVD_TANGENTSPACE)
        for (; set < 3; ++set)
            CopyColumn(count, oDestination.TexCoords[set], 12, iSource.TexCoords[set]);
    // The flags count only the ordinary sets, so a tangent space adds two. Two sets with a tangent
    // space give last = 4: set 0 and set 3 are copied with 8 bytes, sets 1 and 2 with 12. The sum
    // can exceed 8, hence the second bound in the loop.
    const int last = TexCoordSetCount(flags) + ((flags & YXVD_TANGENTSPACE) ? 2 : 0);
    for (; set < last && set < YX_MAXTEXCOORDSETS; ++set)
        CopyColumn(count, oDestination.TexCoords[set], 8, iSource.TexCoords[set]);
    const BOOL indices = (flags & YXVD_MATRIXINDICES) != 0;
    const int weights = WeightCount(flags) - (indices ? 1 : 0);
    if (weights > 0)
        CopyColumn(count, oDestination.Weights, 4 * weights, iSource.Weights);
    if (indices)
        CopyColumn(count, oDestination.MatIndices, 4, iSource.MatIndices);
}

BOOL YxCopyStridedBytes(int iCount, void *oDestination, int iDestinationStride, int iSize,
                        const void *iSource, int iSourceStride) {
    if (!oDestination || !iSource || iCount <= 0 || iSize <= 0 || iDestinationStride == 0 ||
        iSourceStride == 0)
        return FALSE;
    // Whole 4-byte units go to YxCopyStructure; sizes of 1 to 3 are copied below. The test on
    // iSize before this keeps 0, itself a multiple of 4, from getting here.
    if (iSize % 4 == 0)
        return YxCopyStructure(iCount, oDestination, iDestinationStride, iSize, iSource, iSourceStride);
    if (iSize > 3)
        return FALSE;
    BYTE *destination = static_cast<BYTE *>(oDestination);
    const BYTE *source = static_cast<const BYTE *>(iSource);
    for (int i = 0; i < iCount; ++i)
        memcpy(destination + i * iDestinationStride, source + i * iSourceStride, iSize);
    return TRUE;
}

// The setting stays in force for later writer calls until it is set again; w matters only for
// four-float positions.
void YxSetVertexPositionScale(float iX, float iY, float iZ, float iW) {
    float *scale = Settings().positionScale;
    scale[0] = iX;
    scale[1] = iY;
    scale[2] = iZ;
    scale[3] = iW;
}

void YxSetVertexPositionOffset(float iX, float iY, float iZ, float iW) {
    float *offset = Settings().positionOffset;
    offset[0] = iX;
    offset[1] = iY;
    offset[2] = iZ;
    offset[3] = iW;
}

void YxSetTexCoordScale(int iSet, float iU, float iV) {
    if (iSet < 0 || iSet >= YX_MAXTEXCOORDSETS)
        return;
    Settings().texScale[iSet][0] = iU;
    Settings().texScale[iSet][1] = iV;
}

BOOL YxIndicesBelow(const WORD *iIndices, int iCount, DWORD iVertexCount) {
    // A 16-bit index cannot exceed 0xFFFF, so 65536 or more vertices cover every index. An empty
    // index list passes even with no vertices.
    if (iCount <= 0 || iVertexCount > 0xFFFF)
        return TRUE;
    // Must come before the subtraction below, where 0 - 1 would wrap to 0xFFFF and accept every
    // index.
    if (iVertexCount == 0)
        return FALSE;
    // Eight indices at a time: a saturated difference with the last vertex
    // stays 0 for every index that names a vertex.
    const WORD last = WORD(iVertexCount - 1);
    // SSE2 compares 16-bit lanes only as signed values, so the unsigned saturating subtraction
    // does the test. With 100 vertices last is 99: index 99 leaves 0, index 100 leaves 1, and the
    // OR keeps any such remainder until the end.
    const __m128i lasts = _mm_set1_epi16(short(last));
    __m128i beyond = _mm_setzero_si128();
    int i = 0;
    for (; i + 8 <= iCount; i += 8)
        beyond = _mm_or_si128(
            beyond, _mm_subs_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(iIndices + i)), lasts));
    // The up to seven indices left over are checked through their maximum, since a full 16-byte
    // load would read past the array.
    WORD highest = 0;
    for (; i < iCount; ++i)
        highest = iIndices[i] > highest ? iIndices[i] : highest;
    // Both parts must pass. All 16 mask bits are set only when each lane of beyond is still 0,
    // which also holds when there were fewer than eight indices and the vector loop never ran.
    return highest <= last && _mm_movemask_epi8(_mm_cmpeq_epi16(beyond, _mm_setzero_si128())) == 0xFFFF;
}
