#pragma once
// A selection of a level's objects with, for each, its entry flags. This is
// the least of a scene that scene objects and behavioral objects rely on:
// its index, its members with their flags, adding and removing them (which
// sets and clears their scene bits and tells the managers) and their
// activity. Initial values, launching, sequences and environment settings
// are not here yet.

#include "engine/core/ZMBeObject.h"

// Entry flags.
// The parameter type of references to scenes.
constexpr ZMGUID ZM_GUID_SCENE(0x25AE6BD7, 0x7C8F73A2);

constexpr ZMDWORD ZM_SCENEENTRY_ACTIVATE = 0x01;
constexpr ZMDWORD ZM_SCENEENTRY_ACTIVE = 0x08;
constexpr ZMDWORD ZM_SCENEENTRY_RESET = 0x40;
constexpr ZMDWORD ZM_SCENEENTRY_NEW = ZM_SCENEENTRY_ACTIVATE | ZM_SCENEENTRY_RESET;

class ZMScene : public ZMBeObject {
public:
    ZM_DECLARE_CLASS(ZMScene)
    // No dependency options of its own yet.
    static const char *GetDependencies(int, int) { return nullptr; }
    static int GetDependenciesCount(int) { return 0; }

    // Takes the lowest free scene index; a scene belongs to itself.
    explicit ZMScene(ZMContext *iContext = nullptr, const char *iName = nullptr);
    ~ZMScene() override;

    int GetSceneIndex() const { return m_SceneIndex; }

    // One object without its dependencies; a member stays as it is.
    ZMERROR AddObject(ZMSceneObject *iObject);
    // A behavioral object through its AddToScene, so that its scripts follow.
    void AddObjectToScene(ZMSceneObject *iObject, BOOL iDependencies = TRUE);
    void RemoveObjectFromScene(ZMSceneObject *iObject, BOOL iDependencies = TRUE);
    void RemoveObject(ZMSceneObject *iObject);
    BOOL IsObjectHere(ZMObject *iObject) const;
    int GetObjectCount() const { return m_Entries.Size(); }
    // 0 for an object without entry.
    ZMDWORD GetObjectFlags(ZMObject *iObject) const;
    void SetObjectFlags(ZMObject *iObject, ZMDWORD iFlags);
    // TRUE for the scene itself.
    BOOL IsObjectActive(ZMObject *iObject) const;

private:
    int m_SceneIndex = 0;
    XHashTable<ZM_ID, ZMDWORD> m_Entries;
};
