/*
 * Runs a render engine over one scripted driver that logs its calls, and condenses that log into
 * the last value given to a state. The log is handed over before the engine is built, and the
 * destructor removes context, engine and window in that order.
 */
#include "engine/testing/render/ZMRecordingRenderContext.h"

#include "engine/testing/render/ZMTestRasterizerRecords.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMRenderManager.h"

namespace {

std::vector<ZMRasterizerInfo> RecordingRasterizer(ZMRasterizerCallLog *iLog,
                                                  const ZMRecordingDriverScript &iDriver) {
    ZMTestRasterizerScript script;
    script.module = "Recording";
    script.drivers = {iDriver};
    return ZMMakeTestRasterizerRecords(iLog, {script});
}

} // namespace

ZMRecordingRenderContext::ZMRecordingRenderContext(const ZMRecordingDriverScript &iDriver, int iWidth,
                                                   int iHeight, int iStencilBits)
    : m_Engine(RecordingRasterizer(&m_Log, iDriver)) {
    m_Window =
        wnd::CreateNode("Recording", "Recording", nullptr, nullptr, sys::Rect{0, 0, iWidth, iHeight}, 0);
    const ZMIntRect rect{0, 0, iWidth, iHeight};
    m_RenderContext = static_cast<ZM2_3D::ZMRenderContext *>(
        m_Engine.Manager()->CreateRenderContext(m_Window, 0, &rect, FALSE, 32, 24, iStencilBits));
    // What this set-up sends to the rasterizer lands in the log too, so a test after only its own
    // calls clears it first.
    m_RenderContext->UpdateProjection(TRUE);
    Rasterizer()->SetTransformMatrix(YXTRANSFORM_VIEW, YxMatrix::Identity());
}

ZMRecordingRenderContext::~ZMRecordingRenderContext() {
    m_Engine.Manager()->DestroyRenderContext(m_RenderContext);
    // Closed by hand because m_Engine is only destroyed after this body, when the window is
    // already gone.
    m_Engine.Close();
    wnd::DestroyNode(m_Window);
}

std::map<DWORD, DWORD> ZMRecordingRenderContext::RenderStates() const {
    std::map<DWORD, DWORD> states;
    // Walked in log order, so a state set to 1 and then to 0 ends as 0; one that was not set has
    // no entry.
    for (const ZMRasterizerCall &call : m_Log.GetCalls())
        if (call.name == "SetRenderState")
            states[call.args[0]] = call.args[1];
    return states;
}

std::map<std::pair<DWORD, DWORD>, DWORD> ZMRecordingRenderContext::StageStates() const {
    std::map<std::pair<DWORD, DWORD>, DWORD> states;
    // The key is the pair, so the same state on stages 0 and 1 keeps two values.
    for (const ZMRasterizerCall &call : m_Log.GetCalls())
        if (call.name == "SetTextureStageState")
            states[{call.args[0], call.args[1]}] = call.args[2];
    return states;
}
