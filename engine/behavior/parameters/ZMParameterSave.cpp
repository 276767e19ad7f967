/*
 * Writes parameters into state chunks and reads them back. Each class's Save extends the chunk its
 * base class returns, and only the object's own final class closes it; Load runs in the same
 * base-first order. A value section holds the type's GUID, then a word that says how the value is
 * stored, then the data, so the type must be set before the value can be read. Outputs add their
 * destinations, locals add marker sections, and inputs store a type and a source but no value.
 * Types renamed since older files are mapped to their present GUIDs on load.
 */
#include "engine/behavior/parameters/ZMParameter.h"

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMFileLink.h"
#include "engine/persistence/ZMStateChunk.h"

#include <cstring>

namespace {

// These numbers are the file format: a changed one no longer finds its section in existing files.
// A number may serve twice, as 0x400 and 0x200 do, because locals and inputs look up their own
// sections.
constexpr DWORD kValueIdentifier = 0x40;
constexpr DWORD kDestinationsIdentifier = 0x20;
constexpr DWORD kMyselfIdentifier = 0x200;
constexpr DWORD kSettingsIdentifier = 0x400;
constexpr DWORD kSharedSourceIdentifier = 0x800;
constexpr DWORD kDirectSourceIdentifier = 0x1000;
constexpr DWORD kDisabledIdentifier = 0x2000;
// Identifiers of inputs saved by older versions.
constexpr DWORD kOldTypeIdentifier = 0x400;
constexpr DWORD kOldOwnerIdentifier = 0x80;
constexpr DWORD kOldSharedIdentifier = 0x100;
constexpr DWORD kOldSourceIdentifier = 0x200;

// How the value follows the type's GUID in a parameter's chunk.
enum SaveMode { kSavedBySubChunk = 0, kSavedAsBuffer = 1, kSavedAsObject = 2, kSavedEmpty = 3 };

// The flags a load resets; the operation-result flag stays.
constexpr ZMDWORD kLoadedFlags = ZM_PARAMETEROUT_SETTINGS | ZM_PARAMETERIN_DISABLED | ZM_PARAMETERIN_THIS |
                                 ZM_PARAMETERIN_SHARED | ZM_PARAMETEROUT_DELETEAFTERUSE;

ZMGUID ReplaceOldGuid(ZMGUID iGuid) {
    if (iGuid == GUID_OLDMESSAGE)
        return GUID_MESSAGE;
    if (iGuid == GUID_OLDATTRIBUTE)
        return GUID_ATTRIBUTE;
    if (iGuid == GUID_ID)
        return GUID_OBJECT;
    // This mapping changes only the type. The stored number needs converting too, so LoadValue
    // also hands the GUID as saved to LoadBuffer.
    if (iGuid == GUID_OLDTIME)
        return GUID_TIME;
    return iGuid;
}

// A type whose value is an object it owns (a collection, a curve, a chunk,
// dependency options, a pointer) takes its value only through its own
// save and load: four bytes from a file would stand for the pointer.
BOOL HoldsObject(const ZMParameterTypeDesc &iType) {
    return iType.m_SaveLoadFunction || iType.m_DeleteFunction;
}

// Whether a saved value's mode is one the type writes; any other leaves the
// value as it is.
BOOL ModeFits(const ZMParameterTypeDesc &iType, int iMode) {
    switch (iMode) {
    case kSavedEmpty:
        return TRUE;
    case kSavedBySubChunk:
        // LoadValue calls this function without testing it, so the mode must be refused here when
        // the type has none.
        return iType.m_SaveLoadFunction != nullptr;
    case kSavedAsBuffer:
        return !HoldsObject(iType);
    case kSavedAsObject:
        return !HoldsObject(iType) && iType.m_Cid && ZMClassIsChildOf(iType.m_Cid, ZMCID_OBJECT);
    default:
        // Any other word is taken as the start of a manager's GUID, which SaveValue writes in
        // place of a mode, so only a type with a manager accepts it.
        return !HoldsObject(iType) && !iType.m_ManagerGuid.IsNull();
    }
}

// False for null as well, so a caller may cast after this single test.
BOOL IsKindOf(ZMObject *iObject, ZM_CLASSID iClass) {
    return iObject && ZMClassIsChildOf(iObject->GetClassID(), iClass);
}

} // namespace

void ZMParameter::PreSave(ZMFile *iFile, ZMDWORD iFlags) {
    ZMObject::PreSave(iFile, iFlags);
    // Objects of these three classes are handed to the file along with the parameter; for other
    // object types SaveValue writes just the reference.
    const ZM_CLASSID cid = GetParameterClassID();
    if (cid == ZMCID_STATE || cid == ZMCID_CRITICALSECTION || cid == ZMCID_SYNCHRO)
        ZMFileSaveObject(iFile, GetValueObject(FALSE), iFlags);
}

ZMStateChunk *ZMParameter::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *chunk = ZMExtendStateChunk(ZMCID_PARAMETER, ZMObject::Save(iFile, iFlags), iFile);
    SaveValue(chunk, iFile);
    // A derived class still has its own sections to add, so the chunk is closed here only for a
    // plain ZMParameter.
    if (GetClassID() == ZMCID_PARAMETER)
        chunk->CloseChunk();
    return chunk;
}

void ZMParameter::SaveValue(ZMStateChunk *iChunk, ZMFile *) {
    iChunk->WriteIdentifier(kValueIdentifier);
    iChunk->WriteGuid(GetGUID());
    if (GetObjectFlags() & ZM_OBJECT_ONLYFORFILEREFERENCE)
        return;
    // An empty value still records the type: loading sets the type and leaves the value alone.
    if ((GetObjectFlags() & ZM_PARAMETEROUT_PARAMOP) || !m_ParamType) {
        iChunk->WriteInt(kSavedEmpty);
        return;
    }
    // The order of these tests decides the layout. A managed type comes first and writes no mode
    // word; the manager's GUID stands in its place, followed by the value, or 0 when there is no
    // data.
    if (!m_ParamType->m_ManagerGuid.IsNull()) {
        int value = 0;
        if (const void *data = GetReadDataPtr(TRUE))
            memcpy(&value, data, sizeof(value));
        iChunk->WriteManagerInt(m_ParamType->m_ManagerGuid, value);
        return;
    }
    if (m_ParamType->m_SaveLoadFunction) {
        iChunk->WriteInt(kSavedBySubChunk);
        // The type's function creates the sub-chunk; it is written into the parent and then
        // deleted here.
        ZMStateChunk *sub = nullptr;
        m_ParamType->m_SaveLoadFunction(this, &sub, FALSE);
        iChunk->WriteSubChunk(sub);
        ZMDeleteStateChunk(sub);
        return;
    }
    if (m_ParamType->m_Cid && ZMClassIsChildOf(m_ParamType->m_Cid, ZMCID_OBJECT)) {
        iChunk->WriteInt(kSavedAsObject);
        iChunk->WriteObject(GetValueObject(TRUE));
        return;
    }
    iChunk->WriteInt(kSavedAsBuffer);
    // A type's value is an index, written as the GUID of the type it stands for so that the file
    // does not depend on the numbering. LoadBuffer turns it back into an index.
    if (m_ParamType->m_Guid == GUID_PARAMETERTYPE) {
        int type = -1;
        if (const void *data = GetReadDataPtr(FALSE))
            memcpy(&type, data, sizeof(type));
        ZMParameterManager *manager = GetParameterManager();
        iChunk->WriteGuid(manager ? manager->TypeToGuid(type) : ZMGUID());
        return;
    }
    iChunk->WriteBufferDwords(m_Size, GetReadDataPtr(FALSE));
}

ZMERROR ZMParameter::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    ZMERROR result = ZMObject::Load(iChunk, iFile);
    if (result != ZMERR_OK)
        return result;
    // Cleared before any derived Load goes on, so that a flag is set afterwards only if its
    // section is in the file.
    ModifyObjectFlags(0, kLoadedFlags);
    return LoadValue(iChunk);
}

ZMERROR ZMParameter::LoadValue(ZMStateChunk *iChunk) {
    // A variable parameter's type and value are its variable's: it writes no
    // value section, and one in a damaged file would give it a type whose
    // value its variable's storage cannot hold.
    if (ZMClassIsChildOf(GetClassID(), ZMCID_PARAMETERVARIABLE))
        return ZMERR_OK;
    // Without a value section the parameter keeps its type and value, and the load still succeeds.
    if (!iChunk->SeekIdentifier(kValueIdentifier))
        return ZMERR_OK;
    ZMGUID saved = iChunk->ReadGuid();
    ZMGUID guid = ReplaceOldGuid(saved);
    // SetGUID is skipped when the type already matches and the storage has its default size; a
    // value that has grown or shrunk goes through it again.
    if (!m_ParamType || GetGUID() != guid || m_Size != m_ParamType->m_DefaultSize)
        SetGUID(guid);
    int mode = iChunk->ReadInt();
    if (!m_ParamType) {
        if (m_Context)
            m_Context->OutputToConsoleExBeep(
                "%s : Unknown Parameter Type (Dll declaring this parameter is maybe absent)",
                GetName() ? GetName() : "");
        // The mode has been read but the value has not: without a type its layout is unknown.
        return ZMERR_INVALIDARGUMENT;
    }
    if (!ModeFits(*m_ParamType, mode))
        return ZMERR_OK;
    switch (mode) {
    case kSavedEmpty:
        return ZMERR_OK;
    case kSavedBySubChunk: {
        ZMStateChunk *sub = iChunk->ReadSubChunk();
        m_ParamType->m_SaveLoadFunction(this, &sub, TRUE);
        ZMDeleteStateChunk(sub);
        return ZMERR_OK;
    }
    case kSavedAsBuffer:
        return LoadBuffer(iChunk, saved);
    case kSavedAsObject: {
        // Only the id is read, not the object, because the parameter's value is the id itself.
        ZM_ID id = iChunk->ReadObjectID();
        SetValue(&id, sizeof(id));
        return ZMERR_OK;
    }
    default: {
        // A manager value: the mode was the first word of the manager's GUID.
        iChunk->ReadDword();
        // The third word of the section's tail: the first was read as the mode, the second was
        // skipped, and this one is the value.
        int value = iChunk->ReadInt();
        SetValue(&value, sizeof(value));
        return ZMERR_OK;
    }
    }
}

// A stored buffer shorter than the type's fixed size would leave readers of
// the value reading past it: such a value keeps the default.
ZMERROR ZMParameter::LoadBuffer(ZMStateChunk *iChunk, ZMGUID iSavedGuid) {
    if (m_ParamType->m_Guid == GUID_PARAMETERTYPE) {
        ZMParameterManager *manager = GetParameterManager();
        int type = manager ? manager->GuidToType(iChunk->ReadGuid()) : -1;
        SetValue(&type, sizeof(type));
        return ZMERR_OK;
    }
    void *buffer = nullptr;
    int size = iChunk->ReadBuffer(&buffer);
    // The old type held whole milliseconds and the present one holds a float, so 1500 becomes
    // 1500.0f. The test needs the saved GUID because m_ParamType is already the new type.
    if (iSavedGuid == GUID_OLDTIME) {
        int ms = 0;
        if (size >= static_cast<int>(sizeof(ms))) {
            memcpy(&ms, buffer, sizeof(ms));
            float time = static_cast<float>(ms);
            SetValue(&time, sizeof(time));
        }
    } else if (m_ParamType->m_TypeFlags & ZM_PARAMETERTYPE_VARIABLESIZE) {
        // A variable-size value takes the stored length as it is, zero included.
        SetValue(buffer, size);
    } else if (size > 0 && size >= m_ParamType->m_DefaultSize) {
        // With a default size of 12, a buffer of 8 bytes is ignored, while one of 16 is passed on
        // with its full size.
        SetValue(buffer, size);
    }
    // ReadBuffer's array belongs to this method and is freed on every branch.
    delete[] static_cast<BYTE *>(buffer);
    return ZMERR_OK;
}

void ZMParameterOut::PreSave(ZMFile *iFile, ZMDWORD iFlags) {
    ZMParameter::PreSave(iFile, iFlags);
    for (int i = 0; i < m_Destinations.Size(); ++i)
        ZMFileSaveObject(iFile, m_Destinations[i], iFlags);
}

ZMStateChunk *ZMParameterOut::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *chunk = ZMExtendStateChunk(ZMCID_PARAMETEROUT, ZMParameter::Save(iFile, iFlags), iFile);
    // No section is written for an empty list.
    if (m_Destinations.Size() > 0) {
        chunk->WriteIdentifier(kDestinationsIdentifier);
        chunk->WriteInt(m_Destinations.Size());
        for (int i = 0; i < m_Destinations.Size(); ++i)
            chunk->WriteObject(m_Destinations[i]);
    }
    if (GetClassID() == ZMCID_PARAMETEROUT)
        chunk->CloseChunk();
    return chunk;
}

ZMERROR ZMParameterOut::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    ZMERROR result = ZMParameter::Load(iChunk, iFile);
    // An unknown value type does not stop the destinations from being read; its error is still
    // what the method returns. The present list is cleared only once the section is found.
    if (!iChunk || !iChunk->SeekIdentifier(kDestinationsIdentifier))
        return result;
    RemoveAllDestinations();
    int count = iChunk->ReadInt();
    // The count comes from the file, so a read error also ends the loop.
    for (int i = 0; i < count && !iChunk->HasReadError(); ++i) {
        ZMObject *destination = iChunk->ReadObject(m_Context);
        if (IsKindOf(destination, ZMCID_PARAMETER))
            AddDestination(static_cast<ZMParameter *>(destination), FALSE);
    }
    return result;
}

ZMStateChunk *ZMParameterLocal::Save(ZMFile *iFile, ZMDWORD iFlags) {
    // A myself local skips ZMParameter::Save and so has no value section, which LoadValue accepts
    // as a success.
    ZMStateChunk *base =
        IsMyselfParameter() ? ZMObject::Save(iFile, iFlags) : ZMParameter::Save(iFile, iFlags);
    ZMStateChunk *chunk = ZMExtendStateChunk(ZMCID_PARAMETERLOCAL, base, iFile);
    if (IsMyselfParameter())
        chunk->WriteIdentifier(kMyselfIdentifier);
    if (GetObjectFlags() & ZM_PARAMETEROUT_SETTINGS)
        chunk->WriteIdentifier(kSettingsIdentifier);
    if (GetClassID() == ZMCID_PARAMETERLOCAL)
        chunk->CloseChunk();
    return chunk;
}

ZMERROR ZMParameterLocal::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    ZMERROR result = ZMParameter::Load(iChunk, iFile);
    if (!iChunk)
        return result;
    // Both markers are read after the base load, which clears the settings flag.
    if (iChunk->SeekIdentifier(kMyselfIdentifier))
        SetAsMyselfParameter(TRUE);
    if (iChunk->SeekIdentifier(kSettingsIdentifier))
        ModifyObjectFlags(ZM_PARAMETEROUT_SETTINGS, 0);
    return result;
}

void ZMParameterIn::PreSave(ZMFile *iFile, ZMDWORD iFlags) {
    ZMObject::PreSave(iFile, iFlags);
    ZMFileSaveObject(iFile, GetRealSource(), iFlags);
}

ZMStateChunk *ZMParameterIn::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *chunk = ZMExtendStateChunk(ZMCID_PARAMETERIN, ZMObject::Save(iFile, iFlags), iFile);
    // The identifier itself records whether the source is shared; exactly one of the two is
    // written.
    chunk->WriteIdentifier(IsShared() ? kSharedSourceIdentifier : kDirectSourceIdentifier);
    chunk->WriteGuid(GetGUID());
    // This is the direct source, which for a shared input is another input, while PreSave hands
    // over the one GetRealSource finds.
    chunk->WriteObject(m_Source);
    if (GetObjectFlags() & ZM_PARAMETERIN_DISABLED)
        chunk->WriteIdentifier(kDisabledIdentifier);
    if (GetClassID() == ZMCID_PARAMETERIN)
        chunk->CloseChunk();
    return chunk;
}

ZMERROR ZMParameterIn::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    ZMERROR result = ZMObject::Load(iChunk, iFile);
    if (result != ZMERR_OK)
        return result;
    ModifyObjectFlags(0, ZM_OBJECT_PARAMMASK);
    ZMGUID guid;
    ZMObject *source = nullptr;
    BOOL shared = FALSE;
    // The oldest layout keeps type, owner and source in separate sections, with a shared source
    // taking precedence over a direct one.
    if (iChunk->GetDataVersion() <= 0) {
        if (iChunk->SeekIdentifier(kOldTypeIdentifier))
            guid = iChunk->ReadGuid();
        if (iChunk->SeekIdentifier(kOldOwnerIdentifier))
            m_Owner = iChunk->ReadObject(m_Context);
        if (iChunk->SeekIdentifier(kOldSharedIdentifier)) {
            source = iChunk->ReadObject(m_Context);
            shared = TRUE;
        } else if (iChunk->SeekIdentifier(kOldSourceIdentifier)) {
            source = iChunk->ReadObject(m_Context);
        }
    } else {
        BOOL sharedLayout = iChunk->SeekIdentifier(kSharedSourceIdentifier);
        if (sharedLayout || iChunk->SeekIdentifier(kDirectSourceIdentifier)) {
            guid = iChunk->ReadGuid();
            // Data versions 1 to 4 have a buffer between the type and the source; it must be
            // consumed for ReadObject to start at the source.
            if (iChunk->GetDataVersion() < 5)
                iChunk->ReadAndFillBuffer(nullptr, 0);
            source = iChunk->ReadObject(m_Context);
            shared = sharedLayout;
        } else if (iChunk->SeekIdentifier(kOldTypeIdentifier)) {
            guid = iChunk->ReadGuid();
            // The fields follow one another without identifiers, so all three objects are read in
            // this order, even though only one of the last two becomes the source.
            m_Owner = iChunk->ReadObject(m_Context);
            ZMObject *sharedInput = iChunk->ReadObject(m_Context);
            ZMObject *directSource = iChunk->ReadObject(m_Context);
            shared = sharedInput != nullptr;
            source = shared ? sharedInput : directSource;
        }
        if (iChunk->SeekIdentifier(kDisabledIdentifier))
            ModifyObjectFlags(ZM_PARAMETERIN_DISABLED, 0);
    }
    // A file may name anything as the source: only parameters are kept.
    if (!IsKindOf(source, shared ? ZMCID_PARAMETERIN : ZMCID_PARAMETER))
        source = nullptr;
    m_Source = source;
    if (shared)
        ModifyObjectFlags(ZM_PARAMETERIN_SHARED, 0);
    ZMParameterManager *manager = ZMGetParameterManager(m_Context);
    // The descriptor is set directly, since an input has no value storage here to resize.
    m_ParamType = manager ? manager->GetParameterTypeDescriptionByGuid(ReplaceOldGuid(guid)) : nullptr;
    return ZMERR_OK;
}
