#pragma once
// Render callbacks that keep the processor busy for a while, so that the
// cycle-counted callback times have something to measure. Each notes its
// call in the log its argument points at.

#include "foundation/system/YxProcessor.h"
#include "foundation/system/YxProfiler.h"
#include "render/entities/ZMCallbackRecord.h"

#include <string>
#include <vector>

struct ZMBusyCallBackLog {
    float milliseconds = 2.0f;
    std::vector<std::string> calls;
    // The cycle stopwatches read 0 until the processor's speed is measured.
    ZMBusyCallBackLog() { YxDetectProcessor(); }

    void Spend(const char *iCall) {
        calls.push_back(iCall);
        YxTimeProfiler clock;
        while (clock.Current() < milliseconds) {
        }
    }
};

inline void ZMBusyPreCallBack(ZMRenderContext *, ZMRenderObject *, void *iLog) {
    static_cast<ZMBusyCallBackLog *>(iLog)->Spend("pre");
}

inline void ZMBusyPostCallBack(ZMRenderContext *, ZMRenderObject *, void *iLog) {
    static_cast<ZMBusyCallBackLog *>(iLog)->Spend("post");
}
