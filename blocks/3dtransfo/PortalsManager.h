#pragma once
// The portals manager of the "3DTransfo" library, one per context. It
// registers itself with the context it is made for; for now it takes no
// callback (mask 0) and renders nothing of its own.

#include "engine/core/ZMBaseManager.h"

constexpr ZMGUID ZM_PORTALSMANAGER_GUID(0x2AF20FE2, 0x3C0570A7);

class PortalsManager : public ZMBaseManager {
public:
    explicit PortalsManager(ZMContext *iContext);

    ZMDWORD GetValidFunctionsMask() override { return 0; }
};
