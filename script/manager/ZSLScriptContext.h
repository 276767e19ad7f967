#pragma once
// The engine services that block scripts reach through their variable
// "bc": one object per manager, shared by every block script, which holds
// the block whose script runs. Scripts know ScriptContextBB as
// "BehaviorContext"; its methods, and those of its base, are bound as they
// are declared here.

#include "engine/core/ZMTypes.h"
#include "foundation/containers/XArray.h"

class XString;
class ZMAttributeManager;
class ZMBaseManager;
class ZMBeObject;
class ZMBehavior;
class ZMContext;
class ZMLevel;
class ZMMessageManager;
class ZMObject;
class ZMRenderContext;
class ZMScene;
class ZMTimeManager;
class ZMVariableManager;

// The class id that CreateObject marks as a frame.
constexpr ZM_CLASSID ZSL_FRAME_CLASS = 33;

struct ScriptContext {
    // The context's managers, read once.
    explicit ScriptContext(ZMContext *iContext);

    // The time manager's last frame delta, 0 without one.
    float GetDeltaTime();
    ZMRenderContext *GetPlayerRenderContext();
    // Blocks the main thread; a negative or non-finite time sleeps 0.
    void Sleep(float iMilliSeconds);
    BOOL Save(const char *iFileName, XObjectPointerArray *iObjectsToSave);
    // A level among the loaded objects merges into the current level;
    // FALSE for no name, a URL or a failed load.
    BOOL Load(const char *iFileName, XObjectPointerArray *oLoadedObjects, BOOL iDynamic);
    ZMObject *CreateObject(ZM_CLASSID iClass, const char *iName, BOOL iDynamic, BOOL iAddToCurrentScene);
    void DestroyObject(ZMObject *iObject, BOOL iDependencies);
    // The creation family: CreateObject of a fixed class, no frame flag.
    template <ZM_CLASSID C> ZMObject *Create(const char *iName, BOOL iDynamic, BOOL iAddToCurrentScene) {
        return CreateClassObject(C, iName, iDynamic, iAddToCurrentScene);
    }
    ZMObject *GetObject(ZM_ID iID);
    ZMObject *GetObjectByName(const char *iName, ZMObject *iPrevious);
    ZMObject *GetObjectByNameAndClass(const char *iName, ZM_CLASSID iClass, ZMObject *iPrevious);
    ZMObject *GetObjectByNameAndParentClass(const char *iName, ZM_CLASSID iClass, ZMObject *iPrevious);
    // Never lists private objects.
    void FillObjectArrayByType(XObjectPointerArray &oArray, ZM_CLASSID iClass, BOOL iDerived,
                               ZMScene *iScene);
    void GetUnusedObjects(XObjectPointerArray &oArray);
    void OutputToConsole(const XString &iMessage, BOOL iBeep);
    void OutputToConsole(const char *iMessage, BOOL iBeep);
    void OutputToConsole(int iInt, BOOL iBeep);
    void OutputToConsole(float iFloat, BOOL iBeep);
    void OutputToScreen(const XString &iMessage, ZMDWORD iColor, float iTime);
    void OutputToScreen(const char *iMessage, ZMDWORD iColor, float iTime);
    void OutputToScreen(int iInt, ZMDWORD iColor, float iTime);
    void OutputToScreen(float iFloat, ZMDWORD iColor, float iTime);
    ZMObject *Copy(ZMObject *iSource, BOOL iDynamic, BOOL iDependencies);
    void SetAttribute(ZMBeObject *iObject, const char *iAttribute, void *iValue);
    void GetAttributeValue(ZMBeObject *iObject, const char *iAttribute, void *oValue);
    BOOL HasAttribute(ZMBeObject *iObject, const char *iAttribute);
    void RemoveAttribute(ZMBeObject *iObject, const char *iAttribute);
    const XObjectPointerArray &GetAttributedObjects(const char *iName, BOOL iAnyScenes);
    const XObjectPointerArray &GetAttributedObjects(int iAttribute, BOOL iAnyScenes);
    BOOL SetVariableValue(const char *iVariable, int iValue);
    BOOL GetVariableValue(const char *iVariable, int *oValue);
    BOOL SetVariableValue(const char *iVariable, float iValue);
    BOOL GetVariableValue(const char *iVariable, float *oValue);
    BOOL SetVariableValue(const char *iVariable, const char *iValue);
    BOOL GetVariableValue(const char *iVariable, XString &oValue);
    void UserProfileStart(int iTimerIndex);
    void UserProfileEnd(int iTimerIndex);
    ZMScene *GetCurrentScene();
    ZMLevel *GetCurrentLevel();
    ZMBaseManager *GetManagerByGuid(const ZMGUID &iGuid);
    ZMBaseManager *GetRenderManager();
    // The first script of the object named so, ignoring case.
    BOOL ActivateScript(ZMBeObject *iObject, const char *iScriptName, BOOL iActivate, BOOL iReset);
    void ActivateObject(ZMBeObject *iObject, BOOL iActivate, BOOL iReset);

    ZMContext *context;
    ZMMessageManager *messageManager;
    ZMVariableManager *variableManager;
    ZMAttributeManager *attributeManager;
    ZMTimeManager *timeManager;
    // The render manager, as the context finds it.
    ZMBaseManager *renderManager;

private:
    ZMObject *CreateClassObject(ZM_CLASSID iClass, const char *iName, BOOL iDynamic, BOOL iAddToCurrentScene);
    // Into the current level, and its current scene when asked.
    ZMObject *Place(ZMObject *iObject, BOOL iAddToCurrentScene);
    void ToScreen(const char *iText, ZMDWORD iColor, float iTime);
};

struct ScriptContextBB : ScriptContext {
    explicit ScriptContextBB(ZMContext *iContext) : ScriptContext(iContext) {}

    ZMBeObject *GetOwner();
    ZMBeObject *GetTarget();
    // Unchanged when the block belongs to no script.
    void GetOwnerScriptName(XString &oName);
    void SendMessage(int iMessage, ZMBeObject *iDestination);
    void SendMessage(const char *iMessage, ZMBeObject *iDestination);
    BOOL IsRuntimeMode() { return TRUE; }
    // Only a scene other than the current one, or a reset, changes scene.
    void LaunchScene(ZMScene *iScene, int iActivity, int iReset);

    ZMBehavior *block = nullptr;
};

static_assert(sizeof(ScriptContext) == 24 && sizeof(ScriptContextBB) == 28, "scripts know the sizes");
