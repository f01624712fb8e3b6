/*
 * Collects song parts through chained setters and writes them as one blob in build(), in the order
 * readSong takes them: song values, device types, processing order, connections, control track,
 * device blocks. Nothing is validated here; that is the reader's part. build() changes no member,
 * so it can be called again after more parts are added.
 */
#include "synth/song_builder.h"

#include "synth/device_types.h"

namespace vexa::synth {

namespace {
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
}  // namespace

SongBuilder& SongBuilder::tempo(std::uint8_t bpm, std::uint8_t rowsPerBeat) {
    tempo_ = bpm;
    rowsPerBeat_ = rowsPerBeat;
    return *this;
}

SongBuilder& SongBuilder::length(std::uint32_t rows) {
    length_ = rows;
    return *this;
}

SongBuilder& SongBuilder::control(std::vector<ControlRow> rows) {
    control_ = std::move(rows);
    return *this;
}

// Slot 0 is the control track, so the size after the push is the new device's slot: the first call
// returns 1.
int SongBuilder::add(DeviceRecipe device) {
    devices_.push_back(std::move(device));
    return static_cast<int>(devices_.size());
}

SongBuilder& SongBuilder::connect(int source, int destination, std::uint8_t amount) {
    connections_.push_back({static_cast<std::uint8_t>(source), static_cast<std::uint8_t>(destination), amount});
    return *this;
}

SongBuilder& SongBuilder::order(std::vector<std::uint8_t> slots) {
    order_ = std::move(slots);
    customOrder_ = true;
    return *this;
}

std::vector<std::uint8_t> SongBuilder::build() const {
    std::vector<std::uint8_t> out = {'K', 'S', 'B', 0, tempo_, rowsPerBeat_};
    put32(out, length_);
    const std::size_t n = devices_.size() + 1;
    // The count includes slot 0, whose type 0 follows it. It is one byte, so callers must stay
    // within 254 devices, and likewise within 255 connections.
    out.push_back(static_cast<std::uint8_t>(n));
    out.push_back(0);
    for (const DeviceRecipe& d : devices_) out.push_back(d.type);
    std::vector<std::uint8_t> order = order_;
    if (!customOrder_)
        for (std::size_t s = 1; s < n; ++s) order.push_back(static_cast<std::uint8_t>(s));
    // One entry per slot, slot 0 included: two devices give 1, 2, 0 by default. A custom order is
    // padded with 0 or cut to the same length.
    order.resize(n, 0);
    out.insert(out.end(), order.begin(), order.end());
    out.push_back(static_cast<std::uint8_t>(connections_.size()));
    for (const auto& c : connections_) out.insert(out.end(), c.begin(), c.end());

    put16(out, static_cast<std::uint32_t>(control_.size()));
    for (const ControlRow& r : control_) out.push_back(r.masterVolume);
    for (const ControlRow& r : control_) out.push_back(r.rowsPerBeat);
    for (const ControlRow& r : control_) out.push_back(r.tempo);

    for (const DeviceRecipe& d : devices_) {
        put16(out, d.rangeStart);
        put16(out, d.rangeEnd);
        put16(out, static_cast<std::uint32_t>(d.rows.size()));
        out.push_back(d.voiceColumns);
        out.insert(out.end(), d.extra.begin(), d.extra.end());
        // Rows shorter than the record are padded with 0xFF (keep the current value).
        const std::size_t width = static_cast<std::size_t>(recordSize(d.type, d.voiceColumns));
        // The outer loop runs over columns: rows {1, 2} and {3, 4} are stored as 1, 3, 2, 4. Bytes
        // of a row beyond the record width are dropped.
        for (std::size_t j = 0; j < width; ++j)
            for (const auto& row : d.rows) out.push_back(j < row.size() ? row[j] : 0xFF);
    }
    return out;
}

}  // namespace vexa::synth
