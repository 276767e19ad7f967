// The start-up's choice of render engine, display driver and full-screen mode.

#include "engine/core/ZMPluginManager.h"
#include "player/CPlayerEngine.h"
#include "render/engine/ZMRenderManager.h"

#include <cstring>

namespace {

constexpr char kRenderEngine[] = "zm2_3d";

constexpr DWORD kCheckFamily = 0x1;
constexpr DWORD kCheckDirectXCaps = 0x2;
constexpr DWORD kCheckSoftware = 0x4;
constexpr DWORD kDirectXCapsMask = 0xF00;

constexpr DWORD kFamilyDirectX = 0;
constexpr DWORD kFamilyOpenGL = 1;

// ASCII letters only, whatever the C library's locale says.
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The wanted name is in lower case.
bool SameName(const char *iName, const char *iWanted) {
    // Equal lengths let the loop stop at iWanted's terminator without reading past iName. "ZM2_3D"
    // matches "zm2_3d", but "zm2_3d.so" does not.
    if (std::strlen(iName) != std::strlen(iWanted))
        return false;
    for (size_t i = 0; iWanted[i]; ++i)
        if (AsciiLower(iName[i]) != iWanted[i])
            return false;
    return true;
}

} // namespace

int CPlayerEngine::FindRenderEngine() {
    ZMPluginManager *plugins = ZMGetPluginManager();
    for (int i = 0; i < plugins->GetPluginCount(ZM_PLUGIN_RENDERENGINE_DLL); ++i) {
        // The entry only names its library by index, and the file name to compare is kept there;
        // an index outside the library list skips the entry. The result is the position among
        // render engines, not the library index.
        const int library = plugins->GetPluginEntry(ZM_PLUGIN_RENDERENGINE_DLL, i)->m_PluginDllIndex;
        if (library >= 0 && library < plugins->GetLibraryCount() &&
            SameName(plugins->GetLibrary(library)->m_DllFileName.CStr(), kRenderEngine))
            return i;
    }
    return -1;
}

BOOL CPlayerEngine::CheckDriver(ZMDriverDesc *iDescription, DWORD iMask) {
    const DWORD family = iDescription->Caps2D.Family;
    const DWORD caps = iDescription->Caps3D.RasterizerCaps;
    if ((iMask & kCheckFamily) && family != m_WantedFamily)
        return FALSE;
    // The bits must be equal, not merely present. Wanted 0x220 masked with 0xF00 is 0x200, so caps
    // of 0x320 give 0x300 and are refused.
    if (family == kFamilyDirectX && (iMask & kCheckDirectXCaps) &&
        (caps & kDirectXCapsMask) != (m_WantedCaps & kDirectXCapsMask))
        return FALSE;
    if ((iMask & kCheckSoftware) && (caps & ZMRST_SOFTWARE) != (m_WantedCaps & ZMRST_SOFTWARE))
        return FALSE;
    return TRUE;
}

int CPlayerEngine::ChooseDriver() {
    const int count = m_RenderManager->GetRenderDriverCount();
    auto pass = [&](DWORD iMask) {
        for (int i = 0; i < count; ++i) {
            ZMDriverDesc *description = m_RenderManager->GetRenderDriverDescription(i);
            if (!description || !CheckDriver(description, iMask))
                continue;
            // Stored before the mode check, because OffersMode reads the modes of m_Driver.
            m_Driver = i;
            // The result is not used: a driver without a usable mode is still chosen, and the
            // cleared m_FullscreenAvailable makes CreateRenderContext start windowed.
            CheckFullscreenMode(TRUE);
            return 1;
        }
        return 0;
    };
    if (pass(kCheckFamily | kCheckDirectXCaps | kCheckSoftware))
        return 1;
    // The first pass has already covered OpenGL when that was the wanted family.
    if (m_WantedFamily == kFamilyOpenGL)
        return 0;
    // The members themselves change, so later CheckDriver calls also compare with OpenGL.
    m_WantedFamily = kFamilyOpenGL;
    m_WantedCaps = 0x220;
    return pass(kCheckFamily | kCheckSoftware);
}

BOOL CPlayerEngine::OffersMode(int iWidth, int iHeight, int iBpp) {
    ZMDriverDesc *description =
        m_RenderManager ? m_RenderManager->GetRenderDriverDescription(m_Driver) : nullptr;
    if (!description)
        return FALSE;
    for (int i = 0; i < description->DisplayModes.Size(); ++i) {
        const ZMDisplayMode &mode = description->DisplayModes[i];
        if (mode.Width == iWidth && mode.Height == iHeight && mode.Bpp == iBpp)
            return TRUE;
    }
    return FALSE;
}

BOOL CPlayerEngine::CheckFullscreenMode(BOOL iFallback) {
    if (OffersMode(m_FullscreenWidth, m_FullscreenHeight, m_FullscreenBpp)) {
        m_FullscreenAvailable = TRUE;
        return TRUE;
    }
    // The size and m_FullscreenAvailable are left untouched here; ReadFullscreenResolution
    // restores its earlier mode itself.
    if (!iFallback)
        return FALSE;
    m_FullscreenWidth = 800;
    m_FullscreenHeight = 600;
    // A wanted 1024x768x32 that the driver lacks becomes 800x600x32 if listed, else 800x600x16.
    // When neither is listed, the members stay at 800x600x16 and the flag below is what blocks
    // full screen.
    for (int bpp : {32, 16}) {
        m_FullscreenBpp = bpp;
        if (OffersMode(m_FullscreenWidth, m_FullscreenHeight, m_FullscreenBpp)) {
            m_FullscreenAvailable = TRUE;
            return TRUE;
        }
    }
    m_FullscreenAvailable = FALSE;
    return FALSE;
}
