#pragma once

// The plug-in's ports in the order hosts number them: two audio inputs (read only while the
// plug-in is disabled), the two click outputs, one control input per parameter in the
// declaration's order, then the ports added since, each after the last: hosts and sessions know
// ports by symbol, so a port once published keeps its symbol, and new ones only ever come last.

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/parameters.h"
#include "engine/switch_parameters.h"

namespace tw3::lv2 {

enum class Port : uint32_t {
    inputLeft = 0,
    inputRight = 1,
    outputLeft = 2,
    outputRight = 3,
    firstControl = 4,  // then one per parameter: Tempo, Count, Tuple, Triplet, Flavor
    enabled = 9,       // 1 plays, 0 hands the input through (the host's bypass)
    follow = 10,       // 1 follows the host's tempo, bars and transport
    time = 11,         // the host's time:Position objects (an atom sequence)
};

inline constexpr uint32_t kAudioPortCount = 4;
inline constexpr uint32_t kPortCount = 12;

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
    {Port::inputLeft, false, "in_left", "Left In",
     "Left input; passed through while disabled, else the click replaces it"},
    {Port::inputRight, false, "in_right", "Right In",
     "Right input; passed through while disabled, else the click replaces it"},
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

// A toggle added after the clock controls. Hosts that know only the earlier ports leave it
// unconnected, so it is connection-optional and plays its default when left so.
struct SwitchPortDeclaration {
    Port port;
    std::string_view symbol;
    std::string_view name;
    std::string_view comment;
    bool initial;                  // its default, and what it plays while unconnected
    std::string_view designation;  // the LV2 role hosts give it, empty for none
};

inline constexpr SwitchPortDeclaration kSwitchPorts[] = {
    // Enabled is bypass turned round: 1 while the click plays.
    {Port::enabled, "enabled", "Enabled",
     "1 plays the click; 0 passes the input through unchanged, and the next 1 starts the count "
     "afresh",
     !declarationOf(SwitchId::bypass).initial, "http://lv2plug.in/ns/lv2core#enabled"},
    {Port::follow, "follow", declarationOf(SwitchId::followHost).name,
     "1 plays on the host's tempo, bar lines and transport wherever the host gives its position; "
     "0 or no position from the host plays the Tempo control freely",
     declarationOf(SwitchId::followHost).initial, ""},
};

// The atom input that receives the host's transport.
struct AtomPortDeclaration {
    Port port;
    std::string_view symbol;
    std::string_view name;
    std::string_view comment;
};

inline constexpr AtomPortDeclaration kTimePort = {
    Port::time, "time", "Host Time",
    "The host's tempo, meter, bar, beat and play state, for Follow host"};

// The default of a toggle added after the clock controls.
constexpr bool initialOf(Port port) {
    for (const SwitchPortDeclaration& s : kSwitchPorts)
        if (s.port == port) return s.initial;
    return false;
}

// A toggle's value as a host may leave it: on above 0, as LV2 reads toggles; a value that is not a
// number counts as the toggle's default.
constexpr bool toggleIsOn(float value, bool initial) {
    if (isNotANumber(value)) return initial;
    return value > 0.0f;
}

static_assert(controlPortOf(ParameterId::flavor) + 1 == indexOf(Port::enabled) &&
                  indexOf(Port::enabled) + 1 == indexOf(Port::follow) &&
                  indexOf(Port::follow) + 1 == indexOf(Port::time) &&
                  indexOf(Port::time) + 1 == kPortCount,
              "ports are numbered without gaps");

}  // namespace tw3::lv2
