#pragma once
// The two back ends' openings.

#include "platform/cdaudio/cdaudio.h"

namespace cda::internal {

std::unique_ptr<Drive> OpenSystemDrive();
std::unique_ptr<Drive> OpenHeadlessDrive();

} // namespace cda::internal
