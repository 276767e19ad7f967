// The blocks that read a texture, load a movie into it, mix other textures
// into it, copy the frame buffer into it, and switch a material's effect.

#include "blocks/bbaddons/BBAddons_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMPathManager.h"
#include "foundation/files/YxPathSplitter.h"
#include "foundation/geometry/YxRect.h"
#include "foundation/math/YxColor.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderEffects.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMTexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace BBAddons {
namespace {

// Returned by ZMPixelValue and ZMGetTextureInfo when the target is not a texture.
constexpr int kNoTexture = -6;

// The inputs have two layouts. With a 2D vector they are slot, (U,V), address mode; with two
// floats they are slot, U, V, address mode. In the second layout position kAddressMode therefore
// holds V, and the mode moves to kTwoFloatAddressMode.
enum PixelValueParameter { kSlot, kCoordinates, kAddressMode, kTwoFloatAddressMode };
enum PixelValueSetting { kUse2DVector, kHomogeneous };
enum PixelValueOutput { kInRange, kOutRange };
enum CombineParameter { kColorTexture, kColorFilter, kAlphaTexture };
// Positions of the two rectangles, which must have the same size for a copy to take place.
enum CopyParameter { kSource, kDestination };
// Position of the optional fifth input, after the effect and the three textures.
// ZMSetMaterialEffectCallback creates and removes it to suit the chosen effect.
constexpr int kEffectParameter = 4;

// Null when there is no target or when it is of another class, so callers need only this one test.
ZMTexture *TargetTexture(ZMBehavior *iBlock) {
    return dynamic_cast<ZMTexture *>(iBlock->GetTarget());
}

ZMTexture *InputTexture(ZMBehavior *iBlock, int iPosition) {
    return dynamic_cast<ZMTexture *>(iBlock->GetInputParameterObject(iPosition));
}

// The coordinate brought into 0 ... 1 by the address mode; other modes
// leave it, and the pixel read clamps it.
float Address(float iU, int iMode) {
    // Infinite and NaN coordinates are caught first, because the arithmetic below would pass NaN
    // on.
    if (!std::isfinite(iU))
        return 0;
    switch (iMode) {
    // Keeps the fraction and moves a negative one up by 1: 1.25 gives 0.25 and -0.25 gives 0.75.
    case 1:
        iU -= std::trunc(iU);
        return iU < 0 ? iU + 1 : iU;
    // An odd whole part reverses the fraction, so 1.25 gives 0.75 while 2.25 gives 0.25.
    case 2: {
        const float n = std::trunc(iU);
        iU -= n;
        if (iU < 0)
            iU += 1;
        return std::fmod(std::fabs(n), 2.0f) == 1 ? 1 - iU : iU;
    }
    case 3:
    case 4:
        return std::clamp(iU, 0.0f, 1.0f);
    default:
        return iU;
    }
}

// trunc((size - 1) x u), kept inside the texture.
int PixelIndex(int iSize, float iU) {
    const float index = std::trunc(float(iSize - 1) * iU);
    // Written as a negated comparison so that NaN, which fails every comparison, also ends at 0.
    // For a size of 256, u = 0.5 gives trunc(127.5) = 127.
    if (!(index >= 0))
        return 0;
    // The bound is tested while the value is still a float, because converting a float beyond the
    // range of int is undefined.
    return index >= float(iSize - 1) ? iSize - 1 : int(index);
}

bool IsType(ZMParameterIn *iParameter, ZMGUID iType) {
    return iParameter && iParameter->GetGUID() == iType;
}

// Changes the type and name of an input in place, so it keeps its position and the inputs after it
// do not move. A missing input is skipped.
void Retype(ZMBehavior *iBlock, int iPosition, ZMGUID iType, const char *iName) {
    if (ZMParameterIn *parameter = iBlock->GetInputParameter(iPosition))
        parameter->SetGUID(iType, FALSE, iName);
}

// Removes the input from the block before destroying it. The position test makes the call harmless
// when the input does not exist, which ZMSetMaterialEffectCallback relies on. Inputs behind the
// removed one move up by one place.
void DestroyInput(ZMBehavior *iBlock, int iPosition) {
    if (iPosition < iBlock->GetInputParameterCount())
        iBlock->GetContext()->DestroyObject(iBlock->RemoveInputParameter(iPosition));
}

// D = trunc(D x (1 - f) + C x f) per byte, the filter in memory order (b, g, r, a).
void MixColours(BYTE *ioTarget, const BYTE *iColour, size_t iBytes, const YxColor &iFilter) {
    // Reordered to match the bytes of a pixel, so that i % 4 picks the right factor.
    const float filter[4] = {iFilter.b, iFilter.g, iFilter.r, iFilter.a};
    for (size_t i = 0; i < iBytes; ++i) {
        const float f = filter[i % 4];
        // With a target byte of 100, a colour byte of 200 and f = 0.25 the result is 75 + 50 =
        // 125.
        const float mixed = float(ioTarget[i]) * (1 - f) + float(iColour[i]) * f;
        // The filter is not limited to 0 ... 1, so the result may leave the byte range: f = 2 with
        // the same bytes gives 300, stored as 255. A result that is not finite becomes 0, since
        // its conversion to a byte would be undefined.
        ioTarget[i] = BYTE(std::isfinite(mixed) ? std::clamp(mixed, 0.0f, 255.0f) : 0.0f);
    }
}

// The combine functions walk two pixel buffers with one index, so equal sizes are what keeps them
// inside both.
bool SameSize(ZMTexture *iTexture, int iWidth, int iHeight) {
    ZMBitmapData &bitmap = iTexture->GetBitmapData();
    return bitmap.GetWidth() == iWidth && bitmap.GetHeight() == iHeight;
}

// Writes the colour texture over the target, either whole or mixed by the filter. A missing
// texture or one of another size leaves the target unchanged.
void CombineColours(ZMBehavior *iBlock, BYTE *ioTarget, int iWidth, int iHeight) {
    ZMTexture *colour = InputTexture(iBlock, kColorTexture);
    if (!colour || !SameSize(colour, iWidth, iHeight))
        return;
    ZMBitmapData &bitmap = colour->GetBitmapData();
    const BYTE *pixels = bitmap.LockSurfacePtr(-1);
    if (!pixels)
        return;
    const YxColor filter = ReadInput(iBlock, kColorFilter, YxColor(1, 1, 1, 1));
    // The width is widened first, so the whole product is computed as size_t and not as int.
    const size_t bytes = size_t(iWidth) * iHeight * 4;
    // With all factors at 1 the mixing formula reduces to the colour byte itself, so a plain copy
    // gives the same result. The alpha bytes are copied too.
    if (filter.r == 1 && filter.g == 1 && filter.b == 1 && filter.a == 1)
        std::memcpy(ioTarget, pixels, bytes);
    else
        MixColours(ioTarget, pixels, bytes, filter);
}

// Replaces only the alpha byte of each target pixel and leaves its colours alone. It skips the
// work under the same conditions as CombineColours.
void CombineAlpha(ZMBehavior *iBlock, BYTE *ioTarget, int iWidth, int iHeight) {
    ZMTexture *alpha = InputTexture(iBlock, kAlphaTexture);
    if (!alpha || !SameSize(alpha, iWidth, iHeight))
        return;
    ZMBitmapData &bitmap = alpha->GetBitmapData();
    const BYTE *pixels = bitmap.LockSurfacePtr(-1);
    if (!pixels)
        return;
    // Pixels take four bytes in the order b, g, r, a, so the blue byte is the source of alpha:
    // pixel 2 reads byte 8 and writes byte 11.
    for (size_t i = 0; i < size_t(iWidth) * iHeight; ++i)
        ioTarget[i * 4 + 3] = pixels[i * 4];
    bitmap.ReleaseSurfacePtr();
}

// The parameter feeding the input: its shared input's source, else its own.
ZMParameter *FeedingParameter(ZMBehavior *iBlock, int iPosition) {
    ZMParameterIn *input = iBlock->GetInputParameter(iPosition);
    if (!input)
        return nullptr;
    if (ZMParameterIn *shared = input->GetSharedSource())
        return shared->GetRealSource();
    return input->GetRealSource();
}

// Cuts the source to the frame and the destination to the texture, each
// cut taken from both so that they keep one size; FALSE when nothing is left.
bool ClipTogether(YxRect &ioSource, YxRect &ioDestination, int iFrameWidth, int iFrameHeight,
                  int iTextureWidth, int iTextureHeight) {
    const float values[] = {ioSource.left,      ioSource.top,      ioSource.right,      ioSource.bottom,
                            ioDestination.left, ioDestination.top, ioDestination.right, ioDestination.bottom};
    // A NaN would make the comparisons inside std::max meaningless, so such rectangles count as
    // having nothing to copy.
    for (float value : values)
        if (!std::isfinite(value))
            return false;
    // All four cuts are worked out before either rectangle changes, each as the largest overhang
    // of the two. A source from -10 to 54 with a destination from 0 to 64 has a left cut of 10:
    // they become 0 to 54 and 10 to 64, both 54 wide.
    const float left = std::max({0.0f, -ioSource.left, -ioDestination.left});
    const float top = std::max({0.0f, -ioSource.top, -ioDestination.top});
    const float right =
        std::max({0.0f, ioSource.right - float(iFrameWidth), ioDestination.right - float(iTextureWidth)});
    const float bottom =
        std::max({0.0f, ioSource.bottom - float(iFrameHeight), ioDestination.bottom - float(iTextureHeight)});
    for (YxRect *rect : {&ioSource, &ioDestination}) {
        rect->left += left;
        rect->top += top;
        rect->right -= right;
        rect->bottom -= bottom;
    }
    // Testing the source is enough because both rectangles came in with equal sizes, which the
    // caller has checked, and lost the same amounts.
    return ioSource.GetWidth() > 0 && ioSource.GetHeight() > 0;
}

ZMRenderManager *RenderManagerOf(ZMContext *iContext) {
    return dynamic_cast<ZMRenderManager *>(iContext->GetRenderManager());
}

} // namespace

// Brings the coordinates to fractions of the texture, applies the address mode, and reads the
// pixel at the resulting indices from the chosen slot.
int ZMPixelValue(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    ZMTexture *texture = TargetTexture(block);
    if (!texture)
        return kNoTexture;
    ZMBitmapData &bitmap = texture->GetBitmapData();
    const BOOL vector = ReadLocal<BOOL>(block, kUse2DVector, TRUE);
    const BOOL homogeneous = ReadLocal<BOOL>(block, kHomogeneous, FALSE);
    // The setting decides which position holds the mode. This relies on ZMPixelValueCallback
    // having brought the inputs into the matching layout.
    const int mode = ReadInput(block, vector ? kAddressMode : kTwoFloatAddressMode, 1);
    const int slot = ReadInput(block, kSlot, 0);
    Yx2DVector uv(0, 0);
    if (vector) {
        uv = ReadInput(block, kCoordinates, Yx2DVector(0, 0));
    } else {
        uv.x = ReadInput(block, kCoordinates, 0.0f);
        // In the two-float layout this position holds V.
        uv.y = ReadInput(block, kAddressMode, 0.0f);
    }
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    // Coordinates given in pixels become fractions, which is what Address and PixelIndex expect:
    // 64 in a texture 256 wide becomes 0.25.
    if (!homogeneous) {
        uv.x /= float(width);
        uv.y /= float(height);
    }
    // Tested on the coordinates as given, because Address would fold most outside values back into
    // the range and hide them.
    if (uv.x < 0 || uv.y < 0 || uv.x >= 1 || uv.y >= 1)
        block->ActivateOutput(kOutRange);
    const int x = PixelIndex(width, Address(uv.x, mode));
    const int y = PixelIndex(height, Address(uv.y, mode));
    WriteOutput(block, 0, YxColor(bitmap.GetPixel(x, y, slot)));
    block->ActivateOutput(kInRange);
    return ZMBR_OK;
}

// Rebuilds the inputs when the vector setting and the present layout disagree. The layout is
// recognized by the type of the coordinate input, so a further call with the same setting changes
// nothing.
int ZMPixelValueCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const BOOL vector = ReadLocal<BOOL>(block, kUse2DVector, TRUE);
    ZMParameterIn *coordinates = block->GetInputParameter(kCoordinates);
    // Two floats become one vector: U turns into (U,V), the place of V turns into the address
    // mode, and the old mode input at the end is dropped.
    if (vector && IsType(coordinates, GUID_FLOAT)) {
        Retype(block, kCoordinates, GUID_2DVECTOR, "(U,V)");
        Retype(block, kAddressMode, GUID_ADDRESSMODE, "Address Mode");
        DestroyInput(block, kTwoFloatAddressMode);
    } else if (!vector && IsType(coordinates, GUID_2DVECTOR)) {
        Retype(block, kCoordinates, GUID_FLOAT, "U");
        // The old mode has to go before V is created, so that V takes its place at position 2 and
        // the new mode follows at position 3, where ZMPixelValue reads them.
        DestroyInput(block, kAddressMode);
        block->CreateInputParameter("V", GUID_FLOAT);
        block->CreateInputParameter("Adress Mode", GUID_ADDRESSMODE);
    }
    return ZMERR_OK;
}

// Reports the file behind the texture without its folder, together with the priority, and tells
// through its outputs whether the texture has any bitmap size.
int ZMGetTextureInfo(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    ZMTexture *texture = TargetTexture(block);
    if (!texture)
        return kNoTexture;
    ZMBitmapData &bitmap = texture->GetBitmapData();
    // The movie's name goes first; the file of slot 0 is asked for only when there is no movie
    // name.
    const char *name = bitmap.GetMovieFileName();
    if (!name)
        name = bitmap.GetSlotFileName(0);
    // Stays empty when the texture has neither name, so the output is still written and does not
    // keep a value from an earlier run.
    std::string file;
    if (name && *name) {
        YxPathSplitter path(name);
        file = std::string(path.GetName()) + path.GetExtension();
    }
    // The size passed includes the terminating zero.
    block->SetOutputParameterValue(0, file.c_str(), int(file.size() + 1));
    WriteOutput(block, 1, texture->GetPriority());
    // A width and height of -1 together mark a texture without a bitmap.
    const bool empty = bitmap.GetWidth() == -1 && bitmap.GetHeight() == -1;
    block->ActivateOutput(empty ? 1 : 0);
    return ZMBR_OK;
}

// Loads the movie named by the input into the target texture. Loaded or Error is activated in the
// same run; a target that is not a texture gives Error and a parameter error.
int ZMMovieLoad(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMTexture *texture = TargetTexture(block);
    if (!texture) {
        block->ActivateOutput(1);
        return ZMBR_PARAMETERERROR;
    }
    block->ActivateInput(0, FALSE);
    const auto *text = static_cast<const char *>(block->GetInputParameterReadDataPtr(0));
    XString name(text ? text : "");
    // The result of the search is not used: LoadMovie gets the name in any case, and its outcome
    // alone chooses the output.
    if (name.Length() > 0)
        iContext.Context->GetPathManager()->ResolveFileName(name, BITMAP_PATH_IDX, 0);
    block->ActivateOutput(texture->LoadMovie(name.CStr()) ? 0 : 1);
    return ZMBR_OK;
}

// Works on the target's pixels in place: the first step sets colours and alpha from one texture,
// the second replaces the alpha from another. Either step may be skipped without affecting the
// other.
int ZMCombineTexture(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZMTexture *texture = TargetTexture(block);
    if (!texture)
        return ZMBR_TARGETERROR;
    ZMBitmapData &bitmap = texture->GetBitmapData();
    BYTE *pixels = bitmap.LockSurfacePtr(-1);
    if (pixels) {
        // The colours must come first, because that step also writes the alpha bytes and would
        // undo the alpha step if it ran later.
        CombineColours(block, pixels, bitmap.GetWidth(), bitmap.GetHeight());
        CombineAlpha(block, pixels, bitmap.GetWidth(), bitmap.GetHeight());
    }
    bitmap.ReleaseSurfacePtr();
    return ZMBR_OK;
}

// Copies a frame buffer rectangle into the target texture without scaling. Both rectangles are cut
// back to what the frame and the texture really cover before the copy.
int ZMCopyBufferToTexture(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMTexture *texture = TargetTexture(block);
    if (!texture)
        return ZMBR_TARGETERROR;
    PassOn(block);
    const YxRect source = ReadInput(block, kSource, YxRect(0, 0, 0, 0));
    const YxRect destination = ReadInput(block, kDestination, YxRect(0, 0, 0, 0));
    // Unequal sizes would need scaling, so nothing is copied, although control has already been
    // passed on. ClipTogether also depends on this test.
    if (source.GetWidth() != destination.GetWidth() || source.GetHeight() != destination.GetHeight())
        return ZMBR_OK;
    auto *render = dynamic_cast<ZM2_3D::ZMRenderContext *>(iContext.MainRenderContext);
    if (!render)
        return ZMBR_OK;
    // Clipping changes the rectangles, so it works on copies.
    YxRect from = source;
    YxRect to = destination;
    ZMBitmapData &bitmap = texture->GetBitmapData();
    if (!ClipTogether(from, to, render->GetWidth(), render->GetHeight(), bitmap.GetWidth(),
                      bitmap.GetHeight()))
        return ZMBR_OK;
    texture->CopyContext(render, &from, &to);
    // Optional step after the copy, controlled by the block's only setting, which is local 0.
    if (ReadLocal<BOOL>(block, 0, FALSE))
        texture->VideoToSystemMemory();
    return ZMBR_OK;
}

// Sets the effect first, then binds the textures, and copies the value of the effect's own
// parameter last.
int ZMSetMaterialEffect(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    auto *material = dynamic_cast<ZMMaterial *>(block->GetTarget());
    if (!material)
        return ZMBR_OK;
    const int effect = ReadInput(block, 0, 0);
    material->SetEffect(YX_EFFECT(effect));
    // Effect 0 uses none of the other inputs, so the material's textures are left as they are.
    if (effect == 0)
        return ZMBR_OK;
    // The texture inputs stand at positions 1 to 3, so one number serves as both the input
    // position and the stage. An input that nothing feeds is skipped, and its stage keeps its
    // texture.
    for (int stage = 1; stage <= 3; ++stage) {
        ZMParameter *feeding = FeedingParameter(block, stage);
        if (!feeding)
            continue;
        // The parameter holds the object's id and not a pointer, so the texture is looked up
        // through the context. An object of another class becomes null in the cast.
        ZM_ID id = 0;
        feeding->GetValue(&id);
        material->SetTexture(stage, dynamic_cast<ZMTexture *>(iContext.Context->GetObject(id)));
    }
    // Asked for after SetEffect, so that the parameter belongs to the effect just set. The value
    // is copied only when the fifth input exists and something feeds it.
    ZMParameter *effectParameter = material->GetEffectParameter();
    ZMParameter *source = FeedingParameter(block, kEffectParameter);
    if (effectParameter && source && block->GetInputParameterCount() > kEffectParameter)
        effectParameter->CopyValue(source);
    return ZMBR_OK;
}

// Keeps the fifth input in step with the chosen effect: it is created or retyped for an effect
// that has a parameter, and removed otherwise. Only the message for edited parameters is handled.
int ZMSetMaterialEffectCallback(const ZMBehaviorContext &iContext) {
    if (iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED)
        return ZMERR_OK;
    ZMBehavior *block = iContext.Behavior;
    const int effect = ReadInput(block, 0, 0);
    ZMRenderManager *manager = RenderManagerOf(iContext.Context);
    if (effect != 0 && manager) {
        const ZMEffectDescription &description = manager->GetEffectDescription(effect);
        if (description.ParameterType != ZMGUID()) {
            const char *name = description.ParameterDescription.CStr();
            // An existing input is retyped instead of being created again, so there is never more
            // than one effect input.
            if (block->GetInputParameterCount() <= kEffectParameter)
                block->CreateInputParameter(name ? name : "", description.ParameterType);
            else
                block->GetInputParameter(kEffectParameter)->SetGUID(description.ParameterType, TRUE, name);
            return ZMERR_OK;
        }
    }
    // Reached for effect 0, for an effect without a parameter, and when there is no render
    // manager.
    DestroyInput(block, kEffectParameter);
    return ZMERR_OK;
}

ZMObjectDeclaration *PixelValueDeclaration() {
    return DeclareBlock({"Pixel Value", ZMGUID(0x473167b6, 0x48f75a1d),
                         "Reads the colour of a texture's pixel.", "Materials-Textures/Texture",
                         ZMCID_TEXTURE, CreatePixelValuePrototype});
}

// Declares the vector layout, in line with the default of its first setting. The two settings are
// the block's only locals, so their order gives the positions in PixelValueSetting.
ZMERROR CreatePixelValuePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Pixel Value",
                          {"In"},
                          {"In Range", "Out Range"},
                          {{kInput, "Slot", GUID_INT, "0"},
                           {kInput, "(U,V)", GUID_2DVECTOR, "0,0"},
                           {kInput, "Address Mode", GUID_ADDRESSMODE, "Wrap"},
                           {kOutput, "Pixel", GUID_COLOR},
                           {kSetting, "Use 2D Vector", GUID_BOOL, "TRUE"},
                           {kSetting, "Homogeneous", GUID_BOOL, "TRUE"}},
                          0x40000,
                          ZMPixelValue,
                          ZMPixelValueCallback,
                          0xA40},
                         oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

ZMObjectDeclaration *GetTextureInfoDeclaration() {
    return DeclareBlock({"Get Texture Info", ZMGUID(0x250c4d8d, 0x288960d9),
                         "Gives a texture's file name and priority.", "Narratives/Object Management",
                         ZMCID_TEXTURE, CreateGetTextureInfoPrototype});
}

ZMERROR CreateGetTextureInfoPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Get Texture Info",
                          {"In"},
                          {"Exist", "Empty"},
                          {{kOutput, "FileName", GUID_STRING}, {kOutput, "Priority", GUID_INT}},
                          0x40000,
                          ZMGetTextureInfo},
                         oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

ZMObjectDeclaration *MovieLoadDeclaration() {
    return DeclareBlock({"Movie Load", ZMGUID(0x798e26a9, 0x34e4169e), "Loads a movie into a texture.",
                         "Narratives/Object Management", ZMCID_TEXTURE, CreateMovieLoadPrototype});
}

ZMERROR CreateMovieLoadPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Movie Load",
                          {"On"},
                          {"Loaded", "Error"},
                          {{kInput, "Movie File", GUID_STRING}},
                          0x40000,
                          ZMMovieLoad},
                         oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

ZMObjectDeclaration *CombineTextureDeclaration() {
    return DeclareBlock({"Combine Texture", ZMGUID(0x84be2329, 0xaed66ce1),
                         "Copies or mixes a texture's colours and takes another's blue channel as alpha.",
                         "Materials-Textures/Texture", ZMCID_TEXTURE, CreateCombineTexturePrototype});
}

// The input order is the one in CombineParameter, by which the combine functions read.
ZMERROR CreateCombineTexturePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Combine Texture",
                          {"In"},
                          {"Out"},
                          {{kInput, "Color Texture", GUID_TEXTURE},
                           {kInput, "Color Filter", GUID_COLOR, "255,255,255,255"},
                           {kInput, "Alpha Texture", GUID_TEXTURE}},
                          0x40000,
                          ZMCombineTexture},
                         oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

ZMObjectDeclaration *CopyBufferToTextureDeclaration() {
    return DeclareBlock({"Copy Buffer to Texture", ZMGUID(0x0ef6070d, 0x67166889),
                         "Copies a rectangle of the frame buffer into a texture.",
                         "Materials-Textures/Texture", ZMCID_TEXTURE, CreateCopyBufferToTexturePrototype});
}

ZMERROR CreateCopyBufferToTexturePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Copy Buffer to Texture",
                          {"In"},
                          {"Out"},
                          {{kInput, "Source", GUID_RECT, "(0,0),(64,64)"},
                           {kInput, "Destination", GUID_RECT, "(0,0),(64,64)"},
                           {kSetting, "Update System Memory", GUID_BOOL, "FALSE"}},
                          0x40000,
                          ZMCopyBufferToTexture},
                         oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

ZMObjectDeclaration *SetMaterialEffectDeclaration() {
    return DeclareBlock({"Set Material Effect", ZMGUID(0x3bd73009, 0x7aa01dac),
                         "Switches a material's effect and binds its textures and effect parameter.",
                         "Materials-Textures/Basic", ZMCID_MATERIAL, CreateSetMaterialEffectPrototype});
}

// Declares only the four fixed inputs. The parameter input is left to the callback, because its
// type depends on the effect.
ZMERROR CreateSetMaterialEffectPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Set Material Effect",
                          {"In"},
                          {"Out"},
                          {{kInput, "Effect", GUID_MATERIALEFFECT, "0"},
                           {kInput, "Texture 1", GUID_TEXTURE},
                           {kInput, "Texture 2", GUID_TEXTURE},
                           {kInput, "Texture 3", GUID_TEXTURE}},
                          0x4040000,
                          ZMSetMaterialEffect,
                          ZMSetMaterialEffectCallback,
                          0x400},
                         oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

} // namespace BBAddons
