// "Simple Shadow": a blob under its owner. Each frame the floors beneath
// the owner within a height limit get a channel of their current mesh that
// multiplies them by the texture, mapped as a square centred under the
// owner; floors no longer beneath lose it.

#include "blocks/collision/FloorManager.h"
#include "blocks/visuals/Visuals_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Visuals {
namespace {

// The callback creates the block's material on creation or loading, and the main function then
// runs every frame until "Off". A run reads the record from "Data", selects floors, takes the
// channel off those no longer selected, maps the texture on the rest and writes the record back.
// That record is the only link between runs and with the callback: it says which material is the
// block's own and which floors may still carry its channel. Channels are found through the
// material, so they must be removed before it is destroyed.
enum Input { kOn, kOff };
enum Output { kExitOn, kExitOff };
enum Parameter { kTexture, kSizeScale, kMaximumHeight };
enum Local { kData };

constexpr int kMaxFloors = 50;
// Used both to name the material and to recognize it in DestroyHeldMaterial.
constexpr const char *kMaterialName = "SimpleShadow Material";
// This and the default height repeat the "2.0" and "100.0" of the prototype and should change with
// them.
constexpr float kDefaultScale = 2.0f;
constexpr float kDefaultHeight = 100.0f;
// Clip codes of a vertex outside the shadow square.
constexpr DWORD kBelowU = 0x10;
// Each side has its own bit, so codes can be combined: a vertex at u = -0.2 and v = 1.3 gets 0x10
// | 0x80 = 0x90.
constexpr DWORD kAboveU = 0x20;
constexpr DWORD kBelowV = 0x40;
constexpr DWORD kAboveV = 0x80;

// Kept by value in "Data".
struct ShadowRecord {
    // Objects are kept as ids and looked up on each use, so one that has gone can be noticed. This
    // is 0 when the material could not be created.
    ZM_ID material;
    // The texture last given to the material, kept so that it is set only on a change.
    ZM_ID texture;
    float sizeScale;
    // Only the first floorCount entries count.
    ZM_ID floors[kMaxFloors];
    int floorCount;
};
// Three 4-byte fields, 50 ids of 4 bytes and the count make 12 + 200 + 4 = 216. Changing
// kMaxFloors or a field changes the saved layout.
static_assert(sizeof(ShadowRecord) == 216, "the record is saved as a 216-byte buffer");

// A floor of this frame: the owner's position in its frame and its local scale.
struct SelectedFloor {
    ZM3dEntity *floor;
    YxVector position;
    YxVector scale;
};

// A failed read may leave the record partly filled, so it is cleared. The count is clamped because
// loops index the floor array with it: 70 becomes 50 and -3 becomes 0.
ShadowRecord ReadRecord(ZMBehavior *iBlock) {
    ShadowRecord record{};
    if (iBlock->GetLocalParameterValue(kData, &record) != ZMERR_OK)
        record = ShadowRecord{};
    record.floorCount = std::clamp(record.floorCount, 0, kMaxFloors);
    return record;
}

ZMMaterial *RecordMaterial(ZMContext *iContext, const ShadowRecord &iRecord) {
    return dynamic_cast<ZMMaterial *>(iContext->GetObject(iRecord.material));
}

ZMMesh *FloorMesh(ZMObject *iFloor) {
    auto *entity = dynamic_cast<ZM3dEntity *>(iFloor);
    return entity ? entity->GetCurrentMesh() : nullptr;
}

// Removes only the channel that uses this block's material and leaves the mesh's other channels
// alone. A missing floor, mesh, material or channel makes it do nothing, so it can be called again
// for the same floor.
void RemoveChannel(ZMObject *iFloor, ZMMaterial *iMaterial) {
    ZMMesh *mesh = FloorMesh(iFloor);
    const int channel = mesh && iMaterial ? mesh->GetChannelByMaterial(iMaterial) : -1;
    if (channel >= 0)
        mesh->RemoveChannel(channel);
}

void RemoveChannels(ZMContext *iContext, const ShadowRecord &iRecord) {
    ZMMaterial *material = RecordMaterial(iContext, iRecord);
    for (int i = 0; i < iRecord.floorCount; ++i)
        RemoveChannel(iContext->GetObject(iRecord.floors[i]), material);
}

ZMMaterial *CreateMaterial(ZMBehavior *iBlock) {
    const ZMDWORD options = iBlock->IsDynamic() ? 0x10 : 0;
    auto *material =
        static_cast<ZMMaterial *>(iBlock->GetContext()->CreateObject(ZMCID_MATERIAL, kMaterialName, options));
    if (!material)
        return nullptr;
    // Keeps the helper material out of lists and saved files. DestroyHeldMaterial also relies on
    // this flag.
    material->ModifyObjectFlags(ZM_OBJECT_NOTTOBELISTEDANDSAVED, 0);
    material->SetEmissive(YxColor(1, 1, 1, 1));
    material->SetDiffuse(YxColor(1, 1, 1, 1));
    material->SetSpecular(YxColor(0, 0, 0, 1));
    material->SetAmbient(YxColor(0, 0, 0, 1));
    // Triangles that reach past the shadow square are kept, so their coordinates leave the range 0
    // to 1. Clamping stretches the edge texels there; wrapping would repeat the shadow.
    material->SetTextureAddressMode(YXTEXTURE_ADDRESSCLAMP);
    material->SetTextureBlendMode(YXTEXTUREBLEND_COPY);
    return material;
}

// Trusts the recorded id without checking name or flags, so it is for a record written in this
// run.
void DestroyMaterial(ZMContext *iContext, const ShadowRecord &iRecord) {
    if (ZMMaterial *material = RecordMaterial(iContext, iRecord))
        iContext->DestroyObject(material);
}

// The record read back from a composition holds the ids of another run: only
// a material of this block's kind is taken for the one it held.
void DestroyHeldMaterial(ZMContext *iContext, const ShadowRecord &iRecord) {
    ZMMaterial *material = RecordMaterial(iContext, iRecord);
    // A name can be absent, so it is tested before the comparison.
    if (material && material->GetName() && std::strcmp(material->GetName(), kMaterialName) == 0 &&
        (material->GetObjectFlags() & ZM_OBJECT_NOTTOBELISTEDANDSAVED))
        iContext->DestroyObject(material);
}

// Length of the row's x, y and z, leaving w out. For a world matrix's first row this is the scale
// along the local x axis, whatever the rotation.
float RowLength(const YxVector4 &iRow) {
    return std::sqrt(iRow.x * iRow.x + iRow.y * iRow.y + iRow.z * iRow.z);
}

const XObjectPointerArray *FloorList(ZMContext *iContext) {
    auto *floors = dynamic_cast<FloorManager *>(iContext->GetManagerByGuid(ZM_FLOORMANAGER_GUID));
    if (!floors)
        return nullptr;
    return &iContext->GetAttributeManager()->GetGlobalAttributeListPtr(floors->GetFloorAttribute());
}

// Whether the floor lies beneath the owner, within the height, under the shadow square.
bool Shadowed(ZM3dEntity *iFloor, ZM3dEntity *iOwner, const YxBbox &iOwnerBox, float iK, float iMaxHeight,
              SelectedFloor &oFloor) {
    if (!iFloor->IsVisible() || iFloor->IsAllOutsideFrustrum())
        return false;
    const YxBbox &world = iFloor->GetBoundingBox(FALSE);
    // The floor's top must not be above the owner's bottom, and the height is measured from the
    // owner's top to the floor's bottom. An owner from y = 10 to 12 over a floor from -1 to 0 has
    // a height of 13.
    if (world.Max.y > iOwnerBox.Min.y || iOwnerBox.Max.y - world.Min.y > iMaxHeight)
        return false;
    YxVector p;
    iOwner->GetPosition(&p, iFloor);
    YxVector s;
    iFloor->GetScale(&s, TRUE);
    const YxBbox &local = iFloor->GetBoundingBox(TRUE);
    // iK is negative, which is why the minimum is compared with -0.5 and the maximum with 0.5. For
    // an owner 2 wide and a size scale of 2, iK is -0.25 and the square reaches 2 units each way.
    // An unscaled floor from x = 3 to 10, with the owner at 0, gives -0.75 for its minimum and is
    // rejected.
    if (iK * s.x * (local.Min.x - p.x) < -0.5f || iK * s.x * (local.Max.x - p.x) > 0.5f ||
        iK * s.z * (local.Min.z - p.z) < -0.5f || iK * s.z * (local.Max.z - p.z) > 0.5f)
        return false;
    oFloor = {iFloor, p, s};
    return true;
}

std::vector<SelectedFloor> SelectFloors(ZMContext *iContext, ZM3dEntity *iOwner, float iScale,
                                        float iMaxHeight) {
    std::vector<SelectedFloor> selected;
    const XObjectPointerArray *floors = FloorList(iContext);
    if (!floors)
        return selected;
    const YxBbox &box = iOwner->GetBoundingBox(FALSE);
    const float k = 1.0f / ((box.Min.x - box.Max.x) * iScale);
    // A box without width or a scale of zero makes the division infinite or undefined, and no
    // floor is chosen.
    if (!std::isfinite(k))
        return selected;
    // Stopping at kMaxFloors keeps the result within the record's array; floors further down the
    // list are ignored.
    for (int i = 0; i < floors->Size() && int(selected.size()) < kMaxFloors; ++i) {
        auto *floor = dynamic_cast<ZM3dEntity *>((*floors)[i]);
        SelectedFloor entry{};
        // The owner may itself be marked as a floor and must not receive its own shadow.
        if (floor && floor != iOwner && Shadowed(floor, iOwner, box, k, iMaxHeight, entry))
            selected.push_back(entry);
    }
    return selected;
}

void MapShadow(ZMMesh *iMesh, ZMMaterial *iMaterial, const SelectedFloor &iFloor, float iK) {
    // The channel from an earlier frame is reused, so a floor does not gain a new one each time.
    int channel = iMesh->GetChannelByMaterial(iMaterial);
    if (channel < 0)
        channel = iMesh->AddChannel(iMaterial, FALSE);
    if (channel < 0)
        return;
    // The source adds nothing and the floor's color is multiplied by the texture: 0.8 under a
    // texel of 0.5 becomes 0.4, and white leaves the floor unchanged.
    iMesh->SetChannelSourceBlend(channel, YXBLEND_ZERO);
    iMesh->SetChannelDestBlend(channel, YXBLEND_SRCCOLOR);
    ZMDWORD positionStride = 0;
    ZMDWORD uvStride = 0;
    const auto *positions = static_cast<const BYTE *>(iMesh->GetPositionsPtr(&positionStride));
    auto *uvs = static_cast<BYTE *>(iMesh->GetTextureCoordinatesPtr(&uvStride, channel));
    if (!positions || !uvs)
        return;
    const int count = iMesh->GetVertexCount();
    std::vector<DWORD> codes(size_t(count), 0);
    for (int i = 0; i < count; ++i) {
        YxVector p;
        std::memcpy(&p, positions + size_t(i) * positionStride, sizeof(p));
        // The owner's position maps to 0.5. With iK = -0.25 and a scale of 1, a vertex 2 units
        // further along x gets u = 1 and one 2 units back gets u = 0.
        const float uv[2] = {0.5f + iK * iFloor.scale.x * (iFloor.position.x - p.x),
                             0.5f + iK * iFloor.scale.z * (iFloor.position.z - p.z)};
        std::memcpy(uvs + size_t(i) * uvStride, uv, sizeof(uv));
        codes[size_t(i)] = (uv[0] < 0 ? kBelowU : 0u) | (uv[0] > 1 ? kAboveU : 0u) |
                           (uv[1] < 0 ? kBelowV : 0u) | (uv[1] > 1 ? kAboveV : 0u);
    }
    std::vector<WORD> kept;
    const WORD *faces = iMesh->GetFacesIndices();
    for (int f = 0; faces && f < iMesh->GetFaceCount(); ++f) {
        const WORD *v = faces + size_t(f) * 3;
        // Indices are checked before they are used on codes. A bit shared by all three corners
        // means the triangle lies wholly beyond that side and is dropped: 0x10, 0x50 and 0x10
        // share 0x10. Codes 0x10, 0x20 and 0x40 share none, so that triangle stays, as it may
        // cross the square.
        if (v[0] < count && v[1] < count && v[2] < count && (codes[v[0]] & codes[v[1]] & codes[v[2]]) == 0)
            kept.insert(kept.end(), v, v + 3);
    }
    iMesh->SetChannelFaceIndices(channel, int(kept.size()), kept.empty() ? nullptr : kept.data());
    // The coordinates were written through a raw pointer, so the mesh has to be told that they
    // changed.
    iMesh->UVChanged(channel);
}

bool Selected(const std::vector<SelectedFloor> &iFloors, ZM_ID iFloor) {
    for (const SelectedFloor &floor : iFloors)
        if (floor.floor->GetID() == iFloor)
            return true;
    return false;
}

} // namespace

ZMObjectDeclaration *SimpleShadowDeclaration() {
    return DeclareBlock({"Simple Shadow", ZMGUID(0x79b95ed0, 0x3e4a01f5),
                         "Display a little soft shadow on floors beneath the object.", "Visuals/Shadows",
                         ZMCID_3DOBJECT, CreateSimpleShadowPrototype, 0x10000, ZM_FLOORMANAGER_GUID});
}

ZMERROR CreateSimpleShadowPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Simple Shadow",
                          {"On", "Off"},
                          {"Exit On", "Exit Off"},
                          {{kInput, "Texture", GUID_TEXTURE},
                           {kInput, "Size Scale", GUID_FLOAT, "2.0"},
                           {kInput, "Maximum Height", GUID_FLOAT, "100.0"},
                           {kLocal, "Data", GUID_VOIDBUF}},
                          0,
                          ZMSimpleShadow,
                          ZMSimpleShadowCallback},
                         oPrototype);
}

int ZMSimpleShadow(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMContext *context = iContext.Context;
    ShadowRecord record = ReadRecord(block);
    ZMMaterial *material = RecordMaterial(context, record);
    if (TakeInput(block, kOff)) {
        // A block with a single output signals on that one instead.
        block->ActivateOutput(block->GetOutputCount() > 1 ? kExitOff : kExitOn);
        RemoveChannels(context, record);
        return ZMBR_OK;
    }
    if (TakeInput(block, kOn))
        block->ActivateOutput(kExitOn);
    auto *texture = dynamic_cast<ZMTexture *>(block->GetInputParameterObject(kTexture));
    const ZM_ID textureId = texture ? texture->GetID() : 0;
    // The record starts with an id of -1, so the first run also sets the texture when the input is
    // empty and its id is 0.
    if (textureId != record.texture) {
        record.texture = textureId;
        if (material)
            material->SetTexture(texture);
    }
    record.sizeScale = ReadInput(block, kSizeScale, kDefaultScale);
    const float maxHeight = ReadInput(block, kMaximumHeight, kDefaultHeight);
    auto *owner = dynamic_cast<ZM3dEntity *>(block->GetOwner());
    std::vector<SelectedFloor> floors;
    float k = 0;
    if (owner) {
        const YxBbox &local = owner->GetBoundingBox(TRUE);
        // The local width times the scale of the x axis doesn't grow when the owner turns, unlike
        // its world box. A local width of 2, an axis scale of 3 and a size scale of 2 give -1/12,
        // a square 12 units wide.
        k = 1.0f / (RowLength(owner->GetWorldMatrix()[0]) * (local.Min.x - local.Max.x) * record.sizeScale);
        if (std::isfinite(k))
            floors = SelectFloors(context, owner, record.sizeScale, maxHeight);
    }
    // This must come before the list is overwritten below, which would lose the floors to be
    // cleared. Without an owner the selection is empty and all recorded floors lose their channel.
    for (int i = 0; i < record.floorCount; ++i)
        if (!Selected(floors, record.floors[i]))
            RemoveChannel(context->GetObject(record.floors[i]), material);
    record.floorCount = int(floors.size());
    for (size_t i = 0; i < floors.size(); ++i) {
        record.floors[i] = floors[i].floor->GetID();
        if (ZMMesh *mesh = floors[i].floor->GetCurrentMesh(); mesh && material)
            MapShadow(mesh, material, floors[i], k);
    }
    WriteLocal(block, kData, record);
    // Asks to be run again next frame, so the shadow follows the owner until "Off" returns
    // ZMBR_OK.
    return ZMBR_ACTIVATENEXTFRAME;
}

int ZMSimpleShadowCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMContext *context = iContext.Context;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_DELETE: {
        const ShadowRecord record = ReadRecord(block);
        // The channels go first, while the material can still be looked up to find them. The
        // cleared record then no longer names either.
        RemoveChannels(context, record);
        DestroyMaterial(context, record);
        WriteLocal(block, kData, ShadowRecord{});
        break;
    }
    case ZMBEHAVIOR_CALLBACK_PAUSE:
    case ZMBEHAVIOR_CALLBACK_RESET:
    case ZMBEHAVIOR_CALLBACK_NEWSCENE:
    case ZMBEHAVIOR_CALLBACK_DEACTIVATESCRIPT:
        // The material and the record stay, so a later run can add the channels again.
        RemoveChannels(context, ReadRecord(block));
        break;
    case ZMBEHAVIOR_CALLBACK_CREATE:
    case ZMBEHAVIOR_CALLBACK_LOAD: {
        // The old record is read before the new one replaces it; afterwards its material id would
        // be lost.
        DestroyHeldMaterial(context, ReadRecord(block));
        ShadowRecord record{};
        ZMMaterial *material = CreateMaterial(block);
        record.material = material ? material->GetID() : 0;
        record.texture = ZM_ID(-1);
        record.sizeScale = kDefaultScale;
        WriteLocal(block, kData, record);
        break;
    }
    default:
        break;
    }
    return ZMERR_OK;
}

} // namespace Visuals
