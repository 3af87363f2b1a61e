#pragma once

// The base of an effect object: it owns the AEffect that the host sees, routes the host's calls
// to virtual operations and answers every request the effect does not take up with 0. The host
// reaches the object only through the AEffect's function pointers, which lead here.

#include "vst/sdk/aeffect.h"

class AudioEffect {
public:
    AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
    virtual ~AudioEffect();

    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // Every opcode arrives here. Unknown opcodes answer 0; effClose deletes the object.
    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt);

    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}

    // The accumulating call of older hosts: adds the effect's output to what the outputs hold.
    // An effect that does not take it up leaves the buffers as they are.
    virtual void process(float** inputs, float** outputs, VstInt32 sampleFrames);
    virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) = 0;
    virtual void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames);

    virtual void setParameter(VstInt32 index, float value);
    virtual float getParameter(VstInt32 index);

    virtual void setProgram(VstInt32 program);
    virtual VstInt32 getProgram();
    virtual void setProgramName(char* name);
    virtual void getProgramName(char* name);
    virtual void getParameterLabel(VstInt32 index, char* label);
    virtual void getParameterDisplay(VstInt32 index, char* text);
    virtual void getParameterName(VstInt32 index, char* text);
    // The state as one block of bytes the object keeps; returns its size, 0 for none.
    virtual VstInt32 getChunk(void** data, bool isPreset);
    virtual VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset);

    virtual void setSampleRate(float sampleRate);
    virtual void setBlockSize(VstInt32 blockSize);
    float getSampleRate() const { return sampleRate; }
    VstInt32 getBlockSize() const { return blockSize; }

    AEffect* getAeffect() { return &cEffect; }
    audioMasterCallback getAudioMaster() const { return audioMaster; }

    void setUniqueID(VstInt32 uniqueID);
    void setNumInputs(VstInt32 inputs);
    void setNumOutputs(VstInt32 outputs);
    void setInitialDelay(VstInt32 delay);
    void canProcessReplacing(bool state = true);
    void programsAreChunks(bool state = true);

protected:
    // Sets or clears one bit of the AEffect's flags.
    void setFlag(VstInt32 flag, bool state);

    audioMasterCallback audioMaster;
    AEffect cEffect;
    float sampleRate = 44100.0f;
    VstInt32 blockSize = 1024;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 curProgram = 0;
};

// Defined by the plug-in: creates its effect object, or returns null.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster);
