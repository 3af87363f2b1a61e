// The LV2 plug-in: natural control values on its ports, single-precision runs with the outputs
// on the inputs' buffers (as in-place hosts run it), the sample rate at instantiation.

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

}  // namespace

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
