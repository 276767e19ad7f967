#pragma once
// Shared by the files of the input module; not part of its interface.

#include "platform/input/devices.h"
#include "platform/input/input.h"

namespace inp::internal {

bool HeadlessSend(const SentInput &input);

bool HeadlessKeyDown(uint16_t virtualKey);
void HeadlessNextKeyStep();

bool SdlStart();
bool SdlKeyDown(uint16_t virtualKey);
void SdlWaitForKeys(uint32_t milliseconds);
bool SdlSend(const SentInput &input);

DeviceSystem *HeadlessDeviceSystem();
DeviceSystem *SdlDeviceSystem();

} // namespace inp::internal
