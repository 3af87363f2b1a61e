/*
 * Builds the SVG text in one pass, back to front: the pulse grid first, then the waveform and the
 * level marks over it, and the time axis last. Frames map to x through xOf(), and the waveform's
 * columns divide the same width, so outlines, stems and ticks line up. Heights are subtracted from
 * a base line, because y grows downwards in SVG.
 */
#include "tools/bar_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace tw3::render {
namespace {

// In SVG units: the waveform takes y 70 to 220 and the levels 260 to 370, which leaves 70 below
// the axis for tick labels and the caption.
constexpr double kWidth = 960.0;
constexpr double kHeight = 440.0;
constexpr double kLeft = 70.0;
constexpr double kRight = 20.0;
constexpr double kWaveTop = 70.0;
constexpr double kWaveHeight = 150.0;
constexpr double kLevelTop = 260.0;
constexpr double kLevelHeight = 110.0;
constexpr double kAxisY = kLevelTop + kLevelHeight;
constexpr int kColumns = 870;  // one waveform column per pixel of the plot width

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// Goes character by character, so the & of a replacement is not escaped again.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// A tick spacing of 1, 2 or 5 times a power of ten that gives about eight ticks.
double tickStep(double span) {
    // The span must be above zero for the logarithm. A span of 2 gives rough 0.25 and power 0.1;
    // 0.1 and 0.2 are too small, so the step is 0.5. Rounding up keeps it to about eight steps or
    // fewer.
    const double rough = span / 8.0;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= rough) return factor * power;
    }
    // Reached when rough is above 5 times the power: a span of 5 gives 0.625, so the step is 1.
    return 10.0 * power;
}

}  // namespace

std::string drawBarChart(const BarLayout& bar, const std::vector<double>& waveform,
                         double sampleRate, const ChartText& text) {
    // The bar needs at least one pulse of at least one frame, since xOf() divides by this length.
    // Frame 0 lands at x 70 and the bar's end at 940.
    const double barFrames =
        static_cast<double>(bar.pulseFrames) * static_cast<double>(bar.pulses.size());
    const double plotWidth = kWidth - kLeft - kRight;
    auto xOf = [&](double frame) { return kLeft + frame / barFrames * plotWidth; };

    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\""
        << kHeight << "\" viewBox=\"0 0 " << kWidth << ' ' << kHeight
        << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    svg << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg << "<text x=\"" << kLeft << "\" y=\"24\" font-size=\"16\" font-weight=\"bold\">"
        << escaped(text.title) << "</text>\n";
    svg << "<text x=\"" << kLeft << "\" y=\"44\">" << escaped(text.settings) << "</text>\n";

    // Pulse grid across both panels; group starts drawn stronger.
    for (const PulseMark& pulse : bar.pulses) {
        const double x = xOf(static_cast<double>(pulse.startFrame));
        svg << "<line x1=\"" << number(x) << "\" y1=\"" << kWaveTop << "\" x2=\"" << number(x)
            << "\" y2=\"" << kAxisY << "\" stroke=\"" << (pulse.groupStart ? "#555" : "#bbb")
            << "\" stroke-width=\"" << (pulse.groupStart ? 1.5 : 1.0) << "\"/>\n";
        svg << "<text x=\"" << number(x + 3.0) << "\" y=\"" << kLevelTop - 6.0 << "\" fill=\"#333\""
            << (pulse.groupStart ? " font-weight=\"bold\"" : "") << ">" << pulse.pulse
            << "</text>\n";
    }

    // Waveform: the lowest and highest sample of each column, as one closed outline.
    svg << "<text x=\"8\" y=\"" << kWaveTop + kWaveHeight / 2.0 - 16.0
        << "\" fill=\"#333\">click</text>\n";
    const double middle = kWaveTop + kWaveHeight / 2.0;
    std::ostringstream upper;
    // Frames after the bar are left out. The columns share out what remains, so they match the
    // pulse grid only when the waveform covers the whole bar.
    const std::size_t frames = std::min(waveform.size(), static_cast<std::size_t>(barFrames));
    for (int column = 0; column < kColumns; ++column) {
        // Multiplying before dividing makes each column start where the last one ended. With 435
        // frames for 870 columns the range can be empty, so max() gives each column one frame:
        // columns 0 and 1 both draw frame 0.
        const auto begin = frames * static_cast<std::size_t>(column) / kColumns;
        const auto end =
            std::max(begin + 1, frames * static_cast<std::size_t>(column + 1) / kColumns);
        // Starting from 0 keeps the upper edge on the middle line when every sample in the column
        // is negative.
        double high = 0.0;
        for (std::size_t f = begin; f < end && f < frames; ++f) high = std::max(high, waveform[f]);
        const double x = kLeft + plotWidth * (column + 0.5) / kColumns;
        upper << (column == 0 ? "M" : " L") << number(x) << ','
              << number(middle - high * kWaveHeight / 2.0);
    }
    // The lower edge runs back from right to left.
    std::ostringstream back;
    // Splits the frames exactly as above, so both edges use the same x positions; the path goes on
    // with L, and Z closes it.
    for (int column = kColumns - 1; column >= 0; --column) {
        const auto begin = frames * static_cast<std::size_t>(column) / kColumns;
        const auto end =
            std::max(begin + 1, frames * static_cast<std::size_t>(column + 1) / kColumns);
        double low = 0.0;
        for (std::size_t f = begin; f < end && f < frames; ++f) low = std::min(low, waveform[f]);
        const double x = kLeft + plotWidth * (column + 0.5) / kColumns;
        back << " L" << number(x) << ',' << number(middle - low * kWaveHeight / 2.0);
    }
    svg << "<path d=\"" << upper.str() << back.str()
        << " Z\" fill=\"#3b6ea5\" stroke=\"#3b6ea5\" stroke-width=\"0.5\"/>\n";
    for (const double level : {-1.0, 0.0, 1.0}) {
        svg << "<text x=\"" << kLeft - 6.0 << "\" y=\""
            << number(middle - level * kWaveHeight / 2.0 + 4.0)
            << "\" text-anchor=\"end\" fill=\"#666\">" << level << "</text>\n";
    }
    svg << "<line x1=\"" << kLeft << "\" y1=\"" << middle << "\" x2=\"" << kWidth - kRight
        << "\" y2=\"" << middle << "\" stroke=\"#ddd\"/>\n";

    // Levels: a stem at each click's onset, as high as the level it aims for; a bar from the
    // pulse start shows how late the click sets in.
    svg << "<text x=\"8\" y=\"" << kLevelTop + kLevelHeight / 2.0 - 16.0
        << "\" fill=\"#333\">level</text>\n";
    for (const double level : {0.0, 0.5, 1.0}) {
        const double y = kAxisY - level * kLevelHeight;
        svg << "<text x=\"" << kLeft - 6.0 << "\" y=\"" << number(y + 4.0)
            << "\" text-anchor=\"end\" fill=\"#666\">" << level << "</text>\n";
    }
    for (const PulseMark& pulse : bar.pulses) {
        const double start = xOf(static_cast<double>(pulse.startFrame));
        const double x = xOf(static_cast<double>(pulse.startFrame) + pulse.onsetFrames);
        const double y = kAxisY - pulse.level * kLevelHeight;
        // A delay of under half a unit would hardly be visible, so no bar is drawn.
        if (x - start >= 0.5) {
            svg << "<line x1=\"" << number(start) << "\" y1=\"" << kAxisY - 3.0 << "\" x2=\""
                << number(x) << "\" y2=\"" << kAxisY - 3.0
                << "\" stroke=\"#d08c2a\" stroke-width=\"4\"/>\n";
        }
        // A level of 0 gives a stem of no length, but the circle still marks the onset on the
        // axis.
        svg << "<line x1=\"" << number(x) << "\" y1=\"" << kAxisY << "\" x2=\"" << number(x)
            << "\" y2=\"" << number(y) << "\" stroke=\"#b03a2e\" stroke-width=\"2\"/>\n";
        svg << "<circle cx=\"" << number(x) << "\" cy=\"" << number(y)
            << "\" r=\"4\" fill=\"#b03a2e\"/>\n";
    }

    // Time axis in seconds.
    const double seconds = barFrames / sampleRate;
    const double step = tickStep(seconds);
    svg << "<line x1=\"" << kLeft << "\" y1=\"" << kAxisY << "\" x2=\"" << kWidth - kRight
        << "\" y2=\"" << kAxisY << "\" stroke=\"black\"/>\n";
    // Multiplying the tick count avoids adding up rounding errors, and the small tolerance keeps a
    // last tick that rounding puts just past the bar's end.
    for (int tick = 0; tick * step <= seconds * 1.0000001; ++tick) {
        const double x = xOf(tick * step * sampleRate);
        char label[32];
        std::snprintf(label, sizeof label, "%g", tick * step);
        svg << "<line x1=\"" << number(x) << "\" y1=\"" << kAxisY << "\" x2=\"" << number(x)
            << "\" y2=\"" << kAxisY + 5.0 << "\" stroke=\"black\"/>\n";
        svg << "<text x=\"" << number(x) << "\" y=\"" << kAxisY + 18.0
            << "\" text-anchor=\"middle\">" << label << "</text>\n";
    }
    svg << "<text x=\"" << kLeft + plotWidth / 2.0 << "\" y=\"" << kAxisY + 36.0
        << "\" text-anchor=\"middle\">seconds from the downbeat (numbers: pulses; bold lines: "
           "group starts; red: level each click aims for, at its onset; orange: delay of the "
           "onset)</text>\n";
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace tw3::render
