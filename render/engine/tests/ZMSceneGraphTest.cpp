#include "engine/testing/render/ZMRecordingRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMSceneGraphRootNode.h"
#include "render/entities/ZM3dEntity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// A bit of a second, imaginary render context.
constexpr ZMDWORD kOtherContext = 0x80000000;

class SceneGraphTest : public ::testing::Test {
protected:
    ZM3dEntity *Entity(const char *iName = "Entity") {
        return static_cast<ZM3dEntity *>(m_Render.Context().CreateObject(ZMCID_3DENTITY, iName));
    }
    ZMSceneGraphRootNode &Root() { return m_Render.Manager()->GetSceneGraphRoot(); }
    ZM2_3D::ZMRenderContext *RenderContext() { return m_Render.RenderContext(); }
    static ZMSceneGraphNode *Node(ZM3dEntity *iEntity) { return iEntity->GetSceneGraphNode(); }
    static std::vector<ZMSceneGraphNode *> Children(ZMSceneGraphNode *iNode) {
        std::vector<ZMSceneGraphNode *> children;
        for (int i = 0; i < iNode->GetChildCount(); ++i)
            children.push_back(iNode->GetChild(i));
        return children;
    }

    // Random moves, priorities, shows and attachments of iCount new
    // entities, the graph checked after each.
    void RandomEdits(int iCount);

    ZMRecordingRenderContext m_Render;
};

TEST_F(SceneGraphTest, PrioritiesAreClampedAndStoredWithTheOffset) {
    const struct {
        int given;
        int stored;
    } cases[] = {{20000, 20000}, {-20000, 0}, {10000, 20000}, {-10000, 0}, {5, 10005}, {0, 10000}};
    ZM3dEntity *entity = Entity();
    for (const auto &c : cases) {
        entity->SetZOrder(c.given);
        EXPECT_EQ(Node(entity)->GetStoredPriority(), c.stored) << c.given;
        EXPECT_EQ(entity->GetZOrder(), c.stored - 10000) << c.given;
    }
}

TEST_F(SceneGraphTest, SortKeepsEqualPrioritiesInOrderAndRanksDescendants) {
    ZM3dEntity *parent = Entity("Parent");
    ZM3dEntity *a = Entity("A"), *b = Entity("B"), *c = Entity("C"), *d = Entity("D");
    for (ZM3dEntity *child : {a, b, c, d}) {
        child->SetParent(parent);
        RenderContext()->AddObject(child);
    }
    Node(parent)->SortChildren();
    EXPECT_EQ(Children(Node(parent)), (std::vector<ZMSceneGraphNode *>{Node(a), Node(b), Node(c), Node(d)}));

    // D's child outranks every sibling of equal priority; C's own priority outranks all.
    ZM3dEntity *grandchild = Entity("Grandchild");
    grandchild->SetParent(d);
    grandchild->SetZOrder(7);
    c->SetZOrder(8);
    EXPECT_TRUE(Node(parent)->GetFlags() & ZM_SCENEGRAPHNODE_RESORT);
    Node(parent)->SortChildren();
    EXPECT_EQ(Children(Node(parent)), (std::vector<ZMSceneGraphNode *>{Node(c), Node(d), Node(a), Node(b)}));
    for (int i = 0; i < Node(parent)->GetChildCount(); ++i)
        EXPECT_EQ(Node(parent)->GetChild(i)->GetIndex(), i);

    // A's descendant overtakes D's while the parent's highest stays C's: A
    // moves among its siblings, so the parent re-sorts all the same.
    ZM3dEntity *late = Entity("Late");
    late->SetParent(a);
    late->SetZOrder(6);
    Node(parent)->SortChildren();
    late->SetZOrder(8);
    EXPECT_TRUE(Node(parent)->GetFlags() & ZM_SCENEGRAPHNODE_RESORT);
    Node(parent)->SortChildren();
    EXPECT_EQ(Children(Node(parent)), (std::vector<ZMSceneGraphNode *>{Node(c), Node(a), Node(d), Node(b)}));
}

TEST_F(SceneGraphTest, HiddenEntityWithVisibleChildIsDrawableUnlessHiddenWithItsHierarchy) {
    ZM3dEntity *parent = Entity("Parent"), *child = Entity("Child");
    child->SetParent(parent);
    RenderContext()->AddObject(child);
    const struct {
        ZM_OBJECT_SHOWOPTION show;
        BOOL drawable;
    } cases[] = {{ZMSHOW, TRUE}, {ZMHIDE, TRUE}, {ZMHIERARCHICALHIDE, FALSE}, {ZMSHOW, TRUE}};
    for (const auto &c : cases) {
        parent->Show(c.show);
        EXPECT_EQ(Node(parent)->IsDrawable(), c.drawable) << c.show;
        EXPECT_EQ(Node(parent)->GetIndex() < Root().GetDrawableChildCount(), c.drawable) << c.show;
    }
    child->Show(ZMHIDE);
    parent->Show(ZMHIDE);
    EXPECT_FALSE(Node(parent)->IsDrawable());
}

// A node attached nowhere is not drawable, whatever its entity's flags, and
// becomes drawable again as soon as it, or something below it, is attached.
TEST_F(SceneGraphTest, EntitiesLeavingEveryContextLeaveTheDrawablePartAndComeBack) {
    ZM3dEntity *parent = Entity("Parent"), *child = Entity("Child");
    child->SetParent(parent);
    ZM3dEntity *lone = Entity("Lone");
    EXPECT_FALSE(Node(lone)->IsDrawable()) << "a new entity is attached nowhere";
    for (ZM_OBJECT_SHOWOPTION show : {ZMSHOW, ZMHIDE}) {
        SCOPED_TRACE(show);
        parent->Show(show);
        RenderContext()->AddObject(child);
        RenderContext()->AddObject(lone);
        EXPECT_TRUE(Node(parent)->IsDrawable()) << "its child is drawn";
        EXPECT_TRUE(Node(lone)->IsDrawable());
        EXPECT_LT(Node(parent)->GetIndex(), Root().GetDrawableChildCount());
        EXPECT_LT(Node(lone)->GetIndex(), Root().GetDrawableChildCount());

        RenderContext()->RemoveObject(child);
        RenderContext()->RemoveObject(lone);
        EXPECT_FALSE(Node(child)->IsDrawable());
        EXPECT_FALSE(Node(parent)->IsDrawable()) << "nothing below is attached any more";
        EXPECT_FALSE(Node(lone)->IsDrawable());
        EXPECT_EQ(Node(parent)->GetDrawableChildCount(), 0);
        EXPECT_GE(Node(parent)->GetIndex(), Root().GetDrawableChildCount());
        EXPECT_GE(Node(lone)->GetIndex(), Root().GetDrawableChildCount());
    }
    RenderContext()->AddObject(parent);
    EXPECT_FALSE(Node(parent)->IsDrawable()) << "hidden, with nothing drawn below";
    parent->Show(ZMSHOW);
    EXPECT_TRUE(Node(parent)->IsDrawable());
}

// A node destroyed with children leaves them without a parent; a childless
// one leaves its parent's children.
TEST_F(SceneGraphTest, ADestroyedNodeLeavesItsParentAndItsChildren) {
    ZMSceneGraphNode parent, child, grandchild;
    child.AddChild(&grandchild);
    parent.AddChild(&child);
    {
        ZMSceneGraphNode leaf;
        child.AddChild(&leaf);
        EXPECT_EQ(child.GetChildCount(), 2);
    }
    ASSERT_EQ(child.GetChildCount(), 1);
    EXPECT_EQ(child.GetChild(0), &grandchild);
    {
        ZMSceneGraphNode middle;
        middle.AddChild(&grandchild);
        EXPECT_EQ(child.GetChildCount(), 0) << "a node has one parent";
    }
    EXPECT_EQ(grandchild.GetParent(), nullptr);
    child.AddChild(&grandchild);
    EXPECT_EQ(grandchild.GetParent(), &child);
}

TEST_F(SceneGraphTest, DeferredAttachmentsTakeEffectWhenTheRefreshResumes) {
    ZM3dEntity *parent = Entity("Parent"), *child = Entity("Child");
    child->SetParent(parent);
    parent->Show(ZMHIDE);
    RenderContext()->SetVisibilityRefresh(1);
    RenderContext()->AddObject(child);
    EXPECT_EQ(Node(child)->GetRenderContextMask(), RenderContext()->GetRenderContextMask());
    EXPECT_EQ(Node(parent)->GetHierarchicalMask(), 0u);
    EXPECT_EQ(Node(parent)->GetDrawableChildCount(), 0);
    RenderContext()->SetVisibilityRefresh(0);
    EXPECT_EQ(Node(parent)->GetHierarchicalMask(), RenderContext()->GetRenderContextMask());
    EXPECT_EQ(Node(parent)->GetDrawableChildCount(), 1);
    EXPECT_TRUE(Node(parent)->IsDrawable());
    EXPECT_LT(Node(parent)->GetIndex(), Root().GetDrawableChildCount());
}

// What the graph must hold, computed again from the entities alone.
class GraphChecker {
public:
    explicit GraphChecker(ZMSceneGraphNode &iRoot) : m_Root(iRoot) {}

    void Check() {
        for (int i = 0; i < m_Root.GetChildCount(); ++i)
            CheckNode(m_Root.GetChild(i), &m_Root, i);
        CheckChildren(&m_Root);
    }

private:
    struct Expected {
        ZMDWORD mask = 0;
        WORD descendants = 0;
        BOOL drawable = FALSE;
    };

    Expected CheckNode(ZMSceneGraphNode *iNode, ZMSceneGraphNode *iParent, int iIndex) {
        Expected expected;
        EXPECT_EQ(iNode->GetParent(), iParent);
        EXPECT_EQ(iNode->GetIndex(), iIndex);
        ZM3dEntity *entity = iNode->GetEntity();
        EXPECT_EQ(iNode->GetChildCount(), entity->GetChildrenCount());
        EXPECT_EQ(iNode->GetRenderContextMask(), entity->GetRenderContextMask());
        BOOL anyDrawable = FALSE;
        expected.mask = entity->GetRenderContextMask();
        for (int i = 0; i < iNode->GetChildCount(); ++i) {
            ZMSceneGraphNode *child = iNode->GetChild(i);
            EXPECT_EQ(child->GetEntity()->GetParent(), entity);
            const Expected below = CheckNode(child, iNode, i);
            expected.mask |= below.mask;
            expected.descendants =
                std::max({expected.descendants, below.descendants, child->GetStoredPriority()});
            anyDrawable |= below.drawable;
        }
        const ZMDWORD flags = entity->GetMoveableFlags();
        expected.drawable = (flags & YX_MOVEABLE_VISIBLE)
                                ? expected.mask != 0
                                : !(flags & YX_MOVEABLE_HIERARCHICALHIDE) && anyDrawable;
        EXPECT_EQ(iNode->GetHierarchicalMask(), expected.mask) << entity->GetName();
        EXPECT_EQ(iNode->GetDescendantsPriority(), expected.descendants) << entity->GetName();
        EXPECT_EQ(iNode->IsDrawable(), expected.drawable) << entity->GetName();
        CheckChildren(iNode);
        return expected;
    }

    static void CheckChildren(ZMSceneGraphNode *iNode) {
        int drawable = 0;
        for (int i = 0; i < iNode->GetChildCount(); ++i) {
            const BOOL isDrawable = iNode->GetChild(i)->IsDrawable();
            EXPECT_EQ(isDrawable, i < iNode->GetDrawableChildCount()) << "drawable children come first";
            drawable += isDrawable ? 1 : 0;
        }
        EXPECT_EQ(iNode->GetDrawableChildCount(), drawable);
        if (iNode->GetFlags() & ZM_SCENEGRAPHNODE_RESORT)
            return;
        for (int i = 1; i < iNode->GetDrawableChildCount(); ++i) {
            const ZMSceneGraphNode *a = iNode->GetChild(i - 1), *b = iNode->GetChild(i);
            const DWORD ka = DWORD(a->GetStoredPriority()) << 16 | a->GetDescendantsPriority();
            const DWORD kb = DWORD(b->GetStoredPriority()) << 16 | b->GetDescendantsPriority();
            EXPECT_GE(ka, kb) << "sorted while no re-sort is pending";
        }
    }

    ZMSceneGraphNode &m_Root;
};

// Few entities, and enough for the root to keep a summary of its children.
TEST_F(SceneGraphTest, RandomEditsKeepIndicesPartitionSortAndMasks) {
    for (int count : {14, 40})
        RandomEdits(count);
}

// A new entity's node starts with the empty box, the root with the world's.
TEST_F(SceneGraphTest, NewNodesStartWithTheEmptyBox) {
    const YxBbox empty;
    for (int i = 0; i < 2; ++i) {
        const YxBbox &box = Node(Entity())->GetBox();
        EXPECT_EQ(box.Min, empty.Min);
        EXPECT_EQ(box.Max, empty.Max);
    }
    EXPECT_LT(Root().GetBox().Min.x, Root().GetBox().Max.x);
}

void SceneGraphTest::RandomEdits(int iCount) {
    SCOPED_TRACE(iCount);
    std::vector<ZM3dEntity *> entities;
    for (int i = 0; i < iCount; ++i)
        entities.push_back(Entity());
    std::mt19937 random(20260);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    auto any = [&]() { return entities[size_t(pick(int(entities.size())))]; };
    GraphChecker checker(Root());
    const ZM_OBJECT_SHOWOPTION shows[] = {ZMSHOW, ZMHIDE, ZMHIERARCHICALHIDE};
    const ZMDWORD bit = RenderContext()->GetRenderContextMask();
    for (int step = 0; step < 3000 && !HasFailure(); ++step) {
        ZM3dEntity *entity = any();
        switch (pick(7)) {
        case 0:
            entity->SetParent(pick(4) == 0 ? nullptr : any(), TRUE);
            break;
        case 1:
            entity->SetZOrder(pick(7) - 3);
            break;
        case 2:
            entity->Show(shows[pick(3)]);
            break;
        case 3:
            if (entity->GetRenderContextMask() & bit)
                RenderContext()->RemoveObject(entity);
            else
                RenderContext()->AddObject(entity);
            break;
        case 4:
            entity->ModifyRenderContextMask(pick(2) ? kOtherContext : 0, pick(2) ? 0 : kOtherContext);
            Node(entity)->SetRenderContextMask(entity->GetRenderContextMask(), FALSE);
            break;
        case 5:
            // A traversal sorts what it visits.
            for (ZM3dEntity *e : entities)
                if (pick(2) && (Node(e)->GetFlags() & ZM_SCENEGRAPHNODE_RESORT))
                    Node(e)->SortChildren();
            Root().SortChildren();
            break;
        default: {
            // Attachments while the updates are deferred, then the rebuild.
            RenderContext()->SetVisibilityRefresh(1);
            for (int i = 0; i < 3; ++i)
                RenderContext()->AddObject(any());
            RenderContext()->RemoveObject(any());
            RenderContext()->SetVisibilityRefresh(0);
            break;
        }
        }
        checker.Check();
    }
}

// The node lives and dies with its entity: whichever entity of a small
// hierarchy goes, no node of the graph keeps pointing at it and the
// entities left keep a consistent graph.
TEST_F(SceneGraphTest, ADestroyedEntityLeavesNoNodeBehind) {
    enum Doomed { kParent, kChild, kGrandchild };
    for (Doomed doomed : {kParent, kChild, kGrandchild}) {
        SCOPED_TRACE(doomed);
        const int rootChildren = Root().GetChildCount();
        ZM3dEntity *parent = Entity("Parent"), *child = Entity("Child"), *grandchild = Entity("Grandchild");
        ZM3dEntity *sibling = Entity("Sibling");
        child->SetParent(parent);
        sibling->SetParent(parent);
        grandchild->SetParent(child);
        for (ZM3dEntity *entity : {parent, child, grandchild, sibling})
            RenderContext()->AddObject(entity);
        ZM3dEntity *const entities[] = {parent, child, grandchild};
        const ZMSceneGraphNode *gone = Node(entities[doomed]);
        m_Render.Context().DestroyObject(entities[doomed], 0);

        std::vector<ZMSceneGraphNode *> pending = {&Root()};
        while (!pending.empty()) {
            ZMSceneGraphNode *node = pending.back();
            pending.pop_back();
            for (ZMSceneGraphNode *below : Children(node)) {
                EXPECT_NE(below, gone);
                pending.push_back(below);
            }
        }
        GraphChecker(Root()).Check();
        for (ZM3dEntity *entity : {parent, child, grandchild, sibling})
            if (entity != entities[doomed])
                m_Render.Context().DestroyObject(entity, 0);
        EXPECT_EQ(Root().GetChildCount(), rootChildren);
    }
}

// The root's children in the order the graph's own rules give them, kept
// by a plain model beside the graph: appended on creation; a child that
// becomes drawable changes places with the first one that is not, one that
// stops being drawable with the last drawable one; a child that leaves is
// erased, the others keeping their order; the sort is a bubble sort from
// the end over the drawable ones. Many children (so that the root works
// from its summary of them) go through random edits; after each, the
// graph's order must be the model's.
class RootOrderModel {
public:
    explicit RootOrderModel(ZMSceneGraphNode &iRoot) : m_Root(iRoot) {
        for (int i = 0; i < iRoot.GetChildCount(); ++i)
            m_Order.push_back(iRoot.GetChild(i));
        m_Drawable = iRoot.GetDrawableChildCount();
    }
    void Added(ZMSceneGraphNode *iNode) {
        m_Order.push_back(iNode);
        Placed(iNode);
    }
    void Removed(ZMSceneGraphNode *iNode) {
        const int index = Position(iNode);
        if (index < m_Drawable)
            --m_Drawable;
        m_Order.erase(m_Order.begin() + index);
    }
    // After a change that may make the node drawable or not.
    void Placed(ZMSceneGraphNode *iNode) {
        const int index = Position(iNode);
        const BOOL drawable = iNode->IsDrawable();
        if (m_Order.size() == 1) {
            m_Drawable = drawable ? 1 : 0;
        } else if (drawable && index >= m_Drawable) {
            std::swap(m_Order[size_t(index)], m_Order[size_t(m_Drawable++)]);
        } else if (!drawable && index < m_Drawable) {
            std::swap(m_Order[size_t(index)], m_Order[size_t(--m_Drawable)]);
        }
    }
    void Sorted() {
        auto key = [&](int i) {
            return DWORD(m_Order[size_t(i)]->GetStoredPriority()) << 16 |
                   m_Order[size_t(i)]->GetDescendantsPriority();
        };
        for (int front = 1; front < m_Drawable; ++front) {
            BOOL exchanged = FALSE;
            for (int i = m_Drawable - 1; i >= front; --i)
                if (key(i) > key(i - 1)) {
                    std::swap(m_Order[size_t(i)], m_Order[size_t(i - 1)]);
                    exchanged = TRUE;
                }
            if (!exchanged)
                return;
        }
    }
    void Check() const {
        ASSERT_EQ(m_Root.GetChildCount(), int(m_Order.size()));
        EXPECT_EQ(m_Root.GetDrawableChildCount(), m_Drawable);
        for (int i = 0; i < m_Root.GetChildCount(); ++i) {
            EXPECT_EQ(m_Root.GetChild(i), m_Order[size_t(i)]) << i;
            EXPECT_EQ(m_Root.GetChild(i)->GetIndex(), i);
        }
    }

private:
    int Position(ZMSceneGraphNode *iNode) const {
        return int(std::find(m_Order.begin(), m_Order.end(), iNode) - m_Order.begin());
    }

    ZMSceneGraphNode &m_Root;
    std::vector<ZMSceneGraphNode *> m_Order;
    int m_Drawable = 0;
};

// Compared after every edit, and after runs of edits in which children
// leave, become drawable or not and are sorted while the graph has not been
// read by position since.
TEST_F(SceneGraphTest, ManyChildrenKeepTheOrderTheirRulesGiveThem) {
    for (const int checkEvery : {1, 29}) {
        SCOPED_TRACE(checkEvery);
        RootOrderModel model(Root());
        std::vector<ZM3dEntity *> entities;
        std::mt19937 random(4711);
        auto pick = [&](int n) { return int(random() % unsigned(n)); };
        for (int step = 0; step < 4000 && !HasFailure(); ++step) {
            const int action = entities.size() < 60 ? 0 : pick(7);
            ZM3dEntity *entity = entities.empty() ? nullptr : entities[size_t(pick(int(entities.size())))];
            switch (action) {
            case 0:
                entities.push_back(Entity());
                model.Added(Node(entities.back()));
                break;
            case 1:
                model.Removed(Node(entity));
                entities.erase(std::find(entities.begin(), entities.end(), entity));
                m_Render.Context().DestroyObject(entity, 0);
                break;
            case 2:
                if (entity->GetRenderContextMask() & RenderContext()->GetRenderContextMask())
                    RenderContext()->RemoveObject(entity);
                else
                    RenderContext()->AddObject(entity);
                model.Placed(Node(entity));
                break;
            case 3:
                entity->Show(pick(3) == 0 ? ZMHIDE : ZMSHOW);
                model.Placed(Node(entity));
                break;
            case 4:
                entity->SetZOrder(pick(5) - 2);
                break;
            case 5:
                Root().SortChildren();
                model.Sorted();
                break;
            default:
                entities.push_back(Entity());
                model.Added(Node(entities.back()));
                break;
            }
            if (step % checkEvery == 0)
                model.Check();
        }
        model.Check();
        GraphChecker(Root()).Check();
        for (ZM3dEntity *entity : entities)
            m_Render.Context().DestroyObject(entity, 0);
    }
}

// Children that leave from the front, from the back and from the middle,
// with no one reading the graph in between: the others keep their order
// and the drawable ones stay first.
TEST_F(SceneGraphTest, ChildrenLeavingInAnyOrderKeepTheOthersInOrder) {
    // The entities doomed, by creation rank: first, first + step... count of them.
    const struct {
        const char *name;
        int first, step, count;
    } cases[] = {{"oldest first", 0, 1, 35},
                 {"newest first", 39, -1, 20},
                 {"every other", 1, 2, 20},
                 {"all", 0, 1, 40}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = Root().GetChildCount();
        RootOrderModel model(Root());
        std::vector<ZM3dEntity *> entities;
        for (int i = 0; i < 40; ++i) {
            entities.push_back(Entity());
            model.Added(Node(entities.back()));
            // Every third child is drawable and moves to the front part.
            if (i % 3 == 0) {
                RenderContext()->AddObject(entities.back());
                model.Placed(Node(entities.back()));
            }
        }
        model.Check();
        for (int k = 0; k < c.count; ++k) {
            const int doomed = c.first + k * c.step;
            model.Removed(Node(entities[size_t(doomed)]));
            m_Render.Context().DestroyObject(entities[size_t(doomed)], 0);
            entities[size_t(doomed)] = nullptr;
        }
        model.Check();
        GraphChecker(Root()).Check();
        for (ZM3dEntity *entity : entities)
            if (entity)
                m_Render.Context().DestroyObject(entity, 0);
        EXPECT_EQ(Root().GetChildCount(), before);
    }
}

// The last drawable children leave, then a child leaves the drawable part
// and another joins it: the places left empty at the end of the drawable
// part are crossed, and the order is the one without them.
TEST_F(SceneGraphTest, ChildrenMoveAcrossThePlacesOthersLeft) {
    RootOrderModel model(Root());
    std::vector<ZM3dEntity *> entities;
    for (int i = 0; i < 14; ++i) {
        entities.push_back(Entity());
        model.Added(Node(entities.back()));
        if (i < 10) {
            RenderContext()->AddObject(entities.back());
            model.Placed(Node(entities.back()));
        }
    }
    for (int doomed : {7, 8, 9, 10}) {
        model.Removed(Node(entities[size_t(doomed)]));
        m_Render.Context().DestroyObject(entities[size_t(doomed)], 0);
    }
    RenderContext()->RemoveObject(entities[2]);
    model.Placed(Node(entities[2]));
    RenderContext()->AddObject(entities[12]);
    model.Placed(Node(entities[12]));
    RenderContext()->RemoveObject(entities[5]);
    model.Placed(Node(entities[5]));
    model.Check();
    GraphChecker(Root()).Check();
}

// Entities made and destroyed one after the other, none read by position:
// the room the root's children take follows the children there are.
TEST_F(SceneGraphTest, ChildrenThatLeaveDoNotKeepTheirRoom) {
    std::vector<ZM3dEntity *> alive;
    for (int i = 0; i < 5000; ++i) {
        alive.push_back(Entity());
        if (alive.size() > 10) {
            m_Render.Context().DestroyObject(alive.front(), 0);
            alive.erase(alive.begin());
        }
        ASSERT_LE(Root().GetChildSlotCount(), 2 * Root().GetChildCount() + 1) << i;
    }
    const int first = Root().GetChildCount() - int(alive.size());
    for (size_t i = 0; i < alive.size(); ++i)
        EXPECT_EQ(Root().GetChild(first + int(i)), Node(alive[i])) << i;
}

// Under a root of many children, the highest priority below it follows the
// children that take, change and give up each priority, the one shared by
// most of them included, whichever leaves first.
// Many children that all share one priority give it as the highest, the
// lowest one included; a second priority above it, and its going, follow.
TEST_F(SceneGraphTest, ChildrenSharingOnePriorityGiveItAsTheHighest) {
    std::vector<ZM3dEntity *> entities;
    for (int i = 0; i < 40; ++i)
        entities.push_back(Entity());
    auto highest = [&] { return int(Root().GetDescendantsPriority()) - 10000; };
    for (int i = 0; i < Root().GetChildCount(); ++i)
        Root().GetChild(i)->GetEntity()->SetZOrder(-4);
    EXPECT_EQ(highest(), -4);
    entities[7]->SetZOrder(6);
    EXPECT_EQ(highest(), 6);
    entities[7]->SetZOrder(-4);
    EXPECT_EQ(highest(), -4);
    entities[9]->SetZOrder(-9);
    EXPECT_EQ(highest(), -4) << "a lower one below the shared one";
    for (int i = 0; i < 39; ++i)
        m_Render.Context().DestroyObject(entities[i], 0);
    EXPECT_EQ(highest(), -4);
    GraphChecker(Root()).Check();
}

TEST_F(SceneGraphTest, TheHighestPriorityBelowFollowsEveryPriorityThatComesAndGoes) {
    std::vector<ZM3dEntity *> plain;
    for (int i = 0; i < 40; ++i)
        plain.push_back(Entity());
    ZM3dEntity *five = Entity();
    ZM3dEntity *otherFive = Entity();
    ZM3dEntity *three = Entity();
    auto highest = [&] { return int(Root().GetDescendantsPriority()) - 10000; };
    five->SetZOrder(5);
    otherFive->SetZOrder(5);
    three->SetZOrder(3);
    EXPECT_EQ(highest(), 5);
    m_Render.Context().DestroyObject(five, 0);
    EXPECT_EQ(highest(), 5) << "another child keeps the priority";
    m_Render.Context().DestroyObject(otherFive, 0);
    EXPECT_EQ(highest(), 3);
    plain[0]->SetZOrder(5);
    EXPECT_EQ(highest(), 5) << "a priority given up comes back";
    plain[0]->SetZOrder(5);
    EXPECT_EQ(highest(), 5) << "the only child of a priority sets it again";
    plain[0]->SetZOrder(0);
    EXPECT_EQ(highest(), 3);
    three->SetZOrder(-2);
    EXPECT_EQ(highest(), 0);
    for (ZM3dEntity *entity : plain)
        m_Render.Context().DestroyObject(entity, 0);
    EXPECT_EQ(highest(), 0) << "the viewpoint and the last child keep theirs";
    m_Render.Context().DestroyObject(three, 0);
    Entity()->SetZOrder(7);
    EXPECT_EQ(highest(), 7);
    GraphChecker(Root()).Check();
}

} // namespace
