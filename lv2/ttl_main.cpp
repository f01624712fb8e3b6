// vexa-lv2-ttl DIR: writes the bundle's manifest.ttl and vexa.ttl into DIR.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "live/live_device.h"
#include "lv2/ttl.h"
#include "synth/device_types.h"

namespace {

// The default of each control: the value a fresh device block gives (one device per type).
int freshValue(int type, int column) {
    static int madeType = -1;
    static std::unique_ptr<vexa::live::LiveDevice> device;
    if (type != madeType) {
        device = std::make_unique<vexa::live::LiveDevice>(type, 1, std::span<const std::uint8_t>{});
        madeType = type;
    }
    return device->defaultValue(column);
}

bool write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vexa-lv2-ttl DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const auto types = vexa::synth::deviceTypes();
    if (!write(dir + "/manifest.ttl", vexa::lv2::manifestTtl(types, "vexa.so")) ||
        !write(dir + "/vexa.ttl", vexa::lv2::pluginsTtl(types, freshValue))) {
        std::fprintf(stderr, "vexa-lv2-ttl: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
