// A hostile VST 3 host. Each input is a session with one instance of the built bundle's module,
// made through its exported factory: parameter values of any double, the switches (Follow host,
// Bypass) among them, through the controller and through process()'s queues (unknown IDs, a
// second queue for one parameter, offsets before, inside and past the block, not-a-number and
// infinities); states of any bytes and length from streams that deliver in pieces, fail or lie;
// set-ups at any rate and sample size; process calls of any length in both sample sizes, with and
// without output buffers, with no process context or one of any flags and values; texts of values
// and values of texts.
//
// Besides the sanitizers, every step checks what a host relies on: each output sample is finite
// and within -1..1 and nothing is written past the block, a refused or failed call changes
// nothing, the state always holds exactly the values set, loaded or sent in the queues (the
// switches as 0 or 1), and a value's text reads back as a value with the same text.
#include "fuzz/common/fuzz_checks.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/normalised_parameters.h"
#include "engine/saved_state.h"
#include "engine/state_chunk.h"
#include "vst3_harness/vst3_host.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using tw3::vst3host::MemoryStream;
using tw3::vst3host::ParameterChanges;
using tw3::vst3host::ParamValueQueue;
using tw3::vst3host::Plugin;

using tw3::fuzz::require;

// Runs one plug-in instance through up to 64 random steps and keeps beside it a model, an array of
// float bits, of what the instance must hold. Steps that may change a value (a controller call, a
// state load, a process call with queues) update the model by rules worked out here, and other
// steps leave it alone. After every step checkState() saves the plug-in's state and compares it
// with the model bit for bit, so a wrongly accepted change fails at once.
constexpr int kClockParameters = static_cast<int>(tw3::kParameterCount);
// IDs run through the clock parameters first and then the switches, so a comparison with
// kClockParameters tells the two kinds apart. The same number is the value's position in the saved
// state, four bytes each.
constexpr int kParameters = kClockParameters + static_cast<int>(tw3::kSwitchCount);
constexpr int32 kMaxFrames = 8192;
constexpr tw3::NormalisedValues kInitial = tw3::normalisedInitials();
// The shortest state a load accepts. It may end before the switches, which setState() below then
// expects to be off.
constexpr auto kChunkBytes = static_cast<std::size_t>(tw3::kChunkSize);
constexpr auto kStateBytes = static_cast<std::size_t>(tw3::kSavedStateSize);

// Both zeros are listed because they differ in their bits, and the two long decimals are the
// doubles next to 1 on either side. 1e-40 is an ordinary double but becomes a subnormal float.
constexpr auto kSpecialValues = tw3::fuzz::joined<double>(
    std::array{0.0, -0.0, 1.0, 0.5, 0.2, 1.0 / 32.0, -1.0, 2.0, 0.99999999999999989,
               1.0000000000000002},
    tw3::fuzz::kExtremes<double>, std::array{1e-40, 0.0, 8000.0, 44100.0, 192000.0, 1e12});

double anyDouble(FuzzedDataProvider& in) { return tw3::fuzz::anyValue(in, kSpecialValues); }

ParamID anyId(FuzzedDataProvider& in) {
    // About nine in ten IDs are known ones, so most steps reach a real parameter; the rest are
    // drawn from all 32 bits.
    if (in.ConsumeProbability<float>() < 0.9f)
        return in.ConsumeIntegralInRange<ParamID>(0, kParameters - 1);
    return in.ConsumeIntegral<ParamID>();
}

// Takes known IDs only; callers check id < kParameters first, since a larger one would be looked
// up as a switch that does not exist.
float initialOf(ParamID id) {
    if (id < kClockParameters) return kInitial[id];
    return tw3::declarationOf(static_cast<tw3::SwitchId>(id)).initial ? 1.0f : 0.0f;
}

// What the plug-in must hold of a host's value: the nearest float within 0..1; for a switch 0 or
// 1, on from one half.
float heldOf(ParamID id, double value) {
    float held = 0.0f;
    if (std::isnan(value)) {
        // Not-a-number must be tested first: both range comparisons are false for it, so it would
        // otherwise reach the cast. -0.0 is not below 0 and does reach the cast, so a clock
        // parameter keeps its sign bit.
        held = initialOf(id);
    } else if (value < 0.0) {
        held = 0.0f;
    } else if (value > 1.0) {
        held = 1.0f;
    } else {
        held = static_cast<float>(value);
    }
    // The switch is decided after rounding to float. 0.49999999 is nearer to 0.5f than to the
    // float below it, so it counts as on.
    if (id >= kClockParameters) return held >= 0.5f ? 1.0f : 0.0f;
    return held;
}

// The bits of the seven values the state must hold.
using Expected = std::array<uint32_t, kParameters>;

void checkState(const Plugin& plugin, const Expected& expected) {
    const std::vector<unsigned char> state = plugin.state();
    require(state.size() == kStateBytes, "the state is not the saved state's size");
    for (std::size_t i = 0; i < kParameters; ++i) {
        uint32_t bits = 0;
        // Values are stored lowest byte first: 1.0f, whose bits are 0x3F800000, is saved as 00 00
        // 80 3F. Comparing bits rather than floats also tells 0.0 from -0.0.
        for (std::size_t b = 0; b < 4; ++b)
            bits |= static_cast<uint32_t>(state[4 * i + b]) << (8 * b);
        require(bits == expected[i], "a value differs from the last one set, loaded or sent");
    }
}

void setState(FuzzedDataProvider& in, Plugin& plugin, Expected& expected) {
    const auto size = in.ConsumeIntegralInRange<std::size_t>(0, 40);
    // Fewer bytes than asked for come back when the fuzz input runs out, so everything below goes
    // by bytes.size() and not by size.
    std::vector<unsigned char> bytes = in.ConsumeBytes<unsigned char>(size);
    MemoryStream::Behaviour how;
    how.bytesPerRead = in.ConsumeIntegralInRange<int32>(1, 24);
    how.failReads = in.ConsumeProbability<float>() < 0.1f;
    how.overstateReads = in.ConsumeProbability<float>() < 0.1f;
    MemoryStream stream(bytes, how);
    const bool viaController = in.ConsumeBool();
    const tresult result =
        viaController ? plugin.controller->setState(&stream) : plugin.component->setState(&stream);
    // Short reads alone, down to one byte at a time, are no reason to refuse a state; the plug-in
    // has to keep reading. Only too few bytes, a failing read or an overstated count are.
    const bool loadable = bytes.size() >= kChunkBytes && !how.failReads && !how.overstateReads;
    require((result == kResultOk) == loadable, "a state load's result does not fit its stream");
    // The model stays as it was, so the check after this step proves that a refused load changed
    // nothing.
    if (!loadable) return;
    for (int i = 0; i < kParameters; ++i) {
        const auto at = static_cast<std::size_t>(4 * i);
        float value = 0.0f;
        // A value counts only when all four of its bytes are there. With 27 bytes the value at 20
        // is loaded, while the one at 24 would need 28 and is taken as missing.
        if (bytes.size() >= at + 4) std::memcpy(&value, bytes.data() + at, 4);
        if (i >= kClockParameters) {
            const auto id = static_cast<tw3::SwitchId>(i);
            // A missing switch is expected to be off, not at its initial value.
            value = bytes.size() >= at + 4 && tw3::switchIsOn(id, value) ? 1.0f : 0.0f;
        }
        expected[static_cast<std::size_t>(i)] = std::bit_cast<uint32_t>(tw3::clampedOnLoad(value));
    }
}

template <typename Sample>
void process(FuzzedDataProvider& in, Plugin& plugin, Expected& expected) {
    // Setting the top bit makes any integer negative, so these few calls have an invalid length.
    const int32 frames = in.ConsumeProbability<float>() < 0.03f
                             ? in.ConsumeIntegral<int32>() | INT32_MIN
                             : in.ConsumeIntegralInRange<int32>(0, kMaxFrames);
    // At least one sample, so that an empty or negative block still has a place where a stray
    // write would show.
    const auto length = static_cast<std::size_t>(frames > 0 ? frames : 1);
    // Far outside -1..1, so a sample the plug-in skips in a block it should fill fails the range
    // check too.
    const auto untouched = Sample(12345.0);
    // Exactly the host's frames, so a write past the block is a heap overflow.
    std::vector<Sample> inL(length, Sample(0.9)), inR(length, Sample(-0.9));
    std::vector<Sample> outL(length, untouched), outR(length, untouched);
    Sample* inputs[2] = {inL.data(), inR.data()};
    Sample* outputs[2] = {outL.data(), outR.data()};
    AudioBusBuffers inBus{}, outBus{};
    inBus.numChannels = 2;
    // With fewer than two channels no output is expected, yet both buffers stay attached so that a
    // write to either is seen.
    outBus.numChannels =
        in.ConsumeProbability<float>() < 0.1f ? in.ConsumeIntegralInRange(0, 1) : 2;
    if constexpr (sizeof(Sample) == sizeof(float)) {
        inBus.channelBuffers32 = inputs;
        outBus.channelBuffers32 = outputs;
    } else {
        inBus.channelBuffers64 = inputs;
        outBus.channelBuffers64 = outputs;
    }

    // Queues in frame order, as hosts keep them; the last point of a parameter's first queue is
    // the value it holds afterwards.
    ParameterChanges changes;
    // Changes are gathered in a copy and reach the model only once the call has succeeded with the
    // queues attached.
    Expected after = expected;
    std::array<bool, kParameters> seen{};
    const int queues = in.ConsumeIntegralInRange(0, 7);
    for (int q = 0; q < queues; ++q) {
        const ParamID id = anyId(in);
        ParamValueQueue* queue = changes.addQueue(id);
        int32 offset = in.ConsumeIntegralInRange<int32>(-3, 16);
        const int points = in.ConsumeIntegralInRange(0, 6);
        double last = 0.0;
        for (int p = 0; p < points; ++p) {
            // Offsets never go down but may repeat, and may pass the end: with 512 frames each
            // step is up to 258, so two points can already lie beyond the block.
            offset += in.ConsumeIntegralInRange<int32>(0, frames > 0 ? frames / 2 + 2 : 3);
            last = anyDouble(in);
            int32 index = 0;
            queue->addPoint(offset, last, index);
        }
        // The first queue claims the parameter even when it has no points. A later queue for the
        // same ID is then ignored and the value stays as it was.
        if (id < kParameters && !seen[id]) {
            seen[id] = true;
            if (points > 0) after[id] = std::bit_cast<uint32_t>(heldOf(id, last));
        }
    }

    ProcessData data{};
    data.processMode = in.ConsumeIntegralInRange<int32>(0, 2);
    // Follows the buffers' type, not the last set-up, so blocks arrive in either sample size
    // whatever was agreed before.
    data.symbolicSampleSize = sizeof(Sample) == sizeof(float) ? kSample32 : kSample64;
    data.numSamples = frames;
    data.numInputs = 1;
    data.numOutputs = in.ConsumeProbability<float>() < 0.05f ? 0 : 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = in.ConsumeProbability<float>() < 0.1f ? nullptr : &changes;
    ProcessContext context{};
    if (in.ConsumeBool()) {
        context.state = in.ConsumeBool()
                            ? in.ConsumeIntegral<uint32>()
                            : (ProcessContext::kPlaying | ProcessContext::kProjectTimeMusicValid |
                               ProcessContext::kTempoValid | ProcessContext::kBarPositionValid |
                               ProcessContext::kTimeSigValid);
        context.sampleRate = anyDouble(in);
        context.projectTimeMusic = anyDouble(in);
        context.barPositionMusic = anyDouble(in);
        context.tempo =
            in.ConsumeBool() ? in.ConsumeFloatingPointInRange(20.0, 300.0) : anyDouble(in);
        context.timeSigNumerator =
            in.ConsumeBool() ? in.ConsumeIntegralInRange(1, 16) : in.ConsumeIntegral<int32>();
        context.timeSigDenominator = in.ConsumeBool() ? 4 : in.ConsumeIntegral<int32>();
        data.processContext = &context;
    }
    const tresult result = plugin.processor->process(data);
    // Returning before the model is updated means a refused block must not have taken its queued
    // values either.
    if (frames < 0) {
        require(result == kInvalidArgument, "a negative block length was accepted");
        return;
    }
    require(result == kResultOk, "a process call failed");
    // Holds for blocks of no frames and without outputs too: the queued values must still be
    // taken.
    if (data.inputParameterChanges != nullptr) expected = after;
    const bool wrote = data.numOutputs == 1 && outBus.numChannels == 2 && frames > 0;
    for (std::size_t i = 0; i < length; ++i) {
        const Sample l = outL[i], r = outR[i];
        if (!wrote) {
            require(l == untouched && r == untouched, "a block without output wrote a sample");
            continue;
        }
        tw3::fuzz::requirePlayable(l);
        tw3::fuzz::requirePlayable(r);
    }
}

void textRoundTrip(FuzzedDataProvider& in, Plugin& plugin) {
    const ParamID id = anyId(in);
    String128 text;
    // A filler without zeros, so a terminator found later was written by the plug-in.
    std::memset(text, 0x5A, sizeof text);
    const tresult result = plugin.controller->getParamStringByValue(id, anyDouble(in), text);
    if (id >= kParameters) {
        require(result == kInvalidArgument, "a text for an unknown parameter");
        return;
    }
    require(result == kResultOk, "no text for a parameter's value");
    require(std::find(text, text + 128, char16{0}) != text + 128, "a text is not terminated");
    ParamValue back = -1.0;
    // The text may be rounded, so the value read back can differ from the one shown. What must
    // agree is the text of both.
    require(plugin.controller->getParamValueByString(id, text, back) == kResultOk,
            "a value's own text does not read back");
    String128 again;
    plugin.controller->getParamStringByValue(id, back, again);
    require(std::memcmp(text, again, sizeof text) == 0, "a text read back shows another");
}

void anyText(FuzzedDataProvider& in, Plugin& plugin) {
    // Zero-filled and one longer than the longest text, so it is always terminated. At 128 or 129
    // characters the terminator lies beyond what a String128 holds.
    std::array<char16, 130> text{};
    const auto length = in.ConsumeIntegralInRange<std::size_t>(0, 129);
    for (std::size_t i = 0; i < length; ++i) text[i] = in.ConsumeIntegral<char16>();
    ParamValue value = 0.5;
    if (plugin.controller->getParamValueByString(anyId(in), text.data(), value) == kResultOk)
        require(std::isfinite(value) && value >= 0.0 && value <= 1.0, "a text read as no value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    Plugin plugin;
    require(plugin.valid(), "the module made no instance");
    Expected expected;
    // Taken from the declared initial values and not read from the plug-in, so the first check
    // also covers what a new instance holds.
    for (int i = 0; i < kParameters; ++i)
        expected[static_cast<std::size_t>(i)] =
            std::bit_cast<uint32_t>(initialOf(static_cast<ParamID>(i)));
    plugin.start(48000.0, 1024, kSample32);
    ProcessSetup setup{kRealtime, kSample32, 1024, 48000.0};

    // Stops when the input is used up, as further draws would only repeat fixed values.
    for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step) {
        switch (in.ConsumeIntegralInRange(0, 9)) {
            case 0: {
                const ParamID id = anyId(in);
                const double value = anyDouble(in);
                const tresult result = plugin.controller->setParamNormalized(id, value);
                require((result == kResultOk) == (id < kParameters), "setParamNormalized's result");
                if (id < kParameters) expected[id] = std::bit_cast<uint32_t>(heldOf(id, value));
                break;
            }
            case 1: setState(in, plugin, expected); break;
            case 2: process<float>(in, plugin, expected); break;
            case 3: process<double>(in, plugin, expected); break;
            case 4: {
                setup.processMode = in.ConsumeIntegralInRange<int32>(0, 2);
                setup.symbolicSampleSize = in.ConsumeIntegralInRange<int32>(-1, 2);
                setup.maxSamplesPerBlock = in.ConsumeIntegral<int32>();
                setup.sampleRate = anyDouble(in);
                // VST 3 allows a set-up only while the component is inactive, hence the order. The
                // result is not checked because the values may be nonsense; the parameters must
                // survive either way.
                plugin.component->setActive(0);
                plugin.processor->setupProcessing(setup);
                plugin.component->setActive(1);
                break;
            }
            case 5: plugin.processor->setProcessing(in.ConsumeBool() ? 1 : 0); break;
            case 6: textRoundTrip(in, plugin); break;
            case 7: anyText(in, plugin); break;
            case 8: {
                // Whether the write fails or reports too few bytes, the save must not claim
                // success.
                MemoryStream refusing({},
                                      {.failWrites = in.ConsumeBool(), .understateWrites = true});
                require(plugin.component->getState(&refusing) != kResultOk,
                        "a failed state save reported success");
                break;
            }
            default: {
                const ParamID id = anyId(in);
                // Unknown IDs and not-a-number are passed here as well, and even then the results
                // must be finite.
                const double plain = plugin.controller->normalizedParamToPlain(id, anyDouble(in));
                const double normalised =
                    plugin.controller->plainParamToNormalized(id, anyDouble(in));
                require(std::isfinite(plain) && std::isfinite(normalised) && normalised >= 0.0 &&
                            normalised <= 1.0,
                        "a plain or normalised value out of range");
                break;
            }
        }
        checkState(plugin, expected);
        // The controller's own view is held only to the range, since the exact bits were compared
        // through the state just above.
        for (ParamID id = 0; id < kParameters; ++id) {
            const double shown = plugin.controller->getParamNormalized(id);
            require(std::isfinite(shown) && shown >= 0.0 && shown <= 1.0,
                    "a parameter shows a value outside 0..1");
        }
    }
    return 0;
}
