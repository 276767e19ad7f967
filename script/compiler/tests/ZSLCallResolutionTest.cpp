/*
 * Checks which function, method, member or constructor the registry picks for a name and a list of
 * argument types, and how good it says the match is. The functions are registered but never
 * called: the tests tell them apart by their position in the overload set or by their code
 * address. The first fixture ranks overloads of a single name. The second builds a small class
 * hierarchy and looks names up through its bases, including how far a base lies from the start of
 * the object.
 */
#include "script/compiler/tests/ZSLRegistryFixture.h"

namespace {

class ZSLCallResolutionTest : public ZSLRegistryFixture {
protected:
    // Declares f with one function per parameter list, in order.
    void Declare(std::initializer_list<std::vector<const char *>> iOverloads) {
        // The registry is given the address of a code pointer. The pointer may be null because
        // these functions are only ranked, and it is static so that its address outlives this
        // helper.
        static void (*const s_Code)() = nullptr;
        // RegisterFunction takes each parameter declaration as a separate trailing argument, so
        // every supported count needs its own call. More than two parameters fail the test.
        for (const std::vector<const char *> &parameters : iOverloads) {
            switch (parameters.size()) {
            case 0:
                ASSERT_TRUE(registry.RegisterFunction("f", &s_Code, 0, 0, "void"));
                break;
            case 1:
                ASSERT_TRUE(registry.RegisterFunction("f", &s_Code, 0, 1, "void", parameters[0]));
                break;
            case 2:
                ASSERT_TRUE(
                    registry.RegisterFunction("f", &s_Code, 0, 2, "void", parameters[0], parameters[1]));
                break;
            default:
                FAIL();
            }
        }
    }
    XClassArray<ZSLQualifiedType> Arguments(std::initializer_list<const char *> iTypes, ZMDWORD iFlags = 0) {
        XClassArray<ZSLQualifiedType> arguments;
        for (const char *type : iTypes)
            arguments.PushBack(ZSLQualifiedType(Type(type), iFlags));
        return arguments;
    }
    // The position of the chosen function in f's set, -1 for none.
    int Resolve(const XClassArray<ZSLQualifiedType> &iArguments, ZSLCallMatch &oMatch) {
        // The registry returns a function and not a position, so the set is searched for the same
        // pointer. A null result matches no entry and gives -1.
        ZSLFunction *chosen = registry.ResolveFunctionCall(Name("f"), iArguments, oMatch);
        ZSLOverloadSet *set = registry.FindFunctions(Name("f"));
        for (int i = 0; set && i < set->GetFunctions().Size(); ++i)
            if (set->GetFunctions()[i] == chosen)
                return i;
        return -1;
    }
};

} // namespace

TEST_F(ZSLCallResolutionTest, Rankings) {
    // The position expected in chosen follows the order of overloads. A function is expected even
    // for a mismatch or a wrong count, so match has to be looked at before the result is used as a
    // callable function.
    struct Case {
        const char *name;
        std::vector<std::vector<const char *>> overloads;
        std::vector<const char *> arguments;
        int chosen;
        ZSLCallMatch match;
    };
    // In the last case both overloads fail for two ints, but the first mismatches twice and the
    // second once, so position 1 is chosen and the match is still a type mismatch.
    const Case cases[] = {
        {"char to int or float is ambiguous", {{"int a"}, {"float a"}}, {"char"}, 0, ZSL_MATCH_AMBIGUOUS},
        {"exact first stays", {{"int a"}, {"float a"}}, {"int"}, 0, ZSL_MATCH_EXACT},
        {"exact later wins", {{"float a"}, {"int a"}}, {"int"}, 1, ZSL_MATCH_EXACT},
        {"default fills in", {{"int a", "float b = 1.0f"}}, {"int"}, 0, ZSL_MATCH_EXACT},
        {"default, no conversion", {{"int a", "float b = 1.0f"}}, {"str"}, 0, ZSL_MATCH_TYPE_MISMATCH},
        {"default, too few", {{"int a", "float b = 1.0f"}}, {}, 0, ZSL_MATCH_WRONG_COUNT},
        {"too many", {{"int a"}}, {"int", "int", "int"}, 0, ZSL_MATCH_WRONG_COUNT},
        {"ptr takes anything", {{"ptr p"}}, {"str"}, 0, ZSL_MATCH_CONVERTED},
        {"anything takes ptr", {{"float x"}}, {"ptr"}, 0, ZSL_MATCH_CONVERTED},
        {"converted", {{"float x"}}, {"bool"}, 0, ZSL_MATCH_CONVERTED},
        {"ambiguity then better", {{"int a"}, {"float a"}, {"char a"}}, {"char"}, 2, ZSL_MATCH_EXACT},
        {"better then ambiguity stays", {{"char a"}, {"int a"}, {"float a"}}, {"char"}, 0, ZSL_MATCH_EXACT},
        {"mismatches are never ambiguous", {{"str a"}, {"str& a"}}, {"int"}, 0, ZSL_MATCH_TYPE_MISMATCH},
        {"fewer mismatches win",
         {{"str a", "str b"}, {"int a", "str b"}},
         {"int", "int"},
         1,
         ZSL_MATCH_TYPE_MISMATCH},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case declares its own "f", so it gets its own registry; in a shared one the
        // overloads of earlier cases would join the set and shift the positions.
        ZSLStringTable localStrings;
        ZSLRegistry local(localStrings);
        static void (*const s_Code)() = nullptr;
        for (const auto &parameters : c.overloads) {
            // Every overload in the table has one or two parameters; the else branch reads
            // parameters[1] and relies on that.
            if (parameters.size() == 1)
                ASSERT_TRUE(local.RegisterFunction("f", &s_Code, 0, 1, "void", parameters[0]));
            else
                ASSERT_TRUE(local.RegisterFunction("f", &s_Code, 0, 2, "void", parameters[0], parameters[1]));
        }
        XClassArray<ZSLQualifiedType> arguments;
        for (const char *type : c.arguments)
            arguments.PushBack(ZSLQualifiedType(local.GetType(type), 0));
        // No case expects ZSL_MATCH_NONE, so a match that was never written fails the comparison.
        ZSLCallMatch match = ZSL_MATCH_NONE;
        ZSLFunction *chosen = local.ResolveFunctionCall(*localStrings.Intern("f"), arguments, match);
        EXPECT_EQ(c.match, match);
        EXPECT_EQ(local.FindFunctions(*localStrings.Intern("f"))->GetFunctions()[c.chosen], chosen);
    }
}

// The str passed by reference fits "ptr p" exactly, and so does the ptr passed to "float& x".
// Without the reference flag the str counts as converted, though the same function is still
// chosen.
TEST_F(ZSLCallResolutionTest, ReferencesAndPtrCostNothing) {
    Declare({{"ptr p", "float& x"}});
    XClassArray<ZSLQualifiedType> arguments;
    arguments.PushBack(ZSLQualifiedType(Type("str"), ZSL_QUAL_REFERENCE));
    arguments.PushBack(ZSLQualifiedType(Type("ptr"), 0));
    ZSLCallMatch match;
    EXPECT_EQ(0, Resolve(arguments, match));
    EXPECT_EQ(ZSL_MATCH_EXACT, match);
    EXPECT_EQ(0, Resolve(Arguments({"str", "ptr"}), match));
    EXPECT_EQ(ZSL_MATCH_CONVERTED, match);
}

TEST_F(ZSLCallResolutionTest, NoCandidates) {
    // Preset to a value other than the one expected, here and before the next call, to show that
    // the registry writes the match even when it finds nothing.
    ZSLCallMatch match = ZSL_MATCH_EXACT;
    EXPECT_EQ(nullptr, registry.ResolveFunctionCall(Name("nothing"), Arguments({}), match));
    EXPECT_EQ(ZSL_MATCH_NONE, match);
    match = ZSL_MATCH_EXACT;
    // An empty candidate list reports a type mismatch, whereas a name without any functions
    // reports ZSL_MATCH_NONE.
    EXPECT_EQ(nullptr, registry.ResolveCall(XArray<ZSLFunction *>(), Arguments({"int"}), match));
    EXPECT_EQ(ZSL_MATCH_TYPE_MISMATCH, match);
    registry.RegisterType("Plain", 4, nullptr, ZSL_TYPE_BY_REFERENCE);
    EXPECT_EQ(nullptr, registry.ResolveMethodCall(Type("Plain"), Name("Go"), Arguments({}), match, FALSE));
    EXPECT_EQ(ZSL_MATCH_NONE, match);
}

// D derives from C, and C from ptr, A and B in that order. A and B both have a member "a" and a
// method "Go", so that the order of the bases decides; B and C both have "Run", so that hiding can
// be tested.
class ZSLMemberLookupTest : public ZSLRegistryFixture {
protected:
    void SetUp() override {
        registry.RegisterType("A", 8, nullptr, ZSL_TYPE_BY_REFERENCE);
        registry.RegisterType("B", 12, nullptr, ZSL_TYPE_BY_REFERENCE);
        registry.RegisterType("C", 24, nullptr, ZSL_TYPE_BY_REFERENCE);
        registry.RegisterType("D", 24, nullptr, ZSL_TYPE_BY_REFERENCE);
        // The ptr base takes no room: A starts at 0 and B at 8, right after the 8 bytes of A,
        // which the offsets expected in BaseOffsets depend on.
        registry.AddBaseTypes("C", "ptr", "A", "B", nullptr);
        registry.AddBaseTypes("D", "C", nullptr);
        registry.RegisterMember("A", "a", "int a", 0);
        registry.RegisterMember("B", "b", "int b", 0);
        registry.RegisterMember("B", "a", "float a", 4);
        registry.RegisterMethod("A", "Go", FALSE, &m_A, 1, 1, "void", "float x");
        registry.RegisterMethod("B", "Go", FALSE, &m_B, 1, 1, "void", "int x");
        registry.RegisterMethod("B", "Run", FALSE, &m_B, 1, 1, "void", "int x");
        registry.RegisterMethod("B", "Make", TRUE, &m_B, 0, 0, "B*");
        registry.RegisterMethod("C", "Run", FALSE, &m_C, 1, 1, "void", "str s");
    }
    // Three empty functions that serve only as distinct addresses, by which a test recognises
    // whose method was found.
    static void A() {}
    static void B() {}
    static void C() {}
    void (*m_A)() = &A;
    void (*m_B)() = &B;
    void (*m_C)() = &C;
};

TEST_F(ZSLMemberLookupTest, MembersAndMethodsThroughBases) {
    ZSLType *d = Type("D");
    ZSLMember *a = registry.FindMember(d, Name("a"));
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(Type("int"), a->GetType().type); // A comes before B
    EXPECT_EQ(registry.FindMember(Type("B"), Name("b")), registry.FindMember(d, Name("b")));
    EXPECT_EQ(nullptr, registry.FindMember(d, Name("z")));
    EXPECT_EQ(nullptr, registry.FindMember(Type("int"), Name("a")));

    // The lookup returns the base's own overload set, not a copy, so the pointers can be compared.
    EXPECT_EQ(registry.FindMethods(Type("A"), Name("Go")), registry.FindMethods(d, Name("Go")));
    EXPECT_EQ(registry.FindMethods(Type("B"), Name("Make")), registry.FindMethods(d, Name("Make")));
    EXPECT_EQ(nullptr, registry.FindStaticMethods(d, Name("Go")));
    EXPECT_NE(nullptr, registry.FindStaticMethods(d, Name("Make")));
    // Unlike FindMethods, HasMethod looks at the type itself and not at its bases.
    EXPECT_FALSE(registry.HasMethod(d, Name("Go")));
    EXPECT_TRUE(registry.HasMethod(Type("B"), Name("Make")));
}

TEST_F(ZSLMemberLookupTest, OwnMethodHidesABetterOneOfABase) {
    ZSLCallMatch match;
    XClassArray<ZSLQualifiedType> arguments;
    arguments.PushBack(ZSLQualifiedType(Type("int"), 0));
    ZSLFunction *run = registry.ResolveMethodCall(Type("C"), Name("Run"), arguments, match, FALSE);
    ASSERT_NE(nullptr, run);
    // B's "Run" takes an int and would fit exactly, but C's own "Run" ends the search, so its str
    // version comes back as a mismatch.
    EXPECT_EQ(reinterpret_cast<ZMDWORD>(&C), run->CodeWord1());
    EXPECT_EQ(ZSL_MATCH_TYPE_MISMATCH, match);
    // With TRUE only static methods count: "Run" is not found at all, while the static "Make" is
    // found in base B.
    EXPECT_EQ(nullptr, registry.ResolveMethodCall(Type("C"), Name("Run"), arguments, match, TRUE));
    EXPECT_EQ(ZSL_MATCH_NONE, match);
    EXPECT_NE(nullptr, registry.ResolveMethodCall(Type("C"), Name("Make"), XClassArray<ZSLQualifiedType>(),
                                                  match, TRUE));
    EXPECT_EQ(ZSL_MATCH_EXACT, match);
}

// The offset is 0 or negative when the code belongs to a method of that name in the type or its
// bases: B's "Go" gives -8 in C because A's 8 bytes come first. A result of 1 means no such
// method, as for C's code under the name "Go".
TEST_F(ZSLMemberLookupTest, BaseOffsets) {
    ZMDWORD a = reinterpret_cast<ZMDWORD>(&A);
    ZMDWORD b = reinterpret_cast<ZMDWORD>(&B);
    ZMDWORD c = reinterpret_cast<ZMDWORD>(&C);
    EXPECT_EQ(-8, registry.GetBaseOffset(b, Type("C"), Name("Go")));
    EXPECT_EQ(0, registry.GetBaseOffset(a, Type("C"), Name("Go")));
    EXPECT_EQ(0, registry.GetBaseOffset(c, Type("C"), Name("Run")));
    EXPECT_EQ(1, registry.GetBaseOffset(c, Type("C"), Name("Go")));
    EXPECT_EQ(-8, registry.GetBaseOffset(b, Type("D"), Name("Go")));
    EXPECT_EQ(-8, registry.GetBaseOffset(b, Type("C"), Name("Make")));
    EXPECT_EQ(1, registry.GetBaseOffset(b, Type("A"), Name("Go")));
}

// The type is "Vector" in scripts and "YxVector" natively, and its constructors are registered
// under "__new" plus the native name. With TRUE the one taking just the ptr is found, although the
// longer one was registered first; with FALSE neither is. A type registered without a second name
// has its own name as native name.
TEST_F(ZSLMemberLookupTest, ConstructorsThroughTheNativeName) {
    static void (*const s_Small)() = &A;
    static void (*const s_Full)() = &B;
    registry.RegisterType("YxVector", 12, "Vector", ZSL_TYPE_VALUE);
    registry.RegisterConstructor("Vector", "__newYxVector", &s_Full, 0, 2, "void", "ptr p", "float x");
    registry.RegisterConstructor("Vector", "__newYxVector", &s_Small, 0, 1, "void", "ptr p");
    ZMDWORD *code = registry.FindConstructor(Type("Vector"), TRUE);
    ASSERT_NE(nullptr, code);
    EXPECT_EQ(reinterpret_cast<ZMDWORD>(&A), *code);
    EXPECT_EQ(nullptr, registry.FindConstructor(Type("Vector"), FALSE));
    EXPECT_EQ(nullptr, registry.FindConstructor(Type("A"), TRUE));
    EXPECT_STREQ("YxVector", registry.GetNativeName(Type("Vector"))->CStr());
    EXPECT_STREQ("A", registry.GetNativeName(Type("A"))->CStr());
}
