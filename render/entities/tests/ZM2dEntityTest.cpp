/*
 * Checks how 2D entities keep their tree, layers, rectangles, saved state, drawing and picking
 * consistent. The first tests use bare entities on the stack; the others take theirs from a
 * context through New, where top-level entities hang in the lists of a foreground and a background
 * root, reached by Fore() and Back(). List order matters throughout: it is the drawing order, and
 * picking looks for the topmost entity. Drawing is judged by the rasterizer calls recorded in
 * m_Log, which a test clears before the render it wants to look at.
 */
#include "render/entities/ZM2dEntity.h"

#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMTestFileLink.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/tests/ZM2dEntityTestSupport.h"
#include "render/entities/tests/ZMBusyCallBack.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

TEST(TwoDEntity, SetParentRefusesItselfAndItsDescendants) {
    ZM2dEntity root, child, grandchild;
    EXPECT_TRUE(child.SetParent(&root));
    EXPECT_TRUE(grandchild.SetParent(&child));
    // Accepting the grandchild would close a loop in the tree. A refusal changes nothing, so root
    // still has no parent afterwards.
    EXPECT_FALSE(root.SetParent(&grandchild));
    EXPECT_FALSE(root.SetParent(&root));
    EXPECT_EQ(root.GetParent(), nullptr);
    // Setting the same parent again succeeds but must not list the child twice, hence the count of
    // 1 below.
    EXPECT_TRUE(child.SetParent(&root)) << "the current parent";
    ASSERT_EQ(root.GetChildrenCount(), 1);
    EXPECT_EQ(root.GetChild(0), &child);
    // Moving to a new parent also takes the entity out of the old parent's list.
    EXPECT_TRUE(grandchild.SetParent(&root));
    EXPECT_EQ(child.GetChildrenCount(), 0);
    EXPECT_EQ(root.GetChildrenCount(), 2);
    EXPECT_TRUE(grandchild.SetParent(nullptr));
    EXPECT_EQ(root.GetChildrenCount(), 1);
}

TEST(TwoDEntity, ADestroyedEntityLeavesItsParentAndFreesItsChildren) {
    ZM2dEntity root, child;
    // Held by pointer so that it can die before its parent and its child, which must both be left
    // without a dangling link. Unlike destruction through the context, the child is not handed up
    // to root here.
    auto middle = std::make_unique<ZM2dEntity>();
    middle->SetParent(&root);
    child.SetParent(middle.get());
    middle.reset();
    EXPECT_EQ(root.GetChildrenCount(), 0);
    EXPECT_EQ(child.GetParent(), nullptr);
}

TEST(TwoDEntity, SizeKeepsTheTopLeftAndFlagsFollowModifyFlags) {
    ZM2dEntity entity;
    EXPECT_EQ(entity.GetFlags(), 0x280501u);
    // The first argument holds the flags to add and the second those to remove.
    entity.ModifyFlags(ZM_2DENTITY_BACKGROUND, ZM_2DENTITY_RATIOOFFSET);
    EXPECT_TRUE(entity.IsBackground());
    EXPECT_EQ(entity.GetFlags() & ZM_2DENTITY_RATIOOFFSET, 0u);
    entity.SetSize(Yx2DVector(4.0f, 2.0f));
    Yx2DVector size;
    EXPECT_EQ(entity.GetSize(size), ZMERR_OK);
    EXPECT_EQ(size.x, 4.0f);
    EXPECT_EQ(size.y, 2.0f);
    EXPECT_EQ(entity.GetSize(size, TRUE), ZMERR_INVALIDPARAMETER) << "no homogeneous rectangle";
}

// Entities of a context with a main render context and a level.
class TwoD : public ZM2dEntityFixture {};

TEST_F(TwoD, ANewEntityHasTheDefaultsAndTheClassItsOptions) {
    ZM2dEntity *entity = static_cast<ZM2dEntity *>(Context().CreateObject(ZMCID_2DENTITY, "New"));
    EXPECT_EQ(entity->GetFlags(), 0x280501u);
    // Filled with nines so that the null check below proves GetRect wrote to it.
    YxRect rect(9, 9, 9, 9), source;
    entity->GetRect(rect);
    entity->GetSourceRect(source);
    EXPECT_TRUE(rect.IsNull());
    EXPECT_EQ(source.right, 1.0f);
    EXPECT_EQ(source.bottom, 1.0f);
    EXPECT_EQ(entity->GetParent(), nullptr);
    EXPECT_STREQ(ZMGetClassDesc(ZMCID_2DENTITY)->m_NameFct(ZMCID_2DENTITY), "2D Entity");
    EXPECT_TRUE(ZMClassIsChildOf(ZMCID_2DENTITY, ZMCID_RENDEROBJECT));
    // Indexed by mode. The loop starts at 1, so entry 0 only fills the place.
    const int counts[] = {0, 2, 2, 0, 2, 0};
    for (int mode = 1; mode <= 5; ++mode)
        EXPECT_EQ(ZM2dEntity::GetDependenciesCount(mode), counts[mode]) << mode;
    // The index comes first and the mode second. Mode 1 has two names, so index 2 is one past the
    // end and gives null.
    EXPECT_STREQ(ZM2dEntity::GetDependencies(0, 1), "Material");
    EXPECT_STREQ(ZM2dEntity::GetDependencies(1, 4), "Children");
    EXPECT_EQ(ZM2dEntity::GetDependencies(2, 1), nullptr);
    EXPECT_EQ(entity->GetChild(0), nullptr);
    EXPECT_EQ(entity->GetChild(-1), nullptr);
}

TEST_F(TwoD, TopLevelEntitiesSitInTheRootOfTheirLayer) {
    ZM2dEntity *a = New("A");
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(Fore()->GetChild(0), a);
    EXPECT_TRUE(a->IsRenderRoot());

    ZM2dEntity *b = New("B");
    // Handing over a root as parent only chooses the layer's list: the entity counts as top-level,
    // and its background flag is not touched.
    EXPECT_TRUE(b->SetParent(Back()));
    EXPECT_EQ(b->GetParent(), nullptr) << "a root is never recorded";
    EXPECT_FALSE(b->IsBackground()) << "the flag stays";
    EXPECT_EQ(Back()->GetChildrenCount(), 1);
    EXPECT_EQ(Fore()->GetChildrenCount(), 1);

    ZM2dEntity *child = New("Child", YxRect(), a);
    child->SetBackground(TRUE);
    EXPECT_FALSE(child->IsBackground()) << "only top-level entities change layer";
    // Moves the entity to the other root and sets the flag on everything below it. The back list
    // then holds b and a, while child stays listed under a.
    a->SetBackground(TRUE);
    EXPECT_TRUE(a->IsBackground());
    EXPECT_TRUE(child->IsBackground()) << "the whole subtree";
    EXPECT_EQ(Back()->GetChildrenCount(), 2);
    EXPECT_EQ(Fore()->GetChildrenCount(), 0);
    ZM2dEntity *late = New("Late", YxRect(), child);
    EXPECT_TRUE(late->IsBackground()) << "children take their parent's layer";
    // late is a grandchild of a, so this would close a loop; the refusal leaves a top-level.
    EXPECT_FALSE(a->SetParent(late));
    EXPECT_FALSE(a->SetParent(a));
    EXPECT_EQ(a->GetParent(), nullptr);
}

TEST_F(TwoD, EqualZOrdersPutTheLastAttachedFirstAndALoadKeepsTheLoadOrder) {
    ZM2dEntity *parent = New("Parent");
    ZM2dEntity *first = New("First", YxRect(), parent);
    ZM2dEntity *second = New("Second", YxRect(), parent);
    ASSERT_EQ(parent->GetChildrenCount(), 2);
    // An entity attached with SetParent goes in front of those with the same z-order.
    EXPECT_EQ(parent->GetChild(0), second) << "attached later, drawn first";
    EXPECT_EQ(parent->GetChild(1), first);
    ZM2dEntity *high = New("High", YxRect(), parent);
    // Each SetZOrder sorts the parent's list again in ascending order, here -1, 0, 5.
    high->SetZOrder(5);
    first->SetZOrder(-1);
    ASSERT_EQ(parent->GetChildrenCount(), 3);
    EXPECT_EQ(parent->GetChild(0), first);
    EXPECT_EQ(parent->GetChild(1), second);
    EXPECT_EQ(parent->GetChild(2), high);
    // Back at 0, first ties with second but already stands before it, and a sort that keeps ties
    // in place leaves it there.
    first->SetZOrder(0);
    EXPECT_EQ(parent->GetChild(0), first) << "the sort keeps equal z-orders in place";

    // A file's load stores the parents; PostLoad appends to the lists.
    ZMTestFileLink link;
    ZMTestFile file;
    std::vector<ZM2dEntity *> loaded;
    for (ZM2dEntity *source : {first, second}) {
        // The caller owns the chunk that Save returns.
        std::unique_ptr<ZMStateChunk> chunk(source->Save(nullptr, 0));
        ZM2dEntity *entity = static_cast<ZM2dEntity *>(Context().CreateObject(ZMCID_2DENTITY, "Loaded"));
        ASSERT_EQ(entity->Load(chunk.get(), file.AsFile()), ZMERR_OK);
        EXPECT_EQ(entity->GetParent(), parent);
        loaded.push_back(entity);
    }
    EXPECT_EQ(parent->GetChildrenCount(), 3) << "not listed before PostLoad";
    for (ZM2dEntity *entity : loaded)
        entity->PostLoad();
    ASSERT_EQ(parent->GetChildrenCount(), 5);
    // Both loaded entities have z-order 0, so they go behind the two zeros already listed and
    // before the 5, in the order of their PostLoad calls. Attaching by SetParent would have put
    // them in front.
    EXPECT_EQ(parent->GetChild(2), loaded[0]);
    EXPECT_EQ(parent->GetChild(3), loaded[1]);
    EXPECT_EQ(parent->GetChild(4), high);
}

TEST_F(TwoD, AResizedParentMovesItsChildrenByTheirStickFlags) {
    struct Case {
        ZMDWORD flags;
        YxRect expected;
    };
    const ZMDWORD left = ZM_2DENTITY_STICKLEFT, right = ZM_2DENTITY_STICKRIGHT, top = ZM_2DENTITY_STICKTOP,
                  bottom = ZM_2DENTITY_STICKBOTTOM;
    // The parent doubles from 100 to 200 while the child starts at 10 to 30. Stuck to the right,
    // the child keeps its distance of 70, so its right edge lands on 130 and its width of 20 puts
    // the left on 110. Stuck to both sides it stretches. Stuck to neither, its centre keeps its
    // share of the parent, 20 of 100 becoming 40 of 200, which gives 30 to 50.
    const Case cases[] = {
        {left | top, YxRect(10, 10, 30, 30)},      {0, YxRect(30, 30, 50, 50)},
        {right | top, YxRect(110, 10, 130, 30)},   {left | right | top | bottom, YxRect(10, 10, 130, 130)},
        {left | bottom, YxRect(10, 110, 30, 130)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        ZM2dEntity *parent = New("Parent", YxRect(0, 0, 100, 100));
        ZM2dEntity *child = New("Child", YxRect(10, 10, 30, 30), parent);
        ZM2dEntity *grandchild = New("Grandchild", YxRect(15, 15, 25, 25), child);
        child->SetFlags((child->GetFlags() & ~(left | right | top | bottom)) | c.flags);
        // Without stick flags the grandchild stays centred in the child and keeps its size of 10,
        // hence the 5 on either side of the centre. This shows that the change travels down more
        // than one level.
        grandchild->SetFlags(grandchild->GetFlags() & ~(left | right | top | bottom));
        parent->SetRect(YxRect(0, 0, 200, 200));
        YxRect rect;
        child->GetRect(rect);
        EXPECT_EQ(rect.left, c.expected.left);
        EXPECT_EQ(rect.top, c.expected.top);
        EXPECT_EQ(rect.right, c.expected.right);
        EXPECT_EQ(rect.bottom, c.expected.bottom);
        grandchild->GetRect(rect);
        EXPECT_FLOAT_EQ(rect.left, c.expected.GetHCenter() - 5.0f) << "the centre keeps its place";
        EXPECT_FLOAT_EQ(rect.bottom, c.expected.GetVCenter() + 5.0f);
        // Destroyed from the leaf up, so that no child is handed to the layer's root and left
        // there for the next case.
        Context().DestroyObject(grandchild);
        Context().DestroyObject(child);
        Context().DestroyObject(parent);
    }
}

TEST_F(TwoD, ChildrenStayWhenKeptOrWhenTheParentHadNoRectangle) {
    for (BOOL emptyParent : {FALSE, TRUE}) {
        ZM2dEntity *parent = New("Parent", emptyParent ? YxRect() : YxRect(0, 0, 100, 100));
        ZM2dEntity *child = New("Child", YxRect(10, 10, 30, 30), parent);
        // With the left and top flags the child would stay at 10 in any case and the test would
        // prove nothing. Without them, a child that was moved would end up at 30 to 50.
        child->SetFlags(child->GetFlags() & ~(ZM_2DENTITY_STICKLEFT | ZM_2DENTITY_STICKTOP));
        // The second argument tells the parent to keep its children where they are. It is passed
        // only when the parent had a rectangle, so the other round relies on the empty rectangle
        // alone.
        parent->SetRect(YxRect(0, 0, 200, 200), !emptyParent);
        YxRect rect;
        child->GetRect(rect);
        EXPECT_EQ(rect.left, 10.0f) << emptyParent;
        EXPECT_EQ(rect.right, 30.0f);
    }
}

TEST_F(TwoD, HierarchyParserWalksTheSubtreeInPreOrder) {
    ZM2dEntity *root = New("Root");
    ZM2dEntity *a = New("A", YxRect(), root);
    ZM2dEntity *b = New("B", YxRect(), root);
    // b was attached last and would come first; the lower z-order brings a to the front and fixes
    // the expected walk.
    a->SetZOrder(-1);
    ZM2dEntity *a1 = New("A1", YxRect(), a);
    ZM2dEntity *b1 = New("B1", YxRect(), b);
    std::vector<ZM2dEntity *> visited;
    // Null starts the walk at the first child, and each result is passed back in to get the next
    // one. The entity the walk is called on is not visited itself.
    for (ZM2dEntity *it = root->HierarchyParser(nullptr); it; it = root->HierarchyParser(it))
        visited.push_back(it);
    EXPECT_EQ(visited, (std::vector<ZM2dEntity *>{a, a1, b, b1}));
    EXPECT_EQ(b1->HierarchyParser(nullptr), nullptr) << "a leaf";
    // a1 has no sibling, and the walk must not climb past a and go on into b.
    EXPECT_EQ(a->HierarchyParser(a1), nullptr) << "the walk ends at the subtree's end";
    std::vector<ZM2dEntity *> layer;
    for (ZM2dEntity *it = Fore()->HierarchyParser(nullptr); it; it = Fore()->HierarchyParser(it))
        layer.push_back(it);
    EXPECT_EQ(layer, (std::vector<ZM2dEntity *>{root, a, a1, b, b1})) << "a root enumerates its layer";
}

TEST_F(TwoD, SavesAndLoadsItsStateAndRefusesReferencesOfOtherKinds) {
    ZM2dEntity *parent = New("Parent", YxRect(0, 0, 50, 50));
    ZM2dEntity *entity = New("Entity", YxRect(1, 2, 3, 4), parent);
    ZMMaterial *material = static_cast<ZMMaterial *>(Context().CreateObject(ZMCID_MATERIAL, "Mat"));
    entity->SetMaterial(material);
    entity->SetZOrder(7);
    YxRect source(0.25f, 0.5f, 0.75f, 1.0f);
    entity->SetSourceRect(source);
    entity->UseSourceRect();
    std::unique_ptr<ZMStateChunk> chunk(entity->Save(nullptr, 0));
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->GetChunkClassID(), ZMCID_2DENTITY);

    ZM2dEntity *copy = static_cast<ZM2dEntity *>(Context().CreateObject(ZMCID_2DENTITY, "Copy"));
    // With no file given, the parent, the material and the source rectangle are restored by Load
    // itself.
    ASSERT_EQ(copy->Load(chunk.get(), nullptr), ZMERR_OK);
    YxRect rect, loadedSource;
    copy->GetRect(rect);
    copy->GetSourceRect(loadedSource);
    EXPECT_EQ(rect.right, 3.0f);
    EXPECT_EQ(rect.bottom, 4.0f);
    EXPECT_EQ(loadedSource.left, 0.25f);
    EXPECT_EQ(copy->GetZOrder(), 7);
    EXPECT_EQ(copy->GetMaterial(), material);
    EXPECT_EQ(copy->GetParent(), parent);
    EXPECT_TRUE(copy->IsUsingSourceRect());
    EXPECT_EQ(copy->GetFlags() & 0x70800u, 0u) << "the saved-data bits are not kept";
    EXPECT_EQ(copy->Load(nullptr, nullptr), ZMERR_INVALIDPARAMETER);

    // The parent and material references name a material and the entity itself.
    ZM2dEntity *fresh = New("Fresh");
    // Built by hand to hold references that Save would not write: the place of the parent names a
    // material, and the place of the material names an entity. Load has to drop both and still
    // succeed.
    ZMStateChunk forged(ZMCID_2DENTITY, nullptr);
    std::unique_ptr<ZMStateChunk> base(fresh->Save(nullptr, 0));
    forged.StartWrite();
    // forged takes over and deletes the chunk it is given, so it gets a copy; base still belongs
    // to its own pointer.
    forged.AddChunkAndDelete(new ZMStateChunk(base.get()));
    forged.WriteIdentifier(0x10f000);
    // The values follow in the order Load expects them: flags, four floats, then the parent
    // reference. The material reference has an identifier of its own.
    forged.WriteDword(0x280501 | ZM_2DENTITY_RESERVED2);
    for (int i = 0; i < 4; ++i)
        forged.WriteFloat(1.0f);
    forged.WriteObject(material);
    forged.WriteIdentifier(0x200000);
    forged.WriteObject(fresh);
    forged.CloseChunk();
    ASSERT_EQ(fresh->Load(&forged, nullptr), ZMERR_OK);
    EXPECT_EQ(fresh->GetParent(), nullptr);
    EXPECT_EQ(fresh->GetMaterial(), nullptr);
    YxRect freshSource;
    fresh->GetSourceRect(freshSource);
    EXPECT_EQ(freshSource.right, 1.0f) << "the plain entity's default";
}

TEST_F(TwoD, ADeletedEntityHandsItsChildrenToItsParent) {
    ZM2dEntity *top = New("Top");
    ZM2dEntity *middle = New("Middle", YxRect(), top);
    ZM2dEntity *leaf = New("Leaf", YxRect(), middle);
    Context().DestroyObject(middle);
    EXPECT_EQ(leaf->GetParent(), top);
    ASSERT_EQ(top->GetChildrenCount(), 1);
    EXPECT_EQ(top->GetChild(0), leaf);
    // top has no parent, so its child becomes top-level: leaf reports no parent but is listed in
    // the foreground root.
    Context().DestroyObject(top);
    EXPECT_EQ(leaf->GetParent(), nullptr);
    EXPECT_EQ(Fore()->GetChildrenCount(), 1);
    EXPECT_EQ(Fore()->GetChild(0), leaf);
    // Done last because it removes the layer itself. Setting a null parent must still succeed when
    // there is no root to attach to.
    Context().DestroyObject(Fore());
    EXPECT_EQ(Manager()->Get2dRootFore(), nullptr) << "a destroyed root is not handed out";
    EXPECT_TRUE(leaf->SetParent(nullptr));
    EXPECT_EQ(leaf->GetParent(), nullptr);
}

TEST_F(TwoD, ClearingTheContextLeavesNoEntityInTheRootsLists) {
    ZM2dEntity *top = New("Top");
    New("Child", YxRect(), top);
    New("Back", YxRect())->SetBackground(TRUE);
    ASSERT_EQ(Fore()->GetChildrenCount(), 1);
    ASSERT_EQ(Back()->GetChildrenCount(), 1);
    // top may not be used after this call, so the checks go through the roots alone.
    Context().ClearAll();
    ASSERT_NE(Fore(), nullptr) << "the roots stay";
    EXPECT_EQ(Fore()->GetChildrenCount(), 0);
    EXPECT_EQ(Back()->GetChildrenCount(), 0);
}

// Extents: the render context is 200 x 100; the entities clip to it.
TEST_F(TwoD, ExtentsClipTheRectangleAndTheSourceRectangleInProportion) {
    struct Case {
        YxRect rect;
        BOOL onScreen;
        YxRect clipped;
        YxRect source;
    };
    // In the first case half of the 100 pixels lie left of the screen, so the source starts at 50
    // / 100 = 0.5. In the second, 50 of 100 columns and 20 of 40 rows remain, so the source ends
    // at 0.5 both ways. The third lies wholly outside and yields null rectangles. The fourth has
    // its right edge before its left: it collapses to zero width at 40, keeps the whole source and
    // still counts as on screen.
    const Case cases[] = {
        {YxRect(-50, 10, 50, 30), TRUE, YxRect(0, 10, 50, 30), YxRect(0.5f, 0, 1, 1)},
        {YxRect(150, 80, 250, 120), TRUE, YxRect(150, 80, 200, 100), YxRect(0, 0, 0.5f, 0.5f)},
        {YxRect(-80, 10, -20, 30), FALSE, YxRect(), YxRect()},
        {YxRect(40, 10, 20, 30), TRUE, YxRect(40, 10, 40, 30), YxRect(0, 0, 1, 1)},
    };
    for (const Case &c : cases) {
        ZM2dEntity *entity = New("Entity", c.rect);
        entity->ModifyFlags(0, ZM_2DENTITY_RATIOOFFSET | ZM_2DENTITY_CLIPTOCAMERAVIEW);
        EXPECT_EQ(entity->UpdateExtents(m_RenderContext), c.onScreen) << c.rect.left;
        YxRect source, rect;
        entity->GetExtents(source, rect);
        for (auto [got, want] : {std::pair{rect.left, c.clipped.left},
                                 {rect.top, c.clipped.top},
                                 {rect.right, c.clipped.right},
                                 {rect.bottom, c.clipped.bottom},
                                 {source.left, c.source.left},
                                 {source.top, c.source.top},
                                 {source.right, c.source.right},
                                 {source.bottom, c.source.bottom}})
            EXPECT_FLOAT_EQ(got, want) << c.rect.left;
    }
}

TEST_F(TwoD, ABackgroundEntityDrawsItsQuadWithoutDepthTests) {
    ZMMaterial *material = static_cast<ZMMaterial *>(Context().CreateObject(ZMCID_MATERIAL, "Mat"));
    material->SetDiffuse(YxColor(1.0f, 0.0f, 0.0f, 1.0f));
    for (BOOL background : {TRUE, FALSE}) {
        SCOPED_TRACE(background);
        ZM2dEntity *entity = New("Entity", YxRect(10.4f, 20.6f, 30, 40));
        entity->SetMaterial(material);
        entity->SetBackground(background);
        // Cleared after the set-up, so that the states and the draw found below come from this
        // render.
        m_Log.Clear();
        EXPECT_EQ((background ? Back() : Fore())->Render(m_RenderContext), ZMERR_OK);
        // The background uses a fixed comparison and writes no depth, whatever its material says.
        // The foreground takes the comparison from the material.
        EXPECT_EQ(LastState(YXRENDERSTATE_ZFUNC),
                  background ? 8 : static_cast<long long>(material->GetZFunc()));
        EXPECT_EQ(LastState(YXRENDERSTATE_ZWRITEENABLE), background ? 0 : 1);
        EXPECT_EQ(LastState(YXRENDERSTATE_CULLMODE), 1);
        const ZMRasterizerCall *draw = m_Log.Last("DrawPrimitive");
        ASSERT_NE(draw, nullptr);
        EXPECT_EQ(draw->args[0], DWORD(YXPRIMITIVE_TRIANGLEFAN));
        YxPrimitiveData data = draw->vertices.Data();
        ASSERT_EQ(data.VertexCount, 4);
        const float *position = static_cast<const float *>(data.Positions.Ptr);
        // The rectangle is rounded to whole pixels before it is drawn: 10.4 becomes 10 and 20.6
        // becomes 21.
        EXPECT_EQ(position[0], 10.0f);
        EXPECT_EQ(position[1], 21.0f) << "pixel centres rounded";
        EXPECT_EQ(*static_cast<const DWORD *>(data.Colors.Ptr), 0xFFFF0000u);
        const float *uv = static_cast<const float *>(data.TexCoords[0].Ptr);
        EXPECT_EQ(uv[0], 0.0f);
        // Strides count bytes, so the pointer is moved as a BYTE pointer. Two strides lead to the
        // third corner, the bottom right one, which has the texture coordinates (1, 1).
        const float *third = reinterpret_cast<const float *>(
            static_cast<const BYTE *>(data.TexCoords[0].Ptr) + 2 * data.TexCoords[0].Stride);
        EXPECT_EQ(third[0], 1.0f);
        EXPECT_EQ(third[1], 1.0f);
        // Otherwise the entity would stay in its layer and live on into the next round.
        Context().DestroyObject(entity);
    }
}

TEST_F(TwoD, AQuadDrawsWithoutFogAndGivesTheScenesFogBack) {
    ZMMaterial *material = static_cast<ZMMaterial *>(Context().CreateObject(ZMCID_MATERIAL, "Mat"));
    ZM2dEntity *entity = New("Entity", YxRect(10, 20, 30, 40));
    entity->SetMaterial(material);
    for (int mode : {0, 1, 3}) {
        SCOPED_TRACE(mode);
        m_RenderContext->SetFogMode(mode);
        m_Log.Clear();
        EXPECT_EQ(Fore()->Render(m_RenderContext), ZMERR_OK);
        bool drawnWithoutFog = false;
        // Starts at -1, so a quad drawn without any earlier call that turns fog off fails the test
        // as well. The calls are walked in order to know the fog state at the moment of the draw,
        // not only at the end.
        long long fog = -1;
        for (const ZMRasterizerCall &call : m_Log.GetCalls()) {
            if (call.name == "SetRenderState" && call.args[0] == YXRENDERSTATE_FOGENABLE)
                fog = call.args[1];
            if (call.name == "DrawPrimitive")
                drawnWithoutFog = fog == 0;
        }
        EXPECT_TRUE(drawnWithoutFog);
        EXPECT_EQ(LastState(YXRENDERSTATE_FOGENABLE), mode != 0 ? 1 : 0);
    }
}

TEST_F(TwoD, RenderSkipsHiddenSubtreesAndChildrenClippedToAnOffScreenParent) {
    ZMMaterial *material = static_cast<ZMMaterial *>(Context().CreateObject(ZMCID_MATERIAL, "Mat"));
    // The render context is 200 pixels wide, so this rectangle starts well to the right of it.
    ZM2dEntity *parent = New("Parent", YxRect(300, 0, 350, 20));
    ZM2dEntity *free = New("Free", YxRect(0, 0, 10, 10), parent);
    ZM2dEntity *clipped = New("Clipped", YxRect(0, 20, 10, 30), parent);
    clipped->SetClipToParent();
    for (ZM2dEntity *entity : {parent, free, clipped})
        entity->SetMaterial(material);
    // Clears the log first, so each count belongs to a single render.
    auto draws = [&]() {
        m_Log.Clear();
        Fore()->Render(m_RenderContext);
        return m_Log.Count("DrawPrimitive");
    };
    EXPECT_EQ(draws(), 1) << "the parent is off screen, its free child is drawn";
    // TRUE keeps the children at their own coordinates. The parent now contains both, so the
    // clipped one is drawn too.
    parent->SetRect(YxRect(0, 0, 50, 50), TRUE);
    EXPECT_EQ(draws(), 3);
    parent->Show(ZMHIDE);
    EXPECT_EQ(draws(), 2) << "a hidden entity still renders its children";
    // This option hides the subtree as well, where ZMHIDE took away only the parent's own quad.
    parent->Show(ZMHIERARCHICALHIDE);
    EXPECT_EQ(draws(), 0);
    parent->Show(ZMSHOW);
    Scene()->RemoveObject(free);
    EXPECT_EQ(draws(), 2) << "outside the current scene";
    free->ModifyObjectFlags(ZM_OBJECT_INTERFACEOBJ, 0);
    EXPECT_EQ(draws(), 3) << "interface objects are drawn anyway";
}

// Each callback spends 2 ms; the cycle stopwatch must see at least half of it.
TEST_F(TwoD, TheCallBacksOfAnEntityToBeDrawnRunTimedAroundItsQuad) {
    ZMMaterial *material = static_cast<ZMMaterial *>(Context().CreateObject(ZMCID_MATERIAL, "Mat"));
    ZM2dEntity *entity = New("Entity", YxRect(10, 10, 30, 30));
    entity->SetMaterial(material);
    // The child has a quad of its own, so the hidden case still counts one draw. That proves the
    // render took place and that only the callbacks of the hidden entity were left out.
    New("Child", YxRect(0, 0, 5, 5), entity)->SetMaterial(material);
    ZMBusyCallBackLog log;
    entity->AttachPreRenderCallBack(ZMBusyPreCallBack, &log);
    entity->AttachPostRenderCallBack(ZMBusyPostCallBack, &log);
    struct Case {
        const char *what;
        ZM_OBJECT_SHOWOPTION show;
        int draws;
        bool called;
    } cases[] = {
        {"shown", ZMSHOW, 2, true},
        {"hidden", ZMHIDE, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        entity->Show(c.show);
        log.calls.clear();
        // The callback time adds up over renders, so only the difference says what this one spent.
        const float before = m_RenderContext->GetCallbackTime();
        m_Log.Clear();
        Fore()->Render(m_RenderContext);
        EXPECT_EQ(m_Log.Count("DrawPrimitive"), c.draws);
        const std::vector<std::string> calls =
            c.called ? std::vector<std::string>{"pre", "post"} : std::vector<std::string>{};
        EXPECT_EQ(log.calls, calls);
        const float spent = m_RenderContext->GetCallbackTime() - before;
        if (c.called) {
            // Two callbacks of 2 ms make 4 ms, half of which is 2.
            EXPECT_GE(spent, 2.0f);
        } else {
            EXPECT_EQ(spent, 0.0f);
        }
    }
}

// A 4 x 1 texture with pick threshold 128; its third texel has alpha 100.
TEST_F(TwoD, PickFindsTheTopmostAndPassesOverUnpickableOrTransparentTexels) {
    ZMTexture texture(nullptr, "Pick");
    ZMBitmapData &image = texture.GetBitmapData();
    ASSERT_TRUE(image.CreateImage(4, 1, 32, 0));
    // 0x64 is 100, below the threshold of 128, so texel 2 cannot be picked while the opaque ones
    // can.
    for (int x = 0; x < 4; ++x)
        image.SetPixel(x, 0, x == 2 ? 0x64FFFFFF : 0xFFFFFFFF);
    image.SetPickThreshold(128);
    ZMMaterial *material = static_cast<ZMMaterial *>(Context().CreateObject(ZMCID_MATERIAL, "Mat"));
    material->SetTexture(&texture);
    material->SetTextureAddressMode(YXTEXTURE_ADDRESSCLAMP);

    ZM2dEntity *parent = New("Parent", YxRect(0, 0, 100, 50));
    // Attached after parent with the same z-order, so it comes earlier in the list, is drawn first
    // and lies beneath.
    ZM2dEntity *under = New("Under", YxRect(0, 0, 100, 50));
    ZM2dEntity *child = New("Child", YxRect(0, 0, 40, 40), parent);
    ZM2dEntity *textured = New("Textured", YxRect(50, 0, 90, 40), parent);
    textured->SetMaterial(material);
    for (ZM2dEntity *entity : {under, parent, child, textured})
        entity->ModifyFlags(0, ZM_2DENTITY_RATIOOFFSET | ZM_2DENTITY_CLIPTOCAMERAVIEW);
    Fore()->Render(m_RenderContext);
    EXPECT_EQ(Fore()->Pick(Yx2DVector(10, 10)), child);
    child->SetPickable(FALSE);
    EXPECT_EQ(Fore()->Pick(Yx2DVector(10, 10)), parent);
    // The second argument makes the search consider entities that are not pickable.
    EXPECT_EQ(Fore()->Pick(Yx2DVector(10, 10), TRUE), child);
    // The rectangle is 40 pixels wide for 4 texels, 10 pixels each. Position 55 is 5 pixels in and
    // hits texel 0, while 78 is 28 pixels in and hits texel 2, the transparent one.
    EXPECT_EQ(Fore()->Pick(Yx2DVector(55, 10)), textured) << "an opaque texel";
    EXPECT_EQ(Fore()->Pick(Yx2DVector(78, 10)), parent) << "alpha 100 misses, the search goes on";
    // A private entity is passed over like a transparent one, so the search reaches the entity
    // beneath.
    parent->ModifyObjectFlags(ZM_OBJECT_PRIVATE, 0);
    EXPECT_EQ(Fore()->Pick(Yx2DVector(78, 10)), under);
    EXPECT_EQ(Fore()->Pick(Yx2DVector(150, 80)), nullptr);
    // The texture lives on the stack and ends with this test, while the material belongs to the
    // context and outlives it. The link has to go first.
    material->SetTexture(nullptr);
}

TEST_F(TwoD, HomogeneousRectanglesFollowTheirReferenceRectangle) {
    ZM2dEntity *parent = New("Parent", YxRect(0, 0, 100, 50));
    ZM2dEntity *child = New("Child", YxRect(10, 5, 30, 15), parent);
    Yx2DVector position;
    EXPECT_EQ(child->GetPosition(position, TRUE), ZMERR_INVALIDPARAMETER);
    YxRect untouched(7, 7, 7, 7);
    // Without homogeneous coordinates this call reports success yet writes nothing, unlike
    // GetPosition and SetHomogeneousRect, which return an error.
    EXPECT_EQ(child->GetHomogeneousRect(untouched), ZMERR_OK);
    EXPECT_EQ(untouched.left, 7.0f) << "left as it was";
    EXPECT_EQ(child->SetHomogeneousRect(YxRect(0, 0, 1, 1)), ZMERR_INVALIDPARAMETER);

    // Turning the mode on derives the fractions from the current pixels: 10 / 100 = 0.1 for the
    // left and 15 / 50 = 0.3 for the bottom.
    child->SetHomogeneousCoordinates(TRUE);
    YxRect homogeneous;
    child->GetHomogeneousRect(homogeneous);
    EXPECT_FLOAT_EQ(homogeneous.left, 0.1f);
    EXPECT_FLOAT_EQ(homogeneous.bottom, 0.3f);
    parent->SetRect(YxRect(0, 0, 200, 100));
    YxRect rect;
    // Works the pixels out again from the stored fractions and the parent's new size: 0.1 * 200 =
    // 20 and 0.3 * 100 = 30.
    child->UpdateFromHomogeneous();
    child->GetRect(rect);
    EXPECT_FLOAT_EQ(rect.left, 20.0f) << "the child scales with the reference";
    EXPECT_FLOAT_EQ(rect.bottom, 30.0f);
    // Here the pixels follow at once, without a call to UpdateFromHomogeneous: half of 200 by 100
    // puts the corner at (100, 50).
    ASSERT_EQ(child->SetHomogeneousRect(YxRect(0.5f, 0.5f, 1.0f, 1.0f)), ZMERR_OK);
    child->GetRect(rect);
    EXPECT_FLOAT_EQ(rect.left, 100.0f);
    EXPECT_FLOAT_EQ(rect.top, 50.0f);
    child->SetHomogeneousCoordinates(FALSE);
    EXPECT_EQ(child->GetSize(position, TRUE), ZMERR_INVALIDPARAMETER);
    child->GetRect(rect);
    EXPECT_FLOAT_EQ(rect.right, 200.0f) << "the pixels of the last homogeneous rectangle";

    // A zero reference changes nothing.
    ZM2dEntity *orphan = New("Orphan", YxRect(1, 1, 2, 2), New("Empty"));
    orphan->SetHomogeneousCoordinates(TRUE);
    orphan->SetRect(YxRect(5, 5, 9, 9));
    orphan->GetRect(rect);
    EXPECT_EQ(rect.left, 1.0f);
}
