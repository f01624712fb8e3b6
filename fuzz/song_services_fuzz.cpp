// Renders what the song reader accepts with the sample services of the Linux programs: the
// libgsm decoder for stored GSM samples, and a sound bank file for the bank granular devices.
// The input carries the bank itself (fuzz_input.h: its length, the bank, then the song), so
// waves are found where the song's offsets point as often as not. Every song the reader
// accepts renders without a memory error, within the sample budget, with a finite master bus.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "platform/gsm/gsm_decoder.h"
#include "platform/soundbank/file_sound_bank.h"
#include "synth/sample_budget.h"
#include "synth/song.h"

namespace {

// One bank file per fuzzing process, rewritten for every input.
const std::string& bankPath() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/vexa-fuzz-bank-" + std::to_string(::getpid()) + ".dls";
    }();
    return path;
}

void removeBank() { std::remove(bankPath().c_str()); }

bool writeBank(std::span<const std::uint8_t> bank) {
    static const bool removedAtExit = std::atexit(removeBank) == 0;
    (void)removedAtExit;
    std::FILE* f = std::fopen(bankPath().c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bank.data(), 1, bank.size(), f) == bank.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [bankBytes, songBytes] = vexa::fuzz::splitBankAndSong({data, size});
    vexa::synth::SongReadResult result = vexa::synth::readSong(songBytes);
    if (!result) return 0;
    if (!writeBank(bankBytes)) {
        std::fprintf(stderr, "cannot write the bank file %s\n", bankPath().c_str());
        std::abort();
    }
    static const vexa::platform::GsmDecoder decoder;
    const vexa::platform::FileSoundBank bank(bankPath());
    const vexa::platform::SampleServices services{&decoder, &bank};
    // The tools refuse a song past the sample budget; the renderer keeps to it regardless.
    (void)vexa::synth::sampleBudgetError(*result.song, services);
    vexa::synth::SongRenderer renderer(std::move(*result.song), services);
    vexa::fuzz::renderFinite(renderer);
    return 0;
}
