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
    char path[PATH_MAX];
};

Slot slots[kSlots];
std::atomic<pid_t> children[kChildren];
std::atomic<bool> childCleansUp[kChildren];

int registerPath(const std::string& path, bool folder) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = 0;
        if (!slots[i].state.compare_exchange_strong(expected, 1)) continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        slots[i].folder = folder;
        slots[i].state.store(2);
        return i;
    }
    return -1;  // a full table: the path is still removed by its owner, only not on a signal
}

void unregisterPath(int slot) {
    if (slot >= 0) slots[slot].state.store(0);
}

void onInterrupt(int signal) {
    for (std::atomic<pid_t>& child : children) {
        const pid_t pid = child.load();
        if (pid <= 0) continue;
        ::kill(pid, childCleansUp[&child - children].load() ? SIGTERM : SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    for (const Slot& s : slots)
        if (s.state.load() == 2 && !s.folder) ::unlink(s.path);
    for (const Slot& s : slots)
        if (s.state.load() == 2 && s.folder) ::rmdir(s.path);
    ::_exit(128 + signal);
}

bool processAlive(long pid) {
    if (pid <= 0 || pid > INT_MAX) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The process id at the end of `name` after `prefix`, or -1 when the rest is not all digits.
long pidAfter(const std::string& name, const std::string& prefix) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
    const std::string digits = name.substr(prefix.size());
    if (digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::strtol(digits.c_str(), nullptr, 10);
}

bool isStalePid(long pid) { return pid > 0 && pid != ::getpid() && !processAlive(pid); }

bool isStale(const std::string& name, const std::string& prefix) { return isStalePid(pidAfter(name, prefix)); }

constexpr const char* runFolderPrefix = "vexa-tmp-";

// The process id in a run folder's name, vexa-tmp-PID-XXXXXX (mkdtemp's six characters; older
// versions made vexa-tmp-PID), or -1 for another name.
long runFolderPid(const std::string& name) {
    const std::size_t dash = name.find('-', std::strlen(runFolderPrefix));
    if (dash == std::string::npos) return pidAfter(name, runFolderPrefix);
    const std::string suffix = name.substr(dash + 1);
    if (suffix.size() != 6 || suffix.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789") !=
                                  std::string::npos)
        return -1;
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

    // A new folder of a name no one else has made, readable by this user alone (mkdtemp):
    // nothing already there, a planted link least of all, is taken for it.
    RunFolder() {
        const char* tmp = std::getenv("TMPDIR");
        const std::filesystem::path base = tmp && *tmp ? tmp : "/tmp";
        removeStaleRunFolders(base);
        std::string name = (base / (runFolderPrefix + std::to_string(::getpid()) + "-XXXXXX")).string();
        if (!::mkdtemp(name.data())) throw failure("cannot make a temporary folder in " + base.string() + ": " + std::strerror(errno));
        // A signal before the registration leaves an empty folder, which a later run removes.
        path = name;
        registration = TemporaryPath(path, true);
    }
    ~RunFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

void installInterruptCleanup() {
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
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
    if (folder_) ::rmdir(path_.c_str());
    else ::unlink(path_.c_str());
    release();
}

TemporaryPath::TemporaryPath(TemporaryPath&& other) noexcept
    : path_(std::move(other.path_)), slot_(other.slot_), folder_(other.folder_) {
    other.path_.clear();
    other.slot_ = -1;
}

TemporaryPath& TemporaryPath::operator=(TemporaryPath&& other) noexcept {
    if (this != &other) {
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

bool isStalePartName(const std::string& name, const std::string& base) { return isStale(name, base + ".part-"); }

}  // namespace vexa::tools
