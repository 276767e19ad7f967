// The library's record, its declarations in their order, and what its
// blocks share.

#include "blocks/controllers/ControllersLibrary.h"

#include "blocks/common/BlockLibraries.h"
#include "blocks/controllers/Controllers_internal.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMMessageManager.h"
#include "plugins/managers/InputManager.h"

namespace {

// Start and exit both walk this table. The values are single bits, so several fit in one
// parameter. Input String tests NumPad as 1 and Arrows as 2 in its "Disable Keyboard Section"
// setting, so a change here must be made there too.
const LibraryType kTypes[] = {
    {"Mouse Event", kHiddenFlagsType, ZM_MOUSEEVENT_GUID,
     "Move=1,Left Button Down=2,Left Button Up=4,Right Button Down=8,Right Button Up=16,Middle Button "
     "Down=32,"
     "Middle Button Up=64,Roll Received=128"},
    {"Joy Axis", kHiddenFlagsType, ZM_JOYAXIS_GUID,
     "Axis X=1,Axis Y=2,Axis Z=4,Rotation X=8,Rotation Y=16,Rotation Z=32,Slider 1=64,Slider 2=128,Pov=256"},
    {"Keyboard Section", kFlagsType, ZM_KEYBOARDSECTION_GUID, "NumPad=1,Arrows=2"},
};
// One record for the library, filled anew at each request; callers get its address, not a copy.
ZMPluginInfo g_Info;

} // namespace

namespace Controllers {

const char *const kJoystickMessageNames[kJoystickMessageCount] = {
    "Joy_Left",    "Joy_Right",   "Joy_Up",      "Joy_Down",    "Joy_Button1",
    "Joy_Button2", "Joy_Button3", "Joy_Button4", "Joy_Button5", "Joy_Button6"};

// The array bound in the signature is not enforced by the language, so the caller must supply room
// for all ten types.
void RegisterJoystickMessages(ZMMessageManager *iMessages, int oTypes[kJoystickMessageCount]) {
    for (int i = 0; i < kJoystickMessageCount; ++i)
        oTypes[i] = iMessages->AddMessageType(kJoystickMessageNames[i]);
}

int ZMGetPluginInfoCount() {
    return 1;
}

// The index is ignored, as the count above is 1.
ZMPluginInfo *ZMGetPluginInfo(int) {
    return FillLibraryRecord(g_Info, ZM_CONTROLLERSLIBRARY_GUID, "Controller Building Blocks",
                             "Controller Building Blocks", ZM_PLUGIN_BEHAVIOR_DLL, InitCallback,
                             ExitCallback);
}

void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations) {
    // Rows are called and registered from top to bottom. A new block needs its row here as well as
    // its CONTROLLERS_BLOCK line in the internal header.
    ZMObjectDeclaration *(*const declare[])() = {JoystickControllerDeclaration,
                                                 JoystickMapperDeclaration,
                                                 JoystickWaiterDeclaration,
                                                 KeyEventDeclaration,
                                                 KeyWaiterDeclaration,
                                                 KeyboardControllerDeclaration,
                                                 KeyboardMapperDeclaration,
                                                 SwitchOnKeyDeclaration,
                                                 InputStringDeclaration,
                                                 GetMousePositionDeclaration,
                                                 GetMouseDisplacementDeclaration,
                                                 MouseWaiterDeclaration};
    for (auto make : declare)
        ZMRegisterBehavior(*oDeclarations, make());
}

ZMERROR InitCallback(ZMContext *iContext) {
    return RegisterLibraryTypes(iContext, kTypes);
}

ZMERROR ExitCallback(ZMContext *iContext) {
    return UnregisterLibraryTypes(iContext, kTypes);
}

ZMObjectDeclaration *DeclareBlock(const char *iName, const char *iCategory, ZMGUID iGuid,
                                  const char *iDescription, ZMPROTOTYPECREATIONFCT iCreate,
                                  ZMDWORD iVersion) {
    // The qualification is needed: within this namespace the plain name finds only this function,
    // not the shared one it forwards to.
    return Blocks::DeclareBlock(
        {iName, iGuid, iDescription, iCategory, ZMCID_BEOBJECT, iCreate, iVersion, ZM_INPUTMANAGER_GUID});
}

InputManager *FindInputManager(const ZMBehaviorContext &iContext) {
    // A manager of another class under this GUID counts as missing too.
    auto *input = dynamic_cast<InputManager *>(iContext.Context->GetManagerByGuid(ZM_INPUTMANAGER_GUID));
    if (!input)
        iContext.Context->OutputToConsole("Can't get the Input Manager", FALSE);
    return input;
}

// A missing output is appended, not placed at the position asked for: with two outputs, position 5
// yields an output at index 2. Name several outputs in rising order without gaps.
void NameOutput(ZMBehavior *iBlock, int iPosition, const char *iName) {
    if (ZMBehaviorIO *output = iBlock->GetOutput(iPosition))
        output->SetName(iName);
    else
        iBlock->AddOutput(iName);
}

// Works from the back, so the positions still to be deleted do not shift: with five outputs and
// position 2, outputs 4, 3 and 2 go.
void DeleteOutputsFrom(ZMBehavior *iBlock, int iPosition) {
    while (iBlock->GetOutputCount() > iPosition)
        iBlock->DeleteOutput(iBlock->GetOutputCount() - 1);
}

} // namespace Controllers
