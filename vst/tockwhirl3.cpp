/*
 * Connects a VST 2.4 host to the click engine. Values from the host, single or as a chunk, land
 * unchecked in five atomics; each process call takes them once, turns them into a block plan and
 * renders from that plan. All three process calls advance the same clock state, so a host may
 * switch between them without restarting the track. Readers split in two: getParameter and
 * getChunk return the stored values as they are, while label and display first make them usable.
 */
#include "vst/tockwhirl3.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

#include "engine/clock_limits.h"
#include "engine/normalised_display.h"
#include "engine/output_dither.h"
#include "engine/state_chunk.h"
#include "vst/sdk/vst_strings.h"

namespace tw3::vst {
namespace {

static_assert(std::atomic<float>::is_always_lock_free, "parameter values must not take a lock");
static_assert(kParameterTextLength == kVstMaxParamStrLen,
              "displays and labels fill a host's buffer");

constexpr VstInt32 kNumPrograms = 0;

// The accumulating call renders into this many frames on the stack at a time, then adds them.
constexpr VstInt32 kAccumulateChunkFrames = 256;

// The order of the tests matters: the array pointer is checked before its entries are read. Only
// the first two channels count, as nothing else is written.
template <typename Sample>
bool canWrite(Sample** outputs, VstInt32 sampleFrames) {
    return sampleFrames > 0 && outputs != nullptr && outputs[0] != nullptr && outputs[1] != nullptr;
}

}  // namespace

Tockwhirl3::Tockwhirl3(audioMasterCallback host)
    : AudioEffectX(host, kNumPrograms, static_cast<VstInt32>(kParameterCount)) {
    store(normalisedInitials());
    resetClockState(clockState);
    canDoStrings.insert("plugAsChannelInsert");
    canDoStrings.insert("plugAsSend");
    canDoStrings.insert("x2in2out");
    setNumInputs(2);
    setNumOutputs(2);
    // The VST 3 class ID embeds these same four letters, so the two have to change together or not
    // at all.
    setUniqueID(vstFourCharCode('t', 'w', 'h', '3'));
    canProcessReplacing(true);
    canDoubleReplacing(true);
    // Tells the host to save and restore through getChunk and setChunk instead of parameter by
    // parameter.
    programsAreChunks(true);
    vst_strncpy(programName, "Default", kVstMaxProgNameLen);
}

Tockwhirl3::~Tockwhirl3() = default;

std::atomic<float>& Tockwhirl3::valueOf(ParameterId id) {
    // as_const picks the const overload; without it this function would call itself forever.
    // Casting const away again is valid because this overload only runs on a non-const object.
    return const_cast<std::atomic<float>&>(std::as_const(*this).valueOf(id));
}

// The one place that ties an ID to its field. A new ParameterId needs its own case here, since
// running past the switch is undefined behaviour.
const std::atomic<float>& Tockwhirl3::valueOf(ParameterId id) const {
    switch (id) {
        case ParameterId::tempo: return A;
        case ParameterId::count: return B;
        case ParameterId::tuple: return C;
        case ParameterId::triplet: return D;
        case ParameterId::flavor: return E;
    }
    // Every ParameterId returns above; no other value can be made from a host's index.
    __builtin_unreachable();
}

// Five separate loads, not one atomic snapshot: while setChunk is storing on another thread, a
// block may see some new values and some old ones, and the next block picks up the rest.
NormalisedValues Tockwhirl3::storedValues() const {
    NormalisedValues values{};
    for (const ParameterId id : kParameterIds) {
        values[indexOf(id)] = valueOf(id).load(std::memory_order_relaxed);
    }
    return values;
}

void Tockwhirl3::store(const NormalisedValues& values) {
    for (const ParameterId id : kParameterIds) {
        valueOf(id).store(values[indexOf(id)], std::memory_order_relaxed);
    }
}

float Tockwhirl3::usableValue(ParameterId id) const {
    return usableNormalised(id, valueOf(id).load(std::memory_order_relaxed));
}

// The settings and the sample rate are both made usable here, so neither the stored values nor the
// host's rate need checking when they arrive. It has to run before renderClockBlock, which works
// from the plan and the same clock state.
BlockPlan Tockwhirl3::planNextBlock() {
    const ClockSettings settings = clockSettingsFromNormalised(storedValues());
    const double rate = usableSampleRate(static_cast<double>(getSampleRate()));
    return planBlock(clockState, settings, rate);
}

template <typename Sample>
void Tockwhirl3::replace(Sample** outputs, VstInt32 sampleFrames) {
    // Planning comes before the output check so that a call with no frames or no buffers still
    // updates the clock state; only the rendering is skipped.
    const BlockPlan plan = planNextBlock();
    if (!canWrite(outputs, sampleFrames)) return;
    renderClockBlock(clockState, plan, outputs[0], outputs[1], static_cast<uint32_t>(sampleFrames));
}

void Tockwhirl3::process(float**, float** outputs, VstInt32 sampleFrames) {
    // A host that mixes into its buffers keeps what they hold: the click is rendered in stack
    // chunks of one plan, so the track runs on exactly as the replacing call would play it.
    const BlockPlan plan = planNextBlock();
    if (!canWrite(outputs, sampleFrames)) return;
    float left[kAccumulateChunkFrames];
    float right[kAccumulateChunkFrames];
    for (VstInt32 done = 0; done < sampleFrames;) {
        // The last chunk takes what is left: 600 frames are rendered as 256, 256 and 88.
        const VstInt32 frames = std::min(kAccumulateChunkFrames, sampleFrames - done);
        // The clock state carries the position from one chunk to the next. Planning again inside
        // the loop could let a parameter change take effect in the middle of a block.
        renderClockBlock(clockState, plan, left, right, static_cast<uint32_t>(frames));
        float* const outLeft = outputs[0] + done;
        float* const outRight = outputs[1] + done;
        for (VstInt32 i = 0; i < frames; ++i) {
            outLeft[i] += left[i];
            outRight[i] += right[i];
        }
        done += frames;
    }
}

void Tockwhirl3::processReplacing(float**, float** outputs, VstInt32 sampleFrames) {
    replace(outputs, sampleFrames);
}

void Tockwhirl3::processDoubleReplacing(double**, double** outputs, VstInt32 sampleFrames) {
    replace(outputs, sampleFrames);
}

void Tockwhirl3::setParameter(VstInt32 index, float value) {
    if (const std::optional<ParameterId> id = parameterAt(index)) {
        // Stored without clamping, so getParameter gives the host back exactly what it set. An
        // index that names no parameter is ignored.
        valueOf(*id).store(value, std::memory_order_relaxed);
    }
}

float Tockwhirl3::getParameter(VstInt32 index) {
    const std::optional<ParameterId> id = parameterAt(index);
    return id ? valueOf(*id).load(std::memory_order_relaxed) : 0.0f;
}

void Tockwhirl3::setProgramName(char* name) { vst_strncpy(programName, name, kVstMaxProgNameLen); }

void Tockwhirl3::getProgramName(char* name) { vst_strncpy(name, programName, kVstMaxProgNameLen); }

void Tockwhirl3::getParameterName(VstInt32 index, char* text) {
    const std::optional<ParameterId> id = parameterAt(index);
    if (!id) return;
    // Only a pointer is passed on, so the declared names must be zero-terminated even though they
    // are string views.
    vst_strncpy(text, declarationOf(*id).name.data(), kVstMaxParamStrLen);
}

void Tockwhirl3::getParameterLabel(VstInt32 index, char* label) {
    const std::optional<ParameterId> id = parameterAt(index);
    if (!id) return;
    // The label can depend on the value, which is why the current one is looked up first. The
    // temporary text lives until the copy is done.
    vst_strncpy(label, labelOf(*id, usableValue(*id)).c_str(), kVstMaxParamStrLen);
}

void Tockwhirl3::getParameterDisplay(VstInt32 index, char* text) {
    const std::optional<ParameterId> id = parameterAt(index);
    if (!id) return;
    vst_strncpy(text, displayTextOf(*id, usableValue(*id)).c_str(), kVstMaxParamStrLen);
}

// The buffer is allocated once and reused, so the pointer given to the host lasts as long as the
// effect, but the next call overwrites its contents. A preset and a bank get the same bytes.
// Without a data pointer or memory the result is 0 and nothing is handed out.
VstInt32 Tockwhirl3::getChunk(void** data, bool) {
    if (data == nullptr) return 0;
    if (!chunkData) {
        chunkData.reset(new (std::nothrow) unsigned char[kChunkSize]);
        if (!chunkData) return 0;
    }
    writeStateChunk(storedValues(), chunkData.get());
    *data = chunkData.get();
    return kChunkSize;
}

VstInt32 Tockwhirl3::setChunk(void* data, VstInt32 byteSize, bool) {
    // A chunk too short to hold five values is not ours: leave everything as it is.
    if (data == nullptr || byteSize < kChunkSize) return 0;
    store(readStateChunk(static_cast<const unsigned char*>(data)));
    return 0;
}

bool Tockwhirl3::getEffectName(char* name) {
    vst_strncpy(name, "Tockwhirl3", kVstMaxEffectNameLen);
    return true;
}

bool Tockwhirl3::getVendorString(char* text) {
    vst_strncpy(text, "larkwisper", kVstMaxVendorStrLen);
    return true;
}

bool Tockwhirl3::getProductString(char* text) {
    vst_strncpy(text, "larkwisper Tockwhirl3", kVstMaxProductStrLen);
    return true;
}

VstInt32 Tockwhirl3::getVendorVersion() { return 1000; }

VstInt32 Tockwhirl3::canDo(char* text) {
    if (text == nullptr) return -1;
    // An exact, case-sensitive match. The set's transparent comparison lets the string view be
    // looked up without building a std::string. In VST 2 terms 1 means yes and -1 means no.
    return canDoStrings.find(std::string_view(text)) != canDoStrings.end() ? 1 : -1;
}

VstPlugCategory Tockwhirl3::getPlugCategory() { return kPlugCategEffect; }

}  // namespace tw3::vst
