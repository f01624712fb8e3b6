// The folder watcher on Linux: one inotify instance per folder, read without waiting.
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/watch/folder_watcher.h"

namespace vexa::platform {

namespace {

// One read can bring many events; nextSaved hands them out one per call from `buffer_` and reads
// again once `at_` reaches `filled_`. The object owns the descriptor.
class InotifyFolderWatcher final : public FolderWatcher {
public:
    explicit InotifyFolderWatcher(int fd) : fd_(fd) {}
    ~InotifyFolderWatcher() override { ::close(fd_); }

    bool nextSaved(std::string& name) override {
        for (;;) {
            while (at_ < filled_) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer_ + at_);
                // Records vary in length, the name's padding being counted in `len`. Stepping on
                // before the test lets the next call resume after a returned event.
                at_ += sizeof(inotify_event) + event->len;
                // Events about the watch or the queue itself carry no name and are skipped.
                if (event->len > 0 && (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0) {
                    name.assign(event->name);
                    return true;
                }
            }
            const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
            if (n <= 0) return false;  // EAGAIN: nothing has changed
            filled_ = static_cast<std::size_t>(n);
            at_ = 0;
        }
    }

private:
    int fd_;
    alignas(inotify_event) char buffer_[16384];
    std::size_t filled_ = 0, at_ = 0;
};

}  // namespace

std::unique_ptr<FolderWatcher> watchFolder(const std::string& folder, std::string& error) {
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        error = std::string("inotify: ") + std::strerror(errno);
        return nullptr;
    }
    if (::inotify_add_watch(fd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR) < 0) {
        // The message is made before close, which may change errno.
        error = "cannot watch " + folder + ": " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<InotifyFolderWatcher>(fd);
}

}  // namespace vexa::platform
