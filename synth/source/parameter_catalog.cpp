/*
 * Looks up device types and their parameter columns by name in the device type descriptors, with
 * type 0 answered from a local list. Unknown types give empty results rather than errors, so
 * parameterColumn finds nothing for them.
 */
#include "synth/source/parameter_catalog.h"

#include <charconv>

#include "synth/device_types.h"

namespace vexa::synth::source {

namespace {

// The position is the column number: "tempo" is column 2.
constexpr std::string_view kControl[] = {"volume", "rowsPerBeat", "tempo"};

// Accepts the text only if all of it is one decimal int: "12x", "+3", an empty text and an
// overflowing number give nothing.
std::optional<int> parseNumber(std::string_view text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

std::string_view typeKeyword(int type) {
    const DeviceType* t = findDeviceType(type);
    return t ? t->name : std::string_view();
}

std::optional<int> typeFromKeyword(std::string_view word) {
    for (const DeviceType& t : deviceTypes())
        if (t.name == word) return t.number;
    // Names were tried first, so the prefix is cut only from words that match none. "type12" and
    // "12" both give 12, which isn't checked against the known types.
    if (word.substr(0, 4) == "type") word.remove_prefix(4);
    return parseNumber(word);
}

std::span<const std::string_view> parameterNames(int type) {
    if (type == 0) return kControl;
    const DeviceType* t = findDeviceType(type);
    return t ? t->parameters : std::span<const std::string_view>();
}

std::optional<int> parameterColumn(int type, std::string_view name) {
    const auto names = parameterNames(type);
    for (std::size_t j = 0; j < names.size(); ++j)
        if (names[j] == name) return static_cast<int>(j);
    return std::nullopt;
}

}  // namespace vexa::synth::source
