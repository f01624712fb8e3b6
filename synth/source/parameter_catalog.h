#pragma once
// The names a song source uses for device types and their parameter columns, read from the
// device type descriptors; the control track (type 0) adds its own three.
#include <optional>
#include <span>
#include <string_view>

namespace vexa::synth::source {

// The source name of a device type ("unison", "reverb", ...); empty for types without a device.
std::string_view typeKeyword(int type);
// The type for a source name: a keyword, "typeN" or a plain number. Nothing if unknown.
std::optional<int> typeFromKeyword(std::string_view word);

// Names of the parameter columns of a type, in column order (lower camelCase). The control
// track (type 0) has volume, rowsPerBeat and tempo.
std::span<const std::string_view> parameterNames(int type);
// Column of a parameter name for a type, or nothing.
std::optional<int> parameterColumn(int type, std::string_view name);

}  // namespace vexa::synth::source
