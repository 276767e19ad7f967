/*
 * Remembers the name when opening for writing; the writability probe uses its own YxFile, leaving
 * m_File alone.
 */
#include "engine/core/ZMFileWriter.h"

BOOL ZMDefaultFileWriter::Open(const char *iName) {
    m_Name = iName ? iName : "";
    return m_File.Open(m_Name.CStr(), YXFILE_WRITE);
}

BOOL ZMDefaultFileWriter::CanWrite(const char *iName) {
    YxFile probe;
    if (!probe.Open(iName, YXFILE_APPEND))
        return FALSE;
    probe.Close();
    return TRUE;
}
