/*
 * Describes the command line to CLI11, which stores most values straight into RenderOptions, then
 * checks what CLI11 cannot: the INDEX=VALUE texts, whether there is anything to do, and whether
 * the settings are finite. A returned number is an exit status and means stop, even when it is 0;
 * nullopt means go on. The options may be partly filled when a status is returned, so they count
 * only after nullopt.
 */
#include "tools/render_options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include <CLI/CLI.hpp>

namespace tw3::render {
namespace {

// The 8 bars named here and in the help of --bars are plain text; they have to be changed together
// with kDefaultBars.
constexpr const char* kDescription =
    "Renders a click track from the Tockwhirl3 plug-in (or another VST 2.4 effect) into a sound "
    "file, hosting the plug-in as a music program would.\n\n"
    "Examples:\n"
    "  tockwhirl3-render click.wav                      8 bars at the plug-in's own settings\n"
    "  tockwhirl3-render --tempo 96 --count 4 --bars 16 rehearsal.flac\n"
    "  tockwhirl3-render --tempo 140 --triplet --flavor 0.8 --seconds 30 shuffle.wav\n"
    "  tockwhirl3-render --chart bar.svg                a picture of one bar\n"
    "  tockwhirl3-render --list-counts                  what each Count gives\n";

// "INDEX=VALUE" with a whole index and a normalised value in 0..1.
std::string parseRawParameter(const std::string& text, std::pair<int, float>& parsed) {
    // Splits at the first equals sign: "3=0.5" gives "3" and "0.5". In "3=0=5" the value is "0=5",
    // which is refused below because strtod stops at the second sign.
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) return "--param wants INDEX=VALUE, got " + text;
    const std::string indexText = text.substr(0, equals);
    const std::string valueText = text.substr(equals + 1);
    int index = -1;
    const auto [end, error] =
        std::from_chars(indexText.data(), indexText.data() + indexText.size(), index);
    // Comparing the end pointer refuses trailing text such as "3x", and the error code covers an
    // empty index or one too large for int. "-1" parses well, so the sign needs its own test.
    if (error != std::errc() || end != indexText.data() + indexText.size() || index < 0) {
        return "--param " + text + ": the index must be a whole number from 0";
    }
    char* stop = nullptr;
    const double value = std::strtod(valueText.c_str(), &stop);
    // The empty text is tested apart because strtod makes 0 of it and stops at its terminator,
    // which looks like success. strtod also reads "nan", which would slip through both range
    // comparisons, hence the test for a finite value.
    if (valueText.empty() || *stop != '\0' || !std::isfinite(value) || value < 0.0 || value > 1.0) {
        return "--param " + text + ": the value must be a normalised number from 0 to 1";
    }
    // Written only once both halves have passed, so a refused text leaves the caller's pair alone.
    parsed = {index, static_cast<float>(value)};
    return {};
}

}  // namespace

std::optional<int> parseRenderOptions(int argc, char** argv, RenderOptions& options) {
    CLI::App app{kDescription, "tockwhirl3-render"};
    app.get_formatter()->column_width(34);
    app.footer(
        "Settings are checked against the plug-in's own display: a value it cannot show (tempo "
        "300, tempo 120.5, count 40) is refused.\n"
        "Exit status: 0 done; 1 the plug-in or a file could not be used; 2 bad arguments or a "
        "value the plug-in cannot show. A file is only ever written whole.");

    // Not marked as required, since --chart or --list-counts may stand alone; the check after
    // parsing asks for at least one of the three.
    app.add_option("OUTPUT", options.output,
                   "Sound file to write: WAV, FLAC, AIFF, Ogg, ... chosen by its ending (WAV "
                   "without one); - writes raw samples to standard output")
        ->type_name("FILE");

    auto* plugin = app.add_option("--plugin", options.pluginPath,
                                  "VST 2.4 plug-in file to load (default: Tockwhirl3.so beside "
                                  "this program, else in ../lib/vst, $VST_PATH, ~/.vst, "
                                  "/usr/local/lib/vst, /usr/lib/vst)");
    plugin->type_name("FILE")->group("Plug-in");

    const std::string settings = "Settings (left out: the plug-in's own)";
    // The ranges in these help texts are not enforced by CLI11. Values are read as plain doubles,
    // so that 120.5 or 300 gets as far as applySettings and is judged by what the plug-in
    // displays.
    app.add_option("--tempo", options.tempo, "Tempo in beats (quarter notes) per minute, 40-240")
        ->type_name("BPM")
        ->group(settings);
    app.add_option("--count", options.count,
                   "Count: pulses per bar and their accents, 0-32 (see --list-counts)")
        ->type_name("INDEX")
        ->group(settings);
    app.add_option("--tuple", options.tuple,
                   "Note value of one pulse: 4 = quarter notes, 8 = eighths, 0-16")
        ->type_name("N")
        ->group(settings);
    app.add_flag("--triplet", options.triplet, "Shuffle: play the pulses in a triplet feel")
        ->group(settings);
    app.add_option("--flavor", options.flavor,
                   "Character, 0-1: swing, accent depth and click length (up to six decimals)")
        ->type_name("X")
        ->group(settings);
    // Collected as text, because each entry needs parseRawParameter afterwards. CLI11 keeps a
    // reference to this vector, so it has to live until the parse is over.
    std::vector<std::string> rawTexts;
    // An option bound to a vector would by default also take the words that follow it. With extra
    // arguments off, "--param 3=0.5 click.wav" leaves click.wav to be the output.
    app.add_option(
           "--param", rawTexts,
           "Set parameter INDEX to a raw normalised VALUE (0-1), before the settings above; "
           "may be repeated")
        ->type_name("INDEX=VALUE")
        ->allow_extra_args(false)
        ->group(settings);

    const std::string length = "Length and format";
    auto* seconds = app.add_option("--seconds", options.seconds, "Length in seconds")
                        ->type_name("S")
                        ->check(CLI::Range(0.001, 86400.0))
                        ->group(length);
    auto* bars = app.add_option("--bars", options.bars, "Length in bars (default: 8)")
                     ->type_name("N")
                     ->check(CLI::Range(1, 100000))
                     ->group(length);
    // Giving both is a parse error, so at most one length is set and lengthOf can simply look at
    // the seconds first.
    seconds->excludes(bars);
    app.add_option("--rate", options.sampleRate, "Sample rate in Hz (default: 48000)")
        ->type_name("HZ")
        ->check(CLI::Range(8000, 768000))
        ->group(length);
    app.add_option("--block", options.blockSize, "Frames per process call (default: 512)")
        ->type_name("N")
        ->check(CLI::Range(1, 65536))
        ->group(length);
    // Keeps "float" when the option is absent. The membership check admits only the two names, so
    // the comparison after parsing can treat anything but "double" as single.
    std::string precision = "float";
    app.add_option("--precision", precision,
                   "float: 32-bit float samples (default); double: 64-bit, rendered in double "
                   "precision")
        ->check(CLI::IsMember({"float", "double"}))
        ->group(length);

    const std::string pictures = "Pictures and tables";
    app.add_option("--chart", options.chart,
                   "Also draw one bar as an SVG picture: pulses, levels, onsets and the click "
                   "waveform")
        ->type_name("FILE.svg")
        ->group(pictures);
    // The pointer is kept for --markdown below, which is an error without this flag.
    auto* listCounts = app.add_flag("--list-counts", options.listCounts,
                                    "Print every Count with its pulses per bar and accent grouping")
                           ->group(pictures);
    app.add_flag("--markdown", options.markdown, "Print --list-counts as a Markdown table")
        ->needs(listCounts)
        ->group(pictures);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 throws for --help too, with exit code 0. app.exit then prints the help text, while
        // real errors get the tool's own one-line form and status 2.
        if (error.get_exit_code() == 0) return app.exit(error);
        std::cerr << "tockwhirl3-render: " << error.what() << " (see --help)\n";
        return kExitBadArguments;
    }

    // Keeps the order of the command line and stops at the first bad entry, so later ones are not
    // reported.
    for (const std::string& text : rawTexts) {
        std::pair<int, float> parsed;
        const std::string problem = parseRawParameter(text, parsed);
        if (!problem.empty()) {
            std::cerr << "tockwhirl3-render: " << problem << '\n';
            return kExitBadArguments;
        }
        options.rawParameters.push_back(parsed);
    }
    options.precision = precision == "double" ? Precision::Double : Precision::Single;
    if (options.output.empty() && options.chart.empty() && !options.listCounts) {
        std::cerr << "tockwhirl3-render: nothing to do: name an output file, --chart FILE.svg or "
                     "--list-counts (see --help)\n";
        return kExitBadArguments;
    }
    // Walks over pointers to the optionals: *value asks whether the setting was given, **value is
    // its number. Text such as "inf" can be read as a double, so it has to be caught here.
    for (const auto* value : {&options.tempo, &options.count, &options.tuple, &options.flavor}) {
        if (*value && !std::isfinite(**value)) {
            std::cerr << "tockwhirl3-render: settings must be finite numbers\n";
            return kExitBadArguments;
        }
    }
    return std::nullopt;
}

}  // namespace tw3::render
