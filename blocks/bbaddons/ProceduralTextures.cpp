// "Blend Textures", "Water Texture" and "Filter Texture": the checks and
// buffers around the pixel routines.

#include "blocks/bbaddons/BBAddons_internal.h"
#include "blocks/bbaddons/ZMTextureFilters.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "foundation/images/YxPixelFormat.h"
#include "foundation/math/YxColor.h"
#include "foundation/math/YxVector.h"
#include "foundation/system/YxProcessor.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace BBAddons {
namespace {

// Checks the target and its image format, locks the pixels and passes them to routines that do the
// arithmetic. Blending reads two sources and writes the target; the water step reads the current
// slot of a two-slot texture, updates the other and makes it current, so the slots carry the
// motion from one activation to the next. The water callback prepares those slots when the block
// is attached, and the step does nothing without them. Filtering gathers three row vectors into an
// integer kernel first.
enum BlendParameter { kTexture1, kTexture2, kBlendFactor };
enum WaterParameter { kDamping, kBorderColor };
// The three matrix rows are inputs 0 to 2, read by loop index, so the scale follows at 3.
constexpr int kFilterScale = 3;

bool HasMMX() {
    return (YxGetProcessorFeatures() & kFeatureMMX) != 0;
}

ZMTexture *TargetTexture(ZMBehavior *iBlock) {
    return dynamic_cast<ZMTexture *>(iBlock->GetTarget());
}

// Also false for a null texture, so callers can check the texture and its description in one test.
bool Describe(ZMTexture *iTexture, YxImageDesc &oDesc) {
    return iTexture && iTexture->GetSystemTextureDesc(oDesc);
}

// Each pixel is taken as one 32-bit value, so callers check the depth first. The result can be
// null when the surface cannot be locked, and the callers that write test for that.
DWORD *Pixels(ZMTexture *iTexture, int iSlot = -1) {
    return reinterpret_cast<DWORD *>(iTexture->GetBitmapData().LockSurfacePtr(iSlot));
}

// A kernel value from a float component; out-of-range values stop at the int limits.
int KernelValue(float iValue) {
    // Converting NaN or an infinity to int is undefined in C++, so these become 0.
    if (!std::isfinite(iValue))
        return 0;
    // 2147483520 is the largest float below 2^31; the next one, 2147483648, no longer fits an int.
    // Fractions are cut towards zero: 2.9 gives 2 and -2.9 gives -2.
    return int(std::clamp(std::trunc(iValue), -2147483520.0f, 2147483520.0f));
}

} // namespace

int ZMBlendTextures(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMTexture *target = TargetTexture(block);
    // Tested before PassOn, so without a texture target or MMX the output stays silent. Later
    // failures leave the pixels alone but still pass the activation on.
    if (!target || !HasMMX())
        return ZMBR_OK;
    PassOn(block);
    ZMTexture *first = dynamic_cast<ZMTexture *>(block->GetInputParameterObject(kTexture1));
    ZMTexture *second = dynamic_cast<ZMTexture *>(block->GetInputParameterObject(kTexture2));
    if (!first || !second)
        return ZMBR_OK;
    const float factor = ReadInput(block, kBlendFactor, 0.5f);
    YxImageDesc mine, one, two;
    if (!Describe(target, mine) || !Describe(first, one) || !Describe(second, two))
        return ZMBR_OK;
    const int count = mine.Width * mine.Height;
    // The routine walks the pixels as one run of count values, so the counts have to agree or it
    // would run past the end of a smaller image.
    if (mine.BitsPerPixel != 32 || count != one.Width * one.Height || count != two.Width * two.Height)
        return ZMBR_OK;
    DWORD *destination = Pixels(target);
    const DWORD *a = Pixels(first);
    const DWORD *b = Pixels(second);
    if (destination && a && b)
        ZMBlendTexturePixels(destination, a, b, count, factor);
    // Only the target changed: the sources keep their device copies.
    target->GetBitmapData().ReleaseSurfacePtr();
    return ZMBR_OK;
}

int ZMBlendTexturesCallback(const ZMBehaviorContext &) {
    return ZMERR_OK;
}

int ZMWaterTexture(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMTexture *target = TargetTexture(block);
    if (!target || !HasMMX())
        return ZMBR_OK;
    PassOn(block);
    const int damping = ReadInput(block, kDamping, 8);
    const DWORD border = ReadInput(block, kBorderColor, YxColor(0, 0, 0, 0)).GetRGBA();
    YxImageDesc desc;
    ZMBitmapData &bitmap = target->GetBitmapData();
    // Two slots are required because a step needs both the present and the preceding state. The
    // attach message creates them.
    if (!Describe(target, desc) || desc.BitsPerPixel != 32 || bitmap.GetSlotCount() < 2)
        return ZMBR_OK;
    const int current = bitmap.GetCurrentSlot();
    // Flips between the two slots: 0 gives 1 and 1 gives 0.
    const int other = current ^ 1;
    const DWORD *now = Pixels(target, current);
    // Not const, unlike the current slot: it goes in as the state before the current one and comes
    // out as the next one.
    DWORD *previous = Pixels(target, other);
    if (now && previous) {
        const int width = bitmap.GetWidth();
        const int height = bitmap.GetHeight();
        // The wide version needs SSE2 and buffers and dimensions it accepts; everything else takes
        // the ordinary step.
        if ((YxGetProcessorFeatures() & kFeatureSSE2) && ZMWaterStepWideFits(now, previous, width, height))
            ZMWaterStepWide(now, previous, width, height, border, damping);
        else
            ZMWaterStep(now, previous, width, height, border, damping);
    }
    bitmap.ReleaseSurfacePtr();
    // The slot just written becomes current, so it is displayed and the next activation steps on
    // from it. Without this change each step would start from the same picture.
    bitmap.SetCurrentSlot(other);
    return ZMBR_OK;
}

int ZMWaterTextureCallback(const ZMBehaviorContext &iContext) {
    ZMTexture *target = TargetTexture(iContext.Behavior);
    if (!target)
        return ZMERR_OK;
    ZMBitmapData &bitmap = target->GetBitmapData();
    if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_ATTACH && bitmap.GetSlotCount() < 2) {
        // The size is read before the slots are changed and the texture is created again, so the
        // new one keeps the old dimensions, now at 32 bits per pixel.
        const int width = bitmap.GetWidth();
        const int height = bitmap.GetHeight();
        bitmap.SetSlotCount(2);
        target->Create(width, height, 32, 1);
    } else if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_PRESAVE) {
        // Both slots are zeroed before saving, so the composition stores still water and not a
        // ripple in motion. Each slot is locked and released in turn, and the minimum covers a
        // texture with a single slot.
        for (int slot = 0; slot < std::min(bitmap.GetSlotCount(), 2); ++slot) {
            // The size_t cast comes first so that the whole product is computed in that type and
            // not in int.
            if (BYTE *pixels = bitmap.LockSurfacePtr(slot))
                std::memset(pixels, 0, size_t(bitmap.GetWidth()) * bitmap.GetHeight() * 4);
            bitmap.ReleaseSurfacePtr();
        }
    }
    return ZMERR_OK;
}

int ZMFilterTextureBlock(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    int kernel[9];
    for (int row = 0; row < 3; ++row) {
        const YxVector values = ReadInput(block, row, YxVector(0, 0, 0));
        // The kernel is stored row by row, so the centre weight is element 4, the y of the second
        // vector; with the default rows it is 8.
        kernel[row * 3] = KernelValue(values.x);
        kernel[row * 3 + 1] = KernelValue(values.y);
        kernel[row * 3 + 2] = KernelValue(values.z);
    }
    ZMFilterTexture(TargetTexture(block), kernel, ReadInput(block, kFilterScale, 0));
    return ZMBR_OK;
}

ZMObjectDeclaration *BlendTexturesDeclaration() {
    return DeclareBlock(
        {"Blend Textures", ZMGUID(0x53ee4292, 0x7d932bb1), "Blends two textures into the target texture.",
         "Materials-Textures/Procedural Textures", ZMCID_TEXTURE, CreateBlendTexturesPrototype});
}

ZMERROR CreateBlendTexturesPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Blend Textures",
                          {"In"},
                          {"Out"},
                          {{kInput, "Texture 1", GUID_TEXTURE},
                           {kInput, "Texture 2", GUID_TEXTURE},
                           {kInput, "Blend Factor", GUID_PERCENTAGE}},
                          0x40000,
                          ZMBlendTextures,
                          ZMBlendTexturesCallback},
                         oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

ZMObjectDeclaration *WaterTextureDeclaration() {
    return DeclareBlock({"Water Texture", ZMGUID(0x3df93ddc, 0x9c89c141),
                         "Ripples the target texture, one step per activation.",
                         "Materials-Textures/Procedural Textures", ZMCID_TEXTURE,
                         CreateWaterTexturePrototype});
}

ZMERROR CreateWaterTexturePrototype(ZMBehaviorPrototype **oPrototype) {
    // Damping and border colour follow WaterParameter. The callback is essential here, as it makes
    // the second slot.
    return MakePrototype(
        {"Water Texture",
         {"In"},
         {"Out"},
         {{kInput, "Damping", GUID_INT, "8"}, {kInput, "Border Color", GUID_COLOR, "0,0,0,0"}},
         0,
         ZMWaterTexture,
         ZMWaterTextureCallback},
        oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

ZMObjectDeclaration *FilterTextureDeclaration() {
    return DeclareBlock({"Filter Texture", ZMGUID(0x52df323c, 0x39dc1211),
                         "Filters the target texture with a 3 x 3 convolution.", "Materials-Textures/Texture",
                         ZMCID_TEXTURE, CreateFilterTexturePrototype});
}

ZMERROR CreateFilterTexturePrototype(ZMBehaviorPrototype **oPrototype) {
    // No callback is given: the kernel is rebuilt on each activation and nothing is kept between
    // runs.
    return MakePrototype({"Filter Texture",
                          {"In"},
                          {"Out"},
                          {{kInput, "Matrix Row 1", GUID_VECTOR, "1,2,1"},
                           {kInput, "Matrix Row 2", GUID_VECTOR, "2,8,2"},
                           {kInput, "Matrix Row 3", GUID_VECTOR, "1,2,1"},
                           {kInput, "Scale", GUID_INT, "0"}},
                          0x40000,
                          ZMFilterTextureBlock},
                         oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

} // namespace BBAddons
