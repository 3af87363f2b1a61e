#include "lv2/tockwhirl3.h"

#include <algorithm>
#include <cstring>

#include "engine/clock_limits.h"
#include "engine/natural_parameters.h"
#include "engine/output_dither.h"

namespace tw3::lv2 {
namespace {

// The events of a sequence in order, each with its frame and its atom, read within the
// sequence's own size: an event that would reach past it ends the walk.
template <typename Visit>
void forEachEvent(const LV2_Atom_Sequence& sequence, Visit visit) {
    const uint64_t size = sequence.atom.size;
    const auto* body = reinterpret_cast<const unsigned char*>(&sequence.body);
    for (uint64_t at = sizeof(LV2_Atom_Sequence_Body); at + sizeof(LV2_Atom_Event) <= size;) {
        const auto* event = reinterpret_cast<const LV2_Atom_Event*>(body + at);
        const uint64_t length = sizeof(LV2_Atom_Event) + event->body.size;
        if (length > size - at) return;
        visit(event->time.frames, event->body, length - sizeof(event->time));
        at += (length + 7u) & ~uint64_t{7};
    }
}

}  // namespace

Tockwhirl3::Tockwhirl3(double hostSampleRate, const LV2_Feature* const* features)
    : sampleRate(usableSampleRate(hostSampleRate)), transport(features) {
    resetClockState(clockState);
    startState = clockState;
    resetFollowClock(follow);
}

void Tockwhirl3::connectPort(uint32_t port, void* data) {
    if (const std::optional<ParameterId> id = parameterOfPort(port)) {
        controls[tw3::indexOf(*id)] = static_cast<const float*>(data);
        return;
    }
    switch (static_cast<Port>(port)) {
        case Port::inputLeft: inputLeft = static_cast<const float*>(data); break;
        case Port::inputRight: inputRight = static_cast<const float*>(data); break;
        case Port::outputLeft: outputLeft = static_cast<float*>(data); break;
        case Port::outputRight: outputRight = static_cast<float*>(data); break;
        case Port::enabled: enabledControl = static_cast<const float*>(data); break;
        case Port::follow: followControl = static_cast<const float*>(data); break;
        case Port::time: timeInput = static_cast<const LV2_Atom_Sequence*>(data); break;
        default: break;  // past the last port: nothing to connect
    }
}

void Tockwhirl3::activate() {
    resetClockState(clockState);
    startState = clockState;
    resetFollowClock(follow);
    transport.reset();
    disabled = false;
    positionDue = false;
}

void Tockwhirl3::run(uint32_t frames) {
    if (!isOn(enabledControl, Port::enabled)) {
        readTransportOnly(frames);
        passInputThrough(frames);
        disabled = true;
        return;
    }
    if (disabled) {
        // The count starts afresh, as at the activation, from where the host's transport is now.
        clockState = startState;
        resetFollowClock(follow);
        positionDue = true;
        disabled = false;
    }
    const bool following = isOn(followControl, Port::follow);
    if (following && !wasFollowing) positionDue = true;
    wasFollowing = following;

    // An unconnected control plays its default, as a host that never touched it would.
    NaturalValues values = naturalDefaults();
    for (const ParameterId id : kParameterIds) {
        if (const float* control = controls[tw3::indexOf(id)]) values[tw3::indexOf(id)] = *control;
    }
    const ClockSettings settings = clockSettingsFromNatural(values);
    // Free mode plans once a run, as it always has; the follow clock plans its own stretches.
    BlockPlan plan{};
    if (!following || !transport.heard()) plan = planBlock(clockState, settings, sampleRate);

    uint32_t done = 0;
    if (const LV2_Atom_Sequence* events = eventsToRead()) {
        const bool frameStamps = transport.framesAreTime(events->body.unit);
        forEachEvent(*events, [&](int64_t when, const LV2_Atom& atom, uint64_t size) {
            // Out of order or out of the block: at the nearest frame that is still to come.
            uint32_t at = done;
            if (frameStamps && when > static_cast<int64_t>(done))
                at = when < static_cast<int64_t>(frames) ? static_cast<uint32_t>(when) : frames;
            if (!transport.isPosition(atom, size)) return;
            // The stretch before the event plays under what held before it.
            renderStretch(done, at - done, settings, plan, following);
            done = at;
            transport.read(atom, size);
            positionDue = true;
        });
    }
    renderStretch(done, frames - done, settings, plan, following);
}

bool Tockwhirl3::isOn(const float* toggle, Port port) {
    return toggle == nullptr || toggleIsOn(*toggle, initialOf(port));
}

const LV2_Atom_Sequence* Tockwhirl3::eventsToRead() const {
    if (timeInput == nullptr || !transport.isSequence(timeInput->atom)) return nullptr;
    // Room for one event at least: what a host leaves in a block with nothing to say has none.
    if (timeInput->atom.size < sizeof(LV2_Atom_Sequence_Body) + sizeof(LV2_Atom_Event))
        return nullptr;
    return timeInput;
}

void Tockwhirl3::readTransportOnly(uint32_t frames) {
    if (const LV2_Atom_Sequence* events = eventsToRead()) {
        forEachEvent(*events, [&](int64_t, const LV2_Atom& atom, uint64_t size) {
            if (!transport.isPosition(atom, size)) return;
            transport.read(atom, size);
            positionDue = true;
        });
    }
    transport.advance(frames);
}

void Tockwhirl3::renderStretch(uint32_t offset, uint32_t frames, const ClockSettings& settings,
                               const BlockPlan& plan, bool following) {
    if (frames == 0) return;
    if (!following || !transport.heard()) {
        renderFree(plan, offset, frames);
    } else {
        renderFollowing(settings, offset, frames);
    }
    transport.advance(frames);
}

void Tockwhirl3::renderFree(const BlockPlan& plan, uint32_t offset, uint32_t frames) {
    renderToOutputs(offset, frames, [&](float* left, float* right, uint32_t n) {
        renderClockBlock<DoubleNoise>(clockState, plan, left, right, n);
    });
}

void Tockwhirl3::renderFollowing(const ClockSettings& settings, uint32_t offset, uint32_t frames) {
    HostTime time = transport.timeNow(positionDue, sampleRate);
    positionDue = false;
    renderToOutputs(offset, frames, [&](float* left, float* right, uint32_t n) {
        renderFollowBlock<DoubleNoise>(clockState, follow, settings, sampleRate, time, left, right,
                                       n);
        time.hasPosition = false;  // the position holds at the first frame only
        time.hasBarStart = false;
    });
}

template <typename Render>
void Tockwhirl3::renderToOutputs(uint32_t offset, uint32_t frames, Render render) {
    if (outputLeft != nullptr && outputRight != nullptr) {
        render(outputLeft + offset, outputRight + offset, frames);
        return;
    }
    for (uint32_t done = 0; done < frames;) {
        const uint32_t piece = std::min(frames - done, kScratchFrames);
        render(outputLeft != nullptr ? outputLeft + offset + done : scratchLeft.data(),
               outputRight != nullptr ? outputRight + offset + done : scratchRight.data(), piece);
        done += piece;
    }
}

void Tockwhirl3::passInputThrough(uint32_t frames) {
    const auto pass = [frames](const float* input, float* output) {
        if (output == nullptr || input == output) return;  // in place: already there
        if (input == nullptr) {
            std::fill(output, output + frames, 0.0f);
        } else {
            std::memmove(output, input, frames * sizeof(float));
        }
    };
    pass(inputLeft, outputLeft);
    pass(inputRight, outputRight);
}

}  // namespace tw3::lv2
