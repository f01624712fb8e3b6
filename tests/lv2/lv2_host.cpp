/*
 * Loads one LV2 bundle into a lilv world and drives its plugins block by block. Lv2Host owns the
 * world and a table of URI numbers that host and plugins share, so an event type written by run
 * means the same to the plugin. Instance connects control and atom ports once, to memory it owns,
 * and audio ports anew on each run, to the caller's buffers. A value from setControl is therefore
 * seen by the next run, and values the plugin writes can be read with control after it. The host
 * must outlive its instances.
 */
#include "tests/lv2/lv2_host.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/midi/midi.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <stdexcept>

namespace vexa::lv2::test {

// The feature entries and the list point into this same object, so it must stay at one address;
// the host keeps it behind a unique_ptr. The null entry ends the list.
struct Lv2Host::Features {
    LV2_URID_Map map{};
    LV2_URID_Unmap unmap{};
    LV2_Feature mapFeature{LV2_URID__map, &map};
    LV2_Feature unmapFeature{LV2_URID__unmap, &unmap};
    const LV2_Feature* list[3] = {&mapFeature, &unmapFeature, nullptr};
};

namespace {
LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri) { return static_cast<Lv2Host*>(handle)->map(uri); }
const char* unmapUri(LV2_URID_Unmap_Handle handle, LV2_URID urid) { return static_cast<Lv2Host*>(handle)->unmap(urid); }
}  // namespace

Lv2Host::Lv2Host() : world_(lilv_world_new()), features_(std::make_unique<Features>()) {
    // The handle is this host, which mapUri and unmapUri cast back. The feature entries already
    // point at these two structs, so filling them in now is enough.
    features_->map = {this, mapUri};
    features_->unmap = {this, unmapUri};
    LilvNode* bundle = lilv_new_file_uri(world_, nullptr, VEXA_LV2_BUNDLE);
    // Only one bundle is loaded instead of all installed ones, so the specifications need a call
    // of their own.
    lilv_world_load_specifications(world_);
    lilv_world_load_bundle(world_, bundle);
    lilv_node_free(bundle);
}

Lv2Host::~Lv2Host() { lilv_world_free(world_); }

// Gives null for a URI the world does not know. The plugin belongs to the world and is not freed
// by the caller.
const LilvPlugin* Lv2Host::plugin(const std::string& uri) const {
    LilvNode* node = lilv_new_uri(world_, uri.c_str());
    const LilvPlugin* p = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), node);
    lilv_node_free(node);
    return p;
}

LV2_URID_Map* Lv2Host::mapFeature() { return &features_->map; }
LV2_URID_Unmap* Lv2Host::unmapFeature() { return &features_->unmap; }

// Numbers start at 1, since LV2 reserves 0 for no URI. The first URI gets 1 and is stored at
// names_[0]; asking for it again returns 1 and adds nothing.
std::uint32_t Lv2Host::map(const char* uri) {
    auto [it, added] = ids_.emplace(uri, static_cast<std::uint32_t>(names_.size() + 1));
    if (added) names_.push_back(uri);
    return it->second;
}

const char* Lv2Host::unmap(std::uint32_t urid) const {
    return urid >= 1 && urid <= names_.size() ? names_[urid - 1].c_str() : nullptr;
}

// The event buffer is made of 64-bit words because atoms need that alignment: 8192 words are 65536
// bytes.
Lv2Host::Instance::Instance(Lv2Host& host, const LilvPlugin* plugin) : host_(host), plugin_(plugin), atomBuffer_(8192) {
    instance_ = lilv_plugin_instantiate(plugin, 44100.0, host.features_->list);
    if (!instance_) throw std::runtime_error("plugin did not instantiate");
    const std::uint32_t ports = lilv_plugin_get_num_ports(plugin);
    // Sized once, before any port is connected: the plugin keeps pointers to the elements, so the
    // vector must not be resized later.
    controls_.assign(ports, 0.0f);
    std::vector<float> defaults(ports, 0.0f);
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
    LilvNode* audio = lilv_new_uri(host.world_, LV2_CORE__AudioPort);
    LilvNode* control = lilv_new_uri(host.world_, LV2_CORE__ControlPort);
    LilvNode* atom = lilv_new_uri(host.world_, LV2_ATOM__AtomPort);
    LilvNode* input = lilv_new_uri(host.world_, LV2_CORE__InputPort);
    for (std::uint32_t i = 0; i < ports; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        bySymbol_[lilv_node_as_string(lilv_port_get_symbol(plugin, port))] = static_cast<int>(i);
        const bool in = lilv_port_is_a(plugin, port, input);
        if (lilv_port_is_a(plugin, port, control)) {
            controls_[i] = defaults[i];
            lilv_instance_connect_port(instance_, i, &controls_[i]);
        } else if (lilv_port_is_a(plugin, port, atom)) {
            eventsPort_ = static_cast<int>(i);
            lilv_instance_connect_port(instance_, i, atomBuffer_.data());
        } else if (lilv_port_is_a(plugin, port, audio)) {
            (in ? audioIn_ : audioOut_).push_back(static_cast<int>(i));
        }
    }
    for (LilvNode* n : {audio, control, atom, input}) lilv_node_free(n);
    lilv_instance_activate(instance_);
}

Lv2Host::Instance::~Instance() {
    lilv_instance_deactivate(instance_);
    lilv_instance_free(instance_);
}

// An unknown symbol throws std::out_of_range, and the value is passed on without being clamped to
// the port's range.
void Lv2Host::Instance::setControl(const std::string& symbol, float value) {
    controls_.at(bySymbol_.at(symbol)) = value;
}
float Lv2Host::Instance::control(const std::string& symbol) const { return controls_.at(bySymbol_.at(symbol)); }

void Lv2Host::Instance::run(int frames, const std::vector<HostEvent>& events, const float* inLeft, const float* inRight,
                            float* outLeft, float* outRight) {
    LV2_Atom_Forge forge;
    LV2_URID_Map& map = host_.features_->map;
    lv2_atom_forge_init(&forge, &map);
    // Each block writes the sequence from the start of the buffer again, so no event of the block
    // before remains. Without events an empty sequence is still written.
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(atomBuffer_.data()),
                              atomBuffer_.size() * sizeof(std::uint64_t));
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head(&forge, &sequence, 0);
    const LV2_URID midi = host_.map(LV2_MIDI__MidiEvent);
    // Events are written in the order given, so the caller must sort them by frame.
    for (const HostEvent& e : events) {
        lv2_atom_forge_frame_time(&forge, e.frame);
        if (!e.midi.empty()) {
            // This writes just the atom's header; the next call adds the bytes and pads them to 64
            // bits.
            lv2_atom_forge_atom(&forge, static_cast<std::uint32_t>(e.midi.size()), midi);
            lv2_atom_forge_write(&forge, e.midi.data(), static_cast<std::uint32_t>(e.midi.size()));
        } else {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_object(&forge, &object, 0, host_.map(LV2_TIME__Position));
            lv2_atom_forge_key(&forge, host_.map(LV2_TIME__beatsPerMinute));
            lv2_atom_forge_float(&forge, e.bpm);
            // A negative speed, the default, leaves the property out: the plugin then gets a tempo
            // with no word on whether the transport runs.
            if (e.speed >= 0.0f) {
                lv2_atom_forge_key(&forge, host_.map(LV2_TIME__speed));
                lv2_atom_forge_float(&forge, e.speed);
            }
            lv2_atom_forge_pop(&forge, &object);
        }
    }
    lv2_atom_forge_pop(&forge, &sequence);
    // A plugin without a stereo input never has inLeft and inRight used.
    if (audioIn_.size() == 2) {
        lilv_instance_connect_port(instance_, audioIn_[0], const_cast<float*>(inLeft));
        lilv_instance_connect_port(instance_, audioIn_[1], const_cast<float*>(inRight));
    }
    lilv_instance_connect_port(instance_, audioOut_.at(0), outLeft);
    lilv_instance_connect_port(instance_, audioOut_.at(1), outRight);
    lilv_instance_run(instance_, static_cast<std::uint32_t>(frames));
}

}  // namespace vexa::lv2::test
