// "Static Lightmap" and "Lightmap": their declarations, and the blocks in
// graphs: static copies of a small scene, the drawing over the receivers
// on the recording render context, and the results across a composition
// save and load.

#include "LightmapFixture.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMLevel.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/blocks/ZMBlockDriver.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "platform/testing/ScratchFolder.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMLight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Puts both lightmap blocks into graphs over a floor, a wall and a box lit by one point light, and
// checks what they create, draw and store. "Static Lightmap" is judged by the copied objects it
// leaves in the context, "Lightmap" by the draw calls of the frames after Generate. The fixtures
// build on each other: LightmapBlocks makes the scene, LightmapDrawing adds a wired block with
// camera and frame loop, and LightmapSaving starts with results already computed. The constants
// here are positions in the pin and local lists further down and must change together with them.
enum { kReceivers, kOccluders, kLights, kResolution, kSupersampling, kBlurPass, kThreshold, kOpacity };
// Settings are numbered among all locals, the unnamed ones included. Here the generator pointer is
// local 0.
enum { kStaticTime = 1 };
// In "Lightmap" the generator pointer and the state chunk take 0 and 1, so the named settings
// start at 2.
enum { kSave = 2, kShowPolygons = 3, kLightmapTime = 4 };

// The order has to match kReceivers to kThreshold, since the tests set these inputs by index.
const std::vector<std::pair<const char *, ZMGUID>> kComputePins = {{"Receiving Objects", GUID_GROUP},
                                                                   {"Occluder Objects", GUID_GROUP},
                                                                   {"Lights", GUID_GROUP},
                                                                   {"LightMap Resolution", GUID_FLOAT},
                                                                   {"Supersampling", GUID_INT},
                                                                   {"Blur Pass", GUID_INT},
                                                                   {"Threshold", GUID_ANGLE}};

Pins StaticPins() {
    return {{"In"}, {"Out"}, kComputePins, {}};
}
Pins LightmapPins() {
    Pins pins = {{"On", "Off", "Generate"}, {"Exit On", "Exit Off", "Exit Generate"}, kComputePins, {}};
    // Opacity goes behind the seven shared pins and so gets index 7, which is kOpacity.
    pins.inParameters.push_back({"Opacity", GUID_COLOR});
    return pins;
}

struct ExpectedBlock {
    const char *name;
    ZMGUID guid;
    const char *description;
    // Listed in index order, with a null name for a local that has none.
    std::vector<ZMExpectedParameter> locals;
};

TEST(LightmapDeclarations, BothBlocksAreDeclaredWithRunTimePrototypesAndTheirLocals) {
    ZMBlockTestContext kit({.modules = {BBAddonsModule()}});
    const ExpectedBlock blocks[] = {
        {"Static Lightmap",
         ZMGUID(0x4a797d21, 0x214d37fa),
         "Generates objects with lightmaps (textures containing lighting and shadows).",
         {{nullptr, GUID_POINTER}, {"Display Computation Time", GUID_BOOL, "TRUE", true}}},
        {"Lightmap",
         ZMGUID(0x4a797d21, 0x214d37f9),
         "Calculates lightmaps (textures containing lighting and shadows) for a set of objects with a set of "
         "lights.",
         {{nullptr, GUID_POINTER},
          {nullptr, GUID_STATECHUNK},
          {"Save", GUID_BOOL, "TRUE", true},
          {"Show Polygons", GUID_BOOL, "FALSE", true},
          {"Display Computation Time", GUID_BOOL, "TRUE", true}}},
    };
    for (const ExpectedBlock &b : blocks) {
        SCOPED_TRACE(b.name);
        ZMObjectDeclaration *declaration = ZMGetObjectDeclarationFromGuid(b.guid);
        ASSERT_NE(declaration, nullptr);
        EXPECT_STREQ(declaration->GetName(), b.name);
        EXPECT_STREQ(declaration->GetDescription(), b.description);
        EXPECT_STREQ(declaration->GetCategory(), "Lights/FX");
        EXPECT_EQ(declaration->GetType(), 4);
        EXPECT_EQ(declaration->GetVersion(), 0x10000u);
        EXPECT_EQ(declaration->GetCompatibleClassId(), 19);
        EXPECT_EQ(declaration->GetAuthorGuid(), ZMGUID(0x5A4F524D, 0x414E454C));
        EXPECT_STREQ(declaration->GetAuthorName(), "Zormanel");
        ZMBehaviorPrototype *prototype = ZMGetPrototypeFromGuid(b.guid);
        ASSERT_NE(prototype, nullptr);
        EXPECT_TRUE(prototype->IsRunTimePrototype());
        EXPECT_EQ(prototype->GetFlags(), 1u);
        EXPECT_EQ(prototype->GetBehaviorFlags(), 0u);
        EXPECT_NE(prototype->GetFunction(), nullptr);
        EXPECT_NE(prototype->GetCallbackFunction(), nullptr);
        EXPECT_EQ(prototype->GetCallbackMask(), 0xFFFFFFFFu);
        // The four empty lists are the prototype's pins: it declares none, which is why the
        // fixtures create them with AddPins.
        ZMExpectPrototypeLists(prototype, {}, {}, {}, {}, b.locals, b.name);
    }
}

class LightmapBlocks : public ::testing::Test {
protected:
    LightmapBlocks() {
        // With no ambient light, the point light is the one light the fixture sets up.
        m_Kit.RenderContext()->SetAmbientLight(0);
        MeshShape prelit = Square(1);
        m_Prelit = MakeMesh(m_Kit, "Prelit", prelit);
        // The floor is prelit with its own vertex colours while the wall is not, so a test can
        // check that a copy keeps the lighting mode of its source.
        m_Prelit->SetLitMode(YX_PRELITMESH);
        for (int v = 0; v < 4; ++v)
            m_Prelit->SetVertexColor(v, 0xFF102030 + ZMDWORD(v));
        m_Floor = MakeObject3D(m_Kit, "Floor", m_Prelit);
        m_Wall = MakeObject3D(m_Kit, "Wall", MakeMesh(m_Kit, "Wall", Square(1)), YxVector(3, 0, 0));
        m_Box = MakeObject3D(m_Kit, "Box", MakeSharedCornerCube(m_Kit, "Box"), YxVector(-3, 0, 1));
        m_Light = MakePointLight(m_Kit, "Light", YxVector(0.3f, 0.2f, 3), 20);
        m_Owner = m_Kit.MakeObject("Owner");
    }
    ZMTestContext &Context() { return m_Kit.Context(); }
    // The pins have to exist before their values are set. Supersampling 1 and no blur pass keep
    // the computation small; the group inputs stay empty unless a test fills them.
    ZMBehavior *AddBlock(const char *iName, const Pins &iPins) {
        ZMBehavior *block = m_Graph.AddBlock(iName);
        AddPins(block, iPins);
        m_Graph.Mirror(block);
        m_Graph.SetInput(block, kResolution, 1.0f);
        m_Graph.SetInput(block, kSupersampling, 1);
        m_Graph.SetInput(block, kBlurPass, 0);
        m_Graph.SetInput(block, kThreshold, 0.2f);
        return block;
    }
    int TimeLines() {
        int lines = 0;
        // rfind with start position 0 can match at the beginning of the text alone, so this is a
        // prefix test, and each match adds 1.
        for (const std::string &text : Context().GetConsoleTexts())
            lines += text.rfind("Time : ", 0) == 0;
        return lines;
    }
    // Gives null when no 3D object has that name, which one test uses to show that no copy was
    // made.
    ZM3dEntity *Copy(const char *iName) {
        return static_cast<ZM3dEntity *>(Context().GetObjectByNameAndClass(iName, ZMCID_3DOBJECT));
    }

    // The kit must be declared before the graph, which is built from its context.
    ZMBlockTestContext m_Kit{{.modules = {BBAddonsModule()}, .render = ZMBlockTestRender::Recording}};
    ZMBlockGraph m_Graph{m_Kit.Context()};
    ZMMesh *m_Prelit = nullptr;
    ZM3dEntity *m_Floor = nullptr;
    ZM3dEntity *m_Wall = nullptr;
    ZM3dEntity *m_Box = nullptr;
    ZMLight *m_Light = nullptr;
    ZMBeObject *m_Owner = nullptr;
};

TEST_F(LightmapBlocks, StaticLightmapCopiesEveryObjectWithItsLightmap) {
    ZMBehavior *block = AddBlock("Static Lightmap", StaticPins());
    // A negative sample count must not stop the block from finishing and making its copies.
    m_Graph.SetInput(block, kSupersampling, -3);
    Context().ClearConsole();
    EXPECT_EQ(m_Graph.Frame({0}), std::vector<std::string>{"Out"});
    EXPECT_EQ(TimeLines(), 1);
    // No receiver group is set, yet all three objects get a copy.
    for (ZM3dEntity *source : {m_Floor, m_Wall, m_Box}) {
        const std::string name = std::string("LM ") + source->GetName();
        SCOPED_TRACE(name);
        ZM3dEntity *copy = Copy(name.c_str());
        ASSERT_NE(copy, nullptr);
        ZMMesh *mesh = copy->GetCurrentMesh();
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(std::string(mesh->GetName()), name + " Mesh");
        auto *material = static_cast<ZMMaterial *>(
            Context().GetObjectByNameAndClass((name + " Material").c_str(), ZMCID_MATERIAL));
        ASSERT_NE(material, nullptr);
        EXPECT_NE(material->GetTexture(0), nullptr);
        EXPECT_EQ(mesh->GetChannelCount(), 1);
        EXPECT_EQ(mesh->GetFaceCount(), source->GetCurrentMesh()->GetFaceCount());
        EXPECT_EQ(mesh->GetLitMode(), source->GetCurrentMesh()->GetLitMode());
        const YxMatrix &a = copy->GetWorldMatrix();
        const YxMatrix &b = source->GetWorldMatrix();
        // The matrices are compared byte by byte, so the copy's placement must be identical, not
        // merely close.
        EXPECT_EQ(std::memcmp(&a, &b, sizeof(YxMatrix)), 0);
    }
    ZMMesh *prelitCopy = Copy("LM Floor")->GetCurrentMesh();
    EXPECT_EQ(prelitCopy->GetLitMode(), YX_PRELITMESH);
    for (int v = 0; v < prelitCopy->GetVertexCount(); ++v) {
        const ZMDWORD colour = prelitCopy->GetVertexColor(v);
        // The fixture gave vertex v the colour 0xFF102030 + v with v from 0 to 3, which changes
        // the lowest two bits alone. Masking them off recovers the base colour without relying on
        // the order of the copy's vertices.
        EXPECT_EQ(colour & 0xFFFFFFFC, 0xFF102030u) << "a receiver's vertex colour";
    }
    EXPECT_EQ(Copy("LM Wall")->GetCurrentMesh()->GetLitMode(), YX_LITMESH);

    // The same block runs a second time with the setting off: it still fires Out but writes no
    // time line.
    m_Graph.SetSetting(block, kStaticTime, FALSE);
    Context().ClearConsole();
    EXPECT_EQ(m_Graph.Frame({0}), std::vector<std::string>{"Out"});
    EXPECT_EQ(TimeLines(), 0);
}

TEST_F(LightmapBlocks, StaticLightmapAfterDetachmentStillPassesOnAndTimes) {
    ZMBehavior *block = AddBlock("Static Lightmap", StaticPins());
    // Detaching removes the generator and clears local 0. The run that follows has nothing to
    // compute with, so it must cope with the null pointer, fire Out, write its time line and
    // create no copy.
    m_Graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_DETACH);
    EXPECT_EQ(m_Graph.Local<ZMLightmapGenerator *>(block, 0), nullptr);
    Context().ClearConsole();
    EXPECT_EQ(m_Graph.Frame({0}), std::vector<std::string>{"Out"});
    EXPECT_EQ(TimeLines(), 1);
    EXPECT_EQ(Copy("LM Floor"), nullptr);
}

TEST_F(LightmapBlocks, ASecondCreationOrLoadReplacesTheGenerator) {
    ZMBehavior *block = AddBlock("Lightmap", LightmapPins());
    ZMLightmapGenerator *first = m_Graph.Local<ZMLightmapGenerator *>(block, 0);
    ASSERT_NE(first, nullptr);
    // Adding the block has already created one generator, so this is the second creation. The new
    // pointer is checked for null and not against the first, because an allocator may hand out a
    // freed address again.
    m_Graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_CREATE);
    ZMLightmapGenerator *second = m_Graph.Local<ZMLightmapGenerator *>(block, 0);
    ASSERT_NE(second, nullptr);
    m_Graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_DELETE);
    EXPECT_EQ(m_Graph.Local<ZMLightmapGenerator *>(block, 0), nullptr);
}

class LightmapDrawing : public LightmapBlocks {
protected:
    LightmapDrawing() {
        m_Block = AddBlock("Lightmap", LightmapPins());
        // The floor is the sole receiver, so one result object is expected. The occluder group is
        // set but empty.
        m_Graph.SetObject(m_Block, kReceivers, m_Kit.MakeGroup("Receivers", {m_Floor}));
        m_Graph.SetObject(m_Block, kLights, m_Kit.MakeGroup("Lights", {m_Light}));
        m_Graph.SetObject(m_Block, kOccluders, m_Kit.MakeGroup("Occluders"));
        // Opaque white is the value behind the 0xFFFFFFFF vertex colours expected in the tests
        // below.
        m_Graph.SetInput(m_Block, kOpacity, YxColor(1, 1, 1, 1));
        m_Graph.AttachTo(m_Owner);
        m_Kit.RenderContext()->AddObject(m_Floor);
        m_Kit.MakeCamera("Camera", YxVector(0, 0, -5), true);
        m_Loop.Watch(m_Graph);
    }
    // The log is emptied first, so Draws() and States() describe this frame alone, and call
    // pointers from an earlier frame are no longer valid.
    const ZMFrameRecord &Frame() {
        m_Kit.RasterizerLog()->Clear();
        return m_Loop.Frame();
    }
    // The frame's calls from the lightmap drawing's first state on (depth writes off).
    std::vector<const ZMRasterizerCall *> FromLightmap() {
        // The list doubles as the marker: once the first matching state is in it, it is no longer
        // empty and all later calls are taken. Draws of the scene before that point are left out.
        std::vector<const ZMRasterizerCall *> calls;
        for (const ZMRasterizerCall &call : m_Kit.RasterizerLog()->GetCalls())
            if (!calls.empty() || (call.name == "SetRenderState" && call.args[0] == 14 && call.args[1] == 0))
                calls.push_back(&call);
        return calls;
    }
    std::vector<const ZMRasterizerCall *> Draws() {
        std::vector<const ZMRasterizerCall *> draws;
        for (const ZMRasterizerCall *call : FromLightmap())
            if (call->name == "DrawPrimitive" && call->args[0] == YXPRIMITIVE_TRIANGLELIST)
                draws.push_back(call);
        return draws;
    }
    // Colours are reached by stride, since they may be interleaved with other vertex data, and
    // memcpy reads them without relying on alignment.
    static std::vector<ZMDWORD> Colours(const ZMRasterizerCall &iDraw) {
        const YxPrimitiveData data = iDraw.vertices.Data();
        std::vector<ZMDWORD> colours;
        for (int i = 0; i < data.VertexCount; ++i) {
            ZMDWORD colour;
            std::memcpy(&colour, static_cast<const BYTE *>(data.Colors.Ptr) + i * data.Colors.Stride, 4);
            colours.push_back(colour);
        }
        return colours;
    }
    // The blending and depth states the drawing sets, up to its first draw.
    std::vector<std::string> States() {
        std::vector<std::string> states;
        for (const ZMRasterizerCall *call : FromLightmap()) {
            // Stopping here keeps out states set between or after the draws.
            if (call->name == "DrawPrimitive")
                break;
            // State 15 and those from 128 up are skipped. The rest are written as state=value,
            // such as "14=0", in the order they were set.
            if (call->name == "SetRenderState" && call->args[0] != 15 && call->args[0] < 128)
                states.push_back(std::to_string(call->args[0]) + "=" + std::to_string(call->args[1]));
        }
        return states;
    }

    // The base class is built first, so the kit this loop is made from already exists.
    ZMFrameLoop m_Loop{m_Kit.Context(), m_Kit.Clock(), m_Kit.RenderContext()};
    ZMBehavior *m_Block = nullptr;
};

TEST_F(LightmapDrawing, GenerateComputesAndDrawsEachFrameWithoutExitOn) {
    // Generate is input 2, and On is never given. The block must still ask to run in the next
    // frame, or the drawing checked below would stop.
    m_Graph.Activate(2);
    const ZMFrameRecord &first = Frame();
    EXPECT_EQ(first.fired, std::vector<std::string>{"Exit Generate"});
    ASSERT_EQ(first.runs.size(), 1u);
    EXPECT_EQ(first.runs[0].result, ZMBR_ACTIVATENEXTFRAME);
    ZMLightmapGenerator *generator = m_Graph.Local<ZMLightmapGenerator *>(m_Block, 0);
    ASSERT_NE(generator, nullptr);
    ASSERT_EQ(generator->GetResults().size(), 1u);
    // The patch count is the expected number of draws: one triangle list for each patch.
    const size_t patches = generator->GetResults()[0]->patches.size();
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        const ZMFrameRecord &record = Frame();
        EXPECT_TRUE(record.fired.empty());
        ASSERT_EQ(Draws().size(), patches);
        const std::vector<std::string> states = States();
        // The order is checked along with the values. The first two states are the same when
        // polygons are shown; the other three differ.
        const std::vector<std::string> expected = {"14=0", "22=3", "27=1", "19=1", "20=3"};
        ASSERT_GE(states.size(), expected.size());
        EXPECT_EQ(std::vector<std::string>(states.begin(), states.begin() + 5), expected);
        EXPECT_EQ(Draws()[0]->vertices.count, 4);
        EXPECT_EQ(Draws()[0]->vertices.indices.size(), 6u);
        for (ZMDWORD colour : Colours(*Draws()[0]))
            EXPECT_EQ(colour, 0xFFFFFFFFu);
    }
}

TEST_F(LightmapDrawing, ShownPolygonsTakeTheSameColoursEveryFrameAndLeaveRandAlone) {
    m_Graph.SetSetting(m_Block, kShowPolygons, TRUE);
    m_Graph.Activate(2);
    Frame();
    // The first three values of the C runtime's sequence from seed 1: 41, 18467, 6334, blue first.
    const ZMDWORD colour = YxColorFromFloats(6334 / 32767.0f, 18467 / 32767.0f, 41 / 32767.0f, 1);
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        // The first value after seed 5 is noted and the seed set again before the frame. If
        // drawing called std::rand or std::srand on the shared sequence, the value taken
        // afterwards would differ.
        std::srand(5);
        const int expected = std::rand();
        std::srand(5);
        Frame();
        EXPECT_EQ(std::rand(), expected) << "the process-wide sequence is untouched";
        ASSERT_EQ(Draws().size(), 1u);
        for (ZMDWORD drawn : Colours(*Draws()[0]))
            EXPECT_EQ(drawn, colour);
        const std::vector<std::string> states = States();
        ASSERT_GE(states.size(), 5u);
        EXPECT_EQ(std::vector<std::string>(states.begin(), states.begin() + 5),
                  (std::vector<std::string>{"14=0", "22=3", "19=2", "20=1", "27=0"}));
    }
    ZMLightmapGenerator *generator = m_Graph.Local<ZMLightmapGenerator *>(m_Block, 0);
    // The polygon colours must not stay in the stored results, or turning the setting off would
    // leave them on screen.
    EXPECT_EQ(generator->GetResults()[0]->patches[0]->vertices[0].colour, 0xFFFFFFFFu)
        << "set back after drawing";
}

TEST_F(LightmapDrawing, AnOpacityChangeColoursEveryDrawnVertexTheNextFrame) {
    m_Graph.Activate(2);
    Frame();
    const YxColor half(0.5f, 0.25f, 1.0f, 0.5f);
    // The new opacity is given after the computation, and no second Generate follows, so drawing
    // alone has to carry it into the vertices.
    m_Graph.SetInput(m_Block, kOpacity, half);
    Frame();
    ASSERT_EQ(Draws().size(), 1u);
    for (ZMDWORD drawn : Colours(*Draws()[0]))
        EXPECT_EQ(drawn, half.GetRGBA());
}

TEST_F(LightmapDrawing, OffWithGenerateComputesThenStopsTheDrawing) {
    m_Graph.Activate(2);
    m_Graph.Activate(1);
    const ZMFrameRecord &both = Frame();
    // Generate was activated before Off, yet Exit Off fires first: the order comes from the block,
    // not from the activations.
    EXPECT_EQ(both.fired, (std::vector<std::string>{"Exit Off", "Exit Generate"}));
    ASSERT_EQ(both.runs.size(), 1u);
    // Off wins over Generate: the block does not ask for another frame, although the results it
    // computed are kept.
    EXPECT_EQ(both.runs[0].result, ZMBR_OK);
    ZMLightmapGenerator *generator = m_Graph.Local<ZMLightmapGenerator *>(m_Block, 0);
    EXPECT_EQ(generator->GetResults().size(), 1u) << "computed before stopping";
    Frame();
    EXPECT_TRUE(Draws().empty());
}

class LightmapSaving : public LightmapDrawing {
protected:
    LightmapSaving() {
        m_Graph.Activate(2);
        // One frame is needed here, since Generate does its work when the frame runs and the
        // generator would otherwise have no results to save.
        Frame();
        m_Generator = m_Graph.Local<ZMLightmapGenerator *>(m_Block, 0);
    }
    // The level with its objects saved into a composition and loaded back.
    std::vector<ZMObject *> SaveAndLoad() {
        return ZMSaveAndLoad(Context(), m_Folder / "lightmap.zmo", {m_Kit.Level()});
    }
    // Original and loaded blocks are both present after loading, so the copy is picked from the
    // loaded objects.
    ZMBehavior *LoadedBlock(const std::vector<ZMObject *> &iObjects) {
        return ZMLoadedCopy(iObjects, m_Block);
    }
    // Local 1 holds the chunk. The result is -1 when there is no chunk and 0 when it is there but
    // empty, so the checks for 0 also prove that it exists.
    static int ChunkBytes(ZMBehavior *iBlock) {
        auto **chunk = static_cast<ZMStateChunk **>(iBlock->GetLocalParameterReadDataPtr(1));
        return chunk && *chunk ? (*chunk)->GetDataSize() : -1;
    }

    ScratchFolder m_Folder;
    ZMLightmapGenerator *m_Generator = nullptr;
};

TEST_F(LightmapSaving, SavedResultsComeBackWithTheLoadedBlock) {
    const std::vector<ZMObject *> loaded = SaveAndLoad();
    EXPECT_EQ(ChunkBytes(m_Block), 0) << "emptied after the save";
    ZMBehavior *block = LoadedBlock(loaded);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(ChunkBytes(block), 0) << "emptied after the load";
    auto *generator = m_Graph.Local<ZMLightmapGenerator *>(block, 0);
    ASSERT_NE(generator, nullptr);
    ASSERT_EQ(generator->GetResults().size(), 1u);
    const ZMLightmapObject &before = *m_Generator->GetResults()[0];
    const ZMLightmapObject &after = *generator->GetResults()[0];
    // The result refers to its receiver by id, which has to be resolved through the context. The
    // id must have been carried over to the loaded floor, and the name alone cannot show that, as
    // both floors are called "Floor".
    ZMObject *receiver = Context().GetObject(after.object);
    ASSERT_NE(receiver, nullptr);
    EXPECT_STREQ(receiver->GetName(), "Floor");
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), receiver), loaded.end()) << "the loaded floor";
    ASSERT_EQ(after.patches.size(), before.patches.size());
    const ZMLightmapPatch &a = *before.patches[0];
    const ZMLightmapPatch &b = *after.patches[0];
    ASSERT_NE(b.texture, nullptr);
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), b.texture), loaded.end()) << "the loaded texture";
    EXPECT_STREQ(b.texture->GetName(), a.texture->GetName());
    EXPECT_EQ(b.indices, a.indices);
    ASSERT_EQ(b.vertices.size(), a.vertices.size());
    // Vertices are compared as raw bytes. The sizes are asserted equal first, so the comparison
    // stays inside both arrays.
    EXPECT_EQ(std::memcmp(b.vertices.data(), a.vertices.data(), a.vertices.size() * sizeof(ZMLightmapVertex)),
              0);
    // The face numbers are not restored with a patch, so code working on loaded results cannot
    // count on them.
    EXPECT_TRUE(b.faceNumbers.empty());
}

TEST_F(LightmapSaving, WithoutSaveTheTexturesArePrivateDuringTheSaveAndNothingIsKept) {
    m_Graph.SetSetting(m_Block, kSave, FALSE);
    ZMTexture *texture = m_Generator->GetResults()[0]->patches[0]->texture;
    // The callbacks are sent by hand here because a complete save would already have undone the
    // private flag by the time it returns.
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_PRESAVE);
    EXPECT_EQ(texture->GetObjectFlags() & ZM_OBJECT_PRIVATE, ZMDWORD(ZM_OBJECT_PRIVATE));
    EXPECT_EQ(ChunkBytes(m_Block), 0);
    // This has to follow PRESAVE, since it is the step that makes the texture public again.
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_POSTSAVE);
    EXPECT_EQ(texture->GetObjectFlags() & ZM_OBJECT_PRIVATE, 0u);

    const std::vector<ZMObject *> loaded = SaveAndLoad();
    EXPECT_EQ(texture->GetObjectFlags() & ZM_OBJECT_PRIVATE, 0u) << "public again after the save";
    EXPECT_EQ(ChunkBytes(m_Block), 0);
    ZMBehavior *block = LoadedBlock(loaded);
    ASSERT_NE(block, nullptr);
    // The loaded block still gets a generator, but one without results.
    EXPECT_TRUE(m_Graph.Local<ZMLightmapGenerator *>(block, 0)->GetResults().empty());
}

} // namespace
