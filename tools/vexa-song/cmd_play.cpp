// vexa-song play: the song through the sound device, with the row, the bar and the patterns
// shown as they are heard; with --watch, a source that changes is compiled again and the new
// song takes over at the row being played, while a source that cannot be reloaded (an error,
// or any other failure) keeps the old one.
//
// SIGINT and SIGTERM end it with 130 and 143, as every tool. Until the sound device opens the
// common handler (tools/common/temporaries.h) ends it at once, in the middle of a compile or
// of the render ahead to --from; while it plays, the handler only notes the signal and the
// loop below stops the sound and ends, without waiting for a reload in progress.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "audio/song_stream.h"
#include "platform/audio/null_stream_buffer.h"
#if VEXA_HAVE_SDL_AUDIO
#include "platform/audio/sdl_stream_buffer.h"
#endif
#include "synth/song_renderer.h"
#include "synth/song_timing.h"
#include "tools/common/tool_error.h"
#include "tools/vexa-song/commands.h"
#include "live/live_device.h"
#include "live/midi_import.h"
#include "synth/device_types.h"
#include "tools/vexa-song/live_instrument.h"
#include "tools/vexa-song/live_output.h"
#include "tools/vexa-song/midi_input.h"
#include "tools/vexa-song/slot_settings.h"
#include "tools/vexa-song/named_song.h"
#include "platform/samples/installed_samples.h"
#include "tools/vexa-song/song_input.h"
#include "runtime/printable.h"

namespace vexa::tools::song {

namespace {

struct PlayOptions {
    std::string song;
    std::string fromRow, fromSeconds;  // as given; empty: not given
    bool watch = false;
    bool midiIn = false;
    std::string midiPort;
    std::string slot;
};

std::atomic<int> stopSignal{0};
extern "C" void onStopSignal(int signal) { stopSignal = signal; }

void noteStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

std::unique_ptr<synth::SongRenderer> rendererFor(const synth::Song& song) {
    auto renderer = std::make_unique<synth::SongRenderer>(song, platform::installedSampleServices());
    renderer->allocateBuffers();
    return renderer;
}

// The sound device, or the null output (silent, in real time) when none opens.
std::unique_ptr<platform::StreamBuffer> openOutput(platform::TimeSource& time) {
#if VEXA_HAVE_SDL_AUDIO
    std::string error;
    if (auto sdl = platform::SdlStreamBuffer::open(&error)) return sdl;
    std::fprintf(stderr, "vexa-song: no sound device (%s); playing on the null output, silent, in real time\n",
                 error.c_str());
#else
    std::fprintf(stderr,
                 "vexa-song: this build has no sound output; playing on the null output, silent, in real time\n");
#endif
    return std::make_unique<platform::NullStreamBuffer>(time);
}

// Where playing starts: a row start, and the frames of that row not to be heard.
struct StartPoint {
    std::uint32_t row = 0;
    std::int64_t skip = 0;
};

// Where --from or --from-seconds asks to start, checked against the song: exit 2 for anything
// that is not a row or a time from 0 on, or that lies past the song's end (row 0 of an empty
// song is allowed). Times are compared before they become frame counts, so no value overflows.
StartPoint startPoint(const PlayOptions& o, const synth::Song& song) {
    const std::int64_t songFrames = synth::framesForRows(song, song.songLength);
    if (!o.fromSeconds.empty()) {
        char* end = nullptr;
        const double seconds = std::strtod(o.fromSeconds.c_str(), &end);
        if (*end != '\0' || !std::isfinite(seconds) || seconds < 0)
            throw badInput("--from-seconds: " + vexa::quoted(o.fromSeconds) +
                           " is not a finite number of seconds from 0 on");
        if (seconds > 0 && seconds * 44100.0 >= static_cast<double>(songFrames) - 0.5)
            throw badInput("--from-seconds is past the song's end (" +
                           std::to_string(songFrames / 44100.0).substr(0, 6) + " s)");
        const std::int64_t frame = std::llround(seconds * 44100.0);
        const synth::RowPosition at = synth::rowAtFrame(song, frame);
        return {at.row, frame - at.firstFrame};
    }
    if (o.fromRow.empty()) return {};
    if (o.fromRow.find_first_not_of("0123456789") != std::string::npos)
        throw badInput("--from: " + vexa::quoted(o.fromRow) + " is not a row number from 0 on");
    const std::size_t digits = o.fromRow.size() - std::min(o.fromRow.find_first_not_of('0'), o.fromRow.size());
    const std::uint64_t row = digits > 12 ? ~std::uint64_t{0} : std::stoull(o.fromRow);
    if (row >= song.songLength && row > 0)
        throw badInput("--from " + o.fromRow + " is past the song's end (" + std::to_string(song.songLength) +
                       " rows)");
    return {static_cast<std::uint32_t>(row), 0};
}

int terminalWidth() {
    winsize size{};
    if (::ioctl(2, TIOCGWINSZ, &size) == 0 && size.ws_col > 20) return size.ws_col;
    return 100;
}

// "row 130/960  bar 9 beat 3  pad Am+2  lead A+6": bars of four beats at the song's own rows
// per beat, then the pattern each device plays at that row.
std::string statusLine(const NamedSong& named, int row) {
    const int rowsPerBeat = std::max(named.song.rowsPerBeat, 1);
    std::string line = "row " + std::to_string(row) + "/" + std::to_string(named.song.songLength) + "  bar " +
                       std::to_string(row / (4 * rowsPerBeat) + 1) + " beat " +
                       std::to_string(row / rowsPerBeat % 4 + 1);
    for (const auto& slot : named.slots) {
        const std::string at = patternAt(slot, static_cast<std::uint32_t>(row));
        if (!at.empty()) line += "  " + at;
    }
    return line;
}

// A change of the watched file: its time and size (a file being replaced may be missing a moment).
struct FileStamp {
    bool exists = false;
    std::filesystem::file_time_type time{};
    std::uintmax_t size = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const std::string& path) {
    std::error_code error;
    FileStamp stamp;
    stamp.time = std::filesystem::last_write_time(path, error);
    if (error) return {};
    stamp.size = std::filesystem::file_size(path, error);
    stamp.exists = !error;
    return stamp;
}

// Compiles the changed source, renders the new song on to the row the stream is about to
// reach and hands it over; on a thread of its own, so that the old song plays on meanwhile.
class ChangeOver {
public:
    enum class Outcome { working, taken, failed, over };
    ChangeOver(audio::SongStream& stream, std::string path) : path_(std::move(path)) {
        thread_ = std::thread([this, &stream] { outcome_ = run(stream); });
    }
    ~ChangeOver() {
        cancelled_ = true;
        if (thread_.joinable()) thread_.join();
    }
    Outcome outcome() const { return outcome_; }
    // After `taken`: the song now playing. After `over`: the song, which ends before the row
    // where it would take over.
    NamedSong& song() { return next_; }
    // After `taken` or `over`: the row it took over at, or would have.
    int row() const { return row_; }
    // After `failed`: why, as one line.
    const std::string& message() const { return message_; }

private:
    Outcome run(audio::SongStream& stream) {
        try {
            next_ = namedSongFrom(path_, readInput(path_));
            return renderOn(stream);
        } catch (const ToolError& e) {
            message_ = (e.located() ? "" : "vexa-song: ") + std::string(e.what());
        } catch (const std::exception& e) {
            message_ = "vexa-song: cannot reload " + path_ + ": " + e.what();
        } catch (...) {
            message_ = "vexa-song: cannot reload " + path_;
        }
        return Outcome::failed;
    }

    Outcome renderOn(audio::SongStream& stream) {
        std::unique_ptr<synth::SongRenderer> renderer = rendererFor(next_.song);
        while (!cancelled_) {
            // One row of lead, so the stream is still before that row start when the offer arrives.
            const std::uint32_t row = static_cast<std::uint32_t>(stream.renderRow() + 1);
            if (row >= next_.song.songLength) {
                row_ = static_cast<int>(row);
                return Outcome::over;
            }
            if (!audio::renderForwardTo(*renderer, row, &cancelled_)) break;
            const int at = renderer->rowCounter();
            stream.offer(std::move(renderer));
            while (!cancelled_ && stream.offerState() == audio::SongStream::OfferState::waiting)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const bool taken = stream.offerState() == audio::SongStream::OfferState::taken;
            renderer = stream.takeBack();  // the old song after a change, else ours to go on with
            if (taken) {
                row_ = at;
                return Outcome::taken;
            }
            if (!renderer) break;  // cancelled while waiting: the stream keeps the offer and frees it
        }
        return Outcome::failed;  // cancelled: nobody asks any more
    }

    std::string path_;
    NamedSong next_;
    std::atomic<bool> cancelled_{false};
    std::atomic<Outcome> outcome_{Outcome::working};
    int row_ = 0;
    std::string message_;
    std::thread thread_;
};

// The song an instrument plays alone over: no devices, rows at 120 bpm, as long as a song can be.
NamedSong silentSong() {
    static const std::string source = "song\ntempo 120\nrowsPerBeat 4\nlength 2000000000\n";
    return namedSongFrom("(no song)", std::vector<std::uint8_t>(source.begin(), source.end()));
}

// The instrument of --midi-in: the slot's device with its first row's settings, or the default one.
std::unique_ptr<live::LiveDevice> liveDeviceFor(const PlayOptions& o, const NamedSong& named) {
    live::DeviceSettings settings = live::defaultInstrument("live");
    if (!o.slot.empty()) {
        const std::optional<live::DeviceSettings> found = slotSettings(named, o.slot);
        if (!found) throw badInput("--slot: the song has no device slot " + vexa::quoted(o.slot));
        settings = *found;
    }
    const synth::DeviceType* type = synth::findDeviceType(settings.type);
    if (!type || type->rule != synth::RenderRule::instrument)
        throw badInput("--slot: " + vexa::quoted(o.slot) + " is an effect, not an instrument");
    auto device = std::make_unique<live::LiveDevice>(settings.type, settings.voiceColumns, settings.extra,
                                                     platform::installedSampleServices());
    for (int j = 0; j < type->parameterCount(); ++j)
        if (settings.values[j] >= 0) device->setParameter(j, settings.values[j]);
    device->setTiming(named.song.tempo, named.song.rowsPerBeat);
    return device;
}

int play(const PlayOptions& o) {
    if (o.watch && (o.song.empty() || o.song == "-")) throw badInput("--watch needs a SONG file to watch");
    if (!o.midiIn && (!o.slot.empty() || !o.midiPort.empty()))
        throw badInput("--slot and --midi-port go with --midi-in");
    const bool alone = o.midiIn && o.song.empty();
    NamedSong named = alone ? silentSong() : loadNamedSong(o.song);
    std::unique_ptr<MidiInput> midi;
    std::unique_ptr<LiveInstrument> instrument;
    if (o.midiIn) {
        auto device = liveDeviceFor(o, named);
        std::string error;
        midi = MidiInput::open(o.midiPort, error);
        if (!midi) throw failure("no MIDI input: " + error);
        instrument = std::make_unique<LiveInstrument>(std::move(device), *midi);
    }
    const StartPoint start = startPoint(o, named.song);
    FileStamp stamp = o.watch ? stampOf(o.song) : FileStamp{};

    auto renderer = rendererFor(named.song);
    audio::renderForwardTo(*renderer, start.row);
    audio::SongStream stream;
    stream.start(std::move(renderer), start.skip);

    // From here a signal stops the sound before the program ends.
    noteStopSignals();
    platform::SteadyTimeSource time;
    LiveOutput output(openOutput(time), stream);
    if (instrument)
        output.setMixer([&instrument](std::int16_t* frames, int count) { instrument->mixInto(frames, count); });
    if (stopSignal == 0 && !output.start()) throw failure("the sound device refused to play");

    const bool terminal = ::isatty(2) != 0;
    if (stopSignal == 0 && midi)
        std::fprintf(stderr, "MIDI in: %s plays %s\n", printable(midi->name()).c_str(),
                     o.slot.empty() ? "the default instrument" : printable(o.slot).c_str());
    if (stopSignal == 0)
        std::fprintf(stderr, "playing %s from row %u%s; Ctrl+C stops\n",
                     alone            ? "the instrument alone"
                     : o.song.empty() ? "the compiled-in song"
                                      : printable(o.song).c_str(),
                     start.row, o.watch ? ", reloading it when it changes" : "");
    const char* clearLine = terminal ? "\r\x1b[K" : "";
    std::unique_ptr<ChangeOver> change;
    int heardRow = -1;      // the last row heard
    std::string shownKeys;  // the MIDI keys the status line shows
    bool redraw = false;
    // The row where playing ends: the song's end, or where a reload that is over by then
    // would take over (what plays before that is still the old song).
    std::int64_t endRow = named.song.songLength;
    auto lastCheck = std::chrono::steady_clock::now();
    while (stopSignal == 0) {
        const int row = stream.rowAtStreamFrame(output.heardFrame());
        if (row >= endRow) break;
        const std::string held = midi ? midi->heldKeys() : std::string();
        if (row >= 0 && (row != heardRow || redraw || held != shownKeys)) {
            heardRow = row;
            redraw = false;
            shownKeys = held;
            std::string line = statusLine(named, row);
            if (midi) line += "  in: " + (held.empty() ? std::string("-") : held);
            if (terminal) {
                std::fprintf(stderr, "%s%s", clearLine,
                             line.substr(0, static_cast<std::size_t>(terminalWidth() - 1)).c_str());
            } else if (row % (4 * std::max(named.song.rowsPerBeat, 1)) == 0) {
                std::fprintf(stderr, "%s\n", line.c_str());  // one line a bar in a log
            }
            std::fflush(stderr);
        }
        if (change && change->outcome() != ChangeOver::Outcome::working) {
            const ChangeOver::Outcome outcome = change->outcome();
            if (outcome == ChangeOver::Outcome::taken) {
                named = std::move(change->song());
                endRow = named.song.songLength;
                std::fprintf(stderr, "%sreloaded %s: the new song plays from row %d\n", clearLine,
                             printable(o.song).c_str(), change->row());
            } else if (outcome == ChangeOver::Outcome::over) {
                std::fprintf(stderr,
                             "%sreloaded %s: the new song has %u rows, over before row %d where it takes over: "
                             "playing ends there\n",
                             clearLine, printable(o.song).c_str(), change->song().song.songLength, change->row());
                endRow = std::min<std::int64_t>(endRow, change->row());
            } else {
                // The old song plays on; the error is shown as the compiler gives it.
                std::fprintf(stderr, "%s%s\n", clearLine, printable(change->message()).c_str());
            }
            change.reset();
            redraw = true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (o.watch && !change && now - lastCheck > std::chrono::milliseconds(250)) {
            lastCheck = now;
            const FileStamp current = stampOf(o.song);
            if (current.exists && current != stamp) {
                stamp = current;
                change = std::make_unique<ChangeOver>(stream, o.song);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    output.stop();
    if (terminal && heardRow >= 0) std::fprintf(stderr, "\n");
    if (stopSignal != 0) {
        std::fprintf(stderr, "stopped at row %d\n", std::max(heardRow, 0));
        // A reload still compiling or rendering a block is not waited for: play writes
        // nothing, so ending here loses nothing.
        if (change && change->outcome() == ChangeOver::Outcome::working) {
            std::fflush(stderr);
            std::_Exit(128 + stopSignal);
        }
        return 128 + stopSignal;
    }
    change.reset();
    if (named.song.songLength == 0)
        std::fprintf(stderr, "end of the song: it has no rows\n");
    else
        std::fprintf(stderr, "end of the song at row %d\n", std::max(heardRow, 0));
    return 0;
}

}  // namespace

Runner addPlayCommand(CLI::App& app) {
    auto o = std::make_shared<PlayOptions>();
    CLI::App* c = app.add_subcommand("play", "play a song through the sound device, showing where it is");
    c->add_option("SONG", o->song, "song blob or source file (default: the compiled-in song)");
    auto* row = c->add_option("--from", o->fromRow, "start at this row (zero-based)");
    c->add_option("--from-seconds", o->fromSeconds, "start at this time in seconds")->excludes(row);
    c->add_flag("--watch", o->watch,
                "compile SONG again whenever it changes; the new song takes over at the row being played, "
                "and a source with an error keeps the old song playing");
    auto* midiIn = c->add_flag("--midi-in", o->midiIn,
                               "play an instrument from live MIDI (ALSA sequencer or JACK), over SONG or, without "
                               "one, alone; notes and rows as the vexa.lv2 plugins take them");
    c->add_option("--midi-port", o->midiPort,
                  "connect to the MIDI port whose name contains this (default: a virtual "
                  "input port 'vexa-song' to connect to)")
        ->needs(midiIn);
    c->add_option("--slot", o->slot,
                  "the instrument: this slot of SONG with its first row's settings (default: a "
                  "saw synth)")
        ->needs(midiIn);
    c->footer("Ctrl+C stops. Without a sound device the song plays on the null output (silent, in real time).");
    return [o] { return play(*o); };
}

}  // namespace vexa::tools::song
