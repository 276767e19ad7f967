/*
 * Supplies the create, delete, copy, save/load and check callbacks for parameter types whose bytes
 * alone do not carry the value. Several types keep a heap object behind a pointer stored in the
 * parameter: Held reads that pointer and Hold writes it. Create callbacks run first; the curve,
 * collection and dependency callbacks have nothing to work on while the pointer is null. Copies
 * duplicate the object and not the pointer, so two parameters do not release the same one. Saving
 * builds a chunk into *ioChunk, and loading reads from the chunk found there.
 */
#include "engine/behavior/parameters/ZMParameterTypeFunctions.h"

#include "engine/behavior/ZM2dCurve.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMObjectArrays.h"
#include "engine/persistence/ZMStateChunk.h"
#include "foundation/math/YxMatrix.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr DWORD kCurveIdentifier = 14;
// The class of a Collection's chunk and the identifier of its ids.
constexpr DWORD kCollectionIdentifier = 80;
// One of these three identifiers opens a saved dependency record and decides how the rest is read:
// the first two stand alone, the third is followed by pairs of class index and options.
constexpr DWORD kNoDependencies = 0x12248766;
constexpr DWORD kAllDependencies = 0x12248767;
constexpr DWORD kSomeDependencies = 0x12248768;
// "Percentage", the default of a "Registered Parameter" value.
constexpr int kPercentageType = 23;

// The object a pointer-valued parameter owns, held in its own 4-byte value
// (never in storage the parameter only points to, such as a variable's),
// so that the parameter alone releases it.
template <class T> T *Held(ZMParameter *iParameter) {
    const void *data = iParameter->GetOwnValuePointer();
    if (!data || iParameter->GetDataSize() < static_cast<int>(sizeof(T *)))
        return nullptr;
    T *held;
    memcpy(&held, data, sizeof(held));
    return held;
}

// FALSE when the parameter has no value to hold the object in.
BOOL Hold(ZMParameter *iParameter, void *iObject) {
    // The old pointer is overwritten without being released, so a caller that replaces an owned
    // object must release it first.
    void *data = iParameter->GetOwnValuePointer();
    if (!data || iParameter->GetDataSize() < static_cast<int>(sizeof(iObject)))
        return FALSE;
    memcpy(data, &iObject, sizeof(iObject));
    return TRUE;
}

// A new T held by the parameter.
template <class T> ZMERROR CreateHeld(ZMParameter *iParameter) {
    T *object = new (std::nothrow) T;
    if (!object)
        return ZMERR_OUTOFMEMORY;
    if (Hold(iParameter, object))
        return ZMERR_OK;
    // Nothing refers to the object when Hold fails, so it is released here instead of leaking.
    delete object;
    return ZMERR_NOTINITIALIZED;
}

template <class T> void DeleteHeld(ZMParameter *iParameter) {
    delete Held<T>(iParameter);
    // With the pointer cleared, a repeated delete finds null, and deleting null does nothing.
    Hold(iParameter, nullptr);
}

// Copies up to the destination's size from the source's value.
void CopyBytes(ZMParameter *iDestination, ZMParameter *iSource, int iSize) {
    void *destination = iDestination->GetWriteDataPtr();
    const void *source = iSource->GetReadDataPtr(FALSE);
    // The smaller size wins: iSize 16 with a 4-byte source copies 4 bytes and leaves the other 12
    // of the destination as they were.
    int size = std::min(iSize, iSource->GetDataSize());
    if (destination && source && size > 0)
        memcpy(destination, source, size);
}

ZMDWORD DefaultOption(int iKind, int iClass) {
    const ZMDependencies *defaults = ZMGetDefaultClassDependencies(iKind);
    // A class past the end of the table, or a kind without a table, counts as having options 0.
    return defaults && iClass < defaults->m_Options.Size() ? defaults->m_Options[iClass] : 0;
}

ZMStateChunk *SaveDependencies(const ZMDependencies &iRecord, int iKind) {
    ZMStateChunk *chunk = ZMCreateStateChunk(0);
    chunk->StartWrite();
    if (iRecord.m_Flags == ZM_DEPENDENCIES_NONE) {
        chunk->WriteIdentifier(kNoDependencies);
    } else if (iRecord.m_Flags == ZM_DEPENDENCIES_ALL) {
        chunk->WriteIdentifier(kAllDependencies);
    } else {
        chunk->WriteIdentifier(kSomeDependencies);
        // Entry 0 is not written, nor are options equal to the kind's default: if two classes
        // differ, two pairs go out, 16 bytes. The loader therefore has to start from a record that
        // already holds the same defaults.
        for (int c = 1; c < iRecord.m_Options.Size(); ++c) {
            if (iRecord.m_Options[c] == DefaultOption(iKind, c))
                continue;
            chunk->WriteInt(c);
            chunk->WriteDword(iRecord.m_Options[c]);
        }
    }
    chunk->CloseChunk();
    return chunk;
}

// Class indices come from the file: only classes of the registry are kept.
void LoadDependencies(ZMDependencies &oRecord, ZMStateChunk *iChunk) {
    iChunk->StartRead();
    if (iChunk->SeekIdentifier(kNoDependencies)) {
        oRecord.m_Flags = ZM_DEPENDENCIES_NONE;
        return;
    }
    if (iChunk->SeekIdentifier(kAllDependencies)) {
        oRecord.m_Flags = ZM_DEPENDENCIES_ALL;
        return;
    }
    // The size gives the number of pairs, each two 4-byte words: 16 bytes make two. A negative
    // size leaves the record unchanged.
    int size = iChunk->SeekIdentifierAndReturnSize(kSomeDependencies);
    if (size < 0)
        return;
    // Classes without a pair keep the options already in the record, which in a new one are the
    // defaults from ZMDependenciesCreate.
    oRecord.m_Flags = 0;
    for (int pair = size / 8; pair > 0 && !iChunk->HasReadError(); --pair) {
        int c = iChunk->ReadInt();
        ZMDWORD options = iChunk->ReadDword();
        // A rejected pair has been read in full, so the reader already stands at the next one;
        // after a read error the loop condition ends the loop.
        if (iChunk->HasReadError() || c < 0 || c >= ZMGetClassCount())
            continue;
        // Fills the gap with zeros: with 3 entries and c = 5, three are added, which makes index 5
        // valid.
        while (oRecord.m_Options.Size() <= c)
            oRecord.m_Options.PushBack(0);
        oRecord.m_Options[c] = options;
    }
}

} // namespace

void ZMFixedCopy(ZMParameter *iDestination, ZMParameter *iSource) {
    CopyBytes(iDestination, iSource, iDestination->GetDataSize());
}

void ZMSliderCopy(ZMParameter *iDestination, ZMParameter *iSource) {
    // A 4-byte source is taken for a Float, so the copy stops after the first 4 bytes and the rest
    // of the slider keeps its contents.
    int size = iSource->GetDataSize() == static_cast<int>(sizeof(float)) ? sizeof(float)
                                                                         : iDestination->GetDataSize();
    CopyBytes(iDestination, iSource, size);
}

void ZMNoCopy(ZMParameter *, ZMParameter *) {}

ZMERROR ZMMatrixCreate(ZMParameter *iParameter) {
    void *data = iParameter->GetWriteDataPtr();
    if (!data || iParameter->GetDataSize() < static_cast<int>(sizeof(YxMatrix)))
        return ZMERR_NOTINITIALIZED;
    // The value arrives zeroed, which is no usable transform, so the identity is written over it.
    memcpy(data, &YxMatrix::Identity(), sizeof(YxMatrix));
    return ZMERR_OK;
}

ZMERROR ZMCurveCreate(ZMParameter *iParameter) {
    return CreateHeld<ZM2dCurve>(iParameter);
}

void ZMCurveDelete(ZMParameter *iParameter) {
    DeleteHeld<ZM2dCurve>(iParameter);
}

void ZMCurveSaveLoad(ZMParameter *iParameter, ZMStateChunk **ioChunk, BOOL iLoad) {
    ZM2dCurve *curve = Held<ZM2dCurve>(iParameter);
    if (!ioChunk || !curve)
        return;
    if (!iLoad) {
        *ioChunk = ZMCreateStateChunk(0);
        (*ioChunk)->StartWrite();
        (*ioChunk)->WriteIdentifier(kCurveIdentifier);
        // The curve writes a chunk of its own, which is nested under the identifier and released
        // once written.
        ZMStateChunk *own = curve->Save();
        (*ioChunk)->WriteSubChunk(own);
        ZMDeleteStateChunk(own);
        (*ioChunk)->CloseChunk();
        return;
    }
    if (!*ioChunk)
        return;
    (*ioChunk)->StartRead();
    if (!(*ioChunk)->SeekIdentifier(kCurveIdentifier))
        return;
    ZMStateChunk *own = (*ioChunk)->ReadSubChunk();
    if (own)
        curve->Load(own);
    ZMDeleteStateChunk(own);
}

void ZMCurveCopy(ZMParameter *iDestination, ZMParameter *iSource) {
    ZM2dCurve *source = Held<ZM2dCurve>(iSource);
    ZM2dCurve *destination = Held<ZM2dCurve>(iDestination);
    // Assigns the contents and not the pointer; a shared pointer would be deleted by both
    // parameters.
    if (source && destination)
        *destination = *source;
}

ZMERROR ZMCollectionCreate(ZMParameter *iParameter) {
    return CreateHeld<XObjectArray>(iParameter);
}

void ZMCollectionDelete(ZMParameter *iParameter) {
    DeleteHeld<XObjectArray>(iParameter);
}

void ZMCollectionSaveLoad(ZMParameter *iParameter, ZMStateChunk **ioChunk, BOOL iLoad) {
    XObjectArray *array = Held<XObjectArray>(iParameter);
    if (!ioChunk || !array)
        return;
    if (!iLoad) {
        ZMStateChunk *chunk = ZMCreateStateChunk(kCollectionIdentifier);
        chunk->AllowDynamicObjects(TRUE);
        chunk->StartWrite();
        // The array writes straight into this chunk after the identifier, without a nested chunk
        // as the curve has, so loading hands it the same chunk once the identifier is found.
        chunk->WriteIdentifier(kCollectionIdentifier);
        array->Save(chunk, iParameter->GetContext());
        chunk->CloseChunk();
        *ioChunk = chunk;
        return;
    }
    if (!*ioChunk)
        return;
    (*ioChunk)->StartRead();
    if ((*ioChunk)->SeekIdentifier(kCollectionIdentifier))
        array->Load(*ioChunk);
}

void ZMCollectionCopy(ZMParameter *iDestination, ZMParameter *iSource) {
    XObjectArray *source = Held<XObjectArray>(iSource);
    XObjectArray *destination = Held<XObjectArray>(iDestination);
    if (source && destination)
        *destination = *source;
}

void ZMCollectionCheck(ZMParameter *iParameter) {
    if (XObjectArray *array = Held<XObjectArray>(iParameter))
        array->Check(iParameter->GetContext());
}

XObjectArray *ZMGetCollection(ZMParameter *iParameter) {
    // Held casts without knowing the type, so the GUID is compared first; the pointer in another
    // type's value would be misread as an array.
    return iParameter && iParameter->GetGUID() == GUID_OBJECTARRAY ? Held<XObjectArray>(iParameter) : nullptr;
}

namespace {

void HoldCopy(ZMParameter *iParameter, const ZMStateChunk *iChunk) {
    // Replaces the held pointer without releasing it, so both callers delete the old chunk
    // beforehand. A copy the parameter cannot hold is released.
    ZMStateChunk *copy = ZMCopyStateChunk(iChunk);
    if (!Hold(iParameter, copy))
        ZMDeleteStateChunk(copy);
}

} // namespace

ZMERROR ZMChunkCreate(ZMParameter *iParameter) {
    // Chunks are made and released by their own functions, so CreateHeld and DeleteHeld, which use
    // new and delete, do not fit here.
    ZMStateChunk *chunk = ZMCreateStateChunk(0);
    if (!chunk)
        return ZMERR_OUTOFMEMORY;
    if (Hold(iParameter, chunk))
        return ZMERR_OK;
    ZMDeleteStateChunk(chunk);
    return ZMERR_NOTINITIALIZED;
}

void ZMChunkDelete(ZMParameter *iParameter) {
    ZMDeleteStateChunk(Held<ZMStateChunk>(iParameter));
    Hold(iParameter, nullptr);
}

void ZMChunkSaveLoad(ZMParameter *iParameter, ZMStateChunk **ioChunk, BOOL iLoad) {
    if (!ioChunk)
        return;
    // The caller gets a copy while the parameter keeps its chunk, so each can be released on its
    // own. Loading works the same way: the incoming chunk stays the caller's.
    if (!iLoad) {
        *ioChunk = ZMCopyStateChunk(Held<ZMStateChunk>(iParameter));
        return;
    }
    if (!*ioChunk)
        return;
    ZMDeleteStateChunk(Held<ZMStateChunk>(iParameter));
    HoldCopy(iParameter, *ioChunk);
}

void ZMChunkCopy(ZMParameter *iDestination, ZMParameter *iSource) {
    ZMStateChunk *source = Held<ZMStateChunk>(iSource);
    // Copying a chunk onto itself would delete it before it is read. An empty source leaves the
    // destination's chunk in place.
    if (!source || source == Held<ZMStateChunk>(iDestination))
        return;
    ZMDeleteStateChunk(Held<ZMStateChunk>(iDestination));
    HoldCopy(iDestination, source);
}

void ZMPointerSaveLoad(ZMParameter *iParameter, ZMStateChunk **ioChunk, BOOL iLoad) {
    if (iLoad)
        Hold(iParameter, nullptr);
    else if (ioChunk)
        *ioChunk = nullptr;
}

template <int Kind> ZMERROR ZMDependenciesCreate(ZMParameter *iParameter) {
    ZMDependencies *record = new (std::nothrow) ZMDependencies;
    if (!record)
        return ZMERR_OUTOFMEMORY;
    // The flags are set after the copy, so a new record starts as NONE whatever the defaults
    // bring, while its options match the baseline that SaveDependencies compares against.
    ZMCopyDefaultClassDependencies(record, Kind);
    record->m_Flags = ZM_DEPENDENCIES_NONE;
    if (Hold(iParameter, record))
        return ZMERR_OK;
    delete record;
    return ZMERR_NOTINITIALIZED;
}

void ZMDependenciesDelete(ZMParameter *iParameter) {
    DeleteHeld<ZMDependencies>(iParameter);
}

// Kind picks the default table for saving and must equal the one given to ZMDependenciesCreate, or
// omitted options would come back with another kind's defaults.
template <int Kind> void ZMDependenciesSaveLoad(ZMParameter *iParameter, ZMStateChunk **ioChunk, BOOL iLoad) {
    ZMDependencies *record = Held<ZMDependencies>(iParameter);
    if (!ioChunk || !record)
        return;
    if (!iLoad)
        *ioChunk = SaveDependencies(*record, Kind);
    else if (*ioChunk)
        LoadDependencies(*record, *ioChunk);
}

void ZMDependenciesCopy(ZMParameter *iDestination, ZMParameter *iSource) {
    ZMDependencies *source = Held<ZMDependencies>(iSource);
    ZMDependencies *destination = Held<ZMDependencies>(iDestination);
    if (source && destination && source != destination)
        *destination = *source;
}

// The template bodies are in this source file, so other files can link just the kinds instantiated
// here. A new kind needs a line in both groups.
template ZMERROR ZMDependenciesCreate<ZM_DEPENDENCIES_COPY>(ZMParameter *);
template ZMERROR ZMDependenciesCreate<ZM_DEPENDENCIES_DELETE>(ZMParameter *);
template ZMERROR ZMDependenciesCreate<3>(ZMParameter *);
template ZMERROR ZMDependenciesCreate<ZM_DEPENDENCIES_SAVE>(ZMParameter *);
template void ZMDependenciesSaveLoad<ZM_DEPENDENCIES_COPY>(ZMParameter *, ZMStateChunk **, BOOL);
template void ZMDependenciesSaveLoad<ZM_DEPENDENCIES_DELETE>(ZMParameter *, ZMStateChunk **, BOOL);
template void ZMDependenciesSaveLoad<3>(ZMParameter *, ZMStateChunk **, BOOL);
template void ZMDependenciesSaveLoad<ZM_DEPENDENCIES_SAVE>(ZMParameter *, ZMStateChunk **, BOOL);

ZMERROR ZMRegisteredParameterCreate(ZMParameter *iParameter) {
    if (ZMParameterManager *manager = ZMGetParameterManager(iParameter->GetContext()))
        manager->UpdateRegisteredParameterEnum();
    void *data = iParameter->GetWriteDataPtr();
    if (!data)
        return ZMERR_NOTINITIALIZED;
    int type = kPercentageType;
    memcpy(data, &type, sizeof(type));
    return ZMERR_OK;
}

void ZMObjectCheck(ZMParameter *iParameter) {
    ZMContext *context = iParameter->GetContext();
    ZM_ID *id = static_cast<ZM_ID *>(iParameter->GetWriteDataPtr());
    // Without a context no object can be looked up, so the id is kept instead of being taken for a
    // lost one.
    if (context && id && *id && !context->GetObject(*id))
        *id = 0;
}
