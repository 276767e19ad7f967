/*
 * Checks how behaviors act as scripts of behavioral objects: adding, ordering, refusing, removing
 * and destroying them, and how they follow their object into scenes. The fixture registers the
 * classes and makes named script graphs; each test attaches them to an object and reads back the
 * owner, the order or the scene entries. The last test nests behaviors to show that activity in a
 * scene is decided by the outermost script and its owner.
 */
#include "engine/behavior/ZMBehavior.h"
#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/behavior/ZMTestParameterContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Behavioral objects with the behavior library's behaviors as scripts.
class BeObjectScripts : public ::testing::Test {
protected:
    BeObjectScripts() {
        ZMClassRegisterOf<ZMSceneObject>(ZMCID_OBJECT);
        ZMClassRegisterOf<ZMBeObject>(ZMCID_SCENEOBJECT);
        ZMClassRegisterOf<ZMScene>(ZMCID_BEOBJECT);
        ZMClassRegisterOf<ZMGroup>(ZMCID_BEOBJECT);
        ZMClassRegisterOf<ZMLevel>(ZMCID_BEOBJECT);
        ZMUpdateClassHierarchy();
    }

    ZMBeObject *Make() { return static_cast<ZMBeObject *>(m_Params.Context().CreateObject(ZMCID_BEOBJECT)); }
    // Gives a behavior ready for AddScript: a graph of script type, owned by nobody until it is
    // added. The default priority of 0 suits tests in which order does not matter.
    ZMBehavior *Script(const char *iName, int iPriority = 0) {
        ZMBehavior *script =
            static_cast<ZMBehavior *>(m_Params.Context().CreateObject(ZMCID_BEHAVIOR, iName));
        script->UseGraph();
        script->SetType(ZMBEHAVIORTYPE_SCRIPT);
        script->SetPriority(iPriority);
        return script;
    }
    // Lists the names in the object's own script order, so a comparison checks order and content
    // at once. Each script must have a name, because a std::string cannot be built from null.
    static std::vector<std::string> Names(ZMBeObject *iObject) {
        std::vector<std::string> names;
        for (int i = 0; i < iObject->GetScriptCount(); ++i)
            names.push_back(iObject->GetScript(i)->GetName());
        return names;
    }

    ZMTestParameterContext m_Params;
};

TEST_F(BeObjectScripts, ScriptsBelongToTheirObjectInPriorityOrder) {
    ZMBeObject *object = Make();
    // The lower priority is added first, so keeping the order of insertion would fail. Priorities
    // 5 and 1 give high, low; raising low to 9 turns the order around.
    ZMBehavior *low = Script("low", 1), *high = Script("high", 5);
    ASSERT_EQ(object->AddScript(low), ZMERR_OK);
    ASSERT_EQ(object->AddScript(high), ZMERR_OK);
    EXPECT_EQ(low->GetOwner(), object);
    EXPECT_EQ(Names(object), (std::vector<std::string>{"high", "low"}));
    // A script whose priority changes has its owner re-sort.
    low->SetPriority(9);
    EXPECT_EQ(Names(object), (std::vector<std::string>{"low", "high"}));
    // The argument is a position here, and after the re-sort position 0 is low. The scene test
    // further down removes its script by id instead.
    EXPECT_EQ(object->RemoveScript(0), low);
    EXPECT_EQ(low->GetOwner(), nullptr);
}

TEST_F(BeObjectScripts, ABehaviorForAnotherClassIsRefused) {
    ZMBeObject *object = Make();
    ZMBehavior *script = Script("entities");
    script->SetCompatibleClassID(ZMCID_3DENTITY);
    // A refusal must leave nothing half done: the script gets no owner and the object's list stays
    // empty.
    EXPECT_EQ(object->AddScript(script), ZMERR_BEHAVIORNOTADDABLE);
    EXPECT_EQ(script->GetOwner(), nullptr);
    EXPECT_EQ(object->GetScriptCount(), 0);
}

TEST_F(BeObjectScripts, ADeletedScriptLeavesItsOwner) {
    ZMBeObject *object = Make();
    ZMBehavior *kept = Script("kept"), *deleted = Script("deleted");
    object->AddScript(kept);
    object->AddScript(deleted);
    // The script is destroyed through the context, without a RemoveScript first. The owner's list
    // has to drop it on its own, or it would keep a pointer to freed memory.
    m_Params.Context().DestroyObject(deleted);
    EXPECT_EQ(Names(object), (std::vector<std::string>{"kept"}));
    // Running what is left touches no freed behavior.
    object->ExecuteBehaviors(10);
    // An owner takes its scripts along.
    ZM_ID keptID = kept->GetID();
    m_Params.Context().DestroyObject(object);
    EXPECT_EQ(m_Params.Context().GetObject(keptID), nullptr);
}

TEST_F(BeObjectScripts, ScriptsJoinTheScenesOfTheirObject) {
    ZMScene *scene = static_cast<ZMScene *>(m_Params.Context().CreateObject(ZMCID_SCENE));
    ZMBeObject *object = Make();
    scene->AddObjectToScene(object);
    ZMBehavior *script = Script("script");
    // The object is already in the scene when the script arrives, so AddScript itself has to enter
    // the script there, and RemoveScript has to take it out again.
    object->AddScript(script);
    EXPECT_TRUE(scene->IsObjectHere(script));
    object->RemoveScript(script->GetID());
    EXPECT_FALSE(scene->IsObjectHere(script));
}

// A block deep in a script is active in a scene as far as its script is:
// the object must be in the scene and the script's entry there active; a
// level's behaviors are active in every scene.
TEST_F(BeObjectScripts, ABehaviorIsActiveInASceneThroughItsScript) {
    ZMScene *scene = static_cast<ZMScene *>(m_Params.Context().CreateObject(ZMCID_SCENE));
    ZMScene *elsewhere = static_cast<ZMScene *>(m_Params.Context().CreateObject(ZMCID_SCENE));
    ZMBeObject *object = Make();
    ZMBehavior *script = Script("script");
    ZMBehavior *graph = Script("graph");
    // The helper makes script graphs, but this one is to sit inside another. With the flag
    // cleared, only the outer behavior counts as the script that the block belongs to.
    graph->SetFlags(graph->GetFlags() & ~ZMBEHAVIOR_SCRIPT);
    ZMBehavior *block = static_cast<ZMBehavior *>(m_Params.Context().CreateObject(ZMCID_BEHAVIOR));
    ASSERT_EQ(graph->AddSubBehavior(block), ZMERR_OK);
    ASSERT_EQ(script->AddSubBehavior(graph), ZMERR_OK);
    EXPECT_FALSE(block->IsActiveInScene(scene)) << "no owner";

    object->AddScript(script);
    EXPECT_FALSE(block->IsActiveInScene(scene)) << "the owner is in no scene";
    scene->AddObjectToScene(object);
    struct {
        // The flags are those of the script's entry in the scene. ACTIVATE alone does not count as
        // active; only ACTIVE does.
        ZMDWORD scriptEntry;
        BOOL active;
    } cases[] = {{0, FALSE}, {ZM_SCENEENTRY_ACTIVE, TRUE}, {ZM_SCENEENTRY_ACTIVATE, FALSE}};
    for (const auto &c : cases) {
        scene->SetObjectFlags(script, c.scriptEntry);
        // Only the script's entry counts, not the inner behaviors' own.
        scene->SetObjectFlags(block, ZM_SCENEENTRY_ACTIVE);
        // In the first and third rows the block's own entry is ACTIVE and the answer must still be
        // FALSE, which proves that the script's entry decides.
        EXPECT_EQ(block->IsActiveInScene(scene), c.active) << c.scriptEntry;
        EXPECT_EQ(script->IsActiveInScene(scene), c.active) << c.scriptEntry;
    }
    EXPECT_FALSE(block->IsActiveInScene(elsewhere));
    EXPECT_FALSE(block->IsActiveInScene(nullptr));

    ZMLevel *level = static_cast<ZMLevel *>(m_Params.Context().CreateObject(ZMCID_LEVEL));
    ZMBehavior *levelScript = Script("level script");
    ASSERT_EQ(level->AddScript(levelScript), ZMERR_OK);
    // The level was never added to this scene, so the TRUE comes from the owner being a level and
    // not from a scene entry.
    EXPECT_TRUE(levelScript->IsActiveInScene(elsewhere));
}

} // namespace
