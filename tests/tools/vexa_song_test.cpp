/*
 * Runs the vexa-song program as a child process and checks its exit codes, its messages and the
 * files it writes. The tests build small songs in memory or as source text, write them into a
 * temporary folder and pass their paths on the command line; one test also renders the same blob
 * in this process, to compare sample by sample. The exit codes follow one scheme: 0 for success, 2
 * for input or arguments that are refused, 1 for an output that cannot be written. Messages are
 * searched in stdout and stderr together, since the runner merges the two.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "audio/sample_conversion.h"
#include "synth/offline_render.h"
#include "synth/song.h"
#include "synth/song_builder.h"
#include "synth/song_renderer.h"
#include "tool_runner.h"
#include "wav_file.h"

namespace vexa::testing {
namespace {

using synth::DeviceRecipe;
using synth::SongBuilder;

// A song whose only sound is a device the lead's tests can rely on even before the other
// devices exist: none. It exercises timing, formats and errors; the device tests cover sound.
std::vector<std::uint8_t> timingSong(std::uint32_t rows) {
    SongBuilder b;
    // At 103 beats a minute and 4 rows a beat, a row is 44100 * 60 / (103 * 4) = 6422.3 samples,
    // cut to 6422. The frame counts expected below are multiples of that number, so a change of
    // tempo here has to be carried into them. The control row repeats the 4 and the 103 and sets
    // the volume of 200 that the 16-bit comparison uses.
    b.tempo(103, 4).length(rows).control({{200, 4, 103}});
    DeviceRecipe reverb;
    reverb.type = 22;
    reverb.rows = {{128, 0, 0, 0, 0}};
    // The first device added gets slot 1, which is why the info test looks for "1 -> 0" and "s1 ->
    // s0".
    const int slot = b.add(reverb);
    b.connect(slot, 0);
    return b.build();
}

// The 44-byte header of a 16-bit PCM WAV file at 8 kHz, its data left to the caller.
std::vector<std::uint8_t> wideWavHeader(std::uint32_t channels, std::uint32_t frames) {
    std::vector<std::uint8_t> h;
    h.reserve(44);
    // Copies exactly four characters and no terminating zero, so each tag must be four long: "fmt
    // " needs its trailing space.
    const auto text = [&](const char* s) { h.insert(h.end(), s, s + 4); };
    // Appends the low `bytes` bytes of v, lowest first, as RIFF wants: le(8000, 4) gives 40 1F 00
    // 00.
    const auto le = [&](std::uint32_t v, int bytes) {
        for (int k = 0; k < bytes; ++k) h.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    };
    // Two bytes a sample, computed in 32 bits: 300000 frames of 255 channels give 153000000, which
    // fits.
    const std::uint32_t data = frames * channels * 2;
    // The RIFF size leaves out its own tag and size field, so it is the 44 header bytes less 8,
    // plus the data. The fmt chunk is 16 bytes long and its format tag 1 means plain PCM.
    text("RIFF"), le(36 + data, 4), text("WAVE"), text("fmt "), le(16, 4), le(1, 2), le(channels, 2);
    le(8000, 4), le(8000 * channels * 2, 4), le(channels * 2, 2), le(16, 2), text("data"), le(data, 4);
    return h;
}

TEST(VexaSong, RendersTheSongLengthInRowsByDefault) {
    TempDir dir;
    writeBytes(dir.file("song.bin"), timingSong(3));
    const RunResult r = runTool("vexa-song", "render " + dir.file("song.bin") + " -o " + dir.file("out.wav"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const Wav wav = readWav(dir.file("out.wav"));
    // No length option is given, so the rows decide: 3 * 6422 = 19266 frames. The format checked
    // below is likewise the default, 16-bit.
    EXPECT_EQ(wav.info.frames, 3 * 6422);
    EXPECT_EQ(wav.info.channels, 2);
    EXPECT_EQ(wav.info.samplerate, 44100);
    EXPECT_EQ(wav.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
}

TEST(VexaSong, LengthOptions) {
    TempDir dir;
    writeBytes(dir.file("song.bin"), timingSong(3));
    struct Case {
        std::string options;
        sf_count_t frames;
    };
    // Half a second at 44100 Hz is 22050 frames. Zero frames must still give a WAV file that can
    // be read, and a block of one frame must not change the length. The cases share one output
    // name, so each run after the first also has to replace an existing file.
    const Case cases[] = {{"--frames 1000", 1000},
                          {"--seconds 0.5", 22050},
                          {"--frames 0", 0},
                          {"--frames 7 --block 1", 7}};
    for (const Case& c : cases) {
        const RunResult r = runTool("vexa-song",
                                    "render " + dir.file("song.bin") + " -o " + dir.file("out.wav") + " " + c.options);
        ASSERT_EQ(r.exitCode, 0) << c.options << ": " << r.output;
        EXPECT_EQ(readWav(dir.file("out.wav")).info.frames, c.frames) << c.options;
    }
}

TEST(VexaSong, Float32MatchesTheRendererAndS16AppliesTheMasterVolume) {
    TempDir dir;
    const auto blob = timingSong(2);
    writeBytes(dir.file("song.bin"), blob);
    ASSERT_EQ(
        runTool("vexa-song", "render " + dir.file("song.bin") + " -o " + dir.file("f.wav") + " --format f32").exitCode,
        0);
    ASSERT_EQ(runTool("vexa-song", "render " + dir.file("song.bin") + " -o " + dir.file("s.wav")).exitCode, 0);
    const Wav f = readWav(dir.file("f.wav"));
    const Wav s = readWav(dir.file("s.wav"));
    EXPECT_EQ(f.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);

    // Renders the same blob in this process as the reference. The song is dereferenced without a
    // check, so the blob has to be one that readSong accepts.
    synth::SongRenderer renderer(std::move(*synth::readSong(blob).song));
    const std::vector<float> expected = synth::renderFrames(renderer, 2 * 6422);
    // The sizes are compared first, and fatally, because the loop indexes all three arrays by the
    // length of the expected one.
    ASSERT_EQ(f.samples.size(), expected.size());
    ASSERT_EQ(s.pcm.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Exact equality, with no tolerance: the float file must hold the renderer's values
        // unscaled, while the 16-bit file has the volume applied in the conversion.
        ASSERT_EQ(f.samples[i], expected[i]) << i;
        ASSERT_EQ(s.pcm[i], audio::toPcm16(expected[i], 200)) << i;  // the control track sets volume 200
    }
}

TEST(VexaSong, RenderingIsDeterministicAndReadsStandardInput) {
    TempDir dir;
    writeBytes(dir.file("song.bin"), timingSong(2));
    ASSERT_EQ(runTool("vexa-song", "render " + dir.file("song.bin") + " -o " + dir.file("a.wav")).exitCode, 0);
    // The song name "-" stands for standard input, which runTool redirects from the file.
    ASSERT_EQ(runTool("vexa-song", "render - -o " + dir.file("b.wav"), dir.file("song.bin")).exitCode, 0);
    EXPECT_EQ(readBytes(dir.file("a.wav")), readBytes(dir.file("b.wav")));
    // Float files too, a second apart: nothing in them records the time of writing.
    ASSERT_EQ(runTool("vexa-song", "render " + dir.file("song.bin") + " --format f32 -o " + dir.file("c.wav")).exitCode,
              0);
    // Longer than a second, so that a time stamp in whole seconds would differ between the two
    // files.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ASSERT_EQ(runTool("vexa-song", "render " + dir.file("song.bin") + " --format f32 -o " + dir.file("d.wav")).exitCode,
              0);
    EXPECT_EQ(readBytes(dir.file("c.wav")), readBytes(dir.file("d.wav")));
}

TEST(VexaSong, BadInputExitsWithTwoAndLeavesNoOutput) {
    TempDir dir;
    auto blob = timingSong(2);
    // Cut before the next line patches the blob, so this file is wrong only in its length and the
    // other only in one byte.
    writeBytes(dir.file("truncated.bin"), {blob.begin(), blob.begin() + 20});
    blob[11] = 7;
    writeBytes(dir.file("slot0.bin"), blob);
    writeBytes(dir.file("good.bin"), timingSong(1));
    // At 6422 frames a row this comes to about 2.8e13 frames, more than 32 bits hold and far past
    // the render limit.
    writeBytes(dir.file("endless.bin"), timingSong(0xFFFFFFFF));  // 4e9 rows: over 300 years
    writeBytes(dir.file("keep.wav"), {1, 2, 3});
    const std::string effectSong = "song\ndevice room reverb\nend\n";
    writeBytes(dir.file("room.song"), {effectSong.begin(), effectSong.end()});
    const std::string turtle = "<urn:a> <urn:b> \"c\" .\n";  // Turtle, but no preset of ours
    writeBytes(dir.file("other.ttl"), {turtle.begin(), turtle.end()});
    // Nested lists that a recursive reader would follow off the end of its stack.
    const std::string deep = "<urn:a> <urn:b> " + std::string(40000, '(') + std::string(40000, ')') + " .\n";
    writeBytes(dir.file("deep.ttl"), {deep.begin(), deep.end()});
    // The statement is 22 characters long with its newline, so the zero byte sits at offset 22,
    // the number the message must give.
    const std::string zero = turtle + '\0' + "garbage";  // read as a C string, it would be the one statement
    writeBytes(dir.file("zero.ttl"), {zero.begin(), zero.end()});
    // resize_file needs an existing file, so the comma expression first writes an empty one and
    // then yields its path.
    std::filesystem::resize_file((writeBytes(dir.file("huge.bin"), {}), dir.file("huge.bin")), 3ull << 30);  // sparse
    writeBytes(dir.file("wide.wav"), wideWavHeader(255, 300000));  // 76.5 M samples to decode for 0.3 M kept
    // Extends the file to the size its header announces, 153000044 bytes, so that it is refused
    // for its sample count and not for missing data.
    std::filesystem::resize_file(dir.file("wide.wav"), 44 + 300000ull * 255 * 2);
    struct Case {
        std::string arguments;
        std::string message;
    };
    // Most cases name keep.wav as the output, so every one of those refusals is also a chance to
    // damage it. The frame limit is a day of sound, 86400 * 44100 = 3810240000, and 3810240001 is
    // the first count past it.
    const Case cases[] = {
        {"render " + dir.file("truncated.bin") + " -o " + dir.file("keep.wav"), "offset"},
        {"render " + dir.file("slot0.bin") + " -o " + dir.file("keep.wav"), "slot 0"},
        {"render " + dir.file("missing.bin") + " -o " + dir.file("keep.wav"), "cannot open"},
        {"render " + dir.file("good.bin") + " -o " + dir.file("keep.wav") + " --format wav", "--format"},
        {"render " + dir.file("good.bin") + " -o " + dir.file("keep.wav") + " --block 0",
         "--block: '0' is not from 1 to 44100"},
        {"render " + dir.file("good.bin") + " -o " + dir.file("keep.wav") + " --block 1e3",
         "--block: '1e3' is not a number"},
        {"render " + dir.file("good.bin") + " -o " + dir.file("keep.wav") + " --threads 0x2",
         "--threads: '0x2' is not a number"},
        {"render " + dir.file("good.bin") + " -o " + dir.file("keep.wav") + " --threads +2",
         "--threads: '+2' is not a number"},
        {"from-midi " + dir.file("missing.mid") + " --rows-per-beat 010.0 -o " + dir.file("keep.wav"),
         "--rows-per-beat: '010.0' is not a number"},
        {"render " + dir.file("good.bin") + " -o " + dir.file("keep.wav") + " --frames 5 --seconds 1", "excludes"},
        {"render " + dir.file("good.bin"), "--output"},
        {"render " + dir.file("good.bin") + " -o " + dir.file("keep.wav") + " --seconds nan", "not a finite number"},
        {"render " + dir.file("good.bin") + " -o " + dir.file("keep.wav") + " --seconds -1", "not a finite number"},
        {"render " + dir.file("good.bin") + " -o " + dir.file("keep.wav") + " --seconds 1e15",
         "the limit is 3810240000 frames (86400 s)"},
        {"render " + dir.file("good.bin") + " -o " + dir.file("keep.wav") + " --frames 99999999999999999999",
         "the limit is"},
        {"render " + dir.file("good.bin") + " -o " + dir.file("keep.wav") + " --frames 3810240001", "the limit is"},
        {"render " + dir.file("good.bin") + " -o " + dir.file("keep.wav") + " --frames -5", "not a whole number"},
        {"render " + dir.file("endless.bin") + " -o " + dir.file("keep.wav"), "the limit is"},
        {"info " + dir.file("truncated.bin"), "offset"},
        {"info " + dir.file("huge.bin"), "is larger than 192 MiB, the limit for song source (a blob: 64 MiB)"},
        {"gsm-encode " + dir.file("good.bin") + " -o " + dir.file("keep.wav"), "good.bin"},
        {"gsm-encode " + dir.file("wide.wav") + " -o " + dir.file("keep.wav"),
         "300000 frames of 255 channels decode to 76500000 samples, more than 67108864, the limit for one song's samples"},
        {"play --slot pad", "--slot requires --midi-in"},
        {"play " + dir.file("room.song") + " --midi-in --slot nobody", "no device slot 'nobody'"},
        {"play " + dir.file("room.song") + " --midi-in --slot room", "'room' is an effect, not an instrument"},
        {"from-midi " + dir.file("missing.mid") + " -o " + dir.file("keep.wav"), "cannot open"},
        {"from-midi " + dir.file("good.bin") + " -o " + dir.file("keep.wav"), "not a Standard MIDI File"},
        {"preset " + dir.file("room.song") + " --slot nobody -o " + dir.file("x.lv2"), "no device slot 'nobody'"},
        {"preset --read " + dir.file("good.bin"), "(not valid Turtle)"},
        {"preset --read " + dir.file("other.ttl"), "no device block"},
        {"preset --read " + dir.file("deep.ttl"), "deep.ttl: lists or blank nodes nested more than 64 deep"},
        {"preset --read " + dir.file("zero.ttl"), "zero.ttl: a zero byte at offset 22 (not valid Turtle)"},
        {"frobnicate", "frobnicate"},
    };
    for (const Case& c : cases) {
        const RunResult r = runTool("vexa-song", c.arguments);
        EXPECT_EQ(r.exitCode, 2) << c.arguments << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.arguments << ": " << r.output;
        // Exactly one line in all: no usage text after the error, and no progress line before it.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
    // The old file of the output's name is untouched and no temporary file is left.
    EXPECT_EQ(readBytes(dir.file("keep.wav")), (std::vector<std::uint8_t>{1, 2, 3}));
    // The eleven files written above, keep.wav included. A twelfth would be a leftover temporary
    // file or the x.lv2 of the refused preset.
    EXPECT_EQ(dir.entries().size(), 11u);
}

// Five bank granular devices over one 16 Mi-sample wave would hold five copies of it: the
// song is refused, naming the budget, before any wave is read.
TEST(VexaSong, BankWavesPastTheSampleBudgetAreRefused) {
    TempDir dir;
    // The length is stored lowest byte first: 2 * 2^24 = 2^25 bytes, or 16777216 samples of 16
    // bits.
    std::vector<std::uint8_t> bank = {0, 0, 0, 2};  // 2^25 bytes of samples follow
    writeBytes(dir.file("bank.dls"), bank);
    std::filesystem::resize_file(dir.file("bank.dls"), 4 + (1u << 25));
    std::string source = "song\n";
    // Five is the smallest count that is refused: four copies make 67108864 samples, exactly the
    // limit, and five make 83886080.
    for (int k = 0; k < 5; ++k)
        source += "device g" + std::to_string(k) +
                  " bankGranular\n  extra 003c00000000000000000a000000\n  set C-4\nend\n";
    writeBytes(dir.file("bank.song"), {source.begin(), source.end()});
    ::setenv("VEXA_SOUND_BANK", dir.file("bank.dls").c_str(), 1);
    // The program inherits VEXA_SOUND_BANK from this process. It is unset before the checks, so a
    // failing one cannot leave it set for later tests. Asking for only 10 frames does not help the
    // song: the budget counts its waves, not the length rendered.
    const RunResult r = runTool("vexa-song",
                                "render " + dir.file("bank.song") + " --frames 10 -o " + dir.file("out.wav"));
    ::unsetenv("VEXA_SOUND_BANK");
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find(
                  "read from the sound bank by 5 bank granular devices, each its own copy), more than 67108864 "
                  "(128 MiB), the limit for one song"),
              std::string::npos)
        << r.output;
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.wav")));
}

// A crafted file name or source line cannot send escape sequences to the terminal.
TEST(VexaSong, MessagesShowControlCharactersEscaped) {
    TempDir dir;
    const std::string source = "song\ndevice p unison\n  set un\x1b[2J\v\fis\xC3\xA9=3\nend\n";
    writeBytes(dir.file("song.txt"), {source.begin(), source.end()});
    writeBytes(dir.file("song.bin"), timingSong(1));
    // The single quotes are for the shell, which would otherwise take the bracket as the start of
    // a file name pattern.
    const std::string crafted = "'" + dir.file("\x1b[2J\v\f") + "'";
    ASSERT_EQ(
        runTool("vexa-song", "render " + dir.file("song.bin") + " --frames 700 -o " + dir.file("in.wav")).exitCode, 0);
    struct Case {
        std::string command;
        int exitCode;
        std::string shown;
    };
    // The doubled backslashes make the expected text the visible escape, a backslash followed by
    // x1B, and not the byte itself. The first case fails because the source names no known
    // parameter, and its message quotes that name.
    const Case cases[] = {
        {"compile " + dir.file("song.txt") + " -o " + dir.file("out.bin"), 2,
         "'un\\x1B[2J\\x0B\\x0Cis\xC3\xA9'"},  // UTF-8 stays
        // Lines that name an output file: the progress of a render, the summary of an encoding.
        {"render " + dir.file("song.bin") + " -o " + crafted, 0, "rendering " + dir.file("\\x1B[2J\\x0B\\x0C")},
        {"gsm-encode " + dir.file("in.wav") + " -o " + crafted, 0, "wrote " + dir.file("\\x1B[2J\\x0B\\x0C")},
    };
    for (const Case& c : cases) {
        const RunResult r = runTool("vexa-song", c.command);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.command << "\n" << r.output;
        EXPECT_NE(r.output.find(c.shown), std::string::npos) << r.output;
        // Searched for in the whole output, so a raw control byte fails the test even where the
        // escaped form is printed as well.
        for (char control : {'\x1b', '\v', '\f'}) EXPECT_EQ(r.output.find(control), std::string::npos) << r.output;
    }
}

TEST(VexaSong, UnwritableOutputIsARuntimeFailure) {
    TempDir dir;
    writeBytes(dir.file("song.bin"), timingSong(1));
    const RunResult r = runTool("vexa-song",
                                "render " + dir.file("song.bin") + " -o " + dir.file("no/such/dir/out.wav"));
    // The song is good and only the folder is missing, so this is 1 and not the 2 of refused
    // input.
    EXPECT_EQ(r.exitCode, 1) << r.output;
}

TEST(VexaSong, InfoDescribesTheSong) {
    TempDir dir;
    writeBytes(dir.file("song.bin"), timingSong(960));
    const RunResult r = runTool("vexa-song", "info " + dir.file("song.bin") + " --dot " + dir.file("g.dot"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // 960 rows of 6422 samples are 6165120 frames.
    for (const char* text :
         {"103 bpm", "samples per row  6422", "960 rows (6165120 frames", "type 22  reverb", "1 -> 0"})
        EXPECT_NE(r.output.find(text), std::string::npos) << text << "\n" << r.output;
    const auto dot = readBytes(dir.file("g.dot"));
    EXPECT_NE(std::string(dot.begin(), dot.end()).find("s1 -> s0"), std::string::npos);
}

TEST(VexaSong, GsmEncodeWritesTheWaveFormatHeaderAndWholeBlocks) {
    TempDir dir;
    writeBytes(dir.file("song.bin"), timingSong(1));
    ASSERT_EQ(
        runTool("vexa-song", "render " + dir.file("song.bin") + " -o " + dir.file("in.wav") + " --frames 700").exitCode,
        0);
    const RunResult r = runTool("vexa-song", "gsm-encode " + dir.file("in.wav") + " -o " + dir.file("out.gsm"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto bytes = readBytes(dir.file("out.gsm"));
    // The header takes 20 bytes and each block of 320 samples 65, so the file has 215. The input
    // is stereo, but its 700 frames count as 700 samples: 1400 would need five blocks.
    ASSERT_EQ(bytes.size(), 20u + 3 * 65);      // 700 samples: three blocks of 320
    EXPECT_EQ(bytes[0] | (bytes[1] << 8), 49);  // GSM 6.10
    // The last block is filled up, so decoding gives 3 * 320 = 960 samples, more than the 700 put
    // in.
    EXPECT_NE(r.output.find("960 decoded"), std::string::npos) << r.output;
}

TEST(VexaSong, HelpIsAvailableForEveryCommand) {
    // The empty name asks for the help of the program itself.
    for (const char* command : {"", "render", "info", "gsm-encode", "from-midi", "preset"}) {
        const RunResult r = runTool("vexa-song", std::string(command) + " --help");
        EXPECT_EQ(r.exitCode, 0) << command;
        EXPECT_NE(r.output.find("Usage"), std::string::npos) << command;
    }
}

}  // namespace
}  // namespace vexa::testing
