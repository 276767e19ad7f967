// The headless back end: one simulated controller that answers both wire
// forms from its memory, follows the tests' script and logs every request
// that reaches it.

#include "platform/usb/usb_internal.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

namespace usb {

namespace {

constexpr const char *kNodePath = "/dev/sg-simulated";
constexpr uint8_t kVendorCommand = 0xF6;
constexpr uint8_t kReadMemoryCommand = 0x0C;
constexpr uint8_t kProbeRequest = 128;
constexpr uint8_t kReadMemoryRequest = 140;
constexpr uint8_t kCloseRequest = 142;
// Each memory read takes this long, as a real one would, so that a reader
// that reads in a loop does not take the whole processor.
constexpr auto kReadDelay = std::chrono::milliseconds(1);

// Everything the tests can script, kept in one object so that Reset can restore the defaults by
// assigning a fresh one.
struct Simulated {
    DeviceIds ids;
    bool present = false;
    bool driveAccess = false;
    bool answers = true;
    uint8_t probeReply[2] = {0x01, 0x00};
    std::vector<uint8_t> memory = std::vector<uint8_t>(sim::kMemorySize);
    std::deque<std::array<uint8_t, 4>> samples;
    int failReads = 0;
    // Counts the plug-ins: handles opened before the last one are stale.
    uint32_t generation = 1;
    std::vector<sim::Request> log;
    sim::RequestHook hook = nullptr;
    void *hookContext = nullptr;
};

// Guards g_Sim for the requesting threads and the test's own thread. It is not recursive, so no
// function here calls another locking one while holding it.
std::mutex g_Lock;
Simulated g_Sim;

// Takes the request when it reaches the controller (plugged in, and the
// handle opened since its last plug-in); logs it and calls the hook.
bool Arrive(uint32_t generation, const sim::Request &request) {
    // Copied under the lock and called after its release, so a hook may itself call SetPresent,
    // FailReads or TakeRequests without deadlock.
    sim::RequestHook hook;
    void *context;
    {
        std::lock_guard<std::mutex> lock(g_Lock);
        // A handle opened under generation 1 stays refused after an unplug and a new plug-in,
        // which makes the generation 2. Refused requests are not logged.
        if (!g_Sim.present || generation != g_Sim.generation)
            return false;
        g_Sim.log.push_back(request);
        hook = g_Sim.hook;
        context = g_Sim.hookContext;
    }
    if (hook)
        hook(request, context);
    return true;
}

// Copies memory out; false when the script makes this read fail.
bool ReadMemory(uint16_t address, uint8_t *data, uint32_t length) {
    // Sleeps before taking the lock, so that other threads can change the script meanwhile.
    std::this_thread::sleep_for(kReadDelay);
    std::lock_guard<std::mutex> lock(g_Lock);
    // Checked before the samples, so a read that fails uses none up.
    if (g_Sim.failReads > 0) {
        --g_Sim.failReads;
        return false;
    }
    // The read must cover all four sample bytes, 384 to 387: address 384 with length 4 takes a
    // sample, with length 3 it does not.
    if (address <= sim::kSampleAddress && address + length >= sim::kSampleAddress + 4u &&
        !g_Sim.samples.empty()) {
        std::copy(g_Sim.samples.front().begin(), g_Sim.samples.front().end(),
                  g_Sim.memory.begin() + sim::kSampleAddress);
        g_Sim.samples.pop_front();
    }
    // Reads past the end are filled with zeros: address 0xFFFE with length 4 gives two bytes of
    // memory and two zeros.
    const uint32_t available = std::min<uint32_t>(length, sim::kMemorySize - address);
    std::copy_n(g_Sim.memory.begin() + address, available, data);
    std::fill(data + available, data + length, 0);
    return true;
}

// The probe's reply; 0 bytes when the controller does not answer.
uint32_t Probe(uint8_t *data, uint32_t length) {
    std::lock_guard<std::mutex> lock(g_Lock);
    if (!g_Sim.answers)
        return 0;
    const uint32_t count = std::min<uint32_t>(length, 2);
    std::copy_n(g_Sim.probeReply, count, data);
    return count;
}

} // namespace

namespace internal {

std::vector<DriveNode> SimFindDrives(DeviceIds ids) {
    std::lock_guard<std::mutex> lock(g_Lock);
    if (!g_Sim.present || !(g_Sim.ids == ids))
        return {};
    return {DriveNode{kNodePath, ids}};
}

bool SimOpenDrive(const DriveNode &node, Drive &drive) {
    std::lock_guard<std::mutex> lock(g_Lock);
    // The identifiers are compared again, so a node found before SetIds changed them no longer
    // opens.
    if (!g_Sim.present || !g_Sim.driveAccess || node.path != kNodePath || !(node.ids == g_Sim.ids))
        return false;
    drive.generation = g_Sim.generation;
    return true;
}

bool SimCommand(Drive &drive, const std::array<uint8_t, kCommandLength> &command, bool dataIn, uint8_t *data,
                uint32_t length) {
    sim::Request request;
    request.form = sim::Request::Form::Drive;
    request.command = command;
    request.dataIn = dataIn;
    request.length = length;
    // Arrive comes first, so commands refused here are still logged and still reach the hook.
    if (!Arrive(drive.generation, request) || command[0] != kVendorCommand || !dataIn)
        return false;
    if (command[1] == 0) {
        // The byte count is dropped: the command succeeds even when the controller does not
        // answer, and the untouched buffer is the caller's sign of it.
        Probe(data, length);
        return true;
    }
    if (command[1] != kReadMemoryCommand)
        return false;
    // Address and count are high byte first: bytes 0x01 and 0x80 give 0x0180, which is 384.
    const uint16_t address = uint16_t(command[3] << 8 | command[4]);
    const uint32_t asked = uint32_t(command[5] << 8 | command[6]);
    // Copies no more than the caller's buffer holds; when fewer bytes are asked for, the rest of
    // the buffer stays as it was.
    return ReadMemory(address, data, std::min(asked, length));
}

std::vector<FoundDevice> SimList() {
    std::lock_guard<std::mutex> lock(g_Lock);
    if (!g_Sim.present)
        return {};
    return {FoundDevice{g_Sim.ids, 1, 1, 2}};
}

bool SimOpenDevice(const FoundDevice &found, Device &device) {
    std::lock_guard<std::mutex> lock(g_Lock);
    // Identifiers alone decide here; bus, port and address are not compared.
    if (!g_Sim.present || !(found.ids == g_Sim.ids))
        return false;
    device.generation = g_Sim.generation;
    return true;
}

// Builds the same setup packet as LibusbRequest sends, so the log shows the wire form.
int SimRequest(Device &device, uint8_t code, uint16_t index, uint8_t *data, uint16_t length) {
    sim::Request request;
    request.form = sim::Request::Form::Hub;
    request.requestType = 0x80;
    request.request = 6;
    request.value = uint16_t(0x300 + code);
    request.index = index;
    request.length = length;
    if (!Arrive(device.generation, request))
        return -1;
    switch (code) {
    case kProbeRequest:
        return int(Probe(data, length));
    case kCloseRequest:
        return 0;
    case kReadMemoryRequest:
        // The index carries the address with its bytes swapped: 0x8001 reads from 0x0180, which is
        // 384.
        return ReadMemory(uint16_t(index << 8 | index >> 8), data, length) ? length : -1;
    default:
        return -1;
    }
}

} // namespace internal

namespace sim {

void Reset() {
    std::lock_guard<std::mutex> lock(g_Lock);
    // Carried over and raised, since a fresh object starts at 1 again and could match a handle
    // opened earlier.
    const uint32_t generation = g_Sim.generation + 1;
    g_Sim = Simulated();
    g_Sim.generation = generation;
}

void SetIds(DeviceIds ids) {
    std::lock_guard<std::mutex> lock(g_Lock);
    g_Sim.ids = ids;
}

void SetPresent(bool present) {
    std::lock_guard<std::mutex> lock(g_Lock);
    // Counts only the change from unplugged to plugged; a repeated SetPresent(true) leaves open
    // handles valid.
    if (present && !g_Sim.present)
        ++g_Sim.generation;
    g_Sim.present = present;
}

void SetDriveAccess(bool access) {
    std::lock_guard<std::mutex> lock(g_Lock);
    g_Sim.driveAccess = access;
}

void SetProbeReply(uint8_t first, uint8_t second) {
    std::lock_guard<std::mutex> lock(g_Lock);
    g_Sim.probeReply[0] = first;
    g_Sim.probeReply[1] = second;
}

void SetAnswers(bool answers) {
    std::lock_guard<std::mutex> lock(g_Lock);
    g_Sim.answers = answers;
}

void WriteMemory(uint16_t address, const std::vector<uint8_t> &bytes) {
    std::lock_guard<std::mutex> lock(g_Lock);
    // Bytes past the end of memory are dropped: four bytes written at 0xFFFE store two.
    const size_t count = std::min<size_t>(bytes.size(), kMemorySize - address);
    std::copy_n(bytes.begin(), count, g_Sim.memory.begin() + address);
}

void PushSample(const std::array<uint8_t, 4> &sample, int times) {
    std::lock_guard<std::mutex> lock(g_Lock);
    for (int i = 0; i < times; ++i)
        g_Sim.samples.push_back(sample);
}

void FailReads(int count) {
    std::lock_guard<std::mutex> lock(g_Lock);
    // Replaces what is left of an earlier count instead of adding to it.
    g_Sim.failReads = count;
}

void SetRequestHook(RequestHook hook, void *context) {
    std::lock_guard<std::mutex> lock(g_Lock);
    // A request that has already copied the old hook still calls it after this returns, so its
    // context must live until then.
    g_Sim.hook = hook;
    g_Sim.hookContext = context;
}

std::vector<Request> TakeRequests() {
    std::lock_guard<std::mutex> lock(g_Lock);
    std::vector<Request> log;
    log.swap(g_Sim.log);
    return log;
}

} // namespace sim

} // namespace usb
