#pragma once
// Steps of the render engine plug-in shared by its files.

// Registers the log category "ZM2_3D" and attaches the debugger-output
// listener to it.
void ZMRegisterRenderLogCategory();
