// The folder watcher on Windows: ReadDirectoryChangesW on the folder, overlapped, its result
// asked for without waiting.
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "platform/watch/folder_watcher.h"

namespace vexa::platform {

namespace {

// The length is passed explicitly because names in change records have no terminating zero.
std::string utf8(const wchar_t* text, int length) {
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) ::WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), bytes, nullptr, nullptr);
    return out;
}

// With -1 the count includes the terminating zero, which the resize drops: "ab" gives n = 3 and a
// length of 2. A failed conversion starts at length 1 and so ends empty.
std::wstring wide(const std::string& text) {
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
    if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), n);
    out.resize(out.size() - 1);
    return out;
}

constexpr DWORD changes = FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE;

// While `pending_` is true the system may write to `request_` and `overlapped_`, so the object
// must stay at one address; watchFolder puts it on the heap before the first issue(). nextSaved
// parses `changes_`, one record per call.
class WindowsFolderWatcher final : public FolderWatcher {
public:
    WindowsFolderWatcher(HANDLE folder, HANDLE event) : folder_(folder) { overlapped_.hEvent = event; }
    ~WindowsFolderWatcher() override {
        // Cancelling only asks for the end; the wait that follows keeps the members alive until
        // the system has finished with them.
        if (pending_) {
            ::CancelIoEx(folder_, &overlapped_);
            DWORD bytes = 0;
            ::GetOverlappedResult(folder_, &overlapped_, &bytes, TRUE);
        }
        ::CloseHandle(folder_);
        ::CloseHandle(overlapped_.hEvent);
    }

    // Asks for the next changes; they arrive in `request_` while the program goes on.
    bool issue() {
        // FALSE leaves subfolders out. The call returns at once, and success means the request was
        // queued, not that something changed.
        pending_ = ::ReadDirectoryChangesW(folder_, request_, sizeof request_, FALSE, changes, nullptr, &overlapped_,
                                           nullptr) != 0;
        return pending_;
    }

    bool nextSaved(std::string& name) override {
        for (;;) {
            while (at_ < filled_) {
                const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(changes_ + at_);
                // The offset counts from the current record and 0 marks the last one, so `at_`
                // then jumps to the end. It moves before the test, so the next call resumes behind
                // a returned record.
                at_ = info->NextEntryOffset != 0 ? at_ + info->NextEntryOffset : filled_;
                if (info->Action == FILE_ACTION_ADDED || info->Action == FILE_ACTION_MODIFIED ||
                    info->Action == FILE_ACTION_RENAMED_NEW_NAME) {
                    // FileNameLength is in bytes: "a.txt" has 10, hence 5 characters.
                    name = utf8(info->FileName, static_cast<int>(info->FileNameLength / sizeof(WCHAR)));
                    return true;
                }
            }
            // A request that could not be renewed after the last batch is tried again here.
            if (!pending_ && !issue()) return false;
            DWORD bytes = 0;
            if (!::GetOverlappedResult(folder_, &overlapped_, &bytes, FALSE)) return false;  // nothing yet
            // What came is parsed from a copy while the next request is out.
            std::memcpy(changes_, request_, bytes);
            filled_ = bytes;
            at_ = 0;
            issue();
        }
    }

private:
    HANDLE folder_;
    OVERLAPPED overlapped_ = {};
    bool pending_ = false;
    alignas(DWORD) std::uint8_t request_[16384];
    alignas(DWORD) std::uint8_t changes_[16384];
    DWORD filled_ = 0, at_ = 0;
};

}  // namespace

std::unique_ptr<FolderWatcher> watchFolder(const std::string& folder, std::string& error) {
    // Opening a folder needs the backup-semantics flag, and the overlapped flag lets requests run
    // in the background. The sharing modes let other programs go on writing, renaming and
    // deleting.
    const HANDLE handle = ::CreateFileW(wide(folder).c_str(), FILE_LIST_DIRECTORY,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = "cannot watch " + folder + " (error " + std::to_string(::GetLastError()) + ")";
        return nullptr;
    }
    const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The watcher now owns both handles, so the failure return below closes them through its
    // destructor.
    auto watcher = std::make_unique<WindowsFolderWatcher>(handle, event);
    // The first request goes out here, so changes made before the first nextSaved call are already
    // being collected.
    if (!watcher->issue()) {
        error = "cannot watch " + folder + " (error " + std::to_string(::GetLastError()) + ")";
        return nullptr;
    }
    return watcher;
}

}  // namespace vexa::platform
