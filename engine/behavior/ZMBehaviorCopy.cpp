// Copying a behavior: the copy takes the source's data and arrays, then its
// references are remapped to the copies made with it.

#include "engine/behavior/ZMBehavior.h"

#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/ZMBehaviorLink.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOperation.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/core/ZMPooledNew.h"
#include "engine/persistence/ZMStateChunk.h"

namespace {

// Rewrites the pointers in place, so order and size stay the same. The overload below does this
// for the other array class.
template <class T> void RemapAll(XSArray<T *> &ioArray, ZMDependencyContext &iContext) {
    for (int i = 0; i < ioArray.Size(); ++i)
        ioArray[i] = static_cast<T *>(iContext.Remap(ioArray[i]));
}

template <class T> void RemapAll(XArray<T *> &ioArray, ZMDependencyContext &iContext) {
    for (int i = 0; i < ioArray.Size(); ++i)
        ioArray[i] = static_cast<T *>(iContext.Remap(ioArray[i]));
}

} // namespace

// After this step the arrays still point at the source's own pins, parameters and subs.
// RemapDependencies has to run before the copy is used, or the two behaviors would share them.
ZMERROR ZMBehavior::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZMSceneObject::CopyFrom(iSource, iContext);
    ZMBehavior *source = ZMAsBehavior(iSource);
    if (result != ZMERR_OK || !source)
        return result;
    m_TargetParameter = source->m_TargetParameter;
    m_Owner = source->m_Owner;
    m_Parent = source->m_Parent;
    m_CompatibleClassID = source->m_CompatibleClassID;
    m_Priority = source->m_Priority;
    // These two flags describe the source's current run: the copy sits in no parent's heap and has
    // not been listed as executed.
    m_Flags = source->m_Flags & ~(ZMBEHAVIOR_INHEAP | ZMBEHAVIOR_EXECUTEDTHISFRAME);
    ZMPooledDelete(m_BlockData);
    m_BlockData = source->m_BlockData ? ZMPooledNew<ZMBehaviorBlockData>(*source->m_BlockData) : nullptr;
    ZMPooledDelete(m_GraphData);
    m_GraphData = source->m_GraphData ? ZMPooledNew<ZMBehaviorGraphData>(*source->m_GraphData) : nullptr;
    m_Inputs = source->m_Inputs;
    m_Outputs = source->m_Outputs;
    m_InputParameters = source->m_InputParameters;
    m_OutputParameters = source->m_OutputParameters;
    m_LocalParameters = source->m_LocalParameters;
    // The copy needs a chunk of its own, because RemapDependencies rewrites object references
    // inside it.
    SetInterfaceChunk(ZMCopyStateChunk(source->m_InterfaceChunk));
    return ZMERR_OK;
}

ZMERROR ZMBehavior::RemapDependencies(ZMDependencyContext &iContext) {
    ZMERROR result = ZMSceneObject::RemapDependencies(iContext);
    if (result != ZMERR_OK)
        return result;
    // RemapID changes the ID in place, so the old value is kept for comparison. If owner 12
    // becomes 40, the copy belongs to 40; if it is still 12, the owner is cleared.
    const ZM_ID owner = m_Owner;
    iContext.RemapID(m_Owner);
    if (owner && m_Owner == owner) {
        // The owner was not copied: the copy belongs to nothing yet.
        m_Owner = 0;
        RemoveFromAllScenes();
    }
    iContext.RemapID(m_Parent);
    iContext.RemapID(m_TargetParameter);
    RemapAll(m_Inputs, iContext);
    RemapAll(m_Outputs, iContext);
    RemapAll(m_InputParameters, iContext);
    RemapAll(m_OutputParameters, iContext);
    RemapAll(m_LocalParameters, iContext);
    // The waiting links are remapped along with the full list, so that FinishStep counts down the
    // copied links and not the source's.
    if (m_GraphData) {
        RemapAll(m_GraphData->m_SubBehaviors, iContext);
        RemapAll(m_GraphData->m_Links, iContext);
        RemapAll(m_GraphData->m_Operations, iContext);
        RemapAll(m_GraphData->m_ActiveLinks, iContext);
    }
    // Must follow the remapping of m_LocalParameters; earlier, this would take the source's
    // parameters away from it.
    for (int i = 0; i < m_LocalParameters.Size(); ++i)
        m_LocalParameters[i]->SetOwner(this);
    if (m_InterfaceChunk && m_Context && m_Context->IsInInterfaceMode())
        m_InterfaceChunk->RemapObjects(m_Context, &iContext);
    // The callbacks come last, so that they see remapped pins and parameters. Create precedes
    // attach, and attach is left out when the owner was cleared above.
    if (m_Flags & ZMBEHAVIOR_BUILDINGBLOCK) {
        CallCallbackFunction(ZMBEHAVIOR_CALLBACK_CREATE);
        if (m_Owner)
            CallCallbackFunction(ZMBEHAVIOR_CALLBACK_ATTACH);
    }
    return ZMERR_OK;
}
