/*
 * Carries settings into the plug-in and reads them back as text, finding the named ones by
 * parameter name instead of a fixed index. On the way in, applySettings writes the raw values and
 * then searches for the value that displays each named number. On the way out, displayedBar parses
 * displays into numbers, while the report and the caption print them. The readers set no
 * parameter, so they describe the state the plug-in is in when they are called.
 */
#include "tools/musician_settings.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/pulse_levels.h"
#include "tools/display_search.h"

namespace tw3::render {
namespace {

// Ten significant digits give the number back much as it was typed: 0.1 prints as "0.1", without
// the digits of its binary error.
std::string numberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

std::string applyNamed(HostedEffect& effect, const std::string& name, const char* option,
                       double wanted) {
    const VstInt32 index = effect.findParameter(name);
    std::ostringstream problem;
    if (index < 0) {
        problem << option << ": the plug-in has no parameter named " << name;
        return problem.str();
    }
    std::string refusal;
    if (!findDisplayedValue(effect, index, wanted, refusal)) {
        problem << option << ' ' << numberText(wanted) << ": the plug-in cannot show that value ("
                << refusal << ')';
    }
    return problem.str();
}

std::optional<double> displayedValue(const HostedEffect& effect, const std::string& name) {
    const VstInt32 index = effect.findParameter(name);
    if (index < 0) return std::nullopt;
    return displayedNumber(effect.parameterDisplay(index));
}

}  // namespace

std::string applySettings(HostedEffect& effect, const RenderOptions& options) {
    // Raw values go first, so a named setting for the same parameter overrides them. A refusal
    // returns at once and leaves the values already set in place.
    for (const auto& [index, value] : options.rawParameters) {
        if (index >= effect.numParams()) {
            std::ostringstream problem;
            problem << "--param " << index << ": the plug-in has parameters 0 to "
                    << effect.numParams() - 1;
            return problem.str();
        }
        effect.setParameter(index, value);
    }
    const struct {
        const char* name;
        const char* option;
        std::optional<double> value;
    } named[] = {
        {"Tempo", "--tempo", options.tempo},
        {"Count", "--count", options.count},
        {"Tuple", "--tuple", options.tuple},
        {"Triplet", "--triplet", options.triplet ? std::optional<double>(1.0) : std::nullopt},
        {"Flavor", "--flavor", options.flavor},
    };
    for (const auto& setting : named) {
        if (!setting.value) continue;
        std::string problem = applyNamed(effect, setting.name, setting.option, *setting.value);
        if (!problem.empty()) return problem;
    }
    return {};
}

std::optional<DisplayedBar> displayedBar(const HostedEffect& effect) {
    const auto tempo = displayedValue(effect, "Tempo");
    const auto count = displayedValue(effect, "Count");
    const auto tuple = displayedValue(effect, "Tuple");
    const auto triplet = displayedValue(effect, "Triplet");
    const auto flavor = displayedValue(effect, "Flavor");
    if (!tempo || !count || !tuple || !triplet || !flavor) return std::nullopt;
    // These checks come before the casts to int32_t below, where a tempo of 0.5 would become 0.
    if (!isCountIndex(*count) || *tempo < 1.0) {
        return std::nullopt;
    }
    // Count was read by name above, so findParameter cannot give -1 here. The label must be a
    // whole number; an empty one reads as 0 pulses.
    const auto pulses = displayedNumber(effect.parameterLabel(effect.findParameter("Count")));
    if (!pulses || *pulses < 0.0 || *pulses != std::trunc(*pulses)) return std::nullopt;

    DisplayedBar bar{};
    bar.settings.tempo = static_cast<int32_t>(*tempo);
    bar.settings.countIndex = static_cast<int32_t>(*count);
    bar.settings.tuple = *tuple;
    bar.settings.triplet = *triplet != 0.0;
    bar.settings.flavor = *flavor;
    bar.pulsesPerBar = static_cast<int>(*pulses);
    return bar;
}

void printEffectReport(std::ostream& out, const HostedEffect& effect, const std::string& path) {
    const VstInt32 id = effect.uniqueId();
    std::string idText;
    // The ID packs four characters, highest byte first: 0x41424344 prints as "ABCD". Bytes outside
    // printable ASCII become '?', so they cannot upset the terminal.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((static_cast<uint32_t>(id) >> shift) & 0xFFu);
        idText += (c >= 32 && c < 127) ? c : '?';
    }
    out << "Plug-in:  " << effect.effectName() << " (" << path << ")\n"
        << "Vendor:   " << effect.vendorString() << '\n'
        << "Product:  " << effect.productString() << '\n'
        << "ID:       " << idText << ", " << effect.numInputs() << " in, " << effect.numOutputs()
        << " out, " << effect.numParams() << " parameters\n";
    for (VstInt32 i = 0; i < effect.numParams(); ++i) {
        char line[160];
        // snprintf cuts a long line to fit the buffer. Nine significant digits are enough to
        // recover the exact float, so the printed value can be set again.
        std::snprintf(line, sizeof line, "  %2d  %-10s %10s %-8s (%.9g)\n", static_cast<int>(i),
                      effect.parameterName(i).c_str(), effect.parameterDisplay(i).c_str(),
                      effect.parameterLabel(i).c_str(), static_cast<double>(effect.parameter(i)));
        out << line;
    }
}

std::string settingsLine(const HostedEffect& effect) {
    std::ostringstream line;
    for (VstInt32 i = 0; i < effect.numParams(); ++i) {
        // An empty display is how the plug-in shows a whole 0.
        const std::string display = effect.parameterDisplay(i);
        const std::string label = effect.parameterLabel(i);
        line << (i > 0 ? ", " : "") << effect.parameterName(i) << ' ';
        if (display.empty()) {
            line << '0';
        } else {
            line << display;
        }
        if (!label.empty()) {
            // Count's label holds a bare number of pulses, so it gets its own wording; other
            // labels follow the value as units do.
            if (effect.parameterName(i) == "Count") {
                line << " (" << label << " pulses)";
            } else {
                line << ' ' << label;
            }
        }
    }
    return line.str();
}

}  // namespace tw3::render
