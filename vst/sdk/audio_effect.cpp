/*
 * Connects the C function pointers in an AEffect to a C++ effect object. The constructor fills the
 * record and stores the object's address in it; the callbacks read that address back and call
 * virtual methods, so a derived class's overrides are what the host reaches. Requests by opcode go
 * through dispatcher, while audio and parameter calls have pointers of their own. The default
 * methods let an effect override just what it supports. After effClose both the object and the
 * record inside it are gone.
 */
#include "vst/sdk/audio_effect.h"

#include <cstring>

#include "vst/sdk/vst_strings.h"

namespace {

// The host's calls through the AEffect, passed on to the object behind it.
AudioEffect* effectOf(AEffect* effect) noexcept {
    // The constructor stores an AudioEffect pointer as void*, so the cast back must name that same
    // type; a derived type here could give a wrong address.
    return effect != nullptr ? static_cast<AudioEffect*>(effect->object) : nullptr;
}

VstIntPtr VSTCALLBACK dispatchEffect(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                     VstIntPtr value, void* ptr, float opt) noexcept {
    // noexcept on these callbacks means that an exception from an override ends the process
    // instead of unwinding into the host's frames.
    AudioEffect* object = effectOf(effect);
    return object != nullptr ? object->dispatcher(opcode, index, value, ptr, opt) : 0;
}

void VSTCALLBACK processEffect(AEffect* effect, float** inputs, float** outputs,
                               VstInt32 sampleFrames) noexcept {
    // The audio callbacks go straight to the object, so they need a non-null effect whose object
    // is still alive.
    static_cast<AudioEffect*>(effect->object)->process(inputs, outputs, sampleFrames);
}

void VSTCALLBACK processReplacingEffect(AEffect* effect, float** inputs, float** outputs,
                                        VstInt32 sampleFrames) noexcept {
    static_cast<AudioEffect*>(effect->object)->processReplacing(inputs, outputs, sampleFrames);
}

void VSTCALLBACK processDoubleReplacingEffect(AEffect* effect, double** inputs, double** outputs,
                                              VstInt32 sampleFrames) noexcept {
    static_cast<AudioEffect*>(effect->object)
        ->processDoubleReplacing(inputs, outputs, sampleFrames);
}

void VSTCALLBACK setParameterEffect(AEffect* effect, VstInt32 index, float value) noexcept {
    AudioEffect* object = effectOf(effect);
    if (object != nullptr) object->setParameter(index, value);
}

float VSTCALLBACK getParameterEffect(AEffect* effect, VstInt32 index) noexcept {
    AudioEffect* object = effectOf(effect);
    return object != nullptr ? object->getParameter(index) : 0.0f;
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback host, VstInt32 programs, VstInt32 params)
    : audioMaster(host), numPrograms(programs), numParams(params) {
    // Must come before the assignments below. It leaves the fields not set here, such as
    // initialDelay, user and future, at zero.
    std::memset(&cEffect, 0, sizeof(cEffect));
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = &dispatchEffect;
    cEffect.process = &processEffect;
    cEffect.setParameter = &setParameterEffect;
    cEffect.getParameter = &getParameterEffect;
    cEffect.numPrograms = programs;
    cEffect.numParams = params;
    // One input and two outputs are just starting values; a derived constructor changes them
    // through setNumInputs and setNumOutputs.
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    // The double-precision pointer is filled in below, but its flag stays clear until
    // canDoubleReplacing sets it.
    cEffect.flags = effFlagsCanReplacing;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.uniqueID = vstFourCharCode('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = &processReplacingEffect;
    cEffect.processDoubleReplacing = &processDoubleReplacingEffect;
}

AudioEffect::~AudioEffect() = default;

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt) {
    auto* text = static_cast<char*>(ptr);
    switch (opcode) {
        case effOpen: open(); return 0;
        case effClose:
            close();
            // Needs an object created with new. The virtual destructor runs the derived one too,
            // and nothing on the way back to the host may touch a member, so the answer is a
            // constant.
            delete this;
            return 1;
        case effSetProgram:
            // The range is checked on the pointer-sized value before narrowing: on a 64-bit target
            // 4294967296 would otherwise turn into program 0. With no programs, each request is
            // ignored.
            if (value >= 0 && value < numPrograms) setProgram(static_cast<VstInt32>(value));
            return 0;
        case effGetProgram: return getProgram();
        // A host that passes no buffer gets nothing written and nothing read.
        case effSetProgramName:
            if (text != nullptr) setProgramName(text);
            return 0;
        case effGetProgramName:
            if (text != nullptr) getProgramName(text);
            return 0;
        case effGetParamLabel:
            if (text != nullptr) getParameterLabel(index, text);
            return 0;
        case effGetParamDisplay:
            if (text != nullptr) getParameterDisplay(index, text);
            return 0;
        case effGetParamName:
            if (text != nullptr) getParameterName(index, text);
            return 0;
        case effSetSampleRate: setSampleRate(opt); return 0;
        case effSetBlockSize: setBlockSize(static_cast<VstInt32>(value)); return 0;
        case effMainsChanged:
            if (value != 0) {
                resume();
            } else {
                suspend();
            }
            return 0;
        case effIdentify: return vstFourCharCode('N', 'v', 'E', 'f');
        case effGetChunk:
            if (ptr == nullptr) return 0;
            // Index 0 asks for the whole bank and passes false; another index asks for a single
            // program and passes true.
            return getChunk(static_cast<void**>(ptr), index != 0);
        // Unlike effGetChunk, a null ptr is passed on, so an override has to check both the
        // pointer and the size before reading.
        case effSetChunk: return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
        default: return 0;
    }
}

void AudioEffect::process(float**, float**, VstInt32) {}
void AudioEffect::processDoubleReplacing(double**, double**, VstInt32) {}

void AudioEffect::setParameter(VstInt32, float) {}
float AudioEffect::getParameter(VstInt32) { return 0.0f; }

void AudioEffect::setProgram(VstInt32 program) { curProgram = program; }
VstInt32 AudioEffect::getProgram() { return curProgram; }
void AudioEffect::setProgramName(char*) {}
// vst_strncpy also writes position maxLen, so the host's buffer must hold 25 bytes here and 9 for
// the parameter texts below.
void AudioEffect::getProgramName(char* name) { vst_strncpy(name, "", kVstMaxProgNameLen); }
void AudioEffect::getParameterLabel(VstInt32, char* label) {
    vst_strncpy(label, "", kVstMaxParamStrLen);
}
void AudioEffect::getParameterDisplay(VstInt32, char* text) {
    vst_strncpy(text, "", kVstMaxParamStrLen);
}
void AudioEffect::getParameterName(VstInt32, char* text) {
    vst_strncpy(text, "", kVstMaxParamStrLen);
}
// Size 0 tells the host there is no state; the data pointer is left unwritten.
VstInt32 AudioEffect::getChunk(void**, bool) { return 0; }
VstInt32 AudioEffect::setChunk(void*, VstInt32, bool) { return 0; }

void AudioEffect::setSampleRate(float rate) { sampleRate = rate; }
void AudioEffect::setBlockSize(VstInt32 size) { blockSize = size; }

void AudioEffect::setUniqueID(VstInt32 uniqueID) { cEffect.uniqueID = uniqueID; }
void AudioEffect::setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }
void AudioEffect::setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }
void AudioEffect::setInitialDelay(VstInt32 delay) { cEffect.initialDelay = delay; }
void AudioEffect::canProcessReplacing(bool state) { setFlag(effFlagsCanReplacing, state); }
void AudioEffect::programsAreChunks(bool state) { setFlag(effFlagsProgramChunks, state); }

void AudioEffect::setFlag(VstInt32 flag, bool state) {
    if (state) {
        // Other bits stay as they are: with flags at 16, setting 32 gives 48, and clearing 32
        // brings back 16.
        cEffect.flags |= flag;
    } else {
        cEffect.flags &= ~flag;
    }
}
