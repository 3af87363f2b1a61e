#pragma once

// The render loop: an effect that is switched on, driven block by block, its outputs
// interleaved into a sink.

#include <cstdint>
#include <vector>

#include "tools/hosted_effect.h"
#include "tools/render_sink.h"

namespace tw3::render {

struct RenderFormat {
    double sampleRate;
    VstInt32 blockSize;
    Precision precision;
};

// Renders `frames` frames (prepare, switch on, process, switch off) into `sink` and returns the
// peak level, the largest magnitude of any sample written.
double renderInto(HostedEffect& effect, RenderSink& sink, int64_t frames,
                  const RenderFormat& format);

// Renders `frames` frames in double precision and returns the first output channel.
std::vector<double> renderFirstChannel(HostedEffect& effect, int64_t frames, double sampleRate,
                                       VstInt32 blockSize);

}  // namespace tw3::render
