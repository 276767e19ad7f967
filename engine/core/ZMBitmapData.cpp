/*
 * Creates, converts, resizes and frees the slots' images, and raises bits in m_BitmapFlags that
 * tell the owner what to redo. Images enter through CreateImage or SetSlotImage and are then read
 * or written through SlotDesc, which joins a slot's buffer to the common size and to SlotFormat.
 * That format is computed on demand, so a setter that can alter it notes the old one first and
 * hands it to ReformatSlots afterwards. An open movie turns SetCurrentSlot into a choice of frame
 * and blocks changes to the slot count.
 */
#include "engine/core/ZMBitmapData.h"

#include "engine/core/ZMBitmapProperties.h"
#include "engine/core/ZMContext.h"
#include "engine/persistence/ZMBlockCodec.h"
#include "foundation/images/YxBlitter.h"
#include "foundation/images/YxResample.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kCubeFaces = 6;
// Colour-key comparisons ignore the lowest bit of each channel.
constexpr ZMDWORD kKeyMask = 0xFEFEFE;
constexpr ZMDWORD kOpaqueBlack = 0xFF000000;

BOOL IsSideValid(int iSide) {
    return iSide >= 1 && iSide <= ZM_IMAGE_MAXSIDE;
}

// Room for 4-byte pixels whatever the slots' format, so that a buffer stays
// large enough when the format it is described in changes.
BYTE *NewPixels(int iWidth, int iHeight) {
    // The cast comes first so that the product is formed in size_t rather than int; the trailing
    // () zeroes the buffer.
    return new BYTE[size_t(iWidth) * iHeight * 4]();
}

// The line offset is in bytes, so it is added before the cast. Callers check for 32 bits per pixel
// first.
ZMDWORD *Row(const YxImageDesc &iDesc, int iY) {
    return reinterpret_cast<ZMDWORD *>(iDesc.Image + iY * iDesc.BytesPerLine);
}

} // namespace

ZMBitmapData::ZMBitmapData(ZMContext *iContext) : m_Context(iContext) {}

ZMBitmapData::~ZMBitmapData() {
    DropMovie();
    DestroySlotsFrom(0);
    ZMDeletePointer(m_SaveFormat);
}

ZMBitmapData::Slot *ZMBitmapData::GetSlot(int iSlot) const {
    return iSlot >= 0 && iSlot < m_Slots.Size() ? m_Slots[iSlot] : nullptr;
}

// Still null when m_CurrentSlot is itself out of range, as after all slots were destroyed.
ZMBitmapData::Slot *ZMBitmapData::GetSlotOrCurrent(int iSlot) const {
    Slot *slot = GetSlot(iSlot);
    return slot ? slot : GetSlot(m_CurrentSlot);
}

// Leaves m_CurrentSlot as it was, possibly past the end of the list; lookups go through GetSlot,
// which then gives null. An iCount at or above the size changes nothing.
void ZMBitmapData::DestroySlotsFrom(int iCount) {
    for (int i = iCount; i < m_Slots.Size(); ++i) {
        delete[] m_Slots[i]->m_Pixels;
        delete m_Slots[i];
    }
    if (iCount < m_Slots.Size())
        m_Slots.Resize(iCount);
}

// Only ever adds: new slots have neither pixels nor a file name, and a count below the present
// size is ignored.
void ZMBitmapData::GrowSlots(int iCount) {
    while (m_Slots.Size() < iCount)
        m_Slots.PushBack(new Slot);
}

void ZMBitmapData::SetFlag(ZMDWORD iFlag, BOOL iOn) {
    if (iOn)
        m_BitmapFlags |= iFlag;
    else
        m_BitmapFlags &= ~iFlag;
}

// On FALSE the caller still owns iPixels; on TRUE the slot does. A width or height of zero or less
// also marks the bitmap invalid, while the other refusals leave the flags alone.
BOOL ZMBitmapData::CreateImage(int iWidth, int iHeight, int iBpp, int iSlot, BYTE *iPixels) {
    if (iWidth <= 0 || iHeight <= 0) {
        m_BitmapFlags |= ZMBITMAPDATA_INVALID;
        return FALSE;
    }
    if (!IsSideValid(iWidth) || !IsSideValid(iHeight) || iSlot < 0 || iBpp <= 0 || iBpp > 32)
        return FALSE;
    // The size may change only if no other slot relies on it. With a single 64 x 64 slot, a 128 x
    // 128 image for slot 0 sets a new common size, but the same image for slot 1 is refused.
    const BOOL sizeIsFree = (m_BitmapFlags & ZMBITMAPDATA_INVALID) || (m_Slots.Size() <= 1 && iSlot == 0) ||
                            m_Width < 0 || m_Height < 0;
    if (sizeIsFree) {
        m_Width = iWidth;
        m_Height = iHeight;
        m_BitmapFlags = (m_BitmapFlags & ~ZMBITMAPDATA_INVALID) | ZMBITMAPDATA_FORCERESTORE;
    } else if (iWidth != m_Width || iHeight != m_Height) {
        return FALSE;
    }
    // A slot beyond the end also creates those before it: slot 3 in an empty list leaves slots 0
    // to 2 without pixels.
    GrowSlots(iSlot + 1);
    Slot *slot = m_Slots[iSlot];
    delete[] slot->m_Pixels;
    if (iPixels) {
        slot->m_Pixels = iPixels;
        return TRUE;
    }
    slot->m_Pixels = NewPixels(iWidth, iHeight);
    const YxImageDesc kept = SlotDesc(*slot);
    // The zeroed buffer would otherwise be fully transparent in a format with alpha.
    if (kept.AlphaMask)
        YxSetImageAlpha(kept, 255);
    return TRUE;
}

// For callers that write every byte of the pixels: no opaque alpha first.
BOOL ZMBitmapData::CreateClearImage(int iWidth, int iHeight, int iSlot) {
    // CreateImage refuses such a size itself, and marks the bitmap invalid for zero or less. Going
    // there first avoids allocating for a bad size.
    if (!IsSideValid(iWidth) || !IsSideValid(iHeight))
        return CreateImage(iWidth, iHeight, 32, iSlot);
    BYTE *pixels = NewPixels(iWidth, iHeight);
    if (CreateImage(iWidth, iHeight, 32, iSlot, pixels))
        return TRUE;
    // A refused buffer was not taken over, so it is freed here.
    delete[] pixels;
    return FALSE;
}

BOOL ZMBitmapData::SetSlotImage(int iSlot, BYTE *iPixels, const YxImageDesc &iDesc) {
    if (!iPixels)
        return FALSE;
    BOOL created = CreateImage(iDesc.Width, iDesc.Height, 32, iSlot);
    if (created) {
        // The pixels are read from iPixels; whatever Image pointer the caller's description holds
        // is replaced.
        YxImageDesc source = iDesc;
        source.Image = iPixels;
        YxBlitImage(source, SlotDesc(*m_Slots[iSlot]));
        m_BitmapFlags |= ZMBITMAPDATA_FORCERESTORE;
    }
    // Freed on failure too, so a caller must not touch iPixels after passing it in.
    delete[] iPixels;
    return created;
}

BOOL ZMBitmapData::SetSlotCount(int iCount) {
    if (m_Movie || iCount < 0)
        return FALSE;
    DestroySlotsFrom(iCount);
    // The whole count at once rather than by doubling on the way to it.
    if (m_Slots.Capacity() < iCount)
        m_Slots.Reserve(iCount);
    GrowSlots(iCount);
    // With the invalid flag set, the next CreateImage may choose any size, although m_Width and
    // m_Height keep their old values.
    if (iCount == 0)
        m_BitmapFlags |= ZMBITMAPDATA_INVALID;
    return TRUE;
}

BOOL ZMBitmapData::ReleaseSlot(int iSlot) {
    Slot *slot = GetSlot(iSlot);
    if (m_Movie || !slot)
        return FALSE;
    delete[] slot->m_Pixels;
    delete slot;
    // Later slots move down by one, so indices above iSlot that callers hold no longer match.
    m_Slots.EraseAt(iSlot);
    // Releasing slot 2 of three while it is current leaves two slots, and slot 1 becomes current.
    if (m_CurrentSlot >= m_Slots.Size()) {
        m_CurrentSlot = m_Slots.Size() > 0 ? m_Slots.Size() - 1 : 0;
        m_BitmapFlags |= ZMBITMAPDATA_FORCERESTORE;
    }
    if (m_Slots.Size() == 0)
        m_BitmapFlags |= ZMBITMAPDATA_INVALID;
    return TRUE;
}

BOOL ZMBitmapData::ReleaseAllSlots() {
    if (m_Movie)
        return FALSE;
    DestroySlotsFrom(0);
    m_BitmapFlags |= ZMBITMAPDATA_INVALID;
    return TRUE;
}

BOOL ZMBitmapData::SetCurrentSlot(int iSlot) {
    if (m_Movie)
        return ShowMovieFrame(iSlot);
    if (iSlot < 0 || iSlot >= m_Slots.Size())
        return FALSE;
    // The slots of a cube or volume map are parts of one texture, so choosing another of them
    // changes nothing to upload.
    if (iSlot != m_CurrentSlot && !IsCubeMap() && !IsVolumeMap())
        m_BitmapFlags |= ZMBITMAPDATA_FORCERESTORE;
    m_CurrentSlot = iSlot;
    return TRUE;
}

// Gives the slot's own buffer, not a copy. The pointer dies when the slot is resized, reformatted,
// replaced or freed, and is null if the slot has no pixels.
BYTE *ZMBitmapData::LockSurfacePtr(int iSlot) {
    Slot *slot = GetSlotOrCurrent(iSlot);
    return slot ? slot->m_Pixels : nullptr;
}

// Takes no slot and cannot tell whether anything was written, so it requests an upload each time.
BOOL ZMBitmapData::ReleaseSurfacePtr() {
    m_BitmapFlags |= ZMBITMAPDATA_FORCERESTORE;
    return TRUE;
}

BOOL ZMBitmapData::PixelImage(int iX, int iY, int iSlot, YxImageDesc &oPixel) const {
    // Only a negative index means the current slot here; one past the end fails instead of falling
    // back as in GetSlotOrCurrent.
    Slot *slot = GetSlot(iSlot < 0 ? m_CurrentSlot : iSlot);
    if (!slot || !slot->m_Pixels || iX < 0 || iY < 0 || iX >= m_Width || iY >= m_Height)
        return FALSE;
    oPixel = SlotDesc(*slot);
    // Multiplies before dividing to get whole bytes: at 16 bits per pixel and 20 bytes per line,
    // pixel (3, 2) starts at 2 * 20 + 3 * 16 / 8 = 46.
    oPixel.Image += iY * oPixel.BytesPerLine + iX * oPixel.BitsPerPixel / 8;
    oPixel.Width = 1;
    oPixel.Height = 1;
    return TRUE;
}

// Converts through a one-pixel blit into a local variable. A result of 0 can be a failure or a
// transparent black pixel.
ZMDWORD ZMBitmapData::GetPixel(int iX, int iY, int iSlot) {
    YxImageDesc pixel;
    if (!PixelImage(iX, iY, iSlot, pixel))
        return 0;
    ZMDWORD color = 0;
    YxBlitImage(pixel, YxMakeImageDesc(_32_ARGB8888, 1, 1, reinterpret_cast<BYTE *>(&color)));
    return pixel.AlphaMask ? color : color | kOpaqueBlack;
}

// Leaves the flags alone, so that many pixels can be set in a row; ReleaseSurfacePtr then requests
// the upload.
BOOL ZMBitmapData::SetPixel(int iX, int iY, ZMDWORD iColor, int iSlot) {
    YxImageDesc pixel;
    if (!PixelImage(iX, iY, iSlot, pixel))
        return FALSE;
    YxBlitImage(YxMakeImageDesc(_32_ARGB8888, 1, 1, reinterpret_cast<BYTE *>(&iColor)), pixel);
    return TRUE;
}

// The slot and its file name stay, so the image can be loaded again. An index out of range frees
// the current slot's pixels.
void ZMBitmapData::FreeSlotPixels(int iSlot) {
    Slot *slot = GetSlotOrCurrent(iSlot);
    if (!slot)
        return;
    delete[] slot->m_Pixels;
    slot->m_Pixels = nullptr;
}

BOOL ZMBitmapData::SetSlotFileName(int iSlot, const char *iName) {
    if (iSlot < 0)
        return FALSE;
    if (iSlot >= m_Slots.Size()) {
        GrowSlots(iSlot + 1);
        // The bitmap stops being invalid before it has pixels. If no size was ever set, m_Width is
        // still -1, which lets CreateImage fix one.
        m_BitmapFlags = (m_BitmapFlags & ~ZMBITMAPDATA_INVALID) | ZMBITMAPDATA_FORCERESTORE;
    }
    m_Slots[iSlot]->m_FileName = iName ? iName : "";
    return TRUE;
}

const char *ZMBitmapData::GetSlotFileName(int iSlot) const {
    Slot *slot = GetSlot(iSlot);
    return slot ? slot->m_FileName.CStr() : nullptr;
}

// Depends on the caching, the save options and the stored format. Code that changes one of these
// must read this first and call ReformatSlots after, or the buffers held are read in the wrong
// format.
YX_PIXELFORMAT ZMBitmapData::SlotFormat() const {
    // The formats the image conversions handle; any other is kept as 32-bit ARGB.
    const BOOL convertible = m_StoredFormat >= _32_ARGB8888 && m_StoredFormat <= YX_LAST_STANDARD_PIXELFORMAT;
    return KeepsStoredFormat() && convertible ? m_StoredFormat : _32_ARGB8888;
}

YxImageDesc ZMBitmapData::SlotDesc(const Slot &iSlot) const {
    return YxMakeImageDesc(SlotFormat(), m_Width, m_Height, iSlot.m_Pixels);
}

// Needs a slot with pixels and a positive common size; ResizeImages checks both before calling.
std::vector<ZMDWORD> ZMBitmapData::ArgbPixels(const Slot &iSlot) const {
    std::vector<ZMDWORD> argb(size_t(m_Width) * m_Height);
    const YxImageDesc source = SlotDesc(iSlot);
    const YxImageDesc target =
        YxMakeImageDesc(_32_ARGB8888, m_Width, m_Height, reinterpret_cast<BYTE *>(argb.data()));
    YxBlitImage(source, target);
    if (!source.AlphaMask)
        YxSetImageAlpha(target, 255);
    return argb;
}

// Call it after the deciding field has changed: iWas describes the buffers as they are, SlotFormat
// what they must become.
void ZMBitmapData::ReformatSlots(YX_PIXELFORMAT iWas) {
    if (m_Width <= 0 || m_Height <= 0 || SlotFormat() == iWas)
        return;
    for (int i = 0; i < m_Slots.Size(); ++i) {
        Slot *slot = m_Slots[i];
        if (!slot->m_Pixels)
            continue;
        // Keeps the old buffer's pointer, since the next line overwrites the slot's; it is freed
        // once converted.
        const YxImageDesc from = YxMakeImageDesc(iWas, m_Width, m_Height, slot->m_Pixels);
        slot->m_Pixels = NewPixels(m_Width, m_Height);
        const YxImageDesc to = SlotDesc(*slot);
        YxBlitImage(from, to);
        if (!from.AlphaMask && to.AlphaMask)
            YxSetImageAlpha(to, 255);
        delete[] from.Image;
    }
    m_BitmapFlags |= ZMBITMAPDATA_FORCERESTORE;
}

BOOL ZMBitmapData::ResizeImages(int iWidth, int iHeight) {
    if (m_Slots.Size() == 0 || m_Width <= 0 || m_Height <= 0 || !IsSideValid(iWidth) || !IsSideValid(iHeight))
        return FALSE;
    if (iWidth == m_Width && iHeight == m_Height)
        return TRUE;
    // Under this caching a slot may be loaded again from its file, which would bring back the
    // file's size. Asking for the present size has already succeeded above.
    if (m_SystemCaching == ZMBITMAP_DISCARD) {
        if (m_Context)
            m_Context->OutputToConsole(
                "Image can not be resized in discard mode. Resize the source image file.", TRUE);
        return FALSE;
    }
    // Resampled as 32-bit ARGB, then kept in the slots' format again.
    std::vector<ZMDWORD> argb(size_t(iWidth) * iHeight);
    const YxImageDesc target =
        YxMakeImageDesc(_32_ARGB8888, iWidth, iHeight, reinterpret_cast<BYTE *>(argb.data()));
    for (int i = 0; i < m_Slots.Size(); ++i) {
        Slot *slot = m_Slots[i];
        if (slot->m_Pixels) {
            std::vector<ZMDWORD> source = ArgbPixels(*slot);
            YxResizeImage(
                YxMakeImageDesc(_32_ARGB8888, m_Width, m_Height, reinterpret_cast<BYTE *>(source.data())),
                target);
        } else {
            // A slot without pixels becomes an opaque black image, so after a resize every slot
            // has a buffer of the new size.
            std::fill(argb.begin(), argb.end(), kOpaqueBlack);
        }
        delete[] slot->m_Pixels;
        slot->m_Pixels = NewPixels(iWidth, iHeight);
        // SlotDesc would still give the old size here, so the description is built by hand.
        YxBlitImage(target, YxMakeImageDesc(SlotFormat(), iWidth, iHeight, slot->m_Pixels));
    }
    // Set only after the loop, because ArgbPixels reads each remaining slot by the old size.
    m_Width = iWidth;
    m_Height = iHeight;
    m_BitmapFlags |= ZMBITMAPDATA_FORCERESTORE;
    return TRUE;
}

// Shadow caching gives TRUE whatever the save option, procedural caching gives FALSE, and discard
// caching gives TRUE only with original files.
BOOL ZMBitmapData::KeepsStoredFormat() const {
    return (UsesOriginalFiles() && m_SystemCaching != ZMBITMAP_PROCEDURAL) ||
           m_SystemCaching == ZMBITMAP_VIDEOSHADOW;
}

// Describes the layout only: Image is null, and the pixels come from LockSurfacePtr.
BOOL ZMBitmapData::GetImageDesc(YxImageDesc &oDesc) const {
    oDesc = YxMakeImageDesc(SlotFormat(), m_Width, m_Height, nullptr);
    return TRUE;
}

void ZMBitmapData::SetSaveOptions(ZM_BITMAP_SAVEOPTIONS iOptions) {
    const YX_PIXELFORMAT was = SlotFormat();
    m_SaveOptions = iOptions;
    ReformatSlots(was);
}

void ZMBitmapData::SetStoredFormat(YX_PIXELFORMAT iFormat) {
    const YX_PIXELFORMAT was = SlotFormat();
    m_StoredFormat = iFormat;
    ReformatSlots(was);
}

void ZMBitmapData::SetTransparent(BOOL iTransparent) {
    if (iTransparent && !IsTransparent())
        m_BitmapFlags |= ZMBITMAPDATA_FORCERESTORE;
    SetFlag(ZMBITMAPDATA_TRANSPARENT, iTransparent);
}

void ZMBitmapData::SetTransparentColor(ZMDWORD iColor) {
    // With transparency off the key affects no pixel, so it is stored without requesting an
    // upload.
    if (iColor != m_TransColor && IsTransparent())
        m_BitmapFlags |= ZMBITMAPDATA_FORCERESTORE;
    m_TransColor = iColor;
}

void ZMBitmapData::SetSaveFormat(const ZMBitmapProperties *iFormat) {
    // The old record goes before the copy is made, so iFormat must not be the pointer
    // GetSaveFormat returned.
    ZMDeletePointer(m_SaveFormat);
    m_SaveFormat = ZMCopyBitmapProperties(iFormat);
}

void ZMBitmapData::SetSystemCaching(ZM_BITMAP_SYSTEMCACHING iCaching) {
    if (iCaching == m_SystemCaching)
        return;
    const YX_PIXELFORMAT was = SlotFormat();
    m_SystemCaching = iCaching;
    // Discarded images are loaded again by file name, so the names are resolved as soon as this
    // caching is chosen.
    if (iCaching == ZMBITMAP_DISCARD)
        for (int i = 0; i < m_Slots.Size(); ++i)
            ResolveSlotFileName(i);
    if (UsesOriginalFiles()) {
        // Done before ReformatSlots, which skips slots without pixels and so does not convert a
        // buffer about to be dropped.
        FreeSlotPixels(m_CurrentSlot);
        m_BitmapFlags |= ZMBITMAPDATA_FORCERESTORE | ZMBITMAPDATA_FREEVIDEOMEMORY;
    }
    ReformatSlots(was);
}

void ZMBitmapData::SetDesiredVideoFormat(YX_PIXELFORMAT iFormat) {
    if (iFormat == m_DesiredVideoFormat)
        return;
    m_BitmapFlags |= ZMBITMAPDATA_FORCERESTORE | ZMBITMAPDATA_FREEVIDEOMEMORY;
    m_DesiredVideoFormat = iFormat;
    // Procedural images are kept: their pixels may exist only in memory.
    if (UsesOriginalFiles() && m_SystemCaching != ZMBITMAP_PROCEDURAL)
        FreeSlotPixels(m_CurrentSlot);
}

void ZMBitmapData::SetCubeMap(BOOL iCubeMap) {
    if (!iCubeMap) {
        m_BitmapFlags &= ~ZMBITMAPDATA_CUBEMAP;
        return;
    }
    // Cuts the list to six slots or fills it up with empty ones; faces already held in slots 0 to
    // 5 keep their pixels.
    SetSlotCount(kCubeFaces);
    m_BitmapFlags = (m_BitmapFlags & ~ZMBITMAPDATA_VOLUMEMAP) | ZMBITMAPDATA_CUBEMAP;
}

void ZMBitmapData::SetVolumeMap(BOOL iVolumeMap) {
    if (iVolumeMap == IsVolumeMap())
        return;
    // A bitmap is a cube map or a volume map, not both; SetCubeMap clears the other flag likewise.
    if (iVolumeMap)
        m_BitmapFlags &= ~ZMBITMAPDATA_CUBEMAP;
    SetFlag(ZMBITMAPDATA_VOLUMEMAP, iVolumeMap);
    m_BitmapFlags |= ZMBITMAPDATA_FORCERESTORE;
}

void ZMBitmapData::AuthorizeConditionalNonPow2(BOOL iAllow) {
    SetFlag(ZMBITMAPDATA_CONDITIONALNONPOW2, iAllow);
}

ZM_BITMAP_SAVEOPTIONS ZMBitmapData::EffectiveSaveOption() const {
    if (m_SaveOptions != ZMBITMAP_USEGLOBAL)
        return m_SaveOptions;
    // Without a context there is no global option to ask for, so raw data is assumed.
    return m_Context ? static_cast<ZM_BITMAP_SAVEOPTIONS>(m_Context->GetGlobalImagesSaveOptions())
                     : ZMBITMAP_RAWDATA;
}

BOOL ZMBitmapData::UsesOriginalFiles() const {
    const ZM_BITMAP_SAVEOPTIONS option = EffectiveSaveOption();
    return option == ZMBITMAP_EXTERNAL || option == ZMBITMAP_INCLUDEORIGINAL;
}

void ZMBitmapData::ApplyTransparentColor(const YxImageDesc &ioDesc) const {
    if (!ioDesc.Image || ioDesc.BitsPerPixel != 32)
        return;
    // The mask also drops the top byte, so alpha plays no part in the match. Key 0xFF00FF becomes
    // 0xFE00FE, and so does pixel 0xFFFE00FF, which therefore matches.
    const ZMDWORD key = m_TransColor & kKeyMask;
    for (int y = 0; y < ioDesc.Height; ++y) {
        ZMDWORD *row = Row(ioDesc, y);
        for (int x = 0; x < ioDesc.Width; ++x) {
            const ZMDWORD color = row[x] & kKeyMask;
            // A match is stored with alpha 0, any other pixel with alpha 255. The masked colour is
            // what is written, so low bits are lost: 0x00123457 becomes 0xFF123456.
            row[x] = color == key ? color : color | 0xFF000000;
        }
    }
}

// Clamped texture addressing repeats the edge pixels outside the image; with alpha 0 there, the
// repeats are transparent. Colours are kept.
void ZMBitmapData::ClearBorderAlpha(const YxImageDesc &ioDesc) {
    m_BitmapFlags |= ZMBITMAPDATA_CLAMPUPTODATE;
    if (!ioDesc.Image || ioDesc.BitsPerPixel != 32 || ioDesc.Width <= 0 || ioDesc.Height <= 0)
        return;
    for (int y = 0; y < ioDesc.Height; ++y) {
        ZMDWORD *row = Row(ioDesc, y);
        const BOOL edgeRow = y == 0 || y == ioDesc.Height - 1;
        for (int x = 0; x < ioDesc.Width; ++x)
            if (edgeRow || x == 0 || x == ioDesc.Width - 1)
                row[x] &= 0x00FFFFFF;
    }
}

void ZMBitmapData::CopyFrom(const ZMBitmapData &iSource) {
    // Copying from itself would destroy the slots before they could be read.
    if (&iSource == this)
        return;
    DropMovie();
    DestroySlotsFrom(0);
    // The movie is opened anew from its file, so the two bitmaps do not share a reader. The fields
    // are copied afterwards and so override what loading set.
    if (iSource.m_Movie)
        LoadMovieFile(iSource.m_Movie->m_FileName.CStr());
    SetSaveFormat(iSource.m_SaveFormat);
    m_Width = iSource.m_Width;
    m_Height = iSource.m_Height;
    m_CurrentSlot = iSource.m_CurrentSlot;
    m_BitmapFlags = iSource.m_BitmapFlags;
    m_TransColor = iSource.m_TransColor;
    m_SaveOptions = iSource.m_SaveOptions;
    m_PickThreshold = iSource.m_PickThreshold;
    m_DesiredVideoFormat = iSource.m_DesiredVideoFormat;
    m_StoredFormat = iSource.m_StoredFormat;
    m_SystemCaching = iSource.m_SystemCaching;
    // Slot 0 then belongs to the movie just opened, so no slots are copied.
    if (m_Movie)
        return;
    GrowSlots(iSource.m_Slots.Size());
    // In the source's format, which the copied options describe here too.
    const YxImageDesc format = YxMakeImageDesc(iSource.SlotFormat(), m_Width, m_Height, nullptr);
    for (int i = 0; i < m_Slots.Size(); ++i) {
        const Slot &source = *iSource.m_Slots[i];
        m_Slots[i]->m_FileName = source.m_FileName;
        if (source.m_Pixels && m_Width > 0 && m_Height > 0) {
            m_Slots[i]->m_Pixels = NewPixels(m_Width, m_Height);
            // Copies just the bytes the format uses: a 64 x 64 image at 16 bits fills 8192 of the
            // buffer's 16384 bytes, and the rest stay zero.
            memcpy(m_Slots[i]->m_Pixels, source.m_Pixels, size_t(format.BytesPerLine) * m_Height);
        }
    }
}
