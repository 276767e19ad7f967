#include "player/CPlayerEngine.h"

#include "player/CPlayerModules.h"

int CPlayerEngine::RegisterPlugins(ZMPluginManager *iManager) {
    CPlayerAddRasterizers(iManager);
    CPlayerRegisterModules(iManager, CPlayerGetModules());
    return 1;
}
