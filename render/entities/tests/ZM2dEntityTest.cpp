#include "render/entities/ZM2dEntity.h"

#include <gtest/gtest.h>

#include <memory>

TEST(TwoDEntity, SetParentRefusesItselfAndItsDescendants) {
    ZM2dEntity root, child, grandchild;
    EXPECT_TRUE(child.SetParent(&root));
    EXPECT_TRUE(grandchild.SetParent(&child));
    EXPECT_FALSE(root.SetParent(&grandchild));
    EXPECT_FALSE(root.SetParent(&root));
    EXPECT_EQ(root.GetParent(), nullptr);
    EXPECT_TRUE(child.SetParent(&root)) << "the current parent";
    ASSERT_EQ(root.GetChildrenCount(), 1);
    EXPECT_EQ(root.GetChild(0), &child);
    EXPECT_TRUE(grandchild.SetParent(&root));
    EXPECT_EQ(child.GetChildrenCount(), 0);
    EXPECT_EQ(root.GetChildrenCount(), 2);
    EXPECT_TRUE(grandchild.SetParent(nullptr));
    EXPECT_EQ(root.GetChildrenCount(), 1);
}

TEST(TwoDEntity, ADestroyedEntityLeavesItsParentAndFreesItsChildren) {
    ZM2dEntity root, child;
    auto middle = std::make_unique<ZM2dEntity>();
    middle->SetParent(&root);
    child.SetParent(middle.get());
    middle.reset();
    EXPECT_EQ(root.GetChildrenCount(), 0);
    EXPECT_EQ(child.GetParent(), nullptr);
}

TEST(TwoDEntity, SizeKeepsTheTopLeftAndFlagsFollowModifyFlags) {
    ZM2dEntity entity;
    EXPECT_EQ(entity.GetFlags(), 0x280501u);
    entity.ModifyFlags(ZM_2DENTITY_BACKGROUND, ZM_2DENTITY_RATIOOFFSET);
    EXPECT_TRUE(entity.IsBackground());
    EXPECT_EQ(entity.GetFlags() & ZM_2DENTITY_RATIOOFFSET, 0u);
    entity.SetSize(Yx2DVector(4.0f, 2.0f));
    Yx2DVector size;
    EXPECT_EQ(entity.GetSize(size), ZMERR_OK);
    EXPECT_EQ(size.x, 4.0f);
    EXPECT_EQ(size.y, 2.0f);
    EXPECT_EQ(entity.GetSize(size, TRUE), ZMERR_INVALIDPARAMETER) << "no homogeneous rectangle";
}
