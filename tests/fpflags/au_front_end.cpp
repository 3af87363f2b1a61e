// The Audio Unit: natural parameter values, single-precision render slices with the input pulled
// from the host's callback, the sample rate on the stream formats. The unit's denormal switch
// puts the caller's modes back after each render and keeps the flags the render raised, so both
// passes see a fault inside a render.
#include <stdexcept>

#include "tests/fpflags/front_ends.h"
#include "tests/reliability/au_rig.h"

namespace tw3::test {
namespace {

using reliability::AuRig;
using reliability::kAuMaxFrames;

class AuSession : public Session {
public:
    explicit AuSession(double sampleRate) : rig(sampleRate, 1u), out(2, kAuMaxFrames) {}

    void setHostValue(ParameterId id, float value) override { rig.set(indexOf(id), value); }
    void render(uint32_t frames) override { rig.render(out, frames); }

private:
    AuRig rig;
    HostBuffers out;
};

}  // namespace

FrontEnd auFrontEnd() {
    return FrontEnd{
        "Au",
        [](double sampleRate) -> std::unique_ptr<Session> {
            try {
                return std::make_unique<AuSession>(sampleRate);
            } catch (const std::runtime_error&) {
                return nullptr;  // a rate the unit refuses, as it should
            }
        },
        [](ParameterId, double natural) { return static_cast<float>(natural); },
        naturalHostileValues(),
        hostileRates(),
    };
}

}  // namespace tw3::test
