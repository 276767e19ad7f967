#pragma once
// A group of entities made a nodal path by "Create Nodal Path", its graph
// filled with the group's members as nodes and the links given, both
// activity bits on and cost factor 1.

#include "FloorBlocksFixture.h"
#include "blocks/collision/NodalPathGraph.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMGroup.h"

#include <string>
#include <utility>
#include <vector>

class NodalPathNetwork : public FloorBlocksFixture {
protected:
    void Build(const std::vector<YxVector> &iPositions, const std::vector<std::pair<int, int>> &iLinks) {
        m_Group = m_Kit.MakeGroup("Network");
        for (const YxVector &position : iPositions) {
            const std::string name = "Node" + std::to_string(m_Nodes.size());
            m_Nodes.push_back(m_Kit.MakeEntity(name.c_str(), position));
            m_Group->AddObject(m_Nodes.back());
        }
        m_Creator = NewBlock("Create Nodal Path", nullptr, m_Group);
        NodalPathGraph *graph = Graph();
        ASSERT_NE(graph, nullptr);
        for (ZM3dEntity *node : m_Nodes)
            graph->AddNode(node->GetID());
        for (auto [from, to] : iLinks)
            graph->AddLink(from, to, 3, 1);
        graph->RefreshDistances();
    }
    int AttributeType() {
        return m_Kit.Context().GetAttributeManager()->GetAttributeTypeByName("Nodal Path");
    }
    // The graph the group's attribute names.
    NodalPathGraph *Graph(ZMGroup *iGroup = nullptr) {
        auto *value =
            dynamic_cast<ZMParameter *>((iGroup ? iGroup : m_Group)->GetAttributeParameter(AttributeType()));
        ZMDWORD address = 0;
        if (value)
            value->GetValue(&address);
        return NodalPathGraph::FromAddress(&m_Kit.Context(), address);
    }
    bool ConsoleHas(const char *iText) {
        for (const std::string &line : m_Kit.Context().GetConsoleTexts())
            if (line.find(iText) != std::string::npos)
                return true;
        return false;
    }

    std::vector<ZM3dEntity *> m_Nodes;
    ZMGroup *m_Group = nullptr;
    ZMBehavior *m_Creator = nullptr;
};
