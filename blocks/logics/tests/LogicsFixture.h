#pragma once
// The "Logics" library alone in a block test context: a behavioral object
// whose scripts the frame loop runs, one graph per block made, mirrored so
// that its inputs start the block and the outputs it fires show.

#include "blocks/logics/LogicsLibrary.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/ZMBehaviorManager.h"
#include "engine/core/ZMBeObject.h"
#include "engine/testing/blocks/ZMBlockDriver.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMFrameLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using Names = std::vector<std::string>;

inline ZMBlockTestOptions LogicsOptions() {
    return {.modules = {{"Logics", 1, Logics::ZMGetPluginInfo, Logics::RegisterBehaviorDeclarations}},
            .input = ZMBlockTestInput::None};
}

class LogicsKit {
public:
    explicit LogicsKit(const ZMBlockTestOptions &iOptions = LogicsOptions())
        : m_Kit(iOptions), m_Loop(m_Kit.Context(), m_Kit.Clock(), m_Kit.RenderContext()) {
        m_Owner = m_Kit.MakeObject("Owner");
    }

    // The block in a graph of the owner; the preparation (pins, settings)
    // runs before the graph mirrors it.
    ZMBehavior *NewBlock(const char *iName, const std::function<void(ZMBehavior *)> &iPrepare = nullptr) {
        ZMBlockGraph &graph = *m_Graphs.emplace_back(std::make_unique<ZMBlockGraph>(m_Kit.Context()));
        ZMBehavior *block = graph.AddBlock(iName);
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
    // One frame with the block's inputs of those names activated; the
    // outputs it fired.
    Names Frame(ZMBehavior *iBlock, const std::vector<const char *> &iInputs = {}) {
        ZMBlockGraph &graph = GraphOf(iBlock);
        for (const char *name : iInputs) {
            const int position = InputPosition(graph.Graph(), name);
            EXPECT_GE(position, 0) << name;
            graph.Activate(position);
        }
        // The manager lets go of an object whose scripts all ended: the
        // inputs activated bring it back for the frame.
        if (!iInputs.empty())
            ZMGetBehaviorManager(&Context())->AddObjectNextFrame(m_Owner);
        return m_Loop.Frame().fired;
    }
    template <class T> void SetInput(ZMBehavior *iBlock, int iPosition, const T &iValue) {
        GraphOf(iBlock).SetInput(iBlock, iPosition, iValue);
    }
    ZMTestContext &Context() { return m_Kit.Context(); }

    static int InputPosition(ZMBehavior *iBehavior, const char *iName) {
        for (int i = 0; i < iBehavior->GetInputCount(); ++i)
            if (std::strcmp(iBehavior->GetInput(i)->GetName(), iName) == 0)
                return i;
        return -1;
    }

    ZMBlockTestContext m_Kit;
    ZMFrameLoop m_Loop;
    ZMBeObject *m_Owner = nullptr;
    std::vector<std::unique_ptr<ZMBlockGraph>> m_Graphs;
};

class LogicsFixture : public ::testing::Test, public LogicsKit {};
