// The manager's declarations to scripts: methods are thunks that take the
// manager in ecx and make the virtual call in C++.

#include "plugins/managers/DX5InputManager.h"

#include "engine/core/ZMContext.h"
#include "plugins/managers/DX5InputPlugin.h"
#include "script/manager/ZSLDeclarationRows.h"

namespace {

using Self = DX5InputManager;

// A plain function, because ZSLGlobalThunk needs the address of a function and cannot take the
// constant itself.
ZMGUID GetInputManagerGuid() {
    return ZM_INPUTMANAGER_GUID;
}

// The downcast has no run-time check, so a script must pass it the input manager and no other
// kind.
Self *Cast(ZMBaseManager *iManager) {
    return static_cast<Self *>(iManager);
}

// Each row ties a member function to its script name, return type and parameter texts. The
// compiler does not compare these texts with the C++ signature, so both must be changed together.
// Defaults such as "= TRUE" are spelled out because a member pointer does not carry C++ default
// arguments. A method without a row, such as IsKeyUp, is not declared to scripts here.
const ZSLBinding kMethods[] = {
    ZSLMethod<&Self::EnableKeyboardRepetition, Self>("EnableKeyboardRepetition", "void", "XBOOL e = TRUE"),
    ZSLMethod<&Self::IsKeyboardRepetitionEnabled, Self>("IsKeyboardRepetitionEnabled", "XBOOL"),
    ZSLMethod<&Self::IsKeyDown, Self>("IsKeyDown", "XBOOL", "Key key = NODEFAULT", "ZMDWORD* stamp = NULL"),
    ZSLMethod<&Self::IsKeyToggled, Self>("IsKeyToggled", "XBOOL", "Key key = NODEFAULT",
                                         "ZMDWORD* stamp = NULL"),
    ZSLMethod<&Self::GetKeyChar, Self>("GetKeyChar", "char", "Key key"),
    ZSLMethod<&Self::GetKeyName, Self>("GetKeyName", "void", "Key key", "XString& key_name"),
    ZSLMethod<&Self::GetKeyFromName, Self>("GetKeyFromName", "ZMDWORD", "XString& key_name"),
    ZSLMethod<&Self::IsKeyboardAttached, Self>("IsKeyboardAttached", "XBOOL"),
    ZSLMethod<&Self::GetNumberOfKeyInBuffer, Self>("GetNumberOfKeyInBuffer", "int"),
    ZSLMethod<&Self::GetKeyFromBuffer, Self>("GetKeyFromBuffer", "int", "int i = NODEFAULT",
                                             "ZMDWORD& k = NODEFAULT", "ZMDWORD* timeStamp = NULL"),
    ZSLMethod<&Self::IsMouseButtonDown, Self>("IsMouseButtonDown", "XBOOL", "ZM_MOUSEBUTTON but"),
    ZSLMethod<&Self::IsMouseClicked, Self>("IsMouseClicked", "XBOOL", "ZM_MOUSEBUTTON but"),
    ZSLMethod<&Self::IsMouseToggled, Self>("IsMouseToggled", "XBOOL", "ZM_MOUSEBUTTON but"),
    ZSLMethod<&Self::GetMousePosition, Self>("GetMousePosition", "void", "Yx2DVector& v = NODEFAULT",
                                             "ZMBOOL absolute = TRUE"),
    ZSLMethod<&Self::GetMouseRelativePosition, Self>("GetMouseRelativePosition", "void", "YxVector& pt"),
    ZSLMethod<&Self::IsMouseAttached, Self>("IsMouseAttached", "XBOOL"),
    ZSLMethod<&Self::GetJoystickCount, Self>("GetJoystickCount", "int"),
    ZSLMethod<&Self::IsJoystickAttached, Self>("IsJoystickAttached", "XBOOL", "int Joystick"),
    ZSLMethod<&Self::GetJoystickPosition, Self>("GetJoystickPosition", "void", "int Joystick",
                                                "YxVector* pos"),
    ZSLMethod<&Self::GetJoystickRotation, Self>("GetJoystickRotation", "void", "int Joystick",
                                                "YxVector* rot"),
    ZSLMethod<&Self::GetJoystickSliders, Self>("GetJoystickSliders", "void", "int Joystick",
                                               "Yx2DVector* pos"),
    ZSLMethod<&Self::GetJoystickPointOfViewAngle, Self>("GetJoystickPointOfViewAngle", "void", "int Joystick",
                                                        "float* angle"),
    ZSLMethod<&Self::GetJoystickButtonsState, Self>("GetJoystickButtonsState", "ZMDWORD", "int Joystick"),
    ZSLMethod<&Self::IsJoystickButtonDown, Self>("IsJoystickButtonDown", "XBOOL", "int Joystick",
                                                 "int Button"),
    ZSLMethod<&Self::ShowCursor, Self>("ShowCursor", "void", "XBOOL b"),
    ZSLMethod<&Self::GetCursorVisibility, Self>("GetCursorVisibility", "XBOOL"),
    ZSLMethod<&Self::GetSystemCursor, Self>("GetSystemCursor", "YXCURSOR_POINTER"),
    ZSLMethod<&Self::SetSystemCursor, Self>("SetSystemCursor", "void", "YXCURSOR_POINTER cursor"),
};

} // namespace

// Called from OnZMInit, by which time InitInstance has registered the key parameter type used
// below. The order matters: the alias and the class come first, then the functions and methods
// whose texts refer to them.
void DX5InputManager::DeclareToScripts() {
    // Without a script manager nothing is declared and OnZMInit still succeeds, so the input
    // manager works on without scripts.
    ZSLManager *scripts = ZSLFindManager(m_Context);
    if (!scripts)
        return;
    const char *const castArguments[] = {"ZMBaseManager* iM"};
    scripts->OpenDeclarationGroup(-1);
    // Several rows of kMethods use "Key" as a parameter type, so the name must exist before they
    // are declared. It stands for the same ZMDWORD that the C++ methods take.
    scripts->DeclareTypeAlias("Key", "ZMDWORD");
    scripts->BindParameterType(ZM_KEYBOARDKEY_GUID, "Key");
    // The size is taken from the C++ class, so it follows when members are added or removed.
    scripts->DeclareClass("DX5InputManager", int(sizeof(DX5InputManager)), "InputManager", 0);
    scripts->DeclareGlobalFunction("GetInputManagerGuid", ZSLGlobalThunk<&GetInputManagerGuid>(), "ZMGUID", 0,
                                   nullptr);
    // Declared apart from the table because Cast is a free function called through a global thunk,
    // not a member. The count of 1 must match the number of entries in castArguments.
    scripts->DeclareMethod("DX5InputManager", "Cast", TRUE, ZSLGlobalThunk<&Cast>(), FALSE, 1,
                           "DX5InputManager*", castArguments);
    ZSLDeclareMethods(*scripts, "DX5InputManager", kMethods);
}
