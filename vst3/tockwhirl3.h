#pragma once

// The click as a VST 3 host sees it: one object that is at once the component, its audio
// processor and its edit controller. Stereo in (read only while bypassed) and stereo out, the
// five normalised clock parameters and the two switches, Follow host and Bypass, the saved state
// of saved_state.h (the VST 2 effect's 20-byte chunk, then the switches), and a process call
// that plays the engine, free or on the host's transport, splitting the block wherever the
// host's parameter queues change a value.

#include <array>
#include <atomic>

#include "audio_processor.h"
#include "component.h"
#include "edit_controller.h"
#include "engine/clock_state.h"
#include "engine/follow_clock.h"
#include "engine/host_time.h"
#include "engine/normalised_parameters.h"
#include "engine/parameter_texts.h"

namespace tw3::vst3 {

// The input a bypassed slice passes on: the main input's two channels where the host gives them,
// none (silence) for a channel it does not.
template <typename Sample>
struct InputChannels {
    const Sample* channels[2];
};

class Tockwhirl3 final : public Steinberg::Vst::IComponent,
                         public Steinberg::Vst::IAudioProcessor,
                         public Steinberg::Vst::IProcessContextRequirements,
                         public Steinberg::Vst::IEditController {
public:
    Tockwhirl3();
    Tockwhirl3(const Tockwhirl3&) = delete;
    Tockwhirl3& operator=(const Tockwhirl3&) = delete;

    using tresult = Steinberg::tresult;
    using int32 = Steinberg::int32;
    using uint32 = Steinberg::uint32;
    using TBool = Steinberg::TBool;
    using ParamID = Steinberg::Vst::ParamID;
    using ParamValue = Steinberg::Vst::ParamValue;

    // FUnknown
    tresult PLUGIN_API queryInterface(const Steinberg::TUID interfaceId,
                                      void** obj) override;  // [any thread]
    uint32 PLUGIN_API addRef() override;                     // [any thread]
    uint32 PLUGIN_API release() override;                    // [any thread]

    // IPluginBase, shared by the component and the controller
    tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;  // [main thread]
    tresult PLUGIN_API terminate() override;                               // [main thread]

    // IComponent
    tresult PLUGIN_API getControllerClassId(Steinberg::TUID classId) override;  // [main thread]
    tresult PLUGIN_API setIoMode(Steinberg::Vst::IoMode mode) override;         // [main thread]
    int32 PLUGIN_API getBusCount(Steinberg::Vst::MediaType type,
                                 Steinberg::Vst::BusDirection dir) override;  // [main thread]
    tresult PLUGIN_API getBusInfo(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                  int32 index,
                                  Steinberg::Vst::BusInfo& bus) override;  // [main thread]
    tresult PLUGIN_API
    getRoutingInfo(Steinberg::Vst::RoutingInfo& inInfo,
                   Steinberg::Vst::RoutingInfo& outInfo) override;  // [main thread]
    tresult PLUGIN_API activateBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                   int32 index, TBool state) override;  // [main thread]
    tresult PLUGIN_API setActive(TBool state) override;                 // [main thread]
    // The component's and the controller's state are the same bytes.
    tresult PLUGIN_API setState(Steinberg::IBStream* state) override;  // [main thread]
    tresult PLUGIN_API getState(Steinberg::IBStream* state) override;  // [main thread]

    // IAudioProcessor
    tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, int32 numIns,
                                          Steinberg::Vst::SpeakerArrangement* outputs,
                                          int32 numOuts) override;  // [main thread]
    tresult PLUGIN_API
    getBusArrangement(Steinberg::Vst::BusDirection dir, int32 index,
                      Steinberg::Vst::SpeakerArrangement& arr) override;         // [main thread]
    tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) override;  // [main thread]
    uint32 PLUGIN_API getLatencySamples() override;                              // [main thread]
    tresult PLUGIN_API
    setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;           // [main thread]
    tresult PLUGIN_API setProcessing(TBool state) override;                  // [audio thread]
    tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;  // [audio thread]
    uint32 PLUGIN_API getTailSamples() override;                             // [main thread]

    // IProcessContextRequirements
    uint32 PLUGIN_API getProcessContextRequirements() override;  // [main thread]

    // IEditController
    tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;  // [main thread]
    int32 PLUGIN_API getParameterCount() override;                              // [any thread]
    tresult PLUGIN_API
    getParameterInfo(int32 paramIndex,
                     Steinberg::Vst::ParameterInfo& info) override;  // [any thread]
    tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                             Steinberg::String128 string) override;  // [any thread]
    tresult PLUGIN_API getParamValueByString(ParamID id, Steinberg::TChar* string,
                                             ParamValue& valueNormalized) override;  // [any thread]
    ParamValue PLUGIN_API
    normalizedParamToPlain(ParamID id,
                           ParamValue valueNormalized) override;  // [any thread]
    ParamValue PLUGIN_API plainParamToNormalized(ParamID id,
                                                 ParamValue plainValue) override;  // [any thread]
    ParamValue PLUGIN_API getParamNormalized(ParamID id) override;                 // [any thread]
    tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override;  // [any thread]
    tresult PLUGIN_API
    setComponentHandler(Steinberg::Vst::IComponentHandler* handler) override;  // [main thread]
    Steinberg::IPlugView* PLUGIN_API
    createView(Steinberg::FIDString name) override;  // [main thread]

private:
    ~Tockwhirl3() = default;  // only the last release deletes it

    // One value per host parameter ID (engine/parameter_texts.h).
    using HostValues = std::array<float, kHostParameterCount>;

    // Renders frames [start, start + frames) of the block at the given values.
    // `time` is the host's transport at the block's first frame, null where it gives none; a
    // slice that follows it and begins later runs on from the anchor the block's start gave.
    // `inputBus` (the main input, or null) is read only by a bypassed slice.
    template <typename Sample>
    void renderSlice(Sample** channels, Steinberg::Vst::AudioBusBuffers* inputBus, int32 start,
                     int32 frames, const HostValues& values, const HostTime* time);
    template <typename Sample>
    void processBlock(Steinberg::Vst::ProcessData& data, Sample** channels,
                      Steinberg::Vst::AudioBusBuffers* inputBus);

    std::atomic<uint32> references{1};
    // Written by the host on any thread, by process() from its queues, and by a state load that
    // Ardour makes while process() runs. Each value stands alone: relaxed order suffices.
    std::array<std::atomic<float>, kHostParameterCount> values;
    ClockState clock{};
    // The engine as the last activation left it, to start afresh from when bypass goes off: the
    // audio thread cannot draw new seeds (the C library's generator takes a lock).
    ClockState activated{};
    FollowClock follow{};   // [audio thread], reset with the engine
    bool bypassed = false;  // the last slice passed the input on; [audio thread]
    double sampleRate = 44100.0;
};

}  // namespace tw3::vst3
