// The module's records, its parameter types and its declaration table.

#include "blocks/interface/InterfaceLibrary.h"

#include "blocks/interface/Interface_internal.h"
#include "blocks/interface/LayoutTextBlocks_internal.h"

#include "blocks/common/BlockLibraries.h"
#include "blocks/common/BlockPrototypes.h"
#include "blocks/interface/ZMFontManager.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMUtilities.h"
#include "plugins/managers/InputManager.h"
#include "render/engine/ZMRenderClassIds.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <limits>

namespace {

// Publishes the module to the engine: two plug-in records, a list of parameter types and a table
// of block identities. ZMGetPluginInfo hands out the records, and the font manager's record
// carries InitCallback and ExitCallback, which both walk the type list below so that what one
// registers the other removes. RegisterBehaviorDeclarations calls each block's declaration
// function; a declaration built with DeclareRow takes its fixed data from kBlocks and adds only a
// description and a prototype creator. The remaining helpers look up behaviors and the input
// manager and turn floats into pixel positions.
const LibraryType kTypes[] = {
    {"Alignment", kEnumType, ZM_ALIGNMENT_GUID,
     "Top-Left=5,Top=4,Top-Right=6,Left=1,Center=0,Right=2,Bottom-Left=9,Bottom=8,Bottom-Right=10"},
    {"", kHiddenFlagsType, ZM_FONTPROPERTIESFLAGS_GUID, "Gradient=1,Shadow=2,Lighting=4,Disable Filter=8"},
    {"", kHiddenFlagsType, ZM_TEXTPROPERTIESFLAGS_GUID,
     "Screen Proportionnal=1,Background=2,Clip To Dimension=4,Resize Verticaly=8,Resize Horizontaly=16,"
     "WordWrap=32,Justified=64,Compiled=128,Multiple=256,Show Caret=512"},
    {"Font Weight", kEnumType, ZM_FONTWEIGHT_GUID,
     "THIN=100,EXTRALIGHT=200,LIGHT=300,NORMAL=400,MEDIUM=500,DEMIBOLD=600,BOLD=700,EXTRABOLD=800,HEAVY=900"},
    {"Font Resolution", kEnumType, ZM_FONTRESOLUTION_GUID, "128x128=1,256x256=2,512x512=4,1024x1024=8"},
    {"Font Name", kEnumType, ZM_FONTNAME_GUID, ""},
    {"Mouse Pointers", kEnumType, ZM_MOUSEPOINTERS_GUID, "Normal Select=1,Busy=2,Move=3,Link Select=4"},
    {"Flow Direction", kEnumType, ZM_FLOWDIRECTION_GUID, "Left/Right=1,Up/Down=2,Rear/Front=4"},
    {"Flow Alignment", kEnumType, ZM_FLOWALIGNMENT_GUID, "Left=1,Center=2,Right=4"},
    {"Flow Support", kEnumType, ZM_FLOWSUPPORT_GUID, "Front=1, In=2, Rear=4"},
    {"Button Events", kFlagsType, ZM_BUTTONEVENTS_GUID,
     "Pressed=1,Released=2,Active=4,Enter Button=8,Exit Button=16,In Button=32"},
};

// Static storage, because ZMGetPluginInfo returns pointers into this array; a later call rewrites
// the same two records in place.
ZMPluginInfo g_Records[2];

// Stands in the neededManager column for a block that asks for no manager.
constexpr ZMGUID kNone;
constexpr const char *kLayouts = "Interface/Layouts";
constexpr const char *kControls = "Interface/Controls";
constexpr const char *kText = "Interface/Text";
constexpr const char *kScreen = "Interface/Screen";
constexpr const char *kFonts = "Interface/Fonts";

} // namespace

namespace Interface {

// The columns follow BlockRow: name, category, GUID, version, compatible class, needed manager.
// The name is the lookup key of FindBlockRow, so it has to be unique and spelled exactly as in the
// block's declaration. kBlockCount must equal the number of rows: a surplus row does not compile,
// while a missing one leaves a null name at the end that strcmp would read. The compatible class
// can be wider than what a block accepts; "2D Grid Layout" lists ZMCID_BEOBJECT, yet its behavior
// function demands a 2D entity.
const BlockRow kBlocks[kBlockCount] = {
    {"Align 2D", kLayouts, {0x03385BC3, 0x1034102F}, 0x00010000, ZMCID_2DENTITY, kNone},
    {"Align 3D", kLayouts, {0x0F384BC3, 0x1B34102F}, 0x00010000, ZMCID_3DENTITY, kNone},
    {"2D Curve Layout", kLayouts, {0x2956342C, 0x95246746}, 0x00010000, ZMCID_BEOBJECT, kNone},
    {"3D Curve Layout", kLayouts, {0x2557342C, 0x15246746}, 0x00010000, ZMCID_GROUP, kNone},
    {"2D Flow Layout", kLayouts, {0x295F342C, 0x95E467E6}, 0x00010000, ZMCID_BEOBJECT, kNone},
    {"3D Flow Layout", kLayouts, {0x245FB72C, 0xA5E437E6}, 0x00010000, ZMCID_GROUP, kNone},
    {"2D Grid Layout", kLayouts, {0x265F342C, 0x95E466E6}, 0x00010000, ZMCID_BEOBJECT, kNone},
    {"3D Grid Layout", kLayouts, {0x665F342C, 0x9E1366E6}, 0x00010000, ZMCID_GROUP, kNone},
    {"Drag and Drop", kControls, {0x39C45869, 0x3DCF3FC1}, 0x00010000, ZMCID_2DENTITY, kNone},
    {"PushButton", kControls, {0x761B7E64, 0x2B4C6911}, 0x00030000, ZMCID_2DENTITY, kNone},
    {"2D Text", kText, {0x055B29FE, 0x662D5CA0}, 0x00020000, ZMCID_2DENTITY, kNone},
    {"3D Text", kText, {0x1F5B2FE7, 0x6D355175}, 0x00020000, ZMCID_3DENTITY, kNone},
    {"Set Caret Position", kText, {0x0F760D6E, 0x7CE7589A}, 0x00010000, ZMCID_BEOBJECT, kNone},
    {"BitmapText Display", kText, {0x049D487B, 0x57565345}, 0x00010000, ZMCID_BEOBJECT, kNone},
    {"Text Display", kText, {0xF22D010A, 0xF2CD010A}, 0x00020000, ZMCID_BEOBJECT, kNone},
    {"2D Picking", kScreen, {0x1616120F, 0x5B2F48CE}, 0x00020000, ZMCID_BEOBJECT, ZM_INPUTMANAGER_GUID},
    {"Additional View", kScreen, {0x00CD159B, 0x164D010B}, 0x00010000, ZMCID_CAMERA, kNone},
    {"Mouse Cursor", kScreen, {0x140C3EAC, 0x6E502A81}, 0x00010000, ZMCID_BEOBJECT, kNone},
    {"Resize View", kScreen, {0x040E1FE8, 0x79ED7C9B}, 0x00010000, ZMCID_BEOBJECT, kNone},
    {"Set Pickable", kScreen, {0xF1499052, 0xEBE9BBF1}, 0x00010000, ZMCID_RENDEROBJECT, kNone},
    {"Get Proportional Screen Pos", kScreen, {0x671E53A2, 0x5BA16D62}, 0x00010000, ZMCID_BEOBJECT, kNone},
    {"Get Screen Proportional Pos", kScreen, {0x7BDF0404, 0x0F765834}, 0x00020000, ZMCID_BEOBJECT, kNone},
    {"Create Font", kFonts, {0x7D644088, 0x40DD0349}, 0x00010000, ZMCID_BEOBJECT, kNone},
    {"Delete Font", kFonts, {0x0153342C, 0xE543674F}, 0x00010000, ZMCID_BEOBJECT, ZM_FONTMANAGER_GUID},
    {"Set Font Properties", kFonts, {0xDACFBD61, 0x7A6E65E7}, 0x00010000, ZMCID_BEOBJECT, kNone},
    {"Create System Font", kFonts, {0x936334FC, 0xF243684F}, 0x00010000, ZMCID_BEOBJECT, ZM_FONTMANAGER_GUID},
    {"Mouse Cursor System", kScreen, {0x2483576D, 0x57C66324}, 0x00010000, ZMCID_BEOBJECT, kNone},
    {"Draw Rectangle", "Interface/Primitives", {0x4095766F, 0x291161C1}, 0x00010000, ZMCID_BEOBJECT, kNone},
    {"Load Unicode String", kText, {0x391555D7, 0x42F25AAE}, 0x00010000, ZMCID_BEOBJECT, kNone},
    {"Unicode Text Display", kText, {0xF22D010B, 0xF2CDA1AA}, 0x00020000, ZMCID_BEOBJECT, kNone},
};

// Has to match the size of g_Records and the records filled in ZMGetPluginInfo.
int ZMGetPluginInfoCount() {
    return 2;
}

// Fills both records whichever is wanted, then selects one. Index 1 gives the font manager and any
// other value, even one out of range, gives the block library, so the result is never null.
ZMPluginInfo *ZMGetPluginInfo(int iIndex) {
    FillLibraryRecord(g_Records[0], ZM_INTERFACELIBRARY_GUID, "Interface Building Blocks",
                      "Interface Building Blocks", ZM_PLUGIN_BEHAVIOR_DLL, nullptr, nullptr);
    // This record alone has callbacks, so the parameter types come and go with the font manager's
    // plug-in, not with the block library's record.
    FillLibraryRecord(g_Records[1], ZM_FONTMANAGER_GUID, "Textured Font Manager", "Font Manager",
                      ZM_PLUGIN_MANAGER_DLL, InitCallback, ExitCallback);
    return &g_Records[iIndex == 1 ? 1 : 0];
}

// A linear search by exact, case-sensitive name.
const BlockRow &FindBlockRow(const char *iName) {
    for (const BlockRow &row : kBlocks)
        if (std::strcmp(row.name, iName) == 0)
            return row;
    // A reference cannot be null, so an unmatched name yields the first row, "Align 2D". A
    // misspelled name would therefore declare its block under that row's name and GUID.
    return kBlocks[0];
}

// Joins a table row to the two things the table does not hold, the description and the prototype
// creator. DeclareBlock takes its fields in another order than BlockRow, so a change to either
// must be matched here by hand.
ZMObjectDeclaration *DeclareRow(const char *iName, const char *iDescription, ZMPROTOTYPECREATIONFCT iCreate) {
    const BlockRow &row = FindBlockRow(iName);
    return Blocks::DeclareBlock({row.name, row.guid, iDescription, row.category, row.compatibleClass, iCreate,
                                 row.version, row.neededManager});
}

// Looks the id up afresh at each call, which is what lets a draw callback outlive its behavior.
// The class test has to precede the static_cast, as the cast itself checks nothing.
ZMBehavior *BehaviorOf(ZMContext *iContext, ZM_ID iBehavior) {
    ZMObject *object = iContext ? ZMGetObject(iContext, iBehavior) : nullptr;
    return ZMIsChildClassOf(object, ZMCID_BEHAVIOR) ? static_cast<ZMBehavior *>(object) : nullptr;
}

// The dynamic_cast turns a manager of another type into null, so callers have one case to test.
// Unlike BehaviorOf, this needs a non-null context.
InputManager *FindInputManager(ZMContext *iContext) {
    return dynamic_cast<InputManager *>(iContext->GetManagerByGuid(ZM_INPUTMANAGER_GUID));
}

int TruncateToPixel(float iValue) {
    // Not-a-number and both infinities end here; converting them to int would be undefined.
    if (!std::isfinite(iValue))
        return 0;
    // The limit is a double because a float cannot hold 2147483647 and would round it up to
    // 2147483648, which no longer fits an int. So 3e9 gives 2147483647, -3e9 gives -2147483647 and
    // -12.7 gives -12.
    const double limit = double(std::numeric_limits<int>::max());
    return int(std::fmax(-limit, std::fmin(limit, double(iValue))));
}

// The blocks built so far, in the order of the table.
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations) {
    // Nothing ties this list to kBlocks: a new block needs a row there, an entry here and a larger
    // kBlockCount.
    ZMObjectDeclaration *(*const declare[])() = {Align2DDeclaration,
                                                 Align3DDeclaration,
                                                 CurveLayout2DDeclaration,
                                                 CurveLayout3DDeclaration,
                                                 FlowLayout2DDeclaration,
                                                 FlowLayout3DDeclaration,
                                                 GridLayout2DDeclaration,
                                                 GridLayout3DDeclaration,
                                                 DragAndDropDeclaration,
                                                 PushButtonDeclaration,
                                                 Text2DDeclaration,
                                                 Text3DDeclaration,
                                                 SetCaretPositionDeclaration,
                                                 BitmapTextDeclaration,
                                                 TextDisplayDeclaration,
                                                 PickingDeclaration,
                                                 AdditionalViewDeclaration,
                                                 MouseCursorDeclaration,
                                                 ResizeViewDeclaration,
                                                 SetPickableDeclaration,
                                                 GetProportionalScreenPosDeclaration,
                                                 GetScreenProportionalPosDeclaration,
                                                 CreateFontDeclaration,
                                                 DeleteFontDeclaration,
                                                 SetFontPropertiesDeclaration,
                                                 CreateSystemFontDeclaration,
                                                 MouseCursorSystemDeclaration,
                                                 DrawRectangleDeclaration,
                                                 LoadUnicodeStringDeclaration,
                                                 UnicodeTextDisplayDeclaration};
    for (auto make : declare)
        ZMRegisterBehavior(*oDeclarations, make());
}

// Runs once per context: makes the font manager, then registers the types, and reports success
// even when the manager could not be made.
ZMERROR InitCallback(ZMContext *iContext) {
    try {
        // The pointer is not kept; ExitCallback later asks the context for the manager by its GUID
        // and deletes it.
        new ZMFontManager(iContext);
    } catch (const std::exception &e) {
        // Catching here keeps the exception from leaving the callback and lets the type
        // registration below go ahead.
        iContext->OutputToConsole(e.what(), FALSE);
    }
    // Has to come before the next call, which sets the values of the ZM_FONTNAME_GUID type that
    // this one registers.
    RegisterLibraryTypes(iContext, kTypes);
    // The font faces are listed when the context starts.
    ZMSetEnumValues(iContext->GetParameterManager(), ZM_FONTNAME_GUID, "");
    return ZMERR_OK;
}

ZMERROR ExitCallback(ZMContext *iContext) {
    // Deleting null does nothing, so a context that has no font manager needs no test here.
    delete iContext->GetManagerByGuid(ZM_FONTMANAGER_GUID);
    return UnregisterLibraryTypes(iContext, kTypes);
}

} // namespace Interface
