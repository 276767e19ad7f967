#pragma once
// A nodal path graph over entities of a block test context: nodes placed
// at points, links given by node index with both activity bits on unless
// told otherwise.

#include "FloorBlocksFixture.h"
#include "blocks/collision/NodalPathGraph.h"
#include "engine/core/ZMGroup.h"

#include <string>
#include <vector>

class NodalPathGraphFixture : public FloorBlocksFixture {
protected:
    NodalPathGraphFixture() : m_Graph(&m_Kit.Context()) {}

    ZM3dEntity *AddNode(const YxVector &iPosition) {
        const std::string name = "Node" + std::to_string(m_Nodes.size());
        ZM3dEntity *node = m_Kit.MakeEntity(name.c_str(), iPosition);
        m_Graph.AddNode(node->GetID());
        m_Nodes.push_back(node);
        return node;
    }
    void Link(int iFrom, int iTo, float iCost = 1, int iFlags = 3) {
        m_Graph.AddLink(iFrom, iTo, iFlags, iCost);
    }
    void TwoWay(int iA, int iB, float iCost = 1) {
        Link(iA, iB, iCost);
        Link(iB, iA, iCost);
    }
    // The node indices of the group's members, in order; -1 for a member that is not a node.
    std::vector<int> Members(ZMGroup *iGroup) {
        std::vector<int> indices;
        for (int i = 0; i < iGroup->GetObjectCount(); ++i)
            indices.push_back(m_Graph.GetNodeIndex(iGroup->GetObject(i)->GetID()));
        return indices;
    }
    // The node indices of the path the graph finds, empty for none.
    std::vector<int> Path(int iFrom, int iTo, int iStored = 0, int iAvoid = 0) {
        m_Path->Clear();
        m_Graph.FindPath(m_Nodes[iFrom], m_Nodes[iTo], m_Path, iStored, iAvoid);
        return Members(m_Path);
    }
    void ExpectSearchFlagsClear() {
        for (int i = 0; i < m_Graph.GetNodeCount(); ++i)
            EXPECT_EQ(m_Graph.GetNode(i)->searchFlags, 0) << "node " << i;
    }
    // The targets of the node's links, in order.
    std::vector<int> Targets(int iNode) {
        std::vector<int> targets;
        for (const NodalPathLink &link : m_Graph.GetNode(iNode)->links)
            targets.push_back(link.target);
        return targets;
    }

    NodalPathGraph m_Graph;
    std::vector<ZM3dEntity *> m_Nodes;
    ZMGroup *m_Path = m_Kit.MakeGroup("Path");
};
