/*
 * Scales normalised values in double and cuts off the fraction, then gathers the results into the
 * engine's settings for a block.
 */
#include "vst/parameter_conversion.h"

namespace tw3::vst {

int32_t tempoOf(float tempo) {
    // The .99 lets the top step start just below 1.0: 0.2 gives 40 + 40 = 80, and 1.0 gives 40 +
    // 200 = 240.
    return 40 + static_cast<int32_t>(static_cast<double>(tempo) * 200.99);
}

int32_t countIndexOf(float count) {
    return static_cast<int32_t>(static_cast<double>(count) * 32.99);
}

int32_t tupleOf(float tuple) { return static_cast<int32_t>(static_cast<double>(tuple) * 16.99); }

int32_t tripletDisplayOf(float triplet) {
    return static_cast<int32_t>(static_cast<double>(triplet) * 1.99);
}

// Compares without truncating, so 0.3 gives 0.597 and switches on while tripletDisplayOf still
// yields 0.
bool tripletOf(float triplet) { return static_cast<double>(triplet) * 1.99 > 0.5; }

ClockSettings clockSettingsOf(float tempo, float count, float tuple, float triplet, float flavor) {
    ClockSettings settings;
    settings.tempo = tempoOf(usableNormalised(tempo, kInitialTempo));
    settings.countIndex = countIndexOf(usableNormalised(count, kInitialCount));
    settings.tuple = static_cast<double>(tupleOf(usableNormalised(tuple, kInitialTuple)));
    settings.triplet = tripletOf(usableNormalised(triplet, kInitialTriplet));
    settings.flavor = static_cast<double>(usableNormalised(flavor, kInitialFlavor));
    return settings;
}

}  // namespace tw3::vst
