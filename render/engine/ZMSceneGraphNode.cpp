#include "render/engine/ZMSceneGraphNode.h"

#include "render/entities/ZM3dEntity.h"

#include <algorithm>

namespace {

constexpr float kRootExtent = 1000000.0f;
constexpr int kPriorityLimit = 10000;

short StoredPriority(int iPriority) {
    return short(std::clamp(iPriority, -kPriorityLimit, kPriorityLimit) + kPriorityLimit);
}

} // namespace

ZMSceneGraphNode::ZMSceneGraphNode(ZM3dEntity *iEntity) : m_Entity(iEntity) {
    if (iEntity)
        return;
    m_Box.Min = YxVector(-kRootExtent, -kRootExtent, -kRootExtent);
    m_Box.Max = YxVector(kRootExtent, kRootExtent, kRootExtent);
}

ZMSceneGraphNode::~ZMSceneGraphNode() {
    Detach();
    ForgetChildren();
}

void ZMSceneGraphNode::ForgetChildren() {
    for (int i = 0; i < m_Children.Size(); ++i)
        m_Children[i]->m_Parent = nullptr;
    m_Children.Clear();
}

void ZMSceneGraphNode::SetPriority(int iPriority, int iChildrenPriority) {
    m_Priority = StoredPriority(iPriority);
    m_ChildrenPriority = StoredPriority(iChildrenPriority);
    DrawableStateChanged();
}

void ZMSceneGraphNode::AddChild(ZMSceneGraphNode *iChild) {
    if (!iChild || iChild == this)
        return;
    iChild->Detach();
    iChild->m_Parent = this;
    m_Children.PushBack(iChild);
    InvalidateBox(TRUE);
    m_Flags |= ZM_SCENEGRAPHNODE_RESORT;
}

void ZMSceneGraphNode::RemoveChild(ZMSceneGraphNode *iChild) {
    if (!iChild || !m_Children.Erase(iChild))
        return;
    iChild->m_Parent = nullptr;
    InvalidateBox(TRUE);
}

void ZMSceneGraphNode::Detach() {
    if (m_Parent)
        m_Parent->RemoveChild(this);
}

void ZMSceneGraphNode::InvalidateBox(BOOL iAncestors) {
    m_Flags &= ~kBoxFlags;
    if (!iAncestors)
        return;
    for (ZMSceneGraphNode *node = m_Parent; node && (node->m_Flags & ZM_SCENEGRAPHNODE_BOXCACHED);
         node = node->m_Parent)
        node->m_Flags &= ~kBoxFlags;
}

const YxBbox &ZMSceneGraphNode::ComputeHierarchicalBox() {
    if (!m_Entity || (m_Flags & ZM_SCENEGRAPHNODE_BOXCACHED))
        return m_Box;
    m_Box = m_Entity->GetBoundingBox();
    for (int i = 0; i < m_Children.Size(); ++i)
        m_Box.Merge(m_Children[i]->ComputeHierarchicalBox());
    m_Flags |= ZM_SCENEGRAPHNODE_BOXCACHED;
    if (m_Box.IsValid())
        m_Flags |= ZM_SCENEGRAPHNODE_BOXNOTEMPTY;
    return m_Box;
}

void ZMSceneGraphNode::DrawableStateChanged() {
    for (ZMSceneGraphNode *node = m_Parent; node; node = node->m_Parent)
        node->m_Flags |= ZM_SCENEGRAPHNODE_RESORT;
}

void ZMSceneGraphNode::Clear() {
    ForgetChildren();
    m_RenderedChildren = 0;
    m_Priority = kPriorityOffset;
    m_ChildrenPriority = kPriorityOffset;
}

void ZMSceneGraphNode::DropDeletedChildren() {
    for (int i = m_Children.Size() - 1; i >= 0; --i) {
        ZM3dEntity *entity = m_Children[i]->GetEntity();
        if (entity && (entity->GetObjectFlags() & ZM_OBJECT_TOBEDELETED)) {
            m_Children[i]->m_Parent = nullptr;
            m_Children.EraseAt(i);
        }
    }
}
