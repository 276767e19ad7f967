// The headless back end: input is only recorded, for tests to read.

#include "platform/input/input_internal.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace inp {

namespace {

std::mutex g_Lock;
std::vector<SentInput> g_Sent;
std::deque<std::vector<uint16_t>> g_KeySteps;

} // namespace

namespace internal {

bool HeadlessSend(const SentInput &input) {
    std::lock_guard<std::mutex> lock(g_Lock);
    g_Sent.push_back(input);
    return true;
}

bool HeadlessKeyDown(uint16_t virtualKey) {
    std::lock_guard<std::mutex> lock(g_Lock);
    return !g_KeySteps.empty() &&
           std::count(g_KeySteps.front().begin(), g_KeySteps.front().end(), virtualKey);
}

void HeadlessNextKeyStep() {
    std::lock_guard<std::mutex> lock(g_Lock);
    if (!g_KeySteps.empty())
        g_KeySteps.pop_front();
}

} // namespace internal

void ScriptKeyStates(std::vector<std::vector<uint16_t>> steps) {
    std::lock_guard<std::mutex> lock(g_Lock);
    g_KeySteps.assign(steps.begin(), steps.end());
}

size_t GetScriptedKeyStepsLeft() {
    std::lock_guard<std::mutex> lock(g_Lock);
    return g_KeySteps.size();
}

std::vector<SentInput> TakeSentInput() {
    std::lock_guard<std::mutex> lock(g_Lock);
    std::vector<SentInput> sent;
    sent.swap(g_Sent);
    return sent;
}

} // namespace inp
