#include "render/engine/ZMSceneGraphNode.h"

#include "render/entities/ZM3dEntity.h"

namespace {

constexpr float kRootExtent = 1000000.0f;

} // namespace

ZMSceneGraphNode::ZMSceneGraphNode(ZM3dEntity *iEntity) : m_Entity(iEntity) {
    m_Box.Min = YxVector(-kRootExtent, -kRootExtent, -kRootExtent);
    m_Box.Max = YxVector(kRootExtent, kRootExtent, kRootExtent);
}

void ZMSceneGraphNode::Clear() {
    m_Children.Clear();
    m_RenderedChildren = 0;
    m_Priority = kPriorityOffset;
    m_ChildrenPriority = kPriorityOffset;
}

void ZMSceneGraphNode::DropDeletedChildren() {
    for (int i = m_Children.Size() - 1; i >= 0; --i) {
        ZM3dEntity *entity = m_Children[i]->GetEntity();
        if (entity && (entity->GetObjectFlags() & ZM_OBJECT_TOBEDELETED))
            m_Children.EraseAt(i);
    }
}
