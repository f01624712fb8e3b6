#include "tools/common/temporaries.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "tools/common/tool_error.h"

namespace vexa::tools {

namespace {

// The table the signal handler walks. A slot is free (0), being filled (1) or holds a path (2);
// the handler only reads slots in state 2, whose path is complete.
constexpr int kSlots = 256;
constexpr int kChildren = 64;

struct Slot {
    std::atomic<int> state{0};
    bool folder = false;
    // A fixed array, so the handler never follows a string's pointer while another thread changes
    // it.
    char path[PATH_MAX];
};

Slot slots[kSlots];
// 0 is a free entry, -1 a reserved one and a positive value a child to stop.
std::atomic<pid_t> children[kChildren];
std::atomic<bool> childCleansUp[kChildren];

int registerPath(const std::string& path, bool folder) {
    // The terminator needs a byte too. -1 means not registered, which unregisterPath accepts.
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = 0;
        // The exchange from 0 to 1 lets only one thread win a free slot.
        if (!slots[i].state.compare_exchange_strong(expected, 1)) continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        slots[i].folder = folder;
        // Stored last, because state 2 tells the handler that the path and flag above are
        // complete.
        slots[i].state.store(2);
        return i;
    }
    return -1;  // a full table: the path is still removed by its owner, only not on a signal
}

void unregisterPath(int slot) {
    if (slot >= 0) slots[slot].state.store(0);
}

void onInterrupt(int signal) {
    // Every child is told first and waited for after, so that they end side by side.
    pid_t stopped[kChildren];
    for (int i = 0; i < kChildren; ++i) {
        stopped[i] = children[i].load();
        if (stopped[i] > 0) ::kill(stopped[i], childCleansUp[i].load() ? SIGTERM : SIGKILL);
    }
    for (const pid_t pid : stopped)
        if (pid > 0) ::waitpid(pid, nullptr, 0);
    for (const Slot& s : slots)
        if (s.state.load() == 2 && !s.folder) ::unlink(s.path);
    for (const Slot& s : slots)
        if (s.state.load() == 2 && s.folder) ::rmdir(s.path);
    ::_exit(128 + signal);
}

bool processAlive(long pid) {
    // kill gives 0 and negative ids a group meaning, and a value above INT_MAX would not survive
    // the cast.
    if (pid <= 0 || pid > INT_MAX) return false;
    // Signal 0 only tests for existence; EPERM means the process exists but may not be signalled,
    // so it counts as alive.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The process id at the end of `name` after `prefix`, or -1 when the rest is not all digits.
long pidAfter(const std::string& name, const std::string& prefix) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
    const std::string digits = name.substr(prefix.size());
    // Ten digits are enough for INT_MAX, 2147483647. With the prefix "vexa-tmp-", vexa-tmp-123
    // gives 123 and vexa-tmp-12a gives -1.
    if (digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::strtol(digits.c_str(), nullptr, 10);
}

bool isStalePid(long pid) { return pid > 0 && pid != ::getpid() && !processAlive(pid); }

bool isStale(const std::string& name, const std::string& prefix) { return isStalePid(pidAfter(name, prefix)); }

constexpr const char* runFolderPrefix = "vexa-tmp-";
constexpr const char runFolderCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The process id in a run folder's name, vexa-tmp-PID-XXXXXX (six random characters; older
// versions made vexa-tmp-PID), or -1 for another name.
long runFolderPid(const std::string& name) {
    const std::size_t dash = name.find('-', std::strlen(runFolderPrefix));
    if (dash == std::string::npos) return pidAfter(name, runFolderPrefix);
    const std::string suffix = name.substr(dash + 1);
    if (suffix.size() != 6 || suffix.find_first_not_of(runFolderCharacters) != std::string::npos) return -1;
    return pidAfter(name.substr(0, dash), runFolderPrefix);
}

// Removes the run folders that killed runs left in `base`: only folders of this user, never
// what a link points to (a link of that name is left alone).
void removeStaleRunFolders(const std::filesystem::path& base) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(base, ignored)) {
        if (!isStalePid(runFolderPid(entry.path().filename().string()))) continue;
        struct stat s {};
        if (::lstat(entry.path().c_str(), &s) != 0 || !S_ISDIR(s.st_mode) || s.st_uid != ::geteuid()) continue;
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

struct RunFolder {
    std::string path;
    TemporaryPath registration;

    // A new folder of a name no one else has made, readable by this user alone (mode 0700):
    // nothing already there, a planted link least of all, is taken for it.
    RunFolder() {
        const char* tmp = std::getenv("TMPDIR");
        const std::filesystem::path base = tmp && *tmp ? tmp : "/tmp";
        removeStaleRunFolders(base);
        // A new name each try, as mkdtemp makes them, registered before the folder is made so
        // that a signal at any moment removes it. mkdir makes nothing where a name is taken,
        // a link included, and follows no link there.
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = runFolderPrefix + std::to_string(::getpid()) + "-";
            for (int i = 0; i < 6; ++i) name += runFolderCharacters[random() % (sizeof runFolderCharacters - 1)];
            path = (base / name).string();
            registration = TemporaryPath(path, true);
            if (::mkdir(path.c_str(), 0700) == 0) return;
            const int error = errno;
            registration.release();
            if (error != EEXIST)
                throw failure("cannot make a temporary folder in " + base.string() + ": " + std::strerror(error));
        }
        throw failure("cannot make a temporary folder in " + base.string() + ": every name tried is taken");
    }
    ~RunFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

void installInterruptCleanup() {
    // The initialiser of a local static runs once, even if several threads call this together.
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        // Both signals are blocked while the handler runs, so a second one cannot interrupt the
        // cleanup on that thread.
        sigaddset(&action.sa_mask, SIGINT);
        sigaddset(&action.sa_mask, SIGTERM);
        ::sigaction(SIGINT, &action, nullptr);
        ::sigaction(SIGTERM, &action, nullptr);
        return true;
    }();
    (void)installed;
}

TemporaryPath::TemporaryPath(std::string path, bool folder)
    : path_(std::move(path)), slot_(registerPath(path_, folder)), folder_(folder) {}

TemporaryPath::~TemporaryPath() { remove(); }

void TemporaryPath::remove() {
    if (path_.empty()) return;
    if (folder_)
        ::rmdir(path_.c_str());
    else
        ::unlink(path_.c_str());
    release();
}

TemporaryPath::TemporaryPath(TemporaryPath&& other) noexcept
    : path_(std::move(other.path_)), slot_(other.slot_), folder_(other.folder_) {
    // The source is emptied, or its destructor would delete the file that now belongs to this
    // object.
    other.path_.clear();
    other.slot_ = -1;
}

TemporaryPath& TemporaryPath::operator=(TemporaryPath&& other) noexcept {
    if (this != &other) {
        // The path held until now is deleted from disk, not just forgotten; the self-assignment
        // test above keeps an object from deleting its own file.
        remove();
        path_ = std::move(other.path_);
        slot_ = other.slot_;
        folder_ = other.folder_;
        other.path_.clear();
        other.slot_ = -1;
    }
    return *this;
}

void TemporaryPath::release() {
    unregisterPath(slot_);
    slot_ = -1;
    path_.clear();
}

const std::string& runTemporaryFolder() {
    // Made by the first call and destroyed at normal exit; if the constructor throws, the next
    // call tries again.
    static RunFolder folder;
    return folder.path;
}

void registerChildProcess(pid_t pid, bool cleansUpOnSigterm) {
    for (std::atomic<pid_t>& child : children) {
        pid_t expected = 0;
        if (child.compare_exchange_strong(expected, -1)) {
            // Reserved with -1 (skipped by the handler) until the way to stop it is known.
            childCleansUp[&child - children].store(cleansUpOnSigterm);
            child.store(pid);
            return;
        }
    }
}

void unregisterChildProcess(pid_t pid) {
    for (std::atomic<pid_t>& child : children) {
        pid_t expected = pid;
        if (child.compare_exchange_strong(expected, 0)) return;
    }
}

// With the base out.png, out.png.part-77 is stale once process 77 is gone.
bool isStalePartName(const std::string& name, const std::string& base) { return isStale(name, base + ".part-"); }

}  // namespace vexa::tools
