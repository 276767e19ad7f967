// The texture's state chunk in the present and the older layouts.
#include "engine/core/ZMBitmapProperties.h"
#include "engine/persistence/ZMStateChunk.h"
#include "render/engine/ZMRenderChunks.h"
#include "render/engine/ZMTexture.h"

namespace {

// Save and both m_Bitmap.Load calls pass these same five identifiers. A changed value would no
// longer match the sections of chunks already written.
const ZMBitmapDataIdentifiers kBitmapIds = {0x1000, 0x100000, 0x20000, 0x10000, 0x4000};
constexpr DWORD kChunkCaching = 0x800000;
constexpr DWORD kChunkPickThreshold = 0x200000;
constexpr DWORD kChunkState = 0xFFF000;
constexpr DWORD kChunkOlderState = 0x2FF000;
// Read in two ways: below data version 5 the section holds one word of save options, from then on
// a whole ZMBitmapProperties record.
constexpr DWORD kChunkSaveFormat = 0x80000;
constexpr DWORD kChunkUserLevels = 0x400000;
// Before data version 5 each setting had a section of its own.
constexpr BYTE kStateBlockVersion = 5;
constexpr BYTE kDataVersion = 7;
constexpr DWORD kChunkOlderTransparency = 0x8000;
constexpr DWORD kChunkOlderSlot = 0x2000;
constexpr DWORD kChunkOlderMipmaps = 0x40000;
// The image description of those chunks: 13 words, of which the last two
// were the colour map and pixel addresses of the writer.
constexpr int kOlderDescWords = 13;

// The first word of the state block.
constexpr DWORD kMipmapMask = 0xFF;
// These bits sit above the mipmap count and below the save options. One mipmap level, transparency
// and save option 2 give 0x00020101.
constexpr DWORD kTransparentBit = 0x100;
constexpr DWORD kDesiredFormatBit = 0x200;
constexpr DWORD kCubeMapBit = 0x400;
constexpr DWORD kVolumeMapBit = 0x800;
constexpr int kSaveOptionsShift = 16;
// Block sizes in bytes, the flags word included. 16 holds flags, colour, slot and format; 12 and 8
// leave some of these out, and LoadStateBlock works out which.
constexpr int kFullBlock = 16;
constexpr int kThreeWordBlock = 12;
constexpr int kTwoWordBlock = 8;

constexpr ZMDWORD kSaveFlagsMask = 0xFFF000;

// Formats beyond the table are stored by writers this one does not know.
YX_PIXELFORMAT CheckedFormat(DWORD iFormat) {
    // The test is made on the unsigned word before the cast, so a value such as 0xFFFFFFFF also
    // ends up as _16_ARGB1555.
    return iFormat >= YX_PIXELFORMAT_COUNT ? _16_ARGB1555 : YX_PIXELFORMAT(iFormat);
}

YX_PIXELFORMAT ReadOlderDescFormat(ZMStateChunk *iChunk) {
    DWORD words[kOlderDescWords];
    // All 13 words are read in one go, though only words 1 to 9 are used; the others are read just
    // to move past them.
    for (DWORD &word : words)
        word = iChunk->ReadDword();
    YxImageDesc desc;
    desc.Flags = words[1];
    desc.Width = int(words[2]);
    desc.Height = int(words[3]);
    desc.BytesPerLine = int(words[4]);
    desc.BitsPerPixel = int(words[5]);
    desc.RedMask = words[6];
    desc.GreenMask = words[7];
    desc.BlueMask = words[8];
    desc.AlphaMask = words[9];
    return YxImageDescToPixelFormat(desc);
}

} // namespace

// Writes 8 to 16 bytes: flags and colour, then the slot when there are at least two, then the
// desired format when there is one. Twelve bytes can therefore end in a slot or in a format, and
// only kDesiredFormatBit tells LoadStateBlock which. The order of the words must stay as it is.
void ZMTexture::SaveStateBlock(ZMStateChunk *iChunk) {
    const YX_PIXELFORMAT desired = m_Bitmap.GetDesiredVideoFormat();
    const BOOL manySlots = m_Bitmap.GetSlotCount() >= 2;
    DWORD flags = DWORD(m_MipmapCount) & kMipmapMask;
    flags |= m_Bitmap.IsTransparent() ? kTransparentBit : 0;
    flags |= desired != UNKNOWN_PF ? kDesiredFormatBit : 0;
    flags |= m_Bitmap.IsCubeMap() ? kCubeMapBit : 0;
    flags |= m_Bitmap.IsVolumeMap() ? kVolumeMapBit : 0;
    flags |= (DWORD(m_Bitmap.GetSaveOptions()) & 0xFF) << kSaveOptionsShift;
    iChunk->WriteIdentifier(kChunkState);
    iChunk->WriteDword(flags);
    iChunk->WriteDword(m_Bitmap.GetTransparentColor());
    if (manySlots)
        iChunk->WriteInt(m_Bitmap.GetCurrentSlot());
    if (desired != UNKNOWN_PF)
        iChunk->WriteDword(desired);
}

ZMStateChunk *ZMTexture::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *base = ZMBeObject::Save(iFile, iFlags);
    // With neither a file nor a texture bit in the flags, the caller gets the base object's chunk
    // alone, without any texture section.
    if (!iFile && !(iFlags & kSaveFlagsMask))
        return base;
    ZMStateChunk *chunk = ZMWrapStateChunk(base, m_ClassID, iFile, FALSE);
    if (!chunk)
        return nullptr;
    chunk->SetDataVersion(kDataVersion);
    m_Bitmap.Save(chunk, iFile, kBitmapIds);
    // A procedural texture gets no caching section, and Load leaves the caching as it is when the
    // section is missing. The pick threshold works the same way for zero.
    if (m_Bitmap.GetSystemCaching() != ZMBITMAP_PROCEDURAL) {
        chunk->WriteIdentifier(kChunkCaching);
        chunk->WriteDword(m_Bitmap.GetSystemCaching());
    }
    if (m_Bitmap.GetPickThreshold() != 0) {
        chunk->WriteIdentifier(kChunkPickThreshold);
        chunk->WriteInt(m_Bitmap.GetPickThreshold());
    }
    SaveStateBlock(chunk);
    if (const ZMBitmapProperties *format = m_Bitmap.GetSaveFormat()) {
        chunk->WriteIdentifier(kChunkSaveFormat);
        chunk->WriteBuffer(format->m_Size, format);
    }
    if (m_UserLevels) {
        // The count comes first, then the images in the order of the array. LoadUserLevels
        // compares the count before it reads any image.
        chunk->WriteIdentifier(kChunkUserLevels);
        chunk->WriteInt(m_UserLevels->Size());
        for (int i = 0; i < m_UserLevels->Size(); ++i)
            chunk->WriteRawImage(*(*m_UserLevels)[i]);
    }
    return ZMFinishStateChunk(chunk, GetClassID() == m_ClassID);
}

// The rest of the block depends on its size: writers left out the current
// slot of a single image and the desired format when there was none.
// Returns the current slot stored, -1 for none.
int ZMTexture::LoadStateBlock(ZMStateChunk *iChunk, int iSize) {
    // The flags must be read first, since kDesiredFormatBit decides what the later words of the
    // shorter blocks mean.
    const DWORD flags = iChunk->ReadDword();
    SetStoredSaveOptions((flags >> kSaveOptionsShift) & 0xFF);
    UseMipmap(int(flags & kMipmapMask));
    DWORD maps = flags & kCubeMapBit ? DWORD(ZMBITMAPDATA_CUBEMAP) : 0;
    maps |= flags & kVolumeMapBit ? DWORD(ZMBITMAPDATA_VOLUMEMAP) : 0;
    // Both map flags are cleared before the stored ones are set, so a texture loaded over an
    // earlier state does not stay a cube or volume map.
    m_Bitmap.ModifyFlags(0, ZMBITMAPDATA_CUBEMAP | ZMBITMAPDATA_VOLUMEMAP);
    m_Bitmap.ModifyFlags(maps, 0);
    m_Bitmap.SetTransparent((flags & kTransparentBit) != 0);
    const BOOL desiredStored = (flags & kDesiredFormatBit) != 0;
    int slot = -1;
    if (iSize >= kFullBlock) {
        m_Bitmap.SetTransparentColor(iChunk->ReadDword());
        slot = iChunk->ReadInt();
        SetDesiredFormats(CheckedFormat(iChunk->ReadDword()));
    } else if (iSize >= kThreeWordBlock) {
        // Twelve bytes: the third word is the format if the flag says one was stored, otherwise
        // the slot. Flags of 0x200 lead to the format, flags of 0 to the slot.
        m_Bitmap.SetTransparentColor(iChunk->ReadDword());
        if (desiredStored)
            SetDesiredFormats(CheckedFormat(iChunk->ReadDword()));
        else
            slot = iChunk->ReadInt();
    } else if (iSize >= kTwoWordBlock) {
        // Eight bytes leave one word after the flags. It is the format if flagged, else the colour
        // for a bitmap with fewer than two slots, else the current slot.
        if (desiredStored)
            SetDesiredFormats(CheckedFormat(iChunk->ReadDword()));
        else if (m_Bitmap.GetSlotCount() < 2)
            m_Bitmap.SetTransparentColor(iChunk->ReadDword());
        else
            slot = iChunk->ReadInt();
    }
    return slot;
}

// A record is copied as long as its first word says: that must fit in what
// the chunk held.
void ZMTexture::LoadSaveFormat(ZMStateChunk *iChunk) {
    void *buffer = nullptr;
    const int size = iChunk->ReadBuffer(&buffer);
    const BYTE *bytes = static_cast<const BYTE *>(buffer);
    // The buffer must hold at least one int before its first word can be read as the claimed size.
    if (bytes && size >= int(sizeof(int))) {
        const int claimed = *reinterpret_cast<const int *>(bytes);
        // With 40 bytes read, a record claiming 64 is refused, since copying it would run past the
        // buffer. The upper limit applies even when the buffer is long enough.
        if (claimed >= 1 && claimed <= size && claimed <= ZM_BITMAPPROPERTIES_MAXSIZE)
            m_Bitmap.SetSaveFormat(reinterpret_cast<const ZMBitmapProperties *>(bytes));
    }
    // Reached whether or not the record was accepted. Deleting a null pointer does nothing, so no
    // test is needed.
    delete[] static_cast<BYTE *>(buffer);
}

void ZMTexture::LoadUserLevels(ZMStateChunk *iChunk) {
    const int count = iChunk->ReadInt();
    FreeUserLevels();
    // The levels are set up again here and the stored count must equal theirs. Otherwise the
    // stored images are left unread and the new levels stay.
    if (!SetUserMipMapMode(TRUE) || !m_UserLevels || count != m_UserLevels->Size())
        return;
    for (int i = 0; i < count && !iChunk->HasReadError(); ++i) {
        YxImageDesc *level = (*m_UserLevels)[i];
        YxImageDesc stored;
        if (!iChunk->ReadRawImageHeader(stored))
            continue;
        // The planes are read straight into the level's own memory, so a 128x128 image must not go
        // into a 64x64 level. The first mismatch ends the loading; levels read before it are kept.
        if (stored.Width != level->Width || stored.Height != level->Height)
            return;
        // The closing parentheses zero the memory, so a level whose planes cannot be read in full
        // does not show random bytes.
        if (!level->Image)
            level->Image = new BYTE[size_t(level->BytesPerLine) * size_t(level->Height)]();
        stored.Image = level->Image;
        iChunk->ReadRawImagePlanes(stored);
    }
}

// Takes chunks with a data version below 5. The bitmap is loaded first because the current slot
// chosen further down refers to its images.
void ZMTexture::LoadOlderLayout(ZMStateChunk *iChunk) {
    m_Bitmap.Load(iChunk, iChunk->GetFile(), kBitmapIds);
    if (iChunk->SeekIdentifier(kChunkOlderTransparency)) {
        m_Bitmap.SetTransparentColor(iChunk->ReadDword());
        m_Bitmap.SetTransparent(iChunk->ReadDword() != 0);
    }
    if (iChunk->SeekIdentifier(kChunkOlderSlot))
        m_Bitmap.SetCurrentSlot(iChunk->ReadInt());
    const int mipmapBytes = iChunk->SeekIdentifierAndReturnSize(kChunkOlderMipmaps);
    // Four bytes hold only the mipmap count. A longer section goes on with the image description:
    // 4 + 13 * 4 = 56 bytes.
    if (mipmapBytes >= 4) {
        UseMipmap(iChunk->ReadInt());
        if (mipmapBytes > 4)
            SetDesiredFormats(CheckedFormat(ReadOlderDescFormat(iChunk)));
    }
    if (iChunk->SeekIdentifier(kChunkSaveFormat))
        SetStoredSaveOptions(iChunk->ReadDword());
}

// What the file says, unless it names no option: then the one the texture has.
void ZMTexture::SetStoredSaveOptions(DWORD iStored) {
    m_Bitmap.SetSaveOptions(
        ZM_BITMAP_SAVEOPTIONS(ZMStoredChoice(this, "save option", iStored, ZMBITMAP_RAWDATA,
                                             ZMBITMAP_INCLUDEORIGINAL, m_Bitmap.GetSaveOptions())));
}

ZMERROR ZMTexture::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    ZMBeObject::Load(iChunk, iFile);
    if (iChunk->SeekIdentifier(kChunkCaching))
        m_Bitmap.SetSystemCaching(ZM_BITMAP_SYSTEMCACHING(
            ZMStoredChoice(this, "system caching", iChunk->ReadDword(), ZMBITMAP_PROCEDURAL, ZMBITMAP_DISCARD,
                           m_Bitmap.GetSystemCaching())));
    // The device copy shows the old images. Once it is gone, the next EnsureVideoMemory makes one
    // from what is loaded here.
    FreeVideoMemory();
    if (iChunk->GetDataVersion() < kStateBlockVersion) {
        LoadOlderLayout(iChunk);
        return ZMERR_OK;
    }
    int slot = -1;
    // The present identifier is tried first, then the older one. If neither is found, or the block
    // is empty, the texture keeps its settings and slot stays -1.
    int size = iChunk->SeekIdentifierAndReturnSize(kChunkState);
    if (size < 0)
        size = iChunk->SeekIdentifierAndReturnSize(kChunkOlderState);
    if (size > 0)
        slot = LoadStateBlock(iChunk, size);
    m_Bitmap.Load(iChunk, iFile, kBitmapIds);
    // The slot was read before the bitmap but is set only now, when the images it counts have been
    // loaded.
    if (slot >= 0)
        m_Bitmap.SetCurrentSlot(slot);
    if (iChunk->SeekIdentifier(kChunkUserLevels))
        LoadUserLevels(iChunk);
    if (iChunk->SeekIdentifier(kChunkPickThreshold))
        m_Bitmap.SetPickThreshold(iChunk->ReadInt());
    if (iChunk->SeekIdentifier(kChunkSaveFormat))
        LoadSaveFormat(iChunk);
    return ZMERR_OK;
}
