// A plug-in module for the plug-in manager's tests: an extension whose
// initialisation and exit are counted, and a reader of ".tga" files. Built
// bare (TUNDREL_BARE_MODULE), it exports no plug-in information at all. With
// the environment variable TUNDREL_EMPTY_MODULE set, it describes no plug-in.
// Engine functions it uses come from the program that loads it.

#include "engine/core/ZMPluginManager.h"
#include "engine/core/ZMReader.h"

#include <cstdlib>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int g_Inits = 0;
int g_Exits = 0;

#ifndef TUNDREL_BARE_MODULE
ZMERROR Init(ZMContext *) {
    ++g_Inits;
    return ZMERR_OK;
}

ZMERROR Exit(ZMContext *) {
    ++g_Exits;
    return ZMERR_OK;
}
#endif

ZMPluginInfo g_Infos[2];

class TgaReader : public ZMReader {
public:
    void Release() override { delete this; }
    ZMPluginInfo *GetInfo() override { return &g_Infos[1]; }
    int GetOptionCount() override { return 3; }
    ZMDWORD GetCapabilities() override { return 0x44; }
};

} // namespace

EXPORT int TestModuleInitCount() {
    return g_Inits;
}

EXPORT int TestModuleExitCount() {
    return g_Exits;
}

EXPORT int ZMGetPluginInfoCount() {
    return 2;
}

#ifndef TUNDREL_BARE_MODULE
EXPORT ZMPluginInfo *ZMGetPluginInfo(int iPosition) {
    if (getenv("TUNDREL_EMPTY_MODULE") || iPosition < 0 || iPosition > 1)
        return nullptr;
    ZMPluginInfo &info = g_Infos[iPosition];
    if (iPosition == 0) {
        info.m_GUID = ZMGUID(0x7E57, 1);
        info.m_Summary = "Counted extension";
        info.m_Type = ZM_PLUGIN_EXTENSION_DLL;
        info.m_InitInstanceFct = Init;
        info.m_ExitInstanceFct = Exit;
    } else {
        info.m_GUID = ZMGUID(0x7E57, 2);
        info.m_Extension = ZMFileExtension("tga");
        info.m_Summary = "Module reader";
        info.m_Type = ZM_PLUGIN_BITMAP_READER;
    }
    info.m_Version = 1;
    return &info;
}
#endif

EXPORT ZMReader *ZMGetReader(int iPosition) {
    return iPosition == 1 ? new TgaReader : nullptr;
}
