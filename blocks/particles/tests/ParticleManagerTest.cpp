/*
 * Checks the manager's records: its list of emitters, the particle statistic, the display setting
 * and the life of the icon meshes. Emitters are created from a block's GUID and stay in the list
 * until DestroyEmitter removes them. Icon meshes follow the attributes instead: the first carrier
 * causes the build, further carriers share the mesh and the last one to go takes it away. The
 * tests look at the results from outside as well, by searching the context for live meshes,
 * reading behaviour locals and saving and reloading a carrier.
 */
#include "blocks/particles/tests/ParticleFixture.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMObjectArray.h"
#include "engine/core/ZMVariableManager.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "platform/testing/ScratchFolder.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class ParticleManagerTest : public ParticleFixture {
protected:
    // The live meshes of that name.
    int MeshesNamed(const char *iName) {
        int count = 0;
        const XObjectPointerArray &meshes = Context().GetObjectListByType(ZMCID_MESH, TRUE);
        // A mesh may have no name, and the name is tested first because strcmp must not be given
        // null.
        for (int i = 0; i < meshes.Size(); ++i)
            count += meshes[i]->GetName() && std::strcmp(meshes[i]->GetName(), iName) == 0;
        return count;
    }
    int Attribute(ParticleAttribute iAttribute) { return Manager()->GetAttributeType(iAttribute); }
};

TEST_F(ParticleManagerTest, EachBlockGetsItsEmitterClassWithItsShapeMesh) {
    ZM3dEntity *owner = Frame("Owner");
    // The class test is a function pointer per row, which works because the lambdas capture
    // nothing. A shape of -1 marks the emitters without a shape mesh, for objects and curves.
    const struct {
        ZMGUID block;
        bool (*isClass)(ParticleEmitter *);
        int shape;
        const char *mesh;
    } rows[] = {
        {POINT_SYSTEM_GUID, [](ParticleEmitter *e) { return dynamic_cast<PointEmitter *>(e) != nullptr; },
         PM_POINTEMITTER, "Point Mesh"},
        {LINEAR_SYSTEM_GUID, [](ParticleEmitter *e) { return dynamic_cast<LinearEmitter *>(e) != nullptr; },
         PM_LINEAREMITTER, "Linear Mesh"},
        {PLANAR_SYSTEM_GUID, [](ParticleEmitter *e) { return dynamic_cast<PlanarEmitter *>(e) != nullptr; },
         PM_PLANAREMITTER, "Planar Mesh"},
        {CUBIC_SYSTEM_GUID, [](ParticleEmitter *e) { return dynamic_cast<CubicEmitter *>(e) != nullptr; },
         PM_CUBICEMITTER, "Cubic Mesh"},
        {DISC_SYSTEM_GUID, [](ParticleEmitter *e) { return dynamic_cast<DiscEmitter *>(e) != nullptr; },
         PM_DISCEMITTER, "Disc Mesh"},
        {OBJECT_SYSTEM_GUID, [](ParticleEmitter *e) { return dynamic_cast<ObjectEmitter *>(e) != nullptr; },
         -1, nullptr},
        {CURVE_SYSTEM_GUID, [](ParticleEmitter *e) { return dynamic_cast<CurveEmitter *>(e) != nullptr; }, -1,
         nullptr},
        {CYLINDRICAL_SYSTEM_GUID,
         [](ParticleEmitter *e) { return dynamic_cast<CylindricalEmitter *>(e) != nullptr; },
         PM_CYLINDRICALEMITTER, "Cylinder Mesh"},
        {SPHERICAL_SYSTEM_GUID,
         [](ParticleEmitter *e) { return dynamic_cast<SphericalEmitter *>(e) != nullptr; },
         PM_SPHERICALEMITTER, "Spherical Mesh"},
    };
    int appended = 0;
    for (const auto &row : rows) {
        ParticleEmitter *emitter = Manager()->CreateEmitter(row.block, owner->GetID());
        ASSERT_NE(emitter, nullptr);
        // Counted before the checks so that the rows that continue early are included. The newest
        // emitter is therefore at index appended - 1.
        ++appended;
        EXPECT_TRUE(row.isClass(emitter)) << appended;
        EXPECT_EQ(emitter->GetManager(), Manager());
        EXPECT_EQ(emitter->GetOwner(), owner->GetID());
        EXPECT_EQ(Manager()->GetEmitter(appended - 1), emitter);
        // An ID of 0 means no mesh. These rows must skip the cast below, since -1 names no
        // ParticleMesh.
        if (row.shape < 0) {
            EXPECT_EQ(emitter->GetShapeMesh(), 0u) << appended;
            continue;
        }
        EXPECT_EQ(emitter->GetShapeMesh(), Manager()->GetMeshId(static_cast<ParticleMesh>(row.shape)));
        ZMObject *mesh = Context().GetObject(emitter->GetShapeMesh());
        ASSERT_NE(mesh, nullptr) << row.mesh;
        EXPECT_STREQ(mesh->GetName(), row.mesh);
    }
    // Neither an unknown GUID nor the manager's own makes an emitter. Both calls return null and
    // must leave the list as it was.
    EXPECT_EQ(Manager()->CreateEmitter(ZMGUID(0x506B40F7, 0x30852E47), owner->GetID()), nullptr);
    EXPECT_EQ(Manager()->CreateEmitter(PARTICLE_MANAGER_GUID, owner->GetID()), nullptr);
    EXPECT_EQ(Manager()->GetEmitterCount(), appended) << "an unknown block appends nothing";
    ParticleEmitter *second = Manager()->CreateEmitter(POINT_SYSTEM_GUID, owner->GetID());
    EXPECT_EQ(second->GetShapeMesh(), Manager()->GetEmitter(0)->GetShapeMesh()) << "a shape is built once";
    EXPECT_EQ(MeshesNamed("Point Mesh"), 1);
    EXPECT_EQ(MeshesNamed("Cylinder Mesh"), 1) << "the deflector's mesh of that name is not built";
    // Removing an emitter shortens the list and moves the rest forward, so the loop takes the
    // first one until none is left. An index counting up would skip every second emitter.
    while (Manager()->GetEmitterCount() > 0)
        Manager()->DestroyEmitter(Manager()->GetEmitter(0));
}

TEST_F(ParticleManagerTest, DestroyingAnEmitterKeepsTheOrderOfTheOthers) {
    ZM3dEntity *owner = Frame("Owner");
    ParticleEmitter *emitters[4];
    for (ParticleEmitter *&emitter : emitters)
        emitter = Manager()->CreateEmitter(CUBIC_SYSTEM_GUID, owner->GetID());
    // Taking out index 1 of 0, 1, 2, 3 must leave 0, 2, 3. Filling the gap with the last emitter
    // would give 0, 3, 2 and fail below.
    Manager()->DestroyEmitter(emitters[1]);
    ASSERT_EQ(Manager()->GetEmitterCount(), 3);
    EXPECT_EQ(Manager()->GetEmitter(0), emitters[0]);
    EXPECT_EQ(Manager()->GetEmitter(1), emitters[2]);
    EXPECT_EQ(Manager()->GetEmitter(2), emitters[3]);
    // Null is accepted and changes nothing.
    Manager()->DestroyEmitter(nullptr);
    EXPECT_EQ(Manager()->GetEmitterCount(), 3);
    for (ParticleEmitter *emitter : {emitters[0], emitters[2], emitters[3]})
        Manager()->DestroyEmitter(emitter);
    EXPECT_EQ(Manager()->GetEmitterCount(), 0);
}

TEST_F(ParticleManagerTest, TheParticleCountIsTheSumOfTheLiveParticlesAfterEachFrame) {
    ParticleEmitter *point = System(POINT_SYSTEM_GUID, Frame("A"));
    ParticleEmitter *disc = System(DISC_SYSTEM_GUID, Frame("B", YxVector(5, 0, 0)));
    ZMFrameLoop loop(Context(), m_Kit.Clock());
    int sum = 0;
    for (int frame = 0; frame < 4; ++frame) {
        // The point system emits in every frame and the disc only in frames 1 and 3, so the two
        // contribute different amounts to the sum.
        point->Emit();
        if (frame % 2)
            disc->Emit();
        loop.Run(1);
        // Starts at a value that no sum can have, so a statistic that is missing or never written
        // fails even while no particle lives.
        int count = -1;
        Context().GetVariableManager()->GetValue("Statistics/Particles Count", count);
        sum = point->GetLiveCount() + disc->GetLiveCount();
        EXPECT_EQ(count, sum) << frame;
    }
    // Shows that the disc has live particles at the end. Without this the sums above would also
    // match if only one emitter were counted.
    EXPECT_GT(sum, point->GetLiveCount());
    Manager()->DestroyEmitter(point);
    Manager()->DestroyEmitter(disc);
}

TEST_F(ParticleManagerTest, TheDisplaySettingIsWrittenIntoEveryParticleSystem) {
    ZM3dEntity *owner = Frame("Owner");
    ZMBehavior *first = SystemBehavior(POINT_SYSTEM_GUID, owner);
    ZMBehavior *second = SystemBehavior(SPHERICAL_SYSTEM_GUID, owner);
    // A behaviour whose GUID belongs to no particle system, which the manager has to pass over.
    ZMBehavior *other = SystemBehavior(ZMGUID(1, 2), owner);
    for (BOOL flag : {FALSE, TRUE}) {
        Manager()->SetInteractorsDisplay(flag);
        EXPECT_EQ(Manager()->GetInteractorsDisplay(), flag);
        for (ZMBehavior *system : {first, second}) {
            // Preset to the opposite of what is expected, so a read that fails cannot look like a
            // success.
            BOOL value = !flag;
            system->GetLocalParameterValue(kDisplaySetting, &value);
            EXPECT_EQ(value, flag);
        }
        // The local holds TRUE from the start, so the pass with FALSE is the telling one: a
        // manager that wrote into every behaviour would turn it FALSE there. In the pass with TRUE
        // both outcomes look alike.
        BOOL untouched = FALSE;
        other->GetLocalParameterValue(kDisplaySetting, &untouched);
        EXPECT_EQ(untouched, TRUE) << "another block keeps its local";
    }
}

TEST_F(ParticleManagerTest, AVortexOnTwoFramesSharesOneMeshThatGoesWithTheLastCarrier) {
    ZM3dEntity *frames[] = {Frame("A"), Frame("B")};
    for (ZM3dEntity *frame : frames)
        ASSERT_EQ(frame->SetAttribute(Attribute(PA_VORTEX)), 1);
    const ZM_ID mesh = Manager()->GetMeshId(PM_VORTEX);
    ASSERT_NE(mesh, 0u);
    EXPECT_EQ(MeshesNamed("Vortex Mesh"), 1);
    // Both frames must show the very mesh the manager has on record, not a copy, and each needs
    // its own callbacks.
    for (ZM3dEntity *frame : frames) {
        ASSERT_NE(frame->GetCurrentMesh(), nullptr);
        EXPECT_EQ(frame->GetCurrentMesh()->GetID(), mesh);
        ASSERT_NE(frame->GetCallBacks(), nullptr);
    }
    // The mesh leaves this frame at once but lives on as long as another carrier uses it. Removing
    // the second attribute destroys it and resets the record to 0, so that a later carrier gets a
    // new mesh and not a stale ID.
    frames[0]->RemoveAttribute(Attribute(PA_VORTEX));
    EXPECT_EQ(frames[0]->GetMeshCount(), 0);
    EXPECT_NE(Context().GetObject(mesh), nullptr) << "the other frame still carries it";
    frames[1]->RemoveAttribute(Attribute(PA_VORTEX));
    EXPECT_EQ(Context().GetObject(mesh), nullptr);
    EXPECT_EQ(Manager()->GetMeshId(PM_VORTEX), 0u);
    ASSERT_EQ(frames[0]->SetAttribute(Attribute(PA_VORTEX)), 1);
    EXPECT_NE(Manager()->GetMeshId(PM_VORTEX), 0u) << "built anew";
    EXPECT_EQ(MeshesNamed("Vortex Mesh"), 1);
}

TEST_F(ParticleManagerTest, InteractorsWithIconsGoOnFramesOnly) {
    ZM3dEntity *entity = m_Kit.MakeEntity("Plain");
    // The result of this call is not looked at; what counts is that the attribute is gone
    // afterwards and that no mesh was built for it.
    entity->SetAttribute(Attribute(PA_MAGNET));
    EXPECT_FALSE(entity->HasAttribute(Attribute(PA_MAGNET)));
    EXPECT_EQ(Manager()->GetMeshId(PM_MAGNET), 0u);
    EXPECT_EQ(entity->GetMeshCount(), 0);
    EXPECT_EQ(entity->SetAttribute(Attribute(PA_GRAVITY)), 1) << "an interactor without icon stays anywhere";
    EXPECT_TRUE(entity->HasAttribute(Attribute(PA_GRAVITY)));
}

TEST_F(ParticleManagerTest, ASavedCompositionHoldsNoIconAndTheCarriersShowThemAgain) {
    ZM3dEntity *frame = Frame("Carrier");
    // Two attributes with icons on one frame give two meshes, which is the count expected after
    // the save and again after the load.
    ASSERT_EQ(frame->SetAttribute(Attribute(PA_BOXDEFLECTOR)), 1);
    ASSERT_EQ(frame->SetAttribute(Attribute(PA_TUNNEL)), 1);
    ScratchFolder folder;
    const std::string path = folder / "icons.zmo";
    ZMObjectArray objects;
    objects.AppendObject(frame);
    ASSERT_EQ(Context().Save(path.c_str(), &objects, 0), ZMERR_OK);
    // Saving takes the icons off the frame for a while, so the frame has to be looked at again
    // once the file is written.
    EXPECT_EQ(frame->GetMeshCount(), 2) << "attached again after the save";
    EXPECT_NE(frame->GetCallBacks(), nullptr);

    std::ifstream file(path, std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function and not a vector.
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    ZMObjectArray loaded;
    ASSERT_EQ(Context().LoadFromMemory(static_cast<int>(bytes.size()), bytes.data(), &loaded, 0), ZMERR_OK);
    ZM3dEntity *copy = nullptr;
    // No loaded object may be a mesh, which proves that the file holds no icon. The same pass
    // finds the copy of the frame.
    for (int i = 0; i < loaded.Size(); ++i) {
        ZMObject *object = Context().GetObject(loaded.GetIdAtPosition(i));
        EXPECT_FALSE(ZMIsChildClassOf(object, ZMCID_MESH)) << object->GetName();
        if (ZMIsChildClassOf(object, ZMCID_3DENTITY))
            copy = static_cast<ZM3dEntity *>(object);
    }
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->HasAttribute(Attribute(PA_BOXDEFLECTOR)));
    // The original frame is still in the context, so the copy has to share its meshes. A second
    // build would make these counts 2.
    EXPECT_EQ(MeshesNamed("DBox Mesh"), 1);
    EXPECT_EQ(MeshesNamed("Tunnel Mesh"), 1);
    ASSERT_EQ(copy->GetMeshCount(), 2) << "the loaded carrier shows the icons it was given while loading";
    for (int i = 0; i < copy->GetMeshCount(); ++i)
        EXPECT_EQ(copy->GetMesh(i)->GetObjectFlags() & 0x23, 0x23u);
}

TEST_F(ParticleManagerTest, ClearingForgetsTheGeneratedMeshes) {
    Frame("Carrier")->SetAttribute(Attribute(PA_LOCALWIND));
    const ZM_ID mesh = Manager()->GetMeshId(PM_LOCALWIND);
    ASSERT_NE(mesh, 0u);
    // Set to TRUE first so that the return to FALSE after clearing can be seen.
    Manager()->SetInteractorsDisplay(TRUE);
    // Called directly, with the carrier still in the scene. The mesh has to be destroyed and its
    // record emptied even though no attribute was removed.
    EXPECT_EQ(Manager()->PostClearAll(), ZMERR_OK);
    EXPECT_EQ(Manager()->GetMeshId(PM_LOCALWIND), 0u);
    EXPECT_EQ(Context().GetObject(mesh), nullptr);
    EXPECT_FALSE(Manager()->GetInteractorsDisplay());
}

} // namespace
