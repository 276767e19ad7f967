#include "engine/core/ZMObjectArray.h"
#include "engine/testing/ZMTestObject.h"
#include "engine/testing/behavior/ZMTestParameterContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<ZM_ID> IdsOf(const ZMObjectArray &iList) {
    std::vector<ZM_ID> ids;
    for (int i = 0; i < iList.Size(); ++i)
        ids.push_back(iList.GetIdAtPosition(i));
    return ids;
}

ZMObjectArray ListOf(std::initializer_list<ZM_ID> iIDs) {
    ZMObjectArray list;
    for (ZM_ID id : iIDs)
        list.AppendId(id);
    return list;
}

TEST(ObjectArrayTest, TheCursorWalksBothWaysAndFallsOffTheEnds) {
    ZMObjectArray list;
    EXPECT_TRUE(list.EndOfList());
    EXPECT_EQ(list.PopFront(), 0u);
    EXPECT_EQ(list.Size(), 0);
    list.AppendId(7);
    EXPECT_FALSE(list.EndOfList()) << "the first node becomes the cursor";
    EXPECT_EQ(list.GetCurrentPos(), 0);
    EXPECT_EQ(list.GetDataId(), 7u);
    list.AppendId(8);
    list.AppendId(9);
    list.Next();
    EXPECT_EQ(list.GetDataId(), 8u);
    EXPECT_EQ(list.GetCurrentPos(), 1);
    list.Next();
    list.Next();
    EXPECT_TRUE(list.EndOfList());
    EXPECT_EQ(list.GetCurrentPos(), -1);
    EXPECT_EQ(list.SetDataId(3), 0u) << "nothing under the cursor";
    list.Reset();
    list.Previous();
    EXPECT_TRUE(list.EndOfList());
    list.Reset();
    EXPECT_EQ(list.SetDataId(6), 7u);
    EXPECT_EQ(IdsOf(list), (std::vector<ZM_ID>{6, 8, 9}));
}

TEST(ObjectArrayTest, PositionsAreFoundFromWhereverTheCursorIs) {
    ZMObjectArray list = ListOf({10, 11, 12, 13, 14});
    EXPECT_EQ(list.PositionFind(3), 1);
    EXPECT_EQ(list.GetDataId(), 13u);
    EXPECT_EQ(list.PositionFind(1), 1);
    EXPECT_EQ(list.GetDataId(), 11u);
    EXPECT_EQ(list.PositionFind(5), 0) << "past the end";
    EXPECT_EQ(list.GetDataId(), 11u) << "the cursor stays";
    EXPECT_EQ(list.PositionFind(-1), 0);
    list.PositionFind(4);
    list.Next();
    EXPECT_EQ(list.PositionFind(2), 1) << "from the head when the cursor was lost";
    EXPECT_EQ(list.GetDataId(), 12u);
    EXPECT_EQ(list.GetDataAt(4), 14u);
    EXPECT_EQ(list.GetCurrentPos(), 4);
    EXPECT_EQ(list.GetIdAtPosition(0), 10u);
    EXPECT_EQ(list.GetCurrentPos(), 4) << "GetIdAtPosition leaves the cursor";
    list.PositionFind(1);
    list.SwapCurrentWithNext();
    EXPECT_EQ(IdsOf(list), (std::vector<ZM_ID>{10, 12, 11, 13, 14}));
}

TEST(ObjectArrayTest, InsertionsKeepTheCursorOnItsNode) {
    ZMObjectArray list = ListOf({1, 2, 3});
    list.PositionFind(1);
    list.InsertFront(ZM_ID(0));
    EXPECT_EQ(list.GetCurrentPos(), 2);
    EXPECT_EQ(list.GetDataId(), 2u);
    list.InsertBeforeCursor(5);
    EXPECT_EQ(list.GetCurrentPos(), 3);
    EXPECT_EQ(IdsOf(list), (std::vector<ZM_ID>{0, 1, 5, 2, 3}));
    list.PositionFind(4);
    list.Next();
    list.InsertBeforeCursor(9);
    EXPECT_EQ(list.GetIdAtPosition(0), 9u) << "without a cursor, at the front";
    EXPECT_EQ(list.AddIfNotHere(9), 0);
    EXPECT_EQ(list.AddIfNotHere(4), 1);
    EXPECT_EQ(list.AppendList(nullptr), -1);
    ZMObjectArray copy(list);
    EXPECT_EQ(copy.AppendList(&copy), 0);
    EXPECT_EQ(copy.Size(), 2 * list.Size()) << "a list appended to itself doubles once";
}

TEST(ObjectArrayTest, RemovalsMoveTheCursorOnlyOffRemovedNodes) {
    ZMObjectArray list = ListOf({1, 2, 3, 4, 5});
    list.PositionFind(2);
    EXPECT_EQ(list.RemoveId(1), 1);
    EXPECT_EQ(list.GetDataId(), 3u);
    EXPECT_EQ(list.GetCurrentPos(), 1) << "a node before the cursor went";
    EXPECT_EQ(list.RemoveId(5), 1);
    EXPECT_EQ(list.GetCurrentPos(), 1);
    EXPECT_EQ(list.RemoveId(42), 0);
    EXPECT_EQ(list.RemoveAtCursor(), 3u);
    EXPECT_EQ(list.GetDataId(), 4u) << "the cursor moves on";
    EXPECT_EQ(list.GetCurrentPos(), 1);
    EXPECT_EQ(list.RemoveId(4), 1);
    EXPECT_TRUE(list.EndOfList());
    EXPECT_EQ(IdsOf(list), (std::vector<ZM_ID>{2}));
    EXPECT_EQ(list.PopBack(), 2u);
    EXPECT_EQ(list.PopBack(), 0u);
    EXPECT_EQ(list.Size(), 0);

    ZMObjectArray queue = ListOf({6, 7});
    EXPECT_EQ(queue.PopFront(), 6u);
    EXPECT_EQ(queue.GetDataId(), 7u);
    EXPECT_EQ(queue.GetCurrentPos(), 0);
    queue.Clear();
    EXPECT_EQ(queue.Size(), 0);
    EXPECT_TRUE(queue.EndOfList());
}

TEST(ObjectArrayTest, SearchesLeaveTheCursorButFindId) {
    ZMObjectArray list = ListOf({4, 5, 6, 5});
    EXPECT_EQ(list.FindIdPosition(5), 1);
    EXPECT_EQ(list.FindIdPosition(8), -1);
    EXPECT_EQ(list.FindIdNode(6)->id, 6u);
    EXPECT_EQ(list.GetCurrentPos(), 0);
    EXPECT_EQ(list.FindId(6), 1);
    EXPECT_EQ(list.GetCurrentPos(), 2);
    EXPECT_EQ(list.FindId(8), 0);
    EXPECT_EQ(list.GetCurrentPos(), 2);
}

// Deleted objects stop resolving: their ids stay until asked to go.
TEST(ObjectArrayTest, IdsOfDeletedObjectsStopResolving) {
    ZMTestParameterContext params;
    ZMContext *context = &params.Context();
    ZMObject *kept = ZMTestObject::Create(context, ZMCID_OBJECT);
    ZMObject *deleted = ZMTestObject::Create(context, ZMCID_OBJECT);
    ZMObject *alsoKept = ZMTestObject::Create(context, ZMCID_OBJECT);
    ZMObjectArray *list = ZMCreateObjectArray();
    list->AppendObject(kept);
    list->AppendObject(deleted);
    list->AppendObject(nullptr);
    list->AppendObject(alsoKept);
    list->AppendObject(deleted);
    ZM_ID id = deleted->GetID();
    context->DestroyObject(deleted);

    list->PositionFind(1);
    EXPECT_EQ(list->GetDataId(), id);
    EXPECT_EQ(list->GetData(context), nullptr);
    EXPECT_EQ(list->FindObjectPosition(alsoKept), 2);
    EXPECT_TRUE(list->RemoveMissingObjects(context));
    EXPECT_EQ(IdsOf(*list), (std::vector<ZM_ID>{kept->GetID(), alsoKept->GetID()}));
    EXPECT_FALSE(list->RemoveMissingObjects(context));
    list->Reset();
    EXPECT_EQ(list->GetData(context), kept);
    EXPECT_EQ(list->AddObjectIfNotHere(kept), 0);
    EXPECT_EQ(list->RemoveObject(kept), 1);
    ZMDeleteObjectArray(list);
    ZMDeleteObjectArray(nullptr);
}

int ByName(ZMObject *iFirst, ZMObject *iSecond) {
    return strcmp(iFirst->GetName(), iSecond->GetName());
}

TEST(ObjectArrayTest, SortingOrdersTheObjectsAndKeepsEqualOnes) {
    ZMTestParameterContext params;
    ZMContext *context = &params.Context();
    const char *names[] = {"d", "b", "c", "b", "a"};
    std::vector<ZMObject *> objects;
    ZMObjectArray list;
    for (const char *name : names) {
        objects.push_back(ZMTestObject::Create(context, ZMCID_OBJECT, name));
        list.AppendObject(objects.back());
    }
    list.Sort(ByName, context);
    EXPECT_EQ(IdsOf(list), (std::vector<ZM_ID>{objects[4]->GetID(), objects[1]->GetID(), objects[3]->GetID(),
                                               objects[2]->GetID(), objects[0]->GetID()}));
    ZMObject *first = ZMTestObject::Create(context, ZMCID_OBJECT, "0");
    list.AppendObjectSorted(first, ByName, context);
    EXPECT_EQ(list.GetIdAtPosition(0), first->GetID());
    EXPECT_EQ(list.AddObjectIfNotHereSorted(first, ByName, context), 0);
    EXPECT_EQ(list.Size(), 6);
}

} // namespace
