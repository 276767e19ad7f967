/*
 * Checks the cloth simulation first on its own and then through the building block that drives it.
 * The direct tests build a small grid, step it in milliseconds and compare points and mesh with
 * values worked out by hand or by a second calculation. The block tests attach the block to an
 * entity, feed its settings and hang array, and follow the mesh on that entity through activation
 * and the life-cycle callbacks. Points are numbered row by row from the top left corner, which the
 * hanging tests rely on.
 */
#include "blocks/particles/Cloth.h"
#include "blocks/particles/ClothSystemBlock.h"
#include "blocks/particles/tests/ParticleFixture.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/core/ZMDataArray.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"
#include "foundation/testing/YxMathTestSupport.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace {

using mathtest::ScopedPath;

class ClothTest : public ParticleFixture {
protected:
    // A grid 10 by 10 units wide around the origin. Damping 1 and tightness 1 replace the defaults
    // so that no velocity is lost and a free fall can be predicted exactly; tests that want
    // damping set it afterwards.
    std::unique_ptr<Cloth> Make(const Yx2DVector &iResolution, ZMMaterial *iBack = nullptr) {
        auto cloth = std::make_unique<Cloth>(&Context());
        cloth->BuildGrid(iResolution, Yx2DVector(10, 10), Yx2DVector(1, 1), nullptr, iBack);
        cloth->SetTightness(1);
        cloth->SetDamping(1);
        return cloth;
    }
    ZMMaterial *Material(const char *iName) {
        return static_cast<ZMMaterial *>(Context().CreateObject(ZMCID_MATERIAL, iName));
    }
};

// How far each point fell since the grid was built, the same for all.
void ExpectFall(Cloth &iCloth, const YxVector *iStart, double iFall, const char *iCase) {
    for (int i = 0; i < iCloth.GetParticleCount(); ++i) {
        const YxVector &p = iCloth.GetParticle(i).position;
        EXPECT_NEAR(p.x, iStart[i].x, 1e-4) << iCase << " " << i;
        // The tolerance has a fixed part for small falls and a part that grows with the fall,
        // since float rounding grows with the distance covered.
        EXPECT_NEAR(p.y, iStart[i].y + iFall, 1e-4 + 1e-4 * std::fabs(iFall)) << iCase << " " << i;
    }
}

std::vector<YxVector> Positions(Cloth &iCloth) {
    std::vector<YxVector> positions;
    for (int i = 0; i < iCloth.GetParticleCount(); ++i)
        positions.push_back(iCloth.GetParticle(i).position);
    return positions;
}

// Two by two points make one cell. A back material doubles both vertices and faces, because the
// back needs its own set of points with the opposite winding.
TEST_F(ClothTest, AGridHasTwoFacesPerCellAndTwiceAsManyWithABackMaterial) {
    ZMMaterial *back = Material("Back");
    for (ZMMaterial *material : {static_cast<ZMMaterial *>(nullptr), back}) {
        std::unique_ptr<Cloth> cloth = Make(Yx2DVector(2, 2), material);
        ZMMesh *mesh = cloth->GetMesh();
        ASSERT_EQ(mesh->GetFaceCount(), material ? 4 : 2);
        ASSERT_EQ(mesh->GetVertexCount(), material ? 8 : 4);
        // The back faces repeat the front ones with 4 added to the indices and the order reversed:
        // 0, 1, 3 becomes 4, 7, 5, so they face the other way.
        const int expected[][3] = {{0, 1, 3}, {0, 3, 2}, {4, 7, 5}, {4, 6, 7}};
        for (int face = 0; face < mesh->GetFaceCount(); ++face) {
            int a, b, c;
            mesh->GetFaceVertexIndex(face, a, b, c);
            EXPECT_EQ(a, expected[face][0]);
            EXPECT_EQ(b, expected[face][1]);
            EXPECT_EQ(c, expected[face][2]);
            // Make passes no front material, so the first two faces have none and the back pair
            // carries the given one.
            EXPECT_EQ(mesh->GetFaceMaterial(face), face < 2 ? nullptr : back);
        }
        YxVector corner;
        mesh->GetVertexPosition(3, &corner);
        // Vertex 3 ends the second row. A size of 10 centred on the origin puts it at x 5 and y
        // -5, as rows run downwards.
        EXPECT_EQ(corner, YxVector(5, -5, 0));
    }
}

TEST_F(ClothTest, AGridBelowTwoPointsOrBeyondTheLimitIsRefusedAndNeverSteps) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The sizes cover one point along either axis, a fraction below 2, zero, a negative,
    // not-a-number and products that are too large. 65536 times 65536 is 2 to the power 32, which
    // would wrap to 0 in 32 bits and slip past a limit tested on the product.
    const Yx2DVector refused[] = {{1.0f, 30.0f}, {30.0f, 1.5f},        {0.0f, 0.0f}, {nan, 4.0f},
                                  {1e6f, 1e6f},  {65536.0f, 65536.0f}, {-3.0f, 5.0f}};
    for (const Yx2DVector &resolution : refused) {
        // Starts from a valid grid, so the refusal must also empty what was there before.
        std::unique_ptr<Cloth> cloth = Make(Yx2DVector(3, 3));
        EXPECT_FALSE(cloth->BuildGrid(resolution, Yx2DVector(10, 10), Yx2DVector(1, 1), nullptr, nullptr))
            << resolution.x << " " << resolution.y;
        EXPECT_EQ(cloth->GetParticleCount(), 0);
        EXPECT_EQ(cloth->GetMesh()->GetFaceCount(), 0);
        // Stepping the empty cloth must neither fail nor bring vertices back.
        cloth->Step(20);
        EXPECT_EQ(cloth->GetMesh()->GetVertexCount(), 0);
    }
}

TEST_F(ClothTest, ALongFrameIsCutAndSmoothedAndSplitIntoSubSteps) {
    const struct {
        float smoothed, frame, expected;
        // The Verlet velocity left by the sub-steps, as a sum of their squares.
        std::vector<double> subSteps;
    } cases[] = {{15, 100, 26.25f, {0.02625}}, {45, 45, 45, {0.030, 0.015}}, {15, 15, 15, {0.015}}};
    // The first case shows a frame of 100 after a smoothed time of 15 raising it to just 26.25,
    // which is run in one piece. In the second, 45 is run as 30 and then 15. The third is left as
    // it is.
    for (const auto &c : cases) {
        std::unique_ptr<Cloth> cloth = Make(Yx2DVector(3, 3));
        cloth->SetSmoothedFrameTime(c.smoothed);
        const std::vector<YxVector> start = Positions(*cloth);
        cloth->Step(c.frame);
        EXPECT_FLOAT_EQ(cloth->GetSmoothedFrameTime(), c.expected);
        double last = 0, fall = 0, velocity = 0;
        for (double dt : c.subSteps) {
            // Position Verlet keeps the velocity as a distance per step. For 30 and 15 ms it
            // becomes -0.00882 and then -0.011025, so the total fall is -0.019845.
            velocity += -9.8 * dt * dt;
            fall += velocity;
            last = velocity;
        }
        ExpectFall(*cloth, start.data(), fall, "fall");
        // Point 4 is the centre of the 3 by 3 grid. The difference of its two stored positions is
        // the velocity that the next step would start from, so it must match the last sub-step and
        // not the whole fall.
        const ClothParticle &p = cloth->GetParticle(4);
        EXPECT_NEAR(p.position.y - p.previousPosition.y, last, 1e-6) << c.frame;
    }
}

TEST_F(ClothTest, AFreeClothFallsByTheClosedFormOfVerlet) {
    std::unique_ptr<Cloth> cloth = Make(Yx2DVector(5, 4));
    const std::vector<YxVector> start = Positions(*cloth);
    const double step = 0.015;
    for (int n = 1; n <= 30; ++n) {
        cloth->Step(15);
        // From rest, step k moves the points by k times g dt², and the sum over n steps is n(n +
        // 1) / 2 times that. After two steps the factor is 3 and the fall 0.006615.
        ExpectFall(*cloth, start.data(), -9.8 * step * step * n * (n + 1) / 2, "free fall");
    }
}

TEST_F(ClothTest, AHungCornerStaysOnItsHangObjectInTheClothsFrame) {
    ZM3dEntity *entity = m_Kit.MakeEntity("Curtain", YxVector(10, 0, 0));
    ZM3dEntity *hook = m_Kit.MakeEntity("Hook", YxVector(11, 2, 3));
    std::unique_ptr<Cloth> cloth = Make(Yx2DVector(4, 4));
    cloth->SetEntity(entity);
    EXPECT_EQ(entity->GetCurrentMesh(), cloth->GetMesh());
    // Point 0 is the first corner and point 15 the opposite one in a 4 by 4 grid, the farthest
    // from the hook.
    cloth->GetParticle(0).hangObject = hook;
    const YxVector free = cloth->GetParticle(15).position;
    for (int i = 0; i < 20; ++i)
        cloth->Step(15);
    // The hook is at (11, 2, 3) in the world and the entity at (10, 0, 0), which leaves (1, 2, 3)
    // in the entity's frame, where the points are kept.
    EXPECT_EQ(cloth->GetParticle(0).position, YxVector(1, 2, 3));
    EXPECT_LT(cloth->GetParticle(15).position.y, free.y);
    // Letting go of the entity must also take the cloth's mesh off it.
    cloth->SetEntity(nullptr);
    EXPECT_EQ(entity->GetMeshCount(), 0);
}

TEST_F(ClothTest, TheVectorPassFollowsThePlainPass) {
    ZM3dEntity *left = m_Kit.MakeEntity("Left", YxVector(-5, 5, 0));
    ZM3dEntity *right = m_Kit.MakeEntity("Right", YxVector(6, 5, 1));
    std::vector<YxVector> results[2];
    // Both runs have the same set-up and steps and differ just in the path, so results[0] holds
    // the plain positions and results[1] the vector ones.
    for (bool sse : {false, true}) {
        ScopedPath path(sse);
        std::unique_ptr<Cloth> cloth = Make(Yx2DVector(30, 30));
        cloth->SetDamping(0.95f);
        cloth->SetIterations(2);
        cloth->GetParticle(0).hangObject = left;
        // Point 29 ends the first row at (5, 5, 0), so this hook pulls it by 1 in x and z, while
        // the left hook lies exactly on point 0. The uneven pull loads the constraints along all
        // axes.
        cloth->GetParticle(29).hangObject = right;
        for (int i = 0; i < 100; ++i)
            cloth->Step(16);
        results[sse] = Positions(*cloth);
    }
    double moved = 0;
    for (size_t i = 0; i < results[0].size(); ++i) {
        moved = std::max(moved, double(std::fabs(results[0][i].y - 5)));
        // The bound applies after 100 steps, so small differences between the two paths must not
        // build up either.
        for (int axis = 0; axis < 3; ++axis)
            ASSERT_NEAR(results[0][i][axis], results[1][i][axis], 1e-5) << i << " " << axis;
    }
    EXPECT_GT(moved, 1) << "the constraints had work to do";
}

class ClothSystemBlockTest : public ParticleFixture {};

TEST_F(ClothSystemBlockTest, TheBlockIsDeclaredAsTheLibrarysCloth) {
    const std::vector<std::string> names =
        ZMRegisteredBlockNames(ParticleSystems::RegisterBehaviorDeclarations);
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names.back(), "Cloth System") << "after the nine particle systems";
    ZMObjectDeclaration *declaration = ZMGetObjectDeclarationFromGuid(CLOTH_SYSTEM_GUID);
    ASSERT_NE(declaration, nullptr);
    EXPECT_STREQ(declaration->GetDescription(), "Creates a cloth system (spring & mass system).");
    EXPECT_STREQ(declaration->GetCategory(), "Particles/Cloth");
    EXPECT_EQ(declaration->GetCompatibleClassId(), ZMCID_3DENTITY);
    EXPECT_EQ(declaration->GetVersion(), 0x00010000u);
    ASSERT_EQ(declaration->GetManagerNeededCount(), 1);
    EXPECT_EQ(declaration->GetManagerNeeded(0), PARTICLE_MANAGER_GUID);
    ZMBehaviorPrototype *prototype = ZMGetPrototypeFromGuid(CLOTH_SYSTEM_GUID);
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->GetFlags(), 1u);
    EXPECT_EQ(prototype->GetBehaviorFlags(), 0x40000u);
    EXPECT_EQ(prototype->GetCallbackMask(), 0xFFFFFFFFu);
    // The lists give the inputs, the outputs, the input parameters with their defaults, the output
    // parameters, of which there are none, and the local ones. Order matters, because the tests
    // below address them by index. The nameless pointer at 0 holds the cloth, which puts the grid
    // resolution at 1.
    ZMExpectPrototypeLists(prototype, {"On", "Off"}, {"Exit On", "Exit Off"},
                           {{"Hang Array", GUID_DATAARRAY},
                            {"Material", GUID_MATERIAL},
                            {"Point Mass", GUID_FLOAT, "1"},
                            {"Damping", GUID_FLOAT, "0.95"},
                            {"Tightness", GUID_FLOAT, "1"},
                            {"Gravity", GUID_VECTOR, "0,-9.8,0"},
                            {"Iterations", GUID_INT, "1"}},
                           {},
                           {{nullptr, GUID_POINTER},
                            {"Grid Resolution", GUID_2DVECTOR, "30,30", true},
                            {"Grid Size", GUID_2DVECTOR, "10,10", true},
                            {"Grid Mapping", GUID_2DVECTOR, "10,10", true},
                            {"Back Material", GUID_MATERIAL, nullptr, true}},
                           "Cloth System");
}

TEST_F(ClothSystemBlockTest, TheBlockHangsItsClothOnItsTargetFromOnToOff) {
    ZM3dEntity *owner = m_Kit.MakeEntity("Curtain");
    ZM3dEntity *hook = m_Kit.MakeEntity("Hook", YxVector(3, 4, 0));
    ZMBlockGraph graph(Context(), "Cloth System");
    graph.AttachTo(owner);
    ZMBehavior *block = graph.Block();
    graph.SetSetting(block, 1, Yx2DVector(3, 3));

    auto *array = static_cast<ZMDataArray *>(Context().CreateObject(ZMCID_DATAARRAY, "Hangs"));
    array->InsertColumn(-1, ZMARRAYTYPE_OBJECT, "Object");
    array->InsertColumn(-1, ZMARRAYTYPE_PARAMETER, "UV", GUID_2DVECTOR);
    // Places on the grid, with 0 to 1 along each axis. The second lies outside on both, to show
    // that it is clamped and not dropped.
    const Yx2DVector corners[] = {{0, 0}, {7, -2}};
    for (const Yx2DVector &uv : corners) {
        const int row = array->GetRowCount();
        array->AddRow();
        array->SetElementObject(row, 0, hook);
        // The setter takes a pointer to non-const data, hence the cast.
        array->SetElementValue(row, 1, const_cast<Yx2DVector *>(&uv), sizeof(uv));
    }
    graph.SetObject(block, 0, array);
    auto *material = static_cast<ZMMaterial *>(Context().CreateObject(ZMCID_MATERIAL, "Velvet"));
    graph.SetObject(block, 1, material);

    EXPECT_EQ(graph.Frame({0}), std::vector<std::string>{"Exit On"});
    ZMMesh *mesh = owner->GetCurrentMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->GetName(), "ClothMesh");
    EXPECT_EQ(mesh->GetFaceMaterial(0), material);
    // Later frames run without an input. The block must keep simulating but fire no output, as
    // "Exit On" belongs to the activation.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(graph.Frame().empty());
    YxVector first, last, middle;
    mesh->GetVertexPosition(0, &first);
    mesh->GetVertexPosition(2, &last);
    // In a 3 by 3 grid vertex 4 is the centre, which starts at y 0, so a negative y means that it
    // has sunk.
    mesh->GetVertexPosition(4, &middle);
    EXPECT_EQ(first, YxVector(3, 4, 0)) << "(0, 0) hangs the first point";
    EXPECT_EQ(last, YxVector(3, 4, 0)) << "(7, -2) is clamped to (1, 0), the end of the first row";
    EXPECT_LT(middle.y, 0) << "the rest falls";
    EXPECT_EQ(graph.Frame({1}), std::vector<std::string>{"Exit Off"});
    EXPECT_EQ(ZMRunBlock(block, 1), 0) << "\"Off\" ends the block";
}

TEST_F(ClothSystemBlockTest, ALoadMakesANewClothWhateverTheLocalHeld) {
    ZM3dEntity *owner = m_Kit.MakeEntity("Curtain");
    ZMBlockGraph graph(Context(), "Cloth System");
    graph.AttachTo(owner);
    ZMBehavior *block = graph.Block();
    Cloth *created = nullptr;
    block->GetLocalParameterValue(0, &created);
    ASSERT_NE(created, nullptr);
    // An address that belongs to no object. Using it would crash, so the test passes only if the
    // block never follows the local's value.
    Cloth *const stale = reinterpret_cast<Cloth *>(static_cast<std::uintptr_t>(0xDEADBEE0u));
    block->SetLocalParameterValue(0, &stale, sizeof(stale));
    // The block's own cloth answers, not the bytes of the local.
    graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_SETTINGSEDITED);
    graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_DETACH);
    // The first cloth still exists after the detach and has released its entity; it is looked at
    // here, before the load replaces it.
    EXPECT_EQ(created->GetEntity(), nullptr);
    graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_LOAD);
    Cloth *loaded = nullptr;
    block->GetLocalParameterValue(0, &loaded);
    ASSERT_NE(loaded, stale);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetEntity(), owner);
    // The resolution was left at its default of 30 by 30, which gives 900 points.
    EXPECT_EQ(loaded->GetParticleCount(), 900);
    block->SetLocalParameterValue(0, &stale, sizeof(stale));
    graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_DELETE);
    Cloth *none = stale;
    block->GetLocalParameterValue(0, &none);
    EXPECT_EQ(none, nullptr) << "the block's cloth is gone, the stale address untouched";
}

TEST_F(ClothSystemBlockTest, AHangArrayOfOtherColumnTypesHangsNothing) {
    ZM3dEntity *owner = m_Kit.MakeEntity("Curtain");
    ZM3dEntity *hook = m_Kit.MakeEntity("Hook", YxVector(3, 4, 0));
    ZMBlockGraph graph(Context(), "Cloth System");
    graph.AttachTo(owner);
    ZMBehavior *block = graph.Block();
    graph.SetSetting(block, 1, Yx2DVector(3, 3));
    auto *array = static_cast<ZMDataArray *>(Context().CreateObject(ZMCID_DATAARRAY, "Hangs"));
    array->InsertColumn(-1, ZMARRAYTYPE_OBJECT, "Object");
    // A 3D vector where the block expects a 2D one. The row is otherwise usable, with a real hook
    // as its object.
    array->InsertColumn(-1, ZMARRAYTYPE_PARAMETER, "Where", GUID_VECTOR);
    array->AddRow();
    array->SetElementObject(0, 0, hook);
    graph.SetObject(block, 0, array);
    graph.Frame({0});
    graph.Frame();
    YxVector first;
    owner->GetCurrentMesh()->GetVertexPosition(0, &first);
    // Vertex 0 is the point that a (0, 0) row hangs in the test above; here it must not have
    // reached the hook.
    EXPECT_NE(first, YxVector(3, 4, 0));
}

} // namespace
