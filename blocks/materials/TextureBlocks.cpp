// The blocks that change a texture as a whole: its current slot, colour
// key, mipmapping, size, video-memory format and hand-made mipmap levels.

#include "blocks/materials/MaterialsLibrary.h"
#include "blocks/materials/Materials_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "foundation/containers/XUtils.h"
#include "foundation/math/YxColor.h"
#include "foundation/math/YxVector.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMTexture.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Materials {
namespace {

// Holds the blocks that act on a texture as a whole, each a function that runs once per
// activation, a prototype that lists its pins and a declaration that registers it. Most work on
// the block's target, while the mipmap block takes its textures from its inputs. Changes to size
// or mipmap levels are made in the system-memory images, and the video copy is freed around them.
// The video format block instead uploads the texture again and reports through its two outputs.
constexpr const char *kTextureCategory = "Materials-Textures/Texture";
constexpr ZMDWORD kFlags = 0x00040000;
// Past this a side cannot be a texture's: the power of two above it overflows.
constexpr float kLargestSide = float(1 << 30);
const ZMGUID kVideoFormatAuthor(0x2893440a, 0x6c1f0ed7);

enum VideoFormatOutput { kSuccess, kFailed };

// The position in this table is the value of the block's input, as VideoFormatOf looks it up: 0 is
// _32_ARGB8888 and 9 is _DXT1. Reordering entries or inserting one in the middle would change what
// existing input values select.
const YX_PIXELFORMAT kVideoFormats[] = {
    _32_ARGB8888,     _32_RGB888,    _24_RGB888,     _16_RGB565,
    _16_RGB555,       _16_ARGB1555,  _16_ARGB4444,   _8_RGB332,
    _8_ARGB2222,      _DXT1,         _DXT3,          _DXT5,
    _16_V8U8,         _16_L6V5U5,    _16_R_FLOAT16,  _32_RG_FLOAT16,
    _64_RGBA_FLOAT16, _32_R_FLOAT32, _64_RG_FLOAT32, _128_RGBA_FLOAT32,
};

ZMTexture *TargetTexture(ZMBehavior *iBlock) {
    return ZMTexture::Cast(iBlock->GetTarget());
}

ZMTexture *InputTexture(ZMBehavior *iBlock, int iPosition) {
    return ZMTexture::Cast(iBlock->GetInputParameterObject(iPosition));
}

// For blocks with one In, one Out and no callback; the others call MakePrototype themselves.
ZMERROR MakeTexturePrototype(const char *iName, std::vector<ParameterDescription> iParameters,
                             ZMBEHAVIORFCT iFunction, ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({iName, {"In"}, {"Out"}, std::move(iParameters), kFlags, iFunction}, oPrototype);
}

int ZMSetCurrentSlot(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZMTexture *texture = TargetTexture(block);
    if (!texture)
        return ZMBR_TARGETERROR;
    texture->GetBitmapData().SetCurrentSlot(ReadInput(block, 0, 0));
    return ZMBR_OK;
}

int ZMSetColorKey(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZMTexture *texture = TargetTexture(block);
    if (!texture)
        return ZMBR_TARGETERROR;
    const YxColor key = ReadInput(block, 0, YxColor(0, 0, 0, 1));
    // The key is set even when Transparent is FALSE, so the colour is already there if
    // transparency is turned on later.
    texture->GetBitmapData().SetTransparentColor(YxColorFromFloats(key.r, key.g, key.b, key.a));
    texture->GetBitmapData().SetTransparent(ReadInput<BOOL>(block, 1, TRUE));
    return ZMBR_OK;
}

int ZMSetMipMapLevel(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    // A missing texture is not an error here, unlike in the neighbouring blocks. The value -1
    // turns mipmapping on and 0 turns it off.
    if (ZMTexture *texture = TargetTexture(block))
        texture->UseMipmap(ReadInput<BOOL>(block, 0, TRUE) ? -1 : 0);
    return ZMBR_OK;
}

// NaN fails both comparisons, so it is refused without a test of its own. Zero and the limit
// itself pass.
bool IsSide(float iSide) {
    return iSide >= 0 && iSide <= kLargestSide;
}

int ZMChangeTextureSize(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZMTexture *texture = TargetTexture(block);
    if (!texture)
        return ZMBR_TARGETERROR;
    const Yx2DVector size = ReadInput(block, 0, Yx2DVector(64.0f, 64.0f));
    // Negative, non-finite and overflowing sides alike.
    if (!IsSide(size.x) || !IsSide(size.y))
        return ZMBR_PARAMETERERROR;
    // The conversion to int is only defined because both sides were checked first. Sizes go up to
    // a power of two, so 100 becomes 128.
    const int width = Near2Power(int(size.x)), height = Near2Power(int(size.y));
    // Dropped before the images change, so no video copy of the old size is left behind.
    texture->FreeVideoMemory();
    // Clear makes a new image instead of scaling the old ones. A texture without slots has nothing
    // to scale and takes the same path.
    if (ReadInput<BOOL>(block, 1, TRUE) || texture->GetBitmapData().GetSlotCount() == 0)
        texture->Create(width, height, 32, 0);
    else
        texture->GetBitmapData().ResizeImages(width, height);
    return ZMBR_OK;
}

// Searches the formats listed by the driver behind this render context. A missing manager or
// driver description counts as not offered. The render context must not be null, which
// TakeVideoFormat checks beforehand.
bool DriverHasFormat(ZMContext *iContext, ZM2_3D::ZMRenderContext *iRender, YX_PIXELFORMAT iFormat) {
    auto *renders = dynamic_cast<ZMRenderManager *>(iContext->GetRenderManager());
    ZMDriverDesc *driver = renders ? renders->GetRenderDriverDescription(iRender->GetDriverIndex()) : nullptr;
    if (!driver)
        return false;
    for (int i = 0; i < driver->TextureFormats.Size(); ++i)
        if (YxImageDescToPixelFormat(driver->TextureFormats[i]) == iFormat)
            return true;
    return false;
}

// The texture takes the format when the driver offers it.
bool TakeVideoFormat(const ZMBehaviorContext &iContext, ZMTexture *iTexture, YX_PIXELFORMAT iFormat) {
    // Already in the wanted format: this succeeds without an upload or a look at the driver.
    if (iTexture->GetVideoPixelFormat() == iFormat)
        return true;
    auto *render = dynamic_cast<ZM2_3D::ZMRenderContext *>(iContext.MainRenderContext);
    if (!render || !dynamic_cast<ZMRenderManager *>(iContext.Context->GetRenderManager()))
        return false;
    // The request and the upload come before the driver's list is searched, so the desired format
    // stays set on the texture even when the answer is false.
    iTexture->GetBitmapData().SetDesiredVideoFormat(iFormat);
    iTexture->SystemToVideoMemory(render, FALSE);
    return DriverHasFormat(iContext.Context, render, iFormat);
}

int ZMChangeTextureVideoFormat(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // A run without the In pin active reports Failed and touches nothing.
    if (!TakeInput(block, 0)) {
        block->ActivateOutput(kFailed);
        return ZMBR_OK;
    }
    const YX_PIXELFORMAT format = VideoFormatOf(ReadInput(block, 0, 0));
    ZMTexture *texture = TargetTexture(block);
    // Returns before either output fires, unlike an unknown format, which fires Failed and also
    // returns an error.
    if (!texture)
        return ZMBR_MISSINGOBJECT;
    // The unknown format is ruled out first; otherwise a texture that itself reports UNKNOWN_PF
    // would compare equal in TakeVideoFormat and count as a success.
    const bool taken = format != UNKNOWN_PF && TakeVideoFormat(iContext, texture, format);
    block->ActivateOutput(taken ? kSuccess : kFailed);
    return format == UNKNOWN_PF ? ZMBR_PARAMETERERROR : ZMBR_OK;
}

// Level i − 1 of the full texture from input i's current image.
bool CopyLevel(ZMTexture *iFull, int iLevel, ZMTexture *iLevelTexture) {
    YxImageDesc level;
    YxImageDesc source;
    // The copy moves four bytes per pixel, so a source of any other depth is turned down before
    // its surface is locked.
    if (!iFull->GetUserMipMapLevel(iLevel, level) || !level.Image ||
        !iLevelTexture->GetSystemTextureDesc(source) || source.BitsPerPixel != 32)
        return false;
    ZMBitmapData &bitmap = iLevelTexture->GetBitmapData();
    const BYTE *pixels = bitmap.LockSurfacePtr();
    // Copied row by row because the two images may pad their lines differently. The loop takes its
    // width and height from the level, so the source must be at least as large; the caller
    // compares sizes beforehand.
    if (pixels)
        for (int y = 0; y < level.Height; ++y)
            std::memcpy(level.Image + std::size_t(y) * level.BytesPerLine,
                        pixels + std::size_t(y) * source.BytesPerLine, std::size_t(level.Width) * 4);
    bitmap.ReleaseSurfacePtr();
    return pixels != nullptr;
}

int ZMSetMipMapTexture(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZMTexture *full = InputTexture(block, 0);
    if (!full)
        return ZMBR_TARGETERROR;
    // Turned on before the loop, because CopyLevel asks the texture for its user levels.
    full->SetUserMipMapMode(TRUE);
    const int width = full->GetBitmapData().GetWidth(), height = full->GetBitmapData().GetHeight();
    // Input 0 is the full texture, so i is also the number of halvings. The limit of 31 matches
    // MipMapTextureCallback.
    for (int i = 1; i < block->GetInputParameterCount() && i < 31; ++i) {
        ZMTexture *level = InputTexture(block, i);
        // The first input without a texture ends the chain, and later ones are not looked at.
        if (!level)
            break;
        // For a 256 by 128 texture, input 1 must be 128 by 64 and input 2 must be 64 by 32.
        const int w = width >> i, h = height >> i;
        if (level->GetBitmapData().GetWidth() != w || level->GetBitmapData().GetHeight() != h) {
            iContext.Context->OutputToConsoleEx("Wrong texture size for pIn: \"%s\", must be [%d,%d]",
                                                block->GetInputParameter(i)->GetName(), w, h);
            return ZMBR_TARGETERROR;
        }
        // Levels count from 0 for the first halving, hence i - 1. A level that can't be copied
        // doesn't stop the ones after it.
        CopyLevel(full, i - 1, level);
    }
    // Done once after the last level, so the video copy made from the earlier levels is not used
    // again.
    full->FreeVideoMemory();
    return ZMBR_OK;
}

ZMERROR CreateSetCurrentSlotPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeTexturePrototype("Set Current Slot", {{kInput, "Slot Index", GUID_INT, "0"}}, ZMSetCurrentSlot,
                                oPrototype);
}

ZMERROR CreateSetColorKeyPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeTexturePrototype(
        "Set Color Key",
        {{kInput, "Translucent Color", GUID_COLOR, "0,0,0,0"}, {kInput, "Transparent", GUID_BOOL, "TRUE"}},
        ZMSetColorKey, oPrototype);
}

ZMERROR CreateSetMipMapLevelPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeTexturePrototype("Set MipMap Level", {{kInput, "Use MipMapping", GUID_BOOL, "TRUE"}},
                                ZMSetMipMapLevel, oPrototype);
}

ZMERROR CreateChangeTextureSizePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeTexturePrototype(
        "Change Texture Size",
        {{kInput, "Size", GUID_2DVECTOR, "64,64"}, {kInput, "Clear", GUID_BOOL, "FALSE"}},
        ZMChangeTextureSize, oPrototype);
}

// Built directly because it has two outputs, which must stay in the order of VideoFormatOutput.
ZMERROR CreateChangeTextureVideoFormatPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Change Texture Video Format",
                          {"In"},
                          {"Success", "Failed"},
                          {{kInput, "Desired Video Format", MATERIALS_TEXTURE_VIDEO_FORMAT_GUID}},
                          kFlags,
                          ZMChangeTextureVideoFormat},
                         oPrototype);
}

// Lists only the first half-size input; the function and the callback both go by the actual input
// count, so further ones need no change here.
ZMERROR CreateSetMipMapTexturePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Set MipMap Texture",
         {"In"},
         {"Out"},
         {{kInput, "Full Size Texture", GUID_TEXTURE}, {kInput, "Size/2 Texture", GUID_TEXTURE}},
         0x04000200,
         ZMSetMipMapTexture,
         MipMapTextureCallback},
        oPrototype);
}

} // namespace

// Valid values run from 0 to 19; anything else gives UNKNOWN_PF, which the block reports as a
// parameter error.
YX_PIXELFORMAT VideoFormatOf(int iValue) {
    return iValue >= 0 && iValue < int(std::size(kVideoFormats)) ? kVideoFormats[iValue] : UNKNOWN_PF;
}

int MipMapTextureCallback(const ZMBehaviorContext &iContext) {
    if (iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED)
        return ZMBR_OK;
    ZMBehavior *block = iContext.Behavior;
    // Rewrites each input after the first on every edit, so names follow positions: input 1
    // becomes "Size/2" and input 3 "Size/8". Stopping below 31 keeps 1 << i within an int.
    for (int i = 1; i < block->GetInputParameterCount() && i < 31; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "Size/%d", 1 << i);
        ZMParameterIn *input = block->GetInputParameter(i);
        // Typed as a texture because InputTexture casts the pin's object to one.
        input->SetGUID(GUID_TEXTURE);
        input->SetName(name);
    }
    return ZMBR_OK;
}

ZMObjectDeclaration *SetCurrentSlotDeclaration() {
    return DeclareBlock({"Set Current Slot", ZMGUID(0xaaaa213a, 0xeaa8d52a),
                         "Changes the current slot of the texture.", "Materials-Textures/Basic",
                         ZMCID_TEXTURE, CreateSetCurrentSlotPrototype});
}

ZMObjectDeclaration *SetColorKeyDeclaration() {
    return DeclareBlock({"Set Color Key", ZMGUID(0x41bb5af1, 0x01eb26e9),
                         "Sets the transparent color key of the selected texture.",
                         "Materials-Textures/Basic", ZMCID_TEXTURE, CreateSetColorKeyPrototype});
}

ZMObjectDeclaration *SetMipMapLevelDeclaration() {
    return DeclareBlock({"Set MipMap Level", ZMGUID(0x3ebe40f2, 0x3fa41377),
                         "Set the MipMap level of the texture.", kTextureCategory, ZMCID_TEXTURE,
                         CreateSetMipMapLevelPrototype});
}

ZMObjectDeclaration *ChangeTextureSizeDeclaration() {
    return DeclareBlock({"Change Texture Size", ZMGUID(0x7a7c4d7b, 0x468d0f33),
                         "Change the size of the texture.", kTextureCategory, ZMCID_TEXTURE,
                         CreateChangeTextureSizePrototype});
}

// Calls ZMCreateBlockDeclaration itself because this block passes its own author entry, with
// kVideoFormatAuthor as the id.
ZMObjectDeclaration *ChangeTextureVideoFormatDeclaration() {
    return ZMCreateBlockDeclaration(
        {kVideoFormatAuthor, "Zormanel", 0x00010000}, "Change Texture Video Format",
        "Changes the desired video memory format of the texture applied to", kTextureCategory,
        ZMGUID(0xf56d92ef, 0x41eb20c1), ZMCID_TEXTURE, CreateChangeTextureVideoFormatPrototype);
}

// Declared for ZMCID_BEOBJECT rather than textures, since the texture to fill comes from input 0
// and the target is never read.
ZMObjectDeclaration *SetMipMapTextureDeclaration() {
    return DeclareBlock({"Set MipMap Texture", ZMGUID(0x6e407fcf, 0x0eff06a5),
                         "Set the 'Full Size Texture' to contain the given mipmap textures.",
                         kTextureCategory, ZMCID_BEOBJECT, CreateSetMipMapTexturePrototype});
}

} // namespace Materials
