/*
 * Checks a 3D sprite's geometry, modes, drawing, batching, statistics, callbacks, picking and
 * saving against values worked out in the tests. Sprites and materials come from the context of a
 * recording engine, and the rasterizer calls made by Render land in its log, where the tests count
 * and inspect them. The log is therefore cleared after the setup and just before the Render calls
 * to be counted. A test that renders the same sprite again first takes off its
 * YX_MOVEABLE_EXTENTSUPTODATE flag, so that the extents are worked out anew. googletest builds a
 * new fixture for each test, so no engine state passes from one to the next.
 */
#include "render/entities/ZMSprite3D.h"

#include "engine/core/ZMContext.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/render/ZMRecordingRenderContext.h"
#include "foundation/math/YxQuaternion.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/tests/ZMBusyCallBack.h"
#include "render/meshes/ZMMeshKernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Wraps the recording engine and creates objects through its context by class id. The static casts
// are unchecked, so the id and the type in each helper must agree.
class Sprites3D : public ::testing::Test {
protected:
    ZMContext &Context() { return m_Engine.Context(); }
    ZM2_3D::ZMRenderContext *RenderContext() { return m_Engine.RenderContext(); }
    ZMSprite3D *NewSprite(const char *iName = "Sprite") {
        return static_cast<ZMSprite3D *>(Context().CreateObject(ZMCID_SPRITE3D, iName));
    }
    ZMMaterial *NewMaterial() {
        return static_cast<ZMMaterial *>(Context().CreateObject(ZMCID_MATERIAL, "Mat"));
    }
    // A viewpoint looking along a tilted direction, so that the modes differ.
    ZM3dEntity *TiltedViewpoint() {
        ZM3dEntity *viewpoint = RenderContext()->GetViewpoint();
        YxMatrix view;
        YxQuaternion(Normalize(YxVector(0.3f, 1.0f, 0.2f)), 0.9f).ToMatrix(view);
        // Row 3 of the matrix is the position. It is written after ToMatrix, so the conversion
        // can't overwrite it.
        view[3].x = 1;
        view[3].y = 2;
        view[3].z = -20;
        viewpoint->SetWorldMatrix(view);
        return viewpoint;
    }

    ZMRecordingRenderContext m_Engine;
};

// Rows 0 to 2 are the x, y and z axes of a matrix and row 3 is its position; the fourth component
// is dropped.
YxVector Row(const YxMatrix &m, int i) {
    return YxVector(m[i].x, m[i].y, m[i].z);
}

// The tolerance is absolute, which suits the small coordinates used here. Values that must come
// through unchanged are compared with EXPECT_EQ instead.
void ExpectNear(const YxVector &a, const YxVector &b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

// TRUE asks for the box in the sprite's own space, FALSE for the one in world space. Exact
// comparison works because the sizes and offsets used give results that floats hold exactly.
void ExpectBox(ZMSprite3D *iSprite, const YxVector &iMin, const YxVector &iMax) {
    const YxBbox &box = iSprite->GetBoundingBox(TRUE);
    EXPECT_EQ(box.Min, iMin);
    EXPECT_EQ(box.Max, iMax);
}

} // namespace

TEST_F(Sprites3D, TheRectangleFollowsSizeAndOffset) {
    ZMSprite3D *sprite = NewSprite();
    EXPECT_EQ(sprite->GetClassID(), ZMCID_SPRITE3D);
    ExpectBox(sprite, YxVector(-1, -1, 0), YxVector(1, 1, 0));
    // Starting from 9 shows that GetUVMapping really writes the four values.
    YxRect uv(9, 9, 9, 9);
    sprite->GetUVMapping(uv);
    EXPECT_TRUE(uv.left == 0 && uv.top == 0 && uv.right == 1 && uv.bottom == 1);
    EXPECT_EQ(sprite->GetMode(), YXSPRITE3D_BILLBOARD);
    EXPECT_FALSE(sprite->NeedsRendering()) << "no material";

    // The offset counts in half sizes: an edge lies at (offset - 1) / 2 * size, the opposite one a
    // full size further. Offset 1 with size 2 gives 0 to 2 instead of -1 to 1.
    sprite->SetOffset(Yx2DVector(1, 1));
    ExpectBox(sprite, YxVector(0, 0, 0), YxVector(2, 2, 0));
    Yx2DVector size;
    sprite->GetSize(size);
    EXPECT_TRUE(size.x == 2 && size.y == 2);
    // The offset of 1 is kept and applied to the new size, so the lower corner stays at 0 and the
    // upper one moves to (4, 2).
    sprite->SetSize(Yx2DVector(4, 2));
    ExpectBox(sprite, YxVector(0, 0, 0), YxVector(4, 2, 0));
    // An inverted box, minimum above maximum. The call still returns TRUE, but the sprite's box
    // doesn't take it over.
    YxBbox user(YxVector(9, 9, 9), YxVector(-9, -9, -9));
    EXPECT_TRUE(sprite->SetBoundingBox(&user, TRUE));
    ExpectBox(sprite, YxVector(0, 0, 0), YxVector(4, 2, 0)); // the box is the rectangle

    sprite->SetPosition(10.0f, 0.0f, 0.0f);
    const YxBbox &world = sprite->GetBoundingBox(FALSE);
    EXPECT_EQ(world.Min, YxVector(10, 0, 0));
    EXPECT_EQ(world.Max, YxVector(14, 2, 0));
}

TEST_F(Sprites3D, TheModesTurnTheSpriteTowardsTheViewpoint) {
    ZM3dEntity *viewpoint = TiltedViewpoint();
    const YxMatrix &view = viewpoint->GetWorldMatrix();
    // These are copies of the viewpoint's y and z axes, from which the expected axes below are
    // built.
    const YxVector up = Row(view, 1), dir = Row(view, 2);
    // Billboard takes over the viewpoint's three axes. XROTATE keeps x fixed, takes z as x cross
    // the viewpoint's up, then y as z cross x. YROTATE keeps y fixed, takes x as y cross the
    // viewing direction, then z as x cross y. For a direction of (0.6, 0, 0.8), YROTATE gives x =
    // (0.8, 0, -0.6) and z = (0.6, 0, 0.8). Normalizing is needed because dropping a component
    // shortens the vector.
    struct Case {
        YXSPRITE3D_TYPE mode;
        YxVector rows[3];
    } cases[] = {
        {YXSPRITE3D_BILLBOARD, {Row(view, 0), up, dir}},
        {YXSPRITE3D_XROTATE,
         {YxVector(1, 0, 0),
          Normalize(
              YxVector(0, Normalize(YxVector(0, -up.z, up.y)).z, -Normalize(YxVector(0, -up.z, up.y)).y)),
          Normalize(YxVector(0, -up.z, up.y))}},
        {YXSPRITE3D_YROTATE,
         {Normalize(YxVector(dir.z, 0, -dir.x)), YxVector(0, 1, 0),
          Normalize(YxVector(-Normalize(YxVector(dir.z, 0, -dir.x)).z, 0,
                             Normalize(YxVector(dir.z, 0, -dir.x)).x))}},
    };
    // The three turning modes must replace this rotation, while the orientable sprite further down
    // must keep it.
    const YxQuaternion own(YxVector(0, 0, 1), 0.5f);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        ZMSprite3D *sprite = NewSprite();
        sprite->SetMaterial(NewMaterial());
        sprite->SetQuaternion(&own);
        // The expected rows have length 1, so a scale of 3 that survived the turning would fail
        // the comparison.
        sprite->SetScale(3.0f, 3.0f, 3.0f);
        sprite->SetPosition(1.0f, 2.0f, 5.0f);
        sprite->SetMode(c.mode);
        // The visibility check itself turns the sprite, without any drawing, so the world matrix
        // must be read after it.
        sprite->IsInViewFrustrum(RenderContext(), 0);
        const YxMatrix &world = sprite->GetWorldMatrix();
        for (int row = 0; row < 3; ++row)
            ExpectNear(Row(world, row), c.rows[row]);
        EXPECT_EQ(Row(world, 3), YxVector(1, 2, 5)) << "the position stays";
        EXPECT_TRUE(sprite->GetMoveableFlags() & YX_MOVEABLE_EXTENTSUPTODATE);
    }
    ZMSprite3D *orientable = NewSprite();
    orientable->SetQuaternion(&own);
    orientable->SetMode(YXSPRITE3D_ORIENTABLE);
    // A copy, not a reference: a reference would compare the matrix with itself after the call and
    // could never fail.
    const YxMatrix before = orientable->GetWorldMatrix();
    orientable->IsInViewFrustrum(RenderContext(), 0);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(Row(orientable->GetWorldMatrix(), row), Row(before, row));
}

TEST_F(Sprites3D, AnImmediateSpriteDrawsOneFanOfItsCorners) {
    ZMMaterial *material = NewMaterial();
    material->SetDiffuse(YxColor(1.0f, 0.5f, 0.0f, 1.0f));
    ZMSprite3D *sprite = NewSprite();
    sprite->SetMaterial(material);
    sprite->SetMode(YXSPRITE3D_ORIENTABLE);
    const YxQuaternion turn(Normalize(YxVector(1, 2, 3)), 0.7f);
    sprite->SetQuaternion(&turn);
    sprite->SetScale(2.0f, 0.5f, 1.0f);
    sprite->SetPosition(0.5f, -0.25f, 10.0f);
    sprite->SetOffset(Yx2DVector(0.5f, -1.0f));
    sprite->SetSize(Yx2DVector(3.0f, 1.5f));
    sprite->SetUVMapping(YxRect(0.1f, 0.2f, 0.7f, 0.9f));
    // Drops the calls made during the setup, so that the count below covers this Render alone.
    m_Engine.Log().Clear();
    EXPECT_TRUE(sprite->Render(RenderContext(), 0));
    ASSERT_EQ(m_Engine.Log().Count("DrawPrimitive"), 1);
    const ZMRasterizerCall *draw = m_Engine.Log().Last("DrawPrimitive");
    EXPECT_EQ(draw->args[0], DWORD(YXPRIMITIVE_TRIANGLEFAN));
    EXPECT_EQ(draw->vertices.flags, 0x235u);
    EXPECT_EQ(m_Engine.RenderStates()[YXRENDERSTATE_LIGHTING], 0u);
    const ZMRasterizerCall *world = m_Engine.Log().Last("SetTransformMatrix");
    ASSERT_NE(world, nullptr);
    // The vertices already contain the sprite's position, so a world matrix that moved them again
    // would apply it twice.
    EXPECT_EQ(Row(world->matrix, 3), YxVector(0, 0, 0)) << "the corners are in world space";

    const YxMatrix &m = sprite->GetWorldMatrix();
    // Full edge vectors in world space. The matrix rows carry the scale, so x is 3 * 2 = 6 long
    // and y is 1.5 * 0.5 = 0.75.
    const YxVector x = Row(m, 0) * 3.0f, y = Row(m, 1) * 1.5f;
    YxVector corners[4];
    // Bottom-left corner. The factors are (0.5 - 1) / 2 = -0.25 and (-1 - 1) / 2 = -1, so the
    // rectangle reaches from -0.25 to 0.75 of x and from -1 to 0 of y.
    corners[0] = Row(m, 3) + x * ((0.5f - 1) / 2) + y * ((-1.0f - 1) / 2);
    // The order is bottom left, top left, top right, bottom right, which a fan splits into
    // triangles 0, 1, 2 and 0, 2, 3.
    corners[1] = corners[0] + y;
    corners[2] = corners[1] + x;
    corners[3] = corners[0] + x;
    // v grows downwards: the bottom corners get the mapping's bottom, 0.9, and the top corners its
    // top, 0.2.
    const float uvs[4][2] = {{0.1f, 0.9f}, {0.1f, 0.2f}, {0.7f, 0.2f}, {0.7f, 0.9f}};
    YxPrimitiveData data = draw->vertices.Data();
    // Stops the test here on a wrong count, since the loop would otherwise read past the vertices.
    ASSERT_EQ(data.VertexCount, 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The stride counts bytes, so the pointer is moved as a BYTE pointer before it is read as
        // floats.
        const float *p = reinterpret_cast<const float *>(static_cast<const BYTE *>(data.Positions.Ptr) +
                                                         i * data.Positions.Stride);
        ExpectNear(YxVector(p[0], p[1], p[2]), corners[i]);
        const float *t = reinterpret_cast<const float *>(static_cast<const BYTE *>(data.TexCoords[0].Ptr) +
                                                         i * data.TexCoords[0].Stride);
        EXPECT_EQ(t[0], uvs[i][0]);
        EXPECT_EQ(t[1], uvs[i][1]);
        const DWORD diffuse = *reinterpret_cast<const DWORD *>(static_cast<const BYTE *>(data.Colors.Ptr) +
                                                               i * data.Colors.Stride);
        // The material's diffuse colour packed as ARGB: 0.5 * 255 = 127.5 is cut to 127, or 0x7F,
        // not rounded up to 0x80.
        EXPECT_EQ(diffuse, 0xFFFF7F00u);
    }

    // Empties the list first, so that the one entry found afterwards comes from the next Render.
    RenderContext()->ClearObjectExtents();
    sprite->ModifyMoveableFlags(0, YX_MOVEABLE_EXTENTSUPTODATE);
    sprite->Render(RenderContext(), 1);
    ASSERT_EQ(RenderContext()->GetObjectExtents().Size(), 1) << "extents rebuilt: kept for picking";
    EXPECT_EQ(RenderContext()->GetObjectExtents()[0].Object, sprite);
    EXPECT_LT(RenderContext()->GetObjectExtents()[0].Rect.left,
              RenderContext()->GetObjectExtents()[0].Rect.right);

    sprite->SetMaterial(nullptr);
    m_Engine.Log().Clear();
    sprite->ModifyMoveableFlags(0, YX_MOVEABLE_EXTENTSUPTODATE);
    // A missing material is no error: Render still returns TRUE and simply draws nothing.
    EXPECT_TRUE(sprite->Render(RenderContext(), 0));
    EXPECT_EQ(m_Engine.Log().Count("DrawPrimitive"), 0) << "nothing without material";
}

TEST_F(Sprites3D, BatchingHandsTheSpriteOverByMaterialKey) {
    ZMMaterial *material = NewMaterial();
    ZMSprite3D *sprite = NewSprite(), *bare = NewSprite("Bare");
    sprite->SetMaterial(material);
    // The Z order goes into the group key, 10000 + 7 = 10007, and separates this sprite from the
    // bare one, whose Z order is left as created.
    sprite->SetZOrder(7);
    sprite->SetPosition(0.0f, 0.0f, 10.0f);
    bare->SetPosition(0.0f, 0.0f, 10.0f);
    ZMRenderBatchList &batches = RenderContext()->GetBatchList();
    // Must come before the Render calls: while batching is active they put sprites into the list,
    // and the log stays free of DrawPrimitive.
    batches.Begin(RenderContext());
    m_Engine.Log().Clear();
    sprite->Render(RenderContext(), 0);
    bare->Render(RenderContext(), 0);
    EXPECT_EQ(m_Engine.Log().Count("DrawPrimitive"), 0);
    ASSERT_EQ(batches.GetGroupCount(), 2) << "two priorities";
    ZMBatchPriorityGroup *group = batches.GetGroup(0);
    EXPECT_EQ(group->GetKey(), 10007u);
    ASSERT_EQ(group->GetBatchCount(0), 1);
    ZMMaterialBatch &batch = *group->GetBatch(0, 0);
    const ZMMaterialKey &key = batch.GetKey();
    EXPECT_EQ(key.GetMaterial(), material);
    EXPECT_EQ(key.Format, 0x1C2u);
    // The hash is the material's id XOR the vertex format. Without a material nothing is mixed in,
    // so the bare sprite's hash below is the format itself.
    EXPECT_EQ(key.Hash, material->GetID() ^ 0x1C2u);
    EXPECT_EQ(key.Flags, 0u);
    ASSERT_EQ(batch.GetSmallObjectBufferCount(), 1);
    EXPECT_EQ(batch.GetSmallObjectBuffer(0).ObjectCount, 1) << "the sprite's quad";
    EXPECT_EQ(batches.GetGroup(1)->GetBatch(0, 0)->GetKey().Hash, 0x1C2u) << "without material";

    // A lambda without captures converts to the plain function pointer that the callback needs.
    auto callback = [](ZMRenderContext *, ZMRenderObject *, void *) {};
    sprite->AttachPreRenderCallBack(callback, nullptr, FALSE, TRUE);
    sprite->ModifyMoveableFlags(0, YX_MOVEABLE_EXTENTSUPTODATE);
    sprite->Render(RenderContext(), 0);
    // The batch list still holds the two groups from before, so the sprite's second Render adds a
    // third.
    ASSERT_EQ(batches.GetGroupCount(), 3);
    EXPECT_EQ(batches.GetGroup(2)->GetDirectObjects().Size(), 1) << "a sprite with callbacks draws by itself";
    // Drawing the list also ends batching, as the next line checks.
    batches.Draw(RenderContext());
    EXPECT_FALSE(RenderContext()->IsBatchingActive());
}

TEST_F(Sprites3D, StatisticsLinesTellSkippedAndUnbatchedSprites) {
    ZMMaterial *opaque = NewMaterial(), *transparent = NewMaterial();
    transparent->EnableAlphaBlend(TRUE);
    transparent->SetDestBlend(YXBLEND_INVSRCALPHA);
    // Each case has its own sprite. The one at z = 10 is in view and the one at z = -50 is behind
    // the viewpoint. A line is expected for a sprite that is skipped or drawn by itself; one
    // merged into a batch leaves none.
    struct Case {
        const char *name;
        float z;
        ZMMaterial *material;
        bool batched;
        const char *line; // null: no line
    } cases[] = {
        {"Front", 10.0f, opaque, false, "Front : Not Batched0.000000 ms "},
        {"Behind", -50.0f, opaque, false, "Behind : Skipped0.000000 ms "},
        {"Glass", 10.0f, transparent, false, "Glass (as transparent Object) : Not Batched0.000000 ms "},
        {"Bare", 10.0f, nullptr, false, "Bare : Not Batched0.000000 ms "},
        {"Merged", 10.0f, opaque, true, nullptr},
        {"Away", -50.0f, opaque, true, "Away : Skipped0.000000 ms "},
    };
    // The first flag turns the lines on; the stepping flag presents the picture after each one,
    // which the log shows as BackToFront.
    RenderContext()->SetDebugState(ZM2_3D::ZM_DEBUGRENDER_ON | ZM2_3D::ZM_DEBUGRENDER_STEPOBJECT);
    ZMRenderBatchList &batches = RenderContext()->GetBatchList();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZMSprite3D *sprite = NewSprite(c.name);
        sprite->SetMaterial(c.material);
        sprite->SetPosition(0.0f, 0.0f, c.z);
        // Lines add up over the cases, so the count before Render is also the index of the line
        // that this case adds.
        const int before = RenderContext()->GetDebugLineCount();
        m_Engine.Log().Clear();
        if (c.batched)
            batches.Begin(RenderContext());
        EXPECT_TRUE(sprite->Render(RenderContext(), 0));
        if (c.batched)
            RenderContext()->SetBatchingActive(FALSE);
        ASSERT_EQ(RenderContext()->GetDebugLineCount(), before + (c.line ? 1 : 0));
        EXPECT_EQ(m_Engine.Log().Count("BackToFront"), c.line ? 1 : 0) << "stepping presents after each line";
        if (c.line) {
            // The time reads 0.000000 because sprites are timed in the debug mode, which this test
            // doesn't turn on.
            EXPECT_STREQ(RenderContext()->GetDebugLine(before).CStr(), c.line);
        }
    }
    RenderContext()->SetDebugState(0);
    // It has no material, like the case "Bare", which did get a line; here the cleared debug state
    // alone keeps the line away.
    ZMSprite3D *quiet = NewSprite("Quiet");
    quiet->SetPosition(0.0f, 0.0f, 10.0f);
    const int before = RenderContext()->GetDebugLineCount();
    quiet->Render(RenderContext(), 0);
    EXPECT_EQ(RenderContext()->GetDebugLineCount(), before) << "no lines while statistics are off";
}

// Each callback spends 2 ms; the cycle stopwatches must see at least half of it.
TEST_F(Sprites3D, CallBacksAreTimedAndTheDebugModeTimesTheSprite) {
    ZMSprite3D *sprite = NewSprite("Timed");
    sprite->SetMaterial(NewMaterial());
    sprite->SetPosition(0.0f, 0.0f, 10.0f);
    // The callbacks receive a pointer to this log, so it must live until the last Render.
    ZMBusyCallBackLog log;
    sprite->AttachPreRenderCallBack(ZMBusyPreCallBack, &log);
    sprite->AttachPostRenderCallBack(ZMBusyPostCallBack, &log);
    RenderContext()->SetDebugState(ZM2_3D::ZM_DEBUGRENDER_ON);
    ZMRenderSettings &settings = m_Engine.Manager()->GetSettings();
    for (BOOL debug : {FALSE, TRUE}) {
        SCOPED_TRACE(debug);
        settings.EnableDebugMode = debug;
        log.calls.clear();
        // The callback time keeps adding up over renders, so the check below uses the difference.
        const float callbackTime = RenderContext()->GetCallbackTime();
        sprite->ModifyMoveableFlags(0, YX_MOVEABLE_EXTENTSUPTODATE);
        m_Engine.Log().Clear();
        sprite->Render(RenderContext(), 0);
        // The order counts as well: one call before the drawing and one after it.
        EXPECT_EQ(log.calls, (std::vector<std::string>{"pre", "post"}));
        EXPECT_EQ(m_Engine.Log().Count("DrawPrimitive"), 1);
        // Two callbacks of 2 ms spend 4 ms, and half of that is the limit of 2.
        EXPECT_GE(RenderContext()->GetCallbackTime() - callbackTime, 2.0f);
        const int last = RenderContext()->GetDebugLineCount() - 1;
        ASSERT_GE(last, 0);
        // Starts at -1, so the 0 expected outside the debug mode must really have been read from
        // the line.
        float milliseconds = -1.0f;
        ASSERT_EQ(sscanf(RenderContext()->GetDebugLine(last).CStr(), "Timed : Not Batched%f ms ", &milliseconds),
                  1);
        if (debug) {
            EXPECT_GE(milliseconds, 2.0f) << "the line's time takes the callbacks in";
        } else {
            // Callbacks are timed in both passes, but the time in the sprite's own line stays 0
            // here.
            EXPECT_EQ(milliseconds, 0.0f) << "not measured outside the debug mode";
        }
    }
    settings.EnableDebugMode = 0;
}

// A 2 x 2 texture with pick threshold 128: the bottom-right texel is transparent.
TEST_F(Sprites3D, APickGivesTheTextureCoordinatesAndTransparentTexelsMiss) {
    ZMTexture texture(nullptr, "Pick");
    ZMBitmapData &image = texture.GetBitmapData();
    ASSERT_TRUE(image.CreateImage(2, 2, 32, 0));
    // The last texel, i = 3 at (1, 1), differs from the others in alpha alone, so a miss there
    // can't come from its colour.
    for (int i = 0; i < 4; ++i)
        image.SetPixel(i % 2, i / 2, i == 3 ? 0x00FFFFFF : 0xFFFFFFFF);
    image.SetPickThreshold(128);
    ZMMaterial *material = NewMaterial();
    material->SetTexture(&texture);
    // A pick on the corner gives u = 1 and v = 1. Clamping keeps it at the last texel, where
    // wrapping would lead back to the first, opaque one.
    material->SetTextureAddressMode(YXTEXTURE_ADDRESSCLAMP);
    ZMSprite3D *sprite = NewSprite();
    sprite->SetMaterial(material);
    // Keeps the quad fixed in the plane z = 10, from -1 to 1 in x and y, whatever the viewpoint
    // does.
    sprite->SetMode(YXSPRITE3D_ORIENTABLE);
    sprite->SetPosition(0.0f, 0.0f, 10.0f);
    sprite->SetUVMapping(YxRect(0, 0, 1, 1));

    // At a hit, u = (x + 1) / 2 and v = (1 - y) / 2, so (0.5, -0.5) gives 0.75 and 0.75. The
    // second and third cases share one ray and differ in whether alpha counts. The misses after
    // them are a segment that ends at z = 5 before the plane, a ray at x = 1.5 beside the quad,
    // and a ray parallel to it.
    struct Case {
        YxVector from, to;
        ZM_RAYINTERSECTION options;
        int hits;
        float u, v;
    } cases[] = {
        {{-1, 1, 0}, {-1, 1, 20}, ZMRAYINTERSECTION_DEFAULT, 1, 0, 0},
        {{1, -1, 0}, {1, -1, 20}, ZMRAYINTERSECTION_DEFAULT, 0, 0, 0},
        {{1, -1, 0}, {1, -1, 20}, ZMRAYINTERSECTION_IGNOREALPHA, 1, 1, 1},
        {{0.5f, -0.5f, 0}, {0.5f, -0.5f, 20}, ZMRAYINTERSECTION_SEGMENT, 1, 0.75f, 0.75f},
        {{0.5f, 0.5f, 0}, {0.5f, 0.5f, 5}, ZMRAYINTERSECTION_SEGMENT, 0, 0, 0},
        {{1.5f, 0.5f, 0}, {1.5f, 0.5f, 20}, ZMRAYINTERSECTION_IGNOREALPHA, 0, 0, 0},
        {{0.5f, 0.5f, 0}, {1.5f, 0.5f, 0}, ZMRAYINTERSECTION_IGNOREALPHA, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from.x + c.to.z);
        YxIntersectionDesc desc;
        EXPECT_EQ(sprite->RayIntersection(&c.from, &c.to, &desc, nullptr, c.options), c.hits);
        // The description is compared for hits alone; a miss has no values to expect.
        if (!c.hits)
            continue;
        EXPECT_EQ(desc.Object, sprite);
        EXPECT_NEAR(desc.TexU, c.u, 1e-4f);
        EXPECT_NEAR(desc.TexV, c.v, 1e-4f);
        // Measured in world units from the start of the ray: 10, not the fraction 0.5 of the 20
        // units between the two points.
        EXPECT_NEAR(desc.Distance, 10.0f, 1e-4f);
        EXPECT_EQ(desc.IntersectionNormal, YxVector(0, 0, -1));
        EXPECT_EQ(desc.FaceIndex, 0);
    }
    // The ray that missed in the second case. Texture coordinates come with the description, so
    // passing none leaves the plain test against the quad, and the transparent texel counts as a
    // hit.
    const YxVector from(1, -1, 0), to(1, -1, 20);
    EXPECT_EQ(sprite->RayIntersection(&from, &to, nullptr), 1) << "without a description no texel test";
    // The texture is a local object and the material outlives it, so the material must let go of
    // it before the test returns.
    material->SetTexture(nullptr);
}

TEST_F(Sprites3D, TheChunkRestoresModeSizeOffsetMappingAndMaterial) {
    ZMMaterial *material = NewMaterial();
    ZMSprite3D *sprite = NewSprite();
    sprite->SetMaterial(material);
    sprite->SetMode(YXSPRITE3D_YROTATE);
    sprite->SetOffset(Yx2DVector(1, -1));
    sprite->SetSize(Yx2DVector(6, 4));
    sprite->SetUVMapping(YxRect(0.25f, 0.5f, 0.75f, 1.0f));
    // The caller owns the chunk returned by Save; Load below borrows it through get().
    std::unique_ptr<ZMStateChunk> chunk(sprite->Save(nullptr, 0xFFFFFFFF));
    ASSERT_EQ(chunk->GetChunkClassID(), ZMCID_SPRITE3D);
    // A new sprite starts with other values for mode, size, offset and mapping, so the values
    // checked below must come from the chunk.
    ZMSprite3D *loaded = NewSprite("Loaded");
    ASSERT_EQ(loaded->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(loaded->GetMode(), YXSPRITE3D_YROTATE);
    // The same pointer is expected: loading refers to the existing material and makes no copy.
    EXPECT_EQ(loaded->GetMaterial(), material);
    // From offset (1, -1) and size (6, 4): x starts at (1 - 1) / 2 * 6 = 0 and y at (-1 - 1) / 2 *
    // 4 = -4.
    ExpectBox(loaded, YxVector(0, -4, 0), YxVector(6, 0, 0));
    YxRect uv;
    loaded->GetUVMapping(uv);
    EXPECT_TRUE(uv.left == 0.25f && uv.top == 0.5f && uv.right == 0.75f && uv.bottom == 1.0f);
    EXPECT_TRUE(loaded->IsObjectUsed(material, ZMCID_MATERIAL));
    // A null chunk is refused with an error code.
    EXPECT_EQ(loaded->Load(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
    // Comes last because it ends the material's life; the pointer must not be used after this, and
    // the sprite has to clear its own.
    Context().DestroyObject(material);
    EXPECT_EQ(loaded->GetMaterial(), nullptr) << "a deleted material is dropped";
}
