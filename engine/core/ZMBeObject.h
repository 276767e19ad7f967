#pragma once
// The base of every object that carries behavior: scripts (the top-level
// behavior graphs it owns), attributes (typed values attached by attribute
// type, each held by a parameter object), membership in groups, an
// execution priority and the messages it received during the last frame.
// The behavior manager runs its scripts every frame through
// ExecuteBehaviors. Scripts and parameters belong to the behavior library,
// reached through its link (ZMBehaviorLibraryLink.h). Main thread only.

#include "engine/core/ZMSceneObject.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XBitArray.h"
#include "foundation/containers/XHashTable.h"

class ZMGroup;
class ZMMessage;

// Priorities are kept within these bounds.
constexpr int ZM_PRIORITY_MIN = -32000;
constexpr int ZM_PRIORITY_MAX = 32000;

// Behavior flags the object reads.
constexpr ZMDWORD ZM_BEHAVIOR_ACTIVE = 0x01;
constexpr ZMDWORD ZM_BEHAVIOR_SCRIPT = 0x02;
// Left out of copies of its owner's scripts.
constexpr ZMDWORD ZM_BEHAVIOR_EXCLUDEDFROMCOPY = 0x20000000;

// An attribute type and the id of the parameter holding its value (0 without value).
struct ZMAttributePair {
    int m_Type;
    ZM_ID m_Parameter;
};

class ZMBeObject : public ZMSceneObject {
public:
    // The object typed as this class when it is one or derives from it, else null.
    static ZMBeObject *Cast(ZMObject *iO) {
        return ZMIsChildClassOf(iO, ZMCID_BEOBJECT) ? static_cast<ZMBeObject *>(iO) : nullptr;
    }
    ZM_DECLARE_CLASS(ZMBeObject)
    static const char *GetDependencies(int iOption, int iMode);
    static int GetDependenciesCount(int iMode);

    explicit ZMBeObject(ZMContext *iContext = nullptr, const char *iName = nullptr);
    ~ZMBeObject() override;

    void PreSave(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    // Leaves the attribute lists of every type it carries.
    void PreDelete() override;
    int GetMemoryOccupation() override;
    // TRUE for one of its scripts.
    BOOL IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) override;
    ZMERROR PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller = TRUE) override;
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;
    // The object, then its scripts.
    void AddToScene(ZMScene *iScene, BOOL iDependencies = TRUE) override;
    // The scripts, then the object.
    ZMERROR RemoveFromScene(ZMScene *iScene, BOOL iDependencies = TRUE) override;
    // Drops every entry that is no behavior or no longer a script; the
    // arguments are not used.
    virtual void UpdateScripts(int, void *);

    // Scripts. ZMERR_INVALIDPARAMETER for none, ZMERR_ALREADYPRESENT for one
    // of its scripts, ZMERR_BEHAVIORNOTADDABLE for a behavior made for
    // another class (unless it acts on a target), the owner's refusal, else 0.
    ZMERROR AddScript(ZMObject *iBehavior);
    // The removed behavior, or null.
    ZMObject *RemoveScript(int iPosition);
    ZMObject *RemoveScript(ZM_ID iBehavior);
    ZMERROR RemoveAllScripts();
    int GetScriptCount() const { return m_Scripts ? m_Scripts->Size() : 0; }
    // The position must be below the count.
    ZMObject *GetScript(int iPosition) const { return m_Scripts ? (*m_Scripts)[iPosition] : nullptr; }
    // Higher priorities first, equal ones in their order; a script whose
    // priority changed asks for it.
    void SortScripts();

    // Attributes: types come from the attribute manager. 1 when added.
    int SetAttribute(int iType, ZM_ID iParameter = 0);
    BOOL HasAttribute(int iType) const;
    // Null when absent or without value.
    ZMObject *GetAttributeParameter(int iType) const;
    // 1 when removed, 0 when absent.
    int RemoveAttribute(int iType);
    void RemoveAllAttributes();
    int GetAttributeCount() const { return m_Attributes ? m_Attributes->Size() : 0; }
    // -1 past the end.
    int GetAttributeType(int iPosition) const;
    // Null past the end.
    ZMObject *GetAttributeParameterByIndex(int iPosition) const;
    // Every (type, parameter id) pair in table order.
    void GetAttributeList(XArray<ZMAttributePair> &oList) const;

    // Groups.
    BOOL IsInGroup(ZMGroup *iGroup) const;
    // Leaves every group it belongs to, as ZMGroup::RemoveObject does.
    void RemoveFromAllGroups();

    int GetPriority() const { return m_Priority; }
    // Clamped; the behavior manager re-sorts when the object is in the current scene.
    void SetPriority(int iPriority);

    // A counter: TRUE raises it, FALSE lowers it unless it is 0.
    void SetAsWaitingForMessages(BOOL iWaiting = TRUE);
    BOOL IsWaitingForMessages() const { return m_WaitForMessageCount != 0; }
    int GetLastFrameMessageCount() const { return m_LastFrameMessages ? m_LastFrameMessages->Size() : 0; }
    ZMMessage *GetLastFrameMessage(int iPosition) const;
    // Keeps one reference; a message already kept is not added again.
    ZMERROR AddLastFrameMessage(ZMMessage *iMessage);
    ZMERROR RemoveAllLastFrameMessages();

    // Milliseconds spent in the scripts during the current frame (while profiling).
    float GetLastExecutionTime() const { return m_LastExecutionTime; }
    // The behavior manager's, when it runs the scripts itself.
    void SetLastExecutionTime(float iMilliseconds) { m_LastExecutionTime = iMilliseconds; }
    // One step of every active script. A script that throws is reported and
    // deactivated, and the object's execution ends for this frame.
    void ExecuteBehaviors(float iDeltaTime);
    // The last script's result, 0 without scripts.
    int CallBehaviorCallbackFunction(ZMDWORD iMessage, const ZMGUID *iPrototype = nullptr);

    // Adds the object (with dependencies) to every scene of the context that holds this one.
    void AddObjectToSameScenes(ZMSceneObject *iObject);
    void RemoveObjectFromSameScenes(ZMSceneObject *iObject);
    // After a load: the scripts and attribute parameters belong to this object again.
    void RestoreOwnership();

protected:
    friend class ZMGroup;

    XBitArray m_Groups;

private:
    typedef XHashTable<int, ZM_ID> AttributeTable;

    void ReleaseScripts();
    void AddScriptToScenes(ZMObject *iBehavior);
    void RemoveScriptFromScenes(ZMObject *iBehavior);
    // The scenes of the context that hold this object.
    void GetScenes(XArray<ZMScene *> &oScenes) const;
    // FALSE when a reset was asked for meanwhile; oActive tells whether a script was active.
    BOOL RunScripts(float iDeltaTime, BOOL &oActive);
    // The attribute manager forgets the object's attributes, the parameters go.
    void ReleaseAttribute(int iType, ZM_ID iParameter);
    void SaveAttributes(ZMStateChunk *iChunk, ZMFile *iFile, ZMDWORD iFlags);
    void LoadAttributes(ZMStateChunk *iChunk, ZMFile *iFile);
    // The attributes that earlier engine versions kept under identifier 0x10.
    void LoadOldAttributes(ZMStateChunk *iChunk, ZMFile *iFile);
    void ReportInvalidAttributes() const;
    // The id when it names an existing parameter, else 0: a file's reference
    // to anything else must not become an attribute's value.
    ZM_ID ExistingParameter(ZM_ID iParameter) const;
    // A saved state without a file, for the attribute's value parameter.
    void LoadAttributeState(int iType, ZMStateChunk *iState);
    // Whether the attribute's value is saved with the object.
    BOOL IsAttributeSaved(int iType) const;

    XObjectPointerArray *m_Scripts = nullptr;
    XArray<ZMMessage *> *m_LastFrameMessages = nullptr;
    WORD m_WaitForMessageCount = 0;
    short m_Priority = 0;
    float m_LastExecutionTime = 0;
    AttributeTable *m_Attributes = nullptr;
};

// Moves a script and the records the scenes keep of it. The result of adding it to the target.
ZMERROR ZMMoveScript(ZMBeObject *iFrom, ZMBeObject *iTo, ZMObject *iScript);
// Every script, in order; 0.
ZMERROR ZMMoveAllScripts(ZMBeObject *iFrom, ZMBeObject *iTo);
// Every attribute of the source, with its value; stops at the first error
// (ZMERR_ALREADYPRESENT, ZMERR_INVALIDOPERATION).
ZMERROR ZMCopyAttributes(ZMBeObject *iFrom, ZMBeObject *iTo);
