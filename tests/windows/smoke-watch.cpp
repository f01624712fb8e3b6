// The folder watcher on Windows: a file written into a watched folder, and one renamed into
// it as editors save, are each reported by name.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/watch/folder_watcher.h"

namespace {

bool seen(vexa::platform::FolderWatcher& watcher, const std::string& expected) {
    std::string name;
    for (int i = 0; i < 200; ++i) {
        while (watcher.nextSaved(name))
            if (name == expected) return true;
        ::Sleep(10);
    }
    return false;
}

void write(const std::string& path, const char* text) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fputs(text, f);
        std::fclose(f);
    }
}

}  // namespace

// With `--wait NAME` it reports only whether NAME is saved in the folder, by another
// program, within 10 s (Wine: a file written from Linux).
int main(int argc, char** argv) {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "vexa-smoke-watch";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    std::string error;
    auto watcher = vexa::platform::watchFolder(folder, error);
    if (!watcher) {
        std::printf("FAIL cannot watch %s: %s\n", folder.c_str(), error.c_str());
        return 1;
    }
    std::string name;
    if (argc == 3 && std::string(argv[1]) == "--wait") {
        std::printf("watching %s\n", folder.c_str());
        std::fflush(stdout);
        for (int i = 0; i < 1000; ++i) {
            while (watcher->nextSaved(name))
                if (name == argv[2]) {
                    std::printf("ok   %s saved by another program\n", argv[2]);
                    return 0;
                }
            ::Sleep(10);
        }
        std::printf("FAIL %s not seen\n", argv[2]);
        return 1;
    }
    const bool quiet = !watcher->nextSaved(name);
    write(folder + "\\written.txt", "one");
    const bool written = seen(*watcher, "written.txt");
    write(folder + "\\saved.tmp", "two");
    ::MoveFileExA((folder + "\\saved.tmp").c_str(), (folder + "\\renamed.txt").c_str(), MOVEFILE_REPLACE_EXISTING);
    const bool renamed = seen(*watcher, "renamed.txt");
    std::printf("%s nothing before a change\n%s a file written\n%s a file renamed into the folder\n",
                quiet ? "ok  " : "FAIL", written ? "ok  " : "FAIL", renamed ? "ok  " : "FAIL");
    return quiet && written && renamed ? 0 : 1;
}
