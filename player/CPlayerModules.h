#pragma once
// The player's one table of plug-in modules, in registration order: every
// module the program links, with its plug-in count and the functions the
// plug-in manager is given. A module not built yet keeps its name and count
// and has no functions: its records add nothing, and the library positions
// of the modules after it stay right. Filling a row means naming its
// functions.

#include "engine/core/ZMPluginManager.h"

#include <span>

typedef ZMPluginInfo *(*ZMPLUGININFOFCT)(int iIndex);

// Bit i: the declaration function goes with plug-in i.
constexpr DWORD CPLAYER_DECLARATIONS_AT(int iIndex) {
    return DWORD(1) << iIndex;
}
constexpr DWORD CPLAYER_DECLARATIONS_AT_EVERY_INDEX = 0xFFFFFFFF;

struct CPlayerModule {
    const char *m_Name;
    int m_PluginCount;
    ZMPLUGININFOFCT m_GetPluginInfo;
    ZMDECLARATIONFCT m_Declarations;
    // Passed with every plug-in of the module.
    ZMREADERCREATEFCT m_CreateReader;
    DWORD m_DeclarationIndexes;
};

std::span<const CPlayerModule> CPlayerGetModules();
// Each plug-in of each module, then the module's library entry.
void CPlayerRegisterModules(ZMPluginManager *iManager, std::span<const CPlayerModule> iModules);
// The DirectX 7 rasterizer's information function, then the OpenGL one's.
std::span<const ZMRASTERIZERINFOFCT> CPlayerGetRasterizers();
// Appends them to the plug-in manager's rasterizer list.
void CPlayerAddRasterizers(ZMPluginManager *iManager, std::span<const ZMRASTERIZERINFOFCT> iRasterizers);
