#pragma once
// The bundle's Turtle description, written from the device type descriptors: one plugin per
// type that makes a device, its ports from portLayout and its parameter columns.
#include <span>
#include <string>

#include "synth/device_types.h"

namespace vexa::lv2 {

// manifest.ttl: every plugin, its binary and its description file.
std::string manifestTtl(std::span<const synth::DeviceType> types, const std::string& binary);
// vexa.ttl: the plugins and their ports. `defaults(type, column)` gives each control's default.
std::string pluginsTtl(std::span<const synth::DeviceType> types, int (*defaults)(int type, int column));

}  // namespace vexa::lv2
