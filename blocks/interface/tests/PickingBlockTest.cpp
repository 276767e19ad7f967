// "2D Picking" over a scene of a square seen by the camera and a sprite in a
// corner: the mouse and the given positions, what is written for a mesh, a
// sprite and empty space, and the pins the settings and the version choose.

#include "ScreenFixture.h"

#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/core/ZMUtilities.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <limits>
#include <string>
#include <vector>

namespace {

// Output pins by position, as the prototype declares them.
enum { kObjectPicked, kPoint, kNormal, kUV, kDistance, kFaceIndex, kSprite };
// Settings by their local parameter index. An older block lacks the first one, which moves the
// other two down by one until it is loaded.
enum { kUseVector, kUseMouse, kLocalOutput };
// Tolerance for each coordinate of a picked point or normal.
constexpr float kNear = 0.05f;

class Picking : public ::testing::Test {
protected:
    // Builds a scene whose answers can be worked out by hand. The camera sits at the origin and
    // the square is centred 30 units in front of it, so the middle of the view, client position
    // (100, 75), hits the point (0, 0, 30) at distance 30.
    Picking() : m_Graph(m_World.Context()) {
        ZMBlockTestContext &kit = m_World.Kit();
        kit.MakeCamera("Eye", YxVector(0, 0, 0), true);
        m_World.Render()->UpdateProjection(TRUE);
        ZMMesh *square = kit.MakeQuadMesh("Square", 1);
        square->BuildNormals();
        m_Box = kit.MakeEntity("Square", YxVector(0, 0, 30), nullptr, square);
        // The scale makes the local and world results differ: a local x becomes 2x, and a normal
        // of length 1 becomes one of length 2.
        m_Box->SetScale(2, 2, 2);
        // The sprite covers x 160 to 190 and y 10 to 40, clear of the square, so a pick at (170,
        // 20) meets the sprite alone.
        m_Sprite = m_World.Sprite("Corner", YxRect(160, 10, 190, 40));
        // Screen and client positions differ.
        m_World.MoveWindow(300, 200);
        m_Block = m_Graph.AddBlock("2D Picking");
        m_Graph.Mirror(m_Block);
        m_World.Run(m_Graph);
        // Picking reads what the last render drew.
        m_World.Render()->Render();
    }
    // Fires the block with the mouse at that client position.
    std::vector<std::string> PickAt(const Yx2DVector &iMouse) {
        m_World.Next().mousePosition = iMouse;
        m_Graph.Activate(0);
        // The picked outputs are written during this frame, so Picked and Vector are to be read
        // after it. The result lists the names of the outputs that fired.
        return m_World.Loop().Frame().fired;
    }
    // An object pin holds an id, and 0 stands for no object.
    ZM_ID Picked(int iOutput) { return m_Graph.Output<ZM_ID>(m_Block, iOutput); }
    YxVector Vector(int iOutput) { return m_Graph.Output<YxVector>(m_Block, iOutput); }
    // Lists the input pins in order, each name followed by a space, with ":int" marking the
    // integer ones. "X:int Y:int Window Relative " is therefore three pins.
    std::string Inputs() {
        std::string pins;
        for (int i = 0; i < m_Block->GetInputParameterCount(); ++i) {
            ZMParameterIn *in = m_Block->GetInputParameter(i);
            pins += std::string(in->GetName()) + (in->GetGUID() == GUID_INT ? ":int " : " ");
        }
        return pins;
    }

    ScreenWorld m_World;
    ZMBlockGraph m_Graph;
    ZMBehavior *m_Block = nullptr;
    ZM3dEntity *m_Box = nullptr;
    ZM2dEntity *m_Sprite = nullptr;
};

void ExpectNear(const YxVector &iActual, const YxVector &iExpected, const char *iWhat) {
    EXPECT_NEAR(iActual.x, iExpected.x, kNear) << iWhat;
    EXPECT_NEAR(iActual.y, iExpected.y, kNear) << iWhat;
    EXPECT_NEAR(iActual.z, iExpected.z, kNear) << iWhat;
}

TEST_F(Picking, UnderTheMouseTheSquareGivesItsPointAndNormalInWorldOrInItsOwnFrame) {
    EXPECT_EQ(PickAt(Yx2DVector(100, 75)), std::vector<std::string>{"True"});
    EXPECT_EQ(Picked(kObjectPicked), m_Box->GetID());
    EXPECT_EQ(Picked(kSprite), 0u);
    ExpectNear(Vector(kPoint), YxVector(0, 0, 30), "world point");
    // The normal goes through the square's matrix without being normalised again, so the local (0,
    // 0, -1) comes out as (0, 0, -2). Code that needs a unit normal has to normalise it.
    ExpectNear(Vector(kNormal), YxVector(0, 0, -2), "world normal, scaled with the square");
    EXPECT_NEAR(m_Graph.Output<float>(m_Block, kDistance), 30, 0.1f);

    m_Graph.SetSetting(m_Block, kLocalOutput, TRUE);
    // Ten pixels right of the middle, so that x is not 0: at the centre the local and world x
    // would agree and the scale could not be seen.
    EXPECT_EQ(PickAt(Yx2DVector(110, 75)), std::vector<std::string>{"True"});
    const YxVector local = Vector(kPoint);
    EXPECT_GT(local.x, 0.05f) << "right of the middle";
    EXPECT_LT(local.x, 1) << "on the square, in its own unit";
    EXPECT_NEAR(local.z, 0, kNear);
    ExpectNear(Vector(kNormal), YxVector(0, 0, -1), "local normal");
    m_Graph.SetSetting(m_Block, kLocalOutput, FALSE);
    EXPECT_EQ(PickAt(Yx2DVector(110, 75)), std::vector<std::string>{"True"});
    // The same pixel is picked in both frames, and the world point must be the local one times 2,
    // moved by 30 along z.
    ExpectNear(Vector(kPoint), YxVector(2 * local.x, 2 * local.y, 30), "the same point in the world");
}

TEST_F(Picking, EmptySpaceFiresFalseAndNullsBothObjects) {
    // A hit comes first so that the object pin holds an id. The zeros below then show that a miss
    // clears it, not that it was empty from the start.
    ASSERT_EQ(PickAt(Yx2DVector(100, 75)), std::vector<std::string>{"True"});
    ASSERT_NE(Picked(kObjectPicked), 0u);
    EXPECT_EQ(PickAt(Yx2DVector(5, 140)), std::vector<std::string>{"False"});
    EXPECT_EQ(Picked(kObjectPicked), 0u);
    EXPECT_EQ(Picked(kSprite), 0u);
}

TEST_F(Picking, ASpriteAloneIsATrueHitWithoutAnObject) {
    EXPECT_EQ(PickAt(Yx2DVector(170, 20)), std::vector<std::string>{"True"});
    EXPECT_EQ(Picked(kObjectPicked), 0u);
    EXPECT_EQ(Picked(kSprite), m_Sprite->GetID());
}

TEST_F(Picking, AGivenPositionIsClientOrScreenAsWindowRelativeSays) {
    m_Graph.SetSetting(m_Block, kUseMouse, FALSE);
    // The mouse is left over empty space, so a block that still read it would fire False.
    m_World.Next().mousePosition = Yx2DVector(5, 140);
    m_Graph.SetInput(m_Block, 0, Yx2DVector(170, 20));
    m_Graph.SetInput(m_Block, 1, TRUE);
    m_Graph.Activate(0);
    EXPECT_EQ(m_World.Loop().Frame().fired, std::vector<std::string>{"True"});
    EXPECT_EQ(Picked(kSprite), m_Sprite->GetID());

    // Not window relative: a screen position, the window's origin in it.
    m_Graph.SetInput(m_Block, 1, FALSE);
    m_Graph.Activate(0);
    m_World.Loop().Frame();
    // Taken as a screen position, (170, 20) lies at (-130, -180) from the window's origin and
    // misses the sprite. Adding (300, 200) to it brings the hit back.
    EXPECT_EQ(Picked(kSprite), 0u);
    m_Graph.SetInput(m_Block, 0, Yx2DVector(300 + 170, 200 + 20));
    m_Graph.Activate(0);
    EXPECT_EQ(m_World.Loop().Frame().fired, std::vector<std::string>{"True"});
    EXPECT_EQ(Picked(kSprite), m_Sprite->GetID());
}

TEST_F(Picking, AGivenPositionThatIsNoNumberIsTheOriginAndAHugeOneIsFarOff) {
    // This sprite covers client position (0, 0), which makes a position turned into the origin
    // visible as a hit. It needs a render of its own, as the one in the fixture came before it.
    ZM2dEntity *origin = m_World.Sprite("Origin", YxRect(0, 0, 8, 8));
    m_World.Render()->Render();
    m_Graph.SetSetting(m_Block, kUseMouse, FALSE);
    m_Graph.SetInput(m_Block, 1, TRUE);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    m_Graph.SetInput(m_Block, 0, Yx2DVector(nan, nan));
    m_Graph.Activate(0);
    EXPECT_EQ(m_World.Loop().Frame().fired, std::vector<std::string>{"True"});
    EXPECT_EQ(Picked(kSprite), origin->GetID());
    const float huge = std::numeric_limits<float>::max();
    // On the screen, the origin is outside the moved window; the sanitizers
    // see what a conversion of these would do.
    for (const Yx2DVector &position : {Yx2DVector(nan, nan), Yx2DVector(huge, -huge)}) {
        m_Graph.SetInput(m_Block, 0, position);
        m_Graph.SetInput(m_Block, 1, FALSE);
        m_Graph.Activate(0);
        EXPECT_EQ(m_World.Loop().Frame().fired, std::vector<std::string>{"False"}) << position.x;
    }
    // Window relative as well, the largest floats must stay far outside the view and not wrap
    // round to a pixel inside it.
    m_Graph.SetInput(m_Block, 0, Yx2DVector(huge, -huge));
    m_Graph.SetInput(m_Block, 1, TRUE);
    m_Graph.Activate(0);
    EXPECT_EQ(m_World.Loop().Frame().fired, std::vector<std::string>{"False"});
}

TEST_F(Picking, TheSettingsChooseAVectorOrTwoIntegersAndDisableThemForTheMouse) {
    EXPECT_EQ(Inputs(), "Pos Window Relative ");
    // A new block takes its position from the mouse, so creating it disables both pins. They stay
    // in the list and are merely switched off.
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_CREATE);
    EXPECT_FALSE(m_Block->IsInputParameterEnabled(0));
    EXPECT_FALSE(m_Block->IsInputParameterEnabled(1));

    // Changes the value alone, so the message that the settings were edited is sent by hand. The
    // graph's own SetSetting needs no such message, as the pins below change right after it.
    ZMSetSetting(m_Block, kUseVector, FALSE);
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_SETTINGSEDITED);
    EXPECT_EQ(Inputs(), "Pos Window Relative ") << "the mouse gives the position: nothing to change";
    m_Graph.SetSetting(m_Block, kUseMouse, FALSE);
    EXPECT_EQ(Inputs(), "X:int Y:int Window Relative ");
    // With two integers in front, Window Relative moves from index 1 to index 2.
    EXPECT_TRUE(m_Block->IsInputParameterEnabled(2));

    m_Graph.SetInput(m_Block, 0, 170);
    m_Graph.SetInput(m_Block, 1, 20);
    m_Graph.SetInput(m_Block, 2, TRUE);
    m_Graph.Activate(0);
    EXPECT_EQ(m_World.Loop().Frame().fired, std::vector<std::string>{"True"});
    EXPECT_EQ(Picked(kSprite), m_Sprite->GetID());

    m_Graph.SetSetting(m_Block, kUseVector, TRUE);
    EXPECT_EQ(Inputs(), "Pos Window Relative ");
}

TEST_F(Picking, AnOlderBlockGetsTheVectorSettingOffOnLoadAndKeepsItsIntegers) {
    // As an older block was saved: integer inputs, no vector setting.
    ZMSetSetting(m_Block, kUseVector, FALSE);
    m_Graph.SetSetting(m_Block, kUseMouse, FALSE);
    // The removed parameter is handed back to the caller, who destroys it. The two remaining
    // settings now sit at indices 0 and 1.
    ZMDestroyObject(m_Block->RemoveLocalParameter(kUseVector));
    // Any version below 0x00020000 would do for this case; the load callback goes by the version
    // to decide whether the setting has to be added.
    m_Block->SetVersion(0x00010000);
    ASSERT_EQ(m_Block->GetLocalParameterCount(), 2);
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_LOAD);
    ASSERT_EQ(m_Block->GetLocalParameterCount(), 3);
    EXPECT_STREQ(m_Block->GetLocalParameter(kUseVector)->GetName(), "Use 2d Vector ?");
    // The added setting is off although a new block has it on. Were it on, the next edit of the
    // settings would replace the saved integer pins by a vector.
    EXPECT_EQ(m_Graph.Local<BOOL>(m_Block, kUseVector), FALSE);
    EXPECT_EQ(m_Graph.Local<BOOL>(m_Block, kUseMouse), FALSE) << "the other settings keep their places";
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_SETTINGSEDITED);
    EXPECT_EQ(Inputs(), "X:int Y:int Window Relative ");
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_LOAD);
    EXPECT_EQ(m_Block->GetLocalParameterCount(), 3) << "loaded again, nothing more is added";

    // The setting is taken out of a block of the current version, where loading must not put it
    // back: the version decides, not the number of settings.
    m_Block->SetVersion(0x00020000);
    ZMDestroyObject(m_Block->RemoveLocalParameter(kUseVector));
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_LOAD);
    EXPECT_EQ(m_Block->GetLocalParameterCount(), 2) << "a current block is left as it is";
}

TEST(PickingWithoutInput, TheMouseModeFailsWithoutAnInputManager) {
    // The last argument leaves out the input manager, which the block needs because its settings
    // take the mouse by default.
    ScreenWorld world(64, 64, false);
    ZMBlockGraph graph(world.Context(), "2D Picking");
    // Neither True nor False fires, so a graph can't mistake the failure for a miss; the error is
    // seen in the block's result alone.
    EXPECT_TRUE(graph.Frame({0}).empty());
    EXPECT_EQ(ZMBlockGraph::Result(graph.Block()), int(ZMBR_GENERICERROR));
}

} // namespace
