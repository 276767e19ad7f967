// The manager's declarations to scripts: methods are thunks that take the
// manager in ecx and make the virtual call in C++.

#include "plugins/managers/DX5InputManager.h"

#include "engine/core/ZMContext.h"
#include "plugins/managers/DX5InputPlugin.h"
#include "script/manager/ZSLManager.h"

#define ZSL_THUNK __attribute__((thiscall, force_align_arg_pointer))
#define ZSL_CDECL __attribute__((cdecl, force_align_arg_pointer))

namespace {

using Self = DX5InputManager;

ZSL_CDECL ZMGUID GetInputManagerGuid() {
    return ZM_INPUTMANAGER_GUID;
}

ZSL_CDECL Self *Cast(ZMBaseManager *iManager) {
    return static_cast<Self *>(iManager);
}

ZSL_THUNK void EnableKeyboardRepetition(Self *s, BOOL e) {
    s->EnableKeyboardRepetition(e);
}
ZSL_THUNK BOOL IsKeyboardRepetitionEnabled(Self *s) {
    return s->IsKeyboardRepetitionEnabled();
}
ZSL_THUNK BOOL IsKeyDown(Self *s, ZMDWORD k, ZMDWORD *t) {
    return s->IsKeyDown(k, t);
}
ZSL_THUNK BOOL IsKeyToggled(Self *s, ZMDWORD k, ZMDWORD *t) {
    return s->IsKeyToggled(k, t);
}
ZSL_THUNK char GetKeyChar(Self *s, ZMDWORD k) {
    return s->GetKeyChar(k);
}
ZSL_THUNK void GetKeyName(Self *s, ZMDWORD k, XString *n) {
    s->GetKeyName(k, *n);
}
ZSL_THUNK ZMDWORD GetKeyFromName(Self *s, XString *n) {
    return s->GetKeyFromName(*n);
}
ZSL_THUNK BOOL IsKeyboardAttached(Self *s) {
    return s->IsKeyboardAttached();
}
ZSL_THUNK int GetNumberOfKeyInBuffer(Self *s) {
    return s->GetNumberOfKeyInBuffer();
}
ZSL_THUNK int GetKeyFromBuffer(Self *s, int i, ZMDWORD *k, ZMDWORD *t) {
    return s->GetKeyFromBuffer(i, *k, t);
}
ZSL_THUNK BOOL IsMouseButtonDown(Self *s, ZM_MOUSEBUTTON b) {
    return s->IsMouseButtonDown(b);
}
ZSL_THUNK BOOL IsMouseClicked(Self *s, ZM_MOUSEBUTTON b) {
    return s->IsMouseClicked(b);
}
ZSL_THUNK BOOL IsMouseToggled(Self *s, ZM_MOUSEBUTTON b) {
    return s->IsMouseToggled(b);
}
ZSL_THUNK void GetMousePosition(Self *s, Yx2DVector *v, BOOL a) {
    s->GetMousePosition(*v, a);
}
ZSL_THUNK void GetMouseRelativePosition(Self *s, YxVector *v) {
    s->GetMouseRelativePosition(*v);
}
ZSL_THUNK BOOL IsMouseAttached(Self *s) {
    return s->IsMouseAttached();
}
ZSL_THUNK int GetJoystickCount(Self *s) {
    return s->GetJoystickCount();
}
ZSL_THUNK BOOL IsJoystickAttached(Self *s, int j) {
    return s->IsJoystickAttached(j);
}
ZSL_THUNK void GetJoystickPosition(Self *s, int j, YxVector *v) {
    s->GetJoystickPosition(j, v);
}
ZSL_THUNK void GetJoystickRotation(Self *s, int j, YxVector *v) {
    s->GetJoystickRotation(j, v);
}
ZSL_THUNK void GetJoystickSliders(Self *s, int j, Yx2DVector *v) {
    s->GetJoystickSliders(j, v);
}
ZSL_THUNK void GetJoystickPointOfViewAngle(Self *s, int j, float *a) {
    s->GetJoystickPointOfViewAngle(j, a);
}
ZSL_THUNK ZMDWORD GetJoystickButtonsState(Self *s, int j) {
    return s->GetJoystickButtonsState(j);
}
ZSL_THUNK BOOL IsJoystickButtonDown(Self *s, int j, int b) {
    return s->IsJoystickButtonDown(j, b);
}
ZSL_THUNK void ShowCursor(Self *s, BOOL b) {
    s->ShowCursor(b);
}
ZSL_THUNK BOOL GetCursorVisibility(Self *s) {
    return s->GetCursorVisibility();
}
ZSL_THUNK YXCURSOR_POINTER GetSystemCursor(Self *s) {
    return s->GetSystemCursor();
}
ZSL_THUNK void SetSystemCursor(Self *s, YXCURSOR_POINTER c) {
    s->SetSystemCursor(c);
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
#name, ZSLFunction(name), result, count, {                                                           \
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
    scripts->DeclareGlobalFunction("GetInputManagerGuid", ZSLFunction(GetInputManagerGuid), "ZMGUID", 0,
                                   nullptr);
    scripts->DeclareMethod("DX5InputManager", "Cast", TRUE, ZSLFunction(Cast), FALSE, 1, "DX5InputManager*",
                           castArguments);
    for (const MethodDeclaration &method : kMethods)
        scripts->DeclareMethod("DX5InputManager", method.name, FALSE, method.function, TRUE,
                               method.argumentCount, method.result, method.arguments);
}
