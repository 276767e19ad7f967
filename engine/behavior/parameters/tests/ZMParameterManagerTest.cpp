/*
 * Exercises the parameter type registry through a ZMTestParameterContext: the built-in types and
 * their order, lookups by index, GUID, name and class id, derivation, registration and removal,
 * and the effect of a removal on live parameters. Indices run on from one group to the next: value
 * types take 0 to 30, enums and flags 31 to 58, and the remaining built-in types 59 to 65. A
 * built-in type added or moved therefore shifts the expected numbers of several tests. New types
 * are registered through RegisterOwn.
 */
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/testing/behavior/ZMTestParameterContext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// GoogleTest builds a new fixture, and with it a new m_Params, for each test. The exact counts and
// indices below rely on no registration being left over from another test.
class ParameterManagerTest : public ::testing::Test {
protected:
    ZMParameterManager *Manager() const { return m_Params.Manager(); }
    int Type(ZMGUID iGuid) const { return Manager()->GuidToType(iGuid); }

    // A plain type of the test's own, derived from iParent.
    ZMERROR RegisterOwn(ZMGUID iGuid, const char *iName, ZMGUID iParent = ZMGUID(), int iSize = 4,
                        ZMDWORD iFlags = 0) {
        // Fields not set here keep the descriptor's defaults. No copy function is given, so values
        // of these types are copied by the one that registration supplies.
        ZMParameterTypeDesc desc;
        desc.m_Guid = iGuid;
        desc.m_DerivedFrom = iParent;
        desc.m_TypeName = iName;
        desc.m_DefaultSize = iSize;
        desc.m_TypeFlags = iFlags;
        return Manager()->RegisterParameterType(desc);
    }

    ZMTestParameterContext m_Params;
};

// One expected row of the registry. An empty parent means that the type derives from nothing.
struct BuiltinType {
    int index;
    const char *name;
    ZMGUID guid;
    ZMGUID parent;
    int size;
    ZMDWORD flags;
};

const ZMDWORD V = ZM_PARAMETERTYPE_VARIABLESIZE, H = ZM_PARAMETERTYPE_HIDDEN, R = ZM_PARAMETERTYPE_RAWDATA;

// Rows stand in index order without gaps, and the enums go on at 31. Size and flags are each
// type's own and are not taken from the parent: Unicode String derives from String, whose size is
// 64, yet has size 0.
const BuiltinType kValueTypes[] = {
    {0, "None", GUID_NONE, {}, 0, 0},
    {1, "Buffer", GUID_VOIDBUF, {}, 10, V | H | R},
    {2, "Copy Dependencies", GUID_COPYDEPENDENCIES, {}, 4, 0},
    {3, "Delete Dependencies", GUID_DELETEDEPENDENCIES, {}, 4, 0},
    {4, "Replace Dependencies", GUID_REPLACEDEPENDENCIES, {}, 4, 0},
    {5, "Save Dependencies", GUID_SAVEDEPENDENCIES, {}, 4, 0},
    {6, "Float", GUID_FLOAT, {}, 4, 0},
    {7, "Angle", GUID_ANGLE, GUID_FLOAT, 4, 0},
    {8, "Float Slider", ZMGUID(0x429D42CF, 0x211C0CC2), GUID_FLOAT, 12, 0},
    {9, "Integer", GUID_INT, {}, 4, 0},
    {10, "Time", GUID_TIME, GUID_FLOAT, 4, 0},
    {11, "Boolean", GUID_BOOL, GUID_INT, 4, 0},
    {12, "String", GUID_STRING, {}, 64, V | R},
    {13, "Vector", GUID_VECTOR, {}, 12, 0},
    {14, "Euler Angles", GUID_EULERANGLES, GUID_VECTOR, 12, 0},
    {15, "Quaternion", GUID_QUATERNION, {}, 16, 0},
    {16, "Vector 4D", ZMGUID(0x6C439EE0, 0x2FE47960), GUID_QUATERNION, 16, 0},
    {17, "Rectangle", GUID_RECT, {}, 16, 0},
    {18, "Vector 2D", GUID_2DVECTOR, {}, 8, 0},
    {19, "Matrix", GUID_MATRIX, {}, 64, 0},
    {20, "Color", GUID_COLOR, {}, 16, 0},
    {21, "Box", GUID_BOX, {}, 24, 0},
    {22, "Collection", GUID_OBJECTARRAY, {}, 4, 0},
    {23, "Percentage", GUID_PERCENTAGE, GUID_FLOAT, 4, 0},
    {24, "Message", GUID_MESSAGE, {}, 4, 0},
    {25, "2D Curve", GUID_2DCURVE, {}, 4, 0},
    {26, "Attribute", GUID_ATTRIBUTE, {}, 4, 0},
    {27, "Script", GUID_SCRIPT, GUID_OBJECT, 4, 0},
    {28, "State Chunk", GUID_STATECHUNK, {}, 4, 0},
    {29, "Pointer", GUID_POINTER, {}, 4, H},
    {30, "Unicode String", ZMGUID(0x02893670, 0x482D5151), GUID_STRING, 0, V | R},
};

TEST_F(ParameterManagerTest, ValueTypesHaveTheirIndexNameSizeAndParent) {
    for (const BuiltinType &t : kValueTypes) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(Type(t.guid), t.index);
        EXPECT_EQ(Manager()->ParameterNameToType(t.name), t.index);
        ZMParameterTypeDesc *desc = Manager()->GetParameterTypeDescription(t.index);
        // An assertion, not an expectation, because the lines below read through the pointer.
        ASSERT_NE(desc, nullptr);
        EXPECT_EQ(desc->m_Index, t.index);
        EXPECT_EQ(desc->m_Valid, 1);
        EXPECT_STREQ(desc->m_TypeName.CStr(), t.name);
        EXPECT_EQ(desc->m_DefaultSize, t.size);
        EXPECT_EQ(Manager()->GetDefaultSize(t.index), t.size);
        EXPECT_EQ(desc->m_TypeFlags, t.flags);
        EXPECT_EQ(desc->m_DerivedFrom, t.parent);
        EXPECT_NE(desc->m_CopyFunction, nullptr) << "registration gives every type a copy";
    }
    // The Script type derives from Basic Object but stands for the behavior class. Type 60 maps to
    // that class too, so two types can share one class id.
    EXPECT_EQ(Manager()->TypeToClassID(Type(GUID_SCRIPT)), ZMCID_BEHAVIOR);
    // Message and Attribute are the two value types checked for a manager, identified by a GUID
    // whose second half is zero.
    EXPECT_EQ(Manager()->GetParameterTypeDescription(24)->m_ManagerGuid, ZMGUID(0x466A0FAC, 0));
    EXPECT_EQ(Manager()->GetParameterTypeDescription(26)->m_ManagerGuid, ZMGUID(0x3D242466, 0));
}

TEST_F(ParameterManagerTest, EnginesEnumsAndFlagsFollowTheValueTypes) {
    // The order matters: a name's type index is 31 plus its position. Filter is at position 19 and
    // so has index 50; the last of the 28 names has index 58.
    const char *names[] = {"Direction",
                           "Texture Blend Mode",
                           "Filter Mode",
                           "Blend Factor",
                           "Fill Mode",
                           "Lit Mode",
                           "Mode of Shading",
                           "Global Shade Mode",
                           "Z Compare Function",
                           "Address Mode",
                           "Wrap Mode",
                           "3DSprite Mode",
                           "Fog Mode",
                           "Light Type",
                           "Comparison Operator",
                           "Binary Operator",
                           "Sets Operator",
                           "Sprite Text Alignment",
                           "Array Column Type",
                           "Filter",
                           "Scene Activity Options",
                           "Scene Reset Options",
                           "Render Options",
                           "Pixel Format",
                           "Axis",
                           "Support",
                           "SystemCaching",
                           "Host Platform"};
    int index = 31;
    for (const char *name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Manager()->ParameterNameToType(name), index);
        // Two of these types are bit sets, the others are enumerations. Each index must give a
        // descriptor of its own kind and null for the other kind.
        BOOL flags = std::string(name) == "Filter" || std::string(name) == "Render Options";
        EXPECT_EQ(Manager()->GetFlagsDescByType(index) != nullptr, flags);
        EXPECT_EQ(Manager()->GetEnumDescByType(index) != nullptr, !flags);
        EXPECT_EQ(Manager()->GetParameterTypeDescription(index)->m_DerivedFrom, GUID_INT);
        ++index;
    }
    EXPECT_EQ(Type(GUID_DIRECTION), 31);
    EXPECT_EQ(Type(GUID_HOSTPLATFORM), 58);
    const ZMFlagsDesc *filter = Manager()->GetFlagsDescByType(Type(GUID_FILTER));
    // Must hold before entry 31 is read below.
    ASSERT_EQ(filter->GetCount(), 32);
    // The last flag is bit 31, which a signed 32-bit value shows as negative, so the bits are
    // compared as a DWORD.
    EXPECT_EQ(static_cast<DWORD>(filter->m_Values[31]), 0x80000000u) << "values wrap to 32 bits";
    const ZMEnumDesc *direction = Manager()->GetEnumDescByType(Type(GUID_DIRECTION));
    EXPECT_STREQ(direction->m_Names[1].CStr(), "-X");
    const ZMEnumDesc *pixels = Manager()->GetEnumDescByType(Type(GUID_PIXELFORMAT));
    // The two spaces before 888 are part of the name; lookups by name need them as well.
    EXPECT_STREQ(pixels->m_Names[2].CStr(), "32 bits RGB  888");
    // Enum values need not start at zero or match their position in the list.
    EXPECT_EQ(Manager()->GetEnumDescByType(Type(GUID_HOSTPLATFORM))->m_Values[0], -1);
}

TEST_F(ParameterManagerTest, ClassTypesComeAfterTheEnumsAndTheShaderTypesLast) {
    // The enums end at 58, so the first class type gets 59.
    int object = Type(GUID_OBJECT);
    EXPECT_EQ(object, 59) << "the test registry's classes with a parameter type, in class-id order";
    EXPECT_STREQ(Manager()->TypeToName(object), "Basic Object");
    EXPECT_EQ(Manager()->TypeToClassID(object), ZMCID_OBJECT);
    EXPECT_EQ(Manager()->ClassIDToType(ZMCID_OBJECT), object);
    EXPECT_EQ(Type(GUID_BEHAVIOR), 60);
    EXPECT_EQ(Manager()->TypeToClassID(Type(GUID_BEHAVIOR)), ZMCID_BEHAVIOR);
    EXPECT_EQ(Type(GUID_CLASSID), 61);
    EXPECT_EQ(Type(GUID_PARAMETERTYPE), 62);
    EXPECT_EQ(Type(GUID_SHADER), 63);
    EXPECT_EQ(Type(GUID_TECHNIQUE), 64);
    EXPECT_EQ(Type(GUID_PASS), 65);
    // The last index is 65, and the count is one more because indices start at zero.
    EXPECT_EQ(Manager()->GetParameterTypesCount(), 66);
    // The shader types have String as parent and the same default size, but not its raw data flag:
    // the flags must equal the variable size flag alone.
    for (ZMGUID shader : {GUID_SHADER, GUID_TECHNIQUE, GUID_PASS}) {
        ZMParameterTypeDesc *desc = Manager()->GetParameterTypeDescriptionByGuid(shader);
        EXPECT_EQ(desc->m_DerivedFrom, GUID_STRING);
        EXPECT_EQ(desc->m_DefaultSize, 64);
        EXPECT_EQ(desc->m_TypeFlags, static_cast<ZMDWORD>(ZM_PARAMETERTYPE_VARIABLESIZE));
        EXPECT_TRUE(Manager()->IsDerivedFromGuid(shader, GUID_STRING));
    }
}

TEST_F(ParameterManagerTest, RegisteredClassListsEveryNamedClassSortedByName) {
    const ZMEnumDesc *classes = Manager()->GetEnumDescByType(Type(GUID_CLASSID));
    ASSERT_NE(classes, nullptr);
    // Makes sure that the order check below has several pairs to compare.
    ASSERT_GT(classes->GetCount(), 3);
    for (int i = 1; i < classes->GetCount(); ++i)
        EXPECT_LT(classes->m_Names[i - 1].Compare(classes->m_Names[i]), 0);
    // Searched by name, since the position depends on which other classes are registered. The
    // value stored with a name is the class id, not a type index.
    BOOL found = FALSE;
    for (int i = 0; i < classes->GetCount(); ++i)
        if (classes->m_Names[i] == "Behavioral Object") {
            found = TRUE;
            EXPECT_EQ(classes->m_Values[i], ZMCID_BEOBJECT)
                << "a class without a parameter type is listed too";
        }
    EXPECT_TRUE(found);
}

TEST_F(ParameterManagerTest, DerivationAndCompatibility) {
    // The relation has a direction and includes the type itself: Float derives from Float, and
    // Angle from Float, but Float does not derive from Angle.
    struct Case {
        ZMGUID type, ancestor;
        BOOL derived;
    } cases[] = {
        {GUID_ANGLE, GUID_FLOAT, TRUE},
        {GUID_EULERANGLES, GUID_VECTOR, TRUE},
        {ZMGUID(0x02893670, 0x482D5151), GUID_STRING, TRUE},
        {GUID_BOOL, GUID_INT, TRUE},
        {GUID_INT, GUID_BOOL, FALSE},
        {GUID_FLOAT, GUID_INT, FALSE},
        {GUID_DIRECTION, GUID_INT, TRUE},
        {GUID_SCRIPT, GUID_OBJECT, TRUE},
        {GUID_FLOAT, GUID_FLOAT, TRUE},
        {GUID_FLOAT, GUID_ANGLE, FALSE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Manager()->IsDerivedFromGuid(c.type, c.ancestor), c.derived)
            << Manager()->GuidToName(c.type) << " from " << Manager()->GuidToName(c.ancestor);
    // Compatibility, unlike derivation, holds in both orders: it is enough that one of the two
    // types derives from the other.
    EXPECT_TRUE(Manager()->IsTypeCompatible(Type(GUID_BOOL), Type(GUID_INT)));
    EXPECT_TRUE(Manager()->IsTypeCompatible(Type(GUID_INT), Type(GUID_BOOL)));
    EXPECT_FALSE(Manager()->IsTypeCompatible(Type(GUID_FLOAT), Type(GUID_INT)));
    // Index 500 lies beyond the table and must be refused, not read.
    EXPECT_FALSE(Manager()->IsTypeCompatible(Type(GUID_FLOAT), 500));
    // Equal types are compatible even when neither is registered. The unknown GUID compared with
    // itself at the end of this test follows the same rule.
    EXPECT_TRUE(Manager()->IsTypeCompatible(-1, -1)) << "two parameters without type are compatible";
    EXPECT_FALSE(Manager()->IsDerivedFrom(-1, Type(GUID_FLOAT)));
    EXPECT_TRUE(Manager()->IsTypeCompatibleByGuid(GUID_TIME, GUID_FLOAT));
    EXPECT_TRUE(Manager()->IsTypeCompatibleByGuid(ZMGUID(1, 2), ZMGUID(1, 2)));
}

TEST_F(ParameterManagerTest, LookupsOfMissingTypes) {
    // The count is also the first index past the table, which makes it the nearest invalid index
    // for the checks below.
    int count = Manager()->GetParameterTypesCount();
    EXPECT_EQ(Manager()->GetParameterTypeDescription(-1), nullptr);
    EXPECT_EQ(Manager()->GetParameterTypeDescription(count), nullptr);
    EXPECT_FALSE(Manager()->IsParameterTypeValid(count));
    // Each kind of lookup has its own answer for a miss: -1 for an index, the null GUID for a
    // GUID, nullptr for a name or description, and 0 for a class id or size.
    EXPECT_EQ(Manager()->GuidToType(ZMGUID(1, 2)), -1);
    EXPECT_EQ(Manager()->TypeToGuid(-1), ZMGUID());
    EXPECT_EQ(Manager()->TypeToName(count), nullptr);
    EXPECT_EQ(Manager()->ParameterNameToType(nullptr), -1);
    EXPECT_EQ(Manager()->ParameterNameToType("float"), -1) << "names compare case-sensitively";
    EXPECT_EQ(Manager()->ParameterNameToGuid("Nope"), ZMGUID());
    EXPECT_EQ(Manager()->ParameterNameToGuid("Float"), GUID_FLOAT);
    EXPECT_EQ(Manager()->TypeToClassID(count), 0);
    EXPECT_EQ(Manager()->GetDefaultSize(-3), 0);
    EXPECT_EQ(Manager()->ClassIDToGuid(-1), ZMGUID());
    EXPECT_EQ(Manager()->ClassIDToGuid(100000), ZMGUID());
    // Buffer carries the hidden flag, which is what makes it invisible here.
    EXPECT_FALSE(Manager()->IsTypeVisible(Type(GUID_VOIDBUF)));
    EXPECT_TRUE(Manager()->IsTypeVisibleByGuid(GUID_FLOAT));
    ZMGUID parent;
    EXPECT_TRUE(Manager()->GetParentGuid(GUID_ANGLE, &parent));
    EXPECT_EQ(parent, GUID_FLOAT);
    // FALSE covers both a root type such as Float and an unknown GUID, so the result does not tell
    // the two apart.
    EXPECT_FALSE(Manager()->GetParentGuid(GUID_FLOAT, &parent));
    EXPECT_FALSE(Manager()->GetParentGuid(ZMGUID(1, 2), &parent));
}

TEST_F(ParameterManagerTest, RegistrationRefusesKnownGuidsAndReusesFreedIndices) {
    int count = Manager()->GetParameterTypesCount();
    ZMGUID mine(0x1111, 0x2222);
    // The GUID decides, not the name. A refused registration leaves the existing type and the
    // count as they were.
    EXPECT_EQ(RegisterOwn(GUID_FLOAT, "Another Float"), ZMERR_INVALIDARGUMENT);
    EXPECT_STREQ(Manager()->TypeToName(Type(GUID_FLOAT)), "Float");
    EXPECT_EQ(Manager()->GetParameterTypesCount(), count);
    ASSERT_EQ(RegisterOwn(mine, ""), ZMERR_OK);
    // No index is free yet, so the new type goes to the end: with 66 built-in types it gets index
    // 66.
    EXPECT_EQ(Type(mine), count);
    EXPECT_STREQ(Manager()->TypeToName(count), "") << "a type without name";
    // Angle holds index 7. Removing it empties that entry but keeps the table's length, so the
    // indices of the later types stay valid.
    ASSERT_EQ(Manager()->UnregisterParameterType(GUID_ANGLE), ZMERR_OK);
    EXPECT_EQ(Manager()->GetParameterTypeDescription(7), nullptr);
    EXPECT_EQ(Manager()->GetParameterTypesCount(), count + 1) << "a freed index stays in the table";
    ASSERT_EQ(RegisterOwn(ZMGUID(0x3333, 0x4444), "Reused"), ZMERR_OK);
    // The free entry 7 is filled before the table grows; otherwise the index would have been 67.
    EXPECT_EQ(Manager()->ParameterNameToType("Reused"), 7);
    EXPECT_EQ(Manager()->UnregisterParameterType(GUID_ANGLE), ZMERR_INVALIDPARAMETER);
}

TEST_F(ParameterManagerTest, UnregisteringATypeRemovesItsDerivedTypes) {
    // The first three form a chain, grandChild to child to base. The fourth hangs from Integer and
    // must survive the chain's removal.
    ZMGUID base(0x10, 1), child(0x10, 2), grandChild(0x10, 3), other(0x10, 4);
    ASSERT_EQ(RegisterOwn(base, "Base"), ZMERR_OK);
    ASSERT_EQ(RegisterOwn(child, "Child", base), ZMERR_OK);
    ASSERT_EQ(RegisterOwn(grandChild, "Grand Child", child), ZMERR_OK);
    ASSERT_EQ(RegisterOwn(other, "Other", GUID_INT), ZMERR_OK);
    EXPECT_TRUE(Manager()->IsDerivedFromGuid(grandChild, base));
    EXPECT_EQ(Manager()->UnregisterParameterType(base), ZMERR_OK);
    EXPECT_EQ(Type(base), -1);
    EXPECT_EQ(Type(child), -1);
    // Removal reaches types derived through other types, not only the direct children of base.
    EXPECT_EQ(Type(grandChild), -1);
    EXPECT_GE(Type(other), 0);
    EXPECT_TRUE(Manager()->IsDerivedFromGuid(other, GUID_INT));
}

TEST_F(ParameterManagerTest, DerivationLoopsEnd) {
    ZMGUID a(0x20, 1), b(0x20, 2);
    // The parent b is not registered yet at this point, and registration accepts that. This is how
    // the loop can be closed by the next line.
    ASSERT_EQ(RegisterOwn(a, "A", b), ZMERR_OK);
    ASSERT_EQ(RegisterOwn(b, "B", a), ZMERR_OK);
    EXPECT_TRUE(Manager()->IsDerivedFromGuid(a, b));
    EXPECT_TRUE(Manager()->IsDerivedFromGuid(b, a));
    // Going from parent to parent never reaches Float or a type without parent here, so the search
    // has to notice the loop to return at all.
    EXPECT_FALSE(Manager()->IsDerivedFromGuid(a, GUID_FLOAT));
}

TEST_F(ParameterManagerTest, DefaultCopiesFollowHowValuesAreHeld) {
    // Three ways to hold a value: a fixed size of 4, a fixed size of 12, and a variable size that
    // starts at 4.
    ZMGUID inPlace(0x30, 1), buffer(0x30, 2), variable(0x30, 3);
    ASSERT_EQ(RegisterOwn(inPlace, "In Place", {}, 4), ZMERR_OK);
    ASSERT_EQ(RegisterOwn(buffer, "Buffer 12", {}, 12), ZMERR_OK);
    ASSERT_EQ(RegisterOwn(variable, "Variable 4", {}, 4, ZM_PARAMETERTYPE_VARIABLESIZE), ZMERR_OK);
    ZMParameterOut *a = m_Params.Make<ZMParameterOut>(inPlace);
    ZMParameterOut *b = m_Params.Make<ZMParameterOut>(inPlace);
    int seven = 7;
    a->SetValue(&seven);
    ASSERT_EQ(b->CopyValue(a), ZMERR_OK);
    EXPECT_EQ(*static_cast<int *>(b->GetReadDataPtr()), 7);

    ZMParameterOut *c = m_Params.Make<ZMParameterOut>(buffer);
    ZMParameterOut *d = m_Params.Make<ZMParameterOut>(buffer);
    // The text has 18 characters and its terminator; the array's last byte is filled with zero. At
    // 20 bytes it exceeds the type's default size of 12, so the value has to grow.
    char twenty[20] = "twenty bytes here!";
    c->SetValue(twenty, sizeof(twenty));
    ASSERT_EQ(d->CopyValue(c), ZMERR_OK);
    EXPECT_EQ(d->GetDataSize(), 20) << "the destination takes the source's size";
    EXPECT_STREQ(static_cast<char *>(d->GetReadDataPtr()), twenty);

    ZMParameterOut *e = m_Params.Make<ZMParameterOut>(variable);
    // A variable size type still starts with storage of its default size, before any value is set.
    EXPECT_NE(e->GetReadDataPtr(), static_cast<void *>(nullptr));
    EXPECT_EQ(e->GetDataSize(), 4);
}

TEST_F(ParameterManagerTest, UnregisteringStripsItsParametersAndWarnsOnce) {
    ZMGUID mine(0x40, 1);
    ASSERT_EQ(RegisterOwn(mine, "Mine", {}, 12), ZMERR_OK);
    ZMParameterOut *out = m_Params.Make<ZMParameterOut>(mine);
    ZMParameterIn *in = m_Params.Make<ZMParameterIn>(mine);
    ZMParameterLocal *local = m_Params.Make<ZMParameterLocal>(GUID_FLOAT);
    // Drops whatever the setup wrote, so that the line count below covers the removal alone.
    m_Params.Context().ClearConsole();
    ASSERT_EQ(Manager()->UnregisterParameterType(mine), ZMERR_OK);
    EXPECT_EQ(out->GetType(), -1);
    EXPECT_EQ(out->GetDataSize(), 12) << "the value stays until the next type change";
    // Two parameters, an input and an output, lose their type, yet the console gets a single line.
    EXPECT_EQ(in->GetType(), -1);
    EXPECT_EQ(local->GetGUID(), GUID_FLOAT);
    // Must hold before the first line is read below.
    ASSERT_EQ(m_Params.Context().GetConsoleLines().size(), 1u);
    EXPECT_EQ(m_Params.Context().GetConsoleLines()[0].text,
              "Warning : Some parameters are not valid any more.");
    EXPECT_TRUE(m_Params.Context().GetConsoleLines()[0].beep);
    m_Params.Context().ClearConsole();
    ASSERT_EQ(RegisterOwn(ZMGUID(0x40, 2), "Unused"), ZMERR_OK);
    ASSERT_EQ(Manager()->UnregisterParameterType(ZMGUID(0x40, 2)), ZMERR_OK);
    EXPECT_TRUE(m_Params.Context().GetConsoleLines().empty()) << "no warning without parameters";
    // A stripped parameter can be given a type again. A vector also takes 12 bytes.
    out->SetGUID(GUID_VECTOR);
    EXPECT_EQ(out->GetDataSize(), 12);
}

TEST_F(ParameterManagerTest, RegisteredParameterListsVisibleTypesAndDefaultsToPercentage) {
    ZMParameterOut *p = m_Params.Make<ZMParameterOut>(GUID_PARAMETERTYPE);
    // The value is a type index, and 23 is the Percentage row of the value types.
    EXPECT_EQ(*static_cast<int *>(p->GetReadDataPtr()), 23);
    const ZMEnumDesc *types = Manager()->GetEnumDescByType(Type(GUID_PARAMETERTYPE));
    ASSERT_NE(types, nullptr);
    BOOL sawFloat = FALSE;
    for (int i = 0; i < types->GetCount(); ++i) {
        // Buffer and Pointer have the hidden flag and so must be missing from the list.
        EXPECT_NE(types->m_Names[i], "Buffer");
        EXPECT_NE(types->m_Names[i], "Pointer");
        if (i > 0) {
            // Strictly less, so the check also fails on a name listed twice.
            EXPECT_LT(types->m_Names[i - 1].Compare(types->m_Names[i]), 0);
        }
        if (types->m_Names[i] == "Float") {
            sawFloat = TRUE;
            // The stored value is the type's index in the registry, not its place in the sorted
            // list.
            EXPECT_EQ(types->m_Values[i], 6);
        }
    }
    EXPECT_TRUE(sawFloat);
    ASSERT_EQ(RegisterOwn(ZMGUID(0x50, 1), "Zebra"), ZMERR_OK);
    m_Params.Make<ZMParameterOut>(GUID_PARAMETERTYPE);
    // Fetched again after the registration, so the check does not rely on the earlier descriptor
    // staying in place.
    types = Manager()->GetEnumDescByType(Type(GUID_PARAMETERTYPE));
    // Zebra sorts behind even Z Compare Function, because a space comes before the letter e.
    EXPECT_EQ(types->m_Names[types->GetCount() - 1], "Zebra") << "the list follows registrations";
}

} // namespace
