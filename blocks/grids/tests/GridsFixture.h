#pragma once
// A render context with the grid manager initialised, a current level whose
// scene plays, and active grids of the given size made in it.

#include "blocks/grids/GridManager.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMGrid.h"
#include "render/entities/ZMLayer.h"

#include <gtest/gtest.h>

class GridsFixture : public ::testing::Test {
protected:
    GridsFixture() : m_Manager(new GridManager(&Context())) {
        m_Manager->OnZMInit();
        m_Level = static_cast<ZMLevel *>(Context().CreateObject(ZMCID_LEVEL, "Level"));
        Context().SetCurrentLevel(m_Level);
    }

    ZMTestContext &Context() { return m_Engine.Context(); }
    ZMAttributeManager *Attributes() { return Context().GetAttributeManager(); }
    // A grid of square cells one unit wide and one high, its corner at the
    // position.
    ZMGrid *NewGrid(int iWidth, int iLength, const YxVector &iCorner = YxVector(0, 0, 0)) {
        ZMGrid *grid = static_cast<ZMGrid *>(Context().CreateObject(ZMCID_GRID, "Grid"));
        grid->SetDimensions(iWidth, iLength, static_cast<float>(iWidth), static_cast<float>(iLength));
        grid->SetHeightValidity(1.0f);
        grid->SetPosition(iCorner.x, iCorner.y, iCorner.z);
        m_Level->AddObject(grid);
        Context().GetCurrentScene()->Activate(grid, FALSE);
        return grid;
    }
    static ZMSquare Get(ZMLayer *iLayer, int iX, int iZ) {
        ZMSquare value = 0xDEAD;
        iLayer->GetValue(iX, iZ, &value);
        return value;
    }
    std::string LayerTypeEnum() {
        ZMParameterManager *parameters = Context().GetParameterManager();
        ZMEnumDesc *desc = parameters->GetEnumDescByType(parameters->GuidToType(GUID_LAYERTYPE));
        return desc ? desc->GetDeclaration().CStr() : "";
    }

    ZMTestRenderEngine m_Engine;
    GridManager *m_Manager;
    ZMLevel *m_Level;
};
