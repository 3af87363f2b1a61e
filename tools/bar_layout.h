#pragma once

// One bar as the engine's block plan documents it: where each pulse starts, when its click sets
// in and how loud it aims. The chart draws this beside the waveform the plug-in renders.

#include <cstdint>
#include <vector>

#include "engine/clock_settings.h"

namespace tw3::render {

struct PulseMark {
    int pulse;           // 1..pulses
    int64_t startFrame;  // from the bar's downbeat
    double onsetFrames;  // the click sets in this many frames after the pulse starts
    double level;        // the level the click's envelope aims for, 0..1
    bool groupStart;     // the downbeat or a marked pulse that opens a group
};

struct BarLayout {
    double period;          // frames per pulse as the tempo and note value give it
    int64_t pulseFrames;    // frames a pulse lasts: whole frames, so the period rounded down, + 1
    int64_t firstDownbeat;  // frame of the first downbeat after a fresh start
    std::vector<PulseMark> pulses;
};

// Frames a pulse lasts and the first downbeat for a period: a pulse ends on the frame whose count
// passes the period and the count starts again from 0 there, while a fresh start counts from 1.
int64_t pulseFramesOf(double period);
int64_t firstDownbeatOf(double period);

BarLayout describeBar(const ClockSettings& settings, double sampleRate);

}  // namespace tw3::render
