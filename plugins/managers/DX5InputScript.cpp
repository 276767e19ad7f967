// The manager's declarations to scripts: methods are thunks that take the
// manager in ecx and make the virtual call in C++.

#include "plugins/managers/DX5InputManager.h"

#include "engine/core/ZMContext.h"
#include "plugins/managers/DX5InputPlugin.h"
#include "script/manager/ZSLManager.h"

namespace {

using Self = DX5InputManager;

ZMGUID GetInputManagerGuid() {
    return ZM_INPUTMANAGER_GUID;
}

Self *Cast(ZMBaseManager *iManager) {
    return static_cast<Self *>(iManager);
}

struct MethodDeclaration {
    const char *name;
    ZSLFunctionPointer function;
    const char *result;
    int argumentCount;
    const char *arguments[3];
};

#define ZSL_METHOD(name, result, count, ...)                                                                 \
    {                                                                                                        \
#name, ZSLMethodThunk < &Self::name, Self>(), result, count, {                                       \
            __VA_ARGS__                                                                                      \
        }                                                                                                    \
    }

const MethodDeclaration kMethods[] = {
    ZSL_METHOD(EnableKeyboardRepetition, "void", 1, "XBOOL e = TRUE"),
    ZSL_METHOD(IsKeyboardRepetitionEnabled, "XBOOL", 0),
    ZSL_METHOD(IsKeyDown, "XBOOL", 2, "Key key = NODEFAULT", "ZMDWORD* stamp = NULL"),
    ZSL_METHOD(IsKeyToggled, "XBOOL", 2, "Key key = NODEFAULT", "ZMDWORD* stamp = NULL"),
    ZSL_METHOD(GetKeyChar, "char", 1, "Key key"),
    ZSL_METHOD(GetKeyName, "void", 2, "Key key", "XString& key_name"),
    ZSL_METHOD(GetKeyFromName, "ZMDWORD", 1, "XString& key_name"),
    ZSL_METHOD(IsKeyboardAttached, "XBOOL", 0),
    ZSL_METHOD(GetNumberOfKeyInBuffer, "int", 0),
    ZSL_METHOD(GetKeyFromBuffer, "int", 3, "int i = NODEFAULT", "ZMDWORD& k = NODEFAULT",
               "ZMDWORD* timeStamp = NULL"),
    ZSL_METHOD(IsMouseButtonDown, "XBOOL", 1, "ZM_MOUSEBUTTON but"),
    ZSL_METHOD(IsMouseClicked, "XBOOL", 1, "ZM_MOUSEBUTTON but"),
    ZSL_METHOD(IsMouseToggled, "XBOOL", 1, "ZM_MOUSEBUTTON but"),
    ZSL_METHOD(GetMousePosition, "void", 2, "Yx2DVector& v = NODEFAULT", "ZMBOOL absolute = TRUE"),
    ZSL_METHOD(GetMouseRelativePosition, "void", 1, "YxVector& pt"),
    ZSL_METHOD(IsMouseAttached, "XBOOL", 0),
    ZSL_METHOD(GetJoystickCount, "int", 0),
    ZSL_METHOD(IsJoystickAttached, "XBOOL", 1, "int Joystick"),
    ZSL_METHOD(GetJoystickPosition, "void", 2, "int Joystick", "YxVector* pos"),
    ZSL_METHOD(GetJoystickRotation, "void", 2, "int Joystick", "YxVector* rot"),
    ZSL_METHOD(GetJoystickSliders, "void", 2, "int Joystick", "Yx2DVector* pos"),
    ZSL_METHOD(GetJoystickPointOfViewAngle, "void", 2, "int Joystick", "float* angle"),
    ZSL_METHOD(GetJoystickButtonsState, "ZMDWORD", 1, "int Joystick"),
    ZSL_METHOD(IsJoystickButtonDown, "XBOOL", 2, "int Joystick", "int Button"),
    ZSL_METHOD(ShowCursor, "void", 1, "XBOOL b"),
    ZSL_METHOD(GetCursorVisibility, "XBOOL", 0),
    ZSL_METHOD(GetSystemCursor, "YXCURSOR_POINTER", 0),
    ZSL_METHOD(SetSystemCursor, "void", 1, "YXCURSOR_POINTER cursor"),
};

} // namespace

void DX5InputManager::DeclareToScripts() {
    auto *scripts = static_cast<ZSLManager *>(m_Context->GetManagerByGuid(ZSL_MANAGER_GUID));
    if (!scripts)
        return;
    const char *const castArguments[] = {"ZMBaseManager* iM"};
    scripts->OpenDeclarationGroup(-1);
    scripts->DeclareTypeAlias("Key", "ZMDWORD");
    scripts->BindParameterType(ZM_KEYBOARDKEY_GUID, "Key");
    scripts->DeclareClass("DX5InputManager", int(sizeof(DX5InputManager)), "InputManager", 0);
    scripts->DeclareGlobalFunction("GetInputManagerGuid", ZSLGlobalThunk<&GetInputManagerGuid>(), "ZMGUID", 0,
                                   nullptr);
    scripts->DeclareMethod("DX5InputManager", "Cast", TRUE, ZSLGlobalThunk<&Cast>(), FALSE, 1,
                           "DX5InputManager*", castArguments);
    for (const MethodDeclaration &method : kMethods)
        scripts->DeclareMethod("DX5InputManager", method.name, FALSE, method.function, TRUE,
                               method.argumentCount, method.result, method.arguments);
}
