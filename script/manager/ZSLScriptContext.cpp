// The script context's services and their declaration to scripts as
// "BehaviorContext".

#include "script/manager/ZSLScriptContext.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMDataArray.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMMessageManager.h"
#include "engine/core/ZMObjectArray.h"
#include "engine/core/ZMObjectArrays.h"
#include "engine/core/ZMPathManager.h"
#include "engine/core/ZMScene.h"
#include "engine/core/ZMTimeManager.h"
#include "engine/core/ZMVariableManager.h"
#include "engine/core/ZMWaveSound.h"
#include "foundation/containers/XString.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMCamera.h"
#include "script/compiler/ZSLRegistry.h"
#include "script/manager/ZSLManager.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Flag handed to the context's CreateObject and CopyObject when a script asks for a dynamic
// object; a static one passes 0.
constexpr ZMDWORD kCreateDynamic = 0x10;
// The two load masks differ by the bit of kCreateDynamic: 0x23 | 0x10 is 0x33. A change to the
// shared bits has to be made in both.
constexpr ZMDWORD kLoadDynamic = 0x33;
constexpr ZMDWORD kLoadStatic = 0x23;
constexpr int kDataPath = 1;

// Builds the dependency record that DestroyObject and Copy hand to the engine: flags 2 when the
// script wants dependencies included, 1 when not. It is returned by value, so the caller keeps it
// in a local whose address stays valid for the engine call.
ZMDependencies DependenciesRecord(BOOL iDependencies) {
    ZMDependencies record;
    record.m_Flags = iDependencies ? 2 : 1;
    return record;
}

// With a 32-bit int the longest text is "-2147483648", 11 characters and the terminator, so 16
// bytes are enough.
XString FormatInt(int iValue) {
    char text[16];
    snprintf(text, sizeof text, "%d", iValue);
    return XString(text);
}

// Gives six decimals and no exponent: 1.5 becomes "1.500000" and 0.0000001 becomes "0.000000". The
// largest float has 39 digits before the point; with sign, point, decimals and terminator that is
// 48 bytes, which fits in 64.
XString FormatFloat(float iValue) {
    char text[64];
    snprintf(text, sizeof text, "%f", double(iValue));
    return XString(text);
}

// The class test has to come first because static_cast checks nothing at run time. Callers test
// the answer for null instead of repeating the class test.
ZMSceneObject *AsSceneObject(ZMObject *iObject) {
    return ZMIsChildClassOf(iObject, ZMCID_SCENEOBJECT) ? static_cast<ZMSceneObject *>(iObject) : nullptr;
}

// Keeps the first elements up to the source's size, then appends the
// source's objects that are not private.
void FillPublic(XObjectPointerArray &oArray, const XObjectPointerArray &iSource) {
    oArray.Reserve(iSource.Size());
    // Null entries are passed over as well as private ones: a source of five with one null and one
    // private object appends three.
    for (int i = 0; i < iSource.Size(); ++i)
        if (iSource[i] && !iSource[i]->IsPrivate())
            oArray.PushBack(iSource[i]);
}

// Takes a snapshot of the list as plain pointers, in list order, so that Load can go over the
// objects twice. The walk moves the list's own cursor, which is why it starts with Reset and needs
// a non-const list. An entry may come out null, so users of the result must allow for that.
std::vector<ZMObject *> Objects(ZMObjectArray &iList, ZMContext *iContext) {
    std::vector<ZMObject *> objects;
    for (iList.Reset(); !iList.EndOfList(); iList.Next())
        objects.push_back(iList.GetData(iContext));
    return objects;
}

} // namespace

// The context must not be null, since it is dereferenced here for each manager. A manager may be
// missing: most services below test the stored pointer and turn into a no-op, or answer FALSE or
// 0, when it is null.
ScriptContext::ScriptContext(ZMContext *iContext)
    : context(iContext), messageManager(iContext->GetMessageManager()),
      variableManager(iContext->GetVariableManager()), attributeManager(iContext->GetAttributeManager()),
      timeManager(iContext->GetTimeManager()), renderManager(iContext->GetRenderManager()) {}

// Without a time manager the answer is 0, so script motion scaled by it stands still instead of
// jumping.
float ScriptContext::GetDeltaTime() {
    return timeManager ? timeManager->GetLastDeltaTime() : 0.0f;
}

ZMRenderContext *ScriptContext::GetPlayerRenderContext() {
    return context->GetPlayerRenderContext();
}

// Blocks the calling thread, so whatever else runs on that thread waits too. The test is written
// as "not at least 1" so that a NaN, which fails every comparison, also returns at once.
void ScriptContext::Sleep(float iMilliSeconds) {
    // A negative or non-finite count would be an endless wait.
    if (!(iMilliSeconds >= 1.0f) || !std::isfinite(iMilliSeconds))
        return;
    // Drops the fraction, so waits are whole milliseconds: 2.9 waits 2, and 0.5 has already
    // returned above.
    const double milliseconds = std::trunc(double(iMilliSeconds));
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(milliseconds));
}

// Translates the script's pointer array into the engine's list of ids, saves that list and answers
// TRUE when the engine reports 0. A null file name or array gives FALSE before anything is
// allocated.
BOOL ScriptContext::Save(const char *iFileName, XObjectPointerArray *iObjectsToSave) {
    if (!iFileName || !iObjectsToSave)
        return FALSE;
    ZMObjectArray *list = ZMCreateObjectArray();
    // A null element is listed as id 0 rather than skipped, so the list keeps the length and order
    // of the script's array.
    for (int i = 0; i < iObjectsToSave->Size(); ++i)
        list->AppendId((*iObjectsToSave)[i] ? (*iObjectsToSave)[i]->GetID() : 0);
    // The result is kept in a local so that the temporary list can be deleted before returning,
    // whether or not the save worked.
    const ZMERROR result = context->Save(iFileName, list, 0xFFFFFFFF, nullptr);
    ZMDeleteObjectArray(list);
    return result == 0;
}

// Loads a composition and joins it to the current level. If the file brings a level of its own,
// that level is merged into the current one and destroyed; otherwise its scenes and scene objects
// are added one by one. The optional output array receives the loaded objects, without the
// destroyed level. FALSE means a refused name or a failed load.
BOOL ScriptContext::Load(const char *iFileName, XObjectPointerArray *oLoadedObjects, BOOL iDynamic) {
    // A downloaded composition's scripts would be compiled and run.
    ZMPathManager *paths = context->GetPathManager();
    // Tested on the name as the script gave it, before it is resolved, and before the list exists,
    // so this exit has nothing to free.
    if (!iFileName || (paths && paths->IsURL(iFileName)))
        return FALSE;
    ZMObjectArray *list = ZMCreateObjectArray();
    context->SetAutomaticLoadMode(0, 0, 3, 3);
    // Resolving rewrites the name in place, so it works on a copy and leaves the script's text
    // alone. Without a path manager the name is loaded as given.
    XString name(iFileName);
    if (paths)
        paths->ResolveFileName(name, kDataPath, -1);
    // Any answer other than 0 counts as failure. The list is freed on this path too, and the
    // output array has not been touched yet.
    if (context->Load(name.CStr(), list, iDynamic ? kLoadDynamic : kLoadStatic, nullptr) != 0) {
        ZMDeleteObjectArray(list);
        return FALSE;
    }
    const std::vector<ZMObject *> loaded = Objects(*list, context);
    ZMLevel *loadedLevel = nullptr;
    // Looks for a loaded level and fills the output array in the same pass. When no array was
    // passed, finding the level is the whole purpose, so the loop stops there.
    for (ZMObject *object : loaded) {
        if (ZMIsChildClassOf(object, ZMCID_LEVEL)) {
            loadedLevel = static_cast<ZMLevel *>(object);
            if (!oLoadedObjects)
                break;
        }
        // Appends without clearing first: an array that held two objects still starts with those
        // two afterwards.
        if (oLoadedObjects)
            oLoadedObjects->PushBack(object);
    }
    ZMLevel *level = context->GetCurrentLevel();
    // The loaded level serves as a container here. Its content has to be merged before it is
    // destroyed, and its pointer has to leave the output array before that too, or the script
    // would be left holding a pointer to a destroyed object.
    if (loadedLevel) {
        if (level)
            level->Merge(loadedLevel);
        if (oLoadedObjects)
            oLoadedObjects->Erase(loadedLevel);
        context->DestroyObject(loadedLevel, 0, nullptr);
    } else if (level) {
        // Brackets the additions as one sequence; the matching call with FALSE after the loop
        // closes it, so the loop must not be left by a return.
        level->BeginAddSequence(TRUE);
        for (ZMObject *object : loaded) {
            // Behaviors are filtered out before the scene-object test below, so this loop does not
            // add one to the level by itself. Null entries of the snapshot are dropped here as
            // well.
            if (!object || ZMIsChildClassOf(object, ZMCID_BEHAVIOR))
                continue;
            // Must be tested before the general case: a scene is itself a scene object, by way of
            // ZMBeObject, and would otherwise go to AddObject instead of AddScene.
            if (ZMIsChildClassOf(object, ZMCID_SCENE))
                level->AddScene(static_cast<ZMScene *>(object));
            else if (ZMSceneObject *sceneObject = AsSceneObject(object))
                level->AddObject(sceneObject);
        }
        level->BeginAddSequence(FALSE);
    }
    ZMDeleteObjectArray(list);
    return TRUE;
}

// Creates an object of a class chosen by the script at run time and places it in the level. The
// frame class gets one extra step: the 3D entity created for it is marked with the frame flag
// before it is placed.
ZMObject *ScriptContext::CreateObject(ZM_CLASSID iClass, const char *iName, BOOL iDynamic,
                                      BOOL iAddToCurrentScene) {
    ZMObject *object = context->CreateObject(iClass, iName, iDynamic ? kCreateDynamic : 0, nullptr);
    // Compares the class that was asked for, then checks what was really created, so the cast is
    // not made on a failed creation or on an object of another kind.
    if (iClass == ZSL_FRAME_CLASS && ZMIsChildClassOf(object, ZMCID_3DENTITY)) {
        ZM3dEntity *entity = static_cast<ZM3dEntity *>(object);
        // Or-ed into the present flags, so the ones that the entity was created with survive.
        entity->SetFlags(entity->GetFlags() | ZM_3DENTITY_FRAME);
    }
    return Place(object, iAddToCurrentScene);
}

// Creates and places like CreateObject but leaves out the frame step, so the flags of the new
// object stay as the engine set them.
ZMObject *ScriptContext::CreateClassObject(ZM_CLASSID iClass, const char *iName, BOOL iDynamic,
                                           BOOL iAddToCurrentScene) {
    return Place(context->CreateObject(iClass, iName, iDynamic ? kCreateDynamic : 0, nullptr),
                 iAddToCurrentScene);
}

// Adds a new scene object to the current level and, on request, to the current scene. It answers
// the same pointer in each case, so creators can return it directly; an object that is no scene
// object, or one made while there is no current level, comes back unplaced.
ZMObject *ScriptContext::Place(ZMObject *iObject, BOOL iAddToCurrentScene) {
    ZMLevel *level = context->GetCurrentLevel();
    ZMSceneObject *sceneObject = AsSceneObject(iObject);
    if (!level || !sceneObject)
        return iObject;
    // Done whatever iAddToCurrentScene says: the argument decides about the scene, not about
    // membership of the level.
    level->AddObject(sceneObject);
    ZMScene *scene = level->GetCurrentScene();
    // When the current scene is the level's own scene, the addition to the level above is the one
    // made, and the object is not added a second time.
    if (iAddToCurrentScene && scene && scene != level->GetLevelScene())
        scene->AddObject(sceneObject);
    return iObject;
}

// The record lives on this stack frame and is lent to the engine for the length of the call.
void ScriptContext::DestroyObject(ZMObject *iObject, BOOL iDependencies) {
    ZMDependencies record = DependenciesRecord(iDependencies);
    context->DestroyObject(iObject, 0, &record);
}

ZMObject *ScriptContext::GetObject(ZM_ID iID) {
    return context->GetObject(iID);
}

ZMObject *ScriptContext::GetObjectByName(const char *iName, ZMObject *iPrevious) {
    return context->GetObjectByName(iName, iPrevious);
}

ZMObject *ScriptContext::GetObjectByNameAndClass(const char *iName, ZM_CLASSID iClass, ZMObject *iPrevious) {
    return context->GetObjectByNameAndClass(iName, iClass, iPrevious);
}

ZMObject *ScriptContext::GetObjectByNameAndParentClass(const char *iName, ZM_CLASSID iClass,
                                                       ZMObject *iPrevious) {
    return context->GetObjectByNameAndParentClass(iName, iClass, iPrevious);
}

// With a scene the objects are computed from that scene, without one they come from the whole
// context. Either list is copied from at once, so nothing here holds on to the engine's array.
// Private objects are left out of the script's view by FillPublic.
void ScriptContext::FillObjectArrayByType(XObjectPointerArray &oArray, ZM_CLASSID iClass, BOOL iDerived,
                                          ZMScene *iScene) {
    FillPublic(oArray, iScene ? iScene->ComputeObjectList(iClass, iDerived)
                              : context->GetObjectListByType(iClass, iDerived));
}

void ScriptContext::GetUnusedObjects(XObjectPointerArray &oArray) {
    FillPublic(oArray, context->GetUnusedObjects());
}

// The string class may answer null for its characters, so null is replaced by an empty text before
// it reaches the engine.
void ScriptContext::OutputToConsole(const XString &iMessage, BOOL iBeep) {
    context->OutputToConsole(iMessage.CStr() ? iMessage.CStr() : "", iBeep);
}

void ScriptContext::OutputToConsole(const char *iMessage, BOOL iBeep) {
    context->OutputToConsole(iMessage ? iMessage : "", iBeep);
}

// The formatted value is an XString, so this picks the XString overload and does not call itself.
void ScriptContext::OutputToConsole(int iInt, BOOL iBeep) {
    OutputToConsole(FormatInt(iInt), iBeep);
}

// Printed with six decimals, so 0.5 shows as "0.500000".
void ScriptContext::OutputToConsole(float iFloat, BOOL iBeep) {
    OutputToConsole(FormatFloat(iFloat), iBeep);
}

// The common end of the four OutputToScreen forms, which differ just in how they make their text.
// Without a render manager the text is dropped silently. The cast is needed because the member has
// a more general manager type that does not offer RegisterText.
void ScriptContext::ToScreen(const char *iText, ZMDWORD iColor, float iTime) {
    if (renderManager)
        static_cast<ZMRenderManager *>(renderManager)->RegisterText(iText ? iText : "", iColor, iTime);
}

void ScriptContext::OutputToScreen(const XString &iMessage, ZMDWORD iColor, float iTime) {
    ToScreen(iMessage.CStr(), iColor, iTime);
}

void ScriptContext::OutputToScreen(const char *iMessage, ZMDWORD iColor, float iTime) {
    ToScreen(iMessage, iColor, iTime);
}

void ScriptContext::OutputToScreen(int iInt, ZMDWORD iColor, float iTime) {
    // The temporary string lives until the end of the full statement, so its characters stay valid
    // while ToScreen runs. Storing the CStr() pointer in a local first would leave it dangling.
    ToScreen(FormatInt(iInt).CStr(), iColor, iTime);
}

void ScriptContext::OutputToScreen(float iFloat, ZMDWORD iColor, float iTime) {
    ToScreen(FormatFloat(iFloat).CStr(), iColor, iTime);
}

// Unlike CreateObject, this does not go through Place: the copy is returned without being added to
// the level or the current scene here.
ZMObject *ScriptContext::Copy(ZMObject *iSource, BOOL iDynamic, BOOL iDependencies) {
    ZMDependencies record = DependenciesRecord(iDependencies);
    return context->CopyObject(iSource, &record, nullptr, iDynamic ? kCreateDynamic : 0);
}

// Gives the object the attribute and writes its value. What iValue must point to depends on the
// attribute's parameter: a ZMObject pointer, an XString, an XObjectPointerArray, or raw data in
// the parameter's own layout. Nothing here can check this, so a wrong kind of pointer is simply
// read as the expected one.
void ScriptContext::SetAttribute(ZMBeObject *iObject, const char *iAttribute, void *iValue) {
    if (!attributeManager || !iValue || !iObject)
        return;
    const int type = attributeManager->GetAttributeTypeByName(iAttribute);
    // The attribute is set before its parameter is asked for, so that an object which lacked it
    // has a parameter to write to. An attribute that carries no parameter ends at the null test
    // below, already set.
    iObject->SetAttribute(type);
    ZMParameter *parameter = static_cast<ZMParameter *>(iObject->GetAttributeParameter(type));
    if (!parameter)
        return;
    // A class id marks a parameter that refers to an object. It stores the object's id and not its
    // address, so the pointer is translated, with null becoming id 0.
    if (parameter->GetParameterClassID()) {
        ZMObject *object = *static_cast<ZMObject **>(iValue);
        const ZM_ID id = object ? object->GetID() : 0;
        parameter->SetValue(&id, 0);
    } else if (parameter->GetGUID() == GUID_STRING) {
        const XString &text = *static_cast<XString *>(iValue);
        const char *chars = text.CStr() ? text.CStr() : "";
        // The size includes the terminator: "abc" is written as 4 bytes and an empty text as 1,
        // never as 0.
        parameter->SetValue(chars, int(strlen(chars)) + 1);
    } else if (parameter->GetGUID() == GUID_OBJECTARRAY) {
        // The parameter hands out a pointer to its array of ids, and that array is changed in
        // place; that is why no SetValue follows. If there is no array, nothing is written.
        XObjectArray *ids = nullptr;
        parameter->GetValue(&ids, TRUE);
        if (!ids)
            return;
        // The new value replaces the old one; without this the ids would pile up with each call.
        ids->Clear();
        // A null element has no id to list.
        const XObjectPointerArray &objects = *static_cast<XObjectPointerArray *>(iValue);
        // Because nulls are skipped, the stored list can be shorter than the script's array:
        // object, null, object gives two ids.
        for (int i = 0; i < objects.Size(); ++i)
            if (objects[i])
                ids->PushBack(objects[i]->GetID());
    } else {
        parameter->SetValue(iValue, 0);
    }
}

// The counterpart of SetAttribute, with the same rule for what the pointer must refer to. When a
// manager, object or parameter is missing, oValue is left as it was, so a script that needs a
// default should store it before the call. Reading does not add the attribute.
void ScriptContext::GetAttributeValue(ZMBeObject *iObject, const char *iAttribute, void *oValue) {
    if (!attributeManager || !oValue || !iObject)
        return;
    ZMParameter *parameter = static_cast<ZMParameter *>(
        iObject->GetAttributeParameter(attributeManager->GetAttributeTypeByName(iAttribute)));
    if (!parameter)
        return;
    // Writes an object pointer, the form that SetAttribute takes, although the parameter keeps an
    // id.
    if (parameter->GetParameterClassID()) {
        *static_cast<ZMObject **>(oValue) = parameter->GetValueObject(TRUE);
    } else if (parameter->GetGUID() == GUID_STRING) {
        XString &text = *static_cast<XString *>(oValue);
        // Asks for the length first with a null buffer, then fetches the text. The buffer has one
        // byte more than that length and starts out zeroed, so the text is terminated whether or
        // not the length counts the terminator; a length of 0 or less still gives a one-byte empty
        // text.
        const int length = parameter->GetStringValue(nullptr, TRUE);
        std::vector<char> buffer(size_t(length > 0 ? length : 0) + 1, '\0');
        parameter->GetStringValue(buffer.data(), TRUE);
        text = buffer.data();
    } else if (parameter->GetGUID() == GUID_OBJECTARRAY) {
        XObjectPointerArray &objects = *static_cast<XObjectPointerArray *>(oValue);
        XObjectArray *ids = nullptr;
        parameter->GetValue(&ids, TRUE);
        // Cleared before the ids are looked at, so a parameter without an array yields an empty
        // result and not the script's old content.
        objects.Clear();
        // Each id yields one element, even if no object is found for it, so positions match the
        // stored list and a script must be ready for null elements.
        if (ids)
            for (int i = 0; i < ids->Size(); ++i)
                objects.PushBack(context->GetObject((*ids)[i]));
    } else {
        parameter->GetValue(oValue, TRUE);
    }
}

BOOL ScriptContext::HasAttribute(ZMBeObject *iObject, const char *iAttribute) {
    if (!attributeManager || !iObject)
        return FALSE;
    return iObject->HasAttribute(attributeManager->GetAttributeTypeByName(iAttribute));
}

void ScriptContext::RemoveAttribute(ZMBeObject *iObject, const char *iAttribute) {
    if (attributeManager && iObject)
        iObject->RemoveAttribute(attributeManager->GetAttributeTypeByName(iAttribute));
}

// Turns the name into an attribute type and leaves the rest to the overload by number.
const XObjectPointerArray &ScriptContext::GetAttributedObjects(const char *iName, BOOL iAnyScenes) {
    return GetAttributedObjects(attributeManager->GetAttributeTypeByName(iName), iAnyScenes);
}

// Answers a reference to the attribute manager's own list: no copy is made, and private objects
// are not filtered out as they are in the Fill services. The flag chooses between the global list
// and the other one.
const XObjectPointerArray &ScriptContext::GetAttributedObjects(int iAttribute, BOOL iAnyScenes) {
    return iAnyScenes ? attributeManager->GetGlobalAttributeListPtr(iAttribute)
                      : attributeManager->GetAttributeListPtr(iAttribute);
}

// FALSE covers both a missing variable manager and a value that the manager did not accept; the
// int, float and text forms share this convention.
BOOL ScriptContext::SetVariableValue(const char *iVariable, int iValue) {
    return variableManager && variableManager->SetValue(iVariable, iValue);
}

BOOL ScriptContext::GetVariableValue(const char *iVariable, int *oValue) {
    return variableManager && oValue && variableManager->GetValue(iVariable, *oValue);
}

BOOL ScriptContext::SetVariableValue(const char *iVariable, float iValue) {
    return variableManager && variableManager->SetValue(iVariable, iValue);
}

BOOL ScriptContext::GetVariableValue(const char *iVariable, float *oValue) {
    return variableManager && oValue && variableManager->GetValue(iVariable, *oValue);
}

// A null text is stored as an empty one, so a script cannot pass null on to the variable manager
// as a value.
BOOL ScriptContext::SetVariableValue(const char *iVariable, const char *iValue) {
    return variableManager && variableManager->SetValue(iVariable, iValue ? iValue : "");
}

BOOL ScriptContext::GetVariableValue(const char *iVariable, XString &oValue) {
    return variableManager && variableManager->GetValue(iVariable, oValue);
}

void ScriptContext::UserProfileStart(int iTimerIndex) {
    context->UserProfileStart(iTimerIndex);
}

void ScriptContext::UserProfileEnd(int iTimerIndex) {
    context->UserProfileEnd(iTimerIndex);
}

ZMScene *ScriptContext::GetCurrentScene() {
    return context->GetCurrentScene();
}

ZMLevel *ScriptContext::GetCurrentLevel() {
    return context->GetCurrentLevel();
}

ZMBaseManager *ScriptContext::GetManagerByGuid(const ZMGUID &iGuid) {
    return context->GetManagerByGuid(iGuid);
}

// Asks the context each time instead of answering the pointer stored by the constructor.
ZMBaseManager *ScriptContext::GetRenderManager() {
    return context->GetRenderManager();
}

// Switches one script of an object on or off by name. The first script whose name matches,
// ignoring case, is the one used, and later ones of the same name are not touched. TRUE means that
// the request was passed to the current scene; no match, no object or no scene gives FALSE.
BOOL ScriptContext::ActivateScript(ZMBeObject *iObject, const char *iScriptName, BOOL iActivate,
                                   BOOL iReset) {
    if (!iObject)
        return FALSE;
    const XString name(iScriptName ? iScriptName : "");
    for (int i = 0; i < iObject->GetScriptCount(); ++i) {
        ZMObject *script = iObject->GetScript(i);
        // Names that are null count as empty on both sides of the comparison, so neither the
        // script's name nor the argument is read through a null pointer.
        if (!script || XString(script->GetName() ? script->GetName() : "").ICompare(name) != 0)
            continue;
        ZMScene *scene = context->GetCurrentScene();
        if (!scene)
            return FALSE;
        // Activation goes through the scene, and iReset matters just for this branch; switching
        // off ignores it.
        if (iActivate)
            scene->Activate(static_cast<ZMSceneObject *>(script), iReset);
        else
            scene->DeActivate(static_cast<ZMSceneObject *>(script));
        return TRUE;
    }
    return FALSE;
}

// Does nothing, and reports nothing, without a current scene or an object. As in ActivateScript,
// iReset counts for activation alone.
void ScriptContext::ActivateObject(ZMBeObject *iObject, BOOL iActivate, BOOL iReset) {
    ZMScene *scene = context->GetCurrentScene();
    if (!scene || !iObject)
        return;
    if (iActivate)
        scene->Activate(iObject, iReset);
    else
        scene->DeActivate(iObject);
}

namespace {

// An owner or target of another kind becomes null here, so scripts never receive it under the
// wrong type.
ZMBeObject *AsBeObject(ZMObject *iObject) {
    return ZMIsChildClassOf(iObject, ZMCID_BEOBJECT) ? static_cast<ZMBeObject *>(iObject) : nullptr;
}

} // namespace

ZMBeObject *ScriptContextBB::GetOwner() {
    return block ? AsBeObject(block->GetOwner()) : nullptr;
}

ZMBeObject *ScriptContextBB::GetTarget() {
    return block ? AsBeObject(block->GetTarget()) : nullptr;
}

// Leaves oName untouched when there is no block or no owner script, but empties it when that
// script has no name. A caller that must tell these apart should fill oName beforehand.
void ScriptContextBB::GetOwnerScriptName(XString &oName) {
    ZMBehavior *script = block ? block->GetOwnerScript() : nullptr;
    if (script)
        oName = script->GetName() ? script->GetName() : "";
}

// The block's owner is given as the sender, or null when there is no block. A message without a
// destination is dropped.
void ScriptContextBB::SendMessage(int iMessage, ZMBeObject *iDestination) {
    if (messageManager && iDestination)
        messageManager->SendMessageSingle(iMessage, iDestination, block ? block->GetOwner() : nullptr);
}

// Turns the name into a message type through the message manager, then sends by number. The
// manager is tested here as well because it is used before the other overload can test it.
void ScriptContextBB::SendMessage(const char *iMessage, ZMBeObject *iDestination) {
    if (messageManager && iDestination)
        SendMessage(messageManager->AddMessageType(iMessage), iDestination);
}

// Makes a scene the level's next active one; a null scene stands for the level's own scene. Asking
// for the scene that is already current does nothing unless the reset argument demands a reset, so
// a script that repeats the call each frame does not keep restarting it.
void ScriptContextBB::LaunchScene(ZMScene *iScene, int iActivity, int iReset) {
    ZMLevel *level = context->GetCurrentLevel();
    if (!level)
        return;
    ZMScene *scene = iScene ? iScene : level->GetLevelScene();
    if (scene != level->GetCurrentScene() || iReset == ZM_SCENEOBJECTRESET_RESET)
        level->SetNextActiveScene(scene, ZMDWORD(iActivity), ZMDWORD(iReset));
}

namespace {

// One row for each form of a method that scripts can call: its name, the thunk that calls it, and
// its result and arguments as declaration text. An overloaded method has several rows of the same
// name. The texts are plain strings that the C++ compiler does not compare with the method, so a
// changed signature must be changed here by hand too.
struct Service {
    const char *name;
    ZSLFunctionPointer function;
    const char *result;
    // Tells how many of the argument texts are used. The array has room for four, so a method with
    // a fifth argument needs a larger array.
    int count;
    const char *arguments[4];
};

typedef ScriptContext SC;
typedef ScriptContextBB SB;

// The address of an overloaded method is ambiguous; the cast to an exact member pointer type picks
// the form whose thunk is wanted.
#define ZSL_FORM(Class, Method, ...) ZSLMethodThunk<static_cast<__VA_ARGS__>(&Class::Method)>()
// The class id is a template argument of Create, so each row gets a thunk of its own and the
// script passes three arguments instead of the four of CreateObject.
#define ZSL_CREATE(name, result, cid)                                                                        \
    {                                                                                                        \
        name, ZSLMethodThunk<&SC::Create<cid>>(), result, 3, {                                               \
            "char* iName = NODEFAULT", "XBOOL iDynamic = TRUE", "XBOOL iAddToCurrentScene = TRUE"            \
        }                                                                                                    \
    }

const char *const kConsoleBeep = "XBOOL iBeep = FALSE";
// Makes four rows, for XString, character, int and float messages. Tail holds the declaration
// texts of the remaining arguments, TailCount their number, and the variadic part their C++ types;
// the three must agree. With one tail argument OutputToConsole declares 2 arguments, and with two
// OutputToScreen declares 3.
#define ZSL_TEXT_FORMS(Method, Tail, TailCount, ...)                                                         \
    {#Method,                                                                                                \
     ZSL_FORM(SC, Method, void(SC::*)(const XString &, __VA_ARGS__)),                                        \
     "void",                                                                                                 \
     1 + TailCount,                                                                                          \
     {"const XString& iMessage = NODEFAULT", Tail}},                                                         \
        {#Method,                                                                                            \
         ZSL_FORM(SC, Method, void(SC::*)(const char *, __VA_ARGS__)),                                       \
         "void",                                                                                             \
         1 + TailCount,                                                                                      \
         {"const char* iMessage = NODEFAULT", Tail}},                                                        \
        {#Method,                                                                                            \
         ZSL_FORM(SC, Method, void(SC::*)(int, __VA_ARGS__)),                                                \
         "void",                                                                                             \
         1 + TailCount,                                                                                      \
         {"int iInt = NODEFAULT", Tail}},                                                                    \
    {                                                                                                        \
#Method, ZSL_FORM(SC, Method, void (SC::*)(float, __VA_ARGS__)), "void", 1 + TailCount, {            \
            "float iFloat = NODEFAULT", Tail                                                                 \
        }                                                                                                    \
    }
// A macro and not a constant because it stands for two array elements. It is passed to
// ZSL_TEXT_FORMS as a single argument and splits in two once it is put in the place of Tail.
#define ZSL_SCREEN_TAIL "ZMDWORD iCol = -1", "float iTime = 0.0f"

// The table is static, so the returned pointer and the addresses of its thunks stay valid after
// the call. The argument texts also carry the defaults that scripts see, which are separate from
// any default in the C++ declaration.
const Service *ContextServices(int &oCount) {
    static const Service kServices[] = {
        {"GetDeltaTime", ZSLMethodThunk<&SC::GetDeltaTime>(), "float", 0, {}},
        {"GetPlayerRenderContext", ZSLMethodThunk<&SC::GetPlayerRenderContext>(), "ZMRenderContext*", 0, {}},
        {"Sleep", ZSLMethodThunk<&SC::Sleep>(), "void", 1, {"float iMilliSeconds"}},
        {"Save",
         ZSLMethodThunk<&SC::Save>(),
         "XBOOL",
         2,
         {"char* iFileName", "XObjectPointerArray* iObjectsToSave"}},
        {"Load",
         ZSLMethodThunk<&SC::Load>(),
         "XBOOL",
         3,
         {"char* iFileName = NODEFAULT", "XObjectPointerArray* oLoadedObjects = NODEFAULT",
          "BOOL iDynamic = FALSE"}},
        {"CreateObject",
         ZSLMethodThunk<&SC::CreateObject>(),
         "ZMObject*",
         4,
         {"ZM_CLASSID iObjectID = NODEFAULT", "char* iName = NODEFAULT", "XBOOL iDynamic = TRUE",
          "XBOOL iAddToCurrentScene = TRUE"}},
        {"DestroyObject",
         ZSLMethodThunk<&SC::DestroyObject>(),
         "void",
         2,
         {"ZMObject* iObject = NODEFAULT", "XBOOL iDependencies = FALSE"}},
        ZSL_CREATE("CreateEntity3D", "ZM3dEntity*", ZMCID_3DOBJECT),
        ZSL_CREATE("CreateEntity2D", "ZM2dEntity*", ZMCID_2DENTITY),
        ZSL_CREATE("CreateMesh", "ZMMesh*", ZMCID_MESH),
        ZSL_CREATE("CreateTexture", "ZMTexture*", ZMCID_TEXTURE),
        ZSL_CREATE("CreateArray", "ZMDataArray*", ZMCID_DATAARRAY),
        ZSL_CREATE("CreateMaterial", "ZMMaterial*", ZMCID_MATERIAL),
        ZSL_CREATE("CreateCamera", "ZMCamera*", ZMCID_CAMERA),
        ZSL_CREATE("CreateLight", "ZMLight*", ZMCID_LIGHT),
        ZSL_CREATE("CreateCurve", "ZMCurve*", ZMCID_CURVE),
        ZSL_CREATE("CreateCurvePoint", "ZMCurvePoint*", ZMCID_CURVEPOINT),
        ZSL_CREATE("CreateGrid", "ZMGrid*", ZMCID_GRID),
        ZSL_CREATE("CreateSprite", "ZMSprite*", ZMCID_SPRITE),
        ZSL_CREATE("CreateSprite3D", "ZMSprite3D*", ZMCID_SPRITE3D),
        ZSL_CREATE("CreateWaveSound", "ZMWaveSound*", ZMCID_WAVESOUND),
        {"GetObject", ZSLMethodThunk<&SC::GetObject>(), "ZMObject*", 1, {"ZM_ID iObjID"}},
        {"GetObjectByName",
         ZSLMethodThunk<&SC::GetObjectByName>(),
         "ZMObject*",
         2,
         {"char* name = NODEFAULT", "ZMObject* previous = NULL"}},
        {"GetObjectByNameAndClass",
         ZSLMethodThunk<&SC::GetObjectByNameAndClass>(),
         "ZMObject*",
         3,
         {"char* name = NODEFAULT", "ZM_CLASSID cid = NODEFAULT", "ZMObject* previous = NULL"}},
        {"GetObjectByNameAndParentClass",
         ZSLMethodThunk<&SC::GetObjectByNameAndParentClass>(),
         "ZMObject*",
         3,
         {"char* name = NODEFAULT", "ZM_CLASSID pcid = NODEFAULT", "ZMObject* previous = NULL"}},
        {"FillObjectArrayByType",
         ZSLMethodThunk<&SC::FillObjectArrayByType>(),
         "void",
         4,
         {"XObjectPointerArray& array = NODEFAULT", "ZM_CLASSID cid = NODEFAULT",
          "ZMBOOL derived = NODEFAULT", "ZMScene* scene = NULL"}},
        {"GetUnusedObjects",
         ZSLMethodThunk<&SC::GetUnusedObjects>(),
         "void",
         1,
         {"XObjectPointerArray& array"}},
        ZSL_TEXT_FORMS(OutputToConsole, kConsoleBeep, 1, BOOL),
        ZSL_TEXT_FORMS(OutputToScreen, ZSL_SCREEN_TAIL, 2, ZMDWORD, float),
        {"Copy",
         ZSLMethodThunk<&SC::Copy>(),
         "ZMObject*",
         3,
         {"ZMObject*iSrc = NODEFAULT", "XBOOL iDynamic = TRUE", "XBOOL iDependencies = FALSE"}},
        {"SetAttribute",
         ZSLMethodThunk<&SC::SetAttribute>(),
         "void",
         3,
         {"ZMBeObject* iObject", "char* iAttributName", "void* iValue"}},
        {"GetAttributeValue",
         ZSLMethodThunk<&SC::GetAttributeValue>(),
         "void",
         3,
         {"ZMBeObject* iObject", "char* iAttributName", "void* iValue"}},
        {"HasAttribute",
         ZSLMethodThunk<&SC::HasAttribute>(),
         "ZMBOOL",
         2,
         {"ZMBeObject* iObject", "char* iAttributName"}},
        {"RemoveAttribute",
         ZSLMethodThunk<&SC::RemoveAttribute>(),
         "void",
         2,
         {"ZMBeObject* iObject", "char* iAttributName"}},
        {"GetAttributedObjects",
         ZSL_FORM(SC, GetAttributedObjects, const XObjectPointerArray &(SC::*)(const char *, BOOL)),
         "const XObjectPointerArray&",
         2,
         {"const char* iName = NODEFAULT", "XBOOL iAnyScenes = FALSE"}},
        {"GetAttributedObjects",
         ZSL_FORM(SC, GetAttributedObjects, const XObjectPointerArray &(SC::*)(int, BOOL)),
         "const XObjectPointerArray&",
         2,
         {"ZMAttributeType iAttr = NODEFAULT", "XBOOL iAnyScenes = FALSE"}},
        {"SetVariableValue",
         ZSL_FORM(SC, SetVariableValue, BOOL(SC::*)(const char *, int)),
         "XBOOL",
         2,
         {"const char* iVariable", "int iValue"}},
        {"GetVariableValue",
         ZSL_FORM(SC, GetVariableValue, BOOL(SC::*)(const char *, int *)),
         "XBOOL",
         2,
         {"const char* iVariable", "int* oValue"}},
        {"SetVariableValue",
         ZSL_FORM(SC, SetVariableValue, BOOL(SC::*)(const char *, float)),
         "XBOOL",
         2,
         {"const char* iVariable", "float iValue"}},
        {"GetVariableValue",
         ZSL_FORM(SC, GetVariableValue, BOOL(SC::*)(const char *, float *)),
         "XBOOL",
         2,
         {"const char* iVariable", "float* oValue"}},
        {"SetVariableValue",
         ZSL_FORM(SC, SetVariableValue, BOOL(SC::*)(const char *, const char *)),
         "XBOOL",
         2,
         {"const char* iVariable", "const char* iValue"}},
        {"GetVariableValue",
         ZSL_FORM(SC, GetVariableValue, BOOL(SC::*)(const char *, XString &)),
         "XBOOL",
         2,
         {"const char* iVariable", "XString& oValue"}},
        {"UserProfileStart", ZSLMethodThunk<&SC::UserProfileStart>(), "void", 1, {"int iTimerIndex"}},
        {"UserProfileEnd", ZSLMethodThunk<&SC::UserProfileEnd>(), "void", 1, {"int iTimerIndex"}},
        {"GetCurrentScene", ZSLMethodThunk<&SC::GetCurrentScene>(), "ZMScene*", 0, {}},
        {"GetCurrentLevel", ZSLMethodThunk<&SC::GetCurrentLevel>(), "ZMLevel*", 0, {}},
        {"GetManagerByGuid", ZSLMethodThunk<&SC::GetManagerByGuid>(), "ZMBaseManager*", 1, {"ZMGUID guid"}},
        {"GetRenderManager", ZSLMethodThunk<&SC::GetRenderManager>(), "ZMRenderManager*", 0, {}},
        {"ActivateScript",
         ZSLMethodThunk<&SC::ActivateScript>(),
         "XBOOL",
         4,
         {"ZMBeObject* iObject", "char* iScriptName", "XBOOL activate", "XBOOL reset"}},
        {"ActivateObject",
         ZSLMethodThunk<&SC::ActivateObject>(),
         "void",
         3,
         {"ZMBeObject* iObject", "XBOOL activate", "XBOOL reset"}},
    };
    // Counted from the table itself, so a new row needs no other change.
    oCount = sizeof kServices / sizeof kServices[0];
    return kServices;
}

// The services that exist on ScriptContextBB alone. Those of ContextServices are not repeated,
// since RegisterScriptContext declares ScriptContext as its base.
const Service *BlockServices(int &oCount) {
    static const Service kServices[] = {
        {"GetOwner", ZSLMethodThunk<&SB::GetOwner>(), "ZMBeObject*", 0, {}},
        {"GetTarget", ZSLMethodThunk<&SB::GetTarget>(), "ZMBeObject*", 0, {}},
        {"GetOwnerScriptName", ZSLMethodThunk<&SB::GetOwnerScriptName>(), "void", 1, {"XString& oName"}},
        {"SendMessage",
         ZSL_FORM(SB, SendMessage, void(SB::*)(int, ZMBeObject *)),
         "void",
         2,
         {"ZMMessageType iMessage", "ZMBeObject* iDest"}},
        {"SendMessage",
         ZSL_FORM(SB, SendMessage, void(SB::*)(const char *, ZMBeObject *)),
         "void",
         2,
         {"const char* iMessage", "ZMBeObject* iDest"}},
        {"IsRuntimeMode", ZSLMethodThunk<&SB::IsRuntimeMode>(), "XBOOL", 0, {}},
        {"LaunchScene",
         ZSLMethodThunk<&SB::LaunchScene>(),
         "void",
         3,
         {"ZMScene* scene = NULL",
          "ZM_SCENEOBJECTACTIVITY_FLAGS activity = ZM_SCENEOBJECTACTIVITY_SCENEDEFAULT",
          "ZM_SCENEOBJECTRESET_FLAGS reset = ZM_SCENEOBJECTRESET_SCENEDEFAULT"}},
    };
    oCount = sizeof kServices / sizeof kServices[0];
    return kServices;
}

} // namespace

namespace {

// A class that has to be known before a service can name it in its texts, with the name the engine
// uses and the one scripts use.
struct ServiceType {
    const char *name;
    int size;
    const char *scriptName;
    ZMDWORD flags;
    // Null for a class of its own.
    const char *base;
};

// Shared by the rows for engine objects; the two manager rows use the pointer flag without the
// engine object flag.
constexpr ZMDWORD kObjectClass = ZSL_CLASS_POINTER | ZSL_CLASS_ENGINE_OBJECT;

// The classes the services name, as the core and render class binders
// declare them (engine and script names, kinds and bases; the engine class's
// size, or the size scripts know for a render class), bases first. The
// binders that run earlier declare them in full.
const ServiceType kServiceTypes[] = {
    {"ZMBaseManager", int(sizeof(ZMBaseManager)), "BaseManager", ZSL_CLASS_POINTER, nullptr},
    {"ZMRenderManager", int(sizeof(ZMRenderManager)), "RenderManager", ZSL_CLASS_POINTER, nullptr},
    {"ZMObject", int(sizeof(ZMObject)), "Object", kObjectClass, nullptr},
    {"ZMSceneObject", 28, "SceneObject", kObjectClass, "ZMObject"},
    {"ZMBeObject", int(sizeof(ZMBeObject)), "BeObject", kObjectClass, "ZMSceneObject"},
    {"ZMDataArray", int(sizeof(ZMDataArray)), "Array", kObjectClass, "ZMBeObject"},
    {"ZMScene", int(sizeof(ZMScene)), "Scene", kObjectClass, "ZMBeObject"},
    {"ZMLevel", int(sizeof(ZMLevel)), "Level", kObjectClass, "ZMBeObject"},
    {"ZMRenderObject", 56, "RenderObject", kObjectClass, "ZMBeObject"},
    {"ZM3dEntity", int(sizeof(ZM3dEntity)), "Entity3D", kObjectClass, "ZMRenderObject"},
    {"ZMCamera", int(sizeof(ZMCamera)), "Camera", kObjectClass, "ZM3dEntity"},
    {"ZMWaveSound", int(sizeof(ZMWaveSound)), "WaveSound", kObjectClass, "ZMBeObject"},
    {"ZMRenderContext", 24, "RenderContext", kObjectClass, "ZMObject"},
    {"ZMLight", 56, "Light", kObjectClass, "ZM3dEntity"},
    {"ZMGrid", 56, "Grid", kObjectClass, "ZM3dEntity"},
    {"ZMSprite3D", 56, "Sprite3D", kObjectClass, "ZM3dEntity"},
    {"ZMCurve", 56, "Curve", kObjectClass, "ZM3dEntity"},
    {"ZMCurvePoint", 56, "CurvePoint", kObjectClass, "ZM3dEntity"},
    {"ZMMesh", 56, "Mesh", kObjectClass, "ZMBeObject"},
    {"ZMMaterial", 56, "Material", kObjectClass, "ZMBeObject"},
    {"ZMTexture", 120, "Texture", kObjectClass, "ZMBeObject"},
    {"ZM2dEntity", 56, "Entity2D", kObjectClass, "ZMRenderObject"},
    {"ZMSprite", 56, "Sprite", kObjectClass, "ZM2dEntity"},
};

} // namespace

// Declares the classes of the table that the registry does not know yet. The order of the table
// matters, because a class is linked to its base right after it is declared: ZMCamera needs
// ZM3dEntity, which needs ZMRenderObject, and so on up to ZMObject.
void ZSLManager::DeclareServiceTypes() {
    for (const ServiceType &type : kServiceTypes) {
        // The registry answers its null type, not a null pointer, for an unknown name. A class
        // that is already declared is left alone, size, flags and base included, so a fuller
        // declaration is not replaced by this short one.
        if (m_Registry->FindType(type.name) != m_Registry->GetNullType())
            continue;
        RegisterClass(type.name, type.size, type.scriptName, type.flags);
        if (type.base)
            RegisterBaseClasses(type.name, type.base, static_cast<const char *>(nullptr));
    }
}

// Takes the table as an untyped pointer because Service is local to this source file and a
// declaration elsewhere cannot name it. The pointer must therefore come from one of the two table
// functions, together with the count that the same function gave.
void ZSLManager::RegisterServices(const char *iClass, const void *iServices, int iCount) {
    const Service *services = static_cast<const Service *>(iServices);
    for (int i = 0; i < iCount; ++i)
        RegisterMethodTexts(iClass, services[i].name, FALSE, &services[i].function, ZSL_CALL_WORD_METHOD,
                            services[i].count, services[i].result, services[i].arguments);
}

// Declares the context classes to scripts and answers 1, or answers 0 with nothing declared when
// the declaration group cannot be begun. The order matters: first the classes that the service
// texts mention, then ScriptContext with its services, then ScriptContextBB, which names it as a
// base.
int ZSLManager::RegisterScriptContext() {
    if (!BeginDeclarationGroup())
        return 0;
    DeclareServiceTypes();
    int count = 0;
    RegisterClass("ScriptContext", sizeof(ScriptContext), nullptr, ZSL_CLASS_POINTER);
    const Service *services = ContextServices(count);
    RegisterServices("ScriptContext", services, count);
    // Scripts know this class as "BehaviorContext", while the calls around it go on using the C++
    // name. The general class passes null in that place.
    RegisterClass("ScriptContextBB", sizeof(ScriptContextBB), "BehaviorContext", ZSL_CLASS_POINTER);
    RegisterBaseClasses("ScriptContextBB", "ScriptContext", static_cast<const char *>(nullptr));
    // Replaces both the table pointer and count, so the first table must have been registered by
    // now.
    services = BlockServices(count);
    RegisterServices("ScriptContextBB", services, count);
    return 1;
}
