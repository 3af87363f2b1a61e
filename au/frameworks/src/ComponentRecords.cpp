// The framework functions a unit calls about its own instance, over the substitute's records.
#include <AudioToolbox/AudioComponent.h>
#include <CoreAudio/CoreAudioTypes.h>
#include <CoreServices/CoreServices.h>
#include <SubstituteHost/ComponentRecords.h>

// Stores the handle in the instance's own record, where GetComponentInstanceStorage reads it back;
// a null instance is ignored.
void SetComponentInstanceStorage(ComponentInstance aComponentInstance, Handle theStorage) {
    if (aComponentInstance != nullptr) aComponentInstance->storage = theStorage;
}

Handle GetComponentInstanceStorage(ComponentInstance aComponentInstance) {
    return aComponentInstance == nullptr ? nullptr : aComponentInstance->storage;
}

AudioComponent AudioComponentInstanceGetComponent(AudioComponentInstance inInstance) {
    return inInstance == nullptr ? nullptr : inInstance->component;
}

// Copies the whole description into the caller's record, so later edits there leave the
// component's own untouched. A null component or destination gives kAudio_ParamError and writes
// nothing.
OSStatus AudioComponentGetDescription(AudioComponent inComponent,
                                      AudioComponentDescription* outDesc) {
    if (inComponent == nullptr || outDesc == nullptr) return kAudio_ParamError;
    *outDesc = inComponent->description;
    return noErr;
}

AudioComponent AudioComponentRegister(const AudioComponentDescription* inDesc, CFStringRef, UInt32,
                                      AudioComponentFactoryFunction inFactory) {
    if (inDesc == nullptr || inFactory == nullptr) return nullptr;
    // Registered for the life of the process, as a system registration is.
    return new OpaqueAudioComponent{*inDesc, nullptr, inFactory};
}
