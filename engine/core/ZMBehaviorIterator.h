#pragma once
// The state of a stepped behavior frame: one behavior step run piece by
// piece instead of all at once, for a debugger. The context owns it; the
// behavior manager fills and advances it (ZMContext::BeginDebugStepping,
// DebugStepOnce, EndDebugStepping).

#include "engine/core/ZMObjectArray.h"
#include "foundation/containers/XArray.h"

class ZMBehavior;

struct ZMBehaviorIterator {
    enum State { STEPPING = 1, FINISHED = 2, SCRIPTDONE = 4 };

    // Keeps the delta time, appends the objects' ids to the objects left in
    // their order, clears the current object, script and behavior, empties
    // the script and behavior lists and sets the pending flag.
    void Start(const XArray<ZMObject *> &iObjects, float iDeltaTime);
    // Clears the current object, script and behavior, empties the three
    // lists and clears the pending flag.
    void Reset();

    float m_DeltaTime = 0;
    ZMObject *m_Object = nullptr;
    ZMBehavior *m_Script = nullptr;
    ZMBehavior *m_Behavior = nullptr;
    ZMBehavior *m_LastChild = nullptr;
    ZMObjectArray m_ObjectsLeft;
    ZMObjectArray m_ScriptsLeft;
    // The graphs enclosing the current behavior, innermost last.
    ZMObjectArray m_Stack;
    int m_State = 0;
    // Set while a stepped frame is under way.
    BOOL m_Pending = FALSE;
};
