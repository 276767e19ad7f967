/*
 * Exercises the registry that host code and the compiler fill with types, members, functions and
 * structures. Declarations arrive as C++-like text, which is split into a type name, qualifier
 * flags and an optional default word. Each test starts from the same few types and one
 * enumeration, registers more by name, and reads the result back through lookups. Refused
 * registrations are followed by checks that the earlier state still stands.
 */
#include "script/compiler/tests/ZSLRegistryFixture.h"

#include <clocale>
#include <string>

namespace {

// The types cover the cases that declarations treat differently: one held by reference, two held
// by value, and an enumeration.
class ZSLDeclarationsTest : public ZSLRegistryFixture {
protected:
    void SetUp() override {
        registry.RegisterType("ZM3dEntity", 200, nullptr, ZSL_TYPE_BY_REFERENCE);
        // The third argument is a second name for the same type. Later tests use Vector and
        // YxVector in turn to show that both reach one type.
        registry.RegisterType("YxVector", 12, "Vector", ZSL_TYPE_VALUE);
        registry.RegisterType("XString", 8, nullptr, ZSL_TYPE_VALUE);
        registry.RegisterEnum("Blend");
        registry.RegisterEnumValue("Blend", "BLEND_ADD", 3);
        // Enumeration values are passed as unsigned words. The sign must survive, because a
        // default of BLEND_NEG is expected as -2.0f and not as a huge positive number.
        registry.RegisterEnumValue("Blend", "BLEND_NEG", static_cast<ZMDWORD>(-2));
    }
    // Two separate functions, so that a test can tell from the stored address which registration
    // won. The tests never call them.
    static void Native() {}
    static void Other() {}
    // Registration takes the address of a function pointer, so the pointers need storage of their
    // own. What the registry stores is the function's address read through it.
    void (*m_Native)() = &Native;
    void (*m_Other)() = &Other;
};

} // namespace

TEST_F(ZSLDeclarationsTest, DeclarationTexts) {
    // A pattern that no case expects as a parsed default. If it is still there afterwards, the
    // parser has not written to the holder.
    const ZMDWORD kUntouched = 0xDEADBEEF;
    // The expected type is the name as written, so "Vector& oPos" yields Vector and not YxVector.
    struct Case {
        const char *text;
        const char *type;
        ZMDWORD flags;
        ZMDWORD stored;
    };
    // For a type held by reference the first star says nothing new and only a second one sets the
    // reference flag; for value types a single star or ampersand does. A char pointer becomes str,
    // and void with a star or ampersand becomes ptr. Numeric defaults are float bits, so TRUE is
    // 0x3F800000, which is 1.0f. "0x10" stores 0, because reading stops at the x, and "1e" stores
    // 1.0f.
    const Case cases[] = {
        {"ZM3dEntity** oFloor = NODEFAULT", "ZM3dEntity", ZSL_QUAL_REFERENCE, kUntouched},
        {"ZM3dEntity* iEnt = NODEFAULT", "ZM3dEntity", 0, kUntouched},
        {"ZM3dEntity iEnt", "ZM3dEntity", 0, kUntouched},
        {"ZM3dEntity", "ZM3dEntity", 0, kUntouched},
        {"char * Filename", "str", 0, kUntouched},
        {"char* FileName = NODEFAULT", "str", 0, kUntouched},
        {"char & x", "char", ZSL_QUAL_REFERENCE, kUntouched},
        {"void *Data", "ptr", 0, kUntouched},
        {"const void* iSrc", "ptr", 0, kUntouched},
        {"void& iSrc", "ptr", 0, kUntouched},
        {"float& Angle", "float", ZSL_QUAL_REFERENCE, kUntouched},
        {"Vector& oPos", "Vector", ZSL_QUAL_REFERENCE, kUntouched},
        {"YxVector & oPos", "YxVector", ZSL_QUAL_REFERENCE, kUntouched},
        // No arrays: an array parameter passes its first element's address.
        {"const YxVector boxaxis[4]", "YxVector", ZSL_QUAL_REFERENCE, kUntouched},
        {"Vector corners [8]", "Vector", ZSL_QUAL_REFERENCE, kUntouched},
        {"const Vector v", "Vector", 0, kUntouched},
        {"  const  int const * oQuot", "int", ZSL_QUAL_REFERENCE, kUntouched},
        {"str s", "str", 0, kUntouched},
        {"float iScale = 1.0f", "float", ZSL_QUAL_HAS_DEFAULT, Bits(1.0f)},
        {"float opacity = 0.5f", "float", ZSL_QUAL_HAS_DEFAULT, Bits(0.5f)},
        {"int i = -1", "int", ZSL_QUAL_HAS_DEFAULT, Bits(-1.0f)},
        {"int i=42", "int", ZSL_QUAL_HAS_DEFAULT, Bits(42.0f)},
        {"float f = 2.5e2", "float", ZSL_QUAL_HAS_DEFAULT, Bits(250.0f)},
        {"float f = .25", "float", ZSL_QUAL_HAS_DEFAULT, Bits(0.25f)},
        {"int i = maxint", "int", ZSL_QUAL_HAS_DEFAULT, kUntouched},
        {"ZM3dEntity* e = NULL", "ZM3dEntity", ZSL_QUAL_HAS_DEFAULT, 0},
        {"ZM3dEntity* e = null", "ZM3dEntity", ZSL_QUAL_HAS_DEFAULT, 0},
        {"BOOL b = FALSE", "BOOL", ZSL_QUAL_HAS_DEFAULT, 0},
        {"BOOL b = false", "BOOL", ZSL_QUAL_HAS_DEFAULT, 0},
        {"BOOL b = TRUE", "BOOL", ZSL_QUAL_HAS_DEFAULT, 0x3F800000},
        {"bool b = true", "bool", ZSL_QUAL_HAS_DEFAULT, 0x3F800000},
        {"Blend b = BLEND_ADD", "Blend", ZSL_QUAL_HAS_DEFAULT, Bits(3.0f)},
        {"Blend b = BLEND_NEG", "Blend", ZSL_QUAL_HAS_DEFAULT, Bits(-2.0f)},
        // Only decimal numbers are read; what is no number leaves the word.
        {"int i = 0x10", "int", ZSL_QUAL_HAS_DEFAULT, 0},
        {"float f = inf", "float", ZSL_QUAL_HAS_DEFAULT, kUntouched},
        {"float f = nan", "float", ZSL_QUAL_HAS_DEFAULT, kUntouched},
        {"float f = infinity", "float", ZSL_QUAL_HAS_DEFAULT, kUntouched},
        {"float f = e5", "float", ZSL_QUAL_HAS_DEFAULT, kUntouched},
        {"float f = .", "float", ZSL_QUAL_HAS_DEFAULT, kUntouched},
        {"float f = 1e", "float", ZSL_QUAL_HAS_DEFAULT, Bits(1.0f)},
        {"float f = 1e999", "float", ZSL_QUAL_HAS_DEFAULT, 0x7F800000},
        {"float f = ", "float", ZSL_QUAL_HAS_DEFAULT, kUntouched},
        {"Undeclared* p = 3", "Undeclared", 0, kUntouched},
        {"", "", 0, kUntouched},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Starts from a value that no case expects, so an expected 0 proves that the parser sets
        // the flags itself.
        ZMDWORD flags = 77;
        ZMDWORD stored = kUntouched;
        XString *type = registry.ParseDeclaration(c.text, flags, &stored);
        // Pointers are compared, not texts: the parser has to return the interned string of the
        // name.
        EXPECT_EQ(strings.Intern(c.type), type);
        EXPECT_EQ(c.flags, flags);
        EXPECT_EQ(c.stored, stored);
    }
}

// With nowhere to put the default, the flag is left out too; otherwise a caller would believe in a
// default it never received.
TEST_F(ZSLDeclarationsTest, WithoutHolderNoDefaultIsTaken) {
    ZMDWORD flags;
    EXPECT_EQ(strings.Intern("float"), registry.ParseDeclaration("float iScale = 1.0f", flags, nullptr));
    EXPECT_EQ(0u, flags);
    // A class name at the very end: the character skipped after it is no
    // further than the text's end.
    EXPECT_EQ(strings.Intern("ZM3dEntity"), registry.ParseDeclaration("ZM3dEntity", flags, nullptr));
}

// The text runs from the opening quote to the next one, or to the end if there is none. What
// follows the closing quote is ignored, and an empty pair of quotes still counts as a default.
TEST_F(ZSLDeclarationsTest, QuotedDefaultsAreInternedTexts) {
    struct Case {
        const char *text;
        const char *stored;
    };
    const Case cases[] = {
        {"str s = \"abc\"", "abc"},
        {"str s = \"\"", ""},
        {"str s = \"two words\" trailing", "two words"},
        {"str s = \"unterminated", "unterminated"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        ZMDWORD flags;
        ZMDWORD stored = 0;
        registry.ParseDeclaration(c.text, flags, &stored);
        EXPECT_EQ(ZSL_QUAL_HAS_DEFAULT, flags);
        // The word holds the address of the interned text. Equal texts share one address, so the
        // comparison works without reading the word back as a pointer. The cast compiles only
        // where ZMDWORD is wide enough for a pointer.
        EXPECT_EQ(reinterpret_cast<ZMDWORD>(strings.InternText(c.stored)), stored);
    }
}

TEST_F(ZSLDeclarationsTest, NumbersIgnoreTheProcessLocale) {
    const char *previous = setlocale(LC_NUMERIC, nullptr);
    // The name is copied because a later setlocale call may overwrite the string that the earlier
    // one returned.
    std::string saved = previous ? previous : "C";
    // A locale with a decimal comma, where there is one.
    if (!setlocale(LC_NUMERIC, "de_DE.UTF-8") && !setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma";
    ZMDWORD flags;
    ZMDWORD stored = 0;
    // A conversion that followed the locale would expect a comma, stop at the point and store 2.0f
    // instead of 2.75f.
    registry.ParseDeclaration("float f = 2.75", flags, &stored);
    // The locale belongs to the whole process, so it is put back before the check. The skip above
    // needs no such step, as a failed setlocale changes nothing.
    setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(Bits(2.75f), stored);
}

// Registering through either name adds to the same type, so x and y end up in one list of two
// members.
TEST_F(ZSLDeclarationsTest, Members) {
    EXPECT_TRUE(registry.RegisterMember("Vector", "x", "float x", 0));
    EXPECT_TRUE(registry.RegisterMember("YxVector", "y", "float& y", 4));
    // A member's name is unique within its type, so the different type and offset do not help. An
    // unknown owner and an unknown member type are refused as well.
    EXPECT_FALSE(registry.RegisterMember("Vector", "x", "int x", 8));
    EXPECT_FALSE(registry.RegisterMember("Missing", "z", "float z", 8));
    EXPECT_FALSE(registry.RegisterMember("Vector", "z", "Missing z", 8));
    ZSLType *vector = Type("Vector");
    ASSERT_EQ(2, vector->GetMembers().Size());
    ZSLMember *x = vector->GetMembers()[0];
    EXPECT_STREQ("x", x->GetName()->CStr());
    EXPECT_EQ(Type("float"), x->GetType().type);
    EXPECT_EQ(0u, x->GetType().flags);
    EXPECT_EQ(ZSL_QUAL_REFERENCE, vector->GetMembers()[1]->GetType().flags);
    EXPECT_EQ(4, vector->GetMembers()[1]->GetOffset());
    // Host types keep the size given at registration. Members only describe offsets inside it,
    // whereas adding a member to a script structure makes it grow.
    EXPECT_EQ(12, vector->GetSize());
}

// Overloads of one name are told apart by their parameters alone, and a reference counts as a
// different parameter: int and int& give two functions.
TEST_F(ZSLDeclarationsTest, GlobalFunctionsAndOverloads) {
    EXPECT_TRUE(
        registry.RegisterFunction("Scale", &m_Native, 0, 2, "float", "float iValue", "float iScale = 2"));
    // The return type and the defaults' values make no new overload.
    EXPECT_FALSE(registry.RegisterFunction("Scale", &m_Other, 0, 2, "int", "float a", "float b = 5"));
    EXPECT_TRUE(registry.RegisterFunction("Scale", &m_Other, 0, 1, "void", "int iValue"));
    EXPECT_TRUE(registry.RegisterFunction("Scale", &m_Other, 0, 1, "void", "int& iValue"));
    // A global function with unknown types is still accepted, with the type of id 0 in their
    // place. Members and methods with an unknown type are refused instead.
    EXPECT_TRUE(registry.RegisterFunction("Lost", &m_Other, 7, 2, "Nowhere", "Missing m", "int i = maxint"));
    ZSLOverloadSet *set = registry.FindFunctions(Name("Scale"));
    ASSERT_NE(nullptr, set);
    ASSERT_EQ(3, set->GetFunctions().Size());
    ZSLFunction *first = set->GetFunctions()[0];
    EXPECT_FALSE(first->IsScriptFunction());
    // The refused second registration passed Other, so finding Native here shows that the first
    // entry was not replaced.
    EXPECT_EQ(reinterpret_cast<ZMDWORD>(&Native), first->CodeWord1());
    EXPECT_EQ(Type("float"), first->GetReturnType().type);
    ASSERT_EQ(2, first->GetParameters().Size());
    EXPECT_EQ(0u, first->GetParameters()[0]->flags);
    EXPECT_EQ(ZSL_QUAL_HAS_DEFAULT, first->GetParameters()[1]->flags);
    EXPECT_EQ(Bits(2.0f), first->GetParameters()[1]->extra);
    EXPECT_EQ(reinterpret_cast<ZMDWORD>(&Other), set->GetFunctions()[1]->CodeWord1());
    ZSLFunction *lost = registry.FindFunctions(Name("Lost"))->GetFunctions()[0];
    EXPECT_EQ(0, lost->GetReturnType().type->GetId());
    EXPECT_EQ(0, lost->GetParameters()[0]->type->GetId());
    // The number given after the function pointer is kept unchanged as the second code word.
    EXPECT_EQ(7u, lost->GetCodeWord2());
    // A default that is no number starts from 0.
    EXPECT_EQ(ZSL_QUAL_HAS_DEFAULT, lost->GetParameters()[1]->flags);
    EXPECT_EQ(0u, lost->GetParameters()[1]->extra);
}

// Instance methods, static methods and global functions are kept apart, so the same name with the
// same parameters can exist once as each.
TEST_F(ZSLDeclarationsTest, Methods) {
    EXPECT_TRUE(registry.RegisterMethod("ZM3dEntity", "Move", FALSE, &m_Native, 1, 1, "void", "Vector& iBy"));
    // Refused although the texts differ: YxVector and Vector are the same type, and the return
    // type does not count.
    EXPECT_FALSE(
        registry.RegisterMethod("ZM3dEntity", "Move", FALSE, &m_Other, 1, 1, "int", "YxVector& iBy"));
    EXPECT_TRUE(registry.RegisterMethod("ZM3dEntity", "Move", TRUE, &m_Other, 0, 1, "void", "Vector& iBy"));
    EXPECT_FALSE(registry.RegisterMethod("ZM3dEntity", "Broken", FALSE, &m_Native, 1, 0, "Missing"));
    EXPECT_FALSE(registry.RegisterMethod("Missing", "Move", FALSE, &m_Native, 1, 0, "void"));
    ZSLType *entity = Type("ZM3dEntity");
    // The refusal over the unknown return type must leave no trace, not even an empty overload set
    // under the name.
    EXPECT_FALSE(registry.HasMethod(entity, Name("Broken")));
    EXPECT_TRUE(registry.HasMethod(entity, Name("Move")));
    ZSLOverloadSet *methods = registry.FindMethods(entity, Name("Move"));
    ASSERT_NE(nullptr, methods);
    EXPECT_EQ(1, methods->GetFunctions().Size());
    EXPECT_EQ(1u, methods->GetFunctions()[0]->GetCodeWord2());
    ZSLOverloadSet *statics = registry.FindStaticMethods(entity, Name("Move"));
    ASSERT_NE(nullptr, statics);
    EXPECT_NE(methods, statics);
    // Looking for a global function must not find a method of the same name.
    EXPECT_EQ(nullptr, registry.FindFunctions(Name("Move")));
}

// A constructor is stored as a global function under its own name, and in addition its type
// receives a flag. The flag and the function can therefore succeed or fail separately.
TEST_F(ZSLDeclarationsTest, ConstructorsAndDestructorsKeepTheirFlag) {
    EXPECT_TRUE(registry.RegisterConstructor("Vector", "__newYxVector", &m_Native, 0, 1, "void", "ptr p"));
    // The parameter's name is no part of the signature, so "ptr q" repeats "ptr p".
    EXPECT_FALSE(registry.RegisterConstructor("Vector", "__newYxVector", &m_Other, 0, 1, "void", "ptr q"));
    EXPECT_FALSE(registry.RegisterConstructor("Missing", "__newMissing", &m_Native, 0, 0, "void"));
    // Group 3 was never begun. The failed selection also leaves no group current, which the next
    // registration depends on.
    EXPECT_FALSE(registry.SelectGroup(3));
    // Without a current group the function is refused; the flag stays.
    EXPECT_FALSE(registry.RegisterDestructor("XString", "__destXString", &m_Native, 0, 1, "void", "ptr p"));
    EXPECT_EQ(ZSL_TYPE_HAS_DESTRUCTOR, Type("XString")->GetFlags() & ZSL_TYPE_HAS_DESTRUCTOR);
    EXPECT_EQ(ZSL_TYPE_HAS_CONSTRUCTOR, Type("Vector")->GetFlags() & ZSL_TYPE_HAS_CONSTRUCTOR);
    EXPECT_EQ(0u, Type("Vector")->GetFlags() & ZSL_TYPE_HAS_DESTRUCTOR);
    // The duplicate was refused, so the set still holds a single function.
    EXPECT_EQ(1, registry.FindFunctions(Name("__newYxVector"))->GetFunctions().Size());
}

// Structures are built in two steps, first an empty type and then its members. Each member is
// placed at the current size, which then grows by the member's size.
TEST_F(ZSLDeclarationsTest, Structures) {
    ZSLType *s = registry.RegisterStruct(Name("S"));
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(ZSL_TYPE_HAS_MEMBERS | ZSL_TYPE_VALUE | ZSL_TYPE_STRUCT, s->GetFlags());
    EXPECT_EQ(0, s->GetSize());
    // A structure's name must be new among all types, so both a repeated name and a built-in one
    // give null.
    EXPECT_EQ(nullptr, registry.RegisterStruct(Name("S")));
    EXPECT_EQ(nullptr, registry.RegisterStruct(Name("int")));
    EXPECT_EQ(0, s->ConversionTo(*Type("bool")));

    EXPECT_TRUE(registry.AddStructMember(Name("S"), Name("a"), ZSLQualifiedType(Type("int"), 0)));
    ZSLQualifiedType floats(Type("float"), ZSL_QUAL_ARRAY);
    // The array flag alone gives no length; the dimension list does. Three floats take 12 bytes,
    // so b lies at offset 4 and S ends at 16.
    floats.dimensions.PushBack(3);
    EXPECT_TRUE(registry.AddStructMember(Name("S"), Name("b"), floats));
    EXPECT_FALSE(registry.AddStructMember(Name("S"), Name("a"), ZSLQualifiedType(Type("float"), 0)));
    // A structure that contained itself would have no finite size.
    EXPECT_FALSE(registry.AddStructMember(Name("S"), Name("self"), ZSLQualifiedType(s, 0)));
    EXPECT_FALSE(registry.AddStructMember(Name("Missing"), Name("c"), ZSLQualifiedType(Type("int"), 0)));
    // The three refused members have added nothing: 4 bytes for a and 12 for b.
    EXPECT_EQ(16, s->GetSize());
    ASSERT_EQ(2, s->GetMembers().Size());
    EXPECT_EQ(4, s->GetMembers()[1]->GetOffset());
    EXPECT_EQ(3, s->GetMembers()[1]->GetType().dimensions[0]);
    EXPECT_EQ(ZSL_TYPE_HAS_MEMBERS | ZSL_TYPE_VALUE | ZSL_TYPE_STRUCT, s->GetFlags());

    // A member that needs construction passes its needs on.
    registry.RegisterConstructor("Vector", "__newYxVector", &m_Native, 0, 0, "void");
    ZSLType *t = registry.RegisterStruct(Name("T"));
    EXPECT_TRUE(registry.AddStructMember(Name("T"), Name("s"), ZSLQualifiedType(s, 0)));
    // S needs no construction, so adding it only brings its 16 bytes.
    EXPECT_EQ(16, t->GetSize());
    EXPECT_TRUE(registry.AddStructMember(Name("T"), Name("v"), ZSLQualifiedType(Type("Vector"), 0)));
    // Vector has a constructor but no destructor, so T takes over the first need and not the
    // second.
    EXPECT_EQ(ZSL_TYPE_NEEDS_CONSTRUCTION | ZSL_TYPE_HAS_CONSTRUCTOR,
              t->GetFlags() &
                  (ZSL_TYPE_NEEDS_CONSTRUCTION | ZSL_TYPE_HAS_CONSTRUCTOR | ZSL_TYPE_HAS_DESTRUCTOR));
    EXPECT_TRUE(registry.AddStructMember(Name("T"), Name("e"), ZSLQualifiedType(Type("ZM3dEntity"), 0)));
    // T holds 16 bytes for s and 12 for v. The entity is held by reference and adds only 4, not
    // its own 200, which makes 32.
    EXPECT_EQ(32, t->GetSize());
}

// In a signature array the first element is the return type and the rest are the parameters, so a
// function without parameters still has one element.
TEST_F(ZSLDeclarationsTest, ScriptFunctions) {
    XClassArray<ZSLQualifiedType> intOfFloat;
    intOfFloat.PushBack(ZSLQualifiedType(Type("int"), 0));
    intOfFloat.PushBack(ZSLQualifiedType(Type("float"), 0));
    XClassArray<ZSLQualifiedType> voidOfFloat = intOfFloat;
    voidOfFloat[0] = ZSLQualifiedType(Type("void"), 0);
    XClassArray<ZSLQualifiedType> voidOfNothing;
    voidOfNothing.PushBack(ZSLQualifiedType(Type("void"), 0));

    // Script functions go into the current group and are later found by the group's number and
    // their index, so the group has to be begun first.
    EXPECT_TRUE(registry.BeginGroup(40));
    ZSLFunction *f = registry.RegisterScriptFunction(Name("f"), intOfFloat);
    ASSERT_NE(nullptr, f);
    EXPECT_TRUE(f->IsScriptFunction());
    // The same parameter with another return type makes no new overload. The refusal also uses up
    // no index, so the next function gets 1.
    EXPECT_EQ(nullptr, registry.RegisterScriptFunction(Name("f"), voidOfFloat));
    ZSLFunction *g = registry.RegisterScriptFunction(Name("f"), voidOfNothing);
    ASSERT_NE(nullptr, g);
    EXPECT_EQ(f, registry.GetScriptFunction(40, 0));
    EXPECT_EQ(g, registry.GetScriptFunction(40, 1));
    EXPECT_EQ(nullptr, registry.GetScriptFunction(40, 2));
    // An index outside the group, on either side, and an unknown group give null, so a caller can
    // probe without knowing the count.
    EXPECT_EQ(nullptr, registry.GetScriptFunction(40, -1));
    EXPECT_EQ(nullptr, registry.GetScriptFunction(41, 0));
    EXPECT_EQ(Type("int"), f->GetReturnType().type);
    ASSERT_EQ(1, f->GetParameters().Size());
    EXPECT_EQ(Type("float"), f->GetParameters()[0]->type);

    void *program = nullptr;
    void *code = nullptr;
    static_cast<ZSLScriptFunction *>(f)->GetCode(program, code);
    // A script function exists from its declaration on, but its program and code stay null until
    // SetCode supplies them.
    EXPECT_EQ(nullptr, program);
    int p = 0, c = 0;
    // The addresses of two local integers serve as distinct pointers. They are only compared,
    // which shows that the two are neither swapped nor altered.
    static_cast<ZSLScriptFunction *>(f)->SetCode(&p, &c);
    static_cast<ZSLScriptFunction *>(f)->GetCode(program, code);
    EXPECT_EQ(&p, program);
    EXPECT_EQ(&c, code);
}
