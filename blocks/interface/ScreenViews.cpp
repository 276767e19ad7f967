// "Additional View": a camera's view drawn into a region of the main render
// context every frame; "Resize View": the main view shrunk to a region for
// as long as the block is on.

#include "blocks/common/BlockPrototypes.h"
#include "blocks/interface/Interface_internal.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM3dEntity.h"

namespace Interface {

using namespace Blocks;

namespace {

// Changes which part of the window a camera's picture fills, in two ways. The additional view
// registers a render callback on each run of its block, and that callback borrows the main render
// context: it saves the camera and the rectangle, draws, and puts them back. The resized view
// instead alters the main rectangle once and relies on its block staying active, so that the
// behavior callback can undo or repeat the change on pause, reset and scene changes. Both read
// their region from input 0.
enum { kOn, kOff };
enum { kViewRegion, kRenderOptions, kOverwrite2D };
constexpr ZMDWORD kAdditionalViewFlags = 0x00040000;
constexpr const char *kDefaultRegion = "(0,0),(100,60)";
// The same three options as the text default in the prototype; the two should change together.
// This value serves when the input cannot be read.
constexpr ZMDWORD kDefaultOptions = ZM_RENDER_BACKGROUNDSPRITES | ZM_RENDER_CLEARZ | ZM_RENDER_CLEARBACK;
// The view's part of the frame: cleared alone, never presented, and kept
// for picking as a record of its own camera and region.
constexpr ZMDWORD kAddedOptions = ZM_RENDER_CLEARVIEWPORT | ZM_RENDER_DONOTUPDATEEXTENTS;
// The behavior's application data while its view is drawn.
void *const kDrawing = reinterpret_cast<void *>(1);

ZM2_3D::ZMRenderContext *MainRender(ZMContext *iContext) {
    return static_cast<ZM2_3D::ZMRenderContext *>(iContext->GetPlayerRenderContext());
}

// Puts back what the view changed, whether or not a camera was attached
// before it: attaching nothing would leave the view's camera in place.
void RestoreCamera(ZM2_3D::ZMRenderContext *iRender, ZMObject *iCamera, const YxMatrix &iViewpoint) {
    if (iCamera) {
        iRender->AttachViewpointToCamera(iCamera);
        return;
    }
    // Detaching comes before the matrix, so that the saved place is given to a viewpoint no longer
    // tied to the view's camera.
    iRender->DetachViewpointFromCamera();
    if (ZM3dEntity *viewpoint = iRender->GetViewpoint())
        viewpoint->SetWorldMatrix(iViewpoint);
}

void AdditionalViewRender(ZMRenderContext *iRenderContext, ZMRenderObject *, void *iArgument) {
    ZMContext *context = iRenderContext ? iRenderContext->GetContext() : nullptr;
    // The argument carries the block's ID, which is turned back into a block here because time
    // passes between registering and drawing.
    ZMBehavior *block = BehaviorOf(context, AsBehavior(iArgument));
    // Application data that is set means this block's view is being drawn right now. The Render
    // call below can run render callbacks, and without this test the view could start drawing
    // itself again.
    if (!block || block->GetAppData())
        return;
    ZMObject *camera = block->GetTarget();
    ZM2_3D::ZMRenderContext *render = MainRender(context);
    if (!render || !ZMIsChildClassOf(camera, ZMCID_CAMERA))
        return;
    block->SetAppData(kDrawing);
    const YxRect region = ReadInput(block, kViewRegion, YxRect(0, 0, 100, 60));
    const ZMDWORD options = ReadInput<ZMDWORD>(block, kRenderOptions, kDefaultOptions);
    // Everything the view is about to change is read before the first change. The identity matrix
    // only fills the gap when there is no viewpoint.
    ZMObject *attached = render->GetAttachedCamera();
    ZM3dEntity *viewpoint = render->GetViewpoint();
    const YxMatrix place = viewpoint ? viewpoint->GetWorldMatrix() : YxMatrix::Identity();
    YxRect view;
    render->GetViewRect(view);
    render->AttachViewpointToCamera(camera);
    render->SetViewRect(region);
    // The back-to-front flag is masked out even if the input asks for it, and the added options
    // are set whatever the input says.
    render->Render((options & ~ZMDWORD(ZM_RENDER_DOBACKTOFRONT)) | kAddedOptions);
    // The mark must go as soon as drawing ends; left in place, it would make every later call
    // return early.
    block->SetAppData(nullptr);
    RestoreCamera(render, attached, place);
    render->UpdateProjection(TRUE);
    render->SetViewRect(view);
}

} // namespace

ZMObjectDeclaration *AdditionalViewDeclaration() {
    return DeclareRow("Additional View", "Draws the camera's view into a region of the screen.",
                      CreateAdditionalViewPrototype);
}

ZMERROR CreateAdditionalViewPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Additional View",
                          {"On", "Off"},
                          {"Exit On", "Exit Off"},
                          {{kInput, "View Region", GUID_RECT, kDefaultRegion},
                           {kInput, "Render Options", GUID_RENDEROPTIONS,
                            "Background Sprites,Clear ZBuffer,Clear Back Buffer"},
                           {kInput, "Overwrite 2D", GUID_BOOL, "TRUE"}},
                          kAdditionalViewFlags,
                          AdditionalViewBehavior},
                         oPrototype);
}

int AdditionalViewBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // "Off" is looked at first, so it wins when both inputs are active. It has nothing to undo
    // here: the callback is registered further down, which this run does not reach.
    if (TakeInput(block, kOff)) {
        block->ActivateOutput(kOff);
        return ZMBR_OK;
    }
    // The exit is activated only on the run that receives "On". Later runs come from the return
    // value and go straight to the registration.
    if (TakeInput(block, kOn))
        block->ActivateOutput(kOn);
    ZM2_3D::ZMRenderContext *render = MainRender(iContext.Context);
    // The block stays active without a render context and tries again in the next frame.
    if (!render)
        return ZMBR_ACTIVATENEXTFRAME;
    void *argument = AsArgument(block->GetID());
    // The input is read on each run, so the view can move between the two stages from one frame to
    // the next.
    if (ReadInput<BOOL>(block, kOverwrite2D, TRUE))
        render->AddPostSpriteRenderCallBack(AdditionalViewRender, argument, TRUE);
    else
        render->AddPostRenderCallBack(AdditionalViewRender, argument, TRUE);
    return ZMBR_ACTIVATENEXTFRAME;
}

namespace {

// Reads the region afresh, so a resume or a new scene picks up the input's present value.
void ResizeViewApply(ZMBehavior *iBlock) {
    ZM2_3D::ZMRenderContext *render = MainRender(iBlock->GetContext());
    if (!render)
        return;
    render->SetViewRect(ReadInput(iBlock, kViewRegion, YxRect(0, 0, 100, 60)));
    // The camera ratio flag is the second argument here and the first in the restoring function,
    // so the two calls undo each other.
    render->ChangeRenderOptions(0, ZM_RENDER_USECAMERARATIO);
}

// Needs no saved state: the full view is rebuilt from the window's size, so calling it twice, or
// without an earlier shrink, ends in the same rectangle.
void ResizeViewRestore(ZMBehavior *iBlock) {
    ZM2_3D::ZMRenderContext *render = MainRender(iBlock->GetContext());
    if (!render)
        return;
    YxRect window;
    render->GetWindowRect(window);
    // Only the window's size counts, as the view rectangle starts at the context's own corner: a
    // window from (50,40) to (850,640) gives (0,0,800,600).
    render->SetViewRect(YxRect(0, 0, window.GetWidth(), window.GetHeight()));
    render->ChangeRenderOptions(ZM_RENDER_USECAMERARATIO, 0);
    render->UpdateProjection(TRUE);
}

int ResizeViewCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const BOOL active = block->IsActive();
    const BOOL inScene = active && block->IsActiveInScene(iContext.Context->GetCurrentScene());
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_PAUSE:
    case ZMBEHAVIOR_CALLBACK_RESET:
    case ZMBEHAVIOR_CALLBACK_DEACTIVATESCRIPT:
        // An inactive block is not holding the view shrunk, so it leaves the view alone.
        if (active)
            ResizeViewRestore(block);
        break;
    // Detaching restores the view without asking whether the block is active.
    case ZMBEHAVIOR_CALLBACK_DETACH:
        ResizeViewRestore(block);
        break;
    case ZMBEHAVIOR_CALLBACK_RESUME:
    case ZMBEHAVIOR_CALLBACK_ACTIVATESCRIPT:
        // Resuming needs more than an active block: it must also be active in the current scene.
        if (inScene)
            ResizeViewApply(block);
        break;
    case ZMBEHAVIOR_CALLBACK_NEWSCENE:
        // All other cases, an inactive block or a stopped player included, end with the full view.
        if (iContext.Context->IsPlaying() && inScene)
            ResizeViewApply(block);
        else
            ResizeViewRestore(block);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

} // namespace

ZMObjectDeclaration *ResizeViewDeclaration() {
    return DeclareRow("Resize View", "Shrinks the main view to a region of the window.",
                      CreateResizeViewPrototype);
}

ZMERROR CreateResizeViewPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Resize View",
                          {"On", "Off"},
                          {"Exit On", "Exit Off"},
                          {{kInput, "View Region", GUID_RECT, kDefaultRegion}},
                          0,
                          ResizeViewBehavior,
                          ResizeViewCallback},
                         oPrototype);
}

int ResizeViewBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (TakeInput(block, kOff)) {
        block->ActivateOutput(kOff);
        ResizeViewRestore(block);
        return ZMBR_OK;
    }
    if (TakeInput(block, kOn)) {
        block->ActivateOutput(kOn);
        ResizeViewApply(block);
    }
    // Later runs do no work. Staying active is what lets the callback see that the view is shrunk,
    // and a changed region waits for the next "On" or a callback that applies it.
    return ZMBR_ACTIVATENEXTFRAME;
}

} // namespace Interface
