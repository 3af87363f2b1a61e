// The VST 3 effect: the VST 2 effect's normalised values, sent as a host sends them, in the next
// block's parameter queues (at its first frame and again in its middle, so the block is split);
// both sample sizes; the sample rate from the processing set-up.
#include <bit>
#include <cstdint>

#include "engine/clock_limits.h"
#include "tests/fpflags/front_ends.h"
#include "vst3_harness/vst3_host.h"

namespace tw3::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr int32 kMaxBlock = 4096;

// A host's double for the float `value`, widened by its bits, so that a signalling NaN reaches
// the plug-in still signalling and the widening itself raises no flag on the host's side.
double hostDouble(float value) {
    const auto bits = std::bit_cast<uint32_t>(value);
    if (!isNotANumber(value)) return static_cast<double>(value);
    const uint64_t sign = static_cast<uint64_t>(bits >> 31) << 63;
    const uint64_t payload = static_cast<uint64_t>(bits & 0x007fffffu) << 29;
    return std::bit_cast<double>(sign | 0x7ff0000000000000u | payload);
}

class Vst3Session : public Session {
public:
    explicit Vst3Session(double sampleRate) : floats(kMaxBlock), doubles(kMaxBlock) {
        plugin.start(sampleRate, kMaxBlock, kSample32);
    }

    void setHostValue(ParameterId id, float value) override {
        pending[indexOf(id)] = value;
        changed[indexOf(id)] = true;
    }

    void render(uint32_t frames) override {
        const auto n = static_cast<int32>(frames);
        queues.clear();
        for (const ParameterId id : kParameterIds) {
            if (!changed[indexOf(id)]) continue;
            queues.add(indexOf(id), 0, hostDouble(pending[indexOf(id)]));
            queues.add(indexOf(id), n / 2, hostDouble(pending[indexOf(id)]));
            changed[indexOf(id)] = false;
        }
        plugin.process(floats, n, &queues);
        plugin.process(doubles, n, nullptr);
    }

private:
    vst3host::Plugin plugin;
    vst3host::StereoBlock<float> floats;
    vst3host::StereoBlock<double> doubles;
    vst3host::ParameterChanges queues;
    float pending[kParameterCount] = {};
    bool changed[kParameterCount] = {};
};

}  // namespace

FrontEnd vst3FrontEnd() {
    return FrontEnd{
        "Vst3",
        [](double sampleRate) -> std::unique_ptr<Session> {
            return std::make_unique<Vst3Session>(sampleRate);
        },
        // The same normalised values play the same click in both formats.
        vstFrontEnd().hostValueFor,
        normalisedHostileValues(),
        hostileRates(),
    };
}

}  // namespace tw3::test
