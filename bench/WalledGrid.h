/*
 * Builds a random but repeatable grid map through the engine's own objects and answers
 * shortest-path questions on it with two plain searches. The constructor does all the set-up: it
 * fills the walk layer until a path joins the first and last squares, then places optional linkers
 * on squares reachable from the first. Both searches read the layer's values through one stored
 * pointer and share one neighbour rule, so their costs are comparable. The path engine under test
 * is made only when first asked for, over the same grid and managers.
 */
#pragma once
// A square grid of seeded walls in the current scene of a context with the
// grid manager, and the plain searches the grid benchmarks compare with.
#include "blocks/grids/GridManager.h"
#include "blocks/grids/GridPathEngine.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMGrid.h"
#include "render/entities/ZMLayer.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <queue>
#include <random>
#include <vector>

// The plain searches enter a square only if its value is below this, so any smaller value is
// walkable at the same cost.
inline constexpr ZMSquare kWall = 255;

// A square grid with seeded walls whose opposite corners are free and
// joined, in the current scene of a context with the grid manager.
class WalledGrid {
public:
    // iSide must be at least 1, since square 0 is freed and searched from. Linkers are drawn after
    // the walls from the same generator, so a given side and seed give the same walls whatever
    // iLinkers is.
    WalledGrid(int iSide, unsigned iSeed, int iLinkers = 0) : m_Side(iSide) {
        ZMContext &context = m_Engine.Context();
        m_Manager = new GridManager(&context);
        m_Manager->OnZMInit();
        auto *level = static_cast<ZMLevel *>(context.CreateObject(ZMCID_LEVEL, "Level"));
        context.SetCurrentLevel(level);
        m_Walk = m_Manager->RegisterLayerType("Walk");
        m_Grid = static_cast<ZMGrid *>(context.CreateObject(ZMCID_GRID, "Grid"));
        m_Grid->SetDimensions(iSide, iSide, float(iSide), float(iSide));
        level->AddObject(m_Grid);
        context.GetCurrentScene()->Activate(m_Grid, FALSE);
        ZMLayer *walk = m_Grid->AddLayer(m_Walk);
        std::mt19937 random(iSeed);
        // Each pass overwrites every square, about 30 in 100 becoming walls, and carries on the
        // random sequence, so a rejected layout is followed by a different one. The corners are
        // freed after the fill because the draw may have walled them. m_Values must be set before
        // the loop's condition, as Dijkstra reads it.
        do {
            for (int index = 0; index < iSide * iSide; ++index) {
                ZMSquare value = random() % 100 < 30 ? kWall : 0;
                walk->SetValue(index % iSide, index / iSide, &value);
            }
            ZMSquare free = 0;
            walk->SetValue(0, 0, &free);
            walk->SetValue(iSide - 1, iSide - 1, &free);
            m_Values = walk->GetSquareArray();
        } while (std::isinf(Dijkstra(0)[Goal()]));
        AddLinkers(iLinkers, random);
    }

    // Costs from a square to every square: 1.0 straight, 1.414 diagonal.
    std::vector<float> Dijkstra(int iFrom) const {
        // Squares that are walls or cut off keep infinity, which callers test with isinf. In the
        // open, the square two across and one down costs 1.0 + 1.414 = 2.414.
        std::vector<float> cost(m_Side * m_Side, std::numeric_limits<float>::infinity());
        typedef std::pair<float, int> Item;
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
        cost[iFrom] = 0;
        open.push({0.0f, iFrom});
        while (!open.empty()) {
            auto [reached, index] = open.top();
            open.pop();
            // The queue has no decrease-key: an improved square is pushed again and its older,
            // dearer entry is dropped here.
            if (reached > cost[index])
                continue;
            ForNeighbours(index, [&](int iNext, float iStep) {
                if (reached + iStep < cost[iNext]) {
                    cost[iNext] = reached + iStep;
                    open.push({cost[iNext], iNext});
                }
            });
        }
        return cost;
    }

    // A* on a binary heap, Euclidean estimate; the goal's cost.
    float PlainAStar(int iFrom, int iTo) const {
        std::vector<float> g(m_Side * m_Side, std::numeric_limits<float>::infinity());
        std::vector<char> closed(m_Side * m_Side, 0);
        typedef std::pair<float, int> Item;
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
        auto estimate = [&](int iIndex) {
            const float dx = float(iIndex % m_Side - iTo % m_Side),
                        dy = float(iIndex / m_Side - iTo / m_Side);
            return std::sqrt(dx * dx + dy * dy);
        };
        g[iFrom] = 0;
        open.push({estimate(iFrom), iFrom});
        while (!open.empty()) {
            const int index = open.top().second;
            open.pop();
            if (index == iTo)
                return g[index];
            // A square can be queued several times; once it is expanded, further entries are
            // skipped unless a cheaper route has reopened it.
            if (closed[index])
                continue;
            closed[index] = 1;
            ForNeighbours(index, [&](int iNext, float iStep) {
                if (g[index] + iStep < g[iNext]) {
                    g[iNext] = g[index] + iStep;
                    // Reopening lets the lower cost spread to neighbours already reached through
                    // this square. Without it the new entry would be skipped as closed.
                    closed[iNext] = 0;
                    open.push({g[iNext] + estimate(iNext), iNext});
                }
            });
        }
        return std::numeric_limits<float>::infinity();
    }

    int Goal() const { return m_Side * m_Side - 1; }
    int Side() const { return m_Side; }
    ZMContext &Context() { return m_Engine.Context(); }
    GridManager *Manager() const { return m_Manager; }
    ZMGrid *Grid() const { return m_Grid; }
    int Walk() const { return m_Walk; }
    const std::vector<int> &LinkerSquares() const { return m_LinkerSquares; }
    GridPathEngine &Engine() {
        if (!m_PathEngine)
            m_PathEngine = std::make_unique<GridPathEngine>(m_Manager, m_Engine.Context().GetMessageManager(),
                                                            m_Engine.Context().GetAttributeManager());
        return *m_PathEngine;
    }
    GridEntry *Entry() { return Engine().GetGridEntry(m_Grid); }

private:
    // Squares are numbered x + y * side: with side 10, square 23 is x 3, y 2, and its lower right
    // neighbour is 34. A diagonal step looks only at its target, so it may pass between two walls
    // that touch at a corner.
    template <class Visit> void ForNeighbours(int iIndex, Visit iVisit) const {
        const int x = iIndex % m_Side, y = iIndex / m_Side;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= m_Side || ny >= m_Side)
                    continue;
                const int next = nx + ny * m_Side;
                if (m_Values[next] < kWall)
                    iVisit(next, dx != 0 && dy != 0 ? 1.414f : 1.0f);
            }
    }
    // Linkers alternate between the two layers, so even positions in m_LinkerSquares lie on LinkA
    // and odd ones on LinkB. A square can hold one of each but not two of the same type. The loop
    // can end only if iCount is at most twice the number of reachable squares.
    void AddLinkers(int iCount, std::mt19937 &ioRandom) {
        if (iCount == 0)
            return;
        ZMLayer *links[2];
        for (int type = 0; type < 2; ++type) {
            const int linker = m_Manager->RegisterLayerType(type ? "LinkB" : "LinkA");
            m_Manager->SetLayerTypeGuid(linker, GRIDMANAGER_LINKER_GUID);
            links[type] = m_Grid->AddLayer(linker);
        }
        const std::vector<float> reached = Dijkstra(0);
        while (int(m_LinkerSquares.size()) < iCount) {
            const int index = int(ioRandom() % (m_Side * m_Side));
            if (std::isinf(reached[index]))
                continue;
            ZMSquare door = 4, present = 0;
            ZMLayer *layer = links[m_LinkerSquares.size() % 2];
            layer->GetValue(index % m_Side, index / m_Side, &present);
            if (present)
                continue;
            layer->SetValue(index % m_Side, index / m_Side, &door);
            m_LinkerSquares.push_back(index);
        }
    }

    // Declared before m_PathEngine so that it is destroyed after it: the path engine is built on
    // managers taken from this context.
    ZMTestRenderEngine m_Engine;
    GridManager *m_Manager = nullptr;
    std::unique_ptr<GridPathEngine> m_PathEngine;
    ZMGrid *m_Grid = nullptr;
    const ZMSquare *m_Values = nullptr;
    std::vector<int> m_LinkerSquares;
    int m_Side;
    int m_Walk = 0;
};
