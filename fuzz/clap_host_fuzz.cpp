// A hostile CLAP host. Each input is a session with one instance of the built Tockwhirl3.clap,
// made through its factory: parameter values of any double for any ID, in process()'s event list
// (at frames before, inside and past the block, out of order, in other spaces, of other types,
// too short for their type, holes in the list) and in flushes; transports of any bits, at the
// block's start and as events inside it; states of any bytes from streams that deliver in pieces,
// fail or lie, and saves into streams that fail, stall or lie; activations at any rate; process
// calls of any length with and without outputs, in place or not; texts of values and values of
// texts.
//
// Besides the sanitizers, every step checks what a host relies on: each output sample is finite
// and within -1..1 (under Bypass: the input, bit for bit), nothing is written past the block or
// into a block without outputs, a refused load changes nothing, the state always holds exactly
// the values set, loaded or sent, and a value's text reads back as a value with the same text.
#include "fuzz/common/fuzz_checks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "clap_harness/clap_host.h"
#include "engine/saved_state.h"

namespace {

using tw3::claphost::EventList;
using tw3::claphost::Host;
using tw3::claphost::MemoryStream;
using tw3::claphost::Plugin;
using tw3::claphost::ReferenceClock;
using tw3::claphost::StreamBehaviour;
using tw3::fuzz::require;

constexpr uint32_t kParameters = tw3::kHostParameterCount;
constexpr uint32_t kMaxFrames = 8192;

constexpr auto kSpecialValues = tw3::fuzz::joined<double>(
    std::array{0.0, -0.0, 1.0, 0.5, 40.0, 240.0, 32.0, 16.0, 120.5, -1.0, 241.0, 1e9},
    tw3::fuzz::kExtremes<double>);

double anyDouble(FuzzedDataProvider& in) { return tw3::fuzz::anyValue(in, kSpecialValues); }

clap_id anyId(FuzzedDataProvider& in) {
    if (in.ConsumeProbability<float>() < 0.9f)
        return in.ConsumeIntegralInRange<clap_id>(0, kParameters - 1);
    return in.ConsumeIntegral<clap_id>();
}

// The bits of the seven values the state must hold.
using Expected = std::array<uint32_t, kParameters>;

Expected heldBits(const std::vector<unsigned char>& state) {
    Expected bits{};
    for (std::size_t i = 0; i < kParameters; ++i)
        for (std::size_t b = 0; b < 4; ++b)
            bits[i] |= static_cast<uint32_t>(state[4 * i + b]) << (8 * b);
    return bits;
}

void checkState(const Plugin& plugin, const Expected& expected) {
    const std::vector<unsigned char> state = plugin.state();
    require(state.size() == static_cast<std::size_t>(tw3::kSavedStateSize),
            "the state is not a whole state's size");
    require(heldBits(state) == expected, "a value differs from the last one set, loaded or sent");
}

uint32_t bitsOfPlain(clap_id id, double plain) {
    return std::bit_cast<uint32_t>(ReferenceClock::heldOf(id, plain));
}

clap_event_transport_t anyTransport(FuzzedDataProvider& in) {
    clap_event_transport_t t{};
    t.flags = in.ConsumeIntegral<uint32_t>();
    t.song_pos_beats = in.ConsumeIntegral<int64_t>();
    t.song_pos_seconds = in.ConsumeIntegral<int64_t>();
    t.tempo = anyDouble(in);
    t.tempo_inc = anyDouble(in);
    // A bar start near the position (wrapping as the host's own arithmetic would), or anywhere.
    t.bar_start = in.ConsumeBool()
                      ? static_cast<clap_beattime>(static_cast<uint64_t>(t.song_pos_beats) -
                                                   in.ConsumeIntegral<uint32_t>())
                      : in.ConsumeIntegral<int64_t>();
    t.bar_number = in.ConsumeIntegral<int32_t>();
    t.tsig_num = in.ConsumeIntegral<uint16_t>();
    t.tsig_denom = in.ConsumeIntegral<uint16_t>();
    return t;
}

void load(FuzzedDataProvider& in, Plugin& plugin, Expected& expected) {
    const auto size = in.ConsumeIntegralInRange<std::size_t>(0, 40);
    const std::vector<unsigned char> bytes = in.ConsumeBytes<unsigned char>(size);
    StreamBehaviour how;
    how.bytesPerCall = in.ConsumeIntegralInRange<uint64_t>(1, 32);
    if (in.ConsumeProbability<float>() < 0.1f) how.failAfter = in.ConsumeIntegralInRange(0, 30);
    how.overstate = in.ConsumeProbability<float>() < 0.1f;
    const bool loaded = plugin.load(bytes, how);
    // The load stops at a whole state, or reads on to the stream's end.
    const auto f = how.failAfter;
    const bool failsEarly =
        f >= 0 && (bytes.size() >= 28 ? f < 28 : static_cast<std::size_t>(f) <= bytes.size());
    const bool loadable = bytes.size() >= 20 && !how.overstate && !failsEarly;
    require(loaded == loadable, "a state load's result does not fit its stream");
    if (!loaded) return;
    const std::optional<tw3::SavedState> state = tw3::readSavedState(bytes.data(), bytes.size());
    std::vector<unsigned char> written(tw3::kSavedStateSize);
    tw3::writeSavedState(*state, written.data());
    expected = heldBits(written);
}

void process(FuzzedDataProvider& in, Plugin& plugin, Expected& expected) {
    const uint32_t frames = in.ConsumeIntegralInRange<uint32_t>(0, kMaxFrames);
    const std::size_t length = frames > 0 ? frames : 1;
    const float untouched = 12345.0f;
    // Exactly the host's frames, so a write past the block is a heap overflow.
    std::vector<float> inL(length), inR(length), outL(length, untouched), outR(length, untouched);
    for (std::size_t i = 0; i < length; ++i) {
        inL[i] = static_cast<float>(i % 13) / 13.0f;
        inR[i] = -inL[i];
    }
    float* inputs[2] = {inL.data(), inR.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    const bool inPlace = in.ConsumeProbability<float>() < 0.1f;
    if (inPlace) {
        outputs[0] = inL.data();
        outputs[1] = inR.data();
    }
    clap_audio_buffer_t inPort{inputs, nullptr, 2, 0, 0};
    clap_audio_buffer_t outPort{outputs, nullptr, 2, 0, 0};
    if (in.ConsumeProbability<float>() < 0.05f)
        outPort.channel_count = in.ConsumeIntegralInRange<uint32_t>(0, 1);

    EventList events;
    Expected after = expected;
    const int count = in.ConsumeIntegralInRange(0, 12);
    for (int e = 0; e < count; ++e) {
        const uint32_t time = in.ConsumeBool() ? in.ConsumeIntegralInRange<uint32_t>(0, frames)
                                               : in.ConsumeIntegral<uint32_t>();
        switch (in.ConsumeIntegralInRange(0, 5)) {
            case 0:
            case 1: {
                const clap_id id = anyId(in);
                const double value = anyDouble(in);
                events.addValue(time, id, value);
                if (id < kParameters) after[id] = bitsOfPlain(id, value);
                break;
            }
            case 2: {
                clap_event_transport_t t = anyTransport(in);
                events.addTransport(time, t);
                break;
            }
            case 3: {
                // Any header and bytes: another space, another type, a size too short.
                std::array<unsigned char, 64> raw{};
                const std::vector<unsigned char> bytes = in.ConsumeBytes<unsigned char>(64);
                std::copy(bytes.begin(), bytes.end(), raw.begin());
                clap_event_header_t header{};
                std::memcpy(&header, raw.data(), sizeof header);
                header.size = std::min<uint32_t>(header.size, 64);
                std::memcpy(raw.data(), &header, sizeof header);
                events.addRaw(raw.data(), 64);
                // A value in the core space read from these bytes counts as sent.
                if (header.space_id == CLAP_CORE_EVENT_SPACE_ID &&
                    header.type == CLAP_EVENT_PARAM_VALUE &&
                    header.size >= sizeof(clap_event_param_value_t)) {
                    clap_event_param_value_t value{};
                    std::memcpy(&value, raw.data(), sizeof value);
                    if (value.param_id < kParameters)
                        after[value.param_id] = bitsOfPlain(value.param_id, value.value);
                }
                break;
            }
            case 4: events.addHole(); break;
            default: break;
        }
    }
    clap_event_transport_t transport = anyTransport(in);
    clap_process_t call{};
    call.steady_time = in.ConsumeIntegral<int64_t>();
    call.frames_count = frames;
    call.transport = in.ConsumeBool() ? &transport : nullptr;
    call.audio_inputs = in.ConsumeProbability<float>() < 0.05f ? nullptr : &inPort;
    call.audio_inputs_count = call.audio_inputs != nullptr ? 1 : 0;
    call.audio_outputs = in.ConsumeProbability<float>() < 0.05f ? nullptr : &outPort;
    call.audio_outputs_count = call.audio_outputs != nullptr ? 1 : 0;
    call.in_events = in.ConsumeProbability<float>() < 0.1f ? nullptr : events.events();
    const bool bypassedBefore = plugin.value(6) >= 1.0;
    const clap_process_status status = plugin.plugin()->process(plugin.plugin(), &call);
    require(status == CLAP_PROCESS_CONTINUE, "a process call of an active instance failed");
    if (call.in_events != nullptr) expected = after;
    const bool wrote = call.audio_outputs != nullptr && outPort.channel_count == 2 && frames > 0;
    if (inPlace) return;  // the output is the input: nothing to tell apart
    for (std::size_t i = 0; i < length; ++i) {
        const float l = outL[i], r = outR[i];
        if (!wrote) {
            require(l == untouched && r == untouched, "a block without output wrote a sample");
            continue;
        }
        tw3::fuzz::requirePlayable(l);
        tw3::fuzz::requirePlayable(r);
    }
    // A block that bypassed from start to end, with no event in it, is its input.
    if (wrote && bypassedBefore && call.in_events == nullptr && call.audio_inputs != nullptr) {
        require(std::memcmp(outL.data(), inL.data(), sizeof(float) * frames) == 0 &&
                    std::memcmp(outR.data(), inR.data(), sizeof(float) * frames) == 0,
                "Bypass did not pass the input through bit for bit");
    }
}

void textRoundTrip(FuzzedDataProvider& in, const Plugin& plugin) {
    const clap_id id = anyId(in);
    const std::optional<std::string> text = plugin.text(id, anyDouble(in));
    if (id >= kParameters) {
        require(!text, "a text for an unknown parameter");
        return;
    }
    require(text && !text->empty() && *text != "(not terminated)", "no text for a value");
    const std::optional<double> back = plugin.valueOfText(id, *text);
    require(back.has_value(), "a value's own text does not read back");
    require(plugin.text(id, *back) == text, "a text read back shows another");
}

void anyText(FuzzedDataProvider& in, const Plugin& plugin) {
    const std::string text = in.ConsumeRandomLengthString(40);
    const clap_id id = anyId(in);
    const std::optional<double> value = plugin.valueOfText(id, text);
    if (!value) return;
    clap_param_info_t info{};
    require(plugin.params->get_info(plugin.plugin(), id, &info), "a text for no parameter");
    require(std::isfinite(*value) && *value >= info.min_value && *value <= info.max_value,
            "a text read as a value outside the range");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    Host host;
    Plugin plugin(host);
    require(plugin.valid(), "the plug-in made no instance");
    Expected expected = heldBits(plugin.state());
    plugin.start(48000.0, 1, kMaxFrames);

    for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step) {
        switch (in.ConsumeIntegralInRange(0, 8)) {
            case 0: {
                EventList events;
                const clap_id id = anyId(in);
                const double value = anyDouble(in);
                events.addValue(in.ConsumeIntegral<uint32_t>(), id, value);
                plugin.flush(events);
                if (id < kParameters) expected[id] = bitsOfPlain(id, value);
                break;
            }
            case 1: load(in, plugin, expected); break;
            case 2:
            case 3: process(in, plugin, expected); break;
            case 4: {
                plugin.stop(in.ConsumeBool());
                plugin.start(anyDouble(in), 1, kMaxFrames);
                break;
            }
            case 5: plugin.plugin()->reset(plugin.plugin()); break;
            case 6: textRoundTrip(in, plugin); break;
            case 7: anyText(in, plugin); break;
            default: {
                StreamBehaviour how;
                how.failAfter = in.ConsumeIntegralInRange(-1, 27);
                how.stall = in.ConsumeBool();
                how.overstate = in.ConsumeBool();
                how.bytesPerCall = in.ConsumeIntegralInRange<uint64_t>(1, 32);
                MemoryStream stream({}, how);
                const bool saved = plugin.saved->save(plugin.plugin(), stream.output());
                require(saved == (how.failAfter < 0 && !how.stall && !how.overstate),
                        "a state save's result does not fit its stream");
                break;
            }
        }
        checkState(plugin, expected);
        for (clap_id id = 0; id < kParameters; ++id) {
            const double shown = plugin.value(id);
            clap_param_info_t info{};
            plugin.params->get_info(plugin.plugin(), id, &info);
            require(std::isfinite(shown) && shown >= info.min_value && shown <= info.max_value,
                    "a parameter shows a value outside its range");
        }
    }
    return 0;
}
