// The import-table check that every link of vexa.exe runs, on import tables given as text
// (what `objdump -p` prints), so it is tried on this machine without a Windows build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tool_runner.h"

namespace vexa::testing {
namespace {

TEST(WindowsImports, OnlyDllsThatWindowsShipsPass) {
    TempDir dir;
    // Stands in for objdump: prints the file it is given after -p.
    const std::string objdump = dir.file("objdump");
    std::ofstream(objdump) << "#!/bin/sh\ncat \"$2\"\n";
    std::filesystem::permissions(objdump, std::filesystem::perms::owner_all);
    struct Case {
        const char* dump;
        bool passes;
        const char* named;  // what the failure message must name
    };
    const Case cases[] = {
        {"\tDLL Name: KERNEL32.dll\n\tDLL Name: d3d11.dll\n\tDLL Name: D3DCOMPILER_47.dll\n"
         "\tDLL Name: api-ms-win-crt-runtime-l1-1-0.dll\n",
         true, ""},
        {"\tDLL Name: KERNEL32.dll\n\tDLL Name: d3dx9_43.dll\n\tDLL Name: libstdc++-6.dll\n", false,
         "d3dx9_43.dll, libstdc++-6.dll"},
        {"no imports here\n", false, "no import table"},
    };
    for (const Case& c : cases) {
        std::ofstream(dir.file("program.txt")) << c.dump;
        const RunResult r = runCommand(std::string("'") + CMAKE_COMMAND + "' -DOBJDUMP='" + objdump + "' -DPROGRAM='" +
                                       dir.file("program.txt") +
                                       "' -P '" VEXA_SOURCE_DIR "/cmake/CheckWindowsImports.cmake'");
        EXPECT_EQ(r.exitCode == 0, c.passes) << c.dump << r.output;
        EXPECT_NE(r.output.find(c.named), std::string::npos) << r.output;
    }
}

}  // namespace
}  // namespace vexa::testing
