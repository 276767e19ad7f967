// The floor blocks run in graphs of a behavioral object, frame by frame.

#include "FloorBlocksFixture.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/behavior/parameters/ZMStructHelper.h"
#include "engine/core/ZMAttributeManager.h"

namespace {

using FloorBlocks = FloorBlocksFixture;

// "Floor Slider"

class FloorSlider : public FloorBlocksFixture {
protected:
    // The floor spans -5 to 5 in x and z at height 0, and the box starts one unit above its
    // middle. The radius stays at the block's default. The stop at x = 4 expected below is the
    // edge at 5 less a radius of 1, so a change of default or of floor size shifts those numbers.
    FloorSlider() {
        MakeSquareFloor("Floor");
        m_Box = m_Kit.MakeEntity(
            "Box", YxVector(0, 1, 0), nullptr,
            m_Kit.MakeBoxMesh("Box", YxBbox(YxVector(-0.5f, 0, -0.5f), YxVector(0.5f, 1, 0.5f))));
        m_Slider = NewBlock("Floor Slider", m_Box);
    }
    YxVector Position() const {
        YxVector position;
        m_Box->GetPosition(&position);
        return position;
    }
    // Local 0 is where the block keeps the position it starts the next move from. front() finds
    // the slider's graph because the constructor makes it before a test can add another.
    YxVector Previous() const { return m_Graphs.front()->Local<YxVector>(m_Slider, 0); }

    ZM3dEntity *m_Box = nullptr;
    ZMBehavior *m_Slider = nullptr;
};

// Three frames in a row: a start over the middle, a move over the edge, then a rest. The first run
// stores the position from which the second frame's move begins.
TEST_F(FloorSlider, KeepsTheBoxInsideTheFloorEdgeAndFiresContact) {
    const ZMFrameRecord &inside = Run(m_Slider);
    EXPECT_EQ(m_Loop.LastResult(m_Slider), ZMBR_ACTIVATENEXTFRAME);
    EXPECT_TRUE(Fired(inside, "No Contact"));
    ExpectNear(Previous(), YxVector(0, 1, 0));

    // At x = 4.5 the box overlaps the edge at x = 5 by 0.5 and is put back to 4. Its z of 2 is 3
    // away from the nearest z edge, so z stays as set.
    m_Box->SetPosition(4.5f, 1, 2);
    const ZMFrameRecord &over = m_Loop.Frame();
    EXPECT_TRUE(Fired(over, "Contact"));
    EXPECT_FALSE(Fired(over, "No Contact"));
    EXPECT_EQ(m_Loop.LastResult(m_Slider), ZMBR_ACTIVATENEXTFRAME);
    ExpectNear(Position(), YxVector(4, 1, 2));
    // The corrected position is stored, not the 4.5 that was asked for, so the next move starts
    // from inside the floor.
    ExpectNear(Previous(), YxVector(4, 1, 2));
    EXPECT_TRUE(m_Slider->IsInputActive(0)) << "\"On\" stays while the block has a target";

    // At x = 4 the distance to the edge equals the radius. That must count as free, or a box
    // resting there would report contact frame after frame.
    const ZMFrameRecord &still = m_Loop.Frame();
    EXPECT_TRUE(Fired(still, "No Contact")) << "the block runs on by itself";
    ExpectNear(Position(), YxVector(4, 1, 2));
}

TEST_F(FloorSlider, OnItsFirstFrameTheMoveStartsAtTheOrigin) {
    // From the origin the walk meets the edge on its way out; from where the
    // box stands alone a radius of 1 would stay clear of it.
    m_Box->SetPosition(20, 1, 0);
    // No earlier run has stored a position, so the block walks from (0, 0, 0) to x = 20 and meets
    // the edge at 5 on the way, which leaves the box at 4.
    const ZMFrameRecord &first = Run(m_Slider);
    EXPECT_TRUE(Fired(first, "Contact"));
    EXPECT_NEAR(Position().x, 4, 1e-4);
    EXPECT_NEAR(Position().z, 0, 1e-4);
}

// The first run leaves the slider active from frame to frame. At x = 4.5 the box would be pushed
// to 4 if "On" were served, so an unchanged position shows that "Off" comes first.
TEST_F(FloorSlider, OffStopsItWithoutMovingAnythingEvenWithOnActive) {
    Run(m_Slider);
    m_Box->SetPosition(4.5f, 1, 0);
    // Both inputs are active in the same frame: this one set directly on the block, "Off" through
    // the graph by Run.
    m_Slider->ActivateInput(0);
    const ZMFrameRecord &off = Run(m_Slider, 1);
    EXPECT_EQ(m_Loop.LastResult(m_Slider), ZMBR_OK);
    EXPECT_TRUE(off.fired.empty());
    EXPECT_FALSE(m_Slider->IsInputActive(1));
    ExpectNear(Position(), YxVector(4.5f, 1, 0));
}

// The owner is a plain behavioral object, and the block rejects it as a target. "On" goes off with
// the error, unlike the input of "Get Nearest Floors" in the same situation.
TEST_F(FloorBlocks, FloorSliderWithoutATargetLetsOnGo) {
    ZMBehavior *slider = NewBlock("Floor Slider", m_Owner);
    const ZMFrameRecord &record = Run(slider);
    EXPECT_EQ(m_Loop.LastResult(slider), ZMBR_TARGETERROR);
    EXPECT_TRUE(Fired(record, "No Contact"));
    EXPECT_FALSE(slider->IsInputActive(0));
}

// "Get Nearest Floors"

class NearestFloors : public FloorBlocksFixture {
protected:
    // Type 7 differs from the 0 written when no floor is found, so a type output that was not
    // filled in shows. The probe entity serves as a valid target; the position asked about comes
    // from input 0.
    NearestFloors() {
        m_Lower = MakeSquareFloor("Ground", 0, 7);
        m_Block = NewBlock("Get Nearest Floors", m_Kit.MakeEntity("Probe"));
    }
    // back() is the block's graph as long as a test makes no further block after the constructor;
    // adding one would send the input to the wrong graph.
    const ZMFrameRecord &Ask(const YxVector &iPosition) {
        m_Graphs.back()->SetInput(m_Block, 0, iPosition);
        return Run(m_Block);
    }
    // Outputs 0 to 4 are the lower floor's ID, type, normal, distance and face; 5 to 9 give the
    // same for the upper floor.
    template <class T> T Out(int iPosition) const { return m_Graphs.back()->Output<T>(m_Block, iPosition); }

    ZM3dEntity *m_Lower = nullptr;
    ZMBehavior *m_Block = nullptr;
};

TEST_F(NearestFloors, AFloorOnlyBelowFiresLowerAndLeavesTheUpperOutputsEmpty) {
    const ZMFrameRecord &record = Ask(YxVector(1, 3, 2));
    EXPECT_TRUE(Fired(record, "Lower"));
    EXPECT_FALSE(Fired(record, "Upper"));
    EXPECT_FALSE(Fired(record, "None"));
    EXPECT_EQ(m_Loop.LastResult(m_Block), ZMBR_OK);
    EXPECT_FALSE(m_Block->IsInputActive(0));

    EXPECT_EQ(Out<ZM_ID>(0), m_Lower->GetID());
    EXPECT_EQ(Out<int>(1), 7) << "its \"Floor Type\"";
    ExpectNear(Out<YxVector>(2), YxVector(0, 1, 0));
    // Distances are the floor's height less the point's, 0 - 3 = -3, so a lower floor's is
    // negative.
    EXPECT_NEAR(Out<float>(3), -3, 1e-4);
    EXPECT_GE(Out<int>(4), 0);

    // With one side found, the other side's outputs are overwritten with empty values. ID 0 and
    // face -1 tell that no floor is there; type 0 does not, as a declared floor can have it too.
    EXPECT_EQ(Out<ZM_ID>(5), 0u);
    EXPECT_EQ(Out<int>(6), 0);
    EXPECT_EQ(Out<YxVector>(7), YxVector(0, 0, 0));
    EXPECT_EQ(Out<float>(8), 100000000.0f);
    EXPECT_EQ(Out<int>(9), -1);
}

TEST_F(NearestFloors, TheNearerOfTwoFloorsDecidesAndAReferentialPlacesThePoint) {
    ZM3dEntity *upper = MakeSquareFloor("Ceiling", 5, 3);
    ZM3dEntity *referential = m_Kit.MakeEntity("Referential", YxVector(0, 10, 0));
    // Input 1 takes the object in whose space the position is given. Left unset, as in the other
    // cases here, the position is read as a world position.
    m_Graphs.back()->SetObject(m_Block, 1, referential);
    // (1, -6, 2) of the referential is (1, 4, 2) of the world: 1 under the ceiling.
    const ZMFrameRecord &record = Ask(YxVector(1, -6, 2));
    EXPECT_TRUE(Fired(record, "Upper"));
    EXPECT_FALSE(Fired(record, "Lower"));
    // The output fired names the nearer side, 1 above against 4 below, but the values of both
    // sides are written.
    EXPECT_EQ(Out<ZM_ID>(0), m_Lower->GetID());
    EXPECT_NEAR(Out<float>(3), -4, 1e-4);
    EXPECT_EQ(Out<ZM_ID>(5), upper->GetID());
    EXPECT_EQ(Out<int>(6), 3);
    EXPECT_NEAR(Out<float>(8), 1, 1e-4);
    EXPECT_GE(Out<int>(9), 0);
}

// Unlike a search that finds one side, a search that finds neither leaves all outputs alone, so a
// graph has to go by "None" and not by the values.
TEST_F(NearestFloors, NoFloorFiresNoneAndWritesNothing) {
    // Fills the outputs first; without this answer, kept values could not be told from values that
    // were not written.
    Ask(YxVector(1, 3, 2));
    const ZMFrameRecord &record = Ask(YxVector(50, 3, 2));
    EXPECT_TRUE(Fired(record, "None"));
    EXPECT_FALSE(Fired(record, "Lower"));
    EXPECT_EQ(m_Loop.LastResult(m_Block), ZMBR_OK);
    EXPECT_EQ(Out<ZM_ID>(0), m_Lower->GetID()) << "the last answer stays";
    EXPECT_NEAR(Out<float>(3), -3, 1e-4);
}

// The floor is there so that "None" cannot come from an empty set of floors. The input stays
// active after the error, where the slider lets its own go.
TEST_F(FloorBlocks, GetNearestFloorsWithoutATargetFiresNoneAndKeepsIn) {
    MakeSquareFloor("Ground");
    ZMBehavior *block = NewBlock("Get Nearest Floors", m_Owner);
    const ZMFrameRecord &record = Run(block);
    EXPECT_EQ(m_Loop.LastResult(block), ZMBR_TARGETERROR);
    EXPECT_TRUE(Fired(record, "None"));
    EXPECT_TRUE(block->IsInputActive(0));
}

// "Floor Manager Setup"

TEST_F(FloorBlocks, FloorManagerSetupSetsTheManagerAndItsAngleStaysWithinARightAngle) {
    // Inputs 0, 1 and 2 are the limit angle in radians, the cache size and the cache threshold.
    // The 2.0 lies beyond a right angle and ends as pi / 2, while the other two arrive unchanged.
    ZMBehavior *setup = NewBlock("Floor Manager Setup");
    m_Graphs.back()->SetInput(setup, 0, 2.0f);
    m_Graphs.back()->SetInput(setup, 1, 3);
    m_Graphs.back()->SetInput(setup, 2, 0.5f);
    const ZMFrameRecord &record = Run(setup);
    EXPECT_TRUE(Fired(record, "Out"));
    EXPECT_FALSE(setup->IsInputActive(0));
    EXPECT_EQ(m_Loop.LastResult(setup), ZMBR_OK);
    EXPECT_EQ(m_Floors->GetLimitAngle(), 1.5707964f);
    EXPECT_EQ(m_Floors->GetCacheSize(), 3);
    EXPECT_EQ(m_Floors->GetCacheThreshold(), 0.5f);
}

TEST_F(FloorBlocks, FloorManagerSetupWithItsDefaultsGivesEightyDegrees) {
    // The manager may already hold the values the block sets by default, so all three are moved
    // away first; otherwise a block that did nothing would pass.
    m_Floors->SetLimitAngle(0.5f);
    m_Floors->SetCacheSize(1);
    m_Floors->SetCacheThreshold(9);
    Run(NewBlock("Floor Manager Setup"));
    EXPECT_NEAR(m_Floors->GetLimitAngle(), 1.3962634f, 1e-6);
    EXPECT_EQ(m_Floors->GetCacheSize(), 8);
    EXPECT_EQ(m_Floors->GetCacheThreshold(), 0.1f);
}

// "Declare Floors"

class DeclareFloors : public FloorBlocksFixture {
protected:
    // Tests pick entities by their index here, 0 for "Floor01" and 3 for "Wall", so new names
    // belong at the end.
    DeclareFloors() {
        for (const char *name : {"Floor01", "MyFloor", "floor2", "Wall"})
            m_Entities.push_back(m_Kit.MakeEntity(name));
        m_Block = NewBlock("Declare Floors");
    }
    std::vector<const char *> Declared() {
        std::vector<const char *> names;
        for (ZM3dEntity *entity : m_Entities)
            if (entity->HasAttribute(m_Floors->GetFloorAttribute()))
                names.push_back(entity->GetName());
        return names;
    }
    // The members follow the argument order of ReadFloorAttribute and the member order of the
    // attribute structure. The defaulted comparison lets one EXPECT_EQ check all five.
    struct Values {
        int geometry, moving, type, hierarchy, first;
        bool operator==(const Values &) const = default;
    };
    Values Read(int iEntity) {
        // None of the values declared here is -1, so a member left unwritten shows. The result 1
        // means the entity carries the attribute, which makes a declared entity a precondition of
        // this helper.
        Values v{-1, -1, -1, -1, -1};
        EXPECT_EQ(m_Floors->ReadFloorAttribute(m_Entities[iEntity], &v.geometry, &v.moving, &v.type,
                                               &v.hierarchy, &v.first),
                  1);
        return v;
    }

    std::vector<ZM3dEntity *> m_Entities;
    ZMBehavior *m_Block = nullptr;
};

// The key may sit anywhere in a name, hence "MyFloor", but its case counts, hence no "floor2".
TEST_F(DeclareFloors, TheDefaultKeyTakesTheNamesHoldingFloorWithTheDefaultValues) {
    const ZMFrameRecord &record = Run(m_Block);
    EXPECT_TRUE(Fired(record, "Out"));
    EXPECT_FALSE(m_Block->IsInputActive(0));
    EXPECT_EQ(m_Loop.LastResult(m_Block), ZMBR_OK);
    const std::vector<const char *> declared = Declared();
    ASSERT_EQ(declared.size(), 2u);
    EXPECT_STREQ(declared[0], "Floor01");
    EXPECT_STREQ(declared[1], "MyFloor");
    EXPECT_EQ(Read(0), (Values{ZMFLOOR_FACES, TRUE, 0, FALSE, TRUE}));
}

TEST_F(DeclareFloors, TheAttributesGiveTheMembersOfEveryFloorDeclared) {
    m_Graphs.back()->SetText(m_Block, 0, "Wall");
    ZMParameterLocal *attributes = m_Kit.Context().CreateParameterLocal("Attributes", ZM_FLOOR_GUID);
    ZMStructHelper members(attributes);
    // Each value differs from the one the default gives, so a member that is dropped or swapped
    // with its neighbour cannot go unnoticed.
    const int values[] = {ZMFLOOR_BOX, FALSE, 4, TRUE, FALSE};
    // Stops before the loop if the structure's size differs, as GetMember and values are indexed
    // together up to 5.
    ASSERT_EQ(members.GetMemberCount(), 5);
    for (int m = 0; m < 5; ++m)
        members.GetMember(m)->SetValue(&values[m], sizeof(int));
    // Replaces the default source that NewBlock connected to this input.
    ASSERT_EQ(m_Block->GetInputParameter(1)->SetDirectSource(attributes), ZMERR_OK);

    Run(m_Block);
    const std::vector<const char *> declared = Declared();
    ASSERT_EQ(declared.size(), 1u);
    EXPECT_STREQ(declared[0], "Wall");
    EXPECT_EQ(Read(3), (Values{ZMFLOOR_BOX, FALSE, 4, TRUE, FALSE}));
}

// The block looks for names in the current level. Without one it finds nothing, yet it ends
// normally, so a graph behind "Out" goes on.
TEST_F(DeclareFloors, WithoutALevelNothingIsDeclaredAndOutStillFires) {
    m_Kit.Context().SetCurrentLevel(nullptr);
    const ZMFrameRecord &record = Run(m_Block);
    EXPECT_TRUE(Fired(record, "Out"));
    EXPECT_EQ(m_Loop.LastResult(m_Block), ZMBR_OK);
    EXPECT_TRUE(Declared().empty());
}

} // namespace
