// The CLAP plug-in: plain values as a host sends them, as parameter events in the next block (at
// its first frame and again in its middle, so the block is split), a rolling transport with
// every other block so that Follow host plays as well as the free click; the sample rate from
// the activation.
#include <bit>
#include <cstdint>

#include "clap_harness/clap_host.h"
#include "engine/parameter_texts.h"
#include "tests/fpflags/front_ends.h"

namespace tw3::test {
namespace {

constexpr uint32_t kMaxBlock = 4096;

class ClapSession : public Session {
public:
    explicit ClapSession(double sampleRate) : plugin(host), block(kMaxBlock) {
        plugin.start(sampleRate, 1, kMaxBlock);
    }

    void setHostValue(ParameterId id, float value) override {
        pending[indexOf(id)] = value;
        changed[indexOf(id)] = true;
    }

    void render(uint32_t frames) override {
        events.clear();
        for (const ParameterId id : kParameterIds) {
            if (!changed[indexOf(id)]) continue;
            // Widened by the host as a float's value: a signalling NaN stays one.
            events.addValue(0, indexOf(id), hostDouble(pending[indexOf(id)]));
            events.addValue(frames / 2, indexOf(id), hostDouble(pending[indexOf(id)]));
            changed[indexOf(id)] = false;
        }
        const bool following = (blocks++ % 2) != 0;
        plugin.process(block, frames, &events, following ? &transport : nullptr);
        transport.song_pos_beats += static_cast<clap_beattime>(frames) * 4000;
    }

private:
    static double hostDouble(float value) {
        const auto bits = std::bit_cast<uint32_t>(value);
        if (!isNotANumber(value)) return static_cast<double>(value);
        const uint64_t sign = static_cast<uint64_t>(bits >> 31) << 63;
        const uint64_t payload = static_cast<uint64_t>(bits & 0x007fffffu) << 29;
        return std::bit_cast<double>(sign | 0x7ff0000000000000u | payload);
    }

    claphost::Host host;
    claphost::Plugin plugin;
    claphost::StereoBlock block;
    claphost::EventList events;
    clap_event_transport_t transport = claphost::transportAt(true, 0.0, 0.0, 93.7);
    uint64_t blocks = 0;
    float pending[kParameterCount] = {};
    bool changed[kParameterCount] = {};
};

}  // namespace

FrontEnd clapFrontEnd() {
    return FrontEnd{
        "Clap",
        [](double sampleRate) -> std::unique_ptr<Session> {
            return std::make_unique<ClapSession>(sampleRate);
        },
        // The plain value of the natural one: what the VST 3's normalised value plays.
        [](ParameterId, double natural) { return static_cast<float>(natural); },
        naturalHostileValues(),
        hostileRates(),
    };
}

}  // namespace tw3::test
