// The nine particle-system blocks: their declarations and shared prototype,
// and each block run in a behavior graph frame by frame: on and off,
// freezing, the impacts loop, the particle count, pauses, scenes, attach,
// load and save.

#include "blocks/particles/ParticleSystemBlocks.h"
#include "blocks/particles/ParticleRender.h"
#include "blocks/particles/tests/ParticleFixture.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/core/ZMObjectArray.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "platform/testing/ScratchFolder.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMCurve.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

// ExpectSystemBlock compares this GUID with the author of each of the nine declarations.
constexpr ZMGUID kAuthor(0x5A4F524D, 0x414E454C);

// What one block's declaration must say. The compatible class id also picks the kind of owner in
// the frame-by-frame test: 41 gets an entity with a mesh, 43 a curve, and the rest a frame.
struct SystemRow {
    const char *name;
    ZMGUID guid;
    const char *description;
    ZM_CLASSID compatible;
};
// The order counts: the registration test compares the registered names with these in sequence,
// and row 0, the point system, stands for all nine where the shared prototype is checked. Seven
// rows have class id 33, and the refusal test picks its blocks by that number.
const SystemRow kSystems[] = {
    {"Point Particle System", POINT_SYSTEM_GUID, "Emits particles from a point", 33},
    {"LinearParticleSystem", LINEAR_SYSTEM_GUID, "Emits particles from a line", 33},
    {"PlanarParticleSystem", PLANAR_SYSTEM_GUID, "Emits particles from a plan", 33},
    {"CubicParticleSystem", CUBIC_SYSTEM_GUID, "Emits particles from inside a cube", 33},
    {"DiscParticleSystem", DISC_SYSTEM_GUID, "Emits particles from a disc", 33},
    {"ObjectParticleSystem", OBJECT_SYSTEM_GUID, "Emits particles from an object surface", 41},
    {"CurveParticleSystem", CURVE_SYSTEM_GUID, "Emits particles from a curve", 43},
    {"CylindricalParticleSystem", CYLINDRICAL_SYSTEM_GUID, "Emits particles from a cylinder", 33},
    {"SphericalParticleSystem", SPHERICAL_SYSTEM_GUID, "Emits particles from a sphere", 33},
};

// Positions of the behavior inputs. The prototype declares just the first three; kLoopIn is a
// valid index once the deflectors setting has added a fourth input.
enum { kOn, kOff, kFreeze, kLoopIn };
enum { kExitOn, kExitOff, kExitFreeze, kLoopOut };
// Positions in the input parameter list that TheSharedPrototypeHasItsPinsParametersAndSettings
// spells out: counting from 0, Emission Delay is 0, Lifespan 8 and Initial Size 13. A parameter
// inserted before one of them shifts the numbers.
enum { kDelayInput = 0, kLifespanInput = 8, kInitialSizeInput = 13 };
// Positions in the prototype's local list. Settings are numbered in that same list, so Visible In
// Pause, its seventeenth and last entry, is 16.
enum { kEmitterLocal, kActivityLocal, kVisibleInPauseSetting = 16 };

// The kit's check, with the prototype the nine share named "Particle Systems".
const ZMBehaviorPrototype *ExpectSystemBlock(const SystemRow &iRow) {
    SCOPED_TRACE(iRow.name);
    const ZMObjectDeclaration *declaration = ZMGetObjectDeclarationFromGuid(iRow.guid);
    const ZMBehaviorPrototype *prototype = ZMGetPrototypeFromGuid(iRow.guid);
    // ASSERT macros cannot be used in a function that returns a value, so the failure is recorded
    // by hand and null is returned. Callers therefore assert on the result before they use it.
    if (!declaration || !prototype) {
        ADD_FAILURE() << "not declared";
        return nullptr;
    }
    // These are EXPECT checks, so one wrong field does not hide the others, and the prototype is
    // still returned when some of them fail.
    EXPECT_STREQ(declaration->GetName(), iRow.name);
    EXPECT_STREQ(declaration->GetDescription(), iRow.description);
    EXPECT_STREQ(declaration->GetCategory(), "Particles");
    EXPECT_EQ(declaration->GetType(), 4);
    EXPECT_EQ(declaration->GetVersion(), 0x00010000u);
    EXPECT_EQ(declaration->GetCompatibleClassId(), iRow.compatible);
    EXPECT_EQ(declaration->GetAuthorGuid(), kAuthor);
    EXPECT_STREQ(declaration->GetAuthorName(), "Zormanel");
    EXPECT_EQ(declaration->GetManagerNeededCount(), 1);
    EXPECT_EQ(declaration->GetManagerNeeded(0), PARTICLE_MANAGER_GUID);
    EXPECT_STREQ(prototype->GetName(), "Particle Systems");
    EXPECT_EQ(prototype->GetFlags(), 1u);
    EXPECT_EQ(prototype->GetBehaviorFlags(), 0x0B000000u);
    EXPECT_NE(prototype->GetFunction(), nullptr);
    EXPECT_NE(prototype->GetCallbackFunction(), nullptr);
    EXPECT_EQ(prototype->GetCallbackMask(), 0xFFFFFFFFu);
    EXPECT_EQ(prototype->GetCallbackArgument(), 0u);
    return prototype;
}

// The name lists are compared whole, so a missing, extra or reordered registration fails. After
// that each row is checked in a context that has the particle module loaded, where the GUID
// lookups can find the declarations.
TEST(ParticleSystemDeclarations, TheTenBlocksComeInOrderWithTheirRecords) {
    std::vector<std::string> names;
    for (const SystemRow &row : kSystems)
        names.push_back(row.name);
    // The same registration function also declares this tenth block, last. It is no part of
    // kSystems, so the shared prototype checks leave it out.
    names.push_back("Cloth System");
    EXPECT_EQ(ZMRegisteredBlockNames(ParticleSystems::RegisterBehaviorDeclarations), names);
    ZMBlockTestContext kit({.modules = {kParticleSystems}});
    for (const SystemRow &row : kSystems) {
        SCOPED_TRACE(row.name);
        const ZMBehaviorPrototype *prototype = ExpectSystemBlock(row);
        ASSERT_NE(prototype, nullptr);
        EXPECT_EQ(prototype->GetFunction(), ZMGetPrototypeFromGuid(POINT_SYSTEM_GUID)->GetFunction())
            << "one behavior function for the nine";
    }
}

// One block is enough here, because the previous test holds all nine to the same prototype name,
// flags and behavior function.
TEST(ParticleSystemDeclarations, TheSharedPrototypeHasItsPinsParametersAndSettings) {
    ZMBlockTestContext kit({.modules = {kParticleSystems}});
    const ZMBehaviorPrototype *prototype = ExpectSystemBlock(kSystems[0]);
    ASSERT_NE(prototype, nullptr);
    // A row's position is the index that SetInput takes, so this list also fixes the constants the
    // fixture feeds by. The two rows named "Variance" differ by place alone: each follows the
    // color it varies.
    const std::vector<ZMExpectedParameter> inputs = {
        {"Emission Delay", GUID_TIME, "0m 0s 200ms"},
        {"Emission Delay Variance", GUID_TIME, "0m 0s 0ms"},
        {"Yaw Variance", GUID_ANGLE, "0:20"},
        {"Pitch Variance", GUID_ANGLE, "0:20"},
        {"Speed", GUID_FLOAT, "0.005"},
        {"Speed Variance", GUID_FLOAT, "0.001"},
        {"Angular Speed/Spreading", GUID_FLOAT, "0.0"},
        {"Angular Speed Variance/Spreading Variation", GUID_FLOAT, "0.0"},
        {"Lifespan", GUID_TIME, "0m 1s 0ms"},
        {"Lifespan Variance", GUID_TIME, "0m 0s 250ms"},
        {"Maximum Number", GUID_INT, "100"},
        {"Emission", GUID_INT, "10"},
        {"Emission Variance", GUID_INT, "5"},
        {"Initial Size", GUID_FLOAT, "1.0"},
        {"Initial Size Variance", GUID_FLOAT, "0.0"},
        {"Ending Size", GUID_FLOAT, "0.1"},
        {"Ending Size Variance", GUID_FLOAT, "0.0"},
        {"Bounce", GUID_FLOAT, "0.8"},
        {"Bounce Variance", GUID_FLOAT, "0"},
        {"Weight", GUID_FLOAT, "1.0"},
        {"Weight Variance", GUID_FLOAT, "0.0"},
        {"Surface", GUID_FLOAT, "1.0"},
        {"Surface Variance", GUID_FLOAT, "0.0"},
        {"Initial Color and Alpha", GUID_COLOR, "255,255,255,255"},
        {"Variance", GUID_COLOR, "0,0,0,0"},
        {"Ending Color and Alpha", GUID_COLOR, "0,0,0,0"},
        {"Variance", GUID_COLOR, "0,0,0,0"},
        {"Texture", GUID_TEXTURE},
        {"Initial Texture Frame", GUID_INT, "0"},
        {"Initial Texture Frame Variance", GUID_INT, "0"},
        {"Texture Speed", GUID_INT, "100"},
        {"Texture Speed Variance", GUID_INT, "20"},
        {"Texture Frame Count", GUID_INT, "1"},
        {"Texture Loop", LOOP_MODE_GUID, "No Loop"},
        {"Start Time", GUID_TIME, "0m 0s 0ms"},
    };
    // The first three rows are the block's own working state; the rows ending in true are the ones
    // the tests write through SetSetting. The Variances default names all thirteen flags, which is
    // why NewSystem has to clear them to get exact counts.
    const std::vector<ZMExpectedParameter> locals = {
        {"Emitter", GUID_VOIDBUF},
        {"Activity", GUID_INT},
        {"EmissionTime", GUID_FLOAT, "0"},
        {"Maximum Number", GUID_INT, "100", true},
        {"Particle Rendering", PARTICLE_RENDERING_GUID, "3", true},
        {"Source Blend", GUID_BLENDFACTOR, "Source Alpha", true},
        {"Destination Blend", GUID_BLENDFACTOR, "One", true},
        {"Objects", GUID_GROUP, nullptr, true},
        {"Evolutions", EVOLUTIONS_GUID, "Color,Size,Texture", true},
        {"Variances", VARIANCES_GUID,
         "Speed,Angular Speed,Lifespan,Emission,Initial Size,Ending Size,Bounce,Weight,Surface,Initial "
         "Color,Ending Color,Initial Texture,Texture Speed",
         true},
        {"Manage Deflectors", DEFLECTORS_MANAGING_GUID, "Plane,Infinite Plane,Cylinder,Sphere,Box,Object",
         true},
        {"Message To Deflectors", GUID_MESSAGE, "NULL", true},
        {"Manage Interactors", INTERACTORS_MANAGING_GUID,
         "Gravity,Global Wind,Local Wind,Magnet,Vortex,Disruption Box,Mutation "
         "Box,Atmosphere,Tunnel,Projector",
         true},
        {"Interactors/Deflectors Display", GUID_BOOL, "TRUE", true},
        {"Output Particle Count", GUID_BOOL, "FALSE", true},
        {"Trail Particle Count", GUID_INT, "0", true},
        {"Visible In Pause", GUID_BOOL, "FALSE", true},
    };
    ZMExpectPrototypeLists(prototype, {"On", "Off", "Freeze"}, {"Exit On", "Exit Off", "Exit Freeze"}, inputs,
                           {}, locals, "Particle Systems");
}

// Builds systems on owners and runs them either through the shared frame loop, which records fired
// outputs and results, or directly with ZMRunBlock when a test needs to look between single calls.
// The recording renderer lets a test inspect the draw calls of a frame.
class ParticleSystemBlocks : public ParticleFixture {
protected:
    ParticleSystemBlocks() : ParticleFixture(ZMBlockTestRender::Recording) {}

    // A graph on the owner holding the block, mirrored, watched by the loop;
    // its inputs fed so that every frame is foreseeable.
    ZMBehavior *NewSystem(const char *iName, ZMBeObject *iOwner, float iDelay = 1000, float iLifespan = 100) {
        // Each graph is held through a unique_ptr, so the reference taken here and the one given
        // to the loop stay valid when the vector grows for the next system.
        ZMBlockGraph &graph = *m_Graphs.emplace_back(std::make_unique<ZMBlockGraph>(Context()));
        ZMBehavior *block = graph.AddBlock(iName);
        graph.SetInput(block, kDelayInput, iDelay);
        graph.SetInput(block, kSpeedInput, 0.001f);
        graph.SetInput(block, kLifespanInput, iLifespan);
        graph.SetInput(block, kMaximumNumberInput, 100);
        graph.SetInput(block, kEmissionInput, 10);
        graph.SetInput(block, kInitialSizeInput, 1.0f);
        // Input 23 is Initial Color and Alpha, counted from 0 in the prototype's list.
        graph.SetInput(block, 23, YxColor(1, 0.5f, 0.25f, 1));
        graph.Mirror(block);
        graph.AttachTo(iOwner);
        // Clears all the variance flags, so speed, lifespan and emission keep the exact values fed
        // above. With Emission at 10, a burst is then exactly ten particles, a number many tests
        // rely on. Yaw and Pitch Variance have no flag in this setting.
        graph.SetSetting(block, kVariancesSetting, 0);
        m_Loop.Watch(graph);
        return block;
    }
    // The default index suits tests that build one system. Those that build several pass
    // m_Graphs.size() - 1 to reach the newest.
    ZMBlockGraph &Graph(size_t iIndex = 0) { return *m_Graphs[iIndex]; }
    static ParticleEmitter *EmitterOf(ZMBehavior *iBlock) { return ParticleSystemEmitter(iBlock); }
    // The owner's particle draw functions registered now.
    static int DrawCallbacks(ZM3dEntity *iOwner, ParticleEmitter *iEmitter) {
        int count = 0;
        for (ZMRenderCallBackFunction draw : kParticleDrawCallbacks)
            count += iOwner->DetachPostRenderCallBack(draw, iEmitter) ? 1 : 0;
        return count;
    }
    // Whether the draw function is registered, left in place.
    static bool Draws(ZM3dEntity *iOwner, ParticleEmitter *iEmitter) {
        // Detaching is the way to ask: its result tells whether the pair of function and emitter
        // was registered. When it was, it is attached again at once, so a test can call this
        // repeatedly without changing what the next frame draws.
        ZMRenderCallBackFunction draw = iEmitter->GetDrawFunction();
        if (!iOwner->DetachPostRenderCallBack(draw, iEmitter))
            return false;
        iOwner->AttachPostRenderCallBack(draw, iEmitter, FALSE, TRUE);
        return true;
    }
    // Adds up all the frames the loop has recorded so far, not just the last one. The records are
    // not filtered by block, so with several watched graphs the firings of all of them would be
    // counted together.
    int Fired(const char *iOutput) const {
        int count = 0;
        for (const ZMFrameRecord &record : m_Loop.Records())
            count += static_cast<int>(std::count(record.fired.begin(), record.fired.end(), iOutput));
        return count;
    }

    // Declared before m_Loop, so it is destroyed after it: the loop goes first, while the graphs
    // it watches still exist.
    std::vector<std::unique_ptr<ZMBlockGraph>> m_Graphs;
    ZMFrameLoop m_Loop{Context(), m_Kit.Clock(), m_Kit.RenderContext()};
};

// The systems pile up: each pass adds a graph to the same loop, and the earlier ones keep running
// beside the new one. The checks therefore look at the newest emitter and the newest graph.
TEST_F(ParticleSystemBlocks, EveryBlockIsMadeByNameAndEmitsFrameByFrame) {
    ZMMesh *box = m_Kit.MakeBoxMesh("Box", YxBbox(YxVector(-1, -1, -1), YxVector(1, 1, 1)));
    for (const SystemRow &row : kSystems) {
        SCOPED_TRACE(row.name);
        ZMBeObject *owner = nullptr;
        // The owner follows the class the block declares: an object system emits from a surface
        // and gets an entity with the box mesh, a curve system gets a three-point curve, and the
        // shape systems get a frame.
        if (row.compatible == 41) {
            auto *object = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DOBJECT, "Object"));
            object->SetCurrentMesh(box);
            owner = object;
        } else if (row.compatible == 43) {
            owner = m_Kit.MakeCurve("Curve", {YxVector(0, 0, 0), YxVector(1, 0, 0), YxVector(2, 1, 0)});
        } else {
            owner = Frame(row.name);
        }
        ZMBehavior *block = NewSystem(row.name, owner);
        ParticleEmitter *emitter = EmitterOf(block);
        ASSERT_NE(emitter, nullptr);
        // A new emitter goes to the end of the manager's list, so right after NewSystem the last
        // entry belongs to this block.
        EXPECT_EQ(Manager()->GetEmitter(Manager()->GetEmitterCount() - 1), emitter);
        Graph(m_Graphs.size() - 1).Activate(kOn);
        m_Loop.Run(1);
        EXPECT_EQ(m_Loop.LastResult(block), 1);
        EXPECT_EQ(emitter->GetLiveCount(), 10);
        // After three frames in all, neither the 1000 ms delay nor the 100 ms lifespan may have
        // run out. A second burst would raise the count above 10 and an early death would lower
        // it.
        m_Loop.Run(2);
        EXPECT_EQ(emitter->GetLiveCount(), 10) << "one burst a second";
    }
}

// Off stops the emission but not the block: it stays active until the last particle has died, then
// fires Exit Off, drops its draw function and goes to sleep.
TEST_F(ParticleSystemBlocks, OnThenOffLetsTheBurstLiveOutItsLifeAndFiresExitOffOnce) {
    ZM3dEntity *owner = Frame("Emitter", YxVector(0, 0, 5));
    ZMBehavior *block = NewSystem("Point Particle System", owner);
    ParticleEmitter *emitter = EmitterOf(block);
    Graph().Activate(kOn);
    m_Loop.Run(1);
    EXPECT_EQ(m_Loop.Records().back().fired, std::vector<std::string>{"Exit On"});
    EXPECT_EQ(emitter->GetLiveCount(), 10);
    EXPECT_TRUE(Draws(owner, emitter));
    Graph().Activate(kOff);
    // Starts at 1 because the frame that ran On has already used up part of the burst's life.
    int frames = 1;
    // The limit of 20 frames ends the loop even if the particles never die. Exit Off is checked
    // before each frame, while particles are still alive, so an early firing is caught.
    while (emitter->GetLiveCount() > 0 && frames < 20) {
        EXPECT_EQ(Fired("Exit Off"), 0);
        m_Loop.Run(1);
        ++frames;
    }
    EXPECT_GE(frames, 5) << "the burst lives its 100 ms";
    // Exit Off may come with the frame that empties the emitter or with the next one; three more
    // frames cover both and would also show a second firing.
    m_Loop.Run(3);
    EXPECT_EQ(Fired("Exit Off"), 1);
    EXPECT_EQ(m_Loop.LastResult(block), 0);
    EXPECT_FALSE(block->IsActive());
    EXPECT_FALSE(Draws(owner, emitter)) << "the draw function went with the last particle";
}

// The 1000 ms lifespan keeps the burst alive throughout. The block is run by hand rather than by
// the loop, so its result, outputs and particles can be read after each single call.
TEST_F(ParticleSystemBlocks, FreezeStopsAllMotionAndASecondFreezeResumes) {
    ZMBehavior *block = NewSystem("Point Particle System", Frame("Emitter"), 1000, 1000);
    ParticleEmitter *emitter = EmitterOf(block);
    EXPECT_EQ(ZMRunBlock(block, kOn), 1);
    // Passing -1 runs the block for a frame without activating an input.
    EXPECT_EQ(ZMRunBlock(block, -1), 1);
    // Kept as a copy, since the particle itself goes on changing and is read again later.
    const YxVector4 before = emitter->GetLiveParticles()->position;
    // Discards the outputs fired so far, Exit On among them, so that the next take holds just what
    // Freeze fires.
    ZMTakeOutputs(block);
    EXPECT_EQ(ZMRunBlock(block, kFreeze), 0) << "asleep until the next command";
    EXPECT_EQ(ZMTakeOutputs(block), std::vector<int>{kExitFreeze});
    // Activity reads 3 while frozen and returns to 1 with the second Freeze.
    EXPECT_EQ(Graph().Local<int>(block, kActivityLocal), 3);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(ZMRunBlock(block, -1), 0);
    const YxVector4 frozen = emitter->GetLiveParticles()->position;
    // Exact equality is meant: a frozen particle is not stepped at all, so not even a rounding
    // difference may appear.
    EXPECT_EQ(frozen.x, before.x);
    EXPECT_EQ(frozen.y, before.y);
    EXPECT_EQ(frozen.z, before.z) << "nothing moves while frozen";
    // The call that resumes also steps the particles, because the position below has changed
    // without another run. The result 1 keeps the block active for the next frame.
    EXPECT_EQ(ZMRunBlock(block, kFreeze), 1);
    EXPECT_EQ(ZMTakeOutputs(block), std::vector<int>{kExitFreeze});
    EXPECT_EQ(Graph().Local<int>(block, kActivityLocal), 1);
    EXPECT_NE(emitter->GetLiveParticles()->position.z, frozen.z) << "moving again";
}

// Impacts are put into the emitter by hand, so the test needs no real collision. Each pass through
// Loop In hands out one impact on the four output parameters and fires Loop Out.
TEST_F(ParticleSystemBlocks, TheImpactsLoopHandsOutEveryImpactOfTheFrameInOrder) {
    ZMBehavior *block = NewSystem("Point Particle System", Frame("Emitter"));
    // 64 is the Outputs Impacts flag of the deflectors type. Setting it gives the block a fourth
    // input and output and four output parameters; the asserts that follow make sure of the input
    // and the parameters before their indices are used.
    Graph().SetSetting(block, kDeflectorsSetting, 64);
    ASSERT_EQ(block->GetInputCount(), 4);
    ASSERT_EQ(block->GetOutputParameterCount(), 4);
    ParticleEmitter *emitter = EmitterOf(block);
    EXPECT_EQ(ZMRunBlock(block, kOn), 1);
    ZMTakeOutputs(block);
    // The impacts are added after the On run, with no other run before the loop reads them. The
    // index goes into position.x and into the y of the 2D vector, so impact 2 must come out as (2,
    // 0, 0) with y equal to 2, which proves the order.
    ZM3dEntity *hit = Frame("Wall");
    for (int i = 0; i < 3; ++i)
        emitter->AddImpact({YxVector(float(i), 0, 0), YxVector(0, 1, 0), Yx2DVector(0.5f, float(i)), hit});
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ZMRunBlock(block, kLoopIn), 1);
        EXPECT_EQ(ZMTakeOutputs(block), std::vector<int>{kLoopOut});
        EXPECT_EQ(Graph().Output<YxVector>(block, 0), YxVector(float(i), 0, 0));
        EXPECT_EQ(Graph().Output<YxVector>(block, 1), YxVector(0, 1, 0));
        EXPECT_EQ(block->GetOutputParameterObject(2), hit);
        EXPECT_EQ(Graph().Output<Yx2DVector>(block, 3).y, float(i));
    }
    EXPECT_EQ(emitter->GetLiveCount(), 10) << "the loop does not move the particles";
    // The result is 1 here as well, so the end of the impacts shows in Loop Out staying silent and
    // not in the return value.
    EXPECT_EQ(ZMRunBlock(block, kLoopIn), 1);
    EXPECT_TRUE(ZMTakeOutputs(block).empty()) << "the loop stops after the last impact";
}

// A delay of 0 with a lifespan of 60 ms makes bursts overlap, so the output has a changing number
// to follow.
TEST_F(ParticleSystemBlocks, TheParticleCountFollowsTheLiveParticles) {
    ZMBehavior *block = NewSystem("Point Particle System", Frame("Emitter"), 0, 60);
    // Turning the setting on is what adds the output parameter; the prototype itself declares
    // none.
    Graph().SetSetting<BOOL>(block, kParticleCountSetting, TRUE);
    ASSERT_EQ(block->GetOutputParameterCount(), 1);
    ParticleEmitter *emitter = EmitterOf(block);
    Graph().Activate(kOn);
    for (int frame = 0; frame < 6; ++frame) {
        m_Loop.Run(1);
        EXPECT_EQ(Graph().Output<int>(block, 0), emitter->GetLiveCount()) << frame;
    }
    // One burst is 10 particles, so a higher count shows that several were alive together and the
    // comparisons above did not just repeat a single number.
    EXPECT_GT(emitter->GetLiveCount(), 10);
}

// Each pass uses a new owner and system. With the setting off, Pause removes the draw function and
// gives the owner a mesh to show; with it on, the particles stay drawn and the owner has no mesh.
// Resume leads to the same state in both cases.
TEST_F(ParticleSystemBlocks, PausingHidesTheParticlesUnlessVisibleInPause) {
    for (BOOL visible : {FALSE, TRUE}) {
        SCOPED_TRACE(visible);
        ZM3dEntity *owner = Frame("Emitter");
        ZMBehavior *block = NewSystem("Point Particle System", owner);
        // Set before the block is first activated, so the whole run happens under the chosen
        // setting.
        Graph(m_Graphs.size() - 1).SetSetting(block, kVisibleInPauseSetting, visible);
        ParticleEmitter *emitter = EmitterOf(block);
        Graph(m_Graphs.size() - 1).Activate(kOn);
        m_Loop.Run(1);
        ASSERT_TRUE(Draws(owner, emitter));
        EXPECT_EQ(block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PAUSE), 0);
        EXPECT_EQ(Draws(owner, emitter), visible == TRUE);
        EXPECT_EQ(owner->GetCurrentMesh() != nullptr, visible == FALSE) << "the shape shows while paused";
        EXPECT_EQ(block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_RESUME), 0);
        EXPECT_TRUE(Draws(owner, emitter));
        EXPECT_EQ(owner->GetCurrentMesh(), nullptr);
    }
}

// The scene change is imitated by swapping the context's CurrentScene and sending the callback by
// hand. The owner was never added to the new scene, so the block has to unregister its draw
// function.
TEST_F(ParticleSystemBlocks, ABlockWhoseOwnerLeavesTheSceneStopsDrawing) {
    ZM3dEntity *owner = Frame("Emitter");
    ZMBehavior *block = NewSystem("Point Particle System", owner);
    ParticleEmitter *emitter = EmitterOf(block);
    Graph().Activate(kOn);
    m_Loop.Run(1);
    ASSERT_TRUE(Draws(owner, emitter));
    auto *elsewhere = static_cast<ZMScene *>(Context().CreateObject(ZMCID_SCENE, "Elsewhere"));
    // The earlier scene is put back right after the callback, because the ACTIVATESCRIPT step
    // further down expects the owner to be in the current scene again.
    ZMScene *previous = Context().GetBehaviorContext().CurrentScene;
    Context().GetBehaviorContext().CurrentScene = elsewhere;
    EXPECT_EQ(block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_NEWSCENE), 0);
    Context().GetBehaviorContext().CurrentScene = previous;
    EXPECT_FALSE(Draws(owner, emitter));
    // Leaving the scene takes away the draw function but not the render-last flag on the owner.
    EXPECT_TRUE(owner->GetMoveableFlags() & YX_MOVEABLE_RENDERLAST);
    EXPECT_EQ(block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_ACTIVATESCRIPT), 0);
    EXPECT_TRUE(Draws(owner, emitter)) << "active again in the current scene";
    EXPECT_EQ(block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_DEACTIVATESCRIPT), 0);
    EXPECT_FALSE(Draws(owner, emitter));
}

// The seven blocks with class id 33 accept frames alone. A refused SetOwner must leave no trace:
// one console line, no emitter and no owner.
TEST_F(ParticleSystemBlocks, ShapeBlocksRefuseAnEntityThatIsNoFrame) {
    ZM3dEntity *plain = m_Kit.MakeEntity("Plain");
    for (const SystemRow &row : kSystems) {
        if (row.compatible != 33)
            continue;
        SCOPED_TRACE(row.name);
        ZMBehavior *block = ZMNewBlock(Context(), row.guid, row.name);
        // Cleared on each pass, so that the single line asserted below can only come from this
        // block's SetOwner.
        Context().ClearConsole();
        EXPECT_EQ(block->SetOwner(plain), ZMERROR(0xA004));
        ASSERT_EQ(Context().GetConsoleLines().size(), 1u);
        EXPECT_EQ(Context().GetConsoleLines()[0].text,
                  "You can only attach this particule system to a Frame");
        EXPECT_EQ(ParticleSystemEmitter(block), nullptr);
        EXPECT_EQ(block->GetOwner(), nullptr);
    }
    ZMBehavior *object = ZMNewBlock(Context(), OBJECT_SYSTEM_GUID, "Object");
    EXPECT_EQ(object->SetOwner(plain), ZMERR_OK) << "the object block takes what it is given";
    EXPECT_NE(ParticleSystemEmitter(object), nullptr);
    EXPECT_EQ(object->SetOwner(nullptr), ZMERR_OK);
    EXPECT_EQ(ParticleSystemEmitter(object), nullptr) << "detach destroys the emitter";
}

// A block that was never given an owner has no emitter. Running it and the first group of
// callbacks report 0xA008 instead of going on without one.
TEST_F(ParticleSystemBlocks, WithoutAnEmitterTheBlockAndItsEmitterCallbacksAnswerParameterError) {
    ZMBehavior *block = ZMNewBlock(Context(), POINT_SYSTEM_GUID, "Loose");
    ASSERT_EQ(ParticleSystemEmitter(block), nullptr);
    EXPECT_EQ(ZMRunBlock(block, kOn), 0xA008);
    for (ZMDWORD message : {ZMBEHAVIOR_CALLBACK_PRESAVE, ZMBEHAVIOR_CALLBACK_POSTSAVE,
                            ZMBEHAVIOR_CALLBACK_RESET, ZMBEHAVIOR_CALLBACK_PAUSE, ZMBEHAVIOR_CALLBACK_RESUME,
                            ZMBEHAVIOR_CALLBACK_NEWSCENE, ZMBEHAVIOR_CALLBACK_SETTINGSEDITED})
        EXPECT_EQ(block->CallCallbackFunction(message), 0xA008) << message;
    // These four answer 0 even though there is no emitter, so receiving them on a loose block
    // counts as no error.
    for (ZMDWORD message : {ZMBEHAVIOR_CALLBACK_DETACH, ZMBEHAVIOR_CALLBACK_ACTIVATESCRIPT,
                            ZMBEHAVIOR_CALLBACK_DEACTIVATESCRIPT, ZMBEHAVIOR_CALLBACK_READSTATE})
        EXPECT_EQ(block->CallCallbackFunction(message), 0) << message;
}

// A loaded file can bring any bits in the Emitter local. LOAD has to ignore them, drop the emitter
// the block already had and make a new one for the same owner.
TEST_F(ParticleSystemBlocks, ALoadRebuildsTheEmitterWhateverTheLocalHeld) {
    ZM3dEntity *owner = Frame("Emitter");
    ZMBehavior *block = NewSystem("Point Particle System", owner);
    ParticleEmitter *first = EmitterOf(block);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Graph().Local<ZMDWORD>(block, kEmitterLocal) != 0, true);
    EXPECT_EQ(block->GetLocalParameter(kEmitterLocal)->GetDataSize(), 4);
    // A value that belongs to no emitter. Were it taken for an address, LOAD would follow it into
    // memory that is not its own.
    const ZMDWORD stale = 0xDEADBEE0u;
    block->SetLocalParameterValue(kEmitterLocal, &stale, sizeof stale);
    // The unchanged count shows that one emitter went and one came. The old and new addresses are
    // not compared, as the new emitter may be given the freed one's memory.
    const int emitters = Manager()->GetEmitterCount();
    EXPECT_EQ(block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_LOAD), 0);
    ParticleEmitter *loaded = EmitterOf(block);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Manager()->GetEmitterCount(), emitters) << "the earlier emitter went";
    EXPECT_EQ(loaded->GetOwner(), owner->GetID());
    EXPECT_EQ(loaded->GetBehavior(), block);
    EXPECT_EQ(block->GetLocalParameter(kEmitterLocal)->GetDataSize(), 4);
    Graph().Activate(kOn);
    m_Loop.Run(1);
    EXPECT_EQ(loaded->GetLiveCount(), 10);
}

TEST_F(ParticleSystemBlocks, ASavedCompositionHoldsNoEmitterAddressAndTheLoadedBlockRuns) {
    ZM3dEntity *owner = Frame("Emitter");
    ZMBehavior *block = NewSystem("Point Particle System", owner);
    ParticleEmitter *emitter = EmitterOf(block);
    ScratchFolder folder;
    const std::string path = folder / "systems.zmo";
    ZMObjectArray objects;
    objects.AppendObject(owner);
    ASSERT_EQ(Context().Save(path.c_str(), &objects, 0), ZMERR_OK);
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    // The local is four bytes wide, so the address is cut to its low 32 bits, the form in which it
    // would show up in the file. The copy into pattern keeps the machine's own byte order for the
    // search.
    const auto address = static_cast<ZMDWORD>(reinterpret_cast<std::uintptr_t>(emitter));
    char pattern[4];
    std::memcpy(pattern, &address, 4);
    EXPECT_EQ(std::search(bytes.begin(), bytes.end(), pattern, pattern + 4), bytes.end());

    ZMObjectArray loaded;
    ASSERT_EQ(Context().LoadFromMemory(static_cast<int>(bytes.size()), bytes.data(), &loaded, 0), ZMERR_OK);
    // The original is still alive in the same context, so the copy is found by its prototype GUID
    // as the first sub-behavior of a loaded script, and must differ from block.
    ZMBehavior *copy = nullptr;
    for (int i = 0; i < loaded.Size(); ++i) {
        ZMBehavior *script = ZMAsBehavior(Context().GetObject(loaded.GetIdAtPosition(i)));
        ZMBehavior *behavior =
            script && script->GetSubBehaviorCount() > 0 ? script->GetSubBehavior(0) : nullptr;
        if (behavior && behavior != block && behavior->GetPrototypeGuid() == POINT_SYSTEM_GUID)
            copy = behavior;
    }
    ASSERT_NE(copy, nullptr);
    ParticleEmitter *rebuilt = ParticleSystemEmitter(copy);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt, emitter);
    EXPECT_NE(rebuilt->GetOwner(), owner->GetID());
    // No graph or loop watches the copy, so its input is activated by hand and -1 runs the frame.
    // The exact count of 10 relies on the fed Emission and the cleared Variances setting having
    // come through the save.
    copy->ActivateInput(kOn);
    EXPECT_EQ(ZMRunBlock(copy, -1), 1);
    EXPECT_EQ(rebuilt->GetLiveCount(), 10);
}

TEST_F(ParticleSystemBlocks, ADeletedBlockTakesItsEmitterWithIt) {
    ZMBehavior *block = ZMNewBlock(Context(), POINT_SYSTEM_GUID, "Doomed");
    ASSERT_EQ(block->SetOwner(Frame("Emitter")), ZMERR_OK);
    // Counted after SetOwner, so it includes this block's emitter and must drop by exactly one.
    const int emitters = Manager()->GetEmitterCount();
    ASSERT_NE(ParticleSystemEmitter(block), nullptr);
    Context().DestroyObject(block);
    EXPECT_EQ(Manager()->GetEmitterCount(), emitters - 1);
    EXPECT_EQ(ParticleSystemEmitter(block), nullptr) << "no record outlives its block";
}

TEST_F(ParticleSystemBlocks, TheRenderedFrameDrawsTheParticlesAfterTheOwner) {
    ZM3dEntity *owner = Frame("Emitter", YxVector(0, 0, 5));
    NewSystem("Point Particle System", owner);
    Graph().Activate(kOn);
    // Emptied after the setup, so the calls counted below belong to the single frame that follows.
    m_Kit.RasterizerLog()->Clear();
    m_Loop.Run(1);
    int sprites = 0;
    for (const ZMRasterizerCall &call : m_Kit.RasterizerLog()->GetCalls())
        if (call.name == "DrawPrimitive" && call.vertices.count == 40 && call.vertices.indices.size() == 60)
            ++sprites;
    EXPECT_EQ(sprites, 1) << "ten sprites, drawn once by the owner's callback";
}

} // namespace
