/*
 * Implements structure types, whose value is an array of object ids, one ZMParameterOut per
 * member. RegisterStructureType stores the member names and types in m_Structs and registers a
 * parameter type that points at the Struct functions here. Those functions reach the members
 * through a ZMStructHelper, which Bind ties to the type's description and the id array. Creating
 * makes the member objects and deleting destroys them, while copying and saving work on the
 * members' values and leave the ids alone.
 */
#include "engine/behavior/parameters/ZMStructHelper.h"

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/behavior/parameters/ZMParameterStrings.h"
#include "engine/behavior/parameters/ZMTextFormat.h"
#include "engine/core/ZMContext.h"
#include "engine/persistence/ZMStateChunk.h"

#include <climits>
#include <cstdarg>
#include <cstring>
#include <memory>

namespace {

constexpr DWORD kMembersIdentifier = 0x12348765;

ZMERROR StructCreate(ZMParameter *iParameter) {
    ZMStructHelper helper(iParameter);
    ZM_ID *ids = static_cast<ZM_ID *>(iParameter->GetWriteDataPtr());
    if (!ids)
        return ZMERR_NOTINITIALIZED;
    ZMContext *context = iParameter->GetContext();
    // A member that cannot be created gets id 0 and the call still succeeds, so the other
    // functions have to cope with missing members. Members are dynamic when the structure's
    // parameter is.
    for (int i = 0; i < helper.GetMemberCount(); ++i) {
        ZMParameterOut *member =
            context ? context->CreateParameterOut(helper.GetDesc()->m_Names[i].CStr(),
                                                  helper.GetMemberGUID(i), iParameter->IsDynamic())
                    : nullptr;
        ids[i] = member ? member->GetID() : 0;
    }
    return ZMERR_OK;
}

// When every object of the context goes, the members go with them.
void StructDelete(ZMParameter *iParameter) {
    ZMContext *context = iParameter->GetContext();
    ZM_ID *ids = static_cast<ZM_ID *>(iParameter->GetWriteDataPtr());
    if (!context || !ids || context->IsInClearAll() || context->IsDestroying())
        return;
    ZMStructHelper helper(iParameter);
    for (int i = 0; i < helper.GetMemberCount(); ++i) {
        // GetMember confirms that the id still names a ZMParameterOut, so an id whose object is
        // gone, or names another kind of object, destroys nothing.
        if (helper.GetMember(i))
            context->DestroyObjectByID(ids[i]);
        ids[i] = 0;
    }
}

void StructCopy(ZMParameter *iDestination, ZMParameter *iSource) {
    ZMStructHelper destination(iDestination);
    ZMStructHelper source(iSource);
    // Values are copied and ids are not, so each structure keeps its own members. The shorter side
    // sets the limit: with 3 destination members and 2 source members, the third is unchanged.
    for (int i = 0; i < destination.GetMemberCount() && i < source.GetMemberCount(); ++i) {
        ZMParameterOut *to = destination.GetMember(i);
        ZMParameterOut *from = source.GetMember(i);
        if (to && from)
            to->CopyValue(from, FALSE);
    }
}

void StructSaveLoad(ZMParameter *iParameter, ZMStateChunk **ioChunk, BOOL iLoad) {
    if (!ioChunk)
        return;
    ZMStructHelper helper(iParameter);
    if (!iLoad) {
        ZMStateChunk *chunk = ZMCreateStateChunk(0);
        chunk->StartWrite();
        chunk->WriteIdentifier(kMembersIdentifier);
        chunk->WriteInt(helper.GetMemberCount());
        for (int i = 0; i < helper.GetMemberCount(); ++i) {
            ZMParameterOut *member = helper.GetMember(i);
            // A missing member still takes up a place as a null sub-chunk, which keeps the saved
            // sequence in step with the member indices.
            ZMStateChunk *own = member ? member->Save(nullptr, 0) : nullptr;
            chunk->WriteSubChunk(own);
            ZMDeleteStateChunk(own);
        }
        chunk->CloseChunk();
        *ioChunk = chunk;
        return;
    }
    ZMStateChunk *chunk = *ioChunk;
    if (!chunk)
        return;
    chunk->StartRead();
    // The count follows the identifier, so the seek has to come first. A count other than the
    // type's own leaves the members as they are, since saved values are matched by position alone.
    if (!chunk->SeekIdentifier(kMembersIdentifier) || chunk->ReadInt() != helper.GetMemberCount())
        return;
    for (int i = 0; i < helper.GetMemberCount(); ++i) {
        // Read even when the member is missing, so that the next pass gets the next member's
        // chunk.
        ZMStateChunk *own = chunk->ReadSubChunk();
        ZMParameterOut *member = helper.GetMember(i);
        if (own && member)
            member->Load(own, nullptr);
        ZMDeleteStateChunk(own);
    }
}

} // namespace

ZMStructHelper::ZMStructHelper(ZMParameter *iParameter, BOOL iUpdate) {
    if (!iParameter)
        return;
    // Limits the view to the ids that fit in the value: 12 bytes hold 3.
    int capacity = iParameter->GetDataSize() / static_cast<int>(sizeof(ZM_ID));
    Bind(iParameter->GetContext(), iParameter->GetType(),
         static_cast<ZM_ID *>(iParameter->GetReadDataPtr(iUpdate)), capacity);
}

ZMStructHelper::ZMStructHelper(ZMContext *iContext, int iType, ZM_ID *iIds) {
    // The size behind iIds is not known here, so INT_MAX lets the type's member count decide; the
    // caller must supply that many ids.
    Bind(iContext, iType, iIds, INT_MAX);
}

ZMStructHelper::ZMStructHelper(ZMContext *iContext, ZMGUID iType, ZM_ID *iIds) {
    ZMParameterManager *manager = ZMGetParameterManager(iContext);
    // Without a manager the type is -1, and Bind leaves the helper empty.
    Bind(iContext, manager ? manager->GuidToType(iType) : -1, iIds, INT_MAX);
}

void ZMStructHelper::Bind(ZMContext *iContext, int iType, ZM_ID *iIds, int iCapacity) {
    ZMParameterManager *manager = ZMGetParameterManager(iContext);
    ZMStructDesc *desc = manager ? manager->GetStructDescByType(iType) : nullptr;
    // Returns before any field is set, so an empty helper has a count of 0 and null pointers.
    if (!desc || !iIds)
        return;
    // The description and the ids are borrowed, not copied, so the helper must not be used after
    // either is released or moved.
    m_Context = iContext;
    m_Desc = desc;
    m_Ids = iIds;
    m_Count = desc->GetCount() < iCapacity ? desc->GetCount() : iCapacity;
}

ZMGUID ZMStructHelper::GetMemberGUID(int iIndex) const {
    // The range test also covers an empty helper: with a count of 0, m_Desc is not touched.
    return iIndex >= 0 && iIndex < m_Count ? m_Desc->m_Guids[iIndex] : ZMGUID();
}

ZM_ID ZMStructHelper::GetMemberID(int iIndex) const {
    return iIndex >= 0 && iIndex < m_Count ? m_Ids[iIndex] : 0;
}

ZMParameterOut *ZMStructHelper::GetMember(int iIndex) const {
    ZMObject *member = m_Context ? m_Context->GetObject(GetMemberID(iIndex)) : nullptr;
    // The class is checked because an id may name any object, and the cast below is unchecked.
    if (!member || !ZMClassIsChildOf(member->GetClassID(), ZMCID_PARAMETEROUT))
        return nullptr;
    return static_cast<ZMParameterOut *>(member);
}

ZMERROR ZMParameterManager::RegisterStructureType(ZMGUID iGuid, const char *iName, const char *iMemberNames,
                                                  ...) {
    if (!iName || !iMemberNames)
        return ZMERR_INVALIDPARAMETER;
    // One member type per name.
    int count = 1;
    // Each comma adds one: "x,y,z" gives 3. The caller must pass exactly that many ZMGUID values,
    // since va_arg cannot detect a missing or mistyped argument.
    for (const char *c = iMemberNames; *c; ++c)
        count += *c == ',';
    XArray<ZMGUID> guids;
    va_list members;
    va_start(members, iMemberNames);
    for (int i = 0; i < count; ++i)
        guids.PushBack(va_arg(members, ZMGUID));
    va_end(members);
    return RegisterStructureType(iGuid, iName, iMemberNames, guids);
}

ZMERROR ZMParameterManager::RegisterStructureType(ZMGUID iGuid, const char *iName, const char *iMemberNames,
                                                  const XArray<ZMGUID> &iMembers) {
    if (!iName || !iMemberNames)
        return ZMERR_INVALIDPARAMETER;
    if (GuidToType(iGuid) >= 0)
        return ZMERR_INVALIDGUID;
    // The unique_ptr frees the description if the count check below returns early.
    std::unique_ptr<ZMStructDesc> entry(new ZMStructDesc);
    // Splits at each comma, the last name running to the end of the text. An empty piece counts
    // too: "x,,y" gives three names and needs three types.
    for (const char *name = iMemberNames;;) {
        const char *end = strchr(name, ',');
        int length = end ? static_cast<int>(end - name) : static_cast<int>(strlen(name));
        entry->m_Names.PushBack(ZMTextSlice(name, length));
        if (!end)
            break;
        name = end + 1;
    }
    if (entry->m_Names.Size() != iMembers.Size())
        return ZMERR_INVALIDPARAMETER;
    entry->m_Guids = iMembers;
    ZMParameterTypeDesc desc;
    desc.m_Guid = iGuid;
    desc.m_TypeName = iName;
    // One 4-byte id per member: three members take 12 bytes. A single member takes 4, which
    // ZMIsInPlaceType counts as held in place.
    desc.m_DefaultSize = 4 * entry->GetCount();
    desc.m_TypeFlags = ZM_PARAMETERTYPE_STRUCT;
    // Taken before the push below, so it is the index the new entry will get: with two structures
    // present, 2.
    desc.m_TableIndex = m_Structs.Size();
    desc.m_CreateDefaultFunction = StructCreate;
    desc.m_DeleteFunction = StructDelete;
    desc.m_CopyFunction = StructCopy;
    desc.m_SaveLoadFunction = StructSaveLoad;
    desc.m_StringFunction = ZMStructStringFunc;
    // The table owns the description from here on. It is added before registration so that
    // m_TableIndex already refers to a real entry.
    m_Structs.PushBack(entry.release());
    ZMERROR result = RegisterParameterType(desc);
    if (result != ZMERR_OK) {
        // Undoes the push, so the table keeps no entry without a type and the next registration
        // gets the same index.
        delete m_Structs[m_Structs.Size() - 1];
        m_Structs.Resize(m_Structs.Size() - 1);
    }
    return result;
}
