// The conversions between pixel and proportional screen positions, and
// "Draw Rectangle", which queues a filled or framed rectangle with the font
// manager for the end of the frame.

#include "blocks/common/BlockPrototypes.h"
#include "blocks/interface/Interface_internal.h"
#include "blocks/interface/ZMFontManager.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "foundation/math/YxColor.h"
#include "render/engine/ZMRenderContext.h"

#include <cmath>

namespace Interface {

using namespace Blocks;

namespace {

// Three blocks are built alike here: a declaration row names a prototype maker, the maker lists
// the parameters and the behavior function, and the behavior reads its inputs by the positions
// numbered here. The two conversions take the size from the main render context and write both
// coordinates before they activate their output. The rectangle block draws nothing itself: it
// fills a record and hands it to the font manager found through the context. The enumerators must
// keep the order of the prototypes' parameter lists, since the behaviors address parameters by
// index alone.
enum { kX, kY };
enum { kInterior, kColor, kMaterial, kScreen, kUV, kBorder, kBorderColor, kBorderSize };

} // namespace

ZMObjectDeclaration *GetProportionalScreenPosDeclaration() {
    return DeclareRow("Get Proportional Screen Pos", "Turns a pixel position into proportions of the screen.",
                      CreateGetProportionalScreenPosPrototype);
}

ZMERROR CreateGetProportionalScreenPosPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Get Proportional Screen Pos",
                          {"In"},
                          {"Out"},
                          {{kInput, "Pos X", GUID_INT},
                           {kInput, "Pos Y", GUID_INT},
                           {kOutput, "%Pos X", GUID_PERCENTAGE},
                           {kOutput, "%Pos Y", GUID_PERCENTAGE}},
                          0,
                          GetProportionalScreenPosBehavior},
                         oPrototype);
}

int GetProportionalScreenPosBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    const int x = ReadInput(block, kX, 0);
    const int y = ReadInput(block, kY, 0);
    ZMRenderContext *render = iContext.MainRenderContext;
    // Without a render context there is no size to measure against, so the outputs keep their old
    // values and "Out" stays inactive.
    if (!render)
        return ZMBR_OK;
    // Both operands become floats before the division, since whole numbers would lose the
    // fraction: pixel 200 of a width of 800 gives 0.25, not 0. Nothing is clamped, so pixel 1000
    // gives 1.25.
    WriteOutput(block, kX, float(x) / float(render->GetWidth()));
    WriteOutput(block, kY, float(y) / float(render->GetHeight()));
    block->ActivateOutput(0);
    return ZMBR_OK;
}

ZMObjectDeclaration *GetScreenProportionalPosDeclaration() {
    return DeclareRow("Get Screen Proportional Pos", "Turns proportions of the screen into a pixel position.",
                      CreateGetScreenProportionalPosPrototype);
}

ZMERROR CreateGetScreenProportionalPosPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Get Screen Proportional Pos",
                          {"In"},
                          {"Out"},
                          {{kInput, "%Pos X", GUID_PERCENTAGE},
                           {kInput, "%Pos Y", GUID_PERCENTAGE},
                           {kOutput, "Pos X", GUID_INT},
                           {kOutput, "Pos Y", GUID_INT},
                           {kSetting, "Window Relative", GUID_BOOL, "TRUE"}},
                          0,
                          GetScreenProportionalPosBehavior},
                         oPrototype);
}

int GetScreenProportionalPosBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    const float px = ReadInput(block, kX, 0.0f);
    const float py = ReadInput(block, kY, 0.0f);
    ZMRenderContext *render = iContext.MainRenderContext;
    if (!render)
        return ZMBR_OK;
    // The inverse of the conversion above: a proportion of 0.25 on a width of 800 gives pixel 200.
    // Proportions outside 0 to 1 are not limited.
    int x = TruncateToPixel(float(render->GetWidth()) * px);
    int y = TruncateToPixel(float(render->GetHeight()) * py);
    // "Window Relative" is the block's only setting and so its local 0. When it is off, the
    // window's corner is added: pixel 200 in a window whose left edge is at 50 becomes 250.
    if (!ReadLocal<BOOL>(block, 0, TRUE)) {
        YxRect window;
        render->GetWindowRect(window, FALSE);
        x += int(window.left);
        y += int(window.top);
    }
    WriteOutput(block, kX, x);
    WriteOutput(block, kY, y);
    block->ActivateOutput(0);
    return ZMBR_OK;
}

ZMObjectDeclaration *DrawRectangleDeclaration() {
    return DeclareRow("Draw Rectangle", "Draws a filled or framed rectangle over the sprites.",
                      CreateDrawRectanglePrototype);
}

ZMERROR CreateDrawRectanglePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Draw Rectangle",
                          {"In"},
                          {"Out"},
                          {{kInput, "Interior", GUID_BOOL, "TRUE"},
                           {kInput, "Color", GUID_COLOR, "255,255,255,255"},
                           {kInput, "Material", GUID_MATERIAL},
                           {kInput, "Screen Coordinates", GUID_RECT, "(10,10),(100,100)"},
                           {kInput, "Texture Coordinates", GUID_RECT, "(0,0),(1,1)"},
                           {kInput, "Border", GUID_BOOL, "FALSE"},
                           {kInput, "Border Color", GUID_COLOR, "255,255,255,255"},
                           {kInput, "Border Size", GUID_FLOAT, "1.0"}},
                          0,
                          DrawRectangleBehavior},
                         oPrototype);
}

int DrawRectangleBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    const BOOL interior = ReadInput<BOOL>(block, kInterior, TRUE);
    const YxColor color = ReadInput(block, kColor, YxColor(1, 1, 1, 1));
    ZMObject *material = block->GetInputParameterObject(kMaterial);
    ZMRectangleData rectangle;
    rectangle.screen = ReadInput(block, kScreen, YxRect(10, 10, 100, 100));
    rectangle.uv = ReadInput(block, kUV, YxRect(0, 0, 1, 1));
    const BOOL border = ReadInput<BOOL>(block, kBorder, FALSE);
    // With neither a fill nor a frame asked for, nothing is queued.
    if (!interior && !border)
        return ZMBR_OK;
    rectangle.fillColor = color.GetRGBA();
    // The record carries the material's ID, not a pointer; 0 means that no material was given.
    rectangle.material = material ? material->GetID() : 0;
    rectangle.borderColor = ReadInput(block, kBorderColor, YxColor(1, 1, 1, 1)).GetRGBA();
    // The sign of the queued size says whether the interior is drawn: a
    // border of no width, or of a width that is no number, is no border.
    const float read = ReadInput(block, kBorderSize, 1.0f);
    // A border of 2.5 stays 2.5, while -3, infinity or a "Border" input of FALSE give 0.
    const float size = border && std::isfinite(read) && read > 0 ? read : 0.0f;
    // A frame without width leaves nothing to draw. It has to stop here: negating 0 gives a zero
    // that compares equal to 0, the size queued for a filled rectangle without a border.
    if (!interior && size == 0)
        return ZMBR_OK;
    // With a width of 2, a filled and framed rectangle is queued with 2 and a frame alone with -2.
    rectangle.borderSize = interior ? size : -size;
    // Without a font manager the rectangle is dropped and the block still reports success.
    if (auto *fonts = static_cast<ZMFontManager *>(iContext.Context->GetManagerByGuid(ZM_FONTMANAGER_GUID)))
        fonts->AddRectangle(rectangle);
    return ZMBR_OK;
}

} // namespace Interface
