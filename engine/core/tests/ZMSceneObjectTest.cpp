/*
 * Checks how a scene object and the scenes it belongs to keep each other in step. The object holds
 * one bit per scene, placed by the scene's index, while the scene holds an entry with flags for
 * the object. Tests change membership from either side and read it back through the bits, the
 * entry flags or the current scene in the behavior context. The last two tests cover the attribute
 * lists, which follow newly set bits, and the dependencies registered for the class.
 */
#include "engine/core/ZMSceneObject.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/ZMTestClassRegistry.h"
#include "engine/testing/ZMTestContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class SceneObject : public ::testing::Test {
protected:
    SceneObject() {
        m_Registry.RegisterCoreTree();
        m_Registry.RegisterCoreObjectClasses();
        m_Context = std::make_unique<ZMTestContext>();
    }

    template <class T> T *Make(ZM_CLASSID iClass) {
        // The cast is unchecked, so the class ID has to name a class whose objects really are a T.
        return static_cast<T *>(m_Context->CreateObject(iClass));
    }
    // Scenes with indices 0 to iCount - 1.
    std::vector<ZMScene *> MakeScenes(int iCount) {
        std::vector<ZMScene *> scenes;
        for (int i = 0; i < iCount; ++i)
            scenes.push_back(Make<ZMScene>(ZMCID_SCENE));
        return scenes;
    }

    // Declared before the context: members are destroyed in reverse order, so the context goes
    // while the registry still exists.
    ZMTestClassRegistry m_Registry;
    std::unique_ptr<ZMTestContext> m_Context;
};

TEST_F(SceneObject, ANewObjectIsInNoScene) {
    ZMSceneObject *object = Make<ZMSceneObject>(ZMCID_SCENEOBJECT);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetClassID(), ZMCID_SCENEOBJECT);
    EXPECT_EQ(object->GetSceneCount(), 0);
    // Positions outside the count, negative ones included, give null, and a null scene counts as
    // one the object is not in.
    EXPECT_EQ(object->GetScene(0), nullptr);
    EXPECT_EQ(object->GetScene(-1), nullptr);
    EXPECT_FALSE(object->IsInScene(nullptr));
    EXPECT_FALSE(object->IsActiveInCurrentScene());
    EXPECT_FALSE(object->ClearSceneBit(nullptr));
}

TEST_F(SceneObject, ScenesAreFoundByTheirBits) {
    std::vector<ZMScene *> scenes = MakeScenes(41);
    // Indices follow creation order from 0, so the 41st scene has index 40 and its bit lies beyond
    // the first 32.
    EXPECT_EQ(scenes[40]->GetSceneIndex(), 40);
    ZMSceneObject *object = Make<ZMSceneObject>(ZMCID_SCENEOBJECT);
    int smallSize = object->GetMemoryOccupation();
    // Joined in the order 40, 0, yet GetScene below lists 0 first: positions follow the scene
    // index, not the order of joining.
    scenes[40]->AddObject(object);
    scenes[0]->AddObject(object);
    EXPECT_EQ(object->GetSceneCount(), 2);
    EXPECT_EQ(object->GetScene(0), scenes[0]);
    EXPECT_EQ(object->GetScene(1), scenes[40]);
    EXPECT_EQ(object->GetScene(2), nullptr);
    EXPECT_TRUE(object->IsInScene(scenes[40]));
    EXPECT_FALSE(object->IsInScene(scenes[1]));
    // The bits beyond 32 live on the heap: one more word.
    EXPECT_EQ(object->GetMemoryOccupation(), smallSize + 4);
    EXPECT_EQ(smallSize, 20 + 4 + 8);
}

TEST_F(SceneObject, LeavingEveryScene) {
    std::vector<ZMScene *> scenes = MakeScenes(3);
    ZMSceneObject *object = Make<ZMSceneObject>(ZMCID_SCENEOBJECT);
    for (ZMScene *scene : scenes)
        scene->AddObjectToScene(object);
    EXPECT_EQ(object->GetSceneCount(), 3);
    object->RemoveFromAllScenes();
    EXPECT_EQ(object->GetSceneCount(), 0);
    for (ZMScene *scene : scenes) {
        EXPECT_FALSE(scene->IsObjectHere(object));
        EXPECT_EQ(scene->GetObjectFlags(object), 0u);
    }
    // Through the object's own operations.
    object->AddToScene(scenes[1]);
    EXPECT_TRUE(scenes[1]->IsObjectHere(object));
    // The result tells whether the bit was set, so a second call gives FALSE. The bit is then set
    // again so that RemoveFromScene starts from an object that belongs to the scene.
    EXPECT_TRUE(object->ClearSceneBit(scenes[1]));
    EXPECT_FALSE(object->ClearSceneBit(scenes[1]));
    object->SetSceneBit(scenes[1]);
    object->RemoveFromScene(scenes[1]);
    EXPECT_FALSE(object->IsInScene(scenes[1]));
}

TEST_F(SceneObject, ActivityInTheCurrentScene) {
    ZMScene *scene = Make<ZMScene>(ZMCID_SCENE);
    ZMSceneObject *object = Make<ZMSceneObject>(ZMCID_SCENEOBJECT);
    scene->AddObject(object);
    scene->SetObjectFlags(object, ZM_SCENEENTRY_ACTIVE);
    EXPECT_FALSE(object->IsActiveInCurrentScene());
    m_Context->GetBehaviorContext().CurrentScene = scene;
    EXPECT_TRUE(object->IsActiveInCurrentScene());
    // SetObjectFlags replaces the entry's flags, so ACTIVE is gone even though the scene is still
    // current.
    scene->SetObjectFlags(object, ZM_SCENEENTRY_NEW);
    EXPECT_FALSE(object->IsActiveInCurrentScene());
    // A scene belongs to itself and is active in itself.
    EXPECT_TRUE(scene->IsInScene(scene));
    EXPECT_TRUE(scene->IsActiveInCurrentScene());
}

TEST_F(SceneObject, OnlyANewlySetBitTellsTheAttributeManager) {
    ZMAttributeManager *attributes = m_Context->GetAttributeManager();
    int type = attributes->RegisterAttributeType("Tag", ZMGUID(), ZMCID_BEOBJECT);
    ZMScene *scene = Make<ZMScene>(ZMCID_SCENE);
    ZMBeObject *object = Make<ZMBeObject>(ZMCID_BEOBJECT);
    object->SetAttribute(type);
    m_Context->GetBehaviorContext().CurrentScene = scene;
    // The attribute was set while the object was in no scene; gaining the current scene's bit is
    // what lists it.
    object->SetSceneBit(scene);
    EXPECT_EQ(attributes->GetAttributeListPtr(type).Size(), 1);
    // Emptied behind the object's back: a second setting of the same bit adds nothing.
    attributes->RebuildSceneLists(nullptr);
    object->SetSceneBit(scene);
    EXPECT_EQ(attributes->GetAttributeListPtr(type).Size(), 0);
}

TEST_F(SceneObject, ClassDescription) {
    const ZMClassDesc *desc = ZMGetClassDesc(ZMCID_SCENEOBJECT);
    EXPECT_STREQ(ZMClassIDToString(ZMCID_SCENEOBJECT), "Scene Object");
    EXPECT_EQ(desc->m_Parameter, ZMGUID(0x5BDF2D37, 0x64EA731F));
    // The array is indexed by operation code less one. The value 1 switches on the single copy
    // dependency by default.
    EXPECT_EQ(desc->m_DefaultDependencies[ZM_DEPENDENCIES_COPY - 1], 1u);
    EXPECT_EQ(ZMSceneObject::GetDependenciesCount(ZM_DEPENDENCIES_COPY), 1);
    EXPECT_EQ(ZMSceneObject::GetDependenciesCount(ZM_DEPENDENCIES_DELETE), 0);
    EXPECT_STREQ(ZMSceneObject::GetDependencies(0, ZM_DEPENDENCIES_COPY), "Scenes Belonging");
    // An operation without dependencies and a position past the count both give null.
    EXPECT_EQ(ZMSceneObject::GetDependencies(0, ZM_DEPENDENCIES_SAVE), nullptr);
    EXPECT_EQ(ZMSceneObject::GetDependencies(1, ZM_DEPENDENCIES_COPY), nullptr);
}

} // namespace
