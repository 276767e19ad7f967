/*
 * Lets tests define classes at run time, although the registry takes plain functions that get no
 * class id when registering or creating. Each class occupies a slot of a fixed table, and
 * templates supply one creation and one registration function per slot, which read the slot's
 * description when called. The nodes themselves keep links as object ids and carry them through
 * dependency collection, copying, remapping and deletion.
 */
#include "engine/testing/ZMTestNode.h"

#include "engine/core/ZMDependencyContext.h"
#include "foundation/memory/YxMemoryManager.h"

#include <array>
#include <utility>

namespace {

constexpr int kSlots = 16;

ZMTestNodeClass g_Classes[kSlots];
int g_Count = 0;

int SlotOf(ZM_CLASSID iClass) {
    // Looks only below g_Count, so entries left by forgotten classes are not found.
    for (int slot = 0; slot < g_Count; ++slot)
        if (g_Classes[slot].id == iClass)
            return slot;
    return -1;
}

template <int Slot> ZMObject *CreateNode(ZMContext *iContext) {
    // The memory comes from the context's allocator, to match ZMReleaseObjectInstance, which the
    // class is registered with. A failed allocation gives null.
    void *block = ZMAllocateObjectBlock(iContext, sizeof(ZMTestNode));
    return block ? new (block) ZMTestNode(iContext, g_Classes[Slot].id) : nullptr;
}

template <int Slot> void RegisterNode() {
    const ZMTestNodeClass &c = g_Classes[Slot];
    ZMClassRegisterDefaultOptions(c.id, c.defaultOptions);
    ZMClassRegisterDefaultDependencies(c.id, c.copyOptions, ZM_DEPENDENCIES_COPY);
    ZMClassRegisterDefaultDependencies(c.id, c.deleteOptions, ZM_DEPENDENCIES_DELETE);
    // Zero entries are skipped, as unused places in the array hold 0.
    for (ZM_CLASSID source : c.notifiedBy)
        if (source)
            ZMClassNeedNotificationFrom(c.id, source);
    for (ZM_CLASSID source : c.notifiedByReferrers)
        if (source)
            ZMClassNeedNotificationFromReferrers(c.id, source);
}

const char *NodeClassName(ZM_CLASSID iClass) {
    int slot = SlotOf(iClass);
    return slot < 0 ? nullptr : g_Classes[slot].name;
}

typedef std::pair<ZMClassCreationFct, ZMClassRegisterFct> Functions;

template <int... Slots>
constexpr std::array<Functions, sizeof...(Slots)> MakeTable(std::integer_sequence<int, Slots...>) {
    // Expands to one pair per slot, so raising kSlots enlarges this table along with g_Classes.
    return {{{CreateNode<Slots>, RegisterNode<Slots>}...}};
}

constexpr std::array<Functions, kSlots> kFunctions = MakeTable(std::make_integer_sequence<int, kSlots>());

} // namespace

std::vector<std::string> *ZMTestNode::s_Log = nullptr;

void ZMTestNode::Log(const char *iCall) {
    // An unnamed object is logged with nothing after the space, as in "PreDelete ".
    if (s_Log)
        s_Log->push_back(std::string(iCall) + " " + (GetName() ? GetName() : ""));
}

void ZMTestNode::CheckPostDeletion() {
    Log("CheckPostDeletion");
    m_Links.Check(m_Context);
}

ZMERROR ZMTestNode::PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller) {
    // The scope object must stay alive to the end of the method, covering the links too. The base
    // call gets FALSE because iCaller has been dealt with here.
    ZMDynamicObjectScope scope = iContext.EnterDynamicObject(this, iCaller);
    ZMERROR result = ZMObject::PrepareCopyDependencies(iContext, FALSE);
    if (result != ZMERR_OK)
        return result;
    if (iContext.GetClassDependencies(GetClassID()) & 1)
        m_Links.PrepareDependencies(iContext);
    return ZMERR_OK;
}

ZMERROR ZMTestNode::RemapDependencies(ZMDependencyContext &iContext) {
    m_Links.Remap(iContext);
    return ZMERR_OK;
}

ZMERROR ZMTestNode::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZMObject::CopyFrom(iSource, iContext);
    // The copied ids still name the originals' targets; RemapDependencies turns them afterwards.
    // iSource must be a ZMTestNode, as the cast is unchecked.
    m_Links = static_cast<ZMTestNode *>(iSource)->m_Links;
    return result;
}

void ZMRegisterTestNodeClass(const ZMTestNodeClass &iClass) {
    int slot = SlotOf(iClass.id);
    if (slot < 0) {
        // A seventeenth class is dropped silently, while an id already known reuses its slot.
        if (g_Count == kSlots)
            return;
        slot = g_Count++;
    }
    // Filled in before ZMClassRegister, since the functions passed to it read this slot.
    g_Classes[slot] = iClass;
    const Functions &functions = kFunctions[slot];
    ZMClassRegister(iClass.id, iClass.parent, functions.second, functions.first, ZMReleaseObjectInstance,
                    NodeClassName, nullptr, nullptr);
}

void ZMForgetTestNodeClasses() {
    // Slots are handed out again from 0, so creation functions registered earlier would then build
    // nodes of the new classes.
    g_Count = 0;
}
