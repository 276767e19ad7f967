#pragma once
// ZMBitmapData: the image store of textures and sprites. A list of slots,
// each an image of one common size with the file it came from, kept in
// system memory or not as the caching option says, with colour-key
// transparency and a choice of how the owner's chunk stores the images. It
// is a plain member of its owner, which hands it the chunk and identifiers.
//
// Every slot holds its pixels in the format GetImageDesc describes: 32-bit
// ARGB, or the stored format under shadow caching or reloadable original
// files. A change of what decides the format converts the slots held.
//
// Pixel buffers handed to it or taken from it are arrays of new BYTE[].

#include "engine/core/ZMErrors.h"
#include "engine/core/ZMTypes.h"
#include "engine/persistence/ZMPoolAllocated.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XString.h"
#include "foundation/images/YxPixelFormat.h"

#include <vector>

class ZMBitmapReader;
class ZMMovieReader;
class ZMStateChunk;
struct ZMBitmapProperties;

enum ZM_BITMAP_SAVEOPTIONS {
    ZMBITMAP_RAWDATA = 0,
    ZMBITMAP_EXTERNAL = 1,
    ZMBITMAP_IMAGEFORMAT = 2,
    ZMBITMAP_USEGLOBAL = 3,
    ZMBITMAP_INCLUDEORIGINAL = 4,
};

enum ZM_BITMAP_SYSTEMCACHING {
    // The 32-bit images stay in memory.
    ZMBITMAP_PROCEDURAL = 0,
    ZMBITMAP_VIDEOSHADOW = 1,
    // System copies may be freed and loaded again from their files.
    ZMBITMAP_DISCARD = 2,
};

enum ZM_BITMAPDATA_FLAGS : ZMDWORD {
    // No usable image: no slots or no size.
    ZMBITMAPDATA_INVALID = 0x001,
    ZMBITMAPDATA_TRANSPARENT = 0x002,
    // The images changed: the owner must upload them again.
    ZMBITMAPDATA_FORCERESTORE = 0x004,
    // The border pixels' alpha was cleared.
    ZMBITMAPDATA_CLAMPUPTODATE = 0x008,
    ZMBITMAPDATA_CUBEMAP = 0x010,
    // The video format changed: the owner must recreate its video copy.
    ZMBITMAPDATA_FREEVIDEOMEMORY = 0x020,
    // The owner changes the images often (a dynamic texture).
    ZMBITMAPDATA_DYNAMIC = 0x040,
    ZMBITMAPDATA_VOLUMEMAP = 0x080,
    // Sizes that are not powers of two are allowed when the device can.
    ZMBITMAPDATA_CONDITIONALNONPOW2 = 0x100,
};

// The owner's section identifiers for its bitmap.
struct ZMBitmapDataIdentifiers {
    ZMDWORD m_Movie;
    ZMDWORD m_EncodedImages;
    ZMDWORD m_RawImages;
    ZMDWORD m_FileNames;
    ZMDWORD m_TaggedImages;
};

class ZMBitmapData {
public:
    explicit ZMBitmapData(ZMContext *iContext);
    ~ZMBitmapData();
    ZMBitmapData(const ZMBitmapData &) = delete;
    ZMBitmapData &operator=(const ZMBitmapData &) = delete;

    // Slots and images.
    // Fixes the common size when there is none (or one slot is replaced);
    // FALSE for another size, a size outside 1..ZM_IMAGE_MAXSIDE or a
    // negative slot. Given pixels, in the slots' format, are taken over;
    // else a zeroed buffer in that format is made whatever the depth asked
    // for, opaque when the format has alpha. Buffers are made with room for
    // width x height 4-byte pixels.
    BOOL CreateImage(int iWidth, int iHeight, int iBpp, int iSlot, BYTE *iPixels = nullptr);
    // Converts the described image into the slot and frees iPixels.
    BOOL SetSlotImage(int iSlot, BYTE *iPixels, const YxImageDesc &iDesc);
    // The three refuse while a movie feeds slot 0.
    BOOL SetSlotCount(int iCount);
    BOOL ReleaseSlot(int iSlot);
    BOOL ReleaseAllSlots();
    // With a movie, its frame count.
    int GetSlotCount() const;
    // With a movie, reads that frame into slot 0.
    BOOL SetCurrentSlot(int iSlot);
    // With a movie, the frame shown.
    int GetCurrentSlot() const;
    // The current slot's for an index out of range; null without slots.
    BYTE *LockSurfacePtr(int iSlot = -1);
    BOOL ReleaseSurfacePtr();
    // 32-bit ARGB whatever format the slots are kept in, opaque for a format
    // without alpha. A negative slot is the current one; 0 or FALSE outside
    // the image.
    ZMDWORD GetPixel(int iX, int iY, int iSlot = -1);
    BOOL SetPixel(int iX, int iY, ZMDWORD iColor, int iSlot = -1);
    void FreeSlotPixels(int iSlot);
    BOOL SetSlotFileName(int iSlot, const char *iName);
    // "" when the slot has none; null out of range.
    const char *GetSlotFileName(int iSlot) const;
    // Names the slot (growing the list) and loads its file through the image
    // reader of its extension; a failure restores the slot count.
    BOOL LoadSlotImage(const char *iName, int iSlot);
    // Loads the slot's file into it.
    BOOL LoadSlotFile(int iSlot);
    // Writes the slot through the save format's reader (its extension
    // replacing the name's) with iUseFormat and a save format, else through
    // the reader of the name's extension; FALSE without pixels or a reader.
    BOOL SaveImage(const char *iName, int iSlot, BOOL iUseFormat);
    // Writes the slot's alpha as a grey picture with the reader of the name's
    // extension (".bmp" without one).
    BOOL SaveImageAlpha(const char *iName, int iSlot);
    // Drops any movie, then opens the file with the movie reader of its
    // extension and shows frame 0 in slot 0.
    BOOL LoadMovieFile(const char *iName);
    // Null without movie.
    const char *GetMovieFileName() const;
    BOOL ResizeImages(int iWidth, int iHeight);
    // The format the slots are kept in, with the bitmap's size.
    BOOL GetImageDesc(YxImageDesc &oDesc) const;
    // The slots are kept in the stored format, the format of the last load,
    // rather than as 32-bit ARGB: shadow caching, or reloadable original
    // files. A stored format the image conversions do not handle (none,
    // compressed, bump or floating-point formats) is kept as 32-bit ARGB.
    BOOL KeepsStoredFormat() const;
    YX_PIXELFORMAT GetStoredFormat() const { return m_StoredFormat; }
    // An owner's starting format, for the slots kept in the stored format.
    void SetStoredFormat(YX_PIXELFORMAT iFormat);
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    ZMDWORD GetFlags() const { return m_BitmapFlags; }
    // (flags OR add) AND NOT remove: owners clear the upload flags once done.
    void ModifyFlags(ZMDWORD iAdd, ZMDWORD iRemove) { m_BitmapFlags = (m_BitmapFlags | iAdd) & ~iRemove; }
    // Null without movie.
    ZMMovieReader *GetMovieReader() const { return m_Movie ? m_Movie->m_Reader : nullptr; }
    // Takes the other bitmap's options, movie and slots, with copies of their pixels.
    void CopyFrom(const ZMBitmapData &iSource);

    // Options.
    void SetTransparent(BOOL iTransparent);
    BOOL IsTransparent() const { return (m_BitmapFlags & ZMBITMAPDATA_TRANSPARENT) != 0; }
    void SetTransparentColor(ZMDWORD iColor);
    ZMDWORD GetTransparentColor() const { return m_TransColor; }
    void SetSaveOptions(ZM_BITMAP_SAVEOPTIONS iOptions);
    ZM_BITMAP_SAVEOPTIONS GetSaveOptions() const { return m_SaveOptions; }
    // Keeps a copy; a record whose size is outside 1..255 keeps nothing.
    void SetSaveFormat(const ZMBitmapProperties *iFormat);
    const ZMBitmapProperties *GetSaveFormat() const { return m_SaveFormat; }
    void SetSystemCaching(ZM_BITMAP_SYSTEMCACHING iCaching);
    ZM_BITMAP_SYSTEMCACHING GetSystemCaching() const { return m_SystemCaching; }
    void SetDesiredVideoFormat(YX_PIXELFORMAT iFormat);
    YX_PIXELFORMAT GetDesiredVideoFormat() const { return m_DesiredVideoFormat; }
    void SetCubeMap(BOOL iCubeMap);
    BOOL IsCubeMap() const { return (m_BitmapFlags & ZMBITMAPDATA_CUBEMAP) != 0; }
    void SetVolumeMap(BOOL iVolumeMap);
    BOOL IsVolumeMap() const { return (m_BitmapFlags & ZMBITMAPDATA_VOLUMEMAP) != 0; }
    void AuthorizeConditionalNonPow2(BOOL iAllow);
    BOOL IsConditionalNonPow2Authorized() const {
        return (m_BitmapFlags & ZMBITMAPDATA_CONDITIONALNONPOW2) != 0;
    }
    void SetPickThreshold(int iThreshold) { m_PickThreshold = iThreshold; }
    int GetPickThreshold() const { return m_PickThreshold; }
    BOOL ToRestore() const { return (m_BitmapFlags & ZMBITMAPDATA_FORCERESTORE) != 0; }
    // The effective save option is External or IncludeOriginal.
    BOOL UsesOriginalFiles() const;

    // Helpers for the owner, on 32-bit images.
    void ApplyTransparentColor(const YxImageDesc &ioDesc) const;
    void ClearBorderAlpha(const YxImageDesc &ioDesc);

    // Into and from the owner's chunk; iFile is the composition being
    // written or read, null otherwise.
    void Save(ZMStateChunk *ioChunk, ZMFile *iFile, const ZMBitmapDataIdentifiers &iIds);
    BOOL Load(ZMStateChunk *iChunk, ZMFile *iFile, const ZMBitmapDataIdentifiers &iIds);

private:
    // The script bindings reach the fields scripts see as members.
    friend struct ZSLBitmapDataLayout;

    struct Movie {
        XString m_FileName;
        ZMMovieReader *m_Reader = nullptr;
        int m_CurrentFrame = -1;
    };
    // Each texture and sprite makes one or more (a load makes them by the
    // thousand): they live in the memory manager's fixed-size pools.
    struct Slot : ZMPoolAllocated {
        BYTE *m_Pixels = nullptr;
        XString m_FileName;
    };

    void DropMovie();
    BOOL ShowMovieFrame(int iFrame);
    Slot *GetSlot(int iSlot) const;
    // The current slot for an index out of range.
    Slot *GetSlotOrCurrent(int iSlot) const;
    void DestroySlotsFrom(int iCount);
    void GrowSlots(int iCount);
    void SetFlag(ZMDWORD iFlag, BOOL iOn);
    // The pixel as a one-pixel image in the slots' format; FALSE outside.
    BOOL PixelImage(int iX, int iY, int iSlot, YxImageDesc &oPixel) const;
    // The format the slots are kept in.
    YX_PIXELFORMAT SlotFormat() const;
    YxImageDesc SlotDesc(const Slot &iSlot) const;
    // A 32-bit ARGB copy of the slot's pixels, opaque for a format without alpha.
    std::vector<ZMDWORD> ArgbPixels(const Slot &iSlot) const;
    // Converts the pixels held from the format the slots were kept in.
    void ReformatSlots(YX_PIXELFORMAT iWas);
    ZM_BITMAP_SAVEOPTIONS EffectiveSaveOption() const;
    // Through the path manager's bitmap paths; TRUE when found.
    BOOL ResolveSlotFileName(int iSlot);
    // From the archive when the path manager names an entry of it.
    ZMERROR ReadSlotFile(ZMBitmapReader &iReader, const char *iName, YxImageDesc *oDesc);
    // The desired and stored formats that the caching takes from a file.
    void TakeFileFormats(const YxImageDesc &iFile);
    // Own, or the context's for UseGlobal.
    const ZMBitmapProperties *EffectiveSaveFormat() const;
    // FALSE, writing nothing, without a save format or a writer for it.
    BOOL WriteEncodedSlots(ZMStateChunk *ioChunk, const ZMBitmapDataIdentifiers &iIds);
    void WriteRawSlots(ZMStateChunk *ioChunk, BOOL iNamedWithoutPixels);
    BOOL ReadEncodedSlots(ZMStateChunk *iChunk);
    BOOL ReadRawSlots(ZMStateChunk *iChunk);
    // The planes of a raw image whose header was read, into the slot.
    BOOL ReadRawPlanes(ZMStateChunk *iChunk, YxImageDesc &ioRaw, Slot &ioSlot);
    BOOL ReadRawSlot(ZMStateChunk *iChunk, YxImageDesc &ioRaw, int iSlot);
    BOOL CreateClearImage(int iWidth, int iHeight, int iSlot);
    BOOL ReadTaggedSlots(ZMStateChunk *iChunk);
    BOOL ReadMovie(ZMStateChunk *iChunk);
    void ReadFileNames(ZMStateChunk *iChunk);

    ZMContext *m_Context;
    Movie *m_Movie = nullptr;
    XArray<Slot *> m_Slots;
    int m_Width = -1;
    int m_Height = -1;
    int m_CurrentSlot = 0;
    int m_PickThreshold = 0;
    ZMDWORD m_BitmapFlags = ZMBITMAPDATA_INVALID;
    ZMDWORD m_TransColor = 0;
    ZMBitmapProperties *m_SaveFormat = nullptr;
    ZM_BITMAP_SAVEOPTIONS m_SaveOptions = ZMBITMAP_USEGLOBAL;
    ZM_BITMAP_SYSTEMCACHING m_SystemCaching = ZMBITMAP_PROCEDURAL;
    YX_PIXELFORMAT m_DesiredVideoFormat = UNKNOWN_PF;
    YX_PIXELFORMAT m_StoredFormat = UNKNOWN_PF;
};
