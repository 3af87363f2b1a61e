// Writes the bundle's Turtle files, manifest.ttl and the plug-in's description, from the
// parameter declaration, the port layout and the plug-in's identity, so that what a host reads
// can never drift from what the binary does. Usage: tw3_lv2_turtle_writer BUNDLE_DIR
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/count_names.h"
#include "engine/parameters.h"
#include "lv2/identity.h"
#include "lv2/ports.h"

namespace {

using namespace tw3;
using namespace tw3::lv2;

constexpr const char* kPrefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

// The shortest text that reads back as the same double.
std::string number(double value) {
    // The longest shortest form of a double takes 24 characters, so 32 always suffice and the
    // result's error code needs no check. No terminator is written, hence the end pointer below.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// A control's value as Turtle types it: a whole number for stepped controls, which hosts read
// as integers, and a decimal with its point for continuous ones, which they read as floats.
// Toggles stay numbers too: lilv 0.24 (Ardour's, jalv's) reads a boolean default as not a number.
std::string controlValue(double value, ParameterStep step) {
    std::string text = number(value);
    if (step == ParameterStep::continuous && text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

// Copies the text without escaping, so it must hold no double quote, backslash or line break,
// which would end or spoil the Turtle literal.
std::string quoted(std::string_view text) {
    std::string q;
    q.reserve(text.size() + 2);
    q.push_back('"');
    q.append(text);
    q.push_back('"');
    return q;
}

// The port symbol of a parameter: its name in lower case, a valid identifier for every name.
std::string symbolOf(const ParameterDeclaration& p) {
    std::string symbol(p.name);
    for (char& c : symbol) {
        // Plain ASCII arithmetic, independent of the locale: "Tempo" becomes "tempo", and other
        // characters pass unchanged.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return symbol;
}

// The LV2 unit of a declared unit symbol; the declaration holds no other.
bool writeUnit(std::ostream& out, std::string_view unit) {
    if (unit.empty()) return true;
    if (unit == "bpm") {
        out << " ;\n        units:unit units:bpm";
        return true;
    }
    // A string_view need not be terminated, so the length is passed along. The false below travels
    // up to main, which then exits before writing either file.
    std::fprintf(stderr, "no LV2 unit for \"%.*s\"\n", static_cast<int>(unit.size()), unit.data());
    return false;
}

void writeAudioPort(std::ostream& out, const AudioPortDeclaration& a) {
    out << "    [\n        a lv2:AudioPort , " << (a.isOutput ? "lv2:OutputPort" : "lv2:InputPort")
        << " ;\n        lv2:index " << indexOf(a.port) << " ;\n        lv2:symbol "
        << quoted(a.symbol) << " ;\n        lv2:name " << quoted(a.name)
        << " ;\n        rdfs:comment " << quoted(a.comment) << "\n    ]";
}

void writeCountScalePoints(std::ostream& out, const ParameterDeclaration& p) {
    out << " ;\n        lv2:portProperty lv2:enumeration ;\n        lv2:scalePoint";
    const char* separator = " ";
    for (auto index = static_cast<int>(p.minimum); index <= static_cast<int>(p.maximum); ++index) {
        out << separator << "[ rdfs:label " << quoted(countName(index)) << " ; rdf:value " << index
            << " ]";
        separator = " ,\n            ";
    }
}

bool writeControlPort(std::ostream& out, const ParameterDeclaration& p) {
    out << "    [\n        a lv2:ControlPort , lv2:InputPort ;\n        lv2:index "
        << controlPortOf(p.id) << " ;\n        lv2:symbol " << quoted(symbolOf(p))
        << " ;\n        lv2:name " << quoted(p.name) << " ;\n        rdfs:comment "
        << quoted(commentOf(p.id)) << " ;\n        lv2:default "
        << controlValue(p.naturalDefault, p.step) << " ;\n        lv2:minimum "
        << controlValue(p.minimum, p.step) << " ;\n        lv2:maximum "
        << controlValue(p.maximum, p.step);
    switch (p.step) {
        case ParameterStep::integer: out << " ;\n        lv2:portProperty lv2:integer"; break;
        case ParameterStep::toggle: out << " ;\n        lv2:portProperty lv2:toggled"; break;
        case ParameterStep::continuous: break;
    }
    if (p.id == ParameterId::count) writeCountScalePoints(out, p);
    if (!writeUnit(out, p.unit)) return false;
    out << "\n    ]";
    return true;
}

// The project: its name, description and home, and who maintains it. Hosts show the maintainer
// as the plug-in's author.
void writeProject(std::ostream& out) {
    out << "<" << kProjectUri << ">\n"
        << "    a doap:Project ;\n"
        << "    doap:name " << quoted(kPluginName) << " ;\n"
        << "    doap:shortdesc " << quoted(kShortDescription) << " ;\n"
        << "    doap:homepage <" << kHomepage << "> ;\n"
        << "    doap:license <" << kLicenseUri << "> ;\n"
        << "    doap:maintainer [\n"
        << "        a foaf:Person ;\n"
        << "        foaf:name " << quoted(kMaintainerName) << " ;\n"
        << "        foaf:homepage <" << kMaintainerHomepage << ">\n"
        << "    ] .\n\n";
}

void writeSwitchPort(std::ostream& out, const SwitchPortDeclaration& s) {
    out << "    [\n        a lv2:ControlPort , lv2:InputPort ;\n        lv2:index "
        << indexOf(s.port) << " ;\n        lv2:symbol " << quoted(s.symbol)
        << " ;\n        lv2:name " << quoted(s.name) << " ;\n        rdfs:comment "
        << quoted(s.comment) << " ;\n        lv2:default " << (s.initial ? 1 : 0)
        << " ;\n        lv2:minimum 0 ;\n        lv2:maximum 1";
    if (!s.designation.empty()) out << " ;\n        lv2:designation <" << s.designation << ">";
    out << " ;\n        lv2:portProperty lv2:toggled , lv2:connectionOptional\n    ]";
}

// Hosts send their transport to an atom input that supports time:Position (Ardour marks such a
// port as its position port by exactly that).
void writeTimePort(std::ostream& out, const AtomPortDeclaration& a) {
    out << "    [\n        a lv2:InputPort , atom:AtomPort ;\n        atom:bufferType atom:Sequence ;"
        << "\n        atom:supports time:Position ;\n        lv2:index " << indexOf(a.port)
        << " ;\n        lv2:symbol " << quoted(a.symbol) << " ;\n        lv2:name "
        << quoted(a.name) << " ;\n        rdfs:comment " << quoted(a.comment)
        << " ;\n        lv2:portProperty lv2:connectionOptional\n    ]";
}

bool writeDescription(std::ostream& out) {
    out << kPrefixes;
    writeProject(out);
    // A click is heard as it is made: hosts are not to render it ahead or cache it (isLive).
    // Without urid:map the time port cannot be read, and the click plays free.
    out << "<" << kPluginUri << ">\n"
        << "    a lv2:Plugin , lv2:GeneratorPlugin ;\n"
        << "    doap:name " << quoted(kPluginName) << " ;\n"
        << "    doap:shortdesc " << quoted(kShortDescription) << " ;\n"
        << "    rdfs:comment " << quoted(kPluginComment) << " ;\n"
        << "    doap:license <" << kLicenseUri << "> ;\n"
        << "    lv2:project <" << kProjectUri << "> ;\n"
        << "    lv2:minorVersion " << kMinorVersion << " ;\n"
        << "    lv2:microVersion " << kMicroVersion << " ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable , lv2:isLive , urid:map ;\n"
        << "    lv2:port\n";
    for (const AudioPortDeclaration& a : kAudioPorts) {
        writeAudioPort(out, a);
        out << " ,\n";
    }
    for (const ParameterDeclaration& p : kParameters) {
        if (!writeControlPort(out, p)) return false;
        out << " ,\n";
    }
    for (const SwitchPortDeclaration& s : kSwitchPorts) {
        writeSwitchPort(out, s);
        out << " ,\n";
    }
    writeTimePort(out, kTimePort);
    out << " .\n";
    return true;
}

// The seeAlso name must match the description file main writes; both are built from the plug-in
// name plus ".ttl".
void writeManifest(std::ostream& out) {
    out << kPrefixes << "<" << kPluginUri << ">\n"
        << "    a lv2:Plugin ;\n"
        << "    lv2:binary <" << kBinaryName << "> ;\n"
        << "    lv2:minorVersion " << kMinorVersion << " ;\n"
        << "    lv2:microVersion " << kMicroVersion << " ;\n"
        << "    rdfs:seeAlso <" << kPluginName << ".ttl> .\n";
}

// Writes the file whole or not at all: a host never reads half a description.
bool writeFile(const std::filesystem::path& path, const std::string& content) {
    // The temporary sits beside its target, so the rename stays within one directory and swaps in
    // the finished file.
    const std::filesystem::path temporary = path.string() + ".new";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << content;
        // Flushing brings buffered write errors to light before the rename, and a failed open also
        // ends here. The inner scope closes the stream before the file is renamed.
        if (!file.flush()) return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s BUNDLE_DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path bundle = argv[1];
    std::error_code error;
    // The error is not examined here: if the directory is missing afterwards, the first write
    // fails and is reported below.
    std::filesystem::create_directories(bundle, error);
    std::ostringstream manifest, description;
    // Both texts are completed in memory first, so a unit without a mapping ends the run with 1
    // while existing files stay as they were.
    writeManifest(manifest);
    if (!writeDescription(description)) return 1;
    const std::filesystem::path descriptionFile = bundle / (std::string(kPluginName) + ".ttl");
    // The manifest goes first, and if it fails the description is not attempted.
    if (!writeFile(bundle / "manifest.ttl", manifest.str()) ||
        !writeFile(descriptionFile, description.str())) {
        std::fprintf(stderr, "cannot write the Turtle files into %s\n", bundle.c_str());
        return 1;
    }
    return 0;
}
