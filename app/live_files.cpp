#include "app/live_files.h"

#include <cerrno>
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

constexpr std::size_t maxProgramBytes = 1 << 20;

std::string folderOf(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

std::string nameOf(const std::string& path) { return fs::path(path).filename().string(); }

bool sameFolder(const std::string& a, const std::string& b) {
    std::error_code error;
    return fs::equivalent(a, b, error);
}

// The digits at `at` as a number; `at` moves past them. False when there are none.
bool readNumber(const std::string& text, std::size_t& at, int& value) {
    const std::size_t begin = at;
    value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - begin < 9) value = value * 10 + (text[at++] - '0');
    return at > begin;
}

// "LINE:COL: message" or "LINE: message" after glslang's "ERROR: 0:", or D3DCompile's
// "(LINE,COL): error X1234: message"; false when the log line has neither form.
bool locateLine(const std::string& line, int& row, int& column, std::string& message) {
    std::size_t at = line.find("ERROR: ");
    if (at != std::string::npos) {
        at += 7;
        const std::size_t colon = line.find(':', at);
        if (colon == std::string::npos) return false;
        at = colon + 1;
        if (!readNumber(line, at, row) || at >= line.size() || line[at] != ':') return false;
        ++at;
        const std::size_t afterRow = at;
        column = 1;
        if (!readNumber(line, at, column) || at >= line.size() || line[at] != ':') {
            at = afterRow;
            column = 1;
        } else {
            ++at;
        }
        while (at < line.size() && line[at] == ' ') ++at;
        message = line.substr(at);
        return true;
    }
    at = line.find('(');
    while (at != std::string::npos) {
        std::size_t p = at + 1;
        if (readNumber(line, p, row) && p < line.size() && line[p] == ',' && readNumber(line, ++p, column)) {
            const std::size_t close = line.find("): ", p);
            if (close != std::string::npos) {
                message = line.substr(close + 3);
                return true;
            }
        }
        at = line.find('(', at + 1);
    }
    return false;
}

}  // namespace

LiveFiles::LiveFiles(const PlayerOptions& options)
    : timelineFile_(options.timelineFile),
      songFile_(options.songFile),
      programsDir_(options.programsDir),
      watching_(options.watch),
      timeline_(compiledTimeline()) {}

LiveFiles::~LiveFiles() = default;

std::string LiveFiles::programPath(shaders::Program program) const {
    return (fs::path(programsDir_) / (std::string(shaders::row(program).name) + ".hlsl")).string();
}

bool LiveFiles::readProgramFile(std::size_t program, std::string& text, std::string& error) const {
    const std::string path = programPath(shaders::programTable[program].id);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    text.clear();
    char chunk[16384];
    std::size_t n;
    while (text.size() <= maxProgramBytes && (n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed || text.size() > maxProgramBytes) {
        error = path + (failed ? ": cannot read" : ": larger than 1 MiB, too large for a program");
        return false;
    }
    if (text.empty()) {
        error = path + ": empty";
        return false;
    }
    return true;
}

bool LiveFiles::load(std::string& error) {
    if (!timelineFile_.empty() && !loadTimelineFile(timelineFile_, timeline_, error)) return false;
    if (!songFile_.empty() && !synth::source::loadSongFile(songFile_, song_, error)) return false;
    if (programsDir_.empty()) return true;
    std::error_code code;
    if (!fs::is_directory(programsDir_, code)) {
        error = programsDir_ + ": not a folder";
        return false;
    }
    for (std::size_t i = 0; i < shaders::programCount; ++i) {
        if (!fs::exists(programPath(shaders::programTable[i].id), code)) continue;  // the compiled-in text stays
        if (!readProgramFile(i, programTexts_[i], error)) return false;
    }
    return true;
}

std::string LiveFiles::programsLine() const {
    if (programsDir_.empty()) return {};
    std::string names;
    for (std::size_t i = 0; i < shaders::programCount; ++i) {
        if (programTexts_[i].empty()) continue;
        names += names.empty() ? "" : ", ";
        names += shaders::programTable[i].name;
    }
    return "programs from " + programsDir_ + ": " + (names.empty() ? std::string("none (all compiled in)") : names);
}

std::string_view LiveFiles::programText(shaders::Program program) const {
    const std::string& text = programTexts_[shaders::index(program)];
    return text.empty() ? shaders::text(program) : std::string_view(text);
}

bool LiveFiles::watch(std::string& error) {
    if (!watching_) return true;
    std::vector<std::string> folders;
    if (!timelineFile_.empty()) folders.push_back(folderOf(timelineFile_));
    if (!songFile_.empty()) folders.push_back(folderOf(songFile_));
    if (!programsDir_.empty()) folders.push_back(programsDir_);
    for (const std::string& folder : folders) {
        bool known = false;
        for (const Watch& w : watches_) known = known || sameFolder(w.folder, folder);
        if (known) continue;
        std::unique_ptr<platform::FolderWatcher> watcher = platform::watchFolder(folder, error);
        if (!watcher) return false;
        watches_.push_back({folder, std::move(watcher)});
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
            if (!timelineFile_.empty() && savedName_ == nameOf(timelineFile_) && sameFolder(w.folder, folderOf(timelineFile_)))
                saved[TimelineSlot] = true;
            if (!songFile_.empty() && savedName_ == nameOf(songFile_) && sameFolder(w.folder, folderOf(songFile_)))
                saved[SongSlot] = true;
            if (!programsDir_.empty() && sameFolder(w.folder, programsDir_))
                for (std::size_t i = 0; i < shaders::programCount; ++i)
                    if (savedName_ == std::string(shaders::programTable[i].name) + ".hlsl") saved[firstProgramSlot + i] = true;
        }
    }
    if (!any) return false;
    bool changed = false;
    if (saved[TimelineSlot]) changed = reloadTimeline() || changed;
    if (saved[SongSlot]) changed = reloadSong(target) || changed;
    for (std::size_t i = 0; i < shaders::programCount; ++i)
        if (saved[firstProgramSlot + i]) changed = reloadProgram(i, target) || changed;
    if (changed) layOutMessages();
    return changed;
}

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

bool LiveFiles::reloadProgram(std::size_t program, LiveTarget& target) {
    const shaders::Program id = shaders::programTable[program].id;
    const std::string path = programPath(id);
    std::string text, error;
    if (!readProgramFile(program, text, error)) {
        setMessage(firstProgramSlot + program, error);
        return true;
    }
    std::string log;
    std::vector<std::string> dropped;
    if (!target.programSaved(id, text, log, dropped)) {
        programFailed(id, log);
        return true;
    }
    programTexts_[program] = std::move(text);
    std::string notice;
    if (!dropped.empty()) {
        notice = path + ": the frame sets names the program no longer declares:";
        for (const std::string& name : dropped) notice += " " + name;
    }
    setMessage(firstProgramSlot + program, notice);
    std::fprintf(stderr, "vexa: reloaded %s\n", printable(path).c_str());
    return true;
}

std::string LiveFiles::locatedMessage(const std::string& path, const std::string& log) {
    std::size_t at = 0;
    std::string first;
    while (at < log.size()) {
        std::size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(at, end - at);
        int row = 0, column = 0;
        std::string message;
        if (locateLine(line, row, column, message) && row > 0)
            return path + ":" + std::to_string(row) + ":" + std::to_string(column) + ": " + message;
        if (first.empty() && line.find_first_not_of(" \t\r") != std::string::npos) first = line;
        at = end + 1;
    }
    return path + ": " + (first.empty() ? std::string("does not compile") : first);
}

void LiveFiles::programFailed(shaders::Program program, const std::string& log) {
    const std::string path = programFromFolder(program) || !programsDir_.empty() ? programPath(program)
                                                                                  : shaders::row(program).name;
    setMessage(firstProgramSlot + shaders::index(program), locatedMessage(path, log));
    layOutMessages();
}

void LiveFiles::setMessage(std::size_t slot, std::string message) {
    if (!message.empty() && message != messages_[slot]) std::fprintf(stderr, "%s\n", printable(message).c_str());
    messages_[slot] = std::move(message);
}

void LiveFiles::layOutMessages() {
    messageText_.clear();
    constexpr std::size_t width = StatsOverlay::maxColumns;
    for (const std::string& message : messages_) {
        const std::string text = printable(message);
        for (std::size_t at = 0; at < text.size() && messageText_.size() < maxMessageLines; at += width)
            messageText_.push_back(text.substr(at, width));
    }
    messageLineCount_ = static_cast<int>(messageText_.size());
    for (int i = 0; i < messageLineCount_; ++i) messageLinePointers_[i] = messageText_[static_cast<std::size_t>(i)].c_str();
}

}  // namespace vexa
