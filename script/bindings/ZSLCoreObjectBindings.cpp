// The methods of the engine's basic object classes in scripts: "Object",
// which every engine class inherits, "BeObject", "Group" and "Scene". Calls
// run the engine's own methods; a virtual one reaches the override of the
// object's own class.

#include "engine/core/ZMGroup.h"
#include "engine/core/ZMScene.h"
#include "script/bindings/ZSLCheckedRows.h"

namespace {

// The script-side readers of the object's flag word: the masked word, which
// scripts take as true when it is not zero.
// Functions of the object, so that its own class is the one bound.
ZMDWORD UpToDate(ZMObject *iObject) {
    // The result is the bit in its own place and not 1: a mask of 0x40, for instance, would give
    // 0x40. Callers must test it against zero and not compare it with TRUE.
    return iObject->GetObjectFlags() & ZM_OBJECT_UPTODATE;
}
ZMDWORD InterfaceObject(ZMObject *iObject) {
    return iObject->GetObjectFlags() & ZM_OBJECT_INTERFACEOBJ;
}
// A wrapper without arguments, since the engine's function wants a class identifier. It passes the
// one of ZMObject, so the answer is that class's name, whichever derived class a script calls it
// through.
const char *ClassName() {
    return ZMObject::GetClassName(ZMObject::m_ClassID);
}

// RemoveScript is overloaded, and a template argument must name exactly one function. Converting
// to this type picks the overload by position; if its signature changed, the build would fail
// instead of binding another one.
typedef ZMObject *(ZMBeObject::*RemoveScriptAt)(int);
// Together with the next type it separates the two RemoveObject overloads, which are both bound:
// this one takes a position and gives back an object, the other takes the object itself and gives
// nothing.
typedef ZMBeObject *(ZMGroup::*RemoveObjectAt)(int);
typedef void (ZMGroup::*RemoveObjectItself)(ZMBeObject *);

} // namespace

// Binds under the engine name "ZMObject". Classes declared with it as a direct or indirect base
// build on these methods, so a change here reaches far beyond plain objects.
void ZSLManager::RegisterObjectMethods() {
    // A member pointer carries no default arguments, so a default that scripts may rely on has to
    // be written in the text, as in "shared = FALSE". "IsUpToDate" and "IsInterfaceObj" are bound
    // to the local readers above, which take the object as their first parameter; the argument
    // lists leave that object out.
    static const ZSLBinding kMethods[] = {
        ZSLMethodRow<&ZMObject::SetName>("SetName",
                                         {"void", {"char* Name = NODEFAULT", "XBOOL shared = FALSE"}}),
        ZSLMethodRow<&ZMObject::GetAppData>("GetAppData", {"void*", {}}),
        ZSLMethodRow<&ZMObject::SetAppData>("SetAppData", {"void", {"void* iData"}}),
        ZSLMethodRow<&ZMObject::Show>("Show", {"void", {"ZM_OBJECT_SHOWOPTION show = ZMSHOW"}}),
        ZSLMethodRow<&ZMObject::IsHiddenByParent>("IsHiddenByParent", {"BOOL", {}}),
        ZSLMethodRow<&ZMObject::CanBeHide>("CanBeHide", {"int", {}}),
        ZSLMethodRow<&ZMObject::IsVisible>("IsVisible", {"BOOL", {}}),
        ZSLMethodRow<&ZMObject::IsHierarchicallyHide>("IsHierarchicallyHide", {"BOOL", {}}),
        ZSLMethodRow<&ZMObject::GetID>("GetID", {"ZM_ID", {}}),
        ZSLMethodRow<&ZMObject::GetName>("GetName", {"const char*", {}}),
        ZSLMethodRow<&ZMObject::GetObjectFlags>("GetObjectFlags", {"ZMDWORD", {}}),
        ZSLMethodRow<&ZMObject::IsDynamic>("IsDynamic", {"BOOL", {}}),
        ZSLMethodRow<&ZMObject::ModifyObjectFlags>("ModifyObjectFlags",
                                                   {"ZMDWORD", {"ZMDWORD iAdd", "ZMDWORD iRemove"}}),
        ZSLMethodRow<&ZMObject::GetMemoryOccupation>("GetMemoryOccupation", {"int", {}}),
        ZSLMethodRow<&UpToDate>("IsUpToDate", {"XBOOL", {}}),
        ZSLMethodRow<&ZMObject::IsPrivate>("IsPrivate", {"ZMDWORD", {}}),
        ZSLMethodRow<&ZMObject::IsNotToBeSaved>("IsNotToBeSaved", {"ZMDWORD", {}}),
        ZSLMethodRow<&InterfaceObject>("IsInterfaceObj", {"XBOOL", {}}),
        ZSLMethodRow<&ZMObject::ZMGetObject>("ZMGetObject", {"ZMObject*", {"ZM_ID iID"}}),
        ZSLMethodRow<&ZMObject::GetZMObject>("GetZMObject", {"ZMObject*", {"ZM_ID iID"}}),
    };
    ZSLRegisterMethods(*this, "ZMObject", kMethods);
    // Kept apart from the methods because being static is set for a whole table and not row by
    // row. None of these functions works on an object, so their arguments are all that a call
    // passes.
    static const ZSLBinding kStatics[] = {
        ZSLStaticRow<&ClassName>("GetClassName", {"char*", {}}),
        ZSLStaticRow<&ZMObject::GetDependenciesCount>("GetDependenciesCount", {"int", {"int mode"}}),
        ZSLStaticRow<&ZMObject::GetDependencies>("GetDependencies", {"char*", {"int i", "int mode"}}),
        ZSLStaticRow<&ZMObject::Register>("Register", {"void", {}}),
    };
    // The final TRUE declares the rows static, so scripts call them on the class. It goes to the
    // same class name as the methods above, and the two sets together form what "Object" offers.
    ZSLRegisterMethods(*this, "ZMObject", kStatics, TRUE);
}

// Binds what groups, arrays, scenes, levels, meshes, materials and textures share, as all of them
// are declared with "ZMBeObject" as a base. Methods of "Object" are not repeated here, except
// "GetMemoryOccupation", which is bound again through ZMBeObject.
void ZSLManager::RegisterBeObjectMethods() {
    // The table is static, so its rows and the functions in them outlive this call. Script
    // arguments are named by position and type in the texts, which must follow the order of the
    // C++ parameters: "IsObjectUsed" takes the object first and then the class identifier.
    static const ZSLBinding kMethods[] = {
        ZSLMethodRow<&ZMBeObject::ExecuteBehaviors>("ExecuteBehaviors", {"void", {"float iDeltaTime"}}),
        ZSLMethodRow<&ZMBeObject::IsInGroup>("IsInGroup", {"BOOL", {"ZMGroup* iGroup"}}),
        ZSLMethodRow<&ZMBeObject::GetAttributeCount>("GetAttributeCount", {"int", {}}),
        ZSLMethodRow<&ZMBeObject::GetAttributeType>("GetAttributeType", {"int", {"int iPosition"}}),
        ZSLMethodRow<&ZMBeObject::RemoveAllAttributes>("RemoveAllAttributes", {"void", {}}),
        ZSLMethodRow<&ZMBeObject::AddScript>("AddScript", {"ZMERROR", {"ZMObject* iBehavior"}}),
        ZSLMethodRow<RemoveScriptAt(&ZMBeObject::RemoveScript)>("RemoveScript",
                                                                {"ZMObject*", {"int iPosition"}}),
        // "ZM_ID" is a second name of "int" to scripts: the overload by
        // position serves a script's call by identifier too.
        ZSLMethodRow<&ZMBeObject::RemoveAllScripts>("RemoveAllScripts", {"ZMERROR", {}}),
        ZSLMethodRow<&ZMBeObject::GetScript>("GetScript", {"ZMObject*", {"int iPosition"}}),
        ZSLMethodRow<&ZMBeObject::GetScriptCount>("GetScriptCount", {"int", {}}),
        ZSLMethodRow<&ZMBeObject::GetPriority>("GetPriority", {"int", {}}),
        ZSLMethodRow<&ZMBeObject::SetPriority>("SetPriority", {"void", {"int iPriority"}}),
        ZSLMethodRow<&ZMBeObject::GetLastFrameMessageCount>("GetLastFrameMessageCount", {"int", {}}),
        ZSLMethodRow<&ZMBeObject::SetAsWaitingForMessages>("SetAsWaitingForMessages",
                                                           {"void", {"ZMBOOL wait = TRUE"}}),
        ZSLMethodRow<&ZMBeObject::IsWaitingForMessages>("IsWaitingForMessages", {"BOOL", {}}),
        ZSLMethodRow<&ZMBeObject::CallBehaviorCallbackFunction>(
            "CallBehaviorCallbackFunction",
            {"int", {"ZMDWORD Message = NODEFAULT", "ZMGUID* behguid = NULL"}}),
        ZSLMethodRow<&ZMBeObject::GetLastExecutionTime>("GetLastExecutionTime", {"float", {}}),
        ZSLMethodRow<&ZMBeObject::GetClassID>("GetClassID", {"ZM_CLASSID", {}}),
        ZSLMethodRow<&ZMBeObject::GetMemoryOccupation>("GetMemoryOccupation", {"int", {}}),
        ZSLMethodRow<&ZMBeObject::IsObjectUsed>("IsObjectUsed",
                                                {"BOOL", {"ZMObject* iObject", "ZM_CLASSID iClass"}}),
    };
    // The name is the engine's, as declared with the core classes; the script name "BeObject"
    // would not match the key used there.
    ZSLRegisterMethods(*this, "ZMBeObject", kMethods);
}

// Besides the group's own operations, this binds "Show", "CanBeHide", "GetClassID",
// "GetMemoryOccupation" and "IsObjectUsed" again, though a base already offers them. A change to
// one of their signatures therefore has to be made in the base's table as well.
void ZSLManager::RegisterGroupMethods() {
    // "RemoveObject" appears twice and the argument type decides between the rows: an int selects
    // removal by position, which returns an object, and a pointer selects removal of that object,
    // which returns nothing. Keep each conversion paired with its own text, since the two results
    // differ.
    static const ZSLBinding kMethods[] = {
        ZSLMethodRow<&ZMGroup::AddObject>("AddObject", {"ZMERROR", {"ZMBeObject* iObject"}}),
        ZSLMethodRow<&ZMGroup::AddObjectFront>("AddObjectFront", {"ZMERROR", {"ZMBeObject* iObject"}}),
        ZSLMethodRow<&ZMGroup::InsertObjectAt>("InsertObjectAt",
                                               {"ZMERROR", {"ZMBeObject* iObject", "int iPosition"}}),
        ZSLMethodRow<RemoveObjectAt(&ZMGroup::RemoveObject)>("RemoveObject",
                                                             {"ZMBeObject*", {"int iPosition"}}),
        ZSLMethodRow<RemoveObjectItself(&ZMGroup::RemoveObject)>("RemoveObject",
                                                                 {"void", {"ZMBeObject* iObject"}}),
        ZSLMethodRow<&ZMGroup::Clear>("Clear", {"void", {}}),
        ZSLMethodRow<&ZMGroup::MoveObjectUp>("MoveObjectUp", {"void", {"ZMBeObject* iObject"}}),
        ZSLMethodRow<&ZMGroup::MoveObjectDown>("MoveObjectDown", {"void", {"ZMBeObject* iObject"}}),
        ZSLMethodRow<&ZMGroup::GetObject>("GetObject", {"ZMBeObject*", {"int iPosition"}}),
        ZSLMethodRow<&ZMGroup::GetObjectCount>("GetObjectCount", {"int", {}}),
        ZSLMethodRow<&ZMGroup::GetCommonClassID>("GetCommonClassID", {"ZM_CLASSID", {}}),
        ZSLMethodRow<&ZMGroup::CanBeHide>("CanBeHide", {"int", {}}),
        ZSLMethodRow<&ZMGroup::Show>("Show", {"void", {"ZM_OBJECT_SHOWOPTION Show = ZMSHOW"}}),
        ZSLMethodRow<&ZMGroup::GetClassID>("GetClassID", {"ZM_CLASSID", {}}),
        ZSLMethodRow<&ZMGroup::AddToScene>(
            "AddToScene", {"void", {"ZMScene* iScene = NODEFAULT", "BOOL iDependencies = TRUE"}}),
        ZSLMethodRow<&ZMGroup::RemoveFromScene>(
            "RemoveFromScene", {"ZMERROR", {"ZMScene* iScene = NODEFAULT", "BOOL iDependencies = TRUE"}}),
        ZSLMethodRow<&ZMGroup::PostLoad>("PostLoad", {"void", {}}),
        ZSLMethodRow<&ZMGroup::PreDelete>("PreDelete", {"void", {}}),
        ZSLMethodRow<&ZMGroup::CheckPreDeletion>("CheckPreDeletion", {"void", {}}),
        ZSLMethodRow<&ZMGroup::GetMemoryOccupation>("GetMemoryOccupation", {"int", {}}),
        ZSLMethodRow<&ZMGroup::IsObjectUsed>("IsObjectUsed",
                                             {"BOOL", {"ZMObject* iObject", "ZM_CLASSID iClass"}}),
    };
    ZSLRegisterMethods(*this, "ZMGroup", kMethods);
}

// Objects enter and leave a scene through these methods, while "Activate" and "DeActivate" act on
// one given object. "iReset" has no default, so a script must state it each time, whereas
// "dependencies" may be left out and is then TRUE.
void ZSLManager::RegisterSceneMethods() {
    // "ComputeObjectList" returns a reference, so a script looks at the engine's array and not at
    // a list of its own; a later call may change what it sees. The starting camera travels as a
    // plain "ZMObject*", so a script that wants camera methods has to convert the result, for
    // example with the static "Cast" of the camera class.
    static const ZSLBinding kMethods[] = {
        ZSLMethodRow<&ZMScene::AddObjectToScene>(
            "AddObjectToScene",
            {"void", {"ZMSceneObject* object = NODEFAULT", "ZMBOOL dependencies = TRUE"}}),
        ZSLMethodRow<&ZMScene::RemoveObjectFromScene>(
            "RemoveObjectFromScene",
            {"void", {"ZMSceneObject* object = NODEFAULT", "ZMBOOL dependencies = TRUE"}}),
        ZSLMethodRow<&ZMScene::IsObjectHere>("IsObjectHere", {"BOOL", {"ZMObject* iObject"}}),
        ZSLMethodRow<&ZMScene::BeginAddSequence>("BeginAddSequence", {"void", {"BOOL iBegin"}}),
        ZSLMethodRow<&ZMScene::BeginRemoveSequence>("BeginRemoveSequence", {"void", {"BOOL iBegin"}}),
        ZSLMethodRow<&ZMScene::GetObjectCount>("GetObjectCount", {"int", {}}),
        ZSLMethodRow<&ZMScene::ComputeObjectList>(
            "ComputeObjectList",
            {"const XObjectPointerArray&", {"ZM_CLASSID cid = NODEFAULT", "ZMBOOL derived = TRUE"}}),
        ZSLMethodRow<&ZMScene::Activate>("Activate", {"ZMERROR", {"ZMSceneObject* iObject", "BOOL iReset"}}),
        ZSLMethodRow<&ZMScene::DeActivate>("DeActivate", {"ZMERROR", {"ZMSceneObject* iObject"}}),
        ZSLMethodRow<&ZMScene::IsObjectActive>("IsObjectActive", {"BOOL", {"ZMObject* iObject"}}),
        ZSLMethodRow<&ZMScene::SetStartingCamera>("SetStartingCamera", {"ZMERROR", {"ZMObject* iCamera"}}),
        ZSLMethodRow<&ZMScene::GetStartingCamera>("GetStartingCamera", {"ZMObject*", {}}),
    };
    ZSLRegisterMethods(*this, "ZMScene", kMethods);
}
