/*
 * Checks what Pick, Pick2D and RectPick find in the extents and render records that earlier
 * renders left behind. The fixture makes a level current and offers helpers that put boxes and
 * sprites into a recording render context; a test then renders, and picks at pixels whose content
 * it can work out. Picking follows what was drawn, not what is in the scene now, so showing or
 * hiding an entity counts only from the next render on. Several tests render more than once to see
 * which extents survive.
 */
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/render/ZMRecordingRenderContext.h"
#include "engine/testing/render/ZMTestEntities.h"
#include "platform/window/window.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZMCamera.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// 64 × 64 pixels seen from the origin along +z; a box of half-size 1 at
// depth 10 covers about 16 pixels.
class RenderContextPickTest : public ::testing::Test {
protected:
    // The level has to be there before Sprite is used, which adds to the level's scene.
    void SetUp() override {
        m_Level = static_cast<ZMLevel *>(m_Render.Context().CreateObject(ZMCID_LEVEL, "Level"));
        m_Render.Context().SetCurrentLevel(m_Level);
    }
    // A box of half-size 1 by 1 by 0.5 at the position.
    ZM3dEntity *NewEntity(const char *iName, float iX, float iY, float iZ) {
        // Only creates the entity; the caller adds it to a render context, which lets one test use
        // a context of its own.
        ZMContext *context = &m_Render.Context();
        const YxBbox box(YxVector(-1.0f, -1.0f, -0.5f), YxVector(1.0f, 1.0f, 0.5f));
        return ZMCreateTestEntity(context, iName, ZMCreateTestBoxMesh(context, iName, box),
                                  YxVector(iX, iY, iZ));
    }
    ZM3dEntity *Entity(const char *iName, float iX, float iY, float iZ = 10.0f) {
        ZM3dEntity *entity = NewEntity(iName, iX, iY, iZ);
        RenderContext()->AddObject(entity);
        return entity;
    }
    ZM2dEntity *Sprite(const YxRect &iRect) {
        auto *sprite = static_cast<ZM2dEntity *>(m_Render.Context().CreateObject(ZMCID_2DENTITY, "Sprite"));
        sprite->ModifyFlags(0, ZM_2DENTITY_RATIOOFFSET | ZM_2DENTITY_CLIPTOCAMERAVIEW);
        sprite->SetRect(iRect);
        m_Level->GetLevelScene()->AddObject(sprite);
        RenderContext()->AddObject(sprite);
        return sprite;
    }
    ZM2_3D::ZMRenderContext *RenderContext() { return m_Render.RenderContext(); }
    // Returns a set, so the tests compare which objects were found and say nothing about their
    // order or about repeats.
    std::set<ZMObject *> RectPick(const YxRect &iRect, BOOL iIntersect) {
        XObjectPointerArray objects;
        EXPECT_EQ(RenderContext()->RectPick(iRect, objects, iIntersect), ZMERR_OK);
        return std::set<ZMObject *>(objects.Begin(), objects.End());
    }
    // Meaningful only after a render that drew the entity.
    YxRect ExtentsOf(ZM3dEntity *iEntity) {
        YxRect extents;
        iEntity->GetRenderExtents(extents);
        return extents;
    }

    ZMRecordingRenderContext m_Render;
    ZMLevel *m_Level = nullptr;
};

TEST_F(RenderContextPickTest, RectPickTakesWhollyInsideOrAlsoCrossingCandidates) {
    ZM3dEntity *inside = Entity("Inside", -2.0f, 0.0f);
    ZM3dEntity *crossing = Entity("Crossing", 2.0f, 0.0f);
    // Lies within the pick rectangle like its neighbour, so only its pickable state can keep it
    // out of the results.
    ZM3dEntity *unpickable = Entity("Unpickable", -2.0f, 0.5f);
    unpickable->SetPickable(FALSE);
    ZM2dEntity *sprite = Sprite(YxRect(2.0f, 2.0f, 6.0f, 6.0f));
    ZM2dEntity *notPickable = Sprite(YxRect(3.0f, 3.0f, 5.0f, 5.0f));
    notPickable->SetPickable(FALSE);
    ASSERT_EQ(RenderContext()->Render(0), ZMERR_OK);
    const YxRect a = ExtentsOf(inside), b = ExtentsOf(crossing);
    // Guards the layout: a rectangle that ends in the middle of the crossing entity then holds the
    // inside one completely.
    ASSERT_LT(a.right, b.left);
    // From the sprite's corner to the middle of the crossing entity.
    const YxRect pick(0.0f, 0.0f, 0.5f * (b.left + b.right), 63.0f);
    // Opposite corners swapped, as when a selection is dragged up and to the left; the result must
    // be the same.
    const YxRect reversed(pick.right, pick.bottom, pick.left, pick.top);
    for (const YxRect &rect : {pick, reversed}) {
        // TRUE keeps only what lies wholly inside the rectangle; FALSE adds what its edge cuts.
        EXPECT_EQ(RectPick(rect, TRUE), (std::set<ZMObject *>{inside, sprite}));
        EXPECT_EQ(RectPick(rect, FALSE), (std::set<ZMObject *>{inside, crossing, sprite}));
    }
}

TEST_F(RenderContextPickTest, PickReturnsWhatTheLastRenderDrewUnderThePoint) {
    ZM3dEntity *entity = Entity("Entity", 0.0f, 0.0f);
    EXPECT_EQ(RenderContext()->Pick(32, 32), nullptr) << "nothing drawn yet";
    ASSERT_EQ(RenderContext()->Render(0), ZMERR_OK);
    YxIntersectionDesc hit;
    EXPECT_EQ(RenderContext()->Pick(32, 32, &hit), entity);
    EXPECT_EQ(hit.Object, entity);
    // The ray through the middle pixel runs straight along z and meets the front face at 10 - 0.5
    // = 9.5.
    EXPECT_NEAR(hit.Distance, 9.5f, 1e-3f);
    // The box covers roughly pixels 24 to 40, so (2, 2) is background.
    EXPECT_EQ(RenderContext()->Pick(2, 2), nullptr);
    // Still there, but not drawn by the last render.
    entity->Show(ZMHIDE);
    ASSERT_EQ(RenderContext()->Render(0), ZMERR_OK);
    EXPECT_EQ(RenderContext()->Pick(32, 32), nullptr);
}

// A second render that keeps the extents records what it draws, seen by
// the camera it was made with.
TEST_F(RenderContextPickTest, RenderRecordsArePickedFirstAndClearingOnesHideWhatCameBefore) {
    // Before is drawn by a plain render, then a second one makes a record. An empty record that
    // cleared the background hides Before; one that cleared only the depth lets it through; one
    // that drew Later returns Later.
    const struct {
        DWORD options;
        BOOL drawsInRecord;
        const char *expected;
    } cases[] = {
        {ZM_RENDER_DONOTUPDATEEXTENTS | ZM_RENDER_CLEARBACK, FALSE, "none"},
        {ZM_RENDER_DONOTUPDATEEXTENTS | ZM_RENDER_CLEARZ, FALSE, "before"},
        {ZM_RENDER_DONOTUPDATEEXTENTS | ZM_RENDER_CLEARBACK, TRUE, "record"},
    };
    ZM3dEntity *before = Entity("Before", 0.0f, 0.0f);
    // Farther away than Before, so it can't be picked merely for being nearer.
    ZM3dEntity *later = Entity("Later", 0.0f, 0.0f, 30.0f);
    auto *camera = static_cast<ZMCamera *>(m_Render.Context().CreateObject(ZMCID_CAMERA, "Camera"));
    for (const auto &c : cases) {
        // Undoes the attachment of the previous case, so that the first render is again made
        // without the camera and the camera belongs to the record alone.
        RenderContext()->DetachViewpointFromCamera();
        before->Show(ZMSHOW);
        later->Show(ZMHIDE);
        ASSERT_EQ(RenderContext()->Render(0), ZMERR_OK);
        // The plain render must have dropped the record of the previous case, or the count of 1
        // below would not hold.
        ASSERT_EQ(RenderContext()->GetRenderRecordCount(), 0);
        // Hidden, not detached: a detached entity leaves the extents.
        before->Show(ZMHIDE);
        if (c.drawsInRecord)
            later->Show(ZMSHOW);
        RenderContext()->AttachViewpointToCamera(camera);
        ASSERT_EQ(RenderContext()->Render(c.options | ZM_RENDER_DOBACKTOFRONT), ZMERR_OK);
        ASSERT_EQ(RenderContext()->GetRenderRecordCount(), 1);
        EXPECT_EQ(RenderContext()->GetRenderRecord(0).Objects.Size(), c.drawsInRecord ? 1 : 0);
        ZMRenderObject *picked = RenderContext()->Pick(32, 32);
        // Any object other than Before counts as "record"; Later is the only other entity here.
        const std::string name = picked ? (picked == before ? "before" : "record") : "none";
        EXPECT_EQ(name, c.expected) << c.options;
    }
}

// Every render keeps the extents of the ones before it: what a pick can
// still reach stays (an entity drawn once, never cleared, nor drawn over),
// but the records do not pile up with the frames, nor the memory they
// take; a render that clears leaves nothing of the ones before it.
TEST_F(RenderContextPickTest, RecordsOfRendersThatKeepTheExtentsStayBounded) {
    // The number is an upper limit on records. Clearing only the depth allows one more, since Once
    // can still be picked and what holds it has to stay.
    const struct {
        DWORD options;
        int records;
        BOOL onceDrawnPicked;
    } cases[] = {
        {ZM_RENDER_DONOTUPDATEEXTENTS | ZM_RENDER_CLEARBACK | ZM_RENDER_CLEARZ, 2, FALSE},
        {ZM_RENDER_DONOTUPDATEEXTENTS | ZM_RENDER_CLEARZ, 3, TRUE},
    };
    auto *camera = static_cast<ZMCamera *>(m_Render.Context().CreateObject(ZMCID_CAMERA, "Camera"));
    RenderContext()->AttachViewpointToCamera(camera);
    ZM3dEntity *always = Entity("Always", 0.0f, 0.0f);
    ZM3dEntity *once = Entity("Once", 2.0f, 0.0f);
    for (const auto &c : cases) {
        once->Show(ZMSHOW);
        // Without the flag that keeps the extents, this render starts each case afresh.
        ASSERT_EQ(RenderContext()->Render(ZM_RENDER_CLEARBACK | ZM_RENDER_DOBACKTOFRONT), ZMERR_OK);
        // Taken while Once is visible: its middle is the pixel tested in all later frames, after
        // it has been hidden.
        const YxRect extents = ExtentsOf(once);
        const int x = int(0.5f * (extents.left + extents.right)),
                  y = int(0.5f * (extents.top + extents.bottom));
        ASSERT_LT(x, 64) << "inside the window";
        ASSERT_EQ(RenderContext()->Pick(x, y), once);
        // Draws Once in a kept render as well, so that hiding it afterwards tests whether that
        // result survives 40 frames without it.
        ASSERT_EQ(RenderContext()->Render(c.options | ZM_RENDER_DOBACKTOFRONT), ZMERR_OK);
        once->Show(ZMHIDE);
        int memory = 0;
        for (int frame = 0; frame < 40; ++frame) {
            ASSERT_EQ(RenderContext()->Render(c.options | ZM_RENDER_DOBACKTOFRONT), ZMERR_OK);
            EXPECT_LE(RenderContext()->GetRenderRecordCount(), c.records) << frame;
            EXPECT_EQ(RenderContext()->Pick(32, 32), always) << frame;
            // Once is gone if the frames clear the background; otherwise nothing has been drawn
            // over it and it must still be found.
            EXPECT_EQ(RenderContext()->Pick(x, y), c.onceDrawnPicked ? once : nullptr) << frame;
            // Measured after the first frames have had time to settle; the 29 frames that follow
            // must not change it.
            if (frame == 10)
                memory = RenderContext()->GetMemoryOccupation();
        }
        EXPECT_EQ(RenderContext()->GetMemoryOccupation(), memory) << c.options;
    }
}

TEST_F(RenderContextPickTest, PickedEntitiesThatAreDeletedLeaveThePickInputs) {
    ZM3dEntity *entity = Entity("Entity", 0.0f, 0.0f);
    ASSERT_EQ(RenderContext()->Render(0), ZMERR_OK);
    ASSERT_EQ(RenderContext()->GetObjectExtents().Size(), 1);
    // Deleted with no render in between, so the extents have to lose the entity at once, or the
    // next Pick would meet a deleted object.
    m_Render.Context().DestroyObject(entity, 0);
    EXPECT_EQ(RenderContext()->GetObjectExtents().Size(), 0);
    EXPECT_EQ(RenderContext()->Pick(32, 32), nullptr);
}

// The point is in the window's client area; a context that does not start
// at its corner picks relative to its own position, once.
TEST_F(RenderContextPickTest, AContextInsideItsWindowPicksAtItsOwnPosition) {
    wnd::Node *window = wnd::CreateNode("Offset", "Offset", nullptr, nullptr, sys::Rect{0, 0, 100, 100}, 0);
    // 64 by 64 pixels like the fixture's context, but starting at (10, 8) in a window of 100 by
    // 100.
    const ZMIntRect rect{10, 8, 74, 72};
    auto *context = static_cast<ZM2_3D::ZMRenderContext *>(
        m_Render.Manager()->CreateRenderContext(window, 0, &rect, FALSE, 32, 24, 8));
    ASSERT_NE(context, nullptr);
    context->UpdateProjection(TRUE);
    // Not Entity, which would add the box to the fixture's context instead of this one.
    ZM3dEntity *entity = NewEntity("Entity", 0.0f, 0.0f, 10.0f);
    context->AddObject(entity);
    ASSERT_EQ(context->Render(0), ZMERR_OK);
    YxIntersectionDesc hit;
    // Window point (42, 40) is the context's own middle, (32, 32). Subtracting the position twice
    // would give (22, 24), just left of the box, which begins at about 24.
    EXPECT_EQ(context->Pick(10 + 32, 8 + 32, &hit), entity);
    EXPECT_NEAR(hit.Distance, 9.5f, 1e-3f);
    // In the context this is (22, 24), beside the box; a pick that ignored the position would hit
    // it.
    EXPECT_EQ(context->Pick(32, 32), nullptr);
    // The context goes before the window it draws in.
    m_Render.Manager()->DestroyRenderContext(context);
    wnd::DestroyNode(window);
}

TEST_F(RenderContextPickTest, Pick2DFindsTheSpriteUnderThePoint) {
    ZM2dEntity *sprite = Sprite(YxRect(10.0f, 10.0f, 20.0f, 20.0f));
    ASSERT_EQ(RenderContext()->Render(0), ZMERR_OK);
    // Rectangles are in pixels here: 15 lies between the edges 10 and 20, while 30 is beyond the
    // right one.
    EXPECT_EQ(RenderContext()->Pick2D(Yx2DVector(15.0f, 15.0f)), sprite);
    EXPECT_EQ(RenderContext()->Pick2D(Yx2DVector(30.0f, 15.0f)), nullptr);
    YxIntersectionDesc hit;
    RenderContext()->Pick(15, 15, &hit);
    // Pick reports the sprite in a field of its own, apart from Object, so the test reads the
    // description and not the return value.
    EXPECT_EQ(hit.Entity2d, sprite);
}

} // namespace
