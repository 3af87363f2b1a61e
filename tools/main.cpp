// tockwhirl3-render: a small VST 2.4 host that renders a click track into a sound file.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include <unistd.h>

#include "tools/bar_chart.h"
#include "tools/bar_layout.h"
#include "tools/count_patterns.h"
#include "tools/hosted_effect.h"
#include "tools/musician_settings.h"
#include "tools/plugin_library.h"
#include "tools/plugin_location.h"
#include "tools/render_options.h"
#include "tools/render_run.h"
#include "tools/sound_file_writer.h"

namespace {

using namespace tw3::render;

constexpr int kExitFailure = 1;

// The settings given make the request impossible (bars of a bar without pulses).
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void printCountTable(std::ostream& out, bool markdown) {
    if (markdown) {
        out << "| Count | Pulses per bar | Grouping | Accents of the group starts |\n"
            << "|---:|---:|:---|:---|\n";
    } else {
        out << "Count  Pulses  Grouping        Accents of the group starts\n";
    }
    for (const CountPattern& pattern : countPatterns()) {
        // Count 0 has no bar: every pulse plays alike, with no downbeat.
        const bool bar = pattern.pulses > 0;
        const std::string grouping = bar ? pattern.grouping : "none";
        const std::string levels = bar ? pattern.levels : "every pulse alike, no downbeat";
        char line[160];
        if (markdown) {
            std::snprintf(line, sizeof line, "| %d | %d | %s | %s |\n", pattern.index,
                          pattern.pulses, grouping.c_str(), levels.c_str());
        } else {
            std::snprintf(line, sizeof line, "%5d  %6d  %-14s  %s\n", pattern.index, pattern.pulses,
                          grouping.c_str(), levels.c_str());
        }
        out << line;
    }
}

// Writes `content` to `path` by way of a temporary file beside it, so that no half-written file
// is ever left under the name.
void writeWholeFile(const std::string& path, const std::string& content) {
    const std::string temporary = path + ".partial";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << content;
        file.close();
        if (!file) {
            std::remove(temporary.c_str());
            throw OutputError("cannot write " + path);
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        throw OutputError("cannot write " + path);
    }
}

// The bar as the plug-in shows it, with the layout of its pulses; fails with a message when the
// plug-in's settings give no bar to measure.
BarLayout currentBar(const HostedEffect& effect, double sampleRate, const char* purpose) {
    const auto bar = displayedBar(effect);
    if (!bar) {
        throw std::runtime_error(std::string("cannot ") + purpose +
                                 ": the plug-in does not show Tempo, Count, Tuple, Triplet and "
                                 "Flavor as numbers");
    }
    if (bar->pulsesPerBar == 0) {
        throw SettingsError(std::string("cannot ") + purpose +
                            ": this Count has no pulses per bar (use --seconds)");
    }
    BarLayout layout = describeBar(bar->settings, sampleRate);
    if (static_cast<int>(layout.pulses.size()) != bar->pulsesPerBar) {
        throw std::runtime_error(
            std::string("cannot ") + purpose + ": the plug-in's Count label (" +
            std::to_string(bar->pulsesPerBar) + " pulses) differs from the documented count map");
    }
    return layout;
}

void drawChart(const PluginLibrary& library, const HostedEffect& rendered,
               const RenderOptions& options) {
    const double rate = options.sampleRate;
    const BarLayout bar = currentBar(rendered, rate, "draw the chart");

    // A fresh instance with the same values plays the bar from its first pulse on.
    HostedEffect fresh(library);
    for (VstInt32 i = 0; i < rendered.numParams(); ++i)
        fresh.setParameter(i, rendered.parameter(i));
    const int64_t barFrames = bar.pulseFrames * static_cast<int64_t>(bar.pulses.size());
    std::vector<double> samples =
        renderFirstChannel(fresh, bar.firstDownbeat + barFrames, rate, options.blockSize);
    samples.erase(samples.begin(), samples.begin() + bar.firstDownbeat);

    const ChartText text{
        rendered.effectName() + ": one bar at " + std::to_string(options.sampleRate) + " Hz",
        settingsLine(rendered)};
    writeWholeFile(options.chart, drawBarChart(bar, samples, rate, text));
}

int run(const RenderOptions& options) {
    // Raw samples own standard output; everything said goes to standard error then.
    std::ostream& report = options.output == "-" ? std::cerr : std::cout;
    if (options.listCounts) {
        printCountTable(report, options.markdown);
        if (options.output.empty() && options.chart.empty()) return 0;
    }

    std::string path = options.pluginPath;
    if (path.empty()) {
        path = findDefaultPlugin();
        if (path.empty()) {
            std::cerr << "tockwhirl3-render: cannot find " << kPluginFileName
                      << " beside this program or in the VST folders; name it with --plugin "
                         "FILE\n";
            return kExitFailure;
        }
    }

    try {
        const PluginLibrary library(path);
        HostedEffect effect(library);

        const std::string refusal = applySettings(effect, options);
        if (!refusal.empty()) {
            std::cerr << "tockwhirl3-render: " << refusal << '\n';
            return kExitBadArguments;
        }
        const Precision precision = options.precision;
        if (!effect.canRender(precision)) {
            std::cerr << "tockwhirl3-render: the plug-in cannot render in "
                      << (precision == Precision::Double ? "double" : "single") << " precision\n";
            return kExitFailure;
        }

        printEffectReport(report, effect, path);

        if (!options.output.empty()) {
            const double rate = options.sampleRate;
            int64_t frames = 0;
            int64_t barFrames = 0;
            if (options.seconds) {
                frames = std::llround(*options.seconds * rate);
                if (const auto bar = displayedBar(effect); bar && bar->pulsesPerBar > 0) {
                    barFrames =
                        pulseFramesOf(describeBar(bar->settings, rate).period) * bar->pulsesPerBar;
                }
            } else {
                const BarLayout bar = currentBar(effect, rate, "measure bars");
                barFrames = bar.pulseFrames * static_cast<int64_t>(bar.pulses.size());
                frames = barFrames * options.bars.value_or(kDefaultBars);
            }

            SoundFileWriter writer(options.output, options.sampleRate, effect.numOutputs(),
                                   precision);
            const double peak = renderToWriter(effect, writer, frames,
                                               RenderFormat{rate, options.blockSize, precision});
            writer.commit();

            char summary[256];
            const double seconds = static_cast<double>(frames) / rate;
            const double peakDb = peak > 0.0 ? 20.0 * std::log10(peak) : -HUGE_VAL;
            if (barFrames > 0) {
                std::snprintf(
                    summary, sizeof summary,
                    "Wrote %s: %lld frames, %.3f bars, %.3f s, peak %.6f (%.2f dBFS)\n",
                    writer.toStandardOutput() ? "standard output" : options.output.c_str(),
                    static_cast<long long>(frames),
                    static_cast<double>(frames) / static_cast<double>(barFrames), seconds, peak,
                    peakDb);
            } else {
                std::snprintf(
                    summary, sizeof summary,
                    "Wrote %s: %lld frames, %.3f s, peak %.6f (%.2f dBFS)\n",
                    writer.toStandardOutput() ? "standard output" : options.output.c_str(),
                    static_cast<long long>(frames), seconds, peak, peakDb);
            }
            report << summary;
        }

        if (!options.chart.empty()) {
            drawChart(library, effect, options);
            report << "Drew " << options.chart << '\n';
        }
    } catch (const SettingsError& error) {
        std::cerr << "tockwhirl3-render: " << error.what() << '\n';
        return kExitBadArguments;
    } catch (const PluginLoadError& error) {
        std::cerr << "tockwhirl3-render: " << error.what() << '\n';
        return kExitFailure;
    } catch (const std::exception& error) {
        std::cerr << "tockwhirl3-render: " << error.what() << '\n';
        return kExitFailure;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    RenderOptions options;
    if (const auto exitCode = parseRenderOptions(argc, argv, options)) return *exitCode;
    return run(options);
}
