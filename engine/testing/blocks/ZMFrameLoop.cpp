/*
 * Drives a context in fixed steps and keeps a record of every frame. The watched graphs are read
 * only after processing and rendering, so a record shows the state at the end of its frame.
 */
#include "engine/testing/blocks/ZMFrameLoop.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/testing/blocks/ZMBlockGraph.h"

ZMFrameLoop::ZMFrameLoop(ZMContext &ioContext, ZMFakeClock &ioClock, ZM2_3D::ZMRenderContext *iRender)
    : m_Context(ioContext), m_Clock(ioClock), m_Render(iRender) {}

void ZMFrameLoop::Watch(ZMBlockGraph &iGraph) {
    m_Graphs.push_back(&iGraph);
}

// The returned reference points into m_Records and may dangle once a later frame grows the vector.
const ZMFrameRecord &ZMFrameLoop::Frame() {
    for (ZMBlockGraph *graph : m_Graphs)
        graph->Graph()->ResetExecutionTime();
    m_Clock.Advance(m_Step);
    m_Context.Process();
    if (m_Render)
        m_Render->Render();
    ZMFrameRecord record{int(m_Records.size()), {}, {}, {}};
    for (ZMBlockGraph *graph : m_Graphs) {
        for (std::string &name : graph->TakeFired())
            record.fired.push_back(std::move(name));
        for (ZMBehavior *block : graph->Blocks()) {
            if (block->GetFlags() & ZMBEHAVIOR_EXECUTEDTHISFRAME)
                record.runs.push_back({block, ZMBlockGraph::Result(block)});
            // Added even for a block that did not run or has no outputs, so the index counts all
            // watched blocks, unlike in runs.
            std::vector<std::string> &outputs = record.outputs.emplace_back();
            for (int i = 0; i < block->GetOutputParameterCount(); ++i)
                outputs.push_back(graph->OutputBytes(block, i));
        }
    }
    m_Records.push_back(std::move(record));
    return m_Records.back();
}

// Run(3) loops twice and returns the third frame. A count of zero or less still runs one frame.
const ZMFrameRecord &ZMFrameLoop::Run(int iFrames) {
    for (int i = 1; i < iFrames; ++i)
        Frame();
    return Frame();
}

int ZMFrameLoop::LastResult(ZMBehavior *iBlock) const {
    for (auto record = m_Records.rbegin(); record != m_Records.rend(); ++record)
        for (const ZMBlockRun &run : record->runs)
            if (run.block == iBlock)
                return run.result;
    return -1;
}
