/*
 * Parses a song blob in one forward pass and records where each part lies. readSong copies the
 * bytes, reads the song values and routing, then hands the same Cursor to readControlTrack for
 * slot 0 and to readDeviceBlock for each later slot. The Cursor holds the shared state: the
 * position, the running total of decoded samples and the first error. Once it has failed, reads
 * return 0 and skips do nothing, so several fields can be read in a row before failed() is tested.
 * On failure the partly filled song is dropped and only the error is returned.
 */
#include <string>

#include "synth/audio_format.h"
#include "synth/device_types.h"
#include "synth/song.h"

namespace vexa::synth {

std::string SongError::describe() const { return "offset " + std::to_string(offset) + " (" + field + "): " + message; }

namespace {

// A bounds-checked little-endian cursor. Every read names the field it reads, so a failure
// can say what was being read where.
class Cursor {
public:
    // Holds a view, not a copy: the bytes must stay in place while the cursor is used.
    explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool failed() const { return failed_; }
    const SongError& error() const { return error_; }
    std::size_t position() const { return position_; }

    // Checks that count bytes remain, without moving. Comparing with the remainder, rather than
    // adding count to the position, cannot overflow however large a length the song gives. The
    // message states the size of the whole item, not the shortfall: a u32 at offset 98 of 100
    // bytes reports 4 more needed.
    bool need(std::size_t count, const std::string& field) {
        if (failed_) return false;
        if (count > bytes_.size() - position_) {
            fail(field, "song ends after " + std::to_string(bytes_.size()) + " bytes, " + std::to_string(count) +
                            " more needed");
            return false;
        }
        return true;
    }
    std::uint32_t u8(const std::string& field) { return read(1, field); }
    std::uint32_t u16(const std::string& field) { return read(2, field); }
    std::uint32_t u32(const std::string& field) { return read(4, field); }
    bool skip(std::size_t count, const std::string& field) {
        if (!need(count, field)) return false;
        position_ += count;
        return true;
    }
    void fail(const std::string& field, const std::string& message) { failAt(position_, field, message); }
    // Keeps the first failure only, since later ones would just follow from it. The offset is
    // given separately because a bad value is found after the cursor has passed it.
    void failAt(std::size_t offset, const std::string& field, const std::string& message) {
        if (failed_) return;
        failed_ = true;
        error_ = {offset, field, message};
    }

    // The decoded samples of every stored sample read so far, against the song's budget.
    std::uint64_t decodedSamples = 0;

private:
    // Assembles the value low byte first: the hex bytes 34 12 give 0x1234. The 0 returned on
    // failure can look like a real value, so callers test failed() where the difference matters.
    std::uint32_t read(int size, const std::string& field) {
        if (!need(size, field)) return 0;
        std::uint32_t value = 0;
        for (int i = 0; i < size; ++i) value |= static_cast<std::uint32_t>(bytes_[position_ + i]) << (8 * i);
        position_ += size;
        return value;
    }

    std::span<const std::uint8_t> bytes_;
    // Never beyond bytes_.size(), because it moves only after need() succeeds; the subtraction in
    // need() relies on that.
    std::size_t position_ = 0;
    bool failed_ = false;
    SongError error_;
};

std::string slotField(int slot, const std::string& field) { return "slot " + std::to_string(slot) + " " + field; }

void readControlTrack(Cursor& c, Song& song) {
    const std::uint32_t rows = c.u16("slot 0 control track row count");
    // Checked before the columns are copied, so nothing is allocated for rows the song does not
    // hold. At most 65535 rows, so the product stays small.
    if (!c.need(3u * rows, "slot 0 control track rows")) return;
    const std::size_t start = c.position();
    // Column k starts k * rows bytes in. With 2 rows, bytes 0-1 are volumes, 2-3 rows per beat and
    // 4-5 tempos.
    auto column = [&](int k) {
        return std::vector<std::uint8_t>(song.bytes.begin() + start + k * rows,
                                         song.bytes.begin() + start + (k + 1) * rows);
    };
    song.control.masterVolume = column(0);
    song.control.rowsPerBeat = column(1);
    song.control.tempo = column(2);
    c.skip(3u * rows, "slot 0 control track rows");
}

// Applies two limits to a length as declared, before anything is decoded: one per sample, and one
// on the total that the cursor carries across all slots. Reaching a limit exactly is allowed. The
// offset is that of the length field, so the error points there and not at the bytes after it.
void checkDecodedLength(Cursor& c, std::size_t offset, std::uint32_t decoded, const std::string& field) {
    if (c.failed()) return;
    if (decoded > platform::kMaxDecodedSamples) {
        c.failAt(offset, field,
                 "decoded length " + std::to_string(decoded) + " exceeds " +
                     std::to_string(platform::kMaxDecodedSamples));
        return;
    }
    c.decodedSamples += decoded;
    if (c.decodedSamples > platform::kMaxSongDecodedSamples)
        c.failAt(offset, field,
                 "the song's samples decode to more than " + std::to_string(platform::kMaxSongDecodedSamples) +
                     " samples (" + std::to_string(platform::kMaxSongDecodedSamples * 2 >> 20) +
                     " MiB), the limit for one song");
}

void readKitSamples(Cursor& c, DeviceBlock& block, int slot) {
    const std::uint32_t count = c.u8(slotField(slot, "sample count"));
    if (!c.failed() && count > 10) {
        // The count byte has already been read, so its offset is one back.
        c.failAt(c.position() - 1, slotField(slot, "sample count"), std::to_string(count) + " samples, at most 10");
        return;
    }
    // A failed count is 0 and gives no rounds. Samples keep their stored order, and two with the
    // same kit slot are both kept.
    for (std::uint32_t k = 0; k < count && !c.failed(); ++k) {
        const std::string prefix = "sample " + std::to_string(k) + " ";
        StoredSample s;
        const std::size_t slotOffset = c.position();
        s.kitSlot = static_cast<int>(c.u8(slotField(slot, prefix + "kit slot")));
        if (!c.failed() && s.kitSlot > 9) {
            c.failAt(slotOffset, slotField(slot, prefix + "kit slot"),
                     "kit slot " + std::to_string(s.kitSlot) + " above 9");
            return;
        }
        s.encodedBytes = c.u32(slotField(slot, prefix + "compressed length"));
        const std::size_t decodedOffset = c.position();
        s.decodedSamples = c.u32(slotField(slot, prefix + "decoded length"));
        checkDecodedLength(c, decodedOffset, s.decodedSamples, slotField(slot, prefix + "decoded length"));
        s.formatOffset = c.position();
        c.skip(20, slotField(slot, prefix + "wave format"));
        s.dataOffset = c.position();
        c.skip(s.encodedBytes, slotField(slot, prefix + "compressed data"));
        // Reached even when a read above failed; the entry then goes away with the whole song in
        // readSong.
        block.samples.push_back(s);
    }
}

// Reads the single sample of a type 21 device. The wave format and loop mode come first in both
// layouts; the flag then decides whether two lengths or one sample count precede the data.
void readGranularSample(Cursor& c, DeviceBlock& block, int slot) {
    StoredSample s;
    s.formatOffset = c.position();
    c.skip(20, slotField(slot, "wave format"));
    block.loopMode = static_cast<int>(c.u8(slotField(slot, "loop mode")));
    s.compressed = c.u8(slotField(slot, "compressed flag")) != 0;
    if (s.compressed) {
        s.encodedBytes = c.u32(slotField(slot, "compressed length"));
        const std::size_t decodedOffset = c.position();
        s.decodedSamples = c.u32(slotField(slot, "decoded length"));
        checkDecodedLength(c, decodedOffset, s.decodedSamples, slotField(slot, "decoded length"));
        s.dataOffset = c.position();
        c.skip(s.encodedBytes, slotField(slot, "compressed data"));
    } else {
        const std::size_t countOffset = c.position();
        s.decodedSamples = c.u32(slotField(slot, "sample count"));
        checkDecodedLength(c, countOffset, s.decodedSamples, slotField(slot, "sample count"));
        // Two bytes a sample: 40 samples take 80 bytes. The check has to come first, because a
        // huge count could wrap this 32-bit product; by then the cursor has failed and the skip
        // ignores it.
        s.encodedBytes = 2u * s.decodedSamples;
        s.dataOffset = c.position();
        c.skip(s.encodedBytes, slotField(slot, "samples"));
    }
    block.samples.push_back(s);
}

// Fills the block already present in song.blocks. The order is fixed: the voice columns give the
// record size, the extra data must be walked to find where the rows begin, and the rows end where
// the next block starts.
void readDeviceBlock(Cursor& c, Song& song, int slot, int type) {
    DeviceBlock& block = song.blocks[slot];
    block.type = type;
    block.offset = c.position();
    block.rangeStart = static_cast<int>(c.u16(slotField(slot, "range start")));
    block.rangeEnd = static_cast<int>(c.u16(slotField(slot, "range end")));
    block.rowCount = static_cast<int>(c.u16(slotField(slot, "row count")));
    const std::size_t columnsOffset = c.position();
    block.voiceColumns = static_cast<int>(c.u8(slotField(slot, "voice columns")));
    if (c.failed()) return;
    // Only types that use voice columns are limited; for the others the byte is stored as read.
    if (usesVoiceColumns(type) && block.voiceColumns > kMaxNoteColumns) {
        c.failAt(columnsOffset, slotField(slot, "voice columns"),
                 std::to_string(block.voiceColumns) + " note columns, at most " + std::to_string(kMaxNoteColumns));
        return;
    }
    block.recordSize = recordSize(type, block.voiceColumns);

    block.extraOffset = c.position();
    if (type == 18)
        readKitSamples(c, block, slot);
    else if (type == 21)
        readGranularSample(c, block, slot);
    else if (type == 23) {
        c.need(14, slotField(slot, "sound bank extra data"));
        // Peeks at the first of the 14 bytes without moving. The index is valid only because
        // need() has just succeeded.
        if (!c.failed()) block.loopMode = song.bytes[c.position()];
        c.skip(14, slotField(slot, "sound bank extra data"));
    }
    if (c.failed()) return;
    // Stays 0 for types without extra data, since the cursor has not moved since extraOffset was
    // taken.
    block.extraSize = c.position() - block.extraOffset;

    block.rowsOffset = c.position();
    c.skip(static_cast<std::size_t>(block.rowCount) * block.recordSize, slotField(slot, "parameter rows"));
    block.endOffset = c.position();
}

}  // namespace

SongReadResult readSong(std::span<const std::uint8_t> blob) {
    SongReadResult result;
    // Tested before the copy below, so an oversized blob costs no memory.
    if (blob.size() > kMaxSongBytes) {
        result.error = {0, "song size",
                        std::to_string(blob.size()) + " bytes, more than " + std::to_string(kMaxSongBytes) + " (" +
                            std::to_string(kMaxSongBytes >> 20) + " MiB), the limit for a song"};
        return result;
    }
    Song song;
    // The cursor reads the song's own copy, so the offsets recorded from it fit song.bytes and do
    // not depend on the caller's buffer.
    song.bytes.assign(blob.begin(), blob.end());
    Cursor c(song.bytes);

    c.skip(4, "signature");
    song.tempo = static_cast<int>(c.u8("tempo"));
    song.rowsPerBeat = static_cast<int>(c.u8("rows per beat"));
    song.songLength = c.u32("song length");
    const std::size_t countOffset = c.position();
    song.deviceCount = static_cast<int>(c.u8("device count"));
    if (!c.failed() && song.deviceCount == 0) c.failAt(countOffset, "device count", "a song needs at least slot 0");
    const int n = song.deviceCount;

    const std::size_t typesOffset = c.position();
    // need() leaves the position alone, so the list can be copied from typesOffset before skip()
    // passes it. The processing order is read the same way.
    if (c.need(n, "device types"))
        song.deviceTypes.assign(song.bytes.begin() + typesOffset, song.bytes.begin() + typesOffset + n);
    c.skip(n, "device types");
    const std::size_t orderOffset = c.position();
    if (c.need(n, "processing order"))
        song.processingOrder.assign(song.bytes.begin() + orderOffset, song.bytes.begin() + orderOffset + n);
    c.skip(n, "processing order");

    // Entry 0 exists here, because a device count of 0 has already failed the cursor.
    if (!c.failed()) {
        if (song.deviceTypes[0] != 0)
            c.failAt(typesOffset, "device type of slot 0",
                     "type " + std::to_string(song.deviceTypes[0]) + ", slot 0 must be the control track (type 0)");
        for (int i = 1; i < n && !c.failed(); ++i)
            if (!createsDevice(song.deviceTypes[i]))
                c.failAt(typesOffset + i, "device type of slot " + std::to_string(i),
                         "type " + std::to_string(song.deviceTypes[i]) + " creates no device");
        // Stops one short, as the last entry is not used: with 3 slots, the order 1, 2, 200 is
        // accepted.
        for (int k = 0; k + 1 < n && !c.failed(); ++k)
            if (song.processingOrder[k] >= n)
                c.failAt(orderOffset + k, "processing order entry " + std::to_string(k),
                         "slot " + std::to_string(song.processingOrder[k]) + " out of range 0.." +
                             std::to_string(n - 1));
    }

    const std::uint32_t connections = c.u8("connection count");
    // One check covers all the connections, so the three direct reads in each round stay in
    // bounds.
    if (c.need(3u * connections, "connections")) {
        for (std::uint32_t k = 0; k < connections; ++k) {
            const std::size_t at = c.position();
            Connection conn{song.bytes[at], song.bytes[at + 1], song.bytes[at + 2]};
            // Only the slot range is checked; repeated pairs are kept. If both ends are bad, the
            // source is the one reported.
            if (conn.source >= n || conn.destination >= n) {
                const bool badSource = conn.source >= n;
                c.failAt(at + (badSource ? 0 : 1),
                         "connection " + std::to_string(k) + (badSource ? " source" : " destination"),
                         "slot " + std::to_string(badSource ? conn.source : conn.destination) + " out of range 0.." +
                             std::to_string(n - 1));
                break;
            }
            song.connections.push_back(conn);
            c.skip(3, "connections");
        }
    }

    // Sized once before the loop, so the reference readDeviceBlock holds stays valid.
    song.blocks.resize(n);
    for (int slot = 0; slot < n && !c.failed(); ++slot) {
        if (slot == 0) {
            song.blocks[0].offset = c.position();
            readControlTrack(c, song);
            song.blocks[0].endOffset = c.position();
        } else {
            readDeviceBlock(c, song, slot, song.deviceTypes[slot]);
        }
    }
    if (c.failed()) {
        result.error = c.error();
        return result;
    }
    // Bytes after the last block are not an error; this offset tells where the song itself ends.
    song.endOffset = c.position();
    result.song = std::move(song);
    return result;
}

}  // namespace vexa::synth
