#pragma once
// A behavioral object for tests of the behavior manager: it holds scripts
// and a priority and runs its active scripts as behavioral objects do,
// asking to leave the manager's list when none was active. Installing the
// calls (ZMTestScriptOwner::Calls) lets the manager reach such owners; the
// previous calls come back when the installer goes.

#include "engine/behavior/ZMBehaviorManager.h"
#include "engine/testing/ZMTestObject.h"

#include <vector>

class ZMTestScriptOwner : public ZMTestObject {
public:
    ZMTestScriptOwner(ZMContext *iContext, const char *iName)
        : ZMTestObject(iContext, ZMCID_BEOBJECT, iName) {}
    static ZMTestScriptOwner *Create(ZMContext *iContext, const char *iName = nullptr);

    // Makes the script its own: owner, script flag, scripts in priority order.
    void AddScript(ZMBehavior *iScript);
    int GetScriptCount() const { return static_cast<int>(m_Scripts.size()); }
    ZMBehavior *GetScript(int iPos) const { return m_Scripts[iPos]; }
    int GetPriority() const { return m_Priority; }
    void SetPriority(int iPriority) { m_Priority = iPriority; }
    float GetExecutionTime() const { return m_ExecutionTime; }
    void SetExecutionTime(float iTime) { m_ExecutionTime = iTime; }
    void ExecuteBehaviors(float iDeltaTime);

    class Calls {
    public:
        Calls();
        ~Calls();
        Calls(const Calls &) = delete;
        Calls &operator=(const Calls &) = delete;

    private:
        const ZMBehavioralObjectCalls *m_Previous;
    };

private:
    std::vector<ZMBehavior *> m_Scripts;
    int m_Priority = 0;
    float m_ExecutionTime = 0;
};
