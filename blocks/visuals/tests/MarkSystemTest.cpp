// "Mark System" in a graph frame by frame on the recording render context:
// its declaration, the reshaping of its pins by mode, the console messages
// of the decal mode, and marks made, drawn, ended and cleared.

#include "blocks/visuals/VisualsLibrary.h"
#include "blocks/visuals/ZMMarkPool.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/testing/blocks/ZMBlockDriver.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Input indices. The last one exists only in the continuous mode; in the other modes the block has
// three inputs.
enum { kOn, kOff, kMark, kEndMark };
// Input parameter indices. From 10 on their meaning depends on the mode: "Texture Scale" for
// strips, "Direction" for single marks, and for decals "Whole Faces" with "Direction" moved up to
// 11.
enum { kPosition, kNormal, kReferential, kLifespan = 6, kModeParameter = 10, kDecalDirection };
// Local parameter indices. The first holds the pointer to the block's pool, the others are its
// settings.
enum { kPool, kMaximumMarks, kContinuousMarks, kSupportingEntity, kDecalMarks, kRandomOrientation };

const ZMGUID kMarkSystemGuid(0x09a06075, 0x760a4720);

ZMBlockTestModule VisualsModule() {
    return {"Visuals", 1, Visuals::ZMGetPluginInfo, Visuals::RegisterBehaviorDeclarations};
}

TEST(MarkSystemDeclaration, IsDeclaredAsItsTableSays) {
    ZMBlockTestContext kit({.modules = {VisualsModule()}});
    const ZMBehaviorPrototype *prototype = ZMExpectDeclaredBlock(
        {"Mark System", kMarkSystemGuid, "Creates single or continuous marks on surfaces.", "Visuals/FX",
         0x10000, 19, ZMGUID(0x5A4F524D, 0x414E454C), ZMGUID(0, 0), 1u, 0x7000000u, 0xFFFFFFFFu});
    ASSERT_NE(prototype, nullptr);
    // The order of these lists is what the index enums above count on. The pool pointer is the one
    // local without a name.
    ZMExpectPrototypeLists(prototype, {"On", "Off", "Mark"}, {"Exit On", "Exit Off", "Exit Mark"},
                           {{"Position", GUID_VECTOR, "0,0,0"},
                            {"Normal", GUID_VECTOR, "0,1,0"},
                            {"Referential", GUID_3DENTITY},
                            {"Color and Alpha", GUID_COLOR, "255,255,255,255"},
                            {"Size", GUID_FLOAT, "1"},
                            {"Material", GUID_MATERIAL},
                            {"Lifespan", GUID_TIME, "0m 5s 0ms"},
                            {"Fading Time", GUID_TIME, "0m 1s 0ms"},
                            {"UVs", GUID_RECT, "0,0,0,0"},
                            {"Position Offset", GUID_FLOAT, "0"},
                            {"Direction", GUID_VECTOR}},
                           {},
                           {{nullptr, GUID_POINTER},
                            {"Maximum Marks", GUID_INT, "200", true},
                            {"Continuous Marks", GUID_BOOL, "FALSE", true},
                            {"Supporting Entity", GUID_3DENTITY, nullptr, true},
                            {"Decal Marks", GUID_BOOL, "FALSE", true},
                            {"Random Orientation", GUID_BOOL, "FALSE", true}},
                           "Mark System");
}

class MarkSystem : public ::testing::Test {
protected:
    // The graph needs an owner and has to be watched by the loop before any frame is run; the
    // block itself is still idle.
    MarkSystem() {
        m_Block = m_Graph.AddBlock("Mark System");
        m_Graph.AttachTo(m_Kit.MakeObject("Owner"));
        m_Loop.Watch(m_Graph);
    }
    // Call it after the settings that choose the mode: they add or remove pins, and the graph has
    // to mirror the final set for "Exit End Mark" to be reported.
    void Start() {
        m_Graph.Mirror(m_Block);
        m_Graph.Activate(kOn);
        EXPECT_EQ(m_Loop.Frame().fired, std::vector<std::string>{"Exit On"});
    }
    const ZMFrameRecord &Frame(std::initializer_list<int> iInputs = {}) {
        for (int input : iInputs)
            m_Block->ActivateInput(input);
        // Cleared just before the frame, so Draws() counts the calls of that frame and nothing
        // from earlier ones.
        m_Kit.RasterizerLog()->Clear();
        return m_Loop.Frame();
    }
    // Read from the local on each call, because a load or a deletion replaces the pointer; one
    // kept by a test could be stale.
    ZMMarkPool *Pool() { return m_Graph.Local<ZMMarkPool *>(m_Block, kPool); }
    // Takes the getter as a pointer to member, so that inputs and outputs share one loop.
    std::vector<std::string> Names(int iCount, ZMBehaviorIO *(ZMBehavior::*iGet)(int) const) {
        std::vector<std::string> names;
        for (int i = 0; i < iCount; ++i)
            names.push_back((m_Block->*iGet)(i)->GetName());
        return names;
    }
    std::vector<std::string> Inputs() { return Names(m_Block->GetInputCount(), &ZMBehavior::GetInput); }
    std::vector<std::string> Outputs() { return Names(m_Block->GetOutputCount(), &ZMBehavior::GetOutput); }
    int Count(const std::string &iText) {
        // Kept in a variable so that both iterators below come from the same list. Texts are
        // compared whole, not by a part of them.
        const std::vector<std::string> texts = m_Kit.Context().GetConsoleTexts();
        return int(std::count(texts.begin(), texts.end(), iText));
    }
    int Draws() { return m_Kit.RasterizerLog()->Count("DrawPrimitive"); }

    // The context, the graph and the loop depend on each other in this order, and members are
    // built in the order of their declaration.
    ZMBlockTestContext m_Kit{{.modules = {VisualsModule()}, .render = ZMBlockTestRender::Recording}};
    ZMBlockGraph m_Graph{m_Kit.Context()};
    ZMFrameLoop m_Loop{m_Kit.Context(), m_Kit.Clock(), m_Kit.RenderContext()};
    ZMBehavior *m_Block = nullptr;
};

TEST_F(MarkSystem, EachModeShapesThePinsAndTheTenthParameter) {
    struct Step {
        BOOL continuous;
        BOOL decals;
        std::vector<std::string> inputs;
        std::vector<std::pair<std::string, ZMGUID>> modeParameters;
    };
    const std::vector<std::string> three = {"On", "Off", "Mark"};
    const std::vector<std::string> four = {"On", "Off", "Mark", "End Mark"};
    // The modes follow each other in an order that enters the decal mode both from single and from
    // continuous marks and leaves it towards both. Each change has to take away what the mode
    // before it added.
    const Step steps[] = {
        {TRUE, FALSE, four, {{"Texture Scale", GUID_FLOAT}}},
        {FALSE, FALSE, three, {{"Direction", GUID_VECTOR}}},
        {FALSE, TRUE, three, {{"Whole Faces", GUID_BOOL}, {"Direction", GUID_VECTOR}}},
        {TRUE, FALSE, four, {{"Texture Scale", GUID_FLOAT}}},
        {FALSE, TRUE, three, {{"Whole Faces", GUID_BOOL}, {"Direction", GUID_VECTOR}}},
        {FALSE, FALSE, three, {{"Direction", GUID_VECTOR}}},
    };
    int index = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(index++);
        // The continuous flag is written before the decal setting is applied, so the block
        // reshapes with both in place. Going from strips to decals the other way round would have
        // both modes on for a moment, and the decal mode would be switched off.
        m_Block->SetLocalParameterValue(kContinuousMarks, &step.continuous, sizeof(BOOL));
        m_Graph.SetSetting(m_Block, kDecalMarks, step.decals);
        EXPECT_EQ(Inputs(), step.inputs);
        // Each input has an output of the same name with "Exit " in front, so a mode that adds an
        // input has to add its output too.
        std::vector<std::string> outputs;
        for (const std::string &input : step.inputs)
            outputs.push_back("Exit " + input);
        EXPECT_EQ(Outputs(), outputs);
        // Ten parameters are common to all modes. The test stops here if the count is wrong, as
        // the loop below would ask for parameters that are not there.
        ASSERT_EQ(m_Block->GetInputParameterCount(), 10 + int(step.modeParameters.size()));
        for (size_t k = 0; k < step.modeParameters.size(); ++k) {
            ZMParameterIn *parameter = m_Block->GetInputParameter(10 + int(k));
            EXPECT_EQ(std::string(parameter->GetName()), step.modeParameters[k].first);
            EXPECT_EQ(parameter->GetGUID(), step.modeParameters[k].second);
        }
    }
}

TEST_F(MarkSystem, BothModesKeepTheContinuousOneAndSaySo) {
    const BOOL on = TRUE;
    // Only stored in the local here; the conflict is found when the second setting is applied,
    // which is why the message is expected once.
    m_Block->SetLocalParameterValue(kDecalMarks, &on, sizeof(on));
    m_Graph.SetSetting(m_Block, kContinuousMarks, on);
    EXPECT_EQ(Count("Decal Marks are incompatible with Continuoud Marks : Decal disabled"), 1);
    // The block writes its own setting back, so the stored value agrees with the mode it really
    // runs in.
    EXPECT_EQ(m_Graph.Local<BOOL>(m_Block, kDecalMarks), FALSE);
    EXPECT_EQ(Inputs().size(), 4u);
    EXPECT_STREQ(m_Block->GetInputParameter(kModeParameter)->GetName(), "Texture Scale");
    const std::vector<ZMConsoleLine> &lines = m_Kit.Context().GetConsoleLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().beep);
}

TEST_F(MarkSystem, ADecalOnAReferentialWithoutAMeshIsRefusedOnEveryMark) {
    m_Graph.SetSetting(m_Block, kDecalMarks, TRUE);
    // An entity made without a mesh, so there are no faces to cut a decal from.
    m_Graph.SetObject(m_Block, kReferential, m_Kit.MakeEntity("Bare"));
    Start();
    Frame({kMark});
    Frame({kMark});
    Frame();
    // Three frames but two marks: the message belongs to the Mark input and is not repeated while
    // the block just runs on.
    EXPECT_EQ(Count("Decal Marks need a referential with a mesh"), 2);
    EXPECT_EQ(Pool()->DecalVertexTotal(), 0);
}

TEST_F(MarkSystem, AMarkIsDrawnEachActiveFrameUntilOff) {
    Start();
    EXPECT_EQ(Frame({kMark}).fired, std::vector<std::string>{"Exit Mark"});
    EXPECT_EQ(Pool()->RecordsInUse(), 1);
    EXPECT_EQ(Draws(), 1);
    const ZMFrameRecord &quiet = Frame();
    EXPECT_TRUE(quiet.fired.empty());
    // No output fires in a frame without input, but the block asks to be run again. That keeps its
    // marks ageing and drawn.
    EXPECT_EQ(m_Loop.LastResult(m_Block), ZMBR_ACTIVATENEXTFRAME);
    EXPECT_EQ(Draws(), 1);
    EXPECT_EQ(Frame({kOn}).fired, std::vector<std::string>{"Exit On"});
    EXPECT_EQ(Pool()->RecordsInUse(), 0) << "On clears the marks";
    Frame({kMark});
    EXPECT_EQ(Frame({kOff}).fired, std::vector<std::string>{"Exit Off"});
    // Read after the frame that handled Off, so that any ageing in that frame is over before the
    // comparison.
    const float lifetime = Pool()->MarkRecords()[0].lifetime;
    Frame();
    EXPECT_EQ(Draws(), 0);
    EXPECT_EQ(Pool()->MarkRecords()[0].lifetime, lifetime) << "an inactive block's marks do not age";
}

TEST_F(MarkSystem, MarkAndEndMarkInOneFrameEndTheStripAndFireBoth) {
    m_Graph.SetSetting(m_Block, kContinuousMarks, TRUE);
    Start();
    Frame({kMark});
    // One unit away from the first section and so beyond the tenth that a strip needs, which makes
    // this request add a second section.
    m_Graph.SetInput(m_Block, kPosition, YxVector(0, 0, 1));
    std::vector<std::string> fired = Frame({kMark, kEndMark}).fired;
    // The order in which the two outputs fire is left open, so the names are sorted before the
    // comparison.
    std::sort(fired.begin(), fired.end());
    EXPECT_EQ(fired, (std::vector<std::string>{"Exit End Mark", "Exit Mark"}));
    ZMMarkGroup *group = Pool()->FindGroup(0);
    ASSERT_NE(group, nullptr);
    ASSERT_NE(group->head, nullptr);
    // The head of the group is its newest section, so the end mark must have closed the section
    // made in the same frame.
    EXPECT_EQ(group->head->kind, DWORD(ZMMARK_STRIPLAST));
    EXPECT_EQ(Pool()->RecordsInUse(), 2);
}

TEST_F(MarkSystem, APlainSupportingEntityGetsAWideBoxAndADerivedOneKeepsItsOwn) {
    ZM3dEntity *plain = m_Kit.MakeEntity("Plain");
    const YxBbox unit(YxVector(-1, -1, -1), YxVector(1, 1, 1));
    auto *object = static_cast<ZM3dEntity *>(m_Kit.Context().CreateObject(ZMCID_3DOBJECT, "Object"));
    object->SetCurrentMesh(m_Kit.MakeBoxMesh("Object", unit));
    // The plain entity has no geometry to take a box from, while the object has the box of its
    // mesh, from -1 to 1. An extent of 1 shows that the block left it alone.
    struct Case {
        ZM3dEntity *support;
        float extent;
    };
    Start();
    for (const Case c : {Case{plain, 10000}, Case{object, 1}}) {
        SCOPED_TRACE(c.support->GetName());
        // The setting is given by object id. The box is looked at after a frame, when the block
        // has had the chance to act on it.
        ZMSetSetting(m_Block, kSupportingEntity, c.support->GetID());
        Frame();
        EXPECT_FLOAT_EQ(c.support->GetBoundingBox(TRUE).Max.x, c.extent);
    }
}

TEST_F(MarkSystem, ResetClearsAndDeletionFreesThePool) {
    Start();
    Frame({kMark});
    EXPECT_EQ(Pool()->RecordsInUse(), 1);
    // A reset empties the pool but keeps it, so the pointer in the local can still be read right
    // after.
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_RESET);
    EXPECT_EQ(Pool()->RecordsInUse(), 0);
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_LOAD);
    ASSERT_NE(Pool(), nullptr);
    // The new pool gets its size from "Maximum Marks", whose default is 200.
    EXPECT_EQ(int(Pool()->MarkRecords().size()), 200);
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_DELETE);
    // The local is set back to null as well, so nothing can reach the freed pool through it.
    EXPECT_EQ(Pool(), nullptr);
}

// A loaded local holds the saved bytes: they are never taken for a pool to free.
TEST_F(MarkSystem, ALoadedLocalIsNeverFreedAsAPool) {
    ZMMarkPool *other = m_Graph.Local<ZMMarkPool *>(m_Graph.AddBlock("Mark System"), kPool);
    // The first value points to no object at all, the second to a live pool that belongs to
    // another block. Freeing either would be wrong, and a mere null check would stop neither.
    for (ZMMarkPool *saved : {reinterpret_cast<ZMMarkPool *>(uintptr_t(0x1234)), other}) {
        // Puts the bytes in place as a loaded file would, before the callback that has to replace
        // them.
        m_Block->SetLocalParameterValue(kPool, &saved, sizeof(saved));
        m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_LOAD);
        ASSERT_NE(Pool(), nullptr);
        EXPECT_NE(Pool(), saved);
    }
    // The size of the other pool is read after the load to show that it was not freed on the way.
    EXPECT_EQ(other->MarkRecords().size(), 200u) << "the other block's pool is whole";
}

} // namespace
