// The assembly half of the song compiler: a parsed Program to the song blob.
#include <algorithm>

#include "synth/source/song_layout.h"
#include "synth/source/song_program.h"

namespace vexa::synth::source {

namespace {

// Slot for a name, "master" or a slot number.
int slotOf(const Program& p, const Token& t) {
    // Lookup order matters: "master" comes before device names, and names before numbers, so a
    // device whose name reads as a number wins over that slot number. Device i sits in slot i + 1.
    if (t.text == "master") return 0;
    for (std::size_t i = 0; i < p.devices.size(); ++i)
        if (p.devices[i].name == t.text) return static_cast<int>(i) + 1;
    if (const auto n = parseInteger(t.text)) {
        // The upper bound is inclusive because slot 0 is the master and the devices fill 1 to
        // size().
        if (*n >= 0 && *n <= static_cast<std::int64_t>(p.devices.size())) return static_cast<int>(*n);
        throw SourceFailure(t, "slot " + std::to_string(*n) + " does not exist (the song has slots 0.." +
                                   std::to_string(p.devices.size()) + ")");
    }
    throw SourceFailure(t, "no device named " + quoted(t.text));
}

// Devices in an order where each comes after all that feed it, lowest slot first among
// those ready; a routing cycle is an error at one of its routes.
std::vector<std::uint8_t> deriveOrder(const Program& p, const std::vector<std::array<int, 3>>& connections) {
    const int n = static_cast<int>(p.devices.size()) + 1;
    std::vector<std::uint8_t> order;
    std::string cycle;
    if (derivedOrder(n, connections, order)) return order;
    // Reached only when no order could be derived. The search finds a route to blame;
    // connections[k] and p.routes[k] describe the same route, which gives the error its position
    // in the source.
    for (std::size_t k = 0; k < connections.size(); ++k) {
        const int s = connections[k][0], d = connections[k][1];
        // Slot 0 passes nothing on, so a route touching it cannot be part of a cycle.
        if (s == 0 || d == 0) continue;
        // A route is on a cycle when its destination reaches its source.
        std::vector<bool> seen(n);
        // Depth-first walk from the destination; the seen flags make it end even inside a loop.
        // With routes 1 -> 2, 2 -> 3 and 3 -> 2, the first is passed over because 2 does not lead
        // back to 1, and the second is reported.
        std::vector<int> stack = {d};
        while (!stack.empty()) {
            const int v = stack.back();
            stack.pop_back();
            if (seen[v]) continue;
            seen[v] = true;
            for (const auto& c : connections)
                if (c[0] == v && c[1] != 0) stack.push_back(c[1]);
        }
        if (seen[s])
            throw SourceFailure(p.routes[k].source, "routing cycle: " + quoted(p.routes[k].source.text) + " -> " +
                                                        quoted(p.routes[k].destination.text) +
                                                        " feeds back into itself (give an explicit order to keep it)");
    }
    throw SourceFailure(1, 1, "routing cycle");
}

}  // namespace

// Uses up part of the Program: the control table and each device's table and extra data are moved
// out. Names, declaration tokens and placements stay, and compileSource still reads them
// afterwards.
std::vector<std::uint8_t> assembleProgram(Program& p, std::vector<std::size_t>& blockStarts) {
    std::vector<std::array<int, 3>> connections;
    // Names are resolved in source order, so the first unknown one raises the error. The routes'
    // order is kept, as deriveOrder and the limit check below index p.routes by it.
    for (const Route& r : p.routes) connections.push_back({slotOf(p, r.source), slotOf(p, r.destination), r.amount});
    if (connections.size() > 255) throw SourceFailure(p.routes[255].source, "a song holds at most 255 routes");
    const int n = static_cast<int>(p.devices.size()) + 1;
    std::vector<std::uint8_t> order;
    // An explicit order bypasses deriveOrder and with it the cycle check, which is how a song
    // keeps a feedback route.
    if (p.hasOrder) {
        // The listed entries exclude the final one, which comes from orderLast. A count mismatch
        // is reported at the last entry, or at the order's own token when the list is empty.
        if (static_cast<int>(p.order.size()) != n - 1)
            throw SourceFailure(p.order.empty() ? p.orderToken : p.order.back(),
                                "the order lists " + std::to_string(p.order.size()) + " entries; the song has " +
                                    std::to_string(n - 1) + " devices");
        for (const Token& t : p.order) order.push_back(static_cast<std::uint8_t>(slotOf(p, t)));
        order.push_back(static_cast<std::uint8_t>(p.orderLast));
    } else {
        order = deriveOrder(p, connections);
        // deriveOrder's result leaves the master out, so it is added as the final entry.
        order.push_back(0);
    }
    // Default song length is the longest device table: tables of 64 and 128 rows give 128. The
    // control track does not count, and a length stated in the source replaces the default.
    std::uint32_t length = 0;
    for (const Unit& u : p.devices) length = std::max<std::uint32_t>(length, static_cast<std::uint32_t>(u.rowCount));
    SongLayout song;
    song.signature = p.signature;
    song.tempo = static_cast<std::uint8_t>(p.tempo);
    song.rowsPerBeat = static_cast<std::uint8_t>(p.rowsPerBeat);
    song.length = p.length.value_or(length);
    song.order = order;
    for (const auto& c : connections)
        song.connections.push_back(
            {static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]), static_cast<std::uint8_t>(c[2])});
    song.control = std::move(p.control.table);  // the tables move: the blob is their only copy
    for (Unit& u : p.devices)
        song.devices.push_back({static_cast<std::uint8_t>(u.type), static_cast<std::uint16_t>(u.rangeStart),
                                static_cast<std::uint16_t>(u.rangeEnd), static_cast<std::uint8_t>(u.voices),
                                std::move(u.table), u.width, u.rowCount, std::move(u.extra)});
    song.trailing = p.trailing;
    // blockStarts receives block offsets in the blob, which compileSource uses to trace a reader
    // error back to the device that caused it.
    return writeSong(song, &blockStarts);
}

}  // namespace vexa::synth::source
