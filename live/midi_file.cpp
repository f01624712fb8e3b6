/*
 * Parses the bytes of a MIDI file into a MidiFile. readMidiFile checks the header, walks the
 * chunks and gives each MTrk chunk to a TrackReader that sees only that chunk's bytes. The reader
 * appends tempos and signatures straight to the shared file but adds its track only once the chunk
 * is read, so tracks.size() is the index of the track in progress. The first failure ends the
 * whole read and discards what was gathered. Each track counts ticks from 0, so tempos and
 * signatures are sorted at the end.
 */
#include "live/midi_file.h"

#include <algorithm>

namespace vexa::live {

namespace {

// Files larger than this are not music a song can hold (a song has at most 65535 rows).
constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;
// Keeps rowOfTick within 64 bits: 2 * 2^40 * 255 rows per beat stays below 2^49.
constexpr std::uint64_t kMaxTick = std::uint64_t{1} << 40;

// The subtraction in has() relies on at <= bytes.size(); written that way, a huge n cannot
// overflow. big() reads the most significant byte first and checks no bounds, so has() must be
// asked before it.
struct Cursor {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    bool has(std::size_t n) const { return n <= bytes.size() - at; }
    std::uint32_t big(int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | bytes[at++];
        return v;
    }
};

class TrackReader {
public:
    TrackReader(std::span<const std::uint8_t> data, int index, std::size_t base, MidiFile& file, int rowsPerBeat)
        : c_{data}, index_(index), base_(base), file_(file), rowsPerBeat_(rowsPerBeat) {}

    bool read(std::string& error) {
        MidiTrack track;
        std::uint64_t tick = 0;
        int status = 0;
        bool pastEnd = false, lowKeyKept = false;
        while (c_.at < c_.bytes.size()) {
            std::uint32_t delta = 0;
            if (!varLength(delta)) return fail(error, "the delta time runs past the end of the track");
            tick += delta;
            // Tested after each addition: a delta is below 2^28, so the sum cannot wrap before it
            // is refused.
            if (tick > kMaxTick) return fail(error, "the track is longer than any song");
            if (!c_.has(1)) return fail(error, "an event is missing after its delta time");
            int byte = c_.bytes[c_.at];
            if (byte >= 0x80) {
                ++c_.at;
                // Only channel statuses are kept for running status; a meta event leaves the kept
                // one in force.
                if (byte < 0xF0) status = byte;
            } else if (status == 0) {
                return fail(error, "a data byte without a status byte before it");
            } else {
                // The byte is not consumed, so it is read below as the first data byte: in 90 3C
                // 64 00 40 64 the second event is key 0x40 with status 0x90.
                byte = status;  // running status
            }
            if (byte == 0xFF) {
                if (!c_.has(1)) return fail(error, "a meta event without its type");
                const int type = c_.bytes[c_.at++];
                std::uint32_t length = 0;
                if (!varLength(length) || !c_.has(length))
                    return fail(error, "a meta event runs past the end of the track");
                const std::span<const std::uint8_t> data = c_.bytes.subspan(c_.at, length);
                c_.at += length;
                if (type == 0x2F) break;  // end of track
                if (type == 0x03 && track.name.empty()) track.name.assign(data.begin(), data.end());
                if (type == 0x51) {
                    if (length != 3) return fail(error, "a tempo event that is not 3 bytes long");
                    // The bytes 07 A1 20 give 500000, which is 120 bpm.
                    const std::uint32_t us = (data[0] << 16) | (data[1] << 8) | data[2];
                    if (us == 0) return fail(error, "a tempo of 0 microseconds per quarter note");
                    file_.tempos.push_back({tick, us, index_});
                }
                if (type == 0x58) {
                    // The denominator is stored as a power of two: 06 03 is 6/8. A numerator of 0
                    // would make a bar of 0 ticks, and barAndBeat in the import divides by the
                    // bar.
                    if (length < 2 || data[0] == 0 || data[1] > 6) return fail(error, "a malformed time signature");
                    file_.signatures.push_back({tick, data[0], 1 << data[1]});
                }
                continue;
            }
            if (byte == 0xF0 || byte == 0xF7) {
                std::uint32_t length = 0;
                if (!varLength(length) || !c_.has(length))
                    return fail(error, "a system exclusive event runs past the end of the track");
                c_.at += length;
                status = 0;
                continue;
            }
            // The other system messages carry no length, so the reader could not tell where the
            // next event starts.
            if (byte >= 0xF0) return fail(error, "a system message that files do not hold");
            const int kind = byte & 0xF0;
            const int dataBytes = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
            if (!c_.has(static_cast<std::size_t>(dataBytes)))
                return fail(error, "a channel event runs past the end of the track");
            const int d1 = c_.bytes[c_.at++];
            const int d2 = dataBytes == 2 ? c_.bytes[c_.at++] : 0;
            if (d1 > 127 || d2 > 127) return fail(error, "a data byte above 127");
            if (kind != 0x90 && kind != 0x80) continue;
            const MidiNoteEvent note{tick, kind == 0x90 && d2 > 0, d1, kind == 0x90 ? d2 : 0, byte & 0x0F};
            // The note is kept before its row is tested, so the first one past the end stays for
            // the import to refuse. The import checks the keys of the whole track before any row,
            // which is why a later low key still matters.
            if (!pastEnd) {
                track.notes.push_back(note);
                pastEnd = rowsPerBeat_ > 0 && rowOfTick(tick, static_cast<std::uint64_t>(file_.ticksPerQuarter),
                                                        rowsPerBeat_) >= kMaxSongRows;
            } else if (!lowKeyKept && note.on && note.key < 12) {
                track.notes.push_back(note);
                lowKeyKept = true;
            }
        }
        file_.tracks.push_back(std::move(track));
        return true;
    }

private:
    // Seven bits per byte, the high bit meaning that more follow: 83 60 is 3 * 128 + 96 = 480.
    // Fails when the bytes run out or the fourth one still asks for more.
    bool varLength(std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            if (!c_.has(1)) return false;
            const int b = c_.bytes[c_.at++];
            value = (value << 7) | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool fail(std::string& error, const std::string& message) {
        error = "track " + std::to_string(index_ + 1) + ", byte " + std::to_string(base_ + c_.at) + ": " + message;
        return false;
    }

    Cursor c_;
    int index_;
    std::size_t base_;
    MidiFile& file_;
    std::uint64_t rowsPerBeat_;
};

}  // namespace

std::optional<MidiFile> readMidiFile(std::span<const std::uint8_t> bytes, std::string& error,
                                     const MidiReadOptions& options) {
    if (bytes.size() > kMaxFileBytes) {
        error = "the file is larger than 64 MiB";
        return std::nullopt;
    }
    Cursor c{bytes};
    if (!c.has(14) || std::string(bytes.begin(), bytes.begin() + 4) != "MThd") {
        error = "not a Standard MIDI File (it does not start with MThd)";
        return std::nullopt;
    }
    c.at = 4;
    const std::uint32_t headerLength = c.big(4);
    if (headerLength < 6 || !c.has(headerLength)) {
        error = "the header chunk is shorter than 6 bytes";
        return std::nullopt;
    }
    MidiFile file;
    file.format = static_cast<int>(c.big(2));
    const int trackCount = static_cast<int>(c.big(2));
    const int division = static_cast<int>(c.big(2));
    c.at = 8 + headerLength;
    if (file.format > 1) {
        error = "format " + std::to_string(file.format) + " files are not supported (only 0 and 1)";
        return std::nullopt;
    }
    // The top bit marks SMPTE time, and a division of 0 would become a divisor of 0 in rowOfTick.
    if (division & 0x8000 || division == 0) {
        error = "SMPTE time (frames per second) is not supported: the file needs ticks per quarter note";
        return std::nullopt;
    }
    file.ticksPerQuarter = division;
    while (static_cast<int>(file.tracks.size()) < trackCount) {
        if (!c.has(8)) {
            error = "the file ends before track " + std::to_string(file.tracks.size() + 1) + " of " +
                    std::to_string(trackCount);
            return std::nullopt;
        }
        const bool isTrack = std::string(bytes.begin() + c.at, bytes.begin() + c.at + 4) == "MTrk";
        c.at += 4;
        const std::uint32_t length = c.big(4);
        if (!c.has(length)) {
            error = "track " + std::to_string(file.tracks.size() + 1) + ": the chunk runs past the end of the file";
            return std::nullopt;
        }
        if (isTrack) {
            // c.at is passed as the base so that errors give positions in the file, not in the
            // chunk. With 0 rows per beat the reader keeps every note.
            TrackReader reader(bytes.subspan(c.at, length), static_cast<int>(file.tracks.size()), c.at, file,
                               std::clamp(options.rowsPerBeat, 0, 255));
            if (!reader.read(error)) return std::nullopt;
        }
        c.at += length;  // chunks of other kinds are skipped
    }
    // Stable, so changes at the same tick stay in track order, and the import lets the last tempo
    // on a row win.
    std::stable_sort(file.tempos.begin(), file.tempos.end(), [](auto& a, auto& b) { return a.tick < b.tick; });
    std::stable_sort(file.signatures.begin(), file.signatures.end(), [](auto& a, auto& b) { return a.tick < b.tick; });
    return file;
}

}  // namespace vexa::live
