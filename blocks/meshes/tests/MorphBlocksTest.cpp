// "Mesh Morpher", "Multi Mesh Morpher" and "Explode" in graphs: the blends
// of their meshes, the working copy and its save, the errors, the pairs
// kept in step with their settings and the faces thrown apart.

#include "blocks/meshes/tests/DeformationFixture.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"

#include <algorithm>
#include <string>

namespace {

using Fired = std::vector<std::string>;

// Checks each coordinate against iA * iWa + iB * iWb. The weights need not add up to one, as the
// relative and the skipping tests rely on. iB is indexed with the vertices of iActual and has to
// be at least as long.
void ExpectBlend(const std::vector<YxVector> &iActual, const std::vector<YxVector> &iA, float iWa,
                 const std::vector<YxVector> &iB, float iWb, const char *iWhat) {
    // A failed assertion leaves only this helper, not the test that called it; it protects the
    // indexing of iA below.
    ASSERT_EQ(iActual.size(), iA.size()) << iWhat;
    for (std::size_t i = 0; i < iActual.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(iActual[i][k], iA[i][k] * iWa + iB[i][k] * iWb, 1e-5)
                << iWhat << " " << i << " " << k;
}

class MorphBlocksTest : public DeformationFixture {
protected:
    // The three boxes get the sizes 1, 3 and 2, so positions tell which mesh a result came from.
    // The members are initialised in the order of their declaration, and m_Target must stay after
    // m_Shown because it is built from it.
    MorphBlocksTest()
        : m_Start(Box("Start", 1)), m_End(Box("End", 3)), m_Shown(Box("Shown", 2)),
          m_Target(Target(m_Shown)) {
        // The end box is also shifted, so that no blend is a plain scale.
        for (int i = 0; i < m_End->GetVertexCount(); ++i) {
            YxVector p;
            m_End->GetVertexPosition(i, &p);
            // Unshifted, an even blend of sizes 1 and 3 would be a box of size 2, the same as the
            // shown mesh, and an untouched mesh could pass for a blended one.
            p += YxVector(0.5f, -1, 2);
            m_End->SetVertexPosition(i, &p);
        }
    }
    // The morpher works on its owner: a graph of the target's own.
    ZMBehavior *Owned(ZM3dEntity *iOwner, const char *iBlock = "Mesh Morpher") {
        // The fixture keeps the graph, so it outlives this call and the block returned from it
        // stays usable in the test.
        m_Graphs.push_back(std::make_unique<ZMBlockGraph>(Context()));
        ZMBlockGraph &graph = *m_Graphs.back();
        // The owner is set before the block is added and before the attach callback is sent, so
        // the block already finds its target when that callback reaches it.
        graph.AttachTo(iOwner);
        ZMBehavior *block = graph.AddBlock(iBlock);
        graph.Mirror(block);
        graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_ATTACH);
        return block;
    }
    // Connects the start mesh to input 0 and the end mesh to input 1. Input 2, the amount of the
    // effect, keeps its default until a test sets it.
    ZMBehavior *Morpher() {
        ZMBehavior *block = Owned(m_Target);
        GraphOf().SetObject(block, 0, m_Start);
        GraphOf().SetObject(block, 1, m_End);
        return block;
    }

    // The blend's sources and, last of the meshes, the one the target shows before any block runs.
    // Tests compare with m_Shown to see whether the original came back or was changed in place.
    ZMMesh *m_Start;
    ZMMesh *m_End;
    ZMMesh *m_Shown;
    ZM3dEntity *m_Target;
};

TEST_F(MorphBlocksTest, TheMorpherGivesTheStartAndEndMeshesAtNoneAndFullEffectInOneWorkingCopy) {
    ZMBehavior *block = Morpher();
    GraphOf().SetInput(block, 2, 0.0f);
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
    ZMMesh *working = m_Target->GetCurrentMesh();
    ASSERT_NE(working, nullptr);
    // The start mesh is only a source; the target must show a separate mesh, named after the start
    // mesh with a suffix.
    EXPECT_NE(working, m_Start);
    EXPECT_STREQ(working->GetName(), "Start_Morpher");
    // The mask is compared with itself and not with zero, so every bit of the combined flag has to
    // be set; other flags on the mesh do not matter.
    EXPECT_EQ(working->GetObjectFlags() & ZM_OBJECT_NOTTOBELISTEDANDSAVED,
              ZMDWORD(ZM_OBJECT_NOTTOBELISTEDANDSAVED));
    ExpectBlend(Positions(working), Positions(m_Start), 1, Positions(m_End), 0, "0 %");

    GraphOf().SetInput(block, 2, 1.0f);
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
    EXPECT_EQ(m_Target->GetCurrentMesh(), working) << "the working copy is reused";
    ExpectBlend(Positions(working), Positions(m_Start), 0, Positions(m_End), 1, "100 %");

    GraphOf().SetInput(block, 2, 0.25f);
    GraphOf().Frame({0});
    // At 25 % a corner at x = 1 in the start mesh and x = 3.5 in the shifted end mesh lands at
    // 0.75 + 0.875 = 1.625. The result comes from the two sources and not from the previous
    // frame's 100 %.
    ExpectBlend(Positions(working), Positions(m_Start), 0.75f, Positions(m_End), 0.25f, "25 %");
    // The first local holds the identifier of the mesh the target had before the first frame, even
    // after three frames on the working copy. The save and delete callbacks have to bring that
    // mesh back.
    EXPECT_EQ(GraphOf().Local<ZM_ID>(block, 0), m_Shown->GetID()) << "the original mesh is kept";
}

TEST_F(MorphBlocksTest, SavingShowsTheOriginalMeshAndDeletingDestroysTheWorkingCopy) {
    ZMBehavior *block = Morpher();
    GraphOf().Frame({0});
    ZMMesh *working = m_Target->GetCurrentMesh();
    // The identifier is taken while the mesh exists. After the delete callback the pointer may no
    // longer be used, but looking up the identifier can still show that the object is gone.
    const ZM_ID workingId = working->GetID();
    // The order follows a real save: the original is put back before it and the same working copy
    // returns after it. Deleting comes last because it destroys that copy.
    GraphOf().SendCallback(block, ZMBEHAVIOR_CALLBACK_PRESAVE);
    EXPECT_EQ(m_Target->GetCurrentMesh(), m_Shown) << "saved with the original mesh";
    GraphOf().SendCallback(block, ZMBEHAVIOR_CALLBACK_POSTSAVE);
    EXPECT_EQ(m_Target->GetCurrentMesh(), working);
    GraphOf().SendCallback(block, ZMBEHAVIOR_CALLBACK_DELETE);
    EXPECT_EQ(m_Target->GetCurrentMesh(), m_Shown);
    EXPECT_EQ(Context().GetObject(workingId), nullptr);
}

TEST_F(MorphBlocksTest, TheMorpherRefusesMissingOrUnlikeMeshesOnTheConsole) {
    ZMMesh *fewer = Box("Fewer");
    fewer->SetVertexCount(3);
    struct Case {
        ZMMesh *start;
        ZMMesh *end;
        const char *text;
    };
    for (const Case &c :
         {Case{nullptr, m_End, "You must provide a starting mesh"},
          Case{m_Start, nullptr, "You must provide an ending mesh"},
          Case{m_Start, fewer, "Starting mesh and Ending Mesh must have the same vertices number"}}) {
        // Each case expects exactly one console text, so the text of the case before has to be
        // cleared first.
        Context().ClearConsole();
        // A fresh block for each case keeps the inputs of one case from reaching the next. All of
        // them share the target, which must still show its own mesh after every refusal.
        ZMBehavior *block = Owned(m_Target);
        GraphOf().SetObject(block, 0, c.start);
        GraphOf().SetObject(block, 1, c.end);
        EXPECT_EQ(GraphOf().Frame({0}), Fired{}) << c.text;
        EXPECT_EQ(ZMBlockGraph::Result(block), ZMBR_PARAMETERERROR) << c.text;
        ASSERT_EQ(Context().GetConsoleTexts(), std::vector<std::string>{c.text});
        EXPECT_EQ(m_Target->GetCurrentMesh(), m_Shown);
    }
}

TEST_F(MorphBlocksTest, TheMultiMorpherBlendsByItsNormalisedCoefficients) {
    ZMBehavior *block = Deformer("Multi Mesh Morpher", m_Target);
    GraphOf().SetObject(block, 0, m_Start);
    // Inputs come in pairs, a mesh at an even index and its coefficient right after it. The
    // coefficients are divided by their sum: 1 / (1 + 3) = 0.25 for the start mesh and 3 / 4 =
    // 0.75 for the end mesh.
    GraphOf().SetInput(block, 1, 1.0f);
    GraphOf().SetObject(block, 2, m_End);
    GraphOf().SetInput(block, 3, 3.0f);
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
    // Unlike the single morpher, this block makes no copy: it writes the new positions into the
    // mesh the target already shows.
    EXPECT_EQ(m_Target->GetCurrentMesh(), m_Shown) << "the current mesh itself changes";
    ExpectBlend(Positions(m_Shown), Positions(m_Start), 0.25f, Positions(m_End), 0.75f, "1 and 3");
}

TEST_F(MorphBlocksTest, TheRelativeMultiMorpherAddsDifferencesFromTheNeutralMesh) {
    ZMBehavior *block = Deformer("Multi Mesh Morpher", m_Target);
    // Relative mode turns the first pair into the reference: its mesh input is renamed and its
    // coefficient is disabled, since the neutral mesh is the base and has no weight of its own.
    GraphOf().SetSetting<BOOL>(block, 2, TRUE);
    EXPECT_STREQ(block->GetInputParameter(0)->GetName(), "Neutral");
    EXPECT_FALSE(block->GetInputParameter(1)->IsEnabled());
    GraphOf().SetObject(block, 0, m_Start);
    GraphOf().SetObject(block, 2, m_End);
    GraphOf().SetInput(block, 3, 0.5f);
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
    // The result is neutral + c * (mesh - neutral), which equals (1 - c) * neutral + c * mesh.
    // With c = 0.5 both weights are 0.5.
    ExpectBlend(Positions(m_Shown), Positions(m_Start), 0.5f, Positions(m_End), 0.5f, "relative 0.5");

    // A coefficient of 2 gives the weights -1 and 2, so relative coefficients are neither
    // normalised nor clamped. It also shows that frames do not add up, although the shown mesh
    // already holds the result of the first one.
    GraphOf().SetInput(block, 3, 2.0f);
    GraphOf().Frame({0});
    ExpectBlend(Positions(m_Shown), Positions(m_Start), -1, Positions(m_End), 2, "relative 2");
}

// Meshes are read with the current mesh's count: shorter ones are skipped.
TEST_F(MorphBlocksTest, TheMultiMorpherSkipsMeshesWithFewerVertices) {
    ZMMesh *fewer = Box("Fewer", 5);
    fewer->SetVertexCount(3);
    ZMBehavior *block = Deformer("Multi Mesh Morpher", m_Target);
    GraphOf().SetObject(block, 0, m_Start);
    GraphOf().SetInput(block, 1, 1.0f);
    GraphOf().SetObject(block, 2, fewer);
    GraphOf().SetInput(block, 3, 1.0f);
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
    // The skipped mesh adds no positions, yet its coefficient still counts in the sum: 1 / (1 + 1)
    // leaves the start mesh at half weight. The second mesh passed here has weight 0 and only
    // fills the helper's argument.
    ExpectBlend(Positions(m_Shown), Positions(m_Start), 0.5f, Positions(m_Start), 0,
                "the short mesh skipped");

    // The first mesh cannot be skipped like the others. One that is too short counts as none and
    // ends in an error, though the output has fired by then.
    GraphOf().SetObject(block, 0, fewer);
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
    EXPECT_EQ(ZMBlockGraph::Result(block), ZMBR_PARAMETERERROR) << "a short first mesh is none";
}

TEST_F(MorphBlocksTest, TheMeshCountSettingKeepsTheMeshAndCoefficientPairsInStep) {
    ZMBehavior *block = Deformer("Multi Mesh Morpher", m_Target);
    // Setting 0 is the number of meshes, and each mesh brings two inputs, so 4 meshes need 8
    // inputs.
    GraphOf().SetSetting(block, 0, 4);
    ASSERT_EQ(block->GetInputParameterCount(), 8);
    const char *names[] = {"Mesh 1", "Coef 1", "Mesh 2", "Coef 2", "Mesh 3", "Coef 3", "Mesh 4", "Coef 4"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_STREQ(block->GetInputParameter(i)->GetName(), names[i]);
        EXPECT_EQ(block->GetInputParameter(i)->GetGUID(), i % 2 ? GUID_FLOAT : GUID_MESH) << i;
    }
    GraphOf().SetSetting(block, 0, 3);
    EXPECT_EQ(block->GetInputParameterCount(), 6);
    // A count of 1 is raised to 2 and written back into the local, so the stored setting and the 4
    // inputs agree. Pairs are dropped from the end, which leaves "Mesh 1" in front.
    GraphOf().SetSetting(block, 0, 1);
    EXPECT_EQ(GraphOf().Local<int>(block, 0), 2) << "never fewer than two pairs";
    EXPECT_EQ(block->GetInputParameterCount(), 4);
    EXPECT_STREQ(block->GetInputParameter(0)->GetName(), "Mesh 1");
    EXPECT_TRUE(block->GetInputParameter(1)->IsEnabled());
}

TEST_F(MorphBlocksTest, TheMultiMorpherWithoutTargetMeshOrFirstMeshFails) {
    ZMBehavior *bare = Deformer("Multi Mesh Morpher", Target(nullptr));
    GraphOf().SetObject(bare, 0, m_Start);
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"}) << "the output fires first";
    EXPECT_EQ(ZMBlockGraph::Result(bare), ZMBR_PARAMETERERROR);
    ZMBehavior *block = Deformer("Multi Mesh Morpher", m_Target);
    GraphOf().Frame({0});
    EXPECT_EQ(ZMBlockGraph::Result(block), ZMBR_PARAMETERERROR);
    // Compared with a fresh box of the same size, because the block writes in place and a failed
    // run must leave the positions as they were.
    EXPECT_EQ(Positions(m_Shown), Positions(Box("Again", 2)));
}

// Derives from the morpher tests for their target, its shown mesh and the owned graph, as the
// explosion also works on its owner.
class ExplodeTest : public MorphBlocksTest {
protected:
    // The block with a linear curve from (0, 0) to (1, 1).
    ZMBehavior *Explosion(int iDuration) {
        ZMBehavior *block = Owned(m_Target, "Explode");
        ZMParameterLocal *curve = Context().CreateParameterLocal("Linear", GUID_2DCURVE);
        EXPECT_EQ(block->GetInputParameter(1)->SetDirectSource(curve), ZMERR_OK);
        GraphOf().SetInput(block, 0, iDuration);
        // A fixed step makes the frame count predictable: a duration of 100 ends on the fifth
        // frame of 20.
        Context().GetBehaviorContext().DeltaTime = 20;
        return block;
    }
    // The largest distance of a vertex from the mesh's center.
    static float Spread(ZMMesh *iMesh) {
        // Measured from the mesh's own center, so moving the whole mesh would not count as the
        // faces flying apart.
        YxVector center;
        iMesh->GetBaryCenter(&center);
        float farthest = 0;
        for (const YxVector &p : Positions(iMesh))
            farthest = std::max(farthest, Magnitude(p - center));
        return farthest;
    }
};

TEST_F(ExplodeTest, TheFacesFlyApartOnACopyUntilTheDurationEndsHiddenWithTheOriginalMesh) {
    ZMBehavior *block = Explosion(100);
    const float before = Spread(m_Shown);
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Loop Out"});
    ZMMesh *copy = m_Target->GetCurrentMesh();
    ASSERT_NE(copy, m_Shown);
    // Faces that share vertices could not move separately. The copy therefore has three vertices
    // for each face, which for a box of 12 faces makes 36.
    EXPECT_EQ(copy->GetVertexCount(), 3 * copy->GetFaceCount()) << "every face has its own vertices";
    EXPECT_EQ(copy->GetObjectFlags() & ZM_OBJECT_NOTTOBELISTEDANDSAVED,
              ZMDWORD(ZM_OBJECT_NOTTOBELISTEDANDSAVED));
    const ZM_ID copyId = copy->GetID();
    // Input 0 starts the explosion and input 1 carries it on. Frames 1 to 4 bring the elapsed time
    // to 80, still under 100, so the loop output fires each time; the next frame reaches 100 and
    // fires the final output.
    for (int frame = 2; frame < 5; ++frame)
        EXPECT_EQ(GraphOf().Frame({1}), Fired{"Loop Out"}) << frame;
    EXPECT_GT(Spread(copy), before * 1.2f) << "the faces moved out";
    EXPECT_EQ(GraphOf().Local<int>(block, 0), 80);
    EXPECT_EQ(GraphOf().Frame({1}), Fired{"Out"});
    EXPECT_EQ(m_Target->GetCurrentMesh(), m_Shown);
    EXPECT_FALSE(m_Target->IsVisible());
    EXPECT_EQ(Context().GetObject(copyId), nullptr) << "the copy is destroyed";
    EXPECT_EQ(Positions(m_Shown), Positions(Box("Again", 2))) << "the original mesh is untouched";
}

TEST_F(ExplodeTest, ANoDurationExplosionFinishesAtOnceAndNoCurveDoesNothing) {
    Explosion(0);
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
    EXPECT_EQ(m_Target->GetCurrentMesh(), m_Shown);
    EXPECT_FALSE(m_Target->IsVisible());

    // The first explosion has hidden the target. It is shown again so that the check below can
    // tell a block that did nothing from one that hid it.
    m_Target->Show(ZMSHOW);
    ZMBehavior *block = Owned(m_Target, "Explode");
    // Without a curve the block fires no output at all, yet its result is not an error, and the
    // target keeps both its mesh and its visibility.
    EXPECT_EQ(GraphOf().Frame({0}), Fired{});
    EXPECT_EQ(ZMBlockGraph::Result(block), ZMBR_OK);
    EXPECT_TRUE(m_Target->IsVisible());
    EXPECT_EQ(m_Target->GetCurrentMesh(), m_Shown);
}

} // namespace
