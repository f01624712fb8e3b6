#pragma once
// Tells which files of a folder were saved, as the operating system reports them (inotify on
// Linux, ReadDirectoryChangesW on Windows): a look costs one call that does not wait, and
// nothing is read from the disk or allocated while nothing changes.
#include <memory>
#include <string>

namespace vexa::platform {

class FolderWatcher {
public:
    virtual ~FolderWatcher() = default;
    // The name (no folder) of the next file of the folder saved since the last call —
    // written and closed, or moved or renamed into the folder, as editors save — or false
    // when none is waiting. Never waits.
    virtual bool nextSaved(std::string& name) = 0;
};

// Null with `error` set when the folder cannot be watched.
std::unique_ptr<FolderWatcher> watchFolder(const std::string& folder, std::string& error);

}  // namespace vexa::platform
