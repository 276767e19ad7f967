#pragma once
// A context with the "Materials" module started and the graph of one block
// of it, mirrored, acting on a target.

#include "blocks/materials/MaterialsLibrary.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

inline ZMBlockTestModule MaterialsModule() {
    return {"Materials", 1, Materials::ZMGetPluginInfo, Materials::RegisterBehaviorDeclarations};
}

class MaterialsFixture : public ::testing::Test {
protected:
    MaterialsFixture() : m_Kit({.modules = {MaterialsModule()}}) {}

    ZMTestContext &Context() { return m_Kit.Context(); }
    ZMMaterial *NewMaterial(const char *iName) {
        return static_cast<ZMMaterial *>(Context().CreateObject(ZMCID_MATERIAL, iName));
    }
    ZMTexture *NewTexture(const char *iName) {
        return static_cast<ZMTexture *>(Context().CreateObject(ZMCID_TEXTURE, iName));
    }
    // A new graph holding the block, mirrored, with that target (none for null).
    ZMBehavior *Graph(const char *iBlock, ZMObject *iTarget) {
        NewGraph();
        ZMBehavior *block = m_Graph->AddBlock(iBlock, iTarget);
        m_Graph->Mirror(block);
        return block;
    }
    // The same for a block that acts on its owner and takes no target.
    ZMBehavior *OwnedGraph(const char *iBlock) {
        NewGraph();
        ZMBehavior *block = m_Graph->AddBlock(iBlock);
        m_Graph->Mirror(block);
        return block;
    }
    // One context frame of 20 ms after the graph input is activated (none
    // for a negative position): the graph outputs that fired. The graph
    // must be a script of an object.
    std::vector<std::string> Play(int iInput = 0) {
        if (iInput >= 0)
            m_Graph->Activate(iInput);
        return m_Loop->Frame().fired;
    }

    void NewGraph() {
        m_Graph = std::make_unique<ZMBlockGraph>(Context());
        m_Loop = std::make_unique<ZMFrameLoop>(Context(), m_Kit.Clock());
        m_Loop->Watch(*m_Graph);
    }

    ZMBlockTestContext m_Kit;
    std::unique_ptr<ZMBlockGraph> m_Graph;
    std::unique_ptr<ZMFrameLoop> m_Loop;
};
