#pragma once
// Runs a context frame by frame in fixed steps (20 ms unless set): each
// frame advances the fake clock by the step, runs the context's behavior
// step (ZMContext::Process), renders the render context when there is one,
// and records, for the graphs it watches, the graph outputs that fired,
// the result of every block that ran and the bytes of the blocks' output
// parameters.

#include "engine/core/ZMContext.h"
#include "engine/testing/ZMFakeClock.h"
#include "render/engine/ZMRenderContext.h"

#include <string>
#include <vector>

class ZMBehavior;
class ZMBlockGraph;

struct ZMBlockRun {
    ZMBehavior *block;
    int result;
};

struct ZMFrameRecord {
    int frame;
    // The watched graphs' outputs, each graph's in order, the graphs in the
    // order they were watched.
    std::vector<std::string> fired;
    // The blocks that ran in the frame.
    std::vector<ZMBlockRun> runs;
    // Per watched block, its output parameters' bytes after the frame.
    std::vector<std::vector<std::string>> outputs;
};

class ZMFrameLoop {
public:
    ZMFrameLoop(ZMContext &ioContext, ZMFakeClock &ioClock, ZM2_3D::ZMRenderContext *iRender = nullptr);

    void SetStep(float iMilliseconds) { m_Step = iMilliseconds; }
    float GetStep() const { return m_Step; }
    void Watch(ZMBlockGraph &iGraph);

    const ZMFrameRecord &Frame();
    // The last frame's record.
    const ZMFrameRecord &Run(int iFrames);
    const std::vector<ZMFrameRecord> &Records() const { return m_Records; }
    // The result of the block in the last frame it ran; -1 when it never did.
    int LastResult(ZMBehavior *iBlock) const;

private:
    ZMContext &m_Context;
    ZMFakeClock &m_Clock;
    ZM2_3D::ZMRenderContext *m_Render;
    float m_Step = 20;
    std::vector<ZMBlockGraph *> m_Graphs;
    std::vector<ZMFrameRecord> m_Records;
};
