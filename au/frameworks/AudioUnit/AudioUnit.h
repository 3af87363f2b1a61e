#pragma once

// Linux substitute for <AudioUnit/AudioUnit.h>, which forwards to AudioToolbox's umbrella.
#include <AudioToolbox/AudioUnit.h>
