#pragma once
// The shape of song data as the source format sees it: which bytes of a row are parameters
// and which are note cells, what an empty row holds, how the processing order is derived,
// and the byte writer for a whole song.
#include <array>
#include <cstdint>
#include <vector>

namespace vexa::synth::source {

// The 5 bytes of an empty sample kit cell: no note, slot 0, volume 0, no command.
constexpr std::array<std::uint8_t, 5> kBlankKitCell = {0, 0, 0, 0xFF, 0xFF};

struct Layout {
    int parameters = 0;                  // leading parameter columns
    int noteColumns = 0;                 // note cells after them
    int cellWidth = 1;                   // bytes per note cell (5 for the sample kit)
    std::vector<std::uint8_t> blankRow;  // parameters 0xFF (keep), notes 0 (nothing)
};

// Row layout of a type (0 for the control track) with D voice columns.
Layout layoutOf(int type, int voiceColumns);
// Value k (0..count-1) of a linear ramp from `from` to `to` over `count` rows, rounded.
int rampValue(int from, int to, int k, int count);

// D assumed when a device does not say: 1 for types with note columns, else 0.
int defaultVoices(int type);

// Devices 1..n-1 in an order where each comes after every device that feeds it (routes
// to or from slot 0 do not count), the lowest ready slot first. False on a routing cycle.
bool derivedOrder(int n, const std::vector<std::array<int, 3>>& connections, std::vector<std::uint8_t>& order);

struct DeviceLayout {
    std::uint8_t type = 0;
    std::uint16_t rangeStart = 0;
    std::uint16_t rangeEnd = 65535;
    std::uint8_t voiceColumns = 0;
    std::vector<std::uint8_t> rows;  // row-major, full records of `width` bytes
    std::size_t width = 0;
    std::size_t rowCount = 0;
    std::vector<std::uint8_t> extra;
};

struct SongLayout {
    std::array<std::uint8_t, 4> signature = {'K', 'S', 'B', 0};
    std::uint8_t tempo = 0;
    std::uint8_t rowsPerBeat = 0;
    std::uint32_t length = 0;
    std::vector<std::uint8_t> order;  // N entries
    std::vector<std::array<std::uint8_t, 3>> connections;
    std::vector<std::uint8_t> control;  // rows of 3 bytes, row-major
    std::vector<DeviceLayout> devices;  // slots 1..
    std::vector<std::uint8_t> trailing;
};

// The blob; `blockStarts` (if given) receives the offset of each device block.
std::vector<std::uint8_t> writeSong(const SongLayout& song, std::vector<std::size_t>* blockStarts = nullptr);

}  // namespace vexa::synth::source
