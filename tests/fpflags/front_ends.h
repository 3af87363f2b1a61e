#pragma once

// The front ends as a host meets them, reduced to what the fault tests do with each: open an
// instance at a sample rate, set parameters in the front end's own units, render blocks. Adding a
// front end is one entry in frontEnds() (front_ends.cpp) and a file that fills it in.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/clock_settings.h"
#include "engine/parameters.h"

namespace tw3::test {

// One instance, opened and started the way a host does; closed when it goes.
class Session {
public:
    virtual ~Session() = default;
    // A value exactly as a host sends it, in the front end's units (normalised or natural).
    virtual void setHostValue(ParameterId id, float value) = 0;
    // One render call of `frames` frames, in every output precision the front end offers.
    virtual void render(uint32_t frames) = 0;
};

struct FrontEnd {
    std::string name;
    // A session at `sampleRate`, or null when the front end refuses that rate, as it may for
    // rates a host should never ask for.
    std::unique_ptr<Session> (*open)(double sampleRate);
    // The host value that plays the natural value `natural` of a parameter.
    float (*hostValueFor)(ParameterId id, double natural);
    // Values a careless or hostile host may send: outside the ranges, NaN, infinities.
    std::vector<float> outOfRangeValues;
    // Sample rates no host should ask for.
    std::vector<double> outOfRangeRates;
};

const std::vector<FrontEnd>& frontEnds();

// The five settings as `frontEnd`'s host values, sent in parameter order.
void sendSettings(Session& session, const FrontEnd& frontEnd, const ClockSettings& settings);

// What a careless or hostile host may send, one list for each kind of host value: natural values
// (the Audio Unit, LV2) and normalised ones (VST 2, VST 3), and sample rates for every front end.
const std::vector<float>& naturalHostileValues();
const std::vector<float>& normalisedHostileValues();
const std::vector<double>& hostileRates();

// Each front end's entry.
FrontEnd vstFrontEnd();
FrontEnd auFrontEnd();
FrontEnd lv2FrontEnd();
FrontEnd lv2FollowFrontEnd();  // Follow host, the time port written with hostile positions
FrontEnd vst3FrontEnd();
FrontEnd clapFrontEnd();

}  // namespace tw3::test
