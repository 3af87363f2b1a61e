#pragma once

// The unit's five global parameters, as hosts number and name them. Everything else about them
// (ranges, defaults, order) is the engine's parameter declaration; the names here are checked
// against it at compile time.
#include <AudioToolbox/AudioUnit.h>

#include <string_view>

#include "engine/parameters.h"
#include "engine/switch_parameters.h"

// The texts as literals too: a constant CFString (CFSTR) is made from a literal only.
#define TW3_AU_PARAMETER_A_TEXT "Tempo"
#define TW3_AU_PARAMETER_B_TEXT "Count"
#define TW3_AU_PARAMETER_C_TEXT "Tuple"
#define TW3_AU_PARAMETER_D_TEXT "Triplet"
#define TW3_AU_PARAMETER_E_TEXT "Flavor"
// The following unit's sixth parameter.
#define TW3_AU_PARAMETER_FOLLOW_TEXT "Follow host"

inline constexpr char kParameterAName[] = TW3_AU_PARAMETER_A_TEXT;
inline constexpr char kParameterBName[] = TW3_AU_PARAMETER_B_TEXT;
inline constexpr char kParameterCName[] = TW3_AU_PARAMETER_C_TEXT;
inline constexpr char kParameterDName[] = TW3_AU_PARAMETER_D_TEXT;
inline constexpr char kParameterEName[] = TW3_AU_PARAMETER_E_TEXT;
inline constexpr char kParameterFollowName[] = TW3_AU_PARAMETER_FOLLOW_TEXT;

namespace tw3::au {

// The name constant of a parameter.
constexpr const char* nameOf(ParameterId id) {
    switch (id) {
        case ParameterId::tempo: return kParameterAName;
        case ParameterId::count: return kParameterBName;
        case ParameterId::tuple: return kParameterCName;
        case ParameterId::triplet: return kParameterDName;
        case ParameterId::flavor: return kParameterEName;
    }
    return "";
}

// The host's parameter ID: the declaration's index.
constexpr AudioUnitParameterID parameterIdOf(ParameterId id) { return indexOf(id); }

namespace detail {
constexpr bool namesMatchTheDeclaration() {
    for (const ParameterDeclaration& p : kParameters) {
        if (std::string_view(nameOf(p.id)) != p.name) return false;
    }
    return true;
}
}  // namespace detail
static_assert(detail::namesMatchTheDeclaration(),
              "kParameterAName..kParameterEName are the declared names, in order");

// The following unit's switch: its host ID and name are the switch's declaration.
inline constexpr AudioUnitParameterID kFollowHostParameterId = hostIdOf(SwitchId::followHost);
static_assert(std::string_view(kParameterFollowName) == declarationOf(SwitchId::followHost).name,
              "kParameterFollowName is the declared name of the switch");

}  // namespace tw3::au
