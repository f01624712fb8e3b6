/*
 * Loads the named files once, then turns saves in their folders into reloads. load fills the
 * timeline, song and program texts, watch opens one watcher for each distinct folder, and poll
 * drains those watchers, marks a slot for each saved file and reloads the marked ones. A reload
 * ends by setting its slot's message, empty when nothing is wrong, and the slots are then cut into
 * the lines the picture shows. watch has to run before poll, which otherwise has no folder to look
 * at.
 */
#include "app/live_files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/setup_options.h"
#include "app/stats_overlay.h"
#include "content/timeline_file.h"
#include "runtime/printable.h"
#include "synth/source/song_file.h"

namespace vexa {

namespace {

namespace fs = std::filesystem;

// A bare name such as "song.txt" has an empty parent path; it becomes "." so that there is a
// folder to watch.
std::string folderOf(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

std::string nameOf(const std::string& path) { return fs::path(path).filename().string(); }

// The same folder however it was written ("a/./b", "a\\b").
std::string folderKey(const std::string& folder) { return fs::path(folder).lexically_normal().generic_string(); }

}  // namespace

LiveFiles::LiveFiles(const PlayerOptions& options)
    : timelineFile_(options.timelineFile),
      songFile_(options.songFile),
      programsDir_(options.programsDir),
      watching_(options.watch),
      timeline_(compiledTimeline()),
      programs_(options.programsDir) {}

LiveFiles::~LiveFiles() = default;

// Stops at the first refused file, with `error` from that one. An option left empty is skipped, so
// without --song song_ stays empty and hasSong tells the caller to play the compiled-in song.
bool LiveFiles::load(std::string& error) {
    if (!timelineFile_.empty() && !loadTimelineFile(timelineFile_, timeline_, error)) return false;
    if (!songFile_.empty() && !synth::source::loadSongFile(songFile_, song_, error)) return false;
    return programs_.load(error);
}

std::string LiveFiles::programsLine() const {
    if (programsDir_.empty()) return {};
    return "programs from " + programsDir_ + ": " + programs_.fromFolderList();
}

// Without --watch this succeeds and leaves watches_ empty, so poll finds nothing to do.
bool LiveFiles::watch(std::string& error) {
    if (!watching_) return true;
    timelineName_ = nameOf(timelineFile_);
    songName_ = nameOf(songFile_);
    // Files in one folder share a watcher: "a/t.txt" and "a/./s.txt" give a single Watch with both
    // flags set. The returned pointer points into watches_, where a later push_back may move the
    // elements, so each caller sets its flag before the next call.
    auto watchFor = [&](const std::string& folder) -> Watch* {
        for (Watch& w : watches_)
            if (folderKey(w.folder) == folderKey(folder)) return &w;
        std::unique_ptr<platform::FolderWatcher> watcher = platform::watchFolder(folder, error);
        if (!watcher) return nullptr;
        watches_.push_back({folder, std::move(watcher)});
        return &watches_.back();
    };
    if (!timelineFile_.empty()) {
        Watch* w = watchFor(folderOf(timelineFile_));
        if (w == nullptr) return false;
        w->timeline = true;
    }
    if (!songFile_.empty()) {
        Watch* w = watchFor(folderOf(songFile_));
        if (w == nullptr) return false;
        w->song = true;
    }
    if (!programsDir_.empty()) {
        Watch* w = watchFor(programsDir_);
        if (w == nullptr) return false;
        w->programs = true;
    }
    return true;
}

bool LiveFiles::poll(LiveTarget& target) {
    // An editor's save may come as several events: each file is read once per look.
    bool saved[slotCount] = {};
    bool any = false;
    for (Watch& w : watches_) {
        while (w.watcher->nextSaved(savedName_)) {
            any = true;
            if (w.timeline && savedName_ == timelineName_) saved[TimelineSlot] = true;
            if (w.song && savedName_ == songName_) saved[SongSlot] = true;
            shaders::Program program;
            if (w.programs && ProgramFiles::programNamed(savedName_, program))
                saved[firstProgramSlot + shaders::index(program)] = true;
        }
    }
    if (!any) return false;
    bool changed = false;
    // The reload stands left of || so that it runs even when an earlier one has already set
    // `changed`; the other way round, only the first marked file would be reloaded.
    if (saved[TimelineSlot]) changed = reloadTimeline() || changed;
    if (saved[SongSlot]) changed = reloadSong(target) || changed;
    for (const shaders::ProgramRow& row : shaders::programs())
        if (saved[firstProgramSlot + shaders::index(row.id)]) changed = reloadProgram(row.id, target) || changed;
    if (changed) layOutMessages();
    return changed;
}

// The file is loaded into timeline_ itself, so the reference timeline() hands out shows the new
// entries without being fetched again. A refusal returns true as well, because its message alters
// the picture.
bool LiveFiles::reloadTimeline() {
    std::string error;
    if (!loadTimelineFile(timelineFile_, timeline_, error)) {
        setMessage(TimelineSlot, error);
        return true;
    }
    setMessage(TimelineSlot, {});
    std::fprintf(stderr, "vexa: reloaded %s: %u entries\n", printable(timelineFile_).c_str(), timeline_.count);
    return true;
}

// The new song goes through a local blob to the target; song_ keeps what load read at the start.
bool LiveFiles::reloadSong(LiveTarget& target) {
    std::vector<std::uint8_t> blob;
    std::string error;
    if (!synth::source::loadSongFile(songFile_, blob, error)) {
        setMessage(SongSlot, error);
        return true;
    }
    setMessage(SongSlot, {});
    std::fprintf(stderr, "vexa: reloaded %s: the new song takes over at the next row it has rendered\n",
                 printable(songFile_).c_str());
    target.songSaved(std::move(blob));
    return true;
}

bool LiveFiles::reloadProgram(shaders::Program program, LiveTarget& target) {
    const std::string path = programs_.path(program);
    const std::size_t slot = firstProgramSlot + shaders::index(program);
    std::string text, error;
    if (!programs_.readFile(program, text, error)) {
        setMessage(slot, error);
        return true;
    }
    std::string log;
    std::vector<std::string> dropped;
    const auto start = std::chrono::steady_clock::now();
    const bool compiled = target.programSaved(program, text, log, dropped);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!compiled) {
        programFailed(program, log);
        return true;
    }
    // Reached only after a successful compile, so a save that fails does not displace the text
    // programs_ hands out.
    programs_.replace(program, std::move(text));
    std::string notice;
    // A program can compile and still leave a message: it draws, but the notice stays until a
    // later save replaces or clears it.
    if (!dropped.empty()) {
        notice = path + ": the frame sets names the program no longer declares:";
        for (const std::string& name : dropped) notice += " " + name;
    }
    setMessage(slot, notice);
    std::fprintf(stderr, "vexa: reloaded %s (compiled in %.0f ms)\n", printable(path).c_str(), ms);
    return true;
}

// Called for failures at start as well as from reloadProgram, so it lays the lines out itself
// instead of relying on poll. Without a programs folder there is no path to show, and the
// program's table name with ".hlsl" stands in for it.
void LiveFiles::programFailed(shaders::Program program, const std::string& log) {
    const std::string path = programsDir_.empty() ? std::string(shaders::row(program).name) + ".hlsl"
                                                  : programs_.path(program);
    setMessage(firstProgramSlot + shaders::index(program), locatedCompilerMessage(path, log));
    layOutMessages();
}

// A message is printed and renumbered only when its text differs, so saving a file again with the
// same fault neither repeats it on stderr nor moves it to the top. Numbers start at 1, which
// leaves 0 for slots not set yet.
void LiveFiles::setMessage(std::size_t slot, std::string message) {
    if (!message.empty() && message != messages_[slot]) std::fprintf(stderr, "%s\n", printable(message).c_str());
    if (message != messages_[slot]) messageOrder_[slot] = ++messagesSet_;
    messages_[slot] = std::move(message);
}

void LiveFiles::layOutMessages() {
    messageText_.clear();
    constexpr std::size_t width = StatsOverlay::maxColumns;
    // The newest message first, each on at most two lines, so that the latest save shows
    // however many files are in fault.
    std::size_t order[slotCount];
    for (std::size_t i = 0; i < slotCount; ++i) order[i] = i;
    std::sort(order, order + slotCount,
              [&](std::size_t a, std::size_t b) { return messageOrder_[a] > messageOrder_[b]; });
    for (const std::size_t slot : order) {
        const std::string text = printable(messages_[slot]);
        // A text two and a half widths long gives two full lines and loses the rest. Four messages
        // of two lines fill maxMessageLines (8); older ones show once newer ones clear.
        for (std::size_t at = 0; at < text.size() && at < 2 * width && messageText_.size() < maxMessageLines;
             at += width)
            messageText_.push_back(text.substr(at, width));
    }
    messageLineCount_ = static_cast<int>(messageText_.size());
    // The pointers are taken after the last push_back: a growing vector moves its strings, and a
    // short string may keep its characters inside the object, so an earlier c_str() could dangle.
    // They hold until the next layout.
    for (int i = 0; i < messageLineCount_; ++i)
        messageLinePointers_[i] = messageText_[static_cast<std::size_t>(i)].c_str();
}

}  // namespace vexa
