/*
 * Keeps one 32-bit value per cell of an owner grid and copies, saves and loads those values. Cell
 * access goes through CellIndex, which checks the position against the owner's present size and
 * the number of values held. Arrays are exchanged through ReplaceValues, which keeps pointer,
 * count and display flag in step. The owner is a plain pointer to a grid that can change size by
 * itself, so copying, saving and loading compare sizes with OwnerCellCount before they use stored
 * values.
 */
#include "render/entities/ZMLayer.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/persistence/ZMStateChunk.h"
#include "foundation/math/YxColor.h"
#include "render/engine/ZMRenderChunks.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMGrid.h"
#include "render/entities/ZMGridManager.h"

#include <cstring>

namespace {

// The bit CopyFrom tests: without it a copied layer takes the owner and settings, but its cells
// are 0.
constexpr ZMDWORD kLayerData = 1;
const char *const kOptionName = "Layer Data";
constexpr DWORD kChunkLayer = 0x10;
// Without a file, Save writes the layer section only when the caller passes this bit; with a file
// it needs no bit.
constexpr ZMDWORD kSaveFlagLayer = 0x10;
// The version of the type description a file carries.
constexpr int kTypeDescriptionVersion = 3;
// The type GUID of files of the second version.
constexpr ZMGUID kSecondVersionTypeGuid(0x5a5716fd, 0x44e276d7);
// Owner, type, format, flags, values, display flag.
constexpr int kLayerSize = 24;

ZMGrid *AsGrid(ZMObject *iObject) {
    return ZMIsChildClassOf(iObject, ZMCID_GRID) ? static_cast<ZMGrid *>(iObject) : nullptr;
}

// The trailing parentheses zero the elements. A count of 0 or less gives null, so callers test the
// pointer before copying into it.
ZMSquare *Zeros(int iCount) {
    return iCount > 0 ? new ZMSquare[iCount]() : nullptr;
}

} // namespace

ZM_DEFINE_CLASS(ZMLayer, ZMCID_LAYER, "Grid Layer");

void ZMLayer::Register() {
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_GRID);
    ZMClassRegisterDefaultOptions(m_ClassID, ZM_CLASS_NONAMECHECK);
    ZMClassRegisterDefaultDependencies(m_ClassID, kLayerData, ZM_DEPENDENCIES_COPY);
}

const char *ZMLayer::GetDependencies(int iOption, int iMode) {
    return iOption == 0 && GetDependenciesCount(iMode) > 0 ? kOptionName : nullptr;
}

int ZMLayer::GetDependenciesCount(int iMode) {
    return iMode == ZM_DEPENDENCIES_COPY ? 1 : 0;
}

ZMLayer::ZMLayer(ZMContext *iContext, const char *iName) : ZMObject(iContext, iName) {}

ZMLayer::~ZMLayer() {
    delete[] m_Values;
}

int ZMLayer::OwnerCellCount() const {
    return m_Owner ? m_Owner->GetWidth() * m_Owner->GetLength() : 0;
}

int ZMLayer::CellIndex(int iX, int iY) const {
    if (!m_Owner || iX < 0 || iY < 0 || iX >= m_Owner->GetWidth() || iY >= m_Owner->GetLength())
        return -1;
    // The owner may have been resized since the values were made.
    const int index = iX + iY * m_Owner->GetWidth();
    // With 16 values made for a 4 x 4 owner that is now 8 x 8, cell (7, 1) gives 7 + 8 = 15 and is
    // still served, while (1, 2) gives 17 and is refused.
    return index < m_ValueCount ? index : -1;
}

// The layer owns iValues afterwards. Handing back the array already held frees nothing, so values
// edited in place through GetSquareArray can be set again. Null forces the count to 0, which makes
// CellIndex refuse every cell.
void ZMLayer::ReplaceValues(ZMSquare *iValues, int iCount) {
    if (iValues != m_Values)
        delete[] m_Values;
    m_Values = iValues;
    m_ValueCount = iValues ? iCount : 0;
    m_DisplayUpToDate = 0;
}

void ZMLayer::SetValue(int iX, int iY, void *iValue) {
    SetValue2(iX, iY, iValue);
}

void ZMLayer::GetValue(int iX, int iY, void *oValue) {
    GetValue2(iX, iY, oValue);
}

BOOL ZMLayer::SetValue2(int iX, int iY, void *iValue) {
    const int index = CellIndex(iX, iY);
    if (index < 0 || !iValue)
        return FALSE;
    memcpy(&m_Values[index], iValue, sizeof(ZMSquare));
    m_DisplayUpToDate = 0;
    return TRUE;
}

BOOL ZMLayer::GetValue2(int iX, int iY, void *oValue) {
    const int index = CellIndex(iX, iY);
    // The index is tested before the array is touched, as m_Values may be null when it is -1.
    const ZMSquare value = index < 0 ? 0 : m_Values[index];
    if (oValue)
        memcpy(oValue, &value, sizeof(ZMSquare));
    return index >= 0;
}

void ZMLayer::SetSquareArray(ZMSquare *iValues) {
    ReplaceValues(iValues, OwnerCellCount());
}

void ZMLayer::SetVisible(BOOL iVisible) {
    m_Flags = iVisible ? m_Flags | kVisible : m_Flags & ~kVisible;
}

void ZMLayer::InitOwner(ZM_ID iOwner) {
    m_Owner = AsGrid(ZMGetObject(iOwner));
    // The old array is freed before the new one is made, so the two do not take up memory
    // together.
    ReplaceValues(nullptr, 0);
    const int count = OwnerCellCount();
    ReplaceValues(Zeros(count), count);
}

void ZMLayer::SetOwner(ZM_ID iOwner) {
    // The array keeps its old count, so after a change to a grid of another size CellIndex still
    // stays inside it.
    m_Owner = AsGrid(ZMGetObject(iOwner));
}

ZM_ID ZMLayer::GetOwner() const {
    return m_Owner ? m_Owner->GetID() : 0;
}

void ZMLayer::CheckPreDeletion() {
    ZMObject::CheckPreDeletion();
    if (m_Owner && (m_Owner->GetObjectFlags() & ZM_OBJECT_TOBEDELETED))
        m_Owner = nullptr;
}

int ZMLayer::GetMemoryOccupation() {
    return ZMObject::GetMemoryOccupation() + kLayerSize;
}

ZMERROR ZMLayer::RemapDependencies(ZMDependencyContext &iContext) {
    ZMERROR result = ZMObject::RemapDependencies(iContext);
    if (result != ZMERR_OK)
        return result;
    m_Owner = AsGrid(iContext.Remap(m_Owner));
    return ZMERR_OK;
}

ZMERROR ZMLayer::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZMObject::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK)
        return result;
    if (!ZMIsChildClassOf(iSource, ZMCID_LAYER))
        return ZMERR_INVALIDPARAMETER;
    const ZMLayer *source = static_cast<ZMLayer *>(iSource);
    m_Owner = source->m_Owner;
    m_Type = source->m_Type;
    m_Format = source->m_Format;
    m_Flags = source->m_Flags;
    // The count is taken after m_Owner is set, because OwnerCellCount reads it. The copy gets an
    // array of its own, zeros unless the data option is on and the source holds exactly that many
    // values, 100 for a 10 x 10 owner.
    const int count = OwnerCellCount();
    ZMSquare *values = Zeros(count);
    if (values && (iContext.GetClassDependencies(ZMCID_LAYER) & kLayerData) && source->m_ValueCount == count)
        memcpy(values, source->m_Values, count * sizeof(ZMSquare));
    ReplaceValues(values, count);
    return ZMERR_OK;
}

ZMStateChunk *ZMLayer::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMGridManagerBase *manager = ZMGetGridManager(m_Context);
    ZMStateChunk *base = ZMObject::Save(iFile, iFlags);
    if (!manager) {
        // The parent's state has already been made, so it is deleted before null is returned.
        ZMDeleteStateChunk(base);
        return nullptr;
    }
    ZMStateChunk *chunk = ZMWrapStateChunk(base, m_ClassID, iFile, FALSE);
    if (!chunk)
        return nullptr;
    if (iFile || (iFlags & kSaveFlagLayer)) {
        chunk->WriteIdentifier(kChunkLayer);
        chunk->WriteObject(m_Owner);
        // Only a state without a file holds the type number; a file gets the type's colour and
        // GUID instead. Load reads the words in this same order, so both must change together.
        if (!iFile)
            chunk->WriteInt(m_Type);
        chunk->WriteInt(m_Format);
        if (iFile) {
            YxColor color;
            manager->GetLayerTypeColor(m_Type, &color);
            chunk->WriteInt(kTypeDescriptionVersion);
            chunk->WriteDword(color.GetRGBA());
            chunk->WriteGuid(manager->GetLayerTypeGuid(m_Type));
        }
        chunk->WriteInt(static_cast<int>(m_Flags));
        if (m_Format == ZMGRID_LAYER_FORMAT_NORMAL && m_Owner) {
            // Always the owner's size, whatever the values were made for.
            const int count = OwnerCellCount();
            // When the count no longer fits, a temporary array of zeros is written, so the buffer
            // has the length Load expects for this owner. Only that temporary is freed below.
            ZMSquare *values = m_ValueCount == count ? m_Values : Zeros(count);
            chunk->WriteBufferDwords(count * static_cast<int>(sizeof(ZMSquare)), values);
            if (values != m_Values)
                delete[] values;
        }
    }
    if (ZMLayerTypeSaveNumbering *numbering = iFile ? ZMGetLayerTypeSaveNumbering(m_Context) : nullptr)
        numbering->UseTypeInSavedFile(m_Type);
    chunk->CloseChunk();
    return chunk;
}

ZMERROR ZMLayer::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    ZMObject::Load(iChunk, iFile);
    if (!iChunk->SeekIdentifier(kChunkLayer))
        return ZMERR_OK;
    ZMGridManagerBase *manager = ZMGetGridManager(m_Context);
    if (!manager)
        return ZMERR_NOTFOUND;
    // The type is found by the layer's name, not by a stored number; 0 means no type has that name
    // yet.
    m_Type = manager->GetLayerTypeFromName(GetName());
    if (m_Type == 0)
        m_Type = manager->RegisterLayerType(GetName());
    m_Owner = AsGrid(iChunk->ReadObject(m_Context));
    // Skips the type number so that the next read is the format.
    if (!iFile)
        iChunk->ReadInt();
    m_Format = iChunk->ReadInt();
    // Without a file this word is the flags, with one the version of the type description. Version
    // 1 holds a colour, version 2 adds the flags, version 3 puts a GUID before the flags. At 0 or
    // below, m_Flags keeps its value.
    const int description = iChunk->ReadInt();
    if (!iFile) {
        m_Flags = static_cast<ZMDWORD>(description);
    } else if (description > 0) {
        const YxColor color(iChunk->ReadDword());
        manager->SetLayerTypeColor(m_Type, &color);
        if (description < 2) {
            m_Flags = kVisible;
        } else {
            // ReadGuid must not run for version 2, where the next word is already the flags.
            manager->SetLayerTypeGuid(m_Type, description == 2 ? kSecondVersionTypeGuid : iChunk->ReadGuid());
            m_Flags = static_cast<ZMDWORD>(iChunk->ReadInt());
        }
    }
    // Done before the early return, so a layer without owner or of another format ends up with no
    // values.
    ReplaceValues(nullptr, 0);
    if (m_Format != ZMGRID_LAYER_FORMAT_NORMAL || !m_Owner)
        return ZMERR_OK;
    // Values of another size than the owner's are refused: the cells stay 0.
    const int count = OwnerCellCount();
    void *buffer = nullptr;
    const int size = iChunk->ReadBuffer(&buffer);
    ZMSquare *values = Zeros(count);
    // A 4 x 4 owner takes a buffer of exactly 64 bytes.
    if (values && buffer && size == count * static_cast<int>(sizeof(ZMSquare)))
        memcpy(values, buffer, size);
    delete[] static_cast<BYTE *>(buffer);
    ReplaceValues(values, count);
    return ZMERR_OK;
}
