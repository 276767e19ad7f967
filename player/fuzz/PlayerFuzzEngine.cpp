/*
 * Brings the player's engine up once per process on headless back ends and lets many inputs share
 * it. The constructor makes the private folder, points the process at it, picks the back ends and
 * calls Start, which builds windows, modules, context and render context in that order; a failure
 * on the way ends the process. PlayLevel works on the context's current level, and Clear has to
 * follow each input because the next one runs in the same context.
 */
#include "player/fuzz/PlayerFuzzEngine.h"

#include "engine/behavior/ZMEngineStartUp.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMEngine.h"
#include "engine/core/ZMPathManager.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/core/ZMRenderContext.h"
#include "engine/persistence/file/ZMFile.h"
#include "platform/cdaudio/cdaudio.h"
#include "platform/input/input.h"
#include "platform/midi/midi.h"
#include "platform/sound/sound.h"
#include "platform/system/system.h"
#include "platform/usb/usb.h"
#include "platform/window/window.h"
#include "plugins/managers/InputManager.h"
#include "render/engine/ZMRenderManager.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

void SelectHeadlessBackends() {
    sys::SelectBackend(sys::Backend::Headless);
    wnd::SelectBackend(wnd::Backend::Headless);
    inp::SelectBackend(inp::Backend::Headless);
    snd::SelectBackend(snd::Backend::Headless);
    midi::SelectBackend(midi::Backend::Headless);
    cda::SelectBackend(cda::Backend::Headless);
    usb::SelectBackend(usb::Backend::Headless);
}

// The private folder goes with the process.
struct FolderOfTheRun {
    std::string path;
    ~FolderOfTheRun() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// Deletes what the folder holds but keeps the folder itself, since the next input is written
// straight into it. Errors go into ignored, so a missing folder is no failure.
void EmptyFolder(const std::string &iFolder) {
    std::error_code ignored;
    for (auto &entry : std::filesystem::directory_iterator(iFolder, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

} // namespace

PlayerFuzzEngine &PlayerFuzzEngine::Instance() {
    // Held by a pointer that is never deleted, so no engine destructor runs at process exit.
    static PlayerFuzzEngine *engine = new PlayerFuzzEngine;
    return *engine;
}

PlayerFuzzEngine::PlayerFuzzEngine() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tundrel-fuzz-XXXXXX").string();
    std::error_code failed;
    // mkdtemp writes the real name over the X's in pattern, so the lines below use the finished
    // path. m_Folder stays empty unless both steps succeed, and that is what the check before
    // Start looks at.
    if (mkdtemp(pattern.data()) && std::filesystem::create_directory(pattern + "/inputs", failed))
        m_Folder = pattern + "/inputs/";
    static const FolderOfTheRun run{pattern};
    // Has to be set before Start, so that the engine finds its temporary folder inside the private
    // one.
    setenv("TMPDIR", pattern.c_str(), 1);
    SelectHeadlessBackends();
    if (m_Folder.empty() || !Start()) {
        std::fprintf(stderr, "the player's engine did not start\n");
        std::abort();
    }
}

// The player's start-up without its driver choice: the NULL rasterizer's
// one driver is the only one.
BOOL PlayerFuzzEngine::Start() {
    m_MainWindow =
        wnd::CreateNode("Brevane", "Tundrel", nullptr, nullptr, sys::Rect{0, 0, kWidth, kHeight}, 0);
    m_RenderWindow =
        wnd::CreateNode("BrevaneRender", "", nullptr, m_MainWindow, sys::Rect{0, 0, kWidth, kHeight}, 0);
    ZMStartUp();
    ZMFileLibraryStartUp();
    CPlayerRegisterModules(ZMGetPluginManager(), CPlayerGetModules());
    if (FindRenderEngine() == -1 || ZMCreateContext(&m_Context, m_MainWindow, nullptr) != ZMERR_OK ||
        !m_Context)
        return FALSE;
    if (!TakeManagers())
        return FALSE;
    m_Driver = 0;
    m_WindowedWidth = kWidth;
    m_WindowedHeight = kHeight;
    m_RenderContext =
        m_RenderManager->CreateRenderContext(m_RenderWindow, m_Driver, nullptr, FALSE, -1, -1, -1, 0);
    if (!m_RenderContext)
        return FALSE;
    m_RenderContext->Resize(0, 0, kWidth, kHeight, 0);
    return TRUE;
}

BOOL PlayerFuzzEngine::PlayLevel(int iFrames) {
    // A level that is present but does not start also gives FALSE, and no frame is run.
    if (!m_Context->GetCurrentLevel() || !StartLevel())
        return FALSE;
    ResetAndPlay();
    for (int frame = 0; frame < iFrames; ++frame) {
        m_Context->Process();
        m_RenderContext->Render(0);
    }
    return TRUE;
}

void PlayerFuzzEngine::Clear() {
    m_Context->Reset();
    m_Context->ClearAll();
    // The level was destroyed with the context's objects, so the pointer and the play state are
    // put back by hand.
    m_Level = nullptr;
    m_PlayState = CPLAYER_STOPPED;
    XString temporary;
    m_Context->GetPathManager()->GetTemporaryFolder(temporary);
    EmptyFolder(temporary.CStr());
    EmptyFolder(m_Folder);
}
