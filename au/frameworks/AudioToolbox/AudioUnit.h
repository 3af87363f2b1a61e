#pragma once

// Linux substitute for the <AudioToolbox/AudioUnit.h> umbrella: components, the Audio Unit
// requests and the Audio Unit properties.
#include <AudioToolbox/AUComponent.h>
#include <AudioToolbox/AudioComponent.h>
#include <AudioToolbox/AudioUnitProperties.h>
