// "Lens Flare": textured, coloured quads on the near plane along the line
// from the screen centre through the light's projection, drawn additively
// after the scene. Each element fades in while the light is in its cone
// and in view, and fades out when something hides the light.

#include "blocks/bbaddons/LensFlare.h"
#include "blocks/bbaddons/BBAddons_internal.h"
#include "blocks/common/BlockRecords.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMDataArray.h"
#include "engine/core/ZMTimeManager.h"
#include "foundation/containers/YxStrided.h"
#include "foundation/math/YxTruncate.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMLight.h"
#include "render/meshes/YxIntersectionDesc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace BBAddons {
namespace {

// Runs in two halves that share a list of records per block. The block function, while on,
// registers a post-render callback each frame and copies the flare array into the records when
// asked to. The callback finds the block again by id, brings the light into camera space, picks at
// its screen point to learn whether something covers it, then advances the fades and draws. State
// and timer in each record are the memory between frames, so visibility is settled first and
// drawing follows. Creation and load messages build the list, and deletion frees it.
enum Input { kOn, kOff };
enum Output { kExitOn, kExitOff };
enum Parameter { kFlareArray, kFlareTexture, kSizeScale };
enum Local { kBlock, kReadEachFrame };

constexpr int kNoTargetLight = 40964;
// Compared with the block's own version when drawing: a block of this version scales its quads
// with the near plane distance, others keep a fixed size.
constexpr ZMDWORD kScaledVersion = 0x20000;
// Stands in for an angle of 0 in the array. The cosine of 0 is 1, which no view cosine exceeds, so
// the element would stay hidden; the cosine of 1.57 is about 0.0008, which admits nearly
// everything in front of the camera.
constexpr float kAngleOfZero = 1.57f;
constexpr DWORD kFlareFlags = YXVD_POSITIONS | YXVD_CLIP | YXVD_COLORS | YXVD_TEXCOORDS1;

// The callback argument carries the id and not the pointer, so the callback looks the block up
// again when it runs and can stop if the lookup gives no behavior.
void *IdArgument(ZMBehavior *iBlock) {
    return reinterpret_cast<void *>(static_cast<uintptr_t>(iBlock->GetID()));
}

// Each block's own records; the local keeps only their address.
BlockRecords<ZMFlareBlock> g_Blocks;

ZMFlareBlock *BlockData(ZMBehavior *iBlock) {
    return g_Blocks.Of(iBlock);
}

ZMLight *TargetLight(ZMBehavior *iBlock) {
    return dynamic_cast<ZMLight *>(TargetEntity(iBlock));
}

// The cell's value when the column holds that kind (and parameter type).
template <class T>
bool ReadCell(const ZMDataArray &iArray, int iRow, int iColumn, ZM_ARRAYTYPE iKind, ZMGUID iType,
              T &ioField) {
    // The type test comes before the read because GetElementValue writes through an untyped
    // address: a cell of another kind must not land in a T.
    if (iColumn >= iArray.GetColumnCount() || iArray.GetColumnType(iColumn) != iKind)
        return false;
    if (iKind == ZMARRAYTYPE_PARAMETER && iArray.GetColumnParameterGuid(iColumn) != iType)
        return false;
    // Reading goes through a copy, so a failed read leaves the caller's field as it was.
    T value = ioField;
    if (!iArray.GetElementValue(iRow, iColumn, &value))
        return false;
    ioField = value;
    return true;
}

// Columns are fixed by position: rectangle, position, colour, size, rotation, fade in, fade out,
// cone angle. A missing or mistyped column leaves that field at its current value, which is the
// default in a new record and the last value read in an older one.
void ReadRow(const ZMDataArray &iArray, int iRow, ZMFlareRecord &ioRecord) {
    ReadCell(iArray, iRow, 0, ZMARRAYTYPE_PARAMETER, GUID_RECT, ioRecord.textureRect);
    ReadCell(iArray, iRow, 1, ZMARRAYTYPE_FLOAT, GUID_NONE, ioRecord.position);
    ReadCell(iArray, iRow, 2, ZMARRAYTYPE_PARAMETER, GUID_COLOR, ioRecord.color);
    Yx2DVector size(ioRecord.width, ioRecord.height);
    ReadCell(iArray, iRow, 3, ZMARRAYTYPE_PARAMETER, GUID_2DVECTOR, size);
    ioRecord.width = size.x;
    ioRecord.height = size.y;
    ReadCell(iArray, iRow, 4, ZMARRAYTYPE_FLOAT, GUID_NONE, ioRecord.rotation);
    // The cells hold int and the fields are short, so the read needs int variables. The low 16
    // bits are kept: 300 stays 300, and 70000 becomes 4464.
    int fadeIn = ioRecord.fadeIn, fadeOut = ioRecord.fadeOut;
    ReadCell(iArray, iRow, 5, ZMARRAYTYPE_INT, GUID_NONE, fadeIn);
    ReadCell(iArray, iRow, 6, ZMARRAYTYPE_INT, GUID_NONE, fadeOut);
    ioRecord.fadeIn = static_cast<short>(fadeIn & 0xFFFF);
    ioRecord.fadeOut = static_cast<short>(fadeOut & 0xFFFF);
    float angle = 0;
    // The cone is kept as a cosine so that the per-frame test is a plain comparison. An angle of
    // 0.5 gives about 0.878; a wider angle gives a smaller number and so a wider cone.
    if (ReadCell(iArray, iRow, 7, ZMARRAYTYPE_PARAMETER, GUID_ANGLE, angle))
        ioRecord.cone = std::cos(angle == 0 ? kAngleOfZero : angle);
}

void ReadArray(ZMBehavior *iBlock, ZMFlareBlock &ioData) {
    auto *array = dynamic_cast<ZMDataArray *>(iBlock->GetInputParameterObject(kFlareArray));
    // Without an array the present records stay, so a block that has never read one draws the
    // single default record made at creation.
    if (!array)
        return;
    const int rows = array->GetRowCount();
    // The list is rebuilt only when the row count changes. With the same count, state and timer
    // survive a read, so reading each frame does not restart the fades; a changed count sends
    // every element back to hidden.
    if (int(ioData.records.size()) != rows)
        ioData.records.assign(size_t(std::max(rows, 0)), ZMFlareRecord{});
    for (int row = 0; row < rows; ++row)
        ReadRow(*array, row, ioData.records[size_t(row)]);
}

// The timer counts up to fadeIn while fading in and down from fadeOut while fading out. An element
// caught halfway is rescaled to keep its opacity: with fadeIn 100, fadeOut 200 and timer 50 the
// new timer is 200 * 50 / 100 = 100, half opacity on both sides. The old state selects the
// formula, so it is overwritten last.
void StartFadeOut(ZMFlareRecord &ioRecord) {
    if (ioRecord.state == ZMFLARE_FADINGIN)
        ioRecord.timer = float(ioRecord.fadeOut) * ioRecord.timer / float(ioRecord.fadeIn);
    else
        ioRecord.timer = float(ioRecord.fadeOut);
    ioRecord.state = ZMFLARE_FADINGOUT;
}

// The element's opacity after dt; false when it is not drawn.
bool Fade(ZMFlareRecord &ioRecord, float iDelta, float &oFactor) {
    switch (ioRecord.state) {
    case ZMFLARE_FADINGIN:
        ioRecord.timer += iDelta;
        // With fadeIn 100, a timer of 90 and a step of 16 give 106, which ends the fade at full
        // opacity. At exactly 100 the division below also gives 1, and the change of state waits
        // for the next step.
        if (ioRecord.timer > float(ioRecord.fadeIn)) {
            ioRecord.state = ZMFLARE_SHOWN;
            oFactor = 1;
        } else {
            oFactor = ioRecord.timer / float(ioRecord.fadeIn);
        }
        return true;
    case ZMFLARE_FADINGOUT:
        ioRecord.timer -= iDelta;
        // With a timer of 10 and a step of 16 the result is -6: the element becomes hidden and is
        // skipped in this same frame.
        if (ioRecord.timer < 0) {
            ioRecord.state = ZMFLARE_HIDDEN;
            return false;
        }
        oFactor = ioRecord.timer / float(ioRecord.fadeOut);
        return true;
    case ZMFLARE_SHOWN:
        oFactor = 1;
        return true;
    default:
        return false;
    }
}

// What stays the same for all elements during one drawing. The light is in camera space, where z
// points into the view. The inverse sizes turn texels into texture coordinates and stay 1 without
// a texture.
struct FlareView {
    ZMCamera *camera;
    float nearPlane;
    YxVector light;
    float halfWidth;
    float halfHeight;
    float inverseWidth = 1;
    float inverseHeight = 1;
};

// Also fills the inverse texture sizes in the view, so it must run before any quad is written.
void SetTextureAndStates(ZM2_3D::ZMRenderContext *iRender, ZMTexture *iTexture, FlareView &ioView) {
    DWORD filter = YXTEXTUREFILTER_LINEAR;
    if (iTexture) {
        iTexture->SetAsCurrent(iRender, FALSE, 0);
        const int width = iTexture->GetBitmapData().GetWidth(),
                  height = iTexture->GetBitmapData().GetHeight();
        ioView.inverseWidth = width > 0 ? 1.0f / float(width) : 1.0f;
        ioView.inverseHeight = height > 0 ? 1.0f / float(height) : 1.0f;
        if (iTexture->GetMipmapCount() > 0)
            filter = YXTEXTUREFILTER_LINEARMIPLINEAR;
    } else {
        iRender->SetTexture(nullptr, FALSE, 0);
    }
    iRender->SetTextureStageState(YXTSS_MAGFILTER, filter, 0);
    iRender->SetTextureStageState(YXTSS_MINFILTER, filter, 0);
    // Depth test and depth writes are off because the quads lie at the near plane, over the
    // finished scene. Source alpha weighs what is added to the picture, so a fading element dims
    // towards adding nothing; culling is off, so corner order does not decide whether a quad
    // shows.
    const DWORD states[][2] = {{YXRENDERSTATE_ZENABLE, 0},
                               {YXRENDERSTATE_ZWRITEENABLE, 0},
                               {YXRENDERSTATE_WRAP0, 0},
                               {YXRENDERSTATE_CULLMODE, YXCULL_NONE},
                               {YXRENDERSTATE_SRCBLEND, YXBLEND_SRCALPHA},
                               {YXRENDERSTATE_DESTBLEND, YXBLEND_ONE},
                               {YXRENDERSTATE_ALPHABLENDENABLE, 1}};
    for (const auto &state : states)
        iRender->SetState(state[0], state[1]);
    iRender->SetTextureStageState(YXTSS_BLENDMODE, YXTEXTUREBLEND_MODULATEALPHA, 0);
    iRender->SetTextureStageState(YXTSS_TEXCOORDINDEX, 0, 0);
    iRender->SetTextureStageState(YXTSS_TEXTURETRANSFORMFLAGS, 0, 0);
}

void WriteQuad(YxPrimitiveData *ioData, WORD *oIndices, int iQuad, const ZMFlareRecord &iRecord,
               float iFactor, const FlareView &iView) {
    const YxVector a(iView.light.x, iView.light.y, iView.light.z - iView.nearPlane);
    // Perspective projection onto the near plane. A light at (2, 1, 10) with the plane at 1.01
    // gives r = 0.101: position 1 lands at (0.202, 0.101), position 0 at the centre, and position
    // -1 at the mirrored point.
    const float r = iView.nearPlane / iView.light.z;
    const YxVector centre(a.x * iRecord.position * r, a.y * iRecord.position * r, iView.nearPlane);
    // The element turns as the light crosses the screen. With the centre at (0.202, 0.101) and
    // rotation 2 the angle is 0.606 radians; an element on the other side of the centre turns the
    // opposite way.
    const float angle = (centre.x + centre.y) * iRecord.rotation;
    const float c = std::cos(angle), s = std::sin(angle);
    // u and w are the half-width and half-height axes, turned by the same angle. They stay
    // perpendicular, so the quad is rotated and not sheared.
    const YxVector u(iView.halfWidth * iRecord.width * c, -iView.halfWidth * iRecord.width * s, 0);
    const YxVector w(iView.halfHeight * iRecord.height * s, iView.halfHeight * iRecord.height * c, 0);
    // Before rotation the order is top left, top right, bottom right, bottom left. The texture
    // coordinates below follow the same order, so change both together.
    const YxVector corners[4] = {centre - u + w, centre + u + w, centre + u - w, centre - u - w};
    YxColor colour = iRecord.color;
    // The fade goes into a copy: the record keeps its full alpha, otherwise the loss would add up
    // frame after frame.
    colour.a *= iFactor;
    const DWORD packed = colour.GetRGBA();
    const YxRect &rect = iRecord.textureRect;
    Yx2DVector uvs[4] = {Yx2DVector(0, 0), Yx2DVector(1, 0), Yx2DVector(1, 1), Yx2DVector(0, 1)};
    // A rectangle whose left edge is 64 in a texture 256 texels wide starts at 64 / 256 = 0.25.
    if (!rect.IsNull()) {
        const float left = rect.left * iView.inverseWidth, right = rect.right * iView.inverseWidth;
        const float top = rect.top * iView.inverseHeight, bottom = rect.bottom * iView.inverseHeight;
        uvs[0] = Yx2DVector(left, top);
        uvs[1] = Yx2DVector(right, top);
        uvs[2] = Yx2DVector(right, bottom);
        uvs[3] = Yx2DVector(left, bottom);
    }
    const int k = 4 * iQuad;
    for (int i = 0; i < 4; ++i) {
        YxStridedWrite(ioData->Positions.Ptr, ioData->Positions.Stride, k + i, corners[i]);
        YxStridedWrite(ioData->Colors.Ptr, ioData->Colors.Stride, k + i, packed);
        YxStridedWrite(ioData->TexCoords[0].Ptr, ioData->TexCoords[0].Stride, k + i, uvs[i]);
    }
    // Two triangles share the diagonal from corner 0 to corner 2. Quad 2 starts at vertex 8 and
    // gives 8, 9, 10 and 8, 10, 11.
    const WORD quad[6] = {WORD(k), WORD(k + 1), WORD(k + 2), WORD(k), WORD(k + 2), WORD(k + 3)};
    for (int i = 0; i < 6; ++i)
        oIndices[6 * iQuad + i] = quad[i];
}

// Four corners an element: the 16-bit indices reach 65,535 with 16,383 elements.
constexpr int kFlaresPerDraw = 16383;

void DrawFlareBatch(ZM2_3D::ZMRenderContext *iRender, ZMFlareRecord *ioRecords, int iCount,
                    const FlareView &iView, float iDelta) {
    // Space is asked for as if every element were drawn, since Fade decides that only inside the
    // loop. If either buffer is refused, the batch is skipped before its timers move.
    YxPrimitiveData *data = iRender->GetDrawPrimitiveStructure(kFlareFlags, 4 * iCount);
    WORD *indices = data ? iRender->GetDrawPrimitiveIndices(6 * iCount) : nullptr;
    if (!indices)
        return;
    int quads = 0;
    for (int i = 0; i < iCount; ++i) {
        float factor = 0;
        // Quads are numbered separately from records, so hidden elements leave no gaps. Fade runs
        // for each record, and this is where time advances, so a record must pass here once per
        // drawing.
        if (Fade(ioRecords[i], iDelta, factor))
            WriteQuad(data, indices, quads++, ioRecords[i], factor, iView);
    }
    // Of 5 records with 3 visible, the buffer has room for 30 indices and 18 are drawn.
    if (quads > 0)
        iRender->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, indices, 6 * quads, data);
}

void DrawFlares(ZM2_3D::ZMRenderContext *iRender, ZMFlareBlock &ioData, const FlareView &iView,
                float iDelta) {
    // Corners are written in camera space; using the camera's own matrix as the world matrix
    // places them in front of it.
    iRender->SetWorldTransformationMatrix(iView.camera->GetWorldMatrix());
    const int count = int(ioData.records.size());
    for (int first = 0; first < count; first += kFlaresPerDraw)
        DrawFlareBatch(iRender, ioData.records.data() + first, std::min(kFlaresPerDraw, count - first), iView,
                       iDelta);
}

// False when the light is hidden and every element has faded out.
bool UpdateVisibility(ZM2_3D::ZMRenderContext *iRender, ZMFlareBlock &ioData, const FlareView &iView,
                      const YxVector &iWorldLight) {
    YxVector screen;
    iRender->Transform(&screen, &iView.light, iView.camera);
    YxRect window;
    iRender->GetWindowRect(window, FALSE);
    YxIntersectionDesc hit;
    // The pick position is the light's screen point shifted by the corner of the render window.
    ZMRenderObject *picked = iRender->Pick(YxTruncateToInt(screen.x + window.left),
                                           YxTruncateToInt(screen.y + window.top), &hit, FALSE);
    YxVector eye;
    iView.camera->GetPosition(&eye);
    ZMFlareRecord *records = ioData.records.data();
    const int count = int(ioData.records.size());
    // Something is in front when the light is farther from the eye than the hit. A light 50 away
    // is covered by a hit at 30 but not by one at 80, and picking nothing counts as uncovered.
    if (picked && Magnitude(iWorldLight - eye) > hit.Distance)
        return ZMFlareFadeOutAll(records, count);
    // Cosine of the angle between the view axis and the light: (3, 0, 4) gives 4 / 5 = 0.8.
    const float cosine = iView.light.z / Magnitude(iView.light);
    ZMFlareUpdateVisible(records, count, cosine);
    return true;
}

} // namespace

BOOL ZMFlareFadeOutAll(ZMFlareRecord *ioRecords, int iCount) {
    BOOL any = FALSE;
    for (int i = 0; i < iCount; ++i) {
        ZMFlareRecord &record = ioRecords[i];
        if (record.state == ZMFLARE_HIDDEN)
            continue;
        // An element already fading out counts as active but is not restarted; starting it again
        // each frame would refill its timer and it would never disappear.
        any = TRUE;
        if (record.state == ZMFLARE_FADINGIN || record.state == ZMFLARE_SHOWN)
            StartFadeOut(record);
    }
    return any;
}

BOOL ZMFlareUpdateVisible(ZMFlareRecord *ioRecords, int iCount, float iCosine) {
    BOOL any = FALSE;
    for (int i = 0; i < iCount; ++i) {
        ZMFlareRecord &record = ioRecords[i];
        // The comparison is strict, so a light exactly on the edge of the cone counts as outside.
        if (iCosine > record.cone) {
            any = TRUE;
            if (record.state == ZMFLARE_HIDDEN) {
                record.timer = 0;
                record.state = ZMFLARE_FADINGIN;
            } else if (record.state == ZMFLARE_FADINGOUT) {
                // Reverses a running fade without a jump: with fadeOut 200, timer 50 and fadeIn
                // 100 the new timer is 25, a quarter of full opacity before and after.
                record.timer = float(record.fadeIn) * record.timer / float(record.fadeOut);
                record.state = ZMFLARE_FADINGIN;
            }
        } else if (record.state == ZMFLARE_FADINGIN || record.state == ZMFLARE_SHOWN) {
            StartFadeOut(record);
            any = TRUE;
        }
    }
    return any;
}

// Each lookup depends on the one before and passes null along, so the single test of the camera
// covers the whole chain.
void ZMLensFlareRender(ZMRenderContext *iContext, ZMRenderObject *, void *iArgument) {
    auto *render = dynamic_cast<ZM2_3D::ZMRenderContext *>(iContext);
    ZMContext *context = render ? render->GetContext() : nullptr;
    const auto id = static_cast<ZM_ID>(reinterpret_cast<uintptr_t>(iArgument));
    auto *block = context ? dynamic_cast<ZMBehavior *>(context->GetObject(id)) : nullptr;
    ZMLight *light = block ? TargetLight(block) : nullptr;
    ZMFlareBlock *data = light ? BlockData(block) : nullptr;
    auto *camera = data ? dynamic_cast<ZMCamera *>(render->GetAttachedCamera()) : nullptr;
    if (!camera)
        return;
    FlareView view{};
    view.camera = camera;
    // The small offset puts the quads just beyond the front plane, where they are not clipped.
    view.nearPlane = camera->GetFrontPlane() + 0.01f;
    YxVector world;
    light->GetPosition(&world);
    camera->InverseTransform(&view.light, &world);
    if (!UpdateVisibility(render, *data, view, world))
        return;
    const Yx2DVector scale = ReadInput(block, kSizeScale, Yx2DVector(1, 1));
    // 0.990099 is 1 / 1.01, so a front plane of 1 gives a factor of 1 and both versions draw the
    // same size there. For other front planes the quad grows with its distance and keeps its
    // apparent size.
    const float factor = block->GetVersion() == kScaledVersion ? view.nearPlane * 0.990099f : 1.0f;
    view.halfWidth = scale.x * 0.5f * factor;
    view.halfHeight = scale.y * 0.5f * factor;
    SetTextureAndStates(render, dynamic_cast<ZMTexture *>(block->GetInputParameterObject(kFlareTexture)),
                        view);
    DrawFlares(render, *data, view, context->GetTimeManager()->GetLastDeltaTime());
}

ZMObjectDeclaration *LensFlareDeclaration() {
    BlockDescription description{"Lens Flare",
                                 ZMGUID(0x76926718, 0x7ee807d5),
                                 "Renders the light with a specific light texture.",
                                 "Lights/FX",
                                 ZMCID_LIGHT,
                                 CreateLensFlarePrototype};
    description.version = kScaledVersion;
    return DeclareBlock(description);
}

ZMERROR CreateLensFlarePrototype(ZMBehaviorPrototype **oPrototype) {
    // Order matters: inputs follow the Parameter enum, and the setting is numbered after the
    // pointer local, which makes it local 1 for ReadLocal.
    PrototypeDescription prototype{"Lens Flare",
                                   {"On", "Off"},
                                   {"Exit On", "Exit Off"},
                                   {{kInput, "Flare Array", GUID_DATAARRAY},
                                    {kInput, "Flare Texture", GUID_TEXTURE},
                                    {kInput, "Size Scale", GUID_2DVECTOR, "1.0,1.0"},
                                    {kLocal, nullptr, GUID_POINTER},
                                    {kSetting, "Read Array Each Frame", GUID_BOOL, "FALSE"}},
                                   0x40000,
                                   ZMLensFlare,
                                   ZMLensFlareCallback};
    return MakePrototype(prototype, oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

int ZMLensFlare(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Checked before any input is taken, so nothing is activated or registered without a light.
    if (!TargetLight(block))
        return kNoTargetLight;
    BOOL read = ReadLocal<BOOL>(block, kReadEachFrame, FALSE);
    if (TakeInput(block, kOn)) {
        block->ActivateOutput(kExitOn);
        read = TRUE;
    } else if (TakeInput(block, kOff)) {
        // Off returns before the callback is registered and does not ask for another frame, which
        // ends the drawing.
        block->ActivateOutput(kExitOff);
        return ZMBR_OK;
    }
    if (iContext.MainRenderContext)
        iContext.MainRenderContext->AddPostRenderCallBack(ZMLensFlareRender, IdArgument(block), TRUE, FALSE);
    ZMFlareBlock *data = BlockData(block);
    // The array is read when On arrives, and on later frames only if the setting asks for it;
    // changes to the array otherwise wait for the next On.
    if (read && data)
        ReadArray(block, *data);
    return ZMBR_ACTIVATENEXTFRAME;
}

int ZMLensFlareCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_CREATE:
    case ZMBEHAVIOR_CALLBACK_LOAD: {
        // An address stored with a composition means nothing once it is loaded again, so loading
        // builds a new list just as creation does.
        g_Blocks.New(block, kBlock)->records.assign(1, ZMFlareRecord{});
        break;
    }
    case ZMBEHAVIOR_CALLBACK_DELETE:
        g_Blocks.Free(block, kBlock);
        break;
    default:
        break;
    }
    return ZMERR_OK;
}

} // namespace BBAddons
