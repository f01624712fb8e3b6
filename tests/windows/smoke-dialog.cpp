// The setup dialog: its template, the aspect labels and the mode-list rule, then the dialog
// itself, driven by a helper thread that reads what it shows and presses Run, then Cancel.
#include <windows.h>

#include <cstring>
#include <string>
#include <thread>

#include "platform/win32/setup_dialog.h"
#include "tests/windows/smoke_check.h"
#include "platform/win32/startup_error.h"

using namespace vexa;
using namespace vexa::platform;
using smoke::check;

namespace {

// Reads the template as raw bytes at the fixed offsets of the extended dialog header: version at
// 0, signature at 2, item count at 16, width at 22 and height at 24.
void checkTemplate() {
    const DialogTemplate t = setupDialogTemplate();
    const auto* bytes = static_cast<const std::uint8_t*>(t.data());
    // Joins two bytes low byte first, the order Windows stores them in.
    auto u16 = [&](std::size_t at) { return static_cast<unsigned>(bytes[at] | (bytes[at + 1] << 8)); };
    // This pair is what tells Windows that an extended template follows and not a plain one.
    check(u16(0) == 1 && u16(2) == 0xFFFF, "template: version 1, signature 0xFFFF");
    check(t.itemCount() == 7 && u16(16) == 7, "template: seven items");
    check(u16(22) == 187 && u16(24) == 68, "template: 187 x 68 dialog units");
    // Windows requires a template in memory to start on a 4-byte boundary. The size is even
    // because the format is made of 16-bit units.
    check(reinterpret_cast<std::uintptr_t>(t.data()) % 4 == 0 && t.size() % 2 == 0, "template: DWORD-aligned start");
    // The hash is printed for comparing runs and is not checked.
    std::printf("     template bytes %zu fnv1a64 %016llx\n", t.size(), smoke::fnv1a(t.data(), t.size()));
}

// Tests the two rules behind the resolution list, without opening a dialog. A ratio must match
// exactly to get a label: 1366 x 768 is close to 16:9, but 1366 * 9 = 12294 and 768 * 16 = 12288.
// A height of 0 must give an empty label as well.
void checkLabels() {
    struct Case {
        int w, h;
        const char* label;
    } cases[] = {{1920, 1080, " (16:9)"},
                 {1680, 1050, " (16:10)"},
                 {1280, 1024, " (5:4)"},
                 {1024, 768, " (4:3)"},
                 {1366, 768, ""},
                 {1360, 768, ""},
                 {800, 0, ""}};
    bool all = true;
    for (const Case& c : cases) all = all && std::strcmp(aspectLabel(c.w, c.h), c.label) == 0;
    check(all, "aspect labels of 16:9, 16:10, 5:4, 4:3, 1366 and 1360 x 768");

    DisplayModeList list;
    list.consider(1920, 1080, 32);
    list.consider(1920, 1080, 32);  // another refresh rate
    list.consider(1280, 720, 16);   // not 32 bits
    list.consider(1280, 720, 32);
    list.consider(1920, 1080, 32);  // again after another size
    // The second call repeats the entry before it and adds nothing, the third is 16-bit, and the
    // fifth follows 1280 x 720 and is kept. That leaves 1920, 1280, 1920.
    check(list.count() == 3 && list[2].width == 1920, "mode list: repeats folded, 16-bit left out, later repeat kept");
    DisplayModeList full;
    // Offers widths 640 to 739. The first 64 stay, so the last entry is 640 + 63 = 703 and the
    // rest are ignored.
    for (int i = 0; i < 100; ++i) full.consider(640 + i, 480, 32);
    check(full.count() == 64 && full[63].width == 703, "mode list: at most 64 entries");
}

// Gives the window's text, cut to 127 characters, or an empty string if the window does not exist.
// The dialog runs on another thread, which has to be handling messages for this to return.
std::string text(HWND window) {
    char buffer[128] = {};
    GetWindowTextA(window, buffer, sizeof buffer);
    return buffer;
}

// The columns holding ink in a picture of `width` x `height` pixels, ink being any colour but
// `background`; {-1, -1} for none.
struct InkSpan {
    int first = -1;
    int last = -1;
    // Both ends count: ink from column 3 to column 7 is 5 wide.
    int width() const { return first < 0 ? 0 : last - first + 1; }
};
InkSpan inkSpan(HDC dc, int width, int height, COLORREF background) {
    InkSpan span;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (GetPixel(dc, x, y) != background) {
                // Columns are scanned left to right, so the first hit fixes `first` and each later
                // one moves `last`. One inked pixel settles a column, hence the break.
                if (span.first < 0) span.first = x;
                span.last = x;
                break;
            }
    return span;
}

// Whether the label shows all of its text: the ink of the label as it paints itself must be
// as wide as that of the same text drawn with room to spare in the same font. A label that
// clips its last glyph ("Window style:" drawn without its colon) is narrower.
bool labelShowsAll(HWND label) {
    const std::string shown = text(label);
    const auto font = reinterpret_cast<HFONT>(SendMessageA(label, WM_GETFONT, 0, 0));
    RECT client{};
    GetClientRect(label, &client);
    HDC screen = GetDC(label);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen's context because a new memory context holds a monochrome bitmap. The
    // extra 200 pixels are the margins of the second drawing.
    HBITMAP picture = CreateCompatibleBitmap(screen, client.right + 200, client.bottom);
    const HGDIOBJ previousBitmap = SelectObject(dc, picture);
    // The label paints itself (from the dialog's thread) ...
    SendMessageA(label, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    // The top right pixel stands for the label's background, which holds as long as no glyph
    // reaches that corner.
    const InkSpan painted = inkSpan(dc, client.right, client.bottom, GetPixel(dc, client.right - 1, 0));
    // ... and the text is drawn again on white with 100 pixels either side.
    RECT all{0, 0, client.right + 200, client.bottom};
    // Also wipes out the label's own picture, so that the second measurement sees only the new
    // text.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const HGDIOBJ previousFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 100, 0, shown.c_str(), static_cast<int>(shown.size()));
    const InkSpan drawn = inkSpan(dc, client.right + 200, client.bottom, RGB(255, 255, 255));
    // A bitmap cannot be deleted while it is selected into a context, so the old objects go back
    // first. The font belongs to the label and is not deleted.
    SelectObject(dc, previousFont);
    SelectObject(dc, previousBitmap);
    DeleteObject(picture);
    DeleteDC(dc);
    ReleaseDC(label, screen);
    std::printf("     label \"%s\": ink %d px wide in a %ld px label, %d px drawn freely\n", shown.c_str(),
                painted.width(), static_cast<long>(client.right), drawn.width());
    // Text must have been drawn at all, the label's ink must be no narrower, and its last column
    // must be free of ink, since ink there could be a glyph cut at the edge.
    return drawn.width() > 0 && painted.width() >= drawn.width() && painted.last < client.right - 1;
}

// Waits for the dialog, reports what it shows, then presses `button`.
void drive(int button, bool report) {
    // Runs on a helper thread while the dialog holds the main one. It looks for the window up to
    // 200 times, 50 ms apart, about ten seconds, then gives up without pressing anything.
    HWND dialog = nullptr;
    for (int i = 0; i < 200 && dialog == nullptr; ++i) {
        dialog = FindWindowA(nullptr, "quorvel vexa engine");
        if (dialog == nullptr) Sleep(50);
    }
    if (dialog == nullptr) return;
    if (report) {
        check(text(GetDlgItem(dialog, IDOK)) == "Run" && text(GetDlgItem(dialog, IDCANCEL)) == "Cancel",
              "dialog: Run and Cancel buttons");
        check(text(GetDlgItem(dialog, kBrandLabel)) == "Q U O R V E L   D E S I G N", "dialog: the brand line");
        // Both labels are measured before the check, so the figures of the second are printed even
        // if the first fails.
        const bool resolutionShown = labelShowsAll(GetDlgItem(dialog, kResolutionLabel));
        const bool styleShown = labelShowsAll(GetDlgItem(dialog, kWindowStyleLabel));
        check(resolutionShown && styleShown, "dialog: \"Resolution:\" and \"Window style:\" shown whole");
        HWND modes = GetDlgItem(dialog, kResolutionList);
        HWND styles = GetDlgItem(dialog, kWindowStyleList);
        const LRESULT count = SendMessageA(modes, CB_GETCOUNT, 0, 0);
        std::printf("     %ld resolution(s), selected %ld, screen %d x %d\n", static_cast<long>(count),
                    static_cast<long>(SendMessageA(modes, CB_GETCURSEL, 0, 0)), GetSystemMetrics(SM_CXSCREEN),
                    GetSystemMetrics(SM_CYSCREEN));
        char desktop[32];
        // Written the way the list writes its entries, for example "1920 * 1080", to be compared
        // as a prefix.
        std::snprintf(desktop, sizeof desktop, "%d * %d", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        LRESULT desktopIndex = -1;
        for (LRESULT i = 0; i < count && i < kMaxDisplayModes; ++i) {
            char entry[64] = {};
            SendMessageA(modes, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
            std::printf("       \"%s\"\n", entry);
            // The prefix must be followed by the end or by the space that opens an aspect label.
            // So "1920 * 1080 (16:9)" matches "1920 * 1080", but "1280 * 7200" would not match
            // "1280 * 720".
            if (std::strncmp(entry, desktop, std::strlen(desktop)) == 0 &&
                (entry[std::strlen(desktop)] == '\0' || entry[std::strlen(desktop)] == ' '))
                desktopIndex = i;
        }
        // Passes without comparing when the desktop size is not in the list, as nothing could be
        // preselected then.
        check(desktopIndex < 0 || SendMessageA(modes, CB_GETCURSEL, 0, 0) == desktopIndex,
              "dialog: the desktop resolution is preselected");
        char style[32] = {};
        SendMessageA(styles, CB_GETLBTEXT, static_cast<WPARAM>(SendMessageA(styles, CB_GETCURSEL, 0, 0)),
                     reinterpret_cast<LPARAM>(style));
        check(SendMessageA(styles, CB_GETCOUNT, 0, 0) == 3 && std::strcmp(style, "Fullscreen") == 0,
              "dialog: three styles, \"Fullscreen\" selected");
        // Setting the selection by message sends the dialog no change notification, so Run has to
        // read the list itself. main() checks that the choice arrived.
        SendMessageA(styles, CB_SETCURSEL, 0, 0);  // choose Windowed
        check(count > 0, "dialog: at least one 32-bit resolution listed");
    }
    // Posted and not sent, so this thread can finish without waiting for the dialog to handle the
    // click.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
}

}  // namespace

int main(int argc, char** argv) {
    checkTemplate();
    checkLabels();

    StartupSettings settings;
    void* const instance = GetModuleHandleA(nullptr);
    // Started before show(), which does not return until the dialog is closed; the helper is what
    // closes it.
    std::thread runner([] { drive(IDOK, true); });
    const bool run = SetupDialog().show(instance, settings);
    // Waits for the helper, so its checks are finished before this thread reports its own.
    runner.join();
    check(run, "dialog: Run returns true");
    check(settings.windowStyle == WindowStyle::Windowed, "dialog: Run stores the chosen style (Windowed)");
    std::printf("     settings after Run: %d x %d, style %d\n", settings.width, settings.height,
                static_cast<int>(settings.windowStyle));

    // Cancel is tried on the settings that Run left behind, so the style to be preserved is
    // Windowed and not the preselected Fullscreen.
    StartupSettings before = settings;
    std::thread canceller([] { drive(IDCANCEL, false); });
    const bool cancelled = !SetupDialog().show(instance, settings);
    canceller.join();
    check(cancelled && settings.width == before.width && settings.windowStyle == before.windowStyle,
          "dialog: Cancel returns false and changes nothing");

    if (argc > 1 && std::strcmp(argv[1], "--error-box") == 0) showStartupError();
    return smoke::exitStatus();
}
