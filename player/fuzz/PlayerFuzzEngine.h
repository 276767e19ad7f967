#pragma once
// The engine as the player starts it, for the fuzz targets that need every
// plug-in of the player: every back end headless, the player's modules
// registered, its context, and a render context on the NULL rasterizer (the
// player's own rasterizers want a display or EGL, too slow for fuzzing).
// Made once per process, in a private temporary folder (the system's for
// the process) that holds the engine's own and a folder for the inputs.

#include "player/CPlayerEngine.h"

#include <string>

class PlayerFuzzEngine : public CPlayerEngine {
public:
    static PlayerFuzzEngine &Instance();

    // The folder for the inputs, with a separator at its end; Clear empties it.
    const std::string &Folder() const { return m_Folder; }
    // Starts the current level as the player does (render context and first
    // camera attached, stale requests dropped, level scene launched, one
    // frame drawn), resets, plays, then runs iFrames behavior steps, each
    // followed by a render. FALSE without a current level.
    BOOL PlayLevel(int iFrames);
    // Resets, destroys every object the composition made and empties the
    // temporary folder: the engine as after its start.
    void Clear();

private:
    PlayerFuzzEngine();
    BOOL Start();

    std::string m_Folder;
};
