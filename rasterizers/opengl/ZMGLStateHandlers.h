#pragma once
// The process-wide tables that turn render states and texture-stage states
// into OpenGL calls, filled at each context construction. The context's
// caches sit in front of them: a handler runs only for a value to send.
// A value outside a handler's lookup table sends nothing and is refused.

#include "foundation/YxTypes.h"
#include "rasterizers/common/ZMRasterizerTypes.h"

class ZMGLRasterizerContext;

struct ZMGLStateHandlers {
    typedef BOOL (*SetHandler)(ZMGLRasterizerContext &ioContext, DWORD iValue);
    typedef DWORD (*GetHandler)(ZMGLRasterizerContext &ioContext);
    typedef BOOL (*StageHandler)(ZMGLRasterizerContext &ioContext, int iStage, DWORD iValue);

    static SetHandler Set[YXRENDERSTATE_COUNT];
    static GetHandler Get[YXRENDERSTATE_COUNT];
    static StageHandler Stage[YXTEXTURESTAGESTATE_COUNT];

    static void Fill();
    // Stencil operations 7 and 8 wrap when the driver of the last context made can.
    static void SetStencilWrap(BOOL iWrap);
    // Completes a combiner set-up left pending for the draw; the stage's unit is selected.
    static void CompleteCombiner(ZMGLRasterizerContext &ioContext, int iStage);

private:
    // The helpers that reach into the context.
    struct Impl;
};
