/*
 * Runs the program with nobody at the keyboard, steered by environment variables, and reports each
 * stage on stdout. The constructor reads the settings; after that the program calls in at each
 * stage, from the setup dialog through device, build and music to shutdown. A helper thread
 * answers the dialog and is joined before the run continues. Within a frame, musicTime supplies
 * the clock, frameComposed reads the picture back and framePresented then advances frames_, the
 * counter that the other two use as the index of the current frame. Without VEXA_SMOKE the stage
 * calls do nothing and musicTime returns the real clock.
 */
#include "tests/windows/unattended_run.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "content/startup_build.h"
#include "content/timeline.h"
#include "gpu/graphics_device.h"
#include "platform/win32/setup_dialog.h"

namespace vexa {

namespace {

double seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Alpha is ignored: 0, 0, 0, 255 counts as black and 0, 1, 0, 255 as lit. The size must be a
// multiple of 4.
std::size_t litPixels(const std::vector<std::uint8_t>& rgba) {
    std::size_t lit = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4) lit += (rgba[i] | rgba[i + 1] | rgba[i + 2]) != 0;
    return lit;
}

std::string windowText(HWND window) {
    char buffer[128] = {};
    GetWindowTextA(window, buffer, sizeof buffer);
    return buffer;
}

std::string comboText(HWND combo) {
    // SendMessage waits until the thread that owns the list has answered. With nothing selected
    // the index is CB_ERR, which is -1.
    const LRESULT index = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (index < 0) return "(none)";
    char buffer[128] = {};
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

const char* styleName(std::int32_t style) {
    switch (style) {
    case 0: return "Windowed";
    case 1: return "Fullscreen";
    case 2: return "Borderless";
    default: return "?";
    }
}

}  // namespace

// An unset or empty VEXA_SMOKE returns at once, so the other variables have no effect on their
// own.
UnattendedRun::UnattendedRun() {
    const char* value = std::getenv("VEXA_SMOKE");
    if (value == nullptr || *value == '\0') return;
    enabled_ = true;
    if (std::strcmp(value, "cancel") == 0) {
        cancel_ = true;
    } else {
        const long frames = std::strtol(value, nullptr, 10);
        // Zero, negative numbers and text that is no number all become one frame, so the limit can
        // be reached.
        frameLimit_ = frames > 0 ? static_cast<std::uint32_t>(frames) : 1;
    }
    if (const char* style = std::getenv("VEXA_SMOKE_STYLE"); style != nullptr && *style >= '0' && *style <= '2')
        style_ = *style - '0';
    if (const char* from = std::getenv("VEXA_SMOKE_FROM"); from != nullptr) {
        const long ms = std::strtol(from, nullptr, 10);
        // An offset outside 1 to endTime - 1 counts as no shift.
        clockOffset_ = ms > 0 && ms < static_cast<long>(endTime) ? static_cast<std::uint32_t>(ms) : 0;
    }
    if (const char* at = std::getenv("VEXA_SMOKE_AT"); at != nullptr && *at != '\0') {
        const char* folder = std::getenv("VEXA_SMOKE_FRAMES");
        framesFolder_ = folder != nullptr ? folder : ".";
        // Entries are T or P:T (a preceding frame at P < T, not written).
        for (const char* p = at; valid_ && *p != '\0';) {
            // For example, "1000,2000:2500" gives three held frames: 1000 written, 2000 not
            // written, 2500 written.
            char* end = nullptr;
            unsigned long ms = std::strtoul(p, &end, 10);
            // strtoul leaves end at p when it finds no digits, which refuses an empty entry such
            // as the one in "1000,,2000".
            valid_ = end != p && ms < endTime;
            if (valid_ && *end == ':') {
                const char* next = end + 1;
                const unsigned long preceding = ms;
                ms = std::strtoul(next, &end, 10);
                valid_ = end != next && preceding < ms && ms < endTime;
                if (valid_) held_.push_back({static_cast<std::uint32_t>(preceding), false});
            }
            valid_ = valid_ && (*end == ',' || *end == '\0');
            if (!valid_) break;
            held_.push_back({static_cast<std::uint32_t>(ms), true});
            // Steps over the comma or stops on the terminator, so a comma at the very end is
            // accepted.
            p = *end == ',' ? end + 1 : end;
        }
        if (!valid_)
            line("VEXA_SMOKE_AT must be instants T or P:T (P < T < %u ms) separated by commas, not \"%s\"", endTime,
                 at);
        // The held frames come on top of the requested ones: VEXA_SMOKE=1 with three held frames
        // gives a limit of 4, and the fourth is the one whose lit pixels are counted.
        frameLimit_ += static_cast<std::uint32_t>(held_.size());
    }
}

UnattendedRun::~UnattendedRun() {
    // Destroying a std::thread that is still joinable ends the program, so this covers a run that
    // did not get to setupFinished.
    if (helper_.joinable()) helper_.join();
}

void UnattendedRun::line(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::fputs("smoke: ", stdout);
    std::vprintf(format, arguments);
    std::fputc('\n', stdout);
    // Flushed line by line, so the report up to that point survives if the program dies later.
    std::fflush(stdout);
    va_end(arguments);
}

// Has to be called before the dialog runs, because the helper thread looks for its window while
// the calling thread is busy with it.
void UnattendedRun::setupShowing() {
    if (enabled_) helper_ = std::thread([this] { answerDialog(); });
}

void UnattendedRun::answerDialog() {
    HWND dialog = nullptr;
    // The dialog is shown once WM_INITDIALOG has filled its lists.
    for (int i = 0; i < 400 && dialog == nullptr; ++i) {  // up to 20 s
        dialog = FindWindowA(nullptr, "quorvel vexa engine");
        // A window that exists but is still hidden counts as not found, so the lists are not read
        // half filled.
        if (dialog != nullptr && !IsWindowVisible(dialog)) dialog = nullptr;
        if (dialog == nullptr) Sleep(50);
    }
    if (dialog == nullptr) {
        line("the setup dialog did not appear");
        return;
    }
    HWND modes = GetDlgItem(dialog, platform::kResolutionList);
    HWND styles = GetDlgItem(dialog, platform::kWindowStyleList);
    line("setup dialog \"%s\": %ld resolutions, selected \"%s\", style \"%s\", buttons \"%s\" / \"%s\"",
         windowText(dialog).c_str(), static_cast<long>(SendMessageA(modes, CB_GETCOUNT, 0, 0)),
         comboText(modes).c_str(), comboText(styles).c_str(), windowText(GetDlgItem(dialog, IDOK)).c_str(),
         windowText(GetDlgItem(dialog, IDCANCEL)).c_str());
    if (!cancel_ && style_ >= 0) {
        // The style number doubles as the position in the list. The next line reads the selection
        // back, so the report shows what the list really took.
        SendMessageA(styles, CB_SETCURSEL, static_cast<WPARAM>(style_), 0);
        line("selected style \"%s\"", comboText(styles).c_str());
    }
    const int button = cancel_ ? IDCANCEL : IDOK;
    line("pressing %s", cancel_ ? "Cancel" : "Run");
    // Posted rather than sent, so the helper does not wait for the dialog to handle the press and
    // can finish by itself.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
}

void UnattendedRun::setupFinished(bool run, std::int32_t width, std::int32_t height, std::int32_t windowStyle) {
    if (!enabled_) return;
    // The join puts the helper's lines ahead of the result below. If the dialog was not found, it
    // can last until the helper's search gives up.
    if (helper_.joinable()) helper_.join();
    if (run)
        line("dialog returned Run: %d x %d, %s", width, height, styleName(windowStyle));
    else
        line("dialog returned Cancel: nothing is created");
}

void UnattendedRun::deviceCreated(std::uint32_t width, std::uint32_t height, std::uint32_t renderWidth,
                                  std::uint32_t renderHeight) {
    if (!enabled_) return;
    // Takes the foreground window to be the program's own; with none, the title stays empty and
    // the client size 0 x 0.
    HWND window = GetForegroundWindow();
    RECT client{};
    if (window != nullptr) GetClientRect(window, &client);
    wchar_t title[96] = {};
    if (window != nullptr) GetWindowTextW(window, title, 96);
    char utf8[192] = {};
    WideCharToMultiByte(CP_UTF8, 0, title, -1, utf8, sizeof utf8, nullptr, nullptr);
    line("window \"%s\" (client %ld x %ld) and Direct3D 11 device: back buffer %u x %u, render size %u x %u", utf8,
         static_cast<long>(client.right), static_cast<long>(client.bottom), width, height, renderWidth, renderHeight);
}

bool UnattendedRun::deviceFailed(const char* error) {
    if (enabled_) line("Error creating Vexa window / D3D11 device! (%s)", error);
    // Tells the caller whether an unattended run is active and the error has therefore been
    // reported here.
    return enabled_;
}

void UnattendedRun::buildStarted() {
    if (enabled_) buildStart_ = seconds();
}

void UnattendedRun::buildFinished(const StartupBuild& objects) {
    if (!enabled_) return;
    line("start-up build in %.2f s", seconds() - buildStart_);

    std::string compiled, empty;
    // Each program's name goes to one of the two lists, depending on whether it compiled.
    for (const shaders::ProgramRow& row : shaders::programs())
        (objects.programs[shaders::index(row.id)].isCompiled() ? compiled : empty) += std::string(" ") + row.name;
    line("programs compiled:%s; left empty:%s", compiled.empty() ? " none" : compiled.c_str(),
         empty.empty() ? " none" : empty.c_str());
    int cards = 0;
    for (const Texture* card : objects.titleCardTextures) cards += card != nullptr;
    line("%u scenes, %d of %u title-card textures", sceneCount, cards, titleCardCount);
    const GraphicsDevice& device = objects.device();
    // Four bytes per pixel, allocated once for the frames to come: 1920 x 1080 takes 8294400
    // bytes. Until this has run, readBack reports failure.
    pixels_.resize(static_cast<std::size_t>(device.width()) * device.height() * 4);
}

void UnattendedRun::musicStarted(bool withSound) {
    if (!enabled_) return;
    // Held instants take precedence over a shift, as in musicTime. The temporary string lives
    // until the call returns, so its c_str() is valid while the line is printed.
    line("music started (%s)%s",
         withSound ? "DirectSound" : "no sound device: silent, clock on the performance counter",
         !held_.empty() ? ", clock frozen at the given instants"
         : clockOffset_ ? (", clock shifted by " + std::to_string(clockOffset_) + " ms").c_str()
                        : "");
    loopStart_ = seconds();
}

std::uint32_t UnattendedRun::musicTime(std::uint32_t music) {
    if (!enabled_) return music;
    // frames_ changes only when a frame is presented, so repeated calls within one frame agree on
    // a held instant. Past the last entry the clock stays there: with three entries, frame index 5
    // uses index 2.
    lastClock_ = held_.empty() ? music + clockOffset_ : held_[std::min<std::size_t>(frames_, held_.size() - 1)].t;
    return lastClock_;
}

// Must run before framePresented for the same frame, while frames_ is still its index. The limit
// exceeds the number of held frames by at least one, so the final frame falls in the second
// branch.
void UnattendedRun::frameComposed(const StartupBuild& objects, std::uint32_t t) {
    if (!enabled_) return;
    if (frames_ < held_.size()) {
        // A preceding frame is rendered but not read back. The file is named after the instant,
        // such as frame_2500.ppm.
        if (held_[frames_].written && readBack(objects))
            writeShot(framesFolder_ + "\\frame_" + std::to_string(t) + ".ppm", objects.device().width(),
                      objects.device().height());
    } else if (frames_ + 1 == frameLimit_ && readBack(objects)) {
        line("last frame: %zu of %zu pixels not black", litPixels(pixels_), pixels_.size() / 4);
        if (const char* path = std::getenv("VEXA_SMOKE_SHOT"); path != nullptr && *path != '\0')
            writeShot(path, objects.device().width(), objects.device().height());
    }
}

bool UnattendedRun::readBack(const StartupBuild& objects) {
    if (pixels_.empty() || !objects.device().readBackBuffer(pixels_.data(), pixels_.size())) {
        line("frame %u: read-back failed", frames_ + 1);
        return false;
    }
    return true;
}

// The rename at the end means that nobody finds a half-written picture under the final name.
void UnattendedRun::writeShot(const std::string& path, std::uint32_t width, std::uint32_t height) const {
    // Binary PPM, written under a temporary name and renamed when complete.
    const std::string partial = path + ".partial";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    bool ok = file != nullptr;
    if (ok) {
        ok = std::fprintf(file, "P6\n%u %u\n255\n", width, height) > 0;
        // Writes red, green and blue and skips the fourth byte, as a P6 picture has no alpha.
        for (std::size_t i = 0; ok && i < pixels_.size(); i += 4) ok = std::fwrite(&pixels_[i], 1, 3, file) == 3;
        // fclose comes first so that it runs even after a failed write; an error while flushing
        // also counts as failure.
        ok = std::fclose(file) == 0 && ok;
    }
    if (ok) ok = MoveFileExA(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    if (!ok) std::remove(partial.c_str());
    line(ok ? "frame written to %s" : "could not write %s", path.c_str());
}

void UnattendedRun::framePresented(std::uint32_t t) {
    if (!enabled_) return;
    if (frames_ == 0) firstTime_ = t;
    lastTime_ = t;
    // Equality, not "at least", so Escape is posted once although more frames may follow before
    // the loop ends.
    if (++frames_ != frameLimit_) return;
    line("frame %u presented at musicTime %u ms; pressing Escape", frames_, lastTime_);
    HWND window = FindWindowW(L"vexa", nullptr);
    if (window == nullptr || !PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 1)) line("the window is gone: no Escape");
}

void UnattendedRun::shutdownFinished(int exitCode, bool quitByWindow) {
    if (!enabled_) return;
    if (frames_ > 0)
        line("%u frames presented in %.2f s, musicTime %u .. %u ms", frames_, seconds() - loopStart_, firstTime_,
             lastTime_);
    // Both explain how the loop ended; the window's quit is tested first, so it wins if the clock
    // had reached the end as well. With a limit of 10 and 12 frames presented, the quit came 2
    // frames after Escape.
    if (quitByWindow)
        line("the window's quit request ended the loop %u frame(s) after Escape", frames_ - frameLimit_);
    else if (lastClock_ >= endTime)
        line("the clock reached the end (%u ms) after %u frames", lastClock_, frames_);
    else if (frames_ > 0)
        line("Escape did not end the loop; it was ended after %u more frames", frames_ - frameLimit_);
    line("shutdown complete, exit code %d", exitCode);
}

}  // namespace vexa
