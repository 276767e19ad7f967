// Mesh drawing on a render context over the recording rasterizer: what the
// draw hands the rasterizer, in order, and what it queues instead when a
// batch queue is given.
#include "engine/core/ZMContext.h"
#include "engine/testing/render/ZMRecordingRenderContext.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderBatches.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMSceneGraphNode.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// The light map test reads what is set on texture stage 1, so the scripted driver has to report
// two stages. The caps must be in the script before the recording context is built, which is why
// this is a function the fixture's member initializer can call.
ZMRecordingDriverScript TwoStages() {
    ZMRecordingDriverScript driver;
    driver.caps3D.MaxNumberTextureStage = 2;
    return driver;
}

// gtest builds a new fixture for each test, so objects, materials and render states do not carry
// over from one test to the next. The log also takes the calls made while a test sets itself up,
// so tests clear it just before the draw they measure.
class MeshDraw : public ::testing::Test {
protected:
    ZMContext &Context() { return m_Recording.Context(); }
    // The red value doubles as the material's identity in the log: Sequence() prints it in tenths,
    // so 0.2 shows up as "SetMaterial:2". Materials that a test tells apart need reds that differ
    // by at least a tenth.
    ZMMaterial *NewMaterial(const char *iName, float iRed) {
        auto *material = static_cast<ZMMaterial *>(Context().CreateObject(ZMCID_MATERIAL, iName));
        material->SetDiffuse(YxColor(iRed, 0.0f, 0.0f, 1.0f));
        return material;
    }
    // A quad of two faces: face 0 in material A, face 1 in material B.
    ZMMesh *NewQuad(ZMMaterial *iA, ZMMaterial *iB) {
        auto *mesh = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, "Quad"));
        mesh->SetVertexCount(4);
        for (int k = 0; k < 4; ++k) {
            // The two low bits of k pick the corner: bit 0 gives x and bit 1 gives y. So k = 0 is
            // (-1, -1), 1 is (1, -1), 2 is (-1, 1) and 3 is (1, 1), all at depth 5.
            YxVector corner(k & 1 ? 1.0f : -1.0f, k & 2 ? 1.0f : -1.0f, 5.0f);
            mesh->SetVertexPosition(k, &corner);
        }
        mesh->SetFaceCount(2);
        mesh->SetFaceVertexIndex(0, 0, 2, 1);
        mesh->SetFaceVertexIndex(1, 1, 2, 3);
        mesh->SetFaceMaterial(0, iA);
        // Several tests pass null here. Face 1 then has no material and falls into group 0, which
        // still draws, so such a quad gives two draws from one named material.
        mesh->SetFaceMaterial(1, iB);
        return mesh;
    }
    // Each call of those names in order, as "name:first argument".
    std::vector<std::string> Sequence(const std::vector<std::string> &iNames, DWORD iState = 0) const {
        std::vector<std::string> sequence;
        for (const ZMRasterizerCall &call : m_Log.GetCalls()) {
            for (const std::string &name : iNames) {
                if (call.name != name)
                    continue;
                if (name == "SetRenderState" && iState && call.args[0] != iState)
                    continue;
                std::string entry = name;
                // Adding 0.5 rounds to the nearest tenth instead of cutting off, so a red stored
                // slightly below 0.7 still prints as 7.
                if (name == "SetMaterial")
                    entry += ":" + std::to_string(int(call.material.Diffuse[0] * 10.0f + 0.5f));
                else if (!call.args.empty())
                    entry += ":" + std::to_string(call.args[name == "SetRenderState" ? 1 : 0]);
                sequence.push_back(entry);
            }
        }
        return sequence;
    }
    // Adds up the four draw entry points, so a result of 0 rules out a draw through each of them
    // and not just through the one a test expects.
    int Draws() const {
        return m_Log.Count("DrawPrimitive") + m_Log.Count("DrawPrimitiveSubVB") +
               m_Log.Count("DrawPrimitiveSubVBIB") + m_Log.Count("DrawPrimitiveVB");
    }

    // Must stay the first member: the two below are initialized from it, and members are built in
    // the order they are declared.
    ZMRecordingRenderContext m_Recording{TwoStages()};
    ZMRasterizerCallLog &m_Log = m_Recording.Log();
    ZM2_3D::ZMRenderContext *m_RenderContext = m_Recording.RenderContext();
};

TEST_F(MeshDraw, TwoMaterialsGiveOneBufferDrawPerGroupAfterTheirStates) {
    ZMMaterial *a = NewMaterial("A", 0.2f), *b = NewMaterial("B", 0.7f);
    ZMMesh *mesh = NewQuad(a, b);
    mesh->SetWrapMode(YXTEXTURE_WRAPU);
    m_Log.Clear();
    EXPECT_EQ(mesh->Render(m_RenderContext, nullptr), ZMERR_OK);

    // Collects pointers into the log itself, so the log must not be cleared or drawn into while
    // they are in use.
    const auto draws = [&] {
        std::vector<const ZMRasterizerCall *> found;
        for (const ZMRasterizerCall &call : m_Log.GetCalls())
            if (call.name == "DrawPrimitiveSubVBIB")
                found.push_back(&call);
        return found;
    }();
    ASSERT_EQ(draws.size(), 2u);
    // Groups count from 1 here because group 0 is the one for faces without a material, and both
    // faces have one. Draw g - 1 therefore belongs to group g.
    for (int g = 1; g <= 2; ++g) {
        const ZMMaterialGroup &group = *mesh->GetGroup(g);
        const std::vector<DWORD> expected = {DWORD(group.m_PrimitiveType), group.m_VertexBufferIndex,
                                             group.m_IndexBufferIndex,     0,
                                             DWORD(group.m_VertexCount),   0,
                                             DWORD(group.m_IndexCount)};
        EXPECT_EQ(draws[g - 1]->args, expected) << "group " << g;
    }
    // The 4 after each draw is its first argument, the group's primitive type. It is not the
    // vertex count, although the quad happens to have four vertices.
    EXPECT_EQ(Sequence({"SetMaterial", "DrawPrimitiveSubVBIB"}),
              (std::vector<std::string>{"SetMaterial:2", "DrawPrimitiveSubVBIB:4", "SetMaterial:7",
                                        "DrawPrimitiveSubVBIB:4"}));
    // Clipping on (no entity), lighting on (lit), wrap of U, then the wrap
    // state put back when the mesh is done.
    EXPECT_EQ(Sequence({"SetRenderState", "DrawPrimitiveSubVBIB"}, YXRENDERSTATE_CLIPPING).front(),
              "SetRenderState:1");
    const auto wraps = Sequence({"SetRenderState"}, YXRENDERSTATE_WRAP0);
    EXPECT_EQ(wraps, (std::vector<std::string>{"SetRenderState:1", "SetRenderState:0"}));
    EXPECT_EQ(m_Recording.RenderStates()[YXRENDERSTATE_LIGHTING], 1u);
    // The count goes up by one for the mesh, not by one for each of its two groups.
    EXPECT_EQ(m_RenderContext->GetDrawnObjectCount(), 1);
}

TEST_F(MeshDraw, APrelitMeshDrawsUnlitWithSpecularOn) {
    ZMMesh *mesh = NewQuad(NewMaterial("A", 0.2f), nullptr);
    mesh->SetLitMode(YX_PRELITMESH);
    m_Log.Clear();
    mesh->Render(m_RenderContext, nullptr);
    // RenderStates() gives the last value set for each state, so these checks see what was in
    // force when the mesh was done.
    auto states = m_Recording.RenderStates();
    EXPECT_EQ(states[YXRENDERSTATE_LIGHTING], 0u);
    EXPECT_EQ(states[YXRENDERSTATE_SPECULARENABLE], 1u);
    EXPECT_EQ(m_Log.Count("DrawPrimitiveSubVBIB"), 2) << "group 0 with the default material, then A";
}

// A mesh with lines and no faces goes through DrawPrimitive, with its indices handed over in the
// call, and not through the buffer draw that groups use.
TEST_F(MeshDraw, LinesOnlyDrawOneUnlitLineList) {
    auto *mesh = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, "Lines"));
    mesh->SetVertexCount(3);
    mesh->SetLineCount(2);
    mesh->SetLine(0, 0, 1);
    mesh->SetLine(1, 1, 2);
    m_Log.Clear();
    mesh->Render(m_RenderContext, nullptr);
    EXPECT_EQ(m_Log.Count("DrawPrimitiveSubVBIB"), 0);
    ASSERT_EQ(m_Log.Count("DrawPrimitive"), 1);
    const ZMRasterizerCall &draw = *m_Log.Last("DrawPrimitive");
    EXPECT_EQ(draw.args[0], DWORD(YXPRIMITIVE_LINELIST));
    // Four indices, two for each of the two lines. The shared vertex 1 is listed twice, as the
    // next check shows: 0-1 and 1-2 become {0, 1, 1, 2}.
    EXPECT_EQ(draw.args[2], 4u);
    EXPECT_EQ(draw.vertices.indices, (std::vector<WORD>{0, 1, 1, 2}));
    // The whole flag word is compared, so a line draw that announced normals or texture
    // coordinates too would fail here.
    EXPECT_EQ(draw.vertices.flags, DWORD(YXVD_CLIP | YXVD_POSITIONS | YXVD_COLORS));
    auto states = m_Recording.RenderStates();
    EXPECT_EQ(states[YXRENDERSTATE_LIGHTING], 0u);
    EXPECT_EQ(states[YXRENDERSTATE_ZFUNC], DWORD(YXCMP_LESSEQUAL));
    EXPECT_EQ(states[YXRENDERSTATE_ZWRITEENABLE], 1u);
    EXPECT_EQ(states[YXRENDERSTATE_ALPHABLENDENABLE], 0u);
}

// Covers both ways of having nothing to draw: no vertices at all, and vertices that no face or
// line uses. Neither may raise the mesh's draw and refill counts or the context's object count.
TEST_F(MeshDraw, NothingToDrawDrawsNothingAndCountsNothing) {
    auto *empty = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, "Empty"));
    auto *pointsOnly = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, "Points"));
    pointsOnly->SetVertexCount(3);
    m_Log.Clear();
    for (ZMMesh *mesh : {empty, pointsOnly}) {
        mesh->Render(m_RenderContext, nullptr);
        EXPECT_EQ(mesh->GetDrawCount(), 0);
        EXPECT_EQ(mesh->GetRefillCount(), 0);
    }
    EXPECT_EQ(Draws(), 0);
    EXPECT_EQ(m_RenderContext->GetDrawnObjectCount(), 0);
}

// The draw before the loop counts too. The check at the top of frame 0 comes after 1 draw and that
// of frame 20 after 21 draws, both still without the hint; the 22nd draw, at the end of frame 20,
// sets it. The second loop draws 21 times without touching a vertex, and the hint must be gone by
// its end.
TEST_F(MeshDraw, MovingVerticesMakeTheBuffersDynamicAndStillOnesStaticAgain) {
    ZMMesh *mesh = NewQuad(NewMaterial("A", 0.2f), nullptr);
    mesh->Render(m_RenderContext, nullptr);
    for (int frame = 0; frame < 21; ++frame) {
        EXPECT_FALSE(mesh->GetFlags() & YXMESH_HINTDYNAMIC) << "decided only after 21 draws, frame " << frame;
        YxVector moved(float(frame), 0.0f, 5.0f);
        mesh->SetVertexPosition(0, &moved);
        mesh->Render(m_RenderContext, nullptr);
    }
    EXPECT_TRUE(mesh->GetFlags() & YXMESH_HINTDYNAMIC);
    for (int frame = 0; frame < 21; ++frame)
        mesh->Render(m_RenderContext, nullptr);
    EXPECT_FALSE(mesh->GetFlags() & YXMESH_HINTDYNAMIC);
}

TEST_F(MeshDraw, ATwoSidedTransparentGroupDrawsClockwiseThenCounterClockwise) {
    ZMMaterial *glass = NewMaterial("Glass", 0.5f);
    glass->EnableAlphaBlend(TRUE);
    glass->SetSourceBlend(YXBLEND_SRCALPHA);
    glass->SetDestBlend(YXBLEND_INVSRCALPHA);
    glass->SetTwoSided(TRUE);
    ASSERT_TRUE(glass->IsAlphaTransparent());
    // Both faces take the same material and so form a single group. The two draws expected below
    // are then the two sides of that group, not two groups.
    ZMMesh *mesh = NewQuad(glass, glass);
    m_Log.Clear();
    mesh->Render(m_RenderContext, nullptr);
    // Read in order: 1 is culling off, from the material; then 2 and 3 are the two culling
    // directions, each set right before its own draw.
    EXPECT_EQ(Sequence({"SetRenderState", "DrawPrimitiveSubVBIB"}, YXRENDERSTATE_CULLMODE),
              (std::vector<std::string>{"SetRenderState:1", "SetRenderState:2", "DrawPrimitiveSubVBIB:4",
                                        "SetRenderState:3", "DrawPrimitiveSubVBIB:4"}))
        << "the two-sided material turns culling off, the group draws its two sides";
}

// The draw keeps what it prepared from the materials while none changed:
// a change to the mesh's material shows at the next draw, whatever other
// material changed besides.
TEST_F(MeshDraw, AMaterialChangedBetweenDrawsIsPreparedAgain) {
    ZMMaterial *glass = NewMaterial("Glass", 0.5f), *other = NewMaterial("Other", 0.1f);
    ZMMesh *mesh = NewQuad(glass, glass);
    // Each call clears the log, draws once and returns only that draw's culling changes and buffer
    // draws, so the results of successive calls can be compared whole.
    const auto cullings = [&] {
        m_Log.Clear();
        mesh->Render(m_RenderContext, nullptr);
        return Sequence({"SetRenderState", "DrawPrimitiveSubVBIB"}, YXRENDERSTATE_CULLMODE);
    };
    const std::vector<std::string> oneSide = {"SetRenderState:3", "DrawPrimitiveSubVBIB:4"};
    const std::vector<std::string> twoSides = {"SetRenderState:1", "SetRenderState:2",
                                               "DrawPrimitiveSubVBIB:4", "SetRenderState:3",
                                               "DrawPrimitiveSubVBIB:4"};
    EXPECT_EQ(cullings(), oneSide);
    glass->EnableAlphaBlend(TRUE);
    glass->SetDestBlend(YXBLEND_INVSRCALPHA);
    glass->SetTwoSided(TRUE);
    // This material is not on the mesh, and it is changed after glass on purpose: a draw that
    // looked only at the latest change would find an unrelated material and keep its old
    // preparation of glass.
    other->SetTwoSided(TRUE);
    EXPECT_EQ(cullings(), twoSides);
    other->SetTwoSided(FALSE);
    EXPECT_EQ(cullings(), twoSides) << "another material changed";
    EXPECT_EQ(cullings(), twoSides) << "nothing changed";
    // Going back must be noticed as well. With blending and the second side off, the group returns
    // to one draw under a single culling value.
    glass->EnableAlphaBlend(FALSE);
    glass->SetTwoSided(FALSE);
    EXPECT_EQ(cullings(), oneSide);
}

// The draw data of each draw, checked against the mesh's arrays as they
// are at that draw.
void ExpectDrawDataOf(ZMMesh *iMesh, DWORD iClip, const char *iCase) {
    const YxPrimitiveData &data = iMesh->GetDrawData();
    // Only receives the stride the two getters write out; the stride itself is not compared.
    ZMDWORD stride = 0;
    EXPECT_EQ(data.VertexCount, iMesh->GetVertexCount()) << iCase;
    EXPECT_EQ(data.Flags & YXVD_CLIP, iClip) << iCase;
    EXPECT_EQ((data.Flags & YXVD_COLORS) != 0, iMesh->GetLitMode() == YX_PRELITMESH) << iCase;
    EXPECT_EQ(data.Positions.Ptr, iMesh->GetPositionsPtr(&stride)) << iCase;
    EXPECT_EQ(data.Colors.Ptr, iMesh->GetColorsPtr(&stride)) << iCase;
    XArray<ZMMeshBlendData> &blend = iMesh->GetBlendData();
    const int weights = iMesh->GetBlendWeightCount();
    EXPECT_EQ(data.Weights.Ptr, blend.Size() > 0 && weights > 0 ? &blend[0] : nullptr) << iCase;
    // The matrix indices start weights - 1 dwords into the first blend record: with 2 weights at
    // dword 1, with 1 or 0 weights at dword 0. The pointer is set as soon as there are records,
    // while the flag checked below also waits for a weight count above zero.
    EXPECT_EQ(data.MatIndices.Ptr,
              blend.Size() > 0 ? reinterpret_cast<DWORD *>(&blend[0]) + (weights > 0 ? weights - 1 : 0)
                               : nullptr)
        << iCase;
    EXPECT_EQ((data.Flags & YXVD_MATRIXINDICES) != 0, weights > 0) << iCase;
}

// A draw keeps the draw data of the draw before while what it is built from
// stays: each change here must show in the next draw's data.
TEST_F(MeshDraw, TheDrawDataFollowsEachChangeOfWhatItIsBuiltFrom) {
    ZMMesh *mesh = NewQuad(NewMaterial("A", 0.2f), nullptr);
    auto *entity = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, "E"));
    ZMSceneGraphNode *node = entity->GetSceneGraphNode();
    struct Case {
        const char *name;
        std::function<void()> change;
        // The clip bit expected in the draw data: YXVD_CLIP, or 0 while the entity's node is
        // marked as wholly inside the frustum.
        DWORD clip;
    };
    // The cases build on each other and must run in this order, since each starts from the mesh
    // and node the one before left. Reserving room for 256 records, for example, keeps the 4
    // records made just before, so what can change is where they are stored. Clearing the records
    // comes last, because the cases before it need them.
    const Case cases[] = {
        {"unchanged", [] {}, YXVD_CLIP},
        {"inside the frustum", [&] { node->ModifyFlags(ZM_SCENEGRAPHNODE_ALLINSIDE, 0); }, 0},
        {"crossing it again", [&] { node->ModifyFlags(0, ZM_SCENEGRAPHNODE_ALLINSIDE); }, YXVD_CLIP},
        {"more vertices", [&] { mesh->SetVertexCount(64); }, YXVD_CLIP},
        {"fewer vertices", [&] { mesh->SetVertexCount(4); }, YXVD_CLIP},
        {"prelit", [&] { mesh->SetLitMode(YX_PRELITMESH); }, YXVD_CLIP},
        {"blend records", [&] { mesh->GetBlendData().Resize(4); }, YXVD_CLIP},
        {"blend records moved", [&] { mesh->GetBlendData().Reserve(256); }, YXVD_CLIP},
        {"two weights", [&] { mesh->SetBlendWeightCount(2); }, YXVD_CLIP},
        {"no blend records", [&] { mesh->ClearBlendData(); }, YXVD_CLIP},
    };
    for (const Case &c : cases) {
        c.change();
        // Each change is followed by exactly one draw, so that draw alone has to pick it up. With
        // no queue given, the mesh draws at once.
        mesh->Draw(m_RenderContext, entity, nullptr);
        ExpectDrawDataOf(mesh, c.clip, c.name);
    }
}

TEST_F(MeshDraw, AnEntityWithoutDepthTestOrWriteGetsThemBackAfterItsGroups) {
    ZMMesh *mesh = NewQuad(NewMaterial("A", 0.2f), nullptr);
    auto *entity = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, "E"));
    entity->ModifyMoveableFlags(YX_MOVEABLE_NOZBUFFERTEST | YX_MOVEABLE_NOZBUFFERWRITE, 0);
    // Gives the rasterizer known depth states to start from. This comes before the log is cleared,
    // so neither call appears in the sequence below.
    m_Recording.Rasterizer()->SetRenderState(YXRENDERSTATE_ZFUNC, YXCMP_LESSEQUAL);
    m_Recording.Rasterizer()->SetRenderState(YXRENDERSTATE_ZWRITEENABLE, 1);
    m_Log.Clear();
    mesh->Render(m_RenderContext, entity);
    // The quad has group 0 and the group of A, so the run of 4, 8, draw, 4 appears twice. 4 is
    // less-or-equal and 8 is always.
    EXPECT_EQ(Sequence({"SetRenderState", "DrawPrimitiveSubVBIB"}, YXRENDERSTATE_ZFUNC),
              (std::vector<std::string>{"SetRenderState:4", "SetRenderState:8", "DrawPrimitiveSubVBIB:4",
                                        "SetRenderState:4", "SetRenderState:4", "SetRenderState:8",
                                        "DrawPrimitiveSubVBIB:4", "SetRenderState:4"}))
        << "each group: the material's compare, always for the draw, the material's again";
    auto states = m_Recording.RenderStates();
    // Read after the mesh is done, so this is the value put back and not the one used during the
    // draws.
    EXPECT_EQ(states[YXRENDERSTATE_ZWRITEENABLE], 1u);
}

TEST_F(MeshDraw, ADepthOnlyEntityDrawsUnlitWithTheDepthOnlyMaterial) {
    ZMMesh *mesh = NewQuad(NewMaterial("A", 0.2f), NewMaterial("B", 0.7f));
    auto *entity = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, "E"));
    entity->ModifyMoveableFlags(YX_MOVEABLE_ZBUFONLY, 0);
    m_Log.Clear();
    mesh->Render(m_RenderContext, entity);
    EXPECT_EQ(m_Log.Count("DrawPrimitiveSubVBIB"), 2);
    EXPECT_EQ(m_Recording.RenderStates()[YXRENDERSTATE_LIGHTING], 0u);
    // The depth-only material may log whatever red it has. Only 2 and 7, the reds of A and B, are
    // ruled out.
    for (const std::string &entry : Sequence({"SetMaterial"}))
        EXPECT_TRUE(entry != "SetMaterial:2" && entry != "SetMaterial:7")
            << "the groups' materials are not used";
}

// Looks at nothing but its argument, so one function can serve as render, pre-render and
// post-render callback, each with its own counter.
void CountingCallBack(ZMRenderContext *, ZM3dEntity *, ZMMesh *, void *iArgument) {
    ++*static_cast<int *>(iArgument);
}

TEST_F(MeshDraw, ARenderCallBackReplacesTheDrawUntilTheDefaultComesBack) {
    ZMMesh *mesh = NewQuad(NewMaterial("A", 0.2f), nullptr);
    // The mesh keeps the addresses of these locals, so they must live through every render below.
    int calls = 0, before = 0, after = 0;
    ASSERT_TRUE(mesh->SetRenderCallBack(CountingCallBack, &calls));
    mesh->AddPreRenderCallBack(CountingCallBack, &before);
    mesh->AddPostRenderCallBack(CountingCallBack, &after);
    m_Log.Clear();
    // The callback stands in for the draw only: the ones before and after it still run, and the
    // rasterizer gets no draw.
    mesh->Render(m_RenderContext, nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(Draws(), 0);
    mesh->SetDefaultRenderCallBack();
    mesh->Render(m_RenderContext, nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(before, 2);
    // The log was not cleared between the two renders, but the first drew nothing, so both draws
    // come from the second.
    EXPECT_EQ(m_Log.Count("DrawPrimitiveSubVBIB"), 2);
}

TEST_F(MeshDraw, ABatchQueueTakesOneEntryPerGroupChannelPassAndLineList) {
    ZMMaterial *a = NewMaterial("A", 0.2f), *b = NewMaterial("B", 0.7f);
    ZMMesh *mesh = NewQuad(a, b);
    // Without a texture the channel's material needs a pass of its own.
    ASSERT_EQ(mesh->AddChannel(NewMaterial("Light", 0.4f)), 0);
    mesh->SetLineCount(1);
    mesh->SetLine(0, 0, 3);
    ZMRenderBatchList batches;
    // The queue is owned by the batch list, so the list has to outlive this reference.
    ZMBatchPriorityGroup &queue = *batches.GetBatch(10000);
    m_Log.Clear();
    mesh->Draw(m_RenderContext, nullptr, &queue);
    EXPECT_EQ(Draws(), 0);
    // Four entries: two groups, one line list and one channel pass. The checks below find three of
    // them in table 0 and the channel pass in table 1.
    EXPECT_EQ(queue.GetEntryCount(), 4);
    ASSERT_EQ(queue.GetBatchCount(0), 3) << "two groups and the line list in the main table";
    EXPECT_EQ(queue.GetBatch(0, 0)->GetKey().GetMaterial(), a);
    EXPECT_EQ(queue.GetBatch(0, 1)->GetKey().GetMaterial(), b);
    const ZMMaterialKey &key = queue.GetBatch(0, 0)->GetKey();
    EXPECT_EQ(key.Flags, DWORD(ZM_BATCHKEY_LIT));
    // The hash is the exclusive or of the key's format, the material's ID and the flags, so a
    // change to any one of the three alone changes it.
    EXPECT_EQ(key.Hash, key.Format ^ DWORD(a->GetID()) ^ key.Flags);
    EXPECT_EQ(queue.GetBatch(0, 0)->GetParts()[0].Group, mesh->GetGroup(1));
    ASSERT_EQ(queue.GetBatch(0, 2)->GetPrimitives().size(), 1u);
    const ZMPrimitiveRecord &lines = queue.GetBatch(0, 2)->GetPrimitives()[0];
    EXPECT_EQ(lines.Type, YXPRIMITIVE_LINELIST);
    EXPECT_EQ(lines.Indices, (std::vector<WORD>{0, 3}));
    ASSERT_EQ(queue.GetBatchCount(1), 1) << "the channel pass in the first extra table";
    EXPECT_EQ(queue.GetBatch(1, 0)->GetParts()[0].Channel, mesh->GetChannel(0));
}

// The counterpart of a channel without a texture: this one has a texture, and the driver has a
// second stage for it, so it is drawn together with the groups. Drawn at once, it shows as
// settings on stage 1; queued, it shows as a multi-material batch that holds the groups.
TEST_F(MeshDraw, ALightMapRidesOnStageOneOfTheMainPassOrInTheQueuesMultiMaterialBatch) {
    ZMMesh *mesh = NewQuad(NewMaterial("A", 0.2f), NewMaterial("B", 0.7f));
    ZMMaterial *light = NewMaterial("Light", 0.4f);
    light->SetTexture(static_cast<ZMTexture *>(Context().CreateObject(ZMCID_TEXTURE, "LightMap")));
    ASSERT_EQ(mesh->AddChannel(light), 0);
    m_Log.Clear();
    mesh->Render(m_RenderContext, nullptr);
    EXPECT_EQ(mesh->GetSinglePassChannels().Size(), 1);
    EXPECT_EQ(m_Log.Count("DrawPrimitiveSubVB"), 0) << "no pass of its own";
    EXPECT_EQ(m_Log.Count("DrawPrimitiveSubVBIB"), 2);
    // Stage 1 as the first group draws (the stages are reset after the mesh).
    std::map<std::pair<DWORD, DWORD>, DWORD> stages;
    // Later values overwrite earlier ones and the loop stops at the first draw, so the map ends up
    // with what was in force for that draw.
    for (const ZMRasterizerCall &call : m_Log.GetCalls()) {
        if (call.name == "DrawPrimitiveSubVBIB")
            break;
        if (call.name == "SetTextureStageState")
            stages[{call.args[0], call.args[1]}] = call.args[2];
    }
    // The preset holds the source blend shifted up by four bits and the destination blend below
    // it. Zero for the source and source color for the destination multiplies what is already
    // there by the light map.
    EXPECT_EQ((stages[{1, YXTSS_COMBINEPRESET}]), DWORD(YXBLEND_ZERO) << 4 | DWORD(YXBLEND_SRCCOLOR));
    EXPECT_EQ((stages[{1, YXTSS_TEXCOORDINDEX}]), 1u);
    EXPECT_EQ((mesh->GetVertexFormat() & YXVF_TEXCOUNTMASK) >> YXVF_TEXCOUNTSHIFT, 2u)
        << "the main set and the channel's";

    ZMRenderBatchList batches;
    ZMBatchPriorityGroup &queue = *batches.GetBatch(10000);
    mesh->Draw(m_RenderContext, nullptr, &queue);
    ASSERT_EQ(queue.GetMultiMaterialCount(), 1);
    const ZMMultiMaterialKey &key = queue.GetMultiMaterial(0)->GetKey();
    EXPECT_EQ(key.Count, 1);
    const DWORD preset = DWORD(YXBLEND_ZERO) << 4 | DWORD(YXBLEND_SRCCOLOR);
    // The key word holds the material's ID above the low byte and the preset in it: an ID of 5
    // would give 1280 plus the preset.
    EXPECT_EQ(key.Words[0], DWORD(light->GetID()) * 256 + preset)
        << "the batch sets the preset the main pass sets";
    EXPECT_EQ(queue.GetMultiMaterial(0)->GetBatchCount(), 2) << "both groups under the channel's stages";
    // The groups went into the multi-material batch instead of the main table; an entry here as
    // well would draw them twice.
    EXPECT_EQ(queue.GetBatchCount(0), 0);
}

TEST_F(MeshDraw, AChannelOfItsOwnPassDrawsBiasedInDepthAndRestoresProjectionAndFog) {
    ZMMesh *mesh = NewQuad(NewMaterial("A", 0.2f), nullptr);
    ZMMaterial *decal = NewMaterial("Decal", 0.4f);
    ASSERT_EQ(mesh->AddChannel(decal), 0);
    // Taken as a copy before the draw, so it still holds the original when the draw changes the
    // projection.
    const YxMatrix projection = m_RenderContext->GetProjectionTransformationMatrix();
    m_Recording.Rasterizer()->SetRenderState(YXRENDERSTATE_FOGENABLE, 1);
    m_Log.Clear();
    mesh->Render(m_RenderContext, nullptr);
    ASSERT_EQ(m_Log.Count("DrawPrimitiveSubVB"), 1);
    const ZMRasterizerCall &pass = *m_Log.Last("DrawPrimitiveSubVB");
    EXPECT_EQ(pass.args[0], DWORD(YXPRIMITIVE_TRIANGLELIST));
    EXPECT_EQ(pass.args[1], mesh->GetChannel(0)->VertexBufferIndex);
    EXPECT_NE(m_Recording.Rasterizer()->GetSubVertexBufferData(pass.args[1]), nullptr)
        << "the draw made the channel's buffer";
    // Two faces of three indices each. A single pass covers the whole mesh, although its faces lie
    // in two groups.
    EXPECT_EQ(pass.args[5], 6u) << "the mesh's face indices";
    std::vector<float> depthTranslations;
    for (const ZMRasterizerCall &call : m_Log.GetCalls())
        if (call.name == "SetTransformMatrix" && call.args[0] == YXTRANSFORM_PROJECTION)
            depthTranslations.push_back(call.matrix[3][2]);
    // Exactly two projection changes: the biased one for the pass, then the original. The bias
    // scales only the depth translation, so a value of -1 would become -1.0025 and then -1 again.
    ASSERT_EQ(depthTranslations.size(), 2u);
    EXPECT_FLOAT_EQ(depthTranslations[0], projection[3][2] * 1.0025f);
    EXPECT_FLOAT_EQ(depthTranslations[1], projection[3][2]);
    EXPECT_EQ(m_Recording.RenderStates()[YXRENDERSTATE_FOGENABLE], 1u);
    EXPECT_EQ(decal->GetDestBlend(), YXBLEND_ZERO) << "the material's own blends come back";
    EXPECT_TRUE(decal->ZWriteEnabled());
}

TEST_F(MeshDraw, TheOverlayDrawsEveryGroupAgainWithTheWireframeMaterialInFront) {
    ZMMesh *mesh = NewQuad(NewMaterial("A", 0.2f), NewMaterial("B", 0.7f));
    // The setting stays on the context, so it holds for the queued draw further down as well as
    // for this one.
    m_RenderContext->SetEffectParameters(0, 0, 1);
    m_Log.Clear();
    mesh->Render(m_RenderContext, nullptr);
    // Two groups, each drawn once with its own material and once more for the overlay.
    EXPECT_EQ(m_Log.Count("DrawPrimitiveSubVBIB"), 4);
    int biased = 0;
    for (const ZMRasterizerCall &call : m_Log.GetCalls())
        biased += call.name == "SetTransformMatrix" && call.args[0] == YXTRANSFORM_PROJECTION;
    // Two changes in all, not two for each group, so one bias spans both overlay draws.
    EXPECT_EQ(biased, 2) << "biased, then put back";

    ZMRenderBatchList batches;
    ZMBatchPriorityGroup &queue = *batches.GetBatch(10000);
    mesh->Draw(m_RenderContext, nullptr, &queue);
    ZMMaterial *overlay = m_Recording.Manager()->GetWireframeLayerMaterial();
    // One batch each for A and B, then one for the overlay. Both groups share the overlay
    // material, so they are two parts of that last batch.
    ASSERT_EQ(queue.GetBatchCount(0), 3);
    const ZMMaterialBatch &batch = *queue.GetBatch(0, 2);
    EXPECT_EQ(batch.GetKey().GetMaterial(), overlay);
    EXPECT_EQ(batch.GetKey().Flags, 0x12000018u);
    // GetParts() needs a non-const batch. The cast only takes off the const this reference added,
    // as GetBatch() itself hands out a batch that can be changed.
    ASSERT_EQ(const_cast<ZMMaterialBatch &>(batch).GetParts().size(), 2u);
    EXPECT_EQ(const_cast<ZMMaterialBatch &>(batch).GetParts()[0].Flags, 1u);
}

} // namespace
