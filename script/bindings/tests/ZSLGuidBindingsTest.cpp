// GUIDs in scripts: the PGUID names and their table, the value type "GUID"
// with its constructor and comparisons.

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "script/bindings/tests/ZSLBindingsFixture.h"

#include <map>
#include <random>

namespace {

// Checks how scripts see the engine's GUIDs, from the table of names and words in guids.txt to
// building, reading and comparing GUID values. A script test compiles a small source against a
// list of host variables, given as pairs of name and type, then runs it and reads the results back
// from the host words. Compile has to come before RunScript, and one compiled script then serves
// many runs with other inputs. Other tests use no script source and question the registry or the
// bound constructor directly.
typedef std::vector<std::pair<std::string, std::string>> Hosts;

// Adds two shorthands to the manager fixture: a compile step that shows the compiler's messages
// when it fails, and a way to read two host words as one GUID.
class ZSLGuidBindingsTest : public ZSLManagerFixture {
protected:
    // Compiles the script in the mode or fails the test.
    void Compile(const std::string &iSource, BOOL iRelease, const Hosts &iHosts) {
        std::string messages;
        // ASSERT_TRUE needs a function returning void, and on failure it leaves this helper, not
        // the test that called it.
        ASSERT_TRUE(CompileScript(iSource, iRelease, iHosts, &messages)) << messages;
    }
    // Joins two host words into one GUID, the first name giving d1 and the second d2, so that a
    // script's two int results are checked in a single comparison.
    ZMGUID HostGuid(const char *iD1, const char *iD2) { return ZMGUID(*HostWord(iD1), *HostWord(iD2)); }
};

// Walks the table rows, where column 0 is the index and column 1 the PGUID name, and looks each
// name up as an enum constant of the registry.
TEST_F(ZSLGuidBindingsTest, PGUIDNamesEveryTableIndexButTheLast) {
    const ZSLType *pguid = Registry().GetType("PGUID");
    ASSERT_TRUE(pguid->GetFlags() & ZSL_TYPE_ENUM);
    const auto rows = ZSLBindingRows("guids.txt");
    // A fixed row count makes an added or dropped table entry show up here, before the loop could
    // pass over it.
    ASSERT_EQ(rows.size(), 116u);
    int named = 0;
    for (const auto &row : rows) {
        // An empty name stands for an index that scripts cannot name. It is skipped here and
        // accounted for by the count after the loop.
        if (row[1].empty())
            continue;
        const ZSLConstant *value = Registry().FindEnumValue(row[1].c_str());
        ASSERT_NE(value, nullptr) << row[1];
        // Compares type pointers, so the constant has to belong to the very PGUID type object
        // fetched above, not to one that looks alike.
        EXPECT_EQ(value->GetType(), pguid) << row[1];
        EXPECT_EQ(value->GetValue(), ZSLNumber(row[0])) << row[1];
        ++named;
    }
    // With 116 rows and 115 names exactly one row is unnamed, and the next check shows that it is
    // the last.
    EXPECT_EQ(named, 115);
    EXPECT_TRUE(rows.back()[1].empty()) << "the video type's entry has no name";
}

// The engine's GUID of each type, by the name both use.
#define ZSL_ENGINE_GUID(name)                                                                                \
    { #name, name }

// Compares three sources: the engine's constants, the words in the table file and what GetGUID
// returns to a script in both modes.
TEST_F(ZSLGuidBindingsTest, GetGUIDGivesTheEnginesGuidOfEveryType) {
    // Keyed by the spelling of the constant, which the macro turns into a string. The one entry
    // with an empty key serves the table row that has no name.
    const std::map<std::string, ZMGUID> engine = {
        ZSL_ENGINE_GUID(GUID_NONE),
        ZSL_ENGINE_GUID(GUID_VOIDBUF),
        ZSL_ENGINE_GUID(GUID_FLOAT),
        ZSL_ENGINE_GUID(GUID_ANGLE),
        ZSL_ENGINE_GUID(GUID_PERCENTAGE),
        ZSL_ENGINE_GUID(GUID_INT),
        ZSL_ENGINE_GUID(GUID_KEY),
        ZSL_ENGINE_GUID(GUID_BOOL),
        ZSL_ENGINE_GUID(GUID_STRING),
        ZSL_ENGINE_GUID(GUID_RECT),
        ZSL_ENGINE_GUID(GUID_VECTOR),
        ZSL_ENGINE_GUID(GUID_2DVECTOR),
        ZSL_ENGINE_GUID(GUID_QUATERNION),
        ZSL_ENGINE_GUID(GUID_EULERANGLES),
        ZSL_ENGINE_GUID(GUID_MATRIX),
        ZSL_ENGINE_GUID(GUID_COLOR),
        ZSL_ENGINE_GUID(GUID_BOX),
        ZSL_ENGINE_GUID(GUID_OBJECTARRAY),
        ZSL_ENGINE_GUID(GUID_OBJECT),
        ZSL_ENGINE_GUID(GUID_BEOBJECT),
        ZSL_ENGINE_GUID(GUID_MESH),
        ZSL_ENGINE_GUID(GUID_MATERIAL),
        ZSL_ENGINE_GUID(GUID_TEXTURE),
        ZSL_ENGINE_GUID(GUID_SPRITE),
        ZSL_ENGINE_GUID(GUID_3DENTITY),
        ZSL_ENGINE_GUID(GUID_CURVEPOINT),
        ZSL_ENGINE_GUID(GUID_LIGHT),
        ZSL_ENGINE_GUID(GUID_TARGETLIGHT),
        ZSL_ENGINE_GUID(GUID_ID),
        ZSL_ENGINE_GUID(GUID_CAMERA),
        ZSL_ENGINE_GUID(GUID_TARGETCAMERA),
        ZSL_ENGINE_GUID(GUID_SPRITE3D),
        ZSL_ENGINE_GUID(GUID_OBJECT3D),
        ZSL_ENGINE_GUID(GUID_BODYPART),
        ZSL_ENGINE_GUID(GUID_CHARACTER),
        ZSL_ENGINE_GUID(GUID_CURVE),
        ZSL_ENGINE_GUID(GUID_2DCURVE),
        ZSL_ENGINE_GUID(GUID_LEVEL),
        ZSL_ENGINE_GUID(GUID_PLACE),
        ZSL_ENGINE_GUID(GUID_GROUP),
        ZSL_ENGINE_GUID(GUID_2DENTITY),
        ZSL_ENGINE_GUID(GUID_RENDEROBJECT),
        ZSL_ENGINE_GUID(GUID_SPRITETEXT),
        ZSL_ENGINE_GUID(GUID_SOUND),
        ZSL_ENGINE_GUID(GUID_WAVESOUND),
        ZSL_ENGINE_GUID(GUID_MIDISOUND),
        ZSL_ENGINE_GUID(GUID_OBJECTANIMATION),
        ZSL_ENGINE_GUID(GUID_ANIMATION),
        ZSL_ENGINE_GUID(GUID_KINEMATICCHAIN),
        ZSL_ENGINE_GUID(GUID_SCENE),
        ZSL_ENGINE_GUID(GUID_BEHAVIOR),
        ZSL_ENGINE_GUID(GUID_MESSAGE),
        ZSL_ENGINE_GUID(GUID_SYNCHRO),
        ZSL_ENGINE_GUID(GUID_CRITICALSECTION),
        ZSL_ENGINE_GUID(GUID_STATE),
        ZSL_ENGINE_GUID(GUID_ATTRIBUTE),
        ZSL_ENGINE_GUID(GUID_CLASSID),
        ZSL_ENGINE_GUID(GUID_DIRECTION),
        ZSL_ENGINE_GUID(GUID_BLENDMODE),
        ZSL_ENGINE_GUID(GUID_FILTERMODE),
        ZSL_ENGINE_GUID(GUID_BLENDFACTOR),
        ZSL_ENGINE_GUID(GUID_FILLMODE),
        ZSL_ENGINE_GUID(GUID_LITMODE),
        ZSL_ENGINE_GUID(GUID_SHADEMODE),
        ZSL_ENGINE_GUID(GUID_GLOBALEXMODE),
        ZSL_ENGINE_GUID(GUID_ZFUNC),
        ZSL_ENGINE_GUID(GUID_ADDRESSMODE),
        ZSL_ENGINE_GUID(GUID_WRAPMODE),
        ZSL_ENGINE_GUID(GUID_3DSPRITEMODE),
        ZSL_ENGINE_GUID(GUID_FOGMODE),
        ZSL_ENGINE_GUID(GUID_LIGHTTYPE),
        ZSL_ENGINE_GUID(GUID_SPRITEALIGN),
        ZSL_ENGINE_GUID(GUID_SCRIPT),
        ZSL_ENGINE_GUID(GUID_LAYERTYPE),
        ZSL_ENGINE_GUID(GUID_STATECHUNK),
        ZSL_ENGINE_GUID(GUID_DATAARRAY),
        ZSL_ENGINE_GUID(GUID_COMPOPERATOR),
        ZSL_ENGINE_GUID(GUID_BINARYOPERATOR),
        ZSL_ENGINE_GUID(GUID_SETOPERATOR),
        ZSL_ENGINE_GUID(GUID_SPRITETEXTALIGNMENT),
        ZSL_ENGINE_GUID(GUID_OBSTACLEPRECISION),
        ZSL_ENGINE_GUID(GUID_OBSTACLEPRECISIONBEH),
        ZSL_ENGINE_GUID(GUID_OBSTACLE),
        ZSL_ENGINE_GUID(GUID_PATCHMESH),
        ZSL_ENGINE_GUID(GUID_POINTER),
        ZSL_ENGINE_GUID(GUID_ENUMS),
        ZSL_ENGINE_GUID(GUID_STRUCTS),
        ZSL_ENGINE_GUID(GUID_FLAGS),
        ZSL_ENGINE_GUID(GUID_FILTER),
        ZSL_ENGINE_GUID(GUID_TIME),
        ZSL_ENGINE_GUID(GUID_OLDTIME),
        ZSL_ENGINE_GUID(GUID_COPYDEPENDENCIES),
        ZSL_ENGINE_GUID(GUID_DELETEDEPENDENCIES),
        ZSL_ENGINE_GUID(GUID_SAVEDEPENDENCIES),
        ZSL_ENGINE_GUID(GUID_REPLACEDEPENDENCIES),
        ZSL_ENGINE_GUID(GUID_SCENEACTIVITYFLAGS),
        ZSL_ENGINE_GUID(GUID_SCENEOBJECT),
        ZSL_ENGINE_GUID(GUID_SCENERESETFLAGS),
        ZSL_ENGINE_GUID(GUID_ARRAYTYPE),
        ZSL_ENGINE_GUID(GUID_RENDEROPTIONS),
        ZSL_ENGINE_GUID(GUID_PARAMETERTYPE),
        ZSL_ENGINE_GUID(GUID_MATERIALEFFECT),
        ZSL_ENGINE_GUID(GUID_TEXGENEFFECT),
        ZSL_ENGINE_GUID(GUID_TEXGENREFEFFECT),
        ZSL_ENGINE_GUID(GUID_COMBINE2TEX),
        ZSL_ENGINE_GUID(GUID_COMBINE3TEX),
        ZSL_ENGINE_GUID(GUID_BUMPMAPPARAM),
        ZSL_ENGINE_GUID(GUID_TEXCOMBINE),
        ZSL_ENGINE_GUID(GUID_PIXELFORMAT),
        ZSL_ENGINE_GUID(GUID_AXIS),
        ZSL_ENGINE_GUID(GUID_SUPPORT),
        ZSL_ENGINE_GUID(GUID_BITMAP_SYSTEMCACHING),
        ZSL_ENGINE_GUID(GUID_OLDMESSAGE),
        ZSL_ENGINE_GUID(GUID_OLDATTRIBUTE),
        ZSL_ENGINE_GUID(GUID_3DPOINTCLOUD),
        {"", GUID_VIDEO},
    };
    const auto rows = ZSLBindingRows("guids.txt");
    // Columns 2 and 3 hold the two words of the GUID as text. The lookup with at() throws for a
    // name the map lacks, so a table row without an engine constant fails the test instead of
    // passing unnoticed.
    for (const auto &row : rows)
        EXPECT_EQ(engine.at(row[1]), ZSLGuid(row[2], row[3])) << row[1];
    // The types the parameter manager registers are known to it under those GUIDs.
    int registered = 0;
    for (const auto &row : rows)
        if (m_Parameters.Manager()->GetParameterTypeDescriptionByGuid(ZSLGuid(row[2], row[3])))
            ++registered;
    // A lower bound, since a table entry need not have a description in the parameter manager. It
    // shows that the GUIDs are in real use there.
    EXPECT_GE(registered, 50);

    const Hosts hosts = {{"index", "int"}, {"d1", "int"}, {"d2", "int"}};
    for (BOOL release : {FALSE, TRUE}) {
        SCOPED_TRACE(release ? "machine code" : "word code");
        // The index is a host variable rather than a literal, so one compile per mode is enough
        // for the whole table and for the indices outside it.
        Compile("void main() {\n GUID g;\n g = GetGUID(index);\n d1 = g.d1;\n d2 = g.d2;\n}\n", release,
                hosts);
        for (const auto &row : rows) {
            ASSERT_EQ(RunScript({{"index", ZSLNumber(row[0])}}), ZSL_STATE_HALTED);
            EXPECT_EQ(HostGuid("d1", "d2"), ZSLGuid(row[2], row[3])) << row[0];
        }
        // Outside the table: GUID_NONE.
        for (int index : {116, -1, 0x7FFFFFFF}) {
            ASSERT_EQ(RunScript({{"index", ZMDWORD(index)}}), ZSL_STATE_HALTED);
            EXPECT_EQ(HostGuid("d1", "d2"), ZMGUID(0x1CB10760, 0x419F50C5)) << index;
        }
    }
    // Checked after the runs of both modes: an index outside the table yields GUID_NONE without a
    // text on the console.
    EXPECT_EQ(Context().GetConsoleTexts(), std::vector<std::string>{});
}

// Passes a PGUID constant straight to GetGUID, which the test above called with an int. The
// expected words are written out, so this check depends neither on the table file nor on the
// engine's constant.
TEST_F(ZSLGuidBindingsTest, ScriptsNameGuidsByTheirConstants) {
    const Hosts hosts = {{"d1", "int"}, {"d2", "int"}};
    Compile("void main() {\n GUID g;\n g = GetGUID(GUID_FLOAT);\n d1 = g.d1;\n d2 = g.d2;\n}\n", TRUE, hosts);
    ASSERT_EQ(RunScript(), ZSL_STATE_HALTED);
    EXPECT_EQ(HostGuid("d1", "d2"), ZMGUID(0x47884C3F, 0x432C2C20));
}

// The script computes all six operators for one pair in a single run. The expected values come
// from the engine's own operators, except for <= and >=, which are worked out from the first
// words.
TEST_F(ZSLGuidBindingsTest, ComparisonsAgreeWithTheEnginesOnRandomPairs) {
    const Hosts hosts = {{"a1", "int"},  {"a2", "int"},  {"b1", "int"},  {"b2", "int"},  {"eq", "bool"},
                         {"ne", "bool"}, {"lt", "bool"}, {"le", "bool"}, {"gt", "bool"}, {"ge", "bool"}};
    const std::string source = "void main() {\n GUID a;\n GUID b;\n a.d1 = a1;\n a.d2 = a2;\n b.d1 = b1;\n"
                               " b.d2 = b2;\n eq = a == b;\n ne = a != b;\n lt = a < b;\n le = a <= b;\n"
                               " gt = a > b;\n ge = a >= b;\n}\n";
    // Few first words, so that equal ones come often; the top bit set in some.
    std::mt19937 random(91);
    // Against 1 or 5, a word with the top bit set compares one way as signed and the other way as
    // unsigned, so these values tell the two kinds of comparison apart.
    const ZMDWORD words[] = {1, 5, 0x80000000u, 0xFFFFFFFFu};
    // Half of the draws come from the four words above and the rest are arbitrary. Two independent
    // draws therefore agree with a chance of about 1 in 16, where purely random words would almost
    // never do so.
    auto word = [&] { return random() % 2 ? words[random() % 4] : ZMDWORD(random()); };
    for (BOOL release : {FALSE, TRUE}) {
        SCOPED_TRACE(release ? "machine code" : "word code");
        Compile(source, release, hosts);
        for (int i = 0; i < 400; ++i) {
            const ZMGUID a(word(), word());
            // Every third pair shares its first word. For i = 0 the second word is drawn anew, for
            // i = 3 it is copied too and the GUIDs are identical, for i = 6 it is new again. Of
            // 400 pairs, 67 are thus identical by construction and 67 share the first word by
            // construction.
            const ZMGUID b = i % 3 ? ZMGUID(word(), word()) : ZMGUID(a.d1, i % 2 ? a.d2 : word());
            ASSERT_EQ(RunScript({{"a1", a.d1}, {"a2", a.d2}, {"b1", b.d1}, {"b2", b.d2}}), ZSL_STATE_HALTED);
            const std::string pair = "{" + std::to_string(a.d1) + ", " + std::to_string(a.d2) + "} {" +
                                     std::to_string(b.d1) + ", " + std::to_string(b.d2) + "}";
            // ZMDWORD of a C++ bool is 0 or 1, so the script's bool has to be stored as exactly
            // that and not as some other nonzero word.
            EXPECT_EQ(*HostWord("eq"), ZMDWORD(a == b)) << pair;
            EXPECT_EQ(*HostWord("ne"), ZMDWORD(a != b)) << pair;
            EXPECT_EQ(*HostWord("lt"), ZMDWORD(a < b)) << pair;
            // Expected as b < a, so the script's > has to be the mirror image of the engine's <.
            EXPECT_EQ(*HostWord("gt"), ZMDWORD(b < a)) << pair;
            // The first words alone.
            EXPECT_EQ(*HostWord("le"), ZMDWORD(a.d1 <= b.d1)) << pair;
            EXPECT_EQ(*HostWord("ge"), ZMDWORD(a.d1 >= b.d1)) << pair;
        }
    }
}

// Takes a = {5, 9} and b = {5, 1}. The first words are equal, so <= and >= both hold although the
// GUIDs differ, while < and > go on to the second words, where 9 > 1 makes a the greater. A script
// therefore can't treat a <= b as the opposite of a > b.
TEST_F(ZSLGuidBindingsTest, FirstWordsAloneDecideLessOrEqualAndGreaterOrEqual) {
    const Hosts hosts = {{"le", "bool"}, {"ge", "bool"}, {"lt", "bool"}, {"gt", "bool"}};
    Compile("void main() {\n GUID a;\n GUID b;\n a.d1 = 5;\n a.d2 = 9;\n b.d1 = 5;\n b.d2 = 1;\n"
            " le = a <= b;\n ge = a >= b;\n lt = a < b;\n gt = a > b;\n}\n",
            TRUE, hosts);
    ASSERT_EQ(RunScript(), ZSL_STATE_HALTED);
    EXPECT_EQ(*HostWord("le"), 1u);
    EXPECT_EQ(*HostWord("ge"), 1u);
    EXPECT_EQ(*HostWord("lt"), 0u);
    EXPECT_EQ(*HostWord("gt"), 1u);
}

TEST_F(ZSLGuidBindingsTest, ANewGuidIsZero) {
    // The inner scopes share their words: the second GUID is built where
    // the first one's words were left set.
    const Hosts hosts = {{"e1", "int"}, {"e2", "int"}, {"f1", "int"}, {"f2", "int"}};
    for (BOOL release : {FALSE, TRUE}) {
        // The first block leaves 7 and 9 behind, the second builds a GUID without arguments, and
        // the third passes one argument, which sets d1 and leaves d2 at zero.
        Compile("void main() {\n {\n  GUID g;\n  g.d1 = 7;\n  g.d2 = 9;\n }\n {\n  GUID h;\n  e1 = h.d1;\n"
                "  e2 = h.d2;\n }\n {\n  GUID k(3);\n  f1 = k.d1;\n  f2 = k.d2;\n }\n}\n",
                release, hosts);
        // Fills the results with a value no check expects, so the zeros read below must have been
        // written by the script. This has to happen after Compile and before the run.
        for (const char *name : {"e1", "e2", "f1", "f2"})
            *HostWord(name) = 0xDEADBEEF;
        ASSERT_EQ(RunScript(), ZSL_STATE_HALTED);
        EXPECT_EQ(HostGuid("e1", "e2"), ZMGUID(0, 0));
        EXPECT_EQ(HostGuid("f1", "f2"), ZMGUID(3, 0));
    }
}

TEST_F(ZSLGuidBindingsTest, TheConstructorIgnoresANullStorage) {
    // The constructor found is a word that CallBound takes as the operand of a native call. Its
    // arguments are the storage address followed by the two GUID words.
    const ZMDWORD *constructor = Registry().FindConstructor(Registry().GetType("GUID"), TRUE);
    ASSERT_NE(constructor, nullptr);
    EXPECT_EQ(CallBound(ZSLOP_NATIVE, *constructor, {0, 1, 2}), ZSL_STATE_HALTED);
    // The second call repeats the first with real storage and filler that differs from the
    // arguments. It shows that the same call does write when it has somewhere to write to.
    ZMGUID guid(0xAAAA, 0xBBBB);
    EXPECT_EQ(CallBound(ZSLOP_NATIVE, *constructor, {Word(&guid), 1, 2}), ZSL_STATE_HALTED);
    EXPECT_EQ(guid, ZMGUID(1, 2));
}

// Pins the memory layout that scripts and C++ share: d1 at offset 0, d2 at offset 4, 8 bytes in
// total. Reordering or widening the fields would break it.
TEST_F(ZSLGuidBindingsTest, GuidIsAnEightByteValueOfTwoWords) {
    const ZSLType *guid = Registry().GetType("GUID");
    ASSERT_NE(guid->GetId(), 0);
    // The engine's class name and the script's name lead to one and the same type object.
    EXPECT_EQ(Registry().FindType("ZMGUID"), guid);
    EXPECT_EQ(guid->GetSize(), 8);
    // Masks and compares with the whole flag value, so that if it is made of several bits, every
    // one of them has to be set.
    EXPECT_EQ(guid->GetFlags() & ZSL_CLASS_VALUE, ZSL_CLASS_VALUE);
    const ZSLMember *d1 = Registry().FindMember(guid, XString("d1"));
    const ZSLMember *d2 = Registry().FindMember(guid, XString("d2"));
    ASSERT_TRUE(d1 && d2);
    EXPECT_EQ(d1->GetOffset(), 0);
    EXPECT_EQ(d2->GetOffset(), 4);
}

} // namespace
