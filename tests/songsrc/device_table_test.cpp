// The device table of docs/song-format.md says what the device type descriptors say: every
// type that creates a device, once, with its name and its parameter columns in order.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "synth/device_types.h"

namespace vexa::synth {
namespace {

struct DocRow {
    std::string name;
    std::string parameters;
};

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The rows of the table under the "| type | name | parameters" heading, by type number.
std::map<int, DocRow> docsTable() {
    std::ifstream in(VEXA_SOURCE_DIR "/docs/song-format.md");
    EXPECT_TRUE(in);
    std::map<int, DocRow> rows;
    std::string line;
    bool inTable = false;
    while (std::getline(in, line)) {
        if (line.rfind("| type | name | parameters", 0) == 0) {
            inTable = true;
            continue;
        }
        if (!inTable || line.rfind("|---", 0) == 0) continue;
        if (line.empty() || line[0] != '|') break;
        std::vector<std::string> cells;
        std::stringstream cellsIn(line.substr(1));
        for (std::string cell; std::getline(cellsIn, cell, '|');) cells.push_back(trimmed(cell));
        EXPECT_EQ(cells.size(), 3u) << line;
        if (cells.size() != 3) continue;
        const int type = std::stoi(cells[0]);
        EXPECT_FALSE(rows.count(type)) << "type " << type << " is listed twice";
        rows[type] = {cells[1], cells[2]};
    }
    return rows;
}

TEST(DeviceTypes, TheDocsTableMatchesTheDescriptors) {
    const std::map<int, DocRow> docs = docsTable();
    EXPECT_EQ(docs.size(), deviceTypes().size()) << "the docs list a type that creates no device, or miss one";
    for (const DeviceType& t : deviceTypes()) {
        const auto row = docs.find(t.number);
        if (row == docs.end()) {
            ADD_FAILURE() << "type " << t.number << " (" << t.name << ") is missing from docs/song-format.md";
            continue;
        }
        EXPECT_EQ(row->second.name, "`" + std::string(t.name) + "`") << "type " << t.number;
        std::string names;
        for (std::string_view p : t.parameters) names += (names.empty() ? "" : " ") + std::string(p);
        // A note after the names (", then one note column") is free text; no names reads "none".
        const std::string& text = row->second.parameters;
        if (names.empty())
            EXPECT_EQ(text.rfind("none", 0), 0u) << "type " << t.number << ": " << text;
        else
            EXPECT_TRUE(text == names || text.rfind(names + ",", 0) == 0)
                << "type " << t.number << " has the parameters\n  " << names << "\nbut the docs say\n  " << text;
    }
}

}  // namespace
}  // namespace vexa::synth
