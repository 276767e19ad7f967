#pragma once
// Stands in for a behavior while the behavior library's own does not serve
// the core: a scene object of class ZMCID_BEHAVIOR with the flags, owner,
// priority, compatible class and step that behavioral objects ask of their
// scripts, and scenes and the message manager of behaviors, through the
// behavior library link (ZMTestBehaviorLibrary answers for it). A behavior
// flagged ZM_BEHAVIOR_SCRIPT is a script, any other a building block. Register it with RegisterClass after
// the core tree.

#include "engine/core/ZMBeObject.h"

#include <functional>

class ZMTestBehavior : public ZMSceneObject {
public:
    ZM_DECLARE_CLASS(ZMTestBehavior)

    explicit ZMTestBehavior(ZMContext *iContext = nullptr, const char *iName = nullptr)
        : ZMSceneObject(iContext, iName) {}
    static void RegisterClass();

    ZMDWORD m_Flags = ZM_BEHAVIOR_ACTIVE | ZM_BEHAVIOR_SCRIPT;
    int m_Priority = 0;
    ZM_CLASSID m_CompatibleClass = ZMCID_BEOBJECT;
    BOOL m_UsesTarget = FALSE;
    ZM_ID m_Owner = 0;
    // What a change of owner with callbacks answers when the new owner is not null.
    ZMERROR m_OwnerRefusal = ZMERR_OK;
    // Owners given, in order (0 for none), and whether with callbacks.
    std::vector<std::pair<ZM_ID, BOOL>> m_OwnerChanges;
    // Run by each step; it may throw.
    std::function<void(float)> m_Step;
    int m_Steps = 0;
    float m_ExecutionTime = 0;
    int m_ExecutionTimeResets = 0;
    int m_CallbackResult = 0;
    std::vector<ZMDWORD> m_CallbackMessages;
    // Activations asked for, in order: (activate, reset).
    std::vector<std::pair<BOOL, BOOL>> m_Activations;
    // The outputs (behavior IOs), the graph holding it and its script (null:
    // itself when flagged a script).
    std::vector<ZMObject *> m_Outputs;
    ZMObject *m_Parent = nullptr;
    ZMObject *m_OwnerScript = nullptr;
};
