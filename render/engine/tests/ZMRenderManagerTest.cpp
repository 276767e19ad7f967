/*
 * Exercises the render manager of a running context: its render context masks, default objects,
 * saved data, settings and above all its list of moved entities. That list works together with two
 * flags on each entity: a move sets HASMOVED and lists the entity, the post-process adds RESERVED2
 * to listed entities, and the next pre-process drops those still carrying it. A further move in
 * between clears RESERVED2 and so keeps the entity listed. Single cases check this step by step,
 * and a long random run compares the manager with MovedModel, a plain restatement of the same
 * rules.
 */
#include "render/engine/ZMRenderManager.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMObjectManager.h"
#include "engine/core/ZMRenderContext.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZM3dEntity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

class RenderManager : public ::testing::Test {
protected:
    ZMRenderManager *Manager() { return m_Engine.Manager(); }
    ZMContext &Context() { return m_Engine.Context(); }

    // One frame as the context runs it: behaviors move the entity or not.
    void Frame(ZM3dEntity *iEntity, BOOL iMoves) {
        // The pre-process must come before the move. It drops an entity left over from the last
        // frame and clears its flags, and the move then lists it afresh; the other way round, the
        // move would merely keep the old entry.
        Context().ExecuteManagersPreProcess();
        if (iMoves)
            iEntity->SetPosition(float(++m_Steps), 0, 0);
        Context().ExecuteManagersPostProcess();
    }
    ZM3dEntity *NewEntity(const char *iName) {
        return static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, iName));
    }
    BOOL Listed(ZMObject *iEntity) { return Manager()->GetMovedEntities().IsHere(iEntity); }

    ZMTestRenderEngine m_Engine;
    // Grows with each moving frame, so successive positions differ.
    int m_Steps = 0;
};

} // namespace

TEST_F(RenderManager, IsTheContextsRenderManagerWithItsCallbacks) {
    EXPECT_EQ(Context().GetRenderManager(), Manager());
    EXPECT_EQ(Manager()->GetGuid(), ZMGUID(0xA213C8D5, 0));
    // The mask says which callbacks the manager answers, so a callback added or removed there has
    // to be matched here.
    EXPECT_EQ(Manager()->GetValidFunctionsMask(), 0x018CC29Fu);
    EXPECT_EQ(Manager()->GetFunctionPriority(ZM_MANAGER_PREPROCESS), 0);
}

TEST_F(RenderManager, RenderContextMasksAreHandedOutBitByBitAndComeBack) {
    for (int bit = 0; bit < 32; ++bit)
        ASSERT_EQ(Manager()->AllocateRenderContextMask(), DWORD(1) << bit) << bit;
    EXPECT_EQ(Manager()->AllocateRenderContextMask(), 0u) << "the 33rd finds none";
    // With all 32 bits taken, giving back 0x10 leaves exactly one free, so the next request must
    // return that bit and the one after it 0 again.
    Manager()->ReleaseRenderContextMask(0x10);
    EXPECT_EQ(Manager()->AllocateRenderContextMask(), 0x10u);
    EXPECT_EQ(Manager()->AllocateRenderContextMask(), 0u);
}

TEST_F(RenderManager, CreatesTheDefaultObjects) {
    struct Row {
        const char *name;
        ZM_CLASSID type;
    };
    for (Row row : {Row{"Default Mat", ZMCID_MATERIAL}, Row{"Stencil Only Mat", ZMCID_MATERIAL},
                    Row{"ZBufferOnly Mat", ZMCID_MATERIAL}, Row{"Line Mat", ZMCID_MATERIAL},
                    Row{"WireframeLayer Mat", ZMCID_MATERIAL}, Row{"2DRootFore", ZMCID_2DENTITY},
                    Row{"2DRootBack", ZMCID_2DENTITY}}) {
        SCOPED_TRACE(row.name);
        ZMObject *object = Context().GetObjectByNameAndClass(row.name, row.type);
        ASSERT_NE(object, nullptr);
        // Masking first means that these flags must all be set while others on the object are
        // ignored.
        EXPECT_EQ(object->GetObjectFlags() & 0x2023u, 0x2023u);
    }
    EXPECT_EQ(Manager()->GetDefaultMaterial(), Context().GetObjectByName("Default Mat"));
    ZMMaterial *stencil = Manager()->GetStencilOnlyMaterial();
    // Source factor zero with destination factor one leaves the colour in the target as it was,
    // and with depth writes off a draw leaves the depth alone too. The depth-only material below
    // differs in that it does write depth.
    EXPECT_EQ(stencil->GetShadeMode(), YXSHADE_FLAT);
    EXPECT_FALSE(stencil->ZWriteEnabled());
    EXPECT_TRUE(stencil->AlphaBlendEnabled());
    EXPECT_EQ(stencil->GetSourceBlend(), YXBLEND_ZERO);
    EXPECT_EQ(stencil->GetDestBlend(), YXBLEND_ONE);
    ZMMaterial *depth = Manager()->GetZBufferOnlyMaterial();
    EXPECT_TRUE(depth->ZWriteEnabled());
    EXPECT_EQ(depth->GetDestBlend(), YXBLEND_ONE);
    ZMMaterial *wireframe = Manager()->GetWireframeLayerMaterial();
    EXPECT_EQ(wireframe->GetFillMode(), YXFILL_WIREFRAME);
    EXPECT_EQ(wireframe->GetEmissive().g, 1.0f);
    EXPECT_EQ(Manager()->GetLineMaterial()->GetFillMode(), YXFILL_SOLID);
    for (ZM2dEntity *root : {Manager()->Get2dRootFore(), Manager()->Get2dRootBack()}) {
        EXPECT_FALSE(root->IsVisible());
        // Two flags must be gone while STICKLEFT is still there, so the manager has to clear
        // single bits instead of overwriting the whole flag word.
        EXPECT_EQ(root->GetFlags() & (ZM_2DENTITY_RATIOOFFSET | ZM_2DENTITY_CLIPTOCAMERAVIEW), 0u);
        EXPECT_NE(root->GetFlags() & ZM_2DENTITY_STICKLEFT, 0u) << "the other flags stay";
    }
    EXPECT_EQ(Manager()->GetSceneGraphRoot().GetChildCount(), 0);
    EXPECT_EQ(Manager()->GetSceneGraphRoot().GetBox().Max.x, 1000000.0f);
    EXPECT_EQ(Manager()->GetSceneGraphRoot().GetPriority(), 0);
}

TEST_F(RenderManager, SavesTheForegroundRootSizeAndLoadsItIntoBothRoots) {
    Manager()->Get2dRootFore()->SetSize(Yx2DVector(640.0f, 480.0f));
    std::unique_ptr<ZMStateChunk> chunk(Manager()->SaveData(nullptr));
    ASSERT_NE(chunk, nullptr);
    // Changing the size after saving proves that the 640 x 480 found below comes from the chunk.
    // The background root never had that size, so the load must write to both roots.
    Manager()->Get2dRootFore()->SetSize(Yx2DVector(1.0f, 1.0f));
    EXPECT_EQ(Manager()->LoadData(chunk.get(), nullptr), ZMERR_OK);
    for (ZM2dEntity *root : {Manager()->Get2dRootFore(), Manager()->Get2dRootBack()}) {
        Yx2DVector size;
        root->GetSize(size);
        EXPECT_EQ(size.x, 640.0f);
        EXPECT_EQ(size.y, 480.0f);
    }
}

// The chunk holds two floats just as a size would, but under another identifier. Reading them
// regardless would turn the root's 3 into 9. A missing identifier still counts as success; a null
// chunk gives -1.
TEST_F(RenderManager, LoadDataWithoutItsIdentifierChangesNothing) {
    Manager()->Get2dRootBack()->SetSize(Yx2DVector(3.0f, 4.0f));
    ZMStateChunk other(ZMCID_OBJECT, nullptr);
    other.StartWrite();
    other.WriteIdentifier(0x1234);
    other.WriteFloat(9.0f);
    other.WriteFloat(9.0f);
    other.CloseChunk();
    EXPECT_EQ(Manager()->LoadData(&other, nullptr), ZMERR_OK);
    Yx2DVector size;
    Manager()->Get2dRootBack()->GetSize(size);
    EXPECT_EQ(size.x, 3.0f);
    EXPECT_EQ(Manager()->LoadData(nullptr, nullptr), -1);
}

// One root is already destroyed when the end callback runs, and the manager has to cope with that
// and still destroy the other. The id is taken beforehand because the object cannot be asked for
// it afterwards.
TEST_F(RenderManager, OnZMEndDestroysTheRootsThatStillExist) {
    const ZM_ID back = Manager()->Get2dRootBack()->GetID();
    Context().DestroyObject(Manager()->Get2dRootFore());
    Context().ExecuteManagersOnZMEnd();
    EXPECT_EQ(Context().GetObject(back), nullptr) << "the background root goes after the foreground one";
    EXPECT_EQ(Manager()->Get2dRootFore(), nullptr);
    EXPECT_EQ(Manager()->Get2dRootBack(), nullptr);
    EXPECT_EQ(Manager()->SaveData(nullptr), nullptr) << "no foreground root";
}

TEST_F(RenderManager, AnEntityMovedEveryFrameStaysInTheMovedListAndLeavesAfterOneStillFrame) {
    ZM3dEntity *entity = NewEntity("Mover");
    for (int frame = 0; frame < 3; ++frame) {
        Frame(entity, TRUE);
        EXPECT_TRUE(Listed(entity)) << frame;
        EXPECT_NE(entity->GetMoveableFlags() & YX_MOVEABLE_HASMOVED, 0u);
    }
    EXPECT_EQ(Manager()->GetMovedEntities().Size(), 1) << "listed once";
    // In this frame the pre-process finds RESERVED2 set by the last post-process and no move
    // since, so it unlists the entity and clears both flags.
    Frame(entity, FALSE);
    EXPECT_FALSE(Listed(entity));
    EXPECT_EQ(entity->GetMoveableFlags() & (YX_MOVEABLE_HASMOVED | YX_MOVEABLE_RESERVED2), 0u);
    Frame(entity, TRUE);
    EXPECT_TRUE(Listed(entity)) << "back with its next move";
}

TEST_F(RenderManager, AMoveAfterThePostProcessKeepsTheEntityForTheNextFrame) {
    ZM3dEntity *entity = NewEntity("Late");
    Frame(entity, TRUE);
    // The post-process has just set RESERVED2; this move clears it again, so the pre-process takes
    // the entity for newly moved and keeps both its entry and HASMOVED.
    entity->SetPosition(5, 5, 5);
    Context().ExecuteManagersPreProcess();
    EXPECT_TRUE(Listed(entity));
    EXPECT_NE(entity->GetMoveableFlags() & YX_MOVEABLE_HASMOVED, 0u);
}

// The first moves list entities 0 to 4 and the post-process marks them. Moving 3, 0 and 1 again
// clears their mark without adding entries, so the pre-process drops 2 and 4 and leaves 0, 1, 3,
// not the order of the late moves.
TEST_F(RenderManager, ThePreProcessKeepsTheEntitiesMovedAfterThePostProcessInTheirOrder) {
    ZM3dEntity *entities[5];
    for (ZM3dEntity *&entity : entities)
        entity = NewEntity("Mover");
    Context().ExecuteManagersPreProcess();
    for (ZM3dEntity *entity : entities)
        entity->SetPosition(1, 0, 0);
    Context().ExecuteManagersPostProcess();
    for (int late : {3, 0, 1})
        entities[late]->SetPosition(2, 0, 0);
    Context().ExecuteManagersPreProcess();

    const XObjectPointerArray &moved = Manager()->GetMovedEntities();
    ASSERT_EQ(moved.Size(), 3) << "the entities still at rest leave";
    EXPECT_EQ(moved[0], entities[0]) << "the order of the first moves stays";
    EXPECT_EQ(moved[1], entities[1]);
    EXPECT_EQ(moved[2], entities[3]);
    for (int i = 0; i < 5; ++i) {
        const ZMDWORD expected = i == 2 || i == 4 ? 0u : ZMDWORD(YX_MOVEABLE_HASMOVED);
        EXPECT_EQ(entities[i]->GetMoveableFlags() & (YX_MOVEABLE_HASMOVED | YX_MOVEABLE_RESERVED2), expected)
            << i;
    }
}

// The moved list and flags as the render manager's steps define them, one
// entity at a time.
struct MovedModel {
    // Together the two flags give the state of an entity: neither means at rest, HASMOVED alone
    // means moved since the last post-process, both mean that a post-process has seen the move.
    // RESERVED2 alone arises only when flags are written directly.
    static constexpr ZMDWORD kPair = YX_MOVEABLE_HASMOVED | YX_MOVEABLE_RESERVED2;
    std::vector<ZMDWORD> flags;
    // Indices of entities in the order they were listed. Direct flag writes do not touch the list,
    // so the two can disagree: an unlisted entity may be flagged as moved, and one whose HASMOVED
    // was removed is listed a second time by its next move.
    std::vector<int> list;

    void Move(int iEntity) {
        // HASMOVED decides whether an entry is added, without a look at the list itself. An entity
        // already flagged just loses RESERVED2.
        if (flags[iEntity] & YX_MOVEABLE_HASMOVED) {
            flags[iEntity] &= ~YX_MOVEABLE_RESERVED2;
        } else {
            flags[iEntity] |= YX_MOVEABLE_HASMOVED;
            list.push_back(iEntity);
        }
    }
    // Marks listed entities only; one that is flagged but not listed keeps its flags.
    void Post() {
        for (int entity : list)
            flags[entity] |= YX_MOVEABLE_RESERVED2;
    }
    void Pre() {
        std::vector<int> kept;
        // The direction matters when an entity is listed twice with RESERVED2 set. The later entry
        // is dropped and clears the flags, so the earlier one no longer finds RESERVED2 and stays.
        // Walking forwards would keep the later entry instead.
        for (int i = int(list.size()) - 1; i >= 0; --i) {
            if (flags[list[i]] & YX_MOVEABLE_RESERVED2)
                flags[list[i]] &= ~kPair;
            else
                kept.insert(kept.begin(), list[i]);
        }
        list = kept;
    }
    // Removes each entry of the entity, duplicates included, and zeroes its flags because a new
    // entity takes over the index.
    void Forget(int iEntity) {
        list.erase(std::remove(list.begin(), list.end(), iEntity), list.end());
        flags[iEntity] = 0;
    }
};

// A seeded run of moves (a parent's move also moving its child), frame
// steps, writes of the two moved flags and deletions against the model:
// each entity's flags and the list, in order, after every step. The steps
// that reach the entities without visiting them must give the same flags
// and entries, whatever came in between; the second run crosses the
// restart of the phases.
class MovedTracking : public RenderManager, public ::testing::WithParamInterface<ZMDWORD> {};

TEST_P(MovedTracking, MatchesItsDefinitionOverARandomRun) {
    constexpr int kEntities = 6;
    constexpr ZMDWORD kPair = MovedModel::kPair;
    std::vector<ZM3dEntity *> entities;
    for (int i = 0; i < kEntities; ++i)
        entities.push_back(NewEntity("Tracked"));
    // Entity 1 follows entity 0, which is why a move of 0 is also entered for 1 in the model,
    // after its parent.
    entities[1]->SetParent(entities[0], FALSE);
    // Setting up may already have listed entities. A post-process followed by a pre-process
    // without moves in between clears them out, so the run starts from an empty list.
    Context().ExecuteManagersPostProcess();
    Context().ExecuteManagersPreProcess();
    ASSERT_EQ(Manager()->GetMovedEntities().Size(), 0);
    Manager()->SkipMovedPhases(GetParam());
    MovedModel model;
    // Starts from the flags the entities really have instead of assuming zero.
    for (ZM3dEntity *entity : entities)
        model.flags.push_back(entity->GetMoveableFlags() & kPair);

    // The seed is fixed and the generator's sequence is set by the C++ standard, so a step number
    // from a failure message can be reached again. Changing the order or number of draws changes
    // the whole run.
    std::mt19937 random(42);
    auto pick = [&random](int iCount) { return int(random() % unsigned(iCount)); };
    for (int step = 0; step < 4000; ++step) {
        const int entity = pick(kEntities), kind = pick(20);
        // Out of 20 kinds, 8 move an entity, 3 run the post-process, 3 the pre-process and 3
        // modify flags. Kind 17 replaces an entity, but for entities 0 and 1 it falls through to
        // the flag swap of kind 18. Kind 19 changes nothing and just repeats the comparison.
        if (kind < 8) {
            entities[entity]->SetPosition(float(step), 0, 0);
            model.Move(entity);
            if (entity == 0)
                model.Move(1);
        } else if (kind < 11) {
            Context().ExecuteManagersPostProcess();
            model.Post();
        } else if (kind < 14) {
            Context().ExecuteManagersPreProcess();
            model.Pre();
        } else if (kind < 17) {
            // Adds one flag in about a quarter of the cases and removes either that flag or both.
            const ZMDWORD one = pick(2) ? YX_MOVEABLE_HASMOVED : YX_MOVEABLE_RESERVED2;
            const ZMDWORD add = pick(4) == 0 ? one : 0u;
            const ZMDWORD remove = kPair & (pick(2) ? ~0u : one);
            // A flag to be added is taken out of the removal, which matches the model removing
            // first and adding after. With HASMOVED added and both removed, the result is HASMOVED
            // alone in both.
            entities[entity]->ModifyMoveableFlags(add, remove & ~add);
            model.flags[entity] = add | (model.flags[entity] & ~remove);
        } else if (kind < 18 && entity >= 2) {
            // Limited to entities 2 to 5 so that the parent and its child survive the run. The
            // model forgets the old entity before the new one takes its index, which must start
            // unlisted with both flags clear.
            Context().DestroyObject(entities[entity]);
            model.Forget(entity);
            entities[entity] = NewEntity("Tracked");
        } else if (kind < 19) {
            // Flips both flags without touching the list, so an entity at rest becomes flagged as
            // moved though no entry exists for it.
            entities[entity]->SetMoveableFlags(entities[entity]->GetMoveableFlags() ^ kPair);
            model.flags[entity] ^= kPair;
        }
        for (int i = 0; i < kEntities; ++i)
            ASSERT_EQ(entities[i]->GetMoveableFlags() & kPair, model.flags[i])
                << "step " << step << " entity " << i;
        const XObjectPointerArray &moved = Manager()->GetMovedEntities();
        ASSERT_EQ(moved.Size(), int(model.list.size())) << "step " << step;
        for (int i = 0; i < moved.Size(); ++i)
            ASSERT_EQ(moved[i], entities[model.list[i]]) << "step " << step << " entry " << i;
    }
    // The second run starts near the largest 32-bit value, so a phase this small can only mean
    // that the counter began anew.
    EXPECT_LT(Manager()->GetMovedPhase(), 10000u) << "the phases started again";
}

// The second start value is 1000 below the largest 32-bit number. Post-process and pre-process
// steps make up 6 of the 20 kinds, about 1200 of the 4000 steps, which is enough to get past it.
INSTANTIATE_TEST_SUITE_P(FromTheStartAndAcrossTheRestart, MovedTracking,
                         ::testing::Values(0u, 0xFFFFFFFFu - 1000));

TEST_F(RenderManager, AnEntityDeletedAfterThePostProcessLetsAnEntityMovedSinceStay) {
    ZM3dEntity *gone = NewEntity("Gone");
    ZM3dEntity *late = NewEntity("Late");
    Frame(gone, TRUE);
    // Takes away the one entity the post-process had marked. The entity that moves next enters the
    // list after that post-process, so the pre-process must not treat it as already seen.
    Context().DestroyObject(gone);
    late->SetPosition(1, 0, 0);
    Context().ExecuteManagersPreProcess();
    EXPECT_TRUE(Listed(late)) << "moved after the post-process";
    EXPECT_EQ(late->GetMoveableFlags() & (YX_MOVEABLE_HASMOVED | YX_MOVEABLE_RESERVED2),
              ZMDWORD(YX_MOVEABLE_HASMOVED));
}

TEST_F(RenderManager, ClearingTheCompositionKeepsTheFlagsOfTheEntitiesItUnlists) {
    ZM3dEntity *entity = NewEntity("Mover");
    ZM3dEntity *other = NewEntity("Other");
    Frame(entity, TRUE);
    // Empties the list but leaves the flags, so the entity keeps both HASMOVED and RESERVED2
    // without an entry.
    Manager()->PreClearAll();
    EXPECT_EQ(Manager()->GetMovedEntities().Size(), 0);
    EXPECT_EQ(entity->GetMoveableFlags() & (YX_MOVEABLE_HASMOVED | YX_MOVEABLE_RESERVED2),
              ZMDWORD(YX_MOVEABLE_HASMOVED | YX_MOVEABLE_RESERVED2));
    Frame(other, TRUE);
    Frame(other, FALSE);
    EXPECT_FALSE(Listed(other));
    EXPECT_EQ(entity->GetMoveableFlags() & (YX_MOVEABLE_HASMOVED | YX_MOVEABLE_RESERVED2),
              ZMDWORD(YX_MOVEABLE_HASMOVED | YX_MOVEABLE_RESERVED2))
        << "no longer listed: the frames leave it as it was";
    // HASMOVED is still set, so the move only clears RESERVED2 and adds no entry.
    entity->SetPosition(2, 0, 0);
    EXPECT_EQ(Manager()->GetMovedEntities().Size(), 0) << "still flagged as moved: not listed again";
    EXPECT_EQ(entity->GetMoveableFlags() & YX_MOVEABLE_RESERVED2, 0u);
}

TEST_F(RenderManager, ADeletedEntityLeavesTheMovedList) {
    ZM3dEntity *entity = NewEntity("Gone");
    Frame(entity, TRUE);
    Context().DestroyObject(entity);
    // The entry goes with the deletion itself; no pre-process is needed in between, so the list
    // holds no pointer to a destroyed entity.
    EXPECT_EQ(Manager()->GetMovedEntities().Size(), 0);
}

TEST_F(RenderManager, RenderContextsNotMadeHereAreRefused) {
    // Builds a render context by hand and records it with the object manager, so the context knows
    // the object while the render manager never made it.
    void *block = ZMAllocateObjectBlock(&Context(), sizeof(ZMRenderContext));
    ZMRenderContext *foreign = new (block) ZMRenderContext(&Context());
    Context().GetObjectManager()->RecordNewObject(foreign);
    EXPECT_EQ(Manager()->DestroyRenderContext(foreign), -1);
    EXPECT_EQ(Context().GetObject(foreign->GetID()), foreign) << "left alive";
    // Removing a render context the manager does not hold is harmless to its list, whose count is
    // still 0 below.
    Manager()->RemoveRenderContext(foreign);
    EXPECT_EQ(Manager()->DestroyRenderContext(nullptr), -1);
    EXPECT_EQ(Manager()->GetRenderContextCount(), 0);
    EXPECT_EQ(Manager()->GetRenderContext(0), nullptr);
}

TEST_F(RenderManager, SetRenderOptionsSetsTheRenderEngineVariable) {
    // The option is addressed by name, and the settings must show the new value straight away.
    Manager()->SetRenderOptions("ForceSoftware", 1);
    EXPECT_EQ(Manager()->GetSettings().ForceSoftware, 1);
}

TEST_F(RenderManager, TheDesiredTextureFormatFollowsTheSetting) {
    YxImageDesc format;
    Manager()->GetDesiredTexturesVideoFormat(format);
    EXPECT_EQ(format.BitsPerPixel, 32) << "32 bits ARGB 8888 by default";
    YxImageDesc rgb565;
    YxPixelFormatToImageDesc(_16_RGB565, rgb565);
    // The format goes in as an image description and is kept in the settings as the matching pixel
    // format number.
    Manager()->SetDesiredTexturesVideoFormat(rgb565);
    EXPECT_EQ(Manager()->GetSettings().TextureVideoFormat, int(_16_RGB565));
}
