// A hostile VST host. Each input is a session with one instance of the built plug-in, opened
// through its exported entry: dispatcher calls with any opcode, index, value and float, and with
// real buffers of the sizes hosts give where the call may write; setParameter with any float
// (not-a-number, infinities, huge and subnormal values included); state chunks of any bytes and
// any size; and process calls of any length in both precisions and through the accumulating call,
// with garbage on the inputs.
//
// Besides the sanitizers, every step checks what a host relies on: each output sample is finite
// and within -1..1, a process call with no frames writes nothing, texts end within their buffer,
// the accumulating call adds to what the outputs held and nothing else, the parameters hold
// exactly what setParameter and accepted chunks put there (a rejected chunk
// or an unknown index changes nothing), and the program name only changes by effSetProgramName.
#include "fuzz/common/fuzz_checks.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/state_chunk.h"
#include "vst_harness/instance.h"

namespace {

using tw3::vsthost::RequiredInstance;

using tw3::fuzz::require;

constexpr int kParameters = static_cast<int>(tw3::kParameterCount);
constexpr VstInt32 kChunkBytes = tw3::kChunkSize;
constexpr VstInt32 kMaxFrames = 8192;

constexpr auto kSpecialValues = tw3::fuzz::joined<float>(
    std::array{0.0f, -0.0f, 1.0f, 0.5f, 0.2f, -1.0f, 2.0f, 1.0625f, 0.9999999f, 1.0000001f},
    tw3::fuzz::kExtremes<float>,
    std::array{1e30f, -1e30f, 8000.0f, 44100.0f, 192000.0f, 768000.0f, 1e9f});

float anyFloat(FuzzedDataProvider& in) { return tw3::fuzz::anyValue(in, kSpecialValues); }

// The values a plug-in must hold after the calls so far, kept bit for bit.
struct Expected {
    std::array<uint32_t, kParameters> bits{};
    std::string programName;
};

void checkParameters(const RequiredInstance& vst, const Expected& expected) {
    for (int i = 0; i < kParameters; ++i) {
        require(
            std::bit_cast<uint32_t>(vst.getParameter(i)) == expected.bits[static_cast<size_t>(i)],
            "a parameter differs from the last value set or loaded");
    }
}

void checkProgramName(const RequiredInstance& vst, const Expected& expected) {
    std::vector<char> name(kVstMaxProgNameLen + 1, '\x5a');
    vst.dispatch(effGetProgramName, 0, 0, name.data());
    require(std::memchr(name.data(), 0, name.size()) != nullptr, "program name not terminated");
    require(expected.programName == name.data(), "program name changed by something else");
}

// Text any length, terminated, from the input.
std::vector<char> anyText(FuzzedDataProvider& in) {
    std::string s = in.ConsumeRandomLengthString(96);
    std::vector<char> text(s.begin(), s.end());
    text.push_back('\0');
    return text;
}

VstInt32 anyFrameCount(FuzzedDataProvider& in) {
    VstInt32 frames = in.ConsumeIntegralInRange<VstInt32>(-4, kMaxFrames);
    if (in.ConsumeProbability<float>() < 0.05f) frames = in.ConsumeIntegral<VstInt32>() | INT32_MIN;
    return frames;
}

// One process call with garbage on the inputs. Without `held` it is the replacing call of the
// sample's precision; with it, the accumulating call on outputs that hold host audio, and every
// sample must come back as that audio plus a click.
template <typename Sample>
void process(const RequiredInstance& vst, VstInt32 frames, Sample garbage,
             std::optional<float> held = std::nullopt) {
    const size_t length = frames > 0 ? static_cast<size_t>(frames) : 1;
    const Sample before = held ? Sample(*held) : Sample(12345.0);
    const Sample audio = held ? Sample(*held) : Sample(0);
    // Exactly the host's frames, so a write past the block is a heap overflow.
    std::vector<Sample> inL(length, garbage), inR(length, garbage);
    std::vector<Sample> outL(length, before), outR(length, before);
    Sample* inputs[2] = {inL.data(), inR.data()};
    Sample* outputs[2] = {outL.data(), outR.data()};
    if constexpr (std::is_same_v<Sample, float>) {
        if (held) {
            vst.accumulate(outputs, frames, inputs);
        } else {
            vst.process(outputs, frames, inputs);
        }
    } else {
        vst.process(outputs, frames, inputs);
    }
    if (frames <= 0) {
        require(outL[0] == before && outR[0] == before, "an empty block wrote a sample");
        return;
    }
    for (size_t i = 0; i < length; ++i) {
        tw3::fuzz::requirePlayable(outL[i] - audio);
        tw3::fuzz::requirePlayable(outR[i] - audio);
    }
}

void setChunk(FuzzedDataProvider& in, const RequiredInstance& vst, Expected& expected,
              bool viaOpcode) {
    // Raw bytes, or five values of the kinds hosts and damaged files hold followed by any tail.
    // Sized exactly, so a read past the host's bytes is caught.
    std::vector<uint8_t> copy;
    if (in.ConsumeBool()) {
        for (int i = 0; i < kParameters; ++i) {
            const auto bits = std::bit_cast<uint32_t>(anyFloat(in));
            for (int b = 0; b < 4; ++b) copy.push_back(static_cast<uint8_t>(bits >> (8 * b)));
        }
        copy.resize(in.ConsumeIntegralInRange<size_t>(0, 40));
    } else {
        copy = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 64));
    }
    VstInt32 declared = static_cast<VstInt32>(copy.size());
    if (in.ConsumeBool()) declared = in.ConsumeIntegralInRange<VstInt32>(INT32_MIN, declared);
    void* data = copy.empty() ? nullptr : copy.data();
    if (viaOpcode) {
        vst.dispatch(effSetChunk, in.ConsumeIntegral<VstInt32>(), declared, data);
    } else {
        vst.dispatch(effSetChunk, 0, declared, data);
    }
    if (declared >= kChunkBytes) {
        for (int i = 0; i < kParameters; ++i) {
            uint32_t bits = 0;
            for (int b = 0; b < 4; ++b)
                bits |= static_cast<uint32_t>(copy[static_cast<size_t>(4 * i + b)]) << (8 * b);
            expected.bits[static_cast<size_t>(i)] =
                std::bit_cast<uint32_t>(tw3::clampedOnLoad(std::bit_cast<float>(bits)));
        }
    }
}

void getChunk(FuzzedDataProvider& in, const RequiredInstance& vst, const Expected& expected) {
    void* slot = nullptr;
    const VstIntPtr size = vst.dispatch(effGetChunk, in.ConsumeIntegral<VstInt32>(), 0, &slot);
    require(size == kChunkBytes && slot != nullptr,
            "getChunk gave no chunk of the saved state's size");
    const auto* chunk = static_cast<const uint8_t*>(slot);
    for (int i = 0; i < kParameters; ++i) {
        uint32_t bits = 0;
        for (int b = 0; b < 4; ++b) bits |= static_cast<uint32_t>(chunk[4 * i + b]) << (8 * b);
        require(bits == expected.bits[static_cast<size_t>(i)], "chunk differs from the parameters");
    }
}

// Buffer sizes hosts give for the opcodes that write into ptr (terminating NUL included), and a
// generous one for the rest.
size_t hostBufferSize(VstInt32 opcode) {
    switch (opcode) {
        case effGetParamLabel:
        case effGetParamDisplay:
        case effGetParamName: return kVstMaxParamStrLen + 1;
        case effGetProgramName:
        case effGetProgramNameIndexed: return kVstMaxProgNameLen + 1;
        case effGetEffectName: return kVstMaxEffectNameLen + 1;
        case effGetVendorString:
        case effGetProductString:
        case effShellGetNextPlugin: return kVstMaxVendorStrLen + 1;
        case effEditGetRect:
        case effGetChunk: return sizeof(void*);
        default: return 512;
    }
}

bool writesText(VstInt32 opcode) {
    switch (opcode) {
        case effGetParamLabel:
        case effGetParamDisplay:
        case effGetParamName:
        case effGetProgramName:
        case effGetEffectName:
        case effGetVendorString:
        case effGetProductString: return true;
        default: return false;
    }
}

// Any dispatcher call a host could make; returns false when the call closed the instance.
bool dispatch(FuzzedDataProvider& in, const RequiredInstance& vst, Expected& expected) {
    VstInt32 opcode = in.ConsumeIntegralInRange<VstInt32>(0, effGetNumMidiOutputChannels + 2);
    if (in.ConsumeProbability<float>() < 0.02f) opcode = in.ConsumeIntegral<VstInt32>();
    const VstInt32 index = in.ConsumeBool() ? in.ConsumeIntegralInRange<VstInt32>(-2, 7)
                                            : in.ConsumeIntegral<VstInt32>();
    VstIntPtr value = in.ConsumeIntegral<VstIntPtr>();
    const float opt = anyFloat(in);

    switch (opcode) {
        case effClose: return false;
        case effSetChunk: setChunk(in, vst, expected, true); return true;
        case effGetChunk: getChunk(in, vst, expected); return true;
        case effSetProgramName:
        case effCanDo:
        case effString2Parameter: {
            std::vector<char> text = anyText(in);
            if (opcode == effSetProgramName) {
                expected.programName.assign(
                    text.data(), std::min<size_t>(std::strlen(text.data()), kVstMaxProgNameLen));
            }
            vst.dispatch(opcode, index, value, text.data(), opt);
            return true;
        }
        case effSetSpeakerArrangement: {
            // value and ptr both carry arrangements; a host passes real ones.
            std::vector<uint8_t> inArrangement(512), outArrangement(512);
            vst.dispatch(opcode, index, reinterpret_cast<VstIntPtr>(inArrangement.data()),
                         outArrangement.data(), opt);
            return true;
        }
        case effGetSpeakerArrangement: {
            void* inSlot = nullptr;
            void* outSlot = nullptr;
            vst.dispatch(opcode, index, reinterpret_cast<VstIntPtr>(&inSlot), &outSlot, opt);
            return true;
        }
        default: break;
    }

    const size_t size = hostBufferSize(opcode);
    const bool noBuffer = !writesText(opcode) && in.ConsumeBool();
    std::vector<char> buffer(size, '\x5a');
    vst.dispatch(opcode, index, value, noBuffer ? nullptr : buffer.data(), opt);
    if (writesText(opcode)) {
        const bool written = buffer[0] != '\x5a';
        require(!written || std::memchr(buffer.data(), 0, buffer.size()) != nullptr,
                "text not terminated within the host's buffer");
        if (opcode >= effGetParamLabel && opcode <= effGetParamName &&
            (index < 0 || index >= kParameters)) {
            require(!written, "a text call for an unknown parameter wrote into the buffer");
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    RequiredInstance vst;
    Expected expected;
    for (int i = 0; i < kParameters; ++i) {
        expected.bits[static_cast<size_t>(i)] = std::bit_cast<uint32_t>(vst.getParameter(i));
    }
    expected.programName = "Default";
    if (in.ConsumeBool()) vst.start(44100.0f, kMaxFrames);

    int steps = 0;
    while (in.remaining_bytes() > 0 && steps++ < 256) {
        switch (in.ConsumeIntegralInRange(0, 8)) {
            case 0:
                if (!dispatch(in, vst, expected)) return 0;
                break;
            case 1: {
                VstInt32 index = in.ConsumeIntegralInRange<VstInt32>(-1, kParameters);
                if (in.ConsumeProbability<float>() < 0.05f) index = in.ConsumeIntegral<VstInt32>();
                const float value = anyFloat(in);
                vst.setParameter(index, value);
                if (index >= 0 && index < kParameters) {
                    expected.bits[static_cast<size_t>(index)] = std::bit_cast<uint32_t>(value);
                }
                break;
            }
            case 2: {
                const VstInt32 index = in.ConsumeIntegral<VstInt32>();
                if (index < 0 || index >= kParameters) {
                    require(vst.getParameter(index) == 0.0f, "unknown parameter read as nonzero");
                }
                break;
            }
            case 3: setChunk(in, vst, expected, false); break;
            case 4: getChunk(in, vst, expected); break;
            case 5: process(vst, anyFrameCount(in), in.ConsumeBool() ? NAN : 1e30f); break;
            case 6: process(vst, anyFrameCount(in), in.ConsumeBool() ? double(NAN) : -1e300); break;
            case 7: process(vst, anyFrameCount(in), NAN, in.ConsumeBool() ? 0.5f : -0.25f); break;
            default: vst.dispatch(effSetSampleRate, 0, 0, nullptr, anyFloat(in)); break;
        }
        checkParameters(vst, expected);
        checkProgramName(vst, expected);
    }
    // Whatever the session did, the instance still renders sound a host can play.
    process(vst, 512, 0.0f);
    process(vst, 512, 0.0);
    return 0;
}
