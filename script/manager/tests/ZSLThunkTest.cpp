/*
 * Binds the methods of a small C++ class to the script manager through thunks and checks that
 * calls reach the right override with exact results. The fixture registers the classes and methods
 * once per test, and the tests then call a thunk from C++, from word code, from hand-written
 * machine code and from compiled scripts. Objects, floats and addresses all travel as 32-bit
 * words. Calls on a null or wrong object, exceptions and processor faults have to end the run with
 * a report and leave the manager able to run again.
 */
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMEngine.h"
#include "engine/core/ZMGroup.h"
#include "script/manager/tests/ZSLManagerFixture.h"

#include <stdexcept>

namespace {

struct Vec {
    float x, y, z;
};

// The base versions give results unlike those of Square, so a returned value shows which one ran:
// Sides, for instance, is 0 here and 4 there.
class Shape {
public:
    virtual ~Shape() = default;
    virtual int Sides() const { return 0; }
    virtual float Area(float iScale) const { return iScale; }
    // The result is three floats, too large for a register, so the caller has to supply storage
    // for it.
    virtual Vec Corner(const Vec &iAt, int iIndex) const { return {iAt.x, iAt.y, float(iIndex)}; }
    // Integers and floats alternate so that each has to be passed in its own form; the base
    // version merely adds them up, giving 15 for 1, 2.5, 3, 4.5, 5.
    virtual int Mix(int iA, float iB, int iC, float iD, int iE) const {
        return iA + int(iB) + iC + int(iD) + iE;
    }
    // Zero returns normally and any other code throws, so one method serves both the failing call
    // and the good call after it.
    virtual void Fail(int iCode) {
        if (iCode)
            throw std::runtime_error("no shape " + std::to_string(iCode));
    }
    bool IsRound(bool iStrict) const { return !iStrict; }
    // A negative char shows whether the result is sign-extended to a whole word: -3 has to arrive
    // as 0xFFFFFFFD, not 0xFD.
    char Initial() const { return char(-3); }
    // XString has a destructor, so this result is built in storage given by the caller, who must
    // destroy it.
    XString Name() const { return XString("shape"); }
};

class Square : public Shape {
public:
    int Sides() const override { return 4; }
    // Dividing by three rarely comes out even, so the result's bits depend on the rounding and a
    // difference in precision can show.
    float Area(float iScale) const override { return iScale * iScale / 3.0f; }
    Vec Corner(const Vec &iAt, int iIndex) const override {
        return {iAt.x + iIndex, iAt.y - iIndex, iAt.z * 2};
    }
    // Each argument gets its own decimal place, so a swapped or shifted one changes the total: 1,
    // 2.5, 3, 4.5, 5 give 10000 + 2500 + 300 + 45 + 5 = 12850.
    int Mix(int iA, float iB, int iC, float iD, int iE) const override {
        return iA * 10000 + int(iB * 1000) + iC * 100 + int(iD * 10) + iE;
    }
};

// A method that a binding supplies as a function of the object.
int TwiceTheSides(const Shape *iShape, int iPlus) {
    // The virtual call shows that the real object arrives: with iPlus 5, a Square gives 2 * 4 + 5
    // = 13 and a plain Shape gives 5.
    return 2 * iShape->Sides() + iPlus;
}

// The x87 control word holds the precision, rounding and exception masks. The instruction stores
// 16 bits to memory, hence the short and the memory operand.
unsigned short ReadControlWord() {
    unsigned short word = 0;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}

// With thiscall the object goes in ecx and the callee removes the stack arguments. A thunk's
// address is called as such a plain function, not as a C++ member pointer.
typedef int(__attribute__((thiscall)) * IntMethod)(const Shape *);

class ZSLThunkTest : public ZSLManagerFixture {
protected:
    // The classes are registered before the methods that name them as owner, parameter or result.
    // XString is known to scripts as "String", the name that the result of Name has to use.
    ZSLThunkTest() {
        manager->BeginDeclarationGroup();
        manager->RegisterClass("Shape", int(sizeof(Shape)), nullptr, ZSL_CLASS_POINTER);
        manager->RegisterClass("Vec", int(sizeof(Vec)), nullptr, ZSL_CLASS_VALUE);
        manager->RegisterClass("XString", int(sizeof(XString)), "String", ZSL_CLASS_VALUE);
        Method("Sides", ZSLMethodThunk<&Shape::Sides>(), 0, "int");
        Method("Area", ZSLMethodThunk<&Shape::Area>(), 1, "float", "float iScale");
        Method("Corner", ZSLMethodThunk<&Shape::Corner>(), 2, "Vec", "Vec& iAt", "int iIndex");
        Method("Mix", ZSLMethodThunk<&Shape::Mix>(), 5, "int", "int a", "float b", "int c", "float d",
               "int e");
        Method("Fail", ZSLMethodThunk<&Shape::Fail>(), 1, "void", "int iCode");
        Method("IsRound", ZSLMethodThunk<&Shape::IsRound>(), 1, "bool", "bool iStrict");
        Method("Initial", ZSLMethodThunk<&Shape::Initial>(), 0, "char");
        Method("Name", ZSLMethodThunk<&Shape::Name>(), 0, "String");
        Method("TwiceTheSides", ZSLMethodThunk<&TwiceTheSides>(), 1, "int", "int iPlus");
        ZSLFunctionPointer control = ZSLGlobalThunk<&ReadControlWord>();
        manager->RegisterGlobalFunction("ControlWord", &control, FALSE, 0, "int");
        // A change in what the fixture registers can alter this count. EXPECT is used because
        // gtest's fatal assertions cannot be used in a constructor.
        EXPECT_EQ(ZSLRefusalsButDuplicateAccessors(*manager).size(), 3u)
            << "only the class still to come, the second scene object and the string type, declared already";
    }
    // iCount has to equal the number of parameter texts that follow: Mix passes 5 and five texts,
    // Sides passes 0 and none.
    template <typename... Texts>
    void Method(const char *iName, ZSLFunctionPointer iThunk, int iCount, const char *iResult,
                Texts... iTexts) {
        EXPECT_TRUE(
            manager->RegisterMethod("Shape", iName, FALSE, &iThunk, TRUE, iCount, iResult, iTexts...));
    }
    // Takes the first overload, which is enough while each name here is bound once. The word
    // returned is the thunk's address, or 0 when the name is unknown.
    ZMDWORD MethodCode(const char *iName) {
        ZSLOverloadSet *set = Registry().FindMethods(Registry().GetType("Shape"), XString(iName));
        return set ? set->GetFunctions()[0]->CodeWord1() : 0;
    }
    // The operation has to match the kind of result: plain for void, the INT form for whole words
    // and addresses, the FLOAT form for floats.
    ZMDWORD CallMethod(ZMDWORD iOperation, const char *iName, const void *iObject,
                       const std::vector<ZMDWORD> &iArgs, ZMDWORD *oResult = nullptr) {
        return CallBound(iOperation, MethodCode(iName), iArgs, iObject, oResult);
    }

    // Used as the object of the calls; it has to outlive them, since the scripts hold just its
    // address.
    Square square;
};

TEST_F(ZSLThunkTest, FromCppThroughTheRegisteredAddress) {
    IntMethod sides = reinterpret_cast<IntMethod>(MethodCode("Sides"));
    Shape shape;
    EXPECT_EQ(sides(&square), 4) << "the override of the object's class";
    EXPECT_EQ(sides(&shape), 0);
    // The same call inside a run ends the run with a report. Here there is no run to end, so it
    // returns zero and, as the last check shows, writes nothing to the console.
    EXPECT_EQ(sides(nullptr), 0) << "outside a run a null object gives zero";
    auto name = reinterpret_cast<XString *(__attribute__((thiscall)) *)(const Shape *, XString *)>(
        MethodCode("Name"));
    // Raw storage, because the thunk constructs the string in it; a real XString here would be
    // constructed twice. For the same reason the destructor is called by hand below.
    alignas(XString) unsigned char storage[sizeof(XString)];
    XString *text = name(&square, reinterpret_cast<XString *>(storage));
    EXPECT_EQ(text, reinterpret_cast<XString *>(storage)) << "the storage's address comes back";
    EXPECT_STREQ(text->CStr(), "shape");
    text->~XString();
    EXPECT_EQ(Context().GetConsoleTexts(), std::vector<std::string>{});
}

TEST_F(ZSLThunkTest, FromWordCodeTheOverrideRuns) {
    ZMDWORD result = 0;
    ASSERT_EQ(CallMethod(ZSLOP_NATIVE_STD_METHOD_INT, "Sides", &square, {}, &result), ZSL_STATE_HALTED);
    EXPECT_EQ(result, 4u);
    // The same thunk is used for a plain Shape, so the choice of override is made by the object at
    // each call and not fixed at registration.
    Shape shape;
    ASSERT_EQ(CallMethod(ZSLOP_NATIVE_STD_METHOD_INT, "Sides", &shape, {}, &result), ZSL_STATE_HALTED);
    EXPECT_EQ(result, 0u);
}

TEST_F(ZSLThunkTest, FloatValueAndFiveArgumentResultsAreExact) {
    // The squares are not exact in single precision, and 1e-20 squared is about 1e-40, below the
    // smallest normal float, so a subnormal result is covered too.
    const float scales[] = {3.7f, -0.1f, 1e-20f, 12345.678f};
    for (float scale : scales) {
        ZMDWORD bits = 0;
        ASSERT_EQ(CallMethod(ZSLOP_NATIVE_STD_METHOD_FLOAT, "Area", &square, {Word(scale)}, &bits),
                  ZSL_STATE_HALTED);
        // Compares bit patterns, not values, so a difference in the last place fails.
        EXPECT_EQ(bits, Word(square.Area(scale))) << scale;
    }
    // The result's storage is the explicit first argument.
    Vec at{1.5f, -2.25f, 7.0f};
    // The storage lies in the program's own data, and its address has to come back as the result,
    // which is why the call uses the INT operation. For index 3 the corner is (4.5, -5.25, 14).
    Vec *out = reinterpret_cast<Vec *>(Data(100));
    ZMDWORD address = 0;
    ASSERT_EQ(
        CallMethod(ZSLOP_NATIVE_STD_METHOD_INT, "Corner", &square, {Word(out), Word(&at), Word(3)}, &address),
        ZSL_STATE_HALTED);
    EXPECT_EQ(address, Word(out));
    Vec expected = square.Corner(at, 3);
    EXPECT_EQ(std::vector<float>({out->x, out->y, out->z}),
              std::vector<float>({expected.x, expected.y, expected.z}));
    ZMDWORD mixed = 0;
    ASSERT_EQ(CallMethod(ZSLOP_NATIVE_STD_METHOD_INT, "Mix", &square,
                         {Word(1), Word(2.5f), Word(3), Word(4.5f), Word(5)}, &mixed),
              ZSL_STATE_HALTED);
    EXPECT_EQ(int(mixed), square.Mix(1, 2.5f, 3, 4.5f, 5));
}

TEST_F(ZSLThunkTest, NarrowResultsAndArgumentsAreWholeWords) {
    // Starts with all bits set, so a thunk that wrote just the low byte would leave 0xFFFFFF00 and
    // fail.
    ZMDWORD result = 0xFFFFFFFF;
    // The low byte of 0x100 is zero, so a thunk that read one byte would see false. Read as a
    // whole word it is true, and IsRound then gives false.
    ASSERT_EQ(CallMethod(ZSLOP_NATIVE_STD_METHOD_INT, "IsRound", &square, {0x100}, &result),
              ZSL_STATE_HALTED);
    EXPECT_EQ(result, 0u) << "any non-zero word is true";
    ASSERT_EQ(CallMethod(ZSLOP_NATIVE_STD_METHOD_INT, "IsRound", &square, {0}, &result), ZSL_STATE_HALTED);
    EXPECT_EQ(result, 1u) << "true widened to one whole word";
    ASSERT_EQ(CallMethod(ZSLOP_NATIVE_STD_METHOD_INT, "Initial", &square, {}, &result), ZSL_STATE_HALTED);
    EXPECT_EQ(int(result), -3);
}

TEST_F(ZSLThunkTest, ThunksRunUnderTheDefaultControlWord) {
    // The function reads the word while it is being called through its thunk, so this is the
    // setting that bound C++ code runs under.
    EXPECT_EQ(CallInt("ControlWord", {}), 0x037F) << "64-bit mantissa, round to nearest, all faults masked";
}

TEST_F(ZSLThunkTest, ACallOnANullObjectEndsTheRun) {
    EXPECT_EQ(CallMethod(ZSLOP_NATIVE_STD_METHOD_INT, "Sides", nullptr, {}), ZSL_STATE_CALL_FAILED);
    EXPECT_EQ(Context().GetConsoleTexts(),
              std::vector<std::string>{"ZSL Script 'Test Script' : Shape::Sides called on a null object"});
    // A good call straight after the failed one shows that the error state does not carry over
    // into the next run.
    ZMDWORD result = 0;
    EXPECT_EQ(CallMethod(ZSLOP_NATIVE_STD_METHOD_INT, "Sides", &square, {}, &result), ZSL_STATE_HALTED)
        << "the engine goes on";
    EXPECT_EQ(result, 4u);
}

TEST_F(ZSLThunkTest, AnExceptionInAThunkEndsTheRun) {
    // The exception must not travel through the running script: it stops at the thunk, and its
    // text follows "failed:" in the report.
    EXPECT_EQ(CallMethod(ZSLOP_NATIVE_STD_METHOD, "Fail", &square, {7}), ZSL_STATE_CALL_FAILED);
    EXPECT_EQ(Context().GetConsoleTexts(),
              std::vector<std::string>{"ZSL Script 'Test Script' : Shape::Fail failed: no shape 7"});
    EXPECT_EQ(CallMethod(ZSLOP_NATIVE_STD_METHOD, "Fail", &square, {0}), ZSL_STATE_HALTED);
}

TEST_F(ZSLThunkTest, ACallOnAnObjectOfAnotherClassEndsTheRun) {
    ZSLFunctionPointer count = ZSLMethodThunk<&ZMGroup::GetObjectCount>();
    manager->RegisterClass("ZMGroup", int(sizeof(ZMGroup)), "Group",
                           ZSL_CLASS_POINTER | ZSL_CLASS_ENGINE_OBJECT);
    // The core-class binder has bound the method with this thunk already, by
    // the engine class name that the report gives.
    ASSERT_FALSE(manager->RegisterMethod("Group", "GetObjectCount", FALSE, &count, TRUE, 0, "int"));
    // The classes and their hierarchy are set up before the objects are made, because the outcome
    // depends on the class that each object reports.
    ZMRegisterCoreClasses();
    ZMUpdateClassHierarchy();
    ZMObject *group = Context().CreateObject(ZMCID_GROUP, "group");
    ZMObject *scene = Context().CreateObject(ZMCID_SCENE, "scene");
    ASSERT_NE(group, nullptr);
    ASSERT_NE(scene, nullptr);
    ZSLOverloadSet *set = Registry().FindMethods(Registry().GetType("Group"), XString("GetObjectCount"));
    ZMDWORD code = set->GetFunctions()[0]->CodeWord1();
    // Preset to 99, so the 0 expected for an empty group has to have been written by the call.
    ZMDWORD result = 99;
    EXPECT_EQ(CallBound(ZSLOP_NATIVE_STD_METHOD_INT, code, {}, group, &result), ZSL_STATE_HALTED);
    EXPECT_EQ(result, 0u);
    // A scene is a valid engine object but not a group, so it is refused by its class, and the
    // report names that class.
    EXPECT_EQ(CallBound(ZSLOP_NATIVE_STD_METHOD_INT, code, {}, scene), ZSL_STATE_CALL_FAILED);
    EXPECT_EQ(Context().GetConsoleTexts(),
              std::vector<std::string>{
                  std::string("ZSL Script 'Test Script' : ZMGroup::GetObjectCount called on a ") +
                  ZMClassIDToString(ZMCID_SCENE)});
    Context().DestroyObject(group);
    Context().DestroyObject(scene);
}

TEST_F(ZSLThunkTest, MachineCodeCallsThunksAndAFailureEndsItsRun) {
    // As compiled code calls a method: the argument pushed, the object in
    // ecx, the thunk removes its argument; the result onto the operand stack.
    auto code = [](const void *iObject, ZMDWORD iThunk) {
        // mov edi,[ecx+8]; push ecx (the machine); mov ecx,object
        std::vector<unsigned char> bytes = {0x8B, 0x79, 0x08, 0x51, 0xB9};
        // The address goes in lowest byte first, as x86 expects it: 0x12345678 becomes 78 56 34
        // 12.
        for (int i = 0; i < 4; ++i)
            bytes.push_back((Word(iObject) >> (8 * i)) & 0xFF);
        bytes.push_back(0xB8); // mov eax,thunk
        for (int i = 0; i < 4; ++i)
            bytes.push_back((iThunk >> (8 * i)) & 0xFF);
        // call eax; pop ecx; the result onto the operand stack; ret
        const unsigned char tail[] = {0xFF, 0xD0, 0x59, 0x89, 0x07, 0x83, 0xC7, 0x04, 0xC3};
        bytes.insert(bytes.end(), tail, tail + sizeof tail);
        return bytes;
    };
    for (const Shape *object : {static_cast<const Shape *>(&square), static_cast<const Shape *>(nullptr)}) {
        std::vector<unsigned char> bytes = code(object, MethodCode("Sides"));
        program.ClearCode();
        // The program also gets a word-code halt, yet the machine code is what runs: a good run
        // ends as RUNNING here, where the halt would have given HALTED.
        program.EmitWord(ZSLOperationWord(ZSLOP_HALT, 0));
        program.SetMachineCode(bytes.data(), int(bytes.size()));
        ZMDWORD state = manager->RunProgram(&program, "Native");
        if (object) {
            EXPECT_EQ(state, ZSL_STATE_RUNNING);
            const ZSLMachine *machine = manager->GetMachine();
            // Exactly one word must be on the operand stack, the thunk's result. More or fewer
            // would mean that the code and the machine disagree about the stack top.
            ASSERT_EQ(machine->GetStackTop() - machine->GetStackBase(), 1);
            EXPECT_EQ(machine->GetStackBase()[0], 4u);
        } else {
            EXPECT_EQ(state, ZSL_STATE_CALL_FAILED);
        }
    }
    // The console is not cleared between the two objects, so this also shows that the good call
    // reported nothing.
    EXPECT_EQ(Context().GetConsoleTexts(),
              std::vector<std::string>{"ZSL Script 'Native' : Shape::Sides called on a null object"});
}

TEST_F(ZSLThunkTest, FaultsOfMachineCodeEndTheRun) {
    // The last case faults with values still on the x87 stack, so it also checks that
    // floating-point state is put back after a fault.
    const struct {
        std::vector<unsigned char> code;
        const char *fault;
    } cases[] = {
        {{0xA1, 0x00, 0x00, 0x00, 0x00, 0xC3}, "memory access fault"},    // mov eax,[0]
        {{0x31, 0xC9, 0x31, 0xD2, 0xF7, 0xF1, 0xC3}, "arithmetic fault"}, // div by ecx = 0
        {{0x0F, 0x0B}, "illegal instruction"},                            // ud2
        {{0xD9, 0xE8, 0xD9, 0xE8, 0x8B, 0x05, 0, 0, 0, 0, 0xC3},
         "memory access fault"}, // values left on the x87
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        Context().ClearConsole();
        program.ClearCode();
        program.EmitWord(ZSLOperationWord(ZSLOP_HALT, 0));
        program.SetMachineCode(c.code.data(), int(c.code.size()));
        EXPECT_EQ(manager->RunProgram(&program, "Faulty"), ZSL_STATE_FAULT);
        ASSERT_EQ(Context().GetConsoleTexts().size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this tests a prefix;
        // the address after "0x" differs from run to run.
        EXPECT_EQ(Context().GetConsoleTexts()[0].rfind(
                      std::string("ZSL Script 'Faulty' : ") + c.fault + " at 0x", 0),
                  0u)
            << Context().GetConsoleTexts()[0];
        // Read directly from the test, not through a thunk, to check the setting that the fault
        // left for the host.
        EXPECT_EQ(ReadControlWord(), 0x037F);
        // Takes the faulty code out, so that it cannot run again in the call that follows.
        program.SetMachineCode(nullptr, 0);
        EXPECT_EQ(CallInt("ControlWord", {}), 0x037F) << "the engine goes on";
    }
}

// Scripts compiled from source, as word code and as machine code.
class ZSLCompiledThunkTest : public ZSLThunkTest {
protected:
    // The offsets follow the order of Vec's three 4-byte floats; reordering the struct means
    // changing them here as well.
    ZSLCompiledThunkTest() {
        for (const auto &[name, offset] : {std::pair<const char *, int>{"x", 0}, {"y", 4}, {"z", 8}})
            EXPECT_TRUE(manager->RegisterMember("Vec", name, "float", offset));
    }
    // FALSE compiles to word code and TRUE to machine code. Tests loop over both, so the two have
    // to give the same results.
    static constexpr BOOL kModes[] = {FALSE, TRUE};
    static const char *ModeName(BOOL iRelease) { return iRelease ? "machine code" : "word code"; }
};

TEST_F(ZSLCompiledThunkTest, ScriptsCallTheOverrideWithExactResults) {
    const std::string source = "void main() {\n Vec at;\n at.x = 1.5;\n at.y = -2.25;\n at.z = 7.0;\n"
                               " sides = s.Sides();\n area = s.Area(3.7);\n Vec c = s.Corner(at, 3);\n"
                               " cx = c.x;\n cy = c.y;\n cz = c.z;\n mix = s.Mix(1, 2.5, 3, 4.5, 5);\n"
                               " cw = ControlWord();\n}\n";
    // Computed by calling C++ directly with the values that the script assigns, so the constants
    // in the source text and here must be kept equal.
    const Vec corner = square.Corner(Vec{1.5f, -2.25f, 7.0f}, 3);
    for (BOOL release : kModes) {
        SCOPED_TRACE(ModeName(release));
        std::string messages;
        ASSERT_TRUE(CompileScript(source, release,
                                  {{"s", "Shape"},
                                   {"sides", "int"},
                                   {"area", "float"},
                                   {"cx", "float"},
                                   {"cy", "float"},
                                   {"cz", "float"},
                                   {"mix", "int"},
                                   {"cw", "int"}},
                                  &messages))
            << messages;
        // The address is taken as a Shape before it becomes a word, because a word carries no type
        // and the thunk will treat it as a Shape.
        ASSERT_EQ(RunScript({{"s", Word(static_cast<Shape *>(&square))}}), ZSL_STATE_HALTED);
        EXPECT_EQ(*HostWord("sides"), 4u) << "the override of the object's class";
        EXPECT_EQ(*HostWord("area"), Word(square.Area(3.7f)));
        EXPECT_EQ(std::vector<ZMDWORD>({*HostWord("cx"), *HostWord("cy"), *HostWord("cz")}),
                  std::vector<ZMDWORD>({Word(corner.x), Word(corner.y), Word(corner.z)}));
        EXPECT_EQ(int(*HostWord("mix")), square.Mix(1, 2.5f, 3, 4.5f, 5));
        EXPECT_EQ(*HostWord("cw"), 0x037Fu) << "thunks run under the engine's control word";
    }
    EXPECT_EQ(Context().GetConsoleTexts(), std::vector<std::string>{});
}

TEST_F(ZSLCompiledThunkTest, ACallOnANullObjectEndsTheRunTheEngineGoesOn) {
    for (BOOL release : kModes) {
        SCOPED_TRACE(ModeName(release));
        Context().ClearConsole();
        // The two assignments around the call show where the run stops: n has to stay 1, so
        // neither the failed call's result nor the 2 is stored.
        ASSERT_TRUE(CompileScript("void main() {\n n = 1;\n n = s.Sides();\n n = 2;\n}\n", release,
                                  {{"s", "Shape"}, {"n", "int"}}));
        EXPECT_EQ(RunScript(), ZSL_STATE_CALL_FAILED);
        EXPECT_EQ(*HostWord("n"), 1u) << "the run ended at the call";
        EXPECT_EQ(
            Context().GetConsoleTexts(),
            std::vector<std::string>{"ZSL Script 'Test Script' : Shape::Sides called on a null object"});
        EXPECT_EQ(ReadControlWord(), 0x037F);
        // The program just compiled is run again without recompiling, this time with an object,
        // and now gets as far as n = 2.
        ASSERT_EQ(RunScript({{"s", Word(static_cast<Shape *>(&square))}}), ZSL_STATE_HALTED);
        EXPECT_EQ(*HostWord("n"), 2u);
    }
}

TEST_F(ZSLCompiledThunkTest, ACallOnAnObjectOfAnotherClassEndsTheRun) {
    ZSLFunctionPointer count = ZSLMethodThunk<&ZMGroup::GetObjectCount>();
    manager->RegisterClass("ZMGroup", int(sizeof(ZMGroup)), "Group",
                           ZSL_CLASS_POINTER | ZSL_CLASS_ENGINE_OBJECT);
    // The core-class binder has bound the method with this thunk already, by
    // the engine class name that the report gives.
    ASSERT_FALSE(manager->RegisterMethod("Group", "GetObjectCount", FALSE, &count, TRUE, 0, "int"));
    ZMRegisterCoreClasses();
    ZMUpdateClassHierarchy();
    ZMObject *group = Context().CreateObject(ZMCID_GROUP, "group");
    ZMObject *scene = Context().CreateObject(ZMCID_SCENE, "scene");
    for (BOOL release : kModes) {
        SCOPED_TRACE(ModeName(release));
        Context().ClearConsole();
        // Adding 7 makes the good case visible: an empty group gives 0 + 7 = 7, which shows that
        // the script went on with the result after the call.
        ASSERT_TRUE(CompileScript("void main() {\n n = g.GetObjectCount() + 7;\n}\n", release,
                                  {{"g", "Group"}, {"n", "int"}}));
        // The scene is tried first, so the good run with the group also shows that the refusal
        // left the compiled script usable.
        EXPECT_EQ(RunScript({{"g", Word(scene)}}), ZSL_STATE_CALL_FAILED);
        EXPECT_EQ(Context().GetConsoleTexts(),
                  std::vector<std::string>{
                      std::string("ZSL Script 'Test Script' : ZMGroup::GetObjectCount called on a ") +
                      ZMClassIDToString(ZMCID_SCENE)});
        ASSERT_EQ(RunScript({{"g", Word(group)}}), ZSL_STATE_HALTED);
        EXPECT_EQ(*HostWord("n"), 7u);
    }
    Context().DestroyObject(group);
    Context().DestroyObject(scene);
}

TEST_F(ZSLThunkTest, AFunctionOfTheObjectIsCalledAsAMethod) {
    ZMDWORD result = 0;
    ASSERT_EQ(CallMethod(ZSLOP_NATIVE_STD_METHOD_INT, "TwiceTheSides", &square, {5}, &result),
              ZSL_STATE_HALTED);
    EXPECT_EQ(result, 13u) << "the override of the object's class";
    Shape shape;
    ASSERT_EQ(CallMethod(ZSLOP_NATIVE_STD_METHOD_INT, "TwiceTheSides", &shape, {5}, &result),
              ZSL_STATE_HALTED);
    EXPECT_EQ(result, 5u);
    // The null check covers bound functions as well as real methods; TwiceTheSides itself does not
    // check its object.
    EXPECT_EQ(CallMethod(ZSLOP_NATIVE_STD_METHOD_INT, "TwiceTheSides", nullptr, {5}), ZSL_STATE_CALL_FAILED);
}

} // namespace
