/*
 * Checks the store that keeps static and shared variables at the top of the machine's data area
 * and runs the constructors and destructors of the objects among them. Each test declares
 * variables through the store and compares their word offsets, the store's records and a global
 * log that the bound functions write. The machine must have its sizes before a variable can be
 * placed, and the store has to notice when the data area is replaced, since its offsets and
 * records describe objects in the old one.
 */
#include "script/compiler/ZSLSharedStore.h"

#include "script/compiler/ZSLMachine.h"
#include "script/compiler/ZSLProgram.h"
#include "script/compiler/ZSLRegistry.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// What the test type's constructor and destructor were called on, in order.
struct Call {
    // 'c' for a construction, 'd' for a destruction.
    char kind;
    void *address;
    bool operator==(const Call &) const = default;
};
// Global because the bound functions are plain functions with no access to the fixture, whose
// constructor empties it before each test.
std::vector<Call> g_Calls;

// The attribute realigns the stack on entry, so code that needs a 16-byte boundary works even if
// the caller left the stack less aligned. The 1234 written here lets tests see later whether the
// object's storage was overwritten.
[[gnu::force_align_arg_pointer]] void NewCounter(void *iAddress) {
    g_Calls.push_back({'c', iAddress});
    *static_cast<int *>(iAddress) = 1234;
}
[[gnu::force_align_arg_pointer]] void DeleteCounter(void *iAddress) {
    g_Calls.push_back({'d', iAddress});
    *static_cast<int *>(iAddress) = 0;
}
// A constructor of a value whose two parameters have defaults.
struct PairCall {
    void *address;
    int a;
    float b;
    bool operator==(const PairCall &) const = default;
};
// The fixture does not empty this log; the test that uses it does so itself.
std::vector<PairCall> g_PairCalls;
[[gnu::force_align_arg_pointer]] void NewPair(void *iAddress, int iA, float iB) {
    g_PairCalls.push_back({iAddress, iA, iB});
}
void (*const s_NewPair)(void *, int, float) = &NewPair;

// Registration takes the address of a function pointer, not the function itself, hence these
// variables. Their static storage keeps them valid for as long as a registry may refer to them.
void (*const s_New)(void *) = &NewCounter;
void (*const s_Delete)(void *) = &DeleteCounter;

class ZSLSharedStoreTest : public testing::Test {
protected:
    ZSLSharedStoreTest() {
        g_Calls.clear();
        // As the script manager starts: the store exists before the sizes.
        machine.SetSizes(64, 0x40000);
        // The store was built as a member while the machine had no sizes yet, so it is told of the
        // new area here.
        store.Refresh();
        // A value type of 8 bytes with a constructor and a destructor.
        registry.RegisterType("Counter", 8, nullptr, ZSL_TYPE_VALUE);
        registry.RegisterConstructor("Counter", "__newCounter", &s_New, 0, 1, "void", "ptr p");
        registry.RegisterDestructor("Counter", "__destCounter", &s_Delete, 0, 1, "void", "ptr p");
        registry.RegisterTypedef("Integer", "int", nullptr);
    }
    ZSLQualifiedType Type(const char *iName, std::vector<int> iDimensions = {}, ZMDWORD iFlags = 0) {
        ZSLQualifiedType type(registry.FindType(iName), iFlags);
        for (int dimension : iDimensions)
            type.dimensions.PushBack(dimension);
        return type;
    }
    // The + 1 steps over the reference slot in front of the object, counted in words; iByte then
    // counts in bytes, which is why the cast to char comes before it. An array has one slot in
    // front of all its elements.
    void *Storage(const ZSLSharedVariable *iVariable, int iByte = 0) {
        return reinterpret_cast<char *>(machine.GetData() + iVariable->dataOffset + 1) + iByte;
    }

    ZSLStringTable strings;
    ZSLRegistry registry{strings};
    ZSLMachine machine;
    // Declared after the strings, registry and machine it refers to, so it is destroyed before
    // them: its destructor still runs the objects' destructors on the machine's data area.
    ZSLSharedStore store{strings, registry, machine};
    ZSLProgram first{nullptr, "First"};
    ZSLProgram second{nullptr, "Second"};
};

} // namespace

// From 0x40000 down: a takes one word at 0x3FFFF, b three from 0x3FFFC, and c three from 0x3FFF9.
// The machine's data limit follows the lowest variable.
TEST_F(ZSLSharedStoreTest, PlacesVariablesDownFromTheTop) {
    EXPECT_EQ(0x40000, store.GetTopOffset());
    ZSLSharedVariable *a = store.Declare(Type("int"), "a", &first);
    ZSLSharedVariable *b = store.Declare(Type("int", {3}), "b", &first);
    ZSLSharedVariable *c = store.Declare(Type("Counter"), "c", &first);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(0x3FFFF, a->dataOffset);
    EXPECT_EQ(0x3FFFC, b->dataOffset);
    EXPECT_EQ(3, c->size) << "two words and the reference slot";
    EXPECT_EQ(0x3FFF9, c->dataOffset);
    EXPECT_STREQ("int", b->baseTypeName.CStr());
    EXPECT_EQ(0x3FFF9, machine.GetDataLimit()) << "frames keep clear of the variables";
}

TEST_F(ZSLSharedStoreTest, ASecondDeclarationFindsTheFirst) {
    ZSLSharedVariable *s = store.Declare(Type("Counter"), "s", &first);
    EXPECT_EQ(s, store.Declare(Type("Counter"), "s", &second));
    EXPECT_EQ(1u, g_Calls.size()) << "the second declaration constructs nothing";
    EXPECT_EQ(1, store.Size());
    EXPECT_EQ(0x3FFFD, store.GetTopOffset());
}

// The alias Integer matches because the base type's name is compared, not the name written. Equal
// size is not enough: {3, 2} and {2, 3, 1} need six words like {2, 3} and are still refused. A
// refusal gives null and adds nothing to the store.
TEST_F(ZSLSharedStoreTest, TypesAgreeByFlagsBaseNameAndDimensions) {
    ZSLSharedVariable *a = store.Declare(Type("int", {2, 3}), "a", &first);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(a, store.Declare(Type("Integer", {2, 3}), "a", &second)) << "an alias of the same type";
    EXPECT_EQ(nullptr, store.Declare(Type("float", {2, 3}), "a", &second));
    EXPECT_EQ(nullptr, store.Declare(Type("int", {2, 3}, ZSL_QUAL_REFERENCE), "a", &second));
    EXPECT_EQ(nullptr, store.Declare(Type("int", {3, 2}), "a", &second));
    EXPECT_EQ(nullptr, store.Declare(Type("int", {2}), "a", &second));
    EXPECT_EQ(nullptr, store.Declare(Type("int", {2, 3, 1}), "a", &second));
    EXPECT_EQ(1, store.Size());
    ZSLSharedVariable *unnamed = store.Declare(Type("int"), nullptr, &first);
    EXPECT_EQ(unnamed, store.Declare(Type("int"), "", &first)) << "no name is the empty name";
}

TEST_F(ZSLSharedStoreTest, ObjectsAreConstructedAndReinitialised) {
    ZSLSharedVariable *c = store.Declare(Type("Counter"), "c", &first);
    ASSERT_NE(nullptr, c);
    void *storage = Storage(c);
    EXPECT_EQ((std::vector<Call>{{'c', storage}}), g_Calls);
    EXPECT_EQ(1234, *static_cast<int *>(storage));
    ASSERT_EQ(1, store.GetConstructorRecords().Size());
    ASSERT_EQ(1, store.GetDestructorRecords().Size());
    EXPECT_EQ(storage, store.GetRecordAddress(store.GetConstructorRecords()[0]));
    EXPECT_EQ(&first, store.GetDestructorRecords()[0].program);
    // The record holds the function's own address, already read through the registered pointer.
    EXPECT_EQ(reinterpret_cast<ZMDWORD>(&DeleteCounter), store.GetDestructorRecords()[0].function);
    // Each object is destroyed and then constructed again at the same address, so the storage
    // pointer taken above stays good.
    store.Reinitialise();
    EXPECT_EQ((std::vector<Call>{{'c', storage}, {'d', storage}, {'c', storage}}), g_Calls);
    EXPECT_EQ(1, store.Size()) << "reinitialising keeps the variables";
}

// The constructor of a declaration without arguments gets its defaults, at
// the declaration and again at each reinitialisation.
TEST_F(ZSLSharedStoreTest, AConstructorIsGivenTheDefaultsOfItsParameters) {
    g_PairCalls.clear();
    registry.RegisterType("Pair", 8, nullptr, ZSL_TYPE_VALUE);
    registry.RegisterConstructor("Pair", "__newPair", &s_NewPair, 0, 2, "void", "int a = 3", "float b = 1.5");
    ZSLSharedVariable *pair = store.Declare(Type("Pair"), "pair", &first);
    ASSERT_NE(nullptr, pair);
    EXPECT_EQ((std::vector<PairCall>{{Storage(pair), 3, 1.5f}}), g_PairCalls);
    store.Reinitialise();
    EXPECT_EQ((std::vector<PairCall>{{Storage(pair), 3, 1.5f}, {Storage(pair), 3, 1.5f}}), g_PairCalls);
}

// A Pair is 4 + 8 + 16 = 28 bytes, as members have no reference slot of their own. Its Counters
// start at bytes 4, 12 and 20, the last two being the elements of y. Four elements with three
// Counters each give 12 constructor calls, in address order, and 12 destructor records.
TEST_F(ZSLSharedStoreTest, ArraysOfStructuresConstructEveryMemberOfEveryElement) {
    ZSLType *pair = registry.RegisterStruct(*strings.Intern("Pair"));
    ASSERT_NE(nullptr, pair);
    registry.AddStructMember(*strings.Intern("Pair"), *strings.Intern("n"), Type("int"));
    registry.AddStructMember(*strings.Intern("Pair"), *strings.Intern("x"), Type("Counter"));
    registry.AddStructMember(*strings.Intern("Pair"), *strings.Intern("y"), Type("Counter", {2}));
    ASSERT_EQ(28, pair->GetSize());
    ZSLSharedVariable *pairs = store.Declare(Type("Pair", {4}), "pairs", &first);
    ASSERT_NE(nullptr, pairs);
    std::vector<Call> expected;
    for (int k = 0; k < 4; ++k)
        for (int byte : {4, 12, 20})
            expected.push_back({'c', Storage(pairs, 28 * k + byte)});
    EXPECT_EQ(expected, g_Calls);
    EXPECT_EQ(12, store.GetDestructorRecords().Size());
    // A single structure is built member by member too; one without members
    // that need it is left alone.
    g_Calls.clear();
    ZSLSharedVariable *one = store.Declare(Type("Pair"), "one", &first);
    EXPECT_EQ((std::vector<Call>{{'c', Storage(one, 4)}, {'c', Storage(one, 12)}, {'c', Storage(one, 20)}}),
              g_Calls);
    registry.RegisterStruct(*strings.Intern("Plain"));
    registry.AddStructMember(*strings.Intern("Plain"), *strings.Intern("n"), Type("int"));
    g_Calls.clear();
    store.Declare(Type("Plain", {3}), "plain", &first);
    store.Declare(Type("int", {3}), "ints", &first);
    EXPECT_TRUE(g_Calls.empty());
}

// The int has no destructor, so one call is expected for two variables. With the offset and data
// limit back at 0x40000, the next declaration reuses the top word.
TEST_F(ZSLSharedStoreTest, ClearRunsTheDestructorsAndForgetsEverything) {
    ZSLSharedVariable *c = store.Declare(Type("Counter"), "c", &first);
    void *storage = Storage(c);
    store.Declare(Type("int"), "n", &first);
    g_Calls.clear();
    store.Clear();
    EXPECT_EQ((std::vector<Call>{{'d', storage}}), g_Calls);
    EXPECT_EQ(0, store.Size());
    EXPECT_EQ(0, store.GetConstructorRecords().Size());
    EXPECT_EQ(0x40000, store.GetTopOffset());
    EXPECT_EQ(0x40000, machine.GetDataLimit());
    ZSLSharedVariable *again = store.Declare(Type("int"), "n", &first);
    EXPECT_EQ(0x3FFFF, again->dataOffset) << "placed again from the top";
}

TEST_F(ZSLSharedStoreTest, TheDestructorRunsWhenTheStoreGoes) {
    // Outlives the local store, which is fine for the comparison because the address lies in the
    // machine's data area and not in the store.
    void *storage;
    {
        ZSLSharedStore local(strings, registry, machine);
        storage = Storage(local.Declare(Type("Counter"), "c", &first));
    }
    EXPECT_EQ((std::vector<Call>{{'c', storage}, {'d', storage}}), g_Calls);
}

// Changing the stack size leaves the data area in place, so the object must be neither forgotten
// nor constructed twice. The next int goes to 0x3FFFD - 1 = 0x3FFFC.
TEST_F(ZSLSharedStoreTest, RefreshKeepsTheVariablesOfAnUnchangedDataArea) {
    ZSLSharedVariable *c = store.Declare(Type("Counter"), "c", &first);
    ASSERT_TRUE(machine.SetSizes(128, 0x40000)) << "the stack alone";
    store.Refresh();
    EXPECT_EQ(1, store.Size());
    EXPECT_EQ(0x3FFFD, store.GetTopOffset());
    EXPECT_EQ(c, store.Declare(Type("Counter"), "c", &first));
    ZSLSharedVariable *n = store.Declare(Type("int"), "n", &first);
    EXPECT_EQ(0x3FFFC, n->dataOffset) << "below the variable that still exists";
    EXPECT_EQ(1u, g_Calls.size());
    EXPECT_EQ(1234, *static_cast<int *>(Storage(c)));
}

// The old object went with its area, so its records are dropped without running the destructor; a
// call would act on words of the new area where nothing was constructed. The new c takes three
// words below 0x20000.
TEST_F(ZSLSharedStoreTest, RefreshForgetsTheVariablesOfANewDataArea) {
    store.Declare(Type("Counter"), "c", &first);
    g_Calls.clear();
    ASSERT_TRUE(machine.SetSizes(64, 0x20000));
    store.Refresh();
    EXPECT_EQ(0, store.Size());
    EXPECT_EQ(0, store.GetDestructorRecords().Size());
    EXPECT_EQ(0x20000, store.GetTopOffset());
    store.Reinitialise();
    store.Clear();
    EXPECT_TRUE(g_Calls.empty()) << "nothing runs on the new area's uncleared words";
    ZSLSharedVariable *c = store.Declare(Type("Counter"), "c", &first);
    EXPECT_EQ(0x1FFFD, c->dataOffset);
    EXPECT_EQ((std::vector<Call>{{'c', Storage(c)}}), g_Calls);
}

// Declare itself has to detect the new area. Comparing sizes would not do, since both are 0x40000
// words; the int landing on the top word shows that the old c is forgotten.
TEST_F(ZSLSharedStoreTest, ANewDataAreaIsTakenEvenBeforeRefresh) {
    store.Declare(Type("Counter"), "c", &first);
    g_Calls.clear();
    // The same size allocated again: a new area all the same.
    ASSERT_TRUE(machine.SetSizes(0, 0));
    ASSERT_TRUE(machine.SetSizes(64, 0x40000));
    ZSLSharedVariable *n = store.Declare(Type("int"), "n", &first);
    EXPECT_EQ(0x3FFFF, n->dataOffset);
    EXPECT_EQ(1, store.Size());
    EXPECT_TRUE(g_Calls.empty());
}

// big leaves 0x40000 - 0x3FFFF = 1 word. The refused array of two does not use it up, so a single
// int still fits and brings the top offset to exactly 0.
TEST_F(ZSLSharedStoreTest, AVariableLargerThanTheRestOfTheAreaIsRefused) {
    ASSERT_NE(nullptr, store.Declare(Type("int", {0x3FFFF}), "big", &first));
    EXPECT_EQ(nullptr, store.Declare(Type("int", {2}), "more", &first));
    EXPECT_NE(nullptr, store.Declare(Type("int"), "last", &first));
    EXPECT_EQ(0, store.GetTopOffset());
}

// The array takes 100 * 2 words and one slot, 201 in all, which lowers the data limit to 0x3FF37.
// Call frames have to stop there with DATA_EXHAUSTED; if they went further they would overwrite
// the 1234 in the elements.
TEST_F(ZSLSharedStoreTest, DeepRecursionLeavesTheVariablesAlone) {
    ZSLSharedVariable *c = store.Declare(Type("Counter", {100}), "c", &first);
    ASSERT_NE(nullptr, c);
    ZSLProgram program(nullptr, "Recursion");
    // A call and its two operand words are the whole program, which keeps calling until the data
    // area is used up.
    program.EmitWord(ZSLOperationWord(ZSLOP_CALL, 2));
    program.EmitWord(7);
    program.EmitWord(0);
    EXPECT_EQ(ZSL_STATE_DATA_EXHAUSTED, machine.Run(&program));
    for (int k = 0; k < 100; ++k)
        ASSERT_EQ(1234, *static_cast<int *>(Storage(c, 8 * k))) << "element " << k;
}
