// MIDI in on the ALSA sequencer: the readable ports of the other clients,
// and a port of our own subscribed to the one opened, read by a thread.

#include "platform/midi/midi_internal.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace midi::internal {

namespace {

// One entry of an enumeration. The port number callers use is its index in the list, not a
// sequencer number.
struct PortAddress {
    int client = 0;
    int port = 0;
    std::string name;
};

// The library reports a missing sequencer on standard error; the caller
// learns it from the result.
void QuietHandler(const char *, int, const char *, int, const char *, ...) {}

snd_seq_t *OpenSequencer() {
    // The error handler belongs to the whole process, so it is installed once, before the first
    // open.
    static const bool quiet = [] {
        snd_lib_error_set_handler(QuietHandler);
        return true;
    }();
    (void)quiet;
    snd_seq_t *sequencer = nullptr;
    // Non-blocking mode lets the loop in Read() end when no event is left instead of hanging
    // there.
    if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0)
        return nullptr;
    return sequencer;
}

bool IsReadable(snd_seq_port_info_t *iPort) {
    // Both bits are needed: one allows reading, the other allows subscribing, which is how Open()
    // connects.
    const unsigned needed = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
    const unsigned caps = snd_seq_port_info_get_capability(iPort);
    return (caps & needed) == needed && !(caps & SND_SEQ_PORT_CAP_NO_EXPORT);
}

void AddClientPorts(snd_seq_t *iSequencer, snd_seq_client_info_t *iClient,
                    std::vector<PortAddress> &ioPorts) {
    snd_seq_port_info_t *port = nullptr;
    snd_seq_port_info_alloca(&port);
    const int client = snd_seq_client_info_get_client(iClient);
    snd_seq_port_info_set_client(port, client);
    // The query looks for the next higher number, so -1 makes port 0 the first candidate. The
    // client search below starts the same way.
    snd_seq_port_info_set_port(port, -1);
    while (snd_seq_query_next_port(iSequencer, port) >= 0) {
        if (IsReadable(port))
            ioPorts.push_back({client, snd_seq_port_info_get_port(port),
                               std::string(snd_seq_client_info_get_name(iClient)) + ":" +
                                   snd_seq_port_info_get_name(port)});
    }
}

// The readable ports of every client but the system's and our own, in the
// sequencer's order; none without a sequencer.
std::vector<PortAddress> ReadablePorts() {
    std::vector<PortAddress> ports;
    snd_seq_t *sequencer = OpenSequencer();
    if (!sequencer)
        return ports;
    snd_seq_client_info_t *client = nullptr;
    snd_seq_client_info_alloca(&client);
    snd_seq_client_info_set_client(client, -1);
    // Opening the sequencer makes this program a client too, so its own id has to be skipped.
    const int self = snd_seq_client_id(sequencer);
    while (snd_seq_query_next_client(sequencer, client) >= 0) {
        const int id = snd_seq_client_info_get_client(client);
        if (id != self && id != SND_SEQ_CLIENT_SYSTEM)
            AddClientPorts(sequencer, client, ports);
    }
    snd_seq_close(sequencer);
    return ports;
}

int64_t Now() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

// The reader thread runs from Open() to Release(), whether or not the input is started. Messages
// that arrive while it is stopped are read and discarded, so none pile up for the next Start().
class AlsaInput : public Input {
public:
    AlsaInput(InputCallback iCallback, void *iUser) : m_Callback(iCallback), m_User(iUser) {}
    ~AlsaInput() override { Release(); }

    bool Open(const PortAddress &iSource) {
        m_Sequencer = OpenSequencer();
        // A failure at any step here may leave some members set; the destructor frees whatever
        // exists.
        if (!m_Sequencer || pipe(m_Quit) != 0 || snd_midi_event_new(256, &m_Parser) < 0)
            return false;
        // Turns running status off, so every decoded message begins with its status byte, as
        // Deliver() expects.
        snd_midi_event_no_status(m_Parser, 1);
        snd_seq_set_client_name(m_Sequencer, "Tundrel");
        const int port = snd_seq_create_simple_port(
            m_Sequencer, "MIDI In", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (port < 0 || snd_seq_connect_from(m_Sequencer, port, iSource.client, iSource.port) < 0)
            return false;
        // The thread comes last because it uses the sequencer, parser and pipe at once.
        m_Reader = std::thread([this] { Read(); });
        return true;
    }

    bool Start() override {
        // The time is stored before the flag, so a message let through by this start is not
        // measured from an older one.
        m_StartedAt = Now();
        m_Started = true;
        return true;
    }
    bool Stop() override {
        m_Started = false;
        return true;
    }
    bool Reset() override { return Stop(); }
    bool Close() override {
        Release();
        return true;
    }

private:
    // The reader is woken through the pipe and joined before the handles it uses are closed. Each
    // member is then reset to its empty value, so the destructor can run this again after Close()
    // without closing anything twice.
    void Release() {
        if (m_Reader.joinable()) {
            const char quit = 1;
            if (write(m_Quit[1], &quit, 1) == 1)
                m_Reader.join();
            else
                m_Reader.detach();
        }
        for (int &end : m_Quit) {
            if (end >= 0)
                close(end);
            end = -1;
        }
        if (m_Parser)
            snd_midi_event_free(m_Parser);
        m_Parser = nullptr;
        if (m_Sequencer)
            snd_seq_close(m_Sequencer);
        m_Sequencer = nullptr;
    }

    void Deliver(snd_seq_event_t *iEvent) {
        unsigned char bytes[16];
        const long length = snd_midi_event_decode(m_Parser, bytes, sizeof(bytes), iEvent);
        // Drops events with no MIDI form, pieces of system exclusive data (a first byte of 0xF0 or
        // below 0x80) and whatever arrives while stopped.
        if (length <= 0 || bytes[0] < 0x80 || bytes[0] == 0xF0 || !m_Started)
            return;
        const uint32_t ms = uint32_t(Now() - m_StartedAt);
        // Missing data bytes are passed as 0: a program change C0 05 decodes to length 2 and
        // arrives as 0xC0, 5, 0.
        m_Callback(m_User, bytes[0], length > 1 ? bytes[1] : 0, length > 2 ? bytes[2] : 0, ms);
    }

    void Read() {
        const int count = snd_seq_poll_descriptors_count(m_Sequencer, POLLIN);
        // Slot 0 is the quit pipe and the sequencer's descriptors follow. The pipe is checked
        // first, so a request to quit goes ahead of waiting events.
        std::vector<pollfd> fds(count + 1);
        snd_seq_poll_descriptors(m_Sequencer, fds.data() + 1, count, POLLIN);
        fds[0] = {m_Quit[0], POLLIN, 0};
        for (;;) {
            if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
                return;
            if (fds[0].revents)
                return;
            snd_seq_event_t *event = nullptr;
            // Drains everything, because the library may hold several events in its own buffer,
            // where poll would not see them.
            while (snd_seq_event_input(m_Sequencer, &event) >= 0 && event)
                Deliver(event);
        }
    }

    InputCallback m_Callback;
    void *m_User;
    snd_seq_t *m_Sequencer = nullptr;
    snd_midi_event_t *m_Parser = nullptr;
    int m_Quit[2] = {-1, -1};
    std::thread m_Reader;
    // Written by the caller's thread and read by the reader thread, hence atomic, like the start
    // time.
    std::atomic<bool> m_Started{false};
    // Milliseconds of the steady clock.
    std::atomic<int64_t> m_StartedAt{0};
};

} // namespace

int AlsaPortCount() {
    // Each call enumerates afresh, so an index holds only while the set of ports stays the same.
    return int(ReadablePorts().size());
}

bool AlsaPortName(int port, std::string &name) {
    const std::vector<PortAddress> ports = ReadablePorts();
    if (port < 0 || port >= int(ports.size()))
        return false;
    name = ports[port].name;
    return true;
}

Input *AlsaOpenInput(int port, InputCallback callback, void *user) {
    const std::vector<PortAddress> ports = ReadablePorts();
    if (port < 0 || port >= int(ports.size()))
        return nullptr;
    AlsaInput *input = new AlsaInput(callback, user);
    if (!input->Open(ports[port])) {
        delete input;
        return nullptr;
    }
    return input;
}

} // namespace midi::internal
