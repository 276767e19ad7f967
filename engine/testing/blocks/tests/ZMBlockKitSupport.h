#pragma once
// A building block of the kit's own tests, filed under a GUID of its own:
// "Probe" counts its frames in its output parameter, notes a reading of the
// frame in a list, runs again until its count reaches the "Frames" input
// and then fires "Out".

#include "engine/behavior/ZMBehavior.h"

#include <functional>
#include <vector>

constexpr ZMGUID kProbeGuid(0x50524F42, 0x45000001);

// Files the declaration; what the probe reads each frame goes to the list.
void DeclareProbe(std::function<int(const ZMBehaviorContext &)> iReading, std::vector<int> *oReadings);
