#pragma once
// What the frames and the soundtrack of a capture depend on: the settings every renderer
// process of one capture, and every machine of a capture made in segments, must share.
//
// The table in capture_settings.cpp is the one place a setting is named. It gives the
// command-line options, the arguments a renderer process is started with (read back by the
// same table), and the list of options scripts/capture-cluster.sh hands on to the other
// machines (`vexa-capture --print-settings`). A new setting is a member here, a row there,
// and the code that uses it.
#include <cstdint>
#include <string>
#include <vector>

#include "content/timeline.h"
#include "tools/common/number_option.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace vexa::capture {

struct CaptureSettings {
    std::uint32_t fps = 30;
    std::uint32_t width = 1280, height = 720;  // the screen; the picture is its centred 16:9 area
    std::uint32_t fromMs = 0;
    std::uint32_t toMs = endTime;  // exclusive
    // What is shown and heard from files in place of what is compiled in (empty: compiled
    // in). Every renderer process reads them itself; machines of a capture in segments need
    // the same files under the same names.
    std::string timelineFile;
    std::string songFile;  // source or blob
    std::string programsDir;

    bool operator==(const CaptureSettings&) const = default;
};

// The settings' options on a command line: added to a parser, then read into the settings.
class SettingOptions {
public:
    // Adds an option for every setting to `app`; `app` keeps pointers into this object.
    explicit SettingOptions(CLI::App& app);
    SettingOptions(const SettingOptions&) = delete;
    SettingOptions& operator=(const SettingOptions&) = delete;
    // The given options into `settings` (the others keep their values); returns "" or a
    // one-line message naming the option.
    std::string read(CaptureSettings& settings) const;

private:
    std::vector<std::string> texts_;  // one per setting, as given
    std::vector<const CLI::Option*> options_;
};

// The settings as command-line arguments ("--fps", "30", ...) that read back to them; a
// file setting that is not given is left out.
std::vector<std::string> settingArguments(const CaptureSettings& settings);

// The settings' option names, one a line: each takes one value.
std::string settingNames();

using tools::readNumber;

}  // namespace vexa::capture
