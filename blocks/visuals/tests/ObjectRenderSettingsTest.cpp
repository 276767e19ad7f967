// "Use Z information", "Set Render Order", "Set Z Buffer", "Make
// Transparent" and "Blink": their declarations, and each run in a small
// graph frame by frame on the objects whose drawing they change.

#include "blocks/visuals/VisualsLibrary.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/testing/blocks/ZMBlockDriver.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Parameter = ZMExpectedParameter;

constexpr ZMDWORD kRenderFirst = 0x100000;
constexpr ZMDWORD kRenderLast = 0x10000;
constexpr ZMDWORD kNoZTest = 0x200000;
constexpr ZMDWORD kNoZWrite = 0x80000;
// Two bits: 0x2000000 and 0x100000, the second being kRenderFirst. Tests for this state compare
// both bits, as one alone is not the same thing.
constexpr ZMDWORD kDepthOnly = 0x2100000;

// The expected declaration of one block. What all five share, such as category and version, is
// checked directly in the test.
struct Block {
    const char *name;
    ZMGUID guid;
    const char *description;
    ZM_CLASSID compatibleClass;
    ZMDWORD behaviorFlags;
    bool callback;
    std::vector<Parameter> inParameters;
    std::vector<Parameter> locals;
};

const std::vector<Block> &Blocks() {
    // Built on the first call and kept. The rows stand in the reverse of the order in which the
    // library registers the blocks, which is checked on its own.
    static const std::vector<Block> blocks = {
        {"Use Z information",
         ZMGUID(0x01f60adc, 0x39b02cb8),
         "Hides the object but uses its Z information during rendering",
         19,
         0,
         true,
         {{"Clear Background", GUID_BOOL, "TRUE"}},
         {{"Attribute", GUID_INT}}},
        {"Set Render Order",
         ZMGUID(0x6f8b6782, 0x21554283),
         "Tells the object to be displayed FIRST, LAST, or in a normal way.",
         33,
         0x40000,
         false,
         {{"Display First", GUID_BOOL, "FALSE"},
          {"Display Last", GUID_BOOL, "FALSE"},
          {"Rendering Priority", GUID_INT, "0"}},
         {}},
        {"Set Z Buffer",
         ZMGUID(0x1d2d378d, 0x4a4f36b6),
         "Change the way the object read and write into the ZBuffer.",
         33,
         0x40000,
         false,
         {{"Read", GUID_BOOL, "TRUE"}, {"Write", GUID_BOOL, "TRUE"}},
         {}},
        {"Make Transparent",
         ZMGUID(0x16cc600c, 0x702836d1),
         "Makes a Render Object (3D or 2D Entity) Transparent.",
         47,
         0x40000,
         false,
         {{"Source Blend", GUID_BLENDFACTOR, "Source Alpha"},
          {"Destination Blend", GUID_BLENDFACTOR, "Inverse Source Alpha"},
          {"Alpha", GUID_FLOAT, "0.5"},
          {"Hierarchy", GUID_BOOL, "TRUE"}},
         {}},
        {"Blink",
         ZMGUID(0xf00d010a, 0xfa0d010a),
         "Blinks the 3D Entity (alternates between show and hide).",
         33,
         0x40000,
         true,
         {{"Hidden frames", GUID_INT, "10"}, {"Shown frames", GUID_INT, "20"}},
         {{"currentFrame", GUID_INT, "0"}}},
    };
    return blocks;
}

ZMBlockTestModule VisualsModule() {
    return {"Visuals", 1, Visuals::ZMGetPluginInfo, Visuals::RegisterBehaviorDeclarations};
}

class ObjectRenderSettings : public ::testing::Test {
protected:
    // The render kind is a parameter so that a derived fixture can ask for a recording context,
    // while the tests on flags and materials do without one.
    explicit ObjectRenderSettings(ZMBlockTestRender iRender = ZMBlockTestRender::None)
        : m_Kit({.modules = {VisualsModule()}, .render = iRender}) {}

    ZMMaterial *Material(const char *iName) {
        return static_cast<ZMMaterial *>(m_Kit.Context().CreateObject(ZMCID_MATERIAL, iName));
    }
    // An entity whose prelit box carries the material, vertex colours opaque.
    ZM3dEntity *Boxed(const char *iName, ZMMaterial *iMaterial, ZM3dEntity *iParent = nullptr) {
        const YxBbox unit(YxVector(-0.5f, -0.5f, -0.5f), YxVector(0.5f, 0.5f, 0.5f));
        ZMMesh *mesh = m_Kit.MakeBoxMesh(iName, unit, 0xFF336699, iMaterial);
        // The mesh is switched to prelit so that it is drawn with its vertex colours, whose alpha
        // "Make Transparent" has to change along with the material.
        mesh->SetLitMode(YX_PRELITMESH);
        return m_Kit.MakeEntity(iName, YxVector(0, 0, 0), iParent, mesh);
    }
    // One block acting on the target, its inputs and outputs mirrored by the graph.
    ZMBehavior *Add(const char *iName, ZMObject *iTarget) {
        ZMBehavior *block = m_Graph.AddBlock(iName, iTarget);
        m_Graph.Mirror(block);
        return block;
    }
    // The same in a graph of its own, for a table of cases.
    std::unique_ptr<ZMBlockGraph> Alone(const char *iName, ZMObject *iTarget) {
        // A new graph per case starts with fresh locals and default inputs, so a counter or a
        // value set in one case cannot reach the next.
        auto graph = std::make_unique<ZMBlockGraph>(m_Kit.Context());
        graph->Mirror(graph->AddBlock(iName, iTarget));
        return graph;
    }

    ZMBlockTestContext m_Kit;
    ZMBlockGraph m_Graph{m_Kit.Context()};
};

TEST_F(ObjectRenderSettings, EveryBlockIsDeclaredAsItsTableSaysInTheLibrarysOrder) {
    for (const Block &b : Blocks()) {
        SCOPED_TRACE(b.name);
        const ZMBehaviorPrototype *prototype = ZMGetPrototypeFromGuid(b.guid);
        ZMObjectDeclaration *declaration = ZMGetObjectDeclarationFromGuid(b.guid);
        // Both pointers are used right below, so a block that is not registered ends the test
        // here.
        ASSERT_TRUE(prototype && declaration);
        EXPECT_STREQ(declaration->GetName(), b.name);
        EXPECT_STREQ(declaration->GetDescription(), b.description);
        EXPECT_STREQ(declaration->GetCategory(), "Visuals/FX");
        EXPECT_EQ(declaration->GetType(), 4);
        EXPECT_EQ(declaration->GetVersion(), 0x10000u);
        EXPECT_EQ(declaration->GetCompatibleClassId(), b.compatibleClass);
        EXPECT_EQ(declaration->GetAuthorGuid(), ZMGUID(0x5A4F524D, 0x414E454C));
        EXPECT_STREQ(declaration->GetAuthorName(), "Zormanel");
        EXPECT_EQ(prototype->GetFlags(), 1u);
        EXPECT_EQ(prototype->GetBehaviorFlags(), b.behaviorFlags);
        // "Use Z information" works from its callback alone.
        EXPECT_EQ(prototype->GetFunction() != nullptr, b.compatibleClass != 19);
        EXPECT_EQ(prototype->GetCallbackFunction() != nullptr, b.callback);
        if (b.callback) {
            EXPECT_EQ(prototype->GetCallbackMask(), 0xFFFFFFFFu);
        }
        // The one block with class 19 has no pins, as it is not run through inputs.
        const bool pins = b.compatibleClass != 19;
        ZMExpectPrototypeLists(prototype, pins ? std::vector<std::string>{"In"} : std::vector<std::string>{},
                               pins ? std::vector<std::string>{"Out"} : std::vector<std::string>{},
                               b.inParameters, {}, b.locals, b.name);
    }
    const std::vector<std::string> order = {"Blink", "Make Transparent", "Set Z Buffer", "Set Render Order",
                                            "Use Z information"};
    // The library registers other blocks as well, so only these five names are picked out and
    // their order relative to each other is compared.
    std::vector<std::string> these;
    for (const std::string &name : ZMRegisteredBlockNames(Visuals::RegisterBehaviorDeclarations))
        if (std::find(order.begin(), order.end(), name) != order.end())
            these.push_back(name);
    EXPECT_EQ(these, order);
}

TEST_F(ObjectRenderSettings, BlinkHidesForTheHiddenFramesThenShowsForTheShownOnes) {
    ZM3dEntity *entity = Boxed("Blinking", nullptr);
    ZMBehavior *blink = Add("Blink", entity);
    std::string seen;
    // With the defaults of 10 hidden and 20 shown frames a cycle is 30 long, so 60 frames go round
    // twice and show that the counter starts again.
    for (int frame = 0; frame < 60; ++frame) {
        EXPECT_EQ(m_Graph.Frame({0}), std::vector<std::string>{"Out"});
        seen += entity->IsVisible() ? 'S' : 'h';
    }
    const std::string cycle = std::string(10, 'h') + std::string(20, 'S');
    EXPECT_EQ(seen, cycle + cycle);
    // Moves the counter off 0 once more; after two whole cycles a reset that did nothing could not
    // be told from one that worked.
    m_Graph.Frame({0});
    m_Graph.SendCallback(blink, ZMBEHAVIOR_CALLBACK_RESET);
    EXPECT_EQ(m_Graph.Local<int>(blink, 0), 0) << "the reset starts the cycle again";
}

TEST_F(ObjectRenderSettings, BlinkWithNoFramesOrNegativeOnesLeavesTheTargetAlone) {
    struct Case {
        int hidden, shown;
    };
    // In each case the two numbers add up to 0 or less, so there is no cycle to find a place in.
    for (const Case c : {Case{0, 0}, Case{-5, 0}, Case{-1, -1}}) {
        ZM3dEntity *entity = Boxed("Still", nullptr);
        auto graph = Alone("Blink", entity);
        graph->SetInput(0, c.hidden);
        graph->SetInput(1, c.shown);
        // Hidden beforehand, because an entity is visible by default and a block that wrongly
        // showed it would not be noticed.
        entity->Show(ZMHIDE);
        EXPECT_EQ(graph->Frame({0}), std::vector<std::string>{"Out"});
        EXPECT_FALSE(entity->IsVisible()) << c.hidden << " " << c.shown;
        EXPECT_EQ(graph->Local<int>(graph->Block(), 0), 0);
    }
}

TEST_F(ObjectRenderSettings, BlinkCountsCyclesNearTheIntegerLimitWithoutOverflow) {
    ZM3dEntity *entity = Boxed("Long", nullptr);
    ZMBehavior *blink = Add("Blink", entity);
    // The two add up to 4294967294, which a 32-bit int cannot hold; wrapped round it would be -2
    // and look like a block with no frames. The first frame must still hide the target and move
    // the counter to 1.
    m_Graph.SetInput(blink, 0, 0x7FFFFFFF);
    m_Graph.SetInput(blink, 1, 0x7FFFFFFF);
    m_Graph.Frame({0});
    EXPECT_FALSE(entity->IsVisible());
    EXPECT_EQ(m_Graph.Local<int>(blink, 0), 1);
}

TEST_F(ObjectRenderSettings, RenderOrderAndZBufferSetAndClearTheirFlags) {
    ZM3dEntity *entity = Boxed("Ordered", nullptr);
    ZMBehavior *order = Add("Set Render Order", entity);
    struct OrderCase {
        BOOL first, last;
        int priority;
        ZMDWORD flags;
        int zOrder;
    };
    // A first object comes before every priority; clearing the flag keeps the priority given.
    constexpr int kFirst = 10000;
    // The cases run one after the other on the same entity. The last one has to clear the flags
    // the third set, and its priority of -2 then shows again in place of the 10000 of a first
    // object.
    for (const OrderCase c :
         {OrderCase{TRUE, FALSE, 50, kRenderFirst, kFirst}, OrderCase{FALSE, TRUE, 3, kRenderLast, 3},
          OrderCase{TRUE, TRUE, -4, kRenderFirst | kRenderLast, kFirst},
          OrderCase{FALSE, FALSE, -2, 0, -2}}) {
        m_Graph.SetInput(order, 0, c.first);
        m_Graph.SetInput(order, 1, c.last);
        m_Graph.SetInput(order, 2, c.priority);
        EXPECT_EQ(m_Graph.Frame({0}), std::vector<std::string>{"Out"});
        // Masked to the two flags in question, so other flags of the entity do not matter.
        EXPECT_EQ(entity->GetMoveableFlags() & (kRenderFirst | kRenderLast), c.flags) << c.first << c.last;
        EXPECT_EQ(entity->GetZOrder(), c.zOrder);
    }

    // A graph of its own, so that its frames do not run "Set Render Order" again and "Out" stands
    // for this block alone.
    ZMBlockGraph depth(m_Kit.Context());
    ZMBehavior *zbuffer = depth.AddBlock("Set Z Buffer", entity);
    depth.Mirror(zbuffer);
    struct DepthCase {
        BOOL read, write;
        ZMDWORD flags;
    };
    // The flags say the opposite of the inputs: reading switched off sets kNoZTest, writing
    // switched off sets kNoZWrite. The last case checks that both are cleared again.
    for (const DepthCase c : {DepthCase{FALSE, TRUE, kNoZTest}, DepthCase{TRUE, FALSE, kNoZWrite},
                              DepthCase{FALSE, FALSE, kNoZTest | kNoZWrite}, DepthCase{TRUE, TRUE, 0}}) {
        depth.SetInput(zbuffer, 0, c.read);
        depth.SetInput(zbuffer, 1, c.write);
        EXPECT_EQ(depth.Frame({0}), std::vector<std::string>{"Out"});
        EXPECT_EQ(entity->GetMoveableFlags() & (kNoZTest | kNoZWrite), c.flags) << c.read << c.write;
    }
}

TEST_F(ObjectRenderSettings, SettersWithoutAThreeDEntityReportTheirTarget) {
    for (const char *name : {"Set Render Order", "Set Z Buffer", "Blink", "Make Transparent"}) {
        // Run directly and not through a graph, since it is the return value of the block that is
        // looked at. The target is a plain object without any drawing of its own.
        ZMBehavior *block = ZMNewBlock(m_Kit.Context(), FindDeclaration(name)->GetGuid(), name);
        ZMSetBlockTarget(m_Kit.Context(), block, m_Kit.MakeObject("Plain"));
        EXPECT_EQ(ZMRunBlock(block, 0), ZMBR_TARGETERROR) << name;
    }
}

struct TransparencyCase {
    YXBLEND_MODE source, destination;
    float alpha;
    BOOL blending;
};

TEST_F(ObjectRenderSettings, MakeTransparentBlendsUnlessTheFactorsGiveBackAnOpaqueObject) {
    // With source alpha and its inverse an alpha of 1 gives source * 1 + target * 0, the opaque
    // object, so blending is switched off; 0.999 is not rounded up to that. One and zero give the
    // source whatever the alpha, while one and one add the target even at 1.
    const TransparencyCase cases[] = {
        {YXBLEND_SRCALPHA, YXBLEND_INVSRCALPHA, 1.0f, FALSE},
        {YXBLEND_SRCALPHA, YXBLEND_INVSRCALPHA, 0.5f, TRUE},
        {YXBLEND_SRCALPHA, YXBLEND_INVSRCALPHA, 0.999f, TRUE},
        {YXBLEND_ONE, YXBLEND_ZERO, 0.25f, FALSE},
        {YXBLEND_ONE, YXBLEND_ONE, 1.0f, TRUE},
    };
    for (const TransparencyCase &c : cases) {
        ZMMaterial *material = Material("Skin");
        material->SetDiffuse(YxColor(0.2f, 0.4f, 0.6f, 1.0f));
        ZM3dEntity *entity = Boxed("Glass", material);
        auto graph = Alone("Make Transparent", entity);
        graph->SetInput(0, c.source);
        graph->SetInput(1, c.destination);
        graph->SetInput(2, c.alpha);
        EXPECT_EQ(graph->Frame({0}), std::vector<std::string>{"Out"});
        SCOPED_TRACE(c.alpha);
        EXPECT_EQ(material->AlphaBlendEnabled(), c.blending);
        // Depth writing goes against blending: a blended object must not hide what is drawn behind
        // it later, and an opaque one has to write again.
        EXPECT_EQ(material->ZWriteEnabled(), !c.blending);
        // The factors are stored even where blending stays off, so the material shows what was
        // asked for.
        EXPECT_EQ(material->GetSourceBlend(), c.source);
        EXPECT_EQ(material->GetDestBlend(), c.destination);
        const YxColor diffuse = material->GetDiffuse();
        EXPECT_FLOAT_EQ(diffuse.r, 0.2f);
        EXPECT_FLOAT_EQ(diffuse.b, 0.6f);
        EXPECT_FLOAT_EQ(diffuse.a, c.alpha);
        // The alpha is the top byte of the colour, cut off and not rounded: 0.5 * 255 = 127.5
        // gives 127, and 0.999 gives 254.
        EXPECT_EQ(entity->GetCurrentMesh()->GetVertexColor(0) >> 24, ZMDWORD(BYTE(int(c.alpha * 255))));
    }
}

TEST_F(ObjectRenderSettings, MakeTransparentReachesChildrenAndBodyPartsOnlyWithTheHierarchy) {
    for (const BOOL hierarchy : {TRUE, FALSE}) {
        SCOPED_TRACE(hierarchy);
        ZMMaterial *own = Material("Own");
        ZMMaterial *childs = Material("Child's");
        ZMMaterial *arms = Material("Arm's");
        ZM3dEntity *parent = Boxed("Parent", own);
        ZMCharacter *hero = m_Kit.MakeCharacter("Hero", "Root", {"Arm"});
        const YxBbox unit(YxVector(-0.5f, -0.5f, -0.5f), YxVector(0.5f, 0.5f, 0.5f));
        // All body parts share one material, so a single look at it tells whether the block came
        // as far as the parts.
        for (int i = 0; i < hero->GetBodyPartCount(); ++i)
            hero->GetBodyPart(i)->SetCurrentMesh(m_Kit.MakeBoxMesh("Part", unit, 0xFFFFFFFF, arms));
        // The character hangs below the target, and its parts are reached through it. The block
        // therefore has to go two steps down, not just to the direct children.
        hero->SetParent(parent);
        Boxed("Child", childs, parent);
        auto graph = Alone("Make Transparent", parent);
        graph->SetInput(3, hierarchy);
        graph->Frame({0});
        // The target's own material changes in both cases; the hierarchy input decides about the
        // rest.
        EXPECT_FLOAT_EQ(own->GetDiffuse().a, 0.5f);
        EXPECT_EQ(own->AlphaBlendEnabled(), TRUE);
        EXPECT_EQ(childs->AlphaBlendEnabled(), hierarchy);
        EXPECT_EQ(arms->AlphaBlendEnabled(), hierarchy) << "the character reaches its body parts";
        EXPECT_EQ(parent->GetCurrentMesh()->GetVertexColor(5), 0x7F336699u) << "alpha 0.5 gives 127";
    }
}

TEST_F(ObjectRenderSettings, MakeTransparentTurnsATwoDEntitysMaterial) {
    auto *flat = static_cast<ZM2dEntity *>(m_Kit.Context().CreateObject(ZMCID_2DENTITY, "Flat"));
    ZMMaterial *material = Material("Flat's");
    // A 2D entity carries its material itself and has no mesh, so the block needs a separate way
    // to reach it.
    flat->SetMaterial(material);
    Add("Make Transparent", flat);
    m_Graph.Frame({0});
    EXPECT_TRUE(material->AlphaBlendEnabled());
    EXPECT_FLOAT_EQ(material->GetDiffuse().a, 0.5f);
}

class UseZInformation : public ObjectRenderSettings {
protected:
    // This block sets the clearing of the background on the render context, so the tests need one.
    UseZInformation() : ObjectRenderSettings(ZMBlockTestRender::Recording) {}
};

TEST_F(UseZInformation, PlayAndLoadMarkEveryCarrierAndApplyClearBackground) {
    ZMAttributeManager *attributes = m_Kit.Context().GetAttributeManager();
    // Looked up before any block is added, so the attribute type has to exist without an instance
    // of the block.
    const int type = attributes->GetAttributeTypeByName("ZBuffer Only");
    ZM3dEntity *carrier = Boxed("Carrier", nullptr);
    ZM3dEntity *other = Boxed("Other", nullptr);
    carrier->SetAttribute(type);
    ZMBehavior *block = m_Graph.AddBlock("Use Z information");
    for (const ZMDWORD message : {ZMBEHAVIOR_CALLBACK_RESUME, ZMBEHAVIOR_CALLBACK_LOAD}) {
        SCOPED_TRACE(message);
        // Takes the flags away again, so that the second message has to set them itself and does
        // not profit from the first.
        carrier->ModifyMoveableFlags(0, kDepthOnly);
        // Set to the opposite of the input, so that applying the input makes a difference that can
        // be seen.
        m_Kit.RenderContext()->SetClearBackground(TRUE);
        m_Graph.SetInput(block, 0, BOOL(FALSE));
        // A message the block should ignore is sent first; flags set by it would be found before
        // the real one arrives.
        EXPECT_EQ(m_Graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_ACTIVATESCRIPT), ZMBR_OK);
        EXPECT_EQ(carrier->GetMoveableFlags() & kDepthOnly, 0u) << "only play and load act";
        EXPECT_EQ(m_Graph.SendCallback(block, message), ZMBR_OK);
        EXPECT_EQ(carrier->GetMoveableFlags() & kDepthOnly, kDepthOnly);
        // An entity without the attribute keeps its flags, so the block goes by the attribute and
        // not through all entities.
        EXPECT_EQ(other->GetMoveableFlags() & kDepthOnly, 0u);
        EXPECT_FALSE(m_Kit.RenderContext()->GetClearBackground());
    }
    m_Graph.SetInput(block, 0, BOOL(TRUE));
    // An edited parameter takes effect at once, without another play or load.
    m_Graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    EXPECT_TRUE(m_Kit.RenderContext()->GetClearBackground());
}

} // namespace
