// The script blocks: attach, call, execute, activate and deactivate scripts
// and the scripts of objects.

#include "blocks/narratives/Narratives_internal.h"

#include "engine/behavior/ZMBehaviorManager.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMScene.h"

#include <algorithm>
#include <vector>

namespace Narratives {

namespace {

// Runs scripts in two ways: through the current scene, which is told to activate or deactivate
// them, or directly, where CallScript executes the script itself before it returns. InputScript
// filters the script inputs for all the blocks that read them, and ActivateScript is the common
// path for attaching, executing and activating. CallScript keeps a list of running callers, shared
// by all Call Script blocks, to refuse recursive calls. Blocks with a variable number of script
// inputs have a callback that gives edited parameters the script type.
constexpr ZMDWORD kEveryMessage = 0xFFFFFFFF;

// Null for an empty input and also for a behavior that is not of the script type, so callers need
// one check for both.
ZMBehavior *InputScript(ZMBehavior *iBehavior, int iInput) {
    ZMBehavior *script = ZMAsBehavior(iBehavior->GetInputParameterObject(iInput));
    return script && script->GetType() == ZMBEHAVIORTYPE_SCRIPT ? script : nullptr;
}

// Checks the class before the cast; callers treat null as a missing object.
ZMBeObject *AsBeObject(ZMObject *iObject) {
    return ZMIsChildClassOf(iObject, ZMCID_BEOBJECT) ? static_cast<ZMBeObject *>(iObject) : nullptr;
}

// Activates the script in the current scene, then its owner when asked.
void ActivateScript(const ZMBehaviorContext &iContext, ZMBehavior *iScript, BOOL iReset, BOOL iAwake) {
    // The two steps are independent: without a current scene the script is not activated, but the
    // owner is still awakened when asked.
    if (ZMScene *scene = CurrentScene(iContext))
        scene->Activate(iScript, iReset);
    if (iAwake)
        AwakeOwner(iContext, iScript->GetOwner());
}

// Input parameters from iFirst on that are not scripts become scripts.
void RetypeToScripts(ZMBehavior *iBehavior, int iFirst) {
    // Inputs before iFirst keep their type. With iFirst 1 and inputs of type bool, float and
    // script, only the float is changed.
    for (int i = iFirst; i < iBehavior->GetInputParameterCount(); ++i)
        if (!IsInputOfType(iBehavior, i, GUID_SCRIPT))
            iBehavior->GetInputParameter(i)->SetGUID(GUID_SCRIPT);
}

// ---------------------------------------------------------------------------
// Attach Script

int AttachScript(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    PassThrough(behavior);
    ZMBeObject *target = AsBeObject(behavior->GetTarget());
    ZMBehavior *script = InputScript(behavior, 1);
    if (!target || !script)
        return ZMBR_PARAMETERERROR;
    XObjectPointerArray originals;
    originals.PushBack(script);
    const BOOL dynamic = InputValue<BOOL>(behavior, 0, TRUE);
    // The IDs are kept in an array of their own, since the failure path below needs them again to
    // destroy what was copied.
    XArray<ZM_ID> copies =
        iContext.Context->CopyObjects(originals, nullptr, dynamic ? ZM_CREATION_DYNAMIC : 0);
    ZMBehavior *copy = copies.Size() > 0 ? ZMAsBehavior(iContext.Context->GetObject(copies[0])) : nullptr;
    behavior->SetOutputParameterObject(0, copy);
    // The copy may already have an owner; it is taken off that owner's scripts before the target
    // receives it, so that it is not listed under two objects.
    if (copy)
        if (ZMBeObject *owner = AsBeObject(copy->GetOwner()))
            owner->RemoveScript(copy->GetID());
    // Covers a missing copy and a refused AddScript. All the copied objects are destroyed, and the
    // output, set above, is cleared so that it does not refer to a destroyed script.
    if (!copy || target->AddScript(copy) != ZMERR_OK) {
        iContext.Context->DestroyObjects(copies.Begin(), copies.Size());
        behavior->SetOutputParameterObject(0, nullptr);
        return ZMBR_TARGETERROR;
    }
    // Reached only once the script belongs to the target, since ActivateScript looks up the owner
    // in order to awaken it.
    if (InputValue<BOOL>(behavior, 2, TRUE))
        ActivateScript(iContext, copy, InputValue<BOOL>(behavior, 3, TRUE), TRUE);
    return ZMBR_OK;
}

// ---------------------------------------------------------------------------
// Call Script

// The scripts whose Call Script is running, innermost last: a call of one
// of them would recurse.
std::vector<ZMBehavior *> &Callers() {
    // A static local, so the one list outlives single calls and is seen by nested Call Script
    // blocks.
    static std::vector<ZMBehavior *> callers;
    return callers;
}

// Keeps the caller listed for the length of a call, whichever way it ends.
class CallerEntry {
public:
    explicit CallerEntry(ZMBehavior *iCaller) { Callers().push_back(iCaller); }
    // Removes the last entry without looking at it. This is right because nested calls end in the
    // reverse order of their start.
    ~CallerEntry() { Callers().pop_back(); }
    // A copied entry would remove a second caller in its destructor, so copying is ruled out.
    CallerEntry(const CallerEntry &) = delete;
    CallerEntry &operator=(const CallerEntry &) = delete;
};

// Repeats the script within one call, each time with the same DeltaTime, until it is inactive,
// reports an infinite loop or exceeds the limit. It is left inactive in all three cases.
void RunToCompletion(const ZMBehaviorContext &iContext, ZMBehavior *iScript) {
    ZMBehaviorManager *manager = iContext.Context->GetBehaviorManager();
    const int limit = manager ? manager->GetMaxIteration() : ZM_DEFAULT_MAXITERATION;
    for (int count = 0;; ++count) {
        // The test comes before the execution, so the script runs at most limit + 1 times: with a
        // limit of 2 it is executed for counts 0, 1 and 2, and count 3 prints the message and
        // stops.
        if (count > limit) {
            iContext.Context->OutputToConsoleExBeep("Execute Script : Script %s Executed too much times",
                                                    iScript->GetName() ? iScript->GetName() : "");
            break;
        }
        if (iScript->Execute(iContext.DeltaTime) == ZMBR_INFINITELOOP || !iScript->IsActive())
            break;
    }
    iScript->Activate(FALSE);
}

int CallScript(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    // Entered before the search below, so a script that calls itself is found as well. The entry
    // needs a name: an unnamed temporary would be destroyed at the end of this line.
    const CallerEntry caller(behavior->GetOwnerScript());
    ZMBehavior *script = InputScript(behavior, 1);
    const std::vector<ZMBehavior *> &callers = Callers();
    // If A calls B and B then calls A, the list is {A, B} at the second call; A is found and the
    // call is refused. A longer cycle is caught in the same way, because the outer callers are
    // still listed.
    if (!script || std::find(callers.begin(), callers.end(), script) != callers.end()) {
        PassThrough(behavior);
        return ZMBR_PARAMETERERROR;
    }
    // Has to come before the activation below, because it also switches the script off.
    if (InputValue<BOOL>(behavior, 0, FALSE))
        script->Activate(FALSE, TRUE);
    script->Activate(TRUE);
    if (InputValue<BOOL>(behavior, 2, TRUE)) {
        RunToCompletion(iContext, script);
    } else {
        // A single pass: the script is switched off afterwards even if it has not finished.
        script->Execute(iContext.DeltaTime);
        script->Activate(FALSE);
    }
    PassThrough(behavior);
    return ZMBR_OK;
}

// ---------------------------------------------------------------------------
// Execute Script

int ExecuteScript(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    ZMBehavior *script = InputScript(behavior, 1);
    // Start of a run that can last several frames. The input is cleared, so later calls skip this
    // part and only poll the script; the output stays off until the script is done.
    if (behavior->IsInputActive(0)) {
        behavior->ActivateInput(0, FALSE);
        behavior->ActivateOutput(0, FALSE);
        if (script) {
            ActivateScript(iContext, script, InputValue<BOOL>(behavior, 0, FALSE),
                           LocalValue<BOOL>(behavior, 0, TRUE));
            return ZMBR_ACTIVATENEXTFRAME;
        }
    }
    // The scene was asked to run the script; this block only waits for it. Without a script the
    // wait is skipped and the output is activated at once.
    if (script && script->IsActive())
        return ZMBR_ACTIVATENEXTFRAME;
    behavior->ActivateOutput(0);
    return ZMBR_OK;
}

// ---------------------------------------------------------------------------
// Deactivate Script, Deactivate Object

int DeactivateScript(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    PassThrough(behavior);
    ZMScene *scene = CurrentScene(iContext);
    // The scene is part of the loop condition, so nothing happens without one. Inputs that hold no
    // script are skipped and do not end the loop.
    for (int i = 0; scene && i < behavior->GetInputParameterCount(); ++i)
        if (ZMBehavior *script = InputScript(behavior, i))
            scene->DeActivate(script);
    return ZMBR_OK;
}

// Registered for every message, so the function has to pick out the edit itself.
int RetypeAllToScripts(const ZMBehaviorContext &iContext) {
    if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED)
        RetypeToScripts(iContext.Behavior, 0);
    return ZMBR_OK;
}

int DeactivateObject(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    PassThrough(behavior);
    ZMBeObject *object = AsBeObject(behavior->GetInputParameterObject(0));
    if (!object)
        return ZMBR_PARAMETERERROR;
    // A missing scene is not an error, whereas a missing object is.
    if (ZMScene *scene = CurrentScene(iContext))
        scene->DeActivate(object);
    return ZMBR_OK;
}

// ---------------------------------------------------------------------------
// Activate Script, Activate Object

int ActivateScriptBlock(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    PassThrough(behavior);
    const BOOL awake = LocalValue<BOOL>(behavior, 0, TRUE);
    // The type of input 0 tells the layouts apart: bool, script, script is the list form, while
    // script, bool is the single form handled further down.
    if (IsInputOfType(behavior, 0, GUID_BOOL)) {
        const BOOL reset = InputValue<BOOL>(behavior, 0, TRUE);
        // Empty script inputs are passed over here, while the single form below returns an error
        // for one.
        for (int i = 1; i < behavior->GetInputParameterCount(); ++i)
            if (ZMBehavior *script = InputScript(behavior, i))
                ActivateScript(iContext, script, reset, awake);
        return ZMBR_OK;
    }
    // The older layout: the script first, its reset flag second.
    ZMBehavior *script = InputScript(behavior, 0);
    if (!script)
        return ZMBR_PARAMETERERROR;
    ActivateScript(iContext, script, InputValue<BOOL>(behavior, 1, TRUE), awake);
    return ZMBR_OK;
}

// Starts at input 1, so the reset flag keeps its bool type, by which ActivateScriptBlock
// recognizes this layout.
int RetypeFollowingToScripts(const ZMBehaviorContext &iContext) {
    if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED)
        RetypeToScripts(iContext.Behavior, 1);
    return ZMBR_OK;
}

int ActivateObject(const ZMBehaviorContext &iContext) {
    ZMBehavior *behavior = iContext.Behavior;
    PassThrough(behavior);
    ZMBeObject *object = AsBeObject(behavior->GetInputParameterObject(0));
    if (!object)
        return ZMBR_PARAMETERERROR;
    ZMScene *scene = CurrentScene(iContext);
    if (!scene)
        return ZMBR_OK;
    // The object and its scripts have separate reset flags, inputs 1 and 3; the second is read
    // only when input 2 asks for the scripts.
    scene->Activate(object, InputValue<BOOL>(behavior, 1, FALSE));
    if (InputValue<BOOL>(behavior, 2, FALSE)) {
        const BOOL reset = InputValue<BOOL>(behavior, 3, FALSE);
        // The scripts go to the scene directly and not through ActivateScript, so AwakeOwner is
        // not called; their object was activated just above.
        for (int i = 0; i < object->GetScriptCount(); ++i)
            if (ZMBehavior *script = ZMAsBehavior(object->GetScript(i)))
                scene->Activate(script, reset);
    }
    return ZMBR_OK;
}

} // namespace

// The order fixes the indices in AttachScript: 0 for Dynamic?, 1 for Script, 2 for Activate? and 3
// for Reset?.
ZMERROR CreateAttachScriptProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Attach Script");
    prototype->DeclareInParameter("Dynamic?", GUID_BOOL, "TRUE");
    prototype->DeclareInParameter("Script", GUID_SCRIPT);
    prototype->DeclareInParameter("Activate?", GUID_BOOL, "TRUE");
    prototype->DeclareInParameter("Reset?", GUID_BOOL, "TRUE");
    prototype->DeclareOutParameter("Created Script", GUID_SCRIPT);
    prototype->SetBehaviorFlags(ZMBEHAVIOR_TARGETABLE);
    prototype->SetFunction(AttachScript);
    *oPrototype = prototype;
    return ZMERR_OK;
}

ZMERROR CreateCallScriptProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Call Script");
    prototype->DeclareInParameter("Reset ?", GUID_BOOL, "FALSE");
    prototype->DeclareInParameter("Script", GUID_SCRIPT);
    prototype->DeclareInParameter("Wait For Completion?", GUID_BOOL, "FALSE");
    prototype->SetFunction(CallScript);
    *oPrototype = prototype;
    return ZMERR_OK;
}

// Awake Object is a setting and not an input, so ExecuteScript reads it with LocalValue at index
// 0, apart from input 0, the reset flag.
ZMERROR CreateExecuteScriptProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Execute Script");
    prototype->DeclareInParameter("Reset ?", GUID_BOOL, "FALSE");
    prototype->DeclareInParameter("Script", GUID_SCRIPT);
    prototype->DeclareSetting("Awake Object", GUID_BOOL, "TRUE");
    prototype->SetFunction(ExecuteScript);
    *oPrototype = prototype;
    return ZMERR_OK;
}

ZMERROR CreateDeactivateScriptProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Deactivate Script");
    prototype->DeclareInParameter("Script", GUID_SCRIPT);
    prototype->SetBehaviorFlags(0x4000200);
    prototype->SetFunction(DeactivateScript);
    prototype->SetCallbackFunction(RetypeAllToScripts, kEveryMessage);
    *oPrototype = prototype;
    return ZMERR_OK;
}

ZMERROR CreateDeactivateObjectProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Deactivate Object");
    prototype->DeclareInParameter("Object", GUID_BEOBJECT);
    prototype->SetFunction(DeactivateObject);
    *oPrototype = prototype;
    return ZMERR_OK;
}

// The bool has to stay first and the scripts after it, since both ActivateScriptBlock and its
// callback depend on that order.
ZMERROR CreateActivateScriptProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Activate Script");
    prototype->DeclareInParameter("Reset ?", GUID_BOOL, "TRUE");
    prototype->DeclareInParameter("Script", GUID_SCRIPT);
    prototype->DeclareSetting("Awake Object", GUID_BOOL, "TRUE");
    prototype->SetBehaviorFlags(0x4000200);
    prototype->SetFunction(ActivateScriptBlock);
    prototype->SetCallbackFunction(RetypeFollowingToScripts, kEveryMessage);
    *oPrototype = prototype;
    return ZMERR_OK;
}

ZMERROR CreateActivateObjectProto(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = NewPrototype("Activate Object");
    prototype->DeclareInParameter("Object", GUID_BEOBJECT);
    prototype->DeclareInParameter("Reset ?", GUID_BOOL, "FALSE");
    prototype->DeclareInParameter("Activate All Scripts", GUID_BOOL, "FALSE");
    prototype->DeclareInParameter("Reset Scripts", GUID_BOOL, "FALSE");
    prototype->SetFunction(ActivateObject);
    *oPrototype = prototype;
    return ZMERR_OK;
}

} // namespace Narratives
