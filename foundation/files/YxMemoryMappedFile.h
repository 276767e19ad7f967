#pragma once
// A whole file mapped read-only into memory, for readers that walk a file's
// bytes in place (compositions, archive entries, data arrays).

#include "foundation/YxTypes.h"

// Why a file is not mapped.
enum YX_MAPPING_ERROR {
    YXMAPPING_OK = 0,
    YXMAPPING_CANNOTOPEN = 1, // also after destruction
    YXMAPPING_CANNOTMAP = 2,  // an empty file cannot be mapped either
    YXMAPPING_CANNOTVIEW = 3,
};

class YxMemoryMappedFile {
public:
    // Maps the file at once; the error tells whether it worked.
    explicit YxMemoryMappedFile(const char *iFileName);
    ~YxMemoryMappedFile();
    YxMemoryMappedFile(const YxMemoryMappedFile &) = delete;
    YxMemoryMappedFile &operator=(const YxMemoryMappedFile &) = delete;

    // Null unless the error is YXMAPPING_OK.
    const void *GetBase() const;
    DWORD GetFileSize() const { return m_Size; }
    int GetErrorType() const { return m_Error; }

private:
    struct Mapping;
    Mapping *m_Mapping;
    DWORD m_Size = 0;
    int m_Error = YXMAPPING_CANNOTOPEN;
};
