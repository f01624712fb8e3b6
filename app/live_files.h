#pragma once
// The files a run takes its timeline, song and GPU programs from instead of the compiled-in
// ones (vexa --timeline, --song, --programs), and, with --watch, what is done when one is
// saved: a timeline is checked and takes the old one's place before the next frame, a song
// is handed to the music, a program to the start-up build. What a file that does not load
// says stays on the picture until it loads; the old timeline, song or program goes on.
// Between saves a look costs one call per watched folder that does not wait, and allocates
// nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/program_files.h"
#include "content/timeline.h"
#include "platform/watch/folder_watcher.h"
#include "shaders/programs.h"

namespace vexa {

struct PlayerOptions;

// Where the saved files go.
class LiveTarget {
public:
    // A song that loaded (a checked blob).
    virtual void songSaved(std::vector<std::uint8_t> blob) = 0;
    // A program text to compile in place of the one drawing; false with `messages` set (the
    // compiler's log) when it does not compile, the old program kept. `dropped` gets the
    // names the old program declared that the new one does not.
    virtual bool programSaved(shaders::Program program, std::string_view text, std::string& messages,
                              std::vector<std::string>& dropped) = 0;

protected:
    ~LiveTarget() = default;
};

class LiveFiles {
public:
    static constexpr int maxMessageLines = 8;

    explicit LiveFiles(const PlayerOptions& options);
    ~LiveFiles();

    // Reads the files at start. False with `error` (FILE:LINE:COL: message, or why a file
    // cannot be read) when one is refused.
    bool load(std::string& error);
    // One line on what came from the programs folder, or empty.
    std::string programsLine() const;

    const Timeline& timeline() const { return timeline_; }
    bool hasSong() const { return !song_.empty(); }
    const std::vector<std::uint8_t>& song() const { return song_; }
    // The texts to compile: the folder's where it has one, else the embedded ones.
    const ProgramFiles& programs() const { return programs_; }

    // Starts watching the folders of the files (with --watch); false with `error` when a
    // folder cannot be watched.
    bool watch(std::string& error);
    // Takes the saves since the last call and applies them. True when something was
    // applied or refused (the picture should be drawn again).
    bool poll(LiveTarget& target);

    // Reports a message about a program that failed at start (shown until it compiles).
    void programFailed(shaders::Program program, const std::string& log);
    // A message of the run's own (a folder that cannot be watched), shown from now on.
    void showNotice(std::string message) {
        setMessage(NoticeSlot, std::move(message));
        layOutMessages();
    }

    // The messages to show, cut to lines of the overlay's width; `count` of them are set.
    // Changes only when a file was saved.
    const char* const* messageLines(int& count) const {
        count = messageLineCount_;
        return messageLinePointers_;
    }

private:
    enum Slot : std::size_t { NoticeSlot, TimelineSlot, SongSlot, firstProgramSlot };
    static constexpr std::size_t slotCount = firstProgramSlot + shaders::programCount;

    void setMessage(std::size_t slot, std::string message);
    void layOutMessages();
    bool reloadTimeline();
    bool reloadSong(LiveTarget& target);
    bool reloadProgram(shaders::Program program, LiveTarget& target);

    std::string timelineFile_, songFile_, programsDir_;
    bool watching_ = false;
    Timeline timeline_;
    std::vector<std::uint8_t> song_;
    ProgramFiles programs_;

    // A watched folder and which of the files it holds.
    struct Watch {
        std::string folder;
        std::unique_ptr<platform::FolderWatcher> watcher;
        bool timeline = false, song = false, programs = false;
    };
    std::vector<Watch> watches_;
    std::string savedName_;                // reused, so a look allocates nothing
    std::string timelineName_, songName_;  // the files' names without their folders

    std::string messages_[slotCount];
    std::uint64_t messageOrder_[slotCount] = {};  // when each was set: the newest is shown first
    std::uint64_t messagesSet_ = 0;
    std::vector<std::string> messageText_;
    const char* messageLinePointers_[maxMessageLines] = {};
    int messageLineCount_ = 0;
};

}  // namespace vexa
