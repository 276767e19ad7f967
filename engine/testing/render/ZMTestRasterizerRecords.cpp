/*
 * Connects plain function pointers in rasterizer records to per-record scripts and results held in
 * a global slot table. ZMMakeTestRasterizerRecords fills the slots and returns records pointing at
 * functions instantiated for each slot number. When such a function is called, it follows the
 * slot's script and notes what happened in the slot's state, which ZMGetTestRasterizerSlot
 * exposes.
 */
#include "engine/testing/render/ZMTestRasterizerRecords.h"

#include <stdexcept>

namespace {

struct Slot {
    ZMRasterizerCallLog *log = nullptr;
    ZMTestRasterizerScript script;
    ZMTestRasterizerSlot state;
};

Slot g_Slots[ZM_TESTRASTERIZER_SLOTS];

// The callback signature has no room for user data, so N ties each instance to its slot.
template <int N> ZMRasterizer *Create(YxWindowHandle iWindow, YxMutex *iEngineLock) {
    Slot &slot = g_Slots[N];
    // Counted before the script is followed, so failed starts are included; they leave the created
    // pointer unchanged.
    ++slot.state.creations;
    slot.state.engineLock = iEngineLock;
    if (slot.script.start == ZMTestRasterizerStart::Throws)
        throw std::runtime_error("the rasterizer cannot start");
    if (slot.script.start == ZMTestRasterizerStart::ReturnsNull)
        return nullptr;
    ZMRecordingRasterizer *rasterizer = new ZMRecordingRasterizer(slot.log, slot.script.drivers);
    rasterizer->SetEngineLock(iEngineLock);
    rasterizer->Start(iWindow);
    slot.state.created = rasterizer;
    return rasterizer;
}

// Does not clear the slot's created pointer, which may be dereferenced only while the rasterizer
// lives.
void Destroy(ZMRasterizer *iRasterizer) {
    if (!iRasterizer)
        return;
    iRasterizer->Close();
    delete iRasterizer;
}

template <int N> void SwitchReference(int iEnable) {
    g_Slots[N].state.referenceValue = iEnable;
}

// Entry i must be the instance for slot i, so both tables have to grow with
// ZM_TESTRASTERIZER_SLOTS.
const ZM_RASTERIZER_CREATE kCreate[ZM_TESTRASTERIZER_SLOTS] = {Create<0>, Create<1>, Create<2>, Create<3>};
const ZM_RASTERIZER_REFERENCESWITCH kSwitch[ZM_TESTRASTERIZER_SLOTS] = {
    SwitchReference<0>, SwitchReference<1>, SwitchReference<2>, SwitchReference<3>};

} // namespace

std::vector<ZMRasterizerInfo> ZMMakeTestRasterizerRecords(ZMRasterizerCallLog *iLog,
                                                          std::vector<ZMTestRasterizerScript> iScripts) {
    std::vector<ZMRasterizerInfo> records;
    // Scripts beyond the fourth are ignored. Slots without a new script keep their earlier
    // contents.
    for (size_t i = 0; i < iScripts.size() && i < ZM_TESTRASTERIZER_SLOTS; ++i) {
        Slot &slot = g_Slots[i];
        slot = Slot();
        slot.log = iLog;
        slot.script = iScripts[i];
        ZMRasterizerInfo info;
        // The text is taken from the slot's own copy of the script, since iScripts ends with this
        // call.
        info.DllName = slot.script.module.c_str();
        info.Desc = slot.script.description.c_str();
        info.CreateRasterizer = kCreate[i];
        info.CloseRasterizer = Destroy;
        info.EnableReferenceRasterizer = slot.script.referenceSwitch ? kSwitch[i] : nullptr;
        records.push_back(info);
    }
    return records;
}

// Refers to the live slot, so later calls show through it; iSlot must be 0 to 3.
const ZMTestRasterizerSlot &ZMGetTestRasterizerSlot(int iSlot) {
    return g_Slots[iSlot].state;
}
