/*
 * Gathers the front ends that the fault tests drive and the hostile values and rates fed to them,
 * and sends clock settings to a session. Each list is built once, on first use, and handed out by
 * const reference. The Audio Unit and LV2 entries depend on macros, so an entry's index can differ
 * between builds.
 */
#include "tests/fpflags/front_ends.h"

#include <limits>

#include "engine/natural_parameters.h"

namespace tw3::test {

const std::vector<FrontEnd>& frontEnds() {
    static const std::vector<FrontEnd> all = {
        vstFrontEnd(),
        vst3FrontEnd(),
        clapFrontEnd(),
#if defined(TW3_FPFLAGS_AU)
        auFrontEnd(),
#endif
#if defined(TW3_FPFLAGS_LV2)
        lv2FrontEnd(),
        lv2FollowFrontEnd(),
#endif
    };
    return all;
}

namespace {

// `values`, then the floats that break careless arithmetic, whatever the units.
std::vector<float> withExtremes(std::vector<float> values) {
    using Limits = std::numeric_limits<float>;
    // Both signs of infinity and quiet NaN are included, and a signalling NaN, which raises
    // invalid operation when used in arithmetic.
    values.insert(values.end(), {Limits::max(), Limits::lowest(), Limits::denorm_min(),
                                 Limits::infinity(), -Limits::infinity(), Limits::quiet_NaN(),
                                 -Limits::quiet_NaN(), Limits::signaling_NaN()});
    return values;
}

}  // namespace

const std::vector<float>& naturalHostileValues() {
    static const std::vector<float> values =
        withExtremes({-1.0f, -1e9f, 2.0f, 17.0f, 33.0f, 241.0f, 1e9f, -0.0f});
    return values;
}

const std::vector<float>& normalisedHostileValues() {
    static const std::vector<float> values = withExtremes({-1.0f, 2.0f, -0.0f, 1e30f, -1e30f});
    return values;
}

const std::vector<double>& hostileRates() {
    using Limits = std::numeric_limits<double>;
    static const std::vector<double> rates = {0.0,  -44100.0,           1.0,
                                              1e12, Limits::infinity(), Limits::quiet_NaN()};
    return rates;
}

void sendSettings(Session& session, const FrontEnd& frontEnd, const ClockSettings& settings) {
    // Settings become natural values first, then hostValueFor converts each to the front end's
    // units.
    const NaturalValues natural = naturalValuesOf(settings);
    for (const ParameterId id : kParameterIds)
        session.setHostValue(id, frontEnd.hostValueFor(id, natural[indexOf(id)]));
}

}  // namespace tw3::test
