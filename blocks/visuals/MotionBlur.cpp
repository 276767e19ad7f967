// "Motion Blur": the owner's last world matrices, newest first, and a
// render function drawing its mesh again at each of them with an opacity
// that rises from the oldest third to a third of the way back and falls
// toward the newest.

#include "blocks/visuals/Effects_internal.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMClassRegistry.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Visuals {
namespace {

// Keeps a short history of where the owner has been and draws a trail from it. ZMMotionBlur runs
// frame after frame: it attaches ZMMotionBlurRender on its first run, then pushes the present
// world matrix into the record local, which the render function reads back and leaves unchanged.
// The kIsBluring local ties the two together: Start sets it with the callback attached, and Stop
// acts only while it is set. ZMMotionBlurCallback ends the effect on messages such as pause, reset
// and deletion, and clears the flag on creation and load.
enum Input { kOn, kOff };
enum Output { kExitOn, kExitOff };
enum Parameter { kTrails };
// Locals are numbered from zero on their own, so the record is local 0 although the prototype
// lists it after the trail count.
enum Local { kRecord, kIsBluring };

constexpr int kMaxTrails = 30;
constexpr int kDefaultTrails = 10;

// Slot 0 holds the newest matrix and slot count - 1 the oldest in use. One int and 30 matrices of
// 64 bytes make 4 + 1920 = 1924 bytes.
struct BlurRecord {
    int count;
    YxMatrix matrices[kMaxTrails];
};
static_assert(sizeof(BlurRecord) == 1924, "the record is saved as a buffer of 1,924 bytes");

struct SavedMaterial {
    ZMMaterial *material;
    YXBLEND_MODE source;
    YXBLEND_MODE destination;
    BOOL blend;
    BOOL depthWrite;
    YxColor diffuse;
};

ZM3dEntity *Owner(ZMBehavior *iBlock) {
    return dynamic_cast<ZM3dEntity *>(iBlock->GetOwner());
}

BlurRecord ReadRecord(ZMBehavior *iBlock) {
    BlurRecord record{};
    if (iBlock->GetLocalParameterValue(kRecord, &record) != ZMERR_OK)
        record = BlurRecord{};
    // A count of at least 1 lets the render function index slot count - 1, and 30 keeps that index
    // inside the array, whatever the stored buffer held.
    record.count = std::clamp(record.count, 1, kMaxTrails);
    return record;
}

// Does nothing unless Start ran before it, so several stop messages in a row detach the callback
// once. With iKeepRenderLast the render-last flag stays on the owner.
void Stop(ZMBehavior *iBlock, BOOL iKeepRenderLast) {
    ZM3dEntity *owner = Owner(iBlock);
    if (!owner || !ReadLocal<BOOL>(iBlock, kIsBluring, FALSE))
        return;
    WriteLocal<BOOL>(iBlock, kIsBluring, FALSE);
    owner->DetachRenderCallBack();
    if (!iKeepRenderLast)
        owner->ModifyMoveableFlags(0, YX_MOVEABLE_RENDERLAST);
}

void Start(ZMBehavior *iBlock, ZM3dEntity *iOwner) {
    BlurRecord record{};
    record.count = kDefaultTrails;
    // With all 30 slots equal, the first frames find oldest and newest alike and draw the plain
    // mesh, not a trail from unset matrices.
    std::fill(std::begin(record.matrices), std::end(record.matrices), iOwner->GetWorldMatrix());
    WriteLocal(iBlock, kRecord, record);
    WriteLocal<BOOL>(iBlock, kIsBluring, TRUE);
    iOwner->ModifyMoveableFlags(YX_MOVEABLE_RENDERLAST, 0);
    iOwner->AttachRenderCallBack(ZMMotionBlurRender, IdArgument(iBlock));
}

// Switches the mesh's materials to alpha blending and returns their earlier settings, which
// SetAlphas and Restore need. Empty material slots are skipped.
std::vector<SavedMaterial> BlendMaterials(ZMMesh *iMesh) {
    std::vector<SavedMaterial> saved;
    for (int i = 0; i < iMesh->GetMaterialCount(); ++i) {
        ZMMaterial *material = iMesh->GetMaterial(i);
        if (!material)
            continue;
        saved.push_back({material, material->GetSourceBlend(), material->GetDestBlend(),
                         material->AlphaBlendEnabled(), material->ZWriteEnabled(), material->GetDiffuse()});
        material->SetSourceBlend(YXBLEND_SRCALPHA);
        material->SetDestBlend(YXBLEND_INVSRCALPHA);
        material->EnableAlphaBlend(TRUE);
    }
    return saved;
}

void SetAlphas(const std::vector<SavedMaterial> &iSaved, float iFactor) {
    for (const SavedMaterial &entry : iSaved) {
        // Scales the saved alpha, not the current one, so factors do not build up from pass to
        // pass: a saved 0.8 with factor 0.5 gives 0.4 whatever the pass before had set.
        YxColor diffuse = entry.diffuse;
        diffuse.a *= iFactor;
        entry.material->SetDiffuse(diffuse);
    }
}

void Restore(const std::vector<SavedMaterial> &iSaved) {
    for (const SavedMaterial &entry : iSaved) {
        entry.material->SetSourceBlend(entry.source);
        entry.material->SetDestBlend(entry.destination);
        entry.material->EnableAlphaBlend(entry.blend);
        entry.material->EnableZWrite(entry.depthWrite);
        entry.material->SetDiffuse(entry.diffuse);
    }
}

void DrawAt(ZM2_3D::ZMRenderContext *iRender, ZM3dEntity *iOwner, ZMMesh *iMesh, const YxMatrix &iMatrix) {
    iRender->SetWorldTransformationMatrix(iMatrix);
    iMesh->Render(iRender, iOwner);
}

} // namespace

ZMObjectDeclaration *MotionBlurDeclaration() {
    return DeclareBlock({"Motion Blur", ZMGUID(0x06d0b04b, 0x1d4ea106),
                         "Performs a Motion Blur when the 3D Entity is moving.", "Visuals/FX", ZMCID_3DOBJECT,
                         CreateMotionBlurPrototype});
}

ZMERROR CreateMotionBlurPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Motion Blur",
                          {"On", "Off"},
                          {"Exit On", "Exit Off"},
                          {{kInput, "Number of Trails", GUID_INT, "10"},
                           {kLocal, "Int and Array of Matrix", GUID_VOIDBUF},
                           {kLocal, "Is Bluring", GUID_BOOL}},
                          0,
                          ZMMotionBlur,
                          ZMMotionBlurCallback},
                         oPrototype);
}

int ZMMotionBlur(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *owner = Owner(block);
    if (!owner)
        return ZMBR_TARGETERROR;
    // Comes before the inputs are looked at, so the record is filled before ReadRecord needs it,
    // and a block stopped by a pause starts afresh on its next run.
    if (!ReadLocal<BOOL>(block, kIsBluring, FALSE))
        Start(block, owner);
    if (TakeInput(block, kOn))
        block->ActivateOutput(kExitOn);
    // Off is handled after On: when both arrive together both outputs fire and the effect ends
    // stopped.
    if (TakeInput(block, kOff)) {
        block->ActivateOutput(kExitOff);
        Stop(block, FALSE);
        return ZMBR_OK;
    }
    BlurRecord record = ReadRecord(block);
    record.count = std::clamp(ReadInput(block, kTrails, kDefaultTrails), 1, kMaxTrails);
    // Moves each matrix one slot back and drops the oldest, working from the end so that none is
    // overwritten before it is copied. With a count of 10, slots 0 to 8 go to 1 to 9; with 1
    // nothing moves.
    std::copy_backward(record.matrices, record.matrices + record.count - 1, record.matrices + record.count);
    record.matrices[0] = owner->GetWorldMatrix();
    WriteLocal(block, kRecord, record);
    return ZMBR_ACTIVATENEXTFRAME;
}

int ZMMotionBlurCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_DETACH:
    case ZMBEHAVIOR_CALLBACK_PAUSE:
    case ZMBEHAVIOR_CALLBACK_RESET:
    case ZMBEHAVIOR_CALLBACK_DEACTIVATESCRIPT:
    case ZMBEHAVIOR_CALLBACK_DELETE:
        Stop(block, FALSE);
        break;
    case ZMBEHAVIOR_CALLBACK_CREATE:
    case ZMBEHAVIOR_CALLBACK_LOAD:
        // A saved TRUE would make ZMMotionBlur skip Start, and the render callback would not be
        // attached.
        WriteLocal<BOOL>(block, kIsBluring, FALSE);
        break;
    case ZMBEHAVIOR_CALLBACK_NEWSCENE:
        if (!block->IsActiveInScene(iContext.CurrentScene))
            Stop(block, TRUE);
        break;
    default:
        break;
    }
    return ZMERR_OK;
}

void ZMMotionBlurRender(ZMRenderContext *iContext, ZMRenderObject *iObject, void *iArgument) {
    ZM2_3D::ZMRenderContext *render = EngineContext(iContext);
    auto *owner = dynamic_cast<ZM3dEntity *>(iObject);
    ZMMesh *mesh = owner ? owner->GetCurrentMesh() : nullptr;
    ZMBehavior *block = mesh && render ? BlockOfArgument(render->GetContext(), iArgument) : nullptr;
    if (!block)
        return;
    const BlurRecord record = ReadRecord(block);
    const int n = record.count;
    // Equal oldest and newest matrices mean no trail: the mesh is drawn once with its own
    // materials. A count of 1 always ends here, as it compares slot 0 with itself.
    if (std::memcmp(&record.matrices[n - 1], &record.matrices[0], sizeof(YxMatrix)) == 0) {
        mesh->Render(render, owner);
        return;
    }
    const std::vector<SavedMaterial> saved = BlendMaterials(mesh);
    const YxMatrix world = render->GetWorldTransformationMatrix();
    // Splits the trail a third of the way back, where opacity peaks: 10 matrices give d = 3, and 2
    // give d = 0, which leaves the second loop nothing to draw.
    const int d = int(float(n) * 0.33333334f);
    // Fades toward the oldest: with n = 10 and d = 3, slot 3 is drawn at 7/7 and slot 9 at 1/7.
    for (int k = d; k < n; ++k) {
        SetAlphas(saved, float(n - k) / float(n - d));
        DrawAt(render, owner, mesh, record.matrices[k]);
    }
    // Fades toward the newest, which is drawn last: with d = 3, slots 2, 1 and 0 get 3/4, 2/4 and
    // 1/4.
    for (int k = d - 1; k >= 0; --k) {
        SetAlphas(saved, float(k + 1) / float(d + 1));
        DrawAt(render, owner, mesh, record.matrices[k]);
    }
    // DrawAt left the matrix of slot 0, or of the oldest slot when d is 0, on the render context.
    render->SetWorldTransformationMatrix(world);
    Restore(saved);
}

} // namespace Visuals
