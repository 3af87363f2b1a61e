#pragma once

// The plug-in's ports in the order hosts number them: two audio inputs that are never read, the
// two click outputs, then one control input per parameter in the declaration's order.

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/parameters.h"

namespace tw3::lv2 {

enum class Port : uint32_t {
    inputLeft = 0,
    inputRight = 1,
    outputLeft = 2,
    outputRight = 3,
    firstControl = 4,  // then one per parameter: Tempo, Count, Tuple, Triplet, Flavor
};

inline constexpr uint32_t kAudioPortCount = 4;
inline constexpr uint32_t kPortCount = kAudioPortCount + kParameterCount;

constexpr uint32_t indexOf(Port port) { return static_cast<uint32_t>(port); }

// The control port of a parameter.
constexpr uint32_t controlPortOf(ParameterId id) {
    return indexOf(Port::firstControl) + tw3::indexOf(id);
}

// The parameter a control port carries, or none for an audio port or an index past the last.
constexpr std::optional<ParameterId> parameterOfPort(uint32_t port) {
    if (port < indexOf(Port::firstControl)) return std::nullopt;
    return parameterAt(static_cast<int64_t>(port - indexOf(Port::firstControl)));
}

struct AudioPortDeclaration {
    Port port;
    bool isOutput;
    std::string_view symbol;
    std::string_view name;
    std::string_view comment;  // what a host shows as the port's description
};

inline constexpr AudioPortDeclaration kAudioPorts[kAudioPortCount] = {
    {Port::inputLeft, false, "in_left", "Left In", "Left input; not read, the click replaces it"},
    {Port::inputRight, false, "in_right", "Right In",
     "Right input; not read, the click replaces it"},
    {Port::outputLeft, true, "out_left", "Left Out", "The click, left channel"},
    {Port::outputRight, true, "out_right", "Right Out", "The click, right channel"},
};

// A control's description, as hosts show it beside the name.
constexpr std::string_view commentOf(ParameterId id) {
    switch (id) {
        case ParameterId::tempo: return "Pulse rate in quarter notes per minute";
        case ParameterId::count:
            return "Pulses per bar and the accent pattern that groups them; 0 plays no downbeat";
        case ParameterId::tuple:
            return "Note value of one pulse: 4 a quarter, 8 an eighth; below 0.5 a pulse lasts "
                   "eight quarters";
        case ParameterId::triplet:
            return "Triplet shuffle: the unaccented even pulses sound a third of a pulse late";
        case ParameterId::flavor:
            return "Shapes the click: from every pulse at full level (0) to the accents in full "
                   "with swing and longer clicks (1)";
    }
    return "";
}

static_assert(controlPortOf(ParameterId::flavor) + 1 == kPortCount,
              "ports are numbered without gaps");

}  // namespace tw3::lv2
