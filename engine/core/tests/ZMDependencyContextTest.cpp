/*
 * Exercises copying and deleting objects together with what they link to, and the object arrays
 * that take part in it. A test links a few nodes, lets a dependency context or the engine context
 * collect and copy them, and then follows the links of the copies to see whether they lead to
 * other copies or back to the sources. Several tests compare ids with plain numbers, which relies
 * on a new context numbering its objects from 1 in the order of their creation. The second fixture
 * builds on the first and adds three nodes for the array tests.
 */
#include "engine/core/ZMDependencyContext.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMCoreChunkServices.h"
#include "engine/core/ZMObject.h"
#include "engine/core/ZMObjectArrays.h"
#include "engine/core/ZMObjectManager.h"
#include "engine/persistence/ZMChunkServices.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMRecordingManager.h"
#include "engine/testing/ZMTestBehaviorLibrary.h"
#include "engine/testing/ZMTestClassRegistry.h"
#include "engine/testing/ZMTestContext.h"
#include "engine/testing/ZMTestNode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr ZM_CLASSID kNode = 30;
// Its objects are behavioral, so that copied names take the suffix.
constexpr ZM_CLASSID kBeNode = 31;

// Turned into a std::vector so that gtest compares the ids one by one and prints them when they
// differ.
std::vector<ZM_ID> IDs(const XArray<ZM_ID> &iArray) {
    return std::vector<ZM_ID>(iArray.Begin(), iArray.End());
}

std::vector<ZMObject *> Objects(const XObjectPointerArray &iArray) {
    return std::vector<ZMObject *>(iArray.Begin(), iArray.End());
}

class Copying : public ::testing::Test {
protected:
    // Classes are registered first, then the hierarchy is updated, and only then is the context
    // made, so that it starts with a complete class tree.
    Copying() {
        m_Registry.RegisterCoreTree();
        ZMRegisterTestNodeClass({kNode, ZMCID_OBJECT, "Node"});
        ZMRegisterTestNodeClass({kBeNode, ZMCID_BEOBJECT, "Behavioral Node"});
        ZMRegisterTestNodeClass({ZMCID_BEHAVIOR, ZMCID_SCENEOBJECT, "Behavior"});
        ZMUpdateClassHierarchy();
        m_Context = new ZMTestContext;
        ZMInstallCoreChunkServices();
    }
    // The context goes while the chunk services, the log and the registry still exist. The members
    // are destroyed after this body in reverse order of declaration, so the registry is the last
    // to go.
    ~Copying() override {
        delete m_Context;
        ZMSetChunkServices(nullptr);
    }

    // The cast is unchecked, so iClass has to be one of the classes registered in the constructor
    // through ZMRegisterTestNodeClass.
    ZMTestNode *Node(const char *iName, ZM_CLASSID iClass = kNode) {
        return static_cast<ZMTestNode *>(m_Context->CreateObject(iClass, iName));
    }
    // The first object the node links to, or null.
    ZMObject *Linked(ZMObject *iNode) {
        // Null and an object of another type both become null here, so a caller can pass in the
        // result of a lookup without checking it first.
        ZMTestNode *node = dynamic_cast<ZMTestNode *>(iNode);
        return node && node->GetLinks().Size() ? node->GetLinks().GetObject(m_Context, 0) : nullptr;
    }
    // Options that follow nothing of the node class.
    ZMDependencies NoLinks() {
        // The defaults have to be copied in first, as they fill the table that is then indexed by
        // class id. Only the entry of kNode is cleared; other classes keep their default.
        ZMDependencies options;
        ZMCopyDefaultClassDependencies(&options, ZM_DEPENDENCIES_COPY);
        options.m_Options[kNode] = 0;
        return options;
    }

    ZMTestClassRegistry m_Registry;
    // Outlives the context's managers.
    ZMManagerCallLog m_Log;
    ZMTestContext *m_Context;
};

// With no record pushed the class defaults answer, here 1. After that the record on top decides:
// the ALL flag gives 0xFFFF and the NONE flag 0 whatever the class, while the third record answers
// from its own table, 0 for kNode and 1 for ZMCID_OBJECT.
TEST_F(Copying, OptionsOfTheCurrentRecordOrTheDefaults) {
    ZMDependencyContext context(m_Context);
    EXPECT_EQ(context.GetClassDependencies(kNode), 1u);
    EXPECT_EQ(context.GetClassDependencies(ZMCID_OBJECT), 1u);
    ZMDependencies all, none, some = NoLinks();
    all.m_Flags = ZM_DEPENDENCIES_ALL;
    none.m_Flags = ZM_DEPENDENCIES_NONE;
    context.PushDependencies(&all);
    EXPECT_EQ(context.GetClassDependencies(kNode), 0xFFFFu);
    EXPECT_EQ(context.GetClassDependencies(ZMCID_LEVEL), 0xFFFFu);
    context.PushDependencies(&none);
    EXPECT_EQ(context.GetClassDependencies(kNode), 0u);
    context.PushDependencies(&some);
    EXPECT_EQ(context.GetClassDependencies(kNode), 0u);
    EXPECT_EQ(context.GetClassDependencies(ZMCID_OBJECT), 1u);
    context.PopDependencies();
    context.PopDependencies();
    // Three records went in, so two pops leave the first on top. The context hands back the very
    // address it was given, so a record has to live for as long as it is pushed.
    EXPECT_EQ(context.GetCurrentDependencies(), &all);
    context.PopDependencies();
    // One pop more than there were pushes: the stack is already empty and simply stays so.
    context.PopDependencies();
    EXPECT_EQ(context.GetCurrentDependencies(), nullptr);
}

// An id changes only once a copy of it exists. Zero, an id that was never collected and one that
// is collected but not yet copied come back as they were, and Remap treats pointers the same way.
TEST_F(Copying, RemapChangesOnlyCopiedIds) {
    ZMTestNode *a = Node("a");
    ZMTestNode *b = Node("b");
    a->LinkTo(b);
    ZMDependencyContext context(m_Context);
    ZM_ID none = 0, stranger = 77, source = a->GetID();
    EXPECT_EQ(context.RemapID(none), 0u);
    EXPECT_EQ(context.RemapID(stranger), 77u);
    EXPECT_EQ(context.Remap(nullptr), nullptr);
    // The result tells whether the id is new to the set, so repeating the call answers FALSE.
    EXPECT_TRUE(context.AddObject(a->GetID()));
    EXPECT_FALSE(context.AddObject(a->GetID()));
    // Collected, not copied yet.
    EXPECT_EQ(context.RemapID(source), a->GetID());
    EXPECT_EQ(context.Remap(a), a);
}

// Two nodes link to each other, so the walk has to stop at an object it has already collected.
// Afterwards the copies must form a cycle of their own, and the originals must still point at each
// other.
TEST_F(Copying, CopiesReferToTheCopies) {
    ZMManagerCallLog &log = m_Log;
    ZMRecordingManager *manager = new ZMRecordingManager(m_Context, ZMGUID(0xC0, 1), "Copies",
                                                         ZM_MANAGER_ONPRECOPY | ZM_MANAGER_ONPOSTCOPY, &log);
    m_Context->RegisterNewManager(manager);
    ZMTestNode *a = Node("a");
    ZMTestNode *b = Node("b");
    a->LinkTo(b);
    b->LinkTo(a);
    int before = m_Context->GetObjectsCount();

    ZMDependencyContext context(m_Context);
    ZM_ID id = a->GetID();
    // Only the first node is handed over; the second can come in only through the link.
    context.AddObjects(&id, 1);
    context.Copy(nullptr);

    EXPECT_EQ(m_Context->GetObjectsCount(), before + 2);
    // This list holds just what was handed to AddObjects, 1 object, although two were copied.
    ASSERT_EQ(context.GetObjectsCount(), 1);
    ZMTestNode *copyA = static_cast<ZMTestNode *>(context.GetObject(0));
    ZMObject *copyB = Linked(copyA);
    ASSERT_NE(copyA, a);
    // An assertion that ends the test, since the lines below read through this pointer.
    ASSERT_NE(copyB, nullptr);
    EXPECT_NE(copyB, b);
    EXPECT_STREQ(copyB->GetName(), "b");
    EXPECT_EQ(Linked(copyB), copyA);
    EXPECT_EQ(Linked(a), b);
    EXPECT_EQ(context.GetCopyID(b->GetID()), copyB->GetID());
    EXPECT_TRUE(context.ContainsClass(kNode));
    EXPECT_FALSE(context.ContainsClass(kBeNode));
    EXPECT_EQ(log.Receivers("OnPreCopy"), std::vector<std::string>{"Copies"});
    EXPECT_EQ(log.Receivers("OnPostCopy"), std::vector<std::string>{"Copies"});
    EXPECT_EQ(log.GetCalls()[0].args[0], reinterpret_cast<uintptr_t>(&context));
}

// With the kNode entry at 0 the link is not followed, so the copy goes on pointing at the original
// target. That leaves 3 objects: the two nodes and one copy.
TEST_F(Copying, OptionsChooseWhatIsCopiedWith) {
    ZMTestNode *a = Node("a");
    ZMTestNode *b = Node("b");
    a->LinkTo(b);
    ZMDependencies options = NoLinks();
    ZMTestNode *copy = static_cast<ZMTestNode *>(m_Context->CopyObject(a, &options));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Linked(copy), b);
    EXPECT_EQ(m_Context->GetObjectsCount(), 3);
    EXPECT_EQ(m_Context->CopyObject(nullptr), nullptr);
}

// The state object is collected through the link but gets no copy. Its slot in the result holds 0
// rather than being left out, so slots still match the collection order, and the copied node
// refers to the original state. The 3 objects are the node, the state and the node's copy.
TEST_F(Copying, AClassThatCannotCreateKeepsTheSourceReference) {
    ZMTestNode *a = Node("a");
    ZMObject *state = ZMTestObject::Create(m_Context, ZMCID_STATE, "state");
    a->LinkTo(state);
    XObjectPointerArray sources;
    sources.PushBack(a);
    const XArray<ZM_ID> &copies = m_Context->CopyObjects(sources);
    ASSERT_EQ(copies.Size(), 2);
    EXPECT_NE(copies[0], 0u);
    EXPECT_EQ(copies[1], 0u);
    EXPECT_EQ(Linked(m_Context->GetObject(copies[0])), state);
    EXPECT_EQ(m_Context->GetObjectsCount(), 3);
}

// The third argument is appended to the source's name: "Cube" and "_2" give "Cube_2".
TEST_F(Copying, CopiedNamesTakeTheSuffix) {
    ZMTestNode *cube = Node("Cube", kBeNode);
    ZMObject *copy = m_Context->CopyObject(cube, nullptr, "_2");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetName(), "Cube_2");
    EXPECT_EQ(copy->GetClassID(), kBeNode);
}

// Both behaviors are reached and copied, but only the marked one may appear among the scripts, and
// it must be listed by the id of its copy.
TEST_F(Copying, ScriptsEndAmongTheScriptsAsTheirCopies) {
    ZMTestBehaviorLibrary behaviors;
    ZMTestNode *owner = Node("owner");
    ZMTestNode *script = Node("script", ZMCID_BEHAVIOR);
    ZMTestNode *inner = Node("inner", ZMCID_BEHAVIOR);
    owner->LinkTo(script);
    script->LinkTo(inner);
    behaviors.MarkScript(script);
    // Declared before the context that receives its address, so it is still there when that
    // context is destroyed with the record pushed.
    ZMDependencies follow;
    ZMCopyDefaultClassDependencies(&follow, ZM_DEPENDENCIES_COPY);
    follow.m_Options[ZMCID_BEHAVIOR] = 1;
    ZMDependencyContext context(m_Context);
    context.PushDependencies(&follow);
    ZM_ID id = owner->GetID();
    context.AddObjects(&id, 1);
    context.Copy(nullptr);
    ASSERT_EQ(context.GetScripts().Size(), 1);
    EXPECT_EQ(context.GetScripts()[0], context.GetCopyID(script->GetID()));
    EXPECT_NE(context.GetScripts()[0], script->GetID());
}

// The null between the sources is skipped. The objects handed in come first, in the given order,
// and what they link to follows. The originals have ids 1 to 3, so the copies of b, a and c get 4,
// 5 and 6.
TEST_F(Copying, SeveralObjectsAreCopiedInCollectionOrder) {
    ZMTestNode *a = Node("a");
    ZMTestNode *b = Node("b");
    ZMTestNode *c = Node("c");
    a->LinkTo(c);
    XObjectPointerArray sources;
    sources.PushBack(b);
    sources.PushBack(nullptr);
    sources.PushBack(a);
    std::vector<ZM_ID> copies = IDs(m_Context->CopyObjects(sources));
    EXPECT_EQ(copies, (std::vector<ZM_ID>{4, 5, 6}));
    EXPECT_STREQ(m_Context->GetObject(4)->GetName(), "b");
    EXPECT_STREQ(m_Context->GetObject(5)->GetName(), "a");
    EXPECT_STREQ(m_Context->GetObject(6)->GetName(), "c");
    EXPECT_EQ(Linked(m_Context->GetObject(5)), m_Context->GetObject(6));
}

TEST_F(Copying, DestroyingWithDependenciesTakesWhatTheOptionsSelect) {
    ZMTestNode *a = Node("a");
    ZMTestNode *b = Node("b");
    ZMTestNode *c = Node("c");
    a->LinkTo(b);
    b->LinkTo(c);
    // The delete defaults follow nothing.
    m_Context->DestroyObject(c);
    EXPECT_EQ(m_Context->GetObject(3), nullptr);
    ZMDependencies follow;
    ZMCopyDefaultClassDependencies(&follow, ZM_DEPENDENCIES_DELETE);
    // With no flag set the table decides, and its kNode entry of 1 makes the deletion of the first
    // node take the second along.
    follow.m_Flags = 0;
    follow.m_Options[kNode] = 1;
    EXPECT_EQ(m_Context->DestroyObject(a, 0, &follow), ZMERR_OK);
    EXPECT_EQ(m_Context->GetObject(1), nullptr);
    EXPECT_EQ(m_Context->GetObject(2), nullptr);
    // Null and the id of an object that is already gone are refused with the same error.
    EXPECT_EQ(m_Context->DestroyObject(nullptr), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(m_Context->DestroyObjectByID(1), ZMERR_INVALIDPARAMETER);
}

// Small sets are searched one by one, larger ones through an index: both
// answer alike, keep the collection order and empty completely.
TEST_F(Copying, TheCollectedSetAnswersAlikeAtEverySize) {
    // One context serves both rounds, so the second round fails if Clear leaves an id behind.
    ZMDependencyContext context(m_Context);
    for (int round = 0; round < 2; ++round) {
        std::vector<ZM_ID> expected;
        for (ZM_ID id = 1; id <= 40; ++id) {
            // As 7 and 41 share no factor, this runs through 1 to 40 once each in scattered order:
            // 7, 14, 21, 28, 35, 1, 8 and so on. A set that sorted its ids would therefore fail
            // the order check below.
            ZM_ID added = id * 7 % 41;
            EXPECT_TRUE(context.AddObject(added)) << added;
            // Noted before the loop, so that the id just added is tried a second time as well; the
            // count below shows that the refused calls added nothing.
            expected.push_back(added);
            // Every id collected so far is found, and only those.
            for (ZM_ID earlier : expected)
                ASSERT_FALSE(context.AddObject(earlier)) << earlier << " after " << id;
            // A remainder of 41 is at most 40, so this id is never added and must stay unknown at
            // every size.
            ASSERT_FALSE(context.IsCollected(41)) << id;
            ASSERT_EQ(context.GetCollectedCount(), static_cast<int>(id));
        }
        XArray<ZM_ID> collected;
        context.GetCollectedIDs(collected);
        EXPECT_EQ(IDs(collected), expected);
        // Entry 30 is 31 * 7 % 41 = 12. It is collected but not copied, and GetCopyID answers 0
        // for that, where RemapID would give the id back.
        EXPECT_EQ(context.GetCopyID(expected[30]), 0u);
        context.Clear();
        EXPECT_EQ(context.GetCollectedCount(), 0);
        for (ZM_ID id : expected)
            ASSERT_FALSE(context.IsCollected(id)) << id << " in round " << round;
    }
}

// The three nodes are the first objects of a new context and so get ids 1, 2 and 3, which the
// tests below write out as numbers. An object created before them would shift those ids.
class ObjectArrays : public Copying {
protected:
    ObjectArrays() {
        for (const char *name : {"A", "B", "C"})
            m_Nodes.push_back(Node(name));
    }
    ZMObject *A() { return m_Nodes[0]; }
    ZMObject *B() { return m_Nodes[1]; }
    ZMObject *C() { return m_Nodes[2]; }
    // Built anew on each call, so that an array a test has changed can be compared with the full
    // set.
    XObjectPointerArray Pointers() {
        XObjectPointerArray array;
        for (ZMObject *node : m_Nodes)
            array.PushBack(node);
        return array;
    }
    XObjectArray Ids() {
        XObjectArray array;
        for (ZMObject *node : m_Nodes)
            array.PushBack(node->GetID());
        return array;
    }

    std::vector<ZMObject *> m_Nodes;
};

// The check answers TRUE when it dropped something, so a second call on the same array answers
// FALSE. For pointer arrays the mark alone is enough to be dropped.
TEST_F(ObjectArrays, PointerArraysDropObjectsBeingDeleted) {
    XObjectPointerArray pointers = Pointers();
    XSObjectPointerArray small;
    for (ZMObject *node : m_Nodes)
        small.PushBack(node);
    B()->ModifyObjectFlags(ZM_OBJECT_TOBEDELETED, 0);
    EXPECT_TRUE(ZMCheckObjects(pointers));
    EXPECT_EQ(Objects(pointers), (std::vector<ZMObject *>{A(), C()}));
    EXPECT_FALSE(ZMCheckObjects(pointers));
    EXPECT_TRUE(small.Check());
    ASSERT_EQ(small.Size(), 2);
    EXPECT_EQ(small[1], C());
    EXPECT_FALSE(small.Check());
    // The second argument clears flags. The mark is taken off so that the context is torn down
    // with an ordinary object.
    B()->ModifyObjectFlags(0, ZM_OBJECT_TOBEDELETED);
}

// Unlike pointer arrays, id arrays keep an object that is merely marked; the id goes only when the
// context no longer has the object.
TEST_F(ObjectArrays, IdArraysDropOnlyObjectsThatAreGone) {
    XObjectArray ids = Ids();
    XSArray<ZM_ID> small;
    for (ZMObject *node : m_Nodes)
        small.PushBack(node->GetID());
    B()->ModifyObjectFlags(ZM_OBJECT_TOBEDELETED, 0);
    EXPECT_FALSE(ids.Check(m_Context));
    EXPECT_FALSE(ZMCheckObjects(small, m_Context));
    // From here on B() returns the address of a deleted object and must not be read through.
    m_Context->GetObjectManager()->DeleteObjects(&ids[1], 1, 0);
    EXPECT_TRUE(ids.Check(m_Context));
    EXPECT_EQ(IDs(ids), (std::vector<ZM_ID>{1, 3}));
    EXPECT_TRUE(ZMCheckObjects(small, m_Context));
    ASSERT_EQ(small.Size(), 2);
    EXPECT_EQ(ZMGetObjectAt(small, m_Context, 1), C());
    EXPECT_EQ(ZMGetObjectAt(small, m_Context, 2), nullptr);
}

TEST_F(ObjectArrays, IdArrayQueries) {
    XObjectArray ids = Ids();
    EXPECT_EQ(ids.GetObject(m_Context, 2), C());
    // One past the end and one before the start both give null.
    EXPECT_EQ(ids.GetObject(m_Context, 3), nullptr);
    EXPECT_EQ(ids.GetObject(m_Context, -1), nullptr);
    EXPECT_TRUE(ids.IsObjectHere(B()));
    EXPECT_FALSE(ids.IsObjectHere(nullptr));
    // The list is now 1, 2, 3, 2. Removing the object takes out its first entry only, which leaves
    // 1, 3, 2, and removing null changes nothing.
    ids.PushBack(B()->GetID());
    ids.RemoveObject(B());
    ids.RemoveObject(nullptr);
    EXPECT_EQ(IDs(ids), (std::vector<ZM_ID>{1, 3, 2}));
    XObjectPointerArray pointers = Pointers();
    EXPECT_EQ(ZMGetObjectID(pointers, 1), B()->GetID());
    EXPECT_EQ(ZMGetObjectAt(pointers, 3), nullptr);
    EXPECT_EQ(ZMGetObjectAt(pointers, 0), A());
}

TEST_F(ObjectArrays, PointerArraysCollectAndRemap) {
    XSObjectPointerArray none;
    ZMDependencyContext context(m_Context);
    EXPECT_EQ(none.PrepareCopyDependencies(context), ZMERR_OK);
    XSObjectPointerArray small;
    small.PushBack(A());
    small.PushBack(nullptr);
    small.PushBack(A());
    // The first entry is collected and the null is passed over; the repeated entry is what brings
    // back ZMERR_ALREADYPRESENT.
    EXPECT_EQ(small.PrepareCopyDependencies(context), ZMERR_ALREADYPRESENT);
    XObjectPointerArray pointers = Pointers();
    ZMPrepareCopyDependencies(pointers, context);
    // The first node was collected through the small array, so the three pointers add only two
    // more.
    EXPECT_EQ(context.GetCollectedCount(), 3);
    // Remapping has to come after this, as no id has a copy before it and the arrays would keep
    // their sources.
    context.Copy(nullptr);
    ZMRemapDependencies(pointers, context);
    small.RemapDependencies(context);
    ZMObject *copyOfA = m_Context->GetObject(context.GetCopyID(A()->GetID()));
    ASSERT_NE(copyOfA, nullptr);
    EXPECT_EQ(pointers[0], copyOfA);
    EXPECT_EQ(small[0], copyOfA);
    EXPECT_EQ(small[1], nullptr);
}

TEST_F(ObjectArrays, SavedArraysLoadBack) {
    ZMStateChunk *chunk = ZMCreateStateChunk(ZM_CHUNK_ANYCLASS);
    XObjectArray ids = Ids();
    // No object has id 99. Saving with the context writes 0 in its place, while saving without one
    // writes the ids unchecked, which is why the two loads below differ in their last entry.
    ids.PushBack(99);
    chunk->StartWrite();
    chunk->WriteIdentifier(1);
    ids.Save(chunk, m_Context);
    ids.Save(chunk, nullptr);
    ZMSaveObjects(Pointers(), chunk);
    XSObjectPointerArray small;
    small.PushBack(C());
    small.Save(chunk);
    chunk->CloseChunk();

    // One identifier covers all four arrays, so they have to be read in the order they were
    // written.
    chunk->StartRead();
    ASSERT_TRUE(chunk->SeekIdentifier(1));
    XObjectArray loaded;
    loaded.Load(chunk);
    EXPECT_EQ(IDs(loaded), (std::vector<ZM_ID>{1, 2, 3, 0}));
    loaded.Load(chunk);
    EXPECT_EQ(IDs(loaded), (std::vector<ZM_ID>{1, 2, 3, 99}));
    XObjectPointerArray pointers;
    ZMLoadObjects(pointers, m_Context, chunk);
    EXPECT_EQ(Objects(pointers), Objects(Pointers()));
    XSObjectPointerArray smallLoaded;
    // Content from before the load, which has to be replaced and not added to.
    smallLoaded.PushBack(A());
    smallLoaded.Load(m_Context, chunk);
    ASSERT_EQ(smallLoaded.Size(), 1);
    EXPECT_EQ(smallLoaded[0], C());
    EXPECT_FALSE(chunk->HasReadError());
    ZMDeleteStateChunk(chunk);
}

TEST_F(ObjectArrays, ASmallArrayKeepsItsContentWhenTheLoadedObjectsAreMissing) {
    ZMStateChunk *chunk = ZMCreateStateChunk(ZM_CHUNK_ANYCLASS);
    chunk->StartWrite();
    // Two sequences written by hand: the first names two ids that no object has, the second is
    // empty.
    chunk->StartObjectIDSequence(2);
    chunk->WriteObjectIDSequence(50);
    chunk->WriteObjectIDSequence(51);
    chunk->StartObjectIDSequence(0);
    chunk->CloseChunk();
    chunk->StartRead();
    XSObjectPointerArray small;
    small.PushBack(B());
    // One load for each sequence. As neither yields an object, the array keeps what it held.
    small.Load(m_Context, chunk);
    small.Load(m_Context, chunk);
    ASSERT_EQ(small.Size(), 1);
    EXPECT_EQ(small[0], B());
    ZMDeleteStateChunk(chunk);
}

} // namespace
