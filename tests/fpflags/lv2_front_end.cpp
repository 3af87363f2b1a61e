// The LV2 plug-in: natural control values on its ports, single-precision runs with the outputs
// on the inputs' buffers (as in-place hosts run it), the sample rate at instantiation; free, and
// following a host that writes hostile positions to the time port.

#include <limits>
#include <vector>

#include "lv2_harness/lv2_host.h"
#include "tests/fpflags/front_ends.h"

namespace tw3::test {
namespace {

constexpr uint32_t kMaxBlock = 4096;

class Lv2Session : public Session {
public:
    explicit Lv2Session(double sampleRate) : rig(sampleRate, kMaxBlock) { rig.activate(); }

    void setHostValue(ParameterId id, float value) override { rig.control(id) = value; }
    void render(uint32_t frames) override { rig.run(frames); }

private:
    lv2host::Rig rig;
};

// What a careless or hostile host may write to the time port, one object a block in turn with
// rolls that make sense: numbers that are not numbers, infinite, huge, zero or negative meters
// and tempos, positions past any session's end. Doubles where a float cannot hold the value, so
// that writing them raises nothing on the host's side.
const std::vector<lv2host::PositionEvent>& hostilePositions() {
    using lv2host::AtomNumber;
    using lv2host::PositionEvent;
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    static const std::vector<PositionEvent> positions = {
        {.speed = 1.0,
         .bar = 0.0,
         .barBeat = 0.0,
         .beatUnit = 4.0,
         .beatsPerBar = 4.0,
         .beatsPerMinute = 93.7},
        {.speed = 1.0,
         .bar = kNaN,
         .barBeat = kInf,
         .beatUnit = 0.0,
         .beatsPerBar = -1.0,
         .beatsPerMinute = kNaN},
        {.speed = 1.0,
         .bar = 1e300,
         .barBeat = -1e300,
         .beatUnit = 1e9,
         .beatsPerBar = 1e-300,
         .beatsPerMinute = 1e300,
         .allAs = AtomNumber::asDouble},
        {.speed = kInf, .beat = kNaN, .beatsPerMinute = -kInf, .allAs = AtomNumber::asDouble},
        {.speed = 1.0,
         .bar = 5.0,
         .barBeat = 0.0,
         .beatUnit = 4.0,
         .beatsPerBar = 4.0,
         .beatsPerMinute = 0.0},
        {.speed = -1.0,
         .bar = -7.0,
         .barBeat = 9.5,
         .beatUnit = 8.0,
         .beatsPerBar = 7.0,
         .beatsPerMinute = 1e-30},
        {.speed = 1.0,
         .beat = 3e9,
         .beatUnit = 1.0,
         .beatsPerMinute = 1e9,
         .allAs = AtomNumber::asDouble},
        {.speed = 1.0,
         .bar = 2147483647.0,
         .barBeat = 255.999,
         .beatUnit = 2147483647.0,
         .beatsPerBar = 256.0,
         .beatsPerMinute = 1000.0,
         .allAs = AtomNumber::asLong},
        {.speed = 0.0,
         .bar = 3.0,
         .barBeat = 1.0,
         .beatUnit = 4.0,
         .beatsPerBar = 3.0,
         .beatsPerMinute = 61.3},
    };
    return positions;
}

// Follow host on, the host's time port written before every render with the next of the
// hostile positions, at the block's start and, in every other block, inside it too.
class Lv2FollowSession : public Session {
public:
    explicit Lv2FollowSession(double sampleRate) : rig(sampleRate, kMaxBlock) { rig.activate(); }

    void setHostValue(ParameterId id, float value) override { rig.control(id) = value; }
    void render(uint32_t frames) override {
        const auto& positions = hostilePositions();
        rig.time().add(0, positions[next++ % positions.size()]);
        if (next % 2 == 0) rig.time().add(frames / 2, positions[next++ % positions.size()]);
        rig.run(frames);
    }

private:
    lv2host::Rig rig;
    std::size_t next = 0;
};

}  // namespace

FrontEnd lv2FollowFrontEnd() {
    return FrontEnd{
        "Lv2Follow",
        [](double sampleRate) -> std::unique_ptr<Session> {
            return std::make_unique<Lv2FollowSession>(sampleRate);
        },
        [](ParameterId, double natural) { return static_cast<float>(natural); },
        naturalHostileValues(),
        hostileRates(),
    };
}

FrontEnd lv2FrontEnd() {
    return FrontEnd{
        "Lv2",
        [](double sampleRate) -> std::unique_ptr<Session> {
            return std::make_unique<Lv2Session>(sampleRate);
        },
        [](ParameterId, double natural) { return static_cast<float>(natural); },
        naturalHostileValues(),
        hostileRates(),
    };
}

}  // namespace tw3::test
