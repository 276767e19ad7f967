#include "render/entities/ZMEntityLibrary.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMEntityLibraryLink.h"
#include "engine/core/ZMObjectManager.h"
#include "engine/testing/ZMTestClassRegistry.h"
#include "engine/testing/ZMTestContext.h"
#include "engine/testing/ZMTestNode.h"
#include "engine/testing/ZMTestObject.h"
#include "render/entities/ZM3dEntity.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Entity : public ZM3dEntity {
public:
    Entity(ZMContext *iContext, ZM3dEntity *iParent) : ZM3dEntity(iContext), m_Parent(iParent) {}
    ZM_CLASSID GetClassID() const override { return ZMCID_3DENTITY; }
    ZM3dEntity *GetParent() override { return m_Parent; }
    void GetPosition(YxVector *oPosition, ZM3dEntity *iReference) override {
        *oPosition = iReference ? YxVector(0, 0, 0) : m_Position;
    }
    // Translations by the position, as seen from the world.
    void Transform(YxVector *oDest, const YxVector *iSource, ZM3dEntity *) override {
        *oDest = *iSource + m_Position;
    }
    void InverseTransform(YxVector *oDest, const YxVector *iSource, ZM3dEntity *) override {
        *oDest = *iSource - m_Position;
    }
    void TransformVector(YxVector *oDest, const YxVector *iSource, ZM3dEntity *) override {
        *oDest = *iSource;
    }
    YxVector m_Position{1, 2, 3};

    // In the context's memory: the context releases it through the registry.
    static Entity *Create(ZMContext *iContext, ZM3dEntity *iParent) {
        return new (ZMAllocateObjectBlock(iContext, sizeof(Entity))) Entity(iContext, iParent);
    }

private:
    ZM3dEntity *m_Parent;
};

} // namespace

TEST(EntityLibrary, TheCoreFindsTheRootEntitiesThroughTheLinkUntilShutdown) {
    ZMTestClassRegistry registry;
    registry.RegisterCoreTree();
    ZMRegisterTestNodeClass({ZMCID_3DENTITY, ZMCID_OBJECT, "3D Entity"});
    ZMUpdateClassHierarchy();
    ZMTestContext context;
    Entity *root = Entity::Create(&context, nullptr);
    Entity *child = Entity::Create(&context, root);
    ZMObjectManager *objects = context.GetObjectManager();
    objects->RecordNewObject(root);
    objects->RecordNewObject(child);

    ZMEntityLibraryStartUp();
    XObjectPointerArray roots;
    EXPECT_EQ(objects->FillRootEntityList(roots), ZMERR_OK);
    EXPECT_EQ(std::vector<ZMObject *>(roots.Begin(), roots.End()), std::vector<ZMObject *>{root});

    ZMEntityLibraryShutdown();
    EXPECT_EQ(ZMGetEntityLibraryLink(), nullptr);
}

TEST(EntityLibrary, TheCoreConvertsEntitiesAndAsksTheirPositionThroughTheLink) {
    ZMTestClassRegistry registry;
    registry.RegisterCoreTree();
    ZMTestContext context;
    Entity *entity = Entity::Create(&context, nullptr);
    ZMTestObject *node = ZMTestObject::Create(&context, ZMCID_OBJECT);
    YxVector position(9, 9, 9);

    EXPECT_EQ(ZMEntityObject(entity), nullptr) << "no link yet";
    EXPECT_FALSE(ZMGetEntityPosition(entity, &position));
    EXPECT_EQ(position.x, 9.0f) << "untouched";

    ZMEntityLibraryStartUp();
    EXPECT_EQ(ZMEntityObject(entity), static_cast<ZMObject *>(entity));
    EXPECT_EQ(ZMObjectEntity(entity), entity);
    EXPECT_EQ(ZMObjectEntity(node), nullptr) << "a node is no entity";
    EXPECT_EQ(ZMObjectEntity(nullptr), nullptr);
    EXPECT_TRUE(ZMGetEntityPosition(entity, &position));
    EXPECT_EQ(position.y, 2.0f);
    EXPECT_TRUE(ZMGetEntityPosition(entity, &position, entity));
    EXPECT_EQ(position.y, 0.0f) << "the reference reaches the entity";
    YxVector moved;
    ZMEntityTransform(entity, &moved, YxVector(1, 1, 1));
    EXPECT_EQ(moved.z, 4.0f);
    ZMEntityInverseTransform(entity, &moved, YxVector(1, 1, 1));
    EXPECT_EQ(moved.z, -2.0f);
    ZMEntityTransformVector(entity, &moved, YxVector(1, 1, 1));
    EXPECT_EQ(moved.z, 1.0f);
    ZMEntityLibraryShutdown();
    ZMEntityTransform(entity, &moved, YxVector(5, 5, 5));
    EXPECT_EQ(moved.z, 5.0f) << "without a link the point stays";
}
