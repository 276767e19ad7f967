/*
 * Checks objects against a context and a class registry: creation and release, blocks with wider
 * alignment, ids, flags, names, application data, saving and loading, the collecting of
 * dependencies, and copying. The fixture owns the registry and the context, and Google Test builds
 * it anew for each test, so ids start again at 1. Objects come from the fixture's helper, from the
 * class creation functions, from the context or from the stack; those a test leaves in the context
 * are released when the fixture goes. Many tests walk a table of cases, and where objects left
 * from one case would change the next, they are released inside the loop.
 */
#include "engine/core/ZMObject.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/core/ZMObjectManager.h"
#include "engine/persistence/ZMDataStream.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMTestClassRegistry.h"
#include "engine/testing/ZMTestContext.h"
#include "engine/testing/ZMTestObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

class ObjectTest : public ::testing::Test {
protected:
    // Runs after both members are built, so the context already exists when the core classes are
    // registered, but no object has been made yet.
    ObjectTest() { m_Registry.RegisterCoreTree(); }

    // The object belongs to the context. A test calls Release only when it needs the object gone
    // early, and must not use the pointer afterwards.
    ZMTestObject *Make(ZM_CLASSID iClass, const char *iName = nullptr) {
        return ZMTestObject::Create(&m_Context, iClass, iName);
    }
    void Release(ZMObject *iObject) { ZMReleaseObjectInstance(m_Context.GetMemoryManager(), iObject); }

    // Declared first: the context releases its objects through the registry.
    ZMTestClassRegistry m_Registry;
    ZMTestContext m_Context;
};

// Classes whose blocks need more than the heap's own alignment: one by its
// type, one by asking, and one inheriting the ask.
class alignas(32) WideObject : public ZMObject {
public:
    explicit WideObject(ZMContext *iContext) : ZMObject(iContext) {}
};

class LineObject : public ZMObject {
public:
    // A static constant leaves the size and the natural alignment of the type alone; it is only a
    // request that the creation and release functions can read. Derived classes find it by
    // ordinary name lookup, which is how the next class comes to need 64 as well.
    static constexpr int kBlockAlignment = 64;
    explicit LineObject(ZMContext *iContext) : ZMObject(iContext) {}
};

class DerivedLineObject : public LineObject {
public:
    explicit DerivedLineObject(ZMContext *iContext) : LineObject(iContext) {}
    int m_Extra[40] = {};
};

// A registered class of aligned blocks, with room to fill.
class AlignedLine : public LineObject {
public:
    ZM_DECLARE_CLASS(AlignedLine)
    explicit AlignedLine(ZMContext *iContext) : LineObject(iContext) {}
    // Room for a pattern: a test fills the array with a number of its own for each object, so a
    // block overlapping this one would show as a changed value.
    int m_Extra[40] = {};
};

std::string NameOf(const ZMObject *iObject) {
    return iObject->GetName() ? iObject->GetName() : "<none>";
}

} // namespace

ZM_DEFINE_CLASS(AlignedLine, 0, "Aligned Line");

void AlignedLine::Register() {}

TEST_F(ObjectTest, TheCreationFunctionBuildsAVisibleObjectInTheContext) {
    ZMClassDesc *desc = ZMGetClassDesc(ZMCID_OBJECT);
    ZMObject *object = desc->m_CreationFct(&m_Context);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetObjectFlags(), static_cast<ZMDWORD>(ZM_OBJECT_VISIBLE));
    EXPECT_TRUE(object->IsVisible());
    EXPECT_FALSE(object->IsHierarchicallyHide());
    EXPECT_EQ(object->GetName(), nullptr);
    EXPECT_EQ(object->GetClassID(), ZMCID_OBJECT);
    EXPECT_EQ(object->GetContext(), &m_Context);
    // The first object of a fresh context gets id 1; 0 is left for objects without a context, as
    // the loose one below shows.
    EXPECT_EQ(object->GetID(), 1u);
    EXPECT_EQ(m_Context.GetObject(object->GetID()), object);
    EXPECT_EQ(object->ZMGetObject(1), object);
    EXPECT_EQ(object->GetZMObject(2), nullptr);

    // Without a context the object is built all the same, but it has id 0 and its lookups answer
    // null. It is released with a null memory manager, matching the way it was made.
    ZMObject *loose = desc->m_CreationFct(nullptr);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->GetID(), 0u);
    EXPECT_EQ(loose->GetContext(), nullptr);
    EXPECT_EQ(loose->ZMGetObject(1), nullptr);
    desc->m_ReleaseFct(nullptr, loose);

    desc->m_ReleaseFct(m_Context.GetMemoryManager(), object);
    EXPECT_EQ(m_Context.GetObject(1), nullptr);
}

TEST_F(ObjectTest, CreationFunctionsGiveBlocksOnTheAlignmentTheClassNeeds) {
    struct Case {
        ZMClassCreationFct create;
        ZMClassReleaseFct release;
        // The address must be a multiple of this. The last case is the plain base class, which
        // needs no more than the heap gives any block.
        uintptr_t alignment;
    } cases[] = {
        {ZMCreateObjectInstance<WideObject>, ZMObjectReleaseFct<WideObject>(), 32},
        {ZMCreateObjectInstance<LineObject>, ZMObjectReleaseFct<LineObject>(), 64},
        {ZMCreateObjectInstance<DerivedLineObject>, ZMObjectReleaseFct<DerivedLineObject>(), 64},
        {ZMCreateObjectInstance<ZMObject>, ZMObjectReleaseFct<ZMObject>(), alignof(std::max_align_t)},
    };
    for (const Case &c : cases) {
        // Several at once: a heap block may fall on the alignment by chance.
        std::vector<ZMObject *> objects;
        for (int i = 0; i < 8; ++i) {
            ZMObject *object = c.create(&m_Context);
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % c.alignment, 0u) << c.alignment;
            EXPECT_EQ(m_Context.GetObject(object->GetID()), object);
            objects.push_back(object);
        }
        // Given back out of the order they were made in.
        for (size_t i = 0; i < objects.size(); ++i) {
            // Steps through the eight objects as 0, 5, 2, 7, 4, 1, 6, 3. Each comes up exactly
            // once because 5 and 8 share no factor; with a count that is a multiple of 5, some
            // would be released twice and others not at all.
            ZMObject *object = objects[(i * 5) % objects.size()];
            // Read before the release, since the object can't be asked for its id afterwards.
            const ZM_ID id = object->GetID();
            c.release(m_Context.GetMemoryManager(), object);
            EXPECT_EQ(m_Context.GetObject(id), nullptr);
        }
        ZMObject *loose = c.create(nullptr);
        ASSERT_NE(loose, nullptr);
        EXPECT_EQ(loose->GetContext(), nullptr);
        c.release(nullptr, loose);
    }
}

// A registered class of aligned blocks: the context makes its objects on
// their alignment and its deletions give every block back whole, whatever
// the order, while objects of the heap's alignment come and go among them.
TEST_F(ObjectTest, TheContextDestroysObjectsOfAlignedClassesInAnyOrder) {
    // The id is static and outlives the fixture, while the registry is new for each test. Clearing
    // it keeps an id from an earlier run in the same process out of this registration; the new id
    // is read only after registering.
    AlignedLine::m_ClassID = 0;
    ZMClassRegisterOf<AlignedLine>(ZMCID_OBJECT);
    ZMUpdateClassHierarchy();
    const ZM_CLASSID lineClass = AlignedLine::m_ClassID;
    // Pairs an aligned object with a plain one made right after it, so that both kinds of block
    // alternate in the heap, and keeps the number the aligned one was filled with.
    struct Made {
        AlignedLine *line;
        ZMObject *plain;
        int mark;
    };
    std::vector<Made> alive;
    // Destroys both objects of the pair before erasing its entry. The later entries move down by
    // one, so indices taken before a drop no longer hold after it.
    auto drop = [&](size_t iAt) {
        EXPECT_EQ(m_Context.DestroyObject(alive[iAt].line), ZMERR_OK);
        EXPECT_EQ(m_Context.DestroyObject(alive[iAt].plain), ZMERR_OK);
        alive.erase(alive.begin() + static_cast<std::ptrdiff_t>(iAt));
    };
    // Counts on across the rounds, from 1 to 36, so no two objects carry the same number and a
    // stray write from any other block can be told apart.
    int marks = 0;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 12; ++i) {
            auto *line = static_cast<AlignedLine *>(m_Context.CreateObject(lineClass, nullptr));
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->GetClassID(), lineClass);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(line) % 64, 0u);
            std::fill(std::begin(line->m_Extra), std::end(line->m_Extra), ++marks);
            alive.push_back({line, m_Context.CreateObject(ZMCID_OBJECT, nullptr), marks});
        }
        // The oldest, the newest and one from the middle go.
        drop(0);
        // The size is read afresh for each drop. In the first round 12 pairs become 11, then index
        // 10 goes, then index 5 of the remaining 10, which leaves 9; after three rounds 27 are
        // alive.
        drop(alive.size() - 1);
        drop(alive.size() / 2);
    }
    // No block overlapped another that was made or given back meanwhile.
    for (const Made &m : alive)
        for (int value : m.line->m_Extra)
            ASSERT_EQ(value, m.mark);
    // Empties the list from the middle, starting at index 13 of 27. With one pair left the index
    // is 0, so the loop ends with nothing alive.
    while (!alive.empty())
        drop(alive.size() / 2);
    EXPECT_EQ(m_Context.GetObjectsCountByClassID(lineClass), 0);
}

TEST_F(ObjectTest, TheClassRegistersItsParameterTypeNamesAndDependencyOptions) {
    EXPECT_STREQ(ZMClassIDToString(ZMCID_OBJECT), "Basic Object");
    EXPECT_EQ(ZMGetClassDesc(ZMCID_OBJECT)->m_Parameter, ZM_GUID_OBJECT);
    EXPECT_EQ(ZMGetDefaultClassDependencies(ZM_DEPENDENCIES_COPY)->m_Options[ZMCID_OBJECT], 1u);
    EXPECT_EQ(ZMGetDefaultClassDependencies(ZM_DEPENDENCIES_SAVE)->m_Options[ZMCID_OBJECT], 0u);

    // The count and the names are separate answers: in the delete and collect modes the count is
    // 0, yet index 0 still gives "Name". Code listing the options has to go by the count, not by
    // the first null.
    struct Case {
        int mode;
        int count;
        const char *option0, *option1;
    } cases[] = {
        {ZM_DEPENDENCIES_COPY, 2, "Name", "Unique Name"},
        {ZM_DEPENDENCIES_DELETE, 0, "Name", nullptr},
        {ZM_DEPENDENCIES_SAVE, 1, "Name", nullptr},
        {ZM_DEPENDENCIES_COLLECT, 0, "Name", nullptr},
    };
    ZMClassDesc *desc = ZMGetClassDesc(ZMCID_OBJECT);
    for (const Case &c : cases) {
        EXPECT_EQ(desc->m_DependenciesCountFct(c.mode), c.count) << c.mode;
        EXPECT_STREQ(desc->m_DependenciesFct(0, c.mode), c.option0) << c.mode;
        if (c.option1)
            EXPECT_STREQ(desc->m_DependenciesFct(1, c.mode), c.option1) << c.mode;
        else
            EXPECT_EQ(desc->m_DependenciesFct(1, c.mode), nullptr) << c.mode;
        EXPECT_EQ(desc->m_DependenciesFct(2, c.mode), nullptr) << c.mode;
    }
}

TEST_F(ObjectTest, ObjectsAnswerDerivationThroughTheRegistry) {
    ZMTestObject *wave = Make(ZMCID_WAVESOUND);
    EXPECT_TRUE(ZMIsChildClassOf(wave, ZMCID_BEOBJECT));
    EXPECT_FALSE(ZMIsChildClassOf(wave, ZMCID_PARAMETER));
    // A null object derives from nothing, not even from the base class, and its parent class id is
    // 0.
    EXPECT_FALSE(ZMIsChildClassOf(nullptr, ZMCID_OBJECT));
    EXPECT_EQ(ZMGetObjectParentClassID(wave), ZMCID_SOUND);
    EXPECT_EQ(ZMGetObjectParentClassID(nullptr), 0);
}

TEST_F(ObjectTest, ShowSetsOneVisibilityBit) {
    // The flags are the whole expected value, so a leftover bit fails the case. The last option,
    // 3, is none of the three named ones and behaves like ZMSHOW.
    struct Case {
        ZM_OBJECT_SHOWOPTION option;
        ZMDWORD flags;
    } cases[] = {
        {ZMSHOW, ZM_OBJECT_VISIBLE},
        {ZMHIDE, 0},
        {ZMHIERARCHICALHIDE, ZM_OBJECT_HIERACHICALHIDE},
        {static_cast<ZM_OBJECT_SHOWOPTION>(3), ZM_OBJECT_VISIBLE},
    };
    ZMTestObject *object = Make(ZMCID_OBJECT);
    // Each option is applied once from the visible and once from the hierarchically hidden state,
    // which proves that Show clears the old bit as well as setting the new one.
    for (ZM_OBJECT_SHOWOPTION start : {ZMSHOW, ZMHIERARCHICALHIDE})
        for (const Case &c : cases) {
            object->Show(start);
            object->Show(c.option);
            EXPECT_EQ(object->GetObjectFlags(), c.flags) << start << " " << c.option;
            EXPECT_EQ(object->IsVisible(), c.flags == ZM_OBJECT_VISIBLE);
            EXPECT_EQ(object->IsHierarchicallyHide(), c.flags == ZM_OBJECT_HIERACHICALHIDE);
        }
}

TEST_F(ObjectTest, FlagPredicates) {
    ZMTestObject *object = Make(ZMCID_OBJECT);
    // The first argument is set and the second cleared: a new object is visible, so taking that
    // bit away and adding the other leaves 0x20.
    EXPECT_EQ(object->ModifyObjectFlags(ZM_OBJECT_NOTTOBESAVED, ZM_OBJECT_VISIBLE), 0x20u);
    EXPECT_NE(object->IsNotToBeSaved(), 0u);
    EXPECT_EQ(object->IsPrivate(), 0u);

    // An object is dynamic only when both 0x8 and 0x100 are set; either bit alone is not enough.
    // 0x1FF shows that further bits do no harm.
    struct Case {
        ZMDWORD flags;
        BOOL dynamic;
    } cases[] = {{0x8, FALSE}, {0x100, FALSE}, {0x108, TRUE}, {0x1FF, TRUE}};
    for (const Case &c : cases) {
        // Clearing the complement of what is set leaves exactly these flags, whatever the previous
        // case left behind.
        object->ModifyObjectFlags(c.flags, ~c.flags);
        EXPECT_EQ(object->IsDynamic(), c.dynamic) << c.flags;
    }
    object->ModifyObjectFlags(ZM_OBJECT_NOTTOBELISTEDANDSAVED | ZM_OBJECT_UPTODATE, 0);
    EXPECT_NE(object->IsPrivate(), 0u);
    EXPECT_NE(object->IsInterfaceObj(), 0u);
    EXPECT_NE(object->IsUpToDate(), 0u);
}

TEST_F(ObjectTest, NamesAreOwnedCopiesUnlessShared) {
    char shared[] = "abc";
    ZMTestObject *object = Make(ZMCID_OBJECT, "abc");
    EXPECT_NE(object->GetName(), shared);
    EXPECT_STREQ(object->GetName(), "abc");
    // An owned name adds its characters and the terminator: 20 for the object plus 4 for "abc"
    // gives 24. A shared name adds nothing, so the figure falls back to 20 below.
    EXPECT_EQ(object->GetMemoryOccupation(), 24);

    // A shared name is kept as the caller's own pointer, so the array has to live as long as the
    // object uses it.
    object->SetName(shared, TRUE);
    EXPECT_EQ(object->GetName(), shared);
    EXPECT_NE(object->GetObjectFlags() & ZM_OBJECT_NAMESHARED, 0u);
    EXPECT_EQ(object->GetMemoryOccupation(), 20);

    // Passing the shared pointer back without asking to share turns it into an owned copy and
    // clears the flag.
    object->SetName(object->GetName());
    EXPECT_NE(object->GetName(), shared);
    EXPECT_STREQ(object->GetName(), "abc");
    EXPECT_EQ(object->GetObjectFlags() & ZM_OBJECT_NAMESHARED, 0u);

    // Here the argument is the object's own buffer. The new copy has to be made before the old one
    // is freed, or the name would be read from freed memory.
    object->SetName(object->GetName());
    EXPECT_STREQ(object->GetName(), "abc");
    object->SetName(nullptr);
    EXPECT_EQ(object->GetName(), nullptr);
    EXPECT_EQ(object->GetMemoryOccupation(), 20);

    // Released with a name on the stack: it must not be freed.
    object->SetName(shared, TRUE);
    Release(object);
}

TEST_F(ObjectTest, ApplicationDataLivesAsLongAsTheId) {
    int data = 0;
    ZMTestObject *object = Make(ZMCID_OBJECT);
    EXPECT_EQ(object->GetAppData(), nullptr);
    object->SetAppData(&data);
    EXPECT_EQ(object->GetAppData(), &data);
    EXPECT_NE(object->GetObjectFlags() & ZM_OBJECT_APPDATA, 0u);
    // Storing null also clears the flag, so the flag tells whether there is any data.
    object->SetAppData(nullptr);
    EXPECT_EQ(object->GetAppData(), nullptr);
    EXPECT_EQ(object->GetObjectFlags() & ZM_OBJECT_APPDATA, 0u);

    object->SetAppData(&data);
    // Without this flag the id would not be handed out again after the release, and the next
    // object could not land on it.
    object->ModifyObjectFlags(ZM_OBJECT_FREEID, 0);
    ZM_ID id = object->GetID();
    Release(object);
    ZMTestObject *reuser = Make(ZMCID_OBJECT);
    ASSERT_EQ(reuser->GetID(), id);
    // Raising the flag by hand keeps a clear flag from hiding a pointer left by the former holder
    // of the id; null shows that the data went with that holder.
    reuser->ModifyObjectFlags(ZM_OBJECT_APPDATA, 0);
    EXPECT_EQ(reuser->GetAppData(), nullptr);

    // With no context there is no id to keep the data under, so the stored pointer is dropped and
    // reading gives null.
    ZMTestObject loose(nullptr, ZMCID_OBJECT);
    loose.SetAppData(&data);
    EXPECT_EQ(loose.GetAppData(), nullptr);
}

TEST_F(ObjectTest, OnlyFreedIdsAreHandedOutAgainLastFirst) {
    ZMTestObject *a = Make(ZMCID_OBJECT);
    ZMTestObject *b = Make(ZMCID_OBJECT);
    ZMTestObject *c = Make(ZMCID_OBJECT);
    ZM_ID idA = a->GetID(), idB = b->GetID(), idC = c->GetID();
    // Only b and c give their ids back. With ids 1, 2 and 3 and the releases in the order a, b, c,
    // the next objects get 3, then 2, then the new id 4; id 1 stays empty.
    b->ModifyObjectFlags(ZM_OBJECT_FREEID, 0);
    c->ModifyObjectFlags(ZM_OBJECT_FREEID, 0);
    Release(a);
    Release(b);
    Release(c);
    EXPECT_EQ(Make(ZMCID_OBJECT)->GetID(), idC);
    EXPECT_EQ(Make(ZMCID_OBJECT)->GetID(), idB);
    EXPECT_EQ(Make(ZMCID_OBJECT)->GetID(), idC + 1);
    EXPECT_EQ(m_Context.GetObject(idA), nullptr);
}

TEST_F(ObjectTest, TheObjectTableGrowsAndTheContextReleasesWhatIsLeft) {
    std::vector<ZMObject *> objects;
    // None of these is released by the test. The lookups come after all 4500 are made, so they
    // also cover the entries filed before the table grew, and 4501 is the first id not handed out.
    for (int i = 0; i < 4500; ++i)
        objects.push_back(Make(i % 2 ? ZMCID_OBJECT : ZMCID_GROUP));
    for (ZMObject *object : objects)
        ASSERT_EQ(m_Context.GetObject(object->GetID()), object);
    EXPECT_EQ(m_Context.GetObjectManager()->GetObjectsCount(), 4500);
    EXPECT_EQ(m_Context.GetObject(4501), nullptr);
}

namespace {

// Save gives the caller a chunk to delete, and the pointer takes that over. Used inside a single
// expression, the chunk lives until the end of that expression.
std::unique_ptr<ZMStateChunk> SaveOf(ZMObject *iObject) {
    return std::unique_ptr<ZMStateChunk>(iObject->Save(nullptr, 0));
}

} // namespace

TEST_F(ObjectTest, SaveWritesOnlyWhatDiffersFromVisible) {
    struct Case {
        ZM_OBJECT_SHOWOPTION show;
        BOOL hidden;
        BOOL hierarchical;
    } cases[] = {{ZMSHOW, FALSE, FALSE}, {ZMHIDE, TRUE, FALSE}, {ZMHIERARCHICALHIDE, FALSE, TRUE}};
    ZMTestObject *object = Make(ZMCID_OBJECT, "Saved");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.show);
        object->Show(c.show);
        std::unique_ptr<ZMStateChunk> chunk = SaveOf(object);
        ASSERT_NE(chunk, nullptr);
        EXPECT_EQ(chunk->GetChunkClassID(), ZMCID_OBJECT);
        EXPECT_EQ(chunk->GetDataVersion(), 10);
        chunk->CloseChunk();
        chunk->StartRead();
        // Identifier 4 marks a hidden object and 0x18 a hierarchically hidden one. A visible
        // object writes neither, so their absence is what stands for visible.
        EXPECT_EQ(chunk->SeekIdentifier(4), c.hidden);
        EXPECT_EQ(chunk->SeekIdentifier(0x18), c.hierarchical);

        // The same chunk is loaded into objects in each of the three states. For a visible source
        // it holds no identifier, so Load has to set the state even when it finds nothing.
        for (ZM_OBJECT_SHOWOPTION before : {ZMSHOW, ZMHIDE, ZMHIERARCHICALHIDE}) {
            ZMTestObject *loaded = Make(ZMCID_OBJECT);
            loaded->Show(before);
            EXPECT_EQ(loaded->Load(chunk.get(), nullptr), ZMERR_OK);
            EXPECT_EQ(loaded->GetObjectFlags(), object->GetObjectFlags()) << before;
        }
    }
}

TEST_F(ObjectTest, LoadPrefersHiddenAndRefusesNoChunk) {
    std::unique_ptr<ZMStateChunk> both(ZMCreateStateChunk(ZMCID_OBJECT, nullptr));
    both->StartWrite();
    // Written ahead of 4, so a reader that took the first identifier it met would choose the
    // hierarchical one. The flags of 0 show that hidden wins whatever the order.
    both->WriteIdentifier(0x18);
    both->WriteIdentifier(4);
    both->CloseChunk();
    ZMTestObject *object = Make(ZMCID_OBJECT);
    EXPECT_EQ(object->Load(both.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(object->GetObjectFlags(), 0u);
    // A null chunk is refused with an error and leaves the flags as the load before had set them.
    EXPECT_EQ(object->Load(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(object->GetObjectFlags(), 0u);
}

TEST_F(ObjectTest, ChunksOfDynamicObjectsMayReferenceDynamicObjects) {
    ZMTestObject *object = Make(ZMCID_OBJECT);
    EXPECT_EQ(SaveOf(object)->GetFlags() & ZM_CHUNK_DYNAMIC, 0);
    // The chunk takes its flag from the object at the moment of saving, so the same object gives a
    // different chunk once it becomes dynamic.
    object->ModifyObjectFlags(ZM_OBJECT_DYNAMIC, 0);
    EXPECT_EQ(SaveOf(object)->GetFlags() & ZM_CHUNK_DYNAMIC, ZM_CHUNK_DYNAMIC);
}

TEST_F(ObjectTest, CollectingAddsAnObjectOnceUnlessItRefuses) {
    ZMTestObject *object = Make(ZMCID_OBJECT);
    ZMDependencyContext deps(&m_Context);
    EXPECT_EQ(object->PrepareCopyDependencies(deps), ZMERR_OK);
    // The second answer tells a caller that the object is already in the set, so it need not be
    // gathered again.
    EXPECT_EQ(object->PrepareCopyDependencies(deps), ZMERR_ALREADYPRESENT);

    ZMTestObject *unsaved = Make(ZMCID_OBJECT);
    unsaved->ModifyObjectFlags(ZM_OBJECT_NOTTOBESAVED, 0);
    ZMDependencyContext save(&m_Context);
    save.m_Mode = ZM_DEPENDENCIES_SAVE;
    // An object not to be saved is refused in the save mode only, and a refusal leaves it out of
    // the collected set; the copy mode below accepts the same object.
    EXPECT_EQ(unsaved->PrepareCopyDependencies(save), ZMERR_INCOMPATIBLEPARAMETERS);
    EXPECT_FALSE(save.IsCollected(unsaved->GetID()));
    deps.m_Mode = ZM_DEPENDENCIES_COPY;
    EXPECT_EQ(unsaved->PrepareCopyDependencies(deps), ZMERR_OK);
}

TEST_F(ObjectTest, InsideADynamicObjectOnlyCopiesTakeStaticObjects) {
    ZMTestObject *dynamicOwner = Make(ZMCID_GROUP);
    dynamicOwner->ModifyObjectFlags(ZM_OBJECT_DYNAMIC, 0);
    ZMTestObject *member = Make(ZMCID_OBJECT);
    ZMTestObject *dynamicMember = Make(ZMCID_OBJECT);
    dynamicMember->ModifyObjectFlags(ZM_OBJECT_DYNAMIC, 0);

    struct Case {
        int mode;
        ZMERROR staticResult;
    } cases[] = {{ZM_DEPENDENCIES_DELETE, ZMERR_INCOMPATIBLEPARAMETERS},
                 {ZM_DEPENDENCIES_SAVE, ZMERR_INCOMPATIBLEPARAMETERS},
                 {ZM_DEPENDENCIES_COLLECT, ZMERR_INCOMPATIBLEPARAMETERS},
                 {ZM_DEPENDENCIES_COPY, ZMERR_OK}};
    for (const Case &c : cases) {
        // A new context for each mode starts with an empty set. A shared one would answer that the
        // dynamic member is already present from the second mode on.
        ZMDependencyContext deps(&m_Context);
        deps.m_Mode = c.mode;
        {
            // The scope object marks the time spent inside the owner: its destructor, at the
            // closing brace, takes the context out again.
            ZMDynamicObjectScope scope = deps.EnterDynamicObject(dynamicOwner, TRUE);
            EXPECT_TRUE(deps.IsInDynamicObject());
            EXPECT_EQ(member->PrepareCopyDependencies(deps), c.staticResult) << c.mode;
            EXPECT_EQ(dynamicMember->PrepareCopyDependencies(deps), ZMERR_OK) << c.mode;
        }
        EXPECT_FALSE(deps.IsInDynamicObject());
        // With FALSE the same dynamic owner does not count as entered, so static objects are
        // accepted in every mode while this scope is open.
        ZMDynamicObjectScope notCounted = deps.EnterDynamicObject(dynamicOwner, FALSE);
        EXPECT_FALSE(deps.IsInDynamicObject());
        // A fresh object is needed, since the copy mode has already collected the earlier member
        // and would report it as present.
        EXPECT_EQ(Make(ZMCID_OBJECT)->PrepareCopyDependencies(deps), ZMERR_OK) << c.mode;
    }
}

namespace {

struct CopyCase {
    const char *what;
    ZM_CLASSID copyClass;
    // Bits of the base class's copy options: 1 asks for the name, 3 for the name and a unique one,
    // 0 for neither.
    ZMDWORD options;
    const char *suffix;
    const char *expected;
    // Copy the name pointer itself (a shared source name taken over).
    BOOL sharedResult = FALSE;
};

} // namespace

TEST_F(ObjectTest, CopiedNamesFollowTheCopyOptions) {
    // Static, so it outlives the objects that hold the bare pointer to it.
    static char sharedName[] = "Cube";
    // Behavioral objects and parameters in and out take a name even with option 0, where a basic
    // object and a plain parameter stay unnamed. On a behavioral object a suffix is added in any
    // case and takes the place of the counted number: option 3 gives "Cube001" without a suffix
    // and "Cube_2" with one.
    const CopyCase cases[] = {
        {"suffix on a behavioral object", ZMCID_BEOBJECT, 1, "_2", "Cube_2"},
        {"unique name", ZMCID_BEOBJECT, 3, "", "Cube001"},
        {"unique name with suffix", ZMCID_BEOBJECT, 3, "_2", "Cube_2"},
        {"unique name of a class never checked", ZMCID_LEVEL, 3, "", "Cube"},
        {"plain name", ZMCID_OBJECT, 1, "", "Cube"},
        {"suffix ignored on a basic object", ZMCID_OBJECT, 1, "_2", "Cube"},
        {"no name option, suffix on a behavioral object", ZMCID_BEOBJECT, 0, "_2", "Cube_2"},
        {"no name option, basic object", ZMCID_OBJECT, 0, "_2", nullptr},
        {"no name option, parameter in", ZMCID_PARAMETERIN, 0, "", "Cube"},
        {"no name option, parameter out", ZMCID_PARAMETEROUT, 0, "", "Cube"},
        {"no name option, parameter", ZMCID_PARAMETER, 0, "", nullptr},
    };
    ZMClassRegisterDefaultOptions(ZMCID_LEVEL, ZM_CLASS_NONAMECHECK);
    for (BOOL sourceShared : {FALSE, TRUE})
        for (const CopyCase &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (sourceShared ? ", shared source" : ""));
            ZMTestObject *source = Make(c.copyClass);
            source->SetName(sharedName, sourceShared);
            ZMDependencies options;
            // The options are indexed by class id, so the array needs a place for every registered
            // class. All are set to 0 first, and only the base class gets the option under test.
            options.m_Options.Resize(ZMGetClassCount());
            options.m_Options.Fill(0);
            options.m_Options[ZMCID_OBJECT] = c.options;
            // Declared after the options it is given a pointer to, so it is destroyed before them.
            ZMDependencyContext deps(&m_Context);
            deps.PushDependencies(&options);
            deps.m_NameSuffix = c.suffix;

            ZMTestObject *copy = Make(c.copyClass);
            EXPECT_EQ(copy->CopyFrom(source, deps), ZMERR_OK);
            EXPECT_EQ(NameOf(copy), c.expected ? c.expected : "<none>");
            bool pointerKept = copy->GetName() == sharedName;
            // The pointer can be taken over only if the source shares it and the name stays
            // "Cube". A suffix or a number makes new text, which the copy has to own.
            bool keptShared = sourceShared && c.expected && std::string(c.expected) == "Cube";
            EXPECT_EQ(pointerKept, keptShared);
            EXPECT_EQ((copy->GetObjectFlags() & ZM_OBJECT_NAMESHARED) != 0, keptShared);
            // Both go before the next case. A leftover "Cube001" would be counted as a relative,
            // and the unique name in the second pass would come out as "Cube002".
            Release(copy);
            Release(source);
        }
}

TEST_F(ObjectTest, CopiesTakeTheNameWithoutOptionsOrWhenTheirNameIsShared) {
    ZMTestObject *source = Make(ZMCID_OBJECT, "Cube");
    ZMDependencies none;
    none.m_Flags = ZM_DEPENDENCIES_NONE;
    ZMDependencyContext deps(&m_Context);
    deps.PushDependencies(&none);
    ZMTestObject *copy = Make(ZMCID_OBJECT);
    copy->CopyFrom(source, deps);
    EXPECT_EQ(NameOf(copy), "Cube");
    EXPECT_NE(copy->GetName(), source->GetName());

    // Pushed on top of the first set, so its zeros now decide. They would leave a basic object
    // unnamed, but a copy whose own name is shared takes the source's name all the same.
    ZMDependencies nameless;
    nameless.m_Options.Resize(ZMGetClassCount());
    nameless.m_Options.Fill(0);
    deps.PushDependencies(&nameless);
    ZMTestObject *sharedCopy = Make(ZMCID_OBJECT);
    static char previous[] = "Old";
    sharedCopy->SetName(previous, TRUE);
    sharedCopy->CopyFrom(source, deps);
    EXPECT_EQ(NameOf(sharedCopy), "Cube");

    deps.PopDependencies();
    EXPECT_EQ(deps.GetCurrentDependencies(), &none);
}

TEST_F(ObjectTest, CopiesTakeVisibilityAndApplicationDataAndUseTheDefaultOptions) {
    int data = 0;
    ZMTestObject *source = Make(ZMCID_GROUP, "Cube");
    source->Show(ZMHIERARCHICALHIDE);
    source->SetAppData(&data);
    source->ModifyObjectFlags(ZM_OBJECT_PRIVATE, 0);
    ZMDependencyContext deps(&m_Context);
    // No dependencies are pushed here, so the mode picks the registry's defaults for copying.
    deps.m_Mode = ZM_DEPENDENCIES_COPY;

    ZMTestObject *copy = Make(ZMCID_GROUP);
    copy->CopyFrom(source, deps);
    // The copy was created visible, so that bit had to be replaced by the source's state. The
    // private flag of the source does not come along.
    EXPECT_EQ(copy->GetObjectFlags(), static_cast<ZMDWORD>(ZM_OBJECT_HIERACHICALHIDE | ZM_OBJECT_APPDATA));
    EXPECT_EQ(copy->GetAppData(), &data);
    // The registry's copy default of the base class is "Name".
    EXPECT_EQ(NameOf(copy), "Cube");
    EXPECT_EQ(copy->CopyFrom(nullptr, deps), ZMERR_INVALIDPARAMETER);
}

TEST_F(ObjectTest, CopyNamesCountAboveEveryRelativeOfTheClass) {
    struct Case {
        // The number at the end is split off and the highest one among the name and its relatives
        // is raised by one, padded to at least three digits: "Cube005" leads to "Cube006",
        // "Sphere999" to "Sphere1000". "Cubeish" has no number but still makes "Cube" count,
        // giving "Cube001". With no relative and no number the name stays as it is.
        const char *name;
        std::vector<const char *> relatives;
        // Edge cases: a number too long to hold leaves "Cube" unchanged, while 2147483647 goes on
        // to 2147483648 without wrapping. "123" is all digits, so the whole of it serves as the
        // stem and the result is "123001".
        const char *expected;
    } cases[] = {
        {"Cube", {"Cube"}, "Cube001"},
        {"Cube001", {"Cube", "Cube001"}, "Cube002"},
        {"Cube", {}, "Cube"},
        {"Cube", {"Cube005", "Cubeish"}, "Cube006"},
        {"Cube", {"Cubeish"}, "Cube001"},
        {"Cube007", {}, "Cube008"},
        {"Sphere999", {}, "Sphere1000"},
        {"Cube", {"Cube99999999999999999999999"}, "Cube"},
        {"Cube", {"Cube2147483647"}, "Cube2147483648"},
        {"123", {"123"}, "123001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ZMObject *> made;
        for (const char *relative : c.relatives)
            made.push_back(Make(ZMCID_GROUP, relative));
        // An object of another class with a higher number must not count; if it did, the results
        // for "Cube" would start at 501.
        made.push_back(Make(ZMCID_SCENE, "Cube500"));
        EXPECT_EQ(std::string(m_Context.GetCopyName(c.name, ZMCID_GROUP).CStr()), c.expected);
        for (ZMObject *object : made)
            Release(object);
    }
}

namespace {

// A class with nothing of its own to store: its save is a chunk never written.
class SilentObject : public ZMTestObject {
public:
    using ZMTestObject::ZMTestObject;
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD) override { return ZMCreateStateChunk(GetClassID(), iFile); }
};

} // namespace

TEST_F(ObjectTest, AnObjectSavingAFreshChunkLoadsBack) {
    SilentObject saved(&m_Context, ZMCID_OBJECT, "Silent");
    std::unique_ptr<ZMStateChunk> chunk(saved.Save(nullptr, 0));
    ZMMemoryDataStream stream(64);
    int size = stream.WriteStateChunk(chunk.get());
    EXPECT_EQ(size, 8);
    ASSERT_TRUE(stream.Seek(0));
    // The length stands in front of the chunk. Reading it as an argument moves the stream past it
    // before ReadStateChunk begins.
    std::unique_ptr<ZMStateChunk> back(stream.ReadStateChunk(static_cast<int>(stream.ReadDword()), nullptr));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetChunkClassID(), ZMCID_OBJECT);
    SilentObject loaded(&m_Context, ZMCID_OBJECT);
    EXPECT_EQ(loaded.Load(back.get(), nullptr), ZMERR_OK);
    // The chunk holds no visibility identifier, and the load takes that as visible.
    EXPECT_TRUE(loaded.IsVisible());
}
