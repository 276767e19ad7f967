// The headless back end: input is only recorded, for tests to read.

#include "platform/input/input_internal.h"

#include <mutex>

namespace inp {

namespace {

std::mutex g_Lock;
std::vector<SentInput> g_Sent;

} // namespace

namespace internal {

bool HeadlessSend(const SentInput &input) {
    std::lock_guard<std::mutex> lock(g_Lock);
    g_Sent.push_back(input);
    return true;
}

} // namespace internal

std::vector<SentInput> TakeSentInput() {
    std::lock_guard<std::mutex> lock(g_Lock);
    std::vector<SentInput> sent;
    sent.swap(g_Sent);
    return sent;
}

} // namespace inp
