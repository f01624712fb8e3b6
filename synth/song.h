#pragma once
// The song blob as the reader found it: song-level values, the routing, the control track
// and, per slot, where its block lies. The song keeps its own copy of the bytes, so every
// offset stays valid for as long as the song lives.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/samples/sample_services.h"  // platform::kMaxDecodedSamples

namespace vexa::synth {

struct Connection {
    std::uint8_t source = 0;
    std::uint8_t destination = 0;
    std::uint8_t amount = 0;  // gain amount / 255
};

struct ControlTrack {
    std::vector<std::uint8_t> masterVolume;  // 0xFF: no change
    std::vector<std::uint8_t> rowsPerBeat;
    std::vector<std::uint8_t> tempo;
    std::size_t rows() const { return masterVolume.size(); }
};

// One sample stored in the extra data of a sample kit (type 18) or a granular sampler (type 21).
struct StoredSample {
    int kitSlot = 0;                 // type 18: 0..9; type 21: 0
    bool compressed = true;          // GSM 6.10; type 21 may also store raw 16-bit samples
    std::uint32_t encodedBytes = 0;  // compressed length, or 2n for raw samples
    std::uint32_t decodedSamples = 0;
    std::size_t formatOffset = 0;  // the 20-byte wave format header
    std::size_t dataOffset = 0;
};

struct DeviceBlock {
    int type = 0;
    int rangeStart = 0;
    int rangeEnd = 0;
    int rowCount = 0;             // C
    int voiceColumns = 0;         // D
    int recordSize = 0;           // R
    std::size_t offset = 0;       // the 7-byte header
    std::size_t extraOffset = 0;  // types 18, 21, 23
    std::size_t extraSize = 0;
    std::size_t rowsOffset = 0;  // C x R bytes, column by column
    std::size_t endOffset = 0;
    std::vector<StoredSample> samples;
    int loopMode = 0;  // type 21: the loop mode byte; type 23: the flags byte
};

struct Song {
    std::vector<std::uint8_t> bytes;
    int tempo = 0;
    int rowsPerBeat = 0;
    std::uint32_t songLength = 0;
    int deviceCount = 0;
    std::vector<std::uint8_t> deviceTypes;
    std::vector<std::uint8_t> processingOrder;  // N entries; the last is not used
    std::vector<Connection> connections;
    ControlTrack control;
    std::vector<DeviceBlock> blocks;  // one per slot; slot 0 holds the control track's offsets
    std::size_t endOffset = 0;        // first byte after the last block

    // Bytes of a block's column data, or of its extra data.
    std::span<const std::uint8_t> rows(const DeviceBlock& b) const {
        return {bytes.data() + b.rowsOffset, static_cast<std::size_t>(b.rowCount) * b.recordSize};
    }
    std::span<const std::uint8_t> extra(const DeviceBlock& b) const {
        return {bytes.data() + b.extraOffset, b.extraSize};
    }
    std::span<const std::uint8_t> at(std::size_t offset, std::size_t size) const {
        return {bytes.data() + offset, size};
    }
};

struct SongError {
    std::size_t offset = 0;
    std::string field;
    std::string message;
    std::string describe() const;  // "offset 123 (field): message"
};

// Budgets that keep a small hostile file from exhausting memory; the reader checks them
// before anything is allocated for them, and rejects a song that passes one.
// The largest decoded sample length, platform::kMaxDecodedSamples, lives with the sample
// services, whose decoders and banks keep to it too; all stored samples of one song together,
// platform::kMaxSongDecodedSamples, lives there too (the GSM encoder reads no more).
// A song blob: 64 MiB, room for a raw sample of the largest length (the presentation's song
// is 148 kB). The song compiler stops before producing a larger one, and the tools read no
// larger input.
constexpr std::size_t kMaxSongBytes = std::size_t{64} << 20;
// Song source: three times a blob, room for the decompiled source of any blob the reader
// accepts (at most 2.7 characters a byte of it, and a few hundred per device), so that the
// round trip holds for every one.
constexpr std::size_t kMaxSourceBytes = 3 * kMaxSongBytes;

struct SongReadResult {
    std::optional<Song> song;
    SongError error;
    explicit operator bool() const { return song.has_value(); }
};

// Reads and validates a blob. Every well-formed song is accepted; a malformed one is
// rejected with the byte offset and the field where reading failed. Never reads out of bounds.
SongReadResult readSong(std::span<const std::uint8_t> blob);

}  // namespace vexa::synth
