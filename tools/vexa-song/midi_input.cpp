/*
 * Opens a MIDI input through RtMidi and carries its messages to the sound thread. RtMidi's
 * callback runs receive, which filters messages into a ring and marks the held keys; drainInto
 * later replays the ring into a device. The ring has one writer and one reader: receive alone
 * moves tail_, drainInto alone moves head_. The held keys are separate atomics, so heldKeys can
 * read them without touching the ring.
 */
#include "tools/vexa-song/midi_input.h"

#include <rtmidi/RtMidi.h>

#include "live/live_device.h"
#include "live/note_columns.h"
#include "synth/source/note_names.h"
#include "runtime/printable.h"

namespace vexa::tools::song {

struct MidiInput::Port {
    RtMidiIn in;
};

namespace {
void onMessage(double, std::vector<unsigned char>* message, void* user) {
    if (message && !message->empty()) static_cast<MidiInput*>(user)->receive(message->data(), message->size());
}
// RtMidi reports some failures (a JACK server that does not answer) here instead of throwing.
void onError(RtMidiError::Type type, const std::string& message, void* user) {
    // Warnings are dropped; a later error overwrites an earlier one.
    if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING) *static_cast<std::string*>(user) = message;
}
}  // namespace

std::unique_ptr<MidiInput> MidiInput::open(const std::string& port, std::string& error) {
    std::unique_ptr<MidiInput> input(new MidiInput());
    // The MIDI systems in RtMidi's order (the ALSA sequencer, then JACK): the first that answers.
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    for (RtMidi::Api api : apis) {
        try {
            input->port_ = std::make_unique<Port>(Port{RtMidiIn(api, "vexa-song")});
            break;
        } catch (const RtMidiError& e) {
            // Failures pile up, joined by "; ", so that when no system answers the caller sees the
            // reason for each.
            error += (error.empty() ? "" : "; ") + RtMidi::getApiDisplayName(api) + ": " + e.getMessage();
        }
    }
    if (!input->port_) {
        if (apis.empty()) error = "this RtMidi has no MIDI system";
        return nullptr;
    }
    // One system answered, so the complaints of those tried before it no longer count.
    error.clear();
    try {
        RtMidiIn& in = input->port_->in;
        std::string reported;
        in.setErrorCallback(onError, &reported);
        if (port.empty()) {
            in.openVirtualPort("vexa-song");
            input->name_ = "vexa-song (virtual input)";
        } else {
            const unsigned count = in.getPortCount();
            // found equal to count means no match yet, which also ends the loop at the first
            // match.
            unsigned found = count;
            for (unsigned i = 0; i < count && found == count; ++i)
                if (in.getPortName(i).find(port) != std::string::npos) found = i;
            if (found == count) {
                error = "no MIDI input port named like " + vexa::quoted(port) + " (" + std::to_string(count) +
                        " ports)";
                return nullptr;
            }
            input->name_ = in.getPortName(found);
            in.openPort(found, "vexa-song");
        }
        // The callback points at a local string, so it is detached before the input is handed out.
        in.setErrorCallback(nullptr, nullptr);
        if (!reported.empty()) {
            error = reported;
            return nullptr;
        }
        // RtMidi's isPortOpen covers only ports opened with openPort, so a virtual port is not
        // asked.
        if (!port.empty() && !in.isPortOpen()) {
            error = "the MIDI port did not open";
            return nullptr;
        }
        in.ignoreTypes(true, true, true);
        // The callback keeps this raw pointer. It stays valid because the object lives on the heap
        // and only its unique_ptr moves.
        in.setCallback(onMessage, input.get());
    } catch (const RtMidiError& e) {
        error = e.getMessage();
        return nullptr;
    }
    return input;
}

MidiInput::~MidiInput() {
    if (port_) {
        // The callback is cancelled before the port closes, and exceptions stop here because a
        // destructor must not let them out.
        try {
            port_->in.cancelCallback();
            port_->in.closePort();
        } catch (const RtMidiError&) {
        }
    }
}

void MidiInput::receive(const unsigned char* message, std::size_t size) {
    if (size < 3) return;
    const int kind = message[0] & 0xF0;
    if (kind != 0x80 && kind != 0x90 && kind != 0xB0) return;
    const std::uint32_t tail = tail_.load(std::memory_order_relaxed);
    // The indexes run freely and wrap at 32 bits; their unsigned difference is the fill level.
    // Tail 1030 with head 6 is 1024, a full ring. A message dropped here leaves the held keys
    // unchanged too.
    if (tail - head_.load(std::memory_order_acquire) == kQueue) return;  // full: the sound thread is far behind
    queue_[tail % kQueue] = {message[0], static_cast<std::uint8_t>(message[1] & 127),
                             static_cast<std::uint8_t>(message[2] & 127)};
    // The release store publishes the slot written above; the reader's acquire load of tail_ then
    // sees it whole.
    tail_.store(tail + 1, std::memory_order_release);
    // A note-on with velocity 0 counts as a release, as MIDI defines it.
    if (kind == 0x90 || kind == 0x80) held_[message[1] & 127] = kind == 0x90 && message[2] > 0;
    // Controllers 120 and 123 are MIDI's all sound off and all notes off.
    if (kind == 0xB0 && (message[1] == 120 || message[1] == 123))
        for (auto& h : held_) h = false;
}

void MidiInput::drainInto(live::LiveDevice& device) {
    std::uint32_t head = head_.load(std::memory_order_relaxed);
    const std::uint32_t tail = tail_.load(std::memory_order_acquire);
    for (; head != tail; ++head) {
        const Message& m = queue_[head % kQueue];
        const int kind = m.status & 0xF0;
        if (kind == 0x90)
            device.noteOn(m.key, m.velocity, m.status & 0x0F);
        else if (kind == 0x80)
            device.noteOff(m.key);
        else if (m.key == 120 || m.key == 123)
            device.allNotesOff();
    }
    // Stored after the slots are read, so the writer cannot reuse one too early.
    head_.store(head, std::memory_order_release);
}

std::string MidiInput::heldKeys() const {
    std::string out;
    for (int k = 0; k < 128; ++k)
        if (held_[k]) {
            // A key with no note byte is shown by number, such as "key3".
            const std::uint8_t note = live::noteByteForKey(k);
            out += (out.empty() ? "" : " ") + (note ? synth::source::formatNote(note) : "key" + std::to_string(k));
        }
    return out;
}

}  // namespace vexa::tools::song
