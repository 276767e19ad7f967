// The setters, "Light Color Progression" and "Light Sprite" on a light,
// each in a small graph frame by frame.

#include "blocks/lights/LightsLibrary.h"
#include "engine/behavior/ZM2dCurve.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/testing/blocks/ZMBlockDriver.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMLight.h"
#include "render/entities/ZMSprite3D.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs the library's blocks in small graphs against a real light and checks the light, the sprite,
// the outputs fired and the result codes. The base fixture supplies a context with the lights
// module and one lamp; the setter tests build a new graph per block and run one frame. Two derived
// fixtures keep a single block in a graph watched by a frame loop, so that behaviour over several
// frames can be followed. Inputs are set before the frame that reads them, and callbacks are sent
// by hand where a test needs them.
ZMBlockTestModule LightsModule() {
    return {"Lights", 1, Lights::ZMGetPluginInfo, Lights::RegisterBehaviorDeclarations};
}

// Compares channel by channel with a small tolerance, since the expected colours are computed in
// floating point and may round differently from the block's own sums.
void ExpectColor(const YxColor &iColor, const YxColor &iExpected, const char *iWhat) {
    EXPECT_NEAR(iColor.r, iExpected.r, 1e-5f) << iWhat;
    EXPECT_NEAR(iColor.g, iExpected.g, 1e-5f) << iWhat;
    EXPECT_NEAR(iColor.b, iExpected.b, 1e-5f) << iWhat;
    EXPECT_NEAR(iColor.a, iExpected.a, 1e-5f) << iWhat;
}

class LightBlocks : public ::testing::Test {
protected:
    // The block on the target, mirrored by a graph of its own.
    std::unique_ptr<ZMBlockGraph> Graph(const char *iName, ZMObject *iTarget) {
        auto graph = std::make_unique<ZMBlockGraph>(m_Kit.Context());
        graph->Mirror(graph->AddBlock(iName, iTarget));
        return graph;
    }
    ZMLight *TargetLight(const char *iName) {
        auto *light = static_cast<ZMLight *>(m_Kit.Context().CreateObject(ZMCID_TARGETLIGHT, iName));
        return light;
    }

    // Must stay above m_Light: members are initialised in declaration order, and the lamp is made
    // by this kit.
    ZMBlockTestContext m_Kit{{.modules = {LightsModule()}}};
    ZMLight *m_Light = m_Kit.MakeLight("Lamp", YxVector(1, 2, 3));
};

// One row of the setter table: feed sets the inputs before the frame, and check reads the light
// after it.
struct SetterCase {
    const char *name;
    std::function<void(ZMBlockGraph &)> feed;
    std::function<void(ZMLight *)> check;
};

// All rows act on the same lamp in turn, so a later row may overwrite an earlier one: linear
// attenuation is 0.5 after its own setter and 4 after "Set Light Attenuation". Each check
// therefore has to run straight after its own frame.
TEST_F(LightBlocks, EverySetterChangesItsPropertiesOfTheLight) {
    const SetterCase cases[] = {
        {"Set Specular Flag", [](ZMBlockGraph &g) { g.SetInput(0, BOOL(TRUE)); },
         [](ZMLight *l) { EXPECT_TRUE(l->GetSpecularFlag()); }},
        {"Set Quadratic Attenuation", [](ZMBlockGraph &g) { g.SetInput(0, 0.25f); },
         [](ZMLight *l) { EXPECT_FLOAT_EQ(l->GetQuadraticAttenuation(), 0.25f); }},
        {"Set Linear Attenuation", [](ZMBlockGraph &g) { g.SetInput(0, 0.5f); },
         [](ZMLight *l) { EXPECT_FLOAT_EQ(l->GetLinearAttenuation(), 0.5f); }},
        {"Set Light Type", [](ZMBlockGraph &g) { g.SetInput(0, int(YX_LIGHTDIREC)); },
         [](ZMLight *l) { EXPECT_EQ(l->GetType(), YX_LIGHTDIREC); }},
        {"Set Light Range", [](ZMBlockGraph &g) { g.SetInput(0, 12.5f); },
         [](ZMLight *l) { EXPECT_FLOAT_EQ(l->GetRange(), 12.5f); }},
        {"Set Light Color", [](ZMBlockGraph &g) { g.SetInput(0, YxColor(0.1f, 0.2f, 0.3f, 0.4f)); },
         [](ZMLight *l) { ExpectColor(l->GetColor(), YxColor(0.1f, 0.2f, 0.3f, 0.4f), "colour"); }},
        {"Spot Light Properties",
         [](ZMBlockGraph &g) {
             g.SetInput(0, 0.9f);
             g.SetInput(1, 2.0f);
             g.SetInput(2, 0.3f);
         },
         [](ZMLight *l) {
             EXPECT_FLOAT_EQ(l->GetFallOff(), 0.9f);
             EXPECT_FLOAT_EQ(l->GetFallOffShape(), 2.0f);
             EXPECT_FLOAT_EQ(l->GetHotSpot(), 0.3f);
         }},
        {"Set Light Attenuation",
         [](ZMBlockGraph &g) {
             g.SetInput(0, 3.0f);
             g.SetInput(1, 4.0f);
             g.SetInput(2, 5.0f);
         },
         [](ZMLight *l) {
             EXPECT_FLOAT_EQ(l->GetConstantAttenuation(), 3.0f);
             EXPECT_FLOAT_EQ(l->GetLinearAttenuation(), 4.0f);
             EXPECT_FLOAT_EQ(l->GetQuadraticAttenuation(), 5.0f);
         }},
    };
    // Starts from FALSE so that the TRUE read back in the first row can only come from the block.
    m_Light->SetSpecularFlag(FALSE);
    for (const SetterCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto graph = Graph(c.name, m_Light);
        c.feed(*graph);
        // Input 0 is activated for a single frame, and "Out" must be the only output fired.
        EXPECT_EQ(graph->Frame({0}), std::vector<std::string>{"Out"});
        EXPECT_EQ(ZMBlockGraph::Result(graph->Block()), ZMBR_OK);
        c.check(m_Light);
    }
}

// No graph here sets an input, so the blocks run with nothing to read. The attenuation block
// leaves the light's values alone, while the others write fixed fallbacks, such as a range of 50
// or a spot type.
TEST_F(LightBlocks, UnreadableValuesTakeThePresetsAndTheAttenuationsStayAsTheyWere) {
    // Three different values, so that a swapped or overwritten attenuation would show.
    m_Light->SetConstantAttenuation(2);
    m_Light->SetLinearAttenuation(3);
    m_Light->SetQuadraticAttenuation(4);
    Graph("Set Light Attenuation", m_Light)->Frame({0});
    EXPECT_FLOAT_EQ(m_Light->GetConstantAttenuation(), 2);
    EXPECT_FLOAT_EQ(m_Light->GetLinearAttenuation(), 3);
    EXPECT_FLOAT_EQ(m_Light->GetQuadraticAttenuation(), 4);
    Graph("Spot Light Properties", m_Light)->Frame({0});
    EXPECT_FLOAT_EQ(m_Light->GetFallOff(), 0.87f);
    EXPECT_FLOAT_EQ(m_Light->GetFallOffShape(), 1.0f);
    EXPECT_FLOAT_EQ(m_Light->GetHotSpot(), 0.7f);
    // White first, so that the all-zero colour expected below has to be written by the block.
    m_Light->SetColor(YxColor(1, 1, 1, 1));
    Graph("Set Light Color", m_Light)->Frame({0});
    ExpectColor(m_Light->GetColor(), YxColor(0, 0, 0, 0), "no colour read");
    Graph("Set Light Type", m_Light)->Frame({0});
    EXPECT_EQ(m_Light->GetType(), YX_LIGHTSPOT);
    Graph("Set Light Range", m_Light)->Frame({0});
    EXPECT_FLOAT_EQ(m_Light->GetRange(), 50.0f);
}

// All six blocks report a target error on an object that is not a light; they differ only in
// whether the output still fires. Graphs may depend on that difference, so the table pins it for
// each block.
TEST_F(LightBlocks, WithoutALightSomeSettersStillFireOut) {
    struct Case {
        const char *name;
        bool fires;
    };
    ZMBeObject *plain = m_Kit.MakeObject("Plain");
    for (const Case c : {Case{"Set Light Type", true}, Case{"Set Specular Flag", true},
                         Case{"Spot Light Properties", true}, Case{"Set Light Range", false},
                         Case{"Set Light Target", false}, Case{"Set Light Attenuation", false}}) {
        auto graph = Graph(c.name, plain);
        EXPECT_EQ(graph->Frame({0}).size(), c.fires ? 1u : 0u) << c.name;
        EXPECT_EQ(ZMBlockGraph::Result(graph->Block()), ZMBR_TARGETERROR) << c.name;
    }
}

// The block accepts the exact 3D entity class only. An object of a derived class is not just
// refused: it clears the target that the first frame had set, which is why the plain entity goes
// first.
TEST_F(LightBlocks, SetLightTargetTakesOnlyAPlainThreeDEntity) {
    ZMLight *spot = TargetLight("Spot");
    ZM3dEntity *plain = m_Kit.MakeEntity("Plain");
    auto *object = static_cast<ZM3dEntity *>(m_Kit.Context().CreateObject(ZMCID_3DOBJECT, "Object"));
    auto graph = Graph("Set Light Target", spot);
    graph->SetObject(graph->Block(), 0, plain);
    EXPECT_EQ(graph->Frame({0}), std::vector<std::string>{"Out"});
    EXPECT_EQ(spot->GetTarget(), plain);
    graph->SetObject(graph->Block(), 0, object);
    graph->Frame({0});
    EXPECT_EQ(spot->GetTarget(), nullptr) << "a derived class removes the target";
}

// Holds one progression block whose loop is closed through a link to itself, with a curve the
// tests can edit and fixed start and end colours. Tests change settings or inputs first and then
// call RunToOut.
class ColorProgression : public LightBlocks {
protected:
    ColorProgression() {
        m_Block = m_Graph.AddBlock("Light Color Progression", m_Light);
        m_Graph.Mirror(m_Block);
        // "Loop Out" starts "Loop In" on the next frame.
        m_Graph.Link(m_Block, 1, m_Block, 1, 1);
        // The block reads its curve straight from this local, so changes made through m_Curve
        // reach the block without setting the input again.
        ZMParameterLocal *source = m_Kit.Context().CreateParameterLocal("Curve", GUID_2DCURVE);
        m_Block->GetInputParameter(1)->SetDirectSource(source);
        // The local's data is a pointer to the curve, hence the extra dereference.
        m_Curve = *static_cast<ZM2dCurve **>(source->GetReadDataPtr(FALSE));
        m_Graph.SetInput(m_Block, 2, kStart);
        m_Graph.SetInput(m_Block, 3, kEnd);
        m_Graph.AttachTo(m_Light);
        m_Loop.Watch(m_Graph);
    }
    // Makes the curve a straight line, so that progress equals elapsed time over duration and the
    // expected colours can be worked out by hand. Update has to follow the changes to the points.
    void MakeLinear() {
        for (int i = 0; i < m_Curve->GetControlPointCount(); ++i)
            m_Curve->GetControlPoint(i)->SetLinear(TRUE);
        m_Curve->Update();
    }
    // From "In" until "Out": the light's colour after each frame.
    std::vector<YxColor> RunToOut(int iLimit = 50) {
        std::vector<YxColor> colours;
        m_Graph.Activate(0);
        for (int frame = 0; frame < iLimit; ++frame) {
            const ZMFrameRecord &record = m_Loop.Frame();
            colours.push_back(m_Light->GetColor());
            for (const std::string &fired : record.fired)
                if (fired == "Out")
                    return colours;
        }
        ADD_FAILURE() << "no Out";
        return colours;
    }

    // The two alphas differ, 0.5 and 1, so a test can tell that the start alpha is kept.
    const YxColor kStart{0.8f, 0.6f, 0.4f, 0.5f};
    const YxColor kEnd{0.0f, 1.0f, 0.2f, 1.0f};
    ZMBlockGraph m_Graph{m_Kit.Context()};
    ZMFrameLoop m_Loop{m_Kit.Context(), m_Kit.Clock()};
    ZMBehavior *m_Block = nullptr;
    ZM2dCurve *m_Curve = nullptr;
};

// With 4 steps the curve is read at 0, 0.25, 0.5 and 0.75, and not at 1. The expected colour is
// the start colour times that value, with alpha untouched; the end colour plays no part.
TEST_F(ColorProgression, StepModeScalesTheStartColourByTheCurveAtEachStep) {
    // Has to come before input 0 is set: changing this setting turns that input into an integer
    // named "Steps".
    m_Graph.SetSetting(m_Block, 1, BOOL(FALSE));
    ZMParameterIn *steps = m_Block->GetInputParameter(0);
    EXPECT_STREQ(steps->GetName(), "Steps");
    EXPECT_EQ(steps->GetGUID(), GUID_INT);
    m_Graph.SetInput(m_Block, 0, 4);
    const std::vector<YxColor> colours = RunToOut();
    ASSERT_EQ(colours.size(), 4u);
    for (int s = 0; s < 4; ++s) {
        const float x = m_Curve->GetY(s / 4.0f);
        ExpectColor(colours[s], YxColor(kStart.r * x, kStart.g * x, kStart.b * x, kStart.a),
                    std::to_string(s).c_str());
    }
}

// At 100 ms a frame, 1000 ms take ten frames with progress 0 to 0.9. The first frame shows the
// start colour, and the last has red at 0.8 - 0.9 * 0.8 = 0.08, so the end colour is not reached.
TEST_F(ColorProgression, TimeModeReachesNineTenthsBeforeOutAndKeepsTheAlpha) {
    MakeLinear();
    m_Loop.SetStep(100);
    m_Graph.SetInput(m_Block, 0, 1000.0f);
    const std::vector<YxColor> colours = RunToOut();
    ASSERT_EQ(colours.size(), 10u);
    for (size_t i = 0; i < colours.size(); ++i) {
        const float x = 0.1f * float(i);
        ExpectColor(colours[i],
                    YxColor(kStart.r + x * (kEnd.r - kStart.r), kStart.g + x * (kEnd.g - kStart.g),
                            kStart.b + x * (kEnd.b - kStart.b), kStart.a),
                    std::to_string(i).c_str());
    }
}

// What loading does depends on both the stored type and the version. Only an integer at 0x10004
// keeps its type and version; a time at that version moves to 0x10005, and an integer at 0x10005
// becomes a time.
TEST_F(ColorProgression, LoadingRetypesTheDurationOfOlderBlocks) {
    struct Case {
        const char *what;
        ZMGUID type;
        ZMDWORD version;
        const char *name;
        ZMGUID newType;
        ZMDWORD newVersion;
    };
    const Case cases[] = {
        {"an integer duration stays whole", GUID_INT, 0x10004, "Duration (ms)", GUID_INT, 0x10004},
        {"a time at the older version", GUID_TIME, 0x10004, "Duration", GUID_TIME, 0x10005},
        {"a current block", GUID_INT, 0x10005, "Duration", GUID_TIME, 0x10005},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ZMParameterIn *duration = m_Block->GetInputParameter(0);
        // The rows reuse one block, so type, name and version are set again each time. The name
        // "Old" proves that the load callback renames the input.
        duration->SetGUID(c.type, TRUE, "Old");
        m_Block->SetVersion(c.version);
        m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_LOAD);
        EXPECT_STREQ(duration->GetName(), c.name);
        EXPECT_EQ(duration->GetGUID(), c.newType);
        EXPECT_EQ(m_Block->GetVersion(), c.newVersion);
    }
}

TEST_F(ColorProgression, TheMillisecondModeAddsWholeMilliseconds) {
    MakeLinear();
    // An integer duration at this version makes the load callback choose the millisecond mode. The
    // value is set only after the callback.
    m_Block->GetInputParameter(0)->SetGUID(GUID_INT, TRUE, "Old");
    m_Block->SetVersion(0x10004);
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_LOAD);
    // 31 lies between three whole steps, 30, and three steps of 10.5, 31.5, so the frame count
    // shows which sum is used.
    m_Graph.SetInput(m_Block, 0, 31);
    m_Loop.SetStep(10.5f);
    // 0, 10, 20, 30 and then 40: four frames, where 10.5 ms each would take three.
    EXPECT_EQ(RunToOut().size(), 4u);
}

TEST_F(ColorProgression, WithoutACurveOrALightTheBlockReportsItsParameter) {
    // A new block is needed because the fixture's own block already has a curve connected.
    ZMBehavior *block = ZMNewBlock(m_Kit.Context(), FindDeclaration("Light Color Progression")->GetGuid());
    ZMSetBlockTarget(m_Kit.Context(), block, m_Light);
    EXPECT_EQ(ZMRunBlock(block, 0), ZMBR_PARAMETERERROR) << "no curve to read";
    ZMSetBlockTarget(m_Kit.Context(), block, m_Kit.MakeObject("Plain"));
    EXPECT_EQ(ZMRunBlock(block, 0), ZMBR_PARAMETERERROR);
}

// Holds one sprite block in a graph attached to the lamp, which makes the lamp the owner that the
// block follows. The helper objects are found through the block's own record.
class LightSprite : public LightBlocks {
protected:
    LightSprite() {
        m_Block = m_Graph.AddBlock("Light Sprite");
        m_Graph.Mirror(m_Block);
        m_Graph.AttachTo(m_Light);
        m_Loop.Watch(m_Graph);
    }
    // Must match the block's private record word for word, as the local is read back as raw data.
    struct Record {
        ZM_ID sprite, material;
        ZMDWORD running;
    };
    Record Read() { return m_Graph.Local<Record>(m_Block, 0); }
    // Looked up anew on each call, so it gives null once the sprite has been destroyed.
    ZMSprite3D *Sprite() { return static_cast<ZMSprite3D *>(m_Kit.Context().GetObject(Read().sprite)); }
    ZMMaterial *Material() { return static_cast<ZMMaterial *>(m_Kit.Context().GetObject(Read().material)); }

    ZMBlockGraph m_Graph{m_Kit.Context()};
    ZMFrameLoop m_Loop{m_Kit.Context(), m_Kit.Clock()};
    ZMBehavior *m_Block = nullptr;
};

// No frame has run yet, so these values come from the creation callback alone.
TEST_F(LightSprite, ItsHelpersAreMadeHiddenAndAdditive) {
    ASSERT_NE(Sprite(), nullptr);
    ASSERT_NE(Material(), nullptr);
    EXPECT_STREQ(Sprite()->GetName(), "DOL Sprite3D");
    EXPECT_STREQ(Material()->GetName(), "DOL Material");
    EXPECT_FALSE(Sprite()->IsVisible());
    EXPECT_FALSE(Sprite()->IsPickable());
    EXPECT_EQ(Sprite()->GetMaterial(), Material());
    // CreateObjects sets no such flag itself, so this checks what the shared helper function gives
    // the sprite.
    EXPECT_NE(Sprite()->GetObjectFlags() & ZM_OBJECT_NOTTOBELISTEDANDSAVED, 0u);
    EXPECT_TRUE(Material()->AlphaBlendEnabled());
    EXPECT_FALSE(Material()->ZWriteEnabled());
    EXPECT_EQ(Material()->GetSourceBlend(), YXBLEND_ONE);
    EXPECT_EQ(Material()->GetDestBlend(), YXBLEND_ONE);
    EXPECT_EQ(Read().running, 0u);
}

TEST_F(LightSprite, ASpriteSizedByTheRangeFollowsTheLightUntilOff) {
    m_Light->SetRange(10);
    m_Light->SetColor(YxColor(1, 0.5f, 0, 0.2f));
    m_Graph.SetInput(m_Block, 1, 0.5f);
    m_Graph.Activate(0);
    EXPECT_EQ(m_Loop.Frame().fired, std::vector<std::string>{"Out (Loop)"});
    Yx2DVector size;
    Sprite()->GetSize(size);
    EXPECT_FLOAT_EQ(size.x, 5.0f);
    EXPECT_FLOAT_EQ(size.y, 5.0f);
    EXPECT_EQ(Material()->GetDiffuse().GetRGBA(), YxColor(1, 0.5f, 0, 1).GetRGBA()) << "opaque tint";
    EXPECT_TRUE(Sprite()->IsVisible());
    EXPECT_EQ(Read().running, 1u);
    const YxVector moved(-4, 5, 6);
    // The light moves without a new "On"; the sprite can follow only because the block asked to
    // run again.
    m_Light->SetPosition(&moved);
    m_Loop.Frame();
    YxVector at;
    Sprite()->GetPosition(&at);
    EXPECT_TRUE(at.x == -4 && at.y == 5 && at.z == 6);
    // "Off" fires the same output as "On", and the OK result ends the loop.
    m_Graph.Activate(1);
    EXPECT_EQ(m_Loop.Frame().fired, std::vector<std::string>{"Out (Loop)"});
    EXPECT_FALSE(Sprite()->IsVisible());
    EXPECT_EQ(Read().running, 0u);
    EXPECT_EQ(m_Loop.LastResult(m_Block), ZMBR_OK);
}

// Each message is sent while the sprite is visible, so the hidden state afterwards is the
// callback's work.
TEST_F(LightSprite, PauseResetAndDeactivationHideItAndDeletionDestroysTheSpriteOnly) {
    for (const ZMDWORD message :
         {ZMBEHAVIOR_CALLBACK_PAUSE, ZMBEHAVIOR_CALLBACK_RESET, ZMBEHAVIOR_CALLBACK_DEACTIVATESCRIPT}) {
        m_Graph.Activate(0);
        m_Loop.Frame();
        ASSERT_TRUE(Sprite()->IsVisible());
        m_Graph.SendCallback(m_Block, message);
        EXPECT_FALSE(Sprite()->IsVisible()) << message;
        // Ends the current run, so that the next message starts again from a fresh "On".
        m_Graph.Activate(1);
        m_Loop.Frame();
    }
    // The ids are saved before deletion, so both objects can be looked up afterwards without going
    // through the block.
    const ZM_ID sprite = Read().sprite;
    const ZM_ID material = Read().material;
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_DELETE);
    EXPECT_EQ(m_Kit.Context().GetObject(sprite), nullptr);
    EXPECT_NE(m_Kit.Context().GetObject(material), nullptr);
    // With the sprite gone its lookup gives null; the block skips the sprite steps but still tints
    // the material and keeps looping.
    m_Graph.Activate(0);
    m_Loop.Frame();
    EXPECT_EQ(m_Loop.LastResult(m_Block), ZMBR_ACTIVATENEXTFRAME) << "runs on without its sprite";
}

} // namespace
