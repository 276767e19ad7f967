// The headless back end's call log, scripted failures and rendering.

#include "platform/sound/sound_headless.h"
#include "platform/sound/sound_internal.h"

#include <map>

namespace snd {

namespace {

// What the headless back end shares between calls: the log, the rendered samples and, for each
// operation name, a queue of results to hand out.
struct Script {
    std::mutex mutex;
    std::vector<std::string> calls;
    std::map<std::string, std::deque<Result>> failures;
    std::vector<float> capture;
};

// Built on first use, so it is ready whichever caller comes first.
Script &TheScript() {
    static Script script;
    return script;
}

} // namespace

namespace internal {

void Note(const std::string &call) {
    // On the system back end nothing is logged, so the list does not grow during normal play.
    if (CurrentBackend() != Backend::Headless)
        return;
    Script &script = TheScript();
    std::lock_guard<std::mutex> lock(script.mutex);
    script.calls.push_back(call);
}

// Takes the oldest scripted result, so two FailNext calls for "Play" affect the next two plays. A
// used-up queue stays in the map, hence the test for empty.
bool ScriptedFailure(const std::string &operation, Result &result) {
    if (CurrentBackend() != Backend::Headless)
        return false;
    Script &script = TheScript();
    std::lock_guard<std::mutex> lock(script.mutex);
    auto found = script.failures.find(operation);
    if (found == script.failures.end() || found->second.empty())
        return false;
    result = found->second.front();
    found->second.pop_front();
    return true;
}

} // namespace internal

namespace headless {

void Render(uint32_t frames) {
    if (std::shared_ptr<internal::Engine> engine = internal::HeadlessEngine())
        engine->Render(frames, TheScript().capture);
}

void RenderMilliseconds(uint32_t milliseconds) {
    // Widened to 64 bits because the product passes 32 bits at about 97 seconds; 10 ms gives 441
    // frames.
    Render(uint32_t(uint64_t(milliseconds) * kRate / 1000));
}

std::vector<float> &Capture() {
    return TheScript().capture;
}

const std::vector<std::string> &Calls() {
    return TheScript().calls;
}

void FailNext(const std::string &operation, Result result) {
    Script &script = TheScript();
    std::lock_guard<std::mutex> lock(script.mutex);
    script.failures[operation].push_back(result);
}

void Reset() {
    Script &script = TheScript();
    std::lock_guard<std::mutex> lock(script.mutex);
    script.calls.clear();
    script.failures.clear();
    script.capture.clear();
}

} // namespace headless

} // namespace snd
