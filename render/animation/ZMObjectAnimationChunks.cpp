// The object animation's state chunk: its keys in their own form or as a
// reference to the object animation that saves them, and the layouts of
// earlier versions. Every size and count read is checked against the data
// left in the chunk before anything is copied.

#include "render/animation/ZMObjectAnimation.h"

#include "engine/persistence/ZMStateChunk.h"
#include "engine/persistence/file/ZMFile.h"
#include "render/animation/ZMKeyedAnimation.h"
#include "render/animation/ZMMorphController.h"
#include "render/engine/ZMRenderChunks.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr DWORD kChunkShared = 0x2000000;
constexpr DWORD kChunkOwn = 0x4000000;
constexpr DWORD kChunkOlder = 0x1000;
constexpr DWORD kChunkMorphNormals = 0x1000000;
constexpr DWORD kChunkOldMorphNormals = 0x800000;
// The oldest layout's sections.
constexpr DWORD kChunkOldestMorph = 0x200000;
constexpr DWORD kChunkOldestPosition = 0x4000;
constexpr DWORD kChunkOldestRotation = 0x8000;
constexpr DWORD kChunkOldestScale = 0x20000;
constexpr DWORD kChunkOldestFlags = 0x40000;
constexpr DWORD kChunkOldestEntity = 0x80000;
constexpr DWORD kChunkOldestLength = 0x2000;
constexpr DWORD kChunkOldestMerge = 0x100000;
constexpr DWORD kChunkOldestRootOffset = 0x1000;

constexpr ZMDWORD kSaveFlags = 0x7FFFFFF;
constexpr int kReservedFloats = 4;
// Six 4-byte words: the time, a word that is skipped, and x, y, z, w.
constexpr int kOldScaleAxisRecord = 24;

// Bytes left after the read position.
int Remaining(ZMStateChunk *iChunk) {
    // The size is in bytes but the position in 32-bit words: 100 bytes at position 10 leave 60.
    return iChunk->GetDataSize() - 4 * iChunk->GetCurrentPos();
}

// A normal section of a morph key: at most one normal (4 bytes) a vertex,
// within the chunk, and only for a key that has positions.
BOOL NormalsFit(ZMMorphController *iMorph, int iKey, int iSize, int iRemaining) {
    // With 3 vertices a section may take up to 12 bytes. A negative size must be refused here,
    // because callers pass it on to memcpy and Skip.
    if (iSize < 0 || iSize % 4 || iSize / 4 > iMorph->GetMorphVertexCount() || iSize > iRemaining)
        return FALSE;
    return iSize == 0 || iMorph->Keys()[iKey].positions != nullptr;
}

void SkipFloats(ZMStateChunk *iChunk, int iCount) {
    for (int i = 0; i < iCount; ++i)
        iChunk->ReadFloat();
}

} // namespace

// Saving.

// The parent learns its root animation first, so that the root's offset is saved.
YxVector ZMObjectAnimation::SaveRootOffset() {
    // Fills the parent's root animation in only when it has none, by looking up the animation of
    // its root entity. It has to happen before IsRootAnimation is asked, or the root itself would
    // be saved with a zero offset.
    if (m_Parent && !m_Parent->GetRootAnimation())
        if (ZM3dEntity *root = m_Parent->GetRootEntity())
            m_Parent->SetRootAnimation(m_Parent->GetAnimation(root));
    return IsRootAnimation() ? RootOffset() : YxVector();
}

BOOL ZMObjectAnimation::SavesShared(ZMFile *iFile) const {
    ZMObjectAnimation *owner = m_KeySet->GetOwner();
    // A set without an owner is not shared for saving: there is nothing to refer to, so this
    // object writes the keys.
    if (!owner || owner == this)
        return FALSE;
    if (!iFile)
        return TRUE;
    // With a file, a reference is good only if the owner is in that file and is being saved with
    // some flags. Otherwise the reference would lead to keys the file does not hold.
    const int index = iFile->GetObjectFileIndex(owner->GetID());
    return index >= 0 && iFile->GetFileObject(index)->m_SaveFlags != 0;
}

ZMStateChunk *ZMObjectAnimation::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *base = ZMObject::Save(iFile, iFlags);
    // Without a file and with none of these flags set, the base chunk alone is enough and no key
    // section is written.
    if (!iFile && !(iFlags & kSaveFlags))
        return base;
    ZMStateChunk *chunk = ZMCreateStateChunk(m_ClassID, iFile);
    if (!chunk) {
        ZMDeleteStateChunk(base);
        return nullptr;
    }
    chunk->StartWrite();
    chunk->AddChunkAndDelete(base);
    WriteKeys(chunk, iFile, SaveRootOffset());
    // Only an object of exactly this class closes the chunk. For a derived class just the size is
    // updated, which leaves the chunk open for that class to add its own data.
    if (GetClassID() == m_ClassID)
        chunk->CloseChunk();
    else
        chunk->UpdateDataSize();
    return chunk;
}

void ZMObjectAnimation::WriteKeys(ZMStateChunk *iChunk, ZMFile *iFile, const YxVector &iRootOffset) {
    // Decided once, before ownership can change below. When a file is written and the owner is not
    // in it, this object writes the keys and becomes the owner. Say A owns a set that B and C use,
    // and only B and C are saved: B writes the keys, then C finds B as owner and writes a
    // reference.
    const BOOL shared = SavesShared(iFile);
    iChunk->WriteIdentifier(shared ? kChunkShared : kChunkOwn);
    if (shared)
        iChunk->WriteObject(m_KeySet->GetOwner());
    else if (iFile)
        m_KeySet->SetOwner(this);
    iChunk->WriteVector(iRootOffset);
    for (int i = 0; i < kReservedFloats; ++i)
        iChunk->WriteFloat(0.0f);
    iChunk->WriteDword(m_Flags);
    iChunk->WriteObject(m_Entity);
    // The length belongs to the key set, so a reference leaves it out and Load reads it only in
    // the own form.
    if (!shared)
        iChunk->WriteFloat(GetLength());
    if (IsMerged()) {
        iChunk->WriteFloat(m_MergeFactor);
        iChunk->WriteObject(m_SourceA);
        iChunk->WriteObject(m_SourceB);
    }
    if (shared)
        return;
    const ZMDWORD order[] = {ZM_KEYCONTROLLER_POSITION, ZM_KEYCONTROLLER_ROTATION, ZM_KEYCONTROLLER_SCALE,
                             ZM_KEYCONTROLLER_SCALEAXIS, ZM_KEYCONTROLLER_MORPH};
    for (ZMDWORD kind : order) {
        ZMKeyController *controller = m_KeySet->GetController(kind);
        const int size = controller ? controller->DumpKeysTo(nullptr) : 0;
        // An absent controller gives size 0 and writes no record.
        if (size < 4)
            continue;
        // Rounded up to whole words: a dump of 10 bytes takes 3.
        const int words = (size + 3) / 4;
        iChunk->WriteDword(controller->GetClassIdentifier());
        iChunk->WriteDword(words);
        DWORD *room = iChunk->LockWriteBuffer(words);
        // Clears the last word before the dump, so that padding bytes after an uneven size are 0
        // and not leftovers. After the dump it would erase key data.
        room[words - 1] = 0;
        controller->DumpKeysTo(room);
        iChunk->Skip(words);
    }
    // A type of 0 ends the records; ReadControllerRecords stops on it.
    iChunk->WriteDword(0);
}

// Loading.

ZMERROR ZMObjectAnimation::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return -1;
    ZMObject::Load(iChunk, iFile);
    // Resets the state first, so that whatever a layout does not contain keeps its default.
    Clear();
    YxVector rootOffset;
    if (iChunk->GetDataVersion() < 1) {
        ReadOldestForm(iChunk, rootOffset);
    } else if (iChunk->SeekIdentifier(kChunkShared)) {
        // The reading order mirrors WriteKeys: the owner comes before the header in the shared
        // form, and the own form has no owner reference at all.
        ZMObjectAnimation *owner =
            ZMReadObjectOfClass<ZMObjectAnimation>(iChunk, m_Context, ZMCID_OBJECTANIMATION);
        ReadHeader(iChunk, rootOffset);
        ReadMergeData(iChunk);
        // If the owner could not be read, null gives this object an empty key set of its own.
        ShareDataFrom(owner);
    } else if (iChunk->SeekIdentifier(kChunkOwn)) {
        // Refills the current set instead of replacing it, so object animations that already share
        // it see the loaded keys.
        m_KeySet->ClearControllers();
        m_KeySet->SetOwner(this);
        ReadHeader(iChunk, rootOffset);
        m_KeySet->SetLength(iChunk->ReadFloat());
        ReadMergeData(iChunk);
        ReadControllerRecords(iChunk);
    } else {
        if (iChunk->SeekIdentifier(kChunkOlder))
            ReadOlderForm(iChunk, rootOffset);
        // These sections are sought separately and fill normals into morph keys that already
        // exist, so the keys have to be read first.
        ReadMorphNormals(iChunk);
        ReadOldMorphNormals(iChunk);
    }
    m_LoadedRootOffset = rootOffset;
    return ZMERR_OK;
}

BOOL ZMObjectAnimation::TakeLoadedRootOffset(YxVector &oOffset) {
    if (m_LoadedRootOffset == YxVector())
        return FALSE;
    oOffset = m_LoadedRootOffset;
    // Resetting the offset is what makes a second call return FALSE.
    m_LoadedRootOffset = YxVector();
    return TRUE;
}

void ZMObjectAnimation::ReadHeader(ZMStateChunk *iChunk, YxVector &oRootOffset) {
    iChunk->ReadVector(oRootOffset);
    SkipFloats(iChunk, kReservedFloats);
    // ReadMergeData tests the merged bit in these flags, so the header must be read before it.
    m_Flags = iChunk->ReadDword();
    m_Entity = ZMReadObjectOfClass<ZM3dEntity>(iChunk, m_Context, ZMCID_3DENTITY);
}

void ZMObjectAnimation::ReadMergeData(ZMStateChunk *iChunk) {
    if (!IsMerged())
        return;
    m_MergeFactor = iChunk->ReadFloat();
    m_SourceA = ZMReadObjectOfClass<ZMObjectAnimation>(iChunk, m_Context, ZMCID_OBJECTANIMATION);
    m_SourceB = ZMReadObjectOfClass<ZMObjectAnimation>(iChunk, m_Context, ZMCID_OBJECTANIMATION);
}

void ZMObjectAnimation::ReadControllerRecords(ZMStateChunk *iChunk) {
    for (;;) {
        const ZMDWORD type = iChunk->ReadDword();
        if (type == 0 || iChunk->HasReadError())
            return;
        const DWORD words = iChunk->ReadDword();
        // Compared in words by dividing what is left, so a huge count cannot overflow a
        // multiplication. With 60 bytes left, 15 words pass and 16 end the reading; records read
        // before that stay.
        if (iChunk->HasReadError() || words > DWORD(Remaining(iChunk)) / 4)
            return;
        if (ZMKeyController *controller = m_KeySet->CreateController(type))
            controller->ReadKeysFrom(iChunk->LockReadBuffer(), int(words) * 4);
        // Advances by the stored size, not by what the controller consumed, so a record whose type
        // yields no controller is stepped over and the next one still lines up.
        iChunk->Skip(int(words));
    }
}

// Raw keys as the older layouts store them: a byte size, then a key dump
// (count and records) of the linear controller of a type. FALSE when the
// keys do not fit in the chunk.
BOOL ZMObjectAnimation::ReadRawKeys(ZMStateChunk *iChunk, ZMDWORD iType) {
    // The stored byte size is read only to move past it; the bytes left in the chunk bound the
    // keys instead.
    iChunk->ReadDword();
    ZMKeyController *controller = m_KeySet->CreateController(iType);
    const int consumed = controller->ReadKeysFrom(iChunk->LockReadBuffer(), Remaining(iChunk));
    // An empty controller is removed, since the queries for position, scale and rotation answer
    // TRUE for a controller that merely exists.
    if (controller->GetKeyCount() == 0)
        m_KeySet->DestroyController(controller->GetKind());
    iChunk->Skip(consumed / 4);
    return consumed > 0;
}

void ZMObjectAnimation::ReadOldScaleAxisKeys(ZMStateChunk *iChunk) {
    iChunk->ReadDword();
    const int count = iChunk->ReadInt();
    // Dividing the remaining bytes avoids overflow in count * 24: 100 bytes left allow 4 records.
    // No controller is created for a count that fails.
    if (count <= 0 || count > Remaining(iChunk) / kOldScaleAxisRecord)
        return;
    ZMKeyController *controller = m_KeySet->CreateController(ZMCONTROLLER_LINEARSCALEAXIS);
    for (int i = 0; i < count; ++i) {
        ZMRotationKey key;
        key.time = iChunk->ReadFloat();
        // The word between time and value is not used, but it has to be read to reach x.
        iChunk->ReadDword();
        key.value.x = iChunk->ReadFloat();
        key.value.y = iChunk->ReadFloat();
        key.value.z = iChunk->ReadFloat();
        key.value.w = iChunk->ReadFloat();
        controller->AddKey(&key);
    }
}

// Per key its time and a byte size followed by its positions (none for a
// size of 0). FALSE, once a size is neither 0 nor the vertex count's, or
// the positions do not fit.
BOOL ZMObjectAnimation::ReadMorphKeys(ZMStateChunk *iChunk, int iKeyCount, int iVertexCount) {
    // No keys is a success and creates no controller, so the caller goes on to the next channel
    // and HasMorphInfo stays FALSE.
    if (iKeyCount == 0)
        return TRUE;
    if (iKeyCount < 0 || iVertexCount < 0)
        return FALSE;
    ZMMorphController *morph =
        static_cast<ZMMorphController *>(m_KeySet->CreateController(ZMCONTROLLER_MORPH));
    // Set before the keys are added, because a key carries only a pointer to its positions and no
    // count.
    morph->SetMorphVertexCount(iVertexCount);
    for (int i = 0; i < iKeyCount && !iChunk->HasReadError(); ++i) {
        const float time = iChunk->ReadFloat();
        const int size = iChunk->ReadInt();
        // For 3 vertices the size must be 0 or 36. The product is taken in 64 bits, as 400 million
        // vertices would overflow 32 and could match a wrong size. A negative size fails the
        // comparison too, since the vertex count is not negative here.
        if ((size != 0 && int64_t(size) != int64_t(iVertexCount) * 12) || size > Remaining(iChunk))
            return FALSE;
        if (size == 0) {
            morph->AddEmptyKey(time);
            continue;
        }
        ZMMorphKey key;
        key.time = time;
        // Points straight into the chunk's read buffer, which this code neither allocates nor
        // frees; the cast only drops const to suit the field's type.
        key.positions = reinterpret_cast<YxVector *>(const_cast<DWORD *>(iChunk->LockReadBuffer()));
        morph->AddKey(&key, FALSE);
        iChunk->Skip(size / 4);
    }
    return !iChunk->HasReadError();
}

void ZMObjectAnimation::ReadOlderForm(ZMStateChunk *iChunk, YxVector &oRootOffset) {
    m_KeySet->ClearControllers();
    m_KeySet->SetOwner(this);
    iChunk->ReadVector(oRootOffset);
    SkipFloats(iChunk, kReservedFloats);
    // The vertex count comes before the key count here; the oldest layout stores them the other
    // way round.
    const int vertexCount = iChunk->ReadInt();
    const int morphKeys = iChunk->ReadInt();
    m_Flags = iChunk->ReadDword();
    m_Entity = ZMReadObjectOfClass<ZM3dEntity>(iChunk, m_Context, ZMCID_3DENTITY);
    m_KeySet->SetLength(iChunk->ReadFloat());
    ReadMergeData(iChunk);
    // These blocks follow each other without identifiers, so the order is fixed and each one
    // starts where the last ended. The chain stops at the first failure, because the read position
    // then no longer marks the start of a block; channels already read are kept.
    if (ReadMorphKeys(iChunk, morphKeys, vertexCount) && ReadRawKeys(iChunk, ZMCONTROLLER_LINEARPOSITION) &&
        ReadRawKeys(iChunk, ZMCONTROLLER_LINEARSCALE) && ReadRawKeys(iChunk, ZMCONTROLLER_LINEARROTATION))
        ReadOldScaleAxisKeys(iChunk);
}

void ZMObjectAnimation::ReadOldestForm(ZMStateChunk *iChunk, YxVector &oRootOffset) {
    m_KeySet->ClearControllers();
    if (iChunk->SeekIdentifier(kChunkOldestMorph)) {
        // The vertex count follows only when there are keys, so it is read inside the condition.
        const int keys = iChunk->ReadInt();
        if (keys != 0)
            ReadMorphKeys(iChunk, keys, iChunk->ReadInt());
    }
    if (iChunk->SeekIdentifier(kChunkOldestPosition))
        ReadRawKeys(iChunk, ZMCONTROLLER_LINEARPOSITION);
    if (iChunk->SeekIdentifier(kChunkOldestRotation)) {
        // Scale axis keys have no identifier of their own: they lie directly behind the rotation
        // keys and can be found only if those were read.
        if (ReadRawKeys(iChunk, ZMCONTROLLER_LINEARROTATION))
            ReadOldScaleAxisKeys(iChunk);
    }
    if (iChunk->SeekIdentifier(kChunkOldestScale))
        ReadRawKeys(iChunk, ZMCONTROLLER_LINEARSCALE);
    if (iChunk->SeekIdentifier(kChunkOldestFlags))
        m_Flags = iChunk->ReadDword();
    if (iChunk->SeekIdentifier(kChunkOldestEntity))
        m_Entity = ZMReadObjectOfClass<ZM3dEntity>(iChunk, m_Context, ZMCID_3DENTITY);
    if (iChunk->SeekIdentifier(kChunkOldestLength))
        m_KeySet->StoreLength(iChunk->ReadFloat());
    if (iChunk->SeekIdentifier(kChunkOldestMerge)) {
        m_MergeFactor = iChunk->ReadFloat();
        // Stored as a separate integer that overrides the merged bit, so this section must come
        // after the flags section, which assigns m_Flags as a whole. The sources are read in
        // either case.
        if (iChunk->ReadInt())
            m_Flags |= ZM_OBJECTANIMATION_MERGED;
        else
            m_Flags &= ~ZM_OBJECTANIMATION_MERGED;
        m_SourceA = ZMReadObjectOfClass<ZMObjectAnimation>(iChunk, m_Context, ZMCID_OBJECTANIMATION);
        m_SourceB = ZMReadObjectOfClass<ZMObjectAnimation>(iChunk, m_Context, ZMCID_OBJECTANIMATION);
    }
    if (iChunk->SeekIdentifier(kChunkOldestRootOffset))
        iChunk->ReadVector(oRootOffset);
}

// Per morph key a byte size and that many bytes of compressed normals.
void ZMObjectAnimation::ReadMorphNormals(ZMStateChunk *iChunk) {
    ZMMorphController *morph = m_KeySet->GetMorphController();
    if (!morph || !iChunk->SeekIdentifier(kChunkMorphNormals))
        return;
    // Sections match morph keys by position, so a key without normals still has its size of 0. One
    // that does not fit ends the reading, as the start of the next would be unknown.
    for (int k = 0; k < morph->GetKeyCount(); ++k) {
        const int size = iChunk->ReadInt();
        const int count = size / 4;
        if (!NormalsFit(morph, k, size, Remaining(iChunk)))
            return;
        if (count) {
            // Requested before the normals pointer is used as the copy's target; a section of size
            // 0 never gets here.
            morph->SetKeyNormals(k, TRUE);
            memcpy(static_cast<void *>(morph->Keys()[k].normals), iChunk->LockReadBuffer(), size);
        }
        iChunk->Skip(count);
    }
}

// The older normals: s bytes of 32-bit values filling records of two
// values; normal k takes the low halves of record k's values.
void ZMObjectAnimation::ReadOldMorphNormals(ZMStateChunk *iChunk) {
    ZMMorphController *morph = m_KeySet->GetMorphController();
    if (!morph || !iChunk->SeekIdentifier(kChunkOldMorphNormals))
        return;
    for (int k = 0; k < morph->GetKeyCount(); ++k) {
        const int size = iChunk->ReadInt();
        const int values = size / 4;
        if (!NormalsFit(morph, k, size, Remaining(iChunk)))
            return;
        const DWORD *data = iChunk->LockReadBuffer();
        if (values) {
            morph->SetKeyNormals(k, TRUE);
            ZMCompressedNormal *normals = morph->Keys()[k].normals;
            // The condition needs both values of a record: 5 values fill normals 0 and 1, and the
            // fifth is left out.
            for (int n = 0; 2 * n + 1 < values; ++n) {
                normals[n].pitch = short(data[2 * n] & 0xFFFF);
                normals[n].heading = WORD(data[2 * n + 1] & 0xFFFF);
            }
        }
        // Skips all the values, including an unpaired last one, so that the next key's size is
        // read from the right place.
        iChunk->Skip(values);
    }
}
