/*
 * Finds a sound bank file and reads single waves from it. The search builds an ordered list of
 * paths and takes the first regular file. Each read opens the file anew through openWave, which
 * checks the count against the file size before anything is allocated, so no file position is kept
 * between calls.
 */
#include "platform/soundbank/file_sound_bank.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/samples/sample_services.h"

namespace vexa::platform {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The file positioned just past the count at `offset`, and L; nothing where the count or the
// samples run past the end of the file or L exceeds the longest sample.
std::optional<std::uint32_t> openWave(const std::filesystem::path& path, std::uint32_t offset, File& file) {
    file.reset(std::fopen(path.c_str(), "rb"));
    if (!file) return std::nullopt;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // Testing `size < 4` first keeps `size - 4` from wrapping. In a 100-byte file offset 96 passes
    // and 97 is refused.
    if (ec || size < 4 || offset > size - 4) return std::nullopt;
    if (std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0) return std::nullopt;
    unsigned char count[4];
    if (std::fread(count, 1, 4, file.get()) != 4) return std::nullopt;
    const std::uint32_t bytes = count[0] | (count[1] << 8) | (count[2] << 16) |
                                (static_cast<std::uint32_t>(count[3]) << 24);
    const std::uint32_t length = bytes / 2;
    // An odd last byte is dropped: with 56 bytes left after the count, a count of 57 gives L = 28
    // and passes, while 58 gives 29 and fails.
    if (length > kMaxDecodedSamples || 2ull * length > size - 4 - offset) return std::nullopt;
    return length;
}

}  // namespace

std::optional<std::uint32_t> FileSoundBank::waveLength(std::uint32_t offset) const {
    File file;
    return openWave(path_, offset, file);
}

// A count of 0 or 1 succeeds with no samples. `samples` is filled after the whole read succeeds,
// so a short read leaves it empty.
bool FileSoundBank::readWave(std::uint32_t offset, std::vector<std::int16_t>& samples) const {
    samples.clear();
    File file;
    const auto wave = openWave(path_, offset, file);
    if (!wave) return false;
    const std::uint32_t length = *wave;
    std::vector<unsigned char> raw(2ull * length);
    if (std::fread(raw.data(), 1, raw.size(), file.get()) != raw.size()) return false;
    samples.resize(length);
    // Low byte first whatever the host's byte order: FE FF becomes 0xFFFE, which is -2.
    for (std::uint32_t i = 0; i < length; ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(raw[2 * i] | (raw[2 * i + 1] << 8)));
    return true;
}

std::filesystem::path executableDirectory() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

std::vector<std::filesystem::path> soundBankCandidates() {
    if (const char* env = std::getenv("VEXA_SOUND_BANK"); env && *env) return {std::filesystem::path(env)};
    std::vector<std::filesystem::path> list;
    const auto exeDir = executableDirectory();
    // With an empty directory the first entry would be a bare "gm.dls", looked up in the working
    // directory.
    if (!exeDir.empty()) {
        list.push_back(exeDir / "gm.dls");
        list.push_back(exeDir / ".." / "share" / "vexa" / "gm.dls");
    }
#ifdef VEXA_DATA_DIR
    list.push_back(std::filesystem::path(VEXA_DATA_DIR) / "gm.dls");
#endif
    list.push_back("/usr/share/sounds/vexa/gm.dls");
    return list;
}

std::optional<std::filesystem::path> findSoundBank() {
    for (const auto& candidate : soundBankCandidates()) {
        // With an error code the test does not throw; a candidate that cannot be examined counts
        // as absent and the search goes on.
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

}  // namespace vexa::platform
