#pragma once

// Natural-unit parameter values, as a host left them, turned into the engine's settings.
#include "au/sdk/AUComponent.h"
#include "engine/clock_settings.h"

struct ParameterValues {
    AudioUnitParameterValue tempo;
    AudioUnitParameterValue count;
    AudioUnitParameterValue tuple;
    AudioUnitParameterValue triplet;
    AudioUnitParameterValue flavor;
};

// Tempo and count are truncated toward zero, tuple and flavor used as real numbers, and the
// triplet is on above 0. The base stores whatever a host sends, so each value is first brought
// into the range the parameter declares (NaN counts as the parameter's default): the engine's
// arithmetic is only defined there, and converting NaN or a huge float to int would be undefined.
tw3::ClockSettings ClockSettingsFromParameters(const ParameterValues& values);
