// Slot images read from and written to files through the image readers.
#include "engine/core/ZMBitmapData.h"

#include "engine/core/ZMBitmapProperties.h"
#include "engine/core/ZMBitmapReader.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLog.h"
#include "engine/core/ZMPathManager.h"
#include "engine/core/ZMPluginManager.h"
#include "foundation/files/YxPathSplitter.h"
#include "foundation/files/YxSubFile.h"
#include "foundation/images/YxBlitter.h"
#include "foundation/log/YxLogger.h"

#include <memory>
#include <vector>

namespace {

// The extension alone selects a reader, so nothing of the file's content is looked at here.
ZMFileExtension ExtensionOf(const char *iFileName) {
    YxPathSplitter parts(iFileName);
    return ZMFileExtension(parts.GetExtension());
}

// The returned pointer owns the reader and gives it up through ZMReaderRelease. It is empty when
// the plug-in manager yields null, so callers test it before use.
ZMBitmapReaderPtr ReaderFor(const char *iExtension) {
    return ZMBitmapReaderPtr(
        static_cast<ZMBitmapReader *>(ZMGetPluginManager()->GetBitmapReader(ZMFileExtension(iExtension))));
}

} // namespace

BOOL ZMBitmapData::ResolveSlotFileName(int iSlot) {
    Slot *slot = GetSlot(iSlot);
    ZMPathManager *paths = m_Context ? m_Context->GetPathManager() : nullptr;
    return slot && paths && paths->ResolveFileName(slot->m_FileName, BITMAP_PATH_IDX) == ZMERR_OK;
}

BOOL ZMBitmapData::LoadSlotImage(const char *iName, int iSlot) {
    if (!iName || iSlot < 0)
        return FALSE;
    // Growing can add more than the slot asked for. With 2 slots, loading into slot 4 makes 5; on
    // failure everything from index 2 on is destroyed, which brings the count back to 2.
    const int oldCount = m_Slots.Size();
    GrowSlots(iSlot + 1);
    m_Slots[iSlot]->m_FileName = iName;
    if (LoadSlotFile(iSlot))
        return TRUE;
    DestroySlotsFrom(oldCount);
    return FALSE;
}

ZMERROR ZMBitmapData::ReadSlotFile(ZMBitmapReader &iReader, const char *iName, YxImageDesc *oDesc) {
    ZMPathManager *paths = m_Context ? m_Context->GetPathManager() : nullptr;
    if (!paths || !paths->IsArchivePath(iName))
        return iReader.LoadFile(iName, oDesc);
    // An archived file has no path of its own that a reader could open, so its bytes are fetched
    // first and decoded from memory. The buffer ends with this call, while the decoded pixels
    // belong to the reader.
    std::vector<BYTE> data;
    if (!paths->ReadArchiveFile(iName, data))
        return ZMERR_INVALIDFILE;
    return iReader.LoadMemory(data.data(), static_cast<int>(data.size()), oDesc);
}

// Lets the file decide the formats in two cases. A video shadow whose file already has the desired
// video format stores that format too. Otherwise, unless caching is procedural, a file below 24
// bits sets both formats: a 16-bit file makes both 16-bit, while a 24-bit file changes neither.
void ZMBitmapData::TakeFileFormats(const YxImageDesc &iFile) {
    const YX_PIXELFORMAT fileFormat = YxImageDescToPixelFormat(iFile);
    const BOOL lowDepth = iFile.BitsPerPixel < 24;
    if (m_SystemCaching == ZMBITMAP_VIDEOSHADOW && fileFormat == m_DesiredVideoFormat)
        m_StoredFormat = fileFormat;
    else if (m_SystemCaching != ZMBITMAP_PROCEDURAL && lowDepth)
        m_DesiredVideoFormat = m_StoredFormat = fileFormat;
}

BOOL ZMBitmapData::LoadSlotFile(int iSlot) {
    Slot *slot = GetSlot(iSlot);
    if (!slot || slot->m_FileName.Length() == 0)
        return FALSE;
    const char *name = slot->m_FileName.CStr();
    const ZMFileExtension extension = ExtensionOf(name);
    ZMBitmapReaderPtr reader = ReaderFor(extension.CStr());
    if (!reader) {
        YxLogger::Instance()
            ->SetSource(ZMGetLogCategory(), YXLOG_ERROR, __LINE__, __FILE__)
            ->Report("Cannot find reader for extension : %s while loading %s", extension.CStr(), name);
        return FALSE;
    }
    // The reader is told the desired video format before it reads, through its own default record.
    if (m_SystemCaching != ZMBITMAP_PROCEDURAL) {
        ZMBitmapProperties *options = reader->GetDefaultProperties();
        if (options) {
            YxPixelFormatToImageDesc(m_DesiredVideoFormat, options->m_Format);
            reader->SetDefaultProperties(options);
        }
    }
    YxImageDesc file;
    if (ReadSlotFile(*reader, name, &file) != ZMERR_OK || !file.Image)
        return FALSE;
    // Taken before TakeFileFormats, which may change the fields behind the slot format;
    // ReformatSlots needs the old one to bring the existing slots over.
    const YX_PIXELFORMAT was = SlotFormat();
    TakeFileFormats(file);
    if (KeepsStoredFormat())
        m_StoredFormat = SlotFormat();
    ReformatSlots(was);
    const BOOL created = CreateImage(file.Width, file.Height, 32, iSlot);
    const YxImageDesc format = SlotDesc(*m_Slots[iSlot]);
    // A failed creation doesn't return at once, because the file's colour map has to be freed on
    // both paths.
    if (created)
        YxBlitImage(file, format);
    // A colour map the reader hands out is the caller's.
    reader->FreeBuffer(file.ColorMap);
    if (!created)
        return FALSE;
    // The file had no alpha to copy, so the slot's alpha is made opaque.
    if (!file.AlphaMask && format.AlphaMask)
        YxSetImageAlpha(format, 255);
    // The record belongs to the reader, so this has to run while the reader still lives.
    SetSaveFormat(reader->GetDefaultProperties());
    return TRUE;
}

BOOL ZMBitmapData::SaveImage(const char *iName, int iSlot, BOOL iUseFormat) {
    Slot *slot = GetSlot(iSlot);
    if (!iName || !slot || !slot->m_Pixels)
        return FALSE;
    const ZMBitmapProperties *format = iUseFormat ? EffectiveSaveFormat() : nullptr;
    ZMBitmapReaderPtr writer;
    XString name(iName);
    // A save format overrides the extension in the name: "a/pic.tga" with a format extension of
    // bmp is written as "a/pic.bmp". Without a format, the name's own extension picks the writer.
    if (format) {
        writer.reset(static_cast<ZMBitmapReader *>(
            ZMGetPluginManager()->GetBitmapReader(format->m_Ext, &format->m_ReaderGuid)));
        const YxPathSplitter parts(iName);
        const XString extension = XString(".") + format->m_Ext.CStr();
        name = YxPathMaker(parts.GetDrive(), parts.GetDir(), parts.GetName(), extension.CStr()).GetFileName();
    } else {
        writer = ReaderFor(ExtensionOf(iName).CStr());
    }
    return writer && writer->SaveFile(name.CStr(), SlotDesc(*slot), format) != 0;
}

BOOL ZMBitmapData::SaveImageAlpha(const char *iName, int iSlot) {
    Slot *slot = GetSlot(iSlot);
    if (!iName || !*iName || !slot || !slot->m_Pixels)
        return FALSE;
    const ZMFileExtension extension = ExtensionOf(iName);
    // A name without an extension is written by the bmp writer, and the name itself stays as
    // given.
    ZMBitmapReaderPtr writer = ReaderFor(*extension.CStr() ? extension.CStr() : "bmp");
    if (!writer)
        return FALSE;
    // The alpha as a grey opaque picture.
    std::vector<ZMDWORD> grey = ArgbPixels(*slot);
    for (ZMDWORD &pixel : grey) {
        // A pixel of 0x80112233 has alpha 0x80 and becomes 0xFF808080.
        const ZMDWORD alpha = pixel >> 24;
        pixel = 0xFF000000 | alpha << 16 | alpha << 8 | alpha;
    }
    return writer->SaveFile(
               iName, YxMakeImageDesc(_32_ARGB8888, m_Width, m_Height, reinterpret_cast<BYTE *>(grey.data())),
               nullptr) != 0;
}
