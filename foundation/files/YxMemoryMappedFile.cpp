/*
 * Keeps a whole-file mapping alive from construction to destruction, with the platform's record
 * hidden in an allocated struct.
 */
#include "foundation/files/YxMemoryMappedFile.h"

#include "platform/system/system.h"

struct YxMemoryMappedFile::Mapping {
    sys::MappedFile file;
};

YxMemoryMappedFile::YxMemoryMappedFile(const char *iFileName) : m_Mapping(new Mapping) {
    m_Error = static_cast<int>(sys::MapFile(iFileName, m_Mapping->file));
    m_Size = m_Error == YXMAPPING_OK ? static_cast<DWORD>(m_Mapping->file.size) : 0;
}

YxMemoryMappedFile::~YxMemoryMappedFile() {
    // Unmapping comes first because the record it works on lives inside the allocation deleted
    // next.
    sys::UnmapFile(m_Mapping->file);
    delete m_Mapping;
    m_Error = YXMAPPING_CANNOTOPEN;
}

const void *YxMemoryMappedFile::GetBase() const {
    return m_Mapping->file.view;
}
