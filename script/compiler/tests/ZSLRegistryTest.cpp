/*
 * Checks the registry that maps names to types, constants and enum values. Most tests register a
 * few names and then look them up, expecting refused registrations to leave earlier entries as
 * they were. Failed type lookups yield a shared null type with id 0 rather than a null pointer,
 * whereas constants and enum values do come back as null. GetType goes by the script's name for a
 * type, while FindType also accepts the native one.
 */
#include "script/compiler/tests/ZSLRegistryFixture.h"

using ZSLRegistryTest = ZSLRegistryFixture;

TEST_F(ZSLRegistryTest, FreshRegistryKnowsTheBuiltInTypes) {
    const char *names[] = {"ptr", "void", "bool", "char", "short", "int", "float", "str"};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(names[i]);
        // Ids follow the order of registration and start at 1, since 0 belongs to the null type.
        EXPECT_EQ(i + 1, Id(names[i]));
        // void has size 1; the others take a full 4 bytes, bool, char and short included.
        EXPECT_EQ(i == 1 ? 1 : 4, Type(names[i])->GetSize());
        EXPECT_EQ(0u, Type(names[i])->GetFlags());
    }
    // Types added later continue the numbering straight after the eight built-in ones.
    EXPECT_EQ(9, registry.RegisterType("Vector", 12, nullptr, ZSL_TYPE_VALUE)->GetId());
    EXPECT_EQ(10, registry.RegisterType("Matrix", 64, nullptr, ZSL_TYPE_VALUE)->GetId());
    EXPECT_EQ(0, Id("???"));
    EXPECT_EQ(0, Id("Undeclared"));
    EXPECT_EQ(0, Id(nullptr));
    EXPECT_EQ(registry.GetNullType(), Type("Undeclared"));
    EXPECT_STREQ("???", registry.GetNullType()->GetName()->CStr());
}

TEST_F(ZSLRegistryTest, ConversionsOfTheBuiltInTypes) {
    // Rows convert to columns: ptr void bool char short int float str.
    const char *names[] = {"ptr", "void", "bool", "char", "short", "int", "float", "str"};
    // 1 means the same type, 2 a possible conversion and 0 none. ptr converts to and from the
    // other types, the five numeric types convert among themselves, and void and str have no
    // partner but ptr.
    const int expected[8][8] = {
        {1, 2, 2, 2, 2, 2, 2, 2}, // ptr
        {2, 1, 0, 0, 0, 0, 0, 0}, // void
        {2, 0, 1, 2, 2, 2, 2, 0}, // bool
        {2, 0, 2, 1, 2, 2, 2, 0}, // char
        {2, 0, 2, 2, 1, 2, 2, 0}, // short
        {2, 0, 2, 2, 2, 1, 2, 0}, // int
        {2, 0, 2, 2, 2, 2, 1, 0}, // float
        {2, 0, 0, 0, 0, 0, 0, 1}, // str
    };
    for (int from = 0; from < 8; ++from)
        for (int to = 0; to < 8; ++to)
            EXPECT_EQ(expected[from][to], Type(names[from])->ConversionTo(*Type(names[to])))
                << names[from] << " -> " << names[to];
}

TEST_F(ZSLRegistryTest, TypedefAndAliasNames) {
    // A typedef is the same type as its target but keeps its own name; only its canonical name is
    // the target's. short is different: its canonical name is int, yet it remains a distinct type.
    EXPECT_TRUE(Type("BOOL")->IsSameType(*Type("bool")));
    EXPECT_STREQ("bool", Canonical("BOOL"));
    EXPECT_STREQ("BOOL", Type("BOOL")->GetName()->CStr());
    EXPECT_STREQ("int", Canonical("short"));
    EXPECT_TRUE(Type("short")->IsNotSameType(*Type("int")));
    EXPECT_STREQ("float", Canonical("float"));

    // A typedef of a typedef names the end of the chain; an undeclared
    // target leaves a name that behaves as undeclared.
    EXPECT_TRUE(registry.RegisterTypedef("Flag", "BOOL", nullptr));
    EXPECT_STREQ("bool", Canonical("Flag"));
    // Flag leads to BOOL and from there to bool, whose id is 3.
    EXPECT_EQ(3, Id("Flag"));
    EXPECT_TRUE(registry.RegisterTypedef("Lost", "Nowhere", nullptr));
    EXPECT_EQ(0, Id("Lost"));
    // A name already taken is refused, and Flag goes on meaning bool.
    EXPECT_FALSE(registry.RegisterTypedef("Flag", "int", nullptr));
    EXPECT_EQ(3, Id("Flag"));
}

TEST_F(ZSLRegistryTest, ASecondNameConvertsAsItsType) {
    EXPECT_TRUE(registry.RegisterTypedef("XWORD", "short", nullptr));
    EXPECT_TRUE(registry.RegisterTypedef("ZMDWORD", "int", "Key"));
    // XWORD must behave as short and Key as int, on either side of a conversion. XWORD to short
    // therefore gives 1, the same type, and not 2.
    const struct {
        const char *from, *to;
        int conversion;
    } cases[] = {
        {"XWORD", "int", 2}, {"XWORD", "float", 2}, {"XWORD", "short", 1}, {"XWORD", "str", 0},
        {"int", "XWORD", 2}, {"Key", "float", 2},   {"Key", "XWORD", 2},   {"BOOL", "int", 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Type(c.from)->ConversionTo(*Type(c.to)), c.conversion) << c.from << " -> " << c.to;
}

TEST_F(ZSLRegistryTest, ScriptNamedTypedefIsItsOwnCanonicalName) {
    EXPECT_TRUE(registry.RegisterTypedef("ZMDWORD", "int", "Key"));
    ZSLType *key = Type("Key");
    // Key shares the id 6 of int but, unlike a typedef without a script name, is its own canonical
    // name. The native name ZMDWORD is reachable through FindType alone.
    EXPECT_EQ(6, key->GetId());
    EXPECT_STREQ("Key", key->GetCanonicalName()->CStr());
    EXPECT_EQ(0, Id("ZMDWORD"));
    EXPECT_EQ(key, registry.FindType("ZMDWORD"));
}

TEST_F(ZSLRegistryTest, ClassFlagsAndNativeNames) {
    ZSLType *object =
        registry.RegisterType("ZMObject", 56, nullptr, ZSL_TYPE_ENGINE_OBJECT | ZSL_TYPE_BY_REFERENCE);
    EXPECT_EQ(0x1000043u, object->GetFlags());
    // An engine object passed by reference can be tested as a bool but is no number. The value
    // type below converts to neither bool nor, by that route, to a condition.
    EXPECT_EQ(2, object->ConversionTo(*Type("bool")));
    EXPECT_EQ(0, object->ConversionTo(*Type("int")));
    // Registered under a native name and a script name. GetType knows it just as Vector, while
    // FindType finds the same type under both.
    ZSLType *value = registry.RegisterType("YxVector", 12, "Vector", ZSL_TYPE_VALUE);
    EXPECT_EQ(0x45u, value->GetFlags());
    EXPECT_EQ(0, value->ConversionTo(*Type("bool")));
    EXPECT_EQ(value, Type("Vector"));
    EXPECT_EQ(0, Id("YxVector"));
    EXPECT_EQ(value, registry.FindType("YxVector"));
    EXPECT_EQ(value, registry.FindType("Vector"));
    EXPECT_STREQ("Vector", value->GetName()->CStr());
}

TEST_F(ZSLRegistryTest, DeclaredNameIsNeverReplaced) {
    ZSLType *first = registry.RegisterType("Entity", 40, nullptr, ZSL_TYPE_BY_REFERENCE);
    EXPECT_EQ(registry.GetNullType(), registry.RegisterType("Entity", 8, nullptr, 0));
    // The clash here is on the script name. The whole registration is refused, so the native name
    // Other is not recorded either.
    EXPECT_EQ(registry.GetNullType(), registry.RegisterType("Other", 8, "Entity", 0));
    EXPECT_EQ(first, Type("Entity"));
    EXPECT_EQ(40, first->GetSize());
    EXPECT_EQ(0, Id("Other"));
    EXPECT_EQ(0, registry.FindType("Other")->GetId());
    EXPECT_EQ(registry.GetNullType(), registry.RegisterType("int", 4, nullptr, 0));
    // Entity took id 9, and the three refused registrations used up no ids, so the next type gets
    // 10.
    EXPECT_EQ(10, registry.RegisterType("Next", 4, nullptr, 0)->GetId());
}

TEST_F(ZSLRegistryTest, BaseTypesAreSnapshotsAndKeepThoseAddedBeforeAFailure) {
    registry.RegisterType("A", 8, nullptr, ZSL_TYPE_BY_REFERENCE);
    registry.RegisterType("B", 12, nullptr, ZSL_TYPE_BY_REFERENCE);
    registry.RegisterType("C", 20, nullptr, ZSL_TYPE_BY_REFERENCE);
    registry.RegisterType("D", 20, nullptr, ZSL_TYPE_BY_REFERENCE);
    // The list of bases ends with a null pointer; an empty list succeeds.
    EXPECT_TRUE(registry.AddBaseTypes("C", nullptr));
    // Names are handled from left to right. A is added, Missing stops the call, and B behind it is
    // not reached. The failure does not take A back.
    EXPECT_FALSE(registry.AddBaseTypes("C", "A", "Missing", "B", nullptr));
    ASSERT_EQ(1, Type("C")->GetBaseTypes().Size());
    EXPECT_EQ(Type("A"), Type("C")->GetBaseTypes()[0]);
    EXPECT_EQ(2, Type("C")->ConversionTo(*Type("A")));
    EXPECT_EQ(0, Type("C")->ConversionTo(*Type("B")));
    // B's base given after C took A's conversions does not reach C.
    EXPECT_TRUE(registry.AddBaseTypes("A", "D", nullptr));
    EXPECT_EQ(2, Type("A")->ConversionTo(*Type("D")));
    // C copied the conversions of A when A became its base. A gained D only afterwards, so A
    // converts to D and C does not.
    EXPECT_EQ(0, Type("C")->ConversionTo(*Type("D")));
    EXPECT_FALSE(registry.AddBaseTypes("Missing", "A", nullptr));
}

TEST_F(ZSLRegistryTest, BuiltInConstantsByBitPattern) {
    struct Case {
        const char *name;
        const char *type;
        ZMDWORD bits;
    };
    // Values are compared as raw words, so a float must match to the last bit. 0x40490FDB is the
    // single-precision pattern nearest to pi.
    const Case cases[] = {
        {"pi", "float", 0x40490FDB},       {"e", "float", 0x402DF854},
        {"maxfloat", "float", 0x7F7FFFFF}, {"minfloat", "float", 0xFF7FFFFF},
        {"epsilon", "float", 0x34000000},  {"maxint", "int", 0x7FFFFFFF},
        {"minint", "int", 0x80000000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZSLConstant *constant = registry.FindConstant(c.name);
        ASSERT_NE(nullptr, constant);
        EXPECT_EQ(c.bits, constant->GetValue());
        EXPECT_EQ(Type(c.type), constant->GetType());
    }
    // minfloat is the most negative finite float, not the smallest positive one.
    EXPECT_FLOAT_EQ(-3.40282347e+38f, AsFloat(registry.FindConstant("minfloat")->GetValue()));
    // Names are case-sensitive.
    EXPECT_EQ(nullptr, registry.FindConstant("PI"));
    // A second registration is refused even with another type, and the first value stays.
    EXPECT_FALSE(registry.RegisterConstant("pi", Type("int"), 3));
    EXPECT_EQ(0x40490FDBu, registry.FindConstant("pi")->GetValue());
    EXPECT_TRUE(registry.RegisterConstant("answer", Type("int"), 42));
    EXPECT_EQ(42u, registry.FindConstant("answer")->GetValue());
}

TEST_F(ZSLRegistryTest, Enumerations) {
    registry.RegisterType("Entity", 40, nullptr, ZSL_TYPE_BY_REFERENCE);
    // A name that already belongs to a type cannot become an enum. Nor can an ordinary type take
    // enum values, and the refused value EV is not left behind in the table.
    EXPECT_FALSE(registry.RegisterEnum("Entity"));
    EXPECT_FALSE(registry.RegisterEnumValue("Entity", "EV", 1));
    EXPECT_EQ(nullptr, registry.FindEnumValue("EV"));
    EXPECT_FALSE(registry.RegisterEnumValue("Missing", "EV", 1));

    EXPECT_TRUE(registry.RegisterEnum("E"));
    EXPECT_FALSE(registry.RegisterEnum("E"));
    ZSLType *e = Type("E");
    EXPECT_EQ(ZSL_TYPE_ENUM, e->GetFlags());
    EXPECT_EQ(4, e->GetSize());
    // An enum converts to int and back, but not to float, although int itself converts to float.
    EXPECT_EQ(2, e->ConversionTo(*Type("int")));
    EXPECT_EQ(2, Type("int")->ConversionTo(*e));
    EXPECT_EQ(0, e->ConversionTo(*Type("float")));

    EXPECT_TRUE(registry.RegisterEnumValue("E", "V", 7));
    ASSERT_NE(nullptr, registry.FindEnumValue("V"));
    EXPECT_EQ(7u, registry.FindEnumValue("V")->GetValue());
    EXPECT_EQ(e, registry.FindEnumValue("V")->GetType());
    EXPECT_TRUE(registry.RegisterEnum("F"));
    // Value names are shared by all enums: V belongs to E, so F cannot have one, and the 7 stays.
    // Constants are kept apart, so V is not found among them.
    EXPECT_FALSE(registry.RegisterEnumValue("F", "V", 9));
    EXPECT_EQ(7u, registry.FindEnumValue("V")->GetValue());
    EXPECT_EQ(nullptr, registry.FindConstant("V"));
}

TEST_F(ZSLRegistryTest, Groups) {
    EXPECT_TRUE(registry.BeginGroup(5));
    registry.RegisterType("InFive", 4, nullptr, 0);
    EXPECT_FALSE(registry.BeginGroup(5));
    // The failed call left group 5 current.
    EXPECT_TRUE(registry.SelectGroup(ZSLRegistry::FIRST_GROUP));
    EXPECT_FALSE(registry.BeginGroup(ZSLRegistry::FIRST_GROUP));
    // Automatic numbers count down from 2147483646. The explicit call then takes 2147483645, the
    // number due next, so the following automatic call fails but still moves the count on, and the
    // one after it gets 2147483644.
    EXPECT_TRUE(registry.BeginGroup(ZSLRegistry::AUTOMATIC_GROUP)); // 2147483646
    EXPECT_TRUE(registry.BeginGroup(2147483645));
    EXPECT_FALSE(
        registry.BeginGroup(ZSLRegistry::AUTOMATIC_GROUP));         // 2147483645 exists: used up all the same
    EXPECT_TRUE(registry.BeginGroup(ZSLRegistry::AUTOMATIC_GROUP)); // 2147483644
    EXPECT_FALSE(registry.BeginGroup(2147483644));
    EXPECT_FALSE(registry.BeginGroup(2147483646));
    // Unlike a failed BeginGroup, which keeps the current group, selecting an unknown group leaves
    // none current.
    EXPECT_FALSE(registry.SelectGroup(77));
    // No current group: registrations that record a name are refused.
    EXPECT_EQ(registry.GetNullType(), registry.RegisterType("Orphan", 4, nullptr, 0));
    EXPECT_FALSE(registry.RegisterEnum("OrphanEnum"));
    EXPECT_EQ(0, Id("Orphan"));
    EXPECT_TRUE(registry.SelectGroup(5));
    // The refused attempt did not reserve the name, so it can be registered once a group is
    // current again.
    EXPECT_NE(0, registry.RegisterType("Orphan", 4, nullptr, 0)->GetId());
}

TEST_F(ZSLRegistryTest, QualifiedTypeSizes) {
    ZSLType *object = registry.RegisterType("Obj", 56, nullptr, ZSL_TYPE_BY_REFERENCE);
    ZSLType *vector = registry.RegisterType("Vec", 12, nullptr, ZSL_TYPE_VALUE);
    // By-reference elements count as 4 bytes each whatever the size of the object, so 3 times 2
    // elements give 24 bytes and 6 words, not 6 times 56.
    ZSLQualifiedType grid(object, 0);
    grid.dimensions.PushBack(3);
    grid.dimensions.PushBack(2);
    EXPECT_EQ(24, grid.GetValueSize());
    EXPECT_EQ(6, grid.GetElementCount());
    EXPECT_EQ(6, grid.GetWordCount());
    ZSLQualifiedType v(vector, 0);
    EXPECT_EQ(12, v.GetValueSize());
    EXPECT_EQ(1, v.GetElementCount());
    // A qualified value type takes one word more than its data: 12 bytes are 3 words, plus 1. The
    // extra word is counted once for a whole array, so three vectors need 9 plus 1. The bare type,
    // checked at the end, counts just its 3.
    EXPECT_EQ(4, v.GetWordCount());
    ZSLQualifiedType v3 = v;
    v3.dimensions.PushBack(3);
    EXPECT_EQ(36, v3.GetValueSize());
    EXPECT_EQ(10, v3.GetWordCount());
    ZSLQualifiedType voidValue(Type("void"), 0);
    // The single byte of void is rounded up to a full word.
    EXPECT_EQ(1, voidValue.GetWordCount());
    EXPECT_EQ(1, Type("void")->GetWordCount());
    EXPECT_EQ(3, vector->GetWordCount());
}

TEST_F(ZSLRegistryTest, QualifiedTypeEquality) {
    ZSLQualifiedType a(Type("int"), ZSL_QUAL_REFERENCE);
    struct Case {
        ZSLQualifiedType other;
        BOOL equal;
    };
    ZSLQualifiedType dims(Type("int"), ZSL_QUAL_REFERENCE);
    dims.dimensions.PushBack(2);
    // The third constructor argument, 99, plays no part in equality. The type, the complete set of
    // flags and the dimensions do. short differs from int here even though their canonical names
    // agree.
    Case cases[] = {
        {ZSLQualifiedType(Type("int"), ZSL_QUAL_REFERENCE, 99), TRUE},
        {ZSLQualifiedType(Type("int"), 0), FALSE},
        {ZSLQualifiedType(Type("short"), ZSL_QUAL_REFERENCE), FALSE},
        {ZSLQualifiedType(Type("int"), ZSL_QUAL_REFERENCE | ZSL_QUAL_HAS_DEFAULT), FALSE},
        {dims, FALSE},
    };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cases[i].equal, a.Equals(cases[i].other)) << i;
    registry.RegisterTypedef("Int2", "int", nullptr);
    // A typedef compares equal to its target, unlike short above.
    EXPECT_TRUE(a.Equals(ZSLQualifiedType(Type("Int2"), ZSL_QUAL_REFERENCE)));
    // The copy has its own dimensions: changing the first one to 3 leaves the 2 in the original.
    ZSLQualifiedType dims2 = dims;
    EXPECT_TRUE(dims.Equals(dims2));
    dims2.dimensions[0] = 3;
    EXPECT_FALSE(dims.Equals(dims2));
    EXPECT_EQ(2, dims.dimensions[0]);
    EXPECT_STREQ("int", ZSLQualifiedType(Type("short"), 0).GetCanonicalName()->CStr());
}
