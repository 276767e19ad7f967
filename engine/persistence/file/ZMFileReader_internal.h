#pragma once
// Reads the values of a composition from a stream and remembers the first
// one that did not fit: counts and sizes are taken only when the rest of
// the stream can hold them.

#include "engine/persistence/ZMDataStream.h"
#include "foundation/memory/YxMemoryManager.h"

#include <cstring>

class ZMFileReader {
public:
    explicit ZMFileReader(ZMDataStream *iStream) : m_Stream(iStream) {}

    BOOL Failed() const { return m_Failed; }
    void Fail() { m_Failed = TRUE; }
    int Remaining() { return m_Stream->Size() - m_Stream->Position(); }

    DWORD Dword() {
        DWORD value = 0;
        if (!m_Failed && !m_Stream->Read(&value, sizeof(value)))
            m_Failed = TRUE;
        return value;
    }
    int Int() { return static_cast<int>(Dword()); }
    ZMGUID Guid() {
        DWORD first = Dword();
        return ZMGUID(first, Dword());
    }
    // A count of items of at least iItemSize bytes each; 0 (and the
    // failure) for one that is negative or that the rest cannot hold.
    int Count(int iItemSize) {
        int count = Int();
        if (m_Failed || count < 0 || count > Remaining() / iItemSize) {
            m_Failed = TRUE;
            return 0;
        }
        return count;
    }
    // A byte size.
    int Size() { return Count(1); }
    // iLength bytes as a new engine string (YxMemoryManager) ended at the
    // first NUL; null for a length of 0 or less.
    char *String(int iLength) {
        if (iLength <= 0 || m_Failed)
            return nullptr;
        if (iLength > Remaining()) {
            m_Failed = TRUE;
            return nullptr;
        }
        char *text = static_cast<char *>(YxMemoryManager::Instance()->Malloc(iLength + 1));
        if (!m_Stream->Read(text, iLength)) {
            YxMemoryManager::Instance()->Free(text);
            m_Failed = TRUE;
            return nullptr;
        }
        text[iLength] = 0;
        return text;
    }
    void Skip(int iCount) {
        if (!m_Failed && (iCount < 0 || iCount > Remaining() || !m_Stream->Skip(iCount)))
            m_Failed = TRUE;
    }

private:
    ZMDataStream *m_Stream;
    BOOL m_Failed = FALSE;
};
