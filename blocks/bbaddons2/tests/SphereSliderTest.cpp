// "Sphere Slider" with entities standing still, so that their last frame's
// positions are their current ones.

#include "BBAddons2Fixture.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMGroup.h"
#include "render/entities/ZM3dEntity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using Fired = std::vector<std::string>;

// One coordinate is enough to follow the push, as the tests place their entities along the x axis.
float X(ZM3dEntity *iEntity) {
    YxVector p;
    iEntity->GetPosition(&p);
    return p.x;
}

class SphereSliderTest : public ::testing::Test {
protected:
    // Puts the block into the fixture's own graph. The overload below takes the graph from the
    // caller, for a test that needs a new one for each case.
    ZMBehavior *Slider(ZM3dEntity *iTarget, std::initializer_list<ZMBeObject *> iMembers, float iRadius = 1,
                       float iMembersRadius = 1) {
        return Slider(m_Graph, iTarget, iMembers, iRadius, iMembersRadius);
    }
    ZMBehavior *Slider(ZMBlockGraph &ioGraph, ZM3dEntity *iTarget,
                       std::initializer_list<ZMBeObject *> iMembers, float iRadius, float iMembersRadius) {
        ZMBehavior *block = AddMirroredBlock(
            ioGraph, "Sphere Slider",
            {{"On", "Off"},
             {"Collide", "Not Colliding"},
             {{"Radius", GUID_FLOAT}, {"Entities", GUID_GROUP}, {"Entities Radii", GUID_FLOAT}},
             {}},
            iTarget);
        ioGraph.SetInput(block, 0, iRadius);
        ioGraph.SetObject(block, 1, m_Kit.MakeGroup("Group", iMembers));
        ioGraph.SetInput(block, 2, iMembersRadius);
        return block;
    }

    ZMBlockTestContext m_Kit{{.modules = {BBAddons2Module()}}};
    ZMBlockGraph m_Graph{m_Kit.Context()};
};

TEST_F(SphereSliderTest, OverlappingSpheresArePushedApartHalfTheOverlapEach) {
    // Radii 1 and 1 reach 2, so at distance 1.5 the overlap is 0.5 and each side moves 0.25: 0
    // becomes -0.25 and 1.5 becomes 1.75. Radii 2 and 0.5 reach 2.5, which at distance 2 gives the
    // same overlap. At distance 5 nothing moves.
    const struct {
        const char *name;
        float memberX;
        float radius, membersRadius;
        Fired fired;
        float entityX, memberX2;
    } cases[] = {
        {"unit spheres 1.5 apart", 1.5f, 1, 1, {"Collide"}, -0.25f, 1.75f},
        {"out of reach", 5, 1, 1, {"Not Colliding"}, 0, 5},
        // "Radius" sizes the entity, "Entities Radii" the members.
        {"radii 2 and 0.5, 2 apart", 2, 2, 0.5f, {"Collide"}, -0.25f, 2.25f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ZM3dEntity *entity = m_Kit.MakeEntity("Entity", YxVector(0, 0, 0));
        ZM3dEntity *member = m_Kit.MakeEntity("Member", YxVector(c.memberX, 0, 0));
        // Entities of earlier cases stay in the context, but the new block's group holds only this
        // case's member.
        ZMBlockGraph graph(m_Kit.Context());
        ZMBehavior *block = Slider(graph, entity, {member}, c.radius, c.membersRadius);
        EXPECT_EQ(graph.Frame({0}), c.fired);
        // 1 stands whether or not the spheres touch; the test of "Off" below gets 0.
        EXPECT_EQ(ZMBlockGraph::Result(block), 1);
        EXPECT_FLOAT_EQ(X(entity), c.entityX);
        EXPECT_FLOAT_EQ(X(member), c.memberX2);
        // The flag is expected on both entities even when they are out of reach, not only after a
        // push.
        EXPECT_TRUE(entity->GetFlags() & ZM_3DENTITY_UPDATELASTFRAME);
        EXPECT_TRUE(member->GetFlags() & ZM_3DENTITY_UPDATELASTFRAME);
    }
}

// Same numbers as the unit spheres 1.5 apart: being in the group adds no push to the target.
TEST_F(SphereSliderTest, TheTargetInItsOwnGroupIsSkipped) {
    ZM3dEntity *entity = m_Kit.MakeEntity("Entity");
    ZM3dEntity *member = m_Kit.MakeEntity("Member", YxVector(1.5f, 0, 0));
    Slider(entity, {entity, member});
    EXPECT_EQ(m_Graph.Frame({0}), Fired{"Collide"});
    EXPECT_FLOAT_EQ(X(entity), -0.25f);
    EXPECT_FLOAT_EQ(X(member), 1.75f);
}

// At distance 0 the overlap is 2 but there is no direction to push along. The positions are
// compared exactly, so a NaN from dividing by the zero distance would fail as well.
TEST_F(SphereSliderTest, CoincidingCentresTouchButAreNotMoved) {
    ZM3dEntity *entity = m_Kit.MakeEntity("Entity");
    ZM3dEntity *member = m_Kit.MakeEntity("Member");
    Slider(entity, {member});
    EXPECT_EQ(m_Graph.Frame({0}), Fired{"Collide"});
    EXPECT_EQ(X(entity), 0);
    EXPECT_EQ(X(member), 0);
}

// The spheres overlap as in the first case above, so "On" alone would fire "Collide" and move
// them. With both inputs active "Off" wins: no output, no movement and no flag.
TEST_F(SphereSliderTest, OffWithOnOnlyTakesOff) {
    ZM3dEntity *entity = m_Kit.MakeEntity("Entity");
    ZM3dEntity *member = m_Kit.MakeEntity("Member", YxVector(1.5f, 0, 0));
    ZMBehavior *block = Slider(entity, {member});
    EXPECT_EQ(m_Graph.Frame({0, 1}), Fired{});
    EXPECT_EQ(ZMBlockGraph::Result(block), 0);
    EXPECT_FALSE(block->IsInputActive(1));
    EXPECT_FLOAT_EQ(X(member), 1.5f);
    EXPECT_FALSE(entity->GetFlags() & ZM_3DENTITY_UPDATELASTFRAME);
}

} // namespace
