#include "engine/core/ZMBitmapData.h"

#include "engine/core/ZMBitmapProperties.h"
#include "engine/core/ZMBitmapReader.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMFileLink.h"
#include "engine/core/ZMPathManager.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/core/ZMUtilities.h"
#include "engine/persistence/ZMStateChunk.h"
#include "foundation/images/YxBlitter.h"

#include <memory>
#include <vector>

namespace {

constexpr DWORD kTopByte = 0xFF000000;

int WordsLeft(ZMStateChunk *iChunk) {
    return iChunk->GetDataSize() / 4 - iChunk->GetCurrentPos();
}

// Every slot takes at least one word in a section.
BOOL IsCountValid(ZMStateChunk *iChunk, int iCount) {
    return iCount >= 0 && iCount <= WordsLeft(iChunk);
}

// Slots without a file store an empty name: its size word alone, or a text
// ending at its first byte. Either is passed over without making a string
// of it. FALSE, reading nothing, for any other name, or for one the chunk
// cannot hold (whose read then fails as any other).
BOOL SkipEmptyString(ZMStateChunk *iChunk) {
    const DWORD *at = iChunk->LockReadBuffer();
    const int left = WordsLeft(iChunk);
    if (!at || left < 1)
        return FALSE;
    const DWORD size = at[0];
    const int words = size <= 0x7FFFFFFF ? static_cast<int>(size / 4 + (size % 4 != 0)) : -1;
    if (words < 0 || words > left - 1 || (words > 0 && *reinterpret_cast<const BYTE *>(at + 1)))
        return FALSE;
    iChunk->Skip(1 + words);
    return TRUE;
}

} // namespace

const ZMBitmapProperties *ZMBitmapData::EffectiveSaveFormat() const {
    if (m_SaveFormat)
        return m_SaveFormat;
    return m_SaveOptions == ZMBITMAP_USEGLOBAL && m_Context ? m_Context->GetGlobalImagesSaveFormat()
                                                            : nullptr;
}

BOOL ZMBitmapData::WriteEncodedSlots(ZMStateChunk *ioChunk, const ZMBitmapDataIdentifiers &iIds) {
    const ZMBitmapProperties *format = EffectiveSaveFormat();
    if (!format)
        return FALSE;
    ZMBitmapReaderPtr writer(static_cast<ZMBitmapReader *>(
        ZMGetPluginManager()->GetBitmapReader(format->m_Ext, &format->m_ReaderGuid)));
    if (!writer || !(writer->GetCapabilities() & ZM_READER_CANSAVE))
        return FALSE;
    ioChunk->WriteIdentifier(iIds.m_EncodedImages);
    ioChunk->WriteInt(m_Slots.Size());
    ioChunk->WriteInt(m_Width);
    ioChunk->WriteInt(m_Height);
    ioChunk->WriteInt(32);
    for (int i = 0; i < m_Slots.Size(); ++i)
        ioChunk->WriteReaderImage(SlotDesc(*m_Slots[i]), writer.get(), format);
    return TRUE;
}

void ZMBitmapData::Save(ZMStateChunk *ioChunk, ZMFile *iFile, const ZMBitmapDataIdentifiers &iIds) {
    if (!ioChunk)
        return;
    const ZM_BITMAP_SAVEOPTIONS option = iFile ? EffectiveSaveOption() : ZMBITMAP_RAWDATA;
    if (m_Movie) {
        ioChunk->WriteIdentifier(iIds.m_Movie);
        ioChunk->WriteString(ZMGetFileName(m_Movie->m_FileName.CStr()));
        if (option == ZMBITMAP_INCLUDEORIGINAL)
            ZMFileIncludeFile(iFile, m_Movie->m_FileName.CStr(), -1);
        return;
    }
    BOOL allNamed = TRUE;
    for (int i = 0; i < m_Slots.Size(); ++i)
        allNamed = allNamed && m_Slots[i]->m_FileName.Length() > 0;
    // External files, or the originals stored in the composition, stand for
    // the images when every slot has one; otherwise the images are stored,
    // and the named slots are loaded from their files. An image format
    // without a writer keeps the images as raw data.
    const BOOL byFile = option == ZMBITMAP_EXTERNAL || option == ZMBITMAP_INCLUDEORIGINAL;
    if (option == ZMBITMAP_INCLUDEORIGINAL && allNamed)
        for (int i = 0; i < m_Slots.Size(); ++i)
            ZMFileIncludeFile(iFile, m_Slots[i]->m_FileName.CStr(), -1);
    const BOOL encoded = option == ZMBITMAP_IMAGEFORMAT && WriteEncodedSlots(ioChunk, iIds);
    if (!encoded && (!byFile || !allNamed)) {
        ioChunk->WriteIdentifier(iIds.m_RawImages);
        WriteRawSlots(ioChunk, byFile);
    }
    ioChunk->WriteIdentifier(iIds.m_FileNames);
    ioChunk->WriteInt(m_Slots.Size());
    for (int i = 0; i < m_Slots.Size(); ++i)
        ioChunk->WriteString(ZMGetFileName(m_Slots[i]->m_FileName.CStr()));
}

void ZMBitmapData::WriteRawSlots(ZMStateChunk *ioChunk, BOOL iNamedWithoutPixels) {
    ioChunk->WriteInt(m_Slots.Size());
    for (int i = 0; i < m_Slots.Size(); ++i) {
        const Slot &slot = *m_Slots[i];
        YxImageDesc desc = SlotDesc(slot);
        if (iNamedWithoutPixels && slot.m_FileName.Length() > 0)
            desc.Image = nullptr;
        ioChunk->WriteRawImage(desc);
    }
}

BOOL ZMBitmapData::Load(ZMStateChunk *iChunk, ZMFile *, const ZMBitmapDataIdentifiers &iIds) {
    if (!iChunk)
        return FALSE;
    BOOL loaded = TRUE;
    if (iChunk->SeekIdentifier(iIds.m_EncodedImages))
        loaded = ReadEncodedSlots(iChunk);
    else if (iChunk->SeekIdentifier(iIds.m_RawImages))
        loaded = ReadRawSlots(iChunk);
    else if (iChunk->SeekIdentifier(iIds.m_TaggedImages))
        loaded = ReadTaggedSlots(iChunk);
    if (iChunk->SeekIdentifier(iIds.m_FileNames))
        ReadFileNames(iChunk);
    if (iChunk->SeekIdentifier(iIds.m_Movie))
        loaded = ReadMovie(iChunk) && loaded;
    return loaded && !iChunk->HasReadError();
}

BOOL ZMBitmapData::ReadRawSlots(ZMStateChunk *iChunk) {
    const int count = iChunk->ReadInt();
    if (!IsCountValid(iChunk, count))
        return FALSE;
    DropMovie();
    ReleaseAllSlots();
    SetSlotCount(count);
    for (int i = 0; i < count; ++i) {
        YxImageDesc desc;
        if (!iChunk->ReadRawImageHeader(desc)) {
            if (iChunk->HasReadError())
                return FALSE;
            continue;
        }
        if (!ReadRawSlot(iChunk, desc, i))
            return FALSE;
    }
    return TRUE;
}

// Planes of pixels whose alpha, if any, is their top byte fill every byte of
// the slot: it starts clear rather than opaque, and becomes opaque, as a new
// image is, only when the planes fail part way.
BOOL ZMBitmapData::ReadRawSlot(ZMStateChunk *iChunk, YxImageDesc &ioRaw, int iSlot) {
    const YxImageDesc format = YxMakeImageDesc(SlotFormat(), ioRaw.Width, ioRaw.Height, nullptr);
    const BOOL inPlace = format.BitsPerPixel == 32 && (format.AlphaMask == 0 || format.AlphaMask == kTopByte);
    if (!inPlace)
        return CreateImage(ioRaw.Width, ioRaw.Height, 32, iSlot) &&
               ReadRawPlanes(iChunk, ioRaw, *m_Slots[iSlot]);
    if (!CreateClearImage(ioRaw.Width, ioRaw.Height, iSlot))
        return FALSE;
    // The slot took the raw size in the format asked for above.
    YxImageDesc slot = format;
    slot.Image = m_Slots[iSlot]->m_Pixels;
    ioRaw.Image = slot.Image;
    if (iChunk->ReadRawImagePlanes(ioRaw))
        return TRUE;
    if (slot.AlphaMask)
        YxSetImageAlpha(slot, 255);
    return FALSE;
}

BOOL ZMBitmapData::ReadRawPlanes(ZMStateChunk *iChunk, YxImageDesc &ioRaw, Slot &ioSlot) {
    const YxImageDesc slot = SlotDesc(ioSlot);
    if (slot.BitsPerPixel == 32) {
        ioRaw.Image = ioSlot.m_Pixels;
        return iChunk->ReadRawImagePlanes(ioRaw);
    }
    // The planes make 32-bit pixels, kept in the slots' format.
    std::vector<BYTE> planes(size_t(ioRaw.BytesPerLine) * ioRaw.Height);
    ioRaw.Image = planes.data();
    if (!iChunk->ReadRawImagePlanes(ioRaw))
        return FALSE;
    YxBlitImage(ioRaw, slot);
    return TRUE;
}

BOOL ZMBitmapData::ReadEncodedSlots(ZMStateChunk *iChunk) {
    const int count = iChunk->ReadInt();
    const int width = iChunk->ReadInt();
    const int height = iChunk->ReadInt();
    iChunk->ReadInt();
    if (!IsCountValid(iChunk, count))
        return FALSE;
    DropMovie();
    ReleaseAllSlots();
    SetSlotCount(count);
    for (int i = 0; i < count; ++i) {
        if (!CreateImage(width, height, 32, i))
            return FALSE;
        YxImageDesc desc = SlotDesc(*m_Slots[i]);
        if (!iChunk->ReadReaderImage(desc)) {
            FreeSlotPixels(i);
            if (iChunk->HasReadError())
                return FALSE;
        }
        m_BitmapFlags |= ZMBITMAPDATA_FORCERESTORE;
    }
    return TRUE;
}

BOOL ZMBitmapData::ReadTaggedSlots(ZMStateChunk *iChunk) {
    const int count = iChunk->ReadInt();
    if (!IsCountValid(iChunk, count))
        return FALSE;
    DropMovie();
    ReleaseAllSlots();
    SetSlotCount(count);
    for (int i = 0; i < count && !iChunk->HasReadError(); ++i) {
        YxImageDesc desc;
        BYTE *pixels = iChunk->ReadTaggedImage(desc);
        if (pixels)
            SetSlotImage(i, pixels, desc);
    }
    return !iChunk->HasReadError();
}

BOOL ZMBitmapData::ReadMovie(ZMStateChunk *iChunk) {
    XString name = iChunk->ReadString();
    if (name.Length() == 0)
        return TRUE;
    ZMPathManager *paths = m_Context ? m_Context->GetPathManager() : nullptr;
    if (paths)
        paths->ResolveFileName(name, BITMAP_PATH_IDX);
    return LoadMovieFile(name.CStr());
}

void ZMBitmapData::ReadFileNames(ZMStateChunk *iChunk) {
    const int count = iChunk->ReadInt();
    if (!IsCountValid(iChunk, count))
        return;
    for (int i = 0; i < count && !iChunk->HasReadError(); ++i) {
        if (SkipEmptyString(iChunk))
            continue;
        XString name = iChunk->ReadString();
        if (name.Length() == 0)
            continue;
        SetSlotFileName(i, name.CStr());
        // A slot that the chunk did not give pixels comes from its file.
        if (m_Slots[i]->m_Pixels)
            continue;
        const BOOL found = ResolveSlotFileName(i);
        if (m_SystemCaching == ZMBITMAP_PROCEDURAL)
            LoadSlotFile(i);
        else if (found)
            m_BitmapFlags &= ~ZMBITMAPDATA_INVALID;
    }
}
