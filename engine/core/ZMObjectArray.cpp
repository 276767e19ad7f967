#include "engine/core/ZMObjectArray.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMObject.h"
#include "foundation/memory/YxMemoryManager.h"

#include <utility>

namespace {

ZM_ID IdOf(ZMObject *iObject) {
    return iObject ? iObject->GetID() : 0;
}

ZMObject *ObjectOf(ZMContext *iContext, ZM_ID iID) {
    return iContext && iID ? iContext->GetObject(iID) : nullptr;
}

} // namespace

ZMObjectArray::ZMObjectArray(const ZMObjectArray &iOther) {
    AppendList(&iOther);
}

ZMObjectArray::Node *ZMObjectArray::NewNode(ZM_ID iID) {
    Node *node = static_cast<Node *>(YxMemoryManager::Instance()->AllocFromPool(sizeof(Node)));
    node->previous = nullptr;
    node->next = nullptr;
    node->id = iID;
    return node;
}

// Takes the node out and gives it back to the pool; the caller keeps the
// cursor right.
void ZMObjectArray::Unlink(Node *iNode) {
    (iNode->previous ? iNode->previous->next : m_Head) = iNode->next;
    (iNode->next ? iNode->next->previous : m_Tail) = iNode->previous;
    --m_Count;
    YxMemoryManager::Instance()->FreeToPool(sizeof(Node), iNode);
}

ZMObjectArray::Node *ZMObjectArray::NodeAt(int iPos) const {
    if (iPos < 0 || iPos >= m_Count)
        return nullptr;
    Node *node = m_Head;
    for (int i = 0; i < iPos; ++i)
        node = node->next;
    return node;
}

int ZMObjectArray::PositionOf(const Node *iNode) const {
    int position = 0;
    for (const Node *node = m_Head; node; node = node->next, ++position)
        if (node == iNode)
            return position;
    return -1;
}

void ZMObjectArray::Reset() {
    m_Current = m_Head;
    m_Position = 0;
}

void ZMObjectArray::Next() {
    if (!m_Current)
        return;
    m_Current = m_Current->next;
    m_Position = m_Current ? m_Position + 1 : -1;
}

void ZMObjectArray::Previous() {
    if (!m_Current)
        return;
    m_Current = m_Current->previous;
    m_Position = m_Current ? m_Position - 1 : -1;
}

ZMObject *ZMObjectArray::GetData(ZMContext *iContext) const {
    return ObjectOf(iContext, GetDataId());
}

ZM_ID ZMObjectArray::SetDataId(ZM_ID iID) {
    if (!m_Current)
        return 0;
    return std::exchange(m_Current->id, iID);
}

ZM_ID ZMObjectArray::SetDataObject(ZMObject *iObject) {
    return SetDataId(IdOf(iObject));
}

int ZMObjectArray::PositionFind(int iPos) {
    if (iPos < 0 || iPos >= m_Count)
        return 0;
    if (iPos == 0) {
        m_Current = m_Head;
    } else if (iPos == m_Count - 1) {
        m_Current = m_Tail;
    } else {
        if (!m_Current) {
            m_Current = m_Head;
            m_Position = 0;
        }
        for (; m_Position < iPos; ++m_Position)
            m_Current = m_Current->next;
        for (; m_Position > iPos; --m_Position)
            m_Current = m_Current->previous;
    }
    m_Position = iPos;
    return 1;
}

ZM_ID ZMObjectArray::GetDataAt(int iPos) {
    return PositionFind(iPos) ? GetDataId() : 0;
}

ZM_ID ZMObjectArray::GetIdAtPosition(int iPos) const {
    Node *node = NodeAt(iPos);
    return node ? node->id : 0;
}

void ZMObjectArray::SwapCurrentWithNext() {
    if (m_Current && m_Current->next)
        std::swap(m_Current->id, m_Current->next->id);
}

int ZMObjectArray::FindId(ZM_ID iID) {
    Node *node = FindIdNode(iID);
    if (!node)
        return 0;
    m_Current = node;
    m_Position = PositionOf(node);
    return 1;
}

ZMObjectArray::Node *ZMObjectArray::FindIdNode(ZM_ID iID) const {
    for (Node *node = m_Head; node; node = node->next)
        if (node->id == iID)
            return node;
    return nullptr;
}

int ZMObjectArray::FindIdPosition(ZM_ID iID) const {
    Node *node = FindIdNode(iID);
    return node ? PositionOf(node) : -1;
}

int ZMObjectArray::FindObject(ZMObject *iObject) {
    return FindId(IdOf(iObject));
}

ZMObjectArray::Node *ZMObjectArray::FindObjectNode(ZMObject *iObject) const {
    return FindIdNode(IdOf(iObject));
}

int ZMObjectArray::FindObjectPosition(ZMObject *iObject) const {
    return FindIdPosition(IdOf(iObject));
}

void ZMObjectArray::AppendId(ZM_ID iID) {
    Node *node = NewNode(iID);
    node->previous = m_Tail;
    (m_Tail ? m_Tail->next : m_Head) = node;
    m_Tail = node;
    if (++m_Count == 1) {
        m_Current = node;
        m_Position = 0;
    }
}

void ZMObjectArray::AppendObject(ZMObject *iObject) {
    if (iObject)
        AppendId(iObject->GetID());
}

void ZMObjectArray::InsertFront(ZM_ID iID) {
    Node *node = NewNode(iID);
    node->next = m_Head;
    (m_Head ? m_Head->previous : m_Tail) = node;
    m_Head = node;
    ++m_Count;
    if (m_Current)
        ++m_Position;
}

void ZMObjectArray::InsertFront(ZMObject *iObject) {
    if (iObject)
        InsertFront(iObject->GetID());
}

void ZMObjectArray::InsertBeforeCursor(ZM_ID iID) {
    if (!m_Current || m_Current == m_Head) {
        InsertFront(iID);
        return;
    }
    Node *node = NewNode(iID);
    node->previous = m_Current->previous;
    node->next = m_Current;
    m_Current->previous->next = node;
    m_Current->previous = node;
    ++m_Count;
    ++m_Position;
}

void ZMObjectArray::InsertBeforeCursor(ZMObject *iObject) {
    if (iObject)
        InsertBeforeCursor(iObject->GetID());
}

int ZMObjectArray::AppendList(const ZMObjectArray *iOther) {
    if (!iOther)
        return -1;
    // Counted, so that a list appended to itself doubles once.
    Node *node = iOther->m_Head;
    for (int i = iOther->m_Count; i > 0 && node; --i, node = node->next)
        AppendId(node->id);
    return 0;
}

int ZMObjectArray::AddIfNotHere(ZM_ID iID) {
    if (FindIdNode(iID))
        return 0;
    AppendId(iID);
    return 1;
}

int ZMObjectArray::AddObjectIfNotHere(ZMObject *iObject) {
    return iObject ? AddIfNotHere(iObject->GetID()) : 0;
}

void ZMObjectArray::AppendSorted(ZM_ID iID, ZMOBJECTARRAYCMPFCT iCompare, ZMContext *iContext) {
    AppendId(iID);
    Sort(iCompare, iContext);
}

void ZMObjectArray::AppendObjectSorted(ZMObject *iObject, ZMOBJECTARRAYCMPFCT iCompare, ZMContext *iContext) {
    if (iObject)
        AppendSorted(iObject->GetID(), iCompare, iContext);
}

int ZMObjectArray::AddIfNotHereSorted(ZM_ID iID, ZMOBJECTARRAYCMPFCT iCompare, ZMContext *iContext) {
    if (!AddIfNotHere(iID))
        return 0;
    Sort(iCompare, iContext);
    return 1;
}

int ZMObjectArray::AddObjectIfNotHereSorted(ZMObject *iObject, ZMOBJECTARRAYCMPFCT iCompare,
                                            ZMContext *iContext) {
    return iObject ? AddIfNotHereSorted(iObject->GetID(), iCompare, iContext) : 0;
}

// The cursor moves on to the next node when it was on this one, and its
// index follows the nodes before it.
ZM_ID ZMObjectArray::RemoveNode(Node *iNode) {
    ZM_ID id = iNode->id;
    if (iNode == m_Current) {
        m_Current = iNode->next;
        if (!m_Current)
            m_Position = -1;
    } else if (m_Current && PositionOf(iNode) < m_Position) {
        --m_Position;
    }
    Unlink(iNode);
    return id;
}

ZM_ID ZMObjectArray::PopFront() {
    if (!m_Head) {
        m_Count = 0;
        return 0;
    }
    return RemoveNode(m_Head);
}

ZM_ID ZMObjectArray::PopBack() {
    if (!m_Tail) {
        m_Count = 0;
        return 0;
    }
    return RemoveNode(m_Tail);
}

ZM_ID ZMObjectArray::RemoveAtCursor() {
    return m_Current ? RemoveNode(m_Current) : 0;
}

int ZMObjectArray::RemoveId(ZM_ID iID) {
    Node *node = FindIdNode(iID);
    if (!node)
        return 0;
    RemoveNode(node);
    return 1;
}

int ZMObjectArray::RemoveObject(ZMObject *iObject) {
    return RemoveId(IdOf(iObject));
}

void ZMObjectArray::Clear() {
    while (m_Head) {
        Node *next = m_Head->next;
        YxMemoryManager::Instance()->FreeToPool(sizeof(Node), m_Head);
        m_Head = next;
    }
    m_Tail = nullptr;
    m_Count = 0;
    Reset();
}

BOOL ZMObjectArray::RemoveMissingObjects(ZMContext *iContext) {
    BOOL removed = FALSE;
    for (Node *node = m_Head; node;) {
        Node *next = node->next;
        if (!ObjectOf(iContext, node->id)) {
            RemoveNode(node);
            removed = TRUE;
        }
        node = next;
    }
    return removed;
}

void ZMObjectArray::Sort(ZMOBJECTARRAYCMPFCT iCompare, ZMContext *iContext) {
    if (!iCompare)
        return;
    for (int pass = 1; pass < m_Count; ++pass) {
        BOOL exchanged = FALSE;
        int stop = pass;
        int position = m_Count - 1;
        for (Node *node = m_Tail; node && node->previous && position >= stop;
             node = node->previous, --position) {
            if (iCompare(ObjectOf(iContext, node->id), ObjectOf(iContext, node->previous->id)) < 0) {
                std::swap(node->id, node->previous->id);
                exchanged = TRUE;
            }
        }
        if (!exchanged)
            return;
    }
}

ZMObjectArray *ZMCreateObjectArray() {
    return new ZMObjectArray;
}

void ZMDeleteObjectArray(ZMObjectArray *iArray) {
    delete iArray;
}
