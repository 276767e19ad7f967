/*
 * Checks that a 3D entity's state survives being written to a ZMStateChunk and read back. Most
 * tests set up one entity, let the fixture save it without a file, load the chunk into a second
 * entity and compare the two through getters. Others write the chunk's sections by hand, which
 * ties down the reader apart from the writer. All objects of a test live in the one context of the
 * fixture's engine, so restored parents and meshes can be compared by pointer.
 */
#include "render/entities/ZM3dEntity.h"

#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMContext.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMTestFileLink.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMSceneGraphNode.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Every class's save flags.
constexpr ZMDWORD kAll = 0xFFFFFFFF;

// Builds a quarter turn about z with a scale of 2 along z and a translation of (3, -4, 5). The
// determinant is 2 * iMirror, so 1 gives a plain placement and -1 a mirrored one, while the
// translation stays the same.
YxMatrix Placement(float iMirror) {
    YxMatrix matrix;
    matrix.SetIdentity();
    matrix[0] = YxVector4(0.0f, iMirror, 0.0f, 0.0f);
    matrix[1] = YxVector4(-1.0f, 0.0f, 0.0f, 0.0f);
    matrix[2] = YxVector4(0.0f, 0.0f, 2.0f, 0.0f);
    matrix[3] = YxVector4(3.0f, -4.0f, 5.0f, 1.0f);
    return matrix;
}

::testing::AssertionResult SameMatrix(const YxMatrix &iActual, const YxMatrix &iExpected) {
    // The tolerance is absolute, and the first element beyond it ends the search, so a failure
    // names a single row and column.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(iActual[r][c] - iExpected[r][c]) > 1e-5f)
                return ::testing::AssertionFailure() << "element " << r << "," << c << ": " << iActual[r][c]
                                                     << " instead of " << iExpected[r][c];
    return ::testing::AssertionSuccess();
}

// gtest builds a new fixture for each test, so a test starts with its own engine and context.
class EntityPersistence : public ::testing::Test {
protected:
    ZMContext &Context() { return m_Engine.Context(); }
    ZM3dEntity *NewEntity(const char *iName) {
        // The cast is unchecked and rests on the class id creating a ZM3dEntity.
        return static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, iName));
    }
    // An entity that moved once, so that a restored state places it.
    ZM3dEntity *Target(const char *iName) {
        ZM3dEntity *entity = NewEntity(iName);
        // A new entity is world aligned, and a load without a file then leaves its matrix alone.
        // Tests that expect the stored matrix must therefore start from an entity that has moved.
        entity->SetPosition(1.0f, 1.0f, 1.0f);
        return entity;
    }
    // The caller owns the chunk that Save returns. A call such as Saved(x).get() inside an
    // argument list is valid, since the temporary lives until the end of the full expression, but
    // the pointer must not be kept beyond it.
    static std::unique_ptr<ZMStateChunk> Saved(ZMObject *iObject, ZMDWORD iFlags = kAll) {
        return std::unique_ptr<ZMStateChunk>(iObject->Save(nullptr, iFlags));
    }

    ZMTestRenderEngine m_Engine;
};

} // namespace

TEST_F(EntityPersistence, ARestoredStateKeepsMatrixFlagsParentAndPriority) {
    struct Case {
        const char *name;
        int priority;
        BOOL parented;
        float mirror;
    };
    // The cases vary three things: a priority of zero, above and below zero, with and without a
    // parent, and the sign of the matrix's determinant.
    const Case cases[] = {
        {"plain", 0, FALSE, 1.0f},
        {"prioritised child", 7, TRUE, 1.0f},
        {"negative priority", -30, FALSE, 1.0f},
        {"mirrored", 0, TRUE, -1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZM3dEntity *parent = NewEntity("Parent");
        parent->SetPosition(0.0f, 10.0f, 0.0f);
        ZM3dEntity *saved = NewEntity("Saved");
        // The world matrix is set before the parent, which stands at y = 10, and the same world
        // matrix is expected after the load. A reader that took the stored matrix as relative to
        // the parent would end at y = 6 instead of -4.
        saved->SetWorldMatrix(Placement(c.mirror));
        if (c.parented)
            saved->SetParent(parent);
        saved->SetZOrder(c.priority);
        // This value holds neither the ZORDERVALID nor the PARENTVALID bit, yet the loaded entity
        // must show each of them when it has a priority or a parent.
        saved->SetFlags(ZM_3DENTITY_PORTAL | ZM_3DENTITY_UPDATELASTFRAME | ZM_3DENTITY_IGNOREANIMATION);
        std::unique_ptr<ZMStateChunk> chunk = Saved(saved);
        ASSERT_EQ(chunk->GetChunkClassID(), ZMCID_3DENTITY);

        ZM3dEntity *loaded = Target("Loaded");
        EXPECT_EQ(loaded->Load(chunk.get(), nullptr), ZMERR_OK);
        EXPECT_TRUE(SameMatrix(loaded->GetWorldMatrix(), Placement(c.mirror)));
        EXPECT_EQ(loaded->GetParent(), c.parented ? parent : nullptr);
        EXPECT_EQ(loaded->GetZOrder(), c.priority);
        EXPECT_EQ(loaded->GetFlags() & ZM_3DENTITY_ZORDERVALID, c.priority ? ZM_3DENTITY_ZORDERVALID : 0u);
        EXPECT_EQ(loaded->GetFlags() & ZM_3DENTITY_PARENTVALID, c.parented ? ZM_3DENTITY_PARENTVALID : 0u);
        EXPECT_EQ(loaded->GetFlags() & (ZM_3DENTITY_PORTAL | ZM_3DENTITY_IGNOREANIMATION),
                  ZMDWORD(ZM_3DENTITY_PORTAL | ZM_3DENTITY_IGNOREANIMATION));
        EXPECT_EQ(loaded->GetFlags() & ZM_3DENTITY_UPDATELASTFRAME, 0u) << "never restored";
        // The flag must agree with the matrix: a determinant of -2 sets it, one of 2 leaves it
        // clear.
        EXPECT_EQ(loaded->GetMoveableFlags() & YX_MOVEABLE_INDIRECTMATRIX,
                  c.mirror < 0 ? YX_MOVEABLE_INDIRECTMATRIX : 0u);
        EXPECT_TRUE(loaded->GetMoveableFlags() & YX_MOVEABLE_VISIBLE);
        // The next case creates objects of the same names, so each case removes its own, the
        // possible children before the parent.
        for (ZM3dEntity *entity : {loaded, saved, parent})
            Context().DestroyObject(entity);
    }
}

TEST_F(EntityPersistence, APriorityOfZeroWritesNoPriority) {
    ZM3dEntity *first = NewEntity("First");
    // Setting zero explicitly must cost no more than having no priority, so the call is made
    // rather than left out.
    first->SetZOrder(0);
    ZM3dEntity *second = NewEntity("Second");
    second->SetZOrder(3);
    // Only the size outlives this statement; the chunk is freed at its end.
    const int zero = Saved(first)->GetDataSize();
    EXPECT_EQ(Saved(second)->GetDataSize(), zero + 4) << "one integer more";
}

TEST_F(EntityPersistence, MeshesAndTheCurrentMeshComeBack) {
    ZMMesh *a = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, "A"));
    ZMMesh *b = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, "B"));
    ZM3dEntity *saved = NewEntity("Saved");
    saved->AddMesh(a);
    // The second mesh is never added by AddMesh. The two meshes expected after the load show that
    // making it current also puts it in the list, behind the first.
    saved->SetCurrentMesh(b);
    ZM3dEntity *loaded = Target("Loaded");
    loaded->Load(Saved(saved).get(), nullptr);
    EXPECT_EQ(loaded->GetCurrentMesh(), b);
    // An assertion, because the index 1 read below needs two meshes.
    ASSERT_EQ(loaded->GetMeshCount(), 2);
    EXPECT_EQ(loaded->GetMesh(0), a);
    EXPECT_EQ(loaded->GetMesh(1), b);
}

// The chunk's class id tells which writer finished it. Without a file, the bit 0x800 alone leaves
// out the entity's own section, while 0x100000 alone is enough to write it.
TEST_F(EntityPersistence, WithoutAFileOrItsSaveFlagsOnlyTheBaseChunkIsWritten) {
    ZM3dEntity *entity = NewEntity("Entity");
    std::unique_ptr<ZMStateChunk> chunk = Saved(entity, 0x800);
    EXPECT_NE(chunk->GetChunkClassID(), ZMCID_3DENTITY);
    EXPECT_EQ(Saved(entity, 0x100000)->GetChunkClassID(), ZMCID_3DENTITY);
}

TEST_F(EntityPersistence, AWorldAlignedEntityRestoredWithoutAFileKeepsItsMatrix) {
    ZM3dEntity *saved = NewEntity("Saved");
    saved->SetWorldMatrix(Placement(1.0f));
    ZM3dEntity *aligned = NewEntity("Aligned");
    // The precondition of the test: a fresh entity that never moved carries the flag. Using Target
    // here would take the other path of the load.
    ASSERT_TRUE(aligned->GetMoveableFlags() & YX_MOVEABLE_WORLDALIGNED);
    aligned->Load(Saved(saved).get(), nullptr);
    YxMatrix identity;
    identity.SetIdentity();
    // The stored matrix moves by (3, -4, 5), so an identity here proves it was not applied.
    EXPECT_TRUE(SameMatrix(aligned->GetWorldMatrix(), identity)) << "its meshes carry its placement";
    EXPECT_TRUE(aligned->GetMoveableFlags() & YX_MOVEABLE_WORLDALIGNED);
}

TEST_F(EntityPersistence, TheZBufferOnlyAttributeKeepsItsFlagsThroughARestore) {
    ZMAttributeManager *attributes = Context().GetAttributeManager();
    // The type has to be registered before SetAttribute can use its index in the loop.
    const int type = attributes->RegisterAttributeType("ZBuffer Only", ZMGUID(), ZMCID_3DENTITY);
    ZM3dEntity *saved = NewEntity("Saved");
    std::unique_ptr<ZMStateChunk> chunk = Saved(saved);
    // The same chunk is loaded twice, so reading must not use it up.
    for (BOOL attribute : {FALSE, TRUE}) {
        SCOPED_TRACE(attribute ? "with the attribute" : "without");
        ZM3dEntity *entity = Target("Restored");
        if (attribute)
            entity->SetAttribute(type);
        // Both bits are set on the target just before the load, and the saved entity never had
        // them. Without the attribute the load must clear ZBUFONLY, with it the bit must remain.
        entity->ModifyMoveableFlags(YX_MOVEABLE_ZBUFONLY | YX_MOVEABLE_RENDERFIRST, 0);
        entity->Load(chunk.get(), nullptr);
        EXPECT_EQ((entity->GetMoveableFlags() & YX_MOVEABLE_ZBUFONLY) != 0, attribute != FALSE);
        Context().DestroyObject(entity);
    }
}

// Sections of earlier versions: a parent, flags and a whole matrix after one word.
TEST_F(EntityPersistence, TheOlderSectionsStillLoad) {
    ZM3dEntity *parent = NewEntity("Parent");
    const YxMatrix mirrored = Placement(-1.0f);
    // A chunk written by hand needs StartWrite first, then each identifier directly followed by
    // its data, and CloseChunk before it is loaded.
    ZMStateChunk chunk(ZMCID_3DENTITY, nullptr);
    chunk.StartWrite();
    chunk.WriteIdentifier(0x8000);
    chunk.WriteObject(parent);
    chunk.WriteIdentifier(0x10000);
    chunk.WriteDword(ZM_3DENTITY_FRAME);
    // The entity's flags come first and the moveable flags second. INDIRECTMATRIX is not among
    // those written, so finding it after the load shows that it comes from the mirrored matrix.
    chunk.WriteDword(YX_MOVEABLE_VISIBLE | YX_MOVEABLE_PICKABLE | YX_MOVEABLE_UPTODATE | 0x800000);
    chunk.WriteIdentifier(0x20000);
    chunk.WriteDword(0);
    chunk.WriteMatrix(mirrored);
    chunk.CloseChunk();

    ZM3dEntity *loaded = Target("Loaded");
    EXPECT_EQ(loaded->Load(&chunk, nullptr), ZMERR_OK);
    EXPECT_EQ(loaded->GetParent(), parent);
    // An exact comparison: in this section the stored flags stand as written, so PARENTVALID is
    // absent although a parent was restored.
    EXPECT_EQ(loaded->GetFlags(), ZMDWORD(ZM_3DENTITY_FRAME));
    EXPECT_TRUE(SameMatrix(loaded->GetWorldMatrix(), mirrored));
    EXPECT_TRUE(loaded->GetMoveableFlags() & YX_MOVEABLE_INDIRECTMATRIX);
    EXPECT_FALSE(loaded->GetMoveableFlags() & YX_MOVEABLE_DONTUPDATEFROMPARENT) << "masked out";

    // A closed chunk without any section. It goes into the entity that just received a parent, so
    // the null parent below shows a reset and not merely an initial value.
    ZMStateChunk bare(ZMCID_3DENTITY, nullptr);
    bare.StartWrite();
    bare.CloseChunk();
    EXPECT_EQ(loaded->Load(&bare, nullptr), ZMERR_OK);
    EXPECT_EQ(loaded->GetParent(), nullptr) << "the parent is always set";
    EXPECT_EQ(loaded->Load(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
}

TEST_F(EntityPersistence, AReferenceToAnObjectOfAnotherClassIsNotTakenAsAParentOrMesh) {
    ZMObject *material = Context().CreateObject(ZMCID_MATERIAL, "Material");
    ZMStateChunk chunk(ZMCID_3DENTITY, nullptr);
    chunk.StartWrite();
    // This section holds the current mesh, then a counted sequence of meshes. The material is put
    // in both places, and as the parent in the next section.
    chunk.WriteIdentifier(0x4000);
    chunk.WriteObject(material);
    // The count announced here must match the number of WriteObjectSequence calls that follow.
    chunk.StartObjectIDSequence(1);
    chunk.WriteObjectSequence(material);
    chunk.WriteIdentifier(0x8000);
    chunk.WriteObject(material);
    chunk.CloseChunk();
    ZM3dEntity *loaded = Target("Loaded");
    loaded->Load(&chunk, nullptr);
    EXPECT_EQ(loaded->GetCurrentMesh(), nullptr);
    EXPECT_EQ(loaded->GetMeshCount(), 0);
    EXPECT_EQ(loaded->GetParent(), nullptr);
}

// The list read replaces what the entity held: each mesh once, in the order
// first met, without objects of another class.
TEST_F(EntityPersistence, AStoredMeshListKeepsEachMeshOnceInOrder) {
    ZMMesh *a = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, "A"));
    ZMMesh *b = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, "B"));
    ZMMesh *held = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, "Held"));
    ZMObject *material = Context().CreateObject(ZMCID_MATERIAL, "Material");
    // Read in order, a is taken, the second a dropped, b taken, the material dropped, and the last
    // a and b dropped, which leaves a, b.
    ZMObject *stored[] = {a, a, b, material, a, b};
    ZMStateChunk chunk(ZMCID_3DENTITY, nullptr);
    chunk.StartWrite();
    chunk.WriteIdentifier(0x4000);
    // The current mesh is written ahead of the list but must not move to its front: b is current
    // and still ends at index 1.
    chunk.WriteObject(b);
    chunk.StartObjectIDSequence(6);
    for (ZMObject *object : stored)
        chunk.WriteObjectSequence(object);
    chunk.CloseChunk();
    ZM3dEntity *loaded = Target("Loaded");
    // This mesh is in neither the list nor the current slot of the chunk, so the count of 2 also
    // shows that it was removed.
    loaded->AddMesh(held);
    loaded->Load(&chunk, nullptr);
    EXPECT_EQ(loaded->GetCurrentMesh(), b);
    ASSERT_EQ(loaded->GetMeshCount(), 2);
    EXPECT_EQ(loaded->GetMesh(0), a);
    EXPECT_EQ(loaded->GetMesh(1), b);
}

TEST_F(EntityPersistence, APortalBeingEditedLoadsWithAUnitBox) {
    ZM3dEntity *saved = NewEntity("Portal");
    saved->SetFlags(ZM_3DENTITY_PORTAL);
    std::unique_ptr<ZMStateChunk> chunk = Saved(saved);
    for (BOOL edited : {FALSE, TRUE}) {
        SCOPED_TRACE(edited ? "an interface object" : "a plain object");
        ZM3dEntity *loaded = Target("Loaded");
        // The flag must be on the target before the load, which is when the box is chosen. The
        // chunk itself is the same for both passes.
        if (edited)
            loaded->ModifyObjectFlags(ZM_OBJECT_INTERFACEOBJ, 0);
        loaded->Load(chunk.get(), nullptr);
        EXPECT_EQ((loaded->GetMoveableFlags() & YX_MOVEABLE_USERBOX) != 0, edited != FALSE);
        if (edited) {
            // The box runs from -1 to 1. The reference belongs to the entity, so it is used before
            // the entity is destroyed.
            const YxBbox &box = loaded->GetBoundingBox(TRUE);
            EXPECT_EQ(box.Min.x, -1.0f);
            EXPECT_EQ(box.Max.z, 1.0f);
        }
        Context().DestroyObject(loaded);
    }
}

TEST_F(EntityPersistence, PreSaveAddsTheMeshesAndWithItsFlagTheChildren) {
    ZMTestFileLink link;
    ZMMesh *mesh = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, "Mesh"));
    ZM3dEntity *entity = NewEntity("Entity");
    entity->SetCurrentMesh(mesh);
    ZM3dEntity *child = NewEntity("Child");
    child->SetParent(entity);
    for (ZMDWORD flags : {0u, 0x40000u}) {
        // A new file for each pass keeps the objects recorded with one set of flags out of the
        // next count.
        ZMTestFile file;
        entity->PreSave(file.AsFile(), flags);
        auto saved = [&](ZMObject *iObject) {
            // Exactly one entry is wanted, so an object recorded twice fails as well as one left
            // out.
            return std::count(file.savedObjects.begin(), file.savedObjects.end(), iObject) == 1;
        };
        EXPECT_TRUE(saved(mesh)) << flags;
        EXPECT_EQ(saved(child), flags != 0) << flags;
    }
}
