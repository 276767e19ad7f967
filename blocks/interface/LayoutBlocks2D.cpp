// The 2D layout blocks: entities of an array or a group placed in the
// cells of a grid or along a flow inside a 2D frame, entities of an array
// placed along a curve's projection, and one entity aligned inside another.

#include "blocks/common/BlockPrototypes.h"
#include "blocks/interface/LayoutTextBlocks_internal.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMDataArray.h"
#include "engine/core/ZMGroup.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZMCurve.h"

#include <algorithm>
#include <vector>

namespace Interface {

using namespace Blocks;

namespace {

// Implements four layout blocks that move 2D entities about the screen. For each block a
// declaration function names its table row and its prototype creator, and the creator uses
// MakeLayout to bind the inputs to the behavior function. That function reads the inputs by
// position, so the numbers given to ReadInput must follow the order of the prototype's list. The
// grid, flow and curve blocks clear their input, check target and components, place the entities
// one by one and activate the output last; the alignment block passes the signal on first and
// moves only its target.
ZM2dEntity *As2dEntity(ZMObject *iObject) {
    return ZMIsChildClassOf(iObject, ZMCID_2DENTITY) ? static_cast<ZM2dEntity *>(iObject) : nullptr;
}

// Null stands both for an unconnected input and for an object that is no array. The callers differ
// in their answer: the grid reports a parameter error, the curve ends quietly.
ZMDataArray *InputArray(ZMBehavior *iBlock, int iPosition) {
    ZMObject *array = iBlock->GetInputParameterObject(iPosition);
    return ZMIsChildClassOf(array, ZMCID_DATAARRAY) ? static_cast<ZMDataArray *>(array) : nullptr;
}

// The frame's top-left corner and size on the screen.
struct Frame {
    Yx2DVector position;
    Yx2DVector size;
};

// A copy taken once, so a layout loop works from fixed numbers while it moves entities.
Frame FrameOf(ZM2dEntity *iEntity) {
    Frame frame;
    iEntity->GetPosition(frame.position);
    iEntity->GetSize(frame.size);
    return frame;
}

// A null parent leaves the entity's present parent alone; it does not detach it. Switching "Set
// Parent" off therefore does not undo an earlier run.
void Place(ZM2dEntity *iEntity, float iX, float iY, ZM2dEntity *iParent) {
    iEntity->SetPosition(Yx2DVector(iX, iY));
    if (iParent)
        iEntity->SetParent(iParent);
}

Yx2DVector SizeOf(ZM2dEntity *iEntity) {
    Yx2DVector size;
    iEntity->GetSize(size);
    return size;
}

// "Invalid target array : ..." on the console; a malformed array.
int RefuseArray(ZMBehavior *iBlock, const char *iMessage) {
    iBlock->GetContext()->OutputToConsole(iMessage, TRUE);
    return ZMBR_PARAMETERERROR;
}

// Each column as wide as its widest entity, each row as high as its highest.
void NaturalCells(ZMDataArray *iArray, std::vector<float> &oWidths, std::vector<float> &oHeights) {
    // Both vectors must already have one zero per column and per row. A cell without a 2D entity
    // adds nothing, so a column with none stays 0 wide.
    for (int row = 0; row < iArray->GetRowCount(); ++row)
        for (int column = 0; column < iArray->GetColumnCount(); ++column)
            if (ZM2dEntity *entity = As2dEntity(iArray->GetElementObject(row, column))) {
                const Yx2DVector size = SizeOf(entity);
                // Sizes are cut to whole pixels before they are compared: widths of 40.9 and 52.3
                // make a column 52 wide.
                oWidths[size_t(column)] = std::max(oWidths[size_t(column)], float(int(size.x)));
                oHeights[size_t(row)] = std::max(oHeights[size_t(row)], float(int(size.y)));
            }
}

} // namespace

// Gives every layout block the same shape: one input "In", one output "Out" and a target. The
// behavior functions rely on this when they use index 0 for both.
ZMERROR MakeLayout(const char *iName, std::vector<ParameterDescription> iParameters, ZMBEHAVIORFCT iFunction,
                   ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({iName, {"In"}, {"Out"}, std::move(iParameters), ZMBEHAVIOR_TARGETABLE, iFunction},
                         oPrototype);
}

// "2D Grid Layout"

ZMObjectDeclaration *GridLayout2DDeclaration() {
    return DeclareRow("2D Grid Layout",
                      "Places the 2D entities of an array in the cells of a grid inside a frame.",
                      CreateGridLayout2DPrototype);
}

// The default texts here are repeated as fallback values in the ReadInput calls of
// GridLayout2DBehavior; change the two together.
ZMERROR CreateGridLayout2DPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeLayout("2D Grid Layout",
                      {{kInput, "Components Array", GUID_DATAARRAY},
                       {kInput, "Margins", GUID_RECT, "(10,10),(10,10)"},
                       {kInput, "Horizontal Gap Size", GUID_INT, "10"},
                       {kInput, "Vertical Gap Size", GUID_INT, "10"},
                       {kInput, "Resize", GUID_BOOL, "TRUE"},
                       {kInput, "Set Parent", GUID_BOOL, "FALSE"}},
                      GridLayout2DBehavior, oPrototype);
}

// Works in two stages: first the width of each column and the height of each row, then one pass
// that sets every entity at the top-left corner of its cell. All checks come before the first
// move, so a refused array leaves the entities untouched.
int GridLayout2DBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Cleared before the checks, so that an early return does not leave the input active.
    block->ActivateInput(0, FALSE);
    ZM2dEntity *frame = As2dEntity(block->GetTarget());
    if (!frame)
        return ZMBR_TARGETERROR;
    ZMDataArray *array = InputArray(block, 0);
    if (!array)
        return ZMBR_PARAMETERERROR;
    const int rows = array->GetRowCount(), columns = array->GetColumnCount();
    // Also keeps the row count from being a zero divisor in the height below.
    if (rows == 0)
        return RefuseArray(block, "Invalid target array : No row");
    // Each column is tested because the placing loop reads every cell as an object.
    for (int column = 0; column < columns; ++column)
        if (array->GetColumnType(column) != ZMARRAYTYPE_OBJECT)
            return RefuseArray(block, "Invalid target array : column type");
    const YxRect margins = ReadInput(block, 1, YxRect(10, 10, 10, 10));
    const int hgap = ReadInput(block, 2, 10), vgap = ReadInput(block, 3, 10);
    const BOOL resize = ReadInput<BOOL>(block, 4, TRUE), parent = ReadInput<BOOL>(block, 5, FALSE);
    const Frame area = FrameOf(frame);

    std::vector<float> widths(size_t(columns), 0.0f), heights(size_t(rows), 0.0f);
    if (resize) {
        // What the margins and the gaps between columns leave is shared equally. A frame 200 wide
        // with margins of 10, gaps of 10 and 3 columns gives (200 - (10 + 20 + 10)) / 3, about
        // 53.3; the columns then start at 10, 73.3 and 136.7, and the last ends at 190, the right
        // margin.
        const float w =
            (area.size.x - (margins.left + float((columns - 1) * hgap) + margins.right)) / float(columns);
        const float h =
            (area.size.y - (margins.top + float((rows - 1) * vgap) + margins.bottom)) / float(rows);
        std::fill(widths.begin(), widths.end(), w);
        std::fill(heights.begin(), heights.end(), h);
    } else {
        // Here the entities keep their sizes and the frame's size plays no part, so the grid may
        // end short of the frame or run past it.
        NaturalCells(array, widths, heights);
    }
    const float x0 = area.position.x + margins.left;
    float y = area.position.y + margins.top;
    for (int row = 0; row < rows; ++row) {
        float x = x0;
        for (int column = 0; column < columns; ++column) {
            if (ZM2dEntity *entity = As2dEntity(array->GetElementObject(row, column))) {
                if (resize)
                    entity->SetSize(Yx2DVector(widths[size_t(column)], heights[size_t(row)]));
                Place(entity, x, y, parent ? frame : nullptr);
            }
            // Outside the test above, so an empty cell still takes up its column's width and gap.
            x += widths[size_t(column)] + float(hgap);
        }
        y += heights[size_t(row)] + float(vgap);
    }
    block->ActivateOutput(0);
    return ZMBR_OK;
}

// "2D Flow Layout"

ZMObjectDeclaration *FlowLayout2DDeclaration() {
    return DeclareRow("2D Flow Layout",
                      "Places the 2D entities of a group one after the other inside a frame.",
                      CreateFlowLayout2DPrototype);
}

ZMERROR CreateFlowLayout2DPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeLayout("2D Flow Layout",
                      {{kInput, "Components", GUID_GROUP},
                       {kInput, "Flow Alignment", ZM_FLOWALIGNMENT_GUID, "Left"},
                       {kInput, "Top Margin", GUID_INT, "10"},
                       {kInput, "Side Margin", GUID_INT, "10"},
                       {kInput, "Gap Size", GUID_INT, "10"},
                       {kInput, "Horizontal Flow", GUID_BOOL, "TRUE"},
                       {kInput, "Set Parent", GUID_BOOL, "FALSE"}},
                      FlowLayout2DBehavior, oPrototype);
}

// Reduces the alignment to a starting x and then steps through the members. The meaning of x
// depends on the case: the left edge of the next entity, its right edge, or the centre line of a
// vertical flow.
int FlowLayout2DBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    ZM2dEntity *frame = As2dEntity(block->GetTarget());
    if (!frame)
        return ZMBR_TARGETERROR;
    ZMObject *object = block->GetInputParameterObject(0);
    // Without a group the block ends with ZMBR_OK but does not activate its output.
    ZMGroup *group = ZMIsChildClassOf(object, ZMCID_GROUP) ? static_cast<ZMGroup *>(object) : nullptr;
    if (!group)
        return ZMBR_OK;
    const int alignment = ReadInput(block, 1, int(kFlowLeft));
    const float top = float(ReadInput(block, 2, 10)), side = float(ReadInput(block, 3, 10));
    const float gap = float(ReadInput(block, 4, 10));
    const BOOL horizontal = ReadInput<BOOL>(block, 5, TRUE), parent = ReadInput<BOOL>(block, 6, FALSE);
    const Frame area = FrameOf(frame);

    // Filtered beforehand so that the gaps and widths summed for centring count only the entities
    // that will be placed.
    std::vector<ZM2dEntity *> members;
    for (int i = 0; i < group->GetObjectCount(); ++i)
        if (ZM2dEntity *entity = As2dEntity(group->GetObject(i)))
            members.push_back(entity);
    float x = area.position.x + side;
    if (alignment == kFlowRight) {
        x = area.position.x + area.size.x - side;
    } else if (alignment == kFlowCenter) {
        x = area.position.x + area.size.x * 0.5f;
        // The test for empty matters: size() is unsigned, and 0 - 1 would wrap to a huge count.
        if (horizontal && !members.empty()) {
            // The whole row is measured so that it can be centred as one. Widths of 30 and 50 with
            // a gap of 10 make 90; in a frame 200 wide at 0, x becomes 100 - 45 = 55, and the
            // entities lie at 55 and 95. The side margin is not used.
            float row = gap * float(members.size() - 1);
            for (ZM2dEntity *entity : members)
                row += SizeOf(entity).x;
            x -= row * 0.5f;
        }
    }
    float y = area.position.y + top;
    for (ZM2dEntity *entity : members) {
        const Yx2DVector size = SizeOf(entity);
        // Correct as it stands for a left flow and for a centred horizontal one, where x is
        // already a left edge.
        float left = x;
        if (!horizontal && alignment == kFlowCenter)
            left = x - size.x * 0.5f;
        else if (alignment == kFlowRight)
            left = x - size.x;
        Place(entity, left, y, parent ? frame : nullptr);
        // A vertical flow moves only y and a horizontal one only x. Aligned right, a horizontal
        // flow grows leftwards, so the first member ends up rightmost: with a frame 200 wide, a
        // side margin of 10 and a gap of 10, a member 30 wide lies at 160 and the next one's right
        // edge is at 150.
        if (!horizontal)
            y += size.y + gap;
        else if (alignment == kFlowRight)
            x -= size.x + gap;
        else
            x += size.x + gap;
    }
    block->ActivateOutput(0);
    return ZMBR_OK;
}

// "2D Curve Layout"

ZMObjectDeclaration *CurveLayout2DDeclaration() {
    return DeclareRow("2D Curve Layout",
                      "Places the 2D entities of an array along a curve as the screen sees it.",
                      CreateCurveLayout2DPrototype);
}

ZMERROR CreateCurveLayout2DPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeLayout("2D Curve Layout",
                      {{kInput, "Components", GUID_DATAARRAY}, {kInput, "Center", GUID_BOOL, "FALSE"}},
                      CurveLayout2DBehavior, oPrototype);
}

// Spreads the array's rows evenly over the curve's parameter from 0 to 1, projects each point to
// the screen and puts the row's entity there.
int CurveLayout2DBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    ZMObject *target = block->GetTarget();
    if (!ZMIsChildClassOf(target, ZMCID_CURVE))
        return ZMBR_PARAMETERERROR;
    auto *curve = static_cast<ZMCurve *>(target);
    ZMDataArray *array = InputArray(block, 0);
    // Nothing to place is not an error, but the output stays inactive.
    if (!array || array->GetRowCount() == 0)
        return ZMBR_OK;
    const int columns = array->GetColumnCount();
    // A second column is optional; when present it must hold 2D vectors, which become the
    // entities' sizes.
    const bool sized = columns > 1;
    if (array->GetColumnType(0) != ZMARRAYTYPE_OBJECT ||
        (sized && (array->GetColumnType(1) != ZMARRAYTYPE_PARAMETER ||
                   array->GetColumnParameterGuid(1) != GUID_2DVECTOR)))
        return ZMBR_PARAMETERERROR;
    const BOOL center = ReadInput<BOOL>(block, 1, FALSE);
    auto *render = static_cast<ZM2_3D::ZMRenderContext *>(iContext.MainRenderContext);
    ZMObject *attached = render ? render->GetAttachedCamera() : nullptr;
    ZM3dEntity *camera =
        ZMIsChildClassOf(attached, ZMCID_3DENTITY) ? static_cast<ZM3dEntity *>(attached) : nullptr;
    const int rows = array->GetRowCount();
    for (int row = 0; row < rows; ++row) {
        ZM2dEntity *entity = As2dEntity(array->GetElementObject(row, 0));
        if (!entity)
            continue;
        // Five rows give 0, 0.25, 0.5, 0.75 and 1. A single row sits at the start, which avoids 0
        // / 0. The row number counts, not the entity, so a skipped row leaves its place on the
        // curve vacant.
        const float t = rows > 1 ? float(row) / float(rows - 1) : 0.0f;
        YxVector local, screen, seen;
        curve->GetLocalPos(t, &local);
        if (render)
            render->Transform(&screen, &local, curve);
        curve->Transform(&seen, &local, camera);
        // The depth relative to the camera becomes the drawing order, cut to an integer: depths of
        // 12.2 and 12.9 both give 12.
        entity->SetZOrder(int(seen.z));
        // Done before the centring below, which has to measure the new size.
        if (sized) {
            Yx2DVector size;
            if (array->GetElementValue(row, 1, &size))
                entity->SetSize(size);
        }
        Yx2DVector position(screen.x, screen.y);
        // Moves the entity back by half its size, so that its middle and not its corner lies on
        // the curve: 40 by 20 at (100, 50) goes to (80, 40).
        if (center)
            position = position - SizeOf(entity) * 0.5f;
        entity->SetPosition(position);
    }
    block->ActivateOutput(0);
    return ZMBR_OK;
}

// "Align 2D"

ZMObjectDeclaration *Align2DDeclaration() {
    return DeclareRow("Align 2D", "Aligns a 2D entity inside another or inside the view.",
                      CreateAlign2DPrototype);
}

ZMERROR CreateAlign2DPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeLayout("Align 2D",
                      {{kInput, "Model", GUID_2DENTITY},
                       {kInput, "Alignment", ZM_ALIGNMENT_GUID, "Left"},
                       {kInput, "Center", GUID_BOOL, "FALSE"},
                       {kInput, "Margins", GUID_RECT, "(0,0),(0,0)"}},
                      Align2DBehavior, oPrototype);
}

// Settles x and y separately, each from its own alignment bits, and moves the target without
// resizing it.
int Align2DBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Comes before the target check, and no other activation call follows in this function.
    PassOn(block);
    ZM2dEntity *target = As2dEntity(block->GetTarget());
    if (!target)
        return ZMBR_TARGETERROR;
    YxRect model;
    // A connected 2D entity is the model; otherwise the player's view rectangle takes its place.
    if (ZM2dEntity *reference = As2dEntity(block->GetInputParameterObject(0)))
        reference->GetRect(model);
    else if (ZMRenderContext *render = block->GetContext()->GetPlayerRenderContext())
        render->GetViewRect(model);
    const int alignment = ReadInput(block, 1, int(kLeft));
    const BOOL center = ReadInput<BOOL>(block, 2, FALSE);
    const YxRect margins = ReadInput(block, 3, YxRect());
    // Margins shrink the model inwards: 0 to 200 with 10 on the left and 20 on the right becomes
    // 10 to 180.
    model = YxRect(model.left + margins.left, model.top + margins.top, model.right - margins.right,
                   model.bottom - margins.bottom);
    YxRect rect;
    target->GetRect(rect);
    const Yx2DVector size = rect.GetSize();
    // Starts from the present corner, so an axis with no alignment bit stays put unless "Center"
    // is on.
    Yx2DVector corner = rect.GetTopLeft();
    // The alignment values are sums of bits: Top-Left is 5, Left 1 plus Top 4, so it decides both
    // axes, while Left alone leaves the vertical one to "Center". If both bits of an axis were
    // set, left and top would win.
    if (alignment & kLeft)
        corner.x = model.left;
    else if (alignment & kRight)
        corner.x = model.right - size.x;
    else if (center)
        corner.x = (model.left + model.right - size.x) * 0.5f;
    if (alignment & kTop)
        corner.y = model.top;
    else if (alignment & kBottom)
        corner.y = model.bottom - size.y;
    else if (center)
        corner.y = (model.top + model.bottom - size.y) * 0.5f;
    target->SetRect(YxRect(corner.x, corner.y, corner.x + size.x, corner.y + size.y));
    return ZMBR_OK;
}

} // namespace Interface
