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
};

inline constexpr AudioPortDeclaration kAudioPorts[kAudioPortCount] = {
    {Port::inputLeft, false, "in_left", "Left In"},
    {Port::inputRight, false, "in_right", "Right In"},
    {Port::outputLeft, true, "out_left", "Left Out"},
    {Port::outputRight, true, "out_right", "Right Out"},
};

static_assert(controlPortOf(ParameterId::flavor) + 1 == kPortCount,
              "ports are numbered without gaps");

}  // namespace tw3::lv2
