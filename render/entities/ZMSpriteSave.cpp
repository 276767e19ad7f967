// The sprite's state chunk: its images, caching and formats, colour key,
// current slot, save options and render options after the 2D entity's part.
#include "engine/core/ZMBitmapProperties.h"
#include "engine/core/ZMContext.h"
#include "engine/persistence/ZMStateChunk.h"
#include "render/engine/ZMRenderChunks.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMSprite.h"

#include <cstring>
#include <vector>

namespace {

constexpr ZMBitmapDataIdentifiers kImageIds = {0x200000, 0x10000000, 0x800000, 0x400000, 0x40000};
constexpr ZMDWORD kChunkCaching = 0x80000000;
constexpr ZMDWORD kChunkVideoFormat = 0x40000000;
constexpr ZMDWORD kChunkColorKey = 0x20000;
constexpr ZMDWORD kChunkCurrentSlot = 0x10000;
constexpr ZMDWORD kChunkSaveFormat = 0x20000000;
constexpr ZMDWORD kChunkRenderOptions = 0x80800000;
// The images of another sprite stand for this one's.
constexpr ZMDWORD kChunkImagesOf = 0x80000;
// Options bits that no setter but SetRenderOptions changes, with the switches.
constexpr ZMDWORD kNonDefaultOptions = 0xF00F;
constexpr ZMDWORD kDefaultModulateColor = 0xFFFFFFFF;
constexpr ZMDWORD kDefaultOptions = 0x00060550;
// Save formats are read from data of later versions only.
constexpr BYTE kSaveFormatVersion = 6;

} // namespace

ZMStateChunk *ZMSprite::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *base = ZM2dEntity::Save(iFile, iFlags);
    ZMStateChunk *chunk = ZMCreateStateChunk(m_ClassID, iFile);
    if (!chunk) {
        ZMDeleteStateChunk(base);
        return nullptr;
    }
    chunk->StartWrite();
    chunk->AddChunkAndDelete(base);
    const BOOL key = iFile || (iFlags & kChunkColorKey);
    const BOOL slot = iFile || (iFlags & kChunkCurrentSlot);
    if (iFile) {
        m_Bitmap.Save(chunk, iFile, kImageIds);
        if (GetSystemCaching() != ZMBITMAP_PROCEDURAL) {
            chunk->WriteIdentifier(kChunkCaching);
            chunk->WriteDword(GetSystemCaching());
        }
        chunk->WriteIdentifier(kChunkVideoFormat);
        chunk->WriteDword(GetDesiredVideoFormat());
    }
    if (key) {
        chunk->WriteIdentifier(kChunkColorKey);
        chunk->WriteDword(GetTransparentColor());
        chunk->WriteDword(IsTransparent() ? 1 : 0);
    }
    if (slot) {
        chunk->WriteIdentifier(kChunkCurrentSlot);
        chunk->WriteInt(GetCurrentSlot());
    }
    if (iFile) {
        chunk->WriteIdentifier(kChunkSaveFormat);
        chunk->WriteDword(GetSaveOptions());
        const ZMBitmapProperties *format = GetSaveFormat();
        chunk->WriteBuffer(format ? format->m_Size : 0, format);
        if (m_RenderOptions[1] & kNonDefaultOptions) {
            chunk->WriteIdentifier(kChunkRenderOptions);
            chunk->WriteDword(m_RenderOptions[0]);
            chunk->WriteDword(m_RenderOptions[1]);
        }
    }
    if (GetClassID() == m_ClassID)
        chunk->CloseChunk();
    else
        chunk->UpdateDataSize();
    return chunk;
}

void ZMSprite::LoadKeyAndSlot(ZMStateChunk *iChunk) {
    if (iChunk->SeekIdentifier(kChunkColorKey)) {
        SetTransparentColor(iChunk->ReadDword());
        SetTransparent(iChunk->ReadDword() != 0);
    }
    if (iChunk->SeekIdentifier(kChunkCurrentSlot))
        SetCurrentSlot(iChunk->ReadInt());
}

// The record comes from the file: its size field must lie within what was
// read and cover the common part, and its data pointer means nothing here.
void ZMSprite::LoadSaveFormat(ZMStateChunk *iChunk) {
    SetSaveOptions(
        ZM_BITMAP_SAVEOPTIONS(ZMStoredChoice(this, "save option", iChunk->ReadDword(), ZMBITMAP_RAWDATA,
                                             ZMBITMAP_INCLUDEORIGINAL, GetSaveOptions())));
    void *buffer = nullptr;
    const int size = iChunk->ReadBuffer(&buffer);
    std::vector<BYTE> bytes;
    if (buffer && size > 0)
        bytes.assign(static_cast<BYTE *>(buffer), static_cast<BYTE *>(buffer) + size);
    delete[] static_cast<BYTE *>(buffer);
    if (iChunk->GetDataVersion() <= kSaveFormatVersion || bytes.size() < sizeof(ZMBitmapProperties))
        return;
    ZMBitmapProperties format;
    memcpy(static_cast<void *>(&format), bytes.data(), sizeof(format));
    if (format.m_Size < int(sizeof(ZMBitmapProperties)) || format.m_Size > size)
        return;
    bytes.resize(size_t(format.m_Size));
    format.m_Data = nullptr;
    memcpy(bytes.data(), static_cast<const void *>(&format), sizeof(format));
    SetSaveFormat(reinterpret_cast<const ZMBitmapProperties *>(bytes.data()));
}

void ZMSprite::LoadFileSections(ZMStateChunk *iChunk, ZMFile *iFile) {
    YxRect source;
    GetSourceRect(source);
    if (iChunk->SeekIdentifier(kChunkCaching))
        SetSystemCaching(ZM_BITMAP_SYSTEMCACHING(ZMStoredChoice(this, "system caching", iChunk->ReadDword(),
                                                                ZMBITMAP_PROCEDURAL, ZMBITMAP_DISCARD,
                                                                GetSystemCaching())));
    m_Bitmap.Load(iChunk, iFile, kImageIds);
    SetSourceRect(source);
    LoadKeyAndSlot(iChunk);
    if (iChunk->SeekIdentifier(kChunkVideoFormat))
        SetDesiredVideoFormat(
            YX_PIXELFORMAT(ZMStoredChoice(this, "video format", iChunk->ReadDword(), UNKNOWN_PF,
                                          YX_PIXELFORMAT_COUNT - 1, GetDesiredVideoFormat())));
    if (iChunk->SeekIdentifier(kChunkRenderOptions)) {
        m_RenderOptions[0] = iChunk->ReadDword();
        m_RenderOptions[1] = iChunk->ReadDword();
    } else {
        m_RenderOptions[0] = kDefaultModulateColor;
        m_RenderOptions[1] = kDefaultOptions;
    }
    if (iChunk->SeekIdentifier(kChunkSaveFormat))
        LoadSaveFormat(iChunk);
}

ZMERROR ZMSprite::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    const ZMERROR result = ZM2dEntity::Load(iChunk, iFile);
    if (result != ZMERR_OK)
        return result;
    const BOOL imagesOf = iChunk->SeekIdentifier(kChunkImagesOf);
    ZMObject *other = imagesOf ? iChunk->ReadObject(m_Context) : nullptr;
    if (!iFile)
        LoadKeyAndSlot(iChunk);
    else if (!imagesOf)
        LoadFileSections(iChunk, iFile);
    if (imagesOf && ZMIsChildClassOf(other, ZMCID_SPRITE))
        CopyImagesFrom(static_cast<ZMSprite *>(other));
    // The video copy is made in the format the system copy is kept in; a
    // system copy kept as 32-bit ARGB leaves the loaded format alone, which
    // the stored format would otherwise replace with its starting value.
    if (m_Bitmap.KeepsStoredFormat() && m_Bitmap.GetStoredFormat() != UNKNOWN_PF)
        SetDesiredVideoFormat(m_Bitmap.GetStoredFormat());
    return ZMERR_OK;
}
