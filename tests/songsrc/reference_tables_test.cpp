// The Python reference synthesizer (tools/reference-synth) keeps its own model of the device
// types; this keeps that model's types, parameter counts, render rules and record sizes equal
// to the descriptors.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "synth/device_types.h"

namespace vexa::synth {
namespace {

std::string referenceTable() {
    const std::string command = "cd '" VEXA_SOURCE_DIR
                                "/tools/reference-synth' && python3 -c "
                                "'import ref_synth; ref_synth.print_device_table()' 2>&1";
    std::string out;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0) << out;
    return out;
}

const char* ruleWord(RenderRule rule) {
    switch (rule) {
    case RenderRule::instrument: return "instrument";
    case RenderRule::alwaysRenders: return "always";
    case RenderRule::onInput: return "input";
    case RenderRule::none: break;
    }
    return "none";
}

// The same lines from the descriptors: type, parameter columns, rule, R for D = 0..10.
std::string descriptorTable() {
    std::ostringstream out;
    for (const DeviceType& t : deviceTypes()) {
        out << t.number << ' ' << t.parameterCount() << ' ' << ruleWord(t.rule);
        for (int d = 0; d <= 10; ++d) out << ' ' << t.recordSize(d);
        out << '\n';
    }
    return out.str();
}

TEST(DeviceTypes, TheReferenceSynthesizerModelsTheSameTypes) { EXPECT_EQ(referenceTable(), descriptorTable()); }

}  // namespace
}  // namespace vexa::synth
