// vexa-song gsm-encode: a WAV file as GSM 6.10 sample data for songs (the 20-byte wave
// format header followed by the 65-byte blocks).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/common/output_file.h"
#include "tools/common/tool_error.h"
#include "tools/vexa-song/commands.h"

#if HAVE_VEXA_PLATFORM_GSM
#include "platform/gsm/gsm_encoder.h"
#endif

namespace vexa::tools::song {

namespace {
struct GsmOptions {
    std::string input;
    std::string output;
};
}  // namespace

Runner addGsmEncodeCommand(CLI::App& app) {
    // The parser writes into these options only after this function has returned, so the runner
    // captures the shared pointer by value to keep them alive until it runs.
    auto o = std::make_shared<GsmOptions>();
    CLI::App* c = app.add_subcommand("gsm-encode", "encode a WAV file as GSM 6.10 sample data for a song");
    c->add_option("IN", o->input, "input sound file (mono, or channels mixed to mono; its rate is kept)")->required();
    c->add_option("-o,--output", o->output,
                  "output file ('-' for standard output): 20-byte wave format header + GSM 6.10 blocks")
        ->required();
    return [o]() -> int {
#if HAVE_VEXA_PLATFORM_GSM
        std::string error;
        std::vector<std::int16_t> pcm;
        // Filled in by the WAV reader and passed on unchanged: nothing here resamples.
        std::uint32_t rate = 0;
        if (!platform::readWavMono(o->input, pcm, rate, &error)) throw badInput(error);
        const platform::GsmEncoded encoded = platform::encodeGsm(pcm, rate);
        // The wave format header goes first and the blocks follow without padding. Ten 65-byte
        // blocks make 650 bytes of data and, with the 20-byte header, a file of 670; the message
        // below reports only the 650.
        std::vector<std::uint8_t> bytes(encoded.waveFormat.begin(), encoded.waveFormat.end());
        bytes.insert(bytes.end(), encoded.data.begin(), encoded.data.end());
        writeOutput(o->output, bytes.data(), bytes.size());
        // With '-' the sample data itself goes to standard output, so the message is left out
        // there.
        if (o->output != "-")
            std::printf("wrote %s: %zu bytes of GSM 6.10, %u samples in, %u decoded, %u Hz\n",
                        printable(o->output).c_str(), encoded.data.size(), encoded.inputSamples, encoded.decodedSamples,
                        encoded.sampleRate);
        return 0;
#else
        // The command is registered in either build, so without the encoder it still parses its
        // options and fails only when run.
        throw failure("gsm-encode needs libgsm, which this build does not have");
#endif
    };
}

}  // namespace vexa::tools::song
