// The 3D layout blocks: entities placed in the box of a model entity, in a
// grid of layers or along a flow, entities placed along a curve and turned
// along it, and one entity aligned inside another. An entity is a box that
// extends its world scale on each side of its position.

#include "blocks/common/BlockPrototypes.h"
#include "blocks/interface/LayoutTextBlocks_internal.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMDataArray.h"
#include "engine/core/ZMGroup.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMCurve.h"

#include <cmath>
#include <vector>

namespace Interface {

using namespace Blocks;

namespace {

// Four behaviors work out positions for entities from a model's position and half-sizes, or from a
// curve, and write them straight to the entities. Each calls PassOn first, then checks its target
// and parameters, so an early return comes after PassOn has run. The box arithmetic follows the
// world axes: OrientLike copies the model's orientation to the entities, but the offsets are not
// turned with it. What passes from one entity to the next is a cursor in local variables, and
// nothing is kept between two runs. The helpers narrow objects to the class needed and give null
// otherwise, leaving each caller to choose between an error and doing nothing.
enum FlowSupport { kFront = 1, kIn = 2, kRear = 4 };
// The values are spaced like bits, but the flow layout compares them with ==, so a combined value
// matches neither of its tests and flows along x.
enum FlowDirection { kLeftRight = 1, kUpDown = 2, kRearFront = 4 };

// Below this a direction has no length to turn along.
constexpr float kTiny = 1e-6f;

// Null means that the target is not a group. The grid and flow layouts answer it with a target
// error, the curve layout with ZMBR_OK.
ZMGroup *TargetGroup(ZMBehavior *iBlock) {
    ZMObject *target = iBlock->GetTarget();
    return ZMIsChildClassOf(target, ZMCID_GROUP) ? static_cast<ZMGroup *>(target) : nullptr;
}

// An empty group gives false, so the layouts end early with ZMBR_OK. A true result is also what
// the flow and curve loops rely on when they use As3dEntity's result without a null test.
bool AllOfClass(ZMGroup *iGroup, ZM_CLASSID iClass) {
    return iGroup->GetObjectCount() > 0 && ZMClassIsChildOf(iGroup->GetCommonClassID(), iClass);
}

ZM3dEntity *As3dEntity(ZMObject *iObject) {
    return ZMIsChildClassOf(iObject, ZMCID_3DENTITY) ? static_cast<ZM3dEntity *>(iObject) : nullptr;
}

// The layouts use the result as half-sizes: a scale of 2 on x is a box 4 wide, hence the doubled
// values wherever a cursor moves past an entity.
YxVector WorldScale(ZM3dEntity *iEntity) {
    YxVector scale;
    iEntity->GetScale(&scale, FALSE);
    return scale;
}

YxVector PositionOf(ZM3dEntity *iEntity) {
    YxVector position;
    iEntity->GetPosition(&position);
    return position;
}

void OrientLike(ZM3dEntity *iEntity, ZM3dEntity *iModel, BOOL iKeepChildren) {
    YxVector dir, up, right;
    iModel->GetOrientation(&dir, &up, &right);
    iEntity->SetOrientation(&dir, &up, &right, nullptr, iKeepChildren);
}

// The entity's own axis of that direction, as a unit vector of its frame.
YxVector LocalAxis(int iAxis) {
    // The comparisons depend on the order of LayoutDirection, where each axis is followed by its
    // minus form. Both forms give the positive axis, because OrientAlongDirection has already
    // flipped the direction for the minus ones.
    if (iAxis <= kAxisMinusX)
        return YxVector(1, 0, 0);
    return iAxis <= kAxisMinusY ? YxVector(0, 1, 0) : YxVector(0, 0, 1);
}

// An up vector that is not along the direction, so that the frame has a side.
YxVector UsableUp(const YxVector &iDirection, const YxVector &iUp) {
    // The cross product vanishes when the two vectors are parallel or the up vector is zero, and
    // normalizing it later would then divide by zero.
    if (Magnitude(CrossProduct(iDirection, iUp)) > kTiny)
        return iUp;
    // The substitute must not be parallel to the direction either. A direction of (0,1,0) gets the
    // x axis; (1,0,0) has an x of 1, over 0.9, and gets the z axis.
    return std::abs(iDirection.x) < 0.9f ? YxVector(1, 0, 0) : YxVector(0, 0, 1);
}

} // namespace

// Builds three perpendicular unit axes from the direction and two cross products, sets them, then
// rolls. A direction shorter than kTiny leaves the entity as it was.
void OrientAlongDirection(ZM3dEntity *iEntity, const YxVector &iDirection, int iAxis, float iRoll,
                          const YxVector &iUp, float iBlend, BOOL iKeepChildren, BOOL iKeepScale) {
    YxVector scale;
    // Read before the orientation changes, since the last step writes this same local scale back.
    if (iKeepScale)
        iEntity->GetScale(&scale, TRUE);
    // For a minus axis the positive axis is sent the opposite way. With kAxisMinusX and a
    // direction of (1,0,0), right becomes (-1,0,0), so the entity's -x side faces the direction.
    const bool negated = iAxis == kAxisMinusX || iAxis == kAxisMinusY || iAxis == kAxisMinusZ;
    YxVector d = negated ? -iDirection : iDirection;
    // Has to come before Normalize, which cannot give a zero vector a length of one.
    if (Magnitude(d) <= kTiny)
        return;
    d.Normalize();
    // At 1 or more the current orientation has no influence, so it is not read.
    if (iBlend < 1.0f) {
        YxVector right, up, dir;
        iEntity->GetOrientation(&dir, &up, &right);
        const YxVector current = iAxis <= kAxisMinusX ? right : iAxis <= kAxisMinusY ? up : dir;
        // A straight mix, normalized afterwards: halfway from (1,0,0) to (0,1,0) is (0.5,0.5,0),
        // which becomes about (0.71,0.71,0). Halfway between opposite vectors the mix is zero, and
        // the full direction is kept instead.
        const YxVector blended = current + (d - current) * iBlend;
        if (Magnitude(blended) > kTiny)
            d = Normalize(blended);
    }
    // Chosen after the blend, because whether the up vector is parallel depends on the final
    // direction.
    const YxVector u = UsableUp(d, iUp);
    YxVector right, up, dir;
    // The order of the operands in each branch keeps the frame's handedness, right x up = dir.
    // Swapping them would mirror the entity. For instance, d = (1,0,0) with up (0,1,0) gives dir
    // (0,0,1) and up (0,1,0).
    if (iAxis <= kAxisMinusX) {
        right = d;
        dir = Normalize(CrossProduct(d, u));
        up = Normalize(CrossProduct(dir, d));
    } else if (iAxis <= kAxisMinusY) {
        up = d;
        dir = Normalize(CrossProduct(u, d));
        right = Normalize(CrossProduct(d, dir));
    } else {
        dir = d;
        right = Normalize(CrossProduct(u, d));
        up = Normalize(CrossProduct(d, right));
    }
    iEntity->SetOrientation(&dir, &up, &right, nullptr, iKeepChildren);
    // The roll is relative to the entity itself and must follow SetOrientation, which would
    // otherwise overwrite it.
    if (iRoll != 0.0f) {
        const YxVector axis = LocalAxis(iAxis);
        iEntity->Rotate(&axis, iRoll, iEntity, iKeepChildren);
    }
    if (iKeepScale)
        iEntity->SetScale(&scale, iKeepChildren, TRUE);
}

// "3D Grid Layout"

ZMObjectDeclaration *GridLayout3DDeclaration() {
    return DeclareRow("3D Grid Layout",
                      "Places the 3D entities of a group of arrays in a grid of layers inside a model's box.",
                      CreateGridLayout3DPrototype);
}

ZMERROR CreateGridLayout3DPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeLayout("3D Grid Layout",
                      {{kInput, "Model", GUID_3DENTITY},
                       {kInput, "Std Margins", GUID_RECT, "(1,1),(1,1)"},
                       {kInput, "Front Margin", GUID_FLOAT, "0.5"},
                       {kInput, "Rear Margin", GUID_FLOAT, "0.5"},
                       {kInput, "Support", ZM_FLOWSUPPORT_GUID, "Front"},
                       {kInput, "Horizontal Gap Size", GUID_FLOAT, "0.5"},
                       {kInput, "Vertical Gap Size", GUID_FLOAT, "0.5"},
                       {kInput, "Depth Gap Size", GUID_FLOAT, "0.5"}},
                      GridLayout3DBehavior, oPrototype);
}

// Each data array of the group is one layer, its rows and columns being the cells. Only position,
// orientation and parent change; an entity is not resized to fit its cell.
int GridLayout3DBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZMGroup *layers = TargetGroup(block);
    if (!layers)
        return ZMBR_TARGETERROR;
    if (!AllOfClass(layers, ZMCID_DATAARRAY))
        return ZMBR_OK;
    ZM3dEntity *model = As3dEntity(block->GetInputParameterObject(0));
    if (!model)
        return ZMBR_PARAMETERERROR;
    const YxRect margins = ReadInput(block, 1, YxRect(1, 1, 1, 1));
    const float front = ReadInput(block, 2, 0.5f), rear = ReadInput(block, 3, 0.5f);
    const int support = ReadInput(block, 4, int(kFront));
    const float hgap = ReadInput(block, 5, 0.5f), vgap = ReadInput(block, 6, 0.5f);
    const float dgap = ReadInput(block, 7, 0.5f);
    const YxVector p = PositionOf(model), s = WorldScale(model);
    // The upper left corner inside the margins. World y grows upwards, so the top margin is
    // subtracted here and the rows step down from it.
    const float x0 = p.x + margins.left - s.x, y0 = p.y + s.y - margins.top;
    // The layers fill a depth of 2 * s.z that starts at the model's centre (rear), at its near
    // face (in), or a full depth before the centre (front). With p.z = 0, s.z = 5 and a front
    // margin of 0.5, z starts at 0.5, -4.5 or -9.5.
    float z = support == kRear ? p.z + front : support == kIn ? p.z + front - s.z : p.z + front - 2 * s.z;
    const int count = layers->GetObjectCount();
    for (int layer = 0; layer < count; ++layer) {
        auto *array = static_cast<ZMDataArray *>(layers->GetObject(layer));
        const int rows = array->GetRowCount(), columns = array->GetColumnCount();
        // Zero rows or columns would make the divisions below divide by zero. The skip also comes
        // before z moves, so the next layer takes this place.
        if (rows == 0 || columns == 0)
            continue;
        // Half a cell's width: the box less margins and gaps, shared by the columns. With s.x = 5,
        // margins of 1, a gap of 0.5 and 4 columns it is (5 - 3.5 * 0.5) / 4 = 0.8125. Four cells
        // of 1.625, plus 1.5 of gaps and 2 of margins, fill the width of 10.
        const float hx =
            (s.x - (float(columns - 1) * hgap + margins.right + margins.left) * 0.5f) / float(columns);
        const float hy = (s.y - (float(rows - 1) * vgap + margins.bottom + margins.top) * 0.5f) / float(rows);
        // Depends on the number of layers alone, so every layer is equally deep, while hx and hy
        // follow each array's own size.
        const float hz = (s.z - (float(count - 1) * dgap + rear + front) * 0.5f) / float(count);
        float y = y0;
        for (int row = 0; row < rows; ++row) {
            float x = x0;
            for (int column = 0; column < columns; ++column) {
                // A cell without a 3D entity stays empty but keeps its place, since x advances
                // outside this test.
                if (ZM3dEntity *entity = As3dEntity(array->GetElementObject(row, column))) {
                    entity->SetParent(model, TRUE);
                    // x, y and z are the cell's left, top and near edges; half a cell on each axis
                    // leads to its centre.
                    const YxVector position(x + hx, y - hy, z + hz);
                    entity->SetPosition(&position);
                    OrientLike(entity, model, FALSE);
                }
                x += 2 * hx + hgap;
            }
            y -= 2 * hy + vgap;
        }
        z += 2 * hz + dgap;
    }
    return ZMBR_OK;
}

// "3D Flow Layout"

ZMObjectDeclaration *FlowLayout3DDeclaration() {
    return DeclareRow("3D Flow Layout",
                      "Places the 3D entities of a group one after the other inside a model's box.",
                      CreateFlowLayout3DPrototype);
}

ZMERROR CreateFlowLayout3DPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeLayout("3D Flow Layout",
                      {{kInput, "Model", GUID_3DENTITY},
                       {kInput, "Flow Direction", ZM_FLOWDIRECTION_GUID, "Left/Right"},
                       {kInput, "Flow Alignment", ZM_FLOWALIGNMENT_GUID, "Left"},
                       {kInput, "Support", ZM_FLOWSUPPORT_GUID, "Front"},
                       {kInput, "Top Margin", GUID_FLOAT, "0.5"},
                       {kInput, "Side Margin", GUID_FLOAT, "0.5"},
                       {kInput, "Offset Margin", GUID_FLOAT, "0"},
                       {kInput, "Gap Size", GUID_FLOAT, "0.5"},
                       {kInput, "Keep Children ?", GUID_BOOL, "FALSE"}},
                      FlowLayout3DBehavior, oPrototype);
}

int FlowLayout3DBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZMGroup *group = TargetGroup(block);
    if (!group)
        return ZMBR_TARGETERROR;
    if (!AllOfClass(group, ZMCID_3DENTITY))
        return ZMBR_OK;
    ZM3dEntity *model = As3dEntity(block->GetInputParameterObject(0));
    if (!model)
        return ZMBR_PARAMETERERROR;
    const int direction = ReadInput(block, 1, int(kLeftRight)),
              alignment = ReadInput(block, 2, int(kFlowLeft));
    const int support = ReadInput(block, 3, int(kFront));
    const float top = ReadInput(block, 4, 0.5f), side = ReadInput(block, 5, 0.5f);
    const float offset = ReadInput(block, 6, 0.0f), gap = ReadInput(block, 7, 0.5f);
    const BOOL keepChildren = ReadInput<BOOL>(block, 8, FALSE);
    const YxVector p = PositionOf(model), s = WorldScale(model);
    // The entities hang from this line by their tops, because half of each one's height is
    // subtracted when it is placed.
    float y = p.y + s.y - top;
    // Unlike y, this is the depth of the entities' centres. With p.z = 0, s.z = 1 and an offset of
    // 0.25 it is 0.75 (rear), -0.25 (in) or -1.25 (front); a positive offset moves towards -z in
    // all three.
    float z = support == kRear ? p.z + s.z - offset : support == kIn ? p.z - offset : p.z - (s.z + offset);
    float x = alignment == kFlowRight ? p.x + s.x - side : alignment == kFlowCenter ? p.x : p.x + side - s.x;
    const int count = group->GetObjectCount();
    // A centred row has to be measured before its first entity can be placed. Scales of 1 and 2
    // with a gap of 0.5 make 0.5 + 2 + 4 = 6.5, so the row starts 3.25 left of the model's centre
    // and ends 3.25 right of it.
    if (alignment == kFlowCenter && direction == kLeftRight) {
        float row = float(count - 1) * gap;
        for (int i = 0; i < count; ++i)
            row += 2 * WorldScale(As3dEntity(group->GetObject(i))).x;
        x -= row * 0.5f;
    }
    for (int i = 0; i < count; ++i) {
        ZM3dEntity *entity = As3dEntity(group->GetObject(i));
        const YxVector e = WorldScale(entity);
        // x stands for the entity's right edge when aligned right and its left edge when flowing
        // left to right. In the other cases it is used as the centre.
        float at = x;
        if (alignment == kFlowRight)
            at = x - e.x;
        else if (direction == kLeftRight)
            at = x + e.x;
        const YxVector position(at, y - e.y, z);
        entity->SetPosition(&position, nullptr, keepChildren);
        OrientLike(entity, model, keepChildren);
        entity->SetParent(model, TRUE);
        // The cursor moves by the entity's full size plus the gap, on one axis only. Aligned
        // right, the row grows to the left, so the group's first entity ends up rightmost.
        if (direction == kUpDown)
            y -= gap + 2 * e.y;
        else if (direction == kRearFront)
            z -= 2 * e.z + gap;
        else
            x += alignment == kFlowRight ? -(gap + 2 * e.x) : gap + 2 * e.x;
    }
    return ZMBR_OK;
}

// "3D Curve Layout"

ZMObjectDeclaration *CurveLayout3DDeclaration() {
    return DeclareRow("3D Curve Layout", "Places the 3D entities of a group along a curve.",
                      CreateCurveLayout3DPrototype);
}

ZMERROR CreateCurveLayout3DPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeLayout("3D Curve Layout",
                      {{kInput, "Curve", GUID_CURVE},
                       {kInput, "A", GUID_PERCENTAGE, "0"},
                       {kInput, "B", GUID_PERCENTAGE, "100"},
                       {kInput, "Follow", GUID_BOOL, "FALSE"},
                       {kInput, "Roll", GUID_ANGLE, "0"},
                       {kInput, "Direction", GUID_DIRECTION, "Z"},
                       {kInput, "Hierarchy", GUID_BOOL, "TRUE"}},
                      CurveLayout3DBehavior, oPrototype);
}

int CurveLayout3DBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZMObject *object = block->GetInputParameterObject(0);
    if (!ZMIsChildClassOf(object, ZMCID_CURVE))
        return ZMBR_PARAMETERERROR;
    auto *curve = static_cast<ZMCurve *>(object);
    ZMGroup *group = TargetGroup(block);
    if (!group || !AllOfClass(group, ZMCID_3DENTITY))
        return ZMBR_OK;
    // Percentages are read as fractions: the prototype's "100" corresponds to the 1.0 given here.
    const float a = ReadInput(block, 1, 0.0f), b = ReadInput(block, 2, 1.0f);
    const BOOL follow = ReadInput<BOOL>(block, 3, FALSE);
    const float roll = ReadInput(block, 4, 0.0f);
    const int axis = ReadInput(block, 5, int(kAxisZ));
    // "Hierarchy" has the opposite sense of the keep-children argument, hence the negation.
    const BOOL keepChildren = !ReadInput<BOOL>(block, 6, TRUE);
    const int count = group->GetObjectCount();
    // Both ends are used: five entities from 0 to 1 get a step of 0.25 and the last one stands at
    // 1. A single entity would make the divisor zero, so it becomes 1 and the entity stands at A.
    const float step = (b - a) / float(count > 1 ? count - 1 : 1);
    for (int i = 0; i < count; ++i) {
        ZM3dEntity *entity = As3dEntity(group->GetObject(i));
        YxVector position, tangent;
        curve->GetPos(a + float(i) * step, &position, &tangent);
        entity->SetPosition(&position, nullptr, keepChildren);
        // A blend of 1 turns fully onto the tangent, with world y as the up vector. Where the
        // tangent has no length, the entity keeps its orientation.
        if (follow)
            OrientAlongDirection(entity, tangent, axis, roll, YxVector(0, 1, 0), 1.0f, keepChildren, TRUE);
    }
    return ZMBR_OK;
}

// "Align 3D"

ZMObjectDeclaration *Align3DDeclaration() {
    return DeclareRow("Align 3D", "Aligns a 3D entity inside the box of another.", CreateAlign3DPrototype);
}

ZMERROR CreateAlign3DPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeLayout("Align 3D",
                      {{kInput, "Model", GUID_3DENTITY},
                       {kInput, "Alignment", ZM_ALIGNMENT_GUID, "Top-Left"},
                       {kInput, "Support", ZM_FLOWSUPPORT_GUID, "Front"},
                       {kInput, "Center", GUID_BOOL, "FALSE"},
                       {kInput, "Margins", GUID_RECT, "(0,0),(0,0)"},
                       {kInput, "Depth Margins", GUID_2DVECTOR, "0,0"}},
                      Align3DBehavior, oPrototype);
}

int Align3DBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZM3dEntity *target = As3dEntity(block->GetTarget());
    if (!target)
        return ZMBR_TARGETERROR;
    ZM3dEntity *model = As3dEntity(block->GetInputParameterObject(0));
    if (!model)
        return ZMBR_PARAMETERERROR;
    // Tested as bits, one pair per axis. Left wins over right and top over bottom if both are set.
    const int alignment = ReadInput(block, 1, kLeft | kTop);
    const int support = ReadInput(block, 2, int(kFront));
    const BOOL center = ReadInput<BOOL>(block, 3, FALSE);
    const YxRect margins = ReadInput(block, 4, YxRect());
    const Yx2DVector depth = ReadInput(block, 5, Yx2DVector(0, 0));
    const YxVector m = PositionOf(model), ms = WorldScale(model), ts = WorldScale(target);
    // Starts from the target's own position, so an axis with neither an alignment nor "Center"
    // keeps its coordinate.
    YxVector t = PositionOf(target);
    OrientLike(target, model, FALSE);
    // The target's half-size is added so that its edge, not its centre, meets the margin. With m.x
    // = 10, ms.x = 5, a margin of 1 and ts.x = 2, t.x is 8: the target's left edge is at 6, one
    // unit inside the box's edge at 5.
    if (alignment & kLeft)
        t.x = m.x - ms.x + margins.left + ts.x;
    else if (alignment & kRight)
        t.x = m.x + ms.x - margins.right - ts.x;
    else if (center)
        t.x = m.x;
    if (alignment & kTop)
        t.y = m.y + ms.y - margins.top - ts.y;
    else if (alignment & kBottom)
        t.y = m.y - ms.y + margins.bottom + ts.y;
    else if (center)
        t.y = m.y;
    // Front and rear here mean against the inner side of the near or far face, unlike the layouts,
    // which place entities before or behind the model. depth.x is the near margin and depth.y the
    // far one.
    if (support == kFront)
        t.z = m.z - ms.z + depth.x + ts.z;
    else if (support == kRear)
        t.z = m.z + ms.z - depth.y - ts.z;
    else if (center)
        t.z = m.z;
    target->SetPosition(&t);
    return ZMBR_OK;
}

} // namespace Interface
