// The plug-in's record, its parameter type and its operations.

#include "plugins/managers/DX5InputPlugin.h"

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOperation.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMRenderContext.h"
#include "plugins/managers/DX5InputManager.h"

#include <algorithm>
#include <cstring>

namespace DX5Input {

namespace {

// One record for the whole program; ZMGetPluginInfo fills it anew on each call and returns its
// address, so callers must not free it.
ZMPluginInfo g_Info;

// The cast is unchecked and relies on the manager under this GUID being the one InitInstance
// created. Callers must handle null.
DX5InputManager *Manager(ZMContext *iContext) {
    return iContext ? static_cast<DX5InputManager *>(iContext->GetManagerByGuid(ZM_INPUTMANAGER_GUID))
                    : nullptr;
}

// Text to value parses a key name; value to text writes the key's name
// within the caller's buffer of YX_KEY_NAME_SIZE characters.
int KeyboardKeyString(ZMParameter *iParameter, char *ioText, BOOL iWrite) {
    DX5InputManager *manager = iParameter ? Manager(iParameter->GetContext()) : nullptr;
    if (!manager)
        return 0;
    if (iWrite) {
        if (!ioText)
            return 0;
        XString name(ioText);
        // An empty text and an unknown name both store key 0, so the parameter is always given a
        // value.
        ZMDWORD key = *ioText ? manager->GetKeyFromName(name) : 0;
        iParameter->SetValue(&key, sizeof(key));
        // The returned length matters only when writing text, so parsing returns 0 even on
        // success.
        return 0;
    }
    ZMDWORD key = 0;
    iParameter->GetValue(&key, FALSE);
    XString name;
    manager->GetKeyName(key, name);
    const char *text = name.CStr() ? name.CStr() : "";
    const int length = int(std::strlen(text));
    if (ioText) {
        // Leaves room for the terminator, as a longer name would otherwise run past the caller's
        // buffer.
        const int copied = std::min(length, YX_KEY_NAME_SIZE - 1);
        std::memcpy(ioText, text, copied);
        ioText[copied] = '\0';
    }
    // The size including the terminator, so a five-letter name gives 6, while an empty name gives
    // 0. A caller may pass a null buffer to learn the size first.
    return length ? length + 1 : 0;
}

void RegisterKeyboardKey(ZMParameterManager *iTypes) {
    ZMParameterTypeDesc desc;
    desc.m_Guid = ZM_KEYBOARDKEY_GUID;
    desc.m_DerivedFrom = GUID_INT;
    desc.m_TypeName = "Keyboard Key";
    // Matches the ZMDWORD that KeyboardKeyString reads and writes as the value.
    desc.m_DefaultSize = 4;
    desc.m_StringFunction = KeyboardKeyString;
    iTypes->RegisterParameterType(desc);
}

Yx2DVector ScreenPosition(DX5InputManager *iManager) {
    Yx2DVector position;
    iManager->GetMousePosition(position, TRUE);
    return position;
}

void GetMouseX(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *, ZMParameterIn *) {
    if (DX5InputManager *manager = Manager(iContext)) {
        // The cast cuts towards zero. Without a manager the result parameter is left as it was.
        int x = int(ScreenPosition(manager).x);
        iResult->SetValue(&x, sizeof(x));
    }
}

void GetMouseY(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *, ZMParameterIn *) {
    if (DX5InputManager *manager = Manager(iContext)) {
        int y = int(ScreenPosition(manager).y);
        iResult->SetValue(&y, sizeof(y));
    }
}

void GetMousePosition(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *, ZMParameterIn *) {
    if (DX5InputManager *manager = Manager(iContext)) {
        Yx2DVector position = ScreenPosition(manager);
        iResult->SetValue(&position, sizeof(position));
    }
}

// With TRUE, the position in the player render context's window, kept
// inside it.
void GetMousePositionInWindow(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iInWindow,
                              ZMParameterIn *) {
    DX5InputManager *manager = Manager(iContext);
    if (!manager)
        return;
    Yx2DVector position = ScreenPosition(manager);
    BOOL inWindow = FALSE;
    // The input may be missing or have no source; the flag then stays FALSE and the screen
    // position is returned.
    if (iInWindow && iInWindow->GetRealSource())
        iInWindow->GetValue(&inWindow);
    ZMRenderContext *render = iContext->GetPlayerRenderContext();
    if (inWindow && render) {
        Yx2DVector client(float(int(position.x)), float(int(position.y)));
        render->ScreenToClient(client);
        // For a width of 640 the range is 0 to 639, so -5 becomes 0 and 700 becomes 639. The inner
        // max keeps the upper bound at 0 for an empty window, since std::clamp is undefined when
        // the upper bound is below the lower.
        position.x = float(std::clamp(int(client.x), 0, std::max(render->GetWidth() - 1, 0)));
        position.y = float(std::clamp(int(client.y), 0, std::max(render->GetHeight() - 1, 0)));
    }
    iResult->SetValue(&position, sizeof(position));
}

} // namespace

ZMPluginInfo *ZMGetPluginInfo(int) {
    g_Info = {ZM_INPUTMANAGER_GUID, ZMFileExtension(""),     "DirectX Keyboard/Mouse/Joystick Manager",
              "Zormanel",           "DirectX Input Manager", 1,
              InitInstance,         ZM_PLUGIN_MANAGER_DLL,   ExitInstance};
    return &g_Info;
}

// Runs when the plug-in starts. The key type is registered before the manager exists, because the
// manager later binds that type to the script name "Key" in DeclareToScripts.
ZMERROR InitInstance(ZMContext *iContext) {
    ZMParameterManager *types = iContext->GetParameterManager();
    RegisterKeyboardKey(types);
    types->RegisterOperationType(ZMOP_GETMOUSEPOSITION_GUID, "Get Mouse Position");
    types->RegisterOperationType(ZMOP_GETMOUSEX_GUID, "Get Mouse X");
    types->RegisterOperationType(ZMOP_GETMOUSEY_GUID, "Get Mouse Y");
    types->RegisterOperationFunction(ZMOP_GETMOUSEX_GUID, GUID_INT, GUID_NONE, GUID_NONE, GetMouseX);
    types->RegisterOperationFunction(ZMOP_GETMOUSEY_GUID, GUID_INT, GUID_NONE, GUID_NONE, GetMouseY);
    types->RegisterOperationFunction(ZMOP_GETMOUSEPOSITION_GUID, GUID_2DVECTOR, GUID_NONE, GUID_NONE,
                                     GetMousePosition);
    // A second function under the same operation type, told apart by its boolean first parameter;
    // the one above takes none.
    types->RegisterOperationFunction(ZMOP_GETMOUSEPOSITION_GUID, GUID_2DVECTOR, GUID_BOOL, GUID_NONE,
                                     GetMousePositionInWindow);
    // The pointer is not kept: the constructor registers the object with the context, and
    // ExitInstance finds it there and deletes it.
    new DX5InputManager(iContext);
    return ZMERR_OK;
}

ZMERROR ExitInstance(ZMContext *iContext) {
    // The name must stay equal to the one the constructor passes to its base class, or the manager
    // is not found. Deleting a null pointer does nothing.
    delete iContext->GetManagerByName("DirectX Input Manager");
    ZMParameterManager *types = iContext->GetParameterManager();
    types->UnregisterParameterType(ZM_KEYBOARDKEY_GUID);
    types->UnregisterOperationType(ZMOP_GETMOUSEPOSITION_GUID);
    types->UnregisterOperationType(ZMOP_GETMOUSEX_GUID);
    types->UnregisterOperationType(ZMOP_GETMOUSEY_GUID);
    return ZMERR_OK;
}

} // namespace DX5Input
