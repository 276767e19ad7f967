/*
 * Tests the class registry, a table indexed by class id whose descriptors hold a parent, a name,
 * functions and bit sets of related classes. Registering fills in a descriptor;
 * ZMUpdateClassHierarchy then works out the ancestor, descendant and notification sets and runs
 * the registration callbacks. A newly registered class therefore answers derivation questions only
 * after an update. The registry is reached through free functions, so each test holds a
 * ZMTestClassRegistry and registers the core tree before adding its own classes.
 */
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMObject.h"
#include "engine/testing/ZMTestClassRegistry.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Ignores the id, so that two classes can carry the same name in the lookup test.
const char *FixedName(ZM_CLASSID) {
    return "Fixed";
}

// Registers a class that cannot create objects. It does not update the hierarchy, so callers can
// add several classes and pay for one update at the end.
void RegisterAbstract(ZM_CLASSID iClass, ZM_CLASSID iParent, ZMClassRegisterFct iRegister = nullptr) {
    ZMClassRegister(iClass, iParent, iRegister, nullptr, nullptr, ZMTestCoreClassName, nullptr, nullptr);
}

class ClassRegistry : public ::testing::Test {
protected:
    // The core tree can be queried as soon as this returns; tests that add no classes need no
    // update of their own.
    void SetUp() override { m_Registry.RegisterCoreTree(); }

    ZMTestClassRegistry m_Registry;
};

} // namespace

TEST_F(ClassRegistry, EveryClassDerivesFromItselfAndTheRoot) {
    int registered = 0;
    for (ZM_CLASSID c = 1; c < ZMGetClassCount(); ++c) {
        // Ids without a name are holes in the core numbering. The count checked after the loop
        // keeps the test from passing by skipping every id.
        if (!ZMTestCoreClassName(c))
            continue;
        ++registered;
        EXPECT_TRUE(ZMClassIsChildOf(c, c)) << c;
        EXPECT_TRUE(ZMClassIsChildOf(c, ZMCID_OBJECT)) << c;
    }
    EXPECT_EQ(registered, 23);
    // The table runs from id 0 to the highest registered id, so its size is that id plus one.
    EXPECT_EQ(ZMGetClassCount(), ZMCID_PARAMETERVARIABLE + 1);
    EXPECT_TRUE(ZMClassIsChildOf(ZMCID_WAVESOUND, ZMCID_BEOBJECT));
    EXPECT_FALSE(ZMClassIsChildOf(ZMCID_BEOBJECT, ZMCID_WAVESOUND));
    EXPECT_FALSE(ZMClassIsChildOf(ZMCID_PARAMETERIN, ZMCID_PARAMETER));
    EXPECT_FALSE(ZMClassIsChildOf(ZMCID_SCENE, 0));
}

TEST_F(ClassRegistry, IdsOutsideTheTableAreNoClass) {
    EXPECT_FALSE(ZMClassIsChildOf(ZMGetClassCount(), ZMCID_OBJECT));
    EXPECT_FALSE(ZMClassIsChildOf(-1, ZMCID_OBJECT));
    EXPECT_FALSE(ZMClassIsChildOf(ZMCID_SCENE, -1));
    // An id outside the table answers 0, the same value a root class gives for its parent.
    EXPECT_EQ(ZMGetParentClassID(-1), 0);
    EXPECT_EQ(ZMGetParentClassID(1000), 0);
    EXPECT_EQ(ZMGetParentClassID(ZMCID_MIDISOUND), ZMCID_SOUND);
    EXPECT_EQ(ZMGetParentClassID(ZMCID_OBJECT), 0);
}

TEST_F(ClassRegistry, AClassRegisteredAsItsOwnParentIsARoot) {
    RegisterAbstract(70, 70);
    ZMUpdateClassHierarchy();
    EXPECT_EQ(ZMGetParentClassID(70), 0);
    EXPECT_TRUE(ZMClassIsChildOf(70, 70));
    EXPECT_FALSE(ZMClassIsChildOf(70, ZMCID_OBJECT));
    // The ancestor set includes the class itself, so a root has one bit set, not none.
    EXPECT_EQ(ZMGetClassDesc(70)->m_Parents.BitSet(), 1);
}

TEST_F(ClassRegistry, AllocationHandsOutTheFirstIdAboveTheTable) {
    EXPECT_EQ(ZMGetClassIdBound(), ZMCID_MAXCLASSID);
    EXPECT_EQ(ZMAllocateClassId(), 58);
    // Allocation does not reserve the id: a second call returns 58 again until a class is
    // registered under it. Only the bound moves, to one above the id handed out.
    EXPECT_EQ(ZMAllocateClassId(), 58);
    EXPECT_EQ(ZMGetClassIdBound(), 59);
    RegisterAbstract(58, ZMCID_BEOBJECT);
    EXPECT_EQ(ZMAllocateClassId(), 59);
    EXPECT_EQ(ZMGetClassIdBound(), 60);
    RegisterAbstract(100, ZMCID_BEOBJECT);
    EXPECT_EQ(ZMAllocateClassId(), 101);
    // The table still ends at 100, because handing out 101 does not enlarge it; registering does.
    EXPECT_EQ(ZMGetClassCount(), 101);
}

TEST_F(ClassRegistry, NamesAndInvalidIds) {
    RegisterAbstract(60, ZMCID_OBJECT);
    ZMClassRegister(61, ZMCID_OBJECT, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(ZMClassIDToString(ZMCID_BEOBJECT), "Behavioral Object");
    EXPECT_STREQ(ZMClassIDToString(ZMCID_INTERFACEOBJECTMANAGER), "ZormanelInterfaceObject");
    // The ids fail for different reasons: 61 is registered but has no name function, 59 was never
    // registered, 62 lies past the table's end, and 0 and -3 cannot be classes.
    for (ZM_CLASSID invalid : {0, 7, 59, 61, 62, -3})
        EXPECT_STREQ(ZMClassIDToString(invalid), "Invalid Class Identifier") << invalid;
}

TEST_F(ClassRegistry, FindByNameTakesTheLowestIdAndComparesExactly) {
    ZMClassRegister(60, ZMCID_OBJECT, nullptr, nullptr, nullptr, FixedName, nullptr, nullptr);
    // Registered after 60, yet found first: the lookup goes by id and not by order of
    // registration.
    ZMClassRegister(59, ZMCID_OBJECT, nullptr, nullptr, nullptr, FixedName, nullptr, nullptr);
    EXPECT_EQ(ZMFindClassByName("Fixed"), 59);
    EXPECT_EQ(ZMFindClassByName("Level"), ZMCID_LEVEL);
    EXPECT_EQ(ZMFindClassByName("level"), 0);
    // The text given for unknown ids is not itself the name of a class.
    EXPECT_EQ(ZMFindClassByName("Invalid Class Identifier"), 0);
    EXPECT_EQ(ZMFindClassByName(nullptr), 0);
}

TEST_F(ClassRegistry, CommonParentIsTheNearestSharedAncestor) {
    // A class counts among its own ancestors, so a sound and its ancestor share that ancestor,
    // whichever is named first. An id that is no class gives 0.
    struct Case {
        ZM_CLASSID a, b, common;
    } cases[] = {
        {ZMCID_WAVESOUND, ZMCID_MIDISOUND, ZMCID_SOUND},
        {ZMCID_SCENE, ZMCID_PARAMETER, ZMCID_OBJECT},
        {ZMCID_PARAMETEROUT, ZMCID_PARAMETERVARIABLE, ZMCID_PARAMETER},
        {ZMCID_WAVESOUND, ZMCID_BEOBJECT, ZMCID_BEOBJECT},
        {ZMCID_BEOBJECT, ZMCID_WAVESOUND, ZMCID_BEOBJECT},
        {ZMCID_LEVEL, ZMCID_LEVEL, ZMCID_LEVEL},
        {ZMCID_BEHAVIOR, ZMCID_GROUP, ZMCID_SCENEOBJECT},
        {0, ZMCID_SCENE, 0},
        {ZMCID_SCENE, 1000, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZMGetCommonParentClass(c.a, c.b), c.common) << c.a << " " << c.b;
}

TEST_F(ClassRegistry, ReRegisteringAnIdReplacesItsDescriptor) {
    RegisterAbstract(60, ZMCID_SCENE);
    ZMClassRegisterDefaultOptions(60, 5);
    ZMUpdateClassHierarchy();
    EXPECT_TRUE(ZMClassIsChildOf(60, ZMCID_SCENE));
    // The second registration replaces the whole descriptor: the options set to 5 above fall back
    // to 0, and after the update the old parent no longer lists 60 among its descendants.
    RegisterAbstract(60, ZMCID_GROUP);
    ZMUpdateClassHierarchy();
    EXPECT_FALSE(ZMClassIsChildOf(60, ZMCID_SCENE));
    EXPECT_TRUE(ZMClassIsChildOf(60, ZMCID_GROUP));
    EXPECT_EQ(ZMGetClassDesc(60)->m_DefaultOptions, 0u);
    EXPECT_FALSE(ZMGetClassDesc(ZMCID_SCENE)->m_Children.IsSet(60));
    EXPECT_TRUE(ZMGetClassDesc(ZMCID_GROUP)->m_Children.IsSet(60));
}

TEST_F(ClassRegistry, BrokenParentChainsDoNotStopTheUpdate) {
    // 60 and 61 name each other as parent, and 62 names an id beyond the table. The update must
    // still end, and each class must keep at least itself as an ancestor.
    RegisterAbstract(60, 61);
    RegisterAbstract(61, 60);
    RegisterAbstract(62, 500);
    ZMUpdateClassHierarchy();
    EXPECT_TRUE(ZMClassIsChildOf(60, 60));
    EXPECT_TRUE(ZMClassIsChildOf(61, 61));
    EXPECT_TRUE(ZMClassIsChildOf(62, 62));
    EXPECT_FALSE(ZMClassIsChildOf(62, ZMCID_OBJECT));
}

namespace {

// An object outside any context that reports whatever class it is given.
class ObjectOfClass : public ZMObject {
public:
    explicit ObjectOfClass(ZM_CLASSID iClass) : m_Class(iClass) {}
    // May return ids that no real object has, such as -1 or INT_MIN, so the object query can be
    // tried with the same ids as the class query.
    ZM_CLASSID GetClassID() const override { return m_Class; }

private:
    ZM_CLASSID m_Class;
};

} // namespace

// A chain whose links sit on both sides of the bit sets' word boundaries:
// each answer must come from the right word and the right bit of it.
TEST_F(ClassRegistry, DerivationAcrossTheWordsOfTheBitSets) {
    // Counted in words of 32 bits, 31 is the last bit of word 0, 32 the first of word 1, 63 the
    // last of word 1 and 64 the first of word 2. Class 96 has the same bit position as 64 but sits
    // in word 3 and outside the chain, so a mixed-up word would show.
    RegisterAbstract(31, ZMCID_OBJECT);
    RegisterAbstract(32, 31);
    RegisterAbstract(63, 32);
    RegisterAbstract(64, 63);
    RegisterAbstract(96, ZMCID_OBJECT);
    ZMUpdateClassHierarchy();
    struct Case {
        ZM_CLASSID child, parent;
        BOOL derives;
    };
    const Case cases[] = {
        {64, 64, TRUE},
        {64, 63, TRUE},
        {64, 32, TRUE},
        {64, 31, TRUE},
        {64, ZMCID_OBJECT, TRUE},
        {32, 31, TRUE},
        {31, 32, FALSE},
        {63, 64, FALSE},
        {32, 63, FALSE},
        {64, 65, FALSE},
        {64, 33, FALSE},
        {64, 30, FALSE},
        {64, 0, FALSE},
        {64, 96, FALSE},
        {96, 64, FALSE},
        {64, 1000, FALSE},
        {64, -1, FALSE},
        {64, INT_MIN, FALSE},
        // A hole between registered ids derives from nothing but itself;
        // ids beyond the table are no class.
        {40, 40, TRUE},
        {40, ZMCID_OBJECT, FALSE},
        {97, ZMCID_OBJECT, FALSE},
        {-1, ZMCID_OBJECT, FALSE},
        {INT_MIN, ZMCID_OBJECT, FALSE},
        {0, ZMCID_OBJECT, FALSE},
    };
    // Both queries must give the same answer for every pair, the one by class id and the one by
    // object.
    for (const Case &c : cases) {
        EXPECT_EQ(ZMClassIsChildOf(c.child, c.parent), c.derives) << c.child << " of " << c.parent;
        ObjectOfClass object(c.child);
        EXPECT_EQ(ZMIsChildClassOf(&object, c.parent), c.derives) << c.child << " of " << c.parent;
    }
    EXPECT_FALSE(ZMIsChildClassOf(nullptr, ZMCID_OBJECT));
}

// A class registered since the last update has only empty bit sets; the
// classes it replaces or joins answer from the new table at once.
TEST_F(ClassRegistry, RegistrationsAnswerBeforeAndAfterTheUpdate) {
    RegisterAbstract(64, ZMCID_SCENE);
    ObjectOfClass object(64);
    EXPECT_FALSE(ZMIsChildClassOf(&object, 64));
    EXPECT_FALSE(ZMIsChildClassOf(&object, ZMCID_OBJECT));
    EXPECT_TRUE(ZMClassIsChildOf(ZMCID_SCENE, ZMCID_BEOBJECT));
    ZMUpdateClassHierarchy();
    EXPECT_TRUE(ZMIsChildClassOf(&object, ZMCID_BEOBJECT));
    // Moves the scene directly under the root. Class 64 is not registered again, yet after the
    // update it loses the behavioral object as an ancestor, because its set is rebuilt through its
    // parent.
    RegisterAbstract(ZMCID_SCENE, ZMCID_OBJECT);
    ZMUpdateClassHierarchy();
    EXPECT_FALSE(ZMIsChildClassOf(&object, ZMCID_BEOBJECT));
    EXPECT_TRUE(ZMIsChildClassOf(&object, ZMCID_SCENE));
}

// Registration callbacks record what they see, so the test can check when
// they run and what the update has already computed by then.
namespace {

// Registration callbacks take no arguments, so what they see goes into globals, which the fixture
// clears before registering.
std::vector<ZM_CLASSID> g_CallbackOrder;
BOOL g_SceneChildrenReady = FALSE;

void RegisterScene() {
    g_CallbackOrder.push_back(ZMCID_SCENE);
    // Class 60 derives from the scene, so its bit is set here only if the descendant sets were
    // finished before the callbacks ran.
    g_SceneChildrenReady = ZMGetClassDesc(ZMCID_SCENE)->m_Children.IsSet(60) ? TRUE : FALSE;
    ZMClassRegisterAssociatedParameter(ZMCID_SCENE, ZMGUID(7, 8));
    ZMClassRegisterDefaultDependencies(ZMCID_SCENE, 0x3, ZM_DEPENDENCIES_COPY);
    ZMClassRegisterDefaultDependencies(ZMCID_SCENE, 0x5, ZM_DEPENDENCIES_DELETE);
    ZMClassRegisterDefaultDependencies(ZMCID_SCENE, 0x9, 3);
    ZMClassRegisterDefaultDependencies(ZMCID_SCENE, 0x11, ZM_DEPENDENCIES_SAVE);
    // Neither of the last two calls may leave a trace: reading the collect mode gives the copy
    // record, which must keep 0x3, and mode 0 has no record at all.
    ZMClassRegisterDefaultDependencies(ZMCID_SCENE, 0xFF, ZM_DEPENDENCIES_COLLECT);
    ZMClassRegisterDefaultDependencies(ZMCID_SCENE, 0xFF, 0);
}

void RegisterLevel() {
    g_CallbackOrder.push_back(ZMCID_LEVEL);
    ZMClassNeedNotificationFrom(ZMCID_LEVEL, ZMCID_SCENE);
    ZMClassNeedNotificationFrom(ZMCID_LEVEL, ZMCID_GROUP);
    ZMClassRegisterDefaultOptions(ZMCID_LEVEL, ZM_CLASS_NONAMECHECK);
}

void RegisterBeObject() {
    g_CallbackOrder.push_back(ZMCID_BEOBJECT);
}

class ClassRegistryCallbacks : public ClassRegistry {
protected:
    void SetUp() override {
        ClassRegistry::SetUp();
        g_CallbackOrder.clear();
        g_SceneChildrenReady = FALSE;
        // Registered neither in id order nor parents first, so the order in which the callbacks
        // run cannot simply repeat the order of registration.
        RegisterAbstract(ZMCID_LEVEL, ZMCID_BEOBJECT, RegisterLevel);
        RegisterAbstract(ZMCID_SCENE, ZMCID_BEOBJECT, RegisterScene);
        RegisterAbstract(ZMCID_BEOBJECT, ZMCID_SCENEOBJECT, RegisterBeObject);
        RegisterAbstract(60, ZMCID_SCENE);
        RegisterAbstract(61, ZMCID_LEVEL);
        ZMUpdateClassHierarchy();
    }
};

} // namespace

TEST_F(ClassRegistryCallbacks, RunInClassIdOrderAfterTheDerivedSetsAreReady) {
    // The scene runs before its parent, the behavioral object: the ids decide the order, not the
    // tree.
    EXPECT_EQ(g_CallbackOrder, (std::vector<ZM_CLASSID>{ZMCID_SCENE, ZMCID_BEOBJECT, ZMCID_LEVEL}));
    EXPECT_TRUE(g_SceneChildrenReady);
    EXPECT_EQ(ZMGetClassDesc(ZMCID_SCENE)->m_Parameter, ZMGUID(7, 8));
    EXPECT_EQ(ZMGetClassDesc(ZMCID_LEVEL)->m_DefaultOptions, static_cast<ZMDWORD>(ZM_CLASS_NONAMECHECK));

    ZMUpdateClassHierarchy();
    // Three callbacks ran again, making six. A callback must therefore bear being run at each
    // update.
    EXPECT_EQ(g_CallbackOrder.size(), 6u);
    EXPECT_EQ(ZMGetClassDesc(ZMCID_SCENE)->m_Parameter, ZMGUID(7, 8));
}

TEST_F(ClassRegistryCallbacks, NotificationSourcesCoverDerivedSourcesAndAreInherited) {
    for (ZM_CLASSID listener : {static_cast<ZM_CLASSID>(ZMCID_LEVEL), 61}) {
        const XBitArray &sources = ZMGetClassDesc(listener)->m_CommonToBeNotify;
        EXPECT_TRUE(sources.IsSet(ZMCID_SCENE)) << listener;
        EXPECT_TRUE(sources.IsSet(60)) << listener;
        EXPECT_TRUE(sources.IsSet(ZMCID_GROUP)) << listener;
        EXPECT_FALSE(sources.IsSet(ZMCID_LEVEL)) << listener;
        // The level asked for the scene and the group; class 60 joins as a descendant of the
        // scene, which makes three. Class 61 gets the same three from its parent, the level, while
        // its own request set stays empty.
        EXPECT_EQ(sources.BitSet(), 3) << listener;
    }
    EXPECT_EQ(ZMGetClassDesc(61)->m_ToBeNotify.BitSet(), 0);
    EXPECT_EQ(ZMGetClassDesc(ZMCID_BEOBJECT)->m_CommonToBeNotify.BitSet(), 0);
    EXPECT_EQ(ZMGetClassDesc(ZMCID_SCENE)->m_CommonToBeNotify.BitSet(), 0);
}

TEST_F(ClassRegistryCallbacks, DefaultDependenciesAreCollectedPerMode) {
    struct Case {
        int mode;
        ZMDWORD mask;
        ZMDWORD flags;
    } cases[] = {
        {ZM_DEPENDENCIES_COPY, 0x3, 0},  {ZM_DEPENDENCIES_DELETE, 0x5, 1},  {3, 0x9, 1},
        {ZM_DEPENDENCIES_SAVE, 0x11, 1}, {ZM_DEPENDENCIES_COLLECT, 0x3, 0},
    };
    for (const Case &c : cases) {
        ZMDependencies *record = ZMGetDefaultClassDependencies(c.mode);
        ASSERT_NE(record, nullptr) << c.mode;
        // The options are indexed by class id, so there is one entry for each id in the table, and
        // 0 for a class that registered nothing in that mode.
        ASSERT_EQ(record->m_Options.Size(), ZMGetClassCount()) << c.mode;
        EXPECT_EQ(record->m_Options[ZMCID_SCENE], c.mask) << c.mode;
        EXPECT_EQ(record->m_Options[ZMCID_LEVEL], 0u) << c.mode;
        EXPECT_EQ(record->m_Flags, c.flags) << c.mode;

        ZMDependencies copy;
        EXPECT_EQ(ZMCopyDefaultClassDependencies(&copy, c.mode), &copy);
        EXPECT_EQ(copy.m_Options[ZMCID_SCENE], c.mask) << c.mode;
        EXPECT_EQ(copy.m_Flags, c.flags) << c.mode;
    }
    EXPECT_EQ(ZMGetDefaultClassDependencies(ZM_DEPENDENCIES_COLLECT),
              ZMGetDefaultClassDependencies(ZM_DEPENDENCIES_COPY));
    for (int mode : {0, 6, -1}) {
        EXPECT_EQ(ZMGetDefaultClassDependencies(mode), nullptr);
        ZMDependencies untouched;
        // A marker value: for an invalid mode the copy must leave the caller's record as it was.
        untouched.m_Flags = 77;
        ZMCopyDefaultClassDependencies(&untouched, mode);
        EXPECT_EQ(untouched.m_Flags, 77u);
        EXPECT_EQ(untouched.m_Options.Size(), 0);
    }
    EXPECT_EQ(ZMCopyDefaultClassDependencies(nullptr, ZM_DEPENDENCIES_COPY), nullptr);
}

// A tree of a few hundred classes with allocated ids, registered in batches
// with an update after each: every derivation answer must match a walk up the
// parent chain, and the derived-classes sets must mirror the ancestor sets.
TEST(ClassRegistryTree, LargeTreeRegisteredInBatches) {
    ZMTestClassRegistry registry;
    registry.RegisterCoreTree();
    // The generator's sequence is fixed by its seed, so a failure comes back with the same tree.
    std::mt19937 random(1234);
    std::vector<ZM_CLASSID> classes = {ZMCID_OBJECT, ZMCID_SCENEOBJECT, ZMCID_BEOBJECT, ZMCID_SOUND};
    for (int batch = 0; batch < 4; ++batch) {
        for (int i = 0; i < 80; ++i) {
            // Parents are drawn from classes already registered, so the tree can grow deep but
            // never form a cycle.
            ZM_CLASSID parent = classes[random() % classes.size()];
            ZM_CLASSID id = ZMAllocateClassId();
            // Must come before the next allocation, which would otherwise hand out the same id
            // again.
            RegisterAbstract(id, parent);
            classes.push_back(id);
        }
        ZMUpdateClassHierarchy();
    }
    ASSERT_EQ(ZMGetClassCount(), ZMCID_MAXCLASSID + 320);

    // The slow reference answer: climbs one parent at a time until it meets the class or reaches
    // 0, past the root.
    auto walkFinds = [](ZM_CLASSID child, ZM_CLASSID parent) {
        for (ZM_CLASSID c = child; c != 0; c = ZMGetParentClassID(c))
            if (c == parent)
                return true;
        return false;
    };
    for (ZM_CLASSID child : classes)
        for (ZM_CLASSID parent : classes) {
            bool expected = walkFinds(child, parent);
            ASSERT_EQ(ZMClassIsChildOf(child, parent) != FALSE, expected) << child << " " << parent;
            ASSERT_EQ(ZMGetClassDesc(parent)->m_Children.IsSet(child) != 0, expected)
                << child << " " << parent;
        }
}
