// The fonts in composition files: chunk 0x8002 (0x8001 the older form
// without character tables), and the rebuilding of loaded fonts.

#include "blocks/interface/ZMFontManager.h"

#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMFileLink.h"
#include "engine/core/ZMUtilities.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/persistence/file/ZMFile.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Writes the fonts whose textures belong in a file as one chunk, and turns such a chunk back into
// texture fonts. SaveData and ReadFont handle the fields in the same order, so a change to one
// needs the same change in the other. LoadData reads the entries into plain SavedFont records
// first and then matches them by name or adds new fonts. Adding a font sets m_RebuildAfterLoad, on
// which PostLoad later rebuilds the character tables.
constexpr DWORD kFontsChunk = 0x8002;
constexpr DWORD kOldFontsChunk = 0x8001;
constexpr int kTableWords = kFontTableBytes / 4;
constexpr int kMaxNameLength = 127;
// Name, grid and rectangle size words, their data, texture, flags, first character.
constexpr int kLeastEntryWords = 1 + 1 + 2 + 1 + 4 + 1 + 1 + 1;

// Both loops of SaveData go through this test, so the count written ahead of the entries agrees
// with their number. Without a file, a texture that is not dynamic qualifies.
BOOL SavesTexture(ZMTexture *iTexture, ZMFile *iFile) {
    return iTexture && (iTexture->GetObjectFlags() & ZM_OBJECT_DYNAMIC) != ZM_OBJECT_DYNAMIC &&
           (!iFile || iFile->IsObjectInFile(iTexture->GetID()));
}

// The data size is in bytes and the position in 4-byte words, so just the size is divided.
int RemainingWords(const ZMStateChunk &iChunk) {
    return iChunk.GetDataSize() / 4 - iChunk.GetCurrentPos();
}

struct SavedFont {
    std::string name;
    // Keeps a missing name apart from an empty one; LoadData passes null for the former.
    bool named = false;
    Yx2DVector grid;
    YxRect rect;
    ZM_ID texture = 0;
    ZMDWORD state = 0;
    int first = 0;
    bool hasTable = false;
    std::vector<ZMCharacterEntry> table;
};

// One saved font; false for a damaged entry.
bool ReadFont(ZMStateChunk &ioChunk, bool iCurrent, SavedFont &oFont) {
    char *name = nullptr;
    ioChunk.ReadString(&name);
    if (name) {
        oFont.named = true;
        oFont.name.assign(name, strnlen(name, kMaxNameLength));
        ZMDeleteString(name);
    }
    // Each buffer comes with its own size, and a size other than the expected one means a damaged
    // entry.
    if (ioChunk.ReadAndFillBuffer(&oFont.grid, sizeof(Yx2DVector)) != int(sizeof(Yx2DVector)) ||
        ioChunk.ReadAndFillBuffer(&oFont.rect, sizeof(YxRect)) != int(sizeof(YxRect)))
        return false;
    oFont.texture = ioChunk.ReadObjectID();
    const int flags = ioChunk.ReadInt();
    oFont.first = ioChunk.ReadInt();
    if (iCurrent) {
        oFont.state = ZMDWORD(flags) & (ZM_FONTSTATE_FIXED | ZM_FONTSTATE_MEASURED);
        // The writer adds a table exactly when this flag is set.
        oFont.hasTable = (flags & ZM_FONTSTATE_MEASURED) != 0;
    } else {
        // In the older form the word is a plain value, not a set of bits: 1 means fixed, while 3
        // gives 0.
        oFont.state = flags == 1 ? ZM_FONTSTATE_FIXED : 0;
    }
    if (oFont.hasTable) {
        // The table is stored without a size, so the room for it must be checked before reading.
        if (RemainingWords(ioChunk) < kTableWords)
            return false;
        oFont.table.resize(kFontCharacterCount);
        ioChunk.ReadAndFillBufferNoSizeDwords(kFontTableBytes, oFont.table.data());
    }
    return !ioChunk.HasReadError();
}

} // namespace

ZMStateChunk *ZMFontManager::SaveData(ZMFile *iFile) {
    int count = 0;
    for (ZMTextureFont *font : m_Fonts)
        count += SavesTexture(font->GetTexture(), iFile) ? 1 : 0;
    if (count == 0)
        return nullptr;
    ZMStateChunk *chunk = ZMCreateStateChunk(1, iFile);
    chunk->StartWrite();
    chunk->WriteIdentifier(kFontsChunk);
    chunk->WriteInt(count);
    for (ZMTextureFont *font : m_Fonts) {
        if (!SavesTexture(font->GetTexture(), iFile))
            continue;
        // The ready flag is not saved; LoadData sets it again when a table came with the font.
        const ZMDWORD state = font->m_State & (ZM_FONTSTATE_FIXED | ZM_FONTSTATE_MEASURED);
        chunk->WriteString(font->m_Name);
        chunk->WriteBuffer(sizeof(Yx2DVector), &font->m_Grid);
        chunk->WriteBuffer(sizeof(YxRect), &font->m_FontRect);
        chunk->WriteObjectID(font->m_Texture);
        chunk->WriteInt(int(state));
        chunk->WriteInt(font->m_FirstCharacter);
        if (state & ZM_FONTSTATE_MEASURED)
            chunk->WriteBufferNoSizeDwords(kFontTableBytes, font->m_Table);
    }
    chunk->CloseChunk();
    return chunk;
}

// The whole chunk is read before anything changes, so that a damaged chunk
// leaves the fonts as they were.
ZMERROR ZMFontManager::LoadData(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    iChunk->StartRead();
    bool current = true;
    if (!iChunk->SeekIdentifier(kFontsChunk)) {
        current = false;
        if (!iChunk->SeekIdentifier(kOldFontsChunk))
            return ZMERR_OK;
    }
    const int count = iChunk->ReadInt();
    // An entry takes at least 12 words, so 30 remaining words allow a count of 2. This also bounds
    // the allocation below.
    if (count < 0 || count > RemainingWords(*iChunk) / kLeastEntryWords)
        return ZMERR_INVALIDFILE;
    std::vector<SavedFont> saved(count);
    for (SavedFont &font : saved)
        if (!ReadFont(*iChunk, current, font))
            return ZMERR_INVALIDFILE;
    // Saved fonts are numbered from 1; entry 0 stays 0 and stands for no font.
    std::vector<int> indices(count + 1, 0);
    for (int i = 0; i < count; ++i) {
        const SavedFont &s = saved[i];
        const char *name = s.named ? s.name.c_str() : nullptr;
        ZMObject *object = ZMGetObject(m_Context, s.texture);
        ZMTexture *texture =
            ZMIsChildClassOf(object, ZMCID_TEXTURE) ? static_cast<ZMTexture *>(object) : nullptr;
        indices[i + 1] = GetFontIndex(name);
        // A font already known under the name is kept and the saved one dropped. An entry with
        // neither a known font nor a texture maps to 0.
        if (indices[i + 1] || !texture)
            continue;
        ZMTextureFont *font = NewFont(name);
        font->m_Grid = s.grid;
        font->m_FontRect = s.rect;
        font->m_FirstCharacter = s.first;
        font->m_Texture = texture->GetID();
        font->m_TextureSize = Yx2DVector(float(texture->GetBitmapData().GetWidth()),
                                         float(texture->GetBitmapData().GetHeight()));
        font->m_State = s.state;
        if (s.hasTable) {
            std::memcpy(font->m_Table, s.table.data(), kFontTableBytes);
            font->m_State |= ZM_FONTSTATE_READY;
        }
        indices[i + 1] = AddFont(font);
        m_RebuildAfterLoad = TRUE;
    }
    ZMFileRemapParameterValues(iFile, ZM_FONTMANAGER_GUID, indices.data(), count + 1);
    return ZMERR_OK;
}

ZMERROR ZMFontManager::PostLoad() {
    if (!m_RebuildAfterLoad)
        return ZMERR_OK;
    // The rebuild covers all fonts of the manager, including those present before the load.
    for (ZMTextureFont *font : m_Fonts)
        font->BuildCharacterTable();
    m_RebuildAfterLoad = FALSE;
    return ZMERR_OK;
}
