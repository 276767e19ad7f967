// "Skin Join" in a graph: its table against a brute-force search in world
// space, the joint's vertices following the joined objects before drawing,
// damaged tables, and its pre-render callback following its messages.

#include "blocks/meshes/SkinJoin_internal.h"
#include "blocks/meshes/tests/DeformationFixture.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"

#include <bit>
#include <cstring>
#include <string>

namespace {

using Meshes::SkinJoinEntry;

// Builds a small scene of a joint made of loose points and two boxes, the arm and the leg, and
// runs a "Skin Join" block on it. The messages build the block's table, the pre-render callback
// uses it to move the joint's vertices, and the tests read both back through the local parameters
// and the current mesh. The order is always to set inputs, send a message, then compare or
// pre-render, since the table reflects the scene at the time of the message. One separate test
// calls the search function directly, without a graph.
class SkinJoinTest : public DeformationFixture {
protected:
    SkinJoinTest()
        : m_Points({YxVector(3.05f, 1, 1), YxVector(3, 0, 0), YxVector(5.1f, -1.1f, 1),
                    YxVector(3.1f, -0.9f, -1), YxVector(2.05f, 0.9f, 0.9f)}),
          m_Joint(Target(PointsMesh("Joint", m_Points))), m_Arm(Target(Box("Arm", 1))),
          m_Leg(Target(Box("Leg", 1))) {
        // The three objects stand apart from the origin so that local and world distances differ.
        // The joint only shifts by 1 in x, so the local point (3.05, 1, 1) is looked for at (4.05,
        // 1, 1) in world space.
        const YxVector joint(1, 0, 0), arm(5, 0, 0), leg(4, -0.05f, -0.05f);
        m_Joint->SetPosition(&joint);
        m_Arm->SetPosition(&arm);
        m_Leg->SetPosition(&leg);
        m_Graph.AttachTo(m_Joint);
        m_Block = m_Graph.AddBlock("Skin Join");
        m_Graph.Mirror(m_Block);
        m_Graph.SetInput(m_Block, 0, 0.2f);
        m_Graph.SetObject(m_Block, 1, m_Arm);
        m_Graph.SetObject(m_Block, 2, m_Leg);
    }
    // The nearest joined vertex under the threshold, looked for vertex by vertex.
    std::vector<SkinJoinEntry> BruteForce(float iThreshold) {
        ZM3dEntity *joined[] = {m_Arm, m_Leg};
        std::vector<SkinJoinEntry> table;
        for (const YxVector &local : m_Points) {
            YxVector world;
            m_Joint->Transform(&world, &local);
            // Vertex 0 with object -1 is the entry of a point that found nothing. It must match
            // the block's own unmatched entry in both fields, because whole entries are compared.
            SkinJoinEntry best{0, -1};
            // The threshold is squared to compare with squared distances: 0.2 becomes 0.04.
            // Starting from it makes the threshold itself the first distance to beat.
            float nearest = iThreshold * iThreshold;
            for (int j = 0; j < 2; ++j) {
                ZMMesh *mesh = joined[j]->GetCurrentMesh();
                for (int v = 0; v < mesh->GetVertexCount(); ++v) {
                    YxVector p, w;
                    mesh->GetVertexPosition(v, &p);
                    joined[j]->Transform(&w, &p);
                    const float d = Magnitude(w - world) * Magnitude(w - world);
                    // Strictly less, so a distance equal to the threshold does not match, and of
                    // two equal distances the first one met stays: arm before leg, then the lower
                    // vertex index.
                    if (d < nearest) {
                        nearest = d;
                        best = {v, j};
                    }
                }
            }
            table.push_back(best);
        }
        return table;
    }
    std::vector<SkinJoinEntry> Table() {
        const ZMParameterLocal *local = m_Block->GetLocalParameter(1);
        // The number of entries comes from the byte size of local parameter 1, so a table of the
        // wrong length shows up as a mismatch with the brute-force one.
        std::vector<SkinJoinEntry> table(std::size_t(local->GetDataSize()) / sizeof(SkinJoinEntry));
        std::memcpy(table.data(), m_Block->GetLocalParameterReadDataPtr(1),
                    table.size() * sizeof(SkinJoinEntry));
        return table;
    }
    // Calls the callback directly, so the tests can see the vertices move without drawing a frame.
    void PreRender() { Meshes::SkinJoinPreRender(nullptr, m_Joint, m_Block); }

    // Declared before m_Joint: members are initialised in declaration order, and the joint's mesh
    // is built from these points.
    std::vector<YxVector> m_Points;
    ZM3dEntity *m_Joint;
    ZM3dEntity *m_Arm;
    ZM3dEntity *m_Leg;
    ZMBlockGraph m_Graph{Context()};
    ZMBehavior *m_Block = nullptr;
};

TEST_F(SkinJoinTest, TheTableIsTheNearestJoinedVertexUnderTheThreshold) {
    for (float threshold : {0.2f, 0.05f, 2.0f}) {
        m_Graph.SetInput(m_Block, 0, threshold);
        m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
        const std::vector<SkinJoinEntry> expected = BruteForce(threshold);
        EXPECT_EQ(Table(), expected) << threshold;
        // The size of local parameter 3 must not depend on the threshold or on how many points
        // matched.
        EXPECT_EQ(m_Block->GetLocalParameter(3)->GetDataSize(), 2 * 68);
    }
    // The loop ends on a threshold of 2, so 0.2 has to be set and the table built again before the
    // fixed expectations below.
    m_Graph.SetInput(m_Block, 0, 0.2f);
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    const std::vector<SkinJoinEntry> table = Table();
    EXPECT_EQ(table[0].object, 0);
    EXPECT_EQ(table[1].object, -1) << "nothing within the threshold";
    EXPECT_EQ(table[3].object, 0);
    EXPECT_EQ(table[4].object, 1) << "the leg's corner";
}

TEST_F(SkinJoinTest, EachVertexFollowsItsJoinedVertexAndUnmatchedOnesStay) {
    // The table is built while the arm is still in its first place. Moving the arm afterwards must
    // carry the joined vertices along without a new search.
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    const std::vector<SkinJoinEntry> table = Table();
    EXPECT_TRUE(m_Graph.Frame({0}).empty());
    EXPECT_EQ(ZMBlockGraph::Result(m_Block), ZMBR_ACTIVATENEXTFRAME);
    // Both a move and a rotation, so that a block which only added an offset would fail. The leg
    // stays where it is, yet a vertex joined to it is still expected exactly on the leg's vertex.
    const YxVector moved(5, 2, 0);
    m_Arm->SetPosition(&moved);
    m_Arm->Rotate(0, 0, 1, 0.3f);
    PreRender();
    ZMMesh *joint = m_Joint->GetCurrentMesh();
    ZM3dEntity *joined[] = {m_Arm, m_Leg};
    for (int i = 0; i < int(m_Points.size()); ++i) {
        YxVector actual;
        joint->GetVertexPosition(i, &actual);
        // Without a joined vertex the point keeps its local position, compared exactly because
        // nothing should have written it.
        if (table[i].object < 0) {
            EXPECT_EQ(actual, m_Points[i]) << i;
            continue;
        }
        YxVector p, world, expected;
        // The expected place is worked out from the scene as it is now: the joined vertex goes
        // from its object's space to world space, then into the joint's space, where the mesh
        // stores its vertices.
        joined[table[i].object]->GetCurrentMesh()->GetVertexPosition(table[i].vertex, &p);
        joined[table[i].object]->Transform(&world, &p);
        m_Joint->InverseTransform(&expected, &world);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(actual[k], expected[k], 1e-5) << i << " " << k;
    }
}

// The table is file data: entries naming objects or vertices that are not
// there, and a table shorter than the mesh, are left alone.
TEST_F(SkinJoinTest, DamagedTableEntriesAreSkipped) {
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    // An entry is vertex then object: object 7 does not exist, vertex 999 is past the end, and
    // vertex -3 is negative. Three entries for five points also leave the last two without any.
    const SkinJoinEntry damaged[] = {{0, 7}, {999, 0}, {-3, 1}};
    m_Block->SetLocalParameterValue(1, damaged, sizeof(damaged));
    // Emptied so that the callback itself, and not the earlier message, has to bring local
    // parameter 3 back to its size.
    m_Block->SetLocalParameterValue(3, nullptr, 0);
    PreRender();
    for (int i = 0; i < int(m_Points.size()); ++i) {
        YxVector actual;
        m_Joint->GetCurrentMesh()->GetVertexPosition(i, &actual);
        EXPECT_EQ(actual, m_Points[i]) << i;
    }
    EXPECT_EQ(m_Block->GetLocalParameter(3)->GetDataSize(), 2 * 68) << "sized before it is written";
}

TEST_F(SkinJoinTest, OnAttachesThePreRenderCallbackOffAndPausesRemoveIt) {
    m_Graph.Frame({0});
    EXPECT_EQ(m_Graph.Local<BOOL>(m_Block, 2), TRUE);
    // Detaching doubles as the question whether the callback was attached, and takes it away when
    // it was. RESUME therefore comes before PAUSE, to give PAUSE something to remove.
    EXPECT_TRUE(m_Joint->DetachPreRenderCallBack(Meshes::SkinJoinPreRender, m_Block)) << "attached";
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_RESUME);
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_PAUSE);
    EXPECT_FALSE(m_Joint->DetachPreRenderCallBack(Meshes::SkinJoinPreRender, m_Block)) << "paused";
    // Local parameter 2 remembers that the block is on. It must survive the pause, unlike the
    // callback, and only input 1 clears it.
    EXPECT_EQ(m_Graph.Local<BOOL>(m_Block, 2), TRUE) << "still joining";
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_RESUME);
    m_Graph.Frame({1});
    EXPECT_EQ(ZMBlockGraph::Result(m_Block), ZMBR_OK);
    EXPECT_EQ(m_Graph.Local<BOOL>(m_Block, 2), FALSE);
    EXPECT_FALSE(m_Joint->DetachPreRenderCallBack(Meshes::SkinJoinPreRender, m_Block)) << "off";
}

TEST_F(SkinJoinTest, ObjectInputsOfOtherTypesBecomeNumberedObjects) {
    // The new input follows the threshold and the two objects, so its index is 3, the number
    // expected in its name once the message has retyped it.
    ZMParameterIn *extra = m_Block->CreateInputParameter("Extra", GUID_MESH);
    ASSERT_NE(extra, nullptr);
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    EXPECT_EQ(extra->GetGUID(), GUID_OBJECT3D);
    EXPECT_STREQ(extra->GetName(), "Object 3");
    EXPECT_EQ(m_Block->GetInputParameter(2)->GetGUID(), GUID_OBJECT3D);
    EXPECT_STREQ(m_Block->GetInputParameter(2)->GetName(), "Object 2");
}

TEST(SkinJoinSearch, TheSearchStartsFromItsFixedBoundAndKeepsTheFirstOfEqualDistances) {
    // Compares the bits, so the decimal literal is pinned to one exact float.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(6.6666664e7f), 0x4C7E502Au);
    const std::vector<Meshes::JoinedVertex> joined = {
        {YxVector(1, 0, 0), 0, 4}, {YxVector(-1, 0, 0), 1, 2}, {YxVector(0, 0.5f, 0), 1, 9}};
    const auto table =
        Meshes::NearestJoinedVertices({YxVector(0, 0, 0), YxVector(0, 0.6f, 0)}, joined, 1.01f);
    // From the origin the distances are 1, 1 and 0.5, so the third vertex wins. The second point
    // is 0.1 from it. The entry takes the vertex number 9 and the object 1 given with the
    // position, not the index in the list.
    EXPECT_EQ(table[0], (SkinJoinEntry{9, 1}));
    EXPECT_EQ(table[1], (SkinJoinEntry{9, 1}));
    const auto tied = Meshes::NearestJoinedVertices({YxVector(0, 0, 0)}, {joined[0], joined[1]}, 1.01f);
    EXPECT_EQ(tied[0], (SkinJoinEntry{4, 0})) << "the first of two equal distances";
    // The same distance of 1 that matched under 1.01 fails under 1.0.
    const auto none = Meshes::NearestJoinedVertices({YxVector(0, 0, 0)}, {joined[0]}, 1.0f);
    EXPECT_EQ(none[0].object, -1) << "strictly below the threshold";
}

} // namespace
