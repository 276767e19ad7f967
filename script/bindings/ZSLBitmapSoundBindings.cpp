// The engine's image buffers ("BitmapData": members, then methods), wave
// sounds ("WaveSound") and the wave format record ("WaveFormat") in scripts.
// The bitmap's flag readers give the masked flag word, not 1.

#include "engine/core/ZMBitmapData.h"
#include "engine/core/ZMWaveFormat.h"
#include "engine/core/ZMWaveSound.h"
#include "script/bindings/ZSLCheckedRows.h"

#include <cstddef>

// Where the bitmap keeps the fields that scripts reach as members, and the
// script-side functions that read and write them.
struct ZSLBitmapDataLayout {
    // Gives scripts access to bitmaps, wave sounds and wave format records in two ways. Fields are
    // registered by name, type text and byte offset, while methods are registered as rows whose
    // texts the compiler holds against the C++ signature. Where a bitmap call needs another
    // signature or extra work, its row goes through a thin class derived from ZMBitmapData, which
    // edits the flag word or lends locked pixels to the script run. Wave sounds are bound
    // directly, and the format record taken by GetSoundFormat is exposed through its fields alone.
    struct Member {
        const char *name;
        // The script type found at the offset. Nothing here compares it with the C++ field, so the
        // widths must be kept equal by hand: a four-byte type over a two-byte field would also
        // cover the two bytes after it.
        const char *type;
        // Counted in bytes from the start of the object. The tables take it from offsetof, so it
        // follows the class when fields are moved or added.
        int offset;
    };
    // Registration passes no setter, only a place in memory. The rule that setting one map kind
    // clears the other is therefore kept by the methods CubeMap and VolumeMap, not by a script's
    // write to m_BitmapFlags.
    static constexpr Member kMembers[] = {
        {"m_Width", "int", int(offsetof(ZMBitmapData, m_Width))},
        {"m_Height", "int", int(offsetof(ZMBitmapData, m_Height))},
        {"m_CurrentSlot", "int", int(offsetof(ZMBitmapData, m_CurrentSlot))},
        {"m_PickThreshold", "int", int(offsetof(ZMBitmapData, m_PickThreshold))},
        {"m_BitmapFlags", "DWORD", int(offsetof(ZMBitmapData, m_BitmapFlags))},
        {"m_TransColor", "DWORD", int(offsetof(ZMBitmapData, m_TransColor))},
        {"m_SaveOptions", "ZM_BITMAP_SAVEOPTIONS", int(offsetof(ZMBitmapData, m_SaveOptions))},
    };
    // Returns the field itself rather than a copy; ScriptBitmap::Change relies on this to write
    // the new word back.
    static ZMDWORD &Flags(ZMBitmapData &ioBitmap) { return ioBitmap.m_BitmapFlags; }
    static void StoreSaveOptions(ZMBitmapData &ioBitmap, ZM_BITMAP_SAVEOPTIONS iOptions) {
        ioBitmap.m_SaveOptions = iOptions;
    }
};

namespace {

constexpr ZMDWORD kTransparent = ZMBITMAPDATA_TRANSPARENT;
// Raised in these bindings only by VolumeMap, when the bitmap really changes kind, and read back
// by Restore.
constexpr ZMDWORD kToRestore = ZMBITMAPDATA_FORCERESTORE;
constexpr ZMDWORD kCubeMap = ZMBITMAPDATA_CUBEMAP;
constexpr ZMDWORD kVolumeMap = ZMBITMAPDATA_VOLUMEMAP;
constexpr ZMDWORD kNonPow2 = ZMBITMAPDATA_CONDITIONALNONPOW2;

// Adapter whose methods run on the engine's own ZMBitmapData objects, since its rows are
// registered under that class. It must therefore add no fields and no virtual functions: the
// objects were not created as ScriptBitmap and have no room for them.
struct ScriptBitmap : ZMBitmapData {
    ZMDWORD &Flags() { return ZSLBitmapDataLayout::Flags(*this); }
    // Keeps the bit in its place, so a set flag comes back as the flag's own value and a clear one
    // as 0. Callers may test for nonzero but not compare with 1.
    ZMDWORD Masked(ZMDWORD iFlag) const { return GetFlags() & iFlag; }
    // Adds first and removes second, so a bit named in both ends up clear. With flags 0101, add
    // 0010 and remove 0100, the word becomes 0111 and then 0011. Bits named in neither mask are
    // kept.
    void Change(ZMDWORD iAdd, ZMDWORD iRemove) { Flags() = (Flags() | iAdd) & ~iRemove; }

    BOOL Create(int iWidth, int iHeight, int iBpp, int iSlot, void *iPixels) {
        // The cast is why this wrapper exists in the table: the script text says "void*", which
        // the row check matches against a void pointer, while a BYTE pointer would count as a
        // character pointer and stop the build.
        return CreateImage(iWidth, iHeight, iBpp, iSlot, static_cast<BYTE *>(iPixels));
    }
    // The pixel block is lent to the run, so that memcpy and memset may
    // reach it, until it is released or the run ends.
    BYTE *Lock(int iSlot) {
        BYTE *pixels = LockSurfacePtr(iSlot);
        YxImageDesc desc;
        // The loan covers the whole image, row padding included, because BytesPerLine is the
        // distance between rows: 1024 bytes per line and 128 rows lend 131072 bytes. A null lock
        // lends nothing and is returned as null. If no description is available, the pointer is
        // still returned but no loan is made.
        if (pixels && GetImageDesc(desc))
            ZSLLendToRun(pixels, desc.BytesPerLine * desc.Height);
        return pixels;
    }
    BOOL Release(int iSlot) {
        // The script names a slot, not an address, while a loan is ended by address, so the
        // surface is locked once more just to learn it. The loan ends before the surface is
        // released, so the run does not keep a right to pixels already given back. A null result
        // skips this step only.
        if (BYTE *pixels = LockSurfacePtr(iSlot))
            ZSLEndLoan(pixels);
        return ReleaseSurfacePtr();
    }
    // Scripts pass an XString and the engine takes a C string; the pointer from CStr is needed
    // only during this call.
    BOOL LoadImage(const XString &iName, int iSlot) { return LoadSlotImage(iName.CStr(), iSlot); }
    int Width() const { return GetWidth(); }
    int Height() const { return GetHeight(); }
    ZMDWORD TransparentColor() const { return GetTransparentColor(); }
    // The row declares this as XBOOL although it returns a ZMDWORD. The row check accepts that
    // because it puts both in one class of integer words.
    ZMDWORD Transparent() const { return Masked(kTransparent); }
    ZM_BITMAP_SYSTEMCACHING Caching() const { return GetSystemCaching(); }
    void StoreSaveOptions(ZM_BITMAP_SAVEOPTIONS iOptions) {
        ZSLBitmapDataLayout::StoreSaveOptions(*this, iOptions);
    }
    void StorePickThreshold(int iThreshold) { SetPickThreshold(iThreshold); }
    int PickThreshold() const { return GetPickThreshold(); }
    // A bitmap is a cube map or a volume map, not both, so switching this on also clears the
    // volume flag.
    void CubeMap(BOOL iCubeMap) {
        if (iCubeMap) {
            // One slot for each of the six faces of a cube.
            SetSlotCount(6);
            Change(kCubeMap, kVolumeMap);
        } else {
            // Clears the cube flag and nothing else: the slot count stays at whatever it was, and
            // a volume flag is left alone.
            Change(0, kCubeMap);
        }
    }
    ZMDWORD IsCube() const { return Masked(kCubeMap); }
    // TRUE on a volume map leaves it one.
    void VolumeMap(BOOL iVolumeMap) {
        // Reduced to a bool because the masked word is the flag's own value, while iVolumeMap may
        // be any nonzero number; the tests below compare truth with truth.
        const bool volume = Masked(kVolumeMap) != 0;
        // Acts only on a real change, so repeating the current setting does not raise kToRestore
        // again. Switching on also clears the cube flag; switching off does not bring it back.
        if (iVolumeMap && !volume)
            Change(kVolumeMap | kToRestore, kCubeMap);
        else if (!iVolumeMap && volume)
            Change(kToRestore, kVolumeMap);
    }
    ZMDWORD IsVolume() const { return Masked(kVolumeMap); }
    YX_PIXELFORMAT VideoFormat() const { return GetDesiredVideoFormat(); }
    ZMDWORD Restore() const { return Masked(kToRestore); }
    // One of the two masks is always 0: TRUE becomes Change(kNonPow2, 0) and FALSE becomes
    // Change(0, kNonPow2), so the other flags are untouched either way.
    void NonPow2(BOOL iAuthorize) { Change(iAuthorize ? kNonPow2 : 0, iAuthorize ? 0 : kNonPow2); }
    ZMDWORD IsNonPow2() const { return Masked(kNonPow2); }
};

typedef ScriptBitmap S;

} // namespace

// Registers the fields first, then the methods, both under the same class name.
void ZSLManager::RegisterBitmapDataMethods() {
    for (const ZSLBitmapDataLayout::Member &member : ZSLBitmapDataLayout::kMembers)
        RegisterMember("ZMBitmapData", member.name, member.type, member.offset);
    // The table is filled at run time, but each row's texts are checked while compiling, because
    // their constructor is consteval. Rows starting with S:: go through the adapter, the others
    // straight to the engine method. The script name is free text and is not checked: S::Create
    // appears as "CreateImage" and S::LoadImage as "LoadSlotImage".
    static const ZSLBinding kMethods[] = {
        ZSLMethodRow<&S::Create>("CreateImage",
                                 {"XBOOL",
                                  {"int Width = NODEFAULT", "int Height = NODEFAULT", "int BPP = 32",
                                   "int Slot = 0", "void* ImagePointer = NULL"}}),
        ZSLMethodRow<&ZMBitmapData::SaveImage>(
            "SaveImage", {"XBOOL", {"char * Name = NODEFAULT", "int Slot = 0", "XBOOL ZMUseFormat = FALSE"}}),
        ZSLMethodRow<&ZMBitmapData::SaveImageAlpha>("SaveImageAlpha",
                                                    {"XBOOL", {"char * Name = NODEFAULT", "int Slot = 0"}}),
        ZSLMethodRow<&ZMBitmapData::GetMovieFileName>("GetMovieFileName", {"const char*", {}}),
        ZSLMethodRow<&S::Lock>("LockSurfacePtr", {"ZMBYTE *", {"int Slot = -1"}}),
        ZSLMethodRow<&S::Release>("ReleaseSurfacePtr", {"XBOOL", {"int Slot = -1"}}),
        ZSLMethodRow<&ZMBitmapData::GetSlotFileName>("GetSlotFileName", {"const char*", {"int iSlot"}}),
        ZSLMethodRow<&ZMBitmapData::SetSlotFileName>("SetSlotFileName",
                                                     {"BOOL", {"int iSlot", "const char* iName"}}),
        ZSLMethodRow<&S::Width>("GetWidth", {"int", {}}),
        ZSLMethodRow<&S::Height>("GetHeight", {"int", {}}),
        ZSLMethodRow<&ZMBitmapData::GetSlotCount>("GetSlotCount", {"int", {}}),
        ZSLMethodRow<&ZMBitmapData::SetSlotCount>("SetSlotCount", {"BOOL", {"int iCount"}}),
        ZSLMethodRow<&ZMBitmapData::SetCurrentSlot>("SetCurrentSlot", {"BOOL", {"int iSlot"}}),
        ZSLMethodRow<&ZMBitmapData::GetCurrentSlot>("GetCurrentSlot", {"int", {}}),
        ZSLMethodRow<&ZMBitmapData::ReleaseSlot>("ReleaseSlot", {"BOOL", {"int iSlot"}}),
        ZSLMethodRow<&ZMBitmapData::ReleaseAllSlots>("ReleaseAllSlots", {"BOOL", {}}),
        ZSLMethodRow<&ZMBitmapData::SetPixel>("SetPixel", {"XBOOL",
                                                           {"int x = NODEFAULT", "int y = NODEFAULT",
                                                            "ZMDWORD col = NODEFAULT", "int slot = -1"}}),
        ZSLMethodRow<&ZMBitmapData::GetPixel>(
            "GetPixel", {"ZMDWORD", {"int x = NODEFAULT", "int y = NODEFAULT", "int slot = -1"}}),
        ZSLMethodRow<&S::TransparentColor>("GetTransparentColor", {"ZMDWORD", {}}),
        ZSLMethodRow<&ZMBitmapData::SetTransparentColor>("SetTransparentColor", {"void", {"ZMDWORD iColor"}}),
        ZSLMethodRow<&ZMBitmapData::SetTransparent>("SetTransparent", {"void", {"BOOL iTransparent"}}),
        ZSLMethodRow<&S::Transparent>("IsTransparent", {"XBOOL", {}}),
        ZSLMethodRow<&ZMBitmapData::GetSaveOptions>("GetSaveOptions", {"ZM_BITMAP_SAVEOPTIONS", {}}),
        ZSLMethodRow<&ZMBitmapData::SetSystemCaching>("SetSystemCaching",
                                                      {"void", {"ZM_BITMAP_SYSTEMCACHING iCaching"}}),
        ZSLMethodRow<&S::Caching>("GetSystemCaching", {"ZM_BITMAP_SYSTEMCACHING", {}}),
        ZSLMethodRow<&S::StoreSaveOptions>("SetSaveOptions", {"void", {"ZM_BITMAP_SAVEOPTIONS Options"}}),
        ZSLMethodRow<&S::StorePickThreshold>("SetPickThreshold", {"void", {"int pt"}}),
        ZSLMethodRow<&S::PickThreshold>("GetPickThreshold", {"int", {}}),
        ZSLMethodRow<&S::CubeMap>("SetCubeMap", {"void", {"XBOOL CubeMap"}}),
        ZSLMethodRow<&S::IsCube>("IsCubeMap", {"XBOOL", {}}),
        ZSLMethodRow<&S::VolumeMap>("SetVolumeMap", {"void", {"XBOOL VolumeMap"}}),
        ZSLMethodRow<&S::IsVolume>("IsVolumeMap", {"XBOOL", {}}),
        ZSLMethodRow<&ZMBitmapData::SetDesiredVideoFormat>("SetDesiredVideoFormat",
                                                           {"void", {"YX_PIXELFORMAT iFormat"}}),
        ZSLMethodRow<&S::VideoFormat>("GetDesiredVideoFormat", {"YX_PIXELFORMAT", {}}),
        ZSLMethodRow<&ZMBitmapData::ResizeImages>("ResizeImages", {"BOOL", {"int iWidth", "int iHeight"}}),
        ZSLMethodRow<&S::Restore>("ToRestore", {"XBOOL", {}}),
        ZSLMethodRow<&S::LoadImage>("LoadSlotImage",
                                    {"XBOOL", {"const XString& Name = NODEFAULT", "int Slot = 0"}}),
        ZSLMethodRow<&ZMBitmapData::LoadMovieFile>("LoadMovieFile", {"BOOL", {"const char* iName"}}),
        ZSLMethodRow<&S::NonPow2>("AuthorizeConditionalNonPow2", {"void", {"XBOOL Authorize"}}),
        ZSLMethodRow<&S::IsNonPow2>("IsConditionalNonPow2Authorized", {"XBOOL", {}}),
    };
    ZSLRegisterMethods(*this, "ZMBitmapData", kMethods);
}

void ZSLManager::RegisterWaveSoundMethods() {
    typedef ZMWaveSound W;
    // A row can hold six arguments at most, and PlayMinion uses all six. The check treats WORD,
    // DWORD and int as one class and ignores const, so the width behind an output pointer, such as
    // the WORD pointer of GetMinMaxDistance, has to be matched by hand.
    static const ZSLBinding kMethods[] = {
        ZSLMethodRow<&W::PlayMinion>(
            "PlayMinion", {"ZMSOUNDHANDLE",
                           {"ZMBOOL Background = TRUE", "ZM3dEntity* Ent = NULL", "YxVector* Position = NULL",
                            "YxVector* Direction = NULL", "float MinDelay = 0.0f", "float gain = 1.0f"}}),
        ZSLMethodRow<&W::SetSoundFileName>("SetSoundFileName", {"ZMERROR", {"const char* iName"}}),
        ZSLMethodRow<&W::GetSoundFileName>("GetSoundFileName", {"const char*", {}}),
        ZSLMethodRow<&W::GetSoundLength>("GetSoundLength", {"int", {}}),
        ZSLMethodRow<&W::GetSoundFormat>("GetSoundFormat", {"ZMERROR", {"ZMWaveFormat& oFormat"}}),
        ZSLMethodRow<&W::GetType>("GetType", {"ZM_WAVESOUND_TYPE", {}}),
        ZSLMethodRow<&W::SetType>("SetType", {"void", {"ZM_WAVESOUND_TYPE iType"}}),
        ZSLMethodRow<&W::SetLoopMode>("SetLoopMode", {"void", {"BOOL iLoop"}}),
        ZSLMethodRow<&W::GetLoopMode>("GetLoopMode", {"BOOL", {}}),
        ZSLMethodRow<&W::SetFileStreaming>(
            "SetFileStreaming", {"ZMERROR", {"ZMBOOL Enabled = NODEFAULT", "BOOL RecreateSound = FALSE"}}),
        ZSLMethodRow<&W::GetFileStreaming>("GetFileStreaming", {"BOOL", {}}),
        ZSLMethodRow<&W::Play>("Play", {"void", {"float FadeIn = 0.0f", "float FinalGain = 1.0f"}}),
        ZSLMethodRow<&W::Resume>("Resume", {"void", {}}),
        ZSLMethodRow<&W::Rewind>("Rewind", {"void", {}}),
        ZSLMethodRow<&W::Stop>("Stop", {"void", {"float FadeOut = 0.0f"}}),
        ZSLMethodRow<&W::Pause>("Pause", {"void", {}}),
        ZSLMethodRow<&W::IsPlaying>("IsPlaying", {"BOOL", {}}),
        ZSLMethodRow<&W::IsPaused>("IsPaused", {"BOOL", {}}),
        ZSLMethodRow<&W::SetGain>("SetGain", {"void", {"float iGain"}}),
        ZSLMethodRow<&W::GetGain>("GetGain", {"float", {}}),
        ZSLMethodRow<&W::SetPitch>("SetPitch", {"void", {"float iPitch"}}),
        ZSLMethodRow<&W::GetPitch>("GetPitch", {"float", {}}),
        ZSLMethodRow<&W::SetPan>("SetPan", {"void", {"float iPan"}}),
        ZSLMethodRow<&W::GetPan>("GetPan", {"float", {}}),
        ZSLMethodRow<&W::PositionSound>("PositionSound",
                                        {"void",
                                         {"ZM3dEntity* Object = NODEFAULT", "YxVector* Position = NULL",
                                          "YxVector* Direction = NULL", "ZMBOOL Commit = FALSE"}}),
        ZSLMethodRow<&W::GetAttachedEntity>("GetAttachedEntity", {"ZM3dEntity*", {}}),
        ZSLMethodRow<&W::GetPosition>("GetPosition", {"void", {"YxVector& oPosition"}}),
        ZSLMethodRow<&W::GetDirection>("GetDirection", {"void", {"YxVector& oDirection"}}),
        ZSLMethodRow<&W::GetSound3DInformation>(
            "GetSound3DInformation",
            {"void", {"YxVector& oPosition", "YxVector& oDirection", "float& oDistance"}}),
        ZSLMethodRow<&W::SetCone>("SetCone",
                                  {"void", {"float iInAngle", "float iOutAngle", "float iOutsideGain"}}),
        ZSLMethodRow<&W::GetCone>("GetCone",
                                  {"void", {"float* oInAngle", "float* oOutAngle", "float* oOutsideGain"}}),
        ZSLMethodRow<&W::SetMinMaxDistance>(
            "SetMinMaxDistance", {"void",
                                  {"float MinDistance = NODEFAULT", "float MaxDistance = NODEFAULT",
                                   "ZMDWORD MaxDistanceBehavior = 1"}}),
        ZSLMethodRow<&W::GetMinMaxDistance>(
            "GetMinMaxDistance", {"void",
                                  {"float* oMinDistance = NODEFAULT", "float* oMaxDistance = NODEFAULT",
                                   "WORD* oMuteAfterMax = NULL"}}),
        ZSLMethodRow<&W::SetVelocity>("SetVelocity", {"void", {"const YxVector& iVelocity"}}),
        ZSLMethodRow<&W::GetVelocity>("GetVelocity", {"void", {"YxVector& oVelocity"}}),
        ZSLMethodRow<&W::SetOrientation>("SetOrientation",
                                         {"void", {"const YxVector& iDirection", "const YxVector& iUp"}}),
        ZSLMethodRow<&W::GetOrientation>("GetOrientation",
                                         {"void", {"YxVector& oDirection", "YxVector& oUp"}}),
        ZSLMethodRow<&W::GetPlayPosition>("GetPlayPosition", {"int", {}}),
        ZSLMethodRow<&W::GetPlayedMs>("GetPlayedMs", {"int", {}}),
    };
    ZSLRegisterMethods(*this, "ZMWaveSound", kMethods);
}

// Exposes the record as bare fields so that a script can read what GetSoundFormat reports.
void ZSLManager::RegisterWaveFormatMembers() {
    // Widths matter here because WORD and DWORD fields are mixed. If the record declares them in
    // this order, the offsets run 0, 2, 4, 8, 12, 14 and 16, and a wrong type text would read part
    // of a neighbouring field.
    static const ZSLBitmapDataLayout::Member kMembers[] = {
        {"wFormatTag", "WORD", int(offsetof(ZMWaveFormat, wFormatTag))},
        {"nChannels", "WORD", int(offsetof(ZMWaveFormat, nChannels))},
        {"nSamplesPerSec", "DWORD", int(offsetof(ZMWaveFormat, nSamplesPerSec))},
        {"nAvgBytesPerSec", "DWORD", int(offsetof(ZMWaveFormat, nAvgBytesPerSec))},
        {"nBlockAlign", "WORD", int(offsetof(ZMWaveFormat, nBlockAlign))},
        {"wBitsPerSample", "WORD", int(offsetof(ZMWaveFormat, wBitsPerSample))},
        {"cbSize", "WORD", int(offsetof(ZMWaveFormat, cbSize))},
    };
    for (const ZSLBitmapDataLayout::Member &member : kMembers)
        RegisterMember("ZMWaveFormat", member.name, member.type, member.offset);
}
