/*
 * Edits the owned segment list of a path and writes the path's squares out as array rows or curve
 * points. Both writers go through ForEachSquare, so they follow the current direction without
 * looking at the reversed flags themselves.
 */
#include "blocks/grids/GridPath.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMDataArray.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMCurve.h"
#include "render/entities/ZMGrid.h"

// The new unique_ptr owns the raw pointer from here on. A segment of cost 2.414 adds 3.414 to the
// length.
void GridPath::Append(GridPathSegment *iSegment) {
    m_Segments.emplace_back(iSegment);
    length += iSegment->cost + 1.0f;
}

void GridPath::Prepend(GridPathSegment *iSegment) {
    m_Segments.emplace(m_Segments.begin(), iSegment);
    length += iSegment->cost + 1.0f;
}

// Walks the other path in its current direction: three segments of a reversed path are taken from
// storage positions 2, 1, 0.
void GridPath::TakeFrom(GridPath &ioOther) {
    for (int index = 0; index < ioOther.GetSegmentCount(); ++index) {
        auto &owned = ioOther.m_Segments[ioOther.reversed ? ioOther.m_Segments.size() - 1 - index : index];
        Append(owned.release());
    }
    // The releases left null pointers behind, which GetSegment would otherwise hand out.
    ioOther.m_Segments.clear();
    goal = ioOther.goal;
    linkersAsObstacles = ioOther.linkersAsObstacles;
    obstacleLayer = ioOther.obstacleLayer;
    threshold = ioOther.threshold;
}

// Moves nothing: the path flag turns the segment order, the segment flags turn the squares. Stored
// as {3,4}, {1,2}, a path walks 1, 2, 3, 4 and, once reversed, 4, 3, 2, 1.
void GridPath::Reverse() {
    reversed = !reversed;
    for (auto &segment : m_Segments)
        segment->reversed = !segment->reversed;
}

void GridPath::Clear() {
    m_Segments.clear();
    reversed = false;
}

namespace {

// Undoes x + y x width: in a grid 10 wide, square 23 is column 3, row 2.
YxVector SquareCentre(ZMGrid *iGrid, int iSquare) {
    YxVector centre;
    const int width = iGrid->GetWidth();
    iGrid->Get3dPosFrom2dCoords(&centre, iSquare % width, iSquare / width);
    return centre;
}

} // namespace

void WriteGridPathPoints(const GridPath &iPath, ZMDataArray *ioArray) {
    int row = 0;
    iPath.ForEachSquare([&](ZMGrid *iGrid, int iSquare) {
        if (row >= ioArray->GetRowCount())
            ioArray->InsertRow(-1);
        YxVector centre = SquareCentre(iGrid, iSquare);
        ioArray->SetElementValue(row++, 0, &centre, sizeof centre);
    });
}

void WriteGridPathCurve(ZMContext *iContext, const GridPath &iPath, ZMCurve *ioCurve) {
    int used = 0;
    iPath.ForEachSquare([&](ZMGrid *iGrid, int iSquare) {
        ZMCurvePoint *point = ioCurve->GetControlPoint(used++);
        if (!point) {
            point = static_cast<ZMCurvePoint *>(
                iContext->CreateObject(ZMCID_CURVEPOINT, nullptr, ZM_CREATION_DYNAMIC));
            if (!point)
                return;
            ioCurve->AddControlPoint(point);
        }
        point->SetLinear(TRUE);
        const YxVector centre = SquareCentre(iGrid, iSquare);
        point->SetPosition(&centre);
    });
    // Trims from the end, so the points just written keep their indices; each point leaves the
    // curve before it is destroyed.
    while (ioCurve->GetControlPointCount() > used) {
        ZMCurvePoint *extra = ioCurve->GetControlPoint(ioCurve->GetControlPointCount() - 1);
        ioCurve->RemoveControlPoint(extra);
        iContext->DestroyObjectByID(extra->GetID());
    }
}
