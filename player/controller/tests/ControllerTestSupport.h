#pragma once
// What the controller library's tests share: a fake clock, a device that
// follows a script, and a fixture that runs each test in a folder of its
// own with an empty registry, the headless window queue and input record.

#include "platform/input/input.h"
#include "platform/system/system.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/window/window.h"
#include "player/controller/Controller.h"
#include "player/controller/ControllerClock.h"
#include "player/controller/ControllerLog.h"
#include "player/controller/MertolUSBKEY.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Time moves only when someone sleeps or the test moves it. A sleep still
// gives up the processor for a moment, so that a thread that sleeps in a
// loop does not take it all.
class FakeClock : public ctl::ControllerClock {
public:
    uint32_t Microseconds() override { return m_Now.load(); }
    void Sleep(uint32_t milliseconds) override {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Sleeps.push_back(milliseconds);
        }
        m_Now += milliseconds * 1000;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    void Set(uint32_t microseconds) { m_Now = microseconds; }
    void Advance(uint32_t microseconds) { m_Now += microseconds; }
    std::vector<uint32_t> Sleeps() {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Sleeps;
    }

private:
    std::atomic<uint32_t> m_Now{0};
    std::mutex m_Lock;
    std::vector<uint32_t> m_Sleeps;
};

// One read of the scripted device: the sample it gives (or a failed read),
// and how far the clock moves while it reads.
struct DeviceRead {
    std::array<uint8_t, 4> sample{};
    uint32_t takes = 0;
    bool ok = true;
};

// The script outlives the device, which the library destroys.
class DeviceScript {
public:
    explicit DeviceScript(FakeClock &clock) : m_Clock(clock) {}

    std::atomic<bool> initResult{true};
    std::atomic<int> inits{0};
    std::atomic<int32_t> presence{ctl::kNoController};
    std::atomic<bool> destroyed{false};

    void PushRead(const DeviceRead &read) {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Reads.push_back(read);
    }
    void Push(std::array<uint8_t, 4> sample, int times = 1, uint32_t takes = 0) {
        for (int i = 0; i < times; ++i)
            PushRead(DeviceRead{sample, takes, true});
    }
    // Reads taken from the script.
    int Reads() {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Taken;
    }
    // Each presence test: the clock's time and the answer.
    std::vector<std::pair<uint32_t, int32_t>> Checks() {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Checks;
    }

    int32_t Check() {
        const int32_t answer = presence.load();
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Checks.emplace_back(m_Clock.Microseconds(), answer);
        return answer;
    }
    // Past the end of the script a read waits a moment, then fails.
    bool Read(uint8_t sample[4]) {
        std::optional<DeviceRead> read = Next();
        if (!read) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return false;
        }
        m_Clock.Advance(read->takes);
        std::copy(read->sample.begin(), read->sample.end(), sample);
        return read->ok;
    }

private:
    std::optional<DeviceRead> Next() {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Reads.empty())
            return std::nullopt;
        DeviceRead read = m_Reads.front();
        m_Reads.pop_front();
        ++m_Taken;
        return read;
    }

    FakeClock &m_Clock;
    std::mutex m_Lock;
    std::deque<DeviceRead> m_Reads;
    int m_Taken = 0;
    std::vector<std::pair<uint32_t, int32_t>> m_Checks;
};

class ScriptedDevice : public ctl::MertolUSBKEY {
public:
    explicit ScriptedDevice(std::shared_ptr<DeviceScript> script) : m_Script(std::move(script)) {}
    ~ScriptedDevice() override { m_Script->destroyed = true; }

    bool Init() override {
        ++m_Script->inits;
        return m_Script->initResult;
    }
    int32_t CheckPresence() override { return m_Script->Check(); }
    bool ReadSample(uint8_t sample[4]) override { return m_Script->Read(sample); }

private:
    std::shared_ptr<DeviceScript> m_Script;
};

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        sys::SelectBackend(sys::Backend::Headless);
        sys::RegistryReload();
        inp::TakeSentInput();
        ASSERT_TRUE(sys::GetCurrentFolder(m_OldFolder));
        ASSERT_TRUE(sys::SetCurrentFolder(m_Folder.Path().c_str()));
        m_PreviousClock = ctl::SetControllerClock(&m_Clock);
        s_Script = m_Script;
        m_PreviousFactory = ctl::SetMertolUSBKEYFactory(CreateScripted);
        m_Window = wnd::CreateNode("Brevane", "Tundrel", nullptr, nullptr, sys::Rect{0, 0, 100, 100}, 0);
        ASSERT_NE(m_Window, nullptr);
    }
    void TearDown() override {
        ControllerClose();
        ctl::CloseLog();
        ctl::SetMertolUSBKEYFactory(m_PreviousFactory);
        ctl::SetControllerClock(m_PreviousClock);
        s_Script.reset();
        wnd::DestroyNode(m_Window);
        TakeMessages();
        inp::TakeSentInput();
        sys::SetCurrentFolder(m_OldFolder.c_str());
    }

    void SetDebugValue(uint32_t value) {
        sys::RegistryKey *key = nullptr;
        ASSERT_EQ(sys::RegistryCreateKey(nullptr, "SOFTWARE\\Wexa", sys::kKeyAllAccess, &key),
                  sys::kRegistryOk);
        ASSERT_EQ(sys::RegistrySetDword(key, "Debug", value), sys::kRegistryOk);
        sys::RegistryCloseKey(key);
    }

    std::string LogPath() const { return m_Folder / "Dalwyk.log"; }
    std::string LogText() const { return ScratchFolder::Read(LogPath()); }
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        const std::string text = LogText();
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start + 1));
        return lines;
    }
    int CountInLog(const std::string &part) const {
        int count = 0;
        for (const std::string &line : LogLines())
            count += line.find(part) != std::string::npos;
        return count;
    }

    // The messages waiting in the queue, by number.
    static std::vector<uint32_t> TakeMessages() {
        std::vector<uint32_t> messages;
        wnd::Message message;
        while (wnd::PeekMessage(message))
            messages.push_back(message.message);
        return messages;
    }

    // Polls until the condition holds; false after ten seconds.
    template <class Condition> static bool WaitFor(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    static ctl::MertolUSBKEY *CreateScripted() { return new ScriptedDevice(s_Script); }
    // A device of the script for a reader made by the test itself.
    ctl::MertolUSBKEY *NewDevice() { return new ScriptedDevice(m_Script); }

    static inline std::shared_ptr<DeviceScript> s_Script;

    ScratchFolder m_Folder;
    std::string m_OldFolder;
    FakeClock m_Clock;
    std::shared_ptr<DeviceScript> m_Script = std::make_shared<DeviceScript>(m_Clock);
    ctl::ControllerClock *m_PreviousClock = nullptr;
    ctl::MertolUSBKEYFactory m_PreviousFactory = nullptr;
    wnd::Node *m_Window = nullptr;
};
