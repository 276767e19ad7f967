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

    // iLength bytes at once; what the destination holds after a failure is not to be used.
    void Bytes(void *oDestination, int iLength) {
        if (!m_Failed && !m_Stream->Read(oDestination, iLength))
            m_Failed = TRUE;
    }
    DWORD Dword() {
        DWORD value = 0;
        Bytes(&value, sizeof(value));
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
    // first NUL; null for a length of 0 or less. An inflating stream's
    // declared size is only a claim, so the text grows with what is really
    // read rather than taking iLength bytes up front.
    char *String(int iLength) {
        if (iLength <= 0 || m_Failed)
            return nullptr;
        if (iLength > Remaining()) {
            m_Failed = TRUE;
            return nullptr;
        }
        YxMemoryManager *memory = YxMemoryManager::Instance();
        int capacity = iLength < kStringChunk ? iLength : kStringChunk;
        char *text = static_cast<char *>(memory->Malloc(capacity + 1));
        for (int read = 0; read < iLength;) {
            if (read == capacity)
                text = Grow(text, read, capacity = capacity < iLength / 2 ? 2 * capacity : iLength);
            int length = capacity - read;
            if (!m_Stream->Read(text + read, length)) {
                memory->Free(text);
                m_Failed = TRUE;
                return nullptr;
            }
            read += length;
        }
        text[iLength] = 0;
        return text;
    }
    void Skip(int iCount) {
        if (!m_Failed && (iCount < 0 || iCount > Remaining() || !m_Stream->Skip(iCount)))
            m_Failed = TRUE;
    }

private:
    static constexpr int kStringChunk = 65536;

    static char *Grow(char *iText, int iLength, int iCapacity) {
        YxMemoryManager *memory = YxMemoryManager::Instance();
        char *grown = static_cast<char *>(memory->Malloc(iCapacity + 1));
        memcpy(grown, iText, iLength);
        memory->Free(iText);
        return grown;
    }

    ZMDataStream *m_Stream;
    BOOL m_Failed = FALSE;
};
