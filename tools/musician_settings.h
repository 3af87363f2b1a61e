#pragma once

// The settings a musician names (--tempo, --count, ...) applied to the plug-in's parameters of
// those names, and the settings read back from what the plug-in displays.

#include <optional>
#include <ostream>
#include <string>

#include "engine/clock_settings.h"
#include "tools/hosted_effect.h"
#include "tools/render_options.h"

namespace tw3::render {

// Applies the raw --param values, then the named settings. Returns an empty text, or why a
// value was refused.
std::string applySettings(HostedEffect& effect, const RenderOptions& options);

// The bar as the plug-in displays it: Tempo, Count, Tuple, Triplet and Flavor read back, and the
// pulses per bar from the Count label. nullopt when a parameter is missing or shows no number.
struct DisplayedBar {
    ClockSettings settings;
    int pulsesPerBar;
};
std::optional<DisplayedBar> displayedBar(const HostedEffect& effect);

// What a host's generic editor shows: identity, then each parameter's name, display and label.
void printEffectReport(std::ostream& out, const HostedEffect& effect, const std::string& path);

// "Tempo 80 bpm, Count 6 (6 pulses), ..." for the chart's caption.
std::string settingsLine(const HostedEffect& effect);

}  // namespace tw3::render
