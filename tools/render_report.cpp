/*
 * Builds each table row and the summary with snprintf in a local buffer before handing it to the
 * caller's stream, so widths and decimals do not depend on how that stream is set up.
 */
#include "tools/render_report.h"

#include <cmath>
#include <cstdio>

#include "tools/count_patterns.h"

namespace tw3::render {

void printCountTable(std::ostream& out, bool markdown) {
    if (markdown) {
        out << "| Count | Pulses per bar | Grouping | Accents of the group starts |\n"
            << "|---:|---:|:---|:---|\n";
    } else {
        // The column positions match the row format below: widths 5, 6 and 14, each followed by
        // two spaces. Change both together.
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

void printRenderSummary(std::ostream& out, const RenderSummary& summary) {
    char bars[48] = "";
    // Guards the division. Without a bar the text stays empty and its place in the line vanishes;
    // 384000 frames with bars of 96000 give "4.000 bars".
    if (summary.barFrames > 0) {
        std::snprintf(bars, sizeof bars, " %.3f bars,",
                      static_cast<double>(summary.frames) / static_cast<double>(summary.barFrames));
    }
    const double seconds = static_cast<double>(summary.frames) / summary.sampleRate;
    // Full scale 1.0 is 0 dB, so a peak of 0.5 gives -6.02. Silence has no logarithm and is set to
    // minus infinity outright.
    const double peakDb = summary.peak > 0.0 ? 20.0 * std::log10(summary.peak) : -HUGE_VAL;
    char line[256];
    std::snprintf(line, sizeof line, "Wrote %s: %lld frames,%s %.3f s, peak %.6f (%.2f dBFS)\n",
                  summary.destination.c_str(), static_cast<long long>(summary.frames), bars,
                  seconds, summary.peak, peakDb);
    out << line;
}

}  // namespace tw3::render
