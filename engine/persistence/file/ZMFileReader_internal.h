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
    // declared size is only a claim, so a long text grows with what is
    // really read rather than taking iLength bytes up front.
    char *String(int iLength) {
        if (iLength <= 0 || m_Failed)
            return nullptr;
        // A short text is read straight into its block: a read past the end
        // fails as a check of the room left would, and the block made for
        // it is no larger than one step of a long text.
        if (iLength <= kStringChunk)
            return Text(nullptr, 0, iLength);
        if (iLength > Remaining()) {
            m_Failed = TRUE;
            return nullptr;
        }
        char *text = nullptr;
        for (int read = 0, capacity = kStringChunk;;
             capacity = capacity < iLength / 2 ? 2 * capacity : iLength) {
            text = Text(text, read, capacity);
            if (!text || capacity == iLength)
                return text;
            read = capacity;
        }
    }
    void Skip(int iCount) {
        if (!m_Failed && (iCount < 0 || iCount > Remaining() || !m_Stream->Skip(iCount)))
            m_Failed = TRUE;
    }

private:
    static constexpr int kStringChunk = 65536;

    // The iLength bytes of ioText followed by those read up to iCapacity, in
    // a new block of iCapacity bytes and a NUL; ioText is freed. Null, with
    // the failure, when the block or the read cannot be had.
    char *Text(char *ioText, int iLength, int iCapacity) {
        YxMemoryManager *memory = YxMemoryManager::Instance();
        char *text = static_cast<char *>(memory->Malloc(iCapacity + 1));
        if (ioText) {
            if (text)
                memcpy(text, ioText, iLength);
            memory->Free(ioText);
        }
        if (!text || !m_Stream->Read(text + iLength, iCapacity - iLength)) {
            memory->Free(text);
            m_Failed = TRUE;
            return nullptr;
        }
        text[iCapacity] = 0;
        return text;
    }

    ZMDataStream *m_Stream;
    BOOL m_Failed = FALSE;
};
