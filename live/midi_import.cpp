/*
 * Turns a parsed MidiFile into song source text. importMidi works in three stages: tempo changes
 * become rows of the control track, each track with notes becomes a Slot whose notes NoteColumns
 * places row by row, and then the text is written. Writing waits until all tracks are placed,
 * because the patterns share one length, taken from the last row that a track uses. A failure
 * returns with error set and source still empty. Rounding gathers counts along the way for the
 * summary.
 */
#include "live/midi_import.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

#include "live/note_columns.h"
#include "runtime/printable.h"
#include "synth/audio_format.h"
#include "synth/device_types.h"
#include "synth/source/note_names.h"

namespace vexa::live {

namespace {

constexpr std::uint64_t kMaxRows = kMaxSongRows;
constexpr std::size_t kMaxSlots = 254;  // the devices a song holds

// "bar 3, beat 2" (both from 1) of a tick, walking the time signatures.
std::string barAndBeat(const MidiFile& file, std::uint64_t tick) {
    // start is the tick where the current signature begins and bar the number of bars before it;
    // 4/4 holds until the first signature. The loop needs signatures sorted by tick: it stops at
    // the first later one, and s.tick - start is unsigned.
    std::uint64_t start = 0, bar = 0;
    int numerator = 4, denominator = 4;
    auto beatTicks = [&] { return static_cast<std::uint64_t>(file.ticksPerQuarter) * 4 / denominator; };
    for (const MidiTimeSignature& s : file.signatures) {
        if (s.tick > tick) break;
        const std::uint64_t barTicks = std::max<std::uint64_t>(1, beatTicks() * numerator);
        // Rounds up, so that a signature inside a bar opens a new one. At 480 ticks per quarter
        // note in 4/4, a signature at 2400 gives (2400 + 1919) / 1920 = 2 bars before it, and it
        // starts bar 3.
        bar += (s.tick - start + barTicks - 1) / barTicks;
        start = s.tick;
        numerator = s.numerator;
        denominator = s.denominator;
    }
    const std::uint64_t beat = std::max<std::uint64_t>(1, beatTicks());
    const std::uint64_t barTicks = beat * numerator;
    bar += (tick - start) / barTicks;
    const std::uint64_t inBar = (tick - start) % barTicks;
    return "bar " + std::to_string(bar + 1) + ", beat " + std::to_string(inBar / beat + 1);
}

// Builds a camel-case identifier: characters other than letters, digits and _ are dropped and the
// next letter is raised. "Lead Synth 2" becomes leadSynth2, "808 Kick" becomes t808Kick, and a
// name with nothing left becomes "track" and its number.
std::string slotName(const std::string& trackName, int index, std::set<std::string>& used) {
    std::string name;
    bool upper = false;
    for (char c : trackName) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            name += upper && !name.empty() ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            upper = false;
        } else {
            upper = true;
        }
    }
    if (!name.empty()) name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    if (name.empty()) name = "track" + std::to_string(index + 1);
    if (!std::isalpha(static_cast<unsigned char>(name[0]))) name = "t" + name;
    std::string unique = name;
    // Numbers from 2 until the name is free: bass, bass2, bass3. master is kept out because the
    // route lines use it as their target.
    for (int k = 2; used.count(unique) || unique == "master"; ++k) unique = name + std::to_string(k);
    used.insert(unique);
    return unique;
}

// "track 3 'Bass'": a track as messages name it, its name quoted (escaped and cut short).
std::string trackPlace(const MidiTrack& track, int index) {
    return "track " + std::to_string(index + 1) + (track.name.empty() ? "" : " " + quoted(track.name));
}

struct Rounding {
    int noteEvents = 0, rounded = 0;
    std::uint64_t worstTicks = 0;
    int tempos = 0, temposRounded = 0;
};

}  // namespace

DeviceSettings defaultInstrument(const std::string& name) {
    DeviceSettings s;
    s.name = name;
    s.type = 17;  // the saw synth
    const std::pair<const char*, int> values[] = {{"tune", 128},    {"detune", 128},   {"attack", 10},
                                                  {"decay", 50},    {"sustain", 180},  {"hold", 40},
                                                  {"release", 60},  {"filterType", 1}, {"cutoff", 140},
                                                  {"resonance", 40}};
    const synth::DeviceType& t = *synth::findDeviceType(s.type);
    // Values are matched by parameter name, so their order need not follow the type's. A name the
    // type lacks is passed over, and parameters not listed keep their initial value.
    for (auto [parameter, value] : values)
        for (int j = 0; j < t.parameterCount(); ++j)
            if (t.parameters[j] == parameter) s.values[j] = value;
    return s;
}

// Expects what readMidiFile ensures: ticks per quarter note, tempos and numerators that are not 0,
// tempos and signatures sorted by tick, and a valid track index in each tempo.
MidiImport importMidi(const MidiFile& file, const MidiImportOptions& options) {
    MidiImport out;
    const int rpb = std::clamp(options.rowsPerBeat, 1, 255);
    const std::uint64_t tpq = static_cast<std::uint64_t>(file.ticksPerQuarter);
    Rounding rounding;
    auto rowOf = [&](std::uint64_t tick, bool count) {
        const std::uint64_t scaled = tick * rpb;
        const std::uint64_t row = rowOfTick(tick, tpq, static_cast<std::uint64_t>(rpb));
        if (count) {
            // Compared in units of 1/rpb tick to stay in whole numbers. With 480 ticks per beat
            // and 4 rows, tick 130 scales to 520 and its row 1 to 480; the difference of 40 is 10
            // ticks, rounded up when it does not divide evenly.
            const std::uint64_t exact = row * tpq;
            const std::uint64_t diff = exact > scaled ? exact - scaled : scaled - exact;
            if (diff) {
                ++rounding.rounded;
                rounding.worstTicks = std::max(rounding.worstTicks, (diff + rpb - 1) / rpb);
            }
        }
        return row;
    };
    auto failAt = [&](const std::string& where, std::uint64_t tick, const std::string& message) {
        out.error = where + ", " + barAndBeat(file, tick) + ": " + message;
        return out;
    };

    // The tempo: bytes per row of the control track.
    int firstTempo = 120;
    std::map<std::uint64_t, int> tempoRows;
    for (const MidiTempo& t : file.tempos) {
        // 500000 gives exactly 120; 461538 gives about 130.0001, which is written as 130 and
        // counted as rounded.
        const double bpm = 60000000.0 / t.microsecondsPerQuarter;
        const long byte = std::lround(bpm);
        const std::string where = trackPlace(file.tracks[t.track], t.track);
        if (byte < 1 || byte > 255)
            return failAt(where, t.tick,
                          "tempo " + std::to_string(bpm) + " bpm is outside 1..255 (a song's tempo byte)");
        ++rounding.tempos;
        if (std::abs(bpm - static_cast<double>(byte)) > 1e-9) ++rounding.temposRounded;
        // Moved tempos are left out of the note counts. A change on row 0 sets the song's starting
        // tempo instead of a pattern row; when several fall on one row, the last by tick stays.
        const std::uint64_t row = rowOf(t.tick, false);
        if (row == 0)
            firstTempo = static_cast<int>(byte);
        else
            tempoRows[row] = static_cast<int>(byte);
    }

    struct Slot {
        DeviceSettings device;
        int columns = 0;
        std::map<std::uint64_t, std::vector<std::uint8_t>> rows;          // row -> note bytes per column
        std::map<std::uint64_t, std::vector<std::pair<int, int>>> cells;  // kit: row -> (slot, volume) per column
    };
    std::vector<Slot> slots;
    std::set<std::string> used;
    std::uint64_t lastRow = 0;
    for (std::size_t ti = 0; ti < file.tracks.size(); ++ti) {
        const MidiTrack& track = file.tracks[ti];
        if (track.notes.empty()) continue;
        const std::string where = trackPlace(track, static_cast<int>(ti));
        if (slots.size() == kMaxSlots)
            return failAt(where, track.notes.front().tick,
                          "more than " + std::to_string(kMaxSlots) + " tracks with notes (a song holds at most " +
                              std::to_string(kMaxSlots) + " devices)");
        Slot slot;
        const std::string name = slotName(track.name, static_cast<int>(ti), used);
        std::optional<DeviceSettings> given = options.device ? options.device(name) : std::nullopt;
        const bool fromSong = given.has_value();
        slot.device = fromSong ? *given : defaultInstrument(name);
        slot.device.name = name;
        const synth::DeviceType* type = synth::findDeviceType(slot.device.type);
        if (!type || (!type->usesVoiceColumns() && type->fixedNoteColumns == 0))
            return failAt(where, track.notes.front().tick,
                          "device " + quoted(name) + " (" + std::string(type ? type->name : "?") +
                              ") has no note columns");
        // Runs over the whole track before rows are worked out, so a low key is reported even when
        // an earlier note lies past the last row. Note-offs for such keys are let through, as they
        // find no column to release.
        for (const MidiNoteEvent& n : track.notes)
            if (n.on && noteByteForKey(n.key) == 0)
                return failAt(where, n.tick,
                              "key " + std::to_string(n.key) + " is below C-0 (key 12), the lowest note");

        // Rows of events, in file order within a row.
        std::map<std::uint64_t, std::vector<NoteColumns::Event>> byRow;
        // emplace keeps the first tick stored for a row, so a message about the row points at its
        // earliest event.
        std::map<std::uint64_t, std::uint64_t> firstTick;
        for (const MidiNoteEvent& n : track.notes) {
            ++rounding.noteEvents;
            const std::uint64_t row = rowOf(n.tick, true);
            if (row >= kMaxRows) return failAt(where, n.tick, "the note lies past row 65534, the end of any song");
            byRow[row].push_back({n.on, n.key, n.velocity, n.channel});
            firstTick.emplace(row, n.tick);
        }
        // Columns: the device's, or as many as the track needs (up to 10) for the default one.
        int columns = type->usesVoiceColumns() ? (fromSong ? slot.device.voiceColumns : synth::kMaxNoteColumns)
                                               : type->fixedNoteColumns;
        // Places the whole track in count fresh columns; false with failedRow set when a row does
        // not fit. It clears the slot first because it can run twice. widest becomes the highest
        // column a note started in, plus 1.
        auto placeAll = [&](int count, int& widest, std::uint64_t& failedRow) {
            NoteColumns notes(count);
            widest = 0;
            slot.rows.clear();
            slot.cells.clear();
            std::vector<int> placed;
            for (auto& [row, events] : byRow) {
                // place() leaves out events beyond this many, so a longer row is refused instead
                // of losing notes.
                if (events.size() > NoteColumns::kMaxRowEvents) {
                    failedRow = row;
                    return false;
                }
                placed.assign(events.size(), -1);
                // Stealing is off, so a lack of columns shows as -1 and becomes an error, not a
                // cut note.
                notes.place(events.data(), static_cast<int>(events.size()), false, placed.data());
                std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count), 0);
                std::vector<std::pair<int, int>> cells(static_cast<std::size_t>(count), {0, 0});
                for (std::size_t i = 0; i < events.size(); ++i) {
                    if (!events[i].on) continue;
                    if (placed[i] < 0) {
                        failedRow = row;
                        return false;
                    }
                    bytes[placed[i]] = noteByteForKey(events[i].key);
                    // The channel picks the kit slot, so channel 12 gives 2; velocity 100 gives
                    // volume 200, and 127 gives 254.
                    cells[placed[i]] = {events[i].channel % 10, std::clamp(events[i].velocity * 2, 1, 254)};
                    widest = std::max(widest, placed[i] + 1);
                }
                // Releases are read from the columns, not from the events, since a note starting
                // in the same row takes over the column's byte.
                for (int c = 0; c < count; ++c)
                    if (notes.byte(c) == NoteColumns::kRelease) bytes[c] = 0xFF;
                slot.rows[row] = bytes;
                slot.cells[row] = cells;
                lastRow = std::max(lastRow, row);
            }
            // Notes still held at the end are released a row after the track's last event.
            if (!byRow.empty()) {
                std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count), 0);
                bool any = false;
                for (int c = 0; c < count; ++c)
                    if (notes.heldKey(c) >= 0) bytes[c] = 0xFF, any = true;
                const std::uint64_t row = byRow.rbegin()->first + 1;
                if (any && row < kMaxRows) {
                    slot.rows[row] = bytes;
                    slot.cells[row].assign(static_cast<std::size_t>(count), {0, 0});
                    lastRow = std::max(lastRow, row);
                }
            }
            return true;
        };
        int widest = 0;
        std::uint64_t failedRow = 0;
        if (!placeAll(columns, widest, failedRow)) {
            const int held = static_cast<int>(byRow[failedRow].size());
            return failAt(where, firstTick[failedRow],
                          "more notes at once than the " + std::to_string(columns) + " note column" +
                              (columns == 1 ? "" : "s") + " of device " + quoted(name) + " (" + std::to_string(held) +
                              " events in the row)");
        }
        if (type->usesVoiceColumns() && !fromSong) {
            // The first run had the most columns there are. Placing again with only the widest
            // count gives the same result, as a note-on takes the lowest free column, so this run
            // cannot fail. A track of note-offs alone has widest 0 and gets 1 column.
            columns = std::max(widest, 1);
            placeAll(columns, widest, failedRow);
        }
        slot.columns = columns;
        slot.device.voiceColumns = type->usesVoiceColumns() ? columns : 0;
        slots.push_back(std::move(slot));
    }
    if (slots.empty()) {
        out.error = "the file holds no notes";
        return out;
    }

    // The last row's count plus four beats: last row 63 at 4 rows per beat gives 63 + 1 + 16 = 80.
    const std::uint64_t length = std::min<std::uint64_t>(lastRow + 1 + 4 * static_cast<std::uint64_t>(rpb), kMaxRows);
    std::string& s = out.source;
    s = "song\ntempo " + std::to_string(firstTempo) + "\nrowsPerBeat " + std::to_string(rpb) + "\nlength " +
        std::to_string(length) + "\n\ncontrol\n  set rowsPerBeat=" + std::to_string(rpb) +
        " tempo=" + std::to_string(firstTempo) + "\n";
    if (!tempoRows.empty()) {
        s += "  rows " + std::to_string(length) + "\n  pattern tempo " + std::to_string(length) + "\n";
        // length comes from the notes alone, so tempo changes at or after it are left out.
        for (auto [row, bpm] : tempoRows)
            if (row < length) s += "    " + std::to_string(row) + ": tempo=" + std::to_string(bpm) + "\n";
        s += "  end\n  play tempo\n";
    }
    s += "end\n";
    for (const Slot& slot : slots) {
        std::string block = writeDeviceBlock(slot.device);
        // Cuts the closing line so that the pattern goes inside the block; the block has to end in
        // exactly these four characters.
        block.resize(block.size() - 4);  // "end\n"
        s += "\n" + block + "  rows " + std::to_string(length) + "\n  pattern notes " + std::to_string(length) + "\n";
        const bool kit = slot.device.type == 18;
        for (const auto& [row, bytes] : slot.rows) {
            // Trailing empty columns are not written, but empty ones before the last used are, as
            // "...", since a cell's place in the line is its column. For bytes 0x41, 0, 0x45, 0
            // last is 2 and three cells are written.
            int last = -1;
            for (int c = 0; c < slot.columns; ++c)
                if (bytes[c]) last = c;
            if (last < 0) continue;
            s += "    " + std::to_string(row) + ":";
            for (int c = 0; c <= last; ++c) {
                s += " ";
                if (!bytes[c]) {
                    s += "...";
                    continue;
                }
                s += synth::source::formatNote(bytes[c]);
                if (kit && bytes[c] != 0xFF) {
                    const auto [kitSlot, volume] = slot.cells.at(row)[c];
                    s += "/" + std::to_string(kitSlot) + "/" + std::to_string(volume);
                }
            }
            s += "\n";
        }
        s += "  end\n  play notes\nend\nroute " + slot.device.name + " -> master\n";
    }
    out.summary = std::to_string(slots.size()) + " track" + (slots.size() == 1 ? "" : "s") + ", " +
                  std::to_string(rounding.noteEvents) + " note events: " + std::to_string(rounding.rounded) +
                  " moved to the nearest row";
    if (rounding.rounded)
        out.summary += " (at most " + std::to_string(rounding.worstTicks) + " ticks of " + std::to_string(tpq) +
                       " per beat)";
    out.summary += ", " + std::to_string(rounding.temposRounded) + " of " + std::to_string(rounding.tempos) +
                   " tempo changes rounded to a whole bpm";
    return out;
}

}  // namespace vexa::live
