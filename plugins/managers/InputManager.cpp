/*
 * Hands the abstract input interface its context, GUID and name.
 */
#include "plugins/managers/InputManager.h"

InputManager::InputManager(ZMContext *iContext, const char *iName)
    : ZMBaseManager(iContext, ZM_INPUTMANAGER_GUID, iName) {}
