// The Linux side of the GSM comparison: decodes a file of vexa-song gsm-encode (20-byte wave
// format header + GSM 6.10 blocks) with libgsm and prints what smoke-sound prints for ACM.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/gsm/gsm_decoder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gsm_reference FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.size() <= 20) {
        std::fprintf(stderr, "gsm_reference: %s is not GSM sample data\n", argv[1]);
        return 2;
    }
    const std::span<const std::uint8_t> header(bytes.data(), 20);
    const std::span<const std::uint8_t> data(bytes.data() + 20, bytes.size() - 20);
    std::vector<std::int16_t> out(data.size() / 65 * 320 + 10000, 0);
    const std::size_t produced = vexa::platform::GsmDecoder().decodeGsm(header, data, out);
    unsigned long long hash = 0xcbf29ce484222325ull;
    const auto* p = reinterpret_cast<const unsigned char*>(out.data());
    for (std::size_t i = 0; i < produced; ++i) hash = (hash ^ p[i]) * 0x100000001b3ull;
    std::printf("     gsm pcm-bytes %zu fnv1a64 %016llx\n", produced, hash);
    return 0;
}
