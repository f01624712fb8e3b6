// The sound bank file: reads at stored offsets, bounds, and where the bank is looked up.
#include <cstdlib>

#include "platform/soundbank/file_sound_bank.h"
#include "tests/samplers/sampler_fixture.h"

namespace vexa::synth::testing {
namespace {

using platform::FileSoundBank;

// The offset names the length field, not the first sample: 100 filler bytes put the four-byte
// length (600 for 300 samples) at offset 100 and the samples at 104.
TEST(FileSoundBank, ReadsTheWaveAtTheStoredOffset) {
    const auto path = tempPath("bank.dls");
    const auto wave = testTone(300);
    writeBytes(path, bankBytes(100, wave));
    std::vector<std::int16_t> samples;
    ASSERT_TRUE(FileSoundBank(path).readWave(100, samples));
    EXPECT_EQ(samples, wave);
    std::filesystem::remove(path);
}

TEST(FileSoundBank, ReadsOutsideTheFileFailWithNothing) {
    const auto path = tempPath("short.dls");
    const auto wave = testTone(50);
    auto bytes = bankBytes(20, wave, 0);  // 20 + 4 + 100 bytes, the wave ends the file
    writeBytes(path, bytes);
    struct Case {
        const char* name;
        std::uint32_t offset;
        std::uint32_t lengthField;  // 0: keep the stored one
        bool ok;
    };
    // The file is 124 bytes long: the length field sits at 20 and the 100 sample bytes at 24 to
    // 123. A length of 102 therefore runs one sample over, and an offset of 121 leaves only three
    // bytes for a four-byte length.
    const Case cases[] = {
        {"wave ending exactly at the end of the file", 20, 0, true},
        {"odd byte count reads the whole samples", 20, 99, true},
        {"length one sample past the end", 20, 102, false},
        {"huge length", 20, 0xFFFFFFFF, false},
        {"length field runs past the end", static_cast<std::uint32_t>(bytes.size()) - 3, 0, false},
        {"offset at the end of the file", static_cast<std::uint32_t>(bytes.size()), 0, false},
        {"offset far beyond the file", 0xFFFFFFF0u, 0, false},
    };
    for (const Case& c : cases) {
        auto b = bytes;
        // Patches the length low byte first, as bankBytes writes it. Cases with an offset near or
        // past the end must keep lengthField at 0, or this would index outside the copy.
        if (c.lengthField != 0)
            for (int i = 0; i < 4; ++i) b[c.offset + i] = static_cast<std::uint8_t>(c.lengthField >> (8 * i));
        writeBytes(path, b);
        // Starts with three stale samples, so a failed read has to clear the vector to pass.
        std::vector<std::int16_t> samples(3, 7);
        EXPECT_EQ(FileSoundBank(path).readWave(c.offset, samples), c.ok) << c.name;
        EXPECT_EQ(FileSoundBank(path).waveLength(c.offset).has_value(), c.ok) << c.name;
        if (c.ok) {
            // An odd length drops its last byte: 99 bytes give 49 samples.
            const std::size_t n = c.lengthField ? c.lengthField / 2 : wave.size();
            EXPECT_EQ(samples, std::vector<std::int16_t>(wave.begin(), wave.begin() + n)) << c.name;
            EXPECT_EQ(FileSoundBank(path).waveLength(c.offset), n) << c.name;
        } else {
            EXPECT_TRUE(samples.empty()) << c.name;
        }
    }
    std::vector<std::int16_t> samples;
    EXPECT_FALSE(FileSoundBank(tempPath("no-such-bank.dls")).readWave(0, samples));
    std::filesystem::remove(path);
}

TEST(SoundBankLookup, TheEnvironmentVariableIsTheOnlyCandidateWhenSet) {
    const auto path = tempPath("env.dls");
    writeBytes(path, bankBytes(0, testTone(10)));
    ::setenv("VEXA_SOUND_BANK", path.c_str(), 1);
    EXPECT_EQ(platform::soundBankCandidates(), std::vector<std::filesystem::path>{path});
    EXPECT_EQ(platform::findSoundBank(), path);
    ::setenv("VEXA_SOUND_BANK", tempPath("missing.dls").c_str(), 1);
    // A set variable that names a missing file yields nothing; the default places are not tried.
    EXPECT_EQ(platform::findSoundBank(), std::nullopt);
    ::unsetenv("VEXA_SOUND_BANK");
    // The default list shows only once the variable is unset, and the size is asserted before
    // list[2] is indexed.
    const auto list = platform::soundBankCandidates();
    ASSERT_GE(list.size(), 4u);
    EXPECT_EQ(list.front(), platform::executableDirectory() / "gm.dls");
    EXPECT_EQ(list.back(), std::filesystem::path("/usr/share/sounds/vexa/gm.dls"));
    EXPECT_EQ(list[2], std::filesystem::path(VEXA_SOURCE_DIR) / "data" / "gm.dls");
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace vexa::synth::testing
