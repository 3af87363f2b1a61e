#pragma once

// The render loop: an effect that is switched on, driven block by block, its outputs
// interleaved into the writer.

#include <cstdint>
#include <vector>

#include "tools/hosted_effect.h"
#include "tools/sound_file_writer.h"

namespace tw3::render {

struct RenderFormat {
    double sampleRate;
    VstInt32 blockSize;
    Precision precision;
};

// Renders `frames` frames (prepare, switch on, process, switch off) and returns the peak level,
// the largest magnitude of any sample written.
double renderToWriter(HostedEffect& effect, SoundFileWriter& writer, int64_t frames,
                      const RenderFormat& format);

// Renders `frames` frames in double precision and returns the first output channel.
std::vector<double> renderFirstChannel(HostedEffect& effect, int64_t frames, double sampleRate,
                                       VstInt32 blockSize);

}  // namespace tw3::render
