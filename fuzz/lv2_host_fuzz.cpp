// A hostile LV2 host. Each input is a session with instances of the built bundle, loaded through
// lilv: any sample rate at instantiation; control values of any float (not-a-number, infinities,
// huge and subnormal values included), the bypass and Follow host ports among them; the host's
// time port written with any position objects, stray events and broken sequence headers; ports
// connected, reconnected and left unconnected, both outputs on one buffer or on the inputs'
// buffers; activations and deactivations; runs of any length from 0 to 8192 frames.
//
// Besides the sanitizers, every run checks what a host relies on: each sample written to a
// connected output is finite and within -1..1, and a run of no frames writes nothing.
#include "fuzz/common/fuzz_checks.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "lv2_harness/lv2_host.h"

namespace {

using tw3::kParameterCount;
using tw3::lv2host::Instance;
using tw3::lv2host::ports;

using tw3::fuzz::require;

constexpr uint32_t kMaxFrames = 8192;
constexpr float kUntouched = 12345.0f;

constexpr auto kSpecialValues =
    tw3::fuzz::joined<float>(std::array{0.0f, -0.0f, 1.0f, 0.5f, 4.0f, 16.0f, 32.0f, 33.0f, 40.0f,
                                        120.0f, 240.0f, 241.0f, -1.0f},
                             tw3::fuzz::kExtremes<float>, std::array{1e30f, -1e30f});

constexpr std::array kSpecialRates = {44100.0,
                                      48000.0,
                                      8000.0,
                                      192000.0,
                                      768000.0,
                                      0.0,
                                      -48000.0,
                                      1.0,
                                      999.0,
                                      1e12,
                                      std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::infinity(),
                                      std::numeric_limits<double>::denorm_min()};

float anyFloat(FuzzedDataProvider& in) { return tw3::fuzz::anyValue(in, kSpecialValues); }
double anyRate(FuzzedDataProvider& in) { return tw3::fuzz::anyValue(in, kSpecialRates); }

// Where the host points each output for the next run.
enum class Target {
    own,
    shared,
    inputs,
    none
};

// One instance and the host's side of its ports.
struct Session {
    std::unique_ptr<Instance> plugin;
    bool active = false;
    std::array<float, kParameterCount> controls{};
    std::array<bool, kParameterCount> connected{};
    float enabled = 1.0f;
    bool enabledConnected = true;
    float follow = 1.0f;
    tw3::lv2host::TimeSequence time{1 << 14};
    Target left = Target::own, right = Target::own;

    // The host's bypass holds: the port is connected and off (0 or below; not a number is on).
    bool bypassed() const { return enabledConnected && !(enabled > 0.0f) && !std::isnan(enabled); }

    explicit Session(double rate) : plugin(std::make_unique<Instance>(rate)) {
        for (uint32_t i = 0; i < kParameterCount; ++i) {
            controls[i] = 0.0f;
            connected[i] = true;
            plugin->connect(ports().controls[i], &controls[i]);
        }
        plugin->connect(ports().enabled, &enabled);
        plugin->connect(ports().follow, &follow);
        plugin->connect(ports().time, time.sequence());
    }
};

void checkRun(Session& s, uint32_t frames, FuzzedDataProvider& in) {
    // Exactly the host's frames, so a write past the block is a heap overflow.
    const std::size_t length = frames > 0 ? frames : 1;
    std::vector<float> ownLeft(length, kUntouched), ownRight(length, kUntouched);
    std::vector<float> inLeft(length, in.ConsumeBool() ? NAN : 1e30f), inRight(length, -1e30f);
    const auto bufferFor = [&](Target target, std::vector<float>& own) -> float* {
        switch (target) {
            case Target::own: return own.data();
            case Target::shared: return ownLeft.data();
            case Target::inputs: return &own == &ownLeft ? inLeft.data() : inRight.data();
            case Target::none: return nullptr;
        }
        return nullptr;
    };
    float* left = bufferFor(s.left, ownLeft);
    float* right = bufferFor(s.right, ownRight);
    const auto& p = ports();
    s.plugin->connect(p.inputLeft, inLeft.data());
    s.plugin->connect(p.inputRight, inRight.data());
    s.plugin->connect(p.outputLeft, left);
    s.plugin->connect(p.outputRight, right);
    s.plugin->run(frames);
    s.time.clear();  // the host's events are for one run
    if (frames > 0 && s.bypassed()) {
        // Each output carries its input bit for bit; an output buffer both share holds the right.
        const auto carries = [frames](const float* out, const std::vector<float>& input) {
            return std::memcmp(out, input.data(), frames * sizeof(float)) == 0;
        };
        require(right == nullptr || carries(right, inRight), "bypass changed the right input");
        require(left == nullptr || left == right || carries(left, inLeft),
                "bypass changed the left input");
        return;
    }
    for (float* out : {left, right}) {
        if (out == nullptr) continue;
        if (frames == 0) {
            const bool hostFilled = out == inLeft.data() || out == inRight.data();
            require(hostFilled || out[0] == kUntouched, "a run of no frames wrote a sample");
            continue;
        }
        for (uint32_t i = 0; i < frames; ++i) tw3::fuzz::requirePlayable(out[i]);
    }
}

double anyNumber(FuzzedDataProvider& in) {
    constexpr double kNumbers[] = {0.0,   1.0,   -1.0,   3.0,    4.0,          7.0,          8.0,
                                   0.5,   120.0, 93.7,   1e-30,  1e30,         -1e30,        1e300,
                                   256.0, 257.0, 1919.0, 1920.0, 2147483648.0, -2147483649.0};
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: return in.PickValueInArray(kNumbers);
        case 1: return static_cast<double>(anyFloat(in));
        case 2: return in.ConsumeFloatingPoint<double>();
        default: return static_cast<double>(in.ConsumeIntegral<int32_t>());
    }
}

// What a host writes to the time port before a run: position objects with any of their keys, any
// numbers in any of the atom types, at any frame; other objects; stray bytes of any type; a
// sequence header that claims less than was written, or the wrong type.
void writeTime(Session& s, FuzzedDataProvider& in) {
    using tw3::lv2host::AtomNumber;
    using tw3::lv2host::uridOf;
    const int64_t frame = in.ConsumeBool()
                              ? in.ConsumeIntegralInRange<int64_t>(-10, kMaxFrames + 10)
                              : in.ConsumeIntegral<int64_t>();
    switch (in.ConsumeIntegralInRange(0, 4)) {
        case 0:
        case 1: {
            tw3::lv2host::PositionEvent p;
            for (std::optional<double>* field : {&p.frame, &p.speed, &p.bar, &p.barBeat, &p.beat,
                                                 &p.beatUnit, &p.beatsPerBar, &p.beatsPerMinute}) {
                if (in.ConsumeBool()) *field = anyNumber(in);
            }
            if (in.ConsumeBool())
                p.allAs = static_cast<AtomNumber>(in.ConsumeIntegralInRange(0, 3));
            p.blank = in.ConsumeBool();
            s.time.add(frame, p);
            break;
        }
        case 2: {
            constexpr const char* kTypes[] = {LV2_ATOM__Object, LV2_ATOM__Blank, LV2_ATOM__Float,
                                              LV2_ATOM__Sequence, "urn:larkwisper:fuzz#other"};
            const std::vector<uint8_t> body =
                in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 96));
            s.time.addRaw(frame, uridOf(in.PickValueInArray(kTypes)), body.data(),
                          static_cast<uint32_t>(body.size()));
            break;
        }
        case 3: {
            LV2_Atom_Sequence* seq = s.time.sequence();
            seq->atom.size = in.ConsumeIntegralInRange<uint32_t>(0, seq->atom.size);
            break;
        }
        default:
            s.time.sequence()->atom.type = in.ConsumeIntegral<uint32_t>();
            s.time.sequence()->body.unit = in.ConsumeIntegral<uint32_t>();
            break;
    }
}

uint32_t anyFrameCount(FuzzedDataProvider& in) {
    if (in.ConsumeProbability<float>() < 0.1f) return in.PickValueInArray({0u, 1u, kMaxFrames});
    return in.ConsumeIntegralInRange<uint32_t>(0, kMaxFrames);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    Session session(anyRate(in));
    if (in.ConsumeBool()) {
        session.plugin->activate();
        session.active = true;
    }
    int steps = 0;
    while (in.remaining_bytes() > 0 && steps++ < 64) {
        switch (in.ConsumeIntegralInRange(0, 9)) {
            case 0:
            case 1: {
                const auto i = in.ConsumeIntegralInRange<uint32_t>(0, kParameterCount - 1);
                session.controls[i] = anyFloat(in);
                break;
            }
            case 2: {
                const auto i = in.ConsumeIntegralInRange<uint32_t>(0, kParameterCount - 1);
                session.connected[i] = !session.connected[i];
                session.plugin->connect(ports().controls[i],
                                        session.connected[i] ? &session.controls[i] : nullptr);
                break;
            }
            case 3:
                session.left = static_cast<Target>(in.ConsumeIntegralInRange(0, 3));
                session.right = static_cast<Target>(in.ConsumeIntegralInRange(0, 3));
                break;
            case 4:
                // Activations and deactivations alternate, as the interface has them.
                if (session.active) {
                    session.plugin->deactivate();
                } else {
                    session.plugin->activate();
                }
                session.active = !session.active;
                break;
            case 5: {
                // A port index past the last one: the plug-in must ignore it.
                float stray = 0.0f;
                const uint32_t portCount = lilv_plugin_get_num_ports(tw3::lv2host::plugin());
                session.plugin->connect(in.ConsumeIntegralInRange<uint32_t>(portCount, 1u << 20),
                                        &stray);
                break;
            }
            case 6:
                // The host's bypass: any value, or the port left unconnected.
                session.enabledConnected = in.ConsumeBool();
                session.enabled = anyFloat(in);
                session.plugin->connect(ports().enabled,
                                        session.enabledConnected ? &session.enabled : nullptr);
                break;
            case 7:
                if (session.time.sequence()->atom.size < 8192) writeTime(session, in);
                break;
            case 8:
                // Follow host: any value, or the port left unconnected.
                session.follow = anyFloat(in);
                session.plugin->connect(ports().follow,
                                        in.ConsumeBool() ? &session.follow : nullptr);
                break;
            default: checkRun(session, anyFrameCount(in), in); break;
        }
    }
    // Whatever the session did, the instance still renders sound a host can play.
    session.left = session.right = Target::own;
    session.enabled = 1.0f;
    checkRun(session, 512, in);
    return 0;
}
