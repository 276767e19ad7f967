// "Drag and Drop": a 2D entity follows the mouse from a click on it until
// the button is released, held inside a limit rectangle when one is given.

#include "blocks/common/BlockPrototypes.h"
#include "blocks/interface/Interface_internal.h"
#include "blocks/interface/ZMFontManager.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "plugins/managers/InputManager.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM2dEntity.h"

namespace Interface {

using namespace Blocks;

namespace {

enum { kOn, kOff };
// kGrabOffset is the entity's position minus the mouse position at the click, kept so that the
// entity does not jump to the pointer.
enum { kState, kGrabOffset };
// The state is the number of the output that announces it.
constexpr int kDragging = 0;
constexpr int kDropped = 1;

// Left and top are inside the rectangle, right and bottom just outside.
float HoldInside(float iValue, float iLow, float iHigh) {
    // With limits 0 and 100, -5 becomes 0, 100 becomes 99, and 99.5 stays as it is.
    if (iValue < iLow)
        return iLow;
    return iValue >= iHigh ? iHigh - 1 : iValue;
}

} // namespace

ZMObjectDeclaration *DragAndDropDeclaration() {
    return DeclareRow("Drag and Drop", "Lets the mouse drag a 2D entity.", CreateDragAndDropPrototype);
}

ZMERROR CreateDragAndDropPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Drag and Drop",
                          {"On", "Off"},
                          {"Dragged", "Dropped"},
                          {{kInput, "Limit Rectangle", GUID_RECT, "(0,0),(0,0)"},
                           {kLocal, nullptr, GUID_INT, "0"},
                           {kLocal, nullptr, GUID_2DVECTOR, "0"}},
                          0,
                          DragAndDropBehavior},
                         oPrototype);
}

// Runs every frame from "On" to "Off". Each pass first moves the entity by the state of the last
// pass, then works out the new state.
int DragAndDropBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMObject *object = block->GetTarget();
    // A target that is not a 2D entity counts as none, so the block keeps running without moving
    // anything.
    auto *target = ZMIsChildClassOf(object, ZMCID_2DENTITY) ? static_cast<ZM2dEntity *>(object) : nullptr;
    // Needed because the local starts as "0", which is kDragging: without this the entity would
    // follow the mouse before any click.
    if (TakeInput(block, kOn))
        WriteLocal(block, kState, kDropped);
    // Ends the block with no output, even in the middle of a drag.
    if (TakeInput(block, kOff))
        return ZMBR_OK;
    InputManager *input = FindInputManager(iContext.Context);
    if (!input)
        return ZMBR_ACTIVATENEXTFRAME;
    const YxRect limit = ReadInput(block, 0, YxRect(0, 0, 0, 0));
    auto *fonts = static_cast<ZMFontManager *>(iContext.Context->GetManagerByGuid(ZM_FONTMANAGER_GUID));
    // The entity under the mouse is taken from the font manager; without that manager no drag can
    // begin.
    const BOOL over = target && fonts && fonts->m_EntityUnderMouse == target;
    const int old = ReadLocal(block, kState, kDropped);
    Yx2DVector mouse;
    input->GetMousePosition(mouse, FALSE);
    if (old == kDragging && target) {
        // An entity at 100 grabbed with the mouse at 130 stores -30; with the mouse at 150 it
        // moves to 120.
        const Yx2DVector grab = ReadLocal(block, kGrabOffset, Yx2DVector(0, 0));
        Yx2DVector position(grab.x + mouse.x, grab.y + mouse.y);
        // Four zeros mean no limit. Otherwise the position alone is held inside, without regard to
        // the entity's size.
        if (limit.left != 0 || limit.top != 0 || limit.right != 0 || limit.bottom != 0)
            position = Yx2DVector(HoldInside(position.x, limit.left, limit.right),
                                  HoldInside(position.y, limit.top, limit.bottom));
        target->SetPosition(position);
    }
    int state = kDropped;
    // A drag begins only with a click on the target itself. The test of over also guarantees that
    // target is not null below.
    if (input->IsMouseClicked(ZM_MOUSEBUTTON(0)) && over) {
        Yx2DVector position;
        target->GetPosition(position);
        WriteLocal(block, kGrabOffset, Yx2DVector(position.x - mouse.x, position.y - mouse.y));
        state = kDragging;
    } else if (input->IsMouseButtonDown(ZM_MOUSEBUTTON(0))) {
        // While the button stays down the state is kept: a drag goes on when the pointer leaves
        // the entity, and a press begun elsewhere does not pick the entity up on passing over it.
        state = old;
    }
    // An output fires once per change, not on every frame of a drag.
    if (state != old) {
        block->ActivateOutput(state);
        WriteLocal(block, kState, state);
    }
    return ZMBR_ACTIVATENEXTFRAME;
}

} // namespace Interface
