// The floor under `quintrel-cli get` on JACK: one bare libjack client, no Qt, no RtMidi. It
// opens the client, registers one input and one output, connects them to the controller's
// ports, sends the configuration request, waits for the 1008-byte reply, writes it to the file
// named by its argument and ends. bench_cli_get runs it beside the command.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <thread>
#include <vector>

namespace {

const unsigned char kRequest[] = {0xF0, 0x02, 0x00, 0x00, 0x00, 0x20, 0x6F, 0xF7};
const size_t kReplySize = 1008;

jack_port_t* s_in = nullptr;
jack_port_t* s_out = nullptr;
std::atomic<bool> s_connected{false};
std::atomic<bool> s_requestSent{false};
std::atomic<bool> s_replied{false};
std::vector<unsigned char> s_reply;

int process(jack_nframes_t frames, void*)
{
    void* out = jack_port_get_buffer(s_out, frames);
    jack_midi_clear_buffer(out);
    if (s_connected && !s_requestSent) {
        jack_midi_event_write(out, 0, kRequest, sizeof kRequest);
        s_requestSent = true;
    }
    void* in = jack_port_get_buffer(s_in, frames);
    const jack_nframes_t count = jack_midi_get_event_count(in);
    for (jack_nframes_t i = 0; i < count && !s_replied; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, in, i) != 0)
            continue;
        if (event.size >= 2 && event.buffer[0] == 0xF0)
            s_reply.clear();
        s_reply.insert(s_reply.end(), event.buffer, event.buffer + event.size);
        if (s_reply.size() == kReplySize && s_reply[1] == 0x02 && s_reply.back() == 0xF7)
            s_replied = true;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: floor_jack_get FILE\n");
        return 2;
    }
    s_reply.reserve(kReplySize * 2);
    jack_client_t* client = jack_client_open("floor", JackNoStartServer, nullptr);
    if (!client)
        return 1;
    s_in = jack_port_register(client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    s_out = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client, process, nullptr);
    if (!s_in || !s_out || jack_activate(client) != 0)
        return 1;
    if (jack_connect(client, jack_port_name(s_out), "Kalvor Quintrel M70:in") != 0 ||
        jack_connect(client, "Kalvor Quintrel M70:out", jack_port_name(s_in)) != 0)
        return 1;
    s_connected = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!s_replied && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    jack_client_close(client);
    if (!s_replied)
        return 1;
    FILE* file = std::fopen(argv[1], "wb");
    if (!file || std::fwrite(s_reply.data(), 1, s_reply.size(), file) != s_reply.size())
        return 1;
    return std::fclose(file) == 0 ? 0 : 1;
}
