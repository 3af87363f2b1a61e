#pragma once

// What the tool tells the user: the table of counts, and what a render wrote.

#include <cstdint>
#include <ostream>
#include <string>

namespace tw3::render {

// Every Count with its pulses per bar, grouping and accents; as a Markdown table or as text.
void printCountTable(std::ostream& out, bool markdown);

struct RenderSummary {
    std::string destination;  // the file name, or "standard output"
    int64_t frames;
    int64_t barFrames;  // frames of one bar, 0 when the settings give no bar
    double sampleRate;
    double peak;  // the largest magnitude of any sample
};

// "Wrote click.wav: 1440036 frames, 4.000 bars, 30.001 s, peak 0.323755 (-9.80 dBFS)"; the bars
// only where there is a bar.
void printRenderSummary(std::ostream& out, const RenderSummary& summary);

}  // namespace tw3::render
