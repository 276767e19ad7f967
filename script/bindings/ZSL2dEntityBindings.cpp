// The 2D entities to scripts (screen rectangles in pixels or homogeneous
// coordinates, source rectangles, switches, flags, the 2D hierarchy, the
// material, rendering) and the sprites, 2D entities that own images. A
// sprite's pixel block is lent to the script run that locks it.

#include "engine/core/ZMContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZMSprite.h"
#include "script/manager/ZSLDeclarationRows.h"

namespace {

using D = ZM2dEntity;
using S = ZMSprite;

// Locks the slot's pixels and lends them to the script run of the sprite's
// context: slots hold width x height 4-byte pixels.
struct ScriptSprite : S {
    // Stands in for LockSurfacePtr in the sprite table, so a script that locks a slot goes through
    // here. The slot number is handed on unchanged, and the caller gets exactly the pointer the
    // lock returned, whether or not the block was lent. ScriptSprite adds no data of its own; it
    // exists to give the table a member function of the right shape.
    BYTE *LockAndLend(int iSlot) {
        // The lock comes first because its result is the address of the block to lend.
        BYTE *pixels = LockSurfacePtr(iSlot);
        // GetManagerByGuid returns a general manager pointer, so the cast relies on
        // ZSL_MANAGER_GUID being the id under which a ZSLManager is registered.
        auto *manager = static_cast<ZSLManager *>(GetContext()->GetManagerByGuid(ZSL_MANAGER_GUID));
        // Lending needs both an address and a manager to lend to. Without pixels the null pointer
        // is returned and nothing is lent; without a manager the pixels are returned but not lent.
        // The size is in bytes: a 64 x 32 sprite lends 64 * 32 * 4 = 8192. It is worked out from
        // the current width and height, so it must match the slot just locked; the depth passed to
        // Create plays no part in it.
        if (pixels && manager)
            manager->LendBlock(pixels, GetWidth() * GetHeight() * 4);
        return pixels;
    }
};

} // namespace

// Each row ties a member function of ZM2dEntity to the name, return type and parameter
// declarations that scripts see. The declaration texts are matched to the C++ parameters by
// position, so they have to follow the order of the member's signature. The members are named
// without a cast, which works only while each name has a single overload; adding a second one in
// ZM2dEntity makes its row ambiguous, and it then needs a cast to the wanted signature, as the 3D
// entity's table does for Rotate.
void ZSLManager::Register2dEntityMethods() {
    // A function-local static is built on the first call and lives until the program ends, so the
    // rows and their addresses outlast this call, and a later call uses the same table again.
    static const ZSLBinding kRows[] = {
        ZSLMethod<&D::GetPosition>("GetPosition", "ZMERROR", "Yx2DVector& vect = NODEFAULT",
                                   "XBOOL hom = FALSE", "ZM2dEntity* ref = NULL"),
        ZSLMethod<&D::SetPosition>("SetPosition", "void", "const Yx2DVector& vect = NODEFAULT",
                                   "XBOOL hom = FALSE", "XBOOL KeepChildren = FALSE",
                                   "ZM2dEntity* ref = NULL"),
        ZSLMethod<&D::GetSize>("GetSize", "ZMERROR", "Yx2DVector& vect = NODEFAULT", "XBOOL hom = FALSE"),
        ZSLMethod<&D::SetSize>("SetSize", "void", "const Yx2DVector& vect = NODEFAULT", "XBOOL hom = FALSE",
                               "XBOOL KeepChildren = FALSE"),
        ZSLMethod<&D::SetRect>("SetRect", "void", "const YxRect& rect = NODEFAULT",
                               "XBOOL KeepChildren = FALSE"),
        ZSLMethod<&D::GetRect>("GetRect", "void", "YxRect& rect"),
        ZSLMethod<&D::SetHomogeneousRect>("SetHomogeneousRect", "ZMERROR", "const YxRect& rect = NODEFAULT",
                                          "XBOOL KeepChildren = FALSE"),
        ZSLMethod<&D::GetHomogeneousRect>("GetHomogeneousRect", "ZMERROR", "YxRect& rect"),
        ZSLMethod<&D::SetSourceRect>("SetSourceRect", "void", "YxRect& rect"),
        ZSLMethod<&D::GetSourceRect>("GetSourceRect", "void", "YxRect& rect"),
        ZSLMethod<&D::UseSourceRect>("UseSourceRect", "void", "XBOOL Use = TRUE"),
        ZSLMethod<&D::IsUsingSourceRect>("IsUsingSourceRect", "XBOOL"),
        ZSLMethod<&D::SetPickable>("SetPickable", "void", "XBOOL Pick = TRUE"),
        ZSLMethod<&D::IsPickable>("IsPickable", "XBOOL"),
        ZSLMethod<&D::SetBackground>("SetBackground", "void", "XBOOL back = TRUE"),
        ZSLMethod<&D::IsBackground>("IsBackground", "XBOOL"),
        ZSLMethod<&D::SetClipToParent>("SetClipToParent", "void", "XBOOL clip = TRUE"),
        ZSLMethod<&D::IsClipToParent>("IsClipToParent", "XBOOL"),
        ZSLMethod<&D::SetFlags>("SetFlags", "void", "ZMDWORD Flags"),
        ZSLMethod<&D::ModifyFlags>("ModifyFlags", "void", "ZMDWORD add = NODEFAULT", "ZMDWORD remove = 0"),
        ZSLMethod<&D::GetFlags>("GetFlags", "ZMDWORD"),
        ZSLMethod<&D::EnableRatioOffset>("EnableRatioOffset", "void", "XBOOL Ratio = TRUE"),
        ZSLMethod<&D::IsRatioOffset>("IsRatioOffset", "XBOOL"),
        ZSLMethod<&D::SetParent>("SetParent", "XBOOL", "ZM2dEntity* parent"),
        ZSLMethod<&D::GetParent>("GetParent", "ZM2dEntity*"),
        ZSLMethod<&D::GetChildrenCount>("GetChildrenCount", "int"),
        ZSLMethod<&D::GetChild>("GetChild", "ZM2dEntity*", "int i"),
        ZSLMethod<&D::HierarchyParser>("HierarchyParser", "ZM2dEntity*", "ZM2dEntity* current"),
        ZSLMethod<&D::SetMaterial>("SetMaterial", "void", "ZMMaterial* mat"),
        ZSLMethod<&D::GetMaterial>("GetMaterial", "ZMMaterial*"),
        ZSLMethod<&D::SetHomogeneousCoordinates>("SetHomogeneousCoordinates", "void", "XBOOL Coord = TRUE"),
        ZSLMethod<&D::IsHomogeneousCoordinates>("IsHomogeneousCoordinates", "XBOOL"),
        ZSLMethod<&D::EnableClipToCamera>("EnableClipToCamera", "void", "XBOOL Clip = TRUE"),
        ZSLMethod<&D::IsClippedToCamera>("IsClippedToCamera", "XBOOL"),
        ZSLMethod<&D::Render>("Render", "ZMERROR", "ZMRenderContext* context"),
        ZSLMethod<&D::Draw>("Draw", "ZMERROR", "ZMRenderContext* context"),
        ZSLMethod<&D::RestoreInitialSize>("RestoreInitialSize", "void"),
    };
    // The array length is deduced from the rows, so this stops the build when a row is added or
    // dropped without changing the number. It counts rows only: a wrong name or a declaration text
    // in the wrong place passes it.
    static_assert(std::size(kRows) == 37);
    // The class name is a string here and also appears inside the declaration texts, for example
    // in "ZM2dEntity* ref = NULL". Renaming the class for scripts means changing both.
    ZSLRegisterMethods(*this, "ZM2dEntity", kRows);
}

// Holds just the calls that sprites add: images and slots, movies, pixels, video memory, save
// options, alpha test, filtering, blending and colour modulation. Position, size, hierarchy and
// the rest of the 2D calls are registered once for ZM2dEntity and are not repeated here.
void ZSLManager::RegisterSpriteMethods() {
    // LockSurfacePtr is the one row whose script name differs from its C++ member: it binds
    // ScriptSprite::LockAndLend, and binding S::LockSurfacePtr directly would hand out pixels
    // without lending them to the script run. Slot defaults are not uniform: Create, LoadImage and
    // SaveImage use 0, while LockSurfacePtr, ReleaseSurfacePtr, SetPixel and GetPixel use -1. A
    // script that relies on defaults can therefore load into one slot and lock through another
    // value, so keep each default as it is when editing a row.
    static const ZSLBinding kRows[] = {
        ZSLMethod<&S::Create>("Create", "XBOOL", "int Width = NODEFAULT", "int Height = NODEFAULT",
                              "int BPP = 32", "int Slot = 0"),
        ZSLMethod<&S::LoadImage>("LoadImage", "XBOOL", "char *Name = NODEFAULT", "int Slot = 0"),
        ZSLMethod<&S::SaveImage>("SaveImage", "XBOOL", "char *Name = NODEFAULT", "int Slot = 0",
                                 "XBOOL ZMUseFormat = FALSE"),
        ZSLMethod<&S::LoadMovie>("LoadMovie", "XBOOL", "char *Name = NODEFAULT", "int width = 0",
                                 "int height = 0", "int Bpp = 16"),
        ZSLMethod<&S::GetMovieFileName>("GetMovieFileName", "char *"),
        ZSLMethod<&ScriptSprite::LockAndLend>("LockSurfacePtr", "ZMBYTE *", "int Slot = -1"),
        ZSLMethod<&S::ReleaseSurfacePtr>("ReleaseSurfacePtr", "XBOOL", "int Slot = -1"),
        ZSLMethod<&S::GetSlotFileName>("GetSlotFileName", "char *", "int Slot"),
        ZSLMethod<&S::SetSlotFileName>("SetSlotFileName", "XBOOL", "int Slot", "char * Filename"),
        ZSLMethod<&S::GetWidth>("GetWidth", "int"),
        ZSLMethod<&S::GetHeight>("GetHeight", "int"),
        ZSLMethod<&S::GetSlotCount>("GetSlotCount", "int"),
        ZSLMethod<&S::SetSlotCount>("SetSlotCount", "XBOOL", "int Count"),
        ZSLMethod<&S::SetCurrentSlot>("SetCurrentSlot", "XBOOL", "int Slot"),
        ZSLMethod<&S::GetCurrentSlot>("GetCurrentSlot", "int"),
        ZSLMethod<&S::ReleaseSlot>("ReleaseSlot", "XBOOL", "int Slot"),
        ZSLMethod<&S::ReleaseAllSlots>("ReleaseAllSlots", "XBOOL"),
        ZSLMethod<&S::SetPixel>("SetPixel", "XBOOL", "int x = NODEFAULT", "int y = NODEFAULT",
                                "ZMDWORD col = NODEFAULT", "int slot = -1"),
        ZSLMethod<&S::GetPixel>("GetPixel", "ZMDWORD", "int x = NODEFAULT", "int y = NODEFAULT",
                                "int slot = -1"),
        ZSLMethod<&S::GetTransparentColor>("GetTransparentColor", "ZMDWORD"),
        ZSLMethod<&S::SetTransparentColor>("SetTransparentColor", "void", "ZMDWORD Color"),
        ZSLMethod<&S::SetTransparent>("SetTransparent", "void", "XBOOL Transparency"),
        ZSLMethod<&S::IsTransparent>("IsTransparent", "XBOOL"),
        ZSLMethod<&S::Restore>("Restore", "XBOOL", "XBOOL Clamp = FALSE"),
        ZSLMethod<&S::SystemToVideoMemory>("SystemToVideoMemory", "XBOOL", "ZMRenderContext *Dev = NODEFAULT",
                                           "XBOOL Clamping = FALSE"),
        ZSLMethod<&S::FreeVideoMemory>("FreeVideoMemory", "XBOOL"),
        ZSLMethod<&S::IsInVideoMemory>("IsInVideoMemory", "XBOOL"),
        ZSLMethod<&S::GetVideoPixelFormat>("GetVideoPixelFormat", "YX_PIXELFORMAT"),
        ZSLMethod<&S::SetDesiredVideoFormat>("SetDesiredVideoFormat", "void", "YX_PIXELFORMAT pf"),
        ZSLMethod<&S::GetDesiredVideoFormat>("GetDesiredVideoFormat", "YX_PIXELFORMAT"),
        ZSLMethod<&S::GetSaveOptions>("GetSaveOptions", "ZM_BITMAP_SAVEOPTIONS"),
        ZSLMethod<&S::SetSaveOptions>("SetSaveOptions", "void", "ZM_BITMAP_SAVEOPTIONS Options"),
        ZSLMethod<&S::SetPickThreshold>("SetPickThreshold", "void", "int iPickThreshold"),
        ZSLMethod<&S::GetPickThreshold>("GetPickThreshold", "int"),
        ZSLMethod<&S::SetAlphaTest>("SetAlphaTest", "void", "ZMBOOL Enable", "ZMBYTE RefValue",
                                    "YXCMPFUNC AlphaTestFunc"),
        ZSLMethod<&S::AlphaTestEnabled>("AlphaTestEnabled", "ZMBOOL"),
        ZSLMethod<&S::GetAlphaTestRefValue>("GetAlphaTestRefValue", "ZMBYTE"),
        ZSLMethod<&S::GetAlphaTestFunc>("GetAlphaTestFunc", "YXCMPFUNC"),
        ZSLMethod<&S::SetFiltering>("SetFiltering", "void", "ZMBOOL Enable"),
        ZSLMethod<&S::FilteringEnabled>("FilteringEnabled", "ZMBOOL"),
        ZSLMethod<&S::SetBlending>("SetBlending", "void", "ZMBOOL Enable", "YXBLEND_MODE SrcBlendMode",
                                   "YXBLEND_MODE DstBlendMode"),
        ZSLMethod<&S::BlendingEnabled>("BlendingEnabled", "ZMBOOL"),
        ZSLMethod<&S::GetSourceBlendMode>("GetSourceBlendMode", "YXBLEND_MODE"),
        ZSLMethod<&S::GetDestinationBlendMode>("GetDestinationBlendMode", "YXBLEND_MODE"),
        ZSLMethod<&S::SetColorModulate>("SetColorModulate", "void", "ZMBOOL Enable", "const YxColor& color"),
        ZSLMethod<&S::ColorModulateEnabled>("ColorModulateEnabled", "ZMBOOL"),
        ZSLMethod<&S::GetModulateColor>("GetModulateColor", "YxColor"),
    };
    // Kept apart from the count of the 2D table, so a row moved from one table to the other needs
    // both numbers changed.
    static_assert(std::size(kRows) == 47);
    // Registers the rows under the sprite's own class name, separate from those of ZM2dEntity.
    ZSLRegisterMethods(*this, "ZMSprite", kRows);
}
