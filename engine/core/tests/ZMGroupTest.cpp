#include "engine/core/ZMGroup.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMCoreChunkServices.h"
#include "engine/core/ZMMessage.h"
#include "engine/core/ZMMessageManager.h"
#include "engine/core/ZMScene.h"
#include "engine/persistence/ZMChunkServices.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMSmallStack.h"
#include "engine/testing/ZMTestClassRegistry.h"
#include "engine/testing/ZMTestContext.h"
#include "engine/testing/ZMTestFileLink.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr ZM_CLASSID kEntityClass = ZMCID_MAXCLASSID + 1;
constexpr ZM_CLASSID kCameraClass = ZMCID_MAXCLASSID + 2;
constexpr ZM_CLASSID kCountedClass = ZMCID_MAXCLASSID + 3;

// Stand-ins for an entity class and a class derived from it.
class TestEntity : public ZMBeObject {
public:
    ZM_DECLARE_CLASS(TestEntity)
    explicit TestEntity(ZMContext *iContext = nullptr) : ZMBeObject(iContext) {}
};

class TestCamera : public TestEntity {
public:
    ZM_DECLARE_CLASS(TestCamera)
    explicit TestCamera(ZMContext *iContext = nullptr) : TestEntity(iContext) {}
};

// A behavioral object that counts how often its class is asked: a walk
// through the members of a group asks each member it passes.
class CountedObject : public ZMBeObject {
public:
    explicit CountedObject(ZMContext *iContext = nullptr) : ZMBeObject(iContext) {}
    ZM_CLASSID GetClassID() const override {
        ++s_Asked;
        return kCountedClass;
    }
    static int s_Asked;
};
int CountedObject::s_Asked = 0;

} // namespace

ZM_DEFINE_CLASS(TestEntity, kEntityClass, "Test Entity");
void TestEntity::Register() {}
ZM_DEFINE_CLASS(TestCamera, kCameraClass, "Test Camera");
void TestCamera::Register() {}

namespace {

class GroupTest : public ::testing::Test {
protected:
    GroupTest() {
        m_Registry.RegisterCoreTree();
        m_Registry.RegisterCoreObjectClasses();
        ZMClassRegisterOf<TestEntity>(ZMCID_BEOBJECT);
        ZMClassRegisterOf<TestCamera>(kEntityClass);
        ZMClassRegister(
            kCountedClass, ZMCID_BEOBJECT, nullptr, ZMCreateObjectInstance<CountedObject>,
            ZMReleaseObjectInstance, [](ZM_CLASSID) { return "Counted"; }, nullptr, nullptr);
        ZMUpdateClassHierarchy();
        m_Context = std::make_unique<ZMTestContext>();
        ZMInstallCoreChunkServices();
    }
    ~GroupTest() override { ZMSetChunkServices(nullptr); }

    ZMGroup *Group() { return static_cast<ZMGroup *>(m_Context->CreateObject(ZMCID_GROUP)); }
    ZMBeObject *Object(ZM_CLASSID iClass = ZMCID_BEOBJECT) {
        return static_cast<ZMBeObject *>(m_Context->CreateObject(iClass));
    }
    // A chain of iDepth groups, each holding the next; the last holds iLeaf.
    std::vector<ZMGroup *> Chain(int iDepth, ZMBeObject *iLeaf) {
        std::vector<ZMGroup *> chain;
        for (int i = 0; i < iDepth; ++i) {
            chain.push_back(Group());
            if (i > 0) {
                EXPECT_EQ(chain[i - 1]->AddObject(chain[i]), ZMERR_OK);
            }
        }
        chain.back()->AddObject(iLeaf);
        return chain;
    }

    // A chain of iDepth groups, each holding the next and then a counted
    // object of its own.
    std::vector<ZMGroup *> CountedChain(int iDepth) {
        std::vector<ZMGroup *> chain;
        for (int i = 0; i < iDepth; ++i) {
            chain.push_back(Group());
            if (i > 0) {
                EXPECT_EQ(chain[i - 1]->AddObject(chain[i]), ZMERR_OK);
            }
        }
        for (ZMGroup *group : chain)
            group->AddObject(Object(kCountedClass));
        return chain;
    }
    static std::vector<ZMObject *> Members(const ZMGroup *iGroup) {
        std::vector<ZMObject *> members;
        for (int i = 0; i < iGroup->GetObjectCount(); ++i)
            members.push_back(iGroup->GetObject(i));
        return members;
    }
    // Each group's members, and its chunk with them.
    static void SaveChain(const std::vector<ZMGroup *> &iChain,
                          std::vector<std::vector<ZMObject *>> &oMembers,
                          std::vector<ZMStateChunk *> &oChunks) {
        for (ZMGroup *group : iChain) {
            oMembers.push_back(Members(group));
            oChunks.push_back(group->Save(nullptr, 0xFFFFFFFF));
        }
    }

    ZMTestClassRegistry m_Registry;
    std::unique_ptr<ZMTestContext> m_Context;
};

TEST_F(GroupTest, AddingAndRemovingMembers) {
    ZMGroup *group = Group();
    ZMBeObject *a = Object(), *b = Object(), *c = Object();
    EXPECT_EQ(group->GetObjectFlags(), static_cast<ZMDWORD>(ZM_OBJECT_VISIBLE));
    EXPECT_EQ(group->AddObject(nullptr), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(group->AddObject(a), ZMERR_OK);
    EXPECT_EQ(group->AddObject(a), ZMERR_ALREADYPRESENT);
    EXPECT_EQ(group->AddObjectFront(b), ZMERR_OK);
    EXPECT_EQ(group->InsertObjectAt(c, 1), ZMERR_OK);
    // Outside 0..count nothing is inserted.
    EXPECT_EQ(group->InsertObjectAt(Object(), 4), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(group->InsertObjectAt(Object(), -1), ZMERR_INVALIDPARAMETER);
    ASSERT_EQ(group->GetObjectCount(), 3);
    EXPECT_EQ(group->GetObject(0), b);
    EXPECT_EQ(group->GetObject(1), c);
    EXPECT_EQ(group->GetObject(2), a);
    EXPECT_EQ(group->GetObject(3), nullptr);
    EXPECT_TRUE(c->IsInGroup(group));

    group->MoveObjectUp(b);
    group->MoveObjectDown(a);
    EXPECT_EQ(group->GetObject(0), b);
    EXPECT_EQ(group->GetObject(2), a);
    group->MoveObjectUp(a);
    EXPECT_EQ(group->GetObject(1), a);

    EXPECT_EQ(group->RemoveObject(-1), nullptr);
    EXPECT_EQ(group->RemoveObject(3), nullptr);
    EXPECT_EQ(group->RemoveObject(0), b);
    EXPECT_FALSE(b->IsInGroup(group));
    group->RemoveObject(a);
    EXPECT_FALSE(a->IsInGroup(group));
    EXPECT_EQ(group->GetObjectCount(), 1);
    group->Clear();
    EXPECT_EQ(group->GetObjectCount(), 0);
    EXPECT_FALSE(c->IsInGroup(group));
}

// Every insertion that would let a group reach itself is refused, however
// long the way round; the groups stay as they were.
TEST_F(GroupTest, NoInsertionClosesACycle) {
    ZMGroup *a = Group(), *b = Group(), *c = Group();
    ASSERT_EQ(a->AddObject(b), ZMERR_OK);
    ASSERT_EQ(b->AddObject(c), ZMERR_OK);
    using Insert = ZMERROR (*)(ZMGroup *, ZMBeObject *);
    const Insert inserts[] = {
        [](ZMGroup *g, ZMBeObject *o) { return g->AddObject(o); },
        [](ZMGroup *g, ZMBeObject *o) { return g->AddObjectFront(o); },
        [](ZMGroup *g, ZMBeObject *o) { return g->InsertObjectAt(o, 0); },
        [](ZMGroup *g, ZMBeObject *o) { return g->InsertObjectAt(o, g->GetObjectCount()); },
    };
    for (Insert insert : inserts) {
        EXPECT_EQ(insert(c, a), ZMERR_INVALIDPARAMETER);
        EXPECT_EQ(insert(c, b), ZMERR_INVALIDPARAMETER);
        EXPECT_EQ(insert(b, a), ZMERR_INVALIDPARAMETER);
        EXPECT_EQ(insert(a, a), ZMERR_INVALIDPARAMETER);
    }
    EXPECT_EQ(c->GetObjectCount(), 0);
    EXPECT_EQ(b->GetObjectCount(), 1);
    EXPECT_FALSE(a->IsInGroup(c));
    // A shared member is no cycle.
    ZMGroup *d = Group();
    EXPECT_EQ(a->AddObject(d), ZMERR_OK);
    EXPECT_EQ(c->AddObject(d), ZMERR_OK);
    EXPECT_TRUE(a->Reaches(d));
    EXPECT_FALSE(d->Reaches(a));
}

// However a deep chain was built, from the top down or from the bottom up,
// closing it is refused at either end and the middle, and a group outside
// it still joins any of its groups.
TEST_F(GroupTest, DeepChainsBuiltEitherWayRefuseToClose) {
    constexpr int kDepth = 5000;
    for (BOOL bottomUp : {FALSE, TRUE}) {
        SCOPED_TRACE(bottomUp ? "bottom up" : "top down");
        std::vector<ZMGroup *> chain(kDepth);
        for (ZMGroup *&group : chain)
            group = Group();
        if (bottomUp) {
            for (int i = kDepth - 1; i > 0; --i)
                ASSERT_EQ(chain[i - 1]->AddObject(chain[i]), ZMERR_OK);
        } else {
            for (int i = 1; i < kDepth; ++i)
                ASSERT_EQ(chain[i - 1]->AddObject(chain[i]), ZMERR_OK);
        }
        EXPECT_EQ(chain.back()->AddObject(chain.front()), ZMERR_INVALIDPARAMETER);
        EXPECT_EQ(chain[kDepth / 2]->AddObject(chain[kDepth / 4]), ZMERR_INVALIDPARAMETER);
        EXPECT_EQ(chain[1]->AddObjectFront(chain.front()), ZMERR_INVALIDPARAMETER);
        EXPECT_EQ(chain.front()->AddObject(chain.back()), ZMERR_OK) << "a shortcut down is no cycle";
        ZMGroup *outside = Group();
        EXPECT_EQ(chain.back()->AddObject(outside), ZMERR_OK);
        EXPECT_EQ(outside->AddObject(chain.front()), ZMERR_INVALIDPARAMETER);
    }
}

TEST_F(GroupTest, DeepChainsAreWalkedWithoutRecursion) {
    constexpr int kDepth = 10000;
    ZMBeObject *leaf = Object();
    std::vector<ZMGroup *> chain = Chain(kDepth, leaf);
    ZMGroup *top = chain.front();
    EXPECT_EQ(chain.back()->AddObject(top), ZMERR_INVALIDPARAMETER);

    top->Show(ZMHIDE);
    EXPECT_FALSE(leaf->IsVisible());
    EXPECT_FALSE(chain[kDepth / 2]->IsVisible());
    top->Show(ZMSHOW);
    EXPECT_TRUE(leaf->IsVisible());

    ZMScene *scene = static_cast<ZMScene *>(m_Context->CreateObject(ZMCID_SCENE));
    scene->AddObjectToScene(top, TRUE);
    EXPECT_EQ(scene->GetObjectCount(), kDepth + 1);
    EXPECT_TRUE(scene->IsObjectHere(leaf));
    scene->RemoveObjectFromScene(top, TRUE);
    EXPECT_EQ(scene->GetObjectCount(), 0);
    EXPECT_FALSE(scene->IsObjectHere(chain.back()));

    // A group message reaches the leaf at the bottom.
    scene->AddObjectToScene(top, TRUE);
    for (int i = 0; i < scene->GetObjectCount(); ++i)
        scene->SetObjectFlags(scene->GetObject(i), ZM_SCENEENTRY_ACTIVE);
    m_Context->GetBehaviorContext().CurrentScene = scene;
    leaf->SetAsWaitingForMessages(TRUE);
    ZMMessageManager *messages = m_Context->GetMessageManager();
    messages->SendMessageToGroup(0, top);
    messages->PostProcess();
    EXPECT_EQ(leaf->GetLastFrameMessageCount(), 1);
    messages->PostProcess();
    EXPECT_EQ(leaf->GetLastFrameMessageCount(), 0);
}

TEST_F(GroupTest, TheCommonClassOfTheMembers) {
    ZMGroup *group = Group();
    EXPECT_EQ(group->GetCommonClassID(), ZMCID_BEOBJECT);
    ZMBeObject *camera = Object(kCameraClass);
    group->AddObject(camera);
    EXPECT_EQ(group->GetCommonClassID(), kCameraClass);
    group->AddObject(Object(kEntityClass));
    EXPECT_EQ(group->GetCommonClassID(), kEntityClass);
    group->AddObject(Group());
    EXPECT_EQ(group->GetCommonClassID(), ZMCID_BEOBJECT);
}

TEST_F(GroupTest, ScenesWithAndWithoutMembers) {
    ZMScene *scene = static_cast<ZMScene *>(m_Context->CreateObject(ZMCID_SCENE));
    ZMGroup *group = Group(), *inner = Group();
    ZMBeObject *member = Object();
    group->AddObject(inner);
    inner->AddObject(member);
    scene->AddObjectToScene(group, FALSE);
    EXPECT_TRUE(scene->IsObjectHere(group));
    EXPECT_FALSE(scene->IsObjectHere(member));
    scene->AddObjectToScene(group, TRUE);
    EXPECT_TRUE(scene->IsObjectHere(member));
    scene->RemoveObjectFromScene(group, FALSE);
    EXPECT_FALSE(scene->IsObjectHere(group));
    EXPECT_TRUE(scene->IsObjectHere(inner));
}

TEST_F(GroupTest, ADeletedMemberLeavesEveryGroup) {
    ZMGroup *first = Group(), *second = Group();
    ZMBeObject *member = Object(), *kept = Object();
    first->AddObject(member);
    first->AddObject(kept);
    second->AddObject(member);
    EXPECT_TRUE(first->IsObjectUsed(member, ZMCID_BEOBJECT));
    m_Context->DestroyObject(member);
    ASSERT_EQ(first->GetObjectCount(), 1);
    EXPECT_EQ(first->GetObject(0), kept);
    EXPECT_EQ(second->GetObjectCount(), 0);
    // A deleted group clears its bit in its members.
    m_Context->DestroyObject(first);
    ZMGroup *reused = Group();
    EXPECT_FALSE(kept->IsInGroup(reused));
}

TEST_F(GroupTest, SavingAndLoadingTheMembers) {
    ZMGroup *group = Group();
    ZMBeObject *a = Object(), *b = Object();
    group->AddObject(a);
    group->AddObject(b);
    ZMStateChunk *none = group->Save(nullptr, 0);
    ZMStateChunk *all = group->Save(nullptr, 0xFFFFFFFF);
    ZMGroup *copy = Group();
    copy->AddObject(Object());
    ASSERT_EQ(copy->Load(none, nullptr), ZMERR_OK);
    EXPECT_EQ(copy->GetObjectCount(), 0);
    ASSERT_EQ(copy->Load(all, nullptr), ZMERR_OK);
    ASSERT_EQ(copy->GetObjectCount(), 2);
    EXPECT_EQ(copy->GetObject(1), b);
    EXPECT_TRUE(b->IsInGroup(copy));
    EXPECT_EQ(copy->Load(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
    ZMDeleteStateChunk(none);
    ZMDeleteStateChunk(all);
}

// Loaded member lists are outside input: a member through which the group
// would reach itself is dropped, and so is one that is no behavioral object.
TEST_F(GroupTest, LoadedCyclesAreBroken) {
    ZMTestFileLink link;
    ZMTestFile file;
    ZMGroup *a = Group(), *b = Group(), *c = Group();
    a->AddObject(b);
    b->AddObject(c);
    ZMGroup *holder = Group();
    holder->AddObject(a);
    ZMStateChunk *saved = holder->Save(nullptr, 0xFFFFFFFF);
    // c loads a list holding a, which reaches c: with a file the bits wait for PostLoad.
    ASSERT_EQ(c->Load(saved, file.AsFile()), ZMERR_OK);
    EXPECT_EQ(c->GetObjectCount(), 1);
    c->PostLoad();
    EXPECT_EQ(c->GetObjectCount(), 0);
    EXPECT_FALSE(a->IsInGroup(c));
    // Without a file the same list is refused at once.
    ASSERT_EQ(c->Load(saved, nullptr), ZMERR_OK);
    EXPECT_EQ(c->GetObjectCount(), 0);
    ZMDeleteStateChunk(saved);
}

// A group of plain members is found on no cycle without a search; once it
// loads a list that closes one, the member that closes it still leaves.
TEST_F(GroupTest, AGroupOfPlainMembersLaterLoadingACycleStillBreaksIt) {
    ZMTestFileLink link;
    ZMTestFile file;
    ZMGroup *a = Group(), *b = Group(), *c = Group();
    ZMBeObject *plain = Object();
    c->AddObject(plain);
    ZMStateChunk *plainList = c->Save(nullptr, 0xFFFFFFFF);
    ASSERT_EQ(c->Load(plainList, file.AsFile()), ZMERR_OK);
    c->PostLoad();
    ASSERT_EQ(Members(c), (std::vector<ZMObject *>{plain}));
    EXPECT_TRUE(plain->IsInGroup(c));
    a->AddObject(b);
    b->AddObject(c);
    ZMGroup *holder = Group();
    holder->AddObject(plain);
    holder->AddObject(a);
    ZMStateChunk *closing = holder->Save(nullptr, 0xFFFFFFFF);
    ASSERT_EQ(c->Load(closing, file.AsFile()), ZMERR_OK);
    c->PostLoad();
    EXPECT_EQ(Members(c), (std::vector<ZMObject *>{plain}));
    EXPECT_FALSE(a->IsInGroup(c));
    EXPECT_TRUE(plain->IsInGroup(c));
    ZMDeleteStateChunk(plainList);
    ZMDeleteStateChunk(closing);
}

// Every list is in place before the group is found on no cycle, so only the
// load that brings the chain's top in can make the group look again.
TEST_F(GroupTest, ALoadBringingInAGroupMakesANoCycleNoteStale) {
    ZMTestFileLink link;
    ZMTestFile file;
    ZMGroup *a = Group(), *b = Group(), *c = Group();
    ZMBeObject *plain = Object();
    a->AddObject(b);
    b->AddObject(c);
    c->AddObject(plain);
    ZMGroup *holder = Group();
    holder->AddObject(plain);
    holder->AddObject(a);
    ZMStateChunk *plainList = c->Save(nullptr, 0xFFFFFFFF);
    ZMStateChunk *closing = holder->Save(nullptr, 0xFFFFFFFF);
    ASSERT_EQ(c->Load(plainList, file.AsFile()), ZMERR_OK);
    c->PostLoad();
    ASSERT_EQ(c->Load(closing, file.AsFile()), ZMERR_OK);
    c->PostLoad();
    EXPECT_EQ(Members(c), (std::vector<ZMObject *>{plain}));
    EXPECT_FALSE(a->IsInGroup(c));
    ZMDeleteStateChunk(plainList);
    ZMDeleteStateChunk(closing);
}

// After a file load every group makes sure that no member leads back to
// it. Along a deep chain the checks together ask each member a few times,
// not once for every group above it; lists that close the chain lose the
// member that closes it, and only that one.
TEST_F(GroupTest, LoadedDeepChainsAreCheckedInOneWalk) {
    constexpr int kDepth = 5000;
    struct Case {
        const char *name;
        int holder, held; // an extra member the loaded lists give
        int cut;          // the group that loses the next one
    };
    const Case cases[] = {
        {"an open chain", -1, -1, -1},
        {"the bottom holds the top", kDepth - 1, 0, 0},
        {"the bottom holds the one above", kDepth - 1, kDepth - 2, kDepth - 2},
    };
    ZMTestFileLink link;
    ZMTestFile file;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ZMGroup *> chain = CountedChain(kDepth);
        std::vector<std::vector<ZMObject *>> expected;
        std::vector<ZMStateChunk *> chunks;
        SaveChain(chain, expected, chunks);
        if (c.holder >= 0) {
            // Saved from a group outside the chain, as no insertion lets the chain close.
            ZMGroup *closing = Group();
            for (ZMObject *member : expected[c.holder])
                closing->AddObject(static_cast<ZMBeObject *>(member));
            closing->AddObject(chain[c.held]);
            ZMDeleteStateChunk(chunks[c.holder]);
            chunks[c.holder] = closing->Save(nullptr, 0xFFFFFFFF);
            expected[c.holder].push_back(chain[c.held]);
            m_Context->DestroyObject(closing);
        }
        for (int i = 0; i < kDepth; ++i) {
            ASSERT_EQ(chain[i]->Load(chunks[i], file.AsFile()), ZMERR_OK);
            ZMDeleteStateChunk(chunks[i]);
        }
        if (c.cut >= 0)
            expected[c.cut].erase(expected[c.cut].begin());
        CountedObject::s_Asked = 0;
        for (ZMGroup *group : chain)
            group->PostLoad();
        EXPECT_LE(CountedObject::s_Asked, 5 * kDepth);
        for (int i = 0; i < kDepth; ++i) {
            ASSERT_EQ(Members(chain[i]), expected[i]) << i;
            for (ZMObject *member : expected[i])
                ASSERT_TRUE(static_cast<ZMBeObject *>(member)->IsInGroup(chain[i])) << i;
        }
        if (c.cut >= 0) {
            EXPECT_FALSE(chain[c.cut + 1]->IsInGroup(chain[c.cut]));
        }
    }
}

// A scene's launch loads its objects' initial values without a file: a deep
// chain that takes back the lists it holds is not walked again for each group.
TEST_F(GroupTest, DeepChainsLoadingTheirOwnListsAreNotWalkedForEachGroup) {
    constexpr int kDepth = 5000;
    std::vector<ZMGroup *> chain = CountedChain(kDepth);
    std::vector<std::vector<ZMObject *>> expected;
    std::vector<ZMStateChunk *> chunks;
    SaveChain(chain, expected, chunks);
    CountedObject::s_Asked = 0;
    for (int i = 0; i < kDepth; ++i) {
        ASSERT_EQ(chain[i]->Load(chunks[i], nullptr), ZMERR_OK);
        ZMDeleteStateChunk(chunks[i]);
    }
    EXPECT_LE(CountedObject::s_Asked, 5 * kDepth);
    for (int i = 0; i < kDepth; ++i)
        ASSERT_EQ(Members(chain[i]), expected[i]) << i;
}

// A copy of a deep chain with its members checks the copied lists along
// it in one walk too, and keeps their order.
TEST_F(GroupTest, DeepChainsAreCopiedInOneWalk) {
    constexpr int kDepth = 5000;
    ZMDependencies members;
    members.m_Options.Resize(ZMGetClassCount());
    members.m_Options.Fill(0);
    members.m_Options[ZMCID_GROUP] = 1;
    std::vector<ZMGroup *> chain = CountedChain(kDepth);
    CountedObject::s_Asked = 0;
    ZMObject *copy = nullptr;
    ASSERT_TRUE(ZMRunOnSmallStack([&] { copy = m_Context->CopyObject(chain.front(), &members); }));
    EXPECT_LE(CountedObject::s_Asked, 12 * kDepth);
    for (int i = 0; i < kDepth; ++i) {
        ASSERT_TRUE(ZMIsChildClassOf(copy, ZMCID_GROUP)) << i;
        ZMGroup *group = static_cast<ZMGroup *>(copy);
        ASSERT_NE(group, chain[i]);
        const BOOL last = i == kDepth - 1;
        ASSERT_EQ(group->GetObjectCount(), last ? 1 : 2) << i;
        ZMBeObject *counted = group->GetObject(last ? 0 : 1);
        ASSERT_EQ(counted->GetClassID(), kCountedClass) << i;
        ASSERT_NE(counted, chain[i]->GetObject(last ? 0 : 1)) << "the counted object is copied too";
        EXPECT_TRUE(counted->IsInGroup(group));
        copy = last ? nullptr : group->GetObject(0);
    }
}

// A copy or a deletion that follows the members reaches the bottom of a
// chain of groups on a stack that a walk nesting once per level overflows.
// Both walk the members alike.
TEST_F(GroupTest, DeepChainsAreCopiedAndDeletedWithTheirMembers) {
    constexpr int kDeleted = 8000;
    constexpr int kCopied = 8000;
    ZMDependencies members;
    members.m_Options.Resize(ZMGetClassCount());
    members.m_Options.Fill(0);
    members.m_Options[ZMCID_GROUP] = 1;
    auto groups = [this] {
        const XArray<ZM_ID> *list = m_Context->GetObjectsListByClassID(ZMCID_GROUP);
        return list ? list->Size() : 0;
    };

    ZMBeObject *leaf = Object();
    std::vector<ZMGroup *> chain = Chain(kCopied, leaf);
    ZMObject *copy = nullptr;
    ASSERT_TRUE(ZMRunOnSmallStack([&] { copy = m_Context->CopyObject(chain.front(), &members); }));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(groups(), 2 * kCopied);
    ZMObject *bottom = copy;
    for (int level = 0; level < kCopied && ZMIsChildClassOf(bottom, ZMCID_GROUP); ++level)
        bottom = static_cast<ZMGroup *>(bottom)->GetObject(0);
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(bottom->GetClassID(), ZMCID_BEOBJECT);
    EXPECT_NE(bottom, leaf) << "the leaf is copied too";
    const ZM_ID copiedLeaf = bottom->GetID(), original = leaf->GetID();
    ASSERT_TRUE(ZMRunOnSmallStack([&] { m_Context->DestroyObject(copy, 0, &members); }));
    EXPECT_EQ(groups(), kCopied);
    EXPECT_EQ(m_Context->GetObject(copiedLeaf), nullptr);
    EXPECT_EQ(m_Context->GetObject(original), leaf);
    ASSERT_TRUE(ZMRunOnSmallStack([&] { m_Context->DestroyObject(chain.front(), 0, &members); }));
    EXPECT_EQ(groups(), 0);
    EXPECT_EQ(m_Context->GetObject(original), nullptr);

    leaf = Object();
    chain = Chain(kDeleted, leaf);
    const ZM_ID deep = leaf->GetID();
    ASSERT_TRUE(ZMRunOnSmallStack([&] { m_Context->DestroyObject(chain.front(), 0, &members); }));
    EXPECT_EQ(groups(), 0);
    EXPECT_EQ(m_Context->GetObject(deep), nullptr);
}

} // namespace
