// Calls of script and bound functions, members and indexing, run in debug
// mode against what the same code gives in C++, and their messages at
// their lines.

#include "ZSLScriptFixture.h"

#include <bit>
#include <cstdint>

namespace {

// v, plus 10 for a float output given, which gets v, and 100 for an int
// output given, which gets v too.
__attribute__((force_align_arg_pointer)) int NativeOutputs(int v, float *f, int *i) {
    // The result shows which outputs arrived: 3 with both gives 3 + 10 + 100 = 113.
    int result = v;
    if (f) {
        *f = float(v);
        result += 10;
    }
    if (i) {
        *i = v;
        result += 100;
    }
    return result;
}

// Appends the tag 1 and both arguments to the shared log. Every logging callee here has its own
// tag, 1 to 6, so the log shows which ones ran, in what order and with what values.
__attribute__((force_align_arg_pointer)) int NativeAdd(int a, int b) {
    ZSLBoundCallLog::words.insert(ZSLBoundCallLog::words.end(), {1, ZMDWORD(a), ZMDWORD(b)});
    return a + b;
}

// The argument is logged as its bit pattern, so that no precision is lost by turning it into an
// integer.
__attribute__((force_align_arg_pointer)) float NativeHalf(float a) {
    ZSLBoundCallLog::words.insert(ZSLBoundCallLog::words.end(), {2, std::bit_cast<ZMDWORD>(a)});
    return a / 2.0f;
}

// An object of class C, whose bases A (8 bytes) and B (12 bytes) lie one
// after the other; its methods are bound through thunks that take the
// object in ecx and remove their arguments.
struct ZSLTestObject {
    // Words 0 and 1 are the A part, words 2 to 4 the B part, and word 5 is C's own, 24 bytes in
    // all. The registered sizes have to agree with this.
    int words[6] = {7, 0, 0, 0, 0, 0};
};

[[gnu::thiscall, gnu::force_align_arg_pointer]] int ThunkGet(ZSLTestObject *self) {
    return self->words[0];
}
// Returns the object address it was given, which makes visible any adjustment from the whole
// object to a base part.
[[gnu::thiscall, gnu::force_align_arg_pointer]] int ThunkWhere(void *self) {
    return static_cast<int>(reinterpret_cast<intptr_t>(self));
}
// Adds into word 5, past both bases, and keeps the sum in the object. Results therefore depend on
// earlier calls, and a second run needs a fresh object.
[[gnu::thiscall, gnu::force_align_arg_pointer]] int ThunkAdd(ZSLTestObject *self, int a) {
    ZSLBoundCallLog::words.insert(ZSLBoundCallLog::words.end(), {3, ZMDWORD(a)});
    return self->words[5] += a;
}
[[gnu::thiscall, gnu::force_align_arg_pointer]] float ThunkScale(ZSLTestObject *, float f) {
    return f * 2.0f;
}
__attribute__((force_align_arg_pointer)) int StaticTwice(int a) {
    return 2 * a;
}

[[gnu::thiscall, gnu::force_align_arg_pointer]] int ThunkPlus(ZSLTestObject *self, int a) {
    return self->words[0] + a;
}
// The index is not checked, so scripts must stay within 0 to 5.
[[gnu::thiscall, gnu::force_align_arg_pointer]] int ThunkAt(ZSLTestObject *self, int i) {
    return self->words[i];
}
__attribute__((force_align_arg_pointer)) int FunctionEqual(ZSLTestObject *object, int a) {
    return object->words[0] == a;
}

// The members are registered at offsets 0 and 4, which must match this layout.
struct ZSLPair {
    int a, b;
};
// A value-type result goes into the room whose address comes first.
__attribute__((force_align_arg_pointer)) ZSLPair *MakePair(ZSLPair *result, int a, int b) {
    result->a = a;
    result->b = b;
    return result;
}

// A value passed to a bound function arrives as its words.
__attribute__((force_align_arg_pointer)) int SumPair(int a, int b, int c) {
    // Each argument lands in its own decimal digit, so swapped or shifted words change the result:
    // the pair 3, 4 with 9 gives 349.
    return a * 100 + b * 10 + c;
}

// A class whose own "=" and "==" are not those of its bytes.
struct ZSLTag {
    int value;
};
// The added 100 shows that this function ran: a plain copy of 3 would leave 3, this one leaves
// 103.
[[gnu::thiscall, gnu::force_align_arg_pointer]] int TagAssign(ZSLTag *self, ZSLTag *other) {
    self->value = other->value + 100;
    return 0;
}
// Compares the last digit only, so a copy made by TagAssign still equals its source (3 and 103)
// although their bytes differ.
[[gnu::thiscall, gnu::force_align_arg_pointer]] int TagEqual(ZSLTag *self, ZSLTag *other) {
    return self->value % 10 == other->value % 10;
}

// A value type whose constructors and destructor count their calls.
struct ZSLCounted {
    int value;
    // Neither constructor sets this word, so its content must not be relied on. It makes an array
    // element two words long.
    int unused;
};
// Shared by all objects of the type and set to 0 only in RegisterCounted. They go on counting in
// later runs, so a test checks them before it runs its script again.
int g_Constructed = 0, g_Destroyed = 0, g_DestroyedSum = 0;

// A default-built object holds 1, so it adds exactly 1 to g_DestroyedSum unless the script changes
// it.
__attribute__((force_align_arg_pointer)) void Construct(ZSLCounted *self) {
    ++g_Constructed;
    ZSLBoundCallLog::words.push_back(4);
    self->value = 1;
}
__attribute__((force_align_arg_pointer)) void ConstructWith(ZSLCounted *self, int value) {
    ++g_Constructed;
    ZSLBoundCallLog::words.insert(ZSLBoundCallLog::words.end(), {5, ZMDWORD(value)});
    self->value = value;
}
// Reads the value at the moment of destruction, so an object overwritten too early or destroyed at
// a wrong address shows up in the sum and not just in the count.
__attribute__((force_align_arg_pointer)) void Destroy(ZSLCounted *self) {
    ++g_Destroyed;
    ZSLBoundCallLog::words.insert(ZSLBoundCallLog::words.end(), {6, ZMDWORD(self->value)});
    g_DestroyedSum += self->value;
}

// Adds to the script fixture the bound types these tests share and keeps the last source in
// source_, so that a test can check the results of a debug run first and then have the same source
// run in both modes.
class ZSLCallSemanticsTest : public ZSLScriptFixture {
protected:
    void Hosts() {
        Host("a");
        Host("b");
        Host("c");
    }
    // Runs the script in debug mode; the script is kept for the run in both
    // modes.
    void RunScript(const char *iSource) {
        source_ = iSource;
        // ASSERT leaves only this helper when it fails; the calling test goes on and its later
        // checks may fail as a consequence.
        ASSERT_TRUE(CompileAll(iSource)) << iSource << MessagesText();
        ASSERT_EQ(ZSL_STATE_HALTED, Run()) << iSource;
    }
    // "Counted", whose constructors and destructor count their calls, the
    // counters set to 0.
    void RegisterCounted() {
        // Registration takes the address of the function pointer, not the function itself. The
        // pointers are static so that this address stays good after the helper returns.
        static void (*const construct)(ZSLCounted *) = Construct;
        static void (*const constructWith)(ZSLCounted *, int) = ConstructWith;
        static void (*const destroy)(ZSLCounted *) = Destroy;
        g_Constructed = g_Destroyed = g_DestroyedSum = 0;
        registry.RegisterType("Counted", sizeof(ZSLCounted), nullptr,
                              ZSL_TYPE_HAS_MEMBERS | ZSL_TYPE_VALUE | ZSL_TYPE_NEEDS_CONSTRUCTION);
        registry.RegisterMember("Counted", "value", "int value", 0);
        registry.RegisterConstructor("Counted", "__newCounted", &construct, 0, 0, "void");
        registry.RegisterConstructor("Counted", "__newCounted", &constructWith, 0, 1, "void", "int value");
        registry.RegisterDestructor("Counted", "__destCounted", &destroy, 0, 0, "void");
    }
    // "Tag", whose "=" and "==" are its own methods.
    void RegisterTag() {
        static int (*const assign)(ZSLTag *, ZSLTag *) __attribute__((thiscall)) = TagAssign;
        static int (*const equal)(ZSLTag *, ZSLTag *) __attribute__((thiscall)) = TagEqual;
        registry.RegisterType("Tag", sizeof(ZSLTag), nullptr,
                              ZSL_TYPE_HAS_MEMBERS | ZSL_TYPE_VALUE | ZSL_TYPE_NEEDS_CONSTRUCTION);
        registry.RegisterMember("Tag", "value", "int value", 0);
        // The parameter is declared as a plain Tag, yet both functions take a pointer: the other
        // operand reaches them as an address, unlike the pair whose words are passed to SumPair.
        registry.RegisterMethod("Tag", "=", FALSE, &assign, 1, 1, "int", "Tag t");
        registry.RegisterMethod("Tag", "==", FALSE, &equal, 1, 1, "int", "Tag t");
    }
    // iWords gives host variables their starting words, such as an object's address. iReset puts
    // back what a run changes outside the machine, so that both modes start alike.
    void ExpectSameInBothModes(const WordList &iWords = {}, const std::function<void()> &iReset = {}) {
        ZSLScriptFixture::ExpectSameInBothModes(source_, iWords, iReset);
    }

    // Has to be set, by RunScript or directly, before ExpectSameInBothModes is called.
    std::string source_;
};

TEST_F(ZSLCallSemanticsTest, ScriptFunctionsCallEachOther) {
    Hosts();
    RunScript("int fact(int n) {\n if (n <= 1) return 1;\n return n * fact(n - 1);\n}\n"
              "int f(int x, int y = 5) { return x * 10 + y; }\n"
              "void main() {\n a = fact(6);\n b = f(1);\n c = f(1, 2);\n}\n");
    EXPECT_EQ(720, Int("a"));
    // The left-out y takes its default 5, so 1 * 10 + 5 is 15.
    EXPECT_EQ(15, Int("b"));
    EXPECT_EQ(12, Int("c"));
    ExpectSameInBothModes();
}

TEST_F(ZSLCallSemanticsTest, ArgumentsHoldingCallsArePushedFirst) {
    Hosts();
    // zero's local lies where add's first argument would have been stored.
    RunScript("int add(int x, int y) { int t = x + y; return t; }\n"
              "int zero() { int z = 7; z = 0; return z; }\n"
              "void main() {\n int keep = 100;\n a = add(add(1, 2), add(3, 4));\n b = add(5, zero());\n"
              " c = keep + add(keep, 1);\n}\n");
    EXPECT_EQ(10, Int("a"));
    // Had the 5 been stored before zero() ran, zero's local would have overwritten it.
    EXPECT_EQ(5, Int("b"));
    // keep has to survive the calls in both places where it is read: 100 + (100 + 1).
    EXPECT_EQ(201, Int("c"));
    ExpectSameInBothModes();
}

TEST_F(ZSLCallSemanticsTest, BoundFunctionsAreCalledWithTheirArguments) {
    static int (*const add)(int, int) = NativeAdd;
    static float (*const half)(float) = NativeHalf;
    registry.RegisterFunction("Add", &add, 0, 2, "int", "int a", "int b");
    registry.RegisterFunction("Half", &half, 0, 1, "float", "float a");
    Hosts();
    Host("f", "float");
    // The inner Add gives 7 and the outer 9; the int 5 is converted for the float parameter of
    // Half. The last call drops its result, which the stack check below would notice if it were
    // left behind.
    RunScript("void main() {\n a = Add(2, Add(3, 4));\n f = Half(5);\n Add(1, 1);\n}\n");
    EXPECT_EQ(9, Int("a"));
    EXPECT_EQ(2.5f, Float("f"));
    EXPECT_EQ(machine.GetStackBase(), machine.GetStackTop());
    ExpectSameInBothModes();
}

// Outputs left out arrive as no address, so the bound function writes none.
TEST_F(ZSLCallSemanticsTest, OutputsLeftOutArriveAsNull) {
    static int (*const outputs)(int, float *, int *) = NativeOutputs;
    // A pointer and a reference parameter can both default to NULL. The script passes the plain
    // variables f and b, and the function receives their addresses.
    registry.RegisterFunction("Outputs", &outputs, 0, 3, "int", "int v = NODEFAULT", "float* f = NULL",
                              "int& i = NULL");
    Hosts();
    Host("f", "float");
    // The second call writes 2 into f and returns 12 for b. The third writes 3 into both f and b
    // and returns 113, so b ends as 3 and not as 12.
    RunScript("void main() {\n f = 5;\n a = Outputs(1);\n b = Outputs(2, f);\n c = Outputs(3, f, b);\n}\n");
    EXPECT_EQ(1, Int("a")) << "neither output given";
    EXPECT_EQ(113, Int("c"));
    EXPECT_EQ(3.0f, Float("f"));
    EXPECT_EQ(3, Int("b")) << "written through the int output";
    ExpectSameInBothModes();
}

// A call without the argument passes the value the default's name stands for.
TEST_F(ZSLCallSemanticsTest, AnEnumerationDefaultPassesItsValue) {
    static int (*const add)(int, int) = NativeAdd;
    registry.RegisterEnum("Mode");
    registry.RegisterEnumValue("Mode", "MODE_TWO", 2);
    // The function is NativeAdd, which takes two ints, so Pick(40) gives 40 + 2 only if the value
    // registered for MODE_TWO is what gets passed.
    registry.RegisterFunction("Pick", &add, 0, 2, "int", "int a = NODEFAULT", "Mode m = MODE_TWO");
    Hosts();
    RunScript("void main() {\n a = Pick(40);\n}\n");
    EXPECT_EQ(42, Int("a"));
    ExpectSameInBothModes();
}

TEST_F(ZSLCallSemanticsTest, MethodsAndStaticMethodsOfBoundClasses) {
    static int (*const get)(ZSLTestObject *) __attribute__((thiscall)) = ThunkGet;
    static int (*const where)(void *) __attribute__((thiscall)) = ThunkWhere;
    static int (*const add)(ZSLTestObject *, int) __attribute__((thiscall)) = ThunkAdd;
    static float (*const scale)(ZSLTestObject *, float) __attribute__((thiscall)) = ThunkScale;
    static int (*const twice)(int) = StaticTwice;
    for (const auto &[name, size] : {std::pair<const char *, int>{"A", 8}, {"B", 12}, {"C", 24}})
        registry.RegisterType(name, size, nullptr, ZSL_TYPE_HAS_MEMBERS | ZSL_TYPE_BY_REFERENCE);
    // The order matters: A first puts B at offset 8, the position "Where" is expected to report.
    registry.AddBaseTypes("C", "A", "B", nullptr);
    registry.RegisterMethod("A", "Get", FALSE, &get, 1, 0, "int");
    registry.RegisterMethod("B", "Where", FALSE, &where, 1, 0, "int");
    registry.RegisterMethod("C", "Add", FALSE, &add, 1, 1, "int", "int a");
    registry.RegisterMethod("C", "Scale", FALSE, &scale, 1, 1, "float", "float f");
    registry.RegisterMethod("C", "Twice", TRUE, &twice, 0, 1, "int", "int a");
    Hosts();
    Host("d");
    Host("f", "float");
    Host("o", "C");
    // Word 5 of the object goes 5, 10, 11 over the three Add calls, and Get reads the 7 in word 0,
    // so b is 10 + 7. The static Twice is called through the class name and needs no object.
    source_ = "void main() {\n a = o.Add(5);\n b = o.Add(a) + o.Get();\n c = o.Where();\n"
              " d = C.Twice(21);\n f = o.Scale(1.25);\n o.Add(1);\n}\n";
    // Compiled and run separately instead of through RunScript, because the run needs the object's
    // address in "o".
    ASSERT_TRUE(CompileAll(source_.c_str())) << MessagesText();
    ZSLTestObject object;
    const ZMDWORD address = static_cast<ZMDWORD>(reinterpret_cast<intptr_t>(&object));
    ASSERT_EQ(ZSL_STATE_HALTED, Run({{"o", address}}));
    EXPECT_EQ(5, Int("a"));
    EXPECT_EQ(17, Int("b"));
    // B's method receives the address of the object's B part.
    EXPECT_EQ(address + 8, Word("c"));
    EXPECT_EQ(42, Int("d"));
    EXPECT_EQ(2.5f, Float("f"));
    EXPECT_EQ(11, object.words[5]);
    EXPECT_EQ(machine.GetStackBase(), machine.GetStackTop());
    // The Add calls accumulate in the object, so it is rebuilt for each run; otherwise the second
    // mode would start from 11.
    ExpectSameInBothModes({{"o", address}}, [&] { object = ZSLTestObject(); });
    EXPECT_EQ(11, object.words[5]);

    const std::pair<const char *, const char *> faults[] = {
        {"o.Nope();", "error, 'Nope' : is not a member of 'C'"},
        {"C.Nope();", "error, 'Nope' : is not a static member of 'C'"},
        {"o.Add(1, 2);", "error, 'Add' : method does not take 2 parameters"},
        {"o.Add(\"s\");", "error, parameter 1 of 'Add', cannot convert from 'str' to 'int'"},
        {"nobody.Add(1);", "error, 'nobody' undeclared identifier"},
    };
    for (const auto &[statement, message] : faults) {
        Host("o", "C");
        const std::string source = std::string("void main() {\n ") + statement + "\n}\n";
        EXPECT_FALSE(CompileAll(source.c_str()));
        EXPECT_EQ((ZSLMessageList{{message, 2}}), Messages()) << statement;
        compiler.EndCompilation();
    }
}

TEST_F(ZSLCallSemanticsTest, VariablesAreConstructedWhereDeclaredAndDestroyedWhenTheirScopeEnds) {
    RegisterCounted();
    Hosts();
    RunScript("struct Holder { int n; Counted c; Counted d[3]; };\n"
              "void f() { Counted x; }\n"
              "int g(int k) { Counted y; if (k > 0) return k; return 0; }\n"
              "void main() {\n Counted one;\n Counted five(5);\n Counted four[4];\n Holder h;\n int i;\n"
              " for (i = 0; i < 3; i++) { Counted inLoop; if (i == 1) break; }\n"
              " f();\n a = g(2) + g(0);\n}\n");
    // In order: one, five, the array of four, the Holder with 1 + 3 members, two loop passes, one
    // call of f and two of g. The break in the second pass and the early return in g must still
    // destroy their variables, or the next check fails.
    EXPECT_EQ(1 + 1 + 4 + 4 + 2 + 1 + 2, g_Constructed);
    EXPECT_EQ(g_Constructed, g_Destroyed);
    // All 15 objects hold 1 except five, which holds 5: 15 - 1 + 5 = 19.
    EXPECT_EQ(g_Constructed - 1 + 5, g_DestroyedSum);
    EXPECT_EQ(2, Int("a"));
    EXPECT_EQ(machine.GetStackBase(), machine.GetStackTop());
    ExpectSameInBothModes();
}

// Shared and static variables of such types are the store's: built once when
// declared, not at each run, and they keep their values from run to run.
TEST_F(ZSLCallSemanticsTest, SharedAndStaticVariablesOfConstructedTypesLiveInTheStore) {
    RegisterCounted();
    Hosts();
    Host("c2");
    ASSERT_TRUE(CompileAll(
        "shared Counted counter;\nstatic Counted pair[2];\n"
        "void main() {\n counter.value = counter.value + 1;\n pair[1].value = pair[1].value + 10;\n"
        " a = counter.value;\n b = pair[1].value;\n c2 = pair[0].value;\n}\n"))
        << MessagesText();
    // Checked before the first run: the counter and the two elements of pair are built during
    // compilation.
    EXPECT_EQ(3, g_Constructed);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(ZSL_STATE_HALTED, machine.Run(&program));
        // Both variables start at 1 and keep growing: the counter reaches 2 and then 3, pair[1]
        // reaches 11 and then 21.
        EXPECT_EQ(1 + run, Int("a"));
        EXPECT_EQ(1 + 10 * run, Int("b"));
        EXPECT_EQ(1, Int("c2"));
    }
    EXPECT_EQ(3, g_Constructed);
    EXPECT_EQ(0, g_Destroyed);
    // Destroys the three stored objects with the values they have reached, 3, 21 and 1, and builds
    // them again, which brings the constructions to 6.
    store.Reinitialise();
    EXPECT_EQ(3, g_Destroyed);
    EXPECT_EQ(3 + 21 + 1, g_DestroyedSum);
    EXPECT_EQ(6, g_Constructed);
}

TEST_F(ZSLCallSemanticsTest, OperatorsOfClassesCallTheirMethodsOrFunctions) {
    static int (*const plus)(ZSLTestObject *, int) __attribute__((thiscall)) = ThunkPlus;
    static int (*const at)(ZSLTestObject *, int) __attribute__((thiscall)) = ThunkAt;
    static int (*const equal)(ZSLTestObject *, int) = FunctionEqual;
    registry.RegisterType("Money", sizeof(ZSLTestObject), nullptr,
                          ZSL_TYPE_HAS_MEMBERS | ZSL_TYPE_BY_REFERENCE);
    registry.RegisterMethod("Money", "+", FALSE, &plus, 1, 1, "int", "int a");
    registry.RegisterMethod("Money", "[]", FALSE, &at, 1, 1, "int", "int i");
    // "==" is a free function whose first parameter is the object, while "+" and "[]" are methods;
    // the script uses all three in the same operator form.
    registry.RegisterFunction("==", &equal, 0, 2, "int", "Money m", "int a");
    Hosts();
    Host("m", "Money");
    source_ = "void main() {\n a = m + 5;\n b = m[2] * 10 + m[1];\n c = (m == 7) + (m == 8) * 10;\n}\n";
    ASSERT_TRUE(CompileAll(source_.c_str())) << MessagesText();
    ZSLTestObject object;
    object.words[1] = 4;
    object.words[2] = 3;
    ASSERT_EQ(ZSL_STATE_HALTED, Run({{"m", static_cast<ZMDWORD>(reinterpret_cast<intptr_t>(&object))}}));
    EXPECT_EQ(12, Int("a"));
    EXPECT_EQ(34, Int("b"));
    // The object's word 0 is 7, so the first comparison gives 1 and the second 0.
    EXPECT_EQ(1, Int("c"));
    EXPECT_EQ(machine.GetStackBase(), machine.GetStackTop());
    ExpectSameInBothModes({{"m", static_cast<ZMDWORD>(reinterpret_cast<intptr_t>(&object))}});
}

TEST_F(ZSLCallSemanticsTest, ValueResultsOfBoundFunctionsGoThroughATemporary) {
    static ZSLPair *(*const make)(ZSLPair *, int, int) = MakePair;
    registry.RegisterType("Pair", sizeof(ZSLPair), nullptr, ZSL_TYPE_HAS_MEMBERS | ZSL_TYPE_VALUE);
    registry.RegisterMember("Pair", "a", "int a", 0);
    registry.RegisterMember("Pair", "b", "int b", 4);
    // Declared with two parameters although the native function takes three: the address of the
    // room for the result is passed ahead of them.
    registry.RegisterFunction("MakePair", &make, 0, 2, "Pair", "int a", "int b");
    Hosts();
    static int (*const sum)(int, int, int) = SumPair;
    // Here the count is two and the function takes three ints, because the Pair arrives as its two
    // words, followed by c.
    registry.RegisterFunction("SumPair", &sum, 0, 2, "int", "Pair p", "int c");
    RunScript("void main() {\n Pair p;\n int k = 2;\n p = MakePair(3, k + 2);\n a = p.a * 10 + p.b;\n"
              " b = MakePair(5, 6).b + MakePair(7, 8).a;\n c = SumPair(p, 9);\n}\n");
    EXPECT_EQ(34, Int("a"));
    // Two results are used in one expression, 6 from the first and 7 from the second, so the
    // second call must not spoil what was read from the first.
    EXPECT_EQ(13, Int("b"));
    EXPECT_EQ(349, Int("c"));
    EXPECT_EQ(machine.GetStackBase(), machine.GetStackTop());
    ExpectSameInBothModes();
}

TEST_F(ZSLCallSemanticsTest, StructuresAssignAndCompareMemberByMember) {
    RegisterTag();
    Hosts();
    Host("d");
    Host("e");
    // Mixes plain words, a float, an array and a nested Tag in one structure, so that assignment
    // and comparison have to switch between plain copying and the Tag's own methods.
    RunScript("struct In { Tag t; int k; };\nstruct W { int n; In in; float f; int big[3]; };\n"
              "void main() {\n W x, y;\n x.n = 1;\n x.in.t.value = 3;\n x.in.k = 4;\n x.f = 2.5;\n"
              " x.big[2] = 7;\n y = x;\n a = y.n + y.in.k * 10 + y.big[2] * 100;\n b = y.in.t.value;\n"
              " c = (x == y) + (x != y) * 10;\n y.big[1] = 5;\n d = (x == y) + (x != y) * 10;\n"
              " y.big[1] = 0;\n y.in.t.value = 4;\n e = (x == y) + (x != y) * 10;\n}\n");
    EXPECT_EQ(1 + 40 + 700, Int("a"));
    // The member's own "=" and "==".
    EXPECT_EQ(103, Int("b"));
    // The units digit is "==" and the tens digit "!=": 1 means equal, 10 means different, and 0 or
    // 11 would mean that the two operators contradict each other.
    EXPECT_EQ(1, Int("c"));
    EXPECT_EQ(10, Int("d"));
    // The Tag now ends in 4 against 3 in x, so its own "==" makes the whole structure differ.
    EXPECT_EQ(10, Int("e"));
    EXPECT_EQ(machine.GetStackBase(), machine.GetStackTop());
    ExpectSameInBothModes();
}

// Arrays of such members, last or not, and arrays of structures holding
// them: a failing element leaves the operand stack as it found it.
TEST_F(ZSLCallSemanticsTest, ArrayMembersOfStructuresUseTheirElementsOperators) {
    RegisterTag();
    for (const char *name : {"a", "b", "c", "d", "e", "f", "g", "h"})
        Host(name);
    // First has its Tag array before another member, Last has it at the end, and Outer reaches its
    // Tags through an array of structures. Values are packed in steps of 1000, so that each
    // element can be read off the result.
    RunScript("struct First { Tag tags[3]; int k; };\nstruct Last { int k; Tag tags[2]; };\n"
              "struct In { Tag t; int k; };\nstruct Outer { int n; In ins[2]; };\n"
              "void main() {\n First x, y;\n x.tags[0].value = 1;\n x.tags[1].value = 2;\n"
              " x.tags[2].value = 3;\n x.k = 4;\n y = x;\n"
              " a = y.tags[0].value + y.tags[1].value * 1000 + y.tags[2].value * 1000000 + y.k * 100000000;\n"
              " b = (x == y) + (x != y) * 10;\n y.tags[1].value = 5;\n c = (x == y) + (x != y) * 10;\n"
              " Last p, q;\n p.k = 1;\n p.tags[0].value = 7;\n p.tags[1].value = 8;\n q = p;\n"
              " d = q.tags[0].value + q.tags[1].value * 1000 + (p == q) * 1000000;\n"
              " q.tags[0].value = 9;\n e = (p == q) + (p != q) * 10;\n"
              " Outer s, t;\n s.n = 0;\n s.ins[0].t.value = 1;\n s.ins[0].k = 0;\n"
              " s.ins[1].t.value = 6;\n s.ins[1].k = 2;\n t = s;\n"
              " f = t.ins[0].t.value + t.ins[1].t.value * 1000 + t.ins[1].k * 1000000;\n"
              " g = (s == t) + (s != t) * 10;\n t.ins[0].t.value = 2;\n h = (s == t) + (s != t) * 10;\n}\n");
    // Each Tag must have been assigned exactly once: 1, 2 and 3 become 101, 102 and 103, while the
    // plain k stays 4.
    EXPECT_EQ(101 + 102000 + 103000000 + 400000000, Int("a"));
    EXPECT_EQ(1, Int("b"));
    EXPECT_EQ(10, Int("c"));
    EXPECT_EQ(107 + 108000 + 1000000, Int("d"));
    // The first element fails here (9 against 7) with another still to come, whereas c above fails
    // at the middle one of three.
    EXPECT_EQ(10, Int("e"));
    EXPECT_EQ(101 + 106000 + 2000000, Int("f"));
    EXPECT_EQ(1, Int("g"));
    EXPECT_EQ(10, Int("h"));
    // The comparisons that stopped early must have left nothing on the stack.
    EXPECT_EQ(machine.GetStackBase(), machine.GetStackTop());
    ExpectSameInBothModes();
}

TEST_F(ZSLCallSemanticsTest, MembersAndElements) {
    Hosts();
    Host("f", "float");
    // Elements are reached through constant indices, through variables and through both together,
    // and q is copied before p.x is cleared, so q.x has to stay 3.
    RunScript("struct P { int x; float y; int v[3]; };\n"
              "void main() {\n P p, q;\n int m[3][4];\n int i;\n char s[4];\n"
              " p.x = 3;\n p.y = 1.5;\n for (i = 0; i < 3; i++) p.v[i] = i * i;\n"
              " m[1][2] = 7;\n i = 2;\n m[i][3] = 9;\n q = p;\n p.x = 0;\n s[3] = 200;\n"
              " a = q.x + q.v[2] + m[1][2] + m[i][3];\n f = q.y * 2;\n b = s[3];\n c = m[1][i];\n}\n");
    EXPECT_EQ(3 + 4 + 7 + 9, Int("a"));
    EXPECT_EQ(3.0f, Float("f"));
    // The script's char is signed, so 200 comes back as 200 - 256 = -56.
    EXPECT_EQ(-56, Int("b"));
    EXPECT_EQ(7, Int("c"));
    ExpectSameInBothModes();
}

TEST_F(ZSLCallSemanticsTest, AFunctionOfAGlobalsScriptIsCalledFromAnotherProgram) {
    ZSLProgram globals{reinterpret_cast<void *>(8), "globals.zsl"};
    // The globals script gets a group of its own and is compiled, declared and generated in full
    // before the calling script is touched.
    registry.BeginGroup(Group(globals));
    ASSERT_TRUE(compiler.Compile("int Twice(int x) { return x * 2; }\n", globals));
    ASSERT_TRUE(compiler.DeclareFunctionSignatures(globals, TRUE));
    ASSERT_TRUE(compiler.Generate(globals, FALSE, TRUE)) << MessagesText();
    Hosts();
    RunScript("void main() {\n int k = 4;\n a = Twice(k) + 1;\n}\n");
    // RunScript has already run the script by now: Twice had its code when the caller was
    // generated, so the call did not have to wait for this step.
    compiler.ResolveCrossReferences();
    EXPECT_EQ(9, Int("a"));
}

TEST_F(ZSLCallSemanticsTest, AFunctionOfAGlobalsScriptRunsAlikeAsMachineCodeLinkedAcrossPrograms) {
    ZSLProgram globals{reinterpret_cast<void *>(8), "globals.zsl"};
    const char *source = "void main() {\n int k = 4;\n a = Twice(k) + Twice(-k) * 100;\n b = Half(k);\n}\n";
    std::vector<ZMDWORD> results[2];
    // The values FALSE and TRUE also serve as the indices 0 and 1 of results.
    for (BOOL release : {FALSE, TRUE}) {
        SCOPED_TRACE(release ? "machine code" : "word code");
        OpenGroup(globals);
        ASSERT_TRUE(compiler.Compile(
            "int Twice(int x) { return x * 2 + 1; }\nint Half(int x) { return x / 2; }\n", globals));
        ASSERT_TRUE(compiler.DeclareFunctionSignatures(globals, TRUE));
        ASSERT_TRUE(compiler.Generate(globals, release, TRUE)) << MessagesText();
        ZSLProgram &caller = release ? native : program;
        Host("a");
        Host("b");
        OpenGroup(caller);
        ASSERT_TRUE(compiler.Compile(source, caller));
        ASSERT_TRUE(compiler.DeclareFunctionSignatures(caller, FALSE));
        ASSERT_TRUE(compiler.Generate(caller, release, FALSE)) << MessagesText();
        // Runs once both programs are generated and before either is turned into machine code; the
        // caller is linked last.
        compiler.ResolveCrossReferences();
        compiler.GenerateMachineCode(globals);
        compiler.GenerateMachineCode(caller);
        caller.Link();
        compiler.EndCompilation();
        if (release) {
            ASSERT_NE(nullptr, globals.GetMachineCode());
            ASSERT_NE(nullptr, caller.GetMachineCode());
        }
        // A finished run ends in a different state in each mode: halted for word code, still
        // running for machine code.
        EXPECT_EQ(release ? ZSL_STATE_RUNNING : ZSL_STATE_HALTED, Run(caller, {}));
        results[release] = {machine.GetData()[Entry(caller, "a").dataOffset],
                            machine.GetData()[Entry(caller, "b").dataOffset]};
    }
    // Twice(4) is 9 and Twice(-4) is -7, so a is 9 - 700 = -691, compared as an unsigned word;
    // Half(4) is 2.
    EXPECT_EQ((std::vector<ZMDWORD>{9 + 100 * static_cast<ZMDWORD>(-7), 2}), results[0]);
    EXPECT_EQ(results[0], results[1]);
}

// The caller is generated while the globals script's function has no code
// yet: its call waits for the cross references to be resolved.
TEST_F(ZSLCallSemanticsTest, ACallOfAGlobalsFunctionNotYetGeneratedReachesItOnceResolved) {
    ZSLProgram globals{reinterpret_cast<void *>(8), "globals.zsl"};
    for (BOOL release : {FALSE, TRUE}) {
        SCOPED_TRACE(release ? "machine code" : "word code");
        OpenGroup(globals);
        ASSERT_TRUE(compiler.Compile("int Twice(int x) { return x * 2 + 1; }\n", globals));
        ASSERT_TRUE(compiler.DeclareFunctionSignatures(globals, TRUE));
        ZSLProgram &caller = release ? native : program;
        Host("a");
        OpenGroup(caller);
        ASSERT_TRUE(compiler.Compile("void main() {\n int k = 4;\n a = Twice(k) + 1;\n}\n", caller));
        ASSERT_TRUE(compiler.DeclareFunctionSignatures(caller, FALSE));
        // Only the signature of Twice is known at this point; its code follows with the next call.
        // Swapping the two would remove the case being tested.
        ASSERT_TRUE(compiler.Generate(caller, release, FALSE)) << MessagesText();
        ASSERT_TRUE(compiler.Generate(globals, release, TRUE)) << MessagesText();
        compiler.ResolveCrossReferences();
        compiler.GenerateMachineCode(globals);
        compiler.GenerateMachineCode(caller);
        caller.Link();
        compiler.EndCompilation();
        EXPECT_EQ(release ? ZSL_STATE_RUNNING : ZSL_STATE_HALTED, Run(caller, {}));
        // Twice(4) is 9, plus 1.
        EXPECT_EQ(10, static_cast<int>(machine.GetData()[Entry(caller, "a").dataOffset]));
    }
}

TEST_F(ZSLCallSemanticsTest, EveryMessageAtItsLine) {
    // The lines are counted within body, whose statement is on its second line because each body
    // starts with a line break.
    struct Case {
        const char *body;
        ZSLMessageList messages;
    } cases[] = {
        {"\n g();", {{"error, 'g' undeclared function", 2}}},
        {"\n f(1, 2, 3);", {{"error, 'f' : function does not take 3 parameters", 2}}},
        {"\n s(1);", {{"error, parameter 1 of 's', cannot convert from 'int' to 'str'", 2}}},
        {"\n p.z = 1;", {{"error, 'z' : is not a member of 'P'", 2}}},
        {"\n p.v[3] = 1;",
         {{"error, index is out of range, index must be superior to 0 and inferior to 2", 2}}},
        {"\n i = p.v[-(1)];",
         {{"error, index is out of range, index must be superior to 0 and inferior to 2", 2}}},
        {"\n i[0] = 1;", {{"error, class 'int' does not define '[]' operator", 2}}},
        {"\n i = q[1];", {{"error, 'q' undeclared identifier", 2}}},
        {"\n i = p.v[\"x\"];", {{"error, index must be an integer", 2}}},
        {"\n f(1) = 3;", {{"error, bad affectation left value", 2}}},
        {"\n i = t(1, 1);", {{"error, ambiguous call to overloaded function 't'", 2}}},
    };
    // Two overloads that fit a call of two ints equally well.
    static int (*const add)(int, int) = NativeAdd;
    // For t(1, 1) each overload takes one int exactly and converts the other, so neither is
    // better.
    registry.RegisterFunction("t", &add, 0, 2, "int", "int a", "float b");
    registry.RegisterFunction("t", &add, 0, 2, "int", "float a", "int b");
    for (const Case &c : cases) {
        const std::string source =
            std::string("struct P { int x; int v[3]; };\nint f(int x, int y = 1) { return x; }\n"
                        "void s(str t) { }\nvoid main() {\n P p;\n int i;") +
            c.body + "\n}\n";
        CompileAll(source.c_str());
        ZSLMessageList shifted;
        for (const auto &message : Messages())
            shifted.emplace_back(message.first, message.second - 5);
        EXPECT_EQ(c.messages, shifted) << source;
        compiler.EndCompilation();
    }
}

} // namespace
