#pragma once
// The request records the loader blocks share with their worker threads,
// held by each block's local parameter "Loading Info" (the worker itself is
// the first local). The worker reads a request once "done" is 0, writes
// the loaded data, the reader and "error", then sets "done" (release);
// the main thread reads them after seeing "done" (acquire) and clears it
// only when it fills a new request. "quit" is set by the main thread,
// which then waits for the worker's end before deleting the record.

#include "engine/core/ZMBitmapReader.h"
#include "engine/core/ZMSoundReader.h"
#include "foundation/containers/XString.h"
#include "foundation/images/YxPixelFormat.h"

#include <atomic>
#include <vector>

class ZMWaveSound;

namespace Narratives {

struct SoundLoadRequest {
    XString m_FileName;
    std::atomic<int> m_Done{0};
    ZMWaveSound *m_Target = nullptr;
    std::atomic<int> m_Quit{0};
    ZMContext *m_Context = nullptr;
    ZMSoundReader *m_Reader = nullptr;
    std::atomic<int> m_Error{0};
    int m_Streamed = 0;
    std::vector<BYTE> m_Data;
    int m_StreamBufferMs = 0;

    ~SoundLoadRequest();
};

struct ImageLoadRequest {
    XString m_FileName;
    int m_Slot = 0;
    std::atomic<int> m_Done{0};
    ZMObject *m_Target = nullptr;
    std::atomic<int> m_Quit{0};
    ZMContext *m_Context = nullptr;
    // Its pixels are the reader's.
    YxImageDesc m_Image;
    ZMBitmapReader *m_Reader = nullptr;
    std::atomic<int> m_Error{0};

    ~ImageLoadRequest();
};

} // namespace Narratives
