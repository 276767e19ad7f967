#include "blocks/3dtransfo/PortalsManager.h"

#include "engine/core/ZMContext.h"

PortalsManager::PortalsManager(ZMContext *iContext)
    : ZMBaseManager(iContext, ZM_PORTALSMANAGER_GUID, "Portals Manager") {
    iContext->RegisterNewManager(this);
}
