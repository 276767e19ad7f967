// The parameter types that describe the options of readers.
#include "engine/core/ZMBehaviorLibraryLink.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/core/ZMReader.h"

#include <cstring>
#include <strings.h>

namespace {

// An empty or reversed range gives an empty string, so the text ":Scale" yields an empty kind.
XString Slice(const char *iText, const char *iEnd) {
    return iEnd > iText ? XString(iText, static_cast<int>(iEnd - iText)) : XString();
}

// The type of one option: a new hidden enumeration or flags type for those
// kinds, else the type named by the kind (zero when none has the name).
ZMGUID OptionType(const ZMBehaviorLibraryLink &iLink, ZMContext *iContext, const XString &iKind,
                  const XString &iMember, const char *iValues) {
    // The kind is compared without regard to case, so "flags" and "Flags" both make a new flags
    // type.
    BOOL flags = strcasecmp(iKind.CStr(), "Flags") == 0;
    if (!flags && strcasecmp(iKind.CStr(), "Enum") != 0)
        return iLink.ParameterNameToGuid ? iLink.ParameterNameToGuid(iContext, iKind.CStr()) : ZMGUID();
    auto registerType = flags ? iLink.RegisterFlagsType : iLink.RegisterEnumType;
    ZMGUID guid = iContext->GenerateUnusedGuid();
    // A zero GUID is returned when the type cannot be registered; the caller still adds it to the
    // member list.
    if (!registerType || registerType(iContext, guid, iMember.CStr(), iValues) != ZMERR_OK)
        return ZMGUID();
    if (iLink.HideParameterType)
        iLink.HideParameterType(iContext, guid);
    return guid;
}

} // namespace

// Builds one structure type with a member for each readable option. The entry must have reader
// information and the reader must not be null. When registration fails, or no option is readable,
// m_OptionsGuid keeps its earlier value.
void ZMPluginManager::RegisterReaderOptionsType(ZMPluginEntry *ioEntry, ZMReader *iReader,
                                                ZMContext *iContext) {
    const ZMBehaviorLibraryLink *link = ZMGetBehaviorLibraryLink();
    if (!link || !link->RegisterStructureType)
        return;
    XArray<ZMGUID> members;
    XString names;
    for (int i = 0; i < ioEntry->m_ReadersInfo->m_OptionCount; ++i) {
        const char *description = iReader->GetOptionText(i);
        // The text is cut at its first two colons. "Enum:Mode:Off=0,On=1" gives kind "Enum",
        // member "Mode" and values "Off=0,On=1"; "Float:Scale" has no second colon, so the member
        // is "Scale" and the values are empty. Text without a colon is skipped.
        const char *kindEnd = description ? strchr(description, ':') : nullptr;
        if (!kindEnd)
            continue;
        const char *memberEnd = strchr(kindEnd + 1, ':');
        XString member = memberEnd ? Slice(kindEnd + 1, memberEnd) : XString(kindEnd + 1);
        // A GUID is added even when it is zero, and the name is added below in the same pass, so
        // both lists keep the same order. The two options above, in turn, would give the names
        // "Mode,Scale".
        members.PushBack(
            OptionType(*link, iContext, Slice(description, kindEnd), member, memberEnd ? memberEnd + 1 : ""));
        if (names.Length() > 0)
            names += ",";
        names += member;
    }
    if (members.Size() == 0)
        return;
    ZMGUID guid = iContext->GenerateUnusedGuid();
    XString name = ioEntry->m_PluginInfo.m_Description;
    name += " Options Parameter";
    if (link->RegisterStructureType(iContext, guid, name.CStr(), names.CStr(), members) != ZMERR_OK)
        return;
    if (link->HideParameterType)
        link->HideParameterType(iContext, guid);
    // Stored only once the structure is registered, as CreateReaderOptionsParameter builds
    // parameters from this GUID.
    ioEntry->m_ReadersInfo->m_OptionsGuid = guid;
}

// Undoes RegisterReaderOptionsType for one entry, which must have reader information.
void ZMPluginManager::UnregisterReaderOptionsType(ZMPluginEntry *ioEntry, ZMContext *iContext) {
    ZMGUID &options = ioEntry->m_ReadersInfo->m_OptionsGuid;
    const ZMBehaviorLibraryLink *link = ZMGetBehaviorLibraryLink();
    XArray<ZMGUID> doomed;
    doomed.PushBack(options);
    XArray<ZMGUID> members;
    // The members are read before anything is unregistered, because they are found through the
    // structure's own GUID. Only member types with named values are added to the list, so a plain
    // type such as a number stays registered.
    if (link && link->GetStructureMembers && link->GetStructureMembers(iContext, options, members))
        for (ZMGUID *member = members.Begin(); member != members.End(); ++member)
            if (link->HasNamedValues && link->HasNamedValues(iContext, *member))
                doomed.PushBack(*member);
    for (ZMGUID *guid = doomed.Begin(); link && link->UnregisterParameterType && guid != doomed.End(); ++guid)
        link->UnregisterParameterType(iContext, *guid);
    // Cleared even when the link is missing, so the entry no longer refers to the structure type.
    options = ZMGUID();
}

// A given GUID decides alone: when it matches no plug-in, the extension is not tried. Returns null
// when the entry or the needed link function is missing.
ZMParameter *ZMPluginManager::CreateReaderOptionsParameter(ZMContext *iContext, const void *iPackedValues,
                                                           const ZMFileExtension *iExtension,
                                                           const ZMGUID *iReader) {
    ZMPluginEntry *entry = iReader ? FindPluginByGuid(*iReader, -1) : FindReaderPlugin(iExtension, -1);
    const ZMBehaviorLibraryLink *link = ZMGetBehaviorLibraryLink();
    if (!iContext || !entry || !entry->m_ReadersInfo || !link || !link->CreateStructureParameter)
        return nullptr;
    return link->CreateStructureParameter(iContext, "Temp", entry->m_ReadersInfo->m_OptionsGuid,
                                          iPackedValues);
}

// Returns 1 when the values were written to oPackedValues, otherwise 0. The caller must supply a
// buffer large enough for the structure, since no size is passed.
int ZMPluginManager::ReadReaderOptions(ZMContext *, void *oPackedValues, ZMParameter *iParameter) {
    const ZMBehaviorLibraryLink *link = ZMGetBehaviorLibraryLink();
    if (!iParameter || !oPackedValues || !link || !link->ReadStructureParameter)
        return 0;
    return link->ReadStructureParameter(iParameter, oPackedValues) ? 1 : 0;
}
