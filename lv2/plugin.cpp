// The LV2 entry point: one plugin per device type, each a LiveDevice behind the host's ports.
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cmath>
#include <span>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "live/device_block.h"
#include "live/live_device.h"
#include "lv2/port_layout.h"
#include "platform/samples/installed_samples.h"

namespace vexa::lv2 {
namespace {

// Maps each URI to its integer once, while the plugin is built, so run() compares plain numbers
// instead of asking the host's map.
struct Uris {
    LV2_URID midiEvent, atomObject, atomBlank, atomFloat, atomDouble, atomInt, atomLong, atomString;
    LV2_URID timePosition, timeBpm, timeSpeed, block;

    explicit Uris(const LV2_URID_Map* map) {
        auto m = [&](const char* uri) { return map->map(map->handle, uri); };
        midiEvent = m(LV2_MIDI__MidiEvent);
        atomObject = m(LV2_ATOM__Object);
        atomBlank = m(LV2_ATOM__Blank);
        atomFloat = m(LV2_ATOM__Float);
        atomDouble = m(LV2_ATOM__Double);
        atomInt = m(LV2_ATOM__Int);
        atomLong = m(LV2_ATOM__Long);
        atomString = m(LV2_ATOM__String);
        timePosition = m(LV2_TIME__Position);
        timeBpm = m(LV2_TIME__beatsPerMinute);
        timeSpeed = m(LV2_TIME__speed);
        // kBlockUri is a string_view, while the map takes a C string, so a temporary std::string
        // supplies the terminator.
        block = m(std::string(kBlockUri).c_str());
    }
};

// One instance, which the host holds as an opaque handle. It owns the device; the port and event
// pointers belong to the host.
struct Plugin {
    const synth::DeviceType* type = nullptr;
    PortLayout layout;
    Uris uris;
    std::unique_ptr<live::LiveDevice> device;
    // Indexed by port number. Slot 0 stays null, because port 0 carries atoms and is kept in
    // `events`.
    std::vector<float*> ports;
    const LV2_Atom_Sequence* events = nullptr;
    double hostTempo = 0.0;  // beats per minute from the host's time position; 0 = none yet
    bool rolling = false;    // the host's transport, as its time position last said
    // The extra data the current device was built from; restore() compares against it and save()
    // writes it out.
    std::vector<std::uint8_t> extra;
    std::string name;

    Plugin(const synth::DeviceType& t, const LV2_URID_Map* map)
        : type(&t),
          layout(portLayout(t)),
          uris(map),
          ports(static_cast<std::size_t>(layout.count), nullptr),
          name(t.name) {
        // The device is built in the body because `extra` is declared after `device`: in the
        // initializer list it would be read before it exists.
        device = std::make_unique<live::LiveDevice>(t.number, pluginVoiceColumns(t), extra,
                                                    platform::installedSampleServices());
    }
};

// Reads the four numeric atom types as a double. A missing atom or another type gives 0, which
// callers treat as no tempo or as a stopped transport.
double numberOf(const Uris& u, const LV2_Atom* atom) {
    if (!atom) return 0.0;
    if (atom->type == u.atomFloat) return reinterpret_cast<const LV2_Atom_Float*>(atom)->body;
    if (atom->type == u.atomDouble) return reinterpret_cast<const LV2_Atom_Double*>(atom)->body;
    if (atom->type == u.atomInt) return reinterpret_cast<const LV2_Atom_Int*>(atom)->body;
    if (atom->type == u.atomLong) return static_cast<double>(reinterpret_cast<const LV2_Atom_Long*>(atom)->body);
    return 0.0;
}

// Declared ahead because instantiate() needs it, while its definition needs the descriptor list,
// which in turn points to instantiate().
const synth::DeviceType& typeOf(const LV2_Descriptor* d);

LV2_Handle instantiate(const LV2_Descriptor* descriptor, double rate, const char*, const LV2_Feature* const* features) {
    // The rate is rounded first, so 44100.2 is accepted and 48000 is refused.
    if (std::lround(rate) != 44100) return nullptr;  // the synthesizer's one rate
    const LV2_URID_Map* map = nullptr;
    // The feature array ends with a null pointer, and the array itself may be null.
    for (int i = 0; features && features[i]; ++i)
        if (std::strcmp(features[i]->URI, LV2_URID__map) == 0)
            map = static_cast<const LV2_URID_Map*>(features[i]->data);
    if (!map) return nullptr;
    // Building the device may throw, and an exception must not cross the C interface into the
    // host; null reports the failure.
    try {
        return new Plugin(typeOf(descriptor), map);
    } catch (...) {
        return nullptr;
    }
}

// Stores the pointer without reading it, since the host may connect ports in any sequence before
// run(). Numbers past the layout's count are ignored.
void connectPort(LV2_Handle handle, uint32_t port, void* data) {
    auto* p = static_cast<Plugin*>(handle);
    if (port == 0)
        p->events = static_cast<const LV2_Atom_Sequence*>(data);
    else if (port < p->ports.size())
        p->ports[port] = static_cast<float*>(data);
}

// Rounds a control to the nearest integer, so 3.6 gives 4; an unconnected port gives the fallback.
int portValue(const float* port, int fallback) { return port ? static_cast<int>(std::lround(*port)) : fallback; }

void handleEvent(Plugin& p, const LV2_Atom_Event* ev) {
    const Uris& u = p.uris;
    if (ev->body.type == u.midiEvent && ev->body.size >= 1) {
        // The message bytes follow directly after the event header. A first byte of 0x93 splits
        // into status 0x90 and channel 3.
        const auto* msg = reinterpret_cast<const std::uint8_t*>(ev + 1);
        const int status = msg[0] & 0xF0, channel = msg[0] & 0x0F;
        if (status == 0x90 && ev->body.size >= 3)
            p.device->noteOn(msg[1], msg[2], channel);
        else if (status == 0x80 && ev->body.size >= 3)
            p.device->noteOff(msg[1]);
        else if (status == 0xB0 && ev->body.size >= 3 && (msg[1] == 120 || msg[1] == 123))
            p.device->allNotesOff();
    } else if (ev->body.type == u.atomObject || ev->body.type == u.atomBlank) {
        // Hosts may send the time position as an Object or as the older Blank type; both have the
        // same layout.
        const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&ev->body);
        if (object->body.otype != u.timePosition) return;
        const LV2_Atom* bpm = nullptr;
        const LV2_Atom* speed = nullptr;
        // The 0 ends the argument list. A property the object lacks leaves its pointer null, so a
        // position may carry tempo, speed, both or neither.
        lv2_atom_object_get(object, u.timeBpm, &bpm, u.timeSpeed, &speed, 0);
        // A zero, negative or non-numeric tempo is dropped and the last good one stays in force.
        if (bpm && numberOf(u, bpm) > 0.0) p.hostTempo = numberOf(u, bpm);
        // Rows start with the transport: playing from the session's start, the host's beats
        // and the rows begin together, as the song's rows begin with it.
        if (speed) {
            const bool rolling = numberOf(u, speed) != 0.0;
            // Only the change from stopped to rolling restarts the rows; positions repeated during
            // playback must not, or the rows would jump back each time.
            if (rolling && !p.rolling) p.device->restartRows();
            p.rolling = rolling;
        }
    }
}

// Renders one host block in pieces cut at the event times, so that each event takes effect at its
// own frame.
void run(LV2_Handle handle, uint32_t frames) {
    Plugin& p = *static_cast<Plugin*>(handle);
    const PortLayout& l = p.layout;
    float* out[2] = {p.ports[l.audioOut], p.ports[l.audioOut + 1]};
    if (!out[0] || !out[1]) return;
    // An instrument has no input ports; its outputs stand in so that the device still gets valid
    // pointers.
    const float* in[2] = {out[0], out[1]};
    if (!l.instrument) {
        in[0] = p.ports[l.audioIn];
        in[1] = p.ports[l.audioIn + 1];
        if (!in[0] || !in[1]) return;
    }
    for (int j = 0; j < p.type->parameterCount(); ++j) {
        const float* port = p.ports[l.firstParameter + j];
        if (port) p.device->setParameter(j, static_cast<int>(std::lround(*port)));
    }
    // Exact mode is the inverse of the low latency port: 0 or unconnected turns it on.
    p.device->setExact(portValue(p.ports[l.lowLatency], 0) == 0);
    const int rowsPerBeat = portValue(p.ports[l.rowsPerBeat], 4);
    // A tempo from the host wins over the tempo port, and 120 applies when neither is there. It
    // runs again after each event, since the event may have changed the host's tempo.
    auto timing = [&] {
        const int tempo = p.hostTempo > 0.0 ? static_cast<int>(std::lround(p.hostTempo))
                                            : portValue(p.ports[l.tempo], 120);
        p.device->setTiming(tempo, rowsPerBeat);
    };
    timing();

    std::uint32_t done = 0;
    // Renders from `done` up to `to` and moves `done` there. An event at or before `done` renders
    // nothing and is applied at once.
    auto advance = [&](std::uint32_t to) {
        if (to <= done) return;
        const float* inAt[2] = {in[0] + done, in[1] + done};
        float* outAt[2] = {out[0] + done, out[1] + done};
        p.device->run(inAt, outAt, static_cast<int>(to - done));
        done = to;
    };
    if (p.events) {
        LV2_ATOM_SEQUENCE_FOREACH(p.events, ev) {
            const std::int64_t at = ev->time.frames;
            // Event times are clamped to the block. With 256 frames and events at 100 and 300, it
            // renders 0 to 100, applies the first, renders 100 to 256 and applies the second.
            advance(static_cast<std::uint32_t>(at < 0 ? 0 : at > frames ? frames : at));
            handleEvent(p, ev);
            timing();
        }
    }
    // Renders what follows the last event, or the whole block when there were none.
    advance(frames);
    if (float* latency = p.ports[l.latency]) *latency = static_cast<float>(p.device->latency());
}

void cleanup(LV2_Handle handle) { delete static_cast<Plugin*>(handle); }

// The state: the device's song source block, with its voices and extra data (the samples of
// the sample kit and the granular sampler). Restoring it rebuilds the device when they change;
// the parameter values it holds reach the ports through the preset's port values.
LV2_State_Status save(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t,
                      const LV2_Feature* const*) {
    Plugin& p = *static_cast<Plugin*>(handle);
    live::DeviceSettings s;
    s.name = p.name;
    s.type = p.type->number;
    s.voiceColumns = p.device->voiceColumns();
    std::array<std::uint8_t, synth::kMaxParameters> defaults{};
    for (int j = 0; j < p.type->parameterCount() && j < synth::kMaxParameters; ++j) {
        s.values[j] = p.device->value(j);
        defaults[j] = p.device->defaultValue(j);
    }
    s.extra = p.extra;
    const std::string text = live::writeDeviceBlock(s, std::span(defaults).first(p.type->parameterCount()));
    // The size counts the terminating zero, as an atom string requires.
    return store(state, p.uris.block, text.c_str(), text.size() + 1, p.uris.atomString,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t,
                         const LV2_Feature* const*) {
    Plugin& p = *static_cast<Plugin*>(handle);
    std::size_t size = 0;
    std::uint32_t type = 0, flags = 0;
    const void* data = retrieve(state, p.uris.block, &size, &type, &flags);
    if (!data || type != p.uris.atomString) return LV2_STATE_ERR_NO_PROPERTY;
    std::string error;
    // strnlen keeps the read within the stored size even when the text has no terminator.
    const std::optional<live::DeviceSettings> s = live::readDeviceBlock(
        std::string_view(static_cast<const char*>(data), strnlen(static_cast<const char*>(data), size)), error);
    if (!s || s->type != p.type->number) return LV2_STATE_ERR_BAD_TYPE;
    try {
        // A device's columns and extra data are fixed when it is built, so a change in either
        // needs a new device; otherwise the current one is kept.
        if (s->voiceColumns != p.device->voiceColumns() || s->extra != p.extra) {
            // The new device is complete before it replaces the old one, so if building it throws,
            // the old device and its extra data stay paired.
            auto device = std::make_unique<live::LiveDevice>(s->type, s->voiceColumns, s->extra,
                                                             platform::installedSampleServices());
            p.device = std::move(device);
            p.extra = s->extra;
        }
        for (int j = 0; j < p.type->parameterCount() && j < synth::kMaxParameters; ++j)
            if (s->values[j] >= 0) p.device->setParameter(j, s->values[j]);
        p.name = s->name.empty() ? std::string(p.type->name) : s->name;
    } catch (...) {
        return LV2_STATE_ERR_UNKNOWN;
    }
    return LV2_STATE_SUCCESS;
}

const void* extensionData(const char* uri) {
    // Static, because the host keeps using the returned pointer after this call.
    static const LV2_State_Interface state{save, restore};
    if (std::strcmp(uri, LV2_STATE__interface) == 0) return &state;
    return nullptr;
}

struct Descriptors {
    std::vector<std::string> uris;
    std::vector<LV2_Descriptor> list;
    Descriptors() {
        const auto types = synth::deviceTypes();
        uris.reserve(types.size());
        // All strings are in place before the next loop takes their c_str(): a short string keeps
        // its text inside the object, so moving it would leave a descriptor with a dangling URI.
        for (const synth::DeviceType& t : types) uris.push_back(pluginUri(t));
        for (const std::string& uri : uris)
            list.push_back({uri.c_str(), instantiate, connectPort, nullptr, run, nullptr, cleanup, extensionData});
    }
};

// Built on the first call and kept until the process ends, so the descriptor pointers given to the
// host stay valid.
const Descriptors& descriptors() {
    static const Descriptors d;
    return d;
}

// The descriptors are in the order of deviceTypes(), so a descriptor's position is its type's
// index. `d` must point into that list; a copy would give a meaningless index.
const synth::DeviceType& typeOf(const LV2_Descriptor* d) {
    return synth::deviceTypes()[static_cast<std::size_t>(d - descriptors().list.data())];
}

}  // namespace
}  // namespace vexa::lv2

// Hosts count up from 0 until they get null, which marks the end of the list.
extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    const auto& d = vexa::lv2::descriptors();
    return index < d.list.size() ? &d.list[index] : nullptr;
}
