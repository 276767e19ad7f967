/*
 * Writes an operation to a state chunk and reads it back, in two layouts chosen by whether a file
 * is given. The file layout holds the operation GUID and bare object references, while the memory
 * layout holds the sections the flags ask for, with the parameters' own states nested inside. The
 * function pointer is not stored in either, so it has to be resolved again after loading: the
 * memory path does so at its end.
 */
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterOperation.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMFileLink.h"
#include "engine/persistence/ZMStateChunk.h"

namespace {

constexpr DWORD kFileIdentifier = 0x400;
// This value and the three after it serve both as bits tested in the save flags and as section
// identifiers in the chunk, so changing one alters what callers select as well as what Load finds.
constexpr DWORD kGuidIdentifier = 0x100;
constexpr DWORD kOwnerIdentifier = 0x200;
constexpr DWORD kInputsIdentifier = 0x40;
constexpr DWORD kOutputIdentifier = 0x80;
// Files of data versions below this one hold one more reference first.
constexpr BYTE kFirstVersionWithoutExtra = 5;

struct GuidTranslation {
    ZMGUID stored;
    ZMGUID loaded;
};

// Operation types that later ones replaced.
constexpr GuidTranslation kOldOperations[] = {
    {ZMGUID(0x0CD9471A, 0x52D93818), ZMGUID(0x4BC87AEA, 0x6B5B643E)},
    {ZMGUID(0x48C20DED, 0xFEC20DA3), ZMGUID(0x4BC87AEA, 0x6B5B643E)},
    {ZMGUID(0x48C20DEF, 0xFECD00A0), ZMGUID(0x12926657, 0x6228322E)},
    {ZMGUID(0x48C20DEE, 0xFEC200AD), ZMGUID(0x389F72BD, 0x7AEF3482)},
    {ZMGUID(0x48C20DED, 0xFEC20DA0), ZMGUID(0x093D5158, 0x53EF47A0)},
    {ZMGUID(0x06B94737, 0x20D32C21), ZMGUID(0x25991E7E, 0x32CC55E7)},
};

// Translation is a single step and an unlisted GUID passes unchanged. Both words count: two
// entries share the first word 0x48C20DED, and only the second, ending in A3 or A0, decides which
// operation is loaded.
ZMGUID TranslateOperation(ZMGUID iGuid) {
    for (const GuidTranslation &translation : kOldOperations)
        if (translation.stored == iGuid)
            return translation.loaded;
    return iGuid;
}

// A reference to an object of another class becomes null instead of a wrongly cast pointer.
template <class T> T *As(ZMObject *iObject) {
    return ZMIsChildClassOf(iObject, T::m_ClassID) ? static_cast<T *>(iObject) : nullptr;
}

void WriteWithState(ZMStateChunk *iChunk, ZMObject *iObject, ZMDWORD iFlags) {
    // A null object still writes its reference and an empty state, so the number of entries stays
    // the same and ReadWithState remains aligned for the next parameter.
    iChunk->WriteObject(iObject);
    ZMStateChunk *state = iObject ? iObject->Save(nullptr, iFlags) : nullptr;
    iChunk->WriteSubChunk(state);
    ZMDeleteStateChunk(state);
}

// The object read loads the state that follows it; a reference to
// something else only passes over it.
template <class T> T *ReadWithState(ZMStateChunk *iChunk, ZMContext *iContext) {
    T *object = As<T>(iChunk->ReadObject(iContext));
    ZMStateChunk *state = iChunk->ReadSubChunk(object == nullptr);
    // The null file selects the memory layout, matching the null file WriteWithState saved with.
    if (object && state)
        object->Load(state, nullptr);
    ZMDeleteStateChunk(state);
    return object;
}

} // namespace

void ZMParameterOperation::PreSave(ZMFile *iFile, ZMDWORD iFlags) {
    ZMObject::PreSave(iFile, iFlags);
    ZMFileSaveObject(iFile, m_Out, iFlags);
    ZMFileSaveObject(iFile, m_In1, iFlags);
    ZMFileSaveObject(iFile, m_In2, iFlags);
}

ZMStateChunk *ZMParameterOperation::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *chunk = ZMExtendStateChunk(ZMCID_PARAMETEROPERATION, ZMObject::Save(iFile, iFlags), iFile);
    if (iFile) {
        chunk->WriteIdentifier(kFileIdentifier);
        chunk->WriteGuid(m_OperationGuid);
        // Load tells the three references apart by position alone, so the order first input,
        // second input, output is part of the file format.
        chunk->StartObjectIDSequence(3);
        chunk->WriteObjectSequence(m_In1);
        chunk->WriteObjectSequence(m_In2);
        chunk->WriteObjectSequence(m_Out);
    } else {
        if (iFlags & kGuidIdentifier) {
            chunk->WriteIdentifier(kGuidIdentifier);
            chunk->WriteGuid(m_OperationGuid);
        }
        if (iFlags & kOwnerIdentifier) {
            chunk->WriteIdentifier(kOwnerIdentifier);
            chunk->WriteObject(m_Owner);
        }
        if (iFlags & kInputsIdentifier) {
            chunk->WriteIdentifier(kInputsIdentifier);
            WriteWithState(chunk, m_In1, iFlags);
            WriteWithState(chunk, m_In2, iFlags);
        }
        if (iFlags & kOutputIdentifier) {
            chunk->WriteIdentifier(kOutputIdentifier);
            WriteWithState(chunk, m_Out, iFlags);
        }
    }
    // A derived class still has its own data to append, so the chunk is closed here only for an
    // object of exactly this class.
    if (GetClassID() == ZMCID_PARAMETEROPERATION)
        chunk->CloseChunk();
    return chunk;
}

ZMERROR ZMParameterOperation::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    ZMERROR result = ZMObject::Load(iChunk, iFile);
    if (result != ZMERR_OK)
        return result;
    if (iFile) {
        if (!iChunk->SeekIdentifier(kFileIdentifier))
            return ZMERR_OK;
        m_OperationGuid = TranslateOperation(iChunk->ReadGuid());
        const XArray<ZM_ID> *ids = iChunk->ReadObjectIDArray();
        // Below data version 5 the parameters sit at positions 1, 2 and 3; from version 5 on they
        // sit at 0, 1 and 2. A sequence that is too short gives null for the positions it lacks.
        int first = iChunk->GetDataVersion() < kFirstVersionWithoutExtra ? 1 : 0;
        auto at = [&](int iPos) { return iPos < ids->Size() ? ZMGetObject((*ids)[iPos]) : nullptr; };
        m_In1 = As<ZMParameterIn>(at(first));
        m_In2 = As<ZMParameterIn>(at(first + 1));
        m_Out = As<ZMParameterOut>(at(first + 2));
        return ZMERR_OK;
    }
    if (iChunk->SeekIdentifier(kGuidIdentifier))
        m_OperationGuid = TranslateOperation(iChunk->ReadGuid());
    if (iChunk->SeekIdentifier(kOwnerIdentifier))
        m_Owner = As<ZMBehavior>(iChunk->ReadObject(m_Context));
    // Sections are sought by identifier, so the output can be read before the inputs although Save
    // writes it after them. A section that is absent leaves its fields as they were.
    if (iChunk->SeekIdentifier(kOutputIdentifier))
        m_Out = ReadWithState<ZMParameterOut>(iChunk, m_Context);
    if (iChunk->SeekIdentifier(kInputsIdentifier)) {
        m_In1 = ReadWithState<ZMParameterIn>(iChunk, m_Context);
        m_In2 = ReadWithState<ZMParameterIn>(iChunk, m_Context);
    }
    // Runs after all sections, because the lookup needs the final GUID and the types the
    // parameters have once their states are loaded.
    Reconstruct();
    return ZMERR_OK;
}
