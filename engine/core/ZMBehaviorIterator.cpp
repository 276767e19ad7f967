/*
 * Sets up and clears the state of a stepped behavior frame; Start goes through Reset, so both
 * leave no current behavior and m_State at 0.
 */
#include "engine/core/ZMBehaviorIterator.h"

#include "engine/core/ZMObject.h"

void ZMBehaviorIterator::Start(const XArray<ZMObject *> &iObjects, float iDeltaTime) {
    // Has to come first: it empties m_ObjectsLeft, which the loop only appends to, and clears
    // m_Pending, which is set last.
    Reset();
    m_DeltaTime = iDeltaTime;
    for (ZMObject *const *object = iObjects.Begin(); object != iObjects.End(); ++object)
        m_ObjectsLeft.AppendObject(*object);
    m_Pending = TRUE;
}

void ZMBehaviorIterator::Reset() {
    m_Object = nullptr;
    m_Script = nullptr;
    m_Behavior = nullptr;
    m_LastChild = nullptr;
    m_ObjectsLeft.Clear();
    m_ScriptsLeft.Clear();
    m_Stack.Clear();
    m_State = 0;
    m_Pending = FALSE;
}
