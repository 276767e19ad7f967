// The group blocks run in graphs on groups, objects, entities and
// attributes made by the scene builders.

#include "LogicsFixture.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMUtilities.h"
#include "engine/testing/blocks/ZMBlockDriver.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"

#include <cfloat>
#include <cmath>

namespace {

// The tests write these values to the operator pins as plain ints. kNone, and values outside the
// list such as 4 and -1, are expected to leave the target group as it was.
enum SetOperator { kNone = 0, kUnion = 1, kIntersection = 2, kSubtraction = 3 };

class GroupBlocks : public LogicsFixture {
protected:
    // The target is set inside the callback handed to NewBlock, not on the block it returns. A
    // null target goes through the same path, which is how the tests build a block that has no
    // group to work on.
    ZMBehavior *Targeted(const char *iName, ZMObject *iTarget) {
        return NewBlock(
            iName, [this, iTarget](ZMBehavior *iBlock) { ZMSetBlockTarget(Context(), iBlock, iTarget); });
    }
    // Position counts the input pins from 0. A null object is accepted here, so a pin can be fed
    // and still name nothing, which the tests treat apart from a pin that has no source at all.
    void SetObject(ZMBehavior *iBlock, int iPosition, ZMObject *iObject) {
        GraphOf(iBlock).SetObject(iBlock, iPosition, iObject);
    }
    // Names come out in the group's own index order, so comparing the list checks the order of the
    // members and any duplicates as well as who belongs.
    static Names Members(ZMGroup *iGroup) {
        Names names;
        for (int i = 0; i < iGroup->GetObjectCount(); ++i)
            names.push_back(iGroup->GetObject(i)->GetName());
        return names;
    }
    // Registers the attribute type and sets it on the given holders, where SetAttribute must
    // answer 1. The returned type is the int that a set pin takes to name the attribute.
    int Attribute(const char *iName, std::initializer_list<ZMBeObject *> iHolders) {
        const int type =
            Context().GetAttributeManager()->RegisterAttributeType(iName, GUID_NONE, ZMCID_BEOBJECT);
        for (ZMBeObject *holder : iHolders)
            EXPECT_EQ(holder->SetAttribute(type), 1);
        return type;
    }
    // To be read after Frame. The fired outputs are not enough to tell success, because several of
    // these blocks leave by "Out" and still report ZMBR_PARAMETERERROR.
    int Result(ZMBehavior *iBlock) const { return m_Loop.LastResult(iBlock); }
};

TEST_F(GroupBlocks, AddToGroupAddsTheTargetOnce) {
    ZMBeObject *a = m_Kit.MakeObject("A");
    ZMGroup *group = m_Kit.MakeGroup("G");
    ZMBehavior *block = Targeted("Add To Group", a);
    SetObject(block, 0, group);
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
    // The second run finds A already in the group. It must fire "Out" as before and leave one A in
    // the list, not two.
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
    EXPECT_EQ(Members(group), Names{"A"});
    EXPECT_TRUE(a->IsInGroup(group));
}

TEST_F(GroupBlocks, AddObjectToGroupAddsItsObjectAndTheGroupRefusesItself) {
    ZMBeObject *a = m_Kit.MakeObject("A");
    ZMGroup *group = m_Kit.MakeGroup("G");
    ZMBehavior *block = NewBlock("Add Object To Group");
    SetObject(block, 0, group);
    SetObject(block, 1, a);
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
    // The same block now gets the group as the object to add to itself. It still leaves by "Out"
    // and the group keeps A as its one member.
    SetObject(block, 1, group);
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
    EXPECT_EQ(Members(group), Names{"A"});
}

// These three blocks fire no output when their group pin is unfed, so a graph would stop here.
// "Remove From Group" behaves differently and has its own test below.
TEST_F(GroupBlocks, AddingWithoutAGroupFailsBeforeAnyOutput) {
    for (const char *name : {"Add To Group", "Add Object To Group", "Remove Object From Group"}) {
        SCOPED_TRACE(name);
        ZMBehavior *block = NewBlock(name);
        EXPECT_EQ(Frame(block, {"In"}), Names{});
        EXPECT_EQ(Result(block), ZMBR_PARAMETERERROR);
    }
}

TEST_F(GroupBlocks, RemoveBlocksTakeTheirObjectOut) {
    ZMBeObject *a = m_Kit.MakeObject("A");
    ZMBeObject *b = m_Kit.MakeObject("B");
    ZMGroup *group = m_Kit.MakeGroup("G", {a, b});
    ZMBehavior *removeTarget = Targeted("Remove From Group", a);
    SetObject(removeTarget, 0, group);
    EXPECT_EQ(Frame(removeTarget, {"In"}), Names{"Out"});
    EXPECT_EQ(Members(group), Names{"B"});
    // Membership is checked from both sides: the group's list and the object's own answer must
    // agree after a removal.
    EXPECT_FALSE(a->IsInGroup(group));
    EXPECT_EQ(Frame(removeTarget, {"In"}), Names{"Out"}) << "no member any more: nothing happens";

    ZMBehavior *removeObject = NewBlock("Remove Object From Group");
    SetObject(removeObject, 0, group);
    SetObject(removeObject, 1, b);
    EXPECT_EQ(Frame(removeObject, {"In"}), Names{"Out"});
    EXPECT_EQ(Members(group), Names{});
}

// The one block of the add and remove family here that reports the error and fires "Out" as well.
// A graph goes on after it, so the result code is the sign that nothing was removed.
TEST_F(GroupBlocks, RemoveFromGroupWithoutAGroupStillLeavesByOut) {
    ZMBehavior *block = Targeted("Remove From Group", m_Kit.MakeObject("A"));
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
    EXPECT_EQ(Result(block), ZMBR_PARAMETERERROR);
}

TEST_F(GroupBlocks, IsInGroupAnswersFalseForWhatIsMissing) {
    ZMBeObject *member = m_Kit.MakeObject("Member");
    ZMBeObject *other = m_Kit.MakeObject("Other");
    ZMGroup *group = m_Kit.MakeGroup("G", {member});
    // The last case feeds a plain object where a group is expected, and the two before it feed a
    // null object and a null group. All three must be answered by "False", not by an error or by
    // silence.
    const struct {
        ZMObject *object;
        ZMObject *group;
        const char *answer;
    } cases[] = {
        {member, group, "True"},    {other, group, "False"},  {nullptr, group, "False"},
        {member, nullptr, "False"}, {member, other, "False"},
    };
    for (const auto &c : cases) {
        // A new block per case, so no pin keeps an object from the case before.
        ZMBehavior *block = NewBlock("Is In Group");
        SetObject(block, 0, c.object);
        SetObject(block, 1, c.group);
        EXPECT_EQ(Frame(block, {"In"}), Names{c.answer});
    }
    EXPECT_EQ(Frame(NewBlock("Is In Group"), {"In"}), Names{"False"}) << "pins without sources";
}

TEST_F(GroupBlocks, GroupClearEmptiesItsTargetGroup) {
    ZMBeObject *a = m_Kit.MakeObject("A");
    ZMGroup *group = m_Kit.MakeGroup("G", {a, m_Kit.MakeObject("B")});
    EXPECT_EQ(Frame(Targeted("Group Clear", group), {"In"}), Names{"Out"});
    EXPECT_EQ(Members(group), Names{});
    // Clearing has to reach the members too: A must no longer count itself in the group once the
    // list is empty.
    EXPECT_FALSE(a->IsInGroup(group));
    ZMBehavior *untargeted = Targeted("Group Clear", nullptr);
    EXPECT_EQ(Frame(untargeted, {"In"}), Names{"Out"});
    EXPECT_EQ(Result(untargeted), ZMBR_PARAMETERERROR);
}

// "In" starts the walk and "Loop In" asks for the next member. "Loop Out" comes with a member and
// its index, and "Out" ends the walk. The empty group must go from "In" straight to "Out" without
// entering the loop below.
TEST_F(GroupBlocks, GroupIteratorGivesEachMemberWithItsIndex) {
    ZMGroup *three =
        m_Kit.MakeGroup("Three", {m_Kit.MakeObject("A"), m_Kit.MakeObject("B"), m_Kit.MakeObject("C")});
    ZMGroup *empty = m_Kit.MakeGroup("Empty");
    const struct {
        ZMGroup *group;
        Names elements;
    } cases[] = {{three, {"A", "B", "C"}}, {empty, {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.group->GetName());
        ZMBehavior *block = NewBlock("Group Iterator");
        SetObject(block, 0, c.group);
        // The second run uses the same block, which shows that "In" starts again from the first
        // member and that no position is left over from the finished walk.
        for (int run = 0; run < 2; ++run) {
            Names elements;
            Names fired = Frame(block, {"In"});
            // The bound of 8 keeps a block that fires "Loop Out" without end from hanging the
            // test. In that case fired still holds "Loop Out" and the check for "Out" fails.
            while (fired == Names{"Loop Out"} && elements.size() < 8) {
                // Read before the name is added, so the size is the number of members already
                // seen: 0 at A, 1 at B, 2 at C.
                EXPECT_EQ(GraphOf(block).Output<int>(1), int(elements.size()));
                elements.push_back(block->GetOutputParameterObject(0)->GetName());
                fired = Frame(block, {"Loop In"});
            }
            EXPECT_EQ(fired, Names{"Out"});
            EXPECT_EQ(elements, c.elements);
        }
    }
    ZMBehavior *groupless = NewBlock("Group Iterator");
    EXPECT_EQ(Frame(groupless, {"In"}), Names{"Out"});
    EXPECT_EQ(Result(groupless), ZMBR_PARAMETERERROR);
}

class NearestInGroup : public GroupBlocks {
protected:
    // The nearest object's name ("" for none) and the distance.
    std::pair<std::string, float> Nearest(ZMGroup *iGroup, const YxVector &iPoint, ZM3dEntity *iReferential) {
        // Each call runs a new block, so neither output can hold a value from an earlier search.
        // Pin 0 takes the group, pin 1 the point and pin 2 the referential, which may be null.
        ZMBehavior *block = NewBlock("Get Nearest In Group");
        SetObject(block, 0, iGroup);
        SetInput(block, 1, iPoint);
        SetObject(block, 2, iReferential);
        EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
        ZMObject *nearest = block->GetOutputParameterObject(0);
        // A null object output becomes the empty string, so callers can compare names without
        // testing for null.
        return {nearest ? nearest->GetName() : "", GraphOf(block).Output<float>(1)};
    }
};

TEST_F(NearestInGroup, ChoosesTheEarlierOfEqualDistancesAndNeverTheReferential) {
    ZM3dEntity *far = m_Kit.MakeEntity("Far", YxVector(0, 0, 10));
    ZM3dEntity *right = m_Kit.MakeEntity("Right", YxVector(3, 4, 0));
    ZM3dEntity *left = m_Kit.MakeEntity("Left", YxVector(-3, 4, 0));
    // "Plain" comes first but is no 3D entity, so the search has to pass over it. Right stands
    // before Left, which decides the tie between them.
    ZMGroup *group = m_Kit.MakeGroup("G", {m_Kit.MakeObject("Plain"), far, right, left});
    // Right and Left both lie at the root of 9 + 16, which is 5, and Far lies at 10. The earlier
    // of the two equal ones wins.
    EXPECT_EQ(Nearest(group, YxVector(0, 0, 0), nullptr), std::make_pair(std::string("Right"), 5.0f));
    SCOPED_TRACE("the point is taken in the referential's frame");
    // The origin of Right's frame is the world point (3, 4, 0). Right itself would be at distance
    // 0 but is left out as the referential. Left is 6 away along x and Far about 11.2.
    const auto fromRight = Nearest(group, YxVector(0, 0, 0), right);
    EXPECT_EQ(fromRight.first, "Left");
    EXPECT_NEAR(fromRight.second, 6.0f, 1e-5f);
    // The point (0, -4, 10) in Right's frame is (3, 0, 10) in the world, 3 away from Far. Taken as
    // a world point it would lie 4 away from Far and the distance check would fail.
    const auto fromAbove = Nearest(group, YxVector(0, -4, 10), right);
    EXPECT_EQ(fromAbove.first, "Far");
    EXPECT_NEAR(fromAbove.second, 3.0f, 1e-5f);
}

TEST_F(NearestInGroup, WithoutEntitiesWritesNoObjectAndTheRootOfTheLargestFloat) {
    ZM3dEntity *alone = m_Kit.MakeEntity("Alone");
    // One member is no entity and the other is the referential itself, so no candidate is left
    // although the group is not empty.
    ZMGroup *group = m_Kit.MakeGroup("G", {m_Kit.MakeObject("Plain"), alone});
    const auto result = Nearest(group, YxVector(1, 2, 3), alone);
    EXPECT_EQ(result.first, "");
    EXPECT_FLOAT_EQ(result.second, std::sqrt(FLT_MAX));
    // The wide tolerance fits the size of the number: near 1.8e19 neighbouring floats are about
    // 1.1e12 apart.
    EXPECT_NEAR(result.second, 1.8446743e19f, 1e13f);
    ZMBehavior *groupless = NewBlock("Get Nearest In Group");
    EXPECT_EQ(Frame(groupless, {"In"}), Names{"Out"});
    EXPECT_EQ(Result(groupless), ZMBR_PARAMETERERROR);
}

class FillByClass : public GroupBlocks {
protected:
    // One run of the block on a new, empty group. Pin 0 takes the class, pin 1 whether derived
    // classes count, and pin 2 whether the fill is limited to the scene.
    Names Fill(ZM_CLASSID iClass, BOOL iDerived, BOOL iOnlyInScene) {
        ZMGroup *group = m_Kit.MakeGroup("Filled");
        ZMBehavior *block = Targeted("Fill Group By Class", group);
        SetInput(block, 0, iClass);
        SetInput(block, 1, iDerived);
        SetInput(block, 2, iOnlyInScene);
        EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
        // The names must be collected before the group is destroyed. Destroying it keeps one
        // fill's group from staying in the context for the next.
        const Names members = Members(group);
        ZMDestroyObject(group);
        return members;
    }
};

TEST_F(FillByClass, TakesTheClassAloneOrWithItsDerivedClasses) {
    m_Kit.MakeEntity("E1");
    m_Kit.MakeCamera("Camera");
    m_Kit.MakeEntity("E2");
    m_Kit.MakeObject("Plain");
    ZM3dEntity *hidden = m_Kit.MakeEntity("Private");
    // The private entity is in none of the lists expected below, not even when the limit to the
    // scene is off.
    hidden->ModifyObjectFlags(ZM_OBJECT_PRIVATE, 0);
    // Made straight through the context and not by the scene kit, so it turns up just in the fill
    // whose scene pin is FALSE.
    ZMObject *outside = Context().CreateObject(ZMCID_3DENTITY, "Outside");
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(Fill(ZMCID_3DENTITY, FALSE, TRUE), (Names{"E1", "E2"}));
    // Camera was created between E1 and E2 yet comes last. The order follows the class ids first,
    // and creation order within one class.
    EXPECT_EQ(Fill(ZMCID_3DENTITY, TRUE, TRUE), (Names{"E1", "E2", "Camera"})) << "in class id order";
    EXPECT_EQ(Fill(ZMCID_3DENTITY, FALSE, FALSE), (Names{"E1", "E2", "Outside"}));
    EXPECT_EQ(Fill(ZMCID_CAMERA, FALSE, TRUE), (Names{"Camera"}));
}

TEST_F(FillByClass, ClassesThatHoldNoBehavioralObjectsOrNoClassAddNothing) {
    m_Kit.MakeEntity("E1");
    // The ids cover classes whose objects cannot be group members, and numbers on both sides of
    // the valid range: 57 is the last one below ZMCID_MAXCLASSID, while -1, 1000 and INT_MAX lie
    // outside. E1 exists so that an empty result means something.
    for (int id : {int(ZMCID_PARAMETERLOCAL), int(ZMCID_MESH), 7, 57, -1, 1000, INT_MAX})
        EXPECT_EQ(Fill(id, TRUE, FALSE), Names{}) << id;
}

TEST_F(FillByClass, WithoutATargetGroupItFails) {
    ZMBehavior *block = Targeted("Fill Group By Class", nullptr);
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
    EXPECT_EQ(Result(block), ZMBR_PARAMETERERROR);
}

// The scan stops below the first allocated class id: every id the engine
// fixes must lie there, or its objects would never be scanned.
TEST(FillByClassIds, EveryFixedClassIdLiesBelowTheFirstAllocatedOne) {
    // The list is kept by hand, so an engine class id added later is covered by this test once it
    // is entered here.
    const int ids[] = {
        ZMCID_OBJECT,
        ZMCID_PARAMETERIN,
        ZMCID_PARAMETEROUT,
        ZMCID_PARAMETEROPERATION,
        ZMCID_STATE,
        ZMCID_BEHAVIORLINK,
        ZMCID_BEHAVIOR,
        ZMCID_BEHAVIORIO,
        ZMCID_SCENE,
        ZMCID_SCENEOBJECT,
        ZMCID_RENDERCONTEXT,
        ZMCID_ANIMATION,
        ZMCID_BEOBJECT,
        ZMCID_SYNCHRO,
        ZMCID_LEVEL,
        ZMCID_PLACE,
        ZMCID_GROUP,
        ZMCID_SOUND,
        ZMCID_WAVESOUND,
        ZMCID_MIDISOUND,
        ZMCID_3DENTITY,
        ZMCID_CAMERA,
        ZMCID_CHARACTER,
        ZMCID_BODYPART,
        ZMCID_PARAMETERLOCAL,
        ZMCID_PARAMETER,
        ZMCID_RENDEROBJECT,
        ZMCID_INTERFACEOBJECTMANAGER,
        ZMCID_CRITICALSECTION,
        ZMCID_DATAARRAY,
        ZMCID_PARAMETERVARIABLE,
        ZMCID_KINEMATICCHAIN,
        ZMCID_OBJECTANIMATION,
        ZMCID_KEYEDANIMATION,
        ZMCID_2DENTITY,
        ZMCID_SPRITE,
        ZMCID_SPRITETEXT,
        ZMCID_MATERIAL,
        ZMCID_TEXTURE,
        ZMCID_MESH,
        ZMCID_TARGETCAMERA,
        ZMCID_CURVEPOINT,
        ZMCID_SPRITE3D,
        ZMCID_LIGHT,
        ZMCID_TARGETLIGHT,
        ZMCID_3DOBJECT,
        ZMCID_CURVE,
        ZMCID_GRID,
        ZMCID_LAYER,
        ZMCID_PATCHMESH,
        ZMCID_3DPOINTCLOUD,
    };
    // Pins the bound itself. With 58 as the first allocated id, the largest fixed id that passes
    // the strict comparison below is 57.
    EXPECT_EQ(ZMCID_MAXCLASSID, 58);
    for (int id : ids)
        EXPECT_LT(id, ZMCID_MAXCLASSID) << id;
}

class GroupOperator : public GroupBlocks {
protected:
    // googletest builds a new fixture for each test, so every test starts with four objects and an
    // empty target group R.
    void SetUp() override {
        m_A = m_Kit.MakeObject("A");
        m_B = m_Kit.MakeObject("B");
        m_C = m_Kit.MakeObject("C");
        m_D = m_Kit.MakeObject("D");
        m_Result = m_Kit.MakeGroup("R");
    }
    // A block on R with the pairs: an operator and a group (or an attribute
    // for a null group, given by iAttribute).
    struct Pair {
        int op;
        ZMGroup *group;
        // Read when group is null. The default -1 names no attribute, so a pair given neither one
        // asks for a set that does not exist.
        int attribute = -1;
    };
    ZMBehavior *Operator(std::initializer_list<Pair> iPairs) {
        ZMBehavior *block = Targeted("Group Operator", m_Result);
        int position = 0;
        for (const Pair &pair : iPairs) {
            // Pair n uses pins 2n and 2n + 1. A new block already has the pins of the first pair,
            // so pins are added from the second pair on.
            if (position >= block->GetInputParameterCount()) {
                block->CreateInputParameter("Operator", GUID_SETOPERATOR);
                block->CreateInputParameter("Set", GUID_ATTRIBUTE);
            }
            SetInput(block, position, pair.op);
            if (pair.group) {
                // Set pins are created with the attribute type, so the pin has to become a group
                // pin before the group is put in it. Otherwise the block would take its value for
                // an attribute.
                block->GetInputParameter(position + 1)->SetGUID(GUID_GROUP);
                SetObject(block, position + 1, pair.group);
            } else {
                SetInput(block, position + 1, pair.attribute);
            }
            position += 2;
        }
        return block;
    }
    Names Combine(std::initializer_list<ZMBeObject *> iStart, std::initializer_list<Pair> iPairs) {
        // R is shared by all calls within a test, so it is emptied first. The start members are
        // then added in the given order, which the expected lists depend on.
        m_Result->Clear();
        for (ZMBeObject *member : iStart)
            m_Result->AddObject(member);
        ZMBehavior *block = Operator(iPairs);
        EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
        // "Out" is also fired on failure by this block, so the result code is checked as well.
        EXPECT_EQ(Result(block), ZMBR_OK);
        return Members(m_Result);
    }
    ZMBeObject *m_A = nullptr, *m_B = nullptr, *m_C = nullptr, *m_D = nullptr;
    ZMGroup *m_Result = nullptr;
};

TEST_F(GroupOperator, UnionOfAGroupThenSubtractionOfAnAttributesHolders) {
    ZMGroup *g = m_Kit.MakeGroup("G", {m_B, m_C});
    const int marked = Attribute("Marked", {m_A, m_C});
    // Pairs apply in turn to the running result. {A, D} with {B, C} added gives A, D, B, C. Taking
    // away the holders A and C leaves D, B in that order.
    EXPECT_EQ(Combine({m_A, m_D}, {{kUnion, g}, {kSubtraction, nullptr, marked}}), (Names{"D", "B"}));
    EXPECT_FALSE(m_A->IsInGroup(m_Result));
    EXPECT_TRUE(m_B->IsInGroup(m_Result));
}

TEST_F(GroupOperator, RemovalsExamineTheSamePositionAgain) {
    ZMGroup *ab = m_Kit.MakeGroup("AB", {m_A, m_B});
    ZMGroup *d = m_Kit.MakeGroup("JustD", {m_D});
    // Removing A at position 0 moves B into that position. A scan that stepped on to position 1
    // would pass over B and leave it in the group.
    EXPECT_EQ(Combine({m_A, m_B, m_C, m_D}, {{kSubtraction, ab}}), (Names{"C", "D"}));
    // Three members in a row have to go here, so the same position is examined again several times
    // before D is reached and kept.
    EXPECT_EQ(Combine({m_A, m_B, m_C, m_D}, {{kIntersection, d}}), (Names{"D"}));
    const int marked = Attribute("Marked", {m_C, m_D});
    EXPECT_EQ(Combine({m_A, m_B, m_C, m_D}, {{kIntersection, nullptr, marked}}), (Names{"C", "D"}));
    EXPECT_EQ(Combine({m_C, m_D, m_A}, {{kSubtraction, nullptr, marked}}), (Names{"A"}));
}

TEST_F(GroupOperator, UnionOfAnAttributeAddsItsHolders) {
    const int marked = Attribute("Marked", {m_B, m_D});
    const Names added = Combine({m_A}, {{kUnion, nullptr, marked}});
    // The order in which an attribute's holders are added is not fixed by this test: it checks the
    // count, that A stays in front, and that B and D belong.
    EXPECT_EQ(added.size(), 3u);
    EXPECT_EQ(added.front(), "A");
    EXPECT_TRUE(m_B->IsInGroup(m_Result));
    EXPECT_TRUE(m_D->IsInGroup(m_Result));
    // Neither -1 nor 9999 is a registered attribute type here, and a union with either adds
    // nothing.
    EXPECT_EQ(Combine({m_A}, {{kUnion, nullptr, -1}, {kUnion, nullptr, 9999}}), Names{"A"}) << "no attribute";
}

TEST_F(GroupOperator, APinNamingNoGroupOrAnUnknownOperatorChangesNothing) {
    ZMGroup *g = m_Kit.MakeGroup("G", {m_C});
    const Names start = {"A", "B"};
    for (int op : {kUnion, kIntersection, kSubtraction}) {
        SCOPED_TRACE(op);
        m_Result->Clear();
        m_Result->AddObject(m_A);
        m_Result->AddObject(m_B);
        // Combine cannot be used here, since the set pin has to be emptied between building the
        // block and running it.
        ZMBehavior *block = Operator({{op, g}});
        // The pin keeps its group type but now names no group. That is not the same as an empty
        // set: an intersection with an empty set would remove A and B, while here both must stay.
        SetObject(block, 1, nullptr);
        EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
        EXPECT_EQ(Members(m_Result), start);
    }
    for (int op : {int(kNone), 4, -1})
        EXPECT_EQ(Combine({m_A, m_B}, {{op, g}}), start) << op;
}

TEST_F(GroupOperator, APairWithoutItsSetDoesNothing) {
    ZMGroup *g = m_Kit.MakeGroup("G", {m_C});
    ZMBehavior *block = Operator({{kUnion, g}});
    // This leaves an operator at pin 2 with no pin 3 to go with it. The block must stop at the
    // last whole pair and not read past its inputs, so the C added by the union survives.
    block->CreateInputParameter("Lonely", GUID_SETOPERATOR);
    SetInput(block, 2, int(kIntersection));
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
    EXPECT_EQ(Members(m_Result), Names{"C"});
}

TEST_F(GroupOperator, WithoutATargetGroupItFails) {
    ZMBehavior *block = Targeted("Group Operator", nullptr);
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
    EXPECT_EQ(Result(block), ZMBR_PARAMETERERROR);
}

TEST_F(GroupOperator, EditsRetypeTheOperatorAndSetPins) {
    ZMBehavior *block = Targeted("Group Operator", m_Result);
    // Pins 0, 2 and 3 get types the block does not accept at those places. Pin 1 gets the group
    // type, which a set pin may have, so it must come through unchanged.
    block->GetInputParameter(0)->SetGUID(GUID_FLOAT);
    block->GetInputParameter(1)->SetGUID(GUID_GROUP);
    block->CreateInputParameter("Second Operator", GUID_INT);
    block->CreateInputParameter("Second Set", GUID_VECTOR);
    // The correction happens in answer to this callback. Even pins return to the operator type,
    // and an odd pin that is not a group becomes an attribute.
    GraphOf(block).SendCallback(block, ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    const ZMGUID expected[] = {GUID_SETOPERATOR, GUID_GROUP, GUID_SETOPERATOR, GUID_ATTRIBUTE};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(block->GetInputParameter(i)->GetGUID(), expected[i]) << i;
    // The pin is retyped in place, so it keeps the name it was given.
    EXPECT_STREQ(block->GetInputParameter(3)->GetName(), "Second Set");
}

} // namespace
