/*
 * Checks the routines that fill, copy, gather, scale and interpolate elements lying a given number
 * of bytes apart. Most cases leave gaps between the elements and check that the gaps keep their
 * old contents, because a stride may step over data that belongs to something else. Strides and
 * element sizes are in bytes, while counts are in elements. The first tests move raw bytes and the
 * later ones do arithmetic on vectors, also with source and destination being the same array.
 */
#include "foundation/containers/YxStrided.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Neighbouring bytes differ by 7 modulo 256, so values repeat only after 256 bytes and a copy from
// a nearby wrong offset is noticed.
std::vector<BYTE> Pattern(size_t n, BYTE seed) {
    std::vector<BYTE> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = BYTE(seed + i * 7);
    return v;
}

} // namespace

TEST(YxStructureCopy, FillWritesOnlyTheStridedElements) {
    std::vector<BYTE> dst(96, 0xAA);
    const BYTE value[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Three elements at bytes 0, 32 and 64, eight bytes each. The other 72 bytes must still be
    // 0xAA.
    ASSERT_TRUE(YxFillStructure(3, dst.data(), 32, 8, value));
    for (size_t i = 0; i < dst.size(); ++i) {
        const bool inElement = i % 32 < 8;
        EXPECT_EQ(dst[i], inElement ? value[i % 32] : 0xAA) << i;
    }
}

TEST(YxStructureCopy, FillAndCopyRefuseBadArgumentsWithoutWriting) {
    std::vector<BYTE> dst(64, 0xAA);
    const std::vector<BYTE> src = Pattern(64, 1);
    const int v = 5;
    // Each call breaks one rule: an element size that is not a multiple of four, a null pointer,
    // or a zero count, size or stride. The last check proves that a refused call wrote nothing.
    EXPECT_FALSE(YxFillStructure(2, dst.data(), 8, 6, &v));
    EXPECT_FALSE(YxFillStructure(2, dst.data(), 8, 4, nullptr));
    EXPECT_FALSE(YxFillStructure(2, nullptr, 8, 4, &v));
    EXPECT_FALSE(YxFillStructure(0, dst.data(), 8, 4, &v));
    EXPECT_FALSE(YxFillStructure(2, dst.data(), 8, 0, &v));
    EXPECT_FALSE(YxFillStructure(2, dst.data(), 0, 4, &v));
    EXPECT_FALSE(YxCopyStructure(2, dst.data(), 8, 4, src.data(), 0));
    EXPECT_FALSE(YxCopyStructure(2, dst.data(), 0, 4, src.data(), 8));
    EXPECT_FALSE(YxCopyStructure(2, dst.data(), 8, 6, src.data(), 8));
    EXPECT_FALSE(YxCopyStructure(2, dst.data(), 8, 4, nullptr, 8));
    EXPECT_FALSE(YxCopyStructure(2, nullptr, 8, 4, src.data(), 8));
    EXPECT_FALSE(YxCopyStructure(0, dst.data(), 8, 4, src.data(), 8));
    EXPECT_FALSE(YxCopyStructure(2, dst.data(), 8, 0, src.data(), 8));
    EXPECT_EQ(dst, std::vector<BYTE>(64, 0xAA));
}

TEST(YxStructureCopy, CopyMovesEveryElementSizeAndStride) {
    // Sizes cover the unrolled ones and the word loop; odd strides and a
    // negative stride walk unaligned and backwards.
    struct Case {
        int size, dstStride, srcStride;
    };
    const Case cases[] = {{4, 4, 8},    {8, 13, 8},   {12, 12, 31}, {16, 20, 16},
                          {20, 24, 21}, {28, 29, 40}, {24, -30, 24}};
    const int count = 5;
    for (const Case &c : cases) {
        // 64 bytes per element leave room for the largest stride, 40.
        const std::vector<BYTE> src = Pattern(size_t(count * 64), 3);
        std::vector<BYTE> dst(size_t(count * 64), 0);
        // With a negative stride, the first element is the one at the highest address. For -30
        // that is byte 120, and the fifth element then ends up at byte 0.
        BYTE *d = c.dstStride < 0 ? dst.data() + (count - 1) * -c.dstStride : dst.data();
        ASSERT_TRUE(YxCopyStructure(count, d, c.dstStride, c.size, src.data(), c.srcStride));
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(std::memcmp(d + i * c.dstStride, src.data() + i * c.srcStride, size_t(c.size)), 0)
                << "size " << c.size << " element " << i;
    }
}

TEST(YxStructureCopy, StridedFormsUseTheRecords) {
    float dst[8] = {};
    const float value[2] = {1.5f, -2.0f};
    // A stride of 16 bytes is four floats, so the second element starts at dst[4], and dst[2] and
    // dst[3] are a gap.
    ASSERT_TRUE(YxFillStridedStructure(2, YxStridedData(dst, 16), 8, value));
    EXPECT_EQ(dst[4], 1.5f);
    EXPECT_EQ(dst[5], -2.0f);
    EXPECT_EQ(dst[2], 0.0f);

    float copy[4] = {};
    ASSERT_TRUE(YxCopyStridedStructure(2, YxStridedData(copy, 8), 8, YxStridedData(dst, 16)));
    EXPECT_EQ(copy[2], 1.5f);
    EXPECT_EQ(copy[3], -2.0f);
}

TEST(YxStructureCopy, IndexedCopyGathersByIndex) {
    const int src[4][3] = {{0, 1, 2}, {10, 11, 12}, {20, 21, 22}, {30, 31, 32}};
    int dst[3][4] = {};
    const WORD idx16[] = {2, 0};
    // Element i of the destination comes from source row idx[i], so row 0 gets row 2. The rows are
    // 12 bytes apart in the source and 16 in the destination, which leaves the fourth int alone.
    ASSERT_TRUE(YxIndexedCopyStructure(YxStridedData(dst, 16), YxStridedData((void *)src, 12), 12, idx16, 2));
    EXPECT_EQ(dst[0][0], 20);
    EXPECT_EQ(dst[0][2], 22);
    EXPECT_EQ(dst[0][3], 0);
    EXPECT_EQ(dst[1][1], 1);

    // An index may repeat. With a size of 8 only two ints of each row are copied, so dst[2][2]
    // keeps its zero.
    const DWORD idx32[] = {3, 3, 1};
    ASSERT_TRUE(
        YxIndexedCopyStructure32(YxStridedData(dst, 16), YxStridedData((void *)src, 12), 8, idx32, 3));
    EXPECT_EQ(dst[1][0], 30);
    EXPECT_EQ(dst[2][1], 11);
    EXPECT_EQ(dst[2][2], 0);

    EXPECT_FALSE(YxIndexedCopyStructure(YxStridedData(dst, 16), YxStridedData((void *)src, 12), 6, idx16, 2));
    // A zero count succeeds here, even with null pointers, whereas the plain fill and copy refuse
    // it.
    EXPECT_TRUE(
        YxIndexedCopyStructure32(YxStridedData(nullptr, 0), YxStridedData(nullptr, 0), 8, nullptr, 0));
}

TEST(YxVectorBatches, ScaleAndOffsetFollowTheirStrides) {
    // Records of {position, tag} so that the tag shows what is left alone.
    struct Rec {
        YxVector p;
        float tag;
    };
    Rec in[6], out[6];
    for (int i = 0; i < 6; ++i) {
        in[i] = {YxVector(float(i), float(-i), float(2 * i)), 100.0f + i};
        out[i] = {YxVector(0.0f), -1.0f};
    }
    const YxVector scale(2.0f, 3.0f, 0.5f), offset(1.0f, -1.0f, 4.0f);

    YxScaleOffsetVectors(&out[0].p, &in[0].p, scale, offset, 6, sizeof(Rec), sizeof(Rec));
    for (int i = 0; i < 6; ++i) {
        // For i = 2 the input (2, -2, 4) is scaled to (4, -6, 2) and offset to (5, -7, 6). These
        // values are exact in a float, so they can be compared for equality.
        EXPECT_EQ(out[i].p, YxVector(2.0f * i + 1.0f, -3.0f * i - 1.0f, float(i) + 4.0f)) << i;
        EXPECT_EQ(out[i].tag, -1.0f);
    }

    // In place over the packed array of positions.
    YxVector packed[5];
    for (int i = 0; i < 5; ++i)
        packed[i] = in[i].p;
    // Source and destination are the same array, so each element must be read before it is
    // written.
    YxScaleVectors(packed, packed, scale, 5, sizeof(YxVector), sizeof(YxVector));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(packed[i], in[i].p * scale);

    // A count of zero must leave the array as the scaling above left it.
    YxScaleOffsetVectors(packed, packed, scale, offset, 0, 12, 12);
    EXPECT_EQ(packed[1], in[1].p * scale);
}

TEST(YxVectorBatches, TwoAndFourComponentForms) {
    Yx2DVector uv[3] = {{1.0f, 2.0f}, {3.0f, 4.0f}, {5.0f, 6.0f}};
    Yx2DVector uvOut[6];
    // The output stride of 16 bytes is two vectors, so results go to uvOut[0], [2] and [4], and
    // the entries between them stay zero.
    YxScaleVectors2D(uvOut, uv, Yx2DVector(0.5f, -1.0f), 3, 16, 8);
    EXPECT_TRUE(uvOut[2] == Yx2DVector(1.5f, -4.0f));
    EXPECT_TRUE(uvOut[1] == Yx2DVector(0.0f, 0.0f));

    YxVector4 h[7];
    for (int i = 0; i < 7; ++i)
        h[i].Set(float(i), 1.0f, -float(i), 2.0f);
    YxVector4 hOut[7];
    const YxVector4 s(2.0f, 3.0f, 4.0f, 5.0f), o(1.0f, 1.0f, 1.0f, 1.0f);
    YxScaleOffsetVectors4(hOut, h, s, o, 7, 16, 16);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(hOut[i].x, 2.0f * i + 1.0f);
        EXPECT_EQ(hOut[i].z, -4.0f * i + 1.0f);
        EXPECT_EQ(hOut[i].w, 11.0f);
    }
    YxScaleVectors4(h, h, s, 7, 16, 16);
    EXPECT_EQ(h[6].x, 12.0f);
    EXPECT_EQ(h[6].w, 10.0f);
}

TEST(YxVectorBatches, Interpolation) {
    const float a[5] = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f}, b[5] = {10.0f, 11.0f, 12.0f, 13.0f, -4.0f};
    float out[5];
    YxInterpolateFloats(out, a, b, 0.25f, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(out[i], a[i] + (b[i] - a[i]) * 0.25f);

    const YxVector va[2] = {{0, 0, 0}, {1, 2, 3}}, vb[2] = {{4, 4, 4}, {-1, 2, 7}};
    YxVector4 vOut[2];
    // Three-component results are written into four-component slots 16 bytes apart, and w must
    // keep its zero. Halfway between (1, 2, 3) and (-1, 2, 7) lies (0, 2, 5).
    YxInterpolateVectors(reinterpret_cast<YxVector *>(vOut), va, vb, 0.5f, 2, 16, 12);
    EXPECT_EQ(vOut[0].x, 2.0f);
    EXPECT_EQ(vOut[1].x, 0.0f);
    EXPECT_EQ(vOut[1].z, 5.0f);
    EXPECT_EQ(vOut[1].w, 0.0f);
}
