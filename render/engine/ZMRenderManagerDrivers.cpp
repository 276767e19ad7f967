/*
 * Starts the rasterizers from the global record list, builds one flat list of driver descriptions
 * from them and answers lookups by index into it. StartRasterizers has to run before
 * DescribeDrivers, which reads m_Rasterizers and m_DriverCount. Descriptions whose driver
 * capabilities are not yet up to date stay incomplete and are built again on request. Object
 * indices are handed out by the rasterizer of the first description.
 */
#include "engine/core/ZMContext.h"
#include "rasterizers/common/ZMRasterizer.h"
#include "rasterizers/common/ZMRasterizerDriver.h"
#include "render/engine/ZMRenderEngine.h"
#include "render/engine/ZMRenderManager.h"

#include <cstring>

namespace {

const char kNullDescription[] = "NULL Rasterizer";
// Module names of DirectX rasterizers hold this, in any letter case.
const char kDirectXMark[] = "ZMDX";
constexpr DWORD kFamilyOpenGL = 1;

// Only a to z are raised, in a local string, before the search: "zmDx" becomes "ZMDX" and matches.
BOOL IsDirectXRecord(const ZMRasterizerInfo &iRecord) {
    XString name(iRecord.DllName);
    char *text = name.Str();
    for (char *c = text; *c; ++c)
        if (*c >= 'a' && *c <= 'z')
            *c = char(*c - 'a' + 'A');
    return strstr(text, kDirectXMark) != nullptr;
}

// The reference setting is passed on before creation. Both entry points are optional, and a record
// without CreateRasterizer yields null, which makes the caller drop it.
ZMRasterizer *StartRasterizer(const ZMRasterizerInfo &iRecord, YxWindowHandle iWindow, int iEnableReference) {
    if (iRecord.EnableReferenceRasterizer)
        iRecord.EnableReferenceRasterizer(iEnableReference);
    return iRecord.CreateRasterizer ? iRecord.CreateRasterizer(iWindow, ZM2_3D::GetRenderEngineLock())
                                    : nullptr;
}

void FillNullDescription(ZMDriverDesc &oDescription) {
    oDescription.DriverDesc = kNullDescription;
    oDescription.DriverName = kNullDescription;
    oDescription.Hardware = FALSE;
    // Marked complete because there is no driver to query later, so GetRenderDriverDescription
    // does not build it again.
    oDescription.Complete = TRUE;
    oDescription.DisplayModes.Clear();
    ZMDisplayMode mode;
    mode.Width = 640;
    mode.Height = 480;
    mode.Bpp = 32;
    oDescription.DisplayModes.PushBack(mode);
    oDescription.TextureFormats.Clear();
    oDescription.Caps2D = ZM2dCapabilities();
    oDescription.Caps2D.Caps = ZM2DCAPS_WINDOWED | ZM2DCAPS_3D | ZM2DCAPS_DESKTOPSHARED;
    oDescription.Caps3D = ZM3dCapabilities();
}

} // namespace

void ZMBuildDriverDescription(ZMDriverDesc &ioDescription) {
    ZMRasterizerDriver *driver = ioDescription.Driver;
    if (!driver) {
        FillNullDescription(ioDescription);
        return;
    }
    // While the driver's capabilities are out of date, a description that already has texture
    // formats is kept as it is. One without formats is filled with what the driver has now, and
    // Complete stays false so that a later request tries again.
    if (!driver->m_CapsUpToDate && ioDescription.TextureFormats.Size() > 0)
        return;
    ioDescription.Complete = driver->m_CapsUpToDate;
    ioDescription.DriverDesc = driver->m_Desc;
    ioDescription.DriverName = driver->m_Desc;
    ioDescription.Hardware = driver->m_Hardware;
    ioDescription.Caps3D = driver->m_3DCaps;
    ioDescription.Caps2D = driver->m_2DCaps;
    ioDescription.TextureFormats.Clear();
    for (int i = 0; i < driver->m_TextureFormats.Size(); ++i)
        ioDescription.TextureFormats.PushBack(driver->m_TextureFormats[i]->Format);
    ioDescription.DisplayModes = driver->m_DisplayModes;
}

// Keeps records and m_Rasterizers parallel: entry i of one belongs to entry i of the other, which
// CloseRasterizers relies on.
void ZMRenderManager::StartRasterizers() {
    XClassArray<ZMRasterizerInfo> &records = ZM2_3D::GetRasterizerList();
    BOOL directXFound = FALSE;
    for (int i = 0; i < records.Size();) {
        ZMRasterizer *rasterizer = nullptr;
        BOOL directX = FALSE;
        try {
            directX = IsDirectXRecord(records[i]);
            // Once a DirectX rasterizer has reported at least one driver, later DirectX records
            // are not started and are removed. One with 0 drivers stays in the list but does not
            // block the next.
            if (!(directX && directXFound))
                rasterizer =
                    StartRasterizer(records[i], m_Context->GetMainWindow(), m_Settings.EnableRefRasterizer);
        } catch (...) {
            // An exception counts as a failed start, so the remaining records still get their
            // turn.
            rasterizer = nullptr;
        }
        if (!rasterizer) {
            // The index is not advanced, because the next record moves into this place: if B fails
            // in A, B, C, then C is looked at next at index 1.
            records.RemoveAt(records.Begin() + i);
            continue;
        }
        const int drivers = rasterizer->GetDriverCount();
        m_DriverCount += drivers;
        if (drivers != 0 && directX)
            directXFound = TRUE;
        m_Rasterizers.PushBack(rasterizer);
        ++i;
    }
    for (int i = 0; i < m_Rasterizers.Size(); ++i)
        m_Rasterizers[i]->SetEventCallback(RasterizerEvent, this);
    // Pairing needs the full list, so it waits until every start is done. Each rasterizer is also
    // given itself.
    for (int i = 0; i < m_Rasterizers.Size(); ++i)
        for (int j = 0; j < m_Rasterizers.Size(); ++j)
            m_Rasterizers[i]->AddMirroredRasterizer(m_Rasterizers[j]);
}

// Two passes put hardware drivers first: software S found before hardware H gives H index 0 and S
// index 1. A null driver falls in the second pass.
void ZMRenderManager::DescribeDrivers() {
    m_Drivers.Reserve(m_DriverCount);
    for (int pass = 0; pass < 2; ++pass)
        for (int r = 0; r < m_Rasterizers.Size(); ++r) {
            ZMRasterizer *rasterizer = m_Rasterizers[r];
            for (int d = 0; d < rasterizer->GetDriverCount(); ++d) {
                ZMRasterizerDriver *driver = rasterizer->GetDriver(d);
                const BOOL hardware = driver && driver->m_Hardware;
                if (hardware != (pass == 0))
                    continue;
                ZMDriverDesc description;
                description.Rasterizer = rasterizer;
                description.Driver = driver;
                // Taken before the push, so Index equals the description's position in m_Drivers.
                description.Index = m_Drivers.Size();
                ZMBuildDriverDescription(description);
                m_Drivers.PushBack(description);
            }
        }
}

void ZMRenderManager::CloseRasterizers() {
    XClassArray<ZMRasterizerInfo> &records = ZM2_3D::GetRasterizerList();
    for (int i = 0; i < m_Rasterizers.Size() && i < records.Size(); ++i)
        if (records[i].CloseRasterizer)
            records[i].CloseRasterizer(m_Rasterizers[i]);
    m_Rasterizers.Clear();
}

ZMDriverDesc *ZMRenderManager::GetRenderDriverDescription(int iIndex) {
    if (iIndex < 0 || iIndex >= m_Drivers.Size())
        return nullptr;
    ZMDriverDesc &description = m_Drivers[iIndex];
    if (!description.Complete)
        ZMBuildDriverDescription(description);
    return &description;
}

ZMRasterizerDriver *ZMRenderManager::GetDriver(int iIndex) {
    return iIndex >= 0 && iIndex < m_Drivers.Size() ? m_Drivers[iIndex].Driver : nullptr;
}

// Prefers the first OpenGL software driver, then the first software driver of another family.
// Index 0 is the fallback, even when the list is empty, so callers must still check the lookup.
int ZMRenderManager::FindSoftwareDriver() {
    int software = -1;
    for (int i = 0; i < m_Drivers.Size(); ++i) {
        const ZMDriverDesc &description = m_Drivers[i];
        if (!description.Driver || description.Driver->m_Hardware)
            continue;
        if (description.Caps2D.Family == kFamilyOpenGL)
            return i;
        if (software < 0)
            software = i;
    }
    return software < 0 ? 0 : software;
}

DWORD ZMRenderManager::CreateObjectIndex(DWORD iKind) {
    return m_Drivers.Size() > 0 ? m_Drivers[0].Rasterizer->CreateObjectIndex(iKind, TRUE) : 0;
}

BOOL ZMRenderManager::ReleaseObjectIndex(DWORD iIndex, DWORD iKind) {
    return m_Drivers.Size() > 0 ? m_Drivers[0].Rasterizer->ReleaseObjectIndex(iIndex, iKind, TRUE) : TRUE;
}

// Without drivers CreateObjectIndex returns 0, so 0 is the only index that would come back.
BOOL ZMRenderManager::WouldRecreateObjectIndex(DWORD iIndex, DWORD iKind) {
    return m_Drivers.Size() > 0 ? m_Drivers[0].Rasterizer->IsLowestOnceReleased(iIndex, iKind) : iIndex == 0;
}
