#include "engine/behavior/ZM2dCurve.h"
#include "engine/persistence/ZMStateChunk.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

typedef std::unique_ptr<ZMStateChunk> ChunkPtr;

// A curve chunk written by hand up to its first point's words.
ChunkPtr StartPointsChunk() {
    ChunkPtr chunk(ZMCreateStateChunk(14));
    chunk->StartWrite();
    chunk->WriteIdentifier(0x100);
    chunk->StartObjectIDSequence(2);
    chunk->WriteObjectIDSequence(0);
    chunk->WriteObjectIDSequence(0);
    chunk->WriteFloat(0.0f);
    return chunk;
}

TEST(ZM2dCurve, StartsAsTheDiagonalAndCopiesOwnPoints) {
    ZM2dCurve curve;
    ASSERT_EQ(curve.GetControlPointCount(), 2);
    EXPECT_EQ(curve.GetControlPoint(1)->m_Position.x, 1.0f);
    EXPECT_EQ(curve.GetControlPoint(1)->m_Position.y, 1.0f);
    EXPECT_EQ(curve.GetControlPoint(2), nullptr);
    ZM2dCurve copy(curve);
    copy.GetControlPoint(0)->m_Position.y = 0.5f;
    EXPECT_EQ(curve.GetControlPoint(0)->m_Position.y, 0.0f);
    EXPECT_EQ(copy.GetControlPoint(0)->m_Curve, &copy) << "copied points belong to the copy";
    EXPECT_EQ(copy.GetControlPoint(1)->m_Curve, &copy);
}

TEST(ZM2dCurve, SavesAndLoadsItsPoints) {
    ZM2dCurve curve;
    curve.SetFittingCoeff(0.25f);
    ZM2dCurvePoint *point = curve.GetControlPoint(1);
    point->m_Tension = 0.5f;
    point->m_Bias = -0.5f;
    // Hand-set tangents already fitted to the segment survive the update that ends a load.
    point->m_InTangent = Yx2DVector(1.0f, 0.2f);
    point->m_OutTangent = Yx2DVector(0.001f, 0.4f);
    point->m_Flags = ZM2DCURVEPOINT_LINEAR | ZM2DCURVEPOINT_TANGENTSSET;
    ChunkPtr chunk(curve.Save());
    EXPECT_EQ(chunk->GetDataVersion(), 10);

    ZM2dCurve loaded;
    loaded.GetControlPoint(0)->m_Position.x = 9.0f;
    ASSERT_EQ(loaded.Load(chunk.get()), ZMERR_OK);
    ASSERT_EQ(loaded.GetControlPointCount(), 2);
    EXPECT_EQ(loaded.GetFittingCoeff(), 0.25f);
    EXPECT_EQ(loaded.GetControlPoint(0)->m_Position.x, 0.0f);
    const ZM2dCurvePoint *back = loaded.GetControlPoint(1);
    EXPECT_EQ(back->m_Tension, 0.5f);
    EXPECT_EQ(back->m_Bias, -0.5f);
    EXPECT_EQ(back->m_InTangent.y, 0.2f);
    EXPECT_EQ(back->m_OutTangent.x, 0.001f);
    EXPECT_EQ(back->m_OutTangent.y, 0.4f);
    EXPECT_EQ(back->m_Flags, static_cast<ZMDWORD>(ZM2DCURVEPOINT_LINEAR | ZM2DCURVEPOINT_TANGENTSSET));
    EXPECT_NE(loaded.GetControlPoint(0)->m_OutTangent.x, 0.0f) << "the load ends with an update";
    EXPECT_EQ(back->m_Curve, &loaded);
    EXPECT_EQ(loaded.Load(nullptr), ZMERR_INVALIDPARAMETER);
}

TEST(ZM2dCurve, LoadSkipsPointWordsWithoutData) {
    ChunkPtr chunk = StartPointsChunk();
    chunk->WriteDword(0x2);
    chunk->WriteDword(0x10000001);
    for (float value : {0.5f, 0.75f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f})
        chunk->WriteFloat(value);
    chunk->CloseChunk();
    ZM2dCurve curve;
    ASSERT_EQ(curve.Load(chunk.get()), ZMERR_OK);
    ASSERT_EQ(curve.GetControlPointCount(), 1);
    EXPECT_EQ(curve.GetControlPoint(0)->m_Position.y, 0.75f);
    EXPECT_EQ(curve.GetControlPoint(0)->m_Flags, 1u);
}

TEST(ZM2dCurve, TruncatedChunkKeepsOnlyWholePoints) {
    ChunkPtr chunk = StartPointsChunk();
    chunk->WriteDword(0x10000000);
    for (int i = 0; i < 11; ++i)
        chunk->WriteFloat(0.5f);
    chunk->WriteDword(0x10000000);
    chunk->WriteFloat(0.25f);
    chunk->CloseChunk();
    ZM2dCurve curve;
    ASSERT_EQ(curve.Load(chunk.get()), ZMERR_OK);
    ASSERT_EQ(curve.GetControlPointCount(), 1);
    EXPECT_EQ(curve.GetControlPoint(0)->m_Position.x, 0.5f);
}

} // namespace
