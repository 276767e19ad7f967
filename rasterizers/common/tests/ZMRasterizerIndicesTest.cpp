/*
 * Exercises how a rasterizer hands out object indices: the lowest free one per kind, reuse after
 * release, growth of the index table, and the copying of these steps to mirrored rasterizers. The
 * recording rasterizer writes its calls to a log that the fixtures own, so a test acts on the
 * rasterizer, then reads results from return values, the contexts and the log. A rasterizer has to
 * be started before its drivers can create contexts. Tests that count calls clear the log first,
 * so that setup calls stay out of the count. The last tests cover locking, closing, and a
 * prediction of which index would come next.
 */
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "foundation/system/YxMutex.h"

#include <gtest/gtest.h>

namespace {

std::vector<ZMRecordingDriverScript> Drivers(int iCount) {
    std::vector<ZMRecordingDriverScript> drivers(iCount);
    for (int i = 0; i < iCount; ++i)
        drivers[i].name = "Driver " + std::to_string(i);
    return drivers;
}

// Two drivers, the first with two contexts and the second with one.
class RasterizerIndices : public ::testing::Test {
protected:
    // Start comes first because a rasterizer has no drivers until then. The final Clear drops what
    // the setup logged, so a test sees just its own calls.
    RasterizerIndices() : m_Rasterizer(&m_Log, Drivers(2)) {
        m_Rasterizer.Start(nullptr);
        m_Contexts.push_back(m_Rasterizer.GetDriver(0)->CreateContext());
        m_Contexts.push_back(m_Rasterizer.GetDriver(0)->CreateContext());
        m_Contexts.push_back(m_Rasterizer.GetDriver(1)->CreateContext());
        m_Log.Clear();
    }

    // Copies: later calls grow the log.
    std::vector<ZMRasterizerCall> CallsOf(const std::string &iName) const {
        std::vector<ZMRasterizerCall> calls;
        for (const ZMRasterizerCall &call : m_Log.GetCalls())
            if (call.name == iName)
                calls.push_back(call);
        return calls;
    }

    // Declared before the rasterizer, which records into it by pointer: members are destroyed in
    // reverse order, so the log outlives its writer.
    ZMRasterizerCallLog m_Log;
    ZMRecordingRasterizer m_Rasterizer;
    // In order of driver, then of creation. Tests compare logged receivers with this vector
    // position by position, so the push order above matters. The drivers own the contexts.
    std::vector<ZMRasterizerContext *> m_Contexts;
};

TEST_F(RasterizerIndices, ReleasedIndexIsHandedOutAgainBeforeNewOnes) {
    // Indices start at 1, since 0 is what a refused creation returns.
    for (DWORD expected = 1; expected <= 9; ++expected)
        EXPECT_EQ(m_Rasterizer.CreateObjectIndex(ZMRASTERIZER_TEXTURE), expected);
    EXPECT_TRUE(m_Rasterizer.ReleaseObjectIndex(5, ZMRASTERIZER_TEXTURE));
    // 5 is the one hole among 1 to 9, so it comes first; with it filled, the next index is past
    // the end, 10.
    EXPECT_EQ(m_Rasterizer.CreateObjectIndex(ZMRASTERIZER_TEXTURE), 5u);
    EXPECT_EQ(m_Rasterizer.CreateObjectIndex(ZMRASTERIZER_TEXTURE), 10u);
}

// Taking a released low index and then new ones keeps handing out the
// lowest free index, through holes left anywhere below the end.
TEST_F(RasterizerIndices, TheLowestFreeIndexComesNextAfterEveryMix) {
    for (DWORD expected = 1; expected <= 12; ++expected)
        EXPECT_EQ(m_Rasterizer.CreateObjectIndex(ZMRASTERIZER_TEXTURE), expected);
    // Leaves four separate holes below 12. The creations that follow must fill them in ascending
    // order and then go on with 13 and 14.
    for (DWORD index : {2u, 7u, 8u, 11u})
        EXPECT_TRUE(m_Rasterizer.ReleaseObjectIndex(index, ZMRASTERIZER_TEXTURE));
    for (DWORD expected : {2u, 7u, 8u, 11u, 13u, 14u})
        EXPECT_EQ(m_Rasterizer.CreateObjectIndex(ZMRASTERIZER_TEXTURE), expected);
    // One hole near the start and one just below the held 13 and 14. Both are filled before 15, so
    // the search has to resume at the low end after having handed out new indices.
    EXPECT_TRUE(m_Rasterizer.ReleaseObjectIndex(3, ZMRASTERIZER_TEXTURE));
    EXPECT_TRUE(m_Rasterizer.ReleaseObjectIndex(12, ZMRASTERIZER_TEXTURE));
    EXPECT_EQ(m_Rasterizer.CreateObjectIndex(ZMRASTERIZER_TEXTURE), 3u);
    EXPECT_EQ(m_Rasterizer.CreateObjectIndex(ZMRASTERIZER_TEXTURE), 12u);
    EXPECT_EQ(m_Rasterizer.CreateObjectIndex(ZMRASTERIZER_TEXTURE), 15u);
}

TEST_F(RasterizerIndices, KindsAreIndependentBitsOfOneTable) {
    EXPECT_EQ(m_Rasterizer.CreateObjectIndex(ZMRASTERIZER_TEXTURE), 1u);
    EXPECT_EQ(m_Rasterizer.CreateObjectIndex(ZMRASTERIZER_TEXTURE), 2u);
    // Index 1 is held as a texture, yet it is free for this kind: the search looks at the bit of
    // the requested kind alone.
    EXPECT_EQ(m_Rasterizer.CreateObjectIndex(ZMRASTERIZER_SUBINDEXBUFFER), 1u);
    // Clears the texture bit of entry 1 and leaves the sub-index-buffer bit set, which is why the
    // next index of that other kind is 2 and not 1.
    EXPECT_TRUE(m_Rasterizer.ReleaseObjectIndex(1, ZMRASTERIZER_TEXTURE));
    EXPECT_TRUE(m_Rasterizer.IsObjectIndexUsed(1, ZMRASTERIZER_SUBINDEXBUFFER));
    EXPECT_FALSE(m_Rasterizer.IsObjectIndexUsed(1, ZMRASTERIZER_TEXTURE));
    EXPECT_EQ(m_Rasterizer.CreateObjectIndex(ZMRASTERIZER_SUBINDEXBUFFER), 2u);
}

TEST_F(RasterizerIndices, ReleasingWhatIsNotHeldIsRefused) {
    m_Rasterizer.CreateObjectIndex(ZMRASTERIZER_TEXTURE);
    // Index 1 is held, but as a texture. The next three refusals are an index not handed out yet,
    // the reserved 0, and one far past the table's end, which must be checked against its size
    // before any lookup.
    EXPECT_FALSE(m_Rasterizer.ReleaseObjectIndex(1, ZMRASTERIZER_SPRITE));
    EXPECT_FALSE(m_Rasterizer.ReleaseObjectIndex(2, ZMRASTERIZER_TEXTURE));
    EXPECT_FALSE(m_Rasterizer.ReleaseObjectIndex(0, ZMRASTERIZER_TEXTURE));
    EXPECT_FALSE(m_Rasterizer.ReleaseObjectIndex(100000, ZMRASTERIZER_TEXTURE));
    EXPECT_TRUE(m_Rasterizer.ReleaseObjectIndex(1, ZMRASTERIZER_TEXTURE));
    // The first release cleared the bit, so a repeat counts as not held.
    EXPECT_FALSE(m_Rasterizer.ReleaseObjectIndex(1, ZMRASTERIZER_TEXTURE));
    // One successful release gives one DeleteObject per context, three here. More would mean that
    // a refused release had reached the contexts too.
    EXPECT_TRUE(CallsOf("DeleteObject").size() == m_Contexts.size())
        << "only the held release reaches contexts";
}

TEST_F(RasterizerIndices, AKindMustBeOneOfTheEightBits) {
    // A kind must have exactly one bit set, from 1 to 128. No bit, two bits and 256, the bit just
    // above the range, each yield index 0, the failure value.
    EXPECT_EQ(m_Rasterizer.CreateObjectIndex(0), 0u);
    EXPECT_EQ(m_Rasterizer.CreateObjectIndex(ZMRASTERIZER_TEXTURE | ZMRASTERIZER_SPRITE), 0u);
    EXPECT_EQ(m_Rasterizer.CreateObjectIndex(256), 0u);
    EXPECT_FALSE(m_Rasterizer.ReleaseObjectIndex(1, 3));
}

TEST_F(RasterizerIndices, ReleaseDeletesTheObjectInEveryContextOfEveryDriver) {
    const DWORD index = m_Rasterizer.CreateObjectIndex(ZMRASTERIZER_VERTEXBUFFER);
    ZMVertexBufferDesc desc;
    desc.VertexFormat = YXVF_POSITION;
    desc.MaxVertexCount = 4;
    // Every context gets its own object under the same index, so that each has something to delete
    // when the index is released.
    for (ZMRasterizerContext *context : m_Contexts)
        ASSERT_TRUE(context->CreateObject(index, ZMRASTERIZER_VERTEXBUFFER, &desc));
    m_Log.Clear();

    EXPECT_TRUE(m_Rasterizer.ReleaseObjectIndex(index, ZMRASTERIZER_VERTEXBUFFER));
    const std::vector<ZMRasterizerCall> deletes = CallsOf("DeleteObject");
    ASSERT_EQ(deletes.size(), m_Contexts.size());
    for (size_t i = 0; i < deletes.size(); ++i) {
        // The release walks the drivers in order and each driver's contexts in order of creation,
        // matching m_Contexts.
        EXPECT_EQ(deletes[i].receiver, m_Contexts[i]);
        EXPECT_EQ(deletes[i].args, (std::vector<DWORD>{index, ZMRASTERIZER_VERTEXBUFFER}));
        // The log shows that the call was made; these two checks show that the object is really
        // gone from the context's table and from its count.
        EXPECT_EQ(m_Contexts[i]->GetVertexBufferData(index), nullptr);
        EXPECT_EQ(m_Contexts[i]->GetObjectCount(ZMRASTERIZER_VERTEXBUFFER), 0);
    }
}

TEST_F(RasterizerIndices, TheIndexAfterTheTableDoublesItAndEveryContextsTables) {
    // Entry 0 is not handed out, so a table of 512 entries holds the indices 1 to 511. These 511
    // creations fill it without growth, and no context hears of a resize.
    for (DWORD i = 1; i < 512; ++i)
        ASSERT_EQ(m_Rasterizer.CreateObjectIndex(ZMRASTERIZER_VERTEXBUFFER), i);
    EXPECT_EQ(m_Rasterizer.GetObjectIndexTableSize(), 512);
    EXPECT_TRUE(CallsOf("UpdateObjectArrays").empty());

    // 512 is the first index outside the table, which doubles to 1024 before the index is
    // returned.
    EXPECT_EQ(m_Rasterizer.CreateObjectIndex(ZMRASTERIZER_VERTEXBUFFER), 512u);
    EXPECT_EQ(m_Rasterizer.GetObjectIndexTableSize(), 1024);
    const std::vector<ZMRasterizerCall> updates = CallsOf("UpdateObjectArrays");
    ASSERT_EQ(updates.size(), m_Contexts.size());
    for (size_t i = 0; i < updates.size(); ++i) {
        EXPECT_EQ(updates[i].receiver, m_Contexts[i]);
        // The growth is announced for all kinds at once, although vertex buffers alone were
        // created, because the kinds share one index table.
        EXPECT_EQ(updates[i].args[1], DWORD(ZMRASTERIZER_ALLOBJECTS));
        // Visits the eight kind bits 1, 2, 4 and so on up to 128, as each kind has its own object
        // table in the context.
        for (DWORD kind = 1; kind <= 128; kind <<= 1)
            EXPECT_EQ(m_Contexts[i]->GetObjectTableSize(kind), 1024);
    }
    ZMVertexBufferDesc desc;
    desc.VertexFormat = YXVF_POSITION;
    desc.MaxVertexCount = 1;
    // Uses the new index in the second driver's context, to show that the enlarged table accepts
    // it and does not merely report a larger size.
    EXPECT_TRUE(m_Contexts[2]->CreateObject(512, ZMRASTERIZER_VERTEXBUFFER, &desc));
    // A context made after the growth names the same indices.
    EXPECT_EQ(m_Rasterizer.GetDriver(1)->CreateContext()->GetObjectTableSize(ZMRASTERIZER_TEXTURE), 1024);
}

// Two rasterizers that write to one log, so their calls are told apart by receiver. They start out
// unlinked, which lets a test give each its own held indices before calling Introduce.
class MirroredRasterizers : public ::testing::Test {
protected:
    MirroredRasterizers() : m_First(&m_Log, Drivers(1)), m_Second(&m_Log, Drivers(1)) {
        m_First.Start(nullptr);
        m_Second.Start(nullptr);
        // The second rasterizer alone has a context, so any DeleteObject in the log comes from its
        // side.
        m_SecondContext = m_Second.GetDriver(0)->CreateContext();
    }

    // Links both directions, the arrangement in which a mirrored call that was passed on again
    // would come back to its origin. Indices held before the link are not copied over.
    void Introduce() {
        m_First.AddMirroredRasterizer(&m_Second);
        m_Second.AddMirroredRasterizer(&m_First);
    }

    ZMRasterizerCallLog m_Log;
    ZMRecordingRasterizer m_First;
    ZMRecordingRasterizer m_Second;
    ZMRasterizerContext *m_SecondContext;
};

TEST_F(MirroredRasterizers, MirrorsHoldTheSameIndexEvenWhenTheirOwnNextFreeOneDiffers) {
    for (int i = 0; i < 3; ++i)
        m_First.CreateObjectIndex(ZMRASTERIZER_TEXTURE);
    Introduce();
    // The origin holds 1 to 3 and picks 4. The mirror holds nothing and would pick 1 itself, but
    // it must mark the origin's index, or one number would name different objects in the two.
    EXPECT_EQ(m_First.CreateObjectIndex(ZMRASTERIZER_TEXTURE), 4u);
    EXPECT_TRUE(m_Second.IsObjectIndexUsed(4, ZMRASTERIZER_TEXTURE));
    EXPECT_FALSE(m_Second.IsObjectIndexUsed(1, ZMRASTERIZER_TEXTURE));
    // FALSE as the last argument keeps the creation local, so the mirror does not learn of 5.
    EXPECT_EQ(m_First.CreateObjectIndex(ZMRASTERIZER_TEXTURE, FALSE), 5u);
    EXPECT_FALSE(m_Second.IsObjectIndexUsed(5, ZMRASTERIZER_TEXTURE));
}

// A released index that the origin hands out takes it in the mirror too:
// the mirror's own next index passes over it instead of handing it out twice.
TEST_F(MirroredRasterizers, AReleasedIndexTakenThroughAMirrorIsNotHandedOutAgain) {
    for (DWORD expected = 1; expected <= 6; ++expected)
        ASSERT_EQ(m_Second.CreateObjectIndex(ZMRASTERIZER_TEXTURE, FALSE), expected);
    // Released out of order, leaving 1, 3 and 6 held in the second rasterizer and 2, 4 and 5 free.
    for (DWORD index : {4u, 2u, 5u})
        ASSERT_TRUE(m_Second.ReleaseObjectIndex(index, ZMRASTERIZER_TEXTURE, FALSE));
    // Makes the first rasterizer hold 1, so its next index is 2, one of those the second has
    // released.
    m_First.CreateObjectIndex(ZMRASTERIZER_TEXTURE, FALSE);
    Introduce();
    ASSERT_EQ(m_First.CreateObjectIndex(ZMRASTERIZER_TEXTURE), 2u);
    EXPECT_TRUE(m_Second.IsObjectIndexUsed(2, ZMRASTERIZER_TEXTURE));
    // With 2 now taken through the mirror, the free ones are 4 and 5; 6 is still held, so 7
    // follows them.
    EXPECT_EQ(m_Second.CreateObjectIndex(ZMRASTERIZER_TEXTURE, FALSE), 4u);
    EXPECT_EQ(m_Second.CreateObjectIndex(ZMRASTERIZER_TEXTURE, FALSE), 5u);
    EXPECT_EQ(m_Second.CreateObjectIndex(ZMRASTERIZER_TEXTURE, FALSE), 7u);
}

// Many objects made and remade one after another, as a load that renews
// each mesh's buffers does: every index handed out is the lowest free one.
TEST_F(RasterizerIndices, RenewingIndicesAmongManyHeldOnesKeepsTheLowestFree) {
    // Holding 1 to 2000 takes the table past 512 and 1024 entries, so the holes made below lie
    // inside a table that has already grown.
    for (DWORD expected = 1; expected <= 2000; ++expected)
        ASSERT_EQ(m_Rasterizer.CreateObjectIndex(ZMRASTERIZER_VERTEXBUFFER), expected);
    // Each round frees two indices and expects them back lowest first, then a new one. Round one
    // frees 1000 and 997 and gets 997, 1000 and 2001; the next frees 993 and 990 and gets 990, 993
    // and 2002. The last round, with index 13, ends with 2001 + 987 / 7 = 2142.
    for (DWORD index = 1000; index > 10; index -= 7) {
        ASSERT_TRUE(m_Rasterizer.ReleaseObjectIndex(index, ZMRASTERIZER_VERTEXBUFFER));
        ASSERT_TRUE(m_Rasterizer.ReleaseObjectIndex(index - 3, ZMRASTERIZER_VERTEXBUFFER));
        ASSERT_EQ(m_Rasterizer.CreateObjectIndex(ZMRASTERIZER_VERTEXBUFFER), index - 3);
        ASSERT_EQ(m_Rasterizer.CreateObjectIndex(ZMRASTERIZER_VERTEXBUFFER), index);
        ASSERT_EQ(m_Rasterizer.CreateObjectIndex(ZMRASTERIZER_VERTEXBUFFER), 2001 + (1000 - index) / 7);
    }
}

TEST_F(MirroredRasterizers, MirrorsReleaseWithoutPassingItOn) {
    Introduce();
    const DWORD index = m_First.CreateObjectIndex(ZMRASTERIZER_SPRITE);
    m_Log.Clear();
    EXPECT_TRUE(m_First.ReleaseObjectIndex(index, ZMRASTERIZER_SPRITE));
    EXPECT_FALSE(m_Second.IsObjectIndexUsed(index, ZMRASTERIZER_SPRITE));
    // One entry is the caller's release on the first rasterizer, the other the mirrored one on the
    // second. A third would mean that the mirror had passed it back.
    EXPECT_EQ(m_Log.Count("ReleaseObjectIndex"), 2) << "the mirror does not call back";
    const ZMRasterizerCall *mirrored = m_Log.Last("ReleaseObjectIndex");
    EXPECT_EQ(mirrored->receiver, &m_Second);
    // The third argument tells whether to pass the release on. Mirrors get FALSE, which ends the
    // chain although the two are linked both ways.
    EXPECT_EQ(mirrored->args[2], DWORD(FALSE));
    const ZMRasterizerCall *deleted = m_Log.Last("DeleteObject");
    ASSERT_NE(deleted, nullptr);
    EXPECT_EQ(deleted->receiver, m_SecondContext);
    // A new index is the released one in both.
    EXPECT_EQ(m_Second.CreateObjectIndex(ZMRASTERIZER_SPRITE), index);
    EXPECT_TRUE(m_First.IsObjectIndexUsed(index, ZMRASTERIZER_SPRITE));
}

TEST_F(MirroredRasterizers, AMirrorsTableGrowsToTheIndexAndTellsItsContexts) {
    Introduce();
    // Indices 1 to 600 reach the second rasterizer through mirroring alone. Its 512 entries are
    // too few for index 512 onwards, so it has to grow its own table and its context's tables,
    // just as for a creation of its own.
    for (int i = 0; i < 600; ++i)
        m_First.CreateObjectIndex(ZMRASTERIZER_INDEXBUFFER);
    EXPECT_TRUE(m_Second.IsObjectIndexUsed(600, ZMRASTERIZER_INDEXBUFFER));
    EXPECT_EQ(m_Second.GetObjectIndexTableSize(), 1024);
    EXPECT_EQ(m_SecondContext->GetObjectTableSize(ZMRASTERIZER_INDEXBUFFER), 1024);
}

TEST_F(MirroredRasterizers, ItselfAndDuplicatesAreIgnoredAndRemovalStopsMirroring) {
    // Of these four calls the one that first adds m_Second has an effect; the rasterizer itself, a
    // repeat and null are passed over.
    m_First.AddMirroredRasterizer(&m_First);
    m_First.AddMirroredRasterizer(&m_Second);
    m_First.AddMirroredRasterizer(&m_Second);
    m_First.AddMirroredRasterizer(nullptr);
    m_Log.Clear();
    m_First.CreateObjectIndex(ZMRASTERIZER_TEXTURE);
    EXPECT_TRUE(m_Second.IsObjectIndexUsed(1, ZMRASTERIZER_TEXTURE));
    m_First.RemoveMirroredRasterizer(&m_Second);
    // Removing a mirror that is no longer listed does nothing.
    m_First.RemoveMirroredRasterizer(&m_Second);
    EXPECT_EQ(m_First.CreateObjectIndex(ZMRASTERIZER_TEXTURE), 2u);
    EXPECT_FALSE(m_Second.IsObjectIndexUsed(2, ZMRASTERIZER_TEXTURE));
}

TEST(RasterizerLock, ReleasesUnderTheHeldEngineLockAndWithoutOne) {
    ZMRasterizerCallLog log;
    // Runs the same steps with an engine lock and with none, using a new rasterizer each time. The
    // mutex is declared before the rasterizer that points to it, so it is destroyed after it.
    for (BOOL withLock : {TRUE, FALSE}) {
        YxMutex mutex;
        ZMRecordingRasterizer rasterizer(&log, Drivers(1));
        rasterizer.SetEngineLock(withLock ? &mutex : nullptr);
        rasterizer.Start(nullptr);
        ZMRasterizerContext *context = rasterizer.GetDriver(0)->CreateContext();
        const DWORD index = rasterizer.CreateObjectIndex(ZMRASTERIZER_INDEXBUFFER);
        ZMIndexBufferDesc desc;
        desc.MaxIndexCount = 6;
        ASSERT_TRUE(context->CreateObject(index, ZMRASTERIZER_INDEXBUFFER, &desc));
        // The contexts lock again under a caller that holds the lock: it must be re-entrant.
        if (withLock)
            mutex.Lock();
        EXPECT_TRUE(rasterizer.ReleaseObjectIndex(index, ZMRASTERIZER_INDEXBUFFER));
        EXPECT_EQ(context->GetIndexBufferData(index), nullptr);
        // Flushing takes the lock as well, so it is also tried while the caller still holds it.
        EXPECT_TRUE(context->FlushObjects(ZMRASTERIZER_ALLOBJECTS));
        if (withLock)
            mutex.Unlock();
    }
}

TEST(RasterizerDrivers, CloseDeletesTheDriversAndTheirContexts) {
    ZMRasterizerCallLog log;
    ZMRecordingRasterizer rasterizer(&log, Drivers(2));
    EXPECT_EQ(rasterizer.GetDriverCount(), 0);
    EXPECT_TRUE(rasterizer.Start(nullptr));
    ASSERT_EQ(rasterizer.GetDriverCount(), 2);
    // Valid driver positions are 0 and 1; the count itself and a negative position both give null
    // instead of reading out of bounds.
    EXPECT_EQ(rasterizer.GetDriver(2), nullptr);
    EXPECT_EQ(rasterizer.GetDriver(-1), nullptr);
    ZMRasterizerDriver *driver = rasterizer.GetDriver(0);
    ZMRasterizerContext *kept = driver->CreateContext();
    ZMRasterizerContext *destroyed = driver->CreateContext();
    // Destroying a context also takes it out of the driver's list, so closing the rasterizer will
    // not delete it a second time.
    EXPECT_TRUE(driver->DestroyContext(destroyed));
    ASSERT_EQ(driver->m_Contexts.Size(), 1);
    EXPECT_EQ(driver->m_Contexts[0], kept);
    // Keeps the destruction of the first context out of the count, so the single one expected
    // below belongs to Close. After Close, driver and kept point to deleted objects and must not
    // be used.
    log.Clear();
    rasterizer.Close();
    EXPECT_EQ(rasterizer.GetDriverCount(), 0);
    EXPECT_EQ(log.Count("Destroyed"), 1) << "the remaining context";
}

} // namespace

// What IsLowestOnceReleased tells of an index is what releasing it and
// creating one does, checked on every index of states left by creations,
// releases and a mirror taking a released index.
TEST(RasterizerIndexPrediction, MatchesAReleaseAndACreation) {
    // The first argument is the rasterizer being checked, the second an origin that can mirror
    // into it. The lambdas capture nothing, which lets them convert to this plain function
    // pointer.
    typedef void (*Setup)(ZMRecordingRasterizer &, ZMRecordingRasterizer &);
    struct Case {
        const char *name;
        Setup setup;
    } cases[] = {
        {"held in order",
         [](ZMRecordingRasterizer &r, ZMRecordingRasterizer &) {
             // Holds 1 to 8 without a hole, so each of them would be the lowest free index once
             // released.
             for (int i = 0; i < 8; ++i)
                 r.CreateObjectIndex(ZMRASTERIZER_TEXTURE, FALSE);
         }},
        {"holes below",
         [](ZMRecordingRasterizer &r, ZMRecordingRasterizer &) {
             for (int i = 0; i < 8; ++i)
                 r.CreateObjectIndex(ZMRASTERIZER_TEXTURE, FALSE);
             // Leaves holes at 3 and 6. Releasing 1 or 2 would make it the lowest; releasing 4, 5,
             // 7 or 8 would not, since 3 is lower.
             r.ReleaseObjectIndex(3, ZMRASTERIZER_TEXTURE, FALSE);
             r.ReleaseObjectIndex(6, ZMRASTERIZER_TEXTURE, FALSE);
         }},
        {"a released index taken through a mirror, one held past a gap",
         [](ZMRecordingRasterizer &r, ZMRecordingRasterizer &origin) {
             for (int i = 0; i < 6; ++i)
                 r.CreateObjectIndex(ZMRASTERIZER_TEXTURE, FALSE);
             // Leaves 1, 3, 5 and 6 held. The origin then takes 1 locally and 2 through the
             // mirror, moves on alone from 3 to 9, and mirrors 10. The result holds 1, 2, 3, 5, 6
             // and 10, with gaps at 4 and at 7 to 9.
             for (DWORD index : {4u, 2u})
                 r.ReleaseObjectIndex(index, ZMRASTERIZER_TEXTURE, FALSE);
             origin.CreateObjectIndex(ZMRASTERIZER_TEXTURE, FALSE);
             origin.AddMirroredRasterizer(&r);
             origin.CreateObjectIndex(ZMRASTERIZER_TEXTURE);
             for (int i = 0; i < 7; ++i)
                 origin.CreateObjectIndex(ZMRASTERIZER_TEXTURE, FALSE);
             origin.CreateObjectIndex(ZMRASTERIZER_TEXTURE);
         }},
    };
    for (const Case &c : cases)
        for (DWORD index = 0; index < 12; ++index) {
            SCOPED_TRACE(std::string(c.name) + ", index " + std::to_string(index));
            // Everything is rebuilt for each index because the check below changes the state it
            // examines.
            ZMRasterizerCallLog log;
            ZMRecordingRasterizer origin(&log, Drivers(1)), rasterizer(&log, Drivers(1));
            origin.Start(nullptr);
            rasterizer.Start(nullptr);
            c.setup(rasterizer, origin);
            const BOOL held = rasterizer.IsObjectIndexUsed(index, ZMRASTERIZER_TEXTURE);
            // Has to be asked before the release, as it foretells the outcome of a release that
            // has not happened yet.
            const BOOL predicted = rasterizer.IsLowestOnceReleased(index, ZMRASTERIZER_TEXTURE);
            // An index that is not held, such as 0, cannot be released, so the prediction must be
            // false and there is nothing to compare it with.
            if (!held) {
                EXPECT_FALSE(predicted);
                continue;
            }
            ASSERT_TRUE(rasterizer.ReleaseObjectIndex(index, ZMRASTERIZER_TEXTURE, FALSE));
            // With holes at 3 and 6, releasing 4 and creating gives 3, so the comparison is false
            // and the prediction has to be false too.
            EXPECT_EQ(rasterizer.CreateObjectIndex(ZMRASTERIZER_TEXTURE, FALSE) == index, bool(predicted));
        }
}
