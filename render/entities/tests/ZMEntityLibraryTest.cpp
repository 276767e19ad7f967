#include "render/entities/ZMEntityLibrary.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMEntityLibraryLink.h"
#include "engine/core/ZMObjectManager.h"
#include "engine/testing/ZMTestClassRegistry.h"
#include "engine/testing/ZMTestContext.h"
#include "engine/testing/ZMTestNode.h"
#include "render/entities/ZM3dEntity.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Entity : public ZM3dEntity {
public:
    Entity(ZMContext *iContext, ZM3dEntity *iParent) : ZM3dEntity(iContext), m_Parent(iParent) {}
    ZM_CLASSID GetClassID() const override { return ZMCID_3DENTITY; }
    ZM3dEntity *GetParent() override { return m_Parent; }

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
