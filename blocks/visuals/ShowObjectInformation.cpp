// "Show Object Information": for one frame, the target's box, vertex and
// face normals and bounding sphere drawn as lines over its own drawing.

#include "blocks/visuals/BlockArgument.h"
#include "blocks/visuals/Visuals_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "foundation/math/YxColor.h"
#include "rasterizers/common/YxVertexFormat.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace Visuals {
namespace {

// Drawing is split in two: the block's function only attaches a render callback to the target, and
// the callback does the work once the entity has been drawn. It finds the block again from the id
// passed as argument, shifts the projection slightly, calls the Draw functions that the inputs ask
// for and puts the projection back. Vertex and face normals share DrawNormals, which gets its feet
// and directions from a function passed in. These values are input positions, so their order must
// match the inputs listed in CreateShowObjectInformationPrototype.
enum Parameter {
    kShowBox,
    kBoxColor,
    kLocal,
    kHierarchical,
    kShowVertexNormals,
    kVertexNormalsColor,
    kVertexNormalsSize,
    kShowFaceNormals,
    kFaceNormalsColor,
    kFaceNormalsSize,
    kShowSphere,
    kSphereColor,
};
// Positions among the settings, counted apart from the inputs and in the order the prototype lists
// them.
enum Setting { kVertexNormalMaterial, kFaceNormalMaterial };

// Lines drawn just in front of the surfaces they describe.
constexpr float kDepthFactor = 1.008f;
constexpr DWORD kColoredLines = YXVD_POSITIONS | YXVD_CLIP | YXVD_COLORS;
// Carries normals in place of colors, so that a material can light the lines.
constexpr DWORD kLitLines = YXVD_POSITIONS | YXVD_CLIP | YXVD_NORMALS;
constexpr int kBoxVertices = 10;
constexpr int kCirclePoints = 32;

using Render = ZM2_3D::ZMRenderContext;

// Gives access to element iIndex of a vertex array whose elements lie Stride bytes apart. The step
// is made on a byte pointer: with a stride of 32, element 3 starts at byte 96. There is no bounds
// check, so the index must stay below the vertex count asked for when the structure was obtained.
template <class T> T &At(const YxStridedData &iData, int iIndex) {
    return *reinterpret_cast<T *>(static_cast<BYTE *>(iData.Ptr) + size_t(iIndex) * iData.Stride);
}

DWORD Packed(ZMBehavior *iBlock, int iPosition, const YxColor &iFallback) {
    return ReadInput(iBlock, iPosition, iFallback).GetRGBA();
}

// Null when the setting is empty or holds something other than a material; DrawNormals then falls
// back to the plain color.
ZMMaterial *SettingMaterial(ZMBehavior *iBlock, int iPosition) {
    return dynamic_cast<ZMMaterial *>(iBlock->GetLocalParameterObject(iPosition));
}

void DrawBox(Render *iRender, ZMBehavior *iBlock, ZM3dEntity *iEntity) {
    // The box and the world matrix must use the same frame. A local box is drawn through the
    // entity's world matrix, a world box through the identity. For an entity moved by 10 along x,
    // a local box from -1 to 1 and a world box from 9 to 11 thus land in the same place.
    const BOOL local = ReadInput<BOOL>(iBlock, kLocal, FALSE);
    const YxBbox box = ReadInput<BOOL>(iBlock, kHierarchical, FALSE) ? iEntity->GetHierarchicalBox(local)
                                                                     : iEntity->GetBoundingBox(local);
    iRender->SetTexture(nullptr, FALSE, 0);
    // Plain opaque lines: no fog, blending or alpha test to alter the color, and depth testing on
    // so that nearer surfaces can hide them.
    const DWORD states[][2] = {{YXRENDERSTATE_FOGENABLE, 0},
                               {YXRENDERSTATE_WRAP0, 0},
                               {YXRENDERSTATE_CULLMODE, YXCULL_NONE},
                               {YXRENDERSTATE_ALPHABLENDENABLE, 0},
                               {YXRENDERSTATE_ZENABLE, 1},
                               {YXRENDERSTATE_ZWRITEENABLE, 1},
                               {YXRENDERSTATE_SPECULARENABLE, 0},
                               {YXRENDERSTATE_ALPHATESTENABLE, 0}};
    for (const auto &state : states)
        iRender->SetState(state[0], state[1]);
    iRender->SetWorldTransformationMatrix(local ? iEntity->GetWorldMatrix() : YxMatrix::Identity());
    YxPrimitiveData *data = iRender->GetDrawPrimitiveStructure(kColoredLines, kBoxVertices);
    if (!data)
        return;
    const DWORD color = Packed(iBlock, kBoxColor, YxColor(1, 1, 1, 1));
    const YxVector &mn = box.Min, &mx = box.Max;
    // Corners 0 to 3 go round the face at the lowest z, and corners 4 to 7 repeat that round at
    // the highest z, so corner i + 4 is directly across from corner i. The edge list depends on
    // this order.
    const YxVector corners[kBoxVertices] = {YxVector(mn.x, mn.y, mn.z), YxVector(mx.x, mn.y, mn.z),
                                            YxVector(mx.x, mx.y, mn.z), YxVector(mn.x, mx.y, mn.z),
                                            YxVector(mn.x, mn.y, mx.z), YxVector(mx.x, mn.y, mx.z),
                                            YxVector(mx.x, mx.y, mx.z), YxVector(mn.x, mx.y, mx.z),
                                            YxVector(0, 0, 0),          YxVector(0, 0, 0)};
    for (int i = 0; i < kBoxVertices; ++i) {
        At<YxVector>(data->Positions, i) = corners[i];
        At<DWORD>(data->Colors, i) = color;
    }
    // Twelve index pairs, one for each edge of the box. For example 0, 1 runs along x at the
    // lowest z, and 2, 6 joins the two z faces.
    WORD edges[] = {0, 1, 0, 3, 2, 1, 2, 3, 2, 6, 6, 7, 6, 5, 5, 1, 5, 4, 4, 7, 4, 0, 7, 3};
    iRender->DrawPrimitive(YXPRIMITIVE_LINELIST, edges, int(std::size(edges)), data);
}

// One line per element, from its foot along its normal.
struct NormalLines {
    // Number of elements, not of vertices; each takes two vertices. Zero or less draws nothing.
    int count;
    // May be null, in which case color is used. With a material, color is ignored.
    ZMMaterial *material;
    DWORD color;
    // Multiplies the normal as it was supplied, so a normal of length 0.5 with size 2 gives a line
    // of length 1.
    float size;
    // The lines' normals are the elements' normals made unit long.
    bool unitNormals;
};

// Asks iElement for the foot and normal of each element and writes them as a pair of vertices.
// Both are expected in the entity's own frame, because its world matrix is applied. Element 1
// fills vertices 2 and 3: with foot (5, 0, 0), normal (0, 1, 0) and size 2 the line ends at (5, 2,
// 0).
template <class Element>
void DrawNormals(Render *iRender, ZM3dEntity *iEntity, const NormalLines &iLines, Element iElement) {
    iRender->SetTexture(nullptr, FALSE, 0);
    iRender->SetWorldTransformationMatrix(iEntity->GetWorldMatrix());
    // The count is tested first, so no structure is requested for an empty mesh. The format
    // depends on whether there is a material, and the loop below must make the same choice.
    YxPrimitiveData *data =
        iLines.count > 0 ? iRender->GetDrawPrimitiveStructure(iLines.material ? kLitLines : kColoredLines,
                                                              2 * iLines.count)
                         : nullptr;
    if (!data)
        return;
    for (int i = 0; i < iLines.count; ++i) {
        YxVector foot, normal;
        iElement(i, foot, normal);
        At<YxVector>(data->Positions, 2 * i) = foot;
        At<YxVector>(data->Positions, 2 * i + 1) = foot + normal * iLines.size;
        for (int end = 2 * i; end < 2 * i + 2; ++end) {
            // Only the array that belongs to the requested format is written. Normalizing affects
            // the lighting alone; the end point above has already used the normal at its given
            // length.
            if (iLines.material)
                At<YxVector>(data->Normals, end) = iLines.unitNormals ? Normalize(normal) : normal;
            else
                At<DWORD>(data->Colors, end) = iLines.color;
        }
    }
    if (iLines.material)
        iLines.material->SetAsCurrent(iRender, TRUE, 0);
    // No indices are needed, since consecutive vertices already form the lines.
    iRender->DrawPrimitive(YXPRIMITIVE_LINELIST, nullptr, 0, data);
}

void DrawVertexNormals(Render *iRender, ZMBehavior *iBlock, ZM3dEntity *iEntity, ZMMesh *iMesh) {
    ZMDWORD positionStride = 0, normalStride = 0;
    auto *positions = static_cast<BYTE *>(iMesh->GetPositionsPtr(&positionStride));
    auto *normals = static_cast<BYTE *>(iMesh->GetNormalsPtr(&normalStride));
    ZMMaterial *material = SettingMaterial(iBlock, kVertexNormalMaterial);
    // If the mesh lacks either array the count becomes 0, so the function below is never called
    // with a null pointer.
    const NormalLines lines = {positions && normals ? iMesh->GetVertexCount() : 0, material,
                               Packed(iBlock, kVertexNormalsColor, YxColor(0, 0, 1, 1)),
                               ReadInput(iBlock, kVertexNormalsSize, 1.0f), true};
    DrawNormals(iRender, iEntity, lines, [&](int i, YxVector &oFoot, YxVector &oNormal) {
        // The two arrays have their own strides and are stepped through separately.
        std::memcpy(&oFoot, positions + size_t(i) * positionStride, sizeof(YxVector));
        std::memcpy(&oNormal, normals + size_t(i) * normalStride, sizeof(YxVector));
    });
}

void DrawFaceNormals(Render *iRender, ZMBehavior *iBlock, ZM3dEntity *iEntity, ZMMesh *iMesh) {
    const NormalLines lines = {iMesh->GetFaceCount(), SettingMaterial(iBlock, kFaceNormalMaterial),
                               Packed(iBlock, kFaceNormalsColor, YxColor(0, 1, 1, 1)),
                               ReadInput(iBlock, kFaceNormalsSize, 1.0f), false};
    DrawNormals(iRender, iEntity, lines, [&](int i, YxVector &oFoot, YxVector &oNormal) {
        // The foot is the mean of the three corners. For (0, 0, 0), (3, 0, 0) and (0, 3, 0) it
        // lies at about (1, 1, 0).
        oFoot =
            (iMesh->GetFaceVertex(i, 0) + iMesh->GetFaceVertex(i, 1) + iMesh->GetFaceVertex(i, 2)) * 0.33333f;
        oNormal = iMesh->GetFaceNormal(i);
    });
}

// Draws three circles of the mesh's radius around its center. Both values are used in the entity's
// frame, so its world matrix also moves and scales the circles.
void DrawSphere(Render *iRender, ZMBehavior *iBlock, ZM3dEntity *iEntity, ZMMesh *iMesh) {
    iRender->SetTexture(nullptr, FALSE, 0);
    iRender->SetWorldTransformationMatrix(iEntity->GetWorldMatrix());
    YxVector center;
    iMesh->GetBaryCenter(&center);
    const float radius = iMesh->GetRadius();
    const DWORD color = Packed(iBlock, kSphereColor, YxColor(1, 0, 0, 1));
    // Each circle turns from one axis to the next: x to y, y to z, z to x.
    for (int plane = 0; plane < 3; ++plane) {
        // Each circle is a draw of its own and asks for a new structure. If none is given, the
        // remaining circles are dropped too.
        YxPrimitiveData *data = iRender->GetDrawPrimitiveStructure(kColoredLines, kCirclePoints);
        if (!data)
            return;
        for (int i = 0; i < kCirclePoints; ++i) {
            // Dividing by one less than the point count puts the last point back on the first:
            // point 0 is at angle 0 and point 31 at a full turn. The strip closes with 31 segments
            // of about 11.6 degrees.
            const float angle = float(i) * 2.0f * std::numbers::pi_v<float> / float(kCirclePoints - 1);
            YxVector point = center;
            point[plane] += std::cos(angle) * radius;
            // The remainder wraps the last circle round: for plane 2 the cosine goes to z and the
            // sine to x.
            point[(plane + 1) % 3] += std::sin(angle) * radius;
            At<YxVector>(data->Positions, i) = point;
            At<DWORD>(data->Colors, i) = color;
        }
        iRender->DrawPrimitive(YXPRIMITIVE_LINESTRIP, nullptr, 0, data);
    }
}

} // namespace

ZMObjectDeclaration *ShowObjectInformationDeclaration() {
    return DeclareBlock({"Show Object Information", ZMGUID(0x17cb4c57, 0x00f525fb),
                         "Shows the bounding box and the normals of a 3D entity.", "Visuals/Show-Hide",
                         ZMCID_3DENTITY, CreateShowObjectInformationPrototype});
}

// The default strings agree with the fallbacks used when drawing, for instance "0,0,255,255" and
// YxColor(0, 0, 1, 1), so a change to one calls for a change to the other. The two materials have
// no default, which leaves the color inputs in charge until one is set.
ZMERROR CreateShowObjectInformationPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Show Object Information",
                          {"In"},
                          {"Out"},
                          {{kInput, "Show Bounding Box", GUID_BOOL, "TRUE"},
                           {kInput, "Bounding Box color", GUID_COLOR, "255,255,255,255"},
                           {kInput, "Local", GUID_BOOL, "FALSE"},
                           {kInput, "Hierarchical Box", GUID_BOOL, "FALSE"},
                           {kInput, "Show Vertex Normals", GUID_BOOL, "FALSE"},
                           {kInput, "Vertex Normals Color", GUID_COLOR, "0,0,255,255"},
                           {kInput, "Vertex Normals Size", GUID_FLOAT, "1"},
                           {kInput, "Show Face Normals", GUID_BOOL, "FALSE"},
                           {kInput, "Face Normals Color", GUID_COLOR, "0,255,255,255"},
                           {kInput, "Face Normals Size", GUID_FLOAT, "1"},
                           {kInput, "Show Bounding Sphere", GUID_BOOL, "FALSE"},
                           {kInput, "Bounding Sphere color", GUID_COLOR, "255,0,0,255"},
                           {kSetting, "Vertex Normal Material", GUID_MATERIAL},
                           {kSetting, "Face Normal Material", GUID_MATERIAL}},
                          0x40000,
                          ZMShowObjectInformation},
                         oPrototype);
}

int ZMShowObjectInformation(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    // The block's id is handed over instead of its pointer, and the callback looks the block up
    // when it runs. The inputs are read at that point as well. Without a 3D target nothing is
    // attached and the block still returns ZMBR_OK.
    if (ZM3dEntity *entity = TargetEntity(block))
        entity->AttachPostRenderCallBack(ZMShowObjectInformationRender, AsArgument(block->GetID()), TRUE,
                                         TRUE);
    return ZMBR_OK;
}

void ZMShowObjectInformationRender(ZMRenderContext *iRenderContext, ZMRenderObject *iObject,
                                   void *iArgument) {
    auto *render = dynamic_cast<Render *>(iRenderContext);
    auto *entity = dynamic_cast<ZM3dEntity *>(iObject);
    // The entity is checked before its context is used. A block that can't be found ends the
    // callback before any state is touched.
    ZMBehavior *block = entity ? BehaviorOf(entity->GetContext(), iArgument) : nullptr;
    if (!render || !block)
        return;
    YxMatrix projection = render->GetProjectionTransformationMatrix();
    const float depth = projection[3][2];
    // A larger offset in this element brings the depth nearer while x and y stay put. In a
    // left-handed projection with near 1 and far 100 the element is about -1.0101; a point at
    // distance 10 then moves from depth 0.9091 to about 0.9083, enough to win against the surface
    // it lies on.
    projection[3][2] = depth * kDepthFactor;
    render->SetProjectionTransformationMatrix(projection);
    if (ReadInput<BOOL>(block, kShowBox, TRUE))
        DrawBox(render, block, entity);
    // The box comes from the entity and needs no mesh, while the normals and the sphere do.
    if (ZMMesh *mesh = entity->GetCurrentMesh()) {
        if (ReadInput<BOOL>(block, kShowVertexNormals, FALSE))
            DrawVertexNormals(render, block, entity, mesh);
        if (ReadInput<BOOL>(block, kShowFaceNormals, FALSE))
            DrawFaceNormals(render, block, entity, mesh);
        if (ReadInput<BOOL>(block, kShowSphere, FALSE))
            DrawSphere(render, block, entity, mesh);
    }
    // The saved value is put back rather than divided out, so no rounding error is left for what
    // is drawn next. The Draw functions return here even when they give up early.
    projection[3][2] = depth;
    render->SetProjectionTransformationMatrix(projection);
}

} // namespace Visuals
