/*
 * Carries out one parsed command line with a single configured HostedEffect, which the report, the
 * sound file and the chart all read. Lengths in bars come from what the plug-in displays, so
 * applySettings has to run before lengthOf or currentBar is called. The helpers report trouble by
 * throwing, and runRender alone turns that into an exit status: a SettingsError gives 2, other
 * standard exceptions give 1.
 */
#include "tools/render_command.h"

#include <cmath>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/atomic_file.h"
#include "tools/bar_chart.h"
#include "tools/bar_layout.h"
#include "tools/hosted_effect.h"
#include "tools/musician_settings.h"
#include "tools/plugin_library.h"
#include "tools/plugin_location.h"
#include "tools/render_progress.h"
#include "tools/render_report.h"
#include "tools/render_run.h"
#include "tools/sound_file_writer.h"

namespace tw3::render {
namespace {

constexpr int kExitFailure = 1;

// The settings given make the request impossible (bars of a bar without pulses).
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bar as the plug-in shows it, with the layout of its pulses; fails with a message when the
// plug-in's settings give no bar to measure.
BarLayout currentBar(const HostedEffect& effect, double sampleRate, const char* purpose) {
    // No result here is a failure of the plug-in and ends in status 1. A bar with zero pulses,
    // tested next, comes from the Count the user chose and ends in status 2.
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
    // Two sources must agree on the pulses: the layout computed by describeBar and the number read
    // from the plug-in. A mismatch stops the work, since bar lengths and chart would otherwise be
    // measured on the wrong pattern.
    if (static_cast<int>(layout.pulses.size()) != bar->pulsesPerBar) {
        throw std::runtime_error(
            std::string("cannot ") + purpose + ": the plug-in's Count label (" +
            std::to_string(bar->pulsesPerBar) + " pulses) differs from the documented count map");
    }
    return layout;
}

// The length of the render in frames, and of one bar where the settings give one.
struct RenderLength {
    int64_t frames;
    // Stays 0 when the settings give no bar; the summary then leaves out its bar count.
    int64_t barFrames;
};

RenderLength lengthOf(const HostedEffect& effect, const RenderOptions& options) {
    const double rate = options.sampleRate;
    if (options.seconds) {
        // Rounds to the nearest frame: 0.001 s at 22050 Hz is 22.05 and becomes 22.
        RenderLength length{std::llround(*options.seconds * rate), 0};
        // With --seconds the bar serves only the summary, so a missing bar or a Count without
        // pulses is no error here, unlike in currentBar.
        if (const auto bar = displayedBar(effect); bar && bar->pulsesPerBar > 0) {
            length.barFrames =
                pulseFramesOf(describeBar(bar->settings, rate).period) * bar->pulsesPerBar;
        }
        return length;
    }
    const BarLayout bar = currentBar(effect, rate, "measure bars");
    // Multiplies whole frames per pulse, so every bar has the same length: 24000 frames and 4
    // pulses give 96000, and the default 8 bars give 768000.
    const int64_t barFrames = bar.pulseFrames * static_cast<int64_t>(bar.pulses.size());
    return {barFrames * options.bars.value_or(kDefaultBars), barFrames};
}

RenderSummary renderSoundFile(HostedEffect& effect, const RenderOptions& options) {
    const RenderLength length = lengthOf(effect, options);
    // Created after the length is known, so a setting that gives no bar fails before any output is
    // opened.
    SoundFileWriter writer(options.output, options.sampleRate, effect.numOutputs(),
                           options.precision);
    double peak = 0.0;
    {
        // The inner scope ends the ProgressSink before the commit, which clears its line before
        // the summary or an error from the commit is printed.
        ProgressSink progress(writer, length.frames, progressTerminal());
        peak = renderInto(effect, progress, length.frames,
                          RenderFormat{static_cast<double>(options.sampleRate), options.blockSize,
                                       options.precision});
    }
    // Reached only when every block was written; an exception from the render skips it.
    writer.commit();
    return RenderSummary{writer.toStandardOutput() ? "standard output" : options.output,
                         length.frames, length.barFrames, static_cast<double>(options.sampleRate),
                         peak};
}

void drawChart(const PluginLibrary& library, const HostedEffect& rendered,
               const RenderOptions& options) {
    const double rate = options.sampleRate;
    const BarLayout bar = currentBar(rendered, rate, "draw the chart");

    // A fresh instance with the same values plays the bar from its first pulse on.
    HostedEffect fresh(library);
    // Copies the values the effect really holds, raw parameters included, instead of applying the
    // options again.
    for (VstInt32 i = 0; i < rendered.numParams(); ++i)
        fresh.setParameter(i, rendered.parameter(i));
    const int64_t barFrames = bar.pulseFrames * static_cast<int64_t>(bar.pulses.size());
    // Renders the lead-in as well and then drops it, so that index 0 is the downbeat. With a first
    // downbeat at 100 and a bar of 96000 frames, 96100 are rendered and 96000 kept.
    std::vector<double> samples =
        renderFirstChannel(fresh, bar.firstDownbeat + barFrames, rate, options.blockSize);
    samples.erase(samples.begin(), samples.begin() + bar.firstDownbeat);

    const ChartText text{
        rendered.effectName() + ": one bar at " + std::to_string(options.sampleRate) + " Hz",
        settingsLine(rendered)};
    AtomicFile chart(options.chart);
    chart.write(drawBarChart(bar, samples, rate, text));
    chart.commit();
}

}  // namespace

int runRender(const RenderOptions& options) {
    // Raw samples own standard output; everything said goes to standard error then.
    std::ostream& report = options.output == "-" ? std::cerr : std::cout;
    // The table needs no plug-in, so a request for it alone ends before one is searched for.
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
        // Declared before the effect and therefore destroyed after it: the plug-in's code must
        // stay loaded while an instance exists.
        const PluginLibrary library(path);
        HostedEffect effect(library);

        // A refused setting comes back as text, not as an exception; empty text means that all
        // were taken.
        const std::string refusal = applySettings(effect, options);
        if (!refusal.empty()) {
            std::cerr << "tockwhirl3-render: " << refusal << '\n';
            return kExitBadArguments;
        }
        if (!effect.canRender(options.precision)) {
            std::cerr << "tockwhirl3-render: the plug-in cannot render in "
                      << (options.precision == Precision::Double ? "double" : "single")
                      << " precision\n";
            return kExitFailure;
        }

        printEffectReport(report, effect, path);
        // The sound file is committed before the chart is begun, so a failing chart leaves it in
        // place although the status is 1.
        if (!options.output.empty()) printRenderSummary(report, renderSoundFile(effect, options));
        if (!options.chart.empty()) {
            drawChart(library, effect, options);
            report << "Drew " << options.chart << '\n';
        }
    } catch (const SettingsError& error) {
        std::cerr << "tockwhirl3-render: " << error.what() << '\n';
        return kExitBadArguments;
    } catch (const std::exception& error) {
        std::cerr << "tockwhirl3-render: " << error.what() << '\n';
        return kExitFailure;
    }
    return 0;
}

}  // namespace tw3::render
