#include "engine/core/ZMBitmapData.h"

#include "engine/persistence/ZMStateChunk.h"

namespace {

// The part of a path after its last folder separator.
const char *WithoutDirectory(const char *iPath) {
    const char *name = iPath;
    for (const char *c = iPath; *c; ++c)
        if (*c == '\\' || *c == '/' || *c == ':')
            name = c + 1;
    return name;
}

// Every slot takes at least one word in a section.
BOOL IsCountValid(ZMStateChunk *iChunk, int iCount) {
    return iCount >= 0 && iCount <= iChunk->GetDataSize() / 4 - iChunk->GetCurrentPos();
}

} // namespace

void ZMBitmapData::Save(ZMStateChunk *ioChunk, ZMFile *iFile, const ZMBitmapDataIdentifiers &iIds) {
    if (!ioChunk)
        return;
    const ZM_BITMAP_SAVEOPTIONS option = iFile ? EffectiveSaveOption() : ZMBITMAP_RAWDATA;
    BOOL allNamed = TRUE;
    for (int i = 0; i < m_Slots.Size(); ++i)
        allNamed = allNamed && m_Slots[i]->m_FileName.Length() > 0;
    // External files stand for the images when every slot has one; otherwise
    // the images are stored, and the named slots are loaded from their files.
    // No reader writes the image format here, and no original is included:
    // those options keep the images as raw data.
    if (option != ZMBITMAP_EXTERNAL || !allNamed) {
        ioChunk->WriteIdentifier(iIds.m_RawImages);
        WriteRawSlots(ioChunk, option == ZMBITMAP_EXTERNAL);
    }
    ioChunk->WriteIdentifier(iIds.m_FileNames);
    ioChunk->WriteInt(m_Slots.Size());
    for (int i = 0; i < m_Slots.Size(); ++i)
        ioChunk->WriteString(WithoutDirectory(m_Slots[i]->m_FileName.CStr()));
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
    if (iChunk->SeekIdentifier(iIds.m_RawImages))
        loaded = ReadRawSlots(iChunk);
    if (iChunk->SeekIdentifier(iIds.m_FileNames))
        ReadFileNames(iChunk);
    return loaded && !iChunk->HasReadError();
}

BOOL ZMBitmapData::ReadRawSlots(ZMStateChunk *iChunk) {
    const int count = iChunk->ReadInt();
    if (!IsCountValid(iChunk, count))
        return FALSE;
    ReleaseAllSlots();
    SetSlotCount(count);
    for (int i = 0; i < count; ++i) {
        YxImageDesc desc;
        if (!iChunk->ReadRawImageHeader(desc)) {
            if (iChunk->HasReadError())
                return FALSE;
            continue;
        }
        if (!CreateImage(desc.Width, desc.Height, 32, i))
            return FALSE;
        desc.Image = m_Slots[i]->m_Pixels;
        if (!iChunk->ReadRawImagePlanes(desc))
            return FALSE;
    }
    return TRUE;
}

void ZMBitmapData::ReadFileNames(ZMStateChunk *iChunk) {
    const int count = iChunk->ReadInt();
    if (!IsCountValid(iChunk, count))
        return;
    for (int i = 0; i < count && !iChunk->HasReadError(); ++i) {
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
