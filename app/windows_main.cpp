// vexa.exe: the presentation on Windows. The setup dialog asks for the screen size and the
// window style; Cancel ends the program before anything is created. The command line may
// give --timeline FILE, --song FILE, --programs DIR and --watch, as on Linux.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/demo_driver.h"
#include "app/live_files.h"
#include "app/setup_options.h"
#include "app/windows_presentation.h"

namespace {

std::string utf8(const wchar_t* text) {
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 1), '\0');
    if (bytes > 0) ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), bytes, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

std::vector<std::string> commandLine() {
    int count = 0;
    wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) args.push_back(utf8(words[i]));
    if (words != nullptr) ::LocalFree(words);
    return args;
}

// On standard error (a console or a redirection, as under Wine) and in a message box.
int refuse(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    ::MessageBoxA(nullptr, message.c_str(), "vexa", MB_OK | MB_ICONERROR);
    return 2;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    const std::vector<std::string> args = commandLine();
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    vexa::StartupSettings ignored;  // the dialog asks for the size and the style
    vexa::PlayerOptions player;
    std::string error;
    if (args.size() > 1) {
        switch (vexa::parseSetupOptions(static_cast<int>(argv.size()), argv.data(), ignored, player, error)) {
        case vexa::SetupChoice::Help:
            return refuse("vexa.exe [--timeline FILE] [--song FILE] [--programs DIR] [--watch]");
        case vexa::SetupChoice::BadInput: return refuse("vexa: " + error);
        case vexa::SetupChoice::Run: break;
        }
    }
    const bool fromFiles = !player.timelineFile.empty() || !player.songFile.empty() || !player.programsDir.empty();
    std::unique_ptr<vexa::LiveFiles> live;
    if (fromFiles) {
        live = std::make_unique<vexa::LiveFiles>(player);
        if (!live->load(error)) return refuse(error);
    }
    int exitCode = 0;
    {
        vexa::WindowsPresentation presentation(instance, live.get());
        vexa::runDemo(presentation);
        // Cancel and a finished run end with 0; a window or device that could not be made
        // (already reported in the error box) with 1.
        exitCode = presentation.deviceFailed() ? 1 : 0;
    }
    return exitCode;
}
