/*
 * Converts the extra bytes stored with sample-playing devices to and from structures, and
 * describes them as text. The parsers walk the bytes through an ExtraReader, whose failure sticks,
 * so a whole record can be read and checked once at its end. The builders write the same fields in
 * the same order, so a layout change must be made on both sides.
 */
#include "synth/devices/sample_extra.h"

#include "platform/samples/wave_format.h"

namespace vexa::synth {

namespace {

// Cursor over bytes it does not own. After one read past the end, later reads fail too: byte reads
// give an empty span and numbers give 0, so values count only once ok() has been checked.
class ExtraReader {
public:
    explicit ExtraReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    std::uint32_t u8() { return number(1); }
    std::uint32_t u32() { return number(4); }
    std::span<const std::uint8_t> bytes(std::size_t count) {
        // Compares with what is left because at_ + count could wrap for a huge count. at_ never
        // exceeds the size, so the subtraction cannot wrap.
        if (!ok_ || count > bytes_.size() - at_) {
            ok_ = false;
            return {};
        }
        auto s = bytes_.subspan(at_, count);
        at_ += count;
        return s;
    }

private:
    std::uint32_t number(int size) {
        auto s = bytes(size);
        std::uint32_t v = 0;
        // Lowest byte first: 44 AC 00 00 gives 0xAC44, or 44100. After a failed read the span is
        // empty and v stays 0.
        for (std::size_t i = 0; i < s.size(); ++i) v |= static_cast<std::uint32_t>(s[i]) << (8 * i);
        return v;
    }
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Pads a short format with zeros and cuts a long one, since the parsers take a fixed number of
// bytes here.
void putFormat(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> format) {
    for (std::size_t i = 0; i < platform::kWaveFormatBytes; ++i) out.push_back(i < format.size() ? format[i] : 0);
}

std::string rateText(std::span<const std::uint8_t> format) {
    return std::to_string(platform::parseWaveFormat(format).sampleRate) + " Hz";
}

}  // namespace

// The returned views point into extra, which must outlive them.
std::vector<KitSampleView> parseKitExtra(std::span<const std::uint8_t> extra) {
    std::vector<KitSampleView> samples;
    ExtraReader r(extra);
    const std::uint32_t count = r.u8();
    for (std::uint32_t k = 0; k < count; ++k) {
        KitSampleView s;
        s.kitSlot = static_cast<int>(r.u8());
        const std::uint32_t length = r.u32();
        s.decodedSamples = r.u32();
        s.waveFormat = r.bytes(platform::kWaveFormatBytes);
        s.data = r.bytes(length);
        // A truncated record ends the list but keeps the complete ones before it. Empty input
        // reads a count of 0 and gives no samples.
        if (!r.ok()) break;
        samples.push_back(s);
    }
    return samples;
}

std::optional<GranularSampleView> parseGranularExtra(std::span<const std::uint8_t> extra) {
    ExtraReader r(extra);
    GranularSampleView s;
    s.waveFormat = r.bytes(platform::kWaveFormatBytes);
    s.loopMode = static_cast<int>(r.u8());
    s.compressed = r.u8() != 0;
    // Only the compressed form stores a byte length; for raw data it follows from the sample
    // count, at two bytes each.
    if (s.compressed) {
        const std::uint32_t length = r.u32();
        s.decodedSamples = r.u32();
        s.data = r.bytes(length);
    } else {
        s.decodedSamples = r.u32();
        // The product is formed in 64 bits: in 32 bits a count of 0x80000000 would double to 0 and
        // pass as an empty sample.
        s.data = r.bytes(2ull * s.decodedSamples);
    }
    if (!r.ok()) return std::nullopt;
    return s;
}

std::optional<BankWaveRef> parseBankExtra(std::span<const std::uint8_t> extra) {
    ExtraReader r(extra);
    BankWaveRef ref;
    ref.flags = static_cast<std::uint8_t>(r.u8());
    ref.rootKey = static_cast<std::uint8_t>(r.u8());
    ref.offset = r.u32();
    ref.loopStart = r.u32();
    ref.loopEnd = r.u32();
    // The record takes 14 bytes: two single bytes and three 32-bit numbers. Shorter input gives no
    // result, and bytes after it are ignored.
    if (!r.ok()) return std::nullopt;
    return ref;
}

std::vector<std::uint8_t> kitExtra(const std::vector<KitSampleRecipe>& samples) {
    std::vector<std::uint8_t> out;
    out.push_back(static_cast<std::uint8_t>(samples.size()));
    for (const KitSampleRecipe& s : samples) {
        out.push_back(static_cast<std::uint8_t>(s.kitSlot));
        put32(out, static_cast<std::uint32_t>(s.data.size()));
        put32(out, s.decodedSamples);
        putFormat(out, s.waveFormat);
        out.insert(out.end(), s.data.begin(), s.data.end());
    }
    return out;
}

std::vector<std::uint8_t> granularGsmExtra(std::span<const std::uint8_t> waveFormat, int loopMode,
                                           std::span<const std::uint8_t> data, std::uint32_t decodedSamples) {
    std::vector<std::uint8_t> out;
    putFormat(out, waveFormat);
    out.push_back(static_cast<std::uint8_t>(loopMode));
    out.push_back(1);
    put32(out, static_cast<std::uint32_t>(data.size()));
    put32(out, decodedSamples);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<std::uint8_t> granularRawExtra(std::span<const std::uint8_t> waveFormat, int loopMode,
                                           std::span<const std::int16_t> samples) {
    std::vector<std::uint8_t> out;
    putFormat(out, waveFormat);
    out.push_back(static_cast<std::uint8_t>(loopMode));
    out.push_back(0);
    put32(out, static_cast<std::uint32_t>(samples.size()));
    for (std::int16_t v : samples) {
        // Converted to unsigned so that the shift works on the bit pattern: -2 becomes 0xFFFE,
        // written as FE FF.
        const auto u = static_cast<std::uint16_t>(v);
        out.push_back(static_cast<std::uint8_t>(u));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return out;
}

std::vector<std::uint8_t> bankExtra(const BankWaveRef& ref) {
    std::vector<std::uint8_t> out{ref.flags, ref.rootKey};
    put32(out, ref.offset);
    put32(out, ref.loopStart);
    put32(out, ref.loopEnd);
    return out;
}

// Other device types give no lines, nor does a type 21 or 23 record that fails to parse. The
// decoded counts are those stored in the record; no audio is decoded here.
std::vector<std::string> describeSamples(const Song& song, const DeviceBlock& block) {
    std::vector<std::string> lines;
    const auto extra = song.extra(block);
    if (block.type == 18) {
        for (const KitSampleView& s : parseKitExtra(extra))
            lines.push_back("kit slot " + std::to_string(s.kitSlot) + ": GSM 6.10, " + std::to_string(s.data.size()) +
                            " bytes, " + std::to_string(s.decodedSamples) + " samples decoded, " +
                            rateText(s.waveFormat));
    } else if (block.type == 21) {
        if (auto s = parseGranularExtra(extra))
            lines.push_back(std::string("sample: ") + (s->compressed ? "GSM 6.10, " : "raw 16-bit, ") +
                            std::to_string(s->data.size()) + " bytes, " + std::to_string(s->decodedSamples) +
                            " samples decoded, " + rateText(s->waveFormat) + ", loop mode " +
                            std::to_string(s->loopMode));
    } else if (block.type == 23) {
        // Flag bits 0 and 1 hold the loop mode and bit 2 the forward-only setting: flags 6 prints
        // loop mode 2, forwards only.
        if (auto r = parseBankExtra(extra))
            lines.push_back("sound bank wave at offset " + std::to_string(r->offset) + ", root key " +
                            std::to_string(r->rootKey) + ", loop " + std::to_string(r->loopStart) + ".." +
                            std::to_string(r->loopEnd) + ", loop mode " + std::to_string(r->flags & 3) +
                            ((r->flags & 4) ? ", forwards only" : ""));
    }
    return lines;
}

}  // namespace vexa::synth
