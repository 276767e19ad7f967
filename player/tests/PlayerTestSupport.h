#pragma once
// What the engine driver's tests share. The engine starts once per process,
// so every case that starts it runs in a process of its own (gtest's death
// tests, re-executed): the case returns what went wrong, the process exits
// 0 when nothing did, and its standard error (where message boxes go
// without a display) is matched by the parent.
//
// Compositions are saved through the engine's own save path by an engine
// started and shut down for the purpose before the player starts.

#include "engine/core/ZMTypes.h"
#include "engine/testing/ZMRecordingManager.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "player/CPlayerEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// A driver that gives the player its fields.
class TestPlayerEngine : public CPlayerEngine {
public:
    using CPlayerEngine::m_FullscreenBpp;
    using CPlayerEngine::m_FullscreenHeight;
    using CPlayerEngine::m_FullscreenWidth;
    using CPlayerEngine::m_RenderContext;
    using CPlayerEngine::m_RenderManager;
    using CPlayerEngine::UsePlugins;
};

// Collects the faults of a case run in its own process.
class Faults {
public:
    void Check(bool iHolds, const std::string &iWhat) {
        if (!iHolds)
            m_Text += iWhat + "\n";
    }
    template <typename T, typename U>
    void Equal(const T &iActual, const U &iExpected, const std::string &iWhat) {
        if (!(iActual == iExpected))
            m_Text += iWhat + ": " + ::testing::PrintToString(iActual) + " instead of " +
                      ::testing::PrintToString(iExpected) + "\n";
    }
    const std::string &Text() const { return m_Text; }

private:
    std::string m_Text;
};

// Runs the case and exits: 0 when it found no fault, 1 (with the faults on
// standard error) otherwise.
[[noreturn]] void RunCase(const std::function<void(Faults &)> &iCase);

// Expects the case, run in a process of its own, to find no fault and its
// standard error to hold the pattern.
void ExpectCase(const std::function<void(Faults &)> &iCase, const std::string &iPattern);

// Every test that runs cases in processes of their own derives from it.
class PlayerProcessTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// What a saved composition holds.
struct CompositionPlan {
    // Attributes the level carries, by name: the player's own, and names the
    // saving engine registers without value.
    std::vector<std::string> levelAttributes;
    // Managers of plug-ins the player does not have, each saving data.
    std::vector<ZMGUID> missingManagers;
    // Values given to the level's "Windowed Resolution", "Fullscreen
    // Resolution" and "Fullscreen Bpp" when it carries them.
    float windowed[2] = {640.0f, 480.0f};
    float fullscreen[2] = {640.0f, 480.0f};
    int bpp = 32;
    // Above 0: the level's script reaches "Rilm Quit Event" in that frame,
    // through a link that waits one frame less (the block's plug-ins are
    // then registered for the save); after the copy below when there is one.
    int quitFrame = 0;
    // When both are named: at its start the level's script copies the file
    // `copyFrom` (found as the file blocks find it) to `copyTo` in the files
    // folder, then quits.
    std::string copyFrom;
    std::string copyTo;
    // The sample composition's content and background in the level, saved
    // with every plug-in of the player (in a process of its own only: the
    // render engine keeps the rasterizers it found).
    bool sampleScene = false;
};

// Saves the composition to the path; "" when saved, else what failed.
std::string SaveComposition(const std::string &iPath, const CompositionPlan &iPlan);

// The player's two windows, headless: the main window and its render child.
struct PlayerWindows {
    PlayerWindows();
    ~PlayerWindows();
    YxWindowHandle main = nullptr;
    YxWindowHandle render = nullptr;
};

// A private folder of the case, made the temporary folder of the process.
class CaseFolder {
public:
    CaseFolder();
    ~CaseFolder();
    const std::string &Path() const { return m_Path; }

private:
    std::string m_Path;
};

// The program's modules followed by a module whose manager records every
// callback into RecordedCalls().
std::vector<CPlayerModule> ModulesWithRecorder();
ZMManagerCallLog &RecordedCalls();

// Rasterizer information functions over recording rasterizers, one per
// script (up to four), the log shared.
std::vector<ZMRASTERIZERINFOFCT>
RecordingRasterizers(ZMRasterizerCallLog *iLog, std::vector<std::vector<ZMRecordingDriverScript>> iScripts);

// A recording driver: family 0 (DirectX 7) or 1 (OpenGL), rasterizer
// capabilities, display modes (width, height, bits).
ZMRecordingDriverScript RecordingDriver(const char *iName, DWORD iFamily, DWORD iCaps,
                                        std::vector<ZMDisplayMode> iModes = {});
