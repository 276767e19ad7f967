/*
 * Picks one back end per platform service and, when SDL accepts both windows and input, readies
 * later windows with a default ZMRenderSettings' antialiasing.
 */
#include "player/CPlayerBackends.h"

#include "platform/cdaudio/cdaudio.h"
#include "platform/gl/gl.h"
#include "platform/input/input.h"
#include "platform/midi/midi.h"
#include "platform/sound/sound.h"
#include "platform/window/window.h"
#include "render/engine/ZMRenderSettings.h"

BOOL CPlayerSelectBackends(BOOL iDisplay) {
    midi::SelectBackend(midi::Backend::System);
    snd::SelectBackend(snd::Backend::System);
    cda::SelectBackend(cda::Backend::System);
    // If input refuses after windows accepted, the headless pair below replaces both.
    const bool display =
        iDisplay && wnd::SelectBackend(wnd::Backend::Sdl) && inp::SelectBackend(inp::Backend::Sdl);
    if (!display) {
        wnd::SelectBackend(wnd::Backend::Headless);
        inp::SelectBackend(inp::Backend::Headless);
        return FALSE;
    }
    // Windows keep the pixel format they were made with.
    gl::PrepareWindows(ZMRenderSettings().Antialias);
    return TRUE;
}
