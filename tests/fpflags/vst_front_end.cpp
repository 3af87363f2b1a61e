// The VST 2.4 effect: normalised parameter values, both process calls, the sample rate as the
// dispatcher's float.
#include <bit>
#include <cstdint>
#include <vector>

#include "engine/normalised_parameters.h"
#include "tests/fpflags/front_ends.h"
#include "tests/vst/test_host.h"

namespace tw3::test {
namespace {

constexpr VstInt32 kMaxBlock = 4096;

class VstSession : public Session {
public:
    explicit VstSession(double sampleRate)
        : floats(4 * kMaxBlock, 0.25f), doubles(4 * kMaxBlock, 0.25) {
        effect.dispatch(effOpen);
        effect.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
        effect.dispatch(effSetBlockSize, 0, kMaxBlock);
        effect.dispatch(effMainsChanged, 0, 1);
    }
    ~VstSession() override { effect.dispatch(effMainsChanged, 0, 0); }

    void setHostValue(ParameterId id, float value) override {
        effect.setParameter(static_cast<VstInt32>(indexOf(id)), value);
    }

    void render(uint32_t frames) override {
        const auto n = static_cast<VstInt32>(frames);
        float* floatIn[2] = {&floats[0], &floats[kMaxBlock]};
        float* floatOut[2] = {&floats[2 * kMaxBlock], &floats[3 * kMaxBlock]};
        effect->processReplacing(effect.get(), floatIn, floatOut, n);
        double* doubleIn[2] = {&doubles[0], &doubles[kMaxBlock]};
        double* doubleOut[2] = {&doubles[2 * kMaxBlock], &doubles[3 * kMaxBlock]};
        effect->processDoubleReplacing(effect.get(), doubleIn, doubleOut, n);
    }

private:
    vsttest::Effect effect;
    std::vector<float> floats;
    std::vector<double> doubles;
};

// What the plug-in plays for a normalised tempo, count or tuple: the engine's own conversions.
// The switch and flavor are sent as they are and never asked here.
int32_t naturalOf(ParameterId id, float normalised) {
    switch (id) {
        case ParameterId::tempo: return tempoOf(normalised);
        case ParameterId::count: return countIndexOf(normalised);
        case ParameterId::tuple: return tupleOf(normalised);
        case ParameterId::triplet:
        case ParameterId::flavor: break;
    }
    return 0;
}

// The smallest normalised value that plays `natural`, found by bisection over the ordered bit
// patterns of the floats within 0..1; flavor and the switch are sent as they are.
float normalisedFor(ParameterId id, double natural) {
    if (id == ParameterId::flavor) return static_cast<float>(natural);
    if (id == ParameterId::triplet) return natural > 0.0 ? 1.0f : 0.0f;
    uint32_t low = 0;
    uint32_t high = std::bit_cast<uint32_t>(1.0f);
    while (low < high) {
        const uint32_t middle = low + (high - low) / 2;
        if (naturalOf(id, std::bit_cast<float>(middle)) < static_cast<int32_t>(natural)) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return std::bit_cast<float>(low);
}

}  // namespace

FrontEnd vstFrontEnd() {
    return FrontEnd{
        "Vst",
        [](double sampleRate) -> std::unique_ptr<Session> {
            return std::make_unique<VstSession>(sampleRate);
        },
        normalisedFor,
        normalisedHostileValues(),
        hostileRates(),
    };
}

}  // namespace tw3::test
