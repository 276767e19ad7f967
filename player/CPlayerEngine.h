#pragma once
// The player's engine driver.

class ZMPluginManager;

class CPlayerEngine {
public:
    // Hands every plug-in module linked into the program to the plug-in
    // manager (no folder is scanned) and the two rasterizers to the render
    // engine, before its plug-in is registered. 1.
    int RegisterPlugins(ZMPluginManager *iManager);
};
