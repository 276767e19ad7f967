/*
 * Collects the objects an operation covers and, for a copy, creates their duplicates and redirects
 * references to them. Copy drives the work: it fills the collected set, creates and fills one copy
 * per entry, remaps the copies, and then enters them into scenes. The set's map from source id to
 * copy id is the state these steps share, and RemapID and Remap read it. Which dependencies a
 * class follows is answered by GetClassDependencies from the options on top of the stack, or from
 * the mode's defaults when there are none.
 */
#include "engine/core/ZMDependencyContext.h"

#include "engine/core/ZMBehaviorLibraryLink.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMObject.h"
#include "engine/core/ZMScene.h"

namespace {

// Creation option: every copied behavioral object is activated in its scenes.
constexpr ZMDWORD kActivateCopies = 0x20;

} // namespace

// The index holds positions rather than pointers, so it stays right when the entry array moves as
// it grows. The returned pointer does not, so it should not be kept across an Insert.
ZM_ID *ZMCollectedSet::FindIndexed(ZM_ID iID) const {
    const int *position = m_Index.FindPtr(iID);
    return position ? &Begin()[*position].value : nullptr;
}

// Runs just after an entry is appended. The ninth id files all nine entries; the tenth then files
// just itself, at position 9.
void ZMCollectedSet::Index() {
    if (m_Indexed) {
        m_Index.Insert(End()[-1].key, Size() - 1);
        return;
    }
    for (int i = 0; i < Size(); ++i)
        m_Index.Insert(Begin()[i].key, i);
    m_Indexed = TRUE;
}

void ZMCollectedSet::ClearIndex() {
    m_Index.Clear();
    m_Indexed = FALSE;
}

ZMDynamicObjectScope::~ZMDynamicObjectScope() {
    // A scope that was moved from, or that never counted, holds null, so each increment is undone
    // exactly once.
    if (m_Context)
        --m_Context->m_DynamicNesting;
}

ZMDependencyContext::ZMDependencyContext(ZMContext *iContext) : m_Context(iContext) {}

void ZMDependencyContext::PushDependencies(ZMDependencies *iDependencies) {
    m_DependenciesStack.PushBack(iDependencies);
    m_Dependencies = iDependencies;
}

// Popping the last entry, or an empty stack, leaves null, which brings back the defaults of the
// mode.
void ZMDependencyContext::PopDependencies() {
    if (m_DependenciesStack.Size() > 0)
        m_DependenciesStack.PopBack();
    m_Dependencies =
        m_DependenciesStack.Size() > 0 ? m_DependenciesStack[m_DependenciesStack.Size() - 1] : nullptr;
}

ZMDWORD ZMDependencyContext::GetClassDependencies(ZM_CLASSID iClass) const {
    const ZMDependencies *options = m_Dependencies;
    if (!options) {
        options = ZMGetDefaultClassDependencies(m_Mode);
        if (!options)
            return 0;
    } else if (options->m_Flags & ZM_DEPENDENCIES_NONE) {
        return 0;
    } else if (options->m_Flags & ZM_DEPENDENCIES_ALL) {
        return 0xFFFF;
    }
    // The unsigned comparison also catches negative class ids, which turn into very large values.
    // A class beyond the end of the options has no bits set.
    if (static_cast<unsigned>(iClass) >= static_cast<unsigned>(options->m_Options.Size()))
        return 0;
    return options->m_Options[iClass];
}

// The nesting count lasts as long as the returned scope, so the caller must keep it in a variable
// while collecting; a discarded result ends the count at once.
ZMDynamicObjectScope ZMDependencyContext::EnterDynamicObject(ZMObject *iObject, BOOL iCaller) {
    if (!iCaller || !iObject || !iObject->IsDynamic())
        return ZMDynamicObjectScope();
    ++m_DynamicNesting;
    return ZMDynamicObjectScope(this);
}

// Repeated ids are kept here, unlike in the collected set, which takes an id once.
void ZMDependencyContext::AddObjects(const ZM_ID *iIDs, int iCount) {
    if (!iIDs || iCount <= 0)
        return;
    m_Objects.Reserve(m_Objects.Size() + iCount);
    for (int i = 0; i < iCount; ++i)
        if (m_Context->GetObject(iIDs[i]))
            m_Objects.PushBack(iIDs[i]);
}

void ZMDependencyContext::GetCollectedIDs(XArray<ZM_ID> &oIDs) const {
    oIDs.Resize(m_ObjectsToCopy.Size());
    ZM_ID *id = oIDs.Begin();
    for (const ZMCollectedSet::Entry *entry = m_ObjectsToCopy.Begin(); entry != m_ObjectsToCopy.End();
         ++entry)
        *id++ = entry->key;
}

// 0 means either that the id was not collected or that it has no copy yet.
ZM_ID ZMDependencyContext::GetCopyID(ZM_ID iID) const {
    const ZM_ID *copy = m_ObjectsToCopy.FindPtr(iID);
    return copy ? *copy : 0;
}

ZM_ID ZMDependencyContext::RemapID(ZM_ID &ioID) const {
    ZM_ID copy = ioID ? GetCopyID(ioID) : 0;
    if (copy)
        ioID = copy;
    return ioID;
}

ZMObject *ZMDependencyContext::Remap(ZMObject *iObject) const {
    if (!iObject)
        return nullptr;
    // RemapID changes its argument, so it works on a local id.
    ZM_ID id = iObject->GetID();
    return m_Context->GetObject(RemapID(id));
}

ZMObject *ZMDependencyContext::GetObject(int iIndex) const {
    return m_Context->GetObject(m_Objects[iIndex]);
}

void ZMDependencyContext::Copy(const char *iNameSuffix) {
    m_NameSuffix = iNameSuffix ? iNameSuffix : "";
    // The mode is set before collecting, because GetClassDependencies picks the default options by
    // it.
    m_Mode = ZM_DEPENDENCIES_COPY;
    m_Objects.PrepareDependencies(*this);

    m_ClassMask.Clear();
    m_Scripts.Resize(0);
    const ZMBehaviorLibraryLink *link = ZMGetBehaviorLibraryLink();
    // Indexed walks: the callbacks below may grow the set.
    for (int i = 0; i < m_ObjectsToCopy.Size(); ++i) {
        ZM_ID id = m_ObjectsToCopy.Begin()[i].key;
        ZMObject *object = m_Context->GetObject(id);
        if (!object)
            continue;
        ZM_CLASSID classId = object->GetClassID();
        m_ClassMask.Set(classId);
        m_ClassMaskUsed = TRUE;
        if (ZMClassIsChildOf(classId, ZMCID_BEHAVIOR) && link && link->IsScript && link->IsScript(object))
            m_Scripts.PushBack(id);
    }
    // Managers are called once the class mask and scripts are complete but before any copy exists,
    // and objects they add to the set are still copied by the next loop.
    m_Context->ExecuteManagersOnPreCopy(*this);

    for (int i = 0; i < m_ObjectsToCopy.Size(); ++i) {
        ZMObject *source = m_Context->GetObject(m_ObjectsToCopy.Begin()[i].key);
        ZMObject *copy =
            source ? m_Context->CreateObject(source->GetClassID(), nullptr, m_CreationOptions) : nullptr;
        if (!copy)
            continue;
        // The copy's id is stored before CopyFrom, so a lookup of this source during that call
        // already finds it. The entry is fetched anew each time because the set may have grown and
        // moved.
        m_ObjectsToCopy.Begin()[i].value = copy->GetID();
        copy->CopyFrom(source, *this);
    }
    // Remapping needs a pass of its own: if the first object refers to the second, the second has
    // no copy until the previous loop has gone past it.
    for (int i = 0; i < m_ObjectsToCopy.Size(); ++i)
        if (ZMObject *copy = m_Context->GetObject(m_ObjectsToCopy.Begin()[i].value))
            copy->RemapDependencies(*this);
    JoinScenes();

    m_Scripts.Remap(*this);
    m_Context->ExecuteManagersOnPostCopy(*this);
    // Replaced last, so during the post-copy callbacks GetObjects still gives the sources while
    // GetScripts already gives the copies.
    m_Objects.Remap(*this);
}

void ZMDependencyContext::JoinScenes() {
    BOOL everyScene = (GetClassDependencies(ZMCID_SCENEOBJECT) & ZM_SCENEOBJECT_COPYSCENES) != 0;
    const XArray<ZM_ID> *list = m_Context->GetObjectsListByClassID(ZMCID_SCENE);
    // Walks its own copy of the scene list, so the walk does not depend on changes to the
    // context's list.
    XArray<ZM_ID> scenes;
    if (list)
        scenes = *list;
    for (int s = 0; s < scenes.Size(); ++s) {
        ZMScene *scene = static_cast<ZMScene *>(m_Context->GetObject(scenes[s]));
        if (!scene || (!everyScene && !ZMIsCurrentLevelScene(scene)))
            continue;
        scene->BeginAddSequence(TRUE);
        for (int i = 0; i < m_ObjectsToCopy.Size(); ++i)
            JoinScene(scene, m_ObjectsToCopy.Begin()[i].key, m_ObjectsToCopy.Begin()[i].value);
        scene->BeginAddSequence(FALSE);
    }
}

void ZMDependencyContext::JoinScene(ZMScene *iScene, ZM_ID iSource, ZM_ID iCopy) {
    ZMObject *source = m_Context->GetObject(iSource);
    ZMObject *copy = m_Context->GetObject(iCopy);
    // A copied scene goes into the current level, if there is one, and does not become a member of
    // iScene.
    if (ZMIsChildClassOf(copy, ZMCID_SCENE)) {
        if (ZMLevel *level = m_Context->GetCurrentLevel())
            level->AddScene(static_cast<ZMScene *>(copy));
        return;
    }
    if (!ZMIsChildClassOf(copy, ZMCID_SCENEOBJECT) || !iScene->IsObjectHere(source))
        return;
    ZMSceneObject *member = static_cast<ZMSceneObject *>(copy);
    iScene->AddObject(member);
    // The source's flags are taken over without the active bit, so that activation goes through
    // Activate below.
    iScene->SetObjectFlags(member, iScene->GetObjectFlags(source) & ~ZM_SCENEENTRY_ACTIVE);
    // The creation option activates a behavioral copy even where its source is inactive; other
    // copies follow the source's state in this scene.
    BOOL activate = (m_CreationOptions & kActivateCopies) && ZMIsChildClassOf(copy, ZMCID_BEOBJECT);
    if (activate || iScene->IsObjectActive(source))
        iScene->Activate(member, TRUE);
}
