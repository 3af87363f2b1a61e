#pragma once

// The two switches that the front ends with host-bound features (VST 3, CLAP, LV2 and the
// following Audio Unit) carry after the five clock parameters: whether the click follows the
// host's transport, and bypass. The VST 2 effect and the first Audio Unit have neither. Their
// host IDs continue the clock parameters' numbering.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/parameters.h"

namespace tw3 {

enum class SwitchId : uint32_t {
    followHost = 5,
    bypass = 6,
};
inline constexpr uint32_t kSwitchCount = 2;

struct SwitchDeclaration {
    SwitchId id;
    std::string_view name;  // what hosts show
    bool initial;           // where a new instance starts
};

inline constexpr std::array<SwitchDeclaration, kSwitchCount> kSwitches = {{
    {SwitchId::followHost, "Follow host", true},
    {SwitchId::bypass, "Bypass", false},
}};

constexpr uint32_t hostIdOf(SwitchId id) { return static_cast<uint32_t>(id); }

constexpr const SwitchDeclaration& declarationOf(SwitchId id) {
    return kSwitches[hostIdOf(id) - kParameterCount];
}

// The switch a host means by `id`, or none for an ID that is not a switch's.
constexpr std::optional<SwitchId> switchAt(int64_t id) {
    if (id < static_cast<int64_t>(kParameterCount) ||
        id >= static_cast<int64_t>(kParameterCount + kSwitchCount)) {
        return std::nullopt;
    }
    return static_cast<SwitchId>(id);
}

// A switch's stored value, as a host may leave it anywhere: on from one half up; a value that is
// not a number counts as the switch's initial position.
constexpr bool switchIsOn(SwitchId id, float value) {
    if (isNotANumber(value)) return declarationOf(id).initial;
    return value >= 0.5f;
}

constexpr float switchValue(bool on) { return on ? 1.0f : 0.0f; }

namespace detail {
constexpr bool switchesFollowTheClockParameters() {
    for (uint32_t i = 0; i < kSwitchCount; ++i)
        if (hostIdOf(kSwitches[i].id) != kParameterCount + i) return false;
    return true;
}
}  // namespace detail
static_assert(detail::switchesFollowTheClockParameters(),
              "each switch sits at its own ID, after the clock parameters");

}  // namespace tw3
