/*
 * Checks the context's buffer management and, at the end, texture deletion, the engine lock and
 * primitive statistics. Sub buffers are ranges inside pools, each pool resting on one vertex or
 * index buffer; the tests create them by object index, draw them, step frames and read back
 * descriptors, pool totals and recorded driver calls. One rule runs through most of them: a range
 * drawn less than three frames ago may not be reused, so releasing or locking the sub buffer
 * leaves it waiting until the third following BeginScene. PoolModel accounts for every element of
 * a pool while a random sequence exercises that rule.
 */
#include "rasterizers/common/ZMSharedBufferPool.h"
#include "rasterizers/common/tests/ZMRecordingContextFixture.h"

#include "foundation/system/YxMutex.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <thread>

namespace {

// 12 bytes of position, 12 of normal and 8 of texture coordinates. The lock test multiplies
// offsets by a literal 32, so it has to change along with this format.
constexpr DWORD kFormat = 0x112; // positions, normals, one set: 32 bytes

class SharedBuffers : public RecordingContextTest {
protected:
    DWORD NewSubVertices(DWORD iCount, DWORD iFlags = 0, DWORD iFormat = kFormat) {
        // The rasterizer hands out the index first and the context then creates the object under
        // it. Tests release through ReleaseObjectIndex, which gives back the index as well as the
        // object.
        const DWORD index = m_Rasterizer.CreateObjectIndex(ZMRASTERIZER_SUBVERTEXBUFFER);
        ZMSubVertexBufferDesc desc;
        desc.Flags = iFlags;
        desc.VertexFormat = iFormat;
        desc.VertexCount = iCount;
        EXPECT_TRUE(m_Context->CreateObject(index, ZMRASTERIZER_SUBVERTEXBUFFER, &desc));
        return index;
    }

    DWORD NewSubIndices(DWORD iCount, DWORD iFlags = 0) {
        const DWORD index = m_Rasterizer.CreateObjectIndex(ZMRASTERIZER_SUBINDEXBUFFER);
        ZMSubIndexBufferDesc desc;
        desc.Flags = iFlags;
        desc.IndexCount = iCount;
        EXPECT_TRUE(m_Context->CreateObject(index, ZMRASTERIZER_SUBINDEXBUFFER, &desc));
        return index;
    }

    // A single point is enough to mark the sub buffer as drawn in the current frame.
    BOOL Draw(DWORD iSub) { return m_Context->DrawPrimitiveSubVB(YXPRIMITIVE_POINTLIST, iSub, 0, 1); }

    // Each pair moves the frame counter on by one, except while a texture is the drawing target.
    void Frames(int iCount) {
        for (int i = 0; i < iCount; ++i) {
            m_Context->BeginScene();
            m_Context->EndScene();
        }
    }
};

// ---------------------------------------------------------------------------
// The pools against a model: which ranges are in use and which wait for their frame.

struct Range {
    // Held as plain values, so a range can still be checked after its sub buffer has been released
    // or moved.
    const ZMSharedBufferPool *pool;
    DWORD offset, count;
};

class PoolModel {
public:
    // Every range of every pool seen is either free, used (with up to 4
    // elements of slack after it) or waiting, and nothing overlaps.
    void Check(const std::vector<Range> &iUsed) const {
        std::map<const ZMSharedBufferPool *, std::vector<std::pair<DWORD, DWORD>>> used;
        for (const Range &range : iUsed)
            used[range.pool].push_back({range.offset, range.offset + range.count});
        // A pool without used ranges gets an empty list here and must then be entirely free.
        for (const ZMSharedBufferPool *pool : m_Pools)
            CheckPool(*pool, used[pool]);
    }
    // Check looks only at pools passed in here, so a pool has to be seen before its ranges count.
    // Seeing it twice does no harm. The pointers are kept, so the pools must outlive the model's
    // use.
    void See(const ZMSharedBufferPool *iPool) { m_Pools.insert(iPool); }

private:
    // An ASSERT leaves only this function, so the caller has to test HasFatalFailure after Check
    // to stop at the failing step.
    static void CheckPool(const ZMSharedBufferPool &iPool, std::vector<std::pair<DWORD, DWORD>> iUsed) {
        const XArray<ZMSharedBufferPool::Block> &free = iPool.GetFreeBlocks();
        DWORD total = 0;
        std::vector<std::pair<DWORD, DWORD>> freeRanges;
        for (int i = 0; i < free.Size(); ++i) {
            if (i > 0) {
                ASSERT_LE(free[i - 1].Size, free[i].Size) << "the free list is sorted by size";
            }
            ASSERT_GT(free[i].Size, 0u);
            total += free[i].Size;
            freeRanges.push_back({free[i].Offset, free[i].Offset + free[i].Size});
        }
        ASSERT_EQ(total, iPool.GetTotalFree());
        // With the list sorted by size, the largest block is the last one; an empty list counts as
        // 0.
        ASSERT_EQ(iPool.GetLargestFree(), free.Size() ? free[free.Size() - 1].Size : 0u);
        // The pool orders its blocks by size, so they are sorted by offset here to bring
        // neighbours together. Blocks 0..100 and 100..300 would fail: they should be one block of
        // 300.
        std::sort(freeRanges.begin(), freeRanges.end());
        for (size_t i = 1; i < freeRanges.size(); ++i)
            ASSERT_NE(freeRanges[i - 1].second, freeRanges[i].first) << "neighbours are merged";
        // Walk every range in order: no overlap; a gap only as the slack of a used range.
        std::vector<std::pair<std::pair<DWORD, DWORD>, bool>> all;
        for (const auto &range : freeRanges)
            all.push_back({range, false});
        for (const auto &range : iUsed)
            all.push_back({range, true});
        // Sorts by start offset, so the walk below only has to compare each range with the end of
        // the one before it.
        std::sort(all.begin(), all.end());
        DWORD end = 0, usedTotal = 0;
        bool afterUsed = false;
        for (const auto &[range, isUsed] : all) {
            ASSERT_GE(range.first, end) << "ranges overlap at " << range.first;
            // The first range must start at 0, since nothing used comes before it. After a used
            // range ending at 97, a start of 100 is accepted as 3 elements of slack; after a free
            // one it is a lost gap.
            ASSERT_TRUE(range.first == end || (afterUsed && range.first - end <= 4))
                << "a lost gap at " << end;
            // Slack is charged to the used side. Used ranges 0..97 and 100..110 add 97 and then
            // 110 - 97 = 13; a free block starting at 112 adds the 2 before it, making 112.
            usedTotal += isUsed ? range.second - end : 0;
            usedTotal += !isUsed && afterUsed ? range.first - end : 0;
            end = range.second;
            afterUsed = isUsed;
        }
        ASSERT_LE(end, iPool.GetCapacity());
        // The last range may also leave slack up to the capacity, which has to be added before the
        // totals are compared.
        ASSERT_TRUE(end == iPool.GetCapacity() || (afterUsed && iPool.GetCapacity() - end <= 4));
        if (afterUsed)
            usedTotal += iPool.GetCapacity() - end;
        ASSERT_EQ(total + usedTotal, iPool.GetCapacity()) << "free + used = capacity";
    }

    std::set<const ZMSharedBufferPool *> m_Pools;
};

struct ModelSub {
    DWORD kind;
    // Far enough back that a sub buffer never drawn counts as idle even in frame 0: 0 - (-100) is
    // well over 3.
    int drawn = -100; // frame of the last draw
};

struct Waiting {
    Range range;
    int until; // the frame whose BeginScene frees it
};

TEST_F(SharedBuffers, PoolsStayConsistentOverALongRandomSequence) {
    // The fixed seed repeats the same steps on every run of a build, so a reported step number can
    // be reached again.
    std::mt19937 random(20261227);
    PoolModel model;
    std::map<DWORD, ModelSub> live; // index (per kind) -> model
    std::vector<Waiting> waiting;
    // Returns a copy, so a range taken before a release or lock keeps its old pool and offset. The
    // index must still name a live sub buffer, as the descriptor is read without a check.
    auto rangeOf = [&](DWORD iIndex, DWORD iKind) -> Range {
        if (iKind == ZMRASTERIZER_SUBVERTEXBUFFER) {
            const ZMSubVertexBufferDesc *sub = m_Context->GetSubVertexBufferData(iIndex);
            return {sub->Pool, sub->Offset, sub->VertexCount};
        }
        const ZMSubIndexBufferDesc *sub = m_Context->GetSubIndexBufferData(iIndex);
        return {sub->Pool, sub->Offset, sub->IndexCount};
    };
    // Vertex and index sub buffers number their objects separately, so the kind goes into the top
    // 8 bits to keep equal indices apart. The mask 0xFFFFFF gets the index back.
    auto key = [](DWORD iIndex, DWORD iKind) { return iIndex | (iKind << 24); };
    // Needs at least one live entry; the step loop makes sure of that by always creating when live
    // is empty.
    auto pick = [&]() {
        auto it = live.begin();
        std::advance(it, std::uniform_int_distribution<int>(0, int(live.size()) - 1)(random));
        return it;
    };
    for (int step = 0; step < 4000; ++step) {
        const int frame = m_Context->GetFrameCounter();
        const int action = std::uniform_int_distribution<int>(0, 99)(random);
        // Out of 100 steps about 45 create, 35 release, 10 draw, 5 lock and 5 advance the frame,
        // so many ranges are released or locked while still recent.
        if (action < 45 || live.empty()) {
            const DWORD kind = random() % 2 ? ZMRASTERIZER_SUBVERTEXBUFFER : ZMRASTERIZER_SUBINDEXBUFFER;
            // One count in eight may reach 6000, more than the 5000 vertices of a usual vertex
            // pool, so pools of unusual size occur too.
            const DWORD count = std::uniform_int_distribution<DWORD>(1, random() % 8 ? 300 : 6000)(random);
            const DWORD flags = random() % 4 ? 0u : DWORD(ZMBUFFER_GROUP1);
            const DWORD index = kind == ZMRASTERIZER_SUBVERTEXBUFFER ? NewSubVertices(count, flags, kFormat)
                                                                     : NewSubIndices(count, flags);
            live[key(index, kind)] = {kind};
            model.See(rangeOf(index, kind).pool);
        } else if (action < 80) {
            auto it = pick();
            const DWORD index = it->first & 0xFFFFFF;
            // Read before the release, because afterwards the descriptor can no longer be looked
            // up.
            const Range range = rangeOf(index, it->second.kind);
            // The wait runs from the release, not from the draw: drawn in frame 5 and released in
            // frame 7, the range is recent (7 - 5 = 2) and comes free in frame 10.
            if (frame - it->second.drawn < 3)
                waiting.push_back({range, frame + 3});
            ASSERT_TRUE(m_Rasterizer.ReleaseObjectIndex(index, it->second.kind));
            live.erase(it);
        } else if (action < 90) {
            auto it = pick();
            const DWORD index = it->first & 0xFFFFFF;
            if (it->second.kind == ZMRASTERIZER_SUBVERTEXBUFFER) {
                ASSERT_TRUE(Draw(index));
            } else {
                // An indexed draw needs vertices as well. This extra sub buffer joins the model as
                // drawn in this frame, so that its own release waits too. Inserting into a
                // std::map leaves it valid for the line after.
                const DWORD vertices = NewSubVertices(1);
                ASSERT_TRUE(
                    m_Context->DrawPrimitiveSubVBIB(YXPRIMITIVE_POINTLIST, vertices, index, 0, 1, 0, 1));
                live[key(vertices, ZMRASTERIZER_SUBVERTEXBUFFER)] = {ZMRASTERIZER_SUBVERTEXBUFFER, frame};
            }
            it->second.drawn = frame;
        } else if (action < 95) {
            auto it = pick();
            const DWORD index = it->first & 0xFFFFFF;
            const Range before = rangeOf(index, it->second.kind);
            if (it->second.kind == ZMRASTERIZER_SUBVERTEXBUFFER) {
                YxPrimitiveData data;
                data.VertexCount = 1;
                ASSERT_TRUE(m_Context->LockSubVertexBuffer(index, 0, &data, 0));
            } else {
                ASSERT_NE(m_Context->LockSubIndexBuffer(index, 0, 1, 0), nullptr);
            }
            const Range after = rangeOf(index, it->second.kind);
            // A recent range is left to the device and the sub buffer moves to a new one. The new
            // range has not been drawn yet, so the model resets drawn; otherwise a later release
            // would be expected to wait.
            if (frame - it->second.drawn < 3) {
                waiting.push_back({before, frame + 3});
                it->second.drawn = -100;
            } else {
                ASSERT_EQ(after.offset, before.offset)
                    << "a range the device is done with is written in place";
                ASSERT_EQ(after.pool, before.pool);
            }
            // The move may have ended in another pool, even a new one.
            model.See(after.pool);
        } else {
            m_Context->BeginScene();
            m_Context->EndScene();
            // Read after BeginScene, which has already freed the ranges due in this frame; the
            // model drops the same ones.
            const int now = m_Context->GetFrameCounter();
            waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                         [&](const Waiting &w) { return w.until <= now; }),
                          waiting.end());
        }
        std::vector<Range> used;
        for (const auto &[k, sub] : live)
            used.push_back(rangeOf(k & 0xFFFFFF, sub.kind));
        for (const Waiting &w : waiting)
            used.push_back(w.range);
        model.Check(used);
        if (HasFatalFailure())
            FAIL() << "at step " << step;
        // A released sub buffer still counts as an object while its range waits, although its
        // index no longer finds it.
        ASSERT_EQ(m_Context->GetObjectCount(ZMRASTERIZER_SUBVERTEXBUFFER) +
                      m_Context->GetObjectCount(ZMRASTERIZER_SUBINDEXBUFFER),
                  int(used.size()))
            << "live and waiting sub buffers";
        // Only keeps the call log from growing through all 4000 steps; nothing here reads it.
        if (step % 100 == 0)
            m_Log.Clear();
    }
    EXPECT_GE(m_Context->GetSharedPoolCount(FALSE), 2) << "both groups";
    EXPECT_GE(m_Context->GetSharedPoolCount(TRUE), 2);
}

TEST_F(SharedBuffers, ARangeDrawnThisFrameWaitsForTheThirdFollowingBeginScene) {
    m_Context->BeginScene();
    // 6000 exceeds the usual pool size, so this one range fills its pool, and the free total shows
    // directly whether it has come back.
    const DWORD sub = NewSubVertices(6000);
    const ZMSharedBufferPool *pool = m_Context->GetSubVertexBufferData(sub)->Pool;
    ASSERT_EQ(pool->GetCapacity(), 6000u) << "a pool holds at least the count";
    ASSERT_TRUE(Draw(sub));
    ASSERT_TRUE(m_Rasterizer.ReleaseObjectIndex(sub, ZMRASTERIZER_SUBVERTEXBUFFER));
    // The index stops working at once, while the object stays until its range is free.
    EXPECT_EQ(m_Context->GetSubVertexBufferData(sub), nullptr);
    EXPECT_EQ(m_Context->GetObjectCount(ZMRASTERIZER_SUBVERTEXBUFFER), 1) << "still held";
    for (int frame = 1; frame <= 2; ++frame) {
        Frames(1);
        EXPECT_EQ(pool->GetTotalFree(), 0u) << "frame " << frame;
    }
    Frames(1);
    EXPECT_EQ(pool->GetTotalFree(), 6000u);
    EXPECT_EQ(m_Context->GetObjectCount(ZMRASTERIZER_SUBVERTEXBUFFER), 0);

    const DWORD undrawn = NewSubVertices(10);
    const DWORD old = m_Context->GetSubVertexBufferData(undrawn)->Offset;
    ASSERT_TRUE(m_Rasterizer.ReleaseObjectIndex(undrawn, ZMRASTERIZER_SUBVERTEXBUFFER));
    EXPECT_EQ(pool->GetTotalFree(), 6000u) << "never drawn: freed at once";
    // Getting the same offset again shows that the undrawn range really was returned and merged,
    // not just counted as free.
    const DWORD drawnLongAgo = NewSubVertices(10);
    EXPECT_EQ(m_Context->GetSubVertexBufferData(drawnLongAgo)->Offset, old);
    Draw(drawnLongAgo);
    // Three frames after the draw the range is no longer recent (3 < 3 is false), so the release
    // frees it at once.
    Frames(3);
    ASSERT_TRUE(m_Rasterizer.ReleaseObjectIndex(drawnLongAgo, ZMRASTERIZER_SUBVERTEXBUFFER));
    EXPECT_EQ(pool->GetTotalFree(), 6000u) << "three frames ago the device was done with it";
}

TEST_F(SharedBuffers, IndexRangesWaitLikewise) {
    const DWORD vertices = NewSubVertices(4);
    // Fills its pool alone as well: the free total is 0 while the range waits and 12000
    // afterwards.
    const DWORD indices = NewSubIndices(12000);
    const ZMSharedBufferPool *pool = m_Context->GetSubIndexBufferData(indices)->Pool;
    ASSERT_TRUE(m_Context->DrawPrimitiveSubVBIB(YXPRIMITIVE_TRIANGLELIST, vertices, indices, 0, 3, 0, 3));
    ASSERT_TRUE(m_Rasterizer.ReleaseObjectIndex(indices, ZMRASTERIZER_SUBINDEXBUFFER));
    Frames(2);
    EXPECT_EQ(pool->GetTotalFree(), 0u);
    Frames(1);
    EXPECT_EQ(pool->GetTotalFree(), 12000u);
}

TEST_F(SharedBuffers, LockingARecentlyDrawnSubBufferMovesItToAFreshRange) {
    const DWORD sub = NewSubVertices(100);
    // Copied by value, because the descriptor changes when a lock moves the sub buffer.
    const ZMSubVertexBufferDesc before = *m_Context->GetSubVertexBufferData(sub);
    YxPrimitiveData data;
    data.VertexCount = 100;
    ASSERT_TRUE(m_Context->LockSubVertexBuffer(sub, 0, &data, YXLOCK_DISCARD));
    EXPECT_EQ(m_Context->GetSubVertexBufferData(sub)->Offset, before.Offset) << "not drawn: in place";
    const BYTE *memory = m_Context->GetVertexBufferData(before.Pool->GetBuffer())->Memory;
    // Pool offsets count vertices, so the byte address needs the vertex size of 32.
    EXPECT_EQ(data.Positions.Ptr, memory + before.Offset * 32);
    m_Context->UnlockSubVertexBuffer(sub);
    Draw(sub);
    m_Log.Clear();
    data.VertexCount = 10;
    ASSERT_TRUE(m_Context->LockSubVertexBuffer(sub, 5, &data, 0));
    const ZMSubVertexBufferDesc *after = m_Context->GetSubVertexBufferData(sub);
    EXPECT_NE(after->Offset, before.Offset);
    EXPECT_EQ(after->VertexCount, 100u);
    // The pointer is to the first vertex asked for: five vertices into the new range, in the same
    // pool memory.
    EXPECT_EQ(data.Positions.Ptr, memory + (after->Offset + 5) * 32);
    // Old and new range of 100 are both held for now, leaving 4800. Three frames later the old one
    // is back and 4900 are free.
    EXPECT_EQ(before.Pool->GetTotalFree(), 5000u - 200u) << "the old range waits";
    EXPECT_EQ(m_Log.Last("LockVertexBufferData")->args[1], after->Offset + 5);
    EXPECT_TRUE(m_Context->UnlockSubVertexBuffer(sub));
    EXPECT_EQ(m_Log.Last("UnlockVertexBuffer")->args[0], before.Pool->GetBuffer());
    Frames(3);
    EXPECT_EQ(before.Pool->GetTotalFree(), 5000u - 100u);
    // 5 + 96 = 101 is one more than the 100 vertices; 95 would still fit.
    data.VertexCount = 96;
    EXPECT_FALSE(m_Context->LockSubVertexBuffer(sub, 5, &data, 0)) << "beyond the sub buffer";

    const DWORD indices = NewSubIndices(30);
    const DWORD vertices = NewSubVertices(3);
    const DWORD offset = m_Context->GetSubIndexBufferData(indices)->Offset;
    m_Context->DrawPrimitiveSubVBIB(YXPRIMITIVE_TRIANGLELIST, vertices, indices, 0, 3, 0, 3);
    WORD *locked = m_Context->LockSubIndexBuffer(indices, 2, 4, 0);
    ASSERT_NE(locked, nullptr);
    const ZMSubIndexBufferDesc *moved = m_Context->GetSubIndexBufferData(indices);
    EXPECT_NE(moved->Offset, offset);
    // The index memory is addressed in whole indices, so no element size enters here. The refused
    // lock after it would end at 28 + 3 = 31 of 30.
    EXPECT_EQ(locked, m_Context->GetIndexBufferData(moved->Pool->GetBuffer())->Memory + moved->Offset + 2);
    EXPECT_EQ(m_Context->LockSubIndexBuffer(indices, 28, 3, 0), nullptr);
}

TEST_F(SharedBuffers, DrawsGoToThePoolBuffersAtTheOffsets) {
    // The first sub buffer of each kind only pushes the second away from offset 0, to 10 for
    // vertices and 6 for indices, so a draw that ignores the offset shows up.
    const DWORD first = NewSubVertices(10), second = NewSubVertices(20);
    NewSubIndices(6);
    const DWORD more = NewSubIndices(6);
    const ZMSubVertexBufferDesc *vertices = m_Context->GetSubVertexBufferData(second);
    const ZMSubIndexBufferDesc *sub = m_Context->GetSubIndexBufferData(more);
    EXPECT_EQ(vertices->Pool, m_Context->GetSubVertexBufferData(first)->Pool) << "one pool for the format";
    EXPECT_EQ(vertices->Offset, 10u);
    EXPECT_EQ(sub->Offset, 6u);
    WORD *memory = m_Context->LockSubIndexBuffer(more, 0, 6, 0);
    const WORD values[6] = {0, 1, 2, 2, 1, 3};
    memcpy(memory, values, sizeof(values));
    m_Log.Clear();
    // The starts are relative to the sub buffers: vertex 4 becomes 10 + 4 = 14 and index 3 becomes
    // 6 + 3 = 9. The indices drawn stay 2, 1, 3, so the offset is carried by the start vertex and
    // not added to them.
    ASSERT_TRUE(m_Context->DrawPrimitiveSubVBIB(YXPRIMITIVE_TRIANGLELIST, second, more, 4, 4, 3, 3));
    const ZMRasterizerCall &call = *m_Log.Last("DrawPrimitiveVBIB");
    EXPECT_EQ(call.args, (std::vector<DWORD>{YXPRIMITIVE_TRIANGLELIST, vertices->Pool->GetBuffer(),
                                             sub->Pool->GetBuffer(), 14, 4, 9, 3}));
    EXPECT_EQ(m_Log.Last("DrawPrimitive")->vertices.indices, (std::vector<WORD>{2, 1, 3}));
    EXPECT_EQ(vertices->LastDrawFrame, DWORD(m_Context->GetFrameCounter()));
    EXPECT_EQ(sub->LastDrawFrame, DWORD(m_Context->GetFrameCounter()));
    // 2 + 18 = 20 reaches exactly the end and is accepted; one vertex more is refused. The indexed
    // draw after it fails likewise, as 4 + 3 = 7 passes the 6 indices.
    ASSERT_TRUE(m_Context->DrawPrimitiveSubVB(YXPRIMITIVE_POINTLIST, second, 2, 18));
    EXPECT_EQ(m_Log.Last("DrawPrimitiveVB")->args[2], 12u);
    EXPECT_FALSE(m_Context->DrawPrimitiveSubVB(YXPRIMITIVE_POINTLIST, second, 2, 19));
    EXPECT_FALSE(m_Context->DrawPrimitiveSubVBIB(YXPRIMITIVE_TRIANGLELIST, second, more, 0, 3, 4, 3));
    EXPECT_FALSE(m_Context->DrawPrimitiveSubVB(YXPRIMITIVE_POINTLIST, 999, 0, 1));
}

TEST_F(SharedBuffers, PoolsAreKeptPerFormatAndGroup) {
    // a and b differ only in the group flag, a and c only in the format; either difference is
    // enough for a separate pool.
    const DWORD a = NewSubVertices(10), b = NewSubVertices(10, ZMBUFFER_GROUP1),
                c = NewSubVertices(10, 0, 0x2);
    const ZMSharedBufferPool *pa = m_Context->GetSubVertexBufferData(a)->Pool;
    const ZMSharedBufferPool *pb = m_Context->GetSubVertexBufferData(b)->Pool;
    const ZMSharedBufferPool *pc = m_Context->GetSubVertexBufferData(c)->Pool;
    EXPECT_NE(pa, pb);
    EXPECT_NE(pa, pc);
    EXPECT_EQ(m_Context->GetSharedPoolCount(FALSE), 3);
    const ZMVertexBufferDesc *buffer = m_Context->GetVertexBufferData(pb->GetBuffer());
    EXPECT_EQ(buffer->Flags, DWORD(ZMBUFFER_CREATED | ZMBUFFER_GROUP1 | ZMBUFFER_SHAREDPOOL));
    EXPECT_EQ(buffer->MaxVertexCount, 5000u);
    EXPECT_EQ(m_Context->GetVertexBufferData(pc->GetBuffer())->VertexSize, 12u);
    // The first pool has 5000 - 10 = 4990 vertices free, five too few, so a second one is made for
    // the same format and group.
    const DWORD big = NewSubVertices(4995);
    EXPECT_NE(m_Context->GetSubVertexBufferData(big)->Pool, pa) << "a full pool makes room in a new one";
    ZMSubVertexBufferDesc empty;
    empty.VertexFormat = kFormat;
    EXPECT_FALSE(m_Context->CreateSubVertexBuffer(7, &empty)) << "no vertices";
    empty.VertexCount = 1;
    empty.VertexFormat = 0; // no vertex size
    EXPECT_FALSE(m_Context->CreateSubVertexBuffer(7, &empty));
}

TEST_F(SharedBuffers, DeletingAPoolBufferDetachesItsSubBuffers) {
    const DWORD sub = NewSubVertices(10), waiting = NewSubVertices(10);
    const DWORD buffer = m_Context->GetSubVertexBufferData(sub)->Pool->GetBuffer();
    // One sub buffer is left waiting and the other live, so the deletion meets both states.
    Draw(waiting);
    m_Rasterizer.ReleaseObjectIndex(waiting, ZMRASTERIZER_SUBVERTEXBUFFER);
    EXPECT_TRUE(m_Rasterizer.ReleaseObjectIndex(buffer, ZMRASTERIZER_VERTEXBUFFER));
    EXPECT_EQ(m_Context->GetSharedPoolCount(FALSE), 0);
    EXPECT_EQ(m_Context->GetSubVertexBufferData(sub), nullptr) << "its shared buffer is gone";
    EXPECT_FALSE(Draw(sub));
    // Passes the frame in which the waiting range would have been freed; its pool is already gone
    // by then.
    Frames(3);
    // The detached sub buffer can no longer be looked up or drawn, but its index is still taken
    // and has to be released as usual.
    EXPECT_TRUE(m_Rasterizer.ReleaseObjectIndex(sub, ZMRASTERIZER_SUBVERTEXBUFFER));
    EXPECT_EQ(m_Context->GetObjectCount(ZMRASTERIZER_SUBVERTEXBUFFER), 0);
}

TEST_F(SharedBuffers, FlushingBufferKindsTakesPoolsDynamicAndWaitingBuffers) {
    const DWORD sub = NewSubVertices(10);
    NewSubIndices(10);
    const DWORD dynamic = m_Context->GetDynamicVertexBuffer(0x42, 10, 16);
    // Noted before the flush, since the descriptor that leads to the pool is lost with the release
    // below.
    const DWORD pool = m_Context->GetSubVertexBufferData(sub)->Pool->GetBuffer();
    Draw(sub);
    m_Rasterizer.ReleaseObjectIndex(sub, ZMRASTERIZER_SUBVERTEXBUFFER);
    EXPECT_TRUE(m_Context->FlushObjects(ZMRASTERIZER_SUBVERTEXBUFFER));
    // The index pool goes too, although only vertex sub buffers were named. The index sub buffer
    // itself stays as an object without a pool.
    EXPECT_EQ(m_Context->GetSharedPoolCount(FALSE) + m_Context->GetSharedPoolCount(TRUE), 0);
    EXPECT_EQ(m_Context->GetObjectCount(ZMRASTERIZER_SUBVERTEXBUFFER), 0);
    EXPECT_EQ(m_Context->GetObjectCount(ZMRASTERIZER_VERTEXBUFFER), 0);
    EXPECT_EQ(m_Context->GetObjectCount(ZMRASTERIZER_SUBINDEXBUFFER), 1) << "a kind outside the mask stays";
    EXPECT_EQ(m_Context->GetObjectCount(ZMRASTERIZER_INDEXBUFFER), 0);
    EXPECT_FALSE(m_Rasterizer.IsObjectIndexUsed(dynamic, ZMRASTERIZER_VERTEXBUFFER)) << "indices handed back";
    EXPECT_FALSE(m_Rasterizer.IsObjectIndexUsed(pool, ZMRASTERIZER_VERTEXBUFFER));
    EXPECT_NE(m_Context->GetDynamicVertexBuffer(0x42, 10, 16), 0u) << "made again when asked";
}

// ---------------------------------------------------------------------------
// Dynamic vertex buffers

TEST_F(SharedBuffers, DynamicBuffersArePerFormatAndFrameSlot) {
    const DWORD first = m_Context->GetDynamicVertexBuffer(0x42, 10, 16);
    ASSERT_NE(first, 0u);
    // The first request made room for 4096 vertices, so 4000 still fit. 5000 do not: the buffer
    // grows to 5100 under the same index, so callers holding the index are not affected.
    EXPECT_EQ(m_Context->GetDynamicVertexBuffer(0x42, 4000, 16), first);
    const ZMVertexBufferDesc *buffer = m_Context->GetVertexBufferData(first);
    EXPECT_EQ(buffer->MaxVertexCount, 4096u);
    EXPECT_EQ(buffer->Flags, DWORD(ZMBUFFER_CREATED | ZMBUFFER_WRITEONLY | ZMBUFFER_GROUP1));
    EXPECT_EQ(buffer->VertexFormat, 0x42u);
    EXPECT_NE(m_Context->GetDynamicVertexBuffer(0x112, 10, 32), first) << "another format";
    EXPECT_EQ(m_Context->GetDynamicVertexBuffer(0x42, 5000, 16), first) << "grown in place";
    EXPECT_EQ(m_Context->GetVertexBufferData(first)->MaxVertexCount, 5100u);
    // Each format has three buffers taken in turn by frame: frame 1 uses another one, and frame 3
    // comes back to that of frame 0.
    Frames(1);
    const DWORD next = m_Context->GetDynamicVertexBuffer(0x42, 10, 16);
    EXPECT_NE(next, first) << "another frame slot";
    Frames(2);
    EXPECT_EQ(m_Context->GetDynamicVertexBuffer(0x42, 10, 16), first) << "three frames later";
}

TEST_F(SharedBuffers, DynamicBuffersAreEmptiedEveryThirdFrame) {
    const DWORD index = m_Context->GetDynamicVertexBuffer(0x42, 10, 16);
    ZMVertexBufferDesc *buffer = m_Context->GetVertexBufferData(index);
    // Set by hand to stand for vertices already written. Only the frame that returns to this
    // buffer's slot may empty it, as the device may still read it in the two between.
    buffer->CurrentVCount = 300;
    for (int frame = 1; frame <= 2; ++frame) {
        m_Log.Clear();
        Frames(1);
        EXPECT_EQ(buffer->CurrentVCount, 300u) << frame;
        EXPECT_EQ(m_Log.Count("SyncVertexBuffer"), 0);
    }
    m_Log.Clear();
    Frames(1);
    EXPECT_EQ(buffer->CurrentVCount, 0u);
    EXPECT_EQ(m_Log.Last("SyncVertexBuffer")->args[0], DWORD(uintptr_t(buffer)));
}

TEST_F(SharedBuffers, DrawingIntoATextureStopsTheFrames) {
    const DWORD target = NewTexture();
    ASSERT_TRUE(m_Context->SetTargetTexture(target));
    // While a texture is the target these scenes do not count as frames, so the counter stays at 0
    // and ranges would not come due early.
    Frames(2);
    EXPECT_EQ(m_Context->GetFrameCounter(), 0);
    EXPECT_TRUE(m_Rasterizer.ReleaseObjectIndex(target, ZMRASTERIZER_TEXTURE));
    EXPECT_EQ(m_Log.Last("SetTargetTexture")->args[0], 0u) << "released as drawing target first";
    EXPECT_EQ(m_Context->GetTargetTexture(), 0u);
    Frames(1);
    EXPECT_EQ(m_Context->GetFrameCounter(), 1);
}

TEST_F(SharedBuffers, AContextHandsItsDynamicBuffersBackWhenDestroyed) {
    ZMRasterizerDriver *driver = m_Rasterizer.GetDriver(0);
    ZMRasterizerContext *context = driver->CreateContext();
    // The index belongs to the rasterizer, which outlives the context, so it would stay taken if
    // the context did not give it back.
    const DWORD dynamic = context->GetDynamicVertexBuffer(0x42, 10, 16);
    ASSERT_TRUE(m_Rasterizer.IsObjectIndexUsed(dynamic, ZMRASTERIZER_VERTEXBUFFER));
    driver->DestroyContext(context);
    EXPECT_FALSE(m_Rasterizer.IsObjectIndexUsed(dynamic, ZMRASTERIZER_VERTEXBUFFER));
}

TEST(RasterizerTeardown, DriversGoOneByOneWhileTheirContextsHandBuffersBack) {
    // Declared before the rasterizer, so it is still there to record the calls made during
    // destruction.
    ZMRasterizerCallLog log;
    auto rasterizer = std::make_unique<ZMRecordingRasterizer>(
        &log, std::vector<ZMRecordingDriverScript>{SmallTexturesDriver(), SmallTexturesDriver()});
    rasterizer->Start(nullptr);
    std::vector<DWORD> buffers;
    for (int d = 0; d < 2; ++d) {
        ZMRasterizerContext *context = rasterizer->GetDriver(d)->CreateContext();
        buffers.push_back(context->GetDynamicVertexBuffer(0x42, 10, 16));
        ASSERT_NE(buffers.back(), 0u);
    }
    // Each context's destructor releases its buffer's index, which reaches
    // every context of the drivers still listed: none may be one already gone.
    rasterizer.reset();
    EXPECT_EQ(log.Names().back(), "Destroyed");
}

// ---------------------------------------------------------------------------
// Deletion of textures, the engine lock, statistics

TEST_F(SharedBuffers, ATextureIsUnboundFromItsStagesBeforeItGoes) {
    const DWORD texture = NewTexture(), other = NewTexture();
    // The context keeps track of more stages than the driver binds. Stage 6 must be cleared in the
    // context, but no driver call is made for it, so only stages 0 and 3 appear in the log.
    for (int stage : {0, 3, 6})
        ASSERT_TRUE(m_Context->SetTexture(texture, stage));
    m_Context->SetTexture(other, 1);
    m_Log.Clear();
    EXPECT_TRUE(m_Context->DeleteObject(texture, ZMRASTERIZER_TEXTURE));
    std::vector<std::vector<DWORD>> unbound;
    for (const ZMRasterizerCall *call : Calls("SetTexture"))
        unbound.push_back(call->args);
    EXPECT_EQ(unbound, (std::vector<std::vector<DWORD>>{{0, 0}, {0, 3}})) << "stages the driver binds (4)";
    for (int stage : {0, 3, 6})
        EXPECT_EQ(m_Context->GetStageTexture(stage), nullptr) << stage;
    // Another texture's binding must survive the deletion.
    EXPECT_EQ(m_Context->GetStageTexture(1), m_Context->GetTextureData(other));
    EXPECT_EQ(m_Log.Count("SetTargetTexture"), 0) << "not the drawing target";

    m_Context->FlushObjects(ZMRASTERIZER_TEXTURE);
    EXPECT_EQ(m_Log.Last("SetTexture")->args, (std::vector<DWORD>{0, 0}));
    EXPECT_EQ(m_Context->GetStageTexture(1), nullptr);
    EXPECT_EQ(m_Context->GetObjectCount(ZMRASTERIZER_TEXTURE), 0);
}

TEST_F(SharedBuffers, DeletionsAndFlushesWaitForTheEngineLock) {
    YxMutex lock;
    m_Rasterizer.SetEngineLock(&lock);
    for (int flush = 0; flush < 2; ++flush) {
        const DWORD buffer = NewSubVertices(10);
        // Written by the deleting thread and read here without holding the lock, hence atomic.
        std::atomic<bool> done{false};
        // Taken before the thread starts, so the deletion cannot slip through first.
        lock.Lock();
        std::thread deleter([&] {
            if (flush)
                m_Context->FlushObjects(ZMRASTERIZER_SUBVERTEXBUFFER);
            else
                m_Context->DeleteObject(buffer, ZMRASTERIZER_SUBVERTEXBUFFER);
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // EXPECT and not ASSERT: returning here would destroy a thread that has not been joined,
        // which ends the program, and would leave the lock held.
        EXPECT_FALSE(done) << (flush ? "FlushObjects" : "DeleteObject")
                           << " ran while the engine held the lock";
        // Must come before the join, or the two threads would wait for each other for ever.
        lock.Unlock();
        deleter.join();
        EXPECT_TRUE(done);
        EXPECT_EQ(m_Context->GetSubVertexBufferData(buffer), nullptr);
    }
    // The mutex is local to this test while the rasterizer lives on in the fixture, so the pointer
    // has to be cleared before the test returns.
    m_Rasterizer.SetEngineLock(nullptr);
}

TEST(ContextStatistics, EachPrimitiveTypeCountsItsShapes) {
    ZMRasterizer rasterizer;
    ZMRasterizerDriver *driver = new ZMRasterizerDriver(&rasterizer);
    rasterizer.AddDriver(driver);
    ZMRasterizerContext *context = driver->CreateContext();
    const struct {
        YXPRIMITIVETYPE type;
        // count decides the shapes and vertices is added up on its own: a triangle list of 12 with
        // 6 vertices gives 12 / 3 = 4 triangles and 6 vertices. Nine points of a line list give 4
        // lines, the odd one dropped. A strip of 1 gives 0 triangles, not 1 - 2 = -1.
        int count, vertices;
        ZMRasterizerStats expected;
    } cases[] = {
        {YXPRIMITIVE_POINTLIST, 7, 7, {0, 7, 0, 7}},     {YXPRIMITIVE_LINELIST, 9, 9, {0, 0, 4, 9}},
        {YXPRIMITIVE_LINESTRIP, 5, 5, {0, 0, 4, 5}},     {YXPRIMITIVE_TRIANGLELIST, 12, 6, {4, 0, 0, 6}},
        {YXPRIMITIVE_TRIANGLESTRIP, 6, 6, {4, 0, 0, 6}}, {YXPRIMITIVE_TRIANGLEFAN, 10, 4, {8, 0, 0, 4}},
        {YXPRIMITIVE_TRIANGLESTRIP, 1, 1, {0, 0, 0, 1}},
    };
    // The statistics start afresh for each case, so every result is that of a single call.
    for (const auto &c : cases) {
        *context->m_Stats = ZMRasterizerStats();
        context->CountPrimitive(c.type, c.count, c.vertices);
        EXPECT_EQ(context->m_Stats->Triangles, c.expected.Triangles) << c.type;
        EXPECT_EQ(context->m_Stats->Points, c.expected.Points) << c.type;
        EXPECT_EQ(context->m_Stats->Lines, c.expected.Lines) << c.type;
        EXPECT_EQ(context->m_Stats->Vertices, c.expected.Vertices) << c.type;
    }
}

} // namespace
