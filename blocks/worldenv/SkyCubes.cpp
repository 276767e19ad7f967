// "Sky Around", "Clouds Around" and "Sky Around(CubeMap)": a hidden cube
// entity that, while the block is on, sits at the camera every frame and is
// drawn with a projection of its own, widened toward 180 degrees by the
// "Distortion" fraction, between the planes 1 and 200, so that its size
// never shows.

#include "blocks/worldenv/WorldEnv_internal.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

namespace WorldEnv {
namespace {

// Runs three blocks on one shared implementation, with a Cube value that selects the differences.
// Create and load messages build the helper objects and a fresh record in the block's local. The
// behaviour function then turns the cube on or off, refreshes its look and asks to run again next
// frame. While the cube is drawn, a pre-render callback swaps in its own projection and the
// post-render callback puts the old one back. The local record links these steps, so each of them
// reads it first, and those that change it write it back.
constexpr const char *kCategory = "World Environments/Background";
// 200 / 199: the depth range of planes 1 and 200.
constexpr float kDepthScale = 1.0050251f;
// Value written into the effect parameter by SetSkyMapEffect.
constexpr int kTexGenSkyMap = 32;
constexpr int kFaces = 6;
constexpr int kRecordLocal = 0;

// Same order as the "On" and "Off" inputs in CubePrototype, as are the outputs below.
enum Input { kOn, kOff };
enum Output { kExitOn, kExitOff };

// The values also index the kinds table in KindOf and the callback table in CreateCube, so a new
// or moved entry has to be matched in both.
enum class Cube { Sky, Clouds, CubeMap };

// The records as the blocks' locals hold them, 32-bit addresses included.
struct SkyRecord {
    float distortion;
    // The projection in force before the cube was drawn. The pre-render callback stores it and the
    // post-render callback restores it.
    YxMatrix saved;
    ZM3dEntity *entity;
    // Set by "On" and cleared by "Off", and kept between frames so that the cube stays shown
    // without a new "On".
    BOOL active;
};
struct CloudsRecord {
    float distortion;
    YxMatrix saved;
    // Kept in the record because the pre-render callback builds the clouds' world matrix from it.
    ZM3dEntity *orientation;
    ZM3dEntity *entity;
    BOOL active;
};
struct CubeMapRecord {
    // The effect of the user's material before drawing. It stands first here, which moves the
    // other fields along compared with the sky's record.
    ZMDWORD savedEffect;
    float distortion;
    YxMatrix saved;
    ZM3dEntity *entity;
    BOOL active;
    ZMBehavior *behavior;
};
// A float, a matrix of 16 floats, a pointer and a BOOL: 4 + 64 + 4 + 4 = 76. The sums of these
// three checks hold just where a pointer takes 4 bytes, so a 64-bit build stops here.
static_assert(sizeof(SkyRecord) == 76, "the sky's record is a 76-byte buffer");
static_assert(sizeof(CloudsRecord) == 80, "the clouds' record is an 80-byte buffer");
static_assert(sizeof(CubeMapRecord) == 84, "the cube map's record is an 84-byte buffer");

// What the three records hold, read from and written back to the local.
struct CubeState {
    // Used for the cube map alone. For the other two it stays 0 and is not written back.
    ZMDWORD savedEffect = 0;
    float distortion = 0;
    YxMatrix saved;
    ZM3dEntity *orientation = nullptr;
    ZM3dEntity *entity = nullptr;
    BOOL active = FALSE;
    ZMBehavior *behavior = nullptr;
};

// Where each block's inputs lie and what tells its cube apart.
struct CubeKind {
    // Names given to the helper objects, the last of them a format that takes the face number.
    const char *entityName;
    const char *meshName;
    // Null for the cube without materials of its own.
    const char *materialName;
    // Decides whether the cube is drawn before the rest of the scene or after it.
    ZMDWORD orderFlag;
    float defaultDistortion;
    // Position of the "Distortion" input, not its value. The two fields below are positions as
    // well.
    int distortion;
    int filtering;
    int additional;
};

// The rows follow the order of Cube. The positions 6, 7 and 8 come after six texture inputs, and
// 2, 3 and 4 come after the cube map's material and distance, so they must change together with
// the prototypes.
const CubeKind &KindOf(Cube iCube) {
    static const CubeKind kinds[] = {
        {"SkyAround", "SkyAround-cube", "Sky-Cube Material %d", YX_MOVEABLE_RENDERFIRST, 0.2f, 6, 7, 8},
        {"CloudsAround", "CloudsAround-cube", "Fog-Cube Material %d", YX_MOVEABLE_RENDERLAST, 0.3f, 6, 7, 8},
        {"SkyAroundCubeMap", "SkyAroundCubeMap-cube", nullptr, YX_MOVEABLE_RENDERFIRST, 0.2f, 2, 3, 4},
    };
    return kinds[int(iCube)];
}

// Positions that follow the clouds' two colour inputs at 7 and 8.
enum CloudsInput { kSourceBlend = 9, kDestBlend = 10, kOrientation = 11 };
enum CubeMapInput { kCubeMapMaterial = 0, kDistance = 1 };

// A failed read gives a fresh record with null pointers, even if the call had already filled in
// part of it. Record has to be the type that belongs to the block's kind, because the local is
// just raw bytes.
template <class Record> Record ReadLocalRecord(ZMBehavior *iBlock) {
    Record record{};
    if (iBlock->GetLocalParameterValue(kRecordLocal, &record) != ZMERR_OK)
        record = Record{};
    return record;
}

// Spreads the kind's own record over the common state. Fields that the record lacks keep the
// defaults of CubeState.
CubeState ReadState(Cube iCube, ZMBehavior *iBlock) {
    CubeState state;
    switch (iCube) {
    case Cube::Sky: {
        const auto r = ReadLocalRecord<SkyRecord>(iBlock);
        state.distortion = r.distortion;
        state.saved = r.saved;
        state.entity = r.entity;
        state.active = r.active;
        break;
    }
    case Cube::Clouds: {
        const auto r = ReadLocalRecord<CloudsRecord>(iBlock);
        state.distortion = r.distortion;
        state.saved = r.saved;
        state.orientation = r.orientation;
        state.entity = r.entity;
        state.active = r.active;
        break;
    }
    case Cube::CubeMap: {
        const auto r = ReadLocalRecord<CubeMapRecord>(iBlock);
        state.savedEffect = r.savedEffect;
        state.distortion = r.distortion;
        state.saved = r.saved;
        state.entity = r.entity;
        state.active = r.active;
        state.behavior = r.behavior;
        break;
    }
    }
    return state;
}

// The records are filled by position, so the order of the values must match the order of the
// fields. Whatever the kind's record has no room for is dropped.
void WriteState(Cube iCube, ZMBehavior *iBlock, const CubeState &iState) {
    switch (iCube) {
    case Cube::Sky:
        WriteLocal(iBlock, kRecordLocal,
                   SkyRecord{iState.distortion, iState.saved, iState.entity, iState.active});
        break;
    case Cube::Clouds:
        WriteLocal(
            iBlock, kRecordLocal,
            CloudsRecord{iState.distortion, iState.saved, iState.orientation, iState.entity, iState.active});
        break;
    case Cube::CubeMap:
        WriteLocal(iBlock, kRecordLocal,
                   CubeMapRecord{iState.savedEffect, iState.distortion, iState.saved, iState.entity,
                                 iState.active, iState.behavior});
        break;
    }
}

// The render callbacks carry the block's id, not an address: the block is
// looked up and its record read again at each call.
void *CallbackArgument(ZMBehavior *iBlock) {
    return reinterpret_cast<void *>(std::uintptr_t(iBlock->GetID()));
}

// Turns the id back into the block. The result is null if the object has no context or the id no
// longer names a behaviour, and the render callbacks then do nothing.
ZMBehavior *BlockOf(ZMRenderObject *iObject, void *iArgument) {
    ZMContext *context = iObject ? iObject->GetContext() : nullptr;
    ZMObject *object = context ? context->GetObject(ZM_ID(std::uintptr_t(iArgument))) : nullptr;
    return ZMIsChildClassOf(object, ZMCID_BEHAVIOR) ? static_cast<ZMBehavior *>(object) : nullptr;
}

// Prefers the attached camera and falls back to the viewpoint, both when no camera is attached and
// when it is not a 3D entity.
ZM3dEntity *CameraOf(::ZMRenderContext *iRender) {
    if (auto *camera = dynamic_cast<ZM3dEntity *>(iRender->GetAttachedCamera()))
        return camera;
    return iRender->GetViewpoint();
}

YxVector PositionOf(ZM3dEntity *iEntity) {
    YxVector position;
    iEntity->GetPosition(&position);
    return position;
}

// Six faces of side 20, four vertices each: back, right, front, left, up, down.
void BuildSixFaces(ZMMesh *iMesh) {
    // The faces stand in the order of the texture inputs, so row d is covered by texture input d.
    static const float kCorners[kFaces][4][3] = {
        {{-10, -10, -10}, {-10, 10, -10}, {10, 10, -10}, {10, -10, -10}},
        {{10, -10, -10}, {10, 10, -10}, {10, 10, 10}, {10, -10, 10}},
        {{10, -10, 10}, {10, 10, 10}, {-10, 10, 10}, {-10, -10, 10}},
        {{-10, -10, 10}, {-10, 10, 10}, {-10, 10, -10}, {-10, -10, -10}},
        {{10, 10, 10}, {10, 10, -10}, {-10, 10, -10}, {-10, 10, 10}},
        {{10, -10, -10}, {10, -10, 10}, {-10, -10, 10}, {-10, -10, -10}},
    };
    // The same four corners serve for each face, which is why the cube needs 24 vertices and not
    // 8: a corner shared by three faces would need three different coordinates.
    static const float kUVs[4][2] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
    iMesh->SetVertexCount(4 * kFaces);
    iMesh->SetFaceCount(2 * kFaces);
    for (int k = 0; k < kFaces; ++k) {
        for (int v = 0; v < 4; ++v) {
            const YxVector position(kCorners[k][v][0], kCorners[k][v][1], kCorners[k][v][2]);
            iMesh->SetVertexPosition(4 * k + v, &position);
            iMesh->SetVertexTextureCoordinates(4 * k + v, kUVs[v][0], kUVs[v][1]);
        }
        // Face k uses vertices 4k to 4k + 3 and triangles 2k and 2k + 1; for k = 1 these are
        // triangle 2 with vertices 6, 5, 4 and triangle 3 with 6, 4, 7. The order 2, 1, 0 turns
        // the triangles inward: for the back face at z = -10 the cross product of the edges points
        // to +z, toward the camera in the middle.
        iMesh->SetFaceVertexIndex(2 * k, 4 * k + 2, 4 * k + 1, 4 * k);
        iMesh->SetFaceVertexIndex(2 * k + 1, 4 * k + 2, 4 * k, 4 * k + 3);
    }
}

// Makes do with shared corners and sets no texture coordinates, since SetSkyMapEffect has them
// generated while the cube is drawn.
void BuildEightCorners(ZMMesh *iMesh) {
    static const float kCorners[8][3] = {{-10, -10, -10}, {-10, 10, -10}, {10, 10, -10}, {10, -10, -10},
                                         {-10, 10, 10},   {-10, -10, 10}, {10, 10, 10},  {10, -10, 10}};
    static const int kTriangles[12][3] = {{2, 1, 0}, {2, 0, 3}, {6, 2, 3}, {6, 3, 7}, {4, 6, 7}, {4, 7, 5},
                                          {1, 4, 5}, {1, 5, 0}, {1, 2, 6}, {1, 6, 4}, {5, 7, 3}, {5, 3, 0}};
    iMesh->SetVertexCount(8);
    iMesh->SetFaceCount(12);
    for (int v = 0; v < 8; ++v) {
        const YxVector position(kCorners[v][0], kCorners[v][1], kCorners[v][2]);
        iMesh->SetVertexPosition(v, &position);
        // Starting colours until UpdateColors finds that they differ from the block's inputs and
        // replaces them.
        iMesh->SetVertexColor(v, 0xFFFFFFFF);
        iMesh->SetVertexSpecularColor(v, 0xFF000000);
    }
    for (int f = 0; f < 12; ++f)
        iMesh->SetFaceVertexIndex(f, kTriangles[f][0], kTriangles[f][1], kTriangles[f][2]);
}

// The cast is unchecked, so the class identifier has to fit T. A null result is passed through for
// the caller to test.
template <class T> T *CreateHelper(ZMBehavior *iBlock, ZM_CLASSID iClass, const char *iName) {
    return static_cast<T *>(CreateHelperObject(iBlock, iClass, iName));
}

// Null for an object of another class as well. Callers hand the result straight to SetTexture, so
// such an input clears the face's texture.
ZMTexture *InputTexture(ZMBehavior *iBlock, int iPosition) {
    ZMObject *object = iBlock->GetInputParameterObject(iPosition);
    return ZMIsChildClassOf(object, ZMCID_TEXTURE) ? static_cast<ZMTexture *>(object) : nullptr;
}

ZMMaterial *InputMaterial(ZMBehavior *iBlock, int iPosition) {
    ZMObject *object = iBlock->GetInputParameterObject(iPosition);
    return ZMIsChildClassOf(object, ZMCID_MATERIAL) ? static_cast<ZMMaterial *>(object) : nullptr;
}

// The six face materials, each on faces 2d and 2d + 1; FALSE when one cannot be made.
BOOL GiveFaceMaterials(Cube iCube, ZMBehavior *iBlock, ZMMesh *iMesh) {
    for (int d = 0; d < kFaces; ++d) {
        char name[32];
        // Needs a kind with a material name. The cube map has none, and CreateObjects does not
        // call this function for it.
        std::snprintf(name, sizeof(name), KindOf(iCube).materialName, d);
        auto *material = CreateHelper<ZMMaterial>(iBlock, ZMCID_MATERIAL, name);
        // The materials made so far are already on their faces, so the caller's DestroyMesh finds
        // and destroys them through the mesh.
        if (!material)
            return FALSE;
        material->SetTexture(InputTexture(iBlock, d));
        // Clamping keeps filtering at a face's border from blending in the opposite edge of the
        // texture, which would show as seams along the cube's edges.
        material->SetTextureAddressMode(YXTEXTURE_ADDRESSCLAMP);
        if (iCube == Cube::Clouds)
            material->EnableAlphaBlend(TRUE);
        iMesh->SetFaceMaterial(2 * d, material);
        iMesh->SetFaceMaterial(2 * d + 1, material);
    }
    return TRUE;
}

// The face materials are the block's own; the cube map's material is the composition's.
void DestroyMesh(Cube iCube, ZMContext *iContext, ZMMesh *iMesh) {
    if (!iMesh)
        return;
    ZMMaterial *materials[kFaces] = {};
    // Collected before the mesh is destroyed, since the faces are the way to reach them. The check
    // against the face count keeps the index in range on a mesh with fewer triangles than
    // expected; with 12, d runs up to 5 and reads triangle 10.
    for (int d = 0; iCube != Cube::CubeMap && d < kFaces && 2 * d < iMesh->GetFaceCount(); ++d)
        materials[d] = iMesh->GetFaceMaterial(2 * d);
    iContext->DestroyObject(iMesh);
    for (ZMMaterial *material : materials)
        if (material)
            iContext->DestroyObject(material);
}

void DestroyCube(Cube iCube, ZMContext *iContext, ZM3dEntity *iEntity) {
    if (!iEntity)
        return;
    // Fetched first, because the entity cannot be asked for its mesh once it has been destroyed.
    ZMMesh *mesh = iEntity->GetCurrentMesh();
    iContext->DestroyObject(iEntity);
    DestroyMesh(iCube, iContext, mesh);
}

// Declared ahead because the table in CreateCube needs their addresses, while their bodies depend
// on functions further down.
void ZMSkyAroundPreRender(::ZMRenderContext *iRender, ZMRenderObject *iObject, void *iArgument);
void ZMSkyAroundPostRender(::ZMRenderContext *iRender, ZMRenderObject *iObject, void *iArgument);
void ZMCloudsAroundPreRender(::ZMRenderContext *iRender, ZMRenderObject *iObject, void *iArgument);
void ZMCloudsAroundPostRender(::ZMRenderContext *iRender, ZMRenderObject *iObject, void *iArgument);
void ZMSkyAroundCubeMapPreRender(::ZMRenderContext *iRender, ZMRenderObject *iObject, void *iArgument);
void ZMSkyAroundCubeMapPostRender(::ZMRenderContext *iRender, ZMRenderObject *iObject, void *iArgument);

ZM3dEntity *CreateCube(Cube iCube, ZMBehavior *iBlock, ZMMesh *iMesh) {
    const CubeKind &kind = KindOf(iCube);
    auto *entity = CreateHelper<ZM3dEntity>(iBlock, ZMCID_3DENTITY, kind.entityName);
    if (!entity)
        return nullptr;
    entity->SetCurrentMesh(iMesh);
    if (ZMLevel *level = iBlock->GetContext()->GetCurrentLevel())
        level->AddObject(entity);
    // The cube starts out hidden. ShowCube makes it visible later.
    entity->Show(ZMHIDE);
    entity->SetPickable(FALSE);
    // With depth writing and testing off, the cube's real size of 20 cannot hide or cut anything
    // in the scene. What covers what is then settled by the drawing order alone.
    entity->ModifyMoveableFlags(YX_MOVEABLE_NOZBUFFERWRITE | YX_MOVEABLE_NOZBUFFERTEST | kind.orderFlag, 0);
    void *argument = CallbackArgument(iBlock);
    // One row for each Cube value, in that order, with the pre-render function first.
    static const ZMRenderCallBackFunction kCallbacks[][2] = {
        {ZMSkyAroundPreRender, ZMSkyAroundPostRender},
        {ZMCloudsAroundPreRender, ZMCloudsAroundPostRender},
        {ZMSkyAroundCubeMapPreRender, ZMSkyAroundCubeMapPostRender},
    };
    entity->AttachPreRenderCallBack(kCallbacks[int(iCube)][0], argument);
    entity->AttachPostRenderCallBack(kCallbacks[int(iCube)][1], argument);
    return entity;
}

// The cube, its mesh and materials and a fresh record: what a file held is never trusted.
int CreateObjects(Cube iCube, ZMBehavior *iBlock) {
    const CubeKind &kind = KindOf(iCube);
    CubeState state;
    state.distortion = kind.defaultDistortion;
    state.behavior = iBlock;
    // Written before anything is created. If a later step fails, the record holds a null entity
    // and not an old pointer from a loaded file.
    WriteState(iCube, iBlock, state);
    auto *mesh = CreateHelper<ZMMesh>(iBlock, ZMCID_MESH, kind.meshName);
    if (!mesh)
        return ZMBR_PARAMETERERROR;
    if (iCube == Cube::CubeMap)
        BuildEightCorners(mesh);
    else
        BuildSixFaces(mesh);
    // No entity exists yet at this point, so the mesh and the materials on it are cleaned up
    // directly.
    if (iCube != Cube::CubeMap && !GiveFaceMaterials(iCube, iBlock, mesh)) {
        DestroyMesh(iCube, iBlock->GetContext(), mesh);
        return ZMBR_PARAMETERERROR;
    }
    // Prelit, so that the vertex colours written by UpdateColors give the cube its look and the
    // scene's lights do not.
    mesh->SetLitMode(YX_PRELITMESH);
    mesh->BuildFaceNormals();
    state.entity = CreateCube(iCube, iBlock, mesh);
    if (!state.entity) {
        DestroyMesh(iCube, iBlock->GetContext(), mesh);
        return ZMBR_PARAMETERERROR;
    }
    // The second write adds the entity. The behaviour, the messages and the render callbacks reach
    // the cube through this record.
    WriteState(iCube, iBlock, state);
    return ZMBR_OK;
}

// A shown sky covers the background, which the player's context then need not clear.
void ShowCube(Cube iCube, ZMContext *iContext, ZM3dEntity *iEntity, BOOL iShow) {
    if (!iEntity)
        return;
    // Calls Show just on a change, because CubeBehavior comes through here each frame while the
    // cube is on.
    if (iEntity->IsVisible() != iShow)
        iEntity->Show(iShow ? ZMSHOW : ZMHIDE);
    // Clouds are blended over the finished picture and do not replace the background, so clearing
    // is left as it is for them.
    if (iCube == Cube::Clouds)
        return;
    if (::ZMRenderContext *player = iContext->GetPlayerRenderContext())
        player->SetClearBackground(!iShow);
}

void MoveToScene(Cube iCube, const ZMBehaviorContext &iContext, ZM3dEntity *iEntity) {
    if (!iEntity)
        return;
    ZMBehavior *block = iContext.Behavior;
    // The cube first leaves its old scenes, so if the test below fails it belongs to none.
    iEntity->RemoveFromAllScenes();
    ZMMesh *mesh = iEntity->GetCurrentMesh();
    if (iCube == Cube::CubeMap && mesh)
        mesh->RemoveFromAllScenes();
    // Falls back to the context's current scene when the message does not bring one.
    ZMScene *scene = iContext.CurrentScene ? iContext.CurrentScene : iContext.Context->GetCurrentScene();
    ZMObject *owner = block->GetOwner();
    auto *placed = dynamic_cast<ZMSceneObject *>(owner);
    // The cube joins the scene when the block's owner is a level or is itself in that scene. An
    // owner that is not a scene object gives a null cast, and for it just the level test counts.
    if (!scene || !owner || !(ZMIsChildClassOf(owner, ZMCID_LEVEL) || (placed && placed->IsInScene(scene))))
        return;
    scene->AddObjectToScene(iEntity, TRUE);
    // In a scene where the block does not run, nothing would place the cube at the camera, so it
    // is hidden there.
    if (!block->IsActiveInScene(scene))
        ShowCube(iCube, iContext.Context, iEntity, FALSE);
}

int DeleteCube(Cube iCube, const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const CubeState state = ReadState(iCube, block);
    int result = ZMBR_OK;
    // ShowCube may have turned background clearing off for this sky, and without the sky nothing
    // would cover the old picture. Clearing is therefore turned on again in the manager's render
    // contexts.
    if (iCube == Cube::Sky) {
        auto *manager = dynamic_cast<ZMRenderManager *>(iContext.Context->GetRenderManager());
        for (int i = 0; manager && i < manager->GetRenderContextCount(); ++i)
            if (::ZMRenderContext *render = manager->GetRenderContext(i))
                render->SetClearBackground(TRUE);
        // The missing manager is reported, but the cube is still destroyed below.
        if (!manager)
            result = ZMBR_GENERICERROR;
    }
    DestroyCube(iCube, iContext.Context, state.entity);
    // Empties the record so that no pointer to the destroyed entity stays in the block.
    WriteState(iCube, block, CubeState{});
    return result;
}

int CubeCallback(Cube iCube, const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_DELETE:
        return DeleteCube(iCube, iContext);
    // Hides the cube without touching the record, so the active flag survives and a later run can
    // show the cube again.
    case ZMBEHAVIOR_CALLBACK_PAUSE:
    case ZMBEHAVIOR_CALLBACK_RESET:
    case ZMBEHAVIOR_CALLBACK_DEACTIVATESCRIPT:
        ShowCube(iCube, iContext.Context, ReadState(iCube, block).entity, FALSE);
        break;
    case ZMBEHAVIOR_CALLBACK_ACTIVATESCRIPT:
        ShowCube(iCube, iContext.Context, ReadState(iCube, block).entity, TRUE);
        break;
    // A loaded block goes through the same construction as a new one. Its helper objects are made
    // again and its record is overwritten.
    case ZMBEHAVIOR_CALLBACK_CREATE:
    case ZMBEHAVIOR_CALLBACK_LOAD:
        return CreateObjects(iCube, block);
    case ZMBEHAVIOR_CALLBACK_NEWSCENE:
        MoveToScene(iCube, iContext, ReadState(iCube, block).entity);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

void UpdateColors(const CubeKind &iKind, ZMBehavior *iBlock, ZMMesh *iMesh) {
    const DWORD filtering = ReadInput(iBlock, iKind.filtering, YxColor(1, 1, 1, 0.5f)).GetRGBA();
    const DWORD additional = ReadInput(iBlock, iKind.additional, YxColor()).GetRGBA();
    // Vertex 0 can stand for the whole mesh, since the loop below gives each vertex the same two
    // colours. This spares a rewrite and a ColorChanged call in frames where the inputs have not
    // changed. It also covers a mesh without vertices, which has no vertex 0 to read.
    if (iMesh->GetVertexCount() == 0 ||
        (iMesh->GetVertexColor(0) == filtering && iMesh->GetVertexSpecularColor(0) == additional))
        return;
    for (int v = 0; v < iMesh->GetVertexCount(); ++v) {
        iMesh->SetVertexColor(v, filtering);
        iMesh->SetVertexSpecularColor(v, additional);
    }
    iMesh->ColorChanged();
}

// Reads the material from triangle 2i, because GiveFaceMaterials put the same one on 2i and 2i +
// 1.
void SetFaceTextures(ZMBehavior *iBlock, ZMMesh *iMesh) {
    for (int i = 0; i < kFaces; ++i)
        if (ZMMaterial *material = iMesh->GetFaceMaterial(2 * i))
            material->SetTexture(InputTexture(iBlock, i));
}

// Runs on each execution, unlike the sky's textures, so changed cloud textures or blend factors
// show without a new "On".
void SetCloudMaterials(ZMBehavior *iBlock, ZMMesh *iMesh) {
    const auto source = ReadInput(iBlock, kSourceBlend, YXBLEND_SRCALPHA);
    const auto destination = ReadInput(iBlock, kDestBlend, YXBLEND_INVSRCALPHA);
    for (int i = 0; i < kFaces; ++i) {
        if (ZMMaterial *material = iMesh->GetFaceMaterial(2 * i)) {
            material->SetTexture(InputTexture(iBlock, i));
            material->SetSourceBlend(source);
            material->SetDestBlend(destination);
        }
    }
}

// Works on a copy of the record, so each way out writes it back before it returns.
int CubeBehavior(Cube iCube, const ZMBehaviorContext &iContext) {
    const CubeKind &kind = KindOf(iCube);
    ZMBehavior *block = iContext.Behavior;
    CubeState state = ReadState(iCube, block);
    // Capped because a fraction above 1 would push the field of view past 180 degrees. With a
    // camera of 90 degrees, 1.5 would give 90 + 90 * 1.5 = 225, and the cotangent of its half is
    // negative, which mirrors the picture.
    state.distortion = std::min(ReadInput(block, kind.distortion, kind.defaultDistortion), 1.0f);
    ZM3dEntity *entity = state.entity;
    ZMMesh *mesh = entity ? entity->GetCurrentMesh() : nullptr;
    if (!mesh) {
        WriteState(iCube, block, state);
        return ZMBR_PARAMETERERROR;
    }
    // "Off" is looked at first and returns, so it wins when both inputs are active. Returning
    // ZMBR_OK without a request for the next frame ends the per-frame run.
    if (TakeInput(block, kOff)) {
        block->ActivateOutput(kExitOff);
        ShowCube(iCube, iContext.Context, entity, FALSE);
        state.active = FALSE;
        WriteState(iCube, block, state);
        return ZMBR_OK;
    }
    // The sky's textures and the cube map's material are taken over here and not in each frame, so
    // a change to them needs another "On".
    if (TakeInput(block, kOn)) {
        block->ActivateOutput(kExitOn);
        state.active = TRUE;
        if (iCube == Cube::Sky)
            SetFaceTextures(block, mesh);
        else if (iCube == Cube::CubeMap)
            mesh->ReplaceMaterial(nullptr, InputMaterial(block, kCubeMapMaterial));
    }
    if (state.active)
        ShowCube(iCube, iContext.Context, entity, TRUE);
    if (iCube == Cube::Clouds)
        SetCloudMaterials(block, mesh);
    UpdateColors(kind, block, mesh);
    if (iCube == Cube::CubeMap) {
        // Scales the cube equally on its three axes by the "Distance" input.
        const float distance = ReadInput(block, kDistance, 1.0f);
        entity->SetScale(distance, distance, distance, TRUE, TRUE);
    }
    ZM3dEntity *camera = iContext.MainRenderContext ? CameraOf(iContext.MainRenderContext) : nullptr;
    // Without a camera there is no place for the cube. The record is still saved, but no next
    // frame is requested.
    if (!camera) {
        WriteState(iCube, block, state);
        return ZMBR_PARAMETERERROR;
    }
    if (iCube == Cube::Clouds) {
        auto *orientation = dynamic_cast<ZM3dEntity *>(block->GetInputParameterObject(kOrientation));
        state.orientation = orientation;
        // Has to come before SetPosition, since a whole world matrix also carries a position,
        // which would otherwise replace the camera's.
        entity->SetWorldMatrix(orientation ? orientation->GetWorldMatrix() : YxMatrix::Identity());
    }
    const YxVector position = PositionOf(camera);
    entity->SetPosition(&position);
    WriteState(iCube, block, state);
    // Asks to be called again next frame, which is how the cube follows the camera without a loop
    // in the script.
    return ZMBR_ACTIVATENEXTFRAME;
}

// The projection of planes 1 and 200 whose field of view is widened toward 180 degrees.
YxMatrix CubeProjection(const YxMatrix &iCamera, float iDistortion, float iWidth, float iHeight) {
    const float pi = std::numbers::pi_v<float>;
    // The first element of a perspective matrix is the cotangent of half the field of view, so the
    // angle can be taken back out of it: 1 gives 2 * atan(1) = 90 degrees.
    const float fov = std::fabs(2.0f * std::atan(1.0f / iCamera[0].x));
    // Covers the given fraction of the way to 180 degrees. From 90 degrees with 0.2 it gives 90 +
    // 90 * 0.2 = 108, and c becomes the cotangent of 54 degrees, about 0.727.
    const float widened = fov + (pi - fov) * iDistortion;
    const float c = std::cos(widened / 2) / std::sin(widened / 2);
    YxMatrix projection;
    projection.Clear();
    projection[0].x = c;
    // Multiplying by width over height keeps the picture undistorted in a view that is not square:
    // at 800 by 600 the factor 0.727 becomes about 0.969.
    projection[1].y = c * iWidth / iHeight;
    // Together with the two entries below, depth z maps to 1.0050251 * (z - 1) / z. Plane 1 gives
    // 0 and plane 200 gives 1, the full depth range.
    projection[2].z = kDepthScale;
    projection[2].w = 1.0f;
    projection[3].z = -kDepthScale;
    return projection;
}

YxVector Normalised(const YxVector4 &iAxis) {
    const float length = std::sqrt(iAxis.x * iAxis.x + iAxis.y * iAxis.y + iAxis.z * iAxis.z);
    // An axis of length zero comes back as zero and is not divided by.
    return length > 0 ? YxVector(iAxis.x / length, iAxis.y / length, iAxis.z / length) : YxVector(0, 0, 0);
}

// Takes just the directions of the orientation object. Normalising its axes removes its scale, and
// the last row puts the clouds at the given position instead of the object's own. Without an
// object the axes are those of the world.
YxMatrix CloudsWorld(ZM3dEntity *iOrientation, const YxVector &iPosition) {
    YxMatrix world = YxMatrix::Identity();
    if (iOrientation) {
        const YxMatrix &source = iOrientation->GetWorldMatrix();
        for (int i = 0; i < 3; ++i) {
            const YxVector axis = Normalised(source[i]);
            world[i] = YxVector4{axis.x, axis.y, axis.z, 0.0f};
        }
    }
    world[3] = YxVector4{iPosition.x, iPosition.y, iPosition.z, 1.0f};
    return world;
}

void SetSkyMapEffect(ZMMaterial *iMaterial) {
    // The effect is set first, because the parameter fetched next belongs to it and may be null.
    iMaterial->SetEffect(YXEFFECT_TEXGEN);
    if (ZMParameter *texGen = iMaterial->GetEffectParameter()) {
        const int value = kTexGenSkyMap;
        texGen->SetValue(&value, sizeof(value));
    }
}

// Prepares the render context for this one cube. What it changes is undone by CubePostRender,
// which finds the saved values in the record.
void CubePreRender(Cube C, ::ZMRenderContext *iRender, ZMRenderObject *iObject, void *iArgument) {
    auto *render = dynamic_cast<ZM2_3D::ZMRenderContext *>(iRender);
    ZMBehavior *block = BlockOf(iObject, iArgument);
    if (!render || !block)
        return;
    CubeState state = ReadState(C, block);
    YxRect view;
    render->GetViewRect(view);
    // Read before the new projection is set. It is needed as the source of the camera's field of
    // view and for restoring afterwards.
    state.saved = render->GetProjectionTransformationMatrix();
    render->SetProjectionTransformationMatrix(
        CubeProjection(state.saved, state.distortion, view.right - view.left, view.bottom - view.top));
    // The camera comes from the context being drawn, so with several views the cube is centred
    // anew for each of them. Without a camera the position is the origin.
    ZM3dEntity *camera = CameraOf(render);
    const YxVector position = camera ? PositionOf(camera) : YxVector(0, 0, 0);
    // The clouds are left out because their place goes into the world matrix further down.
    if (C != Cube::Clouds && camera && state.entity)
        state.entity->SetPosition(&position);
    if (C == Cube::CubeMap) {
        if (ZMMaterial *material = InputMaterial(block, kCubeMapMaterial)) {
            // The material belongs to the composition and may be used on other objects, so the sky
            // map effect is put on it just for the time of this drawing.
            state.savedEffect = ZMDWORD(material->GetEffect());
            SetSkyMapEffect(material);
        }
    }
    if (C == Cube::Clouds) {
        render->SetWorldTransformationMatrix(CloudsWorld(state.orientation, position));
        render->SetState(YXRENDERSTATE_ZWRITEENABLE, 0);
        render->SetState(YXRENDERSTATE_ZENABLE, 0);
    }
    // Has to happen before drawing, since the post-render callback takes the projection and the
    // effect from the record.
    WriteState(C, block, state);
}

// Counterpart of CubePreRender. It finds the block in the same way and gives up under the same
// conditions, so a call that changed nothing is not followed by a restore.
void CubePostRender(Cube C, ::ZMRenderContext *iRender, ZMRenderObject *iObject, void *iArgument) {
    auto *render = dynamic_cast<ZM2_3D::ZMRenderContext *>(iRender);
    ZMBehavior *block = BlockOf(iObject, iArgument);
    if (!render || !block)
        return;
    const CubeState state = ReadState(C, block);
    render->SetProjectionTransformationMatrix(state.saved);
    if (C == Cube::Clouds) {
        // Depth writing and testing are switched on outright, as their earlier values are not
        // recorded.
        render->SetState(YXRENDERSTATE_ZWRITEENABLE, 1);
        render->SetState(YXRENDERSTATE_ZENABLE, 1);
    }
    if (C == Cube::CubeMap)
        if (ZMMaterial *material = InputMaterial(block, kCubeMapMaterial))
            material->SetEffect(YX_EFFECT(state.savedEffect));
}

// The engine's callback type has no place for a Cube value. These six functions each fix one and
// forward the rest.
void ZMSkyAroundPreRender(::ZMRenderContext *iRender, ZMRenderObject *iObject, void *iArgument) {
    CubePreRender(Cube::Sky, iRender, iObject, iArgument);
}
void ZMSkyAroundPostRender(::ZMRenderContext *iRender, ZMRenderObject *iObject, void *iArgument) {
    CubePostRender(Cube::Sky, iRender, iObject, iArgument);
}
void ZMCloudsAroundPreRender(::ZMRenderContext *iRender, ZMRenderObject *iObject, void *iArgument) {
    CubePreRender(Cube::Clouds, iRender, iObject, iArgument);
}
void ZMCloudsAroundPostRender(::ZMRenderContext *iRender, ZMRenderObject *iObject, void *iArgument) {
    CubePostRender(Cube::Clouds, iRender, iObject, iArgument);
}
void ZMSkyAroundCubeMapPreRender(::ZMRenderContext *iRender, ZMRenderObject *iObject, void *iArgument) {
    CubePreRender(Cube::CubeMap, iRender, iObject, iArgument);
}
void ZMSkyAroundCubeMapPostRender(::ZMRenderContext *iRender, ZMRenderObject *iObject, void *iArgument) {
    CubePostRender(Cube::CubeMap, iRender, iObject, iArgument);
}

// The order gives inputs 0 to 5 and has to match the faces in BuildSixFaces. The parameters
// appended after them start at 6.
std::vector<ParameterDescription> SixTextures() {
    std::vector<ParameterDescription> textures;
    for (const char *name :
         {"Back Texture", "Right Texture", "Front Texture", "Left Texture", "Up Texture", "Down Texture"})
        textures.push_back({kInput, name, GUID_TEXTURE});
    return textures;
}

// The first list comes in by value, so it can be extended and returned without touching the
// caller's list.
std::vector<ParameterDescription> Join(std::vector<ParameterDescription> iFirst,
                                       const std::vector<ParameterDescription> &iSecond) {
    iFirst.insert(iFirst.end(), iSecond.begin(), iSecond.end());
    return iFirst;
}

// Common shape of the three blocks. The order of the inputs and outputs is the one that the Input
// and Output enumerations count on.
ZMERROR CubePrototype(ZMBehaviorPrototype **oPrototype, const char *iName,
                      std::vector<ParameterDescription> iParameters, ZMBEHAVIORFCT iFunction,
                      ZMBEHAVIORFCT iCallback) {
    return MakePrototype(
        {iName, {"On", "Off"}, {"Exit On", "Exit Off"}, std::move(iParameters), 0, iFunction, iCallback},
        oPrototype);
}

// The order fixes the positions 6, 7 and 8 named in KindOf, and 20 percent matches the default of
// 0.2 there. The raw buffer is the first local, where the record is kept.
ZMERROR CreateSkyAroundPrototype(ZMBehaviorPrototype **oPrototype) {
    return CubePrototype(oPrototype, "Sky Around",
                         Join(SixTextures(), {{kInput, "Distortion", GUID_PERCENTAGE, "20"},
                                              {kInput, "Filtering Color", GUID_COLOR, "255, 255, 255, 128"},
                                              {kInput, "Additional Color", GUID_COLOR, "0, 0, 0, 0"},
                                              {kLocal, nullptr, GUID_VOIDBUF}}),
                         ZMSkyAround, ZMSkyAroundCallback);
}

// The three inputs after the colours take the positions 9, 10 and 11 of CloudsInput.
ZMERROR CreateCloudsAroundPrototype(ZMBehaviorPrototype **oPrototype) {
    return CubePrototype(
        oPrototype, "Clouds Around",
        Join(SixTextures(), {{kInput, "Distortion", GUID_PERCENTAGE, "30"},
                             {kInput, "Filtering Color", GUID_COLOR, "255, 255, 255, 128"},
                             {kInput, "Additionnal Color", GUID_COLOR, "0, 0, 0, 0"},
                             {kInput, "Source Blend", GUID_BLENDFACTOR, "Source Alpha"},
                             {kInput, "Dest Blend", GUID_BLENDFACTOR, "Inverse Source Alpha"},
                             {kInput, "Orientation Object", GUID_3DENTITY},
                             {kLocal, "Struct Effect ProjMat", GUID_VOIDBUF}}),
        ZMCloudsAround, ZMCloudsAroundCallback);
}

// With two inputs ahead of them, "Distortion" and the two colours land on the positions 2, 3 and
// 4.
ZMERROR CreateSkyAroundCubeMapPrototype(ZMBehaviorPrototype **oPrototype) {
    return CubePrototype(oPrototype, "Sky Around(CubeMap)",
                         {{kInput, "Cube Map Material", GUID_MATERIAL},
                          {kInput, "Distance", GUID_FLOAT, "1.0f"},
                          {kInput, "Distortion", GUID_PERCENTAGE, "20"},
                          {kInput, "Filtering Color", GUID_COLOR, "255, 255, 255, 128"},
                          {kInput, "Additional Color", GUID_COLOR, "0, 0, 0, 0"},
                          {kLocal, nullptr, GUID_VOIDBUF}},
                         ZMSkyAroundCubeMap, ZMSkyAroundCubeMapCallback);
}

} // namespace

ZMObjectDeclaration *SkyAroundDeclaration() {
    return DeclareBlock(
        {"Sky Around", ZMGUID(0xed453298, 0x01ae789f),
         "Simulates a Sky Effect on the Scene using 6 textures in a cube; This behavior doesn't "
         "need loop.",
         kCategory, ZMCID_BEOBJECT, CreateSkyAroundPrototype});
}

ZMObjectDeclaration *CloudsAroundDeclaration() {
    return DeclareBlock({"Clouds Around", ZMGUID(0x77c04509, 0x00a36a46),
                         "Creates a cloud and fog effect in a scene using a 6 textured cube, colors and a "
                         "blending mode.",
                         kCategory, ZMCID_BEOBJECT, CreateCloudsAroundPrototype});
}

ZMObjectDeclaration *SkyAroundCubeMapDeclaration() {
    return DeclareBlock(
        {"Sky Around(CubeMap)", ZMGUID(0x01157f66, 0x0af04fd2),
         "Simulates a Sky Effect on the Scene using a cube map texture on a cube; This behavior "
         "doesn't need loop.",
         kCategory, ZMCID_BEOBJECT, CreateSkyAroundCubeMapPrototype});
}

// These public functions tie each prototype to its kind. A block's function and its callback have
// to name the same Cube, or the record would be read with the wrong layout.
int ZMSkyAround(const ZMBehaviorContext &iContext) {
    return CubeBehavior(Cube::Sky, iContext);
}
int ZMSkyAroundCallback(const ZMBehaviorContext &iContext) {
    return CubeCallback(Cube::Sky, iContext);
}
int ZMCloudsAround(const ZMBehaviorContext &iContext) {
    return CubeBehavior(Cube::Clouds, iContext);
}
int ZMCloudsAroundCallback(const ZMBehaviorContext &iContext) {
    return CubeCallback(Cube::Clouds, iContext);
}
int ZMSkyAroundCubeMap(const ZMBehaviorContext &iContext) {
    return CubeBehavior(Cube::CubeMap, iContext);
}
int ZMSkyAroundCubeMapCallback(const ZMBehaviorContext &iContext) {
    return CubeCallback(Cube::CubeMap, iContext);
}

} // namespace WorldEnv
