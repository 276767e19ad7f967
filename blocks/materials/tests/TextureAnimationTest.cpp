// "Texture Sine" and "Texture Scroller" on the texture coordinates of a
// quad mesh, run frame by frame: the swing around the texture centre from
// the coordinates saved at attachment, its time and its wrap, the restore
// at detachment, and the scroll that keeps coordinates near the unit square.

#include "blocks/materials/tests/MaterialsFixture.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "render/meshes/ZMMesh.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using Fired = std::vector<std::string>;
using UVs = std::vector<std::pair<float, float>>;

// The values are input positions as SetInput takes them, so their order has to follow the inputs
// of "Texture Sine".
enum SineInput { kXAmplitude, kYAmplitude, kVelocity, kChannel };

// No coordinate here is 0.5, the centre where the swing has no width, so each of them can move.
// With four vertices the phases at time 0 are -2, -1, 0 and 1 radians.
const UVs kBase = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.25f, 0.75f}};

class TextureAnimationTest : public MaterialsFixture {
protected:
    TextureAnimationTest() : m_Mesh(m_Kit.MakeQuadMesh("Quad", 1)) { SetUVs(kBase); }

    // Channel -1 stands for the mesh's own coordinates and 0 or more for an added channel. A list
    // of another length than the vertex count ends the helper before it writes anything.
    void SetUVs(const UVs &iUVs, int iChannel = -1) {
        ASSERT_EQ(m_Mesh->GetVertexCount(), int(iUVs.size()));
        for (int i = 0; i < int(iUVs.size()); ++i)
            m_Mesh->SetVertexTextureCoordinates(i, iUVs[i].first, iUVs[i].second, iChannel);
    }
    UVs ReadUVs(int iChannel = -1) const {
        UVs uvs(std::size_t(m_Mesh->GetVertexCount()));
        for (int i = 0; i < int(uvs.size()); ++i)
            m_Mesh->GetVertexTextureCoordinates(i, &uvs[i].first, &uvs[i].second, iChannel);
        return uvs;
    }
    // "Texture Sine" in a graph that is a script of the mesh.
    ZMBehavior *Sine(float iX, float iY, float iVelocity, int iChannel = -1) {
        ZMBehavior *block = OwnedGraph("Texture Sine");
        m_Graph->SetInput(block, kXAmplitude, iX);
        m_Graph->SetInput(block, kYAmplitude, iY);
        m_Graph->SetInput(block, kVelocity, iVelocity);
        m_Graph->SetInput(block, kChannel, iChannel);
        // Attachment is the moment at which the block saves its base, so it comes after the
        // inputs. A test that wants another base has to write it to the mesh before calling Sine;
        // a later SetUVs changes the mesh but not the saved pairs.
        m_Graph->AttachTo(m_Mesh);
        return block;
    }
    // The swing of the saved coordinates at time t, in double.
    static UVs Swung(const UVs &iBase, double iX, double iY, double iW, double iTime) {
        UVs uvs;
        const double n = double(iBase.size());
        for (std::size_t i = 0; i < iBase.size(); ++i) {
            // The vertex index spreads the phase from -2 up to just under 2 radians, and the time
            // adds the same amount to every vertex.
            const double theta = (double(i) / n - 0.5) * 4.0 + iTime * iW;
            const double u = iBase[i].first, v = iBase[i].second;
            // The swing is proportional to the distance from 0.5. The pair (1, 1) at index 2, with
            // amplitudes 0.2 and 0.1 at time 0, gives u = 1 + 1 * -0.5 * 0.2 = 0.9, while v stays
            // 1 because sin(0) is 0.
            uvs.emplace_back(float(u + std::cos(theta) * (0.5 - u) * iX),
                             float(v + std::sin(theta) * (0.5 - v) * iY));
        }
        return uvs;
    }
    static void ExpectNear(const UVs &iActual, const UVs &iExpected) {
        // A fatal check, so that the loop can't index past the end of the shorter list.
        ASSERT_EQ(iActual.size(), iExpected.size());
        for (std::size_t i = 0; i < iActual.size(); ++i) {
            EXPECT_NEAR(iActual[i].first, iExpected[i].first, 1e-6) << "u " << i;
            EXPECT_NEAR(iActual[i].second, iExpected[i].second, 1e-6) << "v " << i;
        }
    }

    ZMMesh *m_Mesh;
};

TEST_F(TextureAnimationTest, TextureSineSavesTheCoordinatesWhenAttached) {
    ZMBehavior *block = Sine(0.2f, 0.1f, 1);
    const ZMParameterLocal *saved = block->GetLocalParameter(0);
    // Four vertices with two 4-byte floats each: 32 bytes.
    ASSERT_EQ(saved->GetDataSize(), 4 * 8);
    const auto *pairs = static_cast<const float *>(block->GetLocalParameterReadDataPtr(0));
    // Floats 6 and 7 are the u and v of vertex 3, the last pair of the buffer.
    EXPECT_EQ(pairs[6], 0.25f);
    EXPECT_EQ(pairs[7], 0.75f);
}

TEST_F(TextureAnimationTest, TextureSineSwingsTheSavedCoordinatesFrameByFrame) {
    ZMBehavior *block = Sine(0.2f, 0.1f, 2);
    EXPECT_EQ(Play(), Fired{"Out"});
    EXPECT_EQ(ZMBlockGraph::Result(block), ZMBR_OK);
    // The first frame is drawn with time 0 and the time moves on afterwards, which is why local 1
    // already holds 0.02 here.
    ExpectNear(ReadUVs(), Swung(kBase, 0.2, 0.1, 2, 0));
    EXPECT_FLOAT_EQ(m_Graph->Local<float>(block, 1), 0.02f);
    // Junk in the mesh between two frames: a block that swung the current coordinates would now
    // give values around 9.
    SetUVs({{9, 9}, {9, 9}, {9, 9}, {9, 9}});
    Play();
    // From the saved pairs, not the last frame's.
    ExpectNear(ReadUVs(), Swung(kBase, 0.2, 0.1, 2, 0.02));
    // The coordinate at n / 2 has the time's phase alone.
    const float u2 = 1.0f + std::cos(0.04f) * (0.5f - 1.0f) * 0.2f;
    // Time 0.02 at velocity 2 is a phase of 0.04, so u comes to about 0.90008.
    EXPECT_FLOAT_EQ(ReadUVs()[2].first, u2);
}

TEST_F(TextureAnimationTest, TextureSineWithoutAmplitudeRestoresTheSavedCoordinatesAndStillAdvances) {
    ZMBehavior *block = Sine(0, 0, 1);
    for (int frame = 1; frame <= 3; ++frame) {
        // The mesh is spoilt before each frame, so an exact match with kBase shows that the block
        // writes the saved pairs back even with no swing to apply.
        SetUVs({{5, 5}, {5, 5}, {5, 5}, {5, 5}});
        Play();
        EXPECT_EQ(ReadUVs(), kBase);
        EXPECT_FLOAT_EQ(m_Graph->Local<float>(block, 1), 0.02f * float(frame));
    }
}

TEST_F(TextureAnimationTest, TextureSineWrapsItsTimeAfterOnePeriod) {
    ZMBehavior *block = Sine(0.1f, 0.1f, 1);
    // One step of 0.02 takes 6.27 to 6.29, just past 2 pi, and about 0.0068 must remain. A reset
    // to zero would fail the check.
    m_Graph->SetSetting(block, 1, 6.27f);
    Play();
    EXPECT_NEAR(m_Graph->Local<float>(block, 1), 6.29 - 6.2831855, 1e-6);
    ZMBehavior *fast = Sine(0.1f, 0.1f, 4);
    // At velocity 4 the period is about 1.5708: 1.56 + 0.02 = 1.58 leaves about 0.0092.
    m_Graph->SetSetting(fast, 1, 1.56f);
    Play();
    EXPECT_NEAR(m_Graph->Local<float>(fast, 1), 1.58 - 6.2831855 / 4, 1e-6) << "the period is 2 pi / w";
}

TEST_F(TextureAnimationTest, TextureSineOnAChannelOutOfRangeIsAParameterErrorThatStillGoesOut) {
    // -2 lies below the -1 of the mesh's own coordinates, and 0 and 7 are past the end because
    // this mesh has no added channel.
    for (int channel : {-2, 0, 7}) {
        SCOPED_TRACE(channel);
        ZMBehavior *block = Sine(0.3f, 0.3f, 1, channel);
        EXPECT_EQ(Play(), Fired{"Out"});
        EXPECT_EQ(ZMBlockGraph::Result(block), ZMBR_PARAMETERERROR);
        EXPECT_EQ(ReadUVs(), kBase);
        // The error comes before the time step, so the time stays at 0.
        EXPECT_EQ(m_Graph->Local<float>(block, 1), 0.0f);
    }
}

TEST_F(TextureAnimationTest, TextureSineOnAChannelTakesTheMeshsOwnCoordinatesAsItsBase) {
    ZMMaterial *material = NewMaterial("Channel");
    ASSERT_EQ(m_Mesh->AddChannel(material, FALSE), 0);
    // The channel sits on the texture centre, where the swing is zero. Had the block taken its
    // base from the channel, the coordinates would stay at 0.5 and the comparison with kBase's
    // swing would fail.
    SetUVs({{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}}, 0);
    Sine(0.2f, 0.1f, 1, 0);
    Play();
    ExpectNear(ReadUVs(0), Swung(kBase, 0.2, 0.1, 1, 0));
    EXPECT_EQ(ReadUVs(), kBase);
}

TEST_F(TextureAnimationTest, DetachingTextureSineGivesTheMeshItsCoordinatesBack) {
    Sine(0.4f, 0.4f, 1);
    Play();
    Play();
    // Makes sure that the swing has moved something; otherwise the restore below would prove
    // nothing.
    ASSERT_NE(ReadUVs(), kBase);
    ASSERT_NE(m_Mesh->RemoveScript(m_Graph->Graph()->GetID()), nullptr);
    EXPECT_EQ(ReadUVs(), kBase);
}

TEST_F(TextureAnimationTest, TextureSineReadsAndRestoresNoMorePairsThanItSaved) {
    ZMBehavior *block = Sine(0.4f, 0.4f, 1);
    // The saved buffer shrinks to one pair for a mesh of four vertices, so the block has to bound
    // its loops by the buffer as well as by the vertex count.
    const float one[2] = {0.0f, 0.0f};
    ASSERT_EQ(block->SetLocalParameterValue(0, one, sizeof(one)), ZMERR_OK);
    SetUVs({{3, 3}, {3, 3}, {3, 3}, {3, 3}});
    Play();
    const UVs after = ReadUVs();
    // Vertex 0 has phase -2 whatever the vertex count, which gives about -0.083.
    EXPECT_NEAR(after[0].first, 0.0f + std::cos(-2.0f) * 0.5f * 0.4f, 1e-6);
    EXPECT_EQ(UVs(after.begin() + 1, after.end()), UVs(3, {3.0f, 3.0f})) << "past the saved pairs: unchanged";
    ASSERT_NE(m_Mesh->RemoveScript(m_Graph->Graph()->GetID()), nullptr);
    // Detachment writes back the single saved pair and leaves the other three vertices at 3.
    EXPECT_EQ(ReadUVs(), (UVs{{0, 0}, {3, 3}, {3, 3}, {3, 3}}));
}

TEST_F(TextureAnimationTest, TextureScrollerKeepsTheCoordinatesNearTheUnitSquare) {
    // The whole part of the first pair's u is taken from every u before the shift is added, so the
    // pairs keep their distances to each other. The first u starts at 0.95, whose whole part is 0,
    // and the first frame therefore just adds 0.1.
    SetUVs({{0.95f, 0.5f}, {1.95f, 0.5f}, {0.95f, 1.5f}, {-0.05f, 1.5f}});
    ZMBehavior *block = Graph("Texture Scroller", m_Mesh);
    m_Graph->SetInput(block, 0, Yx2DVector(0.1f, 0.0f));
    EXPECT_EQ(m_Graph->Frame({0}), Fired{"Out"});
    EXPECT_EQ(ZMBlockGraph::Result(block), ZMBR_OK);
    const UVs first = ReadUVs();
    EXPECT_FLOAT_EQ(first[0].first, 1.05f);
    EXPECT_FLOAT_EQ(first[1].first, 2.05f);
    EXPECT_FLOAT_EQ(first[3].first, 0.05f);
    EXPECT_FLOAT_EQ(first[2].second, 1.5f) << "v of the first pair is whole 0: unchanged";
    m_Graph->Frame({0});
    const UVs second = ReadUVs();
    // The first u is now 1.05, so 1 is removed everywhere: 1.05 - 1 + 0.1 = 0.15 and 2.05 - 1 +
    // 0.1 = 1.15.
    EXPECT_NEAR(second[0].first, 0.15f, 1e-6);
    EXPECT_NEAR(second[1].first, 1.15f, 1e-6);
    // 0.05 - 1 + 0.1: a pair may go below zero, since the first pair alone decides what is
    // removed.
    EXPECT_NEAR(second[3].first, -0.85f, 1e-6);
}

TEST_F(TextureAnimationTest, TextureScrollerMovesOnlyItsChannel) {
    ASSERT_EQ(m_Mesh->AddChannel(NewMaterial("Channel"), TRUE), 0);
    ZMBehavior *block = Graph("Texture Scroller", m_Mesh);
    m_Graph->SetInput(block, 0, Yx2DVector(0.0f, 0.25f));
    m_Graph->SetInput(block, 1, 0);
    m_Graph->Frame({0});
    EXPECT_EQ(ReadUVs(), kBase);
    // The channel added with TRUE starts from the mesh's coordinates: 0.75 + 0.25 = 1 for vertex 3
    // and 0 + 0.25 for vertex 0.
    EXPECT_FLOAT_EQ(ReadUVs(0)[3].second, 1.0f);
    EXPECT_FLOAT_EQ(ReadUVs(0)[0].second, 0.25f);
}

TEST_F(TextureAnimationTest, TextureScrollerOutsideAMeshOrItsChannelsChangesNothing) {
    ZMBehavior *block = Graph("Texture Scroller", NewMaterial("Material"));
    EXPECT_EQ(m_Graph->Frame({0}), Fired{"Out"});
    EXPECT_EQ(ZMBlockGraph::Result(block), ZMBR_TARGETERROR);
    // Unlike "Texture Sine", the scroller reports ZMBR_OK for a channel that the mesh doesn't
    // have.
    for (int channel : {-2, 0, 5}) {
        block = Graph("Texture Scroller", m_Mesh);
        m_Graph->SetInput(block, 1, channel);
        EXPECT_EQ(m_Graph->Frame({0}), Fired{"Out"});
        EXPECT_EQ(ZMBlockGraph::Result(block), ZMBR_OK);
    }
    EXPECT_EQ(ReadUVs(), kBase);
}

} // namespace
