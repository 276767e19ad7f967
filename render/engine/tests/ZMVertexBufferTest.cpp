/*
 * Checks how a render context stores vertices: in buffers made by the manager, in the context's
 * shared draw structure, and in dynamically locked vertex buffers. Both fixtures build on a
 * recording rasterizer whose log, m_Log, counts driver calls by name and keeps their arguments, so
 * the tests can tell a reused buffer from a new one and a buffered draw from a plain one. The
 * usual path is to create, lock, unlock and draw, then to compare the log with the expected calls.
 */
#include "render/engine/ZMVertexBuffer.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/tests/ZMRenderContextFixture.h"

#include <cstdint>

using RenderContext = ZM2_3D::ZMRenderContext;

namespace {

constexpr DWORD kColoredPositions = YXVD_POSITIONS | YXVD_COLORS;
// The dynamic lock test puts this bit in the driver's RasterizerCaps before starting, so that
// dynamic requests go to a locked vertex buffer.
constexpr DWORD kDynamicBuffersCap = 0x4;

bool Aligned(const void *iPointer) {
    return reinterpret_cast<uintptr_t>(iPointer) % 16 == 0;
}

class VertexBuffers : public RecordedRenderContextTest {
protected:
    // The log is cleared last, so the counts in each test start after the context and the empty
    // buffer exist.
    void SetUp() override {
        RecordedRenderContextTest::SetUp();
        m_Context = Create();
        ASSERT_NE(m_Context, nullptr);
        m_Buffer = Manager()->CreateVertexBuffer();
        ASSERT_NE(m_Buffer, nullptr);
        m_Log.Clear();
    }

    RenderContext *m_Context = nullptr;
    ZMVertexBuffer *m_Buffer = nullptr;
};

} // namespace

// Create returns TRUE when it builds storage and FALSE when the present storage still serves, so
// FALSE is not a failure here.
TEST_F(VertexBuffers, ASecondCreateWithTheSameFlagsAndFewerVerticesKeepsTheDeviceBuffer) {
    EXPECT_NE(m_Buffer->GetObjectIndex(), 0u);
    EXPECT_TRUE(m_Buffer->Create(m_Context, 100, kColoredPositions));
    EXPECT_TRUE(m_Buffer->IsInVideoMemory());
    // Three position floats take 12 bytes and a packed colour 4, which makes 16.
    EXPECT_EQ(m_Buffer->GetDescription().VertexSize, 16u);
    EXPECT_EQ(m_Buffer->GetDescription().Flags, 4u);
    // 60 vertices fit in the 100 already there and the flags match, so the log still shows a
    // single CreateObject.
    EXPECT_FALSE(m_Buffer->Create(m_Context, 60, kColoredPositions));
    EXPECT_EQ(m_Log.Count("CreateObject"), 1);
    EXPECT_EQ(m_Log.Count("DeleteObject"), 0);
    EXPECT_NE(m_Context->GetRasterizerContext()->GetVertexBufferData(m_Buffer->GetObjectIndex()), nullptr);

    // 60 would still fit, but the flags differ: the old object is deleted and a second one is
    // created. The dynamic argument adds 8 to the earlier description flags, 4 + 8 = 12.
    EXPECT_TRUE(m_Buffer->Create(m_Context, 60, YXVD_POSITIONS, TRUE)) << "other flags";
    EXPECT_EQ(m_Log.Count("DeleteObject"), 1);
    EXPECT_EQ(m_Log.Count("CreateObject"), 2);
    EXPECT_EQ(m_Buffer->GetDescription().Flags, 12u) << "dynamic";
}

TEST_F(VertexBuffers, LockAndDrawGoThroughTheDeviceBuffer) {
    ASSERT_TRUE(m_Buffer->Create(m_Context, 10, kColoredPositions | YXVD_NORMALS));
    // The second argument is the first vertex to lock, and the count covers the rest of the
    // buffer: 10 - 2 = 8.
    YxPrimitiveData *data = m_Buffer->Lock(m_Context, 2);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->VertexCount, 8);
    EXPECT_NE(data->Normals.Ptr, nullptr);
    m_Buffer->Unlock(m_Context);
    EXPECT_EQ(m_Log.Count("UnlockVertexBuffer"), 1);

    // A vertex count of zero is refused before the rasterizer is called, hence the zero count in
    // the log.
    EXPECT_FALSE(m_Buffer->Draw(m_Context, YXPRIMITIVE_TRIANGLELIST, nullptr, 0, 0, 0)) << "no vertex";
    EXPECT_EQ(m_Log.Count("DrawPrimitiveVB"), 0);
    EXPECT_TRUE(m_Buffer->Draw(m_Context, YXPRIMITIVE_TRIANGLELIST, nullptr, 0, 3, 6));
    const ZMRasterizerCall *draw = m_Log.Last("DrawPrimitiveVB");
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->args[1], m_Buffer->GetObjectIndex());
    EXPECT_EQ(draw->args[2], 3u);
    EXPECT_EQ(draw->args[3], 6u);
    // No indices were passed, so the index count argument falls back to the 6 vertices drawn.
    EXPECT_EQ(draw->args[5], 6u) << "without indices every vertex is drawn";
    EXPECT_EQ(m_Context->GetState(YXRENDERSTATE_LIGHTING), 1u) << "the locked vertices have normals";
}

TEST_F(VertexBuffers, WithoutADeviceBufferTheVerticesLiveInAlignedSystemMemory) {
    // The failure must be set before Create, which then falls back to system memory and still
    // returns TRUE.
    m_Log.FailOn("CreateObject");
    EXPECT_TRUE(m_Buffer->Create(m_Context, 10, kColoredPositions));
    EXPECT_FALSE(m_Buffer->IsInVideoMemory());
    YxPrimitiveData *data = m_Buffer->Lock(m_Context, 4);
    ASSERT_NE(data, nullptr);
    // Counted as for a device buffer: 10 - 4 = 6 vertices remain from vertex 4.
    EXPECT_EQ(data->VertexCount, 6);
    // Locking from vertex 0 gives the start of the array, which is the address whose alignment
    // matters.
    YxPrimitiveData *whole = m_Buffer->Lock(m_Context, 0);
    EXPECT_TRUE(Aligned(whole->Positions.Ptr));
    EXPECT_FALSE(m_Buffer->Create(m_Context, 8, kColoredPositions)) << "nothing changed";
    m_Buffer->Unlock(m_Context);
    EXPECT_EQ(m_Log.Count("UnlockVertexBuffer"), 0);
    // With no device buffer the draw sends its vertices through DrawPrimitive instead of
    // DrawPrimitiveVB, 4 of them starting at vertex 2.
    EXPECT_TRUE(m_Buffer->Draw(m_Context, YXPRIMITIVE_LINELIST, nullptr, 0, 2, 4));
    const ZMRasterizerCall *draw = m_Log.Last("DrawPrimitive");
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->vertices.count, 4);
    EXPECT_EQ(draw->args[2], 4u);
}

TEST_F(VertexBuffers, TheManagerDestroysOnlyItsOwnBuffers) {
    const int count = Manager()->GetVertexBufferCount();
    // This buffer lives on the stack, so the manager must not delete it. An unchanged count shows
    // that it and the null pointer were both ignored.
    ZMVertexBuffer foreign(&Context());
    Manager()->DestroyVertexBuffer(&foreign);
    Manager()->DestroyVertexBuffer(nullptr);
    EXPECT_EQ(Manager()->GetVertexBufferCount(), count);
    m_Buffer->Destroy();
    EXPECT_EQ(Manager()->GetVertexBufferCount(), count - 1);
    // Puts a buffer back so that the manager has something to delete when the context is cleared.
    Manager()->CreateVertexBuffer();
    Context().ClearAll();
    EXPECT_EQ(Manager()->GetVertexBufferCount(), 0) << "clearing the context deletes them";
}

using DrawPrimitiveStructure = RecordedRenderContextTest;

// The arrays start at 24 vertices and 36 indices. Asking for 100 vertices grows them to 100, and
// asking for 10 afterwards leaves them at 100.
TEST_F(DrawPrimitiveStructure, ArraysAreAlignedGrowAndNeverShrink) {
    RenderContext *context = Create();
    ZMDrawPrimitiveStructure &structure = context->GetDrawPrimitive();
    EXPECT_EQ(structure.GetCapacity(), 24);
    EXPECT_EQ(structure.GetIndexCapacity(), 36);
    YxPrimitiveData *plain = context->GetDrawPrimitiveStructure(YXVD_POSITIONS, 100);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->VertexCount, 100);
    EXPECT_EQ(plain->Colors.Ptr, nullptr) << "no colours asked for";
    EXPECT_EQ(plain->SpecularColors.Ptr, nullptr);
    EXPECT_EQ(plain->Positions.Stride, 16);
    for (const void *array : {plain->Positions.Ptr, plain->Normals.Ptr, plain->TexCoords[7].Ptr})
        EXPECT_TRUE(Aligned(array));
    EXPECT_EQ(structure.GetCapacity(), 100);
    YxPrimitiveData *colored = context->GetDrawPrimitiveStructure(YXVD_POSITIONS | YXVD_COLORS, 10);
    EXPECT_NE(colored->Colors.Ptr, nullptr);
    EXPECT_EQ(colored->Colors.Stride, 4);
    EXPECT_EQ(structure.GetCapacity(), 100) << "never shrinks";

    WORD *indices = context->GetDrawPrimitiveIndices(200);
    EXPECT_TRUE(Aligned(indices));
    EXPECT_EQ(structure.GetIndexCapacity(), 200);
    // The smaller request gets the same pointer back, so the index array was not reallocated.
    EXPECT_EQ(context->GetDrawPrimitiveIndices(10), indices);
}

// The first draw turns lighting and clipping on and the second must turn them off again, which
// shows that the states follow the data of each draw and do not linger.
TEST_F(DrawPrimitiveStructure, DrawingSetsLightingAndClippingFromTheData) {
    RenderContext *context = Create();
    YxPrimitiveData *data = context->GetDrawPrimitiveStructure(YXVD_POSITIONS | YXVD_NORMALS | YXVD_CLIP, 3);
    EXPECT_TRUE(context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, nullptr, 0, data));
    EXPECT_EQ(context->GetState(YXRENDERSTATE_LIGHTING), 1u);
    EXPECT_EQ(context->GetState(YXRENDERSTATE_CLIPPING), 1u);
    EXPECT_EQ(m_Log.Last("DrawPrimitive")->args[2], 3u);

    data = context->GetDrawPrimitiveStructure(YXVD_POSITIONS | YXVD_COLORS, 3);
    EXPECT_TRUE(context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, nullptr, 0, data));
    EXPECT_EQ(context->GetState(YXRENDERSTATE_LIGHTING), 0u) << "no normals asked for";
    EXPECT_EQ(context->GetState(YXRENDERSTATE_CLIPPING), 0u);
    EXPECT_NE(m_Log.Last("DrawPrimitive")->vertices.flags & YXVD_COLORS, 0u);

    YxPrimitiveData empty;
    EXPECT_FALSE(context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, nullptr, 0, &empty));
    EXPECT_FALSE(context->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, nullptr, 0, nullptr));
}

TEST_F(DrawPrimitiveStructure, DynamicLocksDoNotOverwriteWhileTheyFitAndDiscardOnWrap) {
    // The fixture's first start is undone because the capability has to be in the driver
    // description before Start reads it.
    TearDown();
    ZMRecordingDriverScript driver = Driver("GL", kOpenGL);
    driver.caps3D.RasterizerCaps = kDynamicBuffersCap;
    Start({driver});
    RenderContext *context = Create();
    ASSERT_NE(context, nullptr);
    EXPECT_FALSE(context->UnlockDynamicVertices()) << "nothing locked";
    const DWORD flags = ZM_VERTEXDATA_DYNAMIC | YXVD_POSITIONS | YXVD_COLORS;
    YxPrimitiveData *data = context->GetDrawPrimitiveStructure(flags, 40);
    ASSERT_NE(data, nullptr);
    const ZMRasterizerCall *lock = m_Log.Last("LockVertexBufferData");
    ASSERT_NE(lock, nullptr);
    const DWORD buffer = lock->args[0];
    const DWORD capacity = context->GetRasterizerContext()->GetVertexBufferData(buffer)->MaxVertexCount;
    EXPECT_EQ(lock->args[3], 1u) << "no overwrite";
    EXPECT_EQ(lock->args[1], 0u);

    // The first lock took vertices 0 to 39, so this one starts at 40 and may still promise not to
    // overwrite.
    ASSERT_NE(context->LockDynamicVertices(30), nullptr);
    EXPECT_EQ(m_Log.Last("LockVertexBufferData")->args[1], 40u);
    EXPECT_EQ(m_Log.Last("LockVertexBufferData")->args[3], 1u);
    const int beforeWrap = 40 + 30;
    ASSERT_LT(beforeWrap, int(capacity));
    // 70 vertices are used, so capacity - 70 + 1 is one more than the space left. The lock has to
    // restart at 0 and discard the old contents.
    ASSERT_NE(context->LockDynamicVertices(int(capacity) - beforeWrap + 1), nullptr);
    EXPECT_EQ(m_Log.Last("LockVertexBufferData")->args[1], 0u) << "wrapped";
    EXPECT_EQ(m_Log.Last("LockVertexBufferData")->args[3], 2u) << "discard";

    // Clearing the log forgets the recorded calls but not the locks, which stay pending in the
    // context.
    m_Log.Clear();
    data = context->LockDynamicVertices(5);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(context->DrawPrimitive(YXPRIMITIVE_TRIANGLESTRIP, nullptr, 0, data));
    // The locks of 40, 30, capacity - 69 and 5 vertices are still open, so the draw releases four.
    EXPECT_EQ(m_Log.Count("UnlockVertexBuffer"), 4) << "every pending lock";
    const ZMRasterizerCall *draw = m_Log.Last("DrawPrimitiveVB");
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->args[1], buffer);
    // The wrapped lock holds capacity - 69 vertices from 0, so the last 5 start right after it.
    EXPECT_EQ(draw->args[2], DWORD(capacity) - beforeWrap + 1);
    EXPECT_EQ(draw->args[3], 5u);
    EXPECT_FALSE(context->UnlockDynamicVertices());
}

TEST_F(DrawPrimitiveStructure, WithoutDynamicBuffersTheStructureServesDynamicRequests) {
    RenderContext *context = Create();
    YxPrimitiveData *data = context->GetDrawPrimitiveStructure(ZM_VERTEXDATA_DYNAMIC | YXVD_POSITIONS, 8);
    ASSERT_NE(data, nullptr);
    // The dynamic flag is dropped from the result, so a later draw treats the data as ordinary
    // arrays.
    EXPECT_EQ(data->Flags & ZM_VERTEXDATA_DYNAMIC, 0u);
    EXPECT_EQ(m_Log.Count("LockVertexBufferData"), 0);
    EXPECT_EQ(context->LockDynamicVertices(4), nullptr);
}
