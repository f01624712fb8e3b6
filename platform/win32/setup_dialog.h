#pragma once
// The setup dialog: a modal dialog from a template held in memory that lists the primary
// display's 32-bit modes with an aspect label, offers the three window styles, and on
// "Run" writes the choice into the settings.
#include <cstdint>
#include <vector>

#include "platform/win32/dialog_template.h"
#include "platform/graphics/gpu_device_factory.h"

namespace vexa::platform {

struct DisplayMode {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The control ids of the template.
enum SetupControl : std::int32_t {
    kResolutionList = 1001,
    kWindowStyleList = 1006,
    kBrandLabel = 1007,
    kResolutionLabel = 1008,
    kWindowStyleLabel = 1009,
};

constexpr std::uint32_t kMaxDisplayModes = 64;

// " (4:3)", " (5:4)", " (16:9)", " (16:10)" when width / height, rounded to single
// precision, is exactly that ratio; "" otherwise.
const char* aspectLabel(std::int32_t width, std::int32_t height);

// The list of modes the dialog shows, built from the display's modes in enumeration order:
// 32 bits per pixel only, at most 64 entries, and a size repeated right after itself (as
// at several refresh rates) listed once.
class DisplayModeList {
public:
    void consider(std::int32_t width, std::int32_t height, std::uint32_t bitsPerPixel);
    std::uint32_t count() const { return count_; }
    const DisplayMode& operator[](std::uint32_t i) const { return modes_[i]; }

private:
    DisplayMode modes_[kMaxDisplayModes];
    std::uint32_t count_ = 0;
};

// The seven-item template of the dialog.
DialogTemplate setupDialogTemplate();
// Lays out a label of the template's right-aligned column for the face the system gave the
// dialog: its measured text ends where the column ends, drawn left-aligned in a box that
// reaches the control beside it (`nextId`). A right-aligned static control clips the last
// glyph when the face draws wider than it measures (Wine's substitutes do: "Window style:"
// lost its colon), and a substitute can be wider than the column. `window` is the dialog.
void fitLabel(void* window, std::int32_t id, std::int32_t nextId);

class SetupDialog {
public:
    // Runs the dialog modally. True for Run, false for Cancel (also Escape and the close
    // box). A dialog that cannot be created counts as Run and leaves the settings as they are.
    bool show(void* instance, StartupSettings& settings);

    // The dialog procedure's view of a message; public for the procedure only.
    std::intptr_t handleMessage(void* dialog, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

    const DisplayModeList& modes() const { return modes_; }

private:
    void initialise(void* dialog);
    void run(void* dialog);

    StartupSettings* settings_ = nullptr;
    DisplayModeList modes_;
};

}  // namespace vexa::platform
