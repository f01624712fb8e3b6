#pragma once
// Assembles a song blob from plain values: used by the song compiler and by tests that
// need small songs. Rows are given row-major (one vector of R bytes per row); the builder
// stores them column by column as the format wants.
#include <array>
#include <cstdint>
#include <vector>

namespace vexa::synth {

// One device block as the builder writes it.
struct DeviceRecipe {
    std::uint8_t type = 0;
    std::uint16_t rangeStart = 0;
    std::uint16_t rangeEnd = 65535;
    std::uint8_t voiceColumns = 0;
    std::vector<std::vector<std::uint8_t>> rows;  // each row holds the record's R bytes
    std::vector<std::uint8_t> extra;              // extra data of types 18, 21 and 23, stored as is
};

struct ControlRow {
    std::uint8_t masterVolume = 0xFF;
    std::uint8_t rowsPerBeat = 0xFF;
    std::uint8_t tempo = 0xFF;
};

class SongBuilder {
public:
    SongBuilder& tempo(std::uint8_t bpm, std::uint8_t rowsPerBeat);
    SongBuilder& length(std::uint32_t rows);
    SongBuilder& control(std::vector<ControlRow> rows);
    // Adds a device in the next slot (1, 2, ...) and returns the slot.
    int add(DeviceRecipe device);
    SongBuilder& connect(int source, int destination, std::uint8_t amount = 255);
    // The processing order; by default the device slots in slot order.
    SongBuilder& order(std::vector<std::uint8_t> slots);

    std::vector<std::uint8_t> build() const;

private:
    std::uint8_t tempo_ = 120;
    std::uint8_t rowsPerBeat_ = 4;
    std::uint32_t length_ = 0;
    std::vector<ControlRow> control_;
    std::vector<DeviceRecipe> devices_;
    std::vector<std::array<std::uint8_t, 3>> connections_;
    std::vector<std::uint8_t> order_;
    bool customOrder_ = false;
};

}  // namespace vexa::synth
