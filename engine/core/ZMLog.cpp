#include "engine/core/ZMLog.h"

#include "foundation/log/YxLogger.h"

int ZMGetLogCategory() {
    // Registering a known name gives its id back.
    return YxLogger::Instance()->RegisterCategory("ZM2");
}
