// The 2D entity's state chunk and the steps around saving and loading.
#include "engine/core/ZMContext.h"
#include "engine/core/ZMFileLink.h"
#include "engine/core/ZMRenderContext.h"
#include "engine/persistence/ZMStateChunk.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZM2dEntity.h"

namespace {

// The value is the OR of the five older section identifiers below: 0x1000, 0x2000, 0x4000, 0x8000
// and 0x100000. One section now holds what those five held separately.
constexpr ZMDWORD kChunkFlags = 0x10f000;
constexpr ZMDWORD kChunkMaterial = 0x200000;
// Sections of data older than version 5.
constexpr ZMDWORD kChunkOldFlags = 0x4000;
constexpr ZMDWORD kChunkOldPosition = 0x8000;
constexpr ZMDWORD kChunkOldSize = 0x2000;
constexpr ZMDWORD kChunkOldSourceRect = 0x1000;
constexpr ZMDWORD kChunkOldZOrder = 0x100000;
constexpr BYTE kCurrentLayoutVersion = 5;

// Save flags that bring the material and the children along.
constexpr ZMDWORD kSaveMaterial = 0x200000;
constexpr ZMDWORD kSaveChildren = 0x400000;

// The saved-data bits that say what follows the rectangle.
constexpr ZMDWORD kSavedSourceRect = ZM_2DENTITY_RESERVED0;
constexpr ZMDWORD kSavedZOrder = ZM_2DENTITY_RESERVED1;
constexpr ZMDWORD kSavedParent = ZM_2DENTITY_RESERVED2;
constexpr ZMDWORD kSavedBits = kSavedSourceRect | kSavedZOrder | kSavedParent;
// Loading drops these bits. The saved bits describe the file layout, not the entity, and a kept
// update bit would make the next extents update overwrite the loaded homogeneous rectangle from
// the pixel one.
constexpr ZMDWORD kNotLoadedBits = kSavedBits | ZM_2DENTITY_UPDATEHOMOGENEOUSCOORD;

void WriteRect(ZMStateChunk *ioChunk, const YxRect &iRect) {
    // ReadRect depends on this order of left, top, right, bottom; change both together.
    for (float value : {iRect.left, iRect.top, iRect.right, iRect.bottom})
        ioChunk->WriteFloat(value);
}

YxRect ReadRect(ZMStateChunk *iChunk) {
    YxRect rect;
    rect.left = iChunk->ReadFloat();
    rect.top = iChunk->ReadFloat();
    rect.right = iChunk->ReadFloat();
    rect.bottom = iChunk->ReadFloat();
    return rect;
}

} // namespace

void ZM2dEntity::PreSave(ZMFile *iFile, ZMDWORD iFlags) {
    ZMRenderObject::PreSave(iFile, iFlags);
    if ((iFlags & kSaveMaterial) && m_Material)
        ZMFileSaveObject(iFile, m_Material, iFlags);
    if (iFlags & kSaveChildren)
        for (int i = 0; i < m_Children.Size(); ++i)
            ZMFileSaveObject(iFile, m_Children[i], iFlags);
}

ZMStateChunk *ZM2dEntity::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *base = ZMRenderObject::Save(iFile, iFlags);
    ZMStateChunk *chunk = ZMCreateStateChunk(m_ClassID, iFile);
    // The base chunk is still owned here until it is merged, so it must be deleted on this path.
    if (!chunk) {
        ZMDeleteStateChunk(base);
        return nullptr;
    }
    chunk->StartWrite();
    chunk->AddChunkAndDelete(base);
    // The presence bits are rebuilt from the current state, so they match exactly what is written
    // after the rectangle. A z-order of 3 with a null source rectangle and no parent sets just
    // 0x20000, and one integer follows.
    ZMDWORD flags = m_Flags & ~kSavedBits;
    if (!m_SourceRect.IsNull())
        flags |= kSavedSourceRect;
    if (m_ZOrder != 0)
        flags |= kSavedZOrder;
    if (m_Parent)
        flags |= kSavedParent;
    chunk->WriteIdentifier(kChunkFlags);
    chunk->WriteDword(flags);
    // One rectangle is stored, and ZM_2DENTITY_USEHOMOGENEOUSCOORD in the flags tells LoadCurrent
    // which of the two it is.
    WriteRect(chunk, IsHomogeneousCoordinates() && m_HomogeneousRect ? *m_HomogeneousRect : m_Rect);
    // The optional parts carry no identifiers of their own, so their order here must stay the same
    // as in LoadCurrent.
    if (flags & kSavedSourceRect)
        WriteRect(chunk, m_SourceRect);
    if (flags & kSavedZOrder)
        chunk->WriteInt(m_ZOrder);
    if (flags & kSavedParent)
        chunk->WriteObject(m_Parent);
    if (m_Material) {
        chunk->WriteIdentifier(kChunkMaterial);
        chunk->WriteObject(m_Material);
    }
    // Only an entity of exactly this class closes the chunk; for a derived class it stays open so
    // that more data can be added.
    if (GetClassID() == m_ClassID)
        chunk->CloseChunk();
    else
        chunk->UpdateDataSize();
    return chunk;
}

ZMERROR ZM2dEntity::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    const ZMERROR result = ZMRenderObject::Load(iChunk, iFile);
    if (result != ZMERR_OK)
        return result;
    if (iChunk->GetDataVersion() >= kCurrentLayoutVersion)
        LoadCurrent(iChunk, iFile);
    else
        LoadOld(iChunk);
    // Data with homogeneous coordinates holds no pixel rectangle, so it is derived once the flags
    // and the rectangle have been read.
    UpdateFromHomogeneous();
    return ZMERR_OK;
}

void ZM2dEntity::LoadCurrent(ZMStateChunk *iChunk, ZMFile *iFile) {
    const BOOL plain = GetClassID() == m_ClassID;
    if (iChunk->SeekIdentifier(kChunkFlags)) {
        const ZMDWORD flags = iChunk->ReadDword();
        m_Flags = flags & ~kNotLoadedBits;
        if (flags & ZM_2DENTITY_USEHOMOGENEOUSCOORD) {
            if (!m_HomogeneousRect)
                m_HomogeneousRect = new YxRect;
            *m_HomogeneousRect = ReadRect(iChunk);
        } else {
            m_Rect = ReadRect(iChunk);
        }
        // Without a saved source rectangle, a plain entity covers the whole texture, 0 to 1, while
        // a derived class starts with a default-constructed rectangle.
        if (flags & kSavedSourceRect)
            m_SourceRect = ReadRect(iChunk);
        else
            m_SourceRect = plain ? YxRect(0.0f, 0.0f, 1.0f, 1.0f) : YxRect();
        // A missing z-order means 0, as Save leaves that value out; a previous z-order is
        // therefore reset.
        m_ZOrder = (flags & kSavedZOrder) ? iChunk->ReadInt() : 0;
        ZMObject *parent = (flags & kSavedParent) ? iChunk->ReadObject(m_Context) : nullptr;
        // A reference to anything but another 2D entity, or one that would
        // close a loop, makes no parent.
        ZM2dEntity *entity =
            ZMIsChildClassOf(parent, ZMCID_2DENTITY) ? static_cast<ZM2dEntity *>(parent) : nullptr;
        if (entity && IsAncestorOrSelf(entity))
            entity = nullptr;
        // When loading from a file, only the pointer is recorded and PostLoad enters the entity in
        // the parent's children. Without a file, or without a usable parent, SetParent does the
        // linking at once.
        if (iFile && entity)
            m_Parent = entity;
        else
            SetParent(entity);
    }
    // A derived class leaves the material section alone here. For a plain entity a missing section
    // clears the material.
    if (!plain)
        return;
    ZMObject *material = iChunk->SeekIdentifier(kChunkMaterial) ? iChunk->ReadObject(m_Context) : nullptr;
    m_Material = ZMIsChildClassOf(material, ZMCID_MATERIAL) ? static_cast<ZMMaterial *>(material) : nullptr;
}

void ZM2dEntity::LoadOld(ZMStateChunk *iChunk) {
    if (iChunk->SeekIdentifier(kChunkOldFlags)) {
        ZMDWORD flags = iChunk->ReadDword();
        // In this old data a clear bit 0x1 meant hidden. That state is moved to the object's own
        // visibility, and the bit is then set in either case.
        if (!(flags & ZM_2DENTITY_RESERVED3)) {
            flags |= ZM_2DENTITY_RESERVED3;
            Show(ZMHIDE);
        }
        // The old flags get the left and top stick bits added, so the entity keeps its distance to
        // those two edges when its parent is resized.
        m_Flags =
            (flags & ~ZM_2DENTITY_UPDATEHOMOGENEOUSCOORD) | ZM_2DENTITY_STICKLEFT | ZM_2DENTITY_STICKTOP;
    }
    // Asked after the flags are read, since they decide both the target rectangle and the number
    // format: floats for homogeneous data, integers for pixels.
    const BOOL homogeneous = IsHomogeneousCoordinates();
    if (homogeneous && !m_HomogeneousRect)
        m_HomogeneousRect = new YxRect;
    YxRect &rect = homogeneous ? *m_HomogeneousRect : m_Rect;
    auto read = [&]() { return homogeneous ? iChunk->ReadFloat() : float(iChunk->ReadInt()); };
    if (iChunk->SeekIdentifier(kChunkOldPosition)) {
        rect.left = read();
        rect.top = read();
    }
    // Stored as width and height, so the position must be read first: position 10, 20 with size
    // 100, 50 gives right 110 and bottom 70.
    if (iChunk->SeekIdentifier(kChunkOldSize)) {
        rect.right = rect.left + read();
        rect.bottom = rect.top + read();
    }
    // This section holds integers in the order right, left, top, bottom, so ReadRect does not fit
    // it.
    if (iChunk->SeekIdentifier(kChunkOldSourceRect)) {
        m_SourceRect.right = float(iChunk->ReadInt());
        m_SourceRect.left = float(iChunk->ReadInt());
        m_SourceRect.top = float(iChunk->ReadInt());
        m_SourceRect.bottom = float(iChunk->ReadInt());
    }
    if (iChunk->SeekIdentifier(kChunkOldZOrder))
        m_ZOrder = iChunk->ReadInt();
}

void ZM2dEntity::PostLoad() {
    ZMRenderObject::PostLoad();
    if (!m_Parent)
        return;
    // Sorting is needed only when the entity was really added; one that is already listed is not
    // entered twice.
    if (m_Parent->m_Children.AddIfNotHere(this))
        SortByZOrder(m_Parent->m_Children);
    ZMRenderManager *manager = ZMGetRenderManager(m_Context);
    // A child is rendered through its parent, so no render context should list it as well. Without
    // a manager the loop does not run.
    for (int i = 0; manager && i < manager->GetRenderContextCount(); ++i)
        if (ZMRenderContext *context = manager->GetRenderContext(i))
            context->RemoveObject(this);
}
