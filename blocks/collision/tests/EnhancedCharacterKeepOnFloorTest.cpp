// "Enhanced Character Keep On Floor" frame by frame: the fall and the
// landing, steps within and beyond the detection offset, the old version's
// stop, and the extents display.

#include "CollisionBlocksFixture.h"
#include "blocks/collision/FloorBlocks.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/testing/blocks/ZMBlockDriver.h"
#include "engine/testing/render/ZMTestEntities.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"
#include "render/meshes/ZMMesh.h"

namespace {

// A box-shaped character is held over square floors while the block moves it, and the tests read
// its height and the block's velocity output after each frame. On starts the block, which then
// keeps itself active from frame to frame until Off. The detection offset set before the first run
// decides whether the character catches a floor, climbs a step or sinks through. Further tests
// cover the helper rectangle owned by the block and the function that turns a direction number
// into three axes.
enum { kOn, kOff };
// These enums follow the declared order of the block's inputs, outputs and locals, since the tests
// reach parameters by position.
enum { kFollow, kAltitude, kKeep, kOffset, kExtents, kAttenuation, kWeight, kDirection };
enum { kFloorOut, kTypeOut, kNormalOut, kDistanceOut, kVelocityOut };
enum { kDisplay, kShowExtents, kRecord };

// A unit box character whose bottom starts at iBottom over the ground, a
// 10 by 10 floor at height 0 around the origin.
class EnhancedKeepOnFloor : public CollisionBlocksFixture {
protected:
    // The unit box is centred on the character, hence the half unit added to the bottom height.
    // Each call replaces both the character and the block, so inputs have to be set after it.
    void MakeHero(float iBottom) {
        m_Hero = m_Kit.MakeCharacter("Hero", "Root", {});
        m_Hero->GetRootBodyPart()->SetCurrentMesh(m_Unit, TRUE);
        m_Hero->SetPosition(0, iBottom + 0.5f, 0);
        m_Block = NewBlock("Enhanced Character Keep On Floor", nullptr, m_Hero);
    }
    void Set(int iPosition, float iValue) { LastGraph().SetInput(m_Block, iPosition, iValue); }
    float Bottom() { return m_Hero->GetHierarchicalBox(FALSE).Min.y; }
    YxVector Velocity() { return LastGraph().Output<YxVector>(m_Block, kVelocityOut); }

    ZMCharacter *m_Hero = nullptr;
    ZMBehavior *m_Block = nullptr;
};

TEST_F(EnhancedKeepOnFloor, AWeightedCharacterFallsAndLandsWithItsVelocityBackToZero) {
    MakeSquareFloor("Ground");
    MakeHero(0.05f);
    Set(kOffset, 0.2f);
    EXPECT_TRUE(Fired(Run(m_Block, kOn), "Exit On"));
    EXPECT_NEAR(Velocity().y, -0.02f, 1e-6) << "1 x 20 ms x 0.001";
    bool fell = false, landed = false;
    // Ten frames bound the wait, so a character that never lands fails the test instead of hanging
    // it. Landing must set the velocity to exactly 0, which allows the plain comparison.
    for (int frame = 0; frame < 10 && !landed; ++frame) {
        m_Loop.Frame();
        fell = fell || Bottom() < 0.05f - 1e-4f;
        landed = Velocity().y == 0;
    }
    EXPECT_TRUE(fell);
    ASSERT_TRUE(landed);
    EXPECT_NEAR(Bottom(), 0, 1e-4);
    EXPECT_EQ(m_Loop.LastResult(m_Block), ZMBR_ACTIVATENEXTFRAME);
    ExpectNear(LastGraph().Output<YxVector>(m_Block, kNormalOut), YxVector(0, 1, 0));
    EXPECT_TRUE(Fired(Run(m_Block, kOff), "Exit Off"));
    EXPECT_EQ(m_Loop.LastResult(m_Block), ZMBR_OK);
}

// From 0.01 the first step is 0.14 up, within the offset of 0.2, and the character is lifted onto
// it. The second is 0.29 up, so the character stays at its starting height.
TEST_F(EnhancedKeepOnFloor, AStepLowerThanTheDetectionOffsetIsClimbedAndAHigherOneIsNot) {
    MakeSquareFloor("Ground");
    const struct {
        float step;
        float bottom;
    } cases[] = {{0.15f, 0.15f}, {0.3f, 0.01f}};
    for (const auto &c : cases) {
        ZM3dEntity *step = MakeSquareFloor("Step", c.step);
        MakeHero(0.01f);
        Set(kOffset, 0.2f);
        Run(m_Block, kOn);
        EXPECT_NEAR(Bottom(), c.bottom, 1e-4) << c.step;
        Run(m_Block, kOff);
        // The step has to leave the floor manager, or the 0.15 step would still be there to climb
        // in the second case.
        m_Floors->RemoveFloorObject(step);
    }
}

TEST_F(EnhancedKeepOnFloor, WithoutDetectionOffsetACharacterSinksThroughTheUpperOfTwoFloors) {
    MakeSquareFloor("Ground", -2);
    MakeSquareFloor("Upper");
    MakeHero(0.01f);
    Run(m_Block, kOn);
    // Together with the first run this makes ten frames: enough to sink more than half a unit
    // below the upper floor, but not to reach the ground at -2.
    m_Loop.Run(9);
    EXPECT_LT(Bottom(), -0.5f);
    EXPECT_GT(Bottom(), -2);
    EXPECT_LT(Velocity().y, -0.1f);
}

TEST_F(EnhancedKeepOnFloor, ABehaviorOfTheOldVersionStopsWithItsMessage) {
    MakeHero(0.01f);
    // A block without the velocity output is taken for the old version. The removed parameter no
    // longer belongs to the block, so the test destroys it.
    m_Kit.Context().DestroyObject(m_Block->RemoveOutputParameter(kVelocityOut));
    ASSERT_EQ(m_Block->GetOutputParameterCount(), 4);
    m_Kit.Context().ClearConsole();
    // The block is called directly to get its return code, and the console was cleared first so
    // that the single line can only be its message.
    EXPECT_EQ(ZMRunBlock(m_Block, kOn), 40968);
    ASSERT_EQ(m_Kit.Context().GetConsoleLines().size(), 1u);
    EXPECT_EQ(m_Kit.Context().GetConsoleLines()[0].text,
              "Character Keep On Floor V2 : Obsolete Version : please drag and drop the new one");
    EXPECT_TRUE(m_Kit.Context().GetConsoleLines()[0].beep);
}

TEST_F(EnhancedKeepOnFloor, TheExtentsDisplayShowsTheCornersAndGoesWithTheBehavior) {
    MakeSquareFloor("Ground");
    MakeHero(0.01f);
    // The display entity and its mesh exist before the first run, hidden until the setting is
    // switched on.
    auto *display = dynamic_cast<ZM3dEntity *>(m_Block->GetLocalParameterObject(kDisplay));
    ASSERT_NE(display, nullptr);
    EXPECT_STREQ(display->GetName(), "EKOF Entity");
    ZMMesh *mesh = display->GetCurrentMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->GetName(), "EKOF Mesh");
    EXPECT_FALSE(display->IsVisible());
    LastGraph().SetSetting(m_Block, kShowExtents, BOOL(TRUE));
    EXPECT_TRUE(display->IsVisible());
    Run(m_Block, kOn);
    // The default extents (0.1, 0.1) along the "Z" axes, on the ground.
    const YxVector corners[4] = {YxVector(-0.1f, 0, 0.1f), YxVector(0.1f, 0, 0.1f), YxVector(0.1f, 0, -0.1f),
                                 YxVector(-0.1f, 0, -0.1f)};
    for (int i = 0; i < 4; ++i) {
        YxVector vertex;
        mesh->GetVertexPosition(i, &vertex);
        ExpectNear(vertex, corners[i]);
    }

    // The IDs are taken before the callback because both objects are destroyed by it and the
    // pointers must not be used afterwards.
    const ZM_ID displayId = display->GetID(), meshId = mesh->GetID();
    LastGraph().SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_DELETE);
    EXPECT_EQ(m_Kit.Context().GetObject(displayId), nullptr);
    EXPECT_EQ(m_Kit.Context().GetObject(meshId), nullptr);
}

TEST_F(EnhancedKeepOnFloor, ADirectionAlongTheUpAxisStillDrawsAFiniteRectangle) {
    // "X" takes the up axis forward: it has no horizontal part, and the
    // rectangle falls back to the world's z rather than to no direction.
    MakeSquareFloor("Ground");
    MakeHero(0.01f);
    LastGraph().SetInput(m_Block, kDirection, 1);
    LastGraph().SetSetting(m_Block, kShowExtents, BOOL(TRUE));
    EXPECT_TRUE(Fired(Run(m_Block, kOn), "Exit On"));
    ZMMesh *mesh = dynamic_cast<ZM3dEntity *>(m_Block->GetLocalParameterObject(kDisplay))->GetCurrentMesh();
    YxVector corner;
    mesh->GetVertexPosition(0, &corner);
    // The same first corner as with the "Z" direction, as the fallback gives the same rectangle.
    ExpectNear(corner, YxVector(-0.1f, 0, 0.1f));
}

TEST(GetAxesByDirection, EachDirectionOrdersTheAxesAndAnUnknownOneTakesZ) {
    ZMTestRenderEngine engine;
    ZM3dEntity *entity = ZMCreateTestEntity(&engine.Context(), "Turned", nullptr, YxVector(0, 0, 0));
    // A quarter turn makes the forward and right axes differ from the world's z and x, so
    // returning world axes would fail.
    const YxVector d(1, 0, 0), u(0, 1, 0), r(0, 0, -1);
    entity->SetOrientation(&d, &u, &r);
    // An even direction negates the first and third axes of the odd one before it and keeps the
    // second, as 1 gives u, r, d and 2 gives -u, r, -d. Values outside 1 to 6, here 0 and 9, give
    // the same axes as 5.
    const struct {
        int direction;
        YxVector a, b, c;
    } cases[] = {{1, u, r, d}, {2, -u, r, -d}, {3, r, d, u}, {4, -r, d, -u},
                 {5, d, u, r}, {6, -d, u, -r}, {0, d, u, r}, {9, d, u, r}};
    for (const auto &c : cases) {
        YxVector a, b, cc;
        Collision::GetAxesByDirection(entity, c.direction, &a, &b, &cc);
        ExpectNear(a, c.a);
        ExpectNear(b, c.b);
        ExpectNear(cc, c.c);
    }
}

} // namespace
