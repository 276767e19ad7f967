#pragma once
// The platform back ends of the program, chosen once, first, before any
// window is made.

#include "foundation/YxTypes.h"

// With a display: SDL2 windows and input, top-level windows made for
// OpenGL drawing with the render settings' default antialiasing; without
// one (or when the display refuses) the headless windows and input. Sound,
// MIDI and audio CDs use the system's back ends either way: they work
// without devices. TRUE when the display is used.
BOOL CPlayerSelectBackends(BOOL iDisplay);
