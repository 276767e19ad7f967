// "Layer Slider": every frame between "On" and "Off" the target's horizontal
// footprint, an ellipse in square units, is pushed out of the occupied
// squares it reaches in the chosen layers of every active grid. A fast mover
// can be replayed from its previous position in a few sub-steps, stopping at
// the first that touches, so it cannot jump over a thin wall.

#include "blocks/grids/GridsLayerSlider.h"

#include "blocks/common/BlockPrototypes.h"
#include "blocks/common/BlockRecords.h"
#include "blocks/grids/GridManager.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMGrid.h"
#include "render/entities/ZMLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Grids {

using namespace Blocks;

namespace {

enum { kOn, kOff };
enum { kContact, kNoContact };
// Every input from kFirstLayer on names a layer, as many as the block has been given.
enum { kInfluenceRadius, kFirstLayer };
// Indices of the local parameters, settings included. They must follow the order in
// CreateLayerSliderProto and CreateOldLocals.
enum { kReactionVector, kContactCount, kPreviousRecord, kAccuracy };
constexpr ZMDWORD kTargetableFlags = 0x4040200;
// A sub-step is kept this much shorter than the influence radius.
constexpr float kStepMargin = 0.1f;

BlockRecords<YxVector> g_Records;
static_assert(sizeof(YxVector) == 12, "the previous position is a 12-byte record");

// What one call's pushes share.
struct Slide {
    ZMBehavior *block;
    ZM3dEntity *target;
    float radius;
    bool reaction;
    // The most contact points to write; contacts beyond it still push the target and add to the
    // sum.
    int contactCount;
    int contactsWritten = 0;
    bool contact = false;
    YxVector reactionSum;
};

float InfluenceRadius(ZMBehavior *iBlock, ZM3dEntity *iTarget) {
    const float factor = ReadInput(iBlock, kInfluenceRadius, 0.5f);
    if (ZMIsChildClassOf(iTarget, ZMCID_CAMERA)) {
        const ZMCamera *camera = static_cast<ZMCamera *>(iTarget);
        return std::max(std::tan(camera->GetFov() * 0.5f) * camera->GetFrontPlane() * factor * 1.2f, 0.5f);
    }
    // For objects of exactly these two classes the factor itself is the radius; their size is not
    // asked for.
    const ZM_CLASSID kind = iTarget->GetClassID();
    if (kind == ZMCID_3DENTITY || kind == ZMCID_SPRITE3D)
        return factor;
    return factor * iTarget->GetRadius();
}

float RowLength(const YxVector4 &iRow) {
    return std::sqrt(iRow.x * iRow.x + iRow.y * iRow.y + iRow.z * iRow.z);
}

// The footprint's half-axes in the grid's square units.
YxVector FootprintRadii(ZMGrid *iGrid, float iRadius) {
    YxVector axes;
    // A parented grid's scale is read from the rows of its world matrix so that the parents'
    // scales count too. Radius 3 on an axis of scale 2 gives 1.5 squares; scale 0 gives no finite
    // number, which SlideOnGrid turns away.
    if (iGrid->GetParent()) {
        const YxMatrix &world = iGrid->GetWorldMatrix();
        axes = YxVector(RowLength(world[0]), RowLength(world[1]), RowLength(world[2]));
    } else {
        iGrid->GetScale(&axes, TRUE);
    }
    return YxVector(iRadius / axes.x, iRadius / axes.y, iRadius / axes.z);
}

bool Occupied(ZMGrid *iGrid, ZMLayer *iLayer, int iX, int iZ) {
    // Nothing outside the grid is occupied, so the border is no wall and callers may ask about
    // neighbours of edge squares.
    if (iX < 0 || iX >= iGrid->GetWidth() || iZ < 0 || iZ >= iGrid->GetLength())
        return false;
    ZMSquare square = 0;
    iLayer->GetValue(iX, iZ, &square);
    return square != 0;
}

// The square under a coordinate, rounding toward minus infinity.
int SquareOf(float iCoordinate) {
    // -0.3 becomes -1.3 and is cut to -1. A plain cast would give 0 and mix the square outside the
    // grid with the first one.
    return static_cast<int>(iCoordinate < 0.0f ? iCoordinate - 1.0f : iCoordinate);
}

// Along one axis: the push out of the neighbour the footprint reaches into,
// or the side left open (-1 low, +1 high, 0 none) when that neighbour is empty.
struct AxisPush {
    float push = 0.0f;
    int openSide = 0;
};

// A clearance is the room left between the footprint's edge and the side of the centre's square,
// zero or less once the neighbour is reached. The push has the sign of the way out: low clearance
// -0.2 gives +0.2, high clearance -0.2 gives -0.2. The first side reached settles the axis,
// occupied or not, and the other is then not looked at.
template <class IsOccupied>
AxisPush PushAlong(float iLowClearance, float iHighClearance, bool iHighFirst, IsOccupied iOccupied) {
    AxisPush axis;
    auto tryLow = [&] {
        if (iLowClearance > 0.0f)
            return false;
        if (iOccupied(-1))
            axis.push = -iLowClearance;
        else
            axis.openSide = -1;
        return true;
    };
    auto tryHigh = [&] {
        if (iHighClearance > 0.0f)
            return false;
        if (iOccupied(+1))
            axis.push = iHighClearance;
        else
            axis.openSide = +1;
        return true;
    };
    if (iHighFirst)
        tryHigh() || tryLow();
    else
        tryLow() || tryHigh();
    return axis;
}

// The push, in the grid's frame, of the footprint at local position p out
// of one layer's occupied squares; (0, 0, 0) when nothing is reached.
YxVector SquarePush(ZMGrid *iGrid, ZMLayer *iLayer, const YxVector &p, const YxVector &r) {
    const YxVector none(0.0f, 0.0f, 0.0f);
    // In its own frame the grid is one unit high, widened here by the footprint's half-height at
    // both ends. Written as a negated test, it also turns away a position that is not a number.
    if (!(-r.y <= p.y && p.y < r.y + 1.0f))
        return none;
    const float w = static_cast<float>(iGrid->GetWidth()), l = static_cast<float>(iGrid->GetLength());
    const float x0 = p.x - r.x, x1 = p.x + r.x, z0 = p.z - r.z, z1 = p.z + r.z;
    if (!(x0 < w && x1 >= 0.0f && z0 < l && z1 >= 0.0f))
        return none;
    const int cx = SquareOf(p.x), cz = SquareOf(p.z);
    // With p.x = 2.3 and r.x = 0.5 the footprint spans 1.8 to 2.8 in square 2, so left is -0.2 and
    // right is 0.2; an occupied square 1 pushes by +0.2. Where the footprint sticks out of the
    // grid, 1 stands for no contact on that side.
    const float left = x0 >= 0.0f ? x0 - cx : 1.0f, right = x1 < w ? (cx + 1) - x1 : 1.0f;
    const float back = z0 >= 0.0f ? z0 - cz : 1.0f, front = z1 < l ? (cz + 1) - z1 : 1.0f;
    const AxisPush along_x =
        PushAlong(left, right, false, [&](int side) { return Occupied(iGrid, iLayer, cx + side, cz); });
    const AxisPush along_z =
        PushAlong(back, front, true, [&](int side) { return Occupied(iGrid, iLayer, cx, cz + side); });
    YxVector push(along_x.push, 0.0f, along_z.push);
    // Two open sides mean both pushes are still 0, so the corner push below replaces nothing. It
    // is needed when only the diagonal square is occupied.
    if (along_x.openSide && along_z.openSide &&
        Occupied(iGrid, iLayer, cx + along_x.openSide, cz + along_z.openSide)) {
        // The corner shared with the diagonal square, and the distance along
        // z from the centre to the ellipse on the line through it.
        const float a = std::fabs(cx + (along_x.openSide > 0) - p.x);
        const float b = std::fabs(cz + (along_z.openSide > 0) - p.z);
        // The corner is inside the ellipse when t exceeds b. With both radii 0.5 and a = b = 0.3,
        // t is about 0.354, so the footprint backs off by about 0.054 along each axis.
        const float t = r.x / std::sqrt((r.x / r.z) * (r.x / r.z) + (a / b) * (a / b));
        if (t > b)
            push = YxVector(-along_x.openSide * (t * a / b - a), 0.0f, -along_z.openSide * (t - b));
    }
    return push;
}

// The push is in the grid's frame, so Translate is given the grid as reference, and the vector is
// turned to the world before it is summed with those of other grids.
void ApplyPush(Slide &ioSlide, ZMGrid *iGrid, const YxVector &iPush) {
    ioSlide.target->Translate(&iPush, iGrid, FALSE);
    ioSlide.contact = true;
    if (!ioSlide.reaction)
        return;
    YxVector world;
    iGrid->TransformVector(&world, &iPush);
    ioSlide.reactionSum += world;
    if (ioSlide.contactsWritten >= ioSlide.contactCount)
        return;
    YxVector position;
    ioSlide.target->GetPosition(&position);
    // The contact lies one radius from the pushed target, against the push. Counting up first
    // leaves output 0 to the reaction.
    WriteOutput(ioSlide.block, ++ioSlide.contactsWritten, position - Normalize(world) * ioSlide.radius);
}

// Every chosen layer of one grid, the footprint placed once for the grid.
void SlideOnGrid(Slide &ioSlide, ZMGrid *iGrid, const YxVector &iPosition) {
    YxVector local, radii;
    bool placed = false;
    for (int input = kFirstLayer; input < ioSlide.block->GetInputParameterCount(); ++input) {
        ZMLayer *layer = iGrid->GetLayer(ReadInput(ioSlide.block, input, 0));
        if (!layer)
            continue;
        if (!placed) {
            // Placing waits for the first layer found, so a grid with none of the chosen layers
            // costs no transform. Later layers reuse this position, not the one an earlier push
            // led to.
            iGrid->InverseTransform(&local, &iPosition);
            radii = FootprintRadii(iGrid, ioSlide.radius);
            placed = true;
        }
        // A grid of no extent along an axis cannot hold a footprint.
        if (!std::isfinite(radii.x) || !std::isfinite(radii.y) || !std::isfinite(radii.z))
            return;
        const YxVector push = SquarePush(iGrid, layer, local, radii);
        if (push.x != 0.0f || push.z != 0.0f)
            ApplyPush(ioSlide, iGrid, push);
    }
}

// How many sub-steps cover a move of this length: none when the radius
// leaves no room for a step or the length is not a number.
int SubSteps(float iDistance, float iRadius, int iAccuracy) {
    if (iRadius <= kStepMargin)
        return 0;
    // The radius test above keeps the divisor positive. Distance 2.2 with radius 0.6 gives 4.4,
    // cut to 4; the caller makes 4 + 1 moves of 0.44, each shorter than 0.5. An accuracy of 3
    // would cap this at 4 moves of 0.55.
    const float steps = iDistance / (iRadius - kStepMargin);
    if (!std::isfinite(steps))
        return 0;
    return steps >= static_cast<float>(iAccuracy) ? iAccuracy : static_cast<int>(steps);
}

void CreateOldLocals(ZMBehavior *iBlock) {
    iBlock->CreateLocalParameter("Reaction Vector", GUID_BOOL);
    iBlock->CreateLocalParameter("Output Contact Count", GUID_INT);
    iBlock->CreateLocalParameter(nullptr, GUID_VOIDBUF);
    iBlock->CreateLocalParameter("Accuracy", GUID_INT);
}

void RetypeLayerInputs(ZMBehavior *iBlock, ZMParameterManager *iTypes) {
    const int layerType = iTypes ? iTypes->GuidToType(GUID_LAYERTYPE) : -1;
    for (int position = kFirstLayer; position < iBlock->GetInputParameterCount(); ++position) {
        ZMParameterIn *input = iBlock->GetInputParameter(position);
        if (!input || input->GetType() == layerType)
            continue;
        input->SetGUID(GUID_LAYERTYPE);
        // The parameter feeding the input is retyped as well, so that both ends of the link agree.
        if (ZMParameter *source = input->GetRealSource())
            source->SetGUID(GUID_LAYERTYPE);
    }
}

void MatchOutputsToSettings(ZMBehavior *iBlock, ZMContext *iContext) {
    const int count = std::max(ReadLocal(iBlock, kContactCount, 0), 0);
    // Contact points start at output 1, behind the reaction, so asking for them switches the
    // reaction on.
    if (count > 0)
        WriteLocal(iBlock, kReactionVector, BOOL(TRUE));
    const bool reaction = ReadLocal(iBlock, kReactionVector, BOOL(FALSE)) != FALSE;
    if (!reaction && iBlock->GetOutputParameterCount() > 0)
        iContext->DestroyObject(iBlock->RemoveOutputParameter(0));
    if (reaction && iBlock->GetOutputParameterCount() == 0)
        iBlock->CreateOutputParameter("Reaction", GUID_VECTOR);
    const int wanted = (reaction ? 1 : 0) + count;
    while (iBlock->GetOutputParameterCount() < wanted) {
        char name[32];
        // The current count is the next output's index: with a contact count of 2, contact1 and
        // contact2 follow the reaction at 0.
        std::snprintf(name, sizeof(name), "contact%d", iBlock->GetOutputParameterCount());
        iBlock->CreateOutputParameter(name, GUID_VECTOR);
    }
    // Surplus outputs go from the end, so those that stay keep their index.
    while (iBlock->GetOutputParameterCount() > wanted)
        iContext->DestroyObject(iBlock->RemoveOutputParameter(iBlock->GetOutputParameterCount() - 1));
}

} // namespace

ZMERROR CreateLayerSliderProto(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Layer Slider",
                          {"On", "Off"},
                          {"Contact", "No Contact"},
                          {{kInput, "Influence Radius", GUID_PERCENTAGE, "50"},
                           {kInput, "Layer To Slide On", GUID_LAYERTYPE},
                           {kSetting, "Reaction Vector", GUID_BOOL, "FALSE"},
                           {kSetting, "Output Contact Count", GUID_INT, "0"},
                           {kLocal, nullptr, GUID_VOIDBUF},
                           {kSetting, "Accuracy", GUID_INT, "0"}},
                          kTargetableFlags,
                          LayerSliderBehavior,
                          LayerSliderCallback},
                         oPrototype);
}

int LayerSliderBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *target = TargetEntity(block);
    if (!target)
        return 0xA004;
    YxVector position;
    target->GetPosition(&position);
    YxVector *previous = g_Records.Of(block);
    // Off is looked at before On, so a call with both set ends here without moving the target.
    if (TakeInput(block, kOff))
        return ZMBR_OK;
    // Starting from the present position keeps the first sweep from running in from wherever the
    // target was when the block last ran.
    if (TakeInput(block, kOn) && previous)
        *previous = position;
    GridManager *manager = GridsGetManager(iContext.Context);
    const XObjectPointerArray *grids = manager ? &manager->GetGridArray(GRID_FLAG_SCENE) : nullptr;
    if (!grids || grids->Size() == 0) {
        block->ActivateOutput(kNoContact);
        return ZMBR_OK;
    }
    const int count = std::max(ReadLocal(block, kContactCount, 0), 0);
    Slide slide{block,
                target,
                InfluenceRadius(block, target),
                count != 0 || ReadLocal(block, kReactionVector, BOOL(FALSE)) != FALSE,
                count,
                0,
                false,
                YxVector()};
    const bool sweep = ReadLocal(block, kAccuracy, 0) > 0 && previous;
    const int steps =
        sweep ? SubSteps(Magnitude(position - *previous), slide.radius, ReadLocal(block, kAccuracy, 0)) : 0;
    // One more part than there are sub-steps, so the last pass ends at the position the target had
    // on entry.
    const YxVector step =
        sweep ? (position - *previous) * (1.0f / static_cast<float>(steps + 1)) : YxVector();
    YxVector current = sweep ? *previous : position;
    // A pass that touches still visits the remaining grids, then the loop ends and the rest of the
    // move is dropped.
    for (int pass = 0; pass < steps + 1 && !slide.contact; ++pass) {
        if (sweep) {
            current += step;
            target->SetPosition(&current, nullptr, FALSE);
        }
        for (int i = 0; i < grids->Size(); ++i) {
            ZMGrid *grid = static_cast<ZMGrid *>((*grids)[i]);
            if (grid && grid->IsActive())
                SlideOnGrid(slide, grid, current);
        }
    }
    // Read back after the pushes, so the next sweep starts where the target was really left.
    if (sweep)
        target->GetPosition(previous);
    block->ActivateOutput(slide.contact ? kContact : kNoContact);
    // Without a contact the output keeps the value of the last one.
    if (slide.contact && slide.reaction)
        WriteOutput(block, 0, slide.reactionSum);
    return 1;
}

int LayerSliderCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_DELETE:
        g_Records.Free(block, kPreviousRecord);
        break;
    case ZMBEHAVIOR_CALLBACK_CREATE:
    case ZMBEHAVIOR_CALLBACK_LOAD:
        // The locals must exist before the record is made, since it is created under the index of
        // one of them.
        if (block->GetLocalParameterCount() < 4)
            CreateOldLocals(block);
        g_Records.New(block, kPreviousRecord);
        break;
    case ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED:
        RetypeLayerInputs(block, iContext.ParameterManager);
        break;
    case ZMBEHAVIOR_CALLBACK_SETTINGSEDITED:
        MatchOutputsToSettings(block, iContext.Context);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

} // namespace Grids
