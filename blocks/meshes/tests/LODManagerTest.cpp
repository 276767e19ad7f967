// The level-of-detail manager on the recording render context: its
// registration, the measure and the factors against their formulas, the
// mesh choice with its hysteresis, fading over frames with everything put
// back, and the way playing, pausing and resetting switch it.

#include "blocks/meshes/tests/MeshesFixture.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterTypes.h"
#include "engine/core/ZMAttributeManager.h"
#include "render/engine/ZMMaterial.h"
#include "render/entities/ZMCharacter.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

using Measures = std::vector<double>;

// What the drawing of an entity sees, noted by a callback that runs after
// the manager's.
struct Seen {
    ZMMesh *mesh = nullptr;
    // A value no real alpha has, so a callback that never ran cannot pass for a drawn entity.
    float alpha = -1;
    YXBLEND_MODE source = YXBLEND_ZERO;
    YXBLEND_MODE destination = YXBLEND_ZERO;
    BOOL blending = FALSE;
    DWORD vertex = 0;
    // A null mesh can mean hidden or never drawn; the count tells the two apart.
    int draws = 0;
};

// Attached as a pre-render callback, so it samples the entity between the manager's change and its
// restore. The cast to ZM3dEntity holds because Spy attaches it to such entities.
void NoteDrawing(ZMRenderContext *, ZMRenderObject *iEntity, void *iSeen) {
    auto *seen = static_cast<Seen *>(iSeen);
    auto *entity = static_cast<ZM3dEntity *>(iEntity);
    seen->mesh = entity->GetCurrentMesh();
    ++seen->draws;
    // A hidden entity has no mesh to ask for a material. The material fields then keep what the
    // previous draw left in them, so after such a draw just mesh and draws are meaningful.
    if (!seen->mesh)
        return;
    ZMMaterial *material = seen->mesh->GetMaterial(0);
    seen->alpha = material->GetDiffuse().a;
    seen->source = material->GetSourceBlend();
    seen->destination = material->GetDestBlend();
    seen->blending = material->AlphaBlendEnabled();
    seen->vertex = seen->mesh->GetVertexColor(0);
}

// A copy by value of everything fading may touch: the first material's diffuse colour and blend
// state, and the colour of every vertex. It stays unchanged while the manager alters the mesh.
struct MaterialState {
    YxColor diffuse;
    YXBLEND_MODE source;
    YXBLEND_MODE destination;
    BOOL blending;
    std::vector<DWORD> colors;
};

// Reads material 0, so the mesh must have one.
MaterialState StateOf(ZMMesh *iMesh) {
    ZMMaterial *material = iMesh->GetMaterial(0);
    MaterialState state{material->GetDiffuse(),
                        material->GetSourceBlend(),
                        material->GetDestBlend(),
                        material->AlphaBlendEnabled(),
                        {}};
    for (int i = 0; i < iMesh->GetVertexCount(); ++i)
        state.colors.push_back(iMesh->GetVertexColor(i));
    return state;
}

// Takes the state before first and the state after second. Floats are compared exactly, because a
// restore has to put back the saved values and not compute them again.
void ExpectSameState(const MaterialState &iBefore, const MaterialState &iAfter, const char *iWhat) {
    EXPECT_EQ(iAfter.diffuse.r, iBefore.diffuse.r) << iWhat;
    EXPECT_EQ(iAfter.diffuse.a, iBefore.diffuse.a) << iWhat;
    EXPECT_EQ(iAfter.source, iBefore.source) << iWhat;
    EXPECT_EQ(iAfter.destination, iBefore.destination) << iWhat;
    EXPECT_EQ(iAfter.blending, iBefore.blending) << iWhat;
    EXPECT_EQ(iAfter.colors, iBefore.colors) << iWhat;
}

// The tests work at three levels: Draw() for the whole path through the callbacks, ApplyLOD() with
// chosen factors to leave the measure out, and the static callbacks called by hand to get orders
// that a normal frame does not produce.
class LODManagerTest : public MeshesFixture {
protected:
    // A mesh of its own material in a state of its own.
    ZMMesh *PaintedBox(const char *iName, float iAlpha, YXBLEND_MODE iSource, YXBLEND_MODE iDestination,
                       BOOL iBlending, DWORD iColor) {
        // Each painted box gets its own alpha, blend modes and vertex colour, so that state
        // restored to the wrong mesh is noticed.
        ZMMesh *mesh = Box(iName, 1, iColor);
        ZMMaterial *material = mesh->GetMaterial(0);
        material->SetDiffuse(YxColor(0.25f, 0.5f, 0.75f, iAlpha));
        material->SetSourceBlend(iSource);
        material->SetDestBlend(iDestination);
        material->EnableAlphaBlend(iBlending);
        return mesh;
    }
    // Call it after LODEntity has attached the manager's callback, or the spy would see the entity
    // before it is changed. The callback gets the address of oSeen, so the record must live as
    // long as entities are drawn.
    void Spy(ZM3dEntity *iEntity, Seen &oSeen) { iEntity->AttachPreRenderCallBack(NoteDrawing, &oSeen); }
    // The three-mesh entity of the hysteresis cases, its finest mesh current.
    ZM3dEntity *MultiMesh(const char *iName, const YxVector &iPosition = YxVector(0, 0, 10)) {
        // The meshes are added as 1000, 100 and 500 faces, out of order on purpose for the cases:
        // the choice has to go by face count and not by position in the list.
        ZMMesh *finest = FacesMesh("1000", 1000);
        ZM3dEntity *entity = LODEntity(iName, iPosition, finest, LOD_MULTIPLEMESHES);
        m_Coarse = FacesMesh("100", 100);
        m_Middle = FacesMesh("500", 500);
        entity->AddMesh(m_Coarse);
        entity->AddMesh(m_Middle);
        entity->SetCurrentMesh(finest, FALSE);
        m_Finest = finest;
        return entity;
    }
    // Set by the latest MultiMesh() call and null before it; the tests use them to name the
    // expected mesh.
    ZMMesh *m_Coarse = nullptr;
    ZMMesh *m_Middle = nullptr;
    ZMMesh *m_Finest = nullptr;
};

TEST_F(LODManagerTest, TheManagerRegistersItsTypeAttributeAndCallbacksAndStartsActive) {
    ASSERT_NE(Manager(), nullptr);
    EXPECT_STREQ(Manager()->GetName(), "LOD (Level Of Detail)");
    EXPECT_EQ(Manager()->GetValidFunctionsMask(), 0x004203E9u);
    const ZMParameterTypeDesc *type =
        Context().GetParameterManager()->GetParameterTypeDescriptionByGuid(LOD_OPTIONS_GUID);
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->m_TypeName.CStr(), "LOD Options");
    // One 32-bit word of flags and six floats: 7 * 4 = 28 bytes.
    EXPECT_EQ(type->m_DefaultSize, 28);

    ZMAttributeManager *attributes = Context().GetAttributeManager();
    const int attribute = attributes->GetAttributeTypeByName("LOD Object");
    // The lookups below take this index, so a negative one, meaning no such type, must end the
    // test here.
    ASSERT_GE(attribute, 0);
    EXPECT_EQ(Manager()->GetAttributeType(), attribute);
    EXPECT_EQ(attributes->GetAttributeParameterGUID(attribute), LOD_OPTIONS_GUID);
    EXPECT_EQ(attributes->GetAttributeCompatibleClassId(attribute), ZM_CLASSID(ZMCID_3DENTITY));
    EXPECT_EQ(attributes->GetAttributeFlags(attribute), 0x20u);
    EXPECT_STREQ(attributes->GetAttributeCategoryName(attribute), "LOD (Level Of Detail)");
    EXPECT_TRUE(Manager()->IsActive()) << "the kit plays right after its reset";
    EXPECT_EQ(Manager()->GetGlobalLODFactor(), 1.0f);

    ZM3dEntity *entity = LODEntity("Object", YxVector(0, 0, 10), Box("Box"));
    const LODOptions *options = Manager()->GetOptions(entity);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->screenMag, 0.4f);
    EXPECT_EQ(options->facesMin, 0.02f);
    EXPECT_EQ(options->screenAlphaMin, 0.05f);
    ASSERT_NE(entity->GetCallBacks(), nullptr);
    EXPECT_EQ(entity->GetCallBacks()->GetPreCallBackCount(), 1) << "set while playing and active";
    EXPECT_TRUE(entity->GetCallBacks()->HasUnbatchedCallBacks()) << "drawn between its callbacks";
    // A null entity and an entity without the attribute both answer with null, so callers have to
    // test the pointer before reading options.
    EXPECT_EQ(Manager()->GetOptions(nullptr), nullptr);
    EXPECT_EQ(Manager()->GetOptions(m_Kit.MakeEntity("Plain")), nullptr);
}

// Recomputes the measure in double from the world matrices and compares it with the manager's.
// Both sides stay squared, so no square root is needed.
TEST_F(LODManagerTest, TheMeasureIsTheSquaredSizeOverTheSquaredDepthTimesTheFieldOfView) {
    // The camera is moved and turned so that depth along its view axis differs from both the world
    // z and the straight distance; a formula using either of those would fail.
    const YxVector eye(1, -2, 0.5f);
    m_Camera->SetPosition(&eye);
    m_Camera->Rotate(0, 1, 0, 0.3f);
    const struct {
        YxVector position;
        YxVector scale;
    } cases[] = {
        {YxVector(0, 0, 10), YxVector(1, 1, 1)},
        {YxVector(3, 2, 25), YxVector(1, 2, 0.5f)},
        {YxVector(-4, 1, 60), YxVector(0.25f, 0.25f, 3)},
    };
    for (const auto &c : cases) {
        ZM3dEntity *entity = LODEntity("Object", c.position, Box("Box", 1.5f));
        entity->SetScale(c.scale.x, c.scale.y, c.scale.z);
        Draw();
        const YxMatrix &world = entity->GetWorldMatrix();
        const YxMatrix &view = m_Camera->GetWorldMatrix();
        // Of the three world axes the longest counts. For the scale (1, 2, 0.5) the y axis has
        // length 2, doubled to 4, so the squared scale is 16.
        double scale = 0;
        for (int i = 0; i < 3; ++i) {
            double axis = 0;
            for (int k = 0; k < 3; ++k)
                axis += (2.0 * world[i][k]) * (2.0 * world[i][k]);
            scale = std::max(scale, axis);
        }
        const double diameter = 2.0 * entity->GetMesh(0)->GetRadius();
        // The offset from camera to entity projected onto the camera's third axis, its viewing
        // direction.
        double depth = 0;
        for (int k = 0; k < 3; ++k)
            depth += (double(world[3][k]) - view[3][k]) * view[2][k];
        // The width of the view at depth 1. A field of view of 90 degrees would give 2 * tan(45) =
        // 2 and a factor of 1 / 4.
        const double width = 2.0 * std::tan(double(m_Camera->GetFov()) * 0.5);
        const double expected = diameter * diameter * scale / (depth * depth) / (width * width);
        EXPECT_NEAR(Manager()->GetFovFactor(), 1.0 / (width * width), 1e-5);
        // The tolerance is relative because the measure shrinks with the square of the depth and
        // the cases lie far apart.
        EXPECT_NEAR(Manager()->Measure(entity, m_Camera), expected, expected * 1e-5) << c.position.z;
    }
}

// Without a mesh there is no radius, so a character is measured by the squared diagonal of its
// box. With nothing to measure the result is negative, which no real measure can be, and drawing
// leaves the entity as it is.
TEST_F(LODManagerTest, ACharacterIsMeasuredByItsBoxAndAnEntityWithoutMeshIsLeftAlone) {
    ZMCharacter *character = m_Kit.MakeCharacter("Walker", "Root", {"Arm"});
    const YxVector ahead(0, 0, 20);
    character->SetPosition(&ahead);
    ASSERT_EQ(character->GetMesh(0), nullptr);
    const YxBbox &box = character->GetBoundingBox(FALSE);
    const double diagonal = SquareMagnitude(box.Max - box.Min);
    ASSERT_GT(diagonal, 1.0);
    // The character stands 20 ahead of the camera, so the squared depth is 400.
    const double expected = diagonal / 400.0 * Manager()->GetFovFactor();
    EXPECT_NEAR(Manager()->Measure(character, m_Camera), expected, expected * 1e-6);
    ZM3dEntity *plain = LODEntity("Plain", YxVector(0, 0, 10), nullptr, LOD_MULTIPLEMESHES);
    EXPECT_LT(Manager()->Measure(plain, m_Camera), 0);
    Draw();
    EXPECT_EQ(plain->GetCurrentMesh(), nullptr);
}

TEST(LODFactors, FacesAreLinearInTheSquaredMeasureOrJumpAtTheMeanOfTheSquaredThresholds) {
    LODOptions rising;
    rising.screenMin = 0.1f;
    rising.screenMag = 0.5f;
    rising.facesMin = 0.2f;
    rising.facesMag = 0.9f;
    // Floats widened to double, so the expectation starts from the same rounded values as the
    // options; 0.1 written as a double would differ slightly.
    const double s0 = 0.1f, s1 = 0.5f, f0 = 0.2f, f1 = 0.9f;
    const double infinity = std::numeric_limits<double>::infinity();
    // Covers both sides of the range 0.01 to 0.25, both ends, points between them and infinity,
    // which must clamp like any large value.
    for (double m : Measures{0, 0.005, 0.01, 0.02, 0.13, 0.2, 0.25, 0.3, 4, infinity}) {
        const double clamped = std::clamp(m, s0 * s0, s1 * s1);
        const double expected = f0 + (clamped - s0 * s0) / (s1 * s1 - s0 * s0) * (f1 - f0);
        EXPECT_NEAR(LODFacesFactor(rising, float(m)), expected, 1e-6) << m;
    }
    // 0.13 lies halfway between the squares 0.01 and 0.25, giving 0.2 + 0.5 * 0.7 = 0.55.
    // Interpolating on the size, about 0.36, would give about 0.66.
    EXPECT_NEAR(LODFacesFactor(rising, 0.13f), f0 + 0.5 * (f1 - f0), 1e-6) << "the square, not the size";
    EXPECT_EQ(LODFacesFactor(rising, std::nanf("")), 0.9f) << "an unknown measure as a very large one";

    LODOptions falling = rising;
    // With the smaller threshold on the mag side there is no rising range to interpolate over. The
    // factor jumps at the mean of the squares, (0.25 + 0.01) / 2 = 0.13, and the mean itself
    // already counts as mag.
    falling.screenMin = 0.5f;
    falling.screenMag = 0.1f;
    const float mean = float((0.5f * 0.5f + 0.1f * 0.1f) / 2);
    // The closest float below the mean, which pins the jump to a single value.
    EXPECT_EQ(LODFacesFactor(falling, std::nextafter(mean, 0.0f)), 0.2f);
    EXPECT_EQ(LODFacesFactor(falling, mean), 0.9f);
    EXPECT_EQ(LODFacesFactor(falling, 0.0f), 0.2f);
    EXPECT_EQ(LODFacesFactor(falling, 1.0f / 0.0f), 0.9f);
}

// Default options carry no flags, so even a measure of zero gives full alpha. With LOD_ALPHA the
// factor runs linearly over the squares 0.0025 to 0.01: a measure of 0.005 gives 0.0025 / 0.0075,
// one third.
TEST(LODFactors, AlphaIsOneWithoutFadingElseRisesFromMinToMag) {
    LODOptions options;
    EXPECT_EQ(LODAlphaFactor(options, 0.0f), 1.0f);
    options.flags = LOD_ALPHA;
    const double a0 = 0.05f, a1 = 0.1f;
    for (double m : Measures{0, 0.0025, 0.005, 0.008, 0.01, 1}) {
        const double expected = (std::clamp(m, a0 * a0, a1 * a1) - a0 * a0) / (a1 * a1 - a0 * a0);
        EXPECT_NEAR(LODAlphaFactor(options, float(m)), expected, 1e-6) << m;
    }
    // Equal thresholds leave a span of zero. The factor must then be a plain step around 0.1
    // squared, 0.01, instead of a division by zero.
    options.screenAlphaMin = options.screenAlphaMag = 0.1f;
    EXPECT_EQ(LODAlphaFactor(options, 0.0099f), 0.0f);
    EXPECT_EQ(LODAlphaFactor(options, 0.0101f), 1.0f);
}

// The entity lies beside the camera, so its depth along the view axis is zero and the measure
// becomes infinite. It has to be treated as very near, not as an error.
TEST_F(LODManagerTest, AZeroDepthGivesTheMagValues) {
    ZM3dEntity *entity =
        LODEntity("Beside", YxVector(5, 0, 0), Box("Box"), LOD_ALPHA | LOD_CHARACTERANIMATION);
    LODOptions *options = Manager()->GetOptions(entity);
    // Moved off the default 1.0, so that the result is known to come from facesMag.
    options->facesMag = 0.75f;
    const float measure = Manager()->Measure(entity, m_Camera);
    EXPECT_TRUE(std::isinf(measure));
    EXPECT_EQ(LODFacesFactor(*options, measure), 0.75f);
    EXPECT_EQ(LODAlphaFactor(*options, measure), 1.0f);
}

// The wanted face count is first pushed 10% towards the current mesh: times 1.1 when it is below
// the current count, times 0.9 when above. The coarsest mesh with at least that many faces is then
// taken, or the finest if none has enough. Without this margin an entity near a threshold would
// flip between two meshes.
TEST_F(LODManagerTest, MultipleMeshesChooseWithHysteresis) {
    const struct {
        int current;
        int target;
        int chosen;
    } cases[] = {
        {1000, 480, 1000}, // 480 * 1.1 = 528, above 500
        {1000, 450, 500},  // 495
        {500, 520, 500},   // 520 * 0.9 = 468
        {500, 560, 1000},  // 504
        {1000, 950, 1000}, // 1045: no mesh has that many faces
        {500, 0, 100},     // the coarsest
        {100, 2000, 1000}, // the target stops at the most faces
    };
    ZM3dEntity *entity = MultiMesh("Object");
    const LODOptions options = *Manager()->GetOptions(entity);
    for (const auto &c : cases) {
        ZMMesh *current = c.current == 1000 ? m_Finest : c.current == 500 ? m_Middle : m_Coarse;
        // The margin depends on the mesh shown now, so each case has to set its own starting mesh
        // instead of inheriting the last choice.
        entity->SetCurrentMesh(current, FALSE);
        // A factor whose product with 1000 faces truncates to the target.
        const float faces = (float(c.target) + 0.5f) / 1000.0f;
        Manager()->ApplyLOD(entity, faces, 1.0f, options);
        ASSERT_NE(entity->GetCurrentMesh(), nullptr);
        EXPECT_EQ(entity->GetCurrentMesh()->GetFaceCount(), c.chosen) << c.current << " for " << c.target;
    }
    Manager()->ApplyLOD(entity, std::nanf(""), 1.0f, options);
    EXPECT_EQ(entity->GetCurrentMesh(), m_Coarse) << "an unknown factor counts as none";
}

// Zero is the extreme for both ways of reducing detail: a multi-mesh entity keeps its coarsest
// mesh and stays visible, while a faded one reaches alpha zero and loses its mesh for the duration
// of the draw.
TEST_F(LODManagerTest, AGlobalFactorOfZeroHidesFadedObjectsAndGivesMultiMeshObjectsTheirCoarsestMesh) {
    ZM3dEntity *multi = MultiMesh("Multi", YxVector(-2, 0, 10));
    ZMMesh *box = Box("Box");
    ZM3dEntity *faded = LODEntity("Faded", YxVector(2, 0, 10), box, LOD_ALPHA);
    Seen seen;
    Spy(faded, seen);
    Manager()->SetGlobalLODFactor(0);
    Draw();
    EXPECT_EQ(multi->GetCurrentMesh(), m_Coarse);
    // The callback still runs for the hidden entity, so the null mesh below was really seen during
    // a draw.
    EXPECT_EQ(seen.draws, 1);
    EXPECT_EQ(seen.mesh, nullptr) << "no mesh while it is drawn";
    EXPECT_EQ(faded->GetCurrentMesh(), box) << "its mesh back after";
    // A second frame shows that hiding starts from the restored mesh; had the null been saved as
    // the mesh to put back, the box would be lost now.
    Draw();
    EXPECT_EQ(seen.draws, 2);
    EXPECT_EQ(seen.mesh, nullptr);
    EXPECT_EQ(faded->GetCurrentMesh(), box);
}

TEST_F(LODManagerTest, FadingChangesWhatIsDrawnAndPutsItBackFrameAfterFrame) {
    ZMMesh *box = PaintedBox("Box", 0.8f, YXBLEND_ONE, YXBLEND_ZERO, FALSE, 0xF0102030);
    ZM3dEntity *entity = LODEntity("Faded", YxVector(0, 0, 10), box, LOD_ALPHA);
    const MaterialState before = StateOf(box);
    Seen seen;
    Spy(entity, seen);
    // The entity is near enough for full alpha, as the last draw with factor 1 shows, so the
    // halving comes from the global factor alone.
    Manager()->SetGlobalLODFactor(0.5f);
    // Repeating the frame exposes a restore that misses something: without it the second frame
    // would start at 0.4 and be seen at 0.2.
    for (int frame = 1; frame <= 3; ++frame) {
        Draw();
        EXPECT_EQ(seen.draws, frame);
        EXPECT_EQ(seen.mesh, box);
        EXPECT_FLOAT_EQ(seen.alpha, 0.4f) << frame;
        EXPECT_EQ(seen.source, YXBLEND_SRCALPHA);
        EXPECT_EQ(seen.destination, YXBLEND_INVSRCALPHA);
        EXPECT_TRUE(seen.blending);
        // The alpha byte 0xF0 is 240, halved to 120, which is 0x78; the three colour bytes stay as
        // they were.
        EXPECT_EQ(seen.vertex, 0x78102030u) << "240 * 0.5";
        ExpectSameState(before, StateOf(box), "after drawing");
    }
    Manager()->SetGlobalLODFactor(1.0f);
    Draw();
    EXPECT_FLOAT_EQ(seen.alpha, 0.8f) << "opaque again: nothing faded";
    // At full alpha the manager leaves the blend modes alone, so the painted ones are still in
    // place during the draw.
    EXPECT_EQ(seen.source, YXBLEND_ONE);
}

// The two boxes differ in alpha, blend modes and vertex colours, so a saved state that was shared
// or mixed up between entities would show in one of the comparisons.
TEST_F(LODManagerTest, TwoFadingEntitiesInOneFrameGetTheirOwnMaterialsBack) {
    ZMMesh *first = PaintedBox("First", 0.8f, YXBLEND_ONE, YXBLEND_ZERO, FALSE, 0xFFFFFFFF);
    ZMMesh *second = PaintedBox("Second", 0.6f, YXBLEND_SRCALPHA, YXBLEND_ONE, TRUE, 0x80FF0000);
    ZM3dEntity *a = LODEntity("A", YxVector(-2, 0, 10), first, LOD_ALPHA);
    ZM3dEntity *b = LODEntity("B", YxVector(2, 0, 12), second, LOD_ALPHA);
    const MaterialState firstBefore = StateOf(first), secondBefore = StateOf(second);
    Seen seenA, seenB;
    Spy(a, seenA);
    Spy(b, seenB);
    Manager()->SetGlobalLODFactor(0.5f);
    Draw();
    EXPECT_FLOAT_EQ(seenA.alpha, 0.4f);
    EXPECT_FLOAT_EQ(seenB.alpha, 0.3f);
    // 0x80 is 128 and its half is 64, or 0x40.
    EXPECT_EQ(seenB.vertex, 0x40FF0000u);
    ExpectSameState(firstBefore, StateOf(first), "A");
    ExpectSameState(secondBefore, StateOf(second), "B");
}

// Calls the static callbacks directly to pair fades and restores in unusual orders. The saved
// state must therefore belong to its entity, and a new fade must first undo one still open on the
// same entity.
TEST_F(LODManagerTest, AFadeWhoseRestoreNeverCameIsUndoneBeforeTheNextAndEachEntityKeepsItsOwn) {
    ZMMesh *first = PaintedBox("First", 0.8f, YXBLEND_ONE, YXBLEND_ZERO, FALSE, 0xFFFFFFFF);
    ZMMesh *second = PaintedBox("Second", 0.6f, YXBLEND_DESTCOLOR, YXBLEND_ONE, TRUE, 0x80FF0000);
    ZM3dEntity *a = LODEntity("A", YxVector(-2, 0, 10), first, LOD_ALPHA);
    ZM3dEntity *b = LODEntity("B", YxVector(2, 0, 12), second, LOD_ALPHA);
    ZM3dEntity *hidden = LODEntity("Hidden", YxVector(0, 2, 12), Box("Third"), LOD_ALPHA);
    const MaterialState firstBefore = StateOf(first), secondBefore = StateOf(second);
    Manager()->SetGlobalLODFactor(0.5f);
    // Both faded before either is restored, A twice, as a deferring
    // engine would.
    LODManager::PreRenderObjectCallback(Render(), a, Manager());
    LODManager::PreRenderObjectCallback(Render(), b, Manager());
    LODManager::PreRenderObjectCallback(Render(), a, Manager());
    // 0.8 * 0.5 = 0.4. Fading on top of the open fade would give 0.2, and the later restore would
    // bring back 0.4 instead of 0.8.
    EXPECT_FLOAT_EQ(first->GetMaterial(0)->GetDiffuse().a, 0.4f) << "faded once, not twice";
    // B is restored before A although A was faded both before and after it, so a single shared
    // slot for the saved state would not do.
    LODManager::PostRenderRestoreCallback(Render(), b, Manager());
    LODManager::PostRenderRestoreCallback(Render(), a, Manager());
    ExpectSameState(firstBefore, StateOf(first), "A");
    ExpectSameState(secondBefore, StateOf(second), "B");

    Manager()->SetGlobalLODFactor(0);
    // Kept before hiding, since the entity has no current mesh afterwards to compare with.
    ZMMesh *mesh = hidden->GetCurrentMesh();
    LODManager::PreRenderObjectCallback(Render(), hidden, Manager());
    EXPECT_EQ(hidden->GetCurrentMesh(), nullptr);
    Manager()->SetGlobalLODFactor(1);
    // No restore was called after the hiding, so this second pre-render call has to bring the mesh
    // back itself before applying the new factor.
    LODManager::PreRenderObjectCallback(Render(), hidden, Manager());
    EXPECT_EQ(hidden->GetCurrentMesh(), mesh) << "a skipped restore does not hide it for good";
}

// The box has 24 vertices, so factors of 0.5 and 0.25 give 12 and 6. ApplyLOD is called directly
// to set these factors without going through a measure.
TEST_F(LODManagerTest, AProgressiveMeshDrawsItsShareOfVerticesWithNormalsWhenAsked) {
    ZMMesh *box = Box("Box");
    ASSERT_EQ(box->CreatePM(), 0);
    ZM3dEntity *entity = LODEntity("Object", YxVector(0, 0, 10), box);
    Manager()->ApplyLOD(entity, 0.5f, 1.0f, *Manager()->GetOptions(entity));
    EXPECT_EQ(box->GetVerticesRendered(), 12);
    EXPECT_EQ(box->GetFlags() & YXMESH_PM_BUILDNORM, 0u);
    // The setting reaches the mesh's flags with the next ApplyLOD, not at once, so the second call
    // is needed before the flag can be checked.
    Manager()->SetBuildNormals(TRUE);
    Manager()->ApplyLOD(entity, 0.25f, 1.0f, *Manager()->GetOptions(entity));
    EXPECT_EQ(box->GetVerticesRendered(), 6);
    EXPECT_NE(box->GetFlags() & YXMESH_PM_BUILDNORM, 0u);
}

// The same factor is applied twice, first with default options and then with the flag, so the flag
// alone explains the difference.
TEST_F(LODManagerTest, ACharacterGetsTheFacesFactorAsItsAnimationDetail) {
    ZMCharacter *character = m_Kit.MakeCharacter("Walker", "Root", {"Arm"});
    LODOptions options;
    Manager()->ApplyLOD(character, 0.3f, 1.0f, options);
    EXPECT_EQ(character->GetAnimationLevelOfDetail(), 1.0f) << "without the flag";
    options.flags = LOD_CHARACTERANIMATION;
    Manager()->ApplyLOD(character, 0.3f, 1.0f, options);
    EXPECT_EQ(character->GetAnimationLevelOfDetail(), 0.3f);
}

// Follows the manager through the player's states. A pause undoes the detail changes and detaches
// the callbacks but keeps the settings; a reset switches the manager off, and the next play starts
// it with default settings.
TEST_F(LODManagerTest, PausingRestoresFullDetailAndPlayingAfterAResetStartsAfresh) {
    ZM3dEntity *entity = MultiMesh("Object");
    Manager()->SetGlobalLODFactor(0);
    Draw();
    ASSERT_EQ(entity->GetCurrentMesh(), m_Coarse);
    ASSERT_EQ(Context().Pause(), ZMERR_OK);
    // The mesh with the most faces comes back, although the other two were added after it.
    EXPECT_EQ(entity->GetCurrentMesh(), m_Finest);
    EXPECT_EQ(entity->GetCallBacks()->GetPreCallBackCount(), 0);
    EXPECT_TRUE(Manager()->IsActive()) << "a pause keeps the flag";

    ASSERT_EQ(Context().Play(), ZMERR_OK);
    EXPECT_EQ(entity->GetCallBacks()->GetPreCallBackCount(), 1);
    EXPECT_EQ(Manager()->GetGlobalLODFactor(), 0.0f) << "no reset: the settings stay";

    // Set to a value other than the default, so that the check after the reset can tell whether it
    // was cleared.
    Manager()->SetBuildNormals(TRUE);
    ASSERT_EQ(Context().Reset(), ZMERR_OK);
    EXPECT_FALSE(Manager()->IsActive());
    EXPECT_EQ(entity->GetCallBacks()->GetPreCallBackCount(), 0);
    ASSERT_EQ(Context().Play(), ZMERR_OK);
    EXPECT_TRUE(Manager()->IsActive());
    EXPECT_EQ(Manager()->GetGlobalLODFactor(), 1.0f);
    EXPECT_FALSE(Manager()->GetBuildNormals());

    // Switching off by hand detaches the callbacks at once. The pause and play that follow include
    // no reset, so nothing turns the manager on again.
    Manager()->SetActive(FALSE);
    EXPECT_EQ(entity->GetCallBacks()->GetPreCallBackCount(), 0);
    ASSERT_EQ(Context().Pause(), ZMERR_OK);
    ASSERT_EQ(Context().Play(), ZMERR_OK);
    EXPECT_EQ(entity->GetCallBacks()->GetPreCallBackCount(), 0) << "inactive stays inactive";
}

// While not playing, setting the attribute fills in flags from what the entity is: a character
// gets animation detail, an entity with several meshes gets the mesh choice. While playing the
// flags are left at zero, but the callback is attached immediately.
TEST_F(LODManagerTest, TheAttributeSetWhileNotPlayingTurnsOnWhatTheEntityCanDo) {
    ASSERT_EQ(Context().Pause(), ZMERR_OK);
    const int attribute = Manager()->GetAttributeType();
    ZMCharacter *character = m_Kit.MakeCharacter("Walker", "Root", {"Arm"});
    ASSERT_EQ(character->SetAttribute(attribute), 1);
    EXPECT_EQ(Manager()->GetOptions(character)->flags, ZMDWORD(LOD_CHARACTERANIMATION));
    ZM3dEntity *multi = m_Kit.MakeEntity("Multi", YxVector(0, 0, 10), nullptr, Box("A"));
    // A second mesh is what makes the entity count as having multiple meshes.
    multi->AddMesh(Box("B"));
    ASSERT_EQ(multi->SetAttribute(attribute), 1);
    EXPECT_EQ(Manager()->GetOptions(multi)->flags, ZMDWORD(LOD_MULTIPLEMESHES));
    EXPECT_EQ(multi->GetCallBacks(), nullptr) << "no callback while not playing";

    ASSERT_EQ(Context().Play(), ZMERR_OK);
    ZM3dEntity *later = m_Kit.MakeEntity("Later", YxVector(0, 0, 10), nullptr, Box("C"));
    later->AddMesh(Box("D"));
    ASSERT_EQ(later->SetAttribute(attribute), 1);
    EXPECT_EQ(Manager()->GetOptions(later)->flags, 0u) << "playing: the options stay";
    EXPECT_EQ(later->GetCallBacks()->GetPreCallBackCount(), 1);
    // Removing the attribute has to take the callback with it, or the entity would go on being
    // handled without any options.
    ASSERT_EQ(later->RemoveAttribute(attribute), 1);
    EXPECT_EQ(later->GetCallBacks()->GetPreCallBackCount(), 0);
}

// The stored value is cut to 4 of its 28 bytes. GetOptions must answer null for it, since reading
// it as a full record would run past the end of the data.
TEST_F(LODManagerTest, AValueShorterThanTheRecordIsNoOptions) {
    ZM3dEntity *entity = LODEntity("Object", YxVector(0, 0, 10), Box("Box"), LOD_ALPHA);
    auto *value = static_cast<ZMParameter *>(entity->GetAttributeParameter(Manager()->GetAttributeType()));
    const ZMDWORD flags = LOD_ALPHA;
    ASSERT_EQ(value->SetValue(&flags, sizeof(flags)), ZMERR_OK);
    // Makes sure the value really shrank; otherwise the checks below would pass or fail for
    // another reason.
    ASSERT_EQ(value->GetDataSize(), 4);
    EXPECT_EQ(Manager()->GetOptions(entity), nullptr);
    Manager()->SetGlobalLODFactor(0);
    Draw();
    EXPECT_NE(entity->GetCurrentMesh(), nullptr) << "nothing read past the value";
    char text[128];
    ASSERT_GT(value->GetStringValue(text), 0);
    // The flags come first in bit order, with the alpha flag fourth, then the six fractions as
    // percentages: 0.4 is written as 40 and 0.05 as 5.
    EXPECT_STREQ(text, "FALSE:FALSE:FALSE:TRUE:40:1:100:2:10:5") << "the missing bytes as the defaults";
}

} // namespace
