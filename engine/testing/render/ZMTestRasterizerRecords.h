#pragma once
// Rasterizer information records for the render engine's tests: each
// record's create function makes a recording rasterizer with its own
// scripted drivers, returns null, or throws, as its script says, and its
// optional reference switch keeps the value it was given. Records of up to
// ZM_TESTRASTERIZER_SLOTS scripts are live at a time.

#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"

#include <string>
#include <vector>

constexpr int ZM_TESTRASTERIZER_SLOTS = 4;

enum class ZMTestRasterizerStart {
    Starts,
    ReturnsNull,
    Throws,
};

struct ZMTestRasterizerScript {
    std::string module;
    std::string description;
    ZMTestRasterizerStart start = ZMTestRasterizerStart::Starts;
    std::vector<ZMRecordingDriverScript> drivers;
    // The record gets a reference switch.
    BOOL referenceSwitch = FALSE;
};

// What happened to the record of one script.
struct ZMTestRasterizerSlot {
    int creations = 0;
    // -1 until the reference switch is called.
    int referenceValue = -1;
    YxMutex *engineLock = nullptr;
    ZMRasterizer *created = nullptr;
};

// One record per script, in order; the rasterizers write to the log.
std::vector<ZMRasterizerInfo> ZMMakeTestRasterizerRecords(ZMRasterizerCallLog *iLog,
                                                          std::vector<ZMTestRasterizerScript> iScripts);
const ZMTestRasterizerSlot &ZMGetTestRasterizerSlot(int iSlot);
