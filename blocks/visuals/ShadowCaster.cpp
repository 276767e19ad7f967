// "ShadowCaster": the owner's silhouette rendered from a light into a
// texture through a hidden camera, then projected onto every receiver's
// current mesh by a channel that multiplies its colours by the texture.

#include "blocks/visuals/Visuals_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/behavior/parameters/ZMStructHelper.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "foundation/geometry/YxFrustum.h"
#include "foundation/geometry/YxIntersect.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMLight.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Visuals {
namespace {

enum Input { kOn, kOff };
enum Output { kExitOn, kExitOff };
// These values are slot numbers, so their order has to match the inputs listed in
// CreateShadowCasterPrototype, just as the other enums follow its On/Off inputs, exits and locals.
enum Parameter { kLight, kMinDistance, kMaxDistance, kSoftShadow };
enum Local { kRecord, kResolution, kShadowMaterial };

// In radians, about 11.5 degrees. The narrow cone puts the camera far from the owner, so the
// projection rays run almost parallel. ClipVertices and FrustumCode use this constant directly, so
// the camera has to carry the same value.
constexpr float kFieldOfView = 0.2f;
constexpr int kDefaultResolution = 64;
// The driver description's capabilities that projected texture coordinates need.
constexpr DWORD kTexGenCapability = 0x1;      // vertex processing: texture coordinate generation
constexpr DWORD kProjectedCapability = 0x400; // texture: projected coordinates
constexpr int kTexGenProject = 5;
constexpr int kDisableStage = 40;

// Clip code bits of a receiver vertex against the light's frustum.
constexpr DWORD kClipLeft = 0x10;
constexpr DWORD kClipRight = 0x20;
constexpr DWORD kClipBottom = 0x40;
constexpr DWORD kClipTop = 0x80;
constexpr DWORD kClipNear = 0x100;
constexpr DWORD kClipFar = 0x200;

// What the callback creates and the behavior function reads, by value in local 0.
struct ShadowRecord {
    ZMCamera *camera;
    ZMTexture *texture;
    ZMMaterial *projection;
    ZMMaterial *black;
    // Borrowed from the Shadow Material setting, so DestroyHelpers leaves it alone. When null, the
    // black material draws the silhouette instead.
    ZMMaterial *shadow;
    // Attribute type number returned by RegisterAttributeType; entities carrying this attribute
    // are the receivers.
    int receiverAttribute;
};
// Five 4-byte pointers and a 4-byte int make 24. Adding a field, or building with 8-byte pointers,
// stops the build here rather than changing the size of the stored buffer.
static_assert(sizeof(ShadowRecord) == 24, "the record is saved as a 24-byte buffer of 32-bit addresses");

// What the texture render hands to the receiver pass.
struct ShadowView {
    // FALSE when the light is at or beyond the maximum distance; UpdateReceiver then switches the
    // channel off on every receiver it is given.
    BOOL cast = FALSE;
    float width = 1;
    float height = 1;
    float farPlane = 1;
    // (e - min) / (max - min) within [0, 1]: a far light lightens the shadow.
    float fade = 0;
    // The owner's bary-centre depth in the light camera's space.
    float nearDepth = 0;
};

// A failed read yields an all-null record, so callers test the pointers they need instead of an
// error code.
ShadowRecord ReadRecord(ZMBehavior *iBlock) {
    ShadowRecord record{};
    if (iBlock->GetLocalParameterValue(kRecord, &record) != ZMERR_OK)
        record = ShadowRecord{};
    return record;
}

// The setting comes from the composition: its side is bounded before any allocation.
constexpr int kMaxTextureSide = 2048;

// Rounds the setting up to a power of two by doubling from 1: 100 gives 128, 128 stays 128, 5000
// stops at 2048, and zero or a negative setting gives 1.
int TextureSide(int iSetting) {
    int side = 1;
    while (side < iSetting && side < kMaxTextureSide)
        side <<= 1;
    return side;
}

const XObjectPointerArray &Receivers(ZMContext *iContext, const ShadowRecord &iRecord) {
    return iContext->GetAttributeManager()->GetAttributeListPtr(iRecord.receiverAttribute);
}

// Takes the projection channel off each receiver's current mesh. It has to run while the
// projection material still exists, because the material is the key by which the channel is found.
// A record without a projection has nothing to remove.
void RemoveChannels(ZMContext *iContext, const ShadowRecord &iRecord) {
    if (!iRecord.projection)
        return;
    const XObjectPointerArray &receivers = Receivers(iContext, iRecord);
    for (int i = 0; i < receivers.Size(); ++i)
        if (auto *receiver = dynamic_cast<ZM3dEntity *>(receivers[i]))
            if (ZMMesh *mesh = receiver->GetCurrentMesh())
                mesh->RemoveChannel(iRecord.projection);
}

// The static_cast checks nothing, so T has to be the type that iClass creates. The object is
// flagged as neither listed nor saved, which is why the callback creates the helpers again on
// load. Returns null if creation fails.
template <class T> T *CreateHelper(ZMBehavior *iBlock, ZM_CLASSID iClass, const char *iName) {
    const ZMDWORD options = iBlock->IsDynamic() ? 0x10 : 0;
    auto *object = static_cast<T *>(iBlock->GetContext()->CreateObject(iClass, iName, options));
    if (object)
        object->ModifyObjectFlags(ZM_OBJECT_NOTTOBELISTEDANDSAVED, 0);
    return object;
}

// Builds the record with each pointer null where its creation failed. The shadow field stays null
// here, and the texture gets its size later, both from ApplySettings.
ShadowRecord CreateHelpers(ZMBehavior *iBlock) {
    ShadowRecord record{};
    record.camera = CreateHelper<ZMCamera>(iBlock, ZMCID_TARGETCAMERA, "ShadowCaster Camera");
    record.texture = CreateHelper<ZMTexture>(iBlock, ZMCID_TEXTURE, "ShadowCaster Texture");
    record.projection = CreateHelper<ZMMaterial>(iBlock, ZMCID_MATERIAL, kProjectionMaterialName);
    record.black = CreateHelper<ZMMaterial>(iBlock, ZMCID_MATERIAL, "ShadowCasterBlackMaterial");
    if (ZMMaterial *projection = record.projection) {
        projection->SetDiffuse(YxColor(1, 1, 1, 1));
        projection->SetSpecular(YxColor(1, 1, 1, 1));
        projection->SetPower(0);
        projection->SetTexture(record.texture);
        projection->SetTextureBlendMode(YXTEXTUREBLEND_DECAL);
        // A kept face may reach outside the light's view, giving coordinates below 0 or above 1.
        // Clamping keeps the silhouette from repeating there.
        projection->SetTextureAddressMode(YXTEXTURE_ADDRESSCLAMP);
        projection->SetTextureMinMode(YXTEXTUREFILTER_LINEAR);
        projection->SetTextureMagMode(YXTEXTUREFILTER_LINEAR);
        projection->SetTextureBorderColor(0xFFFFFFFF);
    }
    if (ZMMaterial *black = record.black) {
        black->SetDiffuse(YxColor(0, 0, 0, 1));
        black->SetEmissive(YxColor(0, 0, 0, 1));
        black->SetSpecular(YxColor(0, 0, 0, 1));
        black->SetPower(0);
    }
    // A square view matches the texture, which ApplySettings creates with equal sides.
    if (record.camera)
        record.camera->SetAspectRatio(1, 1);
    record.receiverAttribute = iBlock->GetContext()->GetAttributeManager()->RegisterAttributeType(
        kReceiverAttribute, GUID_NONE, ZMCID_3DOBJECT, ZM_ATTRIBUTE_PERMANENT);
    return record;
}

// Reads the stored record, changes it and writes it back, so the record has to be stored before
// this is called. It serves both creation and later edits of the settings.
void ApplySettings(ZMBehavior *iBlock) {
    ShadowRecord record = ReadRecord(iBlock);
    const int side = TextureSide(ReadLocal(iBlock, kResolution, kDefaultResolution));
    // The texture is created again only when its side changes, so editing just the material keeps
    // the existing one.
    if (record.texture && record.texture->GetBitmapData().GetWidth() != side)
        record.texture->Create(side, side, 32);
    // The material sits in the third local, so it is read only if that slot exists. An empty slot
    // or an object of another class gives null, which selects the black material.
    if (iBlock->GetLocalParameterCount() >= 3)
        record.shadow = dynamic_cast<ZMMaterial *>(iBlock->GetLocalParameterObject(kShadowMaterial));
    WriteLocal(iBlock, kRecord, record);
}

// Destroys only what CreateHelpers made. The receivers' channels refer to the projection material,
// so RemoveChannels goes first.
void DestroyHelpers(ZMContext *iContext, const ShadowRecord &iRecord) {
    ZMObject *helpers[] = {iRecord.texture, iRecord.projection, iRecord.camera, iRecord.black};
    for (ZMObject *helper : helpers)
        if (helper)
            iContext->DestroyObject(helper);
}

// A quad over the whole target in screen positions, one colour per corner, added to the texture.
void DrawFadeQuad(ZM2_3D::ZMRenderContext *iRender, float iWidth, float iHeight, const DWORD iColors[4]) {
    iRender->SetTexture(nullptr, FALSE, 0);
    const DWORD fog = iRender->GetState(YXRENDERSTATE_FOGENABLE);
    // ONE/ONE blending adds the quad's colour to what the texture holds: a black silhouette plus
    // 0.3 becomes 0.3 grey, while white is already at its limit and stays white. The depth test
    // always passes and nothing is culled, so the quad reaches every pixel.
    const DWORD states[][2] = {{YXRENDERSTATE_ALPHATESTENABLE, 0},    {YXRENDERSTATE_CULLMODE, YXCULL_NONE},
                               {YXRENDERSTATE_FOGENABLE, 0},          {YXRENDERSTATE_ZFUNC, YXCMP_ALWAYS},
                               {YXRENDERSTATE_ZWRITEENABLE, 0},       {YXRENDERSTATE_ALPHABLENDENABLE, 1},
                               {YXRENDERSTATE_SRCBLEND, YXBLEND_ONE}, {YXRENDERSTATE_DESTBLEND, YXBLEND_ONE}};
    for (const auto &state : states)
        iRender->SetState(state[0], state[1]);
    if (YxPrimitiveData *data = iRender->GetDrawPrimitiveStructure(YXVD_COLORS, 4)) {
        const YxVector4 corners[4] = {YxVector4(0, 0, 0, 1), YxVector4(iWidth, 0, 0, 1),
                                      YxVector4(iWidth, iHeight, 0, 1), YxVector4(0, iHeight, 0, 1)};
        // Positions and colours are written through their own strides, since the vertex buffer
        // need not be tightly packed.
        for (int i = 0; i < 4; ++i) {
            std::memcpy(static_cast<BYTE *>(data->Positions.Ptr) + size_t(i) * data->Positions.Stride,
                        &corners[i], sizeof(YxVector4));
            std::memcpy(static_cast<BYTE *>(data->Colors.Ptr) + size_t(i) * data->Colors.Stride, &iColors[i],
                        sizeof(DWORD));
        }
        iRender->DrawPrimitive(YXPRIMITIVE_TRIANGLEFAN, nullptr, 0, data);
    }
    // Fog was switched off for the quad and comes back only if it was on before.
    if (fog == 1)
        iRender->SetState(YXRENDERSTATE_FOGENABLE, 1);
}

// Makes every following render use the given material, until the pass mode goes back to 0.
// CasterPass calls it again after each see-through mesh for that reason.
void SetOverride(ZM2_3D::ZMRenderContext *iRender, ZMMaterial *iMaterial) {
    iMaterial->SetAsCurrent(iRender, TRUE);
    iRender->SetTextureStageState(kDisableStage, 0, 1);
    iRender->SetPassMode(2, iMaterial);
    iRender->SetState(YXRENDERSTATE_LIGHTING, 1);
}

// Whether a material of the mesh shows through its alpha or colour key.
BOOL SeeThrough(ZMMesh *iMesh) {
    for (int i = 0; i < iMesh->GetMaterialCount(); ++i) {
        ZMMaterial *material = iMesh->GetMaterial(i);
        // A material with an effect does not count, whatever its transparency settings say.
        if (!material || material->GetEffect() != YXEFFECT_NONE)
            continue;
        ZMTexture *texture = material->GetTexture(0);
        if (material->IsAlphaTransparent() || material->AlphaTestEnabled() ||
            (texture && texture->GetBitmapData().IsTransparent()))
            return TRUE;
    }
    return FALSE;
}

// Walks the owner's hierarchy depth first. A hierarchically hidden entity cuts off its whole
// subtree, while one that is merely invisible is skipped but its children are still visited.
void CasterPass(ZM3dEntity *iEntity, ZM2_3D::ZMRenderContext *iRender, ZMMaterial *iMaterial) {
    if (iEntity->IsHierarchicallyHide())
        return;
    if (iEntity->IsVisible()) {
        ZMMesh *mesh = iEntity->GetCurrentMesh();
        const BOOL seeThrough = mesh && mesh->IsVisible() && SeeThrough(mesh);
        // The single override material would fill in the holes of an alpha or colour-keyed mesh,
        // so such a mesh is rendered with the override off and it is set again afterwards.
        if (seeThrough)
            iRender->SetPassMode(0);
        iEntity->Render(iRender, 0);
        if (seeThrough)
            SetOverride(iRender, iMaterial);
    }
    for (int i = 0; i < iEntity->GetChildrenCount(); ++i)
        if (ZM3dEntity *child = iEntity->GetChild(i))
            CasterPass(child, iRender, iMaterial);
}

// The owner's box in the light camera's space.
YxBbox CameraSpaceBox(ZMCamera *iCamera, const YxBbox &iWorldBox) {
    YxBbox box;
    // The bits of corner choose Min or Max per axis: corner 5 (binary 101) takes Max.x, Min.y,
    // Max.z. All eight are needed, because after a rotation the two extreme world corners no
    // longer bound the box.
    for (int corner = 0; corner < 8; ++corner) {
        const YxVector world((corner & 1) ? iWorldBox.Max.x : iWorldBox.Min.x,
                             (corner & 2) ? iWorldBox.Max.y : iWorldBox.Min.y,
                             (corner & 4) ? iWorldBox.Max.z : iWorldBox.Min.z);
        YxVector local;
        iCamera->InverseTransform(&local, &world);
        // The first corner seeds both ends, so the result does not depend on how a new box is
        // initialised.
        if (corner == 0) {
            box.Min = box.Max = local;
            continue;
        }
        box.Min = YxVector(std::min(box.Min.x, local.x), std::min(box.Min.y, local.y),
                           std::min(box.Min.z, local.z));
        box.Max = YxVector(std::max(box.Max.x, local.x), std::max(box.Max.y, local.y),
                           std::max(box.Max.z, local.z));
    }
    return box;
}

float Distance(const YxVector &a, const YxVector &b) {
    const YxVector d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The level goes into alpha as well as the three colours, so an additive quad raises all four
// channels of the texture.
DWORD Gray(float iLevel) {
    return YxColor(iLevel, iLevel, iLevel, iLevel).GetRGBA();
}

// Draws the silhouette into the texture; f lightens it with the distance.
void DrawSilhouette(ZM2_3D::ZMRenderContext *iRender, ZM3dEntity *iOwner, const ShadowRecord &iRecord,
                    float iFade, BOOL iSoft) {
    iRender->SetCurrentMaterial(nullptr, TRUE);
    // Depth testing is off because only the covered area matters, not which part of the owner lies
    // in front.
    const DWORD states[][2] = {{YXRENDERSTATE_ALPHATESTENABLE, 0},
                               {YXRENDERSTATE_WRAP0, 0},
                               {YXRENDERSTATE_CULLMODE, YXCULL_CW},
                               {YXRENDERSTATE_SRCBLEND, YXBLEND_ONE},
                               {YXRENDERSTATE_DESTBLEND, YXBLEND_ZERO},
                               {YXRENDERSTATE_ALPHABLENDENABLE, 0},
                               {YXRENDERSTATE_ZENABLE, 0},
                               {YXRENDERSTATE_ZWRITEENABLE, 0}};
    for (const auto &state : states)
        iRender->SetState(state[0], state[1]);
    // The three matrices are saved because the owner is drawn through the light camera; they are
    // put back at the end for whatever renders next.
    const YxMatrix view = iRender->GetViewTransformationMatrix();
    const YxMatrix projection = iRender->GetProjectionTransformationMatrix();
    const YxMatrix world = iRender->GetWorldTransformationMatrix();
    iRender->SetViewTransformationMatrix(iRecord.camera->GetInverseWorldMatrix());
    YxMatrix cameraProjection;
    iRecord.camera->ComputeProjectionMatrix(cameraProjection);
    iRender->SetProjectionTransformationMatrix(cameraProjection);
    ZMMaterial *material = iRecord.shadow ? iRecord.shadow : iRecord.black;
    SetOverride(iRender, material);
    CasterPass(iOwner, iRender, material);
    // Leaves the override before the quads, which have to be drawn with their own vertex colours.
    iRender->SetPassMode(0);
    const float side = float(iRecord.texture->GetBitmapData().GetWidth());
    const float height = float(iRecord.texture->GetBitmapData().GetHeight());
    // Four equal corners lighten the whole silhouette evenly: a fade of 0 leaves it as drawn and 1
    // turns it fully white, which makes it vanish on the receivers.
    const DWORD fade[4] = {Gray(iFade), Gray(iFade), Gray(iFade), Gray(iFade)};
    DrawFadeQuad(iRender, side, height, fade);
    // Adds a gradient from full white along the top edge to 0.2 along the bottom. The top of the
    // texture is the light camera's up side, so the shadow dissolves towards that end.
    if (iSoft) {
        const DWORD edge = YxColor(0.2f, 0.2f, 0.2f, 1).GetRGBA();
        const DWORD soft[4] = {Gray(1), Gray(1), edge, edge};
        DrawFadeQuad(iRender, side, height, soft);
    }
    iRender->SetWorldTransformationMatrix(world);
    iRender->SetProjectionTransformationMatrix(projection);
    iRender->SetViewTransformationMatrix(view);
    iRender->SetState(YXRENDERSTATE_ZENABLE, 1);
}

// Places the light camera so that the owner's box fills its view.
ShadowView PlaceCamera(ZMCamera *iCamera, ZM3dEntity *iOwner, ZMLight *iLight, float iMin, float iMax) {
    ShadowView view;
    const YxBbox &box = iOwner->GetHierarchicalBox();
    const YxVector centre = (box.Min + box.Max) * 0.5f;
    YxVector light;
    iLight->GetPosition(&light);
    // The camera first stands at the light only to get the viewing direction and to measure the
    // box; it is moved along that line further down.
    iCamera->SetPosition(&light);
    iCamera->LookAt(&centre);
    float distance = Distance(light, centre);
    view.cast = distance < iMax;
    // With the distance held at the maximum, the fade comes out as 1.
    if (!view.cast)
        distance = iMax;
    // With limits 5 and 50, a light 14 away gives (14 - 5) / 45 = 0.2.
    view.fade = std::clamp((distance - iMin) / (iMax - iMin), 0.0f, 1.0f);
    // Measured before the Translate below, which relies on these depths being relative to the
    // light's position.
    const YxBbox local = CameraSpaceBox(iCamera, box);
    view.width = local.Max.x - local.Min.x;
    view.height = local.Max.y - local.Min.y;
    const float half = 0.5f * std::max(view.width, view.height);
    // Distance at which half the larger side just fills half the field of view: a half size of 10
    // gives 10 / tan(0.1), about 99.7. GetFov has to be set already, which ShadowCasterBehavior
    // does each frame.
    const float d = half / std::tan(0.5f * iCamera->GetFov());
    // Moves along the camera's own z axis so that the box's nearest face, formerly at depth Min.z,
    // ends up at depth d.
    iCamera->Translate(0, 0, -(d - local.Min.z), iCamera);
    iCamera->SetFrontPlane(std::max(0.1f * d, 0.01f));
    // The box's far face now lies at d plus the box depth, and the range is doubled to reach
    // receivers behind the owner: d = 100 with a depth of 20 gives 240. The cap is 10000.
    view.farPlane = std::min(2 * (d + local.Max.z - local.Min.z), 10000.0f);
    iCamera->SetBackPlane(view.farPlane);
    return view;
}

// Borrows the main render context for one render into the texture, then restores its background
// material and attached camera. The restoring runs even if the render target could not be set, and
// the returned view describes the camera as placed.
ShadowView RenderShadowTexture(ZM2_3D::ZMRenderContext *iRender, ZM3dEntity *iOwner,
                               const ShadowRecord &iRecord, ZMLight *iLight, float iMin, float iMax,
                               BOOL iSoft) {
    ZMMaterial *background = iRender->GetBackgroundMaterial();
    ZMTexture *backgroundTexture = background ? background->GetTexture(0) : nullptr;
    const YxColor backgroundColor = background ? background->GetDiffuse() : YxColor();
    ZMObject *attached = iRender->GetAttachedCamera();
    ShadowView view = PlaceCamera(iRecord.camera, iOwner, iLight, iMin, iMax);
    // The texture has to clear to plain white, because the receivers' colours are multiplied by it
    // and white leaves them unchanged.
    if (background) {
        background->SetDiffuse(YxColor(1, 1, 1, 1));
        background->SetTexture(nullptr);
    }
    iRender->AttachViewpointToCamera(iRecord.camera);
    if (iRender->SetRenderTarget(iRecord.texture, 0)) {
        const ZMDWORD options =
            iRender->GetRenderOptions() & ~(ZM_RENDER_USECAMERARATIO | ZM_RENDER_DOBACKTOFRONT);
        iRender->PrepareViewpoint(options);
        iRender->Clear(ZM_RENDER_CLEARZ | ZM_RENDER_CLEARBACK | ZM_RENDER_CLEARVIEWPORT);
        // Without a cast shadow the texture is still cleared, so it holds no silhouette from an
        // earlier frame.
        if (view.cast)
            DrawSilhouette(iRender, iOwner, iRecord, view.fade, iSoft);
        iRender->BackToFront(options);
        iRender->SetRenderTarget(nullptr);
    }
    if (attached)
        iRender->AttachViewpointToCamera(attached);
    else
        iRender->DetachViewpointFromCamera();
    // The viewpoint was prepared for the light camera, so it is prepared again now that the former
    // camera and target are back.
    iRender->PrepareViewpoint(iRender->GetRenderOptions());
    if (background) {
        background->SetTexture(backgroundTexture);
        background->SetDiffuse(backgroundColor);
    }
    // Taken once the camera is in its final place. Receiver vertices nearer to the camera than
    // this depth are marked as near, which keeps the shadow off surfaces in front of the owner.
    YxVector bary;
    iOwner->GetBaryCenter(&bary);
    YxVector baryLocal;
    iRecord.camera->InverseTransform(&baryLocal, &bary);
    view.nearDepth = baryLocal.z;
    return view;
}

// Both capabilities are required. A missing manager or description also answers no, and
// ClipVertices then computes the coordinates itself.
BOOL ProjectiveDriver(ZM2_3D::ZMRenderContext *iRender) {
    auto *manager = iRender->GetRenderManager();
    ZMDriverDesc *driver = manager ? manager->GetRenderDriverDescription(iRender->GetDriverIndex()) : nullptr;
    return driver && (driver->Caps3D.VertexProcessingCaps & kTexGenCapability) &&
           (driver->Caps3D.TextureCaps & kProjectedCapability);
}

// The half width of the view grows with depth: at z = 10 it is 10 * tan(0.1), about 1.003, so a
// point with x = 2 gets kClipRight. A point beyond several planes carries several bits, and one
// inside gets 0.
DWORD FrustumCode(const YxVector &iPoint, float iNear, float iFar) {
    const float side = iPoint.z * std::tan(0.5f * kFieldOfView);
    return (iPoint.z < iNear ? kClipNear : 0u) | (iPoint.z > iFar ? kClipFar : 0u) |
           (iPoint.x < -side ? kClipLeft : 0u) | (iPoint.x > side ? kClipRight : 0u) |
           (iPoint.y < -side ? kClipBottom : 0u) | (iPoint.y > side ? kClipTop : 0u);
}

// The effect is chosen first because its parameter is fetched right after. Member 1 receives the
// camera's ID, making the camera the referential for the generated coordinates.
void SetProjectiveEffect(ZMMaterial *iProjection, ZMCamera *iCamera) {
    iProjection->SetEffect(YXEFFECT_TEXGENREF);
    ZMStructHelper members(iProjection->GetEffectParameter());
    if (ZMParameterOut *texGen = members.GetMember(0)) {
        const int value = kTexGenProject;
        texGen->SetValue(&value, sizeof(value));
    }
    if (ZMParameterOut *referential = members.GetMember(1)) {
        const ZM_ID id = iCamera->GetID();
        referential->SetValue(&id, sizeof(id));
    }
}

// Each vertex's clip code, and its texture coordinates on the channel unless projected.
bool ClipVertices(ZM2_3D::ZMRenderContext *iRender, ZM3dEntity *iReceiver, ZMMesh *iMesh, int iChannel,
                  const ShadowRecord &iRecord, ZMLight *iLight, const ShadowView &iView,
                  std::vector<DWORD> &oCodes) {
    ZMCamera *camera = iRecord.camera;
    const bool directional = iLight->GetType() == YX_LIGHTDIREC;
    const bool projective = !directional && ProjectiveDriver(iRender);
    ZMDWORD positionStride = 0;
    const BYTE *positions = static_cast<const BYTE *>(iMesh->GetPositionsPtr(&positionStride));
    BYTE *uvs = nullptr;
    ZMDWORD uvStride = 0;
    if (projective) {
        SetProjectiveEffect(iRecord.projection, camera);
    } else {
        // The projection material is kept between frames, so an effect set while another light
        // type was in use has to be cleared.
        iRecord.projection->SetEffect(YXEFFECT_NONE);
        uvs = static_cast<BYTE *>(iMesh->GetTextureCoordinatesPtr(&uvStride, iChannel));
        if (!uvs)
            return false;
    }
    if (!positions)
        return false;
    // Maps the view's edge to the texture's edge: at x = z * tan(0.1) the term x * scale / z is
    // exactly 0.5, so u becomes 1, and at the opposite edge 0.
    const float scale = 0.5f / std::tan(0.5f * kFieldOfView);
    oCodes.resize(iMesh->GetVertexCount());
    for (int i = 0; i < iMesh->GetVertexCount(); ++i) {
        YxVector local;
        std::memcpy(&local, positions + size_t(i) * positionStride, sizeof(local));
        YxVector p;
        // The receiver is passed as the reference, so the mesh's local positions go straight into
        // the light camera's space.
        camera->InverseTransform(&p, &local, iReceiver);
        if (projective) {
            oCodes[i] = FrustumCode(p, iView.nearDepth, camera->GetBackPlane());
            continue;
        }
        float uv[2];
        if (directional) {
            uv[0] = 0.5f + 0.5f * p.x / iView.width;
            uv[1] = 0.5f - p.y / iView.height;
            oCodes[i] = (p.z < iView.nearDepth ? kClipNear : 0u) | (uv[0] < 0 ? kClipLeft : 0u) |
                        (uv[0] > 1 ? kClipRight : 0u) | (uv[1] < 0 ? kClipBottom : 0u) |
                        (uv[1] > 1 ? kClipTop : 0u);
        } else {
            // Dividing by depth gives the perspective projection. v is subtracted because texture
            // rows run downwards while the camera's y points up.
            uv[0] = 0.5f + p.x * scale / p.z;
            uv[1] = 0.5f - p.y * scale / p.z;
            oCodes[i] = FrustumCode(p, iView.nearDepth, camera->GetBackPlane());
        }
        std::memcpy(uvs + size_t(i) * uvStride, uv, sizeof(uv));
    }
    return true;
}

// The faces turned to the light with some part in its frustum.
std::vector<WORD> KeptFaces(ZMMesh *iMesh, const std::vector<DWORD> &iCodes,
                            const YxVector &iLightDirection) {
    // Returns three vertex indices per kept face. A mesh without face normals gives an empty list,
    // on which UpdateReceiver switches the channel off.
    std::vector<WORD> kept;
    ZMDWORD normalStride = 0;
    const BYTE *normals = static_cast<const BYTE *>(iMesh->GetFaceNormalsPtr(&normalStride));
    if (!normals)
        return kept;
    for (int f = 0; f < iMesh->GetFaceCount(); ++f) {
        int v[3];
        iMesh->GetFaceVertexIndex(f, v[0], v[1], v[2]);
        // A face is skipped if it refers to a vertex that has no clip code.
        if (v[0] >= int(iCodes.size()) || v[1] >= int(iCodes.size()) || v[2] >= int(iCodes.size()))
            continue;
        YxVector normal;
        std::memcpy(&normal, normals + size_t(f) * normalStride, sizeof(normal));
        // Both vectors are in the receiver's space. A floor normal (0, 1, 0) under light going (0,
        // -1, 0) gives -1, so the face is lit and kept; zero or more means edge-on or turned away.
        const float facing =
            normal.x * iLightDirection.x + normal.y * iLightDirection.y + normal.z * iLightDirection.z;
        // A common bit means all three vertices lie beyond the same plane, so the face cannot
        // touch the view. Codes 0x10, 0x10 and 0x50 share 0x10 and drop it; 0x10, 0x20 and 0 share
        // nothing, so it stays.
        if ((iCodes[v[0]] & iCodes[v[1]] & iCodes[v[2]]) == 0 && facing < 0)
            kept.insert(kept.end(), {WORD(v[0]), WORD(v[1]), WORD(v[2])});
    }
    return kept;
}

YxFrustum LightFrustum(ZMCamera *iCamera) {
    YxVector position;
    YxVector dir;
    YxVector up;
    YxVector right;
    iCamera->GetPosition(&position);
    iCamera->GetOrientation(&dir, &up, &right);
    int width = 1;
    int height = 1;
    iCamera->GetAspectRatio(width, height);
    // The frustum takes height over width, the inverse of the order in which the aspect ratio is
    // read, with 1 standing in if the width is zero.
    return YxFrustum(position, right, up, dir, iCamera->GetFrontPlane(), iCamera->GetBackPlane(),
                     iCamera->GetFov(), width ? float(height) / float(width) : 1.0f);
}

// Brings one receiver's channel up to date for this frame. The caller has checked that the current
// mesh exists, and the shadow texture and camera have to be ready.
void UpdateReceiver(ZM2_3D::ZMRenderContext *iRender, ZM3dEntity *iReceiver, const ShadowRecord &iRecord,
                    ZMLight *iLight, const ShadowView &iView) {
    ZMMesh *mesh = iReceiver->GetCurrentMesh();
    int channel = mesh->GetChannelByMaterial(iRecord.projection);
    // A cheap test of the whole box against the light's view comes before any per-vertex work. The
    // channel is switched off rather than removed, so it can be reused when the receiver returns
    // to the shadow.
    if (!iView.cast || YxIntersect::FrustumOBB(LightFrustum(iRecord.camera), iReceiver->GetBoundingBox(TRUE),
                                               iReceiver->GetWorldMatrix()) == 0) {
        if (channel >= 0)
            mesh->ActivateChannel(channel, FALSE);
        return;
    }
    if (channel < 0) {
        channel = mesh->AddChannel(iRecord.projection, FALSE);
        if (channel < 0)
            return;
        mesh->LitChannel(channel, FALSE);
        // ZERO and SRCCOLOR multiply what is already drawn by the texture: a surface at 0.6 under
        // a texel of 0.2 becomes 0.12, and a white texel changes nothing. The channel is unlit so
        // that lighting cannot alter the factor.
        mesh->SetChannelSourceBlend(channel, YXBLEND_ZERO);
        mesh->SetChannelDestBlend(channel, YXBLEND_SRCCOLOR);
    }
    mesh->ActivateChannel(channel, TRUE);
    if (!iReceiver->IsVisible() || iReceiver->IsAllOutsideFrustrum()) {
        mesh->ActivateChannel(channel, FALSE);
        return;
    }
    YxVector direction;
    YxVector up;
    // Asked for in the receiver's space, so KeptFaces can compare it with the mesh's own normals
    // without transforming them.
    iRecord.camera->GetOrientation(&direction, &up, nullptr, iReceiver);
    std::vector<DWORD> codes;
    if (!ClipVertices(iRender, iReceiver, mesh, channel, iRecord, iLight, iView, codes))
        return;
    std::vector<WORD> kept = KeptFaces(mesh, codes, direction);
    if (kept.empty()) {
        mesh->ActivateChannel(channel, FALSE);
        return;
    }
    mesh->UVChanged(channel);
    // Limits the channel to the kept faces, so the shadow does not appear on the receiver's unlit
    // side. The count is of indices, three for each face.
    mesh->SetChannelFaceIndices(channel, int(kept.size()), kept.data());
}

} // namespace

ZMObjectDeclaration *ShadowCasterDeclaration() {
    return DeclareBlock({"ShadowCaster", ZMGUID(0x0718360b, 0x71e5002f),
                         "Projects a shadow of the target object.", "Visuals/Shadows", ZMCID_3DENTITY,
                         CreateShadowCasterPrototype});
}

ZMERROR CreateShadowCasterPrototype(ZMBehaviorPrototype **oPrototype) {
    // The order of these lists fixes the slot numbers in the enums at the top. The default texts
    // for the distances agree with the fallbacks that ShadowCasterBehavior passes to ReadInput.
    return MakePrototype({"ShadowCaster",
                          {"On", "Off"},
                          {"Exit On", "Exit Off"},
                          {{kInput, "Light", GUID_LIGHT},
                           {kInput, "Min Light Distance", GUID_FLOAT, "5.0f"},
                           {kInput, "Max Light Distance", GUID_FLOAT, "50.0f"},
                           {kInput, "Soft Shadow", GUID_BOOL, "FALSE"},
                           {kLocal, nullptr, GUID_VOIDBUF},
                           {kSetting, "Shadow Resolution Size", GUID_INT, "128"},
                           {kSetting, "Shadow Material", GUID_MATERIAL}},
                          0x40000,
                          ShadowCasterBehavior,
                          ShadowCasterCallback},
                         oPrototype);
}

// Runs once per frame while active: it renders one shadow texture, then projects it onto each
// receiver. On only fires its exit, and the block keeps itself going by asking for the next frame
// until Off arrives.
int ShadowCasterBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *owner = TargetEntity(block);
    if (!owner)
        return ZMBR_TARGETERROR;
    const ShadowRecord record = ReadRecord(block);
    // Off is handled before On, so it wins if both arrive together. Returning ZMBR_OK instead of
    // asking for another frame ends the loop.
    if (TakeInput(block, kOff)) {
        block->ActivateOutput(kExitOff);
        RemoveChannels(iContext.Context, record);
        return ZMBR_OK;
    }
    if (TakeInput(block, kOn))
        block->ActivateOutput(kExitOn);
    auto *light = dynamic_cast<ZMLight *>(block->GetInputParameterObject(kLight));
    auto *render = dynamic_cast<ZM2_3D::ZMRenderContext *>(iContext.MainRenderContext);
    const XObjectPointerArray &receivers = Receivers(iContext.Context, record);
    // A missing light, receiver or helper is not an error: the block draws nothing and tries again
    // next frame, so the shadow appears once everything is there.
    if (receivers.Size() == 0 || !light || !render || !record.camera || !record.texture || !record.projection)
        return ZMBR_ACTIVATENEXTFRAME;
    // Set before the camera is placed, since PlaceCamera derives its distance from the field of
    // view.
    record.camera->SetFov(kFieldOfView);
    const float minimum = ReadInput(block, kMinDistance, 5.0f);
    const float maximum = ReadInput(block, kMaxDistance, 50.0f);
    const BOOL soft = ReadInput<BOOL>(block, kSoftShadow, FALSE);
    const ShadowView view = RenderShadowTexture(render, owner, record, light, minimum, maximum, soft);
    for (int i = 0; i < receivers.Size(); ++i) {
        auto *receiver = dynamic_cast<ZM3dEntity *>(receivers[i]);
        if (receiver && receiver->GetCurrentMesh())
            UpdateReceiver(render, receiver, record, light, view);
    }
    return ZMBR_ACTIVATENEXTFRAME;
}

int ShadowCasterCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_PRESAVE:
    // Channels come off the meshes before a save and on a pause. UpdateReceiver adds a missing
    // channel again the next time the block runs.
    case ZMBEHAVIOR_CALLBACK_PAUSE:
        RemoveChannels(iContext.Context, ReadRecord(block));
        break;
    // The order matters: the channels go while their material still exists, then the helpers, and
    // last the record is zeroed so that no pointer to a destroyed object remains in it.
    case ZMBEHAVIOR_CALLBACK_DELETE: {
        const ShadowRecord record = ReadRecord(block);
        RemoveChannels(iContext.Context, record);
        DestroyHelpers(iContext.Context, record);
        WriteLocal(block, kRecord, ShadowRecord{});
        break;
    }
    case ZMBEHAVIOR_CALLBACK_CREATE:
    case ZMBEHAVIOR_CALLBACK_LOAD:
        // The helpers are not saved with the composition, so a load needs new ones just as a
        // creation does. The record is stored first because ApplySettings reads it back.
        WriteLocal(block, kRecord, CreateHelpers(block));
        ApplySettings(block);
        break;
    case ZMBEHAVIOR_CALLBACK_SETTINGSEDITED:
        ApplySettings(block);
        break;
    default:
        break;
    }
    return ZMERR_OK;
}

} // namespace Visuals
