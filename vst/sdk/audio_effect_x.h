#pragma once

// The 2.x extensions: identity texts, capability questions, double-precision processing and the
// rest of the opcode table, each with the answer a host expects from an effect that does not
// take the request up.

#include "vst/sdk/audio_effect.h"

class AudioEffectX : public AudioEffect {
public:
    AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);

    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                         float opt) override;

    // Asks the host for MIDI events when the effect says it takes them.
    void resume() override;

    virtual bool getEffectName(char* name);
    virtual bool getVendorString(char* text);
    virtual bool getProductString(char* text);
    virtual VstInt32 getVendorVersion();
    // 1: yes, -1: no, 0: not known. The host may pass no text at all (null).
    virtual VstInt32 canDo(char* text);
    virtual VstPlugCategory getPlugCategory();
    virtual bool canParameterBeAutomated(VstInt32 index);
    virtual VstInt32 getTailSize();
    virtual bool setProcessPrecision(VstInt32 precision);

    void canDoubleReplacing(bool state = true);
    void isSynth(bool state = true);
};
