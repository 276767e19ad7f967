// Saving a composition: the start, the objects added (each with what its
// PreSave adds), the included files, and the end that asks every object and
// every manager for its chunk.

#include "engine/persistence/file/ZMFile.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMFileWriter.h"
#include "engine/core/ZMObjectArray.h"
#include "engine/core/ZMPathManager.h"
#include "engine/persistence/ZMStateChunk.h"
#include "foundation/containers/XRange.h"
#include "foundation/memory/YxMemoryManager.h"

namespace {

// The result of SaveObject for an object that is dynamic or not to be saved.
constexpr ZMERROR kRefusedObject = static_cast<ZMERROR>(ZM_OBJECT_DYNAMIC);
// SaveChunks sends this code after each entry, with the entry's zero-based index and the total, so
// the last call of a 10-object save carries 9 and 10.
constexpr int kUICallbackProgress = 1;
constexpr int kUICallbackScripts = 9;
// FlagSavedTypes sets this bit on an attribute for the time of the save, and UnflagSavedTypes
// takes it off again.
constexpr ZMDWORD kAttributeSavedWithFile = 0x80;

BOOL IsSceneOrLevel(ZMObject *iObject) {
    return ZMIsChildClassOf(iObject, ZMCID_SCENE) || ZMIsChildClassOf(iObject, ZMCID_LEVEL);
}

} // namespace

// Both failure returns take the in-save state back, so it stays set only after ZMERR_OK, and then
// until EndSave clears it. Objects are to be added between these two calls.
ZMERROR ZMFile::StartSave(const char *iName, ZMDWORD iFlags) {
    ClearData();
    m_IncludedFiles.Clear();
    m_Context->ExecuteManagersPreSave();
    m_Context->SetInSave(TRUE);
    if (!iName) {
        m_Context->SetInSave(FALSE);
        return ZMERR_INVALIDFILE;
    }
    m_SaveFlags = iFlags;
    m_FileName = iName;
    // One list per class, to be sized before the first AddEntry, which does not grow it.
    m_IndexByClassID.Resize(ZMGetClassCount());
    if (!m_Context->GetFileWriter()->CanWrite(iName)) {
        m_Context->SetInSave(FALSE);
        return ZMERR_CANTWRITETOFILE;
    }
    // The behaviors are told only once the name has proved writable; a save that fails above never
    // reaches them.
    m_Context->ExecuteBehaviorCallbacks(ZMBEHAVIOR_CALLBACK_PRESAVE);
    return ZMERR_OK;
}

// The name is a copy owned by the entry; WriteDataBlock frees it once the header block holding it
// has been built.
void ZMFile::AddEntry(ZMObject *iObject, ZMDWORD iFlags) {
    ZMFileObject entry;
    entry.m_SavedID = iObject->GetID();
    entry.m_ClassID = iObject->GetClassID();
    entry.m_Object = iObject;
    entry.m_Name = YxMemoryManager::Instance()->DuplicateString(iObject->GetName());
    entry.m_SaveFlags = iFlags;
    // Both indexes take the list's size before the entry is pushed, which is the position it is
    // about to get: 0 for the first object. Pushing earlier would make them point one too far.
    m_IndexBySaveID.Insert(iObject->GetID(), m_FileObjects.Size());
    if (entry.m_ClassID > 0 && entry.m_ClassID < m_IndexByClassID.Size())
        m_IndexByClassID[entry.m_ClassID].PushBack(m_FileObjects.Size());
    m_FileObjects.PushBack(entry);
}

// Objects handed over by a PreSave wait until it returns; they are then
// saved in the order a save nested in each PreSave would have taken, each
// object's entry following those of the objects it names.
ZMERROR ZMFile::SaveObject(ZMObject *iObject, ZMDWORD iFlags) {
    if (!iObject)
        return ZMERR_OK;
    // An open step means that some PreSave is running, so the object is only queued. ZMERR_OK then
    // says nothing about whether it will be refused or was already present.
    if (m_SaveSteps.Size() > 0) {
        m_SaveRequests.PushBack({iObject, iFlags});
        return ZMERR_OK;
    }
    const ZMERROR result = StartSavingObject(iObject, iFlags);
    // Walks the open steps as a stack instead of recursing. If the PreSave of A asks for B and C,
    // the requests are [B, C] and A's step covers 0 to 2; B and its own requests finish first,
    // then C, and A is entered last, giving the entries B, C, A.
    while (m_SaveSteps.Size() > 0) {
        ZMFileSaveStep &step = m_SaveSteps[m_SaveSteps.Size() - 1];
        if (step.m_Next < step.m_End) {
            // Copied, and m_Next advanced, before the call: starting the object can grow both
            // arrays, after which neither a reference to the request nor step itself could be
            // relied on. The loop fetches the top step anew.
            const ZMFileSaveRequest request = m_SaveRequests[step.m_Next++];
            StartSavingObject(request.m_Object, request.m_Flags);
            continue;
        }
        const ZMFileSaveStep done = m_SaveSteps.PopBack();
        if (!done.m_Level)
            EnterSavedObject(done.m_Object, done.m_Flags);
        // The requests of a finished step are the tail of the list, so cutting back to its
        // beginning drops them and leaves those of the steps below untouched.
        m_SaveRequests.Resize(done.m_Begin);
    }
    return result;
}

// Marks the object, opens its step and runs its PreSave; the entry itself is normally left to the
// loop in SaveObject.
ZMERROR ZMFile::StartSavingObject(ZMObject *iObject, ZMDWORD iFlags) {
    if (!iObject)
        return ZMERR_OK;
    const ZM_ID id = iObject->GetID();
    if (m_AlreadySavedMask.IsSet(static_cast<int>(id)))
        return ZMERR_ALREADYPRESENT;
    // Set before PreSave runs, so objects that name each other in a circle end with
    // ZMERR_ALREADYPRESENT. A refused object is marked too and gives that same result when asked
    // for again.
    m_AlreadySavedMask.Set(static_cast<int>(id));
    if (iObject->IsDynamic() || iObject->IsNotToBeSaved())
        return kRefusedObject;
    m_SceneSaved = m_SceneSaved || IsSceneOrLevel(iObject);
    if (id > m_MaxIDSaved)
        m_MaxIDSaved = id;
    ZMFileSaveStep step;
    step.m_Object = iObject;
    step.m_Flags = iFlags;
    step.m_Level = ZMIsChildClassOf(iObject, ZMCID_LEVEL);
    // Requests made by the coming PreSave are appended from here on; m_End is known only once it
    // has returned.
    step.m_Begin = step.m_Next = m_SaveRequests.Size();
    // A level's entry comes before those of the objects its PreSave adds, the reverse of other
    // objects; SaveObject therefore skips it when the step is done.
    if (step.m_Level)
        EnterSavedObject(iObject, iFlags);
    // The step has to be open before PreSave is called, as that is what makes SaveObject queue the
    // nested objects.
    m_SaveSteps.PushBack(step);
    iObject->PreSave(this, iFlags);
    // Set through the array because PushBack stored a copy of step. Nested calls to SaveObject
    // only queue, so the last step is still this one.
    m_SaveSteps[m_SaveSteps.Size() - 1].m_End = m_SaveRequests.Size();
    return ZMERR_OK;
}

void ZMFile::EnterSavedObject(ZMObject *iObject, ZMDWORD iFlags) {
    const ZM_ID id = iObject->GetID();
    if (m_ReferencedMask.IsSet(static_cast<int>(id))) {
        // Saved as a reference first: the entry becomes a full one.
        m_ReferencedMask.Unset(static_cast<int>(id));
        m_ReferencedObjects.Erase(iObject);
        // The entry keeps its place in the file and its index; only the flags change, from the 0
        // of a reference to those asked for.
        m_FileObjects[GetObjectFileIndex(id)].m_SaveFlags = iFlags;
    } else {
        AddEntry(iObject, iFlags);
    }
}

// Adds an entry that only names the object: EndSave flags those still in m_ReferencedObjects, and
// WriteHeaderBlock turns that flag into ZM_FILE_SHORTCUT in the stored id.
void ZMFile::SaveObjectAsReference(ZMObject *iObject) {
    if (!iObject || iObject->IsDynamic() || iObject->IsNotToBeSaved())
        return;
    const int id = static_cast<int>(iObject->GetID());
    // The saved mask is set as soon as a full save starts, so an object whose entry is still
    // waiting for its PreSave requests gets no second entry here.
    if (m_AlreadySavedMask.IsSet(id) || m_ReferencedMask.IsSet(id))
        return;
    m_ReferencedMask.Set(id);
    if (iObject->GetID() > m_MaxIDSaved)
        m_MaxIDSaved = iObject->GetID();
    m_ReferencedObjects.PushBack(iObject);
    AddEntry(iObject, 0);
    m_SceneSaved = m_SceneSaved || IsSceneOrLevel(iObject);
}

// Returns the result of the last object alone, and ZMERR_OK for a null array or a count of 0 or
// less.
ZMERROR ZMFile::SaveObjects(ZMObject **iObjects, int iCount, ZMDWORD iFlags) {
    ZMERROR result = ZMERR_OK;
    for (int i = 0; iObjects && i < iCount; ++i)
        result = SaveObject(iObjects[i], iFlags);
    return result;
}

ZMERROR ZMFile::SaveObjectArray(ZMObjectArray *iObjects, ZMDWORD iFlags) {
    if (!iObjects)
        return ZMERR_OK;
    // The ids are copied first because saving runs PreSave code, which could change the array
    // while it is being walked.
    XArray<ZM_ID> ids;
    for (int i = 0; i < iObjects->Size(); ++i)
        ids.PushBack(iObjects->GetIdAtPosition(i));
    for (ZM_ID id : ids)
        SaveObject(m_Context->GetObject(id), iFlags);
    return ZMERR_OK;
}

int ZMFile::IncludeFile(const char *iName, int iCategory) {
    if (!iName || !*iName)
        return 0;
    XString name = iName;
    ZMPathManager *paths = m_Context->GetPathManager();
    // A negative category takes the name as it is; any other needs a path manager that resolves
    // it.
    if (iCategory >= 0 && (!paths || paths->ResolveFileName(name, iCategory) != ZMERR_OK))
        return 0;
    // Compared after resolving, so two names that lead to the same path are included once.
    for (const XString &included : m_IncludedFiles)
        if (included == name)
            return 0;
    m_IncludedFiles.PushBack(name);
    return 1;
}

void ZMFile::SaveChunks() {
    XObjectPointerArray scripts;
    for (ZMFileObject &entry : m_FileObjects) {
        ZMBehavior *behavior = ZMAsBehavior(entry.m_Object);
        if (behavior && (behavior->GetFlags() & ZMBEHAVIOR_SCRIPT) && !behavior->GetInterfaceChunk())
            scripts.PushBack(behavior);
    }
    // The array lives on this stack frame, so its address is good only during the callback. The
    // call comes before the objects are asked for their chunks.
    if (scripts.Size() > 0)
        m_Context->CallUICallback(kUICallbackScripts, reinterpret_cast<ZMDWORD>(&scripts), 0, 0);
    for (int i = 0; i < m_FileObjects.Size(); ++i) {
        ZMFileObject &entry = m_FileObjects[i];
        // Looked up by id again rather than taken from the entry; an id that gives no object
        // leaves a null chunk, and the entry still stays in the file.
        ZMObject *object = m_Context->GetObject(entry.m_SavedID);
        entry.m_Chunk = object ? object->Save(this, entry.m_SaveFlags) : nullptr;
        if (entry.m_Chunk)
            entry.m_Chunk->CloseChunk();
        m_Context->CallUICallback(kUICallbackProgress, static_cast<ZMDWORD>(i),
                                  static_cast<ZMDWORD>(m_FileObjects.Size()), 0);
    }
    m_Context->ExecuteBehaviorCallbacks(ZMBEHAVIOR_CALLBACK_POSTSAVE);
}

// The attribute types named by saved parameters and the user types the
// file holds get saved with the managers' data.
void ZMFile::FlagSavedTypes(XArray<int> &oTypes, XArray<int> &oAttributes) {
    ZMAttributeManager *attributes = m_Context->GetAttributeManager();
    for (const ZMFileObject &entry : m_FileObjects) {
        if (entry.m_ClassID != ZMCID_PARAMETEROUT && entry.m_ClassID != ZMCID_PARAMETERLOCAL)
            continue;
        // The cast relies on the class check above, which lets only the two parameter classes
        // through.
        ZMParameter *parameter = static_cast<ZMParameter *>(m_Context->GetObject(entry.m_SavedID));
        ZMParameterTypeDesc *type = parameter ? parameter->GetTypeDesc() : nullptr;
        if (!type)
            continue;
        if (type->m_Guid == ZM_FILE_ATTRIBUTETYPEGUID) {
            int attribute = 0;
            parameter->GetValue(&attribute, FALSE);
            // Only an attribute without the bit is flagged and noted, so one that had it
            // beforehand keeps it after the save, and one named by several parameters is noted
            // once.
            if (attributes && !(attributes->GetAttributeFlags(attribute) & kAttributeSavedWithFile)) {
                attributes->ModifyAttributeFlags(attribute, kAttributeSavedWithFile, 0);
                oAttributes.PushBack(attribute);
            }
        } else if ((type->m_TypeFlags & ZM_PARAMETERTYPE_USER) &&
                   (type->m_TypeFlags & (ZM_PARAMETERTYPE_FLAGS | ZM_PARAMETERTYPE_ENUMS)) &&
                   !(type->m_TypeFlags & ZM_PARAMETERTYPE_TOSAVE)) {
            // Noted for the same reason as the attributes: UnflagSavedTypes must clear the mark
            // only where this save has set it.
            type->m_TypeFlags |= ZM_PARAMETERTYPE_TOSAVE;
            oTypes.PushBack(type->m_Index);
        }
    }
}

void ZMFile::UnflagSavedTypes(const XArray<int> &iTypes, const XArray<int> &iAttributes) {
    ZMParameterManager *parameters = m_Context->GetParameterManager();
    for (int type : iTypes)
        if (ZMParameterTypeDesc *desc = parameters ? parameters->GetParameterTypeDescription(type) : nullptr)
            desc->m_TypeFlags &= ~ZM_PARAMETERTYPE_TOSAVE;
    // The list has items only if FlagSavedTypes found an attribute manager, hence no test for one
    // here.
    for (int attribute : iAttributes)
        m_Context->GetAttributeManager()->ModifyAttributeFlags(attribute, 0, kAttributeSavedWithFile);
}

void ZMFile::SaveManagers() {
    for (int i = 0; i < m_Context->GetManagerCount(); ++i) {
        ZMBaseManager *manager = m_Context->GetManager(i);
        ZMStateChunk *chunk = nullptr;
        // A manager that throws leaves chunk null and is passed over; the others still get to save
        // their data.
        try {
            chunk = manager ? manager->SaveData(this) : nullptr;
        } catch (...) {
            m_Context->OutputToConsole("Manager Error : Save Data", TRUE);
        }
        if (!chunk)
            continue;
        ZMFileManagerData data;
        data.m_Chunk = chunk;
        data.m_Manager = manager->GetGuid();
        m_ManagerData.PushBack(data);
    }
}

// The order matters: types are flagged before the managers save and unflagged afterwards, and the
// managers' chunks must be there before DescribeSave can list their managers and WriteFile can
// measure them.
ZMERROR ZMFile::EndSave() {
    for (ZMObject *object : m_ReferencedObjects)
        object->ModifyObjectFlags(ZM_OBJECT_ONLYFORFILEREFERENCE, 0);
    SaveChunks();
    XArray<int> types;
    XArray<int> attributes;
    FlagSavedTypes(types, attributes);
    SaveManagers();
    ZMGetPluginManager()->ComputeFileDependencies(this);
    UnflagSavedTypes(types, attributes);
    // The result is held back so that the managers' post-save and the end of the in-save state
    // also follow a failed write.
    ZMERROR result = WriteFile();
    m_Context->ExecuteManagersPostSave();
    m_Context->SetInSave(FALSE);
    return result;
}
