#pragma once

// The host's transport as an LV2 plug-in learns it: time:Position objects on the time port, at the
// frames where something changed (Ardour sends one in every rolling block, jalv only on a
// change), and in between the frames played. It keeps the last position, tempo, bar and meter the
// host gave, and tells the engine the host's time at any frame since.
//
// The host's units become the engine's quarter notes: a beat is a beatUnit note (4/beatUnit
// quarters), so the position is bar * beatsPerBar + barBeat beats, the bar begins barBeat beats
// before it, and time:beat (the beats since the start) serves where no bar is given.
// beatsPerMinute counts quarter notes: Ardour sends its tempo in the tempo's own note value, a
// quarter in every session made with the usual tempo, whatever the meter's beat (in 6/8 it sends
// eighth-note beats with a quarter-note tempo); hosts that count the tempo in the meter's beat
// agree wherever that beat is a quarter.

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <cstdint>

#include "engine/host_time.h"

namespace tw3::lv2 {

class HostTransport {
public:
    // Maps the URIs it reads through the host's urid:map; without one it can read nothing, and
    // the plug-in plays free.
    explicit HostTransport(const LV2_Feature* const* features);  // [main thread]

    // Forgets everything the host said, as at an activation: no position heard.
    void reset();  // [main thread]

    bool canRead() const { return mapped; }
    bool isSequence(const LV2_Atom& atom) const { return mapped && atom.type == urids.sequence; }
    bool framesAreTime(uint32_t unit) const { return unit == 0 || unit == urids.frameTime; }

    // Whether an event's atom (its body follows it, `size` bytes from its header, at least the
    // header's) is a time:Position object.
    bool isPosition(const LV2_Atom& atom, uint64_t size) const;  // [audio thread]

    // Takes in a time:Position object, which then holds from its event's frame on.
    void read(const LV2_Atom& atom, uint64_t size);  // [audio thread]

    // `frames` frames played since the last event or advance.
    void advance(uint32_t frames) { framesRolled += playing ? static_cast<double>(frames) : 0.0; }

    // A musical position has come since the reset: the host can be followed.
    bool heard() const { return hasPosition; }

    // The host's time at the current frame: the transport's state, tempo and meter; with
    // `withPosition`, the position and bar start, run on at the host's tempo from the last
    // position it gave. Plain values within ranges the engine's arithmetic keeps finite.
    HostTime timeNow(bool withPosition, double sampleRate) const;

private:
    struct Urids {
        LV2_URID sequence, frameTime, object, blank, atomInt, atomLong, atomFloat, atomDouble;
        LV2_URID position, speed, bar, barBeat, beat, beatUnit, beatsPerBar, beatsPerMinute;
    };

    bool mapped = false;
    Urids urids{};

    bool playing = false;
    bool hasPosition = false;
    double position = 0.0;  // quarter notes, at the last position the host gave
    double barStart = 0.0;
    bool hasBarStart = false;
    bool hasTempo = false;
    double tempo = 0.0;  // quarter notes per minute
    bool hasMeter = false;
    double beatsPerBar = 4.0;
    double beatUnit = 4.0;
    double framesRolled = 0.0;  // frames played while rolling since that position
};

}  // namespace tw3::lv2
