// The core classes' methods in scripts: their registrations against the
// tables written apart from the code, the defaults they declare, calls that
// reach overrides or no object, and the script-side functions against the
// C++ of the same operations on twin objects.

#include "engine/behavior/ZM2dCurve.h"
#include "engine/core/ZMBitmapData.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMDataArray.h"
#include "engine/core/ZMEngine.h"
#include "engine/core/ZMWaveFormat.h"
#include "engine/testing/ZMSpyGroup.h"
#include "script/bindings/ZSLCheckedRows.h"
#include "script/bindings/tests/ZSLRegistrationRows.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <map>

namespace {

// Hosts pairs a host variable's name with the script type it is declared as for compiling; Words
// pairs it with the word it is given before a run.
typedef std::vector<std::pair<std::string, std::string>> Hosts;
typedef std::vector<std::pair<std::string, ZMDWORD>> Words;

const char *const kTables[] = {"core_objects.txt", "bitmap_sound.txt", "data_arrays.txt", "curves.txt"};

class ZSLCoreClassBindingsTest : public ZSLRegistrationRowsFixture {
protected:
    ZSLCoreClassBindingsTest() {
        // The classes are registered first, so that the hierarchy update that follows covers them.
        ZMRegisterCoreClasses();
        ZMUpdateClassHierarchy();
    }
    // Compiles the body as main() in both forms and runs each; the state of
    // each run, which the caller's words set up anew through iPrepare.
    template <typename F>
    std::vector<ZMDWORD> RunBoth(const std::string &iBody, const Hosts &iHosts, F iPrepare) {
        // The word code's state comes first and the machine code's last, so back() is the machine
        // code's. Host variables read afterwards hold what the second run left in them.
        std::vector<ZMDWORD> states;
        for (BOOL release : {FALSE, TRUE}) {
            std::string messages;
            const BOOL compiled =
                CompileScript("void main() {\n" + iBody + "\n}\n", release, iHosts, &messages);
            EXPECT_TRUE(compiled) << messages << iBody;
            // iPrepare is called anew for each form, so it can undo what the first run did to the
            // objects. When the compile failed it is not called, and 0 is stored to keep the two
            // places.
            states.push_back(compiled ? RunScript(iPrepare()) : 0);
        }
        return states;
    }
    int Int(const char *iName) { return int(*HostWord(iName)); }
    // The registered overload of the type's method with that many parameters.
    const ZSLFunction *Method(const char *iType, const char *iName, int iParameters) {
        const ZSLOverloadSet *set = Registry().FindMethods(Registry().FindType(iType), XString(iName));
        // The null check stands in the loop condition, so an unknown method falls through to the
        // recorded failure just like a missing parameter count.
        for (int i = 0; set && i < set->GetFunctions().Size(); ++i)
            if (set->GetFunctions()[i]->GetParameters().Size() == iParameters)
                return set->GetFunctions()[i];
        ADD_FAILURE() << iType << "::" << iName;
        return nullptr;
    }
};

TEST_F(ZSLCoreClassBindingsTest, EveryRowIsRegisteredInItsOrderWithThePartsCounts) {
    // "ZM_ID" is a second name of "int": the row's overload is the one before it.
    const std::vector<std::string> repeated = {"BeObject", "method", "RemoveScript", "ZMObject*",
                                               "ZM_ID iBehavior"};
    std::map<std::string, int> methods;
    for (const char *table : kTables) {
        auto rows = ZSLBindingRows(table);
        // Methods and statics are added up for each type. The map of kinds is const here, so a
        // missing kind is asked for with count() and not made by a subscript. The sum is assigned,
        // so a type's rows must stay together in one table.
        for (const auto &[type, kinds] : CountKinds(rows))
            methods[type] = (kinds.count("method") ? kinds.at("method") : 0) +
                            (kinds.count("static") ? kinds.at("static") : 0);
        const auto found = std::find(rows.begin(), rows.end(), repeated);
        if (found != rows.end()) {
            const std::vector<std::string> byPosition = {"BeObject", "method", "RemoveScript", "ZMObject*",
                                                         "int iPosition"};
            // Both texts must lead to the same overload, the only one in the set, at index 0.
            const ZSLOverloadSet *set = SetOf(*found);
            EXPECT_EQ(set->GetFunctions().Size(), 1);
            EXPECT_EQ(Find(set, *found), Find(set, byPosition));
            EXPECT_EQ(Find(set, byPosition), 0);
            // The second text has no overload of its own, so its row is taken out before the order
            // and the counts are checked.
            rows.erase(found);
        }
        ExpectRegisteredInOrder(rows);
        ExpectMethodCounts(rows);
    }
    // The whole maps are compared, so a type added to a table must be added here too. WaveFormat
    // has member rows but no methods, hence its 0.
    const std::map<std::string, int> expected = {
        {"Object", 24},      {"BeObject", 21},  {"Group", 21},        {"Scene", 12},
        {"BitmapData", 40},  {"WaveSound", 39}, {"Array", 54},        {"DataRow", 11},
        {"ObjectArray", 13}, {"Curve2D", 7},    {"Curve2DPoint", 18}, {"WaveFormat", 0},
    };
    EXPECT_EQ(methods, expected);
    // A refused registration fails the test when its line contains "::" and the name from a row.
    // The type is not compared, and a longer name beginning with the same letters counts as well.
    for (const char *table : kTables)
        for (const auto &row : ZSLBindingRows(table))
            for (const std::string &line : ZSLRefusalsButDuplicateAccessors(*manager))
                if (line.find("::" + row[2]) != std::string::npos)
                    ADD_FAILURE() << line;
}

TEST_F(ZSLCoreClassBindingsTest, OnlyTheStaticRowsAreCalledWithoutAnObject) {
    const ZSLType *object = Registry().FindType("Object");
    for (const char *name : {"GetClassName", "GetDependenciesCount", "GetDependencies", "Register"}) {
        EXPECT_NE(Registry().FindStaticMethods(object, XString(name)), nullptr) << name;
        // A lookup for object methods may find the static set itself. What must not exist is a
        // different set under the same name, which would be called with an object.
        EXPECT_FALSE(Registry().HasMethod(object, XString(name)) &&
                     Registry().FindMethods(object, XString(name)) !=
                         Registry().FindStaticMethods(object, XString(name)))
            << name;
    }
    ZMDWORD result = 0;
    // The lambda takes the first overload and gives its code word, which the native call below
    // uses in place of a compiled script.
    auto code = [&](const char *iName) {
        return const_cast<ZSLFunction *>(
                   Registry().FindStaticMethods(object, XString(iName))->GetFunctions()[0])
            ->CodeWord1();
    };
    // The name comes back as the address of a C string in a 32-bit word. The script's function
    // takes no argument and must answer as the engine's does for ZMObject's class id.
    ASSERT_EQ(CallBound(ZSLOP_NATIVE_INT, code("GetClassName"), {}, nullptr, &result), ZSL_STATE_HALTED);
    EXPECT_STREQ(reinterpret_cast<const char *>(uintptr_t(result)),
                 ZMObject::GetClassName(ZMObject::m_ClassID));
    for (int mode : {0, 1, 2, 3}) {
        ASSERT_EQ(CallBound(ZSLOP_NATIVE_INT, code("GetDependenciesCount"), {Word(mode)}, nullptr, &result),
                  ZSL_STATE_HALTED);
        EXPECT_EQ(int(result), ZMObject::GetDependenciesCount(mode)) << mode;
    }
}

// The words of the defaults the rows declare, as calls without the argument
// pass them.
TEST_F(ZSLCoreClassBindingsTest, DefaultsAreTheEngineMethodsOwn) {
    // Defaults are kept as float values.
    struct Case {
        const char *type, *method;
        int parameters;
        // These belong to the last parameters, in order. Integers and TRUE become floats in this
        // list, to match the form the registry keeps.
        std::vector<float> defaults;
    };
    auto f = [](float v) { return v; };
    const Case cases[] = {
        {"Object", "SetName", 2, {0}},
        {"Object", "Show", 1, {ZMSHOW}},
        {"Group", "Show", 1, {ZMSHOW}},
        {"BeObject", "SetAsWaitingForMessages", 1, {TRUE}},
        {"BeObject", "CallBehaviorCallbackFunction", 2, {0}},
        {"Scene", "AddObjectToScene", 2, {TRUE}},
        {"Scene", "RemoveObjectFromScene", 2, {TRUE}},
        {"Scene", "ComputeObjectList", 2, {TRUE}},
        {"WaveSound", "Play", 2, {f(0.0f), f(1.0f)}},
        {"WaveSound", "Stop", 1, {f(0.0f)}},
        {"WaveSound", "PlayMinion", 6, {TRUE, 0, 0, 0, f(0.0f), f(1.0f)}},
        {"WaveSound", "SetMinMaxDistance", 3, {1}},
        {"BitmapData", "CreateImage", 5, {32, 0, 0}},
        {"BitmapData", "LockSurfacePtr", 1, {-1.0f}},
        {"BitmapData", "SetPixel", 4, {-1.0f}},
        {"Array", "InsertRow", 1, {-1.0f}},
        {"Array", "Clear", 1, {TRUE}},
        {"Array", "FindRow", 5, {0, 0}},
        {"Array", "WriteElements", 4, {FALSE}},
    };
    for (const Case &c : cases) {
        const ZSLFunction *function = Method(c.type, c.method, c.parameters);
        ASSERT_NE(function, nullptr);
        // CreateImage has five parameters and three defaults, so first is 2 and parameters 2, 3
        // and 4 must carry 32, 0 and 0. PlayMinion has six of each, so first is 0.
        const int first = c.parameters - int(c.defaults.size());
        for (size_t i = 0; i < c.defaults.size(); ++i) {
            const ZSLQualifiedType &parameter = *function->GetParameters()[first + int(i)];
            EXPECT_NE(parameter.flags & ZSL_QUAL_HAS_DEFAULT, 0u) << c.type << "::" << c.method << " " << i;
            // The word holds the bits of a float, so it is reinterpreted and not converted: a
            // default of 32 is kept as the bits of 32.0f.
            EXPECT_EQ(std::bit_cast<float>(parameter.extra), c.defaults[i])
                << c.type << "::" << c.method << " " << i;
        }
        // The parameter just before the first default must have none, which shows that the list
        // above is complete. With first at 0 there is no such parameter.
        if (first > 0) {
            EXPECT_EQ(function->GetParameters()[first - 1]->flags & ZSL_QUAL_HAS_DEFAULT, 0u)
                << c.type << "::" << c.method;
        }
    }
}

TEST_F(ZSLCoreClassBindingsTest, BitmapAndWaveFormatMembersLieOnTheirFields) {
    ZMBitmapData bitmap(&Context());
    ASSERT_TRUE(bitmap.CreateImage(8, 4, 32, 0));
    bitmap.SetCurrentSlot(0);
    bitmap.SetPickThreshold(37);
    bitmap.SetTransparentColor(0x00ABCDEF);
    bitmap.SetSaveOptions(ZMBITMAP_EXTERNAL);
    // The list follows the order in which the members are registered, and the loop below compares
    // names by position. The flags are read from the bitmap, since nothing here sets them to a
    // known word.
    const std::vector<std::pair<std::string, ZMDWORD>> fields = {
        {"m_Width", 8},
        {"m_Height", 4},
        {"m_CurrentSlot", 0},
        {"m_PickThreshold", 37},
        {"m_BitmapFlags", bitmap.GetFlags()},
        {"m_TransColor", 0x00ABCDEF},
        {"m_SaveOptions", ZMBITMAP_EXTERNAL},
    };
    auto rows = ZSLBindingRows("bitmap_sound.txt");
    std::vector<std::vector<std::string>> members;
    // Member rows of both types end up in one list in file order: the seven of BitmapData and then
    // those of WaveFormat.
    for (const auto &row : rows)
        if (row[1] == "member")
            members.push_back(row);
    const XArray<ZSLMember *> &bitmapMembers = Registry().FindType("BitmapData")->GetMembers();
    ASSERT_EQ(bitmapMembers.Size(), int(fields.size()));
    for (int i = 0; i < bitmapMembers.Size(); ++i) {
        EXPECT_STREQ(bitmapMembers[i]->GetName()->CStr(), fields[i].first.c_str());
        EXPECT_EQ(members[i][2], fields[i].first);
        EXPECT_TRUE(Matches(bitmapMembers[i]->GetType(), members[i][3], true)) << members[i][2];
        ZMDWORD word;
        // The word is read at the registered offset from the start of a real bitmap, so a wrong
        // offset shows up as a wrong value. memcpy reads it without treating the object as an
        // array of words.
        memcpy(&word, reinterpret_cast<const char *>(&bitmap) + bitmapMembers[i]->GetOffset(), sizeof word);
        EXPECT_EQ(word, fields[i].second) << fields[i].first;
    }
    const XArray<ZSLMember *> &format = Registry().FindType("WaveFormat")->GetMembers();
    ASSERT_EQ(format.Size(), 7);
    EXPECT_EQ(Registry().FindType("WaveFormat")->GetSize(), int(sizeof(ZMWaveFormat)));
    for (int i = 0; i < format.Size(); ++i) {
        // The bitmap's rows are skipped by their count, so format member 0 is compared with row 7.
        const auto &row = members[size_t(bitmapMembers.Size() + i)];
        EXPECT_EQ(row[0], "WaveFormat");
        EXPECT_STREQ(format[i]->GetName()->CStr(), row[2].c_str());
        EXPECT_TRUE(Matches(format[i]->GetType(), row[3], true)) << row[2];
        EXPECT_EQ(format[i]->GetOffset(), std::stoi(row[4])) << row[2];
    }
}

// Each virtual row, called on a group through the type that declares it,
// reaches the group's override.
TEST_F(ZSLCoreClassBindingsTest, VirtualRowsReachTheOverride) {
    // Each pair is a script call and the name the spy group records when its override is reached.
    // The same method is called through several declared types, since each type has its own
    // registration.
    const std::vector<std::pair<std::string, std::string>> calls = {
        {"o.Show(ZMHIDE);", "Show"},
        {"n0 = o.IsHiddenByParent();", "IsHiddenByParent"},
        {"n0 = o.CanBeHide();", "CanBeHide"},
        {"n0 = o.IsVisible();", "IsVisible"},
        {"n0 = o.GetMemoryOccupation();", "GetMemoryOccupation"},
        {"n0 = b.GetMemoryOccupation();", "GetMemoryOccupation"},
        {"n0 = b.IsObjectUsed(o, 0);", "IsObjectUsed"},
        {"n0 = g.CanBeHide();", "CanBeHide"},
        {"g.Show();", "Show"},
        {"g.AddToScene(NULL);", "AddToScene"},
        {"n0 = g.RemoveFromScene(NULL);", "RemoveFromScene"},
        {"g.PostLoad();", "PostLoad"},
        {"g.PreDelete();", "PreDelete"},
        {"g.CheckPreDeletion();", "CheckPreDeletion"},
        {"n0 = g.GetMemoryOccupation();", "GetMemoryOccupation"},
        {"n0 = g.IsObjectUsed(o, 0);", "IsObjectUsed"},
    };
    const Hosts hosts = {{"o", "Object"}, {"b", "BeObject"}, {"g", "Group"}, {"n0", "int"}};
    for (const auto &[call, name] : calls) {
        ZMSpyGroup group(nullptr, "spy");
        const auto states = RunBoth(call, hosts, [&] {
            // The calls are cleared before each run, so the list checked below holds exactly one
            // name, from the second run. The -1 is neither TRUE nor FALSE, so the later check
            // shows that the override was handed a value.
            group.m_Calls.clear();
            group.m_Dependencies = -1;
            return Words{{"o", Word(&group)}, {"b", Word(&group)}, {"g", Word(&group)}};
        });
        for (ZMDWORD state : states)
            EXPECT_EQ(state, ZSL_STATE_HALTED) << call;
        EXPECT_EQ(group.m_Calls, std::vector<std::string>{name}) << call;
        if (call.find("n0") != std::string::npos) {
            // The spy's answers are 101, so an n0 with another value did not come back from the
            // override.
            EXPECT_EQ(Int("n0"), 101) << call;
        }
        if (call.find("Scene") != std::string::npos) {
            // Both scene calls leave out their last argument, so the TRUE that arrives is the
            // declared default.
            EXPECT_EQ(group.m_Dependencies, TRUE) << call;
        }
    }
    ZMSpyGroup group(nullptr, "spy");
    RunBoth("g.Show();", hosts, [&] { return Words{{"g", Word(&group)}}; });
    // Show was called without an argument, so the option that reached the override is the default
    // as well.
    EXPECT_EQ(group.m_Shown, ZMSHOW);
}

TEST_F(ZSLCoreClassBindingsTest, AGroupMethodOnANullGroupEndsOnlyThatRun) {
    const Hosts hosts = {{"g", "Group"}, {"n0", "int"}};
    ZMGroup group(nullptr, "group");
    for (BOOL release : {FALSE, TRUE}) {
        // n0 is set to 5 before the call on the null group. The run ends inside that call, so the
        // assignment of the count does not happen and the 5 stays.
        ASSERT_TRUE(CompileScript("void main() { n0 = 5; n0 = g.GetObjectCount(); }\n", release, hosts));
        EXPECT_EQ(RunScript({{"g", 0}}), ZSL_STATE_CALL_FAILED);
        EXPECT_EQ(Int("n0"), 5);
        // The same compiled script is run again with a real, empty group, which gives 0 and shows
        // that the failed run left the script usable.
        EXPECT_EQ(RunScript({{"g", Word(&group)}}), ZSL_STATE_HALTED) << "the engine goes on";
        EXPECT_EQ(Int("n0"), 0);
    }
    const auto texts = Context().GetConsoleTexts();
    // Two texts mean one for each form of the script, and none from the runs that went well.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("GetObjectCount called on a null object"), std::string::npos) << texts[0];
}

TEST_F(ZSLCoreClassBindingsTest, ObjectFlagReadersGiveTheMaskedWord) {
    ZMGroup scripted(nullptr, "a"), twin(nullptr, "b");
    // Script and C++ work on two objects in the same state, so the engine's own answer on the twin
    // is what the script must match.
    for (ZMGroup *group : {&scripted, &twin})
        group->ModifyObjectFlags(ZM_OBJECT_UPTODATE | ZM_OBJECT_INTERFACEOBJ, 0);
    RunBoth("n0 = o.IsUpToDate(); n1 = o.IsInterfaceObj(); o.SetName(\"named\");",
            {{"o", "Object"}, {"n0", "int"}, {"n1", "int"}}, [&] {
                return Words{{"o", Word(&scripted)}};
            });
    // The reader hands over the masked bit itself and does not turn it into 1, so scripts must
    // test the result for not being zero and not compare it with TRUE.
    EXPECT_EQ(Int("n0"), 0x400);
    EXPECT_EQ(ZMDWORD(Int("n0")), twin.GetObjectFlags() & ZM_OBJECT_UPTODATE);
    EXPECT_EQ(Int("n1"), 1);
    twin.SetName("named");
    EXPECT_STREQ(scripted.GetName(), "named");
    EXPECT_EQ(scripted.GetObjectFlags() & ZM_OBJECT_NAMESHARED, twin.GetObjectFlags() & ZM_OBJECT_NAMESHARED)
        << "not shared unless asked";
}

class ZSLBitmapBindingsTest : public ZSLCoreClassBindingsTest {
protected:
    // Gives the machine code's state. The preparation does not reset the bitmap, so the second
    // form starts from what the first left; the bodies passed here must give the same result when
    // run twice.
    ZMDWORD Run(const std::string &iBody) {
        return RunBoth(iBody, {{"b", "BitmapData"}, {"n0", "int"}, {"n1", "int"}, {"n2", "int"}},
                       [&] {
                           return Words{{"b", Word(&m_Bitmap)}};
                       })
            .back();
    }
    ZMBitmapData m_Bitmap{&Context()};
};

TEST_F(ZSLBitmapBindingsTest, CubeAndVolumeMapsSetTheirFlags) {
    ASSERT_TRUE(m_Bitmap.CreateImage(4, 4, 32, 0));
    ASSERT_EQ(m_Bitmap.GetSlotCount(), 1);
    Run("b.SetCubeMap(TRUE); n0 = b.GetSlotCount(); n1 = b.IsCubeMap(); n2 = b.IsVolumeMap();");
    // One slot becomes six, one for each face of a cube.
    EXPECT_EQ(Int("n0"), 6);
    EXPECT_EQ(Int("n1"), 0x10);
    EXPECT_EQ(Int("n2"), 0);
    EXPECT_EQ(m_Bitmap.GetFlags() & (0x10 | 0x80), 0x10u);

    struct Case {
        ZMDWORD before;
        const char *call;
        ZMDWORD after;
    };
    // Among the flags looked at, turning a cube map into a volume map drops 0x10 and sets 0x80 and
    // 0x4. Turning the volume map off leaves 0x4 alone. Turning off what is not on changes
    // nothing: 0x10 stays 0x10.
    const Case cases[] = {
        {0x10, "b.SetVolumeMap(TRUE);", 0x80 | 0x4},
        // A volume map stays one.
        {0x80, "b.SetVolumeMap(TRUE);", 0x80},
        {0x80, "b.SetVolumeMap(FALSE);", 0x4},
        {0x10, "b.SetVolumeMap(FALSE);", 0x10},
        {0x10 | 0x80, "b.SetCubeMap(FALSE);", 0x80},
        {0, "b.AuthorizeConditionalNonPow2(TRUE);", 0x100},
        {0x100 | 0x2, "b.AuthorizeConditionalNonPow2(FALSE);", 0x2},
    };
    for (const Case &c : cases) {
        const ZMDWORD mask = 0x2 | 0x4 | 0x10 | 0x80 | 0x100;
        RunBoth(c.call, {{"b", "BitmapData"}}, [&] {
            // The first argument is added and the second removed, so of the five watched bits
            // exactly c.before is set at the start of each run. The mask is 0x196, so for a before
            // of 0x10 the bits of 0x186 are cleared.
            m_Bitmap.ModifyFlags(c.before, mask & ~c.before);
            return Words{{"b", Word(&m_Bitmap)}};
        });
        EXPECT_EQ(m_Bitmap.GetFlags() & mask, c.after) << c.call << " on " << c.before;
    }
    m_Bitmap.ModifyFlags(0x80 | 0x4 | 0x2 | 0x100, 0x10);
    Run("n0 = b.IsVolumeMap(); n1 = b.ToRestore(); n2 = b.IsTransparent() + "
        "b.IsConditionalNonPow2Authorized();");
    // These readers also give their bits and not 1. The last two are added to share one variable:
    // 0x2 + 0x100 = 0x102.
    EXPECT_EQ(Int("n0"), 0x80);
    EXPECT_EQ(Int("n1"), 0x4);
    EXPECT_EQ(Int("n2"), 0x102);
}

TEST_F(ZSLBitmapBindingsTest, ScriptSideFieldsAreTheBitmapsOwn) {
    ASSERT_TRUE(m_Bitmap.CreateImage(8, 2, 32, 0));
    // Width and height are packed into one number, 8 * 100 + 2 = 802. The setters are checked from
    // both sides, through the script's getters and through the engine's.
    Run("b.SetPickThreshold(9); b.SetSaveOptions(External); n0 = b.GetWidth() * 100 + b.GetHeight();"
        " n1 = b.GetPickThreshold(); n2 = b.GetSaveOptions();");
    EXPECT_EQ(Int("n0"), 802);
    EXPECT_EQ(Int("n1"), 9);
    EXPECT_EQ(m_Bitmap.GetPickThreshold(), 9);
    EXPECT_EQ(Int("n2"), ZMBITMAP_EXTERNAL);
    EXPECT_EQ(m_Bitmap.GetSaveOptions(), ZMBITMAP_EXTERNAL);
}

TEST_F(ZSLCoreClassBindingsTest, DataRowsInsertAndAppendCopies) {
    ZMDataRow row, other;
    const Hosts hosts = {{"r", "DataRow"}, {"t", "DataRow"}, {"n0", "int"}, {"n1", "int"}};
    // Both rows are rebuilt before each run, to 1, 2 and to 3. Without this the second form would
    // add to the cells the first had already changed.
    auto reset = [&] {
        row.Clear();
        row.PushBack(1);
        row.PushBack(2);
        other.Clear();
        other.PushBack(3);
        return Words{{"r", Word(&row)}, {"t", Word(&other)}};
    };
    auto cells = [](const ZMDataRow &iRow) { return std::vector<int>(iRow.Begin(), iRow.End()); };
    // Seven goes in front and the 3 of t to the end. The searches then find 3 and miss 4.
    RunBoth("int v = 7; r.PushFront(v); r += t; v = 3; n0 = r.IsHere(v); v = 4; n1 = r.IsHere(v);", hosts,
            reset);
    EXPECT_EQ(cells(row), (std::vector<int>{7, 1, 2, 3}));
    EXPECT_EQ(Int("n0"), 1);
    EXPECT_EQ(Int("n1"), 0);
    // Appending a row to itself must copy only the cells it had at the start, giving 1, 2, 1, 2.
    // Growing may also move the cells while they are being read.
    RunBoth("r += r;", hosts, reset);
    EXPECT_EQ(cells(row), (std::vector<int>{1, 2, 1, 2}));
    // The second pop on t finds it empty and must leave it so.
    RunBoth("r.PopBack(); t.PopBack(); t.PopBack(); n0 = t.Size();", hosts, reset);
    EXPECT_EQ(cells(row), (std::vector<int>{1}));
    EXPECT_EQ(Int("n0"), 0);
    EXPECT_EQ(RunBoth("n0 = r[2];", hosts, reset).back(), ZSL_STATE_CALL_FAILED) << "outside the cells";
    // This row lives in the script and not in the engine, so its construction, an early pop and
    // the first push are all done by script calls.
    RunBoth("DataRow d; n0 = d.Size(); d.PopBack(); int v = 4; d.PushBack(v); n1 = d[0];", hosts, reset);
    EXPECT_EQ(Int("n0"), 0);
    EXPECT_EQ(Int("n1"), 4);
}

TEST_F(ZSLCoreClassBindingsTest, DataArraysInsertAtTheEndAndFindByTheKeyWord) {
    static int kFive = 5;
    ZMDataArray *array = static_cast<ZMDataArray *>(Context().CreateObject(ZMCID_DATAARRAY, "array"));
    ASSERT_NE(array, nullptr);
    // The column is made once, outside the preparation. The preparation clears the array and then
    // writes to column 0, so it relies on the column outliving Clear.
    array->InsertColumn(-1, ZMARRAYTYPE_INT, "value");
    // The rows hold 5, 0 and 0. The search from row 0 finds 5 at index 0. The search from row 1
    // gives -1, and two rows equal 0, so n2 is -1 + 2 * 10 = 19.
    const auto states =
        RunBoth("a.InsertRow(); a.InsertRow(); n0 = a.GetRowCount(); n1 = a.FindRowIndex(0, ZMEQUAL, 5, 4);"
                " n2 = a.FindRowIndex(0, ZMEQUAL, 5, 4, 1) + a.GetCount(0, ZMEQUAL, 0, 4) * 10;",
                {{"a", "Array"}, {"n0", "int"}, {"n1", "int"}, {"n2", "int"}}, [&] {
                    array->Clear();
                    array->InsertRow();
                    array->SetElementValue(0, 0, &kFive);
                    return Words{{"a", Word(array)}};
                });
    for (ZMDWORD state : states)
        EXPECT_EQ(state, ZSL_STATE_HALTED);
    EXPECT_EQ(Int("n0"), 3);
    EXPECT_EQ((*array->GetRow(0))[0], 5) << "the new rows come after the first";
    EXPECT_EQ(Int("n1"), 0);
    EXPECT_EQ(Int("n2"), 19) << "none after the first row; two rows of 0";
    Context().DestroyObject(array);
}

TEST_F(ZSLCoreClassBindingsTest, ObjectArraysEraseTheFirstAndCheckTheirIndex) {
    ZMGroup a(nullptr, "a"), b(nullptr, "b");
    XObjectPointerArray list;
    const Hosts hosts = {{"l", "ObjectArray"}, {"o", "Object"}, {"n0", "int"}, {"n1", "int"}, {"n2", "int"}};
    auto reset = [&] {
        list.Clear();
        // The list is a, b, a: the object sought stands twice, which shows that Erase takes the
        // first one only.
        for (ZMObject *object :
             {static_cast<ZMObject *>(&a), static_cast<ZMObject *>(&b), static_cast<ZMObject *>(&a)})
            list.PushBack(object);
        // The group is cast to ZMObject* before it becomes a bare word, so the word is the same
        // pointer the list holds and can be compared with it in the script.
        return Words{{"l", Word(&list)}, {"o", Word(static_cast<ZMObject *>(&a))}};
    };
    // Erase leaves b, a. The indexes -1 and Size() are both outside, so the two EraseAt calls add
    // up to 0 and the size stays 2.
    RunBoth("n0 = l.Erase(o); n1 = l.EraseAt(-1) + l.EraseAt(l.Size()); n2 = l.Size();", hosts, reset);
    EXPECT_EQ(Int("n0"), 1);
    EXPECT_EQ(Int("n1"), 0);
    EXPECT_EQ(Int("n2"), 2);
    EXPECT_EQ(list[0], &b);
    EXPECT_EQ(list[1], &a);
    // Without its first element the list is b, a. PopBack gives the a at the end, equal to o, and
    // one element is left.
    RunBoth("n0 = l.EraseAt(0); n1 = l.PopBack() == o; n2 = l.Size();", hosts, reset);
    EXPECT_EQ(Int("n0"), 1);
    EXPECT_EQ(Int("n1"), 1);
    EXPECT_EQ(Int("n2"), 1);
    // On an empty list PopBack gives NULL and Erase reports 0, and neither ends the run.
    RunBoth("l.Clear(); n0 = l.PopBack() == NULL; n1 = l.Erase(o);", hosts, reset);
    EXPECT_EQ(Int("n0"), 1);
    EXPECT_EQ(Int("n1"), 0);
}

class ZSLCurveBindingsTest : public ZSLCoreClassBindingsTest {
protected:
    // Four points of a curve that rises, falls and rises.
    static void Fill(ZM2dCurve &oCurve) {
        // Points already in the curve are removed from the front until none is left, so filling a
        // curve again gives the same four.
        while (oCurve.GetControlPointCount() > 0)
            oCurve.DeleteControlPoint(oCurve.GetControlPoint(0));
        for (const Yx2DVector &point :
             {Yx2DVector(0, 0), Yx2DVector(0.3f, 0.8f), Yx2DVector(0.6f, 0.2f), Yx2DVector(1, 1)})
            oCurve.AddControlPoint(point);
        for (int i = 0; i < oCurve.GetControlPointCount(); ++i)
            oCurve.GetControlPoint(i)->UseTCB(TRUE);
    }
    void Run(const std::string &iBody) {
        RunBoth(iBody, {{"c", "Curve2D"}, {"d", "Curve2D"}, {"f0", "float"}, {"n0", "int"}}, [&] {
            // Both curves are replaced and filled before each form runs, so a point deleted by the
            // word code is there again for the machine code. The stale change comes last, or
            // filling would wipe it out.
            m_Scripted = ZM2dCurve();
            m_Other = ZM2dCurve();
            Fill(m_Scripted);
            Fill(m_Other);
            if (m_Stale)
                m_Stale();
            return Words{{"c", Word(&m_Scripted)}, {"d", Word(&m_Other)}};
        });
    }
    // The script works on the first two. The twin gets the same changes through C++ and supplies
    // the expected values.
    ZM2dCurve m_Scripted, m_Other, m_Twin;
    // An optional change made just before each run. It stays in place for later Run calls until it
    // is set to null.
    std::function<void()> m_Stale;
};

TEST_F(ZSLCurveBindingsTest, ASetterUpdatesTheCurveAtOnce) {
    Fill(m_Twin);
    const float before = m_Twin.GetY(0.25f);
    // The script reads the curve straight after the setter, without asking for an update, so the
    // new height appears only if the setter brought the curve up to date.
    Run("c.GetControlPoint(1).SetTension(1.0); f0 = c.GetY(0.25); n0 = c.GetControlPoint(1).GetCurve() == "
        "c;");
    // Full tension flattens the point's tangents, which fitting cannot undo.
    m_Twin.GetControlPoint(1)->SetTension(1.0f);
    EXPECT_NE(m_Twin.GetY(0.25f), before) << "a tension that shows";
    EXPECT_EQ(Float(*HostWord("f0")), m_Twin.GetY(0.25f));
    EXPECT_EQ(Int("n0"), 1);
    Run("Vector2D t(1.0, 3.0); c.GetControlPoint(1).SetInTangent(t); f0 = c.GetY(0.3);");
    m_Twin = ZM2dCurve();
    Fill(m_Twin);
    // Writing the field directly does not refit the curve, so the twin calls Update itself. The
    // script's SetInTangent must have the same effect in one call.
    m_Twin.GetControlPoint(1)->m_InTangent = Yx2DVector(1, 3);
    m_Twin.Update();
    EXPECT_EQ(Float(*HostWord("f0")), m_Twin.GetY(0.3f));
}

TEST_F(ZSLCurveBindingsTest, DeletingAnotherCurvesPointStillUpdates) {
    // A change the scripted curve has not taken in yet shows after its update.
    m_Stale = [&] { m_Scripted.GetControlPoint(1)->m_Tension = 1.0f; };
    // The point belongs to d, so neither curve loses one: 4 * 10 + 4 = 44, which is count * 11.
    // The tension written behind the curve's back must still show in f0, so the call updates c
    // even though it deletes nothing.
    Run("c.DeleteControlPoint(d.GetControlPoint(1)); f0 = c.GetY(0.25); n0 = c.GetControlPointCount() * 10 +"
        " d.GetControlPointCount();");
    Fill(m_Twin);
    const int count = m_Twin.GetControlPointCount();
    m_Twin.GetControlPoint(1)->SetTension(1.0f);
    EXPECT_EQ(Int("n0"), count * 11);
    EXPECT_EQ(Float(*HostWord("f0")), m_Twin.GetY(0.25f));
    // The change is dropped here, because the next Run would otherwise apply it again.
    m_Stale = nullptr;
    Run("c.DeleteControlPoint(c.GetControlPoint(1)); n0 = c.GetControlPointCount(); f0 = c.GetLength();");
    EXPECT_EQ(Int("n0"), count - 1);
    EXPECT_EQ(Float(*HostWord("f0")), m_Scripted.GetLength());
    // The twin still has all its points, so its point 2, at x = 0.6, is what the scripted curve
    // now has at index 1.
    EXPECT_EQ(m_Scripted.GetControlPoint(1)->GetPosition().x, m_Twin.GetControlPoint(2)->GetPosition().x)
        << "the following points moved down";
}

} // namespace

namespace {

// The texts a row may give a C++ type, and those it may not: a row that
// gives one of the latter does not build.
using zslcheck::Matches;
// Parameter names and defaults in the text are ignored. Integer types may stand for one another by
// value, even where the C++ type is narrower.
static_assert(Matches<int>("XBOOL shared = FALSE") &&
              Matches<unsigned short>("ZMDWORD MaxDistanceBehavior = 1"));
// A const on what a pointer points to may be left out of the text.
static_assert(Matches<const char *>("char* Name = NODEFAULT") && Matches<unsigned char *>("ZMBYTE *"));
static_assert(Matches<const Yx2DVector &>("const Yx2DVector& iInTangent") && Matches<ZMGUID>("ZMGUID iType"));
// References are accepted too, and an int& may be written as a reference to an unsigned word of
// the same size.
static_assert(Matches<ZMObject *const &>("ZMObject* const& iObject") && Matches<int &>("ZMDWORD&"));
static_assert(Matches<XSArray<int> &>("ZMDataRow&") && Matches<void *>("ZMSOUNDHANDLE"));
static_assert(Matches<ZM_OBJECT_SHOWOPTION>("ZM_OBJECT_SHOWOPTION show = ZMSHOW"));
// Floats and integers do not stand for each other in either direction, and a value does not stand
// for a pointer.
static_assert(!Matches<float>("int iX") && !Matches<int>("float f") && !Matches<int *>("int i"));
// The reference sign must agree both ways, and a pointer to a derived class is not taken for one
// to its base.
static_assert(!Matches<int>("int& i") && !Matches<int &>("int i") && !Matches<ZMObject *>("ZMGroup* g"));
// An enumeration must be given by its own name, as int is refused for it although int types pass
// for one another above.
static_assert(!Matches<ZM_OBJECT_SHOWOPTION>("int show") && !Matches<void>("int"));

} // namespace
