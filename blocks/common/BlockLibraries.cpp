/*
 * Turns a library's table of parameter types into registrations with the context's parameter
 * manager, and takes them out again by GUID. No list is kept between the two calls, so both must
 * be given the same table or some types stay registered. The third function fills a plug-in record
 * that its caller owns.
 */
#include "blocks/common/BlockLibraries.h"

#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterTypes.h"
#include "engine/core/ZMContext.h"

namespace {

bool IsEnum(LibraryTypeKind iKind) {
    return iKind == kEnumType || iKind == kHiddenEnumType;
}

bool IsHidden(LibraryTypeKind iKind) {
    return iKind == kHiddenEnumType || iKind == kHiddenFlagsType;
}

} // namespace

ZMERROR RegisterLibraryTypes(ZMContext *iContext, std::span<const LibraryType> iTypes) {
    ZMParameterManager *types = iContext->GetParameterManager();
    for (const LibraryType &type : iTypes) {
        if (IsEnum(type.kind))
            types->RegisterEnumType(type.guid, type.name, type.values);
        else
            types->RegisterFlagsType(type.guid, type.name, type.values);
    }
    // Flagging needs the type's description, so it waits for a second pass after registration; the
    // flag is added to those already set, and a GUID without a description is skipped.
    for (const LibraryType &type : iTypes)
        if (IsHidden(type.kind))
            if (ZMParameterTypeDesc *desc = types->GetParameterTypeDescriptionByGuid(type.guid))
                desc->m_TypeFlags |= ZM_PARAMETERTYPE_HIDDEN;
    return ZMERR_OK;
}

ZMERROR UnregisterLibraryTypes(ZMContext *iContext, std::span<const LibraryType> iTypes) {
    ZMParameterManager *types = iContext->GetParameterManager();
    for (const LibraryType &type : iTypes)
        types->UnregisterParameterType(type.guid);
    return ZMERR_OK;
}

ZMPluginInfo *FillLibraryRecord(ZMPluginInfo &oRecord, ZMGUID iGuid, const char *iDescription,
                                const char *iSummary, int iType, ZMPLUGINFCT iInit, ZMPLUGINFCT iExit) {
    // The extension is cut to its three characters as it is copied.
    oRecord = {iGuid, ZMFileExtension(""), iDescription, "Zormanel", iSummary, 1, iInit, iType, iExit};
    return &oRecord;
}
