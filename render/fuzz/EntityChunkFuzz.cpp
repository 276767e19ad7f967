// Fuzzes the loading of the render entities' chunks in a context with the
// render manager: meshes, patch meshes, 3D entities (with their skins),
// characters, point clouds and curves, each restored from a damaged chunk,
// then drawn once on the NULL rasterizer, bounded, picked and, for curves
// and characters, evaluated. Each input has a context of its own, so that
// what one input leaves cannot decide the next. Ids in the chunks name the
// context's resident objects (materials, meshes, bones, curve points, body
// parts), made first and in the same order every time, so that the seeds'
// references hold.
//
// Input: one byte, the class (its remainder over the classes below), then
// the stored form of the chunk.

#include "foundation/testing/YxFuzzSeeds.h"

#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/render/ZMTestEntities.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "platform/window/window.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"
#include "render/entities/ZMCurve.h"
#include "render/entities/ZMPointCloud.h"
#include "render/meshes/YxIntersectionDesc.h"
#include "render/meshes/ZMPatchMesh.h"
#include "render/meshes/ZMSkin.h"

#include <memory>

namespace {

const ZM_CLASSID kClasses[] = {ZMCID_MESH,      ZMCID_PATCHMESH,    ZMCID_3DENTITY,
                               ZMCID_CHARACTER, ZMCID_3DPOINTCLOUD, ZMCID_CURVE};
constexpr int kClassCount = sizeof(kClasses) / sizeof(kClasses[0]);
constexpr ZMDWORD kEverything = 0xFFFFFFFF;
// Where the seeds' first vertex stands: the damaged seeds find their counts by it.
const float kMarker[3] = {1234.5f, 2345.5f, 3456.5f};

template <class T> T *New(ZMContext &iContext, ZM_CLASSID iClass, const char *iName) {
    return static_cast<T *>(iContext.CreateObject(iClass, iName));
}

wnd::Node *Window() {
    static wnd::Node *window =
        wnd::CreateNode("Render", "Render", nullptr, nullptr, sys::Rect{0, 0, 64, 48}, 0);
    return window;
}

// The context, its render context and the objects chunks may name.
struct Engine {
    Engine() {
        ZMContext &context = Context();
        wnd::Node *window = Window();
        const ZMIntRect rect{0, 0, 64, 48};
        renderContext = static_cast<ZM2_3D::ZMRenderContext *>(
            engine.Manager()->CreateRenderContext(window, 0, &rect, FALSE, 32, 24, 8));
        material = New<ZMMaterial>(context, ZMCID_MATERIAL, "Material");
        mesh = ZMCreateTestBoxMesh(
            &context, "Box",
            YxBbox(YxVector(kMarker[0], kMarker[1], kMarker[2]), YxVector(1240.0f, 2350.0f, 3460.0f)),
            0xFF8040C0, material);
        holder = ZMCreateTestEntity(&context, "Holder", mesh, YxVector(0.0f, 0.0f, 10.0f));
        for (int i = 0; i < 2; ++i) {
            bones[i] = ZMCreateTestEntity(&context, "Bone", nullptr, YxVector(float(i), 0.0f, 0.0f));
            parts[i] = New<ZMBodyPart>(context, ZMCID_BODYPART, "Part");
        }
        for (int i = 0; i < 3; ++i) {
            points[i] = New<ZMCurvePoint>(context, ZMCID_CURVEPOINT, "Point");
            points[i]->SetPosition(float(i), float(i * i), 0.0f);
        }
        if (renderContext)
            renderContext->AddObject(holder);
    }
    ZMContext &Context() { return engine.Context(); }

    ZMTestRenderEngine engine;
    ZM2_3D::ZMRenderContext *renderContext = nullptr;
    ZMMaterial *material = nullptr;
    ZMMesh *mesh = nullptr;
    ZM3dEntity *holder = nullptr;
    ZM3dEntity *bones[2] = {};
    ZMBodyPart *parts[2] = {};
    ZMCurvePoint *points[3] = {};
};

// Draws, bounds and picks the entity.
void Look(Engine &ioEngine, ZM3dEntity *iEntity) {
    iEntity->GetBoundingBox(FALSE);
    iEntity->GetBoundingBox(TRUE);
    const YxVector from(0.0f, 0.0f, -100.0f), to(0.0f, 0.0f, 100.0f);
    YxIntersectionDesc hit;
    iEntity->RayIntersection(&from, &to, &hit);
    if (ioEngine.renderContext)
        ioEngine.renderContext->Render();
}

void Exercise(Engine &ioEngine, ZMObject *iObject) {
    if (ZMIsChildClassOf(iObject, ZMCID_MESH)) {
        ioEngine.holder->SetCurrentMesh(static_cast<ZMMesh *>(iObject));
        Look(ioEngine, ioEngine.holder);
        ioEngine.holder->SetCurrentMesh(ioEngine.mesh);
        return;
    }
    auto *entity = static_cast<ZM3dEntity *>(iObject);
    if (ZMIsChildClassOf(iObject, ZMCID_CHARACTER))
        static_cast<ZMCharacter *>(iObject)->ProcessAnimation(1.0f);
    if (ZMIsChildClassOf(iObject, ZMCID_CURVE)) {
        auto *curve = static_cast<ZMCurve *>(iObject);
        curve->GetLength();
        YxVector position, direction;
        for (float step : {0.0f, 0.5f, 1.0f})
            curve->GetPos(step, &position, &direction);
    }
    if (ioEngine.renderContext)
        ioEngine.renderContext->AddObject(entity);
    Look(ioEngine, entity);
}

// Seeds.

FuzzInput Seed(int iClass, ZMObject *iObject) {
    ZMStateChunk *chunk = iObject->Save(nullptr, kEverything);
    FuzzInput input = {static_cast<unsigned char>(iClass)};
    FuzzInput stored(chunk->WriteStoredForm(nullptr));
    chunk->WriteStoredForm(stored.data());
    FuzzAppend(input, stored.data(), stored.size());
    ZMDeleteStateChunk(chunk);
    return input;
}

// The box's vertices, each moved on the bones as the shares say.
ZM3dEntity *SkinnedEntity(Engine &ioEngine) {
    ZMContext &context = ioEngine.Context();
    ZM3dEntity *entity = ZMCreateTestEntity(&context, "Skinned", ioEngine.mesh, YxVector(0.0f, 1.0f, 2.0f));
    ZMSkin *skin = entity->CreateSkin();
    skin->SetRestMatrix(entity->GetWorldMatrix());
    skin->ResizeBones(2);
    for (int b = 0; b < 2; ++b) {
        skin->Bone(b)->SetEntity(ioEngine.bones[b]);
        skin->Bone(b)->SetRestInverse(ioEngine.bones[b]->GetInverseWorldMatrix());
    }
    const int count = ioEngine.mesh->GetVertexCount();
    skin->ResizeVertices(count);
    for (int v = 0; v < count; ++v) {
        YxVector position;
        ioEngine.mesh->GetVertexPosition(v, &position);
        ZMSkinVertex *vertex = skin->Vertex(v);
        vertex->SetRestPosition(position);
        vertex->ResizeInfluences(2);
        for (int b = 0; b < 2; ++b) {
            vertex->SetInfluenceBone(b, b);
            vertex->SetInfluenceWeight(b, b == 0 ? float(v) / count : 1.0f - float(v) / count);
        }
    }
    return entity;
}

ZMCharacter *Character(Engine &ioEngine) {
    auto *character = New<ZMCharacter>(ioEngine.Context(), ZMCID_CHARACTER, "Character");
    for (ZMBodyPart *part : ioEngine.parts)
        character->AddBodyPart(part);
    character->SetRootBodyPart(ioEngine.parts[0]);
    return character;
}

ZM3dPointCloud *Cloud(ZMContext &iContext) {
    auto *cloud = New<ZM3dPointCloud>(iContext, ZMCID_3DPOINTCLOUD, "Cloud");
    YxVector positions[16], normals[16];
    ZMDWORD colors[16];
    BYTE intensities[16];
    for (int i = 0; i < 16; ++i) {
        positions[i] = YxVector(float(i % 4), float(i / 4), float(i % 3));
        normals[i] = YxVector(0.0f, 0.0f, 1.0f);
        colors[i] = 0xFF000000u | static_cast<ZMDWORD>(i * 0x0F0F0F);
        intensities[i] = static_cast<BYTE>(i * 16);
    }
    YxVector precision(0.01f, 0.01f, 0.01f);
    cloud->CreateFromPoints(16, positions, normals, colors, intensities, precision);
    return cloud;
}

ZMCurve *Curve(Engine &ioEngine) {
    auto *curve = New<ZMCurve>(ioEngine.Context(), ZMCID_CURVE, "Curve");
    for (ZMCurvePoint *point : ioEngine.points)
        curve->AddControlPoint(point);
    curve->SetStepCount(8);
    curve->CreateLineMesh();
    return curve;
}

int ClassIndex(ZM_CLASSID iClass) {
    for (int i = 0; i < kClassCount; ++i)
        if (kClasses[i] == iClass)
            return i;
    return 0;
}

std::vector<FuzzInput> MakeSeeds() {
    Engine engine;
    ZMContext &context = engine.Context();
    auto *patch = New<ZMPatchMesh>(context, ZMCID_PATCHMESH, "Patch");
    patch->FromMesh(ZMCreateTestQuadMesh(&context, "Quad", 1.0f));
    ZM3dEntity *skinned = SkinnedEntity(engine);
    const std::pair<ZM_CLASSID, ZMObject *> objects[] = {{ZMCID_MESH, engine.mesh},
                                                         {ZMCID_PATCHMESH, patch},
                                                         {ZMCID_3DENTITY, skinned},
                                                         {ZMCID_3DENTITY, engine.holder},
                                                         {ZMCID_CHARACTER, Character(engine)},
                                                         {ZMCID_3DPOINTCLOUD, Cloud(context)},
                                                         {ZMCID_CURVE, Curve(engine)}};
    std::vector<FuzzInput> seeds;
    for (const auto &[classID, object] : objects)
        seeds.push_back(Seed(ClassIndex(classID), object));
    // The box's vertex block claiming 2^30 + 1 words (its count, flags and
    // size stand before the first vertex), which 4 * words brings back below
    // the block's size.
    const int vertices = engine.mesh->GetVertexCount();
    FuzzInput wrapping = seeds[0];
    const long block = FuzzFindAfterWord(wrapping, kMarker, 3, vertices);
    if (block >= 0) {
        FuzzPutWord(wrapping, block - 4, 0x40000002u);
        seeds.push_back(wrapping);
    }
    // The skin claiming 2^30 + 1 vertices (the count stands before the first
    // vertex's influence count), whose records' size wraps to 4 words.
    FuzzInput skin = seeds[2];
    const long records = FuzzFindAfterWord(skin, kMarker, 2, vertices);
    if (records >= 0) {
        FuzzPutWord(skin, records - 8, 0x40000001u);
        seeds.push_back(skin);
    }
    return seeds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    FuzzWriteSeedsWhenAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *iData, size_t iSize) {
    if (iSize < 1)
        return 0;
    Engine engine;
    ZMContext &context = engine.Context();
    ZMStateChunk *chunk = ZMCreateStateChunk(0);
    if (chunk->ReadStoredForm(iData + 1, static_cast<int>(iSize - 1))) {
        const ZM_ID before = static_cast<ZM_ID>(context.GetObjectsCount());
        ZMObject *object = context.CreateObject(kClasses[iData[0] % kClassCount], "Loaded");
        if (object && object->Load(chunk, nullptr) == ZMERR_OK)
            Exercise(engine, object);
        for (ZM_ID id = static_cast<ZM_ID>(context.GetObjectsCount()); id > before; --id)
            if (ZMObject *made = context.GetObject(id))
                context.DestroyObject(made);
    }
    ZMDeleteStateChunk(chunk);
    return 0;
}
