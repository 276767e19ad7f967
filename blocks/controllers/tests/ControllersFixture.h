#pragma once
// The "Controllers" library in a block test context with the fake input
// manager (or another, or none), a message recorder, a behavioral object
// whose scripts the frame loop runs, and one graph per block made.

#include "blocks/controllers/ControllersLibrary.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMFakeInputManager.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "engine/testing/blocks/ZMMessageRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

inline ZMBlockTestOptions ControllersOptions(ZMBlockTestInput iInput = ZMBlockTestInput::Fake,
                                             ZMBlockTestRender iRender = ZMBlockTestRender::None) {
    return {.modules = {{"Controllers", 1, Controllers::ZMGetPluginInfo,
                         Controllers::RegisterBehaviorDeclarations}},
            .input = iInput,
            .render = iRender};
}

class ControllersKit {
public:
    explicit ControllersKit(const ZMBlockTestOptions &iOptions = ControllersOptions())
        : m_Kit(iOptions), m_Loop(m_Kit.Context(), m_Kit.Clock(), m_Kit.RenderContext()) {
        m_Owner = m_Kit.MakeObject("Owner");
        m_Recorder = new ZMMessageRecorder(&m_Kit.Context());
    }

    // A graph of the owner holding the block, acting on the target (none
    // for the owner), mirrored so that its inputs start it and its outputs show.
    // The preparation (settings) runs before the graph mirrors the block.
    ZMBehavior *NewBlock(const char *iName, ZMObject *iTarget = nullptr,
                         const std::function<void(ZMBehavior *)> &iPrepare = nullptr) {
        ZMBlockGraph &graph = *m_Graphs.emplace_back(std::make_unique<ZMBlockGraph>(m_Kit.Context()));
        ZMBehavior *block = iTarget ? graph.AddBlock(iName, iTarget) : graph.AddBlock(iName);
        if (iPrepare)
            iPrepare(block);
        graph.Mirror(block);
        graph.AttachTo(m_Owner);
        m_Loop.Watch(graph);
        return block;
    }
    ZMBlockGraph &GraphOf(ZMBehavior *iBlock) {
        auto found = std::find_if(m_Graphs.begin(), m_Graphs.end(),
                                  [iBlock](const auto &graph) { return graph->Block() == iBlock; });
        return **found;
    }
    // The frame that the next Frame() runs.
    ZMFakeInputFrame &Next() { return m_Kit.Input()->Script(int(m_Loop.Records().size())); }
    // Starts the block by the input and runs one frame.
    const ZMFrameRecord &Start(ZMBehavior *iBlock, int iInput = 0) {
        GraphOf(iBlock).Activate(iInput);
        return m_Loop.Frame();
    }
    const ZMFrameRecord &Frame() { return m_Loop.Frame(); }
    // The messages noted in the last frame that ran, and the one after
    // (when they are delivered).
    std::vector<std::string> MessagesOf(int iFrame) const { return m_Recorder->NamesAt(iFrame); }
    // Whether the console got the text since the last call, which empties it.
    bool Said(const char *iText) {
        const std::vector<std::string> texts = m_Kit.Context().GetConsoleTexts();
        m_Kit.Context().ClearConsole();
        return std::find(texts.begin(), texts.end(), iText) != texts.end();
    }
    int LastFrame() const { return int(m_Loop.Records().size()) - 1; }
    int Result(ZMBehavior *iBlock) const { return m_Loop.LastResult(iBlock); }
    static bool Fired(const ZMFrameRecord &iRecord, const char *iOutput) {
        return std::find(iRecord.fired.begin(), iRecord.fired.end(), iOutput) != iRecord.fired.end();
    }

    ZMBlockTestContext m_Kit;
    ZMFrameLoop m_Loop;
    ZMBeObject *m_Owner = nullptr;
    ZMMessageRecorder *m_Recorder = nullptr;
    std::vector<std::unique_ptr<ZMBlockGraph>> m_Graphs;
};

class ControllersFixture : public ::testing::Test, public ControllersKit {};
