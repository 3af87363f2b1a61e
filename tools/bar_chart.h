#pragma once

// A picture of one bar as an SVG document: the pulses on a time axis, the level each click aims
// for and where it sets in, and the waveform of the clicks as the plug-in rendered them.

#include <string>
#include <vector>

#include "tools/bar_layout.h"

namespace tw3::render {

struct ChartText {
    std::string title;     // e.g. the plug-in's name
    std::string settings;  // the parameters as the plug-in displays them
};

// `waveform` holds the bar's frames from its downbeat on.
std::string drawBarChart(const BarLayout& bar, const std::vector<double>& waveform,
                         double sampleRate, const ChartText& text);

}  // namespace tw3::render
