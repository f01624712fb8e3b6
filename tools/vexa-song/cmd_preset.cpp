// vexa-song preset: a slot of a song as a preset of its vexa.lv2 plugin, and a preset's device
// block back as song source.
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "tools/common/output_file.h"
#include "tools/common/tool_error.h"
#include "tools/vexa-song/commands.h"
#include "tools/vexa-song/named_song.h"
#include "tools/vexa-song/song_input.h"
#if HAVE_VEXA_LV2
#include <serd/serd.h>

#include <filesystem>

#include "live/device_block.h"
#include "live/live_device.h"
#include "lv2/port_layout.h"
#include "tools/vexa-song/slot_settings.h"
#include "synth/device_types.h"
#include "runtime/printable.h"
#endif

namespace vexa::tools::song {

namespace {

struct PresetOptions {
    std::string song;
    std::string slot;
    std::string output;
    std::string read;
};

#if HAVE_VEXA_LV2
// A Turtle long string: the block never holds a quote or a backslash, but escape them anyway.
std::string longString(const std::string& text) {
    // Each quote is escaped, not just runs of three, so no quote in the text can close the long
    // string early, not even one right before the closing marks: a"b is written as a\"b.
    std::string out = "\"\"\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"\"\"";
}

void writePreset(const PresetOptions& o) {
    const NamedSong named = loadNamedSong(o.song);
    const std::optional<live::DeviceSettings> found = slotSettings(named, o.slot);
    if (!found) throw badInput("the song has no device slot " + vexa::quoted(o.slot));
    const live::DeviceSettings& s = *found;
    const synth::DeviceType* type = synth::findDeviceType(s.type);
    // Built only to ask for parameter defaults, so one voice column and no extra data are enough;
    // the slot's own values for those come from s.
    const live::LiveDevice fresh(s.type, 1, {});
    std::string ports;
    for (int j = 0; j < type->parameterCount(); ++j) {
        // A negative value means the slot's settings leave this parameter unset, and the device's
        // default is written in its place, so the preset names a value for every port. A value of
        // 64 is written as 64.0, a Turtle decimal.
        const int value = s.values[j] < 0 ? fresh.defaultValue(j) : s.values[j];
        ports += std::string(ports.empty() ? "" : " , ") + "[\n    lv2:symbol \"" + std::string(type->parameters[j]) +
                 "\" ;\n    pset:value " + std::to_string(value) + ".0\n  ]";
    }
    const std::string uri = lv2::pluginUri(*type);
    const std::string prefixes =
        "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
        "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n";
    std::string preset = prefixes + "<preset.ttl>\n  a pset:Preset ;\n  lv2:appliesTo <" + uri +
                         "> ;\n  rdfs:label \"" + o.slot + "\" ;\n";
    // A device without parameters gets no lv2:port at all, since a predicate with no object is not
    // valid Turtle.
    if (!ports.empty()) preset += "  lv2:port " + ports + " ;\n";
    // The ports carry only the parameter values; the block holds the slot's settings as text, and
    // it is what readPreset looks for when the preset is read back.
    preset += "  state:state [\n    <" + std::string(lv2::kBlockUri) + "> " + longString(live::writeDeviceBlock(s)) +
              "\n  ] .\n";
    const std::string manifest = prefixes + "<preset.ttl>\n  a pset:Preset ;\n  lv2:appliesTo <" + uri +
                                 "> ;\n  rdfs:seeAlso <preset.ttl> .\n";
    std::error_code error;
    // A folder that already exists is not an error here, so writing to the same bundle again goes
    // on to the two files below.
    std::filesystem::create_directories(o.output, error);
    if (error) throw failure("cannot make " + o.output + ": " + error.message());
    writeOutput(o.output + "/manifest.ttl", manifest.data(), manifest.size());
    writeOutput(o.output + "/preset.ttl", preset.data(), preset.size());
}

// The state shared by the serd callbacks, which get it as their handle. env must be set before
// reading starts, because the prefix, base and statement callbacks all use it.
struct BlockSearch {
    SerdEnv* env = nullptr;
    std::string block;
    std::string error;  // the first syntax error, "LINE:COL: message"
};

// Keeps the first message only, as later ones often follow from it. The trailing newlines are cut
// so that the text fits into a one-line error, and the verdict is left to the reader's final
// status.
SerdStatus onError(void* handle, const SerdError* e) {
    auto* search = static_cast<BlockSearch*>(handle);
    if (search->error.empty()) {
        char message[256];
        std::vsnprintf(message, sizeof message, e->fmt, *e->args);
        std::string text = message;
        while (!text.empty() && text.back() == '\n') text.pop_back();
        search->error = std::to_string(e->line) + ":" + std::to_string(e->col) + ": " + text;
    }
    return SERD_SUCCESS;
}

// Prefixes are recorded as they are declared, so that onStatement can expand a shortened predicate
// to its full IRI.
SerdStatus onPrefix(void* handle, const SerdNode* name, const SerdNode* uri) {
    return serd_env_set_prefix(static_cast<BlockSearch*>(handle)->env, name, uri);
}

SerdStatus onBase(void* handle, const SerdNode* uri) {
    return serd_env_set_base_uri(static_cast<BlockSearch*>(handle)->env, uri);
}

// Looks at the predicate and object only, so the block is found under any subject, including the
// blank node writePreset puts it in. If several statements match, the last one wins.
SerdStatus onStatement(void* handle, SerdStatementFlags, const SerdNode*, const SerdNode*, const SerdNode* predicate,
                       const SerdNode* object, const SerdNode*, const SerdNode*) {
    auto* search = static_cast<BlockSearch*>(handle);
    SerdNode expanded = serd_env_expand_node(search->env, predicate);
    // Expansion can give a node with no buffer; the predicate is then compared as it was written.
    // The name is copied out before the expanded node is freed.
    const SerdNode* p = expanded.buf ? &expanded : predicate;
    const std::string name(reinterpret_cast<const char*>(p->buf), p->n_bytes);
    if (name == lv2::kBlockUri && object->type == SERD_LITERAL)
        search->block.assign(reinterpret_cast<const char*>(object->buf), object->n_bytes);
    serd_node_free(&expanded);
    return SERD_SUCCESS;
}

// serd reads collections and blank nodes inside each other by recursion, so some tens of
// thousands of brackets end the program on its stack. A preset nests a level or two: the
// brackets outside strings, IRIs and comments are counted first and deep nesting is refused.
constexpr int kMaxNesting = 64;

// A single pass that tracks bracket depth without parsing: 64 open brackets are accepted and the
// 65th gives true. Round and square brackets share one count, and whether they pair up is left to
// the Turtle reader.
bool nestsTooDeep(std::string_view text) {
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '#') {
            i = text.find('\n', i);
        } else if (c == '<') {
            i = text.find('>', i);
        } else if (c == '"' || c == '\'') {
            // Three equal quotes open a long string, which only three more can close; otherwise
            // one quote closes it. An empty string "" is followed by some other character, so it
            // counts as the short kind.
            const std::string_view close = text.substr(i, 3) == std::string(3, c) ? text.substr(i, 3)
                                                                                  : text.substr(i, 1);
            // A backslash skips the character after it, so in "a\"b" the middle quote does not end
            // the string.
            for (i += close.size(); i < text.size() && text.substr(i, close.size()) != close; ++i)
                if (text[i] == '\\') ++i;
            // Stops on the last closing quote, since the loop's own step moves past it. For an
            // unclosed string i is already at or beyond the end and the scan finishes.
            i += close.size() - 1;
        } else if (c == '(' || c == '[') {
            if (++depth > kMaxNesting) return true;
        } else if ((c == ')' || c == ']') && depth > 0) {
            // The depth never drops below zero; otherwise stray closing brackets would offset
            // later opening ones.
            --depth;
        }
        // A comment without a newline or an IRI without its end leaves i at npos. The loop's
        // increment would wrap that to 0 and scan the text again without end.
        if (i == std::string_view::npos) break;
    }
    return false;
}

std::string readPreset(const std::string& path) {
    const std::vector<std::uint8_t> bytes = readInput(path);
    const std::string text(bytes.begin(), bytes.end());
    // The Turtle reader takes a C string: what follows a zero byte would be read as not there.
    if (const std::size_t zero = text.find('\0'); zero != std::string::npos)
        throw badInput(path + ": a zero byte at offset " + std::to_string(zero) + " (not valid Turtle)");
    if (nestsTooDeep(text))
        throw badInput(path + ": lists or blank nodes nested more than " + std::to_string(kMaxNesting) +
                       " deep, more than a preset holds");
    BlockSearch search;
    // The file's own URI is the base against which relative IRIs are resolved until the text
    // declares another.
    SerdNode base = serd_node_new_file_uri(reinterpret_cast<const std::uint8_t*>(path.c_str()), nullptr, nullptr, true);
    search.env = serd_env_new(&base);
    SerdReader* reader = serd_reader_new(SERD_TURTLE, &search, nullptr, onBase, onPrefix, onStatement, nullptr);
    serd_reader_set_strict(reader, true);
    serd_reader_set_error_sink(reader, onError, &search);
    const SerdStatus status = serd_reader_read_string(reader, reinterpret_cast<const std::uint8_t*>(text.c_str()));
    // The reader goes first, because its callbacks use the environment. All three are released
    // before the checks below, which may throw.
    serd_reader_free(reader);
    serd_env_free(search.env);
    serd_node_free(&base);
    // SERD_FAILURE is serd's mild status, not a syntax error, so it passes here and the search for
    // the block decides.
    if (status != SERD_SUCCESS && status != SERD_FAILURE)
        throw badInput(
            path + ":" +
            (search.error.empty() ? std::string(" not valid Turtle") : search.error + " (not valid Turtle)"));
    if (search.block.empty()) throw badInput(path + ": no device block (<" + std::string(lv2::kBlockUri) + ">) in it");
    std::string error;
    // Parsed only as a check: the text returned is the block as the preset holds it, not a
    // rewritten form.
    if (!live::readDeviceBlock(search.block, error)) throw badInput(path + ": the device block: " + error);
    return search.block;
}
#endif

}  // namespace

Runner addPresetCommand(CLI::App& app) {
    auto o = std::make_shared<PresetOptions>();
    CLI::App* c = app.add_subcommand(
        "preset",
        "preset [SONG] --slot NAME -o DIR: a slot as a vexa.lv2 preset bundle; preset --read TTL: its block back");
    c->add_option("SONG", o->song, "song source or blob (default: the compiled-in song)");
    c->add_option("--slot", o->slot, "the device slot, by name");
    c->add_option("-o,--output", o->output,
                  "the preset bundle (a folder, NAME.preset.lv2), or with --read the "
                  "source file ('-' or none: standard output)");
    c->add_option("--read", o->read,
                  "a preset's Turtle file (preset.ttl, or one a host saved): prints its device block");
    return [o] {
#if HAVE_VEXA_LV2
        // --read takes precedence: SONG and --slot are then not looked at, and the output is a
        // file instead of a folder.
        if (!o->read.empty()) {
            const std::string block = readPreset(o->read);
            writeOutput(o->output.empty() ? "-" : o->output, block.data(), block.size());
            return 0;
        }
        // Checked here rather than marked as required on the options, because --read needs neither
        // of them.
        if (o->slot.empty() || o->output.empty())
            throw badInput("preset needs --slot NAME and -o DIR (or --read FILE)");
        writePreset(*o);
        return 0;
#else
        throw failure("this build has no vexa.lv2 support");
        return 1;
#endif
    };
}

}  // namespace vexa::tools::song
