#include "lv2/host_transport.h"

#include <lv2/time/time.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "engine/clock_limits.h"

namespace tw3::lv2 {
namespace {

// Bars, beats and positions a host may send are brought into +-2^31, four years of quarter notes
// at 1000 per minute; meter parts into 1..256 and tempos into 1..1000 quarter notes per minute, as
// the follow clock takes them. Within these the products below stay finite and exact enough.
constexpr double kCountLimit = 2147483648.0;
constexpr double kMeterPartMax = 256.0;
constexpr double kTempoMin = 1.0;
constexpr double kTempoMax = 1000.0;

uint64_t paddedSize(uint64_t size) { return (size + 7u) & ~uint64_t{7}; }

}  // namespace

HostTransport::HostTransport(const LV2_Feature* const* features) {
    const LV2_URID_Map* map = nullptr;
    for (const LV2_Feature* const* f = features; f != nullptr && *f != nullptr; ++f) {
        if ((*f)->URI != nullptr && std::strcmp((*f)->URI, LV2_URID__map) == 0)
            map = static_cast<const LV2_URID_Map*>((*f)->data);
    }
    if (map == nullptr || map->map == nullptr) return;
    const auto id = [map](const char* uri) { return map->map(map->handle, uri); };
    urids = Urids{
        .sequence = id(LV2_ATOM__Sequence),
        .frameTime = id(LV2_ATOM__frameTime),
        .object = id(LV2_ATOM__Object),
        .blank = id(LV2_ATOM__Blank),
        .atomInt = id(LV2_ATOM__Int),
        .atomLong = id(LV2_ATOM__Long),
        .atomFloat = id(LV2_ATOM__Float),
        .atomDouble = id(LV2_ATOM__Double),
        .position = id(LV2_TIME__Position),
        .speed = id(LV2_TIME__speed),
        .bar = id(LV2_TIME__bar),
        .barBeat = id(LV2_TIME__barBeat),
        .beat = id(LV2_TIME__beat),
        .beatUnit = id(LV2_TIME__beatUnit),
        .beatsPerBar = id(LV2_TIME__beatsPerBar),
        .beatsPerMinute = id(LV2_TIME__beatsPerMinute),
    };
    // A map that hands out 0 (its "no URID") for any of them leaves nothing to read reliably.
    mapped = urids.sequence != 0 && urids.object != 0 && urids.position != 0;
}

void HostTransport::reset() {
    playing = false;
    hasPosition = hasBarStart = hasTempo = hasMeter = false;
    position = barStart = tempo = framesRolled = 0.0;
    beatsPerBar = beatUnit = 4.0;
}

bool HostTransport::isPosition(const LV2_Atom& atom, uint64_t size) const {
    if (!mapped || (atom.type != urids.object && atom.type != urids.blank)) return false;
    if (std::min<uint64_t>(atom.size, size - sizeof(LV2_Atom)) < sizeof(LV2_Atom_Object_Body))
        return false;
    LV2_Atom_Object_Body head;
    std::memcpy(&head, &atom + 1, sizeof head);
    return head.otype == urids.position;
}

void HostTransport::read(const LV2_Atom& atom, uint64_t size) {
    if (!isPosition(atom, size)) return;
    const uint64_t objectSize = std::min<uint64_t>(atom.size, size - sizeof(LV2_Atom));
    const auto* body = reinterpret_cast<const unsigned char*>(&atom + 1);

    // Each value as the host typed it: any of the four numeric atoms, whole if it fits. A value
    // that is not a number counts as not given.
    const auto numberOf = [this](const LV2_Atom& value,
                                 const unsigned char* data) -> std::optional<double> {
        if (value.type == urids.atomInt && value.size >= 4) {
            int32_t v;
            std::memcpy(&v, data, sizeof v);
            return static_cast<double>(v);
        }
        if (value.type == urids.atomLong && value.size >= 8) {
            int64_t v;
            std::memcpy(&v, data, sizeof v);
            return static_cast<double>(v);
        }
        if (value.type == urids.atomFloat && value.size >= 4) {
            float v;
            std::memcpy(&v, data, sizeof v);
            if (isNotANumber(v)) return std::nullopt;
            return static_cast<double>(v);
        }
        if (value.type == urids.atomDouble && value.size >= 8) {
            double v;
            std::memcpy(&v, data, sizeof v);
            if (isNotANumber(v)) return std::nullopt;
            return v;
        }
        return std::nullopt;
    };

    std::optional<double> speed, bar, barBeat, beat, unit, perBar, perMinute;
    for (uint64_t at = sizeof(LV2_Atom_Object_Body);
         at + sizeof(LV2_Atom_Property_Body) <= objectSize;) {
        LV2_Atom_Property_Body property;
        std::memcpy(&property, body + at, sizeof property);
        const uint64_t length = sizeof(LV2_Atom_Property_Body) + property.value.size;
        if (length > objectSize - at) break;
        const std::optional<double> value =
            numberOf(property.value, body + at + sizeof(LV2_Atom_Property_Body));
        if (property.key == urids.speed) speed = value;
        if (property.key == urids.bar) bar = value;
        if (property.key == urids.barBeat) barBeat = value;
        if (property.key == urids.beat) beat = value;
        if (property.key == urids.beatUnit) unit = value;
        if (property.key == urids.beatsPerBar) perBar = value;
        if (property.key == urids.beatsPerMinute) perMinute = value;
        at += paddedSize(length);
    }

    // Speed 0 is stopped; so is reverse play, which no click can follow.
    if (speed) playing = *speed > 0.0;
    // A meter part outside 1..256 leaves the last good meter in place, 4/4 before any.
    const auto part = [](const std::optional<double>& v) {
        return v && *v >= 1.0 && *v <= kMeterPartMax;
    };
    if (part(perBar)) beatsPerBar = *perBar;
    if (part(unit)) beatUnit = *unit;
    hasMeter = hasMeter || part(perBar) || part(unit);
    if (perMinute) {
        tempo = clampWithFallback(*perMinute, 120.0, kTempoMin, kTempoMax);
        hasTempo = true;
    }
    const double quartersPerBeat = 4.0 / beatUnit;
    if (bar && barBeat) {
        const double bars = clampWithFallback(*bar, 0.0, -kCountLimit, kCountLimit);
        const double beats = clampWithFallback(*barBeat, 0.0, -kCountLimit, kCountLimit);
        barStart = bars * beatsPerBar * quartersPerBeat;
        position = barStart + beats * quartersPerBeat;
        hasPosition = hasBarStart = true;
        framesRolled = 0.0;
    } else if (beat) {
        position = clampWithFallback(*beat, 0.0, -kCountLimit, kCountLimit) * quartersPerBeat;
        hasPosition = true;
        hasBarStart = false;
        framesRolled = 0.0;
    }
}

HostTime HostTransport::timeNow(bool withPosition, double sampleRate) const {
    HostTime time;
    time.playing = playing;
    time.hasTempo = hasTempo;
    time.tempo = tempo;
    time.hasMeter = hasMeter;
    time.meterNumerator = beatsPerBar;
    time.meterDenominator = beatUnit;
    if (!withPosition || !hasPosition) return time;
    // Run on from the host's last position by the frames played at its tempo; without a tempo
    // the position stands where the host left it.
    double now = position;
    if (hasTempo && framesRolled > 0.0) now = position + framesRolled * (tempo / 60.0) / sampleRate;
    time.hasPosition = true;
    time.position = clampWithFallback(now, 0.0, -2.0 * kCountLimit, 2.0 * kCountLimit);
    if (hasBarStart) {
        // The bar the position now lies in, on the host's bar grid.
        const double barLength = beatsPerBar * (4.0 / beatUnit);
        const double bars = std::floor((time.position - barStart) / barLength);
        time.hasBarStart = true;
        time.barStart = barStart + bars * barLength;
    }
    return time;
}

}  // namespace tw3::lv2
