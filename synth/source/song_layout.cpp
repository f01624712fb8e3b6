#include "synth/source/song_layout.h"

#include <cmath>
#include <queue>

#include "synth/device_types.h"

namespace vexa::synth::source {

Layout layoutOf(int type, int voiceColumns) {
    Layout l;
    if (type == 0) {
        l.parameters = 3;
    } else if (const DeviceType* t = findDeviceType(type)) {
        l.parameters = t->parameterCount();
        l.noteColumns = t->fixedNoteColumns + (t->usesVoiceColumns() ? voiceColumns : 0);
        if (t->usesVoiceColumns()) l.cellWidth = t->voiceColumnWidth;
    }
    // A type that findDeviceType does not know still has zero parameters and columns here, so its
    // blank row is empty.
    l.blankRow.assign(l.parameters, 0xFF);
    for (int c = 0; c < l.noteColumns; ++c) {
        if (l.cellWidth == 5)
            l.blankRow.insert(l.blankRow.end(), kBlankKitCell.begin(), kBlankKitCell.end());
        else
            l.blankRow.push_back(0);
    }
    return l;
}

int rampValue(int from, int to, int k, int count) {
    if (count < 2) return from;
    const double span = static_cast<double>(count - 1);
    return static_cast<int>(std::lround(from + (to - from) * (k / span)));
}

int defaultVoices(int type) { return usesVoiceColumns(type) ? 1 : 0; }

bool derivedOrder(int n, const std::vector<std::array<int, 3>>& connections, std::vector<std::uint8_t>& order) {
    std::vector<int> feeds(n, 0);
    for (const auto& c : connections)
        if (c[0] != 0 && c[1] != 0) ++feeds[c[1]];
    std::priority_queue<int, std::vector<int>, std::greater<int>> ready;
    for (int s = 1; s < n; ++s)
        if (feeds[s] == 0) ready.push(s);
    order.clear();
    while (!ready.empty()) {
        const int s = ready.top();
        ready.pop();
        order.push_back(static_cast<std::uint8_t>(s));
        // A repeated connection was counted once per entry above and is taken off once per entry
        // here, so duplicates still reach zero. Devices on a cycle never do, which leaves the
        // order short.
        for (const auto& c : connections)
            if (c[0] == s && c[1] != 0 && --feeds[c[1]] == 0) ready.push(c[1]);
    }
    return static_cast<int>(order.size()) == n - 1;
}

namespace {
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
}  // namespace

std::vector<std::uint8_t> writeSong(const SongLayout& song, std::vector<std::size_t>* blockStarts) {
    std::vector<std::uint8_t> out(song.signature.begin(), song.signature.end());
    out.push_back(song.tempo);
    out.push_back(song.rowsPerBeat);
    put16(out, song.length & 0xFFFF);
    put16(out, song.length >> 16);
    out.push_back(static_cast<std::uint8_t>(song.devices.size() + 1));
    out.push_back(0);
    for (const DeviceLayout& d : song.devices) out.push_back(d.type);
    out.insert(out.end(), song.order.begin(), song.order.end());
    out.push_back(static_cast<std::uint8_t>(song.connections.size()));
    for (const auto& c : song.connections) out.insert(out.end(), c.begin(), c.end());
    const std::size_t controlRows = song.control.size() / 3;
    put16(out, static_cast<std::uint32_t>(controlRows));
    for (std::size_t k = 0; k < 3; ++k)
        for (std::size_t i = 0; i < controlRows; ++i) out.push_back(song.control[i * 3 + k]);
    for (const DeviceLayout& d : song.devices) {
        if (blockStarts) blockStarts->push_back(out.size());
        put16(out, d.rangeStart);
        put16(out, d.rangeEnd);
        const std::size_t rows = d.rowCount;
        put16(out, static_cast<std::uint32_t>(rows));
        out.push_back(d.voiceColumns);
        out.insert(out.end(), d.extra.begin(), d.extra.end());
        // Rows are stored row by row but written column by column: rows (a b) and (c d) come out
        // as a c b d.
        for (std::size_t j = 0; j < d.width; ++j)
            for (std::size_t i = 0; i < rows; ++i) out.push_back(d.rows[i * d.width + j]);
    }
    out.insert(out.end(), song.trailing.begin(), song.trailing.end());
    return out;
}

}  // namespace vexa::synth::source
