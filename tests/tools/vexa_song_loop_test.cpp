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
    return "device " + name +
           " unison\n"
           "  set unison=2 wave1=" +
           wave +
           " level1=200 transpose1=140 filterType=1 cutoff=90 resonance=30\n"
           "  set attack=10 decay=60 sustain=200 hold=40 release=60 spread=60 filterEnvAmount=128 lfoAmount=128\n"
           "  pattern p 8\n    0: " +
           note + "\n    6: ===\n  end\n  play p*4\nend\n";
}

// Two instruments, each through an effect; `bInto` says where the second one goes.
std::string twoInstruments(const std::string& bInto, int tempo = 200, int length = 32) {
    return "song\ntempo " + std::to_string(tempo) + "\nrowsPerBeat 4\nlength " + std::to_string(length) + "\n" +
           instrument("a", "2", "A-3") + instrument("b", "1", "C-4") +
           "device ra reverb\n  set dry=200 wet=90 room=210 damping=100 diffusion=128\nend\n"
           "device eb echo\n  set leftDry=200 rightDry=200 leftWet=100 rightWet=100 leftTime=20 rightTime=30 "
           "leftFeedback=100 rightFeedback=100\nend\n"
           "route a -> ra\nroute b -> " +
           bInto + "\nroute ra -> master\nroute eb -> master\n";
}

// The stream is a temporary, so the file is flushed and closed before the next statement starts
// the tool.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// The largest absolute sample value, or 0 when there are no samples.
double peak(const std::vector<float>& s) {
    double p = 0;
    for (float x : s) p = std::max(p, static_cast<double>(std::fabs(x)));
    return p;
}

TEST(VexaSongStems, EachInstrumentThroughItsOwnEffectsAddsUpToTheMix) {
    TempDir dir;
    writeText(dir.file("song.song"), twoInstruments("eb"));
    const RunResult r = runTool("vexa-song",
                                "render " + dir.file("song.song") + " --stems " + dir.file("stems") + " --format f32");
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
    // The line break straight after the device type shows that no "through" part follows: this
    // stem ends before the reverb.
    EXPECT_NE(r.output.find("01-a.wav: a (unison)\n"), std::string::npos) << r.output;
    // The mix written by -o and the one in the stems folder must be identical byte for byte.
    EXPECT_EQ(readBytes(dir.file("mix.wav")), readBytes(dir.file("stems/mix.wav")));
}

TEST(VexaSongPlay, PlaysOnTheNullOutputToTheEndWithoutASoundDevice) {
    TempDir dir;
    // Playing takes real time, so the song is short and its tempo high.
    writeText(dir.file("song.song"), twoInstruments("eb", 255, 20));
    // The environment settings have to stand before the program name, so the command line is built
    // by hand. The driver named there does not exist, which forces the null output on machines
    // with sound too.
    const RunResult r = runCommand(kSoundEnv + binDir() + "/vexa-song play " + dir.file("song.song") + " --from 3");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("playing on the null output"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("from row 3"), std::string::npos) << r.output;
    // 16 rows at 4 rows per beat are 4 full beats, so row 16 opens bar 2. The 8-row patterns have
    // just started again there, hence p+0 for both.
    EXPECT_NE(r.output.find("row 16/20  bar 2 beat 1  a p+0  b p+0"), std::string::npos) << r.output;
    // Rows count from 0, so a song of 20 rows ends at row 19.
    EXPECT_NE(r.output.find("end of the song at row 19"), std::string::npos) << r.output;
}

// ALSA with an empty configuration has no default device and would print its own lines
// ("ALSA lib pcm.c:...: Unknown PCM default") before the program's note.
TEST(VexaSongPlay, WithoutASoundDeviceOnlyTheProgramsOwnNoteIsPrinted) {
    TempDir dir;
    writeText(dir.file("song.song"), twoInstruments("eb", 255, 4));
    const RunResult r = runCommand(
        "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 SDL_AUDIODRIVER=alsa "
        "ALSA_CONFIG_PATH=/dev/null " +
        binDir() + "/vexa-song play " + dir.file("song.song"));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("ALSA lib"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.rfind("vexa-song: no sound device", 0), 0u) << r.output;
}

// Shell: waits until CONDITION holds, polling; the minute only bounds a hang.
std::string waitFor(const std::string& condition) {
    return "end=$(($(date +%s) + 60)); until " + condition +
           "; do [ $(date +%s) -lt $end ] || break; sleep 0.05; done; ";
}

// Runs `play` (a shell command: vexa-song play, run in DIR) in the background with its
// messages in the file out, and `edits` (shell, which may follow out with waitFor) beside it;
// gives the player's exit code and messages.
RunResult playWhile(const TempDir& dir, const std::string& play, const std::string& edits) {
    return runCommand("cd " + dir.file("") + " && { " + play + " 2>out & p=$!; " + edits +
                      "; wait $p; rc=$?; cat out; exit $rc; }");
}

// The player on the null output, stopped by `timeout` only when it hangs.
const std::string kPlayWatched = kSoundEnv + "timeout 90 " + binDir() + "/vexa-song play song.song --watch";

TEST(VexaSongPlay, AWatchedSourceWithAnErrorKeepsTheOldSongAndAGoodEditTakesOver) {
    TempDir dir;
    const std::string song = dir.file("song.song");
    // 15 s of song: each edit is made once the player has taken the one before.
    writeText(song, twoInstruments("eb", 255, 256));
    writeText(dir.file("edit.song"), twoInstruments("ra", 255, 256));
    const RunResult r = playWhile(dir, kPlayWatched,
                                  waitFor("grep -q 'playing song.song' out") +
                                      "printf 'song\\ntempo x\\n' > song.song; " +
                                      waitFor("grep -q 'song.song:2:7: ' out") + "cp edit.song song.song");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("song.song:2:7: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("reloaded song.song: the new song plays from row "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("end of the song at row 255"), std::string::npos) << r.output;
}

// 250 reverbs on rows of a second: a render ahead to a late row takes tens of seconds.
std::string heavySong(int length = 400) {
    std::string text = "song\ntempo 60\nrowsPerBeat 1\nlength " + std::to_string(length) + "\n";
    for (int i = 0; i < 250; ++i)
        text += "device r" + std::to_string(i) +
                " reverb\n  set dry=200 wet=90 room=210 damping=100 diffusion=128\nend\n";
    for (int i = 0; i < 250; ++i) text += "route r" + std::to_string(i) + " -> master\n";
    return text;
}

// Shell: whether the player that `timeout` (pid $p) runs catches signal `number` yet. A signal
// sent earlier would meet the default action, or, in timeout itself before it sets its own
// handlers, the shell's "ignore SIGINT" of a background job. (A kernel that lists no children
// in /proc is not asked.)
std::string catches(int number) {
    return "{ [ ! -e /proc/$p/task/$p/children ] || { c=$(cat /proc/$p/task/$p/children) && c=${c%% *} && "
           "read n < /proc/$c/comm && [ \"$n\" = vexa-song ] && m=$(sed -n 's/^SigCgt:[[:space:]]*//p' /proc/$c/status) && "
           "[ $(( 0x${m#${m%????}} >> " +
           std::to_string(number - 1) + " & 1 )) = 1 ]; }; } 2>/dev/null";
}

// Starts `vexa-song play ARGS` in DIR, waits until it catches `signal`, runs `then` (shell) once
// it has printed `ready` (or at once when `ready` is empty), sends `signal` 0.5 s later and
// prints the exit code and how long the program took to end, followed by what it printed.
RunResult playAndSignal(const TempDir& dir, const std::string& args, const std::string& ready, const std::string& then,
                        const char* signal, int signalNumber) {
    const std::string waitReady = ready.empty() ? "" : waitFor("grep -q '" + ready + "' out");
    return runCommand("cd " + dir.file("") + " && { " + kSoundEnv + "timeout 90 " + binDir() + "/vexa-song play " +
                      args + " 2>out & p=$!; " + waitFor(catches(signalNumber)) + waitReady +
                      (then.empty() ? "" : then + "; ") + "sleep 0.5; kill -" + signal +
                      " $p; s=$(date +%s%N); wait $p; rc=$?; "
                      "echo \"exit $rc after $(( ($(date +%s%N) - s) / 1000000 )) ms\"; cat out; }");
}

int stoppedAfterMs(const RunResult& r) {
    const std::size_t at = r.output.find(" after ");
    return at == std::string::npos ? -1 : std::atoi(r.output.c_str() + at + 7);
}

// Ctrl+C and SIGTERM end the player with 130 and 143 at any moment: while it plays, and while
// it renders ahead (to a late --from before the device opens, or to the row where a reloaded
// song takes over), which they do not wait for.
TEST(VexaSongPlay, SignalsEndItAt130And143AtOnceEvenWhileItRendersAhead) {
    TempDir dir;
    writeText(dir.file("heavy.song"), heavySong());
    writeText(dir.file("light.song"), twoInstruments("eb", 255, 256));
    const struct {
        const char* name;
        std::string args, ready, then;
        const char* signal;
        int exitCode;
    } cases[] = {
        {"playing", "light.song", "playing", "", "TERM", 143},
        {"rendering ahead to --from", "heavy.song --from 399", "", "", "INT", 130},
        {"rendering a reload on", "song.song --watch", "playing", "cp heavy.song song.song; sleep 1", "INT", 130},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(runCommand("cp " + dir.file("light.song") + " " + dir.file("song.song")).exitCode, 0);
        const RunResult r = playAndSignal(dir, c.args, c.ready, c.then, c.signal, c.exitCode - 128);
        EXPECT_EQ(r.output.rfind("exit " + std::to_string(c.exitCode) + " ", 0), 0u) << r.output;
        // The render ahead to row 399 takes some 50 s of processor time; the end of a program
        // that does not wait for it may still be slow on a busy machine.
        EXPECT_GE(stoppedAfterMs(r), 0) << r.output;
        EXPECT_LT(stoppedAfterMs(r), 20000) << r.output;
        const bool started = !c.ready.empty();
        EXPECT_EQ(r.output.find("playing") != std::string::npos, started) << r.output;
        EXPECT_EQ(r.output.find("stopped at row") != std::string::npos, started) << r.output;
    }
}

// A reload to a song that is over before the row where it would take over (one with no rows
// at all, or one shorter than the row playing) ends playing at that row, saying so; a song
// with no rows played as it is ends at once.
TEST(VexaSongPlay, AReloadThatIsOverBeforeItTakesOverEndsPlayingThere) {
    TempDir dir;
    writeText(dir.file("long.song"), twoInstruments("eb", 255, 256));
    for (const int rows : {0, 8}) {
        writeText(dir.file("edit.song"), twoInstruments("eb", 255, rows));
        ASSERT_EQ(runCommand("cp " + dir.file("long.song") + " " + dir.file("song.song")).exitCode, 0);
        const RunResult r = playWhile(dir, kPlayWatched,
                                      waitFor("grep -q 'playing song.song' out") + "sleep 1; cp edit.song song.song");
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find("the new song has " + std::to_string(rows) + " rows, over before row "),
                  std::string::npos)
            << r.output;
        const std::size_t end = r.output.find("end of the song at row ");
        ASSERT_NE(end, std::string::npos) << r.output;
        const std::size_t over = r.output.find("over before row ");
        ASSERT_NE(over, std::string::npos) << r.output;
        // The old song plays up to the row where the new one would take over, then ends.
        EXPECT_LT(std::atoi(r.output.c_str() + end + 23), std::atoi(r.output.c_str() + over + 16)) << r.output;
    }
    const RunResult r = runCommand(kSoundEnv + "timeout 90 " + binDir() + "/vexa-song play " + dir.file("edit.song") +
                                   " && sed 's/^length 8$/length 0/' " + dir.file("edit.song") + " > " +
                                   dir.file("empty.song") + " && " + kSoundEnv + "timeout 90 " + binDir() +
                                   "/vexa-song play " + dir.file("empty.song"));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("end of the song at row 7"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("end of the song: it has no rows"), std::string::npos) << r.output;
}

#if !VEXA_SANITIZED  // the sanitizers' shadow memory does not fit under an address-space limit
// A reload that fails in a way the compiler does not report (here memory running out under a
// limit on the address space, for a song of 250 reverbs) is shown, and the old song plays to
// its end.
TEST(VexaSongPlay, AReloadThatRunsOutOfMemoryKeepsTheOldSong) {
    TempDir dir;
    writeText(dir.file("song.song"), twoInstruments("eb", 255, 256));
    writeText(dir.file("big.song"), heavySong(64));
    const RunResult r = playWhile(dir,
                                  "(ulimit -v 100000; " + kSoundEnv + "MALLOC_ARENA_MAX=1 exec timeout 90 " + binDir() +
                                      "/vexa-song play song.song --watch)",
                                  waitFor("grep -q 'playing song.song' out") + "cp big.song song.song");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("vexa-song: cannot reload song.song: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("end of the song at row 255"), std::string::npos) << r.output;
}
#endif

TEST(VexaSongPlay, BadStartsAreRefused) {
    TempDir dir;
    writeText(dir.file("song.song"), twoInstruments("eb"));
    const struct {
        std::string arguments, message;
    } cases[] = {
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
