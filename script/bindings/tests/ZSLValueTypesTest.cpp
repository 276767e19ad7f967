// The value types scripts know by their short and their engine names, the
// engine's integer aliases, and the stopwatch "Timer".

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "foundation/system/YxProfiler.h"
#include "script/bindings/tests/ZSLBindingsFixture.h"

namespace {

typedef std::vector<std::pair<std::string, std::string>> Hosts;

// Some tests look types up in the registry directly; others compile and run scripts that use them.
class ZSLValueTypesTest : public ZSLManagerFixture {};

TEST_F(ZSLValueTypesTest, EveryValueTypeHasItsSizeAndBothNames) {
    // The cells of a row are the script name, the engine name, the size and the expected flags.
    const auto rows = ZSLBindingRows("value_types.txt");
    // Pins the length of the table: a type added to it needs this number raised as well.
    ASSERT_EQ(rows.size(), 24u);
    for (const auto &row : rows) {
        const ZSLType *type = Registry().GetType(row[0].c_str());
        ASSERT_NE(type->GetId(), 0) << row[0];
        // Pointers are compared, so both names must lead to one type object, not to two alike.
        EXPECT_EQ(Registry().FindType(row[1].c_str()), type) << row[1];
        EXPECT_STREQ(Registry().GetNativeName(type)->CStr(), row[1].c_str());
        EXPECT_EQ(type->GetSize(), int(ZSLNumber(row[2]))) << row[0];
        // Only these two flags are compared; others may be set without failing the test.
        EXPECT_EQ(type->GetFlags() & (ZSL_CLASS_VALUE | ZSL_CLASS_OBJECT_ARRAY), ZSLNumber(row[3])) << row[0];
    }
    const struct { const char *type, *base; } bases[] = {{"Vector4", "Vector"}, {"String", "BaseString"}};
    for (const auto &b : bases) {
        // Exactly one base is expected, and it must be the registered type object itself.
        const XArray<ZSLType *> &list = Registry().GetType(b.type)->GetBaseTypes();
        ASSERT_EQ(list.Size(), 1) << b.type;
        EXPECT_EQ(list[0], Registry().GetType(b.base)) << b.type;
    }
}

TEST_F(ZSLValueTypesTest, TheEnginesIntegerNamesAreAliases) {
    const auto rows = ZSLBindingRows("aliases.txt");
    ASSERT_EQ(rows.size(), 12u);
    for (const auto &row : rows) {
        const ZSLType *alias = Registry().GetType(row[0].c_str());
        ASSERT_NE(alias->GetId(), 0) << row[0];
        // An alias has a type object of its own that points to the type it stands for, here
        // compared by address.
        EXPECT_EQ(alias->GetAlias(), Registry().GetType(row[1].c_str())) << row[0];
    }
}

TEST_F(ZSLValueTypesTest, AttributeAndMessageAreIntegersOfTheirParameterTypes) {
    // These types share the id of "int" but are no aliases of it. Being separate type objects,
    // they can be told apart by parameter GUID, which is checked in both directions: from GUID to
    // type, and from script name back to GUID.
    const struct {
        const char *script, *engine;
        ZMGUID guid;
    } rows[] = {{"Attribute", "ZMAttributeType", GUID_ATTRIBUTE}, {"Message", "ZMMessageType", GUID_MESSAGE}};
    for (const auto &row : rows) {
        const ZSLType *type = Registry().GetType(row.script);
        ASSERT_NE(type->GetId(), 0) << row.script;
        EXPECT_EQ(type->GetId(), Registry().GetType("int")->GetId()) << row.script;
        EXPECT_EQ(type->GetAlias(), nullptr) << "a type of its own";
        EXPECT_EQ(Registry().FindType(row.engine), type);
        EXPECT_EQ(manager->GetTypeFromParameterGuid(row.guid), type);
        EXPECT_EQ(manager->GetParameterGuidFromTypeName(row.script), row.guid);
    }
}

TEST_F(ZSLValueTypesTest, ScriptsDeclareValuesByEitherName) {
    std::string source = "void main() {\n";
    // Runs on through both tables, so no variable name is used twice: 24 rows with two names each
    // give v0 to v47, and the 12 aliases follow as v48 to v59.
    int i = 0;
    for (const auto &row : ZSLBindingRows("value_types.txt"))
        for (int column : {0, 1})
            // A tokenizer is only made of a text and its separators.
            source += " " + row[column] + " v" + std::to_string(i++) +
                      (row[0] == "StringTokenizer" ? "(\"a b\", \" \");\n" : ";\n");
    for (const auto &row : ZSLBindingRows("aliases.txt"))
        source += " " + row[0] + " v" + std::to_string(i++) + " = 1;\n";
    // Assigns an Attribute to a Message and that to an int, so the script compiles only if the
    // three convert without a cast.
    source += " Attribute a = 3;\n Message m = a;\n int n = m;\n}\n";
    // The source is only compiled, never run: what counts is that each declaration is accepted in
    // both modes.
    for (BOOL release : {FALSE, TRUE}) {
        std::string messages;
        EXPECT_TRUE(CompileScript(source, release, {}, &messages)) << messages;
    }
}

// Passes whichever of the two statements the compiler refuses, as long as it reports something.
TEST_F(ZSLValueTypesTest, MemoryMappedFileOffersNothing) {
    std::string messages;
    EXPECT_FALSE(
        CompileScript("void main() {\n MemoryMappedFile f;\n f.GetFileSize();\n}\n", FALSE, {}, &messages));
    EXPECT_NE(messages, "");
}

TEST_F(ZSLValueTypesTest, ATimerSplitsWhatItCounted) {
    const Hosts hosts = {{"before", "float"}, {"split", "float"}, {"after", "float"}, {"sum", "int"}};
    // The loop is there to take time. Its sum outgrows 32 bits and is never checked.
    const std::string source = "void main() {\n Timer t;\n int i;\n for (i = 0; i < 300000; i = i + 1)\n"
                               "  sum = sum + i;\n before = t.Current();\n split = t.Split();\n"
                               " after = t.Current();\n}\n";
    for (BOOL release : {FALSE, TRUE}) {
        SCOPED_TRACE(release ? "machine code" : "word code");
        std::string messages;
        ASSERT_TRUE(CompileScript(source, release, hosts, &messages)) << messages;
        // Started before the script and read after it, so its time encloses whatever the script's
        // own timer can have counted.
        YxTimeProfiler outer;
        ASSERT_EQ(RunScript(), ZSL_STATE_HALTED);
        const float elapsed = outer.Current();
        const float before = Float(*HostWord("before"));
        const float split = Float(*HostWord("split"));
        const float after = Float(*HostWord("after"));
        EXPECT_GT(before, 0.0f) << "counted from the construction";
        EXPECT_LE(before, elapsed);
        // Split is called after Current, on the same running count, so it can't be smaller. The
        // value after it covers only the gap between two calls, which the 300000 rounds of the
        // loop are meant to exceed by far.
        EXPECT_GE(split, before);
        EXPECT_LT(after, split) << "the split restarted the count";
    }
}

// Works like the split test: the first reading contains the loop, the second only what passed
// since Reset.
TEST_F(ZSLValueTypesTest, ResetRestartsTheTimer) {
    const Hosts hosts = {{"first", "float"}, {"second", "float"}, {"sum", "int"}};
    const std::string source =
        "void main() {\n Timer t;\n int i;\n for (i = 0; i < 300000; i = i + 1)\n"
        "  sum = sum + i;\n first = t.Current();\n t.Reset();\n second = t.Current();\n}\n";
    std::string messages;
    ASSERT_TRUE(CompileScript(source, TRUE, hosts, &messages)) << messages;
    ASSERT_EQ(RunScript(), ZSL_STATE_HALTED);
    EXPECT_LT(Float(*HostWord("second")), Float(*HostWord("first")));
}

TEST_F(ZSLValueTypesTest, TheTimerConstructorIgnoresANullStorage) {
    const ZMDWORD *constructor = Registry().FindConstructor(Registry().GetType("Timer"), TRUE);
    ASSERT_NE(constructor, nullptr);
    // The constructor gets the address to build at as its only argument. With 0 it has to return
    // normally without writing.
    EXPECT_EQ(CallBound(ZSLOP_NATIVE, *constructor, {0}), ZSL_STATE_HALTED);
    alignas(8) unsigned char storage[sizeof(YxTimeProfiler)];
    // Filled with ones, so that a valid start can come only from what the constructor writes, not
    // from memory that happened to be zero.
    memset(storage, 0xFF, sizeof storage);
    EXPECT_EQ(CallBound(ZSLOP_NATIVE, *constructor, {Word(storage)}), ZSL_STATE_HALTED);
    const float elapsed = reinterpret_cast<YxTimeProfiler *>(storage)->Current();
    EXPECT_GE(elapsed, 0.0f);
    // A generous limit, meant to catch a count that began at some arbitrary value rather than at
    // the call above.
    EXPECT_LT(elapsed, 60000.0f) << "the storage holds a stopwatch started now";
}

} // namespace
