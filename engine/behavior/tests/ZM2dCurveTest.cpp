/*
 * Checks how a 2D curve and its points copy, save and load themselves, and which point setters
 * recompute tangents. The curve reads chunks from two sources: its own Save, and words written by
 * hand so that a point can be empty or cut off. A separate builder makes sub-chunks for a single
 * point in an older layout, which the point reads directly, with no curve around it. Floats that
 * are only stored and read back are compared exactly.
 */
#include "engine/behavior/ZM2dCurve.h"
#include "engine/persistence/ZMStateChunk.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

typedef std::unique_ptr<ZMStateChunk> ChunkPtr;

// A curve chunk written by hand up to its first point's words.
ChunkPtr StartPointsChunk() {
    // The chunk is returned still open for writing: the caller appends the point words and must
    // call CloseChunk before a Load. The sequence announces two ids, yet both tests that start
    // from this chunk end with a single point, so that number does not fix how many points
    // survive.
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
    // The copy needs points of its own, each with its back pointer set to the copy. A back pointer
    // left on the source curve would dangle once the source is destroyed.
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
    // Moving a point away first shows that Load replaces what the curve held: the count stays at 2
    // instead of growing to 4, and x comes back as 0.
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
    // This word lacks the 0x10000000 bit, so no floats follow it and Load makes no point from it.
    // Reading floats here regardless would take the next word for a coordinate.
    chunk->WriteDword(0x2);
    // The 0x10000000 bit says that eleven floats follow. It is stripped on load: 0x10000001 leaves
    // m_Flags at 1.
    chunk->WriteDword(0x10000001);
    // The first two floats are the position, which is why y is expected to be 0.75.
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
    // The first point is whole: its word and all eleven floats. The second has its word and only
    // one float of eleven, so Load drops it but still returns ZMERR_OK. An x of 0.5 rather than
    // 0.25 shows which point was kept.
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

namespace {

// A point's sub-chunk of an older curve layout with the sections asked for.
ZMStateChunk *PointChunk(bool iFlags, bool iTCB, bool iTangents) {
    // The caller owns the result and releases it with ZMDeleteStateChunk. The chunk is closed and
    // already switched to reading, because the tests hand it straight to LoadFromChunk.
    ZMStateChunk *chunk = ZMCreateStateChunk(0);
    chunk->StartWrite();
    const float position[2] = {0.25f, 0.75f}, in[2] = {1, 2}, out[2] = {3, 4};
    if (iFlags) {
        chunk->WriteIdentifier(0x4000);
        chunk->WriteObjectID(0);
        chunk->WriteInt(1);
        chunk->WriteInt(1);
        // The size is in bytes: 8 covers the two floats of a position or a tangent.
        chunk->WriteBufferNoSizeDwords(8, position);
    }
    if (iTCB) {
        chunk->WriteIdentifier(0x800);
        chunk->WriteFloat(0.1f);
        chunk->WriteFloat(0.2f);
        chunk->WriteFloat(0.3f);
    }
    if (iTangents) {
        chunk->WriteIdentifier(0x1000);
        chunk->WriteBufferNoSizeDwords(8, in);
        chunk->WriteBufferNoSizeDwords(8, out);
    }
    chunk->CloseChunk();
    chunk->StartRead();
    return chunk;
}

} // namespace

TEST(ZM2dCurve, APointReadsTheSectionsItsChunkHolds) {
    ZM2dCurvePoint point;
    // A null chunk must be accepted and leave the point as constructed; the zero flags and
    // position checked below would reveal a change.
    point.LoadFromChunk(nullptr);
    std::unique_ptr<ZMStateChunk, void (*)(ZMStateChunk *)> tcb(PointChunk(false, true, false),
                                                                ZMDeleteStateChunk);
    point.LoadFromChunk(tcb.get());
    EXPECT_FLOAT_EQ(point.GetTension(), 0.1f);
    EXPECT_FLOAT_EQ(point.GetContinuity(), 0.2f);
    EXPECT_FLOAT_EQ(point.GetBias(), 0.3f);
    EXPECT_EQ(point.m_Flags, 0u) << "only the TCB values";
    EXPECT_EQ(point.GetPosition().x, 0.0f);

    std::unique_ptr<ZMStateChunk, void (*)(ZMStateChunk *)> all(PointChunk(true, false, true),
                                                                ZMDeleteStateChunk);
    // The same point is loaded again, this time with the position and tangent sections. The
    // tangents are (1, 2) and (3, 4), so the in tangent's y is 2 and the out tangent's x is 3.
    point.LoadFromChunk(all.get());
    EXPECT_EQ(point.m_Flags, static_cast<ZMDWORD>(ZM2DCURVEPOINT_TANGENTSSET | ZM2DCURVEPOINT_LINEAR));
    EXPECT_FLOAT_EQ(point.GetPosition().y, 0.75f);
    EXPECT_FLOAT_EQ(point.GetInTangent().y, 2.0f);
    EXPECT_FLOAT_EQ(point.GetOutTangent().x, 3.0f);
}

TEST(ZM2dCurve, OnlyLinearityUpdatesTheCurve) {
    ZM2dCurve curve;
    curve.AddControlPoint(Yx2DVector(0.5f, 0.5f));
    ZM2dCurvePoint *middle = curve.GetControlPoint(1);
    middle->m_Flags = ZM2DCURVEPOINT_TANGENTSSET | ZM2DCURVEPOINT_LINEAR;
    // 9 serves as a marker that a tangent update would overwrite. It survives UseTCB, which only
    // drops the TANGENTSSET flag, and is gone after SetLinear.
    middle->m_OutTangent = Yx2DVector(9.0f, 9.0f);
    middle->UseTCB(TRUE);
    EXPECT_EQ(middle->m_Flags, static_cast<ZMDWORD>(ZM2DCURVEPOINT_LINEAR));
    EXPECT_EQ(middle->GetOutTangent().x, 9.0f) << "UseTCB does not update the curve";
    middle->SetLinear(FALSE);
    EXPECT_EQ(middle->m_Flags, 0u);
    EXPECT_NE(middle->GetOutTangent().x, 9.0f) << "SetLinear does";
}
