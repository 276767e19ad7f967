/*
 * Removes groups of declarations from the registry and checks what goes with them, what stays
 * readable and what can be declared again. The single tests each take one rule: retention, the
 * reuse of names, the current group, and the ownership of overload sets. The last test mixes these
 * in random sequences and compares the registry after every step with a model kept in standard
 * containers. A group has to be begun before anything is registered in it, and registrations go to
 * the group that is current.
 */
#include "script/compiler/tests/ZSLRegistryFixture.h"

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

class ZSLGroupRemovalTest : public ZSLRegistryFixture {
protected:
    // The first entry of the type list is the return type, here void, and the parameters follow
    // it. The result is null when the registry refuses the function.
    ZSLFunction *ScriptFunction(const char *iName, std::initializer_list<const char *> iParameters) {
        XClassArray<ZSLQualifiedType> types;
        types.PushBack(ZSLQualifiedType(Type("void"), 0));
        for (const char *parameter : iParameters)
            types.PushBack(ZSLQualifiedType(Type(parameter), 0));
        return registry.RegisterScriptFunction(Name(iName), types);
    }
    // -1 means that the name has no overload set at all, which a count of 0 would not tell apart
    // from an empty set.
    int FunctionCount(const char *iName) {
        ZSLOverloadSet *set = registry.FindFunctions(Name(iName));
        return set ? set->GetFunctions().Size() : -1;
    }
};

} // namespace

TEST_F(ZSLGroupRemovalTest, RetainedTypesStayReadableUntilTheIdIsRemovedAgain) {
    ASSERT_TRUE(registry.BeginGroup(100));
    ZSLType *s = registry.RegisterStruct(Name("S"));
    registry.AddStructMember(Name("S"), Name("a"), ZSLQualifiedType(Type("int"), 0));
    registry.RegisterEnum("E");
    registry.RegisterEnumValue("E", "V", 4);
    // The id is copied so that it can be compared after the removal, both with the retained type
    // and with its successor.
    int id = s->GetId();
    ZSLConstant *v = registry.FindEnumValue("V");

    // With TRUE the names stop resolving, but the objects behind s and v remain, so the pointers
    // taken above may still be read. That holds until group id 100 is removed again.
    EXPECT_TRUE(registry.RemoveGroup(100, TRUE));
    EXPECT_EQ(0, Id("S"));
    EXPECT_EQ(0, Id("E"));
    EXPECT_EQ(nullptr, registry.FindEnumValue("V"));
    EXPECT_STREQ("S", s->GetName()->CStr());
    EXPECT_EQ(id, s->GetId());
    // The size comes from the one int member.
    EXPECT_EQ(4, s->GetSize());
    ASSERT_EQ(1, s->GetMembers().Size());
    EXPECT_STREQ("a", s->GetMembers()[0]->GetName()->CStr());
    EXPECT_EQ(4u, v->GetValue());

    // The names are free again; ids are never reused.
    ASSERT_TRUE(registry.BeginGroup(100));
    ZSLType *again = registry.RegisterStruct(Name("S"));
    ASSERT_NE(nullptr, again);
    EXPECT_GT(again->GetId(), id);
    EXPECT_TRUE(registry.RegisterEnum("E"));
    EXPECT_TRUE(registry.RegisterEnumValue("E", "V", 5));
    EXPECT_TRUE(registry.RemoveGroup(100, FALSE));
    // Removing an id that names no group still drops what it retained.
    EXPECT_FALSE(registry.RemoveGroup(100, FALSE));
}

TEST_F(ZSLGroupRemovalTest, WithoutRetentionTheNamesAreFreeAtOnce) {
    ASSERT_TRUE(registry.BeginGroup(7));
    registry.RegisterType("ZMRenderContext", 4, "RenderContext", ZSL_TYPE_BY_REFERENCE);
    registry.RegisterTypedef("ZMFlags", "int", "Flags");
    registry.RegisterEnum("E");
    registry.RegisterEnumValue("E", "V", 1);
    registry.RegisterMethod("RenderContext", "Clear", FALSE, nullptr, 1, 0, "void");
    EXPECT_TRUE(registry.RemoveGroup(7, FALSE));
    EXPECT_FALSE(registry.RemoveGroup(7, FALSE));
    EXPECT_EQ(0, Id("RenderContext"));
    // A type that isn't found comes back as an object with id 0, not as null, so its id can be
    // read directly. A missing enum value does come back as null.
    EXPECT_EQ(0, registry.FindType("ZMRenderContext")->GetId());
    EXPECT_EQ(0, registry.FindType("ZMFlags")->GetId());
    EXPECT_EQ(nullptr, registry.FindEnumValue("V"));

    // A new group declares them afresh; the script name maps to no native name.
    ASSERT_TRUE(registry.BeginGroup(8));
    ZSLType *plain = registry.RegisterType("RenderContext", 4, nullptr, ZSL_TYPE_BY_REFERENCE);
    EXPECT_NE(0, plain->GetId());
    // The first group mapped the script name "RenderContext" to "ZMRenderContext". A mapping left
    // behind by the removal would show up here as the old native name.
    EXPECT_STREQ("RenderContext", registry.GetNativeName(plain)->CStr());
    EXPECT_TRUE(registry.RegisterEnum("E"));
    EXPECT_TRUE(registry.RegisterEnumValue("E", "V", 2));
    EXPECT_EQ(2u, registry.FindEnumValue("V")->GetValue());
}

TEST_F(ZSLGroupRemovalTest, RemovingTheCurrentGroupLeavesNoneCurrent) {
    ASSERT_TRUE(registry.BeginGroup(9));
    ASSERT_TRUE(registry.BeginGroup(10));
    // Group 10 was begun last and is current, so removing group 9 must not disturb it: the next
    // registration still gets a real id.
    EXPECT_TRUE(registry.RemoveGroup(9, FALSE));
    EXPECT_NE(0, registry.RegisterType("StillCurrent", 4, nullptr, 0)->GetId());
    EXPECT_TRUE(registry.RemoveGroup(10, FALSE));
    // With no group current a registration is refused and gives the type with id 0. The refusal
    // doesn't take the name: "Later" registers below once a group is selected.
    EXPECT_EQ(0, registry.RegisterType("Later", 4, nullptr, 0)->GetId());
    EXPECT_EQ(0, Id("StillCurrent"));
    EXPECT_TRUE(registry.SelectGroup(ZSLRegistry::FIRST_GROUP));
    EXPECT_NE(0, registry.RegisterType("Later", 4, nullptr, 0)->GetId());
}

TEST_F(ZSLGroupRemovalTest, AFailedBeginLeavesTheFirstGroupCurrent) {
    ASSERT_TRUE(registry.BeginGroup(5));
    // The id is already in use, so the second begin fails. "First group" in the test's name means
    // the group of the first begin, 5: the type registered next disappears with it.
    EXPECT_FALSE(registry.BeginGroup(5));
    registry.RegisterType("InFive", 4, nullptr, 0);
    EXPECT_TRUE(registry.RemoveGroup(5, FALSE));
    EXPECT_EQ(0, Id("InFive"));
}

TEST_F(ZSLGroupRemovalTest, OverloadSetsGoWithTheGroupThatMadeThem) {
    // The registry is given the address of this pointer. A null target is enough, since nothing
    // here calls the functions.
    static void (*const s_Code)() = nullptr;
    ASSERT_TRUE(registry.BeginGroup(1));
    ZSLFunction *first = ScriptFunction("f", {"int"});
    registry.RegisterFunction("g", &s_Code, 0, 0, "void");
    ASSERT_TRUE(registry.BeginGroup(2));
    ZSLFunction *later = ScriptFunction("f", {"float"});
    // "h" is made by group 2 itself and is second in that group's list, so it must survive the
    // removal of group 1 at position 1.
    ZSLFunction *own = ScriptFunction("h", {});
    registry.RegisterFunction("g", &s_Code, 0, 1, "void", "int i");
    ASSERT_NE(nullptr, later);
    EXPECT_EQ(2, FunctionCount("f"));
    EXPECT_EQ(2, FunctionCount("g"));

    // Group 1 made "f" and "g": every overload goes, also group 2's, whose
    // list keeps its positions with a null entry.
    EXPECT_TRUE(registry.RemoveGroup(1, TRUE));
    EXPECT_EQ(-1, FunctionCount("f"));
    EXPECT_EQ(-1, FunctionCount("g"));
    EXPECT_EQ(nullptr, registry.GetScriptFunction(1, 0));
    EXPECT_EQ(nullptr, registry.GetScriptFunction(2, 0));
    EXPECT_EQ(own, registry.GetScriptFunction(2, 1));
    EXPECT_NE(first, own);
    EXPECT_TRUE(registry.RemoveGroup(2, FALSE));
    EXPECT_EQ(-1, FunctionCount("h"));

    // The later group's removal leaves the earlier group's set whole.
    ASSERT_TRUE(registry.BeginGroup(1));
    ZSLFunction *kept = ScriptFunction("f", {"int"});
    ASSERT_TRUE(registry.BeginGroup(2));
    ScriptFunction("f", {"float"});
    EXPECT_TRUE(registry.RemoveGroup(2, FALSE));
    // Still 2: the set belongs to group 1, so even the overload that group 2 added to it outlives
    // group 2.
    EXPECT_EQ(2, FunctionCount("f"));
    EXPECT_EQ(kept, registry.GetScriptFunction(1, 0));
}

// Groups filled and removed in a seeded random order against a model of what
// each should still hold; the sanitizer build checks the memory on the way
// and at the registry's destruction.
TEST(ZSLGroupRemovalSequence, TablesStayConsistent) {
    const char *kTypes[] = {"int", "float", "str", "bool"};
    const char *kNames[] = {"f0", "f1", "f2", "f3"};
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // Gives 0 to n - 1. The generator's sequence is fixed by the standard and the remainder
        // adds nothing that depends on the library, so a seed reported by the trace replays the
        // same steps.
        auto below = [&](int n) { return static_cast<int>(random() % n); };
        ZSLStringTable strings;
        auto *registry = new ZSLRegistry(strings);
        struct Entry {
            ZSLFunction *function;
            std::string name;
            // Addresses come back: whether an entry lives is its own.
            bool alive;
        };
        // The functions of each existing group in order of registration, so that an index here is
        // the position GetScriptFunction takes. A key in this map means that the group exists.
        std::map<int, std::vector<Entry>> lists;
        // The group that made each name's overload set; the set goes when that group does.
        std::map<std::string, int> creator;
        // The parameter lists in each name's set, as indexes into kTypes. Those added by a later
        // group stay when only that group is removed.
        std::map<std::string, std::set<std::vector<int>>> signatures;
        std::map<int, std::vector<std::string>> structs;
        // Types kept by a retaining removal, with the ids they had, under the id of the removed
        // group.
        std::map<int, std::vector<std::pair<ZSLType *, int>>> retained;
        int structCount = 0;

        for (int step = 0; step < 60; ++step) {
            int id = 1 + below(5);
            // An id in use is removed. An unused one is begun two times out of three, and
            // otherwise goes to the removal branch, which must then report that there is no such
            // group.
            if (!lists.count(id) && below(3) != 0) {
                ASSERT_TRUE(registry->BeginGroup(id));
                // Makes an empty list, so that a group that gets no functions still counts as
                // existing.
                lists[id];
                for (int k = below(3); k > 0; --k) {
                    std::string name = "S" + std::to_string(structCount++);
                    ZSLType *s = registry->RegisterStruct(*strings.Intern(name.c_str()));
                    ASSERT_NE(nullptr, s);
                    ASSERT_TRUE(registry->AddStructMember(*strings.Intern(name.c_str()), *strings.Intern("m"),
                                                          ZSLQualifiedType(registry->GetType("float"), 0)));
                    structs[id].push_back(name);
                }
                // These names depend only on the id, so they return when the id is used again.
                // Registering them succeeds only if the earlier removal freed them, with or
                // without retention.
                std::string enumName = "E" + std::to_string(id);
                ASSERT_TRUE(registry->RegisterEnum(enumName.c_str()));
                ASSERT_TRUE(
                    registry->RegisterEnumValue(enumName.c_str(), ("V" + std::to_string(id)).c_str(), id));
                for (int k = below(5); k > 0; --k) {
                    std::string name = kNames[below(4)];
                    std::vector<int> signature(below(3));
                    XClassArray<ZSLQualifiedType> types;
                    types.PushBack(ZSLQualifiedType(registry->GetType("void"), 0));
                    for (int &t : signature) {
                        t = below(4);
                        types.PushBack(ZSLQualifiedType(registry->GetType(kTypes[t]), 0));
                    }
                    // A name without a creator has no signatures either, as both are erased
                    // together, so the function registered next can't be a duplicate and really
                    // makes the set.
                    if (!creator.count(name))
                        creator[name] = id;
                    // insert reports false for a parameter list the name already has. A second
                    // f1(int), from the same or another group, must thus give null, and it takes
                    // no position in the group's list.
                    bool duplicate = !signatures[name].insert(signature).second;
                    ZSLFunction *function =
                        registry->RegisterScriptFunction(*strings.Intern(name.c_str()), types);
                    ASSERT_EQ(duplicate, function == nullptr);
                    if (function) {
                        lists[id].push_back({function, name, true});
                    }
                }
            } else {
                BOOL retain = below(2);
                std::vector<ZSLType *> types;
                for (const std::string &name : structs[id]) {
                    // Looked up before the removal, because the names no longer resolve after it.
                    types.push_back(registry->GetType(name.c_str()));
                    ASSERT_NE(0, types.back()->GetId());
                }
                ASSERT_EQ(lists.count(id) ? TRUE : FALSE, registry->RemoveGroup(id, retain));
                // Any removal of the id, even one that finds no group, ends the life of what it
                // retained before. The old entries must leave the model before the new ones are
                // added, or the checks below would read types that are gone.
                retained.erase(id);
                if (lists.count(id)) {
                    for (ZSLType *s : types)
                        if (retain)
                            retained[id].push_back({s, s->GetId()});
                    structs.erase(id);
                    lists.erase(id);
                    for (auto it = creator.begin(); it != creator.end();) {
                        if (it->second != id) {
                            ++it;
                            continue;
                        }
                        // The removed group's own list is already erased, so this reaches the
                        // overloads other groups added to its sets. They are marked and not
                        // erased, since the registry keeps null at their positions and later
                        // entries must not shift.
                        for (auto &[group, entries] : lists)
                            for (Entry &e : entries)
                                if (e.name == it->first)
                                    e.alive = false;
                        signatures.erase(it->first);
                        it = creator.erase(it);
                    }
                }
            }
            for (auto &[group, entries] : lists) {
                for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
                    ZSLFunction *expected = entries[i].alive ? entries[i].function : nullptr;
                    ASSERT_EQ(expected, registry->GetScriptFunction(group, i))
                        << "group " << group << " #" << i;
                }
                // One past the last entry must be null too, so the registry's list holds no
                // function there that the model lacks.
                ASSERT_EQ(nullptr, registry->GetScriptFunction(group, static_cast<int>(entries.size())));
                for (const std::string &name : structs[group])
                    ASSERT_EQ(4, registry->GetType(name.c_str())->GetSize());
                std::string value = "V" + std::to_string(group);
                ASSERT_NE(nullptr, registry->FindEnumValue(value.c_str()));
            }
            for (const char *name : kNames) {
                ZSLOverloadSet *set = registry->FindFunctions(*strings.Intern(name));
                // A set must exist exactly as long as the group that made it, whatever other
                // groups have added to it.
                ASSERT_EQ(creator.count(name) != 0, set != nullptr) << name;
                if (set) {
                    ASSERT_EQ(static_cast<int>(signatures[name].size()), set->GetFunctions().Size()) << name;
                }
            }
            for (auto &[group, types] : retained)
                for (auto &[type, typeId] : types) {
                    ASSERT_EQ(typeId, type->GetId());
                    ASSERT_EQ(1, type->GetMembers().Size());
                }
        }
        // Deleted inside the loop, while the string table it was built on still exists. Groups
        // that were not removed are left to the destructor.
        delete registry;
    }
}
