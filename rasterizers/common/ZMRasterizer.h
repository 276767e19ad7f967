#pragma once
// A rasterizer module's root object: it lists the module's display drivers,
// hands out the object indices that name device resources in every context
// of every driver, keeps the engine lock and the video-card database.
//
// The NULL rasterizer is this class itself; the DirectX 7 and OpenGL
// rasterizers derive from it. Callers reach the operations by name only:
// nothing may depend on where the compiler puts them in the virtual table.

#include "foundation/containers/XArray.h"
#include "foundation/system/YxOperatingSystem.h"
#include "rasterizers/common/ZMRasterizerTypes.h"
#include "rasterizers/common/ZMVideoCardDatabase.h"

#include <vector>

class ZMRasterizerDriver;

class ZMRasterizer {
public:
    ZMRasterizer();
    ZMRasterizer(const ZMRasterizer &) = delete;
    ZMRasterizer &operator=(const ZMRasterizer &) = delete;
    // Deletes the drivers Close left.
    virtual ~ZMRasterizer();

    // Virtual operations, in slot order.

    // Stores the window used for exclusive mode and builds the driver list; TRUE.
    virtual BOOL Start(YxWindowHandle iWindow);
    // Deletes every driver.
    virtual void Close();
    virtual int GetDriverCount();
    // Null unless the index is below the driver count.
    virtual ZMRasterizerDriver *GetDriver(int iIndex);
    // The lowest free index (> 0) of the kind, growing the index table when
    // none is free; with iNotify the mirrored rasterizers take the same index.
    // 0 when the kind is not one of the eight kind bits.
    virtual DWORD CreateObjectIndex(DWORD iKind, BOOL iNotify = TRUE);
    // Frees the index and deletes its object in every context of every driver;
    // with iNotify the mirrored rasterizers release it as well. FALSE when
    // the index is not held for the kind.
    virtual BOOL ReleaseObjectIndex(DWORD iIndex, DWORD iKind, BOOL iNotify = TRUE);

    // Rasterizers that take and release the same indices as this one.
    // Adding itself or one already there does nothing.
    void AddMirroredRasterizer(ZMRasterizer *iRasterizer);
    void RemoveMirroredRasterizer(ZMRasterizer *iRasterizer);

    // Entries in the index table: the indices of every kind are below it.
    int GetObjectIndexTableSize() const { return m_Indices.Size(); }
    BOOL IsObjectIndexUsed(DWORD iIndex, DWORD iKind) const;
    // TRUE when the index is held for the kind and no lower index of the kind
    // is free: releasing it and creating one would hand the same index back.
    BOOL IsLowestOnceReleased(DWORD iIndex, DWORD iKind);

    // Drivers are owned; Start of a derived rasterizer appends its own.
    void AddDriver(ZMRasterizerDriver *iDriver) { m_Drivers.PushBack(iDriver); }
    YxWindowHandle GetWindow() const { return m_Window; }

    // The engine's lock, given by the create function; may be null.
    void SetEngineLock(YxMutex *iLock) { m_EngineLock = iLock; }
    YxMutex *GetEngineLock() const { return m_EngineLock; }

    // The context that holds the display exclusively, or null.
    ZMRasterizerContext *GetFullScreenContext() const { return m_FullScreenContext; }
    void SetFullScreenContext(ZMRasterizerContext *iContext) { m_FullScreenContext = iContext; }

    // Called by contexts on device events; null callback: none.
    void SetEventCallback(ZM_RASTERIZER_EVENT_CALLBACK iCallback, void *iArgument);
    void RaiseEvent(ZMRasterizerContext *iContext, DWORD iEvent);

    // Reads the video-card database, replacing the records held: TRUE when the
    // file opened and had at least one section.
    BOOL LoadVideoCardDatabase(const char *iPath);
    // The first record that applies to the adapter, or null.
    const ZMVideoCardRecord *FindVideoCardRecord(const char *iCompany, const char *iRenderer,
                                                 const char *iVersion, const char *iDeviceDesc,
                                                 int iBpp) const;
    const ZMVideoCardDatabase &GetVideoCardDatabase() const { return m_Database; }

    // The system records are matched against; YxGetOs until a test sets another.
    YX_OSINFO GetRunningOs() const { return m_RunningOs; }
    void SetRunningOs(YX_OSINFO iOs) { m_RunningOs = iOs; }

protected:
    ZMRasterizerContext *m_FullScreenContext = nullptr;
    YxWindowHandle m_Window = nullptr;
    XArray<ZMRasterizerDriver *> m_Drivers;

private:
    // Marks the index as held for the kind bit, growing the table to hold it.
    void TakeObjectIndex(DWORD iIndex, int iBit);
    // Doubles the index table until it holds the index, and resizes every context's tables.
    void GrowIndexTable(DWORD iIndex);
    template <class F> void ForEachContext(F iFunction);
    void DeleteDrivers();

    // The lowest released index of the kind still free, 0 when none is; stale
    // entries (taken again by a mirror) are dropped on the way.
    DWORD LowestReleased(int iBit);

    XArray<BYTE> m_Indices;
    // Per kind: every index below the hint is held, or free and in the
    // kind's released heap (a min-heap, so that the lowest comes first
    // without rescanning the held indices after it).
    DWORD m_FirstFree[ZMRASTERIZER_OBJECTKINDS];
    std::vector<DWORD> m_Released[ZMRASTERIZER_OBJECTKINDS];
    XArray<ZMRasterizer *> m_Mirrors;
    ZMVideoCardDatabase m_Database;
    YxMutex *m_EngineLock = nullptr;
    ZM_RASTERIZER_EVENT_CALLBACK m_EventCallback = nullptr;
    void *m_EventArgument = nullptr;
    YX_OSINFO m_RunningOs;
};

// Holds the rasterizer's engine lock, when it has one, for the length of a scope.
class ZMEngineLockGuard {
public:
    explicit ZMEngineLockGuard(const ZMRasterizer *iRasterizer);
    ~ZMEngineLockGuard();
    ZMEngineLockGuard(const ZMEngineLockGuard &) = delete;
    ZMEngineLockGuard &operator=(const ZMEngineLockGuard &) = delete;

private:
    YxMutex *m_Lock;
};
