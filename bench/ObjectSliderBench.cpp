// "Object Slider" with a ball of radius 0.5 sinking into the middle of a
// flat grid mesh of 64, 1,000 or 10,000 faces spread over 10 x 10, against
// the same frame with the face loop replaced by the textbook closest point
// on every face. Under 65 vertices the block tests every face, so at 64
// faces the two should be within 2x; above, the vertex classification
// culls all but the faces around the ball: the goal is at least 3x faster
// at 1,000 and 10,000 faces.
#include "bench/ZMGoalRatios.h"
#include "blocks/collision/ObjectSlider.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMGroup.h"
#include "engine/testing/render/ZMTestEntities.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/meshes/ZMMesh.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr float kSide = 10;
constexpr float kRadius = 0.5f;
const ZMGUID kSlider(0x13603db0, 0x16bc321a);

// Columns and rows of two faces each: 4 x 8, 20 x 25 and 50 x 100.
void GridShape(int iFaces, int *oColumns, int *oRows) {
    const int cells = iFaces / 2;
    int columns = 1;
    for (int c = 1; c * c <= cells; ++c)
        if (cells % c == 0)
            columns = c;
    *oColumns = columns;
    *oRows = cells / columns;
}

ZMMesh *GridMesh(ZMContext *iContext, int iFaces) {
    int columns = 0, rows = 0;
    GridShape(iFaces, &columns, &rows);
    auto *mesh = static_cast<ZMMesh *>(iContext->CreateObject(ZMCID_MESH, "Grid"));
    mesh->SetVertexCount((columns + 1) * (rows + 1));
    mesh->SetFaceCount(2 * columns * rows);
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c) {
            const YxVector v(kSide * c / columns, 0, kSide * r / rows);
            mesh->SetVertexPosition(r * (columns + 1) + c, &v);
        }
    for (int r = 0, f = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int a = r * (columns + 1) + c, b = a + columns + 1;
            mesh->SetFaceVertexIndex(f++, a, b, b + 1);
            mesh->SetFaceVertexIndex(f++, a, b + 1, a + 1);
        }
    return mesh;
}

template <class T> void Feed(ZMContext *iContext, ZMParameterIn *iInput, const T &iValue) {
    ZMParameterLocal *source = iContext->CreateParameterLocal("Source", iInput->GetGUID());
    source->SetValue(&iValue, sizeof(T));
    iInput->SetDirectSource(source);
}

// The textbook closest point of triangle abc to p (Voronoi regions).
YxVector ClosestOnTriangle(const YxVector &p, const YxVector &a, const YxVector &b, const YxVector &c) {
    const YxVector ab = b - a, ac = c - a, ap = p - a;
    const float d1 = DotProduct(ab, ap), d2 = DotProduct(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    const YxVector bp = p - b;
    const float d3 = DotProduct(ab, bp), d4 = DotProduct(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return a + ab * (d1 / (d1 - d3));
    const YxVector cp = p - c;
    const float d5 = DotProduct(ab, cp), d6 = DotProduct(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float denominator = 1 / (va + vb + vc);
    return a + ab * (vb * denominator) + ac * (vc * denominator);
}

// The block's frame as it stands, every face of every group object tested
// by its textbook closest point.
int TextbookSlider(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    auto *target = dynamic_cast<ZM3dEntity *>(block->GetTarget());
    auto *group = dynamic_cast<ZMGroup *>(block->GetInputParameterObject(1));
    float radius = 1;
    block->GetInputParameterValue(0, &radius);
    BOOL touched = FALSE;
    for (int i = 0; i < group->GetObjectCount(); ++i) {
        auto *object = dynamic_cast<ZM3dEntity *>(group->GetObject(i));
        ZMMesh *mesh = object->GetCurrentMesh();
        YxVector center;
        target->GetPosition(&center, object);
        for (int f = 0; f < mesh->GetFaceCount(); ++f) {
            int a, b, c;
            mesh->GetFaceVertexIndex(f, a, b, c);
            YxVector pa, pb, pc;
            mesh->GetVertexPosition(a, &pa);
            mesh->GetVertexPosition(b, &pb);
            mesh->GetVertexPosition(c, &pc);
            if (DotProduct(mesh->GetFaceNormal(f), center - pa) <= 0)
                continue;
            const YxVector nearest = ClosestOnTriangle(center, pa, pb, pc);
            YxVector push = center - nearest;
            const float distance = Magnitude(push);
            if (!(distance < radius))
                continue;
            push *= radius / distance - 1;
            target->Translate(&push, object, FALSE);
            center += push;
            touched = TRUE;
        }
    }
    block->ActivateOutput(touched ? 0 : 1);
    return ZMBR_ACTIVATENEXTFRAME;
}

// A grid in a group, a ball, and the slider acting on the ball.
class SliderScene {
public:
    explicit SliderScene(int iFaces) {
        ZMContext *context = &m_Engine.Context();
        if (!ZMGetObjectDeclarationFromGuid(kSlider))
            ZMInsertObjectDeclaration(Collision::ObjectSliderDeclaration());
        ZM3dEntity *grid = ZMCreateTestEntity(context, "Grid", GridMesh(context, iFaces), YxVector(0, 0, 0));
        auto *group = static_cast<ZMGroup *>(context->CreateObject(ZMCID_GROUP, "Walls"));
        group->AddObject(grid);
        m_Ball = ZMCreateTestEntity(context, "Ball", nullptr, YxVector(0, 0, 0));
        m_Block = static_cast<ZMBehavior *>(context->CreateObject(ZMCID_BEHAVIOR, "Object Slider"));
        m_Block->InitFromGuid(kSlider);
        m_Block->UseTarget(TRUE);
        Feed<ZM_ID>(context, m_Block->GetTargetParameter(), m_Ball->GetID());
        Feed(context, m_Block->GetInputParameter(0), kRadius);
        Feed<ZM_ID>(context, m_Block->GetInputParameter(1), group->GetID());
        m_Block->ActivateInput(0);
        context->GetBehaviorContext().DeltaTime = 20;
    }
    void UseTextbookFaces() { m_Block->SetFunction(TextbookSlider); }
    // The ball sinks into the grid's middle and the block pushes it out.
    void Frame() {
        m_Ball->SetPosition(kSide / 2 + 0.01f, 0.3f, kSide / 2 + 0.02f);
        m_Block->Execute(20);
    }
    float Height() {
        YxVector position;
        m_Ball->GetPosition(&position);
        return position.y;
    }

private:
    ZMTestRenderEngine m_Engine;
    ZM3dEntity *m_Ball = nullptr;
    ZMBehavior *m_Block = nullptr;
};

void ObjectSliderFrame(benchmark::State &state) {
    SliderScene scene(int(state.range(0)));
    for (auto _ : state) {
        scene.Frame();
        benchmark::DoNotOptimize(scene.Height());
    }
}
BENCHMARK(ObjectSliderFrame)->Arg(64)->Arg(1000)->Arg(10000);

void ObjectSliderTextbookFaces(benchmark::State &state) {
    SliderScene scene(int(state.range(0)));
    scene.UseTextbookFaces();
    for (auto _ : state) {
        scene.Frame();
        benchmark::DoNotOptimize(scene.Height());
    }
}
BENCHMARK(ObjectSliderTextbookFaces)->Arg(64)->Arg(1000)->Arg(10000);

ZM_GOAL_PAIR("ObjectSliderFrame/64", "ObjectSliderTextbookFaces/64", 2.0);
ZM_GOAL_PAIR("ObjectSliderFrame/1000", "ObjectSliderTextbookFaces/1000", 1.0 / 3);
ZM_GOAL_PAIR("ObjectSliderFrame/10000", "ObjectSliderTextbookFaces/10000", 1.0 / 3);

} // namespace
