#pragma once
// Shared by the files of the input module; not part of its interface.

#include "platform/input/devices.h"
#include "platform/input/input.h"

namespace inp::internal {

bool HeadlessSend(const SentInput &input);

bool SdlStart();
bool SdlSend(const SentInput &input);

DeviceSystem *HeadlessDeviceSystem();
DeviceSystem *SdlDeviceSystem();

} // namespace inp::internal
