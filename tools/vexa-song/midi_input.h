#pragma once
// Live MIDI input for vexa-song play (RtMidi: the ALSA sequencer or JACK): note messages
// handed from the MIDI thread to the sound thread through a lock-free queue, and the keys
// held now, for the status line.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace vexa::live {
class LiveDevice;
}

namespace vexa::tools::song {

class MidiInput {
public:
    // A virtual input port named "vexa-song" other programs connect to, or with `port` the
    // first existing port whose name contains it. Nothing, with `error` set, when no MIDI
    // system answers or no port matches.
    static std::unique_ptr<MidiInput> open(const std::string& port, std::string& error);
    ~MidiInput();

    // The port's name, as other programs see it.
    const std::string& name() const { return name_; }
    // On the sound thread: the messages that arrived since the last call, into the device.
    void drainInto(live::LiveDevice& device);
    // "C-4 E-4": the keys held now (any thread).
    std::string heldKeys() const;

    // Called from the MIDI thread.
    void receive(const unsigned char* message, std::size_t size);

private:
    MidiInput() = default;
    struct Message {
        std::uint8_t status, key, velocity;
    };
    static constexpr std::uint32_t kQueue = 1024;
    std::array<Message, kQueue> queue_{};
    std::atomic<std::uint32_t> head_{0}, tail_{0};
    std::array<std::atomic<bool>, 128> held_{};
    std::string name_;
    struct Port;
    std::unique_ptr<Port> port_;
};

}  // namespace vexa::tools::song
