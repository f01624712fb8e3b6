/*
 * Builds the two Turtle texts that tell a host which plugins exist and what their ports are. Both
 * walk the same list of device types and name each plugin with pluginUri, so the entries in the
 * two texts refer to the same subjects. The port numbers come from portLayout, which the running
 * plugin uses too; a port added there must also be described here, or host and plugin would
 * disagree. Small helpers write the body of one port, and the caller adds the brackets and
 * separators around it.
 */
#include "lv2/ttl.h"

#include <string_view>

#include "lv2/port_layout.h"

namespace vexa::lv2 {

namespace {

// Both texts start with these lines, since prefixes declared in one Turtle file do not carry over
// to another.
constexpr std::string_view kPrefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
    "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
    "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n";

// Picks the class under which a host lists the plugin. Effects are matched by exact type name, and
// one that matches nothing falls back to the general lv2:Plugin, so a new effect still gets a
// valid class.
std::string_view pluginClass(const synth::DeviceType& t) {
    if (t.rule == synth::RenderRule::instrument) return "lv2:InstrumentPlugin";
    const std::string_view n = t.name;
    if (n == "reverb" || n == "combReverb") return "lv2:ReverbPlugin";
    if (n == "echo" || n == "modDelay") return "lv2:DelayPlugin";
    if (n == "equalizer") return "lv2:EQPlugin";
    if (n == "filter" || n == "combFilter") return "lv2:FilterPlugin";
    if (n == "clipper" || n == "wavefolder") return "lv2:DistortionPlugin";
    if (n == "compressor") return "lv2:CompressorPlugin";
    if (n == "chorus") return "lv2:ChorusPlugin";
    return "lv2:Plugin";
}

// Writes the inside of a port's brackets. The last property ends without a semicolon, because the
// caller closes the bracket right after it.
std::string audioPort(int index, bool input, const char* symbol, const char* name) {
    return "    a lv2:AudioPort, " + std::string(input ? "lv2:InputPort" : "lv2:OutputPort") + " ;\n    lv2:index " +
           std::to_string(index) + " ;\n    lv2:symbol \"" + symbol + "\" ;\n    lv2:name \"" + name + "\"\n";
}

// `extra` is appended to the portProperty list, so it must begin with a comma, as " , lv2:toggled"
// does.
std::string controlPort(int index, std::string_view symbol, std::string_view name, int minimum, int maximum, int value,
                        std::string_view extra = {}) {
    return "    a lv2:InputPort, lv2:ControlPort ;\n    lv2:index " + std::to_string(index) + " ;\n    lv2:symbol \"" +
           std::string(symbol) + "\" ;\n    lv2:name \"" + std::string(name) + "\" ;\n    lv2:default " +
           std::to_string(value) + " ;\n    lv2:minimum " + std::to_string(minimum) + " ;\n    lv2:maximum " +
           std::to_string(maximum) + " ;\n    lv2:portProperty lv2:integer" + std::string(extra) + "\n";
}

}  // namespace

std::string manifestTtl(std::span<const synth::DeviceType> types, const std::string& binary) {
    std::string out(kPrefixes);
    // The binary and vexa.ttl are written as relative references, which resolve against the
    // manifest's own place in the bundle.
    for (const synth::DeviceType& t : types)
        out += "<" + pluginUri(t) + ">\n  a lv2:Plugin ;\n  lv2:binary <" + binary +
               "> ;\n  rdfs:seeAlso <vexa.ttl> .\n\n";
    return out;
}

std::string pluginsTtl(std::span<const synth::DeviceType> types, int (*defaults)(int, int)) {
    std::string out(kPrefixes);
    for (const synth::DeviceType& t : types) {
        const PortLayout p = portLayout(t);
        out += "<" + pluginUri(t) + ">\n  a " + std::string(pluginClass(t)) + " ;\n";
        out += "  doap:name \"Vexa " + std::string(t.name) + "\" ;\n";
        out += "  doap:license <http://opensource.org/licenses/MIT> ;\n";
        out += "  lv2:project <urn:vexa:lv2> ;\n";
        out += "  lv2:requiredFeature urid:map ;\n  lv2:optionalFeature lv2:hardRTCapable ;\n";
        out += "  lv2:extensionData state:interface ;\n";
        // Opens the port list. Every port but the last is followed by "] , [", which closes it and
        // opens the next one; the final "] ." ends both the list and the plugin.
        out += "  lv2:port [\n";
        out += "    a lv2:InputPort, atom:AtomPort ;\n    atom:bufferType atom:Sequence ;\n";
        // Every plugin takes time positions, but only instruments announce MIDI.
        out += std::string("    atom:supports ") + (p.instrument ? "midi:MidiEvent, " : "") + "time:Position ;\n";
        out += "    lv2:designation lv2:control ;\n    lv2:index 0 ;\n    lv2:symbol \"events\" ;\n";
        out += std::string("    lv2:name \"") + (p.instrument ? "MIDI in" : "Time position") + "\"\n  ] , [\n";
        if (!p.instrument) {
            out += audioPort(p.audioIn, true, "in_l", "In left") + "  ] , [\n";
            out += audioPort(p.audioIn + 1, true, "in_r", "In right") + "  ] , [\n";
        }
        out += audioPort(p.audioOut, false, "out_l", "Out left") + "  ] , [\n";
        out += audioPort(p.audioOut + 1, false, "out_r", "Out right") + "  ] , [\n";
        // The defaults 120, 4 and 0 of these three controls equal the fallbacks run() uses for
        // unconnected ports; change them together.
        out += controlPort(p.tempo, "row_tempo", "Tempo (when the host sends none)", 1, 255, 120) + "  ] , [\n";
        out += controlPort(p.rowsPerBeat, "row_rows_per_beat", "Rows per beat", 1, 255, 4) + "  ] , [\n";
        out += controlPort(p.lowLatency, "low_latency", "Low latency (host blocks, not song blocks)", 0, 1, 0,
                           " , lv2:toggled") +
               "  ] , [\n";
        // Written out by hand because controlPort makes inputs only. The designation and
        // reportsLatency tell the host that this output holds the delay to compensate.
        out += "    a lv2:OutputPort, lv2:ControlPort ;\n    lv2:index " + std::to_string(p.latency) +
               " ;\n    lv2:symbol \"latency\" ;\n    lv2:name \"Latency\" ;\n"
               "    lv2:designation lv2:latency ;\n    lv2:portProperty lv2:reportsLatency, lv2:integer ;\n"
               "    lv2:minimum 0 ;\n    lv2:maximum 44100\n";
        // The first parameter port closes the latency port before it, so a type without parameters
        // still ends correctly. The defaults are asked for type by type, which lets a callback
        // keep one device per type instead of building one for each column.
        for (int j = 0; j < t.parameterCount(); ++j) {
            out += "  ] , [\n";
            out += controlPort(p.firstParameter + j, t.parameters[j], labelOf(t.parameters[j]), 0, 254,
                               defaults(t.number, j));
        }
        out += "  ] .\n\n";
    }
    out += "<urn:vexa:lv2>\n  a doap:Project ;\n  doap:name \"Vexa\" .\n\n";
    // Describes the property under which the plugin saves its state; kBlockUri is the same
    // constant the plugin maps.
    out += "<" + std::string(kBlockUri) +
           ">\n  a rdf:Property ;\n  rdfs:label \"device block\" ;\n"
           "  rdfs:comment \"The device's settings as a song source block: voices, parameters, extra data.\" ;\n"
           "  rdfs:range xsd:string .\n";
    return out;
}

}  // namespace vexa::lv2
