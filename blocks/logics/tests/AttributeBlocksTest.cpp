// The attribute blocks in small graphs acting on their owner or on the
// objects of their inputs.

#include "LogicsFixture.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/testing/blocks/ZMBlockDriver.h"

namespace {

// Registers one attribute type of each kind the blocks treat differently: Tag with an int value,
// Weight with a float and Flag with none. The blocks act on m_Owner or on objects made with Holder
// or the kit.
class AttributeBlocks : public LogicsFixture {
protected:
    ZMAttributeManager *Attributes() { return Context().GetAttributeManager(); }
    // The block, its attribute input fed before the editing message that
    // shapes its value pins.
    ZMBehavior *Block(const char *iName, int iAttribute, int iAttributePosition = 0) {
        // The pins take their shape from the attribute, so its ID must be in the input before the
        // callback runs. The obsolete variants have the object at input 0, so their tests pass 1
        // as the attribute position.
        return NewBlock(iName, [&](ZMBehavior *b) {
            ZMFeedInput(Context(), b, iAttributePosition, &iAttribute, sizeof(iAttribute));
            b->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
        });
    }
    // Gives null when the object yields no ZMParameter for the attribute. IntegerOf and Holder
    // dereference the result unchecked, so they need an object that holds an attribute with a
    // value.
    static ZMParameter *Value(ZMBeObject *iObject, int iAttribute) {
        return dynamic_cast<ZMParameter *>(iObject->GetAttributeParameter(iAttribute));
    }
    static int IntegerOf(ZMBeObject *iObject, int iAttribute) {
        int value = -1;
        Value(iObject, iAttribute)->GetValue(&value);
        return value;
    }
    ZMBeObject *Holder(const char *iName, int iValue) {
        ZMBeObject *holder = m_Kit.MakeObject(iName);
        holder->SetAttribute(m_Tag);
        Value(holder, m_Tag)->SetValue(&iValue, sizeof(iValue));
        return holder;
    }

    // These initializers run after the base class has been constructed, which they need because
    // Attributes() goes through Context().
    int m_Tag = Attributes()->RegisterAttributeType("Tag", GUID_INT, ZMCID_BEOBJECT);
    int m_Weight = Attributes()->RegisterAttributeType("Weight", GUID_FLOAT, ZMCID_BEOBJECT);
    int m_Flag = Attributes()->RegisterAttributeType("Flag", ZMGUID(), ZMCID_BEOBJECT);
};

// "In" starts the walk and "Loop In" continues it, so the position has to last between frames. The
// holders come in the order they were given the attribute, with 10, 20 and 30 on the value output.
// Past the third, "Loop In" keeps firing "Out" until "In" restarts at the first.
TEST_F(AttributeBlocks, TheIteratorYieldsEachHolderInTurnThenOut) {
    ZMBeObject *holders[] = {Holder("First", 10), Holder("Second", 20), Holder("Third", 30)};
    ZMBehavior *block = Block("Objects With Attribute Iterator", m_Tag);
    ZMBlockGraph &graph = GraphOf(block);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Frame(block, {i == 0 ? "In" : "Loop In"}), Names{"Loop Out"}) << i;
        EXPECT_EQ(block->GetOutputParameterObject(0), holders[i]) << i;
        EXPECT_EQ(graph.Output<int>(1), 10 * (i + 1)) << i;
    }
    EXPECT_EQ(Frame(block, {"Loop In"}), Names{"Out"});
    EXPECT_EQ(Frame(block, {"Loop In"}), Names{"Out"}) << "the position stays past the last";
    EXPECT_EQ(Frame(block, {"In"}), Names{"Loop Out"}) << "\"In\" starts over";
    EXPECT_EQ(block->GetOutputParameterObject(0), holders[0]);
}

// An attribute without holders and the ID -1 must end alike. The object holding Tag must not turn
// up in either walk.
TEST_F(AttributeBlocks, TheIteratorOverNoHolderFiresOutAtOnce) {
    Holder("Other", 1);
    for (int attribute : {m_Weight, -1}) {
        ZMBehavior *block = Block("Objects With Attribute Iterator", attribute);
        EXPECT_EQ(Frame(block, {"In"}), Names{"Out"}) << attribute;
    }
}

TEST_F(AttributeBlocks, SetAttributeGivesTheAttributeThenOnlyUpdatesItsValue) {
    ZMBehavior *block = Block("Set Attribute", m_Tag);
    ASSERT_EQ(block->GetInputParameterCount(), 2);
    EXPECT_EQ(block->GetInputParameter(1)->GetGUID(), GUID_INT);
    SetInput(block, 1, 7);
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
    ASSERT_TRUE(m_Owner->HasAttribute(m_Tag));
    EXPECT_EQ(IntegerOf(m_Owner, m_Tag), 7);
    // Kept to compare after the second run, which must write 9 into the parameter that held 7
    // instead of replacing it.
    ZMObject *value = m_Owner->GetAttributeParameter(m_Tag);
    SetInput(block, 1, 9);
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
    EXPECT_EQ(IntegerOf(m_Owner, m_Tag), 9);
    EXPECT_EQ(m_Owner->GetAttributeParameter(m_Tag), value) << "the same value parameter";
    EXPECT_EQ(m_Owner->GetAttributeCount(), 1);
}

// With an object at input 0 the owner stays untouched. With none, the block does nothing but fire
// "Out"; it doesn't fall back to the owner as Remove Attribute Obsolete does.
TEST_F(AttributeBlocks, SetAttributeObsoleteActsOnTheObjectOfItsInput) {
    ZMBeObject *other = m_Kit.MakeObject("Other");
    ZMBehavior *block = Block("Set Attribute Obsolete", m_Weight, 1);
    ASSERT_EQ(block->GetInputParameterCount(), 3);
    EXPECT_EQ(block->GetInputParameter(2)->GetGUID(), GUID_FLOAT);
    GraphOf(block).SetObject(block, 0, other);
    SetInput(block, 2, 1.5f);
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
    float weight = 0;
    Value(other, m_Weight)->GetValue(&weight);
    EXPECT_EQ(weight, 1.5f);
    EXPECT_FALSE(m_Owner->HasAttribute(m_Weight));
    ZMBehavior *none = Block("Set Attribute Obsolete", m_Weight, 1);
    EXPECT_EQ(Frame(none, {"In"}), Names{"Out"}) << "without an object it only passes on";
    EXPECT_FALSE(m_Owner->HasAttribute(m_Weight));
}

// Choosing Flag disables the value pin but doesn't remove it, so index 1 remains usable; choosing
// Weight afterwards enables the pin again as a float.
TEST_F(AttributeBlocks, AnAttributeWithoutValueDisablesTheValueInput) {
    ZMBehavior *block = Block("Set Attribute", m_Tag);
    ZMFeedInput(Context(), block, 0, &m_Flag, sizeof(m_Flag));
    block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    EXPECT_FALSE(block->IsInputParameterEnabled(1));
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
    EXPECT_TRUE(m_Owner->HasAttribute(m_Flag));
    ZMFeedInput(Context(), block, 0, &m_Weight, sizeof(m_Weight));
    block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    EXPECT_TRUE(block->IsInputParameterEnabled(1));
    EXPECT_EQ(block->GetInputParameter(1)->GetGUID(), GUID_FLOAT) << "retyped";
}

TEST_F(AttributeBlocks, RemoveAttributeTakesItFromTheTargetOrTheObject) {
    m_Owner->SetAttribute(m_Tag);
    ZMBehavior *remove = Block("Remove Attribute", m_Tag);
    EXPECT_EQ(Frame(remove, {"In"}), Names{"Out"});
    EXPECT_FALSE(m_Owner->HasAttribute(m_Tag));

    ZMBeObject *other = Holder("Other", 3);
    // The owner gets the tag back so that the run on the other object can show it is left alone,
    // and so that the last block has something to remove.
    m_Owner->SetAttribute(m_Tag);
    ZMBehavior *obsolete = Block("Remove Attribute Obsolete", m_Tag, 1);
    GraphOf(obsolete).SetObject(obsolete, 0, other);
    EXPECT_EQ(Frame(obsolete, {"In"}), Names{"Out"});
    EXPECT_FALSE(other->HasAttribute(m_Tag));
    EXPECT_TRUE(m_Owner->HasAttribute(m_Tag));
    ZMBehavior *onOwner = Block("Remove Attribute Obsolete", m_Tag, 1);
    EXPECT_EQ(Frame(onOwner, {"In"}), Names{"Out"});
    EXPECT_FALSE(m_Owner->HasAttribute(m_Tag)) << "without an object, from the owner";
}

TEST_F(AttributeBlocks, HasAttributeRoutesAndCopiesTheValue) {
    ZMBehavior *block = Block("Has Attribute", m_Tag);
    EXPECT_EQ(Frame(block, {"In"}), Names{"False"});
    m_Owner->SetAttribute(m_Tag);
    const int value = 12;
    Value(m_Owner, m_Tag)->SetValue(&value, sizeof(value));
    EXPECT_EQ(Frame(block, {"In"}), Names{"True"});
    EXPECT_EQ(GraphOf(block).Output<int>(0), 12);
    EXPECT_STREQ(block->GetOutputParameter(0)->GetName(), "Tag") << "named after the attribute";
    EXPECT_TRUE(block->IsOutputParameterEnabled(0));
}

TEST_F(AttributeBlocks, HasAttributeOfATypeWithoutValueDisablesItsOutputAndStillRoutes) {
    ZMBehavior *block = Block("Has Attribute", m_Flag);
    EXPECT_FALSE(block->IsOutputParameterEnabled(0));
    EXPECT_EQ(Frame(block, {"In"}), Names{"False"});
    m_Owner->SetAttribute(m_Flag);
    EXPECT_EQ(Frame(block, {"In"}), Names{"True"});
}

// The object's tag leads to "True" with 5, while the block without an object asks the owner, which
// has no tag, and answers "False". The last two lines check that the iterator's value output takes
// the attribute's type as well.
TEST_F(AttributeBlocks, HasAttributeObsoleteTestsTheObjectOrTheOwner) {
    ZMBeObject *other = Holder("Other", 5);
    ZMBehavior *block = Block("Has Attribute Obsolete", m_Tag, 1);
    GraphOf(block).SetObject(block, 0, other);
    EXPECT_EQ(Frame(block, {"In"}), Names{"True"});
    EXPECT_EQ(GraphOf(block).Output<int>(0), 5);
    ZMBehavior *onOwner = Block("Has Attribute Obsolete", m_Tag, 1);
    EXPECT_EQ(Frame(onOwner, {"In"}), Names{"False"});
    ZMBehavior *typeless = Block("Has Attribute Obsolete", m_Flag, 1);
    EXPECT_FALSE(typeless->IsOutputParameterEnabled(0));
    ZMBehavior *weighed = Block("Objects With Attribute Iterator", m_Weight);
    EXPECT_EQ(weighed->GetOutputParameter(1)->GetGUID(), GUID_FLOAT);
}

} // namespace
