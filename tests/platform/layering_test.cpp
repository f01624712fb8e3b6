// The backends sit below the core: no file under platform/ includes a header of a core layer,
// so a backend can be built and replaced without the presentation or the synthesizer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(Layering, PlatformIncludesNothingOfTheCore) {
    const char* const core[] = {"runtime/", "synth/", "live/",    "audio/", "data/",  "gpu/",
                                "shaders/", "scene/", "content/", "app/",   "tools/", "lv2/"};
    const std::filesystem::path platform = std::filesystem::path(VEXA_SOURCE_DIR) / "platform";
    std::vector<std::string> found;
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(platform)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("#include \"", 0) != 0) continue;
            for (const char* layer : core)
                if (line.compare(10, std::char_traits<char>::length(layer), layer) == 0)
                    found.push_back(std::filesystem::relative(entry.path(), platform).string() + ": " + line);
        }
    }
    EXPECT_GT(files, 50u);
    EXPECT_EQ(found, std::vector<std::string>{});
}

}  // namespace
