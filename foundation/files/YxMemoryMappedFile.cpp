#include "foundation/files/YxMemoryMappedFile.h"

YxMemoryMappedFile::YxMemoryMappedFile(const char *iFileName) {
    m_Error = static_cast<int>(sys::MapFile(iFileName, m_Mapping));
    m_Size = m_Error == YXMAPPING_OK ? static_cast<DWORD>(m_Mapping.size) : 0;
}

YxMemoryMappedFile::~YxMemoryMappedFile() {
    sys::UnmapFile(m_Mapping);
    m_Error = YXMAPPING_CANNOTOPEN;
}
