// The sound pieces: the system sound bank reader on a file of its own, ACM decoding of a
// GSM 6.10 file (checksum compared with the Linux decoder by the script), and DirectSound
// playing the compiled-in song for a few seconds with the playback clock.
//   smoke-sound [--gsm FILE] [--play]
#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "audio/audio_output.h"
#include "data/compiled_song.h"
#include "platform/acm/acm_gsm_decoder.h"
#include "platform/acm/system_sound_bank.h"
#include "platform/dsound/directsound_stream_buffer.h"
#include "platform/dsound/performance_counter_time_source.h"
#include "tests/windows/smoke_check.h"

using namespace vexa;
using namespace vexa::platform;
using smoke::check;

namespace {

// Writes a 16-byte bank file to the temporary folder and reads it back at good and bad offsets. A
// wave here is a 4-byte little-endian byte count followed by its 16-bit samples.
void checkSoundBank() {
    char directory[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, directory);
    const std::string path = std::string(directory) + "vexa-smoke-bank.dls";
    {
        // 6 bytes of padding, then a wave of three samples.
        const unsigned char bytes[] = {0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 1, 0, 0xFF, 0xFF, 0x00, 0x80};
        // The stream's scope ends before the bank is read, so the bytes are flushed and the file
        // closed by then.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    SystemSoundBank bank(path);
    std::vector<std::int16_t> samples;
    // Offset 6 holds the length 6, so three samples follow: 01 00 is 1, FF FF is -1 and 00 80 is
    // -32768.
    check(bank.readWave(6, samples) && samples == std::vector<std::int16_t>{1, -1, -32768},
          "sound bank: three samples read at the stored offset");
    // At offset 7 the length bytes are 00 00 00 01, which is 16777216, far more than the file
    // holds.
    check(!bank.readWave(7, samples) && samples.empty(), "sound bank: a length running past the end is refused");
    // At 13 the 4-byte length would end at 17 in a 16-byte file; adding 16 or more to 0xFFFFFFF0
    // wraps round in 32 bits.
    check(!bank.readWave(13, samples) && !bank.readWave(0xFFFFFFF0u, samples),
          "sound bank: offsets past the end are refused");
    // Another program holding the bank open for writing does not keep it from being read.
    HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    check(writer != INVALID_HANDLE_VALUE && bank.readWave(6, samples), "sound bank: reads while another handle writes");
    // Closed before the delete: this handle does not share delete access, so DeleteFileA would
    // fail while it is open.
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    DeleteFileA(path.c_str());
    check(!SystemSoundBank("Z:\\no\\such\\gm.dls").readWave(0, samples), "sound bank: a missing file reads nothing");

    SystemSoundBank system;
    std::printf("     system bank candidates: %s | %s\n",
                system.candidates().size() > 0 ? system.candidates()[0].c_str() : "-",
                system.candidates().size() > 1 ? system.candidates()[1].c_str() : "-");
    // Printed without a check, so a machine with no bank installed can still pass.
    const std::string found = system.openablePath();
    std::printf("     system bank: %s\n", found.empty() ? "none installed" : found.c_str());
}

// Splits the file into a 20-byte format header and data in 65-byte blocks, each holding 320
// samples, then decodes it through ACM.
void checkGsm(const char* file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    // A file that cannot be opened gives an empty vector, so this also keeps the spans below
    // within the bytes.
    if (!check(bytes.size() > 20, "gsm: the encoded file reads")) return;
    const std::span<const std::uint8_t> header(bytes.data(), 20);
    const std::span<const std::uint8_t> data(bytes.data() + 20, bytes.size() - 20);
    AcmGsmDecoder decoder;
    check(decoder.hasDriver(), "gsm: an ACM driver offers mono 44100 Hz GSM 6.10");
    std::vector<std::int16_t> out(data.size() / 65 * 320 + 10000, 0);
    const std::size_t produced = decoder.decodeGsm(header, data, out);
    // The decoder returns bytes, not samples: 650 data bytes are 10 blocks, so 10 * 640 = 6400.
    // The division drops a trailing partial block.
    check(produced == data.size() / 65 * 640, "gsm: every block decodes to 320 samples");
    std::printf("     gsm pcm-bytes %zu fnv1a64 %016llx\n", produced, smoke::fnv1a(out.data(), produced));

    std::vector<std::uint8_t> stereo(header.begin(), header.end());
    stereo[2] = 2;  // two channels: refused, as on Linux
    std::vector<std::int16_t> silent(1000, 0);
    check(decoder.decodeGsm(stereo, data, silent) == 0, "gsm: a stereo header decodes nothing");
}

void checkPlayback() {
    std::string error;
    auto buffer = DirectSoundStreamBuffer::open(nullptr, &error);
    if (!check(buffer != nullptr, "directsound: the stream buffer opens")) {
        std::printf("     %s\n", error.c_str());
        return;
    }
    // Declared ahead of the output that is given it, so it is destroyed after it.
    PerformanceCounterTimeSource time;
    audio::AudioOutput output(std::move(buffer), time);
    check(output.startMusic(data::compiledSong()), "directsound: the compiled-in song starts");
    std::uint32_t first = output.musicTime();
    std::uint32_t last = first;
    for (int i = 0; i < 8; ++i) {
        Sleep(500);
        last = output.musicTime();
        std::printf("     after %4d ms: musicTime %u, frames written %lld\n", 500 * (i + 1), last,
                    static_cast<long long>(output.framesWritten()));
    }
    output.stopMusic();
    check(first == 0, "directsound: the clock reads 0 at the start");
    // 4 s in, the clock is about 2 s (the buffer's delay); allow for a slow start.
    check(last >= 1000 && last <= 3000, "directsound: the clock runs about 2 s behind after 4 s");
    // Read after stopMusic, so the count has to survive the stop.
    check(output.framesWritten() > 0, "directsound: the render thread wrote frames");
}

}  // namespace

// The bank check needs no arguments and runs each time; the other two run in the order their
// options are given.
int main(int argc, char** argv) {
    checkSoundBank();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gsm") == 0 && i + 1 < argc)
            checkGsm(argv[++i]);
        else if (std::strcmp(argv[i], "--play") == 0)
            checkPlayback();
    }
    return smoke::exitStatus();
}
