#pragma once
// A variable watcher that keeps every call it hears, in order, as
// "PreRead <name>" and "PostWrite <name>".

#include "engine/core/ZMVariableManager.h"

#include <string>
#include <vector>

class ZMRecordingVariableWatcher : public ZMVariableWatcher {
public:
    void PreRead(const char *iName) override { calls.push_back(std::string("PreRead ") + iName); }
    void PostWrite(const char *iName) override { calls.push_back(std::string("PostWrite ") + iName); }

    std::vector<std::string> calls;
};
