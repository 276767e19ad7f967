#pragma once
// A behavior: the unit of logic applied to behavioral objects. It is a
// building block (a library's function), a graph (sub-behaviors, the links
// between their trigger pins, parameter operations) or a script (a
// top-level graph of an object). Every behavior has trigger inputs and
// outputs, input, output and local parameters.
//
// The pins, sub-behaviors, links and operations are context objects: the
// behavior holds pointers to them, and the ids of its owner, its parent
// graph and its target parameter.

#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMSceneObject.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XSArray.h"

class ZMBehaviorIO;
class ZMBehaviorLink;
struct ZMLoadedGraphMarks;
class ZMBehaviorPrototype;
class ZMParameter;
class ZMParameterIn;
class ZMParameterLocal;
class ZMParameterOperation;
class ZMParameterOut;

// The behavior's own flag word (not its object flags).
enum ZMBEHAVIOR_FLAGS : ZMDWORD {
    ZMBEHAVIOR_ACTIVE = 0x1,
    ZMBEHAVIOR_SCRIPT = 0x2,
    ZMBEHAVIOR_USEFUNCTION = 0x8,
    ZMBEHAVIOR_INPUTSACTIVATED = 0x10,
    ZMBEHAVIOR_WAITSFORMESSAGE = 0x40,
    ZMBEHAVIOR_TOPMOST = 0x4000,
    ZMBEHAVIOR_BUILDINGBLOCK = 0x8000,
    ZMBEHAVIOR_TARGETABLE = 0x40000,
    ZMBEHAVIOR_INHEAP = 0x100000,
    ZMBEHAVIOR_EXECUTEDTHISFRAME = 0x200000,
    ZMBEHAVIOR_DEACTIVATENEXTFRAME = 0x400000,
    ZMBEHAVIOR_RESETNEXTFRAME = 0x800000,
    ZMBEHAVIOR_ACTIVATENEXTFRAME = 0x10000000,
    ZMBEHAVIOR_EXCLUDEFROMCOPY = 0x20000000,
    ZMBEHAVIOR_WASRESET = 0x80000000,
};

enum ZMBEHAVIOR_TYPE {
    ZMBEHAVIORTYPE_BUILDINGBLOCK = 0,
    ZMBEHAVIORTYPE_SCRIPT = 1,
    ZMBEHAVIORTYPE_GRAPH = 4,
};

// Callback messages a building block's callback receives (when the
// message's bit is in its mask).
enum ZMBEHAVIOR_CALLBACKMESSAGE : ZMDWORD {
    ZMBEHAVIOR_CALLBACK_EXECUTION = 0,
    ZMBEHAVIOR_CALLBACK_PRESAVE = 1,
    ZMBEHAVIOR_CALLBACK_DELETE = 2,
    ZMBEHAVIOR_CALLBACK_ATTACH = 3,
    ZMBEHAVIOR_CALLBACK_DETACH = 4,
    ZMBEHAVIOR_CALLBACK_PAUSE = 5,
    ZMBEHAVIOR_CALLBACK_RESUME = 6,
    ZMBEHAVIOR_CALLBACK_CREATE = 7,
    ZMBEHAVIOR_CALLBACK_RESET = 9,
    ZMBEHAVIOR_CALLBACK_POSTSAVE = 10,
    ZMBEHAVIOR_CALLBACK_LOAD = 11,
    ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED = 12,
    ZMBEHAVIOR_CALLBACK_SETTINGSEDITED = 13,
    ZMBEHAVIOR_CALLBACK_READSTATE = 14,
    ZMBEHAVIOR_CALLBACK_NEWSCENE = 15,
    ZMBEHAVIOR_CALLBACK_ACTIVATESCRIPT = 16,
    ZMBEHAVIOR_CALLBACK_DEACTIVATESCRIPT = 17,
    ZMBEHAVIOR_CALLBACK_RESETINBREAK = 18,
};

// What a building block's function returns. Any result with bit 0 set
// keeps the behavior active.
enum ZMBEHAVIOR_RETURN {
    ZMBR_OK = 0,
    ZMBR_ACTIVATENEXTFRAME = 1,
    // The host is called back, then the function again.
    ZMBR_BREAK = 10,
    ZMBR_GENERICERROR = 0xA000,
    ZMBR_MISSINGOBJECT = 0xA002,
    ZMBR_TARGETERROR = 0xA004,
    ZMBR_PARAMETERERROR = 0xA008,
};

// What a graph's execution returns when it stopped at the iteration limit.
constexpr int ZMBR_INFINITELOOP = 8;
// The most ancestors a graph taking sub-behaviors may have: deeper parent
// chains are taken for loops, and a loaded graph deeper than that is made a
// top-level graph of its own.
constexpr int ZM_BEHAVIOR_DEEPESTGRAPH = 4096;

// A building block's execution or callback function.
typedef int (*ZMBEHAVIORFCT)(const ZMBehaviorContext &iContext);

// What a building block runs.
struct ZMBehaviorBlockData {
    ZMGUID m_PrototypeGuid;
    ZMBEHAVIORFCT m_Function = nullptr;
    ZMBEHAVIORFCT m_Callback = nullptr;
    // Bits of the messages that reach the callback; -1 lets all through.
    ZMDWORD m_CallbackMask = 0;
    ZMDWORD m_CallbackArgument = 0;
    ZMDWORD m_Version = 0;
    // The function's latest result, given again when it throws.
    int m_LastResult = 0;
};

// What a graph holds.
struct ZMBehaviorGraphData {
    XSArray<ZMParameterOperation *> m_Operations;
    // Highest priority first.
    XSArray<ZMBehavior *> m_SubBehaviors;
    XSArray<ZMBehaviorLink *> m_Links;
    // Links whose delay is counting down.
    XArray<ZMBehaviorLink *> m_ActiveLinks;
    // The run queue of the current execution step.
    XArray<ZMBehavior *> m_PriorityHeap;
};

class ZMBehavior : public ZMSceneObject {
public:
    // The object typed as this class when it is one or derives from it, else null.
    static ZMBehavior *Cast(ZMObject *iO) {
        return ZMIsChildClassOf(iO, ZMCID_BEHAVIOR) ? static_cast<ZMBehavior *>(iO) : nullptr;
    }
    explicit ZMBehavior(ZMContext *iContext = nullptr, const char *iName = nullptr);
    // Releases the interface chunk and the block and graph data; the pins,
    // sub-behaviors, links and operations are context objects.
    ~ZMBehavior() override;

    ZM_DECLARE_CLASS(ZMBehavior)
    // Behaviors offer no dependency options.
    static const char *GetDependencies(int, int) { return nullptr; }
    static int GetDependenciesCount(int) { return 0; }

    // Adds the pins, sub-behaviors, links, operations and target parameter
    // to the file being saved.
    void PreSave(ZMFile *iFile, ZMDWORD iFlags) override;
    // With a file the whole behavior; without one only the states the flags
    // ask for (sub-behaviors 0x100, locals 0x20000).
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    // Reads the current layout and the two before it; ZMERR_INVALIDPARAMETER without a chunk.
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    // A loaded script or top-level graph wires its pins, sub-behaviors and
    // operations to itself, all the way down.
    void PostLoad() override;
    int GetMemoryOccupation() override;
    // The source's data, arrays and interface chunk; the references are the
    // source's until RemapDependencies turns them to the copies.
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;
    // An owner that was not copied is dropped, with the scenes.
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override;
    // A script leaves its owner's scripts, any other behavior its parent's
    // sub-behaviors (unless that one goes too).
    void PreDelete() override;
    // Deletion takes the pins, sub-behaviors, links and operations along,
    // after the block was told it is being detached and deleted.
    ZMERROR PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller = TRUE) override;
    BOOL IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) override;

    // Flags and kind.
    ZMDWORD GetFlags() const { return m_Flags; }
    void SetFlags(ZMDWORD iFlags) { m_Flags = iFlags; }
    ZMDWORD ModifyFlags(ZMDWORD iAdd, ZMDWORD iRemove);
    BOOL IsActive() const { return (m_Flags & ZMBEHAVIOR_ACTIVE) != 0; }
    ZMBEHAVIOR_TYPE GetType() const;
    // Only ZMBEHAVIORTYPE_SCRIPT changes anything.
    void SetType(ZMBEHAVIOR_TYPE iType);
    BOOL IsUsingFunction() const { return (m_Flags & ZMBEHAVIOR_USEFUNCTION) != 0; }
    BOOL IsTargetable() const { return (m_Flags & ZMBEHAVIOR_TARGETABLE) != 0; }
    BOOL HasTargetParameter() const { return m_TargetParameter != 0; }
    ZM_CLASSID GetCompatibleClassID() const { return m_CompatibleClassID; }
    void SetCompatibleClassID(ZM_CLASSID iClass) { m_CompatibleClassID = iClass; }
    int GetPriority() const { return m_Priority; }
    // The parent graph, or the owner of a script, re-sorts after the change.
    void SetPriority(int iPriority);
    float GetLastExecutionTime() const { return m_LastExecutionTime; }

    // Owner and parent.
    ZMObject *GetOwner() const;
    ZMBehavior *GetParent() const;
    // Null leaves the parent as it is.
    void SetParent(ZMBehavior *iParent);
    // The top of the parent chain when it is a script, else null.
    ZMBehavior *GetOwnerScript() const;
    // Always for a level's behavior; else whether the owner is in the scene
    // and the top of the parent chain is active there. FALSE without owner.
    BOOL IsActiveInScene(ZMScene *iScene) const;
    // With callbacks the block is told "Detach" and "Attach" and may refuse
    // either; the locals learn the owner again and every sub-behavior gets
    // the same owner. On a refusal everything keeps its previous owner.
    ZMERROR SetOwner(ZMObject *iOwner, BOOL iCallbacks = TRUE);

    ZMStateChunk *GetInterfaceChunk() const { return m_InterfaceChunk; }
    // Releases the previous chunk.
    void SetInterfaceChunk(ZMStateChunk *iChunk);

    // Block data; without it these do nothing and read null, 0 or the zero GUID.
    void SetFunction(ZMBEHAVIORFCT iFunction);
    ZMBEHAVIORFCT GetFunction() const;
    void SetCallbackFunction(ZMBEHAVIORFCT iCallback);
    void SetPrototypeGuid(ZMGUID iGuid);
    ZMGUID GetPrototypeGuid() const;
    ZMDWORD GetVersion() const;
    void SetVersion(ZMDWORD iVersion);
    ZMBehaviorPrototype *GetPrototype() const;
    // "" for a prototype without a name, null without prototype.
    const char *GetPrototypeName() const;
    ZMBehaviorBlockData *GetBlockData() const { return m_BlockData; }
    ZMBehaviorGraphData *GetGraphData() const { return m_GraphData; }

    // Trigger pins. Positions are 0-based; an invalid one gives null or -1.
    int GetInputCount() const { return m_Inputs.Size(); }
    int GetOutputCount() const { return m_Outputs.Size(); }
    ZMBehaviorIO *GetInput(int iPos) const;
    ZMBehaviorIO *GetOutput(int iPos) const;
    int GetInputPosition(ZMBehaviorIO *iIO) const;
    int GetOutputPosition(ZMBehaviorIO *iIO) const;
    ZMBehaviorIO *ReplaceInput(int iPos, ZMBehaviorIO *iIO);
    ZMBehaviorIO *ReplaceOutput(int iPos, ZMBehaviorIO *iIO);
    // Only an IO of the matching kind, which this behavior then owns.
    ZMERROR InsertInput(int iPos, ZMBehaviorIO *iIO);
    ZMERROR InsertOutput(int iPos, ZMBehaviorIO *iIO);
    // Taken out, not destroyed.
    ZMBehaviorIO *RemoveInput(int iPos);
    ZMBehaviorIO *RemoveOutput(int iPos);
    // Taken out and destroyed.
    ZMERROR DeleteInput(int iPos);
    ZMERROR DeleteOutput(int iPos);
    ZMBehaviorIO *CreateInput(const char *iName);
    ZMBehaviorIO *CreateOutput(const char *iName);
    // The new position, -1 on failure.
    int AddInput(const char *iName);
    int AddOutput(const char *iName);
    // Sets or clears the input's active bit; a graph also notes that its
    // inputs were activated, whatever the position.
    ZMBehaviorIO *ActivateInput(int iPos, BOOL iActive = TRUE);

    // Parameters.
    int GetInputParameterCount() const { return m_InputParameters.Size(); }
    int GetOutputParameterCount() const { return m_OutputParameters.Size(); }
    int GetLocalParameterCount() const { return m_LocalParameters.Size(); }
    ZMParameterIn *GetInputParameter(int iPos) const;
    ZMParameterOut *GetOutputParameter(int iPos) const;
    ZMParameterLocal *GetLocalParameter(int iPos) const;
    int GetInputParameterPosition(ZMParameterIn *iParameter) const;
    int GetOutputParameterPosition(ZMParameterOut *iParameter) const;
    int GetLocalParameterPosition(ZMParameterLocal *iParameter) const;
    // Null elements are refused (null comes back).
    ZMParameterIn *ReplaceInputParameter(int iPos, ZMParameterIn *iParameter);
    ZMParameterOut *ReplaceOutputParameter(int iPos, ZMParameterOut *iParameter);
    // Appends and owns; null is ignored.
    void AddInputParameter(ZMParameterIn *iParameter);
    void AddOutputParameter(ZMParameterOut *iParameter);
    void AddLocalParameter(ZMParameterLocal *iParameter);
    // Plain appends, the owner left as it is: 0, -1 for null.
    ZMERROR AddInputParameter(ZMParameterIn *iParameter, BOOL iSetOwner);
    ZMERROR AddOutputParameter(ZMParameterOut *iParameter, BOOL iSetOwner);
    // A position equal to the count appends; the element is then owned.
    ZMERROR InsertInputParameter(int iPos, ZMParameterIn *iParameter);
    ZMERROR InsertOutputParameter(int iPos, ZMParameterOut *iParameter);
    ZMERROR InsertLocalParameter(int iPos, ZMParameterLocal *iParameter);
    ZMParameterIn *RemoveInputParameter(int iPos);
    ZMParameterOut *RemoveOutputParameter(int iPos);
    ZMParameterLocal *RemoveLocalParameter(int iPos);
    // Created through the context and appended; null on failure.
    ZMParameterIn *CreateInputParameter(const char *iName, ZMGUID iType);
    ZMParameterOut *CreateOutputParameter(const char *iName, ZMGUID iType);
    ZMParameterLocal *CreateLocalParameter(const char *iName, ZMGUID iType);
    ZMParameterIn *CreateInputParameterByType(const char *iName, int iType);
    ZMParameterOut *CreateOutputParameterByType(const char *iName, int iType);
    ZMParameterLocal *CreateLocalParameterByType(const char *iName, int iType);
    // Created and inserted; null on failure.
    ZMParameterIn *InsertInputParameter(int iPos, const char *iName, int iType);
    ZMParameterOut *InsertOutputParameter(int iPos, const char *iName, int iType);
    ZMParameterLocal *InsertLocalParameter(int iPos, const char *iName, int iType);
    ZMParameterIn *EnableInputParameter(int iPos, BOOL iEnable);
    ZMParameterOut *EnableOutputParameter(int iPos, BOOL iEnable);
    BOOL IsInputParameterEnabled(int iPos) const;
    BOOL IsOutputParameterEnabled(int iPos) const;
    BOOL IsLocalParameterSetting(int iPos) const;

    // Target parameter: an input named "Target" naming the object the
    // behavior acts on instead of its owner.
    ZMERROR SetAsTargetable(BOOL iOn);
    ZMERROR UseTarget(BOOL iOn);
    ZMParameterIn *GetTargetParameter() const;
    ZMParameterIn *RemoveTargetParameter();
    ZMParameterIn *ReplaceTargetParameter(ZMParameterIn *iParameter);
    // The owner without a target parameter; else the target object when it
    // is of the parameter type's class.
    ZMObject *GetTarget() const;

    // Graph structure; -1 or null without graph data.
    ZMERROR UseGraph();
    ZMERROR UseFunction();
    ZMERROR AddSubBehavior(ZMBehavior *iSub);
    ZMBehavior *RemoveSubBehavior(int iPos);
    ZMBehavior *RemoveSubBehavior(ZMBehavior *iSub);
    int GetSubBehaviorCount() const;
    ZMBehavior *GetSubBehavior(int iPos) const;
    ZMERROR AddSubBehaviorLink(ZMBehaviorLink *iLink);
    ZMBehaviorLink *RemoveSubBehaviorLink(ZMBehaviorLink *iLink);
    ZMBehaviorLink *RemoveSubBehaviorLink(int iPos);
    int GetSubBehaviorLinkCount() const;
    ZMBehaviorLink *GetSubBehaviorLink(int iPos) const;
    ZMERROR AddParameterOperation(ZMParameterOperation *iOperation);
    ZMParameterOperation *RemoveParameterOperation(int iPos);
    // Also clears the operation's owner.
    ZMParameterOperation *RemoveParameterOperation(ZMParameterOperation *iOperation);
    int GetParameterOperationCount() const;
    // After a file load: an operation listed by this graph but owned by
    // another behavior leaves the graphs above and belongs to this one.
    void FixParameterOperationOwners();
    // Before anything walks the graphs of a load down (owners, post-loads),
    // makes their sub-behavior lists a forest no deeper than graphs may
    // nest: an entry naming a behavior met already (a loop, or a second
    // listing) is dropped, and a graph nested too deep becomes a top-level
    // graph. Each change is written to the console.
    static void RepairLoadedGraphs(const XArray<ZMBehavior *> &iLoaded);
    ZMParameterOperation *GetParameterOperation(int iPos) const;
    // Stable: equal priorities keep their order.
    void SortSubs();
    // Frames an activation needs to travel along links from this behavior
    // to iTarget; 1000 when no path leads there.
    int GetMinimalActivationDelay(ZMBehavior *iTarget);

    // Reset and activation.
    void Activate(BOOL iActive = TRUE, BOOL iReset = FALSE);
    void Reset();

    // The block's callback with the message, when its mask lets it through;
    // 0 otherwise, and when the callback throws (which is reported).
    int CallCallbackFunction(ZMDWORD iMessage);
    // A graph calls it on every sub-behavior and gives the last non-negative
    // result (-1 for none); a block of another prototype than a given GUID,
    // or without block data, gives -1.
    int CallSubBehaviorsCallbackFunction(ZMDWORD iMessage, const ZMGUID *iPrototype = nullptr);
    int NotifyEdition() { return CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED); }
    int NotifySettingsEdition() { return CallCallbackFunction(ZMBEHAVIOR_CALLBACK_SETTINGSEDITED); }
    // On the console with a beep: the behavior's name, "=>" the label and
    // "(what)", and on further lines its script and the script's owner.
    void ReportError(const char *iLabel, const char *iWhat, BOOL iWithOwner, BOOL iWithScript);
    void ReportCallbackError(const char *iLabel, ZMDWORD iMessage, BOOL iWithOwner, BOOL iWithScript);

    // Building from a prototype (see ZMBehaviorPrototype.h).
    ZMERROR InitFunctionsFromPrototype(ZMBehaviorPrototype *iPrototype);
    // Names, flags, functions, version and pins from the prototype, then
    // the block is told it was created.
    ZMERROR InitFromPrototype(ZMBehaviorPrototype *iPrototype);
    // 0 also when no prototype is registered for the GUID.
    ZMERROR InitFromGuid(ZMGUID iGuid);
    ZMERROR ReinitFunctionsFromPrototype();
    // The default the input's prototype declares for it, written into iDestination.
    static void SetInputParameterDefaultValue(ZMParameterIn *iInput, ZMParameter *iDestination);

    // Parameters as building blocks read and write them; an invalid
    // position gives -1 or null.
    ZMERROR GetInputParameterValue(int iPos, void *oBuffer);
    void *GetInputParameterReadDataPtr(int iPos);
    ZMObject *GetInputParameterObject(int iPos);
    ZMERROR SetOutputParameterValue(int iPos, const void *iBuffer, int iSize = 0);
    ZMERROR GetOutputParameterValue(int iPos, void *oBuffer);
    void *GetOutputParameterWriteDataPtr(int iPos);
    ZMERROR SetOutputParameterObject(int iPos, ZMObject *iObject);
    ZMObject *GetOutputParameterObject(int iPos);
    ZMERROR SetLocalParameterValue(int iPos, const void *iBuffer, int iSize = 0);
    ZMERROR GetLocalParameterValue(int iPos, void *oBuffer);
    ZMERROR SetLocalParameterObject(int iPos, ZMObject *iObject);
    ZMObject *GetLocalParameterObject(int iPos);
    void *GetLocalParameterReadDataPtr(int iPos);
    void *GetLocalParameterWriteDataPtr(int iPos);
    ZMBehaviorIO *ActivateOutput(int iPos, BOOL iActive = TRUE);
    BOOL IsInputActive(int iPos) const;
    BOOL IsOutputActive(int iPos) const;

    // One behavioral frame of the behavior: a block runs its function, a
    // graph its active sub-behaviors in priority order. A block's result, or
    // for a graph 0 (ZMBR_INFINITELOOP when it stopped at the iteration limit).
    int Execute(float iDeltaTime);
    // The parts of Execute.
    int ExecuteFunction();
    void PrepareStep();
    void ProcessSubOutputs(ZMBehavior *iSub);
    void FinishStep();
    void ReportInfiniteLoop();
    // The graph's run queue of the current step: the highest-priority
    // sub-behavior queued, left queued or taken out (null when none).
    ZMBehavior *PeekQueuedSubBehavior() const;
    ZMBehavior *PopQueuedSubBehavior();
    // The behavior's and, recursively, its sub-behaviors' last execution
    // times and ZMBEHAVIOR_EXECUTEDTHISFRAME.
    void ResetExecutionTime();
    void AddLastExecutionTime(float iMilliseconds) { m_LastExecutionTime += iMilliseconds; }

private:
    void SaveToFile(ZMStateChunk *ioChunk, ZMFile *iFile);
    void SaveState(ZMStateChunk *ioChunk, ZMDWORD iFlags);
    void LoadCurrentLayout(ZMStateChunk *iChunk);
    void LoadOldLayout(ZMStateChunk *iChunk);
    void LoadOldestLayout(ZMStateChunk *iChunk);
    void LoadOldArrays(ZMStateChunk *iChunk);
    void LoadState(ZMStateChunk *iChunk);
    void BecomeBlockOrGraph(BOOL iBlock, ZMGUID iPrototype);
    // Wires the graph below this top-level behavior.
    void WireLoadedGraph();
    // What wiring sets on the behavior itself, and on a graph once its
    // sub-behaviors are wired.
    void WireLoadedPins();
    void WireLoadedSubs();
    void RepairFrom(ZMLoadedGraphMarks &ioMarks);
    void DropLoadedSub(int iPos, const char *iWhat);
    ZMBehaviorIO *CreateIO(const char *iName, ZMDWORD iType);
    // Runs the function under the guards; FALSE when it threw.
    BOOL CallFunction(ZMBehaviorContext &ioContext, int &oResult);
    void HandleBreak();
    // Counts, loads and lists a delayed link that fired.
    void QueueDelayedLink(ZMBehaviorLink *iLink);
    // The graph's compatible class from its sub-behaviors acting on the owner.
    void RecomputeCompatibleClass();
    // Narrows the graph's class to iClass when iClass derives from it.
    void NarrowCompatibleClass(ZM_CLASSID iClass);
    BOOL AcceptsOwner(ZMObject *iOwner) const;
    ZMERROR ChangeOwner(ZMObject *iOwner, BOOL iCallbacks);
    void RestoreOwner(ZMObject *iOwner);
    void TellLocalsTheirOwner();
    int ActivationDelay(ZMBehavior *iTarget, XArray<ZMBehavior *> &ioVisited);

    ZM_ID m_Owner = 0;
    ZM_ID m_Parent = 0;
    XSArray<ZMBehaviorIO *> m_Inputs;
    XSArray<ZMBehaviorIO *> m_Outputs;
    XSArray<ZMParameterIn *> m_InputParameters;
    XSArray<ZMParameterOut *> m_OutputParameters;
    XSArray<ZMParameterLocal *> m_LocalParameters;
    ZM_CLASSID m_CompatibleClassID = ZMCID_BEOBJECT;
    int m_Priority = 0;
    ZMDWORD m_Flags = ZMBEHAVIOR_USEFUNCTION | ZMBEHAVIOR_TOPMOST | ZMBEHAVIOR_BUILDINGBLOCK;
    ZMStateChunk *m_InterfaceChunk = nullptr;
    ZMBehaviorGraphData *m_GraphData = nullptr;
    ZMBehaviorBlockData *m_BlockData;
    float m_LastExecutionTime = 0;
    ZM_ID m_TargetParameter = 0;
};

// The behavior the object is, or null.
inline ZMBehavior *ZMAsBehavior(ZMObject *iObject) {
    return ZMIsChildClassOf(iObject, ZMCID_BEHAVIOR) ? static_cast<ZMBehavior *>(iObject) : nullptr;
}

// The second's priority minus the first's, 0 when either is none: sorting
// with it puts higher priorities first. The second form takes the
// addresses of two behavior pointers, as sorting routines pass elements.
int ZMBehaviorPriorityCompare(const ZMBehavior *iFirst, const ZMBehavior *iSecond);
int ZMBehaviorPriorityCompare(const void *iFirst, const void *iSecond);

// Calls iVisit on iFrom and each graph above it, nearest first. A parent
// chain that loops ends after a few thousand steps.
template <class Visit> void ZMWalkUpBehaviors(ZMBehavior *iFrom, Visit iVisit) {
    int steps = 0;
    for (ZMBehavior *behavior = iFrom; behavior && steps < 4096; behavior = behavior->GetParent(), ++steps)
        iVisit(behavior);
}

// Registers the behavior classes (behaviors, IOs, links) with the class
// registry; the hierarchy is to be updated afterwards.
void ZMRegisterBehaviorClasses();
