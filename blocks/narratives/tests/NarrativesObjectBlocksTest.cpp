/*
 * Checks the blocks that create, load, copy, rename and delete objects by running them in the
 * level the base fixture supplies. A test sets inputs and settings by index, runs the block, then
 * compares its return code, the outputs it took and the objects now in the context. These are
 * separate signals: a load that fails still returns ZMBR_OK and shows the failure only by the
 * output it takes. The loading tests first save objects to a scratch folder and destroy the
 * originals, so whatever is found by name afterwards came from the file.
 */
#include "NarrativesFixture.h"

#include "engine/core/ZMObjectArray.h"
#include "engine/core/ZMObjectManager.h"
#include "engine/core/ZMScene.h"
#include "engine/core/ZMVariableManager.h"
#include "platform/testing/ScratchFolder.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"

#include <algorithm>

namespace {

class ObjectBlocksTest : public NarrativesFixture {
protected:
    // Saves the objects into a file of the folder; its path.
    std::string SaveObjects(const char *iName, std::initializer_list<ZMObject *> iObjects) {
        // The array holds the objects in the order given, and the loading test expects to read
        // them back in that order.
        ZMObjectArray objects;
        for (ZMObject *object : iObjects)
            objects.AppendObject(object);
        const std::string path = m_Folder / iName;
        EXPECT_EQ(Context().Save(path.c_str(), &objects, 0), ZMERR_OK);
        return path;
    }
    ZMBehavior *NewLoader(const std::string &iFile) {
        ZMBehavior *load = NewBlock(ZM_OBJECTLOAD_GUID, m_Level);
        SetText(load, 0, iFile);
        return load;
    }
    // Reads output 0 as object IDs and looks each one up in the context. An entry whose object is
    // gone or has no name becomes "?", so it still counts towards the size. A null array gives an
    // empty list, the same as an array with no entries.
    std::vector<std::string> LoadedNames(ZMBehavior *iLoad) {
        XObjectArray *loaded = nullptr;
        iLoad->GetOutputParameterValue(0, &loaded);
        std::vector<std::string> names;
        for (int i = 0; loaded && i < loaded->Size(); ++i) {
            ZMObject *object = Context().GetObject((*loaded)[i]);
            names.push_back(object && object->GetName() ? object->GetName() : "?");
        }
        return names;
    }
    // Output 1 holds the master object; "none" stands for a null output.
    std::string MasterName(ZMBehavior *iLoad) {
        ZMObject *master = iLoad->GetOutputParameterObject(1);
        return master ? master->GetName() : "none";
    }

    // A member of the fixture, so each test gets a folder object of its own.
    ScratchFolder m_Folder;
};

TEST_F(ObjectBlocksTest, ObjectCreateMakesTheObjectOfTheClass) {
    ZMBehavior *create = NewBlock(ZM_OBJECTCREATE_GUID, m_Level);
    SetInput<ZM_CLASSID>(create, 0, ZMCID_3DENTITY);
    SetText(create, 1, "New Object");
    EXPECT_EQ(Run(create), ZMBR_OK);
    auto *entity = static_cast<ZM3dEntity *>(create->GetOutputParameterObject(0));
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->GetClassID(), ZMCID_3DENTITY);
    EXPECT_STREQ(entity->GetName(), "New Object");
    EXPECT_TRUE(entity->GetFlags() & ZM_3DENTITY_FRAME);
    EXPECT_TRUE(entity->IsDynamic());
    EXPECT_TRUE(LevelScene()->IsObjectHere(entity));
    EXPECT_EQ(TakeOutputs(create), std::vector<int>{0});

    // The same block runs again with setting 0 off, and the result is no longer dynamic. The new
    // scene is also added to the level: the count of 1, with this scene at index 0, shows that the
    // level scene is not counted.
    SetInput<ZM_CLASSID>(create, 0, ZMCID_SCENE);
    SetSetting<BOOL>(create, 0, FALSE);
    EXPECT_EQ(Run(create), ZMBR_OK);
    ZMObject *scene = create->GetOutputParameterObject(0);
    ASSERT_TRUE(ZMIsChildClassOf(scene, ZMCID_SCENE));
    EXPECT_FALSE(scene->IsDynamic());
    EXPECT_EQ(m_Level->GetSceneCount(), 1);
    EXPECT_EQ(m_Level->GetScene(0), scene);

    // Classes for which the block creates nothing. It still returns ZMBR_OK, so the proof is an
    // unchanged object count and an output that still holds the scene from the run before.
    const struct {
        const char *what;
        ZM_CLASSID type;
        std::vector<std::string> console;
    } nothing[] = {{"a level", ZMCID_LEVEL, {"Cannot create a level"}},
                   {"an unknown class", 9999, {}},
                   {"a negative class", -3, {}},
                   {"an abstract class", ZMCID_ANIMATION, {}}};
    for (const auto &c : nothing) {
        SetInput<ZM_CLASSID>(create, 0, c.type);
        const int objects = Context().GetObjectsCount();
        EXPECT_EQ(Run(create), ZMBR_OK) << c.what;
        EXPECT_EQ(create->GetOutputParameterObject(0), scene) << c.what << ": the output is left as it was";
        EXPECT_EQ(Context().GetObjectsCount(), objects) << c.what;
        // Only the level row expects a message. The later rows compare with an empty list, so they
        // also rely on Console() not repeating what it returned before.
        EXPECT_EQ(Console(), c.console) << c.what;
    }
}

TEST_F(ObjectBlocksTest, ObjectLoadAddsWhatItLoadsAndFindsTheMaster) {
    const std::string path = SaveObjects("objects.tmo", {Create<ZMObject>(ZMCID_3DENTITY, "Hero"),
                                                         Create<ZMObject>(ZMCID_BEOBJECT, "Thing"),
                                                         Create<ZMObject>(ZMCID_3DENTITY, "Prop")});
    // With the originals gone, the lookups by name below can only find loaded objects.
    for (const char *name : {"Hero", "Thing", "Prop"})
        Context().DestroyObject(Context().GetObjectByName(name));
    // A launched scene besides the level scene, so the test can see that loaded objects join both.
    auto *room = Create<ZMScene>(ZMCID_SCENE, "Room");
    m_Level->AddScene(room);
    m_Level->LaunchScene(room);
    // Gives the variable a known value, to be compared after the load.
    Context().GetVariableManager()->SetValue("Compatibility/KeepSAS", 0);

    ZMBehavior *load = NewLoader(path);
    // Input 2 is the class wanted for the master. "Thing" has another class and drops out; of
    // "Hero" and "Prop" the later one wins.
    SetInput<ZM_CLASSID>(load, 2, ZMCID_3DENTITY);
    SetSetting<BOOL>(load, 1, TRUE);
    EXPECT_EQ(Run(load), ZMBR_OK);
    EXPECT_EQ(TakeOutputs(load), std::vector<int>{0});
    EXPECT_EQ(LoadedNames(load), (std::vector<std::string>{"Hero", "Thing", "Prop"}));
    EXPECT_EQ(MasterName(load), "Prop") << "the last 3D entity without parent";
    for (const char *name : {"Hero", "Thing", "Prop"}) {
        ZMObject *object = Context().GetObjectByName(name);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_TRUE(object->IsDynamic()) << name;
        EXPECT_TRUE(LevelScene()->IsObjectHere(object)) << name;
        EXPECT_TRUE(room->IsObjectHere(object)) << name;
    }
    // Starts at -1, so a GetValue that wrote nothing could not pass for the expected 0.
    int keep = -1;
    Context().GetVariableManager()->GetValue("Compatibility/KeepSAS", keep);
    EXPECT_EQ(keep, 0) << "the variable gets its value back";

    // Input 1 unloads and answers on output 1, while input 0 loads and answers on output 0.
    EXPECT_EQ(Run(load, 1), ZMBR_OK);
    EXPECT_EQ(TakeOutputs(load), std::vector<int>{1});
    EXPECT_TRUE(LoadedNames(load).empty());
    EXPECT_EQ(Context().GetObjectByName("Hero"), nullptr) << "Unload destroys what was loaded";

    SetText(load, 1, "Hero");
    EXPECT_EQ(Run(load), ZMBR_OK);
    EXPECT_EQ(MasterName(load), "Hero") << "the master by its exact name";
    // Differs from the saved name only in case, so no master is found, yet the load itself
    // succeeds.
    SetText(load, 1, "hero");
    EXPECT_EQ(Run(load), ZMBR_OK);
    EXPECT_EQ(MasterName(load), "none");

    // Two loads have run since the unload and the list holds 3 names, not 6: a load replaces the
    // list instead of adding to it.
    EXPECT_EQ(LoadedNames(load).size(), 3u);
    load->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_RESET);
    EXPECT_TRUE(LoadedNames(load).empty()) << "a reset forgets what was loaded";
    EXPECT_NE(Context().GetObjectByName("Prop"), nullptr) << "and keeps it";
}

TEST_F(ObjectBlocksTest, ObjectLoadFailsForMissingAndRemoteFiles) {
    // A file that was never saved, two remote addresses and an empty name end alike: output 2,
    // input 0 switched off and nothing listed. A new block for each keeps results from carrying
    // over.
    for (const std::string &file : {m_Folder / "none.tmo", std::string("http://localhost/objects.tmo"),
                                    std::string("ftp://host/a.tmo"), std::string()}) {
        ZMBehavior *load = NewLoader(file);
        EXPECT_EQ(Run(load), ZMBR_OK) << file;
        EXPECT_EQ(TakeOutputs(load), std::vector<int>{2}) << file;
        EXPECT_FALSE(load->IsInputActive(0));
        EXPECT_TRUE(LoadedNames(load).empty());
    }
}

TEST_F(ObjectBlocksTest, ObjectLoadMergesALoadedLevel) {
    auto *other = Create<ZMLevel>(ZMCID_LEVEL, "Other");
    auto *cave = Create<ZMScene>(ZMCID_SCENE, "Cave");
    other->AddScene(cave);
    // The rock belongs to both the saved level and its scene, so the merge has to bring over both
    // memberships.
    auto *rock = Create<ZMBeObject>(ZMCID_BEOBJECT, "Rock");
    other->AddObject(rock);
    cave->AddObjectToScene(rock);
    const std::string path = SaveObjects("level.tmo", {other, cave, rock});
    // Goes from the contents to the containers: rock, scene, then level. The casts give the list a
    // single element type.
    for (ZMObject *object :
         {static_cast<ZMObject *>(rock), static_cast<ZMObject *>(cave), static_cast<ZMObject *>(other)})
        Context().DestroyObject(object);
    ZMBehavior *load = NewLoader(path);
    EXPECT_EQ(Run(load), ZMBR_OK);
    EXPECT_EQ(TakeOutputs(load), std::vector<int>{0});
    const std::vector<std::string> names = LoadedNames(load);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Other"), 0) << "the loaded level is left out";
    EXPECT_EQ(Context().GetObjectByName("Other"), nullptr) << "and destroyed";
    EXPECT_EQ(Context().GetCurrentLevel(), m_Level);
    // The current level had no added scene before, so the one counted here is the loaded "Cave".
    ASSERT_EQ(m_Level->GetSceneCount(), 1);
    EXPECT_STREQ(m_Level->GetScene(0)->GetName(), "Cave");
    ZMObject *loadedRock = Context().GetObjectByName("Rock");
    ASSERT_NE(loadedRock, nullptr);
    EXPECT_TRUE(LevelScene()->IsObjectHere(loadedRock));
}

TEST_F(ObjectBlocksTest, ObjectCopySkipsALevelAndNamesItsOutputs) {
    ZMBeObject *hero = NewObject("Hero");
    ZMBehavior *copy = NewBlock(ZM_OBJECTCOPY_GUID, hero);
    // Input 0 is left alone and the objects to copy start at input 1, so output 0 answers input 1
    // and output 1 answers input 2.
    copy->CreateInputParameter("Level", GUID_BEOBJECT);
    // Called by hand after the input is added; the checks below expect one output for each object
    // input, the second named after its input.
    copy->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    ASSERT_EQ(copy->GetOutputParameterCount(), 2);
    EXPECT_STREQ(copy->GetOutputParameter(0)->GetName(), "Original");
    EXPECT_STREQ(copy->GetOutputParameter(1)->GetName(), "Level");
    SetObject(copy, 1, hero);
    SetObject(copy, 2, m_Level);
    // Counted before the run, to show that the level was not copied. Its output stays null while
    // the run still returns ZMBR_OK.
    const int levels = Context().GetObjectsCountByClassID(ZMCID_LEVEL);
    EXPECT_EQ(Run(copy), ZMBR_OK);
    ZMObject *duplicate = copy->GetOutputParameterObject(0);
    ASSERT_NE(duplicate, nullptr);
    EXPECT_NE(duplicate, hero);
    EXPECT_EQ(duplicate->GetClassID(), ZMCID_BEOBJECT);
    EXPECT_TRUE(duplicate->IsDynamic());
    EXPECT_EQ(copy->GetOutputParameterObject(1), nullptr);
    EXPECT_EQ(Context().GetObjectsCountByClassID(ZMCID_LEVEL), levels);
}

TEST_F(ObjectBlocksTest, RenameAndDelete) {
    ZMBeObject *hero = NewObject("Hero");
    ZMBehavior *rename = NewBlock(ZM_OBJECTRENAME_GUID, hero);
    // No object is set yet, which this block reports as a parameter error. The targeted rename and
    // the delete block report a missing object as a target error instead.
    EXPECT_EQ(Run(rename), ZMBR_PARAMETERERROR);
    SetObject(rename, 0, hero);
    SetText(rename, 1, "Villain");
    EXPECT_EQ(Run(rename), ZMBR_OK);
    EXPECT_STREQ(hero->GetName(), "Villain");
    ZMBehavior *renameTarget = NewTargetedBlock(ZM_TARGETRENAME_GUID, hero);
    SetText(renameTarget, 0, "Hero Again");
    EXPECT_EQ(Run(renameTarget), ZMBR_OK);
    EXPECT_STREQ(hero->GetName(), "Hero Again");
    EXPECT_EQ(Run(NewTargetedBlock(ZM_TARGETRENAME_GUID, nullptr)), ZMBR_TARGETERROR);

    ZMBehavior *erase = NewBlock(ZM_OBJECTDELETE_GUID, m_Level);
    EXPECT_EQ(Run(erase), ZMBR_TARGETERROR);
    // The ID is taken while the object exists; after the delete the pointer must not be used, but
    // the ID can still be looked up.
    const ZM_ID id = hero->GetID();
    SetObject(erase, 0, hero);
    EXPECT_EQ(Run(erase), ZMBR_OK);
    EXPECT_EQ(Context().GetObject(id), nullptr);
}

} // namespace

namespace {

TEST_F(ObjectBlocksTest, DeleteDynamicObjectsOfAScene) {
    auto *room = Create<ZMScene>(ZMCID_SCENE, "Room");
    m_Level->AddScene(room);
    // Both objects are dynamic and differ only in that "Inside" is added to the room, so scene
    // membership alone decides which one goes.
    auto *inside = Create<ZMBeObject>(ZMCID_BEOBJECT, "Inside", ZM_CREATION_DYNAMIC);
    auto *outside = Create<ZMBeObject>(ZMCID_BEOBJECT, "Outside", ZM_CREATION_DYNAMIC);
    room->AddObjectToScene(inside);
    const ZM_ID insideID = inside->GetID(), outsideID = outside->GetID();
    ZMBehavior *cleanup = NewBlock(ZM_DELETEDYNAMICOBJECTS_GUID, m_Level);
    SetObject(cleanup, 0, room);
    EXPECT_EQ(Run(cleanup), ZMBR_OK);
    EXPECT_NE(Context().GetObject(insideID), nullptr) << "at the next opportunity";
    // The block only requests the deletion: "Inside" still exists after Run and is gone after
    // PostProcess. Code that runs the block must not expect the objects to vanish at once.
    Context().GetObjectManager()->PostProcess();
    EXPECT_EQ(Context().GetObject(insideID), nullptr);
    EXPECT_NE(Context().GetObject(outsideID), nullptr);
}

} // namespace
