#pragma once
// Grids with a path-finding layer type "Walk" and two linker layer types
// "LinkA" and "LinkB", the path-finding engine over them, and a Dijkstra
// over a grid's squares to check the searches against.

#include "GridsFixture.h"

#include "blocks/grids/GridPathEngine.h"
#include "blocks/grids/GridSearchContext.h"
#include "foundation/math/YxRandom.h"

#include <cmath>
#include <limits>
#include <queue>
#include <vector>

class GridPathFixture : public GridsFixture {
protected:
    GridPathFixture()
        : m_Walk(m_Manager->RegisterLayerType("Walk")), m_LinkA(m_Manager->RegisterLayerType("LinkA")),
          m_LinkB(m_Manager->RegisterLayerType("LinkB")),
          m_Paths(m_Manager, Context().GetMessageManager(), Attributes()) {
        m_Manager->SetLayerTypeGuid(m_LinkA, GRIDMANAGER_LINKER_GUID);
        m_Manager->SetLayerTypeGuid(m_LinkB, GRIDMANAGER_LINKER_GUID);
    }

    static void Set(ZMLayer *iLayer, int iX, int iY, ZMSquare iValue) { iLayer->SetValue(iX, iY, &iValue); }
    ZMLayer *Layer(ZMGrid *iGrid, int iType) {
        ZMLayer *layer = iGrid->GetLayer(iType);
        return layer ? layer : iGrid->AddLayer(iType);
    }
    // Walls (255) on about iWalls of the squares, the other squares valued
    // 0 or, on about iSlow of them, 1 to 200.
    ZMLayer *RandomWalk(ZMGrid *iGrid, unsigned iSeed, float iWalls, float iSlow) {
        ZMLayer *walk = Layer(iGrid, m_Walk);
        YxSrand(iSeed);
        for (int y = 0; y < iGrid->GetLength(); ++y)
            for (int x = 0; x < iGrid->GetWidth(); ++x) {
                const float roll = (YxRand() % 1000) / 1000.0f;
                Set(walk, x, y, roll < iWalls ? 255 : roll < iWalls + iSlow ? 1 + YxRand() % 200 : 0);
            }
        return walk;
    }
    GridLinker *FindLinker(ZMGrid *iGrid, int iX, int iY) {
        for (GridLinker *linker : m_Paths.GetLinkers())
            if (linker->grid == iGrid && linker->x == iX && linker->y == iY)
                return linker;
        return nullptr;
    }
    int Build() { return m_Paths.Build({m_Walk}); }

    // The cheapest walk from one square to another through squares whose
    // value does not exceed the limit: each step costs 1.0 straight, 1.414
    // diagonal, plus iRatio times the value of the square entered; infinity
    // without a path.
    static double Dijkstra(ZMLayer *iLayer, int iWidth, int iLength, int iFrom, int iTo, ZMSquare iLimit,
                           double iRatio = 0.0, bool iDiagonal = true) {
        auto value = [&](int iIndex) {
            ZMSquare square = 0;
            if (iLayer)
                iLayer->GetValue(iIndex % iWidth, iIndex / iWidth, &square);
            return square;
        };
        std::vector<double> cost(iWidth * iLength, std::numeric_limits<double>::infinity());
        typedef std::pair<double, int> Item;
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
        cost[iFrom] = 0.0;
        open.push({0.0, iFrom});
        while (!open.empty()) {
            auto [reached, index] = open.top();
            open.pop();
            if (reached > cost[index])
                continue;
            if (index == iTo)
                return reached;
            const int x = index % iWidth, y = index / iWidth;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx == 0 && dy == 0) || (!iDiagonal && dx != 0 && dy != 0) || nx < 0 || ny < 0 ||
                        nx >= iWidth || ny >= iLength)
                        continue;
                    const int next = nx + ny * iWidth;
                    if (value(next) > iLimit)
                        continue;
                    const double step = (dx != 0 && dy != 0 ? 1.414 : 1.0) + iRatio * value(next);
                    if (reached + step < cost[next]) {
                        cost[next] = reached + step;
                        open.push({cost[next], next});
                    }
                }
        }
        return std::numeric_limits<double>::infinity();
    }

    int m_Walk;
    int m_LinkA;
    int m_LinkB;
    GridPathEngine m_Paths;
};
