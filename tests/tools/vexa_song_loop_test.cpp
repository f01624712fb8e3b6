// The composer's loop: stems of a song, and playing it live while its source changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "tool_runner.h"
#include "wav_file.h"

namespace vexa::testing {
namespace {

// SDL's audio start-up leaves allocations in the system's D-Bus library that the program
// cannot free: as for the window tests, leak checks stay off for the programs that open it.
const std::string kSoundEnv = "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 SDL_AUDIODRIVER=none-such ";

std::string instrument(const std::string& name, const std::string& wave, const std::string& note) {
    return "device " + name + " unison\n"
           "  set unison=2 wave1=" + wave + " level1=200 transpose1=140 filterType=1 cutoff=90 resonance=30\n"
           "  set attack=10 decay=60 sustain=200 hold=40 release=60 spread=60 filterEnvAmount=128 lfoAmount=128\n"
           "  pattern p 8\n    0: " + note + "\n    6: ===\n  end\n  play p*4\nend\n";
}

// Two instruments, each through an effect; `bInto` says where the second one goes.
std::string twoInstruments(const std::string& bInto, int tempo = 200, int length = 32) {
    return "song\ntempo " + std::to_string(tempo) + "\nrowsPerBeat 4\nlength " + std::to_string(length) + "\n" +
           instrument("a", "2", "A-3") + instrument("b", "1", "C-4") +
           "device ra reverb\n  set dry=200 wet=90 room=210 damping=100 diffusion=128\nend\n"
           "device eb echo\n  set leftDry=200 rightDry=200 leftWet=100 rightWet=100 leftTime=20 rightTime=30 "
           "leftFeedback=100 rightFeedback=100\nend\n"
           "route a -> ra\nroute b -> " + bInto + "\nroute ra -> master\nroute eb -> master\n";
}

void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

double peak(const std::vector<float>& s) {
    double p = 0;
    for (float x : s) p = std::max(p, static_cast<double>(std::fabs(x)));
    return p;
}

TEST(VexaSongStems, EachInstrumentThroughItsOwnEffectsAddsUpToTheMix) {
    TempDir dir;
    writeText(dir.file("song.song"), twoInstruments("eb"));
    const RunResult r = runTool("vexa-song", "render " + dir.file("song.song") + " --stems " + dir.file("stems") + " --format f32");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("01-a.wav: a (unison) through ra"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("no effect is shared"), std::string::npos) << r.output;
    const Wav mix = readWav(dir.file("stems/mix.wav"));
    const Wav a = readWav(dir.file("stems/01-a.wav"));
    const Wav b = readWav(dir.file("stems/02-b.wav"));
    ASSERT_EQ(a.samples.size(), mix.samples.size());
    ASSERT_EQ(b.samples.size(), mix.samples.size());
    EXPECT_GT(peak(a.samples), 0.01);
    EXPECT_GT(peak(b.samples), 0.01);
    double worst = 0;
    for (std::size_t i = 0; i < mix.samples.size(); ++i)
        worst = std::max(worst, std::fabs(static_cast<double>(a.samples[i]) + b.samples[i] - mix.samples[i]));
    EXPECT_LT(worst, 1e-5);
}

TEST(VexaSongStems, AStemEndsWhereItMeetsAnotherInstrument) {
    TempDir dir;
    writeText(dir.file("song.song"), twoInstruments("ra"));
    const RunResult r = runTool("vexa-song", "render " + dir.file("song.song") + " --stems " + dir.file("stems") +
                                                 " -o " + dir.file("mix.wav"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("shared effects, in no stem (each stem ends where it enters them): ra"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("01-a.wav: a (unison)\n"), std::string::npos) << r.output;
    EXPECT_EQ(readBytes(dir.file("mix.wav")), readBytes(dir.file("stems/mix.wav")));
}

TEST(VexaSongPlay, PlaysOnTheNullOutputToTheEndWithoutASoundDevice) {
    TempDir dir;
    writeText(dir.file("song.song"), twoInstruments("eb", 255, 20));
    const RunResult r = runCommand(kSoundEnv + binDir() + "/vexa-song play " + dir.file("song.song") + " --from 3");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("playing on the null output"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("from row 3"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("row 16/20  bar 2 beat 1  a p+0  b p+0"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("end of the song at row 19"), std::string::npos) << r.output;
}

// ALSA with an empty configuration has no default device and would print its own lines
// ("ALSA lib pcm.c:...: Unknown PCM default") before the program's note.
TEST(VexaSongPlay, WithoutASoundDeviceOnlyTheProgramsOwnNoteIsPrinted) {
    TempDir dir;
    writeText(dir.file("song.song"), twoInstruments("eb", 255, 4));
    const RunResult r = runCommand("ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 SDL_AUDIODRIVER=alsa "
                                   "ALSA_CONFIG_PATH=/dev/null " +
                                   binDir() + "/vexa-song play " + dir.file("song.song"));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("ALSA lib"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.rfind("vexa-song: no sound device", 0), 0u) << r.output;
}

TEST(VexaSongPlay, AWatchedSourceWithAnErrorKeepsTheOldSongAndAGoodEditTakesOver) {
    TempDir dir;
    const std::string song = dir.file("song.song");
    writeText(song, twoInstruments("eb", 255, 64));
    writeText(dir.file("edit.song"), twoInstruments("ra", 255, 64));
    const RunResult r = runCommand("{ cd " + dir.file("") + "; (sleep 0.8; printf 'song\\ntempo x\\n' > song.song; sleep 0.8; "
                                   "cp edit.song song.song) & " + kSoundEnv + binDir() +
                                   "/vexa-song play song.song --watch; wait; }");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("song.song:2:7: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("reloaded song.song: the new song plays from row "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("end of the song at row 63"), std::string::npos) << r.output;
}

TEST(VexaSongPlay, BadStartsAreRefused) {
    TempDir dir;
    writeText(dir.file("song.song"), twoInstruments("eb"));
    const struct { std::string arguments, message; } cases[] = {
        {"play --watch", "--watch needs a SONG file"},
        {"play " + dir.file("song.song") + " --from 32", "is past the song's end (32 rows)"},
        {"play " + dir.file("song.song") + " --from-seconds 1e9", "--from-seconds is past the song's end"},
        // Past what a frame count holds, and not numbers at all: never a start at row 0.
        {"play " + dir.file("song.song") + " --from-seconds 1e300", "--from-seconds is past the song's end"},
        {"play " + dir.file("song.song") + " --from 99999999999999999999999", "is past the song's end (32 rows)"},
        {"play " + dir.file("song.song") + " --from-seconds nan", "'nan' is not a finite number of seconds from 0 on"},
        {"play " + dir.file("song.song") + " --from -1", "'-1' is not a row number from 0 on"},
        {"play " + dir.file("song.song") + " --from 1 --from-seconds 1", "excludes"},
    };
    for (const auto& c : cases) {
        const RunResult r = runTool("vexa-song", c.arguments);
        EXPECT_EQ(r.exitCode, 2) << c.arguments << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.arguments << "\n" << r.output;
    }
}

}  // namespace
}  // namespace vexa::testing
