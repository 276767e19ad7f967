/*
 * Checks the table that ties each compound parameter type to its component names, types, flag bits
 * and assembler, along with the helpers that search it by tag or GUID and those that find or
 * remove a block's parameters. A test builds a block with one compound input and output, feeds
 * values to its pins, runs the assembler and reads the output back. The settings value steers that
 * path: its top four bits choose the table entry and the low bits choose which components come
 * from pins. The table exists only while the modules are initialised, so lookups depend on the
 * fixture's set-up.
 */
#include "LogicsFixture.h"
#include "blocks/logics/ComponentSettings_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "foundation/geometry/YxGeometry.h"
#include "foundation/math/YxVector.h"

namespace {

class ComponentSettings : public LogicsFixture {
protected:
    // A block whose input 0 and output 0 are of the compound type, with one
    // pin of each component type given after input 0.
    ZMBehavior *Modifier(ZMGUID iCompound, std::initializer_list<ZMGUID> iPins) {
        ZMBehavior *block = ZMNewBlock(Context(), ZMGUID(0x302561C4, 0x0D282980), "Modifier");
        block->CreateInputParameter("Value", iCompound);
        int i = 0;
        // The compound takes input 0, so the pins are numbered from 1 and "Pin 1" sits at input 1.
        for (ZMGUID pin : iPins)
            block->CreateInputParameter(("Pin " + std::to_string(++i)).c_str(), pin);
        block->CreateOutputParameter("Result", iCompound);
        return block;
    }
    // The value is handed over as raw bytes of sizeof(T), so T must be laid out exactly like the
    // pin's parameter type: 10.0f for a float pin, never 10.
    template <class T> void Feed(ZMBehavior *iBlock, int iPosition, const T &iValue) {
        ZMFeedInput(Context(), iBlock, iPosition, &iValue, sizeof(T));
    }
    // Splits the settings as a block would: 0x70000005 has the tag 0x70000000, which is entry 6,
    // and the flags 5, which choose X and Y. The assembler sees only the flags.
    void Assemble(ZMBehavior *iBlock, ZMDWORD iSettings) {
        const int index = FindComponentSettingsByTag(iSettings & kComponentSettingsTagMask);
        // An ASSERT leaves only this helper, so after an unknown tag the calling test goes on and
        // reads an output that was never assembled.
        ASSERT_GE(index, 0);
        ZMBehaviorContext context = Context().GetBehaviorContext();
        context.Behavior = iBlock;
        ComponentSettingsTable[index].assembler(context, iSettings & ~kComponentSettingsTagMask);
    }
    // No size is passed to the read, so T must be as large as the output's type or the copy runs
    // past value.
    template <class T> T Result(ZMBehavior *iBlock) {
        T value{};
        iBlock->GetOutputParameterValue(0, &value);
        return value;
    }
};

TEST_F(ComponentSettings, TheTableDescribesTheEightCompounds) {
    ASSERT_EQ(ComponentSettingsTable.size(), 8u);
    ZMParameterManager *types = Context().GetParameterManager();
    const struct {
        std::vector<const char *> names;
        ZMGUID type;
    } expected[] = {
        {{"X", "Y"}, GUID_FLOAT},
        {{"Min", "Max"}, GUID_VECTOR},
        {{"R", "G", "B", "Alpha"}, GUID_FLOAT},
        {{"Angle 1", "Angle 2", "Angle 3"}, GUID_ANGLE},
        {{"X", "Y", "Z", "W"}, GUID_FLOAT},
        {{"TopLeft", "BottomRight"}, GUID_2DVECTOR},
        {{"X", "Y", "Z"}, GUID_FLOAT},
        {{"X", "Y", "Z", "W"}, GUID_FLOAT},
    };
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const ComponentSettingsType &entry = ComponentSettingsTable[i];
        // Has to stop the test on a mismatch, because the inner loop uses entry.count to index the
        // expected names.
        ASSERT_EQ(entry.count, int(expected[i].names.size()));
        for (int j = 0; j < entry.count; ++j) {
            EXPECT_STREQ(entry.names[j], expected[i].names[j]);
            // Each component is given two bits and its flag is the lower one: 1, 4, 16 and 64.
            EXPECT_EQ(entry.flagValues[j], 1 << (2 * j));
            EXPECT_EQ(entry.types[j], types->GuidToType(expected[i].type));
        }
        EXPECT_EQ(entry.guid, ZMGUID(0x741f6152, 0x574d1dc0 + i));
        EXPECT_EQ(GetComponentSettingsGuid(i), entry.guid);
        // Tags start at 1, from 0x10000000 for entry 0 to 0x80000000 for entry 7, which leaves 0
        // free for settings without a tag. The cast to ZMDWORD comes before the shift because 8 <<
        // 28 does not fit a signed int.
        EXPECT_EQ(GetComponentSettingsTag(i), ZMDWORD(i + 1) << 28);
        EXPECT_EQ(FindComponentSettingsByTag(ZMDWORD(i + 1) << 28), i);
        EXPECT_EQ(FindComponentSettingsByGuid(0x741f6152, 0x574d1dc0 + i), i);
        EXPECT_NE(entry.assembler, nullptr);
    }
}

TEST_F(ComponentSettings, TagsAndGuidsThatNameNoEntry) {
    EXPECT_EQ(FindComponentSettingsByTag(0), 6) << "tag 0 is the vector";
    EXPECT_EQ(FindComponentSettingsByTag(0x90000000), -1);
    EXPECT_EQ(FindComponentSettingsByTag(0xF0000000), -1);
    // One past the last entry, whose GUID ends in 0x574d1dc7.
    EXPECT_EQ(FindComponentSettingsByGuid(0x741f6152, 0x574d1dc8), -1);
    EXPECT_EQ(FindComponentSettingsByGuid(0, 0x574d1dc0), -1);
    EXPECT_TRUE(GetComponentSettingsGuid(8).IsNull());
    EXPECT_TRUE(GetComponentSettingsGuid(-1).IsNull());
    EXPECT_EQ(GetComponentSettingsTag(8), 0u);
    // Emptying the table makes the lookup of tag 7 fail, yet tag 0 still answers 6 without
    // consulting it. An index obtained from tag 0 is therefore no proof that the entry exists.
    m_Kit.ExitModules();
    EXPECT_TRUE(ComponentSettingsTable.empty());
    EXPECT_EQ(FindComponentSettingsByTag(0x70000000), -1);
    EXPECT_EQ(FindComponentSettingsByTag(0), 6);
}

TEST_F(ComponentSettings, AVectorTakesTheChosenComponentsFromThePinsInOrder) {
    // Flags 5 are 1 + 4, so X and Y are chosen. The second value has no tag and must behave the
    // same, since tag 0 means the vector.
    for (ZMDWORD settings : {ZMDWORD(0x70000005), ZMDWORD(5)}) {
        SCOPED_TRACE(settings);
        ZMBehavior *block = Modifier(GUID_VECTOR, {GUID_FLOAT, GUID_FLOAT});
        Feed(block, 0, YxVector(1, 2, 3));
        Feed(block, 1, 10.0f);
        Feed(block, 2, 20.0f);
        Assemble(block, settings);
        const YxVector result = Result<YxVector>(block);
        EXPECT_EQ(result.x, 10.0f);
        EXPECT_EQ(result.y, 20.0f);
        EXPECT_EQ(result.z, 3.0f) << "z stays the input's";
    }
    ZMBehavior *zOnly = Modifier(GUID_VECTOR, {GUID_FLOAT});
    Feed(zOnly, 0, YxVector(1, 2, 3));
    Feed(zOnly, 1, 30.0f);
    // Flag 16 chooses Z alone. Pins are matched by counting the chosen components, not by
    // component position, so Z takes its value from pin 1.
    Assemble(zOnly, 0x70000010);
    EXPECT_EQ(Result<YxVector>(zOnly).z, 30.0f) << "the first pin goes to the first chosen component";
    EXPECT_EQ(Result<YxVector>(zOnly).x, 1.0f);
}

// Tag 2 is the box and flag 4 its "Max", so the single pin replaces the maximum and the minimum
// comes from input 0. When input 0 has nothing to read, the minimum falls back to a start value of
// -1000000 on each axis.
TEST_F(ComponentSettings, ABoxWithOnlyTheMaximumKeepsItsMinimum) {
    ZMBehavior *block = Modifier(GUID_BOX, {GUID_VECTOR});
    Feed(block, 0, YxBbox(YxVector(-1, -2, -3), YxVector(1, 2, 3)));
    Feed(block, 1, YxVector(7, 8, 9));
    Assemble(block, 0x20000004);
    YxBbox box = Result<YxBbox>(block);
    EXPECT_EQ(box.Min, YxVector(-1, -2, -3));
    EXPECT_EQ(box.Max, YxVector(7, 8, 9));

    ZMBehavior *unread = Modifier(GUID_BOX, {GUID_VECTOR});
    Feed(unread, 1, YxVector(7, 8, 9));
    Assemble(unread, 0x20000004);
    box = Result<YxBbox>(unread);
    EXPECT_EQ(box.Min, YxVector(-1000000, -1000000, -1000000)) << "input 0 has no source";
    EXPECT_EQ(box.Max, YxVector(7, 8, 9));
}

TEST_F(ComponentSettings, UnreadValuesKeepTheStartValues) {
    const struct {
        ZMDWORD tag;
        ZMGUID type;
        std::vector<float> start;
    } cases[] = {
        {0x10000000, GUID_2DVECTOR, {0, 0}},         {0x30000000, GUID_COLOR, {0, 0, 0, 0}},
        {0x50000000, GUID_QUATERNION, {0, 0, 0, 1}}, {0x60000000, GUID_RECT, {0, 0, 0, 0}},
        {0x80000000, GUID_VECTOR4, {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tag);
        ZMBehavior *block = Modifier(c.type, {});
        // The output is filled with 5 beforehand, so the start values can only appear if the
        // assembler writes every component, even with no flags and no source. The quaternion
        // starts as the identity, with 1 in its last place.
        std::vector<float> filled(c.start.size(), 5.0f);
        block->SetOutputParameterValue(0, filled.data(), int(filled.size() * sizeof(float)));
        Assemble(block, c.tag);
        std::vector<float> result(c.start.size(), -1.0f);
        block->GetOutputParameterValue(0, result.data());
        EXPECT_EQ(result, c.start);
    }
}

// The search is case-sensitive and returns the lowest index, so the second "Pin 1", at input 4, is
// never found. Input 3 has no name: the search must pass over it, and looking for a null name must
// not match it.
TEST_F(ComponentSettings, ParametersAreFoundByTheirExactName) {
    ZMBehavior *block = Modifier(GUID_VECTOR, {GUID_FLOAT, GUID_FLOAT});
    block->CreateInputParameter(nullptr, GUID_FLOAT);
    block->CreateInputParameter("Pin 1", GUID_FLOAT);
    EXPECT_EQ(FindInputParameterByName(block, "Pin 1"), 1);
    EXPECT_EQ(FindInputParameterByName(block, "Pin 2"), 2);
    EXPECT_EQ(FindInputParameterByName(block, "pin 2"), -1);
    EXPECT_EQ(FindInputParameterByName(block, nullptr), -1);
    EXPECT_EQ(FindOutputParameterByName(block, "Result"), 0);
    EXPECT_EQ(FindOutputParameterByName(block, "Value"), -1);
}

TEST_F(ComponentSettings, RemovingTheExtraPinsLeavesTheFirstOfEachWithOneType) {
    ZMBehavior *block = Modifier(GUID_COLOR, {GUID_FLOAT, GUID_FLOAT});
    block->CreateOutputParameter("Extra", GUID_INT);
    block->GetOutputParameter(0)->SetGUID(GUID_INT);
    ZMBehaviorContext context = Context().GetBehaviorContext();
    context.Behavior = block;
    // Whatever type output 0 had, it takes that of input 0, so the integer set above becomes a
    // color again.
    RemoveExtraPins(context);
    EXPECT_EQ(block->GetInputParameterCount(), 1);
    EXPECT_EQ(block->GetOutputParameterCount(), 1);
    EXPECT_EQ(block->GetOutputParameter(0)->GetGUID(), GUID_COLOR);

    // This GUID belongs to no registered type. With no extra pins left to remove, the second call
    // still copies the type, and the output ends up with -1 as well.
    block->GetInputParameter(0)->SetGUID(ZMGUID(0x1234, 0x5678));
    RemoveExtraPins(context);
    EXPECT_EQ(block->GetOutputParameter(0)->GetType(), -1) << "an input without a type";
}

} // namespace
