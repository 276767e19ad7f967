/*
 * Checks how declarations made through the manager reach the type registry, and which of them are
 * refused. The tests declare something, look up the result in the registry, and many end by
 * comparing the list of refusals in order and in full. The fixture's constructor supplies the
 * Camera and Vector classes they build on, and remembers how long the refusal list was by then.
 * The function they register is a made-up code word that is stored and read back, not called.
 */
#include "script/manager/tests/ZSLManagerFixture.h"

namespace {

// Derives from the common fixture, whose constructor has to have made the manager already, because
// the one below uses it at once.
class ZSLRegistrationTest : public ZSLManagerFixture {
protected:
    ZSLRegistrationTest() {
        manager->BeginDeclarationGroup();
        // The first name is the one C++ argument texts use, the third is the primary name in the
        // registry. "ZMCamera* camera" therefore resolves to the type "Camera".
        manager->RegisterClass("ZMCamera", 64, "Camera", ZSL_CLASS_ENGINE_OBJECT | ZSL_CLASS_POINTER);
        manager->RegisterClass("YxVector", 12, "Vector", ZSL_CLASS_VALUE);
        // Taken last, so that refusals up to this point stay out of what the tests compare.
        m_Baseline = manager->GetRefusedRegistrations().size();
    }
    // The refusals since the fixture's own declarations.
    std::vector<std::string> Refusals() const {
        const std::vector<std::string> &all = manager->GetRefusedRegistrations();
        // Returns a copy of the tail, so a list taken earlier does not change with later refusals.
        // The cast is there because iterators are moved by a signed distance.
        return std::vector<std::string>(all.begin() + long(m_Baseline), all.end());
    }
    // The parameters of the function: type name, and "&" for a reference.
    static std::vector<std::string> Parameters(ZSLFunction *iFunction) {
        std::vector<std::string> texts;
        for (int i = 0; i < iFunction->GetParameters().Size(); ++i) {
            const ZSLQualifiedType &parameter = *iFunction->GetParameters()[i];
            // The bit test binds tighter than the conditional operator, so the flag is what
            // decides whether "&" is added.
            texts.push_back(std::string(parameter.type->GetName()->CStr()) +
                            (parameter.flags & ZSL_QUAL_REFERENCE ? "&" : ""));
        }
        return texts;
    }

    // Length of the manager's refusal list at the end of the constructor; entries from this index
    // on belong to the test.
    size_t m_Baseline = 0;
    // A recognisable value in place of a real address. The Register calls get the address of this
    // variable and store its first word, while the Declare calls get the value itself; both must
    // end up as 0x1234 in the function.
    ZSLFunctionPointer m_Function = ZSLFunctionPointer(0x1234);
};

TEST_F(ZSLRegistrationTest, TheTextsOfArguments) {
    const struct {
        const char *text;
        const char *type;
        bool reference, hasDefault;
        ZMDWORD value;
    } cases[] = {
        {"char* name", "str", false, false, 0},
        {"void* data", "ptr", false, false, 0},
        {"char& c", "char", true, false, 0},
        {"int& count", "int", true, false, 0},
        {"int* count", "int", true, false, 0},
        {"ZMCamera*cam", "Camera", false, false, 0},
        {"ZMCamera* camera", "Camera", false, false, 0},
        {"ZMCamera *", "Camera", false, false, 0},
        {"int width = NODEFAULT", "int", false, false, 0},
        {"BOOL Clamping = FALSE", "BOOL", false, true, 0},
        {"float iScale = 1.0f", "float", false, true, 0x3F800000},
        {"float opacity = 0.5f", "float", false, true, 0x3F000000},
        {"UnknownType x", "???", false, false, 0},
    };
    // Gives each case a new function name, so that no case is a duplicate or overload of another
    // and entry 0 is the one just registered.
    int probe = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const std::string name = "Probe" + std::to_string(probe++);
        // The number before the return type is the count of argument texts that follow it.
        ASSERT_TRUE(manager->RegisterGlobalFunction(name.c_str(), &m_Function, FALSE, 1, "void", c.text));
        ZSLFunction *function = Overloads(name.c_str())[0];
        const ZSLQualifiedType &parameter = *function->GetParameters()[0];
        EXPECT_STREQ(parameter.type->GetName()->CStr(), c.type);
        EXPECT_EQ((parameter.flags & ZSL_QUAL_REFERENCE) != 0, c.reference);
        EXPECT_EQ((parameter.flags & ZSL_QUAL_HAS_DEFAULT) != 0, c.hasDefault);
        // In rows without a default the value column is just a filler, so it is not compared.
        if (c.hasDefault) {
            EXPECT_EQ(parameter.extra, c.value);
        }
    }
}

TEST_F(ZSLRegistrationTest, AQuotedDefaultIsTheStoredText) {
    ASSERT_TRUE(
        manager->RegisterGlobalFunction("Say", &m_Function, FALSE, 1, "void", "char* text = \"hello\""));
    // The default is a single word, so for a text it holds the address of the characters. That
    // address must be the interned copy's, not that of the argument text, which is only read
    // during registration.
    ZMDWORD value = Overloads("Say")[0]->GetParameters()[0]->extra;
    EXPECT_STREQ(reinterpret_cast<const char *>(value), "hello");
    EXPECT_EQ(reinterpret_cast<const char *>(value), manager->InternString("hello")->CStr());
}

TEST_F(ZSLRegistrationTest, OverloadsAndDuplicates) {
    EXPECT_TRUE(manager->RegisterGlobalFunction("Scale", &m_Function, FALSE, 1, "float", "float f"));
    // Refused although the parameter has another name: overloads are told apart by their parameter
    // types.
    EXPECT_FALSE(manager->RegisterGlobalFunction("Scale", &m_Function, FALSE, 1, "float", "float g"));
    EXPECT_TRUE(manager->RegisterGlobalFunction("Scale", &m_Function, FALSE, 2, "float", "float f", "int n"));
    ASSERT_EQ(Overloads("Scale").size(), 2u);
    EXPECT_EQ(Parameters(Overloads("Scale")[1]), (std::vector<std::string>{"float", "int"}));
    EXPECT_EQ(Code(Overloads("Scale")[0]), 0x1234u) << "the first word of the function variable";
    EXPECT_EQ(Overloads("Scale")[0]->GetCodeWord2(), ZSL_CALL_WORD_PLAIN);
    // The refused duplicate must leave one entry and must not have become a third overload, as the
    // count above shows.
    EXPECT_EQ(Refusals(), std::vector<std::string>{"RegisterGlobalFunction Scale"});
}

// Names starting with "__new" or "__dest" are tied to a type: "__newYxMemoryMappedFile" belongs to
// the type "MemoryMappedFile", and without such a type the function is refused. Success also marks
// the type as having a constructor or a destructor. Constructors may be overloaded, here with none
// and with three parameters.
TEST_F(ZSLRegistrationTest, ConstructorsNeedADeclaredType) {
    EXPECT_FALSE(manager->RegisterGlobalFunction("__newYxUndeclared", &m_Function, FALSE, 0, "void"));
    EXPECT_TRUE(manager->RegisterGlobalFunction("__newYxMemoryMappedFile", &m_Function, FALSE, 0, "void"));
    EXPECT_TRUE(manager->RegisterGlobalFunction("__newYxMemoryMappedFile", &m_Function, FALSE, 3, "void",
                                                "float x", "float y", "float z"));
    EXPECT_TRUE(manager->RegisterGlobalFunction("__destYxMemoryMappedFile", &m_Function, FALSE, 0, "void"));
    const ZSLType *vector = Registry().GetType("MemoryMappedFile");
    EXPECT_TRUE(vector->GetFlags() & ZSL_TYPE_HAS_CONSTRUCTOR);
    EXPECT_TRUE(vector->GetFlags() & ZSL_TYPE_HAS_DESTRUCTOR);
    EXPECT_EQ(Overloads("__newYxMemoryMappedFile").size(), 2u);
    // A single leading underscore has no special meaning, so this is an ordinary function and
    // needs no type.
    EXPECT_TRUE(manager->RegisterGlobalFunction("_helper", &m_Function, FALSE, 0, "int"));
    EXPECT_EQ(Refusals(), std::vector<std::string>{"RegisterGlobalFunction __newYxUndeclared"});
}

TEST_F(ZSLRegistrationTest, StaticAndInstanceMethodsOfOneName) {
    EXPECT_TRUE(
        manager->RegisterMethod("Camera", "Cast", TRUE, &m_Function, FALSE, 1, "ZMCamera*", "void* p"));
    EXPECT_TRUE(manager->RegisterMethod("Camera", "Cast", FALSE, &m_Function, TRUE, 0, "ZMCamera*"));
    // Differs from the method before it in its return type alone, which is not enough for an
    // overload. The next two fail for an unknown class and an unknown return type; an unknown
    // return type refuses the method, whereas an unknown parameter type does not refuse a
    // function.
    EXPECT_FALSE(manager->RegisterMethod("Camera", "Cast", FALSE, &m_Function, TRUE, 0, "int"));
    EXPECT_FALSE(manager->RegisterMethod("Nothing", "Cast", FALSE, &m_Function, TRUE, 0, "int"));
    EXPECT_FALSE(manager->RegisterMethod("Camera", "Bad", FALSE, &m_Function, TRUE, 0, "Unknown"));
    const ZSLType *camera = Registry().GetType("Camera");
    // Static and instance methods are kept in separate sets, so one name can serve both without a
    // clash, and a lookup has to ask for the right kind.
    ZSLOverloadSet *statics = Registry().FindStaticMethods(camera, XString("Cast"));
    ZSLOverloadSet *methods = Registry().FindMethods(camera, XString("Cast"));
    ASSERT_NE(statics, nullptr);
    ASSERT_NE(methods, nullptr);
    EXPECT_NE(statics, methods);
    // The second code word records how the function is to be called: plainly for a static method,
    // with an object for an instance method.
    EXPECT_EQ(statics->GetFunctions()[0]->GetCodeWord2(), ZSL_CALL_WORD_PLAIN);
    EXPECT_EQ(methods->GetFunctions()[0]->GetCodeWord2(), ZSL_CALL_WORD_METHOD);
    EXPECT_EQ(Refusals(),
              (std::vector<std::string>{"RegisterMethod Camera::Cast", "RegisterMethod Nothing::Cast",
                                        "RegisterMethod Camera::Bad"}));
}

TEST_F(ZSLRegistrationTest, TypesBasesMembersEnumsAndConstants) {
    EXPECT_FALSE(manager->RegisterClass("Other", 4, "Camera", ZSL_CLASS_POINTER)) << "primary name taken";
    EXPECT_TRUE(manager->RegisterClass("ZMSpotCamera", 80, "SpotCamera", ZSL_CLASS_POINTER));
    EXPECT_TRUE(manager->RegisterBaseClasses("SpotCamera", "Camera", nullptr));
    // The list of bases ends with nullptr. One unknown base is enough to refuse the call, even
    // with a known one after it, and the log names the class and that base.
    EXPECT_FALSE(manager->RegisterBaseClasses("SpotCamera", "Missing", "Camera", nullptr));
    EXPECT_TRUE(manager->RegisterTypedef("ZMCOUNT", "int", nullptr));
    EXPECT_FALSE(manager->RegisterTypedef("ZMCOUNT", "int", nullptr));
    EXPECT_TRUE(manager->RegisterMember("MemoryMappedFile", "x", "float", 0));
    EXPECT_FALSE(manager->RegisterMember("MemoryMappedFile", "x", "float", 0));
    EXPECT_TRUE(manager->RegisterEnum("ZM_MODE"));
    // Enumerations share their names with the other types, so the name of a built-in type is
    // taken.
    EXPECT_FALSE(manager->RegisterEnum("int"));
    EXPECT_TRUE(manager->RegisterEnumValue("ZM_MODE", "ZM_ON", 1));
    EXPECT_TRUE(manager->RegisterEnum("ZM_OTHER"));
    EXPECT_FALSE(manager->RegisterEnumValue("ZM_OTHER", "ZM_ON", 2)) << "one table of value names";
    EXPECT_FALSE(manager->RegisterEnumValue("ZM_NONE", "ZM_OFF", 0));
    // The second argument selects the type, as the lookups below show: 3 gives float and 1 gives
    // int. The value is passed as a raw word, here the bits of 0.5f.
    EXPECT_TRUE(manager->RegisterConstant("half", 3, 0x3F000000));
    EXPECT_TRUE(manager->RegisterConstant("half", 0, 7)) << "always TRUE, the constant unchanged";
    EXPECT_TRUE(manager->RegisterConstant("seven", 1, 7));
    ZSLConstant *half = Registry().FindConstant("half");
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->GetValue(), 0x3F000000u);
    EXPECT_EQ(half->GetType(), Registry().GetType("float"));
    EXPECT_EQ(Registry().FindConstant("seven")->GetType(), Registry().GetType("int"));
    // The repeated constant is missing from this list, since it reports success. For a member the
    // log gives the member's name without its class.
    EXPECT_EQ(Refusals(),
              (std::vector<std::string>{"RegisterClass Other", "RegisterBaseClasses SpotCamera Missing",
                                        "RegisterTypedef ZMCOUNT", "RegisterMember x", "RegisterEnum int",
                                        "RegisterEnumValue ZM_ON", "RegisterEnumValue ZM_OFF"}));
}

// Two tables, GUID to type and type to GUID, must stay mirror images of each other. Mapping the
// first GUID to Vector therefore drops Camera's entry, and mapping the second GUID to Vector drops
// the first GUID's entry. A missing type is nullptr, a missing GUID is the default-constructed
// one.
TEST_F(ZSLRegistrationTest, ParameterTypeMappings) {
    const ZMGUID guid(0x11, 0x22), other(0x33, 0x44);
    EXPECT_TRUE(manager->MapTypeToParameterGuid(guid, "Camera"));
    EXPECT_EQ(manager->GetTypeFromParameterGuid(guid), Registry().GetType("Camera"));
    EXPECT_EQ(manager->GetParameterGuidFromTypeName("Camera"), guid);
    EXPECT_EQ(manager->GetParameterGuidFromTypeName("ZMCamera"), ZMGUID()) << "primary names only";
    EXPECT_FALSE(manager->MapTypeToParameterGuid(other, "Nothing"));
    // A later mapping of the same key replaces the value, in both tables.
    EXPECT_TRUE(manager->MapTypeToParameterGuid(guid, "Vector"));
    EXPECT_EQ(manager->GetTypeFromParameterGuid(guid), Registry().GetType("Vector"));
    EXPECT_EQ(manager->GetParameterGuidFromTypeName("Camera"), ZMGUID());
    EXPECT_TRUE(manager->MapTypeToParameterGuid(other, "Vector"));
    EXPECT_EQ(manager->GetTypeFromParameterGuid(guid), nullptr);
    EXPECT_EQ(manager->GetParameterGuidFromType(Registry().GetType("Vector")), other);
    EXPECT_EQ(manager->UnmapParameterGuid(other), 0);
    EXPECT_EQ(manager->GetTypeFromParameterGuid(other), nullptr);
    EXPECT_EQ(manager->GetParameterGuidFromTypeName("Vector"), ZMGUID());
    // Removing a GUID that is no longer mapped gives the same result as removing one that is, so
    // the return value does not tell whether there was anything to remove.
    EXPECT_EQ(manager->UnmapParameterGuid(other), 0);
    EXPECT_EQ(Refusals(), std::vector<std::string>{"MapTypeToParameterGuid Nothing"});
}

TEST_F(ZSLRegistrationTest, TypeCategories) {
    manager->RegisterClass("XString", 8, "String", ZSL_CLASS_VALUE);
    manager->RegisterClass("XObjectPointerArray", 12, "ObjectArray",
                           ZSL_CLASS_VALUE | ZSL_CLASS_OBJECT_ARRAY);
    // String was declared with the same flag as Vector and still gets a category of its own, so
    // the class flags alone do not settle the result.
    EXPECT_EQ(manager->GetTypeCategory(Registry().GetType("String")), 3);
    EXPECT_EQ(manager->GetTypeCategory(Registry().GetType("Camera")), 2);
    EXPECT_EQ(manager->GetTypeCategory(Registry().GetType("ObjectArray")), 1);
    EXPECT_EQ(manager->GetTypeCategory(Registry().GetType("Vector")), 0);
    EXPECT_EQ(manager->GetTypeCategory(Registry().GetType("int")), 0);
}

TEST_F(ZSLRegistrationTest, MakeIdentifier) {
    // Characters that are not allowed are replaced one for one, so "2 fast" keeps its length and
    // becomes "__fast", with its leading digit replaced as well. A name already taken by a type or
    // a keyword gets an underscore in front and grows by one. The text is edited in place, and the
    // result tells whether it changed.
    const struct {
        const char *text, *identifier;
        bool changed;
    } cases[] = {
        {"speed", "speed", false},        {"_speed2", "_speed2", false}, {"2 fast", "__fast", true},
        {"Max Speed", "Max_Speed", true}, {"Vector", "_Vector", true},   {"while", "_while", true},
        {"a-b.c", "a_b_c", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        XString text(c.text);
        EXPECT_EQ(manager->MakeIdentifier(text) != 0, c.changed);
        EXPECT_STREQ(text.CStr(), c.identifier);
    }
}

// Exercises the second set of operations, which take one text or an array where the Register calls
// take separate arguments. They must lead to the same entries in the registry.
TEST_F(ZSLRegistrationTest, TheDeclarationOperationsReachTheRegistry) {
    const char *const arguments[] = {"int key", "float* stamp = NULL"};
    EXPECT_TRUE(manager->OpenDeclarationGroup());
    EXPECT_TRUE(manager->DeclareTypeAlias("Key", "int"));
    EXPECT_TRUE(manager->DeclareClass("DX5InputManager", 40, nullptr, ZSL_CLASS_POINTER));
    // The base is given by its C++ name, yet the entry found below is the type Camera.
    EXPECT_TRUE(
        manager->DeclareClass("ZMVideo", 80, "ZMCamera", ZSL_CLASS_POINTER | ZSL_CLASS_ENGINE_OBJECT));
    // Type and name arrive in one text and have to be split; the last argument is the offset in
    // bytes.
    EXPECT_TRUE(manager->DeclareMember("Vector", "float m_Duration", 4));
    EXPECT_TRUE(
        manager->DeclareMethod("DX5InputManager", "IsKeyDown", FALSE, m_Function, TRUE, 2, "int", arguments));
    EXPECT_TRUE(manager->DeclareGlobalFunction("GetGuid", m_Function, "int", 0, nullptr));
    EXPECT_TRUE(manager->DeclareEnum("ZM_VIDEO_STATE"));
    EXPECT_TRUE(manager->DeclareEnumValue("ZM_VIDEO_STATE", "ZM_VIDEO_PLAYING", 4));
    EXPECT_TRUE(manager->BindParameterType(ZMGUID(5, 6), "Key"));
    // Checked before the lookups, so that a declaration that was refused is named here and not
    // just missed later.
    EXPECT_EQ(Refusals(), std::vector<std::string>{});

    const ZSLType *input = Registry().GetType("DX5InputManager");
    ZSLOverloadSet *methods = Registry().FindMethods(input, XString("IsKeyDown"));
    ASSERT_NE(methods, nullptr);
    ZSLFunction *method = methods->GetFunctions()[0];
    EXPECT_EQ(Parameters(method), (std::vector<std::string>{"int", "float&"}));
    EXPECT_EQ(method->GetCodeWord2(), ZSL_CALL_WORD_METHOD) << "a thiscall thunk, never a slot";
    EXPECT_EQ(Code(method), 0x1234u);
    const ZSLType *video = Registry().GetType("ZMVideo");
    ASSERT_EQ(video->GetBaseTypes().Size(), 1);
    EXPECT_EQ(video->GetBaseTypes()[0], Registry().GetType("Camera"));
    ZSLMember *member = Registry().FindMember(Registry().GetType("Vector"), XString("m_Duration"));
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->GetOffset(), 4);
    EXPECT_EQ(Registry().FindEnumValue("ZM_VIDEO_PLAYING")->GetValue(), 4u);
    EXPECT_EQ(Overloads("GetGuid").size(), 1u);
}

} // namespace
