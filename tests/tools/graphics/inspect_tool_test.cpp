// Runs vexa-inspect as a user would and checks its output and exit codes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gpu/vertex.h"
#include "tests/scene/mesh_check.h"
#include "tests/tools/tool_runner.h"

namespace {

// Runs vexa-inspect with different arguments and judges it by exit status, printed text and the
// files it writes. The InspectTool tests go through inspect(), which expects status 0 for success,
// 2 for bad arguments and 1 when output cannot be made. Exported meshes take a longer path:
// readObj() rebuilds vertices and indices from the OBJ text and checkMesh() judges their shape.
// The font test at the end builds its own command line, since it has to set an environment
// variable for the program.
struct ToolRun {
    int status;
    std::string out;
};

// The arguments are shell text, so a caller can redirect standard output inside them; error
// messages still arrive in out, which the full-disk cases rely on.
ToolRun inspect(const std::string& arguments) {
    const vexa::testing::RunResult r = vexa::testing::runTool("vexa-inspect", arguments);
    return {r.exitCode, r.output};
}

// One name per process: other test runs on the machine write the same files at the same time.
std::string temporaryPath(const char* name) {
    return ::testing::TempDir() + "vexa-inspect-" + std::to_string(::getpid()) + "-" + name;
}

TEST(InspectTool, ScenesReportsMeshesPerPass) {
    const ToolRun run = inspect("scenes 2");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("H: ShapeNode cylinder"), std::string::npos);
    EXPECT_NE(run.out.find("(shared, shown again)"), std::string::npos);
    EXPECT_NE(run.out.find("shadow pass: 14 meshes drawn"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("G-buffer pass: 14 meshes drawn"), std::string::npos);
    const ToolRun first = inspect("scenes 1");
    EXPECT_NE(first.out.find("400 geometry nodes rendered"), std::string::npos) << first.out;
}

TEST(InspectTool, TimelineListsTheActiveEntries) {
    const ToolRun run = inspect("timeline 23300");
    ASSERT_EQ(run.status, 0);
    // 23300 ms lies inside entry 2 (18640..37281) and is exactly where entry 8 begins, so both
    // must be listed. With no time elapsed in entry 8, its progress and fade are 0, which also
    // shows that a start time counts as active.
    EXPECT_NE(run.out.find("entry 2: Scene 2, 18640..37281 ms"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("entry 8: Title card 1, 23300..32621 ms, progress 0.000000, fade 0.000000"),
              std::string::npos);
    EXPECT_NE(inspect("timeline 139805").out.find("has ended"), std::string::npos);
}

TEST(InspectTool, BadInputIsOneLineAndExitTwo) {
    // Covers no command, an unknown one, a missing, negative or half-numeric time, numbers out of
    // range, and an output path that is absent or lacks its -o.
    for (const char* arguments : {"", "frobnicate", "timeline", "timeline -5", "timeline 12x", "scenes 8",
                                  "mesh 0 -o x.obj", "mesh 3", "card 4 -o x.png", "card 1 x.png"}) {
        const ToolRun run = inspect(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.out.find("vexa-inspect"), std::string::npos) << arguments;
    }
}

TEST(InspectTool, UnwritableOutputFailsWithExitOne) {
    const ToolRun run = inspect("mesh 7 -o /nonexistent-dir/scene.obj");
    EXPECT_EQ(run.status, 1);
    // One newline in the captured output means one line of message, with nothing else printed
    // around it.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
}

TEST(InspectTool, AFullDiskIsAFailure) {
    // /dev/full opens normally and fails on writing, so the error may surface only when buffered
    // output is flushed. A program that ignored that result would exit 0 here. Reports, a named
    // output and an export to standard output are each tried.
    for (const char* arguments :
         {"scenes 1 > /dev/full", "timeline 5 > /dev/full", "mesh 1 -o /dev/full", "mesh 1 -o - > /dev/full"}) {
        const ToolRun run = inspect(arguments);
        EXPECT_EQ(run.status, 1) << arguments;
        EXPECT_NE(run.out.find("No space left on device"), std::string::npos) << arguments << ": " << run.out;
    }
}

// The program texts go out as every output does (OUT.part-PID made new, renamed into place):
// a link planted where a fixed temporary name would be is neither followed nor replaced.
TEST(InspectTool, ProgramsDoNotWriteThroughALinkPlantedInTheFolder) {
    namespace fs = std::filesystem;
    const std::string folder = temporaryPath("programs"), victim = temporaryPath("victim");
    // A folder left by an earlier process with the same id would make create_symlink throw, so it
    // is cleared first.
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(victim) << "keep";
    fs::create_symlink(victim, folder + "/output.hlsl.part");
    const ToolRun run = inspect("programs -o " + folder);
    EXPECT_EQ(run.status, 0) << run.out;
    std::ifstream in(victim);
    // Had the program written through the link, these four bytes would have been replaced by
    // program text.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
    EXPECT_TRUE(fs::is_symlink(folder + "/output.hlsl.part"));
    EXPECT_GT(fs::file_size(folder + "/output.hlsl"), 100u);
    EXPECT_GT(fs::file_size(folder + "/index.txt"), 100u);
    fs::remove_all(folder);
    fs::remove(victim);
}

// Reads the exported OBJ back, one object per drawn mesh, with OBJ's counter-clockwise fronts
// turned into the engine's winding for the check.
std::map<std::string, std::pair<std::vector<vexa::Vertex>, std::vector<std::uint16_t>>> readObj(
    const std::string& path) {
    std::ifstream in(path);
    std::map<std::string, std::pair<std::vector<vexa::Vertex>, std::vector<std::uint16_t>>> objects;
    // OBJ numbers vertices from 1 across the whole file, so this running list is kept only for its
    // size, which gives each object's starting offset.
    std::vector<vexa::Vertex> all;
    std::size_t normals = 0;
    std::string line, current;
    std::size_t objectBase = 0;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string tag;
        s >> tag;
        if (tag == "o") {
            // Each object name must occur once in the file: vertices collect under the name, while
            // objectBase moves on at every "o" line.
            s >> current;
            objectBase = all.size();
        } else if (tag == "v") {
            vexa::Vertex v{};
            s >> v.position[0] >> v.position[1] >> v.position[2];
            all.push_back(v);
            objects[current].first.push_back(v);
        } else if (tag == "vn") {
            // Normals are counted across the file too and pair with vertices by order. This needs
            // one vn per v, with an object's vn lines after its v lines and before the next
            // object. With 24 earlier vertices, the 25th normal gets 24 - 24 = 0, the object's
            // first vertex.
            vexa::Vertex& v = objects[current].first[normals++ - objectBase];
            s >> v.normal[0] >> v.normal[1] >> v.normal[2];
        } else if (tag == "f") {
            std::string a, b, c;
            s >> a >> b >> c;
            auto index = [&](const std::string& t) {
                // Takes the vertex number before the first slash, or the whole token if there is
                // none, and makes it zero-based within the object: "25//25" after 24 earlier
                // vertices gives 25 - 1 - 24 = 0. The result has to fit 16 bits.
                return static_cast<std::uint16_t>(std::stoul(t.substr(0, t.find('/'))) - 1 - objectBase);
            };
            auto& indices = objects[current].second;
            // Swapping the last two corners reverses the winding: a first object's face 1 2 3 is
            // stored as 0, 2, 1.
            indices.insert(indices.end(), {index(a), index(c), index(b)});
        }
    }
    return objects;
}

TEST(InspectTool, ExportedMeshesAreClosedAndFaceOutward) {
    for (int scene : {1, 2, 3, 4, 5, 6, 7}) {
        const std::string path = temporaryPath("scene.obj");
        const ToolRun run = inspect("mesh " + std::to_string(scene) + " -o " + path);
        ASSERT_EQ(run.status, 0) << run.out;
        const auto objects = readObj(path);
        // Without this an export with no objects would pass, as the loop below would check
        // nothing.
        EXPECT_FALSE(objects.empty());
        for (const auto& [name, mesh] : objects) {
            const auto report = vexa::testing::checkMesh(mesh.first.data(),
                                                         static_cast<std::uint32_t>(mesh.first.size()),
                                                         mesh.second.data(),
                                                         static_cast<std::uint32_t>(mesh.second.size() / 3));
            EXPECT_EQ(report.openOrTwistedEdges, 0) << scene << " " << name;
            EXPECT_EQ(report.inwardNormals, 0) << scene << " " << name;
            EXPECT_GT(report.enclosedVolume, 0.0) << scene << " " << name;
        }
        std::remove(path.c_str());
    }
}

TEST(InspectTool, CardWritesAPngOrSaysTextIsNotBuilt) {
    const std::string path = temporaryPath("card.png");
    const ToolRun run = inspect("card 1 -o " + path);
#if VEXA_HAVE_SCENE_TEXT
    ASSERT_EQ(run.status, 0) << run.out;
    std::ifstream png(path, std::ios::binary);
    char signature[8] = {};
    png.read(signature, 8);
    // A PNG file starts with one non-text byte followed by the letters PNG. The zeroed buffer
    // makes a missing or empty file fail the comparison.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    std::remove(path.c_str());
#else
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("title card images not built in this build"), std::string::npos);
    std::ifstream absent(path);
    // The refusal must also leave no file behind at the requested path.
    EXPECT_FALSE(absent.good());
#endif
}

}  // namespace

namespace vexa::test {
namespace {

// Without any font (fontconfig given a configuration that names none), each program that
// lays out text warns under its own name, and goes on.
TEST(ProgramsWithoutFonts, WarnUnderTheirOwnNames) {
    testing::TempDir dir;
    {
        // The inner scope closes the stream, so the configuration is fully on disk before a
        // program reads it.
        std::ofstream conf(dir.file("fonts.conf"));
        conf << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << dir.file("none") << "</dir><cachedir>"
             << dir.file("cache") << "</cachedir></fontconfig>\n";
    }
    const struct {
        const char* program;
        std::string arguments;
    } cases[] = {
        {"vexa-inspect", "card 1 -o " + dir.file("card.png")},
        {"vexa-capture", "--frames-dir " + dir.file("frames") + " --size 160x90 --from 9000 --to 9034"},
    };
    for (const auto& c : cases) {
        const auto r = testing::runCommand("FONTCONFIG_FILE=" + dir.file("fonts.conf") + " " + testing::binDir() + "/" +
                                           c.program + " " + c.arguments);
        // A program that reports no graphics device is passed over, and the next one is still
        // tried.
        if (r.output.find("no graphics device") != std::string::npos) continue;
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find(std::string(c.program) + ": no usable font for face "), std::string::npos) << r.output;
        // Catches a warning under the bare shared name. The programs' own prefixes do not match,
        // because a hyphen follows "vexa" in them.
        EXPECT_EQ(r.output.find("vexa: "), std::string::npos) << r.output;
    }
}

}  // namespace
}  // namespace vexa::test
