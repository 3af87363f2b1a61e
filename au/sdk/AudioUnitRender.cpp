/*
 * Packs a render call into a component request block and sends it through the unit's entry
 * routine, whose result becomes the status.
 */
#include <cstring>

#include "au/sdk/AUComponent.h"

OSStatus AudioUnitRender(AudioUnit unit, AudioUnitRenderActionFlags* ioActionFlags,
                         const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber,
                         UInt32 inNumberFrames, AudioBufferList* ioData) {
    // A request block with room for the instance and five argument slots.
    constexpr std::size_t kCount = 5;
    struct {
        ComponentParameters head;
        long more[kCount];
    } request{};
    request.head.what = kAudioUnitRenderSelect;
    // Counts the arguments alone, without the instance slot: 5 * 8 = 40 bytes on LP64.
    request.head.paramSize = static_cast<UInt8>(kCount * sizeof(long));
    long* slots = ComponentParameterSlots(&request.head);
    const long values[kCount] = {reinterpret_cast<long>(ioActionFlags),
                                 reinterpret_cast<long>(inTimeStamp),
                                 static_cast<long>(inOutputBusNumber),
                                 static_cast<long>(inNumberFrames), reinterpret_cast<long>(ioData)};
    // The first argument, ioActionFlags, lands in slot 1 on LP64 and in slot 4 (5 - 1 - 0) on
    // 32-bit builds.
    for (std::size_t i = 0; i < kCount; ++i) slots[ComponentParameterSlot(i, kCount)] = values[i];
#if defined(__LP64__) || defined(_LP64)
    slots[0] = reinterpret_cast<long>(unit);
#endif
    return CallComponentDispatch(unit, &request.head);
}
