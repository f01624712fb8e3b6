/*
 * Lets a folder of HLSL files replace the compiled-in GPU programs, and turns compiler logs into
 * one-line messages. load reads the file of each table row that has one into texts_; text then
 * prefers that string and falls back to the compiled-in program when it is empty.
 * locatedCompilerMessage searches a log for the first line with a position, in any of three
 * compiler formats. programFileTexts goes the other way and gives the compiled-in programs as
 * files under the names that load looks for.
 */
#include "content/program_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "content/program_macros.h"
#include "platform/files/bounded_file.h"
#include "runtime/printable.h"
#include "runtime/regular_file.h"

namespace vexa {

namespace {

namespace fs = std::filesystem;

// 1,048,576 bytes; the error text in readFile names this limit as 1 MiB, so the two have to change
// together.
constexpr std::size_t maxProgramBytes = 1 << 20;

// The digits at `at` as a number; `at` moves past them. False when there are none.
bool readNumber(const std::string& text, std::size_t& at, int& value) {
    // At most nine digits are taken, so the value stays at or below 999,999,999 and fits a 32-bit
    // int. A tenth digit is left unread, and a caller that expects a separator there rejects the
    // line.
    const std::size_t begin = at;
    value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - begin < 9)
        value = value * 10 + (text[at++] - '0');
    return at > begin;
}

// "LINE:COL: message" or "LINE: message" after glslang's "ERROR: 0:", or D3DCompile's
// "(LINE,COL): error X1234: message"; false when the log line has neither form.
bool locateLine(const std::string& line, int& row, int& column, std::string& message) {
    // Tries the glslang form first. In "ERROR: 0:12: bad name" the 0 is skipped up to its colon,
    // row becomes 12, no column follows, so column is 1 and the message "bad name". On false, row
    // and column may hold leftovers from a failed attempt.
    std::size_t at = line.find("ERROR: ");
    if (at != std::string::npos) {
        at += 7;
        const std::size_t colon = line.find(':', at);
        if (colon == std::string::npos) return false;
        at = colon + 1;
        if (!readNumber(line, at, row) || at >= line.size() || line[at] != ':') return false;
        ++at;
        const std::size_t afterRow = at;
        column = 1;
        if (!readNumber(line, at, column) || at >= line.size() || line[at] != ':') {
            // Goes back to just after the row's colon, so digits that turned out not to be a
            // column stay in the message.
            at = afterRow;
            column = 1;
        } else {
            ++at;
        }
        while (at < line.size() && line[at] == ' ') ++at;
        message = line.substr(at);
        return true;
    }
    // NAME:LINE:COL: message (vkd3d's HLSL compiler, as Wine's D3DCompile gives it).
    for (at = line.find(':'); at != std::string::npos; at = line.find(':', at + 1)) {
        // Each colon is tried in turn, because the name may contain some itself: in
        // "C:\a.hlsl:12:5: bad" the one after the drive letter has no digit behind it, and the
        // next gives row 12, column 5.
        std::size_t p = at + 1;
        if (readNumber(line, p, row) && p < line.size() && line[p] == ':' && readNumber(line, ++p, column) &&
            p < line.size() && line[p] == ':') {
            ++p;
            while (p < line.size() && line[p] == ' ') ++p;
            message = line.substr(p);
            return true;
        }
    }
    at = line.find('(');
    while (at != std::string::npos) {
        std::size_t p = at + 1;
        if (readNumber(line, p, row) && p < line.size() && line[p] == ',' && readNumber(line, ++p, column)) {
            // Searching for the closing bracket, not expecting it right after the column, also
            // accepts a range: "(12,5-9): error" gives column 5.
            const std::size_t close = line.find("): ", p);
            if (close != std::string::npos) {
                message = line.substr(close + 3);
                return true;
            }
        }
        at = line.find('(', at + 1);
    }
    return false;
}

}  // namespace

std::string ProgramFiles::path(shaders::Program program) const {
    return (fs::path(folder_) / (std::string(shaders::row(program).name) + ".hlsl")).string();
}

// The match is exact and case-sensitive. The length is compared first, 5 being the length of
// ".hlsl", which keeps both substr calls within the name. program is left alone when nothing
// matches.
bool ProgramFiles::programNamed(std::string_view fileName, shaders::Program& program) {
    for (const shaders::ProgramRow& row : shaders::programs()) {
        const std::string_view name = row.name;
        if (fileName.size() == name.size() + 5 && fileName.substr(0, name.size()) == name &&
            fileName.substr(name.size()) == ".hlsl") {
            program = row.id;
            return true;
        }
    }
    return false;
}

// Each error starts with the file's path. text is already overwritten when the last two checks
// fail, so the caller has to go by the result.
bool ProgramFiles::readFile(shaders::Program program, std::string& text, std::string& error) const {
    const std::string file = path(program);
    if (const std::string kind = notRegularFile(file); !kind.empty()) {
        error = file + ": " + kind;
        return false;
    }
    std::vector<std::uint8_t> bytes;
    switch (platform::readFileUpTo(file, maxProgramBytes, bytes)) {
    case platform::BoundedRead::Read: break;
    case platform::BoundedRead::CannotOpen: error = file + ": cannot open: " + std::strerror(errno); return false;
    case platform::BoundedRead::Failed: error = file + ": cannot read"; return false;
    case platform::BoundedRead::TooLarge: error = file + ": larger than 1 MiB, too large for a program"; return false;
    }
    text.assign(bytes.begin(), bytes.end());
    // An empty string in texts_ means that the compiled-in program applies, so an empty file would
    // silently have no effect; it is refused instead.
    if (text.empty()) {
        error = file + ": empty";
        return false;
    }
    if (const std::string macros = macroExpansionError(text); !macros.empty()) {
        error = file + ": " + macros;
        return false;
    }
    return true;
}

// No folder is a success with nothing to do. The first file that fails ends the loading, and texts
// read before it stay in texts_.
bool ProgramFiles::load(std::string& error) {
    if (folder_.empty()) return true;
    std::error_code code;
    if (!fs::is_directory(folder_, code)) {
        error = folder_ + ": not a folder";
        return false;
    }
    for (const shaders::ProgramRow& row : shaders::programs()) {
        if (!fs::exists(path(row.id), code)) continue;  // the embedded text stays
        if (!readFile(row.id, texts_[shaders::index(row.id)], error)) return false;
    }
    return true;
}

// The view can point into texts_, so it must not be used after a later load replaces that string.
std::string_view ProgramFiles::text(shaders::Program program) const {
    const std::string& text = texts_[shaders::index(program)];
    return text.empty() ? shaders::text(program) : std::string_view(text);
}

std::string ProgramFiles::fromFolderList() const {
    std::string names;
    for (const shaders::ProgramRow& row : shaders::programs()) {
        if (!fromFolder(row.id)) continue;
        names += names.empty() ? "" : ", ";
        names += row.name;
    }
    return names.empty() ? std::string("none (all compiled in)") : names;
}

// glslang's HLSL parser adds "(LINE): error at column COL" to a syntax error.
int columnGiven(const std::string& log, int row) {
    // For row 12 this looks for "(12): error at column " anywhere in the log, since the column may
    // stand on another line than the error itself. 0 means that none was given.
    const std::string key = "(" + std::to_string(row) + "): error at column ";
    const std::size_t at = log.find(key);
    if (at == std::string::npos) return 0;
    std::size_t p = at + key.size();
    int column = 0;
    return readNumber(log, p, column) ? column : 0;
}

// The first line with a position wins. Without one, the first line that is not blank is used, and
// for a blank log a fixed text.
std::string locatedCompilerMessage(const std::string& path, const std::string& log) {
    std::size_t at = 0;
    std::string first;
    while (at < log.size()) {
        std::size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(at, end - at);
        int row = 0, column = 0;
        std::string message;
        if (locateLine(line, row, column, message) && row > 0) {
            // 1 is also what locateLine gives when it found no column, so a more exact one is
            // looked up.
            if (column <= 1 && columnGiven(log, row) > 0) column = columnGiven(log, row);
            return path + ":" + std::to_string(row) + ":" + std::to_string(column) + ": " + shortened(message);
        }
        if (first.empty() && line.find_first_not_of(" \t\r") != std::string::npos) first = line;
        at = end + 1;
    }
    return path + ": " + (first.empty() ? std::string("does not compile") : shortened(first));
}

std::vector<ProgramFileText> programFileTexts() {
    std::vector<ProgramFileText> files;
    std::string index =
        "# The presentation's GPU programs as compiled in, one file each; vexa --programs and\n"
        "# vexa-capture --programs take the files of a folder like this in their place.\n"
        "# file            stage         used by\n";
    for (const shaders::ProgramRow& row : shaders::programs()) {
        files.push_back({std::string(row.name) + ".hlsl", std::string(row.text())});
        std::string file = files.back().name;
        // Pads to 17 characters but leaves at least one space: a name of 9 grows to 17, one of 20
        // to 21.
        file.resize(std::max<std::size_t>(file.size() + 1, 17), ' ');
        std::string stage = row.stage == shaders::Stage::Compute ? "compute" : "vertex+pixel";
        stage.resize(14, ' ');
        index += file + stage + row.usedBy + "\n";
    }
    // load asks for the table's .hlsl names alone, so the index can stay in a folder that is read
    // back.
    files.push_back({"index.txt", std::move(index)});
    return files;
}

}  // namespace vexa
