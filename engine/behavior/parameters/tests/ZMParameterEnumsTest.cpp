/*
 * Checks the types built from named parts, which are enums, flags and structures, through the
 * parameter manager: how declarations are numbered or refused, how values turn into text and back,
 * and how structures copy, save and delete their members. One fixture holds the parameter context
 * and small readers for entries, texts and integers. A second one derives from it and saves user
 * types into a chunk. Its tests then change what is registered, or write a chunk by hand, and load
 * it to see which type wins when a GUID or a name is already taken.
 */
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/behavior/parameters/ZMStructHelper.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/behavior/ZMTestParameterContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Owns chunks from Save, SaveData and ZMCreateStateChunk, so that a failed ASSERT, which returns
// at once, does not leak them.
typedef std::unique_ptr<ZMStateChunk> ChunkPtr;

// Both GUIDs start out unregistered, and each test registers what it needs under them.
const ZMGUID kMine(0x80, 1);
const ZMGUID kOther(0x80, 2);

// Google Test builds a new fixture object for each test, so m_Params is constructed anew every
// time.
class NamedValuesTest : public ::testing::Test {
protected:
    ZMParameterManager *Manager() const { return m_Params.Manager(); }
    // Looks for an enum first and then for flags, which lets Names and Values serve both kinds.
    // The result is null for any other type, and those two do not check it, so pass them only a
    // registered enum or flags GUID.
    const ZMEnumDesc *Entries(ZMGUID iGuid) const {
        int type = Manager()->GuidToType(iGuid);
        const ZMEnumDesc *desc = Manager()->GetEnumDescByType(type);
        return desc ? desc : Manager()->GetFlagsDescByType(type);
    }
    std::vector<std::string> Names(ZMGUID iGuid) const {
        std::vector<std::string> names;
        for (int i = 0; i < Entries(iGuid)->GetCount(); ++i)
            names.push_back(Entries(iGuid)->m_Names[i].CStr());
        return names;
    }
    std::vector<int> Values(ZMGUID iGuid) const {
        const ZMEnumDesc *desc = Entries(iGuid);
        return std::vector<int>(desc->m_Values.Begin(), desc->m_Values.End());
    }
    // The first call returns the length with its terminator and the second fills the buffer. The
    // '#' filling makes a text that was never written show up in a comparison, and returning
    // c_str() cuts the string at the terminator.
    std::string TextOf(ZMParameter *iParameter) {
        int length = iParameter->GetStringValue(nullptr);
        std::string text(length > 0 ? length : 1, '#');
        iParameter->GetStringValue(text.data());
        return text.c_str();
    }
    // Reads the value as an int in place, so it suits only types stored as one, such as enums and
    // flags.
    int IntOf(ZMParameter *iParameter) { return *static_cast<int *>(iParameter->GetReadDataPtr(FALSE)); }
    void SetInt(ZMParameter *iParameter, int iValue) { iParameter->SetValue(&iValue, sizeof(iValue)); }

    ZMTestParameterContext m_Params;
};

TEST_F(NamedValuesTest, DeclarationsNumberTheirEntries) {
    // An entry without a number takes the previous value plus one: A starts at 0, B is set to 5
    // and C becomes 6.
    ASSERT_EQ(Manager()->RegisterEnumType(kMine, "Mine", "A,B=5,C"), ZMERR_OK);
    EXPECT_EQ(Names(kMine), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(Values(kMine), (std::vector<int>{0, 5, 6}));
    ASSERT_EQ(Manager()->RegisterFlagsType(kOther, "Other", "A,B,C"), ZMERR_OK);
    // Flags double instead of counting, so each entry gets a bit of its own.
    EXPECT_EQ(Values(kOther), (std::vector<int>{1, 2, 4}));
    ASSERT_EQ(Manager()->ChangeFlagsDeclaration(kOther, "X,Y,Z"), ZMERR_OK);
    EXPECT_EQ(Values(kOther), (std::vector<int>{1, 2, 4})) << "a new declaration numbers flags the same way";
    EXPECT_EQ(Names(kOther), (std::vector<std::string>{"X", "Y", "Z"}));
    // Counting also goes on from a negative value: -3, then -2.
    ASSERT_EQ(Manager()->ChangeEnumDeclaration(kMine, "P=-3,Q"), ZMERR_OK);
    EXPECT_EQ(Values(kMine), (std::vector<int>{-3, -2}));
    EXPECT_EQ(Manager()->GuidToType(kMine), Manager()->ParameterNameToType("Mine")) << "the type stays";
    ZMParameterTypeDesc *desc = Manager()->GetParameterTypeDescriptionByGuid(kMine);
    EXPECT_EQ(desc->m_DerivedFrom, GUID_INT);
    EXPECT_EQ(desc->m_DefaultSize, 4);
    EXPECT_EQ(desc->m_TypeFlags, static_cast<ZMDWORD>(ZM_PARAMETERTYPE_ENUMS));
}

TEST_F(NamedValuesTest, EmptyEntriesAndBlanksStayAsWritten) {
    // Only commas separate entries. The blank before B is part of its name, and the trailing comma
    // adds a third entry with an empty name.
    ASSERT_EQ(Manager()->RegisterEnumType(kMine, "Mine", "A, B,"), ZMERR_OK);
    EXPECT_EQ(Names(kMine), (std::vector<std::string>{"A", " B", ""}));
    EXPECT_EQ(Values(kMine), (std::vector<int>{0, 1, 2}));
    // Even an empty declaration yields one entry, without a name.
    ASSERT_EQ(Manager()->RegisterEnumType(kOther, "Other", ""), ZMERR_OK);
    EXPECT_EQ(Names(kOther), (std::vector<std::string>{""}));
    // Top is bit 31, and doubling it for Next gives 4294967296, whose low 32 bits are 0.
    ASSERT_EQ(Manager()->RegisterFlagsType(ZMGUID(0x80, 3), "High", "Top=2147483648,Next"), ZMERR_OK);
    EXPECT_EQ(Values(ZMGUID(0x80, 3)), (std::vector<int>{static_cast<int>(0x80000000u), 0}))
        << "values wrap to 32 bits";
}

TEST_F(NamedValuesTest, MalformedOrMisdirectedDeclarationsAreRefused) {
    EXPECT_EQ(Manager()->RegisterEnumType(kMine, nullptr, "A"), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(Manager()->RegisterEnumType(kMine, "Mine", nullptr), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(Manager()->RegisterEnumType(kMine, "Mine", "A=one"), ZMERR_INVALIDPARAMETER);
    // Characters left over after a number are refused, as is an '=' with no number behind it in
    // the next case.
    EXPECT_EQ(Manager()->RegisterFlagsType(kMine, "Mine", "A=1,B=2x"), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(Manager()->RegisterEnumType(kMine, "Mine", "A="), ZMERR_INVALIDPARAMETER);
    // Holds only if each refusal above left no half-made type behind; the registration further
    // down uses the same GUID and name.
    EXPECT_EQ(Manager()->GuidToType(kMine), -1) << "nothing was registered";
    // Both GUIDs already belong to engine types, which a registration may not take over.
    EXPECT_EQ(Manager()->RegisterEnumType(GUID_FLOAT, "Mine", "A"), ZMERR_INVALIDGUID);
    EXPECT_EQ(Manager()->RegisterFlagsType(GUID_DIRECTION, "Mine", "A"), ZMERR_INVALIDGUID);

    ASSERT_EQ(Manager()->RegisterEnumType(kMine, "Mine", "A,B"), ZMERR_OK);
    EXPECT_EQ(Manager()->ChangeEnumDeclaration(kMine, "A=zz"), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(Names(kMine), (std::vector<std::string>{"A", "B"}))
        << "a refused declaration keeps the old one";
    EXPECT_EQ(Manager()->ChangeEnumDeclaration(kMine, nullptr), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(Manager()->ChangeEnumDeclaration(ZMGUID(0x80, 9), "A"), ZMERR_INVALIDGUID);
    EXPECT_EQ(Manager()->ChangeEnumDeclaration(GUID_NONE, "A"), ZMERR_INVALIDGUID);
    EXPECT_EQ(Manager()->ChangeEnumDeclaration(GUID_FLOAT, "A"), ZMERR_INVALIDGUID);
    EXPECT_EQ(Manager()->ChangeEnumDeclaration(GUID_RENDEROPTIONS, "A"), ZMERR_INVALIDGUID)
        << "a flags type is not an enum";
    EXPECT_EQ(Manager()->ChangeFlagsDeclaration(GUID_DIRECTION, "A"), ZMERR_INVALIDGUID);
    // The refused flags declaration one line up must not have touched the entries of this enum.
    EXPECT_EQ(Names(GUID_DIRECTION)[0], "X");
}

TEST_F(NamedValuesTest, EnumValuesReadAndWriteByName) {
    // High and Alias share the value 10, to show which name is written back.
    ASSERT_EQ(Manager()->RegisterEnumType(kMine, "Mine", "Low=1,High=10,Alias=10"), ZMERR_OK);
    ZMParameterOut *p = m_Params.Make<ZMParameterOut>(kMine);
    ASSERT_EQ(p->SetStringValue("High"), ZMERR_OK);
    EXPECT_EQ(IntOf(p), 10);
    EXPECT_EQ(TextOf(p), "High") << "the first entry of the value names it";
    EXPECT_EQ(p->SetStringValue("high"), ZMERR_INVALIDPARAMETER) << "names compare exactly";
    EXPECT_EQ(p->SetStringValue("Nothing"), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(p->SetStringValue(""), ZMERR_INVALIDPARAMETER);
    // None of the three refused texts changed the value set by "High".
    EXPECT_EQ(IntOf(p), 10);
    // A number is accepted even though no entry has the value 7, and it is then written as digits.
    ASSERT_EQ(p->SetStringValue("7"), ZMERR_OK);
    EXPECT_EQ(IntOf(p), 7);
    EXPECT_EQ(TextOf(p), "7");
    // One digit plus the terminator.
    EXPECT_EQ(p->GetStringValue(nullptr), 2);
}

TEST_F(NamedValuesTest, FlagValuesReadAndWriteByName) {
    ZMParameterOut *p = m_Params.Make<ZMParameterOut>(GUID_RENDEROPTIONS);
    // 3 is 1 | 2, so two entry names are joined with a comma.
    SetInt(p, 3);
    EXPECT_EQ(TextOf(p), "Background Sprites,Foreground Sprites");
    SetInt(p, 4);
    EXPECT_EQ(TextOf(p), "") << "no entry has that bit";
    EXPECT_EQ(p->GetStringValue(nullptr), 1);
    // Unlike enum names, flag names match in any case: the first piece gives 2, "Bogus" adds
    // nothing and the last gives 16.
    ASSERT_EQ(p->SetStringValue("foreground sprites,Bogus,CLEAR ZBUFFER"), ZMERR_OK);
    EXPECT_EQ(IntOf(p), 2 | 16) << "names ignore case, unknown ones are skipped";
    // Reading stops at the empty piece, so the foreground name after it is not applied and only
    // bit 1 is set.
    ASSERT_EQ(p->SetStringValue("Background Sprites,,Foreground Sprites"), ZMERR_OK);
    EXPECT_EQ(IntOf(p), 1) << "an empty piece ends the text";
    // An empty text clears all flags, while the enum test expects it to be refused.
    ASSERT_EQ(p->SetStringValue(""), ZMERR_OK);
    EXPECT_EQ(IntOf(p), 0);
    ZMParameterOut *filter = m_Params.Make<ZMParameterOut>(GUID_FILTER);
    // The lowest and the highest bit are set, and the entries for them are named "1" and "32". The
    // sign bit must be treated like any other.
    SetInt(filter, static_cast<int>(0x80000001u));
    EXPECT_EQ(TextOf(filter), "1,32");
}

TEST_F(NamedValuesTest, StructuresHoldOneOutputPerMember) {
    ASSERT_EQ(Manager()->RegisterStructureType(kMine, "Segment", "Start,End", GUID_VECTOR, GUID_VECTOR),
              ZMERR_OK);
    ZMParameterTypeDesc *desc = Manager()->GetParameterTypeDescriptionByGuid(kMine);
    // The value holds two 4-byte object IDs rather than the vectors themselves.
    EXPECT_EQ(desc->m_DefaultSize, 8);
    EXPECT_TRUE(desc->m_TypeFlags & ZM_PARAMETERTYPE_STRUCT);
    ZMParameterOut *segment = m_Params.Make<ZMParameterOut>(kMine);
    ASSERT_EQ(segment->GetDataSize(), 8);
    ZMStructHelper helper(segment);
    ASSERT_EQ(helper.GetMemberCount(), 2);
    EXPECT_EQ(helper.GetMemberGUID(1), GUID_VECTOR);
    // Indexes outside the members, here 2 and -1, give an empty GUID or ID 0 instead of failing.
    EXPECT_EQ(helper.GetMemberGUID(2), ZMGUID());
    EXPECT_EQ(helper.GetMemberID(-1), 0u);
    ZMParameterOut *end = helper.GetMember(1);
    ASSERT_NE(end, nullptr);
    EXPECT_STREQ(end->GetName(), "End");
    EXPECT_EQ(end->GetGUID(), GUID_VECTOR);
    // The second ID stored in the structure's data is that of the member the helper returned.
    EXPECT_EQ(static_cast<const ZM_ID *>(segment->GetReadDataPtr())[1], end->GetID());

    // Members are separated by ';' because the vectors use commas themselves. The text has 11
    // characters, hence the 12 expected with the terminator.
    ASSERT_EQ(segment->SetStringValue("1,2,3;4,5,6"), ZMERR_OK);
    EXPECT_EQ(TextOf(segment), "1,2,3;4,5,6");
    EXPECT_EQ(segment->GetStringValue(nullptr), 12);
    // The empty first piece keeps Start at 1,2,3 and only End changes.
    ASSERT_EQ(segment->SetStringValue(";7,8,9"), ZMERR_OK);
    EXPECT_EQ(TextOf(segment), "1,2,3;7,8,9") << "an empty piece leaves its member";

    ZMParameterOut *copy = m_Params.Make<ZMParameterOut>(kMine);
    ASSERT_EQ(copy->CopyValue(segment), ZMERR_OK);
    EXPECT_EQ(TextOf(copy), "1,2,3;7,8,9");
    // Equal texts alone would not tell a copy from a shared member, so the IDs are compared too.
    EXPECT_NE(ZMStructHelper(copy).GetMemberID(0), helper.GetMemberID(0)) << "members are copied, not shared";

    ChunkPtr chunk(segment->Save(nullptr, 0));
    ZMParameterOut *loaded = m_Params.Make<ZMParameterOut>(kMine);
    ASSERT_EQ(loaded->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(TextOf(loaded), "1,2,3;7,8,9");

    // The ID has to be read before the release, since the helper works on the structure being
    // destroyed.
    ZM_ID start = helper.GetMemberID(0);
    m_Params.Release(segment);
    EXPECT_EQ(m_Params.Context().GetObject(start), nullptr) << "deleting the structure deletes its members";
}

TEST_F(NamedValuesTest, StructuresOfOtherMemberTypes) {
    ASSERT_EQ(Manager()->RegisterStructureType(kMine, "Pair", "Count,Label", GUID_INT, GUID_STRING),
              ZMERR_OK);
    ZMParameterOut *pair = m_Params.Make<ZMParameterOut>(kMine);
    // Only ';' splits the text, so the comma stays inside the label.
    ASSERT_EQ(pair->SetStringValue("12;a long label, with a comma"), ZMERR_OK);
    EXPECT_EQ(TextOf(pair), "12;a long label, with a comma");
    // The integer member refuses "x" and keeps 12, but the string member still takes "y". A failed
    // call can therefore leave a structure partly updated.
    EXPECT_EQ(pair->SetStringValue("x;y"), ZMERR_INVALIDPARAMETER) << "a member that refuses its text";
    EXPECT_EQ(TextOf(pair), "12;y");
    ASSERT_EQ(Manager()->RegisterStructureType(kOther, "One", "Only", GUID_FLOAT), ZMERR_OK);
    ZMParameterOut *one = m_Params.Make<ZMParameterOut>(kOther);
    // A structure with a single member holds just one 4-byte ID.
    EXPECT_EQ(one->GetDataSize(), 4);
    ASSERT_EQ(one->SetStringValue("2.5"), ZMERR_OK);
    EXPECT_EQ(TextOf(one), "2.5");
    // kOther is taken by the structure registered above, so it cannot be registered again.
    EXPECT_EQ(Manager()->RegisterStructureType(kOther, "Again", "A", GUID_INT), ZMERR_INVALIDGUID);
    EXPECT_EQ(Manager()->RegisterStructureType(ZMGUID(0x80, 7), nullptr, "A", GUID_INT),
              ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(Manager()->RegisterStructureType(ZMGUID(0x80, 7), "Name", nullptr), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(Manager()->GetStructDescByType(Manager()->GuidToType(GUID_FLOAT)), nullptr);
}

TEST_F(NamedValuesTest, StructureChunksOfAnotherMemberCountAreIgnored) {
    ASSERT_EQ(Manager()->RegisterStructureType(kMine, "Two", "A,B", GUID_INT, GUID_INT), ZMERR_OK);
    ASSERT_EQ(Manager()->RegisterStructureType(kOther, "Three", "A,B,C", GUID_INT, GUID_INT, GUID_INT),
              ZMERR_OK);
    ZMParameterOut *three = m_Params.Make<ZMParameterOut>(kOther);
    three->SetStringValue("1;2;3");
    ZMParameterTypeDesc *type = Manager()->GetParameterTypeDescriptionByGuid(kOther);
    ZMStateChunk *raw = nullptr;
    // The type's own function is called directly, with FALSE to save and TRUE to load. This hands
    // a chunk written for three members to a structure of two.
    type->m_SaveLoadFunction(three, &raw, FALSE);
    ChunkPtr chunk(raw);
    ZMParameterOut *two = m_Params.Make<ZMParameterOut>(kMine);
    two->SetStringValue("8;9");
    // The function takes the address of a chunk pointer, so it gets this local one while the
    // ChunkPtr keeps ownership.
    ZMStateChunk *given = chunk.get();
    Manager()->GetParameterTypeDescriptionByGuid(kMine)->m_SaveLoadFunction(two, &given, TRUE);
    EXPECT_EQ(TextOf(two), "8;9");
}

class UserTypesTest : public NamedValuesTest {
protected:
    // Registers a user enum flagged to be saved and returns the chunk the
    // manager writes for it.
    ChunkPtr SavedUserEnum(ZMGUID iGuid, const char *iName, const char *iDeclaration) {
        // EXPECT is used because ASSERT needs a function that returns void, and this one returns
        // the chunk.
        EXPECT_EQ(Manager()->RegisterEnumType(iGuid, iName, iDeclaration), ZMERR_OK);
        Manager()->GetParameterTypeDescriptionByGuid(iGuid)->m_TypeFlags |=
            ZM_PARAMETERTYPE_USER | ZM_PARAMETERTYPE_TOSAVE;
        ChunkPtr chunk(Manager()->SaveData(nullptr));
        // The flag is cleared after saving so that a later SaveData does not write this type
        // again.
        Manager()->GetParameterTypeDescriptionByGuid(iGuid)->m_TypeFlags &= ~ZM_PARAMETERTYPE_TOSAVE;
        return chunk;
    }
    std::vector<std::string> Console() { return m_Params.Context().GetConsoleTexts(); }
};

TEST_F(UserTypesTest, SavedUserTypesComeBackAsUserTypes) {
    EXPECT_EQ(Manager()->SaveData(nullptr), nullptr) << "nothing to save";
    ASSERT_EQ(Manager()->RegisterFlagsType(kOther, "Switches", "On,Off,Auto"), ZMERR_OK);
    // Flagged before SavedUserEnum runs, so the chunk it returns holds this type as well as the
    // enum.
    Manager()->GetParameterTypeDescriptionByGuid(kOther)->m_TypeFlags |= ZM_PARAMETERTYPE_TOSAVE;
    ChunkPtr chunk = SavedUserEnum(kMine, "Moods", "Calm=3,Angry=-1");
    ASSERT_NE(chunk, nullptr);
    // Both types are removed first; otherwise the checks after the load would also pass on the
    // ones still registered.
    ASSERT_EQ(Manager()->UnregisterParameterType(kMine), ZMERR_OK);
    ASSERT_EQ(Manager()->UnregisterParameterType(kOther), ZMERR_OK);
    ASSERT_EQ(Manager()->LoadData(chunk.get(), nullptr), ZMERR_OK);
    ZMParameterTypeDesc *moods = Manager()->GetParameterTypeDescriptionByGuid(kMine);
    ASSERT_NE(moods, nullptr);
    EXPECT_STREQ(moods->m_TypeName.CStr(), "Moods");
    EXPECT_TRUE(moods->m_TypeFlags & ZM_PARAMETERTYPE_USER);
    EXPECT_TRUE(moods->m_TypeFlags & ZM_PARAMETERTYPE_ENUMS);
    // The values given in the declaration, -1 included, survive the round trip.
    EXPECT_EQ(Values(kMine), (std::vector<int>{3, -1}));
    ZMParameterTypeDesc *switches = Manager()->GetParameterTypeDescriptionByGuid(kOther);
    ASSERT_NE(switches, nullptr);
    EXPECT_TRUE(switches->m_TypeFlags & ZM_PARAMETERTYPE_FLAGS);
    EXPECT_EQ(Values(kOther), (std::vector<int>{1, 2, 4}));
    EXPECT_TRUE(Console().empty());
    // Loading without a chunk counts as success, not as an error.
    EXPECT_EQ(Manager()->LoadData(nullptr, nullptr), ZMERR_OK);
}

TEST_F(UserTypesTest, DuplicatesFollowThePolicy) {
    ChunkPtr chunk = SavedUserEnum(kMine, "Moods", "Calm=3,Angry=4");
    // The registered type now differs from the saved one, so its entry names show whether the load
    // ignored or replaced it.
    ASSERT_EQ(Manager()->ChangeEnumDeclaration(kMine, "Old=1"), ZMERR_OK);

    Manager()->SetDuplicatePolicy(ZM_DUPLICATE_IGNORE);
    ASSERT_EQ(Manager()->LoadData(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(Names(kMine), (std::vector<std::string>{"Old"}));
    EXPECT_EQ(Console(), (std::vector<std::string>{
                             "Warning: Loading User Enum/Flag: Moods 's GUID already exists, ignored"}));

    // Clearing the console leaves only the warning of the next load to compare.
    m_Params.Context().ClearConsole();
    Manager()->SetDuplicatePolicy(ZM_DUPLICATE_REPLACE);
    ASSERT_EQ(Manager()->LoadData(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(Names(kMine), (std::vector<std::string>{"Calm", "Angry"}));
    EXPECT_EQ(Console(), (std::vector<std::string>{
                             "Warning: Loading User Enum/Flag: Moods 's GUID already exists, replaced"}));

    // Another GUID under a taken name.
    ASSERT_EQ(Manager()->UnregisterParameterType(kMine), ZMERR_OK);
    // The chunk still holds "Moods" under kMine, so the clash is now in the name and not the GUID.
    ASSERT_EQ(Manager()->RegisterEnumType(kOther, "Moods", "Other=9"), ZMERR_OK);
    Manager()->GetParameterTypeDescriptionByGuid(kOther)->m_TypeFlags |= ZM_PARAMETERTYPE_USER;
    m_Params.Context().ClearConsole();
    ASSERT_EQ(Manager()->LoadData(chunk.get(), nullptr), ZMERR_OK);
    // With the replace policy, which is still set, the type holding the name goes away and the
    // loaded one is registered under its own GUID.
    EXPECT_EQ(Manager()->GuidToType(kOther), -1);
    EXPECT_EQ(Values(kMine), (std::vector<int>{3, 4}));
    EXPECT_EQ(Console(), (std::vector<std::string>{
                             "Warning: Loading User Enum/Flag: Moods 's name already exists, replaced"}));
}

TEST_F(UserTypesTest, OnlyUserTypesGiveWayToLoadedOnes) {
    ChunkPtr byGuid = SavedUserEnum(kMine, "Loaded Direction", "Up=1");
    ASSERT_EQ(Manager()->UnregisterParameterType(kMine), ZMERR_OK);
    // The same chunk, retargeted at the engine's own "Direction" GUID.
    ZMStateChunk *chunk = ZMCreateStateChunk(0);
    chunk->StartWrite();
    chunk->WriteIdentifier(0x0C0C0C0C);
    chunk->WriteInt(0x0B0B0B0B);
    chunk->WriteGuid(GUID_DIRECTION);
    chunk->WriteString("Loaded Direction");
    chunk->WriteString("Up=1");
    chunk->WriteInt(0x0B0B0B0B);
    // The second entry has a free GUID but the name of an engine type, so it collides by name
    // only.
    chunk->WriteGuid(kMine);
    chunk->WriteString("Fog Mode");
    chunk->WriteString("Thick=1");
    chunk->WriteInt(0);
    chunk->CloseChunk();
    ChunkPtr owned(chunk);
    // Made before the load, to show that an existing parameter keeps its type.
    ZMParameterOut *direction = m_Params.Make<ZMParameterOut>(GUID_DIRECTION);
    Manager()->SetDuplicatePolicy(ZM_DUPLICATE_REPLACE);
    ASSERT_EQ(Manager()->LoadData(owned.get(), nullptr), ZMERR_OK);
    // The type index must not move either, which removing and registering the type again could
    // cause.
    EXPECT_EQ(Manager()->GuidToType(GUID_DIRECTION), 31) << "the engine's type stays";
    EXPECT_EQ(direction->GetGUID(), GUID_DIRECTION) << "and its parameters keep it";
    EXPECT_EQ(Manager()->ParameterNameToType("Fog Mode"), Manager()->GuidToType(GUID_FOGMODE));
    EXPECT_EQ(Manager()->GuidToType(kMine), -1);
    // The policy says replace, yet both entries are reported as ignored because the types they
    // clash with are not user types.
    EXPECT_EQ(Console(),
              (std::vector<std::string>{
                  "Warning: Loading User Enum/Flag: Loaded Direction 's GUID already exists, ignored",
                  "Warning: Loading User Enum/Flag: Fog Mode 's name already exists, ignored"}));
}

TEST_F(UserTypesTest, TruncatedChunksLoadWhatTheyHold) {
    ZMStateChunk *chunk = ZMCreateStateChunk(0);
    chunk->StartWrite();
    chunk->WriteIdentifier(0x0C0C0C0C);
    chunk->WriteInt(0x0B0B0B0B);
    chunk->WriteGuid(kMine);
    chunk->WriteString("Complete");
    chunk->WriteString("A=1");
    // The second entry stops after its GUID, with neither name nor declaration.
    chunk->WriteInt(0x0A0A0A0A);
    chunk->WriteGuid(kOther);
    chunk->CloseChunk();
    ChunkPtr owned(chunk);
    // The cut entry is dropped without an error, and the complete one before it is still
    // registered.
    ASSERT_EQ(Manager()->LoadData(owned.get(), nullptr), ZMERR_OK);
    EXPECT_GE(Manager()->GuidToType(kMine), 0);
    EXPECT_EQ(Manager()->GuidToType(kOther), -1);
}

} // namespace
