/*
 * Translates between the plain values a CLAP host sees and the normalised floats the plug-in
 * holds. The held float is the common form: plain values, defaults and parsed texts all pass
 * through it, so what the host is told matches what would play. A host ID names either a switch or
 * a clock parameter, and the lookups here dereference without checking, so IDs must first pass
 * parameterOf.
 */
#include "clap/parameters.h"

#include <cstring>

#include "engine/clock_limits.h"
#include "engine/normalised_parameters.h"
#include "engine/parameters.h"
#include "engine/switch_parameters.h"

namespace tw3::clap {
namespace {

// An ID with no clock parameter gives an empty optional, which equals no value, so switches answer
// false.
bool isFlavor(uint32_t hostId) { return parameterAt(hostId) == ParameterId::flavor; }

// The switch lookup comes first; parameterAt is dereferenced only once the ID is known not to be a
// switch.
float initialHeldOf(uint32_t hostId) {
    if (const std::optional<SwitchId> s = switchAt(hostId))
        return switchValue(declarationOf(*s).initial);
    return declarationOf(*parameterAt(hostId)).normalisedInitial;
}

std::string_view nameOf(uint32_t hostId) {
    if (const std::optional<SwitchId> s = switchAt(hostId)) return declarationOf(*s).name;
    return declarationOf(*parameterAt(hostId)).name;
}

// At most size - 1 bytes are copied over the zeros, so the result is always terminated: 256
// characters into a 256-byte field keep 255.
template <std::size_t size>
void copyName(std::string_view text, char (&out)[size]) {
    std::memset(out, 0, size);
    std::memcpy(out, text.data(), text.size() < size ? text.size() : size - 1);
}

}  // namespace

HeldValues initialHeldValues() {
    HeldValues values{};
    for (uint32_t id = 0; id < kHostParameterCount; ++id) values[id] = initialHeldOf(id);
    return values;
}

std::optional<uint32_t> parameterOf(clap_id id) {
    // The ID is unsigned, so this one bound also refuses CLAP_INVALID_ID.
    if (id >= kHostParameterCount) return std::nullopt;
    return id;
}

clap_param_info_t infoOf(uint32_t hostId) {
    clap_param_info_t info{};
    info.id = hostId;
    info.flags = CLAP_PARAM_IS_AUTOMATABLE;
    if (!isFlavor(hostId)) info.flags |= CLAP_PARAM_IS_STEPPED;
    // A text names every value of these: hosts may list them.
    if (parameterAt(hostId) == ParameterId::count || parameterAt(hostId) == ParameterId::triplet ||
        switchAt(hostId)) {
        info.flags |= CLAP_PARAM_IS_ENUM;
    }
    if (switchAt(hostId) == SwitchId::bypass) info.flags |= CLAP_PARAM_IS_BYPASS;
    info.cookie = nullptr;
    copyName(nameOf(hostId), info.name);
    copyName("", info.module);
    if (isFlavor(hostId)) {
        info.min_value = kFlavorMin;
        info.max_value = kFlavorMax;
    } else {
        info.min_value = static_cast<double>(hostLowestWholeValue(hostId));
        // Steps are the gaps between values: lowest 2 with 4 steps would give 2..6, five values.
        info.max_value = info.min_value + static_cast<double>(hostStepCount(hostId));
    }
    info.default_value = plainOfHeld(hostId, initialHeldOf(hostId));
    return info;
}

float heldOfPlain(uint32_t hostId, double plain) {
    // Tested by its bits before any comparison: comparing a signalling NaN raises a flag.
    if (isNotANumber(plain)) return initialHeldOf(hostId);
    if (isFlavor(hostId)) return static_cast<float>(clampWithFallback(plain, 0.5, 0.0, 1.0));
    const int32_t lowest = hostLowestWholeValue(hostId);
    const int32_t steps = hostStepCount(hostId);
    // Clamped before the cast, since converting an out-of-range double to int32_t is undefined.
    // With lowest 30 and 270 steps, say, 120.9 truncates to 120, step 90, held as 90/270.
    const double whole = clampWithFallback(plain, 0.0, static_cast<double>(lowest),
                                           static_cast<double>(lowest + steps));
    const auto step = static_cast<int32_t>(whole) - lowest;
    return static_cast<float>(static_cast<double>(step) / static_cast<double>(steps));
}

double plainOfHeld(uint32_t hostId, float held) {
    if (isFlavor(hostId)) return static_cast<double>(usableNormalised(ParameterId::flavor, held));
    return static_cast<double>(hostWholeValueOf(hostId, held));
}

std::string textOfPlain(uint32_t hostId, double plain) {
    return hostTextOf(hostId, heldOfPlain(hostId, plain), UnitInText::yes);
}

std::optional<double> plainOfText(uint32_t hostId, std::string_view text) {
    const std::optional<double> normalised = hostValueOfText(hostId, text);
    if (!normalised) return std::nullopt;
    // Narrowed to float first, as a held value is, so the answer is the value get_value would
    // later report.
    return plainOfHeld(hostId, static_cast<float>(*normalised));
}

}  // namespace tw3::clap
