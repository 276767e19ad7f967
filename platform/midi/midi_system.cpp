// The system back end: ALSA ports, the steady clock and one FluidSynth
// sink for every stream of the mapper.

#include "platform/midi/midi_internal.h"

namespace midi::internal {

namespace {

class SystemBackendImpl : public BackendImpl {
public:
    int InputPortCount() override { return AlsaPortCount(); }
    bool GetInputPortName(int port, std::string &name) override { return AlsaPortName(port, name); }
    Input *OpenInput(int port, InputCallback callback, void *user) override {
        return AlsaOpenInput(port, callback, user);
    }
    Clock &GetClock() override { return SteadyClock(); }
    // Made on the first stream: loading the sound font takes a while.
    Sink *MapperSink() override {
        static SynthSink sink(SynthSink::Output::AudioDriver);
        return &sink;
    }
};

} // namespace

BackendImpl &SystemBackend() {
    static SystemBackendImpl backend;
    return backend;
}

} // namespace midi::internal
