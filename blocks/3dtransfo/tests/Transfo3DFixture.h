#pragma once
// The "3DTransfo" library registered in a block test context, a behavioral
// object whose scripts the frame loop runs, and one graph per block made.

#include "blocks/3dtransfo/Transfo3DLibrary.h"
#include "engine/behavior/ZM2dCurve.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "render/entities/ZM3dEntity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

class Transfo3DFixture : public ::testing::Test {
protected:
    // With a render context, the frame loop renders every frame.
    explicit Transfo3DFixture(ZMBlockTestRender iRender = ZMBlockTestRender::None)
        : m_Kit({.modules = {{"3DTransfo", 2, Transfo3D::ZMGetPluginInfo,
                              Transfo3D::RegisterBehaviorDeclarations}},
                 .render = iRender}),
          m_Loop(m_Kit.Context(), m_Kit.Clock(), m_Kit.RenderContext()) {
        m_Owner = m_Kit.MakeObject("Owner");
    }

    // A graph of the owner holding the block, acting on the target (none
    // for null), mirrored so that "In" starts it and "Out" shows.
    ZMBehavior *NewBlock(const char *iName, ZMObject *iTarget) {
        ZMBlockGraph &graph = NewGraph();
        return Watch(graph, graph.AddBlock(iName, iTarget), m_Owner);
    }
    // The same for a block without a target, in a script of the owner given.
    ZMBehavior *NewOwnBlock(const char *iName, ZMBeObject *iOwner) {
        ZMBlockGraph &graph = NewGraph();
        return Watch(graph, graph.AddBlock(iName), iOwner);
    }
    ZMBlockGraph &NewGraph() {
        return *m_Graphs.emplace_back(std::make_unique<ZMBlockGraph>(m_Kit.Context()));
    }
    ZMBehavior *Watch(ZMBlockGraph &ioGraph, ZMBehavior *iBlock, ZMBeObject *iOwner) {
        ioGraph.Mirror(iBlock);
        ioGraph.AttachTo(iOwner);
        m_Loop.Watch(ioGraph);
        return iBlock;
    }
    ZMBlockGraph &GraphOf(ZMBehavior *iBlock) {
        auto found = std::find_if(m_Graphs.begin(), m_Graphs.end(),
                                  [iBlock](const auto &graph) { return graph->Block() == iBlock; });
        return **found;
    }
    template <class T> void SetInput(ZMBehavior *iBlock, int iPosition, const T &iValue) {
        GraphOf(iBlock).SetInput(iBlock, iPosition, iValue);
    }
    void SetObject(ZMBehavior *iBlock, int iPosition, ZMObject *iObject) {
        GraphOf(iBlock).SetObject(iBlock, iPosition, iObject);
    }
    // Feeds the input from a new 2D curve, the line from (0, 0) to (1, 1),
    // which the test may change.
    ZM2dCurve *SetShape(ZMBehavior *iBlock, int iPosition) {
        ZMParameterLocal *source = m_Kit.Context().CreateParameterLocal("Shape", GUID_2DCURVE);
        EXPECT_EQ(iBlock->GetInputParameter(iPosition)->SetDirectSource(source), ZMERR_OK);
        return *static_cast<ZM2dCurve **>(source->GetReadDataPtr(FALSE));
    }
    // "Loop Out" (output 1) activates "Loop In" (input 1) on the next frame.
    void LoopBack(ZMBehavior *iBlock) { GraphOf(iBlock).Link(iBlock, 1, iBlock, 1, 1); }
    // Starts the block and runs one frame.
    const ZMFrameRecord &Run(ZMBehavior *iBlock) {
        GraphOf(iBlock).Activate();
        return m_Loop.Frame();
    }
    static bool Fired(const ZMFrameRecord &iRecord, const char *iOutput) {
        return std::find(iRecord.fired.begin(), iRecord.fired.end(), iOutput) != iRecord.fired.end();
    }

    static YxVector Position(ZM3dEntity *iEntity) {
        YxVector position;
        iEntity->GetPosition(&position);
        return position;
    }
    static YxVector LocalScale(ZM3dEntity *iEntity) {
        YxVector scale;
        iEntity->GetScale(&scale, TRUE);
        return scale;
    }

    ZMBlockTestContext m_Kit;
    ZMFrameLoop m_Loop;
    ZMBeObject *m_Owner = nullptr;
    std::vector<std::unique_ptr<ZMBlockGraph>> m_Graphs;
};

inline void ExpectNear(const YxVector &iActual, const YxVector &iExpected, float iTolerance = 1e-5f) {
    EXPECT_NEAR(iActual.x, iExpected.x, iTolerance);
    EXPECT_NEAR(iActual.y, iExpected.y, iTolerance);
    EXPECT_NEAR(iActual.z, iExpected.z, iTolerance);
}
