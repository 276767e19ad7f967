#pragma once
// The manager that owns a context's table from id to object and what is
// kept per object outside it (free ids, application data).

#include "engine/core/ZMBaseManager.h"
#include "foundation/XArray.h"
#include "foundation/XHashTable.h"

constexpr ZMGUID ZM_OBJECTMANAGER_GUID(0x7CBB3B91, 0);

class ZMObjectManager : public ZMBaseManager {
public:
    // Registers itself with the context.
    explicit ZMObjectManager(ZMContext *iContext);

    // The object's new id: the last freed id, else the next one.
    ZM_ID RegisterObject(ZMObject *iObject);
    // Clears the entry; the id becomes free again when the object has ZM_OBJECT_FREEID.
    void UnregisterObject(ZM_ID iID);
    // Null for an id above the highest one handed out.
    ZMObject *GetObject(ZM_ID iID) const { return iID <= m_ObjectCount ? m_ObjectArray[iID] : nullptr; }
    // The highest id handed out so far.
    int GetObjectsCount() const { return static_cast<int>(m_ObjectCount); }

    void *GetAppData(ZM_ID iID) const;
    void SetAppData(ZM_ID iID, void *iData);

    // Releases every object through its class's release function, in
    // ascending id order and without any notification.
    ZMERROR ReleaseAllObjects();

private:
    ZM_ID m_ObjectCount = 0;
    // Entry [id] for every id up to the count; entry 0 is never used.
    XArray<ZMObject *> m_ObjectArray;
    XHashTable<ZM_ID, void *> m_AppDataMap;
    XArray<ZM_ID> m_FreeIDs;
};
