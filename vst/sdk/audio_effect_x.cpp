/*
 * Handles the opcodes the base class does not know and turns the answers of virtual methods into
 * the numbers a host expects. What it does not recognise goes on to AudioEffect::dispatcher, so
 * opening, closing and programs still work there. The defaults further down decline or report
 * nothing.
 */
#include "vst/sdk/audio_effect_x.h"

#include "vst/sdk/vst_strings.h"

AudioEffectX::AudioEffectX(audioMasterCallback host, VstInt32 programs, VstInt32 params)
    : AudioEffect(host, programs, params) {}

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt) {
    auto* text = static_cast<char*>(ptr);
    switch (opcode) {
        case effCanBeAutomated:
            // The index is checked first, so an override of canParameterBeAutomated sees just 0 to
            // numParams - 1.
            return index >= 0 && index < numParams && canParameterBeAutomated(index) ? 1 : 0;
        case effGetPlugCategory: return getPlugCategory();
        case effGetEffectName: return text != nullptr && getEffectName(text) ? 1 : 0;
        case effGetVendorString: return text != nullptr && getVendorString(text) ? 1 : 0;
        case effGetProductString: return text != nullptr && getProductString(text) ? 1 : 0;
        case effGetVendorVersion: return getVendorVersion();
        case effCanDo: return canDo(text);
        case effGetTailSize: return getTailSize();
        case effGetVstVersion: return kVstVersion;
        case effGetCurrentMidiProgram: return -1;
        case effSetTotalSampleToProcess: return value;
        case effSetProcessPrecision:
            return setProcessPrecision(static_cast<VstInt32>(value)) ? 1 : 0;
        // effClose ends up here and deletes the object, so no member may be used after this call
        // returns.
        default: return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

void AudioEffectX::resume() {
    char midi[] = "receiveVstMidiEvent";
    // canDo is virtual, so the derived effect decides. The answer must be exactly 1, as -1 means
    // no yet would count as true. An override of resume has to call this one to keep the request.
    if (canDo(midi) == 1 && audioMaster != nullptr) {
        audioMaster(&cEffect, audioMasterWantMidi, 0, 1, nullptr, 0.0f);
    }
}

bool AudioEffectX::getEffectName(char*) { return false; }
bool AudioEffectX::getVendorString(char*) { return false; }
bool AudioEffectX::getProductString(char*) { return false; }
VstInt32 AudioEffectX::getVendorVersion() { return 0; }
VstInt32 AudioEffectX::canDo(char*) { return 0; }
VstPlugCategory AudioEffectX::getPlugCategory() {
    return (cEffect.flags & effFlagsIsSynth) != 0 ? kPlugCategSynth : kPlugCategUnknown;
}
bool AudioEffectX::canParameterBeAutomated(VstInt32) { return true; }
VstInt32 AudioEffectX::getTailSize() { return 0; }
bool AudioEffectX::setProcessPrecision(VstInt32) { return false; }

void AudioEffectX::canDoubleReplacing(bool state) { setFlag(effFlagsCanDoubleReplacing, state); }
void AudioEffectX::isSynth(bool state) { setFlag(effFlagsIsSynth, state); }
