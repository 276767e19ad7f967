#pragma once
// The Collision module registered in a block test context, its floor
// manager, a behavioral object whose scripts the frame loop runs, and one
// graph per block made.

#include "FloorMeshes.h"
#include "blocks/collision/CollisionLibrary.h"
#include "blocks/collision/FloorManager.h"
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

class FloorBlocksFixture : public ::testing::Test {
protected:
    FloorBlocksFixture()
        : m_Kit({.modules = {{"Collision", 3, Collision::ZMGetPluginInfo,
                              Collision::RegisterBehaviorDeclarations}}}),
          m_Loop(m_Kit.Context(), m_Kit.Clock()) {
        m_Owner = m_Kit.MakeObject("Owner");
        m_Floors = dynamic_cast<FloorManager *>(m_Kit.Context().GetManagerByGuid(ZM_FLOORMANAGER_GUID));
    }

    // A graph of the owner (the fixture's behavioral object for null)
    // holding the block, acting on the target (the owner for null), its
    // input parameters at their defaults, mirrored so that its inputs start
    // it and its outputs show.
    ZMBehavior *NewBlock(const char *iName, ZMObject *iTarget = nullptr, ZMBeObject *iOwner = nullptr) {
        ZMBlockGraph &graph = *m_Graphs.emplace_back(std::make_unique<ZMBlockGraph>(m_Kit.Context()));
        ZMBehavior *block = iTarget ? graph.AddBlock(iName, iTarget) : graph.AddBlock(iName);
        FeedDefaults(block);
        graph.Mirror(block);
        graph.AttachTo(iOwner ? iOwner : m_Owner);
        m_Loop.Watch(graph);
        return block;
    }
    ZMBlockGraph &GraphOf(ZMBehavior *iBlock) {
        auto found = std::find_if(m_Graphs.begin(), m_Graphs.end(),
                                  [iBlock](const auto &graph) { return graph->Block() == iBlock; });
        return **found;
    }
    // Activates the input and runs one frame.
    const ZMFrameRecord &Run(ZMBehavior *iBlock, int iInput = 0) {
        GraphOf(iBlock).Activate(iInput);
        return m_Loop.Frame();
    }
    // The input parameters read their declared defaults, as a composition
    // saved with them would.
    void FeedDefaults(ZMBehavior *iBlock) {
        for (int i = 0; i < iBlock->GetInputParameterCount(); ++i) {
            ZMParameterIn *input = iBlock->GetInputParameter(i);
            ZMParameterLocal *source = m_Kit.Context().CreateParameterLocal("Default", input->GetGUID());
            ZMBehavior::SetInputParameterDefaultValue(input, source);
            ASSERT_EQ(input->SetDirectSource(source), ZMERR_OK);
        }
    }
    static bool Fired(const ZMFrameRecord &iRecord, const char *iOutput) {
        return std::find(iRecord.fired.begin(), iRecord.fired.end(), iOutput) != iRecord.fired.end();
    }

    // A 10 by 10 square floor around (0, iHeight, 0), of the "Floor Type" given.
    ZM3dEntity *MakeSquareFloor(const char *iName, float iHeight = 0, int iType = 0) {
        ZMMesh *square = MakeFloorCells(&m_Kit.Context(), {{0, 0}}, 10);
        ZM3dEntity *floor = m_Kit.MakeEntity(iName, YxVector(-5, iHeight, -5), nullptr, square);
        m_Floors->AddFloorObject(floor, ZMFLOOR_FACES, FALSE, iType, FALSE, FALSE);
        return floor;
    }

    ZMBlockTestContext m_Kit;
    ZMFrameLoop m_Loop;
    ZMBeObject *m_Owner = nullptr;
    FloorManager *m_Floors = nullptr;
    std::vector<std::unique_ptr<ZMBlockGraph>> m_Graphs;
};

inline void ExpectNear(const YxVector &iActual, const YxVector &iExpected, float iTolerance = 1e-4f) {
    EXPECT_NEAR(iActual.x, iExpected.x, iTolerance);
    EXPECT_NEAR(iActual.y, iExpected.y, iTolerance);
    EXPECT_NEAR(iActual.z, iExpected.z, iTolerance);
}
