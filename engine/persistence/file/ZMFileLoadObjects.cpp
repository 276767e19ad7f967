// Creating the file's objects, renumbering their references, the managers'
// data, and loading the objects in dependency order: everything else, then
// locals, parameters, outputs and behaviors last.

#include "engine/persistence/file/ZMFile.h"
#include "engine/persistence/file/ZMFileChunks_internal.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOperation.h"
#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMObjectArray.h"
#include "engine/core/ZMObjectManager.h"
#include "engine/persistence/ZMStateChunk.h"
#include "foundation/containers/XRange.h"
#include "foundation/memory/YxMemoryManager.h"

#include <cstring>

namespace {

constexpr DWORD kParameterTypeIdentifier = 0x40;
constexpr DWORD kLevelProductBuild = 0x02000001;
constexpr DWORD kLevelProductVersion = 2;
// The render engine's object animations.
constexpr ZM_CLASSID kObjectAnimationClass = 15;
// How many entries ahead the pass that loads the objects asks for the chunk
// it will read, and the renumbering, which looks at no more than the first
// line of most chunks, for that line.
constexpr int kAhead = 2;
constexpr int kRemapAhead = 8;
// How many entries ahead the passes that call the objects ask for them:
// a large load's objects have left the caches since they were made.
constexpr int kObjectAhead = 4;

// Asks for the part of the entry's object that the calls made on it read
// first, as its class tests tell.
void PrefetchEntryObject(const ZMFileObject &iEntry) {
    // The tests come from the entry, where CreateObject left them. Asking the object for its class
    // would touch the very memory this is meant to fetch ahead.
    if (iEntry.m_ClassTests & ZM_FILE_BEHAVIOR)
        YxPrefetch<sizeof(ZMBehavior)>(iEntry.m_Object);
    else if (iEntry.m_ClassTests & ZM_FILE_BEOBJECT)
        YxPrefetch<sizeof(ZMBeObject)>(iEntry.m_Object);
    else
        YxPrefetch<sizeof(ZMObject)>(iEntry.m_Object);
}

// Asks for the entry's chunk and object ahead of its load.
void PrefetchEntryLoad(const ZMFileObject &iEntry) {
    ZMPrefetchChunk(iEntry.m_Chunk);
    PrefetchEntryObject(iEntry);
}

// Turns the load flags and the entry's clash action into options for CreateObjectLocked. A dynamic
// load of a renamed entry gives three: name handed over, dynamic and rename. An entry with no
// clash action adds nothing to the first two.
ZMDWORD CreationOptions(ZMDWORD iFlags, int iAction) {
    ZMDWORD options = ZM_CREATION_NAMEHANDEDOVER | ((iFlags & ZM_FILE_DYNAMIC) ? ZM_CREATION_DYNAMIC : 0);
    switch (iAction) {
    case ZM_FILEACTION_RENAMED:
        return options | ZM_CREATION_RENAME;
    case ZM_FILEACTION_RELOADED:
        return options | ZM_CREATION_REUSEMARKED;
    case ZM_FILEACTION_KEPT:
        return options | ZM_CREATION_REUSE;
    default:
        return options;
    }
}

// Whether a parameter can stand as the source of a shortcut: a pin of a
// behavior that has an owner, or of an operation that has one.
BOOL IsShortcutSource(ZMParameter *iParameter) {
    ZMObject *owner = iParameter->GetOwner();
    if (ZMBehavior *behavior = ZMAsBehavior(owner))
        return behavior->GetOwner() != nullptr;
    if (ZMIsChildClassOf(owner, ZMCID_PARAMETEROPERATION))
        return static_cast<ZMParameterOperation *>(owner)->GetOwner() != nullptr;
    return FALSE;
}

} // namespace

// The class tests a load makes of its objects, worked out once per class for
// the load instead of asked of the registry for each object.
class ZMLoadClassTests {
public:
    ZMLoadClassTests() {
        // The table is indexed by class id and has one byte for each class registered at this
        // moment, so each object costs one lookup instead of several walks through the registry.
        m_Tests.Resize(ZMGetClassCount());
        for (int cid = 0; cid < m_Tests.Size(); ++cid)
            m_Tests[cid] = TestsOf(cid);
    }
    // The tests the object's class passes (ZM_FILE_CLASSTESTS); 0 for null.
    BYTE Of(ZMObject *iObject) const {
        if (!iObject)
            return 0;
        const ZM_CLASSID cid = iObject->GetClassID();
        // A class registered during the load is asked of the registry.
        return cid >= 0 && cid < m_Tests.Size() ? m_Tests[cid] : TestsOf(cid);
    }

private:
    static BYTE TestsOf(ZM_CLASSID iClass) {
        const BOOL beObject = ZMClassIsChildOf(iClass, ZMCID_BEOBJECT);
        // The listed bit marks the families that LoadObjects hands to the caller in its first
        // pass: be-objects, object animations and animations. Each bit is worked out on its own,
        // so a class can carry several.
        const BOOL listed = beObject || ZMClassIsChildOf(iClass, kObjectAnimationClass) ||
                            ZMClassIsChildOf(iClass, ZMCID_ANIMATION);
        return (beObject ? ZM_FILE_BEOBJECT : 0) |
               (ZMClassIsChildOf(iClass, ZMCID_BEHAVIOR) ? ZM_FILE_BEHAVIOR : 0) |
               (listed ? ZM_FILE_LISTED : 0);
    }

    XArray<BYTE> m_Tests;
};

ZMERROR ZMFile::CreateObjects() {
    // Saved ids run from 0 to MaxIDSaved inclusive, hence the one added: a highest id of 99 needs
    // 100 slots.
    m_Context->GetObjectManager()->StartLoadRemap(static_cast<int>(m_Header.MaxIDSaved) + 1);
    // Classes are settled by now, whether from the table or from the chunks. The indices built
    // here serve GetClassIndices below and the ordered passes of LoadObjects, so they must exist
    // before either.
    BuildClassIndices();
    const ZMLoadClassTests classes;
    {
        // One hold of the creation lock for the whole file.
        YxMutexLock lock(m_Context->GetCreationLock());
        // Render contexts and entries without a chunk, such as those IsSkippedEntry passed over,
        // get no object here, and the later passes leave an entry with no object alone.
        for (ZMFileObject &entry : m_FileObjects)
            if (entry.m_ClassID != ZMCID_RENDERCONTEXT && entry.m_Chunk)
                CreateObject(entry, classes);
    }
    if (GetClassIndices(ZMCID_LEVEL)) {
        // Both numbers have to be low for a file to count as old. Product version 1 with build
        // 0x02000000 gives composition version 0, while version 1 with build 0x02000001 keeps 1. A
        // file without a level leaves the context's value untouched.
        BOOL old =
            m_Header.ProductBuild < kLevelProductBuild && m_Header.ProductVersion < kLevelProductVersion;
        m_Context->SetCompositionVersion(old ? 0 : m_Header.ProductVersion);
    }
    return ZMERR_OK;
}

void ZMFile::CreateObject(ZMFileObject &ioEntry, const ZMLoadClassTests &iClasses) {
    ZMObject *object = nullptr;
    if (ioEntry.m_SavedID & ZM_FILE_SHORTCUT) {
        // From here on the saved id is a plain index for SetLoadedObject, so the mark must come
        // off.
        ioEntry.m_SavedID &= ~ZM_FILE_SHORTCUT;
        object = ResolveShortcut(ioEntry);
        // Kept means that the entry stands for an object already in the context: LoadEntry will
        // not read the shortcut's chunk into it and FinishObjects will not call its PostLoad.
        ioEntry.m_Action = ZM_FILEACTION_KEPT;
    } else {
        ZMDWORD created = ZM_CREATED;
        object = m_Context->CreateObjectLocked(ioEntry.m_ClassID, ioEntry.m_Name,
                                               CreationOptions(m_Flags, ioEntry.m_Action), &created);
        // The pointers are compared, not the texts. If the object now holds this very string it
        // has taken it over, and the entry lets go so that the string has a single owner.
        if (object && ioEntry.m_Name && object->GetName() == ioEntry.m_Name)
            ioEntry.m_Name = nullptr;
        // The requested action is replaced by what creation really did. The later passes then go
        // by the outcome, for instance leaving a reused object unread.
        ioEntry.m_Action = static_cast<BYTE>(ZMConvertLoadMode(static_cast<int>(created)));
    }
    // A null object is recorded too, and its entry gets the new id 0.
    m_Context->GetObjectManager()->SetLoadedObject(object, static_cast<int>(ioEntry.m_SavedID));
    ioEntry.m_Object = object;
    ioEntry.m_NewID = object ? object->GetID() : 0;
    ioEntry.m_ClassTests = iClasses.Of(object);
}

// Gives the entry's object if it passes all the tests in iTests and still exists; 0 asks for
// existence alone. The stored pointer is compared with what the manager holds under the id, not
// followed, because loads and callbacks run between the passes may have deleted the object.
ZMObject *ZMFile::LiveObject(const ZMFileObject &iEntry, BYTE iTests) const {
    if ((iEntry.m_ClassTests & iTests) != iTests || !iEntry.m_Object)
        return nullptr;
    // An id given back and taken again names another object.
    return m_Context->GetObjectManager()->GetObject(iEntry.m_NewID) == iEntry.m_Object ? iEntry.m_Object
                                                                                       : nullptr;
}

// Looks for an existing parameter with the entry's name and type that is a pin of an owned
// behavior or operation, and takes the first match. The entry must have a chunk, which
// CreateObjects has checked, since the type is read from it. Classes other than ZMCID_PARAMETER
// give null without a message.
ZMObject *ZMFile::ResolveShortcut(ZMFileObject &ioEntry) {
    if (ioEntry.m_ClassID != ZMCID_PARAMETER)
        return nullptr;
    ZMParameterManager *parameters = m_Context->GetParameterManager();
    ZMGUID guid;
    ioEntry.m_Chunk->StartRead();
    if (ioEntry.m_Chunk->SeekIdentifier(kParameterTypeIdentifier))
        guid = ioEntry.m_Chunk->ReadGuid();
    int type = parameters ? parameters->GuidToType(guid) : -1;
    // An entry without a name has no candidates, so it goes straight to the message below.
    const XArray<ZM_ID> *candidates =
        ioEntry.m_Name ? m_Context->GetObjectsListByClassID(ZMCID_PARAMETER) : nullptr;
    for (int i = 0; candidates && i < candidates->Size(); ++i) {
        ZMParameter *parameter = static_cast<ZMParameter *>(m_Context->GetObject((*candidates)[i]));
        if (parameter && parameter->GetName() && parameter->GetType() == type &&
            !strcmp(parameter->GetName(), ioEntry.m_Name) && IsShortcutSource(parameter))
            return parameter;
    }
    const char *typeName = parameters ? parameters->TypeToName(type) : nullptr;
    m_Context->OutputToConsoleEx("Missing Shortcut Source with name <%s> and of type <%s>",
                                 ioEntry.m_Name ? ioEntry.m_Name : "", typeName ? typeName : "");
    return nullptr;
}

void ZMFile::LoadManagers() {
    BOOL gridData = FALSE;
    // The managers the context does not have are passed over, but their chunks are deleted all the
    // same. The exception of one manager is reported and the next still gets its data.
    for (ZMFileManagerData &data : m_ManagerData) {
        gridData = gridData || data.m_Manager == ZM_FILE_GRIDMANAGERGUID;
        if (ZMBaseManager *manager = m_Context->GetManagerByGuid(data.m_Manager)) {
            try {
                manager->LoadData(data.m_Chunk, this);
            } catch (...) {
                m_Context->OutputToConsole("Manager Error : Load Data", TRUE);
            }
        }
        ZMDeleteStateChunk(data.m_Chunk);
    }
    // The chunks these entries point to are gone, so the entries must go too.
    m_ManagerData.Clear();
    // When the file has no data for the grid manager, its LoadData is still called, with a null
    // chunk. The flag set in the loop above prevents a second call when data was there.
    ZMBaseManager *grid = gridData ? nullptr : m_Context->GetManagerByGuid(ZM_FILE_GRIDMANAGERGUID);
    if (grid) {
        try {
            grid->LoadData(nullptr, this);
        } catch (...) {
            m_Context->OutputToConsole("Manager Error : Load Data", TRUE);
        }
    }
}

// Returns FALSE and leaves the chunk in place when there is nothing to read, when the object was
// kept, or when it no longer exists. An object whose Load throws is reported but counts as loaded,
// so it moves the progress on and takes part in the later passes.
BOOL ZMFile::LoadEntry(ZMFileObject &ioEntry, BOOL iKeepChunk) {
    if (!ioEntry.m_Chunk || ioEntry.m_Action == ZM_FILEACTION_KEPT || !LiveObject(ioEntry, 0))
        return FALSE;
    try {
        ioEntry.m_Object->Load(ioEntry.m_Chunk, this);
    } catch (...) {
        const char *name = ioEntry.m_Object->GetName();
        m_Context->OutputToConsoleEx("Object Load Error:%s:", name ? name : "");
    }
    ZMFileLoadProgress(m_Progress);
    ioEntry.m_Loaded = TRUE;
    // The first pass of LoadObjects asks to keep the chunk because the last pass of FinishObjects
    // tests for it before calling UpdateScripts. Parameters and behaviors give theirs up at once.
    if (!iKeepChunk) {
        ZMDeleteStateChunk(ioEntry.m_Chunk);
        ioEntry.m_Chunk = nullptr;
    }
    return TRUE;
}

void ZMFile::LoadObjects(ZMObjectArray *oObjects) {
    m_Progress = {0, m_FileObjects.Size(), m_Context};
    const BOOL everything = !(m_Flags & ZM_FILE_ONLYBEHAVIORS);
    if (everything) {
        // Every chunk is renumbered before the first object or manager reads one, since an
        // object's Load may look up others by the ids in its chunk. A load of behaviors only skips
        // this whole branch.
        ZMForEachEntryPrefetching<1>(m_FileObjects.Begin(), m_FileObjects.End(), kRemapAhead,
                                     [this](ZMFileObject &entry) {
                                         if (entry.m_Chunk)
                                             entry.m_Chunk->RemapObjects(m_Context);
                                     });
        const XArray<int> *levels = GetClassIndices(ZMCID_LEVEL);
        ZMObject *firstLevel = levels ? m_FileObjects[(*levels)[0]].m_Object : nullptr;
        // A current level the context already has is not replaced. This comes before LoadManagers,
        // so a manager finds a current level during its load if the file brought one.
        if (firstLevel && !m_Context->GetCurrentLevel())
            m_Context->SetCurrentLevel(static_cast<ZMLevel *>(firstLevel));
        for (ZMFileManagerData &data : m_ManagerData)
            if (data.m_Chunk)
                data.m_Chunk->RemapObjects(m_Context);
        LoadManagers();
        BOOL levelSeen = FALSE;
        ZMForEachEntryAhead(m_FileObjects.Begin(), m_FileObjects.End(), kAhead, PrefetchEntryLoad,
                            [&](ZMFileObject &entry) {
                                ZM_CLASSID cid = entry.m_ClassID;
                                // These four classes wait for the ordered passes below, when the
                                // objects they may refer to have been loaded.
                                if (cid == ZMCID_PARAMETEROUT || cid == ZMCID_BEHAVIOR ||
                                    cid == ZMCID_PARAMETERLOCAL || cid == ZMCID_PARAMETER)
                                    return;
                                // Only the first level is read. Any further one stays created but
                                // unloaded, and is not handed to the caller either.
                                if (cid == ZMCID_LEVEL && levelSeen)
                                    return;
                                levelSeen = levelSeen || cid == ZMCID_LEVEL;
                                LoadEntry(entry, TRUE);
                                // The test is made after the load and does not depend on its
                                // result: a kept object is listed too, while one that vanished
                                // during the load is not.
                                if (ZMObject *object = oObjects ? LiveObject(entry, ZM_FILE_LISTED) : nullptr)
                                    oObjects->AppendObject(object);
                            });
        const ZM_CLASSID parameterOrder[] = {ZMCID_PARAMETERLOCAL, ZMCID_PARAMETER, ZMCID_PARAMETEROUT};
        for (ZM_CLASSID cid : parameterOrder)
            ForEachEntryOfClass(cid, [this](ZMFileObject &entry) { LoadEntry(entry, FALSE); });
    }
    // Behaviors are loaded in both modes. In a load of behaviors only, this is the first pass that
    // reads a chunk into an object.
    ZMForEachIndexedEntryAhead(m_FileObjects.Begin(), GetClassIndices(ZMCID_BEHAVIOR), kAhead,
                               PrefetchEntryLoad, [this](ZMFileObject &entry) { LoadEntry(entry, FALSE); });
    RepairLoadedGraphs();
    if (oObjects)
        ZMForEachIndexedEntryAhead(
            m_FileObjects.Begin(), GetClassIndices(ZMCID_BEHAVIOR), kObjectAhead,
            [](const ZMFileObject &iEntry) {
                if (iEntry.m_Loaded)
                    YxPrefetch<sizeof(ZMBehavior)>(iEntry.m_Object);
            },
            [oObjects](ZMFileObject &entry) {
                if (!entry.m_Loaded)
                    return;
                ZMBehavior *behavior = static_cast<ZMBehavior *>(entry.m_Object);
                // The caller receives topmost behaviors and scripts. One inside a graph that is
                // neither is left out of the array.
                if ((behavior->GetFlags() & ZMBEHAVIOR_TOPMOST) ||
                    behavior->GetType() == ZMBEHAVIORTYPE_SCRIPT)
                    oObjects->AppendObject(behavior);
            });
    if (everything)
        FinishObjects(oObjects);
}

// Owners given back, post-loads and the caller walk the graphs down: a
// damaged file's loops and overly deep graphs go first.
void ZMFile::RepairLoadedGraphs() {
    XArray<ZMBehavior *> behaviors;
    // The objects are checked for existence again, as the loads since their creation may have
    // deleted some.
    for (ZMFileObject &entry : m_FileObjects)
        if (entry.m_Loaded)
            if (ZMObject *object = LiveObject(entry, ZM_FILE_BEHAVIOR))
                behaviors.PushBack(static_cast<ZMBehavior *>(object));
    ZMBehavior::RepairLoadedGraphs(behaviors);
}

void ZMFile::FinishObjects(ZMObjectArray *oObjects) {
    const XArray<int> *interfaceObjects = GetClassIndices(ZMCID_INTERFACEOBJECTMANAGER);
    // These are appended whatever their class tests say, and they come after the behaviors that
    // LoadObjects listed.
    for (int i = 0; oObjects && interfaceObjects && i < interfaceObjects->Size(); ++i)
        if (ZMObject *object = m_FileObjects[(*interfaceObjects)[i]].m_Object)
            oObjects->AppendObject(object);
    ZMFileObject *begin = m_FileObjects.Begin(), *end = m_FileObjects.End();
    // The three passes are kept apart on purpose of order: ownership is restored on all be-objects
    // before the first PostLoad, and every PostLoad has run before the first behavior gets its
    // load callback. Merged into one loop, an object could meet neighbors that are only half
    // finished.
    ZMForEachEntryAhead(
        begin, end, kObjectAhead,
        [](const ZMFileObject &iEntry) {
            if (iEntry.m_Loaded && (iEntry.m_ClassTests & ZM_FILE_BEOBJECT))
                YxPrefetch<sizeof(ZMBeObject)>(iEntry.m_Object);
        },
        [this](ZMFileObject &entry) {
            if (entry.m_Loaded)
                if (ZMObject *object = LiveObject(entry, ZM_FILE_BEOBJECT))
                    static_cast<ZMBeObject *>(object)->RestoreOwnership();
        });
    ZMForEachEntryAhead(
        begin, end, kObjectAhead,
        [](const ZMFileObject &iEntry) {
            if (iEntry.m_Action != ZM_FILEACTION_KEPT)
                PrefetchEntryObject(iEntry);
        },
        [this](ZMFileObject &entry) {
            // Kept objects were there before the file and get no PostLoad. Unlike the pass above,
            // this one does not ask for m_Loaded, so an object that was created but not read is
            // called as well.
            if (entry.m_Action != ZM_FILEACTION_KEPT)
                if (ZMObject *object = LiveObject(entry, 0))
                    object->PostLoad();
        });
    ZMForEachEntryAhead(begin, end, kObjectAhead, PrefetchEntryObject, [this](ZMFileObject &entry) {
        // Existence is looked up anew for each entry because the callback of an earlier behavior
        // can delete a later one. Parameter operation owners are put right before the callback
        // runs, so its code finds them in place.
        if (ZMObject *object = LiveObject(entry, ZM_FILE_BEHAVIOR)) {
            ZMBehavior *behavior = static_cast<ZMBehavior *>(object);
            behavior->FixParameterOperationOwners();
            behavior->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_LOAD);
        } else if (entry.m_Chunk) {
            // Entries loaded in the first pass still have their chunk here. UpdateScripts gets the
            // whole entry table and not just this entry.
            if (ZMObject *beObject = LiveObject(entry, ZM_FILE_BEOBJECT))
                static_cast<ZMBeObject *>(beObject)->UpdateScripts(m_FileObjects.Size(),
                                                                   m_FileObjects.Begin());
        }
    });
}
