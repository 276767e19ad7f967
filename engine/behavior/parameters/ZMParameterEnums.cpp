/*
 * Turns textual declarations of named values into enum and flags types, and saves and reloads
 * those marked for saving. Both kinds share one path: RegisterNamedValues parses the text, stores
 * names and values in m_Enums or m_Flags and registers a 4-byte type derived from GUID_INT, whose
 * m_TableIndex leads back to that entry. The kind passed along picks the table, the counting rule
 * and the type flag. SaveData writes the types as text, and LoadData feeds that text to the same
 * registration after settling clashes with types already known.
 */
#include "engine/behavior/parameters/ZMParameterManager.h"

#include "engine/behavior/parameters/ZMParameterCopy.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterStrings.h"
#include "engine/behavior/parameters/ZMTextFormat.h"
#include "engine/core/ZMContext.h"
#include "engine/persistence/ZMStateChunk.h"

#include <cctype>
#include <cstring>
#include <memory>

namespace {

// SaveData writes these three values and LoadData looks for them, so changing one leaves the types
// in existing data unread. The two marks must differ from 0, which ends the list.
constexpr DWORD kUserTypesIdentifier = 0x0C0C0C0C;
constexpr int kUserEnumMark = 0x0B0B0B0B;
constexpr int kUserFlagsMark = 0x0A0A0A0A;

// A decimal value with wrap-around to 32 bits ("2147483648" is 0x80000000),
// blanks around it allowed; FALSE for anything else.
BOOL ParseDeclaredValue(const char *iBegin, const char *iEnd, int &oValue) {
    while (iBegin < iEnd && isspace(static_cast<unsigned char>(*iBegin)))
        ++iBegin;
    while (iEnd > iBegin && isspace(static_cast<unsigned char>(iEnd[-1])))
        --iEnd;
    BOOL negative = iBegin < iEnd && *iBegin == '-';
    if (iBegin < iEnd && (*iBegin == '-' || *iBegin == '+'))
        ++iBegin;
    // An empty value or a lone sign is refused; a blank after the sign fails the digit test below.
    if (iBegin == iEnd)
        return FALSE;
    DWORD value = 0;
    for (const char *c = iBegin; c < iEnd; ++c) {
        if (!isdigit(static_cast<unsigned char>(*c)))
            return FALSE;
        // Unsigned arithmetic makes the wrap-around well defined: "4294967297" ends as 1, and "-1"
        // is later taken as 0 - 1, which is 0xFFFFFFFF.
        value = value * 10 + static_cast<DWORD>(*c - '0');
    }
    oValue = static_cast<int>(negative ? 0u - value : value);
    return TRUE;
}

// Entries separated by ','; a name, then optionally '=' and a value. An
// entry without value follows the previous one: plus one, or for flags times
// two, starting at 0 or 1.
BOOL ParseDeclaration(const char *iText, BOOL iFlags, ZMEnumDesc &oEntry) {
    int previous = 0;
    const char *entry = iText;
    for (int index = 0;; ++index) {
        const char *end = strchr(entry, ',');
        if (!end)
            end = entry + strlen(entry);
        // The search stops at the entry's end; in "A,B=3" a search through the whole text would
        // give A the '=' that belongs to B.
        const char *equal = static_cast<const char *>(memchr(entry, '=', end - entry));
        int value;
        if (equal) {
            if (!ParseDeclaredValue(equal + 1, end, value))
                return FALSE;
        } else if (iFlags) {
            // With flags, "A,B,C=16,D" gives 1, 2, 16 and 32. Doubling as DWORD lets 0x40000000
            // become 0x80000000 without signed overflow; the entry after that wraps to 0.
            value = index == 0 ? 1 : static_cast<int>(static_cast<DWORD>(previous) * 2);
        } else {
            // As an enum, "Red,Green=5,Blue" gives 0, 5 and 6.
            value = index == 0 ? 0 : static_cast<int>(static_cast<DWORD>(previous) + 1);
        }
        oEntry.m_Values.PushBack(value);
        oEntry.m_Names.PushBack(ZMTextSlice(entry, static_cast<int>((equal ? equal : end) - entry)));
        previous = value;
        // A comma at the very end opens one more entry, with a zero-length name.
        if (!*end)
            return TRUE;
        entry = end + 1;
    }
}

} // namespace

// Writes every value out, even one that followed from its predecessor: "Red,Green=5,Blue" comes
// back as "Red=0,Green=5,Blue=6". The text therefore reads the same under the enum and the flags
// rule.
XString ZMEnumDesc::GetDeclaration() const {
    XString text;
    for (int i = 0; i < GetCount(); ++i) {
        if (i > 0)
            text += ',';
        text += m_Names[i];
        text += '=';
        text += m_Values[i];
    }
    return text;
}

ZMERROR ZMParameterManager::RegisterEnumType(ZMGUID iGuid, const char *iName, const char *iDeclaration) {
    return RegisterNamedValues(iGuid, iName, iDeclaration, ZM_PARAMETERTYPE_ENUMS);
}

ZMERROR ZMParameterManager::RegisterFlagsType(ZMGUID iGuid, const char *iName, const char *iDeclaration) {
    return RegisterNamedValues(iGuid, iName, iDeclaration, ZM_PARAMETERTYPE_FLAGS);
}

ZMERROR ZMParameterManager::RegisterNamedValues(ZMGUID iGuid, const char *iName, const char *iDeclaration,
                                                ZMDWORD iKind) {
    if (!iName || !iDeclaration)
        return ZMERR_INVALIDPARAMETER;
    if (GuidToType(iGuid) >= 0)
        return ZMERR_INVALIDGUID;
    // Owned here until the registration succeeds, so the early returns free it.
    std::unique_ptr<ZMEnumDesc> entry(new ZMEnumDesc);
    if (!ParseDeclaration(iDeclaration, iKind == ZM_PARAMETERTYPE_FLAGS, *entry))
        return ZMERR_INVALIDPARAMETER;
    XArray<ZMEnumDesc *> &table = iKind == ZM_PARAMETERTYPE_FLAGS ? m_Flags : m_Enums;
    ZMParameterTypeDesc desc;
    desc.m_Guid = iGuid;
    desc.m_DerivedFrom = GUID_INT;
    desc.m_TypeName = iName;
    desc.m_DefaultSize = 4;
    desc.m_StringFunction = iKind == ZM_PARAMETERTYPE_FLAGS ? ZMFlagsStringFunc : ZMEnumStringFunc;
    desc.m_CopyFunction = ZMInPlaceCopy;
    desc.m_TypeFlags = iKind;
    // This is the index the entry gets from the PushBack below, so nothing may be added to the
    // table in between; a failed registration adds nothing.
    desc.m_TableIndex = table.Size();
    ZMERROR result = RegisterParameterType(desc);
    if (result == ZMERR_OK)
        table.PushBack(entry.release());
    return result;
}

ZMERROR ZMParameterManager::ChangeEnumDeclaration(ZMGUID iGuid, const char *iDeclaration) {
    return ChangeNamedValues(iGuid, iDeclaration, ZM_PARAMETERTYPE_ENUMS);
}

ZMERROR ZMParameterManager::ChangeFlagsDeclaration(ZMGUID iGuid, const char *iDeclaration) {
    return ChangeNamedValues(iGuid, iDeclaration, ZM_PARAMETERTYPE_FLAGS);
}

// Replaces names and values inside the existing entry, so the type keeps its number, its GUID and
// its place in the table. Values held by parameters are not touched, whether or not a name still
// matches them.
ZMERROR ZMParameterManager::ChangeNamedValues(ZMGUID iGuid, const char *iDeclaration, ZMDWORD iKind) {
    const XArray<ZMEnumDesc *> &table = iKind == ZM_PARAMETERTYPE_FLAGS ? m_Flags : m_Enums;
    if (table.Size() == 0 || !iDeclaration)
        return ZMERR_INVALIDPARAMETER;
    int type = GuidToType(iGuid);
    ZMEnumDesc *entry = type > 0 ? GetNamedValuesByType(type, iKind) : nullptr;
    if (!entry)
        return ZMERR_INVALIDGUID;
    // Parsed apart first: a bad declaration then leaves the old names in place instead of a
    // half-filled entry.
    ZMEnumDesc declared;
    if (!ParseDeclaration(iDeclaration, iKind == ZM_PARAMETERTYPE_FLAGS, declared))
        return ZMERR_INVALIDPARAMETER;
    *entry = declared;
    return ZMERR_OK;
}

// The type's flag must match the kind, because m_TableIndex alone does not say which table it
// counts in: the first enum and the first flags type both have index 0.
ZMEnumDesc *ZMParameterManager::GetNamedValuesByType(int iType, ZMDWORD iKind) const {
    const ZMParameterTypeDesc *type = GetParameterTypeDescription(iType);
    const XArray<ZMEnumDesc *> &table = iKind == ZM_PARAMETERTYPE_FLAGS ? m_Flags : m_Enums;
    if (!type || !(type->m_TypeFlags & iKind) || type->m_TableIndex < 0 || type->m_TableIndex >= table.Size())
        return nullptr;
    return table[type->m_TableIndex];
}

ZMEnumDesc *ZMParameterManager::GetEnumDescByType(int iType) const {
    return GetNamedValuesByType(iType, ZM_PARAMETERTYPE_ENUMS);
}

ZMFlagsDesc *ZMParameterManager::GetFlagsDescByType(int iType) const {
    return GetNamedValuesByType(iType, ZM_PARAMETERTYPE_FLAGS);
}

ZMStructDesc *ZMParameterManager::GetStructDescByType(int iType) const {
    const ZMParameterTypeDesc *type = GetParameterTypeDescription(iType);
    if (!type || !(type->m_TypeFlags & ZM_PARAMETERTYPE_STRUCT) || type->m_TableIndex < 0 ||
        type->m_TableIndex >= m_Structs.Size())
        return nullptr;
    return m_Structs[type->m_TableIndex];
}

// Returns null when there is nothing to save. Otherwise the layout is the identifier, then a mark,
// GUID, name and declaration per type, then 0; LoadData must read the fields in this order.
ZMStateChunk *ZMParameterManager::SaveData(ZMFile *iFile) {
    ZMStateChunk *chunk = nullptr;
    for (int i = 0; i < m_Types.Size(); ++i) {
        const ZMParameterTypeDesc *type = m_Types[i];
        const ZMEnumDesc *entry =
            type && (type->m_TypeFlags & ZM_PARAMETERTYPE_TOSAVE)
                ? (type->m_TypeFlags & ZM_PARAMETERTYPE_ENUMS ? GetEnumDescByType(i) : GetFlagsDescByType(i))
                : nullptr;
        if (!entry)
            continue;
        if (!chunk) {
            chunk = ZMCreateStateChunk(0, iFile);
            chunk->StartWrite();
            chunk->WriteIdentifier(kUserTypesIdentifier);
        }
        chunk->WriteInt(type->m_TypeFlags & ZM_PARAMETERTYPE_ENUMS ? kUserEnumMark : kUserFlagsMark);
        chunk->WriteGuid(type->m_Guid);
        chunk->WriteString(type->m_TypeName.CStr());
        chunk->WriteString(entry->GetDeclaration().CStr());
    }
    if (chunk) {
        chunk->WriteInt(0);
        chunk->CloseChunk();
    }
    return chunk;
}

// Only a type that a composition brought gives way to the loaded one:
// replacing an engine or plug-in type would strip its parameters.
BOOL ZMParameterManager::ResolveDuplicate(int iExisting, const XString &iName, const char *iWhat) {
    // No existing type means no clash, which also covers the -1 of a failed lookup.
    const ZMParameterTypeDesc *existing = GetParameterTypeDescription(iExisting);
    if (!existing)
        return TRUE;
    if (m_DuplicatePolicy != ZM_DUPLICATE_REPLACE || !(existing->m_TypeFlags & ZM_PARAMETERTYPE_USER)) {
        m_Context->OutputToConsoleEx("Warning: Loading User Enum/Flag: %s 's %s already exists, ignored",
                                     iName.CStr(), iWhat);
        return FALSE;
    }
    // Types derived from the old one go with it, and parameters of the removed types lose their
    // type.
    UnregisterParameterType(existing->m_Guid);
    m_Context->OutputToConsoleEx("Warning: Loading User Enum/Flag: %s 's %s already exists, replaced",
                                 iName.CStr(), iWhat);
    return TRUE;
}

// Missing data counts as success, and so does an entry that is skipped or fails to register:
// ZMERR_OK does not say how many types arrived.
ZMERROR ZMParameterManager::LoadData(ZMStateChunk *iChunk, ZMFile *) {
    if (!iChunk)
        return ZMERR_OK;
    iChunk->StartRead();
    if (!iChunk->SeekIdentifier(kUserTypesIdentifier))
        return ZMERR_OK;
    for (int kind = iChunk->ReadInt(); kind != 0 && !iChunk->HasReadError(); kind = iChunk->ReadInt()) {
        ZMGUID guid = iChunk->ReadGuid();
        XString name = iChunk->ReadString();
        XString declaration = iChunk->ReadString();
        // The fields are read before this test, so an entry with an unknown mark is stepped over
        // and the next ReadInt starts at the following entry. After a read error the loop
        // condition ends the loop.
        if ((kind != kUserEnumMark && kind != kUserFlagsMark) || iChunk->HasReadError())
            continue;
        // The name is looked up after the GUID clash is settled: a replaced type with the same
        // GUID and name is gone by then and does not clash twice.
        if (!ResolveDuplicate(GuidToType(guid), name, "GUID") ||
            !ResolveDuplicate(ParameterNameToType(name.CStr()), name, "name"))
            continue;
        ZMERROR result = kind == kUserEnumMark ? RegisterEnumType(guid, name.CStr(), declaration.CStr())
                                               : RegisterFlagsType(guid, name.CStr(), declaration.CStr());
        // This flag is what lets ResolveDuplicate replace the type at a later load.
        if (result == ZMERR_OK)
            GetParameterTypeDescriptionByGuid(guid)->m_TypeFlags |= ZM_PARAMETERTYPE_USER;
    }
    return ZMERR_OK;
}
