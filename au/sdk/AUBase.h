#pragma once

// The Audio Unit base: scopes and elements, the host's requests routed to virtual operations,
// the standard properties, the render frame around the unit's processing, scheduled parameter
// changes and the class-info state.
#include <AudioToolbox/AudioUnit.h>
#include <CoreFoundation/CoreFoundation.h>

#include <array>
#include <cstddef>
#include <mutex>

#include "AUCallbackList.h"
#include "AUScopeElement.h"
#include "ComponentBase.h"

class AUBase : public ComponentBase {
public:
    // Sizes before a host says otherwise: the largest slice, and how many scheduled parameter
    // events one render can carry (fixed so that scheduling never allocates).
    static constexpr UInt32 kDefaultMaxFramesPerSlice = 1156;
    static constexpr UInt32 kMaxScheduledParameterEvents = 64;
    // The largest slice a host may ask for: byte counts of a slice stay within 32 bits.
    static constexpr UInt32 kLargestMaxFramesPerSlice = 1u << 24;
    // Registrations a host may hold at once, fixed so that the render path walks them without
    // allocating or locking; one more is refused with kAudio_MemFullError.
    static constexpr std::size_t kMaxPropertyListeners = 64;
    static constexpr std::size_t kMaxRenderNotifications = 16;

    AUBase(AudioComponentInstance instance, UInt32 numInputElements, UInt32 numOutputElements);
    ~AUBase() override;

    // [main thread]
    void PostConstructor() override { CreateElements(); }
    // [main thread]
    void PreDestructor() override { DoCleanup(); }

    // Builds the scopes' elements once; later calls change nothing.
    virtual void CreateElements();

    // [main thread]
    virtual OSStatus Initialize() { return noErr; }
    // [main thread]
    virtual void Cleanup() {}
    // [main thread]
    virtual OSStatus Reset(AudioUnitScope inScope, AudioUnitElement inElement);

    // [main thread]
    virtual OSStatus GetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                     AudioUnitElement inElement, UInt32& outDataSize,
                                     bool& outWritable);
    // [main thread]
    virtual OSStatus GetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                 AudioUnitElement inElement, void* outData);
    // [main thread]
    virtual OSStatus SetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                 AudioUnitElement inElement, const void* inData, UInt32 inDataSize);

    // [main thread]
    virtual OSStatus GetParameterInfo(AudioUnitScope inScope, AudioUnitParameterID inParameterID,
                                      AudioUnitParameterInfo& outParameterInfo);
    // [main thread]
    virtual OSStatus GetParameterValueStrings(AudioUnitScope inScope,
                                              AudioUnitParameterID inParameterID,
                                              CFArrayRef* outStrings);
    // [any thread] Plain loads and stores of the element's values.
    virtual OSStatus GetParameter(AudioUnitParameterID inID, AudioUnitScope inScope,
                                  AudioUnitElement inElement, AudioUnitParameterValue& outValue);
    // [any thread]
    virtual OSStatus SetParameter(AudioUnitParameterID inID, AudioUnitScope inScope,
                                  AudioUnitElement inElement, AudioUnitParameterValue inValue,
                                  UInt32 inBufferOffsetInFrames);

    // [main thread]
    virtual OSStatus SaveState(CFPropertyListRef* outData);
    // [main thread]
    virtual OSStatus RestoreState(CFPropertyListRef inData);

    // [main thread]
    virtual Float64 GetLatency() { return 0.0; }
    // [main thread]
    virtual Float64 GetTailTime() { return 0.0; }
    // [main thread]
    virtual bool SupportsTail() { return false; }
    // [main thread]
    virtual UInt32 SupportedNumChannels(const AUChannelInfo** outInfo);

    // [main thread] Whether the unit takes the host's musical-time callbacks (the HostCallbacks
    // property); a unit that does not refuses the property as unknown.
    virtual bool UsesHostCallbacks() const { return false; }

    // [main thread]
    virtual bool StreamFormatWritable(AudioUnitScope scope, AudioUnitElement element) = 0;
    // [main thread]
    virtual bool ValidFormat(AudioUnitScope inScope, AudioUnitElement inElement,
                             const AudioStreamBasicDescription& inNewFormat);

    // [audio thread]
    // Produces output bus 0 for `inNumberFrames`; the frame checks and buffers are done.
    virtual OSStatus Render(AudioUnitRenderActionFlags& ioActionFlags,
                            const AudioTimeStamp& inTimeStamp, UInt32 inNumberFrames) = 0;
    // [audio thread]
    // One slice of a render split by scheduled parameter changes.
    virtual OSStatus ProcessScheduledSlice(void* inUserData, UInt32 inStartFrameInBuffer,
                                           UInt32 inSliceFramesToProcess,
                                           UInt32 inTotalBufferFrames);

    // What the host's requests reach.
    OSStatus DoInitialize();
    void DoCleanup();
    OSStatus DoReset(AudioUnitScope inScope, AudioUnitElement inElement);
    OSStatus DoRender(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                      UInt32 inBusNumber, UInt32 inNumberFrames, AudioBufferList& ioData);
    OSStatus DispatchGetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                     AudioUnitElement inElement, UInt32& outDataSize,
                                     bool& outWritable);
    OSStatus DispatchGetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                 AudioUnitElement inElement, void* outData);
    OSStatus DispatchSetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                 AudioUnitElement inElement, const void* inData, UInt32 inDataSize);
    OSStatus ScheduleParameter(const AudioUnitParameterEvent* inEvents, UInt32 inNumEvents);

    // Property listeners, called on the thread that changed the property. Removing without the
    // user data removes every registration of the procedure for that property.
    OSStatus AddPropertyListener(AudioUnitPropertyID inID, AudioUnitPropertyListenerProc inProc,
                                 void* inProcRefCon);
    OSStatus RemovePropertyListener(AudioUnitPropertyID inID, AudioUnitPropertyListenerProc inProc,
                                    void* inProcRefCon, bool inRefConSpecified);
    // Render notifications, called on the audio thread before (PreRender) and after
    // (PostRender, with PostRenderError after a failure) each render the unit carries out.
    OSStatus SetRenderNotification(AURenderCallback inProc, void* inRefCon);
    OSStatus RemoveRenderNotification(AURenderCallback inProc, void* inRefCon);
    // Tells the property's listeners that its value changed.
    void PropertyChanged(AudioUnitPropertyID inID, AudioUnitScope inScope,
                         AudioUnitElement inElement);

    // The Component Manager route: a request block per call.
    static ComponentResult ComponentEntryDispatch(ComponentParameters* params, AUBase* This);
    // The Audio Component route: the method for a selector the unit answers, null for the rest.
    static AudioComponentMethod Lookup(SInt16 selector);
    // Whether the unit answers a selector, for either route.
    static bool Answers(SInt16 selector);

    bool IsInitialized() const { return mInitialized; }
    UInt32 GetMaxFramesPerSlice() const { return mMaxFramesPerSlice; }
    Float64 GetSampleRate() const { return Output(0)->GetStreamFormat().mSampleRate; }

    AUElement* Globals() const { return mGlobalElement; }
    AUScope* GetScope(AudioUnitScope inScope);
    AUElement* GetElement(AudioUnitScope inScope, AudioUnitElement inElement);
    AUIOElement* GetIOElement(AudioUnitScope inScope, AudioUnitElement inElement);
    AUInputElement* Input(AudioUnitElement inElement) const;
    AUOutputElement* Output(AudioUnitElement inElement) const;
    bool HasInput(AudioUnitElement inElement) const;

protected:
    // The host's callbacks as the host last set them (all null before); for the render only,
    // the one place a unit may call them. A host sets them before it renders, as it connects the
    // input.
    const HostCallbackInfo& GetHostCallbackInfo() const { return mHostCallbackInfo; }

    // Applies the events scheduled for this render at their frames and calls
    // ProcessScheduledSlice once per slice between them.
    OSStatus ProcessForScheduledParams(UInt32 inFramesToProcess, void* inUserData);
    bool HasScheduledParameters() const { return mScheduledEventCount > 0; }

private:
    OSStatus ChangeStreamFormat(AudioUnitScope inScope, AudioUnitElement inElement,
                                const AudioStreamBasicDescription& inNewFormat);
    void ApplyParameterEvent(const AudioUnitParameterEvent& event, UInt32 frame);
    void SetPresetName(CFStringRef name);
    void NotifyRender(AudioUnitRenderActionFlags flags, const AudioTimeStamp& inTimeStamp,
                      UInt32 inBusNumber, UInt32 inNumberFrames, AudioBufferList& ioData) const;

    struct PropertyListener {
        AudioUnitPropertyID mPropertyID;
        AudioUnitPropertyListenerProc mListenerProc;
        void* mListenerRefCon;
    };
    struct RenderNotification {
        AURenderCallback mRenderNotify;
        void* mRenderNotifyRefCon;
    };

    UInt32 mInputElementCount;
    UInt32 mOutputElementCount;
    bool mElementsCreated = false;
    bool mInitialized = false;
    UInt32 mMaxFramesPerSlice = kDefaultMaxFramesPerSlice;
    Float64 mLastRenderedSampleTime;
    UInt32 mLastRenderedFrames = 0;  // how much of that time's output was made
    OSStatus mLastRenderError = noErr;
    AUScope mGlobalScope;
    AUElement* mGlobalElement = nullptr;  // element 0 of the global scope
    AUScope mInputScope;
    AUScope mOutputScope;
    std::array<AudioUnitParameterEvent, kMaxScheduledParameterEvents> mScheduledEvents{};
    UInt32 mScheduledEventCount = 0;
    HostCallbackInfo mHostCallbackInfo{};
    SInt32 mPresetNumber = -1;
    CFStringRef mPresetName;
    std::mutex mRegistrationMutex;  // host threads adding and removing, never the audio thread
    AUCallbackList<PropertyListener, kMaxPropertyListeners> mPropertyListeners;
    AUCallbackList<RenderNotification, kMaxRenderNotifications> mRenderNotifications;
};

// An Audio Unit's factory for the Info.plist route.
template <class Unit>
using AUBaseFactory = ComponentFactory<Unit, &AUBase::Lookup>;
