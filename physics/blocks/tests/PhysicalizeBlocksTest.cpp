// "Physicalize" and "UnPhysicalize": bodies made in a graph frame by frame,
// the ball radius, the failure, the callback that shapes the mesh inputs
// and fills them on attach, and pins a composition got wrong.

#include "PhysicsBlocksFixture.h"

#include "engine/core/ZMClassRegistry.h"

namespace {

// Bits of the block's options, which are its setting 2, so they combine with |. For example
// kAutoMassCenter | kUseConvexHull is 2 | 8 = 10, the value a block holds here once the mark 0x80,
// seen after the create callback, is cleared.
constexpr ZMDWORD kUseBall = 1;
constexpr ZMDWORD kAutoMassCenter = 2;
constexpr ZMDWORD kUseConvexHull = 8;
constexpr ZMDWORD kJustCreated = 0x80;

// Reads back what a run left behind: the size the kit gave the body, and the inputs that the
// settings callback shaped.
class Physicalize : public PhysicsBlocksFixture {
protected:
    double CoreSize(ZM3dEntity *iEntity) {
        PhysicsObject *record = Manager()->GetPhysicsObject(iEntity);
        // Stays -1 when the entity has no record or the world writes no size. As the tests expect
        // positive radii, a failed run shows up as a wrong size.
        double size = -1;
        if (record)
            Manager()->GetWorld()->GetCoreSize(record->m_Body, size);
        return size;
    }
    std::vector<std::string> MeshInputNames(ZMBehavior *iBlock) {
        std::vector<std::string> names;
        // Positions 0 to 10 hold the scalar inputs from "Fixed" to "Surface Name" whatever the
        // settings are, so the inputs that follow the settings begin at 11. An input that is not a
        // mesh is listed as ":Float".
        for (int i = 11; i < iBlock->GetInputParameterCount(); ++i) {
            ZMParameterIn *input = iBlock->GetInputParameter(i);
            names.push_back(std::string(input->GetName()) +
                            (input->GetGUID() == GUID_MESH ? ":Mesh" : ":Float"));
        }
        return names;
    }
};

TEST_F(Physicalize, InAGraphACubeBecomesABodyThatFallsAndOutFires) {
    ZM3dEntity *cube = Cube("Cube", YxVector(0, 5, 0));
    ZMBlockGraph graph(Context());
    ZMBehavior *block = graph.AddBlock("Physicalize", cube);
    BuildPins(block, PhysicalizePins());
    graph.Mirror(block);
    graph.SetObject(block, 11, cube->GetCurrentMesh());
    graph.SetText(block, 10, "Cube_Surface");
    graph.AttachTo(m_Kit.MakeObject("Owner"));
    m_Loop.Watch(graph);
    graph.Activate();
    m_Loop.Run(2);
    EXPECT_EQ(m_Loop.LastResult(block), 0);
    // The records of all frames run so far are searched, so the test does not depend on which of
    // the two frames fired the output.
    bool fired = false;
    for (const ZMFrameRecord &record : m_Loop.Records())
        for (const std::string &name : record.fired)
            fired = fired || name == "Out";
    EXPECT_TRUE(fired);
    ASSERT_NE(Manager()->GetPhysicsObject(cube), nullptr);
    EXPECT_NE(Manager()->GetSurfaceEntry("Cube_Surface"), nullptr);
    m_Loop.Run(50);
    YxVector position;
    cube->GetPosition(&position);
    // About a second of free fall: 4.9 m, less the damping.
    EXPECT_LT(position.y, 2.0f);
    // From y = 5 an undamped fall of 4.9 m would end at 0.1, and damping can only leave the cube
    // higher, so 0 is a true lower bound.
    EXPECT_GT(position.y, 0.0f);
}

TEST_F(Physicalize, ABallRadiusOfZeroOrLessIsOneAndComesAfterTheLastConcaveMesh) {
    struct Case {
        float radius;
        int concave;
        double expected;
    };
    // A radius of 0 or -2 must give 1, while 0.25 is kept. The cases with two concave meshes prove
    // that the radius is read from its shifted position and not from a fixed one.
    const Case cases[] = {{0, 0, 1}, {-2, 0, 1}, {0.25f, 0, 0.25}, {0.25f, 2, 0.25}, {0, 2, 1}};
    int n = 0;
    for (const Case &c : cases) {
        ++n;
        // Each ball is placed 3 further along x, more than the diameter of 2 of the largest one,
        // so the bodies of earlier cases do not touch it.
        ZM3dEntity *ball = m_Kit.MakeEntity(("Ball " + std::to_string(n)).c_str(), YxVector(3.0f * n, 0, 0));
        ZMBehavior *block = OwnedBlock("Physicalize", PhysicalizePins(), ball);
        // The options are written quietly first, so that the one reaction to the next setting
        // already sees the ball bit and adds the radius input.
        SetSettingQuietly<ZMDWORD>(block, 2, kUseBall | kAutoMassCenter);
        ZMSetSetting(block, 1, c.concave);
        // One convex mesh stays at 11 and the concave ones follow it. With two of them at 12 and
        // 13 the radius is input 14, and the block has 15 inputs.
        const int radiusAt = 12 + c.concave;
        ASSERT_EQ(block->GetInputParameterCount(), radiusAt + 1);
        EXPECT_STREQ(block->GetInputParameter(radiusAt)->GetName(), "Ball Radius");
        Feed(block, radiusAt, c.radius);
        ASSERT_EQ(ZMRunBlock(block), 0) << c.radius << " " << c.concave;
        EXPECT_NEAR(CoreSize(ball), c.expected, 1e-6) << c.radius << " " << c.concave;
    }
}

TEST_F(Physicalize, WithoutAUsableMeshItSaysSoAndFailsWithoutOut) {
    ZM3dEntity *empty = m_Kit.MakeEntity("Hollow");
    ZMBehavior *block = NewBlock("Physicalize", PhysicalizePins(), empty);
    FeedText(block, 10, "Hollow_Surface");
    Context().ClearConsole();
    EXPECT_EQ(ZMRunBlock(block), 0xA000);
    EXPECT_TRUE(ZMTakeOutputs(block).empty());
    EXPECT_EQ(Console(),
              (std::vector<std::string>{"Object \"Hollow\" has no mesh",
                                        "Can't Physicallize \"Hollow\", try to use another topology"}));
    EXPECT_EQ(Manager()->GetPhysicsObject(empty), nullptr);

    // A block without a target fails with another code than an entity without a mesh, so the two
    // failures must stay distinguishable.
    ZMBehavior *untargeted = NewBlock("Physicalize", PhysicalizePins(), nullptr);
    EXPECT_EQ(ZMRunBlock(untargeted), 0xA004);
}

TEST_F(Physicalize, EditedSettingsReshapeTheMeshInputs) {
    ZMBehavior *block = OwnedBlock("Physicalize", PhysicalizePins());
    struct Case {
        int convex, concave;
        ZMDWORD options;
        std::vector<std::string> names;
    };
    // The order is convex, concave, then the radius. One block goes through all the cases, so
    // inputs must be removed as well as added: the first case leaves four, the second one, and {0,
    // 0, 0} none.
    const Case cases[] = {
        {2, 1, kUseBall, {"Convex 1:Mesh", "Convex 2:Mesh", "Concave 1:Mesh", "Ball Radius:Float"}},
        {1, 0, kUseConvexHull, {"Convex 1:Mesh"}},
        {0, 2, kUseBall, {"Concave 1:Mesh", "Concave 2:Mesh", "Ball Radius:Float"}},
        {0, 0, 0, {}},
        {3, 0, 0, {"Convex 1:Mesh", "Convex 2:Mesh", "Convex 3:Mesh"}},
    };
    for (const Case &c : cases) {
        SetSettingQuietly(block, 0, c.convex);
        SetSettingQuietly(block, 1, c.concave);
        ZMSetSetting(block, 2, c.options);
        EXPECT_EQ(MeshInputNames(block), c.names) << c.convex << " " << c.concave << " " << c.options;
    }
}

TEST_F(Physicalize, AttachFillsTheEmptyMeshAndTheSurfaceNameUnlessJustCreated) {
    // Made with the 3D object class because the attach callback fills the parameters for such an
    // owner; the plain owner at the end of the test gets nothing.
    auto *owner = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DOBJECT, "Crate"));
    YxBbox box;
    box.SetCorners(YxVector(-1, -1, -1), YxVector(1, 1, 1));
    owner->SetCurrentMesh(m_Kit.MakeBoxMesh("Crate Mesh", box));
    ZMBlockGraph graph(Context());
    ZMBehavior *block = graph.AddBlock("Physicalize", owner);
    BuildPins(block, PhysicalizePins());
    // Both inputs are given a source here, as the test empties and reads those sources directly
    // from now on.
    graph.SetObject(block, 11, nullptr);
    graph.SetText(block, 10, "");
    ZMParameter *mesh = block->GetInputParameter(11)->GetRealSource();
    ZMParameter *name = block->GetInputParameter(10)->GetRealSource();
    auto text = [&] { return std::string(static_cast<const char *>(name->GetReadDataPtr())); };

    graph.AttachTo(owner);
    // Attaching the graph may already have filled the mesh and the name. Both are emptied again so
    // that the callbacks sent by hand start from a known state.
    const ZM_ID none = 0;
    mesh->SetValue(&none, sizeof(none));
    name->SetStringValue("");
    // Made, then attached: the attach only clears the mark.
    EXPECT_EQ(graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_CREATE), 0);
    EXPECT_EQ(Setting<ZMDWORD>(block, 2) & kJustCreated, kJustCreated);
    graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_ATTACH);
    EXPECT_EQ(Setting<ZMDWORD>(block, 2), kAutoMassCenter | kUseConvexHull);
    EXPECT_EQ(mesh->GetValueObject(), nullptr) << "a block just created keeps its parameters";
    EXPECT_EQ(text(), "");

    // The mark is gone by now, so this second attach is the one that fills. The surface name comes
    // from the mesh "Crate Mesh" and not from the owner "Crate".
    graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_ATTACH);
    EXPECT_EQ(mesh->GetValueObject(), owner->GetCurrentMesh());
    EXPECT_EQ(text(), "Crate Mesh_Surface");
    // A mesh already there stays.
    ZMMesh *other = m_Kit.MakeBoxMesh("Other", YxBbox());
    const ZM_ID id = other->GetID();
    mesh->SetValue(&id, sizeof(id));
    graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_ATTACH);
    EXPECT_EQ(mesh->GetValueObject(), other);

    // NewBlock puts the block in no graph, so the callback has no owner to find.
    ZMBehavior *orphan = NewBlock("Physicalize", PhysicalizePins(), nullptr);
    EXPECT_EQ(orphan->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_ATTACH), 0xA004) << "no owner";
    // An owner that is not a 3D object gets nothing.
    ZMBehavior *plain = OwnedBlock("Physicalize", PhysicalizePins());
    ZMParameterIn *otherMesh = plain->GetInputParameter(11);
    EXPECT_EQ(plain->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_ATTACH), 0);
    EXPECT_EQ(otherMesh->GetDirectSource(), nullptr);
}

TEST_F(Physicalize, PinsOfOtherTypesOrMissingAndCountsBeyondThePinsKeepTheFallbacks) {
    // The composition holds "Mass" as a text and the options as a float, and
    // counts more meshes than there are inputs, or fewer than none.
    std::vector<PhysicsPin> pins = PhysicalizePins();
    // Both types are spoiled before the pins are made. Taken for a float, the text in pin 3 would
    // yield a mass made of its first characters; pin 11 as a float cannot name a mesh.
    pins[3].type = GUID_STRING;
    pins[11].type = GUID_FLOAT;
    ZM3dEntity *cube = Cube("Odd", YxVector(0, 0, 0));
    ZMBehavior *block = NewBlock("Physicalize", pins, cube);
    FeedText(block, 3, "a long text where a float was expected");
    // Written quietly, so the pins do not follow: the block counts a million convex meshes but has
    // one input for them, and must stop at its last input.
    SetSettingQuietly(block, 0, 1000000);
    SetSettingQuietly(block, 1, -5);
    FeedText(block, 10, "Odd_Surface");
    EXPECT_EQ(ZMRunBlock(block), 0xA000) << "no mesh at position 11";

    // Only "In", "Out", the target and the default settings: every pin read
    // falls back; no surface, a ball.
    ZMBehavior *bare = NewBlock("Physicalize", {}, cube);
    EXPECT_EQ(ZMRunBlock(bare), 0);
    PhysicsObject *record = Manager()->GetPhysicsObject(cube);
    ASSERT_NE(record, nullptr);
    // Starts at 0, so the expected mass of 1 has to come from the world, where the fallback for
    // the missing "Mass" input put it.
    double mass = 0;
    Manager()->GetWorld()->GetMass(record->m_Body, mass);
    EXPECT_DOUBLE_EQ(mass, 1.0);
    EXPECT_EQ(record->m_Surface, nullptr);
}

TEST_F(Physicalize, UnPhysicalizeTakesTheBodyOutAndAlwaysFiresOut) {
    ZM3dEntity *cube = Cube("Gone", YxVector(0, 0, 0));
    ASSERT_EQ(PhysicalizeWithBlock(cube), 0);
    ZMBehavior *block = NewBlock("UnPhysicalize", UnPhysicalizePins(), cube);
    // Both inputs are set: 0 removes silently, and 1 also destroys the surface, which is why its
    // entry is expected to be gone below.
    Feed<BOOL>(block, 0, TRUE);
    Feed<BOOL>(block, 1, TRUE);
    // Cleared once before three runs, so the final check that the console is empty covers the body
    // taken out, the second run and the missing target.
    Context().ClearConsole();
    EXPECT_EQ(ZMRunBlock(block), 0);
    EXPECT_EQ(ZMTakeOutputs(block), std::vector<int>{0});
    EXPECT_EQ(Manager()->GetPhysicsObject(cube), nullptr);
    EXPECT_EQ(Manager()->GetSurfaceEntry("Gone_Surface"), nullptr) << "the surface was destroyed too";
    // Not physicalized, or no target at all: nothing to do, no warning, "Out".
    EXPECT_EQ(ZMRunBlock(block), 0);
    EXPECT_EQ(ZMTakeOutputs(block), std::vector<int>{0});
    ZMBehavior *untargeted = NewBlock("UnPhysicalize", UnPhysicalizePins(), nullptr);
    EXPECT_EQ(ZMRunBlock(untargeted), 0);
    EXPECT_EQ(ZMTakeOutputs(untargeted), std::vector<int>{0});
    EXPECT_TRUE(Console().empty());
}

} // namespace
