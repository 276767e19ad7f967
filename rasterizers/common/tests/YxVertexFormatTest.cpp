/*
 * Checks the vertex format helpers in three steps: component flags become a format code and a
 * vertex size, a code becomes a description of strided columns, and source arrays are written
 * through that description and read back. The tables pin known codes and sizes, while the
 * exhaustive loop checks that flags, code and layout agree with one another. The write tests share
 * a fixture that owns the source arrays and the target buffer, and that resets the global scales
 * and offset the writer applies. The last tests cover clearing a description, the strided byte
 * copy and the size held by an image description.
 */
#include "rasterizers/common/YxVertexFormat.h"
#include "rasterizers/common/ZMRasterizerObjects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The sizes of the public flexible vertex format.
constexpr int kPosition = 12, kTransformed = 16, kPositionW = 16, kNormal = 12, kPointSize = 4, kColor = 4;

// One row checks two functions: the flags have to give both the code and the size, and the size
// computed from the code alone has to match as well.
struct FormatCase {
    DWORD flags;
    DWORD code;
    int size;
};

// Without a position flag the code falls back to 0x4, the four-float screen position, so flags of
// 0 still give 16 bytes. YXVD_WEIGHTS1 << 2 means three weights; with matrix indices the third
// slot holds the packed indices, so 0x100A adds 12 bytes, not 16. In 0x140312 the bits above 16
// make sets 1 and 2 three floats wide: 12 + 12 + 8 + 24 = 56 bytes.
const FormatCase kFormats[] = {
    {YXVD_POSITIONS, 0x2, kPosition},
    {YXVD_POSITIONS | YXVD_NORMALS | YXVD_TEXCOORDS1, 0x112, kPosition + kNormal + 8},
    {YXVD_TRANSFORMED | YXVD_COLORS, 0x4042, kPositionW + kColor},
    {YXVD_COLORS, 0x44, kTransformed + kColor},
    {0, 0x4, kTransformed},
    {YXVD_SPECULARCOLORS | YXVD_TEXCOORDS1 << 1, 0x284, kTransformed + kColor + 16},
    {YXVD_POSITIONS | 0x300000, 0x6, kPosition + 4},
    {YXVD_POSITIONS | YXVD_WEIGHTS1 << 3, 0xC, kPosition + 16},
    {YXVD_POSITIONS | YXVD_WEIGHTS1 << 2 | YXVD_MATRIXINDICES, 0x100A, kPosition + 12},
    {YXVD_POSITIONS | YXVD_WEIGHTS1 << 4, 0xE, kPosition + 20},
    {YXVD_POSITIONS | YXVD_COLORS | YXVD_SPECULARCOLORS | YXVD_TEXCOORDS1 << 1, 0x2C2,
     kPosition + 2 * kColor + 16},
    {YXVD_POSITIONS | YXVD_NORMALS | YXVD_TANGENTSPACE | YXVD_TEXCOORDS1, 0x140312,
     kPosition + kNormal + 8 + 24},
    // A tangent space needs a set 0 before its two sets.
    {YXVD_POSITIONS | YXVD_TANGENTSPACE, 0x140312, kPosition + kNormal + 8 + 24},
    {YXVD_TEXCOORDS1 << 7, 0x804, kTransformed + 64},
};

TEST(VertexFormat, FlagsGiveTheCodeAndTheSizeOfThePublicFormat) {
    for (const FormatCase &c : kFormats) {
        // Starts at a value no format has, so a size that is never written fails the comparison.
        int size = -1;
        EXPECT_EQ(ZMGetVertexFormat(c.flags, &size), c.code) << std::hex << c.flags;
        EXPECT_EQ(size, c.size) << std::hex << c.flags;
        EXPECT_EQ(YxGetVertexSize(c.code), c.size) << std::hex << c.code;
    }
    // The size pointer is optional; callers that need just the code pass null.
    EXPECT_EQ(ZMGetVertexFormat(YXVD_POSITIONS, nullptr), 0x2u);
}

// Code 0x62 is position, point size and colour: 12 + 4 + 4 = 20 bytes. The description has no
// column for the point size, so the colour offset of 16 is what shows that its four bytes were
// skipped.
TEST(VertexFormat, ThePointSizeKeepsItsPlaceInTheDescription) {
    BYTE vertex[24];
    YxPrimitiveData data;
    YxBuildPrimitiveData(vertex, 0x62, 20, data);
    EXPECT_EQ(static_cast<BYTE *>(data.Colors.Ptr) - vertex, kPosition + kPointSize);
    EXPECT_EQ(data.TexCoords[0].Ptr, nullptr) << "no set: no pointer past the vertex";
}

// Codes without flags, so that layouts the flag table does not produce can be measured too, such
// as a point size or texture sets of one or four floats.
struct SizeCase {
    DWORD code;
    int size;
};

// The width of each texture set takes two bits from bit 16 up: 0 means two floats, 1 three, 2 four
// and 3 one. So 0x30112 has a set of 4 bytes and 0x40202 has sets of 8 and 12 bytes. Bit 0x1000
// adds no bytes, it just turns the last weight into packed indices: 0x1006 is as large as 0x6.
const SizeCase kSizes[] = {
    {0x2, kPosition},
    {0x4, kTransformed},
    {0x4002, kPositionW},
    {0x4042, kPositionW + kColor},
    {0x6, kPosition + 4},
    {0x1006, kPosition + 4},
    {0x8, kPosition + 8},
    {0xE, kPosition + 20},
    {0x12, kPosition + kNormal},
    {0x22, kPosition + kPointSize},
    {0xC2, kPosition + 2 * kColor},
    {0x212, kPosition + kNormal + 16},
    {0x30112, kPosition + kNormal + 4},
    {0x10102, kPosition + 12},
    {0x20102, kPosition + 16},
    {0x40202, kPosition + 8 + 12},
    {0x10, kNormal},
    {0x0, 0},
};

TEST(VertexFormat, SizeOfEveryComponentOfACode) {
    for (const SizeCase &c : kSizes)
        EXPECT_EQ(YxGetVertexSize(c.code), c.size) << std::hex << c.code;
}

// Every combination of components: the size the flags give is the size of
// the code, and the description of a buffer of that code stays inside its vertex.
TEST(VertexFormat, SizesAndLayoutsAgreeForEveryCombination) {
    // The loops visit 3 * 16 * 9 * 6 * 2 = 5184 combinations. Matrix indices are added together
    // with weights, so with no weights the two index passes test the same flags.
    const DWORD positions[] = {0, YXVD_POSITIONS, YXVD_TRANSFORMED};
    for (DWORD position : positions)
        for (DWORD parts = 0; parts < 16; ++parts)
            for (int sets = 0; sets <= 8; ++sets)
                for (int weights = 0; weights <= 5; ++weights)
                    for (DWORD indices : {0u, DWORD(YXVD_MATRIXINDICES)}) {
                        const DWORD components[4] = {YXVD_NORMALS, YXVD_COLORS, YXVD_SPECULARCOLORS,
                                                     YXVD_TANGENTSPACE};
                        DWORD flags = position;
                        for (int bit = 0; bit < 4; ++bit)
                            if (parts & (1u << bit))
                                flags |= components[bit];
                        // The number of sets is a single shifted bit, not a count: three sets are
                        // YXVD_TEXCOORDS1 << 2. Zero sets has to be skipped, or the shift would be
                        // by -1.
                        if (sets)
                            flags |= YXVD_TEXCOORDS1 << (sets - 1);
                        if (weights)
                            flags |= (YXVD_WEIGHTS1 << (weights - 1)) | indices;
                        int size = 0;
                        const DWORD code = ZMGetVertexFormat(flags, &size);
                        // Stops the test on a mismatch, because the buffer and the bounds below
                        // are built from this size.
                        ASSERT_EQ(YxGetVertexSize(code), size) << std::hex << flags << " " << code;
                        std::vector<BYTE> vertex(size);
                        YxPrimitiveData data;
                        YxBuildPrimitiveData(vertex.data(), code, size, data);
                        const BYTE *end = vertex.data() + size;
                        // A column the code lacks has a null pointer and passes. For the others
                        // the first element has to end at or before the end of the vertex.
                        auto inside = [&](const YxStridedData &column, int bytes) {
                            return !column.Ptr || static_cast<const BYTE *>(column.Ptr) + bytes <= end;
                        };
                        EXPECT_TRUE(inside(data.Normals, 12) && inside(data.Colors, 4) &&
                                    inside(data.SpecularColors, 4) && inside(data.MatIndices, 4))
                            << std::hex << code;
                        // Four bytes is the narrowest a set can be, one float, so this bound holds
                        // for sets of any width.
                        for (const YxStridedData &set : data.TexCoords)
                            EXPECT_TRUE(inside(set, 4)) << std::hex << code;
                    }
}

// Source arrays for every component, each in its own strided array.
struct Sources {
    // Values encode their vertex and component, so a wrong stride or offset reads a different
    // number. Component 1 of set 1 in vertex 2 is 100 + 20 + 1 = 121, stored at index 32 * 2 + 4 *
    // 1 + 1 = 69.
    explicit Sources(int iCount) : count(iCount) {
        for (int v = 0; v < count; ++v) {
            for (int c = 0; c < 4; ++c)
                positions.push_back(float(v * 10 + c + 1));
            for (int c = 0; c < 3; ++c)
                normals.push_back(float(-v - c) * 0.5f);
            colors.push_back(0xFF000000u | DWORD(v));
            speculars.push_back(0x00100000u + DWORD(v));
            for (int c = 0; c < 5; ++c)
                weights.push_back(0.1f * float(c + 1) + float(v));
            indices.push_back(0x04030201u + DWORD(v) * 0x01010101u);
            for (int s = 0; s < 8; ++s)
                for (int c = 0; c < 4; ++c)
                    texcoords.push_back(float(100 * s + 10 * v + c));
        }
    }

    // Fills in every column whatever the flags say; a test that needs a component missing has to
    // clear its column itself. The description borrows the vectors' memory, so it must not outlive
    // this object.
    YxPrimitiveData Data(DWORD iFlags) {
        YxPrimitiveData data;
        data.VertexCount = count;
        data.Flags = iFlags;
        data.Positions = YxStridedData(positions.data(), 16);
        data.Normals = YxStridedData(normals.data(), 12);
        data.Colors = YxStridedData(colors.data(), 4);
        data.SpecularColors = YxStridedData(speculars.data(), 4);
        data.Weights = YxStridedData(weights.data(), 20);
        data.MatIndices = YxStridedData(indices.data(), 4);
        // Sets are interleaved per vertex, so set s starts 4 * s floats in, and the stride spans 8
        // sets of 4 floats: 128 bytes.
        for (int s = 0; s < 8; ++s)
            data.TexCoords[s] = YxStridedData(texcoords.data() + 4 * s, 128);
        return data;
    }

    // Floats per vertex, needed to index the vectors directly: 4 for positions, 3 for normals, 5
    // for weights and 32 for texcoords.
    int count;
    std::vector<float> positions, normals, weights, texcoords;
    std::vector<DWORD> colors, speculars, indices;
};

// Copies the bytes out instead of casting the pointer, since the column lies in a byte buffer.
// With a stride of 20, component 3 of vertex 2 is read at byte 2 * 20 + 3 * 4 = 52.
template <class T> T Read(const YxStridedData &iColumn, int iVertex, int iComponent = 0) {
    T value;
    memcpy(&value, static_cast<const BYTE *>(iColumn.Ptr) + iVertex * iColumn.Stride + iComponent * sizeof(T),
           sizeof(T));
    return value;
}

// The description returned by Write points into m_Buffer, and the next Write refills that buffer.
// A test that compares two writes therefore has to copy the bytes out in between.
class WrittenVertices : public ::testing::Test {
protected:
    // Scales and offset are global to the vertex writer and outlast a test. Without this reset, a
    // test that changes them would alter the output of the tests run after it.
    ~WrittenVertices() override {
        YxSetVertexPositionScale(1, 1, 1, 1);
        YxSetVertexPositionOffset(0, 0, 0, 0);
        for (int s = 0; s < YX_MAXTEXCOORDSETS; ++s)
            YxSetTexCoordScale(s, 1, 1);
    }

    // Writes the sources in the format into a buffer with guard bytes after it,
    // describes the buffer and checks that nothing was written past it.
    YxPrimitiveData Write(DWORD iFormat, const YxPrimitiveData &iSource) {
        const int size = YxGetVertexSize(iFormat);
        // The fill covers the vertices as well as the guard, which lets a test recognise vertex
        // bytes that the writer left alone.
        m_Buffer.assign(size_t(size) * iSource.VertexCount + kGuard, 0xCD);
        // The writer returns the address just past the last vertex: for 0x112 and five vertices, 5
        // * 32 = 160 bytes from the start.
        BYTE *end = static_cast<BYTE *>(YxWriteVertices(m_Buffer.data(), iFormat, size, iSource));
        EXPECT_EQ(end, m_Buffer.data() + size * iSource.VertexCount);
        for (size_t i = m_Buffer.size() - kGuard; i < m_Buffer.size(); ++i)
            EXPECT_EQ(m_Buffer[i], 0xCD) << "written past the buffer at " << i;
        YxPrimitiveData data;
        data.VertexCount = iSource.VertexCount;
        YxBuildPrimitiveData(m_Buffer.data(), iFormat, size, data);
        return data;
    }

    static constexpr size_t kGuard = 32;
    std::vector<BYTE> m_Buffer;
    Sources m_Sources{5};
};

TEST_F(WrittenVertices, WeightsAndMatrixIndicesComeBackForEveryWeightCount) {
    for (int weights = 1; weights <= 5; ++weights)
        for (BOOL indices : {FALSE, TRUE}) {
            const DWORD flags = YXVD_POSITIONS | YXVD_NORMALS | YXVD_COLORS | YXVD_SPECULARCOLORS |
                                (YXVD_TEXCOORDS1 << 1) | (YXVD_WEIGHTS1 << (weights - 1)) |
                                (indices ? DWORD(YXVD_MATRIXINDICES) : 0u);
            const DWORD code = ZMGetVertexFormat(flags, nullptr);
            const YxPrimitiveData data = Write(code, m_Sources.Data(flags));
            EXPECT_EQ(data.Flags, flags) << std::hex << code;
            // With matrix indices the last weight slot holds the four packed bytes, so one float
            // fewer is stored. One weight with indices stores none, and the weight column is then
            // expected to be null.
            const int stored = weights - (indices ? 1 : 0);
            EXPECT_EQ(data.Weights.Ptr != nullptr, stored > 0);
            EXPECT_EQ(data.MatIndices.Ptr != nullptr, bool(indices));
            for (int v = 0; v < m_Sources.count; ++v) {
                for (int c = 0; c < 3; ++c) {
                    EXPECT_EQ(Read<float>(data.Positions, v, c), m_Sources.positions[4 * v + c]);
                    EXPECT_EQ(Read<float>(data.Normals, v, c), m_Sources.normals[3 * v + c]);
                }
                for (int w = 0; w < stored; ++w)
                    EXPECT_EQ(Read<float>(data.Weights, v, w), m_Sources.weights[5 * v + w]) << code;
                if (indices) {
                    EXPECT_EQ(Read<DWORD>(data.MatIndices, v), m_Sources.indices[v]);
                }
                EXPECT_EQ(Read<DWORD>(data.Colors, v), m_Sources.colors[v]);
                EXPECT_EQ(Read<DWORD>(data.SpecularColors, v), m_Sources.speculars[v]);
                for (int s = 0; s < 2; ++s)
                    for (int c = 0; c < 2; ++c)
                        EXPECT_EQ(Read<float>(data.TexCoords[s], v, c),
                                  m_Sources.texcoords[32 * v + 4 * s + c]);
            }
        }
}

// The format takes 16 bytes of position and 4 of colour, hence the stride of 20 and the colour at
// offset 16.
TEST_F(WrittenVertices, TransformedPositionsKeepTheirFourthFloat) {
    const DWORD flags = YXVD_TRANSFORMED | YXVD_COLORS;
    const DWORD code = ZMGetVertexFormat(flags, nullptr);
    ASSERT_EQ(code, 0x4042u);
    const YxPrimitiveData data = Write(code, m_Sources.Data(flags));
    EXPECT_EQ(data.Flags, flags);
    EXPECT_EQ(data.Positions.Stride, 20);
    EXPECT_EQ(static_cast<BYTE *>(data.Colors.Ptr) - static_cast<BYTE *>(data.Positions.Ptr), 16);
    for (int v = 0; v < m_Sources.count; ++v) {
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(Read<float>(data.Positions, v, c), m_Sources.positions[4 * v + c]);
        EXPECT_EQ(Read<DWORD>(data.Colors, v), m_Sources.colors[v]);
    }
}

// Code 0x144 holds a screen position, which has no flag of its own, so the described flags name
// just colour and texture set. The position is still readable: index 11 is vertex 2, component 3,
// with the value 24.
TEST_F(WrittenVertices, ScreenSpaceVerticesHaveNoPositionFlag) {
    const YxPrimitiveData data = Write(0x144, m_Sources.Data(YXVD_COLORS | YXVD_TEXCOORDS1));
    EXPECT_EQ(data.Flags, DWORD(YXVD_COLORS | YXVD_TEXCOORDS1));
    EXPECT_EQ(Read<float>(data.Positions, 2, 3), m_Sources.positions[11]);
    EXPECT_EQ(Read<float>(data.TexCoords[0], 2, 1), m_Sources.texcoords[64 + 1]);
}

TEST_F(WrittenVertices, ColoursTheSourceLacksAreWhiteAndSpecularsBlack) {
    YxPrimitiveData source = m_Sources.Data(YXVD_POSITIONS);
    source.Colors = YxStridedData();
    source.SpecularColors = YxStridedData();
    const YxPrimitiveData data = Write(0x1C2, source);
    for (int v = 0; v < m_Sources.count; ++v) {
        EXPECT_EQ(Read<DWORD>(data.Colors, v), 0xFFFFFFFFu);
        EXPECT_EQ(Read<DWORD>(data.SpecularColors, v), 0u);
    }
}

// The gap is not closed: set 0 still lands after the 12 untouched normal bytes. The source flags
// name positions alone, yet set 0 is expected in the output, so the column pointers decide what is
// written.
TEST_F(WrittenVertices, OtherMissingComponentsLeaveTheirBytesUntouched) {
    YxPrimitiveData source = m_Sources.Data(YXVD_POSITIONS);
    source.Normals = YxStridedData();
    const YxPrimitiveData data = Write(0x112, source);
    for (int v = 0; v < m_Sources.count; ++v) {
        EXPECT_EQ(Read<DWORD>(data.Normals, v, 1), 0xCDCDCDCDu);
        EXPECT_EQ(Read<float>(data.TexCoords[0], v, 1), m_Sources.texcoords[32 * v + 1]);
    }
}

TEST_F(WrittenVertices, FastAndPerComponentPathsWriteTheSameBytes) {
    // The source already laid out as 0x112 takes the block copy...
    const YxPrimitiveData separate = m_Sources.Data(YXVD_POSITIONS | YXVD_NORMALS | YXVD_TEXCOORDS1);
    std::vector<BYTE> interleaved(32 * m_Sources.count);
    YxWriteVertices(interleaved.data(), 0x112, 32, separate);
    YxPrimitiveData packed;
    packed.VertexCount = m_Sources.count;
    YxBuildPrimitiveData(interleaved.data(), 0x112, 32, packed);
    Write(0x112, packed);
    // Has to be copied before the next Write, which overwrites m_Buffer.
    const std::vector<BYTE> fast(m_Buffer.begin(), m_Buffer.end() - kGuard);
    // ...the separate arrays go component by component.
    Write(0x112, separate);
    const std::vector<BYTE> slow(m_Buffer.begin(), m_Buffer.end() - kGuard);
    EXPECT_EQ(fast, slow);
    EXPECT_EQ(fast, interleaved);
    // With a texture scale the block copy is not taken.
    YxSetTexCoordScale(0, 2, 2);
    Write(0x112, packed);
    const std::vector<BYTE> scaledFast(m_Buffer.begin(), m_Buffer.end() - kGuard);
    Write(0x112, separate);
    EXPECT_EQ(scaledFast, std::vector<BYTE>(m_Buffer.begin(), m_Buffer.end() - kGuard));
    EXPECT_NE(scaledFast, fast);
}

// The offset is added after scaling. Vertex 1 is at (11, 12, 13), so x becomes -11 + 10 = -1,
// where adding first would give -21; y becomes 24 and z 39. The texture pair (10, 11) becomes (10,
// 44).
TEST_F(WrittenVertices, PositionScaleOffsetAndTextureScaleApply) {
    YxSetVertexPositionScale(-1, 2, 3, 1);
    YxSetVertexPositionOffset(10, 0, 0, 0);
    YxSetTexCoordScale(0, 1, 4);
    const YxPrimitiveData data = Write(0x102, m_Sources.Data(YXVD_POSITIONS | YXVD_TEXCOORDS1));
    const float *p = &m_Sources.positions[4];
    EXPECT_EQ(Read<float>(data.Positions, 1, 0), -p[0] + 10);
    EXPECT_EQ(Read<float>(data.Positions, 1, 1), 2 * p[1]);
    EXPECT_EQ(Read<float>(data.Positions, 1, 2), 3 * p[2]);
    EXPECT_EQ(Read<float>(data.TexCoords[0], 1, 0), m_Sources.texcoords[32]);
    EXPECT_EQ(Read<float>(data.TexCoords[0], 1, 1), 4 * m_Sources.texcoords[33]);
}

TEST_F(WrittenVertices, CopyBetweenDescriptionsCopiesWhatBothHave) {
    const DWORD flags = YXVD_POSITIONS | YXVD_NORMALS | YXVD_COLORS | YXVD_TEXCOORDS1 << 1 |
                        YXVD_WEIGHTS1 << 2 | YXVD_MATRIXINDICES;
    const DWORD code = ZMGetVertexFormat(flags, nullptr);
    const int size = YxGetVertexSize(code);
    // Room for three vertices while the source has five, so the copy has to stop at the
    // destination's count or it runs into the guard bytes.
    std::vector<BYTE> buffer(size * 3 + kGuard, 0xCD);
    YxPrimitiveData destination;
    destination.VertexCount = 3;
    YxBuildPrimitiveData(buffer.data(), code, size, destination);
    YxCopyPrimitiveData(destination, m_Sources.Data(flags));
    for (size_t i = size * 3; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], 0xCD);
    for (int v = 0; v < 3; ++v) {
        EXPECT_EQ(Read<float>(destination.Positions, v, 2), m_Sources.positions[4 * v + 2]);
        EXPECT_EQ(Read<float>(destination.Normals, v, 2), m_Sources.normals[3 * v + 2]);
        EXPECT_EQ(Read<DWORD>(destination.Colors, v), m_Sources.colors[v]);
        EXPECT_EQ(Read<float>(destination.TexCoords[1], v, 1), m_Sources.texcoords[32 * v + 4 + 1]);
        // Component 1 is the last stored weight: of the three slots, the third holds the indices
        // checked next.
        EXPECT_EQ(Read<float>(destination.Weights, v, 1), m_Sources.weights[5 * v + 1]);
        EXPECT_EQ(Read<DWORD>(destination.MatIndices, v), m_Sources.indices[v]);
    }
}

// After a Clear the flags can still name components whose pointers are null, so code that reuses a
// description has to set the flags again. Testing set 7 shows that the clearing reaches the end of
// the array.
TEST(PrimitiveData, ClearKeepsTheCountAndTheFlags) {
    int value = 0;
    YxPrimitiveData data;
    data.VertexCount = 7;
    data.Flags = 0x13;
    data.Positions = YxStridedData(&value, 12);
    data.TexCoords[7] = YxStridedData(&value, 8);
    data.Clear();
    EXPECT_EQ(data.VertexCount, 7);
    EXPECT_EQ(data.Flags, 0x13u);
    EXPECT_EQ(data.Positions.Ptr, nullptr);
    EXPECT_EQ(data.Positions.Stride, 0);
    EXPECT_EQ(data.TexCoords[7].Ptr, nullptr);
}

TEST(StridedBytes, CopiesElementsOfAnySmallOrWordSize) {
    for (int size : {1, 2, 3, 4, 8, 12}) {
        // Source bytes run from 0 to 63, so none equals the 0xEE fill and a stray write shows. For
        // size 3, element 1 puts 16, 17 and 18 at bytes 20 to 22, and bytes 23 to 39 keep the
        // fill.
        std::vector<BYTE> source(4 * 16), destination(4 * 20, 0xEE);
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = BYTE(i);
        ASSERT_TRUE(YxCopyStridedBytes(4, destination.data(), 20, size, source.data(), 16)) << size;
        for (int e = 0; e < 4; ++e)
            for (int b = 0; b < 20; ++b)
                EXPECT_EQ(destination[e * 20 + b], b < size ? source[e * 16 + b] : 0xEE) << size;
    }
}

// Each call breaks one argument of a valid copy. Zero strides are refused as well as zero counts
// and sizes, and size 5 fails because it is neither at most 4 nor a multiple of 4.
TEST(StridedBytes, RefusesNullZeroAndOddSizes) {
    BYTE a[64] = {}, b[64] = {};
    EXPECT_FALSE(YxCopyStridedBytes(2, nullptr, 8, 4, b, 8));
    EXPECT_FALSE(YxCopyStridedBytes(2, a, 8, 4, nullptr, 8));
    EXPECT_FALSE(YxCopyStridedBytes(0, a, 8, 4, b, 8));
    EXPECT_FALSE(YxCopyStridedBytes(2, a, 8, 0, b, 8));
    EXPECT_FALSE(YxCopyStridedBytes(2, a, 0, 4, b, 8));
    EXPECT_FALSE(YxCopyStridedBytes(2, a, 8, 4, b, 0));
    EXPECT_FALSE(YxCopyStridedBytes(2, a, 8, 5, b, 8));
}

TEST(TextureDesc, ImageDescriptionsCarryTheStoredRecordSize) {
    // Both the constant and the value in a new description are compared with the literal, so
    // changing one of them alone fails here.
    ZMTextureDesc texture;
    EXPECT_EQ(texture.Format.Size, 52);
    EXPECT_EQ(YX_IMAGEDESC_SIZE, 52);
}

} // namespace
