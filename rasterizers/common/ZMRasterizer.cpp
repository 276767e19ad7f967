/*
 * Hands out the small numbers that name device resources and keeps them in step across contexts
 * and mirrored rasterizers. One byte per index holds a bit per object kind, so one number can be
 * held for several kinds at once. Creation prefers the lowest released index from a heap and
 * otherwise scans up from a hint. When the table grows, the contexts are told to resize theirs, so
 * that a new index has a slot there. The drivers listed here are owned and are deleted on closing.
 */
#include "rasterizers/common/ZMRasterizer.h"

#include "foundation/system/YxMutex.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerDriver.h"

#include <algorithm>
#include <functional>

namespace {

constexpr int kInitialIndexTableSize = 512;

} // namespace

template <class F> void ZMRasterizer::ForEachContext(F iFunction) {
    for (int d = 0; d < m_Drivers.Size(); ++d) {
        const XArray<ZMRasterizerContext *> &contexts = m_Drivers[d]->m_Contexts;
        for (int c = 0; c < contexts.Size(); ++c)
            iFunction(contexts[c]);
    }
}

ZMRasterizer::ZMRasterizer() : m_RunningOs(YxGetOs()) {
    m_Indices.Resize(kInitialIndexTableSize);
    m_Indices.Fill(0);
    // CreateObjectIndex returns 0 for failure, so every search starts at 1 and entry 0 is never
    // handed out.
    for (DWORD &hint : m_FirstFree)
        hint = 1;
}

ZMRasterizer::~ZMRasterizer() {
    DeleteDrivers();
}

BOOL ZMRasterizer::Start(YxWindowHandle iWindow) {
    m_Window = iWindow;
    return TRUE;
}

void ZMRasterizer::Close() {
    DeleteDrivers();
}

// A context going with its driver may hand indices back, which reaches the
// contexts of the drivers still listed: each driver leaves the list first.
void ZMRasterizer::DeleteDrivers() {
    while (m_Drivers.Size() > 0)
        delete m_Drivers.PopBack();
    m_Drivers.Clear();
}

int ZMRasterizer::GetDriverCount() {
    return m_Drivers.Size();
}

ZMRasterizerDriver *ZMRasterizer::GetDriver(int iIndex) {
    return iIndex >= 0 && iIndex < m_Drivers.Size() ? m_Drivers[iIndex] : nullptr;
}

DWORD ZMRasterizer::CreateObjectIndex(DWORD iKind, BOOL iNotify) {
    const int bit = ZMObjectKindBit(iKind);
    if (bit < 0)
        return 0;
    // An entry was below the hint when it was pushed, and the hint never goes down, so a released
    // index beats anything the scan could find.
    DWORD index = LowestReleased(bit);
    if (index == 0) {
        index = m_FirstFree[bit];
        while (index < DWORD(m_Indices.Size()) && (m_Indices[index] & iKind))
            ++index;
        // Every index passed over is in use: the next search starts after this one.
        m_FirstFree[bit] = index;
    }
    // If the scan found no gap, this call grows the table: with 1 to 511 held, index is 512 and
    // the table goes to 1024 entries. It also moves the hint on to index + 1.
    TakeObjectIndex(index, bit);
    // Mirrors get TakeObjectIndex, which passes nothing on, so two rasterizers that mirror each
    // other do not loop.
    if (iNotify)
        for (int i = 0; i < m_Mirrors.Size(); ++i)
            m_Mirrors[i]->TakeObjectIndex(index, bit);
    return index;
}

BOOL ZMRasterizer::ReleaseObjectIndex(DWORD iIndex, DWORD iKind, BOOL iNotify) {
    const int bit = ZMObjectKindBit(iKind);
    if (bit < 0 || !IsObjectIndexUsed(iIndex, iKind))
        return FALSE;
    // Cleared before the contexts are told, so a nested release of the same index and kind returns
    // FALSE.
    m_Indices[iIndex] &= BYTE(~iKind);
    ForEachContext([=](ZMRasterizerContext *context) { context->DeleteObject(iIndex, iKind); });
    // An index at or above the hint needs no heap entry, since the scan will reach it. With the
    // hint at 5, a released 3 is pushed and a released 9 is not.
    if (iIndex < m_FirstFree[bit]) {
        m_Released[bit].push_back(iIndex);
        std::push_heap(m_Released[bit].begin(), m_Released[bit].end(), std::greater<DWORD>());
    }
    if (iNotify)
        for (int i = 0; i < m_Mirrors.Size(); ++i)
            m_Mirrors[i]->ReleaseObjectIndex(iIndex, iKind, FALSE);
    return TRUE;
}

DWORD ZMRasterizer::LowestReleased(int iBit) {
    std::vector<DWORD> &released = m_Released[iBit];
    while (!released.empty()) {
        const DWORD index = released.front();
        std::pop_heap(released.begin(), released.end(), std::greater<DWORD>());
        released.pop_back();
        // An index can be in the heap twice, if it was released, taken through TakeObjectIndex and
        // released again. This test drops the second copy once the first has been handed out.
        if (!(m_Indices[index] & (1u << iBit)))
            return index;
    }
    return 0;
}

BOOL ZMRasterizer::IsLowestOnceReleased(DWORD iIndex, DWORD iKind) {
    const int bit = ZMObjectKindBit(iKind);
    if (bit < 0 || !IsObjectIndexUsed(iIndex, iKind))
        return FALSE;
    // Released entries taken again by a mirror are dropped, as a creation would.
    std::vector<DWORD> &released = m_Released[bit];
    while (!released.empty() && (m_Indices[released.front()] & iKind)) {
        std::pop_heap(released.begin(), released.end(), std::greater<DWORD>());
        released.pop_back();
    }
    if (!released.empty() && released.front() < iIndex)
        return FALSE;
    // Every index below the hint is held or released; those from it are scanned.
    for (DWORD index = m_FirstFree[bit]; index < iIndex; ++index)
        if (!(m_Indices[index] & iKind))
            return FALSE;
    return TRUE;
}

BOOL ZMRasterizer::IsObjectIndexUsed(DWORD iIndex, DWORD iKind) const {
    return iIndex < DWORD(m_Indices.Size()) && (m_Indices[iIndex] & iKind) != 0;
}

// A mirror takes exactly the index its origin handed out, not the next one
// its own table would give: the two tables need not be alike (a rasterizer
// mirrored after it allocated), and the point is that one index names the
// same resource in both.
void ZMRasterizer::TakeObjectIndex(DWORD iIndex, int iBit) {
    if (iIndex >= DWORD(m_Indices.Size()))
        GrowIndexTable(iIndex);
    m_Indices[iIndex] |= BYTE(1u << iBit);
    // An index above the hint leaves it alone, because the gap between them must still be found:
    // with the hint at 4, taking 9 keeps it at 4.
    if (iIndex == m_FirstFree[iBit])
        m_FirstFree[iBit] = iIndex + 1;
}

void ZMRasterizer::GrowIndexTable(DWORD iIndex) {
    int size = m_Indices.Size();
    const int oldSize = size;
    while (DWORD(size) <= iIndex)
        size *= 2;
    // The table is enlarged before the contexts are called, as they size their own tables from it.
    // The added bytes are zeroed so that they count as free.
    m_Indices.Resize(size);
    memset(m_Indices.Begin() + oldSize, 0, size - oldSize);
    ForEachContext(
        [this](ZMRasterizerContext *context) { context->UpdateObjectArrays(this, ZMRASTERIZER_ALLOBJECTS); });
}

void ZMRasterizer::AddMirroredRasterizer(ZMRasterizer *iRasterizer) {
    if (iRasterizer && iRasterizer != this)
        m_Mirrors.AddIfNotHere(iRasterizer);
}

void ZMRasterizer::RemoveMirroredRasterizer(ZMRasterizer *iRasterizer) {
    m_Mirrors.Erase(iRasterizer);
}

void ZMRasterizer::SetEventCallback(ZM_RASTERIZER_EVENT_CALLBACK iCallback, void *iArgument) {
    m_EventCallback = iCallback;
    m_EventArgument = iArgument;
}

void ZMRasterizer::RaiseEvent(ZMRasterizerContext *iContext, DWORD iEvent) {
    if (m_EventCallback)
        m_EventCallback(iContext, iEvent, m_EventArgument);
}

BOOL ZMRasterizer::LoadVideoCardDatabase(const char *iPath) {
    return m_Database.Load(iPath);
}

const ZMVideoCardRecord *ZMRasterizer::FindVideoCardRecord(const char *iCompany, const char *iRenderer,
                                                           const char *iVersion, const char *iDeviceDesc,
                                                           int iBpp) const {
    return m_Database.Find(iCompany, iRenderer, iVersion, iDeviceDesc, iBpp, m_RunningOs);
}

// The mutex pointer is kept from construction, so the destructor unlocks the one that was locked
// even if SetEngineLock is called in between.
ZMEngineLockGuard::ZMEngineLockGuard(const ZMRasterizer *iRasterizer)
    : m_Lock(iRasterizer ? iRasterizer->GetEngineLock() : nullptr) {
    if (m_Lock)
        m_Lock->Lock();
}

ZMEngineLockGuard::~ZMEngineLockGuard() {
    if (m_Lock)
        m_Lock->Unlock();
}
