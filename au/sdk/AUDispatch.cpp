// The Audio Unit requests as they arrive through the Component Manager: each selector's
// arguments are read from the request block and handed to the unit.
#include "au/sdk/AUBase.h"

namespace {

// The arguments of one request, read in their written order.
class Arguments {
public:
    Arguments(ComponentParameters* params, std::size_t count) : mParams(params), mCount(count) {}
    bool Complete() const { return mParams->paramSize >= mCount * sizeof(long); }
    template <typename T>
    T At(std::size_t index) const {
        return ComponentParameterAt<T>(mParams, index, mCount);
    }

private:
    ComponentParameters* mParams;
    std::size_t mCount;
};

std::size_t ArgumentCount(SInt16 selector) {
    switch (selector) {
        case kAudioUnitGetPropertyInfoSelect:
        case kAudioUnitGetPropertySelect:
        case kAudioUnitSetPropertySelect:
        case kAudioUnitSetParameterSelect:
        case kAudioUnitRenderSelect: return 5;
        case kAudioUnitGetParameterSelect: return 4;
        case kAudioUnitResetSelect:
        case kAudioUnitScheduleParametersSelect: return 2;
        case kComponentCanDoSelect: return 1;
        default: return 0;
    }
}

bool CanDo(SInt16 selector) {
    switch (selector) {
        case kComponentOpenSelect:
        case kComponentCloseSelect:
        case kComponentCanDoSelect:
        case kComponentVersionSelect:
        case kAudioUnitInitializeSelect:
        case kAudioUnitUninitializeSelect:
        case kAudioUnitGetPropertyInfoSelect:
        case kAudioUnitGetPropertySelect:
        case kAudioUnitSetPropertySelect:
        case kAudioUnitGetParameterSelect:
        case kAudioUnitSetParameterSelect:
        case kAudioUnitResetSelect:
        case kAudioUnitRenderSelect:
        case kAudioUnitScheduleParametersSelect: return true;
        default: return false;
    }
}

}  // namespace

ComponentResult AUBase::ComponentEntryDispatch(ComponentParameters* params, AUBase* This) {
    const Arguments args(params, ArgumentCount(params->what));
    if (!args.Complete()) return paramErr;

    switch (params->what) {
        case kComponentCanDoSelect: return CanDo(args.At<SInt16>(0)) ? 1 : 0;

        case kAudioUnitInitializeSelect: return This->DoInitialize();

        case kAudioUnitUninitializeSelect: This->DoCleanup(); return noErr;

        case kAudioUnitGetPropertyInfoSelect: {
            UInt32 size = 0;
            bool writable = false;
            const OSStatus result = This->DispatchGetPropertyInfo(
                args.At<AudioUnitPropertyID>(0), args.At<AudioUnitScope>(1),
                args.At<AudioUnitElement>(2), size, writable);
            if (result != noErr) return result;
            if (auto* outSize = args.At<UInt32*>(3)) *outSize = size;
            if (auto* outWritable = args.At<Boolean*>(4)) *outWritable = writable;
            return noErr;
        }

        case kAudioUnitGetPropertySelect: {
            const auto id = args.At<AudioUnitPropertyID>(0);
            const auto scope = args.At<AudioUnitScope>(1);
            const auto element = args.At<AudioUnitElement>(2);
            void* outData = args.At<void*>(3);
            auto* ioSize = args.At<UInt32*>(4);
            if (ioSize == nullptr) return paramErr;
            UInt32 size = 0;
            bool writable = false;
            const OSStatus known =
                This->DispatchGetPropertyInfo(id, scope, element, size, writable);
            if (known != noErr) return known;
            if (outData == nullptr) {
                *ioSize = size;
                return noErr;
            }
            if (*ioSize < size) return paramErr;
            const OSStatus result = This->DispatchGetProperty(id, scope, element, outData);
            if (result == noErr) *ioSize = size;
            return result;
        }

        case kAudioUnitSetPropertySelect: {
            const void* inData = args.At<const void*>(3);
            if (inData == nullptr) return kAudioUnitErr_InvalidPropertyValue;
            return This->DispatchSetProperty(
                args.At<AudioUnitPropertyID>(0), args.At<AudioUnitScope>(1),
                args.At<AudioUnitElement>(2), inData, args.At<UInt32>(4));
        }

        case kAudioUnitGetParameterSelect: {
            auto* outValue = args.At<AudioUnitParameterValue*>(3);
            if (outValue == nullptr) return paramErr;
            return This->GetParameter(args.At<AudioUnitParameterID>(0), args.At<AudioUnitScope>(1),
                                      args.At<AudioUnitElement>(2), *outValue);
        }

        case kAudioUnitSetParameterSelect:
            return This->SetParameter(args.At<AudioUnitParameterID>(0), args.At<AudioUnitScope>(1),
                                      args.At<AudioUnitElement>(2),
                                      args.At<AudioUnitParameterValue>(3), args.At<UInt32>(4));

        case kAudioUnitScheduleParametersSelect:
            return This->ScheduleParameter(args.At<const AudioUnitParameterEvent*>(0),
                                           args.At<UInt32>(1));

        case kAudioUnitResetSelect:
            return This->DoReset(args.At<AudioUnitScope>(0), args.At<AudioUnitElement>(1));

        case kAudioUnitRenderSelect: {
            auto* flags = args.At<AudioUnitRenderActionFlags*>(0);
            const auto* timeStamp = args.At<const AudioTimeStamp*>(1);
            auto* ioData = args.At<AudioBufferList*>(4);
            if (flags == nullptr || timeStamp == nullptr || ioData == nullptr) return paramErr;
            return This->DoRender(*flags, *timeStamp, args.At<UInt32>(2), args.At<UInt32>(3),
                                  *ioData);
        }

        default: return ComponentBase::ComponentEntryDispatch(params, This);
    }
}
