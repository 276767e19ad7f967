/*
 * Pins down what a rasterizer context does by itself and what the recording rasterizer adds to it.
 * The first half runs on a base context, which keeps states, lights, matrices and buffers but
 * fails whatever needs a device. The second half runs on a context built from a script, whose
 * calls go into a log with their arguments, results and copies of the data passed. There the
 * device operations succeed unless the log is told to fail them by name, so the tests can follow a
 * call from the public method down to the draw it causes.
 */
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "foundation/system/YxMutex.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A base context of a base driver: what a context without a device answers.
class BaseContext : public ::testing::Test {
protected:
    BaseContext() : m_Driver(new ZMRasterizerDriver(&m_Rasterizer)) {
        m_Rasterizer.AddDriver(m_Driver);
        m_Context = m_Driver->CreateContext();
    }

    // Declared first so that it is constructed before the driver that is given its address.
    ZMRasterizer m_Rasterizer;
    ZMRasterizerDriver *m_Driver;
    ZMRasterizerContext *m_Context;
};

// Create, Resize and the scene calls succeed because they need just the context's own record.
// Whatever would have to touch a device answers FALSE, 0 or null, and a caller can rely on that
// answer instead of a crash.
TEST_F(BaseContext, DeviceOperationsFailAndTheReservedOnesAreFalse) {
    YxImageDesc image;
    YxVector4 plane;
    YxPrimitiveData data;
    ZMRasterizerContext &c = *m_Context;
    EXPECT_TRUE(c.Create(nullptr, 0, 0, 640, 480, 32, FALSE, 0, 24, 8));
    EXPECT_TRUE(c.Resize(0, 0, 320, 200, 0));
    EXPECT_FALSE(c.Clear(YXCLEAR_BACKBUFFER, 0, 1.0f, 0, 0, nullptr));
    EXPECT_FALSE(c.BackToFront());
    EXPECT_TRUE(c.BeginScene());
    // The scene flag follows BeginScene and EndScene even though nothing is drawn.
    EXPECT_TRUE(c.IsInScene());
    EXPECT_TRUE(c.EndScene());
    EXPECT_FALSE(c.IsInScene());
    EXPECT_FALSE(c.EnableLight(0, TRUE));
    EXPECT_FALSE(c.SetTexture(0, 0));
    EXPECT_FALSE(c.DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, nullptr, 0, &data));
    EXPECT_FALSE(c.LoadTexture(1, image));
    EXPECT_FALSE(c.CopyToTexture(1, nullptr, nullptr));
    EXPECT_FALSE(c.SetTargetTexture(1));
    EXPECT_FALSE(c.DrawSprite(1, nullptr, nullptr));
    EXPECT_EQ(c.CopyToMemoryBuffer(nullptr, YXBUFFER_BACKBUFFER, image), 0);
    EXPECT_EQ(c.CopyFromMemoryBuffer(nullptr, YXBUFFER_BACKBUFFER, image), 0);
    EXPECT_EQ(c.GetImplementationData(), nullptr);
    EXPECT_FALSE(c.MakeCurrent(TRUE));
    EXPECT_FALSE(c.RestoreRetainedImage());
    EXPECT_FALSE(c.SetUserClipPlane(0, plane));
    EXPECT_FALSE(c.GetUserClipPlane(0, plane));
    EXPECT_FALSE(c.LoadCubeMapTexture(1, image, 0));
    EXPECT_FALSE(c.SetDrawBuffer(0));
    EXPECT_FALSE(c.LockTexture(1, image, 0, YXTEXTURELOCK_READONLY));
    EXPECT_FALSE(c.UnlockTexture(1, 0));
    EXPECT_FALSE(c.Flush());
    EXPECT_FALSE(c.Reserved0(1));
    EXPECT_FALSE(c.Reserved1(1));
    EXPECT_FALSE(c.Reserved2(1, 2, 3));
    EXPECT_FALSE(c.Reserved3(1, 2, 3));
    EXPECT_FALSE(c.Reserved4(1, 2, 3));
    EXPECT_FALSE(c.Reserved5(1, 2, 3, 4));
    EXPECT_FALSE(c.Reserved6(1, 2, 3));
    EXPECT_FALSE(c.Reserved7(1, 2, 3, 4));
    EXPECT_FALSE(c.Reserved8(1, 2, 3));
    EXPECT_FALSE(c.Reserved9(1, 2, 3, 4));
    EXPECT_FALSE(c.Reserved10(1, 2, 3, 4));
    // The index is in range and a description is given, so the refusal comes from the kind. Vertex
    // and index buffers, by contrast, can be created on a base context.
    ZMTextureDesc texture;
    EXPECT_FALSE(c.CreateObject(1, ZMRASTERIZER_TEXTURE, &texture)) << "textures are the device's";
}

// A state that was never set makes GetRenderState return FALSE, yet the default is still written
// to the output. Callers that need just the value can ignore the result.
TEST_F(BaseContext, RenderStatesReadTheirDefaultUntilSet) {
    const std::pair<DWORD, DWORD> defaults[] = {
        {YXRENDERSTATE_ZENABLE, 1},
        {YXRENDERSTATE_FILLMODE, YXFILL_SOLID},
        {YXRENDERSTATE_SRCBLEND, YXBLEND_ONE},
        {YXRENDERSTATE_DESTBLEND, YXBLEND_ZERO},
        {YXRENDERSTATE_CULLMODE, YXCULL_CCW},
        {YXRENDERSTATE_ZFUNC, YXCMP_LESSEQUAL},
        {YXRENDERSTATE_STENCILMASK, 0xFFFFFFFF},
        {YXRENDERSTATE_TEXTUREFACTOR, 0xFF000000},
        {YXRENDERSTATE_CLIPPING, 1},
        {YXRENDERSTATE_AMBIENT, 0},
        {100, 0},
        {255, 0},
    };
    for (const auto &[state, value] : defaults) {
        // A start value that is none of the defaults, so a read that wrote nothing would be
        // noticed.
        DWORD read = 12345;
        EXPECT_FALSE(m_Context->GetRenderState(state, &read)) << state;
        EXPECT_EQ(read, value) << state;
    }
    // The base has no device to pass the change to, hence FALSE, but the value is stored all the
    // same. The second, equal call finds it in the cache and returns TRUE without needing a
    // device.
    EXPECT_FALSE(m_Context->SetRenderState(YXRENDERSTATE_FOGCOLOR, 0x00FF0000))
        << "a change reaches the device";
    EXPECT_TRUE(m_Context->SetRenderState(YXRENDERSTATE_FOGCOLOR, 0x00FF0000)) << "the cached value does not";
    DWORD read = 0;
    EXPECT_TRUE(m_Context->GetRenderState(YXRENDERSTATE_FOGCOLOR, &read));
    EXPECT_EQ(read, 0x00FF0000u);
    // States run from 0 to 255. 255 is read in the loop above, and 256 is the first one refused.
    EXPECT_FALSE(m_Context->SetRenderState(256, 1));
    EXPECT_FALSE(m_Context->GetRenderState(256, &read));
}

TEST_F(BaseContext, StoresLightsMaterialViewportAndMatrices) {
    YxLightParams light;
    light.Type = YX_LIGHTSPOT;
    light.Range = 7.0f;
    // The result speaks for the device alone: the light is stored nevertheless, as the next line
    // shows. Index 127 is the last slot, and 128 gives FALSE and a null light.
    EXPECT_FALSE(m_Context->SetLight(127, &light)) << "the base has no device to light";
    EXPECT_EQ(m_Context->GetLight(127)->Type, DWORD(YX_LIGHTSPOT));
    EXPECT_FALSE(m_Context->SetLight(128, &light));
    EXPECT_EQ(m_Context->GetLight(128), nullptr);

    YxViewportParams viewport;
    viewport.Width = 640;
    EXPECT_TRUE(m_Context->SetViewport(&viewport));
    EXPECT_EQ(m_Context->GetViewport().Width, 640);

    YxMatrix world;
    world.SetIdentity();
    // Any value that differs from the identity would do; it shows that the matrix was stored under
    // the transform it was set for.
    world[3].x = 5.0f;
    EXPECT_TRUE(m_Context->SetTransformMatrix(YXTRANSFORM_WORLD, world));
    EXPECT_EQ(m_Context->GetWorldMatrix()[3].x, 5.0f);
    EXPECT_TRUE(m_Context->SetTransformMatrix(YXTRANSFORM_PROJECTION, world));
    EXPECT_EQ(m_Context->GetProjectionMatrix()[3].x, 5.0f);
}

// While the lock state is nonzero, SetMaterial returns FALSE and leaves the current material
// alone. Setting the state back to 0 lets the next material through.
TEST_F(BaseContext, ALockedMaterialIsKept) {
    YxMaterialParams first, second;
    first.SpecularPower = 1.0f;
    second.SpecularPower = 2.0f;
    EXPECT_TRUE(m_Context->SetMaterial(&first));
    // The result is not checked, because on a base context a changed state returns FALSE although
    // it is stored.
    m_Context->SetRenderState(YXRENDERSTATE_LOCKMATERIAL, 1);
    EXPECT_FALSE(m_Context->SetMaterial(&second));
    EXPECT_EQ(m_Context->GetMaterial().SpecularPower, 1.0f);
    m_Context->SetRenderState(YXRENDERSTATE_LOCKMATERIAL, 0);
    EXPECT_TRUE(m_Context->SetMaterial(&second));
    EXPECT_EQ(m_Context->GetMaterial().SpecularPower, 2.0f);
}

// Stages run from 0 to 7. A set on stage 8 is accepted without effect, while the unknown state 41
// is refused; neither may mark a stage as touched.
TEST_F(BaseContext, StageStatesBeyondTheEighthStageChangeNothing) {
    EXPECT_TRUE(m_Context->SetTextureStageState(8, YXTSS_COLOROP, 4));
    // DisableTextureStages returns the highest stage touched since the last reset, and -1 when
    // there was none.
    EXPECT_EQ(m_Context->DisableTextureStages(), -1);
    EXPECT_FALSE(m_Context->SetTextureStageState(0, 41, 4));
    EXPECT_EQ(m_Context->DisableTextureStages(), -1);
}

TEST_F(BaseContext, DirtyRectanglesAndRetainedMode) {
    const YxRect rect(1, 2, 3, 4);
    m_Context->AddDirtyRect(&rect);
    EXPECT_FALSE(m_Context->IsWholeSurfaceDirty());
    // A null rectangle means the whole surface. It sets a flag and adds nothing to the list, so
    // the rectangle given before is still there.
    m_Context->AddDirtyRect(nullptr);
    EXPECT_TRUE(m_Context->IsWholeSurfaceDirty());
    ASSERT_EQ(m_Context->GetDirtyRects().Size(), 1);
    EXPECT_EQ(m_Context->GetDirtyRects()[0].right, 3.0f);
    m_Context->SetRetainedMode(TRUE);
    EXPECT_TRUE(m_Context->IsRetainedMode());
}

// Each kind of object has its own table, so vertex buffer 3 and index buffer 3 exist side by side,
// and deleting one leaves the other.
TEST_F(BaseContext, ObjectsLiveInTheirKindsTable) {
    ZMVertexBufferDesc vertices;
    vertices.VertexFormat = 0x112;
    vertices.MaxVertexCount = 8;
    ZMIndexBufferDesc indices;
    indices.MaxIndexCount = 12;
    EXPECT_TRUE(m_Context->CreateObject(3, ZMRASTERIZER_VERTEXBUFFER, &vertices));
    EXPECT_TRUE(m_Context->CreateObject(3, ZMRASTERIZER_INDEXBUFFER, &indices));
    EXPECT_TRUE(m_Context->CreateObject(4, ZMRASTERIZER_VERTEXBUFFER, &vertices));
    // Index 0 is never a valid object and 512 lies beyond the table. Together with a null
    // description and an empty buffer these are the refusals, and none of them may change the
    // count checked below.
    EXPECT_FALSE(m_Context->CreateObject(0, ZMRASTERIZER_VERTEXBUFFER, &vertices));
    EXPECT_FALSE(m_Context->CreateObject(512, ZMRASTERIZER_VERTEXBUFFER, &vertices));
    EXPECT_FALSE(m_Context->CreateObject(5, ZMRASTERIZER_VERTEXBUFFER, nullptr));
    vertices.MaxVertexCount = 0;
    EXPECT_FALSE(m_Context->CreateObject(5, ZMRASTERIZER_VERTEXBUFFER, &vertices));
    EXPECT_EQ(m_Context->GetObjectCount(ZMRASTERIZER_VERTEXBUFFER), 2);
    const ZMVertexBufferDesc *buffer = m_Context->GetVertexBufferData(3);
    ASSERT_NE(buffer, nullptr);
    // The description gave no vertex size. It follows from format 0x112: position 12 bytes, normal
    // 12 and one pair of texture coordinates 8.
    EXPECT_EQ(buffer->VertexSize, 32u) << "the size of the format";
    EXPECT_EQ(buffer->Flags & ZMBUFFER_CREATED, DWORD(ZMBUFFER_CREATED));
    // The vertex memory starts on a 16-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer->Memory) % 16, 0u);
    EXPECT_EQ(m_Context->GetIndexBufferData(3)->MaxIndexCount, 12u);

    EXPECT_TRUE(m_Context->DeleteObject(3, ZMRASTERIZER_VERTEXBUFFER));
    // A second delete, an index far out of range and a kind of 6 all return FALSE instead of
    // reaching into a table.
    EXPECT_FALSE(m_Context->DeleteObject(3, ZMRASTERIZER_VERTEXBUFFER));
    EXPECT_FALSE(m_Context->DeleteObject(100000, ZMRASTERIZER_VERTEXBUFFER));
    EXPECT_FALSE(m_Context->DeleteObject(3, 6));
    EXPECT_NE(m_Context->GetIndexBufferData(3), nullptr);
    // Kinds are flags here, so one call can empty several tables.
    EXPECT_TRUE(m_Context->FlushObjects(ZMRASTERIZER_VERTEXBUFFER | ZMRASTERIZER_INDEXBUFFER));
    EXPECT_EQ(m_Context->GetObjectCount(ZMRASTERIZER_VERTEXBUFFER), 0);
    EXPECT_EQ(m_Context->GetObjectCount(ZMRASTERIZER_INDEXBUFFER), 0);
    EXPECT_EQ(m_Context->GetVertexBufferData(4), nullptr);
}

// Format 0x2 is a position alone, 12 bytes a vertex, so a lock from vertex 4 starts 48 bytes in. A
// range is accepted when start plus count does not pass the buffer's size.
TEST_F(BaseContext, BufferLocksStayInsideTheBuffer) {
    ZMVertexBufferDesc vertices;
    vertices.VertexFormat = 0x2;
    vertices.MaxVertexCount = 10;
    ZMIndexBufferDesc indices;
    indices.MaxIndexCount = 6;
    ASSERT_TRUE(m_Context->CreateObject(1, ZMRASTERIZER_VERTEXBUFFER, &vertices));
    ASSERT_TRUE(m_Context->CreateObject(1, ZMRASTERIZER_INDEXBUFFER, &indices));
    BYTE *memory = m_Context->GetVertexBufferData(1)->Memory;
    // 4 + 6 is exactly the ten vertices. With 7 the range ends at 11 and is refused, and so is a
    // start of 11 even for no vertices.
    EXPECT_EQ(m_Context->LockVertexBuffer(1, 4, 6, 0), memory + 4 * 12);
    EXPECT_EQ(m_Context->LockVertexBuffer(1, 4, 7, 0), nullptr);
    EXPECT_EQ(m_Context->LockVertexBuffer(1, 11, 0, 0), nullptr);
    EXPECT_EQ(m_Context->LockVertexBuffer(2, 0, 1, 0), nullptr);
    EXPECT_TRUE(m_Context->UnlockVertexBuffer(1));
    EXPECT_FALSE(m_Context->UnlockVertexBuffer(2));
    // The offset counts indices, not bytes: the pointer moves by two WORDs. 2 + 4 fills the six
    // indices, 2 + 5 does not fit.
    EXPECT_EQ(m_Context->LockIndexBuffer(1, 2, 4, 0), m_Context->GetIndexBufferData(1)->Memory + 2);
    EXPECT_EQ(m_Context->LockIndexBuffer(1, 2, 5, 0), nullptr);
    // Vertices 8 to 10 pass the end of ten, and in the next call indices 4 to 6 pass the end of
    // six.
    EXPECT_FALSE(m_Context->DrawPrimitiveVB(YXPRIMITIVE_POINTLIST, 1, 8, 3));
    EXPECT_FALSE(m_Context->DrawPrimitiveVBIB(YXPRIMITIVE_TRIANGLELIST, 1, 1, 0, 3, 4, 3));

    YxPrimitiveData data;
    // The vertex count goes in through the structure: the caller sets it, and the lock fills in
    // the flags, pointers and strides for that many vertices.
    data.VertexCount = 2;
    ASSERT_TRUE(m_Context->LockVertexBufferData(1, 3, &data, 0));
    EXPECT_EQ(data.VertexCount, 2);
    EXPECT_EQ(data.Flags, DWORD(YXVD_POSITIONS));
    // Vertex 3 times 12 bytes. With a count of 8 further down, 3 + 8 = 11 passes the end and the
    // lock is refused.
    EXPECT_EQ(data.Positions.Ptr, memory + 36);
    EXPECT_EQ(data.Positions.Stride, 12);
    data.VertexCount = 8;
    EXPECT_FALSE(m_Context->LockVertexBufferData(1, 3, &data, 0));
}

// ---------------------------------------------------------------------------
// The recording rasterizer

ZMRecordingDriverScript Script() {
    ZMRecordingDriverScript script;
    script.name = "Mesa (OpenGL)";
    script.hardware = TRUE;
    script.driverIndex = 3;
    script.caps3D.MaxTextureWidth = 2048;
    script.caps2D.Family = 1;
    script.modes = {{800, 600, 32, 0}, {800, 600, 16, 60}};
    script.textureFormats = {_32_ARGB8888, _16_RGB565};
    return script;
}

// Starts a scripted rasterizer and creates a 640 x 480 context on its first driver. The log is
// cleared last, so each test begins without the calls of the set-up.
class RecordingContext : public ::testing::Test {
protected:
    RecordingContext() : m_Rasterizer(&m_Log, {Script()}) {
        m_Rasterizer.Start(nullptr);
        m_Context = m_Rasterizer.GetDriver(0)->CreateContext();
        m_Context->Create(nullptr, 0, 0, 640, 480, 32, FALSE, 0, 24, 8);
        m_Log.Clear();
    }

    // Creates a vertex buffer of the format holding count vertices whose floats count up from 1.
    DWORD FilledBuffer(DWORD iFormat, int iCount) {
        const DWORD index = m_Rasterizer.CreateObjectIndex(ZMRASTERIZER_VERTEXBUFFER);
        ZMVertexBufferDesc desc;
        desc.VertexFormat = iFormat;
        desc.MaxVertexCount = DWORD(iCount);
        EXPECT_TRUE(m_Context->CreateObject(index, ZMRASTERIZER_VERTEXBUFFER, &desc));
        const ZMVertexBufferDesc *buffer = m_Context->GetVertexBufferData(index);
        float *floats = static_cast<float *>(m_Context->LockVertexBuffer(index, 0, iCount, YXLOCK_DISCARD));
        // With n floats in a vertex, float f of vertex v is v * n + f + 1. A test can therefore
        // work out which vertex and component a value came from.
        for (DWORD i = 0; i < buffer->VertexSize * iCount / 4; ++i)
            floats[i] = float(i + 1);
        m_Context->UnlockVertexBuffer(index);
        return index;
    }

    // Stands before the rasterizer because its address is passed to it, and because the rasterizer
    // still logs its own destruction: the log has to be destroyed after it.
    ZMRasterizerCallLog m_Log;
    ZMRecordingRasterizer m_Rasterizer;
    ZMRasterizerContext *m_Context;
};

TEST_F(RecordingContext, DriversAreWhatTheScriptSays) {
    // Start has already run in the fixture, so the driver is complete when it is read here.
    const ZMRasterizerDriver &driver = *m_Rasterizer.GetDriver(0);
    EXPECT_STREQ(driver.m_Desc.CStr(), "Mesa (OpenGL)");
    EXPECT_TRUE(driver.m_Hardware);
    EXPECT_TRUE(driver.m_CapsUpToDate);
    EXPECT_EQ(driver.m_Owner, &m_Rasterizer);
    EXPECT_EQ(driver.m_DriverIndex, 3u);
    EXPECT_EQ(driver.m_3DCaps.MaxTextureWidth, 2048u);
    EXPECT_EQ(driver.m_2DCaps.Family, 1u);
    ASSERT_EQ(driver.m_DisplayModes.Size(), 2);
    EXPECT_EQ(driver.m_DisplayModes[1].Bpp, 16);
    EXPECT_EQ(driver.m_DisplayModes[1].RefreshRate, 60);
    ASSERT_EQ(driver.m_TextureFormats.Size(), 2);
    const YxImageDesc &argb = driver.m_TextureFormats[0]->Format;
    EXPECT_EQ(argb.Size, 52);
    EXPECT_EQ(argb.BitsPerPixel, 32);
    EXPECT_EQ(argb.AlphaMask, 0xFF000000u);
    // Converts the description back to the format it was made from, which checks the masks and
    // depth together.
    EXPECT_EQ(YxImageDescToPixelFormat(driver.m_TextureFormats[1]->Format), _16_RGB565);
    EXPECT_EQ(driver.m_TextureFormats[1]->Flags, DWORD(ZMTEXTUREFORMAT_USABLE));
}

// The log must hold copies of what the pointers and references led to at the time of the call,
// since callers reuse or change their records afterwards.
TEST_F(RecordingContext, LogsEveryOperationInOrderWithCopiesOfItsRecords) {
    YxMatrix view;
    view.SetIdentity();
    view[3].z = 9.0f;
    YxLightParams light;
    light.Range = 3.0f;
    YxMaterialParams material;
    material.SpecularPower = 8.0f;
    YxViewportParams viewport;
    viewport.Height = 480;
    EXPECT_TRUE(m_Context->BeginScene());
    EXPECT_TRUE(m_Context->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, 0xFF102030, 1.0f, 0, 0, nullptr));
    EXPECT_TRUE(m_Context->SetTransformMatrix(YXTRANSFORM_VIEW, view));
    EXPECT_TRUE(m_Context->SetLight(2, &light));
    EXPECT_TRUE(m_Context->EnableLight(2, TRUE));
    EXPECT_TRUE(m_Context->SetMaterial(&material));
    EXPECT_TRUE(m_Context->SetViewport(&viewport));
    EXPECT_TRUE(m_Context->EndScene());
    EXPECT_TRUE(m_Context->BackToFront());
    // Changed after the calls and before the log is read. An entry that merely pointed at these
    // variables would now show 0 instead of 9 and 3.
    view[3].z = 0.0f;
    light.Range = 0.0f;
    EXPECT_EQ(m_Log.Names(), (std::vector<std::string>{"BeginScene", "Clear", "SetTransformMatrix",
                                                       "SetLight", "EnableLight", "SetMaterial",
                                                       "SetViewport", "EndScene", "BackToFront"}));
    const std::vector<ZMRasterizerCall> &calls = m_Log.GetCalls();
    // Entries are numbered in call order, so 1 is Clear, 2 SetTransformMatrix, 3 SetLight, 5
    // SetMaterial and 6 SetViewport.
    EXPECT_EQ(calls[1].args[0], DWORD(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH));
    EXPECT_EQ(calls[1].args[1], 0xFF102030u);
    EXPECT_EQ(calls[2].args[0], DWORD(YXTRANSFORM_VIEW));
    EXPECT_EQ(calls[2].matrix[3].z, 9.0f);
    EXPECT_EQ(calls[3].light.Range, 3.0f);
    EXPECT_EQ(calls[5].material.SpecularPower, 8.0f);
    EXPECT_EQ(calls[6].viewport.Height, 480);
    for (const ZMRasterizerCall &call : calls)
        EXPECT_EQ(call.receiver, m_Context);
    // It behaves as the base: what it was given is kept.
    EXPECT_EQ(m_Context->GetViewMatrix()[3].z, 9.0f);
    EXPECT_EQ(m_Context->GetLight(2)->Range, 3.0f);
}

// A failure is set by operation name and lasts until SucceedOn lifts it. Other operations are not
// affected, and the failed call is still logged, with its result.
TEST_F(RecordingContext, ATestMakesADeviceOperationFail) {
    m_Log.FailOn("BackToFront");
    EXPECT_FALSE(m_Context->BackToFront());
    EXPECT_FALSE(m_Log.Last("BackToFront")->result);
    EXPECT_TRUE(m_Context->Clear(YXCLEAR_BACKBUFFER, 0, 1.0f, 0, 0, nullptr));
    m_Log.SucceedOn("BackToFront");
    EXPECT_TRUE(m_Context->BackToFront());
}

// Both sets of the same value return TRUE, so the result cannot tell a real change from a cached
// one. The reachedDevice field of the log can, which lets tests look for redundant state changes.
TEST_F(RecordingContext, StateSetsSayWhetherTheyReachedTheDevice) {
    EXPECT_TRUE(m_Context->SetRenderState(YXRENDERSTATE_ALPHABLENDENABLE, 1));
    EXPECT_TRUE(m_Log.Last("SetRenderState")->reachedDevice);
    EXPECT_TRUE(m_Context->SetRenderState(YXRENDERSTATE_ALPHABLENDENABLE, 1));
    EXPECT_FALSE(m_Log.Last("SetRenderState")->reachedDevice);
    EXPECT_TRUE(m_Context->SetTextureStageState(1, YXTSS_COLOROP, 4));
    EXPECT_TRUE(m_Log.Last("SetTextureStageState")->reachedDevice);
    // Above the last state, 255, so it is refused even on a recording device.
    EXPECT_FALSE(m_Context->SetRenderState(300, 1));
}

// Stages 0 and 2 are touched, so 0, 1 and 2 are reset, including stage 1, which was skipped.
TEST_F(RecordingContext, DisablingStagesResetsEveryStageUpToTheHighestTouched) {
    m_Context->SetTextureStageState(0, YXTSS_COLOROP, 4);
    m_Context->SetTextureStageState(2, YXTSS_COMBINEPRESET, 0x12);
    m_Log.Clear();
    EXPECT_EQ(m_Context->DisableTextureStages(), 2);
    std::vector<std::vector<DWORD>> textures, states;
    for (const ZMRasterizerCall &call : m_Log.GetCalls()) {
        if (call.name == "SetTexture")
            textures.push_back(call.args);
        if (call.name == "SetTextureStageState")
            states.push_back(call.args);
    }
    // Logged arguments are texture first, then stage: texture 0 is set on each of the three
    // stages.
    EXPECT_EQ(textures, (std::vector<std::vector<DWORD>>{{0, 0}, {0, 1}, {0, 2}}));
    std::vector<std::vector<DWORD>> expected;
    for (DWORD stage = 0; stage < 3; ++stage) {
        expected.push_back({stage, YXTSS_COMBINEPRESET, 0});
        expected.push_back({stage, YXTSS_TEXTURETRANSFORMFLAGS, 0});
        // The coordinate index goes back to the stage's own number, not to 0. For stage 2 the
        // three entries end in 0, 0 and 2.
        expected.push_back({stage, YXTSS_TEXCOORDINDEX, stage});
    }
    EXPECT_EQ(states, expected);
    // The reset also forgets which stages were touched, so a second call has nothing left to do.
    EXPECT_EQ(m_Context->DisableTextureStages(), -1);
}

// DrawPrimitiveVB turns the buffer range into primitive data and passes it to DrawPrimitive, so
// both names are logged and the vertices can be read from the second entry.
TEST_F(RecordingContext, ADrawOfABufferReachesDrawPrimitiveWithACopyOfItsVertices) {
    const DWORD buffer = FilledBuffer(0x112, 6);
    m_Log.Clear();
    EXPECT_TRUE(m_Context->DrawPrimitiveVB(YXPRIMITIVE_TRIANGLESTRIP, buffer, 2, 4));
    EXPECT_EQ(m_Log.Names(), (std::vector<std::string>{"DrawPrimitiveVB", "DrawPrimitive"}));
    const ZMRasterizerCall &draw = *m_Log.Last("DrawPrimitive");
    EXPECT_EQ(draw.args[0], DWORD(YXPRIMITIVE_TRIANGLESTRIP));
    EXPECT_EQ(draw.vertices.count, 4);
    // The flags follow from format 0x112, plus the clip flag, which comes from the clipping render
    // state being on by default.
    EXPECT_EQ(draw.vertices.flags, DWORD(YXVD_POSITIONS | YXVD_NORMALS | YXVD_TEXCOORDS1 | YXVD_CLIP));
    const YxPrimitiveData data = draw.vertices.Data();
    float first;
    memcpy(&first, data.Positions.Ptr, 4);
    // Drawing starts at vertex 2 and a vertex has 8 floats, so the first value is 17.
    EXPECT_EQ(first, float(2 * 8 + 1)) << "the third vertex of the buffer";
    float u;
    memcpy(&u, static_cast<BYTE *>(data.TexCoords[0].Ptr) + 3 * data.TexCoords[0].Stride, 4);
    // The fourth vertex drawn is vertex 5 of the buffer. Six floats of position and normal come
    // before u, which makes 5 * 8 + 6 + 1 = 47.
    EXPECT_EQ(u, float(5 * 8 + 6 + 1));

    m_Context->SetRenderState(YXRENDERSTATE_CLIPPING, 0);
    EXPECT_TRUE(m_Context->DrawPrimitiveVB(YXPRIMITIVE_POINTLIST, buffer, 0, 6));
    EXPECT_EQ(m_Log.Last("DrawPrimitive")->vertices.flags & YXVD_CLIP, 0u);
}

// The draw starts at index 2 and takes three, so the log must hold 0, 1 and 2. The two leading
// nines lie outside the four vertices and the final 3 is beyond the count; none of these may be
// handed on.
TEST_F(RecordingContext, AnIndexedDrawHandsOnTheIndicesFromTheFirstOne) {
    const DWORD vertices = FilledBuffer(0x2, 4);
    const DWORD indices = m_Rasterizer.CreateObjectIndex(ZMRASTERIZER_INDEXBUFFER);
    ZMIndexBufferDesc desc;
    desc.MaxIndexCount = 6;
    ASSERT_TRUE(m_Context->CreateObject(indices, ZMRASTERIZER_INDEXBUFFER, &desc));
    WORD *memory = m_Context->LockIndexBuffer(indices, 0, 6, 0);
    const WORD values[6] = {9, 9, 0, 1, 2, 3};
    memcpy(memory, values, sizeof(values));
    EXPECT_TRUE(m_Context->DrawPrimitiveVBIB(YXPRIMITIVE_TRIANGLELIST, vertices, indices, 0, 4, 2, 3));
    EXPECT_EQ(m_Log.Last("DrawPrimitive")->vertices.indices, (std::vector<WORD>{0, 1, 2}));
}

// Follows a texture from creation to release. Until it exists in the context, and again after its
// index is released, setting or loading it fails.
TEST_F(RecordingContext, TexturesAreMadeByTheRecordingDevice) {
    const DWORD index = m_Rasterizer.CreateObjectIndex(ZMRASTERIZER_TEXTURE);
    ZMTextureDesc desc;
    desc.Format.Width = 64;
    desc.Format.Height = 16;
    // Five levels are asked for, but the device makes the full chain of the longer side: 64 halves
    // down to 1 in seven levels.
    desc.MipMapCount = 5;
    EXPECT_FALSE(m_Context->SetTexture(index, 0));
    ASSERT_TRUE(m_Context->CreateObject(index, ZMRASTERIZER_TEXTURE, &desc));
    const ZMTextureDesc *texture = m_Context->GetTextureData(index);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->MipMapCount, 7u) << "64, 32, 16, 8, 4, 2 and 1";
    EXPECT_EQ(texture->Flags & ZMTEXTURE_CREATED, DWORD(ZMTEXTURE_CREATED));
    EXPECT_EQ(texture->Format.Size, 52);
    EXPECT_TRUE(m_Context->SetTexture(index, 0));
    YxImageDesc image;
    EXPECT_TRUE(m_Context->LoadTexture(index, image));
    // Released at the rasterizer, not at the context, and the context's texture disappears with
    // it.
    EXPECT_TRUE(m_Rasterizer.ReleaseObjectIndex(index, ZMRASTERIZER_TEXTURE));
    EXPECT_EQ(m_Context->GetTextureData(index), nullptr);
    EXPECT_FALSE(m_Context->LoadTexture(index, image));
    // A count of 1 means the base level alone and is stored as 0, so a nonzero count always stands
    // for a real chain.
    desc.MipMapCount = 1;
    ASSERT_TRUE(m_Context->CreateObject(index, ZMRASTERIZER_TEXTURE, &desc));
    EXPECT_EQ(m_Context->GetTextureData(index)->MipMapCount, 0u) << "one level is no chain";
}

// Create keeps the size and then calls UpdateObjectArrays itself, which is why a single call
// leaves two names in the log.
TEST_F(RecordingContext, CreateStoresTheSurfaceAndSizesTheTables) {
    m_Log.Clear();
    EXPECT_TRUE(m_Context->Create(nullptr, 10, 20, 800, 600, 16, TRUE, 60, 16, 0));
    EXPECT_EQ(m_Context->GetWidth(), 800);
    EXPECT_EQ(m_Context->GetHeight(), 600);
    EXPECT_EQ(m_Log.Names(), (std::vector<std::string>{"Create", "UpdateObjectArrays"}));
    EXPECT_TRUE(m_Context->Resize(0, 0, 320, 240, 1));
    EXPECT_EQ(m_Context->GetWidth(), 320);
    // With a last argument of 2 the call succeeds but the size is left alone: the width stays 320
    // instead of becoming 1.
    EXPECT_TRUE(m_Context->Resize(0, 0, 1, 1, 2));
    EXPECT_EQ(m_Context->GetWidth(), 320);
}

// An operation that the recording context does not answer itself is still logged with its
// arguments, and FailOn works on getters too: GetVertexBufferData then returns null.
TEST_F(RecordingContext, OperationsAnsweredByTheBaseAreLoggedToo) {
    EXPECT_FALSE(m_Context->Reserved5(1, 2, 3, 4));
    EXPECT_EQ(m_Log.Last("Reserved5")->args, (std::vector<DWORD>{1, 2, 3, 4}));
    int textures = -1, sprites = -1;
    float textureBytes = -1, spriteBytes = -1;
    EXPECT_EQ(m_Context->GetSurfacesVideoMemoryOccupation(&textures, &sprites, &textureBytes, &spriteBytes),
              0.0f);
    EXPECT_EQ(textures + sprites, 0);
    EXPECT_EQ(textureBytes + spriteBytes, 0.0f);
    const DWORD buffer = FilledBuffer(0x2, 2);
    EXPECT_NE(m_Context->GetVertexBufferData(buffer), nullptr);
    EXPECT_TRUE(m_Log.Last("GetVertexBufferData")->result);
    m_Log.FailOn("GetVertexBufferData");
    EXPECT_EQ(m_Context->GetVertexBufferData(buffer), nullptr);
    EXPECT_FALSE(m_Log.Last("GetVertexBufferData")->result);
    m_Log.Clear();
    // The lookup is still set to fail at this point. The draw succeeds because it does not go
    // through the logged getter, which is also why that name is absent from the list below.
    EXPECT_TRUE(m_Context->DrawPrimitiveVB(YXPRIMITIVE_POINTLIST, buffer, 0, 2))
        << "the base finds its own objects";
    EXPECT_EQ(m_Log.Names(), (std::vector<std::string>{"DrawPrimitiveVB", "DrawPrimitive"}));
}

// Takes the path through ZMRasterizerInfo: Prepare leaves the log and the scripts for the next
// CreateRasterizer, which builds one driver for each script and starts the rasterizer.
TEST(RecordingRasterizerInfo, CreatesAStartedRasterizerWithTheEngineLock) {
    ZMRasterizerCallLog log;
    ZMRecordingRasterizer::Prepare(&log, {Script(), Script()});
    ZMRasterizerInfo info;
    ZMRecordingRasterizer::FillInfo(&info);
    YxMutex lock;
    ZMRasterizer *rasterizer = info.CreateRasterizer(nullptr, &lock);
    ASSERT_NE(rasterizer, nullptr);
    EXPECT_EQ(rasterizer->GetDriverCount(), 2);
    EXPECT_EQ(rasterizer->GetEngineLock(), &lock);
    info.CloseRasterizer(rasterizer);
    // Closing comes before destruction. The log outlives the rasterizer here, so even the last
    // entry can be read.
    EXPECT_EQ(log.Names(), (std::vector<std::string>{"Start", "Close", "Destroyed"}));
    log.FailOn("Start");
    // When Start fails, the caller gets null and no half-started rasterizer to close.
    EXPECT_EQ(info.CreateRasterizer(nullptr, nullptr), nullptr);
    // What Prepare stores outlasts this test while the log is a local variable, so the stored
    // pointer has to be cleared before the log goes away.
    ZMRecordingRasterizer::Prepare(nullptr, {});
}

} // namespace
