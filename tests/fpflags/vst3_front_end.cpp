// The VST 3 effect: the VST 2 effect's normalised values, sent as a host sends them, in the next
// block's parameter queues (at its first frame and again in its middle, so the block is split);
// both sample sizes; the sample rate from the processing set-up. The single-precision calls
// follow the host (Follow host is on for a new instance) through a process context that holds,
// block after block, each hostile value in each field the follow mode reads; the double-precision
// calls get no context and play the free click.
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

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

// Contexts a careless or hostile host may hand over: every field the follow mode reads at every
// value that breaks careless arithmetic, each in an otherwise sound rolling context, with all
// its flags set or only some.
std::vector<ProcessContext> hostileContexts() {
    using Limits = std::numeric_limits<double>;
    const double sNaN = std::bit_cast<double>(uint64_t{0x7ff0000000000001u});
    const double values[] = {Limits::quiet_NaN(),
                             -Limits::quiet_NaN(),
                             sNaN,
                             Limits::infinity(),
                             -Limits::infinity(),
                             Limits::max(),
                             Limits::lowest(),
                             Limits::denorm_min(),
                             -0.0,
                             0.0,
                             -1.0,
                             1e-300,
                             1e300};
    const int32 meters[] = {
        0, -4, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max(), 1, 1000};
    ProcessContext sound{};
    sound.state = ProcessContext::kPlaying | ProcessContext::kProjectTimeMusicValid |
                  ProcessContext::kTempoValid | ProcessContext::kBarPositionValid |
                  ProcessContext::kTimeSigValid;
    sound.sampleRate = 48000.0;
    sound.projectTimeMusic = 3.25;
    sound.barPositionMusic = 0.0;
    sound.tempo = 120.0;
    sound.timeSigNumerator = 4;
    sound.timeSigDenominator = 4;
    std::vector<ProcessContext> contexts;
    for (const double v : values) {
        for (double ProcessContext::*field :
             {&ProcessContext::projectTimeMusic, &ProcessContext::barPositionMusic,
              &ProcessContext::tempo}) {
            ProcessContext c = sound;
            c.*field = v;
            contexts.push_back(c);
            c.state = ProcessContext::kProjectTimeMusicValid | ProcessContext::kTempoValid;
            contexts.push_back(c);
        }
        ProcessContext all = sound;
        all.projectTimeMusic = v;
        all.barPositionMusic = v;
        all.tempo = v;
        all.state = 0xFFFFFFFFu;
        contexts.push_back(all);
    }
    for (const int32 m : meters) {
        ProcessContext c = sound;
        c.timeSigNumerator = m;
        contexts.push_back(c);
        c.timeSigDenominator = m;
        contexts.push_back(c);
    }
    return contexts;
}

class Vst3Session : public Session {
public:
    explicit Vst3Session(double sampleRate)
        : floats(kMaxBlock), doubles(kMaxBlock), contexts(hostileContexts()) {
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
        plugin.process(floats, n, &queues, &contexts[next++ % contexts.size()]);
        plugin.process(doubles, n, nullptr);
    }

private:
    vst3host::Plugin plugin;
    vst3host::StereoBlock<float> floats;
    vst3host::StereoBlock<double> doubles;
    vst3host::ParameterChanges queues;
    float pending[kParameterCount] = {};
    bool changed[kParameterCount] = {};
    std::vector<ProcessContext> contexts;
    std::size_t next = 0;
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
