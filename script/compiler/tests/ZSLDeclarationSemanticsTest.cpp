// The declaration passes: enumerations, structures in dependency order,
// function signatures with their defaults, variable declarations with their
// storage, and every message of declarations at its line.

#include "ZSLScriptFixture.h"

#include <bit>

namespace {

// The helpers read back from the registry what a compiled script has declared, by the names used
// in its source.
class ZSLDeclarationSemanticsTest : public ZSLScriptFixture {
protected:
    // A missing name fails the test but does not stop it. The -99 is none of the expected values,
    // so the comparison that follows fails as well.
    int EnumValue(const char *iName) {
        const ZSLConstant *value = registry.FindEnumValue(iName);
        EXPECT_NE(nullptr, value) << iName;
        return value ? static_cast<int>(value->GetValue()) : -99;
    }
    // Member names are looked up as interned strings, so the plain text has to go through the
    // string table first.
    const ZSLMember *Member(const char *iType, const char *iName) {
        return registry.FindMember(registry.GetType(iType), *strings.Intern(iName));
    }
    // An unknown name yields the registry's null type and not a null pointer, hence the comparison
    // with GetNullType.
    BOOL Known(const char *iType) { return registry.GetType(iType) != registry.GetNullType(); }
};

// A member without a value takes the previous one plus 1: C is 5 + 1 = 6, and J follows true as 1
// + 1 = 2. F may name B because B is declared earlier in the same enumeration.
TEST_F(ZSLDeclarationSemanticsTest, EnumerationValues) {
    ASSERT_TRUE(CompileAll("enum E { A, B = 5, C, D = -2, F = B, G = 'a', H = 0x10, I = true, J };\n"
                           "void main() { }\n"))
        << MessagesText();
    const std::pair<const char *, int> values[] = {{"A", 0},  {"B", 5},  {"C", 6}, {"D", -2}, {"F", 5},
                                                   {"G", 97}, {"H", 16}, {"I", 1}, {"J", 2}};
    for (const auto &[name, value] : values)
        EXPECT_EQ(value, EnumValue(name)) << name;
    // Each value carries the type of its enumeration, not int.
    EXPECT_EQ(registry.GetType("E"), registry.FindEnumValue("A")->GetType());
}

// Outer stands first in the source but needs the size of Inner, so the declaration pass has to
// take Inner first.
TEST_F(ZSLDeclarationSemanticsTest, StructuresAreDeclaredInTheOrderTheirMembersNeed) {
    ASSERT_TRUE(CompileAll(
        "struct Outer { Inner in; int after; };\nstruct Inner { float f; int g[3][2]; int none[0]; };\n"
        "void main() { }\n"))
        << MessagesText();
    ASSERT_TRUE(Known("Inner") && Known("Outer"));
    // Inner holds 4 bytes for f, 3 * 2 * 4 = 24 for g and nothing for none, 28 in all. In Outer,
    // after therefore begins at 28 and ends the structure at 32.
    EXPECT_EQ(28, registry.GetType("Inner")->GetSize());
    EXPECT_EQ(32, registry.GetType("Outer")->GetSize());
    EXPECT_EQ(28, Member("Outer", "after")->GetOffset());
    const ZSLQualifiedType &g = Member("Inner", "g")->GetType();
    ASSERT_EQ(2, g.dimensions.Size());
    EXPECT_EQ(3, g.dimensions[0]);
    EXPECT_EQ(ZSL_QUAL_ARRAY, g.flags);
    // A dimension of 0 is accepted in a structure.
    EXPECT_EQ(0, Member("Inner", "none")->GetType().dimensions[0]);
}

// The message names only A and B, which form the circle. C merely depends on A, yet it stays
// undeclared too, since A never gets a size.
TEST_F(ZSLDeclarationSemanticsTest, StructuresThatContainEachOtherAreNotDeclared) {
    EXPECT_FALSE(CompileAll("struct A { B b; };\nstruct B { A a; };\nstruct C { A a; };\nvoid main() { }\n"));
    EXPECT_EQ((ZSLMessageList{{"errors, structs A, B, contains circular dependencies", ZSL_NO_LINE}}),
              Messages());
    EXPECT_FALSE(Known("A") || Known("B") || Known("C"));
}

TEST_F(ZSLDeclarationSemanticsTest, SignaturesKeepTheirDefaults) {
    ASSERT_TRUE(
        CompileAll("int f(int a, int b = 5, str s = NULL, float c = 1.5) { return a; }\nvoid main() { }\n"))
        << MessagesText();
    // Script functions are numbered in the order of their declaration, so index 0 is f and main
    // comes after it.
    ZSLFunction *function = registry.GetScriptFunction(Group(program), 0);
    ASSERT_NE(nullptr, function);
    EXPECT_EQ(registry.GetType("int"), function->GetReturnType().type);
    const XArray<ZSLQualifiedType *> &parameters = function->GetParameters();
    ASSERT_EQ(4, parameters.Size());
    EXPECT_EQ(0u, parameters[0]->flags);
    EXPECT_EQ(ZSL_QUAL_HAS_DEFAULT, parameters[1]->flags);
    // Defaults of numbers are kept as the bits of a float even when the parameter is an int, so 5
    // is stored as 5.0f.
    EXPECT_EQ(std::bit_cast<ZMDWORD>(5.0f), parameters[1]->extra);
    EXPECT_EQ(ZSL_QUAL_HAS_DEFAULT, parameters[2]->flags);
    EXPECT_EQ(std::bit_cast<ZMDWORD>(1.5f), parameters[3]->extra);
}

// Entries follow the order of declaration. The ordinary global plain gets none, which is why four
// variables give three entries.
TEST_F(ZSLDeclarationSemanticsTest, StoredAndExternalVariablesBecomeEntries) {
    ASSERT_TRUE(
        CompileAll("shared int g;\nstatic float h;\nextern int e;\nint plain;\nvoid main() { g = 1; }\n"))
        << MessagesText();
    const XClassArray<ZSLProgramEntry> &entries = program.GetEntries();
    ASSERT_EQ(3, entries.Size());
    const std::pair<const char *, ZMDWORD> expected[] = {
        {"g", ZSL_ENTRY_SHARED}, {"h", ZSL_ENTRY_STATIC}, {"e", ZSL_ENTRY_EXTERN}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(expected[i].first, entries[i].name->CStr());
        EXPECT_EQ(expected[i].second, entries[i].kind);
    }
    // Shared and static variables lie in the store at the top of the data area.
    EXPECT_GT(entries[0].dataOffset, kDataWords / 2);
    // An external variable takes no room in this program's store, so its offset stays 0.
    EXPECT_EQ(0, entries[2].dataOffset);
}

// The script mixes shared, static and ordinary globals, an array and a structure, and changes g
// through a function call, so a storage mistake in either mode alters the results.
TEST_F(ZSLDeclarationSemanticsTest, StoredVariablesRunAlikeInBothModes) {
    // The script assigns r and x without declaring them, so both must be made known before it is
    // compiled.
    Host("r");
    Host("x", "float");
    const char *source = "shared int g;\nstatic float h;\nshared float w[3];\nint plain = 4;\n"
                         "struct P { int n; float f; };\nstatic P p;\n"
                         "int Bump(int k) { g += k; return g; }\n"
                         "void main() {\n int i;\n for (i = 0; i < 5; i++) { w[i % 3] += Bump(i) * 0.5; }\n"
                         " h = g * 2.5;\n p.n = plain + g;\n p.f = -h;\n r = p.n;\n x = w[1] + h;\n}\n";
    ASSERT_TRUE(CompileAll(source)) << MessagesText();
    ExpectSameInBothModes(source);
    // Bump adds i from 0 to 4, so g ends at 0 + 1 + 2 + 3 + 4 = 10, and p.n is plain + g = 14. On
    // the way w[1] collects 0.5 from i = 1 and 5 from i = 4.
    EXPECT_EQ(4 + 10, Int("r"));
}

// Inside a function a dimension of 0 is refused, unlike in a structure. The constant expression
// -(2) is worked out before the check, and the first error does not keep the second from being
// reported.
TEST_F(ZSLDeclarationSemanticsTest, AnArrayOfSizeZeroHasOneElement) {
    EXPECT_FALSE(CompileAll("void main() {\n int a[0];\n int b[-(2)][3];\n}\n"));
    EXPECT_EQ((ZSLMessageList{{"cannot allocate an array of constant size 0", 2},
                              {"cannot allocate an array of constant size -2", 3}}),
              Messages());
}

// Many sources begin with a newline or spread over lines, so the expected line differs from the
// first one. Sources that fail in their declarations and lack main expect no message about it,
// since generation adds nothing after earlier errors.
TEST_F(ZSLDeclarationSemanticsTest, EveryMessageAtItsLine) {
    // Two host types that scripts cannot declare themselves: the constructor cases get a different
    // message for the one held by reference than for the one held by value.
    registry.RegisterType("Thing", 4, nullptr, ZSL_TYPE_HAS_MEMBERS | ZSL_TYPE_BY_REFERENCE);
    registry.RegisterType("Vec", 12, nullptr, ZSL_TYPE_HAS_MEMBERS | ZSL_TYPE_VALUE);
    // The message lists are complete and ordered. Declaring E twice, for example, gives two
    // messages: the name of a type is first refused as an identifier and then reported as a
    // redefinition.
    struct Case {
        const char *source;
        ZSLMessageList messages;
    } cases[] = {
        {"enum E { A };\nenum E { B };\n",
         {{"error, 'E' illegal identifier", 2}, {"error, enum 'E' redefinition", 2}}},
        {"enum E { A };\nenum F {\n A };\n", {{"error, enum 'A' redefinition", 3}}},
        {"enum E {\n X = Unknown };\n", {{"error, enum 'X' affected with bad value", 2}}},
        {"\nenum float { A };\n",
         {{"error, 'float' illegal identifier", 2}, {"error, enum 'float' redefinition", 2}}},
        {"\nstruct str { int a; };\n",
         {{"error, 'str' illegal identifier", 2}, {"error, struct 'str' redefinition", 2}}},
        {"struct S {\n Foo f; };\n", {{"error, struct 'S', 'Foo' unknow type", 2}}},
        {"struct S {\n int a;\n float a; };\n", {{"error, struct 'S', member 'a' redefinition", 3}}},
        {"struct S {\n int a[NULL]; };\n", {{"error, index must be a constant expression", 2}}},
        {"struct S {\n int a[2.5]; };\n", {{"error, index must be an integer expression", 2}}},
        // Below 0 the members would overlap.
        {"struct S {\n int a[-(1)];\n int b; };\n", {{"cannot allocate an array of constant size -1", 2}}},
        {"\nFoo f() { }\n", {{"error, 'Foo' unknow type", 2}}},
        {"\nvoid g(int a[2]) { }\n", {{"error, parameter 0, can't use array parameter", 2}}},
        {"void f(int a,\n int b = NULL + 1) { }\n",
         {{"error, parameter 1, default value must be a constant expression", 2}}},
        {"void f(int a,\n int b = \"s\") { }\n",
         {{"error, parameter 1, default value, cannot convert from 'str' to 'int'", 2}}},
        // At the line where the parameter list begins.
        {"void f(int a = 1,\n int b) { }\n", {{"error, missing default parameter for parameter 2", 1}}},
        {"void p() { }\nvoid p() { }\n", {{"error, 'p' redefinition", 2}}},
        {"void main() {\n Foo x;\n}\n", {{"error, 'Foo' unknow type", 2}}},
        {"void main() {\n int v[j];\n}\n", {{"error, 'j' undeclared identifier", 2}}},
        {"void main() {\n int n = 2;\n int v[n];\n}\n", {{"error, index must be a constant expression", 3}}},
        {"void main() {\n void v;\n}\n", {{"error, 'v', illegal use of type 'void'", 2}}},
        {"void main() {\n int n(3);\n}\n", {{"error, 'n', there is no 'int' constructor", 2}}},
        {"void main() {\n Thing t(1);\n}\n", {{"error, 't', you can not call 'Thing' constructor", 2}}},
        {"void main() {\n Vec v(1);\n}\n", {{"error, 'Vec' : Only default constructor exist", 2}}},
        {"struct S { int a; };\nvoid q(S s = NULL) { }\nvoid main() { }\n",
         {{"error, 's', you can not make affection in function signature", 2}}},
        {"struct S { int a; };\nvoid r(S s(1)) { }\nvoid main() { }\n",
         {{"error, 's', you can not call constructor in function signature", 2}}},
        {"struct S { int a; };\nextern S es;\nvoid main() { }\n",
         {{"error, externals variables can not be structures", -1}}},
        {"extern int ea[2];\nvoid main() { }\n", {{"error, externals variables can not be arrays", -1}}},
        {"static int x = 1;\nvoid main() { }\n",
         {{"error, 'x', you can not make affection on static global variable", -1}}},
        {"shared int sc(1);\nvoid main() { }\n",
         {{"error, 'sc', there is no 'int' constructor", -1},
          {"error, 'sc', you can not call constructor on shared global variable", -1}}},
    };
    // The cases reuse names such as S, E and f, so nothing that one source declares may survive
    // into the next.
    for (const Case &c : cases) {
        // The result is not looked at; the exact message list is the stronger check. On failure
        // the source is printed to tell the cases apart.
        CompileAll(c.source);
        EXPECT_EQ(c.messages, Messages()) << c.source;
        // Comes after the comparison, so the messages are read while the compilation is still
        // open.
        compiler.EndCompilation();
    }
}

} // namespace
