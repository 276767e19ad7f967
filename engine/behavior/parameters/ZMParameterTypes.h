#pragma once
// A parameter type as the parameter manager keeps it: identity, parent,
// value size and the functions that create, release, copy, save and convert
// values of the type. Callers fill a record of this layout and hand it to
// ZMParameterManager::RegisterParameterType, which keeps its own copy.

#include "engine/core/ZMErrors.h"
#include "engine/core/ZMTypes.h"
#include "foundation/containers/XBitArray.h"
#include "foundation/containers/XString.h"

class ZMParameter;
struct ZMPluginEntry;

// Fills a freshly allocated, zeroed value.
typedef ZMERROR (*ZMPARAMETERCREATEDEFAULTFUNCTION)(ZMParameter *iParameter);
// Releases what the value owns.
typedef void (*ZMPARAMETERDELETEFUNCTION)(ZMParameter *iParameter);
// iLoad 0: builds a chunk of the value into *ioChunk; iLoad 1: reads the value from *ioChunk.
typedef void (*ZMPARAMETERSAVELOADFUNCTION)(ZMParameter *iParameter, ZMStateChunk **ioChunk, BOOL iLoad);
// Clears references to objects that no longer exist.
typedef void (*ZMPARAMETERCHECKFUNCTION)(ZMParameter *iParameter);
// Copies a value between two parameters of compatible types.
typedef void (*ZMPARAMETERCOPYFUNCTION)(ZMParameter *iDestination, ZMParameter *iSource);
// iWrite 1 parses ioText into the value; iWrite 0 formats the value into
// ioText (when not null) and returns the text's length plus one.
typedef int (*ZMPARAMETERSTRINGFUNCTION)(ZMParameter *iParameter, char *ioText, BOOL iWrite);
// Editor hook; nothing in the engine calls it.
typedef void (*ZMPARAMETERUICREATORFUNCTION)();

enum ZM_PARAMETERTYPE_FLAGS : ZMDWORD {
    // The value lives in a buffer even at 4 bytes; a loaded value of any size is accepted.
    ZM_PARAMETERTYPE_VARIABLESIZE = 0x001,
    // Left out of the "Registered Parameter" enum and of operation listings.
    ZM_PARAMETERTYPE_HIDDEN = 0x004,
    ZM_PARAMETERTYPE_FLAGS = 0x008,
    ZM_PARAMETERTYPE_STRUCT = 0x010,
    ZM_PARAMETERTYPE_ENUMS = 0x020,
    // An enum or flags type that a composition brought.
    ZM_PARAMETERTYPE_USER = 0x040,
    // A loaded value skips the 32-bit byte-order conversion.
    ZM_PARAMETERTYPE_RAWDATA = 0x080,
    // A user type to be written with the composition being saved.
    ZM_PARAMETERTYPE_TOSAVE = 0x100,
};

struct ZMParameterTypeDesc {
    // Written by registration.
    int m_Index = 0;
    ZMGUID m_Guid;
    ZMGUID m_DerivedFrom;
    XString m_TypeName;
    // Written by registration.
    int m_Valid = 0;
    int m_DefaultSize = 0;
    ZMPARAMETERCREATEDEFAULTFUNCTION m_CreateDefaultFunction = nullptr;
    ZMPARAMETERDELETEFUNCTION m_DeleteFunction = nullptr;
    ZMPARAMETERSAVELOADFUNCTION m_SaveLoadFunction = nullptr;
    ZMPARAMETERCHECKFUNCTION m_CheckFunction = nullptr;
    // Never null once registered: registration supplies a default.
    ZMPARAMETERCOPYFUNCTION m_CopyFunction = nullptr;
    ZMPARAMETERSTRINGFUNCTION m_StringFunction = nullptr;
    ZMPARAMETERUICREATORFUNCTION m_UICreatorFunction = nullptr;
    // The plug-in whose initialisation registered the type; null for the
    // engine's own types and those registered outside any initialisation.
    ZMPluginEntry *m_CreatorPlugin = nullptr;
    // Index into the enum, flags or structure table of the type's kind.
    int m_TableIndex = 0;
    ZMDWORD m_TypeFlags = 0;
    // For object types, the class of the objects whose ids the value holds.
    ZM_CLASSID m_Cid = 0;
    // Bit i set when this type is type i or derives from it.
    XBitArray m_Ancestors;
    // When not null, the value is an index into that manager's data.
    ZMGUID m_ManagerGuid;
};

// A descriptor is valid, its value held in place (4 bytes inside the
// parameter), when its default size is 4 and it is not variable-sized.
inline BOOL ZMIsInPlaceType(const ZMParameterTypeDesc *iType) {
    return iType && iType->m_Valid && iType->m_DefaultSize == 4 &&
           !(iType->m_TypeFlags & ZM_PARAMETERTYPE_VARIABLESIZE);
}
