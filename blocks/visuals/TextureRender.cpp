// "Texture Render": one activation renders the scene seen from a camera
// into the owner texture, or into the faces of a cube map, over the
// block's own background. Behaviors of the first version render into a
// texture they create themselves.

#include "blocks/visuals/Visuals_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZMCamera.h"

namespace Visuals {
namespace {

// Renders the current scene into a texture, once per activation. The block function takes the
// target texture, lets a RenderSetup swap camera and background for the length of the call, and
// then draws either one picture or cube faces through RenderCubeMap. Behaviors older than
// kCurrentVersion are switched on load to a separate function, and the callback creates, resizes
// and destroys the output texture they draw into. Shared camera, background and render target are
// put back before a call ends, as the main view uses them too.
enum Input { kIn };
enum Output { kOut };
enum Parameter { kCamera, kBackgroundColor, kBackgroundTexture };
// The first three keep the places of the first version's local and its width and height settings.
enum Local { kFirstLocal, kWidth, kHeight, kRenderOptions, kFaceByFace, kUpdateSystemMemory };
// The first version's texture.
enum FirstOutput { kRenderTexture };

// Behaviors with a lower version number are treated as first-version ones by the callback.
constexpr ZMDWORD kCurrentVersion = 0x20000;
// A quarter turn in radians: with a square aspect, six such views along the axes cover every
// direction without gap or overlap.
constexpr float kCubeFieldOfView = 1.5707964f;
constexpr int kCubeFaces = 6;
constexpr int kDefaultSide = 64;
// The settings come from the composition: a side is bounded before any allocation.
constexpr int kMaxSide = 2048;

// Rows right, up and direction of the camera for each cube face.
constexpr float kCubeFaceAxes[kCubeFaces][3][3] = {
    {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
};

// The background and the attached camera, replaced for one render and put back.
class RenderSetup {
public:
    RenderSetup(ZM2_3D::ZMRenderContext *iRender, ZMCamera *iCamera, bool iKeepWhenNone, ZMDWORD iColor,
                ZMTexture *iBackground)
        : m_Render(iRender), m_Attached(iRender->GetAttachedCamera()),
          m_Background(iRender->GetBackgroundMaterial()) {
        if (iCamera)
            iRender->AttachViewpointToCamera(iCamera);
        else if (m_Attached && iKeepWhenNone)
            iRender->AttachViewpointToCamera(m_Attached);
        if (m_Background) {
            m_Color = m_Background->GetDiffuse();
            m_Texture = m_Background->GetTexture(0);
            m_Background->SetDiffuse(YxColor(iColor));
            // A null texture is passed on as well, so that the background is the plain colour and
            // not the picture used by the main view.
            m_Background->SetTexture(iBackground);
        }
    }
    ~RenderSetup() {
        // With no camera attached before, restoring means detaching the one this setup may have
        // attached.
        if (m_Attached)
            m_Render->AttachViewpointToCamera(m_Attached);
        else
            m_Render->DetachViewpointFromCamera();
        if (m_Background) {
            m_Background->SetTexture(m_Texture);
            m_Background->SetDiffuse(m_Color);
        }
    }
    RenderSetup(const RenderSetup &) = delete;
    RenderSetup &operator=(const RenderSetup &) = delete;

private:
    ZM2_3D::ZMRenderContext *m_Render;
    ZMObject *m_Attached;
    ZMMaterial *m_Background;
    // Colour and texture are filled in and used only when there is a background material.
    YxColor m_Color;
    ZMTexture *m_Texture = nullptr;
};

int NoTexture(ZMContext *iContext) {
    iContext->OutputToConsole("No texture Provided.", TRUE);
    return ZMBR_TARGETERROR;
}

ZMDWORD RenderOptions(ZMBehavior *iBlock, ZM2_3D::ZMRenderContext *iRender) {
    // Falls back to the context's own options when the local cannot be read. The back-to-front
    // flag is cleared whatever the setting says, since the picture goes into a texture.
    const ZMDWORD options = ReadLocal<ZMDWORD>(iBlock, kRenderOptions, iRender->GetRenderOptions());
    return options & ~ZMDWORD(ZM_RENDER_DOBACKTOFRONT);
}

// Into the texture's face; nothing when the context refuses it as target.
void RenderInto(ZM2_3D::ZMRenderContext *iRender, ZMTexture *iTexture, int iFace, ZMDWORD iOptions) {
    if (!iRender->SetRenderTarget(iTexture, iFace))
        return;
    iRender->Render(iOptions);
    // Gives the context its normal target back; left out, later drawing would still go into the
    // texture.
    iRender->SetRenderTarget(nullptr);
}

// The first three rows hold the axes, with 0 as fourth component, and the last row holds the
// position, so the camera turns in place.
YxMatrix FaceMatrix(int iFace, const YxVector4 &iPosition) {
    YxMatrix face;
    for (int row = 0; row < 3; ++row)
        face[row] = YxVector4(kCubeFaceAxes[iFace][row][0], kCubeFaceAxes[iFace][row][1],
                              kCubeFaceAxes[iFace][row][2], 0);
    face[3] = iPosition;
    return face;
}

// Borrows the camera: its view, aspect, target and matrix are saved, changed for the faces and
// restored at the end. The camera has to be the one attached to the render context, or turning it
// would not change the picture.
void RenderCubeMap(ZM2_3D::ZMRenderContext *iRender, ZMTexture *iTexture, ZMCamera *iCamera, ZMDWORD iOptions,
                   bool iFaceByFace) {
    const float fov = iCamera->GetFov();
    int width = 1;
    int height = 1;
    iCamera->GetAspectRatio(width, height);
    ZM3dEntity *target = iCamera->GetTarget();
    const YxMatrix world = iCamera->GetWorldMatrix();
    iCamera->SetFov(kCubeFieldOfView);
    iCamera->SetAspectRatio(1, 1);
    // A camera with a target keeps facing it, which would work against the face matrices.
    iCamera->SetTarget(nullptr);
    ZMBitmapData &bitmap = iTexture->GetBitmapData();
    // In face-by-face mode the bitmap's current slot serves as the counter between activations.
    // One face is drawn per call, so six calls refresh the cube; after face 5 the slot returns to
    // 0.
    const int first = iFaceByFace ? bitmap.GetCurrentSlot() : 0;
    const int last = iFaceByFace ? first + 1 : kCubeFaces;
    // The slot comes from the texture, so the loop also checks the face: a slot outside 0 to 5
    // draws nothing and cannot index past the axis table.
    for (int face = first; face < last && face >= 0 && face < kCubeFaces; ++face) {
        iCamera->SetWorldMatrix(FaceMatrix(face, world[3]));
        RenderInto(iRender, iTexture, face, iOptions);
    }
    if (iFaceByFace && first >= 0)
        bitmap.SetCurrentSlot((first + 1) % kCubeFaces);
    iCamera->SetWorldMatrix(world);
    iCamera->SetFov(fov);
    iCamera->SetAspectRatio(width, height);
    iCamera->SetTarget(target);
}

bool PowerOfTwo(int iSide) {
    // Clearing the lowest set bit leaves 0 for a power of two: 64 & 63 is 0, while 96 & 95 is 64
    // and is refused. Zero and negative sides are stopped by the first test.
    return iSide > 0 && iSide <= kMaxSide && (iSide & (iSide - 1)) == 0;
}

void DestroyRenderTexture(ZMBehavior *iBlock) {
    if (ZMObject *texture = iBlock->GetOutputParameterObject(kRenderTexture))
        iBlock->GetContext()->DestroyObject(texture);
    // Clearing the output keeps a later call from destroying the same texture twice.
    iBlock->SetOutputParameterObject(kRenderTexture, nullptr);
}

void CreateRenderTexture(ZMBehavior *iBlock) {
    const int width = ReadLocal(iBlock, kWidth, kDefaultSide);
    const int height = ReadLocal(iBlock, kHeight, kDefaultSide);
    // Checked before the old texture is destroyed, so a bad size in the settings leaves the
    // previous one in use.
    if (!PowerOfTwo(width) || !PowerOfTwo(height))
        return;
    DestroyRenderTexture(iBlock);
    const ZMDWORD options = iBlock->IsDynamic() ? 0x10 : 0;
    auto *texture =
        static_cast<ZMTexture *>(iBlock->GetContext()->CreateObject(ZMCID_TEXTURE, "RenderTexture", options));
    if (!texture)
        return;
    // The texture is kept out of saved files, which is why the callback makes a new one on load.
    texture->ModifyObjectFlags(ZM_OBJECT_NOTTOBELISTEDANDSAVED, 0);
    texture->Create(width, height, 32);
    iBlock->SetOutputParameterObject(kRenderTexture, texture);
}

} // namespace

ZMObjectDeclaration *TextureRenderDeclaration() {
    return DeclareBlock({"Texture Render", ZMGUID(0x67fc7084, 0x141154f7),
                         "Render an image in the texture of a 3D Entity.", "Visuals/FX", ZMCID_TEXTURE,
                         CreateTextureRenderPrototype, kCurrentVersion});
}

// The local and the settings share one numbering, the one in Local. The three unnamed entries hold
// places 0 to 2, so removing one would shift the render options away from position 3.
ZMERROR CreateTextureRenderPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Texture Render",
         {"In"},
         {"Out"},
         {{kInput, "Camera", GUID_CAMERA},
          {kInput, "Background Color", GUID_COLOR, "128,128,128,255"},
          {kInput, "Background Texture", GUID_TEXTURE},
          {kLocal, nullptr, GUID_NONE},
          {kSetting, nullptr, GUID_NONE},
          {kSetting, nullptr, GUID_NONE},
          {kSetting, "Render Options", GUID_RENDEROPTIONS,
           "Use Camera Ratio,Clear ZBuffer,Clear Back Buffer,Clear Stencil,Clear Only Viewport"},
          {kSetting, "(CubeMap) Render Face by Face", GUID_BOOL, "FALSE"},
          {kSetting, "Update System Memory", GUID_BOOL, "FALSE"}},
         0x40000,
         ZMTextureRender,
         ZMTextureRenderCallback,
         0xFFFFFFFF,
         4},
        oPrototype);
}

int ZMTextureRender(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    auto *texture = dynamic_cast<ZMTexture *>(block->GetTarget());
    if (!texture)
        return NoTexture(iContext.Context);
    // The signal is passed on once a texture is known, even if no render context follows.
    PassOn(block);
    auto *render = dynamic_cast<ZM2_3D::ZMRenderContext *>(iContext.MainRenderContext);
    if (!render)
        return ZMBR_OK;
    auto *camera = dynamic_cast<ZMCamera *>(block->GetInputParameterObject(kCamera));
    const RenderSetup setup(
        render, camera, true,
        ReadInput<YxColor>(block, kBackgroundColor, YxColor(0.5f, 0.5f, 0.5f, 1)).GetRGBA(),
        dynamic_cast<ZMTexture *>(block->GetInputParameterObject(kBackgroundTexture)));
    if (!texture->IsInVideoMemory())
        texture->SystemToVideoMemory(render, FALSE);
    const ZMDWORD options = RenderOptions(block, render);
    if (texture->GetBitmapData().IsCubeMap()) {
        // The setup has already run, so without a camera input this finds the one attached before
        // the call. With none at all the cube map is left unchanged.
        if (!camera)
            camera = dynamic_cast<ZMCamera *>(render->GetAttachedCamera());
        if (camera)
            RenderCubeMap(render, texture, camera, options, ReadLocal<BOOL>(block, kFaceByFace, FALSE) != 0);
        return ZMBR_OK;
    }
    if (render->SetRenderTarget(texture, 0)) {
        render->Render(options);
        render->SetRenderTarget(nullptr);
        // The copy back to system memory is made after the target is released, and only if the
        // texture was accepted as target.
        if (ReadLocal<BOOL>(block, kUpdateSystemMemory, FALSE))
            texture->VideoToSystemMemory();
    }
    return ZMBR_OK;
}

int ZMTextureRenderV1(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    auto *texture = dynamic_cast<ZMTexture *>(block->GetOutputParameterObject(kRenderTexture));
    if (!texture)
        return NoTexture(iContext.Context);
    // First-version behaviors may have two inputs; both are cleared so that neither stays on after
    // the run.
    block->ActivateInput(0, FALSE);
    block->ActivateInput(1, FALSE);
    block->ActivateOutput(kOut);
    auto *render = dynamic_cast<ZM2_3D::ZMRenderContext *>(iContext.MainRenderContext);
    if (!render)
        return ZMBR_OK;
    const RenderSetup setup(
        render, dynamic_cast<ZMCamera *>(block->GetInputParameterObject(kCamera)), false,
        ReadInput<YxColor>(block, kBackgroundColor, YxColor(0.5f, 0.5f, 0.5f, 1)).GetRGBA(),
        dynamic_cast<ZMTexture *>(block->GetInputParameterObject(kBackgroundTexture)));
    if (!texture->IsInVideoMemory())
        texture->SystemToVideoMemory(render, FALSE);
    RenderInto(render, texture, 0, RenderOptions(block, render));
    return ZMBR_OK;
}

int ZMTextureRenderCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Current behaviors draw into their target and own no texture, so the messages below concern
    // older ones only.
    if (block->GetVersion() >= kCurrentVersion)
        return ZMERR_OK;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_DELETE:
        DestroyRenderTexture(block);
        break;
    case ZMBEHAVIOR_CALLBACK_LOAD:
        // Redirects the behavior to the older function, since the prototype names the current one.
        block->SetFunction(ZMTextureRenderV1);
        [[fallthrough]];
    case ZMBEHAVIOR_CALLBACK_CREATE:
        // Must precede CreateRenderTexture, which destroys whatever the output names; after a load
        // or a copy that may be an object this behavior did not create.
        block->SetOutputParameterObject(kRenderTexture, nullptr);
        [[fallthrough]];
    case ZMBEHAVIOR_CALLBACK_SETTINGSEDITED:
        CreateRenderTexture(block);
        break;
    default:
        break;
    }
    return ZMERR_OK;
}

} // namespace Visuals
