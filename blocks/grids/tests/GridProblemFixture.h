#pragma once
// Path-finding problems posed to slot 0 of the fixture's engine and solved
// step by step on the fake clock, by owners carrying the attributes of the
// linker layer types they may use.

#include "GridPathFixture.h"

#include "blocks/grids/GridLinkerSearch.h"
#include "blocks/grids/GridPath.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/testing/ZMFakeClock.h"
#include "render/entities/ZM3dEntity.h"

#include <utility>
#include <vector>

struct Problem {
    YxVector start;
    YxVector goal;
    bool useLinkers = true;
    bool linkersAsObstacles = false;
    float ms = 1e9f;
};

class GridProblemFixture : public GridPathFixture {
protected:
    // An owner at the origin carrying the attributes of the linker layer
    // types given, with their values (teleport costs).
    ZM3dEntity *Owner(const std::vector<std::pair<int, float>> &iAttributes) {
        auto *owner = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, "Owner"));
        for (auto [type, value] : iAttributes) {
            const int attribute = Attributes()->GetAttributeTypeByName(m_Manager->GetLayerTypeName(type));
            EXPECT_EQ(owner->SetAttribute(attribute), 1);
            static_cast<ZMParameter *>(owner->GetAttributeParameter(attribute))->SetValue(&value);
        }
        return owner;
    }
    GridSearchContext &Pose(ZM3dEntity *iOwner, const Problem &iProblem) {
        if (m_Paths.GetGridCount() == 0) {
            EXPECT_EQ(Build(), 1);
        }
        m_Paths.GrowSlots(1);
        GridSearchContext &context = *m_Paths.GetSlot(0);
        context.Reset();
        context.Setup(iOwner, iProblem.start, nullptr, iProblem.goal, m_Walk, 254, 0.0f, iProblem.useLinkers,
                      iProblem.linkersAsObstacles, 1.0f, iProblem.ms, 1, true, false, StepStart);
        return context;
    }
    // Calls the step, a fresh budget each time, until the search ends; the
    // steps called, in order.
    static std::vector<GridSearchStep> Solve(GridSearchContext &ioContext) {
        std::vector<GridSearchStep> calls;
        while (ioContext.state == GRIDSEARCH_SEARCHING && calls.size() < 100000) {
            ioContext.stopwatch.Reset();
            calls.push_back(ioContext.step);
            ioContext.step(ioContext, 0);
        }
        return calls;
    }
    static int Square(ZMGrid *iGrid, int iX, int iY) { return iX + iY * iGrid->GetWidth(); }
    static YxVector Centre(ZMGrid *iGrid, int iX, int iY) {
        YxVector centre;
        iGrid->Get3dPosFrom2dCoords(&centre, iX, iY);
        return centre;
    }
    // A named grid with a walk layer, all free.
    ZMGrid *NamedGrid(const char *iName, int iWidth, int iLength, const YxVector &iCorner) {
        ZMGrid *grid = NewGrid(iWidth, iLength, iCorner);
        grid->SetName(iName);
        Layer(grid, m_Walk);
        return grid;
    }

    ZMFakeClock m_Clock;
};
