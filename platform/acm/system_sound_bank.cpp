/*
 * Reads 16-bit samples out of the sound bank file that Windows keeps in its system directory, or
 * out of a file given by path. The constructors only collect candidate paths; each read opens the
 * file anew and closes it on return, so no handle is held between calls. Without a system
 * directory the list stays empty and every read fails.
 */
#include "platform/acm/system_sound_bank.h"

#include <windows.h>

#include "platform/samples/sample_services.h"

namespace vexa::platform {

namespace {

// Closes the handle on every way out of a scope. Copying is disabled because two owners would
// close it twice.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (valid()) CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// Sharing for reading and writing lets the open succeed while another program has the file open.
HANDLE openShared(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool readExactly(HANDLE file, void* into, DWORD bytes) {
    DWORD got = 0;
    // ReadFile also succeeds at the end of the file with fewer bytes, so the count is compared
    // too.
    return ReadFile(file, into, bytes, &got, nullptr) && got == bytes;
}

std::string systemDirectory() {
    char directory[MAX_PATH + 1] = {};
    const UINT length = GetSystemDirectoryA(directory, MAX_PATH);
    return length > 0 && length <= MAX_PATH ? std::string(directory, length) : std::string();
}

}  // namespace

SystemSoundBank::SystemSoundBank() {
    const std::string system = systemDirectory();
    if (system.empty()) return;
    candidates_ = {system + "\\drivers\\gm.dls", system + "\\drivers\\etc\\gm.dls"};
}

SystemSoundBank::SystemSoundBank(std::string path) : candidates_{std::move(path)} {}

// Tries the candidates in the same order as readWave, so it names the file readWave would use.
std::string SystemSoundBank::openablePath() const {
    for (const std::string& path : candidates_)
        if (FileHandle file(openShared(path)); file.valid()) return path;
    return {};
}

bool SystemSoundBank::readWave(std::uint32_t offset, std::vector<std::int16_t>& samples) const {
    samples.clear();
    for (const std::string& path : candidates_) {
        FileHandle file(openShared(path));
        if (!file.valid()) continue;
        // The first file that opens is the bank, whatever it holds.
        LARGE_INTEGER size{};
        // The size test comes first, so the subtraction cannot go negative.
        if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 4 || offset > size.QuadPart - 4) return false;
        LARGE_INTEGER at{};
        at.QuadPart = offset;
        if (!SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN)) return false;
        unsigned char count[4];
        if (!readExactly(file.get(), count, 4)) return false;
        // The four bytes at `offset` hold the data length in bytes, lowest byte first; an odd last
        // byte is dropped, so 7 gives 3 samples.
        const std::uint32_t bytes = count[0] | (count[1] << 8) | (count[2] << 16) |
                                    (static_cast<std::uint32_t>(count[3]) << 24);
        const std::uint32_t length = bytes / 2;
        // Checked before allocating: in a 100-byte file with offset 40, 56 bytes remain after the
        // count, so at most 28 samples pass.
        if (length > kMaxDecodedSamples || 2ll * length > size.QuadPart - 4 - offset) return false;
        // The file holds little-endian samples, as this machine does.
        samples.resize(length);
        if (length > 0 && !readExactly(file.get(), samples.data(), 2 * length)) {
            samples.clear();
            return false;
        }
        return true;
    }
    return false;
}

}  // namespace vexa::platform
