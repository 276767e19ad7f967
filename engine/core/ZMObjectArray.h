#pragma once
// A list of object ids with a cursor: a doubly linked list iterated by
// moving its current node. It keeps ids rather than pointers, so that a
// deleted object simply stops resolving; objects are looked up through the
// context when read. Positions are 0-based.

#include "engine/core/ZMTypes.h"

// Negative when iFirst is to come before iSecond.
typedef int (*ZMOBJECTARRAYCMPFCT)(ZMObject *iFirst, ZMObject *iSecond);

class ZMObjectArray {
public:
    struct Node {
        Node *previous;
        Node *next;
        ZM_ID id;
    };

    ZMObjectArray() = default;
    // The other list's ids, in order.
    ZMObjectArray(const ZMObjectArray &iOther);
    ZMObjectArray &operator=(const ZMObjectArray &) = delete;
    ~ZMObjectArray() { Clear(); }

    int Size() const { return m_Count; }
    int GetCurrentPos() const { return m_Position; }

    // Cursor.
    void Reset();
    BOOL EndOfList() const { return m_Current == nullptr; }
    void Next();
    void Previous();
    // The object under the cursor; null at the end or when it no longer exists.
    ZMObject *GetData(ZMContext *iContext) const;
    ZM_ID GetDataId() const { return m_Current ? m_Current->id : 0; }
    // The id replaced, 0 without cursor.
    ZM_ID SetDataId(ZM_ID iID);
    ZM_ID SetDataObject(ZMObject *iObject);
    // 0, leaving the cursor, outside 0 <= iPos < Size.
    int PositionFind(int iPos);
    // Moves the cursor there; 0 outside the list.
    ZM_ID GetDataAt(int iPos);
    ZM_ID GetIdAtPosition(int iPos) const;
    void SwapCurrentWithNext();

    // Searches; the cursor stays where it was but for FindId.
    int FindId(ZM_ID iID);
    Node *FindIdNode(ZM_ID iID) const;
    int FindIdPosition(ZM_ID iID) const;
    int FindObject(ZMObject *iObject);
    Node *FindObjectNode(ZMObject *iObject) const;
    int FindObjectPosition(ZMObject *iObject) const;

    // Insertion.
    void AppendId(ZM_ID iID);
    void AppendObject(ZMObject *iObject);
    void InsertFront(ZM_ID iID);
    void InsertFront(ZMObject *iObject);
    // At the front when there is no cursor.
    void InsertBeforeCursor(ZM_ID iID);
    void InsertBeforeCursor(ZMObject *iObject);
    // -1 for no list.
    int AppendList(const ZMObjectArray *iOther);
    // 1 when added.
    int AddIfNotHere(ZM_ID iID);
    int AddObjectIfNotHere(ZMObject *iObject);
    // Append, then sort.
    void AppendSorted(ZM_ID iID, ZMOBJECTARRAYCMPFCT iCompare, ZMContext *iContext);
    void AppendObjectSorted(ZMObject *iObject, ZMOBJECTARRAYCMPFCT iCompare, ZMContext *iContext);
    int AddIfNotHereSorted(ZM_ID iID, ZMOBJECTARRAYCMPFCT iCompare, ZMContext *iContext);
    int AddObjectIfNotHereSorted(ZMObject *iObject, ZMOBJECTARRAYCMPFCT iCompare, ZMContext *iContext);

    // Removal; each gives the id taken out, 0 for none.
    ZM_ID PopFront();
    ZM_ID PopBack();
    // The cursor moves on to the next node.
    ZM_ID RemoveAtCursor();
    // 1 when found.
    int RemoveId(ZM_ID iID);
    int RemoveObject(ZMObject *iObject);
    void Clear();
    // TRUE when an id whose object no longer exists was removed.
    BOOL RemoveMissingObjects(ZMContext *iContext);

    // Stable bubble sort on the objects the ids name.
    void Sort(ZMOBJECTARRAYCMPFCT iCompare, ZMContext *iContext);

private:
    Node *NewNode(ZM_ID iID);
    void Unlink(Node *iNode);
    ZM_ID RemoveNode(Node *iNode);
    Node *NodeAt(int iPos) const;
    int PositionOf(const Node *iNode) const;

    Node *m_Current = nullptr;
    Node *m_Head = nullptr;
    Node *m_Tail = nullptr;
    int m_Count = 0;
    // -1 when the cursor is off the list.
    int m_Position = -1;
};

// Lists made for callers by the engine.
ZMObjectArray *ZMCreateObjectArray();
// Null is ignored.
void ZMDeleteObjectArray(ZMObjectArray *iArray);
