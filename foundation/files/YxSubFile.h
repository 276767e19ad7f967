#pragma once
// A window on another stream: the bytes from a start offset for a given size,
// seen as a stream of their own. Archive entries are read through it.

#include "foundation/files/YxFile.h"

class YxSubFile final : public YxStream {
public:
    YxSubFile() = default;

    // The window does not own the stream. Moves the stream to the window's
    // start; returns the stream's answer.
    BOOL Open(YxStream *iStream, int iStart, int iSize);

    // The position and size inside the window.
    int Tell() override { return m_Position; }
    int Size() override { return m_Size; }
    // The stream is usable and holds the whole, non-empty window.
    BOOL IsValid() override;
    // Origins: YXSEEK_BEGIN at iOffset, YXSEEK_END iOffset before the end,
    // YXSEEK_CURRENT iOffset from the position.
    BOOL Seek(int iOffset, int iOrigin) override;
    // Both stop at the window's end, so nothing outside it is ever touched;
    // they return the bytes moved.
    int Read(void *oBuffer, int iLength) override;
    int Write(const void *iBuffer, int iLength) override;

private:
    // The bytes of a transfer of iLength that lie inside the window; moves
    // the stream to the position.
    int PrepareTransfer(int iLength);

    YxStream *m_Stream = nullptr;
    int m_Start = 0;
    int m_Size = 0;
    int m_Position = 0;
};
